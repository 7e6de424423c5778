/*
 * Animates a height by changing what the box reports to its parent layout. Each tick stores the
 * progress, calls updateGeometry() so the layout asks heightForWidth() again, and places the
 * content at full height. Every path, animated or not, ends in settle().
 */
#include "widgets/size_tween_box.h"

#include "widgets/app_anim.h"

#include <QEasingCurve>
#include <QResizeEvent>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

SizeTweenBox::SizeTweenBox(QWidget* content, Way way, int ms, QWidget* parent)
    : QWidget(parent), m_content(content), m_way(way) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_content->setParent(this);
    if (AppAnim::enabled() && ms > 0) {
        m_progress = 0.0;
        m_moving = true;
        QVariantAnimation* run = AppAnim::run(
            this, ms,
            [this](double t) {
                m_progress = t;
                updateGeometry();
                placeContent();
            },
            QEasingCurve::OutCubic);
        // No animation object means no finished signal, so the box settles at once; otherwise
        // isMoving() would stay true.
        if (run)
            connect(run, &QVariantAnimation::finished, this, [this] { settle(); });
        else
            settle();
    } else {
        settle();
    }
}

void SizeTweenBox::settle() {
    m_moving = false;
    m_progress = 1.0;
    // Hidden only at the end, because the content must stay visible while the box shrinks over it.
    if (m_way == Way::close) m_content->hide();
    updateGeometry();
}

int SizeTweenBox::contentHeight(int width) const {
    if (m_content->hasHeightForWidth() && width > 0) return m_content->heightForWidth(width);
    return m_content->sizeHint().height();
}

int SizeTweenBox::heightForWidth(int width) const {
    const int full = contentHeight(width);
    // For content 200 px high at progress 0.25, opening shows 50 px and closing shows 150.
    const double open = m_way == Way::open ? m_progress : 1.0 - m_progress;
    if (open >= 1.0) return full;
    if (open <= 0.0) return 0;
    return int(std::lround(full * open));
}

int SizeTweenBox::shownHeight() const { return heightForWidth(width() > 0 ? width() : m_content->sizeHint().width()); }

QSize SizeTweenBox::sizeHint() const {
    const QSize content = m_content->sizeHint();
    return {content.width(), heightForWidth(width() > 0 ? width() : content.width())};
}

// A minimum height of 0 lets the layout make the box smaller than its content.
QSize SizeTweenBox::minimumSizeHint() const { return {m_content->minimumSizeHint().width(), 0}; }

void SizeTweenBox::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeContent();
}

// The content always has its full height at the top; the box clips it.
void SizeTweenBox::placeContent() {
    // The content may be taller than the box; Qt clips a child to its parent, so the lower part
    // stays out of sight.
    m_content->setGeometry(0, 0, width(), std::max(contentHeight(width()), 0));
}
