#pragma once
// Reading the backend's timestamps and writing their age.

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

// A backend timestamp (ISO 8601; "T" or a blank between date and time) as a
// local date and time. A text without "Z" or a "+hh:mm"/"+hhmm" offset is
// UTC. Fractional seconds beyond milliseconds are dropped (rounded down).
// None for none, the empty text, or a text that does not parse (a date
// without a time does not parse).
std::optional<QDateTime> parseServerTime(const std::optional<QString>& text);

// The age of a server timestamp in a few characters: "ora", "5min", "3h",
// "6g", "2 sett", "4 mesi" (English "now", "5min", "3h", "6d", "2w", "4mo").
// Empty when the timestamp does not parse.
QString relativeTimeLabel(const std::optional<QString>& text);

// The map's "created_at" in milliseconds since the epoch; 0 when missing or unreadable.
qint64 serverTimeSortKey(const QJsonObject& item);
