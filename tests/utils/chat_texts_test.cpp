/*
 * Checks the short texts shown around chat messages: previews and reply snippets, day labels,
 * sizes, durations, media addresses and sender colours. The larger tests walk a table of inputs
 * and expected strings, with message() building the JSON that stands for a chat message. Texts
 * that depend on the language are asked for while a ScopedLanguage is alive. The day labels get
 * today's date as an argument, so their results do not move with the calendar. The address checks
 * depend on the base URL held by ApiConfig, which is set just before them and cleared right after.
 */
#include "utils/chat_texts.h"

#include "config/api_config.h"
#include "support/test_util.h"

#include <QJsonObject>

#include <gtest/gtest.h>

namespace chat_texts_test {

// A null pointer leaves the key out, while "" stores an empty string. The table uses both, since a
// missing text and an empty one must lead to the same fallback label.
QJsonObject message(const char* kind, const char* content) {
    QJsonObject m;
    if (kind) m.insert(QStringLiteral("media_type"), QString::fromUtf8(kind));
    if (content) m.insert(QStringLiteral("content"), QString::fromUtf8(content));
    return m;
}

TEST(ChatTexts, PreviewAndReplySnippetOfEveryKind) {
    testsupport::ScopedLanguage italian(QStringLiteral("client"), QStringLiteral("it"));
    struct Case {
        const char* name;
        QJsonObject m;
        const char* preview;
        const char* snippet;
    };
    // Preview and snippet differ only for gif and sticker, where the snippet adds an emoji. Plain
    // text passes through untouched, but a workout card takes its first line, trimmed: "  Gambe
    // A\nnote" becomes "Gambe A" behind the emoji. A text of blanks counts as none, so the split
    // card shows its kind. A caption replaces the photo label altogether.
    const Case cases[] = {
        {"text kept whole and untrimmed", message(nullptr, "  ciao\nsecondo rigo "), "  ciao\nsecondo rigo ",
         "  ciao\nsecondo rigo "},
        {"workout card: first line", message("workout", "  Gambe A\nnote"), "🏋️ Gambe A", "🏋️ Gambe A"},
        {"split card without text", message("split", " "), "🗓️ Split", "🗓️ Split"},
        {"diet card without text", message("diet", nullptr), "🥗 Dieta", "🥗 Dieta"},
        {"photo with a caption", message("image", "guarda"), "guarda", "guarda"},
        {"photo", message("image", ""), "📷 Foto", "📷 Foto"},
        {"video", message("video", nullptr), "🎥 Video", "🎥 Video"},
        {"voice", message("voice", nullptr), "🎙️ Vocale", "🎙️ Vocale"},
        {"gif", message("gif", nullptr), "GIF", "🎞️ GIF"},
        {"sticker", message("sticker", nullptr), "Sticker", "✨ Sticker"},
        {"document without a name", message("document", nullptr), "[allegato]", "[allegato]"},
        {"nothing at all", QJsonObject(), "[allegato]", "[allegato]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(chat_texts::previewFor(c.m), QString::fromUtf8(c.preview));
        EXPECT_EQ(chat_texts::replySnippetFor(c.m), QString::fromUtf8(c.snippet));
    }
    // The Italian setting is still alive here; the one made later is in force, and it is also
    // destroyed first.
    testsupport::ScopedLanguage english(QStringLiteral("client"), QStringLiteral("en"));
    EXPECT_EQ(chat_texts::previewFor(message("diet", "")), QStringLiteral("🥗 Diet"));
}

TEST(ChatTexts, DayLabelsCountCalendarDays) {
    const QDate today(2026, 3, 12);  // a Thursday
    struct Case {
        const char* name;
        QDateTime time;
        const char* it;
        const char* en;
    };
    // Days are counted by date, not by 24 hours, so 00:30 and 23:59 on 11 March are both
    // yesterday. Weekday names reach back six days; at seven, 5 March is a Thursday like today,
    // and the name would be ambiguous, so the date is shown. The year appears only when it is not
    // today's. A date ahead, even by 20 days, reads as today.
    const Case cases[] = {
        {"today", QDateTime(QDate(2026, 3, 12), QTime(0, 1)), "Oggi", "Today"},
        {"the future", QDateTime(QDate(2026, 4, 1), QTime(9, 0)), "Oggi", "Today"},
        {"yesterday just after midnight", QDateTime(QDate(2026, 3, 11), QTime(0, 30)), "Ieri", "Yesterday"},
        {"yesterday just before midnight", QDateTime(QDate(2026, 3, 11), QTime(23, 59)), "Ieri", "Yesterday"},
        {"three days ago", QDateTime(QDate(2026, 3, 9), QTime(12, 0)), "Lunedì", "Monday"},
        {"six days ago", QDateTime(QDate(2026, 3, 6), QTime(12, 0)), "Venerdì", "Friday"},
        {"seven days ago: the date", QDateTime(QDate(2026, 3, 5), QTime(12, 0)), "5 marzo", "5 March"},
        {"another year", QDateTime(QDate(2025, 12, 31), QTime(23, 0)), "31 dicembre 2025", "31 December 2025"},
    };
    for (const bool english : {false, true}) {
        testsupport::ScopedLanguage language(QStringLiteral("client"), english ? QStringLiteral("en") : QStringLiteral("it"));
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (english ? " en" : " it"));
            EXPECT_EQ(chat_texts::dayLabel(c.time, today), QString::fromUtf8(english ? c.en : c.it));
        }
    }
}

