// The access windows of a plan: how the stored list is read (and whether
// anything had to be left out), how weekdays and whole lists are described.

#include "utils/access_windows.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// Text that is not valid JSON leaves an empty array, whose at(0) is an undefined value rather than
// a crash.
QJsonValue jsonOf(const char* text) {
    // Wrapped in a list so that plain values (null, texts) read as well.
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray("[") + text + "]");
    return doc.array().at(0);
}

// Qt writes object keys in alphabetical order, which is why the expected texts below have "end"
// before "start" whatever the input order.
QString compact(const QJsonArray& windows) {
    return QString::fromUtf8(QJsonDocument(windows).toJson(QJsonDocument::Compact));
}

// Days count from 0 for Monday (Lun) to 6 for Sunday (Dom). Three or more in a row shrink to a
// range, while two neighbours stay a list: {0, 1, 3, 4, 5} reads "Lun, Mar, Gio–Sab". Saturday and
// Sunday alone are the exception, shown as "Sab–Dom".
TEST(AccessWindows, DescribeDays) {
    struct Case {
        QList<int> days;
        const char* text;
    };
    // Order and repeats must not matter: {1, 1, 2} has three entries but only two days, so it
    // stays a list. The week does not wrap round either, so {6, 0} is "Lun, Dom" and not a range.
    const QList<Case> cases{
        {{}, ""},
        {{0, 1, 2, 3, 4, 5, 6}, "Tutti i giorni"},
        {{6, 5, 4, 3, 2, 1, 0, 3}, "Tutti i giorni"},
        {{0, 1, 2, 3, 4}, "Lun–Ven"},
        {{5, 6}, "Sab–Dom"},
        {{2}, "Mer"},
        {{0, 1}, "Lun, Mar"},
        {{0, 1, 2}, "Lun–Mer"},
        {{0, 2, 4}, "Lun, Mer, Ven"},
        {{0, 1, 3, 4, 5}, "Lun, Mar, Gio–Sab"},
        {{6, 0}, "Lun, Dom"},
        {{1, 1, 2}, "Mar, Mer"},
        {{0, 1, 2, 3, 4, 5}, "Lun–Sab"},
        {{4, 5, 6}, "Ven–Dom"},
        {{1, 2, 3, 4, 5, 6}, "Mar–Dom"},
    };
    for (const Case& c : cases) {
        // The day numbers are put in the failure message, since the expected text alone would not
        // tell which input gave it.
        QStringList shown;
        for (int d : c.days)
            shown << QString::number(d);
        EXPECT_EQ(describeDays(c.days), QString::fromUtf8(c.text)) << shown.join(' ').toStdString();
    }
}

