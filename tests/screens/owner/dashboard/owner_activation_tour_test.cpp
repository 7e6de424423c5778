// The owner's set-up guides on the dashboard in the real program: the
// checklist card (count, bar, rows, "Salta" on the import, "Configura",
// collapsing, "Continua tour"), the step routing, the gym-activation tour
// (the welcome sheet once, the spotlight on the checklist card, the
// bubble's button and skip, a new run resuming without the sheet) and the
// coach marks of the dashboard's zones.

#include "screens/owner/dashboard/owner_activation_tour.h"

#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/window_metrics.h"
#include "core/prefs.h"
#include "core/provider_container.h"
#include "models/owner_dashboard_bundle.h"
#include "providers/intent_providers.h"
#include "screens/console_fixture.h"
#include "widgets/shell/settings_frame.h"
#include "screens/owner/dashboard/owner_dashboard_screen.h"
#include "screens/owner/dashboard/owner_onboarding.h"
#include "screens/owner/settings/owner_settings_content.h"
#include "screens/owner/settings/owner_settings_screen.h"
#include "screens/pro/pro_shell_frame.h"
#include "support/animation_time.h"
#include "support/loop_turns.h"
#include "widgets/app_anim.h"
#include "widgets/app_button.h"
#include "widgets/onboarding/in_screen_spotlight.h"
#include "widgets/onboarding/onboarding_tour.h"
#include "widgets/overlay_host.h"
#include "widgets/page_focus.h"
#include "widgets/size_tween_box.h"
#include "widgets/tinted_box.h"
#include "widgets/view_keys.h"

#include <QApplication>
#include <QHash>
#include <QJsonArray>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <functional>
#include <optional>

namespace owner_activation_tour_test {

const QString kBundle = QStringLiteral("/api/owner/dashboard-bundle");

QJsonObject bundleWith(const QList<QPair<const char*, bool>>& steps, bool withPlans = true) {
    QJsonArray list;
    int done = 0;
    for (const auto& [key, isDone] : steps) {
        list.append(QJsonObject{{"key", key}, {"label", QStringLiteral("Passo %1").arg(QLatin1String(key))}, {"icon", "receipt_long"},
                                {"done", isDone}});
        done += isDone ? 1 : 0;
    }
    QJsonObject bundle{{"onboarding", QJsonObject{{"steps", list}, {"completed", done}, {"total", list.size()}}}};
    if (withPlans) bundle.insert("plans", QJsonArray{QJsonObject{{"name", "Open"}}});
    return bundle;
}

TEST(OwnerChecklistFeed, KeysInOrderDoneOnlyWhenTrue) {
    QJsonObject bundle = bundleWith({{"gym_identity", true}, {"plans", false}});
    QJsonArray steps = bundle["onboarding"].toObject()["steps"].toArray();
    steps.append(QJsonObject{{"label", "senza chiave"}, {"done", "true"}});
    steps.append(QJsonObject{{"key", "fiscal"}, {"done", 1}});
    bundle["onboarding"] = QJsonObject{{"steps", steps}};
    const OwnerChecklist list = OwnerChecklist::fromBundle(bundle);
    EXPECT_EQ(list.allIds, (QStringList{"gym_identity", "plans", "", "fiscal"}));
    EXPECT_EQ(list.doneIds, QStringList{"gym_identity"}) << "only a true \"done\" counts";
    const OwnerChecklist fromSteps = OwnerChecklist::fromSteps(OwnerDashboardBundle::fromJson(bundle).steps);
    EXPECT_EQ(fromSteps.allIds, list.allIds);
    EXPECT_EQ(fromSteps.doneIds, list.doneIds);
    EXPECT_TRUE(OwnerChecklist::fromBundle(QJsonObject()).allIds.isEmpty());

    for (const char* known : {"edit", "image", "storefront", "card_membership", "payment", "group", "person_add", "message",
                              "receipt_long", "bolt", "credit_card", "dashboard", "upload_file", "campaign", "place"})
        EXPECT_TRUE(isKnownOnboardingIcon(QString::fromLatin1(known))) << known;
    EXPECT_EQ(onboardingStepIcon(QStringLiteral("payment")), onboardingStepIcon(QStringLiteral("credit_card")));
    EXPECT_EQ(onboardingStepIcon(QStringLiteral("rocket")), AppIcons::tickCircle);
}

class OwnerGuidesTest : public testsupport::ConsoleTest {
protected:
    void SetUp() override {
        testsupport::SessionTest::SetUp();  // the tour's stored answers are each test's own
        lightLook();
    }
    OwnerDashboardScreen* dash() { return shown<OwnerDashboardScreen>(QStringLiteral("ownerDashboardScreen")); }
    // Landed: every zone is in (a change made while the zones are still
    // coming in lays the page out in turns again, its steps shown a paint
    // later).
    bool landed() {
        return signInTo(QStringLiteral("demo.owner"), QStringLiteral("/owner")) &&
               testsupport::waitUntilAdvancing(clock, [&] {
                   return dash() && !dash()->loading() && shown<QWidget>(QStringLiteral("ownerOperationsZone")) &&
                          dash()->pendingParts() == 0;
               });
    }
    OwnerActivationTour* tour() { return dash() ? dash()->tour() : nullptr; }
    QWidget* bubble() {
        OwnerActivationTour* t = tour();
        return t && t->spotlight()->bubble() && t->spotlight()->bubble()->isVisible() ? t->spotlight()->bubble() : nullptr;
    }
    bool bubbleFor(const char* stepId) {
        return testsupport::waitUntilAdvancing(clock, [&] {
            if (tour()) tour()->spotlight()->track();
            return bubble() && bubble()->property("stepId").toString() == QLatin1String(stepId);
        });
    }
    int bundleFetches() { return backend.count(QStringLiteral("GET"), kBundle); }
    // Every load of the dashboard bundle answers the checklist of the moment.
    void serveChecklist(const QList<QPair<const char*, bool>>& steps, bool withPlans = true) {
        checklist = bundleWith(steps, withPlans);
        backend.setHandler([this](const fake::RecordedRequest& r) -> std::optional<fake::Reply> {
            if (r.method == QLatin1String("GET") && r.path == kBundle) return fake::Reply::json(checklist);
            return std::nullopt;
        });
    }
    QWidget* card() { return shown<QWidget>(QStringLiteral("onboardingChecklist")); }
    QStringList rows() {
        QStringList out;
        if (!card()) return out;
        for (QWidget* row : card()->findChildren<QWidget*>(QStringLiteral("onboardingStep")))
            if (row->isVisible()) out << row->property("stepKey").toString() + (row->property("done").toBool() ? "+" : "");
        return out;
    }
    QWidget* chipOf(const char* stepKey, const char* chip) {
        for (QWidget* row : card()->findChildren<QWidget*>(QStringLiteral("onboardingStep")))
            if (row->property("stepKey").toString() == QLatin1String(stepKey)) return row->findChild<QWidget*>(QLatin1String(chip));
        return nullptr;
    }
    void tap(QWidget* w) {
        ASSERT_TRUE(w);
        w->setFocus();
        QTest::keyClick(w, Qt::Key_Return);
    }
    // The settings window, opened on the step's page, closed again.
    void closeSettingsPage(const QString& page) {
        SettingsDesktopView* window = nullptr;
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return (window = shown<SettingsDesktopView>(QStringLiteral("settingsDesktop"))) != nullptr; }));
        EXPECT_EQ(window->pageKey(), page);
        window->closeWindow();
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return !shown<SettingsDesktopView>(QStringLiteral("settingsDesktop")); }));
    }
    // The dashboard with two steps to do, in the window made the active one
    // as a window manager does (the tour's stored answers set before).
    void landActive() {
        serveChecklist({{"gym_identity", true}, {"strutture", false}, {"crm_tour", false}});
        startApp();
        app->activateWindow();
        QApplication::setActiveWindow(app.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(app.get(), testsupport::kWaitMs));
        ASSERT_TRUE(landed());
    }
    // The same, and the welcome sheet that opens by itself: it.
    QWidget* landActiveAtTheWelcome() {
        landActive();
        if (HasFatalFailure()) return nullptr;
        QWidget* sheet = nullptr;
        EXPECT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return (sheet = shown<QWidget>(QStringLiteral("onboardingWelcomeSheet"))); }));
        return sheet;
    }
    QJsonObject checklist;
};

