/*
 * Turns the raw shift, member and request objects of the planner into the values its screen and
 * sheets show or send. Everything starts from wall-clock texts: toMinutes and endMinuteOf turn
 * them into minutes, and drawnSpan, pastePlan, movedBody and the editor helpers build on those
 * two, so a change to how a time reads reaches the grid, the figures and the bodies alike. Reading
 * is lenient: a field of the wrong type becomes an empty text, a zero or no value. No state is
 * kept between calls, so the functions can be called in whatever order the screen needs.
 */
#include "screens/owner/shifts/owner_shifts_model.h"
#include "utils/number_text.h"
#include "utils/person_name.h"

#include "config/app_colors.h"
#include "config/member_colors.h"
#include "core/http_types.h"
#include "core/json.h"
#include "core/log.h"
#include "l10n/app_lang.h"
#include "models/model_readers.h"
#include "widgets/calendar/agenda_common.h"

#include <QJsonArray>
#include <algorithm>
#include <cmath>

namespace owner_shifts {

namespace {

using L = QLatin1StringView;
constexpr int kDay = 1440;

// A field that is missing, null or not a text reads as empty, so callers test for emptiness only
// and never for the type.
QString modelText(const QJsonObject& o, L key) {
    const QJsonValue v = o.value(key);
    return v.isString() ? v.toString() : QString();
}

// A plain number: whole numbers without decimals, others in shortest form.
QString plainNumber(double v) {
    // The size check comes before the cast because a double beyond the range of qint64 has no
    // defined conversion. 8.0 gives "8" here, while 7.5 falls through to the next line.
    if (std::isfinite(v) && v == std::floor(v) && std::abs(v) < 1e15) return QString::number(qint64(v));
    if (std::isfinite(v) && std::abs(v) < 1e15) return number_text::trimmed(v, 2);
    // Reached by infinities, NaN and magnitudes from 1e15 on, which the two branches above refuse.
    return QString::number(v, 'g', 15);
}

// Goes through a double and a clamp, so an oversized number cannot overflow the int. A value that
// is not readable as a number counts as 0.
int wholeAt(const QJsonObject& o, L key) {
    const std::optional<double> v = models::read::decimal(o.value(key));
    return v ? json::clampToInt(*v) : 0;
}

void logSkipped(const QJsonObject& shift, const char* why) {
    core::logLine(QStringLiteral("[Shifts] shift %1 left out: %2").arg(json::textOf(shift.value(L("id"))), QString::fromLatin1(why)));
}

// Expects a minute of the day, not a negative one, since integer division rounds toward zero. 607
// (10:07) gives 600 and 608 gives 615.
int roundToQuarter(int minute) {
    // 7 minutes past a quarter round down, 8 round up.
    const int q = minute / 15 * 15;
    // The result can be 1440: 23:55 is 1435, ten past the quarter 1425. pastePlan carries that
    // over to 00:00 of the next day.
    return minute - q >= 8 ? q + 15 : q;
}

QString optionalText(const QJsonObject& o, L key) { return modelText(o, key); }

}  // namespace

QString hhmm(int minutes) {
    // The remainder of a negative number is negative in C++, so a day is added before the second
    // modulo: −30 becomes 1410, which prints as 23:30.
    const int m = ((minutes % kDay) + kDay) % kDay;
    return QStringLiteral("%1:%2").arg(m / 60, 2, 10, QLatin1Char('0')).arg(m % 60, 2, 10, QLatin1Char('0'));
}

// The one gate for time texts. A third part, the seconds, is accepted but not looked at, so
// "09:30:xx" reads as 570 just like "09:30".
std::optional<int> toMinutes(const QString& text) {
    const QStringList parts = text.trimmed().split(QLatin1Char(':'));
    if (parts.size() < 2 || parts.size() > 3) return std::nullopt;
    bool okH = false;
    bool okM = false;
    const int h = parts.at(0).toInt(&okH);
    const int m = parts.at(1).toInt(&okM);
    // Hour 24 is accepted with minute 0 only. "24:00" therefore reads as 1440, a usable end, while
    // "24:01" gives none.
    if (!okH || !okM || h < 0 || h > 24 || m < 0 || m > 59 || (h == 24 && m != 0)) return std::nullopt;
    return h * 60 + m;
}

std::optional<int> endMinuteOf(const QString& start, const QString& end) {
    const std::optional<int> s = toMinutes(start);
    const std::optional<int> e = toMinutes(end);
    if (!s || !e) return std::nullopt;
    // The end may go past 1440 so that end minus start is the true length: 22:00–06:00 gives 1320
    // and 360 + 1440 = 1800, which is 480 minutes. An end written "00:00" or "24:00" after a 22:00
    // start gives 1440 either way.
    return *s < *e ? *e : *e + kDay;
}

QStringList monthsShort() { return agendaMonthsShort(); }

// Rethrows the stored exception to find out its type, and lets none escape. Other exception types,
// a reply without a usable detail and a null pointer end at the general sentence.
QString errorText(const std::exception_ptr& error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const http::HttpError& e) {
        if (e.response() && e.response()->data.isObject()) {
            const QJsonValue detail = e.response()->data.toObject().value(L("detail"));
            if (detail.isString() && !detail.toString().isEmpty()) return detail.toString();
        }
    } catch (...) {
    }
    return AppLang::t(QStringLiteral("Operazione non riuscita. Riprova."));
}

