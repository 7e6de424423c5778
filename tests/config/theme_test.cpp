/*
 * Checks the colour tokens, border tokens, theme data and application style against fixed values
 * while the look, the accent and the overrides change. The setters write state shared by the whole
 * process, and the token functions read it at the moment of the call. A test therefore sets a look
 * or an accent and then reads tokens or builds a fresh AppThemeData. Changes are announced through
 * AppColors::primaryTick(), counted here with QSignalSpy, and an installed theme refreshes the
 * application's palette and style from them.
 */
#include "config/app_border.h"
#include "config/app_colors.h"
#include "config/app_style.h"
#include "config/app_theme.h"
#include "config/client_colors.h"
#include "config/color_ops.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Compares as 8-bit 0xAARRGGBB. QColor's own == also looks at the colour spec and the 16-bit
// channels, so a colour built from floats can differ from one built from bytes that draws the
// same.
QRgb argb(const QColor& c) { return c.rgba(); }

class ThemeTest : public ::testing::Test {
protected:
    // There is no SetUp: a test counts on finding the dark look, the default accent, no overrides
    // and untuned borders, so whatever a test changes has to be put back here.
    void TearDown() override {
        ClientColors::setLight(false);
        AppColors::applyPrimaryHue(std::nullopt);
        AppColors::applyBasePrimary(QColor::fromRgba(AppColors::defaultPrimary),
                                    QColor::fromRgba(AppColors::defaultPrimaryHover));
        // Slots are walked by number, 0 to 5; an override in a slot past that range would leak
        // into the next test.
        for (int i = 0; i < 6; ++i) ClientColors::setOverride(ClientColors::Slot(i), std::nullopt);
        AppBorder::setTuned(std::nullopt, std::nullopt);
        AppBorder::setControlWidth(std::nullopt);
    }
};

TEST_F(ThemeTest, TokenValuesOfBothLooks) {
    using Fn = QColor (*)();
    // The light value comes before the dark one, alpha in the top byte: light textSecondary
    // 0x99000000 is black at 153/255 = 0.6, the dark one 0x8CFFFFFF is white at 140/255, about
    // 0.55.
    const struct {
        const char* name;
        Fn fn;
        QRgb light;
        QRgb dark;
    } rows[] = {
        {"background", &ClientColors::background, 0xFFF6F6F4, 0xFF0A0A0A},
        {"surface", &ClientColors::surface, 0xFFFFFFFF, 0xFF121212},
        {"elevated", &ClientColors::elevated, 0xFFFFFFFF, 0xFF111111},
        {"textPrimary", &ClientColors::textPrimary, 0xFF141414, 0xFFF5F5F5},
        {"textSecondary", &ClientColors::textSecondary, 0x99000000, 0x8CFFFFFF},
        {"textTertiary", &ClientColors::textTertiary, 0x8F000000, 0x78FFFFFF},
        {"border", &ClientColors::border, 0x14000000, 0x0DFFFFFF},
        {"success", &ClientColors::success, 0xFF22C55E, 0xFF22C55E},
        {"warning", &ClientColors::warning, 0xFFFACC15, 0xFFFACC15},
        {"danger", &ClientColors::danger, 0xFFEF4444, 0xFFEF4444},
        {"sidebar", &ClientColors::sidebar, 0xFFEDEDEB, 0xFF070707},
    };
    // A row starts and ends in the dark look, so the dark value is read before the switch.
    for (const auto& r : rows) {
        EXPECT_EQ(argb(r.fn()), r.dark) << r.name;
        ClientColors::setLight(true);
        EXPECT_EQ(argb(r.fn()), r.light) << r.name;
        ClientColors::setLight(false);
    }
    EXPECT_EQ(argb(AppColors::primary()), 0xFFFF3700u);
    EXPECT_EQ(argb(AppColors::primaryHover()), 0xFFE03100u);
}

// A warning written as text ("Esito non confermato", "Verifica sul
// terminale") keeps 4.5:1 on the surfaces and backgrounds of both looks.
TEST_F(ThemeTest, WarningTextIsLegibleInBothLooks) {
    // The plain warning token would not do as text: its yellow FACC15 is the same in both looks
    // and reaches only about 1.5:1 on the light look's white surface.
    for (const bool light : {true, false}) {
        ClientColors::setLight(light);
        for (const QColor& under : {ClientColors::surface(), ClientColors::elevated(), ClientColors::background()})
            EXPECT_GE(colors::contrastRatio(ClientColors::warningText(), under), 4.5)
                << (light ? "light" : "dark") << " on " << under.name().toStdString();
    }
}

