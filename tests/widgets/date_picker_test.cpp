// The date picker from the keyboard: a date typed in any of the usual
// writings is chosen and its month shown, Enter takes it; what is typed in
// part or outside the offered range is never taken; a click or an arrow
// drops what was typed. A screen reader finds each day by its whole date,
// the chosen one selected and focused as the arrows move, and presses days,
// the month arrows and the year grid.

#include "widgets/date_picker.h"

#include "l10n/app_lang.h"
#include "widgets/app_button.h"
#include "widgets/focus_ring.h"
#include "widgets/overlay_fixture.h"
#include "widgets/overlay_host.h"

#include <QAccessible>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

namespace date_picker_test {

// The flag tells a callback that was given no date from one that never ran: in both cases the date
// is empty.
struct Picked {
    bool done = false;
    std::optional<QDate> date;
};

// The range runs from 1 January 1920 to 31 December 2020 and the picker starts on 15 June 2000.
// The tests rely on those values: 2030 is out of range, 1/1/1920 is the first day allowed, and the
// focus test expects to open on the 15th.
AppDatePickerOptions birthDates() {
    return AppDatePickerOptions{QDate(1920, 1, 1), QDate(2020, 12, 31), QDate(2000, 6, 15), QStringLiteral("Data di nascita"), {}, {}};
}

TEST(DatePickerTypingTest, ATypedDateIsChosenInEachWritingAndEnterTakesIt) {
    // The day comes before the month, so 05/03 is 5 March, and eight digits without separators are
    // read the same way. The refused ones are a day that does not exist, a year past the range and
    // a two-digit year. That last one is also what 05/03/1990 looks like after eight keys, so
    // taking it early would jump to a wrong date halfway through typing. The last row proves the
    // lower bound is included.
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
        // Declared before the picker, so it is destroyed after it: the callback writes into this
        // object by reference.
        Picked picked;
        AppDatePicker picker(birthDates(), [&](std::optional<QDate> d) {
            picked.done = true;
            picked.date = d;
        });
        picker.show();
        QTest::keyClicks(&picker, QString::fromLatin1(c.typed));
        // The text is kept exactly as typed, refused dates included, so the user can still see and
        // correct it.
        EXPECT_EQ(picker.typed(), QString::fromLatin1(c.typed));
        EXPECT_EQ(picker.headline(), QString::fromLatin1(c.typed)) << "the headline shows what is typed";
        // A refused text leaves the selection on the starting date, so the month shown must be
        // June 2000 as well. For 5/3/1990 it is the month of 1 March 1990.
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
    // This is eleven keys: the final 1 finds the text already full and is dropped, so the date
    // stays 5 March 1991.
    QTest::keyClicks(&picker, QStringLiteral("05/03/19911"));
    EXPECT_EQ(picker.typed(), QStringLiteral("05/03/1991")) << "ten characters at most";
    EXPECT_EQ(picker.selected(), QDate(1991, 3, 5));
    // Backspace leaves 05/03/199, and the 2 completes it again as 05/03/1992. The selection has to
    // follow the edited text, not the first complete date.
    QTest::keyClick(&picker, Qt::Key_Backspace);
    QTest::keyClicks(&picker, QStringLiteral("2"));
    EXPECT_EQ(picker.selected(), QDate(1992, 3, 5));
    QTest::keyClick(&picker, Qt::Key_Right);
    EXPECT_TRUE(picker.typed().isEmpty());
    EXPECT_EQ(picker.selected(), QDate(1992, 3, 6)) << "the arrows work from the typed date";
    // Once the text is dropped the headline must stop showing it; otherwise it would still read
    // the 5th with the 6th chosen.
    EXPECT_NE(picker.headline(), QStringLiteral("05/03/1992"));
}

class DatePickerAccessTest : public ::testing::Test {
protected:
    // The items are looked up by their Italian names, so the language is fixed here. The setting
    // is shared by the whole process, so the former value is kept and put back, or later tests
    // would run in Italian.
    void SetUp() override {
        m_language = AppLang::language();
        AppLang::setLanguage(QStringLiteral("it"));
    }
    void TearDown() override { AppLang::setLanguage(m_language); }