// Gives the part for the grid, not the true length: 22:00–06:00 is drawn as 1320..1440. Whoever
// needs the full length must take endMinuteOf instead, as pastePlan and movedBody do.
std::optional<DrawnSpan> drawnSpan(const QJsonObject& shift) {
    const QString start = modelText(shift, L("start_time"));
    const std::optional<int> s = toMinutes(start);
    const std::optional<int> e = endMinuteOf(start, modelText(shift, L("end_time")));
    // "24:00" passes toMinutes, but as a start it lies outside the day and cannot be drawn on it.
    if (!s || !e || *s >= kDay) return std::nullopt;
    // 09:00–09:05 is raised to 540..555, so a very short shift still has a quarter of an hour of
    // height to show and to hit.
    DrawnSpan span{*s, std::min(std::max(*e, *s + 15), kDay)};
    // Happens for starts after 23:45, where the cap at 1440 has cut the span: 23:50 would leave
    // 1430..1440 and becomes 1425..1440.
    if (span.end - span.start < 15) span.start = kDay - 15;
    return span;
}

QString shiftId(const QJsonObject& shift) { return json::textOf(shift.value(L("id"))); }

QString shiftTitle(const QJsonObject& shift) {
    const QString display = modelText(shift, L("display_name"));
    if (!display.isEmpty()) return display;
    const QString user = modelText(shift, L("username"));
    return user.isEmpty() ? QStringLiteral("?") : user;
}

// Tries the member's own record first and searches the shifts only when it has no name. That
// search runs over the whole hash, in no defined order, and stops at the first shift of this
// member with a display name.
QString memberName(const QJsonObject& member, const QHash<QString, QJsonObject>& shiftsById) {
    const QString name = person_name::firstText(member, {L("name")});
    if (!name.isEmpty()) return name;
    const QString id = json::textOf(member.value(L("id")));
    // Without an id the search is skipped, as shifts without a "user_id" would otherwise match an
    // id that is just as empty.
    if (!id.isEmpty())
        for (const QJsonObject& s : shiftsById)
            if (json::textOf(s.value(L("user_id"))) == id) {
                const QString display = person_name::firstText(s, {L("display_name")});
                if (!display.isEmpty()) return display;
            }
    return person_name::of(member, {}, L("username"));
}

QString requesterName(const QJsonObject& request) { return person_name::of(request, {L("requester_name")}, L("requester_username")); }

// Keeps the order of the input. The whole shift travels along in data, because the grid's
// callbacks later read the true times, the label and the id from it, not the drawn minutes.
QList<CalendarPlacedEvent> weekEvents(const QList<QJsonObject>& shifts) {
    QList<CalendarPlacedEvent> out;
    out.reserve(shifts.size());
    for (const QJsonObject& s : shifts) {
        const QDate day = QDate::fromString(modelText(s, L("date")), Qt::ISODate);
        if (!day.isValid()) {
            logSkipped(s, "its date does not read");
            continue;
        }
        const std::optional<DrawnSpan> span = drawnSpan(s);
        if (!span) {
            logSkipped(s, "its times do not read");
            continue;
        }
        CalendarPlacedEvent e;
        e.id = shiftId(s);
        e.date = day;
        e.title = shiftTitle(s);
        const QString label = modelText(s, L("label"));
        // The subtitle stays unset for an empty label, so the views can tell "no label" from a
        // text.
        if (!label.isEmpty()) e.subtitle = label;
        e.color = memberColor(json::textOf(s.value(L("user_id"))));
        e.data = s;
        e.startMinute = span->start;
        e.endMinute = span->end;
        out.append(e);
    }
    return out;
}

