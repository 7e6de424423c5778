// The post page in the real program against the demo community: a card of
// the gym feed opens it in the community column, its comments come one
// level deep, the client replies, sends a GIF without text and a picture,
// deletes her own comment after "Elimina", likes (a 429 tried once more),
// reports and blocks; refused and queued comments; the own placeholder's
// menu; a refused save; the top bar either side of 1024 px. And the
// comments sheet of a card's comment button.

#include "screens/community/community_app_fixture.h"

#include "models/post_comments.h"
#include "providers/community_providers.h"
#include "screens/community/comment_row_view.h"
#include "screens/community/comments_sheet.h"
#include "screens/community/post_detail_page.h"
#include "platform/crash_reporting.h"
#include "platform/media_player.h"
#include "providers/session_providers.h"
#include "services/api_client.h"
#include "support/read_failures.h"
#include "support/test_video.h"
#include "support/fake_hosted_db.h"
#include "widgets/app_button.h"
#include "widgets/app_routes.h"
#include "widgets/community/comment_composer.h"
#include "widgets/community/comment_session.h"
#include "widgets/community/event_card.h"
#include "widgets/community/inline_post_video.h"
#include "widgets/media/emoji_gif_panel.h"
#include "widgets/community/mention_autocomplete_field.h"

#include <functional>
#include <string>
#include <QBuffer>
#include <QPointer>
#include <QImage>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QVariantMap>

using testsupport::run;
using testsupport::waitUntil;
using testsupport::waitUntilAdvancing;
using testsupport::waitUntilQuiet;

namespace {

const QString kPdPost = QStringLiteral("POST");
// These two strings live at namespace scope, so a lambda can use them without capturing them; the
// backend handler of the offline step further down has an empty capture list and relies on that.
const QString kPdComments = QStringLiteral("/api/community/posts/p-102/comments");

// The helpers look up the page and its rows anew at each call instead of keeping pointers, so they
// still work after the page has rebuilt its rows. Apart from openPage(), page(), realtime(),
// dialogButton() and feedCount(), they use page() without a null check, so a test calls them only
// once a post page is showing.
class PostDetailPageTest : public testsupport::CommunityAppTest {
protected:
    // Opens p-102 ("Giulia's squat") from its card in the gym feed.
    PostDetailPage* openPage() {
        // Each step that fails returns null instead of raising a test failure, so a caller has to
        // assert the returned page before using it.
        if (!signInTo(QStringLiteral("demo.client"), QStringLiteral("/home"))) return nullptr;
        if (!openCommunity(QStringLiteral("/community"))) return nullptr;
        PostCard* squat = card(QStringLiteral("p-102"));
        if (!squat) return nullptr;
        reveal(squat);
        QTest::mouseClick(squat, Qt::LeftButton, {}, QPoint(squat->width() / 2, 60));
        // Waiting for the page alone would not do: the rows are there only once the session has
        // finished its first read. The null test stands first because page() is polled before the
        // route has come up.
        if (!waitUntil([&] { return page() && !page()->comments()->loading(); })) return nullptr;
        settle();
        return page();
    }
    // Gives null while no post page is visible, which tests also use as the sign that the page has
    // been left.
    PostDetailPage* page() { return visible<PostDetailPage>(); }
    // The hosted database's client of the run: its live channels.
    testsupport::FakeHostedDbClient& realtime() { return *session->hostedDb->fakeClient(); }
    // Compares the whole content and returns the first match. A reply folded under its parent has
    // no row, so null means either that the comment is absent or that its thread is closed.
    CommentRowView* rowWithText(const QString& text) {
        for (CommentRowView* r : page()->commentRows())
            if (r->comment().value("content").toString() == text) return r;
        return nullptr;
    }
    QStringList rowTexts() {
        QStringList out;
        for (CommentRowView* r : page()->commentRows())
            out << (r->isReply() ? QStringLiteral("  ") : QString()) + r->comment().value("content").toString();
        return out;
    }
    // Sends real key events, which add to what the field already holds. With the reply prefix
    // "@demo.client " in place, typing "ci vediamo giovedi" leaves "@demo.client ci vediamo
    // giovedi".
    void type(const QString& text) {
        page()->composer()->focusInput();
        QTest::keyClicks(page()->composer()->field(), text);
    }
    void pressEnter() { QTest::keyClick(page()->composer()->field(), Qt::Key_Return); }
    // Taps one of the controls a row draws.
    static void tap(CommentRowView* row, QRect (CommentRowView::*area)() const) {
        // A fatal assertion in a helper leaves only that helper; the test goes on after the call.
        // Where a missing row must stop the test, the test asserts the row itself first.
        ASSERT_TRUE(row);
        // The area is passed as a pointer to member and worked out only here, so the click uses
        // the row's layout at the moment of the tap.
        clickIn(row, (row->*area)());
    }
    // Opens a row's menu and picks one of its entries.
    void pick(CommentRowView* row, const QString& value) {
        ASSERT_TRUE(row);
        tap(row, &CommentRowView::moreArea);
        KitPressable* entry = nullptr;
        // The lambda assigns entry while it polls, so the pointer that ended the wait is the one
        // activated below. Entries are found by object name, for example "commentMenu-delete" for
        // the value "delete".
        ASSERT_TRUE(waitUntil([&] { return (entry = visible<KitPressable>(QStringLiteral("commentMenu-") + value)); }));
        entry->activate();
        settle();
    }
    // Leaves the menu open, so a caller closes the overlays before it goes on to tap the page.
    QStringList menuOf(CommentRowView* row) {
        tap(row, &CommentRowView::moreArea);
        QStringList values;
        // The result of this wait is dropped on purpose of the return value: if no menu shows up,
        // the list stays empty and the caller's comparison fails.
        waitUntil([&] { return visible<QWidget>(QStringLiteral("commentMenu")) != nullptr; });
        if (QWidget* menu = visible<QWidget>(QStringLiteral("commentMenu")))
            for (KitPressable* e : menu->findChildren<KitPressable*>())
                values << e->objectName().mid(QStringLiteral("commentMenu-").size());
        return values;
    }
    // Searches the whole window, because a dialog is not a child of the post page. Hidden buttons
    // with the same label are passed over.
    AppActionButton* dialogButton(const QString& label) {
        for (AppActionButton* b : app->findChildren<AppActionButton*>())
            if (b->isVisible() && b->label() == label) return b;
        return nullptr;
    }
    // Reads the count from the feed's state, not from a drawn card, so it works while the post
    // page or the sheet covers the feed. It returns -1 when the feed does not hold the post, which
    // cannot be mistaken for a post with no comments.
    int feedCount() {
        for (const QJsonObject& p : c().read(communityFeedProvider(QStringLiteral("local"))).posts)
            if (p.value("id").toString() == QLatin1String("p-102")) return p.value("comment_count").toInt();
        return -1;
    }
};

}  // namespace

