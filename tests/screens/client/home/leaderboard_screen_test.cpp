// The leaderboard page: the league rules (tier levels and opacities, the
// promotion line, the highest league, colours, the weekly reset countdown,
// the challenge bar), the ranking as the bundle orders it with medals and
// the client's own row, the empty bundle, and the daily quests' optimistic
// tick, its rollback and the ignored second tap, against the fake backend.

#include "screens/client/home/leaderboard_screen.h"

#include "config/avatar_service.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/provider_container.h"
#include "core/navigator_key.h"
#include "core/router.h"
#include "l10n/app_lang.h"
#include "providers/client_data_providers.h"
#include "screens/client/home/leaderboard_league.h"
#include "screens/client/home/leaderboard_quests.h"
#include "support/session_test.h"
#include "widgets/app_anim.h"
#include "support/test_util.h"
#include "widgets/app_sheets.h"
#include "widgets/layout.h"
#include "widgets/overlay_host.h"

#include <QAccessible>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QEnterEvent>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QImage>
#include <QTest>
#include <QVBoxLayout>
#include <QDir>
#include <QTimeZone>
#include <QTimer>
#include <algorithm>
#include <limits>

namespace {

// Builds one tier as the backend's JSON has it. A level of std::nullopt or a null colour leaves
// the key out altogether instead of writing a null, so the rules' own defaults are what the tests
// then see.
QJsonObject leagueTier(std::optional<int> level, const char* name, const char* color = nullptr) {
    QJsonObject t{{"name", name}};
    if (level) t.insert("level", *level);
    if (color) t.insert("color", color);
    return t;
}

// The whole ladder is derived from one list and the current level: which entry is current, how far
// each one fades and which icon it takes. Seven tiers are used so that the list runs past the five
// icons.
TEST(LeagueRules, TierLevelsCurrentEntryAndOpacities) {
    // The third tier has no level: its position gives 3, the current one.
    const QJsonArray tiers{leagueTier(1, "Bronze"), leagueTier(2, "Silver"), leagueTier(std::nullopt, "Gold"), leagueTier(4, "Platinum"),
                           leagueTier(5, "Diamond"), leagueTier(6, "Master"), leagueTier(7, "Legend")};
    // The match is by level, not by name: the entry at index 2 carries no level, so it counts as 2
    // + 1 = 3 and meets the current level 3.
    const QList<league::TierEntry> e = league::tierEntries(tiers, QJsonObject{{"level", 3}, {"name", "Gold"}});
    ASSERT_EQ(e.size(), 7);
    // Tiers already passed are drawn at 0.7, the current one in full and those still ahead at
    // 0.25, so a change of the current level moves the step between the two faded values.
    const double opacities[] = {0.7, 0.7, 1.0, 0.25, 0.25, 0.25, 0.25};
    // The icon index is the position held at 4: positions 4, 5 and 6 all give 4.
    const int icons[] = {0, 1, 2, 3, 4, 4, 4};
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(e[i].current, i == 2);
        EXPECT_DOUBLE_EQ(e[i].opacity, opacities[i]);
        EXPECT_EQ(e[i].iconIndex, icons[i]) << "a sixth or seventh tier reuses the fifth icon";
    }
    EXPECT_EQ(e[2].level, 3);
    EXPECT_EQ(e[2].color, league::hexToColor(QStringLiteral("#D97706"))) << "no colour: the default";
    // Without "current_tier" the current level is 1.
    EXPECT_TRUE(league::tierEntries(tiers, {}).at(0).current);
}

