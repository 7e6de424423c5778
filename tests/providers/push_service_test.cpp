// The push service over a fake push facility and a real program run: the
// role routing table, parked taps across the owner's gyms, foreground
// pushes, link safety, the device registration and what logs may carry.
#include "providers/push_service.h"

#include "providers/auth_notifier.h"
#include "providers/auth_provider.h"
#include "providers/gym_providers.h"
#include "providers/push_intents.h"
#include "providers/session_providers.h"
#include "services/api_client.h"
#include "services/deep_link_service.h"
#include "services/local_notification_service.h"
#include "services/open_chats.h"
#include "support/fake_gym.h"
#include "support/fake_notification_center.h"
#include "support/fake_push_messaging.h"
#include "support/provider_run_test.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using testsupport::FakePushMessaging;
using testsupport::run;
using testsupport::waitUntil;

namespace {

// The log test searches for the first 20 characters, so a log line with a shortened token of that
// length would be caught too.
const QString kPushToken = QStringLiteral("pt-4f9c2e7a1b3d5f6e8a0c2e4b6d8f0a1c3e5b7d9f");

// Replaces the service's two ways out, navigation inside the program and opening a link outside
// it, with lists. Tests deliver a push through the fake and read what was added to them.
class PushServiceTest : public testsupport::ProviderRunTest {
protected:
    void SetUp() override {
        ProviderRunTest::SetUp();
        // Waits for the start-up sign-in state to settle, so that each test begins signed out.
        ASSERT_EQ(harness->settled().status, AuthStatus::unauthenticated);
        fcm = c().read(fcmServiceProvider);
        // Both callbacks capture the fixture, so they are valid only while it exists.
        fcm->navigate = [this](const QString& location) { navigations.append(location); };
        fcm->openExternal = [this](const QUrl& url) { opened.append(url.toString()); };
    }
    void TearDown() override {
        // The open chats are not held by the container, so they have to be emptied here or a chat
        // opened in one test would silence pushes in the next.
        clearOpenChats();
        // Gives up the fixture's share of the service before the base class ends the program run
        // it belongs to.
        fcm.reset();
        ProviderRunTest::TearDown();
    }
    FakePushMessaging& push() { return *harness->push; }
    testsupport::FakeNotificationCenter& desktop() { return *harness->desktop; }
    // Drops the navigations that signing in itself causes, so later checks see only those of the
    // taps. A failed ASSERT_TRUE leaves this helper only; the calling test carries on.
    void signIn(const QString& username) {
        ASSERT_TRUE(harness->signIn(username));
        navigations.clear();
    }
    // Counts from the start of the test, since no test here clears the record; a second
    // registration is therefore expected as 2.
    int requestsTo(const QString& method, const QString& path) const {
        int n = 0;
        for (const fake::RecordedRequest& r : backend.requests())
            if (r.method == method && r.path == path) ++n;
        return n;
    }
    // Delivers the push as one the user opened. Tests check the result on the next line without
    // waiting, so routing has to finish within this call.
    void tap(const QMap<QString, QString>& data) { push().deliverOpened(FakePushMessaging::dataPush(data)); }

    std::shared_ptr<FcmService> fcm;
    QStringList navigations;
    QStringList opened;
};

// Counters and values a tap may leave for the screens.
struct Intents {
    int notifications = 0, requests = 0, friends = 0, appointments = 0;
    // An empty optional means that nothing is waiting for that screen.
    std::optional<QString> chat, post, comment;
    bool lesson = false;
    // Comparing all the fields means that a tap leaving something extra fails as surely as one
    // leaving too little.
    bool operator==(const Intents&) const = default;
};

// Takes a snapshot of what the screens would find. For the lesson it records only that something
// is waiting, not what.
Intents intentsOf(core::ProviderContainer& c) {
    Intents i;
    i.notifications = c.read(pendingOpenNotifications);
    i.requests = c.read(pendingOpenTrainerRequests);
    i.friends = c.read(pendingOpenFriends);
    i.appointments = c.read(pendingOpenAppointments);
    i.chat = c.read(pendingOpenChatId);
    i.post = c.read(pendingOpenPostId);
    i.comment = c.read(pendingOpenCommentId);
    i.lesson = c.read(pendingOpenLessonReconfirm).has_value();
    return i;
}

// Has to cover the same providers as intentsOf(), or a value left by one tap would be counted
// against the next.
void resetIntents(core::ProviderContainer& c) {
    // The four counters share a type and can be looped over by pointer; the others hold optionals
    // and are emptied one by one.
    for (const auto* counter : {&pendingOpenNotifications, &pendingOpenTrainerRequests, &pendingOpenFriends,
                                &pendingOpenAppointments})
        c.notifier(*counter).set(0);
    c.notifier(pendingOpenChatId).set(std::nullopt);
    c.notifier(pendingOpenPostId).set(std::nullopt);
    c.notifier(pendingOpenCommentId).set(std::nullopt);
    c.notifier(pendingOpenLessonReconfirm).set(std::nullopt);
}

}  // namespace

