/*
 * Checks how a trainer's bundle is parsed from JSON and how date ranges behave as hash keys. The
 * parser is strict: a missing or null value gets its default, but one value of the wrong type
 * makes the whole parse throw. Ranges must compare and hash by value, and ranges of date-times
 * must also tell local time from UTC.
 */
#include "models/trainer_profile.h"

#include "core/json.h"
#include "models/date_range.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

// A text that does not parse is reported but does not stop the test, and the caller then gets an
// empty object. The raw text is printed to show which one failed.
QJsonObject jsonOf(const char* text) {
    QJsonParseError err{};
    const auto doc = QJsonDocument::fromJson(QByteArray(text), &err);
    EXPECT_EQ(err.error, QJsonParseError::NoError) << text;
    return doc.object();
}

}  // namespace

// Ids sent as numbers become text, 17 giving "17", for the trainer and for the client's
// trainer_id. The list of mixed values under "other" must not stop the strict parse.
TEST(TrainerProfileTest, ABundleReadsItsKeysAndDefaults) {
    const TrainerProfile p = TrainerProfile::fromJson(jsonOf(R"({
        "id": 17, "name": "Marco Bianchi", "bio": null, "specialties": "Forza",
        "clients": [{"id": "c1", "name": "Giulia Rossi", "weight": 80, "height_cm": 171.5, "plan_expiry": "2026-04-30",
                     "assigned_split": "PPL", "next_workout_title": "Gambe", "trainer_id": 17, "via_link": true},
                    {"id": 2}],
        "active_clients": 12, "at_risk_clients": 3,
        "workouts": [{"id": "w1", "title": "Push"}], "splits": [{"id": "s1"}, {"id": "s2"}],
        "view_all_clients": true,
        "schedule": [{"id": 5, "time": "18:00", "duration": 60, "completed": false}],
        "todays_workout": {"title": "Push"}, "streak": 4, "other": [1, "x"]
    })"));
    EXPECT_EQ(p.id, QStringLiteral("17"));
    EXPECT_EQ(p.name, QStringLiteral("Marco Bianchi"));
    EXPECT_FALSE(p.bio.has_value());
    EXPECT_EQ(p.specialties, QStringLiteral("Forza"));
    ASSERT_EQ(p.clients.size(), 2);
    const TrainerClient& c = p.clients.first();
    EXPECT_EQ(c.weight, 80.0);
    EXPECT_EQ(c.heightCm, 171.5);
    EXPECT_EQ(c.planExpiry, QStringLiteral("2026-04-30"));
    EXPECT_EQ(c.assignedSplit, QStringLiteral("PPL"));
    EXPECT_EQ(c.nextWorkoutTitle, QStringLiteral("Gambe"));
    EXPECT_EQ(c.trainerId, QStringLiteral("17"));
    EXPECT_TRUE(c.viaLink);
    // A row with nothing but its id.
    const TrainerClient& bare = p.clients.at(1);
    EXPECT_EQ(bare.id, QStringLiteral("2"));
    EXPECT_EQ(bare.status, QStringLiteral("active"));
    EXPECT_EQ(bare.plan, QStringLiteral("Nessuna scheda"));
    EXPECT_EQ(bare.lastSeen, QString());
    EXPECT_FALSE(bare.isPrivate);
    EXPECT_FALSE(bare.weight.has_value());
    EXPECT_FALSE(bare.planExpiry.has_value());
    // The count comes from its own key, not from the list: it is 12 here although only two clients
    // are sent.
    EXPECT_EQ(p.activeClients, 12);
    EXPECT_EQ(p.atRiskClients, 3);
    ASSERT_EQ(p.workouts.size(), 1);
    EXPECT_EQ(p.workouts.first().value("title"), QJsonValue("Push"));
    EXPECT_EQ(p.splits.size(), 2);
    EXPECT_TRUE(p.viewAllClients);
    // The two sharing flags have opposite defaults: sharing is off when missing, while asking is
    // on.
    EXPECT_FALSE(p.shareCustomExercises);
    EXPECT_TRUE(p.shareCustomExercisesAsk);  // missing: ask

    const TrainerProfile empty = TrainerProfile::fromJson(QJsonObject());
    EXPECT_TRUE(empty.clients.isEmpty());
    EXPECT_TRUE(empty.workouts.isEmpty());
    EXPECT_TRUE(empty.splits.isEmpty());
    EXPECT_EQ(empty.activeClients, 0);
    EXPECT_EQ(empty.atRiskClients, 0);
    EXPECT_EQ(empty.id, QString());
    EXPECT_TRUE(empty.shareCustomExercisesAsk);
    EXPECT_FALSE(TrainerProfile::fromJson(jsonOf(R"({"share_custom_exercises_ask": false})")).shareCustomExercisesAsk);
}

