// Glass surfaces: the tilt holders, the pill's defaults and its picture of
// what lies behind, cards that take taps only with an action, stat tiles.

#include "widgets/glass.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "icons/app_svg_icon.h"
#include "support/test_util.h"
#include "widgets/overlay_fixture.h"

#include <QLabel>
#include <QTest>

namespace {

class GlassTest : public testsupport::OverlayWindowTest {};

TEST(NavTiltTest, TheLastReleaseResetsTheTiltAndExtraReleasesStayAtZero) {
    NavTilt& tilt = NavTilt::instance();
    while (tilt.holders() > 0) releaseNavTilt();
    acquireNavTilt();
    acquireNavTilt();
    releaseNavTilt();
    EXPECT_EQ(tilt.holders(), 1);
    releaseNavTilt();
    EXPECT_EQ(tilt.holders(), 0);
    EXPECT_DOUBLE_EQ(tilt.x(), 0.0);
    releaseNavTilt();
    EXPECT_EQ(tilt.holders(), 0) << "never below zero";
}

TEST_F(GlassTest, APillWithoutColoursUsesTheDefaultsAndOnlyAShiningOneHasARim) {
    GlassPill plain(new QLabel(QStringLiteral("x")), {}, window.get());
    EXPECT_EQ(plain.fillColor(), ClientColors::fg(0.005));
    EXPECT_EQ(plain.borderColor(), ClientColors::fg(0.22));
    EXPECT_EQ(plain.shadowColor(), QColor(0, 0, 0, 115));
    EXPECT_DOUBLE_EQ(plain.borderWidth(), 0.625);
    EXPECT_EQ(plain.rim(), nullptr);
    GlassPill::Options shine;
    shine.shine = true;
    GlassPill shining(new QLabel(QStringLiteral("y")), shine, window.get());
    ASSERT_NE(shining.rim(), nullptr);
    EXPECT_TRUE(shining.rim()->testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST_F(GlassTest, APillBlursWhatLiesBehindItNotItself) {
    auto* behind = new QWidget(window.get());
    behind->setGeometry(0, 0, 800, 600);
    behind->setAutoFillBackground(true);
    QPalette pal = behind->palette();
    pal.setColor(QPalette::Window, QColor(200, 30, 30));
    behind->setPalette(pal);
    behind->show();
    auto* child = new QWidget();
    child->setAutoFillBackground(true);
    QPalette white = child->palette();
    white.setColor(QPalette::Window, Qt::white);
    child->setPalette(white);
    auto* pill = new GlassPill(child, {}, window.get());
    pill->setGeometry(100, 100, 300, 150);
    pill->show();
    pill->raise();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !pill->backdrop().isNull(); }));
    // The picture is the red page, not the white content of the pill.
    const QImage img = pill->backdrop();
    const QColor mid = img.pixelColor(img.width() / 2, img.height() / 2);
    EXPECT_GT(mid.red(), 150);
    EXPECT_LT(mid.green(), 80);
    EXPECT_TRUE(child->isVisible()) << "the content is back after the picture";
}

TEST_F(GlassTest, ACardTakesTapsOnlyWithAnAction) {
    int taps = 0;
    GlassCard::Options tappable;
    tappable.onTap = [&] { ++taps; };
    auto* card = new GlassCard(new QLabel(QStringLiteral("Piano")), tappable, window.get());
    card->setGeometry(10, 10, 200, 80);
    card->show();
    QTest::mouseClick(card, Qt::LeftButton);
    EXPECT_EQ(taps, 1);
    auto* inert = new GlassCard(new QLabel(QStringLiteral("Piano")), {}, window.get());
    EXPECT_FALSE(inert->hasTapAction());
    EXPECT_EQ(inert->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(card->decoration().radius, 24);
}

TEST_F(GlassTest, AStatCardStartsWithItsValueWithoutIconAndPrefersTheVectorIcon) {
    StatCard bare(QStringLiteral("Allenamenti"), QStringLiteral("12"), {}, window.get());
    EXPECT_EQ(bare.icon(), nullptr);
    EXPECT_EQ(bare.valueColor(), AppColors::primary());
    EXPECT_EQ(bare.valueLabel()->text(), QStringLiteral("12"));
    StatCard::Options both;
    both.glyph = AppIcons::weight;
    both.iconName = QStringLiteral("assets/icons/pack0809/calendar.svg");
    both.color = QColor(Qt::green);
    StatCard withIcon(QStringLiteral("Peso"), QStringLiteral("64"), both, window.get());
    ASSERT_NE(withIcon.icon(), nullptr);
    EXPECT_TRUE(static_cast<AppAnyIcon*>(withIcon.icon())->drawsAsset());
    EXPECT_EQ(withIcon.valueColor(), QColor(Qt::green));
}

TEST(GlassBlur, BlurSpreadsAnEdgeAndKeepsAFlatImageFlat) {
    QImage flat(40, 40, QImage::Format_ARGB32_Premultiplied);
    flat.fill(QColor(10, 120, 200));
    const QImage b = blurredImage(flat, 8);
    EXPECT_EQ(b.pixelColor(20, 20), QColor(10, 120, 200));
    QImage edge(40, 10, QImage::Format_ARGB32_Premultiplied);
    edge.fill(Qt::black);
    for (int y = 0; y < 10; ++y)
        for (int x = 20; x < 40; ++x) edge.setPixelColor(x, y, Qt::white);
    const QImage e = blurredImage(edge, 4);
    const int left = e.pixelColor(18, 5).red();
    EXPECT_GT(left, 20);
    EXPECT_LT(left, 235);
}

}  // namespace
