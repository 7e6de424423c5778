#pragma once
// Date ranges used as provider family keys, and the one way a calendar date
// goes on the wire.

#include <QDate>
#include <QDateTime>
#include <QHashFunctions>
#include <QString>

// Two calendar dates; equal ranges are the same key.
struct DateRange {
    QDate from;
    QDate to;
    bool operator==(const DateRange&) const = default;
};
size_t qHash(const DateRange& range, size_t seed = 0) noexcept;

// Two date-times; equal when both are the same instants and each pair is
// both local or both UTC (a local and a UTC time of the same instant differ).
struct DateTimeRange {
    QDateTime from;
    QDateTime to;
    bool operator==(const DateTimeRange& other) const;
};
size_t qHash(const DateTimeRange& range, size_t seed = 0) noexcept;

// Year (4 digits), "-", month (2 digits), "-", day (2 digits), zero-padded,
// from the date's own calendar fields ("0987-03-05").
QString wireDate(const QDate& date);
