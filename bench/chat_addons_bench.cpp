// The chat's add-ons on the UI thread:
// - one keystroke of the emoji keyboard's search over the whole table
//   (1,870 emoji, Italian and English names and keywords): the words of
//   the query matched, the results ranked (the index is built before);
// - one keystroke of the forward picker's search over 1,000 conversations
//   in a sheet on screen: the list filtered, the model reset and the view
//   told, as a person's typing does.
//
//   movara-chat-addons-bench --benchmark_counters_tabular=true

#include "utils/emoji_catalog.h"
#include "widgets/app_anim.h"
#include "widgets/chat/chat_forward_picker.h"

#include <QApplication>
#include <QJsonArray>
#include <QListView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

void BM_EmojiSearchKeystroke(benchmark::State& state) {
    // Warm: the first search builds the index.
    benchmark::DoNotOptimize(emoji_catalog::search(QStringLiteral("a")));
    static const char* const queries[] = {"c", "cu", "cuo", "cuor", "cuore", "pollice in", "smile", "bandiera it"};
    size_t i = 0;
    qsizetype hits = 0;
    for (auto _ : state) {
        const QList<int> found = emoji_catalog::search(QString::fromUtf8(queries[i++ % std::size(queries)]));
        hits += found.size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["emoji"] = double(emoji_catalog::count());
    state.counters["hits/search"] = double(hits) / double(std::max<int64_t>(1, state.iterations()));
}
BENCHMARK(BM_EmojiSearchKeystroke)->Unit(benchmark::kMicrosecond);

void BM_ForwardPickerSearchKeystroke(benchmark::State& state) {
    static const char* const first[] = {"Giulia", "Marco", "Sara", "Luca", "Elena", "Francesca", "Paolo", "Chiara", "Davide", "Marta"};
    static const char* const last[] = {"Rossi", "Bianchi", "Conti", "Moretti", "Greco", "Ferrari", "Romano", "Ricci", "Gallo", "Costa"};
    QJsonArray list;
    for (int i = 0; i < 1000; ++i) {
        const bool group = i % 10 == 0;
        QJsonObject c{{"id", QStringLiteral("c-%1").arg(i)}, {"is_group", group}};
        c.insert("other_user_name", group ? QStringLiteral("Gruppo %1").arg(i)
                                          : QStringLiteral("%1 %2 %3").arg(QString::fromLatin1(first[i % 10]),
                                                                           QString::fromLatin1(last[(i / 10) % 10]))
                                                .arg(i));
        if (!group) c.insert("other_user_id", QStringLiteral("u-%1").arg(i));
        list.append(c);
    }
    ForwardPickerSettings settings;
    settings.title = QStringLiteral("Inoltra a");
    settings.initial = list;
    QWidget window;
    window.resize(520, 700);
    auto* sheet = new ForwardPickerSheet(settings, {}, &window);
    sheet->setGeometry(window.rect());
    window.show();
    QCoreApplication::processEvents();
    static const char* const queries[] = {"m", "ma", "mar", "marc", "marco", "marco b", "s", "sa", "sar", ""};
    size_t i = 0;
    for (auto _ : state) {
        sheet->setQuery(QString::fromUtf8(queries[i++ % std::size(queries)]));
        benchmark::DoNotOptimize(sheet->listView()->model()->rowCount());
    }
    state.counters["conversations"] = double(sheet->targets().size());
}
BENCHMARK(BM_ForwardPickerSearchKeystroke)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    AppAnim::setEnabled(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
