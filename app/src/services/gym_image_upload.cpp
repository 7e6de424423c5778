/*
 * Vets picture bytes in memory and posts them as a one-file multipart form.
 */
#include "services/gym_image_upload.h"

#include "core/http_types.h"
#include "services/api_client.h"

#include <QBuffer>
#include <QImageReader>
#include <memory>

std::optional<QString> gymImageRefusal(const QByteArray& bytes) {
    // The limit is inclusive: 10,485,760 bytes pass, one more is refused before an image reader is
    // set up.
    if (bytes.size() > gym_image_upload::kMaxBytes) return QStringLiteral("L'immagine supera i 10 MB");
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // An unknown size is invalid, which isEmpty() also counts as empty, so it is refused too.
    if (bytes.isEmpty() || !reader.canRead() || reader.size().isEmpty()) return QStringLiteral("Il file non è un'immagine leggibile");
    return std::nullopt;
}

QCoro::Task<QJsonObject> uploadGymImage(ApiClient& api, QString path, QByteArray bytes, QString fileName) {
    http::MultipartForm form;
    http::FilePart part;
    part.field = QStringLiteral("file");
    part.filename = fileName.isEmpty() ? QStringLiteral("image") : fileName;
    part.bytes = bytes;
    form.files.append(part);
    QCoro::Task<http::HttpResponse> sent = api.upload(path, std::move(form));
    const http::HttpResponse reply = co_await std::move(sent);
    // Nothing is caught here, so an exception from the upload reaches the awaiting caller.
    co_return reply.map();
}
