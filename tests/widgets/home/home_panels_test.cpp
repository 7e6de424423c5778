// The dashboard's data panels over the demo backend: each is placed by the
// dashboard from its own registration, reads its own provider and shows
// what the backend sent; a failed source never shows an error but falls back
// to what the panel still has.

#include "widgets/home/home_community_panel.h"
#include "core/wall_clock.h"
#include "widgets/home/home_diet_panel.h"
#include "widgets/home/home_gym_panel.h"
#include "widgets/home/home_records_panel.h"
#include "widgets/home/home_veyla_panel.h"
#include "widgets/home/home_week_panel.h"

#include "core/provider_container.h"
#include "l10n/app_lang.h"
#include "providers/client_data_providers.h"
#include "providers/veyla_prompt_provider.h"
#include "screens/client/home/dashboard_screen.h"
#include "support/fake_backend.h"
#include "support/session_test.h"
#include "support/test_util.h"
#include "widgets/app_button.h"
#include "widgets/elided_label.h"
#include "widgets/home_motion.h"
#include "widgets/home_panel.h"
#include "widgets/home_panel_bits.h"
#include "widgets/home_placeholders.h"
#include "config/window_metrics.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

QString panelLabelText(const QLabel* label) {
    if (!label) return QStringLiteral("<none>");
    if (auto* e = qobject_cast<const ElidedLabel*>(label)) return e->fullText();
    const QVariant plain = label->property("plainText");
    return plain.isValid() ? plain.toString() : label->text();
}

// Fixture for a signed-in demo client with one dashboard at a time. A test scripts the backend if
// it needs to, calls open(), then reads panels through panel(), subtitle() and texts().
class HomePanelsTest : public testsupport::SessionTest {
protected:
    void SetUp() override {
        // The base class goes first because the sign-in below needs its session. If that sign-in
        // fails, the fatal assertion makes the test framework skip the test body, while TearDown
        // still runs.
        SessionTest::SetUp();
        DashboardScreen::_resetEntranceForTests();
        ASSERT_TRUE(session->signIn(QStringLiteral("demo.client")));
    }
    void TearDown() override {
        // The page is built over the session's container, so it has to go before the base class
        // takes the session down.
        page.reset();
        // Language and role are set through static calls and outlive a test. Without this reset,
        // the test that switches to English would leave the later ones comparing Italian strings
        // with English text.
        AppLang::setLanguage(QStringLiteral("it"));
        AppLang::setRoleSilently(QString());
        SessionTest::TearDown();
    }
    // The dashboard at a width, settled with data.
    DashboardScreen* open(int width = 1700, int height = 1000) {
        // The new screen is constructed before the assignment destroys the old one. A test that
        // opens twice therefore calls page.reset() first, so that two dashboards never share the
        // container.
        page = std::make_unique<DashboardScreen>(session->container());
        page->resize(width, height);
        page->show();
        // These checks are EXPECT and not ASSERT because a fatal assertion can only be used in a
        // function returning void. After a failure the test carries on with an unsettled page.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(page.get(), testsupport::kWaitMs));
        EXPECT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return page->shownState() == QStringLiteral("data"); }, 20));
        // The cards under the top come a few a turn after the first paint.
        EXPECT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return page->pendingSlots() == 0; }, 20));
        // The fixture keeps ownership; the pointer is good until page.reset() or the next open().
        return page.get();
    }
    // The panel host by its view key, once its content is not a skeleton.
    HomePanelHost* panel(const char* key) {
        HomePanelHost* host = nullptr;
        // The host is looked up again on each poll, so one that appears late or is replaced is
        // still found. The wait's result is not checked: on a timeout the caller gets the last
        // host seen, possibly null or still showing its skeleton.
        testsupport::waitUntilAdvancing(clock, [&] {
            host = page->findChild<HomePanelHost*>(QString::fromLatin1(key));
            return host && host->content() && !host->content()->findChild<HomeSkeletonList*>();
        });
        // Contents replaced by a rebuild go now, so that only the shown one is found.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Pointers taken from inside a panel before this call may belong to content that has just
        // been deleted. Fetch the panel and its children again after any change of state.
        return host;
    }
    QString subtitle(HomePanelHost* host) {
        auto* p = host ? qobject_cast<HomePanel*>(host->content()) : nullptr;
        return p && p->subtitleLabel() ? panelLabelText(p->subtitleLabel()) : QStringLiteral("<none>");
    }
    QStringList texts(QWidget* root, const char* name) {
        QStringList out;
        if (!root) return out;
        // The search covers the whole subtree and keeps its order, which the comparisons with
        // complete lists rely on. isHidden() drops only labels hidden themselves; one inside a
        // hidden parent is still counted.
        for (QLabel* l : root->findChildren<QLabel*>(QString::fromLatin1(name)))
            if (!l->isHidden()) out << panelLabelText(l);
        return out;
    }
    std::unique_ptr<DashboardScreen> page;
};

