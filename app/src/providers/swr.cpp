/*
 * Turns account changes, returns to the foreground and wakes from sleep into rebuilds of cached
 * providers. AppLifecycleObserver writes the platform's signals into two state providers, and the
 * listeners that swr arms for a build react to them by invalidating that build. The helpers in
 * swr_detail serve the fetch and rollback templates of the header, and a process-wide set of keys
 * decides whether a read may start from disk.
 */
#include "providers/swr.h"

#include "core/clock.h"
#include "providers/auth_provider.h"
#include "providers/session_providers.h"
#include "services/persistent_cache.h"
#include "services/system_wake_watcher.h"

#include <QGuiApplication>
#include <QVBoxLayout>

const core::StateProvider<AppLifecycleState> appLifecycleProvider(AppLifecycleState::resumed,
                                                                  {.name = "appLifecycleProvider"});
const core::StateProvider<int> systemWakeProvider(0, {.name = "systemWakeProvider"});

namespace {

// A null pointer is tested first because rethrowing one is undefined.
QString swrErrorText(const std::exception_ptr& error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("unknown error");
}

std::optional<QString> swrUserId(const core::Ref& ref) {
    const std::optional<User> user = ref.read(currentUserProvider);
    return user ? std::optional<QString>(user->id) : std::nullopt;
}

}  // namespace

// An empty list admits nobody, unlike an absent one, which admits everybody.
bool SwrRef::_roleAllowed(const core::Ref& ref, const std::optional<QStringList>& allowedRoles) {
    if (!allowedRoles) return true;
    const std::optional<User> user = ref.read(currentUserProvider);
    return user && allowedRoles->contains(user->role);
}

QSet<QString>& SwrRef::_coldBootServed() {
    static QSet<QString> served;
    return served;
}

void clearColdBootTracker() { SwrRef::_coldBootServed().clear(); }

void swr(const core::Ref& ref, std::chrono::milliseconds staleAfter, std::optional<QStringList> allowedRoles) {
    (void)ref.keepAlive();
    // Age counts from the start of the build, not from the arrival of the data. With 30000 ms and
    // a build at 100000, a resume at 129999 keeps the value and one at 130000 rebuilds it.
    const qint64 builtAt = ref.clock().nowMs();
    const std::optional<QString> userAtBuild = swrUserId(ref);
    const qint64 staleMs = staleAfter.count();

    // Signing out (next is empty) or a change to the same user does not rebuild; only a different
    // id does.
    ref.listen(currentUserProvider, [ref, userAtBuild](const std::optional<User>&, const std::optional<User>& next) {
        if (next && std::optional<QString>(next->id) != userAtBuild) ref.invalidateSelf();
    });
    const auto staleAndAllowed = [ref, builtAt, staleMs, allowedRoles] {
        return ref.mounted() && ref.clock().nowMs() - builtAt >= staleMs && SwrRef::_roleAllowed(ref, allowedRoles);
    };
    ref.listen(appLifecycleProvider, [ref, staleAndAllowed](AppLifecycleState previous, AppLifecycleState next) {
        if (next == AppLifecycleState::resumed && previous != AppLifecycleState::resumed && staleAndAllowed())
            ref.invalidateSelf();
    });
    // A value 15 s old at the wake stays at the first step under a 30 s limit, and is rebuilt at
    // the follow-up step, when it is 35 s old.
    ref.listen(systemWakeProvider, [ref, staleAndAllowed](int, int) {
        if (staleAndAllowed()) ref.invalidateSelf();
    });
}

