// The live channel against the fake backend's real websocket, with every
// timer on the virtual clock.
#include "services/websocket_service.h"

#include "config/api_config.h"
#include "core/prefs.h"
#include "services/storage_service.h"
#include "support/backend_test.h"
#include "support/memory_secure_store.h"
#include "support/test_util.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <gtest/gtest.h>

using testsupport::waitUntil;
using std::chrono::microseconds;

namespace {

// The characters are picked to break a token that goes into a query string raw: `&` would end the
// value, `+` can decode to a space, and the space and the accented letter need percent-encoding. A
// match on the backend side therefore proves the encoding round trip.
const QString kToken = QStringLiteral("tok+/= &?é");

// Members are destroyed in reverse order of declaration, so the service goes before the storage it
// was built on, and the storage before its prefs and secure store. Keep that order when adding
// members.
class WebSocketServiceTest : public testsupport::BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be
        // checked here before anything is built on the backend.
        if (HasFatalFailure()) return;
        prefs = std::make_unique<core::Prefs>(testsupport::freshDir(QStringLiteral("ws")) + QStringLiteral("/p.ini"));
        storage = std::make_unique<StorageService>(secure, *prefs);
        // The token is stored before the service exists, so a test that calls connect finds one
        // unless it clears the session first.
        testsupport::run(storage->saveToken(kToken));
        service = std::make_unique<WebSocketService>(*storage, &clock);
    }
    void TearDown() override {
        // The service goes first, while the backend is still up. Objects it released with
        // deleteLater are then deleted by the explicit DeferredDelete pass, because processEvents
        // alone does not deliver those events.
        service.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        BackendTest::TearDown();
    }

    // Counts the handshakes recorded since the test began, including those of channels closed
    // since; webSocketCount gives the channels open now. A replaced channel thus shows as one more
    // handshake with the count still at 1.
    int handshakes() const { return int(backend.webSocketHandshakes().size()); }

    // connect, then wait until the backend holds the open channel.
    void open() {
        // The end of connect does not mean the channel is up, so both ends are awaited: the client
        // must report open and the backend must hold exactly one socket.
        testsupport::run(service->connect());
        ASSERT_TRUE(waitUntil([this] { return service->isOpen() && backend.webSocketCount() == 1; }));
    }

    // Moves virtual time in steps, letting real I/O run between them.
    void advance(qint64 ms) {
        // One jump of the clock and one pass of the event loop. Whatever needs a round trip over
        // the socket may still be under way afterwards, which is why callers follow with
        // waitUntil.
        clock.advance(ms);
        QCoreApplication::processEvents();
    }

    testsupport::MemorySecureStore secure;
    std::unique_ptr<core::Prefs> prefs;
    std::unique_ptr<StorageService> storage;
    std::unique_ptr<WebSocketService> service;
};

}  // namespace

TEST(WebSocketServiceRules, SilenceOfExactly75SecondsIsNotDead) {
    struct Case {
        qint64 lastUs, nowUs;
        bool dead;
    };
    // Only the difference counts, and the limit itself is still alive: 80000000 - 5000000 is
    // exactly 75 s and passes, one microsecond more is dead. Equal times give a silence of zero.
    for (const Case c : {Case{0, 75000000, false}, Case{0, 75000001, true}, Case{10, 10, false},
                         Case{5000000, 80000000, false}, Case{5000000, 80000001, true}}) {
        EXPECT_EQ(WebSocketService::looksDead(microseconds(c.lastUs), microseconds(c.nowUs)), c.dead)
            << c.lastUs << " -> " << c.nowUs;
    }
    // Only the token's value is masked, up to the next `&`; the path and the parameters after it
    // stay readable in the log.
    EXPECT_EQ(WebSocketService::redactedAddress(QStringLiteral("ws://h/ws/12?token=abc%2Bd&x=1")),
              QStringLiteral("ws://h/ws/12?token=***&x=1"));
}

