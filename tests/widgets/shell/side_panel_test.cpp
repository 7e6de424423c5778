// The desktop side panel: one panel per process, switching and its
// directions, conversations, closing, the width and its bounds, dialogs
// inside it, the tab strip per role, and what closes it from outside.

#include "widgets/shell/side_panel.h"

#include "config/desktop_layout.h"
#include "core/prefs.h"
#include "core/router.h"
#include "support/animation_time.h"
#include "support/session_test.h"
#include "support/test_util.h"
#include "widgets/app_anim.h"
#include "widgets/app_dialogs.h"
#include "widgets/elided_label.h"
#include "widgets/overlay_host.h"
#include "widgets/shell/surface_openers.h"

#include <QAccessible>
#include <QBackingStore>
#include <QPaintEngine>
#include <QApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>
#include <variant>

namespace {

// Pending<void> is not a thing: the first opener's end is watched through a wrapper.
QCoro::Task<bool> ended(QCoro::Task<void> t) {
    co_await std::move(t);
    co_return true;
}

// A page in two colours (left of x = 620 and from it) that counts its paints.
class PaintCountingPage : public QWidget {
public:
    using QWidget::QWidget;
    static constexpr int kSplit = 620;
    static QColor left() { return QColor(200, 120, 40); }
    static QColor right() { return QColor(40, 160, 220); }
    int paints = 0;
    // Paints into something other than the window's drawn image (a picture of the page).
    int drawnElsewhere = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        ++paints;
        QPainter p(this);
        QBackingStore* store = window()->backingStore();
        if (!store || p.paintEngine()->paintDevice() != store->paintDevice()) ++drawnElsewhere;
        p.fillRect(QRect(0, 0, kSplit, height()), left());
        p.fillRect(QRect(kSplit, 0, width() - kSplit, height()), right());
    }
};

// `seen` is `page` under a black dim: every channel scaled by one factor,
// between the full dim (54 %) and none.
void expectDimmed(const QColor& seen, const QColor& page) {
    const double r = seen.red() / double(page.red());
    const double g = seen.green() / double(page.green());
    const double b = seen.blue() / double(page.blue());
    EXPECT_NEAR(r, g, 0.03) << seen.name().toStdString();
    EXPECT_NEAR(r, b, 0.03) << seen.name().toStdString();
    EXPECT_GE(r, 0.44);
    EXPECT_LT(r, 0.99) << "the page is dimmed";
}

class SidePanelTest : public testsupport::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        desktopSidePanelWidth().setValue(420);
        desktopSidebarWidth().setValue(240);
        window = std::make_unique<QWidget>();
        window->resize(1000, 700);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), testsupport::kWaitMs));
    }
    void TearDown() override {
        if (SidePanelHostView* open = openSidePanelHost()) open->close();
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The openers waiting for a panel that went resume from the event loop.
        QCoreApplication::processEvents();
        desktopSidePanelWidth().setValue(420);
        SessionTest::TearDown();
    }
    core::ProviderContainer& c() { return session->container(); }
    SidePanelHostView* open(SidePanel kind, std::optional<QJsonObject> chat = std::nullopt) {
        testsupport::start(ended(showSidePanelHost(window.get(), c(), kind, chat)), firstDone);
        QCoreApplication::processEvents();
        return openSidePanelHost();
    }
    testsupport::Pending<bool> firstDone;
    std::unique_ptr<QWidget> window;
};

}  // namespace

// The width for a stored width, window and sidebar.
TEST(SidePanelWidth, StaysWithin340And720AndLeaves64BesideTheSidebar) {
    struct Case {
        double stored, window, sidebar, expected;
    } cases[] = {
        {420, 1000, 240, 420},   // the stored width fits
        {900, 1000, 240, 696},   // 1000 - 240 - 64
        {100, 1000, 240, 340},   // never below 340
        {420, 600, 240, 340},    // a narrow window still gets 340
        {700, 1440, 240, 700},   // room for it
        {800, 1440, 240, 720},   // never above 720
    };
    for (const Case& tc : cases) {
        EXPECT_DOUBLE_EQ(sidePanelWidthFor(tc.stored, tc.window, tc.sidebar), tc.expected)
            << tc.stored << " in " << tc.window;
    }
}

