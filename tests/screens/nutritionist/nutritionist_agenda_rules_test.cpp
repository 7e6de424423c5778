// The agenda's rules over consultation maps: the grid's hours and pill ends,
// what is shown and counted, the money figures, the period titles and the
// steps across a change of the clocks; and the hours editor's rules: the
// default week, loaded days, the picker's start and the rate as typed.

#include "screens/nutritionist/availability_editor.h"
#include "screens/nutritionist/nutritionist_agenda_rules.h"

#include <QJsonArray>
#include <gtest/gtest.h>

namespace {

namespace na = nutri_agenda;

// Undefined and null mean different things here: an argument left out leaves the key out of the
// row, while QJsonValue() puts the key in with a null. The row "n" further down uses the second
// form for its price. Payment defaults to "paid", so a test about money owed must pass "pending"
// itself.
QJsonObject agendaRow(const char* id, const char* date, const char* start, QJsonValue duration = QJsonValue(QJsonValue::Undefined),
                      const char* status = "scheduled", QJsonValue price = QJsonValue(QJsonValue::Undefined), const char* payment = "paid") {
    QJsonObject o{{"id", id}, {"date", date}, {"start_time", start}, {"status", status}, {"payment_status", payment}, {"client_name", "Sara"}};
    // isUndefined() is false for null, so a null duration or price is still written into the map.
    if (!duration.isUndefined()) o.insert("duration", duration);
    if (!price.isUndefined()) o.insert("price", price);
    return o;
}

// Pill ends are minutes from midnight, so 07:30 for 45 is 450 to 495. The grid shows 8 to 20 and
// only grows: an early start pulls the first hour down, a late end pushes the last one up to the
// next full hour, as 21:10 (1270) gives 22. A missing duration counts as 60, a length under 15 is
// drawn as 15, and no pill runs past 1439. A start beyond the day is pulled back to 1425, yet
// 23:50 keeps its own 1430.
TEST(NutritionistAgendaRules, GridHoursAndPillEnds) {
    struct Case {
        const char* label;
        QList<QJsonObject> rows;
        int firstHour;
        int lastHour;
        QList<std::pair<int, int>> minutes;  // start, end of each pill
    } cases[] = {
        {"nothing: 8 to 20", {}, 8, 20, {}},
        {"07:30 for 45", {agendaRow("a", "2026-03-02", "07:30", 45)}, 7, 20, {{450, 495}}},
        {"ends 21:10", {agendaRow("a", "2026-03-02", "20:40", 30)}, 8, 22, {{1240, 1270}}},
        {"ends 23:59", {agendaRow("a", "2026-03-02", "23:00", 59)}, 8, 24, {{1380, 1439}}},
        {"5 minutes drawn as 15", {agendaRow("a", "2026-03-02", "10:00", 5)}, 8, 20, {{600, 615}}},
        {"23:30 for 60 stops at 23:59", {agendaRow("a", "2026-03-02", "23:30", 60)}, 8, 24, {{1410, 1439}}},
        {"23:50 stops at 23:59", {agendaRow("a", "2026-03-02", "23:50"), agendaRow("b", "2026-03-03", "09:00")}, 8, 24,
         {{1430, 1439}, {540, 600}}},
        {"unreadable date and no start are left out",
         {agendaRow("a", "2026-3-2", "09:00"), agendaRow("b", "2026-03-02", ""), agendaRow("c", "2026-03-02", "9")}, 8, 20, {{540, 600}}},
        // Hours and lengths no day holds: kept within the day, the grid within 0 to 24 rows.
        {"a start far before midnight", {agendaRow("a", "2026-03-02", "-100000:00")}, 0, 20, {{0, 60}}},
        {"a start past every int minute", {agendaRow("a", "2026-03-02", "35791395:00")}, 8, 24, {{1425, 1439}}},
        {"the largest hour", {agendaRow("a", "2026-03-02", "2147483647:59")}, 8, 24, {{1425, 1439}}},
        {"a start of 24:30", {agendaRow("a", "2026-03-02", "24:30")}, 8, 24, {{1425, 1439}}},
        {"a duration of 1e300", {agendaRow("a", "2026-03-02", "09:00", 1e300)}, 8, 24, {{540, 1439}}},
        {"a duration of -1e300", {agendaRow("a", "2026-03-02", "09:00", -1e300)}, 8, 20, {{540, 555}}},
    };
    // The labels go into the trace because the same few checks run for each row of the table;
    // without them a failure would not tell which case broke.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const na::WeekPlacement w = na::placeWeek(c.rows);
        EXPECT_EQ(w.firstHour, c.firstHour);
        EXPECT_EQ(w.lastHour, c.lastHour);
        QList<std::pair<int, int>> got;
        // Pills are compared in the order of the rows, not of the clock: the case with 23:50
        // before 09:00 expects 1430 first. Anything that sorts the placed events must change these
        // expectations too.
        for (const CalendarPlacedEvent& e : w.events) got.append({e.startMinute, e.endMinute});
        EXPECT_EQ(got, c.minutes);
    }
}

