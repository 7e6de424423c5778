// The caret at rest (widgets/caret_rest): after the rest time without input
// the focused field's caret stops blinking (the program's flash time is 0,
// so Qt runs no blink timer), and a key or a click lets it blink again.

#include "widgets/caret_rest.h"

#include "widgets/overlay_fixture.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QStyleHints>
#include <QVBoxLayout>

namespace caret_rest_test {

class CaretRestTest : public testsupport::OverlayWindowTest {
protected:
    void SetUp() override {
        OverlayWindowTest::SetUp();
        m_flashBefore = QGuiApplication::styleHints()->cursorFlashTime();
        QGuiApplication::styleHints()->setCursorFlashTime(1000);
        auto* column = new QVBoxLayout(window.get());
        field = new QLineEdit;
        column->addWidget(field);
        settle();
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        field->setFocus(Qt::OtherFocusReason);
        caret_rest::install();
    }
    void TearDown() override {
        // Any input wakes the caret; the flash time the program had comes back.
        QTest::keyClick(field, Qt::Key_Shift);
        QGuiApplication::styleHints()->setCursorFlashTime(m_flashBefore);
        OverlayWindowTest::TearDown();
    }
    int flashTime() const { return QGuiApplication::styleHints()->cursorFlashTime(); }
    QLineEdit* field = nullptr;

private:
    int m_flashBefore = 0;
};

TEST_F(CaretRestTest, TheCaretRestsWhenNobodyTypesAndBlinksAgainAtTheNextInput) {
    // A key starts the rest time on this test's clock.
    QTest::keyClick(field, Qt::Key_A);
    EXPECT_EQ(field->text(), QStringLiteral("a"));
    clock.advance(caret_rest::kCaretRestMs - 100);
    settle();
    EXPECT_FALSE(caret_rest::resting());
    EXPECT_EQ(flashTime(), 1000) << "rested before its time";
    clock.advance(200);
    settle();
    EXPECT_TRUE(caret_rest::resting());
    EXPECT_EQ(flashTime(), 0) << "the caret still blinks in an idle window";

    // A key: it blinks again, and a key later starts the rest time anew.
    QTest::keyClick(field, Qt::Key_B);
    EXPECT_FALSE(caret_rest::resting());
    EXPECT_EQ(flashTime(), 1000);
    EXPECT_EQ(field->text(), QStringLiteral("ab")) << "the waking key is typed";
    clock.advance(caret_rest::kCaretRestMs / 2);
    QTest::keyClick(field, Qt::Key_C);
    clock.advance(caret_rest::kCaretRestMs / 2 + 100);
    settle();
    EXPECT_EQ(flashTime(), 1000) << "the rest time did not start again at the key";
    clock.advance(caret_rest::kCaretRestMs);
    settle();
    EXPECT_EQ(flashTime(), 0);

    // A click wakes it too.
    clickOn(field);
    EXPECT_EQ(flashTime(), 1000);
}

// A new window installs it again (a test program makes one per test, each
// with a clock of its own): the rest time starts on the clock in use then,
// with no input at all.
TEST_F(CaretRestTest, ANewWindowStartsTheRestTimeOnTheClockInUse) {
    {
        core::VirtualClock earlier;
        core::Clock::setInstance(&earlier);
        caret_rest::install();
        core::Clock::setInstance(&clock);
    }
    caret_rest::install();
    clock.advance(caret_rest::kCaretRestMs + 100);
    settle();
    EXPECT_TRUE(caret_rest::resting()) << "the rest time ran on a clock that was gone";
    EXPECT_EQ(flashTime(), 0);
}

}  // namespace caret_rest_test
