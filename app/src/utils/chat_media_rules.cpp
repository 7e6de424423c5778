/*
 * Maps media kinds, MIME types, extensions and errors to the fixed names and texts that the chat
 * uses. Most of it is plain lookup with a fallback for unknown input, so callers get a usable
 * value without checking first. The decisions with an order that matters are looksLikeVideo, where
 * the MIME type outranks the name, mediaRefusalText, where the server's own words outrank the
 * fixed ones, and pickVoiceEncoder, where the first supported format wins. Times come in as
 * millisecond arguments; no clock is read here.
 */
#include "utils/chat_media_rules.h"

#include "core/http_types.h"
#include "l10n/app_lang.h"
#include "utils/reply_details.h"

#include <QHash>

namespace chat_media {

const QStringList& photoExtensions() {
    static const QStringList list{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                  QStringLiteral("gif"), QStringLiteral("webp"), QStringLiteral("bmp")};
    return list;
}

// looksLikeVideo compares a lower-cased extension without its dot against these entries, so a new
// one must be written the same way or it will not match.
const QStringList& videoExtensions() {
    static const QStringList list{QStringLiteral("mp4"),  QStringLiteral("mov"),  QStringLiteral("m4v"),
                                  QStringLiteral("avi"),  QStringLiteral("wmv"),  QStringLiteral("mkv"),
                                  QStringLiteral("webm"), QStringLiteral("3gp"),  QStringLiteral("3gpp"),
                                  QStringLiteral("mpg"),  QStringLiteral("mpeg"), QStringLiteral("flv")};
    return list;
}

const QStringList& documentExtensions() {
    static const QStringList list{QStringLiteral("pdf"), QStringLiteral("doc"), QStringLiteral("docx"),
                                  QStringLiteral("xls"), QStringLiteral("xlsx"), QStringLiteral("ppt"),
                                  QStringLiteral("pptx"), QStringLiteral("txt"), QStringLiteral("csv")};
    return list;
}

namespace {

// Only the part after the last dot counts: "clip.old.MOV" gives "mov". A name with no dot, or
// ending in one, gives an empty string, which none of the lists contains.
QString lowerExtensionOf(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

}  // namespace

// An image type settles the answer even for a name ending in ".mp4". A type that is neither video
// nor image, such as "application/octet-stream", says nothing useful, so the extension decides.
// The prefixes are matched in lower case only.
bool looksLikeVideo(const QString& fileName, const std::optional<QString>& mimeType) {
    if (mimeType && !mimeType->isEmpty()) {
        if (mimeType->startsWith(QLatin1String("video/"))) return true;
        if (mimeType->startsWith(QLatin1String("image/"))) return false;
    }
    return videoExtensions().contains(lowerExtensionOf(fileName));
}

QString docMime(const QString& extension) {
    static const QHash<QString, QString> table{
        {QStringLiteral("pdf"), QStringLiteral("application/pdf")},
        {QStringLiteral("doc"), QStringLiteral("application/msword")},
        {QStringLiteral("docx"), QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document")},
        {QStringLiteral("xls"), QStringLiteral("application/vnd.ms-excel")},
        {QStringLiteral("xlsx"), QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet")},
        {QStringLiteral("ppt"), QStringLiteral("application/vnd.ms-powerpoint")},
        {QStringLiteral("pptx"), QStringLiteral("application/vnd.openxmlformats-officedocument.presentationml.presentation")},
        {QStringLiteral("txt"), QStringLiteral("text/plain")},
        {QStringLiteral("csv"), QStringLiteral("text/csv")},
    };
    return table.value(extension.toLower(), QStringLiteral("application/octet-stream"));
}

// The fallback takes in everything without one of the three prefixes, including an empty type.
QString mediaTypeOfMime(const QString& mimeType) {
    if (mimeType.startsWith(QLatin1String("image/"))) return QStringLiteral("image");
    if (mimeType.startsWith(QLatin1String("video/"))) return QStringLiteral("video");
    if (mimeType.startsWith(QLatin1String("audio/"))) return QStringLiteral("voice");
    return QStringLiteral("document");
}

// The number is the caller's, so two uploads from the same source with the same ms get the same
// name. A camera photo and a camera video share the prefix and differ by extension alone.
QString uploadFileName(UploadSource source, qint64 ms) {
    const QString n = QString::number(ms);
    switch (source) {
    case UploadSource::pickerPhoto: return QStringLiteral("photo_") + n + QStringLiteral(".jpg");
    case UploadSource::pickerVideo: return QStringLiteral("video_") + n + QStringLiteral(".mp4");
    case UploadSource::cameraPhoto: return QStringLiteral("camera_") + n + QStringLiteral(".jpg");
    case UploadSource::cameraVideo: return QStringLiteral("camera_") + n + QStringLiteral(".mp4");
    }
    // Reached only by a value outside the four enumerators.
    return n;
}

QString uploadMimeType(UploadSource source) {
    return source == UploadSource::pickerVideo || source == UploadSource::cameraVideo ? QStringLiteral("video/mp4")
                                                                                     : QStringLiteral("image/jpeg");
}

// The exception is rethrown because an exception_ptr can be examined by type only inside a catch.
// A null pointer throws nothing, leaves http false and ends in the general text.
QString mediaRefusalText(std::exception_ptr error) {
    bool http = false;
    try {
        if (error) std::rethrow_exception(error);
    } catch (const http::HttpError&) {
        http = true;
    } catch (...) {
    }
    if (http) {
        const std::optional<int> status = replyStatusOf(error);
        const std::optional<QString> detail = replyStringDetailOf(error);
        // This comes before the 413 test so that a server explanation replaces the fixed "File
        // troppo grande". A 403 with "email_not_verified" passes over it and ends in the general
        // text, as does a 500 whatever its detail.
        if (status && *status >= 400 && *status <= 499 && detail && !detail->isEmpty() &&
            *detail != QLatin1String("email_not_verified"))
            return AppLang::tServer(*detail);
        if (status == 413) return AppLang::t(QStringLiteral("File troppo grande"));
        // Asked only for an HttpError: another kind of exception also has no answer from the
        // server, but must not be reported as a lost connection.
        if (!status) return AppLang::t(QStringLiteral("Nessuna connessione: media non inviato"));
    }
    return AppLang::t(QStringLiteral("Errore invio media"));
}

VoiceFormat voiceFormatOf(VoiceEncoder encoder) {
    switch (encoder) {
    case VoiceEncoder::aacLc: return {encoder, QStringLiteral("audio/mp4"), QStringLiteral("m4a")};
    case VoiceEncoder::opus: return {encoder, QStringLiteral("audio/ogg"), QStringLiteral("ogg")};
    case VoiceEncoder::wav: break;
    }
    // WAV and any value outside the enumeration end here, so the returned encoder, MIME type and
    // extension agree with each other.
    return {VoiceEncoder::wav, QStringLiteral("audio/wav"), QStringLiteral("wav")};
}

VoiceFormat pickVoiceEncoder(const std::function<bool(VoiceEncoder)>& supported) {
    // The order of this list is the order of preference.
    for (VoiceEncoder candidate : {VoiceEncoder::aacLc, VoiceEncoder::opus, VoiceEncoder::wav}) {
        bool ok = false;
        // The try sits inside the loop so that a query that throws rules out its own candidate and
        // the next is still asked. An empty function makes each candidate unsupported, which leads
        // to WAV.
        try {
            ok = supported && supported(candidate);
        } catch (...) {
            ok = false;
        }
        if (ok) return voiceFormatOf(candidate);
    }
    return voiceFormatOf(VoiceEncoder::wav);
}

// 65999 ms is 65 whole seconds and reads "1:05". Hours are not split off, so 3600000 ms reads
// "60:00", and a negative time reads "0:00".
QString recordingElapsedText(qint64 elapsedMs) {
    const qint64 seconds = std::max<qint64>(0, elapsedMs / 1000);
    return QString::number(seconds / 60) + QLatin1Char(':') + QStringLiteral("%1").arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// An empty extension falls back to "m4a", the one that goes with the first encoder choice.
QString voiceFileName(qint64 ms, const QString& extension) {
    return QStringLiteral("voice_") + QString::number(ms) + QLatin1Char('.') + (extension.isEmpty() ? QStringLiteral("m4a") : extension);
}

double voiceDurationSeconds(qint64 elapsedMs) { return double(std::max<qint64>(0, elapsedMs)) / 1000.0; }

// Both conditions must hold: a completion 500 ms after the start with the position at 400 ms is
// taken as real, as is one at 800 ms or later wherever the position is.
bool isEarlyCompletion(qint64 sinceStartMs, qint64 positionMs) { return sinceStartMs < 800 && positionMs < 300; }

// The labels are fixed and do not go through AppLang, so they read the same in either language.
QString forwardPreviewLabel(const QString& mediaType) {
    static const QHash<QString, QString> labels{
        {QStringLiteral("image"), QStringLiteral("📷 Foto")},       {QStringLiteral("video"), QStringLiteral("🎥 Video")},
        {QStringLiteral("voice"), QStringLiteral("🎙️ Vocale")},     {QStringLiteral("gif"), QStringLiteral("GIF")},
        {QStringLiteral("sticker"), QStringLiteral("Sticker")},     {QStringLiteral("document"), QStringLiteral("📄 Documento")},
        {QStringLiteral("contact"), QStringLiteral("👤 Contatto")}, {QStringLiteral("post"), QStringLiteral("📌 Post")},
    };
    return labels.value(mediaType, QStringLiteral("[allegato]"));
}

// Any type other than exactly "video" is saved as ".jpg".
QString savedMediaFileName(const QString& mediaType, qint64 ms) {
    return QStringLiteral("movara_") + QString::number(ms) +
           (mediaType == QLatin1String("video") ? QStringLiteral(".mp4") : QStringLiteral(".jpg"));
}

}  // namespace chat_media
