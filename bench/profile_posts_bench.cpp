// bench: movara-profile-posts-bench
// The own profile's posts section with three lists of 50 posts (own posts,
// mentions, saved posts; every post in all three) and the 50 cards of the
// own posts shown 600 px wide: one like patch, as another screen publishes
// it, merged into the three lists and into the shown card in place.
// Target: under 4 ms of UI-thread work (argument 0: without painting the
// section, 1: with it). The "rebuilds" counter stays 0: no card is rebuilt.
//
//   movara-profile-posts-bench --benchmark_counters_tabular=true

#include "core/provider_container.h"
#include "providers/community_providers.h"
#include "screens/profiles/profile_posts_section.h"
#include "widgets/app_anim.h"
#include "widgets/community/post_card.h"

#include <QApplication>
#include <QJsonObject>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

QList<QJsonObject> profileBenchPosts() {
    QList<QJsonObject> posts;
    for (int i = 0; i < 50; ++i) {
        QJsonObject p{{"id", QStringLiteral("p-%1").arg(i)},
                      {"author_id", "u-giulia"},
                      {"author", QJsonObject{{"id", "u-giulia"}, {"username", "demo.client"}, {"name", "Giulia Rossi"}}},
                      {"content", QStringLiteral("Allenamento %1: squat, stacchi e tanta mobilità #legday").arg(i)},
                      {"post_type", "text"},
                      {"scope", "local"},
                      {"like_count", 10 + i},
                      {"comment_count", i % 7},
                      {"is_liked_by_me", i % 2 == 0},
                      {"is_saved_by_me", true},
                      {"created_at", "2026-12-01T10:00:00Z"}};
        posts.append(p);
    }
    return posts;
}

void BM_LikePatchOverThreeLists(benchmark::State& state) {
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    AppAnim::setEnabled(false);
    core::ProviderContainer container;
    QWidget host;
    host.resize(600, 900);
    auto* section = new ProfilePostsSection(container, false, &host);
    section->setFixedWidth(600);
    const QList<QJsonObject> posts = profileBenchPosts();
    section->showLoaded(posts, posts, posts);
    host.show();
    section->adjustSize();
    QCoreApplication::processEvents();
    const QList<PostCard*> cards = section->shownCards();
    int rebuildsBefore = 0;
    for (PostCard* c : cards) rebuildsBefore += c->rebuilds();
    int i = 0;
    for (auto _ : state) {
        const int n = i++;
        const QString id = QStringLiteral("p-%1").arg(n % 50);
        const int count = 100 + n;
        publishPostStatsPatch(container, QJsonObject{{"id", id}, {"is_liked_by_me", n % 2 == 0}, {"like_count", count}, {"likes_count", count}});
        if (state.range(0)) section->repaint();
    }
    // The last patch is in the stored lists and on its card.
    const QString last = QStringLiteral("p-%1").arg((i - 1) % 50);
    double applied = 0;
    for (const QJsonObject& p : section->savedPosts())
        if (p.value("id").toString() == last && p.value("like_count").toInt() == 100 + i - 1) applied = 1;
    state.counters["applied"] = applied;
    int rebuildsAfter = 0;
    for (PostCard* c : cards) rebuildsAfter += c->rebuilds();
    state.counters["cards"] = double(cards.size());
    state.counters["rebuilds"] = double(rebuildsAfter - rebuildsBefore);
    state.counters["stored"] = double(section->posts().size() + section->mentions().size() + section->savedPosts().size());
}
BENCHMARK(BM_LikePatchOverThreeLists)->Unit(benchmark::kMicrosecond)->Iterations(300)->Arg(0)->Arg(1);

}  // namespace
