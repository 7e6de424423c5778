// Gym membership against the demo backend: joining by code (what is sent,
// one join at a time, refusals that keep the code), the co-op invitation
// sheet (its route, answers, a closed connection) and the gym discovery
// page (the position and what is searched, distances, joining from a card).

#include "widgets/account_sheets_fixture.h"
#include "core/provider_container.h"
#include "platform/geolocation.h"
#include "providers/auth_provider.h"
#include "providers/client_data_providers.h"
#include "models/user.h"
#include "providers/coop_provider.h"
#include "providers/websocket_providers.h"
#include "screens/client/settings/gym_discovery_screen.h"
#include "services/websocket_service.h"
#include "support/fake_geolocation.h"
#include "support/fake_gym.h"
#include "widgets/gym/coop_invite_sheet.h"
#include "widgets/gym/join_gym_dialog.h"
#include "widgets/search_field.h"

#include <QJsonArray>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace testsupport {

namespace {

// Both ways of joining, the code dialog and the button on a gym's card, post to this path, so
// joins() counts either of them.
const QString kJoin = QStringLiteral("/api/client/join-gym");
const QString kGyms = QStringLiteral("/api/public/gyms");
// Must match the friendId property of one friend card and the account behind "demo.trainer": the
// invitation tests find the card by it and then expect the invitation on that account's own
// socket.
const QString kTrainerId = QStringLiteral("7a2e9c4b-1d3f-4e8a-b612-0c9d4e7f2a02");

}  // namespace

class GymMembershipTest : public AccountSheetsTest {
protected:
    void SetUp() override {
        AccountSheetsTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so every test below can count
        // on a signed-in client.
        ASSERT_TRUE(session->signIn(QStringLiteral("demo.client")));
    }
    void TearDown() override {
        // A test that stops early at an ASSERT may leave a reply held back. It is let go here
        // while the window and the base fixture still exist.
        backend.releaseHeld();
        closeWindow();
        AccountSheetsTest::TearDown();
    }
    QLineEdit* codeField() { return shown<QLineEdit>(QStringLiteral("joinGymCode")); }
    // Replaces the whole content of the field. The ASSERT ends only this helper: the calling test
    // goes on with the failure recorded.
    void typeCode(const QString& text) {
        QLineEdit* field = codeField();
        ASSERT_NE(field, nullptr);
        field->setText(text);
    }
    // Counts the recorded posts whatever their outcome, refused ones included. A test that expects
    // an exact number has to start from an empty record or clear it first.
    int joins() const { return backend.count(QStringLiteral("POST"), kJoin); }
};

// --- joining by code ---------------------------------------------------------------

TEST_F(GymMembershipTest, TheCodeIsSentTrimmedWithItsCaseOnceWhileAJoinRunsAndTheHomeDataReloads) {
    // Its done flag is how the test tells an open dialog from a finished one: false after blank
    // submits, true only after the accepted join.
    Pending<std::monostate> dialog;
    start(showJoinGymDialog(window.get(), c()), dialog);
    ASSERT_TRUE(waitShown<QLineEdit>(QStringLiteral("joinGymCode")));
    shot(QStringLiteral("join-gym-dialog"));
    // Nothing typed, or blanks only: nothing goes out.
    for (const QString& blank : {QString(), QStringLiteral("   ")}) {
        // Nothing clears the request record after these presses, so the exact count and the first
        // body checked further down cover them as well.
        typeCode(blank);
        press(QStringLiteral("joinGymSubmit"));
        EXPECT_EQ(joins(), 0);
    }
    EXPECT_FALSE(dialog.done);

    (void)c().read(clientDataProvider);
    settle();
    // The baseline is taken after the first read has settled. If that load were still on its way,
    // it could later pass for the reload: with 1 counted here, the wait at the end needs 2.
    const int homeLoads = backend.count(QStringLiteral("GET"), QStringLiteral("/api/client/data"));
    // Holding the reply back keeps the join running for as long as the test needs, so the second
    // attempt does not depend on timing.
    backend.script(QStringLiteral("POST"), kJoin, fake::Reply::json(QJsonObject{{"ok", true}}).heldBack(), 1);
    typeCode(QStringLiteral("  g2 "));
    press(QStringLiteral("joinGymSubmit"));
    // The Enter key must fall inside a running join, so the test first waits until the request has
    // reached the backend.
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("POST"), kJoin, 1));
    // Enter while the join runs starts no second one.
    QTest::keyClick(codeField(), Qt::Key_Return);
    // Gives a wrongly started second join time to reach the backend before the count is taken.
    settle();
    EXPECT_EQ(joins(), 1);
    // "  g2 " loses the two blanks before and the one after it, while the lower-case g stays: the
    // client leaves the case of the code alone.
    EXPECT_EQ(backend.requests(QStringLiteral("POST"), kJoin).at(0).jsonObject(), (QJsonObject{{"gym_code", "g2"}}));
    backend.releaseHeld();
    ASSERT_TRUE(waitToast(QStringLiteral("Iscritto alla palestra!")));
    ASSERT_TRUE(waitUntil([&] { return dialog.done; }));
    (void)c().read(clientDataProvider);
    // The read just above matters: the reload is expected on the next read of the provider, not
    // from the join by itself.
    EXPECT_TRUE(backend.waitForRequests(QStringLiteral("GET"), QStringLiteral("/api/client/data"), homeLoads + 1))
        << "the home data is fetched again on its next read";
}

