// Signing out as one account and in as another leaves nothing of the first:
// a real program run over real stores against the fake backend.
#include "core/box_store.h"
#include "models/client_profile.h"
#include "providers/auth_notifier.h"
#include "providers/auth_provider.h"
#include "providers/client_data_providers.h"
#include "providers/client_service_provider.h"
#include "providers/coop_provider.h"
#include "providers/gym_providers.h"
#include "providers/push_service.h"
#include "providers/session_providers.h"
#include "providers/websocket_providers.h"
#include "services/local_db.h"
#include "services/offline_mutations.h"
#include "services/persistent_cache.h"
#include "services/sync_queue.h"
#include "services/websocket_service.h"
#include "support/fake_gym.h"
#include "support/fake_notification_center.h"
#include "support/fake_push_messaging.h"
#include "support/provider_run_test.h"
#include "support/test_util.h"
#include "utils/dead_image_urls.h"

#include <QJsonArray>
#include <gtest/gtest.h>

using testsupport::run;
using testsupport::waitUntil;
using testsupport::waitUntilQuiet;

namespace {

// Distinctive text, since attemptsOfAsMessage finds the message by looking for it in the request
// bodies.
const QString kMessageOfA = QStringLiteral("ciao, sono Giulia: messaggio scritto offline");

class AccountChangeResetTest : public testsupport::ProviderRunTest {
protected:
    QStringList cacheKeys() { return c().read(boxStoreProvider)->open(QStringLiteral("response_cache"))->keys(); }
    int boxCount(const QString& box) { return int(c().read(boxStoreProvider)->open(box)->count()); }
    QStringList idsOf(const QJsonArray& items) {
        QStringList ids;
        // Going through QVariant gives text for numeric ids as well; QJsonValue::toString would
        // return an empty string for a number.
        for (const QJsonValue& v : items) ids.append(v.toObject().value("id").toVariant().toString());
        return ids;
    }
    // How often A's message went out (under anyone's session).
    int attemptsOfAsMessage() const {
        int n = 0;
        for (const fake::RecordedRequest& r : backend.requests())
            if (r.method == QLatin1String("POST") && r.path == QLatin1String("/api/messages/send") &&
                r.body.contains(kMessageOfA.toUtf8()))
                ++n;
        return n;
    }
};

}  // namespace