TEST_F(PostDetailPageTest, AnEventNotInTheLoadedFeedIsJoinedAndLeftOnItsOwnCard) {
    // The page opened from a link; the gym's feed, loaded by the home screen, does not hold the post.
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/community/feed"),
                   fake::Reply::json(QJsonObject{{"posts", QJsonArray()}, {"next_cursor", QJsonValue()}, {"has_more", false}}));
    // The empty feed has to be scripted before this call, because signing in leads to the home
    // screen and that is where the feed is loaded.
    ASSERT_TRUE(signInTo(QStringLiteral("demo.client"), QStringLiteral("/home")));
    app->router()->go(QStringLiteral("/post/p-106"));
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return page() && !page()->comments()->loading(); }));
    settle();
    EventQuestCard* card = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (card = visible<EventQuestCard>(QStringLiteral("eventQuestCard"))) != nullptr; }));
    ASSERT_EQ(card->buttonLabel(), QStringLiteral("Partecipa"));
    // The participant line is kept as whole text, so the later checks need not know how many
    // people the demo event has.
    const QString before = card->participantText();
    const QString path = QStringLiteral("/api/community/posts/p-106/participate");
    // The card is looked up at each call, since the page may put a new one in its place when the
    // participation changes. With no card shown the label is empty and matches neither "Partecipa"
    // nor "Partecipo".
    const auto label = [&] {
        EventQuestCard* shown = visible<EventQuestCard>(QStringLiteral("eventQuestCard"));
        return shown ? shown->buttonLabel() : QString();
    };
    const auto participants = [&] {
        EventQuestCard* shown = visible<EventQuestCard>(QStringLiteral("eventQuestCard"));
        return shown ? shown->participantText() : QString();
    };
    // The bodies come in the order the backend received them, so the first two must be the join
    // and then the leave.
    const auto sent = [&] {
        QList<QJsonObject> bodies;
        for (const fake::RecordedRequest& r : backend.requests(QStringLiteral("POST"), path)) bodies << r.jsonObject();
        return bodies;
    };
    // Bodies are compared as whole objects, so a request carrying any field besides
    // "participating" would fail too.
    const QJsonObject join{{"participating", true}}, leave{{"participating", false}};
    // Two quick taps: the join shows at once and is on its way; the second
    // tap shows the leave at once and is sent once the join answered.
    backend.setAnswersHeld(true, path);
    // Started detached because its answer is held back: waiting for the call here would block the
    // test before it could release that answer.
    platform::runDetached(page()->participate());
    // The second tap must meet a request that is already running, so the test waits until the
    // backend holds the first one.
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return backend.heldCount(path) == 1; }));
    EXPECT_EQ(label(), QStringLiteral("Partecipo"));
    EXPECT_NE(participants(), before);
    platform::runDetached(page()->participate());
    // Gives a wrongly sent second request the time to arrive, so that the count of 1 below means
    // something.
    ASSERT_TRUE(waitUntilQuiet());
    EXPECT_EQ(backend.count(QStringLiteral("POST"), path), 1) << "one request at a time";
    EXPECT_EQ(label(), QStringLiteral("Partecipa")) << "the newest tap shows at once";
    EXPECT_EQ(participants(), before);
    keep(QStringLiteral("post-event-second-tap"));
    backend.releaseHeld(path);
    // Releasing the join lets the waiting leave go out: the total rises from 1 to 2, and the one
    // now held is the leave, as holding is still switched on.
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return backend.count(QStringLiteral("POST"), path) == 2 && backend.heldCount(path) == 1; }))
        << "the newest wish is sent once the join answered";
    // Holding is switched off before the release, so the leave is let go and the requests of the
    // next taps are answered without being held.
    backend.setAnswersHeld(false, path);
    backend.releaseHeld(path);
    ASSERT_TRUE(waitUntilQuiet());
    EXPECT_EQ(sent(), (QList<QJsonObject>{join, leave}));
    EXPECT_EQ(label(), QStringLiteral("Partecipa"));
    EXPECT_EQ(participants(), before);
    // The next taps join and leave: they act on the post, not on a feed that lacks it.
    testsupport::run(page()->participate());
    // participate() takes no argument: it asks for the opposite of what the page shows, so the
    // same call sends true here and false the next time.
    EXPECT_EQ(sent().last(), join);
    EXPECT_EQ(label(), QStringLiteral("Partecipo"));
    EXPECT_NE(participants(), before);
    testsupport::run(page()->participate());
    EXPECT_EQ(sent().last(), leave);
    EXPECT_EQ(label(), QStringLiteral("Partecipa"));
    EXPECT_EQ(participants(), before);
    // A refusal takes the join back and says so, with the backend's reason.
    backend.script(QStringLiteral("POST"), path, fake::Reply::detail(500, QStringLiteral("Errore")), 1);
    testsupport::run(page()->participate());
    // The toast joins a fixed opening with the backend's detail, here "Errore".
    EXPECT_TRUE(waitUntil([&] { return toastText() == QStringLiteral("Modifica non salvata: Errore"); })) << toastText().toStdString();
    EXPECT_EQ(label(), QStringLiteral("Partecipa"));
    EXPECT_EQ(participants(), before);
    keep(QStringLiteral("post-event-join-refused"));
    // Guards against a join that would slip the post into the feed's state as a side effect.
    for (const QJsonObject& p : c().read(communityFeedProvider(QStringLiteral("local"))).posts)
        EXPECT_NE(p.value("id").toString(), QStringLiteral("p-106")) << "the feed never held the post";
    backend.clearScripts();
}

