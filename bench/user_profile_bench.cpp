// bench: movara-user-profile-bench
// A person's public page with 200 posts and 30 showcased mentions, 1440 px
// wide: the UI-thread work from the loaded profile to the first painted
// frame (cards are built as they come within reach of the viewport, so the
// "cards" counter stays far below 200), and one statistics patch applied
// (the page's lists and the matching card; "builds" shows the page itself
// was not rebuilt).

#include "core/provider_container.h"
#include "screens/profiles/user_post_card.h"
#include "screens/profiles/user_profile_screen.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QJsonArray>
#include <QPainter>

namespace {

// The fields vary with i so that cards differ: likes are 10 + i, comments cycle from 0 to 6, and
// each third post is liked. Post 0 starts with 10 likes and is_liked_by_me true, which matters for
// the patch benchmark.
QJsonObject upBenchPost(int i) {
    QJsonObject p{{"id", QStringLiteral("bp-%1").arg(i)},
                  {"author_id", "u-marco"},
                  {"author_username", "demo.trainer"},
                  {"created_at", "2026-01-01T08:00:00Z"},
                  {"content", QStringLiteral("Allenamento %1: squat 5x5, panca 4x6 e tanta mobilità. #forza #legday @giulia").arg(i)},
                  {"mentions", QJsonObject{{"giulia", "u-giulia"}}},
                  {"like_count", 10 + i},
                  {"comment_count", i % 7},
                  {"is_liked_by_me", i % 3 == 0}};
    // One post in four has a picture, so 50 of the 200 posts build a card with an image.
    if (i % 4 == 0) p.insert("image_url", "/media/demo/feed-squat-pr.jpg");
    return p;
}

QJsonObject upBenchProfile() {
    QJsonArray posts;
    for (int i = 0; i < 200; ++i) posts.append(upBenchPost(i));
    return {{"id", "u-marco"},          {"username", "demo.trainer"}, {"name", "Marco Bianchi"},
            {"role", "trainer"},        {"bio", "Personal trainer, forza e ipertrofia."},
            {"follower_count", 1240},   {"following_count", 130},     {"posts", posts},
            {"gym_name", "Movara Fitness Milano"}, {"gym_id", "g1"},
            {"trainer", QJsonObject{{"clients_chosen", 18}, {"clients_trained", 64}, {"clients_active", 11},
                                    {"specialties", QJsonArray{"Forza", "Ipertrofia"}}}}};
}

// Starting at 1000 gives the ids bp-1000 to bp-1029, clear of the page's own bp-0 to bp-199. A
// patch for bp-0 therefore matches no mention.
QList<QJsonObject> upBenchMentions() {
    QList<QJsonObject> out;
    for (int i = 0; i < 30; ++i) out.append(upBenchPost(1000 + i));
    return out;
}

void BM_UserProfileFirstPaint(benchmark::State& state) {
    core::ProviderContainer container;
    const QJsonObject profile = upBenchProfile();
    const QList<QJsonObject> mentions = upBenchMentions();
    QImage frame(1440, 900, QImage::Format_ARGB32_Premultiplied);
    int cards = 0;
    for (auto _ : state) {
        // Building and showing the empty page is left out of the time. The page has to be new in
        // each iteration, because a second showLoaded on the same one would measure a replacement
        // and not a first paint.
        state.PauseTiming();
        auto* page = new UserProfileScreen(container, QStringLiteral("u-marco"), {}, false);
        page->resize(1440, 900);
        // Qt treats the page as visible, with its layout done, but puts no window on the screen.
        page->setAttribute(Qt::WA_DontShowOnScreen);
        page->show();
        state.ResumeTiming();
        page->showLoaded(profile, mentions);
        page->fillCards();
        QPainter painter(&frame);
        page->render(&painter);
        // Ends painting on the image while the timer still runs, so the whole frame is counted.
        painter.end();
        state.PauseTiming();
        // Read before the page is deleted, since the cards go with it.
        cards = int(page->cards().size());
        delete page;
        state.ResumeTiming();
    }
    state.counters["cards"] = cards;
}
BENCHMARK(BM_UserProfileFirstPaint)->Unit(benchmark::kMillisecond);

void BM_UserProfilePatch(benchmark::State& state) {
    core::ProviderContainer container;
    auto* page = new UserProfileScreen(container, QStringLiteral("u-marco"), {}, false);
    page->resize(1440, 900);
    page->setAttribute(Qt::WA_DontShowOnScreen);
    page->show();
    page->showLoaded(upBenchProfile(), upBenchMentions());
    page->fillCards();
    // Taken after the first load, so the "builds" counter holds just the rebuilds that the patches
    // caused; 0 means none.
    const int builds = page->pageBuilds();
    int n = 0;
    for (auto _ : state) {
        // Alternates between 100 and 101, so each patch changes something. With n = 0 the post
        // gets 100 likes and is not liked, with n = 1 it gets 101 and is liked. The first patch
        // also differs from the starting 10 likes.
        const int likes = 100 + (n++ % 2);
        page->applyStatsPatch(QJsonObject{{"id", "bp-0"}, {"is_liked_by_me", likes % 2 == 1}, {"like_count", likes}, {"likes_count", likes}});
    }
    state.counters["builds"] = page->pageBuilds() - builds;
    // Read back from the card itself to show that the patches arrived there: with bp-0 as the
    // first card, 101 after an even number of iterations and 100 after an odd one.
    state.counters["likes"] = page->cards().first()->post().value("like_count").toInt();
    delete page;
}
BENCHMARK(BM_UserProfilePatch)->Unit(benchmark::kMicrosecond);

}  // namespace
