/*
 * Uploads a file in stages: the content type is settled from the bytes, the backend is asked for
 * signed URLs, and the bytes and an optional thumbnail are PUT there side by side by a client made
 * for this one upload. Two failures can lead to the multipart route instead: a URL request that
 * got no answer or a server error, and a failed main PUT. Both need allowMultipartFallback. A
 * reply that lacks a required field raises UploadError and does not fall back.
 */
#include "services/upload_service.h"

#include "core/http_client.h"
#include "services/api_client.h"

#include <QJsonObject>
#include <QRegularExpression>
#include <exception>
#include <memory>

namespace {

const QString kSignedUrlPath = QStringLiteral("/api/uploads/signed-url");
const QString kMultipartPath = QStringLiteral("/api/uploads/multipart");

// A missing key, a null and a number all count as absent and throw; an empty string passes.
QString uploadReplyText(const QJsonObject& reply, const char* key) {
    const QJsonValue v = reply.value(QLatin1StringView(key));
    if (!v.isString()) throw UploadError(QStringLiteral("Upload reply without \"%1\"").arg(QLatin1String(key)));
    return v.toString();
}

// For fields the backend may leave out: anything but a string reads as none instead of throwing.
std::optional<QString> uploadReplyOptText(const QJsonObject& reply, const char* key) {
    const QJsonValue v = reply.value(QLatin1StringView(key));
    if (v.isString()) return v.toString();
    return std::nullopt;
}

// Stricter than a look at the slash: each parameter needs the form name=value, so "text/plain;
// charset=utf-8" passes and "text/plain; charset" does not. An empty type fails as well.
bool isParsableContentType(const QByteArray& type) {
    static const QRegularExpression pattern(
        QStringLiteral("^[A-Za-z0-9!#$&^_.+-]+/[A-Za-z0-9!#$&^_.+-]+(\\s*;\\s*[A-Za-z0-9!#$&^_.+-]+=\\S+)*$"));
    return pattern.match(QString::fromLatin1(type)).hasMatch();
}

// The usual extension of an image type, to keep the object name in step with its bytes.
QString uploadExtensionFor(const QByteArray& type) {
    // Exact, lower-case comparison without parameters; other types give an empty text, which
    // uploadToStorage takes as a sign to keep the caller's extension.
    if (type == "image/jpeg") return QStringLiteral("jpg");
    if (type == "image/png") return QStringLiteral("png");
    if (type == "image/gif") return QStringLiteral("gif");
    if (type == "image/webp") return QStringLiteral("webp");
    if (type == "image/heic") return QStringLiteral("heic");
    if (type == "image/heif") return QStringLiteral("heif");
    if (type == "image/bmp") return QStringLiteral("bmp");
    if (type == "image/tiff") return QStringLiteral("tiff");
    return {};
}

bool isImageExtension(const QString& ext) {
    static const QStringList exts{"jpg", "jpeg", "png", "gif", "webp", "heic", "heif", "bmp", "tif", "tiff"};
    return exts.contains(ext.toLower());
}

// One storage PUT whose failure is kept instead of thrown, so that two can run side by side.
QCoro::Task<void> storagePut(http::HttpClient& client, QString url, QByteArray bytes, QByteArray contentType,
                             std::exception_ptr* error) {
    // The client and the error slot are held by reference across the await, so both must outlive
    // the task; the URL, bytes and type are the coroutine's own copies.
    http::RequestOptions o = client.makeRequest(QStringLiteral("PUT"), url);
    o.headers.set("Content-Type", contentType);
    // Header values are set before the body, because fromRaw takes over both the bytes and the
    // type.
    o.headers.set("Content-Length", QByteArray::number(bytes.size()));
    o.headers.set("x-upsert", "true");
    o.responseType = http::ResponseType::bytes;
    o.body = http::Body::fromRaw(std::move(bytes), std::move(contentType));
    try {
        QCoro::Task<http::HttpResponse> put = client.fetch(std::move(o));
        co_await std::move(put);
    } catch (...) {
        *error = std::current_exception();
    }
}

}  // namespace

// Rounds up to whole seconds, then clamps, and only then goes to milliseconds, so the result is at
// most 900000. 1 byte needs 1 s and gets 90000; 10485760 bytes need 204.8 s, rounded to 205, and
// get 205000. A negative count is treated as 0.
int UploadService::sendTimeoutMsFor(qint64 byteCount) {
    const qint64 seconds = (std::max<qint64>(byteCount, 0) + kBytesPerSecond - 1) / kBytesPerSecond;
    return int(std::clamp<qint64>(seconds, kMinSendTimeoutS, kMaxSendTimeoutS)) * 1000;
}

