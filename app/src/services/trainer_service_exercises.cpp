// The trainer's exercise catalogue: listing, the exercises of group courses,
// own exercises, their videos and reports of a wrong execution in a video.
#include "services/trainer_service.h"

#include "config/api_config.h"
#include "services/api_client.h"
#include "services/client_service_replies.h"
#include "services/exercise_video_upload.h"

namespace cr = client_replies;

namespace trainer_exercises_detail {

// Keeps the entries whose "type" is exactly "Course", in the order of the reply. An entry without
// a "type", or with "course" in lower case, does not match and is left out.
QList<QJsonObject> courseExercisesOf(const http::HttpResponse& r) {
    QList<QJsonObject> out;
    for (const QJsonObject& exercise : cr::objectsOf(cr::listBody(r), QStringLiteral("/api/exercises")))
        if (exercise.value(QLatin1String("type")) == QLatin1String("Course")) out.append(exercise);
    return out;
}

// The name is trimmed before the test, so no name and a name of blanks give the same body: "
// Squat " is sent as "Squat", while "   " leaves "learn_name" out altogether.
QJsonObject catalogVideoBody(const QString& catalogExerciseId, const std::optional<QString>& learnName) {
    QJsonObject body{{"source_exercise_id", catalogExerciseId}};
    const QString name = learnName.value_or(QString()).trimmed();
    if (!name.isEmpty()) body.insert(QStringLiteral("learn_name"), name);
    return body;
}

// The name, source and description are put in even when they are empty; "exercise_id" appears only
// when the report has one, so a report can name an exercise by its text alone.
QJsonObject executionReportBody(const TrainerService::ExecutionReport& report) {
    QJsonObject body{{"exercise_name", report.exerciseName}};
    if (report.exerciseId) body.insert(QStringLiteral("exercise_id"), *report.exerciseId);
    body.insert(QStringLiteral("source"), report.source);
    body.insert(QStringLiteral("description"), report.description);
    return body;
}

}  // namespace trainer_exercises_detail

namespace trainer_exr = trainer_exercises_detail;

QCoro::Task<QList<QJsonObject>> TrainerService::getExercises() {
    return cr::asObjectList(m_api.get(QStringLiteral("/api/trainer/exercises")));
}

// Asks the general exercise list, not the trainer's own path that getExercises uses, and narrows
// it on this side: courseExercisesOf runs on the response once it has arrived.
QCoro::Task<QList<QJsonObject>> TrainerService::getCourseExercises() {
    return cr::mapped<QList<QJsonObject>>(m_api.get(QStringLiteral("/api/exercises")), trainer_exr::courseExercisesOf);
}

QCoro::Task<QJsonObject> TrainerService::createExercise(const QJsonObject& body) {
    return cr::asObject(m_api.post(QStringLiteral("/api/exercises"), body));
}

QCoro::Task<void> TrainerService::updateExercise(const QString& exerciseId, const QJsonObject& body) {
    return cr::asNothing(m_api.put(ApiConfig::exercise(exerciseId), body));
}

QCoro::Task<void> TrainerService::deleteExercise(const QString& exerciseId) {
    return cr::asNothing(m_api.del(ApiConfig::exercise(exerciseId)));
}

// The arguments are taken by value and moved on, so a large video is not copied again on its way
// to the upload helper.
QCoro::Task<QJsonObject> TrainerService::uploadExerciseVideo(QString exerciseId, QByteArray video, QString fileName) {
    return uploadExerciseVideoFile(m_api, std::move(exerciseId), std::move(video), std::move(fileName));
}

// Sends no video bytes: exerciseId goes into the path as the exercise that gets the video,
// catalogExerciseId into the body as its source.
QCoro::Task<QJsonObject> TrainerService::useCatalogVideo(const QString& exerciseId, const QString& catalogExerciseId,
                                                         const std::optional<QString>& learnName) {
    return cr::asObject(m_api.post(ApiConfig::exerciseVideoFromCatalog(exerciseId),
                                   trainer_exr::catalogVideoBody(catalogExerciseId, learnName)));
}

QCoro::Task<void> TrainerService::reportExerciseExecution(const ExecutionReport& report) {
    return cr::asNothing(
        m_api.post(QStringLiteral("/api/trainer/exercise-execution-report"), trainer_exr::executionReportBody(report)));
}