TEST_F(WebSocketServiceTest, OpensWithTheClientTimeAndTheEncodedTokenWhichNoLogLineShows) {
    testsupport::LogCapture logs;
    open();
    ASSERT_EQ(handshakes(), 1);
    const fake::RecordedRequest hs = backend.webSocketHandshakes().first();
    // The path carries the virtual time of the connect. The comparison holds because the clock has
    // not moved since open.
    EXPECT_EQ(hs.path, QStringLiteral("/ws/") + QString::number(clock.nowMs()));
    EXPECT_EQ(hs.queryValue(QStringLiteral("token")), kToken);
    EXPECT_FALSE(hs.target.contains(' '));
    // Without this check the two negative ones below would also pass on an empty log.
    EXPECT_FALSE(logs.joined().isEmpty());
    EXPECT_TRUE(logs.joined().contains(QStringLiteral("token=***"))) << logs.joined().toStdString();
    // The 6 is the length of `token=`. The slice runs to the end of the target, so it equals the
    // encoded token as long as token is the last parameter. The encoded and the raw form are
    // looked for separately, since either would give the token away.
    const QString encoded = QString::fromUtf8(hs.target.mid(hs.target.indexOf("token=") + 6));
    EXPECT_FALSE(logs.joined().contains(encoded));
    EXPECT_FALSE(logs.joined().contains(QStringLiteral("tok+")));

    // A second connect while open, and two at once while closed, make one channel.
    testsupport::run(service->connect());
    EXPECT_EQ(handshakes(), 1);
    service->disconnect();
    testsupport::Pending<bool> a, b;
    // The captured `this` lives in the lambda object, not in the coroutine frame, so `both` has to
    // be a named local that outlasts the two coroutines started from it.
    auto both = [this]() -> QCoro::Task<bool> {
        co_await service->connect();
        co_return true;
    };
    testsupport::start(both(), a);
    testsupport::start(both(), b);
    ASSERT_TRUE(waitUntil([&] { return a.done && b.done && backend.webSocketCount() == 1 && service->isOpen(); }));
    // One handshake from the first open and one shared by the two simultaneous connects; a third
    // would mean that the second caller did not join the attempt under way.
    EXPECT_EQ(handshakes(), 2);
}

// The token rides in the channel's address: a backend address in clear text
// outside this computer never opens a channel (and says so once in the log);
// back on the loopback backend the channel opens as usual.
TEST_F(WebSocketServiceTest, AClearTextAddressElsewhereIsNeverOpened) {
    const QString loopback = ApiConfig::baseUrl();
    // The base URL is shared by the whole process, so it is put back before the checks. The
    // address belongs to a range reserved for documentation, where no real host answers.
    ApiConfig::setBaseUrl(QStringLiteral("http://192.0.2.9:8080"));
    testsupport::LogCapture logs;
    testsupport::run(service->connect());
    const bool opened = service->hasChannel();
    ApiConfig::setBaseUrl(loopback);
    EXPECT_FALSE(opened);
    EXPECT_EQ(logs.linesContaining(QStringLiteral("[WS] clear-text address refused")).size(), 1) << logs.joined().toStdString();
    EXPECT_EQ(handshakes(), 0);
    service->disconnect();
    open();
    EXPECT_EQ(handshakes(), 1);
}

TEST_F(WebSocketServiceTest, WithoutATokenConnectGivesUpQuietly) {
    testsupport::run(storage->clearSession());
    testsupport::run(service->connect());
    EXPECT_FALSE(service->hasChannel());
    EXPECT_FALSE(service->reconnectPending());
    // A minute spans twelve retry delays of 5 s and two ping ticks, so a timer left running by the
    // abandoned connect would show up as a handshake.
    advance(60000);
    EXPECT_EQ(handshakes(), 0);
}

