/*
 * Tests how workouts and weekly splits from the server are read for display and editing, feeding
 * small JSON texts to free functions and comparing the results. A split's schedule is first
 * resolved into seven day references, and the counts, type label and day list are checked on the
 * same table of splits. The editor is tested in both directions: what it writes must read back as
 * the same days. Ids are compared as text across these steps, so a numeric id finds its workout,
 * except for the today mark, which compares the JSON values.
 */
#include "models/client_plans.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace client_plans;

namespace client_plans_test {

// A literal that does not parse fails the test and is printed, but the run goes on with an empty
// object: a fatal assertion cannot be used in a function that returns a value.
QJsonObject plansObj(const char* text) {
    QJsonParseError err{};
    const auto doc = QJsonDocument::fromJson(QByteArray(text), &err);
    EXPECT_EQ(err.error, QJsonParseError::NoError) << text;
    return doc.object();
}

// A workout without a title gives an empty text, so it still holds its place in the compared list.
QStringList plansTitles(const QList<QJsonObject>& workouts) {
    QStringList out;
    for (const QJsonObject& w : workouts) out << w.value("title").toString();
    return out;
}

// The entries cover a bare number among the workouts, a numeric id, and a workout without a title.
// Today's id is the number 3, which belongs to the last titled entry.
const char* kPlansLibrary = R"({
    "workouts": [{"id": "a", "title": "Push A"}, {"id": "b", "title": "Legs"}, 7, {"id": 3, "title": "push-pull"},
                 {"id": "d"}],
    "today_workout_id": 3})";

}  // namespace client_plans_test

using namespace client_plans_test;

TEST(ClientPlansTest, WorkoutsTabPutsTodayFirstAndFiltersByTitle) {
    const QJsonObject bundle = plansObj(kPlansLibrary);
    EXPECT_EQ(libraryWorkouts(bundle).size(), 4) << "the number entry is not a workout";
    // Only today's workout moves, from third place to first; the others keep the order of the
    // library.
    EXPECT_EQ(plansTitles(shownWorkouts(bundle, QString())), (QStringList{"push-pull", "Push A", "Legs", ""}));
    // searchQuery makes the typed text ready for comparison, so the spaces around it and its
    // capitals do not matter. Today's workout stays in front within the results.
    EXPECT_EQ(plansTitles(shownWorkouts(bundle, searchQuery(QStringLiteral("  PUSH ")))), (QStringList{"push-pull", "Push A"}));
    // Today's workout gets no exemption from the search: if its title does not match, it is left
    // out too.
    EXPECT_EQ(plansTitles(shownWorkouts(bundle, QStringLiteral("zzz"))), QStringList());

    // The today id compares as JSON: the text "3" is not the number 3, and null matches nothing.
    EXPECT_FALSE(isTodayWorkout(plansObj(R"({"today_workout_id": "3"})"), plansObj(R"({"id": 3})")));
    EXPECT_FALSE(isTodayWorkout(plansObj(R"({"today_workout_id": null})"), plansObj(R"({"id": null})")));
    // Both ids are missing here. Two absent values would compare equal, so absence has to be ruled
    // out before the comparison.
    EXPECT_FALSE(isTodayWorkout(plansObj("{}"), plansObj("{}")));
    EXPECT_TRUE(libraryWorkouts(plansObj("{}")).isEmpty());
    EXPECT_TRUE(librarySplits(plansObj(R"({"splits": {"a": 1}})")).isEmpty());
}

