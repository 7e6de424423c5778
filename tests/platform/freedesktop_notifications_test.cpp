// Local notifications on the session bus, shown by a notification service of
// our own (the test runs inside a private session bus, see scripts/test).
#include "platform/freedesktop_notifications.h"

#include "core/clock.h"
#include "services/local_notification_service.h"
#include "support/fake_notification_server.h"
#include "support/test_util.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <gtest/gtest.h>

using testsupport::run;
using testsupport::waitUntil;

namespace {

// The process id keeps test processes that share one bus from claiming the same name, while calls
// with the same word inside one process agree: "Later" in process 4321 gives
// org.movara.test.Later.p4321. The "p" is needed because no part of a well-known bus name may
// begin with a digit.
QString uniqueName(const char* what) {
    return QStringLiteral("org.movara.test.%1.p%2").arg(QString::fromLatin1(what)).arg(QCoreApplication::applicationPid());
}

// Each test gets a fake server that owns a bus name, a notification centre that sends to that
// name, and the app's service on top of the centre. Both ends live in this process but talk
// through the real bus, so effects seen on the server or through its signals may need waitUntil.
class FreedesktopNotificationsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip here also keeps the test body from running. TearDown still runs, and resetting
        // the empty pointers does nothing.
        if (!QDBusConnection::sessionBus().isConnected()) GTEST_SKIP() << "no session bus (run under scripts/with-keyring)";
        server = std::make_unique<testsupport::FakeNotificationServer>(uniqueName("Notifications"));
        // Without the name, calls would go to nobody and the tests would fail for a misleading
        // reason, so the set-up stops here.
        ASSERT_TRUE(server->isRegistered());
        center = std::make_unique<platform::FreedesktopNotifications>(QDBusConnection::sessionBus(),
                                                                       uniqueName("Notifications"), &clock);
        service = std::make_unique<LocalNotificationService>(center.get(), nullptr, &clock);
        run(service->init());
    }
    void TearDown() override {
        // The service was given a raw pointer to the centre, so it goes first; the server goes
        // last, so that its name is still owned while the other two shut down.
        service.reset();
        center.reset();
        server.reset();
    }

    // A call to the service on the program's connection, answered: whatever
    // the program sent the service before it has been handled (the bus keeps
    // the order of one sender's messages).
    bool serviceCaughtUp() {
        QDBusMessage ping = QDBusMessage::createMethodCall(uniqueName("Notifications"), QString::fromLatin1(platform::FreedesktopNotifications::kPath),
                                                           QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("GetServerInformation"));
        const QDBusPendingCall pending = QDBusConnection::sessionBus().asyncCall(ping);
        // An error reply also finishes the call, so the type is checked as well: true means that
        // the service really answered, false a timeout or an error.
        return waitUntil([&] { return pending.isFinished(); }) && pending.reply().type() == QDBusMessage::ReplyMessage;
    }

    // Declared first and so destroyed last: the centre and the service both keep its address.
    core::VirtualClock clock;
    std::unique_ptr<testsupport::FakeNotificationServer> server;
    std::unique_ptr<platform::FreedesktopNotifications> center;
    std::unique_ptr<LocalNotificationService> service;
};

}  // namespace

TEST(FreedesktopNotificationsDefaults, TheProgramTalksToTheDesktopsService) {
    EXPECT_STREQ(platform::FreedesktopNotifications::kService, "org.freedesktop.Notifications");
    EXPECT_STREQ(platform::FreedesktopNotifications::kPath, "/org/freedesktop/Notifications");
}

