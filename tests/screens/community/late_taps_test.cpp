// The likes of every view that shows posts or comments are the session's
// (providers/session_toggles), not the view's: in the reels, the gym page,
// a profile's post card, the own profile's lists and a post's comments, a
// tap made while the first request runs is still sent after the view
// closed, what it shows reaches the other views (the post's patch), and a
// refusal that arrives after the view closed is said in the window it was in.

#include "core/provider_container.h"
#include "models/community_posts.h"
#include "models/post_comments.h"
#include "platform/crash_reporting.h"
#include "providers/client_service_provider.h"
#include "providers/community_providers.h"
#include "screens/community/community_reels_screen.h"
#include "screens/community/post_detail_page.h"
#include "screens/profiles/gym_profile_screen.h"
#include "screens/profiles/profile_posts_section.h"
#include "screens/profiles/user_post_card.h"
#include "services/client_service.h"
#include "support/fake_backend.h"
#include "widgets/account_sheets_fixture.h"
#include "widgets/community/comment_session.h"
#include "widgets/community/post_card.h"

#include <QJsonArray>
#include <QPointer>
#include <QVBoxLayout>
#include <functional>

using fake::Reply;
using testsupport::waitUntil;

namespace {

const QString kLtPost = QStringLiteral("POST");

class LateTapsTest : public testsupport::AccountSheetsTest {
public:
    using AccountSheetsTest::c;
    // A view in the window, once it shows what it loaded.
    template <typename W>
    W* place(W* view, const std::function<bool(W*)>& ready) {
        column->addWidget(view);
        view->show();
        EXPECT_TRUE(waitUntil([&] { return ready(view); }));
        settle();
        return view;
    }
    QJsonObject post(const QString& id) {
        std::shared_ptr<ClientService> service = c().read(clientServiceProvider);
        return testsupport::run(service->getPostById(id));
    }

protected:
    void SetUp() override {
        AccountSheetsTest::SetUp();
        ASSERT_TRUE(session->signIn(QStringLiteral("demo.client")));
        column = new QVBoxLayout(window.get());
        settle();
    }
    void TearDown() override {
        backend.setAnswersHeld(false, QString());
        backend.releaseHeld();
        backend.clearScripts();
        AccountSheetsTest::TearDown();
    }

    QVBoxLayout* column = nullptr;
};

// One view: how it opens in the window, and a tap on the like of one of its
// posts or comments (the path its request goes to).
struct LateTapView {
    const char* name;
    std::function<QWidget*(LateTapsTest&)> open;
    std::function<QString(QWidget*)> likePath;  // the request of the like tapped
    std::function<void(QWidget*)> tap;
    bool publishesPost = true;  // a post's like (its patch reaches the other views)
};

// The first post of the own profile's list that is shown.
QString firstListedPost(QWidget* view) {
    const QList<PostCard*> cards = static_cast<ProfilePostsSection*>(view)->shownCards();
    return cards.isEmpty() ? QString() : posts::postId(cards.first()->post());
}

// The first comment of a post page that is on the backend (a positive id).
std::optional<CommentItem> firstComment(QWidget* view) {
    for (const CommentItem& item : static_cast<PostDetailPage*>(view)->comments()->items())
        if (comments::commentId(item.map).value_or(0) > 0) return item;
    return std::nullopt;
}

QString commentLikePath(QWidget* view) {
    const std::optional<CommentItem> item = firstComment(view);
    return item ? QStringLiteral("/api/community/comments/") + QString::number(*comments::commentId(item->map)) + QStringLiteral("/like")
                : QString();
}

QString postLikePath(const QString& id) { return QStringLiteral("/api/community/posts/") + id + QStringLiteral("/like"); }

std::vector<LateTapView> lateTapViews() {
    return {
        {"the reels",
         [](LateTapsTest& t) -> QWidget* {
             auto* reels = new CommunityReelsScreen(t.c(), t.post(QStringLiteral("p-301")), std::nullopt);
             return t.place<CommunityReelsScreen>(reels, [](CommunityReelsScreen* s) { return !s->loadingPage() && s->posts().size() > 1; });
         },
         [](QWidget*) { return postLikePath(QStringLiteral("p-301")); },
         [](QWidget* v) {
             platform::runDetached(static_cast<CommunityReelsScreen*>(v)->toggleLike(QJsonObject{{"id", "p-301"}}));
         }},
        {"the gym page",
         [](LateTapsTest& t) -> QWidget* {
             GymProfileScreen::Params params;
             params.gymId = QStringLiteral("g1");
             return t.place<GymProfileScreen>(new GymProfileScreen(t.c(), params),
                                              [](GymProfileScreen* g) { return g->view() == QLatin1String("body"); });
         },
         [](QWidget*) { return postLikePath(QStringLiteral("p-101")); },
         [](QWidget* v) { platform::runDetached(static_cast<GymProfileScreen*>(v)->togglePostLike(QStringLiteral("p-101"))); }},
        {"a profile's post card",
         [](LateTapsTest& t) -> QWidget* {
             return t.place<UserPostCard>(new UserPostCard(t.c(), t.post(QStringLiteral("p-102"))), [](UserPostCard*) { return true; });
         },
         [](QWidget*) { return postLikePath(QStringLiteral("p-102")); },
         [](QWidget* v) { platform::runDetached(static_cast<UserPostCard*>(v)->toggleLike()); }},
        {"the own profile's lists",
         [](LateTapsTest& t) -> QWidget* {
             return t.place<ProfilePostsSection>(new ProfilePostsSection(t.c()),
                                                 [](ProfilePostsSection* s) { return !firstListedPost(s).isEmpty(); });
         },
         [](QWidget* v) { return postLikePath(firstListedPost(v)); },
         [](QWidget* v) { platform::runDetached(static_cast<ProfilePostsSection*>(v)->_toggleLike(firstListedPost(v))); }},
        {"a post's comments",
         [](LateTapsTest& t) -> QWidget* {
             PostDetailParams params;
             params.post = t.post(QStringLiteral("p-102"));
             return t.place<PostDetailPage>(new PostDetailPage(t.c(), params), [](PostDetailPage* p) {
                 return !p->comments()->loading() && firstComment(p).has_value();
             });
         },
         [](QWidget* v) { return commentLikePath(v); },
         [](QWidget* v) { platform::runDetached(static_cast<PostDetailPage*>(v)->comments()->toggleLike(firstComment(v)->key)); },
         false},
    };
}

}  // namespace

