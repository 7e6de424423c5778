#pragma once
// What the shift planner makes of its shifts bundle apart from drawing it:
// minute texts, the drawn span of a shift, week and month events, the four
// key figures, the planning right, the cells a marquee hits, the bodies of a
// paste, a move and a member drop, the member menu's groups, the role and
// request texts, the day sheet's order and the editor's duration. Plain
// functions of their inputs, so the screen and its sheets only arrange views.
//
// Times are wall-clock "HH:MM" texts as the server sends them; an end not
// after its start lies on the next day (22:00–06:00 lasts 8 hours, equal
// times 24). A time that does not read ("9", missing) gives none: such a
// shift is left out of the grid, the hit test and a paste, with a log line.

#include "widgets/calendar/calendar_event.h"

#include <QDate>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <exception>
#include <optional>

namespace owner_shifts {

// m modulo 1440 (also for negative m) as "HH:MM": 1440 gives "00:00", −30 "23:30".
QString hhmm(int minutes);
// "HH:MM" (seconds ignored) as hours × 60 + minutes; none unless both parts
// are whole numbers within a day (hours 0..24, minutes 0..59).
std::optional<int> toMinutes(const QString& text);
// The end's minutes when the start's are less, else the end's + 1440; none
// when either does not read.
std::optional<int> endMinuteOf(const QString& start, const QString& end);
// "Gen" … "Dic" ("Jan" … "Dec" in English).
QStringList monthsShort();
// The error reply's "detail" when it is a non-empty text, else
// "Operazione non riuscita. Riprova." (translated).
QString errorText(const std::exception_ptr& error);

// The part of a shift drawn on its start day: from its start to its end,
// raised to at least start + 15 and lowered to at most 1440. A start after
// 23:45 is drawn as the last quarter of the day (1425..1440). None when
// "start_time" or "end_time" does not read.
struct DrawnSpan {
    int start = 0;
    int end = 0;
};
std::optional<DrawnSpan> drawnSpan(const QJsonObject& shift);
QString shiftId(const QJsonObject& shift);
QString shiftTitle(const QJsonObject& shift);  // "display_name", else "username", else "?"
// A team member as the planner names them, as their shifts' blocks do: the
// member's "name", else the "display_name" of one of their shifts, else the
// "username", else "?".
QString memberName(const QJsonObject& member, const QHash<QString, QJsonObject>& shiftsById = {});
// The person who asked for a request ("requester_name", else "requester_username", else "?").
QString requesterName(const QJsonObject& request);

// The week grid's events: one per shift whose date and times read (the rest
// are logged and left out), coloured by member.
QList<CalendarPlacedEvent> weekEvents(const QList<QJsonObject>& shifts);
QList<CalendarCellEvent> monthEvents(const QList<QJsonObject>& shifts);
// "Turni", "Ore pianificate", "In turno oggi", "Ore scoperte" from "overview".
QList<CalendarKpiCell> kpiCells(const QJsonObject& overview);
// The same four figures for one member's shifts (the member filter): their
// count, their hours (the drawn spans), "1/1" or "0/1" for a shift on `today`,
// and "—" for the gym's uncovered hours, which are nobody's.
QList<CalendarKpiCell> memberKpiCells(const QList<QJsonObject>& memberShifts, const QDate& today);
// The count of the requests button, 0 when absent.
int pendingRequests(const QJsonObject& bundle);
// "" for 0 and less, the number up to 99, "99+" from 100.
QString badgeText(int pending);

// Whether the signed-in user plans: always the owner; anyone else only when
// the bundle of the shown range says "can_manage" exactly true; while no
// bundle of the range is at hand, the previous answer.
bool canManage(const QString& role, const std::optional<QJsonObject>& bundle, bool previous);

// The ids of the shifts a marquee over these hour cells hits ("YYYY-MM-DD|H";
// malformed keys skipped), in the order of `shifts`.
QStringList shiftsInCells(const QSet<QString>& cells, const QList<QJsonObject>& shifts);

// One request of a paste: the shift it comes from and the body sent.
struct PasteStep {
    QJsonObject source;
    QJsonObject body;
};
// The bodies a paste at day and minute sends, in clipboard order: the
// earliest shift lands on the minute rounded to the quarter, the others
// keep their day and minute offsets from it (a start past midnight moves to
// the next day, one before it to the day before). A copy creates (with
// "user_id", "assignee_name", "label", "note"), a cut moves (dates and times
// only). Shifts whose times do not read are left out (count them skipped).
QList<PasteStep> pastePlan(const QList<QJsonObject>& clipboard, const QDate& day, int minute, bool cut);
// "date", "start_time", "end_time" of a shift moved to day and start, its length kept.
std::optional<QJsonObject> movedBody(const QJsonObject& shift, const QDate& day, int start);
// A new shift with the record's person and texts at day and start (a duplicate).
std::optional<QJsonObject> duplicateBody(const QJsonObject& shift, const QDate& day, int start);
// A member dropped at a minute: start rounded down to the quarter, end four
// hours later, at least an hour and at most 23:59. None when no hour fits
// (a drop from 23:00 on).
struct DropSpan {
    int start = 0;
    int end = 0;
};
std::optional<DropSpan> dropSpan(int minute);
// m ÷ 60 as text: whole hours bare ("8"), else one decimal ("7.5", "0.3").
QString hoursText(int minutes);

// The member menu's groups in the order owner, staff, trainer, nutritionist.
struct MemberGroup {
    QString key;
    QString label;
    QList<QJsonObject> members;
};
QString groupOf(const QJsonObject& member);
QList<MemberGroup> memberGroups(const QList<QJsonObject>& team);
// The grouped menu: 7 or more members in 2 or more groups.
bool menuIsGrouped(const QList<QJsonObject>& team);
// "Titolare", "Staff", "Nutrizionista", "Trainer · Nutrizionista", "Trainer".
QString roleLabel(const QJsonObject& member);
// The first character of a name in capitals; "?" for a name missing or empty.
QString initialOf(const QJsonValue& name);
// The same, but an empty text stays empty (only a missing name gives "?").
QString initialOrEmpty(const QJsonValue& name);

// "5 Gen · 22:00–06:00 (+1) · Sala" of a request, "Turno non trovato" without a shift.
QString requestShiftLine(const QJsonObject& request);
// "Cambio con {n}" (the colleague's "target_name", else "target_username") or "Assenza".
QString requestBadge(const QJsonObject& request);

// The shifts of a day sorted by "start_time"; the subtitle of a day sheet row.
QList<QJsonObject> shiftsOfDay(const QList<QJsonObject>& shifts, const QDate& day);
QString daySheetSubtitle(const QJsonObject& shift);
// "5 Gen": day without padding and short month.
QString dayTitle(const QDate& day);

// The editor's derived values.
int editorDuration(const QString& start, const QString& end);  // 0 when a time does not read
bool editorEndsNextDay(const QString& start, const QString& end);
QString editorDurationLine(const QString& start, const QString& end);
// "Lun 5/1/2026".
QString editorDateText(const QDate& day);
QString shortWeekday(const QDate& day);
QString wireDay(const QDate& day);

}  // namespace owner_shifts