TEST_F(WebSocketServiceTest, EachFrameTypeReachesItsStreamExactlyOnce) {
    open();
    // The streams share one signature, which lets their member pointers sit in one table. Sending,
    // spying and checking below all run from it, so a new frame type needs just a row here.
    const QList<std::pair<const char*, void (WebSocketService::*)(const QJsonObject&)>> streams{
        {"new_message", &WebSocketService::newMessages},
        {"messages_read", &WebSocketService::messagesRead},
        {"messages_delivered", &WebSocketService::messagesDelivered},
        {"message_deleted", &WebSocketService::messagesDeleted},
        {"message_reacted", &WebSocketService::messagesReacted},
        {"message_poll_updated", &WebSocketService::messagesPollUpdated},
        {"message_post_liked", &WebSocketService::messagesPostLiked},
        {"group_updated", &WebSocketService::groupUpdated},
        {"group_read_watermark", &WebSocketService::groupReadWatermarks},
        {"gym_invite.received", &WebSocketService::gymInvitesReceived},
        {"gym_invite.status_changed", &WebSocketService::gymInviteStatusChanged},
        {"gate_result", &WebSocketService::gateResults},
        {"coop_invite", &WebSocketService::coopInvites},
        {"coop_accepted", &WebSocketService::coopAccepted},
        {"coop_declined", &WebSocketService::coopDeclined},
        {"coop_invite_failed", &WebSocketService::coopInviteFailed},
        {"coop_completed", &WebSocketService::coopCompleted},
    };
    QList<std::shared_ptr<QSignalSpy>> spies;
    // The spies are attached before the first frame goes out, as a signal emitted earlier would be
    // lost. They are held by pointer because a QSignalSpy is a QObject and cannot be copied.
    for (const auto& s : streams) spies.append(std::make_shared<QSignalSpy>(service.get(), s.second));
    QSignalSpy all(service.get(), &WebSocketService::messages);

    for (const auto& s : streams) {
        backend.sendFrameToAllWebSockets(QJsonObject{{"type", s.first}, {"conversation_id", "c-1"}});
    }
    // Frames that reach `messages` only, and frames that reach nothing.
    backend.sendFrameToAllWebSockets(QJsonObject{{"type", "coop_invite_sent"}});
    backend.sendFrameToAllWebSockets(QJsonObject{{"type", "notification"}, {"title", "Promo"}});
    backend.sendFrameToAllWebSockets(QJsonObject{{"type", "something_new"}});
    // From here to the binary frame nothing may reach a stream: a pong, text that is not JSON,
    // JSON that is an array or a bare string, and a valid object sent as binary.
    backend.sendToAllWebSockets(QStringLiteral("{\"type\":\"pong\"}"));
    backend.sendToAllWebSockets(QStringLiteral("not json at all"));
    backend.sendToAllWebSockets(QStringLiteral("[{\"type\":\"new_message\"}]"));
    backend.sendToAllWebSockets(QStringLiteral("\"new_message\""));
    backend.sendBinaryToAllWebSockets("{\"type\":\"new_message\"}");
    backend.sendFrameToAllWebSockets(QJsonObject{{"type", "last"}});

    // 17 typed frames plus coop_invite_sent, notification, something_new and last make 21. The
    // five dropped frames do not count.
    const int expectedAll = int(streams.size()) + 4;
    // The frames come in order on one connection: once the last one is in, so is every other.
    ASSERT_TRUE(waitUntil([&] { return !all.isEmpty() && all.last().first().toJsonObject().value("type") == QLatin1String("last"); }));
    EXPECT_EQ(all.count(), expectedAll);
    for (int i = 0; i < streams.size(); ++i) {
        SCOPED_TRACE(streams.at(i).first);
        // Fatal, because the next line takes the first element and a spy that heard nothing has
        // none. A count of 2 would mean a frame was delivered twice.
        ASSERT_EQ(spies.at(i)->count(), 1);
        EXPECT_EQ(spies.at(i)->first().first().toJsonObject().value("type").toString(),
                  QString::fromLatin1(streams.at(i).first));
    }
    QStringList order;
    for (const QList<QVariant>& args : all) order.append(args.first().toJsonObject().value("type").toString());
    EXPECT_EQ(order.first(), QStringLiteral("new_message"));
    EXPECT_EQ(order.mid(order.size() - 4),
              (QStringList{"coop_invite_sent", "notification", "something_new", "last"}));
    // Malformed frames are dropped without costing the connection.
    EXPECT_TRUE(service->isOpen());
    EXPECT_EQ(handshakes(), 1);
}

