#pragma once
// The sign-in REST calls. Every sign-in that succeeds ends the same way: the
// reply becomes a User, the session token and the user are stored, and the
// realtime token, when the reply has one, authorises the hosted database's
// realtime connection (errors of that last step are ignored).
//
// HTTP failures reach the caller unchanged; a reply of the wrong shape fails
// the call with json::JsonTypeError.

#include "models/user.h"

#include <QString>
#include <exception>
#include <optional>
#include <variant>

#include <qcoro/qcorotask.h>

class ApiClient;
class QJsonValue;
class StorageService;
namespace platform {
class HostedDb;
}

// Thrown by AuthService::register_ when the account was created but still awaits approval.
class PendingApprovalException : public std::exception {
public:
    explicit PendingApprovalException(QString role);
    // The requested role.
    const QString& role() const { return m_role; }
    // "PendingApprovalException(role: " + role + ")"
    QString toString() const;
    const char* what() const noexcept override { return m_what.constData(); }

private:
    QString m_role;
    QByteArray m_what;
};

// A social sign-in for which the backend knew the account: the user is stored.
struct SocialLoginSuccess {
    User user;
};

// A social sign-in for which the backend found no account; nothing is stored.
struct SocialSignupRequired {
    QString provider;                     // "apple" (sign-up completion also accepts "google")
    QString identityToken;                // sent again at sign-up; never logged
    std::optional<QString> nonce;         // the raw nonce (Apple)
    std::optional<QString> accountEmail;  // "email" of the reply
    QString proposedUsername;             // "suggested_username", empty when none

    bool operator==(const SocialSignupRequired&) const = default;
};

using SocialSignInResult = std::variant<SocialLoginSuccess, SocialSignupRequired>;

// The named arguments of a registration.
struct RegisterArgs {
    QString dateOfBirth;  // "YYYY-MM-DD"
    std::optional<QString> email;
    std::optional<QString> gymCode;
    bool healthDataConsent = false;
    QString password;
    QString role;
    QString username;
};

class AuthService {
public:
    static constexpr const char* kTermsVersion = "2026-05-04";

    AuthService(ApiClient& api, StorageService& storage, platform::HostedDb& hostedDb);

    // POST "/api/auth/login", form-encoded; the sign-in ending.
    QCoro::Task<User> login(QString username, QString password);
    // POST "/api/auth/register" (named `register` by the backend's API;
    // `register` is a C++ keyword). Throws PendingApprovalException when the
    // reply says "is_approved": false; otherwise signs in with `login`.
    QCoro::Task<User> register_(RegisterArgs args);
    // POST "/api/auth/accept-trainer-invite"; stores token and user, no realtime step.
    QCoro::Task<User> acceptTrainerInvite(QString code, QString email, QString password, QString username);
    // POST "/api/auth/exchange-one-time-token"; the sign-in ending.
    QCoro::Task<User> loginWithOneTimeToken(QString token);
    // The two halves of it: the exchange answers the backend's sign-in reply
    // (it names the account) and stores nothing; completeSignIn keeps such a
    // reply (the sign-in ending).
    QCoro::Task<QJsonValue> exchangeOneTimeToken(QString token);
    QCoro::Task<User> completeSignIn(QJsonValue reply);
    // POST "/api/auth/apple": SocialSignupRequired when the backend wants a
    // registration (nothing stored), else the sign-in ending.
    QCoro::Task<SocialSignInResult> loginWithApple(QString identityToken, std::optional<QString> name,
                                                   QString rawNonce);
    // POST "/api/auth/apple/register"; the sign-in ending.
    QCoro::Task<User> registerWithApple(std::optional<QString> gymCode, QString identityToken, QString rawNonce,
                                        QString role, QString username);
    // POST "/api/auth/google/register"; the sign-in ending.
    QCoro::Task<User> registerWithGoogle(std::optional<QString> gymCode, QString identityToken, QString role,
                                         QString username);
    // POST "/api/owner/gyms/" + gym id + "/switch"; the sign-in ending with the gym's identity.
    QCoro::Task<User> switchGym(QString gymId);
    // The stored user when the stored token is still accepted (or cannot be
    // checked: offline, time-out, server error); none without a stored session
    // or when the probe answers 401 or 403 (the stored session is then cleared).
    QCoro::Task<std::optional<User>> restoreSession();
    // Clears token, user and both biometric flags.
    QCoro::Task<void> logout();
    QCoro::Task<void> saveUser(User user);

private:
    // Steps 1-3 of the sign-in ending: parse, store token, store user.
    QCoro::Task<User> storeSignIn(QJsonValue reply);
    // The whole sign-in ending.
    QCoro::Task<User> _signInEnding(QJsonValue reply);
    QCoro::Task<User> _consumeSocialLoginResponse(QJsonValue reply);
    // Gives the user's realtime token to the hosted database; every error ignored.
    void authorizeRealtime(const User& user);

    ApiClient& m_api;
    StorageService& m_storage;
    platform::HostedDb& m_hostedDb;
};
