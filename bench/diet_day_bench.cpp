// The diet tab's day on the UI thread, with a large weekly plan (7 days ×
// 5 meals × 4 alternatives × 6 foods = 840 foods): cutting every day into
// its meal slots with the day's totals, and the wide day view's redraw
// when one food is ticked (what shows before the backend answers).

#include "config/api_config.h"
#include "core/clock.h"
#include "core/prefs.h"
#include "core/provider_container.h"
#include "models/client_profile.h"
#include "models/diet_day.h"
#include "platform/secure_store.h"
#include "providers/auth_provider.h"
#include "providers/client_data_providers.h"
#include "providers/client_service_provider.h"
#include "screens/client/diet/diet_desktop_cards.h"
#include "screens/client/diet/diet_desktop_view.h"
#include "services/api_client.h"
#include "services/client_service.h"
#include "services/storage_service.h"

#include <QApplication>
#include <QJsonArray>
#include <QLayout>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Measures two costs of a weekly diet plan: the pure model work of cutting seven days into slots
// and totals, and the widget's response to one ticked food. The entry point creates the
// application object, then one shared fixture that both benchmarks read through a global, and
// releases it before the application ends. The fixture overrides the providers with the generated
// plan and a day log derived from that same plan, so the view loads them through its container.
// Setup and waiting for events stay outside the timed parts.
class NoSecrets final : public platform::SecureStore {
public:
    // Every key reads as absent and writes are dropped, so a value written is still missing on the
    // next read. None of the three coroutines waits on anything.
    QCoro::Task<std::optional<QString>> read(const QString&) override { co_return std::nullopt; }
    QCoro::Task<void> write(const QString&, const QString&) override { co_return; }
    QCoro::Task<void> remove(const QString&) override { co_return; }
};

// Paired by index with the times below; the plan's slot loop runs to 5, so both arrays must keep
// five entries in the same order.
const char* const kSlots[] = {"colazione", "spuntino_mattina", "pranzo", "spuntino_pomeriggio", "cena"};
const char* const kTimes[] = {"07:30", "10:30", "13:00", "16:30", "20:00"};

// The weekly plan reply: every day, every slot with 4 alternatives of 6 foods.
QJsonObject bigPlan() {
    QJsonObject byDay;
    QJsonObject chosen;
    int id = 1;
    for (int day = 0; day < 7; ++day) {
        QJsonArray meals;
        for (int s = 0; s < 5; ++s) {
            for (int alt = 0; alt < 4; ++alt) {
                for (int f = 0; f < 6; ++f) {
                    // Ids run from 1 to 840 without repeats. Calories depend only on the food's
                    // position, 80 to 130, so every alternative adds up to 630 kcal.
                    meals.append(QJsonObject{{"id", id++},
                                             {"day_of_week", day},
                                             {"meal_type", QString::fromLatin1(kSlots[s])},
                                             {"alternative_index", alt},
                                             {"meal_name", QStringLiteral("Alimento %1-%2-%3").arg(s).arg(alt).arg(f)},
                                             {"description", QStringLiteral("ingrediente %1 80 g, ingrediente %2 40 g").arg(f).arg(f + 1)},
                                             {"time", QString::fromLatin1(kTimes[s])},
                                             {"calories", 80 + f * 10},
                                             {"protein", 5 + f},
                                             {"carbs", 10 + f},
                                             {"fat", 2 + f}});
                }
            }
            // Rotates the choice so that days differ: day 2 with pranzo (s = 2) gives key
            // "2:pranzo" and alternative (2 + 2) % 4 = 0.
            chosen.insert(QStringLiteral("%1:%2").arg(day).arg(QLatin1String(kSlots[s])), (day + s) % 4);
        }
        byDay.insert(QString::number(day), meals);
    }
    return {{"plan", byDay}, {"plan_mode", "flexible"}, {"diet_structure", "per_day"}, {"chosen_alternatives", chosen}};
}

// Breakfast and the morning snack eaten (their chosen foods, in the log).
QJsonObject dayLog(const QJsonObject& plan, int day) {
    const diet_day::PlanSettings settings = diet_day::planSettings(plan);
    QJsonArray meals;
    // Log ids start far above the plan's highest id, 840, so an entry can't share an id with a
    // planned food.
    int id = 90000;
    for (const diet_day::Slot& slot : diet_day::slotsForWeekday(plan.value("plan").toObject(), day, settings)) {
        if (slot.key != QLatin1String("colazione") && slot.key != QLatin1String("spuntino_mattina")) continue;
        for (const QJsonObject& food : slot.chosen())
            meals.append(QJsonObject{{"id", id++},
                                     {"meal_type", slot.key},
                                     {"meal_name", food.value("meal_name")},
                                     {"calories", food.value("calories")},
                                     {"protein", food.value("protein")},
                                     {"carbs", food.value("carbs")},
                                     {"fat", food.value("fat")}});
    }
    return {{"meals", meals}};
}