TEST_F(WebSocketServiceTest, EqualCheckInsEachNotifyTheDeskAtOnce) {
    open();
    QList<QString> heard;
    // The context ends the connection when the test body ends, since the notifier is not owned by
    // it. Being declared after `heard`, it is destroyed first, so the lambda cannot write to a
    // dead list.
    QObject context;
    QObject::connect(&checkinNotifier(), &FrameNotifier::changed, &context,
                     [&heard](const std::optional<QJsonObject>& v) {
                         if (v) heard.append(v->value("username").toString());
                     });
    QSignalSpy denials(&denialNotifier(), &FrameNotifier::changed);
    QSignalSpy all(service.get(), &WebSocketService::messages);
    const QJsonObject checkin{{"type", "client_checkin"}, {"username", "giulia.rossi"}, {"name", "Giulia Rossi"}};
    backend.sendFrameToAllWebSockets(checkin);
    // The same frame twice stands for two check-ins. A notifier that skipped equal values would
    // report only one.
    backend.sendFrameToAllWebSockets(checkin);
    backend.sendFrameToAllWebSockets(QJsonObject{{"type", "client_denied"}, {"username", "luca"}, {"reason", "expired"}});
    ASSERT_TRUE(waitUntil([&] { return all.count() == 3; }));
    EXPECT_EQ(heard, (QList<QString>{"giulia.rossi", "giulia.rossi"}));
    EXPECT_EQ(checkinNotifier().value()->value("name").toString(), QStringLiteral("Giulia Rossi"));
    // A single denial gives two emissions, so listeners have to accept an empty value, as the
    // lambda above does by skipping it.
    ASSERT_EQ(denials.count(), 2);  // nothing, then the frame
    EXPECT_FALSE(denials.at(0).first().value<std::optional<QJsonObject>>().has_value());
    EXPECT_EQ(denialNotifier().value()->value("reason").toString(), QStringLiteral("expired"));
}

TEST_F(WebSocketServiceTest, PingsEvery30SecondsAndPongsKeepTheChannel) {
    open();
    // Five ticks make 150 s, twice the silence limit, so the channel can only last because the
    // pongs count as life.
    for (int tick = 1; tick <= 5; ++tick) {
        SCOPED_TRACE(tick);
        advance(29999);
        EXPECT_EQ(backend.webSocketMessages().size(), tick - 1);
        advance(1);
        ASSERT_TRUE(waitUntil([&] { return backend.webSocketMessages().size() == tick; }));
        EXPECT_EQ(backend.webSocketMessages().last(), QStringLiteral("{\"type\":\"ping\"}"));
        // The pong arrives: it is life on the channel though no stream hears it.
        ASSERT_TRUE(waitUntil([&] { return service->lastFrameAt() == microseconds(clock.nowMs() * 1000); }));
    }
    EXPECT_EQ(handshakes(), 1);
    EXPECT_TRUE(service->isOpen());
}

TEST_F(WebSocketServiceTest, ExactlySeventyFiveSilentSecondsKeepTheChannelAndMoreReplaceIt) {
    // Switched off before the channel opens, so that no pong refreshes the silence and the hello
    // frame below is the last sign of life.
    backend.setWebSocketPongs(false);
    open();
    // The 15 s offset puts a tick exactly on the limit: with hello at 15 s, the ticks at 30, 60,
    // 90 and 120 s see silences of 15, 45, 75 and 105 s.
    advance(15000);
    QSignalSpy all(service.get(), &WebSocketService::messages);
    backend.sendFrameToAllWebSockets(QJsonObject{{"type", "hello"}});
    ASSERT_TRUE(waitUntil([&] { return all.count() == 1; }));
    // Ticks at 30 s and 60 s ping; at 90 s the last frame is exactly 75 s old.
    advance(15000);
    advance(30000);
    advance(30000);
    // The third ping shows that the tick at 90 s ran and judged the channel alive.
    ASSERT_TRUE(waitUntil([&] { return backend.webSocketMessages().size() == 3; }));
    EXPECT_EQ(handshakes(), 1);
    EXPECT_TRUE(service->hasChannel());
    // At 120 s it is 105 s old: replaced at once, without waiting for the 5 s delay.
    advance(30000);
    ASSERT_TRUE(waitUntil([&] { return handshakes() == 2 && service->isOpen(); }));
    EXPECT_EQ(backend.webSocketMessages().size(), 3);  // no ping on the dead channel
    EXPECT_EQ(backend.webSocketHandshakes().last().path, QStringLiteral("/ws/") + QString::number(clock.nowMs()));
}

