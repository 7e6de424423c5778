// The UI thread's stretch file: a stretch of work between two waits of the
// event loop is one line, with its end on the system's monotonic clock, its
// wall time, the UI thread's processor time and its wait on the run queue; a
// stretch too short to matter is left out. A stretch whose thread shares its
// processor with a busy thread shows the wait on the run queue; one that
// sleeps shows neither processor time nor queueing.

#include "core/ui_stretch_meter.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <ctime>
#include <functional>
#include <thread>

namespace ui_stretch_meter_test {

double seconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Work that holds the UI thread for `ms` of its own processor time.
void burn(double ms) {
    const double until = seconds(CLOCK_THREAD_CPUTIME_ID) + ms / 1000.0;
    volatile unsigned spin = 0;
    while (seconds(CLOCK_THREAD_CPUTIME_ID) < until) spin = spin + 1;
}

QList<QByteArray> stretches(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QList<QByteArray> lines;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (!line.isEmpty() && !line.startsWith('#')) lines << line;
    return lines;
}

TEST(UiStretchMeterTest, AStretchOfWorkIsOneLineAndAShortOneNone) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("stretches"));
    ASSERT_TRUE(core::startUiStretchMeter(path));
    const double before = seconds(CLOCK_MONOTONIC);
    // A short stretch first, then (after the loop has waited between them) a long one.
    bool shortDone = false;
    bool longDone = false;
    QTimer::singleShot(0, qApp, [&] {
        burn(core::kUiStretchLoggedFromMs / 4);
        shortDone = true;
        QTimer::singleShot(20, qApp, [&] {
            burn(30);
            longDone = true;
        });
    });
    // The event loop as the program runs it: it waits between events (a
    // loop that only polls never waits, and writes nothing).
    QEventLoop loop;
    QTimer check;
    check.setInterval(20);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (longDone && !stretches(path).isEmpty()) loop.quit();
    });
    check.start();
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    const double after = seconds(CLOCK_MONOTONIC);
    core::stopUiStretchMeter();
    ASSERT_TRUE(shortDone && longDone);
    const QList<QByteArray> lines = stretches(path);
    ASSERT_FALSE(lines.isEmpty()) << "the long stretch was not written";
    // The long stretch is there: ended within the test, 30 ms of the UI thread's time at least.
    bool found = false;
    for (const QByteArray& line : lines) {
        const QList<QByteArray> fields = line.split(' ');
        ASSERT_EQ(fields.size(), 4) << line.constData();
        const double end = fields[0].toDouble();
        const double wallMs = fields[1].toDouble();
        const double cpuMs = fields[2].toDouble();
        EXPECT_GE(end, before);
        EXPECT_LE(end, after);
        EXPECT_GE(wallMs + 0.5, cpuMs) << "more processor time than wall time: " << line.constData();
        if (cpuMs >= 30.0) found = true;
        EXPECT_TRUE(cpuMs >= 30.0 || cpuMs >= core::kUiStretchLoggedFromMs || wallMs >= core::kUiStretchLoggedFromMs)
            << "a stretch under the threshold was written: " << line.constData();
    }
    EXPECT_TRUE(found) << "no line carries the 30 ms stretch";
}

struct Stretch {
    double wallMs = 0;
    double cpuMs = 0;
    double queuedMs = 0;
};

// Runs `work` in a stretch of its own (the loop has waited before it) with
// the meter on; the written stretch with the most wall time.
Stretch meteredStretch(const std::function<void()>& work) {
    QTemporaryDir dir;
    EXPECT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("stretches"));
    EXPECT_TRUE(core::startUiStretchMeter(path));
    bool done = false;
    QTimer::singleShot(20, qApp, [&] {
        work();
        done = true;
    });
    QEventLoop loop;
    QTimer check;
    check.setInterval(20);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done && !stretches(path).isEmpty()) loop.quit();
    });
    check.start();
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    core::stopUiStretchMeter();
    EXPECT_TRUE(done);
    Stretch longest;
    for (const QByteArray& line : stretches(path)) {
        const QList<QByteArray> fields = line.split(' ');
        EXPECT_EQ(fields.size(), 4) << line.constData();
        if (fields.size() != 4) continue;
        const Stretch s{fields[1].toDouble(), fields[2].toDouble(), fields[3].toDouble()};
        if (s.wallMs >= longest.wallMs) longest = s;
    }
    return longest;
}

bool kernelGivesRunQueueWaits() { return access("/proc/thread-self/schedstat", R_OK) == 0; }

TEST(UiStretchMeterTest, AStretchSharingItsProcessorWithABusyThreadShowsItsWaitOnTheRunQueue) {
    if (!kernelGivesRunQueueWaits()) GTEST_SKIP() << "this kernel gives no scheduler statistics";
    // The UI thread and a thread that never sleeps on one processor: for 30 ms
    // of its own processor time the UI thread waits while the other runs.
    cpu_set_t before;
    ASSERT_EQ(pthread_getaffinity_np(pthread_self(), sizeof before, &before), 0);
    const int processor = sched_getcpu();
    ASSERT_GE(processor, 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(processor, &one);
    std::atomic<bool> stop{false};
    std::atomic<bool> running{false};
    std::thread busy;
    const Stretch s = meteredStretch([&] {
        pthread_setaffinity_np(pthread_self(), sizeof one, &one);
        busy = std::thread([&] {
            pthread_setaffinity_np(pthread_self(), sizeof one, &one);
            running = true;
            while (!stop.load(std::memory_order_relaxed)) {
            }
        });
        while (!running) sched_yield();
        burn(30);
        stop = true;
    });
    busy.join();
    pthread_setaffinity_np(pthread_self(), sizeof before, &before);
    EXPECT_GE(s.cpuMs, 30.0);
    // Both threads ready on one processor: the UI thread is queued for a good
    // part of it (about as long as it runs; a few ms is the least).
    EXPECT_GE(s.queuedMs, 5.0) << "wall " << s.wallMs << " cpu " << s.cpuMs;
    // Running and queued are parts of the wall time, never more than it.
    EXPECT_LE(s.cpuMs + s.queuedMs, s.wallMs + 1.0) << "wall " << s.wallMs << " cpu " << s.cpuMs << " queued " << s.queuedMs;
}

TEST(UiStretchMeterTest, AStretchThatSleepsIsNeitherRunningNorQueued) {
    const Stretch s = meteredStretch([] { usleep(40 * 1000); });
    ASSERT_GE(s.wallMs, 40.0);
    if (!kernelGivesRunQueueWaits()) {
        EXPECT_EQ(s.queuedMs, -1.0) << "without scheduler statistics the column says it does not know";
        return;
    }
    EXPECT_GE(s.queuedMs, 0.0);
    // The 40 ms asleep are what is left of the wall time: blocked.
    EXPECT_GE(s.wallMs - s.cpuMs - s.queuedMs, 35.0)
        << "wall " << s.wallMs << " cpu " << s.cpuMs << " queued " << s.queuedMs;
}

}  // namespace ui_stretch_meter_test
