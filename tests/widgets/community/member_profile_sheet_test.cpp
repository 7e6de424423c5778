// A gym member's profile sheet over the demo backend: the friendship button
// through its states with the requests it sends, the friend's progress tabs,
// and the pure pieces (week dots, weight bars, health colours, date labels).

#include "widgets/account_sheets_fixture.h"
#include "core/provider_container.h"
#include "providers/client_service_provider.h"
#include "services/client_service.h"
#include "widgets/community/member_profile_sheet.h"

#include <QJsonArray>
#include <QLabel>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

namespace testsupport {

// Opens a member's profile as the demo client and follows the friendship status as the button is
// pressed, comparing the status, the button's label and the requests sent. The fixture's open()
// fetches the profile first and hands the record to the sheet, so the starting status depends on
// which member is asked for. Progress is loaded by the sheet afterwards and has to be waited for.
// The last test calls the small calculating functions directly, with no window or backend.
class MemberProfileSheetTest : public AccountSheetsTest {
protected:
    // The sheet goes before its parent window, and held answers are released before either, so
    // nothing is left waiting when the base fixture ends.
    void TearDown() override {
        backend.releaseHeld();
        delete sheet.data();
        closeWindow();
        AccountSheetsTest::TearDown();
    }
    // The demo client's view of a member, as the sheet receives it.
    MemberProfileContent* open(const QString& memberId) {
        EXPECT_TRUE(session->signIn(QStringLiteral("demo.client")));
        // Signing in sends requests of its own; clearing them lets the tests count only what the
        // profile and the sheet send.
        backend.clearRequests();
        Pending<QJsonObject> profile;
        start(c().read(clientServiceProvider)->getMemberProfile(memberId), profile);
        EXPECT_TRUE(waitUntil([&] { return profile.done; }));
        // If no profile came back the sheet is built from an empty record, and the test's first
        // status check then reports the problem.
        sheet = new MemberProfileContent(c(), profile.value.value_or(QJsonObject()), window.get());
        sheet->setGeometry(0, 0, 440, 760);
        sheet->show();
        settle();
        return sheet;
    }
    QString actionLabel() const {
        auto* w = shown<QWidget>("memberFriendAction");
        return w ? w->property("label").toString() : QStringLiteral("<none>");
    }
    QPointer<MemberProfileContent> sheet;
};

TEST_F(MemberProfileSheetTest, AFriendShowsProgressTabsAndIsRemovedOnlyAfterRimuovi) {
    open("g1-m1");  // Sara, a friend
    EXPECT_EQ(sheet->friendshipStatus(), "friends");
    EXPECT_EQ(actionLabel(), "Amici ✓");
    ASSERT_TRUE(waitUntil([&] { return !sheet->progressLoading() && sheet->hasProgress(); }));
    // A single load of the progress is expected, although the sheet has two tabs for it.
    EXPECT_EQ(backend.count("GET", "/api/friends/g1-m1/progress"), 1);
    EXPECT_EQ(sheet->progressTab(), 0);
    EXPECT_TRUE(waitShown<QWidget>("memberStrength"));
    sheet->selectProgressTab(1);
    ASSERT_TRUE(waitShown<QWidget>("memberWeightBars"));
    EXPECT_EQ(shown<QWidget>("memberWeightBars")->property("bars").toInt(), 10) << "twelve weights: the last ten";

    press("memberFriendAction");
    ASSERT_TRUE(waitShown("appDialogCancel"));
    press("appDialogCancel");
    EXPECT_EQ(backend.count("DELETE", "/api/friends/g1-m1"), 0);
    press("memberFriendAction");
    ASSERT_TRUE(waitShown("appDialogConfirm"));
    press("appDialogConfirm");
    // The status changes only after the confirmed removal; the cancelled dialog before it sent no
    // DELETE.
    ASSERT_TRUE(waitUntil([&] { return sheet->friendshipStatus() == "none"; }));
    EXPECT_EQ(backend.count("DELETE", "/api/friends/g1-m1"), 1);
    EXPECT_EQ(actionLabel(), "Aggiungi Amico");
}

TEST_F(MemberProfileSheetTest, ARequestIsSentWithItsNoteAndAnIncomingOneIsAccepted) {
    open("g1-m5");  // not a friend, nothing pending
    EXPECT_EQ(sheet->friendshipStatus(), "none");
    press("memberFriendAction");
    ASSERT_TRUE(waitShown<QPlainTextEdit>("memberRequestMessage"));
    shown<QPlainTextEdit>("memberRequestMessage")->setPlainText("Ci alleniamo insieme?");
    press("memberRequestSend");
    ASSERT_TRUE(waitUntil([&] { return sheet->friendshipStatus() == "pending_outgoing"; }));
    const QList<fake::RecordedRequest> sent = backend.requests("POST", "/api/friends/request");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.at(0).jsonObject(), (QJsonObject{{"to_user_id", "g1-m5"}, {"message", "Ci alleniamo insieme?"}}));
    // The new request's id is not known here: withdrawing from this sheet does nothing.
    press("memberFriendAction");
    // With no id known, a withdrawal sent anyway would carry 0 in its path, so that is the path
    // counted.
    EXPECT_EQ(backend.count("DELETE", "/api/friends/request/" + QString::number(0)), 0);
    EXPECT_EQ(sheet->friendshipStatus(), "pending_outgoing");
    // open() only overwrites the fixture's pointer. The first sheet would stay in the window, with
    // a second button of the same name for press() to find.
    delete sheet.data();

