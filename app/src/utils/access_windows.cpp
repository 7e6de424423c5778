/*
 * Turns the JSON list of access windows into a normalised list or one line of Italian text. The
 * public readers of that list all go through eachAccessWindow, which checks an element, packs its
 * days into a bit set and hands it to a callback, so the parsed list and the formatted text agree
 * on which windows count. Day sets become text through a table of 128 strings filled on first use,
 * the one piece of state kept between calls.
 */
#include "utils/access_windows.h"
#include "utils/calendar_names.h"

#include <QJsonObject>

#include <array>
#include <cmath>
#include <optional>
#include <utility>

namespace {


// Days here run from 0 while calendar_names::weekday counts from 1, both with Monday first, hence
// day + 1: day 0 gives "Lun". The false asks for Italian.
QString accessDayName(int day) {
    return (day >= 0 && day <= 6) ? calendar_names::weekday(day + 1, false, calendar_names::Form::abbreviated, calendar_names::Case::capitalised) : QString::number(day);
}

// The text form of a present, non-null value; none otherwise.
std::optional<QString> accessTimeText(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        const double d = value.toDouble();
        // The magnitude test comes before the cast, so the value fits a qint64. 8.0 gives "8",
        // while 8.5 goes to the line below and gives "8.5".
        if (std::isfinite(d) && d == std::trunc(d) && std::abs(d) < 1e15)
            return QString::number(static_cast<qint64>(d));
        return QString::number(d, 'g', 15);
    }
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        return std::nullopt;  // null, undefined; lists and maps are not times
    }
}

// One readable window: its days as a bit set (bit d = day d) and its times.
struct ReadWindow {
    unsigned days = 0;
    QString start;
    QString end;
};

// Calls take(ReadWindow) for each readable window in order; answers whether
// some element was left out.
template <typename Take>
bool eachAccessWindow(const QJsonValue& value, Take&& take) {
    if (!value.isArray())
        return false;
    bool dropped = false;
    const QJsonArray list = value.toArray();
    for (auto it = list.constBegin(), endIt = list.constEnd(); it != endIt; ++it) {
        const QJsonValueConstRef element = *it;  // read in place, not copied
        if (!element.isObject()) {
            dropped = true;
            continue;
        }
        const QJsonObject window = element.toObject();
        ReadWindow read;
        bool unreadable = false;
        const QJsonValue rawDays = window.value(QLatin1String("days"));
        const QJsonValue rawStart = window.value(QLatin1String("start"));
        const QJsonValue rawEnd = window.value(QLatin1String("end"));
        if (rawDays.isArray()) {
            const QJsonArray dayList = rawDays.toArray();
            for (auto dayIt = dayList.constBegin(), dayEnd = dayList.constEnd(); dayIt != dayEnd; ++dayIt) {
                const QJsonValueConstRef d = *dayIt;
                if (!d.isDouble() || !std::isfinite(d.toDouble())) {
                    unreadable = true;  // outside the format: the whole window is left out
                    break;
                }
                // Fractions are cut towards zero, so 4.7 counts as day 4. A number outside 0-6 is
                // skipped without rejecting the window: [2, 9] leaves just bit 2. The range test
                // must precede the shift.
                const double truncated = std::trunc(d.toDouble());
                if (truncated >= 0 && truncated <= 6)
                    read.days |= 1u << static_cast<int>(truncated);
            }
        } else if (!rawDays.isNull() && !rawDays.isUndefined()) {
            // Missing or null days are not marked here; they leave the set empty, and the test
            // below drops the window for that.
            unreadable = true;
        }
        auto start = accessTimeText(rawStart);
        auto end = accessTimeText(rawEnd);
        // An empty string passes as a start or end, because accessTimeText gives none just for
        // null, missing, list and map values.
        if (unreadable || read.days == 0 || !start || !end) {
            dropped = true;
            continue;
        }
        read.start = std::move(*start);
        read.end = std::move(*end);
        take(read);
    }
    return dropped;
}

QString buildDayMaskText(unsigned mask) {
    if (mask == 0)
        return {};
    if (mask == 0x7Fu)
        return QStringLiteral("Tutti i giorni");
    if (mask == 0x1Fu)
        return QStringLiteral("Lun–Ven");
    // Bits 5 and 6. Without this case the loop below would write the pair as "Sab, Dom", since it
    // joins two neighbouring days with a comma.
    if (mask == 0x60u)
        return QStringLiteral("Sab–Dom");
    QString out;
    int day = 0;
    while (day < 7) {
        if (!(mask & (1u << day))) {
            ++day;
            continue;
        }
        // Extends the run to its last set bit. For 0x3B (bits 0, 1, 3, 4, 5) the first run ends at
        // 1 and gives "Lun, Mar"; day 2 is clear; the next run is 3 to 5 and adds ", Gio–Sab".
        int last = day;
        while (last + 1 < 7 && (mask & (1u << (last + 1))))
            ++last;
        if (!out.isEmpty())
            out += QStringLiteral(", ");
        out += accessDayName(day);
        if (last == day + 1)
            out += QStringLiteral(", ") + accessDayName(last);
        else if (last > day + 1)
            out += QStringLiteral("–") + accessDayName(last);
        day = last + 1;
    }
    return out;
}

// The text of every set of weekdays, built once (128 entries); a caller
// appends a shared text instead of building it again.
const QString& describeDayMask(unsigned mask) {
    static const std::array<QString, 128> texts = [] {
        std::array<QString, 128> all;
        for (unsigned m = 0; m < all.size(); ++m)
            all[m] = buildDayMaskText(m);
        return all;
    }();
    // The mask keeps the index within the 128 entries. The reference stays valid because the table
    // is static.
    return texts[mask & 0x7Fu];
}

}  // namespace

AccessWindowsParse readAccessWindows(const QJsonValue& value) {
    AccessWindowsParse out;
    // Walking the bits upwards sorts the days and removes repeats: an input of [4, 0, 4] is
    // written as [0, 4].
    out.droppedAny = eachAccessWindow(value, [&out](const ReadWindow& w) {
        QJsonArray dayList;
        for (int d = 0; d < 7; ++d)
            if (w.days & (1u << d))
                dayList.append(d);
        out.windows.append(QJsonObject{{QStringLiteral("days"), dayList},
                                       {QStringLiteral("start"), w.start},
                                       {QStringLiteral("end"), w.end}});
    });
    return out;
}

QJsonArray parseAccessWindows(const QJsonValue& value) {
    return readAccessWindows(value).windows;
}

// Numbers outside 0-6 are ignored and repeats fall on the same bit, so {9} gives an empty mask and
// an empty text.
QString describeDays(const QList<int>& days) {
    unsigned mask = 0;
    for (int d : days)
        if (d >= 0 && d <= 6)
            mask |= 1u << d;
    return describeDayMask(mask);
}

QString formatAccessWindows(const QJsonValue& value) {
    QString out;
    if (value.isArray())
        out.reserve(40 * value.toArray().size());
    // The result of eachAccessWindow is not used here: an element that was left out leaves no
    // trace in the text.
    eachAccessWindow(value, [&out](const ReadWindow& w) {
        if (!out.isEmpty())
            out += QStringLiteral(" · ");
        out += describeDayMask(w.days);
        out += QLatin1Char(' ');
        out += w.start;
        out += QStringLiteral("–");
        out += w.end;
    });
    return out;
}
