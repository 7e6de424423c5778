#pragma once
// The team agenda's rules without a window: the professionals' events of
// one week or month placed in member colours (or kind colours once the
// calendar is narrowed to one professional), the labels, the booking entry
// points' preselection, and the meeting booking's slots, body and refusal
// texts. Everything is a pure function of the team calendar's reply
// ("members", "events", GET /api/team/calendar) and the screen's state.
//
//   const team_agenda::Reply reply = team_agenda::parseReply(json);
//   const auto placed = team_agenda::weekEvents(reply.events, filter);
//   const auto dots = team_agenda::monthDots(reply.events, filter);

#include "widgets/calendar/calendar_event.h"

#include <QColor>
#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace team_agenda {

struct Reply {
    QList<QJsonObject> members;
    QList<QJsonObject> events;
};
// "members" and "events" (missing: empty; only maps kept).
Reply parseReply(const QJsonObject& reply);

// The ids of the members, as text.
QSet<QString> memberIds(const QList<QJsonObject>& members);
// The filter kept while its professional is listed; none otherwise ("Tutti").
std::optional<QString> keptFilter(const std::optional<QString>& filter, const QList<QJsonObject>& members);
// The events shown: all, or only the filtered professional's ("user_id" as text).
QList<QJsonObject> filteredEvents(const QList<QJsonObject>& events, const std::optional<QString>& filter);

// The professional's first name for a pill: the first word of the trimmed
// name, whole up to 14 characters, else 13 and "…"; "?" when empty.
QString shortName(const QString& userName);
// The member colour without a filter, the kind colour with one.
QColor colorFor(const QJsonObject& event, bool filtered);
// "Giulia · Allenamento" without a filter, the title alone with one.
QString eventLabel(const QJsonObject& event, bool filtered);
bool isBusy(const QJsonObject& event);

// The week grid's pills and the month grid's dots of the shown events.
QList<CalendarPlacedEvent> weekEvents(const QList<QJsonObject>& events, const std::optional<QString>& filter);
QList<CalendarCellEvent> monthDots(const QList<QJsonObject>& events, const std::optional<QString>& filter);
// The week grid's hours: 7 to 21, widened to every event.
std::pair<int, int> hourRange(const QList<CalendarPlacedEvent>& placed);
// The events of one day ("date" compared as text), sorted by "start_time".
QList<QJsonObject> dayEvents(const QList<QJsonObject>& events, const QDate& day);
// The day sheet row's second line: the professional's name and the subtitle.
QString dayRowLine(const QJsonObject& event);

// Members with at least one offer, in the reply's order.
QList<QJsonObject> bookableMembers(const QList<QJsonObject>& members);
// The preselected start of a slot tap: the tapped minute's full hour ("10:00").
QString startTimeOf(int minute);

// ---- The meeting booking sheet ----
// "Trainer · Nutrizionista", "Nutrizionista" or "Trainer".
QString roleLabel(const QJsonObject& member);
// The member's "offers" as texts.
QStringList offersOf(const QJsonObject& member);
// The member of that id (as text), else the first.
QJsonObject memberById(const QList<QJsonObject>& members, const QString& id);
// The sheet's starting member: the given id when one of the members has it, else the first's.
QString startingMember(const QList<QJsonObject>& members, const std::optional<QString>& id);
// The kind after a change of professional: kept when offered, else the first offer.
QString kindFor(const QJsonObject& member, const QString& kind);

struct Slots {
    QStringList startTimes;  // the available ones, in order
    bool hasAvailability = true;
};
// "slots" without those marked "available": false; "has_availability" anything but false counts as true.
Slots slotsOf(const QJsonObject& reply);

struct Booking {
    QString memberId, kind, clientId;
    QDate date;
    QString startTime;
    int duration = 60;
    QString notes;
};
QJsonObject bookingBody(const Booking& booking);
// The toast of a refused booking from the error body's "detail".
QString bookingRefusalText(const std::optional<QString>& detail);

}  // namespace team_agenda
