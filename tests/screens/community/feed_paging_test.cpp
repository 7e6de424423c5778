// The gym feed of the real program against the demo community, paged while
// the client scrolls: each page asks with the cursor of the one before, no
// second request while one runs, none after "has_more" is false; a failed
// page changes nothing and the next scroll near the end asks again. A post
// a notification names opens once its feed tab is there, also when it is
// not among the loaded posts. The opening builds only the cards near the
// view; the rest come as the list nears them. A feed left for another page
// lets the cards away from its view go (each leaves a stand-in of its
// height), shows the same cards at the same place when it comes back, and
// builds the others again as they come near.

#include "screens/community/community_app_fixture.h"

#include "models/community_posts.h"
#include "providers/client_data_providers.h"
#include "providers/community_providers.h"
#include "providers/push_intents.h"
#include "screens/community/post_detail_page.h"
#include "widgets/community/pinned_showcase.h"
#include "support/fake_gym.h"

#include <QDeadlineTimer>
#include <QThread>

using testsupport::waitUntil;
using testsupport::waitUntilAdvancing;

namespace {

const QString kFpGet = QStringLiteral("GET");
const QString kFpFeed = QStringLiteral("/api/community/feed");

class FeedPagingTest : public testsupport::CommunityAppTest {
protected:
    // The cursors the gym feed was asked with, in order ("" for the first page).
    QStringList localCursors() {
        QStringList out;
        for (const fake::RecordedRequest& r : backend.requests(kFpGet, kFpFeed))
            if (r.queryValue(QStringLiteral("scope")) == QLatin1String("local"))
                out << r.queryValue(QStringLiteral("cursor")).value_or(QString());
        return out;
    }
    int localPosts() { return int(c().read(communityFeedProvider(QStringLiteral("local"))).posts.size()); }
    bool moreToCome() { return c().read(communityFeedProvider(QStringLiteral("local"))).morePages; }
    bool pagingNow() { return c().read(communityFeedProvider(QStringLiteral("local"))).loadingMore; }
    // Scrolls the gym feed towards its end, building the cards on the way,
    // until the feed has been asked `asked` times or the end holds still.
    void scrollUntil(int asked) {
        FeedTab* f = feed();
        ASSERT_TRUE(f);
        for (int i = 0; i < 80 && int(localCursors().size()) < asked; ++i) {
            QScrollBar* bar = f->scrollArea()->verticalScrollBar();
            bar->setValue(bar->maximum());
            settle();
        }
    }
};

}  // namespace

TEST_F(FeedPagingTest, TheGymFeedPagesByCursorToItsThirdPageAndRetriesAFailedOne) {
    ASSERT_TRUE(signInTo(QStringLiteral("demo.client"), QStringLiteral("/home")));
    ASSERT_TRUE(openCommunity(QStringLiteral("/community")));
    ASSERT_TRUE(waitUntil([&] { return localPosts() == 20; }));
    EXPECT_TRUE(moreToCome());

    // The second page fails once: nothing changes, the next scroll asks again.
    backend.script(kFpGet, kFpFeed, fake::Reply::detail(503, QStringLiteral("Servizio non disponibile")), 1);
    const int asked = int(localCursors().size());
    scrollUntil(asked + 1);
    ASSERT_TRUE(waitUntil([&] { return int(localCursors().size()) == asked + 1 && !pagingNow(); }));
    EXPECT_EQ(localCursors().last(), QStringLiteral("o20"));
    EXPECT_EQ(localPosts(), 20) << "a failed page leaves the list as it was";
    EXPECT_TRUE(moreToCome());

    // The retry, held: scrolling again while it runs asks nothing more.
    backend.setAnswersHeld(true, kFpFeed);
    FeedTab* f = feed();
    QScrollBar* bar = f->scrollArea()->verticalScrollBar();
    bar->setValue(bar->maximum() - 100);
    bar->setValue(bar->maximum());
    ASSERT_TRUE(waitUntil([&] { return backend.heldCount(kFpFeed) == 1; }));
    EXPECT_TRUE(pagingNow());
    for (int i = 0; i < 3; ++i) {
        bar->setValue(bar->maximum() - 50);
        bar->setValue(bar->maximum());
        settle();
    }
    EXPECT_EQ(localCursors().size(), asked + 2) << "one page at a time";
    backend.setAnswersHeld(false, kFpFeed);
    backend.releaseHeld(kFpFeed);
    ASSERT_TRUE(waitUntil([&] { return localPosts() == 40 && !pagingNow(); }));
    EXPECT_EQ(localCursors().last(), QStringLiteral("o20"));
    keep(QStringLiteral("client-feed-page-2"));

    // The third page is the last.
    scrollUntil(asked + 3);
    ASSERT_TRUE(waitUntil([&] { return !moreToCome() && !pagingNow(); }));
    EXPECT_EQ(localCursors().last(), QStringLiteral("o40"));
    EXPECT_GT(localPosts(), 40);
    const int total = localPosts();
    scrollUntil(asked + 4);  // the end holds still: no fourth page
    EXPECT_EQ(localCursors().size(), asked + 3) << "nothing asked after has_more is false";
    EXPECT_EQ(localPosts(), total);
    EXPECT_GE(feed()->cards().size(), total - 1) << "every post has its card (a challenge may have none)";
    keep(QStringLiteral("client-feed-page-3"));
}