// The rows go through the same path as on the page: visibleAppointments picks them, then the
// figures and the pills are both made from what it returns. The positions used below (1 for "c", 2
// for "o", 3 for "n") therefore depend on the order of this list and on "x" being dropped.
TEST(NutritionistAgendaRules, WhatIsShownAndCounted) {
    const std::pair<QDate, QDate> week{QDate(2026, 3, 2), QDate(2026, 3, 8)};
    const QList<QJsonObject> all{agendaRow("s", "2026-03-02", "09:00", 45, "scheduled", 20, "pending"),
                                 agendaRow("c", "2026-03-03", "09:00", 45, "completed", 27.5, "pending"),
                                 agendaRow("x", "2026-03-04", "09:00", 45, "canceled", 100, "pending"),
                                 agendaRow("o", "2026-03-05", "09:00", 45, "no_show", 50, "paid"),
                                 agendaRow("n", "2026-03-06", "09:00", 45, "scheduled", QJsonValue(), "pending"),
                                 agendaRow("before", "2026-03-01", "09:00", 45, "scheduled", 70, "paid"),
                                 agendaRow("after", "2026-03-09", "09:00", 45, "scheduled", 70, "paid")};
    // Two rules meet here: the date must lie in the week and the status must not be "canceled". A
    // "no_show" passes both, so it keeps its place in the grid.
    const QList<QJsonObject> visible = na::visibleAppointments(all, week);
    QStringList ids;
    for (const QJsonObject& a : visible) ids << a.value("id").toString();
    EXPECT_EQ(ids, (QStringList{"s", "c", "o", "n"})) << "cancelled and outside the week: nowhere";
    const QList<CalendarKpiCell> cells = na::kpiCells(visible);
    ASSERT_EQ(cells.size(), 4);
    QStringList values;
    for (const CalendarKpiCell& k : cells) values << k.value;
    // Three consultations are "s", "c" and "n"; "o" is a no_show and is not among them. Money
    // still due is 20 + 27.5 = 47,50, where the null price of "n" adds nothing. Money received is
    // the 50 of "o", so a paid no_show counts as income even though it is no consultation.
    EXPECT_EQ(values, (QStringList{"3", "1", "47,50 €", "50,00 €"})) << "another status is drawn but not a consultation";
    EXPECT_EQ(cells.at(2).shortCaption, QStringLiteral("Da incass."));
    // A consultation paid with an offer brings in what was charged, not its price.
    QList<QJsonObject> withOffer = visible;
    // Index 2 is the paid row "o" with a price of 50. Writing through this list detaches it from
    // the shared data, so `visible` keeps its old content for the pills checked next.
    withOffer[2].insert("amount_paid", 35);
    EXPECT_EQ(na::kpiCells(withOffer).at(3).value, QString::fromUtf8("35,00 €"));
    // The completed one still to be paid shows its price on the pill.
    const na::WeekPlacement w = na::placeWeek(visible);
    // Asserted before the at() calls, which need those positions to exist.
    ASSERT_EQ(w.events.size(), 4);
    // The badge rounds to whole euros, 27.5 to 28, whereas the money figures above keep their
    // cents.
    EXPECT_EQ(w.events.at(1).subtitle, QStringLiteral("28 €"));
    EXPECT_EQ(w.events.at(1).color, QColor::fromRgb(0x22, 0xC5, 0x5E));
    EXPECT_FALSE(w.events.at(3).subtitle) << "no price, no badge";
    // euroText takes cents, not euros. The value 5 checks that the cents are padded to two digits:
    // 0,05 and not 0,5.
    EXPECT_EQ(na::euroText(5000), QStringLiteral("50,00 €"));
    EXPECT_EQ(na::euroText(4750), QStringLiteral("47,50 €"));
    EXPECT_EQ(na::euroText(5), QStringLiteral("0,05 €"));
}

