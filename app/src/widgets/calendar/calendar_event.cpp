/*
 * Builds week grid events from clock texts, forcing each time into the day and then repairing an
 * end that does not follow its start.
 */
#include "widgets/calendar/calendar_event.h"

#include <QStringList>
#include <algorithm>

int CalendarPlacedEvent::minuteOfHhmm(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() < 2) return 0;
    bool ok = false;
    int hours = parts.at(0).trimmed().toInt(&ok);
    if (!ok) hours = 0;
    int minutes = parts.at(1).trimmed().toInt(&ok);
    if (!ok) minutes = 0;
    // Each part is clamped on its own, without carrying over: "25:70" gives 23:59, that is 1439.
    return std::clamp(hours, 0, 23) * 60 + std::clamp(minutes, 0, 59);
}

CalendarPlacedEvent CalendarPlacedEvent::fromHhmm(const QString& id, const QDate& date, const QString& title,
                                                  const std::optional<QString>& subtitle, const QColor& color,
                                                  const QJsonObject& data, const QString& start, const QString& end,
                                                  std::optional<double> fillRatio) {
    CalendarPlacedEvent e;
    e.id = id;
    e.date = date;
    e.title = title;
    e.subtitle = subtitle;
    e.color = color;
    e.data = data;
    e.fillRatio = fillRatio;
    e.startMinute = minuteOfHhmm(start);
    e.endMinute = minuteOfHhmm(end);
    // An end past midnight counts as before the start: 22:50 to 00:10 is 1370 and 10, so the end
    // becomes 1400.
    if (e.endMinute <= e.startMinute) e.endMinute = std::clamp(e.startMinute + 30, 0, 1439);
    return e;
}
