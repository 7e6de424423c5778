// The trainer's workout and split library: workouts, splits, their two folder
// trees, the backup document, the screenshot scan and the import of an
// outside gym program's XML export, and workouts the trainer trained.
#include "services/trainer_service.h"

#include "config/api_config.h"
#include "services/api_client.h"
#include "services/client_service_replies.h"
#include "services/trainer_service_errors.h"

#include <QRegularExpression>
#include <QUrl>
#include <stdexcept>

namespace cr = client_replies;

namespace trainer_library_detail {

// The key is present for an empty list too: no ids give {"folder_ids": []}, not an empty object.
QJsonObject folderIdsBody(const QStringList& folderIds) {
    return {{"folder_ids", QJsonArray::fromStringList(folderIds)}};
}

// A form query component: percent-encoded, spaces as "+".
QString formComponent(const QString& value) {
    // The order matters: a plus sign in the value has already become "%2B" when the encoded spaces
    // turn into "+", so the two stay apart. "Push A+B" becomes "Push%20A%2BB" and then
    // "Push+A%2BB".
    return QString::fromLatin1(QUrl::toPercentEncoding(value)).replace(QStringLiteral("%20"), QStringLiteral("+"));
}

// "type/subtype" with optional parameters, nothing that could end a header line.
void requireContentType(const QString& contentType) {
    // The pattern is static, so it is built once and reused by later calls. "image/png" and
    // "image/png; a=b" match; an empty text or a bare "png" has no slash between two names and
    // ends in std::invalid_argument.
    static const QRegularExpression shape(QStringLiteral(R"(^[A-Za-z0-9!#$&^_.+-]+/[A-Za-z0-9!#$&^_.+-]+(\s*;[^\r\n]*)?$)"));
    if (!shape.match(contentType).hasMatch())
        throw std::invalid_argument(QString(QStringLiteral("Invalid content type: ") + contentType).toStdString());
}

// A failure that carries no status code is shown as 0. With status 422 and the detail "No text
// found" the result is "scan failed status code of 422 — No text found"; without a detail it ends
// after the number.
QString scanFailureText(const http::HttpError& error) {
    QString text = QStringLiteral("scan failed status code of ") + QString::number(error.statusCode().value_or(0));
    if (const std::optional<QString> detail = trainer_errors::detailOf(error))
        text += QStringLiteral(" \u2014 ") + *detail;
    return text;
}

// Both uploads of this file go through here, so the part is called "file" in each. The content
// type is taken as it comes: the scan checks its caller's type beforehand, and the XML import
// passes a constant.
http::MultipartForm fileForm(QByteArray bytes, const QString& fileName, const QString& contentType) {
    http::MultipartForm form;
    form.files.append(http::FilePart{QStringLiteral("file"), fileName, std::move(bytes), contentType.toUtf8()});
    return form;
}

}  // namespace trainer_library_detail

namespace trainer_lib = trainer_library_detail;

// ---- Workouts ----

QCoro::Task<QList<QJsonObject>> TrainerService::getWorkouts() {
    // Like most methods here this is no coroutine itself: it starts the request and returns the
    // task of the reply helper, so a failure reaches the caller when that task is awaited.
    return cr::asObjectList(m_api.get(QStringLiteral("/api/trainer/workouts")));
}

QCoro::Task<QJsonObject> TrainerService::getWorkoutsOverview() {
    return cr::asObject(m_api.get(QStringLiteral("/api/trainer/workouts-overview")));
}

QCoro::Task<QJsonObject> TrainerService::createWorkout(const QJsonObject& body) {
    return cr::asObject(m_api.post(QStringLiteral("/api/trainer/workouts"), body));
}

QCoro::Task<void> TrainerService::updateWorkout(const QString& workoutId, const QJsonObject& body) {
    return cr::asNothing(m_api.put(ApiConfig::trainerWorkout(workoutId), body));
}

