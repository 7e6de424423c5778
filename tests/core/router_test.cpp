// The router: patterns, redirects, shells whose branches stay alive, pages
// sharing a key, push/pop, and pages rebuilt from their factories.

#include "core/router.h"
#include "support/test_util.h"

#include <QLabel>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// A page that shows its location and counts in-place updates.
class Page : public QLabel, public core::RoutePage {
public:
    // The object name carries the pattern, not the location: /post/42 gives "page /post/:id".
    explicit Page(const core::RouteState& s) : QLabel(s.location) {
        setObjectName(QStringLiteral("page ") + s.matchedPattern);
        ++built;
    }
    // Shared by the pages of all routers and not reset between tests, so a test takes the value
    // before a step and compares the difference.
    static inline int built = 0;
    // Leaves built alone, which is how a test tells a page updated in place from a page made anew.
    void updateRouteState(const core::RouteState& s) override {
        setText(s.location);
        ++updates;
    }
    int updates = 0;
};

// Each run of the returned builder makes a new Page, so built rises by one whenever a route's
// factory is called.
core::PageBuilder page() {
    return [](const core::RouteState& s) -> QWidget* { return new Page(s); };
}

// Adding inner to the layout also makes it a child of the new widget, so it goes with the frame
// unless it is moved to another parent first.
QWidget* frame(QWidget* inner, const QString& name) {
    auto* w = new QWidget();
    w->setObjectName(name);
    auto* l = new QVBoxLayout(w);
    l->addWidget(inner);
    return w;
}

// Tests steer the router through the members below. signedIn is read on each redirect, so flipping
// it affects the next navigation or refresh; preloadCommunity and deferPreload are read while the
// router is being made, so they have to be set before makeRouter.
class RouterTest : public ::testing::Test {
protected:
    // Three levels: root pages, a frame holding /user/:id, and inside the frame a shell with three
    // branches. The branches are addressed by their place in the list: 0 is /home, 1 is /diet and
    // 2 is /community. Changing their order changes the index every test passes to goBranch,
    // branchNavigator and isBranchBuilt.
    std::vector<core::RouteNode> table() {
        using namespace core;
        std::vector<RouteNode> routes;
        // Login and register carry the same key, which is what lets one page serve both locations
        // when the router goes from one to the other.
        routes.push_back(route("/login", page(), core::RouteOptions::keyed(QStringLiteral("auth"))));
        routes.push_back(route("/register", page(), core::RouteOptions::keyed(QStringLiteral("auth"))));
        routes.push_back(route("/loading", page()));
        routes.push_back(route("/post/:id", page()));
        routes.push_back(redirectRoute("/staff", QStringLiteral("/staff/members")));
        routes.push_back(route("/staff/members", page()));
        std::vector<RouteNode> frameRoutes;
        frameRoutes.push_back(route("/user/:id", page()));
        std::vector<Branch> branches;
        branches.push_back(branch({route("/home", page())}));
        // The second argument asks for the branch to be built ahead of its first opening; the home
        // branch goes without it, as does the community one unless preloadCommunity is set.
        branches.push_back(branch({route("/diet", page())}, true));
        // The children's patterns are relative and join the parent's, so "user/:id" is matched as
        // /community/user/:id. Its page lies on top of the community page, which is why opening it
        // directly gives a depth of 2.
        branches.push_back(
            branch({route("/community", page(), {}, {route("user/:id", page()), route("post/:id", page())})}, preloadCommunity));
        frameRoutes.push_back(statefulShellRoute(
            [this](StatefulNavigationShell& shell) -> QWidget* {
                // Runs each time the shell's view is built, so the size of the list counts builds
                // and its front is the shell of the first router made in the test.
                shells << &shell;
                return frame(shell.branchContainer(), QStringLiteral("clientShell"));
            },
            std::move(branches)));
        routes.push_back(shellRoute([](QWidget* nav, const RouteState&) { return frame(nav, QStringLiteral("clientFrame")); },
                                    &clientShellNavigatorKey(), std::move(frameRoutes)));
        return routes;
    }

