// The own profile's posts section against the demo backend: the four tabs
// and what each fetches, mentions with their line and showcase, likes and
// saves with their roll-back, patches over several lists, a tab asked for
// by another screen, the newest load winning, and the profile's pull to
// refresh.

#include "screens/profiles/profile_posts_section.h"

#include "config/window_metrics.h"
#include "core/provider_container.h"
#include "platform/crash_reporting.h"
#include "providers/community_providers.h"
#include "providers/intent_providers.h"
#include "providers/refresh_providers.h"
#include "screens/client/settings/profile_screen.h"
#include "support/fake_backend.h"
#include "widgets/account_sheets_fixture.h"
#include "widgets/community/post_card.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QHash>
#include <QThread>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using fake::Reply;
using testsupport::waitUntil;

namespace {

const QString kPpsMyPosts = QStringLiteral("/api/community/my-posts");
const QString kPpsSaved = QStringLiteral("/api/community/saved-posts");
const QString kPpsMentions = QStringLiteral("/api/community/my-mentions");

class ProfilePostsSectionTest : public testsupport::AccountSheetsTest {
protected:
    void SetUp() override {
        AccountSheetsTest::SetUp();
        ASSERT_TRUE(session->signIn(QStringLiteral("demo.client")));
        column = new QVBoxLayout(window.get());
        settle();
    }
    ProfilePostsSection* makeSection() {
        section = new ProfilePostsSection(c());
        column->addWidget(section);
        section->show();
        settle();
        return section;
    }
    std::optional<QJsonObject> in(const QList<QJsonObject>& list, const QString& id) const {
        for (const QJsonObject& p : list)
            if (p.value("id").toString() == id) return p;
        return std::nullopt;
    }
    PostCard* cardOf(const QString& id) const {
        for (PostCard* card : section->shownCards())
            if (card->post().value("id").toString() == id) return card;
        return nullptr;
    }

