// The home kit: the entrance stagger, the scope's fallbacks, counting
// numbers, the accent helpers, the date key and caption, the panel frame's
// optional parts, the skeletons and the placeholder geometry.

#include "widgets/home_hero.h"
#include "core/wall_clock.h"
#include "widgets/home_motion.h"
#include "widgets/home_panel.h"
#include "widgets/home_placeholders.h"

#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "support/animation_time.h"
#include "support/test_util.h"
#include "widgets/app_anim.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Puts the motion switch back as the test found it.
struct MotionSwitch {
    // The switch is read when the object is built, so it must be declared before the test's first
    // setEnabled call.
    bool was = AppAnim::enabled();
    ~MotionSwitch() { AppAnim::setEnabled(was); }
};

TEST(HomeMotionKit, TheEntranceStaggerAndItsEnd) {
    struct Case {
        // An entrance begins at 0.06 times its index and lasts 0.46, with both ends capped at 1.
        // Index 9 runs from 0.54 to 1.0 exactly, 12 is cut short at the end, and 17 would begin at
        // 1.02, so its interval is empty.
        int index;
        double begin, end;
    } cases[] = {{0, 0, 0.46}, {1, 0.06, 0.52}, {9, 0.54, 1.0}, {12, 0.72, 1.0}, {16, 0.96, 1.0}, {17, 1.0, 1.0}};
    for (const Case& c : cases) {
        const home_motion::Interval i = home_motion::entranceInterval(c.index);
        EXPECT_NEAR(i.begin, c.begin, 1e-9) << c.index;
        EXPECT_NEAR(i.end, c.end, 1e-9) << c.index;
    }
    EXPECT_DOUBLE_EQ(home_motion::entranceProgress(3, 0.1), 0.0);
    EXPECT_DOUBLE_EQ(home_motion::entranceProgress(0, 0.5), 1.0);
    // 0.23 is halfway through the first interval of 0.46, so the eased value of 0.5 is expected.
    EXPECT_NEAR(home_motion::entranceProgress(0, 0.23), home_motion::easeOutCubic(0.5), 1e-9);
    // Index 17 and beyond stay hidden until the run completes, then show at once.
    EXPECT_DOUBLE_EQ(home_motion::entranceProgress(17, 0.999), 0.0);
    EXPECT_DOUBLE_EQ(home_motion::entranceProgress(17, 1.0), 1.0);
}

TEST(HomeMotionKit, WithoutAScopeEverythingStandsAndFollowsTheMotionSwitch) {
    MotionSwitch keep;
    QWidget lone;
    EXPECT_DOUBLE_EQ(HomeMotion::ambientOf(&lone), 1.0);
    AppAnim::setEnabled(false);
    // With no scope above the widget, reduced motion is the opposite of the global switch.
    EXPECT_TRUE(HomeMotion::reduceOf(&lone));
    AppAnim::setEnabled(true);
    EXPECT_FALSE(HomeMotion::reduceOf(&lone));

    QWidget host;
    auto* motion = new HomeMotion(&host);
    auto* inner = new QWidget(&host);
    // The entrance sits two levels below the host, so the scope has to be found by walking up the
    // parents.
    auto* entrance = new HomeEntrance(2, new QLabel(QStringLiteral("x")), inner);
    motion->setEntrance(0.0);
    host.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(HomeMotion::maybeOf(entrance), motion);
    EXPECT_DOUBLE_EQ(entrance->progress(), 0.0);
    motion->setReduce(true);
    EXPECT_DOUBLE_EQ(entrance->progress(), 1.0) << "reduced motion: no entrance";
    EXPECT_DOUBLE_EQ(HomeMotion::ambientOf(inner), 1.0) << "no ambient cycle given";
    motion->setAmbient(0.25);
    // Reduced motion is still on here: it completes the entrance but does not hold back an ambient
    // value that was set.
    EXPECT_DOUBLE_EQ(HomeMotion::ambientOf(inner), 0.25);
}

