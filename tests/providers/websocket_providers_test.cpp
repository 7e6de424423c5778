// The live connection following the session: a real program run against the
// fake backend's websocket, notices on a fake desktop, timers on the virtual clock.
#include "providers/websocket_providers.h"

#include "providers/auth_notifier.h"
#include "providers/auth_provider.h"
#include "providers/client_data_providers.h"
#include "providers/coop_provider.h"
#include "services/local_notification_service.h"
#include "services/open_chats.h"
#include "services/system_wake_watcher.h"
#include "services/websocket_service.h"
#include "support/fake_notification_center.h"
#include "support/provider_run_test.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

using testsupport::waitUntil;

namespace {

// Starts each test signed out with the program's live service at hand. Two kinds of time meet
// here: socket traffic is real and needs waitUntil(), while the program's delays run on the
// virtual clock and pass only through advance().
class LiveWiringTest : public testsupport::ProviderRunTest {
protected:
    void SetUp() override {
        ProviderRunTest::SetUp();
        ASSERT_EQ(harness->settled().status, AuthStatus::unauthenticated);
        ws = c().read(websocketServiceProvider);
    }
    void TearDown() override {
        // Open chats are kept outside the provider container, so a chat left open by one test
        // would silence notices in the next.
        clearOpenChats();
        // Gives up the fixture's share of the service before the base class takes the program
        // down, so the service is not kept alive past it.
        ws.reset();
        ProviderRunTest::TearDown();
    }

    // Signs in and waits until the backend holds the program's one open channel.
    void signInLive(const QString& username) {
        ASSERT_TRUE(harness->signIn(username));
        // Both ends are checked: the program may see the channel open before the backend has let
        // go of an older one, and a count of exactly 1 rules that out.
        ASSERT_TRUE(waitUntil([this] { return ws->isOpen() && backend.webSocketCount() == 1; }));
    }
    void signOut() {
        testsupport::run(harness->notifier().logout());
        ASSERT_TRUE(waitUntil([this] { return backend.webSocketCount() == 0; }));
    }

    // The token in the query of the newest handshake.
    QString lastHandshakeToken() const {
        const auto handshakes = backend.webSocketHandshakes();
        // Without a handshake, or without a token in its query, the result is an empty string,
        // which cannot equal a real session token.
        if (handshakes.isEmpty()) return {};
        for (const auto& [key, value] : handshakes.last().query)
            if (key == QLatin1String("token")) return value;
        return {};
    }

    // Counts from the start of the recording, which no test here clears, so callers store the
    // number first and compare against it.
    int requestsTo(const QString& method, const QString& path) const {
        int n = 0;
        for (const fake::RecordedRequest& r : backend.requests())
            if (r.method == method && r.path == path) ++n;
        return n;
    }
    int deliveredAcks() const { return requestsTo(QStringLiteral("POST"), QStringLiteral("/api/messages/delivered")); }

    // Moves virtual time, letting real I/O run between the steps.
    void advance(qint64 ms, qint64 step = 100) {
        // The last step is cut to what remains: advance(250) moves 100, 100 and 50 ms. Going in
        // small steps lets a reply that arrives midway start its own timer at about the right
        // virtual time; long idle stretches pass a step of 1000.
        for (qint64 done = 0; done < ms; done += step) {
            clock.advance(std::min(step, ms - done));
            QCoreApplication::processEvents();
        }
    }
    // Lets the pending acknowledgement go out, so that later counts start after it.
    void settleAck() {
        const int before = deliveredAcks();
        // The acknowledgement goes out 800 ms after the last request for it, so 900 ms is enough.
        // One must already be pending, as after a sign-in, or the wait below fails.
        advance(900);
        ASSERT_TRUE(waitUntil([&] { return deliveredAcks() == before + 1; }));
    }

