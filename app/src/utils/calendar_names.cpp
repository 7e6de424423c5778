/*
 * Serves month and weekday names from a table filled from QLocale on first use, applying the
 * letter case to a copy at each call. month and weekday check the range and pick the entry by
 * language and form; months and weekdays call them in turn, so lists and single names agree.
 */
#include "utils/calendar_names.h"

#include <QLocale>

namespace calendar_names {

namespace {

QString applyCase(QString name, Case letterCase) {
    switch (letterCase) {
    case Case::asWritten:
        return name;
    case Case::capitalised:
        // The name is a by-value copy, so the shared table keeps its spelling. The test guards
        // name[0], which needs a first character.
        if (!name.isEmpty()) name[0] = name[0].toUpper();
        return name;
    case Case::upper:
        return name.toUpper();
    }
    return name;
}

QLocale localeFor(bool english) { return QLocale(english ? QLocale::English : QLocale::Italian); }

QLocale::FormatType formatFor(Form form) { return form == Form::full ? QLocale::LongFormat : QLocale::ShortFormat; }

// The names as QLocale gives them, made once per language and form.
struct Table {
    QStringList months[2][2];    // [english][form]
    QStringList weekdays[2][2];  // [english][form]
};

const Table& table() {
    // A function-local static is initialised once, even when several threads arrive together.
    static const Table made = [] {
        Table t;
        for (int en = 0; en < 2; ++en) {
            const QLocale locale = localeFor(en == 1);
            for (int f = 0; f < 2; ++f) {
                const QLocale::FormatType format = formatFor(f == 0 ? Form::full : Form::abbreviated);
                // Dots are removed so that an abbreviation reads the same whether or not the
                // locale data ends it with one.
                for (int m = 1; m <= 12; ++m)
                    t.months[en][f] << locale.standaloneMonthName(m, format).remove(QLatin1Char('.'));
                for (int d = 1; d <= 7; ++d)
                    t.weekdays[en][f] << locale.standaloneDayName(d, format).remove(QLatin1Char('.'));
            }
        }
        return t;
    }();
    return made;
}

// Must agree with the order in which table() fills the form index: 0 full, 1 abbreviated.
int formIndex(Form form) { return form == Form::full ? 0 : 1; }

}  // namespace

QString month(int month, bool english, Form form, Case letterCase) {
    if (month < 1 || month > 12) return QString();
    // Months count from 1 and the list from 0; the range test above keeps the index within 0..11.
    return applyCase(table().months[english ? 1 : 0][formIndex(form)].at(month - 1), letterCase);
}

QString weekday(int day, bool english, Form form, Case letterCase) {
    if (day < 1 || day > 7) return QString();
    return applyCase(table().weekdays[english ? 1 : 0][formIndex(form)].at(day - 1), letterCase);
}

QStringList months(bool english, Form form, Case letterCase) {
    QStringList out;
    for (int m = 1; m <= 12; ++m) out << month(m, english, form, letterCase);
    return out;
}

QStringList weekdays(bool english, Form form, Case letterCase) {
    QStringList out;
    for (int d = 1; d <= 7; ++d) out << weekday(d, english, form, letterCase);
    return out;
}

}  // namespace calendar_names