QCoro::Task<void> TrainerService::deleteWorkout(const QString& workoutId) {
    return cr::asNothing(m_api.del(ApiConfig::trainerWorkout(workoutId)));
}

// explained wraps the request before the reply is mapped, because it needs the HTTP error with its
// body. A refusal with a "detail" text, for example about the password, thus arrives as
// TrainerServiceError, and the count under "deleted" is read only from a successful reply.
QCoro::Task<int> TrainerService::deleteAllWorkouts(const QString& password) {
    return cr::mapped<int>(trainer_errors::explained(m_api.post(QStringLiteral("/api/trainer/workouts/delete-all"),
                                                                QJsonObject{{"password", password}})),
                           [](const http::HttpResponse& r) { return cr::countUnder(cr::objectBody(r), QStringLiteral("deleted")); });
}

QCoro::Task<void> TrainerService::completeScheduleEntry(const QJsonObject& body) {
    return cr::asNothing(m_api.post(QStringLiteral("/api/trainer/schedule/complete"), body));
}

// ---- Splits ----

QCoro::Task<QList<QJsonObject>> TrainerService::getSplits() {
    return cr::asObjectList(m_api.get(QStringLiteral("/api/trainer/splits")));
}

QCoro::Task<QJsonObject> TrainerService::createSplit(const QJsonObject& body) {
    return cr::asObject(m_api.post(QStringLiteral("/api/trainer/splits"), body));
}

QCoro::Task<void> TrainerService::updateSplit(const QString& splitId, const QJsonObject& body) {
    return cr::asNothing(m_api.put(ApiConfig::trainerSplit(splitId), body));
}

QCoro::Task<void> TrainerService::deleteSplit(const QString& splitId) {
    return cr::asNothing(m_api.del(ApiConfig::trainerSplit(splitId)));
}

// ---- Folder trees ----

QCoro::Task<QList<QJsonObject>> TrainerService::getWorkoutFolders() {
    return cr::asObjectList(m_api.get(QStringLiteral("/api/trainer/workout-folders")));
}

QCoro::Task<QJsonObject> TrainerService::createWorkoutFolder(const QJsonObject& body) {
    return cr::asObject(m_api.post(QStringLiteral("/api/trainer/workout-folders"), body));
}

QCoro::Task<void> TrainerService::updateWorkoutFolder(const QString& folderId, const QJsonObject& body) {
    return cr::asNothing(m_api.put(ApiConfig::trainerWorkoutFolder(folderId), body));
}

QCoro::Task<void> TrainerService::deleteWorkoutFolder(const QString& folderId) {
    return cr::asNothing(m_api.del(ApiConfig::trainerWorkoutFolder(folderId)));
}

// The workout is named by the path and the body carries just the ids, so the caller passes the
// complete list it wants to send; nothing is merged with earlier folders on this side.
// setSplitFolders works the same way for splits.
QCoro::Task<void> TrainerService::setWorkoutFolders(const QString& workoutId, const QStringList& folderIds) {
    return cr::asNothing(m_api.post(ApiConfig::trainerWorkoutFoldersForWorkout(workoutId), trainer_lib::folderIdsBody(folderIds)));
}

QCoro::Task<QList<QJsonObject>> TrainerService::getSplitFolders() {
    return cr::asObjectList(m_api.get(QStringLiteral("/api/trainer/split-folders")));
}

QCoro::Task<QJsonObject> TrainerService::createSplitFolder(const QJsonObject& body) {
    return cr::asObject(m_api.post(QStringLiteral("/api/trainer/split-folders"), body));
}

QCoro::Task<void> TrainerService::updateSplitFolder(const QString& folderId, const QJsonObject& body) {
    return cr::asNothing(m_api.put(ApiConfig::trainerSplitFolder(folderId), body));
}

QCoro::Task<void> TrainerService::deleteSplitFolder(const QString& folderId) {
    return cr::asNothing(m_api.del(ApiConfig::trainerSplitFolder(folderId)));
}

