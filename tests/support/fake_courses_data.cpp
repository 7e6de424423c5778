#include "support/fake_courses_data.h"

#include "core/wall_clock.h"
#include "support/fake_gym.h"
#include "support/fake_trainer_demo.h"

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

const QString kDemoClientId = QStringLiteral("3f6c1d2a-8b4e-4c7a-9e21-5a0d7b9c1e01");

struct Course {
    QString id;
    QString name;
    QString description;
    QString trainer;
    QString facility;
    QString color;
    int minutes = 60;
    int capacity = 12;
    QList<std::pair<int, QString>> slots;  // ISO weekday (Monday = 1), "HH:MM"
};

QString colorOfType(const QString& type) {
    static const QHash<QString, QString> colors{{"pilates", "#7E57C2"},  {"hiit", "#FF9800"},
                                                {"spin", "#EF5350"},     {"strength", "#42A5F5"},
                                                {"stretch", "#26A69A"}};
    return colors.value(type, QStringLiteral("#78909C"));
}

// The gym's timetable: the demo trainer's active courses, as his agenda has
// them, and the courses of the other instructors.
const QList<Course>& gymCourses() {
    static const QList<Course> courses = [] {
        QList<Course> out;
        for (const QJsonObject& c : trainer_demo::demoCourses()) {
            if (c.value("status").toString() != QLatin1String("active")) continue;
            Course k{c.value("id").toString(),          c.value("name").toString(),
                     c.value("description").toString(), c.value("trainer_name").toString(),
                     c.value("facility_name").toString(), colorOfType(c.value("course_type").toString()),
                     c.value("duration").toInt(),       c.value("max_capacity").toInt(),
                     {}};
            for (const QJsonValue& day : c.value("days_of_week").toArray())
                k.slots.append({day.toInt() + 1, c.value("time_slot").toString()});  // 0 = Monday on the wire
            out.append(k);
        }
        out.append({"crs-spinning-am", "Spinning del mattino", "Pedalata a ritmo di musica prima del lavoro.",
                    "Davide Esposito", "Sala bike", "#E53935", 45, 22, {{1, "07:00"}, {3, "07:00"}, {5, "07:00"}}});
        out.append({"crs-cross", "Cross Training", "Circuiti a stazioni con kettlebell, corde e slitte.",
                    "Davide Esposito", "Box funzionale", "#FB8C00", 60, 12, {{4, "19:30"}}});
        out.append({"crs-yoga", "Yoga", "Hatha yoga: mobilità, equilibrio e rilassamento.", "Chiara Galli",
                    "Sala corsi 2", "#26A69A", 60, 16, {{4, "12:30"}, {6, "11:15"}}});
        out.append({"crs-reformer", "Pilates reformer", "Pilates sulle macchine reformer, in piccoli gruppi.",
                    "Chiara Galli", "Sala corsi 2", "#9575CD", 50, 8, {{2, "09:30"}, {4, "09:30"}}});
        out.append({"crs-zumba", "Zumba", "Coreografie latino-americane ad alta energia.", "Valentina Marino",
                    "Sala corsi", "#EC407A", 50, 25, {{1, "20:45"}, {5, "20:30"}}});
        return out;
    }();
    return courses;
}

struct Slot {
    int course;  // index in gymCourses()
    QTime start;
};

// The lessons of a weekday in time order (Sunday the gym is closed).
QList<Slot> timetable(int dayOfWeek) {
    QList<Slot> day;
    const QList<Course>& courses = gymCourses();
    for (int i = 0; i < courses.size(); ++i)
        for (const auto& [weekday, start] : courses.at(i).slots)
            if (weekday == dayOfWeek && dayOfWeek != 7) day.append({i, QTime::fromString(start, "HH:mm")});
    std::stable_sort(day.begin(), day.end(), [](const Slot& a, const Slot& b) { return a.start < b.start; });
    return day;
}

struct Lesson {
    qint64 id = 0;
    QDate date;
    int course = 0;
    QTime start;
};

const Course& courseOf(const Lesson& l) { return gymCourses().at(l.course); }

std::optional<Lesson> lessonById(qint64 id) {
    if (id <= 0) return std::nullopt;
    const QDate date = QDate::fromJulianDay(id / 100);
    const int index = int(id % 100);
    if (!date.isValid()) return std::nullopt;
    const QList<Slot> day = timetable(date.dayOfWeek());
    if (index >= day.size()) return std::nullopt;
    return Lesson{id, date, day.at(index).course, day.at(index).start};
}

