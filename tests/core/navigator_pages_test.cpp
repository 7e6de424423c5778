// Pages pushed by code on a navigator: their results, the location they
// leave alone, what a navigation does to them, and what observers see.

#include "core/router.h"

#include "support/test_util.h"

#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Builds a page that shows the location it was made for, so the routes need no widgets of their
// own.
core::PageBuilder labelPage() {
    return [](const core::RouteState& s) -> QWidget* { return new QLabel(s.location); };
}

class NavigatorPagesTest : public ::testing::Test {
protected:
    // Sets up two routes outside the shell, /login and /settings, and two branches inside it,
    // /home and /diet. The tests depend on that split: moving between the branches keeps the
    // root's page, while /login replaces it and a push of /settings covers it.
    void SetUp() override {
        using namespace core;
        std::vector<RouteNode> routes;
        routes.push_back(route("/login", labelPage()));
        routes.push_back(route("/settings", labelPage()));
        std::vector<Branch> branches;
        branches.push_back(branch({route("/home", labelPage())}));
        branches.push_back(branch({route("/diet", labelPage())}));
        routes.push_back(statefulShellRoute(
            [this](StatefulNavigationShell& s) -> QWidget* {
                // Counts the runs of the builder. The start at /home makes it 1, so a later 2
                // would mean that the shell was built anew.
                ++shellsBuilt;
                auto* w = new QWidget();
                auto* l = new QVBoxLayout(w);
                l->addWidget(s.branchContainer());
                return w;
            },
            std::move(branches)));
        RouterOptions options;
        options.initialLocation = QStringLiteral("/home");
        router = std::make_unique<Router>(std::move(routes), options);
        router->resize(400, 300);
        router->show();
    }
    // The router goes while the fixture is still whole, because the shell builder given to it
    // captures this.
    void TearDown() override { router.reset(); }

    std::unique_ptr<core::Router> router;
    int shellsBuilt = 0;
};

TEST_F(NavigatorPagesTest, APushedPageGivesItsValueAndLeavesTheLocationAlone) {
    core::Navigator* root = router->rootNavigator();
    auto* page = new QLabel(QStringLiteral("detail"));
    core::PageRoute* route = root->pushPage(page);
    ASSERT_TRUE(route);
    EXPECT_EQ(router->location(), QStringLiteral("/home"));
    EXPECT_EQ(router->currentPage(), page);
    EXPECT_EQ(core::Navigator::of(page), root);
    EXPECT_EQ(core::PageRoute::of(page), route);

    testsupport::Pending<std::optional<QVariant>> result;
    // The wait for the result starts while the page is still on the stack, and route is not used
    // again after the pop.
    testsupport::start(route->result(), result);
    EXPECT_TRUE(root->pop(QVariant(42)));
    ASSERT_TRUE(testsupport::waitUntil([&] { return result.done; }));
    // There are two layers here: the outer optional is filled when the awaited task ends, the
    // inner one holds the value given to pop. A page closed without a value fills only the outer
    // one.
    ASSERT_TRUE(result.value && *result.value);
    EXPECT_EQ((*result.value)->toInt(), 42);
    EXPECT_EQ(router->location(), QStringLiteral("/home"));
    // The shell's page is the one left, and the bottom page cannot be popped.
    EXPECT_FALSE(root->canPop());
}

TEST_F(NavigatorPagesTest, ANavigationReplacesPushedPagesButKeepsTheShellUnderThem) {
    core::Navigator* root = router->rootNavigator();
    // QPointer turns null when the widget is destroyed, so the test can ask about the page after
    // the navigator has deleted it.
    QPointer<QWidget> page = new QLabel(QStringLiteral("detail"));
    core::PageRoute* route = root->pushPage(page);
    testsupport::Pending<std::optional<QVariant>> result;
    testsupport::start(route->result(), result);

    // Going to another branch of the same shell: the page goes, the shell stays.
    router->go(QStringLiteral("/diet"));
    // Checked straight after go, with no wait: the page is already destroyed when the call
    // returns.
    EXPECT_TRUE(page.isNull());
    EXPECT_EQ(shellsBuilt, 1);
    EXPECT_EQ(router->location(), QStringLiteral("/diet"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return result.done; }));
    EXPECT_FALSE(result.value && *result.value) << "a page that goes without a value answers none";
}

