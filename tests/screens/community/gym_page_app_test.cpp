// The gym page and the gym's banners in the real program against the demo
// backend: the client opens the gym from its route, follows it, lists its
// members and opens one, taps the open day's banner and joins the event; the
// trainer publishes an event with date and time from the community's banner
// button; the owner publishes a promotion as an offer with a picked picture
// and finds it in the gym's showcase.

#include "screens/community/community_app_fixture.h"
#include "gym_app.h"
#include "config/app_theme.h"
#include "config/client_colors.h"
#include "core/prefs.h"
#include "core/router.h"
#include "core/wall_clock.h"
#include "providers/client_service_provider.h"
#include "screens/community/community_screen.h"
#include "screens/community/feed_tab.h"
#include "screens/profiles/followers_screen.h"
#include "screens/profiles/gym_profile_screen.h"
#include "services/client_service.h"
#include "support/fake_gym.h"
#include "support/program_theme.h"
#include "widgets/app_button.h"
#include "widgets/community/banner_composer_sheet.h"
#include "widgets/community/banner_editor_panel.h"
#include "widgets/community/community_openers.h"
#include "widgets/community/event_detail_sheet.h"
#include "widgets/community/pinned_showcase.h"
#include "widgets/external_links.h"
#include "widgets/file_pickers.h"
#include "widgets/gym/gym_members_sheet.h"

#include <QImage>
#include <QJsonArray>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QUrl>
#include <QListView>
#include <gtest/gtest.h>

namespace testsupport {

// Replaces the program's two ways out to the desktop, opening a link and choosing a file, with
// handlers of the test's own, so that three signed-in roles can be played without a person. Each
// scenario goes to a page by route, acts through visible widgets or the composer's setters, and
// waits for the request in the backend's record before it judges the result. Published banners are
// checked twice removed from the composer: it has to close, and the showcase read through the
// client service has to contain the headline. Steps within a scenario build on each other, so
// overlays are closed before the page below is used again.
class GymPageAppTest : public CommunityAppTest {
protected:
    void SetUp() override {
        CommunityAppTest::SetUp();
        // The handler notes the address and returns true, so the caller takes the link as opened
        // and no browser starts.
        setExternalUrlOpenerForTesting([this](const QUrl& url) {
            opened.append(url);
            return true;
        });
    }
    void TearDown() override {
        // Both handlers are set through free functions and would outlive the test; the opener
        // holds a pointer to this fixture, so it is taken out before the fixture is destroyed.
        setExternalUrlOpenerForTesting({});
        setFileDialogForTesting({});
        CommunityAppTest::TearDown();
    }
    // Writes a real picture and lets the file dialog answer with it. Call it before pickImage(),
    // which asks the dialog. The suffix of the name decides the format that QImage::save writes.
    void pickable(const QString& name) {
        const QString path = dir.filePath(name);
        QImage image(640, 360, QImage::Format_RGB32);
        image.fill(QColor(0xF5, 0x9E, 0x0B));
        ASSERT_TRUE(image.save(path));
        // The path is captured by value because the handler is called after this helper has
        // returned.
        setFileDialogForTesting([path](const FileDialogRequest&) { return QStringList{path}; });
    }
    // Returns nullptr when no composer appears, so callers assert on the result before using it.
    BannerComposerSheet* openComposer() {
        KitPressable* button = nullptr;
        // Several widgets may carry this name, hidden ones included; the last visible one decides.
        // If that one is no KitPressable the cast gives null and the plain click below is used
        // instead.
        for (QWidget* w : app->findChildren<QWidget*>(QStringLiteral("communityBanner")))
            if (w->isVisible()) button = qobject_cast<KitPressable*>(w);
        if (button) {
            button->activate();
        } else if (QWidget* w = visible<QWidget>(QStringLiteral("communityBanner"))) {
            click(w);
        }
        if (!waitUntilAdvancing(clock, [&] { return visible<BannerComposerSheet>() != nullptr; })) return nullptr;
        settle();
        // Looked up again after settling, so the caller gets the sheet that is visible now, not
        // one remembered from the wait.
        return visible<BannerComposerSheet>();
    }
    // Asks the service directly, so the check does not depend on what a widget has drawn. A failed
    // read gives an empty array, which leaves the callers' found flag false.
    QJsonArray showcase() {
        Pending<QJsonObject> read;
        start(c().read(clientServiceProvider)->getPinnedShowcase(QStringLiteral("g1")), read);
        // EXPECT and not ASSERT: the ASSERT macros return without a value and do not compile in a
        // function that returns one.
        EXPECT_TRUE(waitUntil([&] { return read.done; }));
        return read.value ? read.value->value("posts").toArray() : QJsonArray();
    }