TEST_F(FeedPagingTest, TheGymFeedOpensWithTheCardsNearTheViewAndBuildsTheRestAsTheyComeNear) {
    ASSERT_TRUE(signInTo(QStringLiteral("demo.client"), QStringLiteral("/home")));
    ASSERT_TRUE(openCommunity(QStringLiteral("/community")));
    ASSERT_TRUE(waitUntil([&] { return localPosts() == 20; }));
    settle();
    FeedTab* f = feed();
    ASSERT_TRUE(f);
    QScrollArea* scroll = f->scrollArea();
    const auto bottomOfBuilt = [&] {
        PostCard* last = f->cards().last();
        return last->mapTo(scroll->widget(), QPoint(0, last->height())).y();
    };
    // The opening builds the first screen and about one more (in steps of
    // four cards, each its own turn of the event loop), not the page's twenty.
    const int opened = int(f->cards().size());
    const int screen = scroll->viewport()->height();
    ASSERT_GT(opened, 0);
    EXPECT_LT(opened, 20) << "every card of the page built at the opening";
    EXPECT_GE(bottomOfBuilt(), screen) << "the first screen is covered";
    int reaching = opened;  // the first card reaching past the second screen
    for (int i = 0; i < opened; ++i) {
        PostCard* card = f->cards().at(i);
        if (card->mapTo(scroll->widget(), QPoint(0, card->height())).y() > 2 * screen) {
            reaching = i;
            break;
        }
    }
    EXPECT_LE(opened, reaching + 4) << "built well beyond the view";
    // Scrolling down brings the next ones in.
    QScrollBar* bar = scroll->verticalScrollBar();
    bar->setValue(bar->maximum());
    settle();
    EXPECT_GT(f->cards().size(), opened);
}

// The gym's showcase is laid out once for what it shows: the feed's next
// states (a like, the first page read again) leave it as it was built, the
// same widget with the same tiles.
TEST_F(FeedPagingTest, TheShowcaseIsLaidOutOnceWhileTheFeedsStatesChange) {
    ASSERT_TRUE(signInTo(QStringLiteral("demo.client"), QStringLiteral("/home")));
    ASSERT_TRUE(openCommunity(QStringLiteral("/community")));
    FeedTab* f = feed();
    ASSERT_TRUE(f);
    ASSERT_TRUE(waitUntil([&] { return f->showcase() && !f->showcase()->isEmptyShowcase(); }));
    settle();
    QPointer<PinnedShowcase> showcase = f->showcase();
    const int builds = showcase->builds();
    const QList<QWidget*> tiles = showcase->tiles();
    const int states = f->stateBuilds();

    PostCard* first = f->cards().first();
    ASSERT_TRUE(first);
    click(first->likeButton());
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("POST"),
                                        QStringLiteral("/api/community/posts/%1/like").arg(posts::postId(first->post()))));
    settle();
    const int feedReads = int(backend.requests(kFpGet, kFpFeed).size());
    c().notifier(communityFeedProvider(QStringLiteral("local"))).loadFeed(false);
    ASSERT_TRUE(waitUntil([&] { return int(backend.requests(kFpGet, kFpFeed).size()) > feedReads; }));
    settle();

    EXPECT_GE(f->stateBuilds(), states + 2) << "the like and the page read again are states of the feed";
    ASSERT_TRUE(showcase) << "the showcase was made again";
    EXPECT_EQ(f->showcase(), showcase.data());
    EXPECT_EQ(showcase->builds(), builds) << "the showcase was laid out again for the feed's states";
    EXPECT_EQ(showcase->tiles(), tiles);
}

