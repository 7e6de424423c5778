/*
 * Builds the theme from the current colour and border tokens and puts it on the application.
 * darkTheme() fills an AppThemeData, apply() hands its palette and font to QApplication and its
 * measures to AppStyle, and install() repeats that on each tick of the primary colour. No theme is
 * kept between calls, so apply() reads the tokens afresh; only the unscaled font size and the
 * application already connected are remembered.
 */
#include "config/app_theme.h"

#include "config/app_border.h"
#include "config/app_colors.h"
#include "config/app_style.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"

#include <QApplication>
#include <QFont>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QPointer>
#include <algorithm>

namespace {

// Replaces the alpha instead of multiplying it, so a colour that was already translucent ends at
// exactly this opacity (0 to 1).
QColor themeWithAlpha(QColor c, double opacity) {
    c.setAlphaF(float(opacity));
    return c;
}

// Reads primary, scaffoldBackground and colorScheme from t, so the caller must have filled those
// first.
QPalette themePalette(const AppThemeData& t, const QColor& buttonFill) {
    const QColor ink = t.colorScheme.onSurface;
    QPalette p;
    // The inactive group gets the same colours as the active one, so a window that loses focus
    // keeps its look.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(g, QPalette::Window, t.scaffoldBackground);
        p.setColor(g, QPalette::WindowText, ink);
        p.setColor(g, QPalette::Base, t.colorScheme.surface);
        p.setColor(g, QPalette::AlternateBase, ClientColors::elevated());
        p.setColor(g, QPalette::Text, ink);
        p.setColor(g, QPalette::Button, buttonFill);
        p.setColor(g, QPalette::ButtonText, ink);
        p.setColor(g, QPalette::BrightText, Qt::white);
        p.setColor(g, QPalette::PlaceholderText, ClientColors::textTertiary());
        p.setColor(g, QPalette::Highlight, t.primary);
        p.setColor(g, QPalette::HighlightedText, Qt::white);
        p.setColor(g, QPalette::Link, t.primary);
        p.setColor(g, QPalette::LinkVisited, t.primary);
        p.setColor(g, QPalette::ToolTipBase, t.colorScheme.surface);
        p.setColor(g, QPalette::ToolTipText, ink);
        p.setColor(g, QPalette::Light, ClientColors::fg(0.12));
        p.setColor(g, QPalette::Midlight, ClientColors::fg(0.08));
        p.setColor(g, QPalette::Mid, AppBorder::controlColor());
        p.setColor(g, QPalette::Dark, AppBorder::strong());
        p.setColor(g, QPalette::Shadow, themeWithAlpha(Qt::black, 0.45));
    }
    // Has to follow the loop, which gave the disabled group the ordinary ink; only these three
    // text roles are dimmed.
    const QColor disabledInk = ClientColors::textTertiary();
    for (QPalette::ColorRole r : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        p.setColor(QPalette::Disabled, r, disabledInk);
    }
    return p;
}

// The application font size before any scaling, taken on the first apply.
double themeBasePointSize() {
    // A static is read once, before apply() first sets a font. Reading the live font each time
    // would compound the scale: 10 pt at 1.5 gives 15, and the next apply would give 22.5.
    static const double size = QApplication::font().pointSizeF();
    return size;
}

}  // namespace

