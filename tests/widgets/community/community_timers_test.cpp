// The community's timed views on the program's virtual clock: an event card
// counts down every 15 s, then every second in its last ten minutes
// (redrawing only its badge), locks and hands its post to the unpin handler
// when the start passes, and a pinned event already over leaves the real
// feed's pinned block after the first frame; a challenge never counts. A
// promotion's time left and a pinned tile's move every 60 s; the showcase's
// gym header names its members and trainers.

#include "widgets/community/community_widgets_fixture.h"

#include "providers/community_providers.h"
#include "widgets/app_anim.h"
#include "widgets/community/event_card.h"
#include "widgets/community/pinned_showcase.h"
#include "widgets/community/post_card.h"
#include "widgets/community/promo_card.h"
#include "config/window_metrics.h"
#include "core/wall_clock.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

using testsupport::waitUntil;

namespace {

// Drives event cards, promotion cards, the pinned showcase and the join confirmation by moving the
// fixture's virtual clock and then reading what they show. eventIn() places an event relative to
// that clock, and advance() moves it and runs pending events, so a timer's effect is in place
// before the next expectation. The steps inside a test build on each other: how much time is left
// at one check decides how far the clock must move for the next. The feed test also goes through
// the provider, where a card placed on the window changes the order of the posts.
class CommunityTimersTest : public testsupport::CommunityWidgetsTest {
protected:
    // An event post starting `seconds` from now (local time, whole seconds).
    static QJsonObject eventIn(qint64 seconds, const char* id = "ev-1", bool pinned = false) {
        // HH:mm:ss below drops the milliseconds. With the clock at 12:00:00.400, a start asked for
        // in 605 s would be written as 12:10:05 and lie 604.6 s away, so tests that count exact
        // seconds first bring the clock to a whole second.
        const QDateTime start = core::currentDateTime().addSecs(seconds);
        return QJsonObject{{"id", id},
                           {"post_type", "event"},
                           {"event_title", "Sfida rematore"},
                           {"event_date", start.date().toString(Qt::ISODate)},
                           {"event_time", start.time().toString(QStringLiteral("HH:mm:ss"))},
                           {"is_pinned", pinned}};
    }
    void advance(qint64 ms) {
        // Timers fire on the virtual clock; processing events afterwards lets posted work and
        // redraws finish before the test looks at the widgets.
        clock.advance(ms);
        QCoreApplication::processEvents();
    }
};

}  // namespace

TEST_F(CommunityTimersTest, AnEventCountsDownLocksAndIsUnpinnedOnce) {
    QStringList unpinned;
    // On a whole second, so that the start is exactly 605 s away.
    clock.advance((1000 - core::currentDateTime().time().msec()) % 1000);
    auto* card = place(new EventQuestCard(eventIn(605), QStringLiteral("local"), [] {}));
    card->setUnpinHandler([&unpinned](const QString& id) { unpinned << id; });
    EXPECT_EQ(card->countdownText(), QString()) << "605 s: no badge";
    EXPECT_FALSE(card->countdownBadge());
    EXPECT_EQ(card->tickerPeriodMs(), 15000);
    advance(5000);  // 600 s left, but the next tick is 10 s away
    // The remaining time is already within ten minutes, yet the card looks at it again on its own
    // tick, so the badge may appear up to 15 s late.
    EXPECT_FALSE(card->countdownBadge());
    advance(10000);  // the tick: 590 s left
    ASSERT_TRUE(card->countdownBadge());
    EXPECT_EQ(card->countdownBadge()->text(), QStringLiteral("09:50"));
    EXPECT_EQ(card->tickerPeriodMs(), 1000) << "every second in the last ten minutes";
    // A second's tick only changes the badge's text.
    const int rebuilds = card->rebuilds();
    // The label's address is kept to show that the next tick writes into the same widget instead
    // of making a new one.
    QLabel* badge = card->countdownBadge();
    advance(1000);
    EXPECT_EQ(card->countdownBadge(), badge);
    EXPECT_EQ(badge->text(), QStringLiteral("09:49"));
    EXPECT_EQ(card->rebuilds(), rebuilds);
    // 65 s before the start.
    advance((589 - 65) * 1000);
    // The last tick left 589 s, and the clock moved on by 589 - 65 = 524 s, which leaves one
    // minute and five seconds.
    ASSERT_TRUE(card->countdownBadge());
    EXPECT_EQ(card->countdownBadge()->text(), QStringLiteral("01:05"));
    EXPECT_EQ(card->buttonLabel(), QStringLiteral("Partecipa"));
    EXPECT_TRUE(unpinned.isEmpty());
    // The start: locked, no badge, back to 15 s, handed over once.
    advance(65 * 1000);
    EXPECT_TRUE(card->ended());
    EXPECT_EQ(card->buttonLabel(), QStringLiteral("Concluso"));
    EXPECT_FALSE(card->buttonActive());
    EXPECT_FALSE(card->countdownBadge());
    EXPECT_EQ(card->tickerPeriodMs(), 15000);
    EXPECT_EQ(unpinned, QStringList{QStringLiteral("ev-1")});
    // Four more 15 s ticks go by with the event over. A handler called on a tick instead of on the
    // change would add the id again.
    advance(60 * 1000);
    EXPECT_EQ(unpinned.size(), 1) << "once, on the change";

    // The event moved later while the card lives: counting again.
    card->setPost(eventIn(300));
    // eventIn(300) counts from the clock as it is now. Five minutes lie inside the ten-minute
    // window, so the badge and the one-second period are there at once, without waiting for a
    // tick.
    EXPECT_FALSE(card->ended());
    EXPECT_EQ(card->tickerPeriodMs(), 1000);
    ASSERT_TRUE(card->countdownBadge());
    EXPECT_EQ(card->countdownBadge()->text(), QStringLiteral("05:00"));
}