TEST(SidePanelNames, KindsPrintAndTitleAsTheirValues) {
    EXPECT_EQ(sidePanelName(SidePanel::notifiche), QStringLiteral("SidePanel.notifiche"));
    EXPECT_EQ(sidePanelName(SidePanel::chat), QStringLiteral("SidePanel.chat"));
    EXPECT_EQ(sidePanelTitle(SidePanel::chat), QStringLiteral("Messaggi"));
    EXPECT_EQ(sidePanelTitle(SidePanel::veyla), QStringLiteral("Veyla"));
    EXPECT_EQ(sidePanelChatKey(QJsonObject{{"id", 42}}), QStringLiteral("42"));
    EXPECT_EQ(sidePanelChatKey(QJsonObject{{"conversation_id", "c-9"}}), QStringLiteral("c-9"));
    EXPECT_EQ(sidePanelChatKey(std::nullopt), QString());
    EXPECT_FALSE(sidePanelChatKey(QJsonObject{{"name", "x"}}).isEmpty());
}

TEST_F(SidePanelTest, OnePanelSwitchesForwardToAConversationAndBackFromTheLeft) {
    testsupport::Pending<bool> done;
    testsupport::start(ended(showSidePanelHost(window.get(), c(), SidePanel::notifiche)), done);
    QCoreApplication::processEvents();
    SidePanelHostView* panel = openSidePanelHost();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->titleLabel()->fullText(), QStringLiteral("Notifiche"));

    // Asking for other kinds while it is open: the same panel switches, the callers end at once.
    testsupport::Pending<bool> second;
    testsupport::start(ended(showSidePanelHost(window.get(), c(), SidePanel::messaggi)), second);
    ASSERT_TRUE(testsupport::waitUntil([&] { return second.done; }));
    EXPECT_EQ(openSidePanelHost(), panel);
    EXPECT_EQ(panel->current(), SidePanel::messaggi);
    EXPECT_TRUE(panel->lastSwitchForward()) << "0 to 1";

    testsupport::Pending<bool> chat;
    testsupport::start(ended(openSidePanelChat(window.get(), c(), QJsonObject{{"id", "c-11"}})), chat);
    ASSERT_TRUE(testsupport::waitUntil([&] { return chat.done; }));
    EXPECT_EQ(panel->current(), SidePanel::chat);
    EXPECT_TRUE(panel->lastSwitchForward()) << "1 to 6";
    EXPECT_EQ(panel->contentKey(), QStringLiteral("SidePanel.chat/c-11"));
    EXPECT_EQ(panel->titleLabel()->fullText(), QStringLiteral("Messaggi"));

    // The same conversation again: nothing changes; another one comes from the left.
    QWidget* body = panel->body();
    panel->openChat(QJsonObject{{"id", "c-11"}});
    EXPECT_EQ(panel->body(), body);
    panel->openChat(QJsonObject{{"id", "c-12"}});
    EXPECT_NE(panel->body(), body);
    EXPECT_FALSE(panel->lastSwitchForward());
    panel->switchTo(SidePanel::messaggi);
    EXPECT_FALSE(panel->lastSwitchForward()) << "6 back to 1";
    EXPECT_FALSE(done.done) << "the first opener waits for the panel to close";

    panel->close();
    ASSERT_TRUE(testsupport::waitUntil([&] { return done.done; }));
    EXPECT_EQ(openSidePanelHost(), nullptr);
}

TEST_F(SidePanelTest, TheKindShownAndAChatWithoutConversationChangeNothingOrShowTheInbox) {
    SidePanelHostView* panel = open(SidePanel::chat);
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->current(), SidePanel::messaggi) << "chat without a conversation shows the inbox";
    QWidget* body = panel->body();
    panel->switchTo(SidePanel::messaggi);
    EXPECT_EQ(panel->body(), body);
    panel->switchTo(SidePanel::chat);
    EXPECT_EQ(panel->current(), SidePanel::messaggi);
    // Closing: a second close does nothing, requests are dropped.
    panel->close();
    panel->switchTo(SidePanel::veyla);
    EXPECT_EQ(openSidePanelHost(), nullptr);
    EXPECT_FALSE(closeSidePanelHost().has_value()) << "nothing to close";
}

