#pragma once
// The notifications the program raises itself: chat messages and other live
// events while it runs, and the rest countdown and rest-finished notices of
// the workout player.
//
// One notification per chat conversation (a newer message replaces it; it
// goes when the chat is opened), the rest countdown and the rest-finished
// notice under fixed ids, and every other notice under an id from the clock
// that never meets a fixed one. A click hands the notification's payload to
// the tap handler (the push-message routing).
//
// One instance for the process (I()); start-up calls init once. Before init
// every call does nothing.

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QTimeZone>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class Clock;
class Prefs;
}  // namespace core
namespace platform {
class NotificationCenter;
}  // namespace platform

class LocalNotificationService {
public:
    static constexpr int kConversationsId = 0;   // cancelled with every conversation's notification
    static constexpr int kRestTimerId = 99999;     // rest countdown
    static constexpr int kRestCompleteId = 100000; // rest finished, shown at once or scheduled
    // Ids of notices shown without one: 1 … 99998, from the clock.
    static constexpr int kFirstClockId = 1;
    static constexpr int kClockIdCount = 99998;

    struct Channel {
        const char* id;
        const char* name;         // passes through the translation table
        const char* description;  // passes through the table too, except the general one's
    };
    static const Channel kGeneralChannel;
    static const Channel kRestDoneChannel;
    static const Channel kTimerChannel;
    static constexpr const char* kPendingChatLinesPrefix = "notif_chat_msgs_";

    // center: the desktop facility (the process's when none); prefs: the
    // preferences store of the pending chat lines (none: nothing to clear);
    // clock: the source of the ids of notices shown without one.
    explicit LocalNotificationService(platform::NotificationCenter* center = nullptr, core::Prefs* prefs = nullptr,
                                      core::Clock* clock = nullptr);
    ~LocalNotificationService();
    LocalNotificationService(const LocalNotificationService&) = delete;
    LocalNotificationService& operator=(const LocalNotificationService&) = delete;

    // The process's instance.
    static LocalNotificationService& I();

    void setPrefs(core::Prefs* prefs) { m_prefs = prefs; }
    // Told the payload of every clicked notification.
    void setTapHandler(std::function<void(const QString& payload)> handler);

    // Once: the time zone, then the facility ("Open" as its click action).
    // A time-zone failure logs "[LocalNotif] timezone init failed: <error>"
    // and goes on; a failure of the facility reaches the caller and leaves
    // the service uninitialised.
    QCoro::Task<void> init();
    bool isInitialized() const { return m_initialized; }
    // The zone scheduled notices are computed in (the system's, or UTC).
    QTimeZone timeZone() const { return m_zone; }

    // A general notice; without an id, one from the clock.
    QCoro::Task<void> show(QString title, QString body, QString payload, std::optional<qint64> id = std::nullopt);
    // The conversation's one notification (nothing for an empty id).
    QCoro::Task<void> showChatMessage(QString conversationId, QString title, QString body, QString payload);
    // Forgets the conversation's pending lines and removes its notification
    // and notification 0; failures are ignored.
    QCoro::Task<void> cancelConversation(QString conversationId);
    // Removes "notif_chat_msgs_<id>" from the preferences (read again from
    // disk first); failures are ignored.
    QCoro::Task<void> clearPendingChatMessages(QString conversationId);
    // Removes every general notice shown in this run (chats, live events,
    // pushes), so that none of them can be clicked under another account;
    // failures are ignored. The rest timer notices stay.
    QCoro::Task<void> cancelAccountNotices();

    // 31-bit FNV-1a over the UTF-16 code units (the empty text gives the
    // 32-bit start value).
    static qint64 stableNotificationId(const QString& text);
    // The id of a notice shown without one at msSinceEpoch.
    static int clockNotificationId(qint64 msSinceEpoch);

    // The rest countdown ("Riposo in corso"); the end time is not shown.
    QCoro::Task<void> showRestTimer(QDateTime restEndsAt, QString nextExercise);
    // "Riposo completato!" now; a failure is logged.
    QCoro::Task<void> showRestComplete(QString nextExercise);
    // "Riposo completato!" at `at`; a failure is logged and tried once more.
    QCoro::Task<void> scheduleRestComplete(QDateTime at, QString nextExercise);
    QCoro::Task<void> cancelRestTimer();
    QCoro::Task<void> cancelScheduledRestComplete();

    // Live workout activities do not exist on the desktop.
    void startWorkoutLive(const QJsonObject& plan);
    void cancelWorkoutLive();
    QList<QJsonObject> drainWorkoutLogs();

private:
    platform::NotificationCenter& center();
    QCoro::Task<void> showOn(const Channel& channel, qint64 id, QString title, QString body, QString payload);

    platform::NotificationCenter* m_center;
    core::Prefs* m_prefs;
    core::Clock* m_clock;
    bool m_initialized = false;
    QTimeZone m_zone = QTimeZone::utc();
    std::function<void(const QString&)> m_onTap;
    QObject* m_context = nullptr;  // connections to the facility
    QSet<qint64> m_generalIds;     // general notices shown in this run
};