// The month needs only day and colour, so a shift with unreadable times still shows here although
// weekEvents leaves it out.
QList<CalendarCellEvent> monthEvents(const QList<QJsonObject>& shifts) {
    QList<CalendarCellEvent> out;
    out.reserve(shifts.size());
    for (const QJsonObject& s : shifts) {
        const QDate day = QDate::fromString(modelText(s, L("date")), Qt::ISODate);
        if (!day.isValid()) continue;
        out.append({shiftId(s), day, memberColor(json::textOf(s.value(L("user_id"))))});
    }
    return out;
}

// The order of the four cells is fixed: memberKpiCells overwrites their values by index.
QList<CalendarKpiCell> kpiCells(const QJsonObject& overview) {
    const auto number = [&](L key) -> std::optional<QString> {
        const std::optional<double> v = models::read::decimal(overview.value(key));
        return v ? std::optional<QString>(plainNumber(*v)) : std::nullopt;
    };
    return {
        {AppLang::t(QStringLiteral("Turni")), AppLang::t(QStringLiteral("Turni")),
         QString::number(wholeAt(overview, L("shifts_count"))), AppColors::primary()},
        {AppLang::t(QStringLiteral("Ore pianificate")), AppLang::t(QStringLiteral("Ore")),
         number(L("hours_planned")).value_or(QStringLiteral("0")), QColor::fromRgba(0xFF38BDF8)},
        {AppLang::t(QStringLiteral("In turno oggi")), AppLang::t(QStringLiteral("Oggi")),
         QString::number(wholeAt(overview, L("members_today"))) + QLatin1Char('/') +
             QString::number(wholeAt(overview, L("members_total"))),
         QColor::fromRgba(0xFF34D399)},
        {AppLang::t(QStringLiteral("Ore scoperte")), AppLang::t(QStringLiteral("Scoperte")),
         number(L("coverage_gap_hours")).value_or(QStringLiteral("—")), QColor::fromRgba(0xFFFB7185)},
    };
}

// Counts each shift passed in, but adds minutes only for those with a drawn span. As the span ends
// at midnight, a 22:00–06:00 shift adds 2 hours, not 8.
QList<CalendarKpiCell> memberKpiCells(const QList<QJsonObject>& memberShifts, const QDate& today) {
    int minutes = 0;
    bool onToday = false;
    for (const QJsonObject& s : memberShifts) {
        if (const std::optional<DrawnSpan> span = drawnSpan(s)) minutes += span->end - span->start;
        if (QDate::fromString(modelText(s, L("date")), Qt::ISODate) == today) onToday = true;
    }
    // An empty overview supplies the labels and colours; the four values are then replaced one by
    // one.
    QList<CalendarKpiCell> cells = kpiCells(QJsonObject());
    cells[0].value = QString::number(memberShifts.size());
    // Rounded to hundredths of an hour before printing: 500 minutes are 8.333… hours and show as
    // 8.33.
    cells[1].value = plainNumber(std::round(minutes / 60.0 * 100) / 100);
    cells[2].value = onToday ? QStringLiteral("1/1") : QStringLiteral("0/1");
    cells[3].value = QStringLiteral("—");
    return cells;
}

int pendingRequests(const QJsonObject& bundle) { return wholeAt(bundle.value(L("overview")).toObject(), L("pending_requests")); }

QString badgeText(int pending) {
    if (pending <= 0) return QString();
    return pending >= 100 ? QStringLiteral("99+") : QString::number(pending);
}

// The order matters: the role decides first, then a missing bundle keeps the previous answer, so
// the planning buttons do not vanish and return while another range loads.
bool canManage(const QString& role, const std::optional<QJsonObject>& bundle, bool previous) {
    if (role == QLatin1String("owner")) return true;
    if (!bundle) return previous;
    // Only an explicit true gives the right: a missing or odd value is read-only.
    const QJsonValue v = bundle->value(L("can_manage"));
    return v.isBool() && v.toBool();
}

