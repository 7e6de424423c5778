// Month and weekday names from QLocale in both languages, forms and cases,
// and nothing for a number outside the calendar.

#include "utils/calendar_names.h"

#include <gtest/gtest.h>

namespace {

using calendar_names::Case;
using calendar_names::Form;

// A row holds the complete lists as one text each. None of the names contains a space, so a
// missing, extra or misplaced name always changes the joined text.
struct NameCase {
    bool english;
    Form form;
    Case letterCase;
    const char* months;    // all twelve, joined by spaces
    const char* weekdays;  // all seven from Monday, joined by spaces
};

TEST(CalendarNamesTest, EveryMonthAndWeekdayInEachLanguageFormAndCase) {
    // Italian names are written in lower case, so asWritten and capitalised differ there. English
    // names already start with a capital, so English has no capitalised rows.
    const NameCase cases[] = {
        {false, Form::full, Case::asWritten,
         "gennaio febbraio marzo aprile maggio giugno luglio agosto settembre ottobre novembre dicembre",
         "lunedì martedì mercoledì giovedì venerdì sabato domenica"},
        {false, Form::full, Case::capitalised,
         "Gennaio Febbraio Marzo Aprile Maggio Giugno Luglio Agosto Settembre Ottobre Novembre Dicembre",
         "Lunedì Martedì Mercoledì Giovedì Venerdì Sabato Domenica"},
        {false, Form::abbreviated, Case::asWritten, "gen feb mar apr mag giu lug ago set ott nov dic",
         "lun mar mer gio ven sab dom"},
        {false, Form::abbreviated, Case::capitalised, "Gen Feb Mar Apr Mag Giu Lug Ago Set Ott Nov Dic",
         "Lun Mar Mer Gio Ven Sab Dom"},
        {false, Form::abbreviated, Case::upper, "GEN FEB MAR APR MAG GIU LUG AGO SET OTT NOV DIC",
         "LUN MAR MER GIO VEN SAB DOM"},
        {true, Form::full, Case::asWritten,
         "January February March April May June July August September October November December",
         "Monday Tuesday Wednesday Thursday Friday Saturday Sunday"},
        {true, Form::abbreviated, Case::asWritten, "Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec",
         "Mon Tue Wed Thu Fri Sat Sun"},
        {true, Form::abbreviated, Case::upper, "JAN FEB MAR APR MAY JUN JUL AUG SEP OCT NOV DEC",
         "MON TUE WED THU FRI SAT SUN"},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.months);
        EXPECT_EQ(calendar_names::months(c.english, c.form, c.letterCase).join(QLatin1Char(' ')),
                  QString::fromUtf8(c.months));
        EXPECT_EQ(calendar_names::weekdays(c.english, c.form, c.letterCase).join(QLatin1Char(' ')),
                  QString::fromUtf8(c.weekdays));
        // Numbers start at 1 while list indexes start at 0, so month 3 is index 2, "marzo" in
        // Italian. The single lookup must honour the same language, form and case as the list.
        EXPECT_EQ(calendar_names::month(3, c.english, c.form, c.letterCase),
                  calendar_names::months(c.english, c.form, c.letterCase).at(2));
        // Weeks start on Monday as 1, so 7 is index 6, Sunday. A Sunday-first numbering would fail
        // here.
        EXPECT_EQ(calendar_names::weekday(7, c.english, c.form, c.letterCase),
                  calendar_names::weekdays(c.english, c.form, c.letterCase).at(6));
    }
}

TEST(CalendarNamesTest, ANumberOutsideTheCalendarHasNoName) {
    // 0 and 13 are the nearest numbers outside the range. They must be caught before a list is
    // indexed, since QList::at() requires a valid index.
    for (int n : {0, -1, 13, 100}) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(calendar_names::month(n, false).isEmpty());
        EXPECT_TRUE(calendar_names::month(n, true, Form::abbreviated).isEmpty());
    }
    // Weekdays have their own limit: 8 is a valid month but not a weekday.
    for (int n : {0, -3, 8}) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(calendar_names::weekday(n, false).isEmpty());
        EXPECT_TRUE(calendar_names::weekday(n, true, Form::abbreviated, Case::upper).isEmpty());
    }
}

}  // namespace
