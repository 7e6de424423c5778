/*
 * Serves a shift planner through routes on a fake gym, from one in-memory plan for each gym, built
 * on first use and changed in place by later calls. A plan stores weekly series, single shifts and
 * requests; the shifts of a day are worked out from them on demand and turned into JSON. Changing
 * one day of a series skips that day and, where needed, adds a single shift instead. The staff
 * routes read the same plans and fall back to the handlers registered before them, so the desk's
 * routes must be in place first.
 */
#include "support/fake_shift_planner.h"

#include "core/wall_clock.h"
#include "support/fake_gym.h"
#include "support/fake_owner_model.h"
#include "support/fake_gym_world.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace fake {

// File-local names of their own, so that a unity build meets no twin.
namespace shift_plan_fake {

using L = QLatin1StringView;

// A person of the gym's team. canManage is the right to plan: mayPlan() reads it on each call and
// the permissions route sets it, so a change counts from the next request.
struct Member {
    QString id;
    QString username;
    QString name;
    QString role;
    QString subRole;
    bool canManage = false;
};

// The part of a shift that does not depend on its day, shared by series and single shifts. start
// and end are zero-padded HH:MM texts; applyChanges() refuses other forms in request bodies, and
// between() relies on the padding when it sorts them as text.
struct Times {
    QString start;
    QString end;
    QString label;
    QString note;
    QString assignee;
    QString userId;
};

// A shift repeated each week on the weekday of first. Its days are computed and not stored, so a
// change to t shows on past and coming days alike. One day is taken out through skipped; until is
// the last day still allowed.
struct Series {
    QString id;
    QDate first;
    std::optional<QDate> until;
    Times t;
    QSet<QDate> skipped;
    bool occursOn(const QDate& d) const {
        // With first on Monday the 6th and until on the 20th, the shift falls on the 6th, 13th and
        // 20th. The 14th fails the weekday test, and the 13th drops out once it is in skipped.
        return d >= first && (!until || d <= *until) && d.dayOfWeek() == first.dayOfWeek() && !skipped.contains(d);
    }
};

struct Single {
    QString id;
    QDate date;
    Times t;
};

// A member's wish to give up one shift. kind is "swap" or "absence", and targetId is filled for a
// swap only. decide() moves status once from pending to approved or rejected.
struct Request {
    QString id{};
    QString kind{};
    QString shiftId{};
    QString requesterId{};
    QString targetId{};
    QString message{};
    QString status = QStringLiteral("pending");
    QString note{};
    QJsonObject shift{};  // the shift as it stood when the request was approved (it is gone from the plan)
};

// One shift as it stands on a day: a single one or a series occurrence.
struct Occurrence {
    // A single shift's own id, or the series id, a dot and the day as yyyyMMdd. find() takes both
    // forms apart again, so the two places must agree on the format.
    QString id;
    QDate date;
    Times t;
    bool recurring = false;
    // Just one of series and single is set and the other stays -1, so "single >= 0" tells the two
    // cases apart. Both are positions in the plan's lists and go stale when an element before them
    // is removed.
    int series = -1;  // index into Plan::series
    int single = -1;  // index into Plan::singles
};

// Minutes since midnight: 06:30 gives 6 * 60 + 30 = 390. The text 6:30 fails the two-character
// rule and 24:00 the hour range, so a shift that runs to midnight has to end at 00:00.
std::optional<int> minutesOf(const QString& hhmm) {
    const QStringList p = hhmm.split(QLatin1Char(':'));
    if (p.size() != 2) return std::nullopt;
    bool okH = false, okM = false;
    const int h = p.at(0).toInt(&okH), m = p.at(1).toInt(&okM);
    if (!okH || !okM || h < 0 || h > 23 || m < 0 || m > 59 || p.at(0).size() != 2 || p.at(1).size() != 2) return std::nullopt;
    return h * 60 + m;
}

// Minutes from the start to the end (an end not after the start is on the next day).
int lengthOf(const Times& t) {
    // 22:00 to 06:00 gives 360 + 1440 - 1320 = 480 minutes. Equal times give 1440, a whole day, so
    // the result lies between 1 and 1440. A time that cannot be read counts as midnight.
    const int s = minutesOf(t.start).value_or(0), e = minutesOf(t.end).value_or(0);
    return e > s ? e - s : e + 1440 - s;
}

QString day(const QDate& d) { return d.toString(Qt::ISODate); }

// The planner state of one gym. The handlers change the lists directly, so a pointer from
// member(), request() or pendingOn() must not be used after its list has grown or shrunk.
struct Plan {
    QString gymId;
    QString gymName;
    QList<Member> team;
    QList<Series> series;
    QList<Single> singles;
    QList<Request> requests;
    int next = 1;

    // One counter serves all kinds, so a number is not used twice within a plan: if "ser" draws 3,
    // the next "sh" draws 4. Ids are not reused after a removal, which keeps old requests from
    // matching a new shift.
    QString newId(const char* kind) { return QStringLiteral("%1-%2-%3").arg(gymId, QString::fromLatin1(kind)).arg(next++); }

    const Request* request(const QString& id) const {
        for (const Request& r : requests)
            if (r.id == id) return &r;
        return nullptr;
    }
    const Member* member(const QString& id) const {
        for (const Member& m : team)
            if (m.id == id) return &m;
        return nullptr;
    }
    Member* member(const QString& id) {
        for (Member& m : team)
            if (m.id == id) return &m;
        return nullptr;
    }

    // Expands the plan into the shifts of each day from from to to, both included. The results are
    // copies; changes have to go through the series or single index.
    QList<Occurrence> between(const QDate& from, const QDate& to) const {
        QList<Occurrence> out;
        for (QDate d = from; d <= to && d.isValid(); d = d.addDays(1)) {
            for (int i = 0; i < series.size(); ++i) {
                const Series& s = series.at(i);
                if (!s.occursOn(d)) continue;
                out.append({s.id + QLatin1Char('.') + d.toString(QStringLiteral("yyyyMMdd")), d, s.t, true, i, -1});
            }
            for (int i = 0; i < singles.size(); ++i)
                if (singles.at(i).date == d) out.append({singles.at(i).id, d, singles.at(i).t, false, -1, i});
        }
        // Sorts by day, then by start as text, which is also the order in time because of the
        // two-digit hours. The stable sort leaves shifts with equal starts in the order they were
        // added above, series before single ones.
        std::stable_sort(out.begin(), out.end(), [](const Occurrence& a, const Occurrence& b) {
            return a.date != b.date ? a.date < b.date : a.t.start < b.t.start;
        });
        return out;
    }

