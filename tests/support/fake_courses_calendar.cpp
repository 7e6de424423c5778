#include "support/fake_courses_calendar.h"

#include "core/wall_clock.h"
#include "support/fake_gym.h"
#include "support/fake_trainer_demo.h"

#include <QDate>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTime>
#include <QSet>
#include <algorithm>
#include <memory>

namespace fake {

// A named namespace: the test support is built as one unity file, where the
// other fakes' own helpers (StatePtr, arrayOf, lessonById …) live too.
namespace calendar_demo {

// What the run changed: completed lessons with their figures, deleted
// lessons, lessons moved to another hour, courses created and edited.
struct CalendarState {
    QHash<qint64, QJsonObject> completed;
    QSet<qint64> deleted;
    QHash<qint64, QString> movedTo;  // "HH:MM"
    QSet<QString> resubmitted;       // refused courses sent back to the owner
    QList<QJsonObject> added;        // created in the run ("starts_on": the day it was made)
    QHash<QString, QJsonObject> edited;  // timetable courses as the run changed them
    int nextId = 1;
};
using CalendarStatePtr = std::shared_ptr<CalendarState>;

bool seesCourses(const GymCall& call) {
    if (!call.account) return false;
    const QString& role = call.account->role;
    return role == QLatin1String("trainer") || role == QLatin1String("owner") || role == QLatin1String("staff");
}

// The demo gym's people only: other accounts run their own (empty) gym.
bool demoGym(const GymCall& call) { return seesCourses(call) && call.account->gymIds.contains(QStringLiteral("g1")); }

QDate queryDay(const GymCall& call, const char* key) {
    return QDate::fromString(call.request.queryValue(QString::fromLatin1(key)).value_or(QString()), Qt::ISODate);
}

QString addMinutes(const QString& hhmm, int minutes) {
    const QTime t = QTime::fromString(hhmm, QStringLiteral("HH:mm"));
    return t.isValid() ? t.addSecs(minutes * 60).toString(QStringLiteral("HH:mm")) : hhmm;
}

// The lesson as the run has it now, or none when it was deleted.
std::optional<QJsonObject> current(const CalendarState& s, QJsonObject lesson) {
    const qint64 id = lesson.value("id").toInteger();
    if (s.deleted.contains(id)) return std::nullopt;
    if (const auto moved = s.movedTo.constFind(id); moved != s.movedTo.constEnd()) {
        lesson.insert("start_time", *moved);
        lesson.insert("end_time", addMinutes(*moved, lesson.value("duration").toInt()));
    }
    if (const auto done = s.completed.constFind(id); done != s.completed.constEnd()) {
        lesson.insert("completed", true);
        for (auto it = done->begin(); it != done->end(); ++it) lesson.insert(it.key(), it.value());
    }
    return lesson;
}

// The rooms and instructors the timetable names, for courses made in the run.
QString facilityNameOf(const QString& id) {
    for (const QJsonObject& c : trainer_demo::gymCourses(QString()))
        if (c.value("facility_id").toString() == id) return c.value("facility_name").toString();
    static const QHash<QString, QString> rooms{{"g1-fac-pesi", "Sala pesi"}, {"g1-fac-piscina", "Piscina semiolimpionica"}};
    return rooms.value(id);
}

QString trainerNameOf(const QString& id) {
    for (const QJsonObject& c : trainer_demo::gymCourses(QString()))
        if (c.value("trainer_id").toString() == id) return c.value("trainer_name").toString();
    return QStringLiteral("Trainer");
}

// Every course of the run by its row (ids of the timetable's lessons carry it).
QList<QJsonObject> coursesOf(const CalendarState& s, const QString& viewerId) {
    QList<QJsonObject> out = trainer_demo::gymCourses(viewerId);
    for (QJsonObject& c : out) {
        const auto it = s.edited.constFind(c.value("id").toString());
        if (it == s.edited.constEnd()) continue;
        for (auto k = it->begin(); k != it->end(); ++k) c.insert(k.key(), k.value());
    }
    for (QJsonObject c : s.added) {
        c.insert("is_owner", !viewerId.isEmpty() && c.value("created_by").toString() == viewerId);
        out.append(c);
    }
    return out;
}

// The lessons of a course made or changed in the run: its weekdays at its
// time, from the day it was made to its end date.
QList<QJsonObject> lessonsOfCourse(const QJsonObject& c, int row, const QDate& from, const QDate& to) {
    QList<QJsonObject> out;
    if (c.value("status") == QLatin1String("rejected")) return out;
    QSet<int> days;
    for (const QJsonValue& d : c.value("days_of_week").toArray()) days.insert(d.toInt() + 1);  // ISO weekdays
    const QDate starts = QDate::fromString(c.value("starts_on").toString(), Qt::ISODate);
    const QDate ends = QDate::fromString(c.value("recurrence_end_date").toString(), Qt::ISODate);
    const QString start = c.value("time_slot").toString();
    const int minutes = c.value("duration").toInt(60);
    const QJsonValue capacity = c.value("max_capacity");
    for (QDate day = from; day.isValid() && day <= to && from.daysTo(day) <= 62; day = day.addDays(1)) {
        if (!days.contains(day.dayOfWeek()) || (starts.isValid() && day < starts) || (ends.isValid() && day > ends)) continue;
        const qint64 id = day.toJulianDay() * 100 + row;
        const int cap = capacity.isDouble() ? capacity.toInt() : 0;
        QJsonObject lesson{{"id", id},
                           {"course_id", c.value("id")},
                           {"course_name", c.value("name")},
                           {"course_type", c.value("course_type")},
                           {"course_status", c.value("status")},
                           {"date", day.toString(Qt::ISODate)},
                           {"start_time", start},
                           {"end_time", addMinutes(start, minutes)},
                           {"duration", minutes},
                           {"max_capacity", capacity.isDouble() ? capacity : QJsonValue(QJsonValue::Null)},
                           {"participant_count", cap > 0 ? int(id % std::max(2, cap / 3 + 1)) : int(id % 7)},
                           {"trainer_id", c.value("trainer_id")},
                           {"trainer_name", c.value("trainer_name")},
                           {"facility_id", c.value("facility_id")},
                           {"facility_name", c.value("facility_name")},
                           {"completed", false},
                           {"is_recurring", true}};
        out.append(lesson);
    }
    return out;
}

QList<QJsonObject> lessonsOf(const CalendarState& s, const QDate& from, const QDate& to) {
    QList<QJsonObject> out;
    for (const QJsonObject& l : trainer_demo::gymLessons(from, to)) {
        if (s.edited.contains(l.value("course_id").toString())) continue;  // generated again below
        if (const auto now = current(s, l)) out.append(*now);
    }
    const QList<QJsonObject> courses = coursesOf(s, QString());
    for (int row = 0; row < courses.size(); ++row) {
        const QJsonObject& c = courses.at(row);
        if (!s.edited.contains(c.value("id").toString()) && !c.contains("starts_on")) continue;
        for (const QJsonObject& l : lessonsOfCourse(c, row, from, to))
            if (const auto now = current(s, l)) out.append(*now);
    }
    std::stable_sort(out.begin(), out.end(), [](const QJsonObject& a, const QJsonObject& b) {
        return a.value("date").toString() + a.value("start_time").toString() < b.value("date").toString() + b.value("start_time").toString();
    });
    return out;
}

// The lesson of an id when it exists in the timetable and was not deleted.
std::optional<QJsonObject> lessonById(const CalendarState& s, const QString& idText) {
    bool ok = false;
    const qint64 id = idText.toLongLong(&ok);
    if (!ok || id <= 0) return std::nullopt;
    const QDate day = QDate::fromJulianDay(id / 100);
    for (const QJsonObject& l : lessonsOf(s, day, day))
        if (l.value("id").toInteger() == id) return l;
    return std::nullopt;
}

QJsonArray arrayOf(const QList<QJsonObject>& items) {
    QJsonArray out;
    for (const QJsonObject& o : items) out.append(o);
    return out;
}

QJsonObject bundleOf(const CalendarState& s, const GymCall& call, const QDate& from, const QDate& to) {
    const bool demo = demoGym(call);
    const QString viewer = call.account && call.account->role == QLatin1String("trainer") ? call.account->userId : QString();
    QList<QJsonObject> courses = demo ? coursesOf(s, viewer) : QList<QJsonObject>();
    for (QJsonObject& c : courses) {
        if (!s.resubmitted.contains(c.value("id").toString())) continue;
        c.insert("status", "pending");
        c.remove("review_note");
    }
    const QList<QJsonObject> lessons = demo ? lessonsOf(s, from, to) : QList<QJsonObject>();
    int active = 0;
    for (const QJsonObject& c : courses)
        if (c.value("status") == QLatin1String("active")) ++active;
    // The week's figures: the week of the period's first Monday.
    const QDate weekStart = from.isValid() ? from.addDays(1 - from.dayOfWeek()) : from;
    int sessions = 0, enrolled = 0, capacity = 0;
    for (const QJsonObject& l : lessons) {
        const QDate day = QDate::fromString(l.value("date").toString(), Qt::ISODate);
        if (!weekStart.isValid() || day < weekStart || day > weekStart.addDays(6)) continue;
        ++sessions;
        enrolled += l.value("participant_count").toInt();
        capacity += l.value("max_capacity").toInt();
    }
    QJsonArray hours;
    for (int day = 0; day < 7; ++day) {
        if (day == 6) {
            hours.append(QJsonObject{{"day", day}, {"closed", true}, {"open", QJsonValue::Null}, {"close", QJsonValue::Null}});
        } else {
            hours.append(QJsonObject{{"day", day}, {"closed", false}, {"open", day == 5 ? "09:00" : "07:00"},
                                     {"close", day == 5 ? "14:00" : "22:00"}});
        }
    }
    return {{"overview", QJsonObject{{"total_courses", active},
                                     {"sessions_this_week", sessions},
                                     {"enrollments_this_week", enrolled},
                                     {"fill_rate_percent", capacity ? enrolled * 100 / capacity : 0}}},
            {"lessons", arrayOf(lessons)},
            {"courses", arrayOf(courses)},
            {"gym_opening_hours", hours}};
}

// Why a course body is refused, or an empty text.
QString courseBodyError(const QJsonObject& body) {
    static const QRegularExpression hhmm(QStringLiteral("^([01][0-9]|2[0-3]):[0-5][0-9]$"));
    if (body.value("name").toString().trimmed().isEmpty()) return QStringLiteral("Il nome del corso è obbligatorio");
    if (!hhmm.match(body.value("time_slot").toString()).hasMatch()) return QStringLiteral("Orario di inizio non valido");
    const int duration = body.value("duration").toInt();
    if (!body.value("duration").isDouble() || duration < 15 || duration > 240) return QStringLiteral("Durata non valida");
    if (!body.value("days_of_week").isArray()) return QStringLiteral("Giorni della settimana non validi");
    for (const QJsonValue& d : body.value("days_of_week").toArray())
        if (!d.isDouble() || d.toInt() < 0 || d.toInt() > 6) return QStringLiteral("Giorni della settimana non validi");
    const QJsonValue capacity = body.value("max_capacity");
    if (!capacity.isNull() && !capacity.isUndefined() && (!capacity.isDouble() || capacity.toInt() < 1))
        return QStringLiteral("Numero di posti non valido");
    const QString end = body.value("recurrence_end_date").toString();
    if (!end.isEmpty() && !QDate::fromString(end, Qt::ISODate).isValid()) return QStringLiteral("Data di fine non valida");
    return {};
}

// The stored form of a course body: the trainer and room names filled in.
// A new course without a trainer is its creator's; an edit without one keeps
// the course's trainer, and one without a room keeps its room.
QJsonObject storedCourse(QJsonObject body, const GymCall& call, bool creating) {
    const QString trainerId = body.value("trainer_id").toString();
    if (!trainerId.isEmpty()) {
        body.insert("trainer_name", trainerId == call.account->userId ? call.account->fullName() : trainerNameOf(trainerId));
    } else if (creating) {
        body.insert("trainer_id", call.account->userId);
        body.insert("trainer_name", call.account->fullName());
    } else {
        body.remove("trainer_id");
    }
    if (body.contains("facility_id")) {
        const QString facility = body.value("facility_id").toString();
        body.insert("facility_name", facility.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(facilityNameOf(facility)));
    }
    return body;
}

void addRoutes(FakeGym& gym) {
    auto state = std::make_shared<CalendarState>();
    // A course made in the run: active at once when the owner or the desk made
    // it, waiting for the owner when a trainer did; its lessons start today.
    gym.route("POST", "/api/trainer/courses", [state](const GymCall& call) {
        if (!demoGym(call)) return Reply::detail(403, QStringLiteral("Non autorizzato"));
        const QJsonObject body = call.request.jsonObject();
        if (const QString error = courseBodyError(body); !error.isEmpty()) return Reply::detail(422, error);
        QJsonObject course = storedCourse(body, call, true);
        const QString role = call.account->role;
        course.insert("id", QStringLiteral("c-run-%1").arg(state->nextId++));
        course.insert("status", role == QLatin1String("trainer") ? "pending" : "active");
        course.insert("created_by", call.account->userId);
        course.insert("starts_on", core::currentDate().toString(Qt::ISODate));
        state->added.append(course);
        QJsonObject reply = course;
        reply.insert("is_owner", true);
        return Reply::json(reply, 201);
    });
    gym.route("PUT", "/api/trainer/courses/:id", [state](const GymCall& call) {
        if (!demoGym(call)) return Reply::detail(403, QStringLiteral("Non autorizzato"));
        const QJsonObject body = call.request.jsonObject();
        if (const QString error = courseBodyError(body); !error.isEmpty()) return Reply::detail(422, error);
        const QString id = call.param("id");
        const bool manages = call.account->role != QLatin1String("trainer");
        for (QJsonObject& c : state->added) {
            if (c.value("id").toString() != id) continue;
            if (!manages && c.value("created_by").toString() != call.account->userId)
                return Reply::detail(403, QStringLiteral("Puoi modificare solo i tuoi corsi"));
            const QJsonObject stored = storedCourse(body, call, false);
            for (auto k = stored.begin(); k != stored.end(); ++k) c.insert(k.key(), k.value());
            return Reply::json(c);
        }
        for (const QJsonObject& c : trainer_demo::gymCourses(call.account->userId)) {
            if (c.value("id").toString() != id) continue;
            if (!manages && !c.value("is_owner").toBool()) return Reply::detail(403, QStringLiteral("Puoi modificare solo i tuoi corsi"));
            const QJsonObject stored = storedCourse(body, call, false);
            state->edited.insert(id, stored);
            QJsonObject now = c;
            for (auto k = stored.begin(); k != stored.end(); ++k) now.insert(k.key(), k.value());
            return Reply::json(now);
        }
        return Reply::detail(404, QStringLiteral("Corso non trovato"));
    });
    gym.route("GET", "/api/trainer/corsi-bundle", [state](const GymCall& call) {
        const QDate from = queryDay(call, "from");
        const QDate to = queryDay(call, "to");
        if (!from.isValid() || !to.isValid() || to < from) return Reply::detail(422, QStringLiteral("Periodo non valido"));
        return Reply::json(bundleOf(*state, call, from, to));
    });
    // The lessons of one course, four weeks back and four ahead of today.
    gym.route("GET", "/api/trainer/courses/:id/lessons", [state](const GymCall& call) {
        if (!demoGym(call)) return Reply::json(QJsonArray());
        const QDate today = core::currentDate();
        QJsonArray out;
        for (QJsonObject l : lessonsOf(*state, today.addDays(-28), today.addDays(28))) {
            if (l.value("course_id").toString() != call.param("id")) continue;
            l.insert("time", l.value("start_time"));
            out.append(l);
        }
        return Reply::json(out);
    });
    gym.route("POST", "/api/trainer/courses/lessons/:id/complete", [state](const GymCall& call) {
        if (!demoGym(call)) return Reply::detail(403, QStringLiteral("Non autorizzato"));
        const auto lesson = lessonById(*state, call.param("id"));
        if (!lesson) return Reply::detail(404, QStringLiteral("Lezione non trovata"));
        const QJsonObject body = call.request.jsonObject();
        const int engagement = body.value("engagement_level").toInt();
        if (engagement < 1 || engagement > 5) return Reply::detail(422, QStringLiteral("Engagement fuori scala (1-5)"));
        if (body.contains("attendee_count") && !body.value("attendee_count").isDouble())
            return Reply::detail(422, QStringLiteral("Il numero di partecipanti non è valido"));
        QJsonObject done{{"engagement_level", engagement}};
        if (body.contains("attendee_count")) done.insert("attendee_count", body.value("attendee_count").toInt());
        if (body.contains("notes")) done.insert("notes", body.value("notes"));
        state->completed.insert(lesson->value("id").toInteger(), done);
        return Reply::json(*current(*state, *lesson));
    });
    gym.route("PATCH", "/api/trainer/courses/lessons/:id", [state](const GymCall& call) {
        if (!demoGym(call)) return Reply::detail(403, QStringLiteral("Non autorizzato"));
        const auto lesson = lessonById(*state, call.param("id"));
        if (!lesson) return Reply::detail(404, QStringLiteral("Lezione non trovata"));
        const QString time = call.request.jsonObject().value("time").toString();
        static const QRegularExpression hhmm(QStringLiteral("^([01][0-9]|2[0-3]):[0-5][0-9]$"));
        if (!hhmm.match(time).hasMatch()) return Reply::detail(422, QStringLiteral("Orario non valido"));
        if (lesson->value("completed").toBool()) return Reply::detail(409, QStringLiteral("La lezione è già stata completata"));
        state->movedTo.insert(lesson->value("id").toInteger(), time);
        return Reply::json(*current(*state, *lesson));
    });
    gym.route("POST", "/api/trainer/courses/:id/resubmit", [state](const GymCall& call) {
        if (!demoGym(call)) return Reply::detail(403, QStringLiteral("Non autorizzato"));
        for (const QJsonObject& c : trainer_demo::gymCourses(call.account->userId)) {
            if (c.value("id").toString() != call.param("id")) continue;
            if (!c.value("is_owner").toBool()) return Reply::detail(403, QStringLiteral("Puoi rimandare solo i tuoi corsi"));
            if (c.value("status") != QLatin1String("rejected") || state->resubmitted.contains(call.param("id")))
                return Reply::detail(409, QStringLiteral("Il corso non è stato rifiutato"));
            state->resubmitted.insert(call.param("id"));
            return Reply::json(QJsonObject{{"id", c.value("id")}, {"status", "pending"}});
        }
        return Reply::detail(404, QStringLiteral("Corso non trovato"));
    });
    gym.route("DELETE", "/api/trainer/courses/lessons/:id", [state](const GymCall& call) {
        if (!demoGym(call)) return Reply::detail(403, QStringLiteral("Non autorizzato"));
        const auto lesson = lessonById(*state, call.param("id"));
        if (!lesson) return Reply::detail(404, QStringLiteral("Lezione non trovata"));
        state->deleted.insert(lesson->value("id").toInteger());
        return Reply::empty();
    });
}

}  // namespace calendar_demo

void addCoursesCalendarRoutes(FakeGym& gym) { calendar_demo::addRoutes(gym); }

}  // namespace fake
