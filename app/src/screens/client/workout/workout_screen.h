#pragma once
// The workouts page: with a workout it is the session player (the client's
// own training, a co-op session with a partner, or the trainer's scheduled
// workout); without one it is the client's own library (screens/client/workout/workout_library.h).
//
// Entry for other screens (the home's "start today's workout"):
//   openWorkoutSession(this, todaysWorkout);
// pushes "/workouts" with the workout as the navigation's extra.

#include <QJsonObject>
#include <QString>
#include <optional>

class QWidget;
namespace core {
class Router;
}

// The router holding `from`, else the root navigator's; none when there is neither.
core::Router* workoutRouterOf(QWidget* from);

// Pushes the session player for the workout on the router holding `from`.
// False when `from` lies in no router.
bool openWorkoutSession(QWidget* from, const QJsonObject& workout, const std::optional<QString>& partnerId = std::nullopt,
                        const std::optional<QString>& partnerName = std::nullopt);
