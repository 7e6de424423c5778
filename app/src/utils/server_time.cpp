/*
 * Reads timestamps into instants and calendar days, and writes their age as short labels.
 * parseServerTime and serverTimeMs first try quickServerTimeMs, which computes the milliseconds by
 * arithmetic, and fall back to Qt's parser for other forms. The two label functions subtract the
 * parsed instant from the current time and pick a unit by whole division. isoCalendarDate goes its
 * own way, because it reads a date-time without a zone as local, not UTC.
 */
#include "utils/server_time.h"

#include "core/clock.h"
#include "core/json.h"
#include "l10n/app_lang.h"

#include <QRegularExpression>

namespace {

const QRegularExpression& serverTimeOffsetPattern() {
    static const QRegularExpression re(QStringLiteral("[+-]\\d{2}:?\\d{2}$"));
    return re;
}

// Qt rounds a fraction longer than milliseconds to the nearest millisecond;
// cutting it to three digits rounds down instead.
const QRegularExpression& serverTimeLongFraction() {
    static const QRegularExpression re(QStringLiteral("([.,]\\d{3})\\d+"));
    return re;
}

// The caller must make sure that at + count lies within the text. Only ASCII digits count; -1 can
// mark failure because a value that was read is never negative.
int digitsAt(const QString& s, qsizetype at, int count) {
    int v = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t c = s.at(at + i).unicode();
        if (c < '0' || c > '9') return -1;
        v = v * 10 + int(c - '0');
    }
    return v;
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar
// (counting by eras of 400 years; no date object built).
qint64 civilDaysFromEpoch(int year, int month, int day) {
    // Years are counted from March, which puts the leap day at the end of the year. For 1970-01-01
    // this gives year 1969, era 4, year of era 369 and day of year 306; the day of era is 135080,
    // and 4 * 146097 + 135080 - 719468 = 0.
    const int y = year - (month <= 2 ? 1 : 0);
    // C++ division cuts toward zero, so a negative year is shifted first to round down: -1 belongs
    // to era -1, not 0.
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yearOfEra = y - era * 400;
    const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return qint64(era) * 146097 + dayOfEra - 719468;
}

// The month must be 1 to 12, since it indexes the table; quickServerTimeMs checks it before
// calling. 2000 is a leap year, 1900 is not.
int civilMonthDays(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// The usual form "YYYY-MM-DDTHH:MM:SS[.fraction][Z|+HH:MM|+HHMM]" read
// without building a date object; none for any other form (the caller then
// takes the general reader, which gives the same instant for these).
std::optional<qint64> quickServerTimeMs(const QString& s) {
    // The length is tested first, so every fixed position read here and by digitsAt below exists.
    if (s.size() < 19 || s.at(4) != QLatin1Char('-') || s.at(7) != QLatin1Char('-') || s.at(13) != QLatin1Char(':') ||
        s.at(16) != QLatin1Char(':') || (s.at(10) != QLatin1Char('T') && s.at(10) != QLatin1Char(' ')))
        return std::nullopt;
    const int year = digitsAt(s, 0, 4), month = digitsAt(s, 5, 2), day = digitsAt(s, 8, 2);
    const int hour = digitsAt(s, 11, 2), minute = digitsAt(s, 14, 2), second = digitsAt(s, 17, 2);
    if (year < 0 || month < 1 || month > 12 || day < 1 || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        second < 0 || second > 59)
        return std::nullopt;
    if (day > civilMonthDays(year, month)) return std::nullopt;
    qsizetype at = 19;
    int millis = 0;
    if (at < s.size() && (s.at(at) == QLatin1Char('.') || s.at(at) == QLatin1Char(','))) {
        ++at;
        int digits = 0;
        while (at < s.size() && s.at(at).isDigit() && s.at(at).unicode() < 128) {
            // Digits after the third are counted but not added, which rounds down and keeps the
            // int from overflowing: ".123987" gives 123.
            if (digits < 3) millis = millis * 10 + (s.at(at).unicode() - '0');
            ++digits;
            ++at;
        }
        if (digits == 0) return std::nullopt;
        // Pads a short fraction to milliseconds: ".5" becomes 500 and ".05" becomes 50.
        for (int d = digits; d < 3; ++d) millis *= 10;
    }
    qint64 offsetMs = 0;
    if (at == s.size()) {
        // No zone: UTC.
    } else if (s.at(at) == QLatin1Char('Z') && at + 1 == s.size()) {
    } else if (s.at(at) == QLatin1Char('+') || s.at(at) == QLatin1Char('-')) {
        const int sign = s.at(at) == QLatin1Char('-') ? -1 : 1;
        const qsizetype rest = s.size() - at - 1;
        // Both stay -1 when the offset has another shape, such as "+02", and the text is then left
        // to the general reader.
        int oh = -1, om = -1;
        if (rest == 5 && s.at(at + 3) == QLatin1Char(':')) {
            oh = digitsAt(s, at + 1, 2);
            om = digitsAt(s, at + 4, 2);
        } else if (rest == 4) {
            oh = digitsAt(s, at + 1, 2);
            om = digitsAt(s, at + 3, 2);
        }
        if (oh < 0 || om < 0 || oh > 23 || om > 59) return std::nullopt;
        offsetMs = sign * (qint64(oh) * 3600 + qint64(om) * 60) * 1000;
    } else {
        return std::nullopt;
    }
    const qint64 days = civilDaysFromEpoch(year, month, day);
    // The offset is subtracted because local time runs ahead of UTC by it: 12:00+02:00 is 10:00
    // UTC.
    return ((days * 24 + hour) * 60 + minute) * 60000 + qint64(second) * 1000 + millis - offsetMs;
}

}  // namespace

std::optional<QDateTime> parseServerTime(const std::optional<QString>& text) {
    if (!text || text->isEmpty()) return std::nullopt;
    // The usual form read directly: the same instant, in local time, as the general reader gives.
    if (const std::optional<qint64> quick = quickServerTimeMs(*text)) return QDateTime::fromMSecsSinceEpoch(*quick);
    QString s = *text;
    // Without a zone mark Qt would read the text as local time, so a "Z" is added before parsing.
    if (!s.endsWith(QLatin1Char('Z')) && !serverTimeOffsetPattern().match(s).hasMatch())
        s += QLatin1Char('Z');
    s.replace(serverTimeLongFraction(), QStringLiteral("\\1"));
    const QDateTime parsed = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (!parsed.isValid()) return std::nullopt;
    return parsed.toLocalTime();
}

QString relativeTimeLabel(const std::optional<QString>& text) {
    const auto time = parseServerTime(text);
    if (!time) return {};
    const bool en = AppLang::isEnglish();
    const qint64 ageMs = core::Clock::instance().nowMs() - time->toMSecsSinceEpoch();
    constexpr qint64 minuteMs = 60 * 1000;
    constexpr qint64 hourMs = 60 * minuteMs;
    constexpr qint64 dayMs = 24 * hourMs;
    // A time ahead of the clock has a negative age and lands here too.
    if (ageMs < minuteMs) return en ? QStringLiteral("now") : QStringLiteral("ora");
    if (ageMs < hourMs) return QString::number(ageMs / minuteMs) + QStringLiteral("min");
    if (ageMs < dayMs) return QString::number(ageMs / hourMs) + QLatin1Char('h');
    const qint64 days = ageMs / dayMs;
    if (days <= 6) return QString::number(days) + (en ? QStringLiteral("d") : QStringLiteral("g"));
    // Divisions cut down, so 13 days is 1 week and 29 days 4 weeks. Months are blocks of 30 days
    // with no larger unit: 365 days gives 12.
    if (days < 30) return QString::number(days / 7) + (en ? QStringLiteral("w") : QStringLiteral(" sett"));
    return QString::number(days / 30) + (en ? QStringLiteral("mo") : QStringLiteral(" mesi"));
}

QString timeAgo(const std::optional<QString>& text) { return timeAgo(text, core::Clock::instance().nowMs()); }

// Differs from relativeTimeLabel in writing minutes as "m" and in staying with weeks: 60 days
// gives 8 weeks, not 2 months. Passing the same nowMs for a whole list measures all its rows
// against one moment.
QString timeAgo(const std::optional<QString>& text, qint64 nowMs) {
    const auto time = parseServerTime(text);
    if (!time) return {};
    const bool en = AppLang::isEnglish();
    const qint64 ageMs = nowMs - time->toMSecsSinceEpoch();
    constexpr qint64 minuteMs = 60 * 1000;
    constexpr qint64 hourMs = 60 * minuteMs;
    constexpr qint64 dayMs = 24 * hourMs;
    if (ageMs < minuteMs) return en ? QStringLiteral("now") : QStringLiteral("ora");
    if (ageMs < hourMs) return QString::number(ageMs / minuteMs) + QLatin1Char('m');
    if (ageMs < dayMs) return QString::number(ageMs / hourMs) + QLatin1Char('h');
    const qint64 days = ageMs / dayMs;
    if (days <= 6) return QString::number(days) + (en ? QStringLiteral("d") : QStringLiteral("g"));
    return QString::number(days / 7) + (en ? QStringLiteral("w") : QStringLiteral(" sett"));
}

std::optional<qint64> serverTimeMs(const QString& text) {
    // Returns before any QDateTime is made, which matters when this is called for every comparison
    // of a sort.
    if (const std::optional<qint64> quick = quickServerTimeMs(text)) return quick;
    const auto time = parseServerTime(text);
    if (!time) return std::nullopt;
    return time->toMSecsSinceEpoch();
}

qint64 serverTimeSortKey(const QJsonObject& item) {
    const QJsonValue v = item.value(QLatin1String("created_at"));
    // An unreadable time becomes 0, the epoch itself, so such an item sorts as older than any item
    // dated after 1970.
    return serverTimeMs(v.isString() ? v.toString() : json::textOf(v)).value_or(0);
}

std::optional<QDate> isoCalendarDate(const QString& text) {
    const QString t = text.trimmed();
    // Ten characters are the length of a bare date, which names its day directly and needs no zone
    // conversion.
    if (t.size() == 10) {
        const QDate plain = QDate::fromString(t, Qt::ISODate);
        if (plain.isValid()) return plain;
        return std::nullopt;
    }
    QDateTime dt = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!dt.isValid()) dt = QDateTime::fromString(t, Qt::ISODate);
    if (!dt.isValid()) return std::nullopt;
    // The day can differ from the one written: "2024-09-02T23:30:00-02:00" is 01:30 UTC on 3
    // September.
    if (dt.timeSpec() != Qt::LocalTime) return dt.toUTC().date();
    return dt.date();
}
