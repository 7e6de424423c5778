/*
 * Reads a gym's weekly hours from JSON and derives the agenda's rows and the summary text from
 * them. parseGymHours reads the entries one by one and fills the gaps, so the helpers after it can
 * walk the days in order. Times stay texts in the week and become minutes only when the span is
 * computed; a time that does not parse is therefore ignored by the span but still appears in the
 * summary. The agenda range starts from that span and is widened by the events before it is
 * clamped.
 */
#include "models/gym_hours.h"

#include "l10n/app_lang.h"
#include "models/model_readers.h"
#include "utils/calendar_names.h"

#include <QJsonArray>
#include <QStringList>
#include <algorithm>
#include <array>
#include <climits>

namespace {

constexpr int kDefaultFirstHour = 7;
constexpr int kDefaultLastHour = 21;

// 21:30 is 1290 minutes and gives 22, while 1320 gives exactly 22. For negative minutes the
// division already truncates upwards, so nothing is added.
int ceilDiv60(int minutes) { return minutes / 60 + (minutes % 60 > 0 ? 1 : 0); }

// Leaves the day number out, so that different days with equal hours compare equal, and ignores
// times kept on a closed day.
QString gymDaySignature(const GymDayHours& d) {
    if (d.closed) return QStringLiteral("closed");
    return d.open.value_or(QString()) + QLatin1Char('-') + d.close.value_or(QString());
}

}  // namespace

GymDayHours GymDayHours::fromJson(const QJsonObject& json) {
    using L = QLatin1StringView;
    namespace st = models::strict;
    GymDayHours h;
    h.day = st::truncatedInt(json.value(L("day")), L("day")).value_or(0);
    h.closed = st::flag(json.value(L("closed")), L("closed")).value_or(false);
    // The times of a closed day are not read, so a wrongly typed one there does not throw and cost
    // the whole day.
    if (!h.closed) {
        h.open = st::text(json.value(L("open")), L("open"));
        h.close = st::text(json.value(L("close")), L("close"));
    }
    return h;
}

QJsonObject GymDayHours::toJson() const {
    return QJsonObject{
        {QStringLiteral("day"), day},
        {QStringLiteral("closed"), closed},
        {QStringLiteral("open"), closed ? QJsonValue(QJsonValue::Null) : json::orNull(open)},
        {QStringLiteral("close"), closed ? QJsonValue(QJsonValue::Null) : json::orNull(close)},
    };
}

// A change can replace a time but not remove it. Closing a day keeps its times in the copy, so
// reopening it brings them back; toJson writes them as null meanwhile, but operator== still
// compares them.
GymDayHours GymDayHours::copyWith(const Changes& changes) const {
    GymDayHours copy = *this;
    if (changes.closed) copy.closed = *changes.closed;
    if (changes.open) copy.open = *changes.open;
    if (changes.close) copy.close = *changes.close;
    return copy;
}

std::optional<GymWeek> parseGymHours(const QJsonValue& value) {
    if (!value.isArray()) return std::nullopt;
    const QJsonArray list = value.toArray();
    std::array<std::optional<GymDayHours>, 7> byDay;
    bool any = false;
    for (const QJsonValue& element : list) {
        if (!element.isObject()) continue;
        GymDayHours h;
        try {
            h = GymDayHours::fromJson(element.toObject());
        } catch (const json::JsonTypeError&) {
            continue;  // an unreadable day is left out, like a missing one
        }
        // This check guards the array index below. If a day is given twice, the later readable
        // entry replaces the earlier one.
        if (h.day < 0 || h.day > 6) continue;
        byDay[size_t(h.day)] = std::move(h);
        any = true;
    }
    if (!any) return std::nullopt;
    GymWeek week;
    week.reserve(7);
    for (int d = 0; d < 7; ++d) {
        if (byDay[size_t(d)]) {
            week.append(*byDay[size_t(d)]);
        } else {
            GymDayHours closedDay;
            closedDay.day = d;
            closedDay.closed = true;
            week.append(closedDay);
        }
    }
    return week;
}

std::optional<int> gymTimeToMinutes(const std::optional<QString>& time) {
    if (!time || time->isEmpty()) return std::nullopt;
    const QStringList parts = time->split(QLatin1Char(':'));
    // Exactly one colon is accepted: "07:00:00" has three parts and gives none.
    if (parts.size() != 2) return std::nullopt;
    bool okH = false;
    bool okM = false;
    const int h = parts[0].toInt(&okH);
    const int m = parts[1].toInt(&okM);
    if (!okH || !okM) return std::nullopt;
    // Not range-tested, but a time whose minutes do not fit an int is unreadable.
    const qint64 minutes = qint64(h) * 60 + m;
    if (minutes < INT_MIN || minutes > INT_MAX) return std::nullopt;
    return int(minutes);
}