// The opening builds the cards near the view one a turn; each after the one
// made with the feed's first state comes in a turn after the list's paint,
// never in the turn that paints the list (a card and a paint of the feed
// take a few ms each: together they made the opening's longest stretch),
// for the client's and the owner's gym feed.
struct FeedOpeningCase {
    const char* user;
    const char* home;
    const char* community;
};

class FeedOpeningTest : public FeedPagingTest, public ::testing::WithParamInterface<FeedOpeningCase> {};

// Counts the paints of the gym feed's list (its viewport or anything in it).
class GymFeedListPaints : public QObject {
public:
    int painted = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || !watched->isWidgetType()) return false;
        for (QObject* o = watched; o; o = o->parent())
            if (o->objectName() == QLatin1String("feedScroll")) {
                if (o->parent() && o->parent()->parent() && o->parent()->parent()->objectName() == QLatin1String("feedTabLocal"))
                    ++painted;
                break;
            }
        return false;
    }
};

TEST_P(FeedOpeningTest, TheOpeningBuildsOneCardATurnAndNeverInATurnThatPaintsTheList) {
    const FeedOpeningCase& k = GetParam();
    ASSERT_TRUE(signInTo(QString::fromLatin1(k.user), QString::fromLatin1(k.home)));
    // Paints of the gym feed's list in the turn running now.
    GymFeedListPaints paints;
    qApp->installEventFilter(&paints);
    app->router()->go(QString::fromLatin1(k.community));
    // One pass of the event loop a turn.
    QStringList turns;  // "cards built, list painted" of each turn that did either
    int cards = 0;
    int paintedSince = 0;  // paints of the list since the third card or a later one
    QDeadlineTimer bound(30000);
    while (!bound.hasExpired() && (cards < 3 || paintedSince < 1)) {
        paints.painted = 0;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        FeedTab* f = feed();
        const int now = f ? int(f->cards().size()) : 0;
        const int built = std::max(0, now - cards);
        const bool first = cards == 0;  // made with the feed's first state, in whatever turn that comes
        cards = std::max(cards, now);
        if (built > 0) paintedSince = 0;
        else if (paints.painted && cards >= 3) ++paintedSince;
        if (built > 0 || paints.painted)
            turns << QStringLiteral("%1%2").arg(built).arg(paints.painted ? QStringLiteral("p") : QString());
        EXPECT_LE(built, 1) << "cards built in one turn: " << turns.join(' ').toStdString();
        EXPECT_FALSE(built > 0 && !first && paints.painted) << "a card built in a turn that painted the list: " << turns.join(' ').toStdString();
        QThread::usleep(200);
    }
    qApp->removeEventFilter(&paints);
    EXPECT_GE(cards, 3) << "the cards near the view came: " << turns.join(' ').toStdString();
    EXPECT_TRUE(turns.filter(QStringLiteral("p")).size() >= 2) << "the list painted: " << turns.join(' ').toStdString();
}

