/*
 * Serves the course calendar of the demo gym from a generated timetable plus a record of what the
 * run changed. Handlers check the caller, write small entries into one shared CalendarState and
 * answer with JSON. Generated lessons are not stored: a read builds them again for its dates, and
 * current() lays the recorded changes over them. A lesson's id carries its original day, which is
 * how it is found again after a move. addScheduleRoutes wraps handlers registered earlier for the
 * same paths, so those have to be in place first.
 */
#include "support/fake_courses_calendar.h"

#include "core/wall_clock.h"
#include "support/fake_gym.h"
#include "support/fake_gym_world.h"
#include "support/fake_desk_data.h"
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
struct CalendarState;
// Declared here because addRoutes calls it ahead of its definition; CalendarStatePtr, used there,
// names the same type.
void addScheduleRoutes(FakeGym& gym, const std::shared_ptr<CalendarState>& state);

// A lesson moved to another day or hour.
struct LessonMove {
    // The day the lesson is held now. Its id stays the same and still encodes the day it was
    // generated for.
    QDate date;
    QString time;  // "HH:MM"
};

// What the run changed: completed, cancelled, moved and reassigned lessons,
// extra lessons, courses created, edited, reviewed, cut short or deleted.
struct CalendarState {
    // A plain pointer: the gym's routes hold this state, so the gym has to be alive whenever a
    // handler reads the world through it.
    FakeGym* gym = nullptr;
    // Lesson id → the fields sent on completion, which current() copies over the lesson. Past
    // lessons count as completed without an entry here.
    QHash<qint64, QJsonObject> completed;
    QSet<qint64> deleted;
    QHash<qint64, LessonMove> moves;
    QHash<qint64, QString> trainerOf;   // lesson → trainer id
    QSet<qint64> reconfirm;             // moved lessons whose people reconfirm
    // Only ever appended to. A cancelled extra stays in the list and its id goes into deleted,
    // because the number of extras on a day gives the next id.
    QList<QJsonObject> extras;          // lessons added on a free hour
    // Holds the latest decision alone: a resubmission replaces a rejection together with its note.
    QHash<QString, QJsonObject> review; // course → {"status", "review_note"}
    QSet<QString> deletedCourses;
    QHash<QString, QDate> cancelledFrom;  // course → its lessons from this day on are cancelled
    // Kept in creation order, since a course's position decides the row in its lessons' ids.
    // Removing or reordering entries would give existing lessons new ids.
    QList<QJsonObject> added;             // created in the run ("starts_on": the day it was made)
    // Course id → the body of the last edit. A course listed here gets its lessons from
    // lessonsOfCourse and no longer from gymLessons.
    QHash<QString, QJsonObject> edited;   // timetable courses as the run changed them
    // Numbers the ids c-run-1, c-run-2 and so on; it only grows, so no id is given twice.
    int nextId = 1;
};
using CalendarStatePtr = std::shared_ptr<CalendarState>;

// Strict two-digit form: "09:30" passes, "9:30" and "24:00" do not. Times from a request are
// matched with it first, because addMinutes and minutesOf do not report bad text. The pattern is
// built once, on first use.
const QRegularExpression& hhmmPattern() {
    static const QRegularExpression hhmm(QStringLiteral("^([01][0-9]|2[0-3]):[0-5][0-9]$"));
    return hhmm;
}

bool seesCourses(const GymCall& call) {
    if (!call.account) return false;
    const QString& role = call.account->role;
    return role == QLatin1String("trainer") || role == QLatin1String("owner") || role == QLatin1String("staff");
}

// The demo gym's people only: other accounts run their own (empty) gym.
bool demoGym(const GymCall& call) { return seesCourses(call) && call.account->gymIds.contains(QStringLiteral("g1")); }
bool manages(const CalendarState& s, const GymCall& call);
// Tests the role alone and not the gym, so callers pair it with demoGym.
bool isOwner(const GymCall& call) { return call.account && call.account->role == QLatin1String("owner"); }

// A missing parameter becomes an empty text and so an invalid date, like a badly written one; the
// caller has to test isValid().
QDate queryDay(const GymCall& call, const char* key) {
    return QDate::fromString(call.request.queryValue(QString::fromLatin1(key)).value_or(QString()), Qt::ISODate);
}

// Wraps at midnight, as QTime does: 23:30 plus 60 minutes gives "00:30", with no sign that the day
// changed. Text that is no time comes back as it was.
QString addMinutes(const QString& hhmm, int minutes) {
    const QTime t = QTime::fromString(hhmm, QStringLiteral("HH:mm"));
    return t.isValid() ? t.addSecs(minutes * 60).toString(QStringLiteral("HH:mm")) : hhmm;
}

// Minutes since midnight, so hours compare as numbers: "18:45" gives 1125. Bad text gives 0, the
// same as midnight.
int minutesOf(const QString& hhmm) {
    const QTime t = QTime::fromString(hhmm, QStringLiteral("HH:mm"));
    return t.isValid() ? t.hour() * 60 + t.minute() : 0;
}

// Milano in the demo world: its timetable, rooms and trainers.
const WorldGym& worldOf(const CalendarState& s) { return s.gym->world().gym(QStringLiteral("g1")); }

// A lesson id's day (the id is the Julian day times the rows, plus the row).
QDate lessonDayOf(const CalendarState& s, qint64 id) { return QDate::fromJulianDay(id / (worldOf(s).courses.size() > 99 ? 10000 : 100)); }

// The rooms and instructors of the gym, for courses made in the run.
QString facilityNameOf(const CalendarState& s, const QString& id) {
    for (const OwnerDemoFacility& f : worldOf(s).facilities)
        if (f.id == id) return f.name;
    return {};
}

QString trainerNameOf(const CalendarState& s, const QString& id) {
    const WorldStaff* t = worldOf(s).staff(id);
    return t ? t->name() : QStringLiteral("Trainer");
}

// Who runs every course of the gym: the owner, and the desk when its rights
// let it edit the courses; a trainer runs the own ones.
bool manages(const CalendarState& s, const GymCall& call) {
    if (!call.account) return false;
    if (call.account->role == QLatin1String("owner")) return true;
    // Trainers get false here; what they may do follows from is_owner on a course or from the
    // lesson's trainer.
    return call.account->role == QLatin1String("staff") && staffMayEdit(*s.gym, call, QStringLiteral("courses"));
}

// Every course of the run by its row (ids of the timetable's lessons carry
// it), with the owner's decisions; deleted courses are gone. Owners and the
// desk run every course of the gym, a trainer the own ones.
QList<QJsonObject> coursesOf(const CalendarState& s, const QString& viewerId, bool viewerManages = false) {
    // An empty viewerId is passed for lookups by id and for generating lessons, where nobody's
    // ownership is asked.
    QList<QJsonObject> out = trainer_demo::gymCourses(worldOf(s), viewerId);
    for (QJsonObject& c : out) {
        const auto it = s.edited.constFind(c.value("id").toString());
        if (it == s.edited.constEnd()) continue;
        // Laid over key by key: fields the edit did not send keep the timetable's value, which is
        // how a course keeps its room when the edit names none.
        for (auto k = it->begin(); k != it->end(); ++k) c.insert(k.key(), k.value());
    }
    // c is a copy: is_owner depends on the viewer and must not end up in the shared state.
    for (QJsonObject c : s.added) {
        c.insert("is_owner", !viewerId.isEmpty() && c.value("created_by").toString() == viewerId);
        out.append(c);
    }
    // Runs last, over timetable and run-made courses alike, so a recorded decision wins over a
    // status set by the timetable, an edit or the creation.
    for (QJsonObject& c : out) {
        const QString id = c.value("id").toString();
        // For a manager each course counts as an own one, so the handlers that go through
        // courseFor can test is_owner without asking for the role again.
        if (viewerManages) c.insert("is_owner", true);
        const auto reviewed = s.review.constFind(id);
        if (reviewed == s.review.constEnd()) continue;
        c.insert("status", reviewed->value("status"));
        // The note follows the decision: one without a note also removes an older note, so an
        // approved or resubmitted course shows no past refusal.
        if (reviewed->value("review_note").isString()) c.insert("review_note", reviewed->value("review_note"));
        else c.remove("review_note");
    }
    return out;
}