    // Turns an id from a reply back into the shift it names. For a series id the day must still be
    // an occurrence, so a skipped day, a day after until or a wrong weekday gives nothing, just
    // like an unknown id.
    std::optional<Occurrence> find(const QString& id) const {
        for (int i = 0; i < singles.size(); ++i)
            if (singles.at(i).id == id) return Occurrence{id, singles.at(i).date, singles.at(i).t, false, -1, i};
        // The last dot is the separator, so dots inside the gym id, which starts each id, do no
        // harm.
        const qsizetype dot = id.lastIndexOf(QLatin1Char('.'));
        if (dot < 0) return std::nullopt;
        const QDate d = QDate::fromString(id.mid(dot + 1), QStringLiteral("yyyyMMdd"));
        for (int i = 0; i < series.size(); ++i)
            if (series.at(i).id == id.left(dot) && d.isValid() && series.at(i).occursOn(d))
                return Occurrence{id, d, series.at(i).t, true, i, -1};
        return std::nullopt;
    }

    // The staff request route refuses a second pending request on the same shift, so the first
    // match is the one that counts.
    const Request* pendingOn(const QString& shiftId) const {
        for (const Request& r : requests)
            if (r.shiftId == shiftId && r.status == QLatin1String("pending")) return &r;
        return nullptr;
    }

    // The JSON of one shift, used by the planner's replies, the staff list and the copy kept in an
    // approved request. A user id that is not in the team gives empty names and no failure.
    QJsonObject record(const Occurrence& o) const {
        const Member* m = member(o.t.userId);
        // These feed ends_next_day, which leaves out an end at midnight: 22:00 to 06:00 sets it,
        // 22:00 to 00:00 does not.
        const int s = minutesOf(o.t.start).value_or(0), e = minutesOf(o.t.end).value_or(0);
        QJsonObject row{{"id", o.id},
                        {"user_id", o.t.userId},
                        {"date", day(o.date)},
                        {"start_time", o.t.start},
                        {"end_time", o.t.end},
                        {"ends_next_day", e <= s && e != 0},
                        {"duration_minutes", lengthOf(o.t)},
                        {"display_name", m ? m->name : QString()},
                        {"username", m ? m->username : QString()},
                        {"label", o.t.label},
                        {"note", o.t.note},
                        {"assignee_name", o.t.assignee},
                        {"is_recurring", o.recurring},
                        {"gym_owner_id", gymId},
                        {"gym_name", gymName}};
        // Only a request still waiting is shown here. Decided ones are added by the staff route,
        // and only for the member who made them.
        if (const Request* r = pendingOn(o.id)) {
            QJsonObject request{{"id", r->id}, {"status", r->status}, {"kind", r->kind}};
            if (const Member* t = member(r->targetId)) {
                request.insert("target_username", t->username);
                if (!t->name.isEmpty()) request.insert("target_name", t->name);
            }
            row.insert("request", request);
        }
        return row;
    }

    // name and sub_role are left out when empty, so a reader has to expect the keys to be absent.
    QJsonObject memberRecord(const Member& m) const {
        QJsonObject o{{"id", m.id}, {"username", m.username}, {"role", m.role}, {"can_manage_shifts", m.canManage}};
        if (!m.name.isEmpty()) o.insert("name", m.name);
        if (!m.subRole.isEmpty()) o.insert("sub_role", m.subRole);
        return o;
    }

    // The whole reply for a range: the shifts, the team, the totals and the opening hours. The
    // totals follow the range, except for members_total and pending_requests, which cover the
    // whole plan.
    QJsonObject bundle(const QDate& from, const QDate& to, bool canManage, const QDate& today) const {
        const QList<Occurrence> shown = between(from, to);
        QJsonArray shifts;
        int minutes = 0;
        QSet<QString> onToday;
        // Coverage: the opening minutes of the range nobody is on shift.
        QHash<QDate, QList<bool>> covered;
        for (const Occurrence& o : shown) {
            shifts.append(record(o));
            minutes += lengthOf(o.t);
            // A set, so a person with two shifts today counts once. It stays empty when today lies
            // outside the range.
            if (o.date == today) onToday.insert(o.t.userId);
            QList<bool>& minutesOfDay = covered[o.date];
            // The list of a day is made at its first shift, one flag for each of its 1440 minutes.
            // Shifts that overlap set the same flags, so shared time is not counted twice.
            if (minutesOfDay.isEmpty()) minutesOfDay = QList<bool>(1440, false);
            const int s = minutesOf(o.t.start).value_or(0);
            // The cap at 1440 keeps the index inside the day's list: a shift from 22:00 to 06:00
            // marks the minutes 1320 to 1439 of the day it starts on.
            for (int m = s; m < std::min(1440, s + lengthOf(o.t)); ++m) minutesOfDay[m] = true;
        }
        int gap = 0;
        for (QDate d = from; d <= to; d = d.addDays(1)) {
            const int dow = d.dayOfWeek();
            // Sunday is closed and has no gap. These hours and the gym_opening_hours list below
            // state the same times and must be changed together.
            if (dow == 7) continue;
            const int open = dow == 6 ? 9 * 60 : 6 * 60 + 30, close = dow == 6 ? 19 * 60 : 23 * 60;
            // value() gives an empty list for a day without shifts, and then each opening minute
            // is a gap: 23:00 - 06:30 = 990 on a weekday, 600 on a Saturday.
            const QList<bool> c = covered.value(d);
            for (int m = open; m < close; ++m)
                if (c.isEmpty() || !c.at(m)) ++gap;
        }
        int pending = 0;
        for (const Request& r : requests) pending += r.status == QLatin1String("pending") ? 1 : 0;
        QJsonArray teamList;
        for (const Member& m : team) teamList.append(memberRecord(m));
        QJsonArray hours;
        // Days count from 0 for Monday here, while QDate::dayOfWeek() above counts from 1:
        // Saturday is 5 in this list and 6 there.
        for (int d = 0; d < 7; ++d) {
            if (d == 6) hours.append(QJsonObject{{"day", d}, {"closed", true}});
            else if (d == 5) hours.append(QJsonObject{{"day", d}, {"closed", false}, {"open", "09:00"}, {"close", "19:00"}});
            else hours.append(QJsonObject{{"day", d}, {"closed", false}, {"open", "06:30"}, {"close", "23:00"}});
        }
        // Dividing minutes by 6, rounding and dividing by 10 gives hours with one decimal: 100
        // minutes become 16.67, then 17, then 1.7.
        return QJsonObject{{"shifts", shifts},
                           {"team", teamList},
                           {"overview", QJsonObject{{"shifts_count", int(shown.size())},
                                                    {"hours_planned", std::round(minutes / 6.0) / 10.0},
                                                    {"members_today", int(onToday.size())},
                                                    {"members_total", int(team.size())},
                                                    {"coverage_gap_hours", std::round(gap / 6.0) / 10.0},
                                                    {"pending_requests", pending}}},
                           {"gym_opening_hours", hours},
                           {"can_manage", canManage}};
    }

