#pragma once
// People's public pages on the fake backend: "/api/users/:id/profile" for the
// demo people (the demo trainer with client counters, specialties, a
// showcase whose split has no "days_per_week" and three plans; the
// nutritionist; Elena, private and followed by the demo client without being
// her friend; Luca, muted and restricted by her; the owner), their followers
// and following in pages of 50 (the trainer has 130 followers), mute,
// restrict and report, the showcased mentions, the direct conversation a
// profile opens, the trainers' public plans and showcase with its detail,
// the demo trainer's clients behind each counter, and plan purchases: the
// checkout marks the plan paid 3 s later on the program clock, so the
// subscription list shows it from then on. Changes last for the run.

#include <QJsonObject>
#include <QList>
#include <QString>

namespace fake {

class FakeGym;

// After the chat and community demo routes (it reads and extends them).
void addUserProfileRoutes(FakeGym& gym);

// The reports received, oldest first: {"reporter", "user_id", "reason"}.
QList<QJsonObject> userReports(const FakeGym& gym);

}  // namespace fake
