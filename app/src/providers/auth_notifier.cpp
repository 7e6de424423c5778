/*
 * Holds the session's state and carries out its transitions: the restore at start, the kinds of
 * sign-in, the gym switches and the sign-out. State changes after `build` go through `_setState`,
 * which tells the response cache and the request queue about the account before listeners see it.
 * A sign-in shows loading, talks to the server, runs the account reset, invalidates the data
 * providers and only then publishes the new user. The methods are coroutines that may resume after
 * the notifier is gone, so they keep shared pointers in locals and must check `self` before
 * touching members again. Most failures end as a text in the state or as a log line.
 */
#include "providers/auth_notifier.h"

#include "core/http_types.h"
#include "core/json.h"
#include "core/log.h"
#include "core/prefs.h"
#include "core/provider_container.h"
#include "l10n/app_lang.h"
#include "providers/account_reset.h"
#include "providers/auth_provider.h"
#include "providers/gym_providers.h"
#include "providers/push_service.h"
#include "providers/session_providers.h"
#include "services/api_client.h"
#include "services/auth_service.h"
#include "services/persistent_cache.h"
#include "services/storage_service.h"
#include "services/sync_queue.h"
#include "utils/api_error_text.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QTimer>
#include <stdexcept>

const core::NotifierProvider<AuthNotifier> authProvider(core::ProviderOptions{.name = "authProvider"});

// The user is also present while the state is loading or locked, so a value here does not prove a
// signed-in session; check the status for that.
const core::Provider<std::optional<User>> currentUserProvider(
    [](core::Ref& ref) { return ref.watch(authProvider).user; }, {.name = "currentUserProvider"});

namespace {

// The notifier is still there and still attached to its container.
bool authNotifierAlive(const QPointer<AuthNotifier>& self) { return self && self->attached(); }

// The "detail" of an HTTP error's reply body when the body is a map; none otherwise.
std::optional<QJsonValue> authReplyDetail(const http::HttpError& e) {
    // An error without any reply, such as a failed connection, has no response object and ends
    // here.
    if (!e.response() || !e.response()->data.isObject()) return std::nullopt;
    const QJsonValue detail = e.response()->data.toObject().value(QLatin1String("detail"));
    // A missing key reads as undefined and an explicit JSON null as null; both count as no detail.
    if (detail.isUndefined() || detail.isNull()) return std::nullopt;
    return detail;
}

// A reset step failed within a sign-in or a sign-out.
class AuthAccountResetFailed : public std::runtime_error {
public:
    // With two failed steps the text reads "account reset failed: sync_queue, local_db". It is
    // meant for the log: `_parseError` knows no such type and shows its general text instead.
    explicit AuthAccountResetFailed(const QStringList& steps)
        : std::runtime_error(QStringLiteral("account reset failed: %1").arg(steps.join(QStringLiteral(", "))).toStdString()) {}
};

// A reply value that must be a text when present.
std::optional<QString> authOptText(const QJsonObject& o, QLatin1StringView key) {
    // Missing and null both give none, while any other type throws: an "email" of 5 is an error,
    // not the text "5".
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull()) return std::nullopt;
    if (!v.isString()) throw json::JsonTypeError(QStringLiteral("\"%1\" is not a text").arg(key));
    return v.toString();
}

// As strict as `authOptText`: 1 or "true" throws and is not converted to a flag.
std::optional<bool> authOptFlag(const QJsonObject& o, QLatin1StringView key) {
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull()) return std::nullopt;
    if (!v.isBool()) throw json::JsonTypeError(QStringLiteral("\"%1\" is not a flag").arg(key));
    return v.toBool();
}

// A copy with status loading (error cleared; user and pending sign-up kept).
AuthState authLoadingCopy(const AuthState& s) {
    AuthState::Changes c;
    c.status = AuthStatus::loading;
    return s.copyWith(c);
}

// A copy with a new user (same status, error cleared).
AuthState authUserCopy(const AuthState& s, const User& user) {
    AuthState::Changes c;
    c.user = user;
    return s.copyWith(c);
}

// Outside the coroutine: GCC 12 cannot build a braced list of literals inside one.
QJsonObject trainerGymBody(const QString& gymId) { return QJsonObject{{QStringLiteral("gym_id"), gymId}}; }

// Starts from a fresh AuthState, so neither an error nor a pending sign-up of the state before is
// carried into the session.
AuthState authSignedInState(const User& user) {
    AuthState s;
    s.status = AuthStatus::authenticated;
    s.user = user;
    return s;
}

}  // namespace

AuthNotifier::~AuthNotifier() {
    // The REST client is shared and can outlive this notifier, so the handler installed by `build`
    // is taken out again.
    if (m_api && m_api->onUnauthorized) m_api->onUnauthorized = nullptr;
}