TEST(HomeMotionKit, APressableWithoutActionNeverScales) {
    MotionSwitch keep;
    AppAnim::setEnabled(true);
    for (bool withAction : {false, true}) {
        // An empty std::function is what counts as no action; both arms are spelled out because
        // the conditional needs one common type.
        Pressable p(new QLabel(QStringLiteral("card")), withAction ? std::function<void()>([] {}) : std::function<void()>(), 0.95);
        p.resize(200, 80);
        p.show();
        QTest::mousePress(&p, Qt::LeftButton, {}, QPoint(100, 40));
        // The target changes on the press itself, so the test need not wait for the scale to be
        // animated.
        EXPECT_DOUBLE_EQ(p.targetScale(), withAction ? 0.95 : 1.0);
        QTest::mouseRelease(&p, Qt::LeftButton, {}, QPoint(100, 40));
        EXPECT_DOUBLE_EQ(p.targetScale(), 1.0);
    }
}

TEST(HomeMotionKit, CountUpFormatsItsNumberAndStartsWhereItShould) {
    MotionSwitch keep;
    struct Case {
        // The decimal mark is the Italian comma. The plus sign goes to positive numbers, so 0
        // stays bare, and 2.25, which a double holds exactly, shows that halves round up to 2,3.
        double value;
        int decimals;
        bool signedValue;
        const char* text;
    } cases[] = {{80, 1, false, "80,0"}, {12, 0, false, "12"}, {-3, 0, true, "-3"}, {0, 0, true, "0"},
                 {5, 0, true, "+5"},     {2.25, 1, false, "2,3"}};
    for (const Case& c : cases) {
        CountUp::Options o;
        o.decimals = c.decimals;
        o.signedValue = c.signedValue;
        o.suffix = QStringLiteral("");
        CountUp n(c.value, o);
        EXPECT_EQ(n.format(c.value), QString::fromLatin1(c.text));
    }
    AppAnim::setEnabled(true);
    // The runs move on the test's animation time, not the machine's.
    testsupport::AnimationTime time;
    CountUp::Options tenth;
    tenth.decimals = 1;
    tenth.suffix = QStringLiteral(" kg");
    CountUp kg(80, tenth);
    kg.show();
    // The run starts at nine tenths of the value, 0.9 × 80 = 72, so a weight moves a little
    // instead of racing up from zero.
    EXPECT_NEAR(kg.shownNumber(), 72.0, 0.5) << "numbers with decimals run through their last tenth";
    CountUp::Options whole;
    CountUp days(12, whole);
    days.show();
    EXPECT_NEAR(days.shownNumber(), 0.0, 0.5) << "whole numbers count from zero";
    EXPECT_TRUE(time.advance(whole.durationMs / 2));
    EXPECT_GT(days.shownNumber(), 0.0) << "the run is under way";
    EXPECT_LT(days.shownNumber(), 12.0);
    // The two advances together pass the full duration by about 50 ms, which also covers the
    // millisecond an integer halving may drop.
    EXPECT_TRUE(time.advance(whole.durationMs / 2 + 50));
    ASSERT_TRUE(testsupport::waitUntil([&] { return days.shownNumber() == 12 && kg.shownNumber() == 80; }));
    EXPECT_EQ(kg.text(), QStringLiteral("80,0 kg"));
}

TEST(HomeMotionKit, AccentHelpers) {
    EXPECT_EQ(onAccentOf(QColor(0xFFFFD60Au)), QColor(0xFF141414u)) << "a light accent takes dark ink";
    EXPECT_EQ(onAccentOf(QColor(0xFF1E3A8Au)), QColor(Qt::white));
    const QColor deep = accentDeepOf(QColor::fromHslF(0.5f, 0.6f, 0.5f), 0.14);
    // The amount is taken off the lightness, 0.5 - 0.14 = 0.36, and the hue turns back by 8
    // degrees, from 180 to 172.
    EXPECT_NEAR(deep.toHsl().lightnessF(), 0.36, 0.01);
    EXPECT_NEAR(deep.toHsl().hslHueF() * 360, 172, 1);
    // 0.05 - 0.14 would be negative, so the lightness stops at 0. The hue of 3.6 degrees is
    // smaller than the turn of 8, so this colour goes through that edge too.
    EXPECT_NEAR(accentDeepOf(QColor::fromHslF(0.01f, 0.6f, 0.05f), 0.14).toHsl().lightnessF(), 0.0, 0.01) << "clamped";
}

