#pragma once
// The forward picker: the one sheet in which several conversations are
// chosen at once as destinations (a message to forward, a post to send,
// content handed in). It shows the cached conversation list at once, asks
// its loader for a fresh one, searches by name, ticks any number of
// destinations and closes with
//   nothing                                  dismissed,
//   [{"__action__": key}]                    a side action was chosen,
//   [picked maps in list order…, {"__message__": note}?]   sent (the note only when written).
// A destination is "g:" and the id for a group, the other user's id for a
// person; entries without one, repeats and (unless included) groups are not
// listed. Two layouts: a list ("Inoltra" / "Inoltra ({n})") or an avatar grid
// with a note field and side actions ("Invia" / "Invia ({n})").
//
// The rows are a model and a painted delegate: a search over a thousand
// conversations redraws only what is in view.

#include <QAbstractListModel>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStyledItemDelegate>
#include <QWidget>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class AppSearchField;
class QLineEdit;
class QListView;
class QStackedWidget;
class QVBoxLayout;
namespace chat_sheet {
class FilledButton;
}

struct ForwardAction {
    QString icon;  // a name of the icon set
    QString key;
    QString label;  // translated
    bool primary = false;
};

struct ForwardPickerSettings {
    std::optional<QJsonArray> initial;
    std::function<QCoro::Task<QJsonArray>()> loader;
    bool desktop = false;
    QString title;
    bool includeGroups = true;
    bool grid = false;
    QList<ForwardAction> actions;
};

class ForwardTargetModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { TargetRole = Qt::UserRole + 1, KeyRole, SelectedRole };
    explicit ForwardTargetModel(const QSet<QString>* selected, QObject* parent = nullptr);
    void setRows(QList<QJsonObject> rows);
    const QList<QJsonObject>& rows() const { return m_rows; }
    void selectionChanged();
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    void pictureArrived(const QString& url);

private:
    QList<QJsonObject> m_rows;
    const QSet<QString>* m_selected;
};

class ForwardTargetDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit ForwardTargetDelegate(bool grid, QObject* parent = nullptr);
    void setCell(QSize cell, int avatar) {
        m_cell = cell;
        m_avatar = avatar;
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    bool m_grid;
    QSize m_cell;
    int m_avatar = 52;
};

class ForwardPickerSheet : public QWidget {
    Q_OBJECT
public:
    ForwardPickerSheet(ForwardPickerSettings settings, std::function<void(const QJsonArray&)> onDone,
                       QWidget* parent = nullptr);
    ~ForwardPickerSheet() override;

    // "g:<id>" for a group, the other user's id for a person; empty when it has none.
    static QString targetKey(const QJsonObject& conversation);
    // The entries to show of a list: maps only, groups only when included,
    // with a key, the first of each key.
    static QList<QJsonObject> normalize(const std::optional<QJsonArray>& list, bool includeGroups);
    // The entries whose name holds the query (trimmed, without case); all for an empty one.
    static QList<QJsonObject> filter(const QList<QJsonObject>& targets, const QString& query);
    struct GridMetrics {
        int columns;
        double cell;
        double avatar;
    };
    static GridMetrics gridMetrics(double width);

    bool isLoading() const { return m_loading; }
    bool hasFailed() const { return m_failed; }
    const QList<QJsonObject>& targets() const { return m_targets; }
    QList<QJsonObject> visibleTargets() const;
    const QSet<QString>& selected() const { return m_selected; }
    void setQuery(const QString& text);
    void toggle(const QString& key);
    // The empty-state text shown now (empty when the body shows rows or the spinner).
    QString emptyText() const;
    QListView* listView() const { return m_view; }
    AppSearchField* searchField() const { return m_search; }
    QLineEdit* noteField() const { return m_note; }
    chat_sheet::FilledButton* sendButton() const { return m_send; }
    // The side actions' row (nullptr without actions).
    QWidget* actionsRow() const { return m_actionsRow; }
    // Whether the bar at the bottom shows the send bar (else the actions, or nothing).
    bool sendBarShown() const;
    void send();
    void chooseAction(const QString& key);

Q_SIGNALS:
    void targetsChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<void> loadFresh();
    void refreshBody();
    void refreshBottom();
    void prefetchVisible();

    ForwardPickerSettings m_settings;
    std::function<void(const QJsonArray&)> m_onDone;
    QList<QJsonObject> m_targets;
    bool m_loading = false;
    bool m_failed = false;
    QString m_query;
    QSet<QString> m_selected;

    AppSearchField* m_search = nullptr;
    QStackedWidget* m_body = nullptr;
    QWidget* m_spinner = nullptr;
    QWidget* m_empty = nullptr;
    QVBoxLayout* m_emptyLayout = nullptr;
    QString m_emptyText;
    QListView* m_view = nullptr;
    QWidget* m_listBox = nullptr;
    ForwardTargetModel* m_model = nullptr;
    ForwardTargetDelegate* m_delegate = nullptr;
    QWidget* m_bottom = nullptr;
    QWidget* m_divider = nullptr;
    QWidget* m_actionsRow = nullptr;
    QWidget* m_sendBar = nullptr;
    QLineEdit* m_note = nullptr;
    chat_sheet::FilledButton* m_send = nullptr;
    QMetaObject::Connection m_pictures;
};

// The sheet in the app's bottom sheet (a centred card from 600 px, else top
// corners of 24); its result as above, or none when dismissed.
QCoro::Task<std::optional<QJsonArray>> showForwardPicker(QWidget* context, ForwardPickerSettings settings);
