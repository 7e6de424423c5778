/*
 * Turns the team agenda's JSON replies into what the calendar views draw, and the user's choices
 * into a booking request. A reply is split into members and events, which stay JSON objects; the
 * other functions filter them, label them and place them by week, month or day. An optional member
 * id runs through most of this as the filter: without it events are coloured and named by
 * professional, with it by kind and title alone. The functions keep no state between calls, so the
 * caller holds the reply and the filter.
 */
#include "screens/team/team_agenda_model.h"

#include "config/member_colors.h"
#include "core/json.h"
#include "models/gym_hours.h"
#include "widgets/calendar/agenda_common.h"

#include <QHash>
#include <QJsonArray>

#include <algorithm>

namespace team_agenda {

namespace {

QString teamText(const QJsonObject& o, QLatin1StringView key) { return json::textOf(o.value(key)); }

// A value that is not an array gives an empty list, and elements that are not objects are skipped,
// so a malformed reply shows less instead of failing.
QList<QJsonObject> teamMaps(const QJsonValue& v) {
    QList<QJsonObject> out;
    const QJsonArray list = v.toArray();
    out.reserve(list.size());
    for (const QJsonValue& e : list)
        if (e.isObject()) out.append(e.toObject());
    return out;
}

}  // namespace

Reply parseReply(const QJsonObject& reply) {
    return {teamMaps(reply.value(QLatin1StringView("members"))), teamMaps(reply.value(QLatin1StringView("events")))};
}

QSet<QString> memberIds(const QList<QJsonObject>& members) {
    QSet<QString> ids;
    ids.reserve(members.size());
    for (const QJsonObject& m : members) ids.insert(teamText(m, QLatin1StringView("id")));
    return ids;
}

// Meant for a new list of members: a filter whose member is no longer in it is dropped, and all
// events show again instead of an empty agenda.
std::optional<QString> keptFilter(const std::optional<QString>& filter, const QList<QJsonObject>& members) {
    if (!filter) return std::nullopt;
    for (const QJsonObject& m : members)
        if (teamText(m, QLatin1StringView("id")) == *filter) return filter;
    return std::nullopt;
}

QList<QJsonObject> filteredEvents(const QList<QJsonObject>& events, const std::optional<QString>& filter) {
    if (!filter) return events;
    QList<QJsonObject> out;
    for (const QJsonObject& e : events)
        if (teamText(e, QLatin1StringView("user_id")) == *filter) out.append(e);
    return out;
}

// Gives the first word of the name, at most 14 characters long. "Mario Rossi" becomes "Mario";
// "Giovannibattista" has 16 letters and becomes its first 13 plus the ellipsis, "Giovannibatti…".
// A blank name gives "?".
QString shortName(const QString& userName) {
    const QString trimmed = userName.trimmed();
    if (trimmed.isEmpty()) return QStringLiteral("?");
    qsizetype end = 0;
    while (end < trimmed.size() && !trimmed.at(end).isSpace()) ++end;
    const QString first = trimmed.left(end);
    if (first.size() <= 14) return first;
    return first.left(13) + QString::fromUtf8("…");
}

QColor colorFor(const QJsonObject& event, bool filtered) {
    if (filtered) return agendaKindColor(event);
    const QJsonValue id = event.value(QLatin1StringView("user_id"));
    // A missing or null id is passed on as no member, not as a member with an empty id.
    return memberColor(id.isUndefined() || id.isNull() ? std::nullopt : std::optional<QString>(json::textOf(id)));
}

// weekEvents builds the same label itself from its stored names, so a change of format must be
// made in both places. For "Mario Rossi" and the title "Visita" the label is "Mario · Visita", or
// just "Visita" when filtered.
QString eventLabel(const QJsonObject& event, bool filtered) {
    const QString title = teamText(event, QLatin1StringView("title"));
    if (filtered) return title;
    const QString name = shortName(teamText(event, QLatin1StringView("user_name")));
    // Without a title the pill still names the professional.
    return title.isEmpty() ? name : name + QStringLiteral(" · ") + title;
}

bool isBusy(const QJsonObject& event) { return teamText(event, QLatin1StringView("kind")) == QLatin1String("busy"); }

QList<CalendarPlacedEvent> weekEvents(const QList<QJsonObject>& events, const std::optional<QString>& filter) {
    QList<CalendarPlacedEvent> placed;
    placed.reserve(events.size());
    const bool filtered = filter.has_value();
    // One colour and one short name per professional, not per event.
    QHash<QString, std::pair<QColor, QString>> people;
    for (const QJsonObject& e : events) {
        const QString who = teamText(e, QLatin1StringView("user_id"));
        // The test of filtered comes first because filter may be read only when it has a value.
        if (filtered && who != *filter) continue;
        if (filtered) {
            placed.append(agendaPlacedEvent(e, agendaKindColor(e), teamText(e, QLatin1StringView("title"))));
            continue;
        }
        auto it = people.find(who);
        // The first event met with an id fixes the colour and short name for all later events with
        // that id.
        if (it == people.end())
            it = people.insert(who, {colorFor(e, false), shortName(teamText(e, QLatin1StringView("user_name")))});
        const QString title = teamText(e, QLatin1StringView("title"));
        placed.append(agendaPlacedEvent(e, it->first, title.isEmpty() ? it->second : it->second + QStringLiteral(" · ") + title));
    }
    return placed;
}

QList<CalendarCellEvent> monthDots(const QList<QJsonObject>& events, const std::optional<QString>& filter) {
    QList<CalendarCellEvent> dots;
    dots.reserve(events.size());
    const bool filtered = filter.has_value();
    for (const QJsonObject& e : events) {
        if (filtered && teamText(e, QLatin1StringView("user_id")) != *filter) continue;
        const QString text = teamText(e, QLatin1StringView("date"));
        // Exactly "YYYY-MM-DD" (the ISO parser alone would take more forms).
        const QDate day = text.size() == 10 ? QDate::fromString(text, Qt::ISODate) : QDate();
        // Text of the right length can still be no date: "2025-02-30" parses to an invalid day,
        // and the event gets no dot.
        if (day.isValid()) dots.append({teamText(e, QLatin1StringView("id")), day, colorFor(e, filtered)});
    }
    return dots;
}

std::pair<int, int> hourRange(const QList<CalendarPlacedEvent>& placed) {
    QList<AgendaEvent> spans;
    spans.reserve(placed.size());
    // Only the minutes of the placed events are passed on, so a filtered week can get another
    // range than the full one.
    for (const CalendarPlacedEvent& e : placed) spans.append({e.startMinute, e.endMinute});
    const HourSpan span = agendaHourRange(std::nullopt, spans);
    return {span.first, span.last};
}

QList<QJsonObject> dayEvents(const QList<QJsonObject>& events, const QDate& day) {
    const QString key = day.toString(QStringLiteral("yyyy-MM-dd"));
    QList<QJsonObject> out;
    for (const QJsonObject& e : events)
        if (teamText(e, QLatin1StringView("date")) == key) out.append(e);
    // Times are compared as text, which is right for zero-padded hours: "09:30" comes before
    // "10:00", but "9:30" would come after it. The stable sort keeps the reply's order for events
    // that start together.
    std::stable_sort(out.begin(), out.end(), [](const QJsonObject& a, const QJsonObject& b) {
        return teamText(a, QLatin1StringView("start_time")) < teamText(b, QLatin1StringView("start_time"));
    });
    return out;
}

QString dayRowLine(const QJsonObject& event) {
    const QString subtitle = teamText(event, QLatin1StringView("subtitle"));
    const QString name = teamText(event, QLatin1StringView("user_name"));
    return subtitle.isEmpty() ? name : name + QStringLiteral(" · ") + subtitle;
}

// A member without offers has no kind to book and is left out.
QList<QJsonObject> bookableMembers(const QList<QJsonObject>& members) {
    QList<QJsonObject> out;
    for (const QJsonObject& m : members)
        if (!offersOf(m).isEmpty()) out.append(m);
    return out;
}

QString startTimeOf(int minute) {
    // Rounds down to the full hour and stays within the day: 615 gives "10:00", 1500 is clamped to
    // 1439 and gives "23:00", and a negative minute gives "00:00".
    const int hour = std::clamp(minute, 0, 1439) / 60;
    return QStringLiteral("%1:00").arg(hour, 2, 10, QLatin1Char('0'));
}

QString roleLabel(const QJsonObject& member) {
    const QString sub = teamText(member, QLatin1StringView("sub_role"));
    // Tested before the role, or a nutritionist who is also a trainer would get the single label.
    // Whatever matches neither test reads "Trainer".
    if (sub == QLatin1String("both")) return QString::fromUtf8("Trainer · Nutrizionista");
    if (teamText(member, QLatin1StringView("role")) == QLatin1String("nutritionist") || sub == QLatin1String("nutritionist"))
        return QStringLiteral("Nutrizionista");
    return QStringLiteral("Trainer");
}

QStringList offersOf(const QJsonObject& member) {
    QStringList out;
    for (const QJsonValue& v : member.value(QLatin1StringView("offers")).toArray()) out.append(json::textOf(v));
    return out;
}

// An unknown id gives the first member, so the result does not prove that the id was found. Only
// an empty list gives an empty object.
QJsonObject memberById(const QList<QJsonObject>& members, const QString& id) {
    for (const QJsonObject& m : members)
        if (teamText(m, QLatin1StringView("id")) == id) return m;
    return members.isEmpty() ? QJsonObject() : members.first();
}

// Uses the same fallback as memberById, so both settle on the same member for an unknown id.
QString startingMember(const QList<QJsonObject>& members, const std::optional<QString>& id) {
    if (id)
        for (const QJsonObject& m : members)
            if (teamText(m, QLatin1StringView("id")) == *id) return *id;
    return members.isEmpty() ? QString() : teamText(members.first(), QLatin1StringView("id"));
}

// Keeps the chosen kind when the member changes, if the new member offers it. With offers x and y,
// y stays y and z becomes x; without offers the kind is empty.
QString kindFor(const QJsonObject& member, const QString& kind) {
    const QStringList offers = offersOf(member);
    if (offers.contains(kind)) return kind;
    return offers.isEmpty() ? QString() : offers.first();
}

Slots slotsOf(const QJsonObject& reply) {
    Slots s;
    for (const QJsonValue& v : reply.value(QLatin1StringView("slots")).toArray()) {
        const QJsonObject slot = v.toObject();
        // Only an explicit false removes a slot; one without the field counts as available.
        if (slot.value(QLatin1StringView("available")) == QJsonValue(false)) continue;
        const QString start = teamText(slot, QLatin1StringView("start_time"));
        if (!start.isEmpty()) s.startTimes.append(start);
    }
    // A reply without this field also counts as having availability, since a missing value differs
    // from false.
    s.hasAvailability = reply.value(QLatin1StringView("has_availability")) != QJsonValue(false);
    return s;
}

// The date is sent in the form dayEvents compares with, and spaces around the notes are cut.
QJsonObject bookingBody(const Booking& b) {
    return {{QStringLiteral("member_id"), b.memberId},
            {QStringLiteral("kind"), b.kind},
            {QStringLiteral("client_id"), b.clientId},
            {QStringLiteral("date"), b.date.toString(QStringLiteral("yyyy-MM-dd"))},
            {QStringLiteral("start_time"), b.startTime},
            {QStringLiteral("duration"), b.duration},
            {QStringLiteral("notes"), b.notes.trimmed()}};
}

QString bookingRefusalText(const std::optional<QString>& detail) {
    if (!detail || detail->isEmpty()) return QStringLiteral("Errore, riprova");
    // The one server text with its own Italian wording, matched exactly. Other details are shown
    // as received.
    if (*detail == QLatin1String("This time slot is not available")) return QStringLiteral("Orario non più disponibile: scegline un altro");
    return *detail;
}

}  // namespace team_agenda
