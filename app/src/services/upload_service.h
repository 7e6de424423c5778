#pragma once
// Files go straight to the hosted storage: the backend hands out signed
// upload URLs, the bytes are PUT there with a send time-out that grows with
// the size, and when no URL can be had (or the PUT fails) the same bytes go
// to the backend as a multipart form instead.

#include "core/http_client.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>
#include <stdexcept>

#include <qcoro/qcorotask.h>

class ApiClient;


// Where an uploaded file now lives.
struct DirectUploadResult {
    QString objectPath;  // path inside the storage bucket
    QString publicUrl;
    bool direct = false;  // false: it went through the multipart fallback
    std::optional<QString> thumbPublicUrl;

    bool operator==(const DirectUploadResult&) const = default;
};

// A reply of the upload endpoints without a field the upload needs.
class UploadError : public std::runtime_error {
public:
    explicit UploadError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

class UploadService {
public:
    static constexpr qint64 kBytesPerSecond = 51200;
    static constexpr int kMinSendTimeoutS = 90;
    static constexpr int kMaxSendTimeoutS = 900;
    static constexpr int kStorageReceiveTimeoutMs = 30000;

    explicit UploadService(ApiClient& api) : m_api(api) {}

    struct Options {
        std::optional<QByteArray> thumbBytes;  // a JPEG thumbnail
        bool allowMultipartFallback = true;
    };

    // Stores bytes of the given content type ("image/jpeg"), extension
    // without dot ("jpg") and kind ("profile_picture", "chat_image", …).
    // An image whose bytes say it is another image type than the one given
    // (a PNG passed as "image/jpeg") is sent under its real type.
    QCoro::Task<DirectUploadResult> uploadToStorage(QByteArray bytes, QString contentType, QString ext, QString kind,
                                                    Options options);
    QCoro::Task<DirectUploadResult> uploadToStorage(QByteArray bytes, QString contentType, QString ext,
                                                    QString kind) {
        return uploadToStorage(std::move(bytes), std::move(contentType), std::move(ext), std::move(kind), Options{});
    }

    // The send time-out of a storage PUT: one second per 51200 bytes (rounded
    // up), within 90 to 900 s.
    static int sendTimeoutMsFor(qint64 byteCount);
    // The options of the client that talks to the storage: that send
    // time-out, 30 s to receive, no base URL, no connect time-out.
    static http::BaseOptions storageClientOptions(qint64 byteCount);

    // The image type the bytes carry by their signature ("image/png", …),
    // else the one the file name's extension names; none when neither tells.
    static std::optional<QByteArray> detectImageContentType(const QByteArray& bytes, const QString& fileName = {});
    // The content type to send: the detected image type when the given one is
    // an image type, empty or "application/octet-stream"; else the given one.
    static QByteArray effectiveContentType(const QByteArray& bytes, const QString& given, const QString& ext);

    // Told of every storage client made for an upload, before its first request
    // (lets a caller watch the storage calls).
    std::function<void(http::HttpClient&)> onStorageClient;

    QCoro::Task<DirectUploadResult> _uploadViaMultipart(QByteArray bytes, QString contentType, QString ext,
                                                        QString kind);

private:
    ApiClient& m_api;
};
