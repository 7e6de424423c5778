#pragma once
// The occupancy of a gym's facilities, computed from one calendar payload of
// GET "/api/owner/facilities-calendar" (facilities with their weekly
// "availability", bookings, turnstile check-ins as "entries", lessons and
// closures): per day and hour, how many people are in the facilities in
// scope against their capacity, how much of the hour is open or closed, and
// who is there (`OccEntry`).
//
// A payload is installed once (`OccupancyPayload::install`): every record is
// read, checked and grouped by day and facility there, walk-in sessions are
// built, and check-ins are matched to their bookings. `computeDay` then only
// buckets the day's prepared intervals into hours for the facilities in
// scope, so a month of 42 days costs 42 cheap passes.
//
// Lenient reading throughout: a number sent as text ("60") reads as that
// number, any other wrong type counts as missing; a record whose needed time
// does not read is left out.

#include "widgets/calendar/calendar_event.h"

#include <QColor>
#include <QDate>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <optional>
#include <utility>

namespace facility_occupancy {

// A minute interval [start, end) of one day.
struct Interval {
    int start = 0;
    int end = 0;
    bool operator==(const Interval&) const = default;
};

// One thing that occupies a facility for part of a day: a booking, a walk-in
// session (check-ins of one person without a booking) or a lesson.
struct OccEntry {
    int startMin = 0;
    int endMin = 0;
    QString title;
    QString facilityName;
    bool isLesson = false;
    QString status = QStringLiteral("confirmed");
    std::optional<qint64> lessonId;
    std::optional<QString> trainerId;
    std::optional<QString> trainerName;
    std::optional<QString> facilityId;  // none for lessons
    std::optional<QString> checkedInAt;
    bool isWalkIn = false;
    std::optional<QString> personKey;
};

// Entries are shared between the hours they span (never copied per hour).
using EntryRef = std::shared_ptr<const OccEntry>;

// One hour of one day over the facilities in scope.
struct HourAgg {
    int occupied = 0;
    int capacity = 0;
    int closedMin = 0;
    int openMin = 0;
    int occupiedFacilities = 0;
    int activeFacilities = 0;
    QList<EntryRef> entries;
    QList<QJsonObject> closures;

    // occupied / capacity within 0..1; 0 when capacity is below 1.
    double pct() const;
    // Nothing open and something closed.
    bool isClosed() const { return openMin == 0 && closedMin >= 1; }
};

// Hour (0..23) → its aggregate; only hours in which something happens.
using DayAgg = QMap<int, HourAgg>;

// ---- readers ------------------------------------------------------------------------

// A number, or a text that reads as one; none otherwise.
std::optional<double> numberOf(const QJsonValue& v);
// A number cut to an integer (also from text); none otherwise.
std::optional<qint64> integerOf(const QJsonValue& v);
// An id as text: a text as it is, an integral number without decimals; empty otherwise.
QString idText(const QJsonValue& v);
// A text value, else empty.
QString textOf(const QJsonValue& v);

// The minute of day of "H:M" (further parts ignored), hour held to 0..23 and
// minute to 0..59; none for anything else. "24:00" reads as 1380.
std::optional<int> _parseMin(const QJsonValue& value);
// The same for the end of a stretch, where "24:00" (and any 24:MM) is the
// end of the day, 1440.
std::optional<int> parseEndMin(const QJsonValue& value);
// Merges touching and overlapping intervals (sorted by start); fewer than
// two are answered as given.
QList<Interval> _merge(QList<Interval> intervals);
// "HH:MM" of a minute of day (1440 and beyond: "24:00").
QString hhmm(int minute);
// The weekday (0 = Monday) a "day_of_week" value names: a number 0..6 or an
// English weekday name in any case; none otherwise.
std::optional<int> weekdayOf(const QJsonValue& v);

// "2025-03-07".
QString dayIso(const QDate& d);

// ---- the payload ----------------------------------------------------------------------

// The records of one day that belong to one facility, prepared for the hourly pass.
struct FacilityDay {
    QList<Interval> busy;  // bookings and walk-in sessions
    struct Person {
        Interval span;
        int key = 0;  // the person key interned per payload
    };
    QList<Person> people;
    QList<EntryRef> bookingEntries;  // bookings, then walk-in sessions
    struct Lesson {
        Interval span;
        int participants = 0;
        std::optional<int> maxCapacity;  // at least 1 when set
        EntryRef entry;                  // without a facility name
    };
    QList<Lesson> lessons;  // its own and, in a course room, those naming no room
    QList<Interval> closureWindows;
    QList<QJsonObject> closures;  // every closure record of the day and facility
    QList<std::pair<Interval, QJsonObject>> closureRecords;  // those with a window
};

struct DayRecords {
    QHash<QString, FacilityDay> byFacility;
};

// One facility of the payload as the day computation reads it.
struct FacilityInfo {
    QString id;
    QString name;
    int maxParticipants = 0;  // 0: no fixed capacity
    int slotMinutes = 60;
    bool corsi = false;
    std::array<QList<Interval>, 7> windows;  // opening windows per weekday
    bool hasAvailability = false;
    QJsonObject record;
};

class OccupancyPayload {
public:
    // Reads and groups a payload (any object; missing lists read as empty).
    void install(const QJsonObject& payload);