TEST(ChatTexts, SizesDurationsAddressesAndColours) {
    // The unit changes at 1024 and at 1024 * 1024 bytes. KB are rounded to whole numbers: 1536 /
    // 1024 = 1.5 gives 2, and 182400 / 1024 = 178.1 gives 178. MB keep one decimal.
    EXPECT_EQ(chat_texts::fileSizeText(1023), QStringLiteral("1023 B"));
    EXPECT_EQ(chat_texts::fileSizeText(1536), QStringLiteral("2 KB"));
    EXPECT_EQ(chat_texts::fileSizeText(182400), QStringLiteral("178 KB"));
    EXPECT_EQ(chat_texts::fileSizeText(1048576), QStringLiteral("1.0 MB"));
    // Durations are seconds. The text "75" is not converted: anything but a JSON number shows
    // 0:00, and so does a negative one.
    EXPECT_EQ(chat_texts::durationText(QJsonValue(12.4)), QStringLiteral("0:12"));
    EXPECT_EQ(chat_texts::durationText(QJsonValue(75)), QStringLiteral("1:15"));
    EXPECT_EQ(chat_texts::durationText(QJsonValue(QStringLiteral("75"))), QStringLiteral("0:00"));
    EXPECT_EQ(chat_texts::durationText(QJsonValue(-4)), QStringLiteral("0:00"));

    // Only a path is joined to the base URL; an address with a scheme of its own is returned as it
    // is, whether or not the scheme is http. A missing or empty value gives an empty address, not
    // the bare base URL.
    ApiConfig::setBaseUrl(QStringLiteral("https://api.example.test"));
    EXPECT_EQ(chat_texts::mediaUrl(QJsonValue()), QString());
    EXPECT_EQ(chat_texts::mediaUrl(QStringLiteral("/media/a.jpg")), QStringLiteral("https://api.example.test/media/a.jpg"));
    EXPECT_EQ(chat_texts::mediaUrl(QStringLiteral("https://cdn.test/a.jpg")), QStringLiteral("https://cdn.test/a.jpg"));
    EXPECT_EQ(chat_texts::mediaUrl(QStringLiteral("kalvo://user/7")), QStringLiteral("kalvo://user/7"));
    EXPECT_EQ(chat_texts::profilePictureUrl(QStringLiteral("")), QString());
    EXPECT_EQ(chat_texts::profilePictureUrl(QStringLiteral("/avatars/7.jpg")), QStringLiteral("https://api.example.test/avatars/7.jpg"));
    EXPECT_EQ(chat_texts::profilePictureUrl(QStringLiteral("http://x.test/p.jpg")), QStringLiteral("http://x.test/p.jpg"));
    // The base URL outlives this test, so it is cleared to keep later tests in the same process
    // from inheriting it.
    ApiConfig::setBaseUrl({});

    // One id, one colour, from the palette of eight; different ids spread over it.
    QSet<QRgb> seen;
    for (int i = 0; i < 40; ++i) {
        const QString id = QStringLiteral("user-%1").arg(i);
        EXPECT_EQ(chat_texts::senderColor(id), chat_texts::senderColor(id));
        seen.insert(chat_texts::senderColor(id).rgba());
    }
    // Eight is the size of the palette; six leaves room for a few colours that none of the 40
    // fixed ids happens to reach.
    EXPECT_GE(seen.size(), 6);
    EXPECT_LE(seen.size(), 8);
}

}  // namespace chat_texts_test
