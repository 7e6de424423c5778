// The client record sheet on the UI thread: a record with 200 payments,
// 100 appointments (50 upcoming, 50 past with the history open) and 50
// internal notes applied to the sheet on screen and laid out at the dialog's
// 640 px; the second case also paints it once. Two records take turns: in
// the first cases they differ in the name only (a reload after an edit: the
// history sections are kept), in the "AllChanged" case in every part (every
// section built again, as when the sheet opens).
//
// Signed in as the demo owner against the fake backend on 127.0.0.1, over
// real stores in a temporary folder: the owner sees every section.
//
//   movara-client-record-bench --benchmark_counters_tabular=true

#include "config/api_config.h"
#include "config/app_theme.h"
#include "core/clock.h"
#include "support/fake_backend.h"
#include "support/session_harness.h"
#include "support/test_util.h"
#include "widgets/app_anim.h"

#include "sheet_cover.h"
#include "widgets/client_record/client_full_details_sheet.h"
#include "widgets/client_record/client_record_rows.h"

#include <QApplication>
#include <QImage>
#include <QJsonArray>
#include <QLayout>
#include <QTemporaryDir>
#include <QTest>
#include <benchmark/benchmark.h>

namespace {

QJsonObject benchRecord(int variant, bool historyToo) {
    const int h = historyToo ? variant : 0;
    QJsonArray payments;
    for (int i = 0; i < 200; ++i)
        payments.append(QJsonObject{{"id", QStringLiteral("pay-%1").arg(i)}, {"amount", 55 + i % 7}, {"paid_at", "2026-01-01T10:00:00Z"},
                                    {"description", QStringLiteral("Rinnovo %1").arg(i + h)}});
    QJsonArray upcoming;
    QJsonArray recent;
    for (int i = 0; i < 50; ++i) {
        upcoming.append(QJsonObject{{"date", "2026-02-01"}, {"start_time", "18:30"}, {"trainer_name", "Marco Bianchi"},
                                    {"session_type", "Personal training"}, {"price", 35.5}, {"payment_status", "da pagare"}});
        recent.append(QJsonObject{{"date", "2026-01-01"}, {"start_time", "07:30"}, {"trainer_name", "Paolo Santoro"},
                                  {"session_type", "Functional"}, {"status", i % 5 ? "completed" : "no_show"}, {"price", 35},
                                  {"trainer_notes", QStringLiteral("Buona seduta %1, carichi in aumento.").arg(h)}});
    }
    QJsonArray notes;
    for (int i = 0; i < 50; ++i)
        notes.append(QJsonObject{{"id", QStringLiteral("n-%1").arg(i)}, {"title", QStringLiteral("Nota %1").arg(i + h)},
                                 {"content", "Chiede di spostare la sessione del martedì alle 19:00."}, {"author_name", "Luca Romano"},
                                 {"author_role", "staff"}, {"created_at", "2026-01-10"}, {"is_own", i % 3 == 0}});
    QJsonArray history;
    for (int i = 0; i < 12; ++i) history.append(QJsonObject{{"weight", 70 + i * 0.3}, {"body_fat_pct", 18}, {"recorded_at", "2026-01-01"}});
    return QJsonObject{
        {"identity", QJsonObject{{"display_name", QStringLiteral("Sara Esposito %1").arg(variant)}, {"username", "sara.esposito"},
                                 {"email", "sara@example.com"}, {"phone", "+39 348 363 5458"}}},
        {"churn", QJsonObject{{"status", "active"}, {"days_inactive", 3}}},
        {"payments", QJsonObject{{"lifetime_revenue", 11000.5 + h}, {"succeeded_count", 200}, {"history", payments},
                                 {"last_payment", QJsonObject{{"amount", 55}, {"paid_at", "2026-01-01"}}}}},
        {"visits", QJsonObject{{"total_all_time", 320}, {"this_month", 12}, {"by_week", QJsonArray{3, 4, 2, 1}},
                               {"days_since_last_checkin", 2}, {"last_checkin_at", "2026-01-20T18:00:00Z"}}},
        {"appointments", QJsonObject{{"upcoming", upcoming}, {"recent", recent}, {"upcoming_count", 50}, {"completed_count", 40},
                                     {"no_show_count", 10}}},
        {"anagrafica", QJsonObject{{"date_of_birth", "1990-03-07"}, {"city", "Milano"}, {"address", "Via Tortona"}, {"street_number", "27"}}},
        {"fiscal", QJsonObject{{"fiscal_code", "SPSSRA90C47F205X"}}},
        {"document", QJsonObject{{"id_document_type", "carta_identita"}, {"id_document_number", "CA12345AB"}}},
        {"wallet", QJsonObject{{"wallet_balance", 15}, {"iban", "IT60 X054 2811 1010 0000 0123 456"}}},
        {"medical", QJsonObject{{"weight", 62.5}, {"height_cm", 168}, {"allergies", "Lattice"}}},
        {"medical_visible", true},
        {"body_progress", QJsonObject{{"weight_history", history}}},
        {"program", QJsonObject{{"name", "Forza base"}, {"days_per_week", 4}}},
        {"tessere", QJsonArray{QJsonObject{{"id", "ts-1"}, {"tessera_number", "CSEN-1"}, {"season", "2025/2026"}}}},
        {"subscriptions", QJsonArray{QJsonObject{{"id", "s-1"}, {"plan_name_snapshot", "Annuale"}, {"status", "active"},
                                                 {"current_period_end", "2026-12-31"}}}},
        {"notes", notes},
    };
}

struct Fixture {
    fake::FakeBackend backend;
    core::VirtualClock clock;
    std::unique_ptr<testsupport::SessionHarness> session;
    std::unique_ptr<ClientFullDetailsSheet> sheet;
    QJsonObject records[2] = {benchRecord(0, false), benchRecord(1, false)};
    QJsonObject changedRecords[2] = {benchRecord(0, true), benchRecord(1, true)};