TEST(PushRoutes, RoutesOfEachRole) {
    struct Row {
        const char* role;
        const char* home;
        // Empty where the role has no such page: staff have no community, and owners and clients
        // have no page for requests.
        std::optional<QString> community, requests;
        const char* profile;
        std::optional<QString> documents;
        const char* courses;
    };
    // The last row has an empty role, which must give the same pages as a client.
    const QList<Row> rows{
        {"owner", "/owner", QStringLiteral("/owner/community"), std::nullopt, "/owner/profile", std::nullopt, "/owner/courses"},
        {"trainer", "/trainer", QStringLiteral("/trainer/community"), QStringLiteral("/trainer/profile"), "/trainer/profile",
         std::nullopt, "/trainer/courses"},
        {"nutritionist", "/nutritionist", QStringLiteral("/nutritionist/community"), QStringLiteral("/nutritionist/schedule"),
         "/nutritionist", std::nullopt, "/nutritionist"},
        {"staff", "/staff", std::nullopt, QStringLiteral("/staff"), "/staff/settings", QStringLiteral("/staff/documents"),
         "/staff/courses"},
        {"client", "/home", QStringLiteral("/community"), std::nullopt, "/profile", std::nullopt, "/home"},
        {"", "/home", QStringLiteral("/community"), std::nullopt, "/profile", std::nullopt, "/home"},
    };
    for (const Row& r : rows) {
        const PushRoutes routes = pushRoutesFor(QString::fromLatin1(r.role));
        EXPECT_EQ(routes.home, QLatin1String(r.home)) << r.role;
        // Comparing optionals checks both whether the page exists and where it is.
        EXPECT_EQ(routes.community, r.community) << r.role;
        EXPECT_EQ(routes.requests, r.requests) << r.role;
        EXPECT_EQ(routes.profile, QLatin1String(r.profile)) << r.role;
        EXPECT_EQ(routes.documents, r.documents) << r.role;
        EXPECT_EQ(routes.courses, QLatin1String(r.courses)) << r.role;
    }
    // No role at all is also treated as a client's.
    EXPECT_EQ(pushRoutesFor(std::nullopt).home, QStringLiteral("/home"));
}

