// Glass surfaces: the tilt holders, the pill's defaults and its picture of
// what lies behind, cards that take taps only with an action, stat tiles, and
// the frosted tab bar whose labels stay readable over any content.

#include "widgets/glass.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "utils/accent_color_pref.h"
#include "icons/app_svg_icon.h"
#include "support/test_util.h"
#include "widgets/overlay_fixture.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>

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

// A pill shown with a new page is built in the same turn as the page: its
// picture waits until the window has painted, so the blur and the page's
// first paint are two turns of the UI thread, not one long one (even when
// the refresh comes due before the window paints).
TEST_F(GlassTest, APillTakesItsFirstPictureOnlyAfterTheWindowHasPainted) {
    auto* behind = new QWidget(window.get());
    behind->setGeometry(0, 0, 800, 600);
    behind->setAutoFillBackground(true);
    behind->show();
    settle();
    auto* pill = new GlassPill(new QLabel(QStringLiteral("x")), {}, window.get());
    pill->setGeometry(100, 100, 300, 150);
    pill->show();
    pill->raise();
    auto* refresh = pill->findChild<QTimer*>(QStringLiteral("glassPillRefresh"), Qt::FindDirectChildrenOnly);
    ASSERT_TRUE(refresh);
    ASSERT_TRUE(refresh->isActive());
    // The window's paint is still to come; the refresh comes due first.
    refresh->stop();
    ASSERT_TRUE(QMetaObject::invokeMethod(refresh, "timeout"));
    EXPECT_TRUE(pill->backdrop().isNull()) << "the picture was taken before the window painted";
    struct PaintWatch : QObject {
        GlassPill* pill = nullptr;
        int paintsWithoutPicture = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::UpdateRequest && pill->backdrop().isNull()) ++paintsWithoutPicture;
            return false;
        }
    } watch;
    watch.pill = pill;
    window->installEventFilter(&watch);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !pill->backdrop().isNull(); }));
    window->removeEventFilter(&watch);
    EXPECT_GE(watch.paintsWithoutPicture, 1) << "the window painted only after the picture";
}

// A pill shown (placed and sized as its page settles) asks for a picture
// while it waits for the window's paint: the first picture answers those
// asks, not a second grab and blur a moment after it; a move after the
// picture asks for one more.
TEST_F(GlassTest, APillsFirstPictureAnswersTheRefreshesAskedBeforeIt) {
    auto* behind = new QWidget(window.get());
    behind->setGeometry(0, 0, 800, 600);
    behind->setAutoFillBackground(true);
    behind->show();
    settle();
    auto* pill = new GlassPill(new QLabel(QStringLiteral("x")), {}, window.get());
    auto* refresh = pill->findChild<QTimer*>(QStringLiteral("glassPillRefresh"), Qt::FindDirectChildrenOnly);
    ASSERT_TRUE(refresh);
    // The ask stays due for the whole test, however slow the machine.
    refresh->setInterval(600000);
    const int taken = GlassPill::backdropsTaken();
    pill->setGeometry(100, 100, 300, 150);
    pill->show();
    pill->raise();
    pill->move(110, 100);
    ASSERT_TRUE(refresh->isActive());
    ASSERT_TRUE(testsupport::waitUntil([&] { return !pill->backdrop().isNull(); }));
    EXPECT_EQ(GlassPill::backdropsTaken(), taken + 1);
    EXPECT_FALSE(refresh->isActive()) << "a second picture is still to come";
    refresh->setInterval(16);
    pill->move(120, 100);
    ASSERT_TRUE(refresh->isActive());
    ASSERT_TRUE(testsupport::waitUntil([&] { return GlassPill::backdropsTaken() == taken + 2; })) << "a move asks for one";
    ASSERT_TRUE(testsupport::waitUntil([&] { return !refresh->isActive(); }));
    settle();
    EXPECT_EQ(GlassPill::backdropsTaken(), taken + 2);
}