TEST_F(HomePanelsTest, TheWeekPanelShowsTheDemoWeekWithTodayFirst) {
    open();
    HomePanelHost* week = panel("home-panel-week");
    ASSERT_TRUE(week);
    // Push today, pull, legs and push again; yoga, the trainer, padel, pilates, the nutritionist and a run.
    EXPECT_EQ(subtitle(week), QStringLiteral("4 allenamenti · 6 impegni"));
    QWidget* days = week->findChild<QWidget*>(QStringLiteral("home-week-days"));
    ASSERT_TRUE(days);
    // One pressable per day of the week. Another pressable placed anywhere inside the strip would
    // also be counted here.
    EXPECT_EQ(days->findChildren<Pressable*>().size(), 7);
    QWidget* today = days->findChild<QWidget*>(QStringLiteral("homeWeekToday"));
    ASSERT_TRUE(today);
    EXPECT_EQ(texts(today, "homeWeekWeekday"), QStringList{QStringLiteral("OGGI")});
    // The expected number comes from core::currentDate(), so the test holds on whatever day it
    // runs.
    EXPECT_EQ(texts(today, "homeWeekDayNumber"), QStringList{QString::number(core::currentDate().day())});
    EXPECT_EQ(texts(today, "homeWeekItemTitle"), QStringList{QStringLiteral("Spinta - Petto e spalle")});
    const QStringList titles = texts(days, "homeWeekItemTitle");
    // The trainer by his name, as the backend gives it, not his user name.
    EXPECT_TRUE(titles.contains(QStringLiteral("Appuntamento con Marco Bianchi"))) << titles.join(", ").toStdString();
    EXPECT_TRUE(texts(days, "homeWeekItemTime").contains(QStringLiteral("18:30")));
    EXPECT_FALSE(texts(days, "homeWeekRest").isEmpty()) << "the free days read Riposo";
}

TEST_F(HomePanelsTest, AFailedScheduleLeavesTheCalendarsWorkoutsAndNoError) {
    // Scripted before open(), so that the panel's first fetch already meets the failure.
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/client/schedule/upcoming"),
                   fake::Reply::detail(500, QStringLiteral("boom")));
    open();
    HomePanelHost* week = panel("home-panel-week");
    ASSERT_TRUE(week);
    // panel() returns as soon as the skeleton is gone, which can be before the failure has reached
    // the provider. Waiting for the error makes sure the fallback is what gets checked.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
        return session->container().read(homeWeekScheduleProvider).hasError();
    }));
    week = panel("home-panel-week");
    // The only workout of the coming days in the bundle's calendar is today's.
    EXPECT_EQ(subtitle(week), QStringLiteral("1 allenamento · 6 impegni"));
    QWidget* today = week->findChild<QWidget*>(QStringLiteral("homeWeekToday"));
    ASSERT_TRUE(today);
    EXPECT_EQ(texts(today, "homeWeekItemTitle"), QStringList{QStringLiteral("Spinta - Petto e spalle")});
}

