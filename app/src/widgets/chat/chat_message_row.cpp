/*
 * Turns one message of a conversation into the widget of its row, and into the copy shown in the
 * action menu. buildChatRow asks chat_thread::placementAt where the message stands, then stacks
 * the day divider and either a system notice or a bubble, with avatar and sender name in groups.
 * contentInputOf reads the message's JSON into the plain input of buildMessageContent, for the row
 * and the preview alike. chatRowSignature condenses message, placement and surroundings into bytes
 * that can be compared to tell whether a row has changed. Widgets are returned without a parent,
 * so the caller has to take them over.
 */
#include "widgets/chat/chat_message_row.h"

#include "config/app_border.h"
#include "config/app_colors.h"
#include "config/chat_font_scale.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "icons/icon_library.h"
#include "l10n/app_lang.h"
#include "utils/chat_texts.h"
#include "utils/jumbo_emoji.h"
#include "utils/server_time.h"
#include "widgets/app_anim.h"
#include "widgets/chat/chat_bubble.h"
#include "widgets/chat_parts.h"
#include "widgets/network_image.h"

#include <QBoxLayout>
#include <QJsonDocument>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace {

QString rowText(const QJsonObject& m, const char* key) { return json::textOf(m.value(QLatin1String(key))); }

// The secondary ink of labels outside a bubble's own colours.
QColor rowSecondary() { return ClientColors::isLight() ? QColor(0, 0, 0, 102) : QColor::fromRgba(0x55FFFFFF); }

// A pill of centred text with a fill and an optional border.
class ChatPill : public QWidget {
public:
    // The text may use maxWidth less the two side margins of 12: a pill capped at 320 wraps its
    // text at 296. The fixed size constraint makes the pill as small as its text allows, and the
    // lower limit of 1 keeps the width positive in a very narrow pane.
    ChatPill(const QString& text, const QFont& font, const QColor& ink, const QColor& fill, std::optional<BorderSide> border,
             int maxWidth, QWidget* parent = nullptr)
        : QWidget(parent), m_fill(fill), m_border(border) {
        setAttribute(Qt::WA_TranslucentBackground);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(px(12), px(5), px(12), px(5));
        row->setSizeConstraint(QLayout::SetFixedSize);
        auto* label = new ChatPlainText(text, font, ink, std::max(1, maxWidth - px(24)), this);
        label->setAlignment(Qt::AlignHCenter);
        row->addWidget(label);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Half a pixel of inset puts a one-pixel border fully inside the widget, where it is
        // neither cut off nor spread over two pixels.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath path;
        path.addRoundedRect(r, pxF(12), pxF(12));
        p.fillPath(path, m_fill);
        // A border of width zero has to be caught here, since the minimum below would turn it into
        // a visible line.
        if (m_border && m_border->width > 0) {
            p.setPen(QPen(m_border->color, std::max(1.0, pxF(m_border->width))));
            p.drawPath(path);
        }
    }

private:
    QColor m_fill;
    std::optional<BorderSide> m_border;
};

// The margins above and below are passed unscaled; px is applied here. Equal stretches on both
// sides keep the child in the middle at its own size.
QWidget* centred(QWidget* child, int above, int below) {
    auto* w = new QWidget();
    w->setAttribute(Qt::WA_TranslucentBackground);
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, px(above), 0, px(below));
    row->addStretch(1);
    row->addWidget(child);
    row->addStretch(1);
    return w;
}

