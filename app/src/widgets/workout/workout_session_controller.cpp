/*
 * Drives a running workout from loading to its confirmed save. start() builds the state from the
 * workout or its disk copy; after that, changes pass through apply(), which starts rests,
 * schedules the disk write and signals the page. Finishing has two stages: beginFinish() freezes
 * the session into a payload and stores it, then finishWorkout() sends it and sorts the outcome.
 * m_session.completed is the main gate: once it is set, the clock and the ordinary saves do
 * nothing. Coroutines that wait on a request hold a QPointer and check it before touching members
 * again, because the controller may be gone by then.
 */
#include "widgets/workout/workout_session_controller.h"

#include "core/clock.h"
#include "core/http_types.h"
#include "core/log.h"
#include "core/provider_container.h"
#include "l10n/app_lang.h"
#include "platform/crash_reporting.h"
#include "platform/haptics.h"
#include "providers/auth_provider.h"
#include "providers/client_data_providers.h"
#include "providers/client_service_provider.h"
#include "providers/stored_finish_resend.h"
#include "providers/swr.h"
#include "providers/trainer_data_providers.h"
#include "providers/trainer_service_provider.h"
#include "providers/coop_provider.h"
#include "providers/websocket_providers.h"
#include "providers/workout_session_providers.h"
#include "services/client_service.h"
#include "services/local_notification_service.h"
#include "services/offline_mutations.h"
#include "services/review_prompt.h"
#include "services/sync_queue.h"
#include "services/trainer_service.h"
#include "services/websocket_service.h"
#include "services/workout_session_store.h"
#include "utils/api_error_text.h"
#include "utils/idempotency_key.h"
#include "widgets/app_sounds.h"

#include <QJsonArray>
#include <limits>

namespace {

constexpr qint64 kTickMs = 1000;
// Changes reach the disk after this delay, not at once; the destructor writes early if a save is
// still waiting.
constexpr qint64 kSaveDelayMs = 400;

// Notification calls never reach the player: their failures are logged.
void quietly(QCoro::Task<void>&& task) {
    // The lambda captures nothing and takes the task by value, so the task lives in the
    // coroutine's own frame and outlasts this call. Exceptions not derived from std::exception are
    // dropped without a log line.
    [](QCoro::Task<void> t) -> QCoro::Task<void> {
        try {
            co_await std::move(t);
        } catch (const std::exception& e) {
            core::logLine(QStringLiteral("[Workout] notification failed: ") + QString::fromUtf8(e.what()));
        } catch (...) {
        }
    }(std::move(task));
}

QJsonObject trainerPayload(const QString& date, const QJsonArray& exercises, qint64 duration, const QString& key) {
    return {{QStringLiteral("date"), date},
            {QStringLiteral("exercises"), exercises},
            {QStringLiteral("duration_seconds"), double(duration)},
            {QStringLiteral("idempotency_key"), key}};
}

// Both partners' exercises travel in one body, so a single request saves the session for the two
// of them. An empty workoutId is sent as JSON null, not as an empty string.
QJsonObject coopPayload(const QString& date, const QString& partnerId, const QString& workoutId,
                        const QJsonArray& exercises, const QJsonArray& partnerExercises, qint64 duration,
                        const QString& key) {
    return {{QStringLiteral("date"), date},
            {QStringLiteral("partner_id"), partnerId},
            {QStringLiteral("workout_id"), workoutId.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(workoutId)},
            {QStringLiteral("exercises"), exercises},
            {QStringLiteral("partner_exercises"), partnerExercises},
            {QStringLiteral("duration_seconds"), double(duration)},
            {QStringLiteral("idempotency_key"), key}};
}

}  // namespace