TEST(LeagueRules, ColoursTitlesAndThePromotionLine) {
    // Six digits are red, green and blue with full alpha.
    EXPECT_EQ(league::hexToColor(QStringLiteral("#22D3EE")), QColor(0x22, 0xD3, 0xEE, 0xFF));
    // Eight digits put the alpha first: 80 is the alpha and 22, D3, EE are the colour, the order
    // Qt uses for #AARRGGBB and not the one of CSS.
    EXPECT_EQ(league::hexToColor(QStringLiteral("#8022D3EE")), QColor(0x22, 0xD3, 0xEE, 0x80));
    // A wrong number of digits, or digits that are not hexadecimal, give the default colour rather
    // than an invalid QColor that would paint as black.
    EXPECT_EQ(league::hexToColor(QStringLiteral("#12345")), league::hexToColor(QStringLiteral("#D97706")));
    EXPECT_EQ(league::hexToColor(QStringLiteral("#zzzzzz")), league::hexToColor(QStringLiteral("#D97706")));

    EXPECT_EQ(league::leagueTitle({}), QStringLiteral("Bronze League"));
    EXPECT_EQ(league::leagueTitle(QJsonObject{{"name", "Gold"}}), QStringLiteral("Gold League"));
    struct Case {
        int level, members, advance;
        QString line;
    } cases[] = {
        {1, 25, 10, QStringLiteral("I primi 10 avanzano alla lega successiva")},
        {2, 4, 10, QStringLiteral("I primi 4 avanzano alla lega successiva")},
        {4, 0, 10, QStringLiteral("I primi 0 avanzano alla lega successiva")},
        {5, 25, 10, QStringLiteral("Hai raggiunto la lega piu alta!")},
        {9, 3, 10, QStringLiteral("Hai raggiunto la lega piu alta!")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(league::leagueSubline(QJsonObject{{"level", c.level}}, c.members, c.advance), c.line) << c.level;
    // A missing key and an explicit null must both read as 10; taking null as a plain number would
    // give 0 and promise promotion to nobody.
    EXPECT_EQ(league::advanceCountOf({}), 10);
    EXPECT_EQ(league::advanceCountOf(QJsonObject{{"advance_count", QJsonValue::Null}}), 10);
}

// The dates are fixed because the result depends on the weekday. Thursday 1 January at 9:55 has
// three days to Sunday 9:55 and then 14 hours and 5 minutes to midnight, hence "3d 14h 5m".
TEST(LeagueRules, TheCountdownRunsToNextMondayMidnightLocalTime) {
    struct Case {
        QDateTime now;
        QString text;
    } cases[] = {
        {QDateTime(QDate(2026, 1, 4), QTime(23, 30)), QStringLiteral("0d 0h 30m")},   // Sunday
        {QDateTime(QDate(2026, 1, 5), QTime(0, 0)), QStringLiteral("7d 0h 0m")},      // Monday
        {QDateTime(QDate(2026, 1, 1), QTime(9, 55)), QStringLiteral("3d 14h 5m")},    // Thursday
        {QDateTime(QDate(2026, 1, 10), QTime(23, 59, 59)), QStringLiteral("1d 0h 0m")},  // Saturday
    };
    // Seconds are dropped, not rounded up: Saturday at 23:59:59 is one day and one second away and
    // reads "1d 0h 0m". The strings must match to the letter, with zero days and hours still
    // written out.
    for (const Case& c : cases) EXPECT_EQ(league::countdownText(c.now), c.text) << c.now.toString().toStdString();
    // The reset lies strictly after the given moment. Monday 5 January at midnight is itself a
    // reset, so the next one is the 12th; returning the same instant would show a countdown of
    // zero for a week that has just begun.
    EXPECT_EQ(league::weeklyResetAfter(QDateTime(QDate(2026, 1, 5), QTime(0, 0))),
              QDateTime(QDate(2026, 1, 12), QTime(0, 0)));
}

// An empty object must still give a challenge that can be drawn, so each field has its own default
// and the bar's fraction is kept between 0 and 1.
TEST(LeagueRules, TheWeeklyChallengeDefaultsAndItsBar) {
    const league::Challenge none = league::challengeOf({});
    EXPECT_EQ(none.title, QStringLiteral("Weekly Workout Challenge"));
    EXPECT_EQ(none.progress, 0);
    EXPECT_EQ(none.target, 5);
    EXPECT_EQ(none.reward, 200);
    EXPECT_DOUBLE_EQ(none.fraction, 0);
    EXPECT_DOUBLE_EQ(league::challengeOf(QJsonObject{{"progress", 3}, {"target", 4}}).fraction, 0.75);
    // The text and the bar part ways here: 7 of 5 keeps the 7 for the label, while 7 / 5 = 1.4 is
    // held at 1.0 so that the bar does not run past its track.
    const league::Challenge over = league::challengeOf(QJsonObject{{"progress", 7}, {"target", 5}});
    EXPECT_EQ(over.progress, 7) << "shown unchanged";
    EXPECT_DOUBLE_EQ(over.fraction, 1.0);
    // A target of 0 gives an empty bar instead of a division by zero.
    EXPECT_DOUBLE_EQ(league::challengeOf(QJsonObject{{"progress", 2}, {"target", 0}}).fraction, 0.0);
}

// The reading of one ranking row from JSON, without a page: which badge a rank gets, what a row
// with missing fields turns into and the letter that stands in for a picture.
TEST(LeaderboardRules, MembersRanksAndInitials) {
    using leaderboard::RankBadge;
    // Medals go to ranks 1 to 3 alone. Rank 0 is in the table because it is what a row without a
    // rank reads as, and it must fall to the plain number, not to a medal.
    const std::pair<int, RankBadge> ranks[] = {{0, RankBadge::number},      {1, RankBadge::accentMedal},
                                               {2, RankBadge::greyMedal},   {3, RankBadge::accentMedal},
                                               {4, RankBadge::number},      {12, RankBadge::number}};
    for (const auto& [rank, badge] : ranks) EXPECT_EQ(leaderboard::rankBadgeFor(rank), badge) << rank;

    const leaderboard::Member empty = leaderboard::memberOf({});
    EXPECT_EQ(empty.rank, 0);
    EXPECT_FALSE(empty.isCurrentUser);
    EXPECT_FALSE(empty.userId);
    EXPECT_FALSE(empty.picture);
    // The backend may send an id as a number. It is kept as text because it ends up in the path of
    // the profile request.
    EXPECT_EQ(leaderboard::memberOf(QJsonObject{{"user_id", 42}}).userId, QStringLiteral("42")) << "ids as text";
    // A null id must stay "no id" and not become an empty text, since a row without an id is one
    // that a tap leaves alone.
    EXPECT_FALSE(leaderboard::memberOf(QJsonObject{{"user_id", QJsonValue::Null}}).userId);
    // An empty name has no first letter to take, so a question mark fills the circle.
    EXPECT_EQ(leaderboard::avatarInitial(QString()), QStringLiteral("?"));
    EXPECT_EQ(leaderboard::avatarInitial(QStringLiteral("giulia")), QStringLiteral("G"));
}

// The service's address is static, shared by the whole test process, so this test sets it to empty
// at both ends. Other tests count on that: the ranking expects the initial "S" for a member
// without a picture.
TEST(LeaderboardRules, TheGeneratedAvatarNeedsItsSetting) {
    AvatarService::setBaseUrl(QString());
    EXPECT_FALSE(AvatarService::avatarUrl(QStringLiteral("Sara Conti"))) << "no outside host by default";
    AvatarService::setBaseUrl(QStringLiteral("https://avatars.example.org/"));
    // The name becomes one query value: a space turns into %20 and & into %26, as a bare & would
    // end the seed and start another parameter. The slash that ends the base address is not
    // doubled before the path.
    EXPECT_EQ(AvatarService::avatarUrl(QStringLiteral("Sara Conti & co")),
              QStringLiteral("https://avatars.example.org/7.x/avataaars/svg?seed=Sara%20Conti%20%26%20co"));
    // Any scheme that is not a web one must leave the service unset, so that a setting cannot make
    // the client load a local path as a picture.
    AvatarService::setBaseUrl(QStringLiteral("file:///etc"));
    EXPECT_FALSE(AvatarService::avatarUrl(QStringLiteral("x"))) << "only web addresses";
    AvatarService::setBaseUrl(QString());
}

// The optimistic delta may go once the server's gems reach base + delta in the delta's own
// direction. With base 100 and +15 the goal is 115: 110 keeps the delta, 115 and 140 clear it.
// With -10 the goal is 90, reached from above: 95 keeps it, 90 and 80 clear it. A delta of 0 has
// nothing to clear and gives false.
TEST(GemReconciliation, TheDeltaClearsOnceTheServerCaughtUp) {
    struct Case {
        qint64 g;
        int base, delta;
        bool clears;
    } cases[] = {{110, 100, 15, false}, {115, 100, 15, true}, {140, 100, 15, true},
                 {95, 100, -10, false}, {90, 100, -10, true}, {80, 100, -10, true}, {100, 100, 0, false}};
    for (const Case& c : cases) EXPECT_EQ(quests::caughtUp(c.g, c.base, c.delta), c.clears) << c.g << " " << c.delta;
}

// The strip of tiers as it was drawn through Qt's graphics effects: each tier
// a league away faded by an opacity effect over the whole tier, the current
// badge glowing through a drop shadow. The picture the strip must keep.
QWidget* tiersThroughEffects(const QList<league::TierEntry>& entries) {
    // The strip is returned without a parent; pictureOf puts it in a layout and so takes over its
    // life.
    auto* strip = new QWidget();
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(px(16), px(8), px(16), px(8));
    row->setSpacing(0);
    row->addStretch(1);
    for (const league::TierEntry& e : entries) {
        auto* entry = new QWidget();
        auto* col = new QVBoxLayout(entry);
        col->setContentsMargins(px(6), 0, px(6), 0);
        col->setSpacing(0);
        // The sizes, margins and spacings here have to stay equal to those of buildLeagueTiers,
        // because the two strips are compared pixel by pixel. The current badge is 56 wide and the
        // others 40.
        auto* badge = new TierBadge(e.current ? 56 : 40, e.current ? 24 : 16, e.iconIndex, e.color, e.current);
        if (e.current) {
            auto* glow = new QGraphicsDropShadowEffect(badge);
            glow->setOffset(0, 0);
            QColor c = e.color;
            // The glow takes 0.3 of the tier's own alpha, so a half transparent colour (0.5) glows
            // at 0.15 and not at a full 0.3.
            c.setAlphaF(0.3 * e.color.alphaF());
            glow->setColor(c);
            glow->setBlurRadius(pxF(14));
            badge->setGraphicsEffect(glow);
        }
        col->addWidget(badge, 0, Qt::AlignHCenter);
        if (e.current) {
            col->addSpacing(px(6));
            col->addWidget(ui::dot(6, e.color), 0, Qt::AlignHCenter);
        }
        col->addSpacing(px(4));
        col->addWidget(ui::text(e.name, ui::TextStyle::of(9, 500, e.current ? (ClientColors::isLight() ? QColor(0xFF141414) : QColor(Qt::white))
                                                                           : ClientColors::textSecondary())),
                       0, Qt::AlignHCenter);
        col->addStretch(1);
        // The fade covers the entry with its badge and its name. The current tier has opacity 1.0
        // and gets no fade, so the glow on its badge is not nested inside a second effect.
        if (e.opacity < 1.0) {
            auto* fade = new QGraphicsOpacityEffect(entry);
            fade->setOpacity(e.opacity);
            entry->setGraphicsEffect(fade);
        }
        row->addWidget(entry, 0, Qt::AlignTop);
    }
    row->addStretch(1);
    return strip;
}

// The strip on the page's background, as a picture.
QImage pictureOf(QWidget* strip) {
    // The holder lives on the stack and its layout makes the strip its child, so the strip is
    // deleted when this function returns. Callers must hand over a strip that nobody else owns,
    // and must not touch it afterwards.
    QWidget holder;
    holder.setAutoFillBackground(true);
    QPalette pal = holder.palette();
    // The faded tiers are blended with what lies beneath them, so the real background colour is
    // needed for the colours to come out as on the page.
    pal.setColor(QPalette::Window, ClientColors::background());
    holder.setPalette(pal);
    auto* box = new QVBoxLayout(&holder);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(strip);
    // A fixed size gives each picture the same number of pixels and the same layout, which the
    // comparisons below rest on.
    holder.resize(px(520), px(120));
    // The holder is never shown, so its layout is run by hand before the grab.
    holder.layout()->activate();
    // One known pixel format for both pictures, so that comparing them or reading a pixel does not
    // depend on the screen's own format.
    return holder.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// The faded tiers and the glowing one are painted by the tiers themselves:
// no graphics effect in the strip (Qt draws each as a picture of its own on
// every paint, and delivers the window's waiting resizes from it), the glow
// made once and kept, and the strip looks as it did through the effects.
TEST(LeagueTiers, FadesAndTheGlowArePaintedWithoutGraphicsEffectsAndLookAsBefore) {
    // Five tiers with the third as the current one put each look in the picture at once: two tiers
    // passed, the glowing one and two still ahead.
    const QJsonArray tiers{leagueTier(1, "Bronze", "#CD7F32"), leagueTier(2, "Silver", "#A8A9AD"), leagueTier(3, "Gold", "#FFD700"),
                           leagueTier(4, "Platinum", "#5B8DEF"), leagueTier(5, "Diamond", "#B9F2FF")};
    const QJsonObject current{{"level", 3}, {"name", "Gold"}};
    // The strip has no parent while it is looked at, so the unique_ptr owns it and frees it if the
    // test ends early.
    std::unique_ptr<QWidget> strip(buildLeagueTiers(tiers, current));
    EXPECT_TRUE(strip->findChildren<QGraphicsEffect*>().isEmpty()) << "a tier is drawn through a graphics effect";
    // The list above finds effects as children of the strip; this asks each widget for the effect
    // it really uses, whatever parent the effect was given.
    for (QWidget* w : strip->findChildren<QWidget*>()) EXPECT_FALSE(w->graphicsEffect()) << w->objectName().toStdString();

    // Released and not passed with get(): pictureOf deletes the strip, and a second owner would
    // delete it again.
    const QImage now = pictureOf(strip.release());
    // Read after the first picture, when the glow for this tier has been made if it was not there
    // already. The second strip is built from new widgets, so an unchanged count shows that the
    // glow is kept outside the badge.
    const int glowsBefore = TierBadge::glowPicturesMade();
    const QImage again = pictureOf(buildLeagueTiers(tiers, current));
    EXPECT_EQ(TierBadge::glowPicturesMade(), glowsBefore) << "the glow is made again for the same tier";
    EXPECT_EQ(now, again);

    // The same entries drawn the slow way serve as the reference, so no picture file has to be
    // stored for each platform or font.
    const QImage before = pictureOf(tiersThroughEffects(league::tierEntries(tiers, current)));
    ASSERT_EQ(now.size(), before.size());
    int differing = 0, largest = 0;
    for (int y = 0; y < now.height(); ++y)
        for (int x = 0; x < now.width(); ++x) {
            const QRgb a = now.pixel(x, y), b = before.pixel(x, y);
            // The distance of two pixels is their largest difference in one colour channel: (10,
            // 20, 30) against (11, 20, 33) is 3. That counts as differing, while a distance of 2
            // is taken for rounding.
            const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
            largest = std::max(largest, d);
            if (d > 2) ++differing;
        }
    // The names' edges may round a level or two apart; nothing more.
    EXPECT_LE(largest, 4) << "the strip no longer looks as it did";
    // One pixel in 200 may differ by more than 2. For a picture of 520 by 120 that is 62400 / 200
    // = 312 pixels, room for the edges of the names but not for a badge that moved.
    EXPECT_LE(differing, now.width() * now.height() / 200);
}

// Signs the demo client in and shows LeaderboardScreen as a window of its own over the session's
// container, with no router or shell around it. Tests script the backend first and call open()
// next, then wait with showsData() or questsListed(): the ranking and the client's data are
// separate requests and either may arrive first.
class LeaderboardTest : public testsupport::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on without
        // a session.
        ASSERT_TRUE(session->signIn(QStringLiteral("demo.client")));
    }
    void TearDown() override {
        // The page reads providers of the session's container, so it has to go before the base
        // class takes the session down.
        page.reset();
        // The switch is static and one test turns it on. Setting it back here covers a test that
        // stops half-way, and the next test again sees values jump to their end at once.
        AppAnim::setEnabled(false);
        SessionTest::TearDown();
    }
    // The new page is built before the old one held by the member is destroyed, so a test that
    // opens twice calls close() in between; otherwise the second page would find the first one's
    // scoped providers still alive. The wait is an EXPECT because ASSERT needs a function that
    // returns void.
    LeaderboardScreen* open(int width = 1000, int height = 900) {
        page = std::make_unique<LeaderboardScreen>(session->container());
        page->resize(width, height);
        page->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(page.get(), testsupport::kWaitMs));
        return page.get();
    }
    bool showsData() {
        return testsupport::waitUntil([&] { return page->shownState() == QStringLiteral("data"); });
    }
    // Closes the page; its scoped providers go on the next turn.
    void close() {
        // The order matters: the page lets go of its providers first, then the work still under
        // way comes to rest, and the flush lets the container drop what nobody listens to any
        // more.
        page.reset();
        ASSERT_TRUE(testsupport::waitUntilQuiet());
        session->container().flush();
    }
    // The section does not have to exist yet, hence the check for null before its state is asked.
    bool questsListed() {
        return testsupport::waitUntil([&] { return page->quests() && page->quests()->listState() == QStringLiteral("list"); });
    }
    // Gathers the rows built so far, not the whole ranking. The own row has another object name
    // than the rest, so both names are taken and the list is put in the ranking's order by
    // memberIndex. Index i is then the member at i only while the rows are built without gaps from
    // the top.
    QList<QWidget*> rows() const {
        QList<QWidget*> out;
        for (QWidget* w : page->findChildren<QWidget*>()) {
            if (w->objectName() == QStringLiteral("leaderboardRow") || w->objectName() == QStringLiteral("leaderboardOwnRow"))
                out.append(w);
        }
        std::sort(out.begin(), out.end(), [](QWidget* a, QWidget* b) {
            return a->property("memberIndex").toInt() < b->property("memberIndex").toInt();
        });
        return out;
    }
    static QString labelIn(QWidget* w, const char* name) {
        auto* l = w->findChild<QLabel*>(QString::fromLatin1(name));
        return l ? l->text() : QStringLiteral("<none>");
    }
    QString label(const char* name) const { return labelIn(page.get(), name); }
    int delta() { return session->container().read(optimisticGemsDeltaProvider); }
    // Empty while no tick is waiting for the server; otherwise the gems the client had when the
    // first pending tick was made.
    std::optional<int> baseline() { return session->container().read(baselineGemsProvider); }
    std::unique_ptr<LeaderboardScreen> page;
};

