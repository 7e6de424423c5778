/*
 * Gives the writes of one facility their turns: m_busy holds the facilities being written, and the
 * released signal wakes the coroutines that wait. write and replace both take the turn with
 * acquire and keep it through the object from holdTurn until they return or throw. Different
 * facilities do not wait for each other.
 */
#include "services/facility_availability_writer.h"

#include "config/api_config.h"
#include "core/json.h"
#include "services/api_client.h"

#include <QJsonObject>
#include <QPointer>

#include <qcoro/qcorosignal.h>

FacilityAvailabilityWriter& FacilityAvailabilityWriter::shared() {
    static FacilityAvailabilityWriter writer;
    return writer;
}

// The signal comes for any facility, so the loop tests its own id again after each wake-up. No
// wait lies between the last test and the insert: of two coroutines woken together, one takes the
// turn and the other waits on.
QCoro::Task<void> FacilityAvailabilityWriter::acquire(QString facilityId) {
    while (m_busy.contains(facilityId)) co_await qCoro(this, &FacilityAvailabilityWriter::released);
    m_busy.insert(facilityId);
}

void FacilityAvailabilityWriter::release(const QString& facilityId) {
    // Removed before the signal, so that a waiter resumed by it finds the facility free.
    m_busy.remove(facilityId);
    Q_EMIT released(facilityId);
}

// Releases the facility however the write ends (built outside the coroutines).
std::shared_ptr<void> FacilityAvailabilityWriter::holdTurn(const QString& facilityId) {
    QPointer<FacilityAvailabilityWriter> self(this);
    // A shared_ptr built from null with a deleter still runs that deleter when its last copy goes.
    return std::shared_ptr<void>(nullptr, [self, facilityId](void*) {
        if (self) self->release(facilityId);
    });
}

namespace {

QJsonObject availabilityBody(const QJsonArray& slots) { return QJsonObject{{QStringLiteral("availability"), slots}}; }

}  // namespace

QCoro::Task<void> FacilityAvailabilityWriter::write(std::shared_ptr<ApiClient> api, QString facilityId, Change change) {
    QCoro::Task<void> turn = acquire(facilityId);
    co_await std::move(turn);
    const std::shared_ptr<void> turnHeld = holdTurn(facilityId);
    const QString path = ApiConfig::ownerFacilityAvailability(facilityId);
    QCoro::Task<http::HttpResponse> get = api->get(path);
    const http::HttpResponse read = co_await std::move(get);
    // A week that is not understood is never written over: read as empty, a
    // removal would post an empty week and close the facility every day.
    if (!read.data.isArray())
        throw json::JsonTypeError(QStringLiteral("facility hours: expected a list, got ") + json::typeName(read.data));
    const QJsonArray current = read.data.toArray();
    for (const QJsonValue& slot : current)
        if (!slot.isObject())
            throw json::JsonTypeError(QStringLiteral("facility hours: expected objects in the list, got ") + json::typeName(slot));
    const QJsonArray next = change(current);
    const QJsonObject body = availabilityBody(next);
    QCoro::Task<http::HttpResponse> post = api->post(path, body);
    co_await std::move(post);
}

QCoro::Task<void> FacilityAvailabilityWriter::replace(std::shared_ptr<ApiClient> api, QString facilityId, QJsonArray slots) {
    QCoro::Task<void> turn = acquire(facilityId);
    co_await std::move(turn);
    // Nothing is read here, but the turn is still needed: a post between another write's read and
    // its post would be overwritten.
    const std::shared_ptr<void> turnHeld = holdTurn(facilityId);
    const QJsonObject body = availabilityBody(slots);
    QCoro::Task<http::HttpResponse> post = api->post(ApiConfig::ownerFacilityAvailability(facilityId), body);
    co_await std::move(post);
}
