/*
 * Sends finished sessions that are still stored, one after another, and settles each stored record
 * by the outcome of its request. The road of a record picks the service that takes it, and a
 * failure is sorted into final or open before the store is touched. The set of tried keys belongs
 * to the caller and is shared by the check for waiting records and the resend itself, so one run
 * takes a key once.
 */
#include "providers/stored_finish_resend.h"

#include "core/http_types.h"
#include "core/log.h"
#include "core/provider_container.h"
#include "models/workout_finish.h"
#include "providers/auth_provider.h"
#include "providers/client_data_providers.h"
#include "providers/client_service_provider.h"
#include "providers/trainer_data_providers.h"
#include "providers/trainer_service_provider.h"
#include "providers/workout_session_providers.h"
#include "services/client_service.h"
#include "services/offline_mutations.h"
#include "services/sync_queue.h"
#include "services/trainer_service.h"
#include "services/workout_session_store.h"
#include "utils/api_error_text.h"

#include <QPointer>

// The record is taken by value because the coroutine needs it after its first suspension. The
// container is read before the request goes out and not after it.
QCoro::Task<bool> sendPendingFinish(core::ProviderContainer& container, workout::PendingFinish pending) {
    const QJsonObject body = pending.body;
    if (pending.road == workout::FinishRoad::trainer) {
        const auto service = container.read(trainerServiceProvider);
        co_await service->completeScheduleEntry(body);
        co_return false;
    }
    if (pending.road == workout::FinishRoad::solo) {
        const auto mutations = container.read(offlineMutationsProvider);
        const std::optional<QJsonObject> reply = co_await mutations->sendCompletion(body);
        // An empty reply means the completion was queued, not answered.
        co_return !reply.has_value();
    }
    const auto service = container.read(clientServiceProvider);
    co_await service->completeCoopWorkout(body);
    co_return false;
}

// Rethrowing is the way to get the type back out of the pointer, so error must not be null.
// Anything that is not an HttpError, such as a parse error, counts as not final and keeps the
// record.
bool isFinalFinishRefusal(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const http::HttpError& e) {
        return SyncQueue::classify(e) == SyncQueue::Failure::rejected;
    } catch (...) {
    }
    return false;
}

namespace {

bool storedFinishStillSignedIn(core::ProviderContainer& container, const QString& userId) {
    const std::optional<User> user = container.read(currentUserProvider);
    return user && user->id == userId;
}

// The solo and co-op roads both change the client's data, so they share the second branch.
void storedFinishRefreshData(core::ProviderContainer& container, workout::FinishRoad road) {
    if (road == workout::FinishRoad::trainer) {
        container.invalidate(trainerDataProvider);
        return;
    }
    container.invalidate(clientDataProvider);
    container.invalidate(clientWorkoutsProvider);
}

// A null result makes both callers act as if nothing were stored.
std::shared_ptr<WorkoutSessionStore> storedFinishStore(core::ProviderContainer& container) {
    try {
        return container.read(workoutSessionStoreProvider);
    } catch (const std::exception& e) {
        core::logLine(QStringLiteral("[Workout] no session store: ") + QString::fromUtf8(e.what()));
    }
    return nullptr;
}

}  // namespace

bool hasStoredFinishesToSend(core::ProviderContainer& container, const QString& userId, const QSet<QString>& tried) {
    if (userId.isEmpty()) return false;
    const std::shared_ptr<WorkoutSessionStore> store = storedFinishStore(container);
    if (!store) return false;
    for (const QPair<QString, QJsonObject>& item : store->entriesOf(userId))
        if (!tried.contains(item.first) && item.second.contains(QLatin1String(workout::kFinishingKey))) return true;
    return false;
}

// Three records that end in a 2xx, a 422 and a lost connection give confirmed 1, refused 1, kept 1
// and one text in refusals. Skipped records are not counted. userId and tried are held by value so
// that they last across the requests.
QCoro::Task<StoredFinishReport> resendStoredFinishes(core::ProviderContainer& container, QObject* context,
                                                     QString userId, std::shared_ptr<QSet<QString>> tried) {
    StoredFinishReport report;
    QPointer<QObject> alive(context);
    if (userId.isEmpty() || !storedFinishStillSignedIn(container, userId)) co_return report;
    const std::shared_ptr<WorkoutSessionStore> store = storedFinishStore(container);
    if (!store) co_return report;
    // The loop runs over its own list, so clearing or changing entries in the store below does not
    // disturb it.
    const QList<QPair<QString, QJsonObject>> entries = store->entriesOf(userId);
    for (const QPair<QString, QJsonObject>& item : entries) {
        const QString key = item.first;
        const QJsonObject& entry = item.second;
        const std::optional<workout::PendingFinish> pending =
            workout::PendingFinish::fromJson(entry.value(QLatin1String(workout::kFinishingKey)));
        if (!pending || tried->contains(key)) continue;
        // The account may have changed while an earlier record was out.
        if (!alive || !storedFinishStillSignedIn(container, userId)) co_return report;
        // The key goes in before the request is awaited, so a second run sharing the set skips it
        // while the request is out. It stays in after a failure too.
        tried->insert(key);
        core::logLine(QStringLiteral("[Workout] sending a finished session again: ") + pending->key());
        std::exception_ptr error;
        try {
            const workout::PendingFinish copy = *pending;
            co_await sendPendingFinish(container, copy);
        } catch (...) {
            error = std::current_exception();
        }
        if (!error) {
            // This runs even when the context is gone: the shared pointer keeps the store usable,
            // and a record left behind would be sent again at the next start. The container is
            // touched only while the context lives.
            store->clear(key);
            ++report.confirmed;
            if (alive) storedFinishRefreshData(container, pending->road);
            continue;
        }
        const QString text = apiErrorText(error);
        if (isFinalFinishRefusal(error)) {
            store->dropFinishing(key);
            ++report.refused;
            report.refusals.append(text);
            core::logLine(QStringLiteral("[Workout] the backend refused the finished session: ") + text);
        } else {
            ++report.kept;
            core::logLine(QStringLiteral("[Workout] the finished session is not confirmed yet: ") + text);
        }
    }
    co_return report;
}