    // Sends one frame to the program and waits until the frame's turn has passed.
    void frame(const QJsonObject& f) {
        const int before = frameCount;
        backend.sendFrameToAllWebSockets(f);
        // The counter moves only after countFrames() has been called; without that call this wait
        // runs out.
        ASSERT_TRUE(waitUntil([&] { return frameCount > before; }));
        QCoreApplication::processEvents();
    }
    // Call it once per test, before the first frame(): a second connection would count each frame
    // twice.
    void countFrames() {
        QObject::connect(ws.get(), &WebSocketService::messages, context.get(), [this](const QJsonObject&) { ++frameCount; });
    }

    testsupport::FakeNotificationCenter& desktop() { return *harness->desktop; }
    // Counts the calls made to the desktop, so a notice that replaces another counts again. The
    // map in shown is keyed by notification id and holds just the latest for each.
    int shownNotices() const { return int(harness->desktop->calls.filter(QStringLiteral("show ")).size()); }

    std::shared_ptr<WebSocketService> ws;
    int frameCount = 0;
};

}  // namespace

TEST_F(LiveWiringTest, ConnectsAtSignInWithTheSessionTokenAndStopsAtSignOut) {
    // Signed out: no channel is opened.
    advance(500);
    EXPECT_EQ(backend.webSocketHandshakes().size(), 0);

    signInLive(QStringLiteral("demo.client"));
    const QString token = harness->state().user->token;
    ASSERT_FALSE(token.isEmpty());
    EXPECT_EQ(lastHandshakeToken(), token);

    signOut();
    EXPECT_TRUE(ws->isStopped());
    // No reconnect after the sign-out, however long the program waits.
    advance(12000, 1000);
    // Handshakes are a running record while webSocketCount() is the number open now, so the total
    // of 1 proves that no attempt was made and closed again in between.
    EXPECT_EQ(backend.webSocketHandshakes().size(), 1);
    EXPECT_EQ(backend.webSocketCount(), 0);
}

TEST_F(LiveWiringTest, AnotherSignInReplacesTheChannelWithTheNewToken) {
    signInLive(QStringLiteral("demo.client"));
    const QString first = harness->state().user->token;
    // Another account signs in without a sign-out in between.
    ASSERT_TRUE(harness->signIn(QStringLiteral("demo.trainer")));
    const QString second = harness->state().user->token;
    ASSERT_NE(first, second);
    // The token has to be part of the condition: the old channel is also open and also counts as
    // 1, so the other two checks could pass before the replacement.
    ASSERT_TRUE(waitUntil([&] { return lastHandshakeToken() == second && backend.webSocketCount() == 1 && ws->isOpen(); }));
    EXPECT_EQ(backend.webSocketHandshakes().size(), 2);
}

