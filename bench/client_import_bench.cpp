// The import's row picker at 3,000 people, on the UI thread:
// - BM_ImportPickerKeystroke: one keystroke in the search box (the row test
//   over every row, both list models reset, the header, tabs and footer
//   updated, the rows in view painted);
// - BM_ImportPickerFilterChange: one chip's value changed (the same, plus
//   the chip row rebuilt);
// - BM_ImportPlanGroups: the plan groups of 3,000 chosen people (the plans
//   step's input, formed when "Importa" is pressed).
// Targets: a keystroke or a filter change under 16 ms, the plan groups under 5 ms.
//
//   movara-client-import-bench --benchmark_counters_tabular=true

#include "core/provider_container.h"
#include "core/wall_clock.h"
#include "models/client_import.h"
#include "widgets/app_anim.h"
#include "widgets/client_record/client_import_picker.h"

#include <QApplication>
#include <QImage>
#include <QJsonArray>
#include <QListView>
#include <benchmark/benchmark.h>

namespace {

// Builds one synthetic preview of people and times the picker and the plan grouping against it.
// The two picker cases each set up a host holding a shown widget, then change its query or filters
// and paint the list in every iteration; the plan case needs no widget and works on the parsed
// preview. Setup stays outside the timed loops. main creates the QApplication before the cases
// run, because the hosts build widgets.
constexpr int kPeople = 3000;
const QStringList kFirst{"Giulia", "Marco", "Sara", "Luca", "Chiara", "Davide", "Elena", "Matteo", "Anna", "Paolo"};
const QStringList kLast{"Rossi", "Bianchi", "Esposito", "Colombo", "Romano", "Ricci", "Gallo", "Conti", "Greco", "Marino"};

// Every field derives from the index, so runs differ only by the current date. For i = 123 the
// person is "Luca Esposito123" on row 125, with "Piano 3", an expiry 63 days ahead and a
// certificate ending in 83 days.
QJsonObject benchPreview() {
    QJsonArray rows;
    // Read once, so all rows count their days from the same date.
    const QDate today = core::currentDate();
    for (int i = 0; i < kPeople; ++i) {
        QJsonObject r{{"row", i + 2},
                      {"display_name", QString(kFirst.at(i % 10) + QLatin1Char(' ') + kLast.at((i / 10) % 10) + QString::number(i))},
                      {"email", QStringLiteral("persona%1@esempio.it").arg(i)},
                      {"phone", QStringLiteral("+39 333 %1").arg(100000 + i)},
                      {"fiscal_code", QStringLiteral("RSSGLI%1X").arg(80 + i % 20)},
                      {"gender", i % 2 ? "M" : "F"},
                      {"status", i % 5 ? "Active" : "Inactive"},
                      {"plan_name", QStringLiteral("Piano %1").arg(i % 12)},
                      {"plan_key", QStringLiteral("piano-%1").arg(i % 12)},
                      {"expiry_date", today.addDays(i % 400 - 60).toString(Qt::ISODate)},
                      {"cert_expiry", today.addDays(i % 300 - 40).toString(Qt::ISODate)},
                      {"last_seen", today.addDays(-(i % 90)).toString(Qt::ISODate)},
                      {"join_date", today.addDays(-(i % 900)).toString(Qt::ISODate)},
                      {"existing", i % 7 == 0}};
        // Only people marked as existing get this: i = 7 adds "certificato", i = 14 the
        // subscription text.
        if (i % 7 == 0) r.insert("adds", QJsonArray{i % 2 ? "certificato" : "abbonamento più recente"});
        // A second row number for every eleventh person, such as 13 and 9011 for i = 11. Starting
        // at 9000 keeps it clear of the preview's own rows, 2 to 3001.
        if (i % 11 == 0) r.insert("rows", QJsonArray{i + 2, 9000 + i});
        rows.append(r);
    }
    QJsonArray plans;
    // The count must match the i % 12 used for plan_key above, so that each person's key has its
    // plan here.
    for (int p = 0; p < 12; ++p)
        plans.append(QJsonObject{{"key", QStringLiteral("piano-%1").arg(p)}, {"name", QStringLiteral("Piano %1").arg(p)},
                                 {"price", 40 + p * 5}, {"duration_months", 1 + p % 6}});
    return QJsonObject{{"rows_preview", rows},
                       {"fields_mapped", QJsonArray{"cert_expiry", "plan_name", "expiry_date", "last_seen", "status"}},
                       {"plans", plans}};
}

// The container is declared before the picker built on it, so it is also destroyed after it.
struct PickerHost {
    core::ProviderContainer container;
    ClientImportPicker picker{container, benchPreview(), {}};
    QImage frame{QSize(1040, 740), QImage::Format_ARGB32_Premultiplied};
    PickerHost() {
        picker.resize(1040, 740);
        picker.show();
        // Handles the events of the first show here, before any timing starts.
        QApplication::processEvents();
    }
    // What the screen shows next: the rows in view painted.
    void paint() {
        // Renders directly into the image, without waiting for a paint event.
        if (auto* list = picker.findChild<QListView*>(QStringLiteral("importFileList"))) list->viewport()->render(&frame);
    }
};

void BM_ImportPickerKeystroke(benchmark::State& state) {
    // The library may call this function several times with different iteration counts; each call
    // builds a new host, untimed.
    PickerHost host;
    const QStringList keys{"m", "ma", "mar", "marc", "marco", "marco1", "marco", "mar", "m", ""};
    int k = 0;
    for (auto _ : state) {
        host.picker.setQuery(keys.at(k++ % keys.size()));
        host.paint();
        benchmark::DoNotOptimize(host.picker.visible().size());
    }
}

void BM_ImportPickerFilterChange(benchmark::State& state) {
    PickerHost host;
    // Filters carry over between iterations, so the time is an average over the cycle of six
    // changes.
    const QList<QPair<QString, QString>> changes{{"status", "active"}, {"cert", "expired"}, {"existing", "existing_incomplete"},
                                                 {"status", ""},       {"cert", ""},        {"existing", ""}};
    int k = 0;
    for (auto _ : state) {
        const auto& c = changes.at(k++ % changes.size());
        // An empty value is passed as an invalid QVariant.
        host.picker.setFilter(c.first, c.second.isEmpty() ? QVariant() : QVariant(c.second));
        host.paint();
        benchmark::DoNotOptimize(host.picker.visible().size());
    }
}

void BM_ImportPlanGroups(benchmark::State& state) {
    const client_import::ImportPreview preview = client_import::ImportPreview::fromJson(benchPreview());
    QSet<int> all;
    // These are positions in preview.rows, from 0, not the sheet's row numbers, which start at 2.
    for (int i = 0; i < int(preview.rows.size()); ++i) all.insert(i);
    for (auto _ : state) {
        const QList<client_import::ImportPlanGroup> groups = client_import::planGroups(preview, all, true);
        benchmark::DoNotOptimize(groups.size());
    }
}

}  // namespace

BENCHMARK(BM_ImportPickerKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportPickerFilterChange)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportPlanGroups)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Must precede the QApplication, which picks its platform plugin when constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AppAnim::setEnabled(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