// The services are read and not watched: a watched one that changed would run `build` again and
// replace the session's state with a fresh one.
AuthState AuthNotifier::build(core::Ref& ref) {
    m_container = &ref.container();
    m_storage = ref.read(storageServiceProvider);
    m_api = ref.read(apiClientProvider);
    m_auth = ref.read(authServiceProvider);
    m_cache = ref.read(persistentCacheProvider);
    m_queue = ref.read(syncQueueProvider).get();
    m_reset = ref.read(accountResetProvider);

    // Captures a weak pointer, because the client may report a 401 when this notifier is already
    // deleted or detached.
    m_api->onUnauthorized = [self = QPointer<AuthNotifier>(this)] {
        if (authNotifierAlive(self)) self->_handleUnauthorized();
    };
    // The restore starts once the state exists (on the next event-loop turn).
    QTimer::singleShot(0, this, [this] {
        // `self` is a parameter and not a capture: parameters are copied into the coroutine's
        // frame, while captures would vanish with the lambda object at the first suspension.
        // Nobody awaits the task, so its errors are logged inside.
        [](QPointer<AuthNotifier> self) -> QCoro::Task<void> {
            try {
                if (authNotifierAlive(self)) co_await self->_restoreSession();
            } catch (...) {
                core::logLine(QStringLiteral("[AUTH] Session restore failed: ") % http::errorTextForLog(std::current_exception()));
            }
        }(QPointer<AuthNotifier>(this));
    });
    return AuthState{};
}

// The cache and the queue are told before `setState`, because listeners may start requests at once
// and these must already count for the new account.
void AuthNotifier::_setState(AuthState next) {
    const std::optional<QString> userId = next.user ? std::optional<QString>(next.user->id) : std::nullopt;
    if (m_cache) m_cache->setCacheUserId(userId);
    // The queue hears of an account only when it changes: loading and then authenticated with the
    // same user makes one call. The flag covers the very first state, which without a user would
    // compare equal to an empty `m_queueAccount` and never be reported.
    if (m_queue && (!m_queueToldOnce || m_queueAccount != userId)) {
        m_queueToldOnce = true;
        m_queueAccount = userId;
        m_queue->onAccountChanged(userId);
    }
    // Read before `next` is moved from. It also guards the notice in the condition below: the
    // storage is asked only for a signed-in state, so a signed-out one cannot use the notice up.
    const bool signedIn = next.status == AuthStatus::authenticated;
    setState(std::move(next));
    // Without a system keyring the session lives in memory only: said once per run.
    if (signedIn && m_storage && m_storage->takeSessionOnlyNotice()) {
        // Shown on the next event-loop turn, after the state's listeners have run. With `this` as
        // context the timer is dropped if the notifier is deleted first.
        QTimer::singleShot(0, this, [this] {
            if (showToast) showToast(sessionNotRememberedText());
        });
    }
}

QString AuthNotifier::sessionNotRememberedText() {
    return AppLang::t(QStringLiteral(
        "Portachiavi di sistema non disponibile: sei connesso, ma la sessione non verrà ricordata alla prossima apertura."));
}

void AuthNotifier::navigateAfterFrame(const QString& location) {
    // `navigate` is looked up when the timer fires and not when it is set, so a handler installed
    // or removed in between is respected.
    QTimer::singleShot(0, this, [this, location] {
        if (!navigate) return;
        try {
            navigate(location);
        } catch (...) {
            core::logLine(QStringLiteral("[AUTH] Navigation to ") % location % QStringLiteral(" failed"));
        }
    });
}

// ---- restore ----

QCoro::Task<void> AuthNotifier::_restoreSession() {
    // Ends in one of three states: locked, authenticated or signed out. The locals keep the
    // storage and the service alive across the awaits even if the notifier goes.
    QPointer<AuthNotifier> self(this);
    const std::shared_ptr<StorageService> storage = m_storage;
    const std::shared_ptr<AuthService> auth = m_auth;
    m_restoring = true;
    // Cleared before each state the restore ends with, so that its listeners see the restore over.
    auto ended = [self] {
        if (self) self->m_restoring = false;
    };
    _setState(authLoadingCopy(state()));
    try {
        // Locking needs both a stored token and a stored user. If either is missing, control falls
        // through to the ordinary restore below, as if the biometric lock were off.
        if (storage->isBiometricEnabled()) {
            const std::optional<QString> token = co_await storage->getToken();
            if (!authNotifierAlive(self)) co_return;
            if (token) {
                const std::optional<User> stored = co_await storage->getUser();
                if (!authNotifierAlive(self)) co_return;
                if (stored) {
                    AuthState locked;
                    locked.status = AuthStatus::locked;
                    locked.user = *stored;
                    // The flag falls before the state is set, since `_setState` notifies listeners
                    // that may read it.
                    ended();
                    _setState(std::move(locked));
                    co_return;
                }
            }
        }
        const std::optional<User> user = co_await auth->restoreSession();
        if (!authNotifierAlive(self)) co_return;
        ended();
        if (user) {
            _setState(authSignedInState(*user));
            // `_initPush` catches its own errors, so a push failure cannot reach the handler below
            // and sign out a session just restored.
            co_await _initPush();
        } else {
            _setState(AuthState::signedOut());
        }
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        if (!authNotifierAlive(self)) co_return;
        ended();
        core::logLine(QStringLiteral("[AUTH] Session restore error: ") % http::errorTextForLog(error));
        _setState(AuthState::signedOut());
    }
    ended();
}

