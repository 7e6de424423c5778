#pragma once
// A round pressable holding one glyph: a filled disc with an optional thin
// border (the tuned border width) and the glyph centred in it. The players'
// close buttons and the camera page's controls.

#include "icons/app_glyph.h"
#include "widgets/app_button.h"

#include <QColor>

class RoundGlyphButton final : public KitPressable {
    Q_OBJECT
public:
    RoundGlyphButton(double diameter, QColor fill, QColor border, AppGlyph glyph, double glyphSize, QWidget* parent = nullptr);
    void setGlyph(AppGlyph glyph);
    void setInk(const QColor& ink);
    QColor ink() const { return m_ink; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double m_diameter;
    QColor m_fill;
    QColor m_border;
    AppGlyph m_glyph;
    double m_glyphSize;
    QColor m_ink = Qt::white;
};
