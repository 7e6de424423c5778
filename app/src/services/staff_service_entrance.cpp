// The desk's entrance: today's check-ins, manual check-ins, turnstiles and day passes.
#include "services/staff_service.h"

#include "services/api_client.h"
#include "services/client_service_replies.h"

namespace cr = client_replies;

// Covers what the desk does at the door by turning calls into requests through m_api, with the
// reply helper fixing the shape the caller receives. It keeps no state of its own, so a list
// fetched before a check-in or a new day pass has to be fetched again to show it.
QCoro::Task<QJsonObject> StaffService::getCheckinsToday(std::optional<int> limit) {
    QString path = QStringLiteral("/api/staff/checkins/today");
    // Tests whether a limit was given, not its value: 20 yields "?limit=20", 0 still yields
    // "?limit=0", and no limit leaves the path bare.
    if (limit) path += QStringLiteral("?limit=") + QString::number(*limit);
    return cr::asObject(m_api.get(path));
}

QCoro::Task<QJsonObject> StaffService::checkIn(const QString& memberId) {
    return cr::asObject(m_api.post(QStringLiteral("/api/staff/checkin"), QJsonObject{{"member_id", memberId}}));
}

QCoro::Task<QJsonObject> StaffService::getTurnstiles() {
    return cr::asObject(m_api.get(QStringLiteral("/api/kiosk/turnstiles")));
}

QCoro::Task<QJsonObject> StaffService::openTurnstile(const QString& deviceId) {
    return cr::asObject(m_api.post(QStringLiteral("/api/kiosk/turnstiles/open"), QJsonObject{{"device_id", deviceId}}));
}

// The list sits under "entries" in the reply, unlike the visitor search, whose reply is read as a
// list itself.
QCoro::Task<QList<QJsonObject>> StaffService::getDayPassesToday() {
    return cr::asObjectsUnder(m_api.get(QStringLiteral("/api/staff/day-pass/today")), QStringLiteral("entries"));
}

QCoro::Task<QJsonObject> StaffService::getDayPassConfig() {
    return cr::asObject(m_api.get(QStringLiteral("/api/staff/day-pass/config")));
}

QCoro::Task<QJsonObject> StaffService::createDayPass(const QJsonObject& pass) {
    return cr::asObject(m_api.post(QStringLiteral("/api/staff/day-pass"), pass));
}

QCoro::Task<QList<QJsonObject>> StaffService::searchDayVisitors(const QString& query) {
    return cr::asObjectList(m_api.get(QStringLiteral("/api/staff/day-pass/visitors"), {{QStringLiteral("q"), query}}));
}
