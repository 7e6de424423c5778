/*
 * Shows toasts in a test window and follows them through entrance, shown time and exit on a
 * virtual clock. A toast is an entry of the window's OverlayHost and is also reachable through
 * currentAppToast, so the tests check both to prove that it is really gone. At most one toast is
 * current: a new one replaces the old, and timers or widgets tied to the old one must not touch
 * it. The remaining tests cover the action, the error sound, the mark of each kind, the global
 * entry point and the layout. The recording sound backend stays in place until the window is torn
 * down.
 */
#include "widgets/app_toast.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "core/navigator_key.h"
#include "icons/app_glyph.h"
#include "support/test_util.h"
#include "widgets/overlay_fixture.h"
#include "widgets/overlay_host.h"
#include "widgets/overlay_host_teardown.h"
#include "widgets/recording_sounds.h"

#include <QAccessible>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVariantAnimation>
#include <cmath>

namespace {

using namespace toast_timing;

class AppToastTest : public testsupport::OverlayWindowTest {
protected:
    void SetUp() override {
        OverlayWindowTest::SetUp();
        AppSounds::setBackend(&sounds);
    }
    void TearDown() override {
        OverlayWindowTest::TearDown();
        // Events left over from the teardown are handled while the recorder is still registered;
        // only then is the backend taken away.
        settle();
        AppSounds::setBackend(nullptr);
    }
    OverlayHost* host() { return OverlayHost::of(window.get()); }
    // Gives an empty string both when there is no toast and when it has no message label, so
    // comparing with a real text also proves that a toast is up.
    QString shownMessage() {
        QWidget* toast = currentAppToast();
        auto* label = toast ? toast->findChild<QLabel*>(QStringLiteral("appToastMessage")) : nullptr;
        return label ? label->text() : QString();
    }
    ToastOptions withAction(std::function<void()> onAction) {
        ToastOptions o;
        o.actionLabel = QStringLiteral("Annulla");
        o.onAction = std::move(onAction);
        return o;
    }
    testsupport::RecordingSoundBackend sounds;
};

TEST_F(AppToastTest, NewToastReplacesTheOldAtOnce) {
    showAppToast(window.get(), QStringLiteral("Primo"));
    QWidget* first = currentAppToast();
    ASSERT_NE(first, nullptr);
    clock.advance(100);
    showAppToast(window.get(), QStringLiteral("Secondo"));
    // Checked without moving the clock: the replaced toast gets no exit of its own, so the two are
    // never in the host together.
    EXPECT_EQ(host()->entries().size(), 1);
    EXPECT_EQ(shownMessage(), QStringLiteral("Secondo"));
    EXPECT_FALSE(host()->contains(first));
    // The second one lives its whole life, then nothing remains.
    clock.advance(enterMs + shownMs + exitMs);
    EXPECT_EQ(currentAppToast(), nullptr);
    EXPECT_TRUE(host()->entries().isEmpty());
}

// A toast about a sheet goes at once with it; a toast about another one,
// or about none, stays its time; a newer toast is never taken by the old one's sheet.
TEST_F(AppToastTest, AToastAboutAWidgetGoesWithIt) {
    // The third case raises a toast about the sheet and then a plain one over it. Deleting the
    // sheet must then leave the plain one alone, although the first toast was tied to that sheet.
    const struct {
        const char* what;
        bool about;      // raised about the sheet that goes
        bool newerShown; // a newer toast replaced it before the sheet went
        bool gone;
    } cases[] = {{"about the sheet", true, false, true}, {"about nothing", false, false, false}, {"replaced meanwhile", true, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* sheet = new QWidget(window.get());
        ToastOptions options;
        if (c.about) options.about = sheet;
        showAppToast(window.get(), QStringLiteral("Esito"), options);
        if (c.newerShown) showAppToast(window.get(), QStringLiteral("Dopo"));
        QWidget* toast = currentAppToast();
        ASSERT_TRUE(toast);
        delete sheet;
        // No clock step or event loop comes between the delete and this check, so the toast has to
        // leave during the sheet's destruction.
        EXPECT_EQ(currentAppToast() == nullptr, c.gone);
        EXPECT_EQ(host()->contains(toast), !c.gone);
        // Runs out a toast that outlived its sheet, so the next case starts with an empty host.
        clock.advance(enterMs + shownMs + exitMs);
        EXPECT_EQ(currentAppToast(), nullptr);
        EXPECT_TRUE(host()->entries().isEmpty());
    }
}

// The window goes with the sheet and its toast in it (the host torn down
// around them): nothing is asked of the host on the way, and nothing is left.
TEST_F(AppToastTest, AToastAboutASheetGoesQuietlyWhenTheWindowGoes) {
    for (int order = 0; order < 2; ++order) {
        SCOPED_TRACE(order);
        // Fetched again in each round, because the window is replaced at the end of the loop and
        // its host goes with it.
        OverlayHost* overlay = host();
        QPointer<QWidget> sheet = new QWidget(overlay);
        ToastOptions options;
        options.about = sheet;
        if (order == 1) sheet->lower();
        showAppToast(window.get(), QStringLiteral("Esito"), options);
        QPointer<QWidget> toast = currentAppToast();
        ASSERT_TRUE(toast);
        // The counter is not reset between rounds, so only its change during this teardown counts.
        const int askedBefore = overlay_teardown::removalsAskedWhileGoing();
        window.reset();
        // Deletions put off with deleteLater need this push, as no event loop runs here; after it
        // both QPointers must be null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(overlay_teardown::removalsAskedWhileGoing(), askedBefore) << "the toast reached into its host while the host was being destroyed";
        EXPECT_FALSE(sheet);
        EXPECT_FALSE(toast);
        EXPECT_EQ(currentAppToast(), nullptr);
        // The next round, and the fixture's teardown after the last one, need a live window again.
        window = std::make_unique<QWidget>();
        window->resize(800, 600);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), testsupport::kWaitMs));
    }
}

