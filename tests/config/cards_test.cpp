/*
 * Checks the colours, card decorations and desktop widths the interface is drawn with. AppCards
 * builds BoxDecoration values from the current look in ClientColors and the border tuning in
 * AppBorder, so the tests set those first, then build a decoration and compare its fields, or
 * paint it and read the pixels. Look and tuning are shared by the whole process, and the fixture
 * puts them back after each of its tests. The desktop widths are shared objects too, and their
 * test restores them itself.
 */
#include "config/app_border.h"
#include "config/app_cards.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/course_colors.h"
#include "config/desktop_layout.h"

#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

class CardsTest : public ::testing::Test {
protected:
    void TearDown() override {
        // The tests count on starting in the dark look with default tuning; a leftover light look
        // would turn the white surfaces black.
        ClientColors::setLight(false);
        AppBorder::setTuned(std::nullopt, std::nullopt);
        AppBorder::setControlWidth(std::nullopt);
    }
};

// Matching ignores case but takes the whole name: "stretch" and "Stretching" are both known, while
// "spinning" and " yoga" with its leading space get the same grey as an empty or absent type.
TEST(CourseColorsTest, TypeTable) {
    const struct {
        std::optional<QString> type;
        QRgb color;
    } rows[] = {
        {QStringLiteral("hiit"), 0xFFF97316},     {QStringLiteral("Yoga"), 0xFFA78BFA},
        {QStringLiteral("YOGA"), 0xFFA78BFA},     {QStringLiteral("dance"), 0xFF60A5FA},
        {QStringLiteral("Pilates"), 0xFF34D399},  {QStringLiteral("stretch"), 0xFFFBBF24},
        {QStringLiteral("Stretching"), 0xFFFBBF24}, {QStringLiteral("crossfit"), 0xFFEF4444},
        {QStringLiteral("spin"), 0xFFEC4899},     {QStringLiteral("spinning"), 0xFF6B7280},
        {QStringLiteral("strength"), 0xFF818CF8}, {QStringLiteral("CARDIO"), 0xFF14B8A6},
        {QStringLiteral("custom"), 0xFF84CC16},   {QStringLiteral(""), 0xFF6B7280},
        {QStringLiteral(" yoga"), 0xFF6B7280},    {std::nullopt, 0xFF6B7280},
    };
    for (const auto& r : rows)
        EXPECT_EQ(colorForCourseType(r.type).rgba(), r.color) << r.type.value_or(QStringLiteral("<none>")).toStdString();
}

TEST_F(CardsTest, SurfacesOfBothLooks) {
    // rgb() reports full opacity whatever the colour's alpha, hence the FF here and the separate
    // alpha checks.
    EXPECT_EQ(AppCards::surface().rgb(), 0xFFFFFFFFu);
    EXPECT_NEAR(AppCards::surface().alphaF(), 0.02, 1e-3);
    EXPECT_NEAR(AppCards::innerSurface().alphaF(), 0.04, 1e-3);
    ClientColors::setLight(true);
    EXPECT_EQ(AppCards::surface().rgb(), 0xFF000000u);
    // The tolerance is tight enough to notice an alpha rounded to 8 bits: 0.017 would become
    // 4/255, about 0.0157, which is off by 0.0013.
    EXPECT_NEAR(AppCards::surface().alphaF(), 0.017, 1e-3);
    EXPECT_NEAR(AppCards::innerSurface().alphaF(), 0.034, 1e-3);
}

// An accent overrides the given colour, so the blue card must come out in the accent too. The
// border is 1.25 times the tuned width: 0.5 gives 0.625 by default, and 2 gives 2.5.
TEST_F(CardsTest, AccentTakesFillAndEmphasisBorder) {
    const QColor accent(0xFF, 0x37, 0x00);
    const struct {
        const char* name;
        std::optional<double> tunedWidth;
        double expectedWidth;
    } rows[] = {{"default tuning", std::nullopt, 0.625}, {"tuned width 2", 2.0, 2.5}};
    for (const auto& r : rows) {
        // Has to come before the decorations are built, as they take their border width at that
        // moment.
        AppBorder::setTuned(r.tunedWidth, std::nullopt);
        const BoxDecoration tiles[] = {AppCards::tile({.color = std::nullopt, .radius = 14, .accent = accent}),
                                       AppCards::card({.color = QColor(Qt::blue), .radius = 20, .accent = accent,
                                                       .shadow = std::nullopt})};
        for (const BoxDecoration& d : tiles) {
            EXPECT_EQ(d.fill.rgb(), accent.rgb()) << r.name;
            EXPECT_NEAR(d.fill.alphaF(), 0.07, 1e-3) << r.name;
            ASSERT_TRUE(d.border.has_value()) << r.name;
            for (const BorderSide& s : {d.border->top, d.border->right, d.border->bottom, d.border->left}) {
                EXPECT_DOUBLE_EQ(s.width, r.expectedWidth) << r.name;
                // This comparison includes alpha: the border has the accent at full strength,
                // while the fill has it at 0.07.
                EXPECT_EQ(s.color, accent) << r.name;
                EXPECT_TRUE(s.inside);
            }
        }
    }
}