TEST_F(LateTapsTest, TheNewestTapIsSentAfterTheViewClosed) {
    for (const LateTapView& view : lateTapViews()) {
        SCOPED_TRACE(view.name);
        backend.clearRequests();
        QPointer<QWidget> shown = view.open(*this);
        ASSERT_TRUE(shown);
        const QString path = view.likePath(shown);
        ASSERT_FALSE(path.isEmpty());
        // The like is on its way when the person taps again (an unlike) and closes the view.
        backend.setAnswersHeld(true, path);
        view.tap(shown);
        ASSERT_TRUE(backend.waitForRequests(kLtPost, path, 1));
        const bool first = backend.requests(kLtPost, path).first().jsonObject().value("liked").toBool();
        view.tap(shown);
        settle();
        EXPECT_EQ(backend.count(kLtPost, path), 1) << "one request at a time";
        delete shown.data();
        settle();
        backend.setAnswersHeld(false, path);
        backend.releaseHeld(path);
        ASSERT_TRUE(waitUntil([&] { return backend.count(kLtPost, path) == 2; })) << "the newest tap went after the view closed";
        EXPECT_EQ(backend.requests(kLtPost, path).last().jsonObject(), (QJsonObject{{"liked", !first}}));
        settle();
        EXPECT_EQ(backend.count(kLtPost, path), 2);
        if (view.publishesPost) {
            const std::optional<QJsonObject> patch = c().read(postStatsPatchProvider);
            ASSERT_TRUE(patch);
            EXPECT_EQ(patch->value("is_liked_by_me").toBool(), !first) << "the other views show the newest wish";
        }
    }
}

TEST_F(LateTapsTest, ARefusalAfterTheViewClosedIsSaidInTheWindow) {
    for (const LateTapView& view : lateTapViews()) {
        SCOPED_TRACE(view.name);
        QPointer<QWidget> shown = view.open(*this);
        ASSERT_TRUE(shown);
        const QString path = view.likePath(shown);
        ASSERT_FALSE(path.isEmpty());
        const QString reason = QStringLiteral("Non disponibile: ") + QString::fromLatin1(view.name);
        backend.script(kLtPost, path, Reply::detail(403, reason).heldBack(), 1);
        view.tap(shown);
        ASSERT_TRUE(backend.waitForRequests(kLtPost, path, 1));
        const bool wanted = backend.requests(kLtPost, path).last().jsonObject().value("liked").toBool();
        delete shown.data();
        settle();
        backend.releaseHeld(path);
        ASSERT_TRUE(waitToast(QStringLiteral("Modifica non salvata: ") + reason)) << toastText().toStdString();
        ASSERT_TRUE(currentAppToast());
        EXPECT_EQ(currentAppToast()->window(), window.get()) << "in the window the view was in";
        if (view.publishesPost) {
            const std::optional<QJsonObject> patch = c().read(postStatsPatchProvider);
            ASSERT_TRUE(patch);
            EXPECT_EQ(patch->value("is_liked_by_me").toBool(), !wanted) << "the other views are put back too";
        }
        backend.clearScripts();
    }
}