TEST_F(AppToastTest, StaleTimerNeverRemovesTheNewerToast) {
    showAppToast(window.get(), QStringLiteral("Vecchio"));
    clock.advance(1000);
    showAppToast(window.get(), QStringLiteral("Nuovo"));
    QWidget* newer = currentAppToast();
    // The old one's wait and exit would have ended here.
    clock.advance(enterMs + shownMs + exitMs - 1000 + 50);
    EXPECT_EQ(currentAppToast(), newer);
    EXPECT_TRUE(host()->contains(newer));
    clock.advance(1000 - 50);
    EXPECT_EQ(currentAppToast(), nullptr);
    EXPECT_TRUE(host()->entries().isEmpty());
}

TEST_F(AppToastTest, ShownTimeDependsOnTheAction) {
    const struct {
        bool action;
        int shown;
    } rows[] = {{false, shownMs}, {true, shownWithActionMs}};
    for (const auto& r : rows) {
        ToastOptions o = r.action ? withAction([] {}) : ToastOptions{};
        showAppToast(window.get(), QStringLiteral("Profilo aggiornato"), o);
        QWidget* toast = currentAppToast();
        // Stops one millisecond before the end of the life, so the next step pins the removal to
        // the exact millisecond, with and without an action.
        clock.advance(enterMs + r.shown + exitMs - 1);
        EXPECT_TRUE(host()->contains(toast)) << r.action;
        clock.advance(1);
        EXPECT_FALSE(host()->contains(toast)) << r.action;
        EXPECT_EQ(currentAppToast(), nullptr);
        EXPECT_EQ(toast->findChild<QWidget*>(QStringLiteral("appToastAction")) != nullptr, r.action);
    }
}

TEST_F(AppToastTest, TheExitFollowsTheEaseInCurveFromTheFullPill) {
    AppAnim::setEnabled(true);
    showAppToast(window.get(), QStringLiteral("Profilo aggiornato"));
    QWidget* toast = currentAppToast();
    ASSERT_TRUE(toast);
    auto* opacity = qobject_cast<QGraphicsOpacityEffect*>(toast->graphicsEffect());
    ASSERT_TRUE(opacity);
    // The entrance is driven by hand to its end.
    auto running = [&] {
        QList<QVariantAnimation*> out;
        for (auto* a : toast->findChildren<QVariantAnimation*>())
            if (a->state() == QAbstractAnimation::Running) out << a;
        return out;
    };
    ASSERT_EQ(running().size(), 1);
    running().first()->setCurrentTime(enterMs);
    EXPECT_DOUBLE_EQ(opacity->opacity(), 1.0);
    // The virtual clock, not the end of the entrance animation, decides when the exit starts.
    clock.advance(enterMs + shownMs);
    const QList<QVariantAnimation*> exit = running();
    ASSERT_EQ(exit.size(), 1);
    // Halfway through the exit the pill has ease-in cubic of one half left: 0.125, drawn at opacity 0.25.
    exit.first()->pause();
    exit.first()->setCurrentTime(exitMs / 2);
    EXPECT_NEAR(opacity->opacity(), 2 * 0.125, 1e-6);
    // A quarter of the way in, 0.75 is left; cubed that is 0.421875, drawn at opacity 0.84375. The
    // tolerance is tight, so exitMs has to divide by 4, or the integer division would land on a
    // slightly earlier time.
    exit.first()->setCurrentTime(exitMs / 4);
    EXPECT_NEAR(opacity->opacity(), 2 * std::pow(0.75, 3), 1e-6);
    // The exit animation is still paused here, so the toast's removal must come from the clock and
    // not from the animation finishing.
    clock.advance(exitMs);
    EXPECT_EQ(currentAppToast(), nullptr);
}