TEST_F(OwnerGuidesTest, TheChecklistCardItsRowsAndItsStepsPlaces) {
    session->prefs->setBool(OnboardingTourController::kDismissedKey, true);
    serveChecklist({{"fiscal", true}, {"import_clients", false}, {"community_banner", false}, {"mystery", false}}, false);
    backend.script(QStringLiteral("POST"), OwnerActivationTour::kImportSkipPath, fake::Reply::json(QJsonObject{{"ok", true}}));
    startApp();
    ASSERT_TRUE(landed());
    ASSERT_TRUE(card());
    EXPECT_EQ(ViewKeys::find(owner_dashboard_keys::checklist), card());
    EXPECT_EQ(labelText(QStringLiteral("onboardingCount")), QStringLiteral("1 di 4 completati"));
    EXPECT_DOUBLE_EQ(shown<QWidget>(QStringLiteral("onboardingProgress"))->property("fraction").toDouble(), 0.25);
    EXPECT_EQ(rows(), (QStringList{"fiscal+", "import_clients", "community_banner", "mystery"}));
    EXPECT_FALSE(chipOf("fiscal", "onboardingConfigure")) << "a done step has no chips";
    EXPECT_TRUE(chipOf("import_clients", "onboardingSkip"));
    EXPECT_FALSE(chipOf("community_banner", "onboardingSkip")) << "only the import can be skipped";
    QWidget* done = nullptr;
    for (QWidget* row : card()->findChildren<QWidget*>(QStringLiteral("onboardingStep")))
        if (row->property("done").toBool()) done = row;
    ASSERT_TRUE(done);
    EXPECT_TRUE(done->findChild<QLabel*>(QStringLiteral("onboardingStepLabel"))->font().strikeOut());
    // The tour was declined; with steps open it can be taken up again.
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("onboardingContinueTour")));
    keepShot(QStringLiteral("owner-checklist-1440.png"));

    // "Configura" on a settings step opens the settings there; closing them reloads.
    int fetched = bundleFetches();
    tap(chipOf("import_clients", "onboardingConfigure"));
    closeSettingsPage(QStringLiteral("dati"));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return bundleFetches() > fetched; }));
    // A key the console does not know only reloads.
    fetched = bundleFetches();
    tap(chipOf("mystery", "onboardingConfigure"));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return bundleFetches() > fetched; }));
    EXPECT_EQ(router()->location(), QStringLiteral("/owner"));
    // The banner step goes to the community and starts its banner tour.
    const int tours = session->container().read(pendingBannerTourProvider);
    tap(chipOf("community_banner", "onboardingConfigure"));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return session->container().read(pendingBannerTourProvider) == tours + 1; }));
    EXPECT_EQ(router()->location(), QStringLiteral("/owner/community"));
    router()->go(QStringLiteral("/owner"));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return card() != nullptr; }));

    // "Salta" declines the import on the backend and the reload shows it done.
    serveChecklist({{"fiscal", true}, {"import_clients", true}, {"community_banner", false}, {"mystery", false}}, false);
    tap(chipOf("import_clients", "onboardingSkip"));
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("POST"), OwnerActivationTour::kImportSkipPath));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return rows().contains(QStringLiteral("import_clients+")); }));
    EXPECT_EQ(labelText(QStringLiteral("onboardingCount")), QStringLiteral("2 di 4 completati"));

    // Collapsed: the header, count and bar only.
    tap(shown<QWidget>(QStringLiteral("onboardingTitle")));
    EXPECT_TRUE(dash()->checklistCollapsed());
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<QWidget>(QStringLiteral("onboardingProgress")) != nullptr; }));
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_EQ(labelText(QStringLiteral("onboardingCount")), QStringLiteral("2 di 4 completati"));

    // "Continua tour" takes the declined tour up again.
    tap(shown<QWidget>(QStringLiteral("onboardingContinueTour")));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return tour()->running(); }));
    EXPECT_TRUE(bubbleFor("community_banner"));

    // Every step done: no card.
    serveChecklist({{"fiscal", true}, {"import_clients", true}});
    testsupport::run(dash()->_loadAll(true));
    EXPECT_FALSE(card());
}

