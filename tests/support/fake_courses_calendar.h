#pragma once
// The demo gym's course timetable as the courses calendar of trainers,
// owners and staff sees it: a dozen weekly courses in two rooms ("Sala
// corsi" and "Sala bike") with Italian instructors, lessons with free
// places, nearly full and full ones, side-by-side lessons at the same hour,
// one course waiting for the owner's approval and one refused with a note.
// Lessons are generated for any period (ids: the date's Julian day times
// 100 plus the course's row) and the lesson card's calls change the run's
// data: a completed lesson keeps its figures, a deleted one disappears, a
// moved one starts at its new hour.

namespace fake {

class FakeGym;

void addCoursesCalendarRoutes(FakeGym& gym);

}  // namespace fake
