// "Preferenze notifiche" opened from the header button of the notifications
// list, against the demo backend: who asks for the gym list, what each role
// reads, the gym rows of an owner, the values read from odd answers, the
// requests a switch sends and the answered list, failed saves (an error and
// a dropped connection) that put the switch back, a change during a save,
// and a failed load with its retry.

#include "widgets/account_sheets_fixture.h"
#include "platform/crash_reporting.h"
#include "screens/shell/shell_back.h"
#include "support/fake_gym.h"
#include "widgets/app_switch.h"
#include "widgets/elided_label.h"
#include "widgets/community/notification_prefs_sheet.h"
#include "widgets/community/notifications_list.h"
#include "widgets/load_error_view.h"

#include <QJsonArray>
#include <gtest/gtest.h>

namespace testsupport {

namespace {

// Used both to script replies and to count requests, so a test's scripted answer and its
// expectation share one path.
const QString kPrefsRoute = QStringLiteral("/api/notifications/preferences");
const QString kPrefsGymsRoute = QStringLiteral("/api/notifications/gyms");
const QString kPrefsSaveFailedToast = QStringLiteral("Impossibile salvare la preferenza, riprova");
// Shared by the roles that are not clients; the client's own wording stays inline in the role
// test.
const QString kPrefsOtherRolesSubtitle = QStringLiteral("Nessun avviso, notifica o push quando un tornello rifiuta un ingresso.");

}  // namespace

// Tests drive the sheet from outside: open() shows a notifications list in the fixture window and
// presses its header button, and the rows are then found by name prefix, "notificationPrefsGym1"
// plus "Switch", "Title" or "Subtitle". The sheet loads when it opens, so a reply must be scripted
// before open(). The list outlives a closed sheet, so a test can close and reopen the sheet to
// make it load again.
class NotificationPrefsSheetTest : public AccountSheetsTest {
protected:
    // The order matters: held replies go first so that no request is still waiting when the
    // widgets go, then the list, then the window that is its parent, and the base class last. If a
    // test has already deleted the list, the pointer is null and the delete does nothing.
    void TearDown() override {
        backend.releaseHeld();
        delete list.data();
        closeWindow();
        AccountSheetsTest::TearDown();
    }

