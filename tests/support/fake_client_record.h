#pragma once
// The whole record of a client on the fake backend ("/api/clients/:id/full-details")
// for the demo gyms' desk members, the owner's members and the demo trainer's
// clients: identity with churn, payments, visits, appointments, a signed
// waiver with two drawn signatures, personal, fiscal and document data,
// wallet with IBAN, a medical certificate at a relative address, body
// measurements, programme, two sports-body cards, active and expired
// subscriptions, course lessons, consents and notes by several authors.
// Records are made on first use from a seed of the client's id and keep
// every change of the run: personal data, cards, notes, packs sold, a new
// username, a removal from the gym.
//
// Also here: the desk's pack routes ("/api/staff/pt-packs", a client's
// packs, the sale), the gym's trainers for the sale, the gym settings, and
// the waiver detail of these records. Routes registered before for the same
// paths keep answering for what these records do not know.

namespace fake {

class FakeGym;

void addClientRecordDemoRoutes(FakeGym& gym);

}  // namespace fake
