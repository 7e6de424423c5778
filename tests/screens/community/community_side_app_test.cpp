// The community's side screens in the real program against the demo
// backend: the client opens a video of the gym feed in the reels, pages on,
// double-taps, comments with a GIF and closes; taps a hashtag and keeps the
// posts with a photo; picks two saved posts from a chat's "Post salvato".
// The trainer saves a post, opens "Vedi salvati", unsaves and undoes, and
// reads an own post's statistics.

#include "screens/community/community_app_fixture.h"

#include "core/provider_container.h"
#include "platform/crash_reporting.h"
#include "providers/community_providers.h"
#include "screens/community/community_reels_screen.h"
#include "screens/community/hashtag_feed_screen.h"
#include "screens/community/post_insights_screen.h"
#include "screens/community/saved_posts_screen.h"
#include "widgets/app_button.h"
#include "widgets/app_routes.h"
#include "widgets/chat/chat_conversation.h"
#include "widgets/community/community_openers.h"
#include "widgets/community/rich_post_text.h"
#include "widgets/community/post_video_tile.h"
#include "widgets/shell/surface_openers.h"

#include <QJsonArray>
#include <QLabel>
#include <gtest/gtest.h>

namespace testsupport {

// The tests here share one pattern: sign in, start a screen's action, then wait on something
// observable such as a widget, a recorded request or the toast. Actions started through
// runDetached are not awaited, so an expectation placed straight after one, without a wait, could
// run before its effect. Time moves through the fixture's clock inside waitUntilAdvancing.
class CommunitySideAppTest : public CommunityAppTest {
protected:
    // Polls until a T is visible, then lets the interface settle and looks it up a second time, so
    // the caller gets the widget that stands after settling rather than one seen midway. Returns
    // null when the wait runs out, which is why callers assert the result before using it.
    template <typename T>
    T* waitFor() {
        if (!waitUntilAdvancing(clock, [&] { return visible<T>() != nullptr; })) return nullptr;
        settle();
        return visible<T>();
    }
    // Null means either no toast or a toast without an action button. The lookup is made anew on
    // each call, because one toast replaces another within a test and a kept pointer would belong
    // to the old one.
    QWidget* toastAction() {
        QWidget* toast = currentAppToast();
        return toast ? toast->findChild<QWidget*>(QStringLiteral("appToastAction")) : nullptr;
    }
};

TEST_F(CommunitySideAppTest, TheClientWatchesReelsCommentsWithAGifAndBrowsesAHashtag) {
    ASSERT_TRUE(signInTo(QStringLiteral("demo.client"), QStringLiteral("/home")));
    ASSERT_TRUE(openCommunity(QStringLiteral("/community")));
    PostCard* video = card(QStringLiteral("p-137"));
    ASSERT_TRUE(video);
    auto* tile = video->findChild<PostVideoTile*>();
    ASSERT_TRUE(tile);
    reveal(tile);
    click(tile);
    CommunityReelsScreen* reels = waitFor<CommunityReelsScreen>();
    ASSERT_TRUE(reels) << "the video tile opens the reels";
    // The screen is visible before its list is complete, so the size is waited for instead of
    // checked once. On a timeout the message gives the size reached and whether a page was still
    // loading.
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return reels->posts().size() == 11; })) << reels->posts().size() << " " << reels->loadingPage();
    // The wide layout starts above 1024: a window of exactly 1024 is still narrow. The comment
    // steps below branch on this.
    EXPECT_EQ(reels->wide(), app->width() > 1024);
    reels->nextPage();
    settle();
    // The id is kept because the later wait on likersLoading asks about this post, and the fixed
    // value pins which reel follows p-137.
    const QString second = reels->currentPost().value("id").toString();
    EXPECT_EQ(second, QStringLiteral("p-301"));
    const QString like = QStringLiteral("/api/community/posts/p-301/like");
    // Read before the double tap, so the check below is a difference of one and does not depend on
    // the demo data's count.
    const int likes = reels::likeCount(reels->currentPost());
    reels->doubleTap(reels->currentPost());
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("POST"), like));
    // A recorded request only shows that the like was sent. The count is compared once the likers
    // of this post have finished loading too.
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return !reels->likersLoading(second); }));
    EXPECT_EQ(reels::likeCount(reels->currentPost()), likes + 1);
    // Wide: the column beside the video; narrow: the sheet over it.
    ReelsCommentsSheet* column = reels->commentsColumn();
    if (!reels->wide()) {
        // In the narrow layout the comments have to be opened first. The sheet found here has the
        // same type as the wide column, so the steps that follow serve both layouts.
        platform::runDetached(reels->openComments(reels->currentPost()));
        column = waitFor<ReelsCommentsSheet>();
    }
    ASSERT_TRUE(column);
    // The existing comments must be in before the GIF is sent; otherwise the size awaited below
    // could mix the first load with the new comment.
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return !column->loading(); }));
    const int comments = reels->currentPost().value("comment_count").toInt();
    platform::runDetached(column->sendMedia(QStringLiteral("gif"), QStringLiteral("/media/demo/applausi-240x180.gif")));
    // Both conditions are needed: the list may reach three while the send is still under way, and
    // the counter is read right after.
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return !column->sending() && column->comments().size() == 3; }));
    // The reel's own post must follow the new comment, so its counter is read again from
    // currentPost and not from a copy taken earlier.
    EXPECT_EQ(reels->currentPost().value("comment_count").toInt(), comments + 1);
    settle();
    if (reels->commentsColumn()) {
        // QRect::right() is x + width - 1, so a column flush with the right edge of a 1280 wide
        // screen ends at 1279. The narrow layout has no column and skips this check.
        EXPECT_EQ(reels->commentsColumn()->geometry().right(), reels->width() - 1)
            << reels->geometry().x() << "," << reels->width() << " frame " << reels->frameRect().x() << " column " << reels->commentsColumn()->geometry().x()
            << " window " << app->width();
    }
    keep(QStringLiteral("client-reels"));
    // Overlays go first, so that a comments sheet opened in the narrow layout no longer lies over
    // the reels when they close.
    closeOverlays();
    reels->close();
    // The next step looks for a card of the community feed, so the reels have to be gone before
    // it.
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return visible<CommunityReelsScreen>() == nullptr; }));

    // A hashtag of a post opens its feed; "Con foto" asks again with the filter.
    PostCard* squat = card(QStringLiteral("p-102"));
    ASSERT_TRUE(squat);
    auto* text = squat->findChild<RichPostText*>();
    ASSERT_TRUE(text);
    // The link is activated by its target, which spares the test from finding where the tag's
    // letters are drawn.
    text->activate(QStringLiteral("tag:pr"));
    HashtagFeedScreen* tag = waitFor<HashtagFeedScreen>();
    ASSERT_TRUE(tag);
    // Not loading is not enough on its own, since an empty list would satisfy it too; the posts
    // are needed as proof that an answer arrived.
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return !tag->loading() && !tag->posts().isEmpty(); }));
    // The community feed is read from the same path, so only the last request is taken as the
    // hashtag screen's.
    const auto feed = backend.requests(QStringLiteral("GET"), QStringLiteral("/api/community/feed"));
    EXPECT_EQ(feed.last().queryValue("hashtag"), QStringLiteral("pr"));
    EXPECT_EQ(feed.last().queryValue("scope"), QStringLiteral("all"));
    EXPECT_EQ(feed.last().queryValue("ranking"), QStringLiteral("smart"));
    EXPECT_EQ(feed.last().queryValue("limit"), QStringLiteral("20"));
    // Without the filter the parameter is left out altogether; it is not sent as false.
    EXPECT_FALSE(feed.last().queryValue("with_image"));
    click(tag->chip(QStringLiteral("Con foto")));
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return !tag->loading() && !tag->posts().isEmpty(); }));
    EXPECT_EQ(backend.requests(QStringLiteral("GET"), QStringLiteral("/api/community/feed")).last().queryValue("with_image"),
              QStringLiteral("true"));
    // The filter is checked on the posts received as well as on the request: each one must carry
    // an image address.
    for (const QJsonObject& p : tag->posts()) EXPECT_FALSE(p.value("image_url").toString().isEmpty());
    EXPECT_TRUE(tag->filtersActive());
    // "Recenti" twice: two reloads.
    const int before = backend.count(QStringLiteral("GET"), QStringLiteral("/api/community/feed"));
    click(tag->chip(QStringLiteral("Recenti")));
    click(tag->chip(QStringLiteral("Recenti")));
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return !tag->loading(); }));
    EXPECT_EQ(backend.count(QStringLiteral("GET"), QStringLiteral("/api/community/feed")), before + 2);
    // The chip changes the ranking from "smart", seen in the first request, to "time".
    EXPECT_EQ(backend.requests(QStringLiteral("GET"), QStringLiteral("/api/community/feed")).last().queryValue("ranking"),
              QStringLiteral("time"));
    keep(QStringLiteral("client-hashtag"));
    // The same tag in other letters only closes the search.
    tag->openSearch();
    EXPECT_TRUE(tag->searching());
    // "#PR" is reduced to "pr", the tag already shown, so there is nowhere to go.
    tag->switchTag(QStringLiteral("#PR"));
    EXPECT_FALSE(tag->searching());
    // Comparing pointers shows that the very same screen stayed, not a new one for the same tag.
    EXPECT_EQ(visible<HashtagFeedScreen>(), tag);
    tag->openSearch();
    // No letter of "!!" is left once it is reduced to a tag, so there is no target.
    tag->switchTag(QStringLiteral("!!"));
    EXPECT_TRUE(tag->searching()) << "nothing to go to: the search stays open";
    tag->switchTag(QStringLiteral("#LegDay"));
    // The visible screen is looked up on each poll, because the one held in tag need not be the
    // one showing "legday". The tag is compared in its lower-case form.
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] {
        HashtagFeedScreen* shown = visible<HashtagFeedScreen>();
        return shown && shown->tag() == QLatin1String("legday");
    }));
}

