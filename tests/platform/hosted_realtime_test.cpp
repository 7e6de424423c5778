/*
 * Checks how the realtime client joins channels, filters row changes, keeps its link alive and
 * recovers from drops and refusals. The fixture signs in for a token, and openPayments subscribes
 * a channel whose callback appends to got. A test has the fake server announce a row and then
 * waits for a sentinel row sent after it, which proves an unwanted row absent and not merely late.
 * Timers run on the virtual clock, so heartbeats and retries fall due at an exact millisecond,
 * while frames and replies arrive asynchronously and are waited for. The server's counts of joins
 * and frames add up over a whole test.
 */
#include "platform/hosted_realtime.h"

#include "support/backend_test.h"
#include "support/fake_gym.h"
#include "support/fake_realtime.h"
#include "support/test_util.h"

#include <QJsonArray>

namespace {

using platform::RealtimeBinding;
using platform::RealtimeChange;
using platform::RealtimeConnection;

// The program's realtime client against the fake backend's realtime
// endpoint, signed in as the demo owner (gym g1), on the virtual clock.
class HostedRealtimeTest : public testsupport::BackendTest {
protected:
    // A fatal failure in the base's SetUp returns only from that function, so it is asked for here
    // before the backend is used. The demo data comes before the sign-in, which needs the
    // demo.owner account.
    void SetUp() override {
        BackendTest::SetUp();
        if (HasFatalFailure()) return;
        backend.loadDemoData();
        token = backend.gym().signIn(QStringLiteral("demo.owner"))->supabaseToken;
        connection = std::make_unique<RealtimeConnection>(backend.baseUrl(), fake::FakeRealtime::defaultAnonKey(), &clock);
    }
    // Channels go first, then the connection that made them, then the base with its backend, so
    // that none outlives what it was built on.
    void TearDown() override {
        channels.clear();
        connection.reset();
        BackendTest::TearDown();
    }

    // The cast lets const helpers such as framesOf reach the server: inside a const method the
    // inherited backend is const too.
    fake::FakeRealtime& server() const { return const_cast<fake::FakeBackend&>(backend).realtime(); }

    // Opens a channel on payments of gym g1 that records what it gets.
    void openPayments(const QString& name = QStringLiteral("fiscal-auto-print")) {
        const QString filter = QStringLiteral("gym_id=eq.g1");
        channels.push_back(connection->subscribe(
            name, {RealtimeBinding{QStringLiteral("UPDATE"), QStringLiteral("payments"), filter},
                   RealtimeBinding{QStringLiteral("INSERT"), QStringLiteral("payments"), filter}},
            [this, name](const RealtimeChange& c) { got.append({name, c}); }));
    }
    // Both ends have to agree, because the server lists a channel before its reply has reached the
    // client. The count is exact, so a channel too many fails the wait as well.
    bool joined(int n = 1) {
        return testsupport::waitUntil([&] { return server().joinedChannels().size() == n && connection->joinedChannels().size() == n; });
    }
    // With the default gym the row passes the filter of openPayments; another gym gives a row that
    // the filter has to hold back.
    static QJsonObject row(const QString& id, const QString& gym = QStringLiteral("g1")) {
        return QJsonObject{{"id", id}, {"gym_id", gym}, {"fiscal_status", "pending_local"}, {"amount", 15.5}};
    }
    // A change the channel takes, sent last: once it arrived, every frame sent before it did too.
    bool sentinelArrives() {
        // A fresh id each time keeps an earlier sentinel from ending this wait. It needs an open
        // channel bound to INSERT on payments of g1.
        const QString id = QStringLiteral("sentinel-%1").arg(++sentinels);
        server().announce(QStringLiteral("payments"), QStringLiteral("INSERT"), row(id));
        // With two channels the wait may end at the first copy of the sentinel. The second copy
        // can then land after a later got.clear(), which is why idsGot leaves sentinels out.
        return testsupport::waitUntil([&] { return !got.isEmpty() && got.last().second.record.value("id") == id; });
    }
    QStringList idsGot() const {
        QStringList out;
        for (const auto& [name, c] : got)
            if (!c.record.value("id").toString().startsWith(QLatin1String("sentinel"))) out << c.record.value("id").toString();
        return out;
    }
    // Frames pile up over reconnections, so a size here is a total for the test and not for the
    // current connection.
    QList<QJsonObject> framesOf(const QString& event) const {
        QList<QJsonObject> out;
        for (const QJsonObject& f : server().framesReceived())
            if (f.value("event") == event) out << f;
        return out;
    }