// Collapsing and opening the checklist moves: its chevron turns half a turn
// and its steps close or open from the top over 220 ms, easing out.
TEST_F(OwnerGuidesTest, TheChecklistTurnsItsChevronAndFoldsItsStepsAway) {
    session->prefs->setBool(OnboardingTourController::kDismissedKey, true);
    serveChecklist({{"fiscal", true}, {"import_clients", false}, {"community_banner", false}});
    startApp();
    ASSERT_TRUE(landed());
    AppAnim::setEnabled(true);
    testsupport::AnimationTime time;
    auto chevronTurn = [&] { return shown<QWidget>(QStringLiteral("onboardingChevron"))->property("turn").toDouble(); };
    auto box = [&] { return card()->findChild<SizeTweenBox*>(QStringLiteral("onboardingStepsBox")); };
    EXPECT_DOUBLE_EQ(chevronTurn(), 0.5) << "open: the chevron points up";
    const int full = box()->height();
    ASSERT_GT(full, 0);

    tap(shown<QWidget>(QStringLiteral("onboardingTitle")));
    ASSERT_TRUE(dash()->checklistCollapsed());
    ASSERT_TRUE(testsupport::waitUntil([&] { return card() && box() && box()->isMoving(); }));
    EXPECT_NEAR(chevronTurn(), 0.5, 1e-9) << "the turn starts where it was";
    EXPECT_EQ(rows().size(), 3) << "the steps stay in view while the box closes";
    ASSERT_TRUE(time.advance(110));
    EXPECT_GT(chevronTurn(), 0.0);
    EXPECT_LT(chevronTurn(), 0.25) << "easing out: more than half the turn at half the time";
    EXPECT_GT(box()->shownHeight(), 0);
    EXPECT_LT(box()->shownHeight(), full / 2);
    ASSERT_TRUE(time.advance(120));
    EXPECT_DOUBLE_EQ(chevronTurn(), 0.0) << "collapsed: down";
    EXPECT_EQ(box()->shownHeight(), 0);
    EXPECT_TRUE(rows().isEmpty());

    // Open again: the steps grow from nothing, anchored at the top.
    tap(shown<QWidget>(QStringLiteral("onboardingTitle")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return card() && box() && box()->isMoving(); }));
    EXPECT_EQ(box()->shownHeight(), 0);
    EXPECT_EQ(box()->content()->y(), 0) << "the steps are laid out at their height from the top";
    ASSERT_TRUE(time.advance(230));
    EXPECT_DOUBLE_EQ(chevronTurn(), 0.5);
    EXPECT_FALSE(box()->isMoving());
    EXPECT_EQ(rows().size(), 3);

    // A rebuild for another reason (a reload) does not move it again.
    testsupport::run(dash()->_loadAll(true));
    ASSERT_TRUE(box());
    EXPECT_FALSE(box()->isMoving());
    AppAnim::setEnabled(false);
}

// The chevron is the kit's pressable: Return, Enter and Space on it fold and
// open the steps, and a screen reader hears what it does.
TEST_F(OwnerGuidesTest, TheChecklistChevronFoldsTheStepsFromTheKeyboard) {
    session->prefs->setBool(OnboardingTourController::kDismissedKey, true);
    serveChecklist({{"fiscal", true}, {"import_clients", false}, {"community_banner", false}});
    startApp();
    ASSERT_TRUE(landed());
    auto chevron = [&] { return qobject_cast<KitPressable*>(shown<QWidget>(QStringLiteral("onboardingChevron"))); };
    ASSERT_TRUE(chevron()) << "the kit's pressable";
    ASSERT_FALSE(dash()->checklistCollapsed());
    EXPECT_EQ(chevron()->accessibleLabel(), QStringLiteral("Nascondi i passi"));
    EXPECT_EQ(chevron()->accessibleRole(), QAccessible::Button);
    bool collapsed = false;
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        SCOPED_TRACE(int(key));
        KitPressable* control = chevron();
        ASSERT_TRUE(control);
        control->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(testsupport::waitUntil([&] { return control->hasFocus(); }));
        if (!collapsed && key == Qt::Key_Space)
            keepShotSizes(QStringLiteral("onboarding-chevron-focus-") + (ClientColors::isLight() ? "light" : "dark"));
        QTest::keyClick(control, key);
        collapsed = !collapsed;
        ASSERT_EQ(dash()->checklistCollapsed(), collapsed);
        ASSERT_TRUE(testsupport::waitUntil([&] { return chevron() && chevron() != control; }));
        EXPECT_EQ(chevron()->accessibleLabel(), collapsed ? QStringLiteral("Mostra i passi") : QStringLiteral("Nascondi i passi"));
        EXPECT_EQ(rows().isEmpty(), collapsed);
    }
}