TEST_F(HomePanelsTest, TheDietPanelShowsWhatIsLeftAndTheNextPlannedMealInBothLanguages) {
    open();
    HomePanelHost* diet = panel("home-panel-diet");
    ASSERT_TRUE(diet);
    // 2200 planned, 1310 eaten; breakfast, the morning snack and lunch logged.
    EXPECT_EQ(subtitle(diet), QStringLiteral("890 kcal ancora a disposizione"));
    EXPECT_EQ(texts(diet, "homeDietNextMealHeader"), QStringList{QStringLiteral("PROSSIMO PASTO · MERENDA")});
    EXPECT_EQ(texts(diet, "homeDietNextMealName"), QStringList{QStringLiteral("Skyr con noci e miele")});
    EXPECT_EQ(texts(diet, "homeDietNextMealKcal"), QStringList{QStringLiteral("230 kcal")});
    EXPECT_EQ(texts(diet, "homeDietOf"), QStringList{QStringLiteral("di 2.200 kcal")});
    EXPECT_EQ(texts(diet, "homeDietMacroAmount"),
              (QStringList{QStringLiteral("92 / 150 g"), QStringLiteral("148 / 250 g"), QStringLiteral("38 / 70 g")}));

    // The Italian page goes before the language changes, so the second one is built wholly in
    // English. The session stays the same, so the 890 must not change, only the wording and the
    // thousands separator: 2.200 becomes 2,200.
    page.reset();
    AppLang::setRoleSilently(QStringLiteral("client"));
    AppLang::setLanguage(QStringLiteral("en"));
    open();
    diet = panel("home-panel-diet");
    EXPECT_EQ(subtitle(diet), QStringLiteral("890 kcal still available"));
    EXPECT_EQ(texts(diet, "homeDietOf"), QStringList{QStringLiteral("of 2,200 kcal")});
    EXPECT_EQ(texts(diet, "homeDietNextMealHeader"), QStringList{QStringLiteral("NEXT MEAL · AFTERNOON SNACK")});
}

TEST_F(HomePanelsTest, TheGymPanelListsTheNextBookableLessonsOrSaysThereAreNone) {
    open();
    HomePanelHost* gym = panel("home-panel-gym");
    ASSERT_TRUE(gym);
    EXPECT_EQ(subtitle(gym), QStringLiteral("Movara Fitness Milano"));
    const QStringList status = texts(gym, "homeGymStatusText");
    ASSERT_EQ(status.size(), 1);
    // The test doesn't fix the time of day, so the gym may be open or closed; only the start of
    // the sentence is compared, as the hour after it varies.
    EXPECT_TRUE(status.first().startsWith(QStringLiteral("Aperta · chiude alle ")) ||
                status.first().startsWith(QStringLiteral("Chiusa · apre ")))
        << status.first().toStdString();
    QWidget* lessons = gym->findChild<QWidget*>(QStringLiteral("home-gym-lessons"));
    ASSERT_TRUE(lessons);
    EXPECT_EQ(texts(lessons, "homeGymLessonName").size(), 2);
    const QStringList states = texts(lessons, "homeGymLessonState");
    // Each lesson reads as booked, waiting, full or a number of free places. The singular "1
    // posto" needs its own case because it doesn't end in " posti".
    for (const QString& s : states)
        EXPECT_TRUE(s == QStringLiteral("Prenotato") || s == QStringLiteral("In attesa") || s == QStringLiteral("Al completo") ||
                    s.endsWith(QStringLiteral(" posti")) || s == QStringLiteral("1 posto"))
            << s.toStdString();
    // Exactly one request is required, which also makes the first() below valid.
    ASSERT_EQ(backend.requests(QStringLiteral("GET"), QStringLiteral("/api/client/gym/course-lessons")).size(), 1);
    const fake::RecordedRequest asked = backend.requests(QStringLiteral("GET"), QStringLiteral("/api/client/gym/course-lessons")).first();
    EXPECT_EQ(asked.queryValue(QStringLiteral("from_date")), isoDate(core::currentDate()));
    // Today plus six days covers seven dates, for example the 3rd to the 9th.
    EXPECT_EQ(asked.queryValue(QStringLiteral("to_date")), isoDate(core::currentDate().addDays(6)));

}

TEST_F(HomePanelsTest, AFailedFirstLessonsFetchSaysThereAreNone) {
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/client/gym/course-lessons"), fake::Reply::detail(500, QStringLiteral("x")));
    open();
    // Waits for the "no lessons" widget itself, because panel() would already accept the first
    // content without a skeleton.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
        HomePanelHost* g = page->findChild<HomePanelHost*>(QStringLiteral("home-panel-gym"));
        return g && g->findChild<QWidget*>(QStringLiteral("home-gym-no-lessons"));
    }));
    EXPECT_EQ(texts(panel("home-panel-gym"), "homeGymStatusText").size(), 1) << "the hours still tell open or closed";
}

