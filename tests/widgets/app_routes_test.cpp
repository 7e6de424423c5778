// The kit's routes on screen: a dialog route over a barrier that a tap
// dismisses, values coming back from pages and dialogs, the page
// transition that covers the navigator only while it runs, and its picture
// of the page going away copied from the window rather than drawn again.

#include "widgets/app_routes.h"

#include "core/router.h"
#include "support/test_util.h"
#include "widgets/widget_picture.h"
#include "widgets/overlay_fixture.h"
#include "widgets/overlay_host.h"
#include "widgets/overlay_route.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <functional>

namespace {

class CountedPage;

class AppRoutesTest : public testsupport::OverlayWindowTest {
protected:
    void SetUp() override {
        OverlayWindowTest::SetUp();
        auto* column = new QVBoxLayout(window.get());
        column->setContentsMargins(0, 0, 0, 0);
        navigator = new core::Navigator(nullptr, window.get());
        column->addWidget(navigator);
        navigator->pushPage(new QLabel(QStringLiteral("base")));
        QCoreApplication::processEvents();
    }
    core::Navigator* navigator = nullptr;
    QWidget* transitionLayer() const {
        for (QWidget* w : navigator->findChildren<QWidget*>(QStringLiteral("pageTransition")))
            if (w->isVisible()) return w;
        return nullptr;
    }
    // Transitions on, a page that counts its paints pushed: once its
    // transition has ended and a frame drew it whole (null if not).
    CountedPage* pushCountedPageDrawnWhole();
};

// A page of two colours that counts its paints.
class CountedPage : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        ++paints;
        QPainter p(this);
        p.fillRect(rect(), QColor(0x2E, 0x86, 0xC1));
        p.fillRect(QRect(10, 12, 40, 20), Qt::white);
    }
};

CountedPage* AppRoutesTest::pushCountedPageDrawnWhole() {
    installPageTransitions();
    AppAnim::setEnabled(true);
    auto* page = new CountedPage();
    navigator->pushPage(page, QStringLiteral("page"));
    if (!testsupport::waitUntil([&] { return !transitionLayer(); }) || !testsupport::waitUntilQuiet()) return nullptr;
    return page;
}

TEST_F(AppRoutesTest, ADialogRouteSitsOnADimmingBarrierAndGivesItsValue) {
    auto* card = new QLabel(QStringLiteral("Scegli"));
    card->setMinimumSize(200, 120);
    testsupport::Pending<std::optional<QVariant>> chosen;
    testsupport::start(presentRoute(navigator, AppAnim::dialogRoute(card)), chosen);
    OverlayHost* host = OverlayHost::of(window.get());
    ASSERT_TRUE(host->contains(card));
    QWidget* barrier = host->barrierOf(card);
    ASSERT_TRUE(barrier) << "a dialog route is modal";
    EXPECT_EQ(navigator->depth(), 1) << "it is not a page of the navigator";
    EXPECT_TRUE(popRoute(card, QVariant(QStringLiteral("si"))));
    ASSERT_TRUE(testsupport::waitUntil([&] { return chosen.done; }));
    ASSERT_TRUE(chosen.value && *chosen.value);
    EXPECT_EQ((*chosen.value)->toString(), QStringLiteral("si"));

    // A tap on the barrier outside the card dismisses it: no value.
    auto* second = new QLabel(QStringLiteral("Ancora"));
    second->setMinimumSize(200, 120);
    testsupport::Pending<std::optional<QVariant>> dismissed;
    testsupport::start(presentRoute(navigator, AppAnim::dialogRoute(second)), dismissed);
    settle();
    clickAt(QPoint(10, 10));
    ASSERT_TRUE(testsupport::waitUntil([&] { return dismissed.done; }));
    EXPECT_FALSE(dismissed.value && *dismissed.value);
}

TEST_F(AppRoutesTest, APageRoutePopsFromInsideWithItsValue) {
    auto* page = new QWidget();
    auto* inner = new QLabel(QStringLiteral("dentro"), page);
    testsupport::Pending<std::optional<bool>> saved;
    testsupport::start(pushRoute<bool>(navigator, AppAnim::pageRoute(page)), saved);
    EXPECT_EQ(navigator->topPage(), page);
    EXPECT_TRUE(popRoute(inner, QVariant(true)));
    ASSERT_TRUE(testsupport::waitUntil([&] { return saved.done; }));
    ASSERT_TRUE(saved.value && *saved.value);
    EXPECT_TRUE(**saved.value);
    EXPECT_FALSE(popRoute(navigator->topPage())) << "the first page is not a pushed route";
}

