// Local notifications over a fake desktop facility.
#include "services/local_notification_service.h"

#include "core/clock.h"
#include "core/prefs.h"
#include "l10n/app_lang.h"
#include "support/fake_notification_center.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

using testsupport::run;

namespace {

// Gives each test a service that is already initialised, over a fake facility, a fresh prefs file
// and a clock that stands still until a test moves it. A test about the time before init()
// therefore has to build a service of its own.
class LocalNotificationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The ini file sits in a directory made for this run, so pending chat lines written by one
        // test cannot turn up in the next.
        prefs = std::make_unique<core::Prefs>(testsupport::freshDir(QStringLiteral("notif")) + QStringLiteral("/p.ini"));
        service = std::make_unique<LocalNotificationService>(&center, prefs.get(), &clock);
        run(service->init());
    }

    // The service holds raw pointers to the three members declared above it. Members are destroyed
    // in reverse order, so keep service last or it would outlive what it points to.
    testsupport::FakeNotificationCenter center;
    core::VirtualClock clock;
    std::unique_ptr<core::Prefs> prefs;
    std::unique_ptr<LocalNotificationService> service;
};

}  // namespace

// The expected numbers pin the hash, so an id stays the same from one run to the next. FNV-1a of
// "a" in 32 bits is 3826002220; without its top bit, 2147483648, that leaves 1678518572.
TEST(LocalNotificationIds, StableIdsAreThirtyOneBitFnv) {
    EXPECT_EQ(LocalNotificationService::stableNotificationId(QStringLiteral("a")), 1678518572);
    EXPECT_EQ(LocalNotificationService::stableNotificationId(QStringLiteral("chat")), 575404459);
    // An empty id gives the FNV starting value unchanged, which is above 2147483647. The range
    // check below therefore runs over non-empty ids.
    EXPECT_EQ(LocalNotificationService::stableNotificationId(QString()), 2166136261LL);
    // The ids cover plain ASCII, a UUID, an emoji outside the basic plane and a long run of
    // U+FFFF, so both the text encoding and the sign of the result are exercised.
    for (const QString& id : {QStringLiteral("c-11"), QStringLiteral("3f6c1d2a-8b4e-4c7a-9e21-5a0d7b9c1e01"),
                              QStringLiteral("gruppo 🏋️ sala pesi"), QString(QChar(0xffff)).repeated(40)}) {
        const qint64 n = LocalNotificationService::stableNotificationId(id);
        EXPECT_EQ(n, LocalNotificationService::stableNotificationId(id));
        EXPECT_GE(n, 0);
        EXPECT_LE(n, 2147483647);
    }
}

// Id 0 is also removed when a conversation is opened, as the cancelConversation test shows, so a
// notice that got 0 from the clock would vanish with an unrelated chat.
TEST(LocalNotificationIds, ClockIdsStayOutOfTheFixedIds) {
    // 0 and 99999 would be the plain milliseconds modulo 100000; neither may come out.
    for (const qint64 ms : {0LL, 99999LL, 100000LL, 199999LL, 1767225600000LL, 1767225699999LL, -5LL}) {
        // The inputs sit on both sides of the 100000 boundary, and -5 checks that a negative
        // remainder does not leak out as an id below 1.
        const int id = LocalNotificationService::clockNotificationId(ms);
        EXPECT_GE(id, 1) << ms;
        EXPECT_LE(id, 99998) << ms;
        EXPECT_NE(id, LocalNotificationService::kRestTimerId);
    }
    // The same millisecond gives the same id, and so does one a full cycle later.
    EXPECT_EQ(LocalNotificationService::clockNotificationId(1767225600123),
              LocalNotificationService::clockNotificationId(1767225600123 + 99998));
    // There are 99998 ids from 1 to 99998, so neighbouring milliseconds differ and an id comes
    // round again after 99998 ms, a little under 100 seconds.
    EXPECT_NE(LocalNotificationService::clockNotificationId(1767225600123),
              LocalNotificationService::clockNotificationId(1767225600124));
}