// Follows the replacement rule through its states: the first message of a conversation makes a
// notification, the next one replaces it, another conversation gets its own, and a closed one is
// forgotten.
TEST_F(FreedesktopNotificationsTest, AConversationKeepsOneNotificationOnTheDesktop) {
    run(service->showChatMessage("c-11", "Marco Bianchi", "Ottimo lavoro oggi", R"({"type":"chat_message"})"));
    ASSERT_EQ(server->live.size(), 1);
    const uint first = server->live.firstKey();
    const auto notice = server->live.value(first);
    EXPECT_EQ(notice.appName, QStringLiteral("Movara"));
    EXPECT_EQ(notice.summary, QStringLiteral("Marco Bianchi"));
    // Actions travel as a flat list of key and label pairs; "default" is the key the desktop sends
    // back when the notification itself is clicked.
    EXPECT_EQ(notice.actions, (QStringList{"default", "Open"}));
    EXPECT_EQ(notice.hints.value("desktop-entry").toString(), QStringLiteral("movara"));
    // In the notification protocol a replaced id of 0 asks for a new notification.
    EXPECT_EQ(notice.replacesId, 0u);

    run(service->showChatMessage("c-11", "Marco Bianchi", "Domani scarico!", "{}"));
    ASSERT_EQ(server->live.size(), 1);
    EXPECT_EQ(server->notifyCalls.last().replacesId, first);
    EXPECT_EQ(server->live.value(first).body, QStringLiteral("Domani scarico!"));

    run(service->showChatMessage("c-12", "Francesca Ferrari", "Piano aggiornato", "{}"));
    EXPECT_EQ(server->live.size(), 2);

    run(service->cancelConversation("c-11"));
    // The close may still be on its way when cancelConversation returns, so the server's record is
    // waited for before it is compared.
    ASSERT_TRUE(waitUntil([&] { return !server->closeCalls.isEmpty(); }));
    EXPECT_EQ(server->closeCalls, QList<uint>{first});
    EXPECT_EQ(server->live.size(), 1);
    // The centre maps the app's own stable id to the id the server gave out, and answers 0 once
    // there is no such notification.
    EXPECT_EQ(center->serviceIdOf(LocalNotificationService::stableNotificationId("c-11")), 0u);

    // Closed by the desktop (expired): the next message is a new notification.
    const qint64 other = LocalNotificationService::stableNotificationId("c-12");
    const uint otherServiceId = center->serviceIdOf(other);
    server->closeFromService(otherServiceId);
    // The closing is told by a signal. The next message must wait until the centre has handled it,
    // or it could still name the old id as the one to replace.
    ASSERT_TRUE(waitUntil([&] { return center->serviceIdOf(other) == 0; }));
    run(service->showChatMessage("c-12", "Francesca Ferrari", "Ancora io", "{}"));
    EXPECT_EQ(server->notifyCalls.last().replacesId, 0u);
}

// A chat message reaches the desktop as written: a service that draws markup
// in bodies gets it escaped (no link, no picture, no bold), one that does not
// gets it as it is; the title (a name) is plain text for every service.
TEST_F(FreedesktopNotificationsTest, AMessageIsShownAsWrittenWhateverMarkupTheServiceDraws) {
    const QString name = QStringLiteral("<b>Anna</b>");
    const QString message = QStringLiteral("Guarda <a href=\"http://x.example/\">qui</a> & <img src=\"file:///etc/hostname\">");
    // The ampersand, the angle brackets and the double quotes are all replaced, so <a becomes
    // &lt;a and the lone & becomes &amp;.
    const QString escaped =
        QStringLiteral("Guarda &lt;a href=&quot;http://x.example/&quot;&gt;qui&lt;/a&gt; &amp; &lt;img src=&quot;file:///etc/hostname&quot;&gt;");
    struct Case {
        const char* what;
        bool markup;
        QString body;
    } cases[] = {{"a service that draws markup", true, escaped}, {"a service of plain bodies", false, message}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The centre keeps the capabilities it was told, so each case needs a new one; the service
        // that points to it is dropped first. The server stays, and only its records are cleared.
        service.reset();
        center.reset();
        server->notifyCalls.clear();
        server->capabilityCalls = 0;
        server->capabilities = {QStringLiteral("actions"), QStringLiteral("body")};
        if (c.markup) server->capabilities.append(QStringLiteral("body-markup"));
        center = std::make_unique<platform::FreedesktopNotifications>(QDBusConnection::sessionBus(), uniqueName("Notifications"), &clock);
        service = std::make_unique<LocalNotificationService>(center.get(), nullptr, &clock);
        run(service->init());
        run(service->showChatMessage("c-11", name, message, "{}"));
        run(service->showChatMessage("c-12", name, message, "{}"));  // the answer is kept: asked once
        ASSERT_EQ(server->notifyCalls.size(), 2);
        EXPECT_EQ(server->capabilityCalls, 1);
        for (const auto& n : server->notifyCalls) {
            // The name carries <b> on purpose: it must arrive unescaped even in the case where the
            // body is escaped.
            EXPECT_EQ(n.summary, name);
            EXPECT_EQ(n.body, c.body);
        }
    }
}

