// Gym switching of owners and trainers, and the gym providers, over a real
// program run against the fake backend's demo gyms ("g1" Milano, "g2" Torino).
#include "providers/gym_providers.h"

#include "core/prefs.h"
#include "providers/account_reset.h"
#include "providers/auth_notifier.h"
#include "providers/auth_provider.h"
#include "providers/client_data_providers.h"
#include "providers/session_providers.h"
#include "providers/unread_counters.h"
#include "providers/websocket_providers.h"
#include "services/api_client.h"
#include "services/storage_service.h"
#include "services/websocket_service.h"
#include "support/fake_gym.h"
#include "support/fake_push_messaging.h"
#include "support/memory_secure_store.h"
#include "support/provider_run_test.h"

#include <QJsonArray>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

using testsupport::run;
using testsupport::waitUntil;

namespace {

// The owner's brand account is the identity of its main gym, Milano.
const QString kOwnerId = QStringLiteral("g1");

// A failure of the cache clearing that the switch runs, while armed.
bool failCacheClearing = false;
const bool failingStepRegistered = [] {
    AccountReset::registerGlobalStep(QStringLiteral("gym_switch_test_failure"), [] {
        if (failCacheClearing) throw std::runtime_error("disk full");
    });
    return true;
}();

class GymSwitchTest : public testsupport::ProviderRunTest {
protected:
    void TearDown() override {
        failCacheClearing = false;
        ProviderRunTest::TearDown();
    }
    AuthNotifier& auth() { return c().notifier(authProvider); }
    User user() { return c().read(authProvider).user.value_or(User{}); }
    std::optional<QString> storedToken() { return harness->secure->value(QString::fromLatin1(StorageService::kTokenKey)); }
    int requestsTo(const QString& method, const QString& pathStart) const {
        int n = 0;
        for (const fake::RecordedRequest& r : backend.requests())
            if (r.method == method && r.path.startsWith(pathStart)) ++n;
        return n;
    }
    fake::RecordedRequest lastRequestTo(const QString& path) const {
        fake::RecordedRequest found;
        for (const fake::RecordedRequest& r : backend.requests())
            if (r.path == path) found = r;
        return found;
    }
    QString wsToken() const {
        const auto hs = backend.webSocketHandshakes();
        if (hs.isEmpty()) return {};
        for (const auto& [k, v] : hs.last().query)
            if (k == QLatin1String("token")) return v;
        return {};
    }
};

}  // namespace

TEST_F(GymSwitchTest, AnOwnerSwitchIsANewSignInThatEverythingFollows) {
    harness->push->token = QStringLiteral("push-token-of-this-computer");
    const auto ws = c().read(websocketServiceProvider);
    ASSERT_TRUE(harness->signIn(QStringLiteral("demo.owner")));
    ASSERT_TRUE(waitUntil([&] { return ws->isOpen(); }));
    const User owner = user();
    ASSERT_EQ(owner.id, kOwnerId);
    EXPECT_EQ(c().read(ownerGymsProvider).size(), 2);
    // The brand account is its main gym's identity: that gym is the default.
    EXPECT_EQ(c().read(defaultGymIdProvider), kOwnerId);
    EXPECT_FALSE(c().read(activeGymIdProvider));

    const int registrations = requestsTo(QStringLiteral("POST"), QStringLiteral("/api/notifications/register-device"));
    ASSERT_TRUE(run(auth().switchGym(QStringLiteral("g2"))));

    const User gym = user();
    EXPECT_EQ(gym.id, QStringLiteral("g2"));
    EXPECT_EQ(gym.accountId, kOwnerId);
    EXPECT_NE(gym.token, owner.token);
    EXPECT_EQ(storedToken(), gym.token);
    EXPECT_EQ(c().read(authProvider).status, AuthStatus::authenticated);
    // The login form proposes the name the owner signs in with, not the gym identity's.
    EXPECT_EQ(harness->prefs->getString(QString::fromLatin1(StorageService::kLastUsernameKey)), QStringLiteral("demo.owner"));
    EXPECT_EQ(c().read(activeGymIdProvider), QStringLiteral("g2"));
    EXPECT_EQ(c().read(apiClientProvider)->activeGymId(), QStringLiteral("g2"));
    EXPECT_EQ(harness->prefs->getString(QStringLiteral("last_gym_") + kOwnerId), QStringLiteral("g2"));
    // The push token is registered again, under the gym's identity.
    ASSERT_EQ(requestsTo(QStringLiteral("POST"), QStringLiteral("/api/notifications/register-device")), registrations + 1);
    EXPECT_EQ(lastRequestTo(QStringLiteral("/api/notifications/register-device")).header("authorization"),
              "Bearer " + gym.token.toUtf8());
    // The live connection does not keep the previous gym's identity.
    EXPECT_TRUE(waitUntil([&] { return wsToken() == gym.token && ws->isOpen() && backend.webSocketCount() == 1; }));

    // Back to the first gym: again a new sign-in, as the brand account that works there.
    ASSERT_TRUE(run(auth().switchGym(QStringLiteral("g1"))));
    EXPECT_EQ(user().id, kOwnerId);
    EXPECT_FALSE(user().isGymIdentity());
    EXPECT_EQ(c().read(activeGymIdProvider), QStringLiteral("g1"));
}

