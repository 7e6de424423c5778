// The photo comparison's shared look: texts through the app's language,
// colours of the light and dark looks, fonts and turned glyphs.
#include "widgets/progress/photo_compare_look.h"

#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "icons/app_glyph.h"
#include "l10n/app_lang.h"

#include <QPainter>
#include <algorithm>

// The text passed in is itself the lookup key, read as UTF-8, so accented literals must be stored
// in that encoding.
QString cmpText(const char* text) { return AppLang::t(QString::fromUtf8(text)); }

QColor cmpPageBackground() { return ClientColors::isLight() ? QColor(0xFFF6F6F4) : QColor(0xFF0A0A0A); }
QColor cmpMuted() { return ClientColors::isLight() ? QColor(0, 0, 0, 102) : QColor(255, 255, 255, 0x55); }
QColor cmpPaneFill() { return ClientColors::isLight() ? QColor(0xFFE6E6E2) : QColor(Qt::black); }

// Moves the origin to the box's centre so that turning and mirroring happen in place. The mirror
// acts on the glyph first and the turn follows; a box that isn't square is turned with its glyph.
void cmpPaintGlyph(QPainter& p, const QRectF& box, const AppGlyph& glyph, const QColor& color, int quarterTurns,
                   bool mirrored) {
    p.save();
    p.translate(box.center());
    if (quarterTurns) p.rotate(90.0 * quarterTurns);
    if (mirrored) p.scale(-1, 1);
    const QRectF local(-box.width() / 2, -box.height() / 2, box.width(), box.height());
    paintGlyph(p, local, glyph, color);
    p.restore();
}

QFont cmpFont(double size, int weight) {
    QFont f;
    // At least 1, because QFont refuses a pixel size of zero or less.
    f.setPixelSize(std::max(1, px(size)));
    f.setWeight(QFont::Weight(weight));
    return f;
}