TEST_F(CardsTest, PlainBordersFollowTheTuning) {
    // The first value is the border's width, the second the opacity of the foreground colour it is
    // drawn in.
    AppBorder::setTuned(1.5, 0.3);
    ClientColors::setLight(true);
    const BoxDecoration tile = AppCards::tile();
    EXPECT_EQ(tile.fill, AppCards::surface());
    EXPECT_DOUBLE_EQ(tile.radius, 14);
    ASSERT_TRUE(tile.border.has_value());
    EXPECT_DOUBLE_EQ(tile.border->left.width, 1.5);
    EXPECT_EQ(tile.border->left.color, ClientColors::fg(0.3));
    EXPECT_TRUE(tile.shadows.isEmpty());

    const QList<BoxShadow> shadow = {BoxShadow{QColor(0, 0, 0, 60), QPointF(0, 4), 12, 0}};
    const BoxDecoration card =
        AppCards::card({.color = QColor(Qt::white), .radius = 20, .accent = std::nullopt, .shadow = shadow});
    EXPECT_EQ(card.fill, QColor(Qt::white));
    EXPECT_DOUBLE_EQ(card.radius, 20);
    EXPECT_EQ(card.shadows, shadow);
    // Without arguments a card has radius 20, a tile 14 and an inner surface 12.
    EXPECT_DOUBLE_EQ(AppCards::card().radius, 20);
    EXPECT_TRUE(AppCards::card().shadows.isEmpty());

    // Inner surfaces never carry a border, whatever the tuning.
    const BoxDecoration inner = AppCards::inner();
    EXPECT_FALSE(inner.border.has_value());
    EXPECT_DOUBLE_EQ(inner.radius, 12);
    EXPECT_EQ(inner.fill, AppCards::innerSurface());
    EXPECT_DOUBLE_EQ(AppCards::inner(6).radius, 6);
}

// The box covers pixels 10 to 29. A border 2 wide, kept inside, takes 10 and 11 on the left and 28
// and 29 on the right. Whole-pixel edges and a radius of 0 leave no blended pixels, so colours can
// be compared exactly.
TEST_F(CardsTest, PaintKeepsTheBorderInsideTheBox) {
    BoxDecoration d;
    d.fill = QColor(0, 0, 255);
    d.radius = 0;
    const BorderSide side{QColor(255, 0, 0), 2.0, true};
    d.border = BoxBorder{side, side, side, side};
    QImage image(40, 40, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels; clearing it lets an alpha of 0 stand for "not painted".
    image.fill(Qt::transparent);
    {
        // The painter lives in its own block so that it has finished with the image before the
        // pixels are read.
        QPainter p(&image);
        AppCards::paint(p, QRectF(10, 10, 20, 20), d);
    }
    EXPECT_EQ(qAlpha(image.pixel(9, 20)), 0);   // nothing outside
    EXPECT_EQ(image.pixel(10, 20), 0xFFFF0000u);  // border on the edge
    EXPECT_EQ(image.pixel(11, 20), 0xFFFF0000u);
    EXPECT_EQ(image.pixel(20, 20), 0xFF0000FFu);  // fill inside
    EXPECT_EQ(image.pixel(29, 20), 0xFFFF0000u);
    EXPECT_EQ(qAlpha(image.pixel(30, 20)), 0);
}

TEST_F(CardsTest, LerpMovesBetweenDecorations) {
    const BoxDecoration plain = AppCards::tile();
    const BoxDecoration accented = AppCards::tile({.color = std::nullopt, .radius = 14, .accent = QColor(Qt::red)});
    // Both ends must equal their decoration exactly, so an animation that has run out leaves no
    // rounding behind.
    EXPECT_EQ(AppCards::lerp(plain, accented, 0.0), plain);
    EXPECT_EQ(AppCards::lerp(plain, accented, 1.0), accented);
    const BoxDecoration mid = AppCards::lerp(plain, accented, 0.5);
    EXPECT_NEAR(mid.border->top.width, (0.5 + 0.625) / 2, 1e-9);
    // Towards an inner surface the border fades out.
    const BoxDecoration toInner = AppCards::lerp(plain, AppCards::inner(), 0.5);
    ASSERT_TRUE(toInner.border.has_value());
    // A missing border counts as width 0: halfway from 0.5 that is 0.25. The radius goes from 14
    // to 12 and is at 13.
    EXPECT_NEAR(toInner.border->top.width, 0.25, 1e-9);
    EXPECT_NEAR(toInner.radius, 13, 1e-9);
}

TEST(DesktopLayoutTest, WidthsNotifyOnlyOnChange) {
    const struct {
        // The pointers lead to the shared width objects themselves, so the initial values hold
        // only if whatever ran earlier in the process left them alone.
        ObservableWidth* width;
        double initial;
    } rows[] = {{&desktopSidePanelWidth(), 420}, {&desktopSidebarWidth(), 240}};
    for (const auto& r : rows) {
        EXPECT_DOUBLE_EQ(r.width->value(), r.initial);
        QSignalSpy spy(r.width, &ObservableWidth::changed);
        r.width->setValue(r.initial);
        EXPECT_EQ(spy.count(), 0);
        r.width->setValue(r.initial + 60);
        // Stops here if no signal came, because first() below needs a non-empty list.
        ASSERT_EQ(spy.count(), 1);
        EXPECT_DOUBLE_EQ(spy.first().first().toDouble(), r.initial + 60);
        EXPECT_DOUBLE_EQ(r.width->value(), r.initial + 60);
        // Going back is a change as well, hence the second signal, and it leaves the shared width
        // as it was found.
        r.width->setValue(r.initial);
        EXPECT_EQ(spy.count(), 2);
    }
    EXPECT_NE(&desktopSidePanelWidth(), &desktopSidebarWidth());
}

}  // namespace