// Only wires things up: no timer runs until start() or a later change. The container is kept by
// reference and the notification service by plain pointer, and the destructor still uses the
// latter, so both must outlive the controller.
WorkoutSessionController::WorkoutSessionController(core::ProviderContainer& container, WorkoutSessionOptions options,
                                                   QObject* parent)
    : QObject(parent), m_container(container), m_options(std::move(options)) {
    core::Clock& clock = m_container.clock();
    m_clockTimer = clock.createTimer(this);
    m_restTimer = clock.createTimer(this);
    m_saveTimer = clock.createTimer(this);
    m_saveTimer->setSingleShot(true);
    connect(m_clockTimer, &core::ClockTimer::timeout, this, &WorkoutSessionController::onClockTick);
    connect(m_restTimer, &core::ClockTimer::timeout, this, &WorkoutSessionController::onRestTick);
    connect(m_saveTimer, &core::ClockTimer::timeout, this, &WorkoutSessionController::saveNow);
    m_notices = m_container.read(localNotificationsProvider);
    m_isForeground = [this] { return m_container.read(appLifecycleProvider) == AppLifecycleState::resumed; };
}

WorkoutSessionController::~WorkoutSessionController() {
    // Must come first: a change made within the last save delay would otherwise be lost. For a
    // closed or discarded session saveNow() writes nothing.
    if (m_saveTimer->isActive()) saveNow();
    m_clockTimer->stop();
    m_restTimer->stop();
    LocalNotificationService& n = *m_notices;
    quietly(n.cancelRestTimer());
    n.cancelWorkoutLive();
}

// An empty query counts as foreground.
bool WorkoutSessionController::isForeground() const { return !m_isForeground || m_isForeground(); }

void WorkoutSessionController::start() {
    const qint64 now = m_container.clock().nowMs();
    m_session.init(m_options.workout, isCoopMode(), now);
    // Taken before the disk copy can set completed, so that a refused finish can return to the
    // state the workout arrived in.
    m_arrivedClosed = m_session.completed;
    // Without a store the session still runs; it is just not kept on disk.
    try {
        m_store = m_container.read(workoutSessionStoreProvider);
    } catch (const std::exception& e) {
        core::logLine(QStringLiteral("[Workout] no session store: ") + QString::fromUtf8(e.what()));
    }
    const std::optional<User> user = m_container.read(currentUserProvider);
    m_storeKey = WorkoutSessionStore::keyFor(user ? user->id : QString(), m_session.workoutId, m_session.title);
    if (m_store && !m_session.exercises.isEmpty()) {
        if (const auto copy = m_store->load(m_storeKey)) {
            // A workout that arrived completed is not overwritten by its disk copy, but a waiting
            // finish record is still looked for below.
            if (!m_session.completed) m_restored = m_session.restore(*copy, now);
            if (m_restored) core::logLine(QStringLiteral("[Workout] session restored from disk"));
            // A finish sent before the program ended and never confirmed:
            // the session stays closed until that payload is sent again.
            m_pending = workout::PendingFinish::fromJson(copy->value(QLatin1String(workout::kFinishingKey)));
            if (m_pending) {
                m_session.completed = true;
                core::logLine(QStringLiteral("[Workout] a finished session waits to be confirmed"));
            }
        }
    }
    // Both run detached, so start() does not wait for the network. They begin after the restore,
    // so the video matching works on the restored session.
    platform::runDetached(syncVideos());
    platform::runDetached(prefetchLibrary());
    if (isCoopMode()) {
        // Without a connection the co-op session goes on; it just won't hear that the partner
        // finished.
        try {
            m_socket = m_container.read(websocketServiceProvider);
        } catch (const std::exception& e) {
            core::logLine(QStringLiteral("[Workout] no live connection: ") + QString::fromUtf8(e.what()));
        }
        if (m_socket) connect(m_socket.get(), &WebSocketService::coopCompleted, this, [this] { onCoopFrame(); });
    }
    // The application's life cycle: back in the foreground, the rest and the logs catch up.
    m_container.listen(appLifecycleProvider, this, [this](const AppLifecycleState& state) {
        if (state == AppLifecycleState::resumed) onResumed();
    });
    // Clears timers and notices for a session that is only waiting to be confirmed. The two checks
    // that follow keep a closed session from starting its clock or resuming a rest.
    if (m_pending) stopTimersAndNotices();
    if (!m_session.completed) m_clockTimer->start(kTickMs);
    if (m_session.completed) return;
    if (m_session.resting) {
        // A rest that was running before the restart goes on to its end time.
        const QDateTime ends = QDateTime::fromMSecsSinceEpoch(*m_session.restEndsAtMs);
        LocalNotificationService& n = *m_notices;
        quietly(n.showRestTimer(ends, restExerciseName()));
        quietly(n.scheduleRestComplete(ends, restExerciseName()));
        m_restTimer->start(kTickMs);
    }
    syncReps();
}

