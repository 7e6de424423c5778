/*
 * Defines the pending prompt, initially an empty optional, which differs from an empty string.
 */
#include "providers/veyla_prompt_provider.h"

#include "core/provider_container.h"

const core::StateProvider<std::optional<QString>> veylaPendingPromptProvider(std::optional<QString>{},
                                                                             {.name = "veylaPendingPromptProvider"});