    QVBoxLayout* column = nullptr;
    ProfilePostsSection* section = nullptr;
};

TEST_F(ProfilePostsSectionTest, TabsShowTheirListsAndFetchOnlyWhenChosen) {
    makeSection();
    ASSERT_FALSE(section->posts().isEmpty());
    for (const QJsonObject& p : section->posts()) EXPECT_EQ(p.value("author").toObject().value("username").toString(), "demo.client");
    EXPECT_EQ(backend.count("GET", kPpsMyPosts), 1);

    // Photos come from the own posts: nothing is fetched.
    section->selectTab(1);
    settle();
    ASSERT_FALSE(section->_filteredPosts().isEmpty());
    for (const QJsonObject& p : section->_filteredPosts()) EXPECT_FALSE(p.value("image_url").toString().isEmpty());
    EXPECT_LT(section->_filteredPosts().size(), section->posts().size());
    EXPECT_EQ(backend.count("GET", kPpsMyPosts), 1);

    // Saved posts: every choice fetches again.
    section->selectTab(3);
    settle();
    section->selectTab(3);
    settle();
    EXPECT_EQ(backend.count("GET", kPpsSaved), 2);
    EXPECT_FALSE(section->savedPosts().isEmpty());
    EXPECT_EQ(section->shownCards().size(), std::min<qsizetype>(section->savedPosts().size(), section->shownCards().size()));

    // Mentions: the comment's line; only the post mention can go on the profile.
    section->selectTab(2);
    settle();
    ASSERT_EQ(section->mentions().size(), 2);
    EXPECT_EQ(shownText(QStringLiteral("profileMentionLine")),
              QString::fromUtf8("sara.milano ti ha menzionato in un commento: \"@demo.client ti tengo la bici in prima fila, non fare tardi!\""));
    int showcaseRows = 0;
    for (QWidget* w : window->findChildren<QWidget*>(QStringLiteral("profileMentionShowcase"))) showcaseRows += w->isVisible();
    EXPECT_EQ(showcaseRows, 1);
    EXPECT_EQ(shownText(QStringLiteral("profileMentionShowcaseLabel")), QStringLiteral("Mostra sul profilo"));
    platform::runDetached(section->_toggleMentionShowcase(QStringLiteral("p-114")));
    settle();
    EXPECT_EQ(backend.requests("POST", "/api/community/mentions/p-114/showcase").value(0).jsonObject(), (QJsonObject{{"show", true}}));
    EXPECT_EQ(shownText(QStringLiteral("profileMentionShowcaseLabel")), QStringLiteral("Sul profilo"));
    // Refused: back, with the message.
    backend.script("POST", "/api/community/mentions/p-114/showcase", Reply::detail(500, QStringLiteral("boom")), 1);
    platform::runDetached(section->_toggleMentionShowcase(QStringLiteral("p-114")));
    ASSERT_TRUE(waitToast(QStringLiteral("Operazione non riuscita")));
    settle();
    EXPECT_EQ(shownText(QStringLiteral("profileMentionShowcaseLabel")), QStringLiteral("Sul profilo"));
}

TEST_F(ProfilePostsSectionTest, OneLikePatchesEveryListAndARefusalPutsItBack) {
    makeSection();
    const QString own = QStringLiteral("p-102");
    ASSERT_TRUE(in(section->posts(), own));
    // Saved as well, so that the post sits in two lists.
    platform::runDetached(section->_toggleSave(own));
    settle();
    section->selectTab(3);
    settle();
    ASSERT_TRUE(in(section->savedPosts(), own));
    const int before = in(section->posts(), own)->value("like_count").toInt();
    const bool liked = in(section->posts(), own)->value("is_liked_by_me").toBool();

    platform::runDetached(section->_toggleLike(own));
    settle();
    for (const QList<QJsonObject>* list : {&section->posts(), &section->savedPosts()}) {
        EXPECT_EQ(in(*list, own)->value("like_count").toInt(), before + (liked ? -1 : 1));
        EXPECT_EQ(in(*list, own)->value("is_liked_by_me").toBool(), !liked);
    }
    ASSERT_TRUE(cardOf(own));
    EXPECT_EQ(cardOf(own)->likeButton()->count(), before + (liked ? -1 : 1));
    EXPECT_EQ(c().read(postStatsPatchProvider)->value("id").toString(), own);

    // Refused because the e-mail is unverified: the old count and the verification sheet.
    backend.script("POST", QStringLiteral("/api/community/posts/") + own + QStringLiteral("/like"),
                   Reply::detail(403, QStringLiteral("email_not_verified")), 1);
    platform::runDetached(section->_toggleLike(own));
    ASSERT_TRUE(waitShown<QWidget>(QStringLiteral("emailVerificationBody")));
    EXPECT_EQ(in(section->posts(), own)->value("like_count").toInt(), before + (liked ? -1 : 1));
    EXPECT_EQ(cardOf(own)->likeButton()->count(), before + (liked ? -1 : 1));

    // A patch from another screen reaches the shown card in place.
    const int rebuilds = cardOf(own)->rebuilds();
    publishPostStatsPatch(c(), QJsonObject{{"id", own}, {"comment_count", 42}});
    settle();
    EXPECT_EQ(in(section->savedPosts(), own)->value("comment_count").toInt(), 42);
    EXPECT_EQ(cardOf(own)->commentButton()->count(), 42);
    EXPECT_EQ(cardOf(own)->rebuilds(), rebuilds);
}

TEST_F(ProfilePostsSectionTest, QuickTapsSendOneRequestAtATimeEndAsTheLastTapAndARefusalIsSaid) {
    makeSection();
    const QString own = QStringLiteral("p-102");
    const QString like = QStringLiteral("/api/community/posts/") + own + QStringLiteral("/like");
    ASSERT_TRUE(in(section->posts(), own));
    const int before = in(section->posts(), own)->value("like_count").toInt();
    const bool liked = in(section->posts(), own)->value("is_liked_by_me").toBool();
    // A double tap while the first request waits: the card is back as it was, one request out.
    backend.setAnswersHeld(true, like);
    platform::runDetached(section->_toggleLike(own));
    ASSERT_TRUE(backend.waitForRequests("POST", like, 1));
    EXPECT_EQ(in(section->posts(), own)->value("is_liked_by_me").toBool(), !liked) << "shown before the answer";
    platform::runDetached(section->_toggleLike(own));
    settle();
    EXPECT_EQ(in(section->posts(), own)->value("is_liked_by_me").toBool(), liked);
    EXPECT_EQ(cardOf(own)->likeButton()->count(), before);
    EXPECT_EQ(backend.count("POST", like), 1) << "one request at a time";
    backend.setAnswersHeld(false, like);
    backend.releaseHeld(like);
    ASSERT_TRUE(backend.waitForRequests("POST", like, 2));
    settle();
    const QList<fake::RecordedRequest> sent = backend.requests("POST", like);
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent.at(0).jsonObject(), (QJsonObject{{"liked", !liked}}));
    EXPECT_EQ(sent.at(1).jsonObject(), (QJsonObject{{"liked", liked}})) << "the newest tap is what the server holds";
    EXPECT_EQ(in(section->posts(), own)->value("like_count").toInt(), before);
    EXPECT_EQ(c().read(postStatsPatchProvider)->value("is_liked_by_me").toBool(), liked);
    // A refusal: the like comes back as it was, with the backend's reason.
    backend.script("POST", like, Reply::detail(409, QStringLiteral("Post non disponibile")), 1);
    platform::runDetached(section->_toggleLike(own));
    ASSERT_TRUE(waitToast(QStringLiteral("Modifica non salvata: Post non disponibile")));
    EXPECT_EQ(in(section->posts(), own)->value("is_liked_by_me").toBool(), liked);
    EXPECT_EQ(cardOf(own)->likeButton()->count(), before);
    EXPECT_EQ(c().read(postStatsPatchProvider)->value("like_count").toInt(), before) << "no failed like left on the channel";
}

