// The community screen in the real program against the fake backend's demo
// community: the client's gym feed with its showcase, likes, saves, event
// participation, banner links and a shared workout saved to the library;
// the owner's banner menu and the deletion of a gym post (and its
// refusals); the refresh control, the new-posts pill, the requests other
// screens leave, and the own profile of a professional. With
// MOVARA_SCREENSHOT_DIR set it keeps pictures (scripts/screenshot-community;
// MOVARA_SCREENSHOT_LOOK=light, MOVARA_SCREENSHOT_SIZE=900x700).

#include "screens/community/community_app_fixture.h"
#include "gym_app.h"

#include "config/app_theme.h"
#include "config/client_colors.h"
#include "core/prefs.h"
#include "core/router.h"
#include "models/community_posts.h"
#include "providers/auth_provider.h"
#include "providers/client_service_provider.h"
#include "providers/community_providers.h"
#include "services/client_service.h"
#include "services/post_view_tracker.h"
#include "providers/intent_providers.h"
#include "providers/overlay_intents.h"
#include "providers/refresh_providers.h"
#include "screens/community/community_screen.h"
#include "screens/community/discover_tab.h"
#include "screens/community/feed_tab.h"
#include "support/fake_gym.h"
#include "support/fake_hosted_db.h"
#include "support/program_theme.h"
#include "support/session_test.h"
#include "support/test_util.h"
#include "widgets/app_button.h"
#include "widgets/app_toast.h"
#include "widgets/chat/chat_forward_picker.h"
#include "widgets/community/event_card.h"
#include "widgets/community/pinned_showcase.h"
#include "widgets/community/post_card.h"
#include "widgets/community/rich_post_text.h"
#include "widgets/app_routes.h"
#include "widgets/community/source_preview_card.h"
#include "widgets/onboarding/onboarding_tour.h"
#include "widgets/overlay_host.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QRegularExpression>
#include <QContextMenuEvent>
#include <QJsonArray>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>

using testsupport::waitUntil;
using testsupport::waitUntilAdvancing;

namespace {

const QString kCsGet = QStringLiteral("GET");
const QString kCsPost = QStringLiteral("POST");

class CommunityScreenTest : public testsupport::CommunityAppTest {};

}  // namespace

TEST_F(CommunityScreenTest, TheClientsGymFeedOpensWithTheShowcaseAndItsBannersLeadOn) {
    ASSERT_TRUE(signInTo(QStringLiteral("demo.client"), QStringLiteral("/home")));
    ASSERT_TRUE(openCommunity(QStringLiteral("/community")));
    FeedTab* local = feed();
    EXPECT_TRUE(local->showcaseVisible());
    PinnedShowcase* showcase = local->showcase();
    ASSERT_TRUE(showcase);
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return showcase->findChild<QLabel*>(QStringLiteral("showcaseGymName")); }));
    EXPECT_EQ(showcase->findChild<QLabel*>(QStringLiteral("showcaseGymName"))->text(), QStringLiteral("Movara Fitness Milano"));
    EXPECT_EQ(showcase->findChild<QLabel*>(QStringLiteral("showcaseGymMeta"))->text(), QStringLiteral("284 membri · Milano"));
    EXPECT_TRUE(showcase->tiles().isEmpty()) << "only the chips until one is chosen";
    // The first post under the showcase is a pinned banner with its strip.
    PostCard* first = local->cards().first();
    EXPECT_TRUE(first->findChild<QWidget*>(QStringLiteral("postPinnedStrip")));
    keep(QStringLiteral("client-gym-feed"));

    // "Eventi": the open day and the clinic; a tile leads to the event sheet.
    showcase->choose(community_rules::PinnedCategory::event);
    settle();
    ASSERT_EQ(showcase->tiles().size(), 2);
    keep(QStringLiteral("client-showcase-events"));
    const auto tileOf = [&](const char* id) -> QWidget* {
        for (QWidget* tile : showcase->tiles())
            if (tile->property("postId").toString() == QLatin1String(id)) return tile;
        return nullptr;
    };
    click(tileOf("p-106"));  // "movarafit://event/self"
    ASSERT_TRUE(waitUntil([&] { return openSurface(QStringLiteral("EventDetailSheet")) != nullptr; }));
    closeOverlays();
    click(tileOf("p-139"));  // no link: the promotion sheet
    ASSERT_TRUE(waitUntil([&] { return visible<QWidget>(QStringLiteral("promoDetailSheet")) != nullptr; }));
    closeOverlays();
    // "Promo": the friend's promotion books its offer; the redeemed one says so.
    showcase->choose(community_rules::PinnedCategory::promo);
    settle();
    ASSERT_EQ(showcase->tiles().size(), 5);
    QStringList details;
    for (QWidget* tile : showcase->tiles())
        if (auto* d = tile->findChild<QLabel*>(QStringLiteral("showcaseTileDetail"))) details << d->text();
    // Ends in 20 h (a little less by now: the test's time moved while the feed loaded).
    EXPECT_EQ(details.filter(QRegularExpression(QStringLiteral("^Scade fra (19h [0-5]?[0-9]|20h 0)min$"))).size(), 1)
        << details.join('|').toStdString();
    EXPECT_TRUE(details.contains(QStringLiteral("Già riscattata ✓")));
    keep(QStringLiteral("client-showcase-promo"));
    click(tileOf("p-130"));  // "movarafit://offer/of-21/book"
    // The booking with the offer: a dialog on wide windows, a page on narrower ones.
    ASSERT_TRUE(waitUntil([&] { return visible<QWidget>(QStringLiteral("bookingDialog")) || visible<QWidget>(QStringLiteral("bookingPage")); }));
    if (QWidget* page = visible<QWidget>(QStringLiteral("bookingPage"))) popRoute(page);
    closeOverlays();
    ASSERT_TRUE(waitUntil([&] { return !visible<QWidget>(QStringLiteral("bookingDialog")) && !visible<QWidget>(QStringLiteral("bookingPage")); }));
    // "News" with nothing in it says so; choosing it again hides the tiles.
    showcase->choose(community_rules::PinnedCategory::news);
    settle();
    EXPECT_EQ(showcase->tiles().size(), 1);
    showcase->choose(community_rules::PinnedCategory::news);
    EXPECT_TRUE(showcase->tiles().isEmpty());
}

