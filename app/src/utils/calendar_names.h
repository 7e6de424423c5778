#pragma once
// Month and weekday names in Italian or English, from QLocale (Qt's copy of
// the Unicode CLDR data) rather than lists written out in every file.
// Italian names are lower case as written in a sentence ("gennaio", "lun");
// the case asks for a label's capital ("Gennaio") or a chip's capitals ("LUN").

#include <QString>
#include <QStringList>

namespace calendar_names {

enum class Form { full, abbreviated };          // "gennaio" / "gen", "lunedì" / "lun"
enum class Case { asWritten, capitalised, upper };

// Month 1..12; an empty text outside that.
QString month(int month, bool english, Form form = Form::full, Case letterCase = Case::asWritten);
// Day 1..7, Monday first (Qt::DayOfWeek); an empty text outside that.
QString weekday(int day, bool english, Form form = Form::full, Case letterCase = Case::asWritten);

// All twelve (index 0 is January) and all seven (index 0 is Monday).
QStringList months(bool english, Form form = Form::full, Case letterCase = Case::asWritten);
QStringList weekdays(bool english, Form form = Form::full, Case letterCase = Case::asWritten);

}  // namespace calendar_names