TEST_F(PostDetailPageTest, ACardOpensThePageWhereTheClientReadsRepliesAnswersAndSendsMedia) {
    PostDetailPage* p = openPage();
    ASSERT_TRUE(p);
    // Over 1024 px in the 600 px column with a close control, else the whole width with a back control.
    const bool wide = app->width() > PostDetailPage::kNarrowUpTo;
    // The expected bar is worked out from the window's actual width, so the test holds whichever
    // size the program starts in.
    EXPECT_EQ(p->topBarKind(), wide ? QStringLiteral("wide") : QStringLiteral("narrow"));
    if (wide) { EXPECT_LE(visible<QWidget>(QStringLiteral("postDetailColumn"))->width(), 600); }
    EXPECT_FALSE(p->stampText().isEmpty());
    // Marco's comment carries Giulia's answer folded under it.
    const QString marco = QStringLiteral("Grandissima Giulia! Prossimo obiettivo 90 🔥");
    const QString answer = QStringLiteral("Grazie coach! Giovedì si riprova @marco_pt");
    CommentRowView* first = rowWithText(marco);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->toggleText(), QStringLiteral("Mostra 1 risposta"));
    EXPECT_FALSE(rowWithText(answer));
    // The page lists 5 threads and one of them holds a folded reply, so the button shows 5 + 1 = 6
    // although only 5 rows are drawn.
    EXPECT_EQ(p->commentsButton()->count(), 6) << "the loaded comments, replies included";
    tap(first, &CommentRowView::toggleArea);
    settle();
    ASSERT_TRUE(rowWithText(answer));
    EXPECT_TRUE(rowWithText(answer)->isReply());
    EXPECT_EQ(rowWithText(marco)->toggleText(), QStringLiteral("Nascondi risposte"));
    keep(QStringLiteral("client-post-page"));

    // Replying to the reply sends its id as the parent; Enter sends.
    const int before = feedCount();
    // The reply is aimed at a row that is itself a reply, to show that its own id is sent and not
    // that of the thread's first comment.
    tap(rowWithText(answer), &CommentRowView::replyArea);
    EXPECT_TRUE(p->replyBar()->isVisible());
    // The prefix ends in a space, so text typed next follows the mention without running into it.
    EXPECT_EQ(p->composer()->text(), QStringLiteral("@demo.client "));
    type(QStringLiteral("ci vediamo giovedi"));
    pressEnter();
    ASSERT_TRUE(backend.waitForRequests(kPdPost, kPdComments));
    QJsonObject body = backend.requests(kPdPost, kPdComments).last().jsonObject();
    EXPECT_EQ(body.value("content").toString(), QStringLiteral("@demo.client ci vediamo giovedi"));
    EXPECT_EQ(body.value("parent_comment_id").toInteger(), comments::commentId(rowWithText(answer)->comment()).value());
    // Only the presence of the key is checked, as its value is not known to the test.
    EXPECT_FALSE(body.value("idempotency_key").toString().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return !p->comments()->sending(); }));
    settle();
    // A sent reply clears both the text and the reply target; if the target stayed, the GIF sent
    // below would carry a parent id.
    EXPECT_EQ(p->composer()->text(), QString());
    EXPECT_FALSE(p->replyBar()->isVisible());
    // Sending from the page also raises the count in the gym feed's state, so the card behind the
    // page agrees with it.
    EXPECT_EQ(feedCount(), before + 1);
    ASSERT_TRUE(rowWithText(QStringLiteral("@demo.client ci vediamo giovedi")));
    // A placeholder has a negative id and a published comment a positive one. A missing id counts
    // as 0 here and fails as well.
    EXPECT_GT(comments::commentId(rowWithText(QStringLiteral("@demo.client ci vediamo giovedi"))->comment()).value_or(0), 0)
        << "the answer took the placeholder's place";

    // A GIF with an empty field: no text, the GIF's address.
    p->comments()->sendMediaComment(QStringLiteral("gif"), QStringLiteral("https://media.example/forza.gif"));
    // The number is the total of comment posts so far, not the new ones: the reply was the first
    // and the GIF is the second.
    ASSERT_TRUE(backend.waitForRequests(kPdPost, kPdComments, 2));
    body = backend.requests(kPdPost, kPdComments).last().jsonObject();
    EXPECT_EQ(body.value("content").toString(), QString());
    EXPECT_EQ(body.value("media_type").toString(), QStringLiteral("gif"));
    EXPECT_EQ(body.value("file_url").toString(), QStringLiteral("https://media.example/forza.gif"));
    EXPECT_FALSE(body.contains("parent_comment_id"));
    // The session ignores a send while another is running, so each send has to end before the next
    // one starts.
    ASSERT_TRUE(waitUntil([&] { return !p->comments()->sending(); }));

    // A picture from a real file: uploaded to storage, then sent with its object path.
    QTemporaryDir dir;
    // A real picture is encoded and read back from disk, so the bytes given to the session are a
    // valid PNG.
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(QColor(200, 80, 40));
    const QString file = dir.filePath(QStringLiteral("panca.png"));
    ASSERT_TRUE(picture.save(file));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    testsupport::run(p->comments()->sendImageComment(f.readAll(), QStringLiteral("panca.png")));
    ASSERT_TRUE(backend.waitForRequests(kPdPost, kPdComments, 3));
    body = backend.requests(kPdPost, kPdComments).last().jsonObject();
    EXPECT_EQ(body.value("media_type").toString(), QStringLiteral("image"));
    // Only the ending is checked, because the rest of the object path is chosen during the upload.
    EXPECT_TRUE(body.value("image_object_path").toString().endsWith(QStringLiteral(".png")));
    ASSERT_TRUE(waitUntil([&] { return !p->comments()->sending(); }));
    settle();
    keep(QStringLiteral("client-post-page-media"));
    // The row makes room for its picture once it has come: the action line sits below it.
    CommentRowView* photo = nullptr;
    // The loop runs to the end, so with several picture comments photo is the last one listed.
    for (CommentRowView* r : p->commentRows())
        if (r->comment().value("media_type").toString() == QLatin1String("image")) photo = r;
    ASSERT_TRUE(photo && photo->mediaView());
    // The picture arrives some time after the row, so the layout is polled. The three conditions
    // say that the media view has grown past 40 px, that the like control starts no higher than
    // the picture's lower edge, and that the row is tall enough to hold that control.
    ASSERT_TRUE(waitUntil([&] {
        settle();
        return photo->mediaView()->height() > 40 && photo->likeArea().top() >= photo->mediaView()->geometry().bottom() &&
               photo->height() >= photo->likeArea().bottom();
    }));

    // Deleting her comment: only after "Elimina"; "Annulla" sends nothing.
    const QString mineText = QStringLiteral("@demo.client ci vediamo giovedi");
    // The id is read now, while the row still exists; after the deletion there is no row left to
    // take it from.
    const QString deletePath =
        QStringLiteral("/api/community/comments/") + QString::number(*comments::commentId(rowWithText(mineText)->comment()));
    pick(rowWithText(mineText), QStringLiteral("delete"));
    ASSERT_TRUE(waitUntil([&] { return dialogButton(QStringLiteral("Annulla")) != nullptr; }));
    dialogButton(QStringLiteral("Annulla"))->activate();
    settle();
    // Checked before the confirmed deletion, because from then on the count for this path is no
    // longer zero.
    EXPECT_EQ(backend.count(QStringLiteral("DELETE"), deletePath), 0);
    pick(rowWithText(QStringLiteral("@demo.client ci vediamo giovedi")), QStringLiteral("delete"));
    ASSERT_TRUE(waitUntil([&] { return dialogButton(QStringLiteral("Elimina")) != nullptr; }));
    dialogButton(QStringLiteral("Elimina"))->activate();
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("DELETE"), deletePath));
    ASSERT_TRUE(waitUntil([&] { return rowWithText(QStringLiteral("@demo.client ci vediamo giovedi")) == nullptr; }));
    EXPECT_EQ(feedCount(), before + 2) << "three sent, one deleted";
}

// The rows are drawn: their mentions, names and controls answer where they are drawn.
TEST_F(PostDetailPageTest, ADrawnMentionOpensItsProfileAndTheTextAroundItDoesNothing) {
    PostDetailPage* p = openPage();
    ASSERT_TRUE(p);
    CommentRowView* marco = rowWithText(QStringLiteral("Grandissima Giulia! Prossimo obiettivo 90 🔥"));
    ASSERT_TRUE(marco);
    // This text has no mention and must yield no link; the reply below it, which ends in
    // "@marco_pt", must yield exactly one.
    EXPECT_EQ(marco->linkCount(), 0);
    tap(marco, &CommentRowView::toggleArea);
    settle();
    CommentRowView* answer = rowWithText(QStringLiteral("Grazie coach! Giovedì si riprova @marco_pt"));
    ASSERT_TRUE(answer);
    p->scrollArea()->ensureWidgetVisible(answer, 0, 200);
    settle();
    keep(QStringLiteral("client-post-comments"));
    // The big emoji alone and the emoji in a sentence, painted from the shared pictures.
    if (CommentRowView* big = rowWithText(QString::fromUtf8("💪🔥"))) {
        // A comment made of emoji alone is drawn larger; the two emoji here give a size of 36.
        EXPECT_EQ(big->jumboSize(), 36);
        p->scrollArea()->ensureWidgetVisible(big, 0, 120);
        settle();
        keep(QStringLiteral("client-post-emoji-comments"));
        // Scrolls back to the reply, because the clicks that follow are aimed at it.
        p->scrollArea()->ensureWidgetVisible(answer, 0, 200);
        settle();
    } else {
        // Reported without stopping the test, so the mention checks still run when the demo lacks
        // this comment.
        ADD_FAILURE() << "the demo's comment of two emoji";
    }
    ASSERT_EQ(answer->linkCount(), 1);
    // Links are painted and are not widgets of their own, so the row itself is asked for a point
    // that lies on the link.
    const std::optional<QPoint> mention = answer->linkPoint(0);
    ASSERT_TRUE(mention);
    const QString lookup = QStringLiteral("/api/client/user-by-username/marco_pt");
    // The words before the mention (on its line) are plain text.
    ASSERT_GT(mention->x(), answer->replyArea().left() + 40);
    // The reply control's left edge stands in for the start of the text. The click lands 4 px to
    // its right, and the mention is known to begin more than 40 px from that edge, so the point is
    // at least 36 px clear of it.
    QTest::mouseClick(answer, Qt::LeftButton, {}, QPoint(answer->replyArea().left() + 4, mention->y()));
    settle();
    // The negative check has to come before the click on the mention, which raises this same
    // count.
    EXPECT_EQ(backend.count(QStringLiteral("GET"), lookup), 0);
    EXPECT_FALSE(openSurface(QStringLiteral("UserProfileScreen")));
    QTest::mouseClick(answer, Qt::LeftButton, {}, *mention);
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("GET"), lookup));
    ASSERT_TRUE(waitUntil([&] { return openSurface(QStringLiteral("UserProfileScreen")) != nullptr; }));
}

