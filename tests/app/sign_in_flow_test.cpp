// The whole program's sign-in road: GymApp over a program run, a person
// typing into the login page, Enter, and the router leaving the sign-in pages.
#include "gym_app.h"

#include "core/router.h"
#include "screens/auth/auth_screen.h"
#include "screens/auth/login_form.h"
#include "services/file_open_service.h"
#include "support/session_test.h"
#include "support/test_util.h"
#include "widgets/app_anim.h"
#include "widgets/password_field.h"

#include <QDir>
#include <QLineEdit>
#include <QTest>

namespace {

class SignInFlowTest : public testsupport::SessionTest {
protected:
    void SetUp() override {
        // The base set-up comes first because the app is built over the session's container.
        SessionTest::SetUp();
        GymApp::Options options;
        options.connectServices = false;
        app = std::make_unique<GymApp>(session->container(), options);
        app->resize(1100, 760);
        app->show();
    }
    void TearDown() override {
        // The app goes before the base tear-down, while the session it was built over still
        // stands.
        app.reset();
        // The file service is one instance for the whole process, so files left pending are taken
        // and dropped here, or the next test would find them.
        FileOpenService::instance().takePending();
        SessionTest::TearDown();
    }
    std::unique_ptr<GymApp> app;
};

TEST_F(SignInFlowTest, TypingDemoOwnerAndEnterLeavesTheLoginForTheOwnersRoad) {
    // The router pointer is tested before its location because the wait may poll before a router
    // exists.
    ASSERT_TRUE(testsupport::waitUntil([&] { return app->router() && app->router()->location() == "/login"; }));
    auto* screen = qobject_cast<AuthScreen*>(app->router()->currentPage());
    ASSERT_NE(screen, nullptr) << "the login route shows the sign-in page";
    QLineEdit* user = app->findChild<QLineEdit*>(QStringLiteral("loginUsername"));
    auto* pass = app->findChild<PasswordField*>(QStringLiteral("loginPassword"));
    ASSERT_TRUE(user && pass);
    QTest::keyClicks(user, QStringLiteral("demo.owner"));
    // Return in the name field must not send the form yet; the count of one login request further
    // down would show a second one.
    QTest::keyClick(user, Qt::Key_Return);
    QTest::keyClicks(pass, QStringLiteral("demo1234"));
    QTest::keyClick(pass, Qt::Key_Return);
    // Either address will do: the loading page may already have given way to the owner's pages
    // when the wait looks.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        const QString at = app->router()->location();
        return at.startsWith("/loading") || at.startsWith("/owner");
    })) << app->router()->location().toStdString();
    EXPECT_EQ(backend.count(QStringLiteral("POST"), QStringLiteral("/api/auth/login")), 1);

    // A picture of the page reached, when asked for.
    const QString dir = qEnvironmentVariable("MOVARA_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        // Lets pending layout and paint events run before the window is grabbed.
        QCoreApplication::processEvents();
        EXPECT_TRUE(app->grab().save(dir + QStringLiteral("/signed-in.png")));
    }
}

// The typed name survives because both routes show one page object that only changes its mode. The
// pointer comparison proves that the page was not rebuilt, and the text is read again after the
// way back.
TEST_F(SignInFlowTest, TheRegisterLinkKeepsTheSamePageAndItsTypedText) {
    ASSERT_TRUE(testsupport::waitUntil([&] { return app->router() && app->router()->location() == "/login"; }));
    auto* screen = qobject_cast<AuthScreen*>(app->router()->currentPage());
    ASSERT_NE(screen, nullptr);
    QTest::keyClicks(screen->login().loginUsernameField(), QStringLiteral("qualcuno"));
    app->router()->go(QStringLiteral("/register"));
    QCoreApplication::processEvents();
    EXPECT_EQ(app->router()->currentPage(), screen);
    EXPECT_EQ(screen->mode(), AuthMode::register_);
    app->router()->go(QStringLiteral("/login"));
    QCoreApplication::processEvents();
    EXPECT_EQ(screen->mode(), AuthMode::login);
    EXPECT_EQ(screen->login().loginUsernameField()->text(), QStringLiteral("qualcuno"));
}

}  // namespace
