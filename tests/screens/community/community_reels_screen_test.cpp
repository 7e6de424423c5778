// The reels against the demo backend's video feed: paging and merging, the
// one player, likes by tap and double tap, the likers cache, saves (one at
// a time), comments (text, GIF, picture, offline), the likers sheet, the
// wide and narrow layouts, and the position handed back.

#include "screens/community/community_reels_screen.h"

#include "core/provider_container.h"
#include "l10n/app_lang.h"
#include "platform/crash_reporting.h"
#include "platform/media_player.h"
#include "providers/client_service_provider.h"
#include "providers/community_providers.h"
#include "services/client_service.h"
#include "support/session_test.h"
#include "support/test_util.h"
#include "widgets/community/comment_composer.h"
#include "widgets/media/video_player.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace testsupport {
namespace {

const QString kRlPost = QStringLiteral("POST");
const QString kRlGet = QStringLiteral("GET");

QJsonObject rlPost(const char* id, QJsonObject extra = {}) {
    QJsonObject p{{"id", id}, {"video_url", QStringLiteral("/media/demo/reel-%1.mp4").arg(id)}, {"author_username", "sara.milano"}};
    // The extra keys go in last and replace a default of the same name, so a test can add counts
    // or swap the video address.
    for (auto it = extra.begin(); it != extra.end(); ++it) p.insert(it.key(), it.value());
    return p;
}

QStringList rlIds(const QList<QJsonObject>& posts) {
    QStringList out;
    // Goes through QVariant because QJsonValue::toString() gives an empty string for a number: id
    // 7 has to come out as "7".
    for (const QJsonObject& p : posts) out << p.value("id").toVariant().toString();
    return out;
}

}  // namespace

// ---- Rules ----

TEST(ReelsRules, TheWideFrameFollowsTheScreenAndKeepsItsSmallestSize) {
    // The cases walk the formula through its limits. 1440x900 leaves A = 1080 and h = 852, so w =
    // 479.25 becomes 479 and the left edge is 300. At 1025x700 the width 366.75 becomes 367, so it
    // is rounded, not cut. At 1100x240 the smallest height wins over the window and the top lies
    // at -40.
    struct Case {
        QSize screen;
        QRect frame;
    };
    // A = W - 360; h = H - 48 in 320..1200; w = h * 9 / 16 in 240..(A - 160 in 240..900).
    const Case cases[] = {
        {{1440, 900}, {(1080 - 479) / 2, 24, 479, 852}},
        {{1100, 240}, {(740 - 240) / 2, (240 - 320) / 2, 240, 320}},   // very short: 320 high, 240 wide
        {{1025, 700}, {(665 - 367) / 2, 24, 367, 652}},
        {{2560, 1600}, {(2200 - 675) / 2, (1600 - 1200) / 2, 675, 1200}},  // tall: 1200 at most
        {{1030, 1400}, {(670 - 510) / 2, (1400 - 1200) / 2, 510, 1200}},  // narrow: m = 510
    };
    for (const Case& c : cases) {
        const reels::WideFrame f = reels::wideFrame(c.screen);
        EXPECT_EQ(f.frame, c.frame) << c.screen.width() << "x" << c.screen.height();
        // QRect::right() and bottom() lie one pixel inside the edge, hence the + 1. For 1440x900
        // the frame ends at 779 and 876, so the rail starts at 797 and its bottom is 872.
        EXPECT_EQ(f.railLeft, f.frame.right() + 1 + 18);
        EXPECT_EQ(f.railBottom, f.frame.bottom() + 1 - 4);
    }
    // The layout switches between these two widths; the resize steps of the wide layout test use
    // the same pair.
    EXPECT_FALSE(reels::isWide(1024));
    EXPECT_TRUE(reels::isWide(1025));
}

TEST(ReelsRules, PagesMergeWithoutRepeatsAndStopWithoutACursor) {
    // Posts already listed keep their place and new ones are appended in reply order. The page is
    // also checked against itself, so "c" sent twice is added once, and entries that are not
    // objects are dropped.
    const QList<QJsonObject> listed{rlPost("a"), rlPost("b")};
    struct Case {
        const char* name;
        QJsonArray page;
        QStringList ids;
    };
    const Case cases[] = {
        {"new posts in reply order", QJsonArray{rlPost("c"), rlPost("d")}, {"a", "b", "c", "d"}},
        {"the opening post again", QJsonArray{rlPost("a"), rlPost("c")}, {"a", "b", "c"}},
        {"repeats and a number id", QJsonArray{rlPost("b"), rlPost("c"), rlPost("c"), QJsonObject{{"id", 7}}}, {"a", "b", "c", "7"}},
        {"not a map", QJsonArray{1, "x", rlPost("e")}, {"a", "b", "e"}},
    };
    for (const Case& c : cases) EXPECT_EQ(rlIds(reels::mergePage(listed, c.page)), c.ids) << c.name;

    // More pages need both the flag and a cursor: a null cursor ends the paging even with
    // "has_more" true, and a missing flag counts as false although "o20" is kept. A number is
    // turned into text, 20 into "20".
    struct Paging {
        QJsonObject reply;
        std::optional<QString> cursor;
        bool more;
    };
    const Paging paging[] = {
        {{{"next_cursor", "o10"}, {"has_more", true}}, QStringLiteral("o10"), true},
        {{{"next_cursor", QJsonValue()}, {"has_more", true}}, std::nullopt, false},  // "has_more" without a cursor
        {{{"next_cursor", 20}, {"has_more", true}}, QStringLiteral("20"), true},
        {{{"next_cursor", "o20"}}, QStringLiteral("o20"), false},
    };
    for (const Paging& p : paging) {
        const reels::PageCursor c = reels::pageCursor(p.reply);
        EXPECT_EQ(c.cursor, p.cursor);
        EXPECT_EQ(c.hasMore, p.more);
    }
}