TEST_F(LeaderboardTest, TheDemoClientSeesTheLeagueTheRankingWithMedalsAndItsOwnRow) {
    open();
    ASSERT_TRUE(showsData());
    // The header's gems come from the client's data and not from the ranking's bundle, so the page
    // can be in its "data" state while they are still on their way.
    ASSERT_TRUE(testsupport::waitUntil([&] { return page->headerGems() == 340; }));
    EXPECT_EQ(label("leaderboardGems"), QStringLiteral("340"));
    EXPECT_EQ(label("leagueTitle"), QStringLiteral("Gold League"));
    EXPECT_EQ(label("leagueSubline"), QStringLiteral("I primi 5 avanzano alla lega successiva"));
    EXPECT_EQ(label("weeklyChallengeTitle"), QStringLiteral("4 allenamenti in 7 giorni"));
    EXPECT_EQ(label("weeklyChallengeProgress"), QStringLiteral("3/4"));
    EXPECT_EQ(label("leaderboardCountdown"), league::countdownText(clock.now()));
    auto* current = page->findChild<TierBadge*>(QStringLiteral("leagueTierCurrent"));
    ASSERT_TRUE(current);
    // The size tells the current tier apart: 56 against the 40 of the others.
    EXPECT_EQ(current->width(), px(56));
    EXPECT_EQ(page->findChildren<TierBadge*>().size(), 5);
    // The page at rest is drawn without graphics effects (the tiers, the open quests).
    ASSERT_TRUE(questsListed());
    EXPECT_TRUE(page->findChildren<QGraphicsEffect*>().isEmpty()) << "a part of the page is drawn through a graphics effect";

    const QList<QWidget*> r = rows();
    // Twelve rows are few enough to be built at once here, so the rows can be compared with the
    // bundle's member count. A long ranking builds them in steps.
    ASSERT_EQ(r.size(), page->memberCount());
    ASSERT_EQ(r.size(), 12);
    const int kinds[] = {int(leaderboard::RankBadge::accentMedal), int(leaderboard::RankBadge::greyMedal),
                         int(leaderboard::RankBadge::accentMedal), int(leaderboard::RankBadge::number)};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(r[i]->findChild<QWidget*>(QStringLiteral("rankBadge"))->property("badgeKind").toInt(), kinds[i]) << i;
    EXPECT_EQ(labelIn(r[3], "rankNumber"), QStringLiteral("4"));
    EXPECT_FALSE(r[0]->findChild<QLabel*>(QStringLiteral("rankNumber"))) << "a medal, no number";
    EXPECT_EQ(r[3]->objectName(), QStringLiteral("leaderboardOwnRow"));
    EXPECT_EQ(labelIn(r[3], "memberName"), QStringLiteral("Giulia Rossi (Tu)"));
    EXPECT_EQ(labelIn(r[3], "memberGems"), QStringLiteral("340"));
    EXPECT_EQ(labelIn(r[0], "memberName"), QStringLiteral("Sara Conti"));
    EXPECT_EQ(labelIn(r[0], "avatarInitial"), QStringLiteral("S")) << "no picture, no avatar service: the initial";

    // The countdown moves on with the clock, once a minute.
    clock.advance(LeaderboardScreen::kCountdownMs);
    // Both sides are read after the clock has moved, so the label matches only if the page's own
    // timer has written it again.
    EXPECT_EQ(label("leaderboardCountdown"), league::countdownText(clock.now()));
}