TEST_F(CommunityTimersTest, TheLockClosesOverSevenHundredMillisecondsWhenTheStartPasses) {
    // The checks on values between 0 and 1 need a running animation, so animations are switched on
    // here and off again in the last line.
    AppAnim::setEnabled(true);
    // The outer remainder covers a clock already on a whole second: (1000 - 0) % 1000 moves it by
    // 0, while 400 ms gives a move of 600.
    clock.advance((1000 - core::currentDateTime().time().msec()) % 1000);
    auto* card = place(new EventQuestCard(eventIn(2, "ev-lock"), QStringLiteral("local"), [] {}));
    EXPECT_DOUBLE_EQ(card->lockProgress(), 0.0);
    EXPECT_FALSE(card->lockAnimating());
    advance(2000);  // the start: the lock begins to close
    ASSERT_TRUE(card->ended());
    EXPECT_TRUE(card->lockAnimating());
    EXPECT_LT(card->lockProgress(), 0.1);
    advance(350);
    EXPECT_TRUE(card->lockAnimating()) << "half way";
    // 350 of the 700 ms have run. The bounds are wide because the exact value depends on the curve
    // and on when a frame falls.
    EXPECT_GT(card->lockProgress(), 0.3);
    EXPECT_LT(card->lockProgress(), 0.7);
    advance(400);
    // 350 + 400 = 750 ms since the start, just past the end of the run.
    EXPECT_FALSE(card->lockAnimating());
    EXPECT_DOUBLE_EQ(card->lockProgress(), 1.0) << "ends locked";
    EXPECT_EQ(card->buttonLabel(), QStringLiteral("Concluso"));
    // Moved later: the lock runs back open.
    card->setPost(eventIn(300, "ev-lock"));
    EXPECT_TRUE(card->lockAnimating());
    advance(800);
    EXPECT_FALSE(card->lockAnimating());
    EXPECT_DOUBLE_EQ(card->lockProgress(), 0.0);
    // Already over when made: locked at once, without the animation.
    auto* over = place(new EventQuestCard(eventIn(-60, "ev-over"), QStringLiteral("local"), {}));
    EXPECT_FALSE(over->lockAnimating());
    EXPECT_DOUBLE_EQ(over->lockProgress(), 1.0);
    AppAnim::setEnabled(false);
}

