#pragma once
// Local (on-device) notifications. Initialised once per process at start-up:
// the time-zone data the scheduled notifications are computed in, then the
// notification facility itself.

#include <QString>
#include <QTimeZone>
#include <stdexcept>

#include <qcoro/qcorotask.h>

class LocalNotificationService {
public:
    // Once per process; later calls return at once. A time-zone failure logs
    // "[LocalNotif] timezone init failed: <error>" and goes on (UTC is used).
    static QCoro::Task<void> init();
    static bool isInitialized();
    // The zone notifications are scheduled in (the system's, or UTC).
    static QTimeZone timeZone();
};