    std::unique_ptr<core::Router> makeRouter(QString initial = QStringLiteral("/login")) {
        core::RouterOptions options;
        options.initialLocation = std::move(initial);
        options.errorLocation = QStringLiteral("/loading");
        options.navigatorKey = &globalNavigatorKey();
        options.deferPreload = deferPreload;
        // Signed out, anything but /login, /register and /post/... goes to /login, so even the
        // error location ends there. Signed in, the two sign-in pages go to /loading. The targets
        // themselves pass under the same state (/login signed out, /loading signed in), so a
        // redirect does not lead to another one.
        options.redirect = [this](const core::RouteState& s) -> std::optional<QString> {
            if (!signedIn && s.path != QLatin1String("/login") && s.path != QLatin1String("/register") &&
                !s.path.startsWith(QLatin1String("/post/")))
                return QStringLiteral("/login");
            if (signedIn && (s.path == QLatin1String("/login") || s.path == QLatin1String("/register")))
                return QStringLiteral("/loading");
            return std::nullopt;
        };
        // table() runs here and copies preloadCommunity into the branch; a later change of the
        // flag does not reach this router.
        auto router = std::make_unique<core::Router>(table(), options);
        router->resize(800, 600);
        return router;
    }

    bool signedIn = false;
    bool preloadCommunity = false;
    // Left empty, the diet branch is already built when makeRouter returns. When set, it receives
    // the function that starts the building ahead, and the branches wait until that is called.
    std::function<void(QWidget*, std::function<void()>)> deferPreload;
    QList<core::StatefulNavigationShell*> shells;
};

TEST_F(RouterTest, LocationsAreMatchedRedirectedAndUnknownOnesGoToTheErrorLocation) {
    signedIn = true;
    auto router = makeRouter(QStringLiteral("/loading"));
    const struct {
        const char* location;
        const char* lands;
        const char* pattern;
    } cases[] = {
        {"/post/42", "/post/42", "/post/:id"},
        {"/staff", "/staff/members", "/staff/members"},
        {"/community/user/7", "/community/user/7", "/community/user/:id"},
        {"/nowhere/at/all", "/loading", "/loading"},
        {"/login", "/loading", "/loading"},
        {"/post/a%2Fb", "/post/a%2Fb", "/post/:id"},
    };
    // One router goes through all the rows in order, so each navigation starts from where the row
    // before it landed. /staff moves by its own redirect route, /nowhere/at/all by the error
    // location and /login by the redirect of the options.
    for (const auto& c : cases) {
        router->go(QString::fromLatin1(c.location));
        EXPECT_EQ(router->location(), QString::fromLatin1(c.lands)) << c.location;
        EXPECT_EQ(router->currentState().matchedPattern, QString::fromLatin1(c.pattern)) << c.location;
    }
    // The encoded slash must not split the path: a%2Fb stays one segment and matches :id, and it
    // is decoded only when the parameter is read, giving "a/b". In the query, %C3%A8 is the UTF-8
    // form of "è".
    router->go(QStringLiteral("/post/a%2Fb?resume=1&x=%C3%A8"));
    EXPECT_EQ(router->currentState().pathParameter(QStringLiteral("id")), QStringLiteral("a/b"));
    EXPECT_EQ(router->currentState().queryParameter(QStringLiteral("x")), QStringLiteral("è"));
    EXPECT_EQ(router->currentState().queryParameter(QStringLiteral("none")), std::nullopt);
}

TEST_F(RouterTest, BranchesStayAliveAndPreloadedOnesAreBuiltAhead) {
    signedIn = true;
    auto router = makeRouter(QStringLiteral("/home"));
    ASSERT_EQ(shells.size(), 1);
    core::StatefulNavigationShell* shell = shells.front();
    EXPECT_EQ(shell->currentIndex(), 0);
    EXPECT_TRUE(shell->isBranchBuilt(1));   // preloaded
    EXPECT_FALSE(shell->isBranchBuilt(2));  // built when first opened
    // Kept to compare pointers later: an equal location alone would not show that the page
    // survived the change of branch.
    QWidget* home = shell->branchNavigator(0)->topPage();

    router->go(QStringLiteral("/community/user/5"));
    EXPECT_EQ(shell->currentIndex(), 2);
    EXPECT_EQ(shell->branchNavigator(2)->depth(), 2);  // the community page under the profile
    shell->goBranch(0);
    EXPECT_EQ(router->location(), QStringLiteral("/home"));
    EXPECT_EQ(shell->branchNavigator(0)->topPage(), home);  // the same page, with its state
    shell->goBranch(2);
    EXPECT_EQ(router->location(), QStringLiteral("/community/user/5"));  // where it was left
    // With true the branch returns to its first location and forgets the profile it was left on;
    // without it, as in the call before, it resumes there.
    shell->goBranch(2, true);
    EXPECT_EQ(router->location(), QStringLiteral("/community"));
    EXPECT_EQ(shells.size(), 1);  // the shell was never built again

    // A page of the frame outside the shell replaces the shell in the frame's navigator.
    router->go(QStringLiteral("/user/9"));
    ASSERT_TRUE(clientShellNavigatorKey().currentWidget());
    EXPECT_EQ(router->location(), QStringLiteral("/user/9"));
}

