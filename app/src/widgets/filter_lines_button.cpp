/*
 * Paints a small button whose tap action comes from the caller, and runs that action from the
 * mouse or the keyboard. A tap does not change the on/off state: the owner sets it through
 * setActive, which updates the ink colour, the "active" property and the accessible checked state
 * together.
 */
#include "widgets/filter_lines_button.h"

#include "config/app_border.h"
#include "config/app_colors.h"
#include "config/window_metrics.h"
#include "l10n/app_lang.h"
#include "widgets/focus_ring.h"
#include "widgets/kit_accessible.h"

#include <QKeyEvent>

#include <QMouseEvent>
#include <QPainter>

FilterLinesButton::FilterLinesButton(std::function<void()> onTap, QWidget* parent) : QWidget(parent), m_onTap(std::move(onTap)) {
    setFixedSize(px(28), px(28));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    kit_accessible::markPressable(this, AppLang::t(QStringLiteral("Filtri")));
}

void FilterLinesButton::activate() {
    const auto tap = m_onTap;  // the menu it opens may outlive this button
    if (tap) tap();
}

void FilterLinesButton::setActive(bool active) {
    m_active = active;
    setProperty("active", active);
    kit_accessible::setPressableChecked(this, active);
    update();
}

void FilterLinesButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = m_active ? AppColors::primary() : AppBorder::controlColor();
    p.setPen(QPen(ink, pxF(1.6), Qt::SolidLine, Qt::RoundCap));
    const double cx = width() / 2.0, cy = height() / 2.0, w = pxF(15);
    for (int i = 0; i < 3; ++i) {
        // Each line is 30% of the full width shorter than the one above: 15, 10.5 and 6 before
        // scaling, centred on cx and 4.5 apart, with the middle one on cy.
        const double half = w / 2 * (1.0 - i * 0.3);
        const double y = cy - pxF(4.5) + i * pxF(4.5);
        p.drawLine(QPointF(cx - half, y), QPointF(cx + half, y));
    }
    if (focus_ring::visible(this)) focus_ring::paint(p, QRectF(rect()).adjusted(1, 1, -1, -1), pxF(8));
}

void FilterLinesButton::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space) {
        e->accept();
        activate();
        return;
    }
    // Other keys go to the base class, which ignores them so that the parent can handle them.
    QWidget::keyPressEvent(e);
}

void FilterLinesButton::focusInEvent(QFocusEvent* e) {
    // Records whether the keyboard brought the focus; paintEvent reads that through
    // focus_ring::visible to decide on the ring.
    focus_ring::noteFocus(this, e);
    QWidget::focusInEvent(e);
}

void FilterLinesButton::focusOutEvent(QFocusEvent* e) {
    focus_ring::noteFocus(this, e);
    QWidget::focusOutEvent(e);
}

// The press is taken, so that the release comes back here.
void FilterLinesButton::mousePressEvent(QMouseEvent* e) { e->setAccepted(e->button() == Qt::LeftButton); }

void FilterLinesButton::mouseReleaseEvent(QMouseEvent* e) {
    // Releasing outside the button cancels the tap, even though the press began on it.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && m_onTap) m_onTap();
}
