#pragma once
// The dashboard's own cards, as the slots of widgets/home/home_slots show
// them: the workout slot (which workout comes next, which state the card
// shows and what its buttons do), the streak, the start-here checklist, the
// weight-and-photo tiles, the trainer or no-trainer card and the gym
// invitations. Each registers its slot factory when the program loads.

#include "core/wall_clock.h"
#include "models/client_profile.h"
#include "widgets/home/home_workout_card.h"

#include <QDate>
#include <QJsonObject>
#include <optional>

// The workout the client's weekly split schedules next, scanning the seven
// days from tomorrow (the day after `weekday`, Monday 1 … Sunday 7) round to
// today; the bundle's own entry, or none.
std::optional<QJsonObject> findNextScheduledWorkout(const QJsonObject& bundle,
                                                    int weekday = core::currentDate().dayOfWeek());
HomeWorkoutState homeWorkoutStateFor(const ClientProfile& profile, const std::optional<QJsonObject>& next);

// Goes to a location on the client shell's router (or the root one).
void dashboardGo(const QString& location);
