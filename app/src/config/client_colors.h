#pragma once
// The colour roles of the dark look (default) and the light look. Every
// function reads the light-look flag when called; plain computations on
// value types, cheap enough for every paint. UI thread only.

#include <QColor>
#include <QString>
#include <optional>

class ClientColors {
public:
    // The developer override slots (none at start); they apply to the dark look.
    enum class Slot { Background, Surface, Elevated, Success, Warning, Danger };
    // "background", "surface", "elevated", "success", "warning", "danger".
    static std::optional<Slot> slotForKey(const QString& key);
    static std::optional<QColor> overrideColor(Slot slot);
    // Writes one slot without ticking: the writer calls
    // AppColors::bumpPrimaryTick() once after its change.
    static void setOverride(Slot slot, std::optional<QColor> color);

    // The light-look flag: false at start, never stored.
    static bool isLight();
    // No effect when equal to the flag; otherwise sets it, takes the keyboard
    // focus from the focused widget and ticks.
    static void setLight(bool light);
    static void toggle();

    static QColor background();
    static QColor surface();
    static QColor elevated();
    static QColor textPrimary();
    static QColor textSecondary();
    static QColor textTertiary();
    static QColor border();
    static QColor success();
    static QColor warning();
    static QColor danger();
    // Amber: grace-period notices and the middle stretch of a countdown
    // (a deeper shade in the light look, legible on white).
    static QColor amber();
    // A warning written as text (an outcome not known, a payment to check):
    // a deep amber in the light look that keeps 4.5:1 on white and on the
    // light background, the bright amber in the dark look.
    static QColor warningText();
    // The background of the desktop sidebars.
    static QColor sidebar();

    // Foreground ink at strength x: light look black at clamp(0.85 x, 0, 1),
    // dark look white at x.
    static QColor fg(double x);
    // Black (light) or white (dark) at opacity x.
    static QColor inkA(double x);
    // Light look black at 55 %; dark look the colour itself.
    static QColor softInk(const QColor& color);
    // Dark look the colour itself; light look a light shade chosen by the
    // colour's red channel (<= 15, 16..25, 26..34, > 34).
    static QColor darkOr(const QColor& color);
};