// The second message starts before the first has been answered, when the centre may not know yet
// which server id it would have to replace. One live notification with the later text must still
// be the result.
TEST_F(FreedesktopNotificationsTest, TwoMessagesInFlightStillLeaveOneNotification) {
    testsupport::Pending<bool> a, b;
    // A lambda coroutine reads its captures from the closure object, not from its own frame, so
    // the closure has to be a named local that is still there when the coroutines resume. The body
    // pointers refer to string literals, which last for the whole run.
    auto showing = [this](const char* body) -> QCoro::Task<bool> {
        co_await service->showChatMessage("c-11", "Marco", body, "{}");
        co_return true;
    };
    testsupport::start(showing("uno"), a);
    testsupport::start(showing("due"), b);
    // Both tasks must be done as well as one notification live: the count alone is already 1 after
    // the first message.
    ASSERT_TRUE(waitUntil([&] { return a.done && b.done && server->live.size() == 1; }));
    EXPECT_EQ(server->live.first().body, QStringLiteral("due"));
}

TEST_F(FreedesktopNotificationsTest, AClickReachesTheTapHandlerWithItsPayload) {
    QStringList taps;
    service->setTapHandler([&taps](const QString& payload) { taps.append(payload); });
    const QString payload = R"({"type":"chat_message","conversation_id":"c-11"})";
    run(service->showChatMessage("c-11", "Marco", "Ciao", payload));
    const uint id = server->live.firstKey();
    server->invokeAction(id, QStringLiteral("other"));
    server->invokeAction(id + 100);  // not one of ours
    server->invokeAction(id);
    // The desktop's signals come in the order it sent them: the two others came first.
    ASSERT_TRUE(waitUntil([&] { return !taps.isEmpty(); }));
    // Comparing the whole list proves that neither the unknown action nor the unknown id called
    // the handler, and that the real click did so once.
    EXPECT_EQ(taps, QStringList{payload});
}

TEST_F(FreedesktopNotificationsTest, TheRestFinishWaitsOnTheClock) {
    // 60 seconds are 60000 ms on the virtual clock, so advancing by 59999 stops just short of the
    // due time and the last 1 ms fires the timer. No real time has to pass.
    run(service->scheduleRestComplete(clock.now().addSecs(60), "Squat"));
    clock.advance(59999);
    // Its timer has not fired (due in 1 ms), and the service got nothing.
    EXPECT_EQ(clock.nextDueIn(), 1);
    // An empty list proves nothing while a call could still be under way; after this answer,
    // anything sent earlier would have been recorded.
    ASSERT_TRUE(serviceCaughtUp());
    EXPECT_TRUE(server->notifyCalls.isEmpty());
    EXPECT_TRUE(server->live.isEmpty());
    clock.advance(1);
    ASSERT_TRUE(waitUntil([&] { return server->live.size() == 1; }));
    EXPECT_EQ(server->live.first().summary, QStringLiteral("Riposo completato!"));

    // Cancelled as soon as it shows (the service may still be answering): it goes.
    run(service->cancelScheduledRestComplete());
    ASSERT_TRUE(waitUntil([&] { return server->live.isEmpty(); }));
    // Cancelled before it is due: it never shows.
    const qsizetype shown = server->notifyCalls.size();
    run(service->scheduleRestComplete(clock.now().addSecs(30), "Stacco"));
    run(service->cancelScheduledRestComplete());
    EXPECT_EQ(clock.pendingTimers(), 0) << "its timer went with it";
    // 60 seconds go well past the 30 of the cancelled timer, so a timer left behind would have
    // fired by now.
    clock.advance(60000);
    ASSERT_TRUE(serviceCaughtUp());
    EXPECT_EQ(server->notifyCalls.size(), shown);
    EXPECT_TRUE(server->live.isEmpty());
}

// Covers two ways of having no desktop service: a bus on which nobody owns the name, and no bus
// connection. In both, callers see no exception and the log gets one line however many calls
// follow.
TEST(FreedesktopNotificationsAbsent, ADesktopWithoutTheServiceLogsOnceAndGoesOn) {
    if (!QDBusConnection::sessionBus().isConnected()) GTEST_SKIP() << "no session bus";
    core::VirtualClock clock;
    platform::FreedesktopNotifications center(QDBusConnection::sessionBus(), uniqueName("Nobody"), &clock);
    LocalNotificationService service(&center, nullptr, &clock);
    testsupport::LogCapture logs;
    run(service.init());
    EXPECT_NO_THROW(run(service.showChatMessage("c-1", "Marco", "Ciao", "{}")));
    EXPECT_NO_THROW(run(service.show("Promo", "Corsi", "{}")));
    EXPECT_NO_THROW(run(service.cancelConversation("c-1")));
    EXPECT_TRUE(center.isOff());
    EXPECT_EQ(logs.linesContaining("[LocalNotif] desktop notifications are off: ").size(), 1) << logs.joined().toStdString();

    // No bus at all: the same single line.
    testsupport::LogCapture noBusLogs;
    // Naming a connection that was never opened gives a QDBusConnection that is not connected,
    // which stands for a missing bus even where the tests do have one.
    platform::FreedesktopNotifications offline(QDBusConnection(QStringLiteral("movara-no-such-connection")),
                                               uniqueName("Notifications"), &clock);
    run(offline.initialize(QStringLiteral("Open")));
    run(offline.show(platform::LocalNotice{}));
    EXPECT_EQ(noBusLogs.linesContaining("desktop notifications are off: no session bus").size(), 1);
}

