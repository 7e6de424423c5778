/*
 * Judges certificate bytes and builds the data URL and file name they travel under. sniffMimeType
 * is the common test: fileRefusal turns away whatever it cannot name, and isValidPhonePhoto also
 * demands that the type it finds equals the one the URL declares. No function keeps state between
 * calls.
 */
#include "utils/certificate_upload.h"

namespace cert_upload {

std::optional<QString> sniffMimeType(const QByteArray& bytes) {
    if (bytes.startsWith("%PDF-")) return QStringLiteral("application/pdf");
    if (bytes.startsWith("\x89PNG\r\n\x1a\n")) return QStringLiteral("image/png");
    if (bytes.startsWith("\xFF\xD8\xFF")) return QStringLiteral("image/jpeg");
    return std::nullopt;
}

// Any type other than the PDF and PNG ones, an empty one included, ends as "jpg".
QString extensionFor(const QString& mimeType) {
    if (mimeType == QLatin1String("application/pdf")) return QStringLiteral("pdf");
    if (mimeType == QLatin1String("image/png")) return QStringLiteral("png");
    return QStringLiteral("jpg");
}

QString dataUrl(const QString& mimeType, const QByteArray& bytes) {
    return QStringLiteral("data:") + mimeType + QStringLiteral(";base64,") + QString::fromLatin1(bytes.toBase64());
}

// The size is tested before the bytes, so a file over the limit gets the size message even when
// the bytes passed with it are empty.
std::optional<QString> fileRefusal(qint64 size, const QByteArray& bytes) {
    if (size > kMaxBytes) return QStringLiteral("Il certificato supera i 10 MB: scegli un file più piccolo");
    if (bytes.isEmpty()) return QStringLiteral("Il file è vuoto o non si può leggere");
    if (!sniffMimeType(bytes)) return QStringLiteral("Il file non è un PDF, un PNG o un JPEG");
    return std::nullopt;
}

bool isValidPhonePhoto(const QString& url) {
    QString type;
    if (url.startsWith(QLatin1String("data:image/jpeg;base64,"))) type = QStringLiteral("image/jpeg");
    else if (url.startsWith(QLatin1String("data:image/png;base64,"))) type = QStringLiteral("image/png");
    else return false;
    // Exactly 10485760 bytes make 13981016 Base64 characters, which the estimate counts as
    // 10485762 because padding is included. The extra 3 lets such a photo through to the exact
    // test on the decoded size.
    const qsizetype comma = url.indexOf(QLatin1Char(','));
    // Four Base64 characters carry three bytes: refuse an oversized text before decoding it.
    if ((url.size() - comma - 1) / 4 * 3 > kMaxBytes + 3) return false;
    const auto decoded = QByteArray::fromBase64Encoding(url.mid(comma + 1).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty() || decoded.decoded.size() > kMaxBytes) return false;
    return sniffMimeType(decoded.decoded) == type;
}

QString uploadFileName(const QString& clientName, const QString& extension) {
    QString name = clientName.toLower();
    name.replace(QLatin1Char(' '), QLatin1Char('_'));
    return QStringLiteral("certificato_medico_") + name + QLatin1Char('.') + extension;
}

}  // namespace cert_upload
