// The calls that store a file first: plan covers, exercise videos, progress
// photos, profile pictures, medical certificates and chat media.
#include "services/client_service.h"

#include "config/api_config.h"
#include "services/api_client.h"
#include "services/client_service_replies.h"
#include "services/exercise_video_upload.h"
#include "services/upload_service.h"

#include <stdexcept>

namespace cr = client_replies;

namespace {

QJsonObject storedObjectBody(const DirectUploadResult& stored) { return {{"object_path", stored.objectPath}}; }

QJsonObject physiqueBody(const DirectUploadResult& stored, const std::optional<QString>& title, const QString& photoDate,
                         const std::optional<QString>& category) {
    // photo_date is always in the body, while an unset title or category is left out and not sent
    // as null.
    QJsonObject body{{"object_path", stored.objectPath}};
    if (title) body.insert(QStringLiteral("title"), *title);
    body.insert(QStringLiteral("photo_date"), photoDate);
    if (category) body.insert(QStringLiteral("category"), *category);
    return body;
}

// The stored object is known by its path, so the name the user's file had travels beside it in a
// field of its own.
QJsonObject certificateBody(const DirectUploadResult& stored, const QString& fileName, const QString& expiryDate) {
    return {{"object_path", stored.objectPath}, {"original_filename", fileName}, {"expiration_date", expiryDate}};
}

// How a chat attachment is stored and announced.
struct ChatMediaClass {
    // Without the dot, as in "png"; it goes to storage and into the name of the file part.
    QString extension;
    // Sent as media_type_hint, and only for a file that storage took directly.
    QString hint;
    // The storage kind passed to uploadToStorage, not a form field.
    QString kind;
};

// The MIME type decides first, and the file name counts only when it is not image, video or audio.
// "image/png" with the name "a.bin" gives png, image, chat_image; "application/pdf" with
// "Report.PDF" gives pdf, document, chat_document.
ChatMediaClass classifyChatMedia(const QString& mimeType, const QString& fileName) {
    // Looks for an exact match in the table and otherwise takes the fallback, so "image/jpeg"
    // needs no entry to become "jpg".
    auto pick = [&mimeType](std::initializer_list<std::pair<const char*, const char*>> table, const char* fallback) {
        for (const auto& [mime, ext] : table)
            if (mimeType == QLatin1String(mime)) return QString::fromLatin1(ext);
        return QString::fromLatin1(fallback);
    };
    if (mimeType.startsWith(QLatin1String("image/")))
        return {pick({{"image/png", "png"}, {"image/gif", "gif"}, {"image/webp", "webp"}}, "jpg"), "image", "chat_image"};
    if (mimeType.startsWith(QLatin1String("video/")))
        return {pick({{"video/webm", "webm"}, {"video/quicktime", "mov"}}, "mp4"), "video", "chat_video"};
    if (mimeType.startsWith(QLatin1String("audio/"))) {
        // Two MIME names, audio/mpeg and audio/mp3, lead to the same extension.
        return {pick({{"audio/webm", "webm"}, {"audio/ogg", "ogg"}, {"audio/mpeg", "mp3"}, {"audio/mp3", "mp3"},
                      {"audio/wav", "wav"}},
                     "m4a"),
                "voice", "chat_audio"};
    }
    // The last dot counts, so "plan.tar.gz" gives "gz".
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // Both "notes" and "notes." are refused, since neither leaves any text after a dot to use as
    // the extension.
    if (dot < 0 || dot == fileName.size() - 1)
        throw std::invalid_argument(QString(QStringLiteral("Document filename needs an extension: ") + fileName).toStdString());
    return {fileName.mid(dot + 1).toLower(), QStringLiteral("document"), QStringLiteral("chat_document")};
}

// Builds one of two forms for the same endpoint. A directly stored file is named by its path, with
// the facts that the missing bytes would have shown; otherwise the bytes themselves go along as a
// file part. The fields after that are common to both.
http::MultipartForm chatMediaForm(const DirectUploadResult& stored, const QByteArray& bytes, const QString& mimeType,
                              const ChatMediaClass& media, const std::optional<QString>& receiverId,
                              const ClientService::MediaExtras& extras) {
    http::MultipartForm form;
    // Receiver and conversation are independent of each other here: each is added when set, and
    // the choice between them is left to the caller.
    if (receiverId) form.fields.append({QStringLiteral("receiver_id"), *receiverId});
    if (extras.conversationId) form.fields.append({QStringLiteral("conversation_id"), *extras.conversationId});
    if (stored.direct) {
        form.fields.append({QStringLiteral("object_path"), stored.objectPath});
        form.fields.append({QStringLiteral("media_type_hint"), media.hint});
        // The form holds no file in this case, so the size is taken from the bytes that were
        // uploaded.
        form.fields.append({QStringLiteral("file_size"), QString::number(bytes.size())});
        form.fields.append({QStringLiteral("mime_type"), mimeType});
    } else {
        // The part gets a neutral name such as "upload.jpg"; the user's own file name is not sent.
        form.files.append(http::FilePart{QStringLiteral("file"), QStringLiteral("upload.") + media.extension, bytes,
                                         mimeType.toUtf8()});
    }
    // Shortest form: 14 s stays "14", a voice note keeps its milliseconds ("3.456").
    if (extras.duration) form.fields.append({QStringLiteral("duration"), QString::number(*extras.duration, 'g', 12)});
    if (extras.content) form.fields.append({QStringLiteral("content"), *extras.content});
    if (extras.replyToMessageId) form.fields.append({QStringLiteral("reply_to_message_id"), *extras.replyToMessageId});
    return form;
}

}  // namespace

