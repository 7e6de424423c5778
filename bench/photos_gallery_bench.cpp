// bench: movara-photos-bench
// The progress photo gallery at 600 photos over two years: a column change
// (the photos grouped by month again and the tiles of every month laid out
// at the new side), and the filter applied and grouped.

#include "widgets/app_anim.h"
#include "widgets/progress/photo_gallery_logic.h"
#include "widgets/progress/photos_gallery_page.h"

#include <QJsonObject>
#include <benchmark/benchmark.h>

namespace {

QList<QJsonObject> photosGalleryBenchPhotos() {
    QList<QJsonObject> out;
    const QDate today(2026, 3, 30);
    const char* tags[] = {"FRONT", "SIDE", "BACK", "INIZIO"};
    for (int i = 0; i < 600; ++i) {
        // No picture address: the tiles are laid out without loading anything.
        out.append(QJsonObject{{"photo_id", 1000 + i},
                               {"photo_date", today.addDays(-(i * 730 / 600)).toString(Qt::ISODate)},
                               {"category", QString::fromLatin1(tags[i % 4])},
                               {"is_favorite", i % 9 == 0}});
    }
    return out;
}

// Motion off: the change is laid out at the new side at once, the same work
// as each frame of the tiles' growth when motion is on.
void BM_ColumnChangeOf600Photos(benchmark::State& state) {
    AppAnim::setEnabled(false);
    const QList<QJsonObject> photos = photosGalleryBenchPhotos();
    PhotoGridBody grid(groupPhotosByMonth(photos), [](const QString& v) { return v; }, {}, {});
    grid.resize(1408, grid.heightForWidth(1408));
    grid.show();
    int columns = 3;
    for (auto _ : state) {
        columns = columns == 6 ? 3 : columns + 1;
        const QList<PhotoMonthGroup> groups = groupPhotosByMonth(photos);
        benchmark::DoNotOptimize(groups.size());
        grid.setColumns(columns);
        grid.resize(1408, grid.heightForWidth(1408));
        benchmark::DoNotOptimize(grid.tileSide());
    }
    AppAnim::setEnabled(true);
}
BENCHMARK(BM_ColumnChangeOf600Photos)->Unit(benchmark::kMillisecond);

void BM_FilterAndGroup600Photos(benchmark::State& state) {
    const QList<QJsonObject> photos = photosGalleryBenchPhotos();
    PhotoFilter filter;
    filter.category = QStringLiteral("FRONT");
    for (auto _ : state) {
        const QList<PhotoMonthGroup> groups = groupPhotosByMonth(filterPhotos(photos, filter));
        benchmark::DoNotOptimize(groups.size());
    }
}
BENCHMARK(BM_FilterAndGroup600Photos)->Unit(benchmark::kMillisecond);

}  // namespace
