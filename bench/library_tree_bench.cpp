// bench: movara-library-bench
// The trainer library at practice size: a generated library of 2,000
// workouts in 300 nested folders (four levels, some workouts in two
// folders, some in none). Building the tree (index and rows with every
// folder open), one search keystroke, and painting one scrolled frame of
// the painted table at 1440×900. Then hostile folder lists: a chain of
// 10,000 or 50,000 folders, each inside the one before, with a workout in
// every folder (the backend or a backup file may send such a list): the
// tree indexes it and builds the closed and the fully open rows; the
// index of the chain alone at three sizes (it grows linearly); the index
// a large library's list builds on its worker; and what the UI thread
// still does when that index comes back.

#include "models/library_tree.h"
#include "screens/trainer/trainer_library_items.h"
#include "widgets/library/library_table.h"
#include "widgets/library/library_table_view.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QJsonArray>
#include <QPainter>
#include <QScrollBar>

namespace {

struct Library {
    QList<QJsonObject> folders;
    QList<QJsonObject> workouts;
    QSet<QString> allFolders;
};

Library generated() {
    static const char* const words[] = {"Panca", "Squat", "Stacco", "Trazioni", "Affondi", "Circuito", "Core", "Mobilità",
                                        "Spinta", "Tirata", "Glutei", "Spalle", "Cardio", "HIIT", "Potenza", "Resistenza"};
    static const char* const levels[] = {"beginner", "intermediate", "advanced"};
    Library lib;
    QStringList ids;
    // 10 roots × 3 children × 3 grandchildren, plus great-grandchildren to 300.
    QList<QPair<QString, QString>> made;  // id, parent
    for (int r = 0; r < 10; ++r) made.append({QStringLiteral("r%1").arg(r), QString()});
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 3; ++c) made.append({QStringLiteral("r%1-%2").arg(r).arg(c), QStringLiteral("r%1").arg(r)});
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 3; ++c)
            for (int g = 0; g < 3; ++g)
                made.append({QStringLiteral("r%1-%2-%3").arg(r).arg(c).arg(g), QStringLiteral("r%1-%2").arg(r).arg(c)});
    for (int i = 0; made.size() < 300; ++i) {
        const QString parent = made[40 + i % 90].first;
        made.append({parent + QStringLiteral("-x%1").arg(i), parent});
    }
    QHash<QString, QJsonArray> filed;
    for (int w = 0; w < 2000; ++w) {
        const QString id = QStringLiteral("w%1").arg(w);
        lib.workouts.append(QJsonObject{{"id", id},
                                        {"title", QStringLiteral("%1 %2 – variante %3").arg(words[w % 16], words[(w / 16) % 16]).arg(w)},
                                        {"duration", 30 + w % 40},
                                        {"difficulty", levels[w % 3]},
                                        {"exercises", QJsonArray{1, 2, 3, 4, 5, 6}},
                                        {"assigned_to", QJsonArray{"Giulia Rossi", "Luca Bianchi"}},
                                        {"assigned_count", w % 4}});
        if (w % 10 == 9) continue;  // unassigned
        filed[made[w % 300].first].append(id);
        if (w % 7 == 0) filed[made[(w * 13) % 300].first].append(id);
    }
    for (const auto& [id, parent] : made) {
        lib.folders.append(QJsonObject{{"id", id},
                                       {"name", QStringLiteral("Cartella %1").arg(id)},
                                       {"parent_id", parent.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(parent)},
                                       {"workout_ids", filed.value(id)}});
        lib.allFolders.insert(id);
    }
    return lib;
}

const Library& fixture() {
    static const Library lib = generated();
    return lib;
}

void BM_LibraryBuildTree(benchmark::State& state) {
    const Library& lib = fixture();
    library::ViewState open;
    open.expanded = lib.allFolders;
    for (auto _ : state) {
        library::LibraryTree tree(library::Kind::workouts);
        tree.setFolders(lib.folders);
        tree.setItems(lib.workouts);
        const library::Rows rows = tree.rows(open);
        benchmark::DoNotOptimize(rows.rows.size());
    }
}
BENCHMARK(BM_LibraryBuildTree)->Unit(benchmark::kMillisecond);

void BM_LibrarySearchKeystroke(benchmark::State& state) {
    const Library& lib = fixture();
    library::LibraryTree tree(library::Kind::workouts);
    tree.setFolders(lib.folders);
    tree.setItems(lib.workouts);
    const QStringList typed{QStringLiteral("s"), QStringLiteral("sq"), QStringLiteral("squ"), QStringLiteral("squa"),
                            QStringLiteral("squat"), QStringLiteral("squat c")};
    int i = 0;
    for (auto _ : state) {
        library::ViewState search;
        search.query = typed[i++ % typed.size()];
        const library::Rows rows = tree.rows(search);
        benchmark::DoNotOptimize(rows.rows.size());
    }
}
BENCHMARK(BM_LibrarySearchKeystroke)->Unit(benchmark::kMillisecond);

// The rows a keystroke hands to the view (the model reset and its layout pass).
void BM_LibrarySearchKeystrokeWithView(benchmark::State& state) {
    const Library& lib = fixture();
    library::LibraryTree tree(library::Kind::workouts);
    tree.setFolders(lib.folders);
    tree.setItems(lib.workouts);
    LibraryTableView::Config config;
    config.columns = library_items::workoutColumns();
    LibraryTableView view(config);
    view.tableModel()->setCellsOf(&library_items::workoutCells);
    view.tableModel()->setTree(&tree);
    view.resize(900, 760);
    view.show();
    const QStringList typed{QStringLiteral("p"), QStringLiteral("pa"), QStringLiteral("pan"), QStringLiteral("panc")};
    int i = 0;
    for (auto _ : state) {
        library::ViewState search;
        search.query = typed[i++ % typed.size()];
        view.tableModel()->setRows(tree.rows(search));
        view.doItemsLayout();
        benchmark::DoNotOptimize(view.verticalScrollBar()->maximum());
    }
}
BENCHMARK(BM_LibrarySearchKeystrokeWithView)->Unit(benchmark::kMillisecond);