TEST(ReelsRules, LikedByTextsCountsAndTheStartSeek) {
    const QJsonObject me{{"likers", QJsonArray{QJsonObject{{"username", "demo.client"}, {"is_me", true}}}}, {"total", 1}};
    EXPECT_EQ(reels::likedByText(me), QStringLiteral("Piace a te"));
    // The first liker is named and the others are counted from the total, not from the list: 5 - 1
    // = 4, though two names came.
    const QJsonObject five{{"likers", QJsonArray{QJsonObject{{"username", "sara.milano"}}, QJsonObject{{"username", "luca"}}}}, {"total", 5}};
    EXPECT_EQ(reels::likedByText(five), QStringLiteral("Piace a sara.milano e ad altri 4"));
    // The text stays empty both without a liker to name and with a total of 0, so the two fields
    // have to agree before a sentence is made.
    EXPECT_EQ(reels::likedByText(QJsonObject{{"likers", QJsonArray()}, {"total", 3}}), QString());
    EXPECT_EQ(reels::likedByText(QJsonObject{{"likers", QJsonArray{QJsonObject{{"username", "x"}}}}, {"total", 0}}), QString());
    EXPECT_DOUBLE_EQ(reels::avatarGroupWidth(1), 20);
    // The avatars overlap: each one after the first adds 11.7, so three take 23.4 + 20 = 43.4.
    EXPECT_DOUBLE_EQ(reels::avatarGroupWidth(3), 2 * 11.7 + 20);

    // A numeric "comment_count" in the reply replaces the old count. With no reply, no such key or
    // a text in its place, the count goes up by one, from 3 to 4.
    EXPECT_EQ(reels::commentCountAfter(3, QJsonObject{{"comment_count", 7}}), 7);
    EXPECT_EQ(reels::commentCountAfter(3, std::nullopt), 4) << "queued offline";
    EXPECT_EQ(reels::commentCountAfter(3, QJsonObject{{"id", 1}}), 4);
    EXPECT_EQ(reels::commentCountAfter(3, QJsonObject{{"comment_count", "7"}}), 4);

    EXPECT_EQ(reels::likeCount(QJsonObject{{"likes_count", 9}}), 9);
    // With both spellings present "like_count" wins, so code that changes the count has to keep
    // the two in step.
    EXPECT_EQ(reels::likeCount(QJsonObject{{"like_count", 2}, {"likes_count", 9}}), 2);
    // Without a thumbnail of its own the cover is the video's address with ".thumb.jpg" added; a
    // post without a video has no cover.
    EXPECT_EQ(reels::coverUrl(rlPost("a")), QStringLiteral("/media/demo/reel-a.mp4.thumb.jpg"));
    EXPECT_EQ(reels::coverUrl(rlPost("a", {{"video_thumb_url", "/c.jpg"}})), QStringLiteral("/c.jpg"));
    EXPECT_EQ(reels::coverUrl(QJsonObject{{"id", "x"}}), QString());

    // The start is in milliseconds, the duration and the result in seconds. A seek needs a start
    // above 0 and before the end: 5000 gives 5.0, while 12000 in a 12 second video is the end
    // itself and gives nothing.
    struct Seek {
        std::optional<qint64> start;
        double duration;
        std::optional<double> at;
    };
    const Seek seeks[] = {{5000, 12, 5.0}, {15000, 12, std::nullopt}, {12000, 12, std::nullopt},
                          {0, 12, std::nullopt}, {std::nullopt, 12, std::nullopt}, {-5, 12, std::nullopt}};
    for (const Seek& s : seeks) EXPECT_EQ(reels::startSeekSeconds(s.start, s.duration), s.at);
    EXPECT_EQ(ReelsCommentsSheet::panelHeightFor(300), 120);
    EXPECT_EQ(ReelsCommentsSheet::panelHeightFor(500), 260);
    EXPECT_EQ(ReelsCommentsSheet::panelHeightFor(900), 330);
}