QList<Lesson> lessonsBetween(QDate from, QDate to) {
    QList<Lesson> out;
    if (!from.isValid() || !to.isValid() || to < from || from.daysTo(to) > 62) return out;
    for (QDate d = from; d <= to; d = d.addDays(1)) {
        const QList<Slot> day = timetable(d.dayOfWeek());
        for (int i = 0; i < day.size(); ++i) out.append(Lesson{d.toJulianDay() * 100 + i, d, day.at(i).course, day.at(i).start});
    }
    return out;
}

// Places taken by other members: the popular lessons are full (Monday's early
// Spinning, Thursday's Cross Training, Friday's Zumba), a few have one place
// left, the others about half the room.
int othersEnrolled(const Lesson& l) {
    const Course& c = courseOf(l);
    const int dow = l.date.dayOfWeek();
    auto is = [&c, dow](const char* id, int day) { return c.id == QLatin1String(id) && dow == day; };
    if (is("crs-spinning-am", 1) || is("crs-cross", 4) || is("crs-zumba", 5)) return c.capacity;
    if (is("c-pilates", 3) || is("crs-reformer", 2) || is("c-total", 5)) return c.capacity - 1;
    return c.capacity / 2 - l.date.day() % 3;
}

struct WaitEntry {
    QString id;
    qint64 lessonId = 0;
    QString userId;
    bool offered = false;
};

struct FacilitySlotBooking {
    QString id;
    QString facilityId;
    QDate date;
    QString start;
    QString userId;
    bool cancelled = false;
};

struct State {
    QHash<qint64, QSet<QString>> enrolled;    // members who enrolled through the app
    QHash<qint64, QSet<QString>> left;        // members counted by othersEnrolled who cancelled (none here)
    QHash<qint64, QSet<QString>> reconfirmed;
    QList<WaitEntry> waitlist;
    QList<FacilitySlotBooking> facilityBookings;
    int nextWait = 1;
    int nextBooking = 1;
};
using StatePtr = std::shared_ptr<State>;

int enrolledCount(const State& s, const Lesson& l) {
    return std::min(courseOf(l).capacity, othersEnrolled(l) + int(s.enrolled.value(l.id).size()));
}

const WaitEntry* waitEntryOf(const State& s, qint64 lessonId, const QString& userId) {
    for (const WaitEntry& w : s.waitlist)
        if (w.lessonId == lessonId && w.userId == userId) return &w;
    return nullptr;
}

int waitPosition(const State& s, const WaitEntry& entry) {
    int position = 0;
    for (const WaitEntry& w : s.waitlist) {
        if (w.lessonId != entry.lessonId) continue;
        ++position;
        if (w.id == entry.id) return position;
    }
    return 0;
}

QDateTime startsAt(const Lesson& l) { return QDateTime(l.date, l.start); }

QJsonObject lessonJson(const State& s, const Lesson& l, const QString& viewer) {
    const Course& c = courseOf(l);
    const int enrolled = enrolledCount(s, l);
    QJsonObject o{{"id", l.id},
                  {"course_id", c.id},
                  {"course_name", c.name},
                  {"date", l.date.toString(Qt::ISODate)},
                  {"start_time", l.start.toString("HH:mm")},
                  {"end_time", l.start.addSecs(c.minutes * 60).toString("HH:mm")},
                  {"duration_minutes", c.minutes},
                  {"trainer_name", c.trainer},
                  {"facility_name", c.facility},
                  {"color", c.color},
                  {"capacity", c.capacity},
                  {"enrolled_count", enrolled},
                  {"spots_left", c.capacity - enrolled},
                  {"is_full", enrolled >= c.capacity},
                  {"waitlist_count", int(std::count_if(s.waitlist.begin(), s.waitlist.end(),
                                                       [&l](const WaitEntry& w) { return w.lessonId == l.id; }))}};
    if (s.enrolled.value(l.id).contains(viewer)) {
        o.insert("my_status", "enrolled");
        o.insert("reconfirmed", s.reconfirmed.value(l.id).contains(viewer));
    } else if (const WaitEntry* w = waitEntryOf(s, l.id, viewer)) {
        o.insert("my_status", w->offered ? "offered" : "waitlisted");
        o.insert("waitlist_entry_id", w->id);
        o.insert("waitlist_position", waitPosition(s, *w));
    } else {
        o.insert("my_status", QJsonValue());
    }
    // The home's short form of the same facts; a lesson that has begun is no longer bookable.
    o.insert("user_status", o.value("my_status"));
    o.insert("spots_available", std::max(0, c.capacity - enrolled));
    o.insert("bookable", startsAt(l) > core::currentDateTime());
    return o;
}