    // Walks the children afresh on each call, because the items change with the month and the
    // mode. It returns null when nothing has that name, which the tests also use to prove that an
    // item is gone.
    static QAccessibleInterface* named(QAccessibleInterface* grid, const QString& name) {
        for (int i = 0; i < grid->childCount(); ++i)
            if (QAccessibleInterface* c = grid->child(i); c && c->text(QAccessible::Name) == name) return c;
        return nullptr;
    }
    // Returns every selected item, so comparing with a list of one also proves that the former
    // selection was cleared.
    static QStringList selectedNames(QAccessibleInterface* grid) {
        QStringList out;
        for (int i = 0; i < grid->childCount(); ++i)
            if (QAccessibleInterface* c = grid->child(i); c && c->state().selected) out << c->text(QAccessible::Name);
        return out;
    }
    // A failed assertion leaves only this helper, not the calling test, which goes on to its next
    // check. The press action must be offered before it is carried out, so a disabled item fails
    // here.
    static void press(QAccessibleInterface* item) {
        ASSERT_TRUE(item && item->actionInterface());
        ASSERT_TRUE(item->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        item->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    }

private:
    QString m_language;
};

TEST_F(DatePickerAccessTest, EachDayIsAnItemNamedByItsWholeDateThatTheKeyboardAndPressesMove) {
    // 15 June 2000 was a Thursday; the range ends on 20 June 2000.
    AppDatePickerOptions options{QDate(1999, 1, 1), QDate(2000, 6, 20), QDate(2000, 6, 15), QStringLiteral("Data di nascita"), {}, {}};
    std::optional<QDate> picked;
    AppDatePicker picker(options, [&](std::optional<QDate> d) { picked = d; });
    picker.show();
    // A widget has the focus only in an active window, so without this wait the focus checks
    // further down would fail for reasons outside the picker.
    picker.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&picker));
    picker.setFocus();
    ASSERT_TRUE(picker.hasFocus());
    QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(&picker);
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->role(), QAccessible::Table);
    EXPECT_EQ(grid->text(QAccessible::Name), QStringLiteral("Data di nascita"));
    int days = 0;
    // The month arrows and the year button are children too, so only cells are counted. All 30
    // days have one, including the ten after the range ends on the 20th, which are there but
    // disabled.
    for (int i = 0; i < grid->childCount(); ++i) days += grid->child(i)->role() == QAccessible::Cell;
    EXPECT_EQ(days, 30) << "one item for each day of June";

    // The last column covers both the disabled state and the press action, which must agree. The
    // 20th is still offered and the 21st is not. The next month is refused because all of July
    // lies past the end of the range, while May is inside it.
    struct Case {
        const char* name;
        QAccessible::Role role;
        bool offered;
    } cases[] = {
        {"giovedì 15 giugno 2000", QAccessible::Cell, true},
        {"giovedì 1 giugno 2000", QAccessible::Cell, true},
        {"martedì 20 giugno 2000", QAccessible::Cell, true},
        {"mercoledì 21 giugno 2000", QAccessible::Cell, false},
        {"Mese precedente", QAccessible::Button, true},
        {"Mese successivo", QAccessible::Button, false},
        {"giugno 2000, Scegli l'anno", QAccessible::Button, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QAccessibleInterface* item = named(grid, QString::fromUtf8(c.name));
        ASSERT_TRUE(item && item->isValid());
        EXPECT_EQ(item->role(), c.role);
        EXPECT_EQ(item->state().disabled, !c.offered);
        ASSERT_TRUE(item->actionInterface());
        EXPECT_EQ(item->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()), c.offered);
        // Items that are not offered need a place on the screen as well, so a screen reader can
        // still point at them.
        EXPECT_FALSE(item->rect().isEmpty());
    }
    QAccessibleInterface* fifteenth = named(grid, QString::fromUtf8("giovedì 15 giugno 2000"));
    // The drawn cell may have fractional edges, so it is widened to whole pixels, then moved to
    // screen coordinates, which is what accessible rectangles use.
    const QRect cell = picker.dayRect(QDate(2000, 6, 15)).toAlignedRect();
    EXPECT_EQ(fifteenth->rect(), QRect(picker.mapToGlobal(cell.topLeft()), cell.size())) << "the item is where the day is drawn";
    EXPECT_EQ(selectedNames(grid), QStringList{QString::fromUtf8("giovedì 15 giugno 2000")});
    EXPECT_TRUE(fifteenth->state().focused);
    // This compares pointers, so the picker has to hand out the same interface for a day whether
    // it is reached by name or by focus.
    EXPECT_EQ(grid->focusChild(), fifteenth) << "the screen reader is on the chosen day";

    // The keyboard moves the selection and the focus with it.
    QTest::keyClick(&picker, Qt::Key_Right);
    EXPECT_EQ(selectedNames(grid), QStringList{QString::fromUtf8("venerdì 16 giugno 2000")});
    // From the 16th a week down would be the 23rd, past the end, so the move stops at the 20th
    // instead of being refused.
    QTest::keyClick(&picker, Qt::Key_Down);
    EXPECT_EQ(selectedNames(grid), QStringList{QString::fromUtf8("martedì 20 giugno 2000")}) << "a week down stops at the last day";
    // A week up from the 20th, where the last move stopped, gives the 13th, not the 16th it came
    // from.
    QTest::keyClick(&picker, Qt::Key_Up);
    const QString ninth = QString::fromUtf8("martedì 13 giugno 2000");
    EXPECT_EQ(selectedNames(grid), QStringList{ninth});
    ASSERT_TRUE(grid->focusChild());
    EXPECT_EQ(grid->focusChild()->text(QAccessible::Name), ninth);

    // Presses choose a day, move a month, open the years and choose one.
    press(named(grid, QString::fromUtf8("sabato 3 giugno 2000")));
    EXPECT_EQ(picker.selected(), QDate(2000, 6, 3));
    // The arrow moves just the month shown. The chosen day stays 3 June, as the year step below
    // confirms.
    press(named(grid, QString::fromUtf8("Mese precedente")));
    EXPECT_EQ(picker.shownMonth(), QDate(2000, 5, 1));
    EXPECT_TRUE(named(grid, QString::fromUtf8("mercoledì 31 maggio 2000"))) << "the items follow the month shown";
    EXPECT_FALSE(named(grid, QString::fromUtf8("giovedì 15 giugno 2000")));
    // The button's name starts with the month shown, so it has to be looked up as May now, not
    // June.
    press(named(grid, QString::fromUtf8("maggio 2000, Scegli l'anno")));
    EXPECT_EQ(picker.mode(), AppDatePicker::Mode::years);
    // In the year grid the selected item is the year of the chosen date.
    EXPECT_EQ(selectedNames(grid), QStringList{QStringLiteral("2000")});
    press(named(grid, QStringLiteral("1999")));
    EXPECT_EQ(picker.mode(), AppDatePicker::Mode::days);
    // The new year is applied to the chosen date, 3 June 2000, not to May, the month that was on
    // show. The grid goes back to June along with it, since the selected day is found among its
    // items.
    EXPECT_EQ(picker.selected(), QDate(1999, 6, 3));
    EXPECT_EQ(selectedNames(grid), QStringList{QString::fromUtf8("giovedì 3 giugno 1999")});
    QTest::keyClick(&picker, Qt::Key_Return);
    EXPECT_EQ(picked, std::optional<QDate>(QDate(1999, 6, 3)));
}

