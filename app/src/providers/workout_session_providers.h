#pragma once
// What the workout player reads from the container: the store of sessions
// in progress, and the two facilities it talks through (the notification
// service of the rest countdown and the live connection of co-op sessions).

#include "core/provider.h"

#include <memory>

class WorkoutSessionStore;
class WebSocketService;
class LocalNotificationService;

extern const core::Provider<std::shared_ptr<WorkoutSessionStore>> workoutSessionStoreProvider;
// The live connection co-op sessions listen and send on (none: co-op frames
// are neither heard nor sent). The sign-in wiring sets it.
extern const core::StateProvider<WebSocketService*> workoutSocketProvider;
// The notification service of the rest countdown (the process's one).
extern const core::StateProvider<LocalNotificationService*> workoutNotificationsProvider;