// ---- changes ----

void WorkoutSessionController::apply(const workout::Outcome& o) {
    // An outcome that changed nothing causes no save and no redraw.
    if (!o.changed) return;
    if (o.notify) updateWorkoutNotification();
    // startRestTimer() emits restChanged itself, so the rest display needs no signal from here.
    if (o.restSeconds && *o.restSeconds > 0) startRestTimer(*o.restSeconds);
    scheduleSave();
    // A rebuild of the list covers the single cards too, so entriesChanged is sent only when the
    // structure stayed the same.
    if (o.structural)
        Q_EMIT structureChanged();
    else if (!o.touched.isEmpty())
        Q_EMIT entriesChanged(o.touched);
    // Sent on every change, so the progress and the bottom button don't wait up to a second for
    // the next tick.
    Q_EMIT clockTicked();
}

void WorkoutSessionController::switchCoopTab(int index) { apply(m_session.switchCoopTab(index)); }

void WorkoutSessionController::updateWorkoutNotification() {
    if (m_session.completed) return;
    const auto& list = m_session.activeList();
    const int i = m_session.pointerExercise();
    // With no valid current exercise the notification is left as it is.
    if (list.isEmpty() || i < 0 || i >= list.size()) return;
    m_notices->startWorkoutLive(m_session.buildWorkoutPlan());
}

// Looks in exercises, not in activeList(), so the name does not follow the tab on screen. An index
// out of range or an empty name gives the translated general word.
QString WorkoutSessionController::restExerciseName() const {
    const auto& own = m_session.exercises;
    const int i = m_session.currentExercise;
    const QString name = i >= 0 && i < own.size() ? own[i].name() : QString();
    return name.isEmpty() ? AppLang::t(QStringLiteral("Esercizio")) : name;
}

// Starting a rest while another runs replaces it. startRest() has to come before the notices,
// because it sets the end time they are built from. They carry that end time rather than a count,
// so onRestTick() need not refresh them each second.
void WorkoutSessionController::startRestTimer(int seconds) {
    m_restTimer->stop();
    const qint64 now = m_container.clock().nowMs();
    m_session.startRest(seconds, now);
    const QDateTime ends = QDateTime::fromMSecsSinceEpoch(*m_session.restEndsAtMs);
    const QString name = restExerciseName();
    LocalNotificationService& n = *m_notices;
    quietly(n.showRestTimer(ends, name));
    quietly(n.scheduleRestComplete(ends, name));
    m_restTimer->start(kTickMs);
    scheduleSave();
    Q_EMIT restChanged();
}

void WorkoutSessionController::onRestTick() {
    const workout::RestTick t = m_session.restTick(m_container.clock().nowMs());
    if (t.kind == workout::RestTick::counted) {
        // The last five seconds are audible, but only while the application is in front.
        if (isForeground() && t.left <= 5) AppSounds::tick();
        Q_EMIT restChanged();
        return;
    }
    // Any other kind means there is nothing to count or to end.
    if (t.kind != workout::RestTick::ended) return;
    m_restTimer->stop();
    LocalNotificationService& n = *m_notices;
    quietly(n.cancelRestTimer());
    Haptics::restComplete();
    // This tick announces the end itself, by sound or by notice, so the scheduled alert is
    // withdrawn; otherwise the user could be told twice.
    quietly(n.cancelScheduledRestComplete());
    if (isForeground())
        AppSounds::via();
    else
        quietly(n.showRestComplete(restExerciseName()));
    scheduleSave();
    Q_EMIT restChanged();
}

