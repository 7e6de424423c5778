// The owner's settings console on the UI thread, and the fiscal printer sweep.
// Signed in as the demo owner against the fake backend, the settings window
// (1180x828, the window of a 1440x900 screen):
// - BM_PagamentiPageBuild: the "Pagamenti" page (payments account card with
//   the payouts ledger kept, card terminals card, fiscal till section kept)
//   built again from the loaded state and laid out. Target: under 30 ms.
// - BM_BundleOf50TrainersOnPalestra: a settings bundle with 50 trainers
//   applied (every value type-checked) and the "Palestra" page built from it
//   and laid out. Target: under 16 ms.
// - BM_PageSwitch: "Palestra" → "Account" and back, built and laid out.
//   Target: under 16 ms a switch.
// - BM_SearchKeystroke: one keystroke in the navigation's search (the page
//   list filtered and rebuilt). Target: under 2 ms.
// - BM_LoopbackSweep: the whole /24 of 127.0.0.1 swept with the program's
//   HTTP probes, three small printers answering on loopback addresses.
//   Target: under 3 s, at most 96 requests in flight ("peak_requests"), no
//   UI-thread stretch over a frame ("longest_stretch_ms", a 4 ms timer's
//   widest gap). Probes start two per turn of the event loop: 6–8 ms at
//   most on a loaded 15-core machine (a whole batch of 32 at once held the
//   thread for 25–40 ms).
//
//   movara-owner-settings-bench --benchmark_counters_tabular=true

#include "config/api_config.h"
#include "core/clock.h"
#include "core/provider_container.h"
#include "providers/owner_data_providers.h"
#include "screens/owner/settings/owner_settings_content.h"
#include "services/rt_printer_discovery.h"
#include "support/fake_backend.h"
#include "support/session_harness.h"
#include "support/test_util.h"
#include "widgets/app_anim.h"
#include "widgets/shell/settings_frame.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <benchmark/benchmark.h>

namespace {

struct SettingsFixture {
    fake::FakeBackend backend;
    core::VirtualClock clock;
    std::unique_ptr<testsupport::SessionHarness> session;
    std::unique_ptr<QWidget> host;
    SettingsDesktopView* view = nullptr;