QString viewerOf(const GymCall& call) { return call.account ? call.account->userId : QString(); }

StatePtr demoState() {
    auto s = std::make_shared<State>();
    // The demo client goes to her trainer's next Pilates and Functional
    // training lessons, and waits for a place in a full one.
    bool pilates = false, cross = false, waiting = false;
    for (const Lesson& l : lessonsBetween(core::currentDate().addDays(1), core::currentDate().addDays(14))) {
        const bool full = othersEnrolled(l) >= courseOf(l).capacity;
        if (!pilates && courseOf(l).id == QLatin1String("c-pilates") && !full) {
            s->enrolled[l.id].insert(kDemoClientId);
            pilates = true;
        } else if (!cross && courseOf(l).id == QLatin1String("c-functional") && !full) {
            s->enrolled[l.id].insert(kDemoClientId);
            cross = true;
        } else if (!waiting && full) {
            s->waitlist.append({QStringLiteral("wl-%1").arg(s->nextWait++), l.id, QStringLiteral("g1-m1"), false});
            s->waitlist.append({QStringLiteral("wl-%1").arg(s->nextWait++), l.id, kDemoClientId, false});
            waiting = true;
        }
    }
    return s;
}

// --- facilities ---

struct Facility {
    const char* id;
    const char* typeId;
    const char* name;
    int slotMinutes;
};

const Facility kFacilities[] = {
    {"fac-padel-1", "at-padel", "Campo padel 1", 90},
    {"fac-padel-2", "at-padel", "Campo padel 2", 90},
    {"fac-sauna", "at-sauna", "Sauna finlandese", 45},
    {"fac-boxe", "at-boxe", "Sala boxe", 60},
};

const Facility* facilityById(const QString& id) {
    for (const Facility& f : kFacilities)
        if (QLatin1String(f.id) == id) return &f;
    return nullptr;
}

QStringList slotStarts(const Facility& f, QDate date) {
    QStringList out;
    if (date.dayOfWeek() == 7) return out;  // closed on Sunday
    const QTime close = date.dayOfWeek() == 6 ? QTime(18, 0) : QTime(22, 0);
    for (QTime t(date.dayOfWeek() == 6 ? 9 : 7, 0); t.addSecs(f.slotMinutes * 60) <= close && t >= QTime(7, 0);
         t = t.addSecs(f.slotMinutes * 60)) {
        out.append(t.toString("HH:mm"));
        if (t.addSecs(f.slotMinutes * 60) < t) break;
    }
    return out;
}

bool takenByOthers(const Facility& f, QDate date, const QString& start) {
    return qHash(QString::fromLatin1(f.id) + date.toString(Qt::ISODate) + start, 5u) % 3 == 0;
}

const FacilitySlotBooking* activeBooking(const State& s, const QString& facilityId, QDate date, const QString& start) {
    for (const FacilitySlotBooking& b : s.facilityBookings)
        if (!b.cancelled && b.facilityId == facilityId && b.date == date && b.start == start) return &b;
    return nullptr;
}

QJsonObject bookingJson(const FacilitySlotBooking& b) {
    const Facility* f = facilityById(b.facilityId);
    const QTime start = QTime::fromString(b.start, "HH:mm");
    return {{"id", b.id},
            {"facility_id", b.facilityId},
            {"facility_name", f ? QString::fromUtf8(f->name) : QString()},
            {"date", b.date.toString(Qt::ISODate)},
            {"start_time", b.start},
            {"end_time", f ? start.addSecs(f->slotMinutes * 60).toString("HH:mm") : b.start},
            {"status", b.cancelled ? "cancelled" : "confirmed"}};
}

}  // namespace courses_demo

