// "Scopri" and the post link page in the real program against the demo
// community. The client follows demo.trainer from the suggestions (and
// back), searches after 400 ms of quiet for two characters or more, filters
// gyms and users, sees only the newest search and nothing after clearing a
// waiting one. A post link opens the post page signed in, the read-only
// copy with the sign-up buttons signed out, and the members-only and
// missing answers.

#include "screens/community/community_app_fixture.h"

#include "screens/community/discover_tab.h"
#include "screens/community/post_by_id_page.h"
#include "screens/community/post_detail_page.h"
#include "support/fake_gym.h"
#include "widgets/app_button.h"
#include "widgets/community/comment_session.h"
#include "widgets/community/suggested_person_card.h"

#include <QLineEdit>

using testsupport::waitUntil;
using testsupport::waitUntilAdvancing;

namespace {

const QString kDtGet = QStringLiteral("GET");
const QString kDtUsers = QStringLiteral("/api/client/search-users");
const QString kDtDiscover = QStringLiteral("/api/client/discover");
const QString kDtMarco = QStringLiteral("7a2e9c4b-1d3f-4e8a-b612-0c9d4e7f2a02");

class DiscoverTabTest : public testsupport::CommunityAppTest {
protected:
    DiscoverTab* openDiscover() {
        if (!signInTo(QStringLiteral("demo.client"), QStringLiteral("/home"))) return nullptr;
        if (!openCommunity(QStringLiteral("/community"))) return nullptr;
        screen()->setCurrentTab(1);
        DiscoverTab* tab = nullptr;
        if (!waitUntil([&] { return (tab = visible<DiscoverTab>()) && !tab->suggestionsLoading(); })) return nullptr;
        settle();
        return tab;
    }
    SuggestedPersonCard* cardOf(DiscoverTab* tab, const QString& id) {
        for (SuggestedPersonCard* card : tab->personCards())
            if (card->person().value("id").toString() == id) return card;
        return nullptr;
    }
    int searches(const QString& q) {
        int n = 0;
        for (const fake::RecordedRequest& r : backend.requests(kDtGet, kDtUsers)) n += r.queryValue(QStringLiteral("q")) == q;
        return n;
    }
    // The post link page once it shows that state. A view added to a shown
    // page is shown by Qt a turn later: the page settles before it is read.
    PostByIdPage* linkShowing(const QString& state) {
        PostByIdPage* link = nullptr;
        if (!waitUntilAdvancing(clock, [&] { return (link = visible<PostByIdPage>()) && !link->loading() && link->state() == state; }))
            return nullptr;
        settle();
        return visible<PostByIdPage>() == link && link->state() == state ? link : nullptr;
    }
    void typeInto(DiscoverTab* tab, const QString& text) {
        tab->searchField()->setFocus();
        QTest::keyClicks(tab->searchField(), text);
    }
};

}  // namespace