TEST_F(AppRoutesTest, ThePageTransitionCoversTheNavigatorOnlyWhileItRuns) {
    installPageTransitions();
    AppAnim::setEnabled(true);
    auto covering = [this] {
        for (QWidget* w : navigator->findChildren<QWidget*>(QStringLiteral("pageTransition")))
            if (w->isVisible()) return true;
        return false;
    };
    navigator->pushPage(new QLabel(QStringLiteral("sopra")), QStringLiteral("page"));
    EXPECT_TRUE(covering());
    ASSERT_TRUE(testsupport::waitUntil([&] { return !covering(); }));
    // A push without a transition shows the page at once.
    navigator->pushPage(new QLabel(QStringLiteral("subito")));
    EXPECT_FALSE(covering());
    AppAnim::setEnabled(false);
    core::Navigator::setTransitionRunner({});
    core::Navigator::setPageDisposer({});
}

TEST_F(AppRoutesTest, ATransitionCopiesThePageGoingAwayAsTheWindowDrewItInsteadOfDrawingItAgain) {
    CountedPage* first = pushCountedPageDrawnWhole();
    ASSERT_TRUE(first) << "the push's transition ends and a frame draws the page whole";
    const QImage drawn = first->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const int paints = first->paints;
    navigator->pushPage(new QLabel(QStringLiteral("sopra")), QStringLiteral("page"));
    QWidget* layer = transitionLayer();
    ASSERT_TRUE(layer);
    EXPECT_EQ(first->paints, paints) << "the page going away was drawn again for the transition's picture";
    // The transition starts from the page as it was on screen (the new one still below the edge).
    const QImage start = layer->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(start.size(), drawn.size());
    EXPECT_TRUE(start == drawn) << "the picture the transition starts from is not the page as drawn";
    ASSERT_TRUE(testsupport::waitUntil([&] { return !transitionLayer(); }));

    // A page shown again without a frame drawn since is drawn for its picture.
    auto* second = new CountedPage();
    navigator->pushPage(second, QStringLiteral("page"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !transitionLayer(); }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    second->resize(second->width(), second->height() - 1);
    second->resize(second->width(), second->height() + 1);
    const int before = second->paints;
    navigator->pushPage(new QLabel(QStringLiteral("ancora")), QStringLiteral("page"));
    EXPECT_GT(second->paints, before) << "a page resized since the last frame was copied from the window";
    ASSERT_TRUE(testsupport::waitUntil([&] { return !transitionLayer(); }));
    AppAnim::setEnabled(false);
    core::Navigator::setTransitionRunner({});
    core::Navigator::setPageDisposer({});
}

// A page taken off is not taken apart in the turn that pops it: hidden and
// out of the stack at once, it is deleted after the window's next frame.
// Without the kit's disposer the navigator deletes it at once.
TEST_F(AppRoutesTest, APoppedPageIsDeletedAfterTheNextFrameNotInThePopsTurn) {
    installPageTransitions();
    QWidget* base = navigator->topPage();
    auto* page = new QWidget();
    auto* column = new QVBoxLayout(page);
    constexpr int kRows = 40;
    int destroyed = 0;
    for (int i = 0; i < kRows; ++i) {
        auto* label = new QLabel(QStringLiteral("riga %1").arg(i), page);
        column->addWidget(label);
        QObject::connect(label, &QObject::destroyed, window.get(), [&destroyed] { ++destroyed; });
    }
    const QPointer<QWidget> guard(page);
    navigator->pushPage(page);
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    ASSERT_TRUE(page->isVisible());

    ASSERT_TRUE(navigator->pop());
    EXPECT_EQ(destroyed, 0) << "the pop's turn took the page apart";
    ASSERT_TRUE(guard);
    EXPECT_FALSE(guard->isVisible());
    EXPECT_EQ(navigator->depth(), 1);
    EXPECT_EQ(navigator->topPage(), base);
    EXPECT_FALSE(navigator->pages().contains(page));
    EXPECT_TRUE(base->isVisible());
    ASSERT_TRUE(testsupport::waitUntil([&] { return !guard; })) << "deleted after the next frame";
    EXPECT_EQ(destroyed, kRows);

    core::Navigator::setPageDisposer({});
    auto* plain = new QLabel(QStringLiteral("subito"));
    const QPointer<QWidget> plainGuard(plain);
    navigator->pushPage(plain);
    ASSERT_TRUE(navigator->pop());
    EXPECT_FALSE(plainGuard) << "without a disposer the page is deleted at once";
    core::Navigator::setTransitionRunner({});
    core::Navigator::setPageShownRunner({});
}

// The picture of the page going away is copied from the window's drawn
// image by the layer's first frame, not in the press: the copy of the whole
// area (a fresh image of the navigator's size) and the press's own work
// (building the page coming, showing it) are not one stretch. Going back
// the same. Nothing of the page is drawn again for it.
TEST_F(AppRoutesTest, ThePressCopiesNothingOfTheWindowsImageTheLayersFirstFrameDoes) {
    CountedPage* first = pushCountedPageDrawnWhole();
    ASSERT_TRUE(first) << "the push's transition ends and a frame draws the page whole";
    const int paints = first->paints;
    struct Step {
        const char* what;
        std::function<void()> press;
    } steps[] = {{"a push", [&] { navigator->pushPage(new QLabel(QStringLiteral("sopra")), QStringLiteral("page")); }},
                 {"a pop", [&] { navigator->pop(); }}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const int copies = ui::drawnImageCopies();
        step.press();
        ASSERT_TRUE(transitionLayer()) << "the layer covers the navigator at once";
        EXPECT_EQ(ui::drawnImageCopies(), copies) << "the press copied the window's image";
        ASSERT_TRUE(testsupport::waitUntil([&] { return ui::drawnImageCopies() > copies; })) << "the layer's first frame copies it";
        EXPECT_EQ(ui::drawnImageCopies(), copies + 1) << "copied once";
        ASSERT_TRUE(testsupport::waitUntil([&] { return !transitionLayer(); }));
        ASSERT_TRUE(testsupport::waitUntilQuiet()) << "the frame that draws the page whole";
    }
    EXPECT_EQ(navigator->topPage(), first);
    EXPECT_GT(first->paints, paints) << "shown again, the page is drawn";
    AppAnim::setEnabled(false);
    core::Navigator::setTransitionRunner({});
    core::Navigator::setPageDisposer({});
    core::Navigator::setPageShownRunner({});
}

// A page put on top without a transition (the first page after signing in,
// one a go placed) is copied from the window too once a frame has drawn it:
// the press that leaves it does not draw it again.
TEST_F(AppRoutesTest, APageShownWithoutATransitionIsCopiedFromTheWindowToo) {
    installPageTransitions();
    AppAnim::setEnabled(true);
    auto* plain = new CountedPage();
    navigator->pushPage(plain);
    ASSERT_FALSE(transitionLayer());
    ASSERT_TRUE(testsupport::waitUntil([&] { return plain->paints > 0; }));
    ASSERT_TRUE(testsupport::waitUntilQuiet()) << "the frame that draws the page whole";
    const QImage drawn = plain->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const int paints = plain->paints;
    navigator->pushPage(new QLabel(QStringLiteral("sopra")), QStringLiteral("page"));
    QWidget* layer = transitionLayer();
    ASSERT_TRUE(layer);
    EXPECT_EQ(plain->paints, paints) << "the page going away was drawn again for the transition's picture";
    EXPECT_TRUE(layer->grab().toImage().convertToFormat(QImage::Format_ARGB32) == drawn);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !transitionLayer(); }));
    AppAnim::setEnabled(false);
    core::Navigator::setTransitionRunner({});
    core::Navigator::setPageShownRunner({});
}

