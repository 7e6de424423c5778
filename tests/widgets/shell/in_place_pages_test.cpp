// In-place pages (the nearest navigator on wide windows, the root one below
// 1025 px), the mobile-only notice and the community's one-shot intents.

#include "widgets/shell/in_place_pages.h"

#include "widgets/app_button.h"

#include "core/navigator_key.h"
#include "core/provider_container.h"
#include "core/router.h"
#include "providers/overlay_intents.h"
#include "support/test_util.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/overlay_fixture.h"
#include "widgets/overlay_host.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

// Builds two navigators, one inside the other, and checks which of them receives a page. The root
// fills the window and is attached to the global key; its only page is a shell with a sidebar and
// the content navigator, which shows the screen that pages are opened from. Pushes run as
// coroutines that finish when their page is popped, so the tests start them, look at the
// navigators and then pop. The tests of the intents need none of this and use a bare provider
// container.
class InPlaceTest : public testsupport::OverlayWindowTest {
protected:
    void SetUp() override {
        OverlayWindowTest::SetUp();
        auto* column = new QVBoxLayout(window.get());
        column->setContentsMargins(0, 0, 0, 0);
        root = new core::Navigator(nullptr, window.get());
        column->addWidget(root);
        // The global key is how code outside the fixture reaches the root navigator, so the
        // attachment has to be undone before the window goes.
        globalNavigatorKey().attach(root);
        // The root's page is a shell with a sidebar and its own content navigator.
        auto* shell = new QWidget();
        auto* row = new QHBoxLayout(shell);
        row->addWidget(new QLabel(QStringLiteral("sidebar")));
        content = new core::Navigator(nullptr);
        // The layout gives the content navigator its parent, and the stretch of 1 gives it the
        // width the sidebar leaves.
        row->addWidget(content, 1);
        root->pushPage(shell);
        screen = new QLabel(QStringLiteral("elenco"));
        content->pushPage(screen);
    }
    void TearDown() override {
        globalNavigatorKey().detach(root);
        OverlayWindowTest::TearDown();
    }
    core::Navigator* root = nullptr;
    core::Navigator* content = nullptr;
    QLabel* screen = nullptr;
};

TEST_F(InPlaceTest, At1025ThePageTakesTheContentsPlaceAt1024ItCoversTheWindow) {
    window->resize(1025, 700);
    QCoreApplication::processEvents();
    EXPECT_TRUE(opensInPlace(screen));
    EXPECT_TRUE(inPlaceRoute(screen, nullptr).transition.isEmpty()) << "no transition in place";
    auto* detail = new QLabel(QStringLiteral("dettaglio"));
    testsupport::Pending<std::optional<QVariant>> wide;
    testsupport::start(pushInPlaceRaw(screen, detail), wide);
    // No wait is needed here: the page is already on top when start() returns, and only the push's
    // result is still to come.
    EXPECT_EQ(content->topPage(), detail);
    EXPECT_EQ(root->depth(), 1);
    // Brings the screen back to the top of the content navigator, which the narrow half below
    // relies on.
    content->pop();

    window->resize(1024, 700);
    QCoreApplication::processEvents();
    EXPECT_FALSE(opensInPlace(screen));
    EXPECT_EQ(inPlaceRoute(screen, nullptr).transition, QStringLiteral("page"));
    auto* over = new QLabel(QStringLiteral("sopra"));
    testsupport::Pending<std::optional<QVariant>> narrow;
    testsupport::start(pushInPlaceRaw(screen, over), narrow);
    EXPECT_EQ(root->topPage(), over);
    EXPECT_EQ(content->topPage(), screen);
    root->pop(QVariant(true));
    ASSERT_TRUE(testsupport::waitUntil([&] { return narrow.done; }));
    // Two layers are checked: the coroutine returned something, and what it returned holds a
    // value, which is the one given to pop().
    ASSERT_TRUE(narrow.value && *narrow.value);
    EXPECT_TRUE((*narrow.value)->toBool());
}

