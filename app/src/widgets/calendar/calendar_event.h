#pragma once
// The values every agenda hands the calendar kit: events placed in the week
// grid, dots of the month grid, key figures and legend entries. Plain values:
// the kit reads them and never changes them.

#include <QColor>
#include <QDate>
#include <QJsonObject>
#include <QString>
#include <optional>

// The two views of every agenda.
enum class CalendarView { week, month };

// One event of the week grid. Minutes are of the day (0..1440, the end after
// the start); the type checks nothing: the grid clamps what it draws.
struct CalendarPlacedEvent {
    QString id;  // unique within one week
    QDate date;  // only the calendar day counts
    QString title;
    std::optional<QString> subtitle;
    QColor color;
    std::optional<double> fillRatio;  // occupancy, 1 = full
    QJsonObject data;                 // the agenda's own record (empty: none)
    int startMinute = 0;
    int endMinute = 0;

    // An event from "HH:MM" texts: each is split at ":" (fewer than two parts:
    // minute 0; unreadable parts count as 0; hours 0..23, minutes 0..59); an
    // end at or before the start becomes the start + 30, at most 1439.
    static CalendarPlacedEvent fromHhmm(const QString& id, const QDate& date, const QString& title,
                                        const std::optional<QString>& subtitle, const QColor& color,
                                        const QJsonObject& data, const QString& start, const QString& end,
                                        std::optional<double> fillRatio = std::nullopt);
    // The minute of the day of one "HH:MM" text by the rule above.
    static int minuteOfHhmm(const QString& text);
};

// One dot of the month grid.
struct CalendarCellEvent {
    QString id;
    QDate date;
    QColor color;
};

// One key figure of the strip: its label, a shorter one for tight rows, the
// value already formatted, and its dot colour.
struct CalendarKpiCell {
    QString caption;
    std::optional<QString> shortCaption;
    QString value;
    QColor dotColor;
};

// One entry of an agenda's colour key.
struct AgendaLegendItem {
    QColor color;
    QString label;
};
