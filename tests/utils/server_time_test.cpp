/*
 * Checks how server timestamps are parsed, labelled by age and turned into sort keys, under a
 * fixed zone, clock and language. The fixture installs a virtual clock, and agoUtc makes texts of
 * a chosen age against it, so each expected label follows from arithmetic and not from the time of
 * the run. Parsing comes first because the labels and keys rest on the same reading of a text, in
 * which a missing zone means UTC. The last test holds the quick millisecond reading to the results
 * of the full parser.
 */
#include "utils/server_time.h"

#include "core/clock.h"
#include "l10n/app_lang.h"

#include <QJsonObject>
#include <ctime>
#include "support/test_util.h"

#include <gtest/gtest.h>

namespace server_time_test {

// Runs each test in the Europe/Rome zone (UTC+1 in winter, UTC+2 in summer)
// on a virtual clock at 2026-01-01T00:00:00Z, in Italian.
class ServerTimeTest : public ::testing::Test {
protected:
    // Runs after the fixture's members are built, so the clock it installs already exists. tzset
    // must follow the change to TZ, because the C library keeps the zone it last read.
    void SetUp() override {
        // qgetenv returns an empty array both for an unset and for an empty variable, so this flag
        // is what lets TearDown put back the right one of the two.
        m_hadTz = qEnvironmentVariableIsSet("TZ");
        m_tz = qgetenv("TZ");
        qputenv("TZ", "Europe/Rome");
        tzset();
        core::Clock::setInstance(&m_clock);
    }
    void TearDown() override {
        // Takes the pointer to m_clock out of the global slot while the fixture is still alive;
        // later it would point to a destroyed object.
        core::Clock::setInstance(nullptr);
        if (m_hadTz)
            qputenv("TZ", m_tz);
        else
            qunsetenv("TZ");
        // Makes the C library read the restored zone, so that tests outside this fixture don't go
        // on in Rome time.
        tzset();
    }
    // A UTC timestamp ageMs before the virtual now.
    QString agoUtc(qint64 ageMs) const {
        // A negative age gives a moment in the future: -5 minutes is 00:05 on the virtual day.
        return QDateTime::fromMSecsSinceEpoch(m_clock.nowMs() - ageMs, Qt::UTC).toString(Qt::ISODateWithMs);
    }

