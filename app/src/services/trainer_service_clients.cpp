// The trainer's clients and client records: workout log, upcoming workouts,
// assigned split, charts, notes, assessments, sharing a client with a
// colleague, assignments and answers to plan change requests.
#include "services/trainer_service.h"

#include "config/api_config.h"
#include "core/json.h"
#include "core/ordered_json.h"
#include "services/api_client.h"
#include "services/client_service_replies.h"

namespace cr = client_replies;

namespace trainer_clients_detail {

// The key "response_message" is left out when no message is given, while a given but empty one
// still goes out as "". So "rejected" without a message becomes {"decision": "rejected"}. The
// decision text is passed on unchecked, and a typo would only come to light in the backend's
// answer.
QJsonObject respondBody(const QString& decision, const std::optional<QString>& message) {
    QJsonObject body{{"decision", decision}};
    if (message) body.insert(QStringLiteral("response_message"), *message);
    return body;
}

// The null test has to come first, because objectBody expects an object and null is a normal
// answer here. An empty object is not null, so {} takes the second path and is not turned into
// "none".
std::optional<QJsonObject> nullOrObject(const http::HttpResponse& r) {
    if (r.data.isNull() || r.data.isUndefined()) return std::nullopt;
    return cr::objectBody(r);
}

}  // namespace trainer_clients_detail

namespace trainer_cli = trainer_clients_detail;

// Like the other methods here this is no coroutine itself: it builds path and body during the call
// and returns the helper's task. Request and reply errors therefore surface where the caller
// awaits that task.
QCoro::Task<QList<QJsonObject>> TrainerService::getDirectHireClients() {
    return cr::asObjectList(m_api.get(QStringLiteral("/api/trainer/direct-hire-clients")));
}

QCoro::Task<QJsonArray> TrainerService::getClientWorkoutLog(const QString& clientId) {
    // The query is glued onto the path as text, giving "?limit=30", so the path helper must return
    // a path without a query of its own.
    return cr::asList(m_api.get(ApiConfig::trainerClientWorkoutLog(clientId) + QStringLiteral("?limit=") +
                                QString::number(kClientWorkoutLogLimit)));
}

QCoro::Task<QList<QJsonObject>> TrainerService::getClientUpcomingWorkouts(const QString& clientId) {
    // Built the same way as the workout log's path, here ending in "?days=28". The window is
    // fixed, so callers can't ask for a longer one.
    return cr::asObjectList(m_api.get(ApiConfig::trainerClientUpcomingWorkouts(clientId) + QStringLiteral("?days=") +
                                      QString::number(kClientUpcomingDays)));
}

QCoro::Task<std::optional<QJsonObject>> TrainerService::getClientAssignedSplit(const QString& clientId) {
    // This path is put together by hand, so the id has to go through seg: a "/" inside it would
    // otherwise split it into two path segments. mapped hands the whole response to nullOrObject,
    // which can then tell null from an object.
    return cr::mapped<std::optional<QJsonObject>>(
        m_api.get(QStringLiteral("/api/trainer/clients/") + cr::seg(clientId) + QStringLiteral("/assigned-split")),
        trainer_cli::nullOrObject);
}

QCoro::Task<QJsonObject> TrainerService::getClientWeekStreak(const QString& clientId) {
    return cr::asObject(m_api.get(ApiConfig::trainerClientWeekStreak(clientId)));
}

QCoro::Task<QJsonObject> TrainerService::getClientDietConsistency(const QString& clientId) {
    // The period is fixed to a month, as in getClientWeightHistory, while the strength progress
    // request sends no period at all.
    return cr::asObject(m_api.get(ApiConfig::trainerClientDietConsistency(clientId) + QStringLiteral("?period=month")));
}

QCoro::Task<QJsonObject> TrainerService::getClientStrengthProgress(const QString& clientId) {
    return cr::asObject(m_api.get(ApiConfig::trainerClientStrengthProgress(clientId)));
}

QCoro::Task<QJsonObject> TrainerService::getClientWeightHistory(const QString& clientId) {
    return cr::asObject(m_api.get(ApiConfig::trainerClientWeightHistory(clientId) + QStringLiteral("?period=month")));
}

// ---- Notes and assessments ----

QCoro::Task<QJsonArray> TrainerService::getClientNotes(const QString& clientId) {
    return cr::asList(m_api.get(ApiConfig::trainerClientNotes(clientId)));
}

QCoro::Task<QJsonObject> TrainerService::saveClientNote(const QString& clientId, const QString& content,
                                                        const QString& title) {
    // Both texts are sent even when empty, so a note without a title carries "title": "". This
    // posts to the same path getClientNotes reads from.
    return cr::asObject(
        m_api.post(ApiConfig::trainerClientNotes(clientId), QJsonObject{{"title", title}, {"content", content}}));
}

QCoro::Task<void> TrainerService::deleteNote(const QString& noteId) {
    // The note's own id is enough; no client id takes part in the request.
    return cr::asNothing(m_api.del(ApiConfig::trainerNoteById(noteId)));
}