TEST_F(SidePanelTest, TheNeutralBodyNamesNoClassAndTheScopeReachesTheHost) {
    // The gym challenges have no page of their own yet: the panel shows the neutral body.
    SidePanelHostView* panel = open(SidePanel::sfide);
    ASSERT_TRUE(panel);
    QWidget* body = panel->body();
    ASSERT_TRUE(body);
    EXPECT_EQ(body->property("surfaceName").toString(), QStringLiteral("OwnerGymChallengesScreen"));
    for (QLabel* l : body->findChildren<QLabel*>()) EXPECT_FALSE(l->text().contains(QStringLiteral("Screen")));
    SidePanelHostScope* scope = SidePanelHostScope::maybeOf(body);
    ASSERT_TRUE(scope);
    scope->switchTo(SidePanel::notifiche);
    EXPECT_EQ(panel->current(), SidePanel::notifiche);
    EXPECT_EQ(SidePanelHostScope::maybeOf(window.get()), nullptr);
    // closeHostSurface closes the panel when docked.
    closeHostSurface(panel->body());
    EXPECT_EQ(openSidePanelHost(), nullptr);
}

TEST_F(SidePanelTest, DraggingTheEdgeStopsAt696And340AndEveryChangeIsStored) {
    SidePanelHostView* panel = open(SidePanel::notifiche);
    ASSERT_TRUE(panel);
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(panel->panelWidth(), 420);
    EXPECT_EQ(panel->panel()->width(), 420);
    EXPECT_EQ(panel->geometry().left(), 240) << "the panel lies from the sidebar's edge";
    panel->dragWidthBy(500);
    EXPECT_DOUBLE_EQ(desktopSidePanelWidth().value(), 696);
    EXPECT_DOUBLE_EQ(session->prefs->getDouble(QStringLiteral("desktop_side_panel_width")).value_or(0), 696);
    panel->dragWidthBy(-1000);
    EXPECT_DOUBLE_EQ(desktopSidePanelWidth().value(), 340);
    EXPECT_DOUBLE_EQ(session->prefs->getDouble(QStringLiteral("desktop_side_panel_width")).value_or(0), 340);
    // A drag through the handle itself moves the width too.
    QWidget* handle = panel->resizeHandle();
    const QPoint at = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, at);
    QTest::mouseMove(handle, at + QPoint(30, 0));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, at + QPoint(30, 0));
    EXPECT_DOUBLE_EQ(desktopSidePanelWidth().value(), 370);
}

TEST(SidePanelRestore, AStoredWidthIsClampedAndAMissingOneKeeps420) {
    const QString path = testsupport::freshDir(QStringLiteral("panel-prefs")) + QStringLiteral("/p.ini");
    core::Prefs prefs(path);
    for (const auto& [stored, expected] : {std::pair{900.0, 720.0}, std::pair{100.0, 340.0}, std::pair{500.0, 500.0}}) {
        desktopSidePanelWidth().setValue(420);
        prefs.setDouble(QStringLiteral("desktop_side_panel_width"), stored);
        restoreSidePanelWidth(prefs);
        EXPECT_DOUBLE_EQ(desktopSidePanelWidth().value(), expected) << stored;
    }
    prefs.remove(QStringLiteral("desktop_side_panel_width"));
    desktopSidePanelWidth().setValue(420);
    restoreSidePanelWidth(prefs);
    EXPECT_DOUBLE_EQ(desktopSidePanelWidth().value(), 420);
}

TEST_F(SidePanelTest, ADialogOpenedInsideStaysInsideThePanel) {
    SidePanelHostView* panel = open(SidePanel::messaggi);
    ASSERT_TRUE(panel);
    auto* content = new QLabel(QStringLiteral("Eliminare?"));
    testsupport::Pending<std::optional<bool>> answer;
    testsupport::start(showAppDialog<bool>(panel->body(), QStringLiteral("Conferma"), content), answer);
    QCoreApplication::processEvents();
    EXPECT_TRUE(panel->panel()->isAncestorOf(content)) << "the dialog lives in the panel's own overlay";
    EXPECT_EQ(openSidePanelHost(), panel);
    OverlayRoute::pop(content);
    ASSERT_TRUE(testsupport::waitUntil([&] { return answer.done; }));
}

