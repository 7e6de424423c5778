/*
 * Reads and rewrites a course's music links, which stay plain JSON objects throughout. A missing
 * type counts as Spotify, and the other type checks go through that one rule. The embed address is
 * not the typed link with changes: an id is cut out of the typed text and placed in a fixed
 * address, so the rest of the text is dropped.
 */
#include "utils/course_music.h"

#include "l10n/app_lang.h"

#include <QRegularExpression>

namespace course_music {

QString linkType(const QJsonObject& link) {
    const QString type = link.value(QLatin1StringView("type")).toString();
    return type.isEmpty() ? QStringLiteral("spotify") : type;
}

bool isUploadedAudio(const QJsonObject& link) { return linkType(link) == QLatin1String("mp3"); }

QString audioRowName(const QJsonObject& link) {
    const QString filename = link.value(QLatin1StringView("filename")).toString();
    // Blank names are skipped by a trimmed test, but the chosen name is returned with its own
    // spaces.
    if (!filename.trimmed().isEmpty()) return filename;
    const QString title = link.value(QLatin1StringView("title")).toString();
    if (!title.trimmed().isEmpty()) return title;
    return AppLang::t(QStringLiteral("Brano MP3"));
}

QJsonObject withKey(const QJsonObject& link, const QString& key, const QString& value) {
    // The caller's object is untouched, so the result must be stored back to take effect. An
    // existing key is overwritten.
    QJsonObject copy = link;
    copy.insert(key, value);
    return copy;
}

QString switchedService(const QJsonObject& link) {
    return linkType(link) == QLatin1String("spotify") ? QStringLiteral("youtube") : QStringLiteral("spotify");
}

namespace {

// A run of letters, digits, "_" and "-" from position `from`.
QString idRun(const QString& text, qsizetype from) {
    qsizetype end = from;
    while (end < text.size()) {
        const QChar c = text.at(end);
        // The ASCII bound is needed because isLetterOrNumber also accepts accented letters and
        // other scripts. The run stops at "&", "#" or "/", so "abc&t=5" gives "abc".
        const bool ascii = c.unicode() < 128 && (c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-'));
        if (!ascii) break;
        ++end;
    }
    return text.mid(from, end - from);
}

QString youtubeVideoId(const QString& url) {
    if (url.contains(QLatin1String("v="))) {
        for (qsizetype at = url.indexOf(QLatin1String("v=")); at >= 0; at = url.indexOf(QLatin1String("v="), at + 1)) {
            // Only a "v=" right after "?" or "&" is the parameter; in "?rev=2&v=abc" the one
            // inside "rev=" is passed over and "abc" is returned.
            if (at > 0 && (url.at(at - 1) == QLatin1Char('?') || url.at(at - 1) == QLatin1Char('&'))) return idRun(url, at + 2);
        }
        return {};
    }
    const qsizetype shortAt = url.indexOf(QLatin1String("youtu.be/"));
    // 9 is the length of "youtu.be/".
    return shortAt >= 0 ? idRun(url, shortAt + 9) : QString();
}

}  // namespace

std::optional<QString> embedUrl(const QString& url, const QString& type) {
    if (url.isEmpty()) return std::nullopt;
    if (type == QLatin1String("spotify")) {
        // The pattern is not anchored, so text before the host is allowed, and the id ends at the
        // first character that is not a letter or digit: "album/4aB?si=x" keeps "album" and "4aB".
        static const QRegularExpression spotify(QStringLiteral("open\\.spotify\\.com/(playlist|album|track)/([A-Za-z0-9]+)"));
        const QRegularExpressionMatch m = spotify.match(url);
        if (!m.hasMatch()) return std::nullopt;
        return QStringLiteral("https://open.spotify.com/embed/") + m.captured(1) + QLatin1Char('/') + m.captured(2) +
               QStringLiteral("?utm_source=generator&theme=0");
    }
    if (type != QLatin1String("youtube")) return std::nullopt;
    // The desktop program has no web origin: the parameter stays empty.
    const QString tail = QStringLiteral("autoplay=0&enablejsapi=1&origin=");
    const qsizetype listAt = url.indexOf(QLatin1String("list="));
    const QString playlist = listAt >= 0 ? idRun(url, listAt + 5) : QString();
    // A playlist wins over a video, so a link with both "v=" and "list=" embeds the whole list. An
    // empty list id falls through to the video.
    if (!playlist.isEmpty()) return QStringLiteral("https://www.youtube.com/embed/videoseries?list=") + playlist + QLatin1Char('&') + tail;
    const QString video = youtubeVideoId(url);
    if (!video.isEmpty()) return QStringLiteral("https://www.youtube.com/embed/") + video + QLatin1Char('?') + tail;
    return std::nullopt;
}

}  // namespace course_music