// The current tier's glow rests while the page is left alone (nothing
// paints) and pulses once when the pointer comes over the badge.
TEST_F(LeaderboardTest, TheCurrentTiersGlowRestsAndPulsesOnceWhenThePointerComes) {
    // With animations off the pulse would not run through time and its half-way width could not be
    // seen; TearDown turns them off again.
    AppAnim::setEnabled(true);
    open();
    ASSERT_TRUE(showsData());
    auto* current = page->findChild<TierBadge*>(QStringLiteral("leagueTierCurrent"));
    ASSERT_TRUE(current);
    // Time passes with no event for the badge, to show that being on screen alone does not start
    // the pulse.
    ASSERT_TRUE(testsupport::advanceQuietly(clock, league::kPulseMs));
    EXPECT_FALSE(current->pulsing()) << "the glow pulses with nobody at the page";
    EXPECT_DOUBLE_EQ(current->glowRadius(), 14.0);
    // The event is sent straight to the badge, so the test does not depend on where the real
    // pointer is.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(current, &enter);
    EXPECT_TRUE(current->pulsing());
    // One loop lasts two kPulseMs, out and back, so a single kPulseMs after the start is its
    // widest point.
    ASSERT_TRUE(testsupport::advanceQuietly(clock, league::kPulseMs));
    EXPECT_GT(current->glowRadius(), 14.0) << "half-way the glow is at its widest";
    // The time since the start is now 2 * kPulseMs + 100, just past the end of the loop; a pulse
    // that repeats would still be running.
    ASSERT_TRUE(testsupport::advanceQuietly(clock, league::kPulseMs + 100));
    EXPECT_FALSE(current->pulsing()) << "the pulse ran on after its one loop";
    EXPECT_DOUBLE_EQ(current->glowRadius(), 14.0) << "the glow rests where the pulse begins";
}

// The header's round buttons are push buttons for a screen reader (and an
// accessibility-driven walk), named by what they do, whose press does what a
// click does: back to the page beneath, or the messages' and the
// notifications' pages pushed over the league (a narrow window).
TEST_F(LeaderboardTest, TheHeadersRoundButtonsAreNamedButtonsThatAScreenReaderPresses) {
    struct Case {
        const char* object;
        QString name;
        int depthAfter;  // 1: back to the page beneath; 3: a page pushed over the league
    };
    const Case cases[] = {
        {"leaderboardBack", QStringLiteral("Indietro"), 1},
        {"leaderboardMessages", QStringLiteral("Messaggi"), 3},
        {"leaderboardNotifications", QStringLiteral("Notifiche"), 3},
    };
    // Each case gets a new window and navigator, because the press changes the stack of pages.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        QWidget window;
        window.resize(800, 900);
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        auto* nav = new core::Navigator(nullptr, &window);
        column->addWidget(nav);
        // The pages pushed by the buttons are opened through the global navigator key, so it has
        // to point at this test's navigator before anything is pressed.
        globalNavigatorKey().attach(nav);
        // An empty page lies beneath the league, which makes the depth 2 before the press: back
        // leaves 1 and a pushed page makes 3. Without it the back arrow would have nowhere to
        // return to.
        nav->pushPage(new QWidget);
        auto* shown = new LeaderboardScreen(session->container());
        nav->pushPage(shown);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, testsupport::kWaitMs));
        ASSERT_TRUE(testsupport::waitUntil([&] { return nav->topPage() == shown && shown->isVisible(); }));
        auto* control = shown->findChild<QWidget*>(QString::fromLatin1(c.object));
        ASSERT_TRUE(control);
        // From here on the control is reached as a screen reader reaches it, by role, name and
        // action; no mouse event is sent, so a button that answers to clicks alone fails.
        QAccessibleInterface* button = QAccessible::queryAccessibleInterface(control);
        ASSERT_TRUE(button);
        EXPECT_EQ(button->role(), QAccessible::Button);
        EXPECT_EQ(button->text(QAccessible::Name), c.name);
        ASSERT_TRUE(button->actionInterface());
        ASSERT_TRUE(button->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        EXPECT_TRUE(testsupport::waitUntil([&] { return nav->depth() == c.depthAfter; })) << nav->depth();
        // The key must let go of the navigator before the window, and the navigator with it, is
        // destroyed at the end of this turn of the loop.
        globalNavigatorKey().detach(nav);
    }
}

// Each block of the page falls back on its own default when its key is missing, so an empty object
// counts as data and not as an error.
TEST_F(LeaderboardTest, AnEmptyBundleShowsTheDefaultBlocksNoRowsAndTheQuests) {
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/leaderboard/data"), fake::Reply::json(QJsonObject()));
    open();
    ASSERT_TRUE(showsData());
    EXPECT_TRUE(page->findChild<QWidget*>(QStringLiteral("leaderboardHeader")));
    EXPECT_TRUE(page->findChildren<TierBadge*>().isEmpty());
    EXPECT_EQ(label("leagueTitle"), QStringLiteral("Bronze League"));
    // No users means 0 members, and the smaller of 0 and the default 10 is 0.
    EXPECT_EQ(label("leagueSubline"), QStringLiteral("I primi 0 avanzano alla lega successiva"));
    EXPECT_EQ(label("weeklyChallengeTitle"), QStringLiteral("Weekly Workout Challenge"));
    EXPECT_EQ(label("weeklyChallengeProgress"), QStringLiteral("0/5"));
    EXPECT_EQ(label("weeklyChallengeReward"), QStringLiteral("200"));
    EXPECT_EQ(label("leaderboardRankingLabel"), QStringLiteral("CLASSIFICHE"));
    EXPECT_TRUE(rows().isEmpty());
    ASSERT_TRUE(page->quests());
    EXPECT_TRUE(page->quests()->isVisibleTo(page.get()));
}

