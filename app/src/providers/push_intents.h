#pragma once
// What a tapped push asks the shells to open once they are shown: a
// conversation, the notifications, a professional's pending requests. Push
// handling writes them; the role shells read each one, set it back, and
// open its sheet.

#include "core/provider.h"

#include <QSet>
#include <QString>
#include <optional>

// A conversation id to open (none or empty: nothing).
extern const core::StateProvider<std::optional<QString>> pendingOpenChatId;
// Bumped when the notifications should open (0: nothing).
extern const core::StateProvider<int> pendingOpenNotifications;
// Bumped when a professional's pending requests should open (0: nothing).
extern const core::StateProvider<int> pendingOpenTrainerRequests;
// The conversation ids known to be group chats (from chat pushes).
extern const core::StateProvider<QSet<QString>> knownGroupChatIds;