TEST_F(NavigatorPagesTest, ObserversSeeNewPagesOnTopButNotBranchSwitchesOrRebuilds) {
    core::Navigator* root = router->rootNavigator();
    // The spy starts after SetUp, so the shell's own page is not counted. The count then runs 0
    // after /diet, 1 after /settings, 2 after the detail page, still 2 after the rebuild and 3
    // after /login.
    QSignalSpy pushed(root, &core::Navigator::pagePushed);
    router->go(QStringLiteral("/diet"));  // inside the shell: not the root's page
    EXPECT_EQ(pushed.count(), 0);
    router->push(QStringLiteral("/settings"));
    EXPECT_EQ(pushed.count(), 1);
    root->pushPage(new QLabel(QStringLiteral("detail")));
    EXPECT_EQ(pushed.count(), 2);
    router->rebuildPages();
    EXPECT_EQ(pushed.count(), 2);
    // A go that replaces the root's pages (signing out) shows a new page.
    router->go(QStringLiteral("/login"));
    EXPECT_EQ(pushed.count(), 3);
}

TEST_F(NavigatorPagesTest, RebuildKeepsAPushedPageAndPopToFirstEmptiesTheStack) {
    core::Navigator* root = router->rootNavigator();
    QPointer<QWidget> first = new QLabel(QStringLiteral("a"));
    QPointer<QWidget> second = new QLabel(QStringLiteral("b"));
    root->pushPage(first);
    root->pushPage(second);
    router->rebuildPages();
    EXPECT_FALSE(first.isNull());
    EXPECT_EQ(router->currentPage(), second.data());
    root->popToFirst();
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(second.isNull());
    // The one page left is the shell's, which popToFirst does not remove, and the pop below is
    // refused for the same reason.
    EXPECT_EQ(root->depth(), 1);
    EXPECT_FALSE(root->pop());
}

TEST_F(NavigatorPagesTest, ANavigatorWithoutRouterHoldsPagesOfItsOwn) {
    core::Navigator panel(nullptr);
    auto* base = new QLabel(QStringLiteral("base"));
    panel.pushPage(base);
    // The first page of a bare navigator is its bottom, so one pushed page is not enough for
    // canPop; the second one makes the pop below succeed.
    EXPECT_FALSE(panel.canPop());
    auto* over = new QLabel(QStringLiteral("over"));
    panel.pushPage(over);
    EXPECT_EQ(panel.topPage(), over);
    EXPECT_TRUE(panel.pop());
    EXPECT_EQ(panel.topPage(), base);
}

TEST_F(NavigatorPagesTest, TheTransitionRunnerSeesBothPagesWhileTheyLive) {
    struct Seen {
        QString kind;
        bool reverse = false;
        bool bothAlive = false;
    };
    std::vector<Seen> seen;
    core::Navigator::setTransitionRunner([&](QWidget*, QWidget* from, QWidget* to, const QString& kind, bool reverse) {
        // isWidgetType reads from the objects themselves, so both pages must still exist during
        // the call, including the one that a pop is about to remove.
        seen.push_back({kind, reverse, from && to && from->isWidgetType() && to->isWidgetType()});
    });
    core::Navigator* root = router->rootNavigator();
    root->pushPage(new QLabel(QStringLiteral("x")), QStringLiteral("page"));
    // The pop names no transition, yet the runner is called for it: the page leaves with the
    // transition it came with, in reverse.
    root->pop();
    root->pushPage(new QLabel(QStringLiteral("y")));  // no transition: the runner is not called
    // The runner is static and its lambda refers to the local seen. It is cleared before the first
    // ASSERT can return, or later tests would call it with a dangling reference.
    core::Navigator::setTransitionRunner({});
    // Two calls: the push of x and its pop. The push of y adds none.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].kind, QStringLiteral("page"));
    EXPECT_FALSE(seen[0].reverse);
    EXPECT_TRUE(seen[1].reverse);
    EXPECT_TRUE(seen[0].bothAlive && seen[1].bothAlive);
}

}  // namespace