// The first two cases get a detail from the backend, which is shown word for word. The last two
// have no readable detail, one for want of JSON and one for want of any reply, and fall back to
// the fixed text.
TEST_F(GymMembershipTest, ARefusalShowsTheServersDetailOrCodiceNonValidoAndKeepsTheCode) {
    struct Case {
        const char* name;
        std::optional<fake::Reply> reply;  // none: the demo backend's own answer
        const char* code;
        const char* toast;
    } cases[] = {
        {"an unknown code", std::nullopt, "ZZ9", "Codice palestra non valido"},
        {"a gym she belongs to", std::nullopt, "G1", "Sei già iscritto a questa palestra"},
        {"a body that is not JSON", fake::Reply::text("Bad Gateway", 502), "G2", "Codice non valido"},
        {"a dropped connection", fake::Reply::dropped(), "G2", "Codice non valido"},
    };
    // One dialog goes through all the cases, so each case also shows that the refusal before it
    // left the dialog usable.
    Pending<std::monostate> dialog;
    start(showJoinGymDialog(window.get(), c()), dialog);
    ASSERT_TRUE(waitShown<QLineEdit>(QStringLiteral("joinGymCode")));
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Scripted for a single request, so a reply meant for one case does not reach the next.
        if (k.reply) backend.script(QStringLiteral("POST"), kJoin, *k.reply, 1);
        typeCode(QString::fromUtf8(k.code));
        press(QStringLiteral("joinGymSubmit"));
        ASSERT_TRUE(waitToast(QString::fromUtf8(k.toast)));
        EXPECT_FALSE(dialog.done);
        EXPECT_EQ(codeField()->text(), QString::fromUtf8(k.code));
        auto* button = shown<PrimaryButton>(QStringLiteral("joinGymSubmit"));
        ASSERT_NE(button, nullptr);
        EXPECT_FALSE(button->isLoading()) << "ready for another try";
    }
}

// --- co-op invitation -----------------------------------------------------------------

TEST(CoopRoute, TheWorkoutPlayersLocationForAnAcceptance) {
    // Values are percent-encoded so that each stays one query value: a blank becomes %20, and in
    // the picture's address ":" becomes %3A and "/" becomes %2F. The id and name keys are present
    // even when empty, while a missing or null picture drops its key. A numeric id is written as
    // text, 42 as "42".
    struct Case {
        const char* name;
        QJsonObject frame;
        const char* location;
    } cases[] = {
        {"a blank in the name and no picture",
         {{"type", "coop_accepted"}, {"partner_id", "u-7"}, {"partner_name", "Marco Bianchi"}},
         "/workouts?partner_id=u-7&partner_name=Marco%20Bianchi"},
        {"a null picture", {{"partner_id", "u-7"}, {"partner_name", "Sara"}, {"partner_picture", QJsonValue()}},
         "/workouts?partner_id=u-7&partner_name=Sara"},
        {"a picture", {{"partner_id", "u-7"}, {"partner_name", "Sara"}, {"partner_picture", "https://cdn.x/a b.jpg"}},
         "/workouts?partner_id=u-7&partner_name=Sara&partner_picture=https%3A%2F%2Fcdn.x%2Fa%20b.jpg"},
        {"no partner id", {{"partner_name", "Sara"}}, "/workouts?partner_id=&partner_name=Sara"},
        {"a numeric id, no name", {{"partner_id", 42}}, "/workouts?partner_id=42&partner_name="},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(CoopModalContent::coopRouteFor(k.frame), QString::fromUtf8(k.location));
    }
    // The name wins over the username, which only stands in when there is no name. With neither,
    // the result is an empty string, not a placeholder.
    EXPECT_EQ(CoopModalContent::friendName({{"username", "sara.milano"}}), "sara.milano");
    EXPECT_EQ(CoopModalContent::friendName({{"name", "Sara Neri"}, {"username", "sara.milano"}}), "Sara Neri");
    EXPECT_EQ(CoopModalContent::friendName({}), "");
}

