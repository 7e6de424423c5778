#pragma once
// The generators behind the demo trainer's data (fake_trainer_*.cpp).

#include "support/fake_gym_world.h"
#include "support/fake_pro_busy.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace fake::trainer_demo {

inline const QString kTrainerId = QStringLiteral("7a2e9c4b-1d3f-4e8a-b612-0c9d4e7f2a02");
inline const QString kTrainerName = QStringLiteral("Marco Bianchi");
inline const QString kGymName = QStringLiteral("Movara Fitness Milano");

// A small deterministic generator (the same data on every run).
class DemoRng {
public:
    explicit DemoRng(quint32 seed) : m_state(seed) {}
    quint32 next() {
        m_state = m_state * 1664525u + 1013904223u;
        return m_state >> 8;
    }
    int below(int n) { return n <= 0 ? 0 : int(next() % quint32(n)); }
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    bool chance(int percent) { return below(100) < percent; }

private:
    quint32 m_state;
};

// The catalogue: every exercise map ("id", "name", "muscle_group", "type",
// "difficulty", "description", "steps", "default_duration", "video_url"
// for some); the group-course activities are of type "Course".
QList<QJsonObject> exerciseCatalogue();

struct DemoLibrary {
    QList<QJsonObject> workouts;
    QList<QJsonObject> splits;
    QList<QJsonObject> workoutFolders;
    QList<QJsonObject> splitFolders;
};
DemoLibrary demoLibrary(const QList<QJsonObject>& catalogue);
// The library's splits by index, without building it: id ("ts-01"), name, description, training days.
struct DemoSplitName {
    QString id;
    QString name;
    QString description;
    int daysPerWeek = 0;
};
QList<DemoSplitName> demoSplitNames();

// The people behind the trainer's clients: id, first and last name, 'f' or 'm'.
struct DemoClientPerson {
    QString id;
    QString firstName;
    QString lastName;
    char sex = 'f';
};
QList<DemoClientPerson> demoClientPeople(const WorldGym& g, const QString& trainerId);

// A client's last session as the backend words it for the header ("24 dic
// 2026, 18:30"): a display text, not a time stamp.
QString lastSeenText(const QDateTime& seen);

// The trainer's clients (the gym's members the trainer follows), each a
// client row of the home bundle; the split names come from the library.
QList<QJsonObject> demoClients(const WorldGym& g, const QString& trainerId, const DemoLibrary& library, const QDate& today);
QJsonObject demoClientRow(const WorldGym& g, const WorldMember& m, const DemoLibrary& library, const QDate& today);
// The gym's word for where the client stands, in the trainer's terms:
// "active" (new or active), "at_risk", "inactive" (churning).
QString clientStatusOf(const WorldGym& g, const WorldMember& m);
// A client row's programme (split and its weeks) written into the member.
void writeBackClient(WorldGym& g, const QJsonObject& client);

// The Milano timetable as the demo world starts it: the demo trainer's
// courses first, then the other instructors' (days 0 = Monday; an empty
// trainer is the demo trainer).
struct DemoCourseDef {
    QString id;
    QString name;
    QString type;
    QString status;  // "active", "pending", "rejected"
    QList<int> days;
    QString time;
    int minutes = 60;
    int capacity = 0;
    QString facilityId;
    QString trainerId;
    QString customLabel;
};
QList<DemoCourseDef> demoTimetable();
// The gym's courses in the demo world (the viewer's own with "is_owner"
// true), the demo trainer's own, and the lessons of from..to of the active
// and pending courses by day and time (ids: the Julian day times 100, or
// 10,000 with more than 99 courses, plus the course's row).
QList<QJsonObject> gymCourses(const WorldGym& g, const QString& viewerId);
QList<QJsonObject> demoCourses(const WorldGym& g);
QList<QJsonObject> gymLessons(const WorldGym& g, const QDate& from, const QDate& to);
QList<QJsonObject> demoLessons(const WorldGym& g, const QDate& from, const QDate& to);
// The demo trainer's busy blocks as the agenda store keeps them.
QList<ProBusySeed> demoBusySeeds();
// Lessons, appointments and busy blocks of from..to as agenda events, by day and time.
QJsonArray agendaEvents(const WorldGym& g, const QList<QJsonObject>& appointments, const QDate& from, const QDate& to);

}  // namespace fake::trainer_demo
