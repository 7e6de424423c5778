/*
 * Works in two steps, each awaited before the next: the bytes go to storage, then the object path
 * that storage returned is posted to the exercise. An exception from either step reaches the
 * caller.
 */
#include "services/exercise_video_upload.h"

#include "config/api_config.h"
#include "services/api_client.h"
#include "services/client_service.h"
#include "services/client_service_replies.h"
#include "services/upload_service.h"

namespace exercise_video_detail {
QJsonObject completionBody(const DirectUploadResult& stored) { return {{"object_path", stored.objectPath}}; }
}  // namespace exercise_video_detail

// The api is held by reference and must outlive the task; the other arguments are taken by value,
// so they live as long as the coroutine.
QCoro::Task<QJsonObject> uploadExerciseVideoFile(ApiClient& api, QString exerciseId, QByteArray video,
                                                 QString fileName) {
    const ClientService::FileType type = ClientService::exerciseVideoFileType(fileName);
    UploadService uploads(api);
    QCoro::Task<DirectUploadResult> storing =
        uploads.uploadToStorage(std::move(video), type.contentType, type.extension, QStringLiteral("exercise_video"));
    const DirectUploadResult stored = co_await std::move(storing);
    const QJsonObject body = exercise_video_detail::completionBody(stored);
    QCoro::Task<QJsonObject> registering =
        client_replies::asObject(api.post(ApiConfig::exerciseVideoComplete(exerciseId), body));
    QJsonObject reply = co_await std::move(registering);
    co_return reply;
}
