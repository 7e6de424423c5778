#pragma once
// The desk's enrolment in the fake backend, over the staff routes:
//
// - "/api/staff/onboard-client" answers like the server: a new account gets
//   a username and a temporary password; "existing_user_id" gives
//   "existing_account": true with that user's name and username; a plan
//   records a payment ("payment_id", "ricevuta_pdf_url") whose receipt is a
//   real PDF at "/api/owner/payments/<id>/ricevuta-pdf".
// - "/api/owner/offers/applicable" without a query lists the desk's offers
//   (one with "plan_id", one for every plan); with the "plan_id" of a desk
//   plan it answers that plan's offers with "offer_id" and "discounted_price".
// - "/api/staff/waiver-template" answers "waiver_text" with placeholders.
// - The phone signing session completes on its third poll with a real PNG
//   signature (the photo session's JPEG is the staff routes').
// Every enrolment received is kept (enrolmentsReceived) for tests.

#include <QJsonObject>
#include <QList>

namespace fake {

class FakeGym;

void addEnrolmentRoutes(FakeGym& gym);
QList<QJsonObject> enrolmentsReceived(FakeGym& gym);
// Records a desk payment whose receipt the receipt route then prints
// ("client", "description", "method", "amount" in euros); its payment id.
QString recordDeskPayment(FakeGym& gym, const QJsonObject& payment);

// The waiver template the desk receives.
extern const char* const kEnrolmentWaiverTemplate;

}  // namespace fake
