#pragma once
// Stale-while-revalidate reads for data providers, and optimistic changes.
//
// A data provider's body hands one backend call to `swrFetch`: on the first
// read of a key in this process it answers the disk copy of the persistent
// response cache at once and refreshes itself from the network 300 ms later;
// afterwards it fetches from the network and falls back to the disk copy when
// the fetch fails. Through `swr` the provider also rebuilds itself when the
// signed-in user changes, when the app comes back to the foreground with a
// value older than its staleness, and after the computer woke from sleep.
// docs/foundations/providers.md ("Cached reads") shows a provider.
//
// The fetch result is not written to disk here: the response cache
// interceptor stores the cacheable GET bodies.

#include "core/log.h"
#include "core/provider.h"
#include "utils/idempotency_key.h"

#include <QJsonValue>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace core {
class ClockTimer;
}
class SystemWakeWatcher;

// --- lifecycle signals ----------------------------------------------------------

enum class AppLifecycleState { resumed, inactive, hidden, paused, detached };

// The latest app-lifecycle state; first value resumed.
extern const core::StateProvider<AppLifecycleState> appLifecycleProvider;
// A wake counter, first value 0; each increment: the computer just woke from sleep.
extern const core::StateProvider<int> systemWakeProvider;

// --- reads -------------------------------------------------------------------------

inline constexpr std::chrono::milliseconds kSwrDefaultStaleAfter{30000};
inline constexpr qint64 kSwrWarmRefreshMs = 300;

struct SwrOptions {
    // Role names allowed to reach the network; none: every role. Kept in the
    // order given (it is the order of the "blocked" message).
    std::optional<QStringList> allowedRoles;
    std::chrono::milliseconds staleAfter = kSwrDefaultStaleAfter;
};

// Options that only change the staleness.
inline SwrOptions swrStaleAfter(std::chrono::milliseconds staleAfter) {
    SwrOptions options;
    options.staleAfter = staleAfter;
    return options;
}

// The error of a read outside the allowed roles with no disk copy:
// `swrFetch "<key>" blocked: role not in {owner}`.
class SwrStateError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// The internals of the reference operations.
struct SwrRef {
    // True without a set; otherwise only when a user is signed in and the user's role is in it.
    static bool _roleAllowed(const core::Ref& ref, const std::optional<QStringList>& allowedRoles);
    // The cache keys already answered from disk in this process.
    static QSet<QString>& _coldBootServed();
};

// Empties the cold-boot tracker: each key may again be answered from disk once.
void clearColdBootTracker();

// Arms the invalidation rules for this build (and keeps the provider alive).
void swr(const core::Ref& ref, std::chrono::milliseconds staleAfter,
         std::optional<QStringList> allowedRoles = std::nullopt);

namespace swr_detail {

template <class>
struct TaskValue;
template <class T>
struct TaskValue<QCoro::Task<T>> {
    using type = T;
};

// The disk copy of the current cache scope, no maximum age. Ends the body
// (ProviderDisposedError) when the build ended meanwhile.
QCoro::Task<std::optional<QJsonValue>> readDiskCopy(core::Ref ref, QString key);
// Adds the key to the tracker; false when it was there already.
bool markColdBootServed(const QString& key);
// Invalidates the provider 300 ms from now (on the build's clock).
void scheduleWarmRefresh(const core::Ref& ref);
QString blockedMessage(const QString& key, const QStringList& allowedRoles);
void logParseFailure(const QString& key, const QString& what);

template <class T, class Parse>
std::optional<T> tryParse(const Parse& parse, const QString& key, const QJsonValue& raw) {
    try {
        return std::optional<T>(parse(raw));
    } catch (const std::exception& e) {
        logParseFailure(key, QString::fromUtf8(e.what()));
    } catch (...) {
        logParseFailure(key, QStringLiteral("unknown error"));
    }
    return std::nullopt;
}

template <class T>
QCoro::Task<std::optional<T>> warmFromDisk(core::Ref ref, QString key, std::function<T(const QJsonValue&)> parse) {
    if (!markColdBootServed(key)) co_return std::nullopt;
    std::optional<QJsonValue> raw = co_await readDiskCopy(ref, key);
    if (!raw) co_return std::nullopt;
    std::optional<T> value = tryParse<T>(parse, key, *raw);
    if (value) scheduleWarmRefresh(ref);
    co_return value;
}

template <class T>
QCoro::Task<T> swrFetch(core::Ref ref, QString key, std::function<QCoro::Task<T>()> fetch,
                        std::function<T(const QJsonValue&)> parse, SwrOptions options) {
    swr(ref, options.staleAfter, options.allowedRoles);
    if (!SwrRef::_roleAllowed(ref, options.allowedRoles)) {
        std::optional<QJsonValue> raw = co_await readDiskCopy(ref, key);
        std::optional<T> stored = raw ? tryParse<T>(parse, key, *raw) : std::nullopt;
        if (stored) co_return T(std::move(*stored));
        throw SwrStateError(blockedMessage(key, *options.allowedRoles).toStdString());
    }
    std::optional<T> warm = co_await warmFromDisk<T>(ref, key, parse);
    if (warm) co_return T(std::move(*warm));

    std::exception_ptr fetchError;
    try {
        QCoro::Task<T> task = fetch();
        T value = co_await ref.guard(std::move(task));
        co_return value;
    } catch (const core::ProviderDisposedError&) {
        throw;
    } catch (...) {
        fetchError = std::current_exception();
    }
    std::optional<QJsonValue> raw = co_await readDiskCopy(ref, key);
    std::optional<T> stored = raw ? tryParse<T>(parse, key, *raw) : std::nullopt;
    if (stored) co_return T(std::move(*stored));
    std::rethrow_exception(fetchError);
}

}  // namespace swr_detail

