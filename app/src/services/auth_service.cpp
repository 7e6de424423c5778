/*
 * Signs users in and out and restores a stored session. The sign-in methods post credentials, an
 * invite code or a provider's identity token, and their replies end in storeSignIn, which reads
 * the user and saves token and user. _signInEnding adds the realtime authorisation on top.
 * restoreSession goes the other way: it reads the stored pair, probes the server with it and drops
 * it only on a clear rejection.
 */
#include "services/auth_service.h"

#include "config/api_config.h"
#include "core/json.h"
#include "core/log.h"
#include "platform/hosted_db.h"
#include "services/api_client.h"
#include "services/storage_service.h"

namespace auth_service_detail {

using Fields = QList<QPair<QString, QJsonValue>>;

// A JSON object body whose keys go on the wire in the order given
// (QJsonObject would sort them).
http::Body orderedJsonBody(const Fields& fields) {
    // Builds the text by hand in list order, with names and values each written by json::compact.
    // The fields ("b", 1) and ("a", true) give {"b":1,"a":true}, where QJsonObject would put a
    // first.
    QByteArray out("{");
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0) out += ',';
        out += json::compact(QJsonValue(fields.at(i).first));
        out += ':';
        out += json::compact(fields.at(i).second);
    }
    out += '}';
    return http::Body::fromRaw(std::move(out), "application/json");
}

// Absent and empty are treated alike, so an optional field left blank in a form is not sent at
// all.
bool givenAndNotEmpty(const std::optional<QString>& value) { return value && !value->isEmpty(); }

// A request sent straight on the REST client's HTTP client (its interceptors still apply).
http::RequestOptions directPost(http::HttpClient& client, const QString& path, http::Body body,
                                const QByteArray& contentType) {
    http::RequestOptions o = client.makeRequest(QStringLiteral("POST"), path);
    // Set on the single request, so it replaces the JSON content type the client sends by default;
    // the form-encoded login depends on that.
    o.headers.set("Content-Type", contentType);
    o.body = std::move(body);
    return o;
}

}  // namespace auth_service_detail

using auth_service_detail::Fields;
using auth_service_detail::givenAndNotEmpty;
using auth_service_detail::orderedJsonBody;

// ---- PendingApprovalException ----

PendingApprovalException::PendingApprovalException(QString role) : m_role(std::move(role)) {
    // Kept as bytes in a member, so a character pointer into it stays valid as long as the
    // exception. m_role is already set at this point, which toString needs.
    m_what = toString().toUtf8();
}

QString PendingApprovalException::toString() const {
    return QStringLiteral("PendingApprovalException(role: ") % m_role % QLatin1Char(')');
}

// ---- AuthService ----

AuthService::AuthService(ApiClient& api, StorageService& storage, platform::HostedDb& hostedDb)
    : m_api(api), m_storage(storage), m_hostedDb(hostedDb) {}

QCoro::Task<User> AuthService::login(QString username, QString password) {
    http::HttpClient& client = m_api.httpClient();
    // The login body is form-encoded, unlike the JSON bodies of the other calls. The strings are
    // taken by value, as in the other coroutines here, because a reference could dangle once the
    // call is suspended.
    http::Body body = http::Body::formUrlEncoded({{QStringLiteral("username"), username},
                                                  {QStringLiteral("password"), password}});
    const http::HttpResponse reply = co_await client.fetch(auth_service_detail::directPost(
        client, QStringLiteral("/api/auth/login"), std::move(body), "application/x-www-form-urlencoded"));
    // A failed request has thrown before this line, so the stored session is replaced only after a
    // successful reply.
    co_return co_await _signInEnding(reply.data);
}

QCoro::Task<User> AuthService::register_(RegisterArgs args) {
    Fields fields{
        {QStringLiteral("username"), args.username},
        {QStringLiteral("password"), args.password},
        {QStringLiteral("role"), args.role},
        {QStringLiteral("terms_agreed"), true},
        {QStringLiteral("terms_version"), QString::fromLatin1(kTermsVersion)},
        {QStringLiteral("date_of_birth"), args.dateOfBirth},
        {QStringLiteral("health_data_consent"), args.healthDataConsent},
    };
    // Optional fields are appended after the fixed ones, which keeps the order on the wire stable.
    if (givenAndNotEmpty(args.email)) fields.append({QStringLiteral("email"), *args.email});
    if (givenAndNotEmpty(args.gymCode)) fields.append({QStringLiteral("gym_code"), *args.gymCode});

    const http::HttpResponse reply = co_await m_api.post(QStringLiteral("/api/auth/register"), orderedJsonBody(fields));
    if (reply.data.isObject()) {
        // true, null or missing go on to the sign-in; another type fails the call.
        const bool approved = json::optBool(reply.data.toObject(), QLatin1StringView("is_approved"), true);
        // Thrown before the login, so an account waiting for approval leaves no session in the
        // storage.
        if (!approved) throw PendingApprovalException(args.role);
    }
    // The registration reply is not used as a session: a second request signs in with the same
    // name and password.
    co_return co_await login(args.username, args.password);
}

