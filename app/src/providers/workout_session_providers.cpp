/*
 * Opens the workout session store over the box store from `boxStoreProvider` when the provider is
 * built.
 */
#include "providers/workout_session_providers.h"

#include "providers/session_providers.h"
#include "services/workout_session_store.h"

const core::Provider<std::shared_ptr<WorkoutSessionStore>> workoutSessionStoreProvider(
    [](core::Ref& ref) { return WorkoutSessionStore::open(ref.read(boxStoreProvider)); },
    {.name = "workoutSessionStoreProvider"});
