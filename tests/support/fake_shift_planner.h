#pragma once
// The shift planner of the demo gyms on the fake backend, kept for the run:
// the team that holds shifts (the owner, two staff, four trainers and a
// nutritionist at the big gym), weekly series and single shifts (a night
// shift among them), the pending swap and absence requests, and the right
// to plan.
//
// - GET "/api/owner/shifts?from&to" answers the owner and every team member
//   ("can_manage" true for the owner, else the member's right); the writing
//   routes (create with "repeat_weekly"/"repeat_until", PUT and DELETE with
//   "?scope=this|future|all", copy-week, decide) only planners; permissions
//   only the owner. Creates and updates answer "warnings" on an overlap with
//   another shift of the same person.
// - A series occurrence has the id "<series id>.<yyyyMMdd>"; changing it
//   with "this" turns it into a single shift, "future" splits the series.
// - A team member's own shifts (GET "/api/staff/my-shifts?from&to", "I miei
//   turni") are the planner's occurrences of that member with the member's
//   requests, the colleagues of the same work as who may cover.
// - A team member's own swap or absence request on a planner shift
//   (POST "/api/staff/my-shifts/:id/request", the body keys "kind",
//   "target_user_id", "message") lands here; other shift ids go to the desk's
//   own handler, which these routes wrap.

#include <QString>

namespace fake {

class FakeGym;

void addShiftPlannerRoutes(FakeGym& gym);

// The owner's answer to a team member's request, as the owner's console
// gives it (false: no such pending request). The member still sees an
// approved request's shift in "I miei turni", with the answer.
bool decideShiftRequest(FakeGym& gym, const QString& gymId, const QString& requestId, bool approve);

}  // namespace fake
