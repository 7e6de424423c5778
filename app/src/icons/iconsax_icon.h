#pragma once
// The legacy named glyphs: screens and data tables name these icons by text
// ("send", "trash" …). Each name is one glyph of the "Iconsax" or
// "IconsaxActions" font, drawn from the icon set by meaning.

#include "icons/app_glyph.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

// The names of the legacy table, in table order.
const QStringList& iconsaxNames();
// The font of a legacy name: "IconsaxActions" for the action names, else "Iconsax".
QLatin1String iconsaxFontOf(const QString& name);
// The glyphs of a name, drawn stacked (empty for an unknown name).
QList<AppGlyph> iconsaxGlyphs(const QString& name);
// The layer opacity factors of a name (none: every layer at factor 1).
QList<double> iconsaxLayerOpacities(const QString& name);
// The set icon drawing a glyph of the legacy fonts (empty when unknown).
QString iconsaxGlyphIconName(const AppGlyph& glyph);

class IconsaxIcon : public QWidget {
public:
    explicit IconsaxIcon(const QString& name, double size = 24, QColor color = Qt::black, QWidget* parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString& name);
    void setColor(const QColor& color);
    QColor color() const { return m_color; }
    double iconSize() const { return m_size; }
    // False for a name without glyphs: such an icon draws nothing and takes no space.
    bool hasGlyphs() const { return !m_glyphs.isEmpty(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void applyName();

    QString m_name;
    double m_size;
    QColor m_color;
    QList<AppGlyph> m_glyphs;
    bool m_hiddenForName = false;
};
