// The feedback sheet and the language sheet against the demo backend.

#include "widgets/account/feedback_sheet.h"
#include "widgets/account/language_sheet.h"

#include "widgets/account_sheets_fixture.h"
#include "core/prefs.h"
#include "l10n/app_lang.h"
#include "providers/session_providers.h"

#include <QPlainTextEdit>

using testsupport::Pending;
using testsupport::start;
using testsupport::waitUntil;

namespace {

const QString kFeedback = QStringLiteral("/api/feedback");

// Every test starts signed in as demo.client, with the window and backend of the shared fixture.
class FeedbackSheetTest : public testsupport::AccountSheetsTest {
protected:
    void SetUp() override {
        // The base must run first, since the session used on the next line comes from it.
        AccountSheetsTest::SetUp();
        ASSERT_TRUE(session->signIn(QStringLiteral("demo.client")));
    }
    // Returns the shown sheet, or null if it did not appear, so callers assert on it. The pointer
    // is good only while the sheet is open; closed.done tells when it no longer is.
    FeedbackSheet* open(Pending<bool>& closed) {
        start([](QWidget* w, core::ProviderContainer* c) -> QCoro::Task<bool> {
            co_await showFeedbackSheet(w, *c);
            co_return true;
        }(window.get(), &c()),
              closed);
        settle();
        return shown<FeedbackSheet>(QStringLiteral("FeedbackSheet"));
    }
};

TEST_F(FeedbackSheetTest, ABlankMessageIsRefusedAndTheDefaultKindIsBug) {
    Pending<bool> closed;
    FeedbackSheet* sheet = open(closed);
    ASSERT_NE(sheet, nullptr);
    shot(QStringLiteral("feedback-sheet"));
    // Three spaces are not empty, so this proves that the check looks at the trimmed text. No
    // request may leave.
    QTest::keyClicks(sheet->messageField(), QStringLiteral("   "));
    press(QStringLiteral("feedbackSend"));
    EXPECT_EQ(toastText(), QStringLiteral("Scrivi un messaggio prima di inviare."));
    EXPECT_EQ(backend.count(QStringLiteral("POST"), kFeedback), 0);

    // The three spaces are still in the field, so the text now has blanks at both ends; the
    // message sent below has neither.
    QTest::keyClicks(sheet->messageField(), QStringLiteral("Il timer di recupero si ferma  "));
    press(QStringLiteral("feedbackSend"));
    ASSERT_TRUE(waitUntil([&] { return closed.done; }));
    const auto sent = backend.requests(QStringLiteral("POST"), kFeedback);
    ASSERT_EQ(sent.size(), 1);
    // The whole object is compared, so an extra or missing field fails too. The kind was never
    // chosen, which makes "bug" the default.
    EXPECT_EQ(sent.first().jsonObject(),
              (QJsonObject{{"type", "bug"}, {"message", "Il timer di recupero si ferma"}, {"platform", "macos"}}));
    EXPECT_EQ(toastText(), QStringLiteral("Grazie! Il tuo feedback è stato inviato."));
}

TEST_F(FeedbackSheetTest, AFailureKeepsTheSheetTheTextAndTheKind) {
    Pending<bool> closed;
    FeedbackSheet* sheet = open(closed);
    ASSERT_NE(sheet, nullptr);
    press(QStringLiteral("feedbackKind_question"));
    EXPECT_EQ(sheet->kind(), QStringLiteral("question"));
    QTest::keyClicks(sheet->messageField(), QStringLiteral("Come cambio palestra?"));
    struct Case {
        fake::Reply reply;
        QString toast;
    };
    // A reason given by the server is shown word for word; a dropped connection has none and gets
    // the general sentence.
    const Case cases[] = {
        {fake::Reply::detail(429, QStringLiteral("Troppi messaggi, riprova più tardi")), QStringLiteral("Troppi messaggi, riprova più tardi")},
        {fake::Reply::dropped(), QStringLiteral("Errore invio feedback")},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.toast.toStdString());
        fake::Reply held = cs.reply;
        backend.script(QStringLiteral("POST"), kFeedback, held.heldBack(), 1);
        press(QStringLiteral("feedbackSend"));
        // Checked while the reply is held back, so the sending state cannot have ended yet.
        EXPECT_TRUE(sheet->isSending());
        ASSERT_TRUE(waitUntil([&] { return backend.heldCount() == 1; })) << "the message is in";
        backend.releaseHeld();
        ASSERT_TRUE(waitToast(cs.toast)) << toastText().toStdString();
        settle();
        EXPECT_FALSE(closed.done);
        // The flag must fall after a failure, otherwise the second round could not send again from
        // the same sheet.
        EXPECT_FALSE(sheet->isSending());
        EXPECT_EQ(sheet->kind(), QStringLiteral("question"));
        EXPECT_EQ(sheet->messageField()->toPlainText(), QStringLiteral("Come cambio palestra?"));
    }
    EXPECT_EQ(backend.requests(QStringLiteral("POST"), kFeedback).last().jsonObject().value("type"), "question");
    closeWindow();  // the open sheet goes before the value its task writes to
}