QCoro::Task<QJsonArray> TrainerService::getClientAssessments(const QString& clientId) {
    return cr::asList(m_api.get(ApiConfig::trainerClientAssessments(clientId)));
}

QCoro::Task<QJsonObject> TrainerService::createClientAssessment(const QString& clientId, const QJsonObject& data,
                                                                const QString& date) {
    // QJsonObject keeps its keys sorted, so form fields entered as "weight", "age" leave as "age",
    // "weight". Where the form's order matters, createClientAssessmentText has to be used.
    return cr::asObject(
        m_api.post(ApiConfig::trainerClientAssessments(clientId), QJsonObject{{"date", date}, {"data", data}}));
}

QCoro::Task<QJsonObject> TrainerService::updateAssessment(const QString& assessmentId, const QJsonObject& data) {
    // Only "data" is sent, so this call has no way to change the assessment's date.
    return cr::asObject(m_api.put(ApiConfig::trainerAssessmentById(assessmentId), QJsonObject{{"data", data}}));
}

QCoro::Task<QJsonObject> TrainerService::createClientAssessmentText(const QString& clientId, const QByteArray& dataJson,
                                                                    const QString& date) {
    // objectText takes values that are already JSON. The date is plain text and needs
    // json::compact to gain its quotes and escapes, while dataJson goes in as it is and must be
    // one complete, valid JSON value.
    const QByteArray body = json::objectText({{QStringLiteral("date"), json::compact(date)}, {QStringLiteral("data"), dataJson}});
    // The bytes are sent raw because a detour through QJsonObject would sort the keys again. A raw
    // body has no type of its own, hence the explicit content type.
    return cr::asObject(m_api.post(ApiConfig::trainerClientAssessments(clientId), http::Body::fromRaw(body, "application/json")));
}

QCoro::Task<QJsonObject> TrainerService::updateAssessmentText(const QString& assessmentId, const QByteArray& dataJson) {
    // Running dataJson through json::compact as well would send the form as one quoted string and
    // not as an object.
    const QByteArray body = json::objectText({{QStringLiteral("data"), dataJson}});
    return cr::asObject(m_api.put(ApiConfig::trainerAssessmentById(assessmentId), http::Body::fromRaw(body, "application/json")));
}

QCoro::Task<void> TrainerService::deleteAssessment(const QString& assessmentId) {
    return cr::asNothing(m_api.del(ApiConfig::trainerAssessmentById(assessmentId)));
}

// ---- Sharing a client with a colleague ----

QCoro::Task<QList<QJsonObject>> TrainerService::listGymColleagues() {
    return cr::asObjectList(m_api.get(QStringLiteral("/api/trainer/gym/colleagues")));
}

QCoro::Task<QList<QJsonObject>> TrainerService::listClientShares(const QString& clientId) {
    return cr::asObjectList(m_api.get(ApiConfig::trainerClientShares(clientId)));
}

QCoro::Task<void> TrainerService::grantClientShare(const QString& clientId, const QString& trainerId) {
    // The colleague's id travels in the body here but in the path when revoking. Both ids are
    // QStrings, so swapping the arguments compiles without a warning.
    return cr::asNothing(m_api.post(ApiConfig::trainerClientShares(clientId), QJsonObject{{"trainer_id", trainerId}}));
}

QCoro::Task<void> TrainerService::revokeClientShare(const QString& clientId, const QString& trainerId) {
    return cr::asNothing(m_api.del(ApiConfig::trainerClientShareRevoke(clientId, trainerId)));
}

// ---- Assignments and plan change requests ----

QCoro::Task<void> TrainerService::assignWorkout(const QJsonObject& body) {
    return cr::asNothing(m_api.post(QStringLiteral("/api/trainer/assign_workout"), body));
}

QCoro::Task<QJsonObject> TrainerService::assignSplit(const QJsonObject& body) {
    // toObject() returns an empty object for null, a list or plain text, so an odd reply does not
    // make a successful assignment look failed. A failed request still reaches the caller as an
    // error.
    return cr::mapped<QJsonObject>(m_api.post(QStringLiteral("/api/trainer/assign_split"), body),
                                   [](const http::HttpResponse& r) { return r.data.toObject(); });
}

QCoro::Task<QList<QJsonObject>> TrainerService::listPlanChangeRequests() {
    // The filter is part of the path, so only requests still waiting for an answer are asked for.
    return cr::asObjectList(m_api.get(QStringLiteral("/api/trainer/plan-change-requests?status=pending")));
}

QCoro::Task<QJsonObject> TrainerService::respondToPlanChangeRequest(qint64 requestId, const QString& decision,
                                                                    const std::optional<QString>& responseMessage) {
    // The id is a number, so its decimal digits can stand in the path without encoding.
    return cr::asObject(m_api.post(QStringLiteral("/api/trainer/plan-change-requests/") + QString::number(requestId) +
                                       QStringLiteral("/respond"),
                                   trainer_cli::respondBody(decision, responseMessage)));
}