TEST_F(PushServiceTest, TappedPushesOpenThePageOfEachRole) {
    // type (+ data), then per role: where it goes and what it leaves for the screens.
    struct Expect {
        QString location;  // empty: no navigation
        Intents intents;
    };
    struct Row {
        QMap<QString, QString> data;
        // A role left out of a row is skipped for that type, so its behaviour is not pinned down
        // here.
        QMap<QString, Expect> byRole;  // username -> expectation
    };
    const QString owner = QStringLiteral("demo.owner"), trainer = QStringLiteral("demo.trainer"),
                  nutri = QStringLiteral("demo.nutri"), staff = QStringLiteral("demo.staff"),
                  client = QStringLiteral("demo.client");
    // The counters are set back to 0 before each tap, so 1 means that exactly one request to open
    // the screen was made.
    Intents bell;
    bell.notifications = 1;
    Intents chat;
    chat.chat = QStringLiteral("c-12");
    Intents post;
    post.post = QStringLiteral("p-3");
    post.comment = QStringLiteral("k-8");
    // For staff, who have no community page: the tap lands on their home, asks for the
    // notifications and still leaves the post and comment ids. A push without a type differs, as
    // it keeps no post for staff.
    Intents postAndBell = post;
    postAndBell.notifications = 1;
    Intents requests;
    requests.requests = 1;
    Intents appointments;
    appointments.appointments = 1;
    Intents friends;
    friends.friends = 1;
    Intents lesson;
    lesson.lesson = true;
    // Empty braces mean that nothing is left for the screens. The same type can differ by role:
    // appointment_confirmed raises the appointments counter for owner and client, while trainer
    // and nutritionist go straight to their requests page with nothing left behind. An unknown
    // type such as something_new falls back to the role's home and asks for the notifications.
    const QList<Row> rows{
        {{{"type", "chat_message"}, {"conversation_id", "c-12"}},
         {{owner, {"/owner", chat}}, {trainer, {"/trainer", chat}}, {nutri, {"/nutritionist", chat}}, {staff, {"/staff", chat}},
          {client, {"/home", chat}}}},
        {{{"type", "new_post"}, {"post_id", "p-3"}, {"comment_id", "k-8"}},
         {{owner, {"/owner/community", post}}, {trainer, {"/trainer/community", post}},
          {nutri, {"/nutritionist/community", post}}, {staff, {"/staff", postAndBell}}, {client, {"/community", post}}}},
        {{{"type", "appointment_payment_confirm"}},
         {{owner, {"/owner", requests}}, {trainer, {"/trainer/profile", requests}},
          {nutri, {"/nutritionist/schedule", requests}}, {staff, {"/staff", requests}}, {client, {"/home", requests}}}},
        {{{"type", "appointment_confirmed"}},
         {{owner, {"/owner", appointments}}, {trainer, {"/trainer/profile", {}}}, {nutri, {"/nutritionist/schedule", {}}},
          {staff, {"/staff", {}}}, {client, {"/home", appointments}}}},
        {{{"type", "friend_request"}},
         {{owner, {"/owner", friends}}, {staff, {"/staff", friends}}, {client, {"/home", friends}}}},
        {{{"type", "certificate_pending"}},
         {{owner, {"/owner", bell}}, {staff, {"/staff/documents", {}}}, {client, {"/home", bell}}}},
        {{{"type", "medical_cert_expiring"}},
         {{owner, {"/owner/profile", {}}}, {trainer, {"/trainer/profile", {}}}, {nutri, {"/nutritionist", {}}},
          {staff, {"/staff/settings", {}}}, {client, {"/profile", {}}}}},
        {{{"type", "course_approved"}},
         {{owner, {"/owner/courses", {}}}, {trainer, {"/trainer/courses", {}}}, {nutri, {"/nutritionist", {}}},
          {staff, {"/staff/courses", {}}}, {client, {"/home", {}}}}},
        {{{"type", "lesson_moved"}, {"lesson_id", "41"}}, {{client, {"/home", lesson}}, {trainer, {"/trainer", lesson}}}},
        {{{"type", "waitlist_spot"}}, {{client, {"/home", {}}}, {owner, {"/owner", {}}}}},
        {{{"type", "gym_invite_received"}}, {{client, {"/home", bell}}, {staff, {"/staff", bell}}}},
        {{{"type", "diet_self_change"}}, {{nutri, {"/nutritionist", bell}}}},
        {{{"type", "something_new"}}, {{client, {"/home", bell}}, {owner, {"/owner", bell}}}},
        // A credentials link of ours opens outside and navigates nowhere; another one is ignored.
        {{{"type", "send_credentials_link"}, {"link", "https://" + DeepLinkService::webHost() + "/credenziali/ab12"}},
         {{staff, {"", {}}}}},
        {{{"type", "send_credentials_link"}, {"link", "https://credenziali.example.com/ab12"}}, {{staff, {"/staff", bell}}}},
    };
    // The accounts follow one another within a single program run, so the routes must come from
    // the role signed in at the time of the tap.
    for (const QString& username : {owner, trainer, nutri, staff, client}) {
        signIn(username);
        for (const Row& row : rows) {
            const auto expected = row.byRole.constFind(username);
            if (expected == row.byRole.constEnd()) continue;
            const QString what = username + QStringLiteral(" ") + row.data.value(QStringLiteral("type"));
            // The counters add up and the navigations pile up, so both start afresh for each row.
            resetIntents(c());
            navigations.clear();
            opened.clear();
            tap(row.data);
            // The whole list is compared, so a tap that navigates twice fails even if its last
            // page is right.
            EXPECT_EQ(navigations, expected->location.isEmpty() ? QStringList{} : QStringList{expected->location})
                << what.toStdString();
            EXPECT_EQ(intentsOf(c()), expected->intents) << what.toStdString();
        }
    }
    EXPECT_EQ(opened, QStringList{});  // the last row's link was not ours
}