TEST(ClientPlansTest, DurationsAndTones) {
    // The same value is shown in three ways. The card adds "min" unless the text already ends with
    // it and keeps the spaces it was given; the pill trims and disappears when nothing is left;
    // the share text leaves "1h" as it stands and turns a missing value into an empty text.
    const struct {
        QJsonValue value;
        QString card;
        std::optional<QString> pill;
        QString share;
    } durations[] = {
        {45, "45 min", QStringLiteral("45 min"), "45 min"},
        {"45 min", "45 min", QStringLiteral("45 min"), "45 min"},
        {" 45 min ", " 45 min ", QStringLiteral("45 min"), "45 min"},
        {"1h", "1h min", QStringLiteral("1h min"), "1h"},
        {"1 ora", "1 ora min", QStringLiteral("1 ora min"), "1 ora"},
        {QJsonValue(), "— min", std::nullopt, ""},
        {"  ", "   min", std::nullopt, ""},
    };
    for (const auto& d : durations) {
        EXPECT_EQ(durationText(d.value), d.card) << d.value.toVariant().toString().toStdString();
        EXPECT_EQ(durationPill(d.value), d.pill) << d.value.toVariant().toString().toStdString();
        EXPECT_EQ(shareDuration(d.value), d.share) << d.value.toVariant().toString().toStdString();
    }

    // The recognised levels are the Italian words; the English "beginner" falls back to neutral,
    // as an empty text does.
    const struct {
        const char* text;
        PlanTone tone;
    } difficulties[] = {{"Principiante", PlanTone::success}, {"facile", PlanTone::success}, {"Intermedio", PlanTone::accent},
                        {"Avanzato", PlanTone::accent},       {"beginner", PlanTone::neutral}, {"", PlanTone::neutral}};
    for (const auto& d : difficulties) EXPECT_EQ(difficultyTone(QString::fromUtf8(d.text)), d.tone) << d.text;

    // A title can name more than one kind of training, so the order of the tests matters: "Leg day
    // e cardio" takes the accent tone although it contains cardio.
    const struct {
        const char* title;
        PlanTone tone;
    } titles[] = {{"Leg day e cardio", PlanTone::accent}, {"Back & chest", PlanTone::accent},
                  {"Dorso e bicipiti", PlanTone::success}, {"Cardio HIIT", PlanTone::danger},
                  {"Tirata", PlanTone::accent},            {"Schiena", PlanTone::success}};
    for (const auto& t : titles) EXPECT_EQ(titleTone(QString::fromUtf8(t.title)), t.tone) << t.title;
}

TEST(ClientPlansTest, SplitDayReferencesCountsAndTypes) {
    const QList<QJsonObject> workouts = libraryWorkouts(plansObj(R"({"workouts": [
        {"id": "a", "title": "Push A"}, {"id": "b", "title": "Pull B"}, {"id": "c", "title": "Legs"},
        {"id": 12, "title": "Upper 1"}, {"id": "l", "title": "Lower 1"}, {"id": "f", "title": "Gambe"}]})"));
    const struct {
        // Each split is run through every reader, so the training days, the count, the type and
        // the workouts found cannot drift apart. Keys are read as 1-based when there is a 7 and no
        // 0: "1" is then Monday and "7" Sunday. With both 0 and 7 present the 0 wins and the 7 is
        // ignored.
        const char* name;
        const char* split;
        QList<bool> training;
        QString type;
        QList<QString> dayWorkouts;  // the titles _splitDays finds ("" for rest)
    } cases[] = {
        {"1-based by its key 7", R"({"schedule": {"1": "a", "7": "b"}})", {1, 0, 0, 0, 0, 0, 1}, "Push/Pull/Legs",
         {"Push A", "", "", "", "", "", "Pull B"}},
        {"rest, null and a map", R"({"schedule": {"0": "a", "1": "rest", "2": null, "3": {"workout_id": "c"}}})",
         {1, 0, 0, 1, 0, 0, 0}, "Push/Pull/Legs", {"Push A", "", "", "Legs", "", "", ""}},
        {"map with id only and a number", R"({"schedule": {"0": {"id": 12}, "1": 12, "2": "l"}})", {1, 1, 1, 0, 0, 0, 0},
         "Upper/Lower", {"Upper 1", "Upper 1", "Lower 1", "", "", "", ""}},
        {"unknown id trains but finds no workout", R"({"schedule": {"0": "zz", "1": "null", "2": "f"}})",
         {1, 0, 1, 0, 0, 0, 0}, "Custom", {"", "", "Gambe", "", "", "", ""}},
        {"0 and 7: 0-based, 7 not read", R"({"schedule": {"0": "a", "7": "b"}})", {1, 0, 0, 0, 0, 0, 0}, "Push/Pull/Legs",
         {"Push A", "", "", "", "", "", ""}},
        {"no schedule", R"({"name": "x"})", {0, 0, 0, 0, 0, 0, 0}, "Custom", {"", "", "", "", "", "", ""}},
    };
    for (const auto& c : cases) {
        const QJsonObject split = plansObj(c.split);
        const QStringList refs = dayReferences(split);
        // Seven references are expected even without a schedule. The check is fatal because the
        // loop below reads all seven.
        ASSERT_EQ(refs.size(), 7) << c.name;
        int trainingDays = 0;
        for (int d = 0; d < 7; ++d) {
            // Training depends on the reference alone: "zz" counts as a training day although no
            // workout has that id, while "rest", a JSON null and the text "null" do not.
            EXPECT_EQ(isTrainingReference(refs.at(d)), c.training.at(d)) << c.name << " day " << d;
            trainingDays += c.training.at(d);
        }
        EXPECT_EQ(trainingDayCount(split), trainingDays) << c.name;
        EXPECT_EQ(splitTypeLabel(split, workouts), c.type) << c.name;
        const QList<QJsonObject> days = splitDays(split, workouts, false);
        ASSERT_EQ(days.size(), 7) << c.name;
        for (int d = 0; d < 7; ++d) {
            const QJsonValue w = days.at(d).value("workout");
            // A rest day and an unknown id both come back without a workout object, and both read
            // as an empty title here.
            EXPECT_EQ(w.isObject() ? w.toObject().value("title").toString() : QString(), c.dayWorkouts.at(d))
                << c.name << " day " << d;
        }
    }
    EXPECT_EQ(splitDays(plansObj("{}"), workouts, false).first().value("label").toString(), QStringLiteral("Lunedì"));
    EXPECT_EQ(splitDays(plansObj("{}"), workouts, true).last().value("label").toString(), QStringLiteral("Sunday"));
    // The unknown id is skipped, but a workout used on two days is listed twice, so three training
    // days give two entries.
    EXPECT_EQ(splitWorkouts(plansObj(R"({"schedule": {"0": "a", "1": "zz", "4": "a"}})"), workouts).size(), 2);
}

