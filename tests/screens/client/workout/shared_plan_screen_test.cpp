// The shared plan page on the program's router against the fake backend's
// shared links: signed out it shows the plan with the sign-up buttons, a bad
// token is refused before any request, missing and broken links say so,
// signed in a workout is saved into the user's plans once, a diet asks first.

#include "gym_app.h"

#include "core/provider_container.h"
#include "core/router.h"
#include "models/client_plans.h"
#include "providers/client_data_providers.h"
#include "support/session_test.h"
#include "support/test_util.h"
#include "widgets/app_button.h"
#include "widgets/app_toast.h"

#include <QLabel>
#include <QTest>

namespace shared_plan_test {

// Puts a GymApp window on top of the session's provider container and drives it by route, mouse
// click and widget object name. A test usually signs in or stays signed out, calls open() to go to
// a link and wait for the plan or its failure text, then reads labels with text() and texts().
// What reached the server is checked on the fake backend's recorded requests. The window borrows
// the session's container, so it is built after the base set-up and destroyed before the base
// tear-down.
class SharedPlanTest : public testsupport::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        GymApp::Options options;
        options.connectServices = false;
        app = std::make_unique<GymApp>(session->container(), options);
        app->resize(1440, 900);
        app->show();
        // The helpers look at isVisible(), so the window has to be on screen first. A fatal
        // failure here makes GoogleTest skip the test body, while TearDown() still runs.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app.get(), testsupport::kWaitMs));
    }
    void TearDown() override {
        // The window goes first because it works on the session's container; events it left queued
        // then run while the session still exists.
        app.reset();
        QCoreApplication::processEvents();
        SessionTest::TearDown();
    }
    core::Router* router() { return app->router(); }
    // Returns the first shown widget of that type and name, or null, so it also serves as a yes/no
    // check. A widget scrolled out of view still counts as visible; one inside a hidden parent
    // does not.
    template <typename T = QWidget>
    T* visible(const char* name) {
        for (T* w : app->findChildren<T*>(QString::fromLatin1(name)))
            if (w->isVisible()) return w;
        return nullptr;
    }
    QStringList texts(const char* name) {
        QStringList out;
        QWidget* page = visible("SharedPlanPage");
        if (!page) return out;
        QList<QLabel*> labels = page->findChildren<QLabel*>(QString::fromLatin1(name));
        // findChildren() follows the object tree, not the layout, so labels are sorted top to
        // bottom and, on one row, left to right. Positions are mapped to the page because labels
        // may have different parents. This lets the tests compare the chips as an ordered list.
        std::sort(labels.begin(), labels.end(), [&](QLabel* a, QLabel* b) { return a->mapTo(page, QPoint()).y() < b->mapTo(page, QPoint()).y() ||
                                                                                 (a->mapTo(page, QPoint()).y() == b->mapTo(page, QPoint()).y() && a->mapTo(page, QPoint()).x() < b->mapTo(page, QPoint()).x()); });
        for (QLabel* l : labels)
            if (l->isVisible()) out << l->text();
        return out;
    }
    // With no such label, or no page, value(0) gives an empty string rather than failing an index
    // check.
    QString text(const char* name) { return texts(name).value(0); }
    // Opens the link's page and waits until it has loaded.
    bool open(const QString& token) {
        // The token is appended as it is, so "x%27%3B" reaches the router still percent-encoded.
        router()->go(QStringLiteral("/plan/") + token);
        return testsupport::waitUntilAdvancing(clock, [&] {
            return visible("SharedPlanPage") && !visible("sharedPlanLoading") && (visible("sharedPlanTitle") || visible("sharedPlanFailure"));
        });
    }
    void click(QWidget* w) {
        // A null widget records a failure and returns from click() only; the calling test carries
        // on.
        ASSERT_TRUE(w);
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
        QCoreApplication::processEvents();
    }
    int sharedRequests() {
        int n = 0;
        for (const auto& r : backend.requests())
            if (r.path.startsWith(QLatin1String("/api/plans/shared/"))) ++n;
        return n;
    }
    QString toastText() {
        QWidget* toast = currentAppToast();
        QStringList parts;
        // Without a toast the result is an empty string, so callers can poll it with contains()
        // until the toast arrives.
        if (toast)
            for (QLabel* l : toast->findChildren<QLabel*>()) parts << l->text();
        return parts.join(QLatin1Char(' '));
    }
    std::unique_ptr<GymApp> app;
};

