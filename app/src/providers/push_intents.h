#pragma once
// What a tapped push or notification asks the screens to open once they are
// shown: a conversation, a post and its comment, the notifications, a
// professional's pending requests, the friends page, the appointments, a
// moved lesson to reconfirm. The push routing writes them before it
// navigates; the screens that show them read each one, set it back, and open
// what it names. Counters are raised by one per request.

#include "core/provider.h"

#include <QJsonObject>
#include <QSet>
#include <QString>
#include <optional>

// A conversation id to open (none or empty: nothing).
extern const core::StateProvider<std::optional<QString>> pendingOpenChatId;
// A community post to open, and a comment in it to show.
extern const core::StateProvider<std::optional<QString>> pendingOpenPostId;
extern const core::StateProvider<std::optional<QString>> pendingOpenCommentId;
// Raised when the notifications should open (0: nothing).
extern const core::StateProvider<int> pendingOpenNotifications;
// Raised when a professional's pending requests should open.
extern const core::StateProvider<int> pendingOpenTrainerRequests;
// Raised when the friends page should open.
extern const core::StateProvider<int> pendingOpenFriends;
// Raised when the appointments page should open.
extern const core::StateProvider<int> pendingOpenAppointments;
// The data of a "lesson_moved" push: the lesson to reconfirm.
extern const core::StateProvider<std::optional<QJsonObject>> pendingOpenLessonReconfirm;
// The conversation ids known to be group chats (from chat pushes).
extern const core::StateProvider<QSet<QString>> knownGroupChatIds;