TEST_F(WebSocketServiceTest, ADropReconnectsAfterFiveSecondsWithoutBackoff) {
    open();
    backend.closeAllWebSockets();
    // The client must notice the drop before the clock moves, because the 5 s delay counts from
    // that moment.
    ASSERT_TRUE(waitUntil([&] { return !service->hasChannel(); }));
    EXPECT_TRUE(service->reconnectPending());
    advance(4999);
    EXPECT_FALSE(service->hasChannel() || service->isConnecting());
    EXPECT_EQ(handshakes(), 1);
    advance(1);
    ASSERT_TRUE(waitUntil([&] { return handshakes() == 2 && service->isOpen(); }));

    // A refused handshake is retried every 5 s, as long as it takes.
    backend.setWebSocketsRefused(true);
    // Called without a keep period, it gives up the open channel, and the new attempt runs into
    // the refusal.
    service->reconnectNow();
    for (int attempt = 1; attempt <= 3; ++attempt) {
        SCOPED_TRACE(attempt);
        ASSERT_TRUE(waitUntil([&] { return !service->hasChannel() && service->reconnectPending(); }));
        advance(4999);
        EXPECT_FALSE(service->hasChannel());
        advance(1);
        // The retry may still be preparing its connection or already hold a channel, so either
        // state proves that it started.
        EXPECT_TRUE(service->hasChannel() || service->isConnecting());
    }
    // The third retry has to fail before the refusal is lifted. Otherwise it might still succeed,
    // or the last 5 s would pass before a new delay was set.
    ASSERT_TRUE(waitUntil([&] { return !service->hasChannel() && service->reconnectPending(); }));
    backend.setWebSocketsRefused(false);
    advance(5000);
    ASSERT_TRUE(waitUntil([&] { return service->isOpen(); }));
    // The repeated failures leave a single channel, not one for each retry.
    EXPECT_EQ(backend.webSocketCount(), 1);
}

TEST_F(WebSocketServiceTest, AfterDisconnectNothingReconnects) {
    open();
    QSignalSpy all(service.get(), &WebSocketService::messages);
    service->disconnect();
    EXPECT_TRUE(service->isStopped());
    EXPECT_FALSE(service->hasChannel());
    ASSERT_TRUE(waitUntil([&] { return backend.webSocketCount() == 0; }));
    // Once stopped, a send is dropped and reconnectNow has no effect; only connect starts the
    // service again.
    service->send(QJsonObject{{"type", "ping"}});
    service->reconnectNow();
    advance(60000);
    EXPECT_FALSE(service->hasChannel() || service->isConnecting());
    EXPECT_EQ(handshakes(), 1);
    EXPECT_FALSE(service->reconnectPending());
    EXPECT_TRUE(backend.webSocketMessages().isEmpty());
    EXPECT_EQ(all.count(), 0);

    // connect starts over.
    open();
    EXPECT_FALSE(service->isStopped());
    EXPECT_EQ(handshakes(), 2);
    // Unlike disconnect, dispose is final: the connect that follows opens nothing.
    service->dispose();
    EXPECT_TRUE(service->isDisposed());
    testsupport::run(service->connect());
    EXPECT_FALSE(service->hasChannel());
}

TEST_F(WebSocketServiceTest, ReconnectNowKeepsAFreshChannelAndIgnoresTheOldOne) {
    struct Case {
        const char* name;
        qint64 openedAgoMs;
        qint64 keepMs;
        bool replaced;
    };
    // A channel younger than the keep period stays: 10000 ms is under 20000, 30000 is past it. A
    // period of zero protects nothing, not even a channel opened at the same instant.
    for (const Case c : {Case{"opened 10 s ago, keep 20 s", 10000, 20000, false},
                         Case{"opened 30 s ago, keep 20 s", 30000, 20000, true},
                         Case{"no keep period", 0, 0, true}}) {
        SCOPED_TRACE(c.name);
        service = std::make_unique<WebSocketService>(*storage, &clock);
        // The backend must have let go of the previous round's channel first, as open waits for a
        // count of exactly 1.
        backend.closeAllWebSockets();
        ASSERT_TRUE(waitUntil([&] { return backend.webSocketCount() == 0; }));
        open();
        advance(c.openedAgoMs);
        const int before = handshakes();
        service->reconnectNow(c.keepMs);
        if (c.replaced) {
            ASSERT_TRUE(waitUntil([&] { return handshakes() == before + 1 && service->isOpen(); }));
        } else {
            EXPECT_FALSE(service->isConnecting()) << "the fresh channel stays";
            EXPECT_EQ(handshakes(), before);
        }
        // After a replacement the old socket must be gone from the backend as well, not just
        // joined by a new one.
        ASSERT_TRUE(waitUntil([&] { return backend.webSocketCount() == 1; }));
    }
    // Without a channel it connects at once.
    service->disconnect();
    testsupport::run(service->connect());
    ASSERT_TRUE(waitUntil([&] { return service->isOpen(); }));
    backend.closeAllWebSockets();
    ASSERT_TRUE(waitUntil([&] { return !service->hasChannel(); }));
    const int before = handshakes();
    // The keep period protects an existing channel only. The clock stands still here, so the
    // handshake comes from this call and not from the 5 s retry.
    service->reconnectNow(20000);
    ASSERT_TRUE(waitUntil([&] { return handshakes() == before + 1; }));
}

