// The gym-activation tour in the owner console's real shell: the checklist
// of the dashboard bundle feeds it, the welcome sheet is offered once, the
// spotlight points at the shell's view of the current step (the sidebar
// entry on wide windows, the bottom tab on narrow ones) with its bubble and
// arrow, the bubble's button opens the step's place and reloads the
// checklist, and a new run resumes without offering the sheet again.

#include "screens/owner/owner_activation_tour.h"

#include "core/prefs.h"
#include "core/router.h"
#include "gym_app.h"
#include "screens/pro/pro_shell_frame.h"
#include "support/session_test.h"
#include "support/test_util.h"
#include "widgets/app_bottom_nav.h"
#include "widgets/app_button.h"
#include "widgets/onboarding/onboarding_tour.h"
#include "widgets/side_panel.h"
#include "widgets/sidebar_kit.h"
#include "widgets/view_keys.h"

#include <QDir>
#include <QJsonArray>
#include <QLabel>
#include <QTest>

namespace {

// Builds the onboarding part of a dashboard bundle from key/done pairs. "completed" is counted
// from the pairs, so it agrees with the steps: {gym_identity true, strutture false, crm_tour
// false} gives completed 1 and total 3. An empty list gives 0 and 0.
QJsonObject bundleWith(const QList<QPair<const char*, bool>>& steps) {
    QJsonArray list;
    int done = 0;
    for (const auto& [key, isDone] : steps) {
        // The label just repeats the key, so nicer wording on screen, such as "Strutture e Sala
        // Pesi" for strutture, cannot have come from the bundle.
        list.append(QJsonObject{{"key", key}, {"label", key}, {"done", isDone}});
        done += isDone ? 1 : 0;
    }
    return QJsonObject{{"onboarding", QJsonObject{{"steps", list}, {"completed", done}, {"total", list.size()}}}};
}

TEST(OwnerChecklistFeed, KeysInOrderDoneOnlyWhenTrueAndEveryStepHasAView) {
    QJsonObject bundle = bundleWith({{"gym_identity", true}, {"plans", false}});
    QJsonArray steps = bundle["onboarding"].toObject()["steps"].toArray();
    // Two odd steps join the regular ones. This one has no key and a text "true": it keeps its
    // place in allIds as an empty id and does not count as done. The next has a key but the number
    // 1 for "done", which does not count either.
    steps.append(QJsonObject{{"label", "senza chiave"}, {"done", "true"}});
    steps.append(QJsonObject{{"key", "fiscal"}, {"done", 1}});
    // The array was taken out by value, so it has to be put back. The new object carries no
    // "completed" or "total", which shows that the ids are read from the steps alone.
    bundle["onboarding"] = QJsonObject{{"steps", steps}};
    const OwnerChecklist list = OwnerChecklist::fromBundle(bundle);
    EXPECT_EQ(list.allIds, (QStringList{"gym_identity", "plans", "", "fiscal"}));
    EXPECT_EQ(list.doneIds, QStringList{"gym_identity"}) << "only a true \"done\" counts";
    // A bundle without an onboarding object gives an empty checklist, not an error.
    EXPECT_TRUE(OwnerChecklist::fromBundle(QJsonObject()).allIds.isEmpty());

    for (const TourStep& step : onboardingTourSteps()) {
        SCOPED_TRACE(step.id.toStdString());
        // A step missing from the target map yields an empty key here, so a new tour step needs
        // its entry there too.
        const QString key = ownerTourTargets().value(step.id);
        EXPECT_TRUE(ViewKeys::isDeclared(key)) << "each step points at a declared owner view";
    }
    // Counts the view keys declared for the shell, not the tour's steps: several steps may share
    // one view. Declaring another key in this group means raising the number.
    EXPECT_EQ(ViewKeys::declared(QStringLiteral("owner-shell")).size(), 5);
}

// Runs the whole program on the fixture's session. The app is a separate object, so a test can
// destroy it and start another on the same session. The lookups search the live widgets on each
// call, because a resize or a restart replaces the view they would have remembered.
class OwnerShellTourTest : public testsupport::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        startApp();
    }
    // The order matters: an open side panel is closed while its window still exists, then the app
    // goes, then the events left in the queue run. The session is torn down last because the app
    // was built on its container.
    void TearDown() override {
        if (SidePanelHostView* open = openSidePanelHost()) open->close();
        app.reset();
        QCoreApplication::processEvents();
        SessionTest::TearDown();
    }
    // The assertion returns from this helper only. After a failed wait in SetUp the test body is
    // skipped, but a test that calls this itself carries on with its next line.
    void startApp(QSize size = QSize(1440, 900)) {
        GymApp::Options options;
        options.connectServices = false;
        app = std::make_unique<GymApp>(session->container(), options);
        app->resize(size);
        app->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app.get(), testsupport::kWaitMs));
    }
    // Waits for the location and for a visible frame together, so that after a true result callers
    // can use frame() without a null check.
    bool atOwner() {
        return testsupport::waitUntilAdvancing(clock, [&] { return app->router() && app->router()->location() == QStringLiteral("/owner") && frame(); });
    }
    // Takes a visible frame only and gives null when there is none; tour() passes that null on.
    ProShellFrame* frame() {
        for (ProShellFrame* f : app->findChildren<ProShellFrame*>(QStringLiteral("proShell_owner")))
            if (f->isVisible()) return f;
        return nullptr;
    }
    OwnerActivationTour* tour() { return frame() ? frame()->findChild<OwnerActivationTour*>() : nullptr; }
    // The first visible widget of this type and name, or null. A null therefore means "not on
    // screen", whether the widget is hidden or was never built.
    template <typename T>
    T* shown(const QString& name) {
        for (T* w : app->findChildren<T*>(name))
            if (w->isVisible()) return w;
        return nullptr;
    }
    QWidget* bubble() {
        OwnerActivationTour* t = tour();
        return t && t->spotlight()->bubble() && t->spotlight()->bubble()->isVisible() ? t->spotlight()->bubble() : nullptr;
    }
    // Asks the spotlight to track its view again on each poll, so the wait does not depend on the
    // spotlight's own timing. The step is recognised by the bubble's "stepId" property, not by its
    // text.
    bool bubbleFor(const char* stepId) {
        return testsupport::waitUntilAdvancing(clock, [&] {
            if (tour()) tour()->spotlight()->track();
            return bubble() && bubble()->property("stepId").toString() == QLatin1String(stepId);
        });
    }
    // The spotlight's hole is the view's rectangle in the spotlight's coordinates.
    void expectPointsAt(QWidget* view) {
        // Neither the tour nor the bubble is checked for null below, so call this after a
        // successful wait for the bubble.
        OnboardingSpotlight* s = tour()->spotlight();
        ASSERT_TRUE(s->targetRect());
        // The view's corner is mapped to the frame, while the hole is in the spotlight's
        // coordinates: the two agree as long as the spotlight starts at the frame's top left
        // corner.
        EXPECT_EQ(s->targetRect()->toRect(), QRect(view->mapTo(frame(), QPoint(0, 0)), view->size()));
        const QRect card = s->cardBox();
        const QRect arrow = s->arrowBox();
        EXPECT_TRUE(s->rect().contains(card)) << "the bubble inside the shell";
        EXPECT_FALSE(card.intersects(s->targetRect()->toRect())) << "beside the view, not over it";
        // The arrow lies between the view and the bubble, whichever side the bubble is on.
        // QRect::bottom() is top + height - 1, so a view at y 100 with height 40 ends at 139, and
        // an arrow starting at 139 still passes. Towards the bubble no shared row is allowed.
        if (s->bubbleBelow()) {
            EXPECT_LT(arrow.bottom(), card.top());
            EXPECT_GE(arrow.top(), s->targetRect()->toRect().bottom());
        } else {
            EXPECT_GT(arrow.top(), card.bottom());
            EXPECT_LE(arrow.bottom(), s->targetRect()->toRect().top());
        }
        // Among sibling widgets the later child is painted on top, so the index in the frame's
        // children gives the stacking.
        EXPECT_GT(frame()->children().indexOf(bubble()), frame()->children().indexOf(s)) << "the bubble above the dimmed layer";
    }
    void keepShot(const QString& name) {
        const QString dir = qEnvironmentVariable("MOVARA_SCREENSHOT_DIR");
        // Without the variable nothing is written; with it, a picture that cannot be saved fails
        // the test.
        if (dir.isEmpty()) return;
        QDir().mkpath(dir);
        EXPECT_TRUE(app->grab().save(dir + QLatin1Char('/') + name));
    }
    int bundleFetches() { return backend.count(QStringLiteral("GET"), QStringLiteral("/api/owner/dashboard-bundle")); }
    // Every load of the dashboard bundle answers the checklist of the moment.
    void serveChecklist(const QList<QPair<const char*, bool>>& steps) {
        checklist = bundleWith(steps);
        // The handler reads the member when a request arrives, so calling this again changes the
        // answer of the next load. Tests do that before they press the button that reloads. Other
        // requests get nullopt and are not answered here.
        backend.setHandler([this](const fake::RecordedRequest& r) -> std::optional<fake::Reply> {
            if (r.method == QLatin1String("GET") && r.path == QLatin1String("/api/owner/dashboard-bundle"))
                return fake::Reply::json(checklist);
            return std::nullopt;
        });
    }
    QJsonObject checklist;
    std::unique_ptr<GymApp> app;
};

