#pragma once
// Widgets made but not shown yet: on every posted call, layout request and
// paint request of the application, the widgets of the given object names
// under `root` that are not visible, not hidden on purpose and sit in a
// shown parent, i.e. that wait for Qt's queued show (a widget added to the
// layout of a shown parent is shown on a later pass). The names met so, in
// order; the window's paints (its update requests) counted on the way.
// Install it on the application (qApp->installEventFilter).

#include <QEvent>
#include <QObject>
#include <QStringList>
#include <QWidget>

#include <initializer_list>

namespace testsupport {

struct WaitingShowWatch : QObject {
    QWidget* root = nullptr;
    QWidget* window = nullptr;  // whose paints are counted (none when null)
    QStringList names;
    QStringList waiting;
    int paints = 0;
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type == QEvent::UpdateRequest && window && watched == window) ++paints;
        if (type != QEvent::MetaCall && type != QEvent::UpdateRequest && type != QEvent::LayoutRequest) return false;
        for (const QString& name : std::as_const(names))
            for (QWidget* w : root->findChildren<QWidget*>(name))
                if (!w->isVisible() && !w->testAttribute(Qt::WA_WState_ExplicitShowHide) && w->parentWidget()->isVisible() &&
                    !waiting.contains(name))
                    waiting.append(name);
        return false;
    }
};

}  // namespace testsupport
