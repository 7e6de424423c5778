// The week of a trainer's split as read from either schedule shape and as
// written back, and the title a day shows.

#include "utils/trainer_split_schedule.h"

#include <QJsonArray>
#include <gtest/gtest.h>

namespace {

// A schedule is an object keyed by day or a list of entries with "day" and "workout_id"; both must
// give the same map from day number to workout id.
TEST(TrainerSplitSchedule, BothShapesReadIntoDaysOneToSeven) {
    struct Case {
        const char* name;
        QJsonValue schedule;
        // Holds just the days the input names, so a rest day (an empty string) stays distinct from
        // a day that was not given.
        SplitWeek expected;
    };
    const Case cases[] = {
        {"English and Italian names, a number, rest",
         QJsonObject{{"Monday", "w1"}, {QString::fromUtf8("mercoledì"), "rest"}, {"7", "w2"}},
         {{1, "w1"}, {3, ""}, {7, "w2"}}},
        {"list with a name without accent and a key of no day", QJsonArray{QJsonObject{{"day", "Lunedi"}, {"workout_id", 5}},
                                                                           QJsonObject{{"day", "x"}, {"workout_id", 6}}, "skip me"},
         {{1, "5"}}},
        {"blanks and case around the key; a later entry wins",
         QJsonArray{QJsonObject{{"day", " SABATO "}, {"workout_id", "a"}}, QJsonObject{{"day", 6}, {"workout_id", "b"}}},
         {{6, "b"}}},
        {"map values that are maps", QJsonObject{{"2", QJsonObject{{"workout_id", "w3"}}}, {"4", QJsonObject{{"id", 9}}}},
         {{2, "w3"}, {4, "9"}}},
        {"null and empty are rest; day 0 is kept", QJsonObject{{"0", "w0"}, {"1", QJsonValue::Null}, {"5", ""}},
         {{0, "w0"}, {1, ""}, {5, ""}}},
        {"anything else", QJsonValue("lun: w1"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readSplitWeek(c.schedule), c.expected);
    }
}

TEST(TrainerSplitSchedule, WritingGivesSevenKeysWithNullForRest) {
    // Days 0 and 9 fall outside 1 to 7 and are dropped here, although reading keeps day 0, so a
    // week read and written back loses it. Day 6 has an empty workout and becomes null, like the
    // days not given.
    const QJsonObject written = writeSplitWeek({{0, "w0"}, {2, "w2"}, {6, ""}, {9, "w9"}});
    EXPECT_EQ(written, (QJsonObject{{"1", QJsonValue::Null}, {"2", "w2"}, {"3", QJsonValue::Null}, {"4", QJsonValue::Null},
                                    {"5", QJsonValue::Null}, {"6", QJsonValue::Null}, {"7", QJsonValue::Null}}));
    EXPECT_EQ(writeSplitWeek({}).size(), 7);
    for (const QJsonValue& v : writeSplitWeek({})) EXPECT_TRUE(v.isNull());
}

TEST(TrainerSplitSchedule, ADayShowsItsWorkoutsTitleOrItsId) {
    // Ids are compared as text: "5" matches the numeric 5 of the first workout, so the later
    // workout with the string "5" and another title is not used.
    const QList<QJsonObject> workouts{QJsonObject{{"id", 5}, {"title", "Push A"}}, QJsonObject{{"id", "w2"}},
                                      QJsonObject{{"id", "5"}, {"title", "Doppione"}}};
    EXPECT_EQ(splitDayTitle(workouts, "5"), std::optional<QString>("Push A"));
    // A workout without a title and an id that no workout has both fall back to the id itself; the
    // empty id of a rest day gives no title.
    EXPECT_EQ(splitDayTitle(workouts, "w2"), std::optional<QString>("w2"));
    EXPECT_EQ(splitDayTitle(workouts, "gone"), std::optional<QString>("gone"));
    EXPECT_EQ(splitDayTitle(workouts, ""), std::nullopt);
}

}  // namespace
