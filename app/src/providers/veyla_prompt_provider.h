#pragma once
// The question waiting for the AI coach chat: a writer (the dashboard's
// coach panel) sets it and opens the coach; the chat takes it once it is
// ready, clears it and sends it as the client's message.

#include "core/provider.h"

#include <QString>
#include <optional>

extern const core::StateProvider<std::optional<QString>> veylaPendingPromptProvider;