    const QList<FacilityInfo>& facilities() const { return m_facilities; }
    const QList<QJsonObject>& facilityRecords() const { return m_facilityRecords; }
    // The payload as installed, without its "entries" (the check-ins, kept only as the days read them).
    const QJsonObject& raw() const { return m_raw; }
    // The day's records, or none.
    const DayRecords* day(const QString& iso) const;
    int facilityIndex(const QString& id) const;

    // The day aggregate of a date over the facilities of `scope` (indexes
    // into facilities(), in order).
    DayAgg computeDay(const QDate& day, const QList<int>& scope) const;

private:
    QJsonObject m_raw;
    QList<QJsonObject> m_facilityRecords;
    QList<FacilityInfo> m_facilities;
    QHash<QString, DayRecords> m_days;
};

// The facilities of a payload in scope: the one of that id, or all of them
// when none is given or the payload has no such facility.
QList<int> scopeOf(const OccupancyPayload& payload, const std::optional<QString>& facility);

// What a worker thread makes of a payload: installed once, and the day
// aggregates of the shown range over the facilities in scope. Plain values
// only, shared with the UI thread once complete.
struct PreparedPayload {
    std::shared_ptr<const OccupancyPayload> payload = std::make_shared<const OccupancyPayload>();
    // The facility the days were computed for (none: all), as scopeOf read it.
    std::optional<QString> facility;
    QHash<QString, DayAgg> days;  // "YYYY-MM-DD" → its aggregate
};
PreparedPayload preparePayload(const QJsonObject& payload, const QDate& first, const QDate& last, const std::optional<QString>& facility);

// A payload value as a list of objects: a missing or null value reads as
// empty, items that are not objects are dropped.
QList<QJsonObject> _parseList(const QJsonValue& value);

// ---- what the views show --------------------------------------------------------------

// Status colours of the page.
inline constexpr QRgb kGreen = 0xFF4ADE80;
inline constexpr QRgb kAmber = 0xFFFBBF24;
inline constexpr QRgb kRed = 0xFFEF4444;
inline constexpr QRgb kGrey = 0xFFA0A0A8;
inline constexpr QRgb kDim = 0xFF505055;

// The colour of a ratio 0..1 of a cell or a day.
QColor occupancyColor(double ratio, bool withEntries);
// The colour of a live chip badge.
QColor liveColor(int current, int capacity);
// One colour per facility, wherever it is shown: a hash of the id's UTF-16
// units (×31, low 31 bits) picks the hue; saturation 0.55, lightness 0.6.
QColor facilityAccentColor(const QJsonValue& id);
QColor facilityAccentColor(const QString& id);

// "3 prenotazioni", "2 presenze" or the single entry's title.
QString _entriesSummary(const HourAgg& agg);
// The distinct entries of an aggregate (the same person in a facility once).
QString entryIdentity(const OccEntry& e);

// The placed-event title of an hour: "Chiuso" or the rounded percentage.
QString hourTitle(const HourAgg& agg);
// pct × 100 rounded half away from zero.
int percentOf(double pct);

// A day's dot in the month view: none when nothing happens.
std::optional<QColor> monthDotColor(const DayAgg& day);

// The week grid's input from the seven day aggregates of a week (Monday
// first): one event per day and hour with an aggregate (id "2025-03-07-9",
// the aggregate's place kept in `dayIndex`/`hour` of the data), and the
// minute pairs of those hours for the grid's hour range.
struct WeekCells {
    QList<CalendarPlacedEvent> events;
    QList<std::pair<int, int>> minutePairs;
};
WeekCells weekCells(const QDate& monday, const QList<DayAgg>& days, bool oneFacility);

}  // namespace facility_occupancy
