/*
 * Drives the password change page as a client whose account demands a new password. The fixture
 * sets that demand on the fake gym, signs in and opens the page, so each test starts authenticated
 * with the demand in its session state. The tests type into both fields and submit, then follow
 * the result through the request sent, the message shown, the session state and the stored user.
 * Input refused locally must never reach the backend, while a refusal by the server must leave
 * both session and page as they were.
 */
#include "screens/auth/change_password_screen.h"

#include "app_router.h"
#include "providers/session_providers.h"
#include "services/storage_service.h"
#include "signin_screen_fixture.h"
#include "widgets/password_field.h"

#include <QJsonArray>
#include <QPushButton>
#include <QToolButton>

using testsupport::run;
using testsupport::waitUntil;

namespace {

const QString kChangePath = QStringLiteral("/api/auth/change-password");

class ChangePasswordScreenTest : public testsupport::SigninScreenTest {
protected:
    void SetUp() override {
        SigninScreenTest::SetUp();
        // Set before signing in, because the session takes its copy of the user at sign-in.
        backend.gym().account(QStringLiteral("demo.client"))->mustChangePassword = true;
        ASSERT_TRUE(harness->signIn(QStringLiteral("demo.client")));
        ASSERT_TRUE(harness->state().user->mustChangePassword);
        showAt(QStringLiteral("/change-password"));
        ASSERT_NE(screen(), nullptr);
    }
    ChangePasswordScreen* screen() const { return page<ChangePasswordScreen>(); }
    // Clears both fields first, since the table tests call this repeatedly on one page and typed
    // keys would add to the text left there.
    void fill(const QString& password, const QString& confirmation) {
        screen()->newPasswordField()->clear();
        screen()->confirmField()->clear();
        QTest::keyClicks(screen()->newPasswordField(), password);
        QTest::keyClicks(screen()->confirmField(), confirmation);
    }
};

TEST_F(ChangePasswordScreenTest, LocalRulesApplyInOrderAndSendNothing) {
    struct Case {
        QString password;
        QString confirmation;
        QString error;
    };
    // The first row is also too short and mismatched, yet reports the missing field, so emptiness
    // is checked first. The third has 7 equal characters, one below the minimum. The last differs
    // only in the case of one letter, so the comparison is case sensitive.
    const Case cases[] = {
        {QStringLiteral("1234567"), QString(), QStringLiteral("Compila tutti i campi")},
        {QString(), QStringLiteral("abcdefgh"), QStringLiteral("Compila tutti i campi")},
        {QStringLiteral("1234567"), QStringLiteral("1234567"), QStringLiteral("La password deve avere almeno 8 caratteri")},
        {QStringLiteral("Password1"), QStringLiteral("password1"), QStringLiteral("Le password non corrispondono")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error.toStdString() + " for " + c.password.toStdString());
        fill(c.password, c.confirmation);
        screen()->submitButton()->click();
        // Gives a wrongly sent request time to reach the backend before the final count of zero.
        settle();
        EXPECT_EQ(screen()->error(), c.error);
        EXPECT_FALSE(screen()->isLoading());
    }
    EXPECT_EQ(backend.count(QStringLiteral("PUT"), kChangePath), 0);
}

TEST_F(ChangePasswordScreenTest, ANewPasswordIsSentAsTypedAndTheRoadGoesOnToLoading) {
    // Eight spaces just meet the minimum length. Trimming anywhere on the way would make the
    // password empty and fail the test.
    const QString spaces = QStringLiteral("        ");
    fill(spaces, spaces);
    QTest::keyClick(screen()->confirmField(), Qt::Key_Return);
    ASSERT_TRUE(waitForLocation(QStringLiteral("/loading")));

    const auto sent = backend.requests(QStringLiteral("PUT"), kChangePath);
    ASSERT_EQ(sent.size(), 1);
    // Compares the whole body, so sending the confirmation along would fail here.
    EXPECT_EQ(sent.first().jsonObject(), (QJsonObject{{"new_password", spaces}}));
    EXPECT_TRUE(sent.first().header("authorization").has_value());
    EXPECT_EQ(toastText(), QStringLiteral("Password cambiata con successo"));

    const AuthState state = harness->state();
    EXPECT_EQ(state.status, AuthStatus::authenticated);
    EXPECT_FALSE(state.user->mustChangePassword);
    // No redirect means that the router lets the user stay on /loading, now that the demand is
    // gone.
    EXPECT_EQ(approuter::redirect(state, QStringLiteral("/loading")), std::nullopt);
    std::shared_ptr<StorageService> storage = harness->container().read(storageServiceProvider);
    // Polled, so the test does not depend on the stored user being updated before the navigation.
    ASSERT_TRUE(waitUntil([&] {
        const std::optional<User> stored = run(storage->getUser());
        return stored && !stored->mustChangePassword;
    }));
    EXPECT_EQ(backend.gym().account(QStringLiteral("demo.client"))->password, spaces);
}

TEST_F(ChangePasswordScreenTest, ServerRefusalsShowTheirDetailAndKeepTheFields) {
    struct Case {
        const char* name;
        std::optional<fake::Reply> scripted;
        QString expected;
    };
    // Without a scripted reply the fake gym answers by itself. A detail that is not a string is
    // shown as compact JSON, a reply without one gives the page's general message, and a 401 here
    // shows its detail without signing the user out.
    const Case cases[] = {
        {"the gym's own refusal", std::nullopt, QStringLiteral("The new password must differ from the old one")},
        {"a list of field errors",
         fake::Reply::json(QJsonObject{{"detail", QJsonArray{QJsonObject{{"loc", "new_password"}}}}}, 422),
         QStringLiteral("[{\"loc\":\"new_password\"}]")},
        {"no detail", fake::Reply::text("down", 503), QStringLiteral("Errore durante il cambio password")},
        {"401 keeps the session", fake::Reply::detail(401, QStringLiteral("Token scaduto")), QStringLiteral("Token scaduto")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Scripted for one request only, so the reply is spent within its own case.
        if (c.scripted) backend.script(QStringLiteral("PUT"), kChangePath, *c.scripted, 1);
        // This is the account's current password, which is why the gym refuses it in the first
        // case. At 8 equal characters it passes the local rules.
        fill(QStringLiteral("demo1234"), QStringLiteral("demo1234"));
        screen()->submitButton()->click();
        // Loading must be set before click() returns; otherwise the wait below could end before
        // the request had begun.
        EXPECT_TRUE(screen()->isLoading());
        ASSERT_TRUE(waitUntil([&] { return !screen()->isLoading(); }));
        EXPECT_EQ(screen()->error(), c.expected);
        EXPECT_EQ(screen()->newPasswordField()->password(), QStringLiteral("demo1234"));
        EXPECT_EQ(location(), QStringLiteral("/change-password"));
        EXPECT_EQ(harness->state().status, AuthStatus::authenticated);
        EXPECT_TRUE(harness->state().user->mustChangePassword);
    }
}

TEST_F(ChangePasswordScreenTest, EachShowButtonFlipsOnlyItsOwnField) {
    EXPECT_TRUE(screen()->newPasswordField()->isMasked());
    EXPECT_TRUE(screen()->confirmField()->isMasked());
    screen()->newToggle()->click();
    EXPECT_FALSE(screen()->newPasswordField()->isMasked());
    EXPECT_TRUE(screen()->confirmField()->isMasked());
    screen()->confirmToggle()->click();
    // The second click masks the first field again while the other stays readable, so the two
    // states are independent in both directions.
    screen()->newToggle()->click();
    EXPECT_TRUE(screen()->newPasswordField()->isMasked());
    EXPECT_FALSE(screen()->confirmField()->isMasked());
}

}  // namespace