// An avatar of 28 px beside a group bubble, or the blank of its width.
QWidget* avatarOrBlank(bool show, const QString& picture, const QString& fallback, std::function<void()> onTap) {
    // The holder is 28 wide whether or not there is a picture, so the later bubbles of a run stay
    // in line with the first. The tap is set on the holder, not on the picture.
    auto* holder = new ChatTapBox(std::move(onTap));
    holder->setFixedWidth(px(28));
    holder->setAttribute(Qt::WA_TranslucentBackground);
    auto* col = new QVBoxLayout(holder);
    col->setContentsMargins(0, px(4), 0, 0);
    col->setSpacing(0);
    if (show) {
        auto* letter = new QWidget();
        letter->setFixedSize(px(28), px(28));
        auto* letterLayout = new QHBoxLayout(letter);
        letterLayout->setContentsMargins(0, 0, 0, 0);
        auto* glyph = new ChatPlainText(fallback, chat_look::font(11, 700), ClientColors::textPrimary(), px(28));
        glyph->setAlignment(Qt::AlignHCenter);
        letterLayout->addWidget(glyph, 0, Qt::AlignCenter);
        // Without a picture no address is formed at all, and the avatar is left with the letter.
        const std::optional<QString> url =
            picture.isEmpty() ? std::nullopt : std::optional<QString>(chat_texts::profilePictureUrl(picture));
        auto* avatar = new NetAvatar(url, 14, NetImageSize::avatarSm, ClientColors::fg(0.1), letter);
        avatar->setObjectName(QStringLiteral("chatRowAvatar"));
        avatar->setFixedSize(px(28), px(28));
        col->addWidget(avatar);
    }
    // The stretch holds the avatar at the top when the bubble beside it is taller.
    col->addStretch(1);
    return holder;
}

// " anna" gives "A"; a name that is empty or only spaces gives "?", so the avatar is not left
// blank.
QString firstLetter(const QString& name) {
    const QString t = name.trimmed();
    return t.isEmpty() ? QStringLiteral("?") : t.left(1).toUpper();
}

// A box with a bar down its left edge: quotes and story strips.
ChatTapBox* quoteFrame() {
    // The bar is 3 wide, which is why the rows laid into this frame have a left margin of 11 (3 +
    // 8) against 8 on the right.
    auto* frame = new ChatTapBox();
    frame->setFill(ClientColors::fg(0.06), 8);
    frame->setLeftBar(AppColors::primary(), 3);
    return frame;
}

QWidget* insetTop(QWidget* child) {
    auto* w = new QWidget();
    w->setAttribute(Qt::WA_TranslucentBackground);
    auto* col = new QVBoxLayout(w);
    col->setContentsMargins(px(8), px(8), px(8), 0);
    col->addWidget(child);
    return w;
}

// The story tile: a pink-orange gradient with a white glyph, under the picture when there is one.
class StoryTile : public QWidget {
public:
    // The picture becomes a child and is therefore painted over the gradient and the glyph. It has
    // the tile's own size of 30 by 40, so it covers them completely once it has loaded. Null
    // leaves the plain tile.
    explicit StoryTile(QWidget* picture) {
        setFixedSize(px(30), px(40));
        if (picture) {
            picture->setParent(this);
            picture->move(0, 0);
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient g(rect().topLeft(), rect().bottomRight());
        g.setColorAt(0, QColor::fromRgba(0xFFFF6B00));
        g.setColorAt(1, QColor::fromRgba(0xFFFF206E));
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), pxF(4), pxF(4));
        p.fillPath(path, g);
        const double s = pxF(16);
        IconLibrary::paintTinted(p, QRectF((width() - s) / 2, (height() - s) / 2, s, s),
                                 IconLibrary::setIconPath(QStringLiteral("camera-reels")), Qt::white);
    }
};

}  // namespace

// --- ChatHighlightBox ------------------------------------------------------------

ChatHighlightBox::ChatHighlightBox(QWidget* child, bool on, QWidget* parent)
    : QWidget(parent), m_on(on), m_level(on ? 1.0 : 0.0) {
    setObjectName(QStringLiteral("chatHighlight"));
    setAttribute(Qt::WA_TranslucentBackground);
    // The box takes the full width of the row and the height its child asks for. Its level starts
    // at the end value, so a row built highlighted shows the tint at once, without a fade.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(child);
}

ChatHighlightBox::~ChatHighlightBox() = default;

// Starts from the level reached so far, so turning back halfway does not jump: switched off at
// 0.4, the level passes 0.2 at t = 0.5 and ends at 0. The running fade is stopped first, or two
// animations would write the same level.
void ChatHighlightBox::setOn(bool on) {
    if (on == m_on) return;
    m_on = on;
    if (m_fade) m_fade->stop();
    const double from = m_level, to = on ? 1.0 : 0.0;
    m_fade = AppAnim::run(this, 450, [this, from, to](double t) {
        m_level = from + (to - from) * t;
        update();
    }, QEasingCurve::OutCubic);
    // No animation was started, so the end value is set directly; otherwise the tint would stay as
    // it was.
    if (!m_fade) {
        m_level = to;
        update();
    }
}

