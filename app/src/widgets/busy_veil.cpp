/*
 * Covers a page while it is busy, or swaps it for another page without destroying it.
 * LoadingOverlay stacks a BusyVeil over its child and switches it on and off; the veil runs its
 * own spinner loop from its show and hide events. KeepAliveOverlay shows either the base or the
 * overlay page. Both containers size their pages by hand in resizeEvent(), as they have no layout.
 */
#include "widgets/busy_veil.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "widgets/app_anim.h"
#include "widgets/app_button.h"

#include <QMouseEvent>
#include <QPainter>

BusyVeil::BusyVeil(QWidget* parent) : QWidget(parent), m_loop(new AppLoop(this, 900)) {
    setObjectName(QStringLiteral("busyVeil"));
    // Together with the accepting handlers below, this keeps mouse events from reaching the
    // parent.
    setAttribute(Qt::WA_NoMousePropagation);
    connect(m_loop, &AppLoop::tick, this, [this] { update(); });
}

QColor BusyVeil::veilColor() {
    QColor c = ClientColors::isLight() ? QColor::fromRgba(0xFFF6F6F4) : ClientColors::background();
    c.setAlphaF(0.7f);
    return c;
}

void BusyVeil::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), veilColor());
    if (!m_spinner) return;
    const double s = pxF(36);
    paintKitSpinner(p, QRectF(width() / 2.0 - s / 2, height() / 2.0 - s / 2, s, s), AppColors::primary(), pxF(4),
                    m_loop->phase());
}

void BusyVeil::setSpinnerShown(bool shown) {
    if (shown == m_spinner) return;
    m_spinner = shown;
    if (!m_spinner) m_loop->stop();
    else if (isVisible()) m_loop->start();
    update();
}

void BusyVeil::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_spinner) m_loop->start();
}

void BusyVeil::hideEvent(QHideEvent* event) {
    // No repaints are requested while nothing can be seen.
    m_loop->stop();
    QWidget::hideEvent(event);
}

void BusyVeil::mousePressEvent(QMouseEvent* event) { event->accept(); }
void BusyVeil::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }
void BusyVeil::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }
void BusyVeil::wheelEvent(QWheelEvent* event) { event->accept(); }

LoadingOverlay::LoadingOverlay(QWidget* child, bool loading, QWidget* parent)
    : QWidget(parent), m_child(child), m_veil(new BusyVeil(this)) {
    setObjectName(QStringLiteral("loadingOverlay"));
    if (m_child) m_child->setParent(this);
    m_veil->hide();
    setLoading(loading);
}

void LoadingOverlay::setLoading(bool loading, bool withSpinner) {
    m_loading = loading;
    // The spinner flag is set before the veil is shown because showEvent() reads it.
    m_veil->setSpinnerShown(withSpinner);
    m_veil->setVisible(loading);
    // The child is parented after the veil was created and so lies above it until this raise.
    if (loading) m_veil->raise();
}

void LoadingOverlay::resizeEvent(QResizeEvent*) {
    if (m_child) m_child->setGeometry(rect());
    m_veil->setGeometry(rect());
}

KeepAliveOverlay::KeepAliveOverlay(QWidget* base, QWidget* parent) : QWidget(parent), m_base(base) {
    setObjectName(QStringLiteral("keepAliveOverlay"));
    if (m_base) m_base->setParent(this);
}

void KeepAliveOverlay::setOverlay(QWidget* overlay) {
    if (m_overlay == overlay) return;
    // Deletion waits for the event loop, so the old page may ask for its own replacement from one
    // of its handlers.
    if (m_overlay) m_overlay->deleteLater();
    m_overlay = overlay;
    if (m_overlay) {
        m_overlay->setParent(this);
        m_overlay->setGeometry(rect());
        // setParent() hides a widget, so the page must be shown explicitly.
        m_overlay->show();
        m_overlay->raise();
    }
    if (m_base) {
        m_base->setVisible(!m_overlay);
        // The hidden base keeps the current size and is ready when the overlay goes.
        m_base->setGeometry(rect());
    }
}

void KeepAliveOverlay::resizeEvent(QResizeEvent*) {
    if (m_base) m_base->setGeometry(rect());
    if (m_overlay) m_overlay->setGeometry(rect());
}
