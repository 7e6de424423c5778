#include "widgets/community/community_controls.h"

#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "icons/icon_library.h"
#include "widgets/focus_ring.h"
#include "widgets/kit_accessible.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

CommunityIconButton::CommunityIconButton(QString icon, double size, double inset, std::function<void(QPoint)> onTap,
                                         QWidget* parent)
    : QWidget(parent), m_icon(std::move(icon)), m_inset(inset), m_onTap(std::move(onTap)) {
    setFixedSize(px(size), px(size));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // Named by its tip, which the caller sets.
    kit_accessible::markPressable(this, QString());
}

void CommunityIconButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (underMouse()) {
        p.setPen(Qt::NoPen);
        p.setBrush(ClientColors::fg(0.07));
        p.drawEllipse(QRectF(rect()));
    }
    const double in = pxF(m_inset);
    IconLibrary::paintTinted(p, QRectF(rect()).adjusted(in, in, -in, -in), IconLibrary::setIconPath(m_icon),
                             ClientColors::textSecondary());
    focus_ring::paintIfVisible(p, this, width() / 2.0);
}

void CommunityIconButton::enterEvent(QEnterEvent*) { update(); }
void CommunityIconButton::leaveEvent(QEvent*) { update(); }

void CommunityIconButton::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && rect().contains(e->pos()) && m_onTap) m_onTap(e->globalPosition().toPoint());
}

void CommunityIconButton::keyPressEvent(QKeyEvent* e) {
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space) && m_onTap) {
        m_onTap(mapToGlobal(rect().bottomLeft()));
        return;
    }
    QWidget::keyPressEvent(e);
}

void CommunityIconButton::focusInEvent(QFocusEvent* e) { focus_ring::noteFocus(this, e); }
void CommunityIconButton::focusOutEvent(QFocusEvent* e) { focus_ring::noteFocus(this, e); }

int CommunityColumn::edgeBandRows(double devicePixelRatio) {
    return std::max(1, int(kEdgeBandDeviceRows / std::max(1.0, devicePixelRatio)));
}

void CommunityColumn::paintEvent(QPaintEvent* e) {
    if (WindowMetrics::logicalWidth(window()) <= 1024) return;
    // The two edges, one pixel wide, over what the paint shows of them, in
    // short bands: a blend over many rows at once is split by the raster
    // engine among the shared worker threads, and the UI thread would wait
    // for them (behind a reply being read or a picture decoded there).
    const QRect shown = e->rect().intersected(rect());
    if (shown.isEmpty()) return;
    QPainter p(this);
    const QColor edge = ClientColors::border();
    const int band = edgeBandRows(devicePixelRatioF());
    for (int y = shown.top(); y <= shown.bottom(); y += band) {
        const int rows = std::min(band, shown.bottom() + 1 - y);
        p.fillRect(QRect(0, y, 1, rows), edge);
        p.fillRect(QRect(width() - 1, y, 1, rows), edge);
        ++m_edgeBands;
    }
}
