// The gym page's and the event sheet's plain rules as tables: counters,
// the maps search, the trainer stack, today's hours, the editing rights,
// the card copy's counts, and an event's date, end, participants and link.

#include "models/gym_hours.h"
#include "models/gym_page_rules.h"

#include <QJsonArray>
#include <gtest/gtest.h>

// Calls the functions of gym_page and event_post with fixed inputs and compares what they return,
// with no window, network or fixture, so the tests can run in any order. Profiles and posts go in
// as JSON objects; the weekday, the viewer and the current time are passed as arguments, so no
// result hangs on the machine's clock. Where a test has a table, one loop runs all its rows, and
// the row's name or input is added to a failure message.
TEST(GymPageRules, CountsAboveAThousandShortenToKAndM) {
    // The decimal, written with a comma, shows only while one digit stands before it: 1500 gives
    // "1,5k", but 10000 gives "10k" and 12345 gives "12k".
    const std::pair<qint64, const char*> cases[] = {{0, "0"},        {999, "999"},       {1000, "1,0k"},   {1500, "1,5k"},
                                                    {10000, "10k"},  {12345, "12k"},     {1000000, "1,0M"}, {2500000, "2,5M"}};
    for (const auto& [n, text] : cases) EXPECT_EQ(gym_page::formatCount(n), QString::fromLatin1(text)) << n;
}

