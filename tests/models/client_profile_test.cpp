/*
 * Feeds hand-written JSON bundles to ClientProfile::fromJson and compares the typed profile that
 * comes out, including the DietProgress inside it. The literals pass through bundleJson first, so
 * a typing mistake in the JSON is reported apart from a parsing difference. Together the tests fix
 * the lookup order between the nested "profile" map, sub-maps such as "gym" and the flat keys of
 * the root. They also tell apart three outcomes for unsuitable input: a field that stays absent or
 * takes its default, a list element that is skipped, and a JsonTypeError that ends the whole
 * parse.
 */
#include "models/client_profile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <functional>
#include <gtest/gtest.h>

#include "core/json.h"

namespace {

// A syntax error is reported with the offending text, and the caller then goes on with an empty
// object, because an invalid document has no root object. EXPECT is used because the ASSERT macros
// return without a value and cannot stand in a function that returns one.
QJsonObject bundleJson(const char* text) {
    QJsonParseError err{};
    const auto doc = QJsonDocument::fromJson(QByteArray(text), &err);
    EXPECT_EQ(err.error, QJsonParseError::NoError) << text;
    return doc.object();
}

}  // namespace

// In the notes below P is the "profile" map and R the root. A key that P lacks or holds as null is
// looked up in R, as "gems" and "email" are here. Two keys go the other way, R first:
// "has_active_gym_subscription" and "exercise_video_source". Both maps carry different values for
// those keys, so a swapped order would show.
TEST(ClientProfileTest, ProfileValuesComeFromTheProfileMapThenTheRoot) {
    const ClientProfile p = ClientProfile::fromJson(bundleJson(R"({
        "profile": {"name": "Lia", "email": null, "streak": 4, "weight": "71.5", "gym_id": 12,
                    "trainer_id": "t-p", "nutritionist_id": 33, "bio": "ciao",
                    "has_active_gym_subscription": false, "exercise_video_source": "trainer"},
        "email": "lia@example.com", "gems": 9, "health_score": 77, "gym_name": "Centro",
        "has_active_gym_subscription": true, "can_book_courses": true, "exercise_video_source": "own",
        "gym_id": "root-gym", "trainer_name": "Marco", "trainer_picture": "t.png",
        "gym_entity_id": "e-1", "height_cm": 170, "cooking_time_minutes": 20
    })"));
    EXPECT_EQ(p.name, QStringLiteral("Lia"));
    EXPECT_EQ(p.email, QStringLiteral("lia@example.com"));  // null in the profile: the root's
    EXPECT_EQ(p.streak, 4);
    EXPECT_EQ(p.gems, 9);
    EXPECT_EQ(p.healthScore, 77.0);
    // The weight is sent as the text "71.5" and still read as a number.
    EXPECT_EQ(p.weight, 71.5);
    EXPECT_EQ(p.gymId, QStringLiteral("12"));      // P["gym_id"], never R["gym_id"] when P is a map
    EXPECT_EQ(p.gymName, QStringLiteral("Centro"));
    EXPECT_EQ(p.gymEntityId, QStringLiteral("e-1"));
    EXPECT_TRUE(p.hasActiveGymSubscription);       // R before P
    EXPECT_TRUE(p.canBookCourses);
    EXPECT_EQ(p.exerciseVideoSource, QStringLiteral("own"));  // R before P
    EXPECT_EQ(p.trainerId, QStringLiteral("t-p"));
    EXPECT_EQ(p.trainerName, QStringLiteral("Marco"));
    EXPECT_EQ(p.trainerPicture, QStringLiteral("t.png"));
    // Ids are kept as text whichever JSON type they come in: the number 33 becomes "33", while
    // "t-p" above stays as it is.
    EXPECT_EQ(p.nutritionistId, QStringLiteral("33"));
    EXPECT_EQ(p.bio, QStringLiteral("ciao"));
    EXPECT_EQ(p.heightCm, 170.0);
    EXPECT_EQ(p.cookingTimeMinutes, 20);
}

