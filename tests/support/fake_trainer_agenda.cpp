// The demo trainer's agenda: the group courses and their lessons, the
// appointments of the current week and the busy blocks.
#include "support/fake_trainer_demo.h"
#include "core/wall_clock.h"
#include "support/fake_gym_world.h"

#include <QTime>
#include <algorithm>

namespace fake::trainer_demo {

namespace agenda_detail {

// One row of the weekly table, written as literals; demoTimetable() turns it into a DemoCourseDef.
// The name and the custom label are read there as UTF-8, the other texts as Latin-1, so accented
// letters belong only in those two.
struct CourseDef {
    const char* id;
    const char* name;
    const char* type;
    const char* status;  // "active", "pending", "rejected"
    QList<int> days;     // ISO week days, Monday = 1
    const char* time;
    int minutes;
    int capacity;
    const char* facilityId;
    const char* facility;
    const char* trainerId;  // empty: the demo trainer
    const char* trainerName;
    const char* customLabel;  // the name of a custom type
};

// The gym's weekly timetable in its two course rooms (the owner's facilities
// "Sala corsi A" and "Sala spinning"): the demo trainer's courses first (his
// agenda shows them), then the other instructors' of the owner's team. Monday and
// Wednesday evenings have Cross training and Spinning at the same time in
// the two rooms; Tuesday and Thursday mornings Pilates reformer and Total
// body overlap; Sunday the gym is closed.
// clang-format off
const QList<CourseDef>& courseDefs() {
    // Built on the first call and kept, so the returned reference stays valid. The ids are also
    // keys: classPlans() and bookedOf() look for some of them by text, and a course renamed only
    // here would lose its exercises or its fixed number of places taken.
    static const QList<CourseDef> table{
        {"c-pilates", "Pilates matwork", "pilates", "active", {1, 3}, "09:30", 50, 14, "g1-fac-corsi-a", "Sala corsi A", "", "", ""},
        {"c-functional", "Functional training", "hiit", "active", {2, 4}, "18:30", 50, 16, "g1-fac-corsi-a", "Sala corsi A", "", "", ""},
        {"c-spinning", "Spinning", "spin", "active", {1, 3, 5}, "19:30", 45, 22, "g1-fac-spinning", "Sala spinning", "", "", ""},
        {"c-total", "Total body", "strength", "active", {2, 5}, "07:30", 45, 18, "g1-fac-corsi-a", "Sala corsi A", "", "", ""},
        {"c-postural", "Postural training", "stretch", "active", {6}, "10:00", 60, 12, "g1-fac-corsi-a", "Sala corsi A", "", "", ""},
        {"c-boxe", "Boxe fit", "custom", "pending", {4}, "20:30", 60, 14, "g1-fac-corsi-a", "Sala corsi A", "", "", "Boxe"},
        {"c-gag", "GAG", "cardio", "rejected", {2}, "12:30", 45, 18, "g1-fac-corsi-a", "Sala corsi A", "", "", ""},
        {"c-spin-am", "Spinning del mattino", "spin", "active", {1, 3, 5}, "07:00", 45, 22, "g1-fac-spinning", "Sala spinning",
         "g1-team-2", "Davide Marino", ""},
        {"c-cross", "Cross training", "crossfit", "active", {1, 3}, "19:30", 60, 12, "g1-fac-corsi-a", "Sala corsi A",
         "g1-team-2", "Davide Marino", ""},
        {"c-yoga", "Hatha yoga", "yoga", "active", {2, 4, 6}, "12:30", 60, 16, "g1-fac-corsi-a", "Sala corsi A",
         "g1-team-1", "Sara Colombo", ""},
        {"c-reformer", "Pilates reformer", "pilates", "active", {2, 4}, "07:30", 50, 8, "g1-fac-spinning", "Sala spinning",
         "g1-team-1", "Sara Colombo", ""},
        {"c-zumba", "Zumba", "dance", "active", {1, 5}, "20:45", 50, 25, "g1-fac-corsi-a", "Sala corsi A",
         "g1-team-3", "Elena Greco", ""},
        {"c-step", "Step e tonificazione", "cardio", "active", {2, 4}, "17:30", 45, 20, "g1-fac-corsi-a", "Sala corsi A",
         "g1-team-4", "Matteo Conti", ""},
        {"c-stretch", "Stretching e mobilità", "stretch", "active", {3, 6}, "11:00", 45, 15, "g1-fac-spinning", "Sala spinning",
         "g1-team-4", "Matteo Conti", ""},
    };
    return table;
}
// clang-format on

bool byDemoTrainer(const CourseDef& c) { return QLatin1String(c.trainerId).isEmpty(); }
// Fills in kTrainerId where the row leaves the trainer empty, so the definitions built by
// demoTimetable() all carry a trainer id.
QString trainerIdOf(const CourseDef& c) { return byDemoTrainer(c) ? kTrainerId : QString::fromLatin1(c.trainerId); }

QString hhmm(const QTime& t) { return t.toString(QStringLiteral("HH:mm")); }

// What a trainer teaches a course with: its exercise sequence (sets, reps,
// rest and the seconds of each) and its playlists.
struct ClassPlan {
    // The course id this plan belongs to, compared with the course's own id in courseJson().
    const char* course;
    QList<QJsonObject> exercises;
    QList<QJsonObject> music;
};

// A null sets, reps or rest leaves its key out of the object instead of writing a null. Swimming,
// given as 3, none, 15 and 45, becomes sets 3, rest 15 and duration 45, with no "reps" key; the
// duration is written in every case.
QJsonObject exerciseOf(const char* name, QJsonValue sets, QJsonValue reps, QJsonValue rest, int seconds) {
    QJsonObject e{{"name", QString::fromUtf8(name)}, {"duration", seconds}};
    if (!sets.isNull()) e.insert("sets", sets);
    if (!reps.isNull()) e.insert("reps", reps);
    if (!rest.isNull()) e.insert("rest", rest);
    return e;
}

QJsonObject musicOf(const char* type, const char* title, const char* url) {
    return QJsonObject{{"type", QString::fromLatin1(type)}, {"title", QString::fromUtf8(title)}, {"url", QString::fromLatin1(url)}};
}

const QList<ClassPlan>& classPlans() {
    const QJsonValue none = QJsonValue::Null;
    // Not every course has a plan: "c-yoga" and "c-gag", for instance, have none, and their JSON
    // then lacks both "exercises" and "music_links". "c-postural" has a plan without music, so it
    // gets an empty "music_links" array instead.
    static const QList<ClassPlan> plans{
        {"c-pilates",
         {exerciseOf("Hundred", 1, 100, none, 90), exerciseOf("Roll up", 2, 8, 20, 60), exerciseOf("Single leg stretch", 2, 10, 20, 60),
          exerciseOf("Criss cross", 2, 12, 20, 60), exerciseOf("Swimming", 3, none, 15, 45), exerciseOf("Teaser", 2, 6, 30, 60),
          exerciseOf("Allungamento finale", none, none, none, 120)},
         {musicOf("spotify", "Pilates Flow", "https://open.spotify.com/playlist/37i9dQZF1DX9uKNf5jGX6m"),
          musicOf("youtube", "Pianoforte per la concentrazione", "https://www.youtube.com/watch?v=lTRiuFIWV54")}},
        {"c-functional",
         {exerciseOf("Riscaldamento dinamico", none, none, none, 300), exerciseOf("Kettlebell swing", 4, 15, 30, 45),
          exerciseOf("Burpees", 4, 10, 30, 40), exerciseOf("Affondi alternati", 3, 12, 30, 45), exerciseOf("Mountain climber", 4, 20, 20, 30),
          exerciseOf("Box jump", 3, 10, 40, 40), exerciseOf("Plank", 3, none, 20, 45), exerciseOf("Defaticamento", none, none, none, 180)},
         {musicOf("spotify", "Beast Mode", "https://open.spotify.com/playlist/37i9dQZF1DX76Wlfdnj7AP"),
          musicOf("youtube", "HIIT 140 BPM", "https://www.youtube.com/watch?v=ml6cT4AZdqI"),
          musicOf("spotify", "Power Workout", "https://open.spotify.com/playlist/37i9dQZF1DWUVpAXiEPK8P")}},
        {"c-spinning",
         {exerciseOf("Riscaldamento in pianura", none, none, none, 300), exerciseOf("Salita seduti", 3, none, 60, 180),
          exerciseOf("Sprint in piedi", 6, none, 40, 30), exerciseOf("Salita in piedi", 2, none, 60, 120),
          exerciseOf("Recupero", none, none, none, 240)},
         {musicOf("spotify", "Indoor Cycling", "https://open.spotify.com/playlist/37i9dQZF1DX70RN3TfWWJh")}},
        {"c-total",
         {exerciseOf("Squat a corpo libero", 3, 15, 30, 45), exerciseOf("Push up", 3, 12, 30, 45), exerciseOf("Rematore con elastico", 3, 12, 30, 45),
          exerciseOf("Ponte glutei", 3, 15, 20, 40), exerciseOf("Crunch", 3, 20, 20, 40)},
         {musicOf("youtube", "Workout mattutino", "https://www.youtube.com/watch?v=gCzgc_RelBA")}},
        {"c-postural",
         {exerciseOf("Respirazione diaframmatica", none, none, none, 120), exerciseOf("Gatto e mucca", 2, 10, 15, 60),
          exerciseOf("Bird dog", 2, 8, 15, 60), exerciseOf("Allungamento dei flessori dell'anca", 2, none, 15, 60)},
         {}},
        {"c-boxe",
         {exerciseOf("Salto della corda", 3, none, 30, 120), exerciseOf("Jab e diretto al sacco", 4, none, 45, 90),
          exerciseOf("Gancio e montante", 4, none, 45, 90), exerciseOf("Schivate", 3, none, 30, 60)},
         {musicOf("spotify", "Boxing Workout", "https://open.spotify.com/playlist/37i9dQZF1DWZq91oLsHZvy")}},
        {"c-zumba",
         {exerciseOf("Merengue", none, none, none, 240), exerciseOf("Reggaeton", none, none, none, 240), exerciseOf("Cumbia", none, none, none, 240),
          exerciseOf("Salsa", none, none, none, 240)},
         {musicOf("spotify", "Zumba Hits", "https://open.spotify.com/playlist/37i9dQZF1DX6GwdWRQMQpq"),
          musicOf("youtube", "Latin Dance Mix", "https://www.youtube.com/watch?v=Cw1t3Qv_3Cg")}},
    };
    return plans;
}

// Builds the course as the API sends it, joining the gym's course with its trainer, its room and
// its class plan. "is_owner" starts as false because the viewer is not known here; gymCourses()
// sets it afterwards.
QJsonObject courseJson(const WorldGym& g, const OwnerDemoCourse& c) {
    // The trainer and the room are stored as positions in the gym's lists. A negative or too large
    // index gives a null pointer, and the id and name are then sent as empty strings.
    const WorldStaff* trainer = c.trainerIndex >= 0 && c.trainerIndex < g.team.size() ? &g.team.at(c.trainerIndex) : nullptr;
    const OwnerDemoFacility* room = c.facilityIndex >= 0 && c.facilityIndex < g.facilities.size() ? &g.facilities.at(c.facilityIndex) : nullptr;
    const QString trainerName = trainer ? trainer->name() : QString();
    QJsonArray days;
    // These days already count from Monday = 0, as demoTimetable() writes them, so nothing is
    // subtracted here.
    for (int d : c.days) days.append(d);  // 0 = Monday on the wire
    // The waiting list follows from the room size: a course for 16 people has one, a course for 15
    // does not.
    QJsonObject course{{"id", c.id},
                       {"name", c.name},
                       {"description", QStringLiteral("%1 con %2, tutti i livelli.").arg(c.name, trainerName)},
                       {"course_type", c.type},
                       {"status", c.status},
                       {"is_owner", false},
                       {"days_of_week", days},
                       {"time_slot", c.startTime},
                       {"duration", c.durationMinutes},
                       {"max_capacity", c.capacity},
                       {"waitlist_enabled", c.capacity >= 16},
                       {"requires_booking", true},
                       {"facility_id", room ? room->id : QString()},
                       {"facility_name", room ? room->name : QString()},
                       {"trainer_id", trainer ? trainer->id : QString()},
                       {"trainer_name", trainerName},
                       {"recurrence_end_date", "2027-07-31"}};
    // Only a custom course carries a label and an icon; the icon is the same whatever the label
    // says.
    if (c.type == QLatin1String("custom")) {
        course.insert("custom_type_label", c.customLabel);
        course.insert("custom_type_icon", "boxing");
    }
    // The text is fixed and fits "c-gag", set for Tuesday at 12:30 in the room where "c-yoga" runs
    // at that hour. Another rejected course would show the same day and time, so the note has to
    // change if such a row is added.
    if (c.status == QLatin1String("rejected"))
        course.insert("review_note", QStringLiteral("Sala già occupata il martedì alle 12:30: proponi un altro orario."));
    // Joins the plan by course id. When no plan matches, the loop adds nothing.
    for (const ClassPlan& plan : classPlans()) {
        if (QLatin1String(plan.course) != c.id) continue;
        QJsonArray exercises, music;
        for (const QJsonObject& e : plan.exercises) exercises.append(e);
        for (const QJsonObject& m : plan.music) music.append(m);
        course.insert("exercises", exercises);
        course.insert("music_links", music);
    }
    return course;
}

// Places taken: the evening Spinning and Zumba fill up, Pilates reformer
// keeps one place, the rest about half to most of the room.
int bookedOf(const OwnerDemoCourse& c, qint64 id) {
    // These ids give full lessons and the next one a lesson with a single place left, whatever the
    // day.
    if (c.id == QLatin1String("c-spinning") || c.id == QLatin1String("c-zumba")) return c.capacity;
    if (c.id == QLatin1String("c-reformer")) return c.capacity - 1;
    // The count depends only on the lesson id and the capacity, so asking again gives the same
    // number. With 14 places it is 7 + (id * 7) % 10: an id ending in 2 gives 7 + 4 = 11, while
    // one ending in 7 gives 7 + 9 = 16, which the minimum cuts to 14.
    return std::min(c.capacity, int(c.capacity / 2 + (id * 7) % (c.capacity / 2 + 3)));
}

}  // namespace agenda_detail

// Copies the table row by row in its own order, with the pending and rejected courses included;
// leaving those out is up to the functions that use them.
QList<DemoCourseDef> demoTimetable() {
    namespace d = agenda_detail;
    QList<DemoCourseDef> out;
    for (const d::CourseDef& c : d::courseDefs()) {
        DemoCourseDef def;
        def.id = QString::fromLatin1(c.id);
        def.name = QString::fromUtf8(c.name);
        def.type = QString::fromLatin1(c.type);
        def.status = QString::fromLatin1(c.status);
        // Moves from ISO days to days counted from Monday = 0, so {1, 3} becomes {0, 2}.
        // courseJson() and gymLessons() both rely on this numbering.
        for (int day : c.days) def.days.append(day - 1);
        def.time = QString::fromLatin1(c.time);
        def.minutes = c.minutes;
        def.capacity = c.capacity;
        def.facilityId = QString::fromLatin1(c.facilityId);
        def.trainerId = d::trainerIdOf(c);
        def.customLabel = QString::fromUtf8(c.customLabel);
        out.append(def);
    }
    return out;
}

// Lists the gym's courses in any status, each marked with whether the viewer teaches it.
QList<QJsonObject> gymCourses(const WorldGym& g, const QString& viewerId) {
    QList<QJsonObject> out;
    for (const OwnerDemoCourse& c : g.courses) {
        QJsonObject course = agenda_detail::courseJson(g, c);
        // A course without a trainer has an empty trainer_id, which would equal an empty viewerId;
        // the first test keeps such a course from being marked as the viewer's own.
        course.insert("is_owner", !viewerId.isEmpty() && course.value("trainer_id").toString() == viewerId);
        out.append(course);
    }
    return out;
}

// Asks for the courses as the demo trainer sees them and keeps those marked as his. Pending and
// rejected ones stay in, whereas demoLessons() takes active courses only.
QList<QJsonObject> demoCourses(const WorldGym& g) {
    QList<QJsonObject> out;
    for (QJsonObject c : gymCourses(g, kTrainerId))
        if (c.value("is_owner").toBool()) out.append(c);
    return out;
}

// Expands the weekly courses into one lesson for each matching day between the two dates, both
// included. Rejected courses give no lessons; pending ones do, and carry their status in
// "course_status" so that a caller can filter them.
QList<QJsonObject> gymLessons(const WorldGym& g, const QDate& from, const QDate& to) {
    QList<QJsonObject> out;
    // A lesson's id: its day and the course's row (as many rows as the gym has courses).
    const qint64 rows = g.courses.size() > 99 ? 10000 : 100;
    // An invalid start date gives an empty list. A long range is cut without an error after the
    // day 62 days from the start, so at most 63 days are covered.
    for (QDate day = from; day.isValid() && day <= to && from.daysTo(day) <= 62; day = day.addDays(1)) {
        for (int i = 0; i < g.courses.size(); ++i) {
            const OwnerDemoCourse& c = g.courses.at(i);
            // dayOfWeek() gives 1 for Monday, while the course's days start at 0.
            if (c.status == QLatin1String("rejected") || !c.days.contains(day.dayOfWeek() - 1)) continue;
            // The id comes from the day and the course's position, so the same lesson keeps its id
            // from one request to the next as long as the courses keep their order. bookedOf()
            // takes its number from it too.
            const qint64 id = day.toJulianDay() * rows + i;
            const WorldStaff* trainer = c.trainerIndex >= 0 && c.trainerIndex < g.team.size() ? &g.team.at(c.trainerIndex) : nullptr;
            const OwnerDemoFacility* room =
                c.facilityIndex >= 0 && c.facilityIndex < g.facilities.size() ? &g.facilities.at(c.facilityIndex) : nullptr;
            // The end time is the start plus the duration: 19:30 and 45 minutes give 20:15.
            // "completed" is false for past days as well; demoLessons() works it out for the demo
            // trainer.
            out.append(QJsonObject{{"id", id},
                                   {"course_id", c.id},
                                   {"course_name", c.name},
                                   {"course_type", c.type},
                                   {"course_status", c.status},
                                   {"date", day.toString(Qt::ISODate)},
                                   {"start_time", c.startTime},
                                   {"end_time", agenda_detail::hhmm(QTime::fromString(c.startTime, QStringLiteral("HH:mm")).addSecs(c.durationMinutes * 60))},
                                   {"duration", c.durationMinutes},
                                   {"max_capacity", c.capacity},
                                   {"participant_count", agenda_detail::bookedOf(c, id)},
                                   {"trainer_id", trainer ? trainer->id : QString()},
                                   {"trainer_name", trainer ? trainer->name() : QString()},
                                   {"facility_id", room ? room->id : QString()},
                                   {"facility_name", room ? room->name : QString()},
                                   {"completed", false},
                                   {"is_recurring", true}});
        }
    }
    // An ISO date followed by a zero-padded HH:mm sorts as text in time order. Being stable, the
    // sort leaves lessons with the same start, such as Spinning and Cross training on Monday at
    // 19:30, in the order of the gym's courses.
    std::stable_sort(out.begin(), out.end(), [](const QJsonObject& a, const QJsonObject& b) {
        const QString x = a.value("date").toString() + a.value("start_time").toString();
        const QString y = b.value("date").toString() + b.value("start_time").toString();
        return x < y;
    });
    return out;
}

// Narrows the gym's lessons to the active courses of the demo trainer and keeps their order, so
// the result needs no second sort. The limit on the range in gymLessons() holds here too.
QList<QJsonObject> demoLessons(const WorldGym& g, const QDate& from, const QDate& to) {
    const QDate today = core::currentDate();
    QList<QJsonObject> out;
    for (QJsonObject l : gymLessons(g, from, to)) {
        if (l.value("trainer_id").toString() != kTrainerId || l.value("course_status") != QLatin1String("active")) continue;
        // Compares days, not hours: a lesson held earlier today is still not completed, and
        // becomes so tomorrow.
        l.insert("completed", QDate::fromString(l.value("date").toString(), Qt::ISODate) < today);
        out.append(l);
    }
    return out;
}

QList<ProBusySeed> demoBusySeeds() {
    // Weekly from eight weeks back, with no end: lunch on weekdays, the staff
    // meeting on Wednesdays; a private commitment next Friday.
    const QDate today = core::currentDate();
    // Goes back to this week's Monday, then 56 days further. On a Wednesday the first step is 1 -
    // 3 = -2 days. Both steps land on a Monday, which the offsets below depend on for their
    // weekday.
    const QDate monday = today.addDays(1 - today.dayOfWeek()).addDays(-56);
    QList<ProBusySeed> out;
    // One weekly block for each day from Monday to Friday, with ids from "bb-pranzo-1" to
    // "bb-pranzo-5"; the weekday comes from the start date.
    for (int d = 0; d < 5; ++d)
        out.append({QStringLiteral("bb-pranzo-%1").arg(d + 1), QStringLiteral("Pausa pranzo"), QString(), false, monday.addDays(d),
                    QStringLiteral("13:00"), QStringLiteral("14:00"), true, std::nullopt});
    // Two days after the Monday, so the weekly repeat falls on Wednesdays.
    out.append({QStringLiteral("bb-formazione"), QStringLiteral("Riunione staff"), QStringLiteral("Programmazione corsi del mese"), false,
                monday.addDays(2), QStringLiteral("14:30"), QStringLiteral("16:00"), true, std::nullopt});
    // Counts the days to the coming Friday: 2 from a Wednesday, 6 from a Saturday, and 0 on a
    // Friday, when the block is today. Adding 7 before the remainder keeps the result from going
    // negative at the weekend, which would put the block in the past.
    out.append({QStringLiteral("bb-privato"), QStringLiteral("Impegno personale"), QString(), true,
                today.addDays((5 - today.dayOfWeek() + 7) % 7), QStringLiteral("10:00"), QStringLiteral("11:00"), false, std::nullopt});
    return out;
}

// Brings the demo trainer's lessons and the given appointments into one event shape, sorted by
// start. Busy blocks are not added here.
QJsonArray agendaEvents(const WorldGym& g, const QList<QJsonObject>& appointments, const QDate& from, const QDate& to) {
    QList<QJsonObject> events;
    // "rule_id" holds the course id, so the weekly lessons of one course share it while each has
    // its own "lesson-" id. The subtitle joins the room and the places taken, as in "Sala spinning
    // · 22/22" for the evening Spinning.
    for (const QJsonObject& l : demoLessons(g, from, to))
        events.append(QJsonObject{{"id", QStringLiteral("lesson-%1").arg(l.value("id").toInteger())},
                                  {"rule_id", l.value("course_id")},
                                  {"date", l.value("date")},
                                  {"start_time", l.value("start_time")},
                                  {"end_time", l.value("end_time")},
                                  {"kind", "lesson"},
                                  {"title", l.value("course_name")},
                                  {"subtitle", QStringLiteral("%1 · %2/%3").arg(l.value("facility_name").toString())
                                                   .arg(l.value("participant_count").toInt()).arg(l.value("max_capacity").toInt())},
                                  {"description", ""},
                                  {"is_private", false},
                                  {"is_recurring", true},
                                  {"course_type", l.value("course_type")}});
    for (const QJsonObject& a : appointments) {
        const QDate day = QDate::fromString(a.value("date").toString(), Qt::ISODate);
        // Both end days count as inside the range, and an appointment in any status other than
        // "confirmed" is left out. The cut that gymLessons() makes on long ranges does not apply
        // to appointments.
        if (day < from || day > to || a.value("status").toString() != QLatin1String("confirmed")) continue;
        // An appointment stands alone, so its "rule_id" is null and it is not recurring.
        events.append(QJsonObject{{"id", a.value("id")},
                                  {"rule_id", QJsonValue::Null},
                                  {"date", a.value("date")},
                                  {"start_time", a.value("start_time")},
                                  {"end_time", a.value("end_time")},
                                  {"kind", "appointment"},
                                  {"title", a.value("client_name")},
                                  {"subtitle", a.value("session_type")},
                                  {"description", a.value("notes")},
                                  {"is_private", false},
                                  {"is_recurring", false}});
    }
    // Lessons were added first and the sort is stable, so a lesson comes before an appointment
    // that starts at the same time.
    std::stable_sort(events.begin(), events.end(), [](const QJsonObject& a, const QJsonObject& b) {
        const QString ka = a.value("date").toString() + a.value("start_time").toString();
        const QString kb = b.value("date").toString() + b.value("start_time").toString();
        return ka < kb;
    });
    QJsonArray out;
    for (const QJsonObject& e : events) out.append(e);
    return out;
}

}  // namespace fake::trainer_demo