// Built once for a read, so that current() finds a lesson's course by hash and does not walk the
// list for each lesson.
QHash<QString, QJsonObject> courseIndex(const CalendarState& s) {
    QHash<QString, QJsonObject> out;
    for (const QJsonObject& c : coursesOf(s, QString())) out.insert(c.value("id").toString(), c);
    return out;
}

// The lessons of a course made or changed in the run: its weekdays at its
// time, from the day it was made to its end date.
QList<QJsonObject> lessonsOfCourse(const QJsonObject& c, int row, const QDate& from, const QDate& to) {
    QList<QJsonObject> out;
    QSet<int> days;
    // The course counts days from 0 for Monday, QDate from 1: a stored 2 becomes 3 and matches
    // Wednesdays.
    for (const QJsonValue& d : c.value("days_of_week").toArray()) days.insert(d.toInt() + 1);  // ISO weekdays
    // A missing or unreadable date parses to an invalid QDate, and the loop below then leaves out
    // that limit.
    const QDate starts = QDate::fromString(c.value("starts_on").toString(), Qt::ISODate);
    const QDate ends = QDate::fromString(c.value("recurrence_end_date").toString(), Qt::ISODate);
    const QString start = c.value("time_slot").toString();
    const int minutes = c.value("duration").toInt(60);
    const QJsonValue capacity = c.value("max_capacity");
    // An invalid from ends the loop at once. The limit covers from and the 62 days after it, so a
    // longer period gets lessons for its first 63 days only.
    for (QDate day = from; day.isValid() && day <= to && from.daysTo(day) <= 62; day = day.addDays(1)) {
        // The first and the last day both count: a course ending on a Friday still has that
        // Friday's lesson.
        if (!days.contains(day.dayOfWeek()) || (starts.isValid() && day < starts) || (ends.isValid() && day > ends)) continue;
        // Day and row are packed into one number, so the id comes out the same each time the
        // lesson is generated, and dividing by 100 gives the day back. 2025-01-01 is Julian day
        // 2460677; row 3 gives 246067703.
        const qint64 id = day.toJulianDay() * 100 + row;
        // 0 stands for no limit here. The participant count below is worked out from the id, so it
        // stays the same between reads: with 12 places it is id % 5, and 246067703 gives 3. With 1
        // place max() keeps the divisor at 2, and without a limit it is id % 7.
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

// The lessons generated for from..to as the timetable has them, before any
// change of the run (extra lessons included).
QList<QJsonObject> generatedLessons(const CalendarState& s, const QDate& from, const QDate& to) {
    QList<QJsonObject> out;
    // Lessons of edited courses are left out: the timetable would give them at their old days and
    // hours, next to the new ones.
    for (const QJsonObject& l : trainer_demo::gymLessons(worldOf(s), from, to))
        if (!s.edited.contains(l.value("course_id").toString())) out.append(l);  // generated again below
    const QList<QJsonObject> courses = coursesOf(s, QString());
    // The row is the position in coursesOf: timetable courses first, then those made in the run. A
    // new course therefore takes the next row and shifts no other.
    for (int row = 0; row < courses.size(); ++row) {
        const QJsonObject& c = courses.at(row);
        // starts_on is written by the route that creates a course, so it tells run-made courses
        // from untouched timetable ones, whose lessons are in the list already.
        if (!s.edited.contains(c.value("id").toString()) && !c.contains("starts_on")) continue;
        out.append(lessonsOfCourse(c, row, from, to));
    }
    for (const QJsonObject& l : s.extras) {
        // Extras are matched by the day they were created for; a later move is applied in
        // current(), as for the generated lessons.
        const QDate day = QDate::fromString(l.value("date").toString(), Qt::ISODate);
        if (day >= from && day <= to) out.append(l);
    }
    return out;
}

// The lesson as the run has it now, or none when it was cancelled (alone,
// with its later dates or with its course) or its course is refused.
std::optional<QJsonObject> current(const CalendarState& s, QJsonObject lesson, const QHash<QString, QJsonObject>& courses) {
    const qint64 id = lesson.value("id").toInteger();
    const QString courseId = lesson.value("course_id").toString();
    if (s.deleted.contains(id) || s.deletedCourses.contains(courseId)) return std::nullopt;
    const auto course = courses.constFind(courseId);
    // A lesson whose course is unknown is hidden as well. Pending courses pass, so their lessons
    // show with course_status "pending".
    if (course == courses.constEnd() || course->value("status") == QLatin1String("rejected")) return std::nullopt;
    lesson.insert("course_status", course->value("status"));
    // Read before a move overwrites the date. The cut goes by this day, so a lesson from after the
    // cut does not come back by having been moved earlier, and one from before it stays even when
    // moved past it.
    const QDate originalDay = QDate::fromString(lesson.value("date").toString(), Qt::ISODate);
    if (const auto cut = s.cancelledFrom.constFind(courseId); cut != s.cancelledFrom.constEnd() && originalDay >= *cut)
        return std::nullopt;
    if (const auto moved = s.moves.constFind(id); moved != s.moves.constEnd()) {
        lesson.insert("date", moved->date.toString(Qt::ISODate));
        lesson.insert("start_time", moved->time);
        // The end is worked out again from the new start: a 60-minute lesson moved to 18:30 ends
        // at 19:30.
        lesson.insert("end_time", addMinutes(moved->time, lesson.value("duration").toInt(60)));
    }
    // Changes the trainer of this one lesson; the course and its other dates keep theirs.
    if (const auto trainer = s.trainerOf.constFind(id); trainer != s.trainerOf.constEnd()) {
        lesson.insert("trainer_id", *trainer);
        lesson.insert("trainer_name", trainerNameOf(s, *trainer));
    }
    // Lessons of the days gone by have been held.
    const QDate day = QDate::fromString(lesson.value("date").toString(), Qt::ISODate);
    // Uses the day after any move, so a lesson moved back to yesterday counts as held. Today's
    // lessons do not, whatever their hour.
    if (day < core::currentDate()) lesson.insert("completed", true);
    // Comes last, so that what was reported on completion wins over the generated values.
    if (const auto done = s.completed.constFind(id); done != s.completed.constEnd()) {
        lesson.insert("completed", true);
        for (auto it = done->begin(); it != done->end(); ++it) lesson.insert(it.key(), it.value());
    }
    return lesson;
}

// Generates, applies the changes, then filters by the resulting day. The second pass is needed
// because a lesson moved into the period was generated on a day outside it, where the first pass
// does not look.
QList<QJsonObject> lessonsOf(const CalendarState& s, const QDate& from, const QDate& to) {
    const QHash<QString, QJsonObject> courses = courseIndex(s);
    QList<QJsonObject> out;
    QSet<qint64> seen;
    // Shared by both passes. An id is marked as seen only when its lesson is kept, which stops the
    // second pass from adding it again.
    const auto take = [&](const QJsonObject& raw) {
        const qint64 id = raw.value("id").toInteger();
        if (seen.contains(id)) return;
        const auto now = current(s, raw, courses);
        if (!now) return;
        const QDate day = QDate::fromString(now->value("date").toString(), Qt::ISODate);
        // Drops lessons generated inside the period but moved out of it.
        if (day < from || day > to) return;
        seen.insert(id);
        out.append(*now);
    };
    for (const QJsonObject& l : generatedLessons(s, from, to)) take(l);
    // Lessons moved here from days outside the period.
    for (auto it = s.moves.constBegin(); it != s.moves.constEnd(); ++it) {
        if (it->date < from || it->date > to || seen.contains(it.key())) continue;
        // Only the original day is generated again. A lesson of 2025-01-01 moved to 2025-01-10,
        // asked for with the week from 2025-01-06, is found by generating 2025-01-01 alone.
        const QDate original = lessonDayOf(s, it.key());
        for (const QJsonObject& l : generatedLessons(s, original, original))
            if (l.value("id").toInteger() == it.key()) take(l);
    }
    std::stable_sort(out.begin(), out.end(), [](const QJsonObject& a, const QJsonObject& b) {
        // Both texts have a fixed width, so joined they sort by time: "2025-01-0109:00" comes
        // before "2025-01-0118:30". Lessons at the same moment keep the order in which they were
        // gathered.
        return a.value("date").toString() + a.value("start_time").toString() < b.value("date").toString() + b.value("start_time").toString();
    });
    return out;
}

// The lesson of an id as the run has it now (wherever it was moved), or none.
std::optional<QJsonObject> lessonById(const CalendarState& s, qint64 id) {
    // In applyEdits an id text that is no number turns into 0, so it ends here as a lesson not
    // found.
    if (id <= 0) return std::nullopt;
    // One day is enough to generate, however far the lesson was moved since; current() then gives
    // its present date, hour and trainer.
    const QDate original = lessonDayOf(s, id);
    if (!original.isValid()) return std::nullopt;
    const QHash<QString, QJsonObject> courses = courseIndex(s);
    for (const QJsonObject& l : generatedLessons(s, original, original))
        if (l.value("id").toInteger() == id) return current(s, l, courses);
    return std::nullopt;
}

std::optional<QJsonObject> lessonById(const CalendarState& s, const QString& idText) {
    // Route parameters arrive as text. One that is not a whole number gives none, which the
    // handlers answer with 404.
    bool ok = false;
    const qint64 id = idText.toLongLong(&ok);
    return ok ? lessonById(s, id) : std::nullopt;
}

QJsonArray arrayOf(const QList<QJsonObject>& items) {
    QJsonArray out;
    for (const QJsonObject& o : items) out.append(o);
    return out;
}

// The course of an id as the viewer may act on it; none when unknown.
std::optional<QJsonObject> courseFor(const CalendarState& s, const GymCall& call, const QString& id) {
    // Reads call.account without a check, so demoGym has to have passed before.
    for (const QJsonObject& c : coursesOf(s, call.account->userId, manages(s, call)))
        if (c.value("id").toString() == id) return c;
    return std::nullopt;
}

// Whether the caller may change a lesson: a manager any, a trainer the
// lessons of the own courses and those given to them.
bool mayChangeLesson(const CalendarState& s, const GymCall& call, const QJsonObject& lesson) {
    if (manages(s, call)) return true;
    // A trainer who was given this lesson may change it even when the course belongs to someone
    // else.
    if (call.account->role == QLatin1String("trainer") && lesson.value("trainer_id").toString() == call.account->userId) return true;
    // Otherwise the course decides. After a reassignment the lesson's trainer is another person,
    // and the course's owner still keeps the right to change it.
    for (const QJsonObject& c : coursesOf(s, call.account->userId))
        if (c.value("id") == lesson.value("course_id")) return c.value("is_owner").toBool();
    return false;
}

// The first lesson of the trainer overlapping start..start+minutes on the
// day, other than `except`; none when the hour is free.
std::optional<QJsonObject> trainerClash(const CalendarState& s, const QString& trainerId, const QDate& day, int start, int minutes,
                                        const QSet<qint64>& except) {
    // Compares with the lessons as they stand now, moves and reassignments included, so edits made
    // earlier in the same request count.
    for (const QJsonObject& l : lessonsOf(s, day, day)) {
        if (except.contains(l.value("id").toInteger()) || l.value("trainer_id").toString() != trainerId) continue;
        const int otherStart = minutesOf(l.value("start_time").toString());
        const int otherLength = l.value("duration").toInt(60);
        // The end is not part of a lesson, so 10:00 to 11:00 and 11:00 to 12:00 do not clash. A
        // 60-minute lesson at 10:30 does clash with the first: 630 < 660 and 600 < 690.
        if (start < otherStart + otherLength && otherStart < start + minutes) return l;
    }
    return std::nullopt;
}

QJsonObject bundleOf(const CalendarState& s, const GymCall& call, const QDate& from, const QDate& to) {
    // Callers outside the demo gym get the same answer with empty lists and zero figures, not an
    // error.
    const bool demo = demoGym(call);
    // Only a trainer is passed on as viewer; for the owner and the desk is_owner follows from
    // manages().
    const QString viewer = call.account && call.account->role == QLatin1String("trainer") ? call.account->userId : QString();
    const QList<QJsonObject> courses = demo ? coursesOf(s, viewer, manages(s, call)) : QList<QJsonObject>();
    const QList<QJsonObject> lessons = demo ? lessonsOf(s, from, to) : QList<QJsonObject>();
    int active = 0;
    for (const QJsonObject& c : courses)
        if (c.value("status") == QLatin1String("active")) ++active;
    // The week's figures: the week of the period's first Monday.
    const QDate weekStart = from.isValid() ? from.addDays(1 - from.dayOfWeek()) : from;
    // weekStart steps back to a Monday: a period from Wednesday 2025-01-01 gives the week from
    // 2024-12-30. Lessons before the period are not loaded, so those first two days add nothing to
    // the sums.
    int sessions = 0, enrolled = 0, capacity = 0;
    for (const QJsonObject& l : lessons) {
        const QDate day = QDate::fromString(l.value("date").toString(), Qt::ISODate);
        if (!weekStart.isValid() || day < weekStart || day > weekStart.addDays(6)) continue;
        ++sessions;
        enrolled += l.value("participant_count").toInt();
        capacity += l.value("max_capacity").toInt();
    }
    // Fixed hours, one entry for each day from 0 to 6: long days up to 4, a short one on 5, and 6
    // closed with null times.
    QJsonArray hours;
    for (int day = 0; day < 7; ++day) {
        if (day == 6) {
            hours.append(QJsonObject{{"day", day}, {"closed", true}, {"open", QJsonValue::Null}, {"close", QJsonValue::Null}});
        } else {
            hours.append(QJsonObject{{"day", day}, {"closed", false}, {"open", day == 5 ? "09:00" : "07:00"},
                                     {"close", day == 5 ? "14:00" : "22:00"}});
        }
    }
    // The fill rate is a whole percent, rounded down: 7 people on 24 places give 29. Without any
    // counted places it is 0, which also avoids a division by zero. total_courses counts active
    // courses, while the list carries the pending and rejected ones too.
    return {{"overview", QJsonObject{{"total_courses", active},
                                     {"sessions_this_week", sessions},
                                     {"enrollments_this_week", enrolled},
                                     {"fill_rate_percent", capacity ? enrolled * 100 / capacity : 0}}},
            {"lessons", arrayOf(lessons)},
            {"courses", arrayOf(courses)},
            {"gym_opening_hours", hours}};
}

// The people booked on a lesson: the booked places, with who came and who
// did not once it was held, who still has to reconfirm a moved lesson, and
// the waiting list of a full one.
QJsonArray attendeesOf(const CalendarState& s, const QJsonObject& lesson) {
    static const char* const names[] = {"Giulia Ferrari", "Luca Romano",   "Francesca Ricci", "Alessandro Bruno", "Martina Gallo",
                                        "Matteo Costa",   "Chiara Fontana", "Lorenzo Rizzo",  "Sofia Lombardi",  "Andrea Moretti",
                                        "Elisa Barbieri", "Simone Greco",  "Valentina Conti", "Federico Mancini", "Alice Marino",
                                        "Davide Villa",   "Sara Caruso",   "Riccardo Leone",  "Beatrice Serra",  "Tommaso Longo",
                                        "Anna De Luca",   "Gabriele Mariani", "Irene Santoro", "Pietro Vitale",  "Camilla Colombo"};
    // Taken from the array, so names can be added without touching the index arithmetic. The step
    // of 7 below needs a count that 7 does not divide, or names repeat early.
    constexpr int kNames = int(sizeof(names) / sizeof(names[0]));
    const qint64 id = lesson.value("id").toInteger();
    const int booked = lesson.value("participant_count").toInt();
    const int capacity = lesson.value("max_capacity").toInt();
    // current() has already set completed for past days, so this covers reported lessons and those
    // that simply lie in the past.
    const bool held = lesson.value("completed").toBool();
    const bool moved = s.reconfirm.contains(id);
    // Seeded by the lesson's id, so the same lesson shows the same people on each request. The
    // modulo keeps the last five digits, which fit 32 bits however long the id is.
    trainer_demo::DemoRng rng(quint32(id % 100000));
    const int first = rng.below(kNames);
    QJsonArray out;
    // Bookings start at 20:15 three days before the lesson's present day and follow half an hour
    // apart, so the third one is at 21:15.
    const QDateTime booking(QDate::fromString(lesson.value("date").toString(), Qt::ISODate).addDays(-3), QTime(20, 15));
    for (int i = 0; i < booked; ++i) {
        // Steps of 7 through 25 names: starting at 20, the next are 2, 9 and 16. The first 25
        // people all differ, and the 26th has the first name again.
        const QString name = QString::fromUtf8(names[(first + i * 7) % kNames]);
        QJsonObject a{{"id", QStringLiteral("att-%1-%2").arg(id).arg(i)},
                      {"name", name},
                      {"username", name.toLower().replace(QLatin1Char(' '), QLatin1Char('.'))},
                      {"profile_picture", QJsonValue::Null},
                      {"status", held ? (rng.chance(85) ? "attended" : "no_show") : "confirmed"},
                      {"booked_at", booking.addSecs(i * 1800).toString(Qt::ISODate)}};
        // Reconfirming matters only until the lesson is held; after that the status says who came.
        if (!held && moved) {
            // Positions 0, 3, 6 and so on still have to answer. The others did so two days after
            // the first booking time, ten minutes apart.
            const bool pending = i % 3 == 0;
            a.insert("reconfirm_pending", pending);
            if (!pending) a.insert("reconfirmed_at", booking.addDays(2).addSecs(i * 600).toString(Qt::ISODate));
        }
        out.append(a);
    }
    // Two people wait for a full lesson that is still to come. Without a limit capacity is 0 and
    // nobody waits.
    if (!held && capacity > 0 && booked >= capacity) {
        for (int i = 0; i < 2; ++i) {
            const QString name = QString::fromUtf8(names[(first + (booked + i) * 7 + 3) % kNames]);
            out.append(QJsonObject{{"id", QStringLiteral("att-%1-w%2").arg(id).arg(i)},
                                   {"name", name},
                                   {"profile_picture", QJsonValue::Null},
                                   {"status", "waiting"},
                                   {"waitlist_position", i + 1}});
        }
    }
    return out;
}

// Why a course body is refused, or an empty text.
QString courseBodyError(const QJsonObject& body) {
    // The checks stop at the first problem, so a body with several reports one. The callers turn a
    // text into a 422 answer.
    if (body.value("name").toString().trimmed().isEmpty()) return QStringLiteral("Il nome del corso è obbligatorio");
    if (!hhmmPattern().match(body.value("time_slot").toString()).hasMatch()) return QStringLiteral("Orario di inizio non valido");
    // toInt() gives 0 for a missing value and for one that is not whole, such as 45.5, so both
    // fall below 15. The bounds 15 and 240 themselves pass.
    const int duration = body.value("duration").toInt();
    if (!body.value("duration").isDouble() || duration < 15 || duration > 240) return QStringLiteral("Durata non valida");
    if (!body.value("days_of_week").isArray()) return QStringLiteral("Giorni della settimana non validi");
    // An empty list passes; lessonsOfCourse then finds no matching day and makes no lessons.
    for (const QJsonValue& d : body.value("days_of_week").toArray())
        if (!d.isDouble() || d.toInt() < 0 || d.toInt() > 6) return QStringLiteral("Giorni della settimana non validi");
    // Null and missing both mean no limit. A number has to be whole and at least 1, because the
    // lesson code reads 0 as no limit.
    const QJsonValue capacity = body.value("max_capacity");
    if (!capacity.isNull() && !capacity.isUndefined() && (!capacity.isDouble() || capacity.toInt() < 1))
        return QStringLiteral("Numero di posti non valido");
    // The end is optional: missing, null and empty all read as an empty text and leave the course
    // without a last day.
    const QString end = body.value("recurrence_end_date").toString();
    if (!end.isEmpty() && !QDate::fromString(end, Qt::ISODate).isValid()) return QStringLiteral("Data di fine non valida");
    return {};
}

// The stored form of a course body: the trainer and room names filled in.
// A new course without a trainer is its creator's; an edit without one keeps
// the course's trainer, and one without a room keeps its room.
QJsonObject storedCourse(const CalendarState& s, QJsonObject body, const GymCall& call, bool creating) {
    const QString trainerId = body.value("trainer_id").toString();
    if (!trainerId.isEmpty()) {
        body.insert("trainer_name", trainerId == call.account->userId ? call.account->fullName() : trainerNameOf(s, trainerId));
    } else if (creating) {
        body.insert("trainer_id", call.account->userId);
        body.insert("trainer_name", call.account->fullName());
    } else {
        // An empty trainer_id is taken out and not stored: the callers lay this body over the
        // course, and an empty value would wipe the trainer.
        body.remove("trainer_id");
    }
    // Missing and empty differ: without the key the course's room stays, while an empty value
    // clears it and sets the name to null.
    if (body.contains("facility_id")) {
        const QString facility = body.value("facility_id").toString();
        body.insert("facility_name", facility.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(facilityNameOf(s, facility)));
    }
    return body;
}

// --- edits of the owner's edit mode ------------------------------------------------------

struct EditOutcome {
    // Edits that took effect on the lesson they name.
    int applied = 0;
    // Later dates changed along with them because the request asked to repeat.
    int repeated = 0;
    // What was left unchanged, with the reason: not_found, invalid or conflict. Conflicts also
    // carry the date.
    QJsonArray skipped;
};

// One change of one lesson (a move by a number of days to an hour, a
// cancellation, another trainer); false when the hour is taken.
bool applyOne(CalendarState& s, const QJsonObject& lesson, const QString& action, int dayShift, const QString& time,
              const QString& trainerId) {
    // Changes nothing when it returns false, as each clash check comes before the write. The
    // caller can list the lesson as skipped and go on.
    const qint64 id = lesson.value("id").toInteger();
    if (action == QLatin1String("cancel")) {
        s.deleted.insert(id);
        return true;
    }
    const QDate day = QDate::fromString(lesson.value("date").toString(), Qt::ISODate);
    const int minutes = lesson.value("duration").toInt(60);
    if (action == QLatin1String("move")) {
        // The shift counts from the day this lesson is on now, so a shift of 1 takes a Monday
        // lesson to Tuesday in each repeated week.
        const QDate target = day.addDays(dayShift);
        // The lesson itself is left out of the check, or moving 60 minutes from 10:00 to 10:30
        // would clash with its own old hour.
        if (trainerClash(s, lesson.value("trainer_id").toString(), target, minutesOf(time), minutes, {id})) return false;
        s.moves.insert(id, LessonMove{target, time});
        s.reconfirm.insert(id);
        return true;
    }
    // Day and hour stay, so what can stand in the way is a lesson the new trainer already has.
    if (trainerClash(s, trainerId, day, minutesOf(lesson.value("start_time").toString()), minutes, {id})) return false;
    s.trainerOf.insert(id, trainerId);
    return true;
}

EditOutcome applyEdits(CalendarState& s, const QJsonObject& body) {
    EditOutcome out;
    const bool forever = body.value("repeat_forever").toBool();
    const int repeatDays = body.value("repeat_days").toInt();
    const QDate repeatUntil = QDate::fromString(body.value("repeat_until").toString(), Qt::ISODate);
    for (const QJsonValue& v : body.value("edits").toArray()) {
        const QJsonObject edit = v.toObject();
        const QJsonValue idValue = edit.value("lesson_id");
        // The id may come as a number or as text.
        const qint64 id = idValue.isDouble() ? idValue.toInteger() : idValue.toString().toLongLong();
        // Looked up inside the loop, so an edit sees what the ones before it did: a cancellation
        // can free the hour the next edit moves into.
        const auto lesson = lessonById(s, id);
        const QString action = edit.value("action").toString();
        const QString time = edit.value("time").toString();
        const QDate date = QDate::fromString(edit.value("date").toString(), Qt::ISODate);
        const QString trainer = edit.value("trainer_id").toString();
        // A cancellation needs no more fields, a move needs a real date and an HH:MM time, a
        // reassignment a trainer. An unknown action is invalid.
        const bool valid = (action == QLatin1String("cancel")) ||
                           (action == QLatin1String("move") && date.isValid() && hhmmPattern().match(time).hasMatch()) ||
                           (action == QLatin1String("reassign") && !trainer.isEmpty());
        if (!lesson || !valid) {
            // The id goes back as it was sent, number or text, so the caller can match it. A
            // lesson that is not there is reported as not_found even when the edit is invalid too.
            out.skipped.append(QJsonObject{{"lesson_id", idValue}, {"reason", lesson ? "invalid" : "not_found"}});
            continue;
        }
        const QDate day = QDate::fromString(lesson->value("date").toString(), Qt::ISODate);
        // The target date becomes a distance that the later dates can share: from Monday
        // 2025-01-06 to Wednesday 2025-01-08 is 2.
        const int shift = action == QLatin1String("move") ? int(day.daysTo(date)) : 0;
        // A clash on this date is listed, yet the later dates are still tried, since one week may
        // be taken and the next free.
        if (applyOne(s, *lesson, action, shift, time, trainer)) ++out.applied;
        else out.skipped.append(QJsonObject{{"lesson_id", idValue}, {"date", day.toString(Qt::ISODate)}, {"reason", "conflict"}});
        // The same change on the later dates of a weekly course.
        if (!lesson->value("is_recurring").toBool() || (!forever && repeatDays <= 0 && !repeatUntil.isValid())) continue;
        // repeat_forever goes before repeat_days, and that before repeat_until. Forever means 364
        // days, so 52 more weeks; repeat_days of 21 gives three, at 7, 14 and 21 days. The last
        // day is included.
        const QDate last = forever ? day.addDays(364) : (repeatDays > 0 ? day.addDays(repeatDays) : repeatUntil);
        const QString courseId = lesson->value("course_id").toString();
        // The lesson was read before applyOne, so this is still the old hour, the one its later
        // dates have.
        const QString start = lesson->value("start_time").toString();
        for (QDate later = day.addDays(7); later <= last; later = later.addDays(7)) {
            // lessonsOf returns a finished list, so applyOne can change the state inside this loop
            // without disturbing it. The hour is compared too, as a course may have another lesson
            // that day.
            for (const QJsonObject& other : lessonsOf(s, later, later)) {
                if (other.value("course_id").toString() != courseId || other.value("start_time").toString() != start) continue;
                if (applyOne(s, other, action, shift, time, trainer)) ++out.repeated;
                else out.skipped.append(QJsonObject{{"lesson_id", other.value("id")}, {"date", later.toString(Qt::ISODate)}, {"reason", "conflict"}});
            }
        }
    }
    return out;
}

// Creates the one state the routes share. The handlers hold a shared_ptr to it, so it lives as
// long as they do, and each gym set up here starts without changes.
void addRoutes(FakeGym& gym) {
    auto state = std::make_shared<CalendarState>();
    state->gym = &gym;
    // A course made in the run: active at once when the owner or the desk made
    // it, waiting for the owner when a trainer did; its lessons start today.
    gym.route("POST", "/api/trainer/courses", [state](const GymCall& call) {
        // Passing demoGym also proves that call.account is set; the lines below use it without
        // asking again.
        if (!demoGym(call)) return Reply::detail(403, QStringLiteral("Non autorizzato"));
        const QJsonObject body = call.request.jsonObject();
        if (const QString error = courseBodyError(body); !error.isEmpty()) return Reply::detail(422, error);
        QJsonObject course = storedCourse(*state, body, call, true);
        const QString role = call.account->role;
        // The fields from here to starts_on are set after the body was taken over, so values the
        // caller sent under these names are overwritten.
        course.insert("id", QStringLiteral("c-run-%1").arg(state->nextId++));
        course.insert("status", role == QLatin1String("trainer") ? "pending" : "active");
        course.insert("created_by", call.account->userId);
        course.insert("starts_on", core::currentDate().toString(Qt::ISODate));
        state->added.append(course);
        // is_owner goes into the reply alone; coursesOf works it out for each viewer.
        QJsonObject reply = course;
        reply.insert("is_owner", true);
        return Reply::json(reply, 201);
    });
    gym.route("PUT", "/api/trainer/courses/:id", [state](const GymCall& call) {
        if (!demoGym(call)) return Reply::detail(403, QStringLiteral("Non autorizzato"));
        const QJsonObject body = call.request.jsonObject();
        if (const QString error = courseBodyError(body); !error.isEmpty()) return Reply::detail(422, error);
        const QString id = call.param("id");
        // Run-made courses are changed in place through the reference, so they need no entry in
        // edited.
        for (QJsonObject& c : state->added) {
            if (c.value("id").toString() != id) continue;
            if (!manages(*state, call) && c.value("created_by").toString() != call.account->userId)
                return Reply::detail(403, QStringLiteral("Puoi modificare solo i tuoi corsi"));
            const QJsonObject stored = storedCourse(*state, body, call, false);
            for (auto k = stored.begin(); k != stored.end(); ++k) c.insert(k.key(), k.value());
            return Reply::json(c);
        }
        // Timetable courses are built anew on each call and cannot be changed in place, so their
        // edit goes into edited and is laid over on later reads.
        for (const QJsonObject& c : trainer_demo::gymCourses(worldOf(*state), call.account->userId)) {
            if (c.value("id").toString() != id) continue;
            if (!manages(*state, call) && !c.value("is_owner").toBool()) return Reply::detail(403, QStringLiteral("Puoi modificare solo i tuoi corsi"));
            const QJsonObject stored = storedCourse(*state, body, call, false);
            state->edited.insert(id, stored);
            QJsonObject now = c;
            for (auto k = stored.begin(); k != stored.end(); ++k) now.insert(k.key(), k.value());
            return Reply::json(now);
        }
        return Reply::detail(404, QStringLiteral("Corso non trovato"));
    });
    // The whole course, its weekly schedule and every lesson.
    gym.route("DELETE", "/api/trainer/courses/:id", [state](const GymCall& call) {
        if (!demoGym(call)) return Reply::detail(403, QStringLiteral("Non autorizzato"));
        const auto course = courseFor(*state, call, call.param("id"));
        if (!course) return Reply::detail(404, QStringLiteral("Corso non trovato"));
        if (!course->value("is_owner").toBool()) return Reply::detail(403, QStringLiteral("Puoi eliminare solo i tuoi corsi"));
        // Only the id is recorded; current() then drops the course's lessons, extras among them.
        state->deletedCourses.insert(call.param("id"));
        return Reply::empty();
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
        // 57 days in all, within the 63 that lessonsOfCourse covers in one call.
        for (QJsonObject l : lessonsOf(*state, today.addDays(-28), today.addDays(28))) {
            if (l.value("course_id").toString() != call.param("id")) continue;
            // The same hour under a second key, next to start_time.
            l.insert("time", l.value("start_time"));
            out.append(l);
        }
        return Reply::json(out);
    });
    gym.route("GET", "/api/trainer/courses/lessons/:id/attendees", [state](const GymCall& call) {
        if (!demoGym(call)) return Reply::detail(403, QStringLiteral("Non autorizzato"));
        const auto lesson = lessonById(*state, call.param("id"));
        if (!lesson) return Reply::detail(404, QStringLiteral("Lezione non trovata"));
        return Reply::json(attendeesOf(*state, *lesson));
    });
    gym.route("POST", "/api/trainer/courses/lessons/:id/complete", [state](const GymCall& call) {
        if (!demoGym(call)) return Reply::detail(403, QStringLiteral("Non autorizzato"));
        const auto lesson = lessonById(*state, call.param("id"));
        if (!lesson) return Reply::detail(404, QStringLiteral("Lezione non trovata"));
        if (!mayChangeLesson(*state, call, *lesson)) return Reply::detail(403, QStringLiteral("Puoi completare solo le lezioni dei tuoi corsi"));
        const QJsonObject body = call.request.jsonObject();
        const int engagement = body.value("engagement_level").toInt();
        // A missing level reads as 0 and is refused too, so this field has to be sent; the count
        // and the notes may be left out.
        if (engagement < 1 || engagement > 5) return Reply::detail(422, QStringLiteral("Engagement fuori scala (1-5)"));
        if (body.contains("attendee_count") && !body.value("attendee_count").isDouble())
            return Reply::detail(422, QStringLiteral("Il numero di partecipanti non è valido"));
        // Only fields that were sent are stored, because current() copies each stored key over the
        // lesson. A second completion replaces the whole record.
        QJsonObject done{{"engagement_level", engagement}};
        if (body.contains("attendee_count")) done.insert("attendee_count", body.value("attendee_count").toInt());
        if (body.contains("notes")) done.insert("notes", body.value("notes"));
        state->completed.insert(lesson->value("id").toInteger(), done);
        // Read again, so the answer shows the lesson as later reads will. It is still found,
        // because completing a lesson does not hide it.
        return Reply::json(*lessonById(*state, lesson->value("id").toInteger()));
    });
    gym.route("PATCH", "/api/trainer/courses/lessons/:id", [state](const GymCall& call) {
        if (!demoGym(call)) return Reply::detail(403, QStringLiteral("Non autorizzato"));
        const auto lesson = lessonById(*state, call.param("id"));
        if (!lesson) return Reply::detail(404, QStringLiteral("Lezione non trovata"));
        if (!mayChangeLesson(*state, call, *lesson)) return Reply::detail(403, QStringLiteral("Puoi spostare solo le lezioni dei tuoi corsi"));
        const QString time = call.request.jsonObject().value("time").toString();
        if (!hhmmPattern().match(time).hasMatch()) return Reply::detail(422, QStringLiteral("Orario non valido"));
        // Past lessons count as completed, so they are refused here as well.
        if (lesson->value("completed").toBool()) return Reply::detail(409, QStringLiteral("La lezione è già stata completata"));
        const qint64 id = lesson->value("id").toInteger();
        // Only the hour changes. The date is the lesson's present one, so an earlier move to
        // another day is kept.
        state->moves.insert(id, LessonMove{QDate::fromString(lesson->value("date").toString(), Qt::ISODate), time});
        // attendeesOf reads this mark and shows some of the people as still to reconfirm.
        state->reconfirm.insert(id);
        return Reply::json(*lessonById(*state, id));
    });
    gym.route("DELETE", "/api/trainer/courses/lessons/:id", [state](const GymCall& call) {
        if (!demoGym(call)) return Reply::detail(403, QStringLiteral("Non autorizzato"));
        const auto lesson = lessonById(*state, call.param("id"));
        if (!lesson) return Reply::detail(404, QStringLiteral("Lezione non trovata"));
        // Another trainer's lesson stays: a trainer deletes only the own courses' lessons.
        if (!mayChangeLesson(*state, call, *lesson)) return Reply::detail(403, QStringLiteral("Puoi eliminare solo le lezioni dei tuoi corsi"));
        state->deleted.insert(lesson->value("id").toInteger());
        return Reply::empty();
    });
    // One lesson cancelled: its people are told (the count says how many).
    gym.route("POST", "/api/trainer/courses/lessons/:id/cancel", [state](const GymCall& call) {
        if (!demoGym(call)) return Reply::detail(403, QStringLiteral("Non autorizzato"));
        const auto lesson = lessonById(*state, call.param("id"));
        if (!lesson) return Reply::detail(404, QStringLiteral("Lezione non trovata"));
        // The course itself has to be the caller's: being given this one lesson, which is enough
        // for mayChangeLesson, is not enough here.
        const auto course = courseFor(*state, call, lesson->value("course_id").toString());
        if (!course || !course->value("is_owner").toBool()) return Reply::detail(403, QStringLiteral("Puoi cancellare solo le lezioni dei tuoi corsi"));
        if (lesson->value("completed").toBool()) return Reply::detail(409, QStringLiteral("La lezione si è già svolta"));
        state->deleted.insert(lesson->value("id").toInteger());
        // Taken from the copy read before the cancellation; lessonById gives none from now on.
        return Reply::json(QJsonObject{{"cancelled", true}, {"notified", lesson->value("participant_count")}});
    });
    // This lesson and every later one of the course.
    gym.route("POST", "/api/trainer/courses/:id/cancel-future", [state](const GymCall& call) {
        if (!demoGym(call)) return Reply::detail(403, QStringLiteral("Non autorizzato"));
        const auto course = courseFor(*state, call, call.param("id"));
        if (!course) return Reply::detail(404, QStringLiteral("Corso non trovato"));
        if (!course->value("is_owner").toBool()) return Reply::detail(403, QStringLiteral("Puoi cancellare solo le lezioni dei tuoi corsi"));
        const QDate from = QDate::fromString(call.request.jsonObject().value("from_date").toString(), Qt::ISODate);
        if (!from.isValid()) return Reply::detail(422, QStringLiteral("Data non valida"));
        // Counted before the cut is stored, as lessonsOf no longer returns these lessons
        // afterwards. The count covers 63 days, while the cut has no end.
        int cancelled = 0;
        for (const QJsonObject& l : lessonsOf(*state, from, from.addDays(62)))
            if (l.value("course_id").toString() == call.param("id")) ++cancelled;
        const auto was = state->cancelledFrom.constFind(call.param("id"));
        // The earlier cut wins: after one from 10 March, another from 20 March leaves 10 March in
        // place, so no cancelled lesson returns.
        state->cancelledFrom.insert(call.param("id"), was == state->cancelledFrom.constEnd() ? from : std::min(*was, from));
        return Reply::json(QJsonObject{{"cancelled", cancelled}});
    });
    // An extra lesson of a course on a free hour.
    gym.route("POST", "/api/trainer/courses/:id/schedule", [state](const GymCall& call) {
        if (!demoGym(call)) return Reply::detail(403, QStringLiteral("Non autorizzato"));
        const auto course = courseFor(*state, call, call.param("id"));
        if (!course) return Reply::detail(404, QStringLiteral("Corso non trovato"));
        if (!course->value("is_owner").toBool()) return Reply::detail(403, QStringLiteral("Puoi programmare lezioni solo dei tuoi corsi"));
        // current() hides the lessons of a rejected course, so an extra one would be stored
        // without showing up.
        if (course->value("status") == QLatin1String("rejected")) return Reply::detail(409, QStringLiteral("Il corso non è stato approvato"));
        const QJsonObject body = call.request.jsonObject();
        const QDate day = QDate::fromString(body.value("date").toString(), Qt::ISODate);
        const QString time = body.value("time").toString();
        const int minutes = body.value("duration").toInt();
        if (!day.isValid()) return Reply::detail(422, QStringLiteral("Data non valida: usa il formato AAAA-MM-GG"));
        if (!hhmmPattern().match(time).hasMatch()) return Reply::detail(422, QStringLiteral("Orario non valido: usa il formato HH:MM"));
        if (!body.value("duration").isDouble() || minutes < 15 || minutes > 240)
            return Reply::detail(422, QStringLiteral("Durata non valida (da 15 a 240 minuti)"));
        // Day and hour are compared together: earlier today is refused, later today passes.
        if (QDateTime(day, QTime::fromString(time, QStringLiteral("HH:mm"))) < core::currentDateTime())
            return Reply::detail(422, QStringLiteral("Non puoi programmare una lezione nel passato"));
        if (const auto taken = trainerClash(*state, course->value("trainer_id").toString(), day, minutesOf(time), minutes, {}))
            return Reply::detail(409, QStringLiteral("Il trainer ha già «%1» a quell'ora").arg(taken->value("course_name").toString()));
        // Counts extras by the day they were created for, cancelled and moved ones included. The
        // number grows with each new extra, so no two of a day share an id.
        int onDay = 0;
        for (const QJsonObject& l : state->extras)
            if (l.value("date").toString() == day.toString(Qt::ISODate)) ++onDay;
        // Extras take the last two digits from 60 to 98: the third on 2025-01-01 is 246067700 + 62
        // = 246067762. The limit keeps them below 100, where the next day's ids would begin.
        if (onDay >= 39) return Reply::detail(409, QStringLiteral("Troppe lezioni extra in questo giorno"));
        const QJsonValue capacity = course->value("max_capacity");
        // Name, trainer and room are copied now, so a later edit of the course does not reach this
        // lesson; only course_status is refreshed on reading. With is_recurring false, applyEdits
        // does not repeat a change of it.
        QJsonObject lesson{{"id", day.toJulianDay() * 100 + 60 + onDay},
                           {"course_id", course->value("id")},
                           {"course_name", course->value("name")},
                           {"course_type", course->value("course_type")},
                           {"course_status", course->value("status")},
                           {"date", day.toString(Qt::ISODate)},
                           {"start_time", time},
                           {"end_time", addMinutes(time, minutes)},
                           {"duration", minutes},
                           {"max_capacity", capacity.isDouble() ? capacity : QJsonValue(QJsonValue::Null)},
                           {"participant_count", 0},
                           {"trainer_id", course->value("trainer_id")},
                           {"trainer_name", course->value("trainer_name")},
                           {"facility_id", course->value("facility_id")},
                           {"facility_name", course->value("facility_name")},
                           {"completed", false},
                           {"is_recurring", false}};
        state->extras.append(lesson);
        return Reply::json(lesson, 201);
    });
    // The owner's decision on a course a trainer made.
    const auto decide = [state](bool approve) {
        // approve is fixed when the route is registered, so one handler body serves both
        // decisions.
        return [state, approve](const GymCall& call) {
            if (!demoGym(call) || !isOwner(call)) return Reply::detail(403, QStringLiteral("Solo il titolare approva i corsi"));
            const auto course = courseFor(*state, call, call.param("id"));
            if (!course) return Reply::detail(404, QStringLiteral("Corso non trovato"));
            // A decided course gets 409 here; a rejected one has to be resubmitted before it can
            // be decided again.
            if (course->value("status") != QLatin1String("pending"))
                return Reply::detail(409, QStringLiteral("Il corso non è in attesa di approvazione"));
            QJsonObject decision{{"status", approve ? "active" : "rejected"}};
            if (!approve) {
                const QJsonValue note = call.request.jsonObject().value("note");
                // The note is optional: one made only of spaces is dropped, and the rejection goes
                // through without it.
                if (note.isString() && !note.toString().trimmed().isEmpty()) decision.insert("review_note", note.toString().trimmed());
            }
            state->review.insert(call.param("id"), decision);
            return Reply::json(QJsonObject{{"id", call.param("id")}, {"status", decision.value("status")}});
        };
    };
    gym.route("POST", "/api/owner/courses/:id/approve", decide(true));
    gym.route("POST", "/api/owner/courses/:id/reject", decide(false));
    gym.route("POST", "/api/trainer/courses/:id/resubmit", [state](const GymCall& call) {
        if (!demoGym(call)) return Reply::detail(403, QStringLiteral("Non autorizzato"));
        const auto course = courseFor(*state, call, call.param("id"));
        if (!course) return Reply::detail(404, QStringLiteral("Corso non trovato"));
        if (!course->value("is_owner").toBool()) return Reply::detail(403, QStringLiteral("Puoi rimandare solo i tuoi corsi"));
        if (course->value("status") != QLatin1String("rejected")) return Reply::detail(409, QStringLiteral("Il corso non è stato rifiutato"));
        // Replaces the rejection and its note. The course can be decided again, and its lessons
        // show once more, as pending.
        state->review.insert(call.param("id"), QJsonObject{{"status", "pending"}});
        return Reply::json(QJsonObject{{"id", course->value("id")}, {"status", "pending"}});
    });
    // The music service's connection page the live class opens in the browser
    // (the demo has no account to link: it says so).
    gym.route("GET", "/api/spotify/authorize", [](const GymCall&) {
        // Sent as UTF-8 bytes, to match the charset named in the page and in the content type.
        return Reply::text(QStringLiteral("<!doctype html><html lang=\"it\"><meta charset=\"utf-8\"><title>Connetti Spotify</title>"
                                          "<body style=\"font-family:sans-serif;padding:3em\"><h1>Connetti Spotify</h1>"
                                          "<p>Nella palestra demo non c'è un account Spotify da collegare.</p></body></html>")
                               .toUtf8(),
                           200, "text/html; charset=utf-8");
    }, GymAccess::open);
    // The owner's edit mode: moves, cancellations and trainer changes in one
    // request, with the same change on later dates when asked; a date whose
    // hour is taken by the trainer is skipped and listed.
    gym.route("POST", "/api/schedule/lessons/apply-edits", [state](const GymCall& call) {
        if (!demoGym(call) || !isOwner(call)) return Reply::detail(403, QStringLiteral("Solo il titolare modifica il calendario"));
        const QJsonObject body = call.request.jsonObject();
        // An empty list passes and changes nothing; a missing one or another type is refused.
        if (!body.value("edits").isArray()) return Reply::detail(422, QStringLiteral("Nessuna modifica da applicare"));
        // Nothing is rolled back: changes that worked stay even when others were skipped.
        const EditOutcome outcome = applyEdits(*state, body);
        return Reply::json(QJsonObject{{"applied", outcome.applied}, {"repeated", outcome.repeated}, {"skipped", outcome.skipped}});
    });
    // Handing over the same state makes a lesson moved through one set of routes show as moved in
    // the other.
    addScheduleRoutes(gym, state);
}

// The owner's schedule calls of the facilities calendar, on the same
// store. Other callers keep what was registered before (the coach's).
QHash<const FakeGym*, std::shared_ptr<const CourseTimetable>>& timetables() {
    // Kept to the very end of the process: the states hold routes' captures that must not be torn down by exit handlers.
    static auto* all = new QHash<const FakeGym*, std::shared_ptr<const CourseTimetable>>;
    return *all;
}

// Takes a number or a number written as text: 45 and "45" both give 45. Other text, null and a
// missing value give the fallback.
int intOf(const QJsonValue& v, int fallback) {
    if (v.isDouble()) return v.toInt();
    bool ok = false;
    const int n = v.toString().toInt(&ok);
    return ok ? n : fallback;
}

void addScheduleRoutes(FakeGym& gym, const CalendarStatePtr& state) {
    auto timetable = std::make_shared<CourseTimetable>();
    // The table of timetables lasts until the process ends. A shared_ptr in the function below
    // would keep the gym's state alive just as long, so it holds a weak one.
    const std::weak_ptr<CalendarState> weak = state;
    timetable->lessons = [weak](const QDate& from, const QDate& to) {
        const auto s = weak.lock();
        // Once the handlers are gone the state goes with them, and the timetable answers with no
        // lessons.
        return s ? lessonsOf(*s, from, to) : QList<QJsonObject>();
    };
    timetables().insert(&gym, timetable);
    const auto ownerOnly = [&gym](const char* method, const char* pattern, FakeGym::RouteHandler mine) {
        // Fetched before route() registers the new handler; fetched later, it could be the wrapper
        // itself, which would then call itself without end.
        const FakeGym::RouteHandler before = gym.routeHandler(QString::fromLatin1(method), QString::fromLatin1(pattern));
        gym.route(method, pattern, [before, mine](const GymCall& call) {
            // The desk goes to the earlier handler even when it may edit courses, since only the
            // owner's role passes.
            if (demoGym(call) && isOwner(call)) return mine(call);
            return before ? before(call) : Reply::detail(404, QStringLiteral("Not found"));
        });
    };
    ownerOnly("GET", "/api/schedule/courses", [state](const GymCall&) {
        QJsonArray out;
        // Pending courses are listed with their status; rejected ones are skipped, as their
        // lessons would be hidden anyway.
        for (const QJsonObject& c : coursesOf(*state, QString(), true)) {
            if (c.value("status") == QLatin1String("rejected")) continue;
            QJsonObject course{{"id", c.value("id")}, {"name", c.value("name")}, {"default_trainer_id", c.value("trainer_id")},
                               {"facility_id", c.value("facility_id")}, {"status", c.value("status")}};
            if (c.value("duration").isDouble()) course.insert("duration", c.value("duration"));
            out.append(course);
        }
        return Reply::json(out);
    });
    ownerOnly("POST", "/api/schedule/lessons", [state](const GymCall& call) {
        const QJsonObject body = call.request.jsonObject();
        std::optional<QJsonObject> course;
        // The match is copied out, because the list is a temporary and a pointer into it would
        // dangle after the loop.
        for (const QJsonObject& c : coursesOf(*state, QString(), true))
            if (c.value("id").toString() == body.value("course_id").toString()) course = c;
        if (!course) return Reply::detail(404, QStringLiteral("Corso non trovato"));
        const QDate day = QDate::fromString(body.value("date").toString(), Qt::ISODate);
        const QString time = body.value("time").toString();
        if (!day.isValid() || !hhmmPattern().match(time).hasMatch()) return Reply::detail(422, QStringLiteral("Data o orario non validi"));
        // Corrects the length where the trainer's route refuses it: a missing one takes the
        // course's, or 60 if that has none, and 300 is cut to 240.
        const int minutes = std::clamp(intOf(body.value("duration"), course->value("duration").toInt(60)), 15, 240);
        // A trainer sent in the body applies to this lesson alone; the course keeps its own.
        const QString trainerId = body.contains("trainer_id") ? body.value("trainer_id").toString() : course->value("trainer_id").toString();
        if (const auto taken = trainerClash(*state, trainerId, day, minutesOf(time), minutes, {}))
            return Reply::detail(409, QStringLiteral("Il trainer ha già «%1» a quell'ora").arg(taken->value("course_name").toString()));
        // Counts the same list as the trainer's schedule route, so both draw their ids from one
        // sequence for the day.
        int onDay = 0;
        for (const QJsonObject& l : state->extras)
            if (l.value("date").toString() == day.toString(Qt::ISODate)) ++onDay;
        if (onDay >= 39) return Reply::detail(409, QStringLiteral("Troppe lezioni extra in questo giorno"));
        const QJsonValue capacity = course->value("max_capacity");
        QJsonObject lesson{{"id", day.toJulianDay() * 100 + 60 + onDay},
                           {"course_id", course->value("id")},
                           {"course_name", course->value("name")},
                           {"course_type", course->value("course_type")},
                           {"course_status", course->value("status")},
                           {"date", day.toString(Qt::ISODate)},
                           {"start_time", time},
                           {"end_time", addMinutes(time, minutes)},
                           {"duration", minutes},
                           {"max_capacity", capacity.isDouble() ? capacity : QJsonValue(QJsonValue::Null)},
                           {"participant_count", 0},
                           {"trainer_id", trainerId},
                           {"trainer_name", trainerNameOf(*state, trainerId)},
                           {"facility_id", course->value("facility_id")},
                           {"facility_name", course->value("facility_name")},
                           {"completed", false},
                           {"is_recurring", false}};
        state->extras.append(lesson);
        return Reply::json(lesson, 201);
    });
    ownerOnly("PATCH", "/api/schedule/lessons/:id", [state](const GymCall& call) {
        const auto lesson = lessonById(*state, call.param("id"));
        if (!lesson) return Reply::detail(404, QStringLiteral("Lezione non trovata"));
        if (lesson->value("completed").toBool()) return Reply::detail(409, QStringLiteral("La lezione si è già svolta"));
        const QJsonObject body = call.request.jsonObject();
        const qint64 id = lesson->value("id").toInteger();
        // A body with trainer_id is a reassignment and nothing else: a date or time in it is not
        // read.
        if (body.contains("trainer_id")) {
            const QString trainer = body.value("trainer_id").toString();
            if (trainer.isEmpty()) return Reply::detail(422, QStringLiteral("Trainer mancante"));
            if (trainerClash(*state, trainer, QDate::fromString(lesson->value("date").toString(), Qt::ISODate),
                             minutesOf(lesson->value("start_time").toString()), lesson->value("duration").toInt(60), {id}))
                return Reply::detail(409, QStringLiteral("Il trainer ha già una lezione a quell'ora"));
            state->trainerOf.insert(id, trainer);
            return Reply::json(QJsonObject{{"id", id}, {"notified_count", 0}});
        }
        const QDate day = QDate::fromString(body.value("date").toString(), Qt::ISODate);
        const QString time = body.value("time").toString();
        if (!day.isValid() || !hhmmPattern().match(time).hasMatch()) return Reply::detail(422, QStringLiteral("Data o orario non validi"));
        // On a past day the lesson would count as completed at once, because current() goes by the
        // date.
        if (QDateTime(day, QTime::fromString(time, QStringLiteral("HH:mm"))) < core::currentDateTime())
            return Reply::detail(409, QStringLiteral("Non puoi spostare una lezione nel passato"));
        if (const auto taken = trainerClash(*state, lesson->value("trainer_id").toString(), day, minutesOf(time),
                                            lesson->value("duration").toInt(60), {id}))
            return Reply::detail(409, QStringLiteral("Il trainer ha già «%1» a quell'ora").arg(taken->value("course_name").toString()));
        state->moves.insert(id, LessonMove{day, time});
        // notify only decides the count in the answer; the move is stored either way.
        const bool notify = body.value("notify").toBool();
        return Reply::json(QJsonObject{{"id", id}, {"notified_count", notify ? lesson->value("participant_count").toInt() : 0}});
    });
    ownerOnly("POST", "/api/schedule/lessons/:id/cancel", [state](const GymCall& call) {
        const auto lesson = lessonById(*state, call.param("id"));
        if (!lesson) return Reply::detail(404, QStringLiteral("Lezione non trovata"));
        if (lesson->value("completed").toBool()) return Reply::detail(409, QStringLiteral("La lezione si è già svolta"));
        const QString scope = call.request.jsonObject().value("scope").toString();
        const QDate day = QDate::fromString(lesson->value("date").toString(), Qt::ISODate);
        if (scope == QLatin1String("series")) {
            const QString courseId = lesson->value("course_id").toString();
            int cancelled = 0, notified = 0;
            // Counted ahead of the cut, from this lesson's present day on, the lesson itself
            // included.
            for (const QJsonObject& l : lessonsOf(*state, day, day.addDays(62)))
                if (l.value("course_id").toString() == courseId) {
                    ++cancelled;
                    notified += l.value("participant_count").toInt();
                }
            const auto was = state->cancelledFrom.constFind(courseId);
            // Writes the same cut as the cancel-future route, and here too the earliest day is
            // kept.
            state->cancelledFrom.insert(courseId, was == state->cancelledFrom.constEnd() ? day : std::min(*was, day));
            return Reply::json(QJsonObject{{"cancelled_count", cancelled}, {"notified_count", notified}});
        }
        // A missing scope is refused as well, so nothing is cancelled unless the request says how
        // much.
        if (scope != QLatin1String("single")) return Reply::detail(422, QStringLiteral("Ambito non valido"));
        state->deleted.insert(lesson->value("id").toInteger());
        return Reply::json(QJsonObject{{"cancelled_count", 1}, {"notified_count", lesson->value("participant_count").toInt()}});
    });
}

}  // namespace calendar_demo

void addCoursesCalendarRoutes(FakeGym& gym) { calendar_demo::addRoutes(gym); }

std::shared_ptr<const CourseTimetable> courseTimetableOf(const FakeGym& gym) {
    // Null for a gym that never got these routes. The result may outlive the gym's state; it then
    // gives empty lists.
    return calendar_demo::timetables().value(&gym);
}

}  // namespace fake