// The notification id is the hash of the conversation id, so a second message to c-11 lands on the
// same id and replaces the first.
TEST_F(LocalNotificationTest, OneNotificationPerConversationReplacedByTheNext) {
    run(service->showChatMessage("c-11", "Marco Bianchi", "Ottimo lavoro oggi", R"({"type":"chat_message"})"));
    run(service->showChatMessage("c-11", "Marco Bianchi", "Domani scarico!", R"({"type":"chat_message"})"));
    run(service->showChatMessage("c-12", "Francesca Ferrari", "Piano aggiornato", "{}"));
    // A message without a conversation id is dropped. Of the four calls two notifications remain:
    // the latest for c-11 and the one for c-12.
    run(service->showChatMessage("", "Nessuno", "niente", "{}"));
    ASSERT_EQ(center.shown.size(), 2);
    const qint64 first = LocalNotificationService::stableNotificationId("c-11");
    EXPECT_EQ(center.shown.value(first).body, QStringLiteral("Domani scarico!"));
    EXPECT_EQ(center.shown.value(first).channelId, QStringLiteral("movara_general_v2"));
    EXPECT_EQ(center.shown.value(LocalNotificationService::stableNotificationId("c-12")).title,
              QStringLiteral("Francesca Ferrari"));

    // Opening the chat removes its notification and notification 0, and the pending lines.
    prefs->setString(QStringLiteral("notif_chat_msgs_c-11"), QStringLiteral("[\"Ottimo\"]"));
    prefs->setString(QStringLiteral("notif_chat_msgs_c-12"), QStringLiteral("[\"Piano\"]"));
    // Puts something under id 0, so that the check after cancelConversation() proves a removal and
    // not just an absence.
    run(service->show("Promo", "Nuovi corsi", "{}", 0));
    run(service->cancelConversation("c-11"));
    EXPECT_FALSE(center.shown.contains(first));
    EXPECT_FALSE(center.shown.contains(0));
    EXPECT_TRUE(center.shown.contains(LocalNotificationService::stableNotificationId("c-12")));
    EXPECT_FALSE(prefs->contains(QStringLiteral("notif_chat_msgs_c-11")));
    EXPECT_TRUE(prefs->contains(QStringLiteral("notif_chat_msgs_c-12")));

    // A facility that refuses the cancel changes nothing for the caller.
    center.failNext(QStringLiteral("cancel"));
    EXPECT_NO_THROW(run(service->cancelConversation("c-12")));
}

// The virtual clock does not move by itself, so the test can work out the id that show() picks,
// and two calls without advance() between them share it.
TEST_F(LocalNotificationTest, NoticesWithoutAnIdTakeTheClocksAndRestNoticesTheirOwn) {
    run(service->show("Allenamento", "Hai un nuovo workout", R"({"type":"workout_assigned"})"));
    ASSERT_EQ(center.shown.size(), 1);
    const qint64 id = center.shown.firstKey();
    EXPECT_EQ(id, LocalNotificationService::clockNotificationId(clock.nowMs()));
    // The same millisecond replaces it; another one adds a second.
    run(service->show("Allenamento", "Aggiornato", "{}"));
    EXPECT_EQ(center.shown.size(), 1);
    clock.advance(1);
    run(service->show("Corso", "Pilates domani", "{}"));
    EXPECT_EQ(center.shown.size(), 2);

    run(service->showRestTimer(clock.now().addSecs(90), "Panca piana"));
    run(service->showRestComplete("Panca piana"));
    const platform::LocalNotice countdown = center.shown.value(LocalNotificationService::kRestTimerId);
    EXPECT_EQ(countdown.title, QStringLiteral("Riposo in corso"));
    EXPECT_EQ(countdown.body, QStringLiteral("Prossima serie di Panca piana"));
    EXPECT_EQ(countdown.channelId, QStringLiteral("kalvo_rest_timer_v2"));
    EXPECT_EQ(countdown.channelName, QStringLiteral("Timer Riposo"));
    const platform::LocalNotice done = center.shown.value(LocalNotificationService::kRestCompleteId);
    EXPECT_EQ(done.title, QStringLiteral("Riposo completato!"));
    EXPECT_EQ(done.body, QStringLiteral("Continua con Panca piana"));
    EXPECT_EQ(done.channelId, QStringLiteral("movara_rest_done_v1"));
    // Two notices with clock ids plus the countdown and the finished notice, whose fixed ids
    // differ from each other and from the clock's.
    EXPECT_EQ(center.shown.size(), 4);

    run(service->cancelRestTimer());
    // The finished notice was already on screen, not just scheduled, and it goes too: the two
    // cancels take the count from 4 back to 2.
    run(service->cancelScheduledRestComplete());
    EXPECT_EQ(center.shown.size(), 2);

    {  // English for a client who chose it.
        testsupport::ScopedLanguage english(QStringLiteral("client"), QStringLiteral("en"));
        // An invalid end time still shows the notice. The language object lives in this block, and
        // the texts follow the language at the time of the call.
        run(service->showRestTimer(QDateTime(), "Squat"));
        EXPECT_EQ(center.shown.value(LocalNotificationService::kRestTimerId).title, QStringLiteral("Resting"));
        EXPECT_EQ(center.shown.value(LocalNotificationService::kRestTimerId).body, QStringLiteral("Next set of Squat"));
    }
}