TEST_F(CommunityScreenTest, TheClientLikesSavesJoinsAndSavesASharedWorkout) {
    ASSERT_TRUE(signInTo(QStringLiteral("demo.client"), QStringLiteral("/home")));
    ASSERT_TRUE(openCommunity(QStringLiteral("/community")));
    // Like: at once, then the request.
    PostCard* squat = card(QStringLiteral("p-102"));
    ASSERT_TRUE(squat);
    reveal(squat);
    const int likes = squat->likeButton()->count().value_or(0);
    // The lines between the cards, as the list is laid out before the like.
    QList<QPointer<QWidget>> lines;
    for (QWidget* w : squat->parentWidget()->findChildren<QWidget*>(QStringLiteral("feedSeparator"), Qt::FindDirectChildrenOnly))
        lines.append(w);
    ASSERT_FALSE(lines.isEmpty());
    // The list scrolled so the card sits below the top: the like and the save keep that place.
    QScrollBar* bar = feed()->scrollArea()->verticalScrollBar();
    bar->setValue(squat->mapTo(feed()->scrollArea()->widget(), QPoint(0, 0)).y() - 40);
    settle();
    const int scrolled = bar->value();
    ASSERT_GT(scrolled, 0);
    click(squat->likeButton());
    EXPECT_TRUE(squat->likeButton()->isOn());
    EXPECT_EQ(squat->likeButton()->count(), likes + 1);
    ASSERT_TRUE(backend.waitForRequests(kCsPost, QStringLiteral("/api/community/posts/p-102/like")));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(card(QStringLiteral("p-102")), squat);
    for (const QPointer<QWidget>& line : lines) EXPECT_TRUE(line) << "the like changed its card in place, not the list";
    EXPECT_EQ(bar->value(), scrolled) << "the like kept the list's scroll position";
    EXPECT_EQ(lastBody(QStringLiteral("/api/community/posts/p-102/like")), (QJsonObject{{"liked", true}}));
    keep(QStringLiteral("client-liked"));
    // Its mention of the trainer opens his profile page.
    auto* text = squat->findChild<RichPostText*>(QStringLiteral("richPostText"));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->linkCount(), 3);
    text->activate(QStringLiteral("mention:marco_pt"));
    ASSERT_TRUE(waitUntil([&] { return openSurface(QStringLiteral("UserProfileScreen")) != nullptr; }));
    popRoute(openSurface(QStringLiteral("UserProfileScreen")));
    ASSERT_TRUE(waitUntil([&] { return openSurface(QStringLiteral("UserProfileScreen")) == nullptr; }));
    // Save: the notice at once, then the request.
    click(squat->saveButton());
    EXPECT_EQ(toastText(), QStringLiteral("Post salvato"));
    ASSERT_TRUE(backend.waitForRequests(kCsPost, QStringLiteral("/api/community/posts/p-102/save")));
    ASSERT_TRUE(waitUntil([&] { return squat->saveButton()->isOn(); }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(card(QStringLiteral("p-102")), squat);
    for (const QPointer<QWidget>& line : lines) EXPECT_TRUE(line) << "the save changed its card in place, not the list";
    EXPECT_EQ(bar->value(), scrolled) << "the save kept the list's scroll position";
    // A save the server refuses is put back and said.
    PostCard* tech = card(QStringLiteral("p-103"));
    ASSERT_TRUE(tech && tech->saveButton()->isOn()) << "saved in the demo";
    backend.script(QStringLiteral("DELETE"), QStringLiteral("/api/community/posts/p-103/save"),
                   fake::Reply::detail(500, QStringLiteral("Errore")), 1);
    click(tech->saveButton());
    ASSERT_TRUE(waitUntil([&] { return toastText() == QStringLiteral("Salvataggio non riuscito"); }));
    EXPECT_TRUE(tech->saveButton()->isOn());

    // Share: the chats to send it to, with "Condividi" leading to the share targets; a copy is recorded as such.
    const auto picker = [&] { return visible<ForwardPickerSheet>(QStringLiteral("forwardPicker")); };
    click(squat->shareButton());
    ASSERT_TRUE(waitUntil([&] { return picker() != nullptr && picker()->actionsRow() != nullptr; }));
    keep(QStringLiteral("client-share-chooser"));
    picker()->chooseAction(QStringLiteral("share"));
    ASSERT_TRUE(waitUntil([&] { return visible<QWidget>(QStringLiteral("shareCopy")) != nullptr; }));
    static_cast<KitPressable*>(visible<QWidget>(QStringLiteral("shareCopy")))->activate();
    ASSERT_TRUE(backend.waitForRequests(kCsPost, QStringLiteral("/api/community/posts/p-102/share")));
    EXPECT_EQ(lastBody(QStringLiteral("/api/community/posts/p-102/share")), (QJsonObject{{"channel", "copy_link"}}));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("https://movara.app/p/p-102"));
    // Picking a chat sends the post there as a card message.
    click(squat->shareButton());
    ASSERT_TRUE(waitUntil([&] { return picker() != nullptr && !picker()->targets().isEmpty(); }));
    picker()->toggle(ForwardPickerSheet::targetKey(picker()->targets().first()));
    picker()->send();
    ASSERT_TRUE(backend.waitForRequests(kCsPost, QStringLiteral("/api/messages/send")));
    const QJsonObject sent = lastBody(QStringLiteral("/api/messages/send"));
    EXPECT_EQ(sent.value(QLatin1String("media_type")).toString(), QStringLiteral("post"));
    EXPECT_EQ(sent.value(QLatin1String("file_url")).toString(), QStringLiteral("kalvo://post/p-102"));
    ASSERT_TRUE(waitUntil([&] { return toastText() == QStringLiteral("Inviato"); }));
    closeOverlays();

    // Pull to refresh: the showcase and page 1 again, the list back at its top.
    const int pinnedReads = backend.count(kCsGet, QStringLiteral("/api/community/pinned"));
    const int generation = c().read(communityFeedProvider(QStringLiteral("local"))).refreshGeneration;
    testsupport::run(feed()->refresh());
    EXPECT_EQ(c().read(communityFeedProvider(QStringLiteral("local"))).refreshGeneration, generation + 1);
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return backend.count(kCsGet, QStringLiteral("/api/community/pinned")) > pinnedReads; }));
    ASSERT_TRUE(waitUntil([&] { return feed()->scrollArea()->verticalScrollBar()->value() == 0; }));

    // Join the open day: the confirmation, closed by a click.
    PostCard* openDay = card(QStringLiteral("p-106"));
    ASSERT_TRUE(openDay && openDay->eventCard());
    reveal(openDay);
    EXPECT_EQ(openDay->eventCard()->buttonLabel(), QStringLiteral("Partecipa"));
    EXPECT_EQ(openDay->eventCard()->participantText(), QStringLiteral("23/40 partecipanti"));
    openDay->eventCard()->findChild<KitPressable*>(QStringLiteral("participateButton"))->activate();
    ASSERT_TRUE(waitUntil([&] { return visible<QWidget>(QStringLiteral("eventConfirmation")) != nullptr; }));
    EXPECT_EQ(visible<QLabel>(QStringLiteral("eventConfirmationTitle"))->text(), QStringLiteral("Open day Movara"));
    EXPECT_EQ(lastBody(QStringLiteral("/api/community/posts/p-106/participate")), (QJsonObject{{"participating", true}}));
    keep(QStringLiteral("client-joined"));
    click(visible<QWidget>(QStringLiteral("eventConfirmation")));
    ASSERT_TRUE(waitUntil([&] { return visible<QWidget>(QStringLiteral("eventConfirmation")) == nullptr; }));
    EXPECT_EQ(openDay->eventCard()->buttonLabel(), QStringLiteral("Partecipo"));
    EXPECT_EQ(openDay->eventCard()->participantText(), QStringLiteral("24/40 partecipanti"));
    // The full workshop offers nothing to join.
    PostCard* workshop = card(QStringLiteral("p-132"));
    ASSERT_TRUE(workshop && workshop->eventCard());
    EXPECT_EQ(workshop->eventCard()->buttonLabel(), QStringLiteral("Completo"));
    EXPECT_FALSE(workshop->eventCard()->buttonActive());

    // The trainer's workout: saved with one request without a body, then in the library.
    PostCard* fullBody = card(QStringLiteral("p-134"));
    ASSERT_TRUE(fullBody);
    reveal(fullBody);
    auto* plan = fullBody->findChild<SourcePreviewCard*>(QStringLiteral("sourcePreviewCard"));
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->shownText(), QStringLiteral("Full body 45'  ·  5 esercizi · 45 min"));
    QTest::mouseClick(plan, Qt::LeftButton, {}, QPoint(plan->width() - 12, plan->height() / 2));
    ASSERT_TRUE(backend.waitForRequests(kCsPost, QStringLiteral("/api/community/posts/p-134/save-to-my-plans")));
    EXPECT_TRUE(backend.requests(kCsPost, QStringLiteral("/api/community/posts/p-134/save-to-my-plans")).last().body.isEmpty());
    ASSERT_TRUE(waitUntil([&] { return plan->saved(); }));
    EXPECT_EQ(toastText(), QStringLiteral("Workout salvato nei tuoi piani"));
    keep(QStringLiteral("client-workout-saved"));
    // A second tap sends nothing.
    QTest::mouseClick(plan, Qt::LeftButton, {}, QPoint(plan->width() - 12, plan->height() / 2));
    EXPECT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_EQ(backend.count(kCsPost, QStringLiteral("/api/community/posts/p-134/save-to-my-plans")), 1);
    const QJsonObject library = testsupport::run(c().read(clientServiceProvider)->getClientWorkouts());
    QStringList titles;
    for (const QJsonValue& w : library.value("workouts").toArray()) titles << w.toObject().value("title").toString();
    EXPECT_TRUE(titles.contains(QStringLiteral("Full body 45'")));
    // Views of others' posts half on screen were recorded for the feed.
    c().read(postViewTrackerProvider)->flush();
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return backend.count(kCsPost, QStringLiteral("/api/community/posts/views")) >= 1; }));
    QStringList viewed;
    for (const fake::RecordedRequest& r : backend.requests(kCsPost, QStringLiteral("/api/community/posts/views")))
        for (const QJsonValue& e : r.jsonObject().value("events").toArray()) viewed << e.toObject().value("post_id").toString();
    EXPECT_TRUE(viewed.contains(QStringLiteral("p-101")));
    EXPECT_FALSE(viewed.contains(QStringLiteral("p-102"))) << "the client's own post is not a view";
}

