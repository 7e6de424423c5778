// Every text colour of the kit keeps a contrast of 4.5:1 with what it is
// drawn on, in the dark look and in the light look: the text roles on the
// page, the cards and the sidebar; status and accent colours used as text;
// the pastel badges ("In attesa", "Approvata", "Priv.") with their tint; the
// sidebar's "Veyla"
// highlight at every point of its sweep.

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/text_inks.h"
#include "widgets/shell/sidebar_kit.h"

#include <QStringList>
#include <algorithm>
#include <gtest/gtest.h>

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

TEST_P(ContrastTest, TheVeylaHighlightReadsOnTheSidebarAtEveryPoint) {
    for (double t : {0.0, 0.25, 0.5, 0.75, 1.0})
        for (const auto& [at, colour] : VeylaSidebarItem::gradientStops(t))
            EXPECT_GE(contrastRatio(colour, ClientColors::sidebar()), text_inks::kTextContrast) << look() << " at " << at;
}

INSTANTIATE_TEST_SUITE_P(BothLooks, ContrastTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Light" : "Dark"; });

}  // namespace contrast_test
