/*
 * Builds one row of the message list by hand: a column holding the bubble and its reaction chips,
 * which the row moves sideways while it is swiped. The constructor decides once between tombstone,
 * bare and filled bubble, and takes over the quote and content widgets it is given. From then on
 * an event filter on the row and its descendants drives everything: press, move and release feed
 * the drag offset, and the offset places the column and fades in the arrow. The size flows the
 * other way, from the content through the column to the row, so a late change of content makes the
 * row measure itself again.
 */
#include "widgets/chat/chat_bubble.h"

#include "config/app_border.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "icons/icon_library.h"
#include "l10n/app_lang.h"
#include "utils/emoji_image_cache.h"
#include "utils/jumbo_emoji.h"
#include "widgets/chat_parts.h"
#include "widgets/long_press.h"

#include <QApplication>
#include <QBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

// Where px() leaves 520 as it is, a pane of 500 gives 390, while a pane of 1000 would give 780 and
// is held at 520.
int bubbleMaxWidth(int paneWidth) { return std::min(px(520), int(paneWidth * 0.78)); }

namespace {

QString bubbleTextAt(const QJsonObject& m, const char* key) { return json::textOf(m.value(QLatin1String(key))); }

// Black at 102 of 255 (0.4) on a light theme, white at 0x55 of 255 (a third) on a dark one.
QColor fadedInk() { return ClientColors::isLight() ? QColor(0, 0, 0, 102) : QColor::fromRgba(0x55FFFFFF); }

// The filled bubble: radius 18, one corner of 4 on the sender's side.
class BubbleBox : public QWidget {
public:
    BubbleBox(QColor fill, Qt::Corner small, int maxWidth, QWidget* parent = nullptr)
        : QWidget(parent), m_fill(fill), m_small(small), m_maxWidth(maxWidth) {
        setObjectName(QStringLiteral("chatBubbleBox"));
        setAttribute(Qt::WA_TranslucentBackground);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    // As wide as the widest of its parts, never wider than the bubble may be.
    QSize sizeHint() const override {
        // The height is asked again for the clamped width, because wrapped text grows taller when
        // it gets narrower. The inner std::max keeps the upper bound at 1 or more: std::clamp is
        // undefined when its upper bound lies below the lower one.
        const QSize inner = layout() ? layout()->sizeHint() : QSize(1, 1);
        const int w = std::clamp(inner.width(), 1, std::max(1, m_maxWidth));
        const int h = layout() && layout()->hasHeightForWidth() ? layout()->heightForWidth(w) : inner.height();
        return {w, std::max(1, h)};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        // A bare message has a transparent fill, so the sticker or emoji stands without a shape.
        if (m_fill.alpha() == 0) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(rect());
        const double big = pxF(18), small = pxF(4);
        auto radius = [&](Qt::Corner c) { return c == m_small ? small : big; };
        QPainterPath path;
        const double tl = radius(Qt::TopLeftCorner), tr = radius(Qt::TopRightCorner);
        const double br = radius(Qt::BottomRightCorner), bl = radius(Qt::BottomLeftCorner);
        // The outline runs clockwise from the end of the top left arc. The straight edges need no
        // lineTo, since arcTo first draws a line from the current point to the start of its arc.
        // The rectangle is a QRectF because its right and bottom are the true edges, while those
        // of a QRect fall one pixel short.
        path.moveTo(r.left() + tl, r.top());
        path.arcTo(QRectF(r.right() - 2 * tr, r.top(), 2 * tr, 2 * tr), 90, -90);
        path.arcTo(QRectF(r.right() - 2 * br, r.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
        path.arcTo(QRectF(r.left(), r.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
        path.arcTo(QRectF(r.left(), r.top(), 2 * tl, 2 * tl), 180, -90);
        path.closeSubpath();
        p.fillPath(path, m_fill);
    }

private:
    QColor m_fill;
    Qt::Corner m_small;
    int m_maxWidth;
};

// One reaction: the emoji and, above one, its count; outlined in the accent when it is the user's.
class ReactionChip : public ChatTapBox {
public:
    ReactionChip(const QString& emoji, qint64 count, bool byMe, std::function<void()> onTap)
        : ChatTapBox(std::move(onTap)), m_emoji(emoji), m_count(count), m_byMe(byMe) {
        setObjectName(QStringLiteral("chatReactionChip"));
        setProperty("emoji", emoji);
        setProperty("byMe", byMe);
        // Fixed here because ReactionChips reads width() to break its rows, before any layout has
        // run.
        setFixedSize(sizeHint());
    }
    QSize sizeHint() const override {
        // With px() at one to one, an emoji advance of 16.2 counts as 17, so the chip is 8 + 17 +
        // 8 = 33 wide; a count 7 wide makes it 33 + 4 + 7 = 44. The floor of 6 keeps a chip
        // tappable when the glyph has no advance.
        int w = px(8) + std::max(int(std::ceil(emojiAdvance())), px(6)) + px(8);
        if (m_count > 1) w += px(4) + QFontMetrics(chat_look::font(11, 700)).horizontalAdvance(QString::number(m_count));
        return {w, px(24)};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The pen is centred on the path, so the half pixel inset keeps a one pixel outline whole
        // inside the widget.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath path;
        path.addRoundedRect(r, r.height() / 2, r.height() / 2);
        p.fillPath(path, ClientColors::fg(0.1));
        p.setPen(QPen(m_byMe ? AppColors::primary() : ClientColors::fg(0.08), std::max(1.0, pxF(AppBorder::width()))));
        p.drawPath(path);
        // Must stay the same sum as in sizeHint(), or the count would be drawn outside the room
        // measured for it.
        const int ew = std::max(int(std::ceil(emojiAdvance())), px(6));
        emoji_images::drawCentered(p, QRectF(px(8), 0, ew, height()), m_emoji, px(13));
        if (m_count > 1) {
            p.setFont(chat_look::font(11, 700));
            p.setPen(ClientColors::textSecondary());
            p.drawText(QRect(px(8) + ew + px(4), 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter,
                       QString::number(m_count));
        }
    }

private:
    double emojiAdvance() const { return emoji_images::glyph(m_emoji, px(13), devicePixelRatioF()).advance; }
    QString m_emoji;
    qint64 m_count;
    bool m_byMe;
};

}  // namespace

// --- ReactionChips -------------------------------------------------------------

ReactionChips::ReactionChips(const QJsonArray& reactions, bool isMe, int maxWidth,
                             std::function<void(const QString&)> onReact, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("chatReactionChips"));
    setAttribute(Qt::WA_TranslucentBackground);
    QList<QWidget*> chips;
    for (const QJsonValue& v : reactions) {
        if (!v.isObject()) continue;
        const QJsonObject r = v.toObject();
        const QString emoji = bubbleTextAt(r, "emoji");
        const QJsonValue c = r.value(QLatin1String("count"));
        // A count that is not a number becomes 0, which shows the emoji alone just as 1 does.
        const qint64 count = c.isDouble() ? json::clampToInt64(c.toDouble()) : 0;
        const bool byMe = r.value(QLatin1String("by_me")).toBool(false);
        auto* chip = new ReactionChip(emoji, count, byMe, [onReact, emoji] {
            if (onReact) onReact(emoji);
        });
        chip->setParent(this);
        chips.append(chip);
    }
    // Rows of chips 4 apart, filled from the start (others) or the end (own).
    const int gap = px(4);
    // Starts with one empty row so that rows.last() is valid for the first chip. With a maximum of
    // 100 and chips of 33, the second brings the row to 70 and the third would need 107, so it
    // opens a new row. A chip wider than the maximum still gets a row, because an empty row is
    // never broken.
    QList<QList<QWidget*>> rows{{}};
    int rowWidth = 0;
    for (QWidget* chip : chips) {
        const int w = chip->width();
        if (!rows.last().isEmpty() && rowWidth + gap + w > maxWidth) {
            rows.append(QList<QWidget*>());
            rowWidth = 0;
        }
        rowWidth += (rows.last().isEmpty() ? 0 : gap) + w;
        rows.last().append(chip);
    }
    int width = 0;
    for (const auto& row : rows) {
        int w = 0;
        for (QWidget* chip : row) w += (w ? gap : 0) + chip->width();
        width = std::max(width, w);
    }
    int y = 0;
    for (const auto& row : rows) {
        int w = 0;
        for (QWidget* chip : row) w += (w ? gap : 0) + chip->width();
        // Own rows end at the right edge of the widest row: with rows of 70 and 33, the second
        // starts at 37.
        int x = isMe ? width - w : 0;
        for (QWidget* chip : row) {
            chip->move(x, y);
            x += chip->width() + gap;
        }
        if (!row.isEmpty()) y += px(24) + gap;
    }
    // Each row added its gap, so the last one is taken off: two rows give 56 - 4 = 52. Without
    // chips that would be -4, hence the 0.
    m_size = QSize(width, chips.isEmpty() ? 0 : y - gap);
    setFixedSize(m_size);
}

// --- MessageBubble -------------------------------------------------------------

MessageBubble::MessageBubble(const QJsonObject& message, bool isMe, bool firstOfRun, QWidget* replySnippet,
                             QWidget* content, Callbacks callbacks, int paneWidth, QWidget* parent)
    : QWidget(parent), m_isMe(isMe), m_firstOfRun(firstOfRun), m_callbacks(std::move(callbacks)) {
    setObjectName(QStringLiteral("chatBubble"));
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    const int maxWidth = bubbleMaxWidth(paneWidth);
    const QJsonValue deletedAt = message.value(QLatin1String("deleted_at"));
    // Any value other than null marks the message as deleted; its text is not read.
    m_tombstone = !deletedAt.isUndefined() && !deletedAt.isNull();
    m_column = new QWidget(this);
    m_column->setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Ties the column's size to its layout, so that changed content resizes it and eventFilter()
    // hears of it.
    column->setSizeConstraint(QLayout::SetFixedSize);
    const Qt::Alignment side = isMe ? Qt::AlignRight : Qt::AlignLeft;
    if (m_tombstone) {
        // The bubble owns both widgets from the call on. A tombstone has no place for them, so
        // they are deleted here; otherwise the layout below gives them a parent.
        delete replySnippet;
        delete content;
        auto* tomb = new ChatTapBox();
        tomb->setObjectName(QStringLiteral("chatTombstone"));
        tomb->setFill(ClientColors::fg(0.04), 18);
        auto* row = new QHBoxLayout(tomb);
        row->setContentsMargins(px(12), px(8), px(12), px(8));
        row->setSpacing(px(6));
        row->setSizeConstraint(QLayout::SetFixedSize);
        row->addWidget(new ChatIcon(QStringLiteral("trash3"), 14, fadedInk()));
        row->addWidget(new ChatPlainText(AppLang::t(QStringLiteral("Messaggio eliminato")), chat_look::font(13, 400, true),
                                         fadedInk(), maxWidth - px(50)));
        m_box = tomb;
        column->addWidget(tomb, 0, side);
        column->addSpacing(px(6));
        // Only the column is watched, for its resizes. A tombstone gets no long press, swipe or
        // chips.
        m_column->installEventFilter(this);
        return;
    }
    const QString kind = bubbleTextAt(message, "media_type");
    // A quote always forces a fill. Emoji text counts as bare only when the message has no
    // media_type, so a picture captioned with an emoji keeps its bubble.
    m_bare = !replySnippet && (kind == QLatin1String("sticker") ||
                               (kind.isEmpty() && jumboEmojiCount(bubbleTextAt(message, "content")) >= 1));
    const QColor fill = m_bare ? QColor(Qt::transparent) : (isMe ? chat_look::bubbleSent() : chat_look::bubbleReceived());
    auto* bubble = new BubbleBox(fill, smallCorner(), maxWidth);
    auto* inside = new QVBoxLayout(bubble);
    inside->setContentsMargins(0, 0, 0, 0);
    inside->setSpacing(0);
    if (replySnippet) inside->addWidget(replySnippet);
    if (content) inside->addWidget(content, 0, side);
    m_box = bubble;
    column->addWidget(bubble, 0, side);
    const QJsonArray reactions = message.value(QLatin1String("reactions")).toArray();
    bool anyReaction = false;
    // Looks for an object because ReactionChips skips everything else; an array without one would
    // leave an empty widget and its spacing.
    for (const QJsonValue& r : reactions) anyReaction = anyReaction || r.isObject();
    if (anyReaction) {
        // Reads m_callbacks, since the parameter was moved from in the initialiser list.
        m_chips = new ReactionChips(reactions, isMe, maxWidth, m_callbacks.onReact);
        column->addSpacing(px(2));
        column->addWidget(m_chips, 0, side);
        column->addSpacing(px(4));
    } else {
        column->addSpacing(px(6));
    }
    installLongPress(bubble, [this](QPoint) { openActions(); });
    // Comes last because it reaches only widgets that already exist; a child added later would not
    // start a swipe.
    watchDrags(this);
}

void MessageBubble::openActions() {
    if (!m_callbacks.onLongPress || m_dragging) return;
    // In window coordinates; stays empty when the box is hidden or has no size, and the receiver
    // must cope with that.
    std::optional<QRect> rect;
    if (m_box && m_box->isVisible() && !m_box->size().isEmpty())
        rect = QRect(m_box->mapTo(window(), QPoint(0, 0)), m_box->size());
    m_callbacks.onLongPress(rect);
}

Qt::Corner MessageBubble::smallCorner() const {
    if (m_isMe) return m_firstOfRun ? Qt::TopRightCorner : Qt::BottomRightCorner;
    return m_firstOfRun ? Qt::TopLeftCorner : Qt::BottomLeftCorner;
}

QSize MessageBubble::sizeHint() const {
    const QSize c = m_column->sizeHint();
    return {c.width(), c.height()};
}

void MessageBubble::resizeEvent(QResizeEvent*) { placeColumn(); }

void MessageBubble::placeColumn() {
    const QSize c = m_column->sizeHint();
    const int shift = int(m_drag);
    // In a row of 400 with a column of 200, a drag of 30 puts an own message at 170 and another's
    // at 30.
    const int x = m_isMe ? width() - c.width() - shift : shift;
    m_column->setGeometry(x, 0, c.width(), c.height());
    update();
}

void MessageBubble::dragBy(double dx) {
    if (m_tombstone) return;
    // The offset counts toward the middle on both sides, so an own message flips the sign: dx of
    // -40 gives 40. Pulling outward stays at 0.
    m_drag = std::clamp(m_drag + (m_isMe ? -dx : dx), 0.0, kMaxDrag);
    placeColumn();
}

void MessageBubble::endDrag() {
    // Decided before the offset is cleared; the callback runs last, with the bubble back at rest.
    const bool reply = m_drag >= kReplyAt;
    m_drag = 0;
    placeColumn();
    if (reply && m_callbacks.onSwipeReply) m_callbacks.onSwipeReply();
}

void MessageBubble::paintEvent(QPaintEvent*) {
    // The arrow lies on the row itself, beneath the column that slides off it. It appears past 6
    // px and is half opaque at 30.
    if (m_drag <= 6) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(std::clamp(m_drag / kReplyAt, 0.0, 1.0));
    const double s = pxF(22);
    const double x = m_isMe ? width() - pxF(8) - s : pxF(8);
    const double y = (m_column->height() - s) / 2.0;
    IconLibrary::paintTinted(p, QRectF(x, y, s, s), IconLibrary::setIconPath(QStringLiteral("reply-fill")),
                             AppColors::primary());
}

void MessageBubble::watchDrags(QWidget* root) {
    // Mouse events go to the child under the pointer, and one that accepts a press hides it from
    // its parents, so each descendant needs the filter.
    root->installEventFilter(this);
    for (QWidget* child : root->findChildren<QWidget*>()) child->installEventFilter(this);
}

bool MessageBubble::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_column && event->type() == QEvent::Resize) {
        // The content changed its size (a picture arrived): the row measures the bubble again.
        updateGeometry();
        placeColumn();
    }
    if (m_tombstone) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::ContextMenu:
        // A secondary click (or the menu key) opens what a long press opens.
        if (!m_callbacks.onLongPress) break;
        openActions();
        return true;
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() != Qt::LeftButton) break;
        m_pressed = true;
        m_dragging = false;
        // Global positions, because the widget moves under the pointer during the drag. The press
        // is passed on so controls still work; if ignored, it climbs to the parent and is recorded
        // again there, leaving m_pressTarget at the last widget that saw it.
        m_pressAt = m_lastAt = e->globalPosition().toPoint();
        m_pressTarget = qobject_cast<QWidget*>(watched);
        break;
    }
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (!m_pressed || !(e->buttons() & Qt::LeftButton)) break;
        const QPoint now = e->globalPosition().toPoint();
        if (!m_dragging) {
            const QPoint d = now - m_pressAt;
            // A move of (10, 4) starts a swipe; (10, 12) is more vertical and is passed on.
            if (std::abs(d.x()) <= px(8) || std::abs(d.x()) <= std::abs(d.y())) break;
            m_dragging = true;
            m_lastAt = m_pressAt;
            // The control under the press sees its press end away from it: no tap.
            if (QWidget* target = m_pressTarget) {
                const QPointF away(-100000, -100000);
                QMouseEvent cancel(QEvent::MouseButtonRelease, away, target->mapToGlobal(away.toPoint()), Qt::LeftButton,
                                   Qt::NoButton, e->modifiers());
                // The made-up release passes through this same filter. With m_pressed still set it
                // would count as the end of the swipe and never reach the control.
                m_pressed = false;
                QApplication::sendEvent(target, &cancel);
                m_pressed = true;
            }
        }
        dragBy(now.x() - m_lastAt.x());
        m_lastAt = now;
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() != Qt::LeftButton || !m_pressed) break;
        m_pressed = false;
        if (m_dragging) {
            m_dragging = false;
            endDrag();
            // Consumed after a swipe; a release without one goes on to the control, which makes it
            // a tap.
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
