/*
 * Answers the owner's calls about a gym's rooms: opening hours, closures, bookings, who is inside
 * and the live figures, and, for gyms other than "g1", also their lessons. Little is stored:
 * bookings and planned lessons are computed from the demo gym and the date on each call, and
 * GymFacilities holds just the changes made since, which are laid over the computed records by id.
 * That works because the same day and room give the same ids again. The routes added by addRoutes
 * share one State, and each handler seeds its gym's record before reading it. Several routes wrap
 * the handler registered earlier, so the order in which routes are added matters.
 */
#include "support/fake_facilities_calendar.h"
#include "support/fake_spaces.h"

#include "core/wall_clock.h"
#include "support/fake_courses_calendar.h"
#include "support/fake_gym.h"
#include "support/fake_owner_model.h"
#include "support/fake_gym_world.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTime>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

namespace fake {

// Named: the test support is one unity file.
namespace facilities_calendar_demo {

// A lesson of a gym without the courses calendar (every gym but "g1") as the
// owner changed it: moved, given to another trainer or cancelled.
struct LessonEdit {
    // Read only when time is set; an edit that just changes the trainer leaves it invalid.
    QDate date;
    QString time;  // "HH:MM"; empty when not moved
    // Empty keeps the trainer of the timetable.
    QString trainerId;
    // Wins over the other fields: changed() drops the lesson before it looks at a new time or
    // trainer.
    bool cancelled = false;
};

// What the owner has changed in one gym, kept apart from the demo gym itself, which is shared and
// read-only here.
struct GymFacilities {
    bool seeded = false;
    QHash<QString, QJsonArray> availability;  // facility → weekly slots as stored
    // Each has "id", "facility_id", "date", "start_time" and "end_time", with "reason" only when
    // one was given. Windows may overlap; they are not merged.
    QList<QJsonObject> closures;
    // Ids of computed bookings. bookingsOn makes the same id again for the same room, day, start
    // and place, and looks it up here.
    QSet<QString> canceledBookings;
    // Deleted facilities are only hidden. Their hours and closures stay stored, so every reader
    // has to test this set.
    QSet<QString> deleted;
    // Only ever goes up, so the id of a removed closure is not given to a new one.
    int nextClosure = 1;
    // The own timetable of a gym without the courses calendar.
    QHash<qint64, LessonEdit> lessonEdits;  // lesson id → the owner's change
    QHash<QString, QDate> seriesCancelledFrom;  // course id → its first cancelled date
    // Only appended to: cancelling one goes through lessonEdits. The number of entries on a day
    // therefore still tells the next free id.
    QList<QJsonObject> extraLessons;        // lessons added on a free hour
};

// Made once by addRoutes and captured by its handlers, which is how a change sent to one route
// shows in the answers of the others.
struct State {
    FakeGym* gym = nullptr;
    QDate builtOn;
    QHash<QString, std::shared_ptr<const OwnerDemoGym>> demo;
    QHash<QString, GymFacilities> byGym;