TEST_F(FeedbackSheetTest, AtMost5000CharactersAreTakenAndSent) {
    Pending<bool> closed;
    FeedbackSheet* sheet = open(closed);
    ASSERT_NE(sheet, nullptr);
    // Setting the text and typing are two ways into the field, and both must respect the limit:
    // 5003 characters are cut to 5000, then the three typed ones are dropped.
    sheet->messageField()->setPlainText(QString(5003, QLatin1Char('a')));
    EXPECT_EQ(sheet->messageField()->toPlainText().size(), FeedbackSheet::kMaxLength);
    QTest::keyClicks(sheet->messageField(), QStringLiteral("bcd"));
    EXPECT_EQ(sheet->messageField()->toPlainText().size(), FeedbackSheet::kMaxLength);
    EXPECT_EQ(shownText(QStringLiteral("feedbackCounter")), QStringLiteral("5000/5000"));
    press(QStringLiteral("feedbackSend"));
    ASSERT_TRUE(waitUntil([&] { return closed.done; }));
    EXPECT_EQ(backend.requests(QStringLiteral("POST"), kFeedback).first().jsonObject().value("message").toString().size(), 5000);
}

class LanguageSheetTest : public testsupport::AccountSheetsTest {
protected:
    // Language and role are process-wide, so they are reset here or the next test would expect
    // Italian texts and find English.
    void TearDown() override {
        AppLang::setLanguage(QStringLiteral("it"));
        AppLang::setRoleSilently(QString());
        AccountSheetsTest::TearDown();
    }
    core::Prefs& prefs() { return *c().read(prefsProvider); }
    void open(Pending<bool>& closed) {
        start([](QWidget* w, core::Prefs* p) -> QCoro::Task<bool> {
            co_await showLanguageSheet(w, *p);
            co_return true;
        }(window.get(), &prefs()),
              closed);
        ASSERT_TRUE(waitShown<QWidget>(QStringLiteral("languageSheet")));
    }
    // A row that is not shown counts as not current, so a false result alone does not prove that
    // the row exists.
    bool current(const QString& code) const {
        QWidget* row = shown<QWidget>(QStringLiteral("languageRow_") + code);
        return row && row->property("current").toBool();
    }
};

TEST_F(LanguageSheetTest, ChoosingARowStoresItForEveryRoleButOnlyClientsAndTrainersSeeEnglish) {
    struct Case {
        const char* role;
        bool english;
    };
    // The stored choice and the language shown are separate: for staff and owner "en" is saved
    // while isEnglish() stays false.
    for (const Case cs : {Case{"client", true}, Case{"trainer", true}, Case{"staff", false}, Case{"owner", false}}) {
        SCOPED_TRACE(cs.role);
        // The previous round ended with English chosen, so each round goes back to Italian before
        // its role is set.
        AppLang::setLanguage(QStringLiteral("it"));
        AppLang::setRole(QString::fromLatin1(cs.role));
        Pending<bool> closed;
        open(closed);
        EXPECT_TRUE(current(QStringLiteral("it")));
        EXPECT_FALSE(current(QStringLiteral("en")));
        // Read after the language and role are set, so any ticks from that setup are left out of
        // the count.
        const int ticks = AppLang::tick().value();
        press(QStringLiteral("languageRow_en"));
        ASSERT_TRUE(waitUntil([&] { return closed.done; }));
        EXPECT_EQ(prefs().getString(AppLang::prefsKey()), QStringLiteral("en"));
        EXPECT_EQ(AppLang::isEnglish(), cs.english);
        // One tick is expected for every role, even where the visible language does not change.
        EXPECT_EQ(AppLang::tick().value(), ticks + 1);
        // Open again: English is the current row (also where Italian stays shown).
        Pending<bool> again;
        // Uses its own Pending, because the first one is already done and would end the wait at
        // once.
        open(again);
        EXPECT_TRUE(current(QStringLiteral("en")));
        if (cs.english) shot(QStringLiteral("language-sheet-en"));
        press(QStringLiteral("languageRow_en"));
        ASSERT_TRUE(waitUntil([&] { return again.done; }));
        EXPECT_EQ(AppLang::tick().value(), ticks + 1) << "the current row only closes the sheet";
    }
}

}  // namespace