    SettingsFixture() {
        backend.listen();
        ApiConfig::setBaseUrl(backend.baseUrl());
        core::Clock::setInstance(&clock);
        AppAnim::setEnabled(false);
        backend.loadDemoData();
        session = std::make_unique<testsupport::SessionHarness>(backend, &clock);
        session->settled();
        session->signIn(QStringLiteral("demo.owner"));
        host = std::make_unique<QWidget>();
        host->resize(1180, 828);
        core::ProviderContainer* c = &session->container();
        view = new SettingsDesktopView(session->container(), [c] { return std::make_unique<OwnerSettingsContent>(*c, QStringLiteral("stripe")); },
                                       host.get());
        view->resize(host->size());
        host->show();
        if (!QTest::qWaitForWindowExposed(host.get())) qFatal("the window was not shown");
        testsupport::waitUntilAdvancing(clock, [this] { return !content()->loading(); });
        testsupport::waitUntilQuiet();
    }
    ~SettingsFixture() {
        host.reset();
        session.reset();
        core::Clock::setInstance(nullptr);
        ApiConfig::setBaseUrl({});
    }
    OwnerSettingsContent* content() const { return static_cast<OwnerSettingsContent*>(view->content()); }
    void settle() const {
        QCoreApplication::sendPostedEvents();
        if (QWidget* page = view->pageScroll()->widget())
            if (page->layout()) page->layout()->activate();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

std::unique_ptr<SettingsFixture> g_settings;

void BM_PagamentiPageBuild(benchmark::State& state) {
    SettingsFixture& f = *g_settings;
    f.view->_openPage(QStringLiteral("pagamenti"));
    f.settle();
    for (auto _ : state) {
        f.view->rebuild();
        f.settle();
    }
}
BENCHMARK(BM_PagamentiPageBuild)->Unit(benchmark::kMillisecond);

void BM_BundleOf50TrainersOnPalestra(benchmark::State& state) {
    SettingsFixture& f = *g_settings;
    f.view->_openPage(QStringLiteral("palestra"));
    f.settle();
    QJsonObject bundle = testsupport::run(f.session->container().future(ownerSettingsBundleProvider));
    QJsonArray trainers;
    for (int i = 0; i < 50; ++i)
        trainers.append(QJsonObject{{"id", QStringLiteral("t-%1").arg(i)},
                                    {"name", QStringLiteral("Trainer %1").arg(i)},
                                    {"commission_rate", 20 + i % 15}});
    bundle.insert(QStringLiteral("trainers"), trainers);
    for (auto _ : state) {
        f.content()->applyBundle(bundle);
        f.settle();
    }
    state.counters["trainers"] = double(f.content()->_trainers.size());
}
BENCHMARK(BM_BundleOf50TrainersOnPalestra)->Unit(benchmark::kMillisecond);

void BM_PageSwitch(benchmark::State& state) {
    SettingsFixture& f = *g_settings;
    int i = 0;
    for (auto _ : state) {
        f.view->_openPage(i++ % 2 ? QStringLiteral("account") : QStringLiteral("palestra"));
        f.settle();
    }
}
BENCHMARK(BM_PageSwitch)->Unit(benchmark::kMillisecond);

void BM_SearchKeystroke(benchmark::State& state) {
    SettingsFixture& f = *g_settings;
    QLineEdit* input = nullptr;
    for (QLineEdit* e : f.view->findChildren<QLineEdit*>())
        if (!input) input = e;
    const QString word = QStringLiteral("palestra");
    int i = 0;
    for (auto _ : state) {
        const int n = i++ % (int(word.size()) + 1);
        input->setText(word.left(n));
        Q_EMIT input->textEdited(input->text());
        state.PauseTiming();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMicrosecond)->Iterations(300);

// A printer answering one path on a loopback address.
class BenchPrinter : public QObject {
public:
    BenchPrinter(const QString& ip, quint16 port, QByteArray path, QByteArray reply) : m_path(std::move(path)), m_reply(std::move(reply)) {
        m_server.listen(QHostAddress(ip), port);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, this, [this, s] {
                    ++answered;
                    const QByteArray in = s->readAll();
                    const bool mine = in.contains(QByteArray(" " + m_path + " "));
                    const QByteArray body = mine ? m_reply : QByteArray("no");
                    s->write("HTTP/1.1 " + QByteArray(mine ? "200" : "404") + " X\r\nServer: bench\r\nConnection: close\r\nContent-Length: " +
                             QByteArray::number(body.size()) + "\r\n\r\n" + body);
                    s->disconnectFromHost();
                });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    bool listening() const { return m_server.isListening(); }
    int answered = 0;

private:
    QTcpServer m_server;
    QByteArray m_path, m_reply;
};

void BM_LoopbackSweep(benchmark::State& state) {
    QTcpServer pick;
    pick.listen(QHostAddress::LocalHost, 0);
    const quint16 epsonPort = pick.serverPort();
    pick.close();
    QTcpServer pick2;
    pick2.listen(QHostAddress::LocalHost, 0);
    const quint16 httpPort = pick2.serverPort();
    pick2.close();
    BenchPrinter epson("127.0.0.40", epsonPort, "/cgi-bin/fpmate.cgi", "<fpmate/>");
    BenchPrinter custom("127.0.0.12", httpPort, "/api/v1/info", R"({"vendor":"CUSTOM SpA","model":"Q3X"})");
    BenchPrinter rch("127.0.0.77", httpPort, "/RPC2", "<methodResponse/>");
    setRtProbePorts({.epson = epsonPort, .custom = httpPort, .rch = httpPort});
    setRtSweepAddress(QStringLiteral("127.0.0.1"));
    int inFlight = 0, peak = 0, found = 0;
    PrinterProbe counted = [&inFlight, &peak](QString ip) -> QCoro::Task<std::optional<DiscoveredPrinter>> {
        inFlight += 3;  // three requests per address
        peak = std::max(peak, inFlight);
        std::optional<DiscoveredPrinter> p = co_await defaultHttpProbe(ip);
        inFlight -= 3;
        co_return p;
    };
    qint64 longest = 0;
    for (auto _ : state) {
        RtPrinterDiscovery discovery(counted);
        QEventLoop loop;
        bool done = false;
        QElapsedTimer gap;
        gap.start();
        QTimer tick;
        tick.setInterval(4);
        QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
            longest = std::max(longest, gap.restart());
        });
        tick.start();
        auto run = [&]() -> QCoro::Task<void> {
            const QList<DiscoveredPrinter> list = co_await discovery.scan({});
            found = int(list.size());
            done = true;
            loop.quit();
        }();
        if (!done) loop.exec();
        tick.stop();
    }
    setRtProbePorts({});
    setRtSweepAddress(std::nullopt);
    state.counters["found"] = found;
    state.counters["listening"] = int(epson.listening()) + int(custom.listening()) + int(rch.listening());
    state.counters["answered"] = epson.answered + custom.answered + rch.answered;
    state.counters["peak_requests"] = peak;
    state.counters["longest_stretch_ms"] = double(longest);
}
BENCHMARK(BM_LoopbackSweep)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    g_settings = std::make_unique<SettingsFixture>();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_settings.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
