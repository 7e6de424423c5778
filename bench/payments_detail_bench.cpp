// The owner's payments list at a busy gym: 5,000 payments over 24 months.
// Loading the answer (source filter, the UTC times read, local month keys,
// newest first), the month chips, and one month chip change (the month's
// rows picked and every row's flags, menu and reference line worked out).

#include "widgets/payments_detail_sheet.h"

#include <benchmark/benchmark.h>

#include <QJsonArray>
#include <QTimeZone>

namespace {

QJsonObject paymentsBenchAnswer() {
    static const char* const sources[] = {"cash", "pos", "bank", "cash", "pos", "stripe"};
    const QDateTime start(QDate(2024, 1, 1), QTime(7, 0), Qt::UTC);
    QJsonArray transfers;
    for (int i = 0; i < 5000; ++i) {
        const QDateTime at = start.addSecs(qint64(i) * 24 * 31 * 86400 / 5000 * 1 + (i * 7919) % 3600);
        QJsonObject p{{"id", QStringLiteral("p-%1").arg(i)},
                      {"amount", i % 50 == 0 ? -12.5 : 25.0 + i % 40},
                      {"refunded_amount", i % 17 == 0 ? 10.0 : 0.0},
                      {"status", i % 23 == 0 ? "refunded" : "succeeded"},
                      {"source", sources[i % 6]},
                      {"payment_method", sources[i % 6]},
                      {"created_at", at.toString(Qt::ISODate)},
                      {"client_name", QStringLiteral("Cliente %1").arg(i % 400)},
                      {"description", QStringLiteral("Abbonamento mensile")},
                      {"receipt_code", QStringLiteral("RS-2025-%1").arg(i, 6, 10, QLatin1Char('0'))}};
        if (i % 50 == 0) p.insert("refund_of_payment_id", QStringLiteral("p-%1").arg(i - 1));
        transfers.append(p);
    }
    return QJsonObject{{"transfers", transfers}};
}

void BM_PaymentsLoadSortAndMonthKeys(benchmark::State& state) {
    const QJsonObject answer = paymentsBenchAnswer();
    const QTimeZone zone(3600);
    qsizetype rows = 0, months = 0;
    for (auto _ : state) {
        const QList<payments_detail::Entry> entries = payments_detail::entriesOf(answer, PaymentsSource::cash, zone);
        const QStringList chips = payments_detail::availableMonths(entries);
        rows = entries.size();
        months = chips.size();
        benchmark::DoNotOptimize(chips.data());
    }
    state.counters["rows"] = double(rows);
    state.counters["months"] = double(months);
}
BENCHMARK(BM_PaymentsLoadSortAndMonthKeys)->Unit(benchmark::kMillisecond);

void BM_PaymentsMonthChipChange(benchmark::State& state) {
    const QJsonObject answer = paymentsBenchAnswer();
    const QTimeZone zone(3600);
    const QList<payments_detail::Entry> entries = payments_detail::entriesOf(answer, PaymentsSource::cash, zone);
    const QStringList chips = payments_detail::availableMonths(entries);
    const QDateTime now(QDate(2025, 12, 31), QTime(12, 0), Qt::UTC);
    int i = 0;
    qsizetype shown = 0;
    for (auto _ : state) {
        const std::optional<QString> month = chips.at(i++ % chips.size());
        const QList<const payments_detail::Entry*> visible = payments_detail::visibleEntries(entries, month);
        qsizetype menus = 0;
        for (const payments_detail::Entry* e : visible) {
            const payments_detail::RowFlags f = payments_detail::flagsOf(e->data, now);
            menus += payments_detail::menuValues(f).size() + payments_detail::referenceLine(e->data, f).size() +
                     payments_detail::formatRowDate(e->data.value(QLatin1String("created_at")), zone).size();
        }
        shown = visible.size();
        benchmark::DoNotOptimize(menus);
    }
    state.counters["shown"] = double(shown);
}
BENCHMARK(BM_PaymentsMonthChipChange)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
