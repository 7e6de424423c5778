#pragma once
// Which paint of a window first drew each widget it watches: counted by the
// window's update requests (the window itself is one of the watched), a
// widget's first paint event noted with the count reached then. Install it
// as an event filter on the window and on each widget of interest.

#include <QEvent>
#include <QHash>
#include <QObject>
#include <QWidget>

namespace testsupport {

struct FirstPaintWatch : QObject {
    QWidget* window = nullptr;
    int windowPaints = 0;
    QHash<QObject*, int> firstAt;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window && event->type() == QEvent::UpdateRequest) ++windowPaints;
        if (watched != window && event->type() == QEvent::Paint && !firstAt.contains(watched)) firstAt.insert(watched, windowPaints);
        return false;
    }
};

}  // namespace testsupport
