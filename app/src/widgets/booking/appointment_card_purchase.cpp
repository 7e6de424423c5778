/*
 * Ties a card booking of one slot to a kept checkout, then tells from the client's appointments
 * whether that slot went through. The nutritionist flag picks the intent's middle part, the
 * endpoint, the list to read and the id key, so these choices must stay in step.
 */
#include "widgets/booking/appointment_card_purchase.h"

#include "core/provider_container.h"
#include "providers/session_providers.h"
#include "services/client_service.h"
#include "services/money_intents.h"

#include <QJsonObject>

namespace appointment_card_purchase {

namespace {

// Both arguments are taken by value because the coroutine still needs them after the read, when
// the caller's own may be gone.
QCoro::Task<bool> authorised(std::shared_ptr<ClientService> service, booking::BookingRequest request) {
    QCoro::Task<QJsonArray> reading = request.nutritionist ? service->getNutritionAppointments() : service->getAppointments();
    const QJsonArray list = co_await std::move(reading);
    co_return authorisedIn(list, request);
}

}  // namespace

QString intentOf(const booking::BookingRequest& request) {
    return QStringLiteral("purchase/appointment/") + (request.nutritionist ? QStringLiteral("nutrition/") : QStringLiteral("trainer/")) +
           request.professionalId + QLatin1Char('/') + request.date.toString(Qt::ISODate) + QLatin1Char('/') + request.time;
}

KeptCheckout checkout(core::ProviderContainer& container, const booking::BookingRequest& request) {
    KeptCheckout c;
    c.api = container.read(apiClientProvider);
    c.store = container.read(moneyIntentsProvider);
    c.intent = intentOf(request);
    c.path = request.nutritionist ? QStringLiteral("/api/client/nutrition-checkout-session")
                                  : QStringLiteral("/api/client/appointment-checkout-session");
    c.body = booking::checkoutBody(request);
    return c;
}

// An entry must match professional, day and time. Times are compared on their first five
// characters, so "10:30:00" matches "10:30". A matching entry with another payment status does not
// end the search.
bool authorisedIn(const QJsonArray& appointments, const booking::BookingRequest& request) {
    const QString idKey = request.nutritionist ? QStringLiteral("nutritionist_id") : QStringLiteral("trainer_id");
    const QString day = request.date.toString(Qt::ISODate);
    for (const QJsonValue& v : appointments) {
        const QJsonObject a = v.toObject();
        if (a.value(idKey).toString() != request.professionalId || a.value(QLatin1String("date")).toString() != day ||
            a.value(QLatin1String("start_time")).toString().left(5) != request.time.left(5))
            continue;
        const QString status = a.value(QLatin1String("payment_status")).toString();
        if (status == QLatin1String("authorized") || status == QLatin1String("paid")) return true;
    }
    return false;
}

CheckPaid paidCheck(std::shared_ptr<ClientService> service, booking::BookingRequest request) {
    // The lambda is no coroutine itself: it hands copies to authorised, so a pending read does not
    // need the closure alive.
    return [service, request]() -> QCoro::Task<bool> { return authorised(service, request); };
}

}  // namespace appointment_card_purchase