std::optional<HourSpan> gymHoursSpan(const std::optional<GymWeek>& week) {
    if (!week) return std::nullopt;
    std::optional<HourSpan> span;
    for (const GymDayHours& d : *week) {
        if (d.closed) continue;
        const auto open = gymTimeToMinutes(d.open);
        auto close = gymTimeToMinutes(d.close);
        if (!open || !close) continue;
        // A closing time of "00:00" reads as 0 and would fail the next test. As 1440 it lets a day
        // from 18:00 to midnight span 18 to 24.
        if (*close == 0) close = 24 * 60;
        // A day that closes at or before its opening, such as 22:00 to 02:00, adds nothing to the
        // span.
        if (*open >= *close) continue;
        // The span is widened to whole hours: 07:30 to 21:15 gives 7 and 22.
        const int first = *open / 60;
        const int last = ceilDiv60(*close);
        if (!span) {
            span = HourSpan{first, last};
        } else {
            span->first = std::min(span->first, first);
            span->last = std::max(span->last, last);
        }
    }
    return span;
}

HourSpan agendaHourRange(const std::optional<GymWeek>& week, const QList<AgendaEvent>& events) {
    HourSpan range = gymHoursSpan(week).value_or(HourSpan{kDefaultFirstHour, kDefaultLastHour});
    for (const AgendaEvent& e : events) {
        // Floor and ceiling also for minutes before midnight (the clamp below catches them).
        const qint64 startMinute = e.startMinute;
        const qint64 endMinute = e.endMinute;
        // Integer division truncates toward zero, so negative minutes need their own branch: a
        // start of -90 gives -(149 / 60) = -2, and an end of -90 gives -1. In 64 bits, neither the
        // negation nor the added 59 can overflow.
        const int start = int(startMinute >= 0 ? startMinute / 60 : -((-startMinute + 59) / 60));
        const int end = int(endMinute >= 0 ? (endMinute + 59) / 60 : -((-endMinute) / 60));
        range.first = std::min(range.first, start);
        range.last = std::max(range.last, end);
    }
    // The first hour is clamped before the last and stops at 23, so first + 1 is at most 24. That
    // keeps the bounds of the second clamp in order and leaves at least one row.
    range.first = std::clamp(range.first, 0, 23);
    range.last = std::clamp(range.last, range.first + 1, 24);
    return range;
}

QString formatGymHoursSummary(const std::optional<GymWeek>& week) {
    if (!week || week->isEmpty()) return AppLang::t(QStringLiteral("Non impostato"));
    const QString dash = QStringLiteral("\u2013");
    QStringList runs;
    const qsizetype n = week->size();
    qsizetype start = 0;
    // Each pass takes one run of neighbouring days with the same signature. Runs do not wrap
    // around the week, so equal hours on Sunday and Monday stay two entries when the days between
    // differ.
    while (start < n) {
        const QString signature = gymDaySignature(week->at(start));
        qsizetype end = start;
        while (end + 1 < n && gymDaySignature(week->at(end + 1)) == signature) ++end;
        // The cap at 6 is applied before the position is narrowed to int, so a list longer than a
        // week still gets a day name.
        QString label = dayNameIt(int(std::min<qsizetype>(start, 6)));
        if (end > start) label += dash + dayNameIt(int(std::min<qsizetype>(end, 6)));
        const GymDayHours& d = week->at(start);
        if (d.closed)
            runs.append(label + QLatin1Char(' ') + AppLang::t(QStringLiteral("chiuso")));
        else
            runs.append(label + QLatin1Char(' ') + d.open.value_or(QString()) + dash + d.close.value_or(QString()));
        start = end + 1;
    }
    return runs.join(QStringLiteral(" \u00B7 "));
}

QString dayNameIt(int index, bool full) {
    // The index counts from 0 and weekday takes one more. An index outside the week gives the name
    // of its nearest end.
    return calendar_names::weekday(std::clamp(index, 0, 6) + 1, false,
                                   full ? calendar_names::Form::full : calendar_names::Form::abbreviated,
                                   calendar_names::Case::capitalised);
}