TEST_F(ProfilePostsSectionTest, ATabAskedForBeforehandOpensAndFetchesOnce) {
    c().notifier(pendingProfilePostsTabProvider).set(3);
    makeSection();
    EXPECT_EQ(section->tab(), 3);
    EXPECT_EQ(backend.count("GET", kPpsSaved), 1);
    EXPECT_FALSE(c().read(pendingProfilePostsTabProvider));
    // While shown: another request switches and fetches.
    c().notifier(pendingProfilePostsTabProvider).set(2);
    settle();
    EXPECT_EQ(section->tab(), 2);
    EXPECT_EQ(backend.count("GET", kPpsMentions), 1);
    EXPECT_FALSE(c().read(pendingProfilePostsTabProvider));
}

TEST_F(ProfilePostsSectionTest, ASectionNotOnScreenMakesOneCardATurnAShownOneAllAtOnce) {
    makeSection();
    const QList<QJsonObject> posts = section->posts();
    ASSERT_GE(posts.size(), 3);
    EXPECT_EQ(section->shownCards().size(), posts.size()) << "shown, with no scroll area: every card at once";

    // Behind another page (a page built ahead): one card in the turn the posts come.
    QWidget behind;
    auto* hidden = new ProfilePostsSection(c(), false, &behind);
    hidden->showLoaded(posts, {}, {});
    EXPECT_EQ(hidden->shownCards().size(), 1);
    ASSERT_TRUE(waitUntil([&] { return hidden->shownCards().size() == posts.size(); }));
    for (int i = 0; i < posts.size(); ++i)
        EXPECT_EQ(hidden->shownCards().at(i)->post().value("id"), posts.at(i).value("id")) << i;

    // The same lists again, shown this time: all at once.
    auto* shown = new ProfilePostsSection(c(), false);
    column->addWidget(shown);
    shown->show();
    shown->showLoaded(posts, {}, {});
    EXPECT_EQ(shown->shownCards().size(), posts.size());
}