TEST_F(PushServiceTest, APushOfAnotherOfTheOwnersGymsParksTheTapUntilTheSwitch) {
    signIn(QStringLiteral("demo.owner"));
    // The push names g2, which the owner has but is not using. The service must therefore keep the
    // tap, ask for a switch and show the loading page instead of opening a post of the wrong gym.
    tap({{"type", "new_post"}, {"post_id", "p-77"}, {"gym_id", "g2"}, {"gym_name", "Movara Fitness Torino"}});
    EXPECT_EQ(navigations, QStringList{QStringLiteral("/loading")});
    ASSERT_TRUE(c().read(pendingGymSwitchProvider));
    EXPECT_EQ(c().read(pendingGymSwitchProvider)->id, QStringLiteral("g2"));
    EXPECT_FALSE(c().read(pendingOpenPostId));  // nothing routed yet

    // Carries out the switch and replays the parked tap; run() returns when both are done.
    const GymSwitchOutcome outcome = run(runPendingGymSwitch(c()));
    EXPECT_TRUE(outcome.switched);
    EXPECT_EQ(outcome.message, QStringLiteral("Palestra attiva: Movara Fitness Torino"));
    // After the switch the owner's user id equals the id of the gym.
    EXPECT_EQ(c().read(authProvider).user->id, QStringLiteral("g2"));
    // Replayed under the new identity.
    EXPECT_EQ(navigations, (QStringList{QStringLiteral("/loading"), QStringLiteral("/owner/community")}));
    EXPECT_EQ(c().read(pendingOpenPostId), QStringLiteral("p-77"));
    // The replay uses the tap up, so a later switch cannot open the same post again.
    EXPECT_FALSE(fcm->hasParkedTap());

    // The gym in use, and a gym that is not his, route at once.
    navigations.clear();
    // g2 is the active gym by now, so its push needs no switch. For g-elsewhere there is no gym of
    // the owner's to switch to, so that tap must not wait for one.
    tap({{"type", "friend_request"}, {"gym_id", "g2"}});
    tap({{"type", "friend_request"}, {"gym_id", "g-elsewhere"}});
    EXPECT_EQ(navigations, (QStringList{QStringLiteral("/owner"), QStringLiteral("/owner")}));

    // A parked tap does not outlive its account.
    tap({{"type", "new_post"}, {"post_id", "p-78"}, {"gym_id", "g1"}});
    // Without a parked tap here, the check after the logout would pass for no reason.
    ASSERT_TRUE(fcm->hasParkedTap());
    // If the tap were kept, the next account to sign in could be sent to a post meant for this
    // one.
    run(c().notifier(authProvider).logout());
    EXPECT_FALSE(fcm->hasParkedTap());
}