// ---- The screen ----

class ReelsScreenTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        // When this fails GoogleTest skips the test body but still runs TearDown, which therefore
        // has to cope with an empty screen.
        ASSERT_TRUE(session->signIn(QStringLiteral("demo.client")));
    }
    void TearDown() override {
        // Requests still waiting are answered before the handler and the scripts go. The screen is
        // destroyed next, while the container it was given still exists.
        backend.releaseHeld();
        backend.setHandler({});
        backend.clearScripts();
        screen.reset();
        QCoreApplication::processEvents();
        SessionTest::TearDown();
    }
    core::ProviderContainer& c() { return session->container(); }
    QJsonObject fetch(const QString& id) {
        Pending<QJsonObject> read;
        start(c().read(clientServiceProvider)->getPostById(id), read);
        // EXPECT instead of ASSERT, which cannot be used in a function that returns a value. A
        // read that did not succeed ends as an empty object.
        EXPECT_TRUE(waitUntil([&] { return read.done; }));
        return read.value.value_or(QJsonObject());
    }
    // The default width of 900 gives the narrow layout. More than one post means that the first
    // feed page has joined the opening post; after that the opening post's likers are awaited too,
    // so tests can count requests from a quiet start. The screen member owns the result, which
    // ends with the next open() or with TearDown.
    CommunityReelsScreen* open(const QString& id, QSize size = QSize(900, 700), std::optional<qint64> start = std::nullopt) {
        screen = std::make_unique<CommunityReelsScreen>(c(), fetch(id), start);
        screen->resize(size);
        screen->show();
        EXPECT_TRUE(waitUntil([&] { return !screen->loadingPage() && screen->posts().size() > 1; }));
        EXPECT_TRUE(waitUntil([&] { return !screen->likersLoading(id); }));
        settle();
        return screen.get();
    }
    void settle() {
        waitUntilQuiet();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Gives a copy of the post as the screen holds it at this moment, so tests call it again after
    // each step. An unknown id gives an empty object, which reads as false and 0.
    QJsonObject listed(const QString& id) {
        for (const QJsonObject& p : screen->posts())
            if (p.value("id").toString() == id) return p;
        return {};
    }
    // Counts the reads recorded so far, including the one made while opening, so tests compare it
    // with an earlier value.
    int likersGets(const QString& id) { return backend.count(kRlGet, QStringLiteral("/api/community/posts/%1/likers").arg(id)); }

    std::unique_ptr<CommunityReelsScreen> screen;
};

// The list grows from 1 + 10 = 11 posts to 21 and then 26, in three feed requests. The opening
// post is not among the feed's 25 videos; otherwise merging would have dropped the repeat and the
// sums would be one lower.
TEST_F(ReelsScreenTest, PagesThroughTheVideoFeedWithOnePlayerAndHandsThePositionBack) {
    // The count may already include players made for earlier tests, so the difference is checked
    // and not the number itself.
    const int madeBefore = reels::playersMade();
    CommunityReelsScreen* s = open(QStringLiteral("p-137"));
    // The opening post first, then the first feed page of 10.
    EXPECT_EQ(s->posts().size(), 11);
    EXPECT_EQ(s->posts().first().value("id").toString(), QStringLiteral("p-137"));
    EXPECT_EQ(backend.count(kRlGet, QStringLiteral("/api/community/videos-feed")), 1);
    EXPECT_EQ(backend.requests(kRlGet, QStringLiteral("/api/community/videos-feed")).first().queryValue("limit"), QStringLiteral("10"));
    EXPECT_FALSE(s->wide());

    // Settling after each step lets every page passed read its likers: indexes 0 to 8 make the
    // nine cache entries expected further down.
    for (int i = 1; i <= 8; ++i) {
        s->nextPage();
        settle();
    }
    EXPECT_EQ(s->currentIndex(), 8);
    // Three from the end: the next page came, with the cursor of the first.
    ASSERT_TRUE(waitUntil([&] { return s->posts().size() == 21 && !s->loadingPage(); }));
    const auto pages = backend.requests(kRlGet, QStringLiteral("/api/community/videos-feed"));
    // Stops the test here if the second request is missing, since at(1) below needs it.
    ASSERT_GE(pages.size(), 2);
    EXPECT_EQ(pages.at(1).queryValue("cursor"), QStringLiteral("o10"));
    // One player for the screen, pointed at the current page's video; the other pages show covers.
    EXPECT_EQ(reels::playersMade() - madeBefore, 1);
    // findChildren() searches the whole tree under the screen, so a second view or player left on
    // a page out of sight would be counted too.
    EXPECT_EQ(s->findChildren<VideoView*>().size(), 1);
    EXPECT_EQ(s->findChildren<platform::MediaPlayer*>().size(), 1);
    // Compared by its ending, which leaves room for a server address in front of the post's
    // relative path.
    EXPECT_TRUE(s->player()->source().endsWith(s->currentPost().value("video_url").toString()));
    // The single view moves from page to page by changing its parent; it has to sit in the page
    // that is current now.
    EXPECT_EQ(s->videoView()->parentWidget(), s->currentPage());
    EXPECT_LE(s->findChildren<ReelPage*>().size(), 3);
    // Every page change loaded that page's likers once.
    EXPECT_TRUE(waitUntil([&] { return s->likersCache().size() == 9; })) << s->likersCache().size();

    // To the end: the last page has no cursor and paging stops.
    for (int i = 0; i < 20; ++i) s->nextPage();
    // Twenty steps are more than the 12 between index 8 and index 20, the last of 21 posts, so
    // stepping on at the end of the list is covered as well.
    ASSERT_TRUE(waitUntil([&] { return !s->hasMore() && !s->loadingPage(); }));
    EXPECT_EQ(s->posts().size(), 26) << "the opening post and the 25 videos";
    // Three pages of 10, 10 and 5 videos. A fourth request would mean that the screen asked again
    // without a cursor.
    EXPECT_EQ(backend.count(kRlGet, QStringLiteral("/api/community/videos-feed")), 3);

    // Closing answers the current post and the player's position.
    const QVariantMap result = s->closeResult();
    EXPECT_EQ(result.value("postId").toString(), s->currentPost().value("id").toString());
    EXPECT_TRUE(result.value("videoPositionMs").canConvert<qlonglong>());
    // QPointer turns null when its object is destroyed, so it can be asked after the screen is
    // gone. The wait moves the clock, because the player may be released a little later than the
    // screen.
    QPointer<platform::MediaPlayer> player = s->player();
    screen.reset();
    EXPECT_TRUE(waitUntilAdvancing(clock, [&] { return player.isNull(); })) << "disposed with the screen";
}

