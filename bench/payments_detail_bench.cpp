// The owner's payments list at the large gym: 20,000 payments a year, two
// years of them (48,000 in the answer, 40,000 taken at the desk). Loading
// the answer (source filter, the UTC times read, local month keys, newest
// first: the sheet's worker job, the UI thread waits for none of it), the
// month chips, and one month chip change (the month's rows
// picked and every row's flags, menu and reference line worked out). And a
// year's book of 20,000 payments: a month's rows filtered with every row's
// flags and look, and the month drawn in the list (model/view: the rows
// presented, laid out and one frame of the viewport painted). And one
// member's list out of a year's book given as text, the whole document
// against the rows read one by one.

#include "core/json.h"
#include "widgets/app_anim.h"
#include "widgets/desk/payments_detail_rows.h"
#include "widgets/desk/payments_detail_sheet.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QJsonArray>
#include <QTimeZone>

namespace {

// Per year: 20,000 taken at the desk (five in six payments), the rest online.
constexpr int kPaymentsPerYear = 24000;

QJsonObject paymentsBenchAnswer(int count = 2 * kPaymentsPerYear, int months = 24) {
    static const char* const sources[] = {"cash", "pos", "bank", "cash", "pos", "stripe"};
    const QDateTime start(QDate(2025, 1, 1), QTime(7, 0), Qt::UTC);
    QJsonArray transfers;
    for (int i = 0; i < count; ++i) {
        const QDateTime at = start.addSecs(qint64(i) * months * 30 * 86400 / count + (i * 7919) % 3600);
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

// One member's list from a year's book as its text (20,000 payments of 400
// members, one in fifty a credit note): the whole document parsed and
// narrowed, as the list did, against the rows read one by one and only hers
// kept, as it does now (both the sheet's worker job).
QByteArray paymentsBenchBookText() {
    QJsonObject answer = paymentsBenchAnswer(20000, 12);
    QJsonArray rows = answer.value("transfers").toArray();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        QJsonObject row = rows.at(i).toObject();
        if (!row.contains("refund_of_payment_id")) row.insert("client_id", QStringLiteral("m-%1").arg(i % 400));
        rows.replace(i, row);
    }
    answer.insert("transfers", rows);
    return json::compact(answer);
}

void BM_MemberPaymentsWholeDocument(benchmark::State& state) {
    const QByteArray text = paymentsBenchBookText();
    const QTimeZone zone(3600);
    qsizetype rows = 0;
    for (auto _ : state) {
        const QJsonValue body = *json::parse(text);
        rows = payments_detail::entriesOf(body, PaymentsSource::member, zone, QStringLiteral("m-7")).size();
    }
    state.counters["rows"] = double(rows);
    state.counters["book_kb"] = double(text.size() / 1024);
}
BENCHMARK(BM_MemberPaymentsWholeDocument)->Unit(benchmark::kMillisecond);

void BM_MemberPaymentsRowByRow(benchmark::State& state) {
    const QByteArray text = paymentsBenchBookText();
    const QTimeZone zone(3600);
    qsizetype rows = 0;
    for (auto _ : state) rows = payments_detail::memberEntriesOfText(text, zone, QStringLiteral("m-7")).entries.size();
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_MemberPaymentsRowByRow)->Unit(benchmark::kMillisecond);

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

// A year's book: 20,000 desk payments over twelve months.
struct PaymentsYear {
    QJsonObject answer = paymentsBenchAnswer(kPaymentsPerYear, 12);
    QTimeZone zone{3600};
    QList<payments_detail::Entry> entries = payments_detail::entriesOf(answer, PaymentsSource::cash, zone);
    QStringList chips = payments_detail::availableMonths(entries);
    QDateTime now{QDate(2025, 12, 31), QTime(12, 0), Qt::UTC};
};

void BM_PaymentsYearFlagsAndMonthFilter(benchmark::State& state) {
    const PaymentsYear year;
    int i = 0;
    qsizetype shown = 0;
    for (auto _ : state) {
        const std::optional<QString> month = year.chips.at(i++ % year.chips.size());
        const QList<const payments_detail::Entry*> visible = payments_detail::visibleEntries(year.entries, month);
        qsizetype n = 0;
        for (const payments_detail::Entry* e : visible)
            n += payments_detail::lookOf(*e, PaymentsSource::cash, false, year.now, year.zone).menu.size();
        shown = visible.size();
        benchmark::DoNotOptimize(n);
    }
    state.counters["book"] = double(year.entries.size());
    state.counters["shown"] = double(shown);
}
BENCHMARK(BM_PaymentsYearFlagsAndMonthFilter)->Unit(benchmark::kMillisecond);

// The whole book under "Tutti": every row's flags and look.
void BM_PaymentsYearFlagsAll(benchmark::State& state) {
    const PaymentsYear year;
    for (auto _ : state) {
        const QList<const payments_detail::Entry*> visible = payments_detail::visibleEntries(year.entries, std::nullopt);
        qsizetype n = 0;
        for (const payments_detail::Entry* e : visible)
            n += payments_detail::lookOf(*e, PaymentsSource::cash, false, year.now, year.zone).menu.size();
        benchmark::DoNotOptimize(n);
    }
    state.counters["rows"] = double(year.entries.size());
}
BENCHMARK(BM_PaymentsYearFlagsAll)->Unit(benchmark::kMillisecond);

// A month chip change in the list: the month's rows presented, laid out
// (the view lays rows out in batches on the event loop: the first frame needs
// only the first; "every row" lays the whole list out in one pass) and one
// frame of the viewport painted.
void paymentsRedraw(benchmark::State& state, bool allMonths, bool everyRow) {
    const PaymentsYear year;
    PaymentsListModel model;
    PaymentsListView view(&model);
    if (everyRow) view.setLayoutMode(QListView::SinglePass);
    view.resize(720, 620);
    view.show();
    QApplication::processEvents();
    QImage frame(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    int i = 0;
    qsizetype shown = 0;
    int painted = 0;
    for (auto _ : state) {
        const std::optional<QString> month = allMonths ? std::nullopt : std::optional<QString>(year.chips.at(i++ % year.chips.size()));
        // A new list each time, as a reload gives.
        const QList<const payments_detail::Entry*> visible = payments_detail::visibleEntries(year.entries, month);
        model.present({}, PaymentsSource::cash, false);
        model.present(visible, PaymentsSource::cash, false);
        QApplication::processEvents();
        view.viewport()->render(&frame);
        shown = visible.size();
        painted = 0;
        for (int r = 0; r < 40 && r < model.rowCount(); ++r)
            if (view.visualRect(model.index(r)).intersects(view.viewport()->rect())) ++painted;
    }
    state.counters["shown"] = double(shown);
    state.counters["painted"] = double(painted);
}

void BM_PaymentsYearMonthRedraw(benchmark::State& state) { paymentsRedraw(state, false, false); }
BENCHMARK(BM_PaymentsYearMonthRedraw)->Unit(benchmark::kMillisecond);

void BM_PaymentsYearAllRedraw(benchmark::State& state) { paymentsRedraw(state, true, false); }
BENCHMARK(BM_PaymentsYearAllRedraw)->Unit(benchmark::kMillisecond);

void BM_PaymentsYearAllRedrawEveryRowLaidOut(benchmark::State& state) { paymentsRedraw(state, true, true); }
BENCHMARK(BM_PaymentsYearAllRedrawEveryRowLaidOut)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AppAnim::setEnabled(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