TEST_F(CommunitySideAppTest, TheClientPicksTwoSavedPostsForAChat) {
    ASSERT_TRUE(signInTo(QStringLiteral("demo.client"), QStringLiteral("/home")));
    const QJsonObject chat{{"id", "c-11"}, {"other_user_id", "7a2e9c4b-1d3f-4e8a-b612-0c9d4e7f2a02"}, {"other_user_name", "Marco Bianchi"}};
    // Not awaited: the test goes on to work inside the sheet while it is open.
    platform::runDetached(showChatSheet(app.get(), c(), chat));
    ChatConversationView* view = waitFor<ChatConversationView>();
    ASSERT_TRUE(view);
    // The attachment is chosen only after the conversation has loaded once, so its first load
    // cannot interfere with the steps below.
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return view->loadedOnce(); }));
    // Runs the choice directly instead of clicking through the attach menu. It is left running, as
    // the picking that completes it is done further down by the test itself.
    platform::runDetached(view->runAttachChoice(QStringLiteral("saved_post")));
    SavedPostsScreen* saved = waitFor<SavedPostsScreen>();
    ASSERT_TRUE(saved) << "the chat's tile opens the saved posts to pick from";
    EXPECT_TRUE(saved->pickMode());
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return !saved->loading() && !saved->posts().isEmpty(); }));
    EXPECT_EQ(backend.requests(QStringLiteral("GET"), QStringLiteral("/api/community/saved-posts")).last().queryValue("limit"),
              QStringLiteral("20"));
    // With nothing picked there is nothing to share, so the button has to look disabled.
    EXPECT_FALSE(saved->shareButton()->isShownEnabled());
    // The third post is picked before the first, against the order of the list. Sending in list
    // order would therefore swap the two addresses checked at the end. The demo list must hold at
    // least three posts.
    const QString first = saved->posts().at(2).value("id").toString();
    const QString second = saved->posts().at(0).value("id").toString();
    saved->togglePick(first);
    saved->togglePick(second);
    EXPECT_EQ(saved->pickedText(), QStringLiteral("2 selezionati"));
    EXPECT_EQ(saved->shareButton()->label(), QStringLiteral("Condividi (2)"));
    EXPECT_TRUE(saved->shareButton()->isShownEnabled());
    keep(QStringLiteral("client-saved-pick"));
    // Taken before the pick is finished, so that messages already sent to any chat do not count.
    const int sent = backend.count(QStringLiteral("POST"), QStringLiteral("/api/messages/send"));
    saved->finishPick();
    // Each picked post becomes a message of its own: two picks, two sends.
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return backend.count(QStringLiteral("POST"), QStringLiteral("/api/messages/send")) == sent + 2; }))
        << backend.count(QStringLiteral("POST"), QStringLiteral("/api/messages/send")) - sent << " sent; chat still shown: " << (visible<ChatConversationView>() != nullptr);
    const auto sends = backend.requests(QStringLiteral("POST"), QStringLiteral("/api/messages/send"));
    EXPECT_EQ(sends.at(sends.size() - 2).jsonObject().value("file_url").toString(), QStringLiteral("kalvo://post/") + first) << "picking order";
    EXPECT_EQ(sends.last().jsonObject().value("file_url").toString(), QStringLiteral("kalvo://post/") + second);
    EXPECT_EQ(sends.last().jsonObject().value("media_type").toString(), QStringLiteral("post"));
}