// A "profile" that is text counts as no map at all and does not fail the parse. That differs from
// "gym", "trainer" and "nutritionist", where a value that is not a map throws. With P gone,
// "gym_id" comes from the root, which the first test rules out while P is a map.
TEST(ClientProfileTest, WithoutAProfileMapEveryValueReadsTheRoot) {
    const ClientProfile p = ClientProfile::fromJson(bundleJson(R"({
        "profile": "not a map", "name": "Ugo", "gym_id": 5, "trainer_id": 8, "streak": 2,
        "calories_target": 2100, "fat_target": "70"
    })"));
    EXPECT_EQ(p.name, QStringLiteral("Ugo"));
    EXPECT_EQ(p.gymId, QStringLiteral("5"));
    EXPECT_EQ(p.trainerId, QStringLiteral("8"));
    EXPECT_EQ(p.streak, 2);
    EXPECT_EQ(p.caloriesTarget, 2100.0);
    EXPECT_EQ(p.fatTarget, 70.0);
}

// The same facts are sent twice, in a sub-map and under flat keys, with "flat" values that would
// give away a wrong choice. The ids 3 and 77 also show that numbers inside sub-maps become text.
TEST(ClientProfileTest, SubMapsWinOverFlatKeys) {
    const ClientProfile p = ClientProfile::fromJson(bundleJson(R"({
        "gym": {"id": 3, "name": "Nord", "opening_hours": [{"day": 1, "open": "08:00", "close": "20:00"}]},
        "trainer": {"id": "t-1", "name": "Sara", "profile_picture": "s.png", "profile_picture_blurhash": "LEHV6n"},
        "nutritionist": {"id": 77},
        "gym_id": "flat", "gym_name": "Flat", "trainer_name": "Flat", "trainer_picture": "flat.png",
        "trainer_picture_blurhash": "flat", "nutritionist_id": "flat"
    })"));
    EXPECT_EQ(p.gymId, QStringLiteral("3"));
    EXPECT_EQ(p.gymName, QStringLiteral("Nord"));
    EXPECT_EQ(p.trainerId, QStringLiteral("t-1"));
    EXPECT_EQ(p.trainerName, QStringLiteral("Sara"));
    EXPECT_EQ(p.trainerPicture, QStringLiteral("s.png"));
    EXPECT_EQ(p.trainerPictureBlurhash, QStringLiteral("LEHV6n"));
    EXPECT_EQ(p.nutritionistId, QStringLiteral("77"));
    // ASSERT stops the test here because the next lines dereference the hours.
    ASSERT_TRUE(p.gymOpeningHours);
    // One day was sent, yet seven come out: the days not mentioned are filled in as closed, so day
    // 1 is open and day 0 is not.
    EXPECT_EQ(p.gymOpeningHours->size(), 7);
    EXPECT_FALSE(p.gymOpeningHours->at(1).closed);
    EXPECT_TRUE(p.gymOpeningHours->at(0).closed);

    // The root's opening hours come before the gym's.
    const ClientProfile q = ClientProfile::fromJson(bundleJson(R"({
        "gym": {"opening_hours": [{"day": 1, "open": "08:00", "close": "20:00"}]},
        "gym_opening_hours": [{"day": 4, "open": "06:00", "close": "23:00"}]
    })"));
    ASSERT_TRUE(q.gymOpeningHours);
    // Day 4 open and day 1 closed show that one source is taken whole. The two lists are not
    // merged.
    EXPECT_FALSE(q.gymOpeningHours->at(4).closed);
    EXPECT_TRUE(q.gymOpeningHours->at(1).closed);
}