TEST_F(PushServiceTest, TapsWithoutATypeFollowTheirLinkOnlyWhenItIsOurs) {
    signIn(QStringLiteral("demo.client"));
    const QString web = DeepLinkService::webHost();
    // The backend's own host is accepted beside the web host; it is taken from the fake's address
    // without the port.
    const QString backendHost = QUrl(backend.baseUrl()).host();
    struct Case {
        QString link;
        QStringList navigations;
        QStringList opened;
        std::optional<QString> post;
    };
    // A post link is handled inside the program in both spellings, posts and post, and the id ends
    // before the query, so p-6?x=1 gives p-6. Other https links on our two hosts open outside. The
    // rest land on home: plain http, a host that merely begins with ours, other schemes and an
    // empty link. In the form with the @ sign, our host is only the user part of the URL and the
    // real host is what follows.
    const QList<Case> cases{
        {"https://" + web + "/community/posts/p-5", {"/community"}, {}, QStringLiteral("p-5")},
        {"https://" + web + "/community/post/p-6?x=1", {"/community"}, {}, QStringLiteral("p-6")},
        {"https://" + web + "/abbonamenti", {}, {"https://" + web + "/abbonamenti"}, std::nullopt},
        {"https://" + backendHost + "/ricevute/9", {}, {"https://" + backendHost + "/ricevute/9"}, std::nullopt},
        {"http://" + web + "/abbonamenti", {"/home"}, {}, std::nullopt},
        {"https://" + web + ".evil.example/x", {"/home"}, {}, std::nullopt},
        {"https://" + web + "@evil.example/x", {"/home"}, {}, std::nullopt},
        {"javascript:alert(1)", {"/home"}, {}, std::nullopt},
        {"file:///etc/passwd", {"/home"}, {}, std::nullopt},
        {"", {"/home"}, {}, std::nullopt},
    };
    for (const Case& k : cases) {
        resetIntents(c());
        navigations.clear();
        opened.clear();
        const int bell = c().read(pendingOpenNotifications);
        tap({{"link", k.link}});
        // A link is either followed inside or opened outside, so in each case one of the two lists
        // stays empty.
        EXPECT_EQ(navigations, k.navigations) << k.link.toStdString();
        EXPECT_EQ(opened, k.opened) << k.link.toStdString();
        EXPECT_EQ(c().read(pendingOpenPostId), k.post) << k.link.toStdString();
        // Landing on home asks for the notifications.
        EXPECT_EQ(c().read(pendingOpenNotifications), bell + (k.navigations == QStringList{"/home"} ? 1 : 0))
            << k.link.toStdString();
    }
}

TEST_F(PushServiceTest, ATapWithoutATypeOpensTheSignedInRolesOwnPages) {
    // A post link opens in the role's own Community, anything else over the role's home: never in the
    // client's pages for another role, and no post is kept for a role without a Community page.
    const QString post = "https://" + DeepLinkService::webHost() + "/community/posts/p-5";
    const struct Case {
        const char* user;
        const char* home;
        const char* community;  // nullptr: the role has no community page to open
    } cases[] = {{"demo.client", "/home", "/community"},
                 {"demo.owner", "/owner", "/owner/community"},
                 {"demo.trainer", "/trainer", "/trainer/community"},
                 {"demo.staff", "/staff", nullptr}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.user);
        signIn(QString::fromLatin1(k.user));
        // Each role is tried first with no data at all, then with the link to a post.
        for (const QString& link : {QString(), post}) {
            resetIntents(c());
            navigations.clear();
            const int bell = c().read(pendingOpenNotifications);
            // Without a link the map is empty, which is a different input from a link entry
            // holding an empty string.
            tap(link.isEmpty() ? QMap<QString, QString>{} : QMap<QString, QString>{{"link", link}});
            // For demo.owner with the link this is true: /owner/community, post p-5 and an
            // unchanged notification counter. For demo.staff it is false even with the link:
            // /staff, no post and the counter up by one.
            const bool toPost = !link.isEmpty() && k.community;
            EXPECT_EQ(navigations, QStringList{QString::fromLatin1(toPost ? k.community : k.home)}) << link.toStdString();
            EXPECT_EQ(c().read(pendingOpenPostId), toPost ? std::optional<QString>(QStringLiteral("p-5")) : std::nullopt);
            EXPECT_EQ(c().read(pendingOpenNotifications), bell + (toPost ? 0 : 1)) << link.toStdString();
        }
    }
}