// The process's centre is made at start: it must not join the session bus
// there (that, or starting a bus where none runs, held the first window back).
TEST(FreedesktopNotificationsJoinLater, TheBusIsJoinedAtTheFirstNoticeAndTapsAreHeardFromThen) {
    if (!QDBusConnection::sessionBus().isConnected()) GTEST_SKIP() << "no session bus";
    EXPECT_NO_THROW(run(platform::notificationCenter().initialize(QStringLiteral("Open"))));
    // The cast yields null if the process uses another kind of centre, hence the check before it
    // is used.
    auto* processCentre = qobject_cast<platform::FreedesktopNotifications*>(&platform::notificationCenter());
    ASSERT_NE(processCentre, nullptr);
    // Holds only as long as nothing earlier in this process has shown a notice through the shared
    // centre.
    EXPECT_FALSE(processCentre->hasJoinedBus());

    testsupport::FakeNotificationServer server(uniqueName("Later"));
    ASSERT_TRUE(server.isRegistered());
    core::VirtualClock clock;
    int joins = 0;
    // This constructor takes a function that supplies the connection instead of a connection, so
    // the counter shows exactly when the centre asks for the bus.
    platform::FreedesktopNotifications centre(
        [&joins] {
            ++joins;
            return QDBusConnection::sessionBus();
        },
        uniqueName("Later"), &clock);
    LocalNotificationService service(&centre, nullptr, &clock);
    QStringList taps;
    service.setTapHandler([&taps](const QString& payload) { taps.append(payload); });
    run(service.init());
    EXPECT_EQ(joins, 0);
    EXPECT_FALSE(centre.hasJoinedBus());
    // The service counts as initialised although no bus was touched: joining is not part of init.
    EXPECT_TRUE(service.isInitialized());

    const QString payload = R"({"type":"chat_message","conversation_id":"c-21"})";
    run(service.showChatMessage("c-21", "Giulia Romano", "A domani in sala", payload));
    EXPECT_EQ(joins, 1);
    EXPECT_TRUE(centre.hasJoinedBus());
    ASSERT_EQ(server.live.size(), 1);
    run(service.showChatMessage("c-21", "Giulia Romano", "Porta le scarpe", payload));
    // The connection of the first notice is reused, and so is its notification: the second message
    // replaces the first.
    EXPECT_EQ(joins, 1);
    EXPECT_EQ(server.live.size(), 1);
    server.invokeAction(server.live.firstKey());
    ASSERT_TRUE(waitUntil([&] { return !taps.isEmpty(); }));
    // The tap handler was set before the bus was joined, and it still gets clicks on notices shown
    // after the join.
    EXPECT_EQ(taps, QStringList{payload});
}

TEST(FreedesktopNotificationsJoinLater, NoBusAtTheFirstNoticeLogsOnceAndGoesOn) {
    core::VirtualClock clock;
    int joins = 0;
    platform::FreedesktopNotifications centre(
        [&joins] {
            ++joins;
            return QDBusConnection(QStringLiteral("movara-no-such-connection"));
        },
        uniqueName("Notifications"), &clock);
    testsupport::LogCapture logs;
    run(centre.initialize(QStringLiteral("Open")));
    // A missing bus stays unnoticed, and so unlogged, until there is a notice to show.
    EXPECT_TRUE(logs.linesContaining("desktop notifications are off").isEmpty());
    run(centre.show(platform::LocalNotice{}));
    run(centre.show(platform::LocalNotice{}));
    // A failed join is final: the second notice neither asks for the connection again nor logs
    // again.
    EXPECT_EQ(joins, 1);
    EXPECT_TRUE(centre.isOff());
    EXPECT_EQ(logs.linesContaining("desktop notifications are off: no session bus").size(), 1);
}