TEST_F(OwnerShellTourTest, TheWelcomeSheetStartsItAndTheBubblePointsAtTheStepsEntry) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    ASSERT_TRUE(atOwner());
    // The demo gym has one open step: the community banner.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return shown<QWidget>(QStringLiteral("onboardingWelcomeSheet")); }));
    EXPECT_TRUE(tour()->welcomeOffered());
    // The number counts the steps still open, one in the demo gym, not the length of the
    // checklist.
    EXPECT_TRUE(shown<QLabel>(QStringLiteral("onboardingWelcomeText"))->text().startsWith(QStringLiteral("Ti guido in 1 passi")));
    EXPECT_FALSE(bubble()) << "nothing shown before the owner answers";
    EXPECT_FALSE(tour()->spotlight()->isVisible()) << "no spotlight (and no frame ticker) while the tour is not running";
    shown<AppActionButton>(QStringLiteral("onboardingWelcomeStart"))->activate();
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return !shown<QWidget>(QStringLiteral("onboardingWelcomeSheet")); }));
    ASSERT_TRUE(bubbleFor("community_banner"));
    // Entries count from 0 in the order Dashboard, CRM, Strutture, Corsi, Community, Profilo, so 4
    // is Community. The bottom bar's tabs are indexed the same way below.
    SidebarNavItem* community = frame()->navItems().at(4);
    EXPECT_EQ(ViewKeys::find(owner_tour_keys::community), community);
    expectPointsAt(community);
    EXPECT_EQ(bubble()->findChild<QLabel*>(QStringLiteral("onboardingStepTitle"))->text(), QStringLiteral("Banner community"));
    keepShot(QStringLiteral("owner-shell-tour-1440x900.png"));

    // The compact shell: the same step on the bottom bar's tab.
    app->resize(1000, 700);
    // A visible bar is not enough: the view key must also have moved off the sidebar entry, or the
    // spotlight would still be measured against the wide layout.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
        tour()->spotlight()->track();
        QWidget* bar = frame()->bottomBar();
        return bar && bar->isVisible() && bubble() && ViewKeys::find(owner_tour_keys::community) != community;
    }));
    QWidget* tab = frame()->bottomBar()->findChildren<BottomNavTab*>().at(4);
    EXPECT_EQ(ViewKeys::find(owner_tour_keys::community), tab);
    // The result is left unchecked on purpose of order: this only gives the bar's layout time to
    // settle, and expectPointsAt below does the judging.
    testsupport::waitUntilAdvancing(clock, [&] {
        tour()->spotlight()->track();
        return tour()->spotlight()->targetRect() &&
               tour()->spotlight()->targetRect()->toRect() == QRect(tab->mapTo(frame(), QPoint(0, 0)), tab->size());
    });
    expectPointsAt(tab);
    keepShot(QStringLiteral("owner-shell-tour-1000x700.png"));

    // "Crea" opens the community and reloads the checklist.
    const int fetched = bundleFetches();
    bubble()->findChild<AppActionButton*>(QStringLiteral("onboardingPrimary"))->activate();
    // Checked without a wait, as the destination changes within activate(); the reload goes
    // through the backend and is awaited.
    EXPECT_EQ(frame()->shell()->currentIndex(), 4);
    EXPECT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return bundleFetches() > fetched; }));
}

