// The heap's trim after a burst of work (see heap_trim.h): one program-clock
// timer on the UI thread, made again when the program's clock changes.
#include "core/heap_trim.h"

#include "core/clock.h"
#include "core/log.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QPointer>
#include <QThread>

#include <atomic>
#include <functional>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace core {

namespace {

// A trim longer than this is told in the log (the UI thread waits for it).
constexpr qint64 kSlowHeapTrimMs = 8;

struct HeapTrimTimer {
    QPointer<QObject> context;  // a child of the application, on its thread
    QPointer<Clock> clock;      // the clock the timer was made on
    QPointer<ClockTimer> timer;
    // What the waiting trim runs first (trimHeapSoon(beforeTrim)), in the order asked.
    std::vector<std::function<void()>> before;
};

HeapTrimTimer& heapTrimTimer() {
    static HeapTrimTimer t;
    return t;
}

std::atomic<int> g_heapTrims{0};

}  // namespace

bool trimHeapNow() {
    g_heapTrims.fetch_add(1, std::memory_order_relaxed);
#if defined(__GLIBC__)
    QElapsedTimer took;
    took.start();
    const bool released = malloc_trim(0) == 1;
    if (took.elapsed() >= kSlowHeapTrimMs)
        logLine(QStringLiteral("[MEM] the heap's trim took %1 ms").arg(took.elapsed()));
    return released;
#else
    return false;
#endif
}

void trimHeapSoon() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    if (QThread::currentThread() != app->thread()) {
        QMetaObject::invokeMethod(app, [] { trimHeapSoon(); }, Qt::QueuedConnection);
        return;
    }
    HeapTrimTimer& t = heapTrimTimer();
    if (!t.context) t.context = new QObject(app);
    Clock& clock = Clock::instance();
    if (!t.timer || t.clock != &clock) {
        delete t.timer.data();
        t.clock = &clock;
        t.timer = clock.createTimer(t.context);
        t.timer->setSingleShot(true);
        QObject::connect(t.timer.data(), &ClockTimer::timeout, t.context.data(), [] {
            std::vector<std::function<void()>> steps;
            steps.swap(heapTrimTimer().before);
            for (const std::function<void()>& step : steps)
                if (step) step();
            trimHeapNow();
        });
    }
    if (!t.timer->isActive()) t.timer->start(kHeapTrimDelayMs);
}

void trimHeapSoon(std::function<void()> beforeTrim) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    if (QThread::currentThread() != app->thread()) {
        QMetaObject::invokeMethod(app, [step = std::move(beforeTrim)]() mutable { trimHeapSoon(std::move(step)); },
                                  Qt::QueuedConnection);
        return;
    }
    trimHeapSoon();
    heapTrimTimer().before.push_back(std::move(beforeTrim));
}

bool heapTrimPending() {
    const HeapTrimTimer& t = heapTrimTimer();
    return t.timer && t.clock && t.timer->isActive();
}

int heapTrimsDone() { return g_heapTrims.load(std::memory_order_relaxed); }

}  // namespace core
