// A message's action menu: which actions each kind of message offers, in
// order, and where the floating menu goes beside the pressed bubble.

#include "models/chat_actions.h"
#include "models/chat_thread.h"

#include <QJsonArray>
#include <gtest/gtest.h>

namespace {

TEST(ChatActions, EachKindOfMessageOffersItsActionsInOrder) {
    struct Case {
        const char* what;
        QJsonObject message;
        bool mine;
        bool starred;
        QStringList keys;
    };
    const Case cases[] = {
        {"a text of mine", {{"content", "Ciao"}}, true, false,
         {"reply", "copy", "forward", "share", "delete_me", "delete_all"}},
        {"a text of someone else", {{"content", "Ciao"}}, false, false, {"reply", "copy", "forward", "share", "delete_me"}},
        {"a text without content", {{"content", ""}}, false, false, {"reply", "forward", "share", "delete_me"}},
        {"a photo", {{"media_type", "image"}, {"content", "Guarda"}}, false, false,
         {"reply", "save_photo", "forward", "share", "delete_me"}},
        {"a video of mine", {{"media_type", "video"}}, true, false,
         {"reply", "save_video", "forward", "share", "delete_me", "delete_all"}},
        {"a sticker", {{"media_type", "sticker"}}, false, false, {"reply", "save_sticker", "forward", "share", "delete_me"}},
        {"a GIF in the favourites", {{"media_type", "gif"}}, false, true, {"reply", "gif_unstar", "forward", "share", "delete_me"}},
        {"a GIF", {{"media_type", "gif"}}, false, false, {"reply", "gif_star", "forward", "share", "delete_me"}},
        {"a poll", {{"media_type", "poll"}, {"content", "?"}}, true, false, {"reply", "delete_me", "delete_all"}},
        {"a workout", {{"media_type", "workout"}}, false, false, {"reply", "share", "delete_me"}},
        {"a split", {{"media_type", "split"}}, false, false, {"reply", "share", "delete_me"}},
        {"a diet", {{"media_type", "diet"}}, false, false, {"reply", "share", "delete_me"}},
        {"a contact", {{"media_type", "contact"}, {"content", "Sara"}}, false, false, {"reply", "forward", "share", "delete_me"}},
        {"a post", {{"media_type", "post"}}, false, false, {"reply", "forward", "share", "delete_me"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(chat_actions::menuKeys(c.message, c.mine, c.starred), c.keys);
    }
    EXPECT_EQ(chat_actions::reactionEmoji(), (QStringList{QStringLiteral("\u2764\uFE0F"), "👍", "😂", "😮", "😢", "🙏"}));
}

TEST(ChatActions, TheMenuSitsBesideThePressedBubbleInsideTheChat) {
    const QRectF chat(300, 0, 500, 800);
    // A bubble in the middle: the reaction bar 70 above it, at the chat's right edge for own messages.
    const auto mid = chat_actions::menuFrame(chat, 900, 0, 0, QRectF(500, 400, 200, 60), true);
    EXPECT_DOUBLE_EQ(mid.minTop, 8);
    EXPECT_DOUBLE_EQ(mid.maxBottom, 792);
    const QSizeF menu(250, 300);
    EXPECT_EQ(chat_actions::anchoredMenuPosition(mid, menu), QPointF(800 - 14 - 250, 330));
    auto others = mid;
    others.isMe = false;
    EXPECT_EQ(chat_actions::anchoredMenuPosition(others, menu).x(), 314);
    // Near the top: minTop + 8; near the bottom: ends 8 above maxBottom.
    auto top = chat_actions::menuFrame(chat, 900, 20, 0, QRectF(500, 10, 200, 60), true);
    EXPECT_DOUBLE_EQ(top.minTop, 28);
    EXPECT_DOUBLE_EQ(chat_actions::anchoredMenuPosition(top, menu).y(), 36);
    const auto low = chat_actions::menuFrame(chat, 900, 0, 0, QRectF(500, 760, 200, 30), true);
    EXPECT_DOUBLE_EQ(chat_actions::anchoredMenuPosition(low, menu).y() + menu.height(), low.maxBottom - 8);
    // A chat narrower than 148 still gives the menu 120 of width (and 120 of height).
    const auto narrow = chat_actions::menuFrame(QRectF(0, 0, 100, 100), 900, 0, 0, std::nullopt, false);
    EXPECT_EQ(chat_actions::menuMaxSize(narrow), QSizeF(120, 120));
    EXPECT_EQ(chat_actions::menuMaxSize(mid), QSizeF(472, 768));
    // A menu wider than the chat stays at its left edge + 14.
    EXPECT_DOUBLE_EQ(chat_actions::anchoredMenuPosition(mid, QSizeF(600, 100)).x(), 314);
    // Without an anchor: centred in the chat column.
    const auto loose = chat_actions::menuFrame(chat, 900, 0, 0, std::nullopt, true);
    EXPECT_EQ(chat_actions::centredMenuPosition(loose, 800, QSizeF(250, 300)), QPointF(314 + (472 - 250) / 2.0, 32 + (744 - 300) / 2.0));
}

TEST(ChatActions, DeletingForEveryoneLeavesATombstoneThatARefusalPutsBack) {
    const QJsonObject quoted{{"id", 1}, {"content", "Prima"}};
    chat_thread::Messages list{quoted,
                               QJsonObject{{"id", 2}, {"content", "Foto"}, {"media_type", "image"}, {"file_url", "/a.jpg"},
                                           {"reply_to", quoted}},
                               QJsonObject{{"id", 3}, {"content", "Dopo"}}};
    const chat_thread::Messages before = list;
    const auto kept = chat_thread::tombstoneRow(list, QStringLiteral("2"), QStringLiteral("2026-01-01T10:00:00.000Z"));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->position, 1);
    const QJsonObject tomb = list.at(1);
    EXPECT_EQ(tomb.value("deleted_at").toString(), QStringLiteral("2026-01-01T10:00:00.000Z"));
    EXPECT_EQ(tomb.value("content").toString(), QString());
    EXPECT_TRUE(tomb.value("media_type").isNull() && tomb.value("file_url").isNull() && tomb.value("reply_to").isNull());
    // An older page read meanwhile shifts the rows: the copy still finds its place.
    list.prepend(QJsonObject{{"id", 0}});
    ASSERT_TRUE(chat_thread::restoreRow(list, *kept));
    EXPECT_EQ(list.mid(1), before) << "content, media and quote exactly as before";
    EXPECT_FALSE(chat_thread::tombstoneRow(list, QStringLiteral("9"), QString()));
    // Rows with an id removed all at once (a pending row may be listed twice).
    list.append(QJsonObject{{"id", "pending-1"}});
    list.append(QJsonObject{{"id", "pending-1"}});
    EXPECT_TRUE(chat_thread::removeRowsWithId(list, QStringLiteral("pending-1")));
    EXPECT_EQ(list.size(), 4);
    EXPECT_FALSE(chat_thread::removeRowsWithId(list, QStringLiteral("pending-1")));
}

TEST(ChatActions, AFailedUploadStaysThroughEveryRefresh) {
    // An own photo whose upload failed, then the server's list with a later own photo of the same caption.
    const QJsonObject failed{{"id", "pending-100-aaaa"}, {"sender_id", "me"}, {"media_type", "image"}, {"content", ""},
                             {"created_at", "2026-01-01T10:00:00.000Z"}, {"_failed", true}, {"_sending", false}};
    const QJsonArray server{QJsonObject{{"id", 50}, {"sender_id", "u-me"}, {"media_type", "image"}, {"content", ""},
                                        {"created_at", "2026-01-01T10:05:00.000Z"}, {"file_url", "/b.jpg"}}};
    const chat_thread::Merged merged =
        chat_thread::mergeRefresh({failed}, server, {}, {}, chat_thread::Viewer{QStringLiteral("u-me"), QStringLiteral("u-2")});
    ASSERT_EQ(merged.list.size(), 2);
    EXPECT_EQ(chat_thread::idOf(merged.list.first()), QStringLiteral("pending-100-aaaa")) << "never taken for its server copy";
    EXPECT_TRUE(merged.droppedLocal.isEmpty());
}

}  // namespace