TEST(HomePanelKit, DateKeyAndCaption) {
    EXPECT_EQ(isoDate(QDate(2026, 3, 5)), QStringLiteral("2026-03-05"));
    // The year is padded to four digits, which keeps the keys in date order when they are sorted
    // as text.
    EXPECT_EQ(isoDate(QDate(987, 1, 1)), QStringLiteral("0987-01-01"));
    {
        testsupport::ScopedLanguage lang(QStringLiteral("client"), QStringLiteral("it"));
        EXPECT_EQ(HomeHero::dateLabel(QDate(2026, 3, 1)), QStringLiteral("domenica 1 marzo"));
        EXPECT_EQ(HomeHero::dateLabel(QDate(2026, 1, 5)), QStringLiteral("lunedì 5 gennaio"));
    }
    {
        testsupport::ScopedLanguage lang(QStringLiteral("client"), QStringLiteral("en"));
        EXPECT_EQ(HomeHero::dateLabel(QDate(2026, 3, 1)), QStringLiteral("Sunday, March 1"));
        HomeHero hero(true);
        // The caption is today's label in capitals, with today taken from core::currentDate().
        EXPECT_EQ(hero.caption(), HomeHero::dateLabel(core::currentDate()).toUpper());
    }
}

TEST(HomePanelKit, TheFrameShowsOnlyThePartsItIsGiven) {
    int taps = 0;
    {
        HomePanelOptions o;
        o.title = QStringLiteral("La tua settimana");
        o.onLink = [&] { ++taps; };
        HomePanel p(o, new QLabel(QStringLiteral("corpo")));
        EXPECT_EQ(p.subtitleLabel(), nullptr);
        EXPECT_EQ(p.link(), nullptr) << "no label, no link, even with an action";
        EXPECT_EQ(p.pressable(), nullptr);
    }
    {
        HomePanelOptions o;
        o.title = QStringLiteral("Record e forza");
        o.subtitle = QStringLiteral("Ultimi 30 giorni");
        o.linkLabel = QStringLiteral("Progressi");
        // No onLink is set here, so the link has to fall back to this action. Nothing in the block
        // above was activated, so the count still starts from 0.
        o.onTap = [&] { ++taps; };
        HomePanel p(o, new QLabel(QStringLiteral("corpo")));
        ASSERT_TRUE(p.link() && p.pressable());
        p.link()->activate();
        p.pressable()->activate();
        EXPECT_EQ(taps, 2) << "the link and the card both run the card's action";
    }
    // A label without an action builds a link that cannot be pressed and stays out of the Tab
    // order.
    HomePanelLink idle(QStringLiteral("Apri"), {});
    EXPECT_FALSE(idle.hasPressAction());
    EXPECT_EQ(idle.focusPolicy(), Qt::NoFocus);
}

TEST(HomePlaceholders, SkeletonsAndTheViewfinderUnit) {
    // The scale is shared by the whole process and the sizes below are plain pixels, so it is
    // pinned first.
    WindowMetrics::setScale(1.0);
    EXPECT_NEAR(HomeSkeletonBar::fillOpacity(1.0), 0.0675, 1e-9) << "the pose without a scope";
    EXPECT_NEAR(HomeSkeletonBar::fillOpacity(1.0 / 16), 0.08, 1e-9);
    EXPECT_EQ(HomeSkeletonList(0, 40).sizeHint().height(), 0);
    EXPECT_EQ(HomeSkeletonList(1, 40).sizeHint().height(), 40) << "no gap above the first row";
    // Gaps stand between rows only: three rows have two, so 114 + 28 = 142.
    EXPECT_EQ(HomeSkeletonList(3, 38).sizeHint().height(), 3 * 38 + 2 * 14);
    EXPECT_EQ(HomeSkeletonList(2, 36).objectName(), QStringLiteral("home-panel-loading"));
    // Both results fit the smaller of 0.9 × width and 0.56 × height: here 360 against 56, and in
    // the next check 90 against 224.
    EXPECT_DOUBLE_EQ(Viewfinder::unitFor(400, 100), 56) << "a flat tile scales by its height";
    EXPECT_DOUBLE_EQ(Viewfinder::unitFor(100, 400), 90) << "a narrow one by its width";
}

}  // namespace
