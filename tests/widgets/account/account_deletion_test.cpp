// Erasing the account against the demo backend: what is sent, the sign-out,
// and a progress dialog that closes on every outcome.

#include "widgets/account/account_deletion.h"

#include "widgets/account_sheets_fixture.h"
#include "providers/auth_notifier.h"
#include "providers/auth_provider.h"
#include "support/fake_gym.h"
#include "widgets/password_field.h"

#include <QJsonDocument>

using testsupport::Pending;
using testsupport::start;
using testsupport::waitUntil;

namespace {

const QString kErase = QStringLiteral("/api/me");

class AccountDeletionTest : public testsupport::AccountSheetsTest {
protected:
    void SetUp() override {
        AccountSheetsTest::SetUp();
        // A fatal failure in SetUp makes the test framework skip the test body, so no test runs
        // without a signed-in user.
        ASSERT_TRUE(session->signIn(QStringLiteral("demo.client")));
    }
    // Returns once the confirm button is visible, while the dialog's task is still running. The
    // outcome is written to the argument when that task ends, so the caller must keep it alive
    // until then.
    void open(Pending<bool>& out) {
        start(showAccountDeletionDialog(window.get(), c()), out);
        ASSERT_TRUE(waitShown(QStringLiteral("accountDeletionConfirm")));
    }
    void typePassword(const QString& text) {
        auto* field = shown<PasswordField>(QStringLiteral("accountDeletionPassword"));
        // Ends only this helper when the field is missing; the calling test goes on with nothing
        // typed.
        ASSERT_NE(field, nullptr);
        QTest::keyClicks(field, text);
    }
    bool progressShown() const { return shown<QWidget>(QStringLiteral("accountDeletionProgress")) != nullptr; }
};

TEST_F(AccountDeletionTest, CancellingOrDismissingSendsNothing) {
    Pending<bool> cancelled;
    open(cancelled);
    shot(QStringLiteral("account-deletion-dialog"));
    // The typed password shows that cancelling discards a filled form as well.
    typePassword(QStringLiteral("demo1234"));
    press(QStringLiteral("accountDeletionCancel"));
    ASSERT_TRUE(waitUntil([&] { return cancelled.done; }));
    EXPECT_EQ(cancelled.value, false);

    Pending<bool> dismissed;
    open(dismissed);
    // The click goes to the native window near its corner, away from the dialog, so it takes the
    // route of a real click outside and dismisses it.
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    ASSERT_TRUE(waitUntil([&] { return dismissed.done; }));
    EXPECT_EQ(dismissed.value, false);
    // Covers both openings, because the count is taken after the second one has ended.
    EXPECT_EQ(backend.count(QStringLiteral("DELETE"), kErase), 0);
    EXPECT_EQ(session->state().status, AuthStatus::authenticated);
}

TEST_F(AccountDeletionTest, TheTrimmedPasswordOrAnEmptyObjectIsSentAndTheSessionEnds) {
    struct Case {
        const char* name;
        QString typed;
        // Blank input counts as no password once trimmed: the key is left out, rather than sent
        // with an empty value.
        QJsonObject body;
    };
    const Case cases[] = {
        {"password with spaces", QStringLiteral("  demo1234 "), QJsonObject{{"password", "demo1234"}}},
        {"social account: no password", QStringLiteral("   "), QJsonObject{}},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.name);
        // The case before ended with the session signed out, so each pass signs in again; the
        // dialog is meant for a signed-in user.
        ASSERT_TRUE(session->signIn(QStringLiteral("demo.client")));
        Pending<bool> out;
        open(out);
        typePassword(cs.typed);
        // Cleared after opening and just before confirming, so the single request counted below
        // belongs to this case and not to the one before.
        backend.clearRequests();
        press(QStringLiteral("accountDeletionConfirm"));
        ASSERT_TRUE(waitUntil([&] { return out.done; }));
        EXPECT_EQ(out.value, true);
        const auto sent = backend.requests(QStringLiteral("DELETE"), kErase);
        ASSERT_EQ(sent.size(), 1);
        // Compared as compact bytes, so the case without a password must send the two characters
        // "{}" and not an empty body.
        EXPECT_EQ(sent.first().body, QJsonDocument(cs.body).toJson(QJsonDocument::Compact));
        EXPECT_EQ(session->state().status, AuthStatus::unauthenticated);
        settle();
        EXPECT_FALSE(progressShown());
        // The demo backend scrambled the erased account's password; the next case signs in again.
        backend.gym().account(QStringLiteral("demo.client"))->password = QStringLiteral("demo1234");
    }
}

