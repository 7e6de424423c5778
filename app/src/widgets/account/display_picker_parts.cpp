/*
 * Turns logical sizes and the current theme colours into fonts, label styles and the painted
 * option box. scaledFont() is the base: styleText() applies its result to a label, and setNote()
 * builds on styleText(). Colours are read at the time of the call, so callers must call or paint
 * again after a theme change.
 */
#include "widgets/account/display_picker_parts.h"
#include "widgets/plain_text.h"

#include "config/app_border.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace pickerparts {

QFont scaledFont(const QFont& base, double size, int weight) {
    QFont font = base;
    // Qt rejects pixel sizes of 0 or less, so a tiny scaled size stops at 1.
    font.setPixelSize(std::max(1, px(size)));
    font.setWeight(QFont::Weight(weight));
    return font;
}

void styleText(QLabel* label, double size, int weight, const QColor& color) {
    label->setFont(scaledFont(label->font(), size, weight));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

void setNote(QLabel* label, const QString& text) {
    styleText(label, 12, 400, ClientColors::textTertiary());
    label->setWordWrap(true);
    // The text is escaped before it enters the markup, so "<" or "&" in a translation shows as
    // written.
    ui::setRichText(label, QStringLiteral("<div style=\"line-height:140%\">") + text.toHtmlEscaped() + QStringLiteral("</div>"));
}

void paintOptionBox(QPainter& painter, const QRectF& rect, bool selected, double radius) {
    const QColor accent = AppColors::primary();
    const QColor fill = selected ? withAlpha(accent, 0.10) : ClientColors::fg(0.03);
    const QColor border = selected ? withAlpha(accent, 0.50) : ClientColors::fg(0.06);
    const double width = pxF(AppBorder::controlWidth());
    // Pulls the box in by half the border, keeping the whole stroke inside rect.
    const QRectF box = rect.adjusted(width / 2, width / 2, -width / 2, -width / 2);
    const double r = radius < 0 ? box.height() / 2 : pxF(radius);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(width > 0 ? QPen(border, width) : QPen(Qt::NoPen));
    painter.setBrush(fill);
    painter.drawRoundedRect(box, r, r);
    painter.restore();
}

}  // namespace pickerparts