TEST_F(ReelsScreenTest, DoubleTapsLikeOnceAndLikesRefreshTheLikersOnce) {
    CommunityReelsScreen* s = open(QStringLiteral("p-301"));
    const QString id = QStringLiteral("p-301");
    const QString like = QStringLiteral("/api/community/posts/p-301/like");
    // Starting values, because the demo post may have likes and open() has already read its
    // likers.
    const int count = reels::likeCount(listed(id));
    const int gets = likersGets(id);
    // Held: both double taps happen while the first like is on its way.
    backend.setAnswersHeld(true, like);
    s->doubleTap(listed(id));
    s->doubleTap(listed(id));
    EXPECT_EQ(s->burstCounter(), 2) << "the heart plays again on the second tap";
    ASSERT_TRUE(backend.waitForRequests(kRlPost, like, 1));
    // Gives a second like, if one were sent, the time to arrive before the exact count is checked.
    settle();
    EXPECT_EQ(backend.count(kRlPost, like), 1);
    EXPECT_TRUE(listed(id).value("is_liked_by_me").toBool());
    // The count rises by one for two taps, and both spellings have to show it, since likeCount()
    // looks at "like_count" first.
    EXPECT_EQ(reels::likeCount(listed(id)), count + 1);
    EXPECT_EQ(listed(id).value("likes_count").toInt(), count + 1);
    EXPECT_EQ(c().read(postStatsPatchProvider)->value("like_count").toInt(), count + 1) << "published at once";
    backend.setAnswersHeld(false, like);
    backend.releaseHeld(like);
    ASSERT_TRUE(waitUntil([&] { return likersGets(id) == gets + 1 && !s->likersLoading(id); }));
    // The wait above ends as soon as the count is right; settling first lets a surplus read show
    // up in the check that follows.
    settle();
    EXPECT_EQ(likersGets(id), gets + 1) << "one refresh after the like";
    // The demo client now leads the liked-by row.
    EXPECT_EQ(reels::likedByText(s->likersCache().value(id)).left(10), QStringLiteral("Piace a te"));
    ASSERT_TRUE(s->currentPage()->likedByRow());
    EXPECT_EQ(s->currentPage()->likedByRow()->findChild<QLabel*>("reelLikedByText")->text(), reels::likedByText(s->likersCache().value(id)));

    // A liked reel: a double tap sends nothing and keeps the count.
    s->doubleTap(listed(id));
    settle();
    EXPECT_EQ(backend.count(kRlPost, like), 1);
    EXPECT_EQ(reels::likeCount(listed(id)), count + 1);
    EXPECT_EQ(s->burstCounter(), 3);

    // A reload asked while one runs waits for it, and only one more runs.
    const QString likers = QStringLiteral("/api/community/posts/p-301/likers");
    backend.setAnswersHeld(true, likers);
    const int before = likersGets(id);
    // The first call starts a read. The second and third find it running and share a single
    // follow-up, so the total ends at before + 2 and not at before + 3.
    platform::runDetached(s->loadLikers(id, true));
    platform::runDetached(s->loadLikers(id, true));
    platform::runDetached(s->loadLikers(id, true));
    ASSERT_TRUE(backend.waitForRequests(kRlGet, likers, before + 1));
    // Holding has to end before the release: the follow-up starts once the first read is answered
    // and would otherwise be held in its turn.
    backend.setAnswersHeld(false, likers);
    backend.releaseHeld(likers);
    ASSERT_TRUE(waitUntil([&] { return likersGets(id) == before + 2 && !s->likersLoading(id); }));
    settle();
    EXPECT_EQ(likersGets(id), before + 2);

    // A refused unlike restores the like on the screen and on the channel.
    backend.script(kRlPost, like, fake::Reply::detail(500, QStringLiteral("down")), 1);
    // The post is liked at this point, so the toggle is an unlike. It uses the same POST address
    // as the like, which is why two requests are expected.
    platform::runDetached(s->toggleLike(listed(id)));
    // The request is awaited first, because the liked flag was already true before the toggle and
    // the next wait could otherwise pass before anything was sent.
    ASSERT_TRUE(waitUntil([&] { return backend.count(kRlPost, like) == 2; }));
    ASSERT_TRUE(waitUntil([&] { return listed(id).value("is_liked_by_me").toBool(); }));
    EXPECT_EQ(reels::likeCount(listed(id)), count + 1);
    EXPECT_EQ(c().read(postStatsPatchProvider)->value("is_liked_by_me").toBool(), true);
}