TEST_F(ThemeTest, FgAndInk) {
    EXPECT_NEAR(ClientColors::fg(0.1).alphaF(), 0.10, 1e-4);
    // QColor::rgb() reports alpha as FF, so this checks the base colour alone: white in the dark
    // look, black in the light one.
    EXPECT_EQ(ClientColors::fg(0.1).rgb(), 0xFFFFFFFFu);
    ClientColors::setLight(true);
    // The light look scales the alpha by 0.85: 0.1 becomes 0.085. Below, 1.5 becomes 1.275 and is
    // clamped to 1.
    EXPECT_NEAR(ClientColors::fg(0.1).alphaF(), 0.085, 1e-4);
    EXPECT_EQ(ClientColors::fg(0.1).rgb(), 0xFF000000u);
    EXPECT_EQ(ClientColors::fg(1.5).alphaF(), 1.0f);
    EXPECT_NEAR(ClientColors::inkA(0.5).alphaF(), 0.5, 1e-4);  // no 0.85 factor
    // In the light look the colour passed in is dropped for black at 0.55; in the dark look it
    // comes back unchanged.
    EXPECT_EQ(argb(ClientColors::softInk(Qt::red)), argb(QColor::fromRgbF(0, 0, 0, 0.55f)));
    ClientColors::setLight(false);
    EXPECT_EQ(argb(ClientColors::softInk(Qt::red)), 0xFFFF0000u);
}

TEST_F(ThemeTest, DarkOrMapsByRedChannelOnlyInTheLightLook) {
    // Neighbouring inputs pin the edges of the bands: 0F and 10 fall on two sides of one, 22 and
    // 23 of another. The edge between 14 and 1F is left open.
    const struct {
        QRgb in, light;
    } rows[] = {{0xFF0A0A0A, 0xFFF6F6F4}, {0xFF0F0F0F, 0xFFF6F6F4}, {0xFF101010, 0xFFFFFFFF},
                {0xFF141414, 0xFFFFFFFF}, {0xFF1F1F1F, 0xFFEDEDEA}, {0xFF222222, 0xFFEDEDEA},
                {0xFF232323, 0xFFE3E3E0}, {0xFF2A2A2A, 0xFFE3E3E0}};
    for (const auto& r : rows) EXPECT_EQ(argb(ClientColors::darkOr(QColor::fromRgba(r.in))), r.in) << std::hex << r.in;
    ClientColors::setLight(true);
    for (const auto& r : rows) EXPECT_EQ(argb(ClientColors::darkOr(QColor::fromRgba(r.in))), r.light) << std::hex << r.in;
}

TEST_F(ThemeTest, SetLightTicksOnlyOnChangeAndDropsFocus) {
    QLineEdit field;
    field.show();
    QApplication::setActiveWindow(&field);
    field.setFocus();
    // Stops here if the field never got the focus, since the check that the focus was dropped
    // would then prove nothing.
    ASSERT_TRUE(field.hasFocus());
    QSignalSpy spy(&AppColors::primaryTick(), &core::Tick::changed);
    ClientColors::setLight(true);
    ClientColors::setLight(true);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_FALSE(field.hasFocus());
    ClientColors::toggle();
    EXPECT_FALSE(ClientColors::isLight());
    EXPECT_EQ(spy.count(), 2);
}

TEST_F(ThemeTest, HuePreviewWrapsAndRestoresTheBaseExactly) {
    const QColor base = QColor::fromRgba(0xFF3366CC), hover = QColor::fromRgba(0xFF2255AA);
    AppColors::applyBasePrimary(base, hover);
    QSignalSpy spy(&AppColors::primaryTick(), &core::Tick::changed);
    // Hues wrap around the circle: 375 - 360 = 15, and -30 + 360 = 330. Saturation is full and
    // lightness fixed at 0.50, or 0.44 for hover, whatever the base colour has.
    AppColors::applyPrimaryHue(375);
    EXPECT_EQ(AppColors::primary().hslHue(), 15);
    EXPECT_EQ(AppColors::primary().hslSaturationF(), 1.0f);
    EXPECT_NEAR(AppColors::primary().lightnessF(), 0.50, 0.002);
    EXPECT_NEAR(AppColors::primaryHover().lightnessF(), 0.44, 0.002);
    EXPECT_EQ(AppColors::primaryHover().hslHue(), 15);
    EXPECT_EQ(AppColors::primary().alpha(), 255);
    EXPECT_EQ(argb(AppColors::basePrimary()), argb(base));
    AppColors::applyPrimaryHue(-30);
    EXPECT_EQ(AppColors::primary().hslHue(), 330);
    AppColors::applyPrimaryHue(std::nullopt);
    // The base pair is kept beside the preview, so clearing the hue gives back the exact colours
    // with no rounding from HSL.
    EXPECT_EQ(AppColors::primary(), base);
    EXPECT_EQ(AppColors::primaryHover(), hover);
    EXPECT_EQ(spy.count(), 3);
}