TEST_F(PostDetailPageTest, LikesReportsBlocksAndTheMenusOfOthersAndOfTheOwnPlaceholder) {
    PostDetailPage* p = openPage();
    ASSERT_TRUE(p);
    CommentRowView* sara = rowWithText(QStringLiteral("Che forza!!"));
    ASSERT_TRUE(sara);
    const QString saraId = QString::number(*comments::commentId(sara->comment()));
    // Someone else's comment offers report and block but no delete entry.
    EXPECT_EQ(menuOf(sara), (QStringList{"copy", "reply", "profile", "report", "block"}));
    closeOverlays();

    // A like answered 429 goes once more; a tap while it runs is sent after
    // it, one request at a time, and the last tap wins.
    const QString likePath = QStringLiteral("/api/community/comments/") + saraId + QStringLiteral("/like");
    const int likesBefore = sara->comment().value("like_count").toInt();
    // Only the first attempt is refused; the retry reaches the demo backend's normal answer.
    backend.script(kPdPost, likePath, fake::Reply::detail(429, QStringLiteral("Troppe richieste")), 1);
    tap(sara, &CommentRowView::likeArea);
    // The row is found again by its text, so the second tap does not depend on the first one
    // having left the same row object in place.
    tap(rowWithText(QStringLiteral("Che forza!!")), &CommentRowView::likeArea);
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return backend.count(kPdPost, likePath) >= 3; }));
    ASSERT_TRUE(waitUntil([&] { return p->comments()->likesInFlight().isEmpty(); }));
    settle();
    // The wait above ends at three or more requests; this exact check, made once nothing is in
    // flight, would catch a fourth.
    EXPECT_EQ(backend.count(kPdPost, likePath), 3);
    QList<bool> sent;
    for (const fake::RecordedRequest& r : backend.requests(kPdPost, likePath)) sent << r.jsonObject().value("liked").toBool();
    EXPECT_EQ(sent, (QList<bool>{true, true, false})) << "the like, its retry, then the newest wish";
    EXPECT_FALSE(rowWithText(QStringLiteral("Che forza!!"))->comment().value("is_liked_by_me").toBool());
    // The like added one and the later unlike took it away, so the count is back where it began.
    EXPECT_EQ(rowWithText(QStringLiteral("Che forza!!"))->comment().value("like_count").toInt(), likesBefore);
    // A refusal puts back what the backend holds and says so.
    backend.script(kPdPost, likePath, fake::Reply::detail(400, QStringLiteral("Commento non disponibile")), 1);
    tap(rowWithText(QStringLiteral("Che forza!!")), &CommentRowView::likeArea);
    ASSERT_TRUE(waitUntil([&] { return toastText() == QStringLiteral("Modifica non salvata: Commento non disponibile"); }))
        << toastText().toStdString();
    // The toast may show before the session has finished with the like, so the restored values are
    // read only once nothing is in flight.
    ASSERT_TRUE(waitUntil([&] { return p->comments()->likesInFlight().isEmpty(); }));
    EXPECT_FALSE(rowWithText(QStringLiteral("Che forza!!"))->comment().value("is_liked_by_me").toBool());
    EXPECT_EQ(rowWithText(QStringLiteral("Che forza!!"))->comment().value("like_count").toInt(), likesBefore);

    // Report and block reach the backend and say so.
    pick(rowWithText(QStringLiteral("Che forza!!")), QStringLiteral("report"));
    ASSERT_TRUE(waitUntil([&] { return toastText() == QStringLiteral("Segnalazione inviata"); }));
    // The menu entry leads to no choice of reason; the body is always the single field "reason"
    // with "other".
    EXPECT_EQ(backend.requests(kPdPost, QStringLiteral("/api/comments/") + saraId + QStringLiteral("/report"))
                  .last()
                  .jsonObject(),
              QJsonObject({{"reason", "other"}}));
    pick(rowWithText(QStringLiteral("Che forza!!")), QStringLiteral("block"));
    ASSERT_TRUE(waitUntil([&] { return toastText() == QStringLiteral("Utente bloccato"); }));
    // The block is addressed to the comment's author, by user id, whereas the report above is
    // addressed to the comment.
    EXPECT_EQ(backend.count(kPdPost, QStringLiteral("/api/users/g1-m1/block")), 1);

    // The own comment still being sent is hers: copy and reply only, and replying asks to wait.
    backend.script(kPdPost, kPdComments, fake::Reply::json(QJsonObject{{"id", 1}}).heldBack(), 1);
    type(QStringLiteral("Arrivo!"));
    pressEnter();
    // The placeholder's menu is worth testing only while the comment is unanswered, so the held
    // request is awaited first.
    ASSERT_TRUE(waitUntil([&] { return backend.heldCount(kPdComments) == 1; }));
    CommentRowView* pending = rowWithText(QStringLiteral("Arrivo!"));
    ASSERT_TRUE(pending);
    // There is no report or block because the comment is the viewer's own, and no delete because
    // the backend has not given it an id yet.
    EXPECT_EQ(menuOf(pending), (QStringList{"copy", "reply"}));
    closeOverlays();
    // This tap has no check of its own here. If it sent a like for the placeholder, the loop over
    // the request paths at the end of the test would find it.
    tap(rowWithText(QStringLiteral("Arrivo!")), &CommentRowView::likeArea);
    tap(rowWithText(QStringLiteral("Arrivo!")), &CommentRowView::replyArea);
    EXPECT_EQ(toastText(), QStringLiteral("Attendi che il commento venga pubblicato"));
    // A second send while the first waits is ignored and its text stays.
    type(QStringLiteral("e anche io"));
    pressEnter();
    EXPECT_EQ(p->composer()->text(), QStringLiteral("e anche io"));
    backend.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return !p->comments()->sending(); }));
    settle();
    // Placeholder ids are negative, so a request made for one would have a path such as
    // "/comments/-1/like", and "/comments/-" is enough to recognise it.
    for (const fake::RecordedRequest& r : backend.requests())
        EXPECT_FALSE(r.path.contains(QLatin1String("/comments/-"))) << "no request names a placeholder";
}