// These rows hold the tolerant side of the parser, where unsuitable input leaves a field absent or
// at its default and does not throw.
TEST(ClientProfileTest, NumberRowsReadWhatTheyCanAndLeaveTheRestAbsent) {
    // The check is a callback because the rows look at different fields with different assertions.
    struct Case {
        const char* name;
        const char* json;
        std::function<void(const ClientProfile&)> check;
    };
    const Case cases[] = {
        {"numeric text is a number", R"({"health_score": "82.5"})",
         [](const ClientProfile& p) { EXPECT_EQ(p.healthScore, 82.5); }},
        {"other text is no number", R"({"health_score": "alto", "weight": true, "height_cm": [170]})",
         [](const ClientProfile& p) {
             // Text that is no number, a boolean and a list all leave these measures absent.
             // Counters such as "streak" and "gems" are stricter and throw on a wrong type.
             EXPECT_FALSE(p.healthScore);
             EXPECT_FALSE(p.weight);
             EXPECT_FALSE(p.heightCm);
         }},
        {"\"OWN\" is not own", R"({"exercise_video_source": "OWN"})",
         [](const ClientProfile& p) { EXPECT_EQ(p.exerciseVideoSource, QStringLiteral("trainer")); }},
        {"missing video source", R"({})",
         [](const ClientProfile& p) { EXPECT_EQ(p.exerciseVideoSource, QStringLiteral("trainer")); }},
        {"nulls are missing", R"({"name": null, "streak": null, "calendar": null, "progress": null, "trainer": null})",
         [](const ClientProfile& p) {
             // A null is handled like a missing key, also where a map is expected: "trainer": null
             // passes, while "trainer": 4 throws. The streak then falls back to 0 and the progress
             // to its default value.
             EXPECT_FALSE(p.name);
             EXPECT_EQ(p.streak, 0);
             EXPECT_EQ(p.dietProgress, DietProgress{});
         }},
        {"today's workout kept as received", R"({"todays_workout": {"name": "Gambe", "exercises": [1, 2]}})",
         [](const ClientProfile& p) {
             ASSERT_TRUE(p.todaysWorkout);
             // The workout stays a JSON object, so its keys are read here by name and the exercise
             // list still has both elements.
             EXPECT_EQ(p.todaysWorkout->value("name").toString(), QStringLiteral("Gambe"));
             EXPECT_EQ(p.todaysWorkout->value("exercises").toArray().size(), 2);
         }},
        {"an unreadable opening day is left out", R"({"gym_opening_hours": [{"day": 1, "closed": "no"},
                                                     {"day": 2, "open": "09:00", "close": "18:00"}]})",
         [](const ClientProfile& p) {
             ASSERT_TRUE(p.gymOpeningHours);
             // "closed": "no" is not a boolean, so day 1 is dropped from the list and ends up
             // closed like a day never sent. Day 2 of the same list is still read.
             EXPECT_TRUE(p.gymOpeningHours->at(1).closed);
             EXPECT_FALSE(p.gymOpeningHours->at(2).closed);
         }},
    };
    for (const Case& c : cases) {
        // Names the row in failure messages, since the assertions sit inside the callbacks.
        SCOPED_TRACE(c.name);
        c.check(ClientProfile::fromJson(bundleJson(c.json)));
    }
}

// One mistyped value, however deep, must end the parse with JsonTypeError. The bundles go from
// root keys down to single fields of a diet log entry. Compare {"title": 7} here with the bare
// text "skip me" in CalendarEvents: a list element that is not a map is skipped, but a map with a
// mistyped field throws.
TEST(ClientProfileTest, AValueOfTheWrongTypeFailsTheWholeParse) {
    const char* const bundles[] = {
        R"({"name": 5})",
        R"({"profile": {"email": false}})",
        R"({"streak": "4"})",
        R"({"gems": 3.5})",
        R"({"session_duration_minutes": "45"})",
        R"({"can_book_courses": "yes"})",
        R"({"has_active_gym_subscription": 1})",
        R"({"gym": "Centro"})",
        R"({"trainer": 4})",
        R"({"nutritionist": [1]})",
        R"({"todays_workout": []})",
        R"({"calendar": [1]})",
        R"({"calendar": {"events": {"id": 1}}})",
        R"({"calendar": {"events": [{"title": 7}]}})",
        R"({"calendar": {"events": [{"id": "x"}]}})",
        R"({"calendar": {"events": [{"completed": "true"}]}})",
        R"({"progress": "x"})",
        R"({"progress": {"macros": []}})",
        R"({"progress": {"macros": {"carbs": "x"}}})",
        R"({"progress": {"hydration": 2}})",
        R"({"progress": {"weekly_health_scores": {"lun": 1}}})",
        R"({"progress": {"weekly_health_scores": [70, "x"]}})",
        R"({"progress": {"photos": "a.jpg"}})",
        R"({"progress": {"diet_log": []}})",
        R"({"progress": {"diet_log": {"pranzo": [{"meal": 5}]}}})",
        R"({"progress": {"diet_log": {"pranzo": [{"cals": "400"}]}}})",
        R"({"progress": {"diet_log": {"pranzo": [{"time": 13}]}}})",
        R"({"progress": {"plan_mode": 2}})",
        R"({"trainer_name": ["Marco"]})",
        R"({"gym": {"name": 3}})",
    };
    for (const char* json : bundles) {
        SCOPED_TRACE(json);
        EXPECT_THROW(ClientProfile::fromJson(bundleJson(json)), json::JsonTypeError);
    }
}