void BM_LibraryPaintScrolledFrame(benchmark::State& state) {
    const Library& lib = fixture();
    library::LibraryTree tree(library::Kind::workouts);
    tree.setFolders(lib.folders);
    tree.setItems(lib.workouts);
    library::ViewState open;
    open.expanded = lib.allFolders;
    LibraryTableView::Config config;
    config.columns = library_items::workoutColumns();
    LibraryTableView view(config);
    view.tableModel()->setCellsOf(&library_items::workoutCells);
    view.tableModel()->setTree(&tree);
    view.resize(900, 760);
    view.show();
    view.tableModel()->setRows(tree.rows(open));
    view.doItemsLayout();
    view.setSelecting(true);  // every row paints its selection box too
    QImage frame(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    QScrollBar* bar = view.verticalScrollBar();
    int y = 0;
    for (auto _ : state) {
        y = (y + 37) % std::max(1, bar->maximum());
        bar->setValue(y);
        frame.fill(Qt::transparent);
        view.viewport()->render(&frame);
        benchmark::DoNotOptimize(frame.bits());
    }
    state.counters["rows"] = double(view.tableModel()->rowCount());
}
BENCHMARK(BM_LibraryPaintScrolledFrame)->Unit(benchmark::kMillisecond);

// A chain of n folders, each the parent of the next, one workout in each.
Library nestedChain(int n) {
    Library lib;
    for (int k = 0; k < n; ++k) {
        const QString id = QStringLiteral("c%1").arg(k);
        lib.workouts.append(QJsonObject{{"id", QStringLiteral("w%1").arg(k)}, {"title", QStringLiteral("Workout %1").arg(k)}});
        lib.folders.append(QJsonObject{{"id", id},
                                       {"name", QStringLiteral("Livello %1").arg(k)},
                                       {"parent_id", k == 0 ? QJsonValue(QJsonValue::Null) : QJsonValue(QStringLiteral("c%1").arg(k - 1))},
                                       {"workout_ids", QJsonArray{QStringLiteral("w%1").arg(k)}}});
        lib.allFolders.insert(id);
    }
    return lib;
}

void BM_LibraryNestedChain(benchmark::State& state) {
    const Library lib = nestedChain(int(state.range(0)));
    library::ViewState open;
    open.expanded = lib.allFolders;
    qsizetype shown = 0;
    for (auto _ : state) {
        library::LibraryTree tree(library::Kind::workouts);
        tree.setFolders(lib.folders);
        tree.setItems(lib.workouts);
        const library::Rows closed = tree.rows({});
        const library::Rows rows = tree.rows(open);
        shown = rows.rows.size();
        benchmark::DoNotOptimize(closed.rows.size());
    }
    state.counters["rows"] = double(shown);
}
BENCHMARK(BM_LibraryNestedChain)->Arg(10'000)->Arg(50'000)->Unit(benchmark::kMillisecond);

// The same chain indexed only (the folders and items read, nothing shown yet).
void BM_LibraryNestedChainIndexOnly(benchmark::State& state) {
    const Library lib = nestedChain(int(state.range(0)));
    for (auto _ : state) {
        library::LibraryTree tree(library::Kind::workouts);
        tree.setFolders(lib.folders);
        tree.setItems(lib.workouts);
        benchmark::DoNotOptimize(tree.folders().size());
    }
}
BENCHMARK(BM_LibraryNestedChainIndexOnly)->Arg(12'500)->Arg(25'000)->Arg(50'000)->Unit(benchmark::kMillisecond);

// The index a large library's list builds on its worker: all the data given
// at once, indexed once (off the UI thread; its time is the wait shown as
// "loading", not a stall).
void BM_LibraryNestedChainWorkerIndex(benchmark::State& state) {
    const Library lib = nestedChain(int(state.range(0)));
    for (auto _ : state) {
        const library::LibraryTree tree = library::LibraryTree::indexed(library::Kind::workouts, lib.folders, lib.workouts, {});
        benchmark::DoNotOptimize(tree.folders().size());
    }
}
BENCHMARK(BM_LibraryNestedChainWorkerIndex)->Arg(50'000)->Unit(benchmark::kMillisecond);

// What the UI thread still does when that index comes back: the tree taken
// over, the table model told its items changed and given the closed rows.
void BM_LibraryNestedChainUiThreadShare(benchmark::State& state) {
    const Library lib = nestedChain(int(state.range(0)));
    const library::LibraryTree built = library::LibraryTree::indexed(library::Kind::workouts, lib.folders, lib.workouts, {});
    library::LibraryTree shown;
    LibraryTableModel model;
    model.setCellsOf(&library_items::workoutCells);
    model.setTree(&shown);
    for (auto _ : state) {
        library::LibraryTree handed = built;  // shares the built data, as the move from the worker's result does
        shown = std::move(handed);
        model.itemsChanged();
        model.setRows(shown.rows({}));
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_LibraryNestedChainUiThreadShare)->Arg(50'000)->Unit(benchmark::kMillisecond);

}  // namespace
