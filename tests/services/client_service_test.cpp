// What ClientService answers for the replies it gets, how failures reach the
// caller, the per-gym cache of gym members and the demo client's data.
#include "services/client_service_fixture.h"

#include "core/box_store.h"
#include "core/json.h"
#include "services/local_db.h"
#include "services/persistent_cache.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <algorithm>
#include <any>
#include <atomic>
#include <memory>

using clientsvc::ClientServiceTest;
using clientsvc::idsOf;
using testsupport::run;

namespace {

using clientsvc::failureOf;

}  // namespace

// Each list method has its own rule for an element or a body of the wrong shape: drop it, refuse
// the whole reply, or answer with an empty list. One body is fed to several methods so that the
// rules can be compared.
TEST_F(ClientServiceTest, ListRepliesKeepDropOrRejectElementsByTheirRule) {
    // Two objects with a bare number between them. A method that filters yields two entries; a
    // strict one stumbles over the 7.
    const QJsonArray mixed{QJsonObject{{"id", 1}}, 7, QJsonObject{{"id", 2}}};

    answerAll(QJsonObject{{"meals", mixed}});
    // The 7 is dropped and the order kept. The ids are numbers in the reply, but idsOf turns them
    // into text, hence "1" and "2".
    EXPECT_EQ(idsOf(run(service->listCustomMeals())), (QStringList{"1", "2"}));
    // The same reply under the same "meals" key, yet this method refuses it as a whole.
    EXPECT_TRUE(failureOf<json::JsonTypeError>([&] { run(service->getRecentMeals()); }));

    answerAll(QJsonObject{{"days", mixed}});
    // Strict about its elements as well, here under "days".
    EXPECT_TRUE(failureOf<json::JsonTypeError>([&] { run(service->getUpcomingSchedule()); }));
    answerAll(QJsonObject{{"other", 1}});
    // A missing key is not an error, not even for the two strict methods: they answer with an
    // empty list.
    EXPECT_TRUE(run(service->getUpcomingSchedule()).isEmpty());
    EXPECT_TRUE(run(service->getRecentMeals()).isEmpty());
    EXPECT_TRUE(run(service->listSavedDiets()).isEmpty());

    // Lists that are empty for a body of another shape.
    answerAll(QJsonObject{{"plans", mixed}});
    // The body is an object that does hold a "plans" list, but this method reads a bare array and
    // does not look inside.
    EXPECT_TRUE(run(service->getGymSubscriptionPlans(QStringLiteral("g1"))).isEmpty());
    EXPECT_TRUE(run(service->getActiveTrainerSubscriptions()).isEmpty());
    EXPECT_TRUE(run(service->getMyReceipts()).isEmpty());
    answerAll(QJsonArray{QJsonObject{{"id", "p1"}}});
    // With the array shape the same method delivers its entries, so the empty result above came
    // from the shape and not from the contents.
    EXPECT_EQ(idsOf(run(service->getGymSubscriptionPlans(QStringLiteral("g1")))), QStringList{"p1"});

    // Nutritionist slots: an array, an object holding one, anything else.
    const QJsonArray slots{QJsonObject{{"time", "09:00"}}};
    // Four shapes for one method: the bare array and the object holding it give the same slots; a
    // null "slots" and a plain string give an empty array without an error.
    const struct {
        QJsonValue body;
        QJsonArray expected;
    } slotCases[] = {{slots, slots}, {QJsonObject{{"slots", slots}}, slots}, {QJsonObject{{"slots", QJsonValue()}}, {}},
                     {QJsonValue("09:00"), {}}};
    for (const auto& c : slotCases) {
        answerAll(c.body);
        EXPECT_EQ(run(service->getNutritionistAvailableSlots(QStringLiteral("n1"), QStringLiteral("2026-03-05"))),
                  c.expected);
    }

    // Notifications without the gym challenge notices; other elements kept in order.
    answerAll(QJsonArray{QJsonObject{{"id", "a"}, {"type", "gym_challenge_result"}}, QJsonObject{{"id", "b"}, {"type", "like"}},
                         "plain", QJsonObject{{"id", "c"}, {"type", "gym_challenge"}}});
    // "a" and "c" go because of their type. The text "plain" has no type to judge and stays, in
    // its place after "b".
    EXPECT_EQ(run(service->getNotifications()), (QJsonArray{QJsonObject{{"id", "b"}, {"type", "like"}}, "plain"}));

    // The gym switch list: the "gyms" of an object body, empty otherwise.
    answerAll(QJsonArray{QJsonObject{{"id", "g1"}}});
    // A bare array gives an empty list here, the opposite of the subscription plans, which want
    // exactly that shape.
    EXPECT_TRUE(run(service->getNotificationGyms()).isEmpty());
    answerAll(QJsonObject{{"gyms", QJsonArray{QJsonObject{{"id", "g1"}, {"muted", true}}}}});
    // Changing the mute setting returns the updated list, read from "gyms" in the reply.
    EXPECT_EQ(idsOf(run(service->setNotificationGymMuted(QStringLiteral("g1"), true))), QStringList{"g1"});

    answerAll(QJsonObject{{"blocked", QJsonArray{QJsonObject{{"user_id", 42}}, QJsonObject{{"user_id", "u-7"}}}}});
    // Ids may arrive as numbers or as text; both end up as strings, so 42 becomes "42" and can be
    // compared with ids held as text.
    EXPECT_EQ(run(service->getMyBlockedIds()), (QSet<QString>{"42", "u-7"}));
}