    // Removed with its pictures when the fixture is destroyed, so the picked paths stay valid for
    // the whole test.
    QTemporaryDir dir;
    QList<QUrl> opened;
};

TEST_F(GymPageAppTest, TheClientOpensTheGymFollowsItMeetsItsMembersAndJoinsTheOpenDay) {
    ASSERT_TRUE(signInTo(QStringLiteral("demo.client"), QStringLiteral("/home")));
    app->router()->go(QStringLiteral("/gym/g1"));
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] {
        GymProfileScreen* page = visible<GymProfileScreen>();
        return page && page->view() == QLatin1String("body");
    }));
    GymProfileScreen* page = visible<GymProfileScreen>();
    // The body can be shown before the showcase is, so the showcase has a wait of its own.
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return visible<PinnedShowcase>(QStringLiteral("gymShowcase")) != nullptr; }));
    keep(QStringLiteral("client-gym-page"));
    page->setHoursExpanded(true);
    page->setTrainersExpanded(true);
    settle();
    keep(QStringLiteral("client-gym-page-sections"));

    auto* follow = visible<AppActionButton>(QStringLiteral("gymFollow"));
    ASSERT_TRUE(follow);
    follow->activate();
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("POST"), QStringLiteral("/api/users/g1/follow")));
    // A recorded request only proves that the follow was sent; the label tells when the page has
    // taken it over. The button is looked up at each try in case the page has rebuilt it.
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] {
        auto* b = visible<AppActionButton>(QStringLiteral("gymFollow"));
        return b && b->label() == QLatin1String("Seguito");
    }));

    click(visible<QWidget>(QStringLiteral("gymStatMembers")));
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] {
        GymMembersContent* sheet = app->findChild<GymMembersContent*>();
        return sheet && sheet->members().size() >= 2 && sheet->listView()->isVisible();
    }));
    keep(QStringLiteral("client-gym-members"));
    GymMembersContent* sheet = app->findChild<GymMembersContent*>();
    const QModelIndex member = sheet->indexOf(QStringLiteral("g1-m1"));
    ASSERT_TRUE(member.isValid());
    // A row outside the visible part of the list has a rectangle outside the viewport, and a click
    // there would miss it.
    sheet->listView()->scrollTo(member);
    settle();
    // Rows are painted by the list and are no widgets, so the click goes to the viewport, in whose
    // coordinates visualRect() answers.
    QTest::mouseClick(sheet->listView()->viewport(), Qt::LeftButton, {}, sheet->listView()->visualRect(member).center());
    // Waits until the sheet is destroyed, not just hidden; the pointer and the model index taken
    // above are dead from here on.
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return app->findChildren<GymMembersContent*>().isEmpty(); }));
    settle();
    keep(QStringLiteral("client-gym-member"));
    closeOverlays();

    // The open day's banner leads to its event sheet; joining opens the calendar.
    PinnedShowcase* showcaseView = visible<PinnedShowcase>(QStringLiteral("gymShowcase"));
    ASSERT_TRUE(showcaseView);
    showcaseView->choose(community_rules::PinnedCategory::event);
    settle();
    QWidget* openDay = nullptr;
    // Tiles are told apart by the postId property; p-106 is the post whose participate and
    // calendar paths are checked below.
    for (QWidget* tile : showcaseView->tiles())
        if (tile->property("postId").toString() == QLatin1String("p-106")) openDay = tile;
    click(openDay);
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return visible<EventDetailSheet>() != nullptr; }));
    keep(QStringLiteral("client-event-sheet"));
    auto* join = visible<AppActionButton>(QStringLiteral("eventParticipate"));
    ASSERT_TRUE(join);
    EXPECT_EQ(join->label(), QStringLiteral("Partecipa"));
    join->activate();
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("POST"), QStringLiteral("/api/community/posts/p-106/participate")));
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return !opened.isEmpty(); }));
    // Only the path is compared, so the server address and any query may differ.
    EXPECT_EQ(opened.last().path(), QStringLiteral("/api/community/posts/p-106/calendar.ics"));
    settle();
    EXPECT_EQ(shownText(QStringLiteral("eventParticipantsText")), QStringLiteral("24 / 40 partecipanti"));
    keep(QStringLiteral("client-event-joined"));
    closeOverlays();

    // The followers counter lists the followers of the gym's account.
    click(visible<QWidget>(QStringLiteral("gymStatFollowers")));
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return visible<FollowersScreen>() != nullptr; }));
    EXPECT_EQ(visible<FollowersScreen>()->tab(), 0);
    // The tab index only says which tab is selected; the request shows whose followers were
    // loaded.
    EXPECT_TRUE(backend.waitForRequests(QStringLiteral("GET"), QStringLiteral("/api/users/g1/followers")));
}

