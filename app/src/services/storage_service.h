#pragma once
// The session store: the session token and the signed-in user kept across
// restarts, the last user name and the two biometric-unlock flags.
//
// The secrets (the session token "jwt_token" and the realtime token
// "supabase_token") live only in the secure credential store. The user record
// "user_data" lives in the preferences store and never contains a token: the
// tokens are put back from the secure store when it is read.
//
// The store knows whose session token it holds (`tokenAccount`), so that a
// request carrying the token can be told apart from the account the screens
// still show while a sign-in is finishing.
//
// Without a working secure store (no session bus, no Secret Service on it, a
// locked keyring, a cancelled prompt, a keyring that does not answer within
// `kSecureStoreWaitMs`) nothing of the session is read: the start finds no
// session, and a sign-in still succeeds with its tokens kept in memory for
// this run only (`isSessionOnly`), never in clear on disk.

#include "models/user.h"
#include "core/result_slot.h"
#include "platform/secure_store.h"

#include <QString>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class Clock;
class Prefs;
}

class StorageService {
public:
    // clock: what bounds the secure store's calls (none: the process's clock).
    StorageService(platform::SecureStore& secure, core::Prefs& prefs, core::Clock* clock = nullptr);

    // How long one call of the secure store may take before it counts as failed.
    static constexpr qint64 kSecureStoreWaitMs = 25000;

    // The stored token; none when there is none or the secure store cannot
    // be read (logged once per run).
    QCoro::Task<std::optional<QString>> getToken();
    // Starts reading the token now, so that a getToken soon after finds it
    // read or joins the read (the system keyring answers its first request
    // slowly: its library loads and a session with it opens). The realtime
    // token, which the stored user carries, is read beside it for the next
    // getUser. Never throws.
    void preloadToken();
    // Stores the session token of the account `accountId` (none: not known).
    // When the secure store refuses it, keeps it in memory for this run.
    QCoro::Task<void> saveToken(const QString& token, std::optional<QString> accountId = std::nullopt);
    // The account whose token getToken answers now, as far as it is known: the
    // account given to saveToken, the stored user's once saveUser stored the
    // user of that token, or the stored record's after a restart. None
    // without a token or when the token's account is not known.
    std::optional<QString> tokenAccount() const;

    // True once a token could only be kept in memory (for the rest of the run).
    bool isSessionOnly() const { return m_sessionOnly; }
    // True the first time it is asked after the session became memory-only:
    // the user is told once per run that the session will not be remembered.
    bool takeSessionOnlyNotice();

    // The stored user with both tokens, or none when there is no readable record.
    QCoro::Task<std::optional<User>> getUser();
    // Stores the record (without tokens) and the realtime token, then the last user name.
    QCoro::Task<void> saveUser(const User& user);

    std::optional<QString> getLastUsername() const;
    void saveLastUsername(const QString& username);

    bool isBiometricEnabled() const;
    void setBiometricEnabled(bool enabled);
    bool wasBiometricAsked() const;
    void markBiometricAsked();

    // Removes the token and the user record; keeps the last user name and the biometric flags.
    QCoro::Task<void> clearSession();
    void resetBiometricPrefs();
    // Removes the token, the user record and both biometric flags; keeps the last user name.
    QCoro::Task<void> clearAll();

    static constexpr const char* kTokenKey = platform::kSessionTokenKey;
    static constexpr const char* kUserKey = "user_data";
    static constexpr const char* kRealtimeTokenKey = "supabase_token";
    static constexpr const char* kLastUsernameKey = "last_username";
    static constexpr const char* kBiometricEnabledKey = "biometric_enabled";
    static constexpr const char* kBiometricAskedKey = "biometric_asked";

private:
    // The secure store's calls, each bounded by kSecureStoreWaitMs (a late
    // answer is dropped); failures throw SecureStoreError.
    QCoro::Task<std::optional<QString>> secureRead(const QString& key);
    QCoro::Task<void> secureWrite(const QString& key, const QString& value);
    QCoro::Task<void> secureRemove(const QString& key);
    QCoro::Task<std::optional<QString>> withinBound(QCoro::Task<std::optional<QString>> call, QString what);
    void noteUnreadable(const QString& key, const QString& reason);
    QCoro::Task<void> removeToken();
    QCoro::Task<void> removeRealtimeToken();
    void setCachedToken(const std::optional<QString>& token, std::optional<QString> account);
    void forgetCachedToken();
    std::optional<QString> storedRecordId() const;

    platform::SecureStore& m_secure;
    core::Prefs& m_prefs;
    core::Clock* m_clock;
    bool m_unreadableLogged = false;
    // The token is read for every request: kept in memory after the first read.
    bool m_tokenLoaded = false;
    std::optional<QString> m_token;
    // Counts cache updates, so that a read that started before a save or a
    // clear cannot put the older value back.
    quint64 m_tokenGeneration = 0;
    std::optional<QString> m_tokenAccount;
    // The read of the secure store under way, if any: callers meanwhile join it.
    std::shared_ptr<core::ResultSlot::State> m_tokenRead;
    // Memory-only session (the secure store refused the token).
    bool m_sessionOnly = false;
    bool m_sessionOnlyNoticeGiven = false;
    std::optional<QString> m_memoryRealtimeToken;
    // The realtime token read by preloadToken, taken by the next getUser
    // unless a save or removal of it came since the read began.
    struct EarlyRead {
        std::shared_ptr<core::ResultSlot::State> done = std::make_shared<core::ResultSlot::State>();
        std::optional<QString> value;
        bool ok = false;
        quint64 generation = 0;
    };
    std::shared_ptr<EarlyRead> m_realtimeEarly;
    quint64 m_realtimeGeneration = 0;
};
