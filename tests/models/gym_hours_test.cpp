/*
 * Checks opening hours from their stored JSON to what is shown of them. Single day entries are
 * read and written, and parseGymHours gathers them into a week of seven days in order or gives
 * none. Such weeks then feed the hour span, the agenda's range, which also takes events into
 * account, and the Italian summary line. Reading a single entry throws on a wrong type, whereas
 * reading a week skips that entry and goes on. Several later cases use short weeks built by hand,
 * which parsing would not return.
 */
#include "models/gym_hours.h"

#include "core/json.h"

#include "support/test_util.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

// The text is wrapped in a list so that a bare value such as null can be parsed too, then taken
// out again. Broken JSON in a case is reported under its own text.
QJsonValue hoursJson(const char* text) {
    QJsonParseError err{};
    const auto doc = QJsonDocument::fromJson(QByteArray("[") + text + "]", &err);
    EXPECT_EQ(err.error, QJsonParseError::NoError) << text;
    return doc.array().at(0);
}

GymDayHours openDay(int day, const char* open, const char* close) {
    GymDayHours d;
    d.day = day;
    d.open = QString::fromLatin1(open);
    d.close = QString::fromLatin1(close);
    return d;
}

// The times stay unset, which is the form a closed day has after reading.
GymDayHours closedDay(int day) {
    GymDayHours d;
    d.day = day;
    d.closed = true;
    return d;
}

// Monday to Friday open..close, Saturday 09:00-13:00, Sunday closed.
GymWeek usualWeek(const char* open = "07:00", const char* close = "22:00") {
    GymWeek w;
    // Days count from 0 for Monday, so this fills Monday to Friday.
    for (int d = 0; d < 5; ++d) w.append(openDay(d, open, close));
    w.append(openDay(5, "09:00", "13:00"));
    w.append(closedDay(6));
    return w;
}

}  // namespace

