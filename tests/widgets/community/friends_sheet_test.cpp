// The friends sheet over the demo backend: friends and the request badge,
// answering and withdrawing requests (a failed answer puts the request
// back), removing a friend only after "Rimuovi", and the record readers.

#include "widgets/account_sheets_fixture.h"
#include "core/provider_container.h"
#include "providers/overlay_intents.h"
#include "widgets/community/friends_sheet.h"

#include <QJsonArray>
#include <QLabel>
#include <QPointer>
#include <gtest/gtest.h>

namespace testsupport {

// Drives the friends sheet through its own buttons and checks three things after each step: the
// lists the sheet holds, the toast or dialog shown, and the requests the backend recorded. Most
// tests begin with open(), which returns once the friends and the request count have arrived, and
// then openRequests() for the second tab. The two tests about the timing of answers build the
// sheet themselves, because they hold back an answer that open() would wait for. The readers of
// single records are checked at the end on bare JSON, without a sheet.
class FriendsSheetTest : public AccountSheetsTest {
protected:
    // Answers still held are let go first, since a test that stops at an ASSERT can leave some
    // behind. The sheet is then deleted while its parent window still exists, and the base fixture
    // ends last.
    void TearDown() override {
        backend.releaseHeld();
        delete sheet.data();
        closeWindow();
        AccountSheetsTest::TearDown();
    }
    // The sheet belongs to the window; the returned pointer is the one kept in the fixture. EXPECT
    // is used throughout because ASSERT returns without a value and cannot be used in a function
    // that returns a pointer.
    FriendsContent* open() {
        EXPECT_TRUE(session->signIn(QStringLiteral("demo.client")));
        sheet = new FriendsContent(c(), true, window.get());
        sheet->setGeometry(0, 0, 440, 700);
        sheet->show();
        // The friends and the count on the requests tab come from separate answers, so both are
        // waited for. The demo client has one received request, hence the badge of 1.
        EXPECT_TRUE(waitUntil([&] { return sheet && !sheet->friendsLoading() && sheet->badge() == 1; }));
        settle();
        return sheet;
    }
    void openRequests() {
        sheet->selectTab(1);
        // A failed ASSERT here leaves only this helper; the calling test goes on.
        ASSERT_TRUE(waitUntil([&] { return !sheet->requestsLoading(); }));
        settle();
    }
    QStringList friendNames() const {
        QStringList out;
        for (const QJsonObject& f : sheet->friends()) out << friends_rows::friendName(f);
        return out;
    }
    // Becomes null if the sheet is destroyed along with its parent, in which case the delete in
    // TearDown does nothing.
    QPointer<FriendsContent> sheet;
};

TEST_F(FriendsSheetTest, TheDemoClientSeesHerFriendsAndOneRequestEachWay) {
    open();
    EXPECT_EQ(friendNames(), (QStringList{"luca.milano", "demo.trainer", "sara.milano"}));
    // Only the outgoing list can show this, because the incoming one is already asked for when the
    // sheet opens, to fill the tab's count.
    EXPECT_EQ(backend.count("GET", "/api/friends/requests/outgoing"), 0) << "requests load when their tab opens";
    openRequests();
    ASSERT_EQ(sheet->received().size(), 1);
    ASSERT_EQ(sheet->sent().size(), 1);
    EXPECT_EQ(friends_rows::requestName(sheet->received().at(0)), "Chiara Esposito");
    EXPECT_EQ(friends_rows::requestName(sheet->sent().at(0)), "Matteo Colombo");
    auto* note = shown<QLabel>("requestNote");
    ASSERT_NE(note, nullptr);
    // The note is text written by another user, so any markup in it must appear as typed and not
    // be rendered.
    EXPECT_EQ(note->textFormat(), Qt::PlainText);
    EXPECT_TRUE(note->text().startsWith("\"Ciao Giulia!"));
}

// The count of received requests answering after the friends leaves their
// rows as they are (made again, they were as many new widgets for a screen
// reader in the turn the sheet opened): only the tab's count changes.
TEST_F(FriendsSheetTest, TheRequestCountComingAfterTheFriendsChangesOnlyItsTab) {
    const QString incoming = QStringLiteral("/api/friends/requests/incoming");
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.client")));
    // Held before the sheet exists, so the count cannot arrive ahead of the friends' rows.
    backend.setAnswersHeld(true, incoming);
    sheet = new FriendsContent(c(), true, window.get());
    sheet->setGeometry(0, 0, 440, 700);
    sheet->show();
    // A held count of 1 shows the sheet did ask for the incoming requests; the missing badge is
    // then due to the wait and not to a request never sent.
    ASSERT_TRUE(waitUntil([&] { return sheet && !sheet->friendsLoading() && backend.heldCount(incoming) == 1; }));
    settle();
    // Guarded pointers tell whether these very widgets survive. Comparing counts would not: three
    // rows rebuilt as three new ones would look the same.
    QList<QPointer<QWidget>> rows;
    for (QWidget* w : sheet->findChildren<QWidget*>(QStringLiteral("friendRow"))) rows << w;
    ASSERT_EQ(rows.size(), 3);
    QPointer<QWidget> requestsTab = sheet->findChild<QWidget*>(QStringLiteral("friendsTabRequests"));
    ASSERT_TRUE(requestsTab);
    EXPECT_EQ(requestsTab->property("badge").toInt(), 0);
    // Holding is switched off before the waiting answer is released, so later requests on this
    // path, such as those made when the tab opens, are answered at once.
    backend.setAnswersHeld(false, incoming);
    backend.releaseHeld(incoming);
    ASSERT_TRUE(waitUntil([&] { return sheet->badge() == 1; }));
    settle();
    // A widget passed to deleteLater() lives until this event is handled. Delivering it now makes
    // the pointers to replaced rows null; otherwise a row about to go would still pass the check
    // below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const QPointer<QWidget>& row : std::as_const(rows)) EXPECT_TRUE(row) << "a friend's row was made again";
    EXPECT_EQ(sheet->findChildren<QWidget*>(QStringLiteral("friendRow")).size(), 3);
    ASSERT_TRUE(requestsTab) << "the tabs were made again";
    EXPECT_EQ(requestsTab->property("badge").toInt(), 1);
    EXPECT_EQ(friendNames(), (QStringList{"luca.milano", "demo.trainer", "sara.milano"}));
    openRequests();
    EXPECT_EQ(sheet->received().size(), 1);
}

// The friends' answer does not make their rows in the pass of the event loop
// it comes in (that pass may be the one painting the opening sheet: both in
// one went over a frame): they are made in the turn after the sheet's next
// paint, and the shimmer stays until then.
TEST_F(FriendsSheetTest, TheFriendsRowsAreMadeInTheTurnAfterAPaintOfTheSheet) {
    const QString friendsPath = QStringLiteral("/api/friends");
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.client")));
    backend.setAnswersHeld(true, friendsPath);
    sheet = new FriendsContent(c(), true, window.get());
    sheet->setGeometry(0, 0, 440, 700);
    sheet->show();
    ASSERT_TRUE(waitUntil([&] { return sheet && backend.heldCount(friendsPath) == 1; }));
    settle();
    // The sheet's paints, and how many had come when its rows did.
    struct Watch : QObject {
        QPointer<FriendsContent> sheet;
        int paints = 0;
        // -1 means no rows seen yet. Zero has to stay a result of its own: rows that came before
        // any paint, which is the failure this test looks for.
        int paintsWhenRowsCame = -1;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (watched == sheet.data() && event->type() == QEvent::Paint) ++paints;
            // The filter only counts; returning false lets the event reach the sheet, which would
            // otherwise never paint.
            return false;
        }
    } watch;
    watch.sheet = sheet;
    sheet->installEventFilter(&watch);
    // The paints of the sheet (quiet until now) between the answer's release
    // and the rows showing up.
    const QMetaObject::Connection rowsShown = QObject::connect(sheet.data(), &FriendsContent::shownChanged, sheet.data(), [&] {
        // Records only the first signal at which rows exist. Signals that come while the sheet has
        // none are passed over, and later ones cannot overwrite the count.
        if (watch.paintsWhenRowsCame < 0 && !sheet->findChildren<QWidget*>(QStringLiteral("friendRow")).isEmpty())
            watch.paintsWhenRowsCame = watch.paints;
    });
    backend.setAnswersHeld(false, friendsPath);
    backend.releaseHeld(friendsPath);
    ASSERT_TRUE(waitUntil([&] { return watch.paintsWhenRowsCame >= 0; }));
    // The watcher and the variables the lambda captures by reference live on this test's stack,
    // while the sheet lives until TearDown, so both are unhooked before the test ends.
    sheet->removeEventFilter(&watch);
    QObject::disconnect(rowsShown);
    EXPECT_GE(watch.paintsWhenRowsCame, 1) << "the rows were made in the pass that read the answer";
    settle();
    EXPECT_EQ(friendNames(), (QStringList{"luca.milano", "demo.trainer", "sara.milano"}));
    EXPECT_EQ(sheet->findChildren<QWidget*>(QStringLiteral("friendRow")).size(), 3);
}

