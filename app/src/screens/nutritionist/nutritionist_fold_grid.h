#pragma once
// The client record's rows that fold with their width: the parts stand side
// by side while the row holds them at their minimum widths, and fold onto
// fewer columns (down to one above the other) when it does not. Beside the
// client list the record has 360 to 800 px; a row that held its parts side
// by side there would hold the record wider than its pane. The row's own
// minimum is that of one column.

#include <QList>
#include <QWidget>
#include <Qt>

class QGridLayout;

class NutriFoldGrid : public QWidget {
public:
    explicit NutriFoldGrid(int spacing, QWidget* parent = nullptr);

    // A part; `stretch` is its column's share of room left over while it is
    // in the first row, `extraWidth` what it needs beside the others over its
    // minimum (a wrapping text's comfortable width).
    void addPart(QWidget* part, int stretch = 0, Qt::Alignment alignment = {}, int extraWidth = 0);
    // A part kept to its own width beside the others (its maximum width and
    // its alignment) that takes the whole row when it stands alone.
    void setFillsRowAlone(QWidget* part);
    // The columns shown now (the parts' count when all stand side by side).
    int columns() const { return m_columns; }
    // Only counts of columns that fill every row (four fields: 4, 2 or 1).
    void setEvenRows(bool even) { m_evenRows = even; }

    // One column's width; the height of the arrangement shown (its height
    // for a width is its grid's: a resize that folds it asks again).
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Part {
        QWidget* widget;
        int stretch;
        Qt::Alignment alignment;
        int extra;
        bool fillsAlone = false;
        int besideMaxWidth = QWIDGETSIZE_MAX;  // its maximum width beside the others
    };
    // The most columns whose parts fit `width` side by side.
    int columnsFor(int width) const;
    int partWidth(const Part& part) const;
    void arrange(int columns);

    QList<Part> m_parts;
    QGridLayout* m_grid;
    int m_spacing;
    int m_columns = 0;
    bool m_evenRows = false;
};