// Adds the invitation sheet to the signed-in client. Tests open it with open() and then follow it
// through the sheet itself, the shared coopProvider state and the messages that reached the
// backend.
class CoopSheetTest : public GymMembershipTest {
protected:
    // Returns once the friends request has ended, well or badly. ASSERT needs a void function, so
    // a failed wait is only recorded here and the result may then be null.
    CoopModalContent* open() {
        start(showCoopModal(window.get(), c()), closed);
        EXPECT_TRUE(waitUntil([&] {
            sheet = window->findChild<CoopModalContent*>();
            return sheet && !sheet->isLoading();
        }));
        settle();
        return sheet;
    }
    // The friend cards share one object name, so the trainer's is picked by its friendId property.
    // A match returns from inside the loop, which means FAIL is reached only when no card fits.
    void inviteTrainer() {
        for (QWidget* card : window->findChildren<QWidget*>(QStringLiteral("coopFriend")))
            if (card->property("friendId").toString() == kTrainerId) {
                auto* invite = card->findChild<KitPressable*>(QStringLiteral("coopInvite"));
                ASSERT_NE(invite, nullptr);
                invite->activate();
                settle();
                return;
            }
        FAIL() << "no card for the trainer";
    }
    // Searches the raw message text with the quotes included, so "coop_invite" does not match
    // longer types such as "coop_invite_failed". It does not tell which client sent the message.
    bool inviteSent() const {
        for (const QString& m : backend.webSocketMessages())
            if (m.contains(QStringLiteral("\"coop_invite\""))) return true;
        return false;
    }
    // Becomes null by itself when the sheet is destroyed, for example after an acceptance has
    // closed it.
    QPointer<CoopModalContent> sheet;
    // A member rather than a local of open(), because the sheet finishes long after open() has
    // returned.
    Pending<std::monostate> closed;
};