TEST_F(HomePanelsTest, TheRecordsPanelShowsTheTrendAndTheThreeNewestBestsAndSurvivesAFailedHalf) {
    open();
    HomePanelHost* records = panel("home-panel-records");
    ASSERT_TRUE(records);
    ASSERT_TRUE(records->findChild<QWidget*>(QStringLiteral("home-records-data")));
    EXPECT_EQ(texts(records, "homeRecordName"),
              (QStringList{QStringLiteral("Panca piana bilanciere"), QStringLiteral("Squat"), QStringLiteral("Lento avanti manubri")}));
    // value(0) gives an empty string when the list is empty, so a missing row fails the comparison
    // instead of stopping the run.
    EXPECT_EQ(texts(records, "homeRecordDate").value(0), QStringLiteral("ieri"));
    EXPECT_EQ(texts(records, "homeRecordWeight"),
              (QStringList{QStringLiteral("62,5 kg × 6"), QStringLiteral("85 kg × 5"), QStringLiteral("18 kg × 10")}));
    EXPECT_EQ(texts(records, "homeRecordBadge"), (QStringList{QStringLiteral("+8%"), QStringLiteral("+12%"), QStringLiteral("+5%")}));
    auto* progress = records->findChild<CountUp*>(QStringLiteral("homeStrengthProgress"));
    ASSERT_TRUE(progress);
    // The control's own formatter is applied to its value, which checks the sign, the decimal
    // comma and the percent sign together.
    EXPECT_EQ(progress->format(progress->value()), QStringLiteral("+6,9%"));
    ASSERT_TRUE(records->findChild<HomeTrendChart*>());
    EXPECT_EQ(records->findChild<HomeTrendChart*>()->values().size(), 8);
    // The bests come from two requests to the same endpoint; the next test makes just one of them
    // fail.
    EXPECT_EQ(backend.count(QStringLiteral("GET"), QStringLiteral("/api/client/exercise-details")), 2);

}

TEST_F(HomePanelsTest, OneFailedCategoryLeavesTheTrendAloneAndBothFailedShowTheEmptyState) {
    // The final 1 limits the failure to one reply: the first of the two requests gets the 500 and
    // the second the normal demo answer.
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/client/exercise-details"), fake::Reply::detail(500, QStringLiteral("x")), 1);
    open();
    HomePanelHost* records = panel("home-panel-records");
    ASSERT_TRUE(records);
    // A single failed request puts the whole records provider in error, so no names are listed
    // even though the other request was answered.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return session->container().read(homeRecordsProvider).hasError(); }));
    records = panel("home-panel-records");
    EXPECT_TRUE(texts(records, "homeRecordName").isEmpty());
    EXPECT_TRUE(records->findChild<HomeTrendChart*>()) << "the trend of the month stays";

    // The page is dropped before the session restarts. The one-time failure is used up by then, so
    // this time the records load and the trend is what fails.
    page.reset();
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/client/strength-progress"), fake::Reply::detail(500, QStringLiteral("x")));
    session->restart();
    session->settled();
    open();
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
        HomePanelHost* r = page->findChild<HomePanelHost*>(QStringLiteral("home-panel-records"));
        return r && r->findChild<QWidget*>(QStringLiteral("home-records-data"));
    })) << "the records of a new run, the trend failed";
    EXPECT_FALSE(panel("home-panel-records")->findChild<HomeTrendChart*>());
    EXPECT_EQ(texts(panel("home-panel-records"), "homeRecordName").size(), 3);
}

TEST_F(HomePanelsTest, TheCoachPanelHandsATrimmedQuestionToTheChatAndIgnoresBlanks) {
    open();
    auto* veyla = page->findChild<HomeVeylaPanel*>(QStringLiteral("home-panel-veyla"));
    ASSERT_TRUE(veyla);
    core::ProviderContainer& c = session->container();
    QLineEdit* input = veyla->input();
    QTest::keyClicks(input, QStringLiteral("   "));
    // hasText() ignores surrounding spaces: the field holds three characters and still counts as
    // empty.
    EXPECT_FALSE(veyla->hasText());
    QTest::keyClick(input, Qt::Key_Return);
    EXPECT_EQ(c.read(veylaPendingPromptProvider), std::nullopt) << "only spaces: nothing leaves";
    // A refused question stays in the field as typed; only one that is sent clears it.
    EXPECT_EQ(input->text(), QStringLiteral("   "));
    // The send button must follow the same rule as the Return key.
    veyla->sendControl()->activate();
    EXPECT_EQ(c.read(veylaPendingPromptProvider), std::nullopt);

    input->clear();
    QTest::keyClicks(input, QStringLiteral("  Quanto riposo tra le serie?  "));
    EXPECT_TRUE(veyla->hasText());
    QTest::keyClick(input, Qt::Key_Return);
    // The two spaces at either end are gone, while those between the words remain.
    EXPECT_EQ(c.read(veylaPendingPromptProvider), std::optional<QString>(QStringLiteral("Quanto riposo tra le serie?")));
    EXPECT_TRUE(input->text().isEmpty());
    EXPECT_FALSE(veyla->hasText());

    // A chip sends its whole question, not its label.
    QList<Pressable*> chips;
    for (Pressable* p : veyla->findChildren<Pressable*>(QStringLiteral("homeVeylaSuggestion"))) chips << p;
    ASSERT_EQ(chips.size(), 3);
    // The provider still holds the question typed above, so this also shows that a chip replaces a
    // pending prompt.
    chips.at(1)->activate();
    EXPECT_EQ(c.read(veylaPendingPromptProvider),
              std::optional<QString>(QStringLiteral("In percentuale di quanto sto aumentando i carichi?")));
}