// The ranks are out of order on purpose, and the last row has neither rank nor id and an empty
// name, so one bundle covers the order, the defaults and the taps.
TEST_F(LeaderboardTest, RowsKeepTheBundleOrderAndTheOwnRowAddsTheDelta) {
    const QJsonArray users{
        QJsonObject{{"rank", 5}, {"name", "Luca"}, {"gems", 90}, {"user_id", "u-5"}},
        QJsonObject{{"rank", 1}, {"name", "Giulia"}, {"gems", 120}, {"isCurrentUser", true}, {"user_id", "me"}},
        QJsonObject{{"name", ""}, {"gems", 10}},
    };
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/leaderboard/data"), fake::Reply::json(QJsonObject{{"users", users}}));
    open();
    ASSERT_TRUE(showsData());
    // The 340 is the demo client's own count; the 120 in the bundle belongs to the row. The two
    // are not made equal, and each takes the delta on top of its own value.
    ASSERT_TRUE(testsupport::waitUntil([&] { return page->headerGems() == 340; }));
    QList<QWidget*> r = rows();
    ASSERT_EQ(r.size(), 3);
    EXPECT_EQ(labelIn(r[0], "rankNumber"), QStringLiteral("5")) << "never sorted";
    EXPECT_EQ(labelIn(r[2], "rankNumber"), QStringLiteral("0"));
    EXPECT_EQ(labelIn(r[2], "avatarInitial"), QStringLiteral("?"));

    // The delta is set without a tick, to show that the page listens to the provider itself: 120 +
    // 15 = 135 in the own row and 340 + 15 = 355 in the header, with no wait in between.
    session->container().notifier(optimisticGemsDeltaProvider).set(15);
    EXPECT_EQ(labelIn(r[1], "memberGems"), QStringLiteral("135"));
    EXPECT_EQ(labelIn(r[0], "memberGems"), QStringLiteral("90")) << "others show their own gems";
    EXPECT_EQ(page->headerGems(), 355);
    EXPECT_EQ(label("leaderboardGems"), QStringLiteral("355"));

    // Taps: the own row and a row without id do nothing; another member opens their profile.
    backend.clearRequests();
    // The own row does carry an id, "me", so it is being the current user that stops the tap; the
    // last row is stopped by its missing id.
    QTest::mouseClick(r[1], Qt::LeftButton);
    QTest::mouseClick(r[2], Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    // The check runs once everything is quiet, so a profile request sent late would be in the list
    // too.
    for (const fake::RecordedRequest& r : backend.requests())
        EXPECT_FALSE(r.path.startsWith(QStringLiteral("/api/client/member/"))) << r.path.toStdString();
}

TEST_F(LeaderboardTest, TappingAMemberOpensTheirProfileSheet) {
    open();
    ASSERT_TRUE(showsData());
    QList<QWidget*> r = rows();
    ASSERT_GE(r.size(), 2);
    QTest::mouseClick(r[0], Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([&] { return page->findChild<QWidget*>(QStringLiteral("memberProfileSheet")) ||
                                                    page->window()->findChild<QWidget*>(QStringLiteral("memberProfileSheet")); }));
    QWidget* sheet = page->window()->findChild<QWidget*>(QStringLiteral("memberProfileSheet"));
    ASSERT_TRUE(sheet);
    EXPECT_EQ(labelIn(sheet, "memberProfileName"), QStringLiteral("Sara Conti"));
    // The id of the row becomes the last part of the path, and one tap sends one request.
    EXPECT_EQ(backend.requests(QStringLiteral("GET"), QStringLiteral("/api/client/member/g1-m1")).size(), 1);
}

TEST_F(LeaderboardTest, AFailedBundleShowsTheError) {
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/leaderboard/data"), fake::Reply::detail(500, QStringLiteral("boom")));
    open();
    ASSERT_TRUE(testsupport::waitUntil([&] { return page->shownState() == QStringLiteral("error"); }));
    // Just the start is compared, as the rest depends on how the failure is worded.
    EXPECT_TRUE(label("leaderboardErrorText").startsWith(QStringLiteral("Errore: ")));
}

// Follows one tick through its whole life: the row and the gems change at once, the request goes
// out, the client's data is fetched again and the optimistic part disappears without the total
// ever jumping.
TEST_F(LeaderboardTest, ATickShowsAtOnceAndTheServerCountTakesOver) {
    open();
    ASSERT_TRUE(showsData());
    ASSERT_TRUE(questsListed());
    DailyQuestsSection* q = page->quests();
    ASSERT_EQ(q->rows().size(), 5);
    EXPECT_EQ(q->badgeText(), QStringLiteral("1/5"));
    // The tick takes the gems shown as its baseline, so they must have arrived before the click.
    ASSERT_TRUE(testsupport::waitUntil([&] { return page->headerGems() == 340; }));
    // The demo backend keeps the tick: its next client data counts the quest and its gems.
    QuestRow* first = q->rows().at(0);
    QTest::mouseClick(first, Qt::LeftButton);
    // Before the server answers.
    EXPECT_TRUE(first->completed());
    EXPECT_TRUE(first->busy());
    // 340 from the server plus the quest's 30. No events are processed between the click and these
    // checks, so they see the state before the answer.
    EXPECT_EQ(page->headerGems(), 370);
    EXPECT_EQ(labelIn(rows().at(3), "memberGems"), QStringLiteral("370"));
    EXPECT_EQ(baseline(), 340);
    EXPECT_EQ(q->badgeText(), QStringLiteral("1/5")) << "the badge counts the server's values";
    // A second tap while the request is on the wire is ignored.
    QTest::mouseClick(first, Qt::LeftButton);
    // Had the second tap counted, the row would be unticked again and the delta back at 0 instead
    // of 30.
    EXPECT_TRUE(first->completed());
    EXPECT_EQ(delta(), 30);

    ASSERT_TRUE(testsupport::waitUntil([&] { return !first->busy(); }));
    const auto sent = backend.requests(QStringLiteral("POST"), QStringLiteral("/api/client/quest/toggle"));
    // A single request for two taps: the second was dropped and not queued for later.
    ASSERT_EQ(sent.size(), 1);
    // The body names the quest by its place in the list and sends the wanted state, not a bare
    // "toggle".
    EXPECT_EQ(sent.at(0).jsonObject(), (QJsonObject{{"quest_index", 0}, {"completed", true}}));
    // The refetched client data (370 gems) clears the delta; the list and the badge come again.
    ASSERT_TRUE(testsupport::waitUntil([&] { return delta() == 0 && q->badgeText() == QStringLiteral("2/5"); }))
        << delta() << " " << q->badgeText().toStdString() << " " << page->headerGems();
    EXPECT_FALSE(baseline());
    // The sum was 340 + 30 and is now 370 + 0. The delta has to go together with the arrival of
    // the new count, or the header would show 400.
    EXPECT_EQ(page->headerGems(), 370);
    // The row is asked for again because the list was filled anew after the fetch; the pointer
    // taken before the tick may no longer be one of its rows.
    EXPECT_TRUE(q->rows().at(0)->completed());
}

// Covers the way back in both directions: a failed tick takes its gems away again, and a failed
// untick returns those it had subtracted.
TEST_F(LeaderboardTest, AFailedTickRollsBackTheRowAndTheGems) {
    open();
    ASSERT_TRUE(showsData());
    ASSERT_TRUE(questsListed());
    ASSERT_TRUE(testsupport::waitUntil([&] { return page->headerGems() == 340; }));
    backend.script(QStringLiteral("POST"), QStringLiteral("/api/client/quest/toggle"),
                   fake::Reply::detail(500, QStringLiteral("down")).heldBack(), 1);
    QuestRow* row = page->quests()->rows().at(4);  // 10 xp
    QTest::mouseClick(row, Qt::LeftButton);
    EXPECT_TRUE(row->completed());
    EXPECT_EQ(page->headerGems(), 350);
    // The request must have reached the backend before it is released, otherwise there would be no
    // held answer to let go.
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.heldCount() == 1; }));
    EXPECT_TRUE(row->completed()) << "while the answer is on its way";
    backend.releaseHeld();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !row->busy(); }));
    // The row and the gems are put back together: 350 - 10 = 340, and the delta returns to 0.
    EXPECT_FALSE(row->completed());
    EXPECT_EQ(page->headerGems(), 340);
    EXPECT_EQ(delta(), 0);
    EXPECT_FALSE(baseline()) << "nothing else pending: the baseline goes";
    // Unticking a done quest subtracts, and a failure gives the gems back too.
    backend.script(QStringLiteral("POST"), QStringLiteral("/api/client/quest/toggle"),
                   fake::Reply::detail(503, QStringLiteral("down")).heldBack(), 1);
    QuestRow* done = page->quests()->rows().at(1);  // ticked this morning, 10 xp
    ASSERT_TRUE(done->completed());
    QTest::mouseClick(done, Qt::LeftButton);
    // Unticking makes the delta negative: 340 - 10 = 330.
    EXPECT_EQ(page->headerGems(), 330);
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.heldCount() == 1; }));
    backend.releaseHeld();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !done->busy(); }));
    EXPECT_TRUE(done->completed());
    EXPECT_EQ(page->headerGems(), 340);
}