// Fixes the value each scalar call falls back to, and tells the calls with a default from those
// that insist on their fields.
TEST_F(ClientServiceTest, ScalarRepliesAndTheirDefaults) {
    // The second row holds the traps: a null count becomes 0, an absent privacy mode becomes
    // "public", and the text "true" is not the boolean true, so priority stays false.
    const struct {
        QJsonValue body;
        int messages;
        QString privacy;
        bool priority;
    } cases[] = {
        {QJsonObject{{"unread_count", 4}, {"privacy_mode", "friends"}, {"priority", true}}, 4, "friends", true},
        {QJsonObject{{"unread_count", QJsonValue()}, {"priority", "true"}}, 0, "public", false},
        {QJsonObject(), 0, "public", false},
    };
    // One body serves all four calls, since each picks out its own key and ignores the others.
    // Both counters read "unread_count".
    for (const auto& c : cases) {
        answerAll(c.body);
        EXPECT_EQ(run(service->getUnreadMessageCount()), c.messages);
        EXPECT_EQ(run(service->getUnreadNotificationCount()), c.messages);
        EXPECT_EQ(run(service->getPrivacyMode()), c.privacy);
        EXPECT_EQ(run(service->sendFeedback(QStringLiteral("x"), std::nullopt, QStringLiteral("idea"))), c.priority);
    }
    answerAll(QJsonArray());
    // An array where an object is expected still gives the default false; this call does not raise
    // a type error for it.
    EXPECT_FALSE(run(service->sendFeedback(QStringLiteral("x"), std::nullopt, QStringLiteral("idea"))));

    answerAll(QJsonObject{{"amount_cents", 5000}, {"client_fee_cents", 150}, {"total_cents", 5150}, {"payer", "gym"},
                          {"exempt", "yes"}});
    // 5000 plus a fee of 150 makes the total of 5150. The amounts are read from the reply, payer
    // "gym" makes gymPays() true, and "yes" is text, so exempt stays false.
    const ServiceFeeQuote quote = run(service->serviceFeeQuote(5000));
    EXPECT_EQ(quote.clientFeeCents, 150);
    EXPECT_EQ(quote.totalCents, 5150);
    EXPECT_TRUE(quote.gymPays());
    EXPECT_FALSE(quote.exempt);
    answerAll(QJsonObject{{"amount_cents", 5000}});
    // With the fee and the total missing the quote is refused: a sum of money is not replaced by 0
    // as a counter would be.
    EXPECT_TRUE(failureOf<json::JsonTypeError>([&] { run(service->serviceFeeQuote(5000)); }));

    answerAll(QJsonObject());
    // An empty object is not accepted as an answer about consents; the caller gets an error
    // instead of a default.
    EXPECT_TRUE(failureOf<json::JsonTypeError>([&] { run(service->getConsents()); }));
    // The reply to a newly created meal must have its expected content too; an empty object counts
    // as a failure even though the request succeeded.
    EXPECT_TRUE(failureOf<json::JsonTypeError>([&] { run(service->createCustomMeal(1, 1, {}, 1, {}, 1, std::nullopt)); }));

    answerAll(QJsonValue(QJsonValue::Null));
    // A null body is a valid answer meaning "no subscription", so the result is an empty optional
    // and not an error.
    EXPECT_FALSE(run(service->getMyGymSubscription(QStringLiteral("g1"))).has_value());
    EXPECT_TRUE(run(service->listDietFolders()).isEmpty());
}