// ---- the account reset of a sign-in ----

QCoro::Task<void> AuthNotifier::_clearDiskCaches(std::optional<QString> newUserId, QString operation, bool gymSwitch) {
    // Runs the reset and turns a list of failed steps into an exception, so that each caller's
    // catch block handles it like a failed request. The copy of `m_reset` keeps the object alive
    // while its steps run.
    const std::shared_ptr<AccountReset> reset = m_reset;
    if (!reset) co_return;
    // A named value: GCC 12 mishandles a braced temporary in a co_await expression.
    AccountChange change;
    // The kind decides what happens to unsent requests: a gym switch empties the queue, while a
    // sign-in drops other accounts' items, or none at all when `newUserId` is empty.
    change.kind = gymSwitch ? AccountChange::Kind::gymSwitch : AccountChange::Kind::signIn;
    change.userId = std::move(newUserId);
    change.operation = std::move(operation);
    const std::shared_ptr<StorageService> storage = m_storage;
    const QStringList failed = co_await reset->run(change);
    if (failed.isEmpty()) co_return;
    if (!gymSwitch && storage) {
        // The sign-in fails, and the session it stored goes too: the next
        // start would restore it over the last account's data still on the
        // disk. (A gym switch puts the previous identity back itself.)
        try {
            // A failure here is only logged, so that the exception thrown at the end still names
            // the reset steps that failed.
            co_await storage->clearSession();
        } catch (...) {
            core::logLine(QStringLiteral("[AUTH] Forgetting the failed sign-in's session failed: ") %
                          http::errorTextForLog(std::current_exception()));
        }
    }
    throw AuthAccountResetFailed(failed);
}

// Nothing escapes from here: push is an extra, and callers await this after the session is already
// published.
QCoro::Task<void> AuthNotifier::_initPush() {
    if (!m_container) co_return;
    try {
        const std::shared_ptr<FcmService> fcm = m_container->read(fcmServiceProvider);
        co_await fcm->init(m_api);
    } catch (...) {
        core::logLine(QStringLiteral("[FCM] Init error: ") % http::errorTextForLog(std::current_exception()));
    }
}

void AuthNotifier::_resetBiometricIfAccountChanged(const std::optional<QString>& lastUsername, const User& user) {
    // `lastUsername` must be read before the request, because a sign-in stores the new name over
    // it. With none stored, as at a first sign-in, the preferences stay; with "a" stored and "b"
    // signing in, they are reset.
    if (lastUsername && *lastUsername != user.username) m_storage->resetBiometricPrefs();
}

void AuthNotifier::_invalidateAllProviders() {
    if (m_reset && m_container) m_reset->invalidateProviders(*m_container);
}

void AuthNotifier::saveUserDetached(User user) {
    // The service and the user are passed as parameters, so the save finishes even if the notifier
    // is deleted meanwhile. The task is not awaited, hence the catch inside.
    [](std::shared_ptr<AuthService> auth, User u) -> QCoro::Task<void> {
        try {
            co_await auth->saveUser(std::move(u));
        } catch (...) {
            core::logLine(QStringLiteral("[AUTH] Saving the user failed: ") % http::errorTextForLog(std::current_exception()));
        }
    }(m_auth, std::move(user));
}

// ---- sign-in ----