TEST_F(DiscoverTabTest, TheClientFollowsHerTrainerFromTheSuggestionsAndBack) {
    DiscoverTab* tab = openDiscover();
    ASSERT_TRUE(tab);
    EXPECT_EQ(tab->shownView(), QStringLiteral("discover"));
    EXPECT_FALSE(tab->eventCards().isEmpty()) << "upcoming events lead the tab";
    SuggestedPersonCard* marco = cardOf(tab, kDtMarco);
    ASSERT_TRUE(marco);
    EXPECT_EQ(marco->buttonText(), QStringLiteral("Segui"));
    EXPECT_EQ(marco->followerText(), QStringLiteral("1,2k follower"));
    keep(QStringLiteral("client-discover"));
    const QString followPath = QStringLiteral("/api/users/") + kDtMarco + QStringLiteral("/follow");
    marco->followButton()->activate();
    // A second tap while the first runs is the newest wish: sent once the follow answered.
    marco->followButton()->activate();
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("DELETE"), followPath));
    ASSERT_TRUE(waitUntil([&] { return cardOf(tab, kDtMarco) && cardOf(tab, kDtMarco)->buttonText() == QStringLiteral("Segui"); }));
    settle();
    EXPECT_EQ(backend.count(QStringLiteral("POST"), followPath), 1);
    EXPECT_EQ(backend.count(QStringLiteral("DELETE"), followPath), 1);
    EXPECT_EQ(cardOf(tab, kDtMarco)->person().value("follower_count").toInt(), 1240);
    cardOf(tab, kDtMarco)->followButton()->activate();
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("POST"), followPath, 2));
    ASSERT_TRUE(waitUntil([&] { return cardOf(tab, kDtMarco) && cardOf(tab, kDtMarco)->buttonText() == QStringLiteral("Segui già"); }));
    settle();
    EXPECT_EQ(backend.count(QStringLiteral("POST"), followPath), 2);
    EXPECT_EQ(cardOf(tab, kDtMarco)->person().value("follower_count").toInt(), 1241);
    // A refused unfollow comes back.
    backend.script(QStringLiteral("DELETE"), followPath, fake::Reply::detail(500, QString()), 1);
    cardOf(tab, kDtMarco)->followButton()->activate();
    ASSERT_TRUE(waitUntil([&] { return toastText() == QStringLiteral("Operazione non riuscita"); }));
    settle();
    EXPECT_EQ(cardOf(tab, kDtMarco)->buttonText(), QStringLiteral("Segui già"));
    cardOf(tab, kDtMarco)->followButton()->activate();
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("DELETE"), followPath, 3));
    ASSERT_TRUE(waitUntil([&] { return cardOf(tab, kDtMarco)->buttonText() == QStringLiteral("Segui"); }));

    tab->setPeopleFilter(QStringLiteral("athlete"));
    ASSERT_FALSE(tab->personCards().isEmpty());
    for (SuggestedPersonCard* card : tab->personCards())
        EXPECT_NE(card->person().value("role").toString(), QStringLiteral("trainer"));
}

TEST_F(DiscoverTabTest, SearchesWaitForQuietKeepOnlyTheNewestAndFilterWithoutAsking) {
    DiscoverTab* tab = openDiscover();
    ASSERT_TRUE(tab);
    backend.clearRequests();
    typeInto(tab, QStringLiteral("m"));
    clock.advance(1000);
    settle();
    EXPECT_EQ(tab->shownView(), QStringLiteral("discover"));
    EXPECT_EQ(backend.count(kDtGet, kDtUsers), 0) << "one character asks nothing";
    typeInto(tab, QStringLiteral("il"));  // "mi" then "mil" before the pause ends
    EXPECT_EQ(tab->shownView(), QStringLiteral("results"));
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return !tab->searching() && !tab->gymResults().isEmpty(); }));
    settle();
    EXPECT_EQ(searches(QStringLiteral("mil")), 1);
    EXPECT_EQ(searches(QStringLiteral("mi")), 0);
    EXPECT_EQ(backend.requests(kDtGet, kDtUsers).last().queryValue(QStringLiteral("limit")), QStringLiteral("20"));
    EXPECT_EQ(backend.requests(kDtGet, kDtDiscover).last().queryValue(QStringLiteral("q")), QStringLiteral("mil"));
    ASSERT_EQ(tab->gymResults().size(), 1);
    EXPECT_EQ(shownText(QStringLiteral("discoverGymFriends")), QStringLiteral("Sara è qui"));
    EXPECT_FALSE(tab->userResults().isEmpty()) << "people of Milano";
    keep(QStringLiteral("client-discover-search"));
    const int asked = backend.count(kDtGet, kDtUsers);
    tab->setSearchFilter(QStringLiteral("users"));
    for (QWidget* card : tab->resultCards()) EXPECT_EQ(card->objectName(), QStringLiteral("discoverUser"));
    tab->setSearchFilter(QStringLiteral("gyms"));
    for (QWidget* card : tab->resultCards()) EXPECT_EQ(card->objectName(), QStringLiteral("discoverGym"));
    EXPECT_EQ(backend.count(kDtGet, kDtUsers), asked) << "filters ask nothing";

    // An older search answering late does not fill the lists.
    tab->setSearchFilter(QStringLiteral("all"));
    tab->clearSearch();
    backend.setAnswersHeld(true, kDtUsers);
    typeInto(tab, QStringLiteral("torino"));
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return backend.heldCount(kDtUsers) == 1; }));
    tab->searchField()->setText(QStringLiteral("elena"));  // a new search, never below two characters
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return backend.heldCount(kDtUsers) == 2; }));
    backend.setAnswersHeld(false, kDtUsers);
    backend.releaseHeld(kDtUsers);
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return !tab->searching(); }));
    settle();
    for (const QJsonObject& u : tab->userResults()) EXPECT_EQ(u.value("username").toString(), QStringLiteral("elena.torino"));
    EXPECT_TRUE(tab->gymResults().isEmpty()) << "no gym is called elena";

    // Clearing drops a search still waiting for the pause.
    const int before = backend.count(kDtGet, kDtUsers);
    tab->clearSearch();
    typeInto(tab, QStringLiteral("sara"));
    QTest::mouseClick(visible<QWidget>(QStringLiteral("discoverSearchClear")), Qt::LeftButton);
    clock.advance(1000);
    settle();
    EXPECT_EQ(backend.count(kDtGet, kDtUsers), before);
    EXPECT_EQ(tab->shownView(), QStringLiteral("discover"));
    EXPECT_TRUE(tab->userResults().isEmpty());
}