// Two layers of failure: an HTTP status surfaces as HttpError with its code, and a reply of the
// wrong shape as JsonTypeError. A few lookups treat one status, 404, as an ordinary answer.
TEST_F(ClientServiceTest, FailuresReachTheCallerAsTheClientsError) {
    // Plain methods surface any 4xx with its status; a reply of the wrong shape is a type error.
    backend.setHandler([](const fake::RecordedRequest&) -> std::optional<fake::Reply> {
        // Installed for every request, so the demo gym is bypassed and each call below meets the
        // same 403.
        return fake::Reply::detail(403, QStringLiteral("Non autorizzato"));
    });
    const auto forbidden = failureOf<http::HttpError>([&] { run(service->getLeaderboardData()); });
    // Fatal, because the next line dereferences the optional: it is empty if the call succeeded or
    // failed with another type.
    ASSERT_TRUE(forbidden);
    EXPECT_EQ(forbidden->statusCode(), 403);
    EXPECT_TRUE(failureOf<http::HttpError>([&] { run(service->setDayWorkout(QStringLiteral("2026-03-05"), std::nullopt)); }));
    // An offer lookup does turn a 404 into "none", but a 403 must still come through as an error.
    EXPECT_TRUE(failureOf<http::HttpError>([&] { run(service->getClientOffer(QStringLiteral("o1"))); }));
    answerAll(QJsonArray());
    // The status is 200 here, so the failure comes from reading the body: a profile cannot be
    // built from an array.
    EXPECT_TRUE(failureOf<json::JsonTypeError>([&] { run(service->getClientData()); }));

    // The methods that turn a 404 into "none", and only a 404.
    const struct {
        // The status the backend answers with, and whether the two lookups must read it as "none".
        // With 500 or 403 the caller has to see the error, or a server fault would look like a
        // missing offer or user.
        int status;
        bool none;
    } cases[] = {{404, true}, {500, false}, {403, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        // The status is copied into the handler, which the backend keeps and calls later, so it
        // does not depend on the loop variable.
        backend.setHandler([status = c.status](const fake::RecordedRequest&) -> std::optional<fake::Reply> {
            return fake::Reply::detail(status, QStringLiteral("no"));
        });
        if (c.none) {
            EXPECT_FALSE(run(service->getClientOffer(QStringLiteral("o1"))).has_value());
            EXPECT_FALSE(run(service->getUserByUsername(QStringLiteral("@gymfan"))).has_value());
        } else {
            // failureOf hands back a copy of the error, so the status can be read after the
            // exception has been dealt with.
            EXPECT_EQ(failureOf<http::HttpError>([&] { run(service->getClientOffer(QStringLiteral("o1"))); })->statusCode(),
                      c.status);
            EXPECT_EQ(
                failureOf<http::HttpError>([&] { run(service->getUserByUsername(QStringLiteral("@gymfan"))); })->statusCode(),
                c.status);
        }
    }

    // A name made only of "@" asks nothing.
    backend.clearRequests();
    // Once the "@" signs are taken off nothing is left to look up, so the result is "none" without
    // a request. The recorded requests were cleared just before to make that visible.
    EXPECT_FALSE(run(service->getUserByUsername(QStringLiteral("@@"))).has_value());
    EXPECT_TRUE(backend.requests().isEmpty());
}

// The rules are static functions of the file name alone: they never see the bytes, and need
// neither a service nor a backend.
TEST_F(ClientServiceTest, FileTypeRulesOfStoredUploads) {
    using FT = ClientService::FileType;
    // Each row names a rule by function pointer, so rules can be compared on similar names.
    // Extensions are lowered and taken after the last dot: "cover.PNG" gives png, "a.b.heic" gives
    // heic. Without one the rule has its own default: jpg, pdf or mp4. The type need not match the
    // extension: heic goes as image/jpeg, a physique photo named .png does too, and an mkv is
    // video/x-matroska for an exercise but video/mp4 for a post.
    const struct {
        FT (*rule)(const QString&);
        const char* name;
        FT expected;
    } cases[] = {
        {ClientService::imageFileType, "cover.PNG", {"png", "image/png"}},
        {ClientService::imageFileType, "cover", {"jpg", "image/jpeg"}},
        {ClientService::imageFileType, "a.b.heic", {"heic", "image/jpeg"}},
        {ClientService::physiquePhotoFileType, "front.png", {"png", "image/jpeg"}},
        {ClientService::certificateFileType, "certificato", {"pdf", "application/pdf"}},
        {ClientService::certificateFileType, "scan.webp", {"webp", "image/webp"}},
        {ClientService::exerciseVideoFileType, "clip", {"mp4", "video/mp4"}},
        {ClientService::exerciseVideoFileType, "clip.MKV", {"mkv", "video/x-matroska"}},
        {ClientService::postVideoFileType, "clip.mkv", {"mkv", "video/mp4"}},
        {ClientService::postVideoFileType, "clip.mov", {"mov", "video/quicktime"}},
    };
    for (const auto& c : cases) EXPECT_EQ(c.rule(QString::fromLatin1(c.name)), c.expected) << c.name;

    // A whole number keeps one decimal, so 70 becomes "70.0"; other values are written with the
    // digits they need, neither padded (72.5) nor cut (80.25).
    const struct {
        double value;
        const char* text;
    } weights[] = {{70, "70.0"}, {72.5, "72.5"}, {80.25, "80.25"}, {0.1, "0.1"}};
    for (const auto& w : weights) EXPECT_EQ(ClientService::weightText(w.value), QString::fromLatin1(w.text));
}

// No handler is installed here, so the replies come from the demo gym itself. The test checks that
// the main screens have something to show, mostly by asking for "not empty" and not for exact
// values.
TEST_F(ClientServiceTest, DemoClientHasRealLookingHomeData) {
    const ClientProfile home = run(service->getClientData());
    EXPECT_EQ(home.name, QStringLiteral("Giulia Rossi"));
    EXPECT_GT(home.streak, 0);
    EXPECT_EQ(home.gymId, QStringLiteral("g1"));
    EXPECT_TRUE(home.trainerName.has_value());
    // Fatal, as the next line dereferences the workout.
    ASSERT_TRUE(home.todaysWorkout.has_value());
    EXPECT_FALSE(home.todaysWorkout->value("exercises").toArray().isEmpty());
    EXPECT_FALSE(home.calendarEvents.isEmpty());
    EXPECT_TRUE(home.gymOpeningHours.has_value());
    EXPECT_GT(home.dietProgress.calories.current, 0);

    const QJsonObject workouts = run(service->getClientWorkouts());
    ASSERT_FALSE(workouts.value("workouts").toArray().isEmpty());
    // The id comes from the list just read, so the detail call is tested with a workout that
    // exists and the demo data is free to change its ids.
    const QString firstId = workouts.value("workouts").toArray().first().toObject().value("id").toString();
    EXPECT_FALSE(run(service->getWorkoutDetail(firstId)).value("exercises").toArray().isEmpty());
    // One entry for each day of a week.
    EXPECT_EQ(run(service->getUpcomingSchedule()).size(), 7);
    EXPECT_FALSE(run(service->getWeeklyMealPlan()).value("plan").toObject().isEmpty());
    EXPECT_FALSE(run(service->getNotifications()).isEmpty());
    EXPECT_FALSE(run(service->getConversations()).isEmpty());
    EXPECT_FALSE(run(service->getAppointments()).isEmpty());
    EXPECT_FALSE(run(service->getLeaderboardData()).value("users").toArray().isEmpty());
    // Sums the unread counts per conversation, to be compared with the total that the server
    // reports through a separate call.
    int unreadInList = 0;
    // Groups included, as the inbox lists them.
    for (const QJsonValue& c : run(service->getConversations(true))) unreadInList += c.toObject().value("unread_count").toInt();
    // Without this check the comparison below would also hold for 0 and 0, and prove nothing.
    EXPECT_GT(unreadInList, 0);
    // The badge and the inbox must agree. The total includes group chats, so the list has to be
    // fetched with groups as well.
    EXPECT_EQ(run(service->getUnreadMessageCount()), unreadInList);

    // The home reads are signed-in reads.
    run(storage->clearAll());
    // With the stored sign-in data gone the same call that worked above is refused with a 401, so
    // the data was not served to an anonymous client.
    EXPECT_EQ(failureOf<http::HttpError>([&] { run(service->getClientData()); })->statusCode(), 401);
}

// The home bundle's model is read off the UI thread: two bundles answered in
// the other order, one large enough for the HTTP client's own worker parse
// too, each reach the call that asked for it, whole.
TEST_F(ClientServiceTest, HomeBundlesAnsweredOutOfOrderEachReachTheirOwnCall) {
    // Builds a home reply that can be told apart everywhere: the streak is in the name, the ids
    // and every event title. With 4000 events, bundle 1 has ids 100000 to 103999 and bundle 2
    // starts at 200000, so they do not overlap. The day is 1 + i % 28, which stays between 01 and
    // 28 and is valid in any month.
    const auto bundle = [](int streak, int events) {
        QJsonArray list;
        for (int i = 0; i < events; ++i)
            list.append(QJsonObject{{"id", streak * 100000 + i},
                                    {"date", QStringLiteral("2026-01-%1").arg(1 + i % 28, 2, 10, QLatin1Char('0'))},
                                    {"title", QStringLiteral("Allenamento %1 del bundle %2").arg(i).arg(streak)},
                                    {"type", "workout"}});
        return QJsonObject{{"profile", QJsonObject{{"name", QStringLiteral("Bundle %1").arg(streak)}, {"streak", streak}}},
                           {"calendar", QJsonObject{{"events", list}}}};
    };
    // The sizes are swapped between the cases, so a large bundle is once the late reply and once
    // the early one; the last case keeps both small.
    const struct {
        const char* name;
        int olderEvents;
        int newerEvents;
    } cases[] = {{"older large, newer small", 4000, 3}, {"older small, newer large", 3, 4000}, {"both small", 2, 5}};
    const QString path = QStringLiteral("/api/client/data");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes replies left over from the previous case, which would otherwise be handed to the
        // requests of this one.
        backend.clearScripts();
        // Held back: the backend records the request but does not answer until released. Scripts
        // are used up in order, so the first request gets bundle 1 and the second bundle 2.
        backend.script(QStringLiteral("GET"), path, fake::Reply::json(bundle(1, c.olderEvents)).heldBack(), 1);
        backend.script(QStringLiteral("GET"), path, fake::Reply::json(bundle(2, c.newerEvents)).heldBack(), 1);
        testsupport::Pending<ClientProfile> older;
        // start() returns at once and the outcome lands in the Pending object; run() would wait
        // here for a reply that is still held.
        testsupport::start(service->getClientData(), older);
        // The second call may start only once the first request has reached the backend. Otherwise
        // the two could arrive the other way round and swap their scripted replies.
        ASSERT_TRUE(testsupport::waitUntil([&] { return backend.heldCount(path) == 1; }));
        testsupport::Pending<ClientProfile> newer;
        testsupport::start(service->getClientData(), newer);
        ASSERT_TRUE(testsupport::waitUntil([&] { return backend.heldCount(path) == 2; }));

        // Lets go of the second request alone, which is what turns the order of the answers
        // around.
        ASSERT_TRUE(backend.releaseNewestHeld(path));
        ASSERT_TRUE(testsupport::waitUntil([&] { return newer.done; }));
        // The older call must still be waiting: had it finished, it would have taken the reply
        // meant for the newer one.
        EXPECT_FALSE(older.done);
        backend.releaseHeld(path);
        ASSERT_TRUE(testsupport::waitUntil([&] { return older.done; }));

        // Being done does not mean having succeeded. Both values must exist before they are
        // dereferenced below.
        ASSERT_TRUE(older.value && newer.value);
        EXPECT_EQ(older.value->streak, 1);
        EXPECT_EQ(older.value->name, QStringLiteral("Bundle 1"));
        EXPECT_EQ(older.value->calendarEvents.size(), c.olderEvents);
        EXPECT_EQ(newer.value->streak, 2);
        EXPECT_EQ(newer.value->name, QStringLiteral("Bundle 2"));
        EXPECT_EQ(newer.value->calendarEvents.size(), c.newerEvents);
        // Counts the events whose title ends with the given bundle's number. The sizes alone would
        // not reveal events that were mixed up between the two models.
        const auto eventsOfBundle = [](const ClientProfile& p, int streak) {
            const QString tail = QStringLiteral("del bundle %1").arg(streak);
            return std::count_if(p.calendarEvents.cbegin(), p.calendarEvents.cend(),
                                 [&](const CalendarEvent& e) { return e.title.endsWith(tail); });
        };
        EXPECT_EQ(eventsOfBundle(*older.value, 1), c.olderEvents);
        EXPECT_EQ(eventsOfBundle(*newer.value, 2), c.newerEvents);
    }
}

