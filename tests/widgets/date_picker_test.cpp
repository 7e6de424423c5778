// The date picker from the keyboard: a date typed in any of the usual
// writings is chosen and its month shown, Enter takes it; what is typed in
// part or outside the offered range is never taken; a click or an arrow
// drops what was typed.

#include "widgets/date_picker.h"

#include <QTest>
#include <gtest/gtest.h>
#include <optional>

namespace date_picker_test {

struct Picked {
    bool done = false;
    std::optional<QDate> date;
};

AppDatePickerOptions birthDates() {
    return AppDatePickerOptions{QDate(1920, 1, 1), QDate(2020, 12, 31), QDate(2000, 6, 15), QStringLiteral("Data di nascita"), {}, {}};
}

TEST(DatePickerTypingTest, ATypedDateIsChosenInEachWritingAndEnterTakesIt) {
    struct Case {
        const char* typed;
        QDate chosen;  // invalid: the initial date stays
    } cases[] = {
        {"05/03/1990", QDate(1990, 3, 5)}, {"5/3/1990", QDate(1990, 3, 5)},   {"5.3.1990", QDate(1990, 3, 5)},
        {"05-03-1990", QDate(1990, 3, 5)}, {"05031990", QDate(1990, 3, 5)},   {"31/02/1990", QDate()},
        {"05/03/2030", QDate()},           {"05/03/19", QDate()},             {"1/1/1920", QDate(1920, 1, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Picked picked;
        AppDatePicker picker(birthDates(), [&](std::optional<QDate> d) {
            picked.done = true;
            picked.date = d;
        });
        picker.show();
        QTest::keyClicks(&picker, QString::fromLatin1(c.typed));
        EXPECT_EQ(picker.typed(), QString::fromLatin1(c.typed));
        EXPECT_EQ(picker.headline(), QString::fromLatin1(c.typed)) << "the headline shows what is typed";
        const QDate expected = c.chosen.isValid() ? c.chosen : QDate(2000, 6, 15);
        EXPECT_EQ(picker.selected(), expected);
        EXPECT_EQ(picker.shownMonth(), QDate(expected.year(), expected.month(), 1));
        QTest::keyClick(&picker, Qt::Key_Return);
        if (c.chosen.isValid()) {
            EXPECT_TRUE(picked.done);
            EXPECT_EQ(picked.date, std::optional<QDate>(c.chosen));
        } else {
            EXPECT_FALSE(picked.done) << "Enter takes no date typed in part or out of range";
        }
    }
}

TEST(DatePickerTypingTest, BackspaceEditsWhatIsTypedAndAnArrowDropsIt) {
    AppDatePicker picker(birthDates(), [](std::optional<QDate>) {});
    picker.show();
    QTest::keyClicks(&picker, QStringLiteral("05/03/19911"));
    EXPECT_EQ(picker.typed(), QStringLiteral("05/03/1991")) << "ten characters at most";
    EXPECT_EQ(picker.selected(), QDate(1991, 3, 5));
    QTest::keyClick(&picker, Qt::Key_Backspace);
    QTest::keyClicks(&picker, QStringLiteral("2"));
    EXPECT_EQ(picker.selected(), QDate(1992, 3, 5));
    QTest::keyClick(&picker, Qt::Key_Right);
    EXPECT_TRUE(picker.typed().isEmpty());
    EXPECT_EQ(picker.selected(), QDate(1992, 3, 6)) << "the arrows work from the typed date";
    EXPECT_NE(picker.headline(), QStringLiteral("05/03/1992"));
}

}  // namespace date_picker_test
