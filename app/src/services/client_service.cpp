/*
 * Picks the extension and content type of an upload from its file name alone, and formats weights
 * for request paths. The file type methods share uploadExtensionOf, each passing its own fallback
 * for names without a dot. The file's content is never looked at.
 */
#include "services/client_service.h"

#include <QLocale>
#include <cmath>

ClientService::ClientService(ApiClient& api, PersistentCache* cache) : m_api(api), m_cache(cache) {}

namespace {

// The text after the last "." in lower case, or fallback when the name has no ".".
QString uploadExtensionOf(const QString& fileName, const QString& fallback) {
    // "Photo.PNG" gives "png" and "photo" gives the fallback, but "photo." gives an empty
    // extension, because a dot was found.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) return fallback;
    return fileName.mid(dot + 1).toLower();
}

ClientService::FileType uploadFileType(const QString& extension, const char* contentType) {
    return {extension, QString::fromLatin1(contentType)};
}

}  // namespace

// An extension not listed is kept while the type falls back to JPEG: "a.heic" gives "heic" with
// "image/jpeg".
ClientService::FileType ClientService::imageFileType(const QString& fileName) {
    const QString ext = uploadExtensionOf(fileName, QStringLiteral("jpg"));
    if (ext == QLatin1String("png")) return uploadFileType(ext, "image/png");
    if (ext == QLatin1String("webp")) return uploadFileType(ext, "image/webp");
    if (ext == QLatin1String("gif")) return uploadFileType(ext, "image/gif");
    return uploadFileType(ext, "image/jpeg");
}

ClientService::FileType ClientService::physiquePhotoFileType(const QString& fileName) {
    return uploadFileType(uploadExtensionOf(fileName, QStringLiteral("jpg")), "image/jpeg");
}

// PDF is the default only for a name without a dot; an unlisted extension such as "tiff" is sent
// as "image/jpeg".
ClientService::FileType ClientService::certificateFileType(const QString& fileName) {
    const QString ext = uploadExtensionOf(fileName, QStringLiteral("pdf"));
    if (ext == QLatin1String("pdf")) return uploadFileType(ext, "application/pdf");
    if (ext == QLatin1String("png")) return uploadFileType(ext, "image/png");
    if (ext == QLatin1String("webp")) return uploadFileType(ext, "image/webp");
    return uploadFileType(ext, "image/jpeg");
}

ClientService::FileType ClientService::exerciseVideoFileType(const QString& fileName) {
    const QString ext = uploadExtensionOf(fileName, QStringLiteral("mp4"));
    if (ext == QLatin1String("mov")) return uploadFileType(ext, "video/quicktime");
    if (ext == QLatin1String("webm")) return uploadFileType(ext, "video/webm");
    if (ext == QLatin1String("avi")) return uploadFileType(ext, "video/x-msvideo");
    if (ext == QLatin1String("mkv")) return uploadFileType(ext, "video/x-matroska");
    return uploadFileType(ext, "video/mp4");
}

// There is no "mkv" case here as there is for exercise videos, so "clip.mkv" gets "video/mp4".
ClientService::FileType ClientService::postVideoFileType(const QString& fileName) {
    const QString ext = uploadExtensionOf(fileName, QStringLiteral("mp4"));
    if (ext == QLatin1String("webm")) return uploadFileType(ext, "video/webm");
    if (ext == QLatin1String("mov")) return uploadFileType(ext, "video/quicktime");
    if (ext == QLatin1String("avi")) return uploadFileType(ext, "video/x-msvideo");
    return uploadFileType(ext, "video/mp4");
}

QString ClientService::weightText(double weight) {
    QString text = QString::number(weight, 'g', QLocale::FloatingPointShortest);
    // 70 prints as "70" and becomes "70.0", while 72.5 already has its point. Text with an
    // exponent stays as it is, and the finite check keeps "nan" and "inf" from gaining a ".0".
    if (std::isfinite(weight) && !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}
