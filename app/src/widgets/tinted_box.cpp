#include "widgets/tinted_box.h"

#include "config/rounded_outline.h"
#include "config/window_metrics.h"
#include "widgets/focus_ring.h"
#include "widgets/kit_accessible.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

TintedBox::TintedBox(Look look, QWidget* parent) : QWidget(parent), m_look(std::move(look)) {
    setAttribute(Qt::WA_StyledBackground, false);
    // The kit's accessible interface from the start: one made before the box
    // had a tap is kept, and must turn into a button when the tap comes.
    kit_accessible::install();
}

void TintedBox::setLook(Look look) {
    m_look = std::move(look);
    update();
}

void TintedBox::setOnTap(std::function<void()> onTap) {
    m_onTap = std::move(onTap);
    setCursor(m_onTap ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(m_onTap ? Qt::StrongFocus : Qt::NoFocus);
    kit_accessible::setPressable(this, bool(m_onTap));
}

void TintedBox::activate() {
    if (!m_onTap) return;
    auto tap = m_onTap;  // the action may rebuild the view holding this box
    tap();
}

void TintedBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double bw = m_look.border.isValid() && m_look.border.alpha() > 0 ? std::max(0.5, pxF(m_look.borderWidth)) : 0.0;
    const QRectF box = QRectF(rect()).adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2);
    const double r = std::min(pxF(m_look.radius), std::min(box.width(), box.height()) / 2);
    const QBrush fill = m_look.fill.isValid() ? QBrush(m_look.fill) : QBrush(Qt::NoBrush);
    if (bw > 0 && m_look.dashed) {
        QPen pen(m_look.border, bw);
        pen.setStyle(Qt::DashLine);
        p.setPen(pen);
        p.setBrush(fill);
        p.drawRoundedRect(box, r, r);
    } else {
        // A solid outline as a filled ring: many boxes are painted at once.
        rounded_outline::paint(p, box, r, fill, m_look.border, bw);
    }
    if (m_onTap && focus_ring::visible(this)) focus_ring::paint(p, box, r);
}

void TintedBox::focusInEvent(QFocusEvent* event) {
    focus_ring::noteFocus(this, event);
    QWidget::focusInEvent(event);
}

void TintedBox::focusOutEvent(QFocusEvent* event) {
    focus_ring::noteFocus(this, event);
    QWidget::focusOutEvent(event);
}

void TintedBox::mousePressEvent(QMouseEvent* event) {
    // A tappable box takes the press, so that the release comes back to it.
    if (m_onTap && event->button() == Qt::LeftButton) {
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void TintedBox::mouseReleaseEvent(QMouseEvent* event) {
    if (m_onTap && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        auto tap = m_onTap;  // the action may rebuild the view holding this box
        tap();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void TintedBox::keyPressEvent(QKeyEvent* event) {
    if (m_onTap && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
        auto tap = m_onTap;
        tap();
        return;
    }
    QWidget::keyPressEvent(event);
}
