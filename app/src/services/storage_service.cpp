#include "services/storage_service.h"

#include "core/clock.h"
#include "core/json.h"
#include "core/log.h"
#include "core/prefs.h"
#include "core/result_slot.h"
#include "platform/secure_store.h"

namespace {

QString storageKey(const char* name) { return QString::fromLatin1(name); }

// One call of the secure store under way: its answer, or its failure, once it came.
struct SecureCall {
    std::shared_ptr<core::ResultSlot::State> done = std::make_shared<core::ResultSlot::State>();
    std::optional<QString> value;
    std::exception_ptr error;
    bool answered = false;
};

QCoro::Task<void> runSecureCall(QCoro::Task<std::optional<QString>> call, std::shared_ptr<SecureCall> state) {
    try {
        state->value = co_await std::move(call);
    } catch (...) {
        state->error = std::current_exception();
    }
    state->answered = true;
    state->done->complete(std::nullopt);
}

QCoro::Task<std::optional<QString>> answerNone(QCoro::Task<void> call) {
    co_await std::move(call);
    co_return std::nullopt;
}

}  // namespace

StorageService::StorageService(platform::SecureStore& secure, core::Prefs& prefs, core::Clock* clock)
    : m_secure(secure), m_prefs(prefs), m_clock(clock ? clock : &core::Clock::instance()) {}

// ---- the secure store, bounded ----

QCoro::Task<std::optional<QString>> StorageService::withinBound(QCoro::Task<std::optional<QString>> call, QString what) {
    const auto state = std::make_shared<SecureCall>();
    runSecureCall(std::move(call), state);
    if (!state->answered) {
        // A keyring that never answers (a prompt left open, a service that
        // hangs) must not hold the sign-in: after the bound it counts as failed.
        const std::unique_ptr<core::ClockTimer> timer(m_clock->createTimer(nullptr));
        timer->setSingleShot(true);
        QObject::connect(timer.get(), &core::ClockTimer::timeout, timer.get(),
                         [done = state->done] { done->complete(std::nullopt); });
        QObject::connect(m_clock, &QObject::destroyed, timer.get(), [done = state->done] { done->complete(std::nullopt); });
        timer->start(kSecureStoreWaitMs);
        co_await core::ResultSlot::waitOn(state->done);
    }
    if (!state->answered)
        throw platform::SecureStoreError(QStringLiteral("secure store: %1 got no answer within %2 s")
                                             .arg(what, QString::number(kSecureStoreWaitMs / 1000)));
    if (state->error) std::rethrow_exception(state->error);
    co_return std::optional<QString>(state->value);
}

QCoro::Task<std::optional<QString>> StorageService::secureRead(const QString& key) {
    return withinBound(m_secure.read(key), QStringLiteral("reading \"%1\"").arg(key));
}

QCoro::Task<void> StorageService::secureWrite(const QString& key, const QString& value) {
    co_await withinBound(answerNone(m_secure.write(key, value)), QStringLiteral("writing \"%1\"").arg(key));
}

QCoro::Task<void> StorageService::secureRemove(const QString& key) {
    co_await withinBound(answerNone(m_secure.remove(key)), QStringLiteral("removing \"%1\"").arg(key));
}

void StorageService::noteUnreadable(const QString& key, const QString& reason) {
    if (m_unreadableLogged) return;
    m_unreadableLogged = true;
    core::logLine(QStringLiteral("[AUTH] Secure store unavailable (") % reason % QStringLiteral("): no stored \"") % key %
                  QStringLiteral("\" is read in this run"));
}

// ---- token ----

