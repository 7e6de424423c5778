// The chat's shared cards on the UI thread:
// - opening a conversation of 200 stored messages of which 60 are cards of
//   shared workouts, splits, diets and posts whose previews are all cached,
//   in a window on screen, up to its first frame (the view built, the rows
//   in view built with their cards, the window painted into its backing
//   store; MOVARA_BENCH_FRAME=x.png keeps that frame);
// - the week summary a diet card draws of a 7-day, 35-meal diet (the strip's
//   dots and the meal count).
//
// Signed in as the demo client against the fake backend on 127.0.0.1, over
// real stores in a temporary folder.
//
//   movara-chat-cards-bench --benchmark_counters_tabular=true

#include "config/api_config.h"
#include "core/clock.h"
#include "models/shared_cards.h"
#include "providers/session_providers.h"
#include "services/local_db.h"
#include "support/fake_backend.h"
#include "support/session_harness.h"
#include "support/test_util.h"
#include "widgets/app_anim.h"
#include "widgets/chat/chat_conversation.h"
#include "widgets/chat/chat_list_view.h"
#include "widgets/chat/chat_shared_cards.h"

#include <QApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>
#include <benchmark/benchmark.h>

namespace {

const QString kCardsBenchGiulia = QStringLiteral("3f6c1d2a-8b4e-4c7a-9e21-5a0d7b9c1e01");
const QString kCardsBenchMarco = QStringLiteral("7a2e9c4b-1d3f-4e8a-b612-0c9d4e7f2a02");
const QString kCardsBenchChat = QStringLiteral("c-cards-bench");
constexpr qint64 kCardsBenchStartMs = 1767225600000;  // 2026-01-01T00:00:00Z

QString cardsBenchIso(qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs); }

QJsonArray cardsBenchMeals() {
    static const char* const slots[] = {"colazione", "spuntino_mattina", "pranzo", "spuntino_pomeriggio", "cena"};
    QJsonArray meals;
    for (int d = 0; d < 7; ++d)
        for (int s = 0; s < 5; ++s)
            meals.append(QJsonObject{{"day_of_week", d}, {"meal_type", slots[s]}, {"meal_name", "Pasta al pomodoro e tonno"},
                                     {"calories", 520}, {"protein", 32}, {"carbs", 61}, {"fat", 14}, {"alternative_index", 0}});
    return meals;
}

QJsonObject cardsBenchDiet() {
    return {{"kind", "diet"}, {"source_name", "Marco Bianchi"}, {"calories", 2000}, {"protein", 127},
            {"carbs", 217}, {"fat", 61}, {"meals", cardsBenchMeals()}};
}

QJsonObject cardsBenchWorkout() {
    QJsonArray exercises;
    for (int i = 0; i < 6; ++i) exercises.append(QJsonObject{{"name", "Panca piana"}, {"sets", 4}, {"reps", "8"}, {"rest", 90}});
    return {{"kind", "workout"}, {"title", "Upper body forza"}, {"exercises", exercises}};
}

QJsonObject cardsBenchPost() {
    return {{"id", "p-103"}, {"author_username", "demo.trainer"}, {"content", "Consiglio della settimana: nello stacco rumeno…"},
            {"like_count", 38}, {"comment_count", 4}, {"is_liked_by_me", false}};
}

// Message i of the conversation: every 10 messages 3 cards (a plan, a diet, a post) and 7 texts.
QJsonObject cardsBenchMessage(int i) {
    const bool mine = i % 4 == 0;
    QJsonObject m{{"id", 200000 + i},
                  {"conversation_id", kCardsBenchChat},
                  {"sender_id", mine ? kCardsBenchGiulia : kCardsBenchMarco},
                  {"created_at", cardsBenchIso(kCardsBenchStartMs + qint64(i) * 90000)},
                  {"is_read", true}};
    switch (i % 10) {
    case 2:
        m.insert("media_type", i % 20 == 2 ? "workout" : "split");
        m.insert("file_url", i % 20 == 2 ? "kalvo://workout/w-1" : "kalvo://split/s-1");
        m.insert("content", "Upper body forza\n6 esercizi");
        break;
    case 5:
        m.insert("media_type", "diet");
        m.insert("file_url", QString(QStringLiteral("kalvo://diet/") + kCardsBenchMarco));
        m.insert("content", "Dieta di Marco Bianchi\n2000 kcal");
        break;
    case 8:
        m.insert("media_type", "post");
        m.insert("file_url", "kalvo://post/p-103");
        m.insert("content", "Post di demo.trainer: Consiglio della settimana");
        break;
    default:
        m.insert("content", "Ok, ci vediamo giovedì alle 18 per la scheda nuova 💪");
    }
    return m;
}

