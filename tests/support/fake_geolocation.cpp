#include "support/fake_geolocation.h"

#include <QTimer>

namespace testsupport {

QCoro::Task<platform::LocationPermission> FakeGeolocation::requestPermission() {
    ++permissionRequests;
    permission = answer;
    co_return answer;
}

void FakeGeolocation::readPosition(int, std::function<void(std::optional<platform::GeoPoint>)> done) {
    ++readings;
    if (reading == Reading::silent) return;
    const std::optional<platform::GeoPoint> point =
        reading == Reading::position ? std::optional<platform::GeoPoint>(where) : std::nullopt;
    // Answered on a later turn of the loop, as a real source does.
    QTimer::singleShot(0, this, [done, point] { done(point); });
}

}  // namespace testsupport
