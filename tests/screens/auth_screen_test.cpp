/*
 * Runs the login and registration screen in a plain window over a test session, and checks what
 * sign-in attempts do to the fields, the messages and the requests that reach the fake backend.
 * State that the screen picks up when it is built, such as a sign-out notice or the last username,
 * has to be prepared before open(). Answers arrive through the event loop, so the tests wait for
 * the auth status or the toast before they look at the result.
 */
#include "screens/auth_screen.h"

#include "core/provider_container.h"
#include "providers/auth_notifier.h"
#include "providers/auth_provider.h"
#include "providers/session_providers.h"
#include "screens/auth_frame.h"
#include "screens/login_form.h"
#include "screens/register_form.h"
#include "services/api_client.h"
#include "support/session_test.h"
#include "support/test_util.h"
#include "widgets/app_anim.h"
#include "widgets/app_toast.h"
#include "widgets/password_field.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

class AuthScreenTest : public testsupport::SessionTest {
protected:
    void TearDown() override {
        // The screen uses the session's container, so the window and the screen inside it have to
        // go before the base class takes the session down.
        window.reset();
        SessionTest::TearDown();
    }
    // The window owns the screen as its Qt parent, and `screen` is only a borrowed pointer. A
    // second call replaces the window and destroys the earlier screen with it.
    AuthScreen* open(AuthMode mode = AuthMode::login) {
        window = std::make_unique<QWidget>();
        window->resize(900, 900);
        screen = new AuthScreen(session->container(), mode, window.get());
        screen->resize(900, 900);
        window->show();
        QCoreApplication::processEvents();
        return screen;
    }
    // Gives an empty string both when no toast is up and when its message label is not found.
    QString toastText() {
        QWidget* toast = currentAppToast();
        auto* label = toast ? toast->findChild<QLabel*>(QStringLiteral("appToastMessage")) : nullptr;
        return label ? label->text() : QString();
    }
    QLineEdit* username() { return screen->login().loginUsernameField(); }
    PasswordField* password() { return screen->login().loginPasswordField(); }
    // Clears first, since the username may be prefilled. The password goes through clearPassword()
    // because the field's password() and its visible text() are separate values.
    void type(const QString& user, const QString& pass) {
        username()->clear();
        QTest::keyClicks(username(), user);
        password()->clearPassword();
        QTest::keyClicks(password(), pass);
    }
    AuthStatus status() { return session->state().status; }

    std::unique_ptr<QWidget> window;
    AuthScreen* screen = nullptr;
};

TEST_F(AuthScreenTest, AFailedLoginClearsThePasswordAndShowsTheErrorAsToastAndInline) {
    open();
    type(QStringLiteral("  demo.client "), QStringLiteral("wrong-password"));
    QTest::keyClick(password(), Qt::Key_Return);
    // The session is unauthenticated before the attempt as well, so the status alone would end the
    // wait too early; the error shows that the answer has arrived.
    ASSERT_TRUE(testsupport::waitUntil([&] { return status() == AuthStatus::unauthenticated && session->state().error; }));
    const QString expected = QStringLiteral("Username o password non validi");
    EXPECT_EQ(*session->state().error, expected);
    // Both values are checked, as an empty display could still hide a kept password.
    EXPECT_TRUE(password()->password().isEmpty());
    EXPECT_TRUE(password()->text().isEmpty());
    EXPECT_EQ(toastText(), expected);
    EXPECT_EQ(screen->login().loginErrorText()->text(), expected);
    EXPECT_TRUE(screen->login().loginErrorText()->isVisibleTo(window.get()));
    // The username went out trimmed, case kept.
    const auto sent = backend.requests(QStringLiteral("POST"), QStringLiteral("/api/auth/login"));
    ASSERT_EQ(sent.size(), 1);
    // The body is form-encoded, and the "&" right after the name shows that no trailing space was
    // sent: "  demo.client " became "demo.client".
    EXPECT_TRUE(sent[0].body.contains("username=demo.client&")) << sent[0].body.toStdString();
}

TEST_F(AuthScreenTest, EmptyFieldsAskForBothAndSendNothing) {
    open();
    // The third name holds only spaces and counts as empty once trimmed.
    const QList<QPair<QString, QString>> cases = {{"", "demo1234"}, {"demo.client", ""}, {"   ", "x"}};
    for (const auto& [u, p] : cases) {
        type(u, p);
        screen->submitButton()->click();
        QTest::mouseClick(screen->submitButton(), Qt::LeftButton);
        EXPECT_EQ(toastText(), QStringLiteral("Inserisci username e password")) << u.toStdString();
    }
    EXPECT_EQ(backend.count(QStringLiteral("POST"), QStringLiteral("/api/auth/login")), 0);
}