    // "warnings" for a shift of a person that overlaps another of theirs.
    QJsonArray overlaps(const QString& selfId, const QDate& date, const Times& t) const {
        QJsonArray out;
        // Times are put on one line of minutes that starts at midnight of date, so e may pass 1440
        // for a shift that runs into the next day.
        const int s = minutesOf(t.start).value_or(0), e = s + lengthOf(t);
        // The neighbouring days are enough, since no shift is longer than 1440 minutes. The day
        // before matters for night shifts.
        for (const Occurrence& o : between(date.addDays(-1), date.addDays(1))) {
            if (o.id == selfId || o.t.userId != t.userId) continue;
            // For a shift of the day before, the offset is -1440: 22:00 to 06:00 becomes -120 to
            // 360 and so meets a shift from 05:00 (300) to 08:00 (480).
            const int os = minutesOf(o.t.start).value_or(0) + int(date.daysTo(o.date)) * 1440, oe = os + lengthOf(o.t);
            // Both comparisons are strict, so shifts that only touch, such as 06:30 to 14:00 and
            // 14:00 to 22:00, give no warning.
            if (os < e && s < oe) {
                const Member* m = member(t.userId);
                out.append(QStringLiteral("Sovrapposto a un altro turno di %1 (%2–%3)")
                               .arg(m ? m->username : t.userId, o.t.start, o.t.end));
            }
        }
        return out;
    }
};

using PlanPtr = std::shared_ptr<Plan>;

// The owner's (or a planner's) answer to a request: an approved absence
// cancels the one shift, an approved swap gives it to the colleague; the
// requester still sees the shift with the answer. The refusal, if any.
std::optional<Reply> decide(Plan& p, const QString& id, bool approve, const QString& note) {
    for (Request& r : p.requests) {
        if (r.id != id) continue;
        // A request is decided once. A second answer would otherwise act on the shift again.
        if (r.status != QLatin1String("pending")) return Reply::detail(409, QStringLiteral("Richiesta già decisa"));
        r.note = note;
        // The status has to change before record() is called below: record() adds a pending
        // request to its row, and the kept copy must not show this one as still waiting.
        r.status = approve ? QStringLiteral("approved") : QStringLiteral("rejected");
        // The shift may have been removed since the request was made. The request still gets its
        // answer then, but the plan and r.shift stay as they are.
        const std::optional<Occurrence> o = p.find(r.shiftId);
        if (approve && o) {
            // Taken before the plan changes, while the shift still exists and belongs to the
            // requester. The staff route lists it from this copy afterwards.
            r.shift = p.record(*o);
            Times t = o->t;
            if (r.kind == QLatin1String("swap")) t.userId = r.targetId;
            // A single shift is changed in place, so after a swap it keeps its id and only the
            // person differs; for an absence it is removed.
            if (o->single >= 0) {
                if (r.kind == QLatin1String("swap")) p.singles[o->single].t = t;
                else p.singles.removeAt(o->single);
            } else {
                // Only this day leaves the series. For a swap the colleague gets a single shift
                // with a new id, and the other weeks stay with the requester.
                p.series[o->series].skipped.insert(o->date);
                if (r.kind == QLatin1String("swap")) p.singles.append({p.newId("sh"), o->date, t});
            }
        }
        return std::nullopt;
    }
    return Reply::detail(404, QStringLiteral("Richiesta non trovata"));
}

// Adds one series for each weekday, since a series knows a single weekday. Weekdays count from 1
// for Monday, and monday has to be a Monday for that to hold.
void addSeries(Plan& p, const QString& user, const QDate& monday, std::initializer_list<int> weekdays, const char* start,
               const char* end, const char* label) {
    for (int wd : weekdays) {
        Series s;
        s.id = p.newId("ser");
        // Weekday 3 gives monday plus 2 days, the Wednesday. This date also fixes the weekday of
        // the whole series.
        s.first = monday.addDays(wd - 1);
        s.t = {QString::fromLatin1(start), QString::fromLatin1(end), QString::fromUtf8(label), {}, {}, user};
        p.series.append(s);
    }
}

void addSingle(Plan& p, const QString& user, const QDate& date, const char* start, const char* end, const char* label,
               const char* note = "") {
    // Labels and notes are read as UTF-8 because they may hold accented letters; the times are
    // plain digits.
    p.singles.append({p.newId("sh"), date, {QString::fromLatin1(start), QString::fromLatin1(end), QString::fromUtf8(label),
                                             QString::fromUtf8(note), {}, user}});
}

// The demo plan of a gym: its owner and team, eight weeks of weekly series
// and a few single shifts around today, a pending swap and absence.
PlanPtr buildPlan(FakeGym& gym, const QString& gymId) {
    // Fills the lists in a fixed order: team, series and singles, then requests. The requests come
    // last because they refer to shifts already in the plan.
    auto plan = std::make_shared<Plan>();
    plan->gymId = gymId;
    const GymInfo* info = gym.gymById(gymId);
    plan->gymName = info ? info->name : gymId;
    const QList<GymAccount> accounts = gym.accounts();
    // Takes the first owner account that has this gym. Without one the team simply starts with the
    // staff, which is why the owner's shifts below check the first member's role.
    for (const GymAccount& a : accounts)
        if (a.role == QLatin1String("owner") && a.gymIds.contains(gymId)) {
            plan->team.append({a.userId, a.username, a.fullName(), QStringLiteral("owner"), {}, true});
            break;
        }
    const auto demo = gym.world().share(gymId);
    QList<Member> staff, trainers, nutritionists;
    // Keeps at most two staff, four trainers and one nutritionist, in the order of the demo team.
    // Anyone else of that team is not in the plan and is refused by the planner routes.
    for (const OwnerDemoTeamMember& t : demo->team) {
        Member m{t.id, t.username, t.name(), t.role, {}, false};
        if (t.role == QLatin1String("staff") && staff.size() < 2) staff.append(m);
        else if (t.role == QLatin1String("nutritionist") && nutritionists.size() < 1) nutritionists.append(m);
        else if (t.role == QLatin1String("trainer") && trainers.size() < 4) trainers.append(m);
    }
    // The second desk colleague already plans with the owner.
    if (staff.size() > 1) staff[1].canManage = true;
    // The lists are copied into the team here, so the planning right had to be set on staff[1]
    // before. The order also decides how the team appears in replies.
    plan->team << staff << trainers << nutritionists;

    const QDate today = core::currentDate();
    // Goes back to the Monday of this week: on a Wednesday (3) it adds 1 - 3 = -2 days, on a
    // Monday 0. The series then start 56 days earlier, so past weeks show shifts too.
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    const QDate from = monday.addDays(-7 * 8);
    if (!plan->team.isEmpty() && plan->team.first().role == QLatin1String("owner")) {
        addSeries(*plan, plan->team.first().id, from, {1}, "09:00", "13:00", "Amministrazione");
        addSeries(*plan, plan->team.first().id, from, {4}, "14:00", "22:00", "Reception sera");
    }
    if (staff.size() > 0) {
        addSeries(*plan, staff.at(0).id, from, {1, 3, 5}, "06:30", "14:00", "Reception mattina");
        addSeries(*plan, staff.at(0).id, from, {2}, "14:00", "22:00", "Reception sera");
        addSeries(*plan, staff.at(0).id, from, {6}, "09:00", "14:00", "Reception");
        // The night shift of this week: cleaning after closing.
        addSingle(*plan, staff.at(0).id, monday.addDays(3), "22:00", "06:00", "Pulizie notturne",
                  "Chiavi del magazzino in reception.");
    }
    if (staff.size() > 1) {
        addSeries(*plan, staff.at(1).id, from, {1, 3, 5}, "14:00", "22:00", "Reception sera");
        addSeries(*plan, staff.at(1).id, from, {2, 4}, "06:30", "14:00", "Reception mattina");
        addSeries(*plan, staff.at(1).id, from, {6}, "09:00", "19:00", "Reception");
        addSingle(*plan, staff.at(1).id, monday.addDays(-5), "10:00", "12:00", "Inventario magazzino");
    }
    const char* const labels[][2] = {{"Sala pesi", "Sala pesi"}, {"Sala pesi", "Pilates e yoga"},
                                     {"Sala pesi", "Sala e corsi"}, {"Spinning", "Corsi"}};
    // Each position has its own weekdays and hours, so the plan has varied days and real gaps.
    // With fewer than four trainers the later cases do not occur.
    for (int i = 0; i < trainers.size(); ++i) {
        const QString id = trainers.at(i).id;
        switch (i) {
        case 0:
            addSeries(*plan, id, from, {1, 3, 5}, "16:00", "21:00", labels[0][0]);
            addSeries(*plan, id, from, {6}, "09:00", "13:00", labels[0][1]);
            addSingle(*plan, id, monday.addDays(-6), "18:00", "20:00", "Sostituzione corso");
            break;
        case 1:
            addSeries(*plan, id, from, {2, 4}, "07:00", "13:00", labels[1][0]);
            addSeries(*plan, id, from, {1, 3}, "18:00", "21:00", labels[1][1]);
            break;
        case 2:
            addSeries(*plan, id, from, {1, 3, 5}, "07:00", "13:00", labels[2][0]);
            addSeries(*plan, id, from, {2, 4}, "16:00", "22:00", labels[2][1]);
            addSingle(*plan, id, monday.addDays(5), "14:00", "18:00", "Open day");
            break;
        default:
            addSeries(*plan, id, from, {2, 4}, "18:00", "21:00", labels[3][0]);
            addSeries(*plan, id, from, {6}, "10:00", "13:00", labels[3][1]);
            break;
        }
    }
    for (const Member& n : nutritionists) addSeries(*plan, n.id, from, {2, 4}, "15:00", "19:00", "Consulenze");

    // The pending requests: a swap and an absence on the next days' shifts.
    const QList<Occurrence> ahead = plan->between(today.addDays(1), today.addDays(14));
    // The first shift of a person within the next 14 days. The list is in order of time, so the
    // first match is the nearest; today is left out.
    const auto firstOf = [&](const QString& user) -> std::optional<Occurrence> {
        for (const Occurrence& o : ahead)
            if (o.t.userId == user) return o;
        return std::nullopt;
    };
    // Needs a third trainer, because the second asks and the third is the one who would cover.
    // Without a coming shift no request is made.
    if (trainers.size() > 2)
        if (const auto o = firstOf(trainers.at(1).id))
            plan->requests.append({plan->newId("rq"), QStringLiteral("swap"), o->id, trainers.at(1).id, trainers.at(2).id,
                                   QStringLiteral("Ho una visita medica quel giorno, puoi coprirmi tu?"),
                                   QStringLiteral("pending"), QString()});
    if (trainers.size() > 3)
        if (const auto o = firstOf(trainers.at(3).id))
            plan->requests.append({plan->newId("rq"), QStringLiteral("absence"), o->id, trainers.at(3).id, QString(),
                                   QStringLiteral("Sono a un corso di formazione fuori città."),
                                   QStringLiteral("pending"), QString()});
    return plan;
}

// The plans of one fake gym server, shared by its route handlers. gym is a plain pointer and must
// outlive the handlers that use it.
struct Plans {
    FakeGym* gym = nullptr;
    QHash<QString, PlanPtr> byGym;
    Plan& of(const QString& gymId) {
        auto it = byGym.find(gymId);
        // Built at the first call for a gym and kept, so later calls see earlier changes. The demo
        // shifts are therefore placed around the day of that first call. Plans sit behind
        // pointers, so the returned reference survives the hash growing.
        if (it == byGym.end()) it = byGym.insert(gymId, buildPlan(*gym, gymId));
        return **it;
    }
};
using PlansPtr = std::shared_ptr<Plans>;

// The gym a call is about: the one named in x-gym-id if the account belongs to it, else the
// account's first gym. An unknown gym in the header is ignored and not refused. The result is
// empty for an account without gyms; call.account must be set.
QString gymOf(const GymCall& call) {
    const QString asked = QString::fromUtf8(call.request.header("x-gym-id").value_or(QByteArray()));
    if (!asked.isEmpty() && call.account->gymIds.contains(asked)) return asked;
    return call.account->gymIds.value(0);
}

bool isOwner(const GymCall& call) { return call.account && call.account->role == QLatin1String("owner"); }

// Who may plan: the owner, or a team member holding the right.
bool mayPlan(const GymCall& call, const Plan& p) {
    // The owner's role is enough, even if the plan's team holds another owner account. For others
    // the right is read from the plan and not from the account.
    if (isOwner(call)) return true;
    const Member* m = call.account ? p.member(call.account->userId) : nullptr;
    return m && m->canManage;
}

// An absent or unreadable value gives an invalid date, which the callers test for.
QDate dateOf(const QJsonObject& body, L key) { return QDate::fromString(body.value(key).toString(), Qt::ISODate); }

// The body's changes over the times of a shift, or the reason they are refused.
std::optional<QString> applyChanges(const Plan& p, const QJsonObject& body, Times& t) {
    // Only keys present in the body change anything, so an update can send just what differs.
    // Values are written to t step by step and a refusal may come halfway, so callers pass a copy
    // and store it only on success.
    if (body.contains(L("user_id"))) {
        const QString user = body.value(L("user_id")).toString();
        if (!p.member(user)) return QStringLiteral("Membro non trovato nel team");
        t.userId = user;
    }
    for (const auto& [key, field] : {std::pair{L("start_time"), &t.start}, std::pair{L("end_time"), &t.end}}) {
        if (!body.contains(key)) continue;
        const QString v = body.value(key).toString();
        if (!minutesOf(v)) return QStringLiteral("Orario non valido: usa HH:MM");
        *field = v;
    }
    for (const auto& [key, field] :
         {std::pair{L("label"), &t.label}, std::pair{L("note"), &t.note}, std::pair{L("assignee_name"), &t.assignee}})
        if (body.contains(key)) *field = body.value(key).toString();
    // Checked last, when both times are in place. 10:00 to 10:10 is refused with 10 minutes, while
    // 10:00 to 09:55 passes as 1435 minutes into the next day.
    if (lengthOf(t) < 15) return QStringLiteral("Il turno deve durare almeno 15 minuti");
    return std::nullopt;
}

// The answer to a created or changed shift. Overlaps are reported as warnings and do not refuse
// the change; it has to be stored already, and its own id is left out of the comparison.
Reply created(const Plan& p, const Occurrence& o) {
    QJsonObject reply = p.record(o);
    reply.insert("warnings", p.overlaps(o.id, o.date, o.t));
    return Reply::json(reply);
}

// Without a scope a change touches one day only, the smallest effect.
QString scopeOf(const GymCall& call) { return call.request.queryValue("scope").value_or(QStringLiteral("this")); }

}  // namespace shift_plan_fake

