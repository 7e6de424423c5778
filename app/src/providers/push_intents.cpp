/*
 * Defines the cells with their idle values: none for the ids and the lesson, 0 for the counters,
 * an empty set for the group chats. Nothing here raises or clears them; that is left to the code
 * that writes and reads them.
 */
#include "providers/push_intents.h"

const core::StateProvider<std::optional<QString>> pendingOpenChatId(std::optional<QString>{},
                                                                    {.name = "pendingOpenChatId"});
const core::StateProvider<std::optional<QString>> pendingOpenPostId(std::optional<QString>{},
                                                                    {.name = "pendingOpenPostId"});
const core::StateProvider<std::optional<QString>> pendingOpenCommentId(std::optional<QString>{},
                                                                       {.name = "pendingOpenCommentId"});
// As a count, a second request still changes the value, from 1 to 2, while the first is pending; a
// flag would stay the same.
const core::StateProvider<int> pendingOpenNotifications(0, {.name = "pendingOpenNotifications"});
const core::StateProvider<int> pendingOpenTrainerRequests(0, {.name = "pendingOpenTrainerRequests"});
const core::StateProvider<int> pendingOpenFriends(0, {.name = "pendingOpenFriends"});
const core::StateProvider<int> pendingOpenAppointments(0, {.name = "pendingOpenAppointments"});
const core::StateProvider<std::optional<QJsonObject>> pendingOpenLessonReconfirm(
    std::optional<QJsonObject>{}, {.name = "pendingOpenLessonReconfirm"});
const core::StateProvider<QSet<QString>> knownGroupChatIds(QSet<QString>{}, {.name = "knownGroupChatIds"});