// Reading is done per window: an unreadable one is left out and its readable neighbours stay, in
// their order. A kept window has its days sorted without repeats and only the keys days, start and
// end.
TEST(AccessWindows, Parse) {
    struct Case {
        const char* name;
        const char* input;
        const char* windows;  // compact JSON of the result
        // True when a whole list entry was left out. Input that is no list at all gives false, and
        // so do extra keys or single days removed from a window that is kept.
        bool dropped;
    };
    // Day numbers are truncated before the range check, so -0.5 becomes 0 and 6.9 becomes 6, while
    // 7.0 falls out without costing the window. A day of another type, as in [0,"1"], does cost
    // the whole window. A numeric start is turned into text (8 gives "8"), and an end earlier than
    // the start is kept as a window past midnight.
    const QList<Case> cases{
        {"null", "null", "[]", false},
        {"an object", R"({"days":[0],"start":"08:00","end":"09:00"})", "[]", false},
        {"a text", R"("Lun 08:00")", "[]", false},
        {"empty list", "[]", "[]", false},
        {"one window", R"([{"days":[0,1,2,3,4],"start":"08:00","end":"13:00"}])",
         R"([{"days":[0,1,2,3,4],"end":"13:00","start":"08:00"}])", false},
        {"other keys dropped", R"([{"days":[2],"start":"08:00","end":"09:00","label":"x","id":4}])",
         R"([{"days":[2],"end":"09:00","start":"08:00"}])", false},
        {"not an object", R"([3, "x", null, {"days":[1],"start":"10:00","end":"11:00"}])",
         R"([{"days":[1],"end":"11:00","start":"10:00"}])", true},
        {"empty days", R"([{"days":[],"start":"08:00","end":"09:00"}])", "[]", true},
        {"days missing", R"([{"start":"08:00","end":"09:00"}])", "[]", true},
        {"days null", R"([{"days":null,"start":"08:00","end":"09:00"}])", "[]", true},
        {"only out of range", R"([{"days":[7,-1],"start":"08:00","end":"09:00"}])", "[]", true},
        {"truncated towards zero", R"([{"days":[-0.5,6.9,7.0],"start":"08:00","end":"09:00"}])",
         R"([{"days":[0,6],"end":"09:00","start":"08:00"}])", false},
        {"no end", R"([{"days":[0],"start":"08:00"}])", "[]", true},
        {"end null", R"([{"days":[0],"start":"08:00","end":null}])", "[]", true},
        {"no start", R"([{"days":[0],"end":"08:00"}])", "[]", true},
        {"numeric start", R"([{"days":[0],"start":8,"end":"12:00"}])",
         R"([{"days":[0],"end":"12:00","start":"8"}])", false},
        {"repeats and order", R"([{"days":[4,1,4,1,0],"start":"08:00","end":"09:00"}])",
         R"([{"days":[0,1,4],"end":"09:00","start":"08:00"}])", false},
        {"past midnight", R"([{"days":[4,5],"start":"22:00","end":"06:00"}])",
         R"([{"days":[4,5],"end":"06:00","start":"22:00"}])", false},
        {"windows keep their order",
         R"([{"days":[5,6],"start":"09:00","end":"12:00"},{"days":[0],"start":"07:00","end":"08:00"}])",
         R"([{"days":[5,6],"end":"12:00","start":"09:00"},{"days":[0],"end":"08:00","start":"07:00"}])", false},
        {"days not a list", R"([{"days":"0,1","start":"08:00","end":"09:00"}])", "[]", true},
        {"a day that is not a number", R"([{"days":[0,"1"],"start":"08:00","end":"09:00"}])", "[]", true},
        {"start a list", R"([{"days":[0],"start":["08:00"],"end":"09:00"}])", "[]", true},
        {"one unreadable of two",
         R"([{"days":[0],"start":"08:00"},{"days":[1],"start":"10:00","end":"11:00"}])",
         R"([{"days":[1],"end":"11:00","start":"10:00"}])", true},
    };
    for (const Case& c : cases) {
        const QJsonValue input = jsonOf(c.input);
        const AccessWindowsParse parsed = readAccessWindows(input);
        EXPECT_EQ(compact(parsed.windows), QString::fromUtf8(c.windows)) << c.name;
        EXPECT_EQ(parsed.droppedAny, c.dropped) << c.name;
        // The shorter call must return the same list as the one that also reports drops, so both
        // are checked on every input.
        EXPECT_EQ(parseAccessWindows(input), parsed.windows) << c.name;
    }
}

// Runs from the raw stored value to the text shown, so reading and day descriptions are covered
// together. Values without a readable window give an empty text.
TEST(AccessWindows, Format) {
    struct Case {
        const char* input;
        const char* text;
    };
    // Windows are joined by " · " and hours by an en dash. An unreadable window vanishes without a
    // trace in the text: the case with empty days shows just "Gio 8–12:00", its start still the
    // bare 8 of the input.
    const QList<Case> cases{
        {"null", ""},
        {"{}", ""},
        {"[]", ""},
        {R"([{"days":[0,1,2,3,4],"start":"08:00","end":"13:00"},{"days":[5,6],"start":"09:00","end":"12:00"}])",
         "Lun–Ven 08:00–13:00 · Sab–Dom 09:00–12:00"},
        {R"([{"days":[6,0],"start":"22:00","end":"06:00"}])", "Lun, Dom 22:00–06:00"},
        {R"([{"days":[3],"start":8,"end":"12:00"},{"days":[],"start":"08:00","end":"09:00"}])", "Gio 8–12:00"},
        {R"([{"days":[0,1,2,3,4,5,6],"start":"06:00","end":"23:00"}])", "Tutti i giorni 06:00–23:00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatAccessWindows(jsonOf(c.input)), QString::fromUtf8(c.text)) << c.input;
}

}  // namespace