// A pill's first picture of what lies behind it waits for a paint of the
// window and comes in a turn of its own after it: a window that paints
// nothing (its updates held) gets none when the pill's short wait is over,
// however many turns go by; the window's next paint brings it.
TEST_F(GlassTest, APillsFirstBackdropWaitsForAPaintOfTheWindow) {
    auto* pill = new GlassPill(new QLabel(QStringLiteral("x")), {}, window.get());
    pill->setGeometry(100, 100, 300, 150);
    auto* wait = pill->findChild<QTimer*>(QStringLiteral("glassPillRefresh"), Qt::FindDirectChildrenOnly);
    ASSERT_TRUE(wait);
    window->setUpdatesEnabled(false);
    pill->show();
    ASSERT_TRUE(wait->isActive());
    ASSERT_TRUE(testsupport::waitUntil([&] { return !wait->isActive(); })) << "the pill's short wait is over";
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_TRUE(pill->backdrop().isNull()) << "taken before the window painted";
    window->setUpdatesEnabled(true);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !pill->backdrop().isNull(); }));
}

// The pill's first paint with the page shown in the same turn blurs no
// shadow: it comes with the paint after the pill's first picture.
TEST_F(GlassTest, APillsFirstPaintBlursNoShadowThePaintAfterItsPictureDoes) {
    auto* behind = new QWidget(window.get());
    behind->setGeometry(0, 0, 800, 600);
    behind->show();
    settle();
    auto* pill = new GlassPill(new QLabel(QStringLiteral("x")), {}, window.get());
    pill->setGeometry(100, 100, 300, 150);
    const int made = GlassPill::shadowPicturesMade();
    pill->show();
    pill->raise();
    window->repaint();
    EXPECT_EQ(GlassPill::shadowPicturesMade(), made) << "the first paint blurred the shadow";
    // Under the box's middle, in the room left for the shadow.
    const QPoint underBox(pill->width() / 2, pill->height() - GlassPill::shadowMargins().bottom() / 2);
    const int firstAlpha = qAlpha(pill->grab().toImage().pixel(underBox));
    EXPECT_LE(firstAlpha, 2) << "a shadow in the first frame";
    ASSERT_TRUE(testsupport::waitUntil([&] { return !pill->backdrop().isNull(); }));
    ASSERT_TRUE(testsupport::waitUntil([&] { return GlassPill::shadowPicturesMade() == made + 1; }))
        << "the paint after the picture blurs it";
    settle();
    EXPECT_EQ(GlassPill::shadowPicturesMade(), made + 1);
    EXPECT_GT(qAlpha(pill->grab().toImage().pixel(underBox)), firstAlpha + 10) << "the shadow is drawn";
}

// A pill over a page is painted again whenever what lies under it changes:
// its shadow is blurred once for its size and look, not on every paint, and
// the shadow drawn from the kept picture is the one a fresh blur gives.
TEST_F(GlassTest, APillBlursItsShadowOnceForItsSizeNotOnEveryPaint) {
    auto* pill = new GlassPill(new QLabel(QStringLiteral("x")), {}, window.get());
    pill->setGeometry(100, 100, 300, 150);
    pill->show();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !pill->backdrop().isNull(); }));
    pill->repaint();
    const QImage first = pill->grab().toImage();
    const int made = GlassPill::shadowPicturesMade();
    for (int i = 0; i < 5; ++i) pill->repaint();
    EXPECT_EQ(GlassPill::shadowPicturesMade(), made) << "the same shadow blurred again";
    EXPECT_EQ(pill->grab().toImage(), first);
    pill->resize(320, 150);
    pill->repaint();
    EXPECT_EQ(GlassPill::shadowPicturesMade(), made + 1) << "a new size has a new shadow";
}