// Ends the rest early, without the sound and vibration of a rest that ran out.
void WorkoutSessionController::skipRest() {
    m_restTimer->stop();
    m_session.clearRest();
    LocalNotificationService& n = *m_notices;
    quietly(n.cancelRestTimer());
    quietly(n.cancelScheduledRestComplete());
    scheduleSave();
    Q_EMIT restChanged();
}

void WorkoutSessionController::onClockTick() {
    // onCoopFrame() closes the session without stopping this timer; the check makes its later
    // ticks harmless.
    if (m_session.completed) return;
    m_session.tickClock(m_container.clock().nowMs());
    Q_EMIT clockTicked();
}

void WorkoutSessionController::onResumed() {
    platform::runDetached(reconcileLogs());
    if (!m_session.resting || !m_session.restEndsAtMs) return;
    // Worked out from the clock, not from counted ticks, so time spent in the background is
    // included. A rest that ran out meanwhile is cleared without a sound; otherwise the count is
    // corrected, and signalled only if it differs.
    const int left = m_session.restLeftAt(m_container.clock().nowMs());
    if (left < 1) {
        m_restTimer->stop();
        m_session.clearRest();
        quietly(m_notices->cancelRestTimer());
        scheduleSave();
        Q_EMIT restChanged();
    } else if (left != m_session.restLeft) {
        m_session.restLeft = left;
        Q_EMIT restChanged();
    }
}

QCoro::Task<void> WorkoutSessionController::reconcileLogs() {
    // Checked before the drain, so a closed session leaves the logs where they are. Nothing here
    // suspends, so no QPointer is needed.
    if (m_session.completed) co_return;
    const QList<QJsonObject> logs = m_notices->drainWorkoutLogs();
    if (m_session.reconcileLogs(logs)) {
        syncReps();
        scheduleSave();
        Q_EMIT structureChanged();
    }
}

// ---- disk copy ----

void WorkoutSessionController::scheduleSave() {
    if (!m_store || m_session.completed || m_discarded || m_session.exercises.isEmpty()) return;
    m_saveTimer->start(kSaveDelayMs);
}

// The completed check also protects a stored finish: a plain snapshot written over it would drop
// the record that start() needs for sending again.
void WorkoutSessionController::saveNow() {
    m_saveTimer->stop();
    if (!m_store || m_session.completed || m_discarded) return;
    m_store->save(m_storeKey, m_session.snapshot());
}

void WorkoutSessionController::discard() {
    // The flag is never lowered, so no later change or tear-down can write the copy back.
    m_discarded = true;
    m_saveTimer->stop();
    if (m_store) m_store->clear(m_storeKey);
}

// ---- library and videos ----

QCoro::Task<std::optional<QList<QJsonObject>>> WorkoutSessionController::library() {
    // An empty list does not count as cached, so the next call asks the service again.
    if (!m_libraryCache.isEmpty()) co_return QList<QJsonObject>(m_libraryCache);
    QPointer<WorkoutSessionController> alive(this);
    const auto service = m_container.read(clientServiceProvider);
    try {
        QList<QJsonObject> list = co_await service->getExerciseLibrary();
        // Without this check the cache would be written into a destroyed controller.
        if (!alive) co_return std::nullopt;
        m_libraryCache = list;
        co_return list;
    } catch (const std::exception& e) {
        core::logLine(QStringLiteral("[Workout] library failed: ") + QString::fromUtf8(e.what()));
    }
    co_return std::nullopt;
}

QCoro::Task<void> WorkoutSessionController::prefetchLibrary() {
    QPointer<WorkoutSessionController> alive(this);
    // The result is dropped on purpose: the call is made to fill m_libraryCache. Trainers stop
    // here, and a failure of the shared exercises is ignored because this is only a warm-up.
    co_await library();
    if (!alive || m_options.isTrainer) co_return;
    try {
        co_await m_container.future(sharedExercisesProvider);
    } catch (...) {
    }
}

