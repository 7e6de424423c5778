/*
 * Drives the page that finishes a first sign-in with Apple, following the pending sign-up until it
 * becomes an account, is refused or is abandoned. Each test but the last goes through
 * openPending(), which sets the fake Apple answer, runs the sign-in and only then moves the
 * router, because the page sends a visitor without a pending sign-up back to login. The checks
 * read three places that have to agree: the widgets and toast on the page, the auth state in the
 * harness, and the POST requests that the fake backend recorded.
 */
#include "screens/auth/social_signup_screen.h"

#include "platform/social_sign_in.h"
#include "screens/auth/apple_sign_in.h"
#include "screens/auth/auth_frame.h"
#include "signin_screen_fixture.h"
#include "support/fake_social_sign_in.h"

#include <QLineEdit>
#include <QPushButton>

using testsupport::run;
using testsupport::waitUntil;

namespace {

const QString kAppleRegister = QStringLiteral("/api/auth/apple/register");
// Serves as openPending()'s default and as the address that another account takes in the conflict
// test, so the two have to stay the same value.
const QString kNewEmail = QStringLiteral("nuovo.utente@icloud.com");

class SocialSignupScreenTest : public testsupport::SigninScreenTest {
protected:
    // An Apple sign-in for an identity the backend does not know, then the page.
    void openPending(const QString& email = kNewEmail) {
        // The answer has to be in place before signInWithApple() asks for it. Subject and email
        // come back later inside the id_token, as "fake-apple:apple-sub-9:" followed by the
        // address.
        apple->succeedWith(QStringLiteral("apple-sub-9"), email);
        showAt(QStringLiteral("/login"));
        run(signInWithApple(window.get(), harness->container()));
        // ASSERT_* needs a void function and returns from this helper alone, so the helper hands
        // nothing back and tests fetch the page with screen().
        ASSERT_TRUE(harness->state().pendingSocialSignup.has_value());
        router->go(QStringLiteral("/social-signup"));
        settle();
        ASSERT_NE(screen(), nullptr);
        ASSERT_NE(screen()->usernameField(), nullptr);
    }
    SocialSignupScreen* screen() const { return page<SocialSignupScreen>(); }
    void typeUsername(const QString& text) {
        // The field may already hold the suggested username, which would otherwise run together
        // with the typed text. Key events take the same way in as a user's typing, unlike
        // setText().
        screen()->usernameField()->clear();
        QTest::keyClicks(screen()->usernameField(), text);
    }
    QJsonObject lastRegisterBody() {
        const auto sent = backend.requests(QStringLiteral("POST"), kAppleRegister);
        // With nothing sent this gives an empty object, so a field check fails on an empty value
        // instead of last() being called on an empty list.
        return sent.isEmpty() ? QJsonObject() : sent.last().jsonObject();
    }
    // Lets the toast on screen go away.
    void dropToast() {
        clock.advance(5000);
        settle();
    }