// Fills caches, queue, co-op state, dead-image list, desktop notices and live socket as one
// account, logs out and checks that each is empty, then signs in as a second account and checks
// that nothing of the first returns. The fixture's providers and stores stay the same throughout,
// so it is the logout that has to clear them.
TEST_F(AccountChangeResetTest, SigningOutAsAAndInAsBLeavesNothingOfA) {
    fake::GymAccount marta;
    marta.userId = QStringLiteral("8d3b5f71-2c4e-4a9b-b1d6-3e5f7a9c1b22");
    marta.username = QStringLiteral("marta.conti");
    marta.password = QStringLiteral("demo1234");
    marta.role = QStringLiteral("client");
    marta.firstName = QStringLiteral("Marta");
    marta.lastName = QStringLiteral("Conti");
    marta.gymIds = {QStringLiteral("g1")};
    backend.gym().addAccount(marta);
    // Set before the sign-in, so that the logout has a device to unregister.
    harness->push->token = QStringLiteral("push-token-of-this-computer");
    // The same service object is looked at in both sessions: stopped after the logout, open again
    // for B.
    const auto ws = c().read(websocketServiceProvider);

    // --- A: Giulia, with her caches filled ---------------------------------
    ASSERT_TRUE(harness->signIn(QStringLiteral("demo.client")));
    // Copies, because the providers' own state changes with the logout while A's values are still
    // needed for comparison.
    const User a = *c().read(authProvider).user;
    const ClientProfile profileA = watchSettled(clientDataProvider).value();
    const QJsonArray notificationsA = watchSettled(notificationsProvider).value();
    const QJsonArray conversationsA = watchSettled(conversationsProvider).value();
    // Were these lists empty, the later checks that B sees none of their ids would pass without
    // proving anything.
    ASSERT_FALSE(notificationsA.isEmpty());
    ASSERT_FALSE(conversationsA.isEmpty());
    // The stores are waited for, so that finding them empty after the logout means they were
    // cleared and not that they were never filled.
    ASSERT_TRUE(waitUntil([&] { return boxCount(QStringLiteral("db_conversations")) > 0 && !cacheKeys().isEmpty(); }));
    ASSERT_TRUE(waitUntil([&] { return ws->isOpen(); }));
    // A message written while the backend cannot be reached waits in the queue.
    auto queue = c().read(syncQueueProvider);
    ASSERT_TRUE(waitUntil([&] { return queue->isStarted(); }));
    // The dropped connection makes sendMessage return false and leaves the message as the one
    // pending entry.
    backend.script(QStringLiteral("POST"), QStringLiteral("/api/messages/send"), fake::Reply::dropped());
    EXPECT_FALSE(run(c().read(offlineMutationsProvider)->sendMessage(kMessageOfA, QStringLiteral("u-2"))));
    ASSERT_EQ(queue->pendingCount(), 1);
    c().notifier(coopProvider).setActive(QStringLiteral("u-2"), QStringLiteral("Marco"), std::nullopt);
    // This list is reached through free functions and not through a provider, so it is one more
    // place the logout has to clear.
    markDeadImageUrl(QStringLiteral("https://cdn.example.test/giulia-progress.jpg"));
    // A live notice of A's chat is on the desktop.
    backend.sendFrameToAllWebSockets({{"type", "new_message"}, {"conversation_id", "c-giulia"}, {"text", "ci vediamo"}});
    ASSERT_TRUE(waitUntil([&] { return !harness->desktop->shown.isEmpty(); }));

    // --- sign-out ------------------------------------------------------------
    ASSERT_TRUE(waitUntil([&] { return !queue->isDraining(); }));
    const int attemptsUnderA = attemptsOfAsMessage();
    run(c().notifier(authProvider).logout());
    EXPECT_EQ(backend.count(QStringLiteral("DELETE"), QStringLiteral("/api/notifications/unregister-device")), 1);
    EXPECT_TRUE(cacheKeys().isEmpty()) << cacheKeys().join(", ").toStdString();
    for (const QString& box : LocalDb::dataBoxNames()) EXPECT_EQ(boxCount(box), 0) << box.toStdString();
    EXPECT_EQ(queue->pendingCount(), 0);
    EXPECT_EQ(c().read(coopProvider), CoopState{});
    EXPECT_FALSE(isDeadImageUrl(QStringLiteral("https://cdn.example.test/giulia-progress.jpg")));
    EXPECT_TRUE(harness->desktop->shown.isEmpty());  // nothing of A left to click
    // Being stopped differs from being merely disconnected: the socket must not come back before
    // the next sign-in.
    EXPECT_TRUE(ws->isStopped());
    EXPECT_TRUE(waitUntil([&] { return backend.webSocketCount() == 0; }));

    // --- B: Marta --------------------------------------------------------------
    backend.script(QStringLiteral("POST"), QStringLiteral("/api/messages/send"), fake::Reply::json(QJsonObject{{"id", 1}}));
    ASSERT_TRUE(harness->signIn(QStringLiteral("marta.conti")));
    const User b = *c().read(authProvider).user;
    // The id comparisons below mean something only if these are two different users.
    ASSERT_NE(a.id, b.id);
    settleWatched();
    ASSERT_TRUE(waitUntil([&] { return c().read(clientDataProvider).isSettled() && c().read(notificationsProvider).isSettled() &&
                                       c().read(conversationsProvider).isSettled(); }));
    const ClientProfile profileB = c().read(clientDataProvider).value();
    EXPECT_NE(profileB.name, profileA.name);
    for (const QString& id : idsOf(c().read(notificationsProvider).value()))
        EXPECT_FALSE(idsOf(notificationsA).contains(id)) << id.toStdString();
    for (const QString& id : idsOf(c().read(conversationsProvider).value()))
        EXPECT_FALSE(idsOf(conversationsA).contains(id)) << id.toStdString();
    // The local database is read directly as well, since old conversations could remain there
    // without showing in the provider.
    for (const QJsonObject& conv : c().read(localDbProvider)->getConversations())
        EXPECT_FALSE(idsOf(conversationsA).contains(conv.value("id").toVariant().toString()));
    // The response cache holds B's replies only.
    ASSERT_TRUE(waitUntil([&] { return !cacheKeys().isEmpty(); }));
    for (const QString& key : cacheKeys()) EXPECT_FALSE(key.contains(a.id)) << key.toStdString();
    // The live connection is B's.
    ASSERT_TRUE(waitUntil([&] { return ws->isOpen() && backend.webSocketCount() == 1; }));
    bool tokenOfB = false;
    // A copy: the list of handshakes is a temporary, gone before a loop over one of its members would start.
    const auto lastHandshake = backend.webSocketHandshakes().last();
    for (const auto& [k, v] : lastHandshake.query) tokenOfB |= (k == QLatin1String("token") && v == b.token);
    EXPECT_TRUE(tokenOfB);
    // A's queued message is never sent, not even once the queue has had time to drain.
    for (int i = 0; i < 30; ++i) {
        clock.advance(1000);
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(waitUntilQuiet());
    // Compared with the baseline and not with zero, because A's own attempt, made before the
    // logout, may be among the recorded requests.
    EXPECT_EQ(attemptsOfAsMessage(), attemptsUnderA);

    EXPECT_FALSE(c().read(activeGymIdProvider));
}