TEST_F(CommunityScreenTest, TheOwnerUnpinsABannerAndDeletesAGymPostOrLearnsWhyNot) {
    ASSERT_TRUE(signInTo(QStringLiteral("demo.owner"), QStringLiteral("/owner")));
    ASSERT_TRUE(openCommunity(QStringLiteral("/owner/community")));
    FeedTab* local = feed();
    PinnedShowcase* showcase = local->showcase();
    ASSERT_TRUE(showcase);
    showcase->choose(community_rules::PinnedCategory::all);
    settle();
    QWidget* tile = nullptr;
    for (QWidget* t : showcase->tiles())
        if (t->property("postId").toString() == QLatin1String("p-101")) tile = t;
    ASSERT_TRUE(tile);
    // A secondary click: the owner's menu with the three entries.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, tile->rect().center(), tile->mapToGlobal(tile->rect().center()));
    QCoreApplication::sendEvent(tile, &menu);
    ASSERT_TRUE(waitUntil([&] {
        for (QLabel* l : app->findChildren<QLabel*>())
            if (l->isVisible() && l->text() == QStringLiteral("Rimuovi dall'evidenza")) return true;
        return false;
    }));
    keep(QStringLiteral("owner-banner-menu"));
    QLabel* unpin = nullptr;
    for (QLabel* l : app->findChildren<QLabel*>())
        if (l->isVisible() && l->text() == QStringLiteral("Rimuovi dall'evidenza")) unpin = l;
    click(unpin->parentWidget());
    ASSERT_TRUE(backend.waitForRequests(kCsPost, QStringLiteral("/api/community/posts/p-101/pin")));
    EXPECT_TRUE(backend.requests(kCsPost, QStringLiteral("/api/community/posts/p-101/pin")).last().body.isEmpty());
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] {
        for (QWidget* t : showcase->tiles())
            if (t->property("postId").toString() == QLatin1String("p-101")) return false;
        return !showcase->tiles().isEmpty();
    })) << "the showcase reloaded without the banner";

    // A gym post: the owner may manage it; deleting asks first.
    PostCard* hours = card(QStringLiteral("p-112"));
    ASSERT_TRUE(hours && hours->moreButton());
    const int revision = c().read(communityPostsRevisionProvider);
    // A refusal with its reason keeps the post; a server error says to try again.
    backend.script(QStringLiteral("DELETE"), QStringLiteral("/api/community/posts/p-112"),
                   fake::Reply::detail(403, QStringLiteral("Post protetto dalla palestra")), 1);
    testsupport::run(local->deletePost(QStringLiteral("p-112")));
    EXPECT_EQ(toastText(), QStringLiteral("Post protetto dalla palestra"));
    EXPECT_TRUE(local->cardOf(QStringLiteral("p-112")));
    backend.script(QStringLiteral("DELETE"), QStringLiteral("/api/community/posts/p-112"),
                   fake::Reply::detail(500, QStringLiteral("")), 1);
    testsupport::run(local->deletePost(QStringLiteral("p-112")));
    EXPECT_EQ(toastText(), QStringLiteral("Impossibile eliminare il post. Riprova."));
    EXPECT_TRUE(local->cardOf(QStringLiteral("p-112")));
    reveal(hours);
    click(hours->moreButton());
    QLabel* remove = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (QLabel* l : app->findChildren<QLabel*>())
            if (l->isVisible() && l->text() == QStringLiteral("Elimina post")) remove = l;
        return remove != nullptr;
    }));
    keep(QStringLiteral("owner-post-menu"));
    click(remove->parentWidget());
    AppActionButton* confirm = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (AppActionButton* b : app->findChildren<AppActionButton*>())
            if (b->isVisible() && b->label() == QStringLiteral("Elimina")) confirm = b;
        return confirm != nullptr;
    }));
    keep(QStringLiteral("owner-delete-confirm"));
    confirm->activate();
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("DELETE"), QStringLiteral("/api/community/posts/p-112"), 3));
    ASSERT_TRUE(waitUntil([&] { return local->cardOf(QStringLiteral("p-112")) == nullptr; }));
    EXPECT_EQ(c().read(communityPostsRevisionProvider), revision + 1);
    // A member's post is not the owner's to manage.
    PostCard* members = card(QStringLiteral("p-104"));
    ASSERT_TRUE(members);
    EXPECT_EQ(members->moreButton(), nullptr);
}

