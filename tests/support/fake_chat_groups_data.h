#pragma once
// The demo gym's group chats on the fake backend: three groups of members
// with administrators and their messages (stickers among them; the messages
// live in the gym's chat, fake_chat.h), group details and members as the
// group sheets read them ("group_name", "my_role", "members" with "role"…;
// only administrators edit, add, promote and remove; the last administrator
// cannot leave a group that has other members), the demo client's custom
// stickers, GIF and sticker search and trending lists (animated GIFs, WebP
// stickers; "configured" false and no items while the provider is off),
// favourite GIFs and the Telegram pack import (through a fake of Telegram's
// Bot API, fake_telegram_bot_api.h; the imported pictures are served under
// "/media/stickers/"); at most 60 custom stickers a user ("Limite di 60
// sticker raggiunto").

#include <QJsonArray>

namespace fake {

class FakeGym;
class FakeTelegramBotApi;
struct GymCall;

void addChatGroupDemoRoutes(FakeGym& gym);
// Turns the GIF provider of that gym's routes off (search and trending answer "configured" false) or on.
void setGifProviderConfigured(FakeGym& gym, bool configured);
// The Bot API the gym's pack import reaches (none before the routes are added).
FakeTelegramBotApi* telegramBotApi(FakeGym& gym);
// How many custom stickers a user may keep (60 unless set).
void setCustomStickerLimit(FakeGym& gym, int limit);

}  // namespace fake
