// The dashboard's largest masonry: twelve items in three columns (the pinned
// header, eight pinned cards and panels, three free panels), laid out from
// empty memory (the full search) and again with unchanged heights (the path
// most frames take).

#include "widgets/home/home_masonry.h"

#include <benchmark/benchmark.h>

namespace {

QList<HomeMasonryItem> dashboardItems() {
    auto pinned = [](int c, int s = 1) {
        HomeMasonryItem i;
        i.column = c;
        i.span = s;
        return i;
    };
    auto freeItem = [](QList<int> spans) {
        HomeMasonryItem i;
        i.spans = spans;
        return i;
    };
    return {pinned(0, 3), pinned(2), pinned(0), pinned(1), pinned(2), pinned(0),
            pinned(0),    pinned(1), pinned(2), freeItem({1}), freeItem({1}), freeItem({1, 2, 3})};
}

double heightOf(int item, double width) {
    static const double base[] = {64, 180, 320, 410, 260, 300, 190, 350, 280, 240, 220, 420};
    return base[item] * (400.0 / std::max(200.0, width));
}

void BM_MasonrySearch12Items3Columns(benchmark::State& state) {
    const QList<HomeMasonryItem> items = dashboardItems();
    for (auto _ : state) {
        HomeMasonryEngine e;
        e.setColumnWidths({397, 353, 354});
        benchmark::DoNotOptimize(e.layout(items, heightOf));
    }
}
BENCHMARK(BM_MasonrySearch12Items3Columns)->Unit(benchmark::kMicrosecond);

void BM_MasonryRelayoutUnchanged(benchmark::State& state) {
    const QList<HomeMasonryItem> items = dashboardItems();
    HomeMasonryEngine e;
    e.setColumnWidths({397, 353, 354});
    e.layout(items, heightOf);
    for (auto _ : state) benchmark::DoNotOptimize(e.layout(items, heightOf));
}
BENCHMARK(BM_MasonryRelayoutUnchanged)->Unit(benchmark::kMicrosecond);

}  // namespace