// The welcome sheet opens by itself with the focus nowhere (the window made
// the active one as a window manager does); once it closes a control of the
// page has the focus.
TEST_F(OwnerGuidesTest, AfterTheWelcomeSheetClosesAControlOfThePageHasTheFocus) {
    QWidget* sheet = landActiveAtTheWelcome();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(testsupport::waitUntil([&] { return sheet->isAncestorOf(QApplication::focusWidget()); })) << "the sheet has the keyboard";
    auto* skip = shown<AppActionButton>(QStringLiteral("onboardingWelcomeSkip"));
    ASSERT_TRUE(skip);
    skip->setFocus(Qt::TabFocusReason);
    QTest::keyClick(skip, Qt::Key_Return);
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return !shown<QWidget>(QStringLiteral("onboardingWelcomeSheet")); }));
    QWidget* now = nullptr;
    EXPECT_TRUE(testsupport::waitUntil([&] {
        now = QApplication::focusWidget();
        return now && now->isVisible() && app->isAncestorOf(now);
    })) << "the focus is on " << (now ? now->metaObject()->className() : "nothing");
}

// From the keyboard alone: a step that shows has the focus on its bubble's
// primary button (after the welcome sheet's "Inizia tour", and again when
// the step's page closes and the next step shows); Tab and Backtab stay
// among the bubble's buttons while the page lies under the veil; Escape
// from it closes the tour for good, and the focus goes back to what had it
// before the tour took it.
TEST_F(OwnerGuidesTest, EachStepsBubbleHasTheKeyboardAndEscapeGivesItBackToThePage) {
    ASSERT_TRUE(landActiveAtTheWelcome());
    QWidget* page = nullptr;
    auto* start = shown<AppActionButton>(QStringLiteral("onboardingWelcomeStart"));
    ASSERT_TRUE(start);
    start->setFocus(Qt::TabFocusReason);
    QTest::keyClick(start, Qt::Key_Return);
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return !shown<QWidget>(QStringLiteral("onboardingWelcomeSheet")); }));
    const auto describe = [](QWidget* w) {
        return w ? std::string(w->metaObject()->className()) + "#" + w->objectName().toStdString() : std::string("nothing");
    };
    const auto primaryHasFocus = [&] {
        QWidget* b = bubble();
        return b && QApplication::focusWidget() == b->findChild<QWidget*>(QStringLiteral("onboardingPrimary"));
    };
    ASSERT_TRUE(bubbleFor("strutture"));
    EXPECT_TRUE(testsupport::waitUntilAdvancing(clock, primaryHasFocus)) << "the focus is on " << describe(QApplication::focusWidget());
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_Backtab, Qt::Key_Backtab, Qt::Key_Backtab}) {
        QTest::keyClick(QApplication::focusWidget(), key);
        EXPECT_TRUE(bubble() && bubble()->isAncestorOf(QApplication::focusWidget()))
            << (key == Qt::Key_Tab ? "Tab" : "Backtab") << " left the bubble for " << describe(QApplication::focusWidget());
    }
    // (The ring on the bubble's button the keyboard is on, at both sizes.)
    const QString look = ClientColors::isLight() ? QStringLiteral("light") : QStringLiteral("dark");
    keepShot(QStringLiteral("owner-tour-bubble-keyboard-1440x900-") + look + QStringLiteral(".png"));
    if (!qEnvironmentVariable("MOVARA_SCREENSHOT_DIR").isEmpty()) {
        app->resize(1000, 700);
        ASSERT_TRUE(bubbleFor("strutture"));
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, primaryHasFocus));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        keepShot(QStringLiteral("owner-tour-bubble-keyboard-1000x700-") + look + QStringLiteral(".png"));
        app->resize(1440, 900);
        ASSERT_TRUE(bubbleFor("strutture"));
    }

    // "Vai" from the keyboard opens the step's page; once it closes the next step shows, with the keyboard.
    serveChecklist({{"gym_identity", true}, {"strutture", true}, {"crm_tour", false}});
    QWidget* go = bubble()->findChild<QWidget*>(QStringLiteral("onboardingPrimary"));
    go->setFocus(Qt::TabFocusReason);
    QTest::keyClick(go, Qt::Key_Return);
    core::Navigator* root = router()->rootNavigator();
    ASSERT_TRUE(testsupport::waitUntil([&] { return root->canPop(); }));
    root->pop();
    ASSERT_TRUE(bubbleFor("crm_tour"));
    EXPECT_TRUE(testsupport::waitUntilAdvancing(clock, primaryHasFocus)) << "the focus is on " << describe(QApplication::focusWidget());

    // Escape from the bubble: the tour closes, the focus on the page.
    page = dash();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return session->container().read(onboardingTourProvider).dismissed; }));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return !bubble(); }));
    EXPECT_EQ(session->prefs->getBool(OnboardingTourController::kDismissedKey), true);
    QWidget* now = nullptr;
    EXPECT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
        now = QApplication::focusWidget();
        return now && now->isVisible() && page->isAncestorOf(now) && (now->focusPolicy() & Qt::TabFocus);
    })) << "the focus is on " << describe(now);
    EXPECT_EQ(now, page_focus::firstControl(page)) << "the focus is on " << describe(now) << ", not back where it was";
}