QCoro::Task<void> WorkoutSessionController::syncVideos() {
    QPointer<WorkoutSessionController> alive(this);
    core::logLine(QStringLiteral("=== [SYNC] START ==="));
    const auto service = m_container.read(clientServiceProvider);
    try {
        const QList<QJsonObject> lib = co_await service->getExerciseLibrary();
        if (alive) workout::syncVideoIds(m_session.exercises, lib);
    } catch (const std::exception& e) {
        core::logLine(QStringLiteral("[SYNC] ERROR: ") + QString::fromUtf8(e.what()));
    }
    core::logLine(QStringLiteral("=== [SYNC] END ==="));
    if (!alive) co_return;
    // Set after a failed fetch as well, so the page is never left waiting for videos.
    m_videosReady = true;
    Q_EMIT videosReadyChanged();
}

// ---- co-op ----

void WorkoutSessionController::onCoopFrame() {
    // A frame that comes after this device has begun its own finish is ignored, so the pending
    // payload and its stored record stay untouched.
    if (m_session.completed) return;
    m_session.completed = true;
    // The partner's device has saved the session for both, so the copy goes; left on disk, it
    // would be restored at the next start.
    discard();
    m_container.notifier(coopProvider).reset();
    m_container.invalidate(clientDataProvider);
    Q_EMIT closedChanged();
    Q_EMIT partnerFinished();
}

// ---- finishing ----

void WorkoutSessionController::stopTimersAndNotices() {
    m_clockTimer->stop();
    m_restTimer->stop();
    LocalNotificationService& n = *m_notices;
    quietly(n.cancelRestTimer());
    quietly(n.cancelScheduledRestComplete());
    n.cancelWorkoutLive();
}

// Called only from finishWorkout(), with the session open and nothing pending. A single reading of
// the clock feeds the duration, the date and the session key, so they cannot disagree.
void WorkoutSessionController::beginFinish() {
    Haptics::heavy();
    stopTimersAndNotices();
    const qint64 now = m_container.clock().nowMs();
    const qint64 duration = m_session.durationSecondsAt(now);
    const QString date = workout::sessionDate(now);
    const QJsonArray own = workout::buildExercisePayload(m_session.exercises);
    workout::PendingFinish p;
    p.durationSeconds = duration;
    // One key per finished session, made here once: every resend carries it.
    if (m_options.isTrainer) {
        // The trainer test comes first, so a trainer's session takes this road even when a partner
        // is set.
        p.road = workout::FinishRoad::trainer;
        p.body = trainerPayload(date, own, duration, workout::sessionKey(now));
    } else if (!isCoopMode()) {
        p.road = workout::FinishRoad::solo;
        const std::optional<QString> workoutId =
            m_session.workoutId.isEmpty() ? std::nullopt : std::optional<QString>(m_session.workoutId);
        // The duration is capped at the largest int before the cast, which would otherwise
        // overflow.
        const int seconds = int(std::min<qint64>(duration, std::numeric_limits<int>::max()));
        p.body = OfflineMutations::completionBody(date, seconds, own, workoutId, generateIdempotencyKey());
    } else {
        p.road = workout::FinishRoad::coop;
        // isCoopMode() is true on this branch, which is what makes it valid to dereference
        // partnerId.
        p.body = coopPayload(date, *m_options.partnerId, m_session.workoutId, own,
                             workout::buildExercisePayload(m_session.partnerExercises), duration, workout::sessionKey(now));
    }
    m_pending = std::move(p);
    m_session.completed = true;
    // The record goes to disk before the request: a kill, a crash or a lost
    // reply leaves it there to be sent again with the same key.
    m_saveTimer->stop();
    storePendingFinish();
    Q_EMIT closedChanged();
}

// Writes to the store directly, because saveNow() refuses once the session is completed. The
// snapshot goes along with the record, so start() can bring back both the exercises and the
// payload. Without a store the record lives only in memory.
void WorkoutSessionController::storePendingFinish() {
    if (!m_store || !m_pending) return;
    QJsonObject entry = m_session.snapshot();
    entry.insert(QLatin1String(workout::kFinishingKey), m_pending->toJson());
    m_store->save(m_storeKey, entry);
}