TEST_F(PostDetailPageTest, RefusedCommentsAreUndoneQueuedOnesStayAndMentionsNotDeliveredAreNamed) {
    PostDetailPage* p = openPage();
    ASSERT_TRUE(p);
    const int before = feedCount();
    // The page's rows and the feed's count are both noted at the start, as a refused send has to
    // restore both.
    const int rows = int(p->commentRows().size());
    struct Case {
        fake::Reply reply;
        const char* toast;
    };
    // The two cases differ in what the user reads: the reason of a 400 is shown as it came, while
    // the detail of a 500 is replaced by a general sentence.
    const QList<Case> cases{
        {fake::Reply::detail(400, QStringLiteral("Il commento contiene parole non ammesse")),
         "Il commento contiene parole non ammesse"},
        {fake::Reply::detail(500, QStringLiteral("boom")), "Commento non inviato"},
    };
    // Inside this loop c is the case and hides the fixture's c(). feedCount() still reaches the
    // providers, since it uses c() from its own scope.
    for (const Case& c : cases) {
        backend.script(kPdPost, kPdComments, c.reply, 1);
        type(QStringLiteral("parolaccia"));
        pressEnter();
        ASSERT_TRUE(waitUntil([&] { return toastText() == QString::fromUtf8(c.toast); }))
            << c.toast << " / shown: " << toastText().toStdString();
        settle();
        // The placeholder row that appeared on sending must be gone again, and the raised feed
        // count taken back with it.
        EXPECT_EQ(p->commentRows().size(), rows) << c.toast;
        EXPECT_EQ(feedCount(), before) << c.toast;
        EXPECT_FALSE(p->comments()->sending());
    }
    // A picture that storage refuses: said so, and no comment is sent or added.
    {
        // The picture is encoded in memory this time, since the session takes bytes and a file
        // name and does not read the file itself.
        QImage picture(32, 24, QImage::Format_RGB32);
        picture.fill(QColor(40, 90, 200));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        const int sent = backend.count(kPdPost, kPdComments);
        // Refuses the request for an upload address, so the picture cannot be stored and the
        // comment that would refer to it must not be sent.
        backend.script(kPdPost, QStringLiteral("/api/uploads/signed-url"), fake::Reply::detail(500, QStringLiteral("storage down")), 1);
        testsupport::run(p->comments()->sendImageComment(png, QStringLiteral("panca.png")));
        ASSERT_TRUE(waitUntil([&] { return toastText() == QStringLiteral("Caricamento immagine fallito"); }))
            << "shown: " << toastText().toStdString();
        settle();
        EXPECT_EQ(backend.count(kPdPost, kPdComments), sent);
        EXPECT_EQ(p->commentRows().size(), rows);
        EXPECT_EQ(feedCount(), before);
    }
    // "429" then accepted: one comment, one count.
    backend.script(kPdPost, kPdComments, fake::Reply::detail(429, QStringLiteral("429 Too Many Requests")), 1);
    type(QStringLiteral("Secondo tentativo @nessuno_qui @Marco_PT grazie"));
    pressEnter();
    // Four posts in all: one for each of the two refused cases, then the attempt answered 429 and
    // its retry. The failed picture adds none.
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return backend.count(kPdPost, kPdComments) >= 4; }))
        << backend.count(kPdPost, kPdComments) << " sent, sending " << p->comments()->sending();
    ASSERT_TRUE(waitUntil([&] { return !p->comments()->sending(); }));
    settle();
    EXPECT_EQ(p->commentRows().size(), rows + 1);
    EXPECT_EQ(feedCount(), before + 1);
    // Only the unknown name is listed, so @Marco_PT was matched to marco_pt in spite of its
    // capitals.
    EXPECT_EQ(toastText(), QStringLiteral("Menzione non inviata a @nessuno_qui"));

    // Offline: the comment is queued and its placeholder stays, shown as sent.
    backend.setHandler([](const fake::RecordedRequest& r) -> std::optional<fake::Reply> {
        // Drops only the posting of comments. Returning no reply for other requests leaves them to
        // the demo backend.
        if (r.path == kPdComments && r.method == kPdPost) return fake::Reply::dropped();
        return std::nullopt;
    });
    type(QStringLiteral("Senza rete"));
    pressEnter();
    ASSERT_TRUE(waitUntil([&] { return !p->comments()->sending(); }));
    settle();
    ASSERT_TRUE(rowWithText(QStringLiteral("Senza rete")));
    // An id below zero shows that this is still the placeholder and not a published comment; a
    // missing id would count as 0 and fail.
    EXPECT_LT(comments::commentId(rowWithText(QStringLiteral("Senza rete"))->comment()).value_or(0), 0);
    // One comment was accepted on its second try and one is queued, and the queued one is counted
    // as well: before + 2.
    EXPECT_EQ(feedCount(), before + 2);
    backend.setHandler({});
}

TEST_F(PostDetailPageTest, ARefusedSaveComesBackOffAndTheTopBarFollowsTheWidth) {
    PostDetailPage* p = openPage();
    ASSERT_TRUE(p);
    ASSERT_FALSE(p->saved());
    // The refusal carries an empty detail, so the sentence in the toast must be the page's own.
    backend.script(kPdPost, QStringLiteral("/api/community/posts/p-102/save"), fake::Reply::detail(500, QString()), 1);
    click(p->saveButton());
    // Checked directly after the click, without waiting, so it sees the state shown before the
    // backend has answered.
    EXPECT_TRUE(p->saved()) << "at once";
    ASSERT_TRUE(waitUntil([&] { return toastText() == QStringLiteral("Salvataggio non riuscito"); }));
    EXPECT_FALSE(p->saved());
    // The scripted refusal was for a single request, so this second click gets the demo backend's
    // normal answer.
    click(p->saveButton());
    ASSERT_TRUE(waitUntil([&] { return toastText() == QStringLiteral("Post salvato"); }));
    settle();
    EXPECT_TRUE(p->saved());

    // The limit belongs to the narrow layout: 1024 is still narrow and 1025 is the first wide
    // width. The resizes below show the same on the real window.
    EXPECT_TRUE(PostDetailPage::wideTopBar(1025));
    EXPECT_FALSE(PostDetailPage::wideTopBar(1024));
    app->resize(1024, 760);
    settle();
    // The page is looked up again at each poll, so the check holds even if the resize replaces it.
    // The back and close controls exclude each other, which is why each step also checks that the
    // other one is hidden.
    ASSERT_TRUE(waitUntil([&] { return page() && page()->topBarKind() == QLatin1String("narrow"); }));
    ASSERT_TRUE(waitUntil([&] { return visible<QWidget>(QStringLiteral("postDetailBack")) != nullptr; }));
    EXPECT_FALSE(visible<QWidget>(QStringLiteral("postDetailClose")));
    app->resize(1025, 760);
    ASSERT_TRUE(waitUntil([&] { return page() && page()->topBarKind() == QLatin1String("wide"); }));
    ASSERT_TRUE(waitUntil([&] { return visible<QWidget>(QStringLiteral("postDetailClose")) != nullptr; }));
    EXPECT_FALSE(visible<QWidget>(QStringLiteral("postDetailBack")));
}

