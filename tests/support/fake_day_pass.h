#pragma once
// The desk's day pass in the fake backend, over the staff routes:
//
// - GET "/api/staff/day-pass/config": the entry types of the demo gyms — two
//   priced, one free with the numeric id 8, one not priced yet — the VAT
//   rate, the daily waiver with the entry's name and price placeholders and
//   "legal_ack_at" (absent for the Turin gym, "g2").
// - GET "/api/staff/day-pass/visitors?q=": former visitors by surname, name
//   or phone, with "visits" and "last_visit" (one without either, one with
//   an app account).
// - POST "/api/staff/day-pass": the pass as the server answers it: "price"
//   of the entry, "payment_method", "visits_before", "user_id" (the linked
//   account or null) and, for a paid entry, "payment_id" and
//   "ricevuta_pdf_url" whose receipt is a real PDF. Missing names, phone or
//   entry are refused with a "detail"; the pass joins today's list.

namespace fake {

class FakeGym;

void addDayPassRoutes(FakeGym& gym);

}  // namespace fake