QCoro::Task<void> AuthNotifier::login(QString username, QString password) {
    // The request comes before the reset here, so wrong credentials leave the caches as they were,
    // and the reset can be given the account's id.
    QPointer<AuthNotifier> self(this);
    const std::shared_ptr<AuthService> auth = m_auth;
    _setState(authLoadingCopy(state()));
    try {
        const std::optional<QString> lastUsername = m_storage->getLastUsername();
        const User user = co_await auth->login(std::move(username), std::move(password));
        if (!authNotifierAlive(self)) co_return;
        // With the id known, the queue keeps this account's unsent items and drops only those of
        // others.
        co_await _clearDiskCaches(user.id, QStringLiteral("login"));
        if (!authNotifierAlive(self)) co_return;
        _resetBiometricIfAccountChanged(lastUsername, user);
        // The last account's data goes before the new session lands: what the
        // signed-in state builds at once (the console and its gym) keeps what
        // it is given, and reads nothing of the account before.
        _invalidateAllProviders();
        _setState(authSignedInState(user));
        co_await _initPush();
        if (!authNotifierAlive(self)) co_return;
        // May call `switchGym`, which runs a second reset and replaces the state just set with the
        // gym's identity.
        co_await _restoreLastGym(user);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        if (!authNotifierAlive(self)) co_return;
        core::logLine(QStringLiteral("[AUTH] Login error: ") % http::errorTextForLog(error));
        // `false` selects the sign-in texts, so a plain 400 reads as wrong credentials and not as
        // invalid data.
        _setState(AuthState::signedOut(_parseError(error, false)));
    }
}

// Returns true only when a session has started; an account waiting for approval gives false, like
// an error.
QCoro::Task<bool> AuthNotifier::register_(RegisterArgs args) {
    QPointer<AuthNotifier> self(this);
    const std::shared_ptr<AuthService> auth = m_auth;
    _setState(authLoadingCopy(state()));
    try {
        const std::optional<QString> lastUsername = m_storage->getLastUsername();
        // Runs before the request, so a failed reset stops the registration before anything is
        // sent. The account has no id yet, so the reset leaves the queue alone; `_setState` passes
        // the id on once the user is known. The price of this order is that the caches are already
        // empty if the server then refuses.
        co_await _clearDiskCaches(std::nullopt, QStringLiteral("register"));
        if (!authNotifierAlive(self)) co_return false;
        const User user = co_await auth->register_(std::move(args));
        if (!authNotifierAlive(self)) co_return false;
        _resetBiometricIfAccountChanged(lastUsername, user);
        _invalidateAllProviders();  // before the new session lands (see login)
        _setState(authSignedInState(user));
        co_return true;
    } catch (const PendingApprovalException& e) {
        if (!authNotifierAlive(self)) co_return false;
        core::logLine(QStringLiteral("[AUTH] Registration pending approval (role ") % e.role() % QStringLiteral(")"));
        // Signed out without an error text: the request was accepted and only the approval is
        // outstanding. This handler must stay ahead of the general one, which would show it as a
        // failure.
        _setState(AuthState::signedOut());
        co_return false;
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        if (!authNotifierAlive(self)) co_return false;
        core::logLine(QStringLiteral("[AUTH] Register error: ") % http::errorTextForLog(error));
        _setState(AuthState::signedOut(_parseError(error, true)));
        co_return false;
    }
}

// Follows `register_` step by step, with the reset before the request and an empty id, since the
// invite's account is not known until the reply.
QCoro::Task<bool> AuthNotifier::acceptTrainerInvite(QString code, QString email, QString password, QString username) {
    QPointer<AuthNotifier> self(this);
    const std::shared_ptr<AuthService> auth = m_auth;
    _setState(authLoadingCopy(state()));
    try {
        const std::optional<QString> lastUsername = m_storage->getLastUsername();
        co_await _clearDiskCaches(std::nullopt, QStringLiteral("acceptTrainerInvite"));
        if (!authNotifierAlive(self)) co_return false;
        const User user =
            co_await auth->acceptTrainerInvite(std::move(code), std::move(email), std::move(password), std::move(username));
        if (!authNotifierAlive(self)) co_return false;
        _resetBiometricIfAccountChanged(lastUsername, user);
        _invalidateAllProviders();  // before the new session lands (see login)
        _setState(authSignedInState(user));
        co_return true;
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        if (!authNotifierAlive(self)) co_return false;
        core::logLine(QStringLiteral("[AUTH] AcceptTrainerInvite error: ") % http::errorTextForLog(error));
        _setState(AuthState::signedOut(_parseError(error, true)));
        co_return false;
    }
}

