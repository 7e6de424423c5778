// The nutritionist's diet planner on the UI thread, with 500 custom foods in
// the catalogue and a full week open (7 days × 8 slots × 8 foods): the
// redraw after one food is dropped into a slot (the entry added, the day's
// cards and totals drawn again and painted; the store's write follows a
// moment later, once for a run of drops, and is measured on its own), a
// keystroke in the food search over the 559 foods, and the week's PDF.

#include "core/prefs.h"
#include "core/provider_container.h"
#include "models/user.h"
#include "providers/auth_provider.h"
#include "providers/nutritionist_data_providers.h"
#include "providers/session_providers.h"
#include "screens/nutritionist/nutritionist_dashboard_screen.h"
#include "screens/nutritionist/nutritionist_diet_pdf.h"
#include "screens/nutritionist/nutritionist_food_planner.h"
#include "screens/nutritionist/nutritionist_planner_store.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

namespace np = nutri_plan;

const char* const kFoodWords[] = {"Bresaola", "Ricotta", "Farro", "Ceci", "Merluzzo", "Pesca", "Zucca", "Orzo", "Melanzane", "Fagiolini"};

// 500 custom foods and one standard diet holding a full week of them.
void seed(core::Prefs& prefs) {
    QJsonArray foods;
    for (int i = 0; i < 500; ++i) {
        np::FoodItem f;
        f.id = QStringLiteral("custom_%1").arg(1700000000000LL + i);
        f.name = QStringLiteral("%1 della casa %2").arg(QString::fromLatin1(kFoodWords[i % 10])).arg(i);
        f.emoji = QStringLiteral("🍽️");
        f.kcal = 80 + i % 300;
        f.protein = 5 + i % 20;
        f.carbs = 10 + i % 50;
        f.fat = 1 + i % 15;
        f.gramsPerUnit = 50 + i % 100;
        f.category = np::foodCategories().at(i % 9);
        foods.append(f.toJson());
    }
    prefs.setString(np::scopedKey(np::kCustomFoodsKey, QStringLiteral("n1")), QString::fromUtf8(QJsonDocument(foods).toJson(QJsonDocument::Compact)));
    np::DietTemplate t;
    t.id = QStringLiteral("tpl_1");
    t.name = QStringLiteral("Settimana piena");
    for (int day = 0; day < 7; ++day) {
        t.mealsPerDay.insert(day, 8);
        for (const np::MealSlot& slot : np::mealSlots(8))
            for (int k = 0; k < 8; ++k) {
                auto food = std::make_shared<const np::FoodItem>(np::FoodItem::fromJson(foods.at((day * 64 + k * 8 + slot.key.size()) % 500).toObject()));
                t.weeklyPlan[day].slot(slot.key).append({food, 60 + k * 10, k % 3 == 0 ? QStringLiteral("qty") : QStringLiteral("g")});
            }
    }
    prefs.setString(np::scopedKey(np::kDietTemplatesKey, QStringLiteral("n1")),
                    QString::fromUtf8(QJsonDocument(QJsonArray{t.toJson()}).toJson(QJsonDocument::Compact)));
}

struct Fixture {
    QTemporaryDir dir;
    std::shared_ptr<core::Prefs> prefs = [this] {
        auto p = std::make_shared<core::Prefs>(dir.filePath(QStringLiteral("prefs.ini")));
        seed(*p);
        return p;
    }();
    core::ProviderContainer container{{
        core::override(prefsProvider, prefs),
        core::override(currentUserProvider, std::optional<User>(User{QStringLiteral("n1")})),
        core::override(nutritionistDataProvider, QJsonObject{{"clients", QJsonArray{}}, {"active_clients", 0}, {"at_risk_clients", 0}}),
        core::override(nutritionistNotesProvider, QList<QJsonObject>{}),
    }};
    std::unique_ptr<NutritionistDashboardScreen> page;
};

std::unique_ptr<Fixture> g_planner;

