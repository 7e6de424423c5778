/*
 * Turns message fields into the short texts, addresses and colours a chat shows. The conversation
 * preview and the reply strip share lineFor, which picks the first match among card line, written
 * content and a label for the media kind. The date helpers work on calendar days, and the address
 * helpers put the API's base address before relative paths. Missing or unreadable input gives an
 * empty string or a neutral label, not an error.
 */
#include "utils/chat_texts.h"

#include "config/api_config.h"
#include "core/json.h"
#include "l10n/app_lang.h"
#include "utils/server_time.h"
#include "utils/calendar_names.h"

#include <QLocale>
#include <QStringList>

namespace chat_texts {

namespace {

QString text(const QJsonObject& m, const char* key) { return json::textOf(m.value(QLatin1String(key))); }

// The card kinds: their icon and fallback word, or none for another kind.
std::optional<QString> cardLine(const QString& kind, const QString& content) {
    QString icon;
    QString word;
    if (kind == QLatin1String("workout")) {
        icon = QStringLiteral("🏋️");
        word = QStringLiteral("Workout");
    } else if (kind == QLatin1String("split")) {
        icon = QStringLiteral("🗓️");
        word = QStringLiteral("Split");
    } else if (kind == QLatin1String("diet")) {
        icon = QStringLiteral("🥗");
        word = AppLang::t(QStringLiteral("Dieta"));
    } else {
        return std::nullopt;
    }
    // Trimming comes first so that leading blank lines do not hide the title: "\n\nPush
    // day\nSquat" gives "Push day". Content that is only blanks falls back to the word for the
    // kind.
    const QString firstLine = content.trimmed().section(QLatin1Char('\n'), 0, 0);
    return icon + QLatin1Char(' ') + (firstLine.isEmpty() ? word : firstLine);
}

QString lineFor(const QJsonObject& m, bool replyStrip) {
    const QString kind = text(m, "media_type");
    const QString content = text(m, "content");
    // Cards go before the content test, since their content would otherwise be returned whole and
    // without its icon. For other kinds the content wins, so a photo with a caption shows the
    // caption.
    if (std::optional<QString> card = cardLine(kind, content)) return *card;
    if (!content.isEmpty()) return content;
    if (kind == QLatin1String("gif")) return replyStrip ? QStringLiteral("🎞️ GIF") : QStringLiteral("GIF");
    if (kind == QLatin1String("sticker")) return replyStrip ? QStringLiteral("✨ Sticker") : QStringLiteral("Sticker");
    if (kind == QLatin1String("image")) return QStringLiteral("📷 Foto");
    if (kind == QLatin1String("video")) return QStringLiteral("🎥 Video");
    if (kind == QLatin1String("voice")) return QStringLiteral("🎙️ Vocale");
    return QStringLiteral("[allegato]");
}

}  // namespace

QString previewFor(const QJsonObject& message) { return lineFor(message, false); }

QString replySnippetFor(const QJsonObject& message) { return lineFor(message, true); }

// A time that cannot be parsed gives an empty text.
QString timeText(const QString& createdAt) {
    const std::optional<QDateTime> t = parseServerTime(createdAt);
    return t ? t->toString(QStringLiteral("HH:mm")) : QString();
}

// Two missing times count as the same day, one missing does not. Each date is read in its own
// time's zone, so both should be in the same one.
bool sameDay(const std::optional<QDateTime>& a, const std::optional<QDateTime>& b) {
    if (!b) return !a;
    if (!a) return false;
    return a->date() == b->date();
}

QString dayLabel(const QDateTime& time, const QDate& today) {
    const QDate day = time.date();
    // Counts calendar days, not spans of 24 hours: a message from 23:59 seen at 00:01 is already
    // "Ieri". A future day gives a negative count and reads "Oggi".
    const qint64 d = day.daysTo(today);
    if (d <= 0) return AppLang::t(QStringLiteral("Oggi"));
    if (d == 1) return AppLang::t(QStringLiteral("Ieri"));
    const bool en = AppLang::isEnglish();
    // Stops at 6 because a message 7 days old falls on today's weekday, and its bare name would be
    // ambiguous.
    if (d <= 6)
        return calendar_names::weekday(day.dayOfWeek(), en, calendar_names::Form::full, calendar_names::Case::capitalised);
    QString label = QString::number(day.day()) + QLatin1Char(' ') + calendar_names::month(day.month(), en);
    if (day.year() != today.year()) label += QLatin1Char(' ') + QString::number(day.year());
    return label;
}

// 1535 bytes read "1 KB" and 1536 read "2 KB", by integer arithmetic: (3072 + 1024) / 2048 is 2.
// From 1048576 on there is one decimal, so 1572864 reads "1.5 MB".
QString fileSizeText(qint64 bytes) {
    if (bytes >= 1048576) return QString::number(double(bytes) / 1048576.0, 'f', 1) + QStringLiteral(" MB");
    if (bytes < 1024) return QString::number(bytes) + QStringLiteral(" B");
    // To the nearest whole kilobyte, halves away from zero.
    return QString::number((bytes * 2 + 1024) / 2048) + QStringLiteral(" KB");
}

// Anything but a JSON number, a numeric string included, counts as 0 and reads "0:00"; 75 reads
// "1:15".
QString durationText(const QJsonValue& seconds) {
    const qint64 s = seconds.isDouble() ? json::clampToInt64(seconds.toDouble(), 0) : 0;
    return QString::number(s / 60) + QLatin1Char(':') + QStringLiteral("%1").arg(s % 60, 2, 10, QLatin1Char('0'));
}

QString mediaUrl(const QJsonValue& fileUrl) {
    const QString url = fileUrl.isString() ? fileUrl.toString() : json::textOf(fileUrl);
    if (url.isEmpty()) return {};
    if (url.startsWith(QLatin1String("http")) || url.startsWith(QLatin1String("kalvo://"))) return url;
    // The two parts are joined with nothing between them, so the slash must come from one of them.
    return ApiConfig::baseUrl() + url;
}

QString profilePictureUrl(const QJsonValue& picture) {
    const QString url = picture.isString() ? picture.toString() : json::textOf(picture);
    if (url.isEmpty()) return {};
    if (url.startsWith(QLatin1String("http"))) return url;
    return ApiConfig::baseUrl() + url;
}

QColor senderColor(const QString& senderId) {
    static constexpr QRgb kPalette[] = {0xFFE57373, 0xFF64B5F6, 0xFF81C784, 0xFFFFB74D,
                                        0xFFBA68C8, 0xFF4DB6AC, 0xFFF06292, 0xFFA1887F};
    // FNV-1a over the UTF-16 units: stable across runs and platforms.
    quint32 h = 2166136261u;
    for (QChar c : senderId) {
        h ^= c.unicode();
        h *= 16777619u;
    }
    // The divisor must equal the number of palette entries. An empty id leaves the starting value,
    // whose remainder is 5, and so takes the sixth colour. Reordering the palette changes the
    // colour of existing senders.
    return QColor::fromRgba(kPalette[h % 8]);
}

}  // namespace chat_texts