// Works in two ways. With `confirm`, the token is exchanged first, the user is asked about the
// account, and the kept reply completes the sign-in. Without it, the token is exchanged only after
// the reset, in a single call.
QCoro::Task<void> AuthNotifier::loginWithOneTimeToken(QString token, bool verified, OneTimeConfirm confirm) {
    QPointer<AuthNotifier> self(this);
    const std::shared_ptr<AuthService> auth = m_auth;
    try {
        // The account the link signs into, asked about before anything changes here.
        QJsonValue reply;
        if (confirm) {
            reply = co_await auth->exchangeOneTimeToken(std::move(token));
            if (!authNotifierAlive(self)) co_return;
            // The reply is parsed here only for the name to show; nothing is stored from it until
            // `completeSignIn`.
            const QString username =
                User::fromLoginResponse(json::requireObject(reply, QStringLiteral("sign-in reply"))).username;
            const bool yes = co_await confirm(username);
            if (!authNotifierAlive(self)) co_return;
            if (!yes) {
                core::logLine(QStringLiteral("[AUTH] One-time sign-in declined"));
                // The loading state has not been set yet, so declining leaves the current session
                // and its caches untouched.
                co_return;
            }
        }
        _setState(authLoadingCopy(state()));
        const std::optional<QString> lastUsername = m_storage->getLastUsername();
        co_await _clearDiskCaches(std::nullopt, QStringLiteral("loginWithOneTimeToken"));
        if (!authNotifierAlive(self)) co_return;
        User user;
        // Uses the reply already fetched, so the token is not sent a second time. The token was
        // moved from in that case and must not be read here.
        if (confirm) {
            user = co_await auth->completeSignIn(reply);
        } else {
            user = co_await auth->loginWithOneTimeToken(std::move(token));
        }
        if (!authNotifierAlive(self)) co_return;
        _resetBiometricIfAccountChanged(lastUsername, user);
        _invalidateAllProviders();  // before the new session lands (see login)
        _setState(authSignedInState(user));
        co_await _initPush();
        if (!authNotifierAlive(self)) co_return;
        // Queued after the new state is set, so the page opens with the session already in place.
        navigateAfterFrame(QStringLiteral("/loading"));
        if (verified) {
            QTimer::singleShot(0, this, [this] {
                if (showToast) showToast(AppLang::t(QStringLiteral("Email verificata!")));
            });
        }
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        if (!authNotifierAlive(self)) co_return;
        core::logLine(QStringLiteral("[AUTH] One-time-token login error: ") % http::errorTextForLog(error));
        // The fallback depends on where the link came from: an e-mail verification or a new
        // password.
        QString text = verified ? AppLang::t(QStringLiteral("Link di verifica scaduto. Accedi manualmente per continuare."))
                                : AppLang::t(QStringLiteral("Link di accesso scaduto. Accedi con la nuova password."));
        try {
            // Rethrown only to select by type. A non-empty "detail" text from the server replaces
            // the fallback; a detail that is a list or an object does not, and neither does an
            // error that is not an HTTP one.
            std::rethrow_exception(error);
        } catch (const http::HttpError& e) {
            const std::optional<QJsonValue> detail = authReplyDetail(e);
            if (detail && detail->isString() && !detail->toString().isEmpty()) text = detail->toString();
        } catch (...) {
        }
        _setState(AuthState::signedOut(text));
    }
}

// ---- the current user ----

QCoro::Task<void> AuthNotifier::refreshCurrentUser() {
    QPointer<AuthNotifier> self(this);
    if (!state().user) co_return;
    // Kept to recognise, after the await, whether the reply still belongs to the account in the
    // state.
    const QString userId = state().user->id;
    const std::shared_ptr<ApiClient> api = m_api;
    const std::shared_ptr<StorageService> storage = m_storage;
    try {
        const http::HttpResponse reply = co_await api->get(QStringLiteral("/api/auth/me"));
        if (!authNotifierAlive(self)) co_return;
        if (!reply.data.isObject()) co_return;
        // The account may have changed while the request ran.
        if (!state().user || state().user->id != userId) co_return;
        const QJsonObject map = reply.data.toObject();
        // Taken after the await, so changes made to the user while the request ran are kept and
        // only the fields below are replaced.
        const User current = *state().user;
        // All fields are read before the state is touched: a value of the wrong type throws, and
        // no half of the reply is applied. A missing "username" or "email_verified" keeps the
        // present value.
        User::Changes changes;
        changes.username = authOptText(map, QLatin1String("username")).value_or(current.username);
        changes.email = authOptText(map, QLatin1String("email"));
        changes.emailVerified = authOptFlag(map, QLatin1String("email_verified")).value_or(current.emailVerified);
        const User next = current.copyWith(changes);
        _setState(authUserCopy(state(), next));
        co_await storage->saveUser(next);
    } catch (...) {
        core::logLine(QStringLiteral("[AUTH] Refreshing the current user failed: ") %
                      http::errorTextForLog(std::current_exception()));
    }
}

QCoro::Task<void> AuthNotifier::refreshIfEmailUnverified() {
    const std::optional<User>& user = state().user;
    // Asks the server only when the answer could change something: there is a user, with an
    // address, that is not yet verified.
    if (!user || user->emailVerified || user->email.value_or(QString()).isEmpty()) co_return;
    co_await refreshCurrentUser();
}

