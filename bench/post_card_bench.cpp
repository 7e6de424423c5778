// bench: movara-post-card-bench
// One community post card of each kind built and laid out 600 px wide (the
// UI-thread work of putting a card on screen): plain text with its fold,
// three pictures, a video still, an event, a promotion, an attached plan, a
// post of the gym. Then one second of an event's countdown in its last ten
// minutes on a virtual clock: the tick that only changes the badge (the
// "rebuilds" counter shows that the card's body was not rebuilt).

#include "community_bench_posts.h"
#include "core/clock.h"
#include "core/provider_container.h"
#include "core/wall_clock.h"
#include "widgets/community/event_card.h"
#include "widgets/community/post_card.h"

#include <benchmark/benchmark.h>

#include <QJsonArray>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QJsonObject cardBenchPost(int kind) {
    QJsonObject p{{"id", QStringLiteral("k-%1").arg(kind)},
                  {"author_id", "u-7"},
                  {"author_username", "giulia.rossi"},
                  {"author_role", "client"},
                  {"created_at", "2026-01-01T08:00:00Z"},
                  {"gym_name", "Movara Fitness Milano"},
                  {"like_count", 41},
                  {"comment_count", 6},
                  {"content", QStringLiteral("Nuovo record di squat: 80 kg per 5 ripetizioni! Grazie coach @marco_pt per la "
                                             "pazienza. #legday #pr ")
                                  .repeated(kind == 0 ? 4 : 1)}};
    switch (kind) {
    case 1:
        p.insert("image_url", "/media/demo/feed-squat-pr.jpg");
        p.insert("additional_image_urls", QJsonArray{QJsonObject{{"url", "/media/demo/feed-gara.jpg"}},
                                                     QJsonObject{{"url", "/media/demo/feed-corsa.jpg"}}});
        break;
    case 2: p.insert("video_url", "/media/demo/reel-hiit.mp4"); break;
    case 3:
        community_bench::makeEvent(p);
        p.insert("event_location", "Sala corsi");
        break;
    case 4: community_bench::makePromo(p); break;
    case 5: p.insert("source_type", "split"); break;
    case 6:
        p.insert("posted_as_gym", true);
        p.insert("is_pinned", true);
        p.insert("author_username", "movarafitness.milano");
        break;
    default: break;
    }
    return p;
}

const char* const kCardBenchKinds[] = {"text", "pictures", "video", "event", "promo", "plan", "gym"};

void BM_PostCardBuild(benchmark::State& state) {
    const int kind = int(state.range(0));
    state.SetLabel(kCardBenchKinds[kind]);
    core::ProviderContainer container;
    const QJsonObject post = cardBenchPost(kind);
    QWidget column;
    column.resize(600, 900);
    auto* box = new QVBoxLayout(&column);
    for (auto _ : state) {
        auto* card = new PostCard(container, post, QStringLiteral("local"), false, PostCardActions(), &column);
        box->addWidget(card);
        box->activate();
        benchmark::DoNotOptimize(card->sizeHint());
        delete card;
    }
}
BENCHMARK(BM_PostCardBuild)->DenseRange(0, 6)->Unit(benchmark::kMicrosecond);

void BM_EventCountdownSecond(benchmark::State& state) {
    core::VirtualClock clock;
    core::Clock::setInstance(&clock);
    const auto eventIn = [](qint64 seconds) {
        const QDateTime start = core::currentDateTime().addSecs(seconds);
        return QJsonObject{{"id", "ev"},
                           {"post_type", "event"},
                           {"event_title", "Sfida al rematore"},
                           {"event_date", start.date().toString(Qt::ISODate)},
                           {"event_time", start.time().toString(QStringLiteral("HH:mm:ss"))}};
    };
    QWidget column;
    column.resize(600, 300);
    auto* box = new QVBoxLayout(&column);
    auto* card = new EventQuestCard(eventIn(500), QStringLiteral("local"), [] {}, &column);
    box->addWidget(card);
    column.show();
    const int rebuildsAtStart = card->rebuilds();
    int seconds = 0;
    int rebuildsAfterReset = 0;
    for (auto _ : state) {
        if (++seconds == 300) {  // stay within 500..200 s left
            state.PauseTiming();
            rebuildsAfterReset += 1;
            card->setPost(eventIn(500));
            seconds = 0;
            state.ResumeTiming();
        }
        clock.advance(1000);
    }
    state.counters["rebuilds"] = double(card->rebuilds() - rebuildsAtStart - rebuildsAfterReset);
    state.SetLabel(card->countdownBadge() ? card->countdownBadge()->text().toStdString() : "no badge");
    delete card;
    core::Clock::setInstance(nullptr);
}
BENCHMARK(BM_EventCountdownSecond)->Unit(benchmark::kMicrosecond);

}  // namespace