TEST_F(SharedPlanTest, SignedOutTheWorkoutShowsWithTheSignUpButtons) {
    // Start-up has to settle on /login first, so that its own navigation does not mix with the one
    // to the link.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return router() && router()->location() == QStringLiteral("/login"); }));
    ASSERT_TRUE(open(QStringLiteral("demo-push-day")));
    EXPECT_EQ(text("planPageTitle"), QStringLiteral("Piano condiviso"));
    EXPECT_EQ(text("sharedPlanTitle"), QStringLiteral("Spinta - Petto e spalle"));
    EXPECT_EQ(text("sharedPlanCreator"), QStringLiteral("condiviso da Sara Conti"));
    EXPECT_EQ(texts("sharedPlanChip"), (QStringList{"Intermedio", "60 min", "9 esercizi"}));
    const QStringList metas = texts("sharedPlanExerciseMeta");
    EXPECT_EQ(metas.value(0), QStringLiteral("4x8 · rec 120s"));
    EXPECT_EQ(texts("sharedPlanExercise").size(), 9);
    EXPECT_FALSE(visible("sharedPlanSave")) << "no save without a session";
    EXPECT_EQ(text("sharedPlanSignInNote"), QStringLiteral("Accedi per salvare questo piano sul tuo account."));
    // Opened straight from the link: a close button that leads to the sign-in.
    EXPECT_FALSE(visible("planPageBack"));
    click(visible("signUpCreate"));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return router()->location() == QStringLiteral("/register"); }));
    // The sign-up button left the plan page, so the link is opened again to try the close button.
    ASSERT_TRUE(open(QStringLiteral("demo-push-day")));
    click(visible("sharedPlanClose"));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return router()->location() == QStringLiteral("/login"); }));
}

TEST_F(SharedPlanTest, BadMissingAndBrokenLinksSaySoAndABadTokenSendsNothing) {
    // The first three tokens hold a character that is refused ($, a dot, %), so no request may go
    // out. "scaduto-123" is well formed and has to be asked for, yet ends in the same text.
    const struct {
        const char* token;
        const char* shown;
        bool requested;
    } cases[] = {{"ab$cd", "Questo piano non è più disponibile", false},
                 {"piano.condiviso", "Questo piano non è più disponibile", false},
                 {"x%27%3B", "Questo piano non è più disponibile", false},
                 {"scaduto-123", "Questo piano non è più disponibile", true}};
    for (const auto& c : cases) {
        // Clears the log so that the count below belongs to this token alone.
        backend.clearRequests();
        ASSERT_TRUE(open(QString::fromLatin1(c.token))) << c.token;
        EXPECT_EQ(text("sharedPlanFailure"), QString::fromUtf8(c.shown)) << c.token;
        EXPECT_EQ(sharedRequests() > 0, c.requested) << c.token;
        EXPECT_TRUE(visible("signUpCtaButtons")) << c.token;
    }
    // A server error on a link that otherwise works must read differently from a plan that is
    // gone.
    backend.script("GET", "/api/plans/shared/demo-push-day", fake::Reply::detail(500, QStringLiteral("Errore interno")));
    ASSERT_TRUE(open(QStringLiteral("demo-push-day")));
    EXPECT_EQ(text("sharedPlanFailure"), QStringLiteral("Impossibile caricare il piano"));
}

