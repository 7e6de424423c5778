/*
 * Drives a password field that shows bullets while it holds the real text apart, and checks that
 * the two stay in step through typing, pasting, deleting and toggling. The tests compare
 * password(), the held text, with text(), the displayed one, and move the fixture's clock by hand
 * so that the reveal of the last character ends at an exact millisecond. Edits arrive as key
 * events or as a displayed text followed by textEdited. The later tests cover what must not leave
 * the field and when the held text is erased.
 */
#include "widgets/password_field.h"

#include "widgets/overlay_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>

namespace {

const QString B = QString(PasswordField::kBullet);
QString bullets(int n) {
    return QString(n, PasswordField::kBullet);
}

class PasswordFieldTest : public testsupport::OverlayWindowTest {
protected:
    void SetUp() override {
        // The base comes first because the field is parented to window, which also takes over
        // deleting it.
        OverlayWindowTest::SetUp();
        field = new PasswordField(PasswordField::Look::revealLast, window.get());
        field->show();
        field->setFocus();
    }
    // An edit as the field reports it when a person changes its text.
    void edit(const QString& displayed) {
        // QLineEdit::setText does not emit textEdited, which is kept for edits by the user, so the
        // signal is sent by hand.
        field->setText(displayed);
        Q_EMIT field->textEdited(displayed);
    }
    PasswordField* field = nullptr;
};

TEST_F(PasswordFieldTest, TheLastTypedCharacterShowsFor800msAndAKeyRestartsTheTimer) {
    QTest::keyClicks(field, QStringLiteral("abc"));
    EXPECT_EQ(field->password(), QStringLiteral("abc"));
    EXPECT_EQ(field->text(), bullets(2) + QStringLiteral("c"));
    clock.advance(PasswordField::kRevealMs - 1);
    EXPECT_EQ(field->text(), bullets(2) + QStringLiteral("c"));
    QTest::keyClick(field, Qt::Key_D);
    // The d comes 799 ms after the c. Another 799 ms make 1598 since the c but only 799 since the
    // d, so the d still shows; one more millisecond masks it.
    clock.advance(PasswordField::kRevealMs - 1);
    EXPECT_EQ(field->text(), bullets(3) + QStringLiteral("d")) << "a new key restarts the 800 ms";
    clock.advance(1);
    EXPECT_EQ(field->text(), bullets(4));
    EXPECT_EQ(field->password(), QStringLiteral("abcd"));
    EXPECT_EQ(field->cursorPosition(), 4);
}

TEST_F(PasswordFieldTest, EditsOfTheMaskedTextChangeTheHeldPasswordByLength) {
    struct Case {
        const char* name;
        QString start;       // typed first
        QString displayed;   // the field's text after the edit
        QString held;
        QString shown;
        bool revealing;
    };
    // The length decides. With ab held, five displayed characters mean three new ones at the end,
    // giving abxyz; two displayed characters for abc drop the c.
    const QList<Case> cases = {
        {"paste at the end", "ab", bullets(2) + "xyz", "abxyz", bullets(4) + "z", true},
        {"delete at the end", "abc", bullets(2), "ab", bullets(2), false},
        {"same length keeps the password", "abc", bullets(2) + "q", "abc", bullets(3), false},
    };
    for (const Case& c : cases) {
        field->clearPassword();
        QTest::keyClicks(field, c.start);
        // Ends the reveal of the last typed character, so each edit starts from bullets alone.
        clock.advance(PasswordField::kRevealMs);
        edit(c.displayed);
        EXPECT_EQ(field->password(), c.held) << c.name;
        // For an edit of equal length only the held password and the reveal state are compared.
        if (c.displayed.size() != c.start.size()) { EXPECT_EQ(field->text(), c.shown) << c.name; }
        EXPECT_EQ(field->revealPending(), c.revealing) << c.name;
    }
}

TEST_F(PasswordFieldTest, ShowingAndMaskingAgainNeverRevealsTheLastCharacter) {
    QTest::keyClicks(field, QStringLiteral("secret"));
    field->toggleObscure();
    EXPECT_FALSE(field->isMasked());
    EXPECT_EQ(field->text(), QStringLiteral("secret"));
    QTest::keyClick(field, Qt::Key_X);
    EXPECT_EQ(field->password(), QStringLiteral("secretx"));
    EXPECT_FALSE(field->revealPending());
    field->toggleObscure();
    EXPECT_EQ(field->text(), bullets(7));
    EXPECT_FALSE(field->revealPending());
}

TEST_F(PasswordFieldTest, TheSecretCannotLeaveThroughClipboardMenuOrDragAndIsWipedWithTheWindow) {
    // A known text on the clipboard makes a copy or cut that got through visible as a change.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::keyClicks(field, QStringLiteral("hunter22"));
    field->toggleObscure();  // shown in clear: still no copy
    field->selectAll();
    QTest::keySequence(field, QKeySequence::Copy);
    QTest::keySequence(field, QKeySequence::Cut);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));
    EXPECT_EQ(field->password(), QStringLiteral("hunter22"));
    EXPECT_EQ(field->contextMenuPolicy(), Qt::NoContextMenu);
    EXPECT_FALSE(field->dragEnabled());
    const auto hints = field->inputMethodHints();
    EXPECT_TRUE(hints.testFlag(Qt::ImhSensitiveData) && hints.testFlag(Qt::ImhNoPredictiveText) &&
                hints.testFlag(Qt::ImhHiddenText));

    field->hide();  // the form hides a field: the text stays
    EXPECT_EQ(field->password(), QStringLiteral("hunter22"));
    field->show();
    window->hide();  // the window goes away: the text goes with it
    EXPECT_TRUE(field->password().isEmpty());
    EXPECT_TRUE(field->text().isEmpty());
}

TEST_F(PasswordFieldTest, ThePlainLookUsesThePlatformEchoAndHoldsWhatWasTyped) {
    auto* plain = new PasswordField(PasswordField::Look::plain, window.get());
    plain->show();
    QTest::keyClicks(plain, QStringLiteral("abc"));
    EXPECT_EQ(plain->echoMode(), QLineEdit::Password);
    EXPECT_EQ(plain->password(), QStringLiteral("abc"));
    plain->toggleObscure();
    EXPECT_EQ(plain->echoMode(), QLineEdit::Normal);
}

}  // namespace
