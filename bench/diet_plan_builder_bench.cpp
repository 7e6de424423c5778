// The weekly plan builder on the UI thread with a full week (7 days × 5
// slots × 3 options × 6 foods = 630 foods): the meals step built again after
// one food was added to the open lunch slot (what the builder does when the
// picker answers), and one paint of the weight goal chart at the size the
// onboarding wizard gives it; and reading a stored meal name after a long
// run of blanks.

#include "config/api_config.h"
#include "core/prefs.h"
#include "core/provider_container.h"
#include "models/client_profile.h"
#include "models/diet_plan_builder.h"
#include "platform/secure_store.h"
#include "providers/auth_provider.h"
#include "providers/client_data_providers.h"
#include "providers/client_service_provider.h"
#include "screens/client/diet/diet_plan_wizard_screen.h"
#include "services/api_client.h"
#include "services/client_service.h"
#include "services/storage_service.h"
#include "widgets/diet/weight_goal_chart.h"

#include <QApplication>
#include <QImage>
#include <QLayout>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

class BuilderNoSecrets final : public platform::SecureStore {
public:
    QCoro::Task<std::optional<QString>> read(const QString&) override { co_return std::nullopt; }
    QCoro::Task<void> write(const QString&, const QString&) override { co_return; }
    QCoro::Task<void> remove(const QString&) override { co_return; }
};

struct BuilderFixture {
    QTemporaryDir dir;
    BuilderNoSecrets secrets;
    core::Prefs prefs{dir.filePath("p.ini")};
    StorageService storage{secrets, prefs};
    ApiClient api{storage};
    std::shared_ptr<ClientService> service = std::make_shared<ClientService>(api);
    core::ProviderContainer container{{core::override(currentUserProvider, std::optional<User>()),
                                       core::override(clientServiceProvider, service),
                                       core::override(clientDataProvider, ClientProfile{})}};
};

std::unique_ptr<BuilderFixture> g_builder;

void BM_MealsStepAfterAddingAFood(benchmark::State& state) {
    auto* screen = new DietPlanWizardScreen(g_builder->container, false);
    screen->resize(1000, 900);
    screen->show();
    screen->chooseStructure(false);
    for (int d = 0; d < 7; ++d) {
        screen->selectDay(d);
        for (const plan_builder::PlanSlot& slot : plan_builder::planSlots())
            for (int o = 0; o < 3; ++o)
                for (int f = 0; f < 6; ++f) {
                    plan_builder::WizMeal meal{QStringLiteral("Alimento %1-%2").arg(o).arg(f), 80 + f * 10, 120 + f, 8, 15, 4};
                    if (d == 6 && slot.key == QLatin1String("cena") && o == 2 && f == 5) continue;  // room for the timed one
                    screen->addPickedFood(slot.key, o, meal);
                }
    }
    screen->goTo(3);
    screen->selectDay(6);
    screen->toggleSlot(QStringLiteral("pranzo"));
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const plan_builder::WizMeal added{QStringLiteral("Pollo"), 150, 250, 46, 0, 6};
    for (auto _ : state) {
        screen->addPickedFood(QStringLiteral("pranzo"), 2, added);
        if (screen->layout()) screen->layout()->activate();
        state.PauseTiming();
        screen->removeFood(QStringLiteral("pranzo"), 2, 6);
        // The event loop between two picks: shows, layouts and deletions done.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.SetLabel("630 foods, lunch of 3 options open");
    delete screen;
}
BENCHMARK(BM_MealsStepAfterAddingAFood)->Unit(benchmark::kMicrosecond)->Iterations(200);

void BM_WeightGoalChartPaint(benchmark::State& state) {
    QImage image(600, 160, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter p(&image);
        paintWeightGoalChart(p, QSizeF(600, 160), 80.0, 75.0, QColor(0xFFEF4444));
    }
    state.SetLabel("600 x 160, 80 kg to 75 kg");
}
BENCHMARK(BM_WeightGoalChartPaint)->Unit(benchmark::kMicrosecond);

// A stored meal name with 1,000 to 32,000 blanks before its "(80 g)": the
// time per character stays flat (linear).
void BM_DecodeMealNameAfterBlanks(benchmark::State& state) {
    const QString stored = QStringLiteral("Riso") + QString(state.range(0), QLatin1Char(' ')) + QStringLiteral("(80 g)");
    for (auto _ : state) benchmark::DoNotOptimize(plan_builder::decodeMealName(stored).second);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DecodeMealNameAfterBlanks)->Arg(1000)->Arg(8000)->Arg(32000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ApiConfig::setBaseUrl(QStringLiteral("http://127.0.0.1:9"));
    g_builder = std::make_unique<BuilderFixture>();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_builder.reset();
    return 0;
}
