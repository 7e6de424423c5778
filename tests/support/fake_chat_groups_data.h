#pragma once
// The demo gym's group chats on the fake backend: two groups of members
// with their messages (stickers among them; the messages live in the gym's
// chat, fake_chat.h), group details and members,
// the demo client's custom stickers, GIF and sticker search and trending
// lists, favourite GIFs and the Telegram pack import.

#include <QJsonArray>

namespace fake {

class FakeGym;
struct GymCall;

void addChatGroupDemoRoutes(FakeGym& gym);

}  // namespace fake