TEST(ClientPlansTest, EditorReadsEitherNumberingAndWritesZeroBased) {
    // The ids are texts, including "12", because a reference is turned into text before it is
    // looked up here.
    const QSet<QString> offered{"a", "b", "12"};
    using Days = QList<std::optional<QString>>;
    const auto a = std::optional<QString>("a");
    const auto b = std::optional<QString>("b");
    const std::nullopt_t r = std::nullopt;
    const struct {
        const char* name;
        const char* split;
        Days days;
        const char* written;
    } cases[] = {
        {"1-based", R"({"schedule": {"1": "a", "7": "b"}})", {a, r, r, r, r, r, b}, R"({"0": "a", "6": "b"})"},
        {"0-based Monday", R"({"schedule": {"0": "a"}})", {a, r, r, r, r, r, r}, R"({"0": "a"})"},
        {"no 0 and no 7 reads 0-based", R"({"schedule": {"1": "a", "2": "b"}})", {r, a, b, r, r, r, r},
         R"({"1": "a", "2": "b"})"},
        {"0 and 7", R"({"schedule": {"0": "a", "7": "b"}})", {a, r, r, r, r, r, r}, R"({"0": "a"})"},
        {"workout_id as a number", R"({"schedule": {"3": {"workout_id": 12}}})", {r, r, r, QString("12"), r, r, r},
         R"({"3": "12"})"},
        {"deleted workout is rest", R"({"schedule": {"0": "gone", "1": "", "2": null}})", {r, r, r, r, r, r, r}, "{}"},
        {"new split", "{}", {r, r, r, r, r, r, r}, "{}"},
    };
    for (const auto& c : cases) {
        const Days days = editorDays(plansObj(c.split), offered);
        EXPECT_EQ(days, c.days) << c.name;
        // The editor keeps only workouts on offer, so a deleted one becomes rest and is gone from
        // the schedule once written. Rest days get no key, and ids are written as texts even if
        // they arrived as numbers.
        EXPECT_EQ(writtenSchedule(days), plansObj(c.written)) << c.name;
        // What was written reads back as the same days.
        EXPECT_EQ(editorDays(QJsonObject{{"schedule", writtenSchedule(days)}}, offered), c.days) << c.name;
    }
}