TEST(GymHoursTest, DayEntriesReadAndWrite) {
    struct Case {
        const char* name;
        const char* json;
        GymDayHours expected;
    };
    const Case cases[] = {
        {"open day", R"({"day": 2, "closed": false, "open": "07:00", "close": "22:00"})", openDay(2, "07:00", "22:00")},
        {"day truncated, closed missing", R"({"day": 3.9, "open": "06:00", "close": "12:00"})",
         openDay(3, "06:00", "12:00")},
        {"closed day drops its times", R"({"day": 6, "closed": true, "open": "07:00", "close": "22:00"})", closedDay(6)},
        {"no day is Monday", R"({"open": "08:00", "close": "09:00"})", openDay(0, "08:00", "09:00")},
        {"null times are missing", R"({"day": 1, "open": null})", [] {
             // Built by hand because openDay would set both times, while null or absent ones must
             // stay unset.
             GymDayHours d;
             d.day = 1;
             return d;
         }()},
        {"a closed day's times are not read", R"({"day": 5, "closed": true, "open": 7})", closedDay(5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Whole entries are compared, so times left on a closed day would fail even with the right
        // flag.
        const GymDayHours parsed = GymDayHours::fromJson(hoursJson(c.json).toObject());
        EXPECT_EQ(parsed, c.expected);
    }
    // A value of the wrong type fails the entry (parseGymHours then leaves that day out).
    for (const char* json : {R"({"day": "Lun"})", R"({"day": 1, "closed": "no"})", R"({"day": 1, "open": 7})",
                             R"({"day": 1, "close": ["22:00"]})", R"({"day": true})"}) {
        SCOPED_TRACE(json);
        // Absent and null fields have defaults, but a value of another type is refused and not
        // converted: true does not become day 1.
        EXPECT_THROW(GymDayHours::fromJson(hoursJson(json).toObject()), json::JsonTypeError);
    }
    // The written form: the times are null on a closed day, whatever the entry held.
    GymDayHours closedWithTimes = openDay(4, "07:00", "20:00");
    // Sets only the flag, which leaves an entry that is closed and still holds times, something
    // reading never produces.
    closedWithTimes.closed = true;
    const QJsonObject written = closedWithTimes.toJson();
    EXPECT_EQ(written.value("day").toInt(), 4);
    EXPECT_TRUE(written.value("closed").toBool());
    EXPECT_TRUE(written.value("open").isNull());
    EXPECT_TRUE(written.value("close").isNull());
    const GymDayHours open = openDay(1, "06:30", "00:00");
    // Writing and reading back loses nothing on an open day, and midnight stays the text "00:00".
    EXPECT_EQ(GymDayHours::fromJson(open.toJson()), open);
}

TEST(GymHoursTest, CopyWithKeepsTheDayAndWhatIsNotGiven) {
    const GymDayHours d = openDay(3, "07:00", "22:00");
    // Fields left unset in Changes mean "keep the old value", so one time can be changed alone.
    GymDayHours::Changes laterClose;
    laterClose.close = QStringLiteral("23:00");
    const GymDayHours later = d.copyWith(laterClose);
    EXPECT_EQ(later, openDay(3, "07:00", "23:00"));
    GymDayHours::Changes closing;
    closing.closed = true;
    const GymDayHours closed = d.copyWith(closing);
    EXPECT_TRUE(closed.closed);
    EXPECT_EQ(closed.day, 3);
    // Closing a day through copyWith keeps its times in memory; they are dropped when it is
    // written.
    EXPECT_EQ(closed.open, d.open);
}

TEST(GymHoursTest, ParseGivesAFullWeekOrNothing) {
    struct Case {
        const char* name;
        const char* json;
        std::optional<GymWeek> expected;
    };
    // The expected form of a week with one stored day: the six days nobody gave are added as
    // closed.
    GymWeek mondayOnly{openDay(0, "07:00", "22:00")};
    for (int d = 1; d < 7; ++d) mondayOnly.append(closedDay(d));
    GymWeek laterWins = mondayOnly;
    laterWins[0] = openDay(0, "09:00", "10:00");
    const Case cases[] = {
        {"only Monday", R"([{"day": 0, "open": "07:00", "close": "22:00"}])", mondayOnly},
        {"days out of range and non-maps ignored",
         R"([{"day": 7, "open": "01:00", "close": "02:00"}, {"day": -1}, "x", 3,
             {"day": 0, "open": "07:00", "close": "22:00"}])",
         mondayOnly},
        {"a later entry for the same day wins",
         R"([{"day": 0, "open": "07:00", "close": "22:00"}, {"day": 0, "open": "09:00", "close": "10:00"}])", laterWins},
        {"empty list", "[]", std::nullopt},
        {"only unusable days", R"([{"day": 9}, {"day": "x"}])", std::nullopt},
        {"not a list", R"({"day": 0})", std::nullopt},
        {"null", "null", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No week comes back unless one entry is usable: a day of 9 or "x" leaves nothing, and
        // seven closed days are not made up in its place.
        const auto week = parseGymHours(hoursJson(c.json));
        EXPECT_EQ(week, c.expected);
        if (week) {
            // Must hold before the loop below, which reads positions 0 to 6.
            ASSERT_EQ(week->size(), 7);
            for (int d = 0; d < 7; ++d) EXPECT_EQ(week->at(d).day, d);
        }
    }
}

TEST(GymHoursTest, SpanAndAgendaRange) {
    // The closing time rounds up, 22:30 to 23, and Saturday's 09:00 to 13:00 lies inside the
    // weekdays' hours, so the span is 7 to 23.
    GymWeek lateClose = usualWeek("07:00", "22:30");
    // A closing time of 00:00 counts as 24 and not as 0, or the day would seem to end before it
    // starts.
    GymWeek toMidnight{openDay(0, "06:00", "00:00")};
    GymWeek overnightOnly{openDay(0, "22:00", "02:00")};
    // Three ways to be unreadable: no colon, empty, and letters around the colon. One bad time is
    // enough to leave the day out.
    GymWeek unreadable{openDay(0, "7", "22:00"), openDay(1, "", "10:00"), openDay(2, "a:b", "10:00")};
    // The overnight Monday is skipped without spoiling Tuesday, whose 08:15 rounds down to 8 and
    // 19:10 up to 20.
    GymWeek overnightAndDay{openDay(0, "22:00", "02:00"), openDay(1, "08:15", "19:10")};
    struct SpanCase {
        const char* name;
        std::optional<GymWeek> week;
        std::optional<HourSpan> expected;
    };
    const SpanCase spans[] = {
        {"weekdays to 22:30, Saturday morning", lateClose, HourSpan{7, 23}},
        {"closing at 00:00 is midnight", toMidnight, HourSpan{6, 24}},
        {"a day that closes after midnight is ignored", overnightOnly, std::nullopt},
        {"unreadable times are ignored", unreadable, std::nullopt},
        {"minutes round outward", overnightAndDay, HourSpan{8, 20}},
        {"no week", std::nullopt, std::nullopt},
    };
    for (const SpanCase& c : spans) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(gymHoursSpan(c.week), c.expected);
    }

    struct RangeCase {
        const char* name;
        std::optional<GymWeek> week;
        QList<AgendaEvent> events;
        HourSpan expected;
    };
    // Events are start and end in minutes from midnight. They can widen the range but not shrink
    // it, and without hours it starts as 7 to 21. An event from 6:30 moves the start to 6, and one
    // ending at 23:50 moves the end to 24. The ends are clamped: -90 minutes gives 0 and 30 hours
    // give 24.
    const RangeCase ranges[] = {
        {"no hours, no events", std::nullopt, {}, {7, 21}},
        {"no hours, an early event", std::nullopt, {{6 * 60 + 30, 7 * 60 + 15}}, {6, 21}},
        {"an event ending at 23:50", std::nullopt, {{20 * 60, 23 * 60 + 50}}, {7, 24}},
        {"the week's span, widened by an event", lateClose, {{5 * 60, 6 * 60}}, {5, 23}},
        {"an event inside the span changes nothing", lateClose, {{9 * 60, 10 * 60}}, {7, 23}},
        {"clamped into the day", std::nullopt, {{-90, 30 * 60}}, {0, 24}},
        {"a late short event reaches the end of the day", std::nullopt, {{23 * 60 + 30, 23 * 60 + 40}}, {7, 24}},
    };
    for (const RangeCase& c : ranges) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(agendaHourRange(c.week, c.events), c.expected);
    }
}

