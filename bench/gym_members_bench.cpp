// The gym members sheet of a gym of 5,000 members, in a window of 440 × 630
// (the sheet at 70 % of a 900 px screen), signed in as the demo client
// against the fake backend on 127.0.0.1, which pages the members by
// "offset" and "limit":
// - opening the sheet up to its first painted page: built, the first page
//   asked for, its reply read and the rows laid out and painted (the reply
//   comes from the backend in this process, so its serving is in the figure);
// - the same page asked for and read alone, without the sheet, for the part
//   of the first figure that is the backend's;
// - scrolling one screen and painting it, from the top of the list down,
//   a later page asked for and read whenever the list's end comes near.
//
//   movara-gym-members-bench --benchmark_repetitions=5

#include "bench_profile.h"
#include "config/api_config.h"
#include "core/clock.h"
#include "providers/client_service_provider.h"
#include "services/client_service.h"
#include "support/demo_client_run.h"
#include "support/fake_backend.h"
#include "support/fake_client_data.h"
#include "support/test_util.h"
#include "widgets/app_anim.h"
#include "widgets/gym/gym_members_sheet.h"

#include <benchmark/benchmark.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int kMembers = 5000;
constexpr qint64 kStartMs = 1767225600000;  // 2026-01-01T00:00:00Z

std::unique_ptr<testsupport::DemoClientRun> g_run;

QJsonArray largeGym() {
    static const char* const first[] = {"Giulia", "Matteo", "Chiara", "Alessandro", "Francesca", "Lorenzo", "Martina", "Andrea"};
    static const char* const last[] = {"Rossi", "Russo", "Ferrari", "Esposito", "Bianchi", "Romano", "Colombo", "Ricci", "Greco"};
    QJsonArray all;
    for (int i = 0; i < kMembers; ++i) {
        const QString name = QStringLiteral("%1 %2").arg(QString::fromUtf8(first[i % 8]), QString::fromUtf8(last[(i / 8) % 9]));
        QJsonObject m{{"id", QStringLiteral("lg-%1").arg(i)},
                      {"username", QString(name.toLower().replace(QLatin1Char(' '), QLatin1Char('.')) + QString::number(i))},
                      {"name", name}};
        if (i % 6 == 0) m.insert("friendship_status", "friends");
        if (i % 50 == 7) m.insert("is_blocked_by_me", true);
        all.append(m);
    }
    return all;
}

void serveLargeGym() {
    static const QJsonArray all = largeGym();
    g_run->backend.setHandler([](const fake::RecordedRequest& r) -> std::optional<fake::Reply> {
        if (r.method != QLatin1String("GET") || r.path != QLatin1String("/api/client/gym-members")) return std::nullopt;
        return fake::Reply::json(fake::pageOfList(all, r));
    });
}

struct SheetWindow {
    QWidget window;
    GymMembersContent* content = nullptr;
    SheetWindow() {
        window.resize(440, 630);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window)) qFatal("the window was not shown");
    }
    void open() {
        content = new GymMembersContent(g_run->session->container(), &window, QStringLiteral("g1"),
                                        QStringLiteral("Movara Fitness Milano"), &window);
        content->setGeometry(window.rect());
        content->show();
    }
    // The first page read, laid out and painted.
    void untilShown() {
        testsupport::waitUntil([&] { return !content->isLoading() && !content->isFetching(); }, 10000);
        QCoreApplication::sendPostedEvents();
        window.repaint();
    }
    void close() {
        delete content;
        content = nullptr;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

void BM_GymMembersSheetOpenToFirstPage(benchmark::State& state) {
    serveLargeGym();
    SheetWindow sheet;
    int round = 0;
    for (auto _ : state) {
        bench_profile::Section timed(round++ > 0);
        sheet.open();
        sheet.untilShown();
        timed.end();
        state.PauseTiming();
        state.counters["read"] = double(sheet.content->members().size());
        sheet.close();
        state.ResumeTiming();
    }
    state.counters["widgets"] = 0;
    sheet.open();
    sheet.untilShown();
    state.counters["widgets"] = double(sheet.content->findChildren<QWidget*>().size());
    sheet.close();
}
BENCHMARK(BM_GymMembersSheetOpenToFirstPage)->Unit(benchmark::kMillisecond);

void BM_GymMembersPageFromTheBackendAlone(benchmark::State& state) {
    serveLargeGym();
    const std::shared_ptr<ClientService> service = g_run->session->container().read(clientServiceProvider);
    for (auto _ : state) {
        const QJsonArray page = testsupport::run(service->getGymMembersPage(QStringLiteral("g1"), 0, GymMembersContent::kPageSize));
        benchmark::DoNotOptimize(page.size());
    }
}
BENCHMARK(BM_GymMembersPageFromTheBackendAlone)->Unit(benchmark::kMillisecond);

void BM_GymMembersSheetScrollAScreen(benchmark::State& state) {
    serveLargeGym();
    SheetWindow sheet;
    sheet.open();
    sheet.untilShown();
    int screens = 0;
    for (auto _ : state) {
        QAbstractScrollArea* area = sheet.content->scroll();
        QScrollBar* bar = area->verticalScrollBar();
        if (bar->value() >= bar->maximum()) {
            state.PauseTiming();
            sheet.close();
            sheet.open();
            sheet.untilShown();
            state.ResumeTiming();
            area = sheet.content->scroll();
            bar = area->verticalScrollBar();
        }
        bar->setValue(bar->value() + area->viewport()->height());
        // A page asked for near the end is read before the screen is painted.
        testsupport::waitUntil([&] { return !sheet.content->isFetching(); }, 10000);
        QCoreApplication::sendPostedEvents();
        sheet.window.repaint();
        ++screens;
    }
    state.counters["read"] = double(sheet.content->members().size());
    state.counters["widgets"] = double(sheet.content->findChildren<QWidget*>().size());
    sheet.close();
}
BENCHMARK(BM_GymMembersSheetScrollAScreen)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    AppAnim::setEnabled(false);
    g_run = std::make_unique<testsupport::DemoClientRun>(kStartMs);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_run.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