// The showcase read before the posts: the turn of the posts' first state
// makes the showcase and no card; the first card comes in a turn after the
// list has painted the showcase, and not in a turn that paints the list (the
// showcase, the first card, their first layout and their paint made one
// stretch over a frame at the large gym).
TEST_P(FeedOpeningTest, TheShowcaseIsPaintedBeforeTheFirstCardIsMade) {
    const FeedOpeningCase& k = GetParam();
    ASSERT_TRUE(signInTo(QString::fromLatin1(k.user), QString::fromLatin1(k.home)));
    GymFeedListPaints paints;
    backend.setAnswersHeld(true, kFpFeed);
    app->router()->go(QString::fromLatin1(k.community));
    // (The virtual clock stands still: what is waited for is a paint, not the wait's bound.)
    ASSERT_TRUE(waitUntil([&] { return feed() && backend.heldCount(kFpFeed) >= 1; }));
    ASSERT_TRUE(waitUntil([&] { return c().read(pinnedShowcaseProvider(QString())).hasValue(); })) << "the showcase is read";
    settle();
    ASSERT_EQ(feed()->showcase(), nullptr) << "no showcase before the posts";
    qApp->installEventFilter(&paints);
    backend.setAnswersHeld(false, kFpFeed);
    backend.releaseHeld(kFpFeed);
    QStringList turns;  // "s" the showcase made, the cards made, "p" the list painted, of each turn that did any
    bool showcaseMade = false;
    int cards = 0;
    int paintedWithShowcase = 0;  // paints of the list since the showcase was made, before the first card
    bool firstCardAfterPaint = false;
    QDeadlineTimer bound(30000);
    while (!bound.hasExpired() && cards < 2) {
        paints.painted = 0;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        FeedTab* f = feed();
        const bool made = f && f->showcase() && !showcaseMade;
        const int now = f ? int(f->cards().size()) : 0;
        const int built = std::max(0, now - cards);
        if (made || built > 0 || paints.painted)
            turns << QStringLiteral("%1%2%3").arg(made ? QStringLiteral("s") : QString()).arg(built).arg(paints.painted ? QStringLiteral("p") : QString());
        if (made) {
            EXPECT_EQ(now, 0) << "a card made with the showcase: " << turns.join(' ').toStdString();
        } else if (showcaseMade && cards == 0 && built > 0) {
            firstCardAfterPaint = paintedWithShowcase > 0;
            EXPECT_EQ(paints.painted, 0) << "the first card made in a turn that painted the list: " << turns.join(' ').toStdString();
        }
        if (showcaseMade && cards == 0 && built == 0) paintedWithShowcase += paints.painted;
        showcaseMade = showcaseMade || made;
        cards = std::max(cards, now);
        QThread::usleep(200);
    }
    qApp->removeEventFilter(&paints);
    ASSERT_TRUE(showcaseMade) << turns.join(' ').toStdString();
    ASSERT_GE(cards, 1) << turns.join(' ').toStdString();
    EXPECT_TRUE(firstCardAfterPaint) << "the first card came before the list painted the showcase: " << turns.join(' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Roles, FeedOpeningTest,
                         ::testing::Values(FeedOpeningCase{"demo.client", "/home", "/community"},
                                           FeedOpeningCase{"demo.owner", "/owner", "/owner/community"}),
                         [](const ::testing::TestParamInfo<FeedOpeningCase>& info) {
                             return std::string(info.param.user).substr(5);
                         });

TEST_F(FeedPagingTest, ALeftFeedLetsTheCardsAwayFromItsViewGoAndBuildsThemAgainOnTheWayBack) {
    ASSERT_TRUE(signInTo(QStringLiteral("demo.client"), QStringLiteral("/home")));
    ASSERT_TRUE(openCommunity(QStringLiteral("/community")));
    ASSERT_TRUE(waitUntil([&] { return localPosts() == 20; }));
    QPointer<FeedTab> f = feed();
    ASSERT_TRUE(f);
    QScrollBar* bar = f->scrollArea()->verticalScrollBar();
    for (int i = 0; i < 60 && f->builtSlots() < 20; ++i) {
        bar->setValue(bar->maximum());
        settle();
    }
    ASSERT_GE(f->builtSlots(), 20);
    bar->setValue(bar->maximum());
    settle();
    const int built = f->builtSlots();
    const int at = bar->value();
    ASSERT_EQ(int(f->cards().size()), built);
    ASSERT_EQ(f->standIns(), 0);
    // The cards the reader sees now.
    QWidget* host = f->scrollArea()->widget();
    const QRect view(QPoint(0, at), f->scrollArea()->viewport()->size());
    QList<QPointer<PostCard>> seen;
    for (PostCard* c : f->cards())
        if (QRect(c->mapTo(host, QPoint(0, 0)), c->size()).intersects(view)) seen.append(c);
    ASSERT_FALSE(seen.isEmpty());

    app->router()->go(QStringLiteral("/home"));
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return f && !f->isVisible(); }));
    settle();
    ASSERT_TRUE(f) << "the feed itself stays";
    EXPECT_GT(f->standIns(), built / 2) << "the cards far above the view are kept while the feed is hidden";
    EXPECT_EQ(int(f->cards().size()) + f->standIns(), built) << "every post keeps its place";
    EXPECT_EQ(int(f->findChildren<PostCard*>().size()), int(f->cards().size())) << "the cards let go are gone";
    for (const QPointer<PostCard>& c : seen) EXPECT_TRUE(c) << "a card in view was let go";

    app->router()->go(QStringLiteral("/community"));
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return f && f->isVisible(); }));
    settle();
    EXPECT_EQ(bar->value(), at) << "the feed comes back where it was";
    for (const QPointer<PostCard>& c : seen) {
        ASSERT_TRUE(c);
        EXPECT_TRUE(f->cards().contains(c.data())) << "the same cards show";
        EXPECT_EQ(QRect(c->mapTo(host, QPoint(0, 0)), c->size()).intersects(view), true) << "at the same place";
    }
    // Back to the top, a screen at a time: every card is there again, in the feed's order.
    for (int v = at; v > 0; v -= f->scrollArea()->viewport()->height() / 2) {
        bar->setValue(v);
        settle();
    }
    bar->setValue(0);
    settle();
    EXPECT_EQ(f->standIns(), 0);
    ASSERT_EQ(int(f->cards().size()), f->builtSlots());
    const CommunityFeedState state = c().read(communityFeedProvider(QStringLiteral("local")));
    QStringList order;
    for (const QJsonObject& p : state.posts)
        if (posts::postType(p) != QLatin1String("quest")) order << posts::postId(p);
    for (int i = 0; i < int(f->cards().size()); ++i) EXPECT_EQ(posts::postId(f->cards().at(i)->post()), order.at(i)) << i;
}