// The page tours the checklist opens (each page's in-screen spotlight),
// from the keyboard alone: each step that shows has the focus on its card's
// next button, Tab and Backtab stay among the card's buttons, Return goes
// on with the next step keeping the keyboard, and Escape closes the tour
// with the focus back on a control of the page.
TEST_F(OwnerGuidesTest, ThePageToursCardsHaveTheKeyboardAndEscapeClosesThem) {
    session->prefs->setBool(OnboardingTourController::kWelcomedKey, true);
    session->prefs->setBool(OnboardingTourController::kDismissedKey, true);
    ASSERT_NO_FATAL_FAILURE(landActive());
    const auto describe = [](QWidget* w) {
        return w ? std::string(w->metaObject()->className()) + "#" + w->objectName().toStdString() : std::string("nothing");
    };
    struct Case {
        const char* step;
        const char* spotlight;
        const char* page;
    } cases[] = {{"strutture", "facilitiesTour", "ownerFacilitiesScreen"}, {"crm_tour", "crmTour", "ownerCrmScreen"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        ASSERT_TRUE(dash());
        dash()->_handleOnboardingStep(QLatin1String(c.step));
        InScreenSpotlight* spot = nullptr;
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
            spot = shown<InScreenSpotlight>(QLatin1String(c.spotlight));
            return spot && spot->card() && spot->card()->isVisible();
        }));
        QWidget* page = spot->parentWidget();
        ASSERT_TRUE(page);
        EXPECT_EQ(page->objectName(), QLatin1String(c.page));
        const QPointer<InScreenSpotlight> alive(spot);
        const auto nextHasFocus = [&] { return alive && QApplication::focusWidget() == alive->nextButton(); };
        EXPECT_TRUE(testsupport::waitUntilAdvancing(clock, nextHasFocus)) << "the focus is on " << describe(QApplication::focusWidget());
        for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_Backtab, Qt::Key_Backtab}) {
            QTest::keyClick(QApplication::focusWidget(), key);
            EXPECT_TRUE(spot->card()->isAncestorOf(QApplication::focusWidget()))
                << (key == Qt::Key_Tab ? "Tab" : "Backtab") << " left the card for " << describe(QApplication::focusWidget());
        }
        EXPECT_TRUE(nextHasFocus()) << "the card's two buttons in turn";
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        EXPECT_EQ(QApplication::focusWidget(), spot->skipButton()) << "Backtab from \"Avanti\" reaches \"Salta\"";
        // Return on "Avanti": the next step, its card with the keyboard.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_TRUE(nextHasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return alive && alive->args().stepIndex == 1; }));
        EXPECT_TRUE(testsupport::waitUntilAdvancing(clock, nextHasFocus)) << "the focus is on " << describe(QApplication::focusWidget());
        if (c.spotlight == std::string("facilitiesTour") && !qEnvironmentVariable("MOVARA_SCREENSHOT_DIR").isEmpty()) {
            // (The ring on the card's button the keyboard is on, at both sizes.)
            const QString look = ClientColors::isLight() ? QStringLiteral("light") : QStringLiteral("dark");
            ASSERT_TRUE(testsupport::advanceQuietly(clock, 400, 40));
            keepShot(QStringLiteral("page-tour-card-keyboard-1440x900-") + look + QStringLiteral(".png"));
            app->resize(1000, 700);
            ASSERT_TRUE(testsupport::waitUntilQuiet());
            ASSERT_TRUE(testsupport::advanceQuietly(clock, 400, 40));
            keepShot(QStringLiteral("page-tour-card-keyboard-1000x700-") + look + QStringLiteral(".png"));
            app->resize(1440, 900);
            ASSERT_TRUE(testsupport::waitUntilQuiet());
        }
        // Escape from the card: the tour closes, the focus on a control of the page.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return !shown<InScreenSpotlight>(QLatin1String(c.spotlight)); }));
        QWidget* now = nullptr;
        EXPECT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
            now = QApplication::focusWidget();
            return now && now->isVisible() && page->isAncestorOf(now) && (now->focusPolicy() & Qt::TabFocus);
        })) << "the focus is on " << describe(now);
        EXPECT_TRUE(page->isVisible()) << "Escape closed the tour, not the page";
        core::Navigator* root = router()->rootNavigator();
        ASSERT_TRUE(root->canPop());
        root->pop();
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return dash() && !page->isVisible(); }));
    }
}

TEST_F(OwnerGuidesTest, TheWelcomeSheetStartsTheTourWhoseSpotlightShowsTheChecklist) {
    serveChecklist({{"gym_identity", true}, {"strutture", false}, {"crm_tour", false}});
    startApp();
    ASSERT_TRUE(landed());
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return shown<QWidget>(QStringLiteral("onboardingWelcomeSheet")); }));
    EXPECT_TRUE(tour()->welcomeOffered());
    EXPECT_FALSE(bubble()) << "nothing shown before the owner answers";
    EXPECT_FALSE(tour()->spotlight()->isVisible()) << "no spotlight (and no frame ticker) while the tour is not running";
    shown<AppActionButton>(QStringLiteral("onboardingWelcomeStart"))->activate();
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return !shown<QWidget>(QStringLiteral("onboardingWelcomeSheet")); }));
    ASSERT_TRUE(bubbleFor("strutture"));
    // The tour's first step follows one done before it: nothing to go back to.
    EXPECT_EQ(bubble()->findChild<QLabel*>(QStringLiteral("onboardingStepCounter"))->text(), QStringLiteral("Passo 1 di 2"));
    EXPECT_FALSE(bubble()->findChild<AppActionButton*>(QStringLiteral("onboardingBack"))) << "no \"Indietro\" on the first step";
    // The spotlight's hole is the checklist card.
    OnboardingSpotlight* s = tour()->spotlight();
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
        s->track();
        return s->targetRect() && s->targetRect()->toRect() == QRect(card()->mapTo(s->parentWidget(), QPoint(0, 0)) - s->pos(), card()->size());
    }));
    EXPECT_EQ(s->heldKey(), owner_dashboard_keys::checklist);
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("onboardingContinueTour"))) << "the tour has a step open";
    keepShot(QStringLiteral("owner-dashboard-tour-1440x900.png"));

    // The bubble's button opens the facilities page; when it closes, the
    // reload finds the step done and the bubble moves on.
    serveChecklist({{"gym_identity", true}, {"strutture", true}, {"crm_tour", false}});
    bubble()->findChild<AppActionButton*>(QStringLiteral("onboardingPrimary"))->activate();
    core::Navigator* root = router()->rootNavigator();
    ASSERT_TRUE(testsupport::waitUntil([&] { return root->canPop(); }));
    root->pop();
    ASSERT_TRUE(bubbleFor("crm_tour"));
    EXPECT_EQ(bubble()->findChild<QLabel*>(QStringLiteral("onboardingStepCounter"))->text(), QStringLiteral("Passo 2 di 2"));
    EXPECT_TRUE(bubble()->findChild<AppActionButton*>(QStringLiteral("onboardingBack"))) << "the second step goes back";
    EXPECT_EQ(session->prefs->getBool(OnboardingTourController::kWelcomedKey), true);

    // A coach mark holds the spotlight off while it shows.
    dash()->startCoachMark(OwnerZone::products);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !tour()->spotlight()->isVisible(); }));

    // A new run of the program: the stored answer holds, no sheet, the tour
    // resumes at the first open step.
    app.reset();
    QCoreApplication::processEvents();
    session->restart();
    session->settled();
    startApp();
    if (!router() || router()->location() != QStringLiteral("/owner")) { ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner"))); }
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return dash() && !dash()->loading(); }));
    ASSERT_TRUE(bubbleFor("crm_tour"));
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("onboardingWelcomeSheet"))) << "answered once, never offered again";
    // Escape from the bubble's keys closes it for good, as "Salta tour" does.
    auto* dismiss = bubble()->findChild<AppActionButton*>(QStringLiteral("onboardingDismiss"));
    ASSERT_TRUE(dismiss);
    dismiss->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(dismiss->hasFocus());
    QTest::keyClick(dismiss, Qt::Key_Escape);
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return !bubble(); }));
    EXPECT_EQ(session->prefs->getBool(OnboardingTourController::kDismissedKey), true);
    EXPECT_FALSE(tour()->spotlight()->isVisible());
}