    QString token;
    std::unique_ptr<RealtimeConnection> connection;
    std::vector<std::unique_ptr<platform::RealtimeChannel>> channels;
    // Channel name and change, in order of arrival over all channels.
    QList<QPair<QString, RealtimeChange>> got;
    int sentinels = 0;
};

// The scheme maps https to wss and http to ws, a base path is kept without doubling its slash, and
// any project address that gives no socket yields an empty URL. The key "k+y" has to appear as
// k%2By, since a bare plus in a query is commonly read as a space.
TEST(HostedRealtimeAddressTest, TheSocketAddressFollowsTheProjectsScheme) {
    struct Case {
        const char* project;
        const char* socket;
    };
    const Case cases[] = {
        {"https://abcd.supabase.co", "wss://abcd.supabase.co/realtime/v1/websocket?apikey=k%2By&vsn=1.0.0"},
        {"http://127.0.0.1:8123", "ws://127.0.0.1:8123/realtime/v1/websocket?apikey=k%2By&vsn=1.0.0"},
        {"https://example.org/base/", "wss://example.org/base/realtime/v1/websocket?apikey=k%2By&vsn=1.0.0"},
        {"ftp://example.org", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.project);
        EXPECT_EQ(RealtimeConnection::socketUrl(QString::fromLatin1(c.project), QStringLiteral("k+y")).toString(QUrl::FullyEncoded),
                  QString::fromLatin1(c.socket));
    }
    // Waits grow from 1 s over 2 s and 5 s to 10 s; index 4 shows that they stay there.
    const qint64 delays[] = {1000, 2000, 5000, 10000, 10000};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(RealtimeConnection::retryDelayMs(i), delays[i]) << i;
}

// Constructing the connection with such an address is accepted; the error comes from subscribe.
// One address is clear text to another host, the other has a scheme with no socket counterpart.
TEST(HostedRealtimeAddressTest, AClearTextAddressOutsideThisComputerIsRefused) {
    RealtimeConnection outside(QStringLiteral("http://example.org"), QStringLiteral("k"));
    EXPECT_THROW(outside.subscribe(QStringLiteral("x"), {}, [](const RealtimeChange&) {}), platform::HostedDbError);
    RealtimeConnection invalid(QStringLiteral("mailto:x"), QStringLiteral("k"));
    EXPECT_THROW(invalid.subscribe(QStringLiteral("x"), {}, [](const RealtimeChange&) {}), platform::HostedDbError);
}

TEST_F(HostedRealtimeTest, AJoinCarriesItsBindingsAndTokenAndOnlyItsRowChangesArrive) {
    connection->setAccessToken(token);
    openPayments();
    ASSERT_TRUE(joined());
    const QList<QJsonObject> joins = framesOf(QStringLiteral("phx_join"));
    ASSERT_EQ(joins.size(), 1);
    EXPECT_EQ(joins[0].value("topic").toString(), QStringLiteral("realtime:fiscal-auto-print"));
    // In the Phoenix protocol join_ref names the join that a channel's messages belong to, so on
    // the join itself it equals the frame's own ref.
    EXPECT_EQ(joins[0].value("join_ref"), joins[0].value("ref"));
    const QJsonObject payload = joins[0].value("payload").toObject();
    EXPECT_EQ(payload.value("access_token").toString(), token);
    const QJsonArray changes = payload.value("config").toObject().value("postgres_changes").toArray();
    ASSERT_EQ(changes.size(), 2);
    // The binding was given only event, table and filter; the schema "public" is added by the
    // client.
    EXPECT_EQ(changes[0].toObject(), (QJsonObject{{"event", "UPDATE"}, {"schema", "public"}, {"table", "payments"}, {"filter", "gym_id=eq.g1"}}));
    EXPECT_EQ(changes[1].toObject().value("event").toString(), QStringLiteral("INSERT"));
    // The server worked out the owner's user id, so the token was recognised and not just passed
    // along.
    EXPECT_EQ(server().joinedBy(QStringLiteral("fiscal-auto-print")), QStringList{backend.gym().account("demo.owner")->userId});

    // What reaches the channel, and what the service or the channel keeps away.
    struct Case {
        const char* name;
        const char* table;
        const char* event;
        QJsonObject record;
        bool arrives;
    };
    const Case cases[] = {
        {"an insert of the gym", "payments", "INSERT", row("p-ins"), true},
        {"an update of the gym", "payments", "UPDATE", row("p-upd"), true},
        {"a delete (not bound)", "payments", "DELETE", row("p-del"), false},
        {"another table", "messages", "INSERT", row("p-msg"), false},
        {"another gym (filter)", "payments", "INSERT", row("p-g2", "g2"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Dropping the previous case's row and sentinel makes got[0] below the row of this case,
        // which was announced ahead of its sentinel.
        got.clear();
        server().announce(QString::fromLatin1(c.table), QString::fromLatin1(c.event), c.record);
        ASSERT_TRUE(sentinelArrives());
        EXPECT_EQ(idsGot(), c.arrives ? QStringList{c.record.value("id").toString()} : QStringList());
        if (c.arrives) {
            EXPECT_EQ(got[0].second.table, QStringLiteral("payments"));
            EXPECT_EQ(got[0].second.event, QString::fromLatin1(c.event));
            EXPECT_EQ(got[0].second.record, c.record);
        }
    }
}

// A beat that finds the previous one unanswered gives the link up. Beats 1 and 2 are answered,
// beat 3 is not, so the fourth interval closes the connection; one retry delay later the channel
// joins for the second time.
TEST_F(HostedRealtimeTest, HeartbeatsKeepTheLinkAndAnUnansweredOneReconnectsAndJoinsAgain) {
    connection->setAccessToken(token);
    openPayments();
    ASSERT_TRUE(joined());
    for (int beat = 1; beat <= 2; ++beat) {
        clock.advance(RealtimeConnection::kHeartbeatIntervalMs);
        ASSERT_TRUE(testsupport::waitUntil([&] { return server().heartbeatsReceived() == beat; }));
        EXPECT_EQ(framesOf(QStringLiteral("heartbeat")).last().value("topic").toString(), QStringLiteral("phoenix"));
        // The reply has to be processed before the clock moves on. Otherwise the next beat could
        // find this one still open and drop a healthy link.
        ASSERT_TRUE(sentinelArrives()) << "the heartbeat's reply is in before the change behind it";
    }
    EXPECT_EQ(server().joinsReceived(), 1) << "answered heartbeats keep the one connection";

    server().setHeartbeatAnswers(false);
    clock.advance(RealtimeConnection::kHeartbeatIntervalMs);
    ASSERT_TRUE(testsupport::waitUntil([&] { return server().heartbeatsReceived() == 3; }));
    // Still unanswered at the next beat: the link is dead.
    clock.advance(RealtimeConnection::kHeartbeatIntervalMs);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !connection->isConnected(); }));
    // Answers are back on before the retry, so the new connection starts with a server that
    // replies.
    server().setHeartbeatAnswers(true);
    clock.advance(RealtimeConnection::retryDelayMs(0));
    ASSERT_TRUE(testsupport::waitUntil([&] { return server().joinsReceived() == 2; }));
    ASSERT_TRUE(joined());
    // The dead connection is gone from the server too, not left beside the new one.
    EXPECT_EQ(server().connectionCount(), 1);
    got.clear();
    server().announce(QStringLiteral("payments"), QStringLiteral("INSERT"), row("p-after"));
    ASSERT_TRUE(sentinelArrives());
    EXPECT_EQ(idsGot(), QStringList{QStringLiteral("p-after")});
}