// The steps build on one another: the failed invitation needs the trainer offline, so it has to
// come before his program starts, and the later steps need him connected.
TEST_F(CoopSheetTest, FriendsAreListedInTheOrderReceivedAndAnInviteWaitsUntilCancelled) {
    std::shared_ptr<WebSocketService> ws = c().read(websocketServiceProvider);
    // Invitations travel over the socket. Inviting before it is open would take the path of a
    // missing connection, which has a test of its own.
    ASSERT_TRUE(waitUntil([&] { return ws->isOpen(); }));
    open();
    ASSERT_EQ(sheet->friends().size(), 3);
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("coopFriends")));
    shot(QStringLiteral("coop-sheet"));
    // The trainer is not online: the backend's relay answers that the invitation failed.
    inviteTrainer();
    ASSERT_TRUE(waitToast(QStringLiteral("L'amico non è online")));
    EXPECT_FALSE(sheet->isWaiting());
    EXPECT_TRUE(inviteSent());
    // The sheet and the provider hold separate states: after the failure the sheet is no longer
    // waiting, while the provider still says inviting.
    EXPECT_EQ(c().read(coopProvider).status, CoopStatus::inviting) << "a failure leaves the shared state as it was";

    // The trainer comes online in a program of his own: he gets the invitation and declines it.
    SessionHarness trainer(backend, &clock);
    trainer.settled();
    ASSERT_TRUE(trainer.signIn(QStringLiteral("demo.trainer")));
    std::shared_ptr<WebSocketService> hisWs = trainer.container().read(websocketServiceProvider);
    // His service being open speaks for his side only. The count of 2, the client's socket and
    // his, confirms that the backend holds both before it has to relay anything.
    ASSERT_TRUE(waitUntil([&] { return hisWs->isOpen() && backend.webSocketCount() == 2; }));
    // Holds one sender id per invitation received, so its size counts them: 1 after the first, 2
    // after the one that gets cancelled. The earlier failed invitation is not in it, as he was not
    // connected then.
    QStringList invitedBy;
    QObject::connect(hisWs.get(), &WebSocketService::coopInvites, window.get(),
                     [&](const QJsonObject& f) { invitedBy << f.value(QLatin1String("from_id")).toString(); });
    inviteTrainer();
    ASSERT_TRUE(waitUntil([&] { return invitedBy.size() == 1; }));
    EXPECT_EQ(invitedBy.at(0), c().read(currentUserProvider)->id);
    EXPECT_TRUE(sheet->isWaiting());
    EXPECT_EQ(sheet->invitedId(), std::optional<QString>(kTrainerId));
    EXPECT_EQ(c().read(coopProvider).partnerId, std::optional<QString>(kTrainerId));
    EXPECT_TRUE(shown<QLabel>(QStringLiteral("coopWaitingTitle")));
    shot(QStringLiteral("coop-sheet-waiting"));
    // The decline goes back to the id that came with the invitation, so this also checks that the
    // id is good enough to answer to.
    hisWs->sendCoopDecline(invitedBy.at(0));
    ASSERT_TRUE(waitToast(QStringLiteral("Marco Bianchi ha rifiutato l'invito")));
    EXPECT_FALSE(sheet->isWaiting());
    EXPECT_FALSE(sheet->invitedId());

    // Answers without a name or a reason.
    backend.sendFrameToUser(c().read(currentUserProvider)->id, QJsonObject{{"type", "coop_declined"}});
    // These two frames are pushed straight from the backend and reach a sheet that is not waiting.
    // The messages still appear, with "Amico" in place of the missing name and a general text in
    // place of the missing reason.
    ASSERT_TRUE(waitToast(QStringLiteral("Amico ha rifiutato l'invito")));
    backend.sendFrameToUser(c().read(currentUserProvider)->id, QJsonObject{{"type", "coop_invite_failed"}});
    ASSERT_TRUE(waitToast(QStringLiteral("Amico non disponibile")));

    // Waiting, then "Annulla": idle again, the list back.
    inviteTrainer();
    ASSERT_TRUE(waitUntil([&] { return invitedBy.size() == 2; }));
    ASSERT_TRUE(sheet->isWaiting());
    press(QStringLiteral("coopCancel"));
    EXPECT_FALSE(sheet->isWaiting());
    // Unlike the failed invitation above, cancelling puts the shared state back to its default,
    // partner included.
    EXPECT_EQ(c().read(coopProvider), CoopState{});
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("coopFriends")));
    EXPECT_FALSE(closed.done);
    // The test's own hold on his socket service is dropped before his program is stopped.
    hisWs.reset();
    trainer.stop();
}

TEST_F(CoopSheetTest, WithTheConnectionClosedNothingIsSentTheListStaysAndTheStateStaysIdle) {
    std::shared_ptr<WebSocketService> ws = c().read(websocketServiceProvider);
    ASSERT_TRUE(waitUntil([&] { return ws->isOpen(); }));
    // New connections are refused before the present ones are closed. In the other order the
    // client could reconnect in between, and the invitation would go out.
    backend.setWebSocketsRefused(true);
    backend.closeAllWebSockets();
    ASSERT_TRUE(waitUntil([&] { return !ws->isOpen(); }));
    open();
    inviteTrainer();
    EXPECT_TRUE(waitToast(QStringLiteral("Invito non inviato: connessione assente, riprova")));
    EXPECT_FALSE(sheet->isWaiting());
    EXPECT_FALSE(inviteSent());
    // With no connection the shared state does not even reach inviting, unlike an invitation that
    // was sent and then failed at the relay.
    EXPECT_EQ(c().read(coopProvider), CoopState{});
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("coopFriends")));
}

TEST_F(CoopSheetTest, TheDemosFriendWhoIsNotConnectedAcceptsAMomentLater) {
    // Without this call the same invitation to the absent trainer is answered with a failure, as
    // in the first test of the sheet.
    backend.setDemoCoopAnswers(50);
    std::shared_ptr<WebSocketService> ws = c().read(websocketServiceProvider);
    ASSERT_TRUE(waitUntil([&] { return ws->isOpen(); }));
    open();
    inviteTrainer();
    ASSERT_TRUE(waitUntil([&] { return closed.done; })) << "the acceptance closes the sheet";
    // From here on only the provider is asked: the sheet has closed and its pointer may be null.
    const CoopState coop = c().read(coopProvider);
    EXPECT_EQ(coop.status, CoopStatus::active);
    EXPECT_EQ(coop.partnerId, std::optional<QString>(kTrainerId));
    EXPECT_EQ(coop.partnerName, std::optional<QString>("Marco Bianchi"));
}