// The welcome sheet opens once the dashboard is built: its entrance (and
// the frames it animates) does not share the turns in which the zones under
// the top row are built; the zones are all on the page under it.
class PendingPartsAtTheSheet : public QObject {
public:
    explicit PendingPartsAtTheSheet(std::function<OwnerDashboardScreen*()> dash) : m_dash(std::move(dash)) { qApp->installEventFilter(this); }
    ~PendingPartsAtTheSheet() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Show && !atSheet && watched->objectName() == QLatin1String("onboardingWelcomeSheet"))
            if (OwnerDashboardScreen* d = m_dash()) atSheet = d->pendingParts();
        return false;
    }
    std::optional<int> atSheet;

private:
    std::function<OwnerDashboardScreen*()> m_dash;
};

TEST_F(OwnerGuidesTest, TheWelcomeSheetOpensOnceTheZonesUnderTheTopRowAreBuilt) {
    serveChecklist({{"gym_identity", true}, {"strutture", false}, {"crm_tour", false}});
    PendingPartsAtTheSheet seen([this] { return app ? dash() : nullptr; });
    startApp();
    ASSERT_TRUE(landed());
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return shown<QWidget>(QStringLiteral("onboardingWelcomeSheet")); }));
    ASSERT_TRUE(seen.atSheet.has_value());
    EXPECT_EQ(*seen.atSheet, 0) << "zones still to be built when the sheet came";
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("ownerProductsZone")));
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("ownerAutomationZone")));
}

// Per turn of the event loop, how many of the dashboard's widgets were told
// that they were enabled or disabled and how many painted; the turns in
// which the welcome sheet showed and first painted.
class DashboardUnderTheSheet : public testsupport::LoopTurns {
public:
    bool eventFilter(QObject* watched, QEvent* e) override {
        const QEvent::Type type = e->type();
        if (type != QEvent::EnabledChange && type != QEvent::Paint && type != QEvent::Show) return false;
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w) return false;
        if (w->objectName() == QLatin1String("onboardingWelcomeSheet")) {
            if (type == QEvent::Show && shownAt < 0) shownAt = turn;
            if (type == QEvent::Paint && paintedAt < 0) paintedAt = turn;
            return false;
        }
        if (type == QEvent::Show) return false;
        for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
            if (qobject_cast<OwnerDashboardScreen*>(p)) {
                ++(type == QEvent::EnabledChange ? enabledChanges : paints)[turn];
                break;
            }
        return false;
    }
    int shownAt = -1;
    int paintedAt = -1;
    QHash<int, int> enabledChanges, paints;
};

// The welcome sheet opens by itself over the dashboard just built. Its
// opening turn tells none of the dashboard's widgets that they are covered,
// and its first paint draws none of the dashboard again under its veil (the
// window keeps the page under the veil as it looked); the dashboard is
// disabled in a turn after that paint, and the keyboard stays in the sheet.
TEST_F(OwnerGuidesTest, TheWelcomeSheetOpensWithoutDisablingOrDrawingTheDashboardInItsFirstTurnAndPaint) {
    DashboardUnderTheSheet seen;
    landActive();
    // Paints are awaited without moving any clock.
    ASSERT_TRUE(testsupport::waitUntil([&] { return seen.paintedAt >= 0; }));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !dash()->isEnabled(); })) << "the dashboard disabled under the sheet";
    seen.stop();
    ASSERT_GE(seen.shownAt, 0);
    EXPECT_EQ(seen.enabledChanges.value(seen.shownAt), 0) << "widgets of the dashboard told in the sheet's opening turn";
    EXPECT_EQ(seen.paints.value(seen.paintedAt), 0) << "widgets of the dashboard drawn again in the sheet's first paint";
    int disabledAt = -1;
    for (auto it = seen.enabledChanges.cbegin(); it != seen.enabledChanges.cend(); ++it)
        if (disabledAt < 0 || it.key() < disabledAt) disabledAt = it.key();
    EXPECT_GT(disabledAt, seen.paintedAt) << "disabled after the sheet's first paint";
    QWidget* sheet = shown<QWidget>(QStringLiteral("onboardingWelcomeSheet"));
    ASSERT_TRUE(sheet);
    QWidget* focused = QApplication::focusWidget();
    ASSERT_TRUE(focused);
    EXPECT_FALSE(dash()->isAncestorOf(focused)) << "the focus on the dashboard under the sheet";
    QWidget* barrier = sheet->parentWidget();
    while (barrier && barrier->objectName() != QLatin1String("overlayBarrier")) barrier = barrier->parentWidget();
    ASSERT_TRUE(barrier);
    EXPECT_TRUE(barrier == focused || barrier->isAncestorOf(focused)) << "the focus left the sheet's layer: "
                                                                       << focused->objectName().toStdString();
    // Answered, the sheet goes and the dashboard is enabled again.
    shown<AppActionButton>(QStringLiteral("onboardingWelcomeSkip"))->activate();
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return !shown<QWidget>(QStringLiteral("onboardingWelcomeSheet")); }));
    EXPECT_TRUE(dash()->isEnabled());
}

