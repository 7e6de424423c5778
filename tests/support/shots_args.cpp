/*
 * Checks a screenshot program's arguments, and keeps the event loop turning before a window is
 * grabbed to disk.
 */
#include "support/shots_args.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPixmap>
#include <QStringList>
#include <QWidget>

namespace testsupport {

std::optional<ShotsArgs> shotsArgs(int argc, char** argv) {
    if (argc < 3) return std::nullopt;
    ShotsArgs args;
    args.out = QString::fromLocal8Bit(argv[1]);
    args.tag = QString::fromLatin1(argv[2]);
    const QStringList dims = args.tag.split(QLatin1Char('x'));
    // A missing or non-numeric part reads as 0, so "800" gives 800x0, an empty size refused before
    // any folder is made.
    args.size = QSize(dims.value(0).toInt(), dims.value(1).toInt());
    if (args.size.isEmpty()) return std::nullopt;
    QDir().mkpath(args.out);
    return args;
}

// At 0 or less it returns without handling any event.
void shotsWait(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

void shotsSave(QWidget& window, const QString& path) {
    shotsWait(700);
    window.grab().save(path);
}

}  // namespace testsupport
