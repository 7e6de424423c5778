// The rules of the occupancy calendar's edits: cell keys, runs of hours,
// close and suspension windows, the weekly hours with hours cut out or a
// window added (slots outside the cut never lost, "24:00" kept), the time
// field's shaping and the reply toasts.

#include "screens/owner/facilities/facility_edits.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

namespace fe = facility_edits;

// The day is a QJsonValue rather than an int, so a test can also store a weekday as text, which
// the edits refuse.
QJsonObject slotOf(QJsonValue day, const char* start, const char* end) {
    return QJsonObject{{"day_of_week", day}, {"start_time", start}, {"end_time", end}};
}

TEST(FacilityEdits, CellKeysRunsAndWindows) {
    // A key is a real date, one bar and an hour from 0 to 23 without a leading zero; 30 February
    // and a third part both fail.
    EXPECT_TRUE(fe::_parseCellKey("2025-03-07|9"));
    for (const char* bad : {"2025-03-07|24", "2025-03-07", "2025-02-30|9", "x|1", "2025-03-07|9|1"})
        EXPECT_FALSE(fe::_parseCellKey(QString::fromLatin1(bad))) << bad;
    using Runs = QList<std::pair<QString, QString>>;
    // The hours come unsorted: 9 and 10 join into 09:00–11:00, while 12 stays apart because hour
    // 11 is missing.
    EXPECT_EQ(fe::_hourRuns({12, 9, 10}), (Runs{{"09:00", "11:00"}, {"12:00", "13:00"}}));
    // A run that reaches hour 23 ends at 23:59, since the next full hour would be 24:00.
    EXPECT_EQ(fe::_hourRuns({22, 23}), (Runs{{"22:00", "23:59"}}));
    EXPECT_EQ(fe::_hourRuns({23}), (Runs{{"23:00", "23:59"}}));
    // Thursday selected before Tuesday: Thursday's windows go first; bad keys are skipped.
    const QStringList selection{"2025-03-06|9", "bad", "2025-03-04|10", "2025-03-06|10", "2025-03-07|24"};
    const QJsonArray close = fe::closeWindows(selection, QString());
    ASSERT_EQ(close.size(), 2);
    EXPECT_EQ(close.at(0).toObject(), (QJsonObject{{"date", "2025-03-06"}, {"start_time", "09:00"}, {"end_time", "11:00"}}));
    // A null reason leaves the key out altogether instead of storing an empty text.
    EXPECT_FALSE(close.at(1).toObject().contains("reason"));
    EXPECT_EQ(fe::closeWindows(selection, "Pulizie").at(0).toObject().value("reason"), "Pulizie");
    // With no usable key left the result is an empty array, not an error.
    EXPECT_TRUE(fe::closeWindows({"bad", "2025-03-07|24"}, QString()).isEmpty());
    // The same weekday and hour in two weeks count once.
    EXPECT_EQ(fe::weekdayHours({"2025-03-03|9", "2025-03-10|9", "2025-03-10|10"}),
              (QList<std::pair<int, int>>{{0, 9}, {0, 10}}));
}

TEST(FacilityEdits, SuspensionsRepeatWeeklyFromTodayUpToTheEnd) {
    const QDate today(2025, 3, 12);  // a Wednesday
    // A Monday of last week: the first occurrence is next Monday.
    const QStringList past{"2025-03-03|9"};
    // A selection in the past does not pull the start back before today.
    EXPECT_EQ(fe::suspensionStart(past, today), today);
    // The end date is included: Mondays 17, 24 and 31 March make three windows.
    const QJsonArray w = fe::suspensionWindows(past, today, QDate(2025, 3, 31), QString());
    ASSERT_EQ(w.size(), 3);
    EXPECT_EQ(w.at(0).toObject().value("date"), "2025-03-17");
    EXPECT_EQ(w.at(2).toObject().value("date"), "2025-03-31");
    // Unlike a closure, a suspension without a reason gets a default one.
    EXPECT_EQ(w.at(0).toObject().value("reason"), "Sospensione temporanea");
    EXPECT_EQ(fe::suspensionWindows({"2025-03-12|9"}, today, today, "Lavori").size(), 1);
    // 400 windows go, 401 are too many: 20 hours × 20 weeks, then one more week.
    QStringList twenty;
    // Every other hour is taken so that no two join into one run: 12 on Wednesday and 8 on
    // Thursday stay 20 separate windows a week.
    for (int h = 0; h < 24; h += 2) twenty << QStringLiteral("2025-03-12|%1").arg(h);
    for (int h = 1; h < 17; h += 2) twenty << QStringLiteral("2025-03-13|%1").arg(h);
    ASSERT_EQ(twenty.size(), 20);
    // The extra day lets Thursday have its twentieth week too: today + 1 + 133 days is the end
    // date itself.
    EXPECT_EQ(fe::suspensionWindows(twenty, today, today.addDays(7 * 19 + 1), QString()).size(), 400);
    // Only "more than the limit" is asked, not the full 420, so the count may stop once it is past
    // the limit.
    EXPECT_GT(fe::suspensionWindows(twenty, today, today.addDays(7 * 20 + 1), QString()).size(), fe::kMaxSuspensionWindows);
}