TEST_F(CommunityScreenTest, RefreshNewPostsPillRequestsAndTheOwnProfileOfAProfessional) {
    ASSERT_TRUE(signInTo(QStringLiteral("demo.trainer"), QStringLiteral("/trainer")));
    ASSERT_TRUE(openCommunity(QStringLiteral("/trainer/community")));
    CommunityScreen* s = screen();
    EXPECT_TRUE(s->refreshControlShown()) << "a wide window has the control";
    // Two clicks while the first refresh runs: one refresh, one toast.
    backend.setAnswersHeld(true, QStringLiteral("/api/community/feed"));
    const int reads = backend.count(kCsGet, QStringLiteral("/api/community/feed"));
    auto* refresh = visible<QWidget>(QStringLiteral("communityRefresh"));
    click(refresh);
    click(refresh);
    ASSERT_TRUE(waitUntil([&] { return backend.heldCount(QStringLiteral("/api/community/feed")) == 2; }));
    backend.setAnswersHeld(false, QStringLiteral("/api/community/feed"));
    backend.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return !s->refreshing(); }));
    EXPECT_EQ(backend.count(kCsGet, QStringLiteral("/api/community/feed")), reads + 2) << "one load per feed";
    EXPECT_EQ(toastText(), QStringLiteral("Community aggiornata"));
    // The global feed fails: the failure toast.
    backend.script(kCsGet, QStringLiteral("/api/community/feed"), fake::Reply::json(QJsonObject{{"posts", QJsonArray()}}), 1);
    backend.script(kCsGet, QStringLiteral("/api/community/feed"), fake::Reply::detail(503, QStringLiteral("Giù")), 1);
    testsupport::run(s->refreshCommunity());
    EXPECT_EQ(toastText(), QStringLiteral("Aggiornamento non riuscito — controlla la connessione"));

    // A new post of the gym on the channel: the pill; its tap reloads page 1.
    testsupport::run(c().notifier(communityFeedProvider(QStringLiteral("local"))).loadFeed(true));
    settle();
    session->hostedDb->fakeClient()->deliver(QStringLiteral("feed-posts:local"), QStringLiteral("INSERT"),
                                             QStringLiteral("community_posts"),
                                             QJsonObject{{"id", "live-1"}, {"post_type", "text"}, {"gym_id", "g1"}});
    ASSERT_TRUE(waitUntil([&] { return feed()->newPostsPill()->isVisible(); }));
    auto* pillText = feed()->newPostsPill()->findChild<QLabel*>(QStringLiteral("newPostsText"));
    EXPECT_EQ(pillText->text(), QStringLiteral("1 nuovo post"));
    keep(QStringLiteral("trainer-new-posts-pill"));
    const int before = backend.count(kCsGet, QStringLiteral("/api/community/feed"));
    click(feed()->newPostsPill());
    ASSERT_TRUE(waitUntil([&] { return backend.count(kCsGet, QStringLiteral("/api/community/feed")) == before + 1; }));
    ASSERT_TRUE(waitUntil([&] { return !feed()->newPostsPill()->isVisible(); }));

    // Requests left by other screens: the global tab, then a member's profile over the tabs.
    c().notifier(pendingCommunityTabProvider).set(2);
    ASSERT_TRUE(waitUntil([&] { return s->currentTab() == 2; }));
    EXPECT_EQ(s->activeScope(), QStringLiteral("global"));
    c().notifier(pendingCommunityProfileProvider).set(std::make_pair(QStringLiteral("user"), QStringLiteral("g1-m1")));
    ASSERT_TRUE(waitUntil([&] { return s->openProfileRecord().has_value(); }));
    EXPECT_TRUE(c().read(communityProfileOpenProvider));
    EXPECT_TRUE(openSurface(QStringLiteral("UserProfileScreen")) || visible<QWidget>(QStringLiteral("user-g1-m1")));
    s->closeProfile();
    EXPECT_FALSE(c().read(communityProfileOpenProvider));
    // A swipe past the first tab: 4 px events do nothing however many, the first of 5 px acts once per drag.
    s->setCurrentTab(0);
    int pastStart = 0, pastEnd = 0;
    s->setSwipeActions([&] { ++pastStart; }, [&] { ++pastEnd; });
    for (int i = 0; i < 10; ++i) s->onPagerOverscroll(-4);
    EXPECT_EQ(pastStart, 0);
    s->onPagerOverscroll(-5);
    s->onPagerOverscroll(-9);
    EXPECT_EQ(pastStart, 1);
    s->onPagerOverscroll(9);
    EXPECT_EQ(pastEnd, 0) << "only from the last tab";
    s->onPagerScrollEnd();
    s->onPagerOverscroll(-6);
    EXPECT_EQ(pastStart, 2) << "the next drag acts again";
    s->setCurrentTab(2);
    s->onPagerScrollEnd();
    s->onPagerOverscroll(6);
    EXPECT_EQ(pastEnd, 1);
    s->setSwipeActions({}, {});
    s->setCurrentTab(0);
    // The refresh control: from 600 px of window width.
    const QSize wide = app->size();
    app->resize(599, 700);
    ASSERT_TRUE(waitUntil([&] { return !s->refreshControlShown(); }));
    app->resize(600, 700);
    ASSERT_TRUE(waitUntil([&] { return s->refreshControlShown(); }));
    app->resize(wide);
    // The trainer's own name: the trainer's profile, not the client's.
    s->openProfile(QStringLiteral("user"), c().read(currentUserProvider)->id);
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return app->router()->location() == QStringLiteral("/trainer/profile"); }));
}

