/*
 * Drives the time dialog with key and mouse events and checks its texts, focus, error state and
 * chosen time. Most tests open a dialog through the fixture, type into whichever field has the
 * focus, then read chosenTime(), which stays empty unless a time was confirmed. Events are
 * processed between keys because typing itself can move the focus from the hours to the minutes.
 * The last test goes through showAppTimePicker() and waits for its result instead.
 */
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "support/test_util.h"
#include "widgets/app_anim.h"
#include "widgets/time_picker.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace time_picker_test {

class TimePickerTest : public ::testing::Test {
protected:
    void SetUp() override { AppAnim::setEnabled(false); }
    // The switch is static and outlives the fixture, so leaving it off would carry over into later
    // tests of the same process.
    void TearDown() override { AppAnim::setEnabled(true); }

    // A shown, active dialog with the first frame's focus applied.
    std::unique_ptr<AppTimePickerDialog> open(QTime initial, const QString& help = QString()) {
        // The caller owns the dialog, so chosenTime() and result() can still be read after it has
        // closed.
        auto dialog = std::make_unique<AppTimePickerDialog>(initial, help);
        dialog->show();
        dialog->activateWindow();
        // EXPECT rather than ASSERT, since a fatal assertion cannot return from a function with a
        // result; a failed wait is recorded and the test goes on.
        EXPECT_TRUE(testsupport::waitUntil([&] { return dialog->isActiveWindow(); }));
        QCoreApplication::processEvents();
        return dialog;
    }

    // Null when the focus is on something other than a line edit, so comparing it with a field's
    // input also catches a lost focus.
    static QLineEdit* focused(AppTimePickerDialog& d) { return qobject_cast<QLineEdit*>(d.focusWidget()); }

    // Types each key into whatever field has the focus at that moment.
    static void type(AppTimePickerDialog& d, const QString& keys) {
        for (const QChar c : keys) {
            // Looked up again for each key: of "1830", the 1 and 8 land in the hours and the 3 and
            // 0 in the minutes.
            QWidget* target = d.focusWidget();
            // A failure here leaves only this helper; the calling test carries on.
            ASSERT_NE(target, nullptr);
            QTest::keyClicks(target, QString(c));
            QCoreApplication::processEvents();
        }
    }
    static void pressEnter(AppTimePickerDialog& d) {
        QTest::keyClick(d.focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
    }
};

TEST_F(TimePickerTest, OpensWithTheInitialTimeAndTheHoursSelected) {
    auto d = open(QTime(9, 5));
    EXPECT_EQ(d->hourField()->input()->text(), QStringLiteral("09"));
    EXPECT_EQ(d->minuteField()->input()->text(), QStringLiteral("05"));
    ASSERT_EQ(focused(*d), d->hourField()->input());
    // Selected text is replaced by the first key, so typing does not have to delete the "09"
    // first.
    EXPECT_EQ(d->hourField()->input()->selectedText(), QStringLiteral("09"));
    EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("timePickerHeading"))->text(), QStringLiteral("INSERISCI ORA"));
    EXPECT_EQ(d->hourField()->fillColor(), AppColors::primary());  // the focused box is filled with the accent
}

TEST_F(TimePickerTest, TypedDigits) {
    // A row without a result must leave the dialog unaccepted. Where no minutes are typed, "05" is
    // still the initial 9:05.
    const struct {
        const char* keys;
        bool enter;
        const char* hour;
        const char* minute;
        std::optional<QTime> result;
    } rows[] = {
        {"1830", true, "18", "30", QTime(18, 30)},
        {"7", false, "07", "05", std::nullopt},     // a single 3..9 moves on at once
        {"745", true, "07", "45", QTime(7, 45)},
        {"2", false, "2", "05", std::nullopt},      // 1 and 2 wait for a second digit
        {"0000", true, "00", "00", QTime(0, 0)},
        {"2359", true, "23", "59", QTime(23, 59)},
        {"125", true, "12", "05", QTime(12, 5)},  // leaving the minutes pads them
        {"1275", true, "12", "75", std::nullopt},   // 75 minutes: nothing happens
    };
    for (const auto& r : rows) {
        auto d = open(QTime(9, 5));
        type(*d, QString::fromLatin1(r.keys));
        if (r.enter) pressEnter(*d);
        EXPECT_EQ(d->hourField()->input()->text(), QLatin1String(r.hour)) << r.keys;
        EXPECT_EQ(d->minuteField()->input()->text(), QLatin1String(r.minute)) << r.keys;
        EXPECT_EQ(d->chosenTime(), r.result) << r.keys;
        // Accepted and a chosen time must go together: "1275" with Enter gives neither.
        EXPECT_EQ(d->result() == QDialog::Accepted, r.result.has_value()) << r.keys;
    }
}