QCoro::Task<std::optional<QString>> StorageService::getToken() {
    if (m_tokenLoaded) co_return std::optional<QString>(m_token);  // a copy: co_return moves from an lvalue
    if (const std::shared_ptr<core::ResultSlot::State> reading = m_tokenRead) {
        // One read at a time: a caller during a read takes its outcome (a
        // keyring that could not be read answers none for the whole run).
        co_await core::ResultSlot::waitOn(reading);
        if (m_tokenLoaded) co_return std::optional<QString>(m_token);
    }
    const quint64 generation = m_tokenGeneration;
    const auto reading = std::make_shared<core::ResultSlot::State>();
    m_tokenRead = reading;
    std::optional<QString> token;
    try {
        token = co_await secureRead(storageKey(kTokenKey));
    } catch (const platform::SecureStoreError& e) {
        // No keyring to read (no bus, no service, locked, cancelled, no
        // answer): there is no stored session. A sign-in still works, with
        // its token kept in memory (saveToken).
        noteUnreadable(storageKey(kTokenKey), e.message());
        token.reset();
    } catch (...) {
        if (m_tokenRead == reading) m_tokenRead.reset();
        reading->complete(std::nullopt);
        throw;
    }
    if (m_tokenRead == reading) m_tokenRead.reset();
    // A save or clear that finished while this read was under way wins.
    // A stored token belongs to the stored record's account (both are saved by one sign-in).
    if (generation == m_tokenGeneration) setCachedToken(token, token ? storedRecordId() : std::nullopt);
    reading->complete(std::nullopt);
    co_return token;
}

void StorageService::preloadToken() {
    if (!m_tokenLoaded && !m_tokenRead) {
        [](StorageService* self) -> QCoro::Task<void> {
            try {
                co_await self->getToken();
            } catch (...) {
                // The restore reads it again and handles the failure.
            }
        }(this);
    }
    // Asked after the token (the keychain answers in the order asked).
    if (!m_realtimeEarly && !m_memoryRealtimeToken) {
        auto early = std::make_shared<EarlyRead>();
        early->generation = m_realtimeGeneration;
        m_realtimeEarly = early;
        [](QCoro::Task<std::optional<QString>> reading, std::shared_ptr<EarlyRead> read) -> QCoro::Task<void> {
            try {
                read->value = co_await std::move(reading);
                read->ok = true;
            } catch (...) {
                // getUser asks the store itself and handles the failure.
            }
            read->done->complete(std::nullopt);
        }(secureRead(storageKey(kRealtimeTokenKey)), early);
    }
}

QCoro::Task<void> StorageService::saveToken(const QString& tokenRef, std::optional<QString> accountId) {
    const QString token = tokenRef;
    const std::optional<QString> account = std::move(accountId);
    try {
        co_await secureWrite(storageKey(kTokenKey), token);
        m_sessionOnly = false;
    } catch (const platform::SecureStoreError& e) {
        // No secret in clear: the token lives in memory for this run. The
        // stored record goes, so that a token left in the keyring by an
        // earlier session can never be restored under this account's record.
        m_sessionOnly = true;
        m_prefs.remove(storageKey(kUserKey));
        core::logLine(QStringLiteral("[AUTH] Secure store unavailable (") % e.message() %
                      QStringLiteral("): the session is kept for this run only"));
    } catch (...) {
        forgetCachedToken();
        throw;
    }
    setCachedToken(token, account);
}

std::optional<QString> StorageService::tokenAccount() const {
    if (!m_tokenLoaded || !m_token || m_token->isEmpty()) return std::nullopt;
    return m_tokenAccount;
}

bool StorageService::takeSessionOnlyNotice() {
    if (!m_sessionOnly || m_sessionOnlyNoticeGiven) return false;
    m_sessionOnlyNoticeGiven = true;
    return true;
}

void StorageService::setCachedToken(const std::optional<QString>& token, std::optional<QString> account) {
    m_token = token;
    m_tokenAccount = token ? std::move(account) : std::nullopt;
    m_tokenLoaded = true;
    ++m_tokenGeneration;
}

void StorageService::forgetCachedToken() {
    // The store's state is unknown after a failure: the next getToken asks it again.
    m_token.reset();
    m_tokenAccount.reset();
    m_tokenLoaded = false;
    ++m_tokenGeneration;
}

