#pragma once
// The trainer's REST facade, one for the whole run: read by every trainer
// screen and by the screens of other roles that call trainer endpoints
// (workout player, chat cards, AI coach, courses, community).

#include <memory>

#include "core/provider.h"

class TrainerService;

// Built on the REST client read once (not watched); never invalidated.
extern const core::Provider<std::shared_ptr<TrainerService>> trainerServiceProvider;