TEST_F(OwnerGuidesTest, TheImportStepsSkipInTheBubbleTellsTheBackendAndMovesOn) {
    serveChecklist({{"import_clients", false}, {"welcome_msg", false}});
    backend.script(QStringLiteral("POST"), OwnerActivationTour::kImportSkipPath, fake::Reply::json(QJsonObject{{"ok", true}}));
    startApp();
    ASSERT_TRUE(landed());
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return shown<QWidget>(QStringLiteral("onboardingWelcomeSheet")); }));
    shown<AppActionButton>(QStringLiteral("onboardingWelcomeStart"))->activate();
    ASSERT_TRUE(bubbleFor("import_clients"));
    auto* skip = bubble()->findChild<AppActionButton*>(QStringLiteral("onboardingSkipStep"));
    ASSERT_TRUE(skip);
    EXPECT_EQ(skip->label(), QStringLiteral("Salta"));
    serveChecklist({{"import_clients", true}, {"welcome_msg", false}});
    skip->activate();
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("POST"), OwnerActivationTour::kImportSkipPath));
    ASSERT_TRUE(bubbleFor("welcome_msg"));
    EXPECT_EQ(router()->location(), QStringLiteral("/owner")) << "skipping opens nothing";
}

TEST_F(OwnerGuidesTest, ACoachMarkStartsByTheZonesStateAndSaltaDismissesTheTour) {
    serveChecklist({{"plans", false}, {"staff", false}, {"automations", false}});
    session->prefs->setBool(OnboardingTourController::kWelcomedKey, true);
    startApp();
    ASSERT_TRUE(landed());
    // Products collapsed: "open the zone" first, 1 of 2.
    dash()->zoneState(OwnerZone::products).collapsed = true;
    testsupport::run(dash()->_handleOnboardingStep(QStringLiteral("plans")));
    OnboardingCoachOverlay* products = dash()->coachOverlay(OwnerZone::products);
    ASSERT_TRUE(products);
    EXPECT_EQ(products->step(), 0);
    EXPECT_EQ(products->card()->findChild<QLabel*>(QStringLiteral("onboardingCoachTitle"))->text(),
              QStringLiteral("Apri la sezione Prodotti"));
    EXPECT_EQ(products->card()->findChild<QLabel*>(QStringLiteral("onboardingCoachBadge"))->text(), QStringLiteral("1 di 2"));
    // Its zone is not on the page yet: the whole page is darkened and the card sits at 40 % of the height.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return products->card()->isVisible(); }));
    EXPECT_FALSE(products->targetRect());
    EXPECT_NEAR(products->card()->y() + px(4), dash()->height() * 0.4, 2);
    EXPECT_TRUE(products->testAttribute(Qt::WA_TransparentForMouseEvents)) << "the page stays usable under it";
    keepShot(QStringLiteral("owner-coach-products.png"));
    // Opening the zone moves it on to its create button, 2 of 2.
    dash()->toggleZone(OwnerZone::products);
    EXPECT_EQ(products->step(), 1);
    EXPECT_EQ(products->card()->findChild<QLabel*>(QStringLiteral("onboardingCoachTitle"))->text(),
              QStringLiteral("Crea il primo abbonamento"));
    EXPECT_EQ(products->card()->findChild<QLabel*>(QStringLiteral("onboardingCoachText"))->text(),
              QStringLiteral("Tocca \"+ Nuovo\" per aprire il form di creazione del piano. Scegli nome, prezzo e durata."));
    // The team zone expanded starts at its create button; both stack.
    testsupport::run(dash()->_handleOnboardingStep(QStringLiteral("staff")));
    ASSERT_TRUE(dash()->coachOverlay(OwnerZone::team));
    EXPECT_EQ(dash()->coachOverlay(OwnerZone::team)->step(), 1);
    // Pressing the create button ends that zone's mark.
    dash()->coachCreatePressed(OwnerZone::team);
    EXPECT_FALSE(dash()->coachOverlay(OwnerZone::team));
    // "Salta" removes the mark and dismisses the tour.
    auto* salta = products->card()->findChild<AppActionButton*>(QStringLiteral("onboardingCoachSkip"));
    ASSERT_TRUE(salta);
    salta->activate();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !dash()->coachOverlay(OwnerZone::products); }));
    EXPECT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return session->prefs->getBool(OnboardingTourController::kDismissedKey) == true; }));
}

