// The values the spaces screen derives from facilities, plans, lessons and
// weekly rows: access lines, included plans, lessons of a space, the owner's
// turns of a day (also with a turn of 0 or below), the hours tab's rows and
// the list it posts back, the place page's texts.

#include "screens/owner/spaces/facility_places.h"

#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/text_inks.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

namespace fp = facility_places;

namespace {

// Text that is not a JSON object comes back as an empty object and raises no error, so a typo in a
// case's JSON is tested as if it were {}.
QJsonObject placesObj(const char* json) { return QJsonDocument::fromJson(QByteArray(json)).object(); }

// Keeps the order of the text, which matters where a test later picks a row with at() or expects a
// stored order. An element that is not an object becomes an empty one and still takes its place in
// the list.
QList<QJsonObject> placesList(const char* json) {
    QList<QJsonObject> out;
    for (const QJsonValue& v : QJsonDocument::fromJson(QByteArray(json)).array()) out.append(v.toObject());
    return out;
}

// Folds both outcomes of ownerSlots into one comparable list: no value at all becomes the single
// entry "<fails>", while a readable day without turns stays an empty list. The two must stay
// distinct, since an unreadable day is not a closed one.
QStringList slotStarts(const std::optional<QList<QJsonObject>>& slots) {
    QStringList out;
    if (!slots) return {QStringLiteral("<fails>")};
    for (const QJsonObject& s : *slots) out.append(s.value("start_time").toString() + "-" + s.value("end_time").toString());
    return out;
}

// The ids mix numbers and text on purpose, so a match has to hold across both JSON types. Plan 11
// has an empty name, which lets the tests check the wording used when a plan is found but cannot
// be named.
const char* const kPlacesPlans = R"([{"id": 7, "name": "Open"}, {"id": "9", "name": "Corsi"}, {"id": 11, "name": ""}])";

}  // namespace

// The workspace needs both conditions, an owner and a width above 1024. The pair 1024 and 1025
// pins the border, and 1440 without the owner role shows that width alone is not enough.
TEST(FacilityPlaces, ViewChoiceFollowsRoleAndWidth) {
    struct Case {
        bool owner;
        int width;
        bool workspace;
    } cases[] = {{true, 1024, false}, {true, 1025, true}, {false, 1440, false}, {true, 800, false}};
    for (const Case& c : cases) EXPECT_EQ(fp::showsWorkspace(c.owner, c.width), c.workspace) << c.owner << " " << c.width;
}

TEST(FacilityPlaces, MemberAccessByRulesPlansAndSimulation) {
    const QList<QJsonObject> plans = placesList(kPlacesPlans);
    // The first space lists "7" as text and still finds plan 7, so the line names Open. An unknown
    // id (99), a missing list and the nameless plan 11 all fall back to "un piano dedicato". With
    // simulate on, the same restriction no longer locks. The text "true" does not count as a
    // restriction, so that space is judged by its price, and a price of 0 is the same as none.
    struct Case {
        const char* space;
        bool simulate;
        QString label;
        bool locked, paid;
    } cases[] = {
        {R"({"plan_restricted": true, "included_plan_ids": ["7"]})", false, "Serve il piano Open", true, false},
        {R"({"plan_restricted": true, "included_plan_ids": [7]})", true, "Inclusa nel tuo piano", false, false},
        {R"({"plan_restricted": true, "included_plan_ids": ["99"]})", false, "Serve un piano dedicato", true, false},
        {R"({"plan_restricted": true})", false, "Serve un piano dedicato", true, false},
        {R"({"plan_restricted": true, "included_plan_ids": [11]})", false, "Serve un piano dedicato", true, false},
        {R"({"plan_restricted": "true", "price_per_slot": 7.5})", false, QStringLiteral("7,50 € a ingresso"), false, true},
        {R"({"price_per_slot": 5})", false, QStringLiteral("5,00 € a ingresso"), false, true},
        {R"({"price_per_slot": 0})", false, "Inclusa nel tuo piano", false, false},
        {R"({})", true, "Inclusa nel tuo piano", false, false},
    };
    for (const Case& c : cases) {
        const fp::Access a = fp::memberAccess(placesObj(c.space), plans, c.simulate);
        EXPECT_EQ(a.label, c.label) << c.space;
        EXPECT_EQ(a.locked, c.locked) << c.space;
        EXPECT_EQ(a.paid, c.paid) << c.space;
    }
    // The three colours follow the two flags: locked gives the warning colour, paid the secondary
    // text colour, and neither the success colour. The label plays no part, hence the placeholder
    // "x".
    EXPECT_EQ(fp::Access({"x", true, false}).color(), ClientColors::warning());
    EXPECT_EQ(fp::Access({"x", false, true}).color(), ClientColors::textSecondary());
    EXPECT_EQ(fp::Access({"x", false, false}).color(), ClientColors::success());
}