TEST_F(HostedRealtimeTest, AClosedConnectionOpensAgainAfterGrowingDelaysAndJoinsEveryChannel) {
    connection->setAccessToken(token);
    openPayments(QStringLiteral("a"));
    openPayments(QStringLiteral("b"));
    ASSERT_TRUE(joined(2));
    EXPECT_EQ(server().connectionCount(), 1) << "one connection carries every channel";
    // Refusal is switched on before the close, so the first retry is certain to meet it.
    backend.setWebSocketsRefused(true);
    server().closeAll();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !connection->isConnected(); }));
    const QString path = QStringLiteral("/realtime/v1/websocket");
    // 1 s later an attempt, refused; the next one 2 s after it.
    clock.advance(RealtimeConnection::retryDelayMs(0) - 1);
    // The handshake that carried the first joins is not in this count, which is still 0 a
    // millisecond before the retry is due.
    EXPECT_EQ(backend.count(QStringLiteral("GET"), path), 0);
    clock.advance(1);
    // The lost connection counts as the first failure and the refused retry as the second, so the
    // next wait is retryDelayMs(1), 2000 ms.
    ASSERT_TRUE(testsupport::waitUntil([&] { return connection->failedAttempts() == 2; }));
    EXPECT_EQ(backend.count(QStringLiteral("GET"), path), 1);
    clock.advance(RealtimeConnection::retryDelayMs(1) - 1);
    // Nothing is expected to happen here, so the pending events have to run out before the
    // unchanged count means anything.
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_EQ(backend.count(QStringLiteral("GET"), path), 1);
    backend.setWebSocketsRefused(false);
    clock.advance(1);
    ASSERT_TRUE(joined(2));
    // Two channels joined on each of two connections: 2 + 2.
    EXPECT_EQ(server().joinsReceived(), 4);
    server().announce(QStringLiteral("payments"), QStringLiteral("UPDATE"), row("p-both"));
    ASSERT_TRUE(sentinelArrives());
    EXPECT_EQ(idsGot(), (QStringList{QStringLiteral("p-both"), QStringLiteral("p-both")})) << "each channel gets it once";
}