TEST(GymHoursTest, SummaryGroupsConsecutiveEqualDays) {
    // The expected lines are Italian, so the language is set before any summary is made.
    testsupport::ScopedLanguage italian(QStringLiteral("client"), QStringLiteral("it"));
    GymWeek alternating = usualWeek();
    // Wednesday closed: the days on both sides have equal hours but are no longer neighbours, so
    // they form two groups.
    alternating[2] = closedDay(2);
    GymWeek allClosed;
    for (int d = 0; d < 7; ++d) allClosed.append(closedDay(d));
    struct Case {
        const char* name;
        std::optional<GymWeek> week;
        QString expected;
    };
    // Day names follow the place in the list and not the entry's own day, so a lone entry for day
    // 5 is shown as "Lun". Callers therefore need a full week in order, as parseGymHours returns
    // it. An empty week reads the same as none.
    const Case cases[] = {
        {"usual week", usualWeek(), QString::fromUtf8("Lun–Ven 07:00–22:00 · Sab 09:00–13:00 · Dom chiuso")},
        {"a closed day splits a run", alternating,
         QString::fromUtf8("Lun–Mar 07:00–22:00 · Mer chiuso · Gio–Ven 07:00–22:00 · Sab 09:00–13:00 · Dom chiuso")},
        {"all closed", allClosed, QString::fromUtf8("Lun–Dom chiuso")},
        {"names come from positions", GymWeek{openDay(5, "08:00", "09:00")}, QStringLiteral("Lun 08:00") +
                                                                                   QString::fromUtf8("–09:00")},
        {"no week", std::nullopt, QStringLiteral("Non impostato")},
        {"empty week", GymWeek{}, QStringLiteral("Non impostato")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(formatGymHoursSummary(c.week), c.expected);
    }
}

TEST(GymHoursTest, DayNamesAreClamped) {
    struct Case {
        int index;
        bool full;
        const char* expected;
    };
    // Indexes outside 0 to 6 take the nearest end and do not wrap around: 9 gives Sunday and -4
    // gives Monday.
    const Case cases[] = {{0, false, "Lun"}, {3, false, "Gio"}, {6, false, "Dom"},         {9, false, "Dom"},
                          {-4, false, "Lun"}, {0, true, "Lunedì"}, {4, true, "Venerdì"}, {6, true, "Domenica"}};
    for (const Case& c : cases) EXPECT_EQ(dayNameIt(c.index, c.full), QString::fromUtf8(c.expected)) << c.index;
}