// Four pushes arrive while signed in and two are shown. The message for the open chat c-1 and the
// data push without title or text stay silent; the message for c-2 and the moved lesson appear.
TEST_F(PushServiceTest, ForegroundPushesShowUnlessTheirChatIsOpenOrNobodyIsSignedIn) {
    signIn(QStringLiteral("demo.client"));
    // A bare object stands in for the screen that has the chat open.
    const QObject chatView;
    pushOpenChat(&chatView, QStringLiteral("c-1"));
    push().deliverForeground(FakePushMessaging::notificationPush(QStringLiteral("Marco"), QStringLiteral("ciao"),
                                                                 {{"type", "chat_message"}, {"conversation_id", "c-1"}}));
    push().deliverForeground(FakePushMessaging::dataPush({{"type", "new_message"}}));
    push().deliverForeground(FakePushMessaging::notificationPush(QStringLiteral("Marco"), QStringLiteral("ci sei?"),
                                                                 {{"type", "chat_message"}, {"conversation_id", "c-2"}}));
    push().deliverForeground(FakePushMessaging::notificationPush(QStringLiteral("Corso spostato"), QStringLiteral("Yoga alle 19"),
                                                                 {{"type", "lesson_moved"}}));
    // Notices are shown asynchronously, so the count is polled; the two silent pushes were
    // delivered among the others and would have raised it.
    ASSERT_TRUE(waitUntil([&] { return desktop().shown.size() == 2; }));
    // The notice id follows from the conversation id alone, so the test can compute it from c-2
    // without having kept anything.
    const platform::LocalNotice chat = desktop().shown.value(LocalNotificationService::stableNotificationId(QStringLiteral("c-2")));
    EXPECT_EQ(chat.title, QStringLiteral("Marco"));
    EXPECT_EQ(chat.body, QStringLiteral("ci sei?"));
    // The notice carries the push's data as JSON, which is what allows a later click to be routed.
    EXPECT_EQ(QJsonDocument::fromJson(chat.payload.toUtf8()).object().value("conversation_id"), QStringLiteral("c-2"));

    // A click on the chat notice routes like a tapped push.
    desktop().click(chat.id);
    EXPECT_EQ(c().read(pendingOpenChatId), QStringLiteral("c-2"));
    EXPECT_EQ(navigations.last(), QStringLiteral("/home"));

    // Signed out by the server: the account's pushes stop showing.
    desktop().shown.clear();
    c().notifier(authProvider)._handleUnauthorized();
    push().deliverForeground(FakePushMessaging::notificationPush(QStringLiteral("Marco"), QStringLiteral("ancora"),
                                                                 {{"type", "chat_message"}, {"conversation_id", "c-3"}}));
    // Runs queued work first, since a notice still waiting in the event queue would let the empty
    // check pass too early.
    QCoreApplication::processEvents();
    EXPECT_TRUE(desktop().shown.isEmpty());
}

TEST_F(PushServiceTest, RegistrationNamesThisPlatformAndNoLogLineCarriesTheTokenPayloadOrName) {
    // Has to be set before signing in, because the device is registered in the course of the
    // sign-in.
    push().token = kPushToken;
    // Capturing starts before the sign-in, so the log lines of the registration are covered as
    // well.
    testsupport::LogCapture logs;
    signIn(QStringLiteral("demo.client"));
    // Checked without waiting: the registration has been sent by the time signIn() returns.
    // Exactly one is required, which also makes the search below unambiguous.
    ASSERT_EQ(requestsTo(QStringLiteral("POST"), QStringLiteral("/api/notifications/register-device")), 1);
    fake::RecordedRequest registration;
    for (const fake::RecordedRequest& r : backend.requests())
        if (r.path == QLatin1String("/api/notifications/register-device")) registration = r;
    EXPECT_EQ(registration.jsonObject().value("token").toString(), kPushToken);
    // Compared with the platform's own function, so the check holds on every system; on Linux the
    // name itself is pinned too.
    EXPECT_EQ(registration.jsonObject().value("platform").toString(), platform::devicePlatformName());
#if defined(Q_OS_LINUX)
    EXPECT_EQ(platform::devicePlatformName(), QStringLiteral("linux"));
#endif

    // A new token is registered at once.
    push().refreshToken(kPushToken + QStringLiteral("-2"));
    ASSERT_TRUE(waitUntil([&] { return requestsTo(QStringLiteral("POST"), QStringLiteral("/api/notifications/register-device")) == 2; }));

    // The private words enter by three routes: a foreground push with text and data, a tapped push
    // with data, and a notice payload. Each route has its own chance to log what it was given.
    push().deliverForeground(FakePushMessaging::notificationPush(QStringLiteral("giulia.rossi ti ha scritto"), QStringLiteral("segreto"),
                                                                 {{"type", "chat_message"}, {"conversation_id", "c-4"}, {"sender", "giulia.rossi"}}));
    tap({{"type", "new_post"}, {"post_id", "p-1"}, {"username", "giulia.rossi"}});
    // The payload is not valid JSON, so this goes through the parse failure, where quoting the raw
    // text in a log line would give the name away.
    fcm->handleLocalNotificationPayload(QStringLiteral("{not json giulia.rossi"));

    // Signing out removes this computer's token from the backend, with the session's token.
    run(c().notifier(authProvider).logout());
    ASSERT_EQ(requestsTo(QStringLiteral("DELETE"), QStringLiteral("/api/notifications/unregister-device")), 1);

    const QString all = logs.joined();
    // On failure the whole log is printed, which shows the line that carried the text.
    EXPECT_FALSE(all.contains(kPushToken.left(20))) << all.toStdString();
    EXPECT_FALSE(all.contains(QStringLiteral("giulia"))) << all.toStdString();
    EXPECT_FALSE(all.contains(QStringLiteral("segreto"))) << all.toStdString();
    EXPECT_FALSE(all.contains(QStringLiteral("demo.client"))) << all.toStdString();
}