// Quest replies as a fuzzer mutated them: xp and gem counts past what a
// whole number holds. The xp reads into its bounds, the sums stop at theirs.
TEST_F(LeaderboardTest, QuestXpAndGemCountsPastTheirBoundsStopThere) {
    // What one mutated reply holds and what the page must make of it, before and after the clicks.
    struct Case {
        const char* what;
        double gems;
        QJsonArray quests;
        QStringList xpLabels;
        qint64 gemsBefore, gemsAfter;  // after ticking every quest
    };
    // An xp is held between 0 and 1000000, so ticking both quests of the first case gives 100 +
    // 1000000 + 0 = 1000100. In the second case the number in the reply is 2^63 once stored as a
    // double, one more than a qint64 holds; it reads as the largest qint64, and adding 50 must
    // stay there and not wrap to a negative count.
    const QList<Case> cases{
        {"xp of 1e300 and -1e300", 100, QJsonArray{QJsonObject{{"text", "Enorme"}, {"xp", 1e300}}, QJsonObject{{"text", "Negativa"}, {"xp", -1e300}}},
         {"+1000000", "+0"}, 100, 1'000'100},
        {"gems at the end of qint64", 9223372036854775807.0, QJsonArray{QJsonObject{{"text", "Ancora"}, {"xp", 50}}}, {"+50"},
         std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::max()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The scripts of the case before would otherwise still answer.
        backend.clearScripts();
        backend.script(QStringLiteral("GET"), QStringLiteral("/api/client/data"),
                       fake::Reply::json(QJsonObject{{"profile", QJsonObject{{"gems", c.gems}, {"name", "Giulia Rossi"}}}, {"daily_quests", c.quests}}));
        backend.script(QStringLiteral("POST"), QStringLiteral("/api/client/quest/toggle"), fake::Reply::json(QJsonObject()));
        // Both providers are dropped so that the page opened next asks the backend and does not
        // show client data kept from an earlier load.
        session->container().invalidate(clientDataProvider);
        session->container().invalidate(rawClientDataProvider);
        open();
        ASSERT_TRUE(showsData());
        ASSERT_TRUE(questsListed());
        ASSERT_TRUE(testsupport::waitUntil([&] { return page->headerGems() == c.gemsBefore; })) << page->headerGems();
        QStringList labels;
        for (QuestRow* row : page->quests()->rows()) labels << labelIn(row, "questXp");
        EXPECT_EQ(labels, c.xpLabels);
        // The clicks follow each other without waiting, so the second tick adds its gems while the
        // first request is still open.
        for (QuestRow* row : page->quests()->rows()) QTest::mouseClick(row, Qt::LeftButton);
        EXPECT_EQ(page->headerGems(), c.gemsAfter);
        // Waits for one request per quest before the page is closed, so none of them arrives
        // during the next case.
        ASSERT_TRUE(backend.waitForRequests(QStringLiteral("POST"), QStringLiteral("/api/client/quest/toggle"), int(c.quests.size())));
        close();
    }
}

// Three states of the quests' block in one test, with the page closed and the scripts cleared
// between them, so that each opening reads the new reply.
TEST_F(LeaderboardTest, QuestsWithoutAListOrXpAndTheCollapsingHeader) {
    QJsonObject bundle{{"profile", QJsonObject{{"gems", 100}, {"name", "Giulia Rossi"}}},
                       {"daily_quests", QJsonArray{QJsonObject{{"text", "Senza gemme"}}}}};
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/client/data"), fake::Reply::json(bundle));
    backend.script(QStringLiteral("POST"), QStringLiteral("/api/client/quest/toggle"), fake::Reply::json(QJsonObject()));
    open();
    ASSERT_TRUE(showsData());
    ASSERT_TRUE(questsListed());
    ASSERT_TRUE(testsupport::waitUntil([&] { return page->headerGems() == 100; }));
    QuestRow* row = page->quests()->rows().at(0);
    EXPECT_EQ(labelIn(row, "questXp"), QStringLiteral("+0"));
    QTest::mouseClick(row, Qt::LeftButton);
    EXPECT_TRUE(row->completed());
    EXPECT_EQ(page->headerGems(), 100) << "no xp, no gems";
    // A quest worth nothing is still a quest: the delta stays 0 but the server has to learn of the
    // tick.
    EXPECT_TRUE(backend.waitForRequests(QStringLiteral("POST"), QStringLiteral("/api/client/quest/toggle"))) << "still sent";

    // Collapsing hides the list; the badge stays in the header.
    DailyQuestsSection* q = page->quests();
    QTest::mouseClick(q->findChild<QWidget*>(QStringLiteral("dailyQuestsHeader")), Qt::LeftButton);
    EXPECT_FALSE(q->expanded());
    // The list is hidden and not deleted, so it is still found by name and comes back on the next
    // click.
    EXPECT_FALSE(q->findChild<QWidget*>(QStringLiteral("questList"))->isVisible());
    EXPECT_TRUE(q->findChild<QLabel*>(QStringLiteral("questProgressBadge"))->isVisible());
    // The turns are those of the arrow, 0.0 closed and 0.5 (half a turn) open. They can be read
    // straight after the click because animations are off.
    EXPECT_DOUBLE_EQ(q->chevronTurns(), 0.0);
    QTest::mouseClick(q->findChild<QWidget*>(QStringLiteral("dailyQuestsHeader")), Qt::LeftButton);
    EXPECT_TRUE(q->findChild<QWidget*>(QStringLiteral("questList"))->isVisible());
    EXPECT_DOUBLE_EQ(q->chevronTurns(), 0.5);

    // No "daily_quests": nothing today, 0/0; a failed load: the error text.
    close();
    // Without this the reply with one quest could still be the one that answers.
    backend.clearScripts();
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/client/data"),
                   fake::Reply::json(QJsonObject{{"profile", QJsonObject{{"gems", 100}}}}));
    open();
    ASSERT_TRUE(showsData());
    ASSERT_TRUE(testsupport::waitUntil([&] { return page->quests()->listState() == QStringLiteral("empty"); }));
    EXPECT_EQ(page->quests()->badgeText(), QStringLiteral("0/0"));
    EXPECT_TRUE(page->findChild<QWidget*>(QStringLiteral("questsEmpty")));
    close();
    backend.clearScripts();
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/client/data"), fake::Reply::detail(500, QStringLiteral("x")));
    open();
    ASSERT_TRUE(showsData());
    // A failed load of the client's data stays inside this block; the ranking comes from another
    // request and the page remains in its "data" state.
    ASSERT_TRUE(testsupport::waitUntil([&] { return page->quests()->listState() == QStringLiteral("error"); }));
    EXPECT_EQ(page->quests()->badgeText(), QStringLiteral("0/0"));
}