TEST_F(SharedPlanTest, SignedInAWorkoutIsSavedIntoTheUsersPlansOnce) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.client")));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return router()->location() == QStringLiteral("/home"); }));
    ASSERT_TRUE(open(QStringLiteral("demo-push-day")));
    EXPECT_FALSE(visible("signUpCtaButtons"));
    auto* save = visible<PrimaryButton>("sharedPlanSave");
    ASSERT_TRUE(save);
    click(save);
    ASSERT_TRUE(backend.waitForRequests("POST", "/api/plans/shared/demo-push-day/import"));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return toastText().contains(QStringLiteral("Workout salvato: Spinta - Petto e spalle")); }))
        << toastText().toStdString();
    // The library now holds the copy.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
        // A provider may still hold the previous list while it reloads, so a value counts only
        // once loading is over. The demo client starts with six workouts; the copy makes seven.
        const auto v = session->container().read(clientWorkoutsProvider);
        if (!v.hasValue() || v.isLoading()) return false;
        return client_plans::libraryWorkouts(v.value()).size() == 7;
    }));
    // The button is looked up again, since the page may have rebuilt it after the save.
    auto* saved = visible<PrimaryButton>("sharedPlanSave");
    ASSERT_TRUE(saved);
    EXPECT_FALSE(saved->isActive()) << "saved once";
    click(saved);
    // Gives a second request time to appear before the count; without this wait the check for
    // exactly one could pass too early.
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_EQ(backend.count("POST", "/api/plans/shared/demo-push-day/import"), 1);
}

TEST_F(SharedPlanTest, ADietShowsItsFirstOptionsByDayAndAsksBeforeSaving) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.client")));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return router()->location() == QStringLiteral("/home"); }));
    ASSERT_TRUE(open(QStringLiteral("demo-dieta-definizione")));
    EXPECT_EQ(texts("sharedPlanChip"), (QStringList{"1850 kcal", "P 140g", "C 190g", "G 60g"}));
    EXPECT_EQ(texts("sharedPlanDay"), (QStringList{"Lunedì", "Martedì", "Mercoledì", "Giovedì", "Venerdì", "Sabato", "Domenica"}));
    EXPECT_EQ(texts("sharedPlanMeal").size(), 28) << "the second option and the free day are left out";
    // The count alone would also hold if the wrong option were shown, so a dish is checked by
    // name.
    EXPECT_FALSE(texts("sharedPlanMeal").contains(QStringLiteral("Insalata di quinoa")));
    EXPECT_TRUE(visible("sharedPlanDietNote"));

    click(visible("sharedPlanSave"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return visible("sharedDietCancel"); }));
    click(visible("sharedDietCancel"));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return !visible("sharedDietCancel"); }));
    // Checked before the second attempt, because confirming posts to this same path.
    EXPECT_EQ(backend.count("POST", "/api/plans/shared/demo-dieta-definizione/import"), 0);

    click(visible("sharedPlanSave"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return visible("sharedDietConfirm"); }));
    click(visible("sharedDietConfirm"));
    ASSERT_TRUE(backend.waitForRequests("POST", "/api/plans/shared/demo-dieta-definizione/import"));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return toastText().contains(QStringLiteral("Dieta salvata: obiettivi e piano aggiornati")); }))
        << toastText().toStdString();
    EXPECT_FALSE(visible("sharedPlanDietNote"));
}

TEST_F(SharedPlanTest, SigningInWhileThePageIsOpenTurnsTheInvitationIntoTheSaveButton) {
    ASSERT_TRUE(open(QStringLiteral("demo-push-day")));
    EXPECT_TRUE(visible("signUpCtaButtons"));
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.client")));
    // The wait also ends if signing in leads away from the page; the next check then fails and
    // prints where the router went.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return visible("sharedPlanSave") || !visible("SharedPlanPage"); }));
    EXPECT_TRUE(visible("sharedPlanSave")) << router()->location().toStdString();
    EXPECT_FALSE(visible("signUpCtaButtons"));
}

}  // namespace shared_plan_test
