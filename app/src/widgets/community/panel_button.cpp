/*
 * Two factories build a fixed-size button in either glyph or text form, and one paint routine
 * draws both, telling them apart by whether a glyph was set.
 */
#include "widgets/community/panel_button.h"

#include "config/window_metrics.h"
#include "widgets/chat_parts.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

PanelButton::PanelButton(std::function<void()> onPressed, QColor ink, std::optional<QColor> fill, QColor hoverFill)
    : m_ink(ink), m_fill(fill), m_hoverFill(hoverFill) {
    setOnPressed(std::move(onPressed));
}

// The button is created without a parent, so the caller has to give it one or delete it.
PanelButton* PanelButton::glyph(AppGlyph glyph, QColor ink, double glyphSize, std::optional<QColor> fill,
                                QColor hoverFill, std::function<void()> onPressed) {
    auto* button = new PanelButton(std::move(onPressed), ink, fill, hoverFill);
    button->m_glyph = glyph;
    button->m_glyphSize = glyphSize;
    button->setFixedSize(px(36), px(36));
    return button;
}

PanelButton* PanelButton::text(const QString& label, QColor ink, QColor hoverFill, std::function<void()> onPressed) {
    auto* button = new PanelButton(std::move(onPressed), ink, std::nullopt, hoverFill);
    button->m_label = label;
    button->setProperty("label", label);
    // Must stay the same font as in paintEvent, because the width is measured only once, here; a
    // wider font there would overflow the box.
    const QFontMetrics fm(chat_look::font(13, 600));
    button->setFixedSize(fm.horizontalAdvance(label) + px(20), px(36));
    return button;
}

void PanelButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The hover fill replaces the resting one instead of blending with it; with neither, the
    // parent's background shows through.
    const std::optional<QColor> fill = isHovered() ? std::optional<QColor>(m_hoverFill) : m_fill;
    if (fill) {
        QPainterPath box;
        box.addRoundedRect(QRectF(rect()), pxF(10), pxF(10));
        p.fillPath(box, *fill);
    }
    if (m_glyph) {
        const double s = pxF(m_glyphSize);
        // Halving the leftover space centres the glyph: a width of 36 and s of 18 give an offset
        // of 9.
        paintGlyph(p, QRectF((width() - s) / 2, (height() - s) / 2, s, s), *m_glyph, m_ink);
        return;
    }
    p.setFont(chat_look::font(13, 600));
    p.setPen(m_ink);
    p.drawText(rect(), Qt::AlignCenter, m_label);
}