namespace swr_detail {

QCoro::Task<std::optional<QJsonValue>> readDiskCopy(core::Ref ref, QString key) {
    PersistentCache* cache = ref.read(persistentCacheProvider);
    if (!cache) co_return std::nullopt;
    co_return co_await ref.guard(cache->read(key));
}

// warmFromDisk marks the key before it reads the disk, so a key whose copy was absent or rejected
// also goes to the network next time.
bool markColdBootServed(const QString& key) {
    QSet<QString>& served = SwrRef::_coldBootServed();
    if (served.contains(key)) return false;
    served.insert(key);
    return true;
}

// The rebuild finds its key already marked and therefore fetches, which keeps the refresh from
// repeating itself.
void scheduleWarmRefresh(const core::Ref& ref) {
    if (!ref.mounted()) return;
    ref.clock().singleShot(kSwrWarmRefreshMs, ref.context(), [ref] { ref.invalidateSelf(); });
}

QString blockedMessage(const QString& key, const QStringList& allowedRoles) {
    return QStringLiteral("swrFetch \"") + key + QStringLiteral("\" blocked: role not in {") +
           allowedRoles.join(QStringLiteral(", ")) + QLatin1Char('}');
}

void logParseFailure(const QString& key, const QString& what) {
    core::logLine(QStringLiteral("[SWR] stored copy of ") + key + QStringLiteral(" rejected: ") + what);
}

void logOptimisticFailure(const std::exception_ptr& error) {
    core::logLine(QStringLiteral("[Optimistic] mutation failed, rolled back: ") + swrErrorText(error));
}

// Reached when restoring the state or onError throws; the error ends here so that the mutation's
// own failure is still logged.
void logOptimisticCallbackFailure(const std::exception_ptr& error) {
    core::logLine(QStringLiteral("[Optimistic] rollback failed: ") + swrErrorText(error));
}

}  // namespace swr_detail

// --- AppLifecycleObserver ---------------------------------------------------------

AppLifecycleObserver::AppLifecycleObserver(core::ProviderContainer& providers, QWidget* child, QWidget* parent)
    : QWidget(parent), m_providers(providers), m_child(child) {
    setObjectName(QStringLiteral("appLifecycleObserver"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (child) layout->addWidget(child);
    m_followUp = providers.clock().createTimer(this);
    m_followUp->setSingleShot(true);
    connect(m_followUp, &core::ClockTimer::timeout, this, [this] {
        bumpWake();
        runDrain();
    });
    // Comes last because a wake uses m_followUp, which must exist by then.
    watchWakes(SystemWakeWatcher::instance());
}

AppLifecycleObserver::~AppLifecycleObserver() = default;

// No application state maps to detached, and a value outside the four cases counts as inactive.
AppLifecycleState AppLifecycleObserver::fromQt(Qt::ApplicationState state) {
    switch (state) {
    case Qt::ApplicationActive: return AppLifecycleState::resumed;
    case Qt::ApplicationInactive: return AppLifecycleState::inactive;
    case Qt::ApplicationHidden: return AppLifecycleState::hidden;
    case Qt::ApplicationSuspended: return AppLifecycleState::paused;
    }
    return AppLifecycleState::inactive;
}

void AppLifecycleObserver::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A widget can be shown many times; a second connection would run each state change twice.
    if (m_registered) return;
    m_registered = true;
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState state) { onLifecycleChanged(fromQt(state)); });
    }
}

void AppLifecycleObserver::onLifecycleChanged(AppLifecycleState state) {
    if (m_providers.isDisposed()) return;
    // The state is set before the drain, so stale providers are told of the return first.
    m_providers.notifier(appLifecycleProvider).set(state);
    if (state != AppLifecycleState::resumed) return;
    runDrain();
    if (refreshIfEmailUnverified) refreshIfEmailUnverified();
}

void AppLifecycleObserver::_onSystemWake() {
    bumpWake();
    runDrain();
    // A new wake restarts the wait: wakes at 0 s and 15 s give a single follow-up, at 35 s.
    m_followUp->stop();
    m_followUp->start(kWakeFollowUpMs);
}

void AppLifecycleObserver::watchWakes(SystemWakeWatcher& watcher) {
    // Without this, wakes of the previous watcher would still count. The new one is connected
    // before it starts, so no early wake is missed.
    disconnect(m_wakeConnection);
    m_wakeConnection = connect(&watcher, &SystemWakeWatcher::wakes, this, [this](qint64) { _onSystemWake(); });
    watcher.start();
}

void AppLifecycleObserver::bumpWake() {
    if (m_providers.isDisposed()) return;
    // Counting up makes every wake a new value, which a flag left at true would not.
    m_providers.notifier(systemWakeProvider).update([](int n) { return n + 1; });
}

void AppLifecycleObserver::runDrain() {
    // Calling an empty std::function throws, so an unset callback is skipped.
    if (drainSyncQueue) drainSyncQueue();
}
