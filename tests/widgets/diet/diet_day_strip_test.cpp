// The diet's week strip as a screen reader reads it: each day's control is
// named by the day it shows, also after the strip was made with other days
// (the page makes it before the week is read, then gives it the week); the
// strip is a tab list whose shown day is the selected tab. The day's
// "Mangiato" pill is a Tab stop, read as checked once the meal is eaten.

#include "widgets/diet/diet_day_strip.h"

#include "widgets/app_button.h"
#include "widgets/diet/diet_goal_card.h"

#include <QAccessible>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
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

TEST(DietDayStrip, TheStripIsATabListAndTheShownDayIsTheSelectedTab) {
    const QStringList labels{"LUN", "MAR", "MER", "GIO", "VEN", "SAB", "DOM"};
    QList<DietStripDay> week;
    for (int i = 0; i < 7; ++i) week.append(DietStripDay{labels.at(i), 10 + i, i == 3});
    int chosen = -1;
    DietDayStrip strip(week, 3, [&](int i) { chosen = i; });
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&strip)->role(), QAccessible::PageTabList);
    for (int i = 0; i < 7; ++i) {
        QAccessibleInterface* day = QAccessible::queryAccessibleInterface(strip.cell(i));
        EXPECT_EQ(day->role(), QAccessible::PageTab) << i;
        EXPECT_EQ(day->state().selected, i == 3) << i;
        EXPECT_FALSE(day->state().disabled) << i;
    }
    strip.setDays(week, 5);
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(strip.cell(5))->state().selected);
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(strip.cell(3))->state().selected);
}

TEST(DietEatenPill, MangiatoIsATabStopReadAsCheckedOnceEaten) {
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* before = new QPushButton(QStringLiteral("Prima"));
    column->addWidget(before);
    int taps = 0;
    auto* eaten = new DietEatenToggle(false, false, [&] { ++taps; });
    column->addWidget(eaten);
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto* pill = eaten->findChild<KitPressable*>();
    ASSERT_TRUE(pill);
    before->setFocus(Qt::TabFocusReason);
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), pill) << "Mangiato is no Tab stop";
    QTest::keyClick(pill, Qt::Key_Space);
    EXPECT_EQ(taps, 1);
    QAccessibleInterface* box = QAccessible::queryAccessibleInterface(pill);
    EXPECT_EQ(box->text(QAccessible::Name), QStringLiteral("Mangiato"));
    EXPECT_TRUE(box->state().checkable);
    EXPECT_FALSE(box->state().checked);
    eaten->setState(true, false);
    EXPECT_TRUE(box->state().checked);
    // Busy: no press, and no Tab stop either.
    eaten->setState(true, true);
    EXPECT_FALSE(pill->focusPolicy() & Qt::TabFocus);
}

}  // namespace diet_day_strip_test
