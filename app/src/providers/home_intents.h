#pragma once
// Requests a shell hands to a page it is about to show: the diet page
// opens the meal scanner, the community page opens the post composer.

#include "core/provider.h"

// Set true before going to "/diet"; the diet screen opens the scanner and resets it.
extern const core::StateProvider<bool> pendingMealScanProvider;
// Incremented to ask the community page for its post composer.
extern const core::StateProvider<int> pendingCreatePostProvider;