TEST_F(RouterTest, ABranchComesBackWithItsWholeStack) {
    signedIn = true;
    auto router = makeRouter(QStringLiteral("/community/user/5"));
    core::StatefulNavigationShell* shell = shells.front();
    // The push adds to the branch's own stack: community, profile 5 and now post 3, hence the
    // depth of 3.
    router->push(QStringLiteral("/community/post/3"));
    core::Navigator* community = shell->branchNavigator(2);
    ASSERT_EQ(community->depth(), 3);
    // The whole list of pointers is kept, so the comparison after the return covers the pages
    // underneath and their order as well as the top one.
    const QList<QWidget*> before = community->pages();

    shell->goBranch(0);
    EXPECT_EQ(router->location(), QStringLiteral("/home"));
    const int builtBefore = Page::built;
    shell->goBranch(2);
    EXPECT_EQ(router->location(), QStringLiteral("/community/post/3"));
    EXPECT_EQ(shell->currentIndex(), 2);
    EXPECT_EQ(community->pages(), before);  // the profile under the post too, the same pages
    EXPECT_EQ(Page::built, builtBefore);
    router->pop();
    EXPECT_EQ(router->location(), QStringLiteral("/community/user/5"));

    // Signed out meanwhile: the branch's location no longer stands and the redirect decides.
    shell->goBranch(0);
    // Flipping the flag moves nothing by itself; the redirect is asked again when goBranch(2)
    // tries to restore /community/post/3 or whatever the branch was left on.
    signedIn = false;
    shell->goBranch(2);
    EXPECT_EQ(router->location(), QStringLiteral("/login"));
}

// signedIn starts as false, so the redirect lets both /login and /register through and the shared
// key alone decides what happens to the page.
TEST_F(RouterTest, PagesSharingAKeyAreUpdatedInPlace) {
    auto router = makeRouter(QStringLiteral("/login"));
    QWidget* login = router->rootNavigator()->topPage();
    router->go(QStringLiteral("/register"));
    EXPECT_EQ(router->rootNavigator()->topPage(), login);
    EXPECT_EQ(static_cast<Page*>(login)->updates, 1);
    EXPECT_EQ(static_cast<Page*>(login)->text(), QStringLiteral("/register"));
    // The redirect runs again on refresh: signing in leaves the sign-in pages.
    signedIn = true;
    // Refresh puts the current location through the redirect again: /register becomes /loading
    // once signed in, and /loading becomes /login once signed out.
    router->refresh();
    EXPECT_EQ(router->location(), QStringLiteral("/loading"));
    signedIn = false;
    router->refresh();
    EXPECT_EQ(router->location(), QStringLiteral("/login"));
}

TEST_F(RouterTest, PushAndPopWorkOnTheNavigatorThatHoldsThePage) {
    signedIn = true;
    auto router = makeRouter(QStringLiteral("/community"));
    core::StatefulNavigationShell* shell = shells.front();
    router->push(QStringLiteral("/community/post/3"));
    // The page went to the navigator of the community branch. /post/8 below is a root route
    // instead, so there the root navigator grows to 2.
    EXPECT_EQ(shell->branchNavigator(2)->depth(), 2);
    EXPECT_EQ(router->location(), QStringLiteral("/community/post/3"));
    EXPECT_TRUE(router->canPop());
    router->pop();
    EXPECT_EQ(router->location(), QStringLiteral("/community"));
    // A root page pushed over the shell, then popped back to it.
    router->push(QStringLiteral("/post/8"));
    EXPECT_EQ(router->rootNavigator()->depth(), 2);
    router->pop();
    EXPECT_EQ(router->rootNavigator()->depth(), 1);
    EXPECT_EQ(router->location(), QStringLiteral("/community"));

    // A page pushed over the whole window (a composer, an editor) after a
    // branch change keeps the location on screen, not the one the shell
    // was entered with.
    shell->goBranch(1);
    ASSERT_EQ(router->location(), QStringLiteral("/diet"));
    // A bare widget without a route, so there is no location of its own to show and /diet has to
    // stand both while it is open and after it is popped.
    router->rootNavigator()->pushPage(new QLabel(QStringLiteral("editor")));
    EXPECT_EQ(router->rootNavigator()->depth(), 2);
    EXPECT_EQ(router->location(), QStringLiteral("/diet"));
    router->pop();
    EXPECT_EQ(router->location(), QStringLiteral("/diet"));
}

