/*
 * Keeps one process-wide look, a light flag and six optional overrides, and answers each colour
 * request from it at the moment of the call. The roles choose a light or a dark value, and some
 * give way to an override. Nothing hands a new colour to the widgets, so a change of look ends
 * with a tick, while the writer of an override ticks itself. The text inks build on the roles:
 * they lay a tint over the four backgrounds, shade the ink until it reads on them, and keep the
 * result under a key made of those colours.
 */
#include "config/client_colors.h"

#include "config/app_colors.h"
#include "config/color_ops.h"
#include "config/text_inks.h"

#include <QApplication>
#include <QByteArray>
#include <QHash>
#include <QWidget>
#include <algorithm>
#include <array>

namespace {

struct LookState {
    bool light = false;
    // The index is the value of the Slot, so the size must follow the enum.
    std::array<std::optional<QColor>, 6> overrides;
};

LookState& lookState() {
    static LookState state;
    return state;
}

QColor lookBlackAt(double opacity) { return QColor::fromRgbF(0.0f, 0.0f, 0.0f, float(std::clamp(opacity, 0.0, 1.0))); }
QColor lookWhiteAt(double opacity) { return QColor::fromRgbF(1.0f, 1.0f, 1.0f, float(std::clamp(opacity, 0.0, 1.0))); }

QColor lookSlotOr(ClientColors::Slot slot, QRgb fallback) {
    // Presence decides, not the value: an override that is black or translucent still wins over
    // the fallback.
    const auto& value = lookState().overrides[size_t(slot)];
    return value ? *value : QColor::fromRgba(fallback);
}

// Source-over of a translucent black onto an opaque colour.
QColor lookBlendBlack(double opacity, QRgb under) {
    // Each channel keeps 1 - opacity of itself, rounded: 0.30 over 0x0A gives 10 × 0.7 = 7, the
    // grey of the dark sidebar.
    const QColor base = QColor::fromRgba(under);
    const double keep = 1.0 - opacity;
    return QColor(qRound(base.red() * keep), qRound(base.green() * keep), qRound(base.blue() * keep));
}

}  // namespace

std::optional<ClientColors::Slot> ClientColors::slotForKey(const QString& key) {
    // The order must match the Slot enum, as the index found is cast to it: "success" is at 3,
    // which is Slot::Success.
    static const char* const keys[] = {"background", "surface", "elevated", "success", "warning", "danger"};
    for (size_t i = 0; i < std::size(keys); ++i) {
        if (key == QLatin1String(keys[i])) return Slot(i);
    }
    return std::nullopt;
}

std::optional<QColor> ClientColors::overrideColor(Slot slot) { return lookState().overrides[size_t(slot)]; }

void ClientColors::setOverride(Slot slot, std::optional<QColor> color) { lookState().overrides[size_t(slot)] = color; }

bool ClientColors::isLight() { return lookState().light; }

void ClientColors::setLight(bool light) {
    if (lookState().light == light) return;
    // Set before the focus goes, so whatever runs as the widget loses it already reads the new
    // look; the tick comes last.
    lookState().light = light;
    if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
    AppColors::bumpPrimaryTick();
}

void ClientColors::toggle() { setLight(!isLight()); }

QColor ClientColors::background() {
    return isLight() ? QColor::fromRgba(0xFFF6F6F4) : lookSlotOr(Slot::Background, 0xFF0A0A0A);
}
QColor ClientColors::surface() { return isLight() ? QColor(Qt::white) : lookSlotOr(Slot::Surface, 0xFF121212); }
QColor ClientColors::elevated() { return isLight() ? QColor(Qt::white) : lookSlotOr(Slot::Elevated, 0xFF111111); }
QColor ClientColors::textPrimary() { return QColor::fromRgba(isLight() ? 0xFF141414 : 0xFFF5F5F5); }
QColor ClientColors::textSecondary() { return isLight() ? lookBlackAt(0.6) : QColor::fromRgba(0x8CFFFFFF); }
// Hints and captions still read at 4.5:1 on the page, the cards and the sidebar.
QColor ClientColors::textTertiary() { return isLight() ? lookBlackAt(0.56) : QColor::fromRgba(0x78FFFFFF); }
QColor ClientColors::border() { return isLight() ? lookBlackAt(0.08) : QColor::fromRgba(0x0DFFFFFF); }
// The status colours ask for their slot without looking at the flag, so an override of them shows
// in both looks.
QColor ClientColors::success() { return lookSlotOr(Slot::Success, 0xFF22C55E); }
QColor ClientColors::warning() { return lookSlotOr(Slot::Warning, 0xFFFACC15); }
QColor ClientColors::danger() { return lookSlotOr(Slot::Danger, 0xFFEF4444); }
QColor ClientColors::amber() { return QColor::fromRgba(isLight() ? 0xFFD97706 : 0xFFF59E0B); }
QColor ClientColors::warningText() { return QColor::fromRgba(isLight() ? 0xFFB45309 : 0xFFF59E0B); }

