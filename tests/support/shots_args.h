#pragma once
// The pieces the screenshot programs share: their two arguments
// (<out-dir> <width>x<height>, the folder made), turning the event loop for
// a while, and saving a window's picture after the last paints.

#include <QSize>
#include <QString>
#include <optional>

class QWidget;

namespace testsupport {

struct ShotsArgs {
    QString out;
    QSize size;
    QString tag;  // "<width>x<height>"
};

std::optional<ShotsArgs> shotsArgs(int argc, char** argv);
void shotsWait(int ms);
// Waits 700 ms (pictures arriving, animations ending), then saves.
void shotsSave(QWidget& window, const QString& path);

}  // namespace testsupport