QCoro::Task<FinishResult> WorkoutSessionController::finishWorkout() {
    FinishResult result;
    if (m_sending) co_return result;
    // A pending finish skips this block, so a resend uses the same body and key. Completed with
    // nothing pending means the session arrived closed, was closed by the partner or is already
    // confirmed: there is nothing to send.
    if (!m_pending) {
        if (m_session.completed) co_return result;
        beginFinish();
    }
    QPointer<WorkoutSessionController> alive(this);
    // A copy, because the member may vanish with the controller while the request is under way.
    const workout::PendingFinish pending = *m_pending;
    // Kept in the frame: a confirmation that arrives after the page has gone
    // still removes the record, so that it is not sent once more.
    const std::shared_ptr<WorkoutSessionStore> store = m_store;
    const QString storeKey = m_storeKey;
    result.durationSeconds = pending.durationSeconds;
    m_sending = true;
    Q_EMIT finishStateChanged();
    std::exception_ptr error;
    bool queued = false;
    try {
        const workout::PendingFinish sent = pending;
        queued = co_await sendPendingFinish(m_container, sent);
    } catch (...) {
        error = std::current_exception();
    }
    if (!error) {
        // Taken by the backend, or in the durable request queue with its key.
        if (store) store->clear(storeKey);
        if (!alive) co_return result;
        m_sending = false;
        // completed stays true, so another call to finishWorkout() returns notStarted instead of
        // saving twice.
        m_pending.reset();
        // The road comes from the record, not from the options, so a finish restored from disk is
        // closed on the road it was sent on.
        switch (pending.road) {
        case workout::FinishRoad::trainer:
            m_container.invalidate(trainerDataProvider);
            result.kind = FinishResult::trainerSaved;
            break;
        case workout::FinishRoad::solo:
            m_container.invalidate(clientDataProvider);
            m_container.invalidate(clientWorkoutsProvider);
            result.kind = queued ? FinishResult::soloQueued : FinishResult::soloSaved;
            // A queued finish has not reached the backend yet, so it does not count towards the
            // review prompt.
            if (!queued) platform::runDetached(ReviewPrompt::instance().onWorkoutCompleted());
            break;
        case workout::FinishRoad::coop: {
            m_container.notifier(coopProvider).reset();
            m_container.invalidate(clientDataProvider);
            m_container.invalidate(clientWorkoutsProvider);
            std::shared_ptr<WebSocketService> socket = m_socket;
            // start() may have failed to get a connection; it is tried once more, and failing
            // again does not undo the save.
            if (!socket) {
                try {
                    socket = m_container.read(websocketServiceProvider);
                } catch (const std::exception& e) {
                    core::logLine(QStringLiteral("[Workout] no live connection: ") + QString::fromUtf8(e.what()));
                }
            }
            const QString partner = pending.body.value(QLatin1String("partner_id")).toString();
            // On the partner's device this arrives as the frame that onCoopFrame() handles.
            if (socket && !partner.isEmpty()) socket->sendCoopCompleted(partner);
            result.kind = FinishResult::coopSaved;
            break;
        }
        }
        Q_EMIT finishStateChanged();
        co_return result;
    }
    // Filled in before the alive check, so the caller gets the reason even when the controller is
    // gone. In that case the record stays on disk for the next start.
    result.error = apiErrorText(error);
    if (!alive) co_return result;
    m_sending = false;
    if (isFinalFinishRefusal(error)) {
        // That payload will never be taken: the session opens again for
        // changes and its copy stays on disk, without the record, until the
        // user leaves. A later finish is a new one with a new key.
        core::logLine(QStringLiteral("[Workout] the backend refused the finished session: ") + result.error);
        m_pending.reset();
        m_session.completed = m_arrivedClosed;
        // Has to follow the two lines above: while completed is still true, saveNow() would return
        // without writing and the refused record would stay in the copy.
        saveNow();
        result.kind = FinishResult::failed;
        Q_EMIT closedChanged();
    } else {
        core::logLine(QStringLiteral("[Workout] the finished session is not confirmed yet: ") + result.error);
        // m_pending and completed are left as they are, which is what sends the next call down the
        // resend path.
        result.kind = FinishResult::unconfirmed;
    }
    Q_EMIT finishStateChanged();
    co_return result;
}
