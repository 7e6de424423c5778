#include "utils/access_windows.h"

#include <QJsonObject>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

const char16_t* const kAccessDayNames[] = {u"Lun", u"Mar", u"Mer", u"Gio", u"Ven", u"Sab", u"Dom"};

QString accessDayName(int day) {
    return (day >= 0 && day <= 6) ? QString::fromUtf16(kAccessDayNames[day]) : QString::number(day);
}

// The text form of a present, non-null value; none otherwise.
std::optional<QString> accessTimeText(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        const double d = value.toDouble();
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

}  // namespace

AccessWindowsParse readAccessWindows(const QJsonValue& value) {
    AccessWindowsParse out;
    if (!value.isArray())
        return out;
    for (const QJsonValue& element : value.toArray()) {
        if (!element.isObject()) {
            out.droppedAny = true;
            continue;
        }
        const QJsonObject window = element.toObject();
        QList<int> days;
        bool unreadable = false;
        const QJsonValue rawDays = window.value(QStringLiteral("days"));
        if (rawDays.isArray()) {
            for (const QJsonValue& d : rawDays.toArray()) {
                if (!d.isDouble() || !std::isfinite(d.toDouble())) {
                    unreadable = true;  // outside the format: the whole window is left out
                    break;
                }
                const double truncated = std::trunc(d.toDouble());
                if (truncated < 0 || truncated > 6)
                    continue;
                const int day = static_cast<int>(truncated);
                if (!days.contains(day))
                    days.append(day);
            }
        } else if (!rawDays.isNull() && !rawDays.isUndefined()) {
            unreadable = true;
        }
        std::sort(days.begin(), days.end());
        const auto start = accessTimeText(window.value(QStringLiteral("start")));
        const auto end = accessTimeText(window.value(QStringLiteral("end")));
        if (unreadable || days.isEmpty() || !start || !end) {
            out.droppedAny = true;
            continue;
        }
        QJsonArray dayList;
        for (int d : days)
            dayList.append(d);
        out.windows.append(QJsonObject{{QStringLiteral("days"), dayList},
                                       {QStringLiteral("start"), *start},
                                       {QStringLiteral("end"), *end}});
    }
    return out;
}

QJsonArray parseAccessWindows(const QJsonValue& value) {
    return readAccessWindows(value).windows;
}

QString describeDays(const QList<int>& input) {
    QList<int> days;
    for (int d : input)
        if (!days.contains(d))
            days.append(d);
    std::sort(days.begin(), days.end());
    if (days.isEmpty())
        return {};
    if (days.size() == 7)
        return QStringLiteral("Tutti i giorni");
    if (days == QList<int>{0, 1, 2, 3, 4})
        return QStringLiteral("Lun–Ven");
    if (days == QList<int>{5, 6})
        return QStringLiteral("Sab–Dom");
    QStringList pieces;
    qsizetype i = 0;
    while (i < days.size()) {
        qsizetype j = i;
        while (j + 1 < days.size() && days[j + 1] == days[j] + 1)
            ++j;
        const qsizetype length = j - i + 1;
        if (length == 1)
            pieces << accessDayName(days[i]);
        else if (length == 2)
            pieces << accessDayName(days[i]) + QStringLiteral(", ") + accessDayName(days[j]);
        else
            pieces << accessDayName(days[i]) + QStringLiteral("–") + accessDayName(days[j]);
        i = j + 1;
    }
    return pieces.join(QStringLiteral(", "));
}

QString formatAccessWindows(const QJsonValue& value) {
    QStringList parts;
    for (const QJsonValue& w : parseAccessWindows(value)) {
        const QJsonObject window = w.toObject();
        QList<int> days;
        for (const QJsonValue& d : window.value(QStringLiteral("days")).toArray())
            days.append(d.toInt());
        parts << describeDays(days) + QLatin1Char(' ') + window.value(QStringLiteral("start")).toString() +
                     QStringLiteral("–") + window.value(QStringLiteral("end")).toString();
    }
    return parts.join(QStringLiteral(" · "));
}
