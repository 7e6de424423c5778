// The comment composer's keys as real key and input-method events on a
// shown window against the demo backend: Enter sends a text that is not
// empty and makes no line; Shift and Alt make a line; Control changes
// nothing; a send under way, a dead key, an input method composing and the
// mention suggestions keep Enter from sending.

#include "widgets/account_sheets_fixture.h"

#include "widgets/community/comment_composer.h"
#include "widgets/community/mention_autocomplete_field.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <gtest/gtest.h>

using testsupport::waitUntil;
using testsupport::waitUntilAdvancing;

namespace {

class CommentComposerKeysTest : public testsupport::AccountSheetsTest {
protected:
    void SetUp() override {
        AccountSheetsTest::SetUp();
        ASSERT_TRUE(session->signIn(QStringLiteral("demo.client")));
        CommentComposer::Callbacks callbacks;
        callbacks.onSend = [this] { ++sends; };
        composer = new CommentComposer(c(), callbacks, 280, window.get());
        composer->setGeometry(20, 300, 520, 80);
        composer->show();
        composer->field()->setFocus();
        settle();
    }
    MentionAutocompleteField* field() { return composer->field(); }
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = {}) { QTest::keyClick(field(), k, modifiers); }
    // A dead key as the keyboard sends it: no text, its key code (QTest has no letter for it).
    void deadKey(Qt::Key k) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, QString());
        QCoreApplication::sendEvent(field(), &press);
        QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, QString());
        QCoreApplication::sendEvent(field(), &release);
    }
    // An input method's event: a character being composed, or the one it commits.
    void inputMethod(const QString& preedit, const QString& commit) {
        QInputMethodEvent e(preedit, {});
        if (!commit.isEmpty()) e.setCommitString(commit);
        QCoreApplication::sendEvent(field(), &e);
    }
    CommentComposer* composer = nullptr;
    int sends = 0;
};

}  // namespace

TEST_F(CommentComposerKeysTest, EnterSendsOnlyWhenNothingElseWantsIt) {
    const struct {
        const char* what;
        QString text;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool sending;
        bool sends;
        QString after;  // the field's text after the key
    } cases[] = {
        {"Enter", "Ciao", Qt::Key_Return, {}, false, true, "Ciao"},
        {"the keypad's Enter", "Ciao", Qt::Key_Enter, Qt::KeypadModifier, false, true, "Ciao"},
        {"Control+Enter", "Ciao", Qt::Key_Return, Qt::ControlModifier, false, true, "Ciao"},
        {"Shift+Enter", "Ciao", Qt::Key_Return, Qt::ShiftModifier, false, false, "Ciao\n"},
        {"Alt+Enter", "Ciao", Qt::Key_Return, Qt::AltModifier, false, false, "Ciao\n"},
        {"an empty field", "", Qt::Key_Return, {}, false, false, ""},
        {"blanks only", "   ", Qt::Key_Return, {}, false, false, "   "},
        {"while a send is under way", "Ciao", Qt::Key_Return, {}, true, false, "Ciao"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        composer->setText(c.text);
        field()->moveCursor(QTextCursor::End);
        composer->setSending(c.sending);
        sends = 0;
        key(c.key, c.modifiers);
        EXPECT_EQ(sends, c.sends ? 1 : 0);
        EXPECT_EQ(composer->text(), c.after);
        composer->setSending(false);
    }

    // A dead key waits for its letter: Enter confirms the accent alone and sends nothing.
    composer->setText(QStringLiteral("Perch"));
    field()->moveCursor(QTextCursor::End);
    sends = 0;
    deadKey(Qt::Key_Dead_Acute);
    key(Qt::Key_Return);
    EXPECT_EQ(sends, 0);
    EXPECT_EQ(composer->text(), QString::fromUtf8("Perch´"));
    // With its letter it makes one character; then Enter sends.
    composer->setText(QStringLiteral("Perch"));
    field()->moveCursor(QTextCursor::End);
    deadKey(Qt::Key_Dead_Acute);
    QTest::keyClick(field(), 'e');
    EXPECT_EQ(composer->text(), QString::fromUtf8("Perché"));
    key(Qt::Key_Return);
    EXPECT_EQ(sends, 1);

    // An input method composing: Enter belongs to it; once it commits, Enter sends.
    composer->setText(QStringLiteral("Grazie "));
    field()->moveCursor(QTextCursor::End);
    sends = 0;
    inputMethod(QStringLiteral("ka"), QString());
    key(Qt::Key_Return);
    EXPECT_EQ(sends, 0) << "Enter while a character is composed";
    inputMethod(QString(), QString::fromUtf8("か"));
    EXPECT_TRUE(composer->text().contains(QString::fromUtf8("か")));
    composer->setText(QString::fromUtf8("Grazie か"));
    field()->moveCursor(QTextCursor::End);
    key(Qt::Key_Return);
    EXPECT_EQ(sends, 1);

    // The mention suggestions showing: Enter is theirs.
    composer->clear();
    QTest::keyClicks(field(), QStringLiteral("Brava @ma"));
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return field()->suggestionsShown(); }));
    sends = 0;
    key(Qt::Key_Return);
    EXPECT_EQ(sends, 0);
}