// The address comes before the city, and an empty address counts as missing. Coordinates must be
// JSON numbers: "45" and "9" as text give no search at all, which is nullopt and not an empty
// string.
TEST(GymPageRules, TheMapsSearchNamesItalyUnlessTheTextDoesOrIsCoordinates) {
    const struct Case {
        const char* name;
        QJsonObject profile;
        std::optional<QString> text;
    } cases[] = {
        {"an address", QJsonObject{{"address", "Via Roma 1, Milano"}, {"city", "Torino"}}, QStringLiteral("Via Roma 1, Milano, Italia")},
        {"the city without an address", QJsonObject{{"address", ""}, {"city", "Torino"}}, QStringLiteral("Torino, Italia")},
        {"a text naming Italy", QJsonObject{{"address", "Milano, Italy"}}, QStringLiteral("Milano, Italy")},
        {"coordinates", QJsonObject{{"latitude", 45.46}, {"longitude", 9.19}}, QStringLiteral("45.46,9.19")},
        {"southern coordinates", QJsonObject{{"latitude", -33.8}, {"longitude", 151.2}}, QStringLiteral("-33.8,151.2")},
        {"coordinates as text", QJsonObject{{"latitude", "45"}, {"longitude", "9"}}, std::nullopt},
        {"nothing", QJsonObject{}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(gym_page::mapsSearchText(c.profile), c.text);
    }
    // Spaces and commas must be percent-encoded along with the rest of the text; an unencoded & or
    // # in an address would end the query early.
    EXPECT_EQ(gym_page::mapsSearchLink(QStringLiteral("Via Roma 1, Milano, Italia")),
              QStringLiteral("https://www.google.com/maps/search/?api=1&query=Via%20Roma%201%2C%20Milano%2C%20Italia"));
}

// The first circle is 22 wide and each further one adds 14, the plus bubble included: four avatars
// take 22 + 3 * 14 = 64, and six trainers take 22 + 4 * 14 = 78. Four trainers still fit without a
// bubble.
TEST(GymPageRules, TheTrainerStackShowsFourAvatarsAndAPlusBubble) {
    const struct Case {
        int trainers, avatars, more, width;
    } cases[] = {{0, 0, 0, 0}, {1, 1, 0, 22}, {3, 3, 0, 50}, {4, 4, 0, 64}, {6, 4, 2, 78}, {20, 4, 16, 78}};
    for (const Case& c : cases) {
        const gym_page::TrainerStack s = gym_page::trainerStack(c.trainers);
        EXPECT_EQ(s.avatars, c.avatars) << c.trainers;
        EXPECT_EQ(s.more, c.more) << c.trainers;
        EXPECT_EQ(s.width, c.width) << c.trainers;
    }
}

TEST(GymPageRules, TodaysHoursComeFromTheWeekdaysEntrySundayBeingTheSeventh) {
    const std::optional<GymWeek> week = parseGymHours(QJsonArray{
        QJsonObject{{"day", 0}, {"closed", false}, {"open", "06:30"}, {"close", "22:30"}},
        QJsonObject{{"day", 6}, {"closed", true}},
    });
    // An ASSERT, since the lines below dereference the optional and must not run when it is empty.
    ASSERT_TRUE(week);
    // Weekdays come in as 1 for Monday to 7 for Sunday, while the week's entries count from 0, so
    // 7 reads entry 6.
    EXPECT_EQ(gym_page::todayIndex(7), 6);
    EXPECT_EQ(gym_page::todayIndex(1), 0);
    EXPECT_EQ(gym_page::todayHoursLabel(week->at(gym_page::todayIndex(7))), QStringLiteral("Oggi chiuso"));
    EXPECT_EQ(gym_page::todayHoursLabel(week->at(gym_page::todayIndex(1))), QStringLiteral("Oggi 06:30 – 22:30"));
    EXPECT_FALSE(parseGymHours(QJsonArray{QJsonObject{{"day", "lunedì"}}})) << "a week of invalid entries has no hours";
}

TEST(GymPageRules, RightsComeFromTheProfileFlagsElseFromTheLegacyRule) {
    using gym_page::Viewer;
    const Viewer owner{"u-own", "owner", std::nullopt};
    const Viewer staff{"u-st", "staff", QStringLiteral("g1")};
    const Viewer otherStaff{"u-st2", "staff", QStringLiteral("g9")};
    const Viewer client{"u-cl", "client", std::nullopt};
    const QJsonObject legacy{{"id", "g1"}, {"owner_id", "u-own"}};
    // Each flag falls back by itself. In the last row is_manager is false and wins, but the two
    // edit flags are absent, so the owner still gets both from the legacy rule, which matches the
    // viewer's id to owner_id, or a staff member's gym to the profile's id.
    const struct Case {
        const char* name;
        QJsonObject profile;
        std::optional<Viewer> viewer;
        bool manager, site, brand;
    } cases[] = {
        {"the owning account", legacy, owner, true, true, true},
        {"the gym's staff", legacy, staff, true, true, true},
        {"another gym's staff", legacy, otherStaff, false, false, false},
        {"a client", legacy, client, false, false, false},
        {"nobody signed in", legacy, std::nullopt, false, false, false},
        {"site rights only", QJsonObject{{"owner_id", "u-own"}, {"is_manager", true}, {"can_edit_site", true}, {"can_edit_brand", false}},
         client, true, true, false},
        {"a text is_manager counts as absent", QJsonObject{{"owner_id", "u-own"}, {"is_manager", "true"}}, client, false, false, false},
        {"flags win over the legacy rule", QJsonObject{{"owner_id", "u-own"}, {"is_manager", false}}, owner, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(gym_page::isManager(c.profile, c.viewer), c.manager);
        EXPECT_EQ(gym_page::canEditSite(c.profile, c.viewer), c.site);
        EXPECT_EQ(gym_page::canEditBrand(c.profile, c.viewer), c.brand);
    }
}

TEST(GymPageRules, ACardsCopyAlwaysCarriesLikeAndCommentCounts) {
    EXPECT_EQ(gym_page::cardCopy(QJsonObject{{"id", 1}, {"likes_count", 7}}).value("like_count"), QJsonValue(7));
    // The singular key wins when both are there; the plural one only fills the gap.
    EXPECT_EQ(gym_page::cardCopy(QJsonObject{{"like_count", 3}, {"likes_count", 7}}).value("like_count"), QJsonValue(3));
    EXPECT_EQ(gym_page::cardCopy(QJsonObject{{"comments_count", 4}}).value("comment_count"), QJsonValue(4));
    // A missing key would read as undefined, which differs from 0, so this shows that the copy
    // really writes the count.
    EXPECT_EQ(gym_page::cardCopy(QJsonObject{}).value("comment_count"), QJsonValue(0));
}

TEST(EventPostRules, DatesEndsAndParticipants) {
    EXPECT_EQ(event_post::formatDate(QStringLiteral("2025-03-07")), QStringLiteral("07/03/2025"));
    EXPECT_EQ(event_post::formatDate(QStringLiteral("7 marzo")), QStringLiteral("7 marzo"));
    // Two minutes before midnight: adding 120 seconds lands on 00:00 of 11 May, the first moment
    // at which an event without a time is over.
    const QDateTime evening(QDate(2026, 5, 10), QTime(23, 58), Qt::LocalTime);
    const struct Case {
        const char* date;
        const char* time;
        QDateTime now;
        bool over;
    } cases[] = {
        {"2026-05-10", "", evening, false},
        {"2026-05-10", "", evening.addSecs(120), true},
        {"2026-05-10", "18:30", QDateTime(QDate(2026, 5, 10), QTime(18, 31), Qt::LocalTime), true},
        {"2026-05-10", "18:xx", QDateTime(QDate(2026, 5, 10), QTime(18, 31), Qt::LocalTime), false},
        {"", "", evening.addDays(9), false},
        {"10/05/2026", "", evening.addDays(9), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(event_post::isExpired(QString::fromLatin1(c.date), QString::fromLatin1(c.time), c.now), c.over) << c.date << " " << c.time;
    EXPECT_EQ(event_post::participantsText(3, std::nullopt), QStringLiteral("3 partecipanti"));
    EXPECT_EQ(event_post::participantsText(1, std::nullopt), QStringLiteral("1 partecipante"));
    EXPECT_EQ(event_post::participantsText(3, 20), QStringLiteral("3 / 20 partecipanti"));
    EXPECT_TRUE(event_post::isFull(QJsonObject{{"max_participants", 10}, {"participant_count", 10}}));
    // Someone already taking part does not see the event as full, though 10 of 10 places are
    // taken.
    EXPECT_FALSE(event_post::isFull(QJsonObject{{"max_participants", 10}, {"participant_count", 10}, {"is_participating", true}}));
    // A title of spaces only counts as empty, so the headline is next in line, and "Evento" stands
    // in when both are missing.
    EXPECT_EQ(event_post::titleOf(QJsonObject{{"event_title", "   "}, {"banner_headline", "Open day"}}), QStringLiteral("Open day"));
    EXPECT_EQ(event_post::titleOf(QJsonObject{}), QStringLiteral("Evento"));
    // The base address ends in a slash here, and the link must not double it.
    EXPECT_EQ(event_post::calendarLink(QStringLiteral("http://127.0.0.1:9/"), QStringLiteral("p-1")),
              QStringLiteral("http://127.0.0.1:9/api/community/posts/p-1/calendar.ics"));
}
