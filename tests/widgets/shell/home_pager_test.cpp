// The paged view's moves started from inside a running move: from a step
// of it (the branch container slides again when a slide's page change made
// a branch current) and from its end. The pager ends on the newest move's
// page and nothing else moves it. Slides run on the test's animation time.

#include "widgets/shell/home_pager.h"

#include "support/animation_time.h"
#include "support/test_util.h"
#include "widgets/app_anim.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

TEST(HomePagerTest, AMoveStartedFromInsideARunningMoveEndsOnItsPage) {
    AppAnim::setEnabled(true);
    struct Case {
        const char* name;
        int firstTarget;
        int restartOnPage;  // the page change that starts the second move (-1: the first move's end)
        int secondTarget;
    } cases[] = {
        {"the same page again, as soon as it is reached", 2, 2, 2},
        {"back to the start from half way", 3, 1, 0},
        {"onwards from the end of the first", 1, -1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::AnimationTime time;
        QList<QWidget*> pages;
        for (int i = 0; i < 4; ++i) pages << new QLabel(QString::number(i));
        auto pager = std::make_unique<HomePager>(pages, 0);
        pager->resize(400, 300);
        int ended = 0;
        bool restarted = false;
        const auto restart = [&] {
            if (restarted) return;
            restarted = true;
            pager->animateToPage(c.secondTarget);
        };
        QObject::connect(pager.get(), &HomePager::pageChanged, pager.get(), [&](int page) {
            if (page == c.restartOnPage) restart();
        });
        QObject::connect(pager.get(), &HomePager::slideEnded, pager.get(), [&] {
            ++ended;
            if (c.restartOnPage < 0) restart();
        });
        pager->animateToPage(c.firstTarget);
        ASSERT_TRUE(pager->isScrolling());
        for (int t = 0; t < 1000 && pager->isScrolling(); t += 25) ASSERT_TRUE(time.advance(25));
        EXPECT_TRUE(restarted);
        EXPECT_FALSE(pager->isScrolling());
        EXPECT_EQ(pager->position(), double(c.secondTarget));
        EXPECT_EQ(pager->currentPage(), c.secondTarget);
        EXPECT_EQ(ended, 2) << "the first move stopped, the second reached its page";
        // Nothing left running moves the pager on.
        ASSERT_TRUE(time.advance(500));
        EXPECT_EQ(pager->position(), double(c.secondTarget));
        EXPECT_EQ(ended, 2);
    }
}

}  // namespace

// Pages made under another parent (a branch's navigator) and a pager built
// before its window shows: once shown, only the page on screen is shown, and
// Tab from its control never goes to a page beside the window.
TEST(HomePagerTest, PagesOffScreenAreHiddenAndOutOfTheTabChain) {
    QWidget window;
    window.resize(400, 300);
    QWidget maker;  // where the pages were made
    QList<QWidget*> pages;
    QList<QPushButton*> buttons;
    for (int i = 0; i < 3; ++i) {
        auto* page = new QWidget(&maker);
        auto* button = new QPushButton(QStringLiteral("Pagina %1").arg(i), page);
        button->setFocusPolicy(Qt::StrongFocus);
        buttons << button;
        pages << page;
    }
    auto* pager = new HomePager(pages, 1, &window);
    pager->resize(400, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_FALSE(pages[0]->isVisible());
    EXPECT_TRUE(pages[1]->isVisible());
    EXPECT_FALSE(pages[2]->isVisible());
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    buttons[1]->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(buttons[1]->hasFocus());
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), buttons[1]) << "Tab " << i + 1;
    }
    // A move brings the next page in and takes the old one out.
    pager->jumpToPage(2);
    EXPECT_FALSE(pages[1]->isVisible());
    EXPECT_TRUE(pages[2]->isVisible());
}

// A page that has been on screen keeps its size off screen (a new size would
// make the hidden page lay itself out for a width it is not shown at); it
// takes the pager's size when it comes back. A page never shown follows the pager.
TEST(HomePagerTest, APageOffScreenKeepsItsSizeUntilItComesBack) {
    QWidget window;
    window.resize(800, 300);
    QList<QWidget*> pages;
    for (int i = 0; i < 3; ++i) pages << new QWidget();
    auto* pager = new HomePager(pages, 0, &window);
    pager->setGeometry(0, 0, 800, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_EQ(pages[0]->width(), 800);
    pager->jumpToPage(1);
    ASSERT_EQ(pages[1]->width(), 800);
    pager->setGeometry(0, 0, 400, 300);
    EXPECT_EQ(pages[1]->width(), 400) << "the page on screen follows the pager";
    EXPECT_EQ(pages[0]->width(), 800) << "the page off screen keeps its size";
    EXPECT_EQ(pages[2]->width(), 400) << "a page never shown follows the pager";
    EXPECT_FALSE(pages[0]->testAttribute(Qt::WA_PendingResizeEvent)) << "nothing waits in the hidden page";
    pager->jumpToPage(0);
    EXPECT_TRUE(pages[0]->isVisible());
    EXPECT_EQ(pages[0]->size(), QSize(400, 300)) << "back on screen, the page has the pager's size";
    EXPECT_EQ(pages[0]->pos(), QPoint(0, 0));
    EXPECT_EQ(pages[1]->width(), 400);
}
