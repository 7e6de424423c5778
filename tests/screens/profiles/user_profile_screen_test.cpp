// People's public pages in the real program against the demo backend: the
// client opens the trainer from a feed post, follows (two quick taps, one
// request), subscribes to a plan through the card checkout and grants her
// consent; private and blocked pages, the safety menu and the report; the
// friendship withdrawal; likes on the cards (refused, offline); reload
// failures; the follower lists paged, searched and refreshed while a page
// is on its way; the trainer's own page with the clients behind a counter;
// the professionals' "Profilo" tabs; the plan's purchase paid once (its
// checkout answer lost, the window or the program gone before it was paid).

#include "screens/community/community_app_fixture.h"

#include "core/provider_container.h"
#include "platform/crash_reporting.h"
#include "providers/client_service_provider.h"
#include "providers/community_providers.h"
#include "providers/refresh_providers.h"
#include "providers/session_providers.h"
#include "screens/client/settings/client_subscriptions_settings.h"
#include "screens/profiles/followers_screen.h"
#include "screens/profiles/pro_profile_view.h"
#include "screens/profiles/user_post_card.h"
#include "screens/profiles/user_profile_screen.h"
#include "screens/profiles/user_profile_trainer.h"
#include "screens/nutritionist/nutritionist_home_screen.h"
#include "screens/trainer/trainer_profile_screen.h"
#include "providers/nutritionist_data_providers.h"
#include "providers/trainer_data_providers.h"
#include "widgets/card_payments/trainer_plan_purchase.h"
#include "services/client_service.h"
#include "services/money_intents.h"
#include "services/sync_queue.h"
#include "support/read_failures.h"
#include "support/fake_connectivity.h"
#include "support/fake_gym.h"
#include "support/fake_plan_checkout.h"
#include "support/fake_user_profiles.h"
#include "support/lost_reply.h"
#include "widgets/account_sheets_fixture.h"
#include "widgets/card_payments/trainer_plan_purchase_fixture.h"
#include "widgets/app_button.h"
#include "widgets/account/consent_dialog.h"
#include "widgets/community/post_card.h"
#include "widgets/external_links.h"
#include "widgets/profile_tab_strip.h"

#include <QJsonArray>
#include <QListView>
#include <QScrollBar>

using testsupport::waitUntil;
using testsupport::waitUntilAdvancing;

namespace {

// Both ids have to match accounts the demo backend knows. This one answers as "@demo.trainer" on
// his page; with an id the backend does not know, openPage would give null and the tests would
// stop at ASSERT_TRUE(page).
const QString kUpMarco = QStringLiteral("7a2e9c4b-1d3f-4e8a-b612-0c9d4e7f2a02");
// The client whose row is clicked in the trainer's members sheet. The row's object name is
// "clientStatRow-" plus this id, and the same id then tells loadedPage whose page has to open.
const QString kUpGiulia = QStringLiteral("3f6c1d2a-8b4e-4c7a-9e21-5a0d7b9c1e01");
const QString kUpPost = QStringLiteral("POST");
const QString kUpGet = QStringLiteral("GET");
const QString kUpDelete = QStringLiteral("DELETE");

// The tail brings its own slash: "g1-m2" and "/follow" give "/api/users/g1-m2/follow". The same
// string is used to script, hold and count requests. Query values are not part of it: the follower
// pages are found under the plain path, and their cursor is read with queryValue.
QString userPath(const QString& id, const char* tail) { return QStringLiteral("/api/users/") + id + QLatin1String(tail); }

// Adds the lookup of a loaded profile page to the community fixture. The helpers that wait return
// null when the wait runs out instead of failing by themselves, so a test has to put ASSERT_TRUE
// on the result before it uses the pointer.
class UserProfileTest : public testsupport::CommunityAppTest {
protected:
    // The opener a test installs captures that test's local list of opened addresses by reference,
    // and the list is gone once the body returns. It is therefore dropped here first, before the
    // base tears the app down, so that nothing run during the teardown can reach it.
    void TearDown() override {
        setExternalUrlOpenerForTesting({});
        CommunityAppTest::TearDown();
    }
    // The page of that person once loaded, opened by its route.
    UserProfileScreen* openPage(const QString& location, const QString& id) {
        // The call to go() only starts the navigation; the wait for the page and its data is in
        // loadedPage.
        app->router()->go(location);
        return loadedPage(id);
    }
    // For a page that something else opens too, such as a click on an author or on a client's row:
    // it polls and never navigates. The test on the id keeps out pages of other people that are
    // still among the app's children.
    UserProfileScreen* loadedPage(const QString& id) {
        UserProfileScreen* page = nullptr;
        const bool ok = waitUntil([&] {
            // There is no break, so of several pages that match, the last one in the order of
            // findChildren is taken. The wait ends in the same round in which a match is found.
            for (UserProfileScreen* p : app->findChildren<UserProfileScreen*>())
                if (p->isVisible() && p->userId() == id && !p->isLoading()) page = p;
            return page != nullptr;
        });
        if (!ok) return nullptr;
        settle();
        return page;
    }
    template <typename T>
    T* shownNamed(const QString& name) {
        // The result of waitUntil is dropped because the pointer already tells it: each poll
        // assigns what it found, so after a wait that ran out the last value is null.
        T* found = nullptr;
        waitUntil([&] { return (found = visible<T>(name)) != nullptr; });
        return found;
    }
    // Read before and after an action to count how often it told the feeds to refresh. The block
    // test expects exactly one step, from before to before + 1.
    int revision() { return c().read(communityPostsRevisionProvider); }
};

}  // namespace