// The shared storing step for post and comment images, plan covers and profile pictures. The type
// comes from the file name alone, not from the bytes. The result has either direct set, with an
// objectPath, or a publicUrl to use instead, and each caller decides what it accepts.
QCoro::Task<DirectUploadResult> ClientService::storeImage(QByteArray bytes, QString fileName, QString kind) {
    const FileType type = imageFileType(fileName);
    UploadService uploads(m_api);
    QCoro::Task<DirectUploadResult> storing =
        uploads.uploadToStorage(std::move(bytes), type.contentType, type.extension, std::move(kind));
    DirectUploadResult stored = co_await std::move(storing);
    co_return stored;
}

// Returns a URL in both cases, but a directly stored cover has only a path at first and needs a
// second request to get one. m_api is used again after the first await, so the ClientService must
// outlive the task; the same holds for the other methods that store and then post.
QCoro::Task<QString> ClientService::uploadPlanCover(QByteArray bytes, QString fileName) {
    QCoro::Task<DirectUploadResult> storing = storeImage(bytes, fileName, QStringLiteral("plan_cover"));
    const DirectUploadResult stored = co_await std::move(storing);
    // The file already has its public URL, so there is nothing to register.
    if (!stored.direct) co_return QString(stored.publicUrl);

    QCoro::Task<QJsonObject> registering =
        cr::asObject(m_api.post(QStringLiteral("/api/uploads/plan-cover/complete"), storedObjectBody(stored)));
    const QJsonObject reply = co_await std::move(registering);
    const QJsonValue url = reply.value(QLatin1String("image_url"));
    // Text is taken as it is and a number is turned into text. A missing key, null or any other
    // type becomes an empty string and ends in the same error as an empty URL.
    const QString text = url.isString() ? url.toString() : (url.isDouble() ? QString::number(url.toDouble()) : QString());
    if (text.isEmpty()) throw UploadError(QStringLiteral("Cover upload did not return a URL"));
    co_return text;
}

// Only hands its arguments on; storing and registering an exercise video happen in
// uploadExerciseVideoFile.
QCoro::Task<QJsonObject> ClientService::uploadExerciseVideo(QString exerciseId, QByteArray bytes, QString fileName) {
    return uploadExerciseVideoFile(m_api, std::move(exerciseId), std::move(bytes), std::move(fileName));
}