    open("g1-m3");  // Chiara asked the demo client
    EXPECT_EQ(sheet->friendshipStatus(), "pending_incoming");
    EXPECT_EQ(actionLabel(), "Accetta Richiesta");
    // A refusal keeps the status and says why.
    backend.script("POST", "/api/friends/request/respond", fake::Reply::detail(500, "giù"), 1);
    press("memberFriendAction");
    // The toast must give a reason after "Errore: ". On a timeout the message prints the toast,
    // the status and the number of answers sent, which shows how far the press got.
    ASSERT_TRUE(waitUntil([&] { return toastText().startsWith("Errore: "); })) << toastText().toStdString() << " / " << sheet->friendshipStatus().toStdString() << backend.count("POST", "/api/friends/request/respond");
    EXPECT_EQ(sheet->friendshipStatus(), "pending_incoming");
    press("memberFriendAction");
    ASSERT_TRUE(waitUntil([&] { return sheet->friendshipStatus() == "friends"; }));
    const QList<fake::RecordedRequest> answers = backend.requests("POST", "/api/friends/request/respond");
    // The refused answer and the accepted one. open() cleared the record, so nothing from the
    // first half of the test is counted.
    ASSERT_EQ(answers.size(), 2);
    EXPECT_EQ(answers.at(1).jsonObject().value("accept"), QJsonValue(true));
    // The id must go out as a JSON number and not as text; Qt reports any JSON number as a double.
    EXPECT_TRUE(answers.at(1).jsonObject().value("request_id").isDouble());
}

// Counts are held within the week, so 12 gives 7 dots and -1 gives 0.
TEST(MemberSheetPiecesTest, DotsBarsColoursAndLabels) {
    using namespace member_sheet;
    EXPECT_EQ(filledWeekDots(3), 3);
    EXPECT_EQ(filledWeekDots(12), 7);
    EXPECT_EQ(filledWeekDots(-1), 0);
    EXPECT_EQ(weightBarFractions({70.0}), QList<double>{0.2}) << "one entry: a fifth of the height";
    QList<double> fifteen;
    // Weights 60 to 74, of which the last ten, 65 to 74, are drawn. The lowest of those becomes
    // 0.2 and the highest 1.0, so the scale comes from the bars shown and not from the dropped 60.
    for (int i = 0; i < 15; ++i) fifteen << 60.0 + i;
    const QList<double> bars = weightBarFractions(fifteen);
    ASSERT_EQ(bars.size(), 10);
    EXPECT_DOUBLE_EQ(bars.first(), 0.2);
    EXPECT_DOUBLE_EQ(bars.last(), 1.0);
    // 80 and 60 each belong to the better band: 80 is already green, 60 is amber and 59 is red.
    EXPECT_EQ(healthColor(80).rgba(), 0xFF4ADE80u);
    EXPECT_EQ(healthColor(60).rgba(), 0xFFFBBF24u);
    EXPECT_EQ(healthColor(59).rgba(), 0xFFF87171u);
    // A full date loses its year; text that is not a date, such as "lun", is shown unchanged.
    EXPECT_EQ(barDateLabel("2026-01-05"), "01-05");
    EXPECT_EQ(barDateLabel("lun"), "lun");
    EXPECT_EQ(nameOf(QJsonObject{{"username", "anna.b"}}), "anna.b");
    EXPECT_EQ(nameOf(QJsonObject{}), "");
    // A status the sheet does not know gets the label of someone who is not yet a friend.
    EXPECT_EQ(friendActionLabel("qualcosa"), "Aggiungi Amico");
}

}  // namespace testsupport
