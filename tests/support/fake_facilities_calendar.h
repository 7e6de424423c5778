#pragma once
// The demo owner's facilities calendar on the fake backend, per gym in
// "X-Gym-Id", changes kept for the run: GET "/api/owner/facilities-calendar"
// ("date_from", "date_to") answers the facilities with their weekly
// "availability" (the gym's hours, padel from 08:00, Torino's spinning room
// without hours), the pool and padel bookings of the range (some checked in
// at the turnstile, one "canceled"), the weights room's check-ins of the
// month as "entries", the timetable's lessons with their participants (the
// courses calendar's store, so an added lesson shows in "Corsi" too), a
// closure and a three-week suspension in each gym. Closures: one ("/closures"), many
// ("/closures/bulk", answering "canceled_bookings"), reopened windows
// ("/closures/reopen": only inside the windows, "future_weeks" for the
// later weeks), one deleted ("/api/owner/facility-closures/:id").
// Availability GET/POST, the people "/inside" a facility now, facility
// DELETE. The facilities bundle leaves deleted facilities out, counts the
// hours as they are now and takes its figures (people inside, today's
// bookings, cancellations, arrivals) from the same records. A gym other than "g1" has its own timetable
// (lesson ids apart from the courses calendar's): the owner's schedule
// calls for it ("/api/schedule/courses", "/api/schedule/lessons": add, move
// or reassign, cancel one or the series) change that gym's lessons only.

namespace fake {

class FakeGym;

void addFacilitiesCalendarRoutes(FakeGym& gym);

}  // namespace fake
