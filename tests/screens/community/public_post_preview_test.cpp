// A post opened by link with nobody signed in, in the real program against
// the demo community: the read-only preview (author, whole plain text,
// counts, share, the sign-in card and its two buttons), a post without a
// public link, a reply that holds no post, and the members-only answer.

#include "screens/community/community_app_fixture.h"

#include "screens/community/post_by_id_page.h"
#include "screens/community/public_post_preview.h"
#include "support/read_failures.h"
#include "support/fake_gym.h"
#include "widgets/community/post_media.h"
#include "widgets/community/rich_post_text.h"

using testsupport::waitUntil;
using testsupport::waitUntilAdvancing;

namespace {

// None of the tests here signs in, so each link is opened by a visitor. They share openLink and
// compare the page's labels with the post it holds or with fixed Italian sentences.
class PublicPostPreviewTest : public testsupport::CommunityAppTest {
protected:
    // Waits for the router first, because a navigation can't be asked for before the program has
    // built it. The state is the page's own word for its outcome, such as "preview", "notFound",
    // "membersOnly" or "failed". Returns null when the page doesn't get there in time, so callers
    // assert on the result before using it.
    PostByIdPage* openLink(const QString& id, const char* state) {
        if (!waitUntil([&] { return app->router() != nullptr; })) return nullptr;
        app->router()->go(QStringLiteral("/post/") + id);
        PostByIdPage* link = nullptr;
        // The page is looked up again at every poll, since the navigation may replace the widget
        // found a moment earlier. Consecutive calls in a test wait for different states, or pass
        // through "/login" in between, so a page left from the previous link can't satisfy the
        // wait.
        waitUntilAdvancing(clock, [&] {
            return (link = visible<PostByIdPage>()) && !link->loading() && link->state() == QLatin1String(state);
        });
        // The wait's own result is dropped, so the state is checked once more here: after a
        // time-out the pointer may hold a page in some other state, and that must count as a
        // failure.
        return link && link->state() == QLatin1String(state) ? link : nullptr;
    }
};

}  // namespace

TEST_F(PublicPostPreviewTest, AVisitorReadsThePostAndIsAskedToSignIn) {
    ASSERT_TRUE(openLink(QStringLiteral("p-102"), "preview"));
    auto* preview = visible<PublicPostPreview>();
    ASSERT_TRUE(preview);
    EXPECT_EQ(shownText(QStringLiteral("postLinkTitle")), QStringLiteral("Post"));
    // The expected author and counts are read from the post the page holds, so these checks tie
    // each label to its field and go on holding if the demo numbers change.
    const QJsonObject& post = preview->post();
    EXPECT_EQ(shownText(QStringLiteral("postLinkAuthor")), post.value("author_username").toString());
    auto* text = visible<RichPostText>(QStringLiteral("postLinkText"));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->textInteractionFlags(), Qt::NoTextInteraction) << "nothing in the text reacts to taps";
    EXPECT_TRUE(text->text().contains(QStringLiteral("Sei mesi fa facevo fatica con 40"))) << "the whole text";
    EXPECT_EQ(shownText(QStringLiteral("postLinkLikes")), QString::number(post.value("like_count").toInt()));
    EXPECT_EQ(shownText(QStringLiteral("postLinkComments")), QString::number(post.value("comment_count").toInt()));
    EXPECT_EQ(shownText(QStringLiteral("postLinkSignInTitle")), QStringLiteral("Accedi per interagire"));
    EXPECT_TRUE(visible<QWidget>(QStringLiteral("signUpCreate")));
    EXPECT_TRUE(visible<QWidget>(QStringLiteral("signUpLogin")));
    // An empty object has no author_username, so this reaches the fallback name directly, without
    // needing a post that lacks an author.
    EXPECT_EQ(PublicPostPreview::authorNameOf(QJsonObject{}), QStringLiteral("Movara Fit"));
    keep(QStringLiteral("visitor-post-preview"));

    // "Crea un account" leads to the registration.
    click(visible<QWidget>(QStringLiteral("signUpCreate")));
    // Compared by prefix, so the registration's location may carry more after its path.
    EXPECT_TRUE(waitUntilAdvancing(clock, [&] { return app->router()->location().startsWith(QStringLiteral("/register")); }))
        << app->router()->location().toStdString();
}