TEST_F(RouterTest, BranchesBuiltAheadWaitForTheirStartAndComeOneATurn) {
    signedIn = true;
    preloadCommunity = true;
    QList<std::function<void()>> starts;
    // Stores the start instead of calling it, so the test decides when building ahead begins.
    deferPreload = [&starts](QWidget*, std::function<void()> start) { starts << std::move(start); };
    auto router = makeRouter(QStringLiteral("/home"));
    ASSERT_EQ(shells.size(), 1);
    core::StatefulNavigationShell* shell = shells.front();
    ASSERT_EQ(starts.size(), 1);
    EXPECT_FALSE(shell->isBranchBuilt(1));
    EXPECT_FALSE(shell->isBranchBuilt(2));

    // Started: one branch in this turn, the next in a later one.
    const int before = Page::built;
    // Community is built at its first location, a single page, so each branch adds exactly one to
    // the count: 1 in this call and 2 after the loop has turned.
    starts.front()();
    EXPECT_EQ(Page::built - before, 1);
    EXPECT_TRUE(shell->isBranchBuilt(1));
    EXPECT_FALSE(shell->isBranchBuilt(2));
    ASSERT_TRUE(testsupport::waitUntil([&] { return shell->isBranchBuilt(2); }));
    EXPECT_EQ(Page::built - before, 2);
    EXPECT_EQ(router->location(), QStringLiteral("/home"));
    EXPECT_EQ(shell->currentIndex(), 0);
    EXPECT_EQ(starts.size(), 1);
}

TEST_F(RouterTest, ABranchOpenedBeforeItsTurnIsNotBuiltAgainAndAGoneShellBuildsNothing) {
    signedIn = true;
    preloadCommunity = true;
    QList<std::function<void()>> starts;
    deferPreload = [&starts](QWidget*, std::function<void()> start) { starts << std::move(start); };
    auto router = makeRouter(QStringLiteral("/home"));
    core::StatefulNavigationShell* shell = shells.front();
    ASSERT_EQ(starts.size(), 1);
    router->go(QStringLiteral("/community"));
    // Becomes null if the page is deleted, so the comparison below fails both for a replaced page
    // and for a deleted one.
    QPointer<QWidget> community = shell->branchNavigator(2)->topPage();
    ASSERT_TRUE(community);
    const int before = Page::built;
    starts.front()();
    // Building goes on in later turns of the loop, so the count is read after things have settled;
    // read at once, it could miss a second build of the community page.
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_EQ(Page::built - before, 1) << "only the diet was left to build";
    EXPECT_EQ(shell->branchNavigator(2)->topPage(), community.data());
    EXPECT_EQ(router->location(), QStringLiteral("/community"));

    // Signed out before the start: the shell went, nothing is built.
    signedIn = true;
    starts.clear();
    auto second = makeRouter(QStringLiteral("/home"));
    ASSERT_EQ(starts.size(), 1);
    signedIn = false;
    second->go(QStringLiteral("/login"));
    ASSERT_EQ(second->location(), QStringLiteral("/login"));
    // Taken after the move to /login, so the login page's own construction is not counted against
    // the start.
    const int beforeGone = Page::built;
    starts.front()();
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_EQ(Page::built, beforeGone);
    // The router gone too: the start does nothing.
    second.reset();
    // The function in the list outlives the router and may be called more than once, so it must
    // not rely on the shell or the router still being there.
    starts.front()();
    EXPECT_EQ(Page::built, beforeGone);
}

TEST_F(RouterTest, RebuildingRecreatesEveryPageAndKeepsLocationsAndStacks) {
    signedIn = true;
    auto router = makeRouter(QStringLiteral("/home"));
    router->go(QStringLiteral("/community/user/5"));
    core::StatefulNavigationShell* shell = shells.front();
    // Read right after rebuildPages, with no turn of the loop in the test between them, so the old
    // pages have to be deleted by the time that call returns.
    QPointer<QWidget> profileBefore = shell->branchNavigator(2)->topPage();
    const int builtBefore = Page::built;
    router->rebuildPages();
    EXPECT_EQ(router->location(), QStringLiteral("/community/user/5"));
    EXPECT_EQ(Page::built - builtBefore, 4);  // home, diet (preloaded), community and the profile above it
    EXPECT_TRUE(profileBefore.isNull());      // the old pages are gone
    EXPECT_EQ(shell->currentIndex(), 2);
    EXPECT_EQ(shell->branchNavigator(2)->depth(), 2);
    // The text comes from the state handed to the factory, which shows that the new profile was
    // built for the location the old one had.
    EXPECT_EQ(static_cast<QLabel*>(shell->branchNavigator(2)->topPage())->text(), QStringLiteral("/community/user/5"));
    EXPECT_EQ(shells.size(), 2);  // the shell view itself was built again around the same branches
    shell->goBranch(0);
    EXPECT_EQ(router->location(), QStringLiteral("/home"));
}

}  // namespace