TEST_F(TimePickerTest, SevenMovesToTheMinutes) {
    auto d = open(QTime(9, 5));
    type(*d, QStringLiteral("7"));
    EXPECT_EQ(d->hourField()->input()->text(), QStringLiteral("07"));
    EXPECT_EQ(focused(*d), d->minuteField()->input());
}

TEST_F(TimePickerTest, InvalidHourShowsTheErrorAndKeepsTheFocus) {
    auto d = open(QTime(9, 5));
    auto* ok = d->findChild<QPushButton*>(QStringLiteral("timePickerOk"));
    auto* error = d->findChild<QLabel*>(QStringLiteral("timePickerError"));
    ASSERT_TRUE(ok && error);
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_FALSE(error->isVisible());

    // Two digits would normally complete the hours, but 24 is past 23, so the focus must not move
    // on.
    type(*d, QStringLiteral("24"));
    EXPECT_EQ(focused(*d), d->hourField()->input());
    EXPECT_FALSE(d->hourField()->isValid());
    EXPECT_DOUBLE_EQ(d->hourField()->borderWidth(), 2.0);
    EXPECT_EQ(d->hourField()->borderColor(), ClientColors::danger());
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(error->text(), QStringLiteral("Ora non valida"));
    EXPECT_FALSE(ok->isEnabled());
    pressEnter(*d);  // Enter on the hours only moves on
    // A disabled button ignores the click, so the dialog stays open without a time.
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_FALSE(d->chosenTime().has_value());
    EXPECT_TRUE(d->isVisible());
}

TEST_F(TimePickerTest, EmptyFieldsCountAsZero) {
    auto d = open(QTime(9, 5));
    d->hourField()->input()->clear();
    d->minuteField()->input()->clear();
    QCoreApplication::processEvents();
    EXPECT_TRUE(d->isTimeValid());
    auto* ok = d->findChild<QPushButton*>(QStringLiteral("timePickerOk"));
    QTest::mouseClick(ok, Qt::LeftButton);
    // Midnight, not the initial 9:05: a cleared field does not fall back to its old value.
    EXPECT_EQ(d->chosenTime(), QTime(0, 0));
}

TEST_F(TimePickerTest, LeavingAShortFieldPadsIt) {
    auto d = open(QTime(9, 5));
    type(*d, QStringLiteral("1"));
    // A 1 may still become 10 to 19, so the hours wait unpadded until they lose the focus.
    ASSERT_EQ(focused(*d), d->hourField()->input());
    d->minuteField()->input()->setFocus();  // a click on the minutes
    QCoreApplication::processEvents();
    EXPECT_EQ(d->hourField()->input()->text(), QStringLiteral("01"));
}

TEST_F(TimePickerTest, CancelOrAClickOutsideGivesNone) {
    {
        auto d = open(QTime(10, 0));
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("timePickerCancel")), Qt::LeftButton);
        EXPECT_FALSE(d->isVisible());
        EXPECT_FALSE(d->chosenTime().has_value());
    }
    {
        QWidget page;
        page.resize(800, 600);
        page.show();
        auto d = open(QTime(10, 0));
        d->move(300, 200);
        QPoint outside(5, 5);
        // Guards the setup: a top-level dialog's geometry is in screen coordinates, so the page's
        // point is mapped to them before comparing.
        ASSERT_FALSE(d->geometry().contains(page.mapToGlobal(outside)));
        QTest::mouseClick(&page, Qt::LeftButton, Qt::NoModifier, outside);
        EXPECT_FALSE(d->isVisible());
        EXPECT_FALSE(d->chosenTime().has_value());
    }
}

TEST_F(TimePickerTest, HelpTextIsTheHeading) {
    auto d = open(QTime(8, 0), QStringLiteral("Dalle"));
    EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("timePickerHeading"))->text(), QStringLiteral("DALLE"));
}

TEST_F(TimePickerTest, ShowAppTimePickerCompletesWithTheTime) {
    QWidget page;
    page.show();
    testsupport::Pending<std::optional<QTime>> pending;
    testsupport::start(showAppTimePicker(&page, QTime(6, 30)), pending);
    AppTimePickerDialog* d = nullptr;
    ASSERT_TRUE(testsupport::waitUntil([&] {
        d = page.findChild<AppTimePickerDialog*>();
        // Waits for the focus too, as keys sent before it is applied could meet a different
        // selection.
        return d && d->isVisible() && d->focusWidget() == d->hourField()->input();
    }));
    d->activateWindow();
    QTest::keyClicks(d->hourField()->input(), QStringLiteral("21"));
    QCoreApplication::processEvents();
    QTest::keyClicks(d->minuteField()->input(), QStringLiteral("15"));
    QTest::keyClick(d->minuteField()->input(), Qt::Key_Return);
    ASSERT_TRUE(testsupport::waitUntil([&] { return pending.done; }));
    // The outer optional says that the call delivered a result, the inner one that a time was
    // chosen.
    EXPECT_EQ(pending.value, std::optional<std::optional<QTime>>(QTime(21, 15)));
}

}  // namespace time_picker_test
