#pragma once
// The access windows of a membership plan: the "access_windows" list of a
// plan record, each window {"days": [0-6, 0 = Monday], "start": "HH:MM",
// "end": "HH:MM"}. An end not later than the start runs past midnight. An
// empty or missing list means the plan has no time restriction.
//
// Pure functions: no state, no input or output; texts are Italian.

#include <QJsonArray>
#include <QJsonValue>
#include <QList>
#include <QString>

struct AccessWindowsParse {
    // Readable windows in input order, each exactly {"days", "start", "end"}:
    // distinct days 0-6 in ascending order (never empty), start and end texts.
    QJsonArray windows;
    // True when some element of the input list was left out (not an object,
    // no day in range, no start or no end, days not a list of numbers). An
    // editor that writes the list back must then keep the stored list, or it
    // would lift a restriction it could not read.
    bool droppedAny = false;
};

// Reads any JSON value; anything but a list gives no windows (and drops nothing).
AccessWindowsParse readAccessWindows(const QJsonValue& value);
// The readable windows of the value (readAccessWindows(value).windows).
QJsonArray parseAccessWindows(const QJsonValue& value);
// "Lun–Ven 08:00–13:00 · Sab–Dom 09:00–12:00"; empty when there are no windows.
QString formatAccessWindows(const QJsonValue& value);
// "Tutti i giorni", "Lun–Ven", "Sab–Dom", else runs of consecutive days
// ("Lun, Mar, Gio–Sab"); empty for no days. Takes day numbers 0-6.
QString describeDays(const QList<int>& days);
