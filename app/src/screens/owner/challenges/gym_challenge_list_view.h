#pragma once
// The rows of the gym challenges screen painted in one view: a challenge
// (title, its parts wrapped at the "  ·  " joints, the actions button) or a
// completion (title, member and reward, "Rifiuta" and "Conferma", or a
// spinner while it is being confirmed). Only the rows in sight are drawn,
// and the gem of the rewards is drawn from one picture, so hundreds of rows
// cost what a screenful does. A tap reports the row and the part.
//
// For a screen reader (and the walks) each row is an item read as it shows
// (the title and its parts), followed by its buttons: "Azioni" of a
// challenge, "Rifiuta" and "Conferma" of a completion, each named with the
// row's title and pressed as a click would ("Conferma" greyed while busy).

#include "widgets/kit_accessible.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

class KitSpinner;

class GymChallengeListView : public QWidget, public kit_accessible::PaintedItems {
    Q_OBJECT
public:
    enum class Kind { challenges, completions };
    enum class Part { none, card, menu, reject, confirm };
    struct Row {
        QString id;
        QString title;
        QStringList parts;  // the second line's parts, joined by "  ·  " when shown
        bool busy = false;  // a completion being confirmed
    };

    explicit GymChallengeListView(Kind kind, QWidget* parent = nullptr);

    void setRows(QList<Row> rows);
    const QList<Row>& rows() const { return m_rows; }
    int rowCount() const { return int(m_rows.size()); }
    // The row's card, and its parts, in the view's coordinates (empty when none).
    QRect rowRect(int index) const;
    QRect partRect(int index, Part part) const;
    // The index of the row with this id, or -1.
    int indexOf(const QString& id) const;
    // The lines the second line of a row wraps into at the current width.
    QStringList shownLines(int index) const;
    // The height of all rows at a width.
    int contentHeight(int width) const;

    std::function<void(int index, Part part)> onPress;

    int accessibleItemCount() const override;
    Item accessibleItem(int index) const override;
    void pressAccessibleItem(int index) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct Placed {
        int top = 0;
        int height = 0;
        QList<QList<int>> lines;  // part indexes per line
    };
    void relayout();
    Placed place(const Row& row, int width) const;
    int textWidth(int width) const;
    int trailingWidth() const;
    std::pair<int, Part> hit(const QPoint& at) const;
    void placeSpinners();
    // The parts told after each row's own item, in reading order.
    QList<Part> accessibleParts() const;

    Kind m_kind;
    QList<Row> m_rows;
    QList<Placed> m_placed;
    int m_laidOutWidth = -1;
    std::pair<int, Part> m_hover{-1, Part::none};
    std::pair<int, Part> m_pressed{-1, Part::none};
    QList<QPointer<KitSpinner>> m_spinners;
};
