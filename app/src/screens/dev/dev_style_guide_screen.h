#pragma once
// "Stile — riferimento": the developers' reference of the design tokens
// (colours, surfaces, text, the neutral fg() scale, radii), the type scale
// and the canonical controls as they render under the current accent, look
// and developer overrides. Each demo carries the rule it shows. Fixed
// developer texts; the page stores nothing but the chip demo's choice.

#include <QColor>
#include <QString>
#include <QWidget>

// The text a swatch copies: "0x" and the ARGB value as eight upper-case hex
// digits, the alpha byte being the opacity x 255 rounded.
QString swatchHex(const QColor& color);

class DevStyleGuideScreen : public QWidget {
    Q_OBJECT
public:
    explicit DevStyleGuideScreen(QWidget* parent = nullptr);
    int selectedChip() const { return m_chip; }

private:
    int m_chip = 0;  // the chip demo's period: 0 Sett, 1 Mese, 2 Trimestre
};