TEST_F(CommunityTimersTest, ChallengesAndEventsWithoutADateNeverCountDown) {
    QStringList unpinned;
    const QJsonObject quest{{"id", "q-1"}, {"post_type", "quest"}, {"is_pinned", true}, {"quest_deadline", "2026-02-01"}};
    auto* challenge = place(new EventQuestCard(quest, QStringLiteral("local"), {}));
    challenge->setUnpinHandler([&unpinned](const QString& id) { unpinned << id; });
    auto* undated = place(new EventQuestCard(QJsonObject{{"id", "e-0"}, {"post_type", "event"}}, QStringLiteral("local"), {}));
    // 20 s is longer than the 15 s period of a dated event, so a ticker started by mistake would
    // have fired by now.
    advance(20000);
    EXPECT_FALSE(challenge->ended());
    EXPECT_EQ(challenge->tickerPeriodMs(), 0);
    EXPECT_EQ(challenge->countdownText(), QString());
    EXPECT_TRUE(unpinned.isEmpty()) << "a challenge never unpins its post";
    EXPECT_TRUE(undated->ended()) << "no date: over from the start";
    EXPECT_EQ(undated->buttonLabel(), QStringLiteral("Concluso"));
    struct Badge {
        qint64 seconds;
        QString text;
    };
    // Both ends of the window are covered: 605 s is too early and 0 s too late for a text, while
    // 600 s still counts as the last ten minutes.
    for (const Badge& b : {Badge{605, ""}, Badge{600, "10:00"}, Badge{65, "01:05"}, Badge{0, ""}}) {
        auto* c = place(new EventQuestCard(eventIn(b.seconds), QStringLiteral("local"), {}));
        EXPECT_EQ(c->countdownText(), b.text) << b.seconds;
        // Deleted inside the loop, so no earlier card is still ticking when the next one is
        // checked.
        delete c;
    }
}

TEST_F(CommunityTimersTest, APinnedEventAlreadyOverLeavesThePinnedBlockOfTheFeed) {
    // The gym feed's first page: a pinned news post, the ended event, then two posts.
    const QDateTime now = core::currentDateTimeUtc();
    // Creation times decide the order once the pin is gone: n-1 is 10 minutes old, a-1 20, ev-old
    // 30 and b-1 40.
    const auto at = [&now](qint64 minutesAgo) { return now.addSecs(-minutesAgo * 60).toString(Qt::ISODate); };
    QJsonObject ended = eventIn(-3600, "ev-old", true);
    ended.insert("created_at", at(30));
    const QJsonArray page{QJsonObject{{"id", "n-1"}, {"post_type", "text"}, {"is_pinned", true}, {"created_at", at(10)}},
                          ended,
                          QJsonObject{{"id", "a-1"}, {"post_type", "text"}, {"created_at", at(20)}},
                          QJsonObject{{"id", "b-1"}, {"post_type", "text"}, {"created_at", at(40)}}};
    backend.script("GET", "/api/community/feed", fake::Reply::json(QJsonObject{{"posts", page}, {"has_more", false}}));
    QObject reader;
    c().watch(communityFeedProvider(QStringLiteral("local")), &reader, [](const CommunityFeedState&) {});
    auto ids = [&] {
        QStringList out;
        for (const QJsonObject& p : c().read(communityFeedProvider(QStringLiteral("local"))).posts) out << p.value("id").toString();
        return out;
    };
    ASSERT_TRUE(waitUntil([&] { return ids().size() == 4; }));
    // As long as the event is pinned it stands second, ahead of a-1, although a-1 is newer.
    EXPECT_EQ(ids(), (QStringList{"n-1", "ev-old", "a-1", "b-1"}));
    // The feed's card of the event: after its first frame the event goes below the pinned block.
    place(new PostCard(c(), ended, QStringLiteral("local"), false, {}));
    // Unpinned, ev-old at 30 minutes falls between a-1 at 20 and b-1 at 40, while n-1 keeps its
    // pin and the top.
    ASSERT_TRUE(waitUntil([&] { return ids() == QStringList{"n-1", "a-1", "ev-old", "b-1"}; })) << ids().join(',').toStdString();
    // The order alone could change without the flag; this reads the pin in the provider's own copy
    // of the post.
    for (const QJsonObject& p : c().read(communityFeedProvider(QStringLiteral("local"))).posts)
        if (p.value("id") == QLatin1String("ev-old")) { EXPECT_FALSE(p.value("is_pinned").toBool()); }
}

