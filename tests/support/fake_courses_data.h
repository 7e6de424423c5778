#pragma once
// The demo gym's group courses and bookable facilities on the fake backend:
// a weekly timetable of courses (the demo trainer's, as in his agenda, and
// the other instructors') whose lessons have free places, a few places or
// none (then a waiting list), enrolments, cancellations and reconfirmations,
// waiting-list offers, and facilities (padel, sauna, boxing room) with their
// free slots and bookings. Lesson ids are integers: the date's Julian day
// times 100 plus the lesson's place in that day's timetable.

namespace fake {

class FakeGym;

void addCourseDemoRoutes(FakeGym& gym);

}  // namespace fake