void ChatHighlightBox::paintEvent(QPaintEvent*) {
    if (m_level <= 0) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), pxF(14), pxF(14));
    // The tint is at most 14 % of the accent and lies behind the bubble, because children are
    // painted after their parent.
    p.fillPath(path, colors::withAlpha(AppColors::primary(), 0.14 * m_level));
}

// --- pieces ------------------------------------------------------------------------

QWidget* buildDayDivider(const QDateTime& time, const QDate& today) {
    // A dark veil under the light ink of the dark look; in the light look the
    // ink is dark, so the veil is white (a dark veil there hid the label).
    const QColor veil = ClientColors::isLight() ? QColor(255, 255, 255, 217) : QColor(0, 0, 0, 115);
    // The caller supplies today's date instead of it being read from the clock here.
    // chatRowSignature contains the same date, so a label that depends on the current day gets a
    // new signature when the day changes.
    auto* pill = new ChatPill(chat_texts::dayLabel(time, today), chat_look::font(11.5, 600), ClientColors::fg(0.88), veil,
                              AppBorder::side(), px(320));
    pill->setObjectName(QStringLiteral("chatDayDivider"));
    QWidget* w = centred(pill, 10, 10);
    return w;
}

// Builds the strip from the quoted message carried inside the reply, so the original need not be
// loaded. The jump callback and the id are copied into the tap, because both references end with
// this call.
QWidget* buildReplySnippet(const QJsonObject& quoted, const ChatRowContext& context) {
    auto* frame = quoteFrame();
    frame->setObjectName(QStringLiteral("chatReplySnippet"));
    const QString quotedId = rowText(quoted, "id");
    const std::function<void(const QString&)> jump = context.onJumpToQuote;
    frame->setOnTap([jump, quotedId] {
        if (jump) jump(quotedId);
    });
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(px(11), px(6), px(8), px(6));
    row->setSpacing(px(8));
    auto* col = new QVBoxLayout();
    col->setSpacing(px(1));
    const bool mine = context.viewer.isMine(quoted);
    // From the bubble's limit go 16 for the side margins of insetTop and 60 more inside the frame,
    // with or without a thumbnail. A limit of 400 leaves 324 for the text; the result does not
    // fall below 60.
    const int textWidth = std::max(px(60), bubbleMaxWidth(context.paneWidth) - px(16) - px(60));
    auto* author = new ChatPlainText(mine ? AppLang::t(QStringLiteral("Tu")) : context.otherName,
                                     chat_look::font(11, 700), AppColors::primary(), textWidth);
    author->setMaxLines(1);
    col->addWidget(author);
    QString content = rowText(quoted, "content");
    // A quoted message without text still needs a line to show. Line breaks become spaces because
    // the label is limited to one line: a text of two lines reads on as one.
    if (content.isEmpty()) content = QStringLiteral("[allegato]");
    content.replace(QLatin1Char('\n'), QLatin1Char(' '));
    auto* text = new ChatPlainText(content, chat_look::font(12), colors::withAlpha(ClientColors::textSecondary(), 0.9),
                                   textWidth);
    text->setObjectName(QStringLiteral("chatReplySnippetText"));
    text->setMaxLines(1);
    col->addWidget(text);
    row->addLayout(col, 1);
    const QString kind = rowText(quoted, "media_type");
    QString thumb = chat_texts::mediaUrl(quoted.value(QLatin1String("file_url")));
    const bool pictured = kind == QLatin1String("image") || kind == QLatin1String("video") ||
                          kind == QLatin1String("gif") || kind == QLatin1String("sticker");
    // The address is tested before the suffix is added; a video without a file would otherwise end
    // up with ".thumb.jpg" alone as its address. For a video "a.mp4" the still is taken from
    // "a.mp4.thumb.jpg".
    if (pictured && !thumb.isEmpty()) {
        if (kind == QLatin1String("video")) thumb += QStringLiteral(".thumb.jpg");
        QWidget* picture = chatCoverPicture(thumb, QSize(36, 36), 4, QColor(0, 0, 0, 66), QStringLiteral("image"),
                                            QColor(255, 255, 255, 138), 18);
        picture->setObjectName(QStringLiteral("chatReplySnippetThumb"));
        row->addWidget(picture, 0, Qt::AlignVCenter);
    }
    return insetTop(frame);
}

