/*
 * Drives the three account recovery dialogs through their widgets and checks the requests they
 * POST to the fake backend, the status texts they show and the resend cooldown. A test calls
 * open(), which starts the dialog's coroutine and waits for the program to go quiet, then types,
 * sends and reads the result from widgets found by object name. closeDialog() cancels the dialog
 * and waits for that coroutine to end, which has to happen before open() is called again. The
 * cooldown follows the virtual clock, so tests step it in milliseconds instead of waiting.
 */
#include "screens/auth/recovery_dialogs.h"

#include "signin_screen_fixture.h"
#include "widgets/app_button.h"

#include <QJsonArray>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

using testsupport::Pending;
using testsupport::start;
using testsupport::waitUntil;

namespace {

// Searches every widget of the application, so the caller needs no pointer to the dialog. The
// visibility test skips hidden widgets with the same object name, such as those of a closed dialog
// that still exists. Returns null when nothing matches.
template <typename T>
T* shownNamed(const QString& name) {
    for (QWidget* w : QApplication::allWidgets())
        if (auto* typed = qobject_cast<T*>(w); typed && w->objectName() == name && w->isVisible()) return typed;
    return nullptr;
}

class RecoveryDialogTest : public testsupport::SigninScreenTest {
protected:
    void SetUp() override {
        SigninScreenTest::SetUp();
        showAt(QStringLiteral("/login"));
    }
    using Opener = QCoro::Task<void> (*)(QWidget*, core::ProviderContainer&);
    // The Pending lives in the fixture because the coroutine outlasts this call and closeDialog()
    // later polls its done flag. Assigning a new one destroys the previous one, so an earlier
    // dialog must have finished by then.
    void open(Opener opener) {
        closed = std::make_unique<Pending<std::monostate>>();
        start(opener(window.get(), harness->container()), *closed);
        settle();
        ASSERT_NE(field(), nullptr);
    }
    QLineEdit* field() { return shownNamed<QLineEdit>(QStringLiteral("recoveryField")); }
    AppActionButton* sendButton() { return shownNamed<AppActionButton>(QStringLiteral("recoverySend")); }
    // Gives an empty string both for a hidden line and for one without text, so an empty result
    // means the user sees no message.
    QString status() {
        QLabel* label = shownNamed<QLabel>(QStringLiteral("recoveryStatus"));
        return label ? label->text() : QString();
    }
    // Replaces the whole text of the field. It dereferences field(), which is null while no dialog
    // is shown, so open() has to come first.
    void type(const QString& text) { field()->setText(text); }
    // Sends and waits until the status line shows something.
    void sendAndWait() {
        // The wait accepts any text, so it proves something only if the status was empty before
        // the send. With an old message still showing it would return at once.
        sendButton()->activate();
        ASSERT_TRUE(waitUntil([&] { return !status().isEmpty(); }));
    }
    // Finds the cancel button by its visible label, then waits until the coroutine started by
    // open() reports done. If several buttons matched, the last one found would be used.
    void closeDialog() {
        AppActionButton* cancel = nullptr;
        for (QWidget* w : QApplication::allWidgets())
            if (auto* b = qobject_cast<AppActionButton*>(w); b && b->isVisible() && b->label() == QStringLiteral("Annulla"))
                cancel = b;
        ASSERT_NE(cancel, nullptr);
        cancel->activate();
        ASSERT_TRUE(waitUntil([&] { return closed->done; }));
    }