    testsupport::InstalledFakeAppleSignIn apple;
};

TEST_F(SocialSignupScreenTest, ThePageShowsTheProviderTheEmailAndTheSuggestionOnce) {
    openPending();
    EXPECT_EQ(screen()->usernameField()->text(), QStringLiteral("nuovo.utente"));
    ASSERT_NE(screen()->emailLabel(), nullptr);
    EXPECT_EQ(screen()->emailLabel()->text(), kNewEmail);
    ASSERT_NE(screen()->subtitleLabel(), nullptr);
    EXPECT_EQ(screen()->subtitleLabel()->text(),
              QStringLiteral("Accesso effettuato con Apple. Scegli uno username per continuare."));
    EXPECT_EQ(screen()->role(), QStringLiteral("client"));

    // A user who empties the field must not get the suggestion back when the page is drawn again,
    // so a second render() has to leave it empty.
    screen()->usernameField()->clear();
    screen()->render();
    EXPECT_TRUE(screen()->usernameField()->text().isEmpty());
}

TEST_F(SocialSignupScreenTest, WithoutAnEmailThereIsNoEmailRow) {
    // Without an address there is nothing to derive a suggestion from, so the username starts
    // empty too. The label is not merely hidden: emailLabel() is null.
    openPending(QString());
    EXPECT_EQ(screen()->emailLabel(), nullptr);
    EXPECT_TRUE(screen()->usernameField()->text().isEmpty());
}

TEST_F(SocialSignupScreenTest, ASuccessfulAttemptCreatesTheAccountAndGoesOnToLoading) {
    openPending();
    // Copied before submitting, because success clears the pending sign-up that holds it.
    const QString rawNonce = *harness->state().pendingSocialSignup->nonce;
    // Spaces and capitals check the clean-up before sending: "  Mario.Rossi " goes out as
    // "mario.rossi". Return in the gym code field then submits the form, without the create
    // button.
    typeUsername(QStringLiteral("  Mario.Rossi "));
    QTest::keyClick(screen()->gymCodeField(), Qt::Key_Return);
    ASSERT_TRUE(waitForLocation(QStringLiteral("/loading")));

    const QJsonObject body = lastRegisterBody();
    EXPECT_EQ(body.value(QLatin1String("username")).toString(), QStringLiteral("mario.rossi"));
    EXPECT_EQ(body.value(QLatin1String("role")).toString(), QStringLiteral("client"));
    EXPECT_EQ(body.value(QLatin1String("raw_nonce")).toString(), rawNonce);
    EXPECT_EQ(body.value(QLatin1String("id_token")).toString(), QStringLiteral("fake-apple:apple-sub-9:") + kNewEmail);
    // An empty gym code is left out of the body altogether, not sent as an empty string.
    EXPECT_FALSE(body.contains(QLatin1String("gym_code")));
    const AuthState state = harness->state();
    EXPECT_EQ(state.status, AuthStatus::authenticated);
    EXPECT_EQ(state.user->username, QStringLiteral("mario.rossi"));
    EXPECT_FALSE(state.pendingSocialSignup.has_value());
}

TEST_F(SocialSignupScreenTest, TheChosenRoleAndGymCodeAreSent) {
    openPending();
    // The click aims at the centre of the second option's rectangle, in the chooser's own
    // coordinates. Index 1 is the trainer, index 0 being the first.
    QTest::mouseClick(screen()->roleChooser(), Qt::LeftButton, Qt::NoModifier,
                      screen()->roleChooser()->optionRect(1).center());
    ASSERT_EQ(screen()->role(), QStringLiteral("trainer"));
    typeUsername(QStringLiteral(".coach..anna."));  // dots anywhere pass on this page
    // The surrounding spaces are there to be trimmed: " g1 " has to arrive as "g1".
    screen()->gymCodeField()->setText(QStringLiteral(" g1 "));
    QTest::mouseClick(screen()->createButton(), Qt::LeftButton);
    ASSERT_TRUE(waitForLocation(QStringLiteral("/loading")));
    const QJsonObject body = lastRegisterBody();
    EXPECT_EQ(body.value(QLatin1String("role")).toString(), QStringLiteral("trainer"));
    EXPECT_EQ(body.value(QLatin1String("gym_code")).toString(), QStringLiteral("g1"));
    EXPECT_EQ(body.value(QLatin1String("username")).toString(), QStringLiteral(".coach..anna."));
    EXPECT_EQ(backend.gym().account(QStringLiteral(".coach..anna."))->role, QStringLiteral("trainer"));
}

TEST_F(SocialSignupScreenTest, LocalUsernameChecksShowAnErrorToastAndSendNothing) {
    struct Case {
        QString username;
        QString error;
    };
    // Lengths 2 and 31 lie just outside the accepted range of 3 to 30; the third name has a good
    // length but contains a dash.
    const Case cases[] = {
        {QStringLiteral("ab"), QStringLiteral("Username: minimo 3 caratteri")},
        {QString(31, QLatin1Char('a')), QStringLiteral("Username: massimo 30 caratteri")},
        {QStringLiteral("mario-rossi"), QStringLiteral("Username: solo lettere minuscole, numeri, punti e underscore")},
    };
    openPending();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.username.toStdString());
        // The toast of the previous case has to be gone first, or the check could read the old
        // text.
        dropToast();
        typeUsername(c.username);
        screen()->submit();
        settle();
        EXPECT_EQ(toastText(), c.error);
    }
    EXPECT_EQ(backend.count(QStringLiteral("POST"), kAppleRegister), 0);
    // The upper limit itself passes: 30 letters give no error, which is what std::nullopt means
    // here.
    EXPECT_EQ(SocialSignupScreen::validateUsername(QString(30, QLatin1Char('a'))), std::nullopt);
}

