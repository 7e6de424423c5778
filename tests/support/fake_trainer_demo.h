#pragma once
// The generators behind the demo trainer's data (fake_trainer_*.cpp).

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

// The people behind the trainer's clients: id, first and last name, 'f' or 'm'.
struct DemoClientPerson {
    QString id;
    QString firstName;
    QString lastName;
    char sex = 'f';
};
QList<DemoClientPerson> demoClientPeople();

// A client's last session as the backend words it for the header ("24 dic
// 2026, 18:30"): a display text, not a time stamp.
QString lastSeenText(const QDateTime& seen);

// The trainer's clients, each a client row of the home bundle; the split
// names come from the library.
QList<QJsonObject> demoClients(const DemoLibrary& library, const QDate& today);

// Courses of the trainer, and the lessons, appointments and busy blocks of
// the days from..to (inclusive).
QList<QJsonObject> demoCourses();
QList<QJsonObject> demoLessons(const QDate& from, const QDate& to);
// The whole gym's timetable: every course (the viewer's own ones with
// "is_owner" true) and the lessons of from..to of the active and pending
// courses, by day and time (ids: the Julian day times 100 plus the row).
QList<QJsonObject> gymCourses(const QString& viewerId);
QList<QJsonObject> gymLessons(const QDate& from, const QDate& to);
QList<QJsonObject> demoAppointments(const QList<QJsonObject>& clients, const QDate& weekStart);
// The demo trainer's busy blocks as the agenda store keeps them.
QList<ProBusySeed> demoBusySeeds();
// Lessons, appointments and busy blocks of from..to as agenda events, by day and time.
QJsonArray agendaEvents(const QList<QJsonObject>& appointments, const QDate& from, const QDate& to);

}  // namespace fake::trainer_demo