AppThemeData AppTheme::darkTheme() {
    // Covers both looks: the colour tokens follow the mode themselves, and here the flag picks
    // only the button fill.
    const bool light = ClientColors::isLight();
    const QColor a = AppColors::primary();
    const QColor ink = ClientColors::textPrimary();
    const QColor secondary = ClientColors::textSecondary();
    const QColor tertiary = ClientColors::textTertiary();
    const QColor white(Qt::white);
    const QColor control = AppBorder::controlColor();
    const double w = AppBorder::width();
    const QColor buttonFill = QColor::fromRgba(light ? 0xFFEDEDEA : 0xFF1A1A1A);

    AppThemeData t;
    t.light = light;
    t.fontFamily = QStringLiteral("Geist");
    t.primary = a;
    t.scaffoldBackground = ClientColors::background();
    // Filled by position, and swapped colours would still compile: ink is seventh, onSurface,
    // which themePalette() uses for text.
    t.colorScheme = {a, a, ClientColors::surface(), ClientColors::danger(), white, white, ink, white};
    t.selection = {a, themeWithAlpha(a, 0.28), a};

    t.text.displayLarge = {ink, 900};
    t.text.displayMedium = {ink, 800};
    t.text.headlineLarge = {ink, 700};
    t.text.headlineMedium = {ink, 600};
    t.text.titleLarge = {ink, 600};
    t.text.titleMedium = {ink, 600};
    t.text.bodyLarge = {ink, 0};
    t.text.bodyMedium = {secondary, 0};
    t.text.bodySmall = {tertiary, 0};
    t.text.labelLarge = {ink, 600};

    t.appBar = {Qt::transparent, ink, 0.0, true, {ink, 600, 18}};

    t.input.fill = Qt::transparent;
    t.input.label = tertiary;
    t.input.hint = tertiary;
    t.input.floatingLabel = a;
    t.input.icon = control;
    t.input.border = control;
    t.input.focusedBorder = a;
    t.input.padding = QMargins(16, 14, 16, 14);
    t.input.borderWidth = w;
    t.input.radius = controlRadius;
    t.input.gap = 4;

    // Shared by four buttons with different foregrounds, so its own colour stays unset.
    const ThemeTextStyle buttonText{QColor(), 700, 13.5};
    t.filledButton = {a, white, QColor(), 0.0, QMargins(18, 14, 18, 14), QSize(), 8, buttonText};
    t.outlinedButton = {buttonFill, ink, control, w, QMargins(18, 14, 18, 14), QSize(), 8, buttonText};
    t.raisedButton = {a, white, QColor(), 0.0, QMargins(20, 15, 20, 15), QSize(), 16, {QColor(), 700, 16}};
    t.textButton = {Qt::transparent, a, QColor(), 0.0, QMargins(), QSize(), 0, {a, 600}};

    AppThemeData::DatePicker& d = t.datePicker;
    d.background = ClientColors::surface();
    d.elevation = 12;
    d.shadow = themeWithAlpha(Qt::black, 0.45);
    d.radius = 16;
    d.borderColor = AppBorder::color();
    d.borderWidth = w;
    d.headerBackground = ClientColors::surface();
    d.headerText = {secondary, 0};
    d.headerHeadline = {ink, 700, 24};
    d.headerHelp = {secondary, 700, 13};
    d.weekday = {tertiary, 700, 12};
    d.day = {ink, 600, 13.5};
    d.daySelectedText = white;
    d.dayDisabledText = themeWithAlpha(tertiary, 0.40);
    d.dayText = ink;
    d.daySelectedFill = a;
    d.dayHoverOverlay = themeWithAlpha(ink, 0.06);
    d.todayText = a;
    d.todayRing = a;
    d.todayRingWidth = AppBorder::controlWidth();
    d.cancelButton = {buttonFill, ink, control, w, QMargins(14, 0, 14, 0), QSize(96, 34), 8, buttonText};
    d.confirmButton = {a, white, QColor(), 0.0, QMargins(14, 0, 14, 0), QSize(96, 34), 8, buttonText};

    t.snackBar = {ClientColors::surface(), ink, 12, true};
    t.focusRing = focusRing();
    t.scrollBar = {ClientColors::fg(0.18), ClientColors::fg(0.30), 8};

    t.palette = themePalette(t, buttonFill);
    return t;
}

AppThemeData::FocusRing AppTheme::focusRing() {
    // darkTheme() takes its ring from here too, so the theme and widgets that ask for the ring
    // alone agree.
    return {themeWithAlpha(AppColors::primary(), 0.95), ClientColors::background(), 2.0, 1.5};
}

void AppTheme::apply(QApplication& app) {
    const AppThemeData t = darkTheme();
    QApplication::setPalette(t.palette);
    // Buttons, fields and scroll bars are drawn by the application style;
    // when its measures change (UI scale, border width) they lay out again.
    if (AppStyle::ensureInstalled(app)->setTheme(t)) {
        // Measures holds colours as well as lengths, so a mere recolour also comes through here.
        // updateGeometry() makes layouts ask for size hints again, update() repaints.
        for (QWidget* w : QApplication::allWidgets()) {
            if (qobject_cast<QPushButton*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QScrollBar*>(w)) {
                w->updateGeometry();
                w->update();
            }
        }
    }
    QFont font = QApplication::font();
    // Starts from the current font so that attributes other than family and size survive.
    QFont wanted = font;
    wanted.setFamilies({t.fontFamily});
    const double base = themeBasePointSize();
    // A font sized in pixels reports -1 points; its size is then left alone. Otherwise 10 pt at
    // scale 1.25 becomes 12.5.
    if (base > 0) wanted.setPointSizeF(base * WindowMetrics::scale());
    // Setting the application font notifies every widget, and ChatFontScale then recomputes the
    // fonts in its frame, so an unchanged family and size skip it.
    if (wanted.families() != font.families() || wanted.pointSizeF() != font.pointSizeF()) QApplication::setFont(wanted);
}

void AppTheme::install(QApplication& app) {
    // Becomes null when the application is destroyed, so a later one gets its own connection even
    // at the same address.
    static QPointer<QApplication> installedOn;
    apply(app);
    // Tested after apply(), so a repeated install still refreshes the theme but adds no second
    // connection, which would apply twice per tick.
    if (installedOn == &app) return;
    installedOn = &app;
    // With app as context the connection ends with it, so the captured reference cannot dangle.
    QObject::connect(&AppColors::primaryTick(), &core::Tick::changed, &app, [&app] { apply(app); });
}