// The members of another gym travel with the same path as the active gym's;
// they must not take the active gym's place in the response cache.
class ClientServiceCacheTest : public ClientServiceTest {
protected:
    // Adds a response cache to the service built by the base class. The order matters: the cache
    // and the database are built on the store, the database is initialised before the API client
    // gets it, and the service comes last.
    void SetUp() override {
        ClientServiceTest::SetUp();
        if (HasFatalFailure()) return;
        store = std::make_unique<core::BoxStore>(testsupport::freshDir(QStringLiteral("clientsvc-cache")));
        cache = std::make_unique<PersistentCache>(*store, &clock);
        localDb = std::make_unique<LocalDb>(*store);
        run(localDb->init());
        api->installResponseCache(*cache, *localDb);
        // Entries are kept per user and gym, so the cache needs the id of the account that the
        // base SetUp signed in with.
        cache->setCacheUserId(backend.gym().account("demo.client")->userId);
        // Replaces the service of the base class, which was created without a cache.
        service = std::make_unique<ClientService>(*api, cache.get());
    }
    // Taken down from the users to the used: the service and the API client go before the cache
    // and database they refer to, and the store goes last. The base class then resets pointers
    // that are already empty, which does nothing.
    void TearDown() override {
        service.reset();
        api.reset();
        localDb.reset();
        cache.reset();
        store.reset();
        ClientServiceTest::TearDown();
    }
    // What the box holds once the cache's writer has the writes handed over on disk.
    QStringList cachedUsernames(const CacheScope& scope) {
        // Entries are written in the background. Without waiting, the box could still lack an
        // entry that was already handed over.
        EXPECT_TRUE(cache->waitForWrites());
        // Reads the box directly under a key made from the scope, so the entry of a gym that is
        // not active can be inspected as well. cache->read() takes no scope.
        const auto entry = store->open(PersistentCache::kBoxName)->get(
            PersistentCache::entryKey(scope, QStringLiteral("/api/client/gym-members")));
        QStringList names;
        // No entry gives an empty list, which fails the comparison with the expected names.
        if (!entry) return names;
        // The reply body sits under "data" within the entry.
        for (const QJsonValue& m : entry->toObject().value("data").toArray())
            names << m.toObject().value("username").toString();
        return names;
    }
    // Keeps the order of the list, so comparing two results also compares the order of the
    // members.
    static QStringList usernames(const QJsonArray& list) {
        QStringList names;
        for (const QJsonValue& m : list) names << m.toObject().value("username").toString();
        return names;
    }

