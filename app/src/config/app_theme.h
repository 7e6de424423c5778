#pragma once
// The one application theme, built from the current colour and border
// tokens, and its translation into what stock Qt widgets read: a QPalette,
// and the measures the application style (config/app_style) draws buttons,
// fields and scroll bars with. UI thread only.

#include <QColor>
#include <QMargins>
#include <QPalette>
#include <QSize>
#include <QString>

class QApplication;

// A text style of the theme: colour and weight (0: the default weight).
struct ThemeTextStyle {
    QColor color;
    int weight = 0;
    double size = 0.0;  // 0: the default size
};

struct ThemeButtonStyle {
    QColor background;
    QColor foreground;
    QColor borderColor;  // invalid: no border
    double borderWidth = 0.0;
    QMargins padding;  // horizontal on left/right, vertical on top/bottom
    QSize minimumSize;
    int radius = 0;
    ThemeTextStyle text;
};

struct AppThemeData {
    bool light = false;
    QString fontFamily;
    QColor primary;
    QColor scaffoldBackground;

    struct ColorScheme {
        QColor primary, secondary, surface, error, onPrimary, onSecondary, onSurface, onError;
    } colorScheme;

    struct Selection {
        QColor cursor, selection, handle;
    } selection;

    struct TextStyles {
        ThemeTextStyle displayLarge, displayMedium, headlineLarge, headlineMedium, titleLarge, titleMedium,
            bodyLarge, bodyMedium, bodySmall, labelLarge;
    } text;

    struct AppBar {
        QColor background, icon;
        double elevation = 0.0;
        bool centerTitle = true;
        ThemeTextStyle title;
    } appBar;

    struct Input {
        QColor fill, label, hint, floatingLabel, icon, border, focusedBorder;
        QMargins padding;
        double borderWidth = 0.0;
        int radius = 0;
        int gap = 0;
    } input;

    struct DatePicker {
        QColor background, shadow, borderColor, headerBackground, dayHoverOverlay, todayRing;
        QColor daySelectedText, dayDisabledText, dayText, daySelectedFill, todayText;
        double elevation = 0.0, borderWidth = 0.0, todayRingWidth = 0.0;
        int radius = 0;
        ThemeTextStyle headerText, headerHeadline, headerHelp, weekday, day;
        ThemeButtonStyle cancelButton, confirmButton;
    } datePicker;

    ThemeButtonStyle filledButton, outlinedButton, raisedButton, textButton;

    struct SnackBar {
        QColor background, text;
        int radius = 0;
        bool floating = true;
    } snackBar;

    // The mark of the control that has the keyboard focus, drawn along its
    // outline (inside it, so that no neighbour covers it): an accent ring
    // with a thin ring of the page colour inside, so that it also shows on
    // an accent-filled button.
    struct FocusRing {
        QColor color;
        QColor inner;
        double width = 2.0;
        double innerWidth = 1.5;
    } focusRing;

    // Scroll bars: a slim handle on a clear track, no arrow buttons.
    struct ScrollBar {
        QColor handle, handleHover;
        int thickness = 8;
    } scrollBar;

    QPalette palette;
};

class AppTheme {
public:
    static constexpr int controlRadius = 23;

    // A new theme from the current state on every call.
    static AppThemeData darkTheme();
    // The focus ring alone (cheap: painted widgets ask for it on every paint).
    static AppThemeData::FocusRing focusRing();

    // Puts the theme's palette, style and font on the application; the
    // style's lengths and the font size follow the UI scale.
    static void apply(QApplication& app);
    // apply(), then again on every change of AppColors::primaryTick (for as
    // long as the application lives). Installing twice connects once.
    static void install(QApplication& app);
};
