#pragma once
// An appointment booked by card through the checkout page in the browser,
// paid once (runKeptPurchase): its checkout request under the intent
// "purchase/appointment/<trainer|nutrition>/<professional>/<day>/<time>" of
// the session's money intents, and the read that tells whether the card was
// authorised (the appointment of that slot reads "authorized" or "paid").
// The same slot booked again, in the same run or after a restart, meets the
// same kept purchase: "Esito non confermato" with "Verifica", never a second
// checkout while the first one is not known.
//
//   co_await runKeptPurchase(wizard, appointment_card_purchase::checkout(container, request), …,
//                            appointment_card_purchase::paidCheck(service, request));

#include "models/booking_rules.h"
#include "widgets/card_payments/purchase_flow.h"

#include <QJsonArray>
#include <QString>
#include <memory>

class ClientService;
namespace core {
class ProviderContainer;
}

namespace appointment_card_purchase {

QString intentOf(const booking::BookingRequest& request);
// The checkout of the request's card booking ("trainer" or nutrition path), its body as the backend takes it.
KeptCheckout checkout(core::ProviderContainer& container, const booking::BookingRequest& request);
// Whether the appointments list holds the request's slot with the card authorised or paid.
bool authorisedIn(const QJsonArray& appointments, const booking::BookingRequest& request);
// A failed or unreadable read throws: the outcome stays not known.
CheckPaid paidCheck(std::shared_ptr<ClientService> service, booking::BookingRequest request);

}  // namespace appointment_card_purchase