// Covers two ways out of a refused join: a new token, which joins without any clock advance, and
// the retry delay. A join the service turns down still counts in joinsReceived, hence the totals
// 2, 3 and 4.
TEST_F(HostedRealtimeTest, ARefusedJoinTriesAgainAndANewTokenJoinsAtOnce) {
    int refusals = 0;
    QObject::connect(connection.get(), &RealtimeConnection::channelRefused, connection.get(), [&refusals] { ++refusals; });
    // No token yet: the anonymous key is not a sign-in, the service refuses.
    openPayments();
    ASSERT_TRUE(testsupport::waitUntil([&] { return refusals == 1; }));
    EXPECT_EQ(framesOf(QStringLiteral("phx_join"))[0].value("payload").toObject().value("access_token").toString(),
              fake::FakeRealtime::defaultAnonKey());
    EXPECT_TRUE(connection->joinedChannels().isEmpty());
    connection->setAccessToken(token);
    ASSERT_TRUE(joined());
    EXPECT_EQ(server().joinsReceived(), 2) << "joined at once with the new token";

    // A refusal of the service: joined again after the delay once it passes.
    server().setJoinsRefused(QStringLiteral("Too many joins"));
    server().closeAll();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !connection->isConnected(); }));
    // This delay only reopens the connection. The join sent over it is refused, which starts a
    // further delay of its own, tested to the millisecond below.
    clock.advance(RealtimeConnection::retryDelayMs(0));
    ASSERT_TRUE(testsupport::waitUntil([&] { return refusals == 2; }));
    EXPECT_TRUE(connection->joinedChannels().isEmpty());
    server().setJoinsRefused(QString());
    clock.advance(RealtimeConnection::retryDelayMs(0) - 1);
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_EQ(server().joinsReceived(), 3);
    clock.advance(1);
    ASSERT_TRUE(joined());
    EXPECT_EQ(server().joinsReceived(), 4);

    // A later token goes to the joined channel.
    const QString next = backend.gym().signIn(QStringLiteral("demo.owner"))->supabaseToken;
    connection->setAccessToken(next);
    // The token travels in an access_token frame of its own on the channel already joined.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !framesOf(QStringLiteral("access_token")).isEmpty(); }));
    EXPECT_EQ(framesOf(QStringLiteral("access_token"))[0].value("payload").toObject().value("access_token").toString(), next);
}