TEST_F(ReelsScreenTest, OneSaveAtATimeAndPatchesFromOtherScreensReachTheRail) {
    CommunityReelsScreen* s = open(QStringLiteral("p-322"));
    const QString id = QStringLiteral("p-322");
    const QString save = QStringLiteral("/api/community/posts/p-322/save");
    // The steps below need a post that starts unsaved: the first tap then sends POST and the
    // second one DELETE to the same address.
    ASSERT_FALSE(listed(id).value("is_saved_by_me").toBool());
    backend.setAnswersHeld(true, save);
    platform::runDetached(s->toggleSave(listed(id)));
    ASSERT_TRUE(backend.waitForRequests(kRlPost, save, 1));
    EXPECT_TRUE(listed(id).value("is_saved_by_me").toBool()) << "shown before the answer";
    // A second tap while the save is on its way: shown at once, sent once the save answered.
    platform::runDetached(s->toggleSave(listed(id)));
    // Lets a request sent too early reach the backend, so that the sum of both methods below would
    // become 2.
    settle();
    EXPECT_FALSE(listed(id).value("is_saved_by_me").toBool());
    EXPECT_EQ(backend.count(kRlPost, save) + backend.count(QStringLiteral("DELETE"), save), 1) << "one request at a time";
    // Held answers are chosen by path, so the DELETE that follows would be held as well if this
    // came after the release.
    backend.setAnswersHeld(false, save);
    backend.releaseHeld(save);
    ASSERT_TRUE(waitUntil([&] { return backend.count(QStringLiteral("DELETE"), save) == 1; }));
    settle();
    EXPECT_FALSE(listed(id).value("is_saved_by_me").toBool()) << "the newest tap is what the backend holds";
    EXPECT_EQ(backend.count(kRlPost, save), 1);
    // A refused save takes the bookmark away again.
    backend.script(kRlPost, save, fake::Reply::detail(500, QStringLiteral("down")), 1);
    platform::runDetached(s->toggleSave(listed(id)));
    // The bookmark was off before this tap, so waiting for the request first keeps the next wait
    // from passing on the old state.
    ASSERT_TRUE(waitUntil([&] { return backend.count(kRlPost, save) == 2; }));
    ASSERT_TRUE(waitUntil([&] { return !listed(id).value("is_saved_by_me").toBool(); }));

    // Another screen's patch for this post reaches the list and the rail.
    publishPostStatsPatch(c(), QJsonObject{{"id", id}, {"comment_count", 12}});
    settle();
    EXPECT_EQ(listed(id).value("comment_count").toInt(), 12);
    auto* comment = s->currentPage()->rail()->commentButton();
    ASSERT_TRUE(comment);
    EXPECT_EQ(comment->accessibleName(), QStringLiteral("12"));
    // A comment: the reply's count wins; a queued one adds one.
    s->onCommentAdded(id, QJsonObject{{"comment_count", 7}});
    // The count drops from 12 to 7, so the reply wins even over a higher number. The queued
    // comment then makes 7 + 1 = 8, which is also published for other screens.
    EXPECT_EQ(listed(id).value("comment_count").toInt(), 7);
    s->onCommentAdded(id, std::nullopt);
    EXPECT_EQ(listed(id).value("comment_count").toInt(), 8);
    EXPECT_EQ(c().read(postStatsPatchProvider)->value("comment_count").toInt(), 8);
}

