// Group courses and lessons as a client books them, waiting lists, and the
// bookable facilities with their slots.
#include "services/client_service.h"

#include "config/api_config.h"
#include "services/api_client.h"
#include "services/client_service_replies.h"

namespace cr = client_replies;

namespace {

// Sends the requests for course lessons, waiting lists and facility bookings. Methods build their
// path from the helpers below, from ApiConfig or from a literal, then pass the m_api call to a cr
// helper that yields a list, an object or nothing. Both booking lists share this constant query,
// so changing it affects courses and facilities alike. Slots, bookings and enrolments are not
// cached.
const http::QueryParameters kUpcomingOnly{{QStringLiteral("include_past"), QStringLiteral("false")}};

// The action is joined without escaping, so it must be a fixed word; the entry id goes through
// cr::seg.
QString waitlistPath(const QString& entryId, const char* action) {
    return QStringLiteral("/api/waitlist/") + cr::seg(entryId) + QLatin1Char('/') + QLatin1String(action);
}

QString facilityPath(const QString& facilityId, const char* action) {
    return QStringLiteral("/api/client/facility/") + cr::seg(facilityId) + QLatin1Char('/') + QLatin1String(action);
}

}  // namespace

// ---- Courses and lessons ----

QCoro::Task<QJsonArray> ClientService::getGymCourseLessons(const QString& fromDate, const QString& toDate) {
    // Both dates are sent even when empty, and neither their format nor their order is checked
    // here.
    return cr::asList(m_api.get(QStringLiteral("/api/client/gym/course-lessons"),
                                {{QStringLiteral("from_date"), fromDate}, {QStringLiteral("to_date"), toDate}}));
}

QCoro::Task<QJsonObject> ClientService::getCourseDetail(const QString& courseId, qint64 lessonId) {
    return cr::asObject(m_api.get(ApiConfig::clientCourseDetail(courseId),
                                  {{QStringLiteral("lesson_id"), QString::number(lessonId)}}));
}

QCoro::Task<QJsonObject> ClientService::getLesson(qint64 lessonId) {
    return cr::asObject(m_api.get(ApiConfig::clientLesson(lessonId)));
}

// Enrolling, cancelling and reconfirming post no body; the lesson id in the path says everything.
QCoro::Task<QJsonObject> ClientService::enrollInLesson(qint64 lessonId) {
    return cr::asObject(m_api.post(ApiConfig::lessonEnroll(lessonId)));
}

QCoro::Task<QJsonObject> ClientService::cancelLessonEnrollment(qint64 lessonId) {
    return cr::asObject(m_api.post(ApiConfig::lessonCancelEnrollment(lessonId)));
}

QCoro::Task<QJsonObject> ClientService::reconfirmLesson(qint64 lessonId) {
    return cr::asObject(m_api.post(ApiConfig::lessonReconfirm(lessonId)));
}

QCoro::Task<QJsonObject> ClientService::acceptWaitlistSpot(const QString& entryId) {
    return cr::asObject(m_api.post(waitlistPath(entryId, "accept")));
}

QCoro::Task<QJsonObject> ClientService::declineWaitlistSpot(const QString& entryId) {
    return cr::asObject(m_api.post(waitlistPath(entryId, "decline")));
}

QCoro::Task<QJsonArray> ClientService::getMyCourseBookings() {
    return cr::asList(m_api.get(QStringLiteral("/api/client/my-course-bookings"), kUpcomingOnly));
}

// ---- Facilities ----

QCoro::Task<QJsonArray> ClientService::getFacilityActivityTypes() {
    return cr::asList(m_api.get(QStringLiteral("/api/client/facility/activity-types")));
}

QCoro::Task<QJsonArray> ClientService::getFacilitiesForType(const QString& activityTypeId) {
    // Here the id is that of an activity type and comes after "facilities". facilityPath puts a
    // facility's id directly after "facility", so it doesn't fit.
    return cr::asList(m_api.get(QStringLiteral("/api/client/facility/facilities/") + cr::seg(activityTypeId)));
}

QCoro::Task<QJsonArray> ClientService::getFacilitySlots(const QString& facilityId, const QString& date) {
    return cr::asList(m_api.get(facilityPath(facilityId, "available-slots"), {{QStringLiteral("date"), date}}));
}

// All three parameters are strings, so swapped arguments still compile. The order is date,
// facility, start time, which differs from the order in the body.
QCoro::Task<QJsonObject> ClientService::bookFacility(const QString& date, const QString& facilityId,
                                                     const QString& startTime) {
    return cr::asObject(m_api.post(QStringLiteral("/api/client/facility/bookings"),
                                   QJsonObject{{"facility_id", facilityId}, {"date", date}, {"start_time", startTime}}));
}

QCoro::Task<void> ClientService::cancelFacilityBooking(const QString& bookingId) {
    // An empty JSON object is sent as the body, whereas the lesson calls pass none.
    return cr::asNothing(m_api.post(QStringLiteral("/api/client/facility/bookings/") + cr::seg(bookingId) +
                                        QStringLiteral("/cancel"),
                                    QJsonObject()));
}

// Shares its path with bookFacility; GET lists the bookings and POST creates one.
QCoro::Task<QJsonArray> ClientService::getMyFacilityBookings() {
    return cr::asList(m_api.get(QStringLiteral("/api/client/facility/bookings"), kUpcomingOnly));
}