// The access line ("Gratis per tutti", "Inclusa nel tuo piano", "Solo con: …",
// a price) is text on the page and the cards: it reads in both looks.
TEST(FacilityPlaces, TheAccessLineReadsInBothLooks) {
    struct Case {
        const char* label;
        bool locked;
        bool paid;
    };
    // Each look is tested with the same three flag pairs, because the ink that color() returns is
    // read from the palette in force at that moment.
    for (const bool light : {false, true}) {
        // Must come before color() is called below. The look is shared state of ClientColors, not
        // something an Access carries.
        ClientColors::setLight(light);
        for (const Case& c : {Case{"free", false, false}, Case{"locked", true, false}, Case{"paid", false, true}}) {
            const QColor ink = fp::Access({"x", c.locked, c.paid}).color();
            // Each ground is checked on its own, so a single ground with too little contrast fails
            // the test and is named in the message along with the look and the case.
            for (const QColor& ground : text_inks::underlays(Qt::transparent))
                EXPECT_GE(colors::contrastRatio(ink, ground), text_inks::kTextContrast)
                    << (light ? "light " : "dark ") << c.label << " on " << ground.name().toStdString();
        }
    }
    // Leaves the dark look set for tests that run later in the same process. The checks above are
    // EXPECT, which do not leave the function on failure, so this line is still reached after a
    // failed one.
    ClientColors::setLight(false);
}

TEST(FacilityPlaces, OwnerAccessNamesIncludedPlans) {
    const QList<QJsonObject> plans = placesList(R"([{"id": 1, "name": "A"}, {"id": 2, "name": "B"}, {"id": 3, "name": "C"}])");
    // Names follow the order of the plans, not of the stored ids: ["2", "1"] reads "A, B". An
    // empty list and a list with only unknown ids give the same closed text. With a price and no
    // restriction, the included plans are counted instead of named. With neither, the included ids
    // do not change the line.
    struct Case {
        const char* space;
        QString label;
        bool locked, paid;
    } cases[] = {
        {R"({"plan_restricted": true, "included_plan_ids": ["2", "1"]})", "Solo con: A, B", true, false},
        {R"({"plan_restricted": true, "included_plan_ids": []})", "Chiusa: nessun piano scelto", true, false},
        {R"({"plan_restricted": true, "included_plan_ids": ["77"]})", "Chiusa: nessun piano scelto", true, false},
        {R"({"price_per_slot": 5, "included_plan_ids": [1, 3]})", QStringLiteral("5,00 € a turno, gratis con 2 piani"), false, true},
        {R"({"price_per_slot": 7.5})", QStringLiteral("7,50 € a turno"), false, true},
        {R"({"included_plan_ids": [1]})", "Gratis per tutti", false, false},
    };
    for (const Case& c : cases) {
        const fp::Access a = fp::ownerAccess(placesObj(c.space), plans);
        EXPECT_EQ(a.label, c.label) << c.space;
        EXPECT_EQ(a.locked, c.locked) << c.space;
        EXPECT_EQ(a.paid, c.paid) << c.space;
    }
}