TEST_F(ReelsScreenTest, TheWideLayoutKeepsTheCommentsOfTheCurrentReelBeside) {
    CommunityReelsScreen* s = open(QStringLiteral("p-301"), QSize(1440, 900));
    EXPECT_TRUE(s->wide());
    // The screen takes its frame from the rule tested above: 479 by 852 at left 300 and top 24.
    EXPECT_EQ(s->frameRect(), reels::wideFrame(QSize(1440, 900)).frame);
    ASSERT_TRUE(s->commentsColumn());
    EXPECT_EQ(s->commentsColumn()->objectName(), QStringLiteral("comments-p-301"));
    // The column fills the 360 pixels that the frame rule leaves out, so it starts at 1440 - 360 =
    // 1080 and runs the full height.
    EXPECT_EQ(s->commentsColumn()->geometry(), QRect(1440 - 360, 0, 360, 900));
    ASSERT_TRUE(s->wideRail());
    EXPECT_FALSE(s->currentPage()->rail()) << "the rail stands outside the frame";
    EXPECT_FALSE(s->currentPage()->commentBar());
    ASSERT_TRUE(waitUntil([&] { return !s->commentsColumn()->loading(); }));
    EXPECT_EQ(s->commentsColumn()->comments().size(), 2);
    s->nextPage();
    settle();
    // Asked for again after the page change: the column now belongs to p-302 and may be another
    // widget than before.
    ASSERT_TRUE(s->commentsColumn());
    EXPECT_EQ(s->commentsColumn()->objectName(), QStringLiteral("comments-p-302"));
    // Across 1024 px: narrow at once, with the rail and the comment bar on the page.
    s->resize(1024, 700);
    settle();
    EXPECT_FALSE(s->wide());
    EXPECT_FALSE(s->commentsColumn());
    EXPECT_TRUE(s->currentPage()->rail());
    EXPECT_TRUE(s->currentPage()->commentBar());
    s->resize(1025, 240);
    settle();
    EXPECT_TRUE(s->wide());
    // 240 - 48 = 192 is raised to 320, which is more than the window's own height. The width then
    // follows from 320 * 9 / 16 = 180, raised to 240.
    EXPECT_EQ(s->frameRect().height(), 320);
    EXPECT_GE(s->frameRect().width(), 240);
}

// Reuses the sign-in and clean-up but opens no reels screen: these tests build the sheets
// directly, so the screen member stays empty.
class ReelsCommentsTest : public ReelsScreenTest {};

TEST_F(ReelsCommentsTest, GifsPicturesAndAFailedReloadThatKeepsTheList) {
    const QString path = QStringLiteral("/api/community/posts/p-301/comments");
    // The sheet's callback writes to these two by reference. They are declared before the sheet
    // and therefore outlive it.
    std::optional<QJsonObject> last;
    int added = 0;
    auto sheet = std::make_unique<ReelsCommentsSheet>(c(), QStringLiteral("p-301"), true, [&](const std::optional<QJsonObject>& r) {
        last = r;
        ++added;
    });
    sheet->resize(360, 700);
    sheet->show();
    ASSERT_TRUE(waitUntil([&] { return !sheet->loading(); }));
    EXPECT_EQ(backend.requests(kRlGet, path).last().queryValue("limit"), QStringLiteral("50"));
    EXPECT_EQ(sheet->shownBody(), QStringLiteral("list"));
    const int shown = int(sheet->comments().size());

    // A GIF without text: empty "content", "media_type" "gif".
    platform::runDetached(sheet->sendMedia(QStringLiteral("gif"), QStringLiteral("/media/demo/party-200x150.gif")));
    // Waits for the report and for the end of sending, so that the next comment does not start
    // while this one is still under way.
    ASSERT_TRUE(waitUntil([&] { return added == 1 && !sheet->sending(); }));
    const QJsonObject gif = backend.requests(kRlPost, path).last().jsonObject();
    EXPECT_EQ(gif.value("content").toString(), QString());
    EXPECT_EQ(gif.value("media_type").toString(), QStringLiteral("gif"));
    EXPECT_EQ(gif.value("file_url").toString(), QStringLiteral("/media/demo/party-200x150.gif"));
    ASSERT_TRUE(last);
    EXPECT_EQ(sheet->comments().size(), shown + 1);
    EXPECT_TRUE(sheet->findChild<QWidget*>("reelCommentPicture"));

    // A picture: uploaded first, then posted with its object path.
    QImage image(40, 30, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so it is filled before it is encoded; the PNG is
    // written to memory and needs no file.
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    platform::runDetached(sheet->sendImage(png, QStringLiteral("foto.png")));
    ASSERT_TRUE(waitUntil([&] { return added == 2 && !sheet->sending(); }));
    const QJsonObject picture = backend.requests(kRlPost, path).last().jsonObject();
    EXPECT_EQ(picture.value("media_type").toString(), QStringLiteral("image"));
    EXPECT_FALSE(picture.value("image_object_path").toString().isEmpty());

    // Offline: the comment is queued (no reply), the reload fails, the list stays.
    backend.setHandler([path](const fake::RecordedRequest& r) -> std::optional<fake::Reply> {
        // Matches by path alone, so both sending a comment and reading the list are cut off.
        // Returning nullopt leaves other requests to the demo backend.
        if (r.path == path) return fake::Reply::dropped();
        return std::nullopt;
    });
    sheet->composer()->setText(QStringLiteral("Senza rete"));
    platform::runDetached(sheet->send());
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return added == 3 && !sheet->sending(); }));
    EXPECT_FALSE(last) << "queued: no reply";
    // A failed reload sets failed() and still shows "list", because comments were loaded before.
    // The sheet at the end of this test has none yet and shows "failed".
    EXPECT_TRUE(sheet->failed());
    EXPECT_EQ(sheet->shownBody(), QStringLiteral("list")) << "the loaded comments stay";
    EXPECT_EQ(sheet->composer()->text(), QString());
    backend.setHandler({});

    // A refused comment keeps its text and is not reported.
    // (Every send refused meanwhile, the queued one's too.)
    backend.script(kRlPost, path, fake::Reply::detail(500, QStringLiteral("down")));
    sheet->composer()->setText(QStringLiteral("Non passa"));
    platform::runDetached(sheet->send());
    // At least 4 and not exactly 4, because the queued comment may be sent again to the same
    // address in the meantime.
    ASSERT_TRUE(waitUntil([&] { return backend.count(kRlPost, path) >= 4 && !sheet->sending(); }));
    EXPECT_EQ(added, 3);
    EXPECT_EQ(sheet->composer()->text(), QStringLiteral("Non passa"));
    // The refusal above was scripted without a number of uses, so it lasts until it is cleared
    // here.
    backend.clearScripts();

    // A first load that fails shows the failure text.
    backend.script(kRlGet, QStringLiteral("/api/community/posts/p-302/comments"), fake::Reply::detail(500, QStringLiteral("down")), 1);
    // The failure is scripted before the sheet is made, because the first load starts without a
    // call to show().
    ReelsCommentsSheet failing(c(), QStringLiteral("p-302"), false, {});
    ASSERT_TRUE(waitUntil([&] { return !failing.loading(); }));
    EXPECT_EQ(failing.shownBody(), QStringLiteral("failed"));
}

