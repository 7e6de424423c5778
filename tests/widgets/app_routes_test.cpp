// The kit's routes on screen: a dialog route over a barrier that a tap
// dismisses, values coming back from pages and dialogs, and the page
// transition that covers the navigator only while it runs.

#include "widgets/app_routes.h"

#include "core/router.h"
#include "support/test_util.h"
#include "widgets/overlay_fixture.h"
#include "widgets/overlay_host.h"
#include "widgets/overlay_route.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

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
};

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
}

}  // namespace
