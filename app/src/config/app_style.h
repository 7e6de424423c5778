#pragma once
// The application's widget style: Fusion with the theme's push buttons,
// line edits and slim scroll bars drawn in code. It replaces an
// application-wide style sheet, which made Qt re-match style rules for a
// whole subtree each time a widget tree was put into a layout (building a
// page cost three times as much). Widgets that set a style sheet of their
// own still get one, with this style beneath it.
//
// What it draws (lengths at the UI scale where the theme says so):
// - QPushButton: a rounded panel (outlined, or filled for the default
//   button), bold label, the focus ring's colour as its border with focus;
//   a disabled default button loses its fill and reads as a disabled
//   outlined one (its disabled ink keeps its contrast on that panel), and
//   dialog button boxes carry no stock icons;
// - QLineEdit: a rounded border that takes the accent with focus, and the
//   theme's inner padding;
// - QScrollBar: no arrows, a clear track, a rounded handle that lightens
//   under the pointer or while dragged.

#include "config/app_theme.h"

#include <QProxyStyle>

class AppStyle : public QProxyStyle {
    Q_OBJECT
public:
    // The style the application has; installs one when it has none yet.
    static AppStyle* ensureInstalled(QApplication& app);
    // A line edit with this property set to true draws its own field (its
    // padding is its text margins): the theme's input panel, padding and
    // border are left out for it.
    static constexpr const char* kOwnFieldLook = "appOwnFieldLook";

    explicit AppStyle(QStyle* base = nullptr);

    // Takes the measures and colours of a theme; true when any changed.
    bool setTheme(const AppThemeData& theme);

    // What the style draws with (tests read it).
    struct Measures {
        // Push buttons.
        QColor buttonFill, buttonText, buttonBorder, defaultFill, defaultText, focusBorder;
        int buttonBorderWidth = 1, focusBorderWidth = 2, buttonRadius = 8;
        QMargins buttonPadding;  // left/right horizontal, top/bottom vertical
        // Line edits.
        QColor inputFill, inputBorder, inputFocusBorder;
        int inputBorderWidth = 1, inputRadius = 23;
        QMargins inputPadding;
        // Scroll bars.
        QColor handle, handleHover;
        int thickness = 8, handleMinimum = 32, handleRadius = 3;
        bool operator==(const Measures&) const = default;
    };
    const Measures& measures() const { return m_m; }
    // The measures of a theme at the current UI scale.
    static Measures measuresFor(const AppThemeData& theme);

    void polish(QWidget* widget) override;
    using QProxyStyle::polish;

    // Dialog button boxes (Qt's file and print dialogs, message boxes) have
    // text buttons without the style's stock icons, as the kit's buttons.
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents,
                           const QWidget* widget) const override;
    QRect subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                         const QWidget* widget) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override;

private:
    QRect scrollGroove(const QStyleOptionComplex* option) const;
    Measures m_m;
};