// A page opened from inside a dialog covers the window above it: the dialog
// (and what else the overlay held) steps out of sight and input until the
// page closes, then comes back as it was; a toast of the page still shows.
TEST_F(InPlaceTest, APageOpenedFromADialogStandsAboveItUntilItCloses) {
    // Wide enough for a page to open in place, so the page going to the root below is due to the
    // dialog it is opened from and not to the window's width.
    window->resize(1440, 900);
    QCoreApplication::processEvents();
    OverlayHost* host = OverlayHost::of(window.get());
    auto* body = new QLabel(QStringLiteral("contenuto"));
    auto* box = new AppDialogBox(QStringLiteral("Finestra"), body);
    host->insert(box, OverlayEntryOptions{.modal = true, .dimColor = QColor(0, 0, 0, 120)});
    QWidget* barrier = host->barrierOf(box);
    ASSERT_TRUE(barrier);
    auto* editor = new QLabel(QStringLiteral("editor"));
    testsupport::Pending<std::optional<QVariant>> pushed;
    testsupport::start(pushInPlaceRaw(body, editor), pushed);
    ASSERT_TRUE(testsupport::waitUntil([&] { return root->topPage() == editor; })) << "the whole window, not the content beside the sidebar";
    EXPECT_EQ(content->topPage(), screen);
    EXPECT_FALSE(barrier->isVisible()) << "the dialog is out of sight while the page is up";
    EXPECT_TRUE(host->testAttribute(Qt::WA_TransparentForMouseEvents)) << "and takes no clicks meant for the page";
    auto* toast = new QLabel(QStringLiteral("avviso"));
    host->insert(toast, OverlayEntryOptions{.takesInput = false});
    EXPECT_TRUE(toast->isVisible()) << "what the page shows over itself is not hidden";
    // Taken away before the page closes, so that what comes back afterwards is the dialog alone.
    host->remove(toast);

    root->pop(QVariant(true));
    ASSERT_TRUE(testsupport::waitUntil([&] { return pushed.done; }));
    EXPECT_TRUE(barrier->isVisible()) << "back as it was";
    EXPECT_TRUE(box->isVisible());
    EXPECT_FALSE(host->testAttribute(Qt::WA_TransparentForMouseEvents));
    // Focus has to return to the dialog. isAncestorOf() is false for the widget itself, so the
    // barrier holding the focus is tested separately.
    EXPECT_TRUE(barrier->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == barrier);
    host->remove(box);
}

TEST_F(InPlaceTest, TheMobileOnlyNoticeShowsItsTextAndClosesWithOk) {
    testsupport::Pending<bool> done;
    // The widget is passed as a parameter rather than captured: parameters are copied into the
    // coroutine's frame, while captures would go with the temporary lambda as soon as the
    // coroutine is suspended. True is returned only after the notice has closed.
    testsupport::start(
        [](QWidget* w) -> QCoro::Task<bool> {
            co_await showMobileOnlyDialog(w);
            co_return true;
        }(screen),
        done);
    QCoreApplication::processEvents();
    auto* text = window->findChild<QLabel*>(QStringLiteral("mobileOnlyText"));
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->text().startsWith(QStringLiteral("Gli allenamenti possono essere avviati solo dall'app mobile.")));
    auto* ok = window->findChild<KitPressable*>(QStringLiteral("mobileOnlyOk"));
    ASSERT_TRUE(ok);
    ok->activate();
    ASSERT_TRUE(testsupport::waitUntil([&] { return done.done; }));
}

TEST(OverlayIntents, PendingCellsAreReadOnceAndBadValuesAreDropped) {
    core::ProviderContainer c;
    // With three tabs the valid indices are 0 to 2, so 7 is dropped. Taking it also empties the
    // cell, or the bad value would come up again at each later read.
    c.notifier(pendingCommunityTabProvider).set(7);
    EXPECT_EQ(takePendingCommunityTab(c, 3), std::nullopt) << "outside the tabs";
    EXPECT_EQ(c.read(pendingCommunityTabProvider), std::nullopt) << "and cleared";
    // Set twice before the screen is shown: it opens once.
    c.notifier(pendingCommunityTabProvider).set(1);
    c.notifier(pendingCommunityTabProvider).set(1);
    EXPECT_EQ(takePendingCommunityTab(c, 3), 1);
    EXPECT_EQ(takePendingCommunityTab(c, 3), std::nullopt);

    c.notifier(pendingCommunityProfileProvider).set(std::pair{QStringLiteral("user"), QStringLiteral("u-me")});
    const auto own = takePendingCommunityProfile(c, QStringLiteral("u-me"));
    ASSERT_TRUE(own);
    EXPECT_TRUE(own->ownProfile) << "the signed-in user goes to /profile";
    c.notifier(pendingCommunityProfileProvider).set(std::pair{QStringLiteral("user"), QStringLiteral("u-42")});
    const auto other = takePendingCommunityProfile(c, QStringLiteral("u-me"));
    ASSERT_TRUE(other);
    EXPECT_FALSE(other->ownProfile);
    EXPECT_EQ(other->userId, QStringLiteral("u-42"));
    EXPECT_EQ(takePendingCommunityProfile(c, QStringLiteral("u-me")), std::nullopt);
    // Taking an intent only hands it over; it doesn't mark a profile as open.
    EXPECT_FALSE(c.read(communityProfileOpenProvider));
}

}  // namespace