// Tests the drawn span on the start day only, so the cells of the next morning do not hit a night
// shift that began the evening before.
QStringList shiftsInCells(const QSet<QString>& cells, const QList<QJsonObject>& shifts) {
    struct Cell {
        QString date;
        int hour;
    };
    QList<Cell> parsed;
    for (const QString& key : cells) {
        const QStringList parts = key.split(QLatin1Char('|'));
        if (parts.size() != 2) continue;
        bool ok = false;
        const int hour = parts.at(1).toInt(&ok);
        if (!ok) continue;
        parsed.append({parts.at(0), hour});
    }
    QStringList out;
    for (const QJsonObject& s : shifts) {
        const QString date = modelText(s, L("date"));
        const std::optional<DrawnSpan> span = drawnSpan(s);
        if (!span) continue;
        const bool hit = std::any_of(parsed.begin(), parsed.end(), [&](const Cell& c) {
            // Half-open overlap: a shift of 10:00–12:00 (600..720) is hit by the cell of hour 10
            // but not by hour 9, whose end is 600 as well.
            return c.date == date && span->start < c.hour * 60 + 60 && c.hour * 60 < span->end;
        });
        if (hit) out.append(shiftId(s));
    }
    return out;
}

// Works in two passes, since the offsets need the anchor and the anchor is known only after all
// the readable shifts are collected. Lengths come from endMinuteOf, so a night shift is pasted
// whole.
QList<PasteStep> pastePlan(const QList<QJsonObject>& clipboard, const QDate& day, int minute, bool cut) {
    struct Readable {
        QJsonObject shift;
        QDate date;
        int start;
        int length;
    };
    QList<Readable> items;
    for (const QJsonObject& s : clipboard) {
        const QDate date = QDate::fromString(modelText(s, L("date")), Qt::ISODate);
        const QString startText = modelText(s, L("start_time"));
        const std::optional<int> start = toMinutes(startText);
        const std::optional<int> end = endMinuteOf(startText, modelText(s, L("end_time")));
        if (!date.isValid() || !start || !end) {
            logSkipped(s, "its date or times do not read");
            continue;
        }
        items.append({s, date, *start, *end - *start});
    }
    // The anchor below is taken from the first item, which an empty list does not have.
    if (items.isEmpty()) return {};
    // The anchor: the earliest day, then the earliest start, then clipboard order.
    const Readable* anchor = &items.first();
    // The anchor points into the list, so items must not be changed from here on. The strict
    // comparisons let the first of two equal shifts stay the anchor.
    for (const Readable& r : items)
        if (r.date < anchor->date || (r.date == anchor->date && r.start < anchor->start)) anchor = &r;
    const int target = roundToQuarter(minute);
    QList<PasteStep> out;
    for (const Readable& r : items) {
        QDate date = day.addDays(anchor->date.daysTo(r.date));
        // Can leave the day on either side. With Monday 22:00 as anchor and Tuesday 06:00 beside
        // it, a paste on Friday at 02:00 gives the second 120 + (360 − 1320) = −840 on Saturday;
        // the loop below turns that into Friday 10:00, still 8 hours after the first.
        int start = target + (r.start - anchor->start);
        while (start < 0) {
            start += kDay;
            date = date.addDays(-1);
        }
        while (start > kDay - 1) {
            start -= kDay;
            date = date.addDays(1);
        }
        // The end wraps through hhmm and carries no date of its own. Start 22:00 with 480 minutes
        // gives "06:00", and a 24-hour shift gets two equal texts, which endMinuteOf reads as 24
        // hours again.
        QJsonObject body{{QStringLiteral("date"), wireDay(date)},
                         {QStringLiteral("start_time"), hhmm(start)},
                         {QStringLiteral("end_time"), hhmm(start + r.length)}};
        // A cut updates the existing record, so the person and the texts are left out of its body;
        // a copy has to bring them along.
        if (!cut) {
            body.insert(QStringLiteral("user_id"), json::textOf(r.shift.value(L("user_id"))));
            body.insert(QStringLiteral("assignee_name"), optionalText(r.shift, L("assignee_name")));
            body.insert(QStringLiteral("label"), optionalText(r.shift, L("label")));
            body.insert(QStringLiteral("note"), optionalText(r.shift, L("note")));
        }
        out.append({r.shift, body});
    }
    return out;
}

// The date is taken as given and not carried over, unlike in pastePlan, so start must be a minute
// within that day.
std::optional<QJsonObject> movedBody(const QJsonObject& shift, const QDate& day, int start) {
    const QString startText = modelText(shift, L("start_time"));
    const std::optional<int> s = toMinutes(startText);
    const std::optional<int> e = endMinuteOf(startText, modelText(shift, L("end_time")));
    if (!s || !e) return std::nullopt;
    return QJsonObject{{QStringLiteral("date"), wireDay(day)},
                       {QStringLiteral("start_time"), hhmm(start)},
                       {QStringLiteral("end_time"), hhmm(start + (*e - *s))}};
}

