// The staff's working shifts, their change requests and who may plan them.
#include "services/owner_service.h"

#include "config/api_config.h"
#include "services/api_client.h"
#include "services/client_service_replies.h"

namespace cr = client_replies;

namespace owner_shifts_detail {

// Plans the staff's shifts: reads a span of days, creates, changes, cancels and copies shifts,
// decides on requests and sets who may manage them. Changing and cancelling both go through this
// helper, which adds the scope as an encoded query, so the path given must not have a query yet.
// Apart from the requests, shiftTimeText turns a minute count into a clock time.
QString scoped(const QString& shiftPath, const QString& scope) {
    return shiftPath + QStringLiteral("?scope=") + http::encodeQueryComponent(scope);
}

QJsonObject decisionBody(bool approve, const std::optional<QString>& note) {
    QJsonObject body{{QStringLiteral("approve"), approve}};
    // An absent note and an empty one are treated alike and leave the key out. A note of spaces
    // only is not empty and is sent.
    if (note && !note->isEmpty()) body.insert(QStringLiteral("note"), *note);
    return body;
}

}  // namespace owner_shifts_detail

QCoro::Task<QJsonObject> OwnerService::getShiftsBundle(const QString& from, const QString& to) {
    return cr::asObject(
        m_api.get(QStringLiteral("/api/owner/shifts"), {{QStringLiteral("from"), from}, {QStringLiteral("to"), to}}));
}

// The status is fixed, so requests already decided are not asked for.
QCoro::Task<QJsonObject> OwnerService::getShiftRequests() {
    return cr::asObject(
        m_api.get(QStringLiteral("/api/owner/shifts/requests"), {{QStringLiteral("status"), QStringLiteral("pending")}}));
}

QCoro::Task<QJsonObject> OwnerService::createShift(const QJsonObject& shift) {
    return cr::asObject(m_api.post(QStringLiteral("/api/owner/shifts"), shift));
}

QCoro::Task<QJsonObject> OwnerService::updateShift(const QString& shiftId, const QJsonObject& changes,
                                                   const QString& scope) {
    return cr::asObject(m_api.put(owner_shifts_detail::scoped(ApiConfig::ownerShift(shiftId), scope), changes));
}

QCoro::Task<void> OwnerService::cancelShift(const QString& shiftId, const QString& scope) {
    return cr::asNothing(m_api.del(owner_shifts_detail::scoped(ApiConfig::ownerShift(shiftId), scope)));
}

// Sends both days as yyyy-MM-dd just as given, without moving them to the start of a week;
// choosing the right day is up to the caller.
QCoro::Task<QJsonObject> OwnerService::copyShiftWeek(const QDate& sourceWeekStart, const QDate& targetWeekStart) {
    return cr::asObject(m_api.post(QStringLiteral("/api/owner/shifts/copy-week"),
                                   QJsonObject{{QStringLiteral("source_week_start"), sourceWeekStart.toString(Qt::ISODate)},
                                               {QStringLiteral("target_week_start"), targetWeekStart.toString(Qt::ISODate)}}));
}

QCoro::Task<QJsonObject> OwnerService::decideShiftRequest(const QString& requestId, bool approve,
                                                          const std::optional<QString>& note) {
    return cr::asObject(
        m_api.post(ApiConfig::ownerShiftRequestDecide(requestId), owner_shifts_detail::decisionBody(approve, note)));
}

// One call both grants and withdraws the permission, depending on the flag.
QCoro::Task<void> OwnerService::setShiftPermission(const QString& memberId, bool canManageShifts) {
    return cr::asNothing(m_api.post(QStringLiteral("/api/owner/shifts/permissions"),
                                    QJsonObject{{QStringLiteral("member_id"), memberId},
                                                {QStringLiteral("can_manage_shifts"), canManageShifts}}));
}

QString OwnerService::shiftTimeText(int minuteOfDay) {
    constexpr int kDay = 24 * 60;
    // In C++ the remainder of a negative number is negative, so a day is added and the remainder
    // taken again. For -30 that gives -30, then 1410, shown as 23:30; 1500 gives 60, shown as
    // 01:00, and 1440 gives 00:00. Taking the remainder first also keeps the sum from overflowing.
    const int m = ((minuteOfDay % kDay) + kDay) % kDay;
    return QStringLiteral("%1:%2").arg(m / 60, 2, 10, QLatin1Char('0')).arg(m % 60, 2, 10, QLatin1Char('0'));
}