TEST(FacilityPlaces, IncludedPlanIdsFromListsAndJsonText) {
    // The ids come out as text whether they were stored as numbers or text, and whether the field
    // is a list or a string holding one. Broken text, a JSON object, an empty string or a bare
    // number all give an empty list, so callers need no separate error path.
    struct Case {
        const char* space;
        QStringList ids;
    } cases[] = {
        {R"({"included_plan_ids": [3, "5"]})", {"3", "5"}},
        {R"({"included_plan_ids": "[3,5]"})", {"3", "5"}},
        {R"({"included_plan_ids": "not json"})", {}},
        {R"({"included_plan_ids": "{\"a\": 1}"})", {}},
        {R"({"included_plan_ids": ""})", {}},
        {R"({"included_plan_ids": 4})", {}},
        {R"({})", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(fp::includedPlanIds(placesObj(c.space)), c.ids) << c.space;
}

TEST(FacilityPlaces, LessonsOfASpace) {
    // Lessons 2 and 3 belong to no space, one by lacking facility_id and the other by having it
    // empty. They go to the space whose linked_calendar is "corsi". Lesson 5 points to a space
    // that is not asked for and must not appear in the results.
    const QList<QJsonObject> lessons = placesList(R"([
        {"id": 1, "facility_id": 12, "date": "2026-12-22", "start_time": "18:00"},
        {"id": 2, "date": "2026-12-21", "start_time": "09:00"},
        {"id": 3, "facility_id": "", "date": "2026-12-21", "time": "07:30"},
        {"id": 4, "facility_id": 12, "date": "2026-12-21", "start_time": "19:00"},
        {"id": 5, "facility_id": 13, "date": "2026-12-20", "start_time": "10:00"}])");
    const auto ids = [](const QList<QJsonObject>& list) {
        QList<int> out;
        for (const QJsonObject& l : list) out.append(l.value("id").toInt());
        return out;
    };
    // The space's id is text and the lessons' is a number, yet they match. The result is sorted by
    // date: lesson 4 on the 21st comes before lesson 1 on the 22nd, the reverse of the input.
    EXPECT_EQ(ids(fp::lessonsOf(placesObj(R"({"id": "12"})"), lessons)), (QList<int>{4, 1}));
    // Both lessons are on the same date, so the hour decides: 07:30 comes before 09:00, even
    // though lesson 3 carries its hour in "time" and not in "start_time".
    EXPECT_EQ(ids(fp::lessonsOf(placesObj(R"({"id": 40, "linked_calendar": "corsi"})"), lessons)), (QList<int>{3, 2}));
    // A space with no lessons of its own and no linked calendar gets nothing; the unassigned
    // lessons do not spill over to it.
    EXPECT_EQ(ids(fp::lessonsOf(placesObj(R"({"id": 41})"), lessons)), QList<int>());
    // The list's counts agree with the lists.
    const QHash<QString, int> counts =
        fp::lessonCounts({placesObj(R"({"id": 12})"), placesObj(R"({"id": 40, "linked_calendar": "corsi"})"), placesObj(R"({"id": 41})")}, lessons);
    // The keys are the ids as text, although the spaces here hold them as numbers.
    EXPECT_EQ(counts.value("12"), 2);
    EXPECT_EQ(counts.value("40"), 2);
    // QHash::value gives 0 for a missing key, so this holds whether or not the space without
    // lessons has an entry.
    EXPECT_EQ(counts.value("41"), 0);
}

TEST(FacilityPlaces, OwnerTurnsOfADay) {
    const QJsonArray rows = QJsonDocument::fromJson(R"([
        {"day_of_week": 0, "start_time": "14:00", "end_time": "16:00"},
        {"day_of_week": 0, "start_time": "08:00", "end_time": "09:00"},
        {"day_of_week": "1", "start_time": "09:00", "end_time": "10:30"},
        {"day_of_week": 2, "start_time": "09:00", "end_time": "11:00", "is_available": false},
        {"day_of_week": 3, "start_time": "9:00", "end_time": "11:00"},
        {"day_of_week": 4, "start_time": "nove", "end_time": "11:00"}])")
                               .array();
    // Weekday 0 comes out in time order although its rows are stored afternoon first. On weekday
    // 1, 09:00 to 10:30 holds one turn of 60 minutes and the last 30 are dropped, while turns of
    // 45 fill it exactly with two. A closed row and a day without rows both give an empty list.
    // "9:00" is accepted and written back as "09:00", but "nove" makes the whole day fail.
    struct Case {
        int weekday;
        int turn;
        QStringList slots;
    } cases[] = {
        {0, 60, {"08:00-09:00", "14:00-15:00", "15:00-16:00"}},
        {1, 60, {"09:00-10:00"}},
        {2, 60, {}},
        {3, 60, {"09:00-10:00", "10:00-11:00"}},
        {4, 60, {"<fails>"}},
        {5, 60, {}},
        {1, 45, {"09:00-09:45", "09:45-10:30"}},
        {1, 0, {"09:00-10:00"}},  // a turn that would never move counts as an hour
    };
    for (const Case& c : cases) EXPECT_EQ(slotStarts(fp::ownerSlots(rows, c.weekday, c.turn)), c.slots) << c.weekday << "/" << c.turn;
}