// The feed's own controls from the keyboard: each is a Tab stop, a screen
// reader reads it as a button with its name and a press, and Return or Space
// does what a click does (what reaches the backend is seen in its log).
TEST_F(CommunityScreenTest, TheFeedsControlsAreReachedAndPressedFromTheKeyboard) {
    ASSERT_TRUE(signInTo(QStringLiteral("demo.trainer"), QStringLiteral("/trainer")));
    ASSERT_TRUE(openCommunity(QStringLiteral("/trainer/community")));
    PostCard* post = card(QStringLiteral("p-102"));
    ASSERT_TRUE(post);
    reveal(post);
    const auto tabTo = [](QWidget* target) {
        // At most a few hundred Tabs from the window's first stop.
        for (int i = 0; i < 400 && QApplication::focusWidget() != target; ++i)
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : target->window(), Qt::Key_Tab);
        return QApplication::focusWidget() == target;
    };
    struct Case {
        QWidget* control;
        Qt::Key key;
        QString method, path;
    };
    const Case cases[] = {
        {post->likeButton(), Qt::Key_Return, kCsPost, QStringLiteral("/api/community/posts/p-102/like")},
        {post->saveButton(), Qt::Key_Space, kCsPost, QStringLiteral("/api/community/posts/p-102/save")},
        {visible<QWidget>(QStringLiteral("communityRefresh")), Qt::Key_Space, kCsGet, QStringLiteral("/api/community/feed")},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.control);
        SCOPED_TRACE(c.control->objectName().toStdString());
        EXPECT_TRUE(c.control->focusPolicy() & Qt::TabFocus);
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(c.control);
        ASSERT_TRUE(node);
        EXPECT_EQ(node->role(), QAccessible::Button);
        EXPECT_FALSE(node->text(QAccessible::Name).isEmpty());
        ASSERT_TRUE(node->actionInterface());
        EXPECT_TRUE(node->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        ASSERT_TRUE(tabTo(c.control)) << "Tab reaches it";
        if (c.control == post->likeButton()) keep(QStringLiteral("trainer-feed-focus-like"));
        const int before = backend.count(c.method, c.path);
        QTest::keyClick(c.control, c.key);
        EXPECT_TRUE(waitUntil([&] { return backend.count(c.method, c.path) > before; })) << "the key did what a click does";
        ASSERT_TRUE(testsupport::waitUntilQuiet());
    }
    EXPECT_TRUE(post->likeButton()->isOn());
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(post->likeButton())->state().checked) << "read as liked";
    // The tabs: one stop, read as a tab list whose chosen tab is selected; the arrows choose.
    auto* bar = visible<QWidget>(QStringLiteral("communityTabBar"));
    ASSERT_TRUE(bar);
    QAccessibleInterface* tabs = QAccessible::queryAccessibleInterface(bar);
    ASSERT_TRUE(tabs);
    EXPECT_EQ(tabs->role(), QAccessible::PageTabList);
    ASSERT_EQ(tabs->childCount(), 3);
    EXPECT_EQ(tabs->child(0)->text(QAccessible::Name), QStringLiteral("Palestra"));
    EXPECT_TRUE(tabs->child(0)->state().selected);
    bar->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitUntil([&] { return bar->hasFocus(); }));
    keep(QStringLiteral("trainer-feed-focus-tabs"));
    QTest::keyClick(bar, Qt::Key_Right);
    EXPECT_EQ(screen()->currentTab(), 1);
    EXPECT_TRUE(tabs->child(1)->state().selected);
    QTest::keyClick(bar, Qt::Key_End);
    EXPECT_EQ(screen()->currentTab(), 2);
    QTest::keyClick(bar, Qt::Key_Home);
    EXPECT_EQ(screen()->currentTab(), 0);
    // The author's name opens the profile.
    post = card(QStringLiteral("p-102"));
    ASSERT_TRUE(post);
    auto* author = post->findChild<QWidget*>(QStringLiteral("postAuthor"));
    ASSERT_TRUE(author);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(author)->role(), QAccessible::Button);
    ASSERT_TRUE(tabTo(author));
    keep(QStringLiteral("trainer-feed-focus-author"));
    QTest::keyClick(author, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return openSurface(QStringLiteral("UserProfileScreen")) != nullptr; })) << "Return opens the author";
}