QCoro::Task<User> AuthService::acceptTrainerInvite(QString code, QString email, QString password, QString username) {
    Fields fields{
        {QStringLiteral("code"), code},
        {QStringLiteral("username"), username},
        {QStringLiteral("password"), password},
    };
    if (!email.isEmpty()) fields.append({QStringLiteral("email"), email});
    const http::HttpResponse reply =
        co_await m_api.post(QStringLiteral("/api/auth/accept-trainer-invite"), orderedJsonBody(fields));
    // Ends in storeSignIn and not in _signInEnding, so token and user are saved but realtime is
    // not authorised by this call.
    co_return co_await storeSignIn(reply.data);
}

QCoro::Task<User> AuthService::loginWithOneTimeToken(QString token) {
    // The exchange by itself stores nothing. A caller may also take the raw reply from
    // exchangeOneTimeToken and finish later with completeSignIn, which runs the same ending.
    const QJsonValue reply = co_await exchangeOneTimeToken(std::move(token));
    co_return co_await _signInEnding(reply);
}

QCoro::Task<QJsonValue> AuthService::exchangeOneTimeToken(QString token) {
    // Built before the co_await: GCC 12 fails on a braced list of QStringLiterals in its operand.
    const QJsonObject body{{QStringLiteral("token"), token}};
    const http::HttpResponse reply = co_await m_api.post(QStringLiteral("/api/auth/exchange-one-time-token"), body);
    co_return reply.data;
}

QCoro::Task<User> AuthService::completeSignIn(QJsonValue reply) { co_return co_await _signInEnding(std::move(reply)); }

QCoro::Task<SocialSignInResult> AuthService::loginWithApple(QString identityToken, std::optional<QString> name,
                                                            QString rawNonce) {
    Fields fields{
        {QStringLiteral("id_token"), identityToken},
        {QStringLiteral("raw_nonce"), rawNonce},
    };
    if (givenAndNotEmpty(name)) fields.append({QStringLiteral("name"), *name});
    http::HttpClient& client = m_api.httpClient();
    const http::HttpResponse reply = co_await client.fetch(auth_service_detail::directPost(
        client, QStringLiteral("/api/auth/apple"), orderedJsonBody(fields), "application/json"));

    // A reply that is not an object fails the call here, before anything is stored.
    const QJsonObject object = json::requireObject(reply.data, QStringLiteral("Apple sign-in reply"));
    // Must be tested before the reply is consumed, as a reply asking for registration is not a
    // sign-in. Nothing is saved in this case; the identity token and nonce are handed back, since
    // registerWithApple needs both again. A missing username suggestion becomes an empty text.
    if (json::optBool(object, QLatin1StringView("requires_registration"))) {
        SocialSignupRequired required;
        required.provider = QStringLiteral("apple");
        required.identityToken = identityToken;
        required.nonce = rawNonce;
        required.accountEmail = json::optString(object, QLatin1StringView("email"));
        required.proposedUsername = json::optString(object, QLatin1StringView("suggested_username")).value_or(QString());
        co_return SocialSignInResult(std::move(required));
    }
    const User user = co_await _consumeSocialLoginResponse(reply.data);
    co_return SocialSignInResult(SocialLoginSuccess{user});
}

QCoro::Task<User> AuthService::registerWithApple(std::optional<QString> gymCode, QString identityToken,
                                                 QString rawNonce, QString role, QString username) {
    Fields fields{
        {QStringLiteral("id_token"), identityToken},
        {QStringLiteral("raw_nonce"), rawNonce},
        {QStringLiteral("username"), username},
        {QStringLiteral("role"), role},
    };
    // An empty gym code is left out, so it does not reach the server as a code.
    if (givenAndNotEmpty(gymCode)) fields.append({QStringLiteral("gym_code"), *gymCode});
    http::HttpClient& client = m_api.httpClient();
    const http::HttpResponse reply = co_await client.fetch(auth_service_detail::directPost(
        client, QStringLiteral("/api/auth/apple/register"), orderedJsonBody(fields), "application/json"));
    co_return co_await _consumeSocialLoginResponse(reply.data);
}