TEST(ClientPlansTest, FlatteningAndPersonalUseNames) {
    // The superset holds two exercises and a stray number. D has an empty items list, so it must
    // count as an exercise itself and not as a group with nothing in it.
    const QJsonObject w = plansObj(R"({"exercises": [
        {"name": "A", "exercise_id": 5},
        {"kind": "superset", "items": [{"name": "B", "exercise_id": "x9"}, {"name": "C"}, 3]},
        {"name": "D", "items": []},
        3]})");
    QStringList raw;
    for (const QJsonObject& e : flattenWorkoutExercises(w.value("exercises"))) raw << e.value("name").toString();
    EXPECT_EQ(raw, (QStringList{"A", "B", "C", "D"}));
    EXPECT_TRUE(flattenWorkoutExercises(QJsonValue()).isEmpty());

    const QList<QJsonObject> normal = normalizeExercises(w.value("exercises"));
    ASSERT_EQ(normal.size(), 4);
    // A has neither sets nor rest, so these are the defaults. B, at position 1, carries the kind
    // of the superset it was taken from, which would otherwise be lost in the flat list.
    EXPECT_EQ(normal.at(0).value("sets").toInt(), 3);
    EXPECT_EQ(normal.at(0).value("rest").toInt(), 60);
    EXPECT_EQ(normal.at(1).value("_groupKind").toString(), QStringLiteral("superset"));
    EXPECT_TRUE(normalizeExercises(QJsonArray()).isEmpty());

    const QSet<QString> ids = catalogueIdsOf({w});
    // C and D have no catalogue id and add nothing; the superset's member counts like a single
    // exercise.
    EXPECT_EQ(ids, (QSet<QString>{"5", "x9"}));
    const QList<QJsonObject> catalogue{plansObj(R"({"id": "x9", "name": "Curl segreto", "personal_use_only": true})"),
                                       plansObj(R"({"id": 5, "name": "Panca", "personal_use_only": false})"),
                                       plansObj(R"({"id": "zz", "name": "Altro", "personal_use_only": true})"),
                                       plansObj(R"({"id": 5, "name": "Panca mia", "personal_use_only": true})")};
    // The result follows the order of the catalogue. Id 5 appears there twice, and only the entry
    // marked for personal use is named; "Altro" is marked too, but no workout uses it.
    EXPECT_EQ(personalUseNames(catalogue, ids), (QStringList{"Curl segreto", "Panca mia"}));
    EXPECT_TRUE(personalUseNames(catalogue, {}).isEmpty());
}

// Ids as a fuzzer sent them: numbers at and past the end of qint64 once
// went through an unchecked conversion. Whole numbers qint64 keeps are
// digits; anything beyond keeps its exact shortest form.
TEST(ClientPlansTest, IdsPastTheEndOfAWholeNumberReadAsTheirOwnText) {
    struct Case {
        QJsonValue id;
        const char* text;
    };
    // The two limits are not symmetric: the largest qint64 is 2^63 - 1, so 2^63 is already
    // outside, while -2^63 is the smallest value it holds and is written in plain digits.
    const QList<Case> cases{
        {42, "42"},
        {-7, "-7"},
        {3.5, "3.5"},
        {9223372036854775808.0, "9.2233720368547758e+18"},  // 2^63
        {-9223372036854775808.0, "-9223372036854775808"},   // -2^63 fits
        {1.8446744073709552e19, "1.8446744073709552e+19"},  // 2^64
        {1e300, "1.0000000000000001e+300"},
        {-1e300, "-1.0000000000000001e+300"},
        {QStringLiteral("w-1"), "w-1"},
    };
    for (const Case& c : cases) EXPECT_EQ(idText(c.id), QString::fromLatin1(c.text)) << c.text;
    // Such a value read as a duration or a day of a split keeps that text.
    EXPECT_EQ(durationText(9223372036854775808.0), QStringLiteral("9.2233720368547758e+18 min"));
    // The share text adds "min" to 45 but not to a number written with an exponent, unlike the
    // card text above.
    EXPECT_EQ(shareDuration(1e300), QStringLiteral("1.0000000000000001e+300"));
    const QJsonObject split{{"schedule", QJsonObject{{"0", 9223372036854775808.0}, {"1", QJsonObject{{"workout_id", -9223372036854775808.0}}}}}};
    // The id is read the same way whether it stands alone or inside a map under workout_id. The
    // other five days have no key, so only the first two are compared.
    EXPECT_EQ(dayReferences(split).mid(0, 2), (QStringList{"9.2233720368547758e+18", "-9223372036854775808"}));
}