TEST_F(AccountDeletionTest, AFailureClosesTheProgressDialogAndSaysWhyWhileTheUserStaysSignedIn) {
    struct Case {
        const char* name;
        // Without a scripted reply the demo backend answers for itself and checks the password,
        // which is how "sbagliata" is refused; the other rows replace its answer for one request.
        std::optional<fake::Reply> reply;
        QString typed;
        // Only the start of the toast is fixed, since the reason given for a dropped connection is
        // not known here.
        QString toastStart;
    };
    const Case cases[] = {
        {"wrong password", std::nullopt, QStringLiteral("sbagliata"), QStringLiteral("Errore eliminazione: Password non corretta")},
        {"text body", fake::Reply::text("Servizio in manutenzione", 503), QString(),
         QStringLiteral("Errore eliminazione: Servizio in manutenzione")},
        {"no answer", fake::Reply::dropped(), QString(), QStringLiteral("Errore eliminazione: ")},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.name);
        if (cs.reply) backend.script(QStringLiteral("DELETE"), kErase, *cs.reply, 1);
        Pending<bool> out;
        open(out);
        typePassword(cs.typed);
        press(QStringLiteral("accountDeletionConfirm"));
        ASSERT_TRUE(waitUntil([&] { return out.done; }));
        EXPECT_EQ(out.value, false);
        settle();
        EXPECT_FALSE(progressShown());
        EXPECT_TRUE(toastText().startsWith(cs.toastStart)) << toastText().toStdString();
        // The "no answer" row would pass the check above with the bare prefix; this demands that
        // some reason follows it.
        EXPECT_GT(toastText().size(), QStringLiteral("Errore eliminazione: ").size());
        // The session must survive the failure, which also lets the next case open the dialog
        // without signing in again.
        EXPECT_EQ(session->state().status, AuthStatus::authenticated);
    }
}

TEST_F(AccountDeletionTest, TheProgressDialogGoesAlsoWhenTheOpeningViewGoesFirst) {
    // A child of the window stands in for the opening view, so it can be deleted on its own while
    // the window and the backend live on.
    auto* opener = new QWidget(window.get());
    opener->show();
    // The held reply keeps the request running, so the progress dialog is still up when the opener
    // is deleted.
    backend.script(QStringLiteral("DELETE"), kErase, fake::Reply::detail(500, QStringLiteral("x")).heldBack(), 1);
    Pending<bool> out;
    start(showAccountDeletionDialog(opener, c()), out);
    ASSERT_TRUE(waitShown(QStringLiteral("accountDeletionConfirm")));
    press(QStringLiteral("accountDeletionConfirm"));
    // Deleting the opener before the progress dialog shows would test the confirmation step
    // instead of the running request.
    ASSERT_TRUE(waitUntil([&] { return progressShown(); }));
    delete opener;
    // The request must have reached the backend before the release; released earlier, there would
    // be nothing to let go and the task would keep waiting.
    ASSERT_TRUE(waitUntil([&] { return backend.heldCount() == 1; }));
    backend.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return out.done; }));
    // The 500 must still come back as false, so the task has to run to its end without relying on
    // the deleted opener.
    EXPECT_EQ(out.value, false);
    settle();
    EXPECT_FALSE(progressShown());
}

}  // namespace