QCoro::Task<User> AuthService::registerWithGoogle(std::optional<QString> gymCode, QString identityToken, QString role,
                                                  QString username) {
    // The same shape as the Apple registration, but without a nonce.
    Fields fields{
        {QStringLiteral("id_token"), identityToken},
        {QStringLiteral("username"), username},
        {QStringLiteral("role"), role},
    };
    if (givenAndNotEmpty(gymCode)) fields.append({QStringLiteral("gym_code"), *gymCode});
    http::HttpClient& client = m_api.httpClient();
    const http::HttpResponse reply = co_await client.fetch(auth_service_detail::directPost(
        client, QStringLiteral("/api/auth/google/register"), orderedJsonBody(fields), "application/json"));
    co_return co_await _consumeSocialLoginResponse(reply.data);
}

QCoro::Task<User> AuthService::switchGym(QString gymId) {
    const http::HttpResponse reply = co_await m_api.post(ApiConfig::ownerGymSwitch(gymId));
    // The reply is treated as a full sign-in: its token and user replace the stored ones, and
    // realtime is authorised anew.
    co_return co_await _signInEnding(reply.data);
}

QCoro::Task<std::optional<User>> AuthService::restoreSession() {
    const std::optional<QString> token = co_await m_storage.getToken();
    if (!token) co_return std::nullopt;
    const std::optional<User> user = co_await m_storage.getUser();
    // A token without its user cannot make a session, so the remainder is cleared. Such a state
    // can arise when storeSignIn is cut off between its two saves.
    if (!user) {
        co_await m_storage.clearSession();
        co_return std::nullopt;
    }
    // Done before the probe, so that a session kept while the server is out of reach has its
    // realtime authorisation too.
    authorizeRealtime(*user);

    // The result is carried out of the handler in a flag because C++ does not allow co_await
    // inside a catch block, and clearing the session needs one.
    bool rejected = false;
    try {
        co_await m_api.get(QStringLiteral("/api/notifications/unread-count"));
    } catch (const http::HttpError& e) {
        const std::optional<int> status = e.statusCode();
        // Only 401 and 403 count as a rejection. A time-out has no status and a 500 says nothing
        // about the token, so both keep the user signed in.
        rejected = status && (*status == 401 || *status == 403);
        if (!rejected)
            core::logLine(QStringLiteral("[AUTH] Session probe failed (") % http::errorKindName(e.kind()) %
                          QStringLiteral("): keeping the stored session"));
    } catch (...) {
        core::logLine(QStringLiteral("[AUTH] Session probe failed: keeping the stored session"));
    }
    if (rejected) {
        core::logLine(QStringLiteral("[AUTH] Stored session rejected: cleared"));
        co_await m_storage.clearSession();
        co_return std::nullopt;
    }
    // This is the user as stored; the probe's reply is not used to refresh it.
    co_return user;
}

// Works on the local storage alone; no request goes to the server.
QCoro::Task<void> AuthService::logout() { co_await m_storage.clearAll(); }

QCoro::Task<void> AuthService::saveUser(User user) { co_await m_storage.saveUser(user); }

// ---- the sign-in ending ----

QCoro::Task<User> AuthService::storeSignIn(QJsonValue reply) {
    // Reading the reply comes first, so one that is not an object throws while the former session
    // is still untouched.
    const User user = User::fromLoginResponse(json::requireObject(reply, QStringLiteral("sign-in reply")));
    co_await m_storage.saveToken(user.token, user.id);
    co_await m_storage.saveUser(user);
    co_return user;
}

QCoro::Task<User> AuthService::_signInEnding(QJsonValue reply) {
    const User user = co_await storeSignIn(std::move(reply));
    // Comes after both saves, so the session is already stored when realtime is set up.
    authorizeRealtime(user);
    co_return user;
}

QCoro::Task<User> AuthService::_consumeSocialLoginResponse(QJsonValue reply) {
    co_return co_await _signInEnding(std::move(reply));
}

void AuthService::authorizeRealtime(const User& user) {
    // Without a realtime token there is nothing to hand over, and whatever was set before stays in
    // place.
    if (!user.supabaseToken || user.supabaseToken->isEmpty()) return;
    // Both handlers only write to the log: a realtime failure must not turn a sign-in that is
    // already stored into a failed one.
    try {
        m_hostedDb.supabase().setRealtimeAuth(*user.supabaseToken);
    } catch (const std::exception& e) {
        core::logLine(QStringLiteral("[AUTH] Realtime authorisation skipped: ") % QString::fromUtf8(e.what()));
    } catch (...) {
        core::logLine(QStringLiteral("[AUTH] Realtime authorisation skipped"));
    }
}
