/*
 * Draws an icon by its name, sending the product mark to the asset painter and other names through
 * their stack of glyphs, the first glyph lowest.
 */
#include "icons/named_icon.h"

#include "icons/app_svg_icon.h"
#include "icons/iconsax_icon.h"

#include <QPainter>

bool paintNamedIcon(QPainter& painter, const QRectF& box, const QString& name, const QColor& color) {
    if (name == QLatin1String("_logo")) return AppSvgIcon::paintAsset(painter, box, kProductMarkAsset, color);
    const QList<AppGlyph> glyphs = iconsaxGlyphs(name);
    if (glyphs.isEmpty()) return false;
    const QList<double> factors = iconsaxLayerOpacities(name);
    for (int i = 0; i < glyphs.size(); ++i) {
        QColor layer = color;
        if (i < factors.size()) layer.setAlphaF(float(color.alphaF() * factors[i]));
        // Each further layer moves left by 5% of the width: 1.2 for the second layer in a 24-wide
        // box.
        paintGlyph(painter, box.translated(-i * box.width() * 0.05, 0), glyphs[i], layer);
    }
    return true;
}
