#pragma once
// A notification facility for tests: keeps the notifications on screen by
// id (showing an id again replaces it), the pending scheduled ones, every
// call in order, and can be told to fail.

#include "platform/notification_center.h"

#include <QList>
#include <QMap>

namespace testsupport {

class FakeNotificationCenter final : public platform::NotificationCenter {
    Q_OBJECT
public:
    QCoro::Task<void> initialize(QString defaultActionName) override;
    QCoro::Task<void> show(platform::LocalNotice notice) override;
    QCoro::Task<void> schedule(platform::LocalNotice notice, QDateTime at) override;
    QCoro::Task<void> cancel(qint64 id) override;

    // The next `times` calls of the kind ("initialize", "show", "schedule",
    // "cancel") throw std::runtime_error("<kind> refused").
    void failNext(const QString& kind, int times = 1) { m_failures[kind] += times; }
    // Clicks the notification shown under id.
    void click(qint64 id);

    QMap<qint64, platform::LocalNotice> shown;  // on screen, by id
    QMap<qint64, std::pair<platform::LocalNotice, QDateTime>> scheduled;
    QStringList calls;  // "show 12", "cancel 0", …
    int initializeCount = 0;
    QString defaultAction;

private:
    void maybeFail(const QString& kind);
    QMap<QString, int> m_failures;
};

}  // namespace testsupport