TEST_F(PostDetailPageTest, TheCommentButtonOpensTheSheetWhereTheClientComments) {
    ASSERT_TRUE(signInTo(QStringLiteral("demo.client"), QStringLiteral("/home")));
    ASSERT_TRUE(openCommunity(QStringLiteral("/community")));
    PostCard* squat = card(QStringLiteral("p-102"));
    ASSERT_TRUE(squat);
    reveal(squat);
    const int before = feedCount();
    squat->commentButton()->click();
    CommentsSheet* sheet = nullptr;
    // The assignment inside the condition keeps the sheet found by the poll. The sheet test stands
    // before the read of its session, as there is no session until the sheet is shown.
    ASSERT_TRUE(waitUntil([&] { return (sheet = visible<CommentsSheet>()) && !sheet->comments()->loading(); }));
    settle();
    // The post page shows 5 threads for the same comments and folds the reply; the sheet gives
    // that reply a row of its own.
    EXPECT_EQ(sheet->rows().size(), 6) << "a flat list: replies too";
    sheet->composer()->focusInput();
    QTest::keyClicks(sheet->composer()->field(), QStringLiteral("Bravissima!"));
    // This is the Enter key of the number pad, whereas pressEnter() sends Return; both have to
    // send the comment.
    QTest::keyClick(sheet->composer()->field(), Qt::Key_Enter);
    ASSERT_TRUE(backend.waitForRequests(kPdPost, kPdComments));
    ASSERT_TRUE(waitUntil([&] { return !sheet->comments()->sending(); }));
    settle();
    EXPECT_EQ(sheet->comments()->items().first().map.value("content").toString(), QStringLiteral("Bravissima!"))
        << "the viewer's new comment on top";
    EXPECT_EQ(feedCount(), before + 1);
    keep(QStringLiteral("client-comments-sheet"));
}

namespace {

// Builds the row a live insert carries. It has the author's id but no username, unlike the
// comments the backend returns. The id is stored as a double, which is exact for whole numbers up
// to 2^53.
QJsonObject liveRow(qint64 id, const QString& author, const QString& content) {
    return QJsonObject{{"id", double(id)}, {"post_id", "p-102"}, {"author_id", author}, {"content", content}};
}

}  // namespace

// New comments of other people come on the post's live channel: rows the
// page knows (its own, the echo of a text being sent, a listed id) ask for
// nothing; others reload the first page, one reload at a time, and the
// merge keeps the row being sent and the rows the new page no longer holds.
TEST_F(PostDetailPageTest, LiveRowsReloadOneAtATimeAndKeepWhatIsBeingSent) {
    PostDetailPage* p = openPage();
    ASSERT_TRUE(p);
    testsupport::FakeHostedDbClient& live = realtime();
    const QString channel = QStringLiteral("comments:p-102");
    ASSERT_TRUE(live.openChannels().contains(channel));
    const QList<platform::RealtimeBinding> bindings = live.bindingsOf(channel);
    // The single binding covers inserts for this one post, so edits and deletions do not come in
    // through this channel.
    ASSERT_EQ(bindings.size(), 1);
    EXPECT_EQ(bindings.first().event, QStringLiteral("INSERT"));
    EXPECT_EQ(bindings.first().table, QStringLiteral("community_comments"));
    EXPECT_EQ(bindings.first().filter, QStringLiteral("post_id=eq.p-102"));
    const QString kGet = QStringLiteral("GET");
    // The page has read its comments exactly once by now; the later checks count reloads from this
    // number.
    const int loads = backend.count(kGet, kPdComments);
    ASSERT_EQ(loads, 1);

    // The viewer's comment waits for the backend: its text is the echo to expect.
    const QJsonObject answered{{"id", 9701.0}, {"author_id", p->comments()->viewerId()}, {"author_username", "demo.client"},
                               {"content", "Forza ragazzi"}, {"created_at", "2026-01-01T10:00:00Z"}};
    // The answer is held back to keep the comment unpublished through the live rows and the
    // reloads that follow.
    backend.script(kPdPost, kPdComments, fake::Reply::json(answered, 201).heldBack(), 1);
    type(QStringLiteral("Forza ragazzi"));
    pressEnter();
    ASSERT_TRUE(waitUntil([&] { return backend.heldCount(kPdComments) == 1; }));
    ASSERT_TRUE(p->comments()->pendingEchoes().contains(QStringLiteral("Forza ragazzi")));

    const QString listedId = QString::number(*comments::commentId(rowWithText(QStringLiteral("Che forza!!"))->comment()));
    struct Quiet {
        const char* what;
        QJsonObject row;
    };
    // The third row comes from another author, so it shows that an awaited echo is recognised by
    // its text alone. It also uses the echo up, which is why it stands last and why the check
    // after the loop finds the text gone.
    const Quiet quiet[] = {
        {"a listed id", liveRow(listedId.toLongLong(), QStringLiteral("u-sara"), QStringLiteral("Che forza!!"))},
        {"the viewer's own row", liveRow(9650, p->comments()->viewerId(), QStringLiteral("Ieri in sala"))},
        {"another's row with the text being sent", liveRow(9651, QStringLiteral("u-luca"), QStringLiteral("Forza ragazzi"))},
    };
    for (const Quiet& q : quiet) {
        ASSERT_TRUE(live.deliver(channel, QStringLiteral("INSERT"), QStringLiteral("community_comments"), q.row)) << q.what;
        // A reload would start after the delivery, so the page is left to settle before the count
        // is compared.
        settle();
        EXPECT_EQ(backend.count(kGet, kPdComments), loads) << q.what;
    }
    EXPECT_FALSE(p->comments()->pendingEchoes().contains(QStringLiteral("Forza ragazzi"))) << "the echo was taken";

    // The new first page: a new comment, and Marco's no longer among them.
    QJsonArray page;
    // The reply is built from what the session holds. Leaving out unpublished comments keeps the
    // placeholder away from the supposed backend data, so only the merge can preserve it. From
    // here on page is this array and hides the fixture's page().
    for (const QJsonObject& m : p->comments()->maps())
        if (comments::isPublished(m) && !m.value("content").toString().startsWith(QLatin1String("Grandissima"))) page.append(m);
    page.append(QJsonObject{{"id", 9702.0}, {"author_id", "u-sara"}, {"author_username", "sara.milano"},
                            {"content", "Ci vediamo in sala"}, {"created_at", "2026-01-01T10:01:00Z"}});
    // The same page is scripted twice, once for each of the two reloads the burst should cause.
    backend.script(kGet, kPdComments, fake::Reply::json(QJsonObject{{"comments", page}, {"total", page.size()}}), 2);
    // Three rows in one burst: one reload now, one after it.
    for (qint64 id : {9702, 9703, 9704})
        ASSERT_TRUE(live.deliver(channel, QStringLiteral("INSERT"), QStringLiteral("community_comments"),
                                 liveRow(id, QStringLiteral("u-sara"), QStringLiteral("Nuovo %1").arg(id))));
    // The first row starts a reload; the other two arrive while it runs and together ask for one
    // more. That makes 2 reloads for 3 rows, and 1 + 2 = 3 reads in all.
    ASSERT_TRUE(waitUntil([&] { return p->comments()->liveReloads() == 2; }));
    settle();
    EXPECT_EQ(backend.count(kGet, kPdComments), loads + 2);
    EXPECT_TRUE(rowWithText(QStringLiteral("Ci vediamo in sala")));
    EXPECT_TRUE(rowWithText(QStringLiteral("Grandissima Giulia! Prossimo obiettivo 90 🔥"))) << "loaded before: kept";
    ASSERT_TRUE(rowWithText(QStringLiteral("Forza ragazzi"))) << "being sent: kept";
    // Taking the echo and reloading twice must not mark the comment as published; only the
    // backend's answer does that.
    EXPECT_FALSE(comments::isPublished(rowWithText(QStringLiteral("Forza ragazzi"))->comment()));

    // The backend answers: the row takes its place, once.
    backend.releaseHeld(kPdComments);
    ASSERT_TRUE(waitUntil([&] { return !p->comments()->sending(); }));
    settle();
    int sent = 0;
    // Each match adds 1, so the sum would be 2 if the answer were added next to the placeholder
    // and not put in its place.
    for (CommentRowView* r : p->commentRows()) sent += r->comment().value("content").toString() == QLatin1String("Forza ragazzi");
    EXPECT_EQ(sent, 1);
    EXPECT_TRUE(comments::isPublished(rowWithText(QStringLiteral("Forza ragazzi"))->comment()));
}

