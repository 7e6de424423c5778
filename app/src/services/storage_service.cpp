#include "services/storage_service.h"

#include "core/json.h"
#include "core/prefs.h"
#include "platform/secure_store.h"

namespace {

QString storageKey(const char* name) { return QString::fromLatin1(name); }

}  // namespace

StorageService::StorageService(platform::SecureStore& secure, core::Prefs& prefs) : m_secure(secure), m_prefs(prefs) {}

// ---- token ----

QCoro::Task<std::optional<QString>> StorageService::getToken() {
    if (m_tokenLoaded) co_return std::optional<QString>(m_token);  // a copy: co_return moves from an lvalue
    const quint64 generation = m_tokenGeneration;
    std::optional<QString> token = co_await m_secure.read(storageKey(kTokenKey));
    // A save or clear that finished while this read was under way wins.
    if (generation == m_tokenGeneration) setCachedToken(token);
    co_return token;
}

QCoro::Task<void> StorageService::saveToken(const QString& tokenRef) {
    const QString token = tokenRef;
    try {
        co_await m_secure.write(storageKey(kTokenKey), token);
    } catch (...) {
        forgetCachedToken();
        throw;
    }
    setCachedToken(token);
}

void StorageService::setCachedToken(const std::optional<QString>& token) {
    m_token = token;
    m_tokenLoaded = true;
    ++m_tokenGeneration;
}

void StorageService::forgetCachedToken() {
    // The store's state is unknown after a failure: the next getToken asks it again.
    m_token.reset();
    m_tokenLoaded = false;
    ++m_tokenGeneration;
}

QCoro::Task<void> StorageService::removeToken() {
    try {
        co_await m_secure.remove(storageKey(kTokenKey));
    } catch (...) {
        forgetCachedToken();
        throw;
    }
    setCachedToken(std::nullopt);
}

// ---- user ----

QCoro::Task<std::optional<User>> StorageService::getUser() {
    const std::optional<QString> text = m_prefs.getString(storageKey(kUserKey));
    if (!text) co_return std::nullopt;
    const std::optional<QJsonValue> parsed = json::parse(text->toUtf8());
    // An unreadable record answers none and stays as it is.
    if (!parsed || !parsed->isObject()) co_return std::nullopt;
    QJsonObject record = parsed->toObject();

    const std::optional<QString> token = co_await getToken();
    if (!token) co_return std::nullopt;  // a record without a token is no session
    record.insert(QStringLiteral("token"), *token);

    const std::optional<QString> realtimeToken = co_await m_secure.read(storageKey(kRealtimeTokenKey));
    if (realtimeToken)
        record.insert(QStringLiteral("supabase_token"), *realtimeToken);
    else
        record.remove(QStringLiteral("supabase_token"));

    std::optional<User> user;
    try {
        user = User::fromJson(record);
    } catch (const json::JsonTypeError&) {
        user.reset();
    }
    co_return user;
}

QCoro::Task<void> StorageService::saveUser(const User& userRef) {
    const User user = userRef;
    QJsonObject record = user.toJson();
    record.remove(QStringLiteral("token"));
    record.remove(QStringLiteral("supabase_token"));
    m_prefs.setString(storageKey(kUserKey), QString::fromUtf8(json::compact(record)));

    if (user.supabaseToken)
        co_await m_secure.write(storageKey(kRealtimeTokenKey), *user.supabaseToken);
    else
        co_await m_secure.remove(storageKey(kRealtimeTokenKey));

    saveLastUsername(user.username);
}

// ---- last user name and biometric flags ----

std::optional<QString> StorageService::getLastUsername() const { return m_prefs.getString(storageKey(kLastUsernameKey)); }

void StorageService::saveLastUsername(const QString& username) {
    if (username.isEmpty()) return;
    m_prefs.setString(storageKey(kLastUsernameKey), username);
}

bool StorageService::isBiometricEnabled() const { return m_prefs.getBool(storageKey(kBiometricEnabledKey)).value_or(false); }

void StorageService::setBiometricEnabled(bool enabled) { m_prefs.setBool(storageKey(kBiometricEnabledKey), enabled); }

bool StorageService::wasBiometricAsked() const { return m_prefs.getBool(storageKey(kBiometricAskedKey)).value_or(false); }

void StorageService::markBiometricAsked() { m_prefs.setBool(storageKey(kBiometricAskedKey), true); }

// ---- clearing ----

QCoro::Task<void> StorageService::clearSession() {
    co_await removeToken();
    m_prefs.remove(storageKey(kUserKey));
    co_await m_secure.remove(storageKey(kRealtimeTokenKey));
}

void StorageService::resetBiometricPrefs() {
    m_prefs.remove(storageKey(kBiometricEnabledKey));
    m_prefs.remove(storageKey(kBiometricAskedKey));
}

QCoro::Task<void> StorageService::clearAll() {
    co_await removeToken();
    m_prefs.remove(storageKey(kUserKey));
    co_await m_secure.remove(storageKey(kRealtimeTokenKey));
    m_prefs.remove(storageKey(kBiometricEnabledKey));
    m_prefs.remove(storageKey(kBiometricAskedKey));
}
