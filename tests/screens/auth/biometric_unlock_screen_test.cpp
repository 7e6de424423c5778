/*
 * Drives the biometric unlock page with a fake biometrics layer, a scripted backend and a clock
 * moved by hand. The fixture leaves a signed-in client behind a locked session, and the page then
 * starts its first prompt unaided. The tests script the outcome of that prompt, or of a later one,
 * and check the page, the session status and the location together. The last test leaves the page
 * aside and calls the enrolment prompt directly, reading its effect from storage.
 */
#include "screens/auth/biometric_unlock_screen.h"

#include "platform/biometrics.h"
#include "providers/session_providers.h"
#include "screens/auth/auth_frame.h"
#include "core/prefs.h"
#include "services/storage_service.h"
#include "signin_screen_fixture.h"
#include "support/fake_biometrics.h"

#include <QPushButton>

using testsupport::FakeBiometrics;
using testsupport::run;
using testsupport::waitUntil;

namespace {

class BiometricUnlockScreenTest : public testsupport::SigninScreenTest {
protected:
    // Read from the container on every call, so no reference is held across harness->restart().
    StorageService& storage() { return *harness->container().read(storageServiceProvider); }
    // The demo client signed in, the lock flag set, a new start (locked) and the page shown.
    void openLocked() {
        ASSERT_TRUE(harness->signIn(QStringLiteral("demo.client")));
        // The flag has to be stored before the restart, because it is the new start that comes up
        // locked.
        storage().setBiometricEnabled(true);
        harness->restart();
        ASSERT_EQ(harness->settled().status, AuthStatus::locked);
        showAt(QStringLiteral("/unlock"));
        ASSERT_NE(screen(), nullptr);
    }
    BiometricUnlockScreen* screen() const { return page<BiometricUnlockScreen>(); }