TEST(TrainerProfileTest, AValueOfTheWrongTypeFailsTheWholeParse) {
    // Each text holds one wrong value, some of them deep inside. A single bad row is enough:
    // {"id": "c1"} is fine, but the 3 after it fails the whole list. Counts must be whole numbers,
    // so 2.5 throws, and numbers sent as text throw too. An event's course_id of 9 is refused,
    // although its id may be a number.
    const char* bad[] = {
        R"({"name": 5})",
        R"({"active_clients": 2.5})",
        R"({"at_risk_clients": "3"})",
        R"({"clients": [{"id": "c1"}, 3]})",
        R"({"clients": {"id": "c1"}})",
        R"({"clients": [{"name": ["x"]}]})",
        R"({"clients": [{"weight": "80"}]})",
        R"({"clients": [{"is_private": "no"}]})",
        R"({"clients": [{"id": {"x": 1}}]})",
        R"({"workouts": [{"id": "w1"}, "w2"]})",
        R"({"splits": [null]})",
        R"({"schedule": [5]})",
        R"({"schedule": [{"id": "e1", "course_id": 9}]})",
        R"({"schedule": [{"id": "e1", "duration": "60"}]})",
        R"({"schedule": [{"id": "e1", "completed": 1}]})",
        R"({"todays_workout": []})",
        R"({"streak": 1.5})",
        R"({"view_all_clients": "true"})",
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        // The exception type is part of the check, since callers can catch a type error apart from
        // other failures.
        EXPECT_THROW(TrainerProfile::fromJson(jsonOf(text)), json::JsonTypeError);
    }
    // Nulls read as missing.
    EXPECT_NO_THROW(TrainerProfile::fromJson(jsonOf(
        R"({"name": null, "clients": null, "active_clients": null, "todays_workout": null, "streak": null, "schedule": null})")));
    EXPECT_EQ(TrainerEvent::fromJson(jsonOf(R"({"id": 44, "title": "Pilates", "duration": 50})")).id, QStringLiteral("44"));
}

TEST(DateRangeTest, RangesAsFamilyKeysAndOnTheWire) {
    EXPECT_EQ(wireDate(QDate(2026, 3, 5)), QStringLiteral("2026-03-05"));
    // The year is padded to four digits, 987 giving "0987", so the text keeps its fixed width.
    EXPECT_EQ(wireDate(QDate(987, 11, 30)), QStringLiteral("0987-11-30"));

    const DateRange week{QDate(2026, 2, 1), QDate(2026, 2, 7)};
    EXPECT_EQ(week, (DateRange{QDate(2026, 2, 1), QDate(2026, 2, 7)}));
    EXPECT_NE(week, (DateRange{QDate(2026, 2, 1), QDate(2026, 2, 8)}));
    // Equal ranges must have equal hashes, or a lookup in a hash table would miss an entry stored
    // under the same dates.
    EXPECT_EQ(qHash(week), qHash(DateRange{QDate(2026, 2, 1), QDate(2026, 2, 7)}));

    // The same instants are one key only when both are local or both UTC.
    const QDateTime localFrom(QDate(2026, 3, 2), QTime(0, 0), Qt::LocalTime);
    const QDateTime localTo(QDate(2026, 3, 8), QTime(23, 59), Qt::LocalTime);
    const DateTimeRange local{localFrom, localTo};
    // The range is rebuilt from copies of the two date-times, so equality has to come from their
    // values.
    EXPECT_EQ(local, (DateTimeRange{QDateTime(localFrom), QDateTime(localTo)}));
    EXPECT_EQ(qHash(local), qHash(DateTimeRange{QDateTime(localFrom), QDateTime(localTo)}));
    const DateTimeRange utc{localFrom.toUTC(), localTo.toUTC()};
    // QDateTime compares instants, so its own equality cannot tell these two apart; the range has
    // to compare the kind of time as well.
    EXPECT_EQ(utc.from, local.from);  // the same instant…
    EXPECT_NE(utc, local);            // …but another key
    // A difference of one minute at the end is enough to make another key.
    EXPECT_NE(local, (DateTimeRange{localFrom, localTo.addSecs(60)}));
}