// The pass of the event loop in which a section and each post card first painted.
class FirstPaints : public QObject {
public:
    explicit FirstPaints(QObject* section) : m_section(section) {}
    int pass = 0;
    int section = -1;
    QHash<const QObject*, int> cards;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint) return false;
        if (watched == m_section && section < 0) section = pass;
        if (qobject_cast<PostCard*>(watched) && !cards.contains(watched)) cards.insert(watched, pass);
        return false;
    }

private:
    QObject* m_section;
};

// In a scroll area and shown: the posts' turn makes no card while the
// section has not painted yet (the page's opening, with its header above);
// the first card comes after the section's first paint, each next card of
// the first screen in a turn after the paint of the one before it (a card,
// its first layout and its paint take a few ms each), the cards under the
// first screen one a turn, and only as far as the room ahead of the view (a
// layout that changes the scroll range makes no card past it). The cards
// keep their order in the list and in the Tab order.
TEST_F(ProfilePostsSectionTest, AShownSectionMakesItsFirstScreenOneCardAPaintAndTheCardsAheadOneATurn) {
    makeSection();
    ASSERT_FALSE(section->posts().isEmpty());
    QList<QJsonObject> posts;
    for (int i = 0; i < 30; ++i) {
        QJsonObject post = section->posts().at(i % section->posts().size());
        post.insert(QStringLiteral("id"), QStringLiteral("many-%1").arg(i));
        // Text posts: a card keeps its height once laid out (a picture's comes when it is read).
        for (const QString& key : post.keys())
            if (key.contains(QLatin1String("image")) || key.contains(QLatin1String("media")) || key.contains(QLatin1String("video")))
                post.remove(key);
        posts.append(post);
    }
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    // The cards keep their width as they come (a picture's height follows it).
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* body = new QWidget;
    auto* bodyBox = new QVBoxLayout(body);
    bodyBox->addStretch(1);
    scroll->setWidget(body);
    section->hide();
    column->addWidget(scroll);
    settle();
    const int screen = scroll->viewport()->height();
    ASSERT_GT(screen, 200);

    // Made and shown in this turn, not painted yet: the posts come at once.
    auto* shown = new ProfilePostsSection(c(), false);
    shown->setScrollArea(scroll);
    bodyBox->insertWidget(0, shown);
    shown->show();
    ASSERT_TRUE(shown->isVisible());
    FirstPaints paints(shown);
    qApp->installEventFilter(&paints);
    shown->showLoaded(posts, {}, {});
    EXPECT_TRUE(shown->shownCards().isEmpty()) << "a card made before the section's first paint";

    // One pass of the event loop a turn; the virtual clock stands still.
    QList<int> madeIn;  // the pass each card was made in
    QStringList turns;  // cards made in each pass that made any
    QDeadlineTimer bound(30000);
    int idle = 0;  // passes since the last card was made
    while (!bound.hasExpired() && idle < 200) {
        ++paints.pass;
        ++idle;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        const qsizetype built = shown->shownCards().size() - madeIn.size();
        for (qsizetype i = 0; i < built; ++i) madeIn.append(paints.pass);
        if (built > 0) idle = 0;
        if (built > 0) turns << QStringLiteral("%1@%2").arg(built).arg(paints.pass);
        EXPECT_LE(built, 1) << "cards made in one turn: " << turns.join(' ').toStdString();
        QThread::usleep(200);
    }
    qApp->removeEventFilter(&paints);
    const QList<PostCard*> made = shown->shownCards();
    ASSERT_GE(made.size(), 2) << turns.join(' ').toStdString();
    ASSERT_GE(paints.section, 0) << "the section painted";
    EXPECT_LT(paints.section, madeIn.first()) << "the first card made before the section painted: " << turns.join(' ').toStdString();
    // Where the cards lie now, laid out: each card after one that starts on
    // the first screen came after that one's paint.
    int onScreen = 0;
    for (qsizetype k = 0; k < made.size() && k < madeIn.size(); ++k) {
        if (made.at(k)->mapTo(body, QPoint(0, 0)).y() >= screen) continue;
        ++onScreen;
        if (k + 1 >= madeIn.size()) continue;
        ASSERT_TRUE(paints.cards.contains(made.at(k))) << "card " << k << " on the first screen painted";
        EXPECT_LT(paints.cards.value(made.at(k)), madeIn.at(k + 1))
            << "card " << k + 1 << " made before card " << k << " painted: " << turns.join(' ').toStdString();
    }
    EXPECT_GE(onScreen, 2) << "two cards or more on the first screen (else the case shows nothing)";
    settle();
    const QList<PostCard*> cards = shown->shownCards();
    const qsizetype ahead = cards.size();
    EXPECT_EQ(ahead, made.size()) << "every card came in the passes above";
    EXPECT_GE(cards.last()->mapTo(body, QPoint(0, cards.last()->height())).y(), screen) << "the first screen is filled";
    EXPECT_GT(ahead, onScreen) << "the cards ahead of the view come after";
    EXPECT_LT(ahead, posts.size()) << "no further than the room ahead of the view";
    for (qsizetype i = 0; i < ahead; ++i) EXPECT_EQ(cards.at(i)->post().value("id"), posts.at(i).value("id")) << i;
    // The Tab order meets the cards in the list's order.
    QList<PostCard*> met;
    for (QWidget* w = cards.first(); w && met.size() < cards.size(); w = w->nextInFocusChain()) {
        auto* card = qobject_cast<PostCard*>(w);
        if (card && !met.contains(card)) met.append(card);
        if (w->nextInFocusChain() == cards.first()) break;
    }
    EXPECT_EQ(met, cards) << "the cards in the Tab order";
    // Scrolled to the end of what is made: more cards come.
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    settle();
    EXPECT_GT(shown->shownCards().size(), ahead);
}

