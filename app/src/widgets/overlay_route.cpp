#include "widgets/overlay_route.h"

#include "widgets/overlay_host.h"

#include <QCoreApplication>
#include <QWidget>

namespace {

const char* const kRouteProperty = "_movara_overlay_route";

struct RouteAwaiter {
    std::shared_ptr<OverlayRoute::State> state;
    bool await_ready() const noexcept { return state->done; }
    void await_suspend(std::coroutine_handle<> h) noexcept { state->waiter = h; }
    std::optional<QVariant> await_resume() const { return state->value; }
};

QCoro::Task<std::optional<QVariant>> awaitState(std::shared_ptr<OverlayRoute::State> state) {
    RouteAwaiter awaiter{state};
    std::optional<QVariant> value = co_await awaiter;
    co_return value;
}

}  // namespace

void OverlayRoute::State::complete(std::optional<QVariant> v) {
    if (done) return;
    done = true;
    value = std::move(v);
    if (!waiter) return;
    const std::coroutine_handle<> h = waiter;
    waiter = {};
    // Resumed from the event loop, never from inside the handler that closed it.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [h] { h.resume(); }, Qt::QueuedConnection);
}

OverlayRoute::OverlayRoute(OverlayHost* host, QWidget* entry)
    : QObject(entry), m_host(host), m_entry(entry), m_state(std::make_shared<State>()) {
    entry->setProperty(kRouteProperty, QVariant::fromValue(static_cast<QObject*>(this)));
}

OverlayRoute::~OverlayRoute() { m_state->complete(std::nullopt); }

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
    return true;
}

void OverlayRoute::close(std::optional<QVariant> value) {
    if (m_state->done) return;
    m_state->complete(std::move(value));
    if (m_host && m_entry) m_host->remove(m_entry);
}

QCoro::Task<std::optional<QVariant>> OverlayRoute::result() { return awaitState(m_state); }

QCoro::Task<std::optional<QVariant>> overlay_detail::noResult() { co_return std::nullopt; }
