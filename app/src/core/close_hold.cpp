/*
 * Keeps one list of held widgets for the process and a refusal handler for each widget that gave
 * one. A close asks about its root, and the list is searched for a held widget at or below it.
 */
#include "core/close_hold.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace core {

namespace {

QList<QPointer<QWidget>>& heldWidgets() {
    static QList<QPointer<QWidget>> held;
    return held;
}

QHash<const QWidget*, std::function<void()>>& refusedHandlers() {
    static QHash<const QWidget*, std::function<void()>> handlers;
    return handlers;
}

}  // namespace

void holdClose(QWidget* widget, bool held) {
    if (!widget) return;
    QList<QPointer<QWidget>>& list = heldWidgets();
    // Removed first, so a widget is listed once however often it is held, and a single release
    // ends the hold.
    list.removeIf([widget](const QPointer<QWidget>& w) { return w.isNull() || w.data() == widget; });
    if (held) list.append(widget);
    else refusedHandlers().remove(widget);
}

void onCloseRefused(QWidget* widget, std::function<void()> handler) {
    if (!widget) return;
    if (handler) refusedHandlers().insert(widget, std::move(handler));
    else refusedHandlers().remove(widget);
}

bool refuseCloseIfHeld(const QWidget* root) {
    if (!closeHeld(root)) return false;
    for (const QPointer<QWidget>& w : heldWidgets()) {
        if (!w || !(w.data() == root || root->isAncestorOf(w.data()))) continue;
        const auto it = refusedHandlers().constFind(w.data());
        if (it == refusedHandlers().constEnd() || !*it) continue;
        std::function<void()> handler = *it;
        // The queued copy still runs if the hold ends meanwhile, but not once the widget is
        // destroyed.
        QTimer::singleShot(0, w.data(), std::move(handler));
    }
    return true;
}

bool closeHeld(const QWidget* root) {
    if (!root) return false;
    // isAncestorOf() stays within one window, so a held widget in a separate dialog parented to
    // root does not count.
    for (const QPointer<QWidget>& w : heldWidgets())
        if (w && (w.data() == root || root->isAncestorOf(w.data()))) return true;
    return false;
}

}  // namespace core
