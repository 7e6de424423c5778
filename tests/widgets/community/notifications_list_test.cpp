// The notifications list over the demo backend: what it loads and shows,
// live inserts from the hosted database, overlapping loads, read marks, the
// parked tap of another gym and its replay, and the taps that run a flow of
// their own (waiting-list offer, credentials link, staff password reset).

#include "widgets/account_sheets_fixture.h"
#include "core/provider_container.h"
#include "models/user.h"
#include "providers/auth_provider.h"
#include "providers/gym_providers.h"
#include "support/fake_hosted_db.h"
#include "widgets/external_links.h"
#include "widgets/community/notifications_list.h"

#include <QApplication>
#include <QClipboard>
#include <QJsonArray>
#include <QLabel>
#include <QListView>
#include <gtest/gtest.h>

namespace testsupport {

// Runs the notifications list in the fixture window and checks both what it shows and which
// requests leave. Entries reach it in two ways, by load() from the backend and by INSERT events on
// the "sheet-notifications" channel; tests script or hold the replies to fix the order in which
// these meet. Taps go straight to handleTap() with an entry's JSON, so a test may tap an entry the
// list doesn't hold. A tap on another gym's entry goes through two providers, one holding the
// entry and one the wanted gym, and a later load() replays it.
class NotificationsListTest : public AccountSheetsTest {
protected:
    void TearDown() override {
        // Held replies go first, so that no request is still waiting when the list is deleted.
        backend.releaseHeld();
        delete list.data();
        closeWindow();
        // The opener outlives the test body, and the links test's one refers to a local variable,
        // so it must not stay set for the next test.
        setExternalUrlOpenerForTesting({});
        AccountSheetsTest::TearDown();
    }

    // Signs in before building the list, so that its first load runs as this user. A failed wait
    // is only recorded, and the list is returned anyway.
    NotificationsContent* open(const char* username, bool docked = true) {
        EXPECT_TRUE(session->signIn(QString::fromLatin1(username)));
        list = new NotificationsContent(c(), docked, window.get());
        list->setGeometry(0, 0, 440, 700);
        list->show();
        EXPECT_TRUE(waitUntil([&] { return list && !list->isLoading(); })) << "the first load never ended";
        settle();
        return list;
    }
    // Keeps the list's order, so value(0) is the top entry; on an empty list that gives an empty
    // string where at(0) would be out of range.
    QStringList ids() const {
        QStringList out;
        for (const QJsonObject& n : list->notifications()) out << n.value("id").toString();
        return out;
    }
    // An unknown id gives an empty object, whose fields read as empty strings, so a comparison
    // fails without a crash.
    QJsonObject row(const QString& id) const {
        for (const QJsonObject& n : list->notifications())
            if (n.value("id").toString() == id) return n;
        return {};
    }
    // The fake client may not exist yet right after the sign-in, so wait for it before using it.
    FakeHostedDbClient* hosted() {
        EXPECT_TRUE(waitUntil([&] { return session->hostedDb->fakeClient() != nullptr; }));
        return session->hostedDb->fakeClient();
    }
    int reads(const QString& id) const { return backend.count("POST", "/api/notifications/" + id + "/read"); }