    // Signs in, shows the notifications list and opens the sheet from its header button.
    NotificationPrefsSheet* open(const QString& username) {
        // A list that still exists is reused and the username is then ignored. To change user a
        // test must delete the list first, as the role loop does.
        if (!list) {
            EXPECT_TRUE(session->signIn(username));
            list = new NotificationsContent(c(), true, window.get());
            list->setGeometry(0, 0, 440, 700);
            list->show();
            // The list is checked for null on each try, since it could be deleted while the events
            // run.
            EXPECT_TRUE(waitUntil([&] { return list && !list->isLoading(); }));
        }
        KitPressable* button = shown<KitPressable>(QStringLiteral("notificationsPrefs"));
        EXPECT_TRUE(button);
        // ASSERT_TRUE needs a function returning void, so the failure is recorded above and the
        // null is handled by hand.
        if (!button) return nullptr;
        button->activate();
        // Loading also ends when the load fails, so the failed-load test can use open() too. The
        // result is null if the sheet never showed, which is why callers assert on it.
        EXPECT_TRUE(waitUntil([&] { return sheet() && !sheet()->isLoading(); }));
        return sheet();
    }
    NotificationPrefsSheet* sheet() const { return shown<NotificationPrefsSheet>(QStringLiteral("notificationPrefsSheet")); }
    // The row's switch now (a rebuilt row's widgets show on the next layout pass).
    AppSwitch* toggle(const QString& row) const {
        // During a rebuild the old row's switch can still be a child of the window under the same
        // name, so a plain findChild could return the one going away.
        for (AppSwitch* s : window->findChildren<AppSwitch*>(row + QStringLiteral("Switch")))
            if (current(s)) return s;
        return nullptr;
    }
    // 1 on, 0 off, -1 no such switch.
    int onOf(const QString& row) const {
        // The bool becomes 1 or 0, which tests compare with int(flag); -1 makes a missing switch
        // fail against both.
        AppSwitch* s = toggle(row);
        return s ? int(s->isOn()) : -1;
    }
    void flip(const QString& row) {
        // This assertion ends flip() only; the calling test records the failure and goes on.
        AppSwitch* s = toggle(row);
        ASSERT_TRUE(s) << row.toStdString();
        s->toggle();
    }
    // Not on its way out: neither it nor a parent was hidden.
    bool current(QWidget* w) const {
        // Qt also reports a child that was never shown as hidden, so isHidden() alone would reject
        // a new row still waiting for its layout pass. The explicit show/hide attribute tells a
        // real hide() apart from that. The walk stops at the window, whose own state is not looked
        // at; a widget outside the window runs out of parents and counts as not current.
        for (; w && w != window.get(); w = w->parentWidget())
            if (w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide)) return false;
        return w != nullptr;
    }
    // The row's title; a row built by the answer shows on a later layout pass, so wait for it.
    QString title(const QString& row) {
        waitUntil([&] { return shown<ElidedLabel>(row + QStringLiteral("Title")) != nullptr; });
        auto* l = shown<ElidedLabel>(row + QStringLiteral("Title"));
        return l ? l->fullText() : QStringLiteral("<none>");
    }
    // Finds switches by type, not by name, across the whole window, so the counts in the tests
    // hold only while the list under the sheet has no AppSwitch of its own.
    QList<AppSwitch*> allSwitches() const {
        QList<AppSwitch*> out;
        for (AppSwitch* s : window->findChildren<AppSwitch*>())
            if (current(s)) out << s;
        return out;
    }
    // False when there was nothing to close. Otherwise it waits for the sheet to be gone, because
    // open() would take a sheet still on show for the new one.
    bool closeSheet() {
        if (!closeTopModalEntryForTest()) return false;
        return waitUntil([&] { return !sheet(); });
    }
    bool closeTopModalEntryForTest() { return closeTopModalEntry(window.get()); }
    void scriptGyms(const QJsonArray& gyms) {
        // No use count is given, so the answer stays in force for later loads; the odd-answers
        // test relies on it when it opens the sheet once more after its loop.
        backend.script("GET", kPrefsGymsRoute, fake::Reply::json(QJsonObject{{"gyms", gyms}}));
    }

    // The window owns the list; this pointer turns null when the list is deleted, which is what
    // makes open() build a new one.
    QPointer<NotificationsContent> list;
};


// gymRows sets three expectations at once: with 0 there is no gym request and one switch, with 2
// there is one request and 1 + 2 = 3 switches.
TEST_F(NotificationPrefsSheetTest, EachRoleReadsItsTextAndOnlyOwnersAskForTheirGyms) {
    struct Case {
        const char* username;
        bool client;
        int gymRows;
    } cases[] = {{"demo.client", true, 0}, {"demo.trainer", false, 0}, {"demo.staff", false, 0},
                 {"demo.nutri", false, 0}, {"demo.owner", false, 2}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.username);
        // Without this, the counts below would include the requests of the roles before.
        backend.clearRequests();
        NotificationPrefsSheet* s = open(QString::fromLatin1(k.username));
        ASSERT_TRUE(s);
        EXPECT_EQ(backend.count("GET", kPrefsRoute), 1);
        EXPECT_EQ(backend.count("GET", kPrefsGymsRoute), k.gymRows > 0 ? 1 : 0) << "only an owner asks for the gym list";
        EXPECT_EQ(title(QStringLiteral("notificationPrefsGate")), QStringLiteral("Silenzia accessi negati"));
        EXPECT_EQ(shownText(QStringLiteral("notificationPrefsGateSubtitle")),
                  k.client ? QStringLiteral("Nessuna notifica quando un tornello rifiuta il tuo ingresso. Il risultato resta "
                                            "visibile sul QR al momento della scansione.")
                           : kPrefsOtherRolesSubtitle);
        EXPECT_EQ(allSwitches().size(), 1 + k.gymRows);
        if (k.gymRows) {
            EXPECT_EQ(title(QStringLiteral("notificationPrefsGym0")), QStringLiteral("Movara Fitness Milano"));
            EXPECT_EQ(title(QStringLiteral("notificationPrefsGym1")), QStringLiteral("Movara Fitness Torino"));
            EXPECT_EQ(shownText(QStringLiteral("notificationPrefsGym0Subtitle")),
                      QStringLiteral("Sei qui: le sue notifiche le vedi sempre"));
            EXPECT_EQ(shownText(QStringLiteral("notificationPrefsGym1Subtitle")), QStringLiteral("<none>"));
            shot(QStringLiteral("notification-prefs-owner"));
        }
        // The sheet is closed before the list that opened it is deleted; with the list gone, the
        // next open() signs in the next role.
        ASSERT_TRUE(closeSheet());
        delete list.data();
        settle();
    }

    // An owner with one gym sees the gate switch only.
    fake::GymAccount* owner = backend.gym().account(QStringLiteral("demo.owner"));
    ASSERT_TRUE(owner);
    // Changes the fake backend's account before the sign-in that open() does, which happens again
    // because the loop's last pass deleted the list.
    owner->gymIds = {QStringLiteral("g1")};
    ASSERT_TRUE(open(QStringLiteral("demo.owner")));
    EXPECT_EQ(allSwitches().size(), 1);
    // With one gym the whole section is missing, not just empty of rows.
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("notificationPrefsGyms")));
}

