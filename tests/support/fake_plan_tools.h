#pragma once
// Plan links and plan change requests of the demo gym: POST
// "/api/plans/share-link" answers a public link (and the workout's title when
// the caller's library or assigned plans hold it) and POST
// "/api/client/plan-change-requests" keeps the request for the trainer.

namespace fake {

class FakeGym;
void addPlanToolsDemoRoutes(FakeGym& gym);

}  // namespace fake
