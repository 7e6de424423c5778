// Every text colour of the kit keeps a contrast of 4.5:1 with what it is
// drawn on, in the dark look and in the light look: the text roles on the
// page, the cards and the sidebar; status and accent colours used as text;
// the pastel badges ("In attesa", "Approvata", "Priv.") with their tint; the
// sidebar's "Veyla"
// highlight at every point of its sweep; the labels on accent-filled buttons,
// for the default accent and for the accents a gym can choose.

#include "config/app_colors.h"
#include "config/app_style.h"
#include "config/app_theme.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/text_inks.h"
#include "widgets/app_button.h"
#include "widgets/shell/sidebar_kit.h"

#include <QStringList>
#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace contrast_test {

using colors::contrastRatio;
using colors::over;

class ContrastTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { ClientColors::setLight(GetParam()); }
    void TearDown() override { ClientColors::setLight(false); }
    static std::string look() { return ClientColors::isLight() ? "light" : "dark"; }
};

// The lowest contrast of an ink (translucent inks blended first) over each ground.
double worstOver(const QColor& ink, const QList<QColor>& grounds) {
    double worst = 21;
    for (const QColor& g : grounds) worst = std::min(worst, contrastRatio(over(ink, g), g));
    return worst;
}

TEST_P(ContrastTest, TextRolesReadOnThePageTheCardsAndTheSidebar) {
    const QList<QColor> grounds = text_inks::underlays(Qt::transparent);
    const struct {
        const char* name;
        QColor ink;
    } roles[] = {{"textPrimary", ClientColors::textPrimary()},
                 {"textSecondary", ClientColors::textSecondary()},
                 {"textTertiary", ClientColors::textTertiary()}};
    for (const auto& r : roles)
        EXPECT_GE(worstOver(r.ink, grounds), text_inks::kTextContrast) << look() << " " << r.name;
}

// The colours the screens use as text of a status or an accent.
QList<std::pair<const char*, QColor>> statusColours() {
    return {{"success", ClientColors::success()},
            {"warning", ClientColors::warning()},
            {"danger", ClientColors::danger()},
            {"amber", ClientColors::amber()},
            {"accent", AppColors::primary()},
            {"shift pending", QColor::fromRgba(0xFFFBBF24)},
            {"shift approved", QColor::fromRgba(0xFF34D399)},
            {"shift rejected", QColor::fromRgba(0xFFFB7185)},
            {"peach", QColor::fromRgba(0xFFFFC49B)}};
}

TEST_P(ContrastTest, StatusTextsAndPastelBadgesRead) {
    for (const auto& [name, colour] : statusColours()) {
        EXPECT_GE(worstOver(text_inks::readableInk(colour), text_inks::underlays(Qt::transparent)), text_inks::kTextContrast)
            << look() << " " << name << " as text";
        for (double tint : {0.12, 0.15, 0.2}) {
            const QList<QColor> badge = text_inks::underlays(colors::withAlpha(colour, tint));
            EXPECT_GE(worstOver(text_inks::badgeInk(colour, tint), badge), text_inks::kTextContrast)
                << look() << " " << name << " on its badge at " << tint;
        }
    }
    // A colour that already reads is kept as it is.
    EXPECT_EQ(text_inks::readableInk(ClientColors::textPrimary()), ClientColors::textPrimary());
}

// A painted agenda asks for its pills' inks once per pill: an ink asked for
// again on the same backgrounds is the one worked out before, and another
// look (other backgrounds) works out its own.
TEST(TextInks, AnInkAskedAgainOnTheSameBackgroundsIsNotWorkedOutAgain) {
    ClientColors::setLight(false);
    // A dark violet no other test asks for, another one on each repeated run
    // (the inks worked out stay for the whole process).
    static int run = 0;
    const QColor colour = QColor::fromRgb(0x3B, 0x2F, 0x7A + run++ % 64);
    const int before = text_inks::inkSearches();
    const QColor dark = text_inks::badgeInk(colour, 0.18);
    EXPECT_EQ(text_inks::inkSearches(), before + 1);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(text_inks::badgeInk(colour, 0.18), dark);
    EXPECT_EQ(text_inks::inkSearches(), before + 1) << "the same ink was worked out again";
    EXPECT_GE(worstOver(dark, text_inks::underlays(colors::withAlpha(colour, 0.18))), text_inks::kTextContrast);

    ClientColors::setLight(true);
    const QColor light = text_inks::badgeInk(colour, 0.18);
    EXPECT_EQ(text_inks::inkSearches(), before + 2) << "the light look's backgrounds are other backgrounds";
    EXPECT_GE(worstOver(light, text_inks::underlays(colors::withAlpha(colour, 0.18))), text_inks::kTextContrast);
    EXPECT_NE(light, dark);
    ClientColors::setLight(false);
    EXPECT_EQ(text_inks::badgeInk(colour, 0.18), dark);
    EXPECT_EQ(text_inks::inkSearches(), before + 2);
}

