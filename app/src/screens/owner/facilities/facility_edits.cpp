/*
 * Turns calendar cells and typed times into the JSON for facility hours, and builds the Italian
 * texts around those edits. Cells arrive as "ISO date|hour" strings; _parseCellKey reads them and
 * the callers skip any it rejects. Closing, suspending and reopening give dated windows by way of
 * _selectionByDay and _hourRuns, while removeHours, addWindow and weekdaysWindow give weekly slots
 * keyed by day_of_week. No state is kept between calls: each edit returns a new array and leaves
 * its input as it was.
 */
#include "screens/owner/facilities/facility_edits.h"

#include "screens/owner/facilities/facility_occupancy.h"
#include "utils/calendar_names.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <stdexcept>

namespace facility_edits {

namespace {

using L = QLatin1StringView;
namespace fo = facility_occupancy;

QString two(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }


// A slot as (day, start, end) when its times read; the day must be a number when present.
struct Slot {
    std::optional<int> day;
    std::optional<int> start;
    std::optional<int> end;
    // The object as it came, so that keptSlot can write back a slot whose times do not read.
    QJsonObject stored;
};

// A missing or null day leaves day empty, and the slot is later carried along untouched. A day
// that is present but not a number throws, which ends the whole edit with no result.
Slot slotOf(const QJsonObject& o) {
    Slot s;
    s.stored = o;
    const QJsonValue day = o.value(L("day_of_week"));
    if (!day.isUndefined() && !day.isNull()) {
        const std::optional<qint64> n = day.isDouble() ? fo::integerOf(day) : std::nullopt;
        if (!n) throw std::invalid_argument("day_of_week is not a number");
        s.day = int(*n);
    }
    s.start = fo::_parseMin(o.value(L("start_time")));
    s.end = fo::parseEndMin(o.value(L("end_time")));
    return s;
}

QJsonObject slotJson(int day, int start, int end) {
    return QJsonObject{{"day_of_week", day}, {"start_time", fo::hhmm(start)}, {"end_time", fo::hhmm(end)}};
}

// A slot kept as it is: HH:MM when it reads, else exactly as stored (three keys only).
QJsonObject keptSlot(const Slot& s) {
    // The same test as readable in removeHours: what could not be cut there is copied here, not
    // reformatted.
    if (s.day && s.start && s.end && *s.start < *s.end) return slotJson(*s.day, *s.start, *s.end);
    QJsonObject out;
    for (const char* key : {"day_of_week", "start_time", "end_time"})
        if (s.stored.contains(QLatin1StringView(key))) out.insert(QLatin1StringView(key), s.stored.value(QLatin1StringView(key)));
    return out;
}

}  // namespace

// Both parts must read and the hour must lie in 0..23; a key with hour 24 or a second bar gives
// nothing.
std::optional<std::pair<QDate, int>> _parseCellKey(const QString& key) {
    const QStringList parts = key.split(QLatin1Char('|'));
    if (parts.size() != 2) return std::nullopt;
    const QDate day = QDate::fromString(parts.at(0), Qt::ISODate);
    bool ok = false;
    const int hour = parts.at(1).toInt(&ok);
    if (!day.isValid() || !ok || hour < 0 || hour > 23) return std::nullopt;
    return std::pair<QDate, int>(day, hour);
}

// Days keep the order in which the selection first names them; hours come out ascending and
// without repeats, as _hourRuns needs.
QList<std::pair<QString, QList<int>>> _selectionByDay(const QStringList& selection) {
    QList<std::pair<QString, QList<int>>> out;
    for (const QString& key : selection) {
        const auto cell = _parseCellKey(key);
        if (!cell) continue;
        const QString day = fo::dayIso(cell->first);
        auto it = std::find_if(out.begin(), out.end(), [&](const auto& d) { return d.first == day; });
        if (it == out.end()) {
            out.append({day, {}});
            // append may move the list's storage, so the iterator is taken again.
            it = out.end() - 1;
        }
        if (!it->second.contains(cell->second)) it->second.append(cell->second);
    }
    for (auto& d : out) std::sort(d.second.begin(), d.second.end());
    return out;
}

// Hours 9, 10, 11 and 14 give 09:00–12:00 and 14:00–15:00. Each hour must occur once: a repeat
// would break the run and start an overlapping one.
QList<std::pair<QString, QString>> _hourRuns(QList<int> hours) {
    std::sort(hours.begin(), hours.end());
    QList<std::pair<QString, QString>> out;
    int i = 0;
    while (i < hours.size()) {
        const int a = hours.at(i);
        int b = a;
        while (i + 1 < hours.size() && hours.at(i + 1) == b + 1) b = hours.at(++i);
        ++i;
        // A run reaching hour 23 ends at 23:59, since b + 1 would write 24:00: hours 22 and 23
        // give 22:00–23:59.
        out.append({two(a) + QStringLiteral(":00"), b == 23 ? QStringLiteral("23:59") : two(b + 1) + QStringLiteral(":00")});
    }
    return out;
}

QJsonArray closeWindows(const QStringList& selection, const QString& reason) {
    QJsonArray out;
    for (const auto& [day, hours] : _selectionByDay(selection))
        for (const auto& [start, end] : _hourRuns(hours)) {
            QJsonObject w{{"date", day}, {"start_time", start}, {"end_time", end}};
            // Without a reason the key is left out altogether; reopenWindows relies on this.
            if (!reason.isEmpty()) w.insert("reason", reason);
            out.append(w);
        }
    return out;
}

// The latest selected day counts, not the first: Monday and Thursday of next week give Thursday.
// An empty or wholly past selection gives today.
QDate suspensionStart(const QStringList& selection, const QDate& today) {
    QDate latest;
    for (const QString& key : selection)
        if (const auto cell = _parseCellKey(key); cell && (!latest.isValid() || cell->first > latest)) latest = cell->first;
    return !latest.isValid() || latest < today ? today : latest;
}

// Repeats each selected day weekly up to and including until. A day already past first moves on by
// whole weeks, keeping its weekday: with today a Thursday, this week's Tuesday starts next
// Tuesday, and an until two weeks after that gives three windows per run.
QJsonArray suspensionWindows(const QStringList& selection, const QDate& today, const QDate& until, const QString& reason) {
    QJsonArray out;
    const QString why = reason.isEmpty() ? QStringLiteral("Sospensione temporanea") : reason;
    for (const auto& [dayText, hours] : _selectionByDay(selection)) {
        QDate d = QDate::fromString(dayText, Qt::ISODate);
        if (!d.isValid()) continue;
        while (d < today) d = d.addDays(7);
        const auto runs = _hourRuns(hours);
        for (; d <= until; d = d.addDays(7)) {
            for (const auto& [start, end] : runs)
                out.append(QJsonObject{{"date", fo::dayIso(d)}, {"start_time", start}, {"end_time", end}, {"reason", why}});
            // Checked after a day's runs are added, so the cut list is always longer than the
            // limit and its size alone shows that the limit was passed.
            if (out.size() > kMaxSuspensionWindows) return out;  // refused anyway: no need to go on
        }
    }
    return out;
}

QJsonArray reopenWindows(const QStringList& selection) { return closeWindows(selection, QString()); }

// Qt counts Monday as 1, the slots as 0. The date itself is dropped, so the 9 o'clock cells of two
// different Tuesdays become the single pair (1, 9).
QList<std::pair<int, int>> weekdayHours(const QStringList& selection) {
    QList<std::pair<int, int>> out;
    for (const QString& key : selection)
        if (const auto cell = _parseCellKey(key)) {
            const std::pair<int, int> pair(cell->first.dayOfWeek() - 1, cell->second);
            if (!out.contains(pair)) out.append(pair);
        }
    return out;
}

// Cuts whole hours out of the weekly slots, each cut working on what the one before left. Cutting
// hour 10 (minutes 600 to 660) from 09:00–12:00 leaves 09:00–10:00 and 11:00–12:00.
QJsonArray removeHours(const QJsonArray& slots, const QList<std::pair<int, int>>& cuts) {
    QList<Slot> list;
    for (const QJsonValue& v : slots)
        if (v.isObject()) list.append(slotOf(v.toObject()));
    for (const auto& [w, h] : cuts) {
        const int a = h * 60, b = a + 60;
        QList<Slot> next;
        for (const Slot& s : list) {
            const bool readable = s.day && s.start && s.end && *s.start < *s.end;
            // Touching is not overlapping: a slot that ends at 10:00 is left alone by the cut of
            // hour 10. Unreadable slots pass through every cut.
            if (!readable || *s.day != w || *s.end <= a || *s.start >= b) {
                next.append(s);
                continue;
            }
            // Both parts may remain, or one; a slot lying wholly within the hour leaves neither
            // and disappears.
            if (*s.start < a) next.append(Slot{s.day, s.start, a, slotJson(*s.day, *s.start, a)});
            if (*s.end > b) next.append(Slot{s.day, b, s.end, slotJson(*s.day, b, *s.end)});
        }
        list = next;
    }
    QJsonArray out;
    for (const Slot& s : list) out.append(keptSlot(s));
    return out;
}

// Adds one window to a weekday and merges it with those it overlaps or touches: 09:00–12:00 added
// to 11:00–13:00 gives 09:00–13:00. Slots of other days come first in the result, then the merged
// windows in order of start.
QJsonArray addWindow(const QJsonArray& slots, int weekday, const QString& start, const QString& end) {
    QJsonArray others;
    QList<std::pair<QString, QString>> windows{{start, end}};
    for (const QJsonValue& v : slots) {
        if (!v.isObject()) continue;
        const QJsonObject o = v.toObject();
        QJsonObject three;
        for (const char* key : {"day_of_week", "start_time", "end_time"})
            if (o.contains(QLatin1StringView(key))) three.insert(QLatin1StringView(key), o.value(QLatin1StringView(key)));
        const QJsonValue day = o.value(L("day_of_week"));
        if (!day.isUndefined() && !day.isNull() && !day.isDouble()) throw std::invalid_argument("day_of_week is not a number");
        // A missing or null day never matches the weekday, so such slots are carried over with
        // their three keys.
        if (!day.isDouble() || fo::integerOf(day) != weekday) {
            others.append(three);
            continue;
        }
        const QString s = fo::textOf(o.value(L("start_time"))), e = fo::textOf(o.value(L("end_time")));
        // Stored windows of this weekday with a missing time, or an end not after the start, do
        // not reach the result.
        if (!s.isEmpty() && !e.isEmpty() && e > s) windows.append({s, e});
    }
    // Times are compared as text, which follows the clock only with two-digit hours: "9:00" would
    // sort after "10:00".
    std::stable_sort(windows.begin(), windows.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    QList<std::pair<QString, QString>> merged;
    for (const auto& w : windows) {
        // Sorted by start, a window can only join the last merged one. An equal start and end
        // joins too, and a window inside the last one changes nothing.
        if (merged.isEmpty() || w.first > merged.last().second) merged.append(w);
        else if (w.second > merged.last().second) merged.last().second = w.second;
    }
    for (const auto& [s, e] : merged) others.append(QJsonObject{{"day_of_week", weekday}, {"start_time", s}, {"end_time", e}});
    return others;
}

QJsonArray weekdaysWindow(const QList<int>& weekdays, const QString& start, const QString& end) {
    QJsonArray out;
    for (int d : weekdays) out.append(QJsonObject{{"day_of_week", d}, {"start_time", start}, {"end_time", end}});
    return out;
}

// Checks the shape only: 29:75 passes. Holding the values in range is formatTimeInput's part.
bool isHhmm(const QString& text) {
    static const QRegularExpression re(QStringLiteral("^[0-9]{2}:[0-9]{2}$"));
    return re.match(text).hasMatch();
}

// Runs on partial input: "12" stays as it is, "093" becomes "09:3", "2575" becomes "23:59". Since
// non-digits are dropped first, its own output can be fed back with the next digit added.
QString formatTimeInput(const QString& typed) {
    QString digits;
    for (const QChar c : typed)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits.append(c);
    digits = digits.left(4);
    if (digits.size() <= 2) return digits;
    const int hour = std::min(digits.left(2).toInt(), 23);
    QString rest = digits.mid(2);
    // A single minute digit is left unpadded, so that the second can still be typed.
    if (rest.size() == 2) rest = two(std::min(rest.toInt(), 59));
    return two(hour) + QLatin1Char(':') + rest;
}

QString dayMonthYearText(const QDate& day) {
    return QString::number(day.day()) + QLatin1Char(' ') + calendar_names::month(day.month(), false, calendar_names::Form::abbreviated, calendar_names::Case::capitalised) + QLatin1Char(' ') + QString::number(day.year());
}

QString untilText(const QDate& day) { return QStringLiteral("Fino al ") + dayMonthYearText(day); }

QString weekdayName(int index) {
    return calendar_names::weekday(index + 1, false, calendar_names::Form::full, calendar_names::Case::capitalised);
}

QString canceledBookingsText(int n) {
    if (n <= 0) return {};
    if (n == 1) return QStringLiteral("1 prenotazione esistente annullata — cliente avvisato");
    return QString::number(n) + QStringLiteral(" prenotazioni esistenti annullate — clienti avvisati");
}

QString movedLessonText(int notified) {
    if (notified <= 0) return {};
    if (notified == 1) return QStringLiteral("1 cliente avvisato dello spostamento");
    return QString::number(notified) + QStringLiteral(" clienti avvisati dello spostamento");
}

// For a series, a counts the clients told and b the lessons: 3 and 2 give "2 lezioni annullate · 3
// clienti avvisati". Any other scope ignores b and names the clients, or just the cancelled lesson
// when a is below 1.
QString cancelledLessonText(const QString& scope, int a, int b) {
    const QString notified = a == 1 ? QStringLiteral("1 cliente avvisato") : QString::number(a) + QStringLiteral(" clienti avvisati");
    if (scope == QLatin1String("series")) {
        QString text = b == 1 ? QStringLiteral("1 lezione annullata") : QString::number(b) + QStringLiteral(" lezioni annullate");
        if (a > 0) text += QStringLiteral(" · ") + notified;
        return text;
    }
    return a < 1 ? QStringLiteral("Lezione annullata") : notified;
}

}  // namespace facility_edits