TEST_F(CoopSheetTest, AFailedFriendsLoadShowsTheEmptyState) {
    // Scripted before open(), because the sheet loads its friends as it opens.
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/friends"), fake::Reply::detail(500, "giù"), 1);
    open();
    EXPECT_TRUE(sheet->friends().isEmpty());
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("coopEmpty")));
}

// --- gym discovery ----------------------------------------------------------------------

TEST(GymDiscoveryLabels, DistancesAndMembers) {
    // The unit is chosen from the unrounded distance: 0.9996 is below 1, so it stays in metres,
    // and 999.6 then rounds to "1000 m" rather than "1 km". Kilometres carry no needless zeros:
    // 1.0 gives "1 km" and 2.5 gives "2.5 km".
    struct Case {
        double km;
        const char* label;
    } distances[] = {{0.4, "400 m"}, {0.9996, "1000 m"}, {0.0, "0 m"}, {1.0, "1 km"}, {2.5, "2.5 km"}, {12.25, "12.25 km"}};
    for (const Case& k : distances) EXPECT_EQ(gymDistanceLabel(k.km), QString::fromUtf8(k.label)) << k.km;
    EXPECT_EQ(gymMembersLabel(1), "1 membro");
    EXPECT_EQ(gymMembersLabel(2), "2 membri");
}

// Runs the page against a fake position source. The position settings have to be made before
// open(), since the page consults them while it loads.
class GymDiscoveryTest : public GymMembershipTest {
protected:
    FakeGeolocation& geo() { return *session->geolocation; }
    // The window is the parent and owns the page. The page must really be shown, because
    // joinButtons() skips cards that are not visible.
    GymDiscoveryScreen* open() {
        page = new GymDiscoveryScreen(c(), window.get());
        page->setGeometry(0, 0, 1000, 700);
        page->show();
        return page;
    }
    // Moves the test clock on while waiting: a position that never comes is given up only after
    // its time limit, which would not pass on a clock standing still.
    bool loaded() { return waitUntilAdvancing(clock, [&] { return page && !page->isLoading(); }); }
    // Needs at least one recorded search, as last() on an empty list is not allowed.
    fake::RecordedRequest lastSearch() const { return backend.requests(QStringLiteral("GET"), kGyms).last(); }
    QStringList names() const {
        QStringList out;
        for (const QJsonObject& g : page->gyms()) out << g.value(QLatin1String("name")).toString();
        return out;
    }
    // Collected afresh on each call, so no button is kept across a rebuild of the cards. The tests
    // use the same index here and in page->gyms().
    QList<KitPressable*> joinButtons() const {
        QList<KitPressable*> out;
        for (QWidget* card : page->findChildren<QWidget*>(QStringLiteral("gymCard")))
            if (card->isVisible()) out << card->findChild<KitPressable*>(QStringLiteral("gymCardJoin"));
        return out;
    }
    QPointer<GymDiscoveryScreen> page;
};