TEST_F(CommunitySideAppTest, AFirstPageShorterThanTheViewReadsOnWithoutAScroll) {
    ASSERT_TRUE(signInTo(QStringLiteral("demo.client"), QStringLiteral("/home")));
    // The first page holds nothing yet says more follow: the view is not full, so the next page is read.
    const QString path = QStringLiteral("/api/community/saved-posts");
    // Only the first page, the one without a cursor, is answered here. Returning nullopt leaves
    // everything else to the demo backend, including the page asked for with "o0", which brings
    // the real saved posts.
    backend.setHandler([&](const fake::RecordedRequest& r) -> std::optional<fake::Reply> {
        if (r.method != QLatin1String("GET") || r.path != path || r.queryValue("cursor")) return std::nullopt;
        return fake::Reply::json(QJsonObject{{"posts", QJsonArray()}, {"next_cursor", "o0"}, {"has_more", true}});
    });
    const QJsonObject chat{{"id", "c-11"}, {"other_user_id", "7a2e9c4b-1d3f-4e8a-b612-0c9d4e7f2a02"}, {"other_user_name", "Marco Bianchi"}};
    platform::runDetached(showChatSheet(app.get(), c(), chat));
    ChatConversationView* view = waitFor<ChatConversationView>();
    ASSERT_TRUE(view);
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return view->loadedOnce(); }));
    platform::runDetached(view->runAttachChoice(QStringLiteral("saved_post")));
    SavedPostsScreen* saved = waitFor<SavedPostsScreen>();
    ASSERT_TRUE(saved);
    // No scroll is made anywhere in this test, so posts can only appear if the screen itself asks
    // for the second page.
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return !saved->loading() && !saved->posts().isEmpty(); }))
        << backend.count(QStringLiteral("GET"), path) << " pages asked for";
    const QList<fake::RecordedRequest> pages = backend.requests(QStringLiteral("GET"), path);
    // At least two, not exactly two: the screen may read further pages while its view still has
    // room.
    ASSERT_GE(pages.size(), 2);
    EXPECT_EQ(pages.at(0).queryValue("cursor"), std::nullopt);
    // The cursor must be the one handed out by the empty first page.
    EXPECT_EQ(pages.at(1).queryValue("cursor"), QStringLiteral("o0"));
    // The handler refers to path, a local of this test, so it is removed before that goes out of
    // scope.
    backend.setHandler({});
}

