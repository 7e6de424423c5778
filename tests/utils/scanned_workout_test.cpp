// A screenshot reading turned into a workout: names, catalogue matches,
// sets, repetitions, rest, cardio, difficulty and duration, the readings
// that are no workout, and the titles, content types and row messages.

#include "utils/scanned_workout.h"

#include <QJsonArray>
#include <gtest/gtest.h>

#include <limits>

namespace {

// One strength and one cardio entry, so that both sets of defaults can be reached through a match.
const QList<QJsonObject> kCatalogue{
    QJsonObject{{"id", "ex-1"}, {"name", "Panca piana"}, {"muscle", "petto"}, {"type", "Compound"}},
    QJsonObject{{"id", "ex-run"}, {"name", "Tapis roulant"}, {"muscle", "cardio"}, {"type", "cardio"}, {"default_duration", 900}},
};

// Builds a scan reply around the given exercises. The extra object holds the top-level fields and
// is taken by value; an "exercises" key in it would be replaced.
QJsonObject reading(QJsonArray exercises, QJsonObject extra = {}) {
    extra.insert("exercises", exercises);
    return extra;
}

TEST(ScannedWorkout, ExercisesAreReadMatchedAndBounded) {
    // Seven items go in and five must come out: the one with an empty name and the bare string are
    // dropped. The blank title makes the reading fall back to the name passed in by the caller.
    const QJsonObject reply = reading(
        QJsonArray{QJsonObject{{"name", " Panca piana "}, {"matched_exercise_id", "ex-1"}, {"sets", "5"}, {"reps", " 8 "}, {"rest_seconds", "90"},
                               {"notes", "fermo al petto"}},
                   QJsonObject{{"name", ""}, {"sets", 3}},
                   QJsonObject{{"name", "Croci"}, {"sets", 0}, {"reps", "8-10"}},
                   QJsonObject{{"name", "Curl"}, {"sets", 50}},
                   QJsonObject{{"name", "Tapis roulant"}, {"matched_exercise_id", "ex-run"}},
                   QJsonObject{{"name", "Cyclette"}, {"matched_exercise_id", "ex-run"}, {"sets", 4}}, "not a map"},
        QJsonObject{{"title", "  "}, {"duration_minutes", 45.7}, {"difficulty", "Avanzato"}});
    const std::optional<QJsonObject> body = workoutPayloadFromScan(reply, QStringLiteral("scheda lunedi"), kCatalogue);
    ASSERT_TRUE(body);
    EXPECT_EQ(body->value("title"), QStringLiteral("scheda lunedi"));
    // The duration is stored as text and cut, not rounded: 45.7 minutes become "45".
    EXPECT_EQ(body->value("duration"), QStringLiteral("45"));
    EXPECT_EQ(body->value("difficulty"), QStringLiteral("advanced"));
    const QJsonArray ex = body->value("exercises").toArray();
    ASSERT_EQ(ex.size(), 5);
    const QJsonObject bench = ex.at(0).toObject();
    // Only the prefix of the id is checked. The number in it is the position in the result, so
    // "Croci", third in the reply, gets imp1_ because the nameless item before it was dropped.
    EXPECT_TRUE(bench.value("id").toString().startsWith(QStringLiteral("imp0_")));
    EXPECT_EQ(bench.value("name"), QStringLiteral("Panca piana"));
    EXPECT_EQ(bench.value("muscle"), QStringLiteral("petto"));
    // The reply gives sets, reps and rest as text here. They must come out as JSON numbers, since
    // a QJsonValue holding "5" doesn't equal 5.
    EXPECT_EQ(bench.value("sets"), 5);
    EXPECT_EQ(bench.value("reps"), 8);
    EXPECT_EQ(bench.value("rest"), 90);
    EXPECT_EQ(bench.value("exercise_id"), QStringLiteral("ex-1"));
    EXPECT_EQ(bench.value("notes"), QStringLiteral("fermo al petto"));
    EXPECT_FALSE(bench.value("is_cardio").toBool());
    const QJsonObject flies = ex.at(1).toObject();
    EXPECT_TRUE(flies.value("id").toString().startsWith(QStringLiteral("imp1_"))) << "positions count kept exercises only";
    // Zero sets count as not given and become the default of 3; they aren't raised to a minimum of
    // 1.
    EXPECT_EQ(flies.value("sets"), 3);
    // A range such as "8-10" is no single number, so it stays text. Readers of the payload must
    // accept reps of either JSON type.
    EXPECT_EQ(flies.value("reps"), QStringLiteral("8-10"));
    EXPECT_EQ(flies.value("rest"), 60);
    EXPECT_FALSE(flies.contains("muscle"));
    // Too many sets are cut to the upper bound of 20, unlike zero, which takes the default.
    // Missing reps become 10.
    EXPECT_EQ(ex.at(2).toObject().value("sets"), 20);
    EXPECT_EQ(ex.at(2).toObject().value("reps"), 10);
    const QJsonObject run = ex.at(3).toObject();
    EXPECT_TRUE(run.value("is_cardio").toBool());
    // With no sets in the reply, a cardio exercise gets 1 where a strength exercise gets 3.
    EXPECT_EQ(run.value("sets"), 1);
    EXPECT_TRUE(run.contains("duration_min"));
    EXPECT_EQ(ex.at(4).toObject().value("sets"), 4) << "a cardio exercise with sets keeps them";

    // Without the catalogue nothing is matched.
    const std::optional<QJsonObject> unmatched = workoutPayloadFromScan(reply, QStringLiteral("x"), {});
    // The same reply is reused with an empty catalogue: its matched_exercise_id "ex-1" finds no
    // entry there, so neither the id nor the muscle may reach the payload.
    ASSERT_TRUE(unmatched);
    EXPECT_FALSE(unmatched->value("exercises").toArray().at(0).toObject().contains("exercise_id"));
    EXPECT_FALSE(unmatched->value("exercises").toArray().at(0).toObject().contains("muscle"));
}

TEST(ScannedWorkout, ReadingsThatAreNoWorkoutAndTheDifficultyWords) {
    // Three ways to get no payload: the notes marker, which wins even over a usable exercise; a
    // list in which no item has a name; and an "exercises" value that isn't a list.
    EXPECT_EQ(workoutPayloadFromScan(reading({QJsonObject{{"name", "Squat"}}}, {{"notes", "not_a_workout"}}), "t", {}), std::nullopt);
    EXPECT_EQ(workoutPayloadFromScan(reading({QJsonObject{{"name", " "}}, QJsonObject{{"sets", 3}}}), "t", {}), std::nullopt);
    EXPECT_EQ(workoutPayloadFromScan(QJsonObject{{"exercises", "Squat"}}, "t", {}), std::nullopt);
    struct Case {
        QJsonValue difficulty;
        const char* expected;
    };
    // The words are matched in Italian, ignoring case but not blanks. The English "advanced" and
    // the padded " avanzato" therefore both end as "intermediate", the value for anything not
    // recognised.
    const Case cases[] = {{"principiante", "beginner"}, {"AVANZATO", "advanced"}, {"advanced", "intermediate"},
                          {" avanzato", "intermediate"}, {QJsonValue(), "intermediate"}};
    for (const Case& c : cases) {
        QJsonObject extra{{"title", "Spalle"}};
        // A default-built QJsonValue is null, not undefined, so the last case does send a
        // difficulty, with an explicit null in it.
        if (!c.difficulty.isUndefined()) extra.insert("difficulty", c.difficulty);
        const auto body = workoutPayloadFromScan(reading({QJsonObject{{"name", "Lento avanti"}}}, extra), "t", {});
        ASSERT_TRUE(body);
        EXPECT_EQ(body->value("difficulty"), QString::fromLatin1(c.expected));
        // The comparison is with an empty JSON string, so the duration key must be present even
        // when the reply has no minutes; an absent key would read as undefined and differ.
        EXPECT_EQ(body->value("duration"), QString());
    }
}

TEST(ScannedWorkout, TitlesTypesAndRowMessages) {
    // Runs of underscores and dashes shrink to one space, and only the last extension is cut,
    // which is why ".final" survives.
    EXPECT_EQ(titleFromFilename(QStringLiteral("scheda__petto--lunedi.final.jpg")), QStringLiteral("scheda petto lunedi.final"));
    EXPECT_EQ(titleFromFilename(QStringLiteral("IMG_2041")), QStringLiteral("IMG 2041"));
    // Once separators and extension are gone nothing is left, so the fixed title steps in.
    EXPECT_EQ(titleFromFilename(QStringLiteral("__.png")), QStringLiteral("Scheda importata"));
    EXPECT_EQ(scanContentType(QStringLiteral("a.JPEG")), QStringLiteral("image/jpeg"));
    EXPECT_EQ(scanContentType(QStringLiteral("a.webp")), QStringLiteral("image/webp"));
    EXPECT_EQ(scanContentType(QStringLiteral("a.heic")), QStringLiteral("image/heic"));
    EXPECT_EQ(scanContentType(QStringLiteral("a.gif")), QStringLiteral("image/gif"));
    // A name without a dot has no extension to go by and is taken as PNG.
    EXPECT_EQ(scanContentType(QStringLiteral("senza_punto")), QStringLiteral("image/png"));
    EXPECT_EQ(coerceInt(QJsonValue(45.7)), 45);
    // Numbers are cut toward zero: -3.9 gives -3, where rounding down would give -4. Text is
    // stricter and must be whole, so "12.5" gives none although the number 45.7 gives 45.
    EXPECT_EQ(coerceInt(QJsonValue(-3.9)), -3);
    EXPECT_EQ(coerceInt(QJsonValue("12")), 12);
    EXPECT_EQ(coerceInt(QJsonValue("12.5")), std::nullopt);
    EXPECT_EQ(coerceInt(QJsonValue()), std::nullopt);

    struct Case {
        const char* error;
        bool limit;
        QString message;
    };
    // The text after the long dash is carried into the message for 502 but not for 429, whose
    // wording is fixed. A timeout is recognised without a status code, and 500 falls through to
    // the general message.
    const Case cases[] = {
        {"scan failed status code of 429 — Hai raggiunto il limite", true, "Limite giornaliero raggiunto"},
        {"scan failed status code of 503", false, QString::fromUtf8("Server in aggiornamento — riprova tra poco [S03]")},
        {"scan failed status code of 502 — Immagine illeggibile", false, QString::fromUtf8("Lettura non riuscita [S02] · Immagine illeggibile")},
        {"scan failed status code of 502", false, "Lettura non riuscita [S02]"},
        {"Receive Timeout", false, QString::fromUtf8("Tempo scaduto — riprova [S04]")},
        {"scan failed status code of 500", false, "Errore imprevisto [S99]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        const ScanFailure f = scanFailureOf(QString::fromUtf8(c.error));
        EXPECT_EQ(f.dailyLimit, c.limit);
        EXPECT_EQ(f.message, c.message);
    }
    // The status is added after S05 only when there is one.
    EXPECT_EQ(scanSaveFailureMessage(500), QString::fromUtf8("Lettura ok, salvataggio non riuscito — riprova [S05:500]"));
    EXPECT_EQ(scanSaveFailureMessage(std::nullopt), QString::fromUtf8("Lettura ok, salvataggio non riuscito — riprova [S05]"));
}

// A scan reply as a fuzzer mutated it: numbers far outside a whole number
// in every numeric slot. The payload still comes out, with the bounds and
// defaults of a sound reading.
TEST(ScannedWorkout, NumbersPastWhatAnIntegerHoldsFallBackToTheBounds) {
    struct Case {
        const char* what;
        QJsonObject item;
        qint64 sets;
        QJsonValue reps;
        qint64 rest;
    };
    // In C++, converting a double to an integer type that can't hold it is undefined, so the range
    // has to be checked before any cast. Sets end at 20 or at the default, rest has no narrower
    // bound and stops at the qint64 limits, and reps that don't fit are kept as text. The first
    // item has no matched_exercise_id, yet gets the single set of cardio through its name.
    const QList<Case> cases{
        {"reps -1.79e308", {{"name", "Tapis roulant"}, {"reps", -1.79e308}}, 1, QStringLiteral("-1.79e+308"), 60},
        {"reps 1.79e308 on strength", {{"name", "Panca piana"}, {"reps", 1.79e308}}, 3, QStringLiteral("1.79e+308"), 60},
        {"sets 1e300", {{"name", "Panca piana"}, {"sets", 1e300}}, 20, 10, 60},
        {"sets -1e300", {{"name", "Panca piana"}, {"sets", -1e300}}, 3, 10, 60},
        {"rest 1e300", {{"name", "Panca piana"}, {"rest_seconds", 1e300}}, 3, 10, std::numeric_limits<qint64>::max()},
        {"rest -2^63", {{"name", "Panca piana"}, {"rest_seconds", -9223372036854775808.0}}, 3, 10, std::numeric_limits<qint64>::min()},
    };
    for (const Case& c : cases) {
        const std::optional<QJsonObject> payload = workoutPayloadFromScan(reading(QJsonArray{c.item}), QStringLiteral("Scan"), kCatalogue);
        ASSERT_TRUE(payload) << c.what;
        const QJsonObject e = payload->value("exercises").toArray().first().toObject();
        // toInteger reads the full 64 bits. Through a double, the largest qint64 would round up to
        // 2^63 and the comparison would lose its meaning.
        EXPECT_EQ(e.value("sets").toInteger(), c.sets) << c.what;
        EXPECT_EQ(e.value("reps"), c.reps) << c.what;
        EXPECT_EQ(e.value("rest").toInteger(), c.rest) << c.what;
    }
    const std::optional<QJsonObject> minutes =
        workoutPayloadFromScan(reading(QJsonArray{QJsonObject{{"name", "Panca"}}}, {{"duration_minutes", 1e300}}), QStringLiteral("Scan"), kCatalogue);
    ASSERT_TRUE(minutes);
    EXPECT_EQ(minutes->value("duration"), QJsonValue(QStringLiteral("9223372036854775807")));
}

}  // namespace