TEST_F(WebSocketServiceTest, CoopFramesCarryTheirIds) {
    open();
    service->sendCoopInvite(QStringLiteral("u-2"));
    service->sendCoopAccept(QStringLiteral("u-3"));
    service->sendCoopDecline(QStringLiteral("u-4"));
    service->sendCoopCompleted(QStringLiteral("u-5"));
    ASSERT_TRUE(waitUntil([&] { return backend.webSocketMessages().size() == 4; }));
    QList<QJsonObject> sent;
    // Parsed before comparing, so the order of keys in the text does not matter. The invite and
    // the completion name the other side as partner_id, the two answers as inviter_id.
    for (const QString& text : backend.webSocketMessages()) sent.append(QJsonDocument::fromJson(text.toUtf8()).object());
    EXPECT_EQ(sent.at(0), (QJsonObject{{"type", "coop_invite"}, {"partner_id", "u-2"}}));
    EXPECT_EQ(sent.at(1), (QJsonObject{{"type", "coop_accept"}, {"inviter_id", "u-3"}}));
    EXPECT_EQ(sent.at(2), (QJsonObject{{"type", "coop_decline"}, {"inviter_id", "u-4"}}));
    EXPECT_EQ(sent.at(3), (QJsonObject{{"type", "coop_completed"}, {"partner_id", "u-5"}}));
}

namespace {

// A keyring whose reads take 100 ms on the virtual clock.
class SlowSecureStore final : public testsupport::MemorySecureStore {
public:
    explicit SlowSecureStore(core::Clock& clock) : m_clock(clock) {}
    QCoro::Task<std::optional<QString>> read(const QString& key) override {
        // The value is taken before the wait, so a token saved during the 100 ms is missed and the
        // read returns the old one. The key reference is not used after the suspension either,
        // when it might no longer be valid.
        const std::optional<QString> now = value(key);
        co_await m_clock.sleep(100);
        co_return now;
    }

private:
    core::Clock& m_clock;
};

}  // namespace

TEST_F(WebSocketServiceTest, ANewSessionTokenReplacesTheChannelAndIsReadAgainByAConnectUnderWay) {
    // An open channel moves to the new token at once; the same token keeps it.
    open();
    service->ensureToken(kToken);
    QCoreApplication::processEvents();
    EXPECT_EQ(handshakes(), 1);
    // The store is updated before ensureToken is called, so a connect that it sets off finds the
    // new token there.
    testsupport::run(storage->saveToken(QStringLiteral("tok-gym-2")));
    service->ensureToken(QStringLiteral("tok-gym-2"));
    ASSERT_TRUE(waitUntil([this] { return handshakes() == 2 && service->isOpen() && backend.webSocketCount() == 1; }));
    EXPECT_EQ(backend.webSocketHandshakes().last().queryValue(QStringLiteral("token")), QStringLiteral("tok-gym-2"));

    // A connect still reading the old token from a slow keyring reads it again.
    SlowSecureStore slow(clock);
    slow.set(QString::fromLatin1(StorageService::kTokenKey), QStringLiteral("tok-old"));
    StorageService slowStorage(slow, *prefs);
    WebSocketService late(slowStorage, &clock);
    testsupport::Pending<bool> connecting;
    // This lambda can be a temporary because it captures nothing: the service comes in as a
    // parameter, which is kept in the coroutine frame.
    testsupport::start([](WebSocketService& s) -> QCoro::Task<bool> {
        co_await s.connect();
        co_return true;
    }(late), connecting);
    // Virtual time has not moved, so the connect is still held in the 100 ms read that began with
    // tok-old.
    ASSERT_TRUE(late.isConnecting());
    testsupport::run(slowStorage.saveToken(QStringLiteral("tok-new")));
    late.ensureToken(QStringLiteral("tok-new"));
    // Lets the first read finish with its outdated value. The channel may open only with tok-new,
    // although tok-old is what that read returns.
    clock.advance(100);
    ASSERT_TRUE(waitUntil([&] { return connecting.done && late.isOpen(); }));
    EXPECT_EQ(backend.webSocketHandshakes().last().queryValue(QStringLiteral("token")), QStringLiteral("tok-new"));
    late.disconnect();
}
