/*
 * Runs signInWithApple against a fake backend and a fake Apple sign-in, then checks the session
 * state, the body posted to /api/auth/apple and the toast. A test sets the fake's answer through
 * `apple`, runs the call to its end with `run`, and reads the outcome from the harness and the
 * backend. The fixture loads the demo data, settles a session and exposes a window, and takes them
 * down in the opposite order.
 */
#include "screens/auth/apple_sign_in.h"

#include "platform/social_sign_in.h"
#include "providers/auth_notifier.h"
#include "providers/auth_provider.h"
#include "support/backend_test.h"
#include "support/fake_backend.h"
#include "support/fake_gym.h"
#include "support/fake_social_sign_in.h"
#include "support/session_harness.h"
#include "support/test_util.h"
#include "widgets/app_anim.h"
#include "widgets/app_toast.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using testsupport::run;

namespace {

class AppleSignInTest : public testsupport::BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        backend.loadDemoData();
        // A program-wide switch, so TearDown turns it on again for the tests that follow in the
        // same process.
        AppAnim::setEnabled(false);
        // The harness is given the backend and the clock's address, so TearDown drops it before
        // the base class ends.
        harness = std::make_unique<testsupport::SessionHarness>(backend, &clock);
        harness->settled();
        window = std::make_unique<QWidget>();
        window->resize(800, 600);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), testsupport::kWaitMs));
    }
    void TearDown() override {
        window.reset();
        // Runs the pending deleteLater() calls now, so that widgets waiting for the event loop are
        // gone before the session is.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        harness.reset();
        AppAnim::setEnabled(true);
        BackendTest::TearDown();
    }
    // Empty when there is no toast or no label in it, so a missing toast fails a comparison
    // instead of crashing the test.
    QString toastText() {
        QWidget* toast = currentAppToast();
        auto* label = toast ? toast->findChild<QLabel*>(QStringLiteral("appToastMessage")) : nullptr;
        return label ? label->text() : QString();
    }
    QJsonObject lastAppleBody() {
        const auto sent = backend.requests(QStringLiteral("POST"), QStringLiteral("/api/auth/apple"));
        return sent.isEmpty() ? QJsonObject() : sent.last().jsonObject();
    }

    // Constructed with the fixture, so the fake is in place before SetUp builds the session.
    testsupport::InstalledFakeAppleSignIn apple;
    std::unique_ptr<testsupport::SessionHarness> harness;
    std::unique_ptr<QWidget> window;
};

// Apple's request carries only the SHA-256 of the nonce and the backend gets the raw 32
// characters, which a server can hash and compare. The proposed username is the email's part
// before the @.
TEST_F(AppleSignInTest, AnUnknownAppleAccountLeavesAPendingSignUpAndTheRawNonceGoesToTheBackend) {
    apple->succeedWith(QStringLiteral("sub-1"), QStringLiteral("nuovo.utente@icloud.com"), QStringLiteral("Nuovo"));
    run(signInWithApple(window.get(), harness->container()));

    ASSERT_EQ(apple->requests.size(), 1);
    EXPECT_EQ(apple->requests.first().scopes, (QStringList{QStringLiteral("email"), QStringLiteral("fullName")}));
    const QJsonObject body = lastAppleBody();
    const QString rawNonce = body.value(QLatin1String("raw_nonce")).toString();
    EXPECT_EQ(rawNonce.size(), 32);
    EXPECT_EQ(sha256Hex(rawNonce), apple->requests.first().nonce);
    EXPECT_EQ(body.value(QLatin1String("name")).toString(), QStringLiteral("Nuovo"));

    const AuthState state = harness->state();
    EXPECT_EQ(state.status, AuthStatus::unauthenticated);
    ASSERT_TRUE(state.pendingSocialSignup.has_value());
    EXPECT_EQ(state.pendingSocialSignup->provider, QStringLiteral("apple"));
    EXPECT_EQ(state.pendingSocialSignup->nonce, rawNonce);
    EXPECT_EQ(state.pendingSocialSignup->accountEmail, QStringLiteral("nuovo.utente@icloud.com"));
    EXPECT_EQ(state.pendingSocialSignup->proposedUsername, QStringLiteral("nuovo.utente"));
    EXPECT_FALSE(state.error.has_value());
}

// No name is given to the fake here, and the body then has no "name" key at all, rather than an
// empty one.
TEST_F(AppleSignInTest, ALinkedAppleAccountSignsIn) {
    backend.gym().linkSocialIdentity(QStringLiteral("apple"), QStringLiteral("sub-2"), QStringLiteral("demo.client"));
    apple->succeedWith(QStringLiteral("sub-2"), QString());
    run(signInWithApple(window.get(), harness->container()));
    EXPECT_EQ(harness->state().status, AuthStatus::authenticated);
    EXPECT_EQ(harness->state().user->username, QStringLiteral("demo.client"));
    EXPECT_FALSE(lastAppleBody().contains(QLatin1String("name")));
}

// The email is read from the demo account, so it matches a registered one while "sub-3" is linked
// to nobody.
TEST_F(AppleSignInTest, AnAppleIdWhoseEmailHasAPasswordAccountShowsTheLinkingText) {
    const QString email = backend.gym().account(QStringLiteral("demo.client"))->email;
    apple->succeedWith(QStringLiteral("sub-3"), email);
    run(signInWithApple(window.get(), harness->container()));
    EXPECT_EQ(harness->state().status, AuthStatus::unauthenticated);
    EXPECT_EQ(harness->state().error,
              QStringLiteral("Questa email è già registrata. Accedi con la password, poi collega Google/Apple dalle impostazioni."));
    EXPECT_FALSE(harness->state().pendingSocialSignup.has_value());
}

// The cases share one fixture and run in order: the second undoes the first one's cancel, and the
// third removes the fake, so it has to stay last.
TEST_F(AppleSignInTest, CancellationMissingTokenAndThePlatformLayerEndInAToastWithoutAChangeOfSession) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        QString toastStart;
    };
    const Case cases[] = {
        {"cancelled", [this] { apple->cancel(); }, QStringLiteral("Errore accesso Apple: The user canceled")},
        {"no identity token",
         [this] {
             apple->cancelled = false;
             apple->credential = platform::AppleIdCredential{};
         },
         QStringLiteral("Apple: identity token non disponibile")},
        {"this platform",
         [this] {
             platform::installAppleSignIn(nullptr);
             harness->restart();
             harness->settled();
         },
         QStringLiteral("Errore accesso Apple: Sign in with Apple non disponibile")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        // Taken after arrange(), so the third case's restart does not count as a change of
        // session.
        const AuthState before = harness->state();
        run(signInWithApple(window.get(), harness->container()));
        // The three expected beginnings differ, so a toast left by the case before cannot pass for
        // this one's.
        EXPECT_TRUE(toastText().startsWith(c.toastStart)) << toastText().toStdString();
        EXPECT_EQ(harness->state(), before);
        EXPECT_EQ(backend.count(QStringLiteral("POST"), QStringLiteral("/api/auth/apple")), 0);
    }
}

}  // namespace