TEST_F(SidePanelTest, TheScrimClosesItAndTheSidebarStaysUsable) {
    SidePanelHostView* panel = open(SidePanel::notifiche);
    ASSERT_TRUE(panel);
    QCoreApplication::processEvents();
    // A widget under the sidebar strip (x < 240) still gets its clicks.
    auto* sidebarButton = new QWidget(window.get());
    sidebarButton->setGeometry(10, 10, 100, 40);
    sidebarButton->show();
    OverlayHost::of(window.get())->raise();
    EXPECT_EQ(window->childAt(QPoint(50, 30)), sidebarButton);
    // A tap on the scrim (right of the panel) closes it.
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, QPoint(900, 300));
    QCoreApplication::processEvents();
    EXPECT_EQ(openSidePanelHost(), nullptr);
}

TEST_F(SidePanelTest, APageOnTheRootNavigatorClosesItAndARouterLessOneDoesNot) {
    core::Navigator root(nullptr, window.get());
    root.setGeometry(window->rect());
    root.show();
    root.pushPage(new QLabel(QStringLiteral("base")));
    installSidePanelHostNavigatorObserver(&root);
    SidePanelHostView* panel = open(SidePanel::notifiche);
    ASSERT_TRUE(panel);
    // A page pushed inside the panel: the panel stays.
    panel->navigator()->pushPage(new QLabel(QStringLiteral("inside")));
    EXPECT_EQ(openSidePanelHost(), panel);
    root.pushPage(new QLabel(QStringLiteral("page")));
    EXPECT_EQ(openSidePanelHost(), nullptr);
    // The opener that waits for the panel ends too, though the navigator waited on it as well.
    EXPECT_TRUE(testsupport::waitUntil([&] { return firstDone.done; }));
}

TEST_F(SidePanelTest, TheTabStripFollowsTheRoleAndShowsADotForCounts) {
    using Tabs = QList<SidePanelSwitcher::Tab>;
    auto kinds = [](const Tabs& tabs) {
        QList<SidePanel> out;
        for (const auto& t : tabs) out << t.kind;
        return out;
    };
    EXPECT_EQ(kinds(SidePanelSwitcher::tabsForRole(QStringLiteral("owner"), 0, 0, 0)),
              (QList<SidePanel>{SidePanel::notifiche, SidePanel::messaggi, SidePanel::sfide, SidePanel::veyla}));
    EXPECT_EQ(SidePanelSwitcher::tabsForRole(QStringLiteral("owner"), 0, 0, 0)[2].icon, QStringLiteral("_trophy"));
    EXPECT_EQ(kinds(SidePanelSwitcher::tabsForRole(QStringLiteral("trainer"), 0, 0, 2)),
              (QList<SidePanel>{SidePanel::notifiche, SidePanel::messaggi, SidePanel::richieste, SidePanel::veyla}));
    EXPECT_EQ(kinds(SidePanelSwitcher::tabsForRole(QStringLiteral("client"), 0, 0, 0)),
              (QList<SidePanel>{SidePanel::notifiche, SidePanel::messaggi, SidePanel::amici, SidePanel::veyla}));
    EXPECT_EQ(SidePanelSwitcher::tabsForRole(QStringLiteral("trainer"), 0, 0, 2)[2].count, 2);

    // The strip of a signed-in client: messages selected while a chat is shown.
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.client")));
    SidePanelHostView* panel = open(SidePanel::chat, QJsonObject{{"id", "c-11"}});
    ASSERT_TRUE(panel);
    SidePanelSwitcher* strip = panel->switcher();
    ASSERT_TRUE(testsupport::waitUntil([&] { return strip->tabs().size() == 4; }));
    // The demo client has unread messages: the messages tab gets its dot once the count arrives.
    ASSERT_TRUE(testsupport::waitUntil([&] { return strip->tabs()[1].count > 0; }));
    // Tapping "Amici" in the strip switches the panel.
    QWidget* friends = nullptr;
    for (QWidget* w : strip->tabWidgets())
        if (w->objectName() == QStringLiteral("sidePanelTab_amici")) friends = w;
    ASSERT_TRUE(friends);
    // For a screen reader the strip is a tab list: the shown panel's tab is
    // selected (not read as disabled), a tab with a count says it.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(strip)->role(), QAccessible::PageTabList);
    QWidget* messages = nullptr;
    for (QWidget* w : strip->tabWidgets())
        if (w->objectName() == QStringLiteral("sidePanelTab_messaggi")) messages = w;
    ASSERT_TRUE(messages);
    QAccessibleInterface* tab = QAccessible::queryAccessibleInterface(messages);
    EXPECT_EQ(tab->role(), QAccessible::PageTab);
    EXPECT_TRUE(tab->state().selected);
    EXPECT_FALSE(tab->state().disabled) << "the shown tab read as disabled";
    EXPECT_EQ(tab->text(QAccessible::Name), QStringLiteral("Messaggi, ") + QString::number(strip->tabs()[1].count));
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(friends)->state().selected);
    QTest::mouseClick(friends, Qt::LeftButton);
    EXPECT_EQ(panel->current(), SidePanel::amici);
}