// A week runs from Monday to Sunday around whatever day the anchor is. A month is widened to whole
// weeks: 1 March 2026 is a Sunday, so its row starts on 23 February, and 31 March is a Tuesday, so
// the last row ends on 5 April, 42 days in all. The week title names the first month only when it
// differs from the second, and carries the year of the last day.
TEST(NutritionistAgendaRules, PeriodsTitlesAndSteps) {
    struct Case {
        const char* label;
        CalendarView view;
        QDate anchor;
        QDate from, to;
        const char* title;
    } cases[] = {
        {"week across two months", CalendarView::week, QDate(2026, 4, 2), QDate(2026, 3, 30), QDate(2026, 4, 5), "30 Mar – 5 Apr 2026"},
        {"week in one month", CalendarView::week, QDate(2026, 3, 3), QDate(2026, 3, 2), QDate(2026, 3, 8), "2 – 8 Mar 2026"},
        {"month: six grid weeks", CalendarView::month, QDate(2026, 3, 17), QDate(2026, 2, 23), QDate(2026, 4, 5), "Marzo 2026"},
        {"week across the year", CalendarView::week, QDate(2026, 12, 31), QDate(2026, 12, 28), QDate(2027, 1, 3), "28 Dic – 3 Gen 2027"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto range = na::visibleRange(c.view, c.anchor);
        EXPECT_EQ(range.first, c.from);
        EXPECT_EQ(range.second, c.to);
        EXPECT_EQ(na::rangeLabel(c.view, c.anchor), QString::fromUtf8(c.title));
    }
    // Whole days across the clock changes of October and March.
    EXPECT_EQ(na::visibleRange(CalendarView::week, na::shifted(CalendarView::week, QDate(2026, 10, 19), 1)),
              std::make_pair(QDate(2026, 10, 26), QDate(2026, 11, 1)));
    // Clocks in Italy go forward on 29 March 2026, so the seven days before midnight of the 30th
    // hold 167 hours. Taking off 168 hours would land at 23:00 on Sunday the 22nd, one week too
    // early; the step has to count days.
    EXPECT_EQ(na::visibleRange(CalendarView::week, na::shifted(CalendarView::week, QDate(2026, 3, 30), -1)),
              std::make_pair(QDate(2026, 3, 23), QDate(2026, 3, 29)));
    // A month step lands on the first of the month, whatever the day of the anchor. That keeps 31
    // January from needing a matching day in a shorter month, and the second check also crosses
    // the year.
    EXPECT_EQ(na::shifted(CalendarView::month, QDate(2026, 3, 17), 1), QDate(2026, 4, 1));
    EXPECT_EQ(na::shifted(CalendarView::month, QDate(2026, 1, 31), -1), QDate(2025, 12, 1));
}

// The editor's path is followed in order: the default week, the stored days laid over it, then the
// list to send. A slot holds its day number, whether it is on, and its two times. The seven
// defaults sit at the index equal to their day number.
TEST(AvailabilityRules, WeekPickerAndRate) {
    const QList<AvailabilityDaySlot> week = availability::defaultWeek();
    ASSERT_EQ(week.size(), 7);
    EXPECT_EQ(week.at(1), (AvailabilityDaySlot{1, false, "09:00", "17:00"}));
    EXPECT_EQ(week.at(6), (AvailabilityDaySlot{6, false, "10:00", "14:00"}));
    EXPECT_TRUE(availability::slotsToSend(week).isEmpty()) << "all days off: an empty list";

    // Four stored objects cover the odd inputs: day 2 twice, day 4 without times, and day 9,
    // outside the week. Days 2 and 4 replace a default in place, so only day 9 adds an entry, 7 +
    // 1 = 8.
    const QList<AvailabilityDaySlot> merged = availability::mergedWeek(
        {QJsonObject{{"day_of_week", 2}, {"start_time", "08:00"}, {"end_time", "12:00"}},
         QJsonObject{{"day_of_week", 2}, {"start_time", "14:00"}, {"end_time", "18:00"}}, QJsonObject{{"day_of_week", 4}},
         QJsonObject{{"day_of_week", 9}, {"start_time", "18:00"}, {"end_time", "09:00"}}});
    ASSERT_EQ(merged.size(), 8) << "a day number from elsewhere follows Sunday";
    EXPECT_EQ(merged.at(2), (AvailabilityDaySlot{2, true, "14:00", "18:00"})) << "the later object of a day wins";
    // A stored day switches the slot on even without times, and the times then stay those of the
    // default week.
    EXPECT_EQ(merged.at(4), (AvailabilityDaySlot{4, true, "09:00", "17:00"}));
    const QList<QJsonObject> sent = availability::slotsToSend(merged);
    // Only days that are on are sent: 2, 4 and 9 out of the eight.
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(sent.at(0), (QJsonObject{{"day_of_week", 2}, {"start_time", "14:00"}, {"end_time", "18:00"}}));
    EXPECT_EQ(sent.at(2), (QJsonObject{{"day_of_week", 9}, {"start_time", "18:00"}, {"end_time", "09:00"}})) << "no order enforced";

    // The picker needs a usable time whatever is stored. An unreadable hour falls back to 9:00,
    // while a missing or unreadable minute falls back to 0 and the hour is kept, as "18:xx" gives
    // 18:00.
    struct Picker {
        const char* stored;
        int hour, minute;
    } pickers[] = {{"7:5", 7, 5}, {"14", 14, 0}, {"ab", 9, 0}, {"18:xx", 18, 0}, {"23:59", 23, 59}};
    for (const Picker& c : pickers) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(availability::pickerStart(QString::fromLatin1(c.stored)), std::make_pair(c.hour, c.minute));
    }

    // An empty field and a refused one both give no cents, so `valid` is what tells them apart.
    // Zero is a real rate, distinct from no rate. Comma and point are both read as the decimal
    // sign, and "4.555" is refused rather than rounded.
    struct Rate {
        const char* typed;
        bool valid;
        std::optional<qint64> cents;
        const char* shown;
    } rates[] = {{"", true, std::nullopt, ""},      {"  ", true, std::nullopt, ""}, {"45", true, 4500, "45,00"},
                 {"45,50", true, 4550, "45,50"}, {"45.5", true, 4550, "45,50"},  {"0", true, 0, "0,00"},
                 {"abc", false, std::nullopt, ""}, {"-3", false, std::nullopt, ""}, {"4.555", false, std::nullopt, ""}};
    for (const Rate& c : rates) {
        SCOPED_TRACE(c.typed);
        const availability::RateInput r = availability::readRate(QString::fromLatin1(c.typed));
        EXPECT_EQ(r.valid, c.valid);
        EXPECT_EQ(r.cents, c.cents);
        // The text shown comes from the parsed cents, not from what was typed, so "45" and "45.5"
        // come back as "45,00" and "45,50".
        EXPECT_EQ(availability::rateText(r.cents), QString::fromLatin1(c.shown));
    }
}

}  // namespace