// Opening the community builds the gym's feed alone: "Scopri" and
// "Globale" follow on the next turns, so the first frame waits for neither;
// a tab chosen before its turn is built at once.
TEST_F(CommunityScreenTest, TheGymsFeedIsBuiltFirstAndTheOtherTabsOnTheNextTurns) {
    ASSERT_TRUE(signInTo(QStringLiteral("demo.client"), QStringLiteral("/home")));
    CommunityScreen screen(c(), CommunityScreenParams{});
    screen.resize(1000, 800);
    screen.show();
    EXPECT_EQ(screen.findChildren<FeedTab*>().size(), 1) << "the global feed is built with the gym's";
    EXPECT_TRUE(screen.feedTab(QStringLiteral("local")));
    EXPECT_FALSE(screen.findChild<QWidget*>(QStringLiteral("discoverTab"))) << "the discover tab is built with the gym's feed";
    ASSERT_TRUE(waitUntil([&] { return screen.feedTab(QStringLiteral("global")) && screen.findChild<QWidget*>(QStringLiteral("discoverTab")); }));
    EXPECT_EQ(screen.findChildren<FeedTab*>().size(), 2);
    screen.setCurrentTab(1);
    EXPECT_EQ(screen.findChild<QStackedWidget*>(QStringLiteral("communityPager"))->currentWidget(),
              screen.findChild<QWidget*>(QStringLiteral("discoverTab")));

    CommunityScreen early(c(), CommunityScreenParams{});
    early.resize(1000, 800);
    early.show();
    early.setCurrentTab(2);
    ASSERT_TRUE(early.feedTab(QStringLiteral("global"))) << "the tab chosen is there at once";
    EXPECT_EQ(early.findChild<QStackedWidget*>(QStringLiteral("communityPager"))->currentWidget(), early.feedTab(QStringLiteral("global")));
    EXPECT_EQ(early.activeScope(), QStringLiteral("global"));
    ASSERT_TRUE(waitUntil([&] { return early.findChild<QWidget*>(QStringLiteral("discoverTab")); }));
    EXPECT_EQ(early.findChild<QStackedWidget*>(QStringLiteral("communityPager"))->currentWidget(), early.feedTab(QStringLiteral("global")))
        << "the tab built later took the place of the one shown";
    EXPECT_EQ(early.findChildren<FeedTab*>().size(), 2);
}

