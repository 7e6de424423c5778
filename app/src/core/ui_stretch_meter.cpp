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

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <memory>

namespace core {
namespace {

// A failed clock_gettime leaves the zeroed timespec, so the answer is 0. The nanoseconds are the
// fraction: 12 s and 500000000 ns give 12.5.
double clockSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The kernel's scheduler figures of the calling thread: its second field is
// the time (ns) the thread has waited on a run queue, ready but not running.
// -1 when the file cannot be read (a kernel without scheduler statistics).
int openThreadSchedStat() { return ::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC); }

// pread at offset 0 takes fresh figures from the one open descriptor at each call. Text such as
// "5000000 2500000 12" gives 2.5; a bad descriptor, a failed read or a missing second number gives
// -1.
double runQueueWaitMs(int fd) {
    if (fd < 0) return -1.0;
    char text[128];
    // One byte is kept back for the terminator that strtoull needs.
    const ssize_t read = ::pread(fd, text, sizeof text - 1, 0);
    if (read <= 0) return -1.0;
    text[read] = '\0';
    char* end = nullptr;
    std::strtoull(text, &end, 10);  // processor time on this thread, ns
    if (end == text) return -1.0;
    const char* waitText = end;
    const unsigned long long waitNs = std::strtoull(waitText, &end, 10);
    if (end == waitText) return -1.0;
    return double(waitNs) / 1e6;
}

// Alternates between waiting and busy: the first event after a wait marks the start in
// eventFilter, and waitsAgain closes the stretch. It must be made on the UI thread, because both
// the scheduler file and the processor clock belong to the calling thread.
class UiStretchMeter final : public QObject {
public:
    explicit UiStretchMeter(std::unique_ptr<QFile> file)
        : QObject(qApp), file_(std::move(file)), schedStat_(openThreadSchedStat()) {
        cpuAtWait_ = clockSeconds(CLOCK_THREAD_CPUTIME_ID);
    }
    ~UiStretchMeter() override {
        if (schedStat_ >= 0) ::close(schedStat_);
    }
    UiStretchMeter(const UiStretchMeter&) = delete;
    UiStretchMeter& operator=(const UiStretchMeter&) = delete;

    void waitsAgain() {
        const double now = clockSeconds(CLOCK_MONOTONIC);
        const double cpu = clockSeconds(CLOCK_THREAD_CPUTIME_ID);
        // Processor time runs from the previous wait but wall time from the first event, so this
        // figure can be the larger one.
        const double cpuMs = (cpu - cpuAtWait_) * 1000.0;
        const double wallMs = busy_ ? (now - busySince_) * 1000.0 : 0.0;
        const bool wasBusy = busy_;
        cpuAtWait_ = cpu;
        busy_ = false;
        // Either figure is enough: a stretch blocked for 30 ms with 0.5 ms of processor time is
        // written, one of 1.2 ms and 0.9 ms is not.
        if (wallMs < kUiStretchLoggedFromMs && cpuMs < kUiStretchLoggedFromMs) return;
        // Read only for a stretch that is written: the short ones cost nothing more.
        const double queuedAtEnd = runQueueWaitMs(schedStat_);
        // No event seen gives 0, an unreadable figure at either end gives -1, and otherwise the
        // growth of the running total counts.
        const double queuedMs =
            !wasBusy ? 0.0 : (queuedAtEnd < 0 || queuedAtStart_ < 0 ? -1.0 : queuedAtEnd - queuedAtStart_);
        file_->write(QByteArray::number(now, 'f', 6) + ' ' + QByteArray::number(wallMs, 'f', 2) + ' ' +
                     QByteArray::number(cpuMs, 'f', 2) + ' ' + QByteArray::number(queuedMs, 'f', 2) + '\n');
        file_->flush();
    }

protected:
    // Only the first event after a wait sets the start. The base class returns false, so the event
    // still reaches its receiver.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!busy_) {
            busy_ = true;
            busySince_ = clockSeconds(CLOCK_MONOTONIC);
            queuedAtStart_ = runQueueWaitMs(schedStat_);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::unique_ptr<QFile> file_;
    double cpuAtWait_ = 0;
    double busySince_ = 0;
    double queuedAtStart_ = -1.0;
    int schedStat_ = -1;
    bool busy_ = false;
};

// The application owns the meter as its parent; the QPointer turns null if it is deleted there, so
// a later stop deletes nothing.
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
    // The old meter goes before the file is opened, so it stays stopped even if opening fails.
    stopUiStretchMeter();
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) return false;
    file->write("# end (monotonic s) wall ms ui cpu ms run-queue wait ms\n");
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