    QPointer<NotificationsContent> list;
};

// The challenge filter is checked on both ways in: n-290 for the load, n-901 for a live row.
TEST_F(NotificationsListTest, TheDemoClientSeesHerEntriesWithoutChallengesAndLiveRowsComeOnTop) {
    open("demo.client");
    EXPECT_FALSE(ids().isEmpty());
    EXPECT_FALSE(ids().contains("n-290")) << "a challenge entry is never shown";
    EXPECT_TRUE(ids().contains("n-301"));
    EXPECT_FALSE(notificationIsRead(row("n-301")));
    EXPECT_TRUE(list->markAllButton()->isVisible());
    EXPECT_FALSE(list->reloadsPeriodically()) << "one gym: no periodic reload";
    // Without the subscription the deliveries below would have nothing to reach, so stop here if
    // it is missing.
    ASSERT_TRUE(list->isLive());
    EXPECT_EQ(hosted()->bindingsOf("sheet-notifications").size(), 1);

    // Live: a new entry goes on top; a challenge row does not.
    const QJsonObject fresh{{"id", "n-900"}, {"type", "community_comment"}, {"message", "Nuovo commento"}, {"read", false}};
    ASSERT_TRUE(hosted()->deliver("sheet-notifications", "INSERT", "notifications", fresh));
    // Sent after n-900, so if it were let in it would take the top place and the check on value(0)
    // would fail too.
    const QJsonObject challenge{{"id", "n-901"}, {"type", "gym_challenge_result"}, {"message", "Classifica"}};
    ASSERT_TRUE(hosted()->deliver("sheet-notifications", "INSERT", "notifications", challenge));
    settle();
    EXPECT_EQ(ids().value(0), "n-900");
    EXPECT_FALSE(ids().contains("n-901"));
}

// Two loads overlap and answer differently about n-301. The older says unread and "vecchia", the
// newer read and "nuova"; the newer must win whichever reply is handled last.
TEST_F(NotificationsListTest, OnlyTheNewestLoadAppliesAndLiveRowsTheReplyLacksStay) {
    open("demo.client");
    const QJsonArray old{QJsonObject{{"id", "n-301"}, {"type", "friend_request"}, {"message", "vecchia"}, {"read", false}}};
    const QJsonArray current{QJsonObject{{"id", "n-301"}, {"type", "friend_request"}, {"message", "nuova"}, {"read", true}}};
    // One use each and in this order, so the first load gets the old answer and the second the
    // current one.
    backend.script("GET", "/api/notifications", fake::Reply::json(old).heldBack(), 1);
    backend.script("GET", "/api/notifications", fake::Reply::json(current).heldBack(), 1);
    Pending<std::monostate> first, second;
    start(list->load(), first);
    // The second load starts only once the first request is held; otherwise the two could take
    // each other's reply.
    ASSERT_TRUE(waitUntil([&] { return backend.heldCount("/api/notifications") == 1; }));
    start(list->load(), second);
    ASSERT_TRUE(waitUntil([&] { return backend.heldCount("/api/notifications") == 2; }));
    // A live row arrives while both loads run; the newest load's reply lacks it.
    const QJsonObject live{{"id", "n-950"}, {"type", "welcome"}, {"message", "Ciao"}};
    ASSERT_TRUE(hosted()->deliver("sheet-notifications", "INSERT", "notifications", live));
    settle();
    EXPECT_EQ(ids().value(0), "n-950");
    // Lets both replies go together, so the result can't rest on a pause between them.
    backend.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return first.done && second.done; }));
    settle();
    // Neither reply has n-950. It stays because it came after the newest load had started, so that
    // reply could not know of it.
    EXPECT_EQ(ids(), (QStringList{"n-950", "n-301"}));
    EXPECT_TRUE(notificationIsRead(row("n-301"))) << "the older load brought back an entry already read";
    EXPECT_EQ(row("n-301").value("message").toString(), "nuova");

    // A load that started after the live row came and lacks it drops it.
    backend.script("GET", "/api/notifications", fake::Reply::json(current), 1);
    // This load starts after n-950 came, so its answer counts as complete and the row goes.
    Pending<std::monostate> third;
    start(list->load(), third);
    ASSERT_TRUE(waitUntil([&] { return third.done; }));
    EXPECT_EQ(ids(), QStringList{"n-301"});
}

// The read mark depends on the entry's own "read" value: n-303 sends none, n-960 sends one.
TEST_F(NotificationsListTest, ATapMarksAnUnreadEntryOnceAndReadAllReloadsOnce) {
    open("demo.client");
    // "gym_invite_accepted"-like entries keep the list open: a read one and an unread one.
    backend.clearRequests();
    list->handleTap(row("n-303"));  // read already
    settle();
    EXPECT_EQ(reads("n-303"), 0);

    // An unknown type stays on the list: only the read mark is sent.
    const QJsonObject unknown{{"id", "n-960"}, {"type", "mystery"}, {"message", "?"}, {"read", false}};
    ASSERT_TRUE(hosted()->deliver("sheet-notifications", "INSERT", "notifications", unknown));
    settle();
    list->handleTap(row("n-960"));
    settle();
    EXPECT_EQ(reads("n-960"), 1);
    backend.clearRequests();

    // The requests were just cleared, so this is 0 and a single reload brings the count to 1.
    const int loads = backend.count("GET", "/api/notifications");
    list->markAllButton()->activate();
    ASSERT_TRUE(waitUntil([&] { return backend.count("GET", "/api/notifications") == loads + 1; }));
    // The wait above stops at the first reload; this gives a second one time to appear before the
    // exact count below.
    settle();
    EXPECT_EQ(backend.count("POST", "/api/notifications/read-all"), 1);
    EXPECT_EQ(backend.count("GET", "/api/notifications"), loads + 1);
    // n-960 came as a live row and the backend's own data never had it, so its state after the
    // reload is left out.
    for (const QJsonObject& n : list->notifications())
        if (n.value("id") != QJsonValue("n-960")) { EXPECT_TRUE(notificationIsRead(n)) << n.value("id").toString().toStdString(); }

    // Offline: a failed load keeps the list.
    const QStringList before = ids();
    // No use count, so if the load tries again it fails again.
    backend.script("GET", "/api/notifications", fake::Reply::detail(500, "giù"));
    Pending<std::monostate> failed;
    start(list->load(), failed);
    // Moves the test clock while waiting, unlike the other waits on a load, so that timed delays
    // in the failing load can run out.
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return failed.done; }));
    backend.clearScripts();
    EXPECT_EQ(ids(), before);
}