TEST_F(LiveWiringTest, AfterSigningInAgainEachFrameIsHandledOnceAndABurstGivesOneAcknowledgement) {
    signInLive(QStringLiteral("demo.client"));
    signOut();
    signInLive(QStringLiteral("demo.client"));
    signOut();
    // After three sign-ins on the same service object, handlers left behind by the first two would
    // show up as extra notices below.
    signInLive(QStringLiteral("demo.client"));
    countFrames();
    settleAck();
    // A session update while signed in (refreshed user data) wires again and acknowledges once more.
    User changed = *harness->state().user;
    changed.email = QStringLiteral("giulia.nuova@example.com");
    // Changes the user without a new sign-in; the settleAck() that follows passes only if this
    // leads to exactly one more acknowledgement.
    harness->notifier().updateUser(changed);
    settleAck();

    const int showsBefore = shownNotices();
    frame({{"type", "notification"}, {"title", "Promemoria"}, {"message", "Corso alle 18"}});
    ASSERT_TRUE(waitUntil([&] { return shownNotices() > showsBefore; }));
    // The first notice has already arrived; the extra time gives a duplicate the chance to appear
    // before the exact count.
    advance(300);
    EXPECT_EQ(shownNotices(), showsBefore + 1);

    // Ten messages within 800 ms of each other: one POST, 800 ms after the last.
    const int acksBefore = deliveredAcks();
    for (int i = 0; i < 10; ++i) {
        frame({{"type", "new_message"}, {"conversation_id", "c-7"}, {"sender_name", "Marco"}, {"text", QString::number(i)}});
        // 700 ms is less than the 800 ms delay, so each message restarts the timer before it runs
        // out. If the first message's timer were left running, a POST would go out 100 ms after
        // the second message. After the loop 700 ms have passed since the last message, and the
        // 200 ms below take it past 800.
        advance(700);
    }
    EXPECT_EQ(deliveredAcks(), acksBefore);
    advance(200);
    ASSERT_TRUE(waitUntil([&] { return deliveredAcks() == acksBefore + 1; }));
    advance(2000);
    EXPECT_EQ(deliveredAcks(), acksBefore + 1);
    // The open chat acknowledges each message it shows through the same timer.
    scheduleDeliveredAck();
    advance(400);
    scheduleDeliveredAck();
    // Now 1100 ms after the first call but 700 ms after the second: a timer that was not restarted
    // would have fired at 800. The next 200 ms bring it to 900 after the second call.
    advance(700);
    EXPECT_EQ(deliveredAcks(), acksBefore + 1);
    advance(200);
    EXPECT_TRUE(waitUntil([&] { return deliveredAcks() == acksBefore + 2; }));
    // One notification per conversation: the tenth message replaced the others.
    const platform::LocalNotice notice = desktop().shown.value(LocalNotificationService::stableNotificationId(QStringLiteral("c-7")));
    EXPECT_EQ(notice.title, QStringLiteral("Marco"));
    // The loop numbers its texts from 0, so the tenth message reads "9".
    EXPECT_EQ(notice.body, QStringLiteral("9"));
    // Compared as parsed JSON, so key order and spacing in the payload do not matter.
    EXPECT_EQ(QJsonDocument::fromJson(notice.payload.toUtf8()).object(),
              (QJsonObject{{"type", "chat_message"}, {"conversation_id", "c-7"}}));
}

