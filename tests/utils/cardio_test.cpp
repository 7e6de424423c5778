// Cardio durations from exercise records and the matching of shared exercises.

#include "utils/cardio.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

struct CardioCase {
    const char* name;
    QJsonValue reps;  // undefined: no "reps"
    QJsonObject extra;
    bool cardio;
    int minutes;  // checked only for cardio rows
};

QJsonObject cardioRecord(const CardioCase& c) {
    QJsonObject o = c.extra;
    o.insert(QStringLiteral("name"), QString::fromUtf8(c.name));
    if (!c.reps.isUndefined()) o.insert(QStringLiteral("reps"), c.reps);
    return o;
}

TEST(CardioTest, TheTwentyRecordTable) {
    const QJsonValue none = QJsonValue(QJsonValue::Undefined);
    const CardioCase cases[] = {
        {"Tapis roulant", "20 min", {}, true, 20},
        {"Tapis roulant", "12", {}, true, 20},  // a count is not minutes
        {"Corsa", "10'", {}, true, 10},
        {"Squat", "10", {}, false, 0},
        {"Push press", "20 min", {}, true, 20},  // a pure duration makes anything cardio
        {"Bike", "1h 30", {}, true, 90},
        {"Ellittica", "30 sec", {}, false, 0},
        {"Jumping jack", "30", {}, false, 0},
        {"Jumping jack", none, {{"type", "cardio"}, {"default_duration", 600}}, true, 10},
        {"Spinning", "<t> 20,45", {}, true, 21},
        {"Cyclette", "<t>0,40", {}, true, 1},
        {"Vogatore", "5 min 40 s", {}, true, 6},
        {"Vogatore", "2000m", {}, false, 0},
        {"Stepper", "121", {}, false, 0},  // a count above 120
        {"Treadmill", "25", {{"id", "imp3_a1"}}, true, 25},
        {"Treadmill", "1", {{"id", "imp3_a1"}}, true, 20},
        {"Rowing machine", 15, {{"id", "e12"}}, true, 15},
        {"Walking lunges", "12", {}, false, 0},  // a strength word wins
        {"Bikes", "", {}, true, 20},             // "bikes" loses its s
        {"Treadmill", none, {{"is_cardio", "false"}}, false, 0},
    };
    for (const CardioCase& c : cases) {
        const QJsonObject e = cardioRecord(c);
        SCOPED_TRACE(std::string(c.name) + " / " + c.reps.toVariant().toString().toStdString());
        EXPECT_EQ(isCardioExercise(e), c.cardio);
        if (c.cardio) { EXPECT_EQ(cardioMinutes(e), c.minutes); }
    }
}

TEST(CardioTest, ExplicitFieldsAndImportsOverrideTheGuess) {
    // An explicit flag wins either way; a boolean as well as its text.
    EXPECT_TRUE(isCardioExercise({{"name", "Squat"}, {"is_cardio", true}}));
    EXPECT_TRUE(isCardioExercise({{"name", "Squat"}, {"is_cardio", "true"}}));
    EXPECT_FALSE(isCardioExercise({{"name", "Corsa"}, {"is_cardio", false}}));
    // "duration_min" above 0 gives the minutes, as a number or numeric text.
    EXPECT_EQ(cardioMinutes({{"name", "Corsa"}, {"reps", "10'"}, {"duration_min", 35}}), 35);
    EXPECT_EQ(cardioMinutes({{"name", "Corsa"}, {"duration_min", " 12 "}}), 12);
    EXPECT_EQ(cardioMinutes({{"name", "Corsa"}, {"duration_min", 0}, {"reps", "15 minuti"}}), 15);
    // Seconds round to the nearest minute, halves up; below 120 s they do not count.
    EXPECT_EQ(cardioMinutes({{"name", "Hiit"}, {"type", "cardio"}, {"default_duration", 150}}), 3);
    EXPECT_EQ(cardioMinutes({{"name", "Hiit"}, {"type", "cardio"}, {"default_duration", 119}}), 20);
    // The import flag makes a machine row's count its minutes, and a non-machine row not cardio.
    EXPECT_TRUE(isCardioExercise({{"name", "Cyclette"}, {"reps", 30}}, true));
    EXPECT_EQ(cardioMinutes({{"name", "Cyclette"}, {"reps", 30}}, true), 30);
    EXPECT_FALSE(isCardioExercise({{"name", "Sprint"}, {"reps", 30}, {"type", "cardio"}}, true));
    // A muscle group naming cardio types the record.
    EXPECT_TRUE(isCardioExercise({{"name", "Circuito"}, {"muscle_group", "Cardio"}}));
    EXPECT_EQ(cardioLabel(25), QStringLiteral("25 min"));
}