    // Declared first because the cache and the database are constructed from it and must not
    // outlive it.
    std::unique_ptr<core::BoxStore> store;
    std::unique_ptr<PersistentCache> cache;
    std::unique_ptr<LocalDb> localDb;
};

TEST_F(ClientServiceCacheTest, AnotherGymsMembersAreCachedUnderThatGym) {
    // Without an argument the members of the active gym, g1, are asked for; the next line names g2
    // while g1 stays active.
    const QJsonArray milano = run(service->getGymMembers());
    const QJsonArray torino = run(service->getGymMembers(QStringLiteral("g2")));
    // the cache writes follow the replies, two turns after them
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // Makes sure the two replies really differ. With equal lists the cache checks below would pass
    // even if the entries were mixed up.
    ASSERT_TRUE(usernames(milano).contains(QStringLiteral("sara.milano")));
    ASSERT_TRUE(usernames(torino).contains(QStringLiteral("elena.torino")));

    // The active gym's entry still holds the active gym's members.
    const auto cached = run(cache->read(QStringLiteral("/api/client/gym-members")));
    ASSERT_TRUE(cached);
    // The request for g2 came second; had it been stored by path alone, this entry would now hold
    // the members of g2.
    EXPECT_EQ(usernames(cached->toArray()), usernames(milano));

    // The scope is the pair of user and gym: same user, other gym.
    const CacheScope g2{cache->cacheUserId(), QStringLiteral("g2")};
    EXPECT_EQ(cachedUsernames(g2), usernames(torino));

    // Switching to that gym opens on its own members.
    api->setActiveGymId(QStringLiteral("g2"));
    // Same path, different answer: just the active gym has changed, and with it the entry that
    // read() picks.
    const auto afterSwitch = run(cache->read(QStringLiteral("/api/client/gym-members")));
    ASSERT_TRUE(afterSwitch);
    EXPECT_EQ(usernames(afterSwitch->toArray()), usernames(torino));
}