// A strip made while counts are known (a client with unread messages)
// builds its tabs once, not once more for each count it reads.
TEST_F(SidePanelTest, AStripMadeWithCountsKnownBuildsItsTabsOnce) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.client")));
    SidePanelHostView* panel = open(SidePanel::veyla);
    ASSERT_TRUE(panel);
    ASSERT_TRUE(testsupport::waitUntil([&] { return panel->switcher()->tabs().size() == 4 && panel->switcher()->tabs()[1].count > 0; }));

    SidePanelSwitcher strip(SidePanel::veyla, c());
    int built = 0;
    for (QWidget* w : strip.findChildren<QWidget*>())
        if (w->objectName().startsWith(QStringLiteral("sidePanelTab_"))) ++built;
    EXPECT_EQ(strip.tabs().size(), 4);
    EXPECT_GT(strip.tabs()[1].count, 0) << "the messages' count is read at once";
    EXPECT_EQ(built, strip.tabs().size()) << "tabs built and dropped while the strip was made";
}

// A tab says what it opens: its name whole under its icon, inside the tab,
// and the dot of a count on the icon's corner; at the panel's narrowest too.
void expectTabFaceReads(const SidePanelSwitcher::Tab& tab, const QSizeF& size) {
    SCOPED_TRACE(sidePanelTitle(tab.kind).toStdString());
    const SidePanelSwitcher::TabFace face = SidePanelSwitcher::tabFace(tab, size);
    EXPECT_EQ(face.label, sidePanelTitle(tab.kind));
    EXPECT_LE(QFontMetricsF(face.font).horizontalAdvance(face.label), face.labelBox.width());
    const QRectF inside(QPointF(0, 0), size);
    EXPECT_TRUE(inside.contains(face.labelBox)) << face.labelBox.bottom() << " in " << size.height();
    EXPECT_TRUE(inside.contains(face.icon));
    EXPECT_LE(face.icon.bottom(), face.labelBox.top()) << "the name under the icon";
    EXPECT_EQ(face.dot.isEmpty(), tab.count == 0);
    if (tab.count > 0) { EXPECT_TRUE(face.icon.adjusted(-6, -6, 6, 6).contains(face.dot.center())) << "the dot on its icon"; }
}

TEST_F(SidePanelTest, EveryTabShowsItsNameWholeUnderItsIconAndItsDotOnTheIcon) {
    // The narrowest panel, for every role's strip: four tabs in 340 px.
    const double narrowest = (kSidePanelMinWidth - 16 - 3 * 4) / 4;
    for (const char* role : {"client", "trainer", "nutritionist", "owner", "staff"})
        for (const SidePanelSwitcher::Tab& tab : SidePanelSwitcher::tabsForRole(QLatin1String(role), 2, 1, 3))
            expectTabFaceReads(tab, QSizeF(narrowest, 46));

    // The strip a client sees, as laid out.
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.client")));
    SidePanelHostView* panel = open(SidePanel::notifiche);
    ASSERT_TRUE(panel);
    SidePanelSwitcher* strip = panel->switcher();
    ASSERT_TRUE(testsupport::waitUntil([&] { return strip->tabs().size() == 4 && strip->tabs()[1].count > 0; }));
    QCoreApplication::processEvents();
    const QList<QWidget*> tabs = strip->tabWidgets();
    ASSERT_EQ(tabs.size(), 4);
    for (int i = 0; i < tabs.size(); ++i) {
        EXPECT_TRUE(strip->rect().contains(tabs[i]->geometry())) << "tab " << i << " inside the strip";
        expectTabFaceReads(strip->tabs()[i], QSizeF(tabs[i]->size()));
    }
}

