#pragma once
// The store of workout sessions in progress (the player's disk copy).

#include "core/provider.h"

#include <memory>

class WorkoutSessionStore;

extern const core::Provider<std::shared_ptr<WorkoutSessionStore>> workoutSessionStoreProvider;