// The tap goes through three stages: parked with a gym switch asked for, left alone by a load
// while the gym is still the old one, and replayed by a load once the entry's gym matches.
TEST_F(NotificationsListTest, AnotherGymsEntryIsParkedReadAndReplayedOnlyOnceTheGymMatches) {
    open("demo.owner");
    EXPECT_TRUE(list->reloadsPeriodically()) << "two gyms: the list reloads every 30 s";
    const QJsonObject other = row("n-701");
    ASSERT_EQ(other.value("gym_id").toString(), "g2");
    list->handleTap(other);
    settle();
    const std::optional<QJsonObject> parked = c().read(pendingNotificationTapProvider);
    ASSERT_TRUE(parked.has_value());
    EXPECT_EQ(parked->value("id").toString(), "n-701");
    // The parked copy is already marked read, so its replay has no reason to send a second mark.
    EXPECT_TRUE(notificationIsRead(*parked));
    // The list only asks for the switch through this provider; nothing in this test carries it
    // out, so the next load still runs in the first gym.
    const std::optional<GymInfo> gym = c().read(pendingGymSwitchProvider);
    ASSERT_TRUE(gym.has_value());
    EXPECT_EQ(gym->id, "g2");
    EXPECT_EQ(gym->name, "Movara Fitness Torino");
    EXPECT_EQ(reads("n-701"), 1);

    // The switch did not happen: the next load leaves the tap parked.
    Pending<std::monostate> load;
    start(list->load(), load);
    ASSERT_TRUE(waitUntil([&] { return load.done; }));
    settle();
    EXPECT_TRUE(c().read(pendingNotificationTapProvider).has_value());

    // A parked tap of this gym is replayed once, without a second read mark.
    const QString me = c().read(currentUserProvider)->id;
    // Here "data" is JSON text, while the waiting-list test below passes an object; both must lead
    // to the waitlist_id.
    const QJsonObject offer{{"id", "n-777"},   {"type", "waitlist_spot"},          {"read", true},
                            {"gym_id", me},    {"message", "Si è liberato un posto"}, {"data", "{\"waitlist_id\":\"wl-9\"}"}};
    c().notifier(pendingNotificationTapProvider).set(offer);
    load.reset();
    start(list->load(), load);
    // Waits for the offer and not for load.done, since the replay opens a dialog that stays up
    // until it is answered.
    ASSERT_TRUE(waitShown("waitlistDecline"));
    // Taken out of the provider while the offer is still open, so another load would find nothing
    // to replay.
    EXPECT_FALSE(c().read(pendingNotificationTapProvider).has_value());
    EXPECT_EQ(shownText("waitlistText"), "Si è liberato un posto");
    EXPECT_EQ(reads("n-777"), 0);
    backend.script("POST", "/api/waitlist/wl-9/decline", fake::Reply::json(QJsonObject{{"status", "declined"}}), 1);
    press("waitlistDecline");
    ASSERT_TRUE(waitUntil([&] { return backend.count("POST", "/api/waitlist/wl-9/decline") == 1; }));
    EXPECT_EQ(backend.count("POST", "/api/waitlist/wl-9/accept"), 0);
}