TEST_F(GymDiscoveryTest, ThePositionDecidesTheSubtitleTheButtonAndTheCoordinatesSent) {
    using P = platform::LocationPermission;
    using R = FakeGeolocation::Reading;
    // permission is the state before the page opens, answer is what a prompt would return. Where
    // no prompt may appear, answer contradicts permission, so an unwanted question would change
    // the result: "already granted" would turn into denied. located follows the permission alone,
    // while coordinates also needs a reading, hence true and false for a silent source.
    struct Case {
        const char* name;
        bool servicesOn;
        P permission;
        P answer;
        R reading;
        int permissionRequests;
        bool located;
        bool coordinates;
    } cases[] = {
        {"services off", false, P::notDetermined, P::whileInUse, R::position, 0, false, false},
        {"refused when asked", true, P::notDetermined, P::denied, R::position, 1, false, false},
        {"refused for good", true, P::deniedForever, P::whileInUse, R::position, 0, false, false},
        {"granted, a position", true, P::notDetermined, P::whileInUse, R::position, 1, true, true},
        {"already granted", true, P::always, P::denied, R::position, 0, true, true},
        {"granted, no position within 5 s", true, P::whileInUse, P::whileInUse, R::silent, 0, true, false},
        {"granted, the reading refused", true, P::whileInUse, P::whileInUse, R::refused, 0, true, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // All the cases share one backend and one fake, so the recorded requests and the prompt
        // counter start again from zero each time.
        backend.clearRequests();
        geo().servicesOn = k.servicesOn;
        geo().permission = k.permission;
        geo().answer = k.answer;
        geo().reading = k.reading;
        geo().permissionRequests = 0;
        open();
        ASSERT_TRUE(loaded());
        EXPECT_EQ(geo().permissionRequests, k.permissionRequests);
        EXPECT_EQ(page->isLocated(), k.located);
        EXPECT_EQ(shownText(QStringLiteral("gymDiscoverySubtitle")),
                  k.located ? QStringLiteral("Palestre vicino a te")
                            : QString::fromUtf8("Attiva la posizione per trovare le palestre più vicine"));
        EXPECT_EQ(shown<KitPressable>(QStringLiteral("gymDiscoveryLocate")) != nullptr, !k.located);
        // Exactly one search per opening: the page settles the question of the position first,
        // rather than searching once without it and again with it.
        ASSERT_EQ(backend.count(QStringLiteral("GET"), kGyms), 1);
        const fake::RecordedRequest sent = lastSearch();
        EXPECT_EQ(sent.queryValue("lat").has_value(), k.coordinates);
        EXPECT_EQ(sent.queryValue("lng").has_value(), k.coordinates);
        EXPECT_FALSE(sent.queryValue("q").has_value());
        EXPECT_EQ(page->gyms().size(), 5);
        // Otherwise this page would stay in the window and the lookups by object name could find
        // its widgets in the next case. The QPointer turns null by itself.
        delete page.data();
    }
}

TEST_F(GymDiscoveryTest, NearestFirstWithDistancesAndSearchesOnlyTheNewestApplies) {
    geo().permission = platform::LocationPermission::whileInUse;
    open();
    ASSERT_TRUE(loaded());
    EXPECT_EQ(names().first(), "Movara Fitness Milano");
    EXPECT_EQ(lastSearch().queryValue("lat"), std::optional<QString>("45.4781"));
    const QStringList where = [&] {
        QStringList out;
        for (QLabel* l : page->findChildren<QLabel*>(QStringLiteral("gymCardWhere"))) out << l->text();
        return out;
    }();
    ASSERT_FALSE(where.isEmpty());
    EXPECT_TRUE(where.first().startsWith(QString::fromUtf8("Milano · "))) << where.first().toStdString();
    EXPECT_TRUE(where.first().endsWith(QStringLiteral(" km"))) << where.first().toStdString();
    shot(QStringLiteral("gym-discovery"));

    // Blanks only: no "q"; coordinates go with every later search.
    page->searchField()->setText(QStringLiteral("   "));
    QTest::keyClick(page->searchField()->input(), Qt::Key_Return);
    // loaded() looks only at isLoading(), so this wait relies on the Enter key having started the
    // search already.
    ASSERT_TRUE(loaded());
    EXPECT_FALSE(lastSearch().queryValue("q").has_value());
    EXPECT_TRUE(lastSearch().queryValue("lng").has_value());

    // An older search answering last does not replace the newer one.
    backend.script(QStringLiteral("GET"), kGyms, fake::Reply::json(QJsonArray{QJsonObject{{"name", "Vecchia"}}}).heldBack(), 1);
    page->searchField()->setText(QStringLiteral("Palestra"));
    QTest::keyClick(page->searchField()->input(), Qt::Key_Return);
    // The older search must have reached the backend, with its reply held, before the newer one
    // starts. Otherwise the order of the two would be open.
    ASSERT_TRUE(waitUntil([&] { return backend.heldCount() == 1; }));
    page->searchField()->setText(QString());
    QTest::keyClicks(page->searchField()->input(), QStringLiteral(" Torino "));
    QTest::keyClick(page->searchField()->input(), Qt::Key_Return);
    // The newer search finishes while the older one is still held, so the page does not wait for
    // its turn.
    ASSERT_TRUE(waitUntil([&] { return names() == QStringList{"Movara Fitness Torino"} && !page->isLoading(); }));
    EXPECT_EQ(lastSearch().queryValue("q"), std::optional<QString>("Torino"));
    backend.releaseHeld();
    settle();
    // The late reply would have put "Vecchia" in the list. settle() gives it time to arrive, so an
    // unchanged list means that it was dropped.
    EXPECT_EQ(names(), QStringList{"Movara Fitness Torino"});

    // The clear button empties the field and loads without a query.
    press(QStringLiteral("gymDiscoveryClear"));
    ASSERT_TRUE(loaded());
    EXPECT_TRUE(page->searchField()->text().isEmpty());
    EXPECT_FALSE(lastSearch().queryValue("q").has_value());
    // Back from the single Torino result to all five gyms, so the list really was loaded again.
    EXPECT_EQ(page->gyms().size(), 5);

    // Nothing found, or a failed request: the empty state, no message.
    backend.script(QStringLiteral("GET"), kGyms, fake::Reply::detail(500, "giù"), 1);
    page->searchField()->setText(QStringLiteral("Roma"));
    QTest::keyClick(page->searchField()->input(), Qt::Key_Return);
    ASSERT_TRUE(loaded());
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("gymDiscoveryEmpty")));
}