TEST_F(PushServiceTest, AServerSignOutAlsoRemovesTheRegistration) {
    push().token = kPushToken;
    signIn(QStringLiteral("demo.client"));
    // Only the backend knows of this at first; the program stays signed in until a request is
    // refused.
    backend.gym().revokeToken(c().read(authProvider).user->token);
    // The refused request throws to its caller and, as a side effect, signs the account out. The
    // next check relies on the state having changed by the time run() returns.
    EXPECT_ANY_THROW(run(c().read(apiClientProvider)->get(QStringLiteral("/api/client/data"))));
    ASSERT_EQ(c().read(authProvider).status, AuthStatus::unauthenticated);
    // Nobody waits for the removal on this path, unlike logout(), after which it can be checked at
    // once, so it has to be polled for.
    ASSERT_TRUE(waitUntil([&] { return requestsTo(QStringLiteral("DELETE"), QStringLiteral("/api/notifications/unregister-device")) == 1; }));
}

TEST_F(PushServiceTest, ADeniedPermissionIsAskedAgainWithoutSecondListeners) {
    push().token = kPushToken;
    // Set before signing in, since that is when the permission is asked for.
    push().permission = platform::PushPermission::denied;
    signIn(QStringLiteral("demo.client"));
    EXPECT_EQ(push().permissionRequests, 1);
    // The service must stay not set up after a refusal; otherwise the next sign-in would have no
    // reason to ask again.
    EXPECT_FALSE(fcm->isSetUp());
    EXPECT_EQ(requestsTo(QStringLiteral("POST"), QStringLiteral("/api/notifications/register-device")), 0);
    // Signing out without a registration sends nothing.
    run(c().notifier(authProvider).logout());
    EXPECT_EQ(requestsTo(QStringLiteral("DELETE"), QStringLiteral("/api/notifications/unregister-device")), 0);

    push().permission = platform::PushPermission::authorized;
    signIn(QStringLiteral("demo.client"));
    // The count runs on across both sign-ins: one request that was denied and one that was
    // granted.
    EXPECT_EQ(push().permissionRequests, 2);
    EXPECT_TRUE(fcm->isSetUp());
    // Still 1 in total, as the refused sign-in registered nothing.
    EXPECT_EQ(requestsTo(QStringLiteral("POST"), QStringLiteral("/api/notifications/register-device")), 1);
    // One tap must give one navigation and a counter of 1. A second listener left over from the
    // first sign-in would handle the tap twice and give two of each.
    tap({{"type", "friend_request"}});
    EXPECT_EQ(navigations, QStringList{QStringLiteral("/home")});
    EXPECT_EQ(c().read(pendingOpenFriends), 1);
}