TEST_F(SidePanelTest, ATrainersStripShowsTheRequestsTabWithADotWhileRequestsWait) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.trainer")));
    SidePanelHostView* panel = open(SidePanel::notifiche);
    ASSERT_TRUE(panel);
    SidePanelSwitcher* strip = panel->switcher();
    ASSERT_TRUE(testsupport::waitUntil([&] { return strip->tabs().size() == 4; }));
    EXPECT_EQ(strip->tabs()[2].kind, SidePanel::richieste);
    ASSERT_TRUE(testsupport::waitUntil([&] { return strip->tabs()[2].count > 0; }))
        << "the demo trainer has requests waiting";
}

// The slide in and out: the page under the dim is drawn once, as the
// backdrop's picture, not again on each frame, and it looks as under the
// live dim; at the end the page is drawn live again and the backdrop goes.
TEST_F(SidePanelTest, WhileThePanelSlidesThePageUnderTheDimIsNotDrawnAgain) {
    AppAnim::setEnabled(true);
    testsupport::AnimationTime time;
    auto* page = new PaintCountingPage(window.get());
    page->setGeometry(window->rect());
    page->show();
    ASSERT_TRUE(time.advance(16));
    ASSERT_GT(page->paints, 0);

    SidePanelHostView* panel = open(SidePanel::notifiche);
    ASSERT_TRUE(panel);
    ASSERT_TRUE(time.advance(16));
    ASSERT_TRUE(panel->isSliding());
    const int opened = page->paints;
    for (int frame = 0; frame < 14; ++frame) ASSERT_TRUE(time.advance(16));
    ASSERT_TRUE(panel->isSliding()) << "the slide takes " << SidePanelHostView::kOpenMs << " ms";
    EXPECT_EQ(page->paints, opened) << "a frame of the slide drew the page under the dim again";
    QWidget* backdrop = panel->slideBackdrop();
    ASSERT_TRUE(backdrop);
    EXPECT_EQ(backdrop->parentWidget(), window.get());
    EXPECT_EQ(backdrop->geometry(), QRect(240, 0, 760, 700)) << "it covers the part of the window the panel's view lies on";
    {
        // What shows right of the sliding panel is the page's right part, dimmed.
        const QImage seen = window->grab().toImage();
        expectDimmed(seen.pixelColor(980, 650), PaintCountingPage::right());
    }
    for (int frame = 0; frame < 6; ++frame) ASSERT_TRUE(time.advance(16));
    ASSERT_FALSE(panel->isSliding());
    EXPECT_FALSE(panel->slideBackdrop());
    EXPECT_FALSE(window->findChild<QWidget*>(QStringLiteral("sidePanelBackdrop")));
    EXPECT_GT(page->paints, opened) << "open, the page is drawn live under the dim";
    expectDimmed(window->grab().toImage().pixelColor(980, 650), PaintCountingPage::right());

    panel->close();
    ASSERT_TRUE(time.advance(16));
    ASSERT_TRUE(panel->isSliding());
    const int closing = page->paints;
    for (int frame = 0; frame < 14; ++frame) ASSERT_TRUE(time.advance(16));
    EXPECT_EQ(page->paints, closing) << "a frame of the slide out drew the page under the dim again";
    EXPECT_TRUE(panel->slideBackdrop());
    for (int frame = 0; frame < 6; ++frame) ASSERT_TRUE(time.advance(16));
    ASSERT_TRUE(testsupport::waitUntil([&] { return firstDone.done; }));
    EXPECT_EQ(openSidePanelHost(), nullptr);
    EXPECT_FALSE(window->findChild<QWidget*>(QStringLiteral("sidePanelBackdrop")));
    ASSERT_TRUE(time.advance(16));
    EXPECT_EQ(window->grab().toImage().pixelColor(980, 650), PaintCountingPage::right()) << "closed, nothing dims the page";
    AppAnim::setEnabled(false);
}