// Unlike the reply strip, this one has no tap. A story of kind "text", or one without a thumbnail
// address, gets the bare tile.
QWidget* buildStoryRefPreview(const QJsonObject& story) {
    auto* frame = quoteFrame();
    frame->setObjectName(QStringLiteral("chatStoryRef"));
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(px(11), px(6), px(8), px(6));
    row->setSpacing(px(8));
    QString thumb = chat_texts::mediaUrl(story.value(QLatin1String("thumb_url")));
    const QString kind = rowText(story, "media_type");
    QWidget* picture = nullptr;
    if (kind != QLatin1String("text") && !thumb.isEmpty()) {
        if (kind == QLatin1String("video")) thumb += QStringLiteral(".thumb.jpg");
        // The fill is transparent and there is no glyph, so the gradient of StoryTile shows
        // through until the picture is there.
        picture = chatCoverPicture(thumb, QSize(30, 40), 4, Qt::transparent);
    }
    row->addWidget(new StoryTile(picture));
    auto* label = new ChatPlainText(AppLang::t(QStringLiteral("Storia")), chat_look::font(12, 400, true),
                                    colors::withAlpha(ClientColors::textSecondary(), 0.9), px(200));
    label->setMaxLines(1);
    row->addWidget(label, 1, Qt::AlignVCenter);
    return insetTop(frame);
}

namespace {

QWidget* forwardedLabel() {
    auto* w = new QWidget();
    w->setObjectName(QStringLiteral("chatForwarded"));
    w->setAttribute(Qt::WA_TranslucentBackground);
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(px(12), px(8), px(12), 0);
    row->setSpacing(px(4));
    row->addWidget(new ChatIcon(QStringLiteral("forward"), 12, rowSecondary()));
    row->addWidget(new ChatPlainText(AppLang::t(QStringLiteral("Inoltrato")), chat_look::font(11, 400, true),
                                     rowSecondary(), px(200)));
    row->addStretch(1);
    return w;
}

// Reads the fields defensively, as a value of the wrong type falls back to its default: "is_read"
// given as the text "true" counts as false. Keys with a leading underscore describe the local
// state of a message that is being sent.
ChatContentInput contentInputOf(const QJsonObject& m, bool mine, bool firstOfRun, bool hasQuote,
                                const ChatRowContext& context) {
    ChatContentInput in;
    in.content = AppLang::tServer(rowText(m, "content"));
    in.mediaUrl = chat_texts::mediaUrl(m.value(QLatin1String("file_url")));
    in.time = chat_texts::timeText(rowText(m, "created_at"));
    in.isRead = m.value(QLatin1String("is_read")).toBool(false);
    const QJsonValue delivered = m.value(QLatin1String("delivered_at"));
    // Any value other than null means delivered; the time itself is not looked at. A missing key
    // gives undefined, not null, so both have to be tested.
    in.delivered = !delivered.isUndefined() && !delivered.isNull();
    in.isQueued = m.value(QLatin1String("_queued")).toBool(false) || m.value(QLatin1String("_sending")).toBool(false);
    in.duration = m.value(QLatin1String("duration"));
    const QJsonValue size = m.value(QLatin1String("file_size"));
    // A size that is not a number leaves fileSize unset. The clamp is needed because converting a
    // double outside the range of a 64-bit integer is undefined.
    if (size.isDouble()) in.fileSize = json::clampToInt64(size.toDouble());
    const QJsonValue bytes = m.value(QLatin1String("_local_bytes"));
    if (bytes.isString()) in.localBytes = QByteArray::fromBase64(bytes.toString().toLatin1());
    if (m.value(QLatin1String("poll")).isObject()) in.poll = m.value(QLatin1String("poll")).toObject();
    in.id = rowText(m, "id");
    in.mediaType = rowText(m, "media_type");
    in.uploadFailed = m.value(QLatin1String("_failed")).toBool(false);
    // The prepared picture is asked for only when the message has an id and carries no bytes of
    // its own.
    if (context.localPreviewOf && !in.id.isEmpty() && in.localBytes.isEmpty()) in.localPreview = context.localPreviewOf(in.id);
    in.viewerId = context.viewer.userId;
    in.isMe = mine;
    in.flushTop = !hasQuote;
    in.firstOfRun = firstOfRun;
    in.attachmentSaved = !in.id.isEmpty() && context.savedAttachments.contains(in.id);
    return in;
}

// Stacks the forwarded label, the story strip and the content, in this order from the top. The
// quote is not added here: MessageBubble receives it separately, and the content is only told that
// it exists.
QWidget* bubbleContent(const QJsonObject& m, bool mine, bool firstOfRun, bool hasQuote, const ChatRowContext& context,
                       int maxWidth) {
    auto* column = new QWidget();
    column->setAttribute(Qt::WA_TranslucentBackground);
    auto* col = new QVBoxLayout(column);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    const ChatContentInput in = contentInputOf(m, mine, firstOfRun, hasQuote, context);
    const QString kind = in.mediaType;
    // Stickers and texts of jumbo emoji go without the forwarded label. Emoji are counted only
    // when there is no media type, so a photo with an emoji as its caption keeps the label.
    const bool bare = kind == QLatin1String("sticker") || (kind.isEmpty() && jumboEmojiCount(in.content) >= 1);
    const Qt::Alignment side = mine ? Qt::AlignRight : Qt::AlignLeft;
    if (m.value(QLatin1String("is_forwarded")).toBool(false) && !bare) col->addWidget(forwardedLabel());
    if (m.value(QLatin1String("story_ref")).isObject())
        col->addWidget(buildStoryRefPreview(m.value(QLatin1String("story_ref")).toObject()));
    col->addWidget(buildMessageContent(in, context.actions, maxWidth), 0, side);
    return column;
}

}  // namespace

