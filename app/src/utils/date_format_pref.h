#pragma once
// How dates are shown: day/month/year (default) or month/day/year, kept
// under "date_display_format", and the one formatter of ISO dates for the
// screens. UI thread only.

#include "core/tick.h"
#include <QDate>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

namespace core {
class Prefs;
}

class DateDisplayFormat {
public:
    enum Value { ddMmYyyy, mmDdYyyy };

    constexpr DateDisplayFormat(Value v = ddMmYyyy) : m_value(v) {}
    constexpr operator Value() const { return m_value; }

    // "ddMmYyyy" or "mmDdYyyy".
    QString name() const;
    // The value with that name, else ddMmYyyy.
    static DateDisplayFormat fromName(const QString& name);
    // Both values, in order.
    static QList<DateDisplayFormat> values();

private:
    Value m_value;
};

// The format in use. Signals only on change.
class DateFormatValue : public QObject {
    Q_OBJECT
public:
    DateDisplayFormat value() const { return m_value; }
    void setValue(DateDisplayFormat format);

Q_SIGNALS:
    void changed();

private:
    DateDisplayFormat m_value = DateDisplayFormat::ddMmYyyy;
};

class DateFormatPref {
public:
    static QString prefsKey() { return QStringLiteral("date_display_format"); }

    // Reads the stored format at start-up. No tick; failures swallowed.
    static void load(core::Prefs& prefs);
    // A different format: the name is stored, then the notifier takes it and
    // the tick increases. False when the preferences file refused the write:
    // the format in use stays (the picker says so). The same one: nothing.
    static bool set(DateDisplayFormat format, core::Prefs& prefs);

    static DateDisplayFormat current();
    static DateFormatValue& notifier();
    static core::Tick& tick();
};

// An ISO 8601 date or date-time as the user reads it, in the format in use
// ("19/07/2026" or "07/19/2026"). A value with a zone designator shows its
// day in UTC, one without it the day as written. Text that is not ISO comes
// back as is, cut to its first 10 characters; none or "" gives "".
QString formatIsoDate(const std::optional<QString>& text);
QString formatIsoDate(const std::optional<QString>& text, DateDisplayFormat format);
// A calendar day in the format in use ("" for an invalid one): every date
// the program writes in figures goes through here or formatIsoDate.
QString formatDisplayDate(const QDate& day);
// The same as a Qt display pattern ("dd/MM/yyyy" or "MM/dd/yyyy"), for date fields.
QString displayDatePattern();
