#include "providers/push_intents.h"

const core::StateProvider<std::optional<QString>> pendingOpenChatId(std::optional<QString>{},
                                                                    {.name = "pendingOpenChatId"});
const core::StateProvider<int> pendingOpenNotifications(0, {.name = "pendingOpenNotifications"});
const core::StateProvider<int> pendingOpenTrainerRequests(0, {.name = "pendingOpenTrainerRequests"});
const core::StateProvider<QSet<QString>> knownGroupChatIds(QSet<QString>{}, {.name = "knownGroupChatIds"});