TEST_F(GymDiscoveryTest, OneJoinAtATimeARefusalFreesTheCardAndAJoinedCardKeepsItsSpinner) {
    // With the location services off there is no prompt and no reading to wait for, and the gyms
    // are listed all the same.
    geo().servicesOn = false;
    open();
    ASSERT_TRUE(loaded());
    const QStringList members = [&] {
        QStringList out;
        for (QLabel* l : page->findChildren<QLabel*>(QStringLiteral("gymCardMembers"))) out << l->text();
        return out;
    }();
    EXPECT_TRUE(members.contains("1 membro"));
    EXPECT_TRUE(members.contains("246 membri"));

    // Refusals: the server's detail, else "Errore"; the card usable again.
    struct Refusal {
        fake::Reply reply;
        const char* toast;
    } refusals[] = {{fake::Reply::detail(400, "Iscrizioni chiuse"), "Iscrizioni chiuse"},
                    {fake::Reply::text("oops", 500), "Errore"}};
    for (const Refusal& r : refusals) {
        backend.script(QStringLiteral("POST"), kJoin, r.reply, 1);
        // Both refusals use the same card, so the second one also shows that the first left its
        // button working.
        joinButtons().at(1)->activate();
        ASSERT_TRUE(waitToast(QString::fromUtf8(r.toast)));
        EXPECT_FALSE(page->joiningCode());
    }

    // While one card joins, another's button does nothing.
    backend.clearRequests();
    // The two refused joins were recorded as well. With the record cleared just above, the count
    // below must be 1, where it would otherwise be 3.
    backend.script(QStringLiteral("POST"), kJoin, fake::Reply::json(QJsonObject{{"ok", true}}).heldBack(), 1);
    const QString code = page->gyms().at(1).value(QLatin1String("gym_code")).toString();
    joinButtons().at(1)->activate();
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("POST"), kJoin, 1));
    joinButtons().at(2)->activate();
    settle();
    EXPECT_EQ(joins(), 1);
    EXPECT_EQ(backend.requests(QStringLiteral("POST"), kJoin).at(0).jsonObject(), (QJsonObject{{"gym_code", code}}));
    backend.releaseHeld();
    ASSERT_TRUE(waitToast(QStringLiteral("Iscritto alla palestra!")));
    // After a success the code stays set, whereas a refusal clears it. It keeps the joined card
    // busy but does not block the other cards once the request is over.
    EXPECT_EQ(page->joiningCode(), std::optional<QString>(code));
    auto* joined = qobject_cast<AppActionButton*>(joinButtons().at(1));
    ASSERT_NE(joined, nullptr);
    EXPECT_TRUE(joined->isBusy());
    EXPECT_FALSE(joined->isActive());
    EXPECT_TRUE(joinButtons().at(2)->isActive()) << "once it is done, another gym can be joined";
}

TEST_F(GymDiscoveryTest, TheCodeButtonOpensTheJoinDialog) {
    geo().servicesOn = false;
    open();
    ASSERT_TRUE(loaded());
    press(QStringLiteral("gymDiscoveryCode"));
    // Only the opening is checked here, by the field name that the dialog tests use. Sending and
    // refusals are covered there.
    EXPECT_TRUE(waitShown<QLineEdit>(QStringLiteral("joinGymCode")));
}

}  // namespace testsupport