    Fixture() {
        backend.listen();
        ApiConfig::setBaseUrl(backend.baseUrl());
        core::Clock::setInstance(&clock);
        AppAnim::setEnabled(false);
        backend.loadDemoData();
        session = std::make_unique<testsupport::SessionHarness>(backend, &clock);
        session->settled();
        session->signIn(QStringLiteral("demo.owner"));
        sheet = std::make_unique<ClientFullDetailsSheet>(session->container(), QStringLiteral("m-102"), [] {});
        sheet->resize(640, 765);
        sheet->show();
        if (!QTest::qWaitForWindowExposed(sheet.get())) qFatal("the window was not shown");
        testsupport::waitUntilAdvancing(clock, [this] { return sheet->state() == ClientFullDetailsSheet::State::loaded; });
        testsupport::waitUntilQuiet();
        // The appointments' history open, as a person reading the record would have it.
        sheet->applyReply(records[0]);
        for (QWidget* toggle : sheet->findChildren<QWidget*>(QStringLiteral("appointmentsHistoryToggle")))
            QTest::mouseClick(toggle, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    ~Fixture() {
        sheet.reset();
        session.reset();
        core::Clock::setInstance(nullptr);
        ApiConfig::setBaseUrl({});
    }
    // One record applied and the sheet laid out: every event the change
    // posted is handled (polish, show, layout), the views it replaced are
    // deleted, as the event loop's next turn would.
    void applyAndLayOut(int i, bool allChanged = false) {
        sheet->applyReply(allChanged ? changedRecords[i % 2] : records[i % 2]);
        QCoreApplication::sendPostedEvents();
        sheet->layout()->activate();
        if (QWidget* body = sheet->findChild<QWidget*>(QStringLiteral("clientSheetBody"))) body->layout()->activate();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

std::unique_ptr<Fixture> g_fixture;
Fixture& fixture() { return *g_fixture; }

void BM_ClientRecordApplyAndLayout(benchmark::State& state) {
    Fixture& f = fixture();
    int i = 0;
    for (auto _ : state) f.applyAndLayOut(i++);
    const auto* history = f.sheet->findChild<record_rows::AppointmentList*>(QStringLiteral("appointmentsHistory"));
    state.counters["past_cards"] = history ? double(history->rowCount()) : 0.0;
    const auto* notes = f.sheet->findChild<record_rows::NoteList*>(QStringLiteral("noteList"));
    state.counters["notes"] = notes ? double(notes->rowCount()) : 0.0;
}
BENCHMARK(BM_ClientRecordApplyAndLayout)->Unit(benchmark::kMillisecond);

void applyLayOutAndPaint(benchmark::State& state, bool allChanged) {
    Fixture& f = fixture();
    QImage frame(f.sheet->size(), QImage::Format_ARGB32_Premultiplied);
    int i = 0;
    for (auto _ : state) {
        f.applyAndLayOut(i++, allChanged);
        f.sheet->render(&frame);
    }
    if (const QByteArray keep = qgetenv("MOVARA_BENCH_FRAME"); !keep.isEmpty()) frame.save(QString::fromLocal8Bit(keep));
}

void BM_ClientRecordApplyLayoutAndPaint(benchmark::State& state) { applyLayOutAndPaint(state, false); }
BENCHMARK(BM_ClientRecordApplyLayoutAndPaint)->Unit(benchmark::kMillisecond);

void BM_ClientRecordAllChangedApplyLayoutAndPaint(benchmark::State& state) { applyLayOutAndPaint(state, true); }
BENCHMARK(BM_ClientRecordAllChangedApplyLayoutAndPaint)->Unit(benchmark::kMillisecond);

// A sheet opened and closed over the record (the payment or note sheets do):
// everything the record shows is covered (sheet_cover.h).
void BM_ClientRecordSheetOver(benchmark::State& state) { sheet_cover::openAndClose(state, fixture().sheet.get()); }
BENCHMARK(BM_ClientRecordSheetOver)->ArgsProduct({{1, 0}, {0, 1}})->ArgNames({"dims", "closing"})->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AppTheme::apply(app);  // the program's style, palette and font, as the sheet is drawn there
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    g_fixture = std::make_unique<Fixture>();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_fixture.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