TEST_F(CommunityTimersTest, APromotionAndAPinnedTileKeepTheirTimeLeftCurrent) {
    // The extra 30 s keep the text away from a minute's edge: 2h 0min 30s reads as 2h 0min, and
    // one minute later 1h 59min 30s reads as 1h 59min.
    const QString expiry = core::currentDateTimeUtc().addSecs(2 * 3600 + 30).toString(Qt::ISODate);
    const QJsonObject promo{{"id", "pr-1"}, {"post_type", "promo"}, {"content", "Estate in forma\nTre mesi a prezzo bloccato"},
                            {"expires_at", expiry}, {"is_pinned", true}};
    auto* card = place(new PromoCard(c(), promo));
    EXPECT_TRUE(card->refreshTimerRunning());
    EXPECT_EQ(card->expiryText(), QStringLiteral("Scade fra 2h 0min"));
    advance(60 * 1000);
    EXPECT_EQ(card->expiryText(), QStringLiteral("Scade fra 1h 59min"));

    // The showcase: a promotion tile refreshes itself every minute, a news tile does not.
    PinnedShowcaseConfig config;
    config.posts = {promo, QJsonObject{{"id", "nw-1"}, {"post_type", "text"}, {"content", "Nuovi orari"}, {"is_pinned", true}}};
    auto* showcase = place(new PinnedShowcase(config));
    // Tiles exist while a category is chosen, so one must be picked before they can be counted.
    showcase->choose(community_rules::PinnedCategory::all);
    QCoreApplication::processEvents();
    ASSERT_EQ(showcase->tiles().size(), 2);
    QMap<QString, bool> refreshes;
    // Keyed by post id, so the check does not depend on the order of the tiles.
    for (QWidget* tile : showcase->tiles()) refreshes[tile->property("postId").toString()] = tile->property("refreshes").toBool();
    EXPECT_TRUE(refreshes.value("pr-1"));
    EXPECT_FALSE(refreshes.value("nw-1"));
    EXPECT_TRUE(showcase->refreshTimerRunning()) << "a post expires";
    // The last expiring post removed: the showcase's timer stops.
    config.posts = {config.posts.at(1)};
    showcase->setConfig(config);
    EXPECT_FALSE(showcase->refreshTimerRunning());
}

TEST_F(CommunityTimersTest, TheGymHeaderNamesItsMembersAndItsTrainers) {
    struct Initials {
        const char* name;
        const char* initials;
    };
    // Up to two words give their first letter, in upper case. Tabs and repeated blanks count as
    // one gap, and a name of blanks gives P.
    for (const Initials& i : {Initials{"Forza Gym Roma", "FG"}, Initials{"  Movara\t Milano ", "MM"}, Initials{"Palestra", "P"},
                              Initials{"   ", "P"}, Initials{"ginnastica", "G"}})
        EXPECT_EQ(PinnedShowcase::initialsOf(QString::fromUtf8(i.name)), QString::fromUtf8(i.initials)) << i.name;
    struct Line {
        const char* gym;
        const char* line;
    };
    // One member takes the singular, a count of 0 is left out, and the dot appears when both parts
    // are there.
    for (const Line& l : {Line{R"({"member_count": 1, "city": "Roma"})", "1 membro · Roma"},
                          Line{R"({"member_count": 5})", "5 membri"}, Line{R"({"member_count": 0})", ""},
                          Line{R"({"city": "Torino"})", "Torino"}, Line{R"({})", ""}})
        EXPECT_EQ(PinnedShowcase::membersLineOf(QJsonDocument::fromJson(l.gym).object()), QString::fromUtf8(l.line)) << l.gym;
    // The arguments are the trainers shown and the total: 4 of 10 leaves +6, and 3 of 3 leaves
    // nothing to add.
    EXPECT_EQ(PinnedShowcase::trainerLabelOf(3, 3), QStringLiteral("3 trainer"));
    EXPECT_EQ(PinnedShowcase::trainerLabelOf(4, 10), QStringLiteral("4 trainer · +6"));

    QJsonArray six;
    for (int i = 0; i < 6; ++i) {
        QJsonObject t{{"username", QStringLiteral("coach%1").arg(i)}};
        // The second trainer gets no id, so its avatar is drawn like the others but has no profile
        // to open.
        if (i != 1) t.insert("id", QStringLiteral("t%1").arg(i));
        six.append(t);
    }
    QStringList opened;
    PinnedShowcaseConfig config;
    config.gym = QJsonObject{{"name", "Movara Milano"}, {"member_count", 1}, {"city", "Milano"}, {"trainers", six}};
    config.onOpenPerson = [&opened](const QString& id) { opened << id; };
    auto* showcase = place(new PinnedShowcase(config));
    const QList<QWidget*> avatars = showcase->findChildren<QWidget*>(QStringLiteral("showcaseTrainerAvatar"));
    ASSERT_EQ(avatars.size(), 4);
    auto* label = showcase->findChild<QLabel*>(QStringLiteral("showcaseTrainerLabel"));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), QStringLiteral("4 trainer · +2"));
    for (QWidget* a : avatars) QTest::mouseClick(a, Qt::LeftButton, Qt::NoModifier, a->rect().center());
    EXPECT_EQ(opened, (QStringList{"t0", "t2", "t3"})) << "the trainer without an id does nothing";
    // Neighbouring avatars start 16 scaled pixels apart.
    EXPECT_EQ(avatars.at(1)->x() - avatars.at(0)->x(), px(16));
    auto* initials = showcase->findChild<QLabel*>(QStringLiteral("showcaseGymInitials"));
    ASSERT_TRUE(initials);
    EXPECT_EQ(initials->text(), QStringLiteral("MM"));
}

