// The desk's two guards before money or a client goes: the hand
// confirmation ("45,00 €" as the amount, the "Cliente" row only with a name,
// closed only by its two answers) and the removal that wants the client's
// name typed (any case, blanks around it, Enter only on a match).

#include "widgets/desk_prompts.h"

#include "widgets/desk/desk_sheets_fixture.h"

#include <QLineEdit>
#include <QTest>

namespace desk_prompts_test {

using testsupport::Pending;
using testsupport::start;
using testsupport::waitUntil;

// Opens each prompt as a pending coroutine, works it with real key and mouse events, and checks
// both whether it has answered and what. An answer that is not done yet is as much a result here
// as true or false. Every pass of a loop ends its own prompt before the next one opens, so the
// lookups by name find one prompt only.
class DeskPromptsTest : public testsupport::DeskSheetsTest {};

TEST_F(DeskPromptsTest, TheHandConfirmationShowsTheAmountAndAnswersOnlyByItsButtons) {
    // The pass without a client answers yes and the one with a name answers no, so both buttons
    // are covered. The amount is given in cents: 4500 is shown as "45,00 €".
    for (const QString& client : {QString(), QStringLiteral("Giulia Bianchi")}) {
        Pending<bool> answer;
        start(showManualPaymentConfirmation(window.get(), client, QStringLiteral("Ingresso giornaliero"), QStringLiteral("Contanti"), 4500),
              answer);
        ASSERT_TRUE(waitShown<KitPressable>(QStringLiteral("manualPaymentYes")));
        EXPECT_EQ(shownText(QStringLiteral("manualPaymentAmount")), QString::fromUtf8("45,00 €"));
        EXPECT_EQ(shown<QWidget>(QStringLiteral("manualPaymentClient")) != nullptr, !client.isEmpty()) << client.toStdString();
        shot(client.isEmpty() ? QStringLiteral("desk-manual-confirmation") : QStringLiteral("desk-manual-confirmation-client"));
        // A tap beside the sheet and Escape leave it there.
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, QPoint(4, 4));
        QTest::keyClick(shown<QWidget>(QStringLiteral("manualPaymentConfirmation")), Qt::Key_Escape);
        settle();
        EXPECT_FALSE(answer.done);
        ASSERT_TRUE(shown<KitPressable>(QStringLiteral("manualPaymentYes")));
        press(client.isEmpty() ? QStringLiteral("manualPaymentYes") : QStringLiteral("manualPaymentNo"));
        ASSERT_TRUE(waitUntil([&] { return answer.done; }));
        // Compared as an optional, so an explicit no differs from a prompt that ended without a
        // value.
        EXPECT_EQ(answer.value, std::optional<bool>(client.isEmpty()));
    }
}

TEST_F(DeskPromptsTest, TheRemovalWantsTheNameInAnyCaseAndEnterOnlyOnAMatch) {
    struct Case {
        const char* name;
        const char* typed;
        bool removes;
    };
    // "giulia" is only a part of the name and "Giulia Bianchini" has one letter too many, so
    // neither a prefix nor a longer text may match. The second case mixes the case and adds
    // blanks.
    for (const Case& c : {Case{"Giulia Bianchi", "giulia", false}, Case{"Giulia Bianchi", "  giulia BIANCHI  ", true},
                          Case{"il cliente", "Il Cliente", true}, Case{"Giulia Bianchi", "Giulia Bianchini", false}}) {
        Pending<bool> answer;
        start(showRemoveClientDialog(window.get(), QString::fromUtf8(c.name)), answer);
        auto* field = waitShown<QLineEdit>(QStringLiteral("removeClientName")) ? shown<QLineEdit>(QStringLiteral("removeClientName")) : nullptr;
        ASSERT_TRUE(field);
        settle();
        EXPECT_TRUE(field->hasFocus()) << "focused on opening";
        QTest::keyClicks(field, QString::fromUtf8(c.typed));
        // The button is checked before Enter is pressed, so the two ways to confirm are held to
        // the same match.
        EXPECT_EQ(shown(QStringLiteral("removeClientConfirm"))->isActive(), c.removes) << c.typed;
        QTest::keyClick(field, Qt::Key_Return);
        settle();
        if (c.removes) {
            ASSERT_TRUE(waitUntil([&] { return answer.done; })) << c.typed;
            EXPECT_EQ(answer.value, std::optional<bool>(true));
        } else {
            EXPECT_FALSE(answer.done) << "Enter does nothing without a match: " << c.typed;
            // The dialog is still open after the refused Enter; Cancel ends it with false, so the
            // next pass starts without it.
            press(QStringLiteral("removeClientCancel"));
            ASSERT_TRUE(waitUntil([&] { return answer.done; }));
            EXPECT_EQ(answer.value, std::optional<bool>(false));
        }
    }
}

}  // namespace desk_prompts_test