TEST_F(HostedRealtimeTest, DestroyingAChannelLeavesItAndTheLastOneClosesTheConnection) {
    connection->setAccessToken(token);
    openPayments(QStringLiteral("a"));
    openPayments(QStringLiteral("b"));
    ASSERT_TRUE(joined(2));
    // Destroying the channel object is what unsubscribes; the other channel and the shared
    // connection stay.
    channels.erase(channels.begin());
    ASSERT_TRUE(testsupport::waitUntil([&] { return server().joinedChannels() == QStringList{QStringLiteral("b")}; }));
    EXPECT_EQ(framesOf(QStringLiteral("phx_leave")).size(), 1);
    EXPECT_EQ(framesOf(QStringLiteral("phx_leave"))[0].value("topic").toString(), QStringLiteral("realtime:a"));
    got.clear();
    server().announce(QStringLiteral("payments"), QStringLiteral("INSERT"), row("p-b"));
    ASSERT_TRUE(sentinelArrives());
    // The sentinel is in got as well, so the loop has at least one entry to check.
    for (const auto& [name, c] : got) EXPECT_EQ(name, QStringLiteral("b"));
    channels.clear();
    ASSERT_TRUE(testsupport::waitUntil([&] { return server().connectionCount() == 0; }));
    EXPECT_FALSE(connection->isConnected());
    // Nothing is left to reconnect for.
    clock.advance(RealtimeConnection::kHeartbeatIntervalMs * 2);
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_EQ(server().connectionCount(), 0);
}

// Topics have to be unique on one connection, so the second channel joins as "same#2". Both
// callbacks record the name "same", so it is the number of copies that shows both were served.
TEST_F(HostedRealtimeTest, TwoChannelsOfOneNameEachGetTheirChanges) {
    connection->setAccessToken(token);
    openPayments(QStringLiteral("same"));
    openPayments(QStringLiteral("same"));
    ASSERT_TRUE(joined(2));
    EXPECT_EQ(server().joinedChannels(), (QStringList{QStringLiteral("same"), QStringLiteral("same#2")}));
    got.clear();
    server().announce(QStringLiteral("payments"), QStringLiteral("INSERT"), row("p-same"));
    ASSERT_TRUE(sentinelArrives());
    EXPECT_EQ(idsGot(), (QStringList{QStringLiteral("p-same"), QStringLiteral("p-same")}));
    // The first one goes: the second keeps its own topic.
    channels.erase(channels.begin());
    ASSERT_TRUE(testsupport::waitUntil([&] { return server().joinedChannels() == QStringList{QStringLiteral("same#2")}; }));
    got.clear();
    server().announce(QStringLiteral("payments"), QStringLiteral("INSERT"), row("p-one"));
    ASSERT_TRUE(sentinelArrives());
    EXPECT_EQ(idsGot(), QStringList{QStringLiteral("p-one")});
}

TEST_F(HostedRealtimeTest, AConnectionWithAnotherApiKeyIsTurnedAwayAndTriedAgain) {
    // The fixture's own connection has no channel in this test, so the zero counts below speak for
    // this one. The subscription is held in a variable because a connection without channels has
    // nothing to retry for.
    RealtimeConnection wrong(backend.baseUrl(), QStringLiteral("not-the-key"), &clock);
    auto channel = wrong.subscribe(QStringLiteral("x"), {RealtimeBinding{QStringLiteral("INSERT"), QStringLiteral("payments"), {}}},
                                   [](const RealtimeChange&) {});
    // Here the very first handshake fails, so the count is 1 before any clock advance and the next
    // try is 1000 ms away.
    ASSERT_TRUE(testsupport::waitUntil([&] { return wrong.failedAttempts() == 1; }));
    clock.advance(RealtimeConnection::retryDelayMs(0));
    ASSERT_TRUE(testsupport::waitUntil([&] { return wrong.failedAttempts() == 2; }));
    EXPECT_EQ(server().connectionCount(), 0);
    EXPECT_EQ(server().joinsReceived(), 0);
    EXPECT_FALSE(wrong.isConnected());
}

}  // namespace
