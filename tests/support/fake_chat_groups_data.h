#pragma once
// The demo gym's group chats on the fake backend: three groups of members
// with administrators and their messages (stickers among them; the messages
// live in the gym's chat, fake_chat.h), group details and members as the
// group sheets read them ("group_name", "my_role", "members" with "role"…;
// only administrators edit, add, promote and remove; the last administrator
// cannot leave a group that has other members), the demo client's custom
// stickers, GIF and sticker search and trending lists (animated GIFs, WebP
// stickers; "configured" false and no items while the provider is off),
// favourite GIFs and the Telegram pack import.

#include <QJsonArray>

namespace fake {

class FakeGym;
struct GymCall;

void addChatGroupDemoRoutes(FakeGym& gym);
// Turns the GIF provider of that gym's routes off (search and trending answer "configured" false) or on.
void setGifProviderConfigured(FakeGym& gym, bool configured);

}  // namespace fake