// The sheet has its own channel; a new row of another reloads it.
TEST_F(PostDetailPageTest, TheSheetListensOnItsOwnChannelAndWorksWithoutOne) {
    ASSERT_TRUE(signInTo(QStringLiteral("demo.client"), QStringLiteral("/home")));
    ASSERT_TRUE(openCommunity(QStringLiteral("/community")));
    PostCard* squat = card(QStringLiteral("p-102"));
    ASSERT_TRUE(squat);
    reveal(squat);
    squat->commentButton()->click();
    CommentsSheet* sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (sheet = visible<CommentsSheet>()) && !sheet->comments()->loading(); }));
    const QString channel = QStringLiteral("sheet-comments:p-102");
    ASSERT_TRUE(realtime().openChannels().contains(channel));
    // The post page was never opened in this test, so its channel must be absent; the sheet's
    // differs by the prefix "sheet-".
    EXPECT_FALSE(realtime().openChannels().contains(QStringLiteral("comments:p-102")));
    const int loads = backend.count(QStringLiteral("GET"), kPdComments);
    ASSERT_TRUE(realtime().deliver(channel, QStringLiteral("INSERT"), QStringLiteral("community_comments"),
                                   liveRow(9801, QStringLiteral("u-luca"), QStringLiteral("Bella lì"))));
    ASSERT_TRUE(waitUntil([&] { return sheet->comments()->liveReloads() == 1; }));
    EXPECT_EQ(backend.count(QStringLiteral("GET"), kPdComments), loads + 1);
    closeOverlays();
    // Once the sheet is closed the old pointer must not be used; the next wait gives sheet a new
    // value before it is read again.
    ASSERT_TRUE(waitUntil([&] { return !realtime().openChannels().contains(channel); })) << "closed with the sheet";

    // Without live updates the sheet still loads and lists.
    realtime().setRealtimeFailing(true);
    // Live updates were set to fail before this click, because the sheet opens its channel as it
    // comes up.
    squat->commentButton()->click();
    ASSERT_TRUE(waitUntil([&] { return (sheet = visible<CommentsSheet>()) && !sheet->comments()->loading(); }));
    EXPECT_FALSE(sheet->comments()->live());
    EXPECT_EQ(sheet->rows().size(), 6);
    // Takes the failure back, so the fake database client is left in its normal state.
    realtime().setRealtimeFailing(false);
}

// The page closed while a comment's first try is answered 429: its session
// is gone, so nobody waits for a second try and none is sent.
TEST_F(PostDetailPageTest, APageClosedBeforeA429IsAnsweredSendsNoSecondTry) {
    PostDetailPage* p = openPage();
    ASSERT_TRUE(p);
    // A QPointer turns null when its object is destroyed, which lets the test see that the page
    // and its session are really gone. The local names hide the fixture's page() and the comments
    // namespace.
    QPointer<PostDetailPage> page = p;
    QPointer<CommentSession> comments = p->comments();
    ASSERT_TRUE(comments);
    backend.script(kPdPost, kPdComments, fake::Reply::detail(429, QStringLiteral("429 Too Many Requests")).heldBack(), 1);
    type(QStringLiteral("Chiusa prima della risposta"));
    pressEnter();
    ASSERT_TRUE(waitUntil([&] { return backend.heldCount(kPdComments) == 1; }));
    // The route is closed while the 429 is still held, so the session cannot have begun its pause
    // before the retry.
    ASSERT_TRUE(popRoute(p));
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] {
        // Qt runs a deleteLater() only when control returns to a suitable event loop level, so the
        // pending deletions are carried out explicitly at each poll.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return page.isNull() && comments.isNull();
    }));
    // The answer is let go only after both objects are destroyed; released earlier, it could still
    // reach a living session.
    backend.releaseHeld();
    // Well past the pause before a second try.
    ASSERT_TRUE(testsupport::advanceQuietly(clock, 3 * CommentSession::kSendRetryDelayMs));
    // Three times the retry delay has passed, so a second try would have been sent by now. The one
    // request is the first try.
    EXPECT_EQ(backend.count(kPdPost, kPdComments), 1);
}

