#pragma once
// What a message's action menu offers and where it is placed, without any
// view: the ordered action keys for a message, the six reaction emoji, and
// the geometry of the floating menu beside the pressed bubble.
//
// Action keys, in menu order: "reply" (always), "copy" (a text message with
// content), "save_photo" / "save_video", "save_sticker", "gif_unstar" /
// "gif_star", "forward" (not polls, workouts, splits or diets), "share" (not
// polls), "delete_me" (always), "delete_all" (own messages only).

#include <QJsonObject>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QStringList>
#include <optional>

namespace chat_actions {

// "❤️", "👍", "😂", "😮", "😢", "🙏".
const QStringList& reactionEmoji();

QStringList menuKeys(const QJsonObject& message, bool isMe, bool gifStarred);

// Where the menu may go, in the coordinates of the overlay it is shown in.
struct MenuFrame {
    QRectF chatRect;              // the conversation's rectangle
    std::optional<QRectF> anchor;  // the pressed bubble (none: not laid out)
    double minTop = 0;
    double maxBottom = 0;
    bool isMe = false;
};
// minTop = max(top inset + 8, chat top within the window); maxBottom =
// chat bottom − bottom inset − 8 within the window.
MenuFrame menuFrame(const QRectF& chatRect, double windowHeight, double topInset, double bottomInset,
                    const std::optional<QRectF>& anchor, bool isMe);
// The room the menu gets: at least 120 × 120.
QSizeF menuMaxSize(const MenuFrame& frame);
// With an anchor: the reaction bar 70 above the bubble, kept 8 inside
// [minTop, maxBottom]; at the chat's right (own) or left (others) edge, 14 in.
QPointF anchoredMenuPosition(const MenuFrame& frame, const QSizeF& menu);
// Without an anchor: centred in the chat column below minTop (14 from the
// sides, 24 from the top and bottom).
QPointF centredMenuPosition(const MenuFrame& frame, double pageBottom, const QSizeF& menu);

}  // namespace chat_actions