TEST(FacilityPlaces, HoursOutsideTheDayAreRefusedAndADayHoldsAtMostATurnAMinute) {
    // The hour 35791395 times 60 is 2147483700, just past the largest 32-bit int, 2147483647, so
    // the hour has to be refused before its minutes are used. From -100000:00 to 01:00 there would
    // be 100001 hour turns. The end may be 24:00 but not 24:01. The last case shows that an
    // unreadable row spoils its own weekday and no other.
    struct Case {
        const char* name;
        const char* rows;
        int turn;
        QStringList slots;
    } cases[] = {
        {"a start past every int minute", R"([{"day_of_week": 0, "start_time": "35791395:00", "end_time": "10:00"}])", 60, {"<fails>"}},
        {"an end past every int minute", R"([{"day_of_week": 0, "start_time": "09:00", "end_time": "35791395:00"}])", 60, {"<fails>"}},
        {"a start before midnight", R"([{"day_of_week": 0, "start_time": "-100000:00", "end_time": "01:00"}])", 60, {"<fails>"}},
        {"an hour after the end of the day", R"([{"day_of_week": 0, "start_time": "23:00", "end_time": "25:00"}])", 60, {"<fails>"}},
        {"minutes past the hour", R"([{"day_of_week": 0, "start_time": "09:75", "end_time": "11:00"}])", 60, {"<fails>"}},
        {"a minute after 24:00", R"([{"day_of_week": 0, "start_time": "23:00", "end_time": "24:01"}])", 60, {"<fails>"}},
        {"the end of the day reads", R"([{"day_of_week": 0, "start_time": "23:00", "end_time": "24:00"}])", 60, {"23:00-24:00"}},
        {"a bad row of another day changes nothing",
         R"([{"day_of_week": 1, "start_time": "35791395:00", "end_time": "10:00"}, {"day_of_week": 0, "start_time": "08:00", "end_time": "09:00"}])",
         60, {"08:00-09:00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QJsonArray rows = QJsonDocument::fromJson(QByteArray(c.rows)).array();
        EXPECT_EQ(slotStarts(fp::ownerSlots(rows, 0, c.turn)), c.slots);
    }
    // The same whole day given 50 times in one-minute turns stays one day of turns.
    QJsonArray repeated;
    // Each row alone yields 1440 one-minute turns, so 50 copies simply added up would give 72000.
    for (int i = 0; i < 50; ++i) repeated.append(QJsonObject{{"day_of_week", 0}, {"start_time", "00:00"}, {"end_time", "24:00"}});
    const std::optional<QList<QJsonObject>> slots = fp::ownerSlots(repeated, 0, 1);
    // Has to be an ASSERT: the next line reads through the optional, which is undefined when it
    // holds no value.
    ASSERT_TRUE(slots);
    EXPECT_EQ(slots->size(), 24 * 60);
}

TEST(FacilityPlaces, TurnLengthBelowOneMinuteCountsAsAnHour) {
    // The limit is one whole minute, so 0.5 falls back to 60 just as 0, -30 and a missing field
    // do. A length given as text, "45", is read as a number.
    struct Case {
        const char* space;
        int minutes;
    } cases[] = {{R"({})", 60},          {R"({"slot_duration": 0})", 60}, {R"({"slot_duration": -30})", 60},
                 {R"({"slot_duration": 0.5})", 60}, {R"({"slot_duration": 90})", 90}, {R"({"slot_duration": "45"})", 45}};
    for (const Case& c : cases) EXPECT_EQ(fp::turnMinutes(placesObj(c.space)), c.minutes) << c.space;
    // Cut with the space's own turn, a day ends: 0 and -30 give hour turns.
    const QJsonArray rows = QJsonDocument::fromJson(R"([{"day_of_week": 0, "start_time": "09:00", "end_time": "11:00"}])").array();
    // Joins the two functions the way a space's day needs them: turnMinutes supplies the length
    // and ownerSlots cuts with it. A step of 0 or -30 would not move towards the end of the
    // window; with 60, 09:00 to 11:00 gives two turns.
    for (const char* space : {R"({"slot_duration": 0})", R"({"slot_duration": -30})"})
        EXPECT_EQ(slotStarts(fp::ownerSlots(rows, 0, fp::turnMinutes(placesObj(space)))), (QStringList{"09:00-10:00", "10:00-11:00"}));
}

TEST(FacilityPlaces, MoneyAndPlanTexts) {
    EXPECT_EQ(fp::moneyText(7.5), QStringLiteral("7,50 €"));
    EXPECT_EQ(fp::moneyText(5), QStringLiteral("5,00 €"));
    EXPECT_EQ(fp::moneyText(24), QStringLiteral("24,00 €"));
    EXPECT_EQ(fp::planPriceText(placesObj(R"({"price": 49, "billing_type": "monthly"})")), QStringLiteral("49,00 €/mese"));
    EXPECT_EQ(fp::planPriceText(placesObj(R"({"price": 449, "billing_type": "yearly"})")), QStringLiteral("449,00 €/anno"));
    // A billing type other than monthly or yearly adds no suffix, and the price stands alone.
    EXPECT_EQ(fp::planPriceText(placesObj(R"({"price": 129.9, "billing_type": "quarterly"})")), QStringLiteral("129,90 €"));
    // Three features at most are shown, the first ones in stored order; "d" and "e" are dropped
    // without a mark.
    EXPECT_EQ(fp::planFeatures(placesObj(R"({"features": ["a", "b", "c", "d", "e"]})")), QStringLiteral("a · b · c"));
    EXPECT_EQ(fp::planFeatures(placesObj(R"({"features": []})")), QString());
    // Figures no integer holds are shown short, never wrapped to a negative amount.
    struct Case {
        const char* plan;
        QString text;
    } hostile[] = {
        {R"({"price": 1e300, "billing_type": "monthly"})", "1e+300 €/mese"},
        {R"({"price": -1e300})", "-1e+300 €"},
        {R"({"price": 9223372036854775807})", "9.22337e+18 €"},
        {R"({"price": 8999999999999999})", "8999999999999999 €"},
    };
    for (const Case& c : hostile) EXPECT_EQ(fp::planPriceText(placesObj(c.plan)), c.text) << c.plan;
}

TEST(FacilityPlaces, PlacePageTexts) {
    EXPECT_EQ(fp::lessonDayHeading("2026-12-21"), "LUN 21");
    // Text that is not a date is returned unchanged, so the heading is not left blank.
    EXPECT_EQ(fp::lessonDayHeading("domani"), "domani");
    EXPECT_EQ(fp::lessonDetail(placesObj(R"({"start_time": "09:00", "end_time": "10:00", "trainer_name": "Marco", "spots_available": 5})")),
              QStringLiteral("09:00–10:00 · Marco · 5 posti"));
    // The hour is the first part even when it is empty, which is why the line starts with the
    // separator. The trainer and the places are left out when missing, together with their
    // separators.
    EXPECT_EQ(fp::lessonDetail(placesObj(R"({"trainer_name": "Marco"})")), QStringLiteral(" · Marco"));
    // "time" stands in when there is no "start_time", and without an end the dash is left out too.
    EXPECT_EQ(fp::lessonDetail(placesObj(R"({"time": "07:30"})")), QStringLiteral("07:30"));
    const QList<QJsonObject> plans = placesList(kPlacesPlans);
    // A space with no included plans counts as open to all of them, so the whole list comes back,
    // the nameless plan among it.
    const fp::PlacePlans all = fp::placePlans(placesObj(R"({"name": "Sauna"})"), plans);
    EXPECT_EQ(all.heading, "Tutti i piani della palestra includono Sauna.");
    EXPECT_EQ(all.plans.size(), 3);
    // The ids are a JSON text holding the number 9 while the plan stores "9" as text; the match
    // has to survive both differences.
    const fp::PlacePlans some = fp::placePlans(placesObj(R"({"name": "Sauna", "included_plan_ids": "[9]"})"), plans);
    EXPECT_EQ(some.heading, "I piani che includono Sauna.");
    // Guards first() below, which must not be called on an empty list.
    ASSERT_EQ(some.plans.size(), 1);
    EXPECT_EQ(some.plans.first().value("name").toString(), "Corsi");
    // A list that names no known plan is still a choice: the result is empty, not the full set a
    // space without a list gets.
    EXPECT_TRUE(fp::placePlans(placesObj(R"({"included_plan_ids": ["404"]})"), plans).plans.isEmpty());
    EXPECT_EQ(fp::noLessonsText(placesObj("{}")), "Nessuna lezione in questa struttura nei prossimi 7 giorni.");
}

TEST(FacilityPlaces, OverviewFiguresAndPlansExplanation) {
    // The stored ids repeat 2 on purpose: three entries, two different plans. The second tile
    // shows 2, and the third shows 1, which is what remains of the 3 passed in.
    const QList<fp::OverviewTile> tiles = fp::overviewTiles(placesObj(R"({"included_plan_ids": [1, 2, 2], "slot_duration": 0, "price_per_slot": 24})"), 3);
    // The tiles are read by position below, so a different count has to end the test here.
    ASSERT_EQ(tiles.size(), 4);
    EXPECT_EQ(tiles[0].value, "3");
    EXPECT_EQ(tiles[1].value, "2");
    EXPECT_EQ(tiles[2].value, "1");
    // A stored duration of 0 is shown as the hour that turnMinutes falls back to, so the figure
    // agrees with the turns the day is cut into.
    EXPECT_EQ(tiles[3].value, "60 min");
    EXPECT_EQ(tiles[3].caption, QStringLiteral("24,00 € a turno"));
    EXPECT_EQ(fp::overviewTiles(placesObj("{}"), 0)[3].caption, "gratis");
    EXPECT_EQ(fp::ownerPlansExplanation(placesObj(R"({"plan_restricted": true})")), "Entra solo chi ha uno dei piani accesi.");
    EXPECT_EQ(fp::ownerPlansExplanation(placesObj(R"({"price_per_slot": 7.5})")),
              QStringLiteral("Chi ha uno dei piani accesi entra gratis; gli altri pagano 7,50 € a turno."));
    // Checks just the quoted phrase, so the rest of the sentence can be reworded without breaking
    // the test.
    EXPECT_TRUE(fp::ownerPlansExplanation(placesObj("{}")).contains("\"Solo coi piani scelti\""));
    // Included ids keep their stored order; a new one goes last.
    EXPECT_EQ(fp::toggledPlanIds({"5", "3"}, "1", true), (QStringList{"5", "3", "1"}));
    // Switching a plan off takes out its id and leaves the remaining ones in place.
    EXPECT_EQ(fp::toggledPlanIds({"5", "3"}, "5", false), (QStringList{"3"}));
}

// The weekly hours chips show an hour only when the row's start and end are
// hours of a day; the backend's text otherwise never reads as one.
TEST(FacilityPlaces, AnHoursChipShowsOnlyHoursOfTheDay) {
    // Seconds are cut from a valid hour, and 24:00 is allowed as an end while 24:30 is not. One
    // bad or missing side is enough to replace the whole label with the fixed text, so neither the
    // markup nor half a window reaches the chip.
    const struct {
        const char* name;
        const char* row;
        const char* label;
    } cases[] = {
        {"a window", R"({"start_time": "07:00", "end_time": "12:00"})", "07:00–12:00"},
        {"seconds after the minutes", R"({"start_time": "06:30:00", "end_time": "23:00:00"})", "06:30–23:00"},
        {"to the end of the day", R"({"start_time": "18:00", "end_time": "24:00"})", "18:00–24:00"},
        {"a start past every int minute", R"({"start_time": "35791395:00", "end_time": "35791396:00"})", "Orario non valido"},
        {"a start before the day", R"({"start_time": "-100000:00", "end_time": "10:00"})", "Orario non valido"},
        {"an end past midnight", R"({"start_time": "09:00", "end_time": "24:30"})", "Orario non valido"},
        {"markup for an hour", R"({"start_time": "<b>9</b>", "end_time": "10:00"})", "Orario non valido"},
        {"no end", R"({"start_time": "09:00"})", "Orario non valido"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The expected labels are plain bytes with a non-ASCII dash in them, so they are decoded
        // as UTF-8 before the comparison.
        EXPECT_EQ(fp::hoursLabel(QJsonDocument::fromJson(c.row).object()), QString::fromUtf8(c.label));
    }
}

TEST(FacilityPlaces, HoursTabRowsAndTheListPostedBack) {
    // Row 3 is closed and row 5 has a weekday outside 0 to 6. The tab shows neither under a day,
    // yet both have to survive when the list is sent back.
    const QList<QJsonObject> rows = placesList(R"([
        {"id": 1, "day_of_week": 0, "start_time": "18:00", "end_time": "20:00"},
        {"id": 2, "day_of_week": 0, "start_time": "08:00", "end_time": "12:00"},
        {"id": 3, "day_of_week": 0, "start_time": "12:00", "end_time": "14:00", "is_available": false},
        {"id": 4, "day_of_week": 6, "start_time": "10:00", "end_time": "13:00"},
        {"id": 5, "day_of_week": 9, "start_time": "10:00", "end_time": "11:00"}])");
    const auto labels = [](const QList<QJsonObject>& list) {
        QStringList out;
        for (const QJsonObject& r : list) out.append(r.value("start_time").toString());
        return out;
    };
    // Monday's rows are sorted by start, and the closed one at 12:00 is left out.
    EXPECT_EQ(labels(fp::rowsOfDay(rows, 0)), (QStringList{"08:00", "18:00"}));
    EXPECT_EQ(labels(fp::rowsOfDay(rows, 6)), (QStringList{"10:00"}));
    EXPECT_TRUE(fp::rowsOfDay(rows, 3).isEmpty());
    // Removing Monday 08:00 keeps the closed row (closed) and the row of no day.
    const QJsonArray sent = fp::availabilityList(fp::withoutRow(rows, rows.at(1)));
    // The comparison is byte for byte, which works because QJsonObject writes its keys in
    // alphabetical order. The rows keep their stored order and lose their id, and is_available
    // appears just on the closed row.
    EXPECT_EQ(QJsonDocument(sent).toJson(QJsonDocument::Compact),
              QByteArray(R"([{"day_of_week":0,"end_time":"20:00","start_time":"18:00"},)"
                         R"({"day_of_week":0,"end_time":"14:00","is_available":false,"start_time":"12:00"},)"
                         R"({"day_of_week":6,"end_time":"13:00","start_time":"10:00"},)"
                         R"({"day_of_week":9,"end_time":"11:00","start_time":"10:00"}])"));
    // A closed row with the same times as a shown one is not the one removed.
    const QList<QJsonObject> twins = placesList(R"([{"day_of_week": 0, "start_time": "12:00", "end_time": "14:00", "is_available": false},
                                                   {"day_of_week": 0, "start_time": "12:00", "end_time": "14:00"}])");
    // Day and times are equal in both rows, so the removal has to compare is_available too, with a
    // missing value counting as open.
    const QList<QJsonObject> left = fp::withoutRow(twins, twins.at(1));
    ASSERT_EQ(left.size(), 1);
    // The default of true matters: had the open row been left instead, its missing field would
    // read as true and fail the check.
    EXPECT_FALSE(left.first().value("is_available").toBool(true));
    // New windows follow the stored rows, in the order the days were chosen.
    const QList<QJsonObject> added = fp::withWindow(rows.mid(0, 1), {2, 0}, QTime(9, 0), QTime(13, 0));
    // One stored row plus one new row for each of the two chosen days. Day 2 stays ahead of day 0
    // because the choice is not sorted.
    ASSERT_EQ(added.size(), 3);
    EXPECT_EQ(added.at(1).value("day_of_week").toInt(), 2);
    EXPECT_EQ(added.at(2).value("day_of_week").toInt(), 0);
    EXPECT_EQ(added.at(2).value("end_time").toString(), "13:00");
    // A window needs at least one day and a start strictly before its end. Equal times are
    // refused, and so is 14:00 to 13:00, which means a window cannot run past midnight into the
    // next day.
    struct Case {
        QList<int> days;
        QTime start, end;
        bool ok;
    } cases[] = {{{}, QTime(9, 0), QTime(13, 0), false},
                 {{5}, QTime(13, 0), QTime(13, 0), false},
                 {{5}, QTime(14, 0), QTime(13, 0), false},
                 {{5}, QTime(9, 0), QTime(13, 0), true}};
    for (const Case& c : cases) EXPECT_EQ(fp::canAddWindow(c.days, c.start, c.end), c.ok);
}
