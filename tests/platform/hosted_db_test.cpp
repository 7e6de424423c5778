/*
 * Checks when the hosted database client becomes available, how public storage addresses are
 * built, and what the background refresh task sends and stores. The client tests go through
 * start(), whose result decides whether supabase() answers a client or throws. The refresh tests
 * put a token in an in-memory secure store, run the task against a scripted backend and then
 * compare the requests with what a recording cache received. A path that fails must cost only its
 * own entry, and the task still reports success.
 */
#include "platform/hosted_db.h"

#include "config/api_config.h"
#include "core/clock.h"
#include "support/backend_test.h"
#include "support/fake_backend.h"
#include "support/fake_hosted_db.h"
#include "support/memory_secure_store.h"
#include "support/test_util.h"

#include <QTcpServer>
#include <gtest/gtest.h>

using testsupport::run;

namespace {

// The error message of supabase(), or none when it answers a client.
std::optional<QString> supabaseError(platform::HostedDb& db) {
    try {
        db.supabase();
    } catch (const platform::HostedDbError& e) {
        // The text is handed back so that tests can compare it; an empty optional means that
        // nothing was thrown.
        return e.message();
    }
    return std::nullopt;
}

}  // namespace

TEST(HostedDbTest, StartReadiesTheClientOnlyWhenTheBuildConfiguresIt) {
    // projectUrl is null in the rows that do not become ready, and is read only under c.ready. The
    // fourth row has both values but no scheme, so it gets its own message; the last one shows
    // that trailing slashes are dropped.
    const struct {
        const char* url;
        const char* key;
        bool ready;
        const char* logged;
        const char* projectUrl;
    } cases[] = {
        {"", "", false, "Supabase not configured", nullptr},
        {"https://abcd.supabase.co", "", false, "Supabase not configured", nullptr},
        {"", "anon", false, "Supabase not configured", nullptr},
        {"abcd.supabase.co", "anon", false, "Supabase URL is not valid", nullptr},
        {"https://abcd.supabase.co//", "anon", true, "[MAIN] Supabase initialized OK", "https://abcd.supabase.co"},
    };
    for (const auto& c : cases) {
        platform::DefaultHostedDb db({QString::fromLatin1(c.url), QString::fromLatin1(c.key)});
        // The capture has to exist before start() runs, since the expected line is logged during
        // the start.
        testsupport::LogCapture logs;
        EXPECT_EQ(run(db.start()), c.ready) << c.url;
        EXPECT_EQ(db.supabaseReady(), c.ready);
        EXPECT_EQ(logs.linesContaining(QString::fromLatin1(c.logged)).size(), 1) << logs.joined().toStdString();
        EXPECT_FALSE(logs.joined().contains(QLatin1String("anon")));  // the key is never logged
        if (c.ready) {
            ASSERT_TRUE(db.supabaseOrNull());
            EXPECT_EQ(db.supabase().projectUrl(), QString::fromLatin1(c.projectUrl));
            EXPECT_FALSE(supabaseError(db));
            db.supabase().setRealtimeAuth(QStringLiteral("rt_1"));
            EXPECT_EQ(db.supabase().realtimeAccessToken(), QStringLiteral("rt_1"));
        } else {
            EXPECT_EQ(db.supabaseOrNull(), nullptr);
            EXPECT_EQ(supabaseError(db), QStringLiteral("Supabase not initialized"));
        }
    }
}

TEST(HostedDbTest, AFailedStartLeavesTheClientAbsentForTheWholeRun) {
    testsupport::FakeHostedDb db;
    db.setInitFailing(true);
    EXPECT_FALSE(run(db.start()));
    db.setInitFailing(false);
    // The cause of the failure is gone by now, yet the second start still answers false without
    // trying again, which is why initCalls stays at 1.
    EXPECT_FALSE(run(db.start()));
    EXPECT_EQ(db.initCalls(), 1);
    EXPECT_EQ(db.supabaseOrNull(), nullptr);
    EXPECT_EQ(supabaseError(db), QStringLiteral("Supabase not initialized"));

    // A client that initialised without the start-up step is not handed out either.
    testsupport::FakeHostedDb unstarted;
    run(unstarted.initSupabase());
    // The client does exist, so the null below comes from the skipped start and not from a failed
    // initialisation.
    ASSERT_TRUE(unstarted.fakeClient());
    EXPECT_EQ(unstarted.supabaseOrNull(), nullptr);
}