// One long run on one signed-in session, where later steps build on earlier ones: the follower
// counter, the subscription and the overlays carry over. A step put in between has to leave the
// page with its overlays closed and its section not busy.
TEST_F(UserProfileTest, TheClientOpensTheTrainerFromAPostFollowsAndSubscribesToAPlan) {
    ASSERT_TRUE(signInTo(QStringLiteral("demo.client"), QStringLiteral("/home")));
    ASSERT_TRUE(openCommunity(QStringLiteral("/community")));
    PostCard* post = card(QStringLiteral("p-139"));
    ASSERT_TRUE(post);
    reveal(post);
    click(post->findChild<QWidget*>(QStringLiteral("postAuthor")));
    UserProfileScreen* page = loadedPage(kUpMarco);
    ASSERT_TRUE(page) << "the author's name opens the trainer's page in the community pane";
    EXPECT_EQ(shownText(QStringLiteral("userProfileTitle")), QStringLiteral("@demo.trainer"));
    EXPECT_EQ(shownText(QStringLiteral("userProfileRoleChip")), QStringLiteral("Trainer"));
    // The base for the follow steps, read from the page and not fixed. Two quick taps have to end
    // on this number again, and the single tap after them on this number plus one.
    const int followers = page->profile()->value("follower_count").toInt();
    EXPECT_EQ(shownText(QStringLiteral("userProfileFollowersValue")), user_profile::formatCount(followers));
    EXPECT_FALSE(page->cards().isEmpty()) << "the trainer's posts";
    EXPECT_EQ(page->friendshipButton(), nullptr) << "friends: no friendship button";
    keep(QStringLiteral("client-trainer-profile"));

    // Two quick taps on "Segui": the second is the newest wish, sent once the
    // follow answered; the counter follows the button.
    const QString followPath = userPath(kUpMarco, "/follow");
    // The button is asked from the page for each tap and not kept in a variable. The accessor can
    // give null, as it does on one's own page, which is why the waits below test it before they
    // read the label.
    page->followButton()->activate();
    page->followButton()->activate();
    // The DELETE is waited for before the label. The second tap shows "Segui" at once, before the
    // follow was answered, so the label alone would not prove that the newest wish was sent.
    ASSERT_TRUE(backend.waitForRequests(kUpDelete, followPath));
    ASSERT_TRUE(waitUntil([&] { return page->followButton() && page->followButton()->label() == QStringLiteral("Segui"); }));
    settle();
    EXPECT_EQ(backend.count(kUpPost, followPath), 1);
    EXPECT_EQ(backend.count(kUpDelete, followPath), 1);
    EXPECT_EQ(page->profile()->value("follower_count").toInt(), followers);
    // One tap follows.
    page->followButton()->activate();
    // The number is a total since the start of the test, not a count from here: the quick taps
    // already made one POST, so 2 means one more.
    ASSERT_TRUE(backend.waitForRequests(kUpPost, followPath, 2));
    ASSERT_TRUE(waitUntil([&] { return page->followButton() && page->followButton()->label() == QStringLiteral("Seguito"); }));
    settle();
    EXPECT_EQ(backend.count(kUpPost, followPath), 2);
    EXPECT_EQ(page->profile()->value("follower_count").toInt(), followers + 1);

    // The plans from the information card: the other running plan is asked about first.
    page->setInfoExpanded(true);
    ASSERT_TRUE(waitUntil([&] { return page->trainerSection() && page->trainerSection()->findChild<QWidget*>(QStringLiteral("trainerSeePlans")); }));
    // The wait above makes sure that the section exists and has its plans button. The cast itself
    // checks nothing; it relies on trainerSection() giving a TrainerCredentialsSection, as it does
    // on a trainer's page.
    auto* section = static_cast<TrainerCredentialsSection*>(page->trainerSection());
    EXPECT_EQ(section->showcaseCards().size(), 3);
    EXPECT_EQ(section->showcaseCards().first()->findChild<QLabel*>(QStringLiteral("showcaseSubtitle"))->text(),
              QStringLiteral("- giorni/sett."));
    keep(QStringLiteral("client-trainer-info"));
    QStringList opened;
    // Takes the place of the browser: the address is recorded and reported as opened. It has to be
    // in place before the purchase is confirmed, because the app opens the page by itself as soon
    // as the checkout is answered.
    setExternalUrlOpenerForTesting([&](const QUrl& url) {
        opened.append(url.toString());
        return true;
    });
    static_cast<AppActionButton*>(section->plansButton())->activate();
    auto* plans = shownNamed<QWidget>(QStringLiteral("trainerPlansDialog"));
    ASSERT_TRUE(plans);
    keep(QStringLiteral("client-trainer-plans"));
    // Rows are found by the id of the plan in their object name, so the test does not depend on
    // the order of the plans in the dialog.
    QWidget* row = plans->findChild<QWidget*>(QStringLiteral("trainerPlanRow-off-marco-2"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->findChild<QLabel*>(QStringLiteral("trainerPlanPrice"))->text(), QString::fromUtf8("129,50 €"));
    row->findChild<AppActionButton*>(QStringLiteral("trainerPlanSubscribe"))->activate();
    auto* alongside = shownNamed<AppActionButton>(QStringLiteral("otherPlansContinue"));
    ASSERT_TRUE(alongside) << "Pilates with Sara still renews";
    alongside->activate();
    auto* confirm = shownNamed<AppActionButton>(QStringLiteral("trainerPlanConfirm"));
    ASSERT_TRUE(confirm);
    keep(QStringLiteral("client-trainer-plan-confirm"));
    confirm->activate();
    ASSERT_TRUE(backend.waitForRequests(kUpPost, QStringLiteral("/api/client/trainer-subscriptions/checkout")));
    EXPECT_EQ(lastBody(QStringLiteral("/api/client/trainer-subscriptions/checkout")).value("offering_id").toString(),
              QStringLiteral("off-marco-2"));
    EXPECT_FALSE(lastBody(QStringLiteral("/api/client/trainer-subscriptions/checkout")).value("idempotency_key").toString().isEmpty())
        << "the purchase's one key";
    ASSERT_TRUE(waitUntil([&] { return opened.size() == 1; }));
    EXPECT_TRUE(opened.first().contains(QStringLiteral("/demo/plan-checkout/")));
    // Paid on the checkout page: the 1.5 s check finds it once the backend marks it.
    EXPECT_EQ(fake::payPlanCheckoutPage(opened.first()), 200);
    ConsentSheet* consent = nullptr;
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return (consent = visible<ConsentSheet>()) != nullptr; }, 500));
    // Waiting for the payment must not open the checkout page again.
    ASSERT_EQ(opened.size(), 1);
    consent->setScope(QStringLiteral("workouts"), true);
    // Read after the scope is switched on and before the sheet is confirmed. The request has to
    // carry the same scopes in the same order, since comparing two QStringList values takes the
    // order into account; the test need not know which scopes were chosen beforehand.
    const QStringList scopes = consent->selection();
    ASSERT_FALSE(scopes.isEmpty());
    keep(QStringLiteral("client-trainer-consent"));
    consent->findChild<AppActionButton*>(QStringLiteral("consentConfirm"))->activate();
    ASSERT_TRUE(backend.waitForRequests(kUpPost, QStringLiteral("/api/client/consent")));
    const QJsonObject grant = lastBody(QStringLiteral("/api/client/consent"));
    QStringList sent;
    for (const QJsonValue& v : grant.value("scopes").toArray()) sent.append(v.toString());
    EXPECT_EQ(sent, scopes);
    // The grant reaching the backend does not yet mean that the page knows the plan. The wait ends
    // when the new plan is among the page's running ones, found by its offering id.
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] {
        for (const QJsonObject& s : page->activeSubs())
            if (s.value("offering_id").toString() == QStringLiteral("off-marco-2")) return true;
        return false;
    }));
    closeOverlays();

    // A refused resume says the backend's own words.
    platform::runDetached(page->resumeTrainerSub(QJsonObject{{"id", "ts-gone"}}));
    ASSERT_TRUE(waitUntil([&] { return toastText() == QStringLiteral("Iscrizione non trovata"); }));

    // A showcased workout opens as a read-only preview; a second tap meanwhile does nothing.
    const QJsonObject workout{{"kind", "workout"}, {"id", "sc-wk-1"}};
    const QString detail = QStringLiteral("/api/trainers/") + kUpMarco + QStringLiteral("/showcase/workout/sc-wk-1");
    // Both calls start before the first is answered. The second finds the section busy and asks
    // for nothing, so the detail path is read once. The section stays busy while the preview is
    // open.
    platform::runDetached(section->openShowcaseItem(workout));
    platform::runDetached(section->openShowcaseItem(workout));
    ASSERT_TRUE(waitUntil([&] { return visible<QWidget>(QStringLiteral("planImportSheet")) != nullptr; }));
    EXPECT_EQ(backend.count(kUpGet, detail), 1);
    EXPECT_TRUE(section->busy());
    keep(QStringLiteral("client-showcase-preview"));
    closeOverlays();
    // The section has to be free again before the next item is opened; a call made while it is
    // busy does nothing, and the toast waited for below would never come.
    ASSERT_TRUE(waitUntil([&] { return !section->busy(); }));
    // One that is gone says so.
    platform::runDetached(section->openShowcaseItem(QJsonObject{{"kind", "split"}, {"id", "sc-gone"}}));
    ASSERT_TRUE(waitUntil([&] { return toastText() == QStringLiteral("Programma non più disponibile"); }));
}

