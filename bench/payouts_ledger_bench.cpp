// bench: movara-payouts-bench
// The payouts ledger of a busy gym: 500 card and desk transactions.
// - BM_LedgerApply500: the payload applied to the owner's ledger (tiles,
//   refunded ids, the lazy list's first rows built) and laid out and painted
//   once at 1000 x 700: the UI-thread work of a load's answer. Target: 16 ms.
// - BM_ReceiptPdf: one A5 receipt PDF with the VAT split, the issuer and the
//   disclosure. Target: 50 ms.
//
//   movara-payouts-bench --benchmark_counters_tabular=true

#include "core/provider_container.h"
#include "widgets/app_anim.h"
#include "widgets/card_payments/quorin_data_summary.h"

#include <QApplication>
#include <QImage>
#include <QJsonArray>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

// Source and fiscal status both use i % 6, so they always pair up the same way: stripe with ok or
// pending_local, cash with failed, bank with the empty status. Rows are 3571 seconds apart in
// ascending order, which keeps all 500 within January 2026.
QJsonObject ledgerBenchPayload() {
    static const char* const sources[] = {"stripe", "cash", "pos", "stripe", "card", "bank"};
    static const char* const fiscal[] = {"ok", "failed", "pending", "pending_local", "voided", ""};
    const QDateTime start(QDate(2026, 1, 1), QTime(8, 0), Qt::UTC);
    QJsonArray transfers;
    for (int i = 0; i < 500; ++i) {
        QJsonObject t{{"id", QStringLiteral("t-%1").arg(i)},
                      {"amount", i % 40 == 0 ? -25.0 : 20.0 + i % 70},
                      {"description", QStringLiteral("Abbonamento mensile %1").arg(i % 12)},
                      {"client_name", QStringLiteral("Cliente %1").arg(i % 300)},
                      {"status", i % 13 == 0 ? "pending" : "succeeded"},
                      {"source", sources[i % 6]},
                      {"created_at", start.addSecs(qint64(i) * 3571).toString(Qt::ISODate)},
                      {"local_payment_id", QStringLiteral("lp-%1").arg(i)},
                      {"fiscal_status", fiscal[i % 6]},
                      {"fiscal_receipt_number", QStringLiteral("0012-%1").arg(i, 4, 10, QLatin1Char('0'))},
                      {"receipt_url", QStringLiteral("https://pay.stripe.com/receipts/%1").arg(i)}};
        // The 13 negative rows each point at the row after them: t-40 refunds t-41. The last is
        // t-480, so the target always exists in the list.
        if (i % 40 == 0) t.insert("refund_of_payment_id", QStringLiteral("t-%1").arg(i + 1));
        transfers.append(t);
    }
    // These totals are constants, not sums of the rows above, but they agree with each other: 5200
    // + 3250.5 = 8450.5 and 30110 + 18100 = 48210.
    return QJsonObject{{"transfers", transfers},
                       {"this_month_gym_revenue", 8450.5},
                       {"this_month_gym_revenue_stripe", 5200.0},
                       {"this_month_gym_revenue_cash", 3250.5},
                       {"gym_revenue", 48210.0},
                       {"gym_revenue_stripe", 30110.0},
                       {"gym_revenue_cash", 18100.0}};
}

// Reuses one ledger and one image for all iterations, so after the first pass it measures
// replacing a filled ledger rather than filling a new one.
void BM_LedgerApply500(benchmark::State& state) {
    AppAnim::setEnabled(false);
    core::ProviderContainer container;
    const QJsonObject payload = ledgerBenchPayload();
    QWidget window;
    window.resize(1000, 700);
    auto* ledger = new QuorinDataSummary(container, QStringLiteral("owner"), &window, false);
    ledger->resize(900, 600);
    QImage frame(1000, 700, QImage::Format_ARGB32_Premultiplied);
    int built = 0;
    for (auto _ : state) {
        ledger->applyPayload(payload);
        ledger->adjustSize();
        // adjustSize() may change the size to fit the content, so the fixed size is set again to
        // keep the painted area equal in every iteration.
        ledger->resize(900, 600);
        // No event loop runs here, so posted layout requests are delivered by hand; this puts
        // their cost inside the timed part and before the painting.
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QPainter p(&frame);
        ledger->render(&p);
        built = ledger->builtRows();
        state.PauseTiming();
        // Objects released with deleteLater() would otherwise pile up from one iteration to the
        // next. They are freed while the clock is paused, so the cleanup is not counted.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["rows_built"] = built;
}
BENCHMARK(BM_LedgerApply500)->Unit(benchmark::kMillisecond);

void BM_ReceiptPdf(benchmark::State& state) {
    // The amount makes the VAT split easy to check: 122 with 22 percent included is 100 net plus
    // 22 tax.
    const QJsonObject t{{"id", "t-1"}, {"amount", 122}, {"description", "Abbonamento mensile Open"}, {"client_name", "Giulia Bianchi"},
                        {"created_at", "2026-01-05T10:00:00Z"}, {"payment_method", "card"}, {"iva_rate_percent", 22},
                        {"iva_category", "Servizi sportivi"}, {"receipt_code", "RS-2026/07"}};
    const QJsonObject payload{{"tax_regime_meta", QJsonObject{{"regime", "ssd"}, {"disclosure", "Corrispettivi specifici ai sensi dell'art. 148 TUIR."}}},
                              {"issuer", QJsonObject{{"display_name", "Movara Fit SSD a r.l."}, {"vat_number", "10293847561"},
                                                     {"address", "Corso Buenos Aires 12, 20124 Milano (MI)"}}}};
    qsizetype bytes = 0;
    for (auto _ : state) {
        // The whole document is built anew each time from the transaction and the separate payload
        // with regime and issuer. The byte count reported at the end is that of the last one.
        const QByteArray pdf = quorin::buildReceiptPdf(t, payload);
        bytes = pdf.size();
        benchmark::DoNotOptimize(pdf.constData());
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_ReceiptPdf)->Unit(benchmark::kMillisecond);

}  // namespace