// Members are initialised in declaration order and each uses earlier ones: the storage needs the
// secrets and prefs, the container needs the service and the plan. Reordering them would use
// objects not yet built. Destruction runs in reverse, so the container goes first.
struct Fixture {
    QTemporaryDir dir;
    NoSecrets secrets;
    core::Prefs prefs{dir.filePath("p.ini")};
    StorageService storage{secrets, prefs};
    ApiClient api{storage};
    std::shared_ptr<ClientService> service = std::make_shared<ClientService>(api);
    QJsonObject plan = bigPlan();
    core::ProviderContainer container{
        {core::override(currentUserProvider, std::optional<User>()), core::override(clientServiceProvider, service),
         core::override(clientDataProvider, ClientProfile{}), core::override(weeklyMealPlanProvider, plan),
         core::override(savedDietsProvider, QList<QJsonObject>{}),
         core::overrideWith(dietLogForDateProvider, [plan = plan](core::Ref&, const QString& date) -> QCoro::Task<QJsonObject> {
             // Qt numbers weekdays 1 (Monday) to 7 (Sunday) while the plan's keys run 0 to 6, so a
             // Sunday becomes 6.
             co_return dayLog(plan, QDate::fromString(date, Qt::ISODate).dayOfWeek() - 1);
         })}};
};

std::unique_ptr<Fixture> g_fixture;

void BM_SlotsAndTotalsOfTheWeek(benchmark::State& state) {
    const QJsonObject plan = g_fixture->plan;
    // The logs are converted once, before the loop, so their JSON parsing isn't timed.
    QList<QList<QJsonObject>> logs;
    for (int day = 0; day < 7; ++day) {
        QList<QJsonObject> log;
        for (const QJsonValue& v : dayLog(plan, day).value("meals").toArray()) log.append(v.toObject());
        logs.append(log);
    }
    for (auto _ : state) {
        // Reading the settings is part of the timed work. The extra entry names alternative 3 for
        // a slot where the plan itself stores 0.
        const diet_day::PlanSettings settings = diet_day::planSettings(plan, {{QStringLiteral("2:pranzo"), 3}});
        const QJsonObject byDay = plan.value("plan").toObject();
        int kcal = 0;
        for (int day = 0; day < 7; ++day) {
            const QList<diet_day::Slot> slots = diet_day::slotsForWeekday(byDay, day, settings);
            kcal += diet_day::consumedLive(logs.at(day), slots, {}).kcal;
            benchmark::DoNotOptimize(diet_day::currentSlot(slots, logs.at(day), {}));
        }
        benchmark::DoNotOptimize(kcal);
    }
    state.SetLabel("7 days, 840 foods");
}
BENCHMARK(BM_SlotsAndTotalsOfTheWeek)->Unit(benchmark::kMicrosecond);

// One tick of lunch's first food: the optimistic redraw of every card. The
// backend (none listens) refuses it afterwards; that is waited for outside
// the timing.
void BM_DesktopViewRedrawAfterATick(benchmark::State& state) {
    DietDesktopView::Inputs inputs;
    inputs.progress.calories = {0, 2200};
    inputs.progress.protein = {0, 150};
    inputs.progress.carbs = {0, 250};
    inputs.progress.fat = {0, 70};
    inputs.selectedDay = diet_day::weekdayIndex(g_fixture->container.clock().now().date());
    auto* view = new DietDesktopView(g_fixture->container, inputs, {});
    view->resize(1400, 1200);
    view->show();
    // Until the plan, the saved plans and the day's log have arrived.
    while (view->slots().isEmpty() || view->dayLog().isEmpty()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Lunch isn't in the generated log, so its foods start out not eaten.
    view->selectSlot(QStringLiteral("pranzo"));
    if (view->layout()) view->layout()->activate();
    // Copied by value, so the food stays valid when the view rebuilds its slots. The dereference
    // relies on the wait above having loaded the plan.
    const QJsonObject food = view->slot(QStringLiteral("pranzo"))->chosen().first();
    for (auto _ : state) {
        view->toggleDish(food);  // runs to its first wait: the redraw
        // Qt normally postpones layout to a later event, which would land in the paused part;
        // activating it here keeps that cost in the measurement.
        if (view->layout()) view->layout()->activate();
        // Draining the pending ticks stops one iteration's request from overlapping the next tick.
        state.PauseTiming();
        while (!view->pendingTicks().isEmpty()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        state.ResumeTiming();
    }
    state.SetLabel("lunch of 6 foods, 4 alternatives");
    delete view;
}
// The count is fixed because the untimed wait in each iteration would otherwise be repeated until
// enough timed microseconds add up.
BENCHMARK(BM_DesktopViewRedrawAfterATick)->Unit(benchmark::kMicrosecond)->Iterations(200);

}  // namespace

int main(int argc, char** argv) {
    // Must precede the QApplication constructor, which picks the platform plugin; offscreen needs
    // no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ApiConfig::setBaseUrl(QStringLiteral("http://127.0.0.1:9"));
    g_fixture = std::make_unique<Fixture>();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Released while the QApplication still exists, rather than at static destruction after main
    // has returned.
    g_fixture.reset();
    return 0;
}
