/*
 * Slides a row of pages under one fractional position, counted in pages, from which placement,
 * visibility and the current page all follow. Jumps and animation ticks both end in setPosition,
 * which places the pages before it reports a new current page. Horizontal wheel input is summed
 * until it is worth one animated move.
 */
#include "widgets/home_pager.h"

#include "widgets/app_anim.h"

#include <QVariantAnimation>
#include <QWheelEvent>
#include <cmath>

HomePager::HomePager(const QList<QWidget*>& pages, int initialPage, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("homePager"));
    for (QWidget* p : pages) {
        if (p) p->setParent(this);
        m_pages << p;
    }
    // Set directly, so the starting page emits no pageChanged. With no pages the inner max keeps
    // the clamp range at 0..0 instead of 0..-1.
    m_position = std::clamp(initialPage, 0, std::max(0, count() - 1));
    m_reported = currentPage();
    place();
}

int HomePager::currentPage() const { return std::clamp(int(std::lround(m_position)), 0, std::max(0, count() - 1)); }

bool HomePager::isScrolling() const { return m_anim && m_anim->state() == QAbstractAnimation::Running; }

QWidget* HomePager::page(int index) const { return index >= 0 && index < count() ? m_pages[index].data() : nullptr; }

void HomePager::jumpToPage(int index) {
    if (m_anim) m_anim->stop();
    setPosition(std::clamp(index, 0, std::max(0, count() - 1)));
}

void HomePager::animateToPage(int index, int ms) {
    index = std::clamp(index, 0, std::max(0, count() - 1));
    if (!AppAnim::enabled() || ms <= 0) {
        jumpToPage(index);
        return;
    }
    if (m_anim) m_anim->stop();
    delete m_anim;
    m_anim = new QVariantAnimation(this);
    m_anim->setStartValue(m_position);
    m_anim->setEndValue(double(index));
    m_anim->setDuration(ms);
    m_anim->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { setPosition(v.toDouble()); });
    m_anim->start();
}

void HomePager::setPosition(double position) {
    m_position = position;
    place();
    const int now = currentPage();
    if (now != m_reported) {
        m_reported = now;
        Q_EMIT pageChanged(now);
    }
}

void HomePager::place() {
    const int w = width();
    for (int i = 0; i < count(); ++i) {
        QWidget* p = m_pages[i];
        if (!p) continue;
        const double offset = (i - m_position) * w;
        // At position 1.25 pages 1 and 2 show, 0.25 and 0.75 away, and the rest hide. The limit
        // sits just under 1 so rounding error cannot keep a neighbour shown at rest.
        const bool onScreen = std::abs(i - m_position) < 0.999;
        p->setGeometry(int(std::lround(offset)), 0, w, height());
        if (p->isVisible() != onScreen) p->setVisible(onScreen);
    }
}

void HomePager::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    place();
}

void HomePager::wheelEvent(QWheelEvent* e) {
    const QPoint d = e->angleDelta();
    if (std::abs(d.x()) <= std::abs(d.y())) {
        QWidget::wheelEvent(e);
        return;
    }
    m_swipe += d.x();
    // Two events of -120 reach -240 and move one page forward; +240 moves one back.
    if (std::abs(m_swipe) >= 240 && !isScrolling()) {
        const int target = currentPage() + (m_swipe < 0 ? 1 : -1);
        m_swipe = 0;
        animateToPage(target);
    }
    e->accept();
}