std::optional<QString> StorageService::storedRecordId() const {
    const std::optional<QString> text = m_prefs.getString(storageKey(kUserKey));
    if (!text) return std::nullopt;
    const std::optional<QJsonValue> parsed = json::parse(text->toUtf8());
    if (!parsed || !parsed->isObject()) return std::nullopt;
    const QJsonValue id = parsed->toObject().value(QLatin1String("id"));
    if (id.isUndefined() || id.isNull()) return std::nullopt;
    const QString textId = json::textOf(id);
    if (textId.isEmpty()) return std::nullopt;
    return textId;
}

QCoro::Task<void> StorageService::removeToken() {
    try {
        co_await secureRemove(storageKey(kTokenKey));
    } catch (const platform::SecureStoreError&) {
        // A memory-only session never reached the store: forgetting it is enough.
        if (!m_sessionOnly) {
            forgetCachedToken();
            throw;
        }
    } catch (...) {
        forgetCachedToken();
        throw;
    }
    setCachedToken(std::nullopt, std::nullopt);
}

QCoro::Task<void> StorageService::removeRealtimeToken() {
    m_memoryRealtimeToken.reset();
    ++m_realtimeGeneration;  // an early read no longer tells what is stored
    try {
        co_await secureRemove(storageKey(kRealtimeTokenKey));
    } catch (const platform::SecureStoreError&) {
        if (!m_sessionOnly) throw;
    }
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

    std::optional<QString> realtimeToken = m_memoryRealtimeToken;
    bool realtimeKnown = realtimeToken.has_value();
    if (!realtimeKnown) {
        if (const std::shared_ptr<EarlyRead> early = std::exchange(m_realtimeEarly, nullptr)) {
            if (!early->done->done) co_await core::ResultSlot::waitOn(early->done);
            if (early->ok && early->generation == m_realtimeGeneration) {
                realtimeToken = early->value;
                realtimeKnown = true;
            }
        }
    }
    if (!realtimeKnown) {
        try {
            realtimeToken = co_await secureRead(storageKey(kRealtimeTokenKey));
        } catch (const platform::SecureStoreError& e) {
            // The session stands without it: only the realtime channels stay off.
            noteUnreadable(storageKey(kRealtimeTokenKey), e.message());
            realtimeToken.reset();
        }
    }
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
    // The stored token is this user's when it is the user's own token.
    if (m_tokenLoaded && m_token && !m_token->isEmpty() && *m_token == user.token) m_tokenAccount = user.id;
    if (m_sessionOnly) {
        // Nothing of a memory-only session is kept for the next start.
        m_prefs.remove(storageKey(kUserKey));
        m_memoryRealtimeToken = user.supabaseToken;
        saveLastUsername(user.username);
        co_return;
    }
    {
        // The record and the name for the next sign-in page: one write of the file.
        const core::Prefs::Edit edit(m_prefs);
        m_prefs.setString(storageKey(kUserKey), QString::fromUtf8(json::compact(record)));
        saveLastUsername(user.username);
    }

    if (user.supabaseToken) {
        ++m_realtimeGeneration;  // an early read no longer tells what is stored
        try {
            co_await secureWrite(storageKey(kRealtimeTokenKey), *user.supabaseToken);
            m_memoryRealtimeToken.reset();
        } catch (const platform::SecureStoreError& e) {
            m_memoryRealtimeToken = user.supabaseToken;
            core::logLine(QStringLiteral("[AUTH] Secure store unavailable for the realtime token (") % e.message() %
                          QStringLiteral("): kept for this run only"));
        }
    } else {
        co_await removeRealtimeToken();
    }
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
    co_await removeRealtimeToken();
}

void StorageService::resetBiometricPrefs() {
    m_prefs.remove(storageKey(kBiometricEnabledKey));
    m_prefs.remove(storageKey(kBiometricAskedKey));
}

QCoro::Task<void> StorageService::clearAll() {
    co_await removeToken();
    m_prefs.remove(storageKey(kUserKey));
    co_await removeRealtimeToken();
    m_prefs.remove(storageKey(kBiometricEnabledKey));
    m_prefs.remove(storageKey(kBiometricAskedKey));
}