// A first read of the comments or of the likers that fails says why in
// words a person can act on (a time-out, a server out of reach, or the
// sheet's own sentence), with "Riprova" that reads again.
TEST_F(ReelsCommentsTest, AFailedReadOfCommentsOrLikersSaysWhyAndRiprovaReadsAgain) {
    // The two texts differ only for the refusal, where each sheet has its own sentence; a time-out
    // and an unreachable server read the same in both.
    struct Case {
        const char* name;
        fake::Reply reply;
        QString comments;
        QString likers;
    };
    const QString timedOut = QStringLiteral("Il server non ha risposto in tempo. Riprova.");
    const QString noServer = QStringLiteral("Impossibile raggiungere il server. Controlla la connessione.");
    const QList<Case> cases{
        {"timed-out", fake::Reply::silent(), timedOut, timedOut},
        {"no-server", fake::Reply::dropped(), noServer, noServer},
        {"refused", fake::Reply::detail(500, QStringLiteral("down")), QStringLiteral("Impossibile caricare i commenti"),
         QStringLiteral("Impossibile caricare i mi piace")},
    };
    const QString comments = QStringLiteral("/api/community/posts/p-301/comments");
    const QString likers = QStringLiteral("/api/community/posts/p-301/likers");
    // Treats a hidden button like a missing one, so the same lookup proves that the button is
    // offered after a failure and gone after a good read.
    auto retryOf = [](QWidget* sheet, const char* name) {
        auto* retry = sheet->findChild<QWidget*>(QString::fromLatin1(name));
        return retry && retry->isVisible() ? retry : nullptr;
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.name);
        // The handler captures by value and may outlive this round if an ASSERT returns early.
        // Sharing the flag keeps it alive there and still lets the test switch it afterwards.
        auto failing = std::make_shared<bool>(true);
        const fake::Reply reply = one.reply;
        backend.setHandler([=](const fake::RecordedRequest& r) -> std::optional<fake::Reply> {
            if (*failing && (r.path == comments || r.path == likers)) return reply;
            return std::nullopt;
        });
        ReelsCommentsSheet commentsSheet(c(), QStringLiteral("p-301"), false, {});
        commentsSheet.resize(420, 600);
        commentsSheet.show();
        ReelsLikersSheet likersSheet(c(), QStringLiteral("p-301"), 3, {});
        likersSheet.resize(420, 600);
        likersSheet.show();
        // The silent reply ends only by a time-out, so the clock has to be moved; a plain wait
        // would not bring that about.
        ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return !commentsSheet.loading() && !likersSheet.loading(); }));
        EXPECT_EQ(commentsSheet.shownBody(), QStringLiteral("failed"));
        auto* commentsText = commentsSheet.findChild<QLabel*>(QStringLiteral("reelsCommentsMessage"));
        auto* likersText = likersSheet.findChild<QLabel*>(QStringLiteral("reelsLikersMessage"));
        ASSERT_TRUE(commentsText && likersText);
        EXPECT_EQ(commentsText->text(), one.comments);
        EXPECT_TRUE(likersText->isVisible());
        EXPECT_EQ(likersText->text(), one.likers);
        QWidget* commentsRetry = retryOf(&commentsSheet, "reelsCommentsRetry");
        QWidget* likersRetry = retryOf(&likersSheet, "reelsLikersRetry");
        ASSERT_TRUE(commentsRetry && likersRetry) << "each failed read offers Riprova";

        *failing = false;
        // The flag is already off, so the new reads succeed. The counts are taken before the
        // clicks, so one more request can only come from a button.
        const int commentReads = backend.count(kRlGet, comments);
        const int likerReads = backend.count(kRlGet, likers);
        QTest::mouseClick(commentsRetry, Qt::LeftButton);
        QTest::mouseClick(likersRetry, Qt::LeftButton);
        ASSERT_TRUE(backend.waitForRequests(kRlGet, comments, commentReads + 1)) << "Riprova reads the comments again";
        ASSERT_TRUE(backend.waitForRequests(kRlGet, likers, likerReads + 1)) << "Riprova reads the likers again";
        ASSERT_TRUE(waitUntil([&] { return !commentsSheet.loading() && !likersSheet.loading(); }));
        EXPECT_EQ(commentsSheet.shownBody(), QStringLiteral("list"));
        // The failure mark has to be cleared too; a filled list alone would not show that the
        // sheet has left its failed state.
        EXPECT_FALSE(likersSheet.failed());
        EXPECT_FALSE(likersSheet.likers().isEmpty());
        EXPECT_FALSE(retryOf(&commentsSheet, "reelsCommentsRetry"));
        EXPECT_FALSE(retryOf(&likersSheet, "reelsLikersRetry"));
        // Takes the handler away before the next round installs its own, and before the sheets of
        // this round are destroyed.
        backend.setHandler({});
    }
}