TEST(CardioTest, NamesAndDurationTexts) {
    const struct {
        const char* name;
        const char* kind;  // nullptr: none
    } names[] = {
        {"Tapis Roulant", "machine"}, {"Camminata veloce", "machine"}, {"Nuòto", "machine"},
        {"Salto della corda", "burst"}, {"Jumping Jacks", "burst"},    {"Kettlebell swing", nullptr},
        {"Bear crawl", nullptr},        {"Panca piana", nullptr},       {"", nullptr},
        {"Elliptical-trainer", "machine"}, {"Runner", nullptr},
    };
    for (const auto& n : names) {
        SCOPED_TRACE(n.name);
        const auto kind = cardioKind(QString::fromUtf8(n.name));
        EXPECT_EQ(kind.value_or(QString()), QString::fromLatin1(n.kind ? n.kind : ""));
    }
    EXPECT_TRUE(isCardioByName(QStringLiteral("Ski erg")));
    EXPECT_FALSE(isCardioByName(QStringLiteral("Sprint")));

    const struct {
        const char* text;
        std::optional<int> pure;
        std::optional<int> anywhere;
    } texts[] = {
        {"20 min", 20, 20},
        {"20min.", 20, 20},
        {"10\xE2\x80\x99", 10, 10},  // right single quotation mark
        {"2 ore", 120, 120},
        {"1 h 15 min", 75, 75},
        {"<t>5", 5, 5},
        {"<t>5,30", std::nullopt, 6},
        {"3 x 10 min", std::nullopt, 10},
        {"45\"", std::nullopt, std::nullopt},
        {"30''", std::nullopt, std::nullopt},
        {"0 min", std::nullopt, std::nullopt},
        {"10 reps", std::nullopt, std::nullopt},
        {"  ", std::nullopt, std::nullopt},
    };
    for (const auto& t : texts) {
        const QString text = QString::fromUtf8(t.text);
        SCOPED_TRACE(t.text);
        EXPECT_EQ(pureMinutes(text), t.pure);
        EXPECT_EQ(minutesFromText(text), t.anywhere);
    }
    EXPECT_EQ(minutesFromText(std::nullopt), std::nullopt);
}

TEST(CardioTest, SharedGrantsMatchByIdFirstThenByName) {
    const QList<QJsonObject> grants = {
        {{"exercise_id", "x1"}, {"name", "Affondi  Bulgari"}},
        {{"exercise_id", 42}, {"name", "Stacco rumeno"}, {"saved_exercise_id", "s9"}},
        {{"exercise_id", "x3"}, {"name", "Affondi bulgari"}},
    };
    // The same id wins over a name match elsewhere in the list.
    auto byId = sharedGrantFor(grants, {{"exercise_id", "x3"}, {"name", "Affondi bulgari"}});
    ASSERT_TRUE(byId);
    EXPECT_EQ(byId->value("exercise_id").toString(), QStringLiteral("x3"));
    // Numeric ids compare as text.
    auto numeric = sharedGrantFor(grants, {{"exercise_id", "42"}});
    ASSERT_TRUE(numeric);
    EXPECT_TRUE(isSharedGrantSaved(numeric));
    // No id: the name, with extra spaces and capitals, finds the first grant of that name.
    auto byName = sharedGrantFor(grants, {{"name", "  AFFONDI   bulgari "}});
    ASSERT_TRUE(byName);
    EXPECT_EQ(byName->value("exercise_id").toString(), QStringLiteral("x1"));
    EXPECT_FALSE(isSharedGrantSaved(byName));
    // An unknown id falls back to the name; nothing matches otherwise.
    EXPECT_TRUE(sharedGrantFor(grants, {{"exercise_id", "zz"}, {"name", "stacco rumeno"}}));
    EXPECT_FALSE(sharedGrantFor(grants, {{"name", "   "}}));
    EXPECT_FALSE(sharedGrantFor({}, {{"exercise_id", "x1"}}));
    EXPECT_FALSE(isSharedGrantSaved(std::nullopt));
}

// Values a fuzzer put into scan replies and workout maps: numbers far past
// what a whole number holds and digits longer than any minute count. Each
// reads through the checked conversions: no overflow, a sane answer.
TEST(CardioTest, NumbersPastWhatAnIntegerHoldsAreReadSafely) {
    struct Case {
        const char* what;
        QJsonObject record;
        bool cardio;
        int minutes;
    };
    const QList<Case> cases{
        {"reps -1.79e308 on a machine", {{"name", "Tapis roulant"}, {"reps", -1.79e308}}, true, 20},
        {"reps 1.79e308 on a machine", {{"name", "Tapis roulant"}, {"reps", 1.79e308}}, true, 20},
        {"reps 2^63 on a typed cardio", {{"name", "Corsa"}, {"type", "cardio"}, {"reps", 9223372036854775808.0}}, true, 20},
        {"duration_min 1e300", {{"name", "Cyclette"}, {"duration_min", 1e300}}, true, 20},
        {"duration_min 3e9", {{"name", "Cyclette"}, {"duration_min", 3.0e9}}, true, 2147483647},
        {"default_duration 9.3e18", {{"name", "Ellittica"}, {"type", "cardio"}, {"default_duration", 9.3e18}}, true, 20},
        {"default_duration 1.8e11 seconds", {{"name", "Ellittica"}, {"type", "cardio"}, {"default_duration", 1.8e11}}, true, 2147483647},
        {"30 digits of minutes", {{"name", "Tapis roulant"}, {"reps", "999999999999999999999999999999 min"}}, true, 2147483647},
        {"19 digits of hours", {{"name", "Tapis roulant"}, {"reps", "9999999999999999999 h 30"}}, true, 2147483647},
        {"a tempo of 25 digits", {{"name", "Tapis roulant"}, {"reps", "<t> 9999999999999999999999999"}}, true, 2147483647},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isCardioExercise(c.record), c.cardio) << c.what;
        if (c.cardio) { EXPECT_EQ(cardioMinutes(c.record), c.minutes) << c.what; }
    }
}

}  // namespace

