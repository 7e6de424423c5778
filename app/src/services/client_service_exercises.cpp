// Exercise catalogue, own exercises, statistics, body weight and progress photos.
#include "services/client_service.h"

#include "config/api_config.h"
#include "services/api_client.h"
#include "services/client_service_replies.h"

namespace cr = client_replies;

// Like the other methods here, this is a plain function and not a coroutine: it hands back the
// task that the reply helper makes from the request, so a failure reaches the caller through that
// task.
QCoro::Task<QList<QJsonObject>> ClientService::getExerciseLibrary() {
    return cr::asObjectList(m_api.get(QStringLiteral("/api/exercises")));
}

QCoro::Task<QJsonObject> ClientService::getExerciseDetails(const QString& category, const QString& period) {
    return cr::asObject(m_api.get(QStringLiteral("/api/client/exercise-details"), {{"category", category}, {"period", period}}));
}

QCoro::Task<QList<QJsonObject>> ClientService::getSharedExercises() {
    return cr::asObjectList(m_api.get(QStringLiteral("/api/client/shared-exercises")));
}

QCoro::Task<QJsonObject> ClientService::saveSharedExercise(const QString& exerciseId) {
    return cr::asObject(m_api.post(ApiConfig::clientSharedExerciseSave(exerciseId)));
}

// The parameters stand in alphabetical order, muscle before name, and all three are strings, so
// swapped arguments still compile. The body is built by key, which keeps its order independent of
// the signature.
QCoro::Task<QJsonObject> ClientService::createExercise(const QString& muscle, const QString& name, const QString& type) {
    return cr::asObject(
        m_api.post(QStringLiteral("/api/exercises"), QJsonObject{{"name", name}, {"muscle", muscle}, {"type", type}}));
}

// Two exercise ids take part: exerciseId goes into the path and names the exercise being changed,
// while catalogExerciseId travels in the body as the source of the video.
QCoro::Task<QJsonObject> ClientService::useCatalogVideo(const QString& exerciseId, const QString& catalogExerciseId) {
    return cr::asObject(m_api.post(ApiConfig::exerciseVideoFromCatalog(exerciseId),
                               QJsonObject{{"source_exercise_id", catalogExerciseId}}));
}

// The exercise name is sent exactly as given. The note and the context are optional extras,
// trimmed first so that text of blanks alone counts as absent: a note of three spaces leaves no
// "note" key, and " wide grip " is sent as "wide grip".
QCoro::Task<void> ClientService::requestCatalogExercise(const QString& contextName, const QString& exerciseName,
                                                        const QString& note) {
    QJsonObject body{{"exercise_name", exerciseName}};
    const QString trimmedNote = note.trimmed();
    const QString trimmedContext = contextName.trimmed();
    if (!trimmedNote.isEmpty()) body.insert(QStringLiteral("note"), trimmedNote);
    if (!trimmedContext.isEmpty()) body.insert(QStringLiteral("context_name"), trimmedContext);
    return cr::asNothing(m_api.post(QStringLiteral("/api/exercise-catalog-requests"), body));
}

QCoro::Task<void> ClientService::setExerciseVideoSource(const QString& source) {
    return cr::asNothing(m_api.patch(QStringLiteral("/api/client/me/settings/exercise-videos"), QJsonObject{{"source", source}}));
}

QCoro::Task<QJsonObject> ClientService::getStrengthProgress(const QString& period) {
    return cr::asObject(m_api.get(QStringLiteral("/api/client/strength-progress"), {{"period", period}}));
}

QCoro::Task<QJsonObject> ClientService::getWeightHistory(const QString& period) {
    return cr::asObject(m_api.get(QStringLiteral("/api/client/weight-history"), {{"period", period}}));
}

// The values travel in the query string of a POST without a body. The weight comes first and
// brings the "?", so the optional date has to be appended after it with "&". Without a date the
// parameter is left out.
QCoro::Task<QJsonObject> ClientService::logWeight(double weight, std::optional<QDate> date) {
    QString path = QStringLiteral("/api/client/log-weight?weight=") + weightText(weight);
    if (date) {
        // Zero padding gives the date a fixed width: month 3 and day 5 come out as "03-05".
        path += QStringLiteral("&weight_date=") +
                QString::asprintf("%04d-%02d-%02d", date->year(), date->month(), date->day());
    }
    return cr::asObject(m_api.post(path));
}

// The number is formatted by the same weightText helper as in logWeight, so both weights reach the
// backend in one notation.
QCoro::Task<QJsonObject> ClientService::setWeightGoal(double goalWeight) {
    return cr::asObject(m_api.post(QStringLiteral("/api/client/weight-goal?weight_goal=") + weightText(goalWeight)));
}

QCoro::Task<QJsonObject> ClientService::getPhysiquePhotos() {
    return cr::asObject(m_api.get(QStringLiteral("/api/physique/photos")));
}

QCoro::Task<void> ClientService::deletePhysiquePhoto(qint64 photoId) {
    return cr::asNothing(m_api.del(ApiConfig::physiquePhotoDelete(photoId)));
}
