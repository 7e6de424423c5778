/*
 * Checks that Shift+R refreshes a page unless the keyboard is in a field that takes text. The
 * fixture wraps a page of four widgets in the shortcut and counts its callbacks, and each test
 * sends keys to one of the widgets and reads the count.
 */
#include "widgets/refresh_shortcut.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

class RefreshShortcutTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto* page = new QWidget;
        auto* column = new QVBoxLayout(page);
        line = new QLineEdit(page);
        plain = new QPlainTextEdit(page);
        spin = new QSpinBox(page);
        button = new QPushButton(QStringLiteral("ok"), page);
        button->setFocusPolicy(Qt::StrongFocus);
        for (QWidget* w : {static_cast<QWidget*>(line), static_cast<QWidget*>(plain), static_cast<QWidget*>(spin),
                           static_cast<QWidget*>(button)})
            column->addWidget(w);
        // The callback touches only the counter, so refreshes is the number of times the shortcut
        // fired.
        shortcut = std::make_unique<RefreshShortcut>([this] { ++refreshes; }, page);
        shortcut->show();
        // Keyboard focus follows the active window, so the window is activated before a test gives
        // focus to a widget in it.
        shortcut->activateWindow();
    }
    void press(QWidget* target, Qt::KeyboardModifiers mods, bool autoRepeat = false) {
        target->setFocus();
        QTest::sendKeyEvent(QTest::KeyAction::Press, target, Qt::Key_R, mods & Qt::ShiftModifier ? 'R' : 'r', mods);
        if (autoRepeat) {
            // QTest has no way to mark a key event as a repeat, so it is built by hand; the last
            // argument sets the auto-repeat flag.
            QKeyEvent repeat(QEvent::KeyPress, Qt::Key_R, mods, QStringLiteral("R"), true);
            QApplication::sendEvent(target, &repeat);
        }
        QTest::sendKeyEvent(QTest::KeyAction::Release, target, Qt::Key_R, mods & Qt::ShiftModifier ? 'R' : 'r', mods);
    }
    std::unique_ptr<RefreshShortcut> shortcut;
    QLineEdit* line = nullptr;
    QPlainTextEdit* plain = nullptr;
    QSpinBox* spin = nullptr;
    QPushButton* button = nullptr;
    int refreshes = 0;
};

TEST_F(RefreshShortcutTest, ShiftRInTextFieldsTypesACapitalR) {
    press(line, Qt::ShiftModifier);
    press(plain, Qt::ShiftModifier);
    EXPECT_EQ(line->text(), QStringLiteral("R"));
    EXPECT_EQ(plain->toPlainText(), QStringLiteral("R"));
    // A spin box takes no letters, so there is no text to compare; only the absence of a refresh
    // matters.
    press(spin, Qt::ShiftModifier);
    EXPECT_EQ(refreshes, 0);
}

TEST_F(RefreshShortcutTest, ShiftROutsideTextFieldsRefreshesAndRepeats) {
    press(button, Qt::ShiftModifier);
    EXPECT_EQ(refreshes, 1);
    press(button, Qt::ShiftModifier, /*autoRepeat=*/true);
    // One from the first call, then one for the press and one for its repeat in the second: 1 + 2
    // = 3.
    EXPECT_EQ(refreshes, 3);
    EXPECT_TRUE(line->text().isEmpty());
}

TEST_F(RefreshShortcutTest, OtherModifiersAreNotTheShortcut) {
    // Shift must be the only modifier: three rows add another key to it, and the last has none.
    const Qt::KeyboardModifiers others[] = {Qt::ControlModifier | Qt::ShiftModifier, Qt::AltModifier | Qt::ShiftModifier,
                                            Qt::MetaModifier | Qt::ShiftModifier, Qt::NoModifier};
    for (Qt::KeyboardModifiers mods : others) {
        SCOPED_TRACE(int(mods));
        press(button, mods);
    }
    EXPECT_EQ(refreshes, 0);
}

TEST(RefreshShortcutOutside, KeysOutsideTheWrappedTreeAreIgnored) {
    int refreshes = 0;
    RefreshShortcut shortcut([&refreshes] { ++refreshes; }, new QWidget);
    // A window of its own, with no parent in the wrapped tree, so its keys must not reach the
    // callback.
    QPushButton elsewhere(QStringLiteral("elsewhere"));
    elsewhere.show();
    QTest::keyClick(&elsewhere, Qt::Key_R, Qt::ShiftModifier);
    EXPECT_EQ(refreshes, 0);
}

}  // namespace