TEST_F(OwnerGuidesTest, TheSettingsScrollToTheStepsCardAndSpotlightIt) {
    serveChecklist({{"payment_mode", false}, {"plans", false}});
    session->prefs->setBool(OnboardingTourController::kWelcomedKey, true);
    startApp();
    ASSERT_TRUE(landed());
    ASSERT_EQ(session->container().read(onboardingTourProvider).stepId, QStringLiteral("payment_mode"));
    router()->go(QStringLiteral("/owner/settings?section=payment_mode"));
    OwnerSettingsScreen* screen = nullptr;
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
        screen = shown<OwnerSettingsScreen>(QStringLiteral("ownerSettingsScreen"));
        return screen && screen->content() && !screen->content()->loading();
    }));
    OwnerSettingsContent* content = screen->content();
    // Nothing before the scroll has ended; then the spotlight on the payment mode card.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return content->tourOverlayShown(); }, 10));
    auto primaryIn = [&]() -> KitPressable* {
        for (KitPressable* b : screen->findChildren<KitPressable*>(QStringLiteral("onboardingPrimary")))
            if (b->isVisible()) return b;
        return nullptr;
    };
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return primaryIn() != nullptr; }));
    EXPECT_EQ(static_cast<AppActionButton*>(primaryIn())->label(), QStringLiteral("Capito"));
    QWidget* card = screen->findChild<QWidget*>(QStringLiteral("ownerSettingsPaymentMode"));
    ASSERT_TRUE(card);
    QScrollArea* scroll = screen->findChild<QScrollArea*>(QStringLiteral("settingsPageScroll"));
    ASSERT_TRUE(scroll);
    const int top = card->mapTo(scroll->viewport(), QPoint(0, 0)).y();
    const QScrollBar* bar = scroll->verticalScrollBar();
    EXPECT_GT(bar->value(), 0) << "scrolled to the card";
    if (bar->value() < bar->maximum()) { EXPECT_NEAR(top, scroll->viewport()->height() / 4, px(12)) << "a quarter down the page"; }
    keepShot(QStringLiteral("owner-settings-tour-1440x900.png"));
    // "Capito" removes it; a reload while the step is current brings it back.
    primaryIn()->activate();
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_FALSE(content->tourOverlayShown());
    testsupport::run(content->_loadAll(true));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return content->tourOverlayShown() && primaryIn(); }, 10));
    // "Salta tour" ends the tour: the spotlight draws nothing more.
    KitPressable* skip = nullptr;
    for (KitPressable* b : screen->findChildren<KitPressable*>(QStringLiteral("onboardingDismiss")))
        if (b->isVisible()) skip = b;
    ASSERT_TRUE(skip);
    skip->activate();
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return !primaryIn(); }));
    EXPECT_TRUE(session->container().read(onboardingTourProvider).dismissed);
}

// At the compact size the tour's veil lies over the whole window: the
// shell's tab bar and corner icons are dimmed under it too (they stood
// bright above it), and the welcome sheet's barrier covers them. "Vai" on
// the import step opens its page over the dashboard; "Capito" there and
// back: the step shows again with its bubble (the dimmed page had no step
// and Escape did nothing); Escape closes the tour as "Salta tour" does.
TEST_F(OwnerGuidesTest, AtTheCompactSizeTheVeilCoversTheBarsAndTheStepComesBackAfterItsPage) {
    serveChecklist({{"gym_identity", true}, {"import_clients", false}, {"welcome_msg", false}});
    startApp(QSize(1000, 700));
    ASSERT_TRUE(landed());
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return shown<QWidget>(QStringLiteral("onboardingWelcomeSheet")); }));
    QWidget* tabs = shown<QWidget>(QStringLiteral("proBottomBar"));
    ASSERT_TRUE(tabs) << "the compact shell's bar";
    EXPECT_TRUE(OverlayHost::isCovered(tabs)) << "the welcome sheet's barrier covers the bar";
    // The bar's brightness, as painted, before the tour and under its veil.
    const auto barLuminance = [&] {
        const QImage image = app->grab().toImage();
        const QRect r(tabs->mapTo(app.get(), QPoint(0, 0)), tabs->size());
        double sum = 0;
        int n = 0;
        const qreal dpr = image.devicePixelRatio();
        for (int y = r.top() + 4; y < r.bottom() - 4; y += 3)
            for (int x = r.left() + 4; x < r.right() - 4; x += 7) {
                sum += colors::relativeLuminance(image.pixelColor(int(x * dpr), int(y * dpr)));
                ++n;
            }
        return n ? sum / n : 0.0;
    };
    shown<AppActionButton>(QStringLiteral("onboardingWelcomeStart"))->activate();
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return !shown<QWidget>(QStringLiteral("onboardingWelcomeSheet")); }));
    ASSERT_TRUE(bubbleFor("import_clients"));
    tour()->spotlight()->hide();
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    const double bright = barLuminance();
    tour()->placeOverlay();
    ASSERT_TRUE(bubbleFor("import_clients"));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    const double veiled = barLuminance();
    EXPECT_LT(veiled, bright * 0.5) << "the bar lies under the tour's veil (" << veiled << " against " << bright << ")";
    EXPECT_TRUE(tour()->spotlight()->geometry().contains(QRect(tabs->mapTo(tour()->spotlight()->parentWidget(), QPoint(0, 0)), tabs->size())));
    keepShot(QStringLiteral("owner-dashboard-tour-1000x700.png"));

    // "Vai": the import page over the dashboard, its own spotlight; "Capito", back.
    // (The dashboard is out of sight meanwhile: its tour is held here.)
    QPointer<OwnerActivationTour> held(tour());
    bubble()->findChild<AppActionButton*>(QStringLiteral("onboardingPrimary"))->activate();
    core::Navigator* root = router()->rootNavigator();
    ASSERT_TRUE(testsupport::waitUntil([&] { return root->canPop(); }));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return held && !held->spotlight()->isVisible(); }))
        << "no veil of the dashboard's over the page opened above it";
    KitPressable* capito = nullptr;
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
        for (KitPressable* b : app->findChildren<KitPressable*>(QStringLiteral("onboardingPrimary")))
            if (b->isVisible()) capito = b;
        return capito != nullptr;
    }, 10));
    capito->activate();
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    root->pop();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !root->canPop(); }));
    ASSERT_TRUE(bubbleFor("import_clients")) << "back on the dashboard the step shows with its bubble";
    EXPECT_TRUE(tour()->spotlight()->isVisible());

    // Escape: the tour closes, as with "Salta tour".
    QTest::keyClick(app.get(), Qt::Key_Escape);
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return session->container().read(onboardingTourProvider).dismissed; }));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return !tour()->spotlight()->isVisible(); }));
    EXPECT_EQ(session->prefs->getBool(OnboardingTourController::kDismissedKey), true);
}

}  // namespace owner_activation_tour_test
