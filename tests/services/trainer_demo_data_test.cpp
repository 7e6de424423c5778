// The demo trainer's data on the fake backend, read through the program's
// own services and strict models: a believable practice for scripts/run.
#include "support/fake_trainer_demo.h"
#include "services/trainer_service_fixture.h"

#include "core/wall_clock.h"
#include "utils/muscle_groups.h"

#include <QJsonArray>
#include <QSet>

using testsupport::run;
using trainersvc::TrainerServiceTest;

namespace {

// Ids are read as strings, so a missing or non-string id becomes the empty string. Repeated ids
// collapse into one, which lets callers compare the size of the set with that of the list.
QSet<QString> idSet(const QList<QJsonObject>& list) {
    QSet<QString> ids;
    for (const QJsonObject& o : list) ids.insert(o.value("id").toString());
    return ids;
}

// How deep the deepest folder sits (1: top level).
int folderDepth(const QList<QJsonObject>& folders) {
    // A null or absent parent_id reads as an empty string, which marks a top-level folder.
    QHash<QString, QString> parent;
    for (const QJsonObject& f : folders) parent.insert(f.value("id").toString(), f.value("parent_id").toString());
    int deepest = 0;
    for (const QJsonObject& f : folders) {
        int depth = 1;
        // Climbs from parent to parent, one level a step, until the empty id above a top-level
        // folder. With c in b and b in a, the walk from c visits b and a and ends at depth 3. A
        // parent that is not in the list counts as one level and ends the walk; the limit of 10
        // ends it when folders contain each other.
        for (QString p = parent.value(f.value("id").toString()); !p.isEmpty() && depth < 10; p = parent.value(p)) ++depth;
        deepest = std::max(deepest, depth);
    }
    return deepest;
}

}  // namespace

TEST_F(TrainerServiceTest, DemoTrainerFollowsClientsWithPlansAndExpiries) {
    const TrainerProfile home = run(trainer->getTrainerData());
    EXPECT_EQ(home.name, QStringLiteral("Marco Bianchi"));
    EXPECT_GE(home.clients.size(), 22);
    EXPECT_LE(home.clients.size(), 28);
    int withPlan = 0, expired = 0, soon = 0, italianNames = 0;
    const QDate today = core::currentDate();
    for (const TrainerClient& c : home.clients) {
        EXPECT_FALSE(c.id.isEmpty());
        // A name counts when it holds a space, as "Giulia Rossi" does; the total must equal the
        // number of clients.
        if (c.name.contains(QLatin1Char(' '))) ++italianNames;
        // A client without an expiry counts as having no plan, and skipping it keeps the
        // dereferences below valid.
        if (!c.planExpiry) continue;
        ++withPlan;
        EXPECT_NE(c.plan, QStringLiteral("Nessuna scheda"));
        const QDate expiry = QDate::fromString(*c.planExpiry, Qt::ISODate);
        // Stops the test, because an invalid date sorts before today and would be counted as
        // expired.
        ASSERT_TRUE(expiry.isValid()) << c.planExpiry->toStdString();
        if (expiry < today) ++expired;
        // Today and the fourteenth day are both included, so a plan that ends today is soon and
        // not expired.
        if (expiry >= today && expiry <= today.addDays(14)) ++soon;
    }
    EXPECT_EQ(italianNames, home.clients.size());
    EXPECT_GE(withPlan, 18);
    EXPECT_LT(withPlan, home.clients.size());  // some wait for a plan
    EXPECT_GE(expired + soon, 2);              // and some plans need renewing
    EXPECT_GT(home.activeClients, 0);
    EXPECT_GT(home.atRiskClients, 0);
    EXPECT_EQ(home.workouts.size(), 120);
    EXPECT_EQ(home.splits.size(), 20);
    // The demo client is one of them.
    EXPECT_TRUE(std::any_of(home.clients.begin(), home.clients.end(),
                            [](const TrainerClient& c) { return c.name == QLatin1String("Giulia Rossi"); }));
}