// The tabs behind the gym's feed read their data as they are built but lay
// it out only once shown: their replies, landing beside the feed's own, add
// no layout to the community's opening.
TEST_F(CommunityScreenTest, TheTabsBehindTheGymsFeedLayOutWhatTheyReadOnlyOnceShown) {
    ASSERT_TRUE(signInTo(QStringLiteral("demo.client"), QStringLiteral("/home")));
    CommunityScreen screen(c(), CommunityScreenParams{});
    screen.resize(1000, 800);
    screen.show();
    DiscoverTab* discover = nullptr;
    FeedTab* global = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        discover = screen.findChild<DiscoverTab*>();
        global = screen.feedTab(QStringLiteral("global"));
        return discover && global;
    }));
    ASSERT_TRUE(waitUntil([&] {
        return !discover->suggestionsLoading() && !c().read(communityFeedProvider(QStringLiteral("global"))).posts.isEmpty();
    })) << "both hidden tabs read their data";
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_EQ(discover->discoverBuilds(), 0) << "the suggestions were laid out behind the feed";
    EXPECT_EQ(global->stateBuilds(), 0) << "the global feed was laid out behind the gym's";
    EXPECT_TRUE(global->cards().isEmpty());

    screen.setCurrentTab(1);
    EXPECT_EQ(discover->discoverBuilds(), 1);
    EXPECT_FALSE(discover->personCards().isEmpty()) << "what was read shows as the tab shows";
    screen.setCurrentTab(2);
    EXPECT_GE(global->stateBuilds(), 1);
    EXPECT_EQ(global->shownView(), QStringLiteral("list"));
    EXPECT_FALSE(global->cards().isEmpty());
    screen.setCurrentTab(0);
    screen.setCurrentTab(1);
    EXPECT_EQ(discover->discoverBuilds(), 1) << "shown again with nothing new: not laid out again";
}
