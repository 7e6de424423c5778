// The keyboard focus kept across a view's rebuild (widgets/focus_keep.h).
#include "widgets/focus_keep.h"

#include "widgets/focus_ring.h"
#include "widgets/overlay_host.h"

#include <QApplication>
#include <QScrollArea>
#include <QTimer>
#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace focus_keep {

namespace {
const char* const kFocusKey = "_movara_focus_key";
// A give-back still to come on a view (a second build came before it ran).
const char* const kPendingKey = "_movara_focus_keep_pending";
const char* const kPendingRing = "_movara_focus_keep_ring";

// Gives the focus to the control of that key once it shows; a few turns of
// the event loop at most (a layout shows what it gets a turn later).
void giveBack(QPointer<QWidget> view, QString key, bool ring, int turns) {
    QTimer::singleShot(0, view, [view, key, ring, turns] {
        if (!view || view->property(kPendingKey).toString() != key) return;
        const auto done = [&view] {
            view->setProperty(kPendingKey, QVariant());
            view->setProperty(kPendingRing, QVariant());
        };
        if (!view->isVisible() || OverlayHost::isCovered(view)) return done();
        QWidget* now = QApplication::focusWidget();
        // A dialog or another window took the keyboard meanwhile: it keeps it.
        if (now && !view->isAncestorOf(now) && now->window() != view->window()) return done();
        if (now && keyOf(now) == key && now->isVisible()) return done();
        if (QWidget* control = findKey(view, key)) {
            done();
            control->setFocus(ring ? Qt::TabFocusReason : Qt::OtherFocusReason);
            // Brought there by the keyboard: the page shows it (a narrower build may have put it below).
            if (ring)
                for (QWidget* up = control->parentWidget(); up; up = up->parentWidget())
                    if (auto* area = qobject_cast<QScrollArea*>(up); area && area->widget() && area->widget()->isAncestorOf(control))
                        // A quarter of the view clear of the edges: a compact shell's bar floats over the page's end.
                        area->ensureWidgetVisible(control, 50, std::max(50, area->viewport()->height() / 4));
        } else if (turns > 1) {
            giveBack(view, key, ring, turns - 1);
        } else {
            done();
        }
    });
}
}  // namespace

void setKey(QWidget* control, const QString& key) {
    if (control) control->setProperty(kFocusKey, key.isEmpty() ? QVariant() : QVariant(key));
}

QString keyOf(const QWidget* control) { return control ? control->property(kFocusKey).toString() : QString(); }

QWidget* findKey(QWidget* view, const QString& key) {
    if (!view || key.isEmpty()) return nullptr;
    for (QWidget* w : view->findChildren<QWidget*>())
        if (keyOf(w) == key && w->isVisible() && w->isEnabled()) return w;
    return nullptr;
}

Rebuild::Rebuild(QWidget* view) : m_view(view) {
    if (!view) return;
    QWidget* focused = QApplication::focusWidget();
    if (focused && view->isAncestorOf(focused)) {
        // The control itself or the keyed one it is part of.
        for (QWidget* w = focused; w && w != view; w = w->parentWidget())
            if (const QString key = keyOf(w); !key.isEmpty()) {
                m_key = key;
                m_ring = focus_ring::visible(focused);
                return;
            }
    }
    // A build before the last one gave the focus back: this one takes its place.
    if (const QString pending = view->property(kPendingKey).toString(); !pending.isEmpty()) {
        m_key = pending;
        m_ring = view->property(kPendingRing).toBool();
    }
}

Rebuild::~Rebuild() {
    if (!m_view || m_key.isEmpty()) return;
    // The new controls show once the call is over (a layout shows what it gets later).
    m_view->setProperty(kPendingKey, m_key);
    m_view->setProperty(kPendingRing, m_ring);
    giveBack(m_view, m_key, m_ring, 3);
}

}  // namespace focus_keep
