// The bottom navigation: the action button per tab, the quick actions and
// their double-tap guard, closing them, compact tabs, the height it takes,
// and which labels translate.

#include "widgets/shell/app_bottom_nav.h"

#include "config/window_metrics.h"
#include "icons/app_glyph.h"
#include "l10n/app_lang.h"
#include "support/animation_time.h"
#include "support/test_util.h"
#include "widgets/glass.h"
#include "widgets/overlay_fixture.h"
#include "widgets/overlay_host.h"

#include <QAccessible>
#include <QTest>
#include <cstdlib>

namespace {

// Puts a bar in a test window, records what its callbacks report in two lists, and drives it by
// pressing its button and tabs. Pressing the action button opens an overlay that is found through
// the static openQuickActions() and holds a second bar, the copy, which takes the taps while it is
// up. Two kinds of time matter: the fixture's clock, which the guard against double taps reads,
// and the animation time, which some tests step by hand. A test that opens the overlay again first
// closes it, lets it settle and moves the clock past the guard's 500 ms.
class AppBottomNavTest : public testsupport::OverlayWindowTest {
protected:
    void SetUp() override {
        OverlayWindowTest::SetUp();
        // The guard is process-wide; every test's clock starts from the same time.
        AppBottomNav::_resetQuickActionsGuard();
    }
    // An overlay left open by a test is closed and allowed to finish while the window still
    // exists. openQuickActions() is static, so a leftover one would otherwise be seen by the next
    // test.
    void TearDown() override {
        if (QuickActionsOverlay* open = AppBottomNav::openQuickActions()) open->close();
        settle();
        OverlayWindowTest::TearDown();
    }
    // Makes a shown bar along the window's bottom edge, with the given tab selected. Its geometry
    // is taken from the window's size at this moment, so a test that needs another size resizes
    // first. The window is the parent and deletes the bar unless the test does so earlier.
    AppBottomNav* bar(int index) {
        auto* b = new AppBottomNav(
            index, [this](int i) { tabs << i; }, [this](const QString& k) { keys << k; }, false, window.get());
        b->setGeometry(0, window->height() - b->height(), window->width(), b->height());
        b->show();
        return b;
    }
    QList<int> tabs;
    QStringList keys;
};

// The guard counts from the last opening, not from the last tap. The press at 300 ms is refused
// and doesn't restart it: the press at 500 ms comes only 200 ms after the refused one and still
// opens. Exactly 500 ms is already enough.
TEST_F(AppBottomNavTest, TwoTapsWithin500MsOpenTheQuickActionsOnce) {
    AppBottomNav* nav = bar(0);
    nav->pressAction();
    QuickActionsOverlay* first = AppBottomNav::openQuickActions();
    ASSERT_TRUE(first);
    // Closed first, so that an overlay still on screen can't be what holds back the next press.
    first->close();
    settle();
    clock.advance(300);
    nav->pressAction();
    EXPECT_EQ(AppBottomNav::openQuickActions(), nullptr) << "300 ms after the last opening";
    clock.advance(200);
    nav->pressAction();
    EXPECT_NE(AppBottomNav::openQuickActions(), nullptr) << "500 ms after it";
    EXPECT_TRUE(keys.isEmpty());
}

TEST_F(AppBottomNavTest, OnTheCommunityTabTheButtonStartsAPost) {
    AppBottomNav* nav = bar(2);
    nav->pressAction();
    EXPECT_EQ(keys, QStringList{QStringLiteral("create_post")});
    EXPECT_EQ(AppBottomNav::openQuickActions(), nullptr);
}

TEST_F(AppBottomNavTest, AnActionClosesTheOverlayThenSendsItsKey) {
    AppBottomNav* nav = bar(0);
    nav->pressAction();
    QuickActionsOverlay* overlay = AppBottomNav::openQuickActions();
    ASSERT_TRUE(overlay);
    ASSERT_EQ(overlay->actionWidgets().size(), 7);
    EXPECT_TRUE(overlay->barCopy()->isOverlayOpen());
    QWidget* weight = nullptr;
    for (QWidget* w : overlay->actionWidgets())
        if (w->objectName() == QStringLiteral("quickAction_log_weight")) weight = w;
    ASSERT_TRUE(weight);
    QTest::mouseClick(weight, Qt::LeftButton);
    // The overlay is closing as soon as the click returns, but the key comes later, so the test
    // has to wait for it.
    EXPECT_TRUE(overlay->isClosing());
    ASSERT_TRUE(testsupport::waitUntil([&] { return !keys.isEmpty(); }));
    EXPECT_EQ(keys, QStringList{QStringLiteral("log_weight")});
}

TEST_F(AppBottomNavTest, OpenQuickActionsStandAboveTheBarAndInsideTheWindow) {
    testsupport::AnimationTime time;
    for (const QSize size : {QSize(1000, 700), QSize(1440, 900)}) {
        SCOPED_TRACE(size.width());
        window->resize(size);
        AppBottomNav* nav = bar(0);
        nav->pressAction();
        QuickActionsOverlay* overlay = AppBottomNav::openQuickActions();
        ASSERT_TRUE(overlay);
        // The 50 ms extra carry the opening past its end. The boxes are read only at progress 1,
        // because on the way up the actions aren't yet in their final places.
        ASSERT_TRUE(time.advance(QuickActionsOverlay::kMs + 50));
        ASSERT_DOUBLE_EQ(overlay->progress(), 1.0);
        // The copy's box is mapped into the overlay's coordinates, so it can be compared with the
        // geometry of the actions.
        const QRect barBox(overlay->barCopy()->mapTo(overlay, QPoint(0, 0)), overlay->barCopy()->size());
        for (QWidget* action : overlay->actionWidgets()) {
            SCOPED_TRACE(action->objectName().toStdString());
            EXPECT_TRUE(action->isVisible());
            EXPECT_LE(action->geometry().bottom(), barBox.top()) << "under the bar";
            EXPECT_GE(action->geometry().top(), 0) << "above the window";
        }
        overlay->close();
        ASSERT_TRUE(time.advance(QuickActionsOverlay::kMs + 50));
        settle();
        delete nav;
        // 600 ms is more than the guard's 500, so the next size can open the overlay again.
        clock.advance(600);
    }
}

// The pills are drawn over the whole of their boxes: those keep the page's
// margin from both sides of the window, and the quick actions still rise
// straight above the button.
TEST_F(AppBottomNavTest, TheBarKeepsThePagesMarginFromTheWindowsSidesAndItsActionsRiseAboveTheButton) {
    testsupport::AnimationTime time;
    for (const QSize size : {QSize(1000, 700), QSize(1440, 900), QSize(600, 800)}) {
        SCOPED_TRACE(size.width());
        window->resize(size);
        AppBottomNav* nav = bar(0);
        settle();
        // Only direct children count; a pill nested deeper in the bar would otherwise upset the
        // count of two.
        const QList<GlassPill*> pills = nav->findChildren<GlassPill*>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_EQ(pills.size(), 2) << "the tabs and the button";
        for (GlassPill* pill : pills) {
            const QRect drawn(pill->mapTo(window.get(), QPoint(0, 0)), pill->size());
            EXPECT_GE(drawn.left(), px(AppBottomNav::kPageMargin)) << drawn.left();
            // Uses left plus width because QRect::right() is one pixel less than the real edge.
            EXPECT_LE(drawn.left() + drawn.width(), size.width() - px(AppBottomNav::kPageMargin)) << drawn.left() + drawn.width();
        }
        const QRect button(nav->actionButton()->mapTo(window.get(), QPoint(0, 0)), nav->actionButton()->size());
        EXPECT_TRUE(QRect(QPoint(0, 0), size).contains(button));
        nav->pressAction();
        QuickActionsOverlay* overlay = AppBottomNav::openQuickActions();
        ASSERT_TRUE(overlay);
        ASSERT_TRUE(time.advance(QuickActionsOverlay::kMs + 50));
        for (QWidget* action : overlay->actionWidgets()) {
            SCOPED_TRACE(action->objectName().toStdString());
            // The round end of each action (54 px) over the button's middle.
            const int circleMiddle = action->mapTo(window.get(), QPoint(action->width(), 0)).x() - px(27);
            EXPECT_LE(std::abs(circleMiddle - button.center().x()), px(4)) << circleMiddle << " / " << button.center().x();
        }
        overlay->close();
        ASSERT_TRUE(time.advance(QuickActionsOverlay::kMs + 50));
        settle();
        delete nav;
        clock.advance(600);
    }
}

TEST_F(AppBottomNavTest, TheCopysTabAndButtonAndTheDimmedPageCloseTheOverlay) {
    AppBottomNav* nav = bar(0);
    // A tab of the copy: closes, then the page's tab callback.
    nav->pressAction();
    QuickActionsOverlay* overlay = AppBottomNav::openQuickActions();
    ASSERT_TRUE(overlay);
    // The tap goes to the copy's tab, not the one in the bar beneath. The overlay begins to close
    // at once and the index is reported afterwards, exactly once.
    static_cast<BottomNavTab*>(overlay->barCopy()->tabs()[1])->activate();
    EXPECT_TRUE(overlay->isClosing());
    ASSERT_TRUE(testsupport::waitUntil([&] { return !tabs.isEmpty(); }));
    EXPECT_EQ(tabs, QList<int>{1});
    settle();
    // The copy's button (a close icon).
    clock.advance(600);
    nav->pressAction();
    overlay = AppBottomNav::openQuickActions();
    ASSERT_TRUE(overlay);
    overlay->barCopy()->pressAction();
    // openQuickActions() is already null when the press returns, before settle() has run, so
    // callers needn't wait to see the overlay as closed.
    EXPECT_EQ(AppBottomNav::openQuickActions(), nullptr);
    settle();
    // The dimmed page.
    clock.advance(600);
    nav->pressAction();
    overlay = AppBottomNav::openQuickActions();
    ASSERT_TRUE(overlay);
    clickAt(QPoint(100, 100));
    EXPECT_EQ(AppBottomNav::openQuickActions(), nullptr);
    // None of the three ways of closing may send an action's key.
    EXPECT_TRUE(keys.isEmpty());
}

// The round action button is a push button named after what it does now:
// the quick actions, a new post on the compose tab, closing the open layer.
TEST_F(AppBottomNavTest, TheActionButtonIsNamedAfterWhatItDoes) {
    const struct {
        int tab;
        bool openFirst;
        const char* name;
    } cases[] = {{0, false, "Azioni rapide"}, {1, false, "Azioni rapide"}, {2, false, "Nuovo post"}, {0, true, "Chiudi"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AppBottomNav* nav = bar(c.tab);
        QWidget* button = nav->findChild<QWidget*>(QStringLiteral("bottomNavAction"));
        if (c.openFirst) {
            nav->pressAction();
            QuickActionsOverlay* open = AppBottomNav::openQuickActions();
            ASSERT_TRUE(open);
            QWidget* copy = open->findChild<QWidget*>(QStringLiteral("appBottomNavCopy"));
            ASSERT_TRUE(copy);
            // Both bars give their button the same object name, so the search starts inside the
            // copy; from the overlay's owner the name alone wouldn't tell them apart.
            button = copy->findChild<QWidget*>(QStringLiteral("bottomNavAction"));
        }
        ASSERT_TRUE(button);
        QAccessibleInterface* told = QAccessible::queryAccessibleInterface(button);
        ASSERT_TRUE(told);
        EXPECT_EQ(told->role(), QAccessible::Button);
        EXPECT_EQ(told->text(QAccessible::Name), QString::fromUtf8(c.name));
        ASSERT_TRUE(told->actionInterface());
        EXPECT_TRUE(told->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        // Only the last case has an overlay to close; in the others the button's name is read
        // without pressing it.
        if (QuickActionsOverlay* open = AppBottomNav::openQuickActions()) open->close();
        settle();
        clock.advance(600);
        delete nav;
    }
}

// Takes the two widths on either side of the limit: at 379 a tab is compact and 56 wide, at 380 it
// isn't and is 64 wide.
TEST_F(AppBottomNavTest, TabsAreCompactBelow380AndEveryTapReportsItsIndex) {
    for (const auto& [width, compact] : {std::pair{379, true}, std::pair{380, false}}) {
        window->resize(width, 600);
        AppBottomNav* nav = bar(0);
        nav->resize(width, nav->height());
        QCoreApplication::processEvents();
        auto* tab = static_cast<BottomNavTab*>(nav->tabs()[0]);
        EXPECT_EQ(tab->isCompact(), compact) << width;
        EXPECT_EQ(tab->width(), compact ? 56 : 64) << width;
        delete nav;
    }
    window->resize(800, 600);
    AppBottomNav* nav = bar(3);
    static_cast<BottomNavTab*>(nav->tabs()[3])->activate();
    EXPECT_EQ(tabs, QList<int>{3}) << "a tap on the selected tab still reports it";
}

TEST_F(AppBottomNavTest, ATabIsWideEnoughForItsWholeLabelAndACutOneKeepsItInTheTooltip) {
    struct Case {
        const char* label;
        bool compact;
        bool selected;
    } cases[] = {{"Home", false, false},        {"Community", false, true},     {"Community", true, false},
                 {"Allenamenti", false, false}, {"Allenamenti", true, true},    {"Impostazioni", false, true},
                 {"Impostazioni", true, false}, {"Nutrizionista", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString label = QString::fromUtf8(c.label);
        // The tab lives on the stack with the window as its parent. It goes at the end of each
        // round, which also takes it out of the window's children, so it isn't deleted twice.
        BottomNavTab tab(NavIcons::home, label, 0, window.get());
        tab.setCompact(c.compact);
        tab.setSelected(c.selected);
        tab.show();
        QCoreApplication::processEvents();
        EXPECT_GE(tab.width(), c.compact ? 56 : 64);
        EXPECT_EQ(tab.shownLabel(), label) << "drawn at " << tab.width() << " px";
        EXPECT_TRUE(tab.toolTip().isEmpty());
        EXPECT_EQ(tab.accessibleName(), label);
        // A bar too narrow for it cuts the label, and the whole word stays
        // in the tooltip and the accessible name.
        tab.setFixedWidth(px(20));
        QCoreApplication::processEvents();
        EXPECT_TRUE(tab.shownLabel().endsWith(QChar(0x2026))) << tab.shownLabel().toStdString();
        EXPECT_EQ(tab.toolTip(), label);
        EXPECT_EQ(tab.accessibleName(), label);
    }
}

// The pills with their room under them (76) and the bar's bottom margin (16).
TEST(AppBottomNavHeight, NinetyTwoAboveTheBottomInset) {
    EXPECT_DOUBLE_EQ(AppBottomNav::heightFor(0, 1), 92);
    // The inset is divided by the second argument, the pixel ratio, before it is added: 34 / 2 =
    // 17, and 92 + 17 = 109.
    EXPECT_DOUBLE_EQ(AppBottomNav::heightFor(34, 2), 109);
    // Without a widget there is no inset to read, and the height is the plain 92.
    EXPECT_DOUBLE_EQ(AppBottomNav::heightOf(nullptr), 92);
}

TEST_F(AppBottomNavTest, OnlyTheDietLabelTranslates) {
    testsupport::ScopedLanguage english(QStringLiteral("client"), QStringLiteral("en"));
    AppBottomNav* nav = bar(0);
    QStringList labels;
    for (QWidget* t : nav->tabs()) labels << static_cast<BottomNavTab*>(t)->label();
    // In English only the second tab changes; "Profilo" stays Italian, as does the first quick
    // action's "Accesso" below.
    EXPECT_EQ(labels, (QStringList{"Home", "Diet", "Community", "Profilo"}));
    EXPECT_EQ(AppBottomNav::fabActions()[0].label, QStringLiteral("Accesso"));
}

TEST_F(AppBottomNavTest, AShownBarHoldsTheTiltUntilItGoes) {
    // The counter belongs to a shared instance, so the test compares with the value it found
    // rather than with zero.
    const int before = NavTilt::instance().holders();
    AppBottomNav* nav = bar(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(NavTilt::instance().holders(), before + 1);
    delete nav;
    EXPECT_EQ(NavTilt::instance().holders(), before);
}

}  // namespace