// What the owner's panels read: the account, the gyms of the switcher by
// name, the conversations and the unread messages.
struct OwnerPanels {
    QString userId;
    std::optional<QString> email;
    QStringList gyms;
    QStringList conversations;
    int unread = -1;
    bool operator==(const OwnerPanels&) const = default;
};

void PrintTo(const OwnerPanels& p, std::ostream* os) {
    *os << "user " << p.userId.toStdString() << ", e-mail " << p.email.value_or(QStringLiteral("<none>")).toStdString()
        << ", gyms [" << p.gyms.join(QStringLiteral(", ")).toStdString() << "], " << p.conversations.size()
        << " conversations, " << p.unread << " unread";
}

// The owner's console is made as the signed-in state lands, inside the
// sign-in, and gives its pages their gym then: the rest of the sign-in
// (the data of the last account let go) keeps that gym, on the providers
// and on the REST client, and no page made later finds none.
TEST_F(GymSwitchTest, TheGymGivenAsTheSignedInStateLandsOutlivesTheRestOfTheSignIn) {
    std::optional<QString> givenAtTheState;
    c().listen(authProvider, &c(), [&](const AuthState& previous, const AuthState& next) {
        if (previous.status == AuthStatus::authenticated || next.status != AuthStatus::authenticated) return;
        syncOwnerGymContext(c());
        givenAtTheState = c().read(activeGymIdProvider);
    });
    ASSERT_TRUE(harness->signIn(QStringLiteral("demo.owner")));
    ASSERT_EQ(givenAtTheState, std::optional<QString>(kOwnerId)) << "the console's gym, given as the state landed";
    EXPECT_EQ(c().read(activeGymIdProvider), std::optional<QString>(kOwnerId));
    EXPECT_EQ(c().read(apiClientProvider)->activeGymId(), std::optional<QString>(kOwnerId));
    // The requests of the pages made now carry it.
    run(c().read(apiClientProvider)->get(QStringLiteral("/api/owner/gyms")));
    EXPECT_EQ(lastRequestTo(QStringLiteral("/api/owner/gyms")).header("x-gym-id"), std::optional<QByteArray>(kOwnerId.toUtf8()));
}

