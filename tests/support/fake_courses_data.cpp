/*
 * Answers the member app's calls about course lessons, waiting lists and bookable spaces with
 * made-up but consistent data. Lessons and courses are read from the demo world on each call,
 * while what members do is kept in one State that the route handlers share through a shared_ptr.
 * Handlers that use this State call seedCourses first, then find the lesson, course or space,
 * check the request, change the State and answer with JSON built from both sources. A lesson's
 * figures therefore combine the timetable's participants with the app's enrolments, and its hour
 * is the timetable's unless the State records a move. Space bookings work alike: computed bookings
 * of others plus those of the run.
 */
#include "support/fake_courses_data.h"
#include "support/fake_spaces.h"

#include "core/wall_clock.h"
#include "support/fake_demo_media.h"
#include "support/fake_gym.h"
#include "support/fake_gym_world.h"
#include "support/fake_trainer_demo.h"
#include "support/stable_hash.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QTime>
#include <memory>

namespace fake {

namespace courses_demo {

// Compared with the account's userId, so the bookings seeded for her show up only for an account
// carrying this id.
const QString kDemoClientId = QStringLiteral("3f6c1d2a-8b4e-4c7a-9e21-5a0d7b9c1e01");
// The member whose plan is the weight room only.
const QString kWeightsOnlyUsername = QStringLiteral("demo.pesi");

// A lesson of the gym's timetable as the client sees it: the lessons of the
// courses calendar (same ids), of the approved courses only.
struct Lesson {
    // Kept whole because lessonJson copies names, type and duration from it, and courseDetail's
    // route compares its course_id.
    QJsonObject json;  // the timetable's record
    qint64 id = 0;
    QDate date;
    QTime start;
    int capacity = 0;
    // The timetable's own participants. Those who enrol through the app are kept apart in
    // State::enrolled and added by enrolledCount.
    int othersEnrolled = 0;
};

// Reads one timetable record into typed fields. A missing number becomes 0 and a missing date or
// hour becomes invalid. Participants are cut to the capacity: a record with 14 participants and 12
// places counts as 12, so a lesson is never more than full.
Lesson lessonOf(const QJsonObject& l) {
    Lesson out;
    out.json = l;
    out.id = qint64(l.value("id").toDouble());
    out.date = QDate::fromString(l.value("date").toString(), Qt::ISODate);
    out.start = QTime::fromString(l.value("start_time").toString(), "HH:mm");
    out.capacity = l.value("max_capacity").toInt();
    out.othersEnrolled = std::min(out.capacity, l.value("participant_count").toInt());
    return out;
}

// Lessons of both end days included, read anew on each call. Lessons whose course is not active
// are dropped, so members do not see a course that waits for approval or was refused.
QList<Lesson> lessonsBetween(const WorldGym& g, QDate from, QDate to) {
    QList<Lesson> out;
    // A period longer than 62 days gives an empty list, not an error. In a common year 1 January
    // to 4 March is 62 days apart and passes; to 5 March nothing comes back. Callers that need a
    // longer period must split it.
    if (!from.isValid() || !to.isValid() || to < from || from.daysTo(to) > 62) return out;
    for (const QJsonObject& l : trainer_demo::gymLessons(g, from, to))
        if (l.value("course_status").toString() == QLatin1String("active")) out.append(lessonOf(l));
    return out;
}

// Finds a lesson without searching the whole timetable: the id holds its date, so one day is
// generated and compared. Zero, which toLongLong also gives for a text that is no number, and
// negative ids find nothing. A lesson of a course that is not active is not found either.
std::optional<Lesson> lessonById(const WorldGym& g, qint64 id) {
    if (id <= 0) return std::nullopt;
    // Cuts the course's row off the id and leaves the Julian day: 246070003 / 100 is day 2460700,
    // row 3. A gym with more than 99 courses needs more digits for the row, hence 10000. The
    // divisor must match the one the ids were built with, or the wrong day is searched.
    const QDate date = QDate::fromJulianDay(id / (g.courses.size() > 99 ? 10000 : 100));
    for (const Lesson& l : lessonsBetween(g, date, date))
        if (l.id == id) return l;
    return std::nullopt;
}

// A course that exists but is not active gives the same empty result as an unknown id, so the
// routes answer 404 for both.
std::optional<QJsonObject> courseById(const WorldGym& g, const QString& id) {
    for (const QJsonObject& c : trainer_demo::gymCourses(g, QString()))
        if (c.value("id").toString() == id && c.value("status").toString() == QLatin1String("active")) return c;
    return std::nullopt;
}

// One member's place in the queue of one lesson. The enrol route refuses a second entry for the
// same member and lesson, which lets waitEntryOf stop at the first match.
struct WaitEntry {
    QString id;
    qint64 lessonId = 0;
    QString userId;
    // Set when someone cancels and this entry is first in line. The accept route refuses the place
    // until then.
    bool offered = false;
};

// A lesson the trainer moved: where it was and where it is now.
struct MovedLesson {
    QDate oldDate;
    QTime oldStart;
    // Only the hour can differ: there is no new date here, and startsAt joins this hour to the
    // lesson's own date.
    QTime newStart;
};

struct FacilitySlotBooking {
    QString id;
    QString facilityId;
    QDate date;
    QString start;
    QString userId;
    bool cancelled = false;
};

// What members did during the run, laid over the timetable. Lessons are referred to by id and
// looked up again when needed, so no copy of them can grow stale here.
struct State {
    FakeGym* gym = nullptr;
    bool seeded = false;
    QHash<qint64, QSet<QString>> enrolled;  // members who enrolled through the app
    // Read only together with moved: an entry for a lesson that was not moved changes nothing in
    // the answers.
    QHash<qint64, QSet<QString>> reconfirmed;
    QHash<qint64, MovedLesson> moved;
    // Entries of all lessons in one list, in order of arrival. That order is the queue, so new
    // entries must be appended and the list must not be sorted.
    QList<WaitEntry> waitlist;
    QList<FacilitySlotBooking> facilityBookings;
    // Counts up only, so the id of an entry that left the list is not given out again.
    int nextWait = 1;
    int nextBooking = 1;
};
using StatePtr = std::shared_ptr<State>;

// App enrolments on top of the timetable's participants, capped at the capacity. With 12 places,
// 11 others and one member the lesson shows 12 and is full; one more accepted from the waiting
// list still shows 12.
int enrolledCount(const State& s, const Lesson& l) {
    return std::min(l.capacity, l.othersEnrolled + int(s.enrolled.value(l.id).size()));
}

// The pointer leads into the list itself, so it must not be used after an entry is added or
// removed. Null means the member is not waiting for this lesson.
const WaitEntry* waitEntryOf(const State& s, qint64 lessonId, const QString& userId) {
    for (const WaitEntry& w : s.waitlist)
        if (w.lessonId == lessonId && w.userId == userId) return &w;
    return nullptr;
}

// Place in the queue of the entry's own lesson, from 1. With entries for lessons A, B, A, the
// third has position 2 because B's entry is skipped. Offered entries still count. 0 means the
// entry is not in the list.
int waitPosition(const State& s, const WaitEntry& entry) {
    int position = 0;
    for (const WaitEntry& w : s.waitlist) {
        if (w.lessonId != entry.lessonId) continue;
        ++position;
        if (w.id == entry.id) return position;
    }
    return 0;
}

// The hour to use wherever a lesson's time is shown or compared; Lesson::start keeps the hour
// before the move. A lesson of 18:00 moved to 19:00 gives 19:00.
QTime startOf(const State& s, const Lesson& l) { return s.moved.contains(l.id) ? s.moved.value(l.id).newStart : l.start; }
QDateTime startsAt(const State& s, const Lesson& l) { return QDateTime(l.date, startOf(s, l)); }

// One lesson as a given member sees it. The general facts are the same for all viewers; the
// status, the waiting-list fields and reconfirm_pending depend on the viewer. The end is worked
// out from the moved start: 55 minutes from 19:00 give 19:55.
QJsonObject lessonJson(const State& s, const Lesson& l, const QString& viewer) {
    const int enrolled = enrolledCount(s, l);
    const QTime start = startOf(s, l);
    const int minutes = l.json.value("duration").toInt();
    QJsonObject o{{"id", l.id},
                  {"course_id", l.json.value("course_id")},
                  {"course_name", l.json.value("course_name")},
                  {"course_type", l.json.value("course_type")},
                  {"date", l.date.toString(Qt::ISODate)},
                  {"start_time", start.toString("HH:mm")},
                  {"end_time", start.addSecs(minutes * 60).toString("HH:mm")},
                  {"duration_minutes", minutes},
                  {"trainer_name", l.json.value("trainer_name")},
                  {"facility_name", l.json.value("facility_name")},
                  {"capacity", l.capacity},
                  {"enrolled_count", enrolled},
                  {"is_full", enrolled >= l.capacity},
                  {"cancelled", false},
                  {"waitlist_count", int(std::count_if(s.waitlist.begin(), s.waitlist.end(),
                                                       [&l](const WaitEntry& w) { return w.lessonId == l.id; }))}};
    // The booking list's names for the same facts.
    o.insert("lesson_id", l.id);
    // Copied from start_time so that both names carry the moved hour.
    o.insert("time", o.value("start_time"));
    // Uses value() because the state is const here; a lesson without enrolments gives an empty
    // set. Being enrolled is tested before the waiting list and wins.
    const bool mine = s.enrolled.value(l.id).contains(viewer);
    if (mine) {
        o.insert("user_status", "enrolled");
        // True only for a moved lesson the viewer has not confirmed yet, so the flag goes out as
        // soon as the reconfirm route stores her.
        o.insert("reconfirm_pending", s.moved.contains(l.id) && !s.reconfirmed.value(l.id).contains(viewer));
    } else if (const WaitEntry* w = waitEntryOf(s, l.id, viewer)) {
        o.insert("user_status", w->offered ? "offered" : "waitlisted");
        o.insert("waitlist_entry_id", w->id);
        o.insert("waitlist_position", waitPosition(s, *w));
        o.insert("reconfirm_pending", false);
    } else {
        // The key stays in the object with a null value, so a client can tell "no relation to this
        // lesson" from a status.
        o.insert("user_status", QJsonValue());
        o.insert("reconfirm_pending", false);
    }
    o.insert("my_status", o.value("user_status"));
    o.insert("spots_available", std::max(0, l.capacity - enrolled));
    o.insert("spots_left", std::max(0, l.capacity - enrolled));
    // A lesson that has begun is no longer bookable.
    o.insert("bookable", startsAt(s, l) > core::currentDateTime());
    return o;
}

// Empty for a call without an account.
QString viewerOf(const GymCall& call) { return call.account ? call.account->userId : QString(); }

// Milano in the demo world: the gym whose timetable the clients book.
const WorldGym& worldOf(const State& s) { return s.gym->world().gym(QStringLiteral("g1")); }

// The run's bookings as the demo starts them, on first use.
void seedCourses(State& state) {
    // Runs once for each State. Handlers call it each time, and without this check a second call
    // would enrol her again after she cancelled and append the waiting entries twice.
    if (state.seeded) return;
    state.seeded = true;
    State* s = &state;
    const WorldGym& g = worldOf(state);
    // The demo client goes to her trainer's next Pilates and Functional
    // training lessons (the Pilates one was moved an hour later and waits for
    // her confirmation), and waits for a place in a full lesson.
    bool pilates = false, functional = false, waiting = false;
    // Starts from tomorrow so that none of the seeded lessons has begun. If no lesson in these
    // days fits a case, that booking is simply absent.
    for (const Lesson& l : lessonsBetween(g, core::currentDate().addDays(1), core::currentDate().addDays(14))) {
        const QString course = l.json.value("course_id").toString();
        const bool full = l.othersEnrolled >= l.capacity;
        // The three cases exclude each other for a lesson: enrolling needs a free place, waiting
        // needs a full lesson. So she is never both enrolled and waiting for the same one.
        if (!pilates && course == QLatin1String("c-pilates") && !full) {
            s->enrolled[l.id].insert(kDemoClientId);
            // Moves the lesson in this State only, the timetable keeps the old hour: 18:00 there
            // shows as 19:00 here. No reconfirmed entry is added, which is what makes
            // reconfirm_pending true.
            s->moved.insert(l.id, MovedLesson{l.date, l.start, l.start.addSecs(3600)});
            pilates = true;
        } else if (!functional && course == QLatin1String("c-functional") && !full) {
            s->enrolled[l.id].insert(kDemoClientId);
            functional = true;
        } else if (!waiting && full) {
            // Another member goes first, so the demo client starts at position 2 and the first
            // freed place is offered to him or her, not to the client.
            s->waitlist.append({QStringLiteral("wl-%1").arg(s->nextWait++), l.id, QStringLiteral("g1-m1"), false});
            s->waitlist.append({QStringLiteral("wl-%1").arg(s->nextWait++), l.id, kDemoClientId, false});
            waiting = true;
        }
    }
}

// Each call makes a separate, still unseeded State. It keeps a plain pointer to the gym, so the
// gym must outlive it and the handlers that hold it.
StatePtr demoState(FakeGym& gym) {
    auto s = std::make_shared<State>();
    s->gym = &gym;
    return s;
}

// The trainers' pictures and short biographies.
struct TrainerCard {
    const char* id;
    const char* avatar;
    const char* bio;
};
// Matched by trainer id in courseDetail. A trainer without a row gets no biography or picture from
// here.
const TrainerCard kTrainerCards[] = {
    {"7a2e9c4b-1d3f-4e8a-b612-0c9d4e7f2a02", "avatar-marco.jpg",
     "Personal trainer e istruttore di Pilates, dieci anni di sala e un debole per la tecnica."},
    {"g1-team-1", "avatar-sara-colombo.jpg", "Insegnante di yoga e Pilates reformer: respiro, postura, controllo."},
    {"g1-team-2", "avatar-davide-marino.jpg", "Preparatore atletico, ciclista su strada nel fine settimana."},
    {"g1-team-3", "", "Ballerina e istruttrice di Zumba: si suda ridendo."},
    {"g1-team-4", "avatar-matteo-conti.jpg", "Forza, mobilità e un programma per ogni livello."},
};

// The course's record with the extra keys of its detail page. The lesson part is added only when a
// lesson is given, and its hour follows a move like the lists do.
QJsonObject courseDetail(const QJsonObject& course, const std::optional<Lesson>& lesson, const State& s, const QString& viewer) {
    QJsonObject o = course;
    // The weekly schedule of the course.
    QJsonArray schedule;
    // One entry for each weekday, all with the course's single time slot: days 1 and 4 at 18:00
    // give two entries, both at 18:00.
    for (const QJsonValue& day : course.value("days_of_week").toArray())
        schedule.append(QJsonObject{{"day_of_week", day}, {"start_time", course.value("time_slot")}});
    o.insert("schedule", schedule);
    o.insert("lesson_duration", course.value("duration"));
    // The file name comes from the course id: "c-pilates" asks for course-c-pilates.jpg. A new
    // course needs a picture named this way.
    o.insert("cover_image_url", demoMediaPath(QStringLiteral("course-") + course.value("id").toString() + QStringLiteral(".jpg")));
    for (const TrainerCard& t : kTrainerCards) {
        if (course.value("trainer_id").toString() != QLatin1String(t.id)) continue;
        o.insert("trainer_bio", QString::fromUtf8(t.bio));
        // Tests the first character, so an empty name leaves the key out instead of sending a path
        // to no picture.
        if (*t.avatar) o.insert("trainer_profile_picture", demoMediaPath(QString::fromLatin1(t.avatar)));
    }
    if (course.value("id").toString() == QLatin1String("c-pilates"))
        o.insert("trailer_url", QStringLiteral("https://www.youtube.com/watch?v=K56Z12XNQ5c"));
    if (lesson) {
        o.insert("lesson_date", lesson->date.toString(Qt::ISODate));
        o.insert("lesson_time", startOf(s, *lesson).toString("HH:mm"));
        o.insert("lesson", lessonJson(s, *lesson, viewer));
    }
    return o;
}

// --- facilities ---

struct Facility {
    const char* id;
    const char* typeId;
    const char* name;
    // Must be above zero: slotStarts steps through the day by it and would not end otherwise.
    int slotMinutes;
    // 0 means no limit. Such a space is always available and a booking is not refused for lack of
    // places.
    int maxParticipants;
    double pricePerSlot;        // < 0: none
    double clientPrice;         // < 0: none
    bool planIncluded;
    bool requiresBooking;
    int inside;                 // < 0: not counted
};

// The type ids must agree with those listed by the activity-types route, since a member reaches a
// space through its type.
const Facility kFacilities[] = {
    {"fac-padel-1", "at-padel", "Campo padel 1", 90, 4, 7.5, -1, false, true, 2},
    {"fac-padel-2", "at-padel", "Campo padel 2", 90, 4, 7.5, -1, false, true, 0},
    {"fac-sauna", "at-sauna", "Sauna finlandese", 45, 8, 6, -1, true, false, 6},
    {"fac-boxe", "at-boxe", "Sala boxe", 60, 0, 10, 0, false, true, -1},
};

const Facility* facilityById(const QString& id) {
    for (const Facility& f : kFacilities)
        if (QLatin1String(f.id) == id) return &f;
    return nullptr;
}

// Negative prices and counts leave their key out, while 0 is sent. "Sala boxe" thus goes out with
// client_price 0 but without current_occupancy.
QJsonObject facilityJson(const Facility& f) {
    QJsonObject o{{"id", QString::fromLatin1(f.id)},
                  {"name", QString::fromUtf8(f.name)},
                  {"slot_duration", f.slotMinutes},
                  {"max_participants", f.maxParticipants},
                  {"plan_included", f.planIncluded},
                  {"requires_booking", f.requiresBooking}};
    if (f.pricePerSlot >= 0) o.insert("price_per_slot", f.pricePerSlot);
    if (f.clientPrice >= 0) o.insert("client_price", f.clientPrice);
    if (f.inside >= 0) o.insert("current_occupancy", f.inside);
    addMemberSpaceKeys(o);
    return o;
}

// Start hours of a day's slots, as the "HH:mm" texts that bookings are compared by. For 90 minutes
// a weekday gives ten, 07:00 to 20:30, the last ending right at 22:00; Saturday gives six, 09:00
// to 16:30. An invalid date has weekday 0 and would get weekday hours, so the routes check the
// date first.
QStringList slotStarts(const Facility& f, QDate date) {
    QStringList out;
    if (date.dayOfWeek() == 7) return out;  // closed on Sunday
    const QTime close = date.dayOfWeek() == 6 ? QTime(18, 0) : QTime(22, 0);
    for (QTime t(date.dayOfWeek() == 6 ? 9 : 7, 0); t.addSecs(f.slotMinutes * 60) <= close && t >= QTime(7, 0);
         t = t.addSecs(f.slotMinutes * 60)) {
        out.append(t.toString("HH:mm"));
        // QTime wraps at midnight, so a next start earlier than this one means the day is over.
        if (t.addSecs(f.slotMinutes * 60) < t) break;
    }
    return out;
}

// Places other members took in a slot (the same on every ask): every third
// slot of a day is full, the others partly taken.
int bookedByOthers(const Facility& f, QDate date, const QString& start) {
    // Position in the day's list, not the hour: with 90-minute weekday slots, 1, 4 and 7 are
    // 08:30, 13:00 and 17:30, and those are full. A start not in the list gives -1 and is not
    // treated as full.
    const int index = int(slotStarts(f, date).indexOf(start));
    const uint h = testsupport::stableHash(QString(QString::fromLatin1(f.id) + date.toString(Qt::ISODate) + start), 5u);
    if (f.maxParticipants > 0 && index % 3 == 1) return f.maxParticipants;
    // Without a limit, 6 serves as a bound for the made-up number, giving 0 to 5. With a limit of
    // 4 the remainder is 0 to 3, so these slots keep at least one place before the run's bookings
    // are added.
    const int cap = f.maxParticipants > 0 ? f.maxParticipants : 6;
    return int(h % uint(cap));
}

// One booking takes one place. Cancelled ones stay in the list but are not counted, which is how
// cancelling frees the place.
int bookedInRun(const State& s, const QString& facilityId, QDate date, const QString& start) {
    int n = 0;
    for (const FacilitySlotBooking& b : s.facilityBookings)
        if (!b.cancelled && b.facilityId == facilityId && b.date == date && b.start == start) ++n;
    return n;
}

// The end is derived from the space's slot length: padel at 19:00 ends at 20:30. For an unknown
// space the names are empty and the end equals the start.
QJsonObject bookingJson(const FacilitySlotBooking& b) {
    const Facility* f = facilityById(b.facilityId);
    const QTime start = QTime::fromString(b.start, "HH:mm");
    return {{"id", b.id},
            {"facility_id", b.facilityId},
            {"facility_name", f ? QString::fromUtf8(f->name) : QString()},
            {"title", f ? QString::fromUtf8(f->name) : QString()},
            {"date", b.date.toString(Qt::ISODate)},
            {"start_time", b.start},
            {"end_time", f ? start.addSecs(f->slotMinutes * 60).toString("HH:mm") : b.start},
            {"status", b.cancelled ? "canceled" : "confirmed"}};
}

}  // namespace courses_demo

// Builds the message about the seeded moved lesson from a State of its own, so it neither sees nor
// changes what members did through the routes. The lesson is picked by the same rule, so an
// unchanged timetable on the same day gives the same id as the routes use. Empty object if no
// lesson was moved or it is no longer found.
QJsonObject demoLessonMovedNotification(FakeGym& gym) {
    using namespace courses_demo;
    const StatePtr s = demoState(gym);
    seedCourses(*s);
    for (auto it = s->moved.cbegin(); it != s->moved.cend(); ++it) {
        const auto l = lessonById(worldOf(*s), it.key());
        if (!l) continue;
        const QString name = l->json.value("course_name").toString();
        const QString when = it.value().newStart.toString("HH:mm");
        return QJsonObject{{"type", "lesson_moved"},
                           {"title", "Lezione spostata"},
                           {"body", QStringLiteral("%1 del %2 è stata spostata alle %3: confermi la presenza?")
                                        .arg(name, l->date.toString("dd/MM"), when)},
                           {"data", QJsonObject{{"lesson_id", it.key()},
                                                {"date", l->date.toString(Qt::ISODate)},
                                                {"time", when},
                                                {"old_date", it.value().oldDate.toString(Qt::ISODate)},
                                                {"old_time", it.value().oldStart.toString("HH:mm")}}}};
    }
    return {};
}

void addCourseDemoRoutes(FakeGym& gym) {
    using namespace courses_demo;
    // Captured by value in the handlers below, so the State lives as long as any of them and a
    // change made by one route is seen by the others.
    const StatePtr s = demoState(gym);
    {  // The demo client has padel booked for the day after tomorrow.
        const QDate day = core::currentDate().addDays(2);
        if (day.dayOfWeek() != 7)
            s->facilityBookings.append({QStringLiteral("fb-%1").arg(s->nextBooking++), QStringLiteral("fac-padel-1"), day,
                                        QStringLiteral("19:00"), kDemoClientId, false});
    }

    gym.route("GET", "/api/client/gym/course-lessons", [s](const GymCall& call) {
        seedCourses(*s);
        const QDate from = QDate::fromString(call.request.queryValue("from_date").value_or(QString()), Qt::ISODate);
        const QDate to = QDate::fromString(call.request.queryValue("to_date").value_or(QString()), Qt::ISODate);
        // Only a missing, unreadable or reversed period is refused. A valid one that is too long
        // for lessonsBetween answers with an empty list.
        if (!from.isValid() || !to.isValid() || to < from)
            return Reply::detail(422, QStringLiteral("Intervallo di date non valido"));
        QJsonArray lessons;
        for (const Lesson& l : lessonsBetween(worldOf(*s), from, to)) lessons.append(lessonJson(*s, l, viewerOf(call)));
        return Reply::json(lessons);
    });
    gym.route("GET", "/api/client/lessons/:id", [s](const GymCall& call) {
        seedCourses(*s);
        const auto l = lessonById(worldOf(*s), call.param("id").toLongLong());
        return l ? Reply::json(lessonJson(*s, *l, viewerOf(call))) : Reply::detail(404, QStringLiteral("Lezione non trovata"));
    });
    gym.route("GET", "/api/client/courses/:id", [s](const GymCall& call) {
        seedCourses(*s);
        const std::optional<QJsonObject> course = courseById(worldOf(*s), call.param("id"));
        if (!course) return Reply::detail(404, QStringLiteral("Corso non trovato"));
        std::optional<Lesson> lesson = lessonById(worldOf(*s), call.request.queryValue("lesson_id").value_or(QString()).toLongLong());
        // A lesson of another course is ignored and the course is still returned without lesson
        // keys. The same happens when lesson_id is missing, as it then reads as 0.
        if (lesson && lesson->json.value("course_id") != course->value("id")) lesson.reset();
        return Reply::json(courseDetail(*course, lesson, *s, viewerOf(call)));
    });
    gym.route("POST", "/api/lessons/:id/enroll", [s](const GymCall& call) {
        seedCourses(*s);
        const auto l = lessonById(worldOf(*s), call.param("id").toLongLong());
        if (!l) return Reply::detail(404, QStringLiteral("Lezione non trovata"));
        const QString me = viewerOf(call);
        // Tested before the hour and the places, so this member gets the plan's refusal even for a
        // full lesson or one that has begun.
        if (call.account && call.account->username == kWeightsOnlyUsername)
            return Reply::detail(403, QStringLiteral("plan_excludes_corsi"));
        if (startsAt(*s, *l) < core::currentDateTime()) return Reply::detail(400, QStringLiteral("Lesson already started"));
        if (s->enrolled.value(l->id).contains(me)) return Reply::detail(400, QStringLiteral("Already enrolled in this lesson"));
        if (waitEntryOf(*s, l->id, me)) return Reply::detail(400, QStringLiteral("Already on waitlist for this lesson"));
        // Nobody is enrolled beyond the capacity here: the member joins the queue instead, unless
        // the course is found and has its waiting list switched off. The entry is appended before
        // the answer is built, because waitPosition looks it up in the list.
        if (enrolledCount(*s, *l) >= l->capacity) {
            const std::optional<QJsonObject> course = courseById(worldOf(*s), l->json.value("course_id").toString());
            if (course && !course->value("waitlist_enabled").toBool())
                return Reply::detail(400, QStringLiteral("Class is full and waitlist is disabled"));
            s->waitlist.append({QStringLiteral("wl-%1").arg(s->nextWait++), l->id, me, false});
            return Reply::json(QJsonObject{{"status", "waitlisted"}, {"position", waitPosition(*s, s->waitlist.last())},
                                           {"waitlist_entry_id", s->waitlist.last().id}});
        }
        // Stored before lessonJson runs, so the lesson in the answer already counts the member and
        // shows her as enrolled.
        s->enrolled[l->id].insert(me);
        return Reply::json(QJsonObject{{"status", "enrolled"}, {"lesson", lessonJson(*s, *l, me)}});
    });
    gym.route("POST", "/api/lessons/:id/cancel", [s](const GymCall& call) {
        seedCourses(*s);
        const auto l = lessonById(worldOf(*s), call.param("id").toLongLong());
        if (!l) return Reply::detail(404, QStringLiteral("Lezione non trovata"));
        const QString me = viewerOf(call);
        // One route serves both cases: an enrolled member gives up her place, otherwise a waiting
        // one leaves the queue. remove() tells whether she was enrolled.
        if (s->enrolled[l->id].remove(me)) {
            // Forgets her confirmation too; if she enrols again in a moved lesson she is asked
            // once more.
            s->reconfirmed[l->id].remove(me);
            // The first on the waiting list is offered the freed place.
            for (WaitEntry& w : s->waitlist) {
                // Entries already offered a place are passed over, so two cancellations reach two
                // different people. The offer does not enrol anyone; that happens on accept.
                if (w.lessonId != l->id || w.offered) continue;
                w.offered = true;
                break;
            }
            return Reply::json(QJsonObject{{"status", "cancelled"}});
        }
        const qsizetype before = s->waitlist.size();
        s->waitlist.removeIf([&](const WaitEntry& w) { return w.lessonId == l->id && w.userId == me; });
        // A shorter list is the sign that she was waiting; with the same size she had no tie to
        // the lesson and gets 404.
        if (s->waitlist.size() < before) return Reply::json(QJsonObject{{"status", "left_waitlist"}});
        return Reply::detail(404, QStringLiteral("Non sei iscritto a questa lezione"));
    });
    gym.route("POST", "/api/lessons/:id/reconfirm", [s](const GymCall& call) {
        seedCourses(*s);
        const auto l = lessonById(worldOf(*s), call.param("id").toLongLong());
        if (!l) return Reply::detail(404, QStringLiteral("Lezione non trovata"));
        if (!s->enrolled.value(l->id).contains(viewerOf(call)))
            return Reply::detail(404, QStringLiteral("Non sei iscritto a questa lezione"));
        // A set, so confirming twice changes nothing.
        s->reconfirmed[l->id].insert(viewerOf(call));
        return Reply::json(QJsonObject{{"status", "reconfirmed"}});
    });
    for (const char* action : {"accept", "decline"}) {
        // Captured by value in the handler, which runs long after this loop has ended.
        const bool accept = QLatin1String(action) == QLatin1String("accept");
        gym.route("POST", QStringLiteral("/api/waitlist/:id/") + QString::fromLatin1(action), [s, accept](const GymCall& call) {
        seedCourses(*s);
            for (qsizetype i = 0; i < s->waitlist.size(); ++i) {
                // A copy on purpose: the entry is removed from the list below and its lesson and
                // member are still needed to enrol.
                const WaitEntry w = s->waitlist.at(i);
                // Someone else's entry is treated like an unknown one, so both end in the 404.
                if (w.id != call.param("id") || w.userId != viewerOf(call)) continue;
                // Concerns accepting only; declining works before an offer as well and just leaves
                // the queue.
                if (accept && !w.offered) return Reply::detail(409, QStringLiteral("Il posto non è ancora libero"));
                s->waitlist.removeAt(i);
                if (!accept) return Reply::json(QJsonObject{{"status", "declined"}});
                s->enrolled[w.lessonId].insert(w.userId);
                return Reply::json(QJsonObject{{"status", "enrolled"}});
            }
            return Reply::detail(404, QStringLiteral("Posto in lista d'attesa non trovato"));
        });
    }
    gym.route("GET", "/api/client/my-course-bookings", [s](const GymCall& call) {
        seedCourses(*s);
        const QString me = viewerOf(call);
        QJsonArray out;
        // The 60 days stay within the limit of lessonsBetween; more than 62 would make the list
        // empty.
        for (const Lesson& l : lessonsBetween(worldOf(*s), core::currentDate(), core::currentDate().addDays(60))) {
            // Uses the moved hour: at 18:30 a lesson moved from 18:00 to 19:00 is still listed.
            // Lessons she only waits for are not.
            if (startsAt(*s, l) < core::currentDateTime()) continue;
            if (s->enrolled.value(l.id).contains(me)) out.append(lessonJson(*s, l, me));
        }
        return Reply::json(out);
    });
    gym.route("GET", "/api/client/facility/activity-types", [](const GymCall&) {
        return Reply::json(QJsonArray{QJsonObject{{"id", "at-padel"}, {"name", "Padel"}, {"emoji", QStringLiteral("\U0001F3BE")}},
                                      QJsonObject{{"id", "at-sauna"}, {"name", "Sauna"}, {"emoji", QStringLiteral("\U0001F9D6")}},
                                      QJsonObject{{"id", "at-boxe"}, {"name", "Sala boxe"}}});
    });
    gym.route("GET", "/api/client/facility/facilities/:typeId", [](const GymCall& call) {
        QJsonArray out;
        for (const Facility& f : kFacilities)
            if (QLatin1String(f.typeId) == call.param("typeId")) out.append(facilityJson(f));
        return Reply::json(out);
    });
    gym.route("GET", "/api/client/facility/:id/available-slots", [s](const GymCall& call) {
        seedCourses(*s);
        const Facility* f = facilityById(call.param("id"));
        if (!f) return Reply::detail(404, QStringLiteral("Spazio non trovato"));
        const QDate date = QDate::fromString(call.request.queryValue("date").value_or(QString()), Qt::ISODate);
        if (!date.isValid()) return Reply::detail(422, QStringLiteral("Data non valida"));
        QJsonArray out;
        // A closed day has no slots, so the answer is an empty list and not an error.
        for (const QString& start : slotStarts(*f, date)) {
            const int booked = bookedByOthers(*f, date, start) + bookedInRun(*s, QString::fromLatin1(f->id), date, start);
            out.append(QJsonObject{
                {"start_time", start},
                {"end_time", QTime::fromString(start, "HH:mm").addSecs(f->slotMinutes * 60).toString("HH:mm")},
                {"booked", booked},
                {"available", f->maxParticipants <= 0 || booked < f->maxParticipants}});
        }
        return Reply::json(out);
    });
    gym.route("POST", "/api/client/facility/bookings", [s](const GymCall& call) {
        seedCourses(*s);
        const QJsonObject body = call.request.jsonObject();
        const Facility* f = facilityById(body.value("facility_id").toString());
        const QDate date = QDate::fromString(body.value("date").toString(), Qt::ISODate);
        const QString start = body.value("start_time").toString();
        // The start must be one of the day's slot texts exactly: for padel on a weekday 08:30
        // passes, 08:00 does not. The space is tested first because slotStarts needs it.
        if (!f || !date.isValid() || !slotStarts(*f, date).contains(start))
            return Reply::detail(422, QStringLiteral("Slot non valido"));
        const QString id = QString::fromLatin1(f->id);
        // Comes before the count of places, so a member who already holds a place in a full slot
        // is told that and not that the slot is full.
        for (const FacilitySlotBooking& b : s->facilityBookings)
            if (!b.cancelled && b.facilityId == id && b.date == date && b.start == start && b.userId == viewerOf(call))
                return Reply::detail(409, QStringLiteral("Hai già prenotato questo orario"));
        // The same sum as in the available-slots route, so both agree on what is free. With 3
        // others and a limit of 4 one booking passes and the next is refused.
        const int booked = bookedByOthers(*f, date, start) + bookedInRun(*s, id, date, start);
        if (f->maxParticipants > 0 && booked >= f->maxParticipants)
            return Reply::detail(409, QStringLiteral("Slot non più disponibile"));
        s->facilityBookings.append({QStringLiteral("fb-%1").arg(s->nextBooking++), id, date, start, viewerOf(call), false});
        return Reply::json(bookingJson(s->facilityBookings.last()), 201);
    });
    gym.route("POST", "/api/client/facility/bookings/:id/cancel", [s](const GymCall& call) {
        seedCourses(*s);
        for (FacilitySlotBooking& b : s->facilityBookings) {
            // A booking already cancelled is skipped, so cancelling it again gives 404.
            if (b.id != call.param("id") || b.userId != viewerOf(call) || b.cancelled) continue;
            b.cancelled = true;
            return Reply::json(bookingJson(b));
        }
        return Reply::detail(404, QStringLiteral("Prenotazione non trovata"));
    });
    gym.route("GET", "/api/client/facility/bookings", [s](const GymCall& call) {
        seedCourses(*s);
        QJsonArray out;
        // Compares days only, so a booking of today stays listed after its hour has passed.
        for (const FacilitySlotBooking& b : s->facilityBookings)
            if (!b.cancelled && b.userId == viewerOf(call) && b.date >= core::currentDate()) out.append(bookingJson(b));
        return Reply::json(out);
    });
}

}  // namespace fake
