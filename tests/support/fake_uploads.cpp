/*
 * Imitates signed-URL object storage in memory for uploads, public downloads and chat media. A
 * client asks for a signed URL, PUTs the bytes with the token it received, then calls a completing
 * route or sends a chat message naming the object; two multipart routes store the bytes in one
 * step instead. Every handler shares one UploadStore, where an object's key is
 * "bucket/owner/file". Routes that hand out an "object_path" leave the bucket off, so a later
 * route has to put the same bucket in front to find the object.
 */
#include "support/fake_uploads.h"

#include "support/fake_chat.h"
#include "support/fake_gym.h"
#include "support/demo_exercise_clip.h"

#include <QHash>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QUuid>
#include <memory>

namespace fake {

namespace {

struct StoredUpload {
    QByteArray bytes;
    QByteArray contentType;
};

// Lives as long as the route handlers that share it. Issuing a URL adds just a token; the object
// appears once its bytes arrive, so completing routes can tell an issued upload from a finished
// one.
struct UploadStore {
    QHash<QString, QString> pendingTokens;  // token -> "bucket/owner/file" it may write
    QHash<QString, StoredUpload> objects;   // "bucket/owner/file" -> bytes
};

// Several kinds share a bucket, for example all four chat kinds use "chat-media". An unknown kind
// gives an empty string, which the callers turn into a 403.
QString uploadBucketFor(const QString& kind) {
    static const QHash<QString, QString> buckets{
        {"profile_picture", "avatars"},       {"community_post", "community"},
        {"community_video", "community"},     {"chat_image", "chat-media"},
        {"chat_video", "chat-media"},         {"chat_audio", "chat-media"},
        {"chat_document", "chat-media"},      {"exercise_video", "exercise-videos"},
        {"physique", "progress-photos"},      {"medical_certificate", "medical-certificates"},
        {"plan_cover", "plan-covers"},        {"course_music", "course-media"},
        {"course_trailer", "course-media"},
    };
    return buckets.value(kind);
}

// Builds URLs from the Host header, so they lead back to the host and port the client used for
// this request. The fallback has no port.
QString uploadOrigin(const RecordedRequest& request) {
    return QStringLiteral("http://") + QString::fromLatin1(request.header("host").value_or("127.0.0.1"));
}

// Two 64-bit random numbers in hex. Leading zeros are not padded, so the length varies up to 32
// characters and must not be relied on.
QString uploadToken() {
    return QString::number(QRandomGenerator::global()->generate64(), 16) +
           QString::number(QRandomGenerator::global()->generate64(), 16);
}

// The owner has to stay a single path segment, since the storage routes match exactly bucket,
// owner and file. An id "a/b" becomes "a_b"; with its slash the URL would have one segment too
// many.
QString uploadOwnerSegment(const GymCall& call) {
    QString owner = call.account ? call.account->userId : QStringLiteral("anonymous");
    return owner.replace(QLatin1Char('/'), QLatin1Char('_'));
}

// The parts of a multipart/form-data body by name (the last of a repeated name).
QHash<QString, FormPart> parseUploadForm(const RecordedRequest& request) {
    QHash<QString, FormPart> parts;
    for (const FormPart& part : request.multipartParts()) parts.insert(part.name, part);
    return parts;
}

}  // namespace

// Handlers that change accounts or send messages also capture the gym by reference, so it must
// outlive its routes.
void addUploadRoutes(FakeGym& gym) {
    auto store = std::make_shared<UploadStore>();

    gym.route("POST", "/api/uploads/signed-url", [store](const GymCall& call) {
        const QJsonObject body = call.request.jsonObject();
        const QString kind = body.value("kind").toString();
        const QString ext = body.value("ext").toString();
        if (kind.isEmpty() || ext.isEmpty()) return Reply::detail(422, QStringLiteral("kind and ext are required"));
        const QString bucket = uploadBucketFor(kind);
        if (bucket.isEmpty()) return Reply::detail(403, QStringLiteral("Tipo di caricamento non consentito"));
        const QString origin = uploadOrigin(call.request);
        const QString name = QUuid::createUuid().toString(QUuid::Id128);
        // The extension is expected without its dot: "jpg" gives "owner/name.jpg", with the 32 hex
        // digits of a UUID as the name.
        const QString objectPath = uploadOwnerSegment(call) + QLatin1Char('/') + name + QLatin1Char('.') + ext;
        const QString token = uploadToken();
        // Ties the token to one full key, so it cannot be used to write any other object.
        store->pendingTokens.insert(token, bucket + QLatin1Char('/') + objectPath);
        QJsonObject reply{
            {"upload_url", QString(origin + "/storage/v1/object/upload/sign/" + bucket + "/" + objectPath + "?token=" + token)},
            {"object_path", objectPath},
            {"public_url", QString(origin + "/storage/v1/object/public/" + bucket + "/" + objectPath)},
            {"bucket", bucket},
            {"thumb_upload_url", QJsonValue::Null},
            {"thumb_public_url", QJsonValue::Null}};
        if (body.value("with_thumb").toBool()) {
            // Reuses the name of the main file with "_thumb.jpg" added, which lets the download
            // route work out the cover from a video's name. It is an object of its own, so it
            // needs a second token.
            const QString thumbPath = uploadOwnerSegment(call) + QLatin1Char('/') + name + QStringLiteral("_thumb.jpg");
            const QString thumbToken = uploadToken();
            store->pendingTokens.insert(thumbToken, bucket + QLatin1Char('/') + thumbPath);
            reply.insert("thumb_upload_url",
                         QString(origin + "/storage/v1/object/upload/sign/" + bucket + "/" + thumbPath + "?token=" + thumbToken));
            reply.insert("thumb_public_url", QString(origin + "/storage/v1/object/public/" + bucket + "/" + thumbPath));
        }
        return Reply::json(reply);
    });

    gym.route(
        "PUT", "/storage/v1/object/upload/sign/:bucket/:owner/:file",
        [store](const GymCall& call) {
            const QString key = call.param("bucket") + '/' + call.param("owner") + '/' + call.param("file");
            const QString token = call.request.queryValue(QStringLiteral("token")).value_or(QString());
            // An unknown or missing token looks up an empty string, which never equals the key
            // because the key always contains two slashes.
            if (store->pendingTokens.value(token) != key) return Reply::json(QJsonObject{{"error", "invalid signature"}}, 403);
            const QByteArray length = call.request.header("content-length").value_or(QByteArray());
            // A missing or unreadable length counts as 0, so it passes only with an empty body.
            if (length.toLongLong() != call.request.body.size())
                return Reply::json(QJsonObject{{"error", "content length mismatch"}}, 400);
            store->objects.insert(key, StoredUpload{call.request.body,
                                                    call.request.header("content-type").value_or("application/octet-stream")});
            return Reply::json(QJsonObject{{"Key", key}});
        },
        GymAccess::open);

    gym.route(
        "GET", "/storage/v1/object/public/:bucket/:owner/:file",
        [store](const GymCall& call) {
            const QString key = call.param("bucket") + '/' + call.param("owner") + '/' + call.param("file");
            // Tries the exact key first, then the cover of a video, then the built-in exercise
            // clips, and answers 404 if none fits. A stored object therefore wins over both
            // fallbacks.
            auto it = store->objects.constFind(key);
            // A chat video's poster: "<video>.thumb.jpg" is the cover stored beside it.
            if (it == store->objects.constEnd() && call.param("file").endsWith(QLatin1String(".thumb.jpg"))) {
                // Cuts the ten characters of ".thumb.jpg", then everything from the first dot:
                // "abc.mp4.thumb.jpg" becomes "abc.mp4" and then "abc_thumb.jpg". This works
                // because generated names contain no dot before the extension.
                const QString video = call.param("file").chopped(10);
                const QString cover = video.section(QLatin1Char('.'), 0, 0) + QStringLiteral("_thumb.jpg");
                it = store->objects.constFind(call.param("bucket") + '/' + call.param("owner") + '/' + cover);
            }
            // The "catalog" owner needs no upload: its clips are produced from the file name when
            // asked for.
            if (it == store->objects.constEnd() && call.param("bucket") == QLatin1String("exercise-videos") &&
                call.param("owner") == QLatin1String("catalog"))
                return Reply::text(demoExerciseClip(call.param("file")), 200, "video/x-yuv4mpeg");
            if (it == store->objects.constEnd()) return Reply::json(QJsonObject{{"error", "not found"}}, 404);
            return Reply::text(it->bytes, 200, it->contentType);
        },
        GymAccess::open);

    // A plan cover stored through a signed URL: its public address.
    gym.route("POST", "/api/uploads/plan-cover/complete", [store](const GymCall& call) {
        const QString objectPath = call.request.jsonObject().value("object_path").toString();
        const QString key = QStringLiteral("plan-covers/") + objectPath;
        // Requires bytes already stored in "plan-covers", so a URL that was issued but never used,
        // or an object uploaded as another kind, gets 404.
        if (objectPath.isEmpty() || !store->objects.contains(key))
            return Reply::detail(404, QStringLiteral("Oggetto non trovato"));
        return Reply::json(QJsonObject{
            {"image_url", QString(uploadOrigin(call.request) + "/storage/v1/object/public/" + key)}});
    });

    // A profile picture stored through a signed URL becomes the account's picture.
    gym.route("POST", "/api/profile/picture/complete", [store, &gym](const GymCall& call) {
        const QString objectPath = call.request.jsonObject().value("object_path").toString();
        const QString key = QStringLiteral("avatars/") + objectPath;
        if (objectPath.isEmpty() || !store->objects.contains(key))
            return Reply::detail(404, QStringLiteral("Oggetto non trovato"));
        const QString url = uploadOrigin(call.request) + QStringLiteral("/storage/v1/object/public/") + key;
        if (GymAccount* a = gym.accountById(call.account->userId)) a->profilePicture = url;
        return Reply::json(QJsonObject{{"profile_picture", url}});
    });

    // A chat photo, video, voice note or document: stored (or named by its
    // stored object), then sent as a message like POST /api/messages/send.
    gym.route("POST", "/api/messages/upload-media", [store, &gym](const GymCall& call) {
        const auto parts = parseUploadForm(call.request);
        // A missing part reads as an empty string, so code that must tell missing from empty
        // checks parts.contains as well.
        const auto field = [&parts](const char* name) { return QString::fromUtf8(parts.value(QLatin1String(name)).bytes); };
        QJsonObject body;
        // Copies only the parts that were sent, so the chat code sees an absent field as absent
        // and not as empty text.
        for (const char* name : {"receiver_id", "conversation_id", "content", "reply_to_message_id"})
            if (parts.contains(QLatin1String(name))) body.insert(QLatin1String(name), field(name));
        if (parts.contains(QStringLiteral("duration"))) {
            bool ok = false;
            const double seconds = field("duration").toDouble(&ok);
            if (!ok || seconds < 0) return Reply::detail(422, QStringLiteral("Durata non valida"));
            body.insert(QStringLiteral("duration"), seconds);
        }
        QString objectPath = field("object_path");
        QString mime = field("mime_type");
        QString hint = field("media_type_hint");
        qint64 size = field("file_size").toLongLong();
        if (!objectPath.isEmpty()) {
            const auto stored = store->objects.constFind(QStringLiteral("chat-media/") + objectPath);
            if (stored == store->objects.constEnd()) return Reply::detail(404, QStringLiteral("Oggetto non trovato"));
            // The form must state the exact byte count. A missing "file_size" reads as 0 and fails
            // for any object that has content. Type and hint are taken from the form on this path.
            if (size != stored->bytes.size()) return Reply::detail(422, QStringLiteral("Dimensione non corrispondente"));
        } else {
            const auto file = parts.constFind(QStringLiteral("file"));
            if (file == parts.constEnd() || file->bytes.isEmpty()) return Reply::detail(422, QStringLiteral("file mancante"));
            // Takes what follows the last dot, so "a.b.pdf" gives "pdf"; a name without a dot is
            // used whole.
            const QString ext = file->filename.section(QLatin1Char('.'), -1);
            objectPath = uploadOwnerSegment(call) + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::Id128) + QLatin1Char('.') + ext;
            store->objects.insert(QStringLiteral("chat-media/") + objectPath, StoredUpload{file->bytes, file->contentType});
            mime = QString::fromUtf8(file->contentType);
            size = file->bytes.size();
            // On this path the hint follows the part's content type and replaces the one sent.
            // Audio is called "voice", and anything not image, video or audio, such as
            // "application/pdf", becomes "document".
            hint = mime.startsWith(QLatin1String("image/"))   ? QStringLiteral("image")
                   : mime.startsWith(QLatin1String("video/")) ? QStringLiteral("video")
                   : mime.startsWith(QLatin1String("audio/")) ? QStringLiteral("voice")
                                                              : QStringLiteral("document");
        }
        body.insert(QStringLiteral("media_type"), hint);
        body.insert(QStringLiteral("mime_type"), mime);
        // JSON numbers are doubles, which hold byte counts exactly up to 2^53.
        body.insert(QStringLiteral("file_size"), double(size));
        body.insert(QStringLiteral("file_url"), QString(QStringLiteral("/storage/v1/object/public/chat-media/") + objectPath));
        // Receiver and conversation are not checked here; that is left to the chat. The bytes are
        // already stored by now, so they remain even if the message is refused.
        return gym.chat().sendAs(*call.account, body);
    });