void addCourseDemoRoutes(FakeGym& gym) {
    using namespace courses_demo;
    const StatePtr s = demoState();
    {  // The demo client has padel booked for the day after tomorrow.
        const QDate day = core::currentDate().addDays(2);
        if (day.dayOfWeek() != 7)
            s->facilityBookings.append({QStringLiteral("fb-%1").arg(s->nextBooking++), QStringLiteral("fac-padel-1"), day,
                                        QStringLiteral("19:00"), kDemoClientId, false});
    }

    gym.route("GET", "/api/client/gym/course-lessons", [s](const GymCall& call) {
        const QDate from = QDate::fromString(call.request.queryValue("from_date").value_or(QString()), Qt::ISODate);
        const QDate to = QDate::fromString(call.request.queryValue("to_date").value_or(QString()), Qt::ISODate);
        if (!from.isValid() || !to.isValid() || to < from)
            return Reply::detail(422, QStringLiteral("Intervallo di date non valido"));
        QJsonArray lessons;
        for (const Lesson& l : lessonsBetween(from, to)) lessons.append(lessonJson(*s, l, viewerOf(call)));
        return Reply::json(lessons);
    });
    gym.route("GET", "/api/client/lessons/:id", [s](const GymCall& call) {
        const auto l = lessonById(call.param("id").toLongLong());
        return l ? Reply::json(lessonJson(*s, *l, viewerOf(call))) : Reply::detail(404, QStringLiteral("Lezione non trovata"));
    });
    gym.route("GET", "/api/client/courses/:id", [s](const GymCall& call) {
        int index = -1;
        for (int i = 0; i < gymCourses().size(); ++i)
            if (gymCourses().at(i).id == call.param("id")) index = i;
        if (index < 0) return Reply::detail(404, QStringLiteral("Corso non trovato"));
        const Course& c = gymCourses().at(index);
        QJsonArray schedule;
        for (const auto& [weekday, start] : c.slots)
            schedule.append(QJsonObject{{"day_of_week", weekday - 1}, {"start_time", start}});
        QJsonObject o{{"id", c.id},
                      {"name", c.name},
                      {"description", c.description},
                      {"trainer_name", c.trainer},
                      {"facility_name", c.facility},
                      {"color", c.color},
                      {"duration_minutes", c.minutes},
                      {"capacity", c.capacity},
                      {"schedule", schedule}};
        const auto l = lessonById(call.request.queryValue("lesson_id").value_or(QString()).toLongLong());
        if (l && l->course == index) o.insert("lesson", lessonJson(*s, *l, viewerOf(call)));
        return Reply::json(o);
    });
    gym.route("POST", "/api/lessons/:id/enroll", [s](const GymCall& call) {
        const auto l = lessonById(call.param("id").toLongLong());
        if (!l) return Reply::detail(404, QStringLiteral("Lezione non trovata"));
        const QString me = viewerOf(call);
        if (startsAt(*l) < core::currentDateTime())
            return Reply::detail(400, QStringLiteral("La lezione è già iniziata"));
        if (s->enrolled.value(l->id).contains(me)) return Reply::detail(409, QStringLiteral("Sei già iscritto"));
        if (const WaitEntry* w = waitEntryOf(*s, l->id, me))
            return Reply::json(QJsonObject{{"status", "waitlisted"}, {"position", waitPosition(*s, *w)}});
        if (enrolledCount(*s, *l) >= courseOf(*l).capacity) {
            s->waitlist.append({QStringLiteral("wl-%1").arg(s->nextWait++), l->id, me, false});
            return Reply::json(QJsonObject{{"status", "waitlisted"}, {"position", waitPosition(*s, s->waitlist.last())},
                                           {"waitlist_entry_id", s->waitlist.last().id}});
        }
        s->enrolled[l->id].insert(me);
        return Reply::json(QJsonObject{{"status", "enrolled"}, {"lesson", lessonJson(*s, *l, me)}});
    });
    gym.route("POST", "/api/lessons/:id/cancel", [s](const GymCall& call) {
        const auto l = lessonById(call.param("id").toLongLong());
        if (!l) return Reply::detail(404, QStringLiteral("Lezione non trovata"));
        const QString me = viewerOf(call);
        if (s->enrolled[l->id].remove(me)) {
            s->reconfirmed[l->id].remove(me);
            // The first on the waiting list is offered the freed place.
            for (WaitEntry& w : s->waitlist) {
                if (w.lessonId != l->id || w.offered) continue;
                w.offered = true;
                break;
            }
            return Reply::json(QJsonObject{{"status", "cancelled"}});
        }
        const qsizetype before = s->waitlist.size();
        s->waitlist.removeIf([&](const WaitEntry& w) { return w.lessonId == l->id && w.userId == me; });
        if (s->waitlist.size() < before) return Reply::json(QJsonObject{{"status", "left_waitlist"}});
        return Reply::detail(404, QStringLiteral("Non sei iscritto a questa lezione"));
    });
    gym.route("POST", "/api/lessons/:id/reconfirm", [s](const GymCall& call) {
        const auto l = lessonById(call.param("id").toLongLong());
        if (!l) return Reply::detail(404, QStringLiteral("Lezione non trovata"));
        if (!s->enrolled.value(l->id).contains(viewerOf(call)))
            return Reply::detail(404, QStringLiteral("Non sei iscritto a questa lezione"));
        s->reconfirmed[l->id].insert(viewerOf(call));
        return Reply::json(QJsonObject{{"status", "reconfirmed"}});
    });
    for (const char* action : {"accept", "decline"}) {
        const bool accept = QLatin1String(action) == QLatin1String("accept");
        gym.route("POST", QStringLiteral("/api/waitlist/:id/") + QString::fromLatin1(action), [s, accept](const GymCall& call) {
            for (qsizetype i = 0; i < s->waitlist.size(); ++i) {
                const WaitEntry w = s->waitlist.at(i);
                if (w.id != call.param("id") || w.userId != viewerOf(call)) continue;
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
        const QString me = viewerOf(call);
        QJsonArray out;
        for (const Lesson& l : lessonsBetween(core::currentDate(), core::currentDate().addDays(60))) {
            if (startsAt(l) < core::currentDateTime()) continue;
            if (s->enrolled.value(l.id).contains(me) || waitEntryOf(*s, l.id, me)) out.append(lessonJson(*s, l, me));
        }
        return Reply::json(out);
    });

    gym.route("GET", "/api/client/facility/activity-types", [](const GymCall&) {
        return Reply::json(QJsonArray{QJsonObject{{"id", "at-padel"}, {"name", "Padel"}, {"icon", "padel"}},
                                      QJsonObject{{"id", "at-sauna"}, {"name", "Sauna"}, {"icon", "sauna"}},
                                      QJsonObject{{"id", "at-boxe"}, {"name", "Sala boxe"}, {"icon", "boxing"}}});
    });
    gym.route("GET", "/api/client/facility/facilities/:typeId", [](const GymCall& call) {
        QJsonArray out;
        for (const Facility& f : kFacilities)
            if (QLatin1String(f.typeId) == call.param("typeId"))
                out.append(QJsonObject{{"id", QString::fromLatin1(f.id)},
                                       {"name", QString::fromUtf8(f.name)},
                                       {"slot_minutes", f.slotMinutes}});
        return Reply::json(out);
    });
    gym.route("GET", "/api/client/facility/:id/available-slots", [s](const GymCall& call) {
        const Facility* f = facilityById(call.param("id"));
        if (!f) return Reply::detail(404, QStringLiteral("Spazio non trovato"));
        const QDate date = QDate::fromString(call.request.queryValue("date").value_or(QString()), Qt::ISODate);
        if (!date.isValid()) return Reply::detail(422, QStringLiteral("Data non valida"));
        QJsonArray out;
        for (const QString& start : slotStarts(*f, date)) {
            const FacilitySlotBooking* mine = activeBooking(*s, QString::fromLatin1(f->id), date, start);
            const bool free = !mine && !takenByOthers(*f, date, start);
            out.append(QJsonObject{
                {"start_time", start},
                {"end_time", QTime::fromString(start, "HH:mm").addSecs(f->slotMinutes * 60).toString("HH:mm")},
                {"available", free},
                {"booked_by_me", mine && mine->userId == viewerOf(call)}});
        }
        return Reply::json(out);
    });
    gym.route("POST", "/api/client/facility/bookings", [s](const GymCall& call) {
        const QJsonObject body = call.request.jsonObject();
        const Facility* f = facilityById(body.value("facility_id").toString());
        const QDate date = QDate::fromString(body.value("date").toString(), Qt::ISODate);
        const QString start = body.value("start_time").toString();
        if (!f || !date.isValid() || !slotStarts(*f, date).contains(start))
            return Reply::detail(422, QStringLiteral("Slot non valido"));
        if (activeBooking(*s, QString::fromLatin1(f->id), date, start) || takenByOthers(*f, date, start))
            return Reply::detail(409, QStringLiteral("Slot non più disponibile"));
        s->facilityBookings.append(
            {QStringLiteral("fb-%1").arg(s->nextBooking++), QString::fromLatin1(f->id), date, start, viewerOf(call), false});
        return Reply::json(bookingJson(s->facilityBookings.last()), 201);
    });
    gym.route("POST", "/api/client/facility/bookings/:id/cancel", [s](const GymCall& call) {
        for (FacilitySlotBooking& b : s->facilityBookings) {
            if (b.id != call.param("id") || b.userId != viewerOf(call) || b.cancelled) continue;
            b.cancelled = true;
            return Reply::json(bookingJson(b));
        }
        return Reply::detail(404, QStringLiteral("Prenotazione non trovata"));
    });
    gym.route("GET", "/api/client/facility/bookings", [s](const GymCall& call) {
        QJsonArray out;
        for (const FacilitySlotBooking& b : s->facilityBookings)
            if (!b.cancelled && b.userId == viewerOf(call) && b.date >= core::currentDate()) out.append(bookingJson(b));
        return Reply::json(out);
    });
}

}  // namespace fake
