#pragma once
// The demo gym's course timetable as the courses calendar of trainers,
// owners and staff sees it: a dozen weekly courses in two rooms ("Sala
// corsi" and "Sala bike") with Italian instructors, lessons with free
// places, nearly full and full ones, side-by-side lessons at the same hour,
// one course waiting for the owner's approval and one refused with a note.
// Lessons are generated for any period (ids: the date's Julian day times
// 100 plus the course's row; extra lessons 60 and up) and the calendar's
// calls change the run's data: completing, moving (the lesson card's hour
// or the edit mode's day and hour, after which its people reconfirm),
// deleting and cancelling lessons (alone, with the later ones, or the whole
// course), giving a lesson to another trainer, adding an extra lesson on a
// free hour, approving, refusing and resubmitting courses. A lesson's
// people: who booked (who came and who did not, once held), who still has
// to reconfirm a moved lesson, and the waiting list of a full one.

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <functional>
#include <memory>

namespace fake {

class FakeGym;

void addCoursesCalendarRoutes(FakeGym& gym);

// The same timetable as other fakes read it (the owner's facilities
// calendar): the run's lessons of from..to as the corsi bundle shows them.
// The owner's schedule calls ("/api/schedule/courses", "/api/schedule/lessons":
// add, move or reassign, cancel one or the series) change it.
struct CourseTimetable {
    std::function<QList<QJsonObject>(const QDate& from, const QDate& to)> lessons;
};
// The timetable of a gym's run; none before its courses routes were added.
std::shared_ptr<const CourseTimetable> courseTimetableOf(const FakeGym& gym);

}  // namespace fake
