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

// The calendar day of an ISO 8601 date ("2024-09-02") or date-time: a
// date-time that names a zone ("Z", an offset) counts in UTC, one without
// in local time. None when it does not parse.
std::optional<QDate> isoCalendarDate(const QString& text);

// The age of a server timestamp in a few characters: "ora", "5min", "3h",
// "6g", "2 sett", "4 mesi" (English "now", "5min", "3h", "6d", "2w", "4mo").
// Empty when the timestamp does not parse.
QString relativeTimeLabel(const std::optional<QString>& text);

// The short age of a timestamp in lists of conversations and notices:
// "ora" under a minute (also for a time ahead of now), then minutes + "m",
// hours + "h", days + "g" up to six days, then whole weeks + " sett" with no
// upper unit (English "now", "d", "w"). Empty when it does not parse.
QString timeAgo(const std::optional<QString>& text);
// The same against a given now (milliseconds since the epoch).
QString timeAgo(const std::optional<QString>& text, qint64 nowMs);

// The instant of a backend timestamp in milliseconds since the epoch, as
// parseServerTime reads it (the usual ISO form is read without building a
// date: lists of thousands of messages sort by it); none when it does not parse.
std::optional<qint64> serverTimeMs(const QString& text);

// The map's "created_at" in milliseconds since the epoch; 0 when missing or unreadable.
qint64 serverTimeSortKey(const QJsonObject& item);
