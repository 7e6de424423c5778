#pragma once
// The position source of the tests: location services on or off, the
// permission and the answer to a request for it, and what a reading gives:
// a position, nothing (no answer, so the reader's time limit decides) or a
// refusal. Counts the requests and readings.

#include "platform/geolocation.h"

namespace testsupport {

class FakeGeolocation final : public platform::Geolocation {
    Q_OBJECT
public:
    enum class Reading { position, silent, refused };

    bool servicesOn = true;
    platform::LocationPermission permission = platform::LocationPermission::notDetermined;
    platform::LocationPermission answer = platform::LocationPermission::whileInUse;
    Reading reading = Reading::position;
    platform::GeoPoint where{45.4781, 9.2260};  // Milano, Lambrate
    int permissionRequests = 0;
    int readings = 0;

    bool isLocationServiceEnabled() const override { return servicesOn; }
    platform::LocationPermission checkPermission() const override { return permission; }
    QCoro::Task<platform::LocationPermission> requestPermission() override;

protected:
    void readPosition(int timeoutMs, std::function<void(std::optional<platform::GeoPoint>)> done) override;
};

}  // namespace testsupport