    core::VirtualClock m_clock;

private:
    bool m_hadTz = false;
    QByteArray m_tz;
    testsupport::ScopedLanguage m_language{QStringLiteral("client"), QStringLiteral("it")};
};

constexpr qint64 kSec = 1000;
constexpr qint64 kMin = 60 * kSec;
constexpr qint64 kHour = 60 * kMin;
constexpr qint64 kDay = 24 * kHour;

TEST_F(ServerTimeTest, ParsesIntoLocalTime) {
    struct Case {
        const char* text;
        const char* utc;    // the instant, in UTC
        const char* local;  // as shown in Rome
    };
    // Each text is checked both as an instant and as a Rome wall-clock time. For 10:00 at -05:30
    // the instant is 15:30 UTC, and winter time adds one hour to show 16:30. Digits past the
    // milliseconds are dropped, so .9999 becomes .999 and never carries into the next second.
    const Case cases[] = {
        {"2026-01-15T10:00:00", "2026-01-15T10:00:00.000Z", "2026-01-15 11:00:00.000"},  // no zone: UTC
        {"2026-07-15T10:00:00", "2026-07-15T10:00:00.000Z", "2026-07-15 12:00:00.000"},  // summer time
        {"2026-01-15T10:00:00Z", "2026-01-15T10:00:00.000Z", "2026-01-15 11:00:00.000"},
        {"2026-01-15T10:00:00+01:00", "2026-01-15T09:00:00.000Z", "2026-01-15 10:00:00.000"},
        {"2026-01-15T10:00:00+0100", "2026-01-15T09:00:00.000Z", "2026-01-15 10:00:00.000"},
        {"2026-01-15T10:00:00-05:30", "2026-01-15T15:30:00.000Z", "2026-01-15 16:30:00.000"},
        {"2026-01-15 10:00:00", "2026-01-15T10:00:00.000Z", "2026-01-15 11:00:00.000"},  // blank separator
        {"2026-01-15T10:00:00.25", "2026-01-15T10:00:00.250Z", "2026-01-15 11:00:00.250"},
        {"2026-01-15T10:00:00.123456+00:00", "2026-01-15T10:00:00.123Z", "2026-01-15 11:00:00.123"},
        {"2026-01-15T23:59:59.9999", "2026-01-15T23:59:59.999Z", "2026-01-16 00:59:59.999"},  // rounded down
        {"2026-01-15T10:00", "2026-01-15T10:00:00.000Z", "2026-01-15 11:00:00.000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = parseServerTime(QString::fromUtf8(c.text));
        ASSERT_TRUE(parsed.has_value());
        // Two QDateTimes can be the same instant in different specs, so the local spec is checked
        // by itself.
        EXPECT_EQ(parsed->timeSpec(), Qt::LocalTime);
        EXPECT_EQ(parsed->toUTC().toString(Qt::ISODateWithMs), QString::fromUtf8(c.utc));
        EXPECT_EQ(parsed->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")), QString::fromUtf8(c.local));
    }
}

TEST_F(ServerTimeTest, UnreadableTextsGiveNone) {
    // The texts fail for different reasons: no time, an offset without minutes, an impossible
    // date, words, bare milliseconds and a doubled zone mark. None may be repaired into a nearby
    // date.
    const char* cases[] = {
        "",
        "2026-01-15",                 // a date alone gets "Z" and fails
        "2026-01-15T10:00:00+01",     // short offset: "Z" appended, fails
        "2026-02-30T10:00:00Z",       // no such day
        "ieri",
        "1767225600000",
        "2026-01-15T10:00:00ZZ",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(parseServerTime(QString::fromUtf8(text)).has_value());
    }
    EXPECT_FALSE(parseServerTime(std::nullopt).has_value());
}

TEST_F(ServerTimeTest, RelativeLabelsInBothLanguages) {
    struct Case {
        qint64 ageMs;
        const char* it;
        const char* en;
    };
    // Ages are divided down to whole units, with cases on both sides of each limit: 59 999 ms is
    // still "ora", 29 days are 29 / 7 = 4 weeks, and from 30 days on the count is in months of 30
    // days, so 400 days give 13. There is no unit above months. Future times read as now, however
    // far off.
    const Case cases[] = {
        {0, "ora", "now"},
        {30 * kSec, "ora", "now"},
        {59 * kSec + 999, "ora", "now"},
        {-5 * kMin, "ora", "now"},  // in the future
        {-400 * kDay, "ora", "now"},
        {1 * kMin, "1min", "1min"},
        {59 * kMin, "59min", "59min"},
        {59 * kMin + 59 * kSec, "59min", "59min"},
        {1 * kHour, "1h", "1h"},
        {23 * kHour, "23h", "23h"},
        {23 * kHour + 59 * kMin, "23h", "23h"},
        {1 * kDay, "1g", "1d"},
        {6 * kDay, "6g", "6d"},
        {7 * kDay, "1 sett", "1w"},
        {13 * kDay, "1 sett", "1w"},
        {14 * kDay, "2 sett", "2w"},
        {29 * kDay, "4 sett", "4w"},
        {30 * kDay, "1 mesi", "1mo"},
        {59 * kDay, "1 mesi", "1mo"},
        {400 * kDay, "13 mesi", "13mo"},
    };
    struct Lang {
        const char* role;
        const char* language;
        bool english;
    };
    // English shows for the client and trainer roles only; an owner with the language set to "en"
    // still gets the Italian labels.
    const Lang langs[] = {{"client", "it", false}, {"client", "en", true}, {"trainer", "en", true},
                          {"owner", "en", false}};
    for (const auto& lang : langs) {
        AppLang::setRole(QString::fromUtf8(lang.role));
        AppLang::setLanguage(QString::fromUtf8(lang.language));
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(lang.role) + "/" + lang.language + " age " + std::to_string(c.ageMs));
            EXPECT_EQ(relativeTimeLabel(agoUtc(c.ageMs)), QString::fromUtf8(lang.english ? c.en : c.it));
        }
    }
}

TEST_F(ServerTimeTest, RelativeLabelReadsZonelessTextAsUtcAndFollowsTheClock) {
    // 2026-01-01T00:00:00Z is now; a zone-less text three hours earlier in UTC.
    EXPECT_EQ(relativeTimeLabel(QStringLiteral("2025-12-31T21:00:00")), QStringLiteral("3h"));
    m_clock.advance(2 * kDay);
    // The text is now 2 days and 3 hours old, and the hours are dropped. The same text gives a new
    // label, so a label must not be kept while time passes.
    EXPECT_EQ(relativeTimeLabel(QStringLiteral("2025-12-31T21:00:00")), QStringLiteral("2g"));
}

TEST_F(ServerTimeTest, RelativeLabelOfUnreadableTextIsEmpty) {
    EXPECT_EQ(relativeTimeLabel(std::nullopt), QString());
    EXPECT_EQ(relativeTimeLabel(QString()), QString());
    EXPECT_EQ(relativeTimeLabel(QStringLiteral("2026-01-01")), QString());
}

TEST_F(ServerTimeTest, SortKeys) {
    struct Case {
        const char* name;
        QJsonObject item;
        qint64 expected;
    };
    // Zero is the key for any item without a readable created_at, which puts such items level with
    // 1970. A JSON number gives 0 as well, even when it holds the right milliseconds: only text is
    // read.
    const Case cases[] = {
        {"missing", QJsonObject{{QStringLiteral("id"), 1}}, 0},
        {"null", QJsonObject{{QStringLiteral("created_at"), QJsonValue(QJsonValue::Null)}}, 0},
        {"unreadable", QJsonObject{{QStringLiteral("created_at"), QStringLiteral("domani")}}, 0},
        {"number", QJsonObject{{QStringLiteral("created_at"), 1767225600000.0}}, 0},
        {"utc", QJsonObject{{QStringLiteral("created_at"), QStringLiteral("2026-01-01T00:00:00Z")}}, 1767225600000},
        {"no zone", QJsonObject{{QStringLiteral("created_at"), QStringLiteral("2026-01-01T00:00:00.5")}},
         1767225600500},
        {"offset", QJsonObject{{QStringLiteral("created_at"), QStringLiteral("2026-01-01T01:00:00+01:00")}},
         1767225600000},
        {"long fraction rounds down",
         QJsonObject{{QStringLiteral("created_at"), QStringLiteral("2026-01-01T00:00:00.999999Z")}}, 1767225600999},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(serverTimeSortKey(c.item), c.expected);
    }
}

}  // namespace server_time_test

