/*
 * Keeps the number of bar pixels in view, m_shown, and places the bar so that the hidden rest lies
 * above the viewport's top edge. Scroll changes go through onScrolled() to place(); a viewport
 * resize calls place() directly, since just the width has to follow.
 */
#include "widgets/scroll_away_bar.h"

#include "config/client_colors.h"
#include "config/window_metrics.h"

#include <QEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

ScrollAwayBar::ScrollAwayBar(QScrollArea* area, QWidget* inner, QMargins margins) : QWidget(area->viewport()), m_area(area) {
    setObjectName(QStringLiteral("scrollAwayBar"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(px(margins.left()), px(margins.top()), px(margins.right()), px(margins.bottom()));
    column->setSpacing(0);
    inner->setParent(this);
    column->addWidget(inner);
    setFixedHeight(column->sizeHint().height());
    m_shown = height();
    QScrollBar* bar = area->verticalScrollBar();
    m_last = bar->value();
    connect(bar, &QScrollBar::valueChanged, this, [this](int value) { onScrolled(value); });
    area->viewport()->installEventFilter(this);
    place();
    raise();
}

void ScrollAwayBar::onScrolled(int value) {
    // With a 50 px bar in full view, scrolling from 0 to 30 leaves 20 px at y = -30; going on to
    // 200 clamps to 0, and returning to 190 shows 10.
    const int delta = value - m_last;
    m_last = value;
    // Near the top the bar is as much in view as the content lets it be.
    m_shown = std::clamp(m_shown - delta, 0, height());
    if (value <= 0) m_shown = height();
    place();
}

void ScrollAwayBar::place() {
    if (!m_area) return;
    setGeometry(0, m_shown - height(), m_area->viewport()->width(), height());
    setVisible(m_shown > 0);
    raise();
}

bool ScrollAwayBar::eventFilter(QObject* watched, QEvent* event) {
    if (m_area && watched == m_area->viewport() && event->type() == QEvent::Resize) place();
    return QWidget::eventFilter(watched, event);
}

void ScrollAwayBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), ClientColors::background());
}