TEST_F(CommunitySideAppTest, AFailedPageOfAShortListStopsThereUntilRiprovaAndTheLastPageAsksNoMore) {
    ASSERT_TRUE(signInTo(QStringLiteral("demo.client"), QStringLiteral("/home")));
    // One post, more to come: the view is not full, so the next page is read at once; it fails once.
    const QString path = QStringLiteral("/api/community/saved-posts");
    const auto post = [](const QString& id) {
        return QJsonObject{{"id", id}, {"content", QString(QStringLiteral("Allenamento ") + id)}, {"author_username", "marco_pt"},
                           {"author_id", "7a2e9c4b-1d3f-4e8a-b612-0c9d4e7f2a02"}, {"created_at", "2026-12-20T10:00:00Z"},
                           {"is_saved_by_me", true}, {"likes_count", 0}, {"comments_count", 0}};
    };
    // Counts the requests that carry a cursor, so the handler can fail the first and answer the
    // next.
    int secondPages = 0;
    // This handler answers each GET of the saved posts itself, so none reaches the demo data and
    // the totals of 2 and 3 below are exact.
    backend.setHandler([&](const fake::RecordedRequest& r) -> std::optional<fake::Reply> {
        if (r.method != QLatin1String("GET") || r.path != path) return std::nullopt;
        if (!r.queryValue("cursor"))
            return fake::Reply::json(QJsonObject{{"posts", QJsonArray{post("p-short-1")}}, {"next_cursor", "o1"}, {"has_more", true}});
        // The counter goes up before the comparison: the automatic read is number 1 and gets the
        // 503, the one made by "Riprova" is number 2 and gets the last page.
        if (++secondPages == 1) return fake::Reply::detail(503, QStringLiteral("Servizio non disponibile"));
        // The default QJsonValue is a JSON null, so the last page carries next_cursor as null
        // together with has_more false.
        return fake::Reply::json(QJsonObject{{"posts", QJsonArray{post("p-short-2")}}, {"next_cursor", QJsonValue()}, {"has_more", false}});
    });
    const QJsonObject chat{{"id", "c-11"}, {"other_user_id", "7a2e9c4b-1d3f-4e8a-b612-0c9d4e7f2a02"}, {"other_user_name", "Marco Bianchi"}};
    platform::runDetached(showChatSheet(app.get(), c(), chat));
    ChatConversationView* view = waitFor<ChatConversationView>();
    ASSERT_TRUE(view);
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return view->loadedOnce(); }));
    platform::runDetached(view->runAttachChoice(QStringLiteral("saved_post")));
    SavedPostsScreen* saved = waitFor<SavedPostsScreen>();
    ASSERT_TRUE(saved);
    // A function rather than a pointer, because the footer comes and goes: the button exists after
    // the failure and must be gone at the end.
    const auto retry = [&] { return saved->findChild<QWidget*>(QStringLiteral("savedPostsFooterRetry")); };
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return retry() != nullptr && !saved->loading(); }))
        << backend.count(QStringLiteral("GET"), path) << " pages asked for";
    // Extra rounds give an automatic repeat the chance to happen; without them the count of 2
    // could be read before a third request was made.
    for (int i = 0; i < 5; ++i) settle();
    EXPECT_EQ(backend.count(QStringLiteral("GET"), path), 2) << "a failed page is not asked again by itself";
    EXPECT_EQ(saved->posts().size(), 1) << "what was read stays";
    auto* error = saved->findChild<QLabel*>(QStringLiteral("savedPostsFooterError"));
    ASSERT_TRUE(error);
    // The footer shows the screen's own wording, not the detail text sent with the 503.
    EXPECT_EQ(error->text(), QStringLiteral("Errore di caricamento"));
    // "Riprova" asks that page again; it is the last, and nothing more is asked.
    click(retry());
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return saved->posts().size() == 2 && !saved->loading(); }));
    // Again time for an unwanted request, this time after the last page.
    for (int i = 0; i < 5; ++i) settle();
    const QList<fake::RecordedRequest> pages = backend.requests(QStringLiteral("GET"), path);
    // Stops the test here on any other count, as the entries are read by index: first page, failed
    // page, retried page.
    ASSERT_EQ(pages.size(), 3);
    EXPECT_EQ(pages.at(1).queryValue("cursor"), QStringLiteral("o1"));
    // The retry repeats the cursor of the failed page, so a failure neither skips posts nor starts
    // the list again.
    EXPECT_EQ(pages.at(2).queryValue("cursor"), QStringLiteral("o1"));
    EXPECT_FALSE(retry()) << "no footer after the last page";
    // The handler refers to path, post and secondPages, which end with this test.
    backend.setHandler({});
}

