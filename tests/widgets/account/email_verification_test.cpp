// The unverified-address prompts against the demo backend: the refusal test
// on real replies, the sheet's re-check, resend and self-closing, and the banner.

#include "widgets/account/email_verification.h"

#include "widgets/account_sheets_fixture.h"
#include "providers/auth_notifier.h"
#include "providers/auth_provider.h"
#include "providers/session_providers.h"
#include "providers/swr.h"
#include "services/api_client.h"
#include "support/fake_gym.h"
#include "utils/optimistic_toggle.h"
#include "utils/reply_details.h"

#include <QVBoxLayout>

using testsupport::Pending;
using testsupport::run;
using testsupport::start;
using testsupport::waitUntil;

namespace {

const QString kResend = QStringLiteral("/api/auth/resend-verification");

// All tests use the demo.client account and change it directly in the demo backend to set up the
// verified or unverified state.
class EmailVerificationTest : public testsupport::AccountSheetsTest {
protected:
    // The account is changed before signing in, so the user the session receives is already
    // unverified. An empty address stands for a user without one. The assertions leave only this
    // helper when they fail.
    void signInUnverified(const QString& email = QStringLiteral("giulia.rossi@example.com")) {
        fake::GymAccount* a = backend.gym().account(QStringLiteral("demo.client"));
        a->emailVerified = false;
        a->email = email;
        ASSERT_TRUE(session->signIn(QStringLiteral("demo.client")));
        ASSERT_FALSE(session->state().user->emailVerified);
    }
    // Changes the backend's account and nothing in the session, so the prompts learn of it only
    // through their next request.
    void verifyOnServer() { backend.gym().account(QStringLiteral("demo.client"))->emailVerified = true; }
    // The banner as a screen holds it: in a layout of a shown view.
    EmailVerificationBanner* placeBanner() {
        // The window owns the host, and adding the banner to the layout makes the host its parent,
        // so nothing here needs deleting by the test.
        auto* host = new QWidget(window.get());
        auto* column = new QVBoxLayout(host);
        auto* banner = new EmailVerificationBanner(c(), QMargins(16, 12, 16, 0));
        column->addWidget(banner);
        host->resize(600, 120);
        host->show();
        settle();
        return banner;
    }
    bool sheetOpen() const { return shown<QWidget>(QStringLiteral("emailVerificationBody")) != nullptr; }
    // The task ends when the awaited sheet is gone, so closed.done becoming true means that the
    // sheet has closed. The caller's Pending is written by the task and must outlive it; a test
    // that leaves the sheet open has to close the window first.
    void openSheet(Pending<bool>& closed) {
        // Window and container are passed as parameters and not captured. A coroutine copies its
        // parameters into its frame, while captures would die with this temporary lambda at the
        // end of the statement, before the task resumes.
        start([](QWidget* w, core::ProviderContainer* c) -> QCoro::Task<bool> {
            co_await showEmailVerificationRequiredSheet(w, *c);
            co_return true;
        }(window.get(), &c()),
              closed);
        ASSERT_TRUE(waitUntil([&] { return sheetOpen(); }));
        settle();
    }
};

TEST_F(EmailVerificationTest, OnlyA403SayingEmailNotVerifiedIsRecognised) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.client")));
    const std::shared_ptr<ApiClient> api = c().read(apiClientProvider);
    const QString path = QStringLiteral("/api/posts/like-check");
    struct Case {
        const char* name;
        fake::Reply reply;
        bool expected;
    };
    // Status and wording must both match: a 403 with another detail and a 401 with the right one
    // are refused, while the wording may come as a JSON detail or as plain text.
    const Case cases[] = {
        {"403 detail", fake::Reply::detail(403, QStringLiteral("email_not_verified")), true},
        {"403 plain text", fake::Reply::text("email_not_verified", 403), true},
        {"403 other detail", fake::Reply::detail(403, QStringLiteral("forbidden")), false},
        {"401 same detail", fake::Reply::detail(401, QStringLiteral("email_not_verified")), false},
        {"no reply", fake::Reply::dropped(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.script(QStringLiteral("POST"), path, c.reply, 1);
        std::exception_ptr error;
        try {
            run(api->post(path, QJsonObject{{"x", 1}}));
        } catch (...) {
            error = std::current_exception();
        }
        // Without this check a post that succeeded would go on with a null exception pointer.
        ASSERT_TRUE(error);
        EXPECT_EQ(isEmailNotVerifiedError(error), c.expected);
    }
    // The same words in an unrelated exception type are not enough; the error has to be a server
    // reply.
    EXPECT_FALSE(isEmailNotVerifiedError(std::make_exception_ptr(std::runtime_error("email_not_verified"))));
}

TEST_F(EmailVerificationTest, RecheckKeepsTheSheetUntilTheAddressIsVerifiedAndReturningToTheAppClosesIt) {
    signInUnverified();
    Pending<bool> closed;
    openSheet(closed);
    EXPECT_EQ(shownText(QStringLiteral("emailVerificationMessage")),
              QStringLiteral("Conferma giulia.rossi@example.com per accedere a community e messaggi. Apri il link che ti abbiamo inviato."));
    // The first frame refreshes the user.
    ASSERT_TRUE(waitUntil([&] { return backend.count(QStringLiteral("GET"), QStringLiteral("/api/auth/me")) >= 1; }));

    // The backend still has the address as unverified, so the re-check must say so and leave the
    // sheet up.
    press(QStringLiteral("emailVerificationRecheck"));
    ASSERT_TRUE(waitToast(QStringLiteral("Email ancora non verificata. Clicca il link nella mail e riprova.")));
    EXPECT_TRUE(sheetOpen());

    // The user clicks the link in the mail and comes back to the program.
    verifyOnServer();
    // No button is pressed from here on, so only the return to the foreground can trigger the
    // refresh that closes the sheet.
    c().notifier(appLifecycleProvider).set(AppLifecycleState::inactive);
    c().notifier(appLifecycleProvider).set(AppLifecycleState::resumed);
    ASSERT_TRUE(waitUntil([&] { return closed.done; }));
    EXPECT_TRUE(session->state().user->emailVerified);
}

TEST_F(EmailVerificationTest, ASheetOpenedForAUserVerifiedMeanwhileClosesAfterItsFirstRefresh) {
    signInUnverified();
    // Done after signing in, so the session holds an outdated unverified user when the sheet
    // opens.
    verifyOnServer();
    Pending<bool> closed;
    // openSheet() is not used because it insists on seeing the sheet open, and this one may close
    // itself before that check runs.
    start([](QWidget* w, core::ProviderContainer* c) -> QCoro::Task<bool> {
        co_await showEmailVerificationRequiredSheet(w, *c);
        co_return true;
    }(window.get(), &c()),
          closed);
    ASSERT_TRUE(waitUntil([&] { return closed.done; }));
    EXPECT_EQ(backend.count(QStringLiteral("POST"), kResend), 0);
}

TEST_F(EmailVerificationTest, ResendTellsWhatTheServerDidAndAlreadyVerifiedClosesEveryPrompt) {
    signInUnverified();
    EmailVerificationBanner* banner = placeBanner();
    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(shownText(QStringLiteral("emailVerificationBannerLine")),
              QStringLiteral("Abbiamo inviato un link a giulia.rossi@example.com."));
    Pending<bool> closed;
    openSheet(closed);
    shot(QStringLiteral("email-verification-sheet"));
    struct Case {
        fake::Reply reply;
        QString toast;
    };
    // None of these answers closes the sheet. A successful reply with status not_configured must
    // not be reported as a sent mail, so the status in the body decides the toast and not only the
    // HTTP code.
    const Case cases[] = {
        {fake::Reply::json(QJsonObject{{"status", "sent"}}), QStringLiteral("Email di verifica inviata. Controlla la tua casella.")},
        {fake::Reply::json(QJsonObject{{"status", "not_configured"}}),
         QStringLiteral("Invio e-mail non attivo su questo server: nessuna mail è partita.")},
        {fake::Reply::detail(500, QStringLiteral("smtp down")), QStringLiteral("Impossibile inviare l'email. Riprova tra poco.")},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.toast.toStdString());
        fake::Reply slow = cs.reply;
        backend.script(QStringLiteral("POST"), kResend, slow.heldBack(), 1);
        // Posts from earlier rounds stay counted, so each round compares with its own starting
        // count.
        const int before = backend.count(QStringLiteral("POST"), kResend);
        press(QStringLiteral("emailVerificationResend"));
        // A second press while the first runs is ignored.
        ASSERT_TRUE(waitUntil([&] { return backend.heldCount() == 1; }));
        press(QStringLiteral("emailVerificationResend"));
        // Released only after the second press. Had the first request been answered already, the
        // second press would rightly start a new one and the count would rise by two.
        backend.releaseHeld();
        ASSERT_TRUE(waitToast(cs.toast)) << toastText().toStdString();
        EXPECT_EQ(backend.count(QStringLiteral("POST"), kResend), before + 1);
        EXPECT_TRUE(sheetOpen());
    }
    verifyOnServer();  // the demo backend now answers "already_verified"
    press(QStringLiteral("emailVerificationResend"));
    ASSERT_TRUE(waitUntil([&] { return closed.done; }));
    EXPECT_EQ(toastText(), QStringLiteral("La tua email è già verificata!"));
    settle();
    // Nobody touched the banner; it has only the shared container to learn from, so this shows
    // that the sheet's result reached the session.
    EXPECT_FALSE(banner->isVisible());
}

TEST_F(EmailVerificationTest, ARefusedToggleOpensTheSheetForAnUnverifiedAddressAndOtherwiseSaysTheReason) {
    signInUnverified();
    const std::shared_ptr<ApiClient> api = c().read(apiClientProvider);
    const QString path = QStringLiteral("/api/posts/like-check");
    struct Case {
        const char* name;
        fake::Reply reply;
        bool contextGone;  // the view that tapped went before the answer
        QString toast;     // empty: no toast
        bool sheet;
    };
    // The unverified case must stay last: its sheet remains open, and every other case expects no
    // open sheet.
    const Case cases[] = {
        // The toggle is the session's: said in the window the view was in.
        {"view gone", fake::Reply::detail(403, QStringLiteral("Post non disponibile")), true,
         QStringLiteral("Modifica non salvata: Post non disponibile"), false},
        {"reason", fake::Reply::detail(403, QStringLiteral("Non consentito")), false, QStringLiteral("Modifica non salvata: Non consentito"), false},
        {"no reason", fake::Reply::text("", 500), false, QStringLiteral("Modifica non salvata. Riprova."), false},
        {"unverified address", fake::Reply::detail(403, QStringLiteral("email_not_verified")), false, QString(), true},
    };
    optimistic::OptimisticToggles toggles;
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.name);
        // The previous case's toast text can still be readable, so "no toast" is checked as "text
        // unchanged" and not as empty.
        const QString before = toastText();
        backend.script(QStringLiteral("POST"), path, cs.reply, 1);
        auto* view = new QWidget(window.get());
        // Optional, so that a toggle that was never painted differs from one painted off.
        std::optional<bool> painted;
        optimistic::ToggleHooks hooks;
        hooks.show = [&painted](bool on, int) { painted = on; };
        const bool gone = cs.contextGone;
        // With gone set, the view is deleted before the request is sent, so the refusal always
        // arrives after it. Path and client are captured by value because the hooks are moved into
        // the toggle.
        hooks.send = [api, path, view, gone](bool on) -> QCoro::Task<void> {
            if (gone) delete view;
            const QJsonObject body{{"on", on}};
            co_await api->post(path, body);
        };
        // Built while the view still exists. It must cope with the view being deleted later, as
        // the first case does.
        hooks.refused = refusedChangeSayer(view, c());
        // The toggle starts off with a count of 0. The case name serves as its key, so no case
        // shares toggle state with another.
        const optimistic::TapOutcome outcome = run(toggles.tap(QString::fromLatin1(cs.name), {false, 0}, std::move(hooks)));
        EXPECT_FALSE(outcome.held);
        EXPECT_EQ(painted, std::optional<bool>(false));  // rolled back before it is said
        settle();
        if (!cs.toast.isEmpty())
            EXPECT_TRUE(waitToast(cs.toast)) << toastText().toStdString();
        else
            EXPECT_EQ(toastText(), before);
        if (cs.sheet) EXPECT_TRUE(waitUntil([&] { return sheetOpen(); }));
        else EXPECT_FALSE(sheetOpen());
        // In the first case the view is already deleted, and deleting it again would be a double
        // free. In the sheet case it is left to its parent window, since the open sheet was asked
        // for through it.
        if (!cs.contextGone && !cs.sheet) delete view;
    }
    closeWindow();  // the open sheet goes before the test does
}

TEST_F(EmailVerificationTest, TheBannerStaysAwayForVerifiedUsersAndUsersWithoutAnAddress) {
    signInUnverified(QString());
    EmailVerificationBanner* banner = placeBanner();
    EXPECT_FALSE(banner->isVisible());
    // Without an address the sheet says the general sentence.
    Pending<bool> closed;
    openSheet(closed);
    EXPECT_EQ(shownText(QStringLiteral("emailVerificationMessage")),
              QStringLiteral("Conferma il tuo indirizzo email per accedere a community e messaggi."));
    // No reply is scripted here, so the failure is the demo backend's own answer for an account
    // without an address.
    press(QStringLiteral("emailVerificationResend"));
    ASSERT_TRUE(waitToast(QStringLiteral("Impossibile inviare l'email. Riprova tra poco.")));
    closeWindow();  // the open sheet goes before the value its task writes to
}

}  // namespace
