#pragma once
// The demo gym's group chats on the fake backend: two groups of members
// with their messages (stickers among them), group details and members,
// the demo client's custom stickers, GIF and sticker search and trending
// lists, favourite GIFs and the Telegram pack import.

#include <QJsonArray>

namespace fake {

class FakeGym;
struct GymCall;

void addChatGroupDemoRoutes(FakeGym& gym);

// The group conversations of gym the signed-in account belongs to, as rows
// of the conversation list ("/api/messages/conversations" with groups).
QJsonArray demoGroupConversations(const FakeGym& gym, const GymCall& call);

}  // namespace fake
