#pragma once
// A gym's weekly opening hours and the helpers every screen showing them
// shares: parsing into a full week, the open span, an agenda's hour rows and
// a one-line summary.

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

struct GymDayHours {
    int day = 0;  // 0 = Monday ... 6 = Sunday
    bool closed = false;
    std::optional<QString> open;   // "HH:MM"; none when closed
    std::optional<QString> close;  // "HH:MM"; "00:00" is midnight at the end of the day

    // "day" is any number truncated toward zero (0 when missing; clamped into
    // int), "closed" an optional flag, "open" and "close" optional texts read
    // only on an open day. Throws json::JsonTypeError when "closed" is not a
    // flag, "day" not a number, or a time of an open day not a text.
    static GymDayHours fromJson(const QJsonObject& json);
    // {"day", "closed", "open", "close"}; the times are null on a closed day.
    QJsonObject toJson() const;

    struct Changes {
        std::optional<bool> closed;
        std::optional<QString> open;
        std::optional<QString> close;
    };
    // The day is kept; a value not given keeps the current one.
    GymDayHours copyWith(const Changes& changes) const;

    bool operator==(const GymDayHours&) const = default;
};

// Always seven entries, days 0 to 6 in order.
using GymWeek = QList<GymDayHours>;

// A range of whole hours: the first hour shown and the hour the last row ends.
struct HourSpan {
    int first = 0;
    int last = 0;
    bool operator==(const HourSpan&) const = default;
};

// One event of an agenda, in minutes from midnight.
struct AgendaEvent {
    int startMinute = 0;
    int endMinute = 0;
};

// A full week from any JSON value; none for a non-list, an empty list or a
// list without a usable day. Days not given are closed.
std::optional<GymWeek> parseGymHours(const QJsonValue& value);

// "HH:MM" as minutes from midnight; none when it does not read as two integers.
std::optional<int> gymTimeToMinutes(const std::optional<QString>& time);

// The hours the gym is open at all, or none.
std::optional<HourSpan> gymHoursSpan(const std::optional<GymWeek>& week);

// The hour rows an agenda grid shows: the week's span (7 to 21 without one)
// widened to every event, within 0 to 24.
HourSpan agendaHourRange(const std::optional<GymWeek>& week, const QList<AgendaEvent>& events);

// "Lun–Ven 07:00–22:00 · Sab 09:00–13:00 · Dom chiuso"; "Non impostato" without hours.
QString formatGymHoursSummary(const std::optional<GymWeek>& week);

// Italian day names: "Lun" … "Dom", or "Lunedì" … "Domenica" when full.
QString dayNameIt(int index, bool full = false);
