// The fixed rules of chat media: what a picked file is, the names and types
// uploads go under, the texts of refused uploads (also in English), the
// voice recorder's encoder choice, the recording's clock and the early end
// the player reports, and the labels of forwarded media.

#include "utils/chat_media_rules.h"

#include "core/http_types.h"
#include "support/test_util.h"

#include <QJsonObject>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Builds the error an upload leaves behind, without any network. With a status, the response is
// filled in and the kind is badResponse; with nullopt, the response stays empty and the kind is
// connectionError, which is how the "no answer" row is made. The body defaults to JSON null, so
// chatMediaError(413) stands for a reply without a detail.
std::exception_ptr chatMediaError(std::optional<int> status, const QJsonValue& body = QJsonValue(QJsonValue::Null)) {
    http::RequestOptions request;
    request.method = QStringLiteral("POST");
    request.path = QStringLiteral("/api/messages/upload-media");
    std::optional<http::HttpResponse> response;
    if (status) {
        http::HttpResponse r;
        r.statusCode = *status;
        r.data = body;
        r.request = request;
        response = r;
    }
    const http::ErrorKind kind = status ? http::ErrorKind::badResponse : http::ErrorKind::connectionError;
    // The error is wrapped without being thrown here, as a concrete HttpError, so code that
    // rethrows the pointer can catch it by that type.
    return std::make_exception_ptr(http::HttpError(kind, request, response, QStringLiteral("failed")));
}

