// The diet's week strip as a screen reader reads it: each day's control is
// named by the day it shows, also after the strip was made with other days
// (the page makes it before the week is read, then gives it the week).

#include "widgets/diet/diet_day_strip.h"

#include <QAccessible>
#include <QApplication>
#include <gtest/gtest.h>

namespace diet_day_strip_test {

QString accessibleName(QWidget* w) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    return iface ? iface->text(QAccessible::Name) : QString();
}

TEST(DietDayStrip, EachDayIsNamedByTheDayItShowsNow) {
    // Made with the days of another week (or blank ones), then given this week's.
    DietDayStrip strip(QList<DietStripDay>(7), 0, nullptr);
    const QStringList labels{"LUN", "MAR", "MER", "GIO", "VEN", "SAB", "DOM"};
    QList<DietStripDay> week;
    for (int i = 0; i < 7; ++i) week.append(DietStripDay{labels.at(i), 28 + i > 31 ? i - 3 : 28 + i, i == 2});
    strip.setDays(week, 2);
    const QStringList expected{"LUN 28", "MAR 29", "Oggi, MER 30", "GIO 31", "VEN 1", "SAB 2", "DOM 3"};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(dietStripDayName(week.at(i)), expected.at(i));
        EXPECT_EQ(accessibleName(strip.cell(i)), expected.at(i)) << i;
    }
    // Another week: the names follow.
    week[0].day = 4;
    week[2].today = false;
    strip.setDays(week, 0);
    EXPECT_EQ(accessibleName(strip.cell(0)), QStringLiteral("LUN 4"));
    EXPECT_EQ(accessibleName(strip.cell(2)), QStringLiteral("MER 30"));
}

}  // namespace diet_day_strip_test
