// bench: movara-owner-devices-bench backend
// The turnstile card of the owner settings with 500 devices, on the UI
// thread, signed in as the demo owner against the fake backend in the
// settings window (1180 x 828):
// - BM_DeviceListRebuild: the device list of the open card ("Accessi e
//   docce") built again from 500 loaded devices and shown (the rows in
//   view as widgets). Target: under 16 ms.
// - BM_AccessPageRebuildWith500: for reference, the whole page built again
//   with that list (what a device load redraws).
// - BM_OnlineStateAndLabelPer1k: the online state and the last-contact
//   label of 1,000 devices, as the list makes them for each row (one reading
//   of the contact time for both). Target: under 1 ms.
// - BM_WifiQrPerKeystroke: the network code of a typed name and password
//   and its QR picture (level L, 190 px) built again, as at each keystroke
//   of the pairing sheet. Target: under 2 ms.
//
//   movara-owner-devices-bench --benchmark_counters_tabular=true

#include "config/api_config.h"
#include "core/clock.h"
#include "screens/owner/settings/owner_settings_card_rules.h"
#include "screens/owner/settings/owner_settings_content.h"
#include "support/fake_backend.h"
#include "support/session_harness.h"
#include "support/test_util.h"
#include "utils/kiosk_devices.h"
#include "widgets/app_anim.h"
#include "widgets/shell/settings_frame.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QLayout>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QTest>

namespace {

QList<QJsonObject> benchDevices(int count, qint64 nowMs) {
    QList<QJsonObject> out;
    for (int i = 0; i < count; ++i) {
        QJsonObject d{{"id", i + 1}, {"hw_serial", QStringLiteral("10000000%1").arg(i, 8, 16, QLatin1Char('0'))}};
        if (i % 3) d.insert("name", QStringLiteral("Tornello %1").arg(i + 1));
        if (i % 4 == 0) {
            d.insert("facility_id", QStringLiteral("g1-fac-pesi"));
            d.insert("facility_name", QStringLiteral("Sala pesi"));
        }
        if (i % 7) d.insert("last_seen", QDateTime::fromMSecsSinceEpoch(nowMs - qint64(i) * 37000, QTimeZone::utc()).toString(Qt::ISODate));
        out << d;
    }
    return out;
}

struct DevicesFixture {
    fake::FakeBackend backend;
    core::VirtualClock clock;
    std::unique_ptr<testsupport::SessionHarness> session;
    std::unique_ptr<QWidget> host;
    SettingsDesktopView* view = nullptr;
    QTemporaryDir home;

    bool start() {
        qputenv("HOME", home.path().toUtf8());
        if (!backend.listen()) return false;
        ApiConfig::setBaseUrl(backend.baseUrl());
        core::Clock::setInstance(&clock);
        AppAnim::setEnabled(false);
        backend.loadDemoData();
        session = std::make_unique<testsupport::SessionHarness>(backend, &clock);
        session->settled();
        if (!session->signIn(QStringLiteral("demo.owner"))) return false;
        host = std::make_unique<QWidget>();
        host->resize(1180, 828);
        core::ProviderContainer* c = &session->container();
        view = new SettingsDesktopView(session->container(), [c] { return std::make_unique<OwnerSettingsContent>(*c); }, host.get());
        view->resize(host->size());
        host->show();
        if (!QTest::qWaitForWindowExposed(host.get())) return false;
        testsupport::waitUntilAdvancing(clock, [this] { return !content()->loading(); });
        testsupport::waitUntilQuiet();
        return true;
    }
    ~DevicesFixture() {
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

// The card open on "Accessi e docce" with 500 devices as a load leaves them.
bool openWith500(DevicesFixture& f) {
    if (!f.start()) return false;
    f.view->_openPage(QStringLiteral("accessi"));
    f.settle();
    OwnerSettingsContent* c = f.content();
    c->_toggleTurnstileCard();
    testsupport::waitUntilAdvancing(f.clock, [c] { return !c->kioskLoading(); });
    testsupport::waitUntilQuiet();
    c->_kioskDevices = benchDevices(500, f.clock.nowMs());
    f.view->rebuild();
    f.settle();
    return true;
}

void BM_DeviceListRebuild(benchmark::State& state) {
    DevicesFixture f;
    if (!openWith500(f)) {
        state.SkipWithError("no demo session");
        return;
    }
    QWidget* old = f.view->findChild<QWidget*>(QStringLiteral("kioskDeviceList"));
    QWidget* parent = old ? old->parentWidget() : nullptr;
    const QSize size = old ? old->size() : QSize(700, 400);
    int built = 0;
    for (auto _ : state) {
        QWidget* list = f.content()->_kioskDeviceList();
        list->setParent(parent);
        list->resize(size.width(), list->height());
        list->show();
        QCoreApplication::sendPostedEvents();
        state.PauseTiming();
        built = int(list->findChildren<QWidget*>(QStringLiteral("kioskDeviceRow")).size());
        delete list;
        state.ResumeTiming();
    }
    state.counters["rows_built"] = built;
}
BENCHMARK(BM_DeviceListRebuild)->Unit(benchmark::kMillisecond)->Iterations(50);

// For reference: the whole page (turnstile card with the list, shower card) built again.
void BM_AccessPageRebuildWith500(benchmark::State& state) {
    DevicesFixture f;
    if (!openWith500(f)) {
        state.SkipWithError("no demo session");
        return;
    }
    for (auto _ : state) {
        f.view->rebuild();
        f.settle();
    }
}
BENCHMARK(BM_AccessPageRebuildWith500)->Unit(benchmark::kMillisecond)->Iterations(30);


void BM_OnlineStateAndLabelPer1k(benchmark::State& state) {
    const qint64 now = QDateTime(QDate(2026, 3, 2), QTime(10, 0), QTimeZone::utc()).toMSecsSinceEpoch();
    const QList<QJsonObject> devices = benchDevices(1000, now);
    int online = 0;
    for (auto _ : state) {
        online = 0;
        for (const QJsonObject& d : devices) {
            const kiosk::DeviceStatus status = kiosk::deviceStatus(d, now, 60);
            online += status.online ? 1 : 0;
            benchmark::DoNotOptimize(status.lastSeen);
        }
    }
    state.counters["online"] = online;
}
BENCHMARK(BM_OnlineStateAndLabelPer1k)->Unit(benchmark::kMicrosecond);

void BM_WifiQrPerKeystroke(benchmark::State& state) {
    DevicesFixture f;
    if (!f.start()) {
        state.SkipWithError("no demo session");
        return;
    }
    const QString name = QStringLiteral("Movara Milano Ospiti 5G");
    const QString password = QStringLiteral("palestra-pesi-2026!");
    int i = 0;
    for (auto _ : state) {
        const int n = 1 + i++ % int(name.size());
        QWidget* qr = f.content()->_pairQr(owner_cards::wifiPayload(name.left(n), password));
        state.PauseTiming();
        delete qr;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_WifiQrPerKeystroke)->Unit(benchmark::kMicrosecond)->Iterations(300);

}  // namespace
