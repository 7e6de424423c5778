#pragma once
// The running side of the workout player: it owns the session state, the
// elapsed clock and the rest countdown (both on the program's clock), the
// rest notifications and sounds, the video matching against the exercise
// library, the disk copy that survives a restart, the co-op frames and the
// three roads that save a finished session. The page draws from it and
// hands it every user action; it tells the page which cards changed.

#include "models/workout_finish.h"
#include "models/workout_session.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class WebSocketService;
class LocalNotificationService;
class WorkoutSessionStore;
namespace core {
class ClockTimer;
class ProviderContainer;
}  // namespace core

struct WorkoutSessionOptions {
    QJsonObject workout;
    std::optional<QString> partnerId;
    std::optional<QString> partnerName;
    bool isTrainer = false;
};

// How a finish ended, for the page to show.
//  - unconfirmed: the backend did not answer yes or no (no connection, a
//    time-out, a server error): the session stays closed and kept on disk
//    with its payload, and the next finishWorkout sends that payload again;
//  - failed: the backend refused it for good (a 4xx other than 401, 408 and
//    429): the session is open again for changes, its disk copy stays until
//    the user leaves, and the next finish is a new one.
struct FinishResult {
    enum Kind { notStarted, trainerSaved, soloSaved, soloQueued, coopSaved, unconfirmed, failed } kind = notStarted;
    qint64 durationSeconds = 0;
    QString error;  // unconfirmed, failed: the error's text (a refusal's "detail")
};

class WorkoutSessionController : public QObject {
    Q_OBJECT
public:
    WorkoutSessionController(core::ProviderContainer& container, WorkoutSessionOptions options,
                             QObject* parent = nullptr);
    // Tear-down: timers end, the countdown notice goes, the disk copy is written.
    ~WorkoutSessionController() override;

    // Start-up: the state from the workout (or its disk copy), the clock, the
    // video matching, the library prefetch and the co-op frames.
    void start();

    workout::WorkoutSession& session() { return m_session; }
    const workout::WorkoutSession& session() const { return m_session; }
    const WorkoutSessionOptions& options() const { return m_options; }
    bool isCoopMode() const { return m_options.partnerId.has_value(); }
    bool isTrainer() const { return m_options.isTrainer; }
    bool videosReady() const { return m_videosReady; }
    bool restoredFromDisk() const { return m_restored; }
    core::ProviderContainer& container() { return m_container; }

    // Applies what a change of the session asks: rest, notification, disk
    // copy, and the redraw of the touched cards.
    void apply(const workout::Outcome& outcome);
    void startRestTimer(int seconds);
    void skipRest();
    // The application became active again.
    void onResumed();
    // The partner tab or the own one.
    void switchCoopTab(int index);

    // Saves the finished session on its road, or sends the payload of a
    // finish that is still unconfirmed again. Never throws; while a send is
    // under way it returns notStarted at once.
    QCoro::Task<FinishResult> finishWorkout();
    // A finish was sent (here or before a restart) and not yet confirmed.
    bool hasPendingFinish() const { return m_pending.has_value(); }
    const std::optional<workout::PendingFinish>& pendingFinish() const { return m_pending; }
    bool isSendingFinish() const { return m_sending; }
    // Leaving without saving: the disk copy goes.
    void discard();

    // The exercise library (cached once loaded); none when loading failed.
    QCoro::Task<std::optional<QList<QJsonObject>>> library();
    const QList<QJsonObject>& libraryCache() const { return m_libraryCache; }

    // The seam of "is the application in the foreground" (default: the
    // program's life-cycle state is resumed).
    void setForegroundQuery(std::function<bool()> query) { m_isForeground = std::move(query); }
    bool isForeground() const;

Q_SIGNALS:
    // Cards of these entries (by uid) need a redraw.
    void entriesChanged(const QList<quint64>& uids);
    // The list itself changed (tab, removal): rebuild it.
    void structureChanged();
    // The header clock, the progress and the bottom button.
    void clockTicked();
    void restChanged();
    void videosReadyChanged();
    void closedChanged();
    // The partner's device saved the session for both.
    void partnerFinished();
    // A finish began or ended sending, or was confirmed.
    void finishStateChanged();

private:
    void updateWorkoutNotification();
    void syncReps() { updateWorkoutNotification(); }
    void onRestTick();
    void onClockTick();
    void scheduleSave();
    void saveNow();
    void stopTimersAndNotices();
    void beginFinish();
    void storePendingFinish();
    void onCoopFrame();
    QString restExerciseName() const;
    QCoro::Task<void> syncVideos();
    QCoro::Task<void> prefetchLibrary();
    QCoro::Task<void> reconcileLogs();

    core::ProviderContainer& m_container;
    WorkoutSessionOptions m_options;
    workout::WorkoutSession m_session;
    LocalNotificationService* m_notices = nullptr;
    std::shared_ptr<WorkoutSessionStore> m_store;
    QString m_storeKey;
    core::ClockTimer* m_clockTimer = nullptr;
    core::ClockTimer* m_restTimer = nullptr;
    core::ClockTimer* m_saveTimer = nullptr;
    std::shared_ptr<WebSocketService> m_socket;
    QList<QJsonObject> m_libraryCache;
    bool m_videosReady = false;
    bool m_restored = false;
    bool m_discarded = false;
    bool m_arrivedClosed = false;  // the workout came marked completed
    std::optional<workout::PendingFinish> m_pending;
    bool m_sending = false;
    std::function<bool()> m_isForeground;
};