// The checkout's answer is lost after the backend made it: the purchase says
// its outcome is not known, and "Verifica" finds the checkout made under the
// purchase's key and opens it, never a second one.
TEST_F(UserProfileTest, ALostCheckoutAnswerIsVerifiedAndOpensTheCheckoutItMade) {
    ASSERT_TRUE(signInTo(QStringLiteral("demo.client"), QStringLiteral("/home")));
    UserProfileScreen* page = openPage(QStringLiteral("/user/") + kUpMarco, kUpMarco);
    ASSERT_TRUE(page);
    QStringList opened;
    setExternalUrlOpenerForTesting([&](const QUrl& url) {
        opened.append(url.toString());
        return true;
    });
    const QString checkout = QStringLiteral("/api/client/trainer-subscriptions/checkout");
    // Armed before the purchase is confirmed. The backend carries out the request and only then
    // loses the answer, so the checkout exists there while the app knows nothing of it. That is
    // what sets this case apart from a request that never arrived.
    backend.faultAfterApplying(kUpPost, checkout, fake::AfterApply::drop);
    page->setInfoExpanded(true);
    ASSERT_TRUE(waitUntil([&] { return page->trainerSection() && page->trainerSection()->findChild<QWidget*>(QStringLiteral("trainerSeePlans")); }));
    static_cast<AppActionButton*>(static_cast<TrainerCredentialsSection*>(page->trainerSection())->plansButton())->activate();
    auto* plans = shownNamed<QWidget>(QStringLiteral("trainerPlansDialog"));
    ASSERT_TRUE(plans);
    QWidget* row = plans->findChild<QWidget*>(QStringLiteral("trainerPlanRow-off-marco-3"));
    ASSERT_TRUE(row);
    row->findChild<AppActionButton*>(QStringLiteral("trainerPlanSubscribe"))->activate();
    auto* alongside = shownNamed<AppActionButton>(QStringLiteral("otherPlansContinue"));
    ASSERT_TRUE(alongside);
    alongside->activate();
    auto* confirm = shownNamed<AppActionButton>(QStringLiteral("trainerPlanConfirm"));
    ASSERT_TRUE(confirm);
    confirm->activate();
    // A function and not a value, so that each poll reads the title shown at that moment.
    const auto modalTitle = [&] { return testsupport::purchaseModalTitle(app.get()); };
    ASSERT_TRUE(waitUntil([&] { return modalTitle() == QLatin1String("Esito non confermato"); }));
    auto* verify = shownNamed<AppActionButton>(QStringLiteral("purchaseResultRetry"));
    ASSERT_TRUE(verify);
    EXPECT_EQ(verify->label(), QStringLiteral("Verifica"));
    // The address of the checkout page was in the lost answer, so there is nothing the app could
    // have opened yet.
    EXPECT_TRUE(opened.isEmpty());
    keep(QStringLiteral("client-trainer-plan-unconfirmed"));
    // Taken before "Verifica" is pressed, because lastBody gives the newest request to that path.
    // Read later, it would be the second request's key, and the comparison below would compare
    // that key with itself.
    const QString key = lastBody(checkout).value("idempotency_key").toString();
    ASSERT_FALSE(key.isEmpty());
    verify->activate();
    ASSERT_TRUE(waitUntil([&] { return opened.size() == 1; }));
    EXPECT_TRUE(opened.first().contains(QStringLiteral("/demo/plan-checkout/")));
    // Read as not paid (nobody saw the lost checkout's page): asked for again with its key, answered with the one made.
    EXPECT_EQ(backend.count(kUpPost, checkout), 2);
    // The key is what keeps the second POST from making a second checkout: two requests with one
    // key leave one checkout on the backend, and that one is paid once.
    EXPECT_EQ(lastBody(checkout).value("idempotency_key").toString(), key);
    EXPECT_EQ(fake::planCheckouts(backend.gym()).size(), 1) << "one checkout made";
    EXPECT_EQ(fake::payPlanCheckoutPage(opened.first()), 200);
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return visible<ConsentSheet>() != nullptr; }, 500));
    EXPECT_EQ(fake::planCheckouts(backend.gym()).first().payments, 1);
}

// A refused follow must leave no trace: the button goes back to "Segui" and the counter to its old
// number. The text shown is the app's fixed one, although the reply carries a detail.
TEST_F(UserProfileTest, AFollowThatFailsRollsBackWithItsOwnText) {
    ASSERT_TRUE(signInTo(QStringLiteral("demo.client"), QStringLiteral("/home")));
    UserProfileScreen* page = openPage(QStringLiteral("/user/g1-m2"), QStringLiteral("g1-m2"));
    ASSERT_TRUE(page);
    const int followers = page->profile()->value("follower_count").toInt();
    backend.script(kUpPost, userPath(QStringLiteral("g1-m2"), "/follow"), fake::Reply::detail(400, QStringLiteral("Limite raggiunto")), 1);
    page->followButton()->activate();
    // The toast is waited for before the label. The button said "Segui" before the tap as well, so
    // a wait on the label alone could end before the refusal had arrived.
    ASSERT_TRUE(waitUntil([&] { return toastText() == QStringLiteral("Operazione non riuscita"); })) << "never the server's detail";
    ASSERT_TRUE(waitUntil([&] { return page->followButton() && page->followButton()->label() == QStringLiteral("Segui"); }));
    EXPECT_EQ(page->profile()->value("follower_count").toInt(), followers);
}

TEST_F(UserProfileTest, ATapWhileAFollowIsOnItsWayIsSentAfterItAndTheLastTapWins) {
    ASSERT_TRUE(signInTo(QStringLiteral("demo.client"), QStringLiteral("/home")));
    UserProfileScreen* page = openPage(QStringLiteral("/user/g1-m2"), QStringLiteral("g1-m2"));
    ASSERT_TRUE(page);
    ASSERT_EQ(page->followButton()->label(), QStringLiteral("Segui"));
    const int followers = page->profile()->value("follower_count").toInt();
    const QString path = userPath(QStringLiteral("g1-m2"), "/follow");
    // A held request has reached the backend and is counted, but its answer waits until it is
    // released. This keeps the time between tap and answer open for as long as the checks need, so
    // it has to be switched on before the first tap.
    backend.setAnswersHeld(true, path);
    page->followButton()->activate();
    ASSERT_TRUE(waitUntil([&] { return backend.heldCount(path) == 1; }));
    // The follow is still unanswered here, so both the label and the counter show the wish of the
    // person and not yet a reply of the server.
    ASSERT_TRUE(waitUntil([&] { return page->followButton() && page->followButton()->label() == QStringLiteral("Seguito"); }));
    EXPECT_EQ(page->profile()->value("follower_count").toInt(), followers + 1);
    // The person changes their mind while the follow is on its way.
    page->followButton()->activate();
    ASSERT_TRUE(waitUntil([&] { return page->followButton() && page->followButton()->label() == QStringLiteral("Segui"); }));
    EXPECT_EQ(page->profile()->value("follower_count").toInt(), followers);
    EXPECT_EQ(backend.count(kUpDelete, path), 0) << "one request per person at a time";
    // Only the follow's answer is let out; holding stays on. The unfollow sent after it is
    // therefore caught as well, and the held count goes from 1 through 0 back to 1. Had the
    // unfollow been sent earlier, the count of DELETE above would not have been 0.
    backend.releaseHeld(path);
    ASSERT_TRUE(waitUntil([&] { return backend.heldCount(path) == 1 && backend.count(kUpDelete, path) == 1; }))
        << "the newest wish is sent once the follow answered";
    // Holding ends first and the waiting answer is let out second. In the other order, an answer
    // that comes in between the two calls would still be caught.
    backend.setAnswersHeld(false, path);
    backend.releaseHeld(path);
    ASSERT_TRUE(waitUntil([&] { return backend.heldCount(path) == 0; }));
    settle();
    // Two taps, two requests, and the state from before the first tap: one POST, one DELETE, the
    // counter at followers + 1 and back at followers.
    EXPECT_EQ(backend.count(kUpPost, path), 1);
    EXPECT_EQ(backend.count(kUpDelete, path), 1);
    EXPECT_EQ(page->followButton()->label(), QStringLiteral("Segui"));
    EXPECT_EQ(page->profile()->value("follower_count").toInt(), followers);
}

TEST_F(UserProfileTest, UnfollowingAtZeroFollowersStaysAtZero) {
    ASSERT_TRUE(signInTo(QStringLiteral("demo.client"), QStringLiteral("/home")));
    // A profile whose numbers do not agree: followed by the viewer, yet with no followers. Taking
    // one off would give -1, and the page has to stop at 0. The missing post_count makes it fall
    // back to the length of the empty list of posts.
    const QJsonObject followed{{"id", "g1-m2"},           {"username", "luca.milano"}, {"role", "client"},
                               {"is_following", true},    {"follower_count", 0},        {"following_count", 3},
                               {"posts", QJsonArray()}};
    // Scripted for one reply, so it has to be set before the page is opened: the first read of the
    // profile takes it.
    backend.script(kUpGet, userPath(QStringLiteral("g1-m2"), "/profile"), fake::Reply::json(followed), 1);
    UserProfileScreen* page = openPage(QStringLiteral("/user/g1-m2"), QStringLiteral("g1-m2"));
    ASSERT_TRUE(page);
    EXPECT_EQ(shownText(QStringLiteral("userProfilePostsValue")), QStringLiteral("0")) << "no post_count: the posts listed";
    page->followButton()->activate();
    ASSERT_TRUE(backend.waitForRequests(kUpDelete, userPath(QStringLiteral("g1-m2"), "/follow")));
    ASSERT_TRUE(waitUntil([&] { return page->followButton() && page->followButton()->label() == QStringLiteral("Segui"); }));
    EXPECT_EQ(page->profile()->value("follower_count").toInt(), 0);
    EXPECT_EQ(shownText(QStringLiteral("userProfileFollowersValue")), QStringLiteral("0"));
}

