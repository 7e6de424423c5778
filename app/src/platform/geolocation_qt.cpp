// Reading the position with Qt Positioning. Part of the positioning module
// (core/modules), loaded the first time the position is asked for.

#include <QGeoPositionInfoSource>
#include <QObject>
#include <functional>

extern "C" Q_DECL_EXPORT bool movaraPositioningAvailable() {
    return !QGeoPositionInfoSource::availableSources().isEmpty();
}

// outcome: 0 a position, 1 refused, 2 any other failure. `done` runs once, on the thread of `context`.
extern "C" Q_DECL_EXPORT void movaraReadPosition(int timeoutMs, QObject* context,
                                                 std::function<void(int outcome, double latitude, double longitude)> done) {
    QGeoPositionInfoSource* source = QGeoPositionInfoSource::createDefaultSource(context);
    if (!source) {
        done(2, 0, 0);
        return;
    }
    source->setPreferredPositioningMethods(QGeoPositionInfoSource::NonSatellitePositioningMethods);
    auto fired = std::make_shared<bool>(false);
    const auto finish = [source, fired, done](int outcome, double latitude, double longitude) {
        if (*fired) return;
        *fired = true;
        source->deleteLater();
        done(outcome, latitude, longitude);
    };
    QObject::connect(source, &QGeoPositionInfoSource::positionUpdated, source, [finish](const QGeoPositionInfo& info) {
        if (info.isValid())
            finish(0, info.coordinate().latitude(), info.coordinate().longitude());
        else
            finish(2, 0, 0);
    });
    QObject::connect(source, &QGeoPositionInfoSource::errorOccurred, source, [finish](QGeoPositionInfoSource::Error error) {
        finish(error == QGeoPositionInfoSource::AccessError ? 1 : 2, 0, 0);
    });
    source->requestUpdate(timeoutMs);
}