// The home bundle is read into its model once: the response cache's entry
// check reads it as it keeps the reply, and the call takes that model.
TEST_F(ClientServiceCacheTest, AHomeBundleIsReadIntoItsModelOnceWithTheCachesCheck) {
    const QString path = QStringLiteral("/api/client/data");
    // Kept so that the wrapper below can call it and so that it can be put back afterwards.
    const PersistentCache::EntryReader original = PersistentCache::entryReaderOf(path);
    ASSERT_TRUE(original);
    // Shared with the reader, which holds its own reference, and atomic because the model is read
    // off the test's thread.
    auto reads = std::make_shared<std::atomic<int>>(0);
    // The same reader, counting, and marking the model it hands on.
    PersistentCache::setEntryReader(path, [original, reads](const QJsonValue& body) {
        ++*reads;
        // The model handed on is const, so a copy is made to mark it. The any_cast must name
        // exactly the stored type, a shared_ptr to a const ClientProfile, or it throws.
        auto model = std::make_shared<ClientProfile>(
            *std::any_cast<std::shared_ptr<const ClientProfile>>(original(body)));
        model->name = model->name.value_or(QString()) + QStringLiteral(" (read with the reply)");
        // Converted back to a pointer to const before it is wrapped: std::any remembers the exact
        // type, and a shared_ptr<ClientProfile> would not be found by a cast to the const one.
        return std::any(std::shared_ptr<const ClientProfile>(model));
    });
    backend.script(QStringLiteral("GET"), path,
                   fake::Reply::json(QJsonObject{{"profile", QJsonObject{{"name", "Bundle 7"}, {"streak", 7}}}}), 1);
    const ClientProfile profile = run(service->getClientData());
    // The reader is set on the class and not on this test's cache, so it would stay in place for
    // later tests.
    PersistentCache::setEntryReader(path, original);
    // The suffix is added by the wrapper alone. Finding it in the result shows that the call took
    // the model made during the cache check and did not read the reply a second time.
    EXPECT_EQ(profile.name.value_or(QString()), QStringLiteral("Bundle 7 (read with the reply)"));
    EXPECT_EQ(profile.streak, 7);
    EXPECT_EQ(reads->load(), 1);
    // A bundle that does not read as the model reaches the call as its error, and is not kept.
    backend.script(QStringLiteral("GET"), path, fake::Reply::json(QJsonArray{QJsonObject{{"profile", 1}}}), 1);
    EXPECT_ANY_THROW(run(service->getClientData()));
    // The counter belongs to the wrapper, so it must stand still once the original reader is back.
    EXPECT_EQ(reads->load(), 1);  // the check is back to the program's own
    QCoreApplication::processEvents();
    const auto stored = run(cache->read(path));
    ASSERT_TRUE(stored);
    // The stored copy is still the first reply, so the unreadable one did not replace it. The name
    // has no suffix, because the reply body is kept and not the model.
    EXPECT_EQ(stored->toObject().value("profile").toObject().value("name").toString(), QStringLiteral("Bundle 7"));
}