    // The caller keeps the returned pointer for the whole request, since facilities, members and
    // team are then used by reference.
    std::shared_ptr<const OwnerDemoGym> demoOf(const QString& gymId) { return gym->world().share(gymId); }
};
using StatePtr = std::shared_ptr<State>;

// Reads call.account without a test, so owner() must have been checked before. The header is
// followed only for one of the account's gyms; an account without gyms gives an empty id.
QString gymOf(const GymCall& call) {
    const QString asked = QString::fromUtf8(call.request.header("x-gym-id").value_or(QByteArray()));
    if (!asked.isEmpty() && call.account->gymIds.contains(asked)) return asked;
    return call.account->gymIds.value(0);
}

bool owner(const GymCall& call) { return call.account && call.account->role == QLatin1String("owner"); }

// Minutes since midnight to "HH:mm": 1110 gives "18:30".
QString clock(int minute) {
    return QStringLiteral("%1:%2").arg(std::clamp(minute, 0, 1439) / 60, 2, 10, QLatin1Char('0')).arg(minute % 60, 2, 10, QLatin1Char('0'));
}

// The way back from clock(), with -1 for anything unreadable. Two digits are needed on both sides,
// so "7:00" gives -1. "24:00" is accepted as 1440, so that a window can run to the end of the day,
// while "24:30" is refused.
int minuteOf(const QString& hhmm) {
    static const QRegularExpression re(QStringLiteral("^([01][0-9]|2[0-4]):([0-5][0-9])$"));
    const auto m = re.match(hhmm);
    if (!m.hasMatch()) return -1;
    const int v = m.captured(1).toInt() * 60 + m.captured(2).toInt();
    return v > 1440 ? -1 : v;
}

// A hash that depends on the text alone, so the demo's bookings come out the same in every run;
// Qt's own qHash is seeded per process and would not. The multiplication wraps at 32 bits by
// design.
quint32 mix(const QString& text) {
    quint32 h = 2166136261u;
    for (const QChar c : text) h = (h ^ c.unicode()) * 16777619u;
    return h;
}

// The same hours on each of the given days, with 0 for Monday.
QJsonArray slots(const QList<int>& days, const char* start, const char* end) {
    QJsonArray out;
    for (int d : days) out.append(QJsonObject{{"day_of_week", d}, {"start_time", start}, {"end_time", end}});
    return out;
}

QJsonArray joined(QJsonArray a, const QJsonArray& b) {
    for (const QJsonValue& v : b) a.append(v);
    return a;
}

// Rooms are told apart by their ids, not by a type field, so a new facility's id decides what it
// gets. Padel is looked for inside the id because the courts are numbered, as in "g1-fac-padel-2".
bool isPool(const OwnerDemoFacility& f) { return f.id.endsWith(QLatin1String("-piscina")); }
bool isPadel(const OwnerDemoFacility& f) { return f.id.contains(QLatin1String("-padel")); }
bool isWeights(const OwnerDemoFacility& f) { return f.id.endsWith(QLatin1String("-pesi")); }

void seed(GymFacilities& s, const OwnerDemoGym& g) {
    // Handlers call this on each request, so it must do its work once; a second run would put back
    // the hours and closures the owner has changed.
    if (s.seeded) return;
    s.seeded = true;
    const QList<int> weekdays{0, 1, 2, 3, 4};
    for (const OwnerDemoFacility& f : g.facilities) {
        // Padel gets all seven days, the pool Monday to Saturday, the weights room longer weekdays
        // and a Saturday, and the remaining rooms a shorter Saturday. The order of the tests
        // matters only up to the last branch, which catches whatever is left.
        QJsonArray week;
        if (isPadel(f)) week = slots({0, 1, 2, 3, 4, 5, 6}, "08:00", "22:00");
        else if (isPool(f)) week = slots({0, 1, 2, 3, 4, 5}, "07:00", "21:00");
        else if (isWeights(f)) week = joined(slots(weekdays, "06:30", "23:00"), slots({5}, "09:00", "19:00"));
        else if (g.gymId != QLatin1String("g1") && f.id.endsWith(QLatin1String("-spinning"))) week = {};  // no hours yet
        else week = joined(slots(weekdays, "07:00", "22:00"), slots({5}, "09:00", "14:00"));
        s.availability.insert(f.id, withClosedSpaceRow(f.id, week));
    }
    const QDate today = g.today;
    // Numbers the closure from the same counter closeWindow uses, so the first one sent by the
    // owner continues the row: after four seeded in "g1" it is "g1-cl-5".
    const auto closure = [&](const QString& facility, const QDate& day, const char* start, const char* end, const QString& reason) {
        QJsonObject c{{"id", QStringLiteral("%1-cl-%2").arg(g.gymId).arg(s.nextClosure++)},
                      {"facility_id", facility},
                      {"date", day.toString(Qt::ISODate)},
                      {"start_time", start},
                      {"end_time", end}};
        if (!reason.isEmpty()) c.insert("reason", reason);
        s.closures.append(c);
    };
    // One single closure and one repeated for three weeks on the same weekday, here 1, 8 and 15
    // days from today. The repeated one gives the reopening of future weeks something to work on.
    if (g.gymId == QLatin1String("g1")) {
        closure(g.gymId + QStringLiteral("-fac-piscina"), today.addDays(2), "10:00", "12:00", QStringLiteral("Manutenzione filtri"));
        for (int w = 0; w < 3; ++w)
            closure(g.gymId + QStringLiteral("-fac-padel-2"), today.addDays(1 + 7 * w), "18:00", "20:00",
                    QStringLiteral("Sospensione temporanea"));
    } else {
        closure(g.gymId + QStringLiteral("-fac-pesi"), today.addDays(3), "14:00", "16:00", QStringLiteral("Disinfestazione"));
        for (int w = 0; w < 3; ++w)
            closure(g.gymId + QStringLiteral("-fac-padel-1"), today.addDays(2 + 7 * w), "19:00", "21:00",
                    QStringLiteral("Sospensione temporanea"));
    }
}

// The pointer leads into g.facilities and is good only while the caller holds the gym. A deleted
// facility is not found, which is how the routes come to answer 404 for it.
const OwnerDemoFacility* facilityOf(const OwnerDemoGym& g, const GymFacilities& s, const QString& id) {
    for (const OwnerDemoFacility& f : g.facilities)
        if (f.id == id && !s.deleted.contains(id)) return &f;
    return nullptr;
}

// The weekday windows of a facility on a day, in minutes.
QList<std::pair<int, int>> openOn(const GymFacilities& s, const QString& facility, const QDate& day) {
    QList<std::pair<int, int>> out;
    for (const QJsonValue& v : s.availability.value(facility)) {
        const QJsonObject slot = v.toObject();
        // Qt counts Monday as 1, the slots as 0. The default of -1 keeps a slot without a weekday
        // from passing as Monday.
        if (slot.value("day_of_week").toInt(-1) != day.dayOfWeek() - 1) continue;
        const int a = minuteOf(slot.value("start_time").toString()), b = minuteOf(slot.value("end_time").toString());
        // A window that is unreadable, empty or reversed is left out, so bookingsOn can rely on
        // start < end.
        if (a >= 0 && b > a) out.append({a, b});
    }
    return out;
}

// A computed booking. The times are repeated as minutes next to the JSON so that callers can
// compare them without parsing text.
struct Booking {
    QJsonObject json;
    int start = 0;
    int end = 0;
    // The day and the facility repeat what the JSON holds, for the same reason.
    QDate day;
    QString facility;
    int member = 0;
};

// The bookings of the pool and the padel courts on one day: lanes by the
// hour in the pool, 90-minute matches on the courts.
QList<Booking> bookingsOn(const OwnerDemoGym& g, const GymFacilities& s, const QDate& day) {
    // Nothing is stored: the same room, day and hours give the same bookings on each call. Since
    // the starts follow the opening hours, new hours also move the bookings and change their ids,
    // and a cancellation then applies only where the same start comes up again.
    QList<Booking> out;
    // Without members the modulo below would divide by zero.
    if (g.members.isEmpty()) return out;
    for (const OwnerDemoFacility& f : g.facilities) {
        if (s.deleted.contains(f.id) || !(isPool(f) || isPadel(f))) continue;
        // A day without hours gives no bookings, so closing a weekday in the availability empties
        // it.
        const QList<std::pair<int, int>> open = openOn(s, f.id, day);
        for (const auto& [a, b] : open) {
            const int step = isPadel(f) ? 90 : 60;
            // Only whole slots that end by closing time count. A court open from 08:00 to 22:00
            // gets nine matches, the last from 20:00 to 21:30, and the remaining half hour stays
            // free.
            for (int start = a; start + step <= b; start += step) {
                const quint32 h = mix(f.id + day.toString(Qt::ISODate) + QString::number(start));
                // A court slot has one match or none, free about one time in three; a pool hour
                // has 0 to 6 swimmers.
                const int count = isPadel(f) ? (h % 3 == 0 ? 0 : 1) : int(h % 7);
                for (int k = 0; k < count; ++k) {
                    // Dividing by 7 first keeps the choice of member from following the pool's
                    // count, which is h % 7. The steps of 37 spread the swimmers of one hour over
                    // the member list.
                    const int member = int((h / 7 + quint32(k) * 37u) % quint32(g.members.size()));
                    const OwnerDemoMember& m = g.members.at(member);
                    // Built only from the room, day, start minute and place, such as "...-1080-0"
                    // for the first place at 18:00. canceledBookings stores this text, so changing
                    // the format would detach the cancellations already made.
                    const QString id = QStringLiteral("fb-%1-%2-%3-%4").arg(f.id, day.toString(QStringLiteral("yyyyMMdd"))).arg(start).arg(k);
                    QString status = QStringLiteral("confirmed");
                    // One cancellation of the day by the client.
                    if (isPool(f) && k == 0 && start == 18 * 60) status = QStringLiteral("canceled");
                    // Cancellations caused by a closure are laid over the computed status here.
                    // The booking stays in the list, so callers that count people must test the
                    // status.
                    if (s.canceledBookings.contains(id)) status = QStringLiteral("canceled");
                    QJsonObject json{{"id", id},
                                     {"date", day.toString(Qt::ISODate)},
                                     {"status", status},
                                     {"facility_id", f.id},
                                     {"facility_name", f.name},
                                     {"start_time", clock(start)},
                                     {"end_time", clock(start + step)},
                                     {"duration", step},
                                     {"client_id", m.id},
                                     {"client_name", m.name()}};
                    out.append({json, start, start + step, day, f.id, member});
                }
            }
        }
    }
    return out;
}

QDateTime at(const QDate& day, int minute) { return QDateTime(day, QTime(0, 0)).addSecs(qint64(minute) * 60); }

// ---- the own timetable of a gym without the courses calendar ----------------------
// Its lessons' ids are the date's Julian day times 100 plus 40 plus the
// course's row (extra lessons after the courses, up to 59): never the id of
// a lesson of the courses calendar (rows from 0, extra lessons from 60), so
// a change sent for one gym's lesson cannot reach the other's.
constexpr int kOwnLessonBase = 40;
// The lesson numbers of one day, 40 to 59, shared by the courses and the added lessons: with 6
// courses, 14 more fit. Courses in rows from 20 on get no lessons.
constexpr int kOwnLessonSlots = 20;

// Gives nullptr for an id that is not in the team; callers then write a null trainer name.
const OwnerDemoTeamMember* teamMember(const OwnerDemoGym& g, const QString& id) {
    for (const OwnerDemoTeamMember& t : g.team)
        if (t.id == id) return &t;
    return nullptr;
}

// The course's lesson of a day as the timetable makes it, before any change.
QJsonObject plannedLesson(const OwnerDemoGym& g, int row, const QDate& d) {
    // The course's facilityIndex must be valid, as it is used unchecked; a trainerIndex beyond the
    // team just means a lesson without a trainer.
    const OwnerDemoCourse& c = g.courses.at(row);
    const OwnerDemoFacility& f = g.facilities.at(c.facilityIndex);
    const int start = minuteOf(c.startTime);
    const OwnerDemoTeamMember* t = c.trainerIndex < g.team.size() ? &g.team.at(c.trainerIndex) : nullptr;
    // Julian day 2460000 and row 3 give 246000043. The count of participants is the enrolled
    // number less 0 to 3 depending on the day, never below zero, so it varies between days but not
    // between calls.
    return QJsonObject{{"id", d.toJulianDay() * 100 + kOwnLessonBase + row},
                       {"course_id", c.id},
                       {"date", d.toString(Qt::ISODate)},
                       {"facility_id", f.id},
                       {"start_time", c.startTime},
                       {"end_time", clock(start + c.durationMinutes)},
                       {"duration", c.durationMinutes},
                       {"max_capacity", c.capacity},
                       {"participant_count", std::max(0, c.enrolled - int(d.toJulianDay() % 4))},
                       {"course_name", c.name},
                       {"trainer_id", t ? QJsonValue(t->id) : QJsonValue()},
                       {"trainer_name", t ? QJsonValue(t->name()) : QJsonValue()},
                       {"completed", false},
                       {"is_recurring", true}};
}

// The lessons first planned on day (the timetable's and the added ones), unchanged.
QList<QJsonObject> plannedOn(const OwnerDemoGym& g, const GymFacilities& s, const QDate& d) {
    QList<QJsonObject> out;
    // The row is part of the lesson's id, so this limit has to be the same wherever courses are
    // walked.
    for (int row = 0; row < g.courses.size() && row < kOwnLessonSlots; ++row)
        if (g.courses.at(row).days.contains(d.dayOfWeek() - 1)) out.append(plannedLesson(g, row, d));
    // Added lessons are matched by the date they were created for, even when they were moved
    // since; the move is applied later by changed().
    for (const QJsonObject& l : s.extraLessons)
        if (l.value("date").toString() == d.toString(Qt::ISODate)) out.append(l);
    return out;
}

// A planned lesson with the owner's changes; none when it was cancelled or
// its room deleted.
std::optional<QJsonObject> changed(const OwnerDemoGym& g, const GymFacilities& s, QJsonObject l) {
    const qint64 id = l.value("id").toInteger();
    // The date before any move. The end of a series is tested against it, so moving a lesson
    // neither saves it from a cancelled series nor pulls it into one.
    const QDate planned = QDate::fromString(l.value("date").toString(), Qt::ISODate);
    if (s.deleted.contains(l.value("facility_id").toString())) return std::nullopt;
    if (const auto cut = s.seriesCancelledFrom.constFind(l.value("course_id").toString());
        cut != s.seriesCancelledFrom.constEnd() && planned >= *cut)
        return std::nullopt;
    // Looked up last: a deleted room or a cancelled series removes the lesson whatever its own
    // edit says.
    const auto edit = s.lessonEdits.constFind(id);
    if (edit == s.lessonEdits.constEnd()) return l;
    if (edit->cancelled) return std::nullopt;
    // An edit that only changes the trainer has no time, and the planned date and hours stay.
    if (!edit->time.isEmpty()) {
        // The length stays the same when a lesson moves: 60 minutes moved to 18:30 end at 19:30.
        const int minutes = l.value("duration").toInt(55);
        l.insert("date", edit->date.toString(Qt::ISODate));
        l.insert("start_time", edit->time);
        l.insert("end_time", clock(minuteOf(edit->time) + minutes));
    }
    if (!edit->trainerId.isEmpty()) {
        const OwnerDemoTeamMember* t = teamMember(g, edit->trainerId);
        // A trainer id that is not in the team is kept all the same, with a null name.
        l.insert("trainer_id", edit->trainerId);
        l.insert("trainer_name", t ? QJsonValue(t->name()) : QJsonValue());
    }
    return l;
}

// The lessons of from..to as they are now, moved ones where they went.
QList<QJsonObject> ownLessons(const OwnerDemoGym& g, const GymFacilities& s, const QDate& from, const QDate& to) {
    QList<QJsonObject> out;
    // The period is tested after the changes, so a lesson moved out of it disappears from its
    // planned day.
    const auto take = [&](const QJsonObject& planned) {
        const auto now = changed(g, s, planned);
        if (!now) return;
        const QDate d = QDate::fromString(now->value("date").toString(), Qt::ISODate);
        if (d >= from && d <= to) out.append(*now);
    };
    for (QDate d = from; d <= to; d = d.addDays(1))
        for (const QJsonObject& l : plannedOn(g, s, d)) take(l);
    // Lessons moved here from days outside the period.
    for (auto it = s.lessonEdits.constBegin(); it != s.lessonEdits.constEnd(); ++it) {
        // The id keeps the planned day after a move, so dividing it by 100 tells where to find the
        // lesson in the timetable.
        const QDate planned = QDate::fromJulianDay(it.key() / 100);
        // Lessons planned inside the period were already taken above and would be listed twice.
        // For a Monday to Sunday period this adds, say, a lesson of the Friday before that was
        // moved to the Tuesday.
        if (it->time.isEmpty() || it->date < from || it->date > to || (planned >= from && planned <= to)) continue;
        for (const QJsonObject& l : plannedOn(g, s, planned))
            if (l.value("id").toInteger() == it.key()) take(l);
    }
    // The lessons moved in come last, so the list is not in time order; callers that need one use
    // ownCalendarLessons.
    return out;
}

// A lesson of the own timetable by its id, as it is now.
std::optional<QJsonObject> ownLessonById(const OwnerDemoGym& g, const GymFacilities& s, const QString& idText) {
    bool ok = false;
    const qint64 id = idText.toLongLong(&ok);
    // Only the numbers 40 to 59 belong to this timetable. 246000043 is read as row 3 of Julian day
    // 2460000, while 246000065 is refused without a search.
    if (!ok || id <= 0 || id % 100 < kOwnLessonBase || id % 100 >= kOwnLessonBase + kOwnLessonSlots) return std::nullopt;
    const QDate planned = QDate::fromJulianDay(id / 100);
    if (!planned.isValid()) return std::nullopt;
    // Searched on the planned day, since the id does not follow a move. A cancelled lesson gives
    // nothing, so the routes answer 404 to a second cancellation.
    for (const QJsonObject& l : plannedOn(g, s, planned))
        if (l.value("id").toInteger() == id) return changed(g, s, l);
    return std::nullopt;
}

// The lessons of from..to in rooms that still exist: the courses calendar's
// in "g1", the gym's own timetable elsewhere.
QList<QJsonObject> lessonsOf(const OwnerDemoGym& g, const GymFacilities& s, const CourseTimetable* timetable, const QDate& from,
                             const QDate& to) {
    if (g.gymId != QLatin1String("g1")) return ownLessons(g, s, from, to);
    QList<QJsonObject> out;
    // Both the timetable and its lessons function can be missing; "g1" then simply has no lessons.
    if (timetable && timetable->lessons)
        for (const QJsonObject& l : timetable->lessons(from, to))
            if (facilityOf(g, s, l.value("facility_id").toString())) out.append(l);
    return out;
}

QJsonObject calendarOf(const OwnerDemoGym& g, GymFacilities& s, const CourseTimetable* timetable, const QDate& from, const QDate& to) {
    // Puts together the whole calendar of from..to, both days included. The caller limits the
    // period, as each day is computed anew.
    QJsonArray facilities, bookings, entries, lessons, closures;
    for (const OwnerDemoFacility& f : g.facilities) {
        // The same test comes back for the bookings, the check-ins, the lessons and the closures,
        // so nothing in the reply points to a facility that is not listed.
        if (s.deleted.contains(f.id)) continue;
        facilities.append(QJsonObject{{"id", f.id},
                                      {"name", f.name},
                                      {"availability", s.availability.value(f.id)},
                                      {"slot_duration", f.slotMinutes},
                                      {"max_participants", f.maxParticipants},
                                      {"linked_calendar", f.hostsCourses ? QJsonValue("corsi") : QJsonValue(QJsonValue::Null)}});
    }
    // Read once, so that all bookings are judged against the same moment.
    const QDateTime now = core::currentDateTime();
    for (QDate d = from; d <= to; d = d.addDays(1)) {
        for (const Booking& b : bookingsOn(g, s, d)) {
            QJsonObject json = b.json;
            // Most people who came were let in by the turnstile a few minutes before.
            const bool held = at(d, b.start) < now && json.value("status") != QLatin1String("canceled");
            // About four in five of the bookings that have started get an entry. The choice hangs
            // on the booking's id, so the same people stay absent on each call.
            if (held && mix(json.value("id").toString()) % 5 != 0) {
                // From 4 to 9 minutes early: a booking at 18:00 gets an entry between 17:51 and
                // 17:56. The lower bound keeps a booking just after midnight from going negative.
                const QString time = clock(std::max(0, b.start - 4 - int(mix(json.value("id").toString()) % 6)));
                entries.append(QJsonObject{{"id", QString(QStringLiteral("ck-") + json.value("id").toString())},
                                           {"date", d.toString(Qt::ISODate)},
                                           {"facility_id", b.facility},
                                           {"time", time},
                                           {"booking_id", json.value("id")},
                                           {"member_id", json.value("client_id")},
                                           {"client_name", json.value("client_name")},
                                           {"via", "booking"}});
            }
            // Cancelled bookings are sent too, with their status.
            bookings.append(json);
        }
    }
    // The weights room: the turnstile's check-ins of the month.
    QString weights;
    for (const OwnerDemoFacility& f : g.facilities)
        if (isWeights(f) && !s.deleted.contains(f.id)) weights = f.id;
    // When the weights room is deleted its check-ins have no place to be shown, so they are
    // skipped altogether.
    if (!weights.isEmpty()) {
        for (int i = 0; i < g.checkins.size(); ++i) {
            const OwnerDemoCheckin& c = g.checkins.at(i);
            if (c.at.date() < from || c.at.date() > to) continue;
            const OwnerDemoMember& m = g.members.at(c.memberIndex);
            // The number is the position in the gym's whole list and not in the period, so a
            // check-in keeps its id when another period is asked for.
            entries.append(QJsonObject{{"id", QStringLiteral("ck-%1-%2").arg(g.gymId).arg(i)},
                                       {"date", c.at.date().toString(Qt::ISODate)},
                                       {"facility_id", weights},
                                       {"time", c.at.time().toString(QStringLiteral("HH:mm"))},
                                       {"member_id", m.id},
                                       {"client_name", m.name()},
                                       {"via", "qr"}});
        }
    }
    for (const QJsonObject& l : lessonsOf(g, s, timetable, from, to)) lessons.append(l);
    for (const QJsonObject& c : s.closures) {
        const QDate d = QDate::fromString(c.value("date").toString(), Qt::ISODate);
        if (d >= from && d <= to && !s.deleted.contains(c.value("facility_id").toString())) closures.append(c);
    }
    QJsonArray hours;
    // The gym's own hours are fixed here and do not follow changes to a facility's availability.
    // Day 6, Sunday, is sent as closed and without times.
    for (int d = 0; d < 7; ++d) {
        if (d == 6) hours.append(QJsonObject{{"day", d}, {"closed", true}});
        else if (d == 5) hours.append(QJsonObject{{"day", d}, {"closed", false}, {"open", "09:00"}, {"close", "19:00"}});
        else hours.append(QJsonObject{{"day", d}, {"closed", false}, {"open", "06:30"}, {"close", "23:00"}});
    }
    return QJsonObject{{"facilities", facilities}, {"bookings", bookings},   {"entries", entries},
                       {"lessons", lessons},       {"closures", closures},   {"gym_opening_hours", hours}};
}

// A closure window as sent; an empty text when it is fine.
QString windowError(const QJsonObject& w) {
    // Reports only the first problem found. closeWindow does not check its window, so this has to
    // pass first. "00:00" to "24:00" is a valid whole day.
    if (!QDate::fromString(w.value("date").toString(), Qt::ISODate).isValid()) return QStringLiteral("Data non valida");
    const int a = minuteOf(w.value("start_time").toString()), b = minuteOf(w.value("end_time").toString());
    if (a < 0 || b < 0 || a >= b) return QStringLiteral("Orario non valido");
    return {};
}

// Closes a window: the bookings inside it are cancelled (their clients told).
int closeWindow(const OwnerDemoGym& g, GymFacilities& s, const QString& facility, const QJsonObject& w) {
    const QDate day = QDate::fromString(w.value("date").toString(), Qt::ISODate);
    const int a = minuteOf(w.value("start_time").toString()), b = minuteOf(w.value("end_time").toString());
    int canceled = 0;
    for (const Booking& booking : bookingsOn(g, s, day)) {
        // Bookings cancelled before are passed over, so the result counts only those that this
        // closure cancels.
        if (booking.facility != facility || booking.json.value("status") == QLatin1String("canceled")) continue;
        // Touching ends do not overlap. Closing a court from 10:00 to 12:00 cancels the matches at
        // 09:30 and 11:00, but not the one at 12:30.
        if (booking.start < b && booking.end > a) {
            // Cancelled for good: removing or reopening the closure later does not take the id out
            // again.
            s.canceledBookings.insert(booking.json.value("id").toString());
            ++canceled;
        }
    }
    // The window is stored as sent, next to any closure it overlaps.
    QJsonObject c{{"id", QStringLiteral("%1-cl-%2").arg(g.gymId).arg(s.nextClosure++)},
                  {"facility_id", facility},
                  {"date", day.toString(Qt::ISODate)},
                  {"start_time", w.value("start_time")},
                  {"end_time", w.value("end_time")}};
    const QString reason = w.value("reason").toString().trimmed();
    if (!reason.isEmpty()) c.insert("reason", reason);
    // Has to stay at the end of the list, as the route that creates one closure reads its id from
    // closures.last().
    s.closures.append(c);
    return canceled;
}

// Cuts a window out of the facility's closures of that day (with later
// weeks: of the same weekday after it too); what lies outside stays closed.
void reopen(GymFacilities& s, const QString& facility, const QJsonObject& w, bool futureWeeks) {
    const QDate day = QDate::fromString(w.value("date").toString(), Qt::ISODate);
    const int a = minuteOf(w.value("start_time").toString()), b = minuteOf(w.value("end_time").toString());
    // Without this a bad window would compare against -1 and cut the wrong closures; here it
    // changes nothing.
    if (!day.isValid() || a < 0 || b <= a) return;
    // The list is rebuilt rather than edited in place, since one closure can turn into two.
    QList<QJsonObject> kept;
    for (const QJsonObject& c : s.closures) {
        const QDate d = QDate::fromString(c.value("date").toString(), Qt::ISODate);
        // With later weeks only the same weekday after the day is touched; earlier weeks never
        // are.
        const bool hit = c.value("facility_id").toString() == facility &&
                         (d == day || (futureWeeks && d > day && d.dayOfWeek() == day.dayOfWeek()));
        const int cs = minuteOf(c.value("start_time").toString()), ce = minuteOf(c.value("end_time").toString());
        // Closures that are not concerned, unreadable or merely touching the window are carried
        // over unchanged.
        if (!hit || cs < 0 || ce <= cs || ce <= a || cs >= b) {
            kept.append(c);
            continue;
        }
        // Reopening 11:00 to 12:00 in a closure from 10:00 to 14:00 leaves 10:00 to 11:00 under
        // the old id and 12:00 to 14:00 under a new one. A closure that lies wholly inside the
        // window yields neither part and is gone.
        if (cs < a) {
            QJsonObject before = c;
            before.insert("end_time", clock(a));
            kept.append(before);
        }
        if (ce > b) {
            QJsonObject after = c;
            // The two parts need different ids, or deleting one by id could hit the other. The
            // later part gets the "b" even when no earlier part is left.
            after.insert("id", QString(c.value("id").toString() + QStringLiteral("b")));
            after.insert("start_time", clock(b));
            if (ce >= 1440) after.insert("end_time", c.value("end_time"));
            kept.append(after);
        }
    }
    s.closures = kept;
}

// Who is in a facility now: the turnstile's last hour in the weights room,
// the bookings and the lesson running elsewhere.
QJsonArray insideNow(const OwnerDemoGym& g, GymFacilities& s, const CourseTimetable* timetable, const OwnerDemoFacility& f) {
    QJsonArray out;
    const QDateTime now = core::currentDateTime();
    const QDate today = now.date();
    // Whole minutes, to compare with the bookings and lessons below.
    const int minute = now.time().hour() * 60 + now.time().minute();
    if (isWeights(f)) {
        QSet<int> seen;
        // Walked from the end of the list, and seen keeps one entry per member, so of several
        // check-ins the one listed last counts.
        for (int i = int(g.checkins.size()) - 1; i >= 0; --i) {
            const OwnerDemoCheckin& c = g.checkins.at(i);
            // Someone counts as inside for 75 minutes after checking in. Check-ins later than now
            // are skipped, as the demo day also holds hours still to come.
            if (c.at.date() != today || c.at.secsTo(now) > 75 * 60 || c.at > now || seen.contains(c.memberIndex)) continue;
            seen.insert(c.memberIndex);
            out.append(QJsonObject{{"name", g.members.at(c.memberIndex).name()},
                                   {"since", c.at.time().toString(QStringLiteral("HH:mm"))},
                                   {"until", c.at.time().addSecs(f.slotMinutes * 60).toString(QStringLiteral("HH:mm"))},
                                   {"source", "walkin"}});
        }
    }
    // bookingsOn makes bookings for the pool and the courts only, so for other rooms this adds
    // nobody. The end minute is already outside: a booking until 19:00 is over at 19:00.
    for (const Booking& b : bookingsOn(g, s, today))
        if (b.facility == f.id && b.start <= minute && minute < b.end && b.json.value("status") != QLatin1String("canceled"))
            out.append(QJsonObject{{"name", b.json.value("client_name")},
                                   {"since", b.json.value("start_time")},
                                   {"until", b.json.value("end_time")},
                                   {"source", "booking"}});
    for (const QJsonObject& l : lessonsOf(g, s, timetable, today, today)) {
        // A lesson that names no room takes place in the course room.
        const QString room = l.value("facility_id").toString();
        if (room.isEmpty() ? !f.hostsCourses : room != f.id) continue;
        const int a = minuteOf(l.value("start_time").toString()), b = minuteOf(l.value("end_time").toString());
        // Same rule as for bookings: the start minute counts, the end minute does not.
        if (a > minute || minute >= b) continue;
        // A lesson has a number of participants but no names, so members are picked from its start
        // minute in steps of 13. With 100 members, a lesson at 18:00 (minute 1080) takes positions
        // 80, 93, 6 and so on, the same on each call.
        const int n = l.value("participant_count").toInt();
        for (int i = 0; i < n && !g.members.isEmpty(); ++i)
            out.append(QJsonObject{{"name", g.members.at((a + i * 13) % g.members.size()).name()},
                                   {"since", l.value("start_time")},
                                   {"until", l.value("end_time")},
                                   {"source", "lesson"}});
    }
    return out;
}

// The course type the course calendar draws a course of the own timetable with.
QString ownCourseType(const QString& name) {
    // The first word found in the name decides, whatever its case, so the order counts for a name
    // with two of them. A name with none is drawn as "strength".
    static const QList<std::pair<const char*, const char*>> byName{
        {"Pilates", "pilates"}, {"Yoga", "yoga"}, {"Spinning", "spin"}, {"Functional", "hiit"}, {"Acquagym", "stretch"}};
    for (const auto& [word, type] : byName)
        if (name.contains(QLatin1String(word), Qt::CaseInsensitive)) return QString::fromLatin1(type);
    return QStringLiteral("strength");
}

// Does not look at deleted rooms; changed() has already dropped the lessons held there.
QString ownFacilityName(const OwnerDemoGym& g, const QString& id) {
    for (const OwnerDemoFacility& f : g.facilities)
        if (f.id == id) return f.name;
    return QString();
}

// The lessons of the own timetable as the course calendar lists them, by day and hour.
QList<QJsonObject> ownCalendarLessons(const OwnerDemoGym& g, const GymFacilities& s, const QDate& from, const QDate& to) {
    QList<QJsonObject> out;
    for (QJsonObject l : ownLessons(g, s, from, to)) {
        const QString name = l.value("course_name").toString();
        l.insert("course_type", ownCourseType(name));
        l.insert("course_status", "active");
        l.insert("facility_name", ownFacilityName(g, l.value("facility_id").toString()));
        out.append(l);
    }
    // ISO dates and "HH:mm" have a fixed width, so comparing the joined text compares the time.
    // Lessons at the same hour keep their order.
    std::stable_sort(out.begin(), out.end(), [](const QJsonObject& a, const QJsonObject& b) {
        return a.value("date").toString() + a.value("start_time").toString() < b.value("date").toString() + b.value("start_time").toString();
    });
    return out;
}

// The courses bundle of a gym without the courses calendar: its timetable's
// courses (the owner runs them all), the lessons of from..to and the week's figures.
QJsonObject ownCorsiBundle(const OwnerDemoGym& g, const GymFacilities& s, const QDate& from, const QDate& to) {
    QJsonArray courses;
    // Stops at the same row as the lesson ids, so no course is listed that could never have a
    // lesson.
    for (int row = 0; row < g.courses.size() && row < kOwnLessonSlots; ++row) {
        const OwnerDemoCourse& c = g.courses.at(row);
        const OwnerDemoFacility& f = g.facilities.at(c.facilityIndex);
        // Leaves out the course along with its deleted room, as changed() does with the lessons.
        if (s.deleted.contains(f.id)) continue;
        const OwnerDemoTeamMember* t = c.trainerIndex < g.team.size() ? &g.team.at(c.trainerIndex) : nullptr;
        QJsonArray days;
        for (int d : c.days) days.append(d);
        courses.append(QJsonObject{{"id", c.id},
                                   {"name", c.name},
                                   {"description", QStringLiteral("%1 per tutti i livelli.").arg(c.name)},
                                   {"course_type", ownCourseType(c.name)},
                                   {"status", "active"},
                                   {"is_owner", true},
                                   {"days_of_week", days},
                                   {"time_slot", c.startTime},
                                   {"duration", c.durationMinutes},
                                   {"max_capacity", c.capacity},
                                   {"waitlist_enabled", c.capacity >= 16},
                                   {"requires_booking", true},
                                   {"facility_id", f.id},
                                   {"facility_name", f.name},
                                   {"trainer_id", t ? QJsonValue(t->id) : QJsonValue()},
                                   {"trainer_name", t ? QJsonValue(t->name()) : QJsonValue()}});
    }
    const QList<QJsonObject> lessons = ownCalendarLessons(g, s, from, to);
    // The Monday of the week from falls in: for a Wednesday (3) it goes back two days.
    const QDate weekStart = from.addDays(1 - from.dayOfWeek());
    int sessions = 0, enrolled = 0, capacity = 0;
    QJsonArray lessonList;
    for (const QJsonObject& l : lessons) {
        lessonList.append(l);
        const QDate day = QDate::fromString(l.value("date").toString(), Qt::ISODate);
        // The figures cover that one week even when the period is longer. Only lessons of from..to
        // are at hand, so with a Wednesday as from, Monday and Tuesday are not counted.
        if (day < weekStart || day > weekStart.addDays(6)) continue;
        ++sessions;
        enrolled += l.value("participant_count").toInt();
        capacity += l.value("max_capacity").toInt();
    }
    QJsonArray hours;
    for (int day = 0; day < 7; ++day) {
        if (day == 6) hours.append(QJsonObject{{"day", day}, {"closed", true}, {"open", QJsonValue::Null}, {"close", QJsonValue::Null}});
        else hours.append(QJsonObject{{"day", day}, {"closed", false}, {"open", day == 5 ? "09:00" : "07:00"}, {"close", day == 5 ? "14:00" : "22:00"}});
    }
    // The fill rate is cut to a whole number: 45 people on 60 places give 75, and a week without
    // places gives 0 instead of a division by zero.
    return {{"overview", QJsonObject{{"total_courses", courses.size()},
                                     {"sessions_this_week", sessions},
                                     {"enrollments_this_week", enrolled},
                                     {"fill_rate_percent", capacity ? enrolled * 100 / capacity : 0}}},
            {"lessons", lessonList},
            {"courses", courses},
            {"gym_opening_hours", hours}};
}

// The bundle's figures of the moment from the same records as the calendar
// and "/inside": who is inside each facility now, today's bookings and
// lesson places against yesterday's, the cancellations of the last 24 hours
// and the arrivals of the next hour.
QJsonObject liveOverview(const OwnerDemoGym& g, GymFacilities& s, const CourseTimetable* timetable) {
    // Figures are counted anew from the same helpers the calendar and the list of people inside
    // use, so the numbers agree with what those show.
    const QDateTime now = core::currentDateTime();
    const QDate today = now.date();
    QJsonObject occupancy;
    int current = 0, capacity = 0, active = 0, total = 0;
    for (const OwnerDemoFacility& f : g.facilities) {
        if (s.deleted.contains(f.id)) continue;
        // Counts the very list the inside route sends, so the tile and the list cannot differ at
        // the same moment.
        const int inside = int(insideNow(g, s, timetable, f).size());
        occupancy.insert(f.id, QJsonObject{{"current", inside}, {"capacity", f.maxParticipants}});
        current += inside;
        capacity += f.maxParticipants;
        active += inside > 0 ? 1 : 0;
        ++total;
    }
    // A lesson adds all its participants, a booking one place. Also used for yesterday, so the
    // difference compares like with like.
    const auto placesOn = [&](const QDate& day) {
        int n = 0;
        for (const Booking& b : bookingsOn(g, s, day))
            if (b.json.value("status") != QLatin1String("canceled")) ++n;
        for (const QJsonObject& l : lessonsOf(g, s, timetable, day, day)) n += l.value("participant_count").toInt();
        return n;
    };
    const int bookingsToday = placesOn(today);
    int cancellations = 0, nextHour = 0;
    // Yesterday is needed because the 24 hours before now reach into it.
    for (const QDate& day : {today.addDays(-1), today})
        for (const Booking& b : bookingsOn(g, s, day)) {
            // Positive for a start in the past, negative for one to come.
            const qint64 ago = at(day, b.start).secsTo(now);
            // No time of cancellation is stored, so the booking's start takes its place: it counts
            // when it lies within 24 hours before or after now.
            if (b.json.value("status") == QLatin1String("canceled") && ago <= 24 * 3600 && ago >= -24 * 3600) ++cancellations;
            // At 17:30 a booking for 18:00 gives -1800 and counts, as does one for 18:30 at
            // exactly -3600; one starting at 17:30 itself has already begun.
            if (b.json.value("status") != QLatin1String("canceled") && ago < 0 && ago >= -3600) ++nextHour;
        }
    for (const QJsonObject& l : lessonsOf(g, s, timetable, today, today)) {
        const qint64 ago = at(today, minuteOf(l.value("start_time").toString())).secsTo(now);
        if (ago < 0 && ago >= -3600) nextHour += l.value("participant_count").toInt();
    }
    // The occupancy is rounded to the nearest whole number by adding half the capacity: 1 of 8
    // gives 104 / 8 = 13, where a plain division would give 12.
    const QJsonObject stats{{"bookings_today", bookingsToday},
                            {"bookings_delta_today", bookingsToday - placesOn(today.addDays(-1))},
                            {"occupancy_percent", capacity ? (current * 100 + capacity / 2) / capacity : 0},
                            {"active_facilities_now", active},
                            {"total_facilities", total},
                            {"cancellations_24h", cancellations},
                            {"upcoming_next_hour", nextHour}};
    return QJsonObject{{"stats", stats}, {"facility_occupancy", occupancy}};
}

// The owner's schedule calls for a gym without the courses calendar answer
// from that gym's own timetable; "g1" keeps the courses calendar's (and the
// other callers whatever answered before).
void addOwnScheduleRoutes(FakeGym& gym, const StatePtr& state) {
    using Answer = std::function<Reply(const GymCall&, const OwnerDemoGym&, GymFacilities&)>;
    const auto ownSchedule = [&gym, state](const char* method, const char* pattern, Answer answer) {
        // Must be fetched before the new route is added, which takes the place of the old one.
        const FakeGym::RouteHandler before = gym.routeHandler(QString::fromLatin1(method), QString::fromLatin1(pattern));
        gym.route(method, pattern, [state, before, answer](const GymCall& call) {
            // Left empty for anyone who is not an owner, which also keeps gymOf from being called
            // without an account.
            const QString gymId = owner(call) ? gymOf(call) : QString();
            if (gymId.isEmpty() || gymId == QLatin1String("g1"))
                return before ? before(call) : Reply::detail(404, QStringLiteral("Not found"));
            const auto g = state->demoOf(gymId);
            // Makes an empty record for a gym on its first call, which seed then fills. The
            // reference must not be kept past the request, since a new gym in the hash can move
            // the records.
            GymFacilities& s = state->byGym[gymId];
            seed(s, *g);
            return answer(call, *g, s);
        });
    };
    ownSchedule("GET", "/api/schedule/courses", [](const GymCall&, const OwnerDemoGym& g, GymFacilities&) {
        QJsonArray out;
        for (int row = 0; row < g.courses.size() && row < kOwnLessonSlots; ++row) {
            const OwnerDemoCourse& c = g.courses.at(row);
            const OwnerDemoTeamMember* t = c.trainerIndex < g.team.size() ? &g.team.at(c.trainerIndex) : nullptr;
            out.append(QJsonObject{{"id", c.id}, {"name", c.name}, {"default_trainer_id", t ? QJsonValue(t->id) : QJsonValue()},
                                   {"facility_id", g.facilities.at(c.facilityIndex).id}, {"status", "active"},
                                   {"duration", c.durationMinutes}});
        }
        return Reply::json(out);
    });
    ownSchedule("POST", "/api/schedule/lessons", [](const GymCall& call, const OwnerDemoGym& g, GymFacilities& s) {
        const QJsonObject body = call.request.jsonObject();
        // Stays -1 when the course is unknown or beyond the rows that can have lessons; both
        // answer 404.
        int row = -1;
        for (int k = 0; k < g.courses.size() && k < kOwnLessonSlots; ++k)
            if (g.courses.at(k).id == body.value("course_id").toString()) row = k;
        if (row < 0) return Reply::detail(404, QStringLiteral("Corso non trovato"));
        const QDate day = QDate::fromString(body.value("date").toString(), Qt::ISODate);
        const QString time = body.value("time").toString();
        // The length is tested as well because the $ in minuteOf's pattern lets a trailing line
        // break through.
        if (!day.isValid() || minuteOf(time) < 0 || time.size() != 5) return Reply::detail(422, QStringLiteral("Data o orario non validi"));
        // Added lessons are numbered after the courses, by the day they were created for. With 6
        // courses and 2 added lessons on that day the slot is 8 and the id ends in 48.
        const int slot = int(g.courses.size()) + int(std::count_if(s.extraLessons.begin(), s.extraLessons.end(), [&](const QJsonObject& l) {
                             return l.value("date").toString() == day.toString(Qt::ISODate);
                         }));
        // A further number would run into those of the courses calendar, so the lesson is refused.
        if (slot >= kOwnLessonSlots) return Reply::detail(409, QStringLiteral("Troppe lezioni extra in questo giorno"));
        const OwnerDemoCourse& c = g.courses.at(row);
        // The course's own length is the default; what is sent is held between 15 and 240 minutes.
        const int minutes = std::clamp(body.value("duration").toInt(c.durationMinutes), 15, 240);
        // A "trainer_id" in the body is taken even when it is empty; the course's trainer is used
        // only when the key is absent.
        const QString trainerId = body.contains("trainer_id") ? body.value("trainer_id").toString()
                                  : c.trainerIndex < g.team.size() ? g.team.at(c.trainerIndex).id : QString();
        const OwnerDemoTeamMember* t = teamMember(g, trainerId);
        QJsonObject lesson{{"id", day.toJulianDay() * 100 + kOwnLessonBase + slot},
                           {"course_id", c.id},
                           {"date", day.toString(Qt::ISODate)},
                           {"facility_id", g.facilities.at(c.facilityIndex).id},
                           {"start_time", time},
                           {"end_time", clock(minuteOf(time) + minutes)},
                           {"duration", minutes},
                           {"max_capacity", c.capacity},
                           {"participant_count", 0},
                           {"course_name", c.name},
                           {"trainer_id", trainerId},
                           {"trainer_name", t ? QJsonValue(t->name()) : QJsonValue()},
                           {"completed", false},
                           {"is_recurring", false}};
        s.extraLessons.append(lesson);
        return Reply::json(lesson, 201);
    });
    ownSchedule("PATCH", "/api/schedule/lessons/:id", [](const GymCall& call, const OwnerDemoGym& g, GymFacilities& s) {
        // Finds the lesson as it is now, so one that was cancelled cannot be changed any more.
        const auto lesson = ownLessonById(g, s, call.param("id"));
        if (!lesson) return Reply::detail(404, QStringLiteral("Lezione non trovata"));
        const qint64 id = lesson->value("id").toInteger();
        const QJsonObject body = call.request.jsonObject();
        // A body that names a trainer changes only the trainer; a date and time in the same body
        // are not read.
        if (body.contains("trainer_id")) {
            const QString trainer = body.value("trainer_id").toString();
            if (trainer.isEmpty()) return Reply::detail(422, QStringLiteral("Trainer mancante"));
            s.lessonEdits[id].trainerId = trainer;
            return Reply::json(QJsonObject{{"id", id}, {"notified_count", 0}});
        }
        const QDate day = QDate::fromString(body.value("date").toString(), Qt::ISODate);
        const QString time = body.value("time").toString();
        if (!day.isValid() || minuteOf(time) < 0 || time.size() != 5) return Reply::detail(422, QStringLiteral("Data o orario non validi"));
        // Compared with the clock the whole fake backend uses, so a test that sets that clock also
        // decides what counts as past.
        if (QDateTime(day, QTime::fromString(time, QStringLiteral("HH:mm"))) < core::currentDateTime())
            return Reply::detail(409, QStringLiteral("Non puoi spostare una lezione nel passato"));
        // Writes into the existing edit, so a trainer given earlier stays when the lesson moves.
        LessonEdit& edit = s.lessonEdits[id];
        edit.date = day;
        edit.time = time;
        const bool notify = body.value("notify").toBool();
        return Reply::json(QJsonObject{{"id", id}, {"notified_count", notify ? lesson->value("participant_count").toInt() : 0}});
    });
    ownSchedule("POST", "/api/schedule/lessons/:id/cancel", [](const GymCall& call, const OwnerDemoGym& g, GymFacilities& s) {
        const auto lesson = ownLessonById(g, s, call.param("id"));
        if (!lesson) return Reply::detail(404, QStringLiteral("Lezione non trovata"));
        const QString scope = call.request.jsonObject().value("scope").toString();
        // Taken from the id and not from the shown date, because changed() compares the series'
        // end with the planned day.
        const QDate planned = QDate::fromJulianDay(lesson->value("id").toInteger() / 100);
        if (scope == QLatin1String("series")) {
            const QString courseId = lesson->value("course_id").toString();
            int cancelled = 0, notified = 0;
            // Counted before the series is cut; afterwards these lessons would no longer be found.
            // The count looks 62 days ahead, but the cut itself has no end.
            for (const QJsonObject& l : ownLessons(g, s, planned, planned.addDays(62)))
                if (l.value("course_id").toString() == courseId) {
                    ++cancelled;
                    notified += l.value("participant_count").toInt();
                }
            const auto was = s.seriesCancelledFrom.constFind(courseId);
            // The earlier cut stays: cancelling from the 20th after a cancellation from the 10th
            // leaves the 10th.
            s.seriesCancelledFrom.insert(courseId, was == s.seriesCancelledFrom.constEnd() ? planned : std::min(*was, planned));
            return Reply::json(QJsonObject{{"cancelled_count", cancelled}, {"notified_count", notified}});
        }
        if (scope != QLatin1String("single")) return Reply::detail(422, QStringLiteral("Ambito non valido"));
        // Marks only this lesson; the course goes on in the other weeks.
        s.lessonEdits[lesson->value("id").toInteger()].cancelled = true;
        return Reply::json(QJsonObject{{"cancelled_count", 1}, {"notified_count", lesson->value("participant_count").toInt()}});
    });
    // The course calendar (and the spaces' "Corsi") of that gym: its own
    // courses and lessons, not those of Milano's courses calendar.
    ownSchedule("GET", "/api/trainer/corsi-bundle", [](const GymCall& call, const OwnerDemoGym& g, GymFacilities& s) {
        const QDate from = QDate::fromString(call.request.queryValue(QStringLiteral("from")).value_or(QString()), Qt::ISODate);
        const QDate to = QDate::fromString(call.request.queryValue(QStringLiteral("to")).value_or(QString()), Qt::ISODate);
        if (!from.isValid() || !to.isValid() || to < from) return Reply::detail(422, QStringLiteral("Periodo non valido"));
        // A period that is too long is shortened to 62 days after from instead of being refused,
        // unlike the facilities calendar.
        return Reply::json(ownCorsiBundle(g, s, from, std::min(to, from.addDays(62))));
    });
    ownSchedule("GET", "/api/trainer/courses/:id/lessons", [](const GymCall& call, const OwnerDemoGym& g, GymFacilities& s) {
        QJsonArray out;
        // Four weeks on either side of the gym's day, whatever the caller asks. The start is sent
        // a second time as "time".
        for (QJsonObject l : ownCalendarLessons(g, s, g.today.addDays(-28), g.today.addDays(28))) {
            if (l.value("course_id").toString() != call.param("id")) continue;
            l.insert("time", l.value("start_time"));
            out.append(l);
        }
        return Reply::json(out);
    });
    // The gym's own members booked on a lesson of its timetable.
    ownSchedule("GET", "/api/trainer/courses/lessons/:id/attendees", [](const GymCall& call, const OwnerDemoGym& g, GymFacilities& s) {
        const auto lesson = ownLessonById(g, s, call.param("id"));
        if (!lesson) return Reply::detail(404, QStringLiteral("Lezione non trovata"));
        const qint64 id = lesson->value("id").toInteger();
        // Bookings are dated from two days before the lesson at 19:40, each 25 minutes after the
        // last, so the third reads 20:30.
        const QDateTime booked(QDate::fromString(lesson->value("date").toString(), Qt::ISODate).addDays(-2), QTime(19, 40));
        QJsonArray out;
        const int n = lesson->value("participant_count").toInt();
        for (int i = 0; i < n && !g.members.isEmpty(); ++i) {
            // Chosen from the lesson's day and the place in the list, so asking again gives the
            // same people.
            const OwnerDemoMember& m = g.members.at(int((id / 100 + i * 11) % g.members.size()));
            out.append(QJsonObject{{"id", QStringLiteral("att-%1-%2").arg(id).arg(i)},
                                   {"name", m.name()},
                                   {"profile_picture", QJsonValue::Null},
                                   {"status", "confirmed"},
                                   {"booked_at", booked.addSecs(i * 1500).toString(Qt::ISODate)}});
        }
        return Reply::json(out);
    });
}

// Has to run after the routes it builds on, as their handlers are looked up here and a handler
// added later would not be found.
void addRoutes(FakeGym& gym) {
    auto state = std::make_shared<State>();
    state->gym = &gym;
    // Handlers keep the gym by address, so it must outlive its routes.
    const FakeGym* gymPtr = &gym;
    using Answer = std::function<Reply(const GymCall&, const OwnerDemoGym&, GymFacilities&)>;
    // Puts the same steps before each answer: refuse anyone but an owner, find the gym, seed its
    // record. An answer can therefore rely on a valid account and on seeded hours.
    const auto ownerRoute = [&gym, state](const char* method, const char* pattern, Answer answer) {
        gym.route(method, pattern, [state, answer](const GymCall& call) {
            if (!owner(call)) return Reply::detail(403, QStringLiteral("Owners only"));
            const QString gymId = gymOf(call);
            if (gymId.isEmpty()) return Reply::detail(404, QStringLiteral("No gym"));
            const auto g = state->demoOf(gymId);
            GymFacilities& s = state->byGym[gymId];
            seed(s, *g);
            return answer(call, *g, s);
        });
    };
    ownerRoute("GET", "/api/owner/facilities-calendar", [gymPtr](const GymCall& call, const OwnerDemoGym& g, GymFacilities& s) {
        const QDate from = QDate::fromString(call.request.queryValue(QStringLiteral("date_from")).value_or(QString()), Qt::ISODate);
        const QDate to = QDate::fromString(call.request.queryValue(QStringLiteral("date_to")).value_or(QString()), Qt::ISODate);
        // Two dates 62 days apart still pass, which makes 63 days in all.
        if (!from.isValid() || !to.isValid() || to < from || from.daysTo(to) > 62)
            return Reply::detail(422, QStringLiteral("Periodo non valido"));
        // Asked for on each request and held until the reply is built, since calendarOf gets only
        // the bare pointer.
        const auto timetable = courseTimetableOf(*gymPtr);
        return Reply::json(calendarOf(g, s, timetable.get(), from, to));
    });
    ownerRoute("POST", "/api/owner/facilities/:id/closures", [](const GymCall& call, const OwnerDemoGym& g, GymFacilities& s) {
        if (!facilityOf(g, s, call.param("id"))) return Reply::detail(404, QStringLiteral("Struttura non trovata"));
        const QJsonObject body = call.request.jsonObject();
        if (const QString error = windowError(body); !error.isEmpty()) return Reply::detail(400, error);
        const int canceled = closeWindow(g, s, call.param("id"), body);
        // closeWindow has just appended the closure, so the last one is the new one.
        return Reply::json(QJsonObject{{"id", s.closures.last().value("id")}, {"canceled_bookings", canceled}}, 201);
    });
    ownerRoute("POST", "/api/owner/facilities/:id/closures/bulk", [](const GymCall& call, const OwnerDemoGym& g, GymFacilities& s) {
        if (!facilityOf(g, s, call.param("id"))) return Reply::detail(404, QStringLiteral("Struttura non trovata"));
        const QJsonValue list = call.request.jsonObject().value("closures");
        if (!list.isArray() || list.toArray().isEmpty()) return Reply::detail(400, QStringLiteral("Nessuna fascia da chiudere"));
        if (list.toArray().size() > 400) return Reply::detail(400, QStringLiteral("Troppe fasce in una richiesta"));
        // All windows are checked before the first is closed, so one bad window leaves the
        // calendar as it was.
        for (const QJsonValue& v : list.toArray())
            if (const QString error = windowError(v.toObject()); !error.isEmpty()) return Reply::detail(400, error);
        int canceled = 0;
        // The windows are closed one after the other, so a booking hit by two of them is counted
        // once.
        for (const QJsonValue& v : list.toArray()) canceled += closeWindow(g, s, call.param("id"), v.toObject());
        return Reply::json(QJsonObject{{"created", list.toArray().size()}, {"canceled_bookings", canceled}});
    });
    ownerRoute("POST", "/api/owner/facilities/:id/closures/reopen", [](const GymCall& call, const OwnerDemoGym& g, GymFacilities& s) {
        if (!facilityOf(g, s, call.param("id"))) return Reply::detail(404, QStringLiteral("Struttura non trovata"));
        const QJsonObject body = call.request.jsonObject();
        if (!body.value("windows").isArray()) return Reply::detail(400, QStringLiteral("Nessuna fascia da riaprire"));
        // Checked in full before anything is cut, as for the bulk closing.
        for (const QJsonValue& v : body.value("windows").toArray())
            if (const QString error = windowError(v.toObject()); !error.isEmpty()) return Reply::detail(400, error);
        for (const QJsonValue& v : body.value("windows").toArray())
            reopen(s, call.param("id"), v.toObject(), body.value("future_weeks").toBool());
        return Reply::json(QJsonObject{{"ok", true}});
    });
    ownerRoute("DELETE", "/api/owner/facility-closures/:id", [](const GymCall& call, const OwnerDemoGym&, GymFacilities& s) {
        // Removes one closure only. The bookings it cancelled stay cancelled.
        for (int i = 0; i < s.closures.size(); ++i)
            if (s.closures.at(i).value("id").toString() == call.param("id")) {
                s.closures.removeAt(i);
                return Reply::empty();
            }
        return Reply::detail(404, QStringLiteral("Chiusura non trovata"));
    });
    ownerRoute("GET", "/api/owner/facilities/:id/availability", [](const GymCall& call, const OwnerDemoGym& g, GymFacilities& s) {
        if (!facilityOf(g, s, call.param("id"))) return Reply::detail(404, QStringLiteral("Struttura non trovata"));
        return Reply::json(s.availability.value(call.param("id")));
    });
    ownerRoute("POST", "/api/owner/facilities/:id/availability", [](const GymCall& call, const OwnerDemoGym& g, GymFacilities& s) {
        if (!facilityOf(g, s, call.param("id"))) return Reply::detail(404, QStringLiteral("Struttura non trovata"));
        const QJsonValue list = call.request.jsonObject().value("availability");
        if (!list.isArray()) return Reply::detail(400, QStringLiteral("Orari mancanti"));
        for (const QJsonValue& v : list.toArray()) {
            const QJsonObject slot = v.toObject();
            const int d = slot.value("day_of_week").toInt(-1);
            const int a = minuteOf(slot.value("start_time").toString()), b = minuteOf(slot.value("end_time").toString());
            // The weekday has to be a number: "1" as text is refused, as are an unreadable time
            // and an empty or reversed slot.
            if (!slot.value("day_of_week").isDouble() || d < 0 || d > 6 || a < 0 || b <= a)
                return Reply::detail(400, QStringLiteral("Fascia oraria non valida"));
        }
        // Replaces the whole week, so a day that was not sent has no hours any more. An empty list
        // is accepted and leaves the facility without bookings.
        s.availability.insert(call.param("id"), list.toArray());
        return Reply::json(QJsonObject{{"ok", true}});
    });
    ownerRoute("GET", "/api/owner/facilities/:id/inside", [gymPtr](const GymCall& call, const OwnerDemoGym& g, GymFacilities& s) {
        const OwnerDemoFacility* f = facilityOf(g, s, call.param("id"));
        if (!f) return Reply::detail(404, QStringLiteral("Struttura non trovata"));
        const auto timetable = courseTimetableOf(*gymPtr);
        return Reply::json(insideNow(g, s, timetable.get(), *f));
    });
    {
        // Looked up before the route below replaces it. It still answers for ids that are not in
        // the demo gym or were deleted already.
        const FakeGym::RouteHandler before = gym.routeHandler(QStringLiteral("DELETE"), QStringLiteral("/api/owner/facilities/:id"));
        ownerRoute("DELETE", "/api/owner/facilities/:id", [before](const GymCall& call, const OwnerDemoGym& g, GymFacilities& s) {
            if (!facilityOf(g, s, call.param("id"))) {
                if (before) return before(call);
                return Reply::detail(404, QStringLiteral("Struttura non trovata"));
            }
            // Marking the id is enough: the calendar, the lessons and the live figures all leave
            // out what is in this set.
            s.deleted.insert(call.param("id"));
            return Reply::empty();
        });
    }
    // Gets the same state, so a lesson moved there shows at once in the facilities calendar and in
    // the list of people inside.
    addOwnScheduleRoutes(gym, state);
    // The bundle: without deleted facilities, its hours counted as they are
    // now, its figures from the records the calendar shows.
    const FakeGym::RouteHandler bundleBefore = gym.routeHandler(QStringLiteral("GET"), QStringLiteral("/api/owner/facilities-bundle"));
    // There is nothing to adjust without an earlier bundle, so the route is then not added at all.
    if (bundleBefore)
        ownerRoute("GET", "/api/owner/facilities-bundle", [bundleBefore, gymPtr](const GymCall& call, const OwnerDemoGym& g, GymFacilities& s) {
            Reply reply = bundleBefore(call);
            // An error of the earlier handler is passed on as it came.
            if (reply.status != 200) return reply;
            QJsonObject bundle = QJsonDocument::fromJson(reply.body).object();
            QJsonArray kept;
            for (const QJsonValue& v : bundle.value("facilities").toArray()) {
                QJsonObject f = v.toObject();
                const QString id = f.value("id").toString();
                if (s.deleted.contains(id)) continue;
                // Facilities without a stored week keep the number the earlier handler gave them.
                if (s.availability.contains(id)) {
                    // A set, because a day can have several slots: a morning and an evening window
                    // on Monday count as one day.
                    QSet<int> days;
                    for (const QJsonValue& slot : s.availability.value(id)) days.insert(slot.toObject().value("day_of_week").toInt());
                    f.insert("availability_days", int(days.size()));
                }
                kept.append(f);
            }
            bundle.insert("facilities", kept);
            const auto timetable = courseTimetableOf(*gymPtr);
            // Replaces the earlier overview entirely; nothing of its figures is kept.
            bundle.insert("overview", liveOverview(g, s, timetable.get()));
            return Reply::json(bundle);
        });
}

}  // namespace facilities_calendar_demo

void addFacilitiesCalendarRoutes(FakeGym& gym) { facilities_calendar_demo::addRoutes(gym); }

}  // namespace fake