TEST_F(UserProfileTest, PrivateMutedBlockedAndReportedPeople) {
    ASSERT_TRUE(signInTo(QStringLiteral("demo.client"), QStringLiteral("/home")));
    // Elena: private, followed, not a friend.
    UserProfileScreen* elena = openPage(QStringLiteral("/user/g2-m1"), QStringLiteral("g2-m1"));
    ASSERT_TRUE(elena);
    EXPECT_TRUE(visible<QWidget>(QStringLiteral("userProfileLocked")));
    EXPECT_FALSE(visible<ProfileTabStrip>(QStringLiteral("userProfileTabs")));
    EXPECT_EQ(elena->followButton()->label(), QStringLiteral("Seguito"));
    EXPECT_TRUE(elena->cards().isEmpty());
    keep(QStringLiteral("client-private-profile"));

    // Luca: muted and restricted; his lapsed plan keeps his gym off the page.
    UserProfileScreen* luca = openPage(QStringLiteral("/user/g1-m2"), QStringLiteral("g1-m2"));
    ASSERT_TRUE(luca);
    EXPECT_EQ(shownText(QStringLiteral("userProfileMutedPill")), QStringLiteral("Silenziato"));
    EXPECT_EQ(shownText(QStringLiteral("userProfileRestrictedPill")), QStringLiteral("Limitato"));
    EXPECT_FALSE(visible<QWidget>(QStringLiteral("userProfileGym")));
    keep(QStringLiteral("client-muted-profile"));

    // Block: nothing is sent before the dialog says yes; then the feeds and one reload.
    const QString blockPath = userPath(QStringLiteral("g1-m2"), "/block");
    // Both numbers are taken before the action, so that the checks after it can ask for exactly
    // one more. A page that reloaded once for the block's answer and once more for the feeds'
    // refresh would show loads + 2.
    const int loads = luca->profileLoads();
    const int before = revision();
    platform::runDetached(luca->handleSafetyAction(QStringLiteral("block"), QStringLiteral("luca.milano")));
    auto* yes = shownNamed<AppActionButton>(QStringLiteral("userProfileBlockConfirm"));
    ASSERT_TRUE(yes);
    // Gives a request sent too early the time to arrive. Without it the count of 0 would hold only
    // because nothing had yet had a chance to run.
    settle();
    EXPECT_EQ(backend.count(kUpPost, blockPath), 0);
    yes->activate();
    ASSERT_TRUE(backend.waitForRequests(kUpPost, blockPath));
    // The blocked state comes from the profile and not from the button, so this also waits for the
    // reload that the block causes.
    ASSERT_TRUE(waitUntil([&] { return luca->profile()->value("is_blocked_by_me").toBool(); }));
    settle();
    EXPECT_EQ(luca->profileLoads(), loads + 1);
    EXPECT_EQ(revision(), before + 1);
    EXPECT_TRUE(visible<QWidget>(QStringLiteral("userProfileBlocked")));
    EXPECT_FALSE(visible<QWidget>(QStringLiteral("userProfileMutedPill"))) << "no pills on a blocked page";
    keep(QStringLiteral("client-blocked-profile"));

    // A refusal with a detail shows it; a connection error the fixed text.
    backend.script(kUpDelete, userPath(QStringLiteral("g1-m2"), "/mute"), fake::Reply::detail(400, QStringLiteral("Non consentito")), 1);
    platform::runDetached(luca->handleSafetyAction(QStringLiteral("unmute"), QStringLiteral("luca.milano")));
    ASSERT_TRUE(waitUntil([&] { return toastText() == QStringLiteral("Non consentito"); }));
    // This toast has a different text from the one before it, so the wait cannot be met by the
    // earlier toast still being on screen.
    backend.script(kUpDelete, userPath(QStringLiteral("g1-m2"), "/mute"), fake::Reply::dropped(), 1);
    platform::runDetached(luca->handleSafetyAction(QStringLiteral("unmute"), QStringLiteral("luca.milano")));
    ASSERT_TRUE(waitUntil([&] { return toastText() == QStringLiteral("Errore. Riprova."); }));

    // Report: the reason chosen in the sheet.
    platform::runDetached(luca->reportUser(QStringLiteral("luca.milano")));
    auto* reason = shownNamed<QWidget>(QStringLiteral("reportReason-harassment"));
    ASSERT_TRUE(reason);
    keep(QStringLiteral("client-report-sheet"));
    // A click on a reason sends the report at once; there is no button to confirm it. The end of
    // the row's object name, "harassment", is also the value sent as the reason.
    click(reason);
    ASSERT_TRUE(backend.waitForRequests(kUpPost, userPath(QStringLiteral("g1-m2"), "/report")));
    EXPECT_EQ(lastBody(userPath(QStringLiteral("g1-m2"), "/report")), (QJsonObject{{"reason", "harassment"}}));
    ASSERT_TRUE(waitUntil([&] { return toastText() == QStringLiteral("Segnalazione inviata. Grazie."); }));
    ASSERT_EQ(fake::userReports(backend.gym()).size(), 1);
}

TEST_F(UserProfileTest, WithdrawingAFriendRequestAfterItsDialogSendsOneDelete) {
    ASSERT_TRUE(signInTo(QStringLiteral("demo.client"), QStringLiteral("/home")));
    UserProfileScreen* page = openPage(QStringLiteral("/user/m-101"), QStringLiteral("m-101"));
    ASSERT_TRUE(page);
    // The test needs a person to whom a request is already waiting; with any other status the
    // button would offer something else than the withdrawal.
    ASSERT_EQ(page->profile()->value("friendship_status").toString(), QStringLiteral("pending_outgoing"));
    // Read as a double and then made a 64-bit number, because toInt of a QJsonValue gives its
    // default of 0 for a number that does not fit an int. A double holds whole numbers exactly up
    // to 2^53.
    const qint64 request = qint64(page->profile()->value("friendship_request_id").toDouble());
    ASSERT_TRUE(page->friendshipButton());
    // The label is read from a property of the button, not from label() as on the follow button.
    EXPECT_EQ(page->friendshipButton()->property("friendshipLabel").toString(), QStringLiteral("Richiesta inviata — tocca per annullare"));
    page->friendshipButton()->activate();
    auto* yes = shownNamed<AppActionButton>(QStringLiteral("userProfileWithdrawConfirm"));
    ASSERT_TRUE(yes);
    yes->activate();
    const QString path = QStringLiteral("/api/friends/request/") + QString::number(request);
    ASSERT_TRUE(backend.waitForRequests(kUpDelete, path));
    ASSERT_TRUE(waitUntil([&] { return page->profile()->value("friendship_status").toString() == QStringLiteral("none"); }));
    settle();
    // The status becomes "none" and the button changes in place; the count makes sure that one
    // confirmation sent one request.
    EXPECT_EQ(backend.count(kUpDelete, path), 1);
    EXPECT_EQ(page->friendshipButton()->property("friendshipLabel").toString(), QStringLiteral("Aggiungi amico"));
}

