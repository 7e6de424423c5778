// bench: movara-community-bench
// The community feed at size: a stats patch merged into 1,000 posts, the
// flags of mutations in flight put back over a fresh list of 1,000, and the
// gym feed's first screen — the pinned showcase and the cards the list builds
// first for a page of 20 mixed posts (text, photos, a gallery, an event, a
// promotion, an attached plan, a video) — laid out 600 px wide and painted
// once at 900 px height; for reference the same with all 20 cards built.

#include "community_bench_posts.h"
#include "core/provider_container.h"
#include "models/community_posts.h"
#include "widgets/community/pinned_showcase.h"
#include "widgets/community/post_card.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QJsonArray>
#include <QVBoxLayout>

namespace {

QList<QJsonObject> benchPosts(int n) {
    QList<QJsonObject> out;
    out.reserve(n);
    for (int i = 0; i < n; ++i)
        out.append(QJsonObject{{"id", QStringLiteral("p-%1").arg(i)},
                               {"post_type", "text"},
                               {"content", QStringLiteral("Allenamento di oggi numero %1 #legday").arg(i)},
                               {"like_count", i % 50},
                               {"is_liked_by_me", i % 3 == 0},
                               {"comment_count", i % 7},
                               {"is_saved_by_me", false},
                               {"author_id", QStringLiteral("u-%1").arg(i % 40)}});
    return out;
}

void BM_StatsPatchMerge(benchmark::State& state) {
    QList<QJsonObject> posts = benchPosts(1000);
    // A like on a post near the end, its id a number as other screens may send it.
    const QJsonObject patch{{"id", 997}, {"is_liked_by_me", true}, {"like_count", 12}, {"likes_count", 12}};
    posts[997].insert(QStringLiteral("id"), QStringLiteral("997"));
    for (auto _ : state) {
        QList<QJsonObject> copy = posts;
        benchmark::DoNotOptimize(posts::mergeStatsPatch(copy, patch));
    }
}
BENCHMARK(BM_StatsPatchMerge)->Unit(benchmark::kMicrosecond);

void BM_ReapplyFlags(benchmark::State& state) {
    const QList<QJsonObject> current = benchPosts(1000);
    QList<QJsonObject> fresh = current;
    for (QJsonObject& p : fresh) p.insert(QStringLiteral("like_count"), 0);
    posts::InFlightIds ids;
    for (int i = 0; i < 10; ++i) {
        ids.likes.insert(QStringLiteral("p-%1").arg(i * 97));
        ids.saves.insert(QStringLiteral("p-%1").arg(i * 89));
    }
    for (auto _ : state) benchmark::DoNotOptimize(posts::reapplyInFlight(fresh, current, ids));
}
BENCHMARK(BM_ReapplyFlags)->Unit(benchmark::kMicrosecond);

QList<QJsonObject> mixedPage() {
    QList<QJsonObject> page;
    for (int i = 0; i < 20; ++i) {
        QJsonObject p{{"id", QStringLiteral("m-%1").arg(i)},
                      {"author_id", QStringLiteral("u-%1").arg(i)},
                      {"author_username", QStringLiteral("atleta.%1").arg(i)},
                      {"author_role", i % 5 == 0 ? "trainer" : "client"},
                      {"created_at", "2026-01-01T08:00:00Z"},
                      {"gym_name", "Movara Fitness Milano"},
                      {"like_count", 10 + i},
                      {"comment_count", i % 4},
                      {"content", QStringLiteral("Sessione di oggi: squat, stacco e panca. Grazie @coach_%1 per la "
                                                 "pazienza! #legday #pr %2")
                                      .arg(i)
                                      .arg(QStringLiteral("Dettagli della scheda. ").repeated(i % 3 == 0 ? 14 : 1))}};
        switch (i % 6) {
        case 1: p.insert("image_url", QStringLiteral("/media/demo/bench-%1.jpg").arg(i)); break;
        case 2:
            p.insert("image_url", QStringLiteral("/media/demo/bench-%1a.jpg").arg(i));
            p.insert("additional_image_urls", QJsonArray{QJsonObject{{"url", QStringLiteral("/media/demo/bench-%1b.jpg").arg(i)}}});
            break;
        case 3: community_bench::makeEvent(p); break;
        case 4: community_bench::makePromo(p); break;
        case 5:
            p.insert("source_type", "workout");
            p.insert("source_preview", QJsonObject{{"type", "workout"}, {"title", "Full body"}, {"subtitle", "5 esercizi"}});
            p.insert("video_url", "/media/demo/reel.mp4");
            break;
        default: break;
        }
        page.append(p);
    }
    return page;
}

PinnedShowcaseConfig benchShowcase() {
    PinnedShowcaseConfig config;
    config.gym = QJsonObject{{"name", "Movara Fitness Milano"}, {"city", "Milano"}, {"member_count", 1284},
                             {"bio", "Sala pesi, area functional e più di 40 corsi a settimana."}};
    for (int i = 0; i < 5; ++i)
        config.posts.append(QJsonObject{{"id", QStringLiteral("b-%1").arg(i)},
                                        {"post_type", i % 2 ? "promo" : "event"},
                                        {"content", "Banner\nSottotitolo"},
                                        {"expires_at", "2030-01-01T10:00:00Z"},
                                        {"event_date", "2030-04-11"}});
    config.onOpenPost = [](const QJsonObject&) {};
    return config;
}

// The first screen of the gym feed: the showcase and `cards` post cards in a 600 px column.
void firstScreen(benchmark::State& state, int cards) {
    core::ProviderContainer container;
    const QList<QJsonObject> page = mixedPage();
    QImage frame(QSize(600, 900), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QWidget column;
        auto* box = new QVBoxLayout(&column);
        box->setContentsMargins(0, 0, 0, 0);
        box->addWidget(new PinnedShowcase(benchShowcase(), &column));
        for (int i = 0; i < cards; ++i)
            box->addWidget(new PostCard(container, page.at(i), QStringLiteral("local"), false, PostCardActions(), &column));
        box->addStretch(1);
        column.resize(600, std::max(900, column.sizeHint().height()));
        column.show();
        frame.fill(Qt::transparent);
        column.render(&frame, QPoint(), QRegion(0, 0, 600, 900));
        benchmark::DoNotOptimize(frame.bits());
    }
}

void BM_GymFeedFirstScreen(benchmark::State& state) { firstScreen(state, 4); }
BENCHMARK(BM_GymFeedFirstScreen)->Unit(benchmark::kMillisecond);

void BM_GymFeedAllTwentyCards(benchmark::State& state) { firstScreen(state, 20); }
BENCHMARK(BM_GymFeedAllTwentyCards)->Unit(benchmark::kMillisecond);

}  // namespace