class DatePickerFocusTest : public testsupport::OverlayWindowTest {
protected:
    void SetUp() override {
        m_language = AppLang::language();
        // The language is set before the base set-up and put back after the base tear-down, so the
        // window lives in Italian from start to end.
        AppLang::setLanguage(QStringLiteral("it"));
        OverlayWindowTest::SetUp();
    }
    void TearDown() override {
        OverlayWindowTest::TearDown();
        AppLang::setLanguage(m_language);
    }

private:
    QString m_language;
};

// Opened from a field's button, the picker has the keyboard at once: the
// chosen day is what a screen reader is on, the arrows move it, Return takes
// it and Escape closes; either way the focus goes back to the button, with
// its ring when the keyboard had brought it there.
TEST_F(DatePickerFocusTest, ThePickerTakesTheKeyboardWhenItOpensAndGivesItBackWhenItCloses) {
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), testsupport::kWaitMs));
    // This button comes first in the tab order, as it is created first, so one Tab from it moves
    // the focus to the opener by keyboard.
    auto* before = new QPushButton(QStringLiteral("Nome"), window.get());
    before->setGeometry(20, 20, 160, 32);
    // Its own action is empty: the test opens the picker directly and uses the button only as the
    // place the focus leaves and returns to.
    auto* opener = new AppActionButton(QStringLiteral("Data di nascita"), [] {}, AppActionVariant::neutral, window.get());
    opener->setGeometry(20, 70, 160, 32);
    before->show();
    opener->show();
    struct Case {
        const char* how;
        Qt::Key key;
        std::optional<QDate> picked;
    } cases[] = {
        {"Return takes the day moved to", Qt::Key_Return, QDate(2000, 6, 16)},
        {"Escape closes without a date", Qt::Key_Escape, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // Each turn starts again from here, because the focus has to reach the opener through a
        // real Tab key. Setting it in code would not show that a ring the keyboard brought is
        // restored.
        before->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(before, Qt::Key_Tab);
        ASSERT_TRUE(opener->hasFocus());
        // There are two levels of optional here: the outer one says that an answer came, the inner
        // one whether it holds a date. Escape must give an answer with no date, which differs from
        // no answer at all.
        testsupport::Pending<std::optional<QDate>> picked;
        testsupport::start(showAppDatePicker(opener, birthDates()), picked);
        settle();
        auto* picker = find<AppDatePicker>(QStringLiteral("appDatePicker"));
        ASSERT_TRUE(picker);
        EXPECT_EQ(QApplication::focusWidget(), picker) << "the picker has the keyboard as it opens";
        QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(picker);
        ASSERT_TRUE(grid);
        EXPECT_TRUE(grid->state().focused);
        ASSERT_TRUE(grid->focusChild());
        EXPECT_EQ(grid->focusChild()->text(QAccessible::Name), QString::fromUtf8("giovedì 15 giugno 2000"));

        // The key goes to whatever has the focus, not to the picker by name, so it proves that a
        // user's key press would arrive there.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        EXPECT_EQ(picker->selected(), QDate(2000, 6, 16)) << "the arrows work at once";
        // This key closes the picker, so neither the picker nor its accessible interface is used
        // after it.
        QTest::keyClick(QApplication::focusWidget(), c.key);
        // The answer may come after the key has been handled, so the test waits for it instead of
        // reading it at once.
        ASSERT_TRUE(testsupport::waitUntil([&] { return picked.done; }));
        ASSERT_TRUE(picked.value.has_value());
        EXPECT_EQ(*picked.value, c.picked);
        settle();
        // Nothing may be left open, since the second case opens its picker over the same window
        // and finds it by the same name.
        EXPECT_TRUE(OverlayHost::of(window.get())->entries().isEmpty());
        EXPECT_EQ(QApplication::focusWidget(), opener) << "the focus goes back to the button that opened it";
        EXPECT_TRUE(focus_ring::visible(opener)) << "with the ring the keyboard had given it";
    }
}

}  // namespace date_picker_test