// The blurs of a pill's first picture and of its shadow are made away from
// the UI thread: the turn that takes the picture and the paint after it only
// grab and draw. What is drawn is what the UI thread's own blur would give.
TEST_F(GlassTest, APillsPictureAndFirstShadowAreBlurredAwayFromTheUiThread) {
    auto* behind = new QWidget(window.get());
    behind->setGeometry(0, 0, 800, 600);
    behind->setAutoFillBackground(true);
    QPalette pal = behind->palette();
    pal.setColor(QPalette::Window, QColor(30, 120, 200));
    behind->setPalette(pal);
    auto* stripe = new QWidget(behind);
    stripe->setGeometry(0, 160, 800, 30);
    stripe->setAutoFillBackground(true);
    QPalette white = stripe->palette();
    white.setColor(QPalette::Window, Qt::white);
    stripe->setPalette(white);
    behind->show();
    settle();
    auto* pill = new GlassPill(new QLabel(QStringLiteral("x")), {}, window.get());
    pill->setGeometry(100, 100, 300, 150);
    const int made = GlassPill::shadowPicturesMade();
    const int blurs = blursOnTheUiThread();
    pill->show();
    pill->raise();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !pill->backdrop().isNull(); }));
    ASSERT_TRUE(testsupport::waitUntil([&] { return GlassPill::shadowPicturesMade() == made + 1; }));
    settle();
    pill->repaint();
    EXPECT_EQ(blursOnTheUiThread(), blurs) << "the UI thread blurred the picture or the shadow";
    EXPECT_EQ(GlassPill::shadowPicturesMade(), made + 1);
    // The same picture as the page's pixels under the box blurred here.
    const QRect box = pill->contentsRect();
    // (the page lies at the window's corner)
    const QImage under = behind->grab(QRect(pill->mapTo(window.get(), box.topLeft()), box.size())).toImage();
    const QImage expected = blurredImage(under, 8.0 * under.devicePixelRatio());
    const QImage taken = pill->backdrop().convertToFormat(expected.format());
    ASSERT_EQ(taken.size(), expected.size());
    // The white stripe shows through the blue, spread by the blur.
    const int stripeY = (175 - 100 - box.top()) * int(under.devicePixelRatio());
    EXPECT_GT(qRed(taken.pixel(taken.width() / 2, stripeY)), 150);
    EXPECT_LT(qRed(taken.pixel(taken.width() / 2, taken.height() - 1)), 60);
    EXPECT_EQ(taken, expected);
}

// Taking the picture leaves what the pill holds as it was: no hide and
// show of its content (each one a relayout, a repaint and a screen
// reader's notice), and the focus inside it stays where it is.
TEST_F(GlassTest, APillsPictureNeitherHidesItsContentNorMovesTheFocus) {
    auto* behind = new QWidget(window.get());
    behind->setGeometry(0, 0, 800, 600);
    behind->setAutoFillBackground(true);
    behind->show();
    settle();
    auto* content = new QWidget();
    auto* column = new QVBoxLayout(content);
    auto* button = new QPushButton(QStringLiteral("Home"));
    column->addWidget(button);
    auto* pill = new GlassPill(content, {}, window.get());
    pill->setGeometry(100, 100, 300, 150);
    pill->show();
    pill->raise();
    window->activateWindow();
    button->setFocus(Qt::OtherFocusReason);
    settle();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !pill->backdrop().isNull(); }));
    settle();
    ASSERT_TRUE(button->hasFocus());
    struct Watch : QObject {
        int hides = 0;
        int shows = 0;
        int focusOuts = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Hide) ++hides;
            if (e->type() == QEvent::Show) ++shows;
            if (e->type() == QEvent::FocusOut) ++focusOuts;
            return false;
        }
    } watch;
    content->installEventFilter(&watch);
    button->installEventFilter(&watch);
    const int taken = GlassPill::backdropsTaken();
    pill->refreshBackdrop();
    ASSERT_TRUE(testsupport::waitUntil([&] { return GlassPill::backdropsTaken() == taken + 1; }));
    settle();
    EXPECT_EQ(watch.hides, 0) << "the content was hidden for the picture";
    EXPECT_EQ(watch.shows, 0);
    EXPECT_EQ(watch.focusOuts, 0) << "the focus left the button for the picture";
    EXPECT_TRUE(button->hasFocus());
    EXPECT_TRUE(content->isVisible());
    // The picture is still of what lies behind, not of the button.
    const QImage img = pill->backdrop();
    const QColor behindColour = behind->palette().color(QPalette::Window);
    const QColor mid = img.pixelColor(img.width() / 2, img.height() / 2);
    EXPECT_NEAR(mid.red(), behindColour.red(), 2);
    EXPECT_NEAR(mid.green(), behindColour.green(), 2);
    EXPECT_NEAR(mid.blue(), behindColour.blue(), 2);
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