// The first scripted gym has neither id nor name, the second has a number as its id and is muted.
// The list stays up through the loop, and reopening the sheet is what loads the next case.
TEST_F(NotificationPrefsSheetTest, OddAnswersReadAsOffNamelessGymsAsPalestraAndGymsWithoutIdStayPut) {
    // The preferences map: only {"gate_denied": {"muted": true}} counts as muted.
    struct Case {
        const char* what;
        QJsonObject prefs;
        bool muted;
    } cases[] = {{"absent", QJsonObject{}, false},
                 {"not a map", QJsonObject{{"gate_denied", true}}, false},
                 {"muted text", QJsonObject{{"gate_denied", QJsonObject{{"muted", "true"}}}}, false},
                 {"muted", QJsonObject{{"gate_denied", QJsonObject{{"muted", true}}}}, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Good for one load, so a case can't leak into the next one or into the opening after the
        // loop.
        backend.script("GET", kPrefsRoute, fake::Reply::json(k.prefs), 1);
        scriptGyms(QJsonArray{QJsonObject{{"muted", false}, {"is_current", true}},
                              QJsonObject{{"id", 7}, {"name", "Sede Nord"}, {"muted", true}}});
        ASSERT_TRUE(open(QStringLiteral("demo.owner")));
        ASSERT_TRUE(toggle(QStringLiteral("notificationPrefsGate")));
        // The gate switch is on when muted, the opposite of the gym switches, which are on when
        // not muted.
        EXPECT_EQ(onOf(QStringLiteral("notificationPrefsGate")), int(k.muted));
        ASSERT_TRUE(closeSheet());
    }
    ASSERT_TRUE(open(QStringLiteral("demo.owner")));
    EXPECT_EQ(title(QStringLiteral("notificationPrefsGym0")), QStringLiteral("Palestra"));
    EXPECT_EQ(onOf(QStringLiteral("notificationPrefsGym0")), 1);
    EXPECT_EQ(onOf(QStringLiteral("notificationPrefsGym1")), 0) << "muted: the switch shows off";

    // The gym without an id: the change is ignored, nothing is sent.
    flip(QStringLiteral("notificationPrefsGym0"));
    settle();
    EXPECT_EQ(onOf(QStringLiteral("notificationPrefsGym0")), 1);
    EXPECT_FALSE(sheet()->isSaving());
    // Looks at all recorded requests, so it must run before the next flip, which does send a PUT.
    for (const fake::RecordedRequest& r : backend.requests()) EXPECT_NE(r.method, QStringLiteral("PUT"));
    // A numeric id is sent as text.
    flip(QStringLiteral("notificationPrefsGym1"));
    EXPECT_TRUE(backend.waitForRequests("PUT", "/api/notifications/gyms/7"));
}

TEST_F(NotificationPrefsSheetTest, SwitchesSendTheirRequestsShowTheAnsweredListAndKeepTheirValueForTheRun) {
    ASSERT_TRUE(open(QStringLiteral("demo.owner")));
    flip(QStringLiteral("notificationPrefsGate"));
    // The save must end before the next flip, since a change made during a save is dropped.
    ASSERT_TRUE(waitUntil([&] { return !sheet()->isSaving(); }));
    ASSERT_EQ(backend.requests("PUT", kPrefsRoute).size(), 1);
    EXPECT_EQ(backend.requests("PUT", kPrefsRoute).first().jsonObject(), (QJsonObject{{"key", "gate_denied"}, {"muted", true}}));
    EXPECT_EQ(onOf(QStringLiteral("notificationPrefsGate")), 1);

    // Torino off: {"muted": true}, moving at once.
    flip(QStringLiteral("notificationPrefsGym1"));
    EXPECT_EQ(onOf(QStringLiteral("notificationPrefsGym1")), 0) << "the switch moves at once";
    ASSERT_TRUE(waitUntil([&] { return !sheet()->isSaving(); }));
    ASSERT_EQ(backend.requests("PUT", "/api/notifications/gyms/g2").size(), 1);
    EXPECT_EQ(backend.requests("PUT", "/api/notifications/gyms/g2").first().jsonObject(), (QJsonObject{{"muted", true}}));
    EXPECT_EQ(onOf(QStringLiteral("notificationPrefsGym1")), 0);
    ASSERT_TRUE(closeSheet());

    // Reopened: the backend kept both for the run.
    ASSERT_TRUE(open(QStringLiteral("demo.owner")));
    EXPECT_EQ(onOf(QStringLiteral("notificationPrefsGate")), 1);
    EXPECT_EQ(onOf(QStringLiteral("notificationPrefsGym0")), 1);
    EXPECT_EQ(onOf(QStringLiteral("notificationPrefsGym1")), 0);
    shot(QStringLiteral("notification-prefs-owner-torino-muted"));

    // The answered list replaces the shown one.
    backend.script("PUT", "/api/notifications/gyms/g1",
                   fake::Reply::json(QJsonObject{{"gyms", QJsonArray{QJsonObject{{"id", "g1"}, {"name", "Milano"}, {"muted", true}},
                                                                      QJsonObject{{"id", "g2"}, {"name", "Torino"}}}}}),
                   1);
    // Starts with g1 on and g2 off. The answer mutes g1 and has no "muted" for g2, so the rows
    // swap to 0 and 1: g2's value can only come from the answer, and a missing "muted" reads as
    // on.
    flip(QStringLiteral("notificationPrefsGym0"));
    ASSERT_TRUE(waitUntil([&] { return !sheet()->isSaving(); }));
    EXPECT_EQ(title(QStringLiteral("notificationPrefsGym0")), QStringLiteral("Milano"));
    EXPECT_EQ(title(QStringLiteral("notificationPrefsGym1")), QStringLiteral("Torino"));
    EXPECT_EQ(onOf(QStringLiteral("notificationPrefsGym0")), 0);
    EXPECT_EQ(onOf(QStringLiteral("notificationPrefsGym1")), 1) << "as answered";
}

// The four cases run on one open sheet, so each needs the one before to have put its switch back.
TEST_F(NotificationPrefsSheetTest, AFailedSavePutsThatSwitchBackAndAChangeDuringASaveIsIgnored) {
    ASSERT_TRUE(open(QStringLiteral("demo.owner")));
    struct Case {
        const char* what;
        fake::Reply reply;
        const char* row;
        const char* path;
        bool onBefore;
    } cases[] = {{"gate, 500", fake::Reply::detail(500, "boom"), "notificationPrefsGate", "/api/notifications/preferences", false},
                 {"gate, offline", fake::Reply::dropped(), "notificationPrefsGate", "/api/notifications/preferences", false},
                 {"gym, 500", fake::Reply::detail(500, "boom"), "notificationPrefsGym1", "/api/notifications/gyms/g2", true},
                 {"gym, offline", fake::Reply::dropped(), "notificationPrefsGym1", "/api/notifications/gyms/g2", true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const QString row = QString::fromLatin1(k.row);
        // A copy, because the case is const and heldBack() changes the reply.
        fake::Reply held = k.reply;
        held.heldBack();
        backend.script("PUT", QString::fromLatin1(k.path), held);
        ASSERT_EQ(onOf(row), int(k.onBefore));
        flip(row);
        EXPECT_EQ(onOf(row), int(!k.onBefore));
        // From here the save is known to be under way, and it stays so until releaseHeld().
        ASSERT_TRUE(waitUntil([&] { return backend.heldCount() == 1; }));
        for (AppSwitch* s : allSwitches()) EXPECT_FALSE(s->isEnabled()) << "every switch waits for the save";
        // Another change while the save runs is ignored, not queued.
        const QString other = row == QLatin1String("notificationPrefsGate") ? QStringLiteral("notificationPrefsGym0")
                                                                             : QStringLiteral("notificationPrefsGate");
        const int otherBefore = onOf(other);
        // A disabled widget gets no mouse press, so the sheet's handlers are called directly to
        // reach its own guard. One takes "muted" and the other "on"; both values differ from what
        // is shown, so an accepted change would be seen.
        ASSERT_TRUE(QMetaObject::invokeMethod(sheet(), [this, other] {
            if (other == QLatin1String("notificationPrefsGate")) platform::runDetached(sheet()->_setGateMuted(true));
            else platform::runDetached(sheet()->_setGymOn(QStringLiteral("g1"), false));
        }));
        EXPECT_EQ(onOf(other), otherBefore);
        backend.releaseHeld();
        ASSERT_TRUE(waitToast(kPrefsSaveFailedToast));
        ASSERT_TRUE(waitUntil([&] { return !sheet()->isSaving(); }));
        EXPECT_EQ(onOf(row), int(k.onBefore)) << "put back";
        for (AppSwitch* s : allSwitches()) EXPECT_TRUE(s->isEnabled());
        // In the gate cases the ignored change was for g1; it is not sent even after the first
        // save has ended.
        EXPECT_EQ(backend.count("PUT", "/api/notifications/gyms/g1"), 0);
        // The script has no use count and two cases share each path, so it would otherwise stay on
        // for the next case.
        backend.clearScripts();
    }
    EXPECT_TRUE(sheet()) << "the sheet stays open";
}

TEST_F(NotificationPrefsSheetTest, AFailedLoadOffersRiprovaWhichLoadsAgain) {
    // Fails a single load, so the retry gets the demo backend's normal answer.
    backend.script("GET", kPrefsRoute, fake::Reply::detail(500, "boom"), 1);
    // A trainer never asks for the gym list, which leaves the preferences request as the one that
    // can fail.
    ASSERT_TRUE(open(QStringLiteral("demo.trainer")));
    EXPECT_TRUE(sheet()->loadFailed());
    EXPECT_EQ(shownText(QStringLiteral("notificationPrefsFailed")), QStringLiteral("Impossibile caricare le preferenze"));
    EXPECT_TRUE(sheet()->findChild<LoadErrorView*>()) << "the shared load error view";
    // No switch is offered for values that were never read.
    EXPECT_TRUE(allSwitches().isEmpty());
    shot(QStringLiteral("notification-prefs-load-failed"));
    press(QStringLiteral("notificationPrefsRetry"));
    ASSERT_TRUE(waitUntil([&] { return toggle(QStringLiteral("notificationPrefsGate")) != nullptr; }));
    EXPECT_EQ(backend.count("GET", kPrefsRoute), 2);
    EXPECT_FALSE(sheet()->loadFailed());
}

}  // namespace testsupport
