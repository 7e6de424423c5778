/*
 * Checks the number formatting, ring and bar drawing, goal card wording and fill animations of the
 * diet widgets, by comparing returned values and, in one case, painted pixels. The fixture puts a
 * virtual clock in place of the real one, so animations move only when a test advances it. It also
 * turns motion back on after each test, because the last test switches that shared setting off.
 */
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "core/clock.h"
#include "l10n/app_lang.h"
#include "widgets/app_anim.h"
#include "widgets/diet/diet_goal_card.h"
#include "widgets/diet/diet_visuals.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <numbers>

namespace diet_visuals_test {

class DietVisualsTest : public ::testing::Test {
protected:
    void SetUp() override { core::Clock::setInstance(&clock); }
    void TearDown() override {
        // Runs before the clock member is destroyed, so the global instance never points at a dead
        // object.
        core::Clock::setInstance(nullptr);
        AppAnim::setEnabled(true);
    }
    core::VirtualClock clock;
};

TEST_F(DietVisualsTest, KilocaloriesAreGroupedByThousandsInEachLanguage) {
    struct Case {
        qint64 value;
        const char* italian;
        const char* english;
    };
    // The lowest qint64 has no positive counterpart in 64 bits, so a formatter that negates first
    // and groups afterwards would overflow on the last row.
    const QList<Case> cases{{0, "0", "0"},
                            {999, "999", "999"},
                            {1800, "1.800", "1,800"},
                            {-2200, "-2.200", "-2,200"},
                            {1234567, "1.234.567", "1,234,567"},
                            {std::numeric_limits<qint64>::min(), "-9.223.372.036.854.775.808", "-9,223,372,036,854,775,808"}};
    for (const Case& c : cases) {
        EXPECT_EQ(dietThousands(c.value, false), QString::fromLatin1(c.italian));
        EXPECT_EQ(dietThousands(c.value, true), QString::fromLatin1(c.english));
    }
}

TEST_F(DietVisualsTest, RingsAndBarsTurnToTheWarningColourOnlyPastTheTarget) {
    struct Case {
        double fraction;
        bool warning;
    };
    // The switch has a tolerance of 0.0001: 1.0001 still counts as on target and 1.00011 does not,
    // so rounding noise in a fraction cannot trigger the warning.
    for (const Case& c : QList<Case>{{0.5, false}, {1.0, false}, {1.0001, false}, {1.00011, true}, {2.4, true}}) {
        SCOPED_TRACE(c.fraction);
        DietRing ring(c.fraction, 100, 10);
        DietMacroBar bar(c.fraction, QColor(0xFF22C55E), 8);
        EXPECT_EQ(ring.drawnColor() == diet_ink::warning(), c.warning);
        EXPECT_EQ(bar.drawnColor() == diet_ink::warning(), c.warning);
        EXPECT_EQ(bar.drawnColor() == QColor(0xFF22C55E), !c.warning);
    }
    // The painter draws the arc it is given: a full ring past the target, in the warning colour at twelve o'clock.
    QImage image(120, 120, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The scope ends the painter before the pixels are read.
        QPainter p(&image);
        paintDietRing(p, QRectF(0, 0, 120, 120), 1.0, 12, diet_ink::warning(), Qt::transparent, {}, false);
    }
    // A 12 px band in a 120 px square has its middle about 6 px from the edge, so y = 6 and y =
    // 113 both fall on the ring.
    const QColor top = image.pixelColor(60, 6);
    EXPECT_GT(top.alpha(), 200);
    const QColor bottom = image.pixelColor(60, 113);
    EXPECT_GT(bottom.alpha(), 200) << "a full ring";
    EXPECT_EQ(image.pixelColor(60, 60).alpha(), 0) << "the middle stays empty";
}

TEST_F(DietVisualsTest, RingSegmentsDropTinySharesAndKeepGapsOnlyBetweenSeveral) {
    const DietRingGeometry none = dietRingGeometry(0.0005, {});
    EXPECT_TRUE(none.segments.isEmpty());
    EXPECT_FALSE(none.main) << "no arc at a progress of 0.001 or less";
    const DietRingGeometry half = dietRingGeometry(0.5, {});
    ASSERT_TRUE(half.main);
    // Angles are in radians from -pi/2, twelve o'clock; a progress of 0.5 sweeps pi.
    EXPECT_NEAR(half.main->start, -std::numbers::pi / 2, 1e-9);
    EXPECT_NEAR(half.main->sweep, std::numbers::pi, 1e-9);

    const DietRingGeometry split = dietRingGeometry(1.0, {{0.5, Qt::red}, {0.0005, Qt::green}, {0.5, Qt::blue}});
    ASSERT_EQ(split.segments.size(), 2);
    double total = 0;
    for (const DietArc& a : split.segments) total += a.sweep;
    // The 0.0005 share is dropped, and the two kept ones give up 0.1 radians each as a gap,
    // leaving 2 pi - 0.2.
    EXPECT_NEAR(total, 2 * std::numbers::pi - 2 * 0.1, 1e-9);
    const DietRingGeometry single = dietRingGeometry(1.0, {{1.0, Qt::red}});
    ASSERT_EQ(single.segments.size(), 1);
    EXPECT_NEAR(single.segments.first().sweep, 2 * std::numbers::pi, 1e-9) << "a single segment is a closed ring";
}

TEST_F(DietVisualsTest, TheGoalCardSaysWhatIsLeftOrOver) {
    struct Case {
        const char* what;
        DietGoalCard::Values values;
        qint64 number;
        const char* text;
        bool over;
        bool percent;
    };
    // The number is the distance to the target: 2200 - 1310 = 890 left, 2350 - 2200 = 150 over.
    // With a target of 0 it is what was eaten, and with the last flag set it is the target itself.
    const QList<Case> cases{
        {"under the target", {1310, 2200, {}, {}, {}, false}, 890, "kcal rimanenti", false, true},
        {"exactly on it", {2200, 2200, {}, {}, {}, false}, 0, "kcal rimanenti", false, true},
        {"past it", {2350, 2200, {}, {}, {}, false}, 150, "kcal oltre l'obiettivo", true, true},
        {"no target", {640, 0, {}, {}, {}, false}, 640, "kcal oggi", false, false},
        {"the targets alone", {1310, 2200, {}, {}, {}, true}, 2200, "kcal al giorno", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DietGoalCard card(c.values, DietGoalCard::Form{});
        EXPECT_EQ(card.headlineNumber(), c.number);
        EXPECT_EQ(card.headlineText(), QString::fromUtf8(c.text));
        EXPECT_EQ(card.headlineIsOver(), c.over);
        EXPECT_EQ(card.showsPercent(), c.percent);
    }
    DietGoalCard over({2350, 2200, {}, {}, {}, false}, DietGoalCard::Form{});
    // 2350 / 2200 is 1.068, shown as 107: the percentage is not capped at 100.
    EXPECT_EQ(over.percent(), 107);
    EXPECT_EQ(over.ring()->drawnColor(), diet_ink::warning());
    EXPECT_EQ(over.ringCaption(), QStringLiteral("di 2.200 kcal"));
}

TEST_F(DietVisualsTest, TheRingFillsOnTheClockAndAtOnceWithoutMotion) {
    AppAnim::setEnabled(true);
    DietRing ring(0.6, 100, 10);
    ring.resize(100, 100);
    ring.show();
    EXPECT_LT(ring.shownFill(), 0.05) << "it starts empty";
    // 400 ms lands in the middle of the fill; a further 1000 ms is enough to finish it.
    clock.advance(400);
    EXPECT_GT(ring.shownFill(), 0.2);
    EXPECT_LT(ring.shownFill(), 0.6);
    clock.advance(1000);
    EXPECT_NEAR(ring.shownFill(), 0.6, 1e-9);
    ring.setFraction(2.0);
    clock.advance(2000);
    EXPECT_NEAR(ring.shownFill(), 1.0, 1e-9) << "the fill stops at a full ring";

    AppAnim::setEnabled(false);
    DietRing still(0.3, 100, 10);
    still.resize(100, 100);
    still.show();
    EXPECT_NEAR(still.shownFill(), 0.3, 1e-9);
    // The tick starts unchecked, so without motion the change must reach its end value with no
    // clock advance.
    DietCheckMark tick(false, 24);
    tick.setChecked(true);
    EXPECT_DOUBLE_EQ(tick.progress(), 1.0);
}

}  // namespace diet_visuals_test
