/*
 * Reads the position through an optional positioning module and bounds each reading with a timer
 * on the program clock. currentPosition() starts both the timer and readPosition(), and whichever
 * finishes the shared PositionWait first decides the result. A refusal reported by the module is
 * kept in m_refused and from then on shapes checkPermission().
 */
#include "platform/geolocation.h"

#include "core/clock.h"
#include "core/log.h"
#include "core/modules.h"
#include "core/tick.h"

#include <QPointer>
#include <memory>

#include <qcoro/qcorosignal.h>

namespace platform {

namespace {

// One reading: the first of the answer and the time limit wins.
struct PositionWait {
    core::Tick done;
    bool finished = false;
    std::optional<GeoPoint> point;
    // The flag is set before the signal goes out, and a second caller returns early, so a late
    // answer cannot replace a timeout.
    void finish(std::optional<GeoPoint> p) {
        if (finished) return;
        finished = true;
        point = p;
        done.increment();
    }
};

// The module's side: 0 on a position, 1 when it was refused, 2 on any other failure.
using AvailableFn = bool();
using ReadFn = void(int timeoutMs, QObject* context, std::function<void(int outcome, double latitude, double longitude)> done);

}  // namespace

Geolocation::Geolocation(QObject* parent) : QObject(parent) {}
Geolocation::~Geolocation() = default;

bool allowsPosition(LocationPermission permission) {
    return permission == LocationPermission::whileInUse || permission == LocationPermission::always;
}

QCoro::Task<std::optional<GeoPoint>> Geolocation::currentPosition(int timeoutMs) {
    auto wait = std::make_shared<PositionWait>();
    // The timer is a child of the wait's own Tick, so it dies with the wait and its callback can
    // hold a plain pointer.
    core::ClockTimer* limit = core::Clock::instance().createTimer(&wait->done);
    limit->setSingleShot(true);
    QObject::connect(limit, &core::ClockTimer::timeout, &wait->done, [w = wait.get()] { w->finish(std::nullopt); });
    limit->start(timeoutMs);
    // The reading holds a weak reference, so an answer that comes after the wait has been released
    // is dropped.
    std::weak_ptr<PositionWait> weak = wait;
    readPosition(timeoutMs, [weak](std::optional<GeoPoint> p) {
        if (const std::shared_ptr<PositionWait> w = weak.lock()) w->finish(p);
    });
    // readPosition() may answer before it returns, as it does without the module. The signal has
    // then already fired, and awaiting it would never end.
    if (!wait->finished) co_await qCoro(&wait->done, &core::Tick::changed);
    limit->stop();
    const std::optional<GeoPoint> point = wait->point;
    co_return point;
}

SystemGeolocation::SystemGeolocation(QObject* parent) : Geolocation(parent) {}

bool SystemGeolocation::isLocationServiceEnabled() const {
    auto* available = core::moduleFunction<AvailableFn>("AppPositioning", "movaraPositioningAvailable");
    return available && available();
}

LocationPermission SystemGeolocation::checkPermission() const {
    if (m_refused) return LocationPermission::deniedForever;
    return isLocationServiceEnabled() ? LocationPermission::whileInUse : LocationPermission::denied;
}

QCoro::Task<LocationPermission> SystemGeolocation::requestPermission() { co_return checkPermission(); }

void SystemGeolocation::readPosition(int timeoutMs, std::function<void(std::optional<GeoPoint>)> done) {
    auto* read = core::moduleFunction<ReadFn>("AppPositioning", "movaraReadPosition");
    if (!read) {
        done(std::nullopt);
        return;
    }
    QPointer<SystemGeolocation> self(this);
    read(timeoutMs, this, [self, done](int outcome, double latitude, double longitude) {
        // Only outcome 1 counts as a refusal; other failures leave the permission as it was. done
        // is called even when this object is gone.
        if (outcome == 1 && self) {
            self->m_refused = true;
            core::logLine(QStringLiteral("[Posizione] the position was refused"));
        }
        done(outcome == 0 ? std::optional<GeoPoint>(GeoPoint{latitude, longitude}) : std::nullopt);
    });
}

}  // namespace platform