    std::unique_ptr<Pending<std::monostate>> closed;
};

TEST_F(RecoveryDialogTest, EachPathSendsItsRequestAndShowsItsSuccess) {
    struct Case {
        const char* name;
        Opener opener;
        QString input;
        QString path;
        const char* key;
        QString success;
        QString sendLabel;
    };
    const QString emailSent = QStringLiteral("Email inviata! Controlla la tua casella.");
    const Case cases[] = {
        {"password", &showForgotPassword, QStringLiteral("  chiunque@example.com "), QStringLiteral("/api/auth/forgot-password"),
         "email", emailSent, QStringLiteral("Invia link di reset")},
        {"username", &showForgotUsername, QStringLiteral("a@b"), QStringLiteral("/api/auth/forgot-username"), "email",
         emailSent, QStringLiteral("Invia username")},
        {"staff", &showStaffPasswordRequest, QStringLiteral(" demo.staff "),
         QStringLiteral("/api/auth/staff-request-password-reset"), "username",
         QStringLiteral("Richiesta inviata al titolare. Attendi che ti contatti con la nuova password."),
         QStringLiteral("Invia richiesta")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the requests of earlier cases, so the size check below counts only what this
        // dialog sent.
        backend.clearRequests();
        open(c.opener);
        EXPECT_EQ(sendButton()->label(), c.sendLabel);
        type(c.input);
        sendAndWait();
        EXPECT_EQ(status(), c.success);
        // The dialog grew with the status line: nothing of it is scrolled away or cut.
        settle();
        QLabel* line = shownNamed<QLabel>(QStringLiteral("recoveryStatus"));
        // findChild() looks at the descendants of the label's window. The loop after it runs only
        // if that found nothing, and climbs from the label through its parents.
        auto* body = line->window()->findChild<QScrollArea*>(QStringLiteral("appDialogBody"));
        for (QWidget* w = line; w && !body; w = w->parentWidget())
            if (auto* area = qobject_cast<QScrollArea*>(w); area && area->objectName() == QStringLiteral("appDialogBody")) body = area;
        ASSERT_TRUE(body);
        // A scroll bar maximum of 0 means the content fits without scrolling, and the next check
        // shows that the label's full height is visible.
        EXPECT_EQ(body->verticalScrollBar()->maximum(), 0);
        EXPECT_EQ(line->visibleRegion().boundingRect().height(), line->height());
        const auto sent = backend.requests(QStringLiteral("POST"), c.path);
        ASSERT_EQ(sent.size(), 1);
        // The input is sent trimmed: " demo.staff " must arrive as "demo.staff".
        EXPECT_EQ(sent.first().jsonObject().value(QLatin1String(c.key)).toString(), c.input.trimmed());
        EXPECT_FALSE(sent.first().header("authorization").has_value());
        EXPECT_EQ(sendButton()->label(), QStringLiteral("Riprova tra 30s"));
        closeDialog();
    }
}

TEST_F(RecoveryDialogTest, LocalChecksRefuseWithoutSending) {
    struct Case {
        const char* name;
        Opener opener;
        QString input;
        QString error;
    };
    const Case cases[] = {
        {"no @ on the password path", &showForgotPassword, QStringLiteral("mario.rossi"),
         QStringLiteral("Inserisci un'email valida")},
        {"empty on the username path", &showForgotUsername, QStringLiteral("   "), QStringLiteral("Inserisci un'email valida")},
        {"blank staff username", &showStaffPasswordRequest, QStringLiteral("  "), QStringLiteral("Inserisci il tuo username")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.opener);
        type(c.input);
        sendButton()->activate();
        // Gives a request sent by mistake time to reach the backend, so the zero count at the end
        // is meaningful.
        settle();
        EXPECT_EQ(status(), c.error);
        EXPECT_FALSE(sendButton()->label().contains(QLatin1String("Riprova")));
        closeDialog();
    }
    // Adds up all three paths after the loop, so a request sent to another dialog's path is caught
    // too.
    const int sent = backend.count(QStringLiteral("POST"), QStringLiteral("/api/auth/forgot-password")) +
                     backend.count(QStringLiteral("POST"), QStringLiteral("/api/auth/forgot-username")) +
                     backend.count(QStringLiteral("POST"), QStringLiteral("/api/auth/staff-request-password-reset"));
    EXPECT_EQ(sent, 0);
}

TEST_F(RecoveryDialogTest, FailuresShowTheRateLimitFirstThenTheServerDetail) {
    const QString path = QStringLiteral("/api/auth/forgot-password");
    struct Case {
        const char* name;
        fake::Reply reply;
        QString expected;
    };
    // Each row expects a different text. The 422 row has a list as its detail, which is shown as
    // compact JSON, and the plain text reply has no detail to read, so the general message
    // appears.
    const Case cases[] = {
        {"429 wins over its detail", fake::Reply::detail(429, QStringLiteral("Rallenta")),
         QStringLiteral("Troppi tentativi. Riprova tra qualche minuto.")},
        {"detail text", fake::Reply::detail(400, QStringLiteral("Indirizzo bloccato")), QStringLiteral("Indirizzo bloccato")},
        {"detail list in its text form",
         fake::Reply::json(QJsonObject{{"detail", QJsonArray{QJsonObject{{"msg", "bad"}}}}}, 422),
         QStringLiteral("[{\"msg\":\"bad\"}]")},
        {"no detail", fake::Reply::text("oops", 500), QStringLiteral("Errore nell'invio")},
    };
    // One dialog serves all the cases, which works because a failure leaves the button usable.
    open(&showForgotPassword);
    type(QStringLiteral("utente@example.com"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.script(QStringLiteral("POST"), path, c.reply, 1);
        const int before = backend.count(QStringLiteral("POST"), path);
        sendButton()->activate();
        // Waits for the exact text, since the message of the previous case may still be showing.
        ASSERT_TRUE(waitUntil([&] { return status() == c.expected; })) << status().toStdString();
        EXPECT_EQ(backend.count(QStringLiteral("POST"), path), before + 1);
        // A failure starts no cooldown: the button is usable at once.
        EXPECT_EQ(sendButton()->label(), QStringLiteral("Invia link di reset"));
        EXPECT_TRUE(sendButton()->isActive());
    }
}

TEST_F(RecoveryDialogTest, TheCooldownCountsDownOnceASecondAndBlocksEnter) {
    const QString path = QStringLiteral("/api/auth/forgot-password");
    open(&showForgotPassword);
    type(QStringLiteral("utente@example.com"));
    sendAndWait();
    ASSERT_EQ(sendButton()->label(), QStringLiteral("Riprova tra 30s"));
    EXPECT_FALSE(sendButton()->isActive());

    clock.advance(1000);
    EXPECT_EQ(sendButton()->label(), QStringLiteral("Riprova tra 29s"));
    // Tries both ways of sending, Enter and the button, during the cooldown. The count must stay
    // at the one request sent before it.
    QTest::keyClick(field(), Qt::Key_Return);
    sendButton()->activate();
    settle();
    EXPECT_EQ(backend.count(QStringLiteral("POST"), path), 1);

    // Now 29 of the 30 seconds have passed, so 1 is left. The next 1000 ms end the cooldown and
    // bring back the normal label.
    clock.advance(28000);
    EXPECT_EQ(sendButton()->label(), QStringLiteral("Riprova tra 1s"));
    EXPECT_FALSE(sendButton()->isActive());
    clock.advance(1000);
    EXPECT_EQ(sendButton()->label(), QStringLiteral("Invia link di reset"));
    EXPECT_TRUE(sendButton()->isActive());

    QTest::keyClick(field(), Qt::Key_Return);
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("POST"), path, 2));
}

TEST_F(RecoveryDialogTest, ReopeningDuringTheCooldownAllowsAnImmediateSend) {
    const QString path = QStringLiteral("/api/auth/forgot-username");
    open(&showForgotUsername);
    type(QStringLiteral("utente@example.com"));
    sendAndWait();
    clock.advance(5000);
    EXPECT_EQ(sendButton()->label(), QStringLiteral("Riprova tra 25s"));
    closeDialog();

    // The clock has not moved since 25 seconds were left, so the normal label shows that the new
    // dialog did not take over the old countdown.
    open(&showForgotUsername);
    EXPECT_EQ(sendButton()->label(), QStringLiteral("Invia username"));
    EXPECT_TRUE(status().isEmpty());
    type(QStringLiteral("utente@example.com"));
    sendAndWait();
    EXPECT_EQ(backend.count(QStringLiteral("POST"), path), 2);
}

}  // namespace
