/*
 * Draws a list row's card in up to two passes, the filled hairline shape and then the focus
 * outline, and hands back the box for the caller's own content.
 */
#include "widgets/list_card.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"

#include <QPainter>
#include <QPen>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QWidget>

namespace list_card {

QRectF paint(QPainter& painter, const QStyleOptionViewItem& option, int radius) {
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(option.rect).adjusted(0, px(4), 0, -px(4));
    const bool hover = option.state & QStyle::State_MouseOver;
    painter.setPen(QPen(ClientColors::fg(0.08), 1));
    painter.setBrush(hover ? ClientColors::fg(0.06) : ClientColors::fg(0.035));
    // A pen straddles its path, so the half-pixel inset keeps the 1 px edge inside the card
    // instead of spilling over it.
    painter.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), px(radius), px(radius));
    if ((option.state & QStyle::State_HasFocus) && option.widget && option.widget->hasFocus()) {
        painter.setPen(QPen(AppColors::primary(), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(card.adjusted(1, 1, -1, -1), px(radius), px(radius));
    }
    return card;
}

}  // namespace list_card
