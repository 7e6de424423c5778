#pragma once
// The session store: the session token and the signed-in user kept across
// restarts, the last user name and the two biometric-unlock flags.
//
// The secrets (the session token "jwt_token" and the realtime token
// "supabase_token") live only in the secure credential store. The user record
// "user_data" lives in the preferences store and never contains a token: the
// tokens are put back from the secure store when it is read.

#include "models/user.h"
#include "platform/secure_store.h"

#include <QString>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class Prefs;
}

class StorageService {
public:
    StorageService(platform::SecureStore& secure, core::Prefs& prefs);

    QCoro::Task<std::optional<QString>> getToken();
    QCoro::Task<void> saveToken(const QString& token);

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
    QCoro::Task<void> removeToken();
    void setCachedToken(const std::optional<QString>& token);
    void forgetCachedToken();

    platform::SecureStore& m_secure;
    core::Prefs& m_prefs;
    // The token is read for every request: kept in memory after the first read.
    bool m_tokenLoaded = false;
    std::optional<QString> m_token;
    // Counts cache updates, so that a read that started before a save or a
    // clear cannot put the older value back.
    quint64 m_tokenGeneration = 0;
};
