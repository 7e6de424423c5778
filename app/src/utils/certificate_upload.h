#pragma once
// What a medical certificate upload may carry: a PDF, PNG or JPEG file of at
// most 10 MB, told by its bytes (not by its name), sent as a data URL whose
// type follows the bytes; and a phone photo, which must be a JPEG or PNG data
// URL of at most 10 MB whose bytes are what it says.

#include <QByteArray>
#include <QString>
#include <optional>

namespace cert_upload {

inline constexpr qint64 kMaxBytes = 10 * 1024 * 1024;

// "application/pdf", "image/png" or "image/jpeg" by the first bytes; none for anything else.
std::optional<QString> sniffMimeType(const QByteArray& bytes);
// "pdf", "png" or "jpg" for those types.
QString extensionFor(const QString& mimeType);
// "data:<type>;base64,<bytes>".
QString dataUrl(const QString& mimeType, const QByteArray& bytes);
// Why a file of that size and those bytes cannot be sent, or none.
std::optional<QString> fileRefusal(qint64 size, const QByteArray& bytes);
// The phone photo is a JPEG or PNG data URL under the limit whose bytes match its type.
bool isValidPhonePhoto(const QString& dataUrl);
// The file name the upload carries: "certificato_medico_" + the name in lower
// case with every blank replaced by "_" + "." + extension.
QString uploadFileName(const QString& clientName, const QString& extension);

}  // namespace cert_upload
