#pragma once
// The team calendar of the demo gyms in the fake backend, over the gym of
// the demo world the caller works in:
//
// - GET "/api/team/calendar?from&to": the gym's trainers and nutritionists
//   (offers "pt" for a trainer who takes sessions, "nutrition" for a
//   nutritionist, both for a trainer who is a nutritionist too, none for one
//   who teaches courses only) and their events of
//   every day asked: the sessions and consultations of their agendas, the
//   lessons of their courses, busy blocks (some private) and staff meetings.
// - GET "/api/team/calendar/slots?member_id&date&kind": the hourly starts of
//   that professional's working day, a taken one listed with "available":
//   false; "has_availability" false on Sundays and for a professional who
//   never set working hours (Milano's Davide Marino).
// - GET "/api/team/calendar/clients[?q]": the gym's members, filtered by
//   name or username when "q" is given (ten without it).
// - POST "/api/team/calendar/book": takes the slot as an appointment of the
//   professional's agenda; a slot already taken answers 409 "This time slot
//   is not available", a client not of the gym 404.

#include <QJsonObject>
#include <QList>

namespace fake {

class FakeGym;

void addTeamCalendarRoutes(FakeGym& gym);

}  // namespace fake