// Assembles the row from the top down and returns early for the simpler cases. The result is never
// null, and highlighted only sets the state the highlight box starts in.
QWidget* buildChatRow(const chat_thread::Messages& list, qsizetype index, const ChatRowContext& context,
                      bool highlighted) {
    auto* row = new QWidget();
    row->setObjectName(QStringLiteral("chatRow"));
    row->setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // An index outside the list gives an empty row without a "messageId"; the test has to come
    // before list.at, which requires a valid index.
    if (index < 0 || index >= list.size()) return row;
    const QJsonObject& m = list.at(index);
    row->setProperty("messageId", chat_thread::idOf(m));
    const chat_thread::Placement place = chat_thread::placementAt(list, index, context.isGroup, context.viewer);
    // The time is optional and is dereferenced here, so the flag alone is not enough.
    if (place.showDivider && place.time) column->addWidget(buildDayDivider(*place.time, context.today));
    const int paneWidth = std::max(1, context.paneWidth);
    // A system notice ends the row here: it has no bubble, no avatar, no callbacks and no
    // highlight box.
    if (place.system) {
        auto* pill = new ChatPill(AppLang::tServer(rowText(m, "content")), chat_look::font(11.5),
                                  ClientColors::textSecondary(), ClientColors::fg(0.07), std::nullopt,
                                  std::min(paneWidth, px(420)));
        pill->setObjectName(QStringLiteral("chatSystemNotice"));
        column->addWidget(centred(pill, 6, 6));
        return row;
    }
    const bool mine = place.mine;
    const int maxWidth = bubbleMaxWidth(paneWidth);
    QWidget* quote = nullptr;
    // The quote is made before the content, because the content has to know whether it starts at
    // the top edge of the bubble or below a quote.
    if (m.value(QLatin1String("reply_to")).isObject())
        quote = buildReplySnippet(m.value(QLatin1String("reply_to")).toObject(), context);
    // A deleted message gets no content widget; the bubble is given null and the message itself.
    // Its quote is still built and passed on.
    const bool deleted = !m.value(QLatin1String("deleted_at")).isUndefined() && !m.value(QLatin1String("deleted_at")).isNull();
    QWidget* content = deleted ? nullptr : bubbleContent(m, mine, place.firstOfRun, quote != nullptr, context, maxWidth);
    MessageBubble::Callbacks callbacks;
    // The callbacks live longer than this call, and m is a reference into the list, so they hold a
    // copy. They answer with the message as it was when the row was built. Each is set only if the
    // context has a handler for it.
    const QJsonObject message = m;
    if (context.onSwipeReply)
        callbacks.onSwipeReply = [f = context.onSwipeReply, message] { f(message); };
    if (context.onLongPress)
        callbacks.onLongPress = [f = context.onLongPress, message, mine](std::optional<QRect> r) { f(message, mine, r); };
    if (context.onReact)
        callbacks.onReact = [f = context.onReact, message](const QString& emoji) { f(message, emoji); };
    // In a group the avatar takes 28 and the gap 8, so a pane of 400 leaves 364 for the bubble.
    const int bubblePane = context.isGroup ? std::max(1, paneWidth - px(36)) : paneWidth;
    auto* bubble = new MessageBubble(m, mine, place.firstOfRun, quote, content, callbacks, bubblePane);
    // The box wraps the bubble alone, so the tint leaves out the day divider, the avatar and the
    // sender's name.
    auto* highlight = new ChatHighlightBox(bubble, highlighted);
    if (!context.isGroup) {
        column->addWidget(highlight);
        return row;
    }
    auto* line = new QHBoxLayout();
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(px(8));
    if (mine) {
        QString picture = rowText(m, "sender_profile_picture");
        // The picture stored with the message comes first, the viewer's current one second. The
        // viewer's own avatar has no tap.
        if (picture.isEmpty()) picture = context.myPicture;
        line->addWidget(highlight, 1);
        line->addWidget(avatarOrBlank(place.firstOfRun, picture, firstLetter(context.myUsername), {}));
    } else {
        const QString senderName = rowText(m, "sender_name");
        const QString senderId = rowText(m, "sender_id");
        const QString picture = rowText(m, "sender_profile_picture");
        std::function<void()> open;
        // The tap stays unset without a handler, for an empty sender id and for the id "me". The
        // avatar and the name share it.
        if (context.onOpenMember && !senderId.isEmpty() && senderId != QLatin1String("me"))
            open = [f = context.onOpenMember, picture, senderId, senderName] { f(picture, senderId, senderName); };
        line->addWidget(avatarOrBlank(place.firstOfRun, picture, firstLetter(senderName), open));
        auto* right = new QVBoxLayout();
        right->setContentsMargins(0, 0, 0, 0);
        right->setSpacing(px(2));
        // The name appears once, above the first bubble of a run. Its colour is chosen by the
        // sender's id, so two members with the same name are not coloured by that name.
        if (place.firstOfRun) {
            auto* name = new ChatTapBox(open);
            name->setObjectName(QStringLiteral("chatSenderName"));
            auto* nameRow = new QHBoxLayout(name);
            nameRow->setContentsMargins(px(4), 0, 0, 0);
            auto* label = new ChatPlainText(senderName, chat_look::font(11.5, 700), chat_texts::senderColor(senderId),
                                            maxWidth);
            label->setMaxLines(1);
            nameRow->addWidget(label);
            nameRow->addStretch(1);
            right->addWidget(name);
        }
        right->addWidget(highlight);
        line->addLayout(right, 1);
    }
    column->addLayout(line);
    return row;
}

