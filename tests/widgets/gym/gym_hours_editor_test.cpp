// The opening-hours editor's rules: the default week, reading and writing
// times, the check of the open days (closing at midnight, a whole day, a
// night that passes midnight, equal times, only the first bad day told),
// "Applica a tutti" and switching a day on and off; the dialog's time
// buttons as a screen reader names them.

#include "widgets/gym/gym_hours_editor.h"

#include "support/test_util.h"
#include "widgets/app_button.h"
#include "widgets/overlay_fixture.h"

#include <QAccessible>
#include <gtest/gtest.h>

namespace gym_hours_editor_test {

using namespace gym_hours_editor;

// A full week with the same times on each day. The index is also the day number: 0 is Monday and 6
// is Sunday, as the Italian day names expected below show.
GymWeek openWeek(const QString& open, const QString& close) {
    GymWeek week;
    for (int d = 0; d < 7; ++d) week.append(GymDayHours{d, false, open, close});
    return week;
}

TEST(GymHoursEditorRules, TheDefaultWeekIsOpenNineToNineAndPasses) {
    const GymWeek week = defaultWeek();
    ASSERT_EQ(week.size(), 7);
    for (int d = 0; d < 7; ++d) EXPECT_EQ(week[d], (GymDayHours{d, false, QStringLiteral("09:00"), QStringLiteral("21:00")}));
    EXPECT_EQ(firstInvalidDay(week), std::nullopt);
}

// Each pair is put on Wednesday of a week that otherwise passes, so a refusal must name
// "Mercoledì". A closing time of 00:00 counts as the end of the day: 08:00 to 00:00 passes, while
// 22:00 to 02:00 closes before it opens. Times that can't be read get the same sentence as times
// in the wrong order.
TEST(GymHoursEditorRules, OpenDaysMustCloseAfterTheyOpen) {
    struct Case {
        const char* open;
        const char* close;
        bool passes;
    };
    const Case cases[] = {
        {"08:00", "00:00", true},   // closes at the midnight that ends the day
        {"00:00", "00:00", true},   // a whole day
        {"06:30", "22:15", true},
        {"22:00", "02:00", false},  // past midnight: refused
        {"10:00", "10:00", false},  // equal
        {"9", "21:00", false},      // unreadable
        {"aa:00", "21:00", false},
    };
    for (const Case& c : cases) {
        GymWeek week = defaultWeek();
        week[2] = GymDayHours{2, false, QLatin1String(c.open), QLatin1String(c.close)};
        const std::optional<QString> bad = firstInvalidDay(week);
        if (c.passes) EXPECT_EQ(bad, std::nullopt) << c.open << "–" << c.close;
        else EXPECT_EQ(bad, QStringLiteral("Mercoledì: la chiusura deve essere dopo l'apertura")) << c.open << "–" << c.close;
    }
}

TEST(GymHoursEditorRules, ClosedDaysAreSkippedAndOnlyTheFirstBadDayIsTold) {
    // Six open days break the rule here, from Tuesday to Sunday; the result still holds one
    // sentence, for the first of them.
    GymWeek week = openWeek(QStringLiteral("22:00"), QStringLiteral("02:00"));
    week[0].closed = true;  // Monday closed: not checked
    EXPECT_EQ(firstInvalidDay(week), QStringLiteral("Martedì: la chiusura deve essere dopo l'apertura"));
}

// The closed flag is copied together with the times, and Saturday's own 10:00 to 13:00 is
// overwritten. Only the day number stays, otherwise seven Mondays would come out.
TEST(GymHoursEditorRules, ApplyToAllCopiesMondayAndKeepsEachDay) {
    GymWeek week = defaultWeek();
    week[0] = GymDayHours{0, true, QStringLiteral("07:00"), QStringLiteral("23:00")};
    week[5] = GymDayHours{5, false, QStringLiteral("10:00"), QStringLiteral("13:00")};
    const GymWeek all = appliedToAll(week);
    ASSERT_EQ(all.size(), 7);
    for (int d = 0; d < 7; ++d) {
        EXPECT_EQ(all[d].day, d);
        EXPECT_TRUE(all[d].closed) << "Monday closed closes every day";
        EXPECT_EQ(all[d].open, QStringLiteral("07:00"));
    }
}

TEST(GymHoursEditorRules, SwitchingADayKeepsItsTimesOrStartsAtNineToNine) {
    // The second argument of switchedDay tells whether the day is to be open. With no times to go
    // back to, 09:00 to 21:00 is filled in.
    const GymDayHours closedNoTimes{3, true, std::nullopt, std::nullopt};
    EXPECT_EQ(switchedDay(closedNoTimes, true), (GymDayHours{3, false, QStringLiteral("09:00"), QStringLiteral("21:00")}));
    const GymDayHours open{4, false, QStringLiteral("06:00"), QStringLiteral("23:00")};
    // Switching off sets only the flag and leaves the times in the value, which is why switching
    // on again gives back an equal day. The JSON of a closed day writes null for "open", so the
    // times don't outlive a save.
    const GymDayHours off = switchedDay(open, false);
    EXPECT_TRUE(off.closed);
    EXPECT_EQ(switchedDay(off, true), open) << "on again in the same dialog: the times come back";
    // Saved as closed, the times are dropped.
    EXPECT_TRUE(off.toJson().value(QStringLiteral("open")).isNull());
}

// Reading needs exactly two parts around a colon: "7" has one and "7:5:0" has three, so both give
// no value, as a missing text does. Writing pads each part, so 7 and 5 become "07:05".
TEST(GymHoursEditorRules, TimesReadAsTwoIntegersAndWriteAsTwoDigits) {
    EXPECT_EQ(parseTimeOfDay(QStringLiteral("07:05")), QTime(7, 5));
    EXPECT_EQ(parseTimeOfDay(std::nullopt), std::nullopt);
    EXPECT_EQ(parseTimeOfDay(QStringLiteral("7")), std::nullopt);
    EXPECT_EQ(parseTimeOfDay(QStringLiteral("7:5:0")), std::nullopt);
    EXPECT_EQ(formatTimeOfDay(7, 5), QStringLiteral("07:05"));
    EXPECT_EQ(formatTimeOfDay(23, 59), QStringLiteral("23:59"));
}

// A plain runtime_error carries no reply from the backend, so the fixed sentence is shown and its
// own text "boom" is not.
TEST(GymHoursEditorRules, ASaveFailureSaysTheBackendsDetailOrTheFixedText) {
    EXPECT_EQ(friendlySaveError(std::make_exception_ptr(std::runtime_error("boom"))),
              QStringLiteral("Errore durante il salvataggio degli orari. Riprova."));
}

using GymHoursEditorDialogTest = testsupport::OverlayWindowTest;

// A time button alone says nothing ("06:30"): each is named with its day and
// whether it opens or closes it; a closed day has none.
TEST_F(GymHoursEditorDialogTest, TheTimeButtonsAreNamedByTheirDayAndWhetherTheyOpenOrClose) {
    // Three kinds of day in one week: the common times, a closed Wednesday and a Sunday with times
    // of its own. A name built from the wrong row would show.
    GymWeek week = openWeek(QStringLiteral("06:30"), QStringLiteral("22:00"));
    week[2].closed = true;
    week[6] = GymDayHours{6, false, QStringLiteral("09:00"), QStringLiteral("13:00")};
    testsupport::Pending<std::optional<GymWeek>> closed;
    // The save callback does nothing, since this test leaves by the cancel button.
    testsupport::start(showGymHoursEditor(window.get(), week, [](GymWeek) -> QCoro::Task<void> { co_return; }), closed);
    ASSERT_TRUE(testsupport::waitUntil([&] { return find<QWidget>(QStringLiteral("gymHoursDay_6")) != nullptr; }));
    settle();
    const auto namesIn = [&](int day) {
        QStringList names;
        QWidget* row = find<QWidget>(QStringLiteral("gymHoursDay_%1").arg(day));
        if (!row) return names;
        for (const char* chip : {"gymHoursOpen", "gymHoursClose"})
            if (QWidget* w = row->findChild<QWidget*>(QString::fromLatin1(chip))) {
                QAccessibleInterface* read = QAccessible::queryAccessibleInterface(w);
                names << (read ? read->text(QAccessible::Name) : QStringLiteral("<none>"));
            }
        return names;
    };
    const struct {
        int day;
        QStringList names;
    } cases[] = {
        {0, {QStringLiteral("Lunedì, apertura 06:30"), QStringLiteral("Lunedì, chiusura 22:00")}},
        {1, {QStringLiteral("Martedì, apertura 06:30"), QStringLiteral("Martedì, chiusura 22:00")}},
        {2, {}},
        {6, {QStringLiteral("Domenica, apertura 09:00"), QStringLiteral("Domenica, chiusura 13:00")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.day);
        EXPECT_EQ(namesIn(c.day), c.names);
    }
    // Cancelling ends the dialog's task. It is waited for because the pending result is a local of
    // this test and must not go before the task does.
    auto* cancel = find<KitPressable>(QStringLiteral("gymHoursCancel"));
    ASSERT_NE(cancel, nullptr);
    cancel->activate();
    ASSERT_TRUE(testsupport::waitUntil([&] { return closed.done; }));
}

}  // namespace gym_hours_editor_test
