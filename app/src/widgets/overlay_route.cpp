/*
 * Ties a closing value to an overlay entry: the route sits in a property of the entry, is found by
 * walking up from a widget inside it, and on closing completes the state result() waits on, then
 * removes the entry.
 */
#include "widgets/overlay_route.h"

#include "widgets/overlay_host.h"

#include "core/close_hold.h"

#include <QCoreApplication>
#include <QWidget>

namespace {

const char* const kRouteProperty = "_movara_overlay_route";

}  // namespace

OverlayRoute::OverlayRoute(OverlayHost* host, QWidget* entry)
    : QObject(entry), m_host(host), m_entry(entry), m_state(std::make_shared<State>()) {
    entry->setProperty(kRouteProperty, QVariant::fromValue(static_cast<QObject*>(this)));
}

OverlayRoute::~OverlayRoute() { m_state->complete(std::nullopt); }

QWidget* OverlayRoute::entry() const {
    return m_entry.data();
}

OverlayRoute* OverlayRoute::of(const QWidget* inside) {
    for (const QWidget* w = inside; w; w = w->parentWidget()) {
        if (auto* route = qobject_cast<OverlayRoute*>(w->property(kRouteProperty).value<QObject*>())) return route;
    }
    return nullptr;
}

bool OverlayRoute::pop(const QWidget* inside, std::optional<QVariant> value) {
    OverlayRoute* route = of(inside);
    if (!route) return false;
    route->close(std::move(value));
    // True means a route was found: a held dismissal may still have left it open.
    return true;
}

void OverlayRoute::close(std::optional<QVariant> value) {
    if (m_state->done) return;
    // Only a close without a value can be refused; one that carries a value goes through.
    if (!value && core::refuseCloseIfHeld(m_entry)) return;
    // Before the removal: deleting the entry deletes this route, whose destructor completes with
    // none.
    m_state->complete(std::move(value));
    if (m_host && m_entry) m_host->remove(m_entry);
}

QCoro::Task<std::optional<QVariant>> OverlayRoute::result() { return core::ResultSlot::waitOn(m_state); }

QCoro::Task<std::optional<QVariant>> overlay_detail::noResult() { co_return std::nullopt; }
