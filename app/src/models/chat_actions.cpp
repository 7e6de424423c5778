/*
 * Works out the action menu of a chat message: which entries it has and where it sits. menuFrame
 * first reduces the window, insets and chat rectangle to a vertical range, which menuMaxSize and
 * the two position functions then share. Nothing is kept between calls apart from constant lists.
 */
#include "models/chat_actions.h"

#include "core/json.h"

#include <algorithm>

namespace chat_actions {

const QStringList& reactionEmoji() {
    static const QStringList list{QStringLiteral("\u2764\uFE0F"), QStringLiteral("👍"), QStringLiteral("😂"),
                                  QStringLiteral("😮"), QStringLiteral("😢"), QStringLiteral("🙏")};
    return list;
}

QStringList menuKeys(const QJsonObject& message, bool isMe, bool gifStarred) {
    const QJsonValue typeValue = message.value(QLatin1String("media_type"));
    // A missing or null media type becomes the empty text, which marks a plain text message in the
    // tests below.
    const QString type = typeValue.isUndefined() || typeValue.isNull() ? QString() : json::textOf(typeValue);
    const QJsonValue contentValue = message.value(QLatin1String("content"));
    const QString content = contentValue.isUndefined() || contentValue.isNull() ? QString() : json::textOf(contentValue);
    QStringList keys{QStringLiteral("reply")};
    if (type.isEmpty() && !content.isEmpty()) keys << QStringLiteral("copy");
    if (type == QLatin1String("image")) keys << QStringLiteral("save_photo");
    if (type == QLatin1String("video")) keys << QStringLiteral("save_video");
    if (type == QLatin1String("sticker")) keys << QStringLiteral("save_sticker");
    if (type == QLatin1String("gif")) keys << (gifStarred ? QStringLiteral("gif_unstar") : QStringLiteral("gif_star"));
    static const QStringList unforwardable{QStringLiteral("poll"), QStringLiteral("workout"), QStringLiteral("split"),
                                           QStringLiteral("diet")};
    if (!unforwardable.contains(type)) keys << QStringLiteral("forward");
    if (type != QLatin1String("poll")) keys << QStringLiteral("share");
    keys << QStringLiteral("delete_me");
    if (isMe) keys << QStringLiteral("delete_all");
    return keys;
}

MenuFrame menuFrame(const QRectF& chatRect, double windowHeight, double topInset, double bottomInset,
                    const std::optional<QRectF>& anchor, bool isMe) {
    MenuFrame f;
    f.chatRect = chatRect;
    f.anchor = anchor;
    f.isMe = isMe;
    const double h = std::max(0.0, windowHeight);
    // The chat's top is clamped to the window before the inset applies: inset 24 and chat top 60
    // give max(32, 60) = 60. h is floored at 0 because std::clamp needs ordered bounds.
    f.minTop = std::max(topInset + 8, std::clamp(chatRect.top(), 0.0, h));
    f.maxBottom = std::clamp(chatRect.bottom() - bottomInset - 8, 0.0, h);
    return f;
}

QSizeF menuMaxSize(const MenuFrame& f) {
    return {std::max(f.chatRect.width() - 28, 120.0), std::max(f.maxBottom - f.minTop - 16, 120.0)};
}

QPointF anchoredMenuPosition(const MenuFrame& f, const QSizeF& menu) {
    // Without a bubble, an empty rectangle at the chat's centre stands in for it.
    const QRectF anchor = f.anchor.value_or(QRectF(f.chatRect.center(), QSizeF(0, 0)));
    double y = anchor.top() - 70;
    if (y + menu.height() > f.maxBottom - 8) y = f.maxBottom - 8 - menu.height();
    // Checked after the bottom limit so that the top wins when the menu is too tall for both. With
    // minTop 60, maxBottom 700, a bubble at 500 and height 300, y goes from 430 to 392.
    if (y < f.minTop + 8) y = f.minTop + 8;
    const double left = f.chatRect.left() + 14;
    double x = f.isMe ? f.chatRect.right() - 14 - menu.width() : left;
    // The upper bound never falls below left, so a menu wider than the chat starts at the left
    // margin.
    x = std::clamp(x, left, std::max(f.chatRect.right() - 14 - menu.width(), left));
    return {x, y};
}

QPointF centredMenuPosition(const MenuFrame& f, double pageBottom, const QSizeF& menu) {
    const QRectF box(f.chatRect.left() + 14, f.minTop + 24, std::max(0.0, f.chatRect.width() - 28),
                     std::max(0.0, pageBottom - f.minTop - 48));
    // Offsets stop at 0: a menu larger than the box starts at its top left corner.
    return {box.left() + std::max(0.0, (box.width() - menu.width()) / 2), box.top() + std::max(0.0, (box.height() - menu.height()) / 2)};
}

}  // namespace chat_actions
