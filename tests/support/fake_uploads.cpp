#include "support/fake_uploads.h"

#include "support/fake_gym.h"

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

struct UploadStore {
    QHash<QString, QString> pendingTokens;  // token -> "bucket/owner/file" it may write
    QHash<QString, StoredUpload> objects;   // "bucket/owner/file" -> bytes
};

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

QString uploadOrigin(const RecordedRequest& request) {
    return QStringLiteral("http://") + QString::fromLatin1(request.header("host").value_or("127.0.0.1"));
}

QString uploadToken() {
    return QString::number(QRandomGenerator::global()->generate64(), 16) +
           QString::number(QRandomGenerator::global()->generate64(), 16);
}

QString uploadOwnerSegment(const GymCall& call) {
    QString owner = call.account ? call.account->userId : QStringLiteral("anonymous");
    return owner.replace(QLatin1Char('/'), QLatin1Char('_'));
}

// The parts of a multipart/form-data body: name -> (filename, content type, bytes).
struct FormPart {
    QString filename;
    QByteArray contentType;
    QByteArray bytes;
};

QHash<QString, FormPart> parseUploadForm(const RecordedRequest& request) {
    QHash<QString, FormPart> parts;
    const QByteArray type = request.header("content-type").value_or(QByteArray());
    const qsizetype at = type.indexOf("boundary=");
    if (at < 0) return parts;
    QByteArray boundary = type.mid(at + 9);
    if (boundary.startsWith('"')) boundary = boundary.mid(1, boundary.indexOf('"', 1) - 1);
    const QByteArray delimiter = "--" + boundary;
    const QByteArray& body = request.body;
    qsizetype pos = body.indexOf(delimiter);
    while (pos >= 0) {
        pos += delimiter.size();
        if (body.mid(pos, 2) == "--") break;
        pos += 2;  // CRLF after the delimiter
        const qsizetype headersEnd = body.indexOf("\r\n\r\n", pos);
        if (headersEnd < 0) break;
        const QByteArray headers = body.mid(pos, headersEnd - pos);
        const qsizetype next = body.indexOf(QByteArray("\r\n" + delimiter), headersEnd + 4);
        if (next < 0) break;
        FormPart part;
        part.bytes = body.mid(headersEnd + 4, next - headersEnd - 4);
        QString name;
        for (const QByteArray& line : headers.split('\n')) {
            const QByteArray l = line.trimmed();
            if (l.toLower().startsWith("content-type:")) part.contentType = l.mid(13).trimmed();
            if (!l.toLower().startsWith("content-disposition:")) continue;
            for (const QByteArray& piece : l.split(';')) {
                const QByteArray p = piece.trimmed();
                if (p.startsWith("name=")) name = QString::fromUtf8(p.mid(5)).remove(QLatin1Char('"'));
                if (p.startsWith("filename=")) part.filename = QString::fromUtf8(p.mid(9)).remove(QLatin1Char('"'));
            }
        }
        parts.insert(name, part);
        pos = next + 2;
    }
    return parts;
}

}  // namespace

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
        const QString objectPath = uploadOwnerSegment(call) + QLatin1Char('/') + name + QLatin1Char('.') + ext;
        const QString token = uploadToken();
        store->pendingTokens.insert(token, bucket + QLatin1Char('/') + objectPath);
        QJsonObject reply{
            {"upload_url", QString(origin + "/storage/v1/object/upload/sign/" + bucket + "/" + objectPath + "?token=" + token)},
            {"object_path", objectPath},
            {"public_url", QString(origin + "/storage/v1/object/public/" + bucket + "/" + objectPath)},
            {"bucket", bucket},
            {"thumb_upload_url", QJsonValue::Null},
            {"thumb_public_url", QJsonValue::Null}};
        if (body.value("with_thumb").toBool()) {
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
            if (store->pendingTokens.value(token) != key) return Reply::json(QJsonObject{{"error", "invalid signature"}}, 403);
            const QByteArray length = call.request.header("content-length").value_or(QByteArray());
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
            const auto it = store->objects.constFind(key);
            if (it == store->objects.constEnd()) return Reply::json(QJsonObject{{"error", "not found"}}, 404);
            return Reply::text(it->bytes, 200, it->contentType);
        },
        GymAccess::open);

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
