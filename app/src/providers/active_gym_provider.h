#pragma once
// The gym the REST client acts in ("X-Gym-Id"), as a provider that follows
// every change of ApiClient::activeGymId: a gym switch sets it, the
// account-change reset clears it. Data providers whose content belongs to one
// gym watch it (watchActiveGym), so a gym switch rebuilds them for the new
// gym instead of leaving the previous gym's data on screen.

#include "core/provider.h"

#include <QString>
#include <optional>

// None when no gym is set.
extern const core::Provider<std::optional<QString>> apiActiveGymProvider;

// Makes the building provider depend on the active gym. Call at the start of
// a body, before its first co_await.
void watchActiveGym(const core::Ref& ref);
