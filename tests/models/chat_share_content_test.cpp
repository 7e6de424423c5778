// What a card message says about the shared workout, split, diet or post:
// the lines, the counts, the cut of long lists and long posts, the rounding,
// and the content-card links.

#include "models/chat_share_content.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <limits>
#include <gtest/gtest.h>

namespace {

// Names run from 1, so an exercise's number matches the number of its line. No "rest" is set,
// which leaves each line ending at "3x10".
QJsonArray exercises(int n) {
    QJsonArray list;
    for (int i = 1; i <= n; ++i) list.append(QJsonObject{{"name", QStringLiteral("Esercizio %1").arg(i)}, {"sets", 3}, {"reps", "10"}});
    return list;
}

TEST(ChatShareContent, AWorkoutIsSummedUpLineByLine) {
    // The third exercise carries extras around it: an entry with "items" is flattened into its
    // exercises, so the count is 1 + 2 = 3, and the plain string adds nothing.
    const QJsonObject workout{
        {"id", "w-1"},
        {"title", "Gambe pesante"},
        {"difficulty", " Intermedio "},
        {"duration", 45},
        {"exercises",
         QJsonArray{QJsonObject{{"name", "Squat"}, {"sets", 4}, {"reps", "6"}, {"rest", 120.9}},
                    QJsonObject{{"items", QJsonArray{QJsonObject{{"name", "Affondi"}, {"sets", 3}, {"rest", 0}},
                                                     QJsonObject{{"name", ""}, {"sets", 3}, {"reps", "12"}, {"rest", "60"}}}}},
                    QStringLiteral("not a map")}},
    };
    // 120.9 is cut to 120, not rounded, and the text "60" is read as a number. Affondi has sets
    // but no reps, so neither is shown, and its rest of 0 is dropped. A blank name becomes
    // "Esercizio".
    EXPECT_EQ(chat_share::workoutContent(workout),
              QStringLiteral("Gambe pesante\nIntermedio · 45 min · 3 esercizi\n1. Squat — 4x6 · rec 120s\n2. Affondi\n"
                             "3. Esercizio — 3x12 · rec 60s"));
    // A duration that is not only digits stays as it is; a difficulty of spaces is left out; no title: "Workout".
    EXPECT_EQ(chat_share::workoutContent({{"difficulty", "   "}, {"duration", "45-60"}}),
              QStringLiteral("Workout\n45-60 · 0 esercizi"));
    // Fourteen exercises: twelve lines and the rest counted; thirteen: all of them.
    const QStringList fourteen = chat_share::workoutContent({{"title", "Lungo"}, {"exercises", exercises(14)}}).split('\n');
    ASSERT_EQ(fourteen.size(), 2 + 12 + 1);
    EXPECT_EQ(fourteen.last(), QStringLiteral("… +2 altri esercizi"));
    // Index 13 is the twelfth exercise: two heading lines come first, and 2 + 11 = 13.
    EXPECT_EQ(fourteen.at(13), QStringLiteral("12. Esercizio 12 — 3x10"));
    EXPECT_EQ(chat_share::workoutContent({{"title", "Lungo"}, {"exercises", exercises(13)}}).split('\n').size(), 2 + 13);
    EXPECT_EQ(chat_share::cardLink(QStringLiteral("workout"), QStringLiteral("w-1")), QStringLiteral("kalvo://workout/w-1"));
    // Rests no integer holds are clamped, never wrapped to a negative one; the other lines stay.
    struct Rest {
        // A JSON value lets numbers and texts share one table; JSON has no number for infinity or
        // NaN, so those two come as text. -1e300 and "nan" end up like a rest of 0, with no "rec"
        // part.
        QJsonValue rest;
        const char* line;
    } rests[] = {{1e300, "1. Squat · rec 9223372036854775807s"}, {"1e300", "1. Squat · rec 9223372036854775807s"},
                 {-1e300, "1. Squat"}, {"inf", "1. Squat · rec 9223372036854775807s"}, {"nan", "1. Squat"}};
    for (const Rest& r : rests) {
        const QJsonObject hostile{{"title", "T"}, {"exercises", QJsonArray{QJsonObject{{"name", "Squat"}, {"rest", r.rest}},
                                                                           QJsonObject{{"name", "Panca"}, {"rest", 60}}}}};
        const QStringList lines = chat_share::workoutContent(hostile).split('\n');
        // Title, count and two exercises make four lines. The assertion stops the test before
        // at(2) and at(3) could read past the end of a shorter list.
        ASSERT_EQ(lines.size(), 4) << QJsonDocument(hostile).toJson().toStdString();
        EXPECT_EQ(lines.at(2), QString::fromUtf8(r.line));
        EXPECT_EQ(lines.at(3), QStringLiteral("2. Panca · rec 60s"));
    }
}

TEST(ChatShareContent, ASplitCountsItsTrainingDays) {
    const QJsonObject schedule{{"0", "w-1"}, {"1", "rest"}, {"2", "w-2"}, {"3", "rest"}, {"4", "w-3"}, {"5", "rest"}, {"6", "w-4"}};
    // A days_per_week of 0 counts as not given, so the schedule decides: seven entries less three
    // "rest" leave 4.
    EXPECT_EQ(chat_share::splitDayCount({{"days_per_week", 0}, {"schedule", schedule}}), 4);
    // A positive days_per_week wins over the schedule's 4, and its fraction is dropped: 3.8 gives
    // 3.
    EXPECT_EQ(chat_share::splitDayCount({{"days_per_week", 3.8}, {"schedule", schedule}}), 3);
    // An empty text and a null are no training days either.
    EXPECT_EQ(chat_share::splitDayCount({{"schedule", QJsonObject{{"0", ""}, {"1", QJsonValue()}}}}), 0);
    EXPECT_EQ(chat_share::splitDayCount({}), 0);
    EXPECT_EQ(chat_share::splitContent({{"name", "PPL"}, {"schedule", schedule}}), QStringLiteral("PPL\nSplit · 4 allenamenti/settimana"));
    // With no days to count, the second line falls back to a general wording instead of saying 0.
    EXPECT_EQ(chat_share::splitContent({}), QStringLiteral("Split\nSplit settimanale"));
}

TEST(ChatShareContent, TheDietSaysItsTargetsAndTheMealsOfTheWeek) {
    const QJsonObject plan{
        {"plan", QJsonObject{{"0", QJsonArray{QJsonObject{{"meal_type", "colazione"}},
                                              QJsonObject{{"meal_type", "colazione"}, {"alternative_index", 1}},
                                              QJsonObject{{"meal_type", "free_day"}}, QStringLiteral("x")}},
                             {"1", QJsonArray{QJsonObject{{"meal_type", "pranzo"}, {"alternative_index", 0}}}},
                             {"2", QStringLiteral("not a list")}}}};
    // One breakfast and one lunch count. The entry with alternative_index 1, the free day, the
    // string and the day that is not a list are skipped, while an index of 0 counts like a missing
    // one.
    EXPECT_EQ(chat_share::mealsInWeeklyPlan(plan), 2);
    chat_share::DietTargets t{2150.5, 120.4, 250.5, -0.5};
    // Halves round away from zero: 2150.5 gives 2151 and -0.5 gives -1.
    EXPECT_EQ(chat_share::dietContent(QStringLiteral("giulia"), t, 2),
              QStringLiteral("Dieta di giulia\n2151 kcal · P 120g · C 251g · G -1g\n2 pasti nel piano settimanale"));
    // Macros of 0 leave the targets line, and 0 meals removes the third line altogether.
    EXPECT_EQ(chat_share::dietContent(QStringLiteral("giulia"), {1800, 0, 0, 0}, 0), QStringLiteral("Dieta di giulia\n1800 kcal"));
    EXPECT_EQ(chat_share::roundHalfAway(2.5), 3);
    EXPECT_EQ(chat_share::roundHalfAway(-2.5), -3);
    // Converting a double outside the qint64 range is undefined in C++, so the limits must be
    // applied before the cast.
    EXPECT_EQ(chat_share::roundHalfAway(1e300), std::numeric_limits<qint64>::max());
    EXPECT_EQ(chat_share::roundHalfAway(-1e300), std::numeric_limits<qint64>::min());
}

TEST(ChatShareContent, ASavedPostIsCutAtEightyCharacters) {
    const QString eighty(80, QLatin1Char('a'));
    EXPECT_EQ(chat_share::postContent({{"author_username", "sara"}, {"content", eighty}}), QStringLiteral("Post di sara: ") + eighty);
    EXPECT_EQ(chat_share::postContent({{"author_username", "sara"}, {"content", QString(eighty + "b")}}),
              QStringLiteral("Post di sara: ") + eighty + QStringLiteral("…"));
    // The name stands in for a missing username, and content of spaces drops the colon too.
    EXPECT_EQ(chat_share::postContent({{"author_name", "Sara Conti"}, {"content", "  "}}), QStringLiteral("Post di Sara Conti"));
    EXPECT_EQ(chat_share::postContent({{"content", "riga\nseconda"}}), QStringLiteral("Post di Post: riga seconda"));
    // Emoji are whole characters: the cut never splits one.
    const QString emoji = QString(79, QLatin1Char('x')) + QStringLiteral("💪💪");
    // Each emoji takes two UTF-16 units, so a cut at 80 units would keep half of the first one.
    // Counted as characters, 79 + 1 = 80 keeps it whole and drops the second.
    EXPECT_EQ(chat_share::postContent({{"author_username", "s"}, {"content", emoji}}),
              QStringLiteral("Post di s: ") + QString(79, QLatin1Char('x')) + QStringLiteral("💪…"));
}

}  // namespace