TEST_F(OwnerShellTourTest, TheTourFollowsTheChecklistAndANewRunResumesWithoutTheSheet) {
    // The first step is already done, so the tour opens on strutture. The counter includes
    // finished steps, hence "Passo 2 di 3" and not 1 of 2.
    serveChecklist({{"gym_identity", true}, {"strutture", false}, {"crm_tour", false}});
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    ASSERT_TRUE(atOwner());
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return shown<QWidget>(QStringLiteral("onboardingWelcomeSheet")); }));
    shown<AppActionButton>(QStringLiteral("onboardingWelcomeStart"))->activate();
    ASSERT_TRUE(bubbleFor("strutture"));
    expectPointsAt(frame()->navItems().at(2));
    EXPECT_EQ(bubble()->findChild<QLabel*>(QStringLiteral("onboardingStepCounter"))->text(), QStringLiteral("Passo 2 di 3"));

    // The facilities step is done elsewhere: the reload moves the bubble on
    // to the CRM entry and announces the finished step.
    serveChecklist({{"gym_identity", true}, {"strutture", true}, {"crm_tour", false}});
    // The new checklist is in place before this press. The other way round, the reload could fetch
    // the old list and the bubble would stay on strutture.
    bubble()->findChild<AppActionButton*>(QStringLiteral("onboardingPrimary"))->activate();
    EXPECT_EQ(frame()->shell()->currentIndex(), 2) << "the facilities opened";
    ASSERT_TRUE(bubbleFor("crm_tour"));
    expectPointsAt(frame()->navItems().at(1));
    auto* doneChip = bubble()->findChild<QLabel*>(QStringLiteral("onboardingDoneChip"));
    ASSERT_TRUE(doneChip);
    EXPECT_TRUE(doneChip->text().endsWith(QStringLiteral("Strutture e Sala Pesi")));
    // The new run below depends on this stored answer.
    EXPECT_EQ(session->prefs->getBool(OnboardingTourController::kWelcomedKey), true);

    // A new run of the program: the stored answer holds, no sheet, the tour
    // resumes at the first open step.
    app.reset();
    QCoreApplication::processEvents();
    session->restart();
    session->settled();
    startApp();
    // The restarted app may already be in the console; signing in is needed only when it is not.
    if (!app->router() || app->router()->location() != QStringLiteral("/owner")) ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    ASSERT_TRUE(atOwner());
    ASSERT_TRUE(bubbleFor("crm_tour"));
    // Checked after the bubble has appeared: any earlier, a missing sheet could simply be one not
    // offered yet.
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("onboardingWelcomeSheet"))) << "answered once, never offered again";

    // "Salta tour" closes it for good.
    bubble()->findChild<AppActionButton*>(QStringLiteral("onboardingDismiss"))->activate();
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return !bubble(); }));
    EXPECT_EQ(session->prefs->getBool(OnboardingTourController::kDismissedKey), true);
    EXPECT_FALSE(tour()->spotlight()->isVisible());
}

