// bench: movara-gym-editors-bench backend
// The gym editors on the UI thread, signed in as the demo owner against the
// fake backend:
// - BM_WaiverEditorKeystroke30k: one keystroke in the waiver text editor
//   holding a text of 30,000 characters (the dirty check, the header's
//   buttons and the held close follow each keystroke). Target: under 2 ms.
// - BM_FacilityEditor200Plans: the facility editor built with 200 plan
//   chips and laid out at the width of a 1440x900 window's dialog.
//   Target: under 16 ms.
// - BM_GymProfileEditorKeystroke: one keystroke in the gym profile editor's
//   name (the change checks, the password row and "Salva" follow each
//   keystroke) and in its bio. Target: under 2 ms.

#include "config/api_config.h"
#include "core/clock.h"
#include "core/provider_container.h"
#include "screens/owner/settings/owner_waiver_editor_screen.h"
#include "support/fake_backend.h"
#include "support/session_harness.h"
#include "support/test_util.h"
#include "widgets/app_anim.h"
#include "widgets/gym/facility_editor_dialog.h"
#include "widgets/gym/gym_profile_editor_dialog.h"

#include <QApplication>
#include <QJsonArray>
#include <QLayout>
#include <QLineEdit>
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

void BM_GymProfileEditorKeystroke(benchmark::State& state) {
    GymEditorsFixture& f = fixture();
    QJsonArray week;
    for (int d = 0; d < 7; ++d) week.append(QJsonObject{{"day", d}, {"closed", d == 6}, {"open", "07:00"}, {"close", "22:00"}});
    const QJsonObject profile{{"name", "Movara Fitness Milano"}, {"bio", QString(600, QLatin1Char('b'))},
                              {"address", "Corso di Porta Romana 61, Milano"}, {"opening_hours", week}};
    QWidget host;
    host.resize(520, 820);
    auto* editor = new GymProfileEditor(f.session->container(), profile, true, true, [] {}, &host);
    editor->resize(472, 800);
    host.show();
    QCoreApplication::processEvents();
    const bool bio = state.range(0) == 1;
    QWidget* field = bio ? static_cast<QWidget*>(editor->findChild<QPlainTextEdit*>(QStringLiteral("gymProfileBio")))
                         : static_cast<QWidget*>(editor->findChild<QLineEdit*>(QStringLiteral("gymProfileName")));
    field->setFocus();
    for (auto _ : state) {
        QTest::keyClick(field, Qt::Key_A);
        benchmark::DoNotOptimize(editor->_canSave());
    }
    state.SetLabel(bio ? "bio" : "name");
}
BENCHMARK(BM_GymProfileEditorKeystroke)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