TEST_F(CommunitySideAppTest, TheTrainerSavesUnsavesWithUndoAndReadsAnOwnPostsStatistics) {
    ASSERT_TRUE(signInTo(QStringLiteral("demo.trainer"), QStringLiteral("/trainer")));
    ASSERT_TRUE(openCommunity(QStringLiteral("/trainer/community")));
    PostCard* squat = card(QStringLiteral("p-102"));
    ASSERT_TRUE(squat);
    QWidget* save = squat->findChild<QWidget*>(QStringLiteral("postSave"));
    ASSERT_TRUE(save);
    reveal(save);
    click(save);
    // The text and the button are awaited together, since the click that follows needs the button
    // to exist.
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return toastText() == QStringLiteral("Post salvato") && toastAction(); }));
    click(toastAction());
    SavedPostsScreen* saved = waitFor<SavedPostsScreen>();
    ASSERT_TRUE(saved) << "\"Vedi salvati\" opens the saved posts";
    EXPECT_FALSE(saved->pickMode());
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return !saved->loading() && !saved->posts().isEmpty(); }));
    // The post just saved stands first. This is an assertion because the steps below unsave
    // whatever is first and then count requests for p-102.
    ASSERT_EQ(saved->posts().first().value("id").toString(), QStringLiteral("p-102"));
    keep(QStringLiteral("trainer-saved"));
    // The feed already loaded follows the unsave; no other feed is made for it.
    const bool globalBefore = c().exists(communityFeedProvider(QStringLiteral("global")));
    platform::runDetached(saved->unsave(saved->posts().first()));
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return toastText() == QStringLiteral("Rimosso dai salvati"); }));
    EXPECT_EQ(backend.count(QStringLiteral("DELETE"), QStringLiteral("/api/community/posts/p-102/save")), 1);
    // p-102 was the trainer's only saved post, so removing it leaves the empty state.
    EXPECT_EQ(saved->shownBody(), QStringLiteral("empty"));
    EXPECT_EQ(c().exists(communityFeedProvider(QStringLiteral("global"))), globalBefore);
    // The flag is read from the local feed's state, which must have changed along with the list of
    // saved posts.
    for (const QJsonObject& p : c().read(communityFeedProvider(QStringLiteral("local"))).posts)
        if (p.value("id").toString() == QLatin1String("p-102")) { EXPECT_FALSE(p.value("is_saved_by_me").toBool()); }
    ASSERT_TRUE(toastAction());
    click(toastAction());
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return saved->posts().size() == 1; })) << "\"Annulla\" puts it back";
    // One POST from the first save and one from the undo: "Annulla" saves the post again on the
    // server and does not merely restore the row.
    EXPECT_EQ(backend.count(QStringLiteral("POST"), QStringLiteral("/api/community/posts/p-102/save")), 2);
    for (const QJsonObject& p : c().read(communityFeedProvider(QStringLiteral("local"))).posts)
        if (p.value("id").toString() == QLatin1String("p-102")) { EXPECT_TRUE(p.value("is_saved_by_me").toBool()); }
    // The saved posts are left so that the next card is looked up in the community feed beneath.
    popRoute(saved);
    settle();

    // An own post's statistics.
    PostCard* own = card(QStringLiteral("p-103"));
    ASSERT_TRUE(own);
    platform::runDetached(community_open::openPostInsights(own, c(), own->post()));
    PostInsightsScreen* stats = waitFor<PostInsightsScreen>();
    ASSERT_TRUE(stats);
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return stats->shownBody() == QLatin1String("content"); }));
    EXPECT_TRUE(stats->findChild<QWidget*>(QStringLiteral("insightsViewsCardChart")));
    EXPECT_TRUE(stats->findChild<QWidget*>(QStringLiteral("insightsTile_mentions")));
    // This post gets a tile for mentions but none for participants.
    EXPECT_FALSE(stats->findChild<QWidget*>(QStringLiteral("insightsTile_participants")));
    keep(QStringLiteral("trainer-insights"));
    // A refresh that fails keeps the numbers and says so.
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/community/posts/p-103/insights"), fake::Reply::detail(500, QStringLiteral("down")), 1);
    platform::runDetached(stats->load());
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return toastText() == QStringLiteral("Aggiornamento non riuscito"); }));
    EXPECT_EQ(stats->shownBody(), QStringLiteral("content"));
    popRoute(stats);
    settle();

    // Another author's post: 403 without a retry; an unknown post: 404 with one.
    struct Denied {
        const char* id;
        const char* text;
        bool retry;
    };
    // The opener is given nothing but an id here, so the error has to come from the server's
    // answer. For the trainer p-102 belongs to someone else and asking again cannot help; p-999
    // does not exist.
    for (const Denied& d : {Denied{"p-102", "Solo l'autore può vedere le statistiche", false}, Denied{"p-999", "Post non trovato", true}}) {
        platform::runDetached(community_open::openPostInsights(screen(), c(), QJsonObject{{"id", d.id}}));
        // The screen is looked up on each poll, as every round opens a new one.
        ASSERT_TRUE(waitUntilAdvancing(clock, [&] {
            PostInsightsScreen* s = visible<PostInsightsScreen>();
            return s && s->shownBody() == QLatin1String("error");
        }));
        PostInsightsScreen* s = visible<PostInsightsScreen>();
        // The expected texts contain accented letters, so the bytes are read as UTF-8.
        EXPECT_EQ(s->errorText(), QString::fromUtf8(d.text));
        EXPECT_EQ(s->findChild<QWidget*>(QStringLiteral("insightsRetry")) != nullptr, d.retry) << d.id;
        // Each error screen is closed before the next round; left open, it would satisfy the next
        // wait at once with the old message.
        popRoute(s);
        settle();
    }
}

}  // namespace testsupport