TEST_F(AppToastTest, ActionTapRunsAtOnceAndStartsOneExit) {
    int runs = 0;
    showAppToast(window.get(), QStringLiteral("Eliminato"), withAction([&runs] { ++runs; }));
    QWidget* toast = currentAppToast();
    clock.advance(enterMs + 500);
    auto* action = toast->findChild<QWidget*>(QStringLiteral("appToastAction"));
    ASSERT_NE(action, nullptr);
    clickOn(action);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(host()->contains(toast));  // still fading out
    clock.advance(exitMs / 2);
    // Tapped again halfway through the exit. If this restarted it, the toast would still be there
    // after the remaining half, since the new exit would end only at one and a half times exitMs.
    clickOn(action);
    clock.advance(exitMs / 2);
    EXPECT_FALSE(host()->contains(toast)) << "the second tap did not restart the exit";
}

// A screen reader (and a walk through the accessibility tree) finds the
// action as a push button named as its text; its "Press" does what a tap does.
TEST_F(AppToastTest, TheActionIsAPushButtonThatPresses) {
    int runs = 0;
    showAppToast(window.get(), QStringLiteral("Completa l'accesso nel browser"), withAction([&runs] { ++runs; }));
    QWidget* toast = currentAppToast();
    clock.advance(enterMs + 500);
    auto* action = toast->findChild<QWidget*>(QStringLiteral("appToastAction"));
    ASSERT_NE(action, nullptr);
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(action);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->role(), QAccessible::Button);
    EXPECT_EQ(read->text(QAccessible::Name), QStringLiteral("Annulla"));
    QAccessibleActionInterface* actions = read->actionInterface();
    ASSERT_NE(actions, nullptr);
    ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    actions->doAction(QAccessibleActionInterface::pressAction());
    // The press may arrive through the event loop, so the test waits for it in real time; the
    // virtual clock stands still meanwhile and the exit has not run out.
    ASSERT_TRUE(testsupport::waitUntil([&] { return runs == 1; }));
    clock.advance(exitMs);
    EXPECT_FALSE(host()->contains(toast)) << "pressed, the toast leaves as after a tap";
    EXPECT_EQ(runs, 1);
}

TEST_F(AppToastTest, ActionWithoutLabelIsUnreachable) {
    int runs = 0;
    ToastOptions o;
    // A callback alone makes no action widget. Neither a click on the pill nor the toast running
    // out may call it.
    o.onAction = [&runs] { ++runs; };
    showAppToast(window.get(), QStringLiteral("Salvato"), o);
    QWidget* toast = currentAppToast();
    EXPECT_EQ(toast->findChild<QWidget*>(QStringLiteral("appToastAction")), nullptr);
    clickOn(toast);
    clock.advance(enterMs + shownMs + exitMs);
    EXPECT_EQ(runs, 0);
}

TEST_F(AppToastTest, ErrorSoundOnlyForErrorsAndMountedOverlays) {
    ToastOptions error;
    error.isError = true;
    showAppToast(window.get(), QStringLiteral("Salvato"));
    EXPECT_TRUE(sounds.plays.isEmpty());
    showAppToast(window.get(), QStringLiteral("Errore di rete"), error);
    EXPECT_EQ(sounds.playedIds(), QStringList{QStringLiteral("mv_sound_errore")});
    EXPECT_EQ(shownMessage(), QStringLiteral("Errore di rete"));

    // Ends the error toast, so the null check at the end speaks for the refused ones. It is also
    // longer than the 1.5 s gap between error sounds, so that gap cannot be what keeps them
    // silent.
    clock.advance(5000);
    QPointer<OverlayHost> gone = host();
    // An unmounted host and a null one are treated alike: no toast and no sound, even with the
    // error flag set.
    gone->unmount();
    showAppToastIn(gone, QStringLiteral("Errore"), error);
    showAppToastIn(nullptr, QStringLiteral("Errore"), error);
    EXPECT_EQ(sounds.plays.size(), 1);
    EXPECT_EQ(currentAppToast(), nullptr);
}