TEST(FacilityEdits, RemovingHoursSplitsOnlyWhatItCuts) {
    const QJsonArray week{slotOf(0, "08:00", "20:00"), slotOf(1, "9:05", "12:00"), slotOf(0, "22:00", "24:00"),
                          QJsonObject{{"day_of_week", 2}, {"start_time", "??"}, {"end_time", "12:00"}}};
    // A cut is a weekday and an hour: {0, 12} takes 12:00–13:00 out of day 0, so 08:00–20:00
    // becomes two slots in the same place of the list. Day 1 is not cut, yet its "9:05" comes back
    // padded as "09:05".
    const QJsonArray out = fe::removeHours(week, {{0, 12}});
    const QJsonArray want{slotOf(0, "08:00", "12:00"), slotOf(0, "13:00", "20:00"), slotOf(1, "09:05", "12:00"),
                          slotOf(0, "22:00", "24:00"), QJsonObject{{"day_of_week", 2}, {"start_time", "??"}, {"end_time", "12:00"}}};
    EXPECT_EQ(out, want) << "an unreadable slot stays as stored; 24:00 is not turned into 23:00";
    EXPECT_EQ(fe::removeHours({slotOf(0, "08:00", "20:00")}, {{0, 8}}), (QJsonArray{slotOf(0, "09:00", "20:00")}));
    // A cut may overlap a slot only in part: 09:00–10:00 takes the first half hour and leaves
    // 10:00–10:30.
    EXPECT_EQ(fe::removeHours({slotOf(0, "09:30", "10:30")}, {{0, 9}}), (QJsonArray{slotOf(0, "10:00", "10:30")}));
    EXPECT_TRUE(fe::removeHours({slotOf(0, "09:00", "10:00")}, {{0, 9}}).isEmpty());
    EXPECT_EQ(fe::removeHours({slotOf(0, "22:00", "24:00")}, {{0, 23}}), (QJsonArray{slotOf(0, "22:00", "23:00")}));
    // An unreadable time is kept, but an unreadable weekday throws. Here "monday" counts as
    // unreadable, although the occupancy's weekdayOf reads it as 0.
    EXPECT_THROW(fe::removeHours({slotOf("monday", "08:00", "20:00")}, {{0, 9}}), std::invalid_argument);
}

TEST(FacilityEdits, AddingAWindowMergesThatDayOnly) {
    const QJsonArray week{slotOf(0, "08:00", "12:00"), slotOf(1, "07:00", "09:00"), slotOf(0, "16:00", "18:00")};
    // The other days keep their order and go first, then the edited day's slots by start.
    // 08:00–12:00 and 12:00–14:00 only touch, and still join.
    EXPECT_EQ(fe::addWindow(week, 0, "12:00", "14:00"),
              (QJsonArray{slotOf(1, "07:00", "09:00"), slotOf(0, "08:00", "14:00"), slotOf(0, "16:00", "18:00")}));
    // A window inside an existing slot adds no hours, but the day's slots still move behind the
    // others.
    EXPECT_EQ(fe::addWindow(week, 0, "10:00", "11:00"),
              (QJsonArray{slotOf(1, "07:00", "09:00"), slotOf(0, "08:00", "12:00"), slotOf(0, "16:00", "18:00")}));
    EXPECT_EQ(fe::addWindow(week, 3, "10:00", "11:00"),
              (QJsonArray{slotOf(0, "08:00", "12:00"), slotOf(1, "07:00", "09:00"), slotOf(0, "16:00", "18:00"), slotOf(3, "10:00", "11:00")}));
    // The bad weekday throws even though the window is for another day.
    EXPECT_THROW(fe::addWindow({slotOf("x", "08:00", "09:00")}, 0, "10:00", "11:00"), std::invalid_argument);
    EXPECT_EQ(fe::weekdaysWindow({0, 1, 2, 3, 4, 5, 6}, "09:00", "21:00").size(), 7);
}

TEST(FacilityEdits, TimeFieldsAndToasts) {
    // Only digits count, four at most, and the colon comes with the third. Hours stop at 23 and
    // minutes at 59, so "7:45" is read as 74 and 5 and becomes "23:5".
    const QList<std::pair<const char*, const char*>> typed{{"0", "0"},       {"09", "09"},     {"093", "09:3"}, {"0930", "09:30"},
                                                           {"2599", "23:59"}, {"123", "12:3"}, {"ab12", "12"},  {"09305", "09:30"},
                                                           {"7:45", "23:5"}};
    for (const auto& [in, out] : typed) EXPECT_EQ(fe::formatTimeInput(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;
    EXPECT_TRUE(fe::isHhmm("09:30"));
    EXPECT_FALSE(fe::isHhmm("09:3"));
    EXPECT_EQ(fe::untilText(QDate(2025, 5, 7)), QStringLiteral("Fino al 7 Mag 2025"));
    EXPECT_EQ(fe::canceledBookingsText(0), QString());
    EXPECT_EQ(fe::canceledBookingsText(1), "1 prenotazione esistente annullata — cliente avvisato");
    EXPECT_EQ(fe::canceledBookingsText(3), "3 prenotazioni esistenti annullate — clienti avvisati");
    EXPECT_EQ(fe::movedLessonText(3), "3 clienti avvisati dello spostamento");
    // The clients are passed before the lessons but written after them; with no clients that part
    // is dropped.
    EXPECT_EQ(fe::cancelledLessonText("series", 12, 5), "5 lezioni annullate · 12 clienti avvisati");
    EXPECT_EQ(fe::cancelledLessonText("single", 0, 1), "Lezione annullata");
}

}  // namespace