TEST_F(FriendsSheetTest, AcceptingSendsTheIdAndTheAnswerAndAFailurePutsTheRequestBack) {
    open();
    openRequests();
    // The id is read before the request leaves the list. requestId gives 0 for a record without a
    // usable id, so the check keeps the later comparison from passing on 0.
    const qint64 id = friends_rows::requestId(sheet->received().at(0));
    ASSERT_GT(id, 0);

    // The server refuses: the request comes back, "Errore".
    backend.script("POST", "/api/friends/request/respond", fake::Reply::detail(500, "giù"), 1);
    press("requestAccept");
    EXPECT_TRUE(waitToast("Errore"));
    EXPECT_EQ(sheet->received().size(), 1);
    EXPECT_EQ(sheet->badge(), 1);

    // Drops the refused attempt from the record, so the single POST counted below is the one that
    // succeeded.
    backend.clearRequests();
    press("requestAccept");
    ASSERT_TRUE(waitToast("Richiesta accettata!"));
    ASSERT_TRUE(waitUntil([&] { return sheet->friends().size() == 4; }));
    const QList<fake::RecordedRequest> sent = backend.requests("POST", "/api/friends/request/respond");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.at(0).jsonObject(), (QJsonObject{{"request_id", id}, {"accept", true}}));
    EXPECT_TRUE(sheet->received().isEmpty());
    EXPECT_EQ(sheet->badge(), 0);
    // The new friend's record may be named by full name or by username; either one shows that the
    // right person was added.
    EXPECT_TRUE(friendNames().contains("Chiara Esposito") || friendNames().contains("chiara.milano"));
}