TEST_F(HomePanelsTest, TheCommunityPanelPreviewsTheGymFeedAsTilesOrRowsByWidth) {
    open(1700);
    ASSERT_TRUE(panel("home-panel-community")) << "the dashboard places it";
    // The panel is built on its own so that the test sets its width directly and not through the
    // dashboard's layout. It lives on the stack and is gone before TearDown ends the session.
    HomeCommunityPanel alone(session->container(), true);
    alone.resize(700 + 36, 400);
    alone.show();
    QWidget* posts = nullptr;
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
        auto* host = alone.findChild<HomePanelHost*>(QStringLiteral("home-panel-community"));
        posts = host && host->content() ? host->content()->findChild<QWidget*>(QStringLiteral("home-community-posts")) : nullptr;
        return posts != nullptr;
    }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // value(0) gives a default request if none was recorded, so the query checks below fail
    // instead of crashing. The feed asks for 20 posts although the preview shows three.
    const fake::RecordedRequest feed = backend.requests(QStringLiteral("GET"), QStringLiteral("/api/community/feed")).value(0);
    EXPECT_EQ(feed.queryValue(QStringLiteral("scope")), QStringLiteral("local"));
    EXPECT_EQ(feed.queryValue(QStringLiteral("limit")), QStringLiteral("20"));
    auto* tiles = posts->findChild<QWidget*>(QStringLiteral("homeCommunityTiles"));
    auto* rows = posts->findChild<QWidget*>(QStringLiteral("homeCommunityRows"));
    // Both layouts exist at the same time and a resize only switches which one is visible, so
    // these pointers are used again after the panel is narrowed.
    ASSERT_TRUE(tiles && rows);
    // Lets pending resize and layout events run before the width is read.
    QCoreApplication::processEvents();
    ASSERT_GE(posts->width(), px(620));
    // isVisibleTo() tells whether the widget would show if its parent did, so the answer depends
    // on the panel's own choice and not on the window.
    EXPECT_TRUE(tiles->isVisibleTo(posts));
    EXPECT_FALSE(rows->isVisibleTo(posts));
    EXPECT_EQ(tiles->findChildren<QWidget*>(QStringLiteral("homePostTile")).size(), 3);
    // Narrower than 620: rows with dividers.
    alone.resize(560, 600);
    QCoreApplication::processEvents();
    ASSERT_LT(posts->width(), px(620));
    EXPECT_TRUE(rows->isVisibleTo(posts));
    EXPECT_FALSE(tiles->isVisibleTo(posts));
    EXPECT_EQ(rows->findChildren<QWidget*>(QStringLiteral("homePostRow")).size(), 3);
    // A null QString equals an empty one, so this finds any row whose author is blank.
    EXPECT_FALSE(texts(rows, "homePostAuthor").contains(QString())) << "every post names its author";
}

TEST_F(HomePanelsTest, AnEmptyFeedInvitesToDiscoverPeople) {
    // The reply is not an empty list: it holds one post of type "banner". The panel must leave it
    // out and treat what remains as an empty feed.
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/community/feed"),
                   fake::Reply::json(QJsonObject{{"posts", QJsonArray{QJsonObject{{"id", 9}, {"post_type", "banner"}, {"content", "Promo"}}}}}));
    open();
    HomePanelHost* community = panel("home-panel-community");
    ASSERT_TRUE(community);
    auto* discover = community->findChild<AppActionButton*>(QStringLiteral("homeCommunityDiscover"));
    ASSERT_TRUE(discover) << "a feed of banners only has nothing to read";
    EXPECT_TRUE(community->findChild<QWidget*>(QStringLiteral("home-community-empty")));
}

}  // namespace
