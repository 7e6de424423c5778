// The trainer's branch container in a router of its own (five branches of
// plain pages, the courses and the profile not built ahead): the pager
// order, slides and jumps on narrow windows, what a slide over other pages
// leaves current, which slide corrects the branch, a swipe, the courses
// outside the pager, pages built when first shown on wide windows, and the
// two functions pages switch branches with. Slides run on the test's
// animation time.

#include "screens/trainer/trainer_branch_container.h"

#include "core/router.h"
#include "support/animation_time.h"
#include "support/test_util.h"
#include "widgets/app_anim.h"
#include "widgets/shell/home_pager.h"

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

core::PageBuilder containerPage() {
    return [](const core::RouteState& s) -> QWidget* {
        auto* page = new QLabel(s.location);
        page->setObjectName(QStringLiteral("page:") + s.location);
        return page;
    };
}

class TrainerBranchContainerTest : public ::testing::Test {
protected:
    void SetUp() override {
        AppAnim::setEnabled(true);
        using namespace core;
        std::vector<RouteNode> routes;
        routes.push_back(route("/elsewhere", containerPage()));
        const char* paths[] = {"/t", "/t/workouts", "/t/courses", "/t/community", "/t/profile"};
        std::vector<Branch> branches;
        for (int i = 0; i < 5; ++i) branches.push_back(branch({route(QString::fromLatin1(paths[i]), containerPage())}, i == 1 || i == 3));
        routes.push_back(statefulShellRoute(
            [this](StatefulNavigationShell& s) -> QWidget* {
                shell = &s;
                auto* w = new QWidget();
                auto* l = new QVBoxLayout(w);
                l->setContentsMargins(0, 0, 0, 0);
                l->addWidget(s.branchContainer());
                return w;
            },
            std::move(branches), [](StatefulNavigationShell& s) -> QWidget* { return new TrainerBranchContainer(s); }));
        RouterOptions options;
        options.initialLocation = QStringLiteral("/t");
        router = std::make_unique<Router>(std::move(routes), options);
        router->resize(1000, 700);
        router->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(router.get(), testsupport::kWaitMs));
        ASSERT_TRUE(testsupport::waitUntilQuiet());
    }
    void TearDown() override {
        router.reset();
        AppAnim::setEnabled(true);
    }
    TrainerBranchContainer* container() const { return shell ? qobject_cast<TrainerBranchContainer*>(shell->branchContainer()) : nullptr; }
    HomePager* pager() const { return container()->pager(); }
    // Runs the slide to its end, noting every branch current on the way.
    QList<int> runSlide(qint64 ms = 400) {
        QList<int> seen;
        for (qint64 t = 0; t < ms; t += 25) {
            EXPECT_TRUE(time.advance(25));
            seen << shell->currentIndex();
        }
        return seen;
    }

    testsupport::AnimationTime time;
    std::unique_ptr<core::Router> router;
    core::StatefulNavigationShell* shell = nullptr;
};