// Two home bundles asked for one after the other: whichever reply comes
// last, the copy kept on disk is the later request's.
TEST_F(ClientServiceCacheTest, ALateReplyOfAnOlderRequestNeverReplacesTheStoredCopy) {
    const QString path = QStringLiteral("/api/client/data");
    const auto bundle = [](int streak) {
        return QJsonObject{{"profile", QJsonObject{{"name", QStringLiteral("Bundle %1").arg(streak)}, {"streak", streak}}}};
    };
    // The two orders in which the replies can arrive; the expected copy on disk is bundle 2 in
    // both.
    const struct {
        const char* name;
        bool newerFirst;
    } cases[] = {{"the older reply comes last", true}, {"both let go in the order asked", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Otherwise the second case would start with bundle 2 already stored and could pass
        // without writing anything.
        run(cache->clearAll());
        backend.clearScripts();
        // The first request gets bundle 1 and the second bundle 2, both held until the test
        // releases them.
        backend.script(QStringLiteral("GET"), path, fake::Reply::json(bundle(1)).heldBack(), 1);
        backend.script(QStringLiteral("GET"), path, fake::Reply::json(bundle(2)).heldBack(), 1);
        testsupport::Pending<ClientProfile> older;
        testsupport::start(service->getClientData(), older);
        // Fixes which request counts as the older one before the second is started.
        ASSERT_TRUE(testsupport::waitUntil([&] { return backend.heldCount(path) == 1; }));
        testsupport::Pending<ClientProfile> newer;
        testsupport::start(service->getClientData(), newer);
        ASSERT_TRUE(testsupport::waitUntil([&] { return backend.heldCount(path) == 2; }));
        // Bundle 2 is answered and written first, so bundle 1 arrives with a newer copy already in
        // place and must not overwrite it.
        if (c.newerFirst) {
            ASSERT_TRUE(backend.releaseNewestHeld(path));
            ASSERT_TRUE(testsupport::waitUntil([&] { return newer.done; }));
            // its copy is written, two turns after its reply
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            backend.releaseHeld(path);
            ASSERT_TRUE(testsupport::waitUntil([&] { return older.done; }));
        } else {
            backend.releaseHeld(path);  // both, in the order they were asked
            ASSERT_TRUE(testsupport::waitUntil([&] { return older.done && newer.done; }));
        }
        // Gives the cache a chance to handle the last reply before the copy is read.
        QCoreApplication::processEvents();
        ASSERT_TRUE(older.value && newer.value);
        // Being too late for the cache does not affect the caller: the older call still returns
        // streak 1.
        EXPECT_EQ(older.value->streak, 1);  // each call still gets its own reply
        EXPECT_EQ(newer.value->streak, 2);
        const auto stored = run(cache->read(path));
        ASSERT_TRUE(stored);
        // The order of the requests decides, not that of the replies: streak 2 stays even where
        // bundle 1 came in last.
        EXPECT_EQ(stored->toObject().value("profile").toObject().value("streak").toInt(), 2);
    }
}