TEST_F(SocialSignupScreenTest, ConflictsShowTheirTextsAndKeepThePendingSignUp) {
    openPending();
    // A taken username, twice: the loading state in between carries no error, so the toast comes back.
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        dropToast();
        ASSERT_EQ(toastText(), QString());
        typeUsername(QStringLiteral("demo.trainer"));
        screen()->submit();
        // This refusal comes from the backend, so the test waits for the toast; the local checks
        // above need only settle().
        ASSERT_TRUE(waitUntil([&] { return !toastText().isEmpty(); }));
        EXPECT_EQ(toastText(), QStringLiteral("Username già in uso, sceglierne un altro."));
        EXPECT_TRUE(harness->state().pendingSocialSignup.has_value());
        EXPECT_EQ(location(), QStringLiteral("/social-signup"));
    }

    // Meanwhile somebody registered the address with a password.
    fake::GymAccount other;
    // Only the email matches the pending sign-up. The username submitted next is free, so the
    // refusal can come from the address alone.
    other.userId = QStringLiteral("u-other");
    other.username = QStringLiteral("altro.utente");
    other.password = QStringLiteral("demo1234");
    other.role = QStringLiteral("client");
    other.email = kNewEmail;
    backend.gym().addAccount(other);
    dropToast();
    typeUsername(QStringLiteral("libero.nome"));
    screen()->submit();
    ASSERT_TRUE(waitUntil([&] { return !toastText().isEmpty(); }));
    EXPECT_EQ(toastText(),
              QStringLiteral("Questa email è già registrata. Accedi con la password, poi collega Google/Apple dalle impostazioni."));
    EXPECT_TRUE(harness->state().pendingSocialSignup.has_value());
    // Two attempts with the taken username and one with the taken address make three requests: the
    // pending sign-up stays usable after each refusal.
    EXPECT_EQ(backend.count(QStringLiteral("POST"), kAppleRegister), 3);
}

TEST_F(SocialSignupScreenTest, CancellingLeavesThePageForLogin) {
    openPending();
    screen()->cancelButton()->click();
    ASSERT_TRUE(waitForLocation(QStringLiteral("/login")));
    EXPECT_FALSE(harness->state().pendingSocialSignup.has_value());
    EXPECT_EQ(harness->state().status, AuthStatus::unauthenticated);
    EXPECT_EQ(backend.count(QStringLiteral("POST"), kAppleRegister), 0);
}

TEST_F(SocialSignupScreenTest, ACancelledAppleAttemptLeavesNothingToCompleteAndThePageLeaves) {
    // openPending() does not fit here, since it asserts a pending sign-up and a cancelled attempt
    // must leave none.
    apple->cancel();
    showAt(QStringLiteral("/login"));
    run(signInWithApple(window.get(), harness->container()));
    EXPECT_TRUE(toastText().startsWith(QStringLiteral("Errore accesso Apple: ")));
    EXPECT_FALSE(harness->state().pendingSocialSignup.has_value());
    router->go(QStringLiteral("/social-signup"));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/login")));

    // Called directly because the page has already left. With no pending sign-up the call ends in
    // the expired-session error and signs nobody in.
    run(auth().completeSocialSignup(std::nullopt, QStringLiteral("client"), QStringLiteral("mario")));
    EXPECT_EQ(harness->state().status, AuthStatus::unauthenticated);
    EXPECT_EQ(harness->state().error, QStringLiteral("Sessione di registrazione scaduta. Riprova."));
}

}  // namespace