TEST_F(OwnerShellTourTest, TheImportStepsSkipTellsTheBackendAndMovesOnAfterTheReload) {
    serveChecklist({{"import_clients", false}, {"welcome_msg", false}});
    backend.script(QStringLiteral("POST"), OwnerActivationTour::kImportSkipPath, fake::Reply::json(QJsonObject{{"ok", true}}));
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    ASSERT_TRUE(atOwner());
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return shown<QWidget>(QStringLiteral("onboardingWelcomeSheet")); }));
    shown<AppActionButton>(QStringLiteral("onboardingWelcomeStart"))->activate();
    ASSERT_TRUE(bubbleFor("import_clients"));
    // A settings step: the account card's gear.
    expectPointsAt(frame()->sidebar()->findChild<SidebarAccountCard*>()->settingsChip());
    auto* skip = bubble()->findChild<AppActionButton*>(QStringLiteral("onboardingSkipStep"));
    ASSERT_TRUE(skip);
    EXPECT_EQ(skip->label(), QStringLiteral("Salta"));
    // The scripted reply to the skip says only "ok". What moves the tour from import_clients to
    // welcome_msg is the next checklist, so it must be ready before the press.
    serveChecklist({{"import_clients", true}, {"welcome_msg", false}});
    skip->activate();
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("POST"), OwnerActivationTour::kImportSkipPath));
    ASSERT_TRUE(bubbleFor("welcome_msg"));
    // Index 0 is the dashboard, where the tour began. The bubble's primary button would have
    // changed the destination.
    EXPECT_EQ(frame()->shell()->currentIndex(), 0) << "skipping opens nothing";
}

}  // namespace