    // Being a fixture member, it is built before SetUp() and anew for each test, so the requests
    // list starts empty.
    testsupport::InstalledFakeBiometrics biometrics;
};

TEST_F(BiometricUnlockScreenTest, ThePromptStartsByItselfExactlyOnce) {
    biometrics->defaultOutcome = FakeBiometrics::Outcome::refused;
    openLocked();
    ASSERT_TRUE(waitUntil([&] { return screen()->error().has_value(); }));
    EXPECT_EQ(biometrics->requests.size(), 1);
    EXPECT_EQ(biometrics->requests.first().reason, QStringLiteral("Sblocca l'app con la tua impronta o Face ID"));
    EXPECT_EQ(screen()->greeting(), QStringLiteral("Bentornato, demo.client"));
    EXPECT_EQ(*screen()->error(), QStringLiteral("Sblocco fallito. Riprova o accedi manualmente."));
    EXPECT_FALSE(screen()->isPrompting());

    // Redrawing from a session change and time passing start no other prompt.
    clock.advance(5000);
    settle();
    EXPECT_EQ(biometrics->requests.size(), 1);
    EXPECT_EQ(harness->state().status, AuthStatus::locked);
    EXPECT_EQ(location(), QStringLiteral("/unlock"));
}

TEST_F(BiometricUnlockScreenTest, UnlockWhilePromptingDoesNothingAndSuccessGoesOnToLoading) {
    // The outcome arrives 2000 ms later on the test clock, so the prompt stays open until the
    // clock is advanced below.
    biometrics->script({FakeBiometrics::Outcome::passed, 2000});
    openLocked();
    ASSERT_TRUE(waitUntil([&] { return biometrics->requests.size() == 1; }));
    EXPECT_TRUE(screen()->isPrompting());
    EXPECT_TRUE(screen()->unlockButton()->isLoading());
    EXPECT_FALSE(screen()->unlockButton()->isActive());
    // Called directly because the button is inactive by now: prompt() itself must ignore a second
    // call while one is open.
    screen()->prompt();
    settle();
    EXPECT_EQ(biometrics->requests.size(), 1);

    clock.advance(2000);
    ASSERT_TRUE(waitForLocation(QStringLiteral("/loading")));
    EXPECT_EQ(harness->state().status, AuthStatus::authenticated);
    EXPECT_EQ(harness->state().user->username, QStringLiteral("demo.client"));
}

TEST_F(BiometricUnlockScreenTest, WithoutLocalAuthenticationTheManualLoginIsOffered) {
    // Must come before openLocked(), since showing the page already starts the prompt.
    platform::installLocalAuthentication(nullptr);  // this platform's layer
    openLocked();
    ASSERT_TRUE(waitUntil([&] { return screen()->error().has_value(); }));
    EXPECT_EQ(*screen()->error(), QStringLiteral("Sblocco fallito. Riprova o accedi manualmente."));
    // The failure leaves a retry possible besides the manual login.
    EXPECT_TRUE(screen()->unlockButton()->isActive());
    ASSERT_TRUE(screen()->manualButton()->isEnabled());
    EXPECT_EQ(screen()->manualButton()->text(), QStringLiteral("Accedi manualmente"));

    screen()->manualButton()->click();
    ASSERT_TRUE(waitForLocation(QStringLiteral("/login")));
    EXPECT_EQ(harness->state().status, AuthStatus::unauthenticated);
    EXPECT_TRUE(storage().isBiometricEnabled());  // the lock stays for the next start
}

TEST_F(BiometricUnlockScreenTest, ManualLoginDuringTheRestoreHasNoEffect) {
    // The page is opened before the reply is scripted, so requests made while opening cannot use
    // up its single use.
    openLocked();
    // The restore's token probe answers late.
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/notifications/unread-count"),
                   fake::Reply::json(QJsonObject{{"count", 0}}).heldBack(), 1);
    biometrics->script({FakeBiometrics::Outcome::passed, 0});
    screen()->prompt();  // the automatic prompt already failed with the fake's default
    // Both conditions are needed: the status shows that the restore began, the held count that it
    // is now stopped at the probe.
    ASSERT_TRUE(waitUntil([&] { return harness->state().status == AuthStatus::loading && backend.heldCount() == 1; }));
    EXPECT_FALSE(screen()->manualButton()->isEnabled());
    // Bypasses the disabled button to reach the method's own guard. Had it acted, the session
    // would end unauthenticated, as in the test above.
    screen()->useManualLogin();
    backend.releaseHeld();
    ASSERT_TRUE(waitForLocation(QStringLiteral("/loading")));
    EXPECT_EQ(harness->state().status, AuthStatus::authenticated);
}

TEST_F(BiometricUnlockScreenTest, TheEnrolmentPromptOnlyRecordsThatItWasAsked) {
    // With a passing outcome set, only the empty requests list below can show that no prompt was
    // started.
    biometrics->defaultOutcome = FakeBiometrics::Outcome::passed;
    ASSERT_TRUE(harness->signIn(QStringLiteral("demo.client")));
    showAt(QStringLiteral("/loading"));
    EXPECT_FALSE(storage().wasBiometricAsked());
    run(maybeShowBiometricEnrollPrompt(window.get(), harness->container()));
    EXPECT_TRUE(storage().wasBiometricAsked());
    EXPECT_FALSE(storage().isBiometricEnabled());
    EXPECT_EQ(currentAppToast(), nullptr);
    run(maybeShowBiometricEnrollPrompt(window.get(), harness->container()));
    EXPECT_TRUE(biometrics->requests.isEmpty());

    // An already enabled lock is not asked about either.
    harness->prefs->remove(QStringLiteral("biometric_asked"));
    // With the asked mark removed, the enabled lock is the only reason left to skip, and skipping
    // must not write the mark again.
    storage().setBiometricEnabled(true);
    run(maybeShowBiometricEnrollPrompt(window.get(), harness->container()));
    EXPECT_FALSE(storage().wasBiometricAsked());
}

}  // namespace