TEST_F(AuthScreenTest, EnterDuringARunningSignInSendsNoSecondRequest) {
    open();
    // The delay keeps the first request open long enough to press again, and the scripted 401
    // leaves the screen in place afterwards.
    backend.script(QStringLiteral("POST"), QStringLiteral("/api/auth/login"),
                   fake::Reply::detail(401, QStringLiteral("Invalid credentials")).withDelay(300), 1);
    type(QStringLiteral("demo.owner"), QStringLiteral("demo1234"));
    QTest::keyClick(password(), Qt::Key_Return);
    ASSERT_TRUE(testsupport::waitUntil([&] { return status() == AuthStatus::loading; }));
    EXPECT_TRUE(screen->submitButton()->isLoading());
    EXPECT_FALSE(screen->submitButton()->isActive());
    EXPECT_TRUE(screen->shell()->isLoading());
    // Both ways of submitting are tried while the first request runs: the key in the password
    // field and the button.
    QTest::keyClick(password(), Qt::Key_Return);
    QTest::mouseClick(screen->submitButton(), Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([&] { return status() == AuthStatus::unauthenticated; }));
    EXPECT_EQ(backend.count(QStringLiteral("POST"), QStringLiteral("/api/auth/login")), 1);
}

TEST_F(AuthScreenTest, TheSignOutNoticeIsShownExactlyOnce) {
    auto api = session->container().read(apiClientProvider);
    // Set before open(), since the screen looks for the notice when it comes up. Taking it also
    // clears it, which is what keeps it from appearing twice.
    api->kickReason = ApiClient::sessionTakenOverText();
    open();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !toastText().isEmpty(); }));
    EXPECT_EQ(toastText(), ApiClient::sessionTakenOverText());
    EXPECT_FALSE(api->kickReason.has_value());
    // Rebuilds (session changes, showing again) do not show it again.
    showAppToast(screen, QStringLiteral("altro"));
    screen->hide();
    screen->show();
    // The failed login moves the session through its states, which makes the screen react to
    // changes once more.
    type(QStringLiteral("demo.client"), QStringLiteral("nope"));
    QTest::keyClick(password(), Qt::Key_Return);
    ASSERT_TRUE(testsupport::waitUntil([&] { return status() == AuthStatus::unauthenticated && session->state().error; }));
    QCoreApplication::processEvents();
    EXPECT_NE(toastText(), ApiClient::sessionTakenOverText());
}

TEST_F(AuthScreenTest, TheLastUsernameIsOfferedAndTypedTextSurvivesAModeSwitch) {
    // Signing in and out again leaves a remembered username behind, which the new screen puts in
    // its field.
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.trainer")));
    testsupport::run(session->notifier().logout());
    open();
    EXPECT_EQ(username()->text(), QStringLiteral("demo.trainer"));

    type(QStringLiteral("demo.nutri"), QStringLiteral("pw"));
    // The switch hides the login fields but keeps their contents, so the typed name and password
    // are there again on the way back.
    screen->setMode(AuthMode::register_);
    EXPECT_EQ(screen->submitButton()->text(), QStringLiteral("Registrati"));
    EXPECT_FALSE(screen->submitButton()->hasAction()) << "no ticks yet";
    EXPECT_FALSE(username()->isVisibleTo(window.get()));
    EXPECT_TRUE(screen->registration().registerEmailField()->isVisibleTo(window.get()));
    screen->setMode(AuthMode::login);
    EXPECT_EQ(username()->text(), QStringLiteral("demo.nutri"));
    EXPECT_EQ(password()->password(), QStringLiteral("pw"));
    EXPECT_FALSE(screen->registration().registerEmailField()->isVisibleTo(window.get()));
    // The route can change the mode too: a new path reaches the existing screen, and "/register"
    // switches it to registration without building another.
    core::RouteState state;
    state.path = QStringLiteral("/register");
    screen->updateRouteState(state);
    EXPECT_EQ(screen->mode(), AuthMode::register_);
}

}  // namespace

namespace {

TEST_F(AuthScreenTest, TheForgottenCredentialsLinkOpensTheRecoveryChoices) {
    open();
    QWidget* link = screen->login().forgotCredentialsLink();
    ASSERT_TRUE(link);
    QTest::mouseClick(link, Qt::LeftButton, Qt::NoModifier, link->rect().center());
    QWidget* menu = nullptr;
    // The menu opens after the click has been handled, so the test waits up to two seconds and
    // keeps the pointer found by the condition.
    ASSERT_TRUE(testsupport::waitUntil([&] { return (menu = window->findChild<QWidget*>(QStringLiteral("appMenu"))) != nullptr; }, 2000));
    EXPECT_EQ(menu->findChildren<QWidget*>(QStringLiteral("menuEntry")).size(), 3);
    QStringList labels;
    for (QLabel* l : menu->findChildren<QLabel*>(QStringLiteral("menuLabel"))) labels << l->text();
    // Compares the labels as an ordered list, so a changed order of the entries fails as well.
    EXPECT_EQ(labels, (QStringList{"Password", "Username", "Sono dello staff"}));
    QTest::keyClick(menu, Qt::Key_Escape);
}

}  // namespace