// The delta and its baseline live as long as a page uses them. If they outlived it, a reopened
// page would add 25 gems that no pending tick accounts for.
TEST_F(LeaderboardTest, ReopeningThePageStartsWithoutOptimisticGems) {
    open();
    ASSERT_TRUE(showsData());
    session->container().notifier(optimisticGemsDeltaProvider).set(25);
    session->container().notifier(baselineGemsProvider).set(340);
    close();
    // Asked with exists() and not read(), since a read would create the provider anew and hide
    // whether it had gone.
    EXPECT_FALSE(session->container().exists(optimisticGemsDeltaProvider));
    open();
    EXPECT_EQ(delta(), 0);
    EXPECT_FALSE(baseline());
}

}  // namespace

namespace {

// A long ranking: the bundle's turn builds the rows in view; the rows down
// to a screen past the view come after the paint that shows them, a screen
// of rows a turn at most, in the bundle's order (Tab and a screen reader go
// down the ranking); the rest only as the page scrolls.
TEST_F(LeaderboardTest, TheRowsInViewComeFirstAndTheRestAScreenATurnAfterTheirPaint) {
    // None of the users is marked as the current one, so all the rows have the same object name,
    // which the checks of the child order and the focus chain rely on.
    QJsonArray users;
    for (int i = 0; i < 120; ++i)
        users.append(QJsonObject{{"rank", i + 1}, {"name", QStringLiteral("Socio %1").arg(i + 1)}, {"gems", 1000 - i},
                                 {"user_id", QStringLiteral("u-%1").arg(i)}});
    for (const QSize size : {QSize(1000, 700), QSize(1440, 900)}) {
        SCOPED_TRACE(size.width());
        backend.script(QStringLiteral("GET"), QStringLiteral("/api/leaderboard/data"), fake::Reply::json(QJsonObject{{"users", users}}));
        // The rows built at each turn of the event loop and at each paint of the window.
        struct TurnWatch : QObject {
            // Set to the page before it is shown; the QPointer turns null when the page is
            // destroyed, so a late event or tick finds nothing to read.
            QPointer<LeaderboardScreen> page;
            QList<int> turns, paints;
            QTimer tick;
            bool eventFilter(QObject*, QEvent* e) override {
                // The page is the window here, and Qt sends UpdateRequest to the window before it
                // repaints. The count noted is thus the number of rows that existed when that
                // paint began.
                if (e->type() == QEvent::UpdateRequest && page) paints.append(page->builtRows());
                // The event goes on to the page: the filter watches and does not change the
                // painting.
                return false;
            }
        } watch;
        // A timer of 0 ms fires on each turn of the event loop, so the difference of two
        // neighbouring samples is what was built between two turns.
        watch.tick.setInterval(0);
        QObject::connect(&watch.tick, &QTimer::timeout, &watch, [&watch] {
            if (watch.page) watch.turns.append(watch.page->builtRows());
        });
        // Built by hand and not with open(), because the filter has to be in place before show()
        // leads to the first paint.
        page = std::make_unique<LeaderboardScreen>(session->container());
        watch.page = page.get();
        page->resize(size);
        page->installEventFilter(&watch);
        page->show();
        watch.tick.start();
        ASSERT_TRUE(showsData());
        const int viewport = page->scrollArea()->viewport()->height();
        // The view plus one screen below it, where a screen is at least px(600): a view of 800
        // gives 1600, and one of 500 gives 1200 if px(600) is 600.
        const int band = std::max(viewport, px(600)) * 2;  // from the top of the view
        // (The virtual clock stands still: the rows wait for a paint and for turns, not for the wait's bound.)
        ASSERT_TRUE(testsupport::waitUntil([&] {
            const QList<QWidget*> r = rows();
            return !r.isEmpty() && r.last()->mapTo(page->scrollArea()->viewport(), QPoint(0, 0)).y() >= band - 2 * px(62);
        })) << "the rows reach a screen past the view";
        // The samples should cover the first build alone, not the scrolling further down.
        watch.tick.stop();
        page->removeEventFilter(&watch);
        ASSERT_TRUE(testsupport::waitUntilQuiet());

        const QList<QWidget*> built = rows();
        ASSERT_FALSE(built.isEmpty());
        const int rowStep = built.size() > 1 ? built[1]->y() - built[0]->y() : px(62);
        // The most rows one turn may add: with px changing nothing, a screen of 700 gives 700 / 62
        // = 11, plus one for the row cut by the edge, so 12.
        const int perScreen = std::max(viewport, px(600)) / px(62) + 1;
        EXPECT_LT(built.size(), 120) << "the rows far below wait for the scroll";
        // The first paint with rows shows the view's rows, and few beyond it.
        const auto firstPaint = std::find_if(watch.paints.cbegin(), watch.paints.cend(), [](int n) { return n > 0; });
        ASSERT_NE(firstPaint, watch.paints.cend());
        // Rows are built from the top, so the first *firstPaint entries of the sorted list are the
        // ones that existed at that paint. Of these, the ones starting below the view are counted.
        const int belowView = int(std::count_if(built.cbegin(), built.cbegin() + *firstPaint, [&](QWidget* r) {
            return r->mapTo(page->scrollArea()->viewport(), QPoint(0, 0)).y() >= viewport;
        }));
        // Two rows of tolerance, as the height of the view can only be estimated until the layout
        // has settled.
        EXPECT_LE(belowView, 2) << "rows past the view were built before the view's paint (" << *firstPaint << " rows, a row every "
                                << rowStep << " px)";
        // The first sample counts in full, as the rows before it came from nothing; after that it
        // is the growth from one turn to the next.
        int largest = watch.turns.isEmpty() ? 0 : watch.turns.first();
        for (qsizetype i = 1; i < watch.turns.size(); ++i) largest = std::max(largest, watch.turns[i] - watch.turns[i - 1]);
        EXPECT_LE(largest, perScreen) << "more than a screen of rows in one turn";
        // The ranking's order is the children's and the focus chain's.
        for (qsizetype i = 0; i < built.size(); ++i) {
            EXPECT_EQ(labelIn(built[i], "memberName"), QStringLiteral("Socio %1").arg(i + 1));
            if (i > 0) { EXPECT_GT(built[i]->y(), built[i - 1]->y()); }
        }
        // Taken in the order findChildren gives, without the sorting of rows(), because the order
        // of the children themselves is what is tested.
        const QList<QWidget*> children = page->findChildren<QWidget*>(QStringLiteral("leaderboardRow"));
        for (qsizetype i = 1; i < children.size(); ++i)
            EXPECT_GT(children[i]->property("memberIndex").toInt(), children[i - 1]->property("memberIndex").toInt());
        // The focus chain is a ring. The walk ends when it is back at the page, and the bound of
        // 5000 ends it if the page is never met again.
        QList<int> tabOrder;
        QWidget* w = page.get();
        for (int i = 0; i < 5000; ++i) {
            w = w->nextInFocusChain();
            if (w == page.get()) break;
            if (w->objectName() == QStringLiteral("leaderboardRow")) tabOrder.append(w->property("memberIndex").toInt());
        }
        EXPECT_EQ(tabOrder.size(), built.size());
        EXPECT_TRUE(std::is_sorted(tabOrder.cbegin(), tabOrder.cend())) << "Tab goes down the ranking";
        // Scrolled to the end of what is built: more rows come.
        const int before = page->builtRows();
        // The bar's maximum covers the room kept for rows not built yet, so this jump brings the
        // view to places that still need their rows.
        page->scrollArea()->verticalScrollBar()->setValue(page->scrollArea()->verticalScrollBar()->maximum());
        ASSERT_TRUE(testsupport::waitUntil([&] { return page->builtRows() > before; })) << "scrolling builds the next rows";
        close();
    }
}

// A ranking longer than the view has its scroll bar from the page's first
// paint: the rows not built yet keep their room, so the rows built later do
// not bring the bar, narrow the view and lay out and paint the whole page
// again at the new width. Once every row is there the room is the rows' own.
TEST_F(LeaderboardTest, ALongRankingHasItsScrollBarFromTheFirstPaint) {
    // Sixty rows are more than either window shows, yet few enough to scroll through to the last
    // one below.
    QJsonArray users;
    for (int i = 0; i < 60; ++i)
        users.append(QJsonObject{{"rank", i + 1}, {"name", QStringLiteral("Socio %1").arg(i + 1)}, {"gems", 1000 - i},
                                 {"user_id", QStringLiteral("u-%1").arg(i)}});
    for (const QSize size : {QSize(1000, 700), QSize(1440, 900)}) {
        SCOPED_TRACE(size.width());
        backend.script(QStringLiteral("GET"), QStringLiteral("/api/leaderboard/data"), fake::Reply::json(QJsonObject{{"users", users}}));
        // The view's width at each of its paints once rows show, and the first row's resizes after its first paint.
        struct Watch : QObject {
            QPointer<LeaderboardScreen> page;
            QPointer<QWidget> firstRow;
            QList<int> widths;
            int rowResizes = 0;
            bool rowPainted = false;
            bool eventFilter(QObject* watched, QEvent* e) override {
                if (!page) return false;
                QWidget* view = page->scrollArea()->viewport();
                // A width is noted only for paints that show rows; the paints of the loading state
                // may have another width and do not count.
                if (watched == view && e->type() == QEvent::Paint && page->builtRows() > 0) widths.append(view->width());
                // A resize before the first paint is ordinary layout work. One after it means the
                // user saw the row at another width, so the counting starts here.
                if (watched == firstRow && e->type() == QEvent::Paint) rowPainted = true;
                if (watched == firstRow && e->type() == QEvent::Resize && rowPainted) ++rowResizes;
                return false;
            }
        } watch;
        page = std::make_unique<LeaderboardScreen>(session->container());
        watch.page = page.get();
        page->resize(size);
        // The scroll area's contents are painted through its viewport, so the filter sits there
        // and, further down, on the first row as well.
        page->scrollArea()->viewport()->installEventFilter(&watch);
        page->show();
        ASSERT_TRUE(showsData());
        ASSERT_FALSE(rows().isEmpty());
        watch.firstRow = rows().first();
        watch.firstRow->installEventFilter(&watch);
        // (The virtual clock stands still: the rows wait for paints and turns.)
        ASSERT_TRUE(testsupport::waitUntil([&] { return !watch.widths.isEmpty(); })) << "the view paints its rows";
        // Waits until a row beyond the view exists: those late rows are the ones that could have
        // brought the bar and narrowed the view.
        ASSERT_TRUE(testsupport::waitUntil([&] {
            const QList<QWidget*> r = rows();
            return r.last()->mapTo(page->scrollArea()->viewport(), QPoint(0, 0)).y() >= page->scrollArea()->viewport()->height();
        })) << "the rows reach past the view";
        ASSERT_TRUE(testsupport::waitUntilQuiet());
        // The width with the bar in place, once nothing moves any more; each earlier paint must
        // already have had it.
        const int finalWidth = page->scrollArea()->viewport()->width();
        EXPECT_TRUE(page->scrollArea()->verticalScrollBar()->isVisible());
        for (const int w : watch.widths) EXPECT_EQ(w, finalWidth) << "the view was painted at another width first";
        EXPECT_EQ(watch.rowResizes, 0) << "a row shown was laid out again when later rows came";
        // Scrolled to the end: every row comes, each in its place, and the page ends with the quests under them.
        QScrollBar* bar = page->scrollArea()->verticalScrollBar();
        // Each jump to the end builds some more rows, so it is repeated until none is missing. The
        // maximum is read anew each time, as it follows the height of the content, and the guard
        // stops a page that no longer builds.
        for (int guard = 0; guard < 200 && page->builtRows() < page->memberCount(); ++guard) {
            bar->setValue(bar->maximum());
            ASSERT_TRUE(testsupport::waitUntilQuiet());
        }
        ASSERT_EQ(page->builtRows(), 60);
        const QList<QWidget*> all = rows();
        for (qsizetype i = 1; i < all.size(); ++i) EXPECT_EQ(all[i]->height(), all[0]->height());
        QWidget* holder = page->findChild<QWidget*>(QStringLiteral("leaderboardRows"));
        ASSERT_TRUE(holder);
        const int rowsEnd = all.last()->geometry().bottom();
        // The room kept for missing rows must shrink to nothing at the end. Up to px(24) may
        // remain, enough for a margin but less than half a row of px(62).
        EXPECT_LE(holder->height() - rowsEnd, px(24)) << "room left under the last row once every row is there";
        close();
    }
}

// At the wide and the compact width nothing of the header, the league or a
// ranking row is cut; with MOVARA_SCREENSHOT_DIR set the page is saved too.
TEST_F(LeaderboardTest, NothingIsClippedAtTheWideAndTheCompactWidth) {
    for (const QSize size : {QSize(1440, 900), QSize(1000, 700)}) {
        SCOPED_TRACE(size.width());
        open(size.width(), size.height());
        ASSERT_TRUE(showsData());
        ASSERT_TRUE(questsListed());
        ASSERT_TRUE(testsupport::waitUntil([&] { return page->headerGems() == 340; }));
        ASSERT_TRUE(testsupport::waitUntilQuiet());
        const int viewport = page->scrollArea()->viewport()->width();
        QWidget* body = page->findChild<QWidget*>(QStringLiteral("leaderboardBody"));
        ASSERT_TRUE(body);
        // The column fills a narrow view and stops at its maximum in a wide one; the viewport's
        // width is used, so the scroll bar is already taken off.
        EXPECT_EQ(body->width(), std::min(viewport, px(LeaderboardScreen::kMaxContentWidth))) << "the column keeps its width";
        for (const char* name : {"leaderboardTitle", "leaderboardGems", "leagueTitle", "leagueSubline", "weeklyChallengeTitle",
                                 "memberName", "memberGems", "questText"}) {
            for (QLabel* l : page->findChildren<QLabel*>(QString::fromLatin1(name))) {
                // The position is taken within the scrolled content and not the view, so labels
                // below the visible part are checked too.
                const QRect box(l->mapTo(page->scrollArea()->widget(), QPoint(0, 0)), l->size());
                EXPECT_LE(box.right(), viewport) << name;
                EXPECT_GE(box.left(), 0) << name;
                // A label on one line is cut when it is narrower than its size hint. One that
                // wraps may well be narrower, as it grows in height instead, so it is left out.
                if (!l->wordWrap()) { EXPECT_GE(l->width(), l->sizeHint().width()) << name << " " << l->text().toStdString(); }
            }
        }
        const QString dir = qEnvironmentVariable("MOVARA_SCREENSHOT_DIR");
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            // Two pictures are taken, from the top and from the end, since a grab holds just the
            // part in view.
            page->scrollArea()->verticalScrollBar()->setValue(0);
            EXPECT_TRUE(page->grab().save(dir + QStringLiteral("/leaderboard-%1x%2.png").arg(size.width()).arg(size.height())));
            page->scrollArea()->verticalScrollBar()->setValue(page->scrollArea()->verticalScrollBar()->maximum());
            EXPECT_TRUE(page->grab().save(dir + QStringLiteral("/leaderboard-end-%1x%2.png").arg(size.width()).arg(size.height())));
        }
        // Closed before the next width, so that the page is laid out from the start at its new
        // size and not resized into it.
        close();
    }
}

}  // namespace