// The provider's value through the cache key `key` (as a rule the endpoint
// path): `fetch()` gives a QCoro::Task<T> fetched and parsed from the network,
// `parse(const QJsonValue&)` turns a disk copy (the raw reply body) into T and
// may throw to reject it. The value type is the fetch's task type.
template <class Fetch, class Parse>
auto swrFetch(const core::Ref& ref, QString key, Fetch fetch, Parse parse, SwrOptions options = {})
    -> QCoro::Task<typename swr_detail::TaskValue<std::invoke_result_t<Fetch&>>::type> {
    using T = typename swr_detail::TaskValue<std::invoke_result_t<Fetch&>>::type;
    return swr_detail::swrFetch<T>(ref, std::move(key), std::function<QCoro::Task<T>()>(std::move(fetch)),
                                   std::function<T(const QJsonValue&)>(std::move(parse)), std::move(options));
}

// The disk copy of `key` parsed, the first time this process asks for the key
// (the provider then refreshes itself 300 ms later); none otherwise.
template <class Parse, class T = std::decay_t<std::invoke_result_t<Parse&, const QJsonValue&>>>
QCoro::Task<std::optional<T>> warmFromDisk(const core::Ref& ref, QString key, Parse parse) {
    return swr_detail::warmFromDisk<T>(ref, std::move(key), std::function<T(const QJsonValue&)>(std::move(parse)));
}

// --- optimistic changes -------------------------------------------------------------

namespace swr_detail {
void logOptimisticFailure(const std::exception_ptr& error);
void logOptimisticCallbackFailure(const std::exception_ptr& error);

template <class S, class R>
QCoro::Task<std::optional<R>> runOptimistic(std::function<void(S)> setState, S optimistic, S restore,
                                            std::function<QCoro::Task<R>()> mutation,
                                            std::function<void(std::exception_ptr)> onError) {
    std::exception_ptr error;
    try {
        setState(optimistic);
        QCoro::Task<R> task = mutation();
        R result = co_await task;
        co_return std::optional<R>(std::move(result));
    } catch (...) {
        error = std::current_exception();
    }
    try {
        setState(restore);
        if (onError) onError(error);
    } catch (...) {
        logOptimisticCallbackFailure(std::current_exception());
    }
    logOptimisticFailure(error);
    co_return std::nullopt;
}

}  // namespace swr_detail

// Shows `optimistic` at once through `setState(S)`, runs `mutation()` (a
// QCoro::Task<R>) and answers its result; when it fails, sets `restore`, calls
// `onError(std::exception_ptr)`, logs "[Optimistic] mutation failed, rolled
// back: …" and answers none. Never throws.
template <class SetState, class S, class Mutation, class OnError>
auto runOptimistic(SetState setState, S optimistic, S restore, Mutation mutation, OnError onError)
    -> QCoro::Task<std::optional<typename swr_detail::TaskValue<std::invoke_result_t<Mutation&>>::type>> {
    using R = typename swr_detail::TaskValue<std::invoke_result_t<Mutation&>>::type;
    return swr_detail::runOptimistic<S, R>(std::function<void(S)>(std::move(setState)), std::move(optimistic),
                                           std::move(restore), std::function<QCoro::Task<R>()>(std::move(mutation)),
                                           std::function<void(std::exception_ptr)>(std::move(onError)));
}

// --- the app wrapper ----------------------------------------------------------------

// Wraps the whole app: shows its one child unchanged, maps the application
// state into appLifecycleProvider and turns each wake from sleep into two
// steps of systemWakeProvider (at once and 20 s later).
class AppLifecycleObserver final : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kWakeFollowUpMs = 20000;

    AppLifecycleObserver(core::ProviderContainer& providers, QWidget* child, QWidget* parent = nullptr);
    ~AppLifecycleObserver() override;

    // Run on each return to the foreground (the durable queue's drain, the
    // e-mail verification refresh); the wake steps run drainSyncQueue too.
    std::function<void()> drainSyncQueue;
    std::function<void()> refreshIfEmailUnverified;

    static AppLifecycleState fromQt(Qt::ApplicationState state);

    // An app-lifecycle change (what the application state signal delivers).
    void onLifecycleChanged(AppLifecycleState state);
    // The wake watcher reports a wake from sleep.
    void _onSystemWake();
    // Starts `watcher` and takes its wakes instead of the previous watcher's
    // (at creation: the process-wide SystemWakeWatcher).
    void watchWakes(SystemWakeWatcher& watcher);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void bumpWake();
    void runDrain();

    core::ProviderContainer& m_providers;
    QPointer<QWidget> m_child;
    core::ClockTimer* m_followUp = nullptr;
    bool m_registered = false;
    QMetaObject::Connection m_wakeConnection;
};