QCoro::Task<QJsonObject> ClientService::uploadPhysiquePhotoBytes(QByteArray bytes, QString fileName, QString photoDate,
                                                                 std::optional<QString> category,
                                                                 std::optional<QString> title) {
    // Progress photos have their own file type rule, which is why this method does not go through
    // storeImage.
    const FileType type = physiquePhotoFileType(fileName);
    UploadService uploads(m_api);
    QCoro::Task<DirectUploadResult> storing =
        uploads.uploadToStorage(bytes, type.contentType, type.extension, QStringLiteral("physique"));
    // Storing has to finish first, because the registration body carries the path that comes back.
    const DirectUploadResult stored = co_await std::move(storing);
    QCoro::Task<QJsonObject> registering = cr::asObject(
        m_api.post(QStringLiteral("/api/physique/photo/complete"), physiqueBody(stored, title, photoDate, category)));
    QJsonObject reply = co_await std::move(registering);
    co_return reply;
}

// The same two steps as a progress photo, but with the common image types of storeImage and a body
// that holds only the path. The reply object is returned unchanged.
QCoro::Task<QJsonObject> ClientService::uploadProfilePicture(QByteArray bytes, QString fileName) {
    QCoro::Task<DirectUploadResult> storing = storeImage(bytes, fileName, QStringLiteral("profile_picture"));
    const DirectUploadResult stored = co_await std::move(storing);
    QCoro::Task<QJsonObject> registering =
        cr::asObject(m_api.post(QStringLiteral("/api/profile/picture/complete"), storedObjectBody(stored)));
    QJsonObject reply = co_await std::move(registering);
    co_return reply;
}

// fileName serves twice: it gives the type for storage, and it is sent as original_filename after
// the upload. It must therefore still be intact then and is not moved away.
QCoro::Task<QJsonObject> ClientService::uploadCertificate(QByteArray bytes, QString fileName, QString expiryDate) {
    const FileType type = certificateFileType(fileName);
    UploadService uploads(m_api);
    QCoro::Task<DirectUploadResult> storing =
        uploads.uploadToStorage(bytes, type.contentType, type.extension, QStringLiteral("medical_certificate"));
    const DirectUploadResult stored = co_await std::move(storing);
    QCoro::Task<QJsonObject> registering = cr::asObject(
        m_api.post(QStringLiteral("/api/medical/certificate/complete"), certificateBody(stored, fileName, expiryDate)));
    QJsonObject reply = co_await std::move(registering);
    co_return reply;
}

QCoro::Task<QJsonObject> ClientService::uploadMediaBytes(QByteArray bytes, QString fileName, QString mimeType,
                                                         std::optional<QString> receiverId, MediaExtras extras) {
    // Classified before anything is stored, so a document without an extension throws with no
    // upload made.
    const ChatMediaClass media = classifyChatMedia(mimeType, fileName);
    UploadService::Options options;
    options.thumbBytes = extras.thumbBytes;
    UploadService uploads(m_api);
    // The bytes are passed as a copy and not moved, because chatMediaForm needs them afterwards
    // for the size or the file part. The copy is cheap, as QByteArray shares its data. The content
    // type is the caller's mimeType, unchanged.
    QCoro::Task<DirectUploadResult> storing =
        uploads.uploadToStorage(bytes, mimeType, media.extension, media.kind, options);
    const DirectUploadResult stored = co_await std::move(storing);
    // The message is sent as a multipart form whether or not storage took the file, so one
    // endpoint serves both results.
    QCoro::Task<QJsonObject> sending = cr::asObject(m_api.upload(
        QStringLiteral("/api/messages/upload-media"), chatMediaForm(stored, bytes, mimeType, media, receiverId, extras)));
    QJsonObject reply = co_await std::move(sending);
    co_return reply;
}