    // Stores a file of any known kind in one request, with no token. The object can be downloaded
    // at once, and its "object_path" suits the completing routes just like one from a signed
    // upload.
    gym.route("POST", "/api/uploads/multipart", [store](const GymCall& call) {
        const auto parts = parseUploadForm(call.request);
        const QString kind = QString::fromUtf8(parts.value(QStringLiteral("kind")).bytes);
        const auto file = parts.constFind(QStringLiteral("file"));
        if (kind.isEmpty() || file == parts.constEnd())
            return Reply::detail(422, QStringLiteral("kind and file are required"));
        const QString bucket = uploadBucketFor(kind);
        if (bucket.isEmpty()) return Reply::detail(403, QStringLiteral("Tipo di caricamento non consentito"));
        const QString ext = file->filename.section(QLatin1Char('.'), -1);
        const QString objectPath = uploadOwnerSegment(call) + QLatin1Char('/') +
                                   QUuid::createUuid().toString(QUuid::Id128) + QLatin1Char('.') + ext;
        store->objects.insert(bucket + QLatin1Char('/') + objectPath, StoredUpload{file->bytes, file->contentType});
        const QString origin = uploadOrigin(call.request);
        return Reply::json(QJsonObject{{"object_path", objectPath},
                                       {"bucket", bucket},
                                       {"public_url", QString(origin + "/storage/v1/object/public/" + bucket + "/" + objectPath)}});
    });
}

}  // namespace fake
