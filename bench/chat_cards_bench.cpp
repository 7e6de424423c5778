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

#include "support/chat_bench_fixture.h"
#include "models/shared_cards.h"
#include "widgets/chat/chat_list_view.h"
#include "widgets/chat/chat_shared_cards.h"

namespace {

const QString kCardsBenchChat = QStringLiteral("c-cards-bench");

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
                  {"sender_id", mine ? chat_bench::kGiulia : chat_bench::kMarco},
                  {"created_at", chat_bench::isoAt(chat_bench::kStartMs + qint64(i) * 90000)},
                  {"is_read", true}};
    switch (i % 10) {
    case 2:
        m.insert("media_type", i % 20 == 2 ? "workout" : "split");
        m.insert("file_url", i % 20 == 2 ? "kalvo://workout/w-1" : "kalvo://split/s-1");
        m.insert("content", "Upper body forza\n6 esercizi");
        break;
    case 5:
        m.insert("media_type", "diet");
        m.insert("file_url", QString(QStringLiteral("kalvo://diet/") + chat_bench::kMarco));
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

std::unique_ptr<chat_bench::Fixture> g_cardsFixture;

// Every card's preview in its cache, fresh.
void cardsBenchSeed() {
    const qint64 now = g_cardsFixture->clock.nowMs();
    chat_cards::seedPost(QStringLiteral("p-103"), cardsBenchPost(), now);
    for (int i = 0; i < 200; ++i) {
        const QString id = QString::number(200000 + i);
        if (i % 10 == 2) chat_cards::storePlan(id, cardsBenchWorkout(), now);
        if (i % 10 == 5) chat_cards::storeDiet(id, cardsBenchDiet(), now);
    }
}

void BM_OpenConversationWith60CachedCards(benchmark::State& state) {
    std::size_t rows = 0, cards = 0;
    g_cardsFixture->openToFirstFrame(state, cardsBenchSeed, [&](ChatConversationView* view) {
        rows = std::size_t(view->messages().size());
        cards = std::size_t(view->findChildren<ChatSharedCard*>().size());
    });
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
    return chat_bench::run<chat_bench::Fixture>(argc, argv, g_cardsFixture, [] {
        return std::make_unique<chat_bench::Fixture>(kCardsBenchChat, 200, [](int i) { return cardsBenchMessage(i); });
    });
}