TEST_F(DiscoverTabTest, APostLinkOpensThePostOrSaysWhyNot) {
    // Signed out: the read-only copy with the invitation; a Torino members' post says so.
    ASSERT_TRUE(waitUntil([&] { return app->router() != nullptr; }));
    app->router()->go(QStringLiteral("/post/p-102"));
    ASSERT_TRUE(linkShowing(QStringLiteral("preview")));
    EXPECT_TRUE(visible<QWidget>(QStringLiteral("signUpCreate")));
    EXPECT_TRUE(backend.count(kDtGet, QStringLiteral("/api/community/posts/p-102/public")) >= 1);
    keep(QStringLiteral("visitor-post-link"));
    app->router()->go(QStringLiteral("/post/p-204"));
    ASSERT_TRUE(linkShowing(QStringLiteral("membersOnly")));
    EXPECT_EQ(shownText(QStringLiteral("postLinkMessage")), QStringLiteral("Riservato ai membri della palestra"));
    EXPECT_TRUE(visible<QWidget>(QStringLiteral("signUpLogin")));
    keep(QStringLiteral("visitor-post-members-only"));

    // Signed in: the post page; not a member of Torino: the message without buttons; no such post.
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.client")));
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return visible<QWidget>(QStringLiteral("signUpLogin")) == nullptr; }))
        << "signed in, the members' page has no invitation";
    struct Case {
        const char* path;
        const char* state;
    };
    const QList<Case> cases{{"/post/p-102", "post"}, {"/post/p-204", "membersOnly"}, {"/post/p-999", "failed"}};
    for (const Case& c : cases) {
        app->router()->go(QString::fromLatin1(c.path));
        ASSERT_TRUE(linkShowing(QString::fromLatin1(c.state))) << c.path;
    }
    EXPECT_FALSE(visible<QWidget>(QStringLiteral("signUpLogin")));
    EXPECT_EQ(shownText(QStringLiteral("postLinkMessage")), QStringLiteral("Impossibile caricare il post"));
    app->router()->go(QStringLiteral("/post/p-102"));
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return visible<PostDetailPage>() && !visible<PostDetailPage>()->comments()->loading(); }));
    keep(QStringLiteral("client-post-link"));
}