// Until the removal that undoes a drop has been laid out and painted to the
// end (each container's layout request posts its parent's), so that the
// next round measures the drop alone.
void settle() {
    for (int i = 0; i < 8; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

NutritionistDashboardScreen* openStandard() {
    if (!g_planner->page) {
        g_planner->page = std::make_unique<NutritionistDashboardScreen>(g_planner->container);
        g_planner->page->resize(1440, 900);
        g_planner->page->show();
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
        g_planner->page->setView(QStringLiteral("standards"));
        g_planner->page->openTemplate(QStringLiteral("tpl_1"));
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    }
    return g_planner->page.get();
}

void BM_PlannerRedrawAfterADrop(benchmark::State& state) {
    NutritionistDashboardScreen* page = openStandard();
    NutriFoodPlannerView* view = page->plannerView();
    if (!view || page->plannerData().customFoods.size() != 500) {
        state.SkipWithError("the planner did not open");
        return;
    }
    const np::FoodPtr food = page->plannerData().customFoods.at(123);
    // Everything the UI thread does until the screen shows the drop: the
    // entry, the day's cards and totals, the layout and the paint of what
    // changed (the card, the cards it moved, the totals). The store's write
    // comes PlannerStore::kWriteDelayMs later; a round it falls in counts it.
    for (auto _ : state) {
        page->addEntry(0, QStringLiteral("pranzo"), {food, 150, QStringLiteral("g")});
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        state.PauseTiming();
        page->removeEntry(0, QStringLiteral("pranzo"), 8);
        settle();
        state.ResumeTiming();
    }
    state.SetLabel("559 foods, 7 × 8 slots × 8 foods");
}
BENCHMARK(BM_PlannerRedrawAfterADrop)->Unit(benchmark::kMillisecond);

// The same without the turn of the event loop: the entry and the views' update alone.
void BM_PlannerDropStateOnly(benchmark::State& state) {
    NutritionistDashboardScreen* page = openStandard();
    const np::FoodPtr food = page->plannerData().customFoods.at(123);
    for (auto _ : state) {
        page->addEntry(0, QStringLiteral("pranzo"), {food, 150, QStringLiteral("g")});
        state.PauseTiming();
        page->removeEntry(0, QStringLiteral("pranzo"), 8);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PlannerDropStateOnly)->Unit(benchmark::kMillisecond);

void BM_FoodSearchKeystroke(benchmark::State& state) {
    NutritionistDashboardScreen* page = openStandard();
    int i = 0;
    for (auto _ : state) {
        page->setFoodSearch(i++ % 2 ? QStringLiteral("ri") : QStringLiteral("r"));
        benchmark::DoNotOptimize(page->plannerView());
    }
    page->setFoodSearch(QString());
}
BENCHMARK(BM_FoodSearchKeystroke)->Unit(benchmark::kMillisecond);

// The write that follows the drop in the next turn: the whole week of standards to the store.
void BM_WeekWrittenToTheStore(benchmark::State& state) {
    NutritionistDashboardScreen* page = openStandard();
    np::PlannerStore store(g_planner->prefs);
    const np::PlannerData data = page->plannerData();
    for (auto _ : state) {
        store.saveDietTemplates(data);
        store.flush();
    }
    state.SetLabel("448 entries");
}
BENCHMARK(BM_WeekWrittenToTheStore)->Unit(benchmark::kMillisecond);

// A full week that fits its pages: every day 5 meals of 3 foods (105 foods).
void BM_WeekPdf(benchmark::State& state) {
    NutritionistDashboardScreen* page = openStandard();
    const np::WeeklyPlan& full = page->plannerData().dietTemplates.first().weeklyPlan;
    np::WeeklyPlan week;
    for (int day = 0; day < 7; ++day)
        for (const np::MealSlot& slot : np::mealSlots(5)) week[day].slot(slot.key) = full.value(day).entries(slot.key).mid(0, 3);
    qint64 bytes = 0;
    for (auto _ : state) {
        try {
            bytes = nutri_pdf::buildDietPdf(QStringLiteral("Giulia Rossi"), [](int) { return 5; }, week,
                                            QDateTime(QDate(2026, 3, 5), QTime(9, 0))).size();
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            return;
        }
    }
    state.SetLabel(QStringLiteral("7 pages, 105 foods, %1 KB").arg(bytes / 1024).toStdString());
}
BENCHMARK(BM_WeekPdf)->Unit(benchmark::kMillisecond);

// The 7 × 8 × 8 week does not fit A4 at the document's sizes: how long the refusal takes.
void BM_OverfullWeekPdfRefused(benchmark::State& state) {
    NutritionistDashboardScreen* page = openStandard();
    const np::WeeklyPlan& full = page->plannerData().dietTemplates.first().weeklyPlan;
    int refused = 0;
    for (auto _ : state) {
        try {
            nutri_pdf::buildDietPdf(QStringLiteral("Giulia Rossi"), [](int) { return 8; }, full, QDateTime(QDate(2026, 3, 5), QTime(9, 0)));
        } catch (const nutri_pdf::DietPdfError&) {
            ++refused;
        }
    }
    benchmark::DoNotOptimize(refused);
    state.SetLabel("448 foods: refused, naming Monday");
}
BENCHMARK(BM_OverfullWeekPdfRefused)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    g_planner = std::make_unique<Fixture>();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    g_planner.reset();
    benchmark::Shutdown();
    return 0;
}