// Slashes in the path separate segments and are kept, apart from a leading one; inside a segment,
// characters that would end or split the path are escaped. So "/a b/c?d#e.png" becomes
// a%20b/c%3Fd%23e.png.
TEST(HostedDbTest, StoragePublicUrlEncodesBucketAndEachPathSegment) {
    platform::DefaultHostedDb db({QStringLiteral("https://abcd.supabase.co"), QStringLiteral("anon")});
    ASSERT_TRUE(run(db.start()));
    const struct {
        const char* bucket;
        const char* path;
        const char* want;
    } cases[] = {
        {"avatars", "u1/pic.jpg", "https://abcd.supabase.co/storage/v1/object/public/avatars/u1/pic.jpg"},
        {"chat media", "/a b/c?d#e.png", "https://abcd.supabase.co/storage/v1/object/public/chat%20media/a%20b/c%3Fd%23e.png"},
        {"posts", "x/../y", "https://abcd.supabase.co/storage/v1/object/public/posts/x/%252E%252E/y"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(db.supabase().storagePublicUrl(QString::fromUtf8(c.bucket), QString::fromUtf8(c.path)), QString::fromUtf8(c.want));
}

// ---- background refresh task ----

namespace {

// Keeps what the task hands over in the order of the calls. Its coroutines finish without waiting
// for anything, so the order of the lists is the order in which the task worked.
class RecordingCache : public platform::BackgroundSyncCache {
public:
    QCoro::Task<void> write(const QString& path, const QJsonValue& body) override {
        writes.append({path, body});
        co_return;
    }
    bool supportsIncremental(const QString& path) const override {
        // Two paths support incremental sync, and the order test lets one of them fail, so it can
        // tell a stamp after a write from a stamp for every such path.
        return path == QLatin1String("/api/notifications") || path == QLatin1String("/api/messages/conversations");
    }
    QCoro::Task<void> markSynced(const QString& path) override {
        synced.append(path);
        co_return;
    }
    QList<QPair<QString, QJsonValue>> writes;
    QStringList synced;
};

class BackgroundSyncTest : public testsupport::BackendTest {
protected:
    bool runTask(const QString& name) { return run(platform::backgroundSyncTask(name, secure, cache, &clock)); }

    testsupport::MemorySecureStore secure;
    RecordingCache cache;
};

}  // namespace

TEST_F(BackgroundSyncTest, AnotherTaskOrNoStoredTokenSendsNothing) {
    EXPECT_EQ(platform::backgroundSyncTaskId(), QStringLiteral("fit.movara.app.backgroundSync"));
    // A token is present here, so only the foreign task name can be what stops the requests; the
    // next run turns this round, with the right name and no token. Both answer true: nothing to do
    // is not a failure.
    secure.set(QStringLiteral("jwt_token"), QStringLiteral("tok_bg"));
    EXPECT_TRUE(runTask(QStringLiteral("fit.movara.app.otherTask")));
    secure.set(QStringLiteral("jwt_token"), QString());
    EXPECT_TRUE(runTask(platform::backgroundSyncTaskId()));
    EXPECT_TRUE(backend.requests().isEmpty());
    EXPECT_TRUE(cache.writes.isEmpty());
}

TEST_F(BackgroundSyncTest, RefreshesEachPathInOrderAndSkipsAFailingOne) {
    secure.set(QStringLiteral("jwt_token"), QStringLiteral("tok_bg"));
    // The list comes from the program itself, so a path added there is scripted and checked here
    // without a change to the test.
    const QStringList paths = platform::backgroundSyncPaths();
    for (const QString& path : paths) {
        if (path == QLatin1String("/api/notifications"))
            backend.script(QStringLiteral("GET"), path, fake::Reply::detail(500, QStringLiteral("boom")));
        else
            backend.script(QStringLiteral("GET"), path, fake::Reply::json(QJsonObject{{"from", path}}));
    }
    testsupport::LogCapture logs;

    EXPECT_TRUE(runTask(platform::backgroundSyncTaskId()));

    QStringList sent;
    for (const auto& r : backend.requests()) {
        sent << r.path;
        EXPECT_EQ(r.header("authorization"), QByteArray("Bearer tok_bg"));
        EXPECT_FALSE(r.header("x-request-id"));  // no interceptors
    }
    // The failing path is in the list once like the others: it was asked for, not repeated, and
    // the paths after it were still fetched.
    EXPECT_EQ(sent, paths);
    QStringList written;
    for (const auto& [path, body] : cache.writes) {
        written << path;
        EXPECT_EQ(body.toObject().value(QLatin1String("from")).toString(), path);
    }
    QStringList want = paths;
    want.removeAll(QStringLiteral("/api/notifications"));
    EXPECT_EQ(written, want);
    // Only a path that was written gets its sync stamp.
    EXPECT_EQ(cache.synced, QStringList{QStringLiteral("/api/messages/conversations")});
    EXPECT_EQ(logs.linesContaining(QStringLiteral("[BG_SYNC] Background sync completed")).size(), 1);
}

TEST_F(BackgroundSyncTest, NetworkDownStillCompletesAndWritesNothing) {
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    // The system picks a free port; once the probe is closed nothing listens there, so connections
    // to it are refused at once instead of running into a timeout.
    const quint16 closedPort = probe.serverPort();
    probe.close();
    ApiConfig::setBaseUrl(QStringLiteral("http://127.0.0.1:") + QString::number(closedPort));
    secure.set(QStringLiteral("jwt_token"), QStringLiteral("tok_bg"));
    testsupport::LogCapture logs;

    EXPECT_TRUE(runTask(platform::backgroundSyncTaskId()));

    EXPECT_TRUE(cache.writes.isEmpty());
    EXPECT_TRUE(cache.synced.isEmpty());
    EXPECT_EQ(logs.linesContaining(QStringLiteral("[BG_SYNC] Background sync completed")).size(), 1);
    // Being offline is expected for a background task, so it leaves no failure line in the log,
    // only the line about completion.
    EXPECT_TRUE(logs.linesContaining(QStringLiteral("failed")).isEmpty());
}