// One refusal is absorbed by the retry; two in a row use up both attempts, and the caller still
// sees no exception, only a log line.
TEST_F(LocalNotificationTest, ScheduledRestFinishIsRetriedOnceAndFailuresAreLogged) {
    testsupport::LogCapture logs;
    const QDateTime at = clock.now().addSecs(60);
    center.failNext(QStringLiteral("schedule"));
    run(service->scheduleRestComplete(at, "Squat"));
    // The retry keeps the id and the time asked for, so the failed first attempt leaves no second
    // entry.
    ASSERT_EQ(center.scheduled.size(), 1);
    EXPECT_EQ(center.scheduled.value(LocalNotificationService::kRestCompleteId).second, at);
    EXPECT_EQ(logs.linesContaining("[LocalNotif] inexact schedule failed, retrying: ").size(), 1);
    EXPECT_TRUE(logs.linesContaining("also failed").isEmpty());

    center.scheduled.clear();
    center.failNext(QStringLiteral("schedule"), 2);
    EXPECT_NO_THROW(run(service->scheduleRestComplete(at, "Squat")));
    EXPECT_TRUE(center.scheduled.isEmpty());
    EXPECT_EQ(logs.linesContaining("[LocalNotif] inexact schedule also failed: ").size(), 1);

    center.failNext(QStringLiteral("show"));
    EXPECT_NO_THROW(run(service->showRestComplete("Squat")));
    EXPECT_EQ(logs.linesContaining("[LocalNotif] showRestComplete failed: ").size(), 1);

    // The other calls hand their failure to the caller.
    center.failNext(QStringLiteral("show"));
    EXPECT_THROW(run(service->show("t", "b", "{}")), std::runtime_error);

    EXPECT_TRUE(service->drainWorkoutLogs().isEmpty());
    const QStringList before = center.calls;
    service->startWorkoutLive(QJsonObject{{"title", "Gambe"}});
    service->cancelWorkoutLive();
    // The workout calls must not reach the facility at all, so the whole call list is compared and
    // not just what is shown.
    EXPECT_EQ(center.calls, before);
}

// Calls made before init() are swallowed without an error and leave no trace in the facility.
TEST_F(LocalNotificationTest, NothingHappensBeforeInitAndAFailedInitLeavesItOff) {
    testsupport::FakeNotificationCenter other;
    LocalNotificationService fresh(&other, prefs.get(), &clock);
    run(fresh.show("t", "b", "{}"));
    run(fresh.showChatMessage("c-1", "t", "b", "{}"));
    run(fresh.scheduleRestComplete(clock.now(), "Squat"));
    EXPECT_TRUE(other.calls.isEmpty());

    other.failNext(QStringLiteral("initialize"));
    EXPECT_THROW(run(fresh.init()), std::runtime_error);
    EXPECT_FALSE(fresh.isInitialized());
    run(fresh.init());  // only the first call does anything
    // The refusal was set for one call, so a second real attempt would have succeeded and counted
    // 1. Zero shows that init() spends its single attempt even when it throws.
    EXPECT_EQ(other.initializeCount, 0);
    run(fresh.show("t", "b", "{}"));
    EXPECT_TRUE(other.shown.isEmpty());
}

TEST_F(LocalNotificationTest, AClickHandsThePayloadToTheTapHandler) {
    EXPECT_EQ(center.defaultAction, QStringLiteral("Open"));
    QStringList taps;
    // The handler is set after init() has run in SetUp(), so clicks must reach a handler that
    // arrives late.
    service->setTapHandler([&taps](const QString& payload) { taps.append(payload); });
    run(service->showChatMessage("c-11", "Marco", "Ciao", R"({"type":"chat_message","conversation_id":"c-11"})"));
    center.click(LocalNotificationService::stableNotificationId("c-11"));
    // The payload comes back character for character, so whoever handles the tap can parse the
    // same JSON that was sent.
    EXPECT_EQ(taps, QStringList{R"({"type":"chat_message","conversation_id":"c-11"})"});
}