TEST_F(CommunityTimersTest, TheJoinConfirmationClosesByItselfAfterTwoAndAHalfSeconds) {
    testsupport::Pending<std::monostate> shown;
    // Started without waiting for its end, because the confirmation finishes when it closes;
    // shown.done records that moment.
    testsupport::start(showEventConfirmation(window.get(), QStringLiteral("Open day"), QStringLiteral("2026-02-14")), shown);
    auto confirmation = [&] { return window->findChild<QWidget*>(QStringLiteral("eventConfirmation")); };
    ASSERT_TRUE(waitUntil([&] { return confirmation() != nullptr; }));
    auto* title = window->findChild<QLabel*>(QStringLiteral("eventConfirmationTitle"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), QStringLiteral("Open day"));
    // The two steps, 2400 and then 200 ms, stand on either side of the 2500 ms limit.
    advance(2400);
    EXPECT_FALSE(shown.done) << "still there before 2.5 s";
    advance(200);
    EXPECT_TRUE(waitUntil([&] { return shown.done; }));
}

// The card's day and a challenge's deadline read in the date format in use,
// never as the backend's ISO text; a time keeps its hours and minutes.
TEST_F(CommunityTimersTest, TheEventDayAndAChallengeDeadlineReadInTheDateFormatInUse) {
    struct Case {
        const char* what;
        QJsonObject post;
        QString shown;
    };
    // The 6th of January shows a mix-up of day and month: swapped, it would read 01/06/2026.
    const Case cases[] = {
        {"day and time", {{"id", "e-1"}, {"post_type", "event"}, {"event_date", "2026-01-06"}, {"event_time", "10:00:00"}},
         QStringLiteral("06/01/2026 alle 10:00")},
        {"day only", {{"id", "e-2"}, {"post_type", "event"}, {"event_date", "2026-01-06"}}, QStringLiteral("06/01/2026")},
        {"deadline", {{"id", "q-1"}, {"post_type", "quest"}, {"quest_deadline", "2026-02-01"}}, QStringLiteral("entro 01/02/2026")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* card = place(new EventQuestCard(c.post, QStringLiteral("local"), {}));
        QStringList texts;
        // The text is looked for among the labels of the card's eventMeta rows, so a date shown
        // elsewhere on the card would not count.
        for (QWidget* meta : card->findChildren<QWidget*>(QStringLiteral("eventMeta")))
            for (QLabel* label : meta->findChildren<QLabel*>()) texts << label->text();
        EXPECT_TRUE(texts.contains(c.shown)) << texts.join(QStringLiteral(" | ")).toStdString();
        delete card;
    }
}
