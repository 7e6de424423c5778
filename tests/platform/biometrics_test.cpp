/*
 * Checks biometric unlocking at two levels: the service that puts the question to the platform
 * layer, and the session notifier that locks and unlocks a stored login. The service runs over a
 * scripted fake layer, where each outcome must become true, false or an exception. All but the
 * last of the lock tests begin with lockedStart() and then complete, abandon or trigger the unlock
 * and read back the auth state. The stored flag and the stored session are separate and both
 * outlive a restart, so several tests restart to see what the next start makes of them.
 */
#include "platform/biometrics.h"

#include "core/http_types.h"
#include "providers/auth_notifier.h"
#include "providers/auth_provider.h"
#include "providers/session_providers.h"
#include "services/storage_service.h"
#include "support/backend_test.h"
#include "support/fake_backend.h"
#include "support/fake_biometrics.h"
#include "support/fake_gym.h"
#include "support/session_harness.h"
#include "support/test_util.h"

#include <gtest/gtest.h>
#include <memory>

using testsupport::FakeBiometrics;
using testsupport::run;

namespace {

// A platform error and a refusal both come back as false, so the caller cannot tell them apart.
TEST(BiometricServiceTest, AnswersThePlatformAndTurnsPlatformErrorsIntoARefusal) {
    struct Case {
        const char* name;
        FakeBiometrics::Outcome outcome;
        bool expected;
    };
    const Case cases[] = {
        {"passed", FakeBiometrics::Outcome::passed, true},
        {"refused", FakeBiometrics::Outcome::refused, false},
        {"platform error", FakeBiometrics::Outcome::platformError, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fake for each row, so that the request count of 1 covers this row alone.
        auto fake = std::make_shared<FakeBiometrics>();
        fake->script({c.outcome, 0});
        BiometricService service(fake);
        EXPECT_EQ(run(service.authenticate(QStringLiteral("Perché"))), c.expected);
        ASSERT_EQ(fake->requests.size(), 1);
        const platform::LocalAuthRequest& asked = fake->requests.first();
        // The reason is the caller's text, accent included. The title, the cancel label and the
        // three flags are set by the service, since the test passes in nothing else.
        EXPECT_EQ(asked.reason, QStringLiteral("Perché"));
        EXPECT_EQ(asked.title, QStringLiteral("Sblocco biometrico"));
        EXPECT_EQ(asked.cancelLabel, QStringLiteral("Annulla"));
        EXPECT_FALSE(asked.biometricOnly);
        EXPECT_TRUE(asked.stickyAuth);
        EXPECT_TRUE(asked.useErrorDialogs);
    }
}

TEST(BiometricServiceTest, OtherErrorsReachTheCallerAndTheCapabilityIsTheLayers) {
    auto fake = std::make_shared<FakeBiometrics>();
    fake->defaultOutcome = FakeBiometrics::Outcome::passed;
    BiometricService service(fake);
    EXPECT_FALSE(run(service.canUseBiometrics()));  // a layer that would pass, but has no hardware
    fake->available = true;
    EXPECT_TRUE(run(service.canUseBiometrics()));
    // Two calls made two questions: the answer is not cached, so a change in availability is seen
    // at once.
    EXPECT_EQ(fake->availabilityQuestions, 2);
    // Unlike platformError, which becomes false, this outcome leaves authenticate() as an
    // exception.
    fake->script({FakeBiometrics::Outcome::otherError, 0});
    EXPECT_THROW(run(service.authenticate(QStringLiteral("x"))), std::runtime_error);
}

TEST(BiometricServiceTest, ThisDesktopsLayerIsNeverAvailableAndRefusesEveryRequest) {
    // After installing nullptr there is still a layer to ask, one that answers no to both
    // questions.
    platform::installLocalAuthentication(nullptr);
    BiometricService service(platform::installedLocalAuthentication());
    EXPECT_FALSE(run(service.canUseBiometrics()));
    EXPECT_FALSE(run(service.authenticate(QStringLiteral("x"))));
}

// The lock operations of the session notifier, over real stores and the fake backend.
class BiometricLockTest : public testsupport::BackendTest {
protected:
    // The demo accounts are loaded before the harness starts, so demo.client exists when a test
    // signs in.
    void SetUp() override {
        BackendTest::SetUp();
        backend.loadDemoData();
        harness = std::make_unique<testsupport::SessionHarness>(backend, &clock);
        harness->settled();
    }
    // The harness was given the backend and the clock of the base class, so it must go before the
    // base tears them down.
    void TearDown() override {
        harness.reset();
        BackendTest::TearDown();
    }
    // Looked up on each call and not kept, so the tests read the current container's store after a
    // restart().
    StorageService& storage() { return *harness->container().read(storageServiceProvider); }
    // Signed in as the demo client, the lock flag set, and a new start.
    void lockedStart() {
        ASSERT_TRUE(harness->signIn(QStringLiteral("demo.client")));
        // The flag must be stored before the restart, because the start is what turns it into the
        // locked state.
        storage().setBiometricEnabled(true);
        harness->restart();
        ASSERT_EQ(harness->settled().status, AuthStatus::locked);
    }

    // Declared before the harness, so the fake layer is in place before a session starts and
    // outlasts it.
    testsupport::InstalledFakeBiometrics biometrics;
    std::unique_ptr<testsupport::SessionHarness> harness;
};

TEST_F(BiometricLockTest, UnlockRestoresTheStoredSession) {
    lockedStart();
    // The user is already known while locked, before the session is restored.
    EXPECT_EQ(harness->state().user->username, QStringLiteral("demo.client"));
    run(harness->notifier().completeBiometricUnlock());
    EXPECT_EQ(harness->state().status, AuthStatus::authenticated);
    EXPECT_EQ(harness->state().user->username, QStringLiteral("demo.client"));
    EXPECT_TRUE(storage().isBiometricEnabled());
}

TEST_F(BiometricLockTest, ARejectedStoredTokenTurnsTheLockOffAndSignsOut) {
    lockedStart();
    // Another login takes the session over on the backend, so the stored token is refused when the
    // unlock tries to use it.
    backend.gym().takeOverSession(QStringLiteral("demo.client"));
    run(harness->notifier().completeBiometricUnlock());
    EXPECT_EQ(harness->state().status, AuthStatus::unauthenticated);
    EXPECT_FALSE(storage().isBiometricEnabled());
    // The flag is off, so a new start must not offer the lock for the dead session again.
    harness->restart();
    EXPECT_EQ(harness->settled().status, AuthStatus::unauthenticated);
}

TEST_F(BiometricLockTest, AbandoningKeepsTheStoredSessionSoTheNextStartLocksAgain) {
    lockedStart();
    run(harness->notifier().abandonBiometricUnlock());
    EXPECT_EQ(harness->state().status, AuthStatus::unauthenticated);
    // Abandoning signs out this run only; the flag and the session stay stored.
    EXPECT_TRUE(storage().isBiometricEnabled());
    harness->restart();
    EXPECT_EQ(harness->settled().status, AuthStatus::locked);
}

TEST_F(BiometricLockTest, TheLoginShortcutNeedsTheFlagAStoredSessionAndTheHardware) {
    lockedStart();
    biometrics->defaultOutcome = FakeBiometrics::Outcome::passed;
    // This desktop: no hardware, so no shortcut, and a trigger changes nothing.
    EXPECT_FALSE(run(harness->notifier().hasBiometricUnlockAvailable()));
    run(harness->notifier().abandonBiometricUnlock());
    // The whole state is kept, not just its status, so a change in any compared field would show.
    const AuthState signedOut = harness->state();
    run(harness->notifier().triggerBiometricUnlockFromLogin());
    EXPECT_EQ(harness->state(), signedOut);

    // With the hardware: available while the flag and the stored session hold.
    biometrics->available = true;
    EXPECT_TRUE(run(harness->notifier().hasBiometricUnlockAvailable()));
    storage().setBiometricEnabled(false);
    EXPECT_FALSE(run(harness->notifier().hasBiometricUnlockAvailable()));
    storage().setBiometricEnabled(true);
    // The trigger leads to the locked state and not straight to authenticated, although the fake
    // layer would pass.
    run(harness->notifier().triggerBiometricUnlockFromLogin());
    EXPECT_EQ(harness->state().status, AuthStatus::locked);
    ASSERT_TRUE(harness->state().user);
    EXPECT_EQ(harness->state().user->username, QStringLiteral("demo.client"));
    run(harness->notifier().abandonBiometricUnlock());
    // Clearing the session leaves the flag set and the hardware present, so the missing session
    // alone explains the refusal below.
    run(storage().clearSession());
    EXPECT_TRUE(storage().isBiometricEnabled());
    EXPECT_FALSE(run(harness->notifier().hasBiometricUnlockAvailable())) << "no stored session";
    biometrics->available = false;

    ASSERT_TRUE(harness->signIn(QStringLiteral("demo.client")));
    const AuthState signedIn = harness->state();
    // Forgets the requests of the sign-in, so the empty list below proves that completing an
    // unlock while signed in does not contact the backend.
    backend.clearRequests();
    run(harness->notifier().completeBiometricUnlock());
    EXPECT_EQ(harness->state(), signedIn);
    EXPECT_TRUE(backend.requests().isEmpty());
}

TEST_F(BiometricLockTest, EnableAndDisableSetTheStoredFlag) {
    ASSERT_TRUE(harness->signIn(QStringLiteral("demo.client")));
    // Neither call is awaited: the flag can be read back as soon as the call returns.
    harness->notifier().enableBiometricUnlock();
    EXPECT_TRUE(storage().isBiometricEnabled());
    harness->notifier().disableBiometricUnlock();
    EXPECT_FALSE(storage().isBiometricEnabled());
}

}  // namespace