// The blur is three box means in each direction (the edge pixels repeated
// beyond the edge, each mean floored), the box's radius from sigma: the
// same pixels as those means taken one by one, for narrow, wide and tiny
// images and a box wider than the image.
TEST(GlassBlur, TheBlurIsThreeBoxMeansOfEachPixelsNeighbours) {
    auto boxMeans = [](QImage img, int r) {
        const int w = img.width(), h = img.height();
        for (int pass = 0; pass < 2; ++pass) {
            const QImage in = img.copy();
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    int sum[4] = {0, 0, 0, 0};
                    for (int i = -r; i <= r; ++i) {
                        const int sx = pass == 0 ? std::clamp(x + i, 0, w - 1) : x;
                        const int sy = pass == 1 ? std::clamp(y + i, 0, h - 1) : y;
                        const QRgb c = reinterpret_cast<const QRgb*>(in.constScanLine(sy))[sx];
                        sum[0] += qRed(c), sum[1] += qGreen(c), sum[2] += qBlue(c), sum[3] += qAlpha(c);
                    }
                    const int n = 2 * r + 1;
                    reinterpret_cast<QRgb*>(img.scanLine(y))[x] = qRgba(sum[0] / n, sum[1] / n, sum[2] / n, sum[3] / n);
                }
        }
        return img;
    };
    struct Case {
        QSize size;
        double sigma;
    } cases[] = {{{37, 11}, 2.0}, {{5, 60}, 4.0}, {{1, 1}, 3.0}, {{9, 7}, 16.0}};
    quint32 seed = 7;
    for (const Case& c : cases) {
        QImage img(c.size, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                seed = seed * 1664525u + 1013904223u;
                const int a = int(seed >> 24);
                reinterpret_cast<QRgb*>(img.scanLine(y))[x] = qRgba(int((seed >> 16) & 0xff) * a / 255, int((seed >> 8) & 0xff) * a / 255, int(seed & 0xff) * a / 255, a);
            }
        const int r = std::max(1, int(std::lround((std::sqrt(4.0 * c.sigma * c.sigma + 1.0) - 1.0) / 2.0)));
        QImage expected = img;
        for (int i = 0; i < 3; ++i) expected = boxMeans(expected, r);
        EXPECT_EQ(blurredImage(img, c.sigma), expected) << c.size.width() << "x" << c.size.height() << " sigma " << c.sigma;
    }
}