QCoro::Task<void> TrainerService::setSplitFolders(const QString& splitId, const QStringList& folderIds) {
    return cr::asNothing(m_api.post(ApiConfig::trainerSplitFoldersForSplit(splitId), trainer_lib::folderIdsBody(folderIds)));
}

// ---- Backup and imports ----

QCoro::Task<QJsonObject> TrainerService::exportLibrary() {
    // Gives the backup as a parsed object, the form importLibrary takes; exportLibraryDocument
    // fetches the same path as raw bytes.
    return cr::asObject(m_api.get(QStringLiteral("/api/trainer/library/export")));
}

QCoro::Task<QByteArray> TrainerService::exportLibraryDocument() {
    // The bytes are handed on as received, without passing through QJsonObject, which would lose
    // the key order and layout of the document.
    const http::BytesReply reply = co_await m_api.getBytes(QStringLiteral("/api/trainer/library/export"));
    co_return reply.bytes;
}

QCoro::Task<QJsonObject> TrainerService::importLibrary(const QJsonObject& backup) {
    return cr::asObject(m_api.post(QStringLiteral("/api/trainer/library/import"), backup));
}

// A coroutine, so its arguments are values: it goes on after the caller's expression has ended,
// and references could dangle by then. Failures come in three kinds: std::invalid_argument for the
// type, TrainerServiceError for an HTTP error, and whatever reading the reply throws.
QCoro::Task<QJsonObject> TrainerService::scanWorkoutScreenshot(QByteArray image, QString contentType, QString fileName) {
    // Comes first, so a malformed type stops the scan before the image is moved into the form and
    // before a request starts. As this is a coroutine, the exception surfaces when the task is
    // awaited.
    trainer_lib::requireContentType(contentType);
    QCoro::Task<http::HttpResponse> request = m_api.upload(
        QStringLiteral("/api/trainer/workouts/scan-screenshot"), trainer_lib::fileForm(std::move(image), fileName, contentType),
        kScanReceiveTimeoutMs);
    // Declared outside the try so that only the request is covered by the catch; an error while
    // reading the body below is not reported as a failed scan.
    http::HttpResponse response;
    try {
        // Only http::HttpError is turned into the scan text; other exceptions pass through
        // unchanged.
        response = co_await std::move(request);
    } catch (const http::HttpError& e) {
        throw TrainerServiceError(trainer_lib::scanFailureText(e));
    }
    QJsonObject workout = cr::objectBody(response);
    co_return workout;
}

// Builds the import's path with a query that holds only the options that matter: useAi true and
// skipExisting false add nothing, and with no items the "?" is left out too. The prefix "Push A"
// with useAi false gives "/api/trainer/workouts/import-evolution?only_prefix=Push+A&use_ai=false".
QString TrainerService::evolutionImportPath(const EvolutionImport& options) {
    QStringList items;
    // The prefix is free text, so it is encoded; a "&" inside it would otherwise start a new query
    // item.
    if (!options.prefixFilter.isEmpty()) items.append(QStringLiteral("only_prefix=") + trainer_lib::formComponent(options.prefixFilter));
    if (options.grouping && !options.grouping->isEmpty()) items.append(QStringLiteral("group_by=") + *options.grouping);
    if (!options.useAi) items.append(QStringLiteral("use_ai=false"));
    if (options.skipExisting) items.append(QStringLiteral("skip_existing=true"));
    const QString path = QStringLiteral("/api/trainer/workouts/import-evolution");
    return items.isEmpty() ? path : path + QLatin1Char('?') + items.join(QLatin1Char('&'));
}

// The options travel in the query and the form holds the file alone. The import has a receive
// time-out of its own, passed with the upload.
QCoro::Task<QJsonObject> TrainerService::importEvolutionXml(QByteArray file, QString fileName, EvolutionImport options) {
    return cr::asObject(m_api.upload(evolutionImportPath(options),
                                     trainer_lib::fileForm(std::move(file), fileName, QStringLiteral("application/xml")),
                                     kEvolutionImportReceiveTimeoutMs));
}