TEST_P(ContrastTest, TheVeylaHighlightReadsOnTheSidebarAtEveryPoint) {
    for (double t : {0.0, 0.25, 0.5, 0.75, 1.0})
        for (const auto& [at, colour] : VeylaSidebarItem::gradientStops(t))
            EXPECT_GE(contrastRatio(colour, ClientColors::sidebar()), text_inks::kTextContrast) << look() << " at " << at;
}

// The accents a gym can have: the default pair, and a custom hue every 30
// degrees (none: the default accent).
QList<std::optional<double>> accentHues() {
    QList<std::optional<double>> hues{std::nullopt};
    for (int h = 0; h < 360; h += 30) hues.append(double(h));
    return hues;
}

std::string accentName(const std::optional<double>& hue) {
    return hue ? "hue " + std::to_string(int(*hue)) : "default accent";
}

TEST_P(ContrastTest, LabelsOnTheAccentFillReadAtRestAndOnHover) {
    AppColors::applyBasePrimary(QColor::fromRgba(AppColors::defaultPrimary), QColor::fromRgba(AppColors::defaultPrimaryHover));
    for (const std::optional<double>& hue : accentHues()) {
        AppColors::applyPrimaryHue(hue);
        const std::string at = look() + " " + accentName(hue);
        const AppActionColors rest = AppActionButton::colorsFor(AppActionVariant::primary, false);
        const AppActionColors hover = AppActionButton::colorsFor(AppActionVariant::primary, true);
        for (const auto& [state, c] : {std::pair{"rest", rest}, std::pair{"hover", hover}}) {
            EXPECT_EQ(c.fill.alpha(), 255) << at << " " << state;
            EXPECT_GE(contrastRatio(c.content, c.fill), text_inks::kTextContrast) << at << " " << state;
        }
        // Hovering still shows: the two shades stand apart.
        EXPECT_GE(contrastRatio(rest.fill, hover.fill), 1.1) << at;
        // The label keeps its ink as the pointer comes and goes.
        EXPECT_EQ(rest.content, hover.content) << at;
        // The default button of the stock dialogs.
        const AppStyle::Measures m = AppStyle::measuresFor(AppTheme::darkTheme());
        EXPECT_GE(contrastRatio(m.defaultText, m.defaultFill), text_inks::kTextContrast) << at << " dialog default button";
    }
    AppColors::applyPrimaryHue(std::nullopt);
}

TEST(AccentFillTest, TheDefaultOrangeKeepsItsWhiteLabelAndStaysOrange) {
    const QColor accent = QColor::fromRgba(AppColors::defaultPrimary);
    const AppColors::AccentFill f = AppColors::fillFor(accent);
    EXPECT_EQ(f.ink, QColor(Qt::white));
    EXPECT_GE(contrastRatio(f.ink, f.rest), text_inks::kTextContrast);
    EXPECT_GE(contrastRatio(f.ink, f.pressed), text_inks::kTextContrast);
    // Deepened just enough, in the same hue.
    EXPECT_NEAR(f.rest.toHsl().hslHueF(), accent.toHsl().hslHueF(), 0.01);
    EXPECT_LT(contrastRatio(f.ink, f.rest), 4.75);
    // Hover and press go deeper, each visibly.
    EXPECT_LT(colors::relativeLuminance(f.hover), colors::relativeLuminance(f.rest));
    EXPECT_LT(colors::relativeLuminance(f.pressed), colors::relativeLuminance(f.hover));
    // A yellow accent keeps its fill and takes a dark label instead.
    const QColor yellow = QColor::fromHslF(60 / 360.0f, 1.0f, 0.5f).toRgb();
    const AppColors::AccentFill y = AppColors::fillFor(yellow);
    EXPECT_EQ(y.rest, yellow);
    EXPECT_LT(colors::relativeLuminance(y.ink), 0.05);
    for (const QColor& shade : {y.rest, y.hover, y.pressed}) EXPECT_GE(contrastRatio(y.ink, shade), text_inks::kTextContrast);
    // A colour that already carries white is left as it is.
    const QColor blue = QColor::fromRgb(0x1D, 0x4E, 0xD8);
    EXPECT_EQ(AppColors::fillFor(blue).rest, blue);
    EXPECT_EQ(AppColors::fillFor(blue).ink, QColor(Qt::white));
}

INSTANTIATE_TEST_SUITE_P(BothLooks, ContrastTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Light" : "Dark"; });

}  // namespace contrast_test
