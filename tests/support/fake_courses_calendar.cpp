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
#include <memory>

namespace fake {

// A named namespace: the test support is built as one unity file, where the
// other fakes' own helpers (StatePtr, arrayOf, lessonById …) live too.
namespace calendar_demo {

// What the run changed: completed lessons with their figures, deleted
// lessons, lessons moved to another hour.
struct CalendarState {
    QHash<qint64, QJsonObject> completed;
    QSet<qint64> deleted;
    QHash<qint64, QString> movedTo;  // "HH:MM"
    QSet<QString> resubmitted;       // refused courses sent back to the owner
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

QList<QJsonObject> lessonsOf(const CalendarState& s, const QDate& from, const QDate& to) {
    QList<QJsonObject> out;
    for (const QJsonObject& l : trainer_demo::gymLessons(from, to))
        if (const auto now = current(s, l)) out.append(*now);
    return out;
}

// The lesson of an id when it exists in the timetable and was not deleted.
std::optional<QJsonObject> lessonById(const CalendarState& s, const QString& idText) {
    bool ok = false;
    const qint64 id = idText.toLongLong(&ok);
    if (!ok || id <= 0) return std::nullopt;
    const QDate day = QDate::fromJulianDay(id / 100);
    for (const QJsonObject& l : trainer_demo::gymLessons(day, day))
        if (l.value("id").toInteger() == id) return current(s, l);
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
    QList<QJsonObject> courses = demo ? trainer_demo::gymCourses(viewer) : QList<QJsonObject>();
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

void addRoutes(FakeGym& gym) {
    auto state = std::make_shared<CalendarState>();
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