// Builds on movedBody, so the duplicate has the same length rule and also gives none when the
// times do not read.
std::optional<QJsonObject> duplicateBody(const QJsonObject& shift, const QDate& day, int start) {
    std::optional<QJsonObject> body = movedBody(shift, day, start);
    if (!body) return std::nullopt;
    body->insert(QStringLiteral("user_id"), json::textOf(shift.value(L("user_id"))));
    body->insert(QStringLiteral("assignee_name"), optionalText(shift, L("assignee_name")));
    body->insert(QStringLiteral("label"), optionalText(shift, L("label")));
    body->insert(QStringLiteral("note"), optionalText(shift, L("note")));
    return body;
}

std::optional<DropSpan> dropSpan(int minute) {
    // Clamping first keeps a drop at or past the lower edge within the day: 1440 counts as 1439
    // and rounds down to 1425.
    const int start = std::clamp(minute, 0, kDay - 1) / 15 * 15;
    // Late drops are cut at 23:59: 21:30 is 1290 and ends at 1439, not at 1530. From 1380 on only
    // 59 minutes are left.
    const int end = std::min(std::max(start + 240, start + 60), kDay - 1);
    // From 23:00 on an hour no longer fits before 23:59.
    if (end - start < 60) return std::nullopt;
    return DropSpan{start, end};
}

QString hoursText(int minutes) {
    if (minutes % 60 == 0) return QString::number(minutes / 60);
    return number_text::fixed(minutes / 60.0, 1);
}

// Owner and staff are decided by the role alone, before the sub-role is looked at, so a staff
// member with the sub-role "nutritionist" stays among the staff. Unknown roles fall to the
// trainers.
QString groupOf(const QJsonObject& member) {
    const QString role = modelText(member, L("role"));
    if (role == QLatin1String("owner")) return QStringLiteral("owner");
    if (role == QLatin1String("staff")) return QStringLiteral("staff");
    if (role == QLatin1String("nutritionist") || modelText(member, L("sub_role")) == QLatin1String("nutritionist"))
        return QStringLiteral("nutritionist");
    return QStringLiteral("trainer");
}

// The keys must match the results of groupOf, otherwise members would drop out of the menu. Empty
// groups are removed at the end, and the order of the team holds within each group.
QList<MemberGroup> memberGroups(const QList<QJsonObject>& team) {
    QList<MemberGroup> groups{{QStringLiteral("owner"), AppLang::t(QStringLiteral("Titolare")), {}},
                              {QStringLiteral("staff"), AppLang::t(QStringLiteral("Staff")), {}},
                              {QStringLiteral("trainer"), AppLang::t(QStringLiteral("Trainer")), {}},
                              {QStringLiteral("nutritionist"), AppLang::t(QStringLiteral("Nutrizionisti")), {}}};
    for (const QJsonObject& m : team) {
        const QString key = groupOf(m);
        for (MemberGroup& g : groups)
            if (g.key == key) g.members.append(m);
    }
    groups.removeIf([](const MemberGroup& g) { return g.members.isEmpty(); });
    return groups;
}

bool menuIsGrouped(const QList<QJsonObject>& team) { return team.size() >= 7 && memberGroups(team).size() >= 2; }

// Here the sub-role wins over the role, the other way round from groupOf, so a person's label and
// menu group can differ.
QString roleLabel(const QJsonObject& member) {
    const QString sub = modelText(member, L("sub_role"));
    const QString key = sub.isEmpty() ? modelText(member, L("role")) : sub;
    if (key == QLatin1String("owner")) return AppLang::t(QStringLiteral("Titolare"));
    if (key == QLatin1String("staff")) return QStringLiteral("Staff");
    if (key == QLatin1String("nutritionist")) return QStringLiteral("Nutrizionista");
    if (key == QLatin1String("both")) return QStringLiteral("Trainer · Nutrizionista");
    return QStringLiteral("Trainer");
}

QString initialOf(const QJsonValue& name) {
    const QString text = name.isString() ? name.toString() : QString();
    return text.isEmpty() ? QStringLiteral("?") : text.left(1).toUpper();
}

// left(1) of an empty text is empty, which is the one difference from initialOf.
QString initialOrEmpty(const QJsonValue& name) {
    if (!name.isString()) return QStringLiteral("?");
    return name.toString().left(1).toUpper();
}

