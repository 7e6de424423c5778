#pragma once
// The long lists of the client record sheet drawn without a widget per
// line: a record can carry a hundred appointments and dozens of notes, and
// a card of labels and layouts per entry made the sheet slow to build.
//
// - RowText: one text in one font and colour, shaped once (ShapedText) and
//   broken into lines once per width; identical texts of a list share the
//   shaping (RowTextShop).
// - AppointmentList: the appointment cards of one list (upcoming or past),
//   painted; its height follows its width, each width laid out once, and
//   only the cards in the exposed area are drawn.
// - NoteList: the internal notes, a list view whose delegate paints each
//   note's card with the edit and delete buttons of the user's own notes.

#include "widgets/kit_accessible.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QJsonObject>
#include <QListView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QLabel;
class QPainter;

namespace record_rows {

struct RowTextShaping;

class RowText {
public:
    RowText() = default;
    RowText(std::shared_ptr<RowTextShaping> shaping, QColor color);
    bool isEmpty() const;
    QString text() const;
    double naturalWidth() const;
    // The height of the text broken at `width` (no width: one line per hard line).
    double heightAt(std::optional<double> width) const;
    // Draws the text from `topLeft`, broken at `width`; `rightAligned`
    // puts each line's end at topLeft.x() + width.
    void paint(QPainter& painter, const QPointF& topLeft, std::optional<double> width, bool rightAligned = false) const;

private:
    std::shared_ptr<RowTextShaping> m_shaping;
    QColor m_color;
};

// Shapes each distinct text of a font once.
class RowTextShop {
public:
    RowText text(const QString& text, const QFont& font, const QColor& color);

private:
    QHash<QString, std::shared_ptr<RowTextShaping>> m_shaped;
};

class AppointmentList : public QWidget {
    Q_OBJECT
public:
    AppointmentList(const QList<QJsonObject>& appointments, bool past, QWidget* parent = nullptr);
    ~AppointmentList() override;

    int rowCount() const;
    // The card of a row at the current width.
    QRect rowRect(int row) const;
    // The texts a row's card shows, in reading order.
    QStringList rowTexts(int row) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Row;
    struct Placement;
    struct Stack;
    const Stack& stackAt(int width) const;
    Placement place(const Row& row, double width) const;

    bool m_past;
    QColor m_base;
    std::vector<Row> m_rows;
    mutable QHash<int, std::shared_ptr<Stack>> m_stacks;
};

class NoteListModel;

// The internal notes, one painted card per row of a list view (model/view):
// title, content and footer; the pencil and the bin of the user's own notes
// are painted in the card and pressed like buttons (a click, Tab to them and
// Enter or Space, "Modifica" and "Elimina" to screen readers). The arrows
// move between notes; on a note, Enter edits it and Delete deletes it when
// it is the user's. A note's content becomes selectable text (a label over
// the painted one) the first time it is pressed. The list never scrolls by
// itself: it is as tall as its cards, inside the sheet's scroll area.
class NoteList : public QListView, public kit_accessible::PaintedItems {
    Q_OBJECT
public:
    enum class Zone { none, card, content, edit, remove };

    // `busy`: the section's request runs; own notes show their actions faded
    // and ignore them. The actions get the row of the note.
    NoteList(const QList<QJsonObject>& notes, bool busy, std::function<void(int row)> onEdit,
             std::function<void(int row)> onDelete, QWidget* parent = nullptr);
    ~NoteList() override;

    int rowCount() const;
    QString noteId(int row) const;
    QString title(int row) const;
    QString content(int row) const;
    QString footer(int row) const;
    bool isOwn(int row) const;
    // A zone of a row in the list's coordinates (empty when the row has none).
    QRect zoneRect(int row, Zone zone) const;
    // The row and zone under a point of the list.
    std::pair<int, Zone> hit(const QPoint& pos) const;
    // The selectable content of a row once it was pressed there (else nullptr).
    QLabel* contentLabel(int row) const;
    // Where the keyboard is: the row and the card or one of its buttons.
    std::pair<int, Zone> keyboardSpot() const { return {m_focusRow, m_focusZone}; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    int accessibleItemCount() const override;
    Item accessibleItem(int index) const override;
    void pressAccessibleItem(int index) override;

    // For the delegate.
    void paintRow(QPainter& painter, const QRect& itemRect, int row) const;
    int rowHeightAt(int row, int width) const;
    QRect contentRectIn(const QRect& itemRect, int row) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void updateGeometries() override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    bool viewportEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    struct Geometry;
    Geometry geometryAt(int row, int width) const;
    void setSpot(int row, Zone zone, bool reveal);
    void trigger(int row, Zone zone);
    void makeContentSelectable(int row);
    void setHover(int row, Zone zone);
    // The buttons of the own notes in Tab order: (row, edit|remove).
    QList<std::pair<int, Zone>> buttonOrder() const;

    NoteListModel* m_model;
    bool m_busy;
    std::function<void(int)> m_onEdit;
    std::function<void(int)> m_onDelete;
    int m_hoverRow = -1;
    Zone m_hoverZone = Zone::none;
    int m_pressedRow = -1;
    Zone m_pressedZone = Zone::none;
    int m_focusRow = -1;
    Zone m_focusZone = Zone::card;
};

}  // namespace record_rows
