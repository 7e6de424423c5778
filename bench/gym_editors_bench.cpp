// bench: movara-gym-editors-bench backend
// The gym editors on the UI thread, signed in as the demo owner against the
// fake backend:
// - BM_WaiverEditorKeystroke30k: one keystroke in the waiver text editor
//   holding a text of 30,000 characters (the dirty check, the header's
//   buttons and the held close follow each keystroke). Target: under 2 ms.
// - BM_FacilityEditor200Plans: the facility editor built with 200 plan
//   chips and laid out at the width of a 1440x900 window's dialog.
//   Target: under 16 ms.

#include "config/api_config.h"
#include "core/clock.h"
#include "core/provider_container.h"
#include "screens/owner/owner_waiver_editor_screen.h"
#include "support/fake_backend.h"
#include "support/session_harness.h"
#include "support/test_util.h"
#include "widgets/app_anim.h"
#include "widgets/facility_editor_dialog.h"

#include <QApplication>
#include <QJsonArray>
#include <QLayout>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

struct GymEditorsFixture {
    QTemporaryDir home;
    fake::FakeBackend backend;
    core::VirtualClock clock;
    std::unique_ptr<testsupport::SessionHarness> session;

    GymEditorsFixture() {
        qputenv("HOME", home.path().toUtf8());
        backend.listen();
        ApiConfig::setBaseUrl(backend.baseUrl());
        core::Clock::setInstance(&clock);
        AppAnim::setEnabled(false);
        backend.loadDemoData();
        session = std::make_unique<testsupport::SessionHarness>(backend, &clock);
        session->settled();
        session->signIn(QStringLiteral("demo.owner"));
    }
};

GymEditorsFixture& fixture() {
    static auto* f = new GymEditorsFixture();  // lives to the end of the run
    return *f;
}

QString longWaiver(int chars) {
    QString text;
    text.reserve(chars + 80);
    const QString paragraph = QStringLiteral("Dichiaro di essere in buono stato di salute e di conoscere i rischi dell'allenamento. "
                                             "{{nome}} {{cognome}} accetta il regolamento di {{nome_palestra}}.\n");
    while (text.size() < chars) text += paragraph;
    text.truncate(chars);
    return text;
}

void BM_WaiverEditorKeystroke30k(benchmark::State& state) {
    GymEditorsFixture& f = fixture();
    f.backend.script("GET", "/api/owner/waiver-templates",
                     fake::Reply::json(QJsonObject{{"adult", QJsonObject{{"text", longWaiver(30000)}, {"is_custom", true}, {"version", 4},
                                                                       {"placeholders", QJsonArray{"nome", "cognome"}}}}}),
                     1);
    QWidget host;
    host.resize(1180, 828);
    auto* page = new OwnerWaiverEditorScreen(f.session->container(), QStringLiteral("adult"), &host);
    page->resize(host.size());
    host.show();
    testsupport::waitUntil([&] { return page->loaded(); });
    QPlainTextEdit* editor = page->editor();
    editor->setFocus();
    QTextCursor middle = editor->textCursor();
    middle.setPosition(15000);
    editor->setTextCursor(middle);
    QCoreApplication::processEvents();
    for (auto _ : state) {
        QTest::keyClick(editor, Qt::Key_A);
        benchmark::DoNotOptimize(page->_dirty());
    }
    state.counters["chars"] = double(page->text().size());
}
BENCHMARK(BM_WaiverEditorKeystroke30k)->Unit(benchmark::kMicrosecond);

void BM_FacilityEditor200Plans(benchmark::State& state) {
    GymEditorsFixture& f = fixture();
    QList<QJsonObject> plans;
    for (int i = 0; i < 200; ++i)
        plans.append(QJsonObject{{"id", QStringLiteral("p-%1").arg(i)}, {"name", QStringLiteral("Abbonamento %1 mesi").arg(i % 12 + 1)},
                                 {"price", 29.9 + i}});
    const QJsonObject facility{{"id", "g1-fac-pesi"}, {"name", "Sala pesi"}, {"included_plan_ids", QJsonArray{"p-3", "p-40", "p-120"}}};
    QWidget host;
    host.resize(840, 700);
    host.show();
    for (auto _ : state) {
        auto* editor = new FacilityEditor(f.session->container(), facility, plans, &host);
        editor->resize(840, 700);
        editor->show();
        editor->layout()->activate();
        benchmark::DoNotOptimize(editor->sizeHint());
        state.PauseTiming();
        delete editor;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FacilityEditor200Plans)->Unit(benchmark::kMillisecond);

}  // namespace