// One list serves all the cases. The expected counts are kept as text and compared with
// QString::number(), so "1" and "0" mean one request and none.
TEST_F(NotificationsListTest, WaitingListAnswersAndADismissedOfferSendsNothing) {
    open("demo.client");
    struct Case {
        const char* name;
        const char* button;  // none: dismissed
        int status;
        const char* accepts;
        const char* declines;
        const char* toast;
    };
    const Case cases[] = {
        {"accept", "waitlistAccept", 200, "1", "0", "Posto confermato!"},
        {"accept fails", "waitlistAccept", 500, "1", "0", "Errore, riprova"},
        {"decline", "waitlistDecline", 200, "0", "1", ""},
        {"dismissed", nullptr, 200, "0", "0", ""},
    };
    int n = 0;
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        // Its own id for each case, wl-1 to wl-4, so a script left unused by one case can't answer
        // another.
        const QString entry = QStringLiteral("wl-%1").arg(++n);
        backend.clearRequests();
        // Both answers are scripted though a case uses at most one, so a wrong request would be
        // answered and show up in the counts.
        backend.script("POST", "/api/waitlist/" + entry + "/accept", fake::Reply::json(QJsonObject{{"status", "enrolled"}}, tc.status), 1);
        backend.script("POST", "/api/waitlist/" + entry + "/decline", fake::Reply::json(QJsonObject{{"status", "declined"}}, tc.status), 1);
        // Already read, so no mark is sent, and without a "message", so the offer shows its
        // default text.
        const QJsonObject spot{{"type", "waitlist_spot"}, {"read", true}, {"data", QJsonObject{{"waitlist_id", entry}}}};
        list->handleTap(spot);
        ASSERT_TRUE(waitShown("waitlistAccept"));
        EXPECT_EQ(shownText("waitlistText"), "Un posto si è liberato per il corso. Vuoi prenderlo?");
        if (tc.button) {
            press(tc.button);
        } else {
            // No button to press means leaving by the close button, with a real mouse click.
            QWidget* close = shown<QWidget>("appCloseButton");
            ASSERT_NE(close, nullptr);
            QTest::mouseClick(close, Qt::LeftButton, {}, close->rect().center());
            settle();
        }
        ASSERT_TRUE(waitUntil([&] { return !shown("waitlistAccept"); }));
        settle();
        EXPECT_EQ(QString::number(backend.count("POST", "/api/waitlist/" + entry + "/accept")), tc.accepts);
        EXPECT_EQ(QString::number(backend.count("POST", "/api/waitlist/" + entry + "/decline")), tc.declines);
        // An empty text starts with the terminating zero, so the toast check is skipped for the
        // declined and dismissed offers.
        if (*tc.toast) { EXPECT_TRUE(waitToast(tc.toast)) << toastText().toStdString(); }
    }
}

TEST_F(NotificationsListTest, OnlyOurOwnCredentialsLinksOpen) {
    QStringList opened;
    // Records the address instead of opening it; returning true reports it as opened.
    setExternalUrlOpenerForTesting([&opened](const QUrl& url) {
        opened << url.toString();
        return true;
    });
    open("demo.staff");
    EXPECT_EQ(row("n-601").value("type").toString(), "gate_denied");
    // The test backend runs on plain http, so only the scheme is changed and host and port stay
    // the backend's own.
    const QString ours = backend.baseUrl().replace("http://", "https://") + "/set-password?t=1";
    const QStringList links{"https://evil.example.com/phish", "javascript:alert(1)", "file:///etc/passwd", ours};
    // The accepted link comes last, so the refused ones have been tapped before it and would stand
    // ahead of it in the recorded list.
    for (const QString& link : links)
        list->handleTap(QJsonObject{{"type", "send_credentials_link"}, {"read", true}, {"data", QJsonObject{{"link", link}}}});
    settle();
    EXPECT_EQ(opened, QStringList{QUrl(ours).toString()}) << "only the backend's own https link opens";
}

// The request must wait for the confirmation, so the count is checked twice: 0 while the dialog is
// open, 1 once the password shows.
TEST_F(NotificationsListTest, TheOwnersStaffResetShowsTheTemporaryPasswordOnlyAfterConfirming) {
    open("demo.owner");
    const QJsonObject reset = row("n-702");
    ASSERT_EQ(reset.value("type").toString(), "staff_password_reset_request");
    backend.clearRequests();
    list->handleTap(reset);
    ASSERT_TRUE(waitShown("appDialogConfirm"));
    EXPECT_EQ(backend.count("POST", "/api/staff/reset-member-password"), 0) << "nothing before the confirmation";
    press("appDialogConfirm");
    ASSERT_TRUE(waitShown<QLabel>("staffResetPassword"));
    const QList<fake::RecordedRequest> sent = backend.requests("POST", "/api/staff/reset-member-password");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.at(0).jsonObject().value("member_id").toString(), "e9a4c7d2-3b5f-4a1e-9c86-7d2b0e4f6c04");
    // The password isn't known beforehand, so the text shown is what the clipboard is compared
    // with.
    const QString password = shownText("staffResetPassword");
    EXPECT_FALSE(password.isEmpty());
    press("staffResetCopy");
    EXPECT_EQ(QApplication::clipboard()->text(), password);
    EXPECT_TRUE(waitToast("Copiato!"));
    // Closes the password dialog before the fixture takes the list and window down.
    press("staffResetOk");
}

}  // namespace testsupport
