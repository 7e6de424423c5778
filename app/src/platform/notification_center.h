#pragma once
// The desktop's notification facility as the program uses it: show or
// replace a notification under an integer id of ours, remove it, show one
// at a later moment, and hear which notification the user clicked.
//
// The program's facility is the freedesktop notification service on the
// session bus (platform/freedesktop_notifications.h); tests install a fake.

#include <QDateTime>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

namespace platform {

// One notification. The channel groups notifications where a desktop does
// (its id and its shown name); the sound is played where the desktop can.
struct LocalNotice {
    qint64 id = 0;
    QString title;
    QString body;
    QString payload;  // handed back when the notification is clicked
    QString channelId;
    QString channelName;
    QString sound;

    bool operator==(const LocalNotice&) const = default;
};

class NotificationCenter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~NotificationCenter() override;

    // Sets the facility up; defaultActionName names the click action where the
    // desktop shows one. A failure reaches the caller.
    virtual QCoro::Task<void> initialize(QString defaultActionName) = 0;
    // Shows notice, replacing a shown notification with the same id.
    virtual QCoro::Task<void> show(LocalNotice notice) = 0;
    // Shows notice at `at` (at once when that has passed), replacing a pending
    // one with the same id.
    virtual QCoro::Task<void> schedule(LocalNotice notice, QDateTime at) = 0;
    // Removes the notification with that id, shown or still pending.
    virtual QCoro::Task<void> cancel(qint64 id) = 0;

Q_SIGNALS:
    // The user clicked a notification: its payload.
    void tapped(const QString& payload);
};

// The process's facility (the freedesktop service); created on first use.
NotificationCenter& notificationCenter();

}  // namespace platform
