/*
 * Keeps the user's choice of day or month first and writes dates in that order. One shared value
 * holds the format: load fills it from the preferences, set saves a new choice before switching to
 * it, and the formatting functions read it on each call. Dates from the server are first reduced
 * to a calendar day, then written out with padding.
 */
#include "utils/date_format_pref.h"

#include "core/prefs.h"

#include <QDate>
#include <QRegularExpression>

QString DateDisplayFormat::name() const {
    return m_value == mmDdYyyy ? QStringLiteral("mmDdYyyy") : QStringLiteral("ddMmYyyy");
}

DateDisplayFormat DateDisplayFormat::fromName(const QString& name) {
    // An unknown stored name falls back to day first.
    return name == QLatin1String("mmDdYyyy") ? mmDdYyyy : ddMmYyyy;
}

QList<DateDisplayFormat> DateDisplayFormat::values() { return {ddMmYyyy, mmDdYyyy}; }

void DateFormatValue::setValue(DateDisplayFormat format) {
    // Listeners hear only real changes; setting the same format again emits nothing.
    if (format == m_value) return;
    m_value = format;
    Q_EMIT changed();
}

void DateFormatPref::load(core::Prefs& prefs) {
    try {
        const auto stored = prefs.getString(prefsKey());
        if (stored) notifier().setValue(DateDisplayFormat::fromName(*stored));
    } catch (...) {
        // The format stays as it is.
    }
}

bool DateFormatPref::set(DateDisplayFormat format, core::Prefs& prefs) {
    if (format == notifier().value()) return true;
    // Read before the write, so that a refused write can be undone with the old value, or by
    // removing the key if there was none.
    const std::optional<QString> stored = prefs.getString(prefsKey());
    prefs.setString(prefsKey(), format.name());
    if (!prefs.lastWriteOk()) {
        // The file refused it: the format in use stays.
        if (stored)
            prefs.setString(prefsKey(), *stored);
        else
            prefs.remove(prefsKey());
        return false;
    }
    // The value changes before the tick, so code that runs on the tick already reads the new
    // format.
    notifier().setValue(format);
    tick().increment();
    return true;
}

DateDisplayFormat DateFormatPref::current() { return notifier().value(); }

DateFormatValue& DateFormatPref::notifier() {
    static DateFormatValue value;
    return value;
}

core::Tick& DateFormatPref::tick() {
    static core::Tick value;
    return value;
}

namespace {

// The calendar day an ISO 8601 text stands for: with a zone designator the
// day of that instant in UTC, without one the day as written.
std::optional<QDate> isoCalendarDay(const QString& text) {
    // date [T|space time [zone]]; separators optional as in the basic form
    static const QRegularExpression re(QStringLiteral(
        "^(\\d{4})-?(\\d\\d)-?(\\d\\d)"
        "(?:[Tt ](\\d\\d)(?::?(\\d\\d)(?::?(\\d\\d)(?:[.,]\\d+)?)?)?"
        "( ?[Zz]| ?([+-])(\\d\\d)(?::?(\\d\\d))?)?)?$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch()) return std::nullopt;
    // Parts left out of the text count as 0, so "T10" is read as 10:00:00.
    const auto num = [&m](int group) { return m.capturedView(group).isEmpty() ? 0 : m.capturedView(group).toInt(); };
    QDate day(num(1), num(2), num(3));
    if (!day.isValid()) return std::nullopt;
    if (!m.hasCaptured(4)) return day;

    const int hour = num(4), minute = num(5), second = num(6);
    if (minute > 59 || second > 59) return std::nullopt;
    // 24:00:00 is accepted as the end of the day; its 1440 minutes carry the date to the next day.
    if (hour > 24 || (hour == 24 && (minute != 0 || second != 0))) return std::nullopt;
    int minutes = hour * 60 + minute;
    if (m.hasCaptured(8)) {
        const int offHours = num(9), offMinutes = num(10);
        if (offHours > 23 || offMinutes > 59) return std::nullopt;
        const int offset = offHours * 60 + offMinutes;
        // UTC is local time minus the offset, hence the reversed sign. "2024-03-05T23:30-02:00"
        // gives 1410 + 120 = 1530 minutes, which is 6 March.
        minutes += m.capturedView(8) == QLatin1String("-") ? offset : -offset;
    }
    // Whole days the time (and zone shift) carries the date by.
    const int shift = minutes >= 0 ? minutes / 1440 : -((-minutes + 1439) / 1440);
    return day.addDays(shift);
}

}  // namespace

QString formatIsoDate(const std::optional<QString>& text) { return formatIsoDate(text, DateFormatPref::current()); }

QString formatDisplayDate(const QDate& day) {
    if (!day.isValid()) return QString();
    return day.toString(displayDatePattern());
}

QString displayDatePattern() {
    return DateFormatPref::current() == DateDisplayFormat::mmDdYyyy ? QStringLiteral("MM/dd/yyyy") : QStringLiteral("dd/MM/yyyy");
}

QString formatIsoDate(const std::optional<QString>& text, DateDisplayFormat format) {
    if (!text || text->isEmpty()) return QString();
    const std::optional<QDate> day = isoCalendarDay(*text);
    // Text that is no ISO date is shown by its first ten characters, not hidden.
    if (!day) return text->left(10);
    const QString dd = QStringLiteral("%1").arg(day->day(), 2, 10, QLatin1Char('0'));
    const QString mm = QStringLiteral("%1").arg(day->month(), 2, 10, QLatin1Char('0'));
    const QString yyyy = QStringLiteral("%1").arg(day->year(), 4, 10, QLatin1Char('0'));
    if (format == DateDisplayFormat::mmDdYyyy) return mm + QLatin1Char('/') + dd + QLatin1Char('/') + yyyy;
    return dd + QLatin1Char('/') + mm + QLatin1Char('/') + yyyy;
}
