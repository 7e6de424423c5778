// The UI thread's stretch file: a stretch of work between two waits of the
// event loop is one line, with its end on the system's monotonic clock, its
// wall time and the UI thread's processor time; a stretch too short to matter
// is left out.

#include "core/ui_stretch_meter.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <ctime>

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
        ASSERT_EQ(fields.size(), 3) << line.constData();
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

}  // namespace ui_stretch_meter_test
