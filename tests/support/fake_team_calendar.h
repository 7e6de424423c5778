#pragma once
// The team calendar of the demo gyms in the fake backend:
//
// - GET "/api/team/calendar?from&to": six professionals (offers "pt",
//   "nutrition", both, none) and their events of every day asked — 1-on-1
//   sessions with a client, consultations, course lessons, busy blocks
//   (some private) — plus the meetings booked in this run.
// - GET "/api/team/calendar/slots?member_id&date&kind": the hourly starts of
//   that professional's working day, a taken one listed with "available":
//   false; "has_availability" false on Sundays and for the professional who
//   never set hours ("tm-5").
// - GET "/api/team/calendar/clients[?q]": the gym's clients, filtered by
//   name or username when "q" is given (ten without it).
// - POST "/api/team/calendar/book": takes the slot; a slot already taken
//   (by an event or an earlier booking) answers 409 "This time slot is not
//   available".

#include <QJsonObject>
#include <QList>

namespace fake {

class FakeGym;

void addTeamCalendarRoutes(FakeGym& gym);

}  // namespace fake