TEST_F(FeedPagingTest, APostNamedByANotificationOpensOnceInItsPage) {
    ASSERT_TRUE(signInTo(QStringLiteral("demo.client"), QStringLiteral("/home")));
    // Announced before the community tab exists, for a post beyond the first page.
    c().notifier(pendingOpenPostId).set(QStringLiteral("p-160"));
    app->router()->go(QStringLiteral("/community"));
    PostDetailPage* page = nullptr;
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return (page = visible<PostDetailPage>()) != nullptr; }));
    EXPECT_EQ(page->property("postId").toString(), QStringLiteral("p-160"));
    EXPECT_GE(backend.count(kFpGet, QStringLiteral("/api/community/posts/p-160")), 1) << "fetched: not on the first page";
    EXPECT_FALSE(c().read(pendingOpenPostId)) << "consumed";
}

TEST_F(FeedPagingTest, TheOwnersCommunityShowsTheGymAndItsPostsAsFullCards) {
    ASSERT_TRUE(signInTo(QStringLiteral("demo.owner"), QStringLiteral("/owner")));
    ASSERT_TRUE(openCommunity(QStringLiteral("/owner/community")));
    FeedTab* f = feed();
    ASSERT_TRUE(f);
    ASSERT_TRUE(waitUntil([&] { return f->showcase() && f->showcase()->findChild<QWidget*>(QStringLiteral("showcaseTrainers")); }))
        << "the gym header names its trainers";
    // The gym's own posts carry the gym's pill; each card has its four actions.
    PostCard* gymPost = nullptr;
    for (PostCard* shown : f->cards())
        if (shown->post().value("posted_as_gym").toBool() && !gymPost) gymPost = shown;
    ASSERT_TRUE(gymPost);
    QWidget* pill = gymPost->findChild<QWidget*>(QStringLiteral("postRolePill"));
    ASSERT_TRUE(pill);
    EXPECT_EQ(pill->accessibleName(), QStringLiteral("Palestra"));
    for (PostCard* shown : f->cards())
        if (shown->likeButton()) { EXPECT_TRUE(shown->shareButton()) << shown->property("postId").toString().toStdString(); }
    f->scrollArea()->verticalScrollBar()->setValue(0);
    keep(QStringLiteral("owner-community"));
}
