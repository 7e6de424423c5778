#pragma once
// The trainer dashboard's client lists as one model and a painted view: the
// desktop rows (46 px, avatar, name with "Priv.", "Link" and the gym, the
// plan line, the status dot; the selected row tinted) and the mobile cards
// (avatar, name, the plan line with its tags, the status dot and the plan
// expiry coloured by how near it is). Only the visible rows are painted, so
// thousands of clients filter and scroll without a widget per row.

#include "utils/trainer_client_rules.h"

#include <QAbstractListModel>
#include <QHash>
#include <QListView>
#include <QStaticText>
#include <QStyledItemDelegate>
#include <functional>

class TrainerClientListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { NameRole = Qt::DisplayRole, IdRole = Qt::UserRole + 1 };
    explicit TrainerClientListModel(QObject* parent = nullptr);

    void setEntries(QList<trainer_clients::ClientEntry> entries);
    const QList<trainer_clients::ClientEntry>& entries() const { return m_entries; }
    const trainer_clients::ClientEntry& entryAt(int row) const { return m_entries.at(row); }
    // The row of the client shown as selected (desktop); "" for none.
    void setSelectedId(const QString& id);
    const QString& selectedId() const { return m_selectedId; }
    int rowOf(const QString& id) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<trainer_clients::ClientEntry> m_entries;
    QString m_selectedId;
};

class TrainerClientDelegate : public QStyledItemDelegate {
public:
    TrainerClientDelegate(const TrainerClientListModel* model, bool cards, QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    static int rowHeight(bool cards);  // logical px, the gap below included
    // How many times the rows' and cards' texts were shaped (measured or laid
    // out into glyphs) since the program started, for the tests.
    static int textsShaped();

private:
    // A text as drawn: shaped once into glyphs (cut short with "…" to its
    // room when it does not fit) and kept, so a paint of the same rows
    // shapes nothing again.
    struct ShownText {
        QStaticText text;
        double width = 0;
    };
    const ShownText& shownText(const QString& text, const QFont& font, double room) const;
    double textWidth(const QString& text, const QFont& font) const;
    // Draws the text in box (cut short to its width), vertically centred; returns the width it took.
    double drawText(QPainter& p, const QRectF& box, const QString& text, const QFont& font, const QColor& color,
                    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) const;
    void paintRow(QPainter& p, const QRectF& box, const trainer_clients::ClientEntry& e, bool hovered) const;
    void paintCard(QPainter& p, const QRectF& box, const trainer_clients::ClientEntry& e) const;

    const TrainerClientListModel* m_model;
    bool m_cards;
    mutable QHash<QString, ShownText> m_texts;
};

// The list: a tap (row or card) and a double tap report the client.
class TrainerClientListView : public QListView {
    Q_OBJECT
public:
    TrainerClientListView(bool cards, QWidget* parent = nullptr);
    TrainerClientListModel* clientModel() const { return m_model; }
    std::function<void(const TrainerClient&)> onTap;
    std::function<void(const TrainerClient&)> onDoubleTap;
    // The on-screen box of a client's row (empty when not shown), for tests and menus.
    QRect rowRect(const QString& clientId) const;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    TrainerClientListModel* m_model;
    bool m_cards;
    QPoint m_pressAt;
};

// Paints a client's avatar into box: the first letter of the name on the
// avatar colour of the id (the name when the id is empty), rounded corners.
void paintClientAvatar(QPainter& p, const QRectF& box, const TrainerClient& client, double radius);