TEST(ClientProfileTest, CalendarEvents) {
    const ClientProfile p = ClientProfile::fromJson(bundleJson(R"({"calendar": {"events": [
        {"id": 11, "date": "2026-03-02", "title": "Pilates", "type": "course", "course_id": 5,
         "completed": true, "reminders_muted": false,
         "with_user": {"id": 9, "username": "sara", "profile_picture": "s.png", "name": " Sara Conti "}},
        "skip me",
        {"appointment_id": "a-1", "with_user": "sara", "details": "sala 2"}
    ]}})"));
    // Three elements were sent and the text one is skipped. The test stops on another size because
    // the elements are indexed below.
    ASSERT_EQ(p.calendarEvents.size(), 2);
    const CalendarEvent& course = p.calendarEvents[0];
    EXPECT_EQ(course.id, 11);
    EXPECT_EQ(course.date, QStringLiteral("2026-03-02"));
    EXPECT_EQ(course.title, QStringLiteral("Pilates"));
    EXPECT_EQ(course.type, QStringLiteral("course"));
    // The event's own id stays a number, while the course id 5 is turned into text.
    EXPECT_EQ(course.courseId, QStringLiteral("5"));
    EXPECT_TRUE(course.completed);
    EXPECT_EQ(course.remindersMuted, false);
    EXPECT_EQ(course.withUserId, QStringLiteral("9"));
    EXPECT_EQ(course.withUserUsername, QStringLiteral("sara"));
    EXPECT_EQ(course.withUserPicture, QStringLiteral("s.png"));
    // The name was sent with a space on both sides and comes out trimmed.
    EXPECT_EQ(course.withUserName, QStringLiteral("Sara Conti"));

    const CalendarEvent& bare = p.calendarEvents[1];
    EXPECT_FALSE(bare.id);
    // A missing date gives empty text, whereas a missing title and type get the defaults checked
    // below.
    EXPECT_EQ(bare.date, QString());
    EXPECT_EQ(bare.title, QStringLiteral("Senza titolo"));
    EXPECT_EQ(bare.type, QStringLiteral("event"));
    EXPECT_FALSE(bare.completed);
    EXPECT_FALSE(bare.remindersMuted);
    EXPECT_EQ(bare.appointmentId, QStringLiteral("a-1"));
    EXPECT_EQ(bare.details, QStringLiteral("sala 2"));
    EXPECT_FALSE(bare.withUserId);  // "with_user" is not a map: no other person
    EXPECT_FALSE(bare.withUserUsername);
    EXPECT_FALSE(bare.withUserName);

    // A null event list reads as an empty one, while a map in its place throws.
    EXPECT_TRUE(ClientProfile::fromJson(bundleJson(R"({"calendar": {"events": null}})")).calendarEvents.isEmpty());
}

TEST(ClientProfileTest, DietProgressReadsMacrosScoresLogAndPhotos) {
    const ClientProfile p = ClientProfile::fromJson(bundleJson(R"({"progress": {
        "macros": {"calories": {"current": 1200, "target": "2000"}, "protein": {"current": "tanto", "target": 150},
                   "carbs": null},
        "hydration": {"current": 1.5, "target": 2.5},
        "weekly_health_scores": [70, 80.9, null, -3.7],
        "consistency_target": 72.9,
        "diet_log": {"pranzo": [{"meal": "Riso", "cals": 400, "time": "13:00"}, {"meal": "Mela"}, 5],
                     "cena": "niente", "colazione": []},
        "photos": ["a.jpg", 3, "b.jpg"],
        "plan_mode": "flexible", "diet_structure": "single_day"
    }})"));
    const DietProgress& d = p.dietProgress;
    // The target was sent as the text "2000": macros accept numeric text.
    EXPECT_EQ(d.calories, (MacroValue{1200, 2000}));
    EXPECT_EQ(d.protein, (MacroValue{0, 150}));  // non-numeric current gives 0
    EXPECT_EQ(d.carbs, MacroValue{});
    EXPECT_EQ(d.fat, MacroValue{});
    EXPECT_EQ(d.hydration, (MacroValue{1.5, 2.5}));
    // Fractions are cut toward zero: 80.9 gives 80 and -3.7 gives -3, where rounding down would
    // give -4. The null becomes 0 and is not dropped, so later scores keep their position in the
    // list.
    EXPECT_EQ(d.weeklyHealthScores, (QList<int>{70, 80, 0, -3}));
    EXPECT_EQ(d.consistencyTarget, 72);
    // The bare 5 is skipped, but {"meal": "Mela"} counts although it has no calories or time.
    EXPECT_EQ(d.entriesFor(QStringLiteral("pranzo")), 2);
    EXPECT_EQ(d.entriesFor(QStringLiteral("colazione")), 0);
    QStringList types;
    // The meal types come out in alphabetical order, not as sent, and "colazione" keeps its entry
    // although its list is empty.
    for (const auto& entry : d.dietLog) types.append(entry.first);
    EXPECT_EQ(types, (QStringList{QStringLiteral("colazione"), QStringLiteral("pranzo")}));  // "cena" is not a list
    // The number 3 among the photos is skipped without failing the parse.
    EXPECT_EQ(d.photos, (QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}));
    EXPECT_EQ(d.planMode, QStringLiteral("flexible"));
    EXPECT_EQ(d.dietStructure, QStringLiteral("single_day"));
}

