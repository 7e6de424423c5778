#pragma once
// The fixed rules of the chat's media: which picked files are videos, the
// MIME type of a document, the names and types uploads are sent under, the
// texts of refused uploads, the voice recorder's encoder choice and the
// names of its files, the preview line of a forwarded message and the name
// of a file saved from a message. Nothing here does any I/O.

#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <optional>

namespace chat_media {

inline constexpr qint64 kDocumentMaxBytes = 10'485'760;
inline constexpr qint64 kSavedMediaMaxBytes = 200ll * 1024 * 1024;

// The picker's photo and video extensions (lower case, without dot).
const QStringList& photoExtensions();
const QStringList& videoExtensions();
const QStringList& documentExtensions();

// A non-empty MIME type decides first ("video/…" yes, "image/…" no); else
// the name's extension (case ignored) is looked up among the videos.
bool looksLikeVideo(const QString& fileName, const std::optional<QString>& mimeType = std::nullopt);
// The MIME type of a document by its extension (case ignored), else "application/octet-stream".
QString docMime(const QString& extension);
// "image", "video", "voice" (audio) or "document" for a MIME type.
QString mediaTypeOfMime(const QString& mimeType);

enum class UploadSource { pickerPhoto, pickerVideo, cameraPhoto, cameraVideo };
// "photo_<ms>.jpg", "video_<ms>.mp4", "camera_<ms>.jpg", "camera_<ms>.mp4".
QString uploadFileName(UploadSource source, qint64 ms);
// "image/jpeg" or "video/mp4" (whatever the picked file really is).
QString uploadMimeType(UploadSource source);

// The text of a refused or failed upload (first match): a client error's
// text "detail" (other than "email_not_verified") through tServer; 413
// "File troppo grande"; a request that got no answer "Nessuna connessione:
// media non inviato"; anything else "Errore invio media".
QString mediaRefusalText(std::exception_ptr error);

// --- voice notes -------------------------------------------------------------------------
enum class VoiceEncoder { aacLc, opus, wav };
struct VoiceFormat {
    VoiceEncoder encoder = VoiceEncoder::wav;
    QString mimeType;   // "audio/mp4", "audio/ogg", "audio/wav"
    QString extension;  // "m4a", "ogg", "wav"
};
// The first of AAC-LC (m4a), Opus (ogg), WAV the recorder supports; a query
// that throws counts as unsupported; none supported: WAV.
VoiceFormat pickVoiceEncoder(const std::function<bool(VoiceEncoder)>& supported);
VoiceFormat voiceFormatOf(VoiceEncoder encoder);
// Minutes without a leading zero, ":", two-digit seconds ("0:05", "12:00"); whole seconds of ms.
QString recordingElapsedText(qint64 elapsedMs);
// "voice_<ms>.<ext>" (the recording file, in the temporary folder, and the sent name).
QString voiceFileName(qint64 ms, const QString& extension);
// Seconds with millisecond precision (3456 ms: 3.456).
double voiceDurationSeconds(qint64 elapsedMs);
inline constexpr qint64 kShortestVoiceMs = 1000;
// A completion the player reports while a new note is still starting
// (under 800 ms since it started, the position under 300 ms) is ignored.
bool isEarlyCompletion(qint64 sinceStartMs, qint64 positionMs);

// --- forwards and saved files --------------------------------------------------------------
// The conversation preview of a forwarded media message ("📷 Foto", …, "[allegato]").
QString forwardPreviewLabel(const QString& mediaType);
// The file a photo or video is saved under: "movara_<ms>.mp4" (video) or ".jpg".
QString savedMediaFileName(const QString& mediaType, qint64 ms);

}  // namespace chat_media
