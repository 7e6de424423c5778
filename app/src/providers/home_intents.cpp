/*
 * Defines the starting values of two request cells: false and zero.
 */
#include "providers/home_intents.h"

const core::StateProvider<bool> pendingMealScanProvider(false, {.name = "pendingMealScanProvider"});
const core::StateProvider<int> pendingCreatePostProvider(0, {.name = "pendingCreatePostProvider"});