TEST_F(TrainerBranchContainerTest, ThePagerHoldsFourBranchesInOrderAndTheCoursesStandOutside) {
    struct Case {
        int branch;
        int page;
    } cases[] = {{0, 0}, {1, 1}, {2, -1}, {3, 2}, {4, 3}, {5, -1}, {-1, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(TrainerBranchContainer::pageFor(c.branch), c.page) << c.branch;
        if (c.page >= 0) { EXPECT_EQ(TrainerBranchContainer::branchAt(c.page), c.branch); }
    }
    EXPECT_EQ(TrainerBranchContainer::branchAt(4), -1);
    ASSERT_TRUE(container());
    EXPECT_EQ(pager()->count(), 4);
    EXPECT_EQ(pager()->page(2), shell->branchNavigator(3));

    // The courses: the pager hides in place; back on branch 0 it stands where it was.
    shell->goBranch(2);
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_FALSE(pager()->isVisible());
    EXPECT_TRUE(shell->branchNavigator(2)->isVisible());
    EXPECT_EQ(router->location(), QStringLiteral("/t/courses"));
    shell->goBranch(0);
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_TRUE(pager()->isVisible());
    EXPECT_FALSE(shell->branchNavigator(2)->isVisible());
    EXPECT_EQ(pager()->currentPage(), 0);
    EXPECT_EQ(container()->slideCount(), 0) << "the pager never moved";
}

TEST_F(TrainerBranchContainerTest, ABuiltBranchSlidesWithoutMakingPassedPagesCurrentAnUnbuiltOneJumps) {
    ASSERT_TRUE(shell->isBranchBuilt(3));
    shell->goBranch(3);
    EXPECT_TRUE(container()->isSliding());
    EXPECT_EQ(container()->slideCount(), 1);
    EXPECT_EQ(pager()->currentPage(), 0) << "a slide starts where the pager was";
    const QList<int> seen = runSlide();
    EXPECT_FALSE(seen.contains(1)) << "the workouts page was passed, never current";
    EXPECT_EQ(shell->currentIndex(), 3);
    EXPECT_EQ(pager()->currentPage(), 2);
    EXPECT_FALSE(container()->isSliding());

    // The profile has no stack yet: the pager jumps.
    ASSERT_FALSE(shell->isBranchBuilt(4));
    shell->goBranch(4);
    EXPECT_EQ(pager()->position(), 3.0);
    EXPECT_EQ(container()->slideCount(), 1);
    EXPECT_EQ(router->location(), QStringLiteral("/t/profile"));
    // Built now: back to the clients slides.
    shell->goBranch(0);
    EXPECT_EQ(container()->slideCount(), 2);
    runSlide();
    EXPECT_EQ(shell->currentIndex(), 0);
}

TEST_F(TrainerBranchContainerTest, OnlyTheNewestSlideCorrectsTheBranchToWhereThePagerStopped) {
    shell->goBranch(3);
    ASSERT_TRUE(time.advance(100));
    // A second slide before the first ended: the first one's end changes nothing.
    shell->goBranch(1);
    EXPECT_EQ(container()->slideCount(), 2);
    EXPECT_TRUE(container()->isSliding());
    runSlide();
    EXPECT_EQ(shell->currentIndex(), 1);
    EXPECT_EQ(pager()->currentPage(), 1);

    // A grab stops a slide elsewhere: the shell follows the page the pager shows.
    shell->goBranch(0);
    runSlide();
    ASSERT_EQ(shell->currentIndex(), 0);
    shell->goBranch(3);
    ASSERT_TRUE(container()->isSliding());
    ASSERT_TRUE(time.advance(50));
    pager()->jumpToPage(1);  // what a drag caught mid-way does: the slide stops
    EXPECT_FALSE(container()->isSliding());
    EXPECT_EQ(shell->currentIndex(), 1);
    EXPECT_EQ(router->location(), QStringLiteral("/t/workouts"));
}

TEST_F(TrainerBranchContainerTest, SwipingMakesTheNextPageCurrentAndTheFirstPageGoesNowhereLeft) {
    const auto swipe = [&](int dx) {
        // The page moves with the drag: the pointer's way is fixed on the screen.
        QWidget* page = pager()->page(pager()->currentPage());
        const QPoint from = page->rect().center();
        const QPoint start = page->mapToGlobal(from);
        QTest::mousePress(page, Qt::LeftButton, Qt::NoModifier, from);
        for (int i = 1; i <= 8; ++i) QTest::mouseMove(page, page->mapFromGlobal(start + QPoint(dx * i / 8, 0)));
        QTest::mouseRelease(page, Qt::LeftButton, Qt::NoModifier, page->mapFromGlobal(start + QPoint(dx, 0)));
        runSlide();
    };
    swipe(300);
    EXPECT_EQ(shell->currentIndex(), 0) << "nothing left of the first page";
    swipe(-400);
    EXPECT_EQ(shell->currentIndex(), 1);
    swipe(-400);
    EXPECT_EQ(shell->currentIndex(), 3) << "from the workouts the swipe lands on the community";
    EXPECT_EQ(router->location(), QStringLiteral("/t/community"));
}

TEST_F(TrainerBranchContainerTest, WideWindowsShowTheCurrentBranchOnlyAndBuildTheCoursesWhenFirstShown) {
    router->resize(1440, 900);
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_FALSE(container()->isNarrow());
    EXPECT_FALSE(shell->isBranchBuilt(2));
    shell->goBranch(3);
    EXPECT_EQ(container()->slideCount(), 0) << "wide windows never slide";
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_TRUE(shell->branchNavigator(3)->isVisible());
    EXPECT_FALSE(shell->branchNavigator(0)->isVisible());
    EXPECT_FALSE(shell->isBranchBuilt(2));
    shell->goBranch(2);
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_TRUE(shell->isBranchBuilt(2));
    QWidget* courses = shell->branchNavigator(2)->topPage();
    shell->goBranch(0);
    shell->goBranch(2);
    EXPECT_EQ(shell->branchNavigator(2)->topPage(), courses) << "kept, not built again";
    EXPECT_EQ(container()->shownBranches(), (QSet<int>{0, 2, 3}));
}

TEST_F(TrainerBranchContainerTest, PagesSwitchBranchesOnlyInsideTheShellAndSwipeOutOnlyWhenNarrow) {
    QWidget* clients = shell->branchNavigator(0)->topPage();
    ASSERT_TRUE(clients);
    struct Case {
        int width;
        bool switches;
    } cases[] = {{1025, false}, {1024, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        shell->goBranch(0);
        router->resize(c.width, 700);
        ASSERT_TRUE(testsupport::waitUntilQuiet());
        trainerSwipeOut(clients, 1);
        runSlide();
        EXPECT_EQ(shell->currentIndex(), c.switches ? 1 : 0);
    }

    // From a page of a branch that is not shown, or from outside any shell: nothing.
    shell->goBranch(0);
    runSlide();
    trainerGoBranch(shell->branchNavigator(1)->topPage(), 4);
    EXPECT_EQ(shell->currentIndex(), 0);
    QLabel outside(QStringLiteral("outside"));
    trainerGoBranch(&outside, 3);
    EXPECT_EQ(shell->currentIndex(), 0);
    trainerGoBranch(clients, 3);
    EXPECT_EQ(shell->currentIndex(), 3) << "from its own page it switches";
}

}  // namespace
