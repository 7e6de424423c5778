#pragma once
// One presentation in an overlay (dialog, sheet, composer) that closes with
// an optional value. The value is awaited as a task; it is none when the
// presentation is dismissed or torn down. Any widget inside the presentation
// can close it: OverlayRoute::pop(button, value).

#include "core/result_slot.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class OverlayHost;
class QWidget;

class OverlayRoute : public QObject {
    Q_OBJECT
public:
    using State = core::ResultSlot::State;

    // Attaches a route to entry (which the route follows: it dies with it).
    OverlayRoute(OverlayHost* host, QWidget* entry);
    ~OverlayRoute() override;

    // The route presenting the widget (or one of its ancestors); nullptr outside any.
    static OverlayRoute* of(const QWidget* inside);
    // Closes the route holding `inside` with value (none: dismissed). False when there is none.
    static bool pop(const QWidget* inside, std::optional<QVariant> value = std::nullopt);

    void close(std::optional<QVariant> value = std::nullopt);
    bool isClosed() const { return m_state->done; }
    QWidget* entry() const;

    // The closing value (completes on the next event-loop turn after closing).
    QCoro::Task<std::optional<QVariant>> result();

private:
    QPointer<OverlayHost> m_host;
    QPointer<QWidget> m_entry;
    std::shared_ptr<State> m_state;
};

// A typed handle on a route, given to the builders of actions and content.
template <typename T>
class DialogRoute {
public:
    DialogRoute() = default;
    explicit DialogRoute(OverlayRoute* route) : m_route(route) {}
    void pop(const T& value) const {
        if (m_route) m_route->close(QVariant::fromValue(value));
    }
    void dismiss() const {
        if (m_route) m_route->close();
    }
    OverlayRoute* route() const { return m_route.data(); }

private:
    QPointer<OverlayRoute> m_route;
};

namespace overlay_detail {
// The route's value as T (none when missing or of another type).
template <typename T>
QCoro::Task<std::optional<T>> typedResult(QCoro::Task<std::optional<QVariant>> raw) {
    const std::optional<QVariant> value = co_await std::move(raw);
    std::optional<T> out;
    if (value && value->isValid() && value->canConvert<T>()) out = value->value<T>();
    co_return out;
}
QCoro::Task<std::optional<QVariant>> noResult();
}  // namespace overlay_detail
