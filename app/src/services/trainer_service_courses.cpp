// Group courses and their lessons, the owner's review of a course, and the
// appointment requests and unpaid appointments of the trainer's clients.
#include "services/trainer_service.h"

#include "config/api_config.h"
#include "core/json.h"
#include "models/date_range.h"
#include "services/api_client.h"
#include "services/client_service_replies.h"

namespace cr = client_replies;

namespace trainer_courses_detail {

// Here the key is present in both cases, with JSON null when there is no note, unlike respondBody
// and paymentBody, which drop an absent value.
QJsonObject noteBody(const std::optional<QString>& note) { return {{"note", json::orNull(note)}}; }

// Without a reason the request gets a default-made Body and not {"reason": null}. A reason that is
// given but empty still counts as given and is sent as "".
http::Body reasonBody(const std::optional<QString>& reason) {
    if (!reason) return {};
    return QJsonObject{{"reason", *reason}};
}

// An absent offer leaves "offer_id" out, so a payment without one is just {"method": ...}.
QJsonObject paymentBody(const QString& method, const std::optional<QString>& offerId) {
    QJsonObject body{{"method", method}};
    if (offerId) body.insert(QStringLiteral("offer_id"), *offerId);
    return body;
}

}  // namespace trainer_courses_detail

namespace trainer_crs = trainer_courses_detail;

// ---- Courses ----

QCoro::Task<QList<QJsonObject>> TrainerService::getCourses() {
    return cr::asObjectList(m_api.get(QStringLiteral("/api/trainer/courses")));
}

QCoro::Task<QJsonObject> TrainerService::getCorsiBundle(const QDate& from, const QDate& to) {
    // The dates go in as query parameters in the form wireDate gives them. Their order is not
    // checked, so the caller has to pass the earlier day as from.
    return cr::asObject(m_api.get(QStringLiteral("/api/trainer/corsi-bundle"), {{"from", wireDate(from)}, {"to", wireDate(to)}}));
}

QCoro::Task<QJsonObject> TrainerService::createCourse(const QJsonObject& body) {
    return cr::asObject(m_api.post(QStringLiteral("/api/trainer/courses"), body));
}

QCoro::Task<void> TrainerService::updateCourse(const QString& courseId, const QJsonObject& body) {
    // The reply's content is not handed back, so a caller that needs the stored course has to load
    // it again.
    return cr::asNothing(m_api.put(ApiConfig::trainerCourse(courseId), body));
}

QCoro::Task<void> TrainerService::deleteCourse(const QString& courseId) {
    return cr::asNothing(m_api.del(ApiConfig::trainerCourse(courseId)));
}

QCoro::Task<void> TrainerService::resubmitCourse(const QString& courseId) {
    return cr::asNothing(m_api.post(ApiConfig::trainerCourseResubmit(courseId)));
}

QCoro::Task<void> TrainerService::approveCourse(const QString& courseId) {
    // Approving and rejecting use the owner's paths, unlike the other calls here, so they belong
    // to an owner's session and not to a trainer's.
    return cr::asNothing(m_api.post(ApiConfig::ownerCourseApprove(courseId)));
}

QCoro::Task<void> TrainerService::rejectCourse(const QString& courseId, const std::optional<QString>& note) {
    return cr::asNothing(m_api.post(ApiConfig::ownerCourseReject(courseId), trainer_crs::noteBody(note)));
}

// ---- Lessons ----

QCoro::Task<QList<QJsonObject>> TrainerService::getCourseLessons(const QString& courseId) {
    return cr::asObjectList(m_api.get(ApiConfig::trainerCourseLessons(courseId)));
}

QCoro::Task<QJsonObject> TrainerService::scheduleLesson(const QString& courseId, const QJsonObject& body) {
    return cr::asObject(m_api.post(ApiConfig::trainerCourseSchedule(courseId), body));
}

QCoro::Task<QJsonObject> TrainerService::updateLesson(qint64 lessonId, const QJsonObject& body) {
    // Lessons are changed with PATCH, which by the HTTP standard means a partial change, while
    // updateCourse uses PUT. Keep the two verbs apart when copying one method from the other.
    return cr::asObject(m_api.patch(ApiConfig::trainerLessonUpdate(lessonId), body));
}

QCoro::Task<void> TrainerService::deleteLesson(qint64 lessonId) {
    // This shares its path with updateLesson, and only the HTTP method tells the two apart.
    // Cancelling is a separate POST with a path of its own.
    return cr::asNothing(m_api.del(ApiConfig::trainerLessonUpdate(lessonId)));
}

QCoro::Task<QJsonObject> TrainerService::completeLesson(qint64 lessonId, const QJsonObject& body) {
    return cr::asObject(m_api.post(ApiConfig::trainerLessonComplete(lessonId), body));
}

QCoro::Task<QJsonObject> TrainerService::cancelLesson(qint64 lessonId) {
    // The explicit empty object sends {} as the body, whereas resubmitCourse and approveCourse
    // post without a body argument.
    return cr::asObject(m_api.post(ApiConfig::trainerLessonCancel(lessonId), QJsonObject()));
}

QCoro::Task<QJsonObject> TrainerService::cancelFutureLessons(const QString& courseId, const QString& fromDate) {
    // fromDate is sent exactly as received, while getCorsiBundle formats its QDate values itself.
    // The caller must therefore supply text already in the backend's date format.
    return cr::asObject(
        m_api.post(ApiConfig::trainerCourseCancelFuture(courseId), QJsonObject{{"from_date", fromDate}}));
}

QCoro::Task<QList<QJsonObject>> TrainerService::getLessonAttendees(qint64 lessonId) {
    return cr::asObjectList(m_api.get(ApiConfig::trainerLessonAttendees(lessonId)));
}

// ---- Appointments ----

QCoro::Task<QList<QJsonObject>> TrainerService::getPendingAppointments() {
    return cr::asObjectList(m_api.get(QStringLiteral("/api/trainer/appointments/pending")));
}

QCoro::Task<QList<QJsonObject>> TrainerService::getUnpaidAppointments() {
    return cr::asObjectList(m_api.get(QStringLiteral("/api/trainer/appointments/unpaid")));
}

QCoro::Task<QJsonObject> TrainerService::acceptAppointment(const QString& appointmentId) {
    return cr::asObject(m_api.post(ApiConfig::trainerAcceptAppointment(appointmentId)));
}

QCoro::Task<QJsonObject> TrainerService::declineAppointment(const QString& appointmentId,
                                                            const std::optional<QString>& reason) {
    // The optional reason becomes either an object or an empty body in reasonBody, so this single
    // call covers both cases.
    return cr::asObject(m_api.post(ApiConfig::trainerDeclineAppointment(appointmentId), trainer_crs::reasonBody(reason)));
}

QCoro::Task<QJsonObject> TrainerService::recordAppointmentPayment(const QString& appointmentId, const QString& method,
                                                                  const std::optional<QString>& offerId,
                                                                  const std::optional<QString>& idempotencyKey) {
    // paymentBody returns a fresh object, so the key can be added to it without touching anything
    // the caller holds.
    QJsonObject body = trainer_crs::paymentBody(method, offerId);
    // The key comes from the caller because one made here would differ on each call, and a
    // repeated payment would then look like a second one. With key "k1", the first try and its
    // retry both carry "idempotency_key": "k1". Without a key the field is left out and nothing in
    // the body links the two.
    if (idempotencyKey) body.insert(QStringLiteral("idempotency_key"), *idempotencyKey);
    return cr::asObject(m_api.post(ApiConfig::recordAppointmentPayment(appointmentId), body));
}