// The sheet is given a total of 120 but asks for at most 100 likers, so the title must come from
// the total and not from the length of the list.
TEST_F(ReelsCommentsTest, TheLikersSheetListsFollowsAndOpensProfiles) {
    // Sara liked the reel too: she is the demo client's friend.
    QString opened;
    ReelsLikersSheet sheet(c(), QStringLiteral("p-301"), 120, [&](const QString& id) { opened = id; });
    sheet.resize(420, 600);
    sheet.show();
    ASSERT_TRUE(waitUntil([&] { return !sheet.loading(); }));
    EXPECT_EQ(backend.requests(kRlGet, QStringLiteral("/api/community/posts/p-301/likers")).last().queryValue("limit"),
              QStringLiteral("100"));
    EXPECT_EQ(sheet.title(), QStringLiteral("Mi piace · 120")) << "the total given, whatever is listed";
    ASSERT_FALSE(sheet.likers().isEmpty());
    QJsonObject marco;
    for (const QJsonObject& l : sheet.likers())
        if (l.value("username").toString() == QLatin1String("demo.trainer")) marco = l;
    // Ends the test when the trainer is not among the likers, since the follow address below would
    // otherwise be built from an empty id.
    ASSERT_FALSE(marco.isEmpty());
    const QString marcoId = marco.value("user_id").toString();
    const bool following = marco.value("is_following").toBool();
    const QString follow = QStringLiteral("/api/users/%1/follow").arg(marcoId);
    // Unfollowing sends DELETE and following sends POST, so the refusal is scripted for whichever
    // one this liker's present state leads to.
    backend.script(following ? QStringLiteral("DELETE") : kRlPost, follow, fake::Reply::detail(500, QStringLiteral("down")), 1);
    platform::runDetached(sheet.toggleFollow(marcoId, following));
    // Checked with no wait in between: the liker has to be marked busy before toggleFollow() first
    // gives up control, or a quick second tap could get through.
    EXPECT_TRUE(sheet.followBusy(marcoId));
    ASSERT_TRUE(waitUntil([&] { return !sheet.followBusy(marcoId); }));
    // Reads the sheet's list again, because marco is a copy made before the toggle and would not
    // show a change.
    for (const QJsonObject& l : sheet.likers())
        if (l.value("user_id").toString() == marcoId) { EXPECT_EQ(l.value("is_following").toBool(), following) << "back after the refusal"; }
    // The sheet hands the user id to the callback it was given, and the test's callback just
    // records it.
    sheet.openProfile(marcoId);
    EXPECT_EQ(opened, marcoId);
}

}  // namespace testsupport