TEST_F(PublicPostPreviewTest, APostWithoutALinkSaysSoAndAnEmptyReplyIsNotFound) {
    ASSERT_TRUE(openLink(QStringLiteral("p-110"), "preview"));
    // The count taken before the click is the baseline. It is compared again after the toast and a
    // settle, which gives a share request sent late the time to show up in it.
    const int shares = backend.count(QStringLiteral("POST"), QStringLiteral("/api/community/posts/p-110/share"));
    click(visible<QWidget>(QStringLiteral("postLinkShare")));
    EXPECT_TRUE(waitUntil([&] { return toastText() == QStringLiteral("Link non disponibile"); })) << toastText().toStdString();
    settle();
    EXPECT_EQ(backend.count(QStringLiteral("POST"), QStringLiteral("/api/community/posts/p-110/share")), shares)
        << "a visitor's share is never recorded";

    // The reply succeeds but its body is {}. The page must treat that as a missing post and not
    // draw a preview with blank fields.
    backend.script("GET", "/api/community/posts/p-555/public", fake::Reply::json(QJsonObject{}), 1);
    ASSERT_TRUE(openLink(QStringLiteral("p-555"), "notFound"));
    EXPECT_EQ(shownText(QStringLiteral("postLinkMessage")), QStringLiteral("Post non trovato"));

    // Another gym's members' post: the reason and the two buttons.
    ASSERT_TRUE(openLink(QStringLiteral("p-204"), "membersOnly"));
    EXPECT_EQ(shownText(QStringLiteral("postLinkMessage")), QStringLiteral("Riservato ai membri della palestra"));
    EXPECT_TRUE(visible<QWidget>(QStringLiteral("signUpCreate")));
    EXPECT_TRUE(visible<QWidget>(QStringLiteral("signUpLogin")));
}

// A read that fails says why in words a person can act on (a time-out, a
// server out of reach, or the page's own sentence), with "Riprova" that
// reads the post again.
TEST_F(PublicPostPreviewTest, AFailedReadSaysWhyAndRiprovaReadsAgain) {
    // The sentence passed in is the page's own. Every case brings a name, the reply to give and
    // the text the page should then show.
    const QList<testsupport::ReadFailure> cases = testsupport::readFailures(QStringLiteral("Impossibile caricare il post"));
    const QString path = QStringLiteral("/api/community/posts/p-102/public");
    for (const testsupport::ReadFailure& c : cases) {
        SCOPED_TRACE(c.name);
        // Shared between the test and the handler's copy of the lambda, so clearing it later
        // changes what the installed handler answers.
        auto failing = std::make_shared<bool>(true);
        const fake::Reply reply = c.reply;
        // Takes over this one path while the flag is set. For anything else it returns nullopt,
        // which leaves the answer to the demo backend; that is how the retry gets the real post.
        backend.setHandler([path, failing, reply](const fake::RecordedRequest& r) -> std::optional<fake::Reply> {
            if (*failing && r.path == path) return reply;
            return std::nullopt;
        });
        PostByIdPage* page = openLink(QStringLiteral("p-102"), "failed");
        ASSERT_TRUE(page);
        EXPECT_EQ(shownText(QStringLiteral("postLinkMessage")), c.text);
        if (QLatin1String(c.name) == QLatin1String("timed-out")) keep(QStringLiteral("post-link-timed-out"));
        auto* retry = visible<QWidget>(QStringLiteral("postLinkRetry"));
        ASSERT_TRUE(retry) << "a failed read offers Riprova";
        *failing = false;
        // Counted after the failure is lifted and before the click, so reaching reads + 1 takes a
        // new request. With 1 read so far, the wait is for the second.
        const int reads = backend.count(QStringLiteral("GET"), path);
        click(retry);
        ASSERT_TRUE(backend.waitForRequests(QStringLiteral("GET"), path, reads + 1)) << "Riprova reads again";
        // The same page object is watched, because the retry reloads in place and doesn't open the
        // link again.
        ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return !page->loading() && page->state() == QLatin1String("preview"); }));
        // The handler is removed and the page left before the next case, which then opens the link
        // from another location with its own failure.
        backend.setHandler({});
        app->router()->go(QStringLiteral("/login"));
        settle();
    }
}