namespace {

// The preview's bubble: corners of 18, the sender's bottom corner 4.
class PreviewBubbleBox : public QWidget {
public:
    // The copy in the menu must not react to the mouse: presses pass through it to the menu's
    // column, which keeps the menu open. The loop over the children has to come after addWidget,
    // since only then is the content among them.
    PreviewBubbleBox(bool mine, QWidget* content, std::optional<int> width, int maxWidth) : m_mine(mine) {
        setObjectName(QStringLiteral("chatMenuPreview"));
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* col = new QVBoxLayout(this);
        col->setContentsMargins(0, 0, 0, 0);
        col->addWidget(content, 0, mine ? Qt::AlignRight : Qt::AlignLeft);
        for (QWidget* w : findChildren<QWidget*>()) w->setAttribute(Qt::WA_TransparentForMouseEvents);
        const QSize hint = content->sizeHint();
        // A given width is used as it is, with a minimum of 1. Without one the content's hint
        // decides, up to maxWidth: a hint of 520 with a limit of 400 gives 400.
        if (width)
            setFixedWidth(std::max(1, *width));
        else
            setFixedWidth(std::min(maxWidth, std::max(1, hint.width())));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(rect());
        const double big = pxF(18), small = pxF(4);
        // The small corner marks the sender's side: own messages have 4 at the bottom right and 18
        // at the bottom left, others the reverse. The path runs clockwise from the top left, each
        // curve having the square corner as its control point.
        const double br = m_mine ? small : big, bl = m_mine ? big : small;
        QPainterPath path;
        path.moveTo(r.left() + big, r.top());
        path.lineTo(r.right() - big, r.top());
        path.quadTo(r.right(), r.top(), r.right(), r.top() + big);
        path.lineTo(r.right(), r.bottom() - br);
        path.quadTo(r.right(), r.bottom(), r.right() - br, r.bottom());
        path.lineTo(r.left() + bl, r.bottom());
        path.quadTo(r.left(), r.bottom(), r.left(), r.bottom() - bl);
        path.lineTo(r.left(), r.top() + big);
        path.quadTo(r.left(), r.top(), r.left() + big, r.top());
        p.fillPath(path, m_mine ? chat_look::bubbleSent() : chat_look::bubbleReceived());
    }

private:
    bool m_mine;
};

}  // namespace

