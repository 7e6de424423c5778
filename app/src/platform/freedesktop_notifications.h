#pragma once
// Notifications through the freedesktop notification service
// ("org.freedesktop.Notifications" on the session bus).
//
// The service hands out ids of its own; this keeps which of its ids shows
// each of our ids, so that showing an id again replaces the notification
// ("replaces_id") and cancelling closes it. A click on a notification
// ("ActionInvoked" with the "default" action) comes back as `tapped` with
// its payload. Scheduled notices wait on the clock and are shown when due.
//
// A desktop without the service (or without a session bus) gets one log
// line, "[LocalNotif] desktop notifications are off: …", and from then on
// every call does nothing; nothing is raised to the callers.

#include "platform/notification_center.h"

#include <QDBusConnection>
#include <QHash>
#include <QPointer>

#include <functional>
#include <optional>

namespace core {
class Clock;
class ClockTimer;
}  // namespace core

namespace platform {

class FreedesktopNotifications final : public NotificationCenter {
    Q_OBJECT
public:
    static constexpr const char* kService = "org.freedesktop.Notifications";
    static constexpr const char* kPath = "/org/freedesktop/Notifications";
    static constexpr const char* kInterface = "org.freedesktop.Notifications";

    // bus: the connection to talk on; service: the name that owns the
    // notification interface (tests run a service of their own). Timers of
    // scheduled notices run on clock (the process's when none).
    explicit FreedesktopNotifications(QDBusConnection bus = QDBusConnection::sessionBus(),
                                      QString service = QString::fromLatin1(kService), core::Clock* clock = nullptr,
                                      QObject* parent = nullptr);
    // Joins the bus join() gives on the first notice shown, not before: the
    // process's centre is made at start, and joining the session bus there
    // (or, on a desktop where none runs, starting one) held the program's
    // first window back. Taps are heard from the join on.
    using BusJoin = std::function<QDBusConnection()>;
    FreedesktopNotifications(BusJoin join, QString service, core::Clock* clock = nullptr, QObject* parent = nullptr);
    ~FreedesktopNotifications() override;

    QCoro::Task<void> initialize(QString defaultActionName) override;
    QCoro::Task<void> show(LocalNotice notice) override;
    QCoro::Task<void> schedule(LocalNotice notice, QDateTime at) override;
    QCoro::Task<void> cancel(qint64 id) override;

    // The service's id that currently shows our id (0: none).
    uint serviceIdOf(qint64 id) const { return m_serviceIds.value(id, 0); }
    bool isOff() const { return m_off; }
    bool hasJoinedBus() const { return !m_join; }

private Q_SLOTS:
    void onActionInvoked(uint serviceId, const QString& actionKey);
    void onNotificationClosed(uint serviceId, uint reason);

private:
    // Logs the first failure of the run; later ones stay quiet.
    void turnOff(const QString& why);
    // Joins the bus when that waits for the first notice; false when there is none.
    bool busReady();
    void listenForTaps();
    void forgetServiceId(uint serviceId);
    void closeOnService(uint serviceId);
    // Whether the service reads markup in bodies ("body-markup"): asked once.
    // A body is then escaped, so that a chat message is shown as written
    // (no link, no picture of its own); the title is always plain text.
    QCoro::Task<bool> bodyTakesMarkup();

    QDBusConnection m_bus;
    BusJoin m_join;  // set until the bus is joined
    QString m_service;
    core::Clock& clock() const;

    QPointer<core::Clock> m_clock;  // none: the process's clock at each use
    QString m_defaultActionName = QStringLiteral("Open");
    bool m_initialized = false;
    bool m_listening = false;
    bool m_off = false;
    std::optional<bool> m_bodyMarkup;  // the service's answer, once it gave one
    QHash<qint64, uint> m_serviceIds;    // our id -> the service's id
    QHash<uint, qint64> m_ourIds;        // the service's id -> our id
    QHash<uint, QString> m_payloads;     // the service's id -> payload
    QHash<qint64, core::ClockTimer*> m_scheduled;
    // Per id: shows sent, and the last of them a cancel came after.
    struct Shows {
        quint64 sent = 0;
        quint64 cancelledUpTo = 0;
    };
    QHash<qint64, Shows> m_shows;
};

}  // namespace platform