TEST_F(UserProfileTest, LikesOnTheCardsReachEveryViewRollBackAndQueueOffline) {
    ASSERT_TRUE(signInTo(QStringLiteral("demo.client"), QStringLiteral("/home")));
    UserProfileScreen* page = openPage(QStringLiteral("/user/") + kUpMarco, kUpMarco);
    ASSERT_TRUE(page);
    UserPostCard* card = nullptr;
    for (UserPostCard* c : page->cards())
        if (c->post().value("id").toString() == QStringLiteral("p-139")) card = c;
    ASSERT_TRUE(card);
    // Both starting values are read from the card, so the test holds whether or not the demo data
    // has the post liked. From 5 likes and liked, the tap has to give 4; from 5 and not liked, 6.
    const int likes = card->post().value("like_count").toInt();
    const bool liked = card->post().value("is_liked_by_me").toBool();
    const QString likePath = QStringLiteral("/api/community/posts/p-139/like");
    card->likeButton()->click();
    ASSERT_TRUE(backend.waitForRequests(kUpPost, likePath));
    // The request names the state that is wanted and is no toggle, so sending the newest wish
    // again cannot turn the like round.
    EXPECT_EQ(lastBody(likePath), (QJsonObject{{"liked", !liked}}));
    const std::optional<QJsonObject> patch = c().read(postStatsPatchProvider);
    ASSERT_TRUE(patch);
    EXPECT_EQ(patch->value("id").toString(), QStringLiteral("p-139"));
    // The patch carries the same count under two names, and both have to be set to the same
    // number.
    EXPECT_EQ(patch->value("like_count").toInt(), patch->value("likes_count").toInt());
    EXPECT_EQ(card->post().value("like_count").toInt(), liked ? likes - 1 : likes + 1);
    // A patch from another screen for a post that is not here redraws nothing.
    const int builds = page->pageBuilds();
    const int redraws = card->redraws();
    publishPostStatsPatch(c(), QJsonObject{{"id", "p-999"}, {"comment_count", 7}});
    settle();
    EXPECT_EQ(page->pageBuilds(), builds);
    EXPECT_EQ(card->redraws(), redraws);
    // A numeric id in a patch matches the text id.
    publishPostStatsPatch(c(), QJsonObject{{"id", "p-139"}, {"comment_count", 7}});
    settle();
    EXPECT_EQ(card->post().value("comment_count").toInt(), 7);

    // Refused: the old state comes back here and in the patch every view reads.
    const int now = card->post().value("like_count").toInt();
    const bool nowLiked = card->post().value("is_liked_by_me").toBool();
    backend.script(kUpPost, likePath, fake::Reply::detail(500, QStringLiteral("Errore")), 1);
    card->likeButton()->click();
    // The count of requests is part of the condition, so that the state is judged only after the
    // refused request was made: the first like was one request, this is the second.
    ASSERT_TRUE(waitUntil([&] {
        const std::optional<QJsonObject> p = c().read(postStatsPatchProvider);
        return backend.count(kUpPost, likePath) == 2 && p && p->value("is_liked_by_me").toBool() == nowLiked &&
               p->value("like_count").toInt() == now;
    }));
    EXPECT_EQ(card->post().value("is_liked_by_me").toBool(), nowLiked);
    ASSERT_TRUE(waitUntil([&] { return toastText() == QStringLiteral("Modifica non salvata: Errore"); })) << "the refusal is said";

    // Two quick taps while the first waits: one request at a time, and the card ends as the server holds it.
    backend.setAnswersHeld(true, likePath);
    card->likeButton()->click();
    // The third request of the test, after the accepted like and the refused one. The fourth is
    // the second quick tap's, which may go out only once the third is answered.
    ASSERT_TRUE(backend.waitForRequests(kUpPost, likePath, 3));
    card->likeButton()->click();
    settle();
    // Two taps turn the like twice, so the card is back at nowLiked and the count at now, while
    // the server is still busy with the opposite state.
    EXPECT_EQ(card->post().value("is_liked_by_me").toBool(), nowLiked) << "the second tap shows at once";
    EXPECT_EQ(card->post().value("like_count").toInt(), now);
    EXPECT_EQ(backend.count(kUpPost, likePath), 3);
    backend.setAnswersHeld(false, likePath);
    backend.releaseHeld(likePath);
    ASSERT_TRUE(backend.waitForRequests(kUpPost, likePath, 4));
    settle();
    EXPECT_EQ(lastBody(likePath), (QJsonObject{{"liked", nowLiked}})) << "the newest tap is sent last";
    EXPECT_EQ(card->post().value("is_liked_by_me").toBool(), nowLiked);
    EXPECT_EQ(c().read(postStatsPatchProvider)->value("like_count").toInt(), now);

    // Offline: the like stays and waits in the queue.
    session->connectivity->setOnline(false);
    backend.script(kUpPost, likePath, fake::Reply::dropped());
    card->likeButton()->click();
    std::shared_ptr<SyncQueue> queue = c().read(syncQueueProvider);
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return queue->pendingCount() == 1; }));
    EXPECT_EQ(card->post().value("is_liked_by_me").toBool(), !nowLiked);
    backend.clearScripts();
}

TEST_F(UserProfileTest, AFailedReloadKeepsThePageAndAFailedFirstLoadOffersRetry) {
    ASSERT_TRUE(signInTo(QStringLiteral("demo.client"), QStringLiteral("/home")));
    const QString saraPath = userPath(QStringLiteral("g1-m1"), "/profile");
    // Set before the route is opened, so that the very first load fails. It serves one request
    // only, which lets the retry below get the backend's normal answer.
    backend.script(kUpGet, saraPath, fake::Reply::detail(500, QStringLiteral("Errore")), 1);
    app->router()->go(QStringLiteral("/user/g1-m1"));
    UserProfileScreen* page = nullptr;
    // Looks for the visible page directly and waits for its error, since this step is about the
    // state after a failed load and not about a loaded page.
    ASSERT_TRUE(waitUntil([&] { return (page = visible<UserProfileScreen>()) && page->errorText().has_value(); }));
    EXPECT_EQ(*page->errorText(), QStringLiteral("Impossibile caricare il profilo"));
    ASSERT_TRUE(page->retryButton());
    keep(QStringLiteral("client-profile-error"));
    page->retryButton()->activate();
    ASSERT_TRUE(waitUntil([&] { return page->profile().has_value() && !page->errorText(); }));
    // Reloading while the answer is on its way joins the same request.
    backend.setAnswersHeld(true, saraPath);
    const int asked = backend.count(kUpGet, saraPath);
    // Both loads start while answers are held, so the first is surely unanswered when the second
    // comes. One more request than before, and not two, shows that the second joined it.
    platform::runDetached(page->load());
    platform::runDetached(page->load());
    ASSERT_TRUE(waitUntil([&] { return backend.heldCount(saraPath) == 1; }));
    settle();
    EXPECT_EQ(backend.count(kUpGet, saraPath), asked + 1);
    backend.setAnswersHeld(false, saraPath);
    backend.releaseHeld(saraPath);
    // A reload that fails keeps the page and says so.
    backend.script(kUpGet, saraPath, fake::Reply::detail(500, QStringLiteral("Errore")), 1);
    // The earlier reload has to be over before the next one starts. A load() called during it
    // would join it and make no request of its own, and the scripted refusal would not be used.
    ASSERT_TRUE(waitUntil([&] { return backend.heldCount(saraPath) == 0 && !page->isReloading(); }));
    platform::runDetached(page->load());
    ASSERT_TRUE(waitUntil([&] { return toastText() == QStringLiteral("Impossibile aggiornare il profilo"); }));
    // The full error with its retry button belongs to a page that has nothing to show. Here the
    // old profile is still there, so the failure is told by a toast and the error text stays
    // empty.
    EXPECT_FALSE(page->errorText().has_value());
    EXPECT_TRUE(page->profile().has_value());
    EXPECT_TRUE(visible<QWidget>(QStringLiteral("userProfileScroll")));
}

TEST_F(UserProfileTest, FollowerListsPageSearchAndRefreshWhileAPageIsOnItsWay) {
    ASSERT_TRUE(signInTo(QStringLiteral("demo.client"), QStringLiteral("/home")));
    UserProfileScreen* page = openPage(QStringLiteral("/user/") + kUpMarco, kUpMarco);
    ASSERT_TRUE(page);
    page->openFollowList(0);
    FollowersScreen* screen = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (screen = visible<FollowersScreen>()) != nullptr; }));
    FollowList* list = screen->list(FollowListMode::followers);
    // The backend gives 50 rows a page, and this list has 130 in all: 50, then 100 after the
    // cursor "50", then 130 after the cursor "100".
    ASSERT_TRUE(waitUntil([&] { return list->items().size() == 50; }));
    EXPECT_EQ(screen->tab(), 0);
    EXPECT_EQ(screen->wideFrame(), app->width() > 1024) << "wide windows: close button at the right";
    keep(QStringLiteral("client-trainer-followers"));
    const QString path = userPath(kUpMarco, "/followers");
    // Scrolled near the end: the next page with the cursor.
    list->listView()->verticalScrollBar()->setValue(list->listView()->verticalScrollBar()->maximum());
    ASSERT_TRUE(waitUntil([&] { return list->items().size() == 100; }));
    EXPECT_EQ(backend.requests(kUpGet, path).last().queryValue(QStringLiteral("cursor")), QStringLiteral("50"));
    // A refresh while the third page is on its way: only the first page lands.
    backend.setAnswersHeld(true, path);
    list->listView()->verticalScrollBar()->setValue(list->listView()->verticalScrollBar()->maximum());
    ASSERT_TRUE(waitUntil([&] { return backend.heldCount(path) == 1; }));
    platform::runDetached(list->refresh());
    ASSERT_TRUE(waitUntil([&] { return backend.heldCount(path) == 2; }));
    backend.setAnswersHeld(false, path);
    backend.releaseHeld(path);
    ASSERT_TRUE(waitUntil([&] { return !list->loading() && !list->items().isEmpty(); }));
    settle();
    EXPECT_EQ(list->items().size(), 50);
    // No cursor at all, and not an empty one: the refresh starts from the first page.
    EXPECT_EQ(backend.requests(kUpGet, path).last().queryValue(QStringLiteral("cursor")), std::nullopt);
    // Fifty rows could still be made up of two pages mixed together; fifty different ids show that
    // no person is listed twice.
    QSet<QString> ids;
    for (const QJsonObject& u : list->items()) ids.insert(u.value("id").toString());
    EXPECT_EQ(ids.size(), 50) << "no page of the emptied list landed";
    // A search looks through the whole list: the pages not read yet are read, without a scroll.
    list->setQuery(QStringLiteral("  CHIARA "));
    ASSERT_TRUE(waitUntil([&] { return list->items().size() == 130 && !list->loading(); }));
    settle();
    EXPECT_EQ(backend.requests(kUpGet, path).last().queryValue(QStringLiteral("cursor")), QStringLiteral("100"));
    ASSERT_FALSE(list->visible().isEmpty());
    for (const QJsonObject& u : list->visible())
        EXPECT_TRUE(u.value("username").toString().contains(QStringLiteral("chiara")) ||
                    u.value("name").toString().toLower().contains(QStringLiteral("chiara")));
    EXPECT_FALSE(list->model()->hasFooter()) << "no footer once every page is in";
    list->setQuery(QString());
    settle();
    EXPECT_EQ(list->visible().size(), 130);
    // Following a follower back from a row.
    const QJsonObject first = list->items().first();
    platform::runDetached(list->toggle(first.value("id").toString()));
    ASSERT_TRUE(backend.waitForRequests(first.value("is_following").toBool() ? kUpDelete : kUpPost,
                                        userPath(first.value("id").toString(), "/follow")));
    ASSERT_TRUE(waitUntil([&] { return list->items().first().value("is_following").toBool() != first.value("is_following").toBool(); }));
}