TEST_F(ThemeTest, BorderTokensFollowTuning) {
    EXPECT_EQ(AppBorder::width(), 0.5);
    EXPECT_EQ(AppBorder::controlWidth(), 0.5);
    // Derived tokens are multiples: emphasis is 1.25 times the width (0.5 gives 0.625, 2.0 gives
    // 2.5), and the alpha 0.1 is doubled for controls and taken 1.75 times for strong.
    EXPECT_EQ(AppBorder::emphasisWidth(), 0.625);
    EXPECT_NEAR(AppBorder::color().alphaF(), 0.1, 1e-4);
    EXPECT_NEAR(AppBorder::controlColor().alphaF(), 0.2, 1e-4);
    EXPECT_NEAR(AppBorder::strong().alphaF(), 0.175, 1e-4);
    AppBorder::setTuned(2.0, 0.8);
    EXPECT_EQ(AppBorder::emphasisWidth(), 2.5);
    EXPECT_EQ(AppBorder::controlColor().alphaF(), 1.0f);  // 2a clamped
    EXPECT_EQ(AppBorder::hairline().left, (BorderSide{AppBorder::color(), 2.0, true}));
    ClientColors::setLight(true);
    EXPECT_NEAR(AppBorder::color().alphaF(), 0.8 * 0.85, 1e-4);
}

TEST_F(ThemeTest, SurfaceOverrideOnlyInTheDarkLook) {
    const QColor over = QColor::fromRgba(0xFF203040);
    // slotForKey gives an empty optional for an unknown key, as "accent" shows, so dereferencing
    // it directly relies on "surface" being a known one.
    ClientColors::setOverride(*ClientColors::slotForKey(QStringLiteral("surface")), over);
    EXPECT_FALSE(ClientColors::slotForKey(QStringLiteral("accent")));
    AppThemeData t = AppTheme::darkTheme();
    EXPECT_EQ(argb(t.scaffoldBackground), 0xFF0A0A0Au);
    EXPECT_EQ(t.snackBar.background, over);
    EXPECT_EQ(t.datePicker.background, over);
    EXPECT_EQ(t.colorScheme.surface, over);
    ClientColors::setLight(true);
    // darkTheme() builds for the look in force, despite its name, and returns a copy of the
    // values; it must be called again after a switch. The override is still set here but has no
    // effect in the light look.
    t = AppTheme::darkTheme();
    EXPECT_EQ(argb(t.colorScheme.surface), 0xFFFFFFFFu);
    EXPECT_EQ(argb(t.scaffoldBackground), 0xFFF6F6F4u);
}

TEST_F(ThemeTest, PaletteFollowsAccentAndLook) {
    AppThemeData t = AppTheme::darkTheme();
    EXPECT_EQ(t.palette.color(QPalette::Highlight), AppColors::primary());
    EXPECT_EQ(argb(t.palette.color(QPalette::Window)), 0xFF0A0A0Au);
    EXPECT_EQ(argb(t.palette.color(QPalette::WindowText)), 0xFFF5F5F5u);
    EXPECT_EQ(argb(t.selection.selection), argb(QColor::fromRgbF(1.0f, 0x37 / 255.0f, 0.0f, 0.28f)));
    ClientColors::setLight(true);
    t = AppTheme::darkTheme();
    EXPECT_EQ(argb(t.palette.color(QPalette::Window)), 0xFFF6F6F4u);
    EXPECT_EQ(argb(t.palette.color(QPalette::Button)), 0xFFEDEDEAu);
    EXPECT_EQ(AppStyle::measuresFor(t).inputRadius, 23);
    EXPECT_EQ(argb(AppStyle::measuresFor(t).buttonFill), 0xFFEDEDEAu);
}

TEST_F(ThemeTest, AccentChangeTicksOnceAndRepaintsTheApplication) {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    AppTheme::install(*app);
    // A second install must leave one working theme: the checks below still expect a single
    // refresh result and an AppStyle in place.
    AppTheme::install(*app);
    const QColor accent = QColor::fromRgba(0xFF00AA55);
    QSignalSpy spy(&AppColors::primaryTick(), &core::Tick::changed);
    AppColors::applyBasePrimary(accent, QColor::fromRgba(0xFF009944));
    // Accent and hover change in one call and give one tick. The palette and style are read
    // straight after, with no event loop run, so the refresh has to happen within the call.
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(QApplication::palette().color(QPalette::Highlight), accent);
    auto* style = qobject_cast<AppStyle*>(QApplication::style());
    ASSERT_NE(style, nullptr) << "the application draws with the program's style";
    EXPECT_EQ(style->measures().inputFocusBorder, accent);
    // The default button takes the fill worked out to carry a label, which may be deeper than the
    // accent itself.
    EXPECT_EQ(style->measures().defaultFill, AppColors::fillFor(accent).rest);
    AppColors::applyBasePrimary(accent, QColor::fromRgba(0xFF009944));
    EXPECT_EQ(spy.count(), 1);
    ClientColors::setLight(true);
    EXPECT_EQ(argb(QApplication::palette().color(QPalette::Window)), 0xFFF6F6F4u);
}

}  // namespace