// The post page's video on the video engine, with the demo backend's clip of
// the post (here ten minutes at one frame a second, 4:3). Opened from a feed
// it waits paused under its play mark and a tap plays and pauses it; opened
// from the reels it plays at once, seeks once to where they left it when the
// clip is longer, and its fullscreen control closes the page with where it is.
TEST_F(PostDetailPageTest, ThePostVideoPlaysOnATapOrFromTheReelsWhereTheyLeftIt) {
    ASSERT_TRUE(signInTo(QStringLiteral("demo.client"), QStringLiteral("/home")));
    ASSERT_TRUE(openCommunity(QStringLiteral("/community")));
    // The page is built directly from a post further down, so the post's data is fetched first
    // through the program's own client.
    const QJsonObject post = run(c().read(apiClientProvider)->get(QStringLiteral("/api/community/posts/p-137"))).map();
    const QString clip = post.value("video_url").toString();
    ASSERT_FALSE(clip.isEmpty()) << "the demo's video post";
    // The clip has 600 frames at one per second, which makes it 600 seconds long; the resume
    // positions in the table are chosen around that length.
    backend.script(QStringLiteral("GET"), clip,
                   fake::Reply::text(testsupport::testVideoBytes(600, QSize(64, 48), QColor(40, 160, 90), 1), 200,
                                     "video/x-yuv4mpeg"));
    // The resume position is in milliseconds, the bounds in seconds. 300'000 ms is second 300 of
    // 600, so playback must be there or later. 700'000 ms lies past the end and is not used, so
    // the video starts from 0 and must still be before 300.
    const struct {
        const char* name;
        std::optional<qint64> resumeAtMs;
        bool playsAtOnce;
        // Where the video is once it plays: at least from, before until (seconds).
        double from;
        double until;
    } cases[] = {
        {"from a feed", std::nullopt, false, 0, 300},
        {"from the reels, within the clip", 300'000, true, 300, 600},
        {"from the reels, past its end", 700'000, true, 0, 300},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        PostDetailParams params;
        params.post = post;
        params.resumeVideoAtMs = k.resumeAtMs;
        auto* page = new PostDetailPage(c(), params);
        auto* video = page->findChild<InlinePostVideo*>();
        ASSERT_TRUE(video);
        // Read before the route is shown, so the player cannot have reported the video's size yet.
        EXPECT_DOUBLE_EQ(video->aspect(), 16.0 / 9.0) << "16:9 until the player knows the video";
        testsupport::Pending<std::optional<QVariant>> closed;
        // Started and not waited for, because presenting a route finishes only when the page
        // closes. The result is collected in closed and awaited at the end of the round.
        testsupport::start(presentRoute(rootNavigator(), AppAnim::pageRoute(page)), closed);
        ASSERT_TRUE(waitUntil([&] { return video->player() && video->player()->isOutputInitialised(); }));
        // The true shape replaces the default: 64 by 48 is 4:3, so a width of 400 gives 300. A
        // width of 2000 would give 1500 and is cut to 520.
        EXPECT_DOUBLE_EQ(video->aspect(), 64.0 / 48.0);
        EXPECT_EQ(video->heightForWidth(400), 300);
        EXPECT_EQ(video->heightForWidth(2000), 520) << "at most 520 high";
        QWidget* mark = video->findChild<QWidget*>(QStringLiteral("inlineVideoPlayMark"));
        ASSERT_TRUE(mark);
        EXPECT_EQ(video->playing(), k.playsAtOnce);
        EXPECT_EQ(mark->isVisible(), !k.playsAtOnce);
        if (!k.playsAtOnce) {
            QTest::mouseClick(video, Qt::LeftButton, {}, video->rect().center());
            EXPECT_TRUE(video->playing());
            EXPECT_FALSE(mark->isVisible());
        }
        ASSERT_TRUE(waitUntil([&] { return video->player()->hasFirstFrame() && video->player()->duration() > 0; }));
        // True as well for the position past the end: it says that the position has been dealt
        // with, not that the video moved to it.
        EXPECT_EQ(video->resumeApplied(), k.resumeAtMs.has_value()) << "the resume position is looked at once";
        // position() is compared in seconds, while the value handed back to the reels below is in
        // milliseconds.
        ASSERT_TRUE(waitUntil([&] { return video->player()->position() >= k.from; }));
        EXPECT_LT(video->player()->position(), k.until);
        // The two ways of leaving differ in their result: the first round pops the page, and the
        // rounds from the reels leave through the fullscreen control, which returns a map.
        if (!k.resumeAtMs) {
            QTest::mouseClick(video, Qt::LeftButton, {}, video->rect().center());
            EXPECT_FALSE(video->playing());
            EXPECT_TRUE(mark->isVisible());
            ASSERT_TRUE(popRoute(page));
        } else {
            // Fullscreen from the reels' page: back to them, with where the video was.
            QWidget* fullscreen = video->findChild<QWidget*>(QStringLiteral("inlineVideoFullscreen"));
            ASSERT_TRUE(fullscreen && fullscreen->isVisible());
            QTest::mouseClick(fullscreen, Qt::LeftButton, {}, fullscreen->rect().center());
        }
        ASSERT_TRUE(waitUntil([&] { return closed.done; }));
        // There are two layers here: the outer value says that the route has finished, the inner
        // one whether the page handed something back.
        ASSERT_TRUE(closed.value);
        if (k.resumeAtMs) {
            ASSERT_TRUE(closed.value->has_value());
            const QVariantMap back = closed.value->value().toMap();
            EXPECT_EQ(back.value(QStringLiteral("postId")).toString(), QStringLiteral("p-137"));
            const qint64 at = back.value(QStringLiteral("videoPositionMs")).toLongLong();
            // The bounds become milliseconds: from 300000 up to but not including 600000 for the
            // first reels case, and from 0 up to 300000 for the one past the end.
            EXPECT_GE(at, qint64(k.from * 1000));
            EXPECT_LT(at, qint64(k.until * 1000));
        }
        settle();
    }
}

// A first read of the comments that fails, in the comments sheet and in the
// post page's own list, says why (a time-out, a server out of reach, or the
// list's own sentence), never "Nessun commento" nor an empty list, with
// "Riprova" that reads the comments again.
TEST_F(PostDetailPageTest, ACommentsReadThatFailsSaysWhyAndRiprovaReadsAgain) {
    ASSERT_TRUE(signInTo(QStringLiteral("demo.client"), QStringLiteral("/home")));
    ASSERT_TRUE(openCommunity(QStringLiteral("/community")));
    // Holds what differs between the two places, so one sequence of steps serves both. rows() uses
    // its surface without a null check and may be called only once comments() has returned a
    // session.
    struct Surface {
        const char* name;
        QString error, retry;
        std::function<void(PostCard*)> open;
        std::function<CommentSession*()> comments;  // null until shown
        std::function<int()> rows;
        std::function<void()> close;
        int loaded;  // the rows once read: the sheet's flat list, the page's threads
    };
    const QList<Surface> surfaces{
        {"sheet", QStringLiteral("commentsSheetError"), QStringLiteral("commentsSheetRetry"),
         [](PostCard* card) { card->commentButton()->click(); },
         [this]() -> CommentSession* {
             CommentsSheet* sheet = visible<CommentsSheet>();
             return sheet ? sheet->comments() : nullptr;
         },
         [this] {
             CommentsSheet* sheet = visible<CommentsSheet>();
             // This check runs whenever the rows are counted, so it covers the failed read, the
             // polling after the retry and the loaded list.
             EXPECT_EQ(sheet->emptyText(), QString()) << "not \"Nessun commento\"";
             return int(sheet->rows().size());
         },
         [this] { closeOverlays(); },
         6},
        {"page", QStringLiteral("postCommentsError"), QStringLiteral("postCommentsRetry"),
         [](PostCard* card) { QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(card->width() / 2, 60)); },
         [this]() -> CommentSession* { return page() ? page()->comments() : nullptr; },
         [this] { return int(page()->commentRows().size()); },
         [this] {
             // The next round looks for a visible page, so this one has to be gone first;
             // otherwise its finished session could be taken for the new one.
             QTest::keyClick(page(), Qt::Key_Escape);
             EXPECT_TRUE(waitUntil([&] { return page() == nullptr; })) << "Escape leaves the post page";
         },
         5},
    };
    const QString path = kPdComments;
    for (const Surface& surface : surfaces) {
        for (const testsupport::ReadFailure& one : testsupport::readFailures(QStringLiteral("Impossibile caricare i commenti"))) {
            SCOPED_TRACE(std::string(surface.name) + " " + one.name);
            // The handler keeps a copy of this pointer, so both share one flag: setting it to
            // false below lets the reads through without installing another handler.
            auto failing = std::make_shared<bool>(true);
            const fake::Reply reply = one.reply;
            backend.setHandler([=](const fake::RecordedRequest& r) -> std::optional<fake::Reply> {
                if (*failing && r.path == path) return reply;
                return std::nullopt;
            });
            PostCard* squat = card(QStringLiteral("p-102"));
            ASSERT_TRUE(squat);
            reveal(squat);
            surface.open(squat);
            // A failed read also ends the loading state, so the wait ends with the error on
            // screen.
            ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return surface.comments() && !surface.comments()->loading(); }));
            EXPECT_EQ(shownText(surface.error), one.text);
            EXPECT_EQ(surface.rows(), 0);
            auto* retry = visible<QWidget>(surface.retry);
            ASSERT_TRUE(retry) << "a failed read offers Riprova";
            *failing = false;
            // Counted just before the click, so the wait below can be met only by a new read and
            // not by the failed one.
            const int reads = backend.count(QStringLiteral("GET"), path);
            click(retry);
            ASSERT_TRUE(backend.waitForRequests(QStringLiteral("GET"), path, reads + 1)) << "Riprova reads the comments again";
            // The row count is part of the condition, since loading may also be false before the
            // retry has begun.
            ASSERT_TRUE(waitUntil([&] { return !surface.comments()->loading() && surface.rows() == surface.loaded; }));
            EXPECT_FALSE(visible<QWidget>(surface.error));
            // Removes this round's handler before the surface closes, so the next round starts
            // from the demo backend's normal answers.
            backend.setHandler({});
            surface.close();
        }
    }
}