// The bar's inks over the worst content a page can put behind it (an accent
// button, black, white, any colour of a photo), in both looks and with every
// accent the program offers (the palette and the hue picker's colours).
TEST(FrostedBarLook, EveryLabelKeepsAContrastOfFourAndAHalfOverAnyContent) {
    QList<QColor> accents;
    for (const AccentColor& a : AccentColorPref::palette()) accents << a.color << a.hover;
    for (int hue = 0; hue < 360; hue += 15) accents << QColor::fromHslF(hue / 360.0f, 1.0f, 0.5f);
    QList<QColor> contents;
    for (int r = 0; r <= 255; r += 51)
        for (int g = 0; g <= 255; g += 51)
            for (int b = 0; b <= 255; b += 51) contents << QColor(r, g, b);
    struct Look {
        const char* name;
        QColor surface;
        QColor ink;
    } looks[] = {{"light", Qt::white, QColor(0x14, 0x14, 0x14)}, {"dark", QColor(0x12, 0x12, 0x12), QColor(0xF5, 0xF5, 0xF5)}};
    for (const Look& l : looks)
        for (const QColor& accent : accents) {
            SCOPED_TRACE(std::string(l.name) + " " + accent.name().toStdString());
            const FrostedBarLook look = FrostedBarLook::of(l.surface, accent, l.ink);
            EXPECT_LT(look.tint.alpha(), 255) << "the bar stays frosted";
            EXPECT_EQ(look.ink, l.ink) << "the other labels keep the look's ink";
            // The selected label stays the accent: its hue, only lighter or deeper.
            if (accent.hslSaturationF() > 0.5) {
                const double turn = std::fabs(look.selectedInk.hslHueF() - accent.hslHueF()) * 360;
                EXPECT_LE(std::min(turn, 360 - turn), 4.0);
            }
            double worst = 21;
            for (const QColor& content : contents + QList<QColor>{accent, look.selectedInk}) {
                const QColor under = colors::over(look.tint, content);
                worst = std::min({worst, colors::contrastRatio(look.selectedInk, under),
                                  colors::contrastRatio(look.ink, under)});
            }
            EXPECT_GE(worst, FrostedBarLook::kMinContrast);
            EXPECT_GE(colors::worstContrastOverTint(look.selectedInk, look.tint), FrostedBarLook::kMinContrast);
        }
}

TEST(ColorContrast, LuminanceRatiosAndTheWorstCaseUnderATint) {
    EXPECT_NEAR(colors::contrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
    EXPECT_NEAR(colors::contrastRatio(QColor(0x77, 0x77, 0x77), Qt::white), 4.48, 0.01);
    EXPECT_NEAR(colors::relativeLuminance(QColor(0xFF, 0x37, 0x00)), 0.240, 0.002);
    EXPECT_EQ(colors::over(QColor(255, 255, 255, 128), Qt::black), QColor(128, 128, 128));
    // An ink whose luminance the tinted content can reach meets itself: ratio 1.
    EXPECT_DOUBLE_EQ(colors::worstContrastOverTint(QColor(128, 128, 128), QColor(255, 255, 255, 60)), 1.0);
    // Outside that range the nearer end decides: white ink over a near-opaque black tint.
    const QColor tint(0, 0, 0, 230);
    EXPECT_NEAR(colors::worstContrastOverTint(Qt::white, tint),
                colors::contrastRatio(Qt::white, colors::over(tint, Qt::white)), 1e-9);
}

// The bar as painted: the pill over the orange of a start button, in each look.
TEST_F(GlassTest, TheBottomBarIsTintedSoItsLabelsReadOverTheAccentBehindIt) {
    for (const bool light : {true, false}) {
        SCOPED_TRACE(light ? "light" : "dark");
        ClientColors::setLight(light);
        auto* button = new QWidget(window.get());
        button->setGeometry(0, 0, 800, 600);
        button->setAutoFillBackground(true);
        QPalette pal = button->palette();
        pal.setColor(QPalette::Window, AppColors::primary());
        button->setPalette(pal);
        button->show();
        GlassPill::Options o;
        o.legibleTint = true;
        auto* pill = new GlassPill(nullptr, o, window.get());
        pill->setGeometry(100, 400, 400, 120);
        pill->show();
        pill->raise();
        ASSERT_TRUE(testsupport::waitUntil([&] { return !pill->backdrop().isNull(); }));
        const QImage shot = window->grab().toImage();
        const QColor under = shot.pixelColor(pill->geometry().center());
        const FrostedBarLook& look = FrostedBarLook::current();
        EXPECT_EQ(pill->fillColor(), look.tint);
        EXPECT_GE(colors::contrastRatio(look.selectedInk, under), FrostedBarLook::kMinContrast) << under.name().toStdString();
        EXPECT_GE(colors::contrastRatio(look.ink, under), FrostedBarLook::kMinContrast);
        delete pill;
        delete button;
    }
    ClientColors::setLight(false);
}

}  // namespace