// The slide's first step takes the backdrop's picture from the frame the
// window drew before it (the page, nothing of the panel yet): the page is
// drawn by that frame and not once more for the picture, and the picture is
// the page (under the backdrop's own dim). Over something shown above the
// panel's view the picture is drawn as before.
TEST_F(SidePanelTest, TheSlidesFirstStepCopiesThePageFromTheLastFrameInsteadOfDrawingIt) {
    AppAnim::setEnabled(true);
    testsupport::AnimationTime time;
    auto* page = new PaintCountingPage(window.get());
    page->setGeometry(window->rect());
    page->show();
    ASSERT_TRUE(testsupport::waitUntil([&] { return page->paints > 0; }));
    for (const bool coveredAbove : {false, true}) {
        SCOPED_TRACE(coveredAbove ? "a widget shown over the view" : "nothing over the view");
        const int before = page->paints;
        firstDone.reset();
        SidePanelHostView* panel = open(SidePanel::notifiche);
        ASSERT_TRUE(panel);
        QWidget* over = nullptr;
        if (coveredAbove) {
            // In the window's overlay, above the panel's view (as a toast lies).
            over = new QWidget(panel->parentWidget());
            over->setGeometry(QRect(panel->parentWidget()->mapFrom(window.get(), QPoint(900, 600)), QSize(40, 40)));
            over->show();
            over->raise();
        }
        // The view's first frame draws the page under it live.
        ASSERT_TRUE(testsupport::waitUntil([&] { return page->paints > before; }));
        const int drawnBefore = page->drawnElsewhere;
        ASSERT_FALSE(panel->slideBackdrop());
        ASSERT_TRUE(time.advance(16));
        ASSERT_TRUE(panel->isSliding());
        ASSERT_TRUE(panel->slideBackdrop());
        if (coveredAbove)
            EXPECT_EQ(page->drawnElsewhere, drawnBefore + 1) << "the picture is drawn";
        else
            EXPECT_EQ(page->drawnElsewhere, drawnBefore) << "the picture is copied, the page is not drawn for it";
        // What shows right of the sliding panel is the page's right part, dimmed, and left of the split its left.
        const QImage seen = panel->slideBackdrop()->grab().toImage();
        const QPoint leftPart = panel->slideBackdrop()->mapFrom(window.get(), QPoint(PaintCountingPage::kSplit - 40, 300));
        const QPoint rightPart = panel->slideBackdrop()->mapFrom(window.get(), QPoint(980, 300));
        expectDimmed(seen.pixelColor(leftPart), PaintCountingPage::left());
        expectDimmed(seen.pixelColor(rightPart), PaintCountingPage::right());
        for (int frame = 0; frame < 24 && panel->isSliding(); ++frame) ASSERT_TRUE(time.advance(16));
        ASSERT_FALSE(panel->isSliding());
        delete over;
        panel->close();
        for (int frame = 0; frame < 24 && openSidePanelHost(); ++frame) ASSERT_TRUE(time.advance(16));
        ASSERT_TRUE(testsupport::waitUntil([&] { return firstDone.done; }));
        ASSERT_EQ(openSidePanelHost(), nullptr);
    }
    AppAnim::setEnabled(false);
}