TEST_F(UserProfileTest, TheFollowListsFrameAt1024And1025) {
    ASSERT_TRUE(signInTo(QStringLiteral("demo.client"), QStringLiteral("/home")));
    UserProfileScreen* page = openPage(QStringLiteral("/user/") + kUpMarco, kUpMarco);
    ASSERT_TRUE(page);
    page->openFollowList(1);
    FollowersScreen* screen = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (screen = visible<FollowersScreen>()) != nullptr; }));
    EXPECT_EQ(screen->tab(), 1) << "opened on the following tab";
    // The two widths on either side of the limit: 1025 is wide, 1024 is not. The same screen is
    // resized in place, and each width has to show one of the two buttons and hide the other.
    for (const auto& [width, wide] : {std::pair{1025, true}, std::pair{1024, false}}) {
        app->resize(width, 800);
        settle();
        EXPECT_EQ(screen->wideFrame(), wide) << width;
        EXPECT_EQ(screen->findChild<QWidget*>(QStringLiteral("followersClose"))->isVisible(), wide) << width;
        EXPECT_EQ(screen->findChild<QWidget*>(QStringLiteral("followersBack"))->isVisible(), !wide) << width;
    }
}

TEST_F(UserProfileTest, TheTrainersOwnPageListsTheClientsBehindACounter) {
    ASSERT_TRUE(signInTo(QStringLiteral("demo.trainer"), QStringLiteral("/trainer")));
    app->router()->go(QStringLiteral("/trainer/profile"));
    ProProfileView* own = nullptr;
    // The view is visible before its counts have arrived, so the wait is for a count above zero;
    // the number is then compared in its short form.
    ASSERT_TRUE(waitUntil([&] { return (own = visible<ProProfileView>()) && own->followerCount() > 0; }));
    settle();
    EXPECT_EQ(shownText(QStringLiteral("proProfileFollowersValue")), pro_profile::compactCount(own->followerCount()));
    EXPECT_EQ(shownText(QStringLiteral("proProfileRole")), QStringLiteral("Trainer"));
    keep(QStringLiteral("trainer-profile-tab"));
    own->openFollowList(1);
    FollowersScreen* following = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (following = visible<FollowersScreen>()) != nullptr; }));
    ASSERT_TRUE(waitUntil([&] { return !following->list(FollowListMode::following)->items().isEmpty(); }));
    keep(QStringLiteral("trainer-following"));

    // The trainer sees the same public page inside the trainer's part of the app, under another
    // route. The id is the signed-in person's own, which the profile reports as is_self.
    UserProfileScreen* page = openPage(QStringLiteral("/trainer/community/user/") + kUpMarco, kUpMarco);
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->profile()->value("is_self").toBool());
    EXPECT_EQ(page->followButton(), nullptr) << "no actions on one's own page";
    EXPECT_TRUE(visible<TrainerRequestsLauncher>());
    page->setInfoExpanded(true);
    ASSERT_TRUE(page->trainerSection());
    keep(QStringLiteral("trainer-own-public-page"));
    auto* section = static_cast<TrainerCredentialsSection*>(page->trainerSection());
    // The argument is the index of the tab, counted from 0, so 2 is the third tab. The 2 in
    // "Attivi (2)" is a different number: the clients counted in that tab.
    platform::runDetached(section->openMembersSheet(2));
    ClientStatMembersSheet* sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (sheet = visible<ClientStatMembersSheet>()) != nullptr; }));
    EXPECT_EQ(sheet->tab(), 2);
    EXPECT_EQ(sheet->tabLabels().at(2), QStringLiteral("Attivi (2)"));
    keep(QStringLiteral("trainer-client-stats"));
    ASSERT_FALSE(sheet->shownIds().isEmpty());
    // No route is given to the router here; the click on the row alone has to lead to the client's
    // page.
    click(sheet->findChild<QWidget*>(QStringLiteral("clientStatRow-") + kUpGiulia));
    ASSERT_TRUE(loadedPage(kUpGiulia)) << "a client's page from the counter's list";
}

TEST_F(UserProfileTest, TheNutritionistsProfileTab) {
    ASSERT_TRUE(signInTo(QStringLiteral("demo.nutri"), QStringLiteral("/nutritionist")));
    app->router()->go(QStringLiteral("/nutritionist/profile"));
    ProProfileView* own = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (own = visible<ProProfileView>()) && own->followerCount() > 0; }));
    // The name is waited for on its own, since a count above zero does not say that the name is
    // already shown.
    ASSERT_TRUE(waitUntil([&] { return shownText(QStringLiteral("proProfileName")) == QStringLiteral("Francesca Ferrari"); }));
    EXPECT_EQ(shownText(QStringLiteral("proProfileRole")), QStringLiteral("Nutrizionista"));
    keep(QStringLiteral("nutritionist-profile-tab"));
}

// The professionals' profile page is made with what it shows: its header
// (the e-mail banner, the name, the picture, the counts, the bio) is built
// once when the page is made with the role's data at hand, not first empty
// and then again in the same turn.
struct ProPageCase {
    // Has to begin with "demo.", because the name of the test case is this text without its first
    // five characters: "demo.trainer" becomes "trainer". It also decides which of the two pages
    // the test makes.
    const char* user;
    const char* home;
};

// Brings the signed-in app of UserProfileTest together with one case per role, so both pages go
// through the same checks.
class ProProfilePageTest : public UserProfileTest, public ::testing::WithParamInterface<ProPageCase> {};

TEST_P(ProProfilePageTest, TheProfessionalsPageIsMadeWithItsNameAndBuildsItsHeaderOnce) {
    const ProPageCase& k = GetParam();
    ASSERT_TRUE(signInTo(QString::fromLatin1(k.user), QString::fromLatin1(k.home)));
    // Wrapped in QLatin1String so that the texts are compared; == on two char pointers would
    // compare addresses.
    const bool trainer = QLatin1String(k.user) == QLatin1String("demo.trainer");
    // The data has to be there before the page is made. Otherwise a second build of the header,
    // once the data arrived, would be right, and the count of one would prove nothing.
    ASSERT_TRUE(waitUntil([&] {
        return trainer ? c().read(trainerDataProvider).hasValue() : c().read(nutritionistDataProvider).hasValue();
    })) << "the role's data is at hand";
    settle();
    // Made directly and not by the router, so the test has the page in hand the moment its
    // constructor returns. It has no parent, hence the unique_ptr. The casts give both branches of
    // the conditional one type.
    std::unique_ptr<QWidget> page(trainer ? static_cast<QWidget*>(new TrainerProfileScreen(c()))
                                          : static_cast<QWidget*>(new NutritionistProfileScreen(c())));
    auto* view = page->findChild<ProProfileView*>();
    ASSERT_TRUE(view);
    // Checked with no settle() in between, so no event has run yet: the header counted here was
    // built by the constructor.
    EXPECT_EQ(view->headerBuilds(), 1) << "the header built in the page's making";
    auto* name = page->findChild<QLabel*>(QStringLiteral("proProfileName"));
    ASSERT_TRUE(name);
    EXPECT_FALSE(name->text().isEmpty()) << "the name is there from the start";
    EXPECT_EQ(view->fields().displayName, name->text());
    EXPECT_TRUE(view->fields().openSettings) << "the gear opens the role's settings";
    // The page was made with the app's container, so it is destroyed here, while that container
    // still exists; settle() then runs what its end left behind.
    page.reset();
    settle();
}

