// bench: movara-promo-offers-bench
// The offers of the gym's promotions: the promotion sheet of an offer that
// covers 30 trainers with 5 discounted offerings each, built and laid out
// 560 px wide (the UI-thread work of opening it; target under 8 ms); and the
// list of who redeemed an offer at 2,000 rows, built, laid out and one frame
// of its viewport painted (model/view: only the rows in view are drawn;
// target under 10 ms per 1,000 rows).

#include "core/provider_container.h"
#include "widgets/card_payments/offer_redemptions_sheet.h"
#include "widgets/card_payments/promo_detail_sheet.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QJsonArray>
#include <QListView>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The post has the same shape for any counts: offering o is priced 45 * (o + 1), and the new price
// is 85% of that, matching the 15 percent of the offer. For o = 1 that is 10 lessons, 90.0 down to
// 76.5.
QJsonObject promoBenchPost(int trainers, int offerings) {
    QJsonArray list;
    for (int t = 0; t < trainers; ++t) {
        QJsonArray applied;
        for (int o = 0; o < offerings; ++o)
            applied.append(QJsonObject{{"title", QStringLiteral("Pacchetto %1 lezioni").arg(5 + o * 5)},
                                       {"original_price", 45.0 * (o + 1)},
                                       {"new_price", 45.0 * (o + 1) * 0.85},
                                       {"interval", o % 2 ? "monthly" : "trimester"}});
        // Every fourth trainer, from t = 0, is a nutritionist: 8 of 30.
        list.append(QJsonObject{{"trainer_id", QStringLiteral("t-%1").arg(t)},
                                {"username", QStringLiteral("coach.%1").arg(t)},
                                {"role", t % 4 == 0 ? "nutritionist" : "trainer"},
                                {"applied_offerings", applied}});
    }
    // The expiry lies far ahead, so the post stays unexpired whenever the benchmark runs.
    return QJsonObject{{"post_type", "promo"},
                       {"content", "Personal -15%\nTutti i pacchetti dei nostri trainer a prezzo ridotto fino a domenica."},
                       {"author_username", "movarafitness.milano"},
                       {"posted_as_gym", true},
                       {"expires_at", "2099-01-01T00:00:00Z"},
                       {"offer", QJsonObject{{"offer_id", "of-1"}, {"discount_type", "percent"}, {"discount_value", 15}, {"offer_target", "trainer"},
                                             {"coupon_code", "PT15"}, {"trainers", list}}}};
}

// The post and the host are made once, outside the timing; each pass times the sheet's
// construction, layout and destruction.
void BM_PromoSheetThirtyTrainers(benchmark::State& state) {
    core::ProviderContainer container;
    const QJsonObject post = promoBenchPost(30, 5);
    QWidget host;
    host.resize(560, 900);
    auto* box = new QVBoxLayout(&host);
    for (auto _ : state) {
        auto* sheet = new PromoDetailSheet(container, post, &host);
        box->addWidget(sheet);
        // Lays the sheet out now; otherwise the layout would wait for a posted event, and no event
        // loop runs here.
        box->activate();
        benchmark::DoNotOptimize(sheet->sizeHint());
        // Deleting the sheet also takes it out of the host and its layout, so each pass starts
        // with an empty box.
        delete sheet;
    }
    state.counters["trainers"] = 30;
    // 30 trainers times 5 offerings; change it together with the arguments of promoBenchPost.
    state.counters["offerings"] = 150;
}
BENCHMARK(BM_PromoSheetThirtyTrainers)->Unit(benchmark::kMillisecond);

void BM_RedemptionsList(benchmark::State& state) {
    const int count = int(state.range(0));
    QList<QJsonObject> rows;
    for (int i = 0; i < count; ++i) {
        // Days stop at 28, so every month gives a valid date: i = 13 gives 2025-02-14.
        QJsonObject r{{"redeemed_at", QStringLiteral("2025-%1-%2T18:30:00Z").arg(1 + i % 12, 2, 10, QLatin1Char('0')).arg(1 + i % 28, 2, 10, QLatin1Char('0'))},
                      {"source_label", i % 3 ? "In app" : "Reception"}};
        // Some rows lack a name, some a username, and every 45th (i = 0, 45, 90...) lacks both.
        if (i % 9) r.insert("name", QStringLiteral("Cliente %1").arg(i));
        if (i % 5) r.insert("username", QStringLiteral("cliente.%1").arg(i));
        rows.append(r);
    }
    QWidget host;
    host.resize(480, 640);
    auto* box = new QVBoxLayout(&host);
    QImage frame(480, 640, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QListView* list = redemptionsListView(rows, &host);
        box->addWidget(list);
        box->activate();
        // The host is never shown, so the viewport is given the list's size by hand before it is
        // painted.
        list->viewport()->resize(list->size());
        QPainter painter(&frame);
        list->viewport()->render(&painter);
        painter.end();
        benchmark::DoNotOptimize(list->model()->rowCount());
        delete list;
    }
    state.counters["rows"] = count;
}
// At 2,000 rows the target of 10 ms per 1,000 means 20 ms for a pass.
BENCHMARK(BM_RedemptionsList)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