TEST(ChatMediaRules, WhatAPickedFileIs) {
    struct Case {
        const char* name;
        std::optional<QString> mime;
        bool video;
    };
    // A MIME type that names a picture or a video beats the extension in both directions:
    // photo.jpg with video/mp4 is a video, clip.mp4 with image/png is not. An absent type, an
    // empty one and application/octet-stream say nothing, so the extension decides, whatever its
    // case. Only the last extension counts, hence archive.mov.png is no video.
    const Case cases[] = {
        {"clip.mp4", std::nullopt, true},        {"CLIP.MOV", std::nullopt, true},   {"a.3gpp", std::nullopt, true},
        {"photo.jpg", std::nullopt, false},      {"noextension", std::nullopt, false}, {"archive.mov.png", std::nullopt, false},
        {"photo.jpg", QStringLiteral("video/mp4"), true}, {"clip.mp4", QStringLiteral("image/png"), false},
        {"clip.mp4", QString(), true},           {"clip.webm", QStringLiteral("application/octet-stream"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(chat_media::looksLikeVideo(QString::fromLatin1(c.name), c.mime), c.video);
    }
    // Extensions come without their dot and in either case, as DOCX shows. One with no entry of
    // its own, like zip, gets the same general type as an empty extension.
    const std::pair<const char*, const char*> documents[] = {
        {"pdf", "application/pdf"},
        {"DOCX", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
        {"xls", "application/vnd.ms-excel"},
        {"pptx", "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
        {"csv", "text/csv"},
        {"txt", "text/plain"},
        {"zip", "application/octet-stream"},
        {"", "application/octet-stream"},
    };
    for (const auto& [ext, mime] : documents) EXPECT_EQ(chat_media::docMime(QString::fromLatin1(ext)), QString::fromLatin1(mime)) << ext;
    // Audio is called "voice" here, and a PDF falls under "document". The list type is spelled out
    // because nested braces alone give the range-for nothing to deduce from.
    for (const auto& [mime, type] : std::initializer_list<std::pair<const char*, const char*>>{
             {"image/png", "image"}, {"video/quicktime", "video"}, {"audio/wav", "voice"}, {"application/pdf", "document"}})
        EXPECT_EQ(chat_media::mediaTypeOfMime(QString::fromLatin1(mime)), QString::fromLatin1(type)) << mime;
}

TEST(ChatMediaRules, UploadsGoUnderTheirSourcesNameWhateverTheFileReallyIs) {
    using chat_media::UploadSource;
    // A millisecond time of this size needs more than 32 bits, so the names below also show that
    // no digit is lost on the way.
    const qint64 ms = 1767225600123;
    // Only the source and the time go in, never the file, so the extension follows from the source
    // alone. Camera photos and videos share the prefix "camera_" and differ just in the extension.
    EXPECT_EQ(chat_media::uploadFileName(UploadSource::pickerPhoto, ms), QStringLiteral("photo_1767225600123.jpg"));
    EXPECT_EQ(chat_media::uploadFileName(UploadSource::pickerVideo, ms), QStringLiteral("video_1767225600123.mp4"));
    EXPECT_EQ(chat_media::uploadFileName(UploadSource::cameraPhoto, ms), QStringLiteral("camera_1767225600123.jpg"));
    EXPECT_EQ(chat_media::uploadFileName(UploadSource::cameraVideo, ms), QStringLiteral("camera_1767225600123.mp4"));
    EXPECT_EQ(chat_media::uploadMimeType(UploadSource::pickerPhoto), QStringLiteral("image/jpeg"));
    EXPECT_EQ(chat_media::uploadMimeType(UploadSource::cameraVideo), QStringLiteral("video/mp4"));
    // Saved files are named from the media type as text, not from an UploadSource, and carry a
    // prefix of their own.
    EXPECT_EQ(chat_media::savedMediaFileName(QStringLiteral("video"), ms), QStringLiteral("movara_1767225600123.mp4"));
    EXPECT_EQ(chat_media::savedMediaFileName(QStringLiteral("image"), ms), QStringLiteral("movara_1767225600123.jpg"));
}

TEST(ChatMediaRules, RefusedUploadsSayWhy) {
    // The same body goes into the 413, 422 and 500 rows, so those rows differ only in whether the
    // status lets the server's own words through.
    const QJsonObject detail{{"detail", "Formato non supportato"}};
    struct Case {
        const char* what;
        std::exception_ptr error;
        const char* italian;
        const char* english;
    };
    // A detail is shown for 413 and 422, and it reads the same in both languages because it is the
    // server's text. A 413 without one has its own wording. The 500 and 403 rows ignore their
    // detail and give the general text, as does an exception that is no HttpError; a missing
    // connection is told apart from all of these.
    const Case cases[] = {
        {"413 without a detail", chatMediaError(413), "File troppo grande", "File too large"},
        {"413 with a detail", chatMediaError(413, detail), "Formato non supportato", "Formato non supportato"},
        {"422 with a detail", chatMediaError(422, detail), "Formato non supportato", "Formato non supportato"},
        {"500 with a detail", chatMediaError(500, detail), "Errore invio media", "Media not sent"},
        {"the unverified e-mail", chatMediaError(403, QJsonObject{{"detail", "email_not_verified"}}), "Errore invio media",
         "Media not sent"},
        {"no answer", chatMediaError(std::nullopt), "Nessuna connessione: media non inviato", "No connection: media not sent"},
        {"not an HTTP error", std::make_exception_ptr(std::invalid_argument("no extension")), "Errore invio media",
         "Media not sent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            // This block ends the Italian setting before the English one is made, so the two never
            // overlap. The setting has to be alive while the text is asked for.
            testsupport::ScopedLanguage language(QStringLiteral("client"), QStringLiteral("it"));
            EXPECT_EQ(chat_media::mediaRefusalText(c.error), QString::fromUtf8(c.italian));
        }
        testsupport::ScopedLanguage language(QStringLiteral("client"), QStringLiteral("en"));
        EXPECT_EQ(chat_media::mediaRefusalText(c.error), QString::fromUtf8(c.english));
    }
}

TEST(ChatMediaRules, TheVoiceEncoderIsTheFirstOneTheRecorderHas) {
    using chat_media::VoiceEncoder;
    struct Case {
        const char* what;
        QList<VoiceEncoder> supported;
        bool throws;
        const char* mime;
        const char* ext;
    };
    // The order of preference is AAC, then Opus, then WAV. WAV is also the answer when nothing is
    // reported as supported, so the picker always has a format to return.
    const Case cases[] = {
        {"all three", {VoiceEncoder::aacLc, VoiceEncoder::opus, VoiceEncoder::wav}, false, "audio/mp4", "m4a"},
        {"no AAC", {VoiceEncoder::opus, VoiceEncoder::wav}, false, "audio/ogg", "ogg"},
        {"only WAV", {VoiceEncoder::wav}, false, "audio/wav", "wav"},
        {"none reported", {}, false, "audio/wav", "wav"},
        {"every query fails", {VoiceEncoder::aacLc}, true, "audio/wav", "wav"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QList<VoiceEncoder> supported = c.supported;
        const bool throws = c.throws;
        const chat_media::VoiceFormat format = chat_media::pickVoiceEncoder([&](VoiceEncoder e) {
            // The throw comes before the list is looked at, so the last row fails even for the AAC
            // it lists. A failed query counts as "not supported", and the picker ends at WAV
            // instead of passing the exception on.
            if (throws) throw std::runtime_error("query failed");
            return supported.contains(e);
        });
        EXPECT_EQ(format.mimeType, QString::fromLatin1(c.mime));
        EXPECT_EQ(format.extension, QString::fromLatin1(c.ext));
    }
    EXPECT_EQ(chat_media::voiceFileName(1767225600123, QStringLiteral("ogg")), QStringLiteral("voice_1767225600123.ogg"));
    // An empty extension falls back to m4a, and the time goes in without padding.
    EXPECT_EQ(chat_media::voiceFileName(5, QString()), QStringLiteral("voice_5.m4a"));
}

TEST(ChatMediaRules, TheRecordingsClockAndThePlayersEarlyEnd) {
    // Seconds are cut, not rounded: 59999 ms is still 0:59 and 60000 ms is 1:00. Minutes are not
    // padded, and a negative time, as after a clock step backwards, shows as 0:00.
    const std::pair<qint64, const char*> elapsed[] = {{0, "0:00"},    {5000, "0:05"},  {59999, "0:59"},    {60000, "1:00"},
                                                      {61000, "1:01"}, {67000, "1:07"}, {720000, "12:00"}, {-300, "0:00"}};
    for (const auto& [ms, text] : elapsed) EXPECT_EQ(chat_media::recordingElapsedText(ms), QString::fromLatin1(text)) << ms;
    EXPECT_DOUBLE_EQ(chat_media::voiceDurationSeconds(3456), 3.456);
    EXPECT_DOUBLE_EQ(chat_media::voiceDurationSeconds(1000), 1.0);
    // The two bounds together leave 1000 as the only whole number the constant can hold.
    EXPECT_GT(chat_media::kShortestVoiceMs, 999);
    EXPECT_LE(chat_media::kShortestVoiceMs, 1000);
    // An end reported while a new note starts is not its end.
    EXPECT_TRUE(chat_media::isEarlyCompletion(799, 299));
    // Both limits are exclusive: the first argument must be below 800 and the second below 300.
    // Reaching either one is enough for false, as 800 with 0 and 100 with 300 show.
    EXPECT_FALSE(chat_media::isEarlyCompletion(800, 0));
    EXPECT_FALSE(chat_media::isEarlyCompletion(100, 300));
}

TEST(ChatMediaRules, AForwardedMediaMessagePreviewsByItsKind) {
    // Kinds without a label of their own, here "workout" and the empty text, share "[allegato]".
    // The labels are read as UTF-8 because Latin-1 would break each emoji into several wrong
    // characters.
    const std::pair<const char*, const char*> labels[] = {
        {"image", "📷 Foto"},     {"video", "🎥 Video"},   {"voice", "🎙️ Vocale"},       {"gif", "GIF"},     {"sticker", "Sticker"},
        {"document", "📄 Documento"}, {"contact", "👤 Contatto"}, {"post", "📌 Post"}, {"workout", "[allegato]"}, {"", "[allegato]"},
    };
    for (const auto& [type, label] : labels)
        EXPECT_EQ(chat_media::forwardPreviewLabel(QString::fromLatin1(type)), QString::fromUtf8(label)) << type;
}

}  // namespace