TEST(ClientProfileTest, NoProgressIsTheEmptyProgress) {
    const DietProgress d = ClientProfile::fromJson(bundleJson("{}")).dietProgress;
    // A bundle without "progress" must equal what DietProgress builds from nothing, so both paths
    // share the same defaults.
    EXPECT_EQ(d, DietProgress::fromJson(std::nullopt));
    EXPECT_EQ(d.calories, MacroValue{});
    EXPECT_EQ(d.hydration, MacroValue{});
    EXPECT_TRUE(d.weeklyHealthScores.isEmpty());
    // With no data the target is 80, not 0, and the two modes below have defaults of their own.
    EXPECT_EQ(d.consistencyTarget, 80);
    EXPECT_TRUE(d.dietLog.isEmpty());
    EXPECT_TRUE(d.photos.isEmpty());
    EXPECT_EQ(d.planMode, QStringLiteral("fixed"));
    EXPECT_EQ(d.dietStructure, QStringLiteral("per_day"));
}

TEST(ClientProfileTest, DietProgressCopies) {
    // Here the parser gets the progress map itself, without the "progress" key around it.
    DietProgress d = DietProgress::fromJson(bundleJson(R"({
        "macros": {"calories": {"current": 100, "target": 2000}},
        "hydration": {"current": 1, "target": 2}, "weekly_health_scores": [50], "consistency_target": 90,
        "diet_log": {"pranzo": [{}]}, "photos": ["p.jpg"], "plan_mode": "flexible", "diet_structure": "single_day"
    })"));
    // Only the current amount changes, from 100 to 600; the target stays 2000.
    const MacroValue cal = d.calories.copyWith(600);
    EXPECT_EQ(cal, (MacroValue{600, 2000}));
    // The four macros are always passed. With no fifth argument the diet log is carried over like
    // the other fields.
    const DietProgress kept = d.copyWith(cal, MacroValue{1, 2}, MacroValue{3, 4}, MacroValue{5, 6});
    EXPECT_EQ(kept.calories, cal);
    EXPECT_EQ(kept.protein, (MacroValue{1, 2}));
    EXPECT_EQ(kept.carbs, (MacroValue{3, 4}));
    EXPECT_EQ(kept.fat, (MacroValue{5, 6}));
    EXPECT_EQ(kept.hydration, d.hydration);
    EXPECT_EQ(kept.weeklyHealthScores, d.weeklyHealthScores);
    EXPECT_EQ(kept.consistencyTarget, 90);
    EXPECT_EQ(kept.photos, d.photos);
    EXPECT_EQ(kept.planMode, QStringLiteral("flexible"));
    EXPECT_EQ(kept.dietStructure, QStringLiteral("single_day"));
    EXPECT_EQ(kept.dietLog, d.dietLog);
    const DietLog newLog{{QStringLiteral("cena"), {DietItem{}, DietItem{}}}};
    // A log given as fifth argument replaces the old one whole: "pranzo" had one entry in d and
    // has none here.
    const DietProgress relogged = d.copyWith(cal, d.protein, d.carbs, d.fat, newLog);
    EXPECT_EQ(relogged.dietLog, newLog);
    EXPECT_EQ(relogged.entriesFor(QStringLiteral("cena")), 2);
    EXPECT_EQ(relogged.entriesFor(QStringLiteral("pranzo")), 0);
}
