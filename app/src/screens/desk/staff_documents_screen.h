#pragma once
// The front desk's documents page ("/staff/documents", the "Documenti" tab):
// every member's medical certificate and waiver, the subscriptions by expiry
// bucket and, for amateur sports gyms (tax regime asd/ssd), the sports-body
// cards. Each mode shows counts by state (a tap filters), a search of at
// least two characters over name and username, and the rows: cards up to
// 1024 px of window width, a table above. A row opens the certificate sheet,
// the subscription sheet or the client's record; a change there reloads the
// mode's data. The narrow page reloads its mode when pulled down, the wide
// one on Shift+R.
//
// The page needs the "documents" right: while the rights are read it shows a
// spinner, without it a locked notice (rights fail closed).
//
// The page keeps no data: it reads the cached desk providers and derives its
// rows anew whenever they, the mode, a filter or the search change; a
// keystroke only recomputes the rows and repaints the rows in view.

#include "models/staff_documents.h"

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
class Subscription;
}
class DocsListView;
class DocsTable;
class QLineEdit;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;
class WheelPullRefresh;

class StaffDocumentsScreen : public QWidget {
    Q_OBJECT
public:
    explicit StaffDocumentsScreen(core::ProviderContainer& container, QWidget* parent = nullptr);
    ~StaffDocumentsScreen() override;

    enum class Gate { loading, locked, open };
    Gate gate() const { return m_gate; }
    staff_docs::Mode mode() const { return m_mode; }
    bool wideLayout() const { return m_wide; }
    bool cardModeOffered() const;
    QString search() const { return m_search; }
    std::optional<QString> currentFilter() const;
    // The rows the current mode lists now (after order, filter and search).
    QList<QJsonObject> currentRows() const;

    // What the controls do (tests drive them like a person).
    void selectMode(staff_docs::Mode mode);
    void toggleFilter(const QString& key);
    void setSearchText(const QString& text);
    // Marks the current mode's provider stale and waits for its answer.
    QCoro::Task<void> reloadMode();

    // The visible rows' view of the layout in use (tiles or table lines).
    DocsListView* rowsView() const;
    DocsTable* table() const { return m_table; }
    // The first rows of a layout wait for the paint of the counts above them.
    bool rowsWaitForCounts() const { return m_rowsWaiting; }
    WheelPullRefresh* pull() const { return m_pull; }

    // Openers of one row (what a tap does).
    QCoro::Task<void> _openCertificateSheet(QJsonObject member);
    QCoro::Task<void> _openSubscriptionDetail(QJsonObject item);
    QCoro::Task<void> _openClientRecord(QJsonObject member);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyGate();
    void placeLayout(bool force = false);
    void watchModeSource();
    void rebuild();
    // The members' list read: its counts and its rows for the documents mode
    // worked out on a worker, then the page rebuilt from them.
    QCoro::Task<void> readMembersList();
    void refreshRows();
    // The first rows of the layout on the turn after the counts' paint.
    void refreshRowsAfterCountsPaint();
    // The current mode's list is there (not loading, not failed).
    bool modeListed() const;
    void leaveCardModeLater();
    QWidget* buildNarrow();
    QWidget* buildWide();
    QWidget* buildModeToggle(bool wide);
    QWidget* buildCounts(bool wide);
    QWidget* buildRowsArea(bool wide);
    QWidget* countTile(bool wide, const QString& key, const QString& label, int count, const QColor& color, int glyph);
    QWidget* banner(const QString& key, const QString& text, const QColor& color);
    void openRow(const QJsonObject& row);

    core::ProviderContainer& m_container;
    Gate m_gate = Gate::loading;
    staff_docs::Mode m_mode = staff_docs::Mode::documents;
    QString m_search;
    std::optional<QString> m_docFilter, m_subsFilter, m_tessFilter;
    bool m_wide = false;
    bool m_placed = false;
    bool m_leaveScheduled = false;

    QStackedLayout* m_gateStack = nullptr;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_contentLayout = nullptr;
    QWidget* m_body = nullptr;
    QScrollArea* m_scroll = nullptr;
    WheelPullRefresh* m_pull = nullptr;
    QLineEdit* m_searchInput = nullptr;
    QWidget* m_countsHolder = nullptr;
    QWidget* m_rowsHolder = nullptr;
    DocsListView* m_tiles = nullptr;
    DocsTable* m_table = nullptr;
    QPointer<core::Subscription> m_modeWatch;
    // The documents mode's counts and rows as a worker worked them out, for
    // the members' list they came from (the same list: its data shared), the
    // layout, the filter and the search they were worked out for.
    struct MembersRead {
        QList<QJsonObject> members;
        bool wide = false;
        staff_docs::DocCounts counts;
        std::optional<QString> filter;
        QString search;
        QList<QJsonObject> rows;
    };
    std::optional<MembersRead> m_membersRead;
    // The members' list a worker works on now (none: no worker at it).
    std::optional<QList<QJsonObject>> m_membersReading;
    quint64 m_membersReadTurn = 0;
    // Rows placed (each refresh counts one); a refresh waiting for the
    // counts' paint runs only if none came before it.
    quint64 m_rowRefreshes = 0;
    bool m_rowsWaiting = false;
};