// A window that keeps the page still under its veil (the settings window)
// opened in the turn the panel starts to close: nothing of the panel shows
// under that picture, so its slide out neither draws the page for a
// backdrop nor has the page painted again; the panel still goes at the
// slide's end, and once the window goes the page shows live without it.
TEST_F(SidePanelTest, UnderAStillWindowOpenedAsItClosesTheSlideOutDrawsNothing) {
    AppAnim::setEnabled(true);
    struct MotionOff {
        ~MotionOff() { AppAnim::setEnabled(false); }
    } motionOff;
    testsupport::AnimationTime time;
    auto* page = new PaintCountingPage(window.get());
    page->setGeometry(window->rect());
    page->show();
    ASSERT_TRUE(testsupport::waitUntil([&] { return page->paints > 0; }));
    SidePanelHostView* panel = open(SidePanel::notifiche);
    ASSERT_TRUE(panel);
    for (int frame = 0; frame < 24 && panel->isSliding(); ++frame) ASSERT_TRUE(time.advance(16));
    ASSERT_FALSE(panel->isSliding());
    ASSERT_TRUE(testsupport::waitUntil([&] { return page->paints > 0 && !panel->slideBackdrop(); }));
    QCoreApplication::processEvents();
    const QPointer<SidePanelHostView> view(panel);
    // As a click on the settings entry does: the panel closes, the window opens.
    panel->close();
    OverlayHost* host = OverlayHost::of(window.get());
    auto* settings = new QWidget();
    settings->setAutoFillBackground(true);
    OverlayEntryOptions options;
    options.modal = true;
    options.dimColor = QColor(0, 0, 0, 158);
    options.stillBackdrop = true;
    options.placement = [](const QRect& area, QWidget*) { return area.adjusted(200, 100, -200, -100); };
    host->insert(settings, options);
    ASSERT_TRUE(host->heldStillAbove(panel));
    const int paints = page->paints;
    const int drawn = page->drawnElsewhere;
    for (int frame = 0; frame < 24 && view; ++frame) {
        ASSERT_TRUE(time.advance(16));
        EXPECT_FALSE(view && view->slideBackdrop()) << "frame " << frame;
    }
    EXPECT_EQ(page->drawnElsewhere, drawn) << "no picture of the page is drawn for the slide";
    EXPECT_EQ(page->paints, paints) << "the page is not painted again under the still veil";
    ASSERT_TRUE(testsupport::waitUntil([&] { return firstDone.done && !view; })) << "the panel goes at the slide's end";
    EXPECT_EQ(openSidePanelHost(), nullptr);
    host->remove(settings);
    ASSERT_TRUE(testsupport::waitUntil([&] { return page->paints > paints; })) << "the page shows live again";
}

// A body can keep work for after the slide in: the scope says while the
// panel slides and tells once, after the slide's last frame, that it is in place.
TEST_F(SidePanelTest, TheScopeTellsOnceWhenThePanelHasSlidIntoPlace) {
    {
        // Without motion the panel is in place at once.
        SidePanelHostView* still = open(SidePanel::notifiche);
        ASSERT_TRUE(still);
        auto* scope = still->findChild<SidePanelHostScope*>();
        ASSERT_TRUE(scope);
        EXPECT_FALSE(scope->isSlidingIn());
        still->close();
        ASSERT_TRUE(testsupport::waitUntil([&] { return openSidePanelHost() == nullptr; }));
    }
    AppAnim::setEnabled(true);
    struct MotionOff {
        ~MotionOff() { AppAnim::setEnabled(false); }
    } motionOff;
    testsupport::AnimationTime time;
    SidePanelHostView* panel = open(SidePanel::notifiche);
    ASSERT_TRUE(panel);
    auto* scope = panel->findChild<SidePanelHostScope*>();
    ASSERT_TRUE(scope);
    int told = 0;
    QObject::connect(scope, &SidePanelHostScope::inPlace, scope, [&] { ++told; });
    EXPECT_TRUE(scope->isSlidingIn());
    int elapsed = 0;
    for (; elapsed < SidePanelHostView::kOpenMs - 16; elapsed += 16) {
        ASSERT_TRUE(time.advance(16));
        EXPECT_TRUE(scope->isSlidingIn()) << elapsed;
    }
    EXPECT_EQ(told, 0) << "in place before the slide ended";
    for (int frame = 0; frame < 4; ++frame) ASSERT_TRUE(time.advance(16));
    ASSERT_FALSE(panel->isSliding());
    EXPECT_TRUE(testsupport::waitUntil([&] { return told > 0; }));
    EXPECT_FALSE(scope->isSlidingIn());
    for (int frame = 0; frame < 4; ++frame) ASSERT_TRUE(time.advance(16));
    EXPECT_EQ(told, 1);
}