struct CardsBenchFixture {
    fake::FakeBackend backend;
    core::VirtualClock clock{kCardsBenchStartMs + 300LL * 90000};
    std::unique_ptr<testsupport::SessionHarness> session;

    CardsBenchFixture() {
        backend.listen();
        ApiConfig::setBaseUrl(backend.baseUrl());
        core::Clock::setInstance(&clock);
        backend.loadDemoData();
        session = std::make_unique<testsupport::SessionHarness>(backend, &clock);
        session->settled();
        session->signIn(QStringLiteral("demo.client"));
        QJsonArray stored;
        for (int i = 0; i < 200; ++i) stored.append(cardsBenchMessage(i));
        LocalDb* db = session->container().read(localDbProvider);
        testsupport::run(db->saveMessages(kCardsBenchChat, stored));
    }
    // Every card's preview in its cache, fresh.
    void seed() {
        const qint64 now = clock.nowMs();
        chat_cards::seedPost(QStringLiteral("p-103"), cardsBenchPost(), now);
        for (int i = 0; i < 200; ++i) {
            const QString id = QString::number(200000 + i);
            if (i % 10 == 2) chat_cards::storePlan(id, cardsBenchWorkout(), now);
            if (i % 10 == 5) chat_cards::storeDiet(id, cardsBenchDiet(), now);
        }
    }
    ~CardsBenchFixture() {
        session.reset();
        core::Clock::setInstance(nullptr);
    }
};

std::unique_ptr<CardsBenchFixture> g_cardsFixture;

void BM_OpenConversationWith60CachedCards(benchmark::State& state) {
    CardsBenchFixture& f = *g_cardsFixture;
    QWidget window;
    window.resize(560, 900);
    window.show();
    QTest::qWaitForWindowExposed(&window);
    const QJsonObject conversation{{"id", kCardsBenchChat}, {"other_user_id", kCardsBenchMarco}, {"other_user_name", "Marco Bianchi"}};
    const QString framePath = qEnvironmentVariable("MOVARA_BENCH_FRAME");
    std::size_t rows = 0, cards = 0;
    for (auto _ : state) {
        state.PauseTiming();
        f.seed();
        state.ResumeTiming();
        auto* view = new ChatConversationView(f.session->container(), conversation, false, &window);
        view->setGeometry(window.rect());
        view->show();
        QCoreApplication::sendPostedEvents();
        window.repaint();
        state.PauseTiming();
        rows = std::size_t(view->messages().size());
        cards = std::size_t(view->findChildren<ChatPlanCard*>().size() + view->findChildren<ChatDietCard*>().size() +
                            view->findChildren<ChatPostCard*>().size());
        if (!framePath.isEmpty()) window.grab().save(framePath);
        delete view;
        testsupport::waitUntil([] { return false; }, 30);
        state.ResumeTiming();
    }
    state.counters["rows"] = double(rows);
    state.counters["cards_in_view"] = double(cards);
}
BENCHMARK(BM_OpenConversationWith60CachedCards)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_DietWeekSummaryOf35Meals(benchmark::State& state) {
    const QJsonArray meals = cardsBenchMeals();
    for (auto _ : state) {
        const shared_cards::DietWeek week = shared_cards::dietWeekOf(meals);
        benchmark::DoNotOptimize(shared_cards::mealCountText(week.mealCount));
        for (int d = 0; d < 7; ++d) benchmark::DoNotOptimize(shared_cards::dietMealsOf(meals, d).size());
    }
    state.counters["meals"] = double(meals.size());
}
BENCHMARK(BM_DietWeekSummaryOf35Meals)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    AppAnim::setEnabled(false);
    g_cardsFixture = std::make_unique<CardsBenchFixture>();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_cardsFixture.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