// Answers with one of four words: "sent", "already_verified", "not_configured" or "error".
// Exceptions become "error", so the caller needs no handler.
QCoro::Task<QString> AuthNotifier::resendVerificationEmail() {
    QPointer<AuthNotifier> self(this);
    const std::shared_ptr<ApiClient> api = m_api;
    const std::shared_ptr<StorageService> storage = m_storage;
    try {
        const http::HttpResponse reply = co_await api->post(QStringLiteral("/api/auth/resend-verification"));
        if (!authNotifierAlive(self)) co_return QStringLiteral("error");
        // A reply without a "status" counts as sent, and so does an unknown one: "queued" passes
        // the comparisons below and ends as "sent".
        QString status = QStringLiteral("sent");
        if (reply.data.isObject() && reply.data.toObject().contains(QLatin1String("status"))) {
            status = json::textOf(reply.data.toObject().value(QLatin1String("status")));
        }
        if (status == QLatin1String("already_verified")) {
            const std::optional<User>& user = state().user;
            if (user && !user->emailVerified) {
                User::Changes verifiedChange;
                verifiedChange.emailVerified = true;
                // A full copy is made first, because `_setState` replaces the state that `user`
                // refers to; the reference must not be used after that call.
                const User next = user->copyWith(verifiedChange);
                _setState(authUserCopy(state(), next));
                co_await storage->saveUser(next);
            }
            co_return QStringLiteral("already_verified");
        }
        if (status == QLatin1String("error")) co_return QStringLiteral("error");
        if (status == QLatin1String("not_configured")) co_return QStringLiteral("not_configured");
        co_return QStringLiteral("sent");
    } catch (...) {
        core::logLine(QStringLiteral("[AUTH] Resending the verification e-mail failed: ") %
                      http::errorTextForLog(std::current_exception()));
        co_return QStringLiteral("error");
    }
}

void AuthNotifier::updateUser(User user) {
    // The state changes at once and the store follows in the background, so callers neither wait
    // for the disk nor hear of a failed save.
    _setState(authUserCopy(state(), user));
    saveUserDetached(std::move(user));
}

// ---- sign-out ----

QCoro::Task<void> AuthNotifier::logout() {
    // Unlike the sign-ins, this lets errors out to the caller. The push registration goes first,
    // while the session its request belongs to still exists.
    QPointer<AuthNotifier> self(this);
    const std::shared_ptr<AuthService> auth = m_auth;
    const std::shared_ptr<AccountReset> reset = m_reset;
    // The only request of a sign-out: this computer stops getting the account's pushes.
    if (m_container) {
        const std::shared_ptr<FcmService> fcm = m_container->read(fcmServiceProvider);
        co_await fcm->unregister();
        if (!authNotifierAlive(self)) co_return;
    }
    co_await auth->logout();
    // `self` is not checked between `auth->logout` and the reset: both work on local copies, so
    // the caches are cleared even if the notifier has gone. A failed step throws before the
    // signed-out state is set.
    if (reset) {
        AccountChange change;
        change.kind = AccountChange::Kind::signOut;
        change.operation = QStringLiteral("logout");
        const QStringList failed = co_await reset->run(change);
        if (!failed.isEmpty()) throw AuthAccountResetFailed(failed);
    }
    if (!authNotifierAlive(self)) co_return;
    _setState(AuthState::signedOut());
    // Comes after the state here, the reverse of `login`: providers that rebuild at once find no
    // user.
    _invalidateAllProviders();
}

void AuthNotifier::_handleUnauthorized() {
    // Several requests in flight can each be answered with a 401; the first signs out, and the
    // later ones stop here without a second log line or navigation.
    if (state().status == AuthStatus::unauthenticated) return;
    core::logLine(QStringLiteral("[AUTH] Session rejected by the server: signed out"));
    _setState(AuthState::signedOut());
    // Pushes of the account that was signed out stop too, as at a manual sign-out.
    if (m_container) {
        // Not awaited, since the client's callback is synchronous; the service is a parameter and
        // so stays alive until the request ends.
        [](std::shared_ptr<FcmService> fcm) -> QCoro::Task<void> { co_await fcm->unregister(); }(
            m_container->read(fcmServiceProvider));
    }
    navigateAfterFrame(QStringLiteral("/login"));
}

// ---- gym switching ----