// Shows the content alone: the quote, the forwarded label and the story strip are left out, and
// the input says that nothing stands above it.
QWidget* buildMessagePreview(const QJsonObject& m, bool mine, std::optional<int> width, const ChatRowContext& context) {
    ChatContentInput in = contentInputOf(m, mine, false, false, context);
    in.previewMode = true;
    const int maxWidth = bubbleMaxWidth(std::max(1, context.paneWidth));
    // The actions start out empty, so the copy has no taps and no voice player. Only the card
    // builder is carried over, as a shared post, plan or diet would otherwise appear as its text.
    ChatContentActions previewActions;
    previewActions.sharedCard = context.actions.sharedCard;
    QWidget* content = buildMessageContent(in, previewActions, width.value_or(maxWidth));
    return new PreviewBubbleBox(mine, content, width, maxWidth);
}

// An input that newly affects how a row looks has to be added here too, or a change of it will go
// unnoticed. An index outside the list gives an empty array.
QByteArray chatRowSignature(const chat_thread::Messages& list, qsizetype index, const ChatRowContext& context) {
    if (index < 0 || index >= list.size()) return {};
    QJsonObject m = list.at(index);
    // These two keys are not read by the row code here, so a change in them alone leaves the
    // signature equal. They are removed from a copy; the list stays as it is.
    m.remove(QStringLiteral("_lk"));
    m.remove(QStringLiteral("_conv_id"));
    // The placement is computed with the same arguments as in buildChatRow. The divider and the
    // run flag can change while the message's own JSON stays the same, so they need marks of their
    // own.
    const chat_thread::Placement place = chat_thread::placementAt(list, index, context.isGroup, context.viewer);
    QByteArray sig = QJsonDocument(m).toJson(QJsonDocument::Compact);
    sig += '|';
    // Each flag has a fixed position: an own message that opens a run under a divider, with
    // nothing saved, in the light look and in Italian, gives "D-FMLI".
    sig += place.showDivider ? 'D' : '-';
    sig += context.savedAttachments.contains(chat_thread::idOf(list.at(index))) ? 'S' : '-';
    sig += place.firstOfRun ? 'F' : '-';
    sig += place.mine ? 'M' : '-';
    sig += ClientColors::isLight() ? 'L' : 'd';
    sig += AppLang::isEnglish() ? 'E' : 'I';
    // The width and the font scale change the layout, the date the divider's label, and the other
    // person's name the author line of a quote. The name is free text and comes last, so a colon
    // in it cannot be taken for a separator.
    sig += QByteArray::number(context.paneWidth) + ':' + QByteArray::number(chatFontScale().value()) + ':' +
           context.today.toString(Qt::ISODate).toLatin1() + ':' + context.otherName.toUtf8();
    return sig;
}