namespace server_time_test {

TEST_F(ServerTimeTest, ShortAgesOfConversationLists) {
    struct Case {
        qint64 ageMs;
        const char* it;
        const char* en;
    };
    // No months: weeks keep counting.
    const Case cases[] = {
        {0, "ora", "now"},           {59 * kSec, "ora", "now"},   {-3 * kHour, "ora", "now"},
        {1 * kMin, "1m", "1m"},      {59 * kMin, "59m", "59m"},   {1 * kHour, "1h", "1h"},
        {23 * kHour + 59 * kMin, "23h", "23h"},                    {1 * kDay, "1g", "1d"},
        {6 * kDay + 23 * kHour, "6g", "6d"},                      {7 * kDay, "1 sett", "1w"},
        {30 * kDay, "4 sett", "4w"}, {400 * kDay, "57 sett", "57w"},
    };
    for (const bool english : {false, true}) {
        AppLang::setLanguage(english ? QStringLiteral("en") : QStringLiteral("it"));
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(c.ageMs) + (english ? " en" : " it"));
            const QString text = agoUtc(c.ageMs);
            EXPECT_EQ(timeAgo(text), QString::fromUtf8(english ? c.en : c.it));
            // Against a given now the answer is the same.
            EXPECT_EQ(timeAgo(text, m_clock.nowMs()), QString::fromUtf8(english ? c.en : c.it));
        }
    }
    EXPECT_EQ(timeAgo(std::nullopt), QString());
    EXPECT_EQ(timeAgo(QStringLiteral("ieri")), QString());
    // The given now, not the process clock.
    EXPECT_EQ(timeAgo(QStringLiteral("2026-01-01T00:00:00Z"), m_clock.nowMs() + 3 * kHour), QStringLiteral("3h"));
}

TEST_F(ServerTimeTest, TheQuickReadingAgreesWithTheFullParser) {
    // Chosen for where calendar arithmetic goes wrong: 2000 is a leap year but 1900 isn't, month
    // 13 and 31 April don't exist, an offset moves the last second of 1999 into an earlier hour,
    // and times before 1970 give negative values, -1000 for the last second of 1969.
    const char* texts[] = {"2026-01-15T10:00:00Z",      "2026-01-15T10:00:00",        "2026-07-15T10:00:00.123Z",
                           "2026-07-15T10:00:00.5",     "2026-01-15T10:00:00+02:00",  "2026-01-15T10:00:00-05:30",
                           "2026-01-15T10:00:00.999999Z", "2026-02-29T10:00:00Z",       "2026-13-01T10:00:00Z",
                           "2026-01-15 10:00:00",       "domani",                     "",
                           "2024-02-29T23:59:59.9+00:00", "1970-01-01T00:00:00Z",      "1969-12-31T23:59:59Z",
                           "2000-02-29T12:00:00Z",      "1900-02-29T00:00:00Z",       "2100-03-01T00:00:00Z",
                           "1999-12-31T23:59:59+01:00", "0001-03-01T00:00:00Z",       "2026-04-31T08:00:00Z"};
    for (const char* t : texts) {
        SCOPED_TRACE(t);
        const QString text = QString::fromLatin1(t);
        const std::optional<QDateTime> full = parseServerTime(text);
        const std::optional<qint64> quick = serverTimeMs(text);
        // Both must accept or both refuse. This has to be an ASSERT, since the line below reads
        // quick after testing only full.
        ASSERT_EQ(full.has_value(), quick.has_value());
        if (full) { EXPECT_EQ(*quick, full->toMSecsSinceEpoch()); }
    }
}

}  // namespace server_time_test