// The names of the cases come out as "trainer" and "nutri". They have to differ and hold only
// characters that are allowed in a test name, or GoogleTest refuses them.
INSTANTIATE_TEST_SUITE_P(Roles, ProProfilePageTest,
                         ::testing::Values(ProPageCase{"demo.trainer", "/trainer"}, ProPageCase{"demo.nutri", "/nutritionist"}),
                         [](const ::testing::TestParamInfo<ProPageCase>& info) { return std::string(info.param.user).substr(5); });

// A trainer's plan bought through the card checkout, on the demo backend's
// checkout (support/fake_plan_checkout.h): one key for the purchase, kept in
// the session's money intents on disk; a purchase whose checkout was made and
// not seen paid opens again on "Esito non confermato" with "Verifica", in the
// same run or after a restart, and never makes a second payment.

namespace trainer_plan_purchase_test {

using testsupport::Pending;
using testsupport::start;
using testsupport::waitUntil;
using testsupport::waitUntilAdvancing;

// The POST that makes a checkout goes to this path, while the member's plans are read with a GET
// from the shorter one. The tests count the two apart to tell a purchase asked for again from one
// that was merely checked.
const QString kCheckout = QStringLiteral("/api/client/trainer-subscriptions/checkout");
const QString kSubscriptions = QStringLiteral("/api/client/trainer-subscriptions");
const QString kPost = QStringLiteral("POST");
const QString kGet = QStringLiteral("GET");

// The fixture below it gives the purchase started by buy(), its result, the addresses opened and a
// session that can be restarted. Added here are short questions about the dialog shown, the
// backend's checkouts and the purchases kept on the device.
class TrainerPlanPurchaseTest : public testsupport::TrainerPlanPurchaseFixture {
protected:
    // Moves the test clock while it waits, since the outcome shown can depend on the timed check
    // of the payment.
    bool modalIs(const QString& title) {
        return waitUntilAdvancing(clock, [&] { return modalTitle() == title; }, 500);
    }
    // Gives an empty text when the button is not shown, so that a comparison with "Verifica" fails
    // with a message and no null pointer is used.
    QString retryLabel() const {
        auto* b = shown<AppActionButton>(QStringLiteral("purchaseResultRetry"));
        return b ? b->label() : QString();
    }
    // Counts the checkouts made for the plan, paid or not. The payments are counted apart by
    // payments(), because one checkout alone does not say that it was paid just once.
    int sessions(const QString& offering) {
        int n = 0;
        for (const fake::PlanCheckoutSession& s : fake::planCheckouts(backend.gym()))
            if (s.offeringId == offering) ++n;
        return n;
    }
    // Read from the container at each call and not kept, so that after a restart the checks see
    // the store of the new session, filled from the disk.
    MoneyIntentStore& intents() { return *c().read(moneyIntentsProvider); }
};

// While the checkout is asked for, nothing closes the overlay: no "Annulla",
// no Escape, no tap outside; "Annulla" comes with the page in the browser.
TEST_F(TrainerPlanPurchaseTest, WhileTheCheckoutIsAskedForNothingClosesTheOverlay) {
    // Keeps the checkout request unanswered, which holds the overlay in its first stage, before
    // there is a page to open.
    backend.setAnswersHeld(true, kCheckout);
    buy(QStringLiteral("off-marco-1"));
    ASSERT_TRUE(waitUntil([&] { return backend.heldCount(kCheckout) == 1; }));
    ASSERT_TRUE(shown<QWidget>(QStringLiteral("purchaseProcessingOverlay")));
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("purchaseOverlayCancel"))) << "no way out while the request runs";
    QTest::keyClick(window.get(), Qt::Key_Escape);
    // A point close to the window's corner, away from the overlay's content, so this is the tap
    // outside.
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, QPoint(4, 4));
    settle();
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("purchaseProcessingOverlay")));
    EXPECT_FALSE(result.done);
    backend.setAnswersHeld(false, kCheckout);
    backend.releaseHeld(kCheckout);
    ASSERT_TRUE(waitUntil([&] { return opened.size() == 1; }));
    ASSERT_TRUE(waitShown<QWidget>(QStringLiteral("purchaseOverlayCancel")));
    press(QStringLiteral("purchaseOverlayCancel"));
    // Leaving by "Annulla" ends the call, yet the checkout page stays open in the browser and can
    // still be paid. So the purchase has to remain pending with its key after the result is done.
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return result.done; }, 500));
    EXPECT_TRUE(purchase_flow::purchasePending(intents(), trainer_plan_purchase::intentOf(QStringLiteral("off-marco-1"))))
        << "the page may still be paid: kept to be verified";
}

// A plan seen running among the member's plans was paid: a purchase of it
// left not confirmed ("Annulla" on the open page, paid there afterwards) ends
// with its key when the list is read, and a restart reads it back ended.
TEST_F(TrainerPlanPurchaseTest, APlanSeenRunningEndsItsPurchaseLeftNotConfirmed) {
    const QString offering = QStringLiteral("off-marco-2");
    const QString intent = trainer_plan_purchase::intentOf(offering);
    buy(offering);
    ASSERT_TRUE(waitUntil([&] { return opened.size() == 1; }));
    ASSERT_TRUE(waitShown<QWidget>(QStringLiteral("purchaseOverlayCancel")));
    press(QStringLiteral("purchaseOverlayCancel"));
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return result.done; }, 500));
    // Paid only after the purchase was left, so the flow is no longer there to see it. The plan
    // now runs on the backend while the device still holds the purchase as pending.
    EXPECT_EQ(fake::payPlanCheckoutPage(opened.first()), 200);
    session->restart();
    session->settled();
    ASSERT_TRUE(purchase_flow::purchasePending(intents(), intent)) << "read back from the disk, still pending";

    // The assertions inside newWindow() end only that function. The macro makes the test stop too
    // when one of them fails.
    ASSERT_NO_FATAL_FAILURE(newWindow());
    // Taken before the rows are made, because showing them is what reads the list; the wait then
    // asks for one read more than this.
    const int reads = backend.count(kGet, kSubscriptions);
    auto* rows = new TrainerSubscriptionRows(c(), window.get());
    rows->show();
    ASSERT_TRUE(waitUntil([&] { return backend.count(kGet, kSubscriptions) > reads; }));
    // The purchase has to be gone from the store altogether, not just be no longer pending.
    // Nothing was pressed for it: reading the list with the running plan was enough.
    ASSERT_TRUE(waitUntil([&] { return !intents().contains(intent); })) << "the plan runs: its purchase ends";
    // The second restart drops what was in memory. A purchase ended there only would come back
    // from the disk as pending.
    session->restart();
    session->settled();
    EXPECT_FALSE(intents().contains(intent)) << "ended on the disk too";
    EXPECT_EQ(backend.count(kPost, kCheckout), 1);
    EXPECT_EQ(payments(offering), 1);
}

// What happened to the open checkout before the purchase is opened again: paid, not paid, or not
// paid with the read of the plans failing at first, so that the app cannot tell.
enum class Then { paid, notPaid, unknown };
struct ResumeCase {
    // Used as the name of the case and as its text in failure messages, so it has to be unique and
    // made of letters and digits.
    const char* what;
    bool restart;
    Then then;
};

// GoogleTest finds this by the type of the argument and prints the case by its name, where it
// would otherwise show the bytes of the struct.
void PrintTo(const ResumeCase& c, std::ostream* os) { *os << c.what; }

class TrainerPlanResumeTest : public TrainerPlanPurchaseTest, public ::testing::WithParamInterface<ResumeCase> {};

