#pragma once
// Where the computer is, for the gym discovery: whether location services
// are on, the permission to use them, a request for it, and the current
// position at low accuracy within a time limit (on the program clock).
//
// The program's source is Qt Positioning (the "AppPositioning" module,
// loaded on first use): services count as on when a position plug-in is
// installed; the desktop asks the user itself (the geoclue agent), so the
// permission is granted while in use until a reading is refused, and
// refused for good after that. Without the module or a plug-in, services
// are off. Tests use a fake (tests/support/fake_geolocation.h).
//
// Usage:
//   std::shared_ptr<platform::Geolocation> geo = container.read(geolocationProvider);
//   if (geo->isLocationServiceEnabled()) {
//       const auto where = co_await geo->currentPosition(5000);  // none: refused, failed or too slow
//   }

#include <QObject>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace platform {

enum class LocationPermission { notDetermined, denied, deniedForever, whileInUse, always };

struct GeoPoint {
    double latitude = 0;
    double longitude = 0;
};

class Geolocation : public QObject {
    Q_OBJECT
public:
    ~Geolocation() override;

    virtual bool isLocationServiceEnabled() const = 0;
    virtual LocationPermission checkPermission() const = 0;
    // Asks once; the answer (the current permission when nothing can be asked).
    virtual QCoro::Task<LocationPermission> requestPermission() = 0;

    // The position at low accuracy, or none when it could not be read within
    // `timeoutMs` of the program clock (refused, failed, no answer).
    QCoro::Task<std::optional<GeoPoint>> currentPosition(int timeoutMs);

protected:
    explicit Geolocation(QObject* parent = nullptr);
    // Starts one reading; `done` is called at most once, on the UI thread.
    virtual void readPosition(int timeoutMs, std::function<void(std::optional<GeoPoint>)> done) = 0;
};

// Whether a permission lets the program read the position.
bool allowsPosition(LocationPermission permission);

// Qt Positioning behind the module.
class SystemGeolocation final : public Geolocation {
    Q_OBJECT
public:
    explicit SystemGeolocation(QObject* parent = nullptr);
    bool isLocationServiceEnabled() const override;
    LocationPermission checkPermission() const override;
    QCoro::Task<LocationPermission> requestPermission() override;

protected:
    void readPosition(int timeoutMs, std::function<void(std::optional<GeoPoint>)> done) override;

private:
    bool m_refused = false;
};

}  // namespace platform