QString requestShiftLine(const QJsonObject& request) {
    const QJsonValue shiftValue = request.value(L("shift"));
    if (!shiftValue.isObject()) return AppLang::t(QStringLiteral("Turno non trovato"));
    const QJsonObject shift = shiftValue.toObject();
    const QString raw = json::textOf(shift.value(L("date")));
    const QDate day = QDate::fromString(raw, Qt::ISODate);
    // A date that does not read is shown as it came, so the line keeps what the request said.
    QString line = day.isValid() ? dayTitle(day) : raw;
    line += QStringLiteral(" · ") + modelText(shift, L("start_time")) + QStringLiteral("–") + modelText(shift, L("end_time"));
    if (shift.value(L("ends_next_day")).toBool()) line += QStringLiteral(" (+1)");
    const QString label = modelText(shift, L("label"));
    if (!label.isEmpty()) line += QStringLiteral(" · ") + label;
    return line;
}

QString requestBadge(const QJsonObject& request) {
    // Anything but "swap" counts as an absence, a missing kind included.
    if (modelText(request, L("kind")) != QLatin1String("swap")) return AppLang::t(QStringLiteral("Assenza"));
    return AppLang::tArgs(QStringLiteral("Cambio con {n}"),
                          {{QStringLiteral("n"), person_name::of(request, {L("target_name")}, L("target_username"))}});
}

// Compares the date as text, so it must be written exactly as wireDay writes it. A night shift
// belongs to its start day only.
QList<QJsonObject> shiftsOfDay(const QList<QJsonObject>& shifts, const QDate& day) {
    const QString key = wireDay(day);
    QList<QJsonObject> out;
    for (const QJsonObject& s : shifts)
        if (modelText(s, L("date")) == key) out.append(s);
    // Text order equals time order for zero-padded times. The stable sort keeps the bundle's order
    // for shifts that start together.
    std::stable_sort(out.begin(), out.end(), [](const QJsonObject& a, const QJsonObject& b) {
        return modelText(a, L("start_time")) < modelText(b, L("start_time"));
    });
    return out;
}

QString daySheetSubtitle(const QJsonObject& shift) {
    QString line = modelText(shift, L("start_time")) + QStringLiteral("–") + modelText(shift, L("end_time"));
    if (shift.value(L("ends_next_day")).toBool()) line += QStringLiteral(" (+1)");
    const QString label = modelText(shift, L("label"));
    if (!label.isEmpty()) line += QStringLiteral(" · ") + label;
    return line;
}

// Needs a valid date: an invalid one has month 0 and would index the list at −1.
QString dayTitle(const QDate& day) { return QString::number(day.day()) + QLatin1Char(' ') + monthsShort().at(day.month() - 1); }

int editorDuration(const QString& start, const QString& end) {
    const std::optional<int> s = toMinutes(start);
    const std::optional<int> e = endMinuteOf(start, end);
    return s && e ? *e - *s : 0;
}

// 22:00–06:00 ends the next day and so does 09:00–09:00, which lasts 24 hours; 22:00–00:00 does
// not.
bool editorEndsNextDay(const QString& start, const QString& end) {
    const std::optional<int> s = toMinutes(start);
    const std::optional<int> e = toMinutes(end);
    if (!s || !e || *e > *s) return false;
    return *e != 0;  // ending at midnight belongs to the own day
}

// Shows one decimal even for whole hours, unlike hoursText. Unreadable times count as a duration
// of zero.
QString editorDurationLine(const QString& start, const QString& end) {
    const QString h = number_text::fixed(editorDuration(start, end) / 60.0, 1);
    if (editorEndsNextDay(start, end))
        return AppLang::tArgs(QStringLiteral("Termina il giorno dopo · {h}h"), {{QStringLiteral("h"), h}});
    return AppLang::tArgs(QStringLiteral("Durata {h}h"), {{QStringLiteral("h"), h}});
}

// Qt counts weekdays from Monday = 1, so the list must begin with Monday; the date must be valid.
QString shortWeekday(const QDate& day) { return agendaWeekdaysShort().at(day.dayOfWeek() - 1); }

QString editorDateText(const QDate& day) {
    return shortWeekday(day) + QLatin1Char(' ') + QStringLiteral("%1/%2/%3").arg(day.day()).arg(day.month()).arg(day.year());
}

// The one spelling of a day for request bodies and for the comparison in shiftsOfDay.
QString wireDay(const QDate& day) { return day.toString(Qt::ISODate); }

}  // namespace owner_shifts
