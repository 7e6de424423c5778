// The UI thread's busy stretches written to a file (see ui_stretch_meter.h).
#include "core/ui_stretch_meter.h"

#include "core/log.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QObject>
#include <QPointer>
#include <QThread>

#include <ctime>
#include <memory>

namespace core {
namespace {

double clockSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

class UiStretchMeter final : public QObject {
public:
    explicit UiStretchMeter(std::unique_ptr<QFile> file) : QObject(qApp), file_(std::move(file)) {
        cpuAtWait_ = clockSeconds(CLOCK_THREAD_CPUTIME_ID);
    }

    void waitsAgain() {
        const double now = clockSeconds(CLOCK_MONOTONIC);
        const double cpu = clockSeconds(CLOCK_THREAD_CPUTIME_ID);
        const double cpuMs = (cpu - cpuAtWait_) * 1000.0;
        const double wallMs = busy_ ? (now - busySince_) * 1000.0 : 0.0;
        cpuAtWait_ = cpu;
        busy_ = false;
        if (wallMs < kUiStretchLoggedFromMs && cpuMs < kUiStretchLoggedFromMs) return;
        file_->write(QByteArray::number(now, 'f', 6) + ' ' + QByteArray::number(wallMs, 'f', 2) + ' ' +
                     QByteArray::number(cpuMs, 'f', 2) + '\n');
        file_->flush();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!busy_) {
            busy_ = true;
            busySince_ = clockSeconds(CLOCK_MONOTONIC);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::unique_ptr<QFile> file_;
    double cpuAtWait_ = 0;
    double busySince_ = 0;
    bool busy_ = false;
};

QPointer<UiStretchMeter>& runningMeter() {
    static QPointer<UiStretchMeter> meter;
    return meter;
}

}  // namespace

void stopUiStretchMeter() { delete runningMeter().data(); }

bool startUiStretchMeter(const QString& path) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) return false;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher) return false;
    stopUiStretchMeter();
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) return false;
    file->write("# end (monotonic s) wall ms ui cpu ms\n");
    file->flush();
    auto* meter = new UiStretchMeter(std::move(file));
    runningMeter() = meter;
    app->installEventFilter(meter);
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, meter, [meter] { meter->waitsAgain(); });
    return true;
}

void startUiStretchMeterFromEnvironment() {
    const QString path = qEnvironmentVariable("MOVARA_UI_STRETCH_LOG");
    if (path.isEmpty()) return;
    if (!startUiStretchMeter(path)) core::logLine(QStringLiteral("[MAIN] the UI stretch file %1 cannot be written").arg(path));
}

}  // namespace core
