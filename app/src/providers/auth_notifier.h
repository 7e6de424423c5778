#pragma once
// The session notifier behind `authProvider`: restoring the session at start,
// the sign-in operations, refreshing and replacing the user, the handler of
// a rejected session and sign-out.
//
// Every change of state goes through `_setState`, which first sets the
// response cache's user scope (and tells the request queue the account),
// so that cache keys always follow the account shown.
//
// Apart from `logout`, no operation throws: a failure becomes a state with an
// error text, or a result value.

#include "core/provider.h"
#include "providers/auth_state.h"

#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class AccountReset;
class ApiClient;
class AuthService;
class PersistentCache;
class StorageService;
class SyncQueue;

class AuthNotifier : public core::Notifier<AuthState> {
public:
    AuthNotifier() = default;
    ~AuthNotifier() override;

    AuthState build(core::Ref& ref) override;

    QCoro::Task<void> login(QString username, QString password);
    // True when signed in; false on failure or when the account awaits approval.
    QCoro::Task<bool> register_(RegisterArgs args);
    QCoro::Task<bool> acceptTrainerInvite(QString code, QString email, QString password, QString username);
    // confirm, when given, is asked with the account's username once the
    // backend named it (after the exchange, before anything is kept or
    // cleared); false leaves the session as it was.
    using OneTimeConfirm = std::function<QCoro::Task<bool>(QString username)>;
    QCoro::Task<void> loginWithOneTimeToken(QString token, bool verified, OneTimeConfirm confirm = {});
    QCoro::Task<void> refreshCurrentUser();
    QCoro::Task<void> refreshIfEmailUnverified();
    // "sent", "already_verified", "not_configured" or "error".
    QCoro::Task<QString> resendVerificationEmail();
    void updateUser(User user);
    // Clears the stored session and the caches, then signs out. Errors of the
    // stored-session clearing reach the caller (the state then stays as it was).
    QCoro::Task<void> logout();

    // True while the stored session of the launch is being restored (its
    // loading state is the restore's, not a sign-in's).
    bool isRestoring() const { return m_restoring; }

    // Called by the REST client after it cleared the stored session on a 401.
    // Also removes this computer's push registration, as a sign-out does.
    void _handleUnauthorized();

    // ---- gym switching ----
    // Owner: a new sign-in as the identity of that gym (caches cleared, data
    // providers invalidated, the active gym set, the push token registered
    // again). True when the owner now works on that gym. A refused or failed
    // switch leaves the stored token and user, and the state, as they were,
    // with the error text set.
    QCoro::Task<bool> switchGym(QString gymId);
    // Trainer: the backend changes the working gym and returns the gym list;
    // the token stays. True when accepted.
    QCoro::Task<bool> switchTrainerGym(QString gymId);
    // Owner: the gym list read again from the backend; failures change nothing.
    QCoro::Task<void> refreshGyms();
    // After a password sign-in: an owner with several gyms goes back to the
    // gym he last switched to on this computer.
    QCoro::Task<void> _restoreLastGym(User user);

    // Told once per run after a sign-in whose session could not be stored
    // (no system keyring, or its prompt cancelled).
    static QString sessionNotRememberedText();

    // The error text of a failed sign-in (login mode) or registration.
    static QString _parseError(std::exception_ptr error, bool registrationMode);

    // Where the notifier navigates after the next frame ("/login",
    // "/loading"); none until the router sets it. Errors are ignored.
    std::function<void(const QString& location)> navigate;
    // Shows a toast on the root page ("Email verificata!"); none until set.
    std::function<void(const QString& text)> showToast;

    // ---- social sign-in (auth_notifier_social.cpp) ----
    // Ends authenticated, or signed out with a pending social sign-up when the
    // backend asks for a registration, or signed out with an error text.
    QCoro::Task<void> loginWithApple(QString identityToken, std::optional<QString> name, QString rawNonce);
    // Creates the account of the pending social sign-up; a failure keeps it.
    QCoro::Task<void> completeSocialSignup(std::optional<QString> gymCode, QString role, QString username);
    void cancelSocialSignup();
    static QString _parseSocialError(std::exception_ptr error);
    static QString _parseSocialSignupError(std::exception_ptr error);

    // ---- biometric lock (auth_notifier_social.cpp) ----
    // "biometric_enabled", a stored token and a usable local authentication.
    QCoro::Task<bool> hasBiometricUnlockAvailable();
    QCoro::Task<void> triggerBiometricUnlockFromLogin();
    // Restores the stored session of a locked state (after a passed local authentication).
    QCoro::Task<void> completeBiometricUnlock();
    // Signed out; the stored session and the flag stay.
    QCoro::Task<void> abandonBiometricUnlock();
    void enableBiometricUnlock();
    void disableBiometricUnlock();

private:
    QCoro::Task<void> _restoreSession();
    // Sets the cache user scope, tells the queue the account, then publishes.
    void _setState(AuthState next);
    void navigateAfterFrame(const QString& location);
    // The account reset of a sign-in (or of a gym switch); errors are logged
    // by the reset itself and raised as one error.
    QCoro::Task<void> _clearDiskCaches(std::optional<QString> newUserId, QString operation, bool gymSwitch = false);
    // The push set-up under the session now stored; errors ignored.
    QCoro::Task<void> _initPush();
    void _resetBiometricIfAccountChanged(const std::optional<QString>& lastUsername, const User& user);
    void _invalidateAllProviders();
    // Storage of the user (not awaited), failures logged.
    void saveUserDetached(User user);

    std::shared_ptr<AuthService> m_auth;
    std::shared_ptr<ApiClient> m_api;
    std::shared_ptr<StorageService> m_storage;
    std::shared_ptr<AccountReset> m_reset;
    PersistentCache* m_cache = nullptr;
    SyncQueue* m_queue = nullptr;
    core::ProviderContainer* m_container = nullptr;
    // The account the queue was last told about.
    std::optional<QString> m_queueAccount;
    bool m_queueToldOnce = false;
    bool m_restoring = false;
};
