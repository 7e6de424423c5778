#include "services/local_notification_service.h"

#include "core/log.h"

namespace {

struct NotificationState {
    bool initialized = false;
    QTimeZone zone = QTimeZone::utc();
};

NotificationState& state() {
    static NotificationState s;
    return s;
}

}  // namespace

QCoro::Task<void> LocalNotificationService::init() {
    NotificationState& s = state();
    if (s.initialized) co_return;
    s.initialized = true;
    try {
        const QTimeZone system = QTimeZone::systemTimeZone();
        if (!system.isValid()) throw std::runtime_error("the system time zone is unknown");
        s.zone = system;
    } catch (const std::exception& e) {
        core::logLine(QStringLiteral("[LocalNotif] timezone init failed: ") + QString::fromUtf8(e.what()));
    }
    co_return;
}

bool LocalNotificationService::isInitialized() {
    return state().initialized;
}

QTimeZone LocalNotificationService::timeZone() {
    return state().zone;
}