// The page coming is drawn for the transition's picture only in the turn
// after the frame that put the layer up: a push does not lay it out and
// draw it in the same stretch as the press that brought it.
TEST_F(AppRoutesTest, ThePageComingIsDrawnForTheTransitionOnlyAfterTheLayersFirstFrame) {
    installPageTransitions();
    AppAnim::setEnabled(true);
    auto* next = new CountedPage();
    navigator->pushPage(next, QStringLiteral("page"));
    QWidget* layer = transitionLayer();
    ASSERT_TRUE(layer) << "the layer covers the navigator at once";
    EXPECT_EQ(next->paints, 0) << "the page coming was drawn in the push itself";
    ASSERT_TRUE(testsupport::waitUntil([&] { return next->paints > 0; }));
    EXPECT_TRUE(transitionLayer()) << "the page is drawn for the transition's picture, under the layer";
    ASSERT_TRUE(testsupport::waitUntil([&] { return !transitionLayer(); }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    const QImage shown = window->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QPoint inside = next->mapTo(window.get(), QPoint(20, 20));
    EXPECT_EQ(shown.pixelColor(inside), QColor(Qt::white)) << "the page is on screen once the transition ended";
    AppAnim::setEnabled(false);
    core::Navigator::setTransitionRunner({});
    core::Navigator::setPageDisposer({});
}

// Going back, the page shown again is drawn for the transition's picture
// after the layer's first frame too, not in the turn of the pop.
TEST_F(AppRoutesTest, ThePageShownAgainByGoingBackIsDrawnAfterTheLayersFirstFrame) {
    installPageTransitions();
    AppAnim::setEnabled(true);
    auto* under = new CountedPage();
    navigator->pushPage(under, QStringLiteral("page"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !transitionLayer(); }));
    navigator->pushPage(new QLabel(QStringLiteral("sopra")), QStringLiteral("page"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !transitionLayer(); }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    const int before = under->paints;
    navigator->pop();
    ASSERT_TRUE(transitionLayer()) << "the layer covers the navigator at once";
    EXPECT_EQ(under->paints, before) << "the page shown again was drawn in the pop itself";
    ASSERT_TRUE(testsupport::waitUntil([&] { return under->paints > before; }));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !transitionLayer(); }));
    EXPECT_TRUE(under->isVisible());
    AppAnim::setEnabled(false);
    core::Navigator::setTransitionRunner({});
    core::Navigator::setPageDisposer({});
}

}  // namespace