QCoro::Task<bool> AuthNotifier::switchGym(QString gymId) {
    QPointer<AuthNotifier> self(this);
    // A copy and not a reference, because it is what the rollback writes back after the state may
    // have changed.
    const std::optional<User> previous = state().user;
    if (!previous || previous->role != QLatin1String("owner")) co_return false;
    // An owner's user id is the id of the gym he acts in, so an equal id means there is nothing to
    // switch and no request is made.
    if (previous->id == gymId) co_return true;
    const std::shared_ptr<AuthService> auth = m_auth;
    const std::shared_ptr<StorageService> storage = m_storage;
    const std::shared_ptr<ApiClient> api = m_api;
    core::ProviderContainer* container = m_container;
    // C++ allows no `co_await` inside a catch handler, so the error is carried out of it and the
    // rollback runs below.
    std::exception_ptr failure;
    bool newSessionStored = false;
    try {
        const User next = co_await auth->switchGym(gymId);
        // From here on the store holds the new gym's identity. An error before this line leaves
        // the store alone and needs no rollback.
        newSessionStored = true;
        if (!authNotifierAlive(self)) co_return false;
        co_await _clearDiskCaches(next.id, QStringLiteral("switchGym"), true);
        if (!authNotifierAlive(self)) co_return false;
        // The sign-in stored the gym identity's name; the owner signs in with his own.
        storage->saveLastUsername(next.accountUsername.value_or(previous->accountUsername.value_or(previous->username)));
        _setState(authSignedInState(next));
        _invalidateAllProviders();
        container->notifier(activeGymIdProvider).set(gymId);
        // Must follow `_invalidateAllProviders`, which sets the client's active gym to none; the
        // other way round the new gym would be lost.
        api->setActiveGymId(gymId);
        try {
            // `_restoreLastGym` looks for this entry at a later sign-in. Failing to write it is
            // ignored, as the switch itself has succeeded.
            container->read(prefsProvider)->setString(lastGymKey(next), gymId);
        } catch (...) {
        }
        co_await _initPush();
        co_return true;
    } catch (...) {
        failure = std::current_exception();
    }
    core::logLine(QStringLiteral("[AUTH] switchGym error: ") % http::errorTextForLog(failure));
    if (newSessionStored) {
        // No half-switched state: the previous identity goes back into the store.
        try {
            // Token and user go back together, so that the next start does not restore one gym's
            // token with the other's user.
            co_await storage->saveToken(previous->token, previous->id);
            co_await storage->saveUser(*previous);
        } catch (...) {
            core::logLine(QStringLiteral("[AUTH] Restoring the previous gym's session failed: ") %
                          http::errorTextForLog(std::current_exception()));
        }
    }
    if (!authNotifierAlive(self)) co_return false;
    // Only the error is changed; the copy keeps the user and status, so a failed switch does not
    // sign the owner out.
    AuthState::Changes c;
    c.error = _parseError(failure, true);
    _setState(state().copyWith(c));
    co_return false;
}

QCoro::Task<bool> AuthNotifier::switchTrainerGym(QString gymId) {
    // The trainer keeps the same identity and token in every gym; only the gym list changes. That
    // is why, unlike in `switchGym`, no session has to be put back on failure.
    QPointer<AuthNotifier> self(this);
    if (!state().user) co_return false;
    const std::shared_ptr<ApiClient> api = m_api;
    try {
        const http::HttpResponse reply =
            co_await api->post(QStringLiteral("/api/trainer/switch-gym"), trainerGymBody(gymId));
        if (!reply.data.isObject()) throw json::JsonTypeError(QStringLiteral("the reply is not an object"));
        const QJsonValue gymsValue = reply.data.toObject().value(QLatin1String("gyms"));
        // A missing or null "gyms" passes and yields an empty list; a text or a number throws. The
        // whole list is parsed before the reset, so a malformed reply costs no cached data.
        if (!gymsValue.isUndefined() && !gymsValue.isNull() && !gymsValue.isArray())
            throw json::JsonTypeError(QStringLiteral("\"gyms\" is not a list"));
        QList<GymInfo> gyms;
        for (const QJsonValue& g : gymsValue.toArray()) {
            if (!g.isObject()) throw json::JsonTypeError(QStringLiteral("a gym is not an object"));
            gyms.append(GymInfo::fromJson(g.toObject()));
        }
        if (!authNotifierAlive(self)) co_return false;
        co_await _clearDiskCaches(state().user->id, QStringLiteral("switchTrainerGym"), true);
        if (!authNotifierAlive(self) || !state().user) co_return false;
        User::Changes changes;
        changes.gyms = gyms;
        updateUser(state().user->copyWith(changes));
        _invalidateAllProviders();
        co_return true;
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        core::logLine(QStringLiteral("[AUTH] switchTrainerGym error: ") % http::errorTextForLog(error));
        if (!authNotifierAlive(self)) co_return false;
        AuthState::Changes c;
        c.error = _parseError(error, true);
        _setState(state().copyWith(c));
        co_return false;
    }
}