// Each kind once: a failure has the warning mark in the danger colour, a
// notice the attention mark, a confirmation the tick; the kind is readable.
TEST_F(AppToastTest, EveryKindHasItsOwnMark) {
    // The pairs with and without an action show that an action changes neither the kind nor the
    // mark; the error flag alone decides for the danger colour.
    ToastOptions error = ToastOptions::errorIf(true);
    ToastOptions errorWithAction = withAction([] {});
    errorWithAction.isError = true;
    const struct {
        const char* name;
        ToastOptions options;
        const char* kind;
        AppGlyph glyph;
        QColor ink;
    } cases[] = {
        {"done", ToastOptions{}, "done", AppIcons::tickCircle, AppColors::primary()},
        {"done with an action", withAction([] {}), "done", AppIcons::tickCircle, AppColors::primary()},
        {"error", error, "error", AppIcons::warning, ClientColors::danger()},
        {"error with an action", errorWithAction, "error", AppIcons::warning, ClientColors::danger()},
        {"notice", ToastOptions::notice(), "notice", AppIcons::attention, AppColors::primary()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        showAppToast(window.get(), QString::fromLatin1(c.name), c.options);
        QWidget* toast = currentAppToast();
        ASSERT_TRUE(toast);
        EXPECT_EQ(toast->property("toastKind").toString(), QString::fromLatin1(c.kind));
        // One child with both the right glyph and the right colour is enough; a right glyph in
        // another colour does not count.
        bool marked = false;
        // AppGlyphIcon has no meta-object of its own: findChildren<AppGlyphIcon*>
        // would hand back every child widget.
        for (QWidget* child : toast->findChildren<QWidget*>())
            if (const auto* mark = dynamic_cast<const AppGlyphIcon*>(child))
                marked = marked || (mark->glyph() == c.glyph && mark->color() == c.ink);
        EXPECT_TRUE(marked) << "its mark in its colour";
        clock.advance(5000);
        settle();
    }
}

TEST_F(AppToastTest, GlobalToastNeedsTheRootNavigator) {
    ASSERT_FALSE(globalNavigatorKey().isAttached());
    showAppToastGlobal(QStringLiteral("Link non disponibile"));
    EXPECT_EQ(currentAppToast(), nullptr);

    // The navigator is a child of the window, which lets the global call find this window's host.
    auto* navigator = new QWidget(window.get());
    globalNavigatorKey().attach(navigator);
    showAppToastGlobal(QStringLiteral("Link non disponibile"), true);
    // Detached before the checks, since the key is global and this test itself starts by requiring
    // that nothing is attached.
    globalNavigatorKey().detach(navigator);
    EXPECT_EQ(shownMessage(), QStringLiteral("Link non disponibile"));
    EXPECT_TRUE(host()->contains(currentAppToast()));
    // The second argument marked the toast as an error, hence the one sound.
    EXPECT_EQ(sounds.plays.size(), 1);
}

TEST_F(AppToastTest, PlainToastLetsClicksThroughAndSitsAboveTheBottom) {
    showAppToast(window.get(), QStringLiteral("Profilo aggiornato"));
    QWidget* toast = currentAppToast();
    auto* label = toast->findChild<QLabel*>(QStringLiteral("appToastMessage"));
    const QRect labelRect(label->mapTo(window.get(), QPoint(0, 0)), label->size());
    // In the 600 px high window the text must end above y = 514, more than 86 px from the lower
    // edge.
    EXPECT_LT(labelRect.bottom(), 600 - 86);
    EXPECT_NEAR(toast->geometry().center().x(), 400, 1);  // the pill is centred
    EXPECT_TRUE(label->isVisible());

    auto* below = new QPushButton(QStringLiteral("sotto"), window.get());
    // Four pixels wider than the label on each side, so the label's centre is well inside the
    // button.
    below->setGeometry(labelRect.adjusted(-4, -4, 4, 4));
    below->show();
    settle();
    QSignalSpy clicks(below, &QPushButton::clicked);
    // Aimed at a point of the window and not at the button, so a pill that took the mouse would
    // leave the count at zero.
    clickAt(labelRect.center());
    EXPECT_EQ(clicks.count(), 1);
}

TEST_F(AppToastTest, EmptyAndLongMessagesStayInsideTheWindow) {
    showAppToast(window.get(), QString());
    QWidget* toast = currentAppToast();
    ASSERT_NE(toast, nullptr);
    // An empty message still gives a toast with some width; it is not dropped.
    EXPECT_GT(toast->width(), 16);
    const QString longText = QStringLiteral("Una frase molto lunga ").repeated(20);
    showAppToast(window.get(), longText);
    auto* label = currentAppToast()->findChild<QLabel*>(QStringLiteral("appToastMessage"));
    const QRect r(label->mapTo(window.get(), QPoint(0, 0)), label->size());
    // The 440 characters must wrap between x = 32 and x = 768 of the 800 px window, so the text
    // keeps 32 px free on both sides and grows in height instead.
    EXPECT_GE(r.left(), 16 + 16);
    EXPECT_LE(r.right(), 800 - 16 - 16);
    EXPECT_GT(r.height(), 2 * label->fontMetrics().height());  // wrapped
}

}  // namespace