TEST_F(FriendsSheetTest, AWithdrawalIsOneDeleteAndTheLastAnswerLeavesNoRequests) {
    open();
    openRequests();
    // Taken before the press, because the list is empty once the withdrawal has gone through.
    const qint64 sentId = friends_rows::requestId(sheet->sent().at(0));
    backend.clearRequests();
    press("requestCancel");
    ASSERT_TRUE(waitToast("Richiesta annullata"));
    // Waits for the reload as well as the empty list, so the decline that follows does not act on
    // a list still being loaded.
    ASSERT_TRUE(waitUntil([&] { return sheet->sent().isEmpty() && !sheet->requestsLoading(); }));
    EXPECT_EQ(backend.count("DELETE", "/api/friends/request/" + QString::number(sentId)), 1);
    press("requestDecline");
    ASSERT_TRUE(waitToast("Richiesta rifiutata"));
    settle();
    EXPECT_EQ(sheet->badge(), 0);
    auto* empty = shown<QWidget>("chatEmptyState");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->property("text").toString(), "Nessuna richiesta");
    // Both lists empty: opening the tab again loads them again.
    const int loads = backend.count("GET", "/api/friends/requests/incoming");
    sheet->selectTab(0);
    openRequests();
    EXPECT_EQ(backend.count("GET", "/api/friends/requests/incoming"), loads + 1);
}

TEST_F(FriendsSheetTest, AFriendIsRemovedOnlyAfterRimuovi) {
    open();
    // The first friend is luca.milano, the name the dialog must show. The id is kept because the
    // record is gone by the last check.
    const QString first = friends_rows::friendId(sheet->friends().at(0));
    backend.clearRequests();
    press("friendRemove");
    ASSERT_TRUE(waitShown("appDialogCancel"));
    EXPECT_EQ(shownText("appDialogMessage"), "Vuoi rimuovere luca.milano dalla lista amici?");
    press("appDialogCancel");
    // Opening the dialog and cancelling must send nothing. The final count of one DELETE therefore
    // covers both rounds.
    EXPECT_EQ(backend.count("DELETE", "/api/friends/" + first), 0);
    press("friendRemove");
    ASSERT_TRUE(waitShown("appDialogConfirm"));
    press("appDialogConfirm");
    ASSERT_TRUE(waitToast("Amico rimosso"));
    ASSERT_TRUE(waitUntil([&] { return sheet->friends().size() == 2; }));
    EXPECT_EQ(backend.count("DELETE", "/api/friends/" + first), 1);
}

// "id" wins over "user_id", and "to_username" over "username". A request id must be a whole JSON
// number: the text "7" is passed over in favour of request_id 9, and 4.5 gives 0, the value for no
// id.
TEST(FriendsRowsTest, RecordsAreReadFromTheirKeysInOrder) {
    using namespace friends_rows;
    EXPECT_EQ(friendName(QJsonObject{}), "Utente");
    EXPECT_EQ(friendId(QJsonObject{{"user_id", "u-2"}}), "u-2");
    EXPECT_EQ(friendId(QJsonObject{{"id", "u-1"}, {"user_id", "u-2"}}), "u-1");
    EXPECT_TRUE(friendId(QJsonObject{{"username", "x"}}).isEmpty());
    EXPECT_EQ(requestName(QJsonObject{{"to_username", "Mia"}, {"username", "m"}}), "Mia");
    EXPECT_EQ(requestId(QJsonObject{{"id", "7"}, {"request_id", 9}}), 9) << "an id given as text is not an integer";
    EXPECT_EQ(requestId(QJsonObject{{"id", 4}}), 4);
    EXPECT_EQ(requestId(QJsonObject{{"id", 4.5}}), 0);
    EXPECT_EQ(communityRouteFor("staff"), "/staff/community");
    EXPECT_EQ(communityRouteFor(""), "/community");
}

}  // namespace testsupport