TEST_F(GymPageAppTest, TheTrainerPublishesAnEventWithDateAndTimeFromTheCommunity) {
    ASSERT_TRUE(signInTo(QStringLiteral("demo.trainer"), QStringLiteral("/trainer")));
    ASSERT_TRUE(openCommunity(QStringLiteral("/trainer/community")));
    BannerComposerSheet* composer = openComposer();
    ASSERT_TRUE(composer);
    // The test never chooses a category, so the date and time set below rely on this starting
    // value.
    EXPECT_EQ(composer->category(), banner_rules::Category::event);
    pickable(QStringLiteral("mobilita.png"));
    composer->editor()->pickImage();
    composer->editor()->headlineField()->setText(QStringLiteral("Workshop di mobilità"));
    composer->editor()->subheadField()->setPlainText(QStringLiteral("Un'ora per anche, spalle e schiena"));
    composer->editor()->applyQuickLabel(QStringLiteral("Prenota"));
    composer->editor()->setCtaTarget(BannerCtaTarget::eventRsvp);
    // Counted from the program's own clock, as is the expected value below: if today is the 1st,
    // both sides give the 10th.
    composer->setEventDate(core::currentDate().addDays(9));
    composer->setEventTime(QTime(18, 30));
    settle();
    keep(QStringLiteral("trainer-banner-composer"));
    auto* publish = visible<AppActionButton>(QStringLiteral("bannerPublish"));
    ASSERT_TRUE(publish);
    publish->activate();
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("POST"), QStringLiteral("/api/community/posts")));
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return visible<BannerComposerSheet>() == nullptr; })) << "the composer closes once published";
    bool found = false;
    for (const QJsonValue& v : showcase()) {
        const QJsonObject post = v.toObject();
        // The showcase may hold other posts too, so this one is found by its headline.
        if (post.value("banner_headline") != QJsonValue("Workshop di mobilità")) continue;
        found = true;
        EXPECT_EQ(post.value("event_time"), QJsonValue("18:30"));
        EXPECT_EQ(post.value("event_date"), QJsonValue(core::currentDate().addDays(9).toString(Qt::ISODate)));
    }
    // Without this check the test would pass with no matching post, since the expectations in the
    // loop would never run.
    EXPECT_TRUE(found);
    settle();
    keep(QStringLiteral("trainer-feed-after-banner"));
}

TEST_F(GymPageAppTest, TheOwnerPublishesAPromotionAsAnOfferAndFindsItInTheShowcase) {
    ASSERT_TRUE(signInTo(QStringLiteral("demo.owner"), QStringLiteral("/owner")));
    ASSERT_TRUE(openCommunity(QStringLiteral("/owner/community")));
    BannerComposerSheet* composer = openComposer();
    ASSERT_TRUE(composer);
    EXPECT_TRUE(composer->offerMode());
    // The options arrive after the sheet is shown; the form is filled in only once they are there.
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return composer->offerOptionsLoaded(); }));
    pickable(QStringLiteral("estate.png"));
    composer->editor()->pickImage();
    composer->editor()->headlineField()->setText(QStringLiteral("Estate -25% sul trimestrale"));
    composer->editor()->subheadField()->setPlainText(QStringLiteral("Solo fino al 30 giugno"));
    composer->editor()->applyQuickLabel(QStringLiteral("Iscriviti"));
    composer->editor()->setCtaTarget(BannerCtaTarget::offerCheckout);
    composer->findChild<QLineEdit*>(QStringLiteral("offerDiscountValue"))->setText(QStringLiteral("25"));
    composer->findChild<QLineEdit*>(QStringLiteral("offerCoupon"))->setText(QStringLiteral("estate25"));
    settle();
    keep(QStringLiteral("owner-offer-composer"));
    auto* publish = visible<AppActionButton>(QStringLiteral("bannerPublish"));
    ASSERT_TRUE(publish);
    EXPECT_EQ(publish->label(), QStringLiteral("Pubblica offerta"));
    publish->activate();
    // An offer goes to an address of its own, unlike the trainer's event, yet the showcase read
    // below must return it among the posts.
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("POST"), QStringLiteral("/api/owner/offers")));
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return visible<BannerComposerSheet>() == nullptr; }));
    bool found = false;
    for (const QJsonValue& v : showcase())
        found = found || v.toObject().value("banner_headline") == QJsonValue("Estate -25% sul trimestrale");
    EXPECT_TRUE(found);
    // The gym's page, as its posts' gym links open it.
    community_open::openGymPage(screen(), c(), QStringLiteral("g1"));
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return visible<PinnedShowcase>(QStringLiteral("gymShowcase")) != nullptr; }));
    PinnedShowcase* showcaseView = visible<PinnedShowcase>(QStringLiteral("gymShowcase"));
    // The promotion is shown under its category, so that is chosen before the page is kept.
    showcaseView->choose(community_rules::PinnedCategory::promo);
    settle();
    keep(QStringLiteral("owner-gym-page-showcase"));
}

}  // namespace testsupport