namespace shift_plan_fake {

// The plans of the live fake gyms, for the tests' controls.
QHash<const FakeGym*, std::weak_ptr<Plans>>& planRegistry() {
    // Allocated once and not freed, so it is still there for anything destroyed at exit. The weak
    // pointers leave ownership with the route handlers.
    static auto* all = new QHash<const FakeGym*, std::weak_ptr<Plans>>;
    return *all;
}

}  // namespace shift_plan_fake

bool decideShiftRequest(FakeGym& gym, const QString& gymId, const QString& requestId, bool approve) {
    // A gym without planner routes gives an empty weak pointer, whose lock() is null, and the
    // result is false.
    const std::shared_ptr<shift_plan_fake::Plans> plans = shift_plan_fake::planRegistry().value(&gym).lock();
    // decide() returns the refusal, so no value means success. An unknown id and a request already
    // decided both give false.
    return plans && !shift_plan_fake::decide(plans->of(gymId), requestId, approve, QString());
}

// Has to run after the desk's staff routes are registered: the earlier handlers are fetched here,
// once, to serve as fallbacks.
void addShiftPlannerRoutes(FakeGym& gym) {
    namespace sp = shift_plan_fake;
    using sp::L;
    // The handlers capture this pointer by value and thereby keep the plans alive; the registry
    // alone would not.
    auto plans = std::make_shared<sp::Plans>();
    plans->gym = &gym;
    sp::planRegistry().insert(&gym, plans);
    // The team of the gym reads; planners write.
    const auto teamRoute = [&gym, plans](const QString& method, const QString& pattern, bool planners,
                                         std::function<Reply(const GymCall&, sp::Plan&)> answer) {
        // Wraps an answer in the common checks, in this order: a gym, membership of its team, then
        // the right to plan where planners is set. The answers can rely on all three.
        gym.route(method, pattern, [plans, planners, answer](const GymCall& call) {
            const QString gymId = sp::gymOf(call);
            if (gymId.isEmpty()) return Reply::detail(404, QStringLiteral("Nessuna palestra"));
            sp::Plan& p = plans->of(gymId);
            if (!sp::isOwner(call) && !p.member(call.account->userId))
                return Reply::detail(403, QStringLiteral("Solo il team della palestra"));
            if (planners && !sp::mayPlan(call, p))
                return Reply::detail(403, QStringLiteral("Non hai il permesso di pianificare i turni"));
            return answer(call, p);
        });
    };

    teamRoute("GET", "/api/owner/shifts", false, [](const GymCall& call, sp::Plan& p) {
        const QDate from = QDate::fromString(call.request.queryValue("from").value_or(QString()), Qt::ISODate);
        const QDate to = QDate::fromString(call.request.queryValue("to").value_or(QString()), Qt::ISODate);
        // A difference of 62 days is still accepted, so a range has at most 63 days with both ends
        // counted.
        if (!from.isValid() || !to.isValid() || to < from || from.daysTo(to) > 62)
            return Reply::detail(422, QStringLiteral("from and to must be days YYYY-MM-DD, from not after to"));
        return Reply::json(p.bundle(from, to, sp::mayPlan(call, p), core::currentDate()));
    });

    teamRoute("POST", "/api/owner/shifts", true, [](const GymCall& call, sp::Plan& p) {
        const QJsonObject body = call.request.jsonObject();
        const QDate date = sp::dateOf(body, L("date"));
        if (!date.isValid()) return Reply::detail(422, QStringLiteral("Data non valida: usa YYYY-MM-DD"));
        // applyChanges() treats each key as optional, which suits an update. A new shift needs the
        // person and both times, so their presence is checked before.
        if (!body.contains(L("user_id"))) return Reply::detail(422, QStringLiteral("Scegli il membro del team"));
        if (!body.contains(L("start_time")) || !body.contains(L("end_time")))
            return Reply::detail(422, QStringLiteral("Orario non valido: usa HH:MM"));
        sp::Times t;
        if (const auto refused = sp::applyChanges(p, body, t)) return Reply::detail(422, *refused);
        if (body.value(L("repeat_weekly")).toBool()) {
            sp::Series s;
            s.id = p.newId("ser");
            s.first = date;
            s.t = t;
            if (body.contains(L("repeat_until"))) {
                const QDate until = sp::dateOf(body, L("repeat_until"));
                // An end on the first day itself is allowed and gives a single occurrence. An
                // earlier one is refused before the series is stored, which the lookup below
                // depends on.
                if (!until.isValid() || until < date) return Reply::detail(422, QStringLiteral("Fine ripetizione non valida"));
                s.until = until;
            }
            p.series.append(s);
            // find() surely succeeds: date is the first day, until is not before it, and a new
            // series has no skipped days.
            return sp::created(p, *p.find(s.id + QLatin1Char('.') + date.toString(QStringLiteral("yyyyMMdd"))));
        }
        p.singles.append({p.newId("sh"), date, t});
        return sp::created(p, *p.find(p.singles.last().id));
    });

    teamRoute("PUT", "/api/owner/shifts/:id", true, [](const GymCall& call, sp::Plan& p) {
        const std::optional<sp::Occurrence> o = p.find(call.param("id"));
        if (!o) return Reply::detail(404, QStringLiteral("Turno non trovato"));
        const QString scope = sp::scopeOf(call);
        // The scope is checked before anything is changed, and for single shifts too, although it
        // makes no difference to them.
        if (scope != QLatin1String("this") && scope != QLatin1String("future") && scope != QLatin1String("all"))
            return Reply::detail(422, QStringLiteral("scope: this, future o all"));
        const QJsonObject body = call.request.jsonObject();
        // Works on a copy, so a refused body leaves the stored shift as it was.
        sp::Times t = o->t;
        if (const auto refused = sp::applyChanges(p, body, t)) return Reply::detail(422, *refused);
        QDate date = o->date;
        if (body.contains(L("date"))) {
            date = sp::dateOf(body, L("date"));
            if (!date.isValid()) return Reply::detail(422, QStringLiteral("Data non valida: usa YYYY-MM-DD"));
        }
        // A single shift takes the new times and date under its old id, so requests that point to
        // it still find it.
        if (o->single >= 0) {
            p.singles[o->single].t = t;
            p.singles[o->single].date = date;
            return sp::created(p, *p.find(o->id));
        }
        sp::Series& s = p.series[o->series];
        if (scope == QLatin1String("this")) {
            // The occurrence leaves the series as a shift of its own.
            s.skipped.insert(o->date);
            // The moved day gets a new id, and date may differ from the skipped one. The reply
            // carries the new id, which the caller has to use from then on.
            p.singles.append({p.newId("sh"), date, t});
            return sp::created(p, *p.find(p.singles.last().id));
        }
        // "future" from the first day means the whole series, so it is handled like "all".
        // Splitting there would leave an old series with no days.
        if (scope == QLatin1String("all") || o->date == s.first) {
            s.t = t;
            return sp::created(p, *p.find(o->id));
        }
        // Splits the series in two. The copy is taken before s is shortened, so the new part keeps
        // the old end and the skipped days.
        sp::Series rest = s;
        rest.id = p.newId("ser");
        rest.first = o->date;
        rest.t = t;
        // The old part ends the day before: split at the 20th, a Monday series has the 13th as its
        // last day and the new one starts on the 20th. This must come before the append, which may
        // move the list and end the life of s.
        s.until = o->date.addDays(-1);
        p.series.append(rest);
        // The changed day is an occurrence of the new part, since it was one of the old series and
        // is now its first day.
        return sp::created(p, *p.find(rest.id + QLatin1Char('.') + o->date.toString(QStringLiteral("yyyyMMdd"))));
    });

    teamRoute("DELETE", "/api/owner/shifts/:id", true, [](const GymCall& call, sp::Plan& p) {
        const std::optional<sp::Occurrence> o = p.find(call.param("id"));
        if (!o) return Reply::detail(404, QStringLiteral("Turno non trovato"));
        const QString scope = sp::scopeOf(call);
        if (o->single >= 0) {
            p.singles.removeAt(o->single);
        } else if (scope == QLatin1String("this")) {
            // The day is only marked as skipped, so the other weeks stay and the series keeps its
            // id.
            p.series[o->series].skipped.insert(o->date);
        } else if (scope == QLatin1String("future") && o->date > p.series.at(o->series).first) {
            // Earlier occurrences stay as a record of the past. The condition asks for a later day
            // than the first, so at least the first date remains in range.
            p.series[o->series].until = o->date.addDays(-1);
        } else {
            // Removes the series with its past. "future" on the first occurrence ends here too, as
            // nothing earlier would remain.
            p.series.removeAt(o->series);
        }
        return Reply::empty(204);
    });

    teamRoute("POST", "/api/owner/shifts/copy-week", true, [](const GymCall& call, sp::Plan& p) {
        const QJsonObject body = call.request.jsonObject();
        const QDate source = sp::dateOf(body, L("source_week_start"));
        const QDate target = sp::dateOf(body, L("target_week_start"));
        // Both dates must be Mondays, so that shifting by whole weeks keeps the weekday of each
        // shift.
        if (!source.isValid() || !target.isValid() || source.dayOfWeek() != 1 || target.dayOfWeek() != 1)
            return Reply::detail(422, QStringLiteral("Le settimane iniziano di lunedì (YYYY-MM-DD)"));
        // What the target week holds before copying, series included, so that a copy is not placed
        // on top of an equal recurring shift.
        const QList<sp::Occurrence> there = p.between(target, target.addDays(6));
        int created = 0, skipped = 0;
        // The loop runs over a copy because it appends to p.singles. Series are not copied, since
        // they repeat in the target week by themselves.
        const QList<sp::Single> singles = p.singles;
        for (const sp::Single& s : singles) {
            if (s.date < source || s.date > source.addDays(6)) continue;
            // From one Monday to the Monday two weeks later is 14 days, so a Thursday shift lands
            // on the Thursday of the target week.
            const QDate date = s.date.addDays(source.daysTo(target));
            const bool twin = std::any_of(there.begin(), there.end(), [&](const sp::Occurrence& o) {
                // Day, person and both times decide; label and note do not. Copying a second time
                // therefore skips what the first run created, and copying a week onto itself
                // creates nothing.
                return o.date == date && o.t.userId == s.t.userId && o.t.start == s.t.start && o.t.end == s.t.end;
            });
            if (twin) {
                ++skipped;
                continue;
            }
            p.singles.append({p.newId("sh"), date, s.t});
            ++created;
        }
        return Reply::json(QJsonObject{{"created", created}, {"skipped", skipped}});
    });

    teamRoute("GET", "/api/owner/shifts/requests", true, [](const GymCall& call, sp::Plan& p) {
        // One status at a time, pending by default. A status that no request has gives an empty
        // list and no error.
        const QString status = call.request.queryValue("status").value_or(QStringLiteral("pending"));
        QJsonArray list;
        for (const sp::Request& r : p.requests) {
            if (r.status != status) continue;
            const sp::Member* who = p.member(r.requesterId);
            const sp::Member* target = p.member(r.targetId);
            QJsonObject row{{"id", r.id}, {"kind", r.kind}, {"status", r.status}, {"requester_id", r.requesterId},
                            {"requester_username", who ? who->username : QString()}, {"message", r.message},
                            {"shift_id", r.shiftId}};
            if (who && !who->name.isEmpty()) row.insert("requester_name", who->name);
            if (target) row.insert("target_username", target->username);
            if (target && !target->name.isEmpty()) row.insert("target_name", target->name);
            // "shift" is present only while the shift is in the plan. After an approved absence,
            // for example, the row has shift_id but no shift.
            if (const auto o = p.find(r.shiftId)) {
                const QJsonObject rec = p.record(*o);
                row.insert("shift", QJsonObject{{"date", rec.value("date")}, {"start_time", rec.value("start_time")},
                                                {"end_time", rec.value("end_time")}, {"ends_next_day", rec.value("ends_next_day")},
                                                {"label", rec.value("label")}});
            }
            list.append(row);
        }
        return Reply::json(QJsonObject{{"requests", list}});
    });

    teamRoute("POST", "/api/owner/shifts/requests/:id/decide", true, [](const GymCall& call, sp::Plan& p) {
        const QJsonObject body = call.request.jsonObject();
        // A missing or non-boolean approve is refused, since toBool() would turn it into a
        // rejection.
        if (!body.value(L("approve")).isBool()) return Reply::detail(422, QStringLiteral("approve: true o false"));
        const std::optional<Reply> refused = sp::decide(p, call.param("id"), body.value(L("approve")).toBool(), body.value(L("note")).toString());
        if (refused) return *refused;
        // The pointer is not null here, because decide() has just found a request with this id.
        const sp::Request* r = p.request(call.param("id"));
        return Reply::json(QJsonObject{{"id", r->id}, {"status", r->status}});
    });

    teamRoute("POST", "/api/owner/shifts/permissions", true, [](const GymCall& call, sp::Plan& p) {
        // teamRoute lets members with the planning right through, so the narrower rule needs its
        // own check: a planner cannot pass the right on.
        if (!sp::isOwner(call)) return Reply::detail(403, QStringLiteral("Solo il titolare assegna questo permesso"));
        const QJsonObject body = call.request.jsonObject();
        if (!body.value(L("can_manage_shifts")).isBool())
            return Reply::detail(422, QStringLiteral("can_manage_shifts: true o false"));
        sp::Member* m = p.member(body.value(L("member_id")).toString());
        // The owner is answered as not found, because the owner's right comes from the role and
        // cannot be taken away here.
        if (!m || m->role == QLatin1String("owner")) return Reply::detail(404, QStringLiteral("Membro non trovato nel team"));
        m->canManage = body.value(L("can_manage_shifts")).toBool();
        return Reply::json(QJsonObject{{"member_id", m->id}, {"can_manage_shifts", m->canManage}});
    });

    // A member's own shifts ("I miei turni") are the planner's: the same
    // shifts the planner shows, with the member's requests; someone outside
    // the gym's plan keeps the desk's handler.
    const FakeGym::RouteHandler deskShifts = gym.routeHandler("GET", "/api/staff/my-shifts");
    gym.route("GET", "/api/staff/my-shifts", [plans, deskShifts](const GymCall& call) {
        const QString gymId = sp::gymOf(call);
        sp::Plan* p = gymId.isEmpty() ? nullptr : &plans->of(gymId);
        const sp::Member* me = p ? p->member(call.account->userId) : nullptr;
        // The owner goes to the desk's handler as well, although the plan knows them. If there was
        // no such handler, an empty reply with the same keys is given.
        if (!me || me->role == QLatin1String("owner"))
            return deskShifts ? deskShifts(call) : Reply::json(QJsonObject{{"shifts", QJsonArray()}, {"colleagues", QJsonArray()},
                                                                          {"can_manage", false}, {"in_team", false}});
        const QDate from = QDate::fromString(call.request.queryValue("from").value_or(QString()), Qt::ISODate);
        const QDate to = QDate::fromString(call.request.queryValue("to").value_or(QString()), Qt::ISODate);
        QJsonArray shifts;
        // Unlike the owner's route, a bad or too long range is not refused here; the planned
        // shifts are just left out of the reply.
        if (from.isValid() && to.isValid() && from <= to && from.daysTo(to) <= 62)
            for (const sp::Occurrence& o : p->between(from, to)) {
                if (o.t.userId != me->id) continue;
                QJsonObject row = p->record(o);
                row.insert("area", o.t.label);
                // The worker's own shift carries no free-text name: the card is theirs.
                row.insert("assignee_name", QString());
                // record() shows any pending request on the shift. It is removed so that only the
                // member's own requests appear, whatever their status.
                row.remove("request");
                for (const sp::Request& r : std::as_const(p->requests)) {
                    if (r.shiftId != o.id || r.requesterId != me->id) continue;
                    QJsonObject request{{"id", r.id}, {"status", r.status}, {"kind", r.kind}};
                    if (const sp::Member* t = p->member(r.targetId)) request.insert("target_username", t->username);
                    // Requests are in the order they were made and insert() replaces the key, so
                    // the latest wins: a new pending request hides an earlier rejected one.
                    row.insert("request", request);
                }
                shifts.append(row);
            }
        // The member's shifts given away by an approved absence or swap: still
        // listed to the member, with the answer.
        for (const sp::Request& r : std::as_const(p->requests)) {
            // r.shift is empty when the shift had already gone at approval, and then there is
            // nothing to list.
            if (r.requesterId != me->id || r.status != QLatin1String("approved") || r.shift.isEmpty()) continue;
            const QDate d = QDate::fromString(r.shift.value("date").toString(), Qt::ISODate);
            // Compares the day kept in the copy with the range, since the shift can no longer be
            // looked up for its day.
            if (!d.isValid() || d < from || d > to) continue;
            QJsonObject row = r.shift;
            row.insert("area", row.value("label"));
            row.insert("assignee_name", QString());
            QJsonObject request{{"id", r.id}, {"status", r.status}, {"kind", r.kind}};
            if (const sp::Member* t = p->member(r.targetId)) request.insert("target_username", t->username);
            row.insert("request", request);
            shifts.append(row);
        }
        // Who may cover: the colleagues of the same work (the desk's, or the trainers).
        QJsonArray colleagues;
        for (const sp::Member& m : p->team) {
            // Compares whether both are staff, not the role itself: staff see staff, and trainers
            // and nutritionists see each other. The member and the owner are left out.
            if (m.id == me->id || m.role == QLatin1String("owner") || (m.role == QLatin1String("staff")) != (me->role == QLatin1String("staff")))
                continue;
            colleagues.append(QJsonObject{{"id", m.id}, {"name", m.name}, {"username", m.username}, {"gym_ids", QJsonArray{gymId}}});
        }
        return Reply::json(QJsonObject{{"shifts", shifts}, {"colleagues", colleagues}, {"can_manage", me->canManage}, {"in_team", true}});
    });
    // A member's own request on a planner shift; any other shift id keeps the desk's handler.
    const FakeGym::RouteHandler deskRequest = gym.routeHandler("POST", "/api/staff/my-shifts/:id/request");
    gym.route("POST", "/api/staff/my-shifts/:id/request", [plans, deskRequest](const GymCall& call) {
        const QString gymId = sp::gymOf(call);
        sp::Plan* p = gymId.isEmpty() ? nullptr : &plans->of(gymId);
        const std::optional<sp::Occurrence> o = p ? p->find(call.param("id")) : std::nullopt;
        // A shift the plan cannot find may be one of the desk's own, so its handler gets the call
        // unchanged.
        if (!o) return deskRequest ? deskRequest(call) : Reply::detail(404, QStringLiteral("Turno non trovato"));
        if (o->t.userId != call.account->userId) return Reply::detail(403, QStringLiteral("Puoi chiedere solo per i tuoi turni"));
        const QJsonObject body = call.request.jsonObject();
        const QString kind = body.value(L("kind")).toString();
        if (kind != QLatin1String("swap") && kind != QLatin1String("absence"))
            return Reply::detail(422, QStringLiteral("Tipo di richiesta non valido"));
        const QString target = body.value(L("target_user_id")).toString();
        // A swap needs a colleague from this plan's team other than the member. An absence needs
        // none, so its target is not looked at.
        if (kind == QLatin1String("swap") && (!p->member(target) || target == call.account->userId))
            return Reply::detail(422, QStringLiteral("Scegli chi copre il turno"));
        // Keeps to one open request per shift, the rule pendingOn() builds on. Once decided or
        // withdrawn, a new request is possible again.
        if (p->pendingOn(o->id)) return Reply::detail(409, QStringLiteral("C'è già una richiesta in attesa per questo turno"));
        sp::Request request;
        request.id = p->newId("rq");
        request.kind = kind;
        request.shiftId = o->id;
        request.requesterId = call.account->userId;
        // Left empty for an absence even if the body names someone, so no target shows up with the
        // request later.
        if (kind == QLatin1String("swap")) request.targetId = target;
        request.message = body.value(L("message")).toString();
        p->requests.append(request);
        QJsonObject reply{{"id", p->requests.last().id}, {"status", "pending"}, {"kind", kind}};
        if (const sp::Member* t = p->member(target)) {
            reply.insert("target_username", t->username);
            if (!t->name.isEmpty()) reply.insert("target_name", t->name);
        }
        return Reply::json(reply);
    });
    const FakeGym::RouteHandler deskWithdraw = gym.routeHandler("DELETE", "/api/staff/my-shifts/requests/:id");
    gym.route("DELETE", "/api/staff/my-shifts/requests/:id", [plans, deskWithdraw](const GymCall& call) {
        const QString gymId = sp::gymOf(call);
        if (!gymId.isEmpty()) {
            sp::Plan& p = plans->of(gymId);
            for (qsizetype i = 0; i < p.requests.size(); ++i) {
                const sp::Request& r = p.requests.at(i);
                // Only the member's own request that is still pending can be withdrawn. A decided
                // one stays, because the staff list shows its answer.
                if (r.id != call.param("id") || r.requesterId != call.account->userId || r.status != QLatin1String("pending"))
                    continue;
                p.requests.removeAt(i);
                // Returns at once: after removeAt() the reference r and the index i no longer
                // belong to this request.
                return Reply::empty(204);
            }
        }
        // Reached also for a plan request that is decided or belongs to someone else; without a
        // desk handler these give the same 404 as an unknown id.
        return deskWithdraw ? deskWithdraw(call) : Reply::detail(404, QStringLiteral("Richiesta non trovata"));
    });
}

}  // namespace fake