QColor ClientColors::sidebar() {
    return isLight() ? lookBlendBlack(0.035, 0xFFF6F6F4) : lookBlendBlack(0.30, 0xFF0A0A0A);
}

// fg(0.5) is black at 0.425 in the light look and white at 0.5 in the dark one. The clamp follows
// the scaling, so fg(1.1) is still 0.935 in the light look.
QColor ClientColors::fg(double x) { return isLight() ? lookBlackAt(x * 0.85) : lookWhiteAt(x); }
QColor ClientColors::inkA(double x) { return isLight() ? lookBlackAt(x) : lookWhiteAt(x); }
QColor ClientColors::softInk(const QColor& color) { return isLight() ? lookBlackAt(0.55) : color; }

QColor ClientColors::darkOr(const QColor& color) {
    if (!isLight()) return color;
    // Only red is compared: 0xFF121212 has red 18 and becomes white, 0xFF0A0A0A has 10 and becomes
    // the page colour, as does a pure blue with red 0.
    const int r = color.red();
    if (r <= 15) return QColor::fromRgba(0xFFF6F6F4);
    if (r <= 25) return QColor(Qt::white);
    if (r <= 34) return QColor::fromRgba(0xFFEDEDEA);
    return QColor::fromRgba(0xFFE3E3E0);
}


namespace text_inks {

// The tint is flattened onto each base, so the list holds opaque colours; a fully transparent tint
// leaves red, green and blue of the bases as they are.
QList<QColor> underlays(const QColor& tint) {
    QList<QColor> out;
    for (const QColor& base : {ClientColors::background(), ClientColors::surface(), ClientColors::elevated(), ClientColors::sidebar()})
        out << colors::over(tint, base);
    return out;
}

namespace {

// The inks found, by the ink and its backgrounds (a look or a colour
// override gives other backgrounds, so other keys): a painted agenda asks
// for the same few inks for every pill it draws.
constexpr qsizetype kKeptInks = 512;
int g_inkSearches = 0;

QHash<QByteArray, QColor>& keptInks() {
    static QHash<QByteArray, QColor> kept;
    return kept;
}

// Eight bytes per colour, ink first, so neighbours can't run together: an ink and four backgrounds
// give 40 bytes.
QByteArray inkKey(const QColor& ink, const QList<QColor>& grounds) {
    QByteArray key;
    key.reserve(int(sizeof(quint64)) * (1 + grounds.size()));
    const auto add = [&key](const QColor& c) {
        const quint64 v = c.rgba64();
        key.append(reinterpret_cast<const char*>(&v), sizeof v);
    };
    add(ink);
    for (const QColor& g : grounds) add(g);
    return key;
}

// The shade of ink that reads on every one of the backgrounds. A touch above
// the bound, so the 8-bit blend of the painter keeps it.
QColor inkOnAll(const QColor& ink, const QList<QColor>& grounds) {
    const QByteArray key = inkKey(ink, grounds);
    QHash<QByteArray, QColor>& kept = keptInks();
    if (const auto it = kept.constFind(key); it != kept.cend()) return *it;
    ++g_inkSearches;
    QColor out = ink;
    // Shading for one background can cost contrast on an earlier one, so a second pass takes the
    // ink over all of them again.
    for (int pass = 0; pass < 2; ++pass)
        for (const QColor& g : grounds) out = colors::legibleOn(out, g, kTextContrast + 0.1);
    // The whole store is emptied when full; a dropped ink is searched again when next asked for.
    if (kept.size() >= kKeptInks) kept.clear();
    kept.insert(key, out);
    return out;
}

}  // namespace

int inkSearches() { return g_inkSearches; }

QColor readableInk(const QColor& color) { return inkOnAll(color, underlays(Qt::transparent)); }

// The text is checked against its own colour at the tint's opacity, laid over the four
// backgrounds.
QColor badgeInk(const QColor& color, double tint) { return inkOnAll(color, underlays(colors::withAlpha(color, tint))); }

}  // namespace text_inks