TEST_F(GymSwitchTest, AnOwnerBackOnHisFirstGymSeesWhatAFreshSignInShows) {
    const auto panels = [&] {
        OwnerPanels p;
        p.userId = user().id;
        p.email = user().email;
        for (const GymInfo& g : c().read(ownerGymsProvider)) p.gyms.append(g.name);
        const auto conversations = readSettled(conversationsProvider);
        if (conversations.hasValue())
            for (const QJsonValue& v : conversations.value()) p.conversations.append(v.toObject().value(QLatin1String("id")).toVariant().toString());
        const auto unread = readSettled(unreadMessagesProvider);
        if (unread.hasValue()) p.unread = unread.value();
        return p;
    };
    // Back to Milano by the entry Torino's switcher shows, or by the main gym (the same gym).
    const struct {
        const char* way;
        std::function<QString()> milano;
    } ways[] = {
        {"the switcher's entry named Milano", [&] {
             for (const GymInfo& g : c().read(ownerGymsProvider))
                 if (g.name == QLatin1String("Movara Fitness Milano")) return g.id;
             return QString();
         }},
        {"the main gym", [&] { return user().accountId.value_or(QString()); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        ASSERT_TRUE(harness->signIn(QStringLiteral("demo.owner")));
        const OwnerPanels fresh = panels();
        ASSERT_EQ(fresh.userId, kOwnerId);
        ASSERT_FALSE(fresh.conversations.isEmpty()) << "Milano's demo owner has conversations";
        ASSERT_GT(fresh.unread, 0);
        ASSERT_TRUE(fresh.email);
        ASSERT_EQ(fresh.gyms, (QStringList{QStringLiteral("Movara Fitness Milano"), QStringLiteral("Movara Fitness Torino")}));

        ASSERT_TRUE(run(auth().switchGym(QStringLiteral("g2"))));
        ASSERT_TRUE(user().isGymIdentity());
        // Torino's switcher lists the same gyms, each once: the main gym is Milano.
        EXPECT_EQ(panels().gyms, fresh.gyms);
        EXPECT_EQ(c().read(ownerGymsProvider).value(0).id, user().accountId.value_or(QString())) << "the main gym first";
        const QString milano = way.milano();
        ASSERT_FALSE(milano.isEmpty());
        ASSERT_TRUE(run(auth().switchGym(milano)));
        EXPECT_EQ(panels(), fresh) << "Milano again, as at the sign-in";
        EXPECT_EQ(c().read(activeGymIdProvider), milano);

        // The next sign-in on this computer returns to Milano the same way.
        run(auth().logout());
        ASSERT_TRUE(harness->signIn(QStringLiteral("demo.owner")));
        EXPECT_EQ(panels(), fresh);
        run(auth().logout());
    }
}

TEST_F(GymSwitchTest, SwitchesThatSendNothingOrAreRefusedChangeNothing) {
    ASSERT_TRUE(harness->signIn(QStringLiteral("demo.client")));
    int sent = backend.requests().size();
    EXPECT_FALSE(run(auth().switchGym(QStringLiteral("g2"))));
    EXPECT_EQ(backend.requests().size(), sent);

    ASSERT_TRUE(harness->signIn(QStringLiteral("demo.owner")));
    ASSERT_TRUE(run(auth().switchGym(QStringLiteral("g2"))));
    sent = backend.requests().size();
    // The gym already in use: true, nothing sent.
    EXPECT_TRUE(run(auth().switchGym(QStringLiteral("g2"))));
    EXPECT_EQ(backend.requests().size(), sent);

    // A gym that is not the owner's: refused with 403, everything stays.
    const User before = user();
    const std::optional<QString> tokenBefore = storedToken();
    EXPECT_FALSE(run(auth().switchGym(QStringLiteral("g9"))));
    EXPECT_EQ(user(), before);
    EXPECT_EQ(storedToken(), tokenBefore);
    EXPECT_EQ(c().read(authProvider).status, AuthStatus::authenticated);
    EXPECT_TRUE(c().read(authProvider).error.has_value());
    EXPECT_EQ(c().read(activeGymIdProvider), QStringLiteral("g2"));
}

TEST_F(GymSwitchTest, ASwitchThatFailsAfterTheSignInPutsThePreviousSessionBack) {
    ASSERT_TRUE(harness->signIn(QStringLiteral("demo.owner")));
    const User owner = user();
    failCacheClearing = true;
    EXPECT_FALSE(run(auth().switchGym(QStringLiteral("g2"))));
    failCacheClearing = false;

    EXPECT_EQ(user(), owner);
    EXPECT_EQ(storedToken(), owner.token);
    // The next start restores the identity the screens showed, not the half-made switch.
    restartProgram();
    EXPECT_EQ(user().id, kOwnerId);
    EXPECT_EQ(user().token, owner.token);
    // And that session is still accepted by the backend.
    run(c().read(apiClientProvider)->get(QStringLiteral("/api/owner/gyms")));
}

TEST_F(GymSwitchTest, AtSignInAnOwnerReturnsToTheLastGymOfThisComputerWhenItIsStillHis) {
    ASSERT_TRUE(harness->signIn(QStringLiteral("demo.owner")));
    ASSERT_TRUE(run(auth().switchGym(QStringLiteral("g2"))));
    run(auth().logout());
    ASSERT_TRUE(harness->signIn(QStringLiteral("demo.owner")));
    EXPECT_EQ(user().id, QStringLiteral("g2"));
    EXPECT_EQ(c().read(activeGymIdProvider), QStringLiteral("g2"));

    // A stored gym that is no longer one of his: the sign-in stays on the owner.
    run(auth().logout());
    harness->prefs->setString(QStringLiteral("last_gym_") + kOwnerId, QStringLiteral("g-closed"));
    const int switches = requestsTo(QStringLiteral("POST"), QStringLiteral("/api/owner/gyms/"));
    ASSERT_TRUE(harness->signIn(QStringLiteral("demo.owner")));
    EXPECT_EQ(user().id, kOwnerId);
    EXPECT_EQ(requestsTo(QStringLiteral("POST"), QStringLiteral("/api/owner/gyms/")), switches);
}

TEST_F(GymSwitchTest, TrainerSwitchKeepsTheTokenAndTakesTheNewGymList) {
    ASSERT_TRUE(harness->signIn(QStringLiteral("demo.trainer")));
    const User trainer = user();
    ASSERT_TRUE(run(auth().switchTrainerGym(QStringLiteral("g1"))));
    EXPECT_EQ(user().token, trainer.token);
    EXPECT_EQ(storedToken(), trainer.token);
    // The demo trainer works for Milano and Torino.
    ASSERT_EQ(user().gyms.size(), 2);
    EXPECT_EQ(user().gyms.first().id, QStringLiteral("g1"));
    EXPECT_EQ(lastRequestTo(QStringLiteral("/api/trainer/switch-gym")).jsonObject(), (QJsonObject{{"gym_id", "g1"}}));

    // A reply without "gyms" empties the list; a refusal keeps it.
    backend.script(QStringLiteral("POST"), QStringLiteral("/api/trainer/switch-gym"), fake::Reply::json(QJsonObject{}), 1);
    ASSERT_TRUE(run(auth().switchTrainerGym(QStringLiteral("g1"))));
    EXPECT_TRUE(user().gyms.isEmpty());
    EXPECT_FALSE(run(auth().switchTrainerGym(QStringLiteral("g3"))));
    EXPECT_TRUE(c().read(authProvider).error.has_value());
    EXPECT_EQ(user().token, trainer.token);
}

TEST_F(GymSwitchTest, RefreshGymsReplacesTheOwnersListAndKeepsItOnFailure) {
    ASSERT_TRUE(harness->signIn(QStringLiteral("demo.owner")));
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/owner/gyms"),
                   fake::Reply::json(QJsonArray{QJsonObject{{"id", "g1"}, {"name", "Movara Fitness Milano"}},
                                                QJsonObject{{"id", "g2"}, {"name", "Movara Fitness Torino"}},
                                                QJsonObject{{"id", "g3"}, {"name", "Movara Fitness Bologna"}}}),
                   1);
    run(auth().refreshGyms());
    ASSERT_EQ(c().read(ownerGymsProvider).size(), 3);
    EXPECT_EQ(c().read(ownerGymsProvider).last().name, QStringLiteral("Movara Fitness Bologna"));
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/owner/gyms"), fake::Reply::json(QJsonObject{{"gyms", 1}}), 1);
    run(auth().refreshGyms());
    EXPECT_EQ(c().read(ownerGymsProvider).size(), 3);
}

TEST_F(GymSwitchTest, TheLoadingPageSwitchNamesTheGymOrTheFailure) {
    ASSERT_TRUE(harness->signIn(QStringLiteral("demo.owner")));
    EXPECT_FALSE(run(runPendingGymSwitch(c())).attempted);

    GymInfo torino;
    torino.id = QStringLiteral("g2");
    torino.name = QStringLiteral("Movara Fitness Torino");
    c().notifier(pendingGymSwitchProvider).set(torino);
    const GymSwitchOutcome done = run(runPendingGymSwitch(c()));
    EXPECT_TRUE(done.switched);
    EXPECT_EQ(done.message, QStringLiteral("Palestra attiva: Movara Fitness Torino"));
    EXPECT_FALSE(c().read(pendingGymSwitchProvider));

    GymInfo closed;
    closed.id = QStringLiteral("g-closed");
    c().notifier(pendingGymSwitchProvider).set(closed);
    const GymSwitchOutcome refused = run(runPendingGymSwitch(c()));
    EXPECT_TRUE(refused.attempted);
    EXPECT_FALSE(refused.switched);
    EXPECT_EQ(refused.message, c().read(authProvider).error.value_or(QString()));
    EXPECT_FALSE(refused.message.isEmpty());
    EXPECT_EQ(user().id, QStringLiteral("g2"));
}
