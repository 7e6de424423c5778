#pragma once
// People's public pages on the fake backend: "/api/users/:id/profile" for the
// demo people (the demo trainer with client counters, specialties, a
// showcase whose split has no "days_per_week" and three plans; the
// nutritionist; Elena, private and followed by the demo client without being
// her friend; Luca, muted and restricted by her; the owner), their followers
// and following in pages of 50 (the trainer has 130 followers), mute,
// restrict and report, the showcased mentions, the direct conversation a
// profile opens, the trainers' public plans and showcase with its detail,
// the demo trainer's clients behind each counter, and plan purchases through
// the card checkout of fake_plan_checkout.h: once its page is paid the
// subscription list shows the plan. Changes last for the run.

#include <QJsonObject>
#include <QList>
#include <QString>

namespace fake {

class FakeGym;

// After the chat and community demo routes (it reads and extends them).
void addUserProfileRoutes(FakeGym& gym);

// The plans bought by that member end (their period is over): they can be
// bought again.
void endTrainerPlans(FakeGym& gym, const QString& viewer);

// The reports received, oldest first: {"reporter", "user_id", "reason"}.
QList<QJsonObject> userReports(const FakeGym& gym);

}  // namespace fake