// The checkout opened in the browser and the window went before the payment
// was seen; the purchase is opened again, in the same run or after a restart.
TEST_P(TrainerPlanResumeTest, AReopenedOrRestartedPurchaseIsVerifiedAndNeverPaidTwice) {
    const ResumeCase& kase = GetParam();
    const QString offering = QStringLiteral("off-marco-2");
    const QString intent = trainer_plan_purchase::intentOf(offering);
    buy(offering);
    ASSERT_TRUE(waitUntil([&] { return opened.size() == 1; }));
    // The address is kept to be compared later: when the purchase goes on, this same page has to
    // open, not a new one.
    const QString page = opened.first();
    ASSERT_EQ(backend.count(kPost, kCheckout), 1);
    const QString key = backend.requests(kPost, kCheckout).last().jsonObject().value("idempotency_key").toString();
    ASSERT_FALSE(key.isEmpty()) << "the purchase carries its key";
    // Paid on the backend right before the window closes, with no wait that moves the clock in
    // between, so the app has not seen the payment when it goes.
    if (kase.then == Then::paid) { EXPECT_EQ(fake::payPlanCheckoutPage(page), 200); }
    closeWindow();
    ASSERT_TRUE(waitUntil([&] { return result.done; }));
    // False in the paid case too: the result tells what the app saw before the window went, not
    // what happened on the checkout page.
    EXPECT_EQ(result.value, false);
    if (kase.restart) {
        session->restart();
        session->settled();
    }
    EXPECT_TRUE(purchase_flow::purchasePending(intents(), intent)) << "kept with its key";
    ASSERT_TRUE(intents().find(intent));
    EXPECT_EQ(intents().find(intent)->key, key);

    // Opened again: nothing is sent before "Verifica".
    ASSERT_NO_FATAL_FAILURE(newWindow());
    // Set before the purchase is opened again, and without a number, so that each read of the
    // plans fails until the scripts are cleared.
    if (kase.then == Then::unknown) backend.script(kGet, kSubscriptions, fake::Reply::detail(502, QStringLiteral("Bad Gateway")));
    buy(offering);
    ASSERT_TRUE(modalIs(QStringLiteral("Esito non confermato")));
    EXPECT_EQ(retryLabel(), QStringLiteral("Verifica"));
    // Making a checkout before the state of the first one is known could let the person pay twice.
    // Opening the purchase again therefore sends no POST and opens no page.
    EXPECT_EQ(backend.count(kPost, kCheckout), 1) << "no checkout before the first one is known";
    EXPECT_EQ(opened.size(), 1);
    press(QStringLiteral("purchaseResultRetry"));
    if (kase.then == Then::unknown) {
        // The read fails: still not known, still nothing sent.
        ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return backend.count(kGet, kSubscriptions) >= 3 && modalTitle() == QLatin1String("Esito non confermato"); }, 500));
        EXPECT_EQ(retryLabel(), QStringLiteral("Verifica"));
        EXPECT_EQ(backend.count(kPost, kCheckout), 1);
        EXPECT_TRUE(purchase_flow::purchasePending(intents(), intent));
        // With the scripts gone the plans can be read again, and from here the unknown case goes
        // on like the one that was not paid.
        backend.clearScripts();
        press(QStringLiteral("purchaseResultRetry"));
    }
    // In the paid case this part is skipped: the read finds the plan running, and no page is
    // opened a second time.
    if (kase.then != Then::paid) {
        // Not paid: the key is looked up and the checkout it made opens again, which is paid now.
        ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return opened.size() == 2; }, 500));
        EXPECT_EQ(opened.last(), page) << "the first checkout, not a second one";
        EXPECT_EQ(fake::payPlanCheckoutPage(page), 200);
    }
    ASSERT_TRUE(modalIs(QStringLiteral("Iscrizione attiva!")));
    // One POST in each of the cases, where the lost answer in the test further up needed two.
    // There the app had never received the checkout; here it was answered and opened before the
    // window went.
    const QList<fake::RecordedRequest> sent = backend.requests(kPost, kCheckout);
    EXPECT_EQ(sent.size(), 1) << "read back or looked up by its key, never asked for again";
    for (const fake::RecordedRequest& r : sent) EXPECT_EQ(r.jsonObject().value("idempotency_key").toString(), key);
    EXPECT_EQ(backend.appliedKeys(kPost, kCheckout), 1);
    EXPECT_EQ(sessions(offering), 1) << "one checkout for the purchase";
    EXPECT_EQ(payments(offering), 1) << "paid once";
    EXPECT_FALSE(intents().contains(intent)) << "settled: the key ends";
    // The result comes only when the success dialog is left, so it is still open at this point
    // although the payment is settled and the key has ended.
    press(QStringLiteral("purchaseSuccessButton"));
    ASSERT_TRUE(waitUntil([&] { return result.done; }));
    EXPECT_EQ(result.value, true);
}

// The three outcomes, each once in the same run and once after a restart: six cases.
INSTANTIATE_TEST_SUITE_P(ReopenedOrRestarted, TrainerPlanResumeTest,
                         ::testing::Values(ResumeCase{"ReopenedPaid", false, Then::paid}, ResumeCase{"ReopenedNotPaid", false, Then::notPaid},
                                           ResumeCase{"ReopenedUnknown", false, Then::unknown},
                                           ResumeCase{"RestartPaid", true, Then::paid}, ResumeCase{"RestartNotPaid", true, Then::notPaid},
                                           ResumeCase{"RestartUnknown", true, Then::unknown}),
                         [](const ::testing::TestParamInfo<ResumeCase>& info) { return std::string(info.param.what); });

}  // namespace trainer_plan_purchase_test

// A read of the showcased mentions that fails says why in the tab, in words
// a person can act on (a time-out, a server out of reach, or the tab's own
// sentence), with "Riprova" that reads them again.
TEST_F(UserProfileTest, AFailedReadOfTheMentionsSaysWhyAndRiprovaReadsAgain) {
    ASSERT_TRUE(signInTo(QStringLiteral("demo.client"), QStringLiteral("/home")));
    // The sentence passed in is the tab's own one, for failures that have no better explanation.
    // Each case brings the reply to give and the text that has to be shown for it.
    const QList<testsupport::ReadFailure> cases = testsupport::readFailures(QStringLiteral("Impossibile caricare le menzioni"));
    const QString id = QStringLiteral("g1-m2");
    const QString mentions = QStringLiteral("/api/community/users/g1-m2/showcased-mentions");
    for (const testsupport::ReadFailure& one : cases) {
        SCOPED_TRACE(one.name);
        // Shared because the handler copies what it captures: with a plain bool it would keep its
        // own true for good. Through the pointer, setting it to false lets the next read pass.
        auto failing = std::make_shared<bool>(true);
        const fake::Reply reply = one.reply;
        backend.setHandler([=](const fake::RecordedRequest& r) -> std::optional<fake::Reply> {
            // Gives this case's failure to the reads of the mentions only; an empty result leaves
            // the other requests to the backend's own answer.
            if (*failing && r.path == mentions) return reply;
            return std::nullopt;
        });
        // Requests add up over the rounds of the loop, so each round counts from its own start.
        const int before = backend.count(kUpGet, mentions);
        UserProfileScreen* page = openPage(QStringLiteral("/user/") + id, id);
        ASSERT_TRUE(page);
        ASSERT_TRUE(backend.waitForRequests(kUpGet, mentions, before + 1));
        // The mentions were asked for before this tab was opened: the wait above ends while the
        // page is still on its first view. Opening the tab shows how that read went.
        page->setTab(2);
        // Moves the clock while waiting, because a read that times out fails only once its time
        // has passed.
        ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return page->mentionsFailed(); }));
        settle();
        EXPECT_EQ(shownText(QStringLiteral("userProfileMentionsError")), one.text);
        EXPECT_FALSE(visible<QLabel>(QStringLiteral("userProfileEmpty"))) << "not \"Nessuna menzione\"";
        auto* retry = visible<QWidget>(QStringLiteral("userProfileMentionsRetry"));
        ASSERT_TRUE(retry) << "a failed read offers Riprova";
        *failing = false;
        // Taken after the failing was switched off and before the click, so that the one request
        // more is the retry's.
        const int reads = backend.count(kUpGet, mentions);
        click(retry);
        ASSERT_TRUE(backend.waitForRequests(kUpGet, mentions, reads + 1)) << "Riprova reads the mentions again";
        ASSERT_TRUE(waitUntil([&] { return !page->mentionsFailed(); }));
        settle();
        EXPECT_FALSE(visible<QWidget>(QStringLiteral("userProfileMentionsError")));
        backend.setHandler({});
        // Leaves the page before the next round. Otherwise the next openPage would go to the route
        // that is already shown, and a page that is kept would not read the mentions anew.
        app->router()->go(QStringLiteral("/home"));
        settle();
    }
}