QCoro::Task<void> AuthNotifier::refreshGyms() {
    QPointer<AuthNotifier> self(this);
    // For owners only; other roles return without a request.
    if (!state().user || state().user->role != QLatin1String("owner")) co_return;
    const QString userId = state().user->id;
    const std::shared_ptr<ApiClient> api = m_api;
    try {
        const http::HttpResponse reply = co_await api->get(QStringLiteral("/api/owner/gyms"));
        if (!reply.data.isArray()) throw json::JsonTypeError(QStringLiteral("the reply is not a list"));
        QList<GymInfo> gyms;
        for (const QJsonValue& g : reply.data.toArray()) {
            if (!g.isObject()) throw json::JsonTypeError(QStringLiteral("a gym is not an object"));
            gyms.append(GymInfo::fromJson(g.toObject()));
        }
        // The list belongs to the account that asked. If another has signed in since, or none is
        // left, it is dropped.
        if (!authNotifierAlive(self) || !state().user || state().user->id != userId) co_return;
        User::Changes changes;
        changes.gyms = gyms;
        updateUser(state().user->copyWith(changes));
    } catch (...) {
        core::logLine(QStringLiteral("[AUTH] refreshGyms error: ") % http::errorTextForLog(std::current_exception()));
    }
}

QCoro::Task<void> AuthNotifier::_restoreLastGym(User user) {
    // With a single gym there is nothing to choose between.
    if (user.role != QLatin1String("owner") || user.gyms.size() <= 1 || !m_container) co_return;
    try {
        const QString stored = m_container->read(prefsProvider)->getString(lastGymKey(user)).value_or(QString());
        // Empty means no switch was remembered; the user's own id means the sign-in already landed
        // in that gym.
        if (stored.isEmpty() || stored == user.id) co_return;
        // The remembered gym may have left the account since. With gyms g1 and g2 and g1 signed
        // in, a stored g2 is switched to, while a stored g3 is ignored.
        const bool known =
            std::any_of(user.gyms.cbegin(), user.gyms.cend(), [&](const GymInfo& g) { return g.id == stored; });
        // A failed switch does not throw; it returns false and leaves its text in the state, with
        // the session kept.
        if (known) co_await switchGym(stored);
    } catch (...) {
        // The sign-in has succeeded already.
    }
}

// ---- error texts ----

QString AuthNotifier::_parseError(std::exception_ptr error, bool registrationMode) {
    // Rethrown to select by type. Errors that are not HTTP ones, such as a failed account reset or
    // a malformed reply, get the general text at the end.
    try {
        std::rethrow_exception(error);
    } catch (const http::HttpError& e) {
        // Looked at before the status, because these kinds mean that no complete reply arrived.
        switch (e.kind()) {
        case http::ErrorKind::connectionError:
        case http::ErrorKind::connectionTimeout:
            return AppLang::t(QStringLiteral("Impossibile connettersi al server. Verifica la connessione."));
        case http::ErrorKind::receiveTimeout:
        case http::ErrorKind::sendTimeout: return AppLang::t(QStringLiteral("Il server non risponde. Riprova."));
        default: break;
        }
        const std::optional<int> status = e.statusCode();
        const std::optional<QJsonValue> detailValue = authReplyDetail(e);
        std::optional<QString> detail;
        if (detailValue) {
            // `textOf` also takes details that are not texts; an empty result counts as no detail,
            // so a blank message is never shown.
            const QString text = json::textOf(*detailValue);
            if (!text.isEmpty()) detail = text;
        }
        // `status` is optional and none equals no number, so an error without a status passes
        // these comparisons. Within a 400 the order matters: "already" is tested before
        // "password", so a detail with both words gives the first text, and other details are
        // shown as the server wrote them.
        if (status == 400) {
            const QString lower = detail.value_or(QString()).toLower();
            if (lower.contains(QLatin1String("already"))) {
                return AppLang::t(QStringLiteral("Username o email già registrati: hai già un account? Usa Accedi."));
            }
            if (lower.contains(QLatin1String("password"))) {
                return AppLang::t(QStringLiteral("La password non soddisfa i requisiti"));
            }
            if (detail) return *detail;
            return registrationMode ? AppLang::t(QStringLiteral("Dati non validi"))
                                    : AppLang::t(QStringLiteral("Credenziali non valide"));
        }
        // For 401, 403, 422 and the 5xx range the text is fixed and the server's detail is not
        // shown.
        if (status == 401) return AppLang::t(QStringLiteral("Username o password non validi"));
        if (status == 403) return AppLang::t(QStringLiteral("Account in attesa di approvazione"));
        if (status == 422) return AppLang::t(QStringLiteral("Dati mancanti o non validi"));
        if (status && *status >= 500) return AppLang::t(QStringLiteral("Errore del server. Riprova più tardi."));
        // Reached by the remaining statuses: a 409 with a detail shows that detail, one without it
        // shows the connection text.
        if (detail) return *detail;
        return AppLang::t(QStringLiteral("Errore di connessione"));
    } catch (...) {
        return registrationMode ? AppLang::t(QStringLiteral("Errore durante la registrazione"))
                                : AppLang::t(QStringLiteral("Errore durante il login"));
    }
}
