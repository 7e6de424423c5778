/*
 * Places widgets in a grid whose column count follows the width. addPart first puts all parts in
 * one row; each resize then asks columnsFor for a count and hands it to arrange. m_columns holds
 * the count in place, and arrange does nothing when it is unchanged, so a changed part rule has to
 * reset it first.
 */
#include "screens/nutritionist/nutritionist_fold_grid.h"

#include "config/window_metrics.h"

#include <QGridLayout>
#include <QResizeEvent>
#include <algorithm>

NutriFoldGrid::NutriFoldGrid(int spacing, QWidget* parent) : QWidget(parent), m_spacing(px(spacing)) {
    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(m_spacing);
    // The row's minimum is its own (one column), not the side by side layout's.
    m_grid->setSizeConstraint(QLayout::SetNoConstraint);
}

void NutriFoldGrid::addPart(QWidget* part, int stretch, Qt::Alignment alignment, int extraWidth) {
    part->setParent(this);
    m_parts.append({part, stretch, alignment, px(extraWidth)});
    arrange(int(m_parts.size()));
}

void NutriFoldGrid::setFillsRowAlone(QWidget* part) {
    for (Part& p : m_parts)
        if (p.widget == part) {
            p.fillsAlone = true;
            p.besideMaxWidth = part->maximumWidth();
        }
    m_columns = 0;  // placed again
    arrange(columnsFor(width()));
}

int NutriFoldGrid::partWidth(const Part& part) const {
    const QWidget* w = part.widget;
    // The larger of the two, since an explicit minimum width may exceed the hint.
    const int min = std::max(w->minimumSizeHint().width(), w->minimumWidth());
    return min + part.extra;
}

// Tries the widest arrangement first. With spacing 10 and parts of 200, 150 and 180 in 400 px,
// three columns need 550; two need 200 + 150 + 10 = 360, so two are used.
int NutriFoldGrid::columnsFor(int width) const {
    for (int columns = int(m_parts.size()); columns > 1; --columns) {
        if (m_evenRows && m_parts.size() % columns != 0) continue;
        // Each column as wide as its widest part.
        QList<int> widths(columns, 0);
        for (int i = 0; i < m_parts.size(); ++i) {
            // A hidden part keeps its cell but asks for no width.
            if (m_parts.at(i).widget->isHidden()) continue;
            widths[i % columns] = std::max(widths[i % columns], partWidth(m_parts.at(i)));
        }
        int total = m_spacing * (columns - 1);
        for (int w : widths) total += w;
        if (total <= width) return columns;
    }
    return 1;
}

void NutriFoldGrid::arrange(int columns) {
    columns = std::max(1, columns);
    if (columns == m_columns) return;
    m_columns = columns;
    for (const Part& p : m_parts) m_grid->removeWidget(p.widget);
    // Stretches from a wider arrangement would otherwise keep giving room to columns now empty.
    for (int c = 0; c < m_grid->columnCount(); ++c) m_grid->setColumnStretch(c, 0);
    for (int i = 0; i < m_parts.size(); ++i) {
        const Part& p = m_parts.at(i);
        Qt::Alignment alignment = p.alignment;
        if (p.fillsAlone) {
            // Alone in its row (one column): as wide as the row.
            const bool alone = columns == 1;
            p.widget->setMaximumWidth(alone ? QWIDGETSIZE_MAX : p.besideMaxWidth);
            if (alone) alignment &= ~Qt::AlignHorizontal_Mask;
        }
        m_grid->addWidget(p.widget, i / columns, i % columns, alignment);
        // A single column always stretches, so it fills the row.
        if (i < columns) m_grid->setColumnStretch(i, std::max(p.stretch, columns == 1 ? 1 : 0));
    }
    m_grid->invalidate();
    updateGeometry();
}

void NutriFoldGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange(columnsFor(event->size().width()));
}

// Reports one column's width, so a parent can shrink the row far enough to fold it.
QSize NutriFoldGrid::minimumSizeHint() const {
    int width = 0;
    for (const Part& p : m_parts)
        if (!p.widget->isHidden()) width = std::max(width, std::max(p.widget->minimumSizeHint().width(), p.widget->minimumWidth()));
    return {width, m_grid->minimumSize().height()};
}

QSize NutriFoldGrid::sizeHint() const { return m_grid->sizeHint(); }
