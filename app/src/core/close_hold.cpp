#include "core/close_hold.h"

#include <QList>
#include <QPointer>
#include <QWidget>

namespace core {

namespace {

QList<QPointer<QWidget>>& heldWidgets() {
    static QList<QPointer<QWidget>> held;
    return held;
}

}  // namespace

void holdClose(QWidget* widget, bool held) {
    if (!widget) return;
    QList<QPointer<QWidget>>& list = heldWidgets();
    list.removeIf([widget](const QPointer<QWidget>& w) { return w.isNull() || w.data() == widget; });
    if (held) list.append(widget);
}

bool closeHeld(const QWidget* root) {
    if (!root) return false;
    for (const QPointer<QWidget>& w : heldWidgets())
        if (w && (w.data() == root || root->isAncestorOf(w.data()))) return true;
    return false;
}

}  // namespace core