http::BaseOptions UploadService::storageClientOptions(qint64 byteCount) {
    http::BaseOptions o;
    o.sendTimeoutMs = sendTimeoutMsFor(byteCount);
    o.receiveTimeoutMs = kStorageReceiveTimeoutMs;
    return o;
}

// Signatures are tried before the name, so a wrong extension cannot override bytes that are
// recognised.
std::optional<QByteArray> UploadService::detectImageContentType(const QByteArray& bytes, const QString& fileName) {
    if (bytes.startsWith("\x89PNG\r\n\x1a\n")) return QByteArray("image/png");
    if (bytes.startsWith("\xFF\xD8\xFF")) return QByteArray("image/jpeg");
    if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a")) return QByteArray("image/gif");
    // RIFF is a container shared with other formats, so the form type at bytes 8 to 11 has to be
    // "WEBP" too.
    if (bytes.size() >= 12 && bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP") return QByteArray("image/webp");
    // Bytes 4 to 7 mark this container family, which also holds videos; the brand in the next four
    // decides. An unlisted brand falls through to the checks below and finally to the extension.
    if (bytes.size() >= 12 && bytes.mid(4, 4) == "ftyp") {
        const QByteArray brand = bytes.mid(8, 4);
        if (brand == "heic" || brand == "heix" || brand == "heim" || brand == "heis") return QByteArray("image/heic");
        if (brand == "mif1" || brand == "msf1") return QByteArray("image/heif");
    }
    if (bytes.startsWith("BM") && bytes.size() >= 14) return QByteArray("image/bmp");
    if (bytes.startsWith("II*\0") || bytes.startsWith("MM\0*")) return QByteArray("image/tiff");

    // A name without a dot is taken whole, so "png" counts like "a.png"; an empty name matches
    // nothing.
    const QString ext = fileName.section(QLatin1Char('.'), -1).toLower();
    if (ext == QLatin1String("png")) return QByteArray("image/png");
    if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg")) return QByteArray("image/jpeg");
    if (ext == QLatin1String("gif")) return QByteArray("image/gif");
    if (ext == QLatin1String("webp")) return QByteArray("image/webp");
    if (ext == QLatin1String("heic")) return QByteArray("image/heic");
    if (ext == QLatin1String("heif")) return QByteArray("image/heif");
    return std::nullopt;
}

// A type such as "application/pdf" comes back as given, only trimmed, without a look at the bytes.
// With "image/jpeg" and unknown bytes the name stays empty, so the declared type stands; with no
// type, unknown bytes and the extension "png" the result is "image/png". The result is never
// empty.
QByteArray UploadService::effectiveContentType(const QByteArray& bytes, const QString& given, const QString& ext) {
    const QByteArray declared = given.trimmed().toLatin1();
    const QByteArray lower = declared.toLower();
    const bool mayBeImage = lower.isEmpty() || lower.startsWith("image/") || lower == "application/octet-stream";
    if (!mayBeImage) return declared;
    // The extension only speaks when the caller named no type at all.
    const QString name = lower.isEmpty() || lower == "application/octet-stream" ? QStringLiteral("upload.") + ext
                                                                                  : QString();
    if (auto detected = detectImageContentType(bytes, name)) return *detected;
    return declared.isEmpty() ? QByteArray("application/octet-stream") : declared;
}

QCoro::Task<DirectUploadResult> UploadService::uploadToStorage(QByteArray bytes, QString contentType, QString ext,
                                                               QString kind, Options options) {
    const QByteArray type = effectiveContentType(bytes, contentType, ext);
    // Keeps the extension in line with a corrected type: PNG bytes passed as "image/jpeg" with
    // "jpg" are requested as "png". "jpeg" is left alone when the type is JPEG, and an extension
    // that names no image is not touched.
    if (type != contentType.toLatin1() && isImageExtension(ext)) {
        const QString realExt = uploadExtensionFor(type);
        if (!realExt.isEmpty() && realExt != ext.toLower() &&
            !(realExt == QLatin1String("jpg") && ext.toLower() == QLatin1String("jpeg")))
            ext = realExt;
    }
    const QString sendType = QString::fromLatin1(type);
    const bool wantsThumb = options.thumbBytes && !options.thumbBytes->isEmpty();

    QJsonObject request{{QStringLiteral("kind"), kind}, {QStringLiteral("ext"), ext}};
    if (wantsThumb) request.insert(QStringLiteral("with_thumb"), true);

    QJsonObject reply;
    bool fallBack = false;
    try {
        QCoro::Task<http::HttpResponse> signedUrl = m_api.post(kSignedUrlPath, http::Body(request));
        const http::HttpResponse r = co_await std::move(signedUrl);
        reply = r.map();
    } catch (const http::HttpError& e) {
        // An answer below 500 is the backend's refusal and goes to the caller; no answer or a 5xx
        // allows the other route.
        const bool refused = e.response() && e.response()->statusCode < 500;
        if (refused || !options.allowMultipartFallback) throw;
        // Only a flag is set here because co_await is not allowed inside a catch handler.
        fallBack = true;
    }
    if (fallBack) {
        QCoro::Task<DirectUploadResult> viaBackend = _uploadViaMultipart(std::move(bytes), sendType, ext, kind);
        co_return co_await std::move(viaBackend);
    }

    const QString uploadUrl = uploadReplyText(reply, "upload_url");
    const QString objectPath = uploadReplyText(reply, "object_path");
    const QString publicUrl = uploadReplyText(reply, "public_url");
    // The value is not used; the call only insists that the field is there.
    uploadReplyText(reply, "bucket");
    const std::optional<QString> thumbUploadUrl = uploadReplyOptText(reply, "thumb_upload_url");
    const std::optional<QString> thumbPublicUrl = uploadReplyOptText(reply, "thumb_public_url");

    // One client per upload, since its send time-out depends on this file's size; it shares the
    // API client's clock.
    auto storage = std::make_unique<http::HttpClient>(storageClientOptions(bytes.size()), &m_api.httpClient().clock());
    if (onStorageClient) onStorageClient(*storage);

    std::exception_ptr mainError;
    std::exception_ptr thumbError;  // a failed thumbnail leaves the upload good
    // The PUT starts with this call, not with the await, and gets a copy of the bytes so that the
    // originals remain for the fallback.
    QCoro::Task<void> mainPut = storagePut(*storage, uploadUrl, bytes, type, &mainError);
    if (wantsThumb && thumbUploadUrl) {
        const QByteArray thumbType =
            detectImageContentType(*options.thumbBytes).value_or(QByteArray("image/jpeg"));
        QCoro::Task<void> thumbPut = storagePut(*storage, *thumbUploadUrl, *options.thumbBytes, thumbType, &thumbError);
        // Both tasks are awaited in turn while already running. storagePut keeps its exception, so
        // a failed main PUT cannot leave this block while the thumbnail still uses the client and
        // thumbError.
        co_await std::move(mainPut);
        co_await std::move(thumbPut);
    } else {
        co_await std::move(mainPut);
    }
    // The client may go only now, when no PUT refers to it any longer.
    storage.reset();

    // Only the main file's error decides. Without the fallback the caller gets the storage's own
    // exception; with it the whole file is sent again through the backend.
    if (mainError) {
        if (!options.allowMultipartFallback) std::rethrow_exception(mainError);
        QCoro::Task<DirectUploadResult> viaBackend = _uploadViaMultipart(std::move(bytes), sendType, ext, kind);
        co_return co_await std::move(viaBackend);
    }
    DirectUploadResult result;
    result.objectPath = objectPath;
    result.publicUrl = publicUrl;
    result.direct = true;
    result.thumbPublicUrl = thumbPublicUrl;
    co_return result;
}

// Carries the main file only, so thumbPublicUrl stays empty in its result. The type is checked
// before the form is built, and direct is false to mark the route.
QCoro::Task<DirectUploadResult> UploadService::_uploadViaMultipart(QByteArray bytes, QString contentType, QString ext,
                                                                   QString kind) {
    const QByteArray type = contentType.trimmed().toLatin1();
    if (!isParsableContentType(type)) throw UploadError(QStringLiteral("Invalid content type: %1").arg(contentType));
    http::MultipartForm form;
    form.fields.append({QStringLiteral("kind"), kind});
    form.files.append({QStringLiteral("file"), QStringLiteral("upload.") + ext, std::move(bytes), type});
    QCoro::Task<http::HttpResponse> sent = m_api.upload(kMultipartPath, std::move(form));
    const http::HttpResponse r = co_await std::move(sent);
    const QJsonObject reply = r.map();
    DirectUploadResult result;
    result.objectPath = uploadReplyText(reply, "object_path");
    uploadReplyText(reply, "bucket");
    result.publicUrl = uploadReplyText(reply, "public_url");
    result.direct = false;
    co_return result;
}