TEST_F(ProfilePostsSectionTest, OnlyTheNewestLoadOfAListIsApplied) {
    // The first load answers late with an empty list; the reload started after it answers first.
    backend.script("GET", kPpsMyPosts, Reply::json(QJsonObject{{"posts", QJsonArray{}}}).heldBack(), 1);
    section = new ProfilePostsSection(c());
    column->addWidget(section);
    ASSERT_TRUE(backend.waitForRequests("GET", kPpsMyPosts, 1));
    bumpTick(c(), communityPostsRevisionProvider);
    ASSERT_TRUE(backend.waitForRequests("GET", kPpsMyPosts, 2));
    ASSERT_TRUE(waitUntil([&] { return !section->posts().isEmpty(); }));
    const qsizetype shown = section->posts().size();
    // The first answer goes only now, after the reload's.
    ASSERT_EQ(backend.heldCount(kPpsMyPosts), 1);
    backend.releaseHeld(kPpsMyPosts);
    settle();  // the late reply has arrived by now
    EXPECT_EQ(backend.heldCount(kPpsMyPosts), 0);
    EXPECT_EQ(section->posts().size(), shown);
}

TEST_F(ProfilePostsSectionTest, ThePullRefreshesBundlePostsAndCounters) {
    auto* screen = new ProfileScreen(c());
    column->addWidget(screen);
    screen->show();
    settle();
    ASSERT_TRUE(screen->postsSection());
    backend.clearRequests();
    platform::runDetached(screen->refresh());
    settle();
    EXPECT_GE(backend.count("GET", "/api/client/data"), 1);
    EXPECT_GE(backend.count("GET", kPpsMyPosts), 1);
}

}  // namespace