TEST_F(LiveWiringTest, NoticesOfTheLiveFrames) {
    signInLive(QStringLiteral("demo.client"));
    countFrames();
    // Longer than the limit of 100 characters, so the expected body is the first 100 plus three
    // dots.
    const QString longText(150, QLatin1Char('a'));
    struct Case {
        const char* what;
        QJsonObject frame;
        QString notificationKey;  // conversation id; empty: a general notice
        QString title;
        QString body;
    };
    // The cases cover where a text may stand and what replaces a missing one. Conversation id and
    // media type are also found inside the nested message, a media label wins over the text that
    // came with it ("guarda" becomes the workout label), and a message without a conversation
    // takes its notification id from the key "chat".
    const QList<Case> cases{
        {"a notice without a title", {{"type", "notification"}, {"body", "Il tuo abbonamento scade domani"}}, {},
         "Movara Fit", "Il tuo abbonamento scade domani"},
        {"an automated message with texts in objects",
         {{"type", "automated_message"}, {"title", QJsonObject{{"text", "Bentornata"}}}, {"message", QJsonObject{{"content", "Ci vediamo in sala"}}}},
         {}, "Bentornata", "Ci vediamo in sala"},
        {"a workout card with a text", {{"type", "new_message"}, {"conversation_id", "c-1"}, {"sender_name", "Marco"}, {"text", "guarda"},
          {"message", QJsonObject{{"media_type", "workout"}, {"content", "guarda"}}}}, "c-1", "Marco", "🏋️ Workout"},
        {"a photo without text", {{"type", "new_message"}, {"sender_name", "Giulia"},
          {"message", QJsonObject{{"conversation_id", "c-2"}, {"media_type", "image"}}}}, "c-2", "Giulia", "📷 Foto"},
        {"a long message", {{"type", "new_message"}, {"conversation_id", "c-3"}, {"text", longText}}, "c-3",
         "Nuovo messaggio", QString(100, QLatin1Char('a')) + QStringLiteral("...")},
        {"a message without a conversation", {{"type", "new_message"}, {"sender_name", "Luca"}, {"text", "ciao"}}, "chat",
         "Luca", "ciao"},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so that first() below can only be this case's notice.
        desktop().shown.clear();
        frame(c.frame);
        ASSERT_TRUE(waitUntil([&] { return !desktop().shown.isEmpty(); })) << c.what;
        const platform::LocalNotice n = desktop().shown.first();
        EXPECT_EQ(n.title, c.title) << c.what;
        EXPECT_EQ(n.body, c.body) << c.what;
        // Chat notices need a stable id, since it lets a later message replace an earlier one. A
        // general notice has no such key, so its payload type is checked instead.
        if (!c.notificationKey.isEmpty())
            EXPECT_EQ(n.id, LocalNotificationService::stableNotificationId(c.notificationKey)) << c.what;
        else
            EXPECT_EQ(QJsonDocument::fromJson(n.payload.toUtf8()).object().value("type"), c.frame.value("type")) << c.what;
    }

    // The chat on screen shows nothing, but its message still restarts the acknowledgement.
    settleAck();
    // The cases above moved no virtual time, so all their messages shared the one acknowledgement
    // that has just gone out, and counting starts fresh here.
    const int acks = deliveredAcks();
    // Serves only as the identity of a chat view: the same address must be given when the chat is
    // closed again.
    const QObject chatView;
    pushOpenChat(&chatView, QStringLiteral("c-9"));
    desktop().shown.clear();
    frame({{"type", "new_message"}, {"conversation_id", "c-9"}, {"text", "sono qui"}});
    advance(900);
    ASSERT_TRUE(waitUntil([&] { return deliveredAcks() == acks + 1; }));
    EXPECT_TRUE(desktop().shown.isEmpty());
    popOpenChat(&chatView);
    // The same conversation gives a notice again once its view is closed, so the silence above
    // came from the open chat.
    frame({{"type", "new_message"}, {"conversation_id", "c-9"}, {"text", "ci sei?"}});
    EXPECT_TRUE(waitUntil([&] { return desktop().shown.contains(LocalNotificationService::stableNotificationId(QStringLiteral("c-9"))); }));
}

TEST_F(LiveWiringTest, DeskCheckInsReachTheirListenersOnceAndNoLogLineNamesThePerson) {
    signInLive(QStringLiteral("demo.staff"));
    countFrames();
    testsupport::LogCapture logs;
    int checkins = 0;
    int denials = 0;
    // The notifier can also announce an empty value, which adds nothing here: only announcements
    // that carry a check-in are counted.
    QObject::connect(&checkinNotifier(), &FrameNotifier::changed, context.get(),
                     [&](const std::optional<QJsonObject>& v) { checkins += v ? 1 : 0; });
    QObject::connect(&denialNotifier(), &FrameNotifier::changed, context.get(),
                     [&](const std::optional<QJsonObject>& v) { denials += v ? 1 : 0; });
    frame({{"type", "client_checkin"}, {"username", "giulia.rossi"}, {"name", "Giulia Rossi"}});
    frame({{"type", "client_denied"}, {"username", "giulia.rossi"}, {"reason", "expired"}});
    EXPECT_EQ(checkins, 1);
    EXPECT_EQ(denials, 1);
    EXPECT_FALSE(logs.joined().contains(QStringLiteral("giulia")));
    // The denial is still logged, exactly once, so the username is absent from a line that was
    // really written.
    EXPECT_EQ(logs.linesContaining(QStringLiteral("[DENIAL]")).size(), 1);
}