TEST_F(TrainerServiceTest, DemoLibraryIsFiledInNestedFolders) {
    const QList<QJsonObject> workouts = run(trainer->getWorkouts());
    const QList<QJsonObject> splits = run(trainer->getSplits());
    const QList<QJsonObject> workoutFolders = run(trainer->getWorkoutFolders());
    const QList<QJsonObject> splitFolders = run(trainer->getSplitFolders());
    ASSERT_EQ(workouts.size(), 120);
    ASSERT_EQ(splits.size(), 20);
    // With 120 workouts in the list, 120 distinct ids mean that no id is used twice.
    EXPECT_EQ(idSet(workouts).size(), 120);
    EXPECT_GE(folderDepth(workoutFolders), 3);
    EXPECT_GE(folderDepth(splitFolders), 3);

    // Every filed id names an item, and every item is filed somewhere.
    const QSet<QString> workoutIds = idSet(workouts);
    QSet<QString> filed;
    for (const QJsonObject& f : workoutFolders)
        for (const QJsonValue& id : f.value("workout_ids").toArray()) {
            EXPECT_TRUE(workoutIds.contains(id.toString())) << id.toString().toStdString();
            filed.insert(id.toString());
        }
    // Equal sets prove both directions at once. A workout filed in two folders still passes, as
    // the set holds it once.
    EXPECT_EQ(filed, workoutIds);
    const QSet<QString> splitIds = idSet(splits);
    QSet<QString> filedSplits;
    for (const QJsonObject& f : splitFolders)
        for (const QJsonValue& id : f.value("split_ids").toArray()) filedSplits.insert(id.toString());
    EXPECT_EQ(filedSplits, splitIds);

    // Splits name workouts of the library; workouts have blocks the builder reads.
    for (const QJsonObject& s : splits) {
        int days = 0;
        for (const QJsonValue& day : s.value("schedule").toObject()) {
            // Only a day that holds an object is a training day; a null or a plain value is passed
            // over. With three objects among seven entries, days_per_week must be 3.
            if (!day.isObject()) continue;
            ++days;
            EXPECT_TRUE(workoutIds.contains(day.toObject().value("workout_id").toString()));
        }
        EXPECT_EQ(days, s.value("days_per_week").toInt()) << s.value("name").toString().toStdString();
    }
    int grouped = 0, assigned = 0;
    for (const QJsonObject& w : workouts) {
        const QJsonArray blocks = w.value("exercises").toArray();
        EXPECT_GE(blocks.size(), 4);
        for (const QJsonValue& b : blocks)
            if (b.toObject().value("kind") != QLatin1String("exercise")) ++grouped;
        if (w.value("assigned_count").toInt() > 0) ++assigned;
        EXPECT_TRUE(QStringList({"beginner", "intermediate", "advanced"}).contains(w.value("difficulty").toString()));
    }
    EXPECT_GT(grouped, 20);
    EXPECT_GT(assigned, 5);
}

TEST_F(TrainerServiceTest, DemoCatalogueHasMuscleGroupsAndSomeVideos) {
    const QList<QJsonObject> exercises = run(trainer->getExercises());
    EXPECT_GE(exercises.size(), 380);
    EXPECT_LE(exercises.size(), 460);
    QSet<QString> groups, names;
    int videos = 0, own = 0;
    for (const QJsonObject& e : exercises) {
        // Groups are counted in the form canonicalMuscle returns, so two spellings that it maps to
        // one group count once.
        const QString group = canonicalMuscle(e.value("muscle_group").toString());
        EXPECT_NE(group, QStringLiteral("altro")) << e.value("name").toString().toStdString();
        groups.insert(group);
        names.insert(e.value("name").toString());
        if (e.value("video_url").toString().startsWith(QLatin1Char('/'))) ++videos;
        if (!e.value("owner_id").toString().isEmpty()) ++own;
    }
    EXPECT_EQ(names.size(), exercises.size());  // no name twice
    EXPECT_GE(groups.size(), 14);
    EXPECT_GT(videos, 50);
    EXPECT_LT(videos, exercises.size());
    EXPECT_GE(own, 1);
    const QList<QJsonObject> course = run(trainer->getCourseExercises());
    EXPECT_GE(course.size(), 8);
    for (const QJsonObject& e : course) EXPECT_EQ(e.value("type"), QJsonValue("Course"));
}

TEST_F(TrainerServiceTest, DemoWeekHasLessonsAndAppointments) {
    const QDate today = core::currentDate();
    // dayOfWeek runs from 1 for Monday to 7 for Sunday: a Wednesday goes back two days (1 - 3 =
    // -2), a Monday stays and a Sunday goes back six.
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    const QDate sunday = monday.addDays(6);
    const QJsonArray events = run(calendar->getMyAgenda({monday, sunday})).value("events").toArray();
    QHash<QString, int> kinds;
    QSet<QString> days;
    for (const QJsonValue& v : events) {
        const QJsonObject e = v.toObject();
        ++kinds[e.value("kind").toString()];
        days.insert(e.value("date").toString());
        const QDate d = QDate::fromString(e.value("date").toString(), Qt::ISODate);
        EXPECT_TRUE(d >= monday && d <= sunday);
    }
    EXPECT_GE(kinds.value("lesson"), 8);
    EXPECT_GE(kinds.value("appointment"), 6);
    EXPECT_GE(kinds.value("busy"), 5);
    EXPECT_GE(days.size(), 6);

    const QJsonObject bundle = run(trainer->getCorsiBundle(monday, sunday));
    // The bundle has the whole gym's timetable; the agenda the trainer's own active lessons.
    int own = 0;
    for (const QJsonValue& v : bundle.value("lessons").toArray()) {
        const QJsonObject l = v.toObject();
        // A lesson must match on both trainer and course status to count, since the total is
        // compared with the agenda's entries of kind "lesson".
        if (l.value("trainer_id") == QJsonValue(fake::trainer_demo::kTrainerId) && l.value("course_status") == QJsonValue("active")) ++own;
    }
    EXPECT_EQ(own, kinds.value("lesson"));
    // Strictly more, so the bundle must hold at least one lesson that the agenda leaves out.
    EXPECT_GT(bundle.value("lessons").toArray().size(), own);
    EXPECT_GE(bundle.value("courses").toArray().size(), 12);
    EXPECT_GE(run(trainer->getCourses()).size(), 5);
    EXPECT_GE(run(trainer->getPendingAppointments()).size(), 2);

    // Answering a request moves it out of the pending list.
    const QString first = run(trainer->getPendingAppointments()).first().value("id").toString();
    // Changes the fake backend's data, so it comes after the count of pending requests; the list
    // is then fetched again rather than reused.
    run(trainer->acceptAppointment(first));
    EXPECT_FALSE(idSet(run(trainer->getPendingAppointments())).contains(first));
}
