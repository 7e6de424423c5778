#pragma once
// The chats on screen, in the order they opened. A chat view pushes its
// conversation when it opens (or when a new conversation gets its id with
// the first message) and pops itself when it closes; the last one still open
// is the current chat. Pushes and live frames for the current chat raise no
// notification.
//
// Process-wide, UI thread only.

#include <QString>
#include <optional>

// Adds (owner, conversationId) at the end; an empty id is ignored. The owner
// is only compared, never dereferenced.
void pushOpenChat(const void* owner, const QString& conversationId);
// Removes every entry of that very owner.
void popOpenChat(const void* owner);
// The conversation of the last entry, or none when no chat is open.
std::optional<QString> currentOpenChatId();
// Forgets every entry (tests, and the account-change reset).
void clearOpenChats();