TEST_F(LiveWiringTest, GymInvitationFramesReloadTheInvitations) {
    signInLive(QStringLiteral("demo.client"));
    countFrames();
    // The watch comes first, so that a frame alone has to cause the new request; nothing reads the
    // provider before the count is checked.
    watchSettled(incomingGymInvitesProvider);
    const QString path = QStringLiteral("/api/client/gym-invites");
    for (const char* type : {"gym_invite.received", "gym_invite.status_changed"}) {
        const int before = requestsTo(QStringLiteral("GET"), path);
        frame({{"type", type}, {"invite_id", "inv-1"}, {"status", "cancelled"}});
        EXPECT_TRUE(waitUntil([&] { return requestsTo(QStringLiteral("GET"), path) == before + 1; })) << type;
        // Waits for the reload to finish before the next frame, so that each round sees its own
        // single request.
        readSettled(incomingGymInvitesProvider);
    }
}

TEST_F(LiveWiringTest, WakesReplaceOnlyAnOldChannel) {
    // A wake while signed out does nothing.
    Q_EMIT SystemWakeWatcher::instance().wakes(120000);
    advance(1000);
    EXPECT_EQ(backend.webSocketHandshakes().size(), 0);

    signInLive(QStringLiteral("demo.client"));
    settleAck();
    // With the 900 ms spent in settleAck() the channel is about 10.9 s old at the first wake.
    // Another 900 ms and 15 s make it about 26.8 s old at the second, so the age at which a wake
    // replaces it lies between the two.
    advance(10000, 1000);
    const int acks = deliveredAcks();
    Q_EMIT SystemWakeWatcher::instance().wakes(120000);  // 10 s after opening: kept
    advance(900);
    // A wake that keeps the channel still sends an acknowledgement.
    ASSERT_TRUE(waitUntil([&] { return deliveredAcks() == acks + 1; }));
    EXPECT_EQ(backend.webSocketHandshakes().size(), 1);

    advance(15000, 1000);
    Q_EMIT SystemWakeWatcher::instance().wakes(120000);  // 26 s after opening: replaced
    ASSERT_TRUE(waitUntil([&] { return backend.webSocketHandshakes().size() == 2 && ws->isOpen(); }));
}

TEST(CoopState, TransitionsOnlyThroughItsCalls) {
    // The state needs no session or backend, so a bare container is enough here.
    core::ProviderContainer c;
    CoopNotifier& coop = c.notifier(coopProvider);
    EXPECT_EQ(c.read(coopProvider), CoopState{});
    coop.setInviting(QStringLiteral("u-2"));
    EXPECT_EQ(c.read(coopProvider).status, CoopStatus::inviting);
    EXPECT_EQ(c.read(coopProvider).partnerId, QStringLiteral("u-2"));
    // An invitation knows only the partner's id; name and picture stay unset until setActive().
    EXPECT_FALSE(c.read(coopProvider).partnerName);
    coop.setActive(QStringLiteral("u-2"), QStringLiteral("Marco"), QStringLiteral("https://x/p.jpg"));
    const CoopState active = c.read(coopProvider);
    EXPECT_EQ(active.status, CoopStatus::active);
    EXPECT_EQ(active.partnerName, QStringLiteral("Marco"));
    EXPECT_EQ(active.partnerPicture, QStringLiteral("https://x/p.jpg"));
    coop.reset();
    EXPECT_EQ(c.read(coopProvider), CoopState{});
}

TEST_F(LiveWiringTest, AnAccountChangePutsTheCoopStateBackToIdle) {
    signInLive(QStringLiteral("demo.client"));
    c().notifier(coopProvider).setActive(QStringLiteral("u-2"), QStringLiteral("Marco"), std::nullopt);
    signOut();
    // Read without a further wait: the state must already be back to its default by the time the
    // sign-out has finished and the channel is closed.
    EXPECT_EQ(c().read(coopProvider), CoopState{});
}
