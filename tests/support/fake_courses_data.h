#pragma once
// The demo gym's group courses and bookable facilities on the fake backend:
// a weekly timetable of courses (the demo trainer's, as in his agenda, and
// the other instructors') whose lessons have free places, a few places or
// none (then a waiting list), enrolments, cancellations and reconfirmations,
// waiting-list offers, and facilities (padel, sauna, boxing room) with their
// free slots and bookings. The lessons are those of the courses calendar
// (the approved courses of the gym's timetable, with the same ids: the
// date's Julian day times 100 plus the course's row). One of the demo
// client's lessons was moved an hour later and waits for her confirmation;
// "demo.pesi"'s plan is the weight room only (enrolments are refused with
// "plan_excludes_corsi"). Facilities have places per slot, prices, the
// plan's inclusion and the people inside now.

#include <QJsonObject>

namespace fake {

class FakeGym;

void addCourseDemoRoutes(FakeGym& gym);

// The demo client's notification of her moved lesson ("type" "lesson_moved",
// "data" with "lesson_id", "date", "time", "old_date", "old_time"); empty
// when no lesson of hers was moved.
QJsonObject demoLessonMovedNotification(FakeGym& gym);

}  // namespace fake
