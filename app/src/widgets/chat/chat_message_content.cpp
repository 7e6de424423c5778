/*
 * Turns one chat message into the widget shown inside its bubble. contentKindOf() picks the kind
 * from the media type, the url and the upload state, and buildMessageContent() picks the inks and
 * hands the message to the builder for that kind. Network pictures go through ChatPicture, which
 * resizes itself when its image arrives, and the columns around it follow. Taps are passed on: the
 * builders copy the callbacks they need, with the url or id, into the widgets. A voice note draws
 * the state of a player it is given and holds no playback state of its own.
 */
#include "widgets/chat/chat_message_content.h"

#include "config/app_colors.h"
#include "config/chat_font_scale.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/window_metrics.h"
#include "icons/icon_library.h"
#include "l10n/app_lang.h"
#include "services/image_cache.h"
#include "utils/chat_texts.h"
#include "utils/emoji_text_style.h"
#include "utils/jumbo_emoji.h"
#include "widgets/app_switch.h"
#include "widgets/chat/chat_jumbo_emoji.h"
#include "widgets/chat_parts.h"
#include "widgets/chat/chat_poll_bubble.h"
#include "widgets/chat/chat_voice_playback.h"
#include "widgets/network_image.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QMouseEvent>
#include <QPointer>

namespace {

// Radii in logical units, clockwise from the top left; roundedPath() scales them. The default of
// all zeros gives a plain rectangle.
struct Corners {
    double tl = 0, tr = 0, br = 0, bl = 0;
};

// Walks clockwise from the top edge. Each corner is one quadratic curve whose control point is the
// corner of the rectangle itself; with a radius of 0 the curve shrinks to a point and the corner
// is square. The radii are not limited to the size of the rectangle, so callers pass ones that
// fit.
QPainterPath roundedPath(const QRectF& r, const Corners& c) {
    QPainterPath path;
    const double tl = pxF(c.tl), tr = pxF(c.tr), br = pxF(c.br), bl = pxF(c.bl);
    path.moveTo(r.left() + tl, r.top());
    path.lineTo(r.right() - tr, r.top());
    path.quadTo(r.right(), r.top(), r.right(), r.top() + tr);
    path.lineTo(r.right(), r.bottom() - br);
    path.quadTo(r.right(), r.bottom(), r.right() - br, r.bottom());
    path.lineTo(r.left() + bl, r.bottom());
    path.quadTo(r.left(), r.bottom(), r.left(), r.bottom() - bl);
    path.lineTo(r.left(), r.top() + tl);
    path.quadTo(r.left(), r.top(), r.left() + tl, r.top());
    return path;
}

// The corners a bubble has on its sender's side (Part of the bubble's shape
// that media reaching its edge must follow).
Corners bubbleCorners(bool mine, bool firstOfRun) {
    // All corners get 18, then one on the sender's side is cut to 4: the top one for the first
    // bubble of a run, the bottom one for the others. An own message that opens a run gives 18, 4,
    // 18, 18.
    Corners c{18, 18, 18, 18};
    if (mine) (firstOfRun ? c.tr : c.br) = 4;
    else (firstOfRun ? c.tl : c.bl) = 4;
    return c;
}

// A picture from the network (or from bytes held in memory): contained in
// a maximum box at its own proportions, or covering a fixed box; a tile
// while it loads and after a failure.
class ChatPicture : public ChatTapBox {
public:
    // How a picture looks in its three states: loading, failed and loaded. The tile values apply
    // until there is an image, while corners, opacity and backdrop apply once there is one.
    struct Look {
        QSize maxSize;         // contain within (logical)
        // A default QSize is invalid, so leaving this unset selects the contain mode with maxSize.
        // Setting it makes maxSize irrelevant and keeps the widget at one size in all three
        // states.
        QSize fixedSize;       // cover this box instead, when valid
        QSize tileSize;        // while loading / failed (logical)
        QColor tileFill;
        double tileRadius = 0;
        bool spinnerWhileLoading = false;
        QString failGlyph = QStringLiteral("image");
        QString loadingGlyph;  // a glyph on the tile while loading
        QColor glyphColor;
        double glyphSize = 22;
        Corners corners;
        double opacity = 1.0;
        QColor backdrop = Qt::transparent;
    };

    // An empty url counts as a failure at once and starts no load. A cached image is taken
    // directly, so a bubble built again for the same url shows its picture without passing through
    // the tile. The spinner must exist before applySize(), which centres it.
    ChatPicture(const QString& url, Look look, QWidget* parent = nullptr) : ChatTapBox({}, parent), m_url(url), m_look(std::move(look)) {
        setObjectName(QStringLiteral("chatPicture"));
        if (m_url.isEmpty()) {
            m_failed = true;
        } else if (std::optional<QImage> cached = NetImage::cache().image(m_url); cached && !cached->isNull()) {
            m_image = *cached;
        } else {
            m_spinner = m_look.spinnerWhileLoading ? new KitSpinner(22, ClientColors::fg(0.4), 2, this) : nullptr;
            load(this, m_url);
        }
        applySize();
    }

    // Replaces whatever the constructor settled on. A picture built with an empty url starts as
    // failed, and a valid image given here clears that; a null image leaves it failed, with the
    // fail glyph on the tile.
    void setLocalImage(const QImage& image) {
        m_image = image;
        m_failed = image.isNull();
        applySize();
    }
    bool isLoaded() const { return !m_image.isNull(); }
    bool hasFailed() const { return m_failed; }
    QString url() const { return m_url; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF r(rect());
        // The clip comes before any drawing, so the tile, the backdrop and the picture are all
        // rounded by the same path. The tile has one radius for its four corners, while a loaded
        // picture follows the corners of the bubble.
        p.setClipPath(roundedPath(r, m_image.isNull() ? Corners{m_look.tileRadius, m_look.tileRadius, m_look.tileRadius,
                                                                m_look.tileRadius}
                                                      : m_look.corners));
        if (m_image.isNull()) {
            p.fillRect(r, m_look.tileFill);
            const QString glyph = m_failed ? m_look.failGlyph : m_look.loadingGlyph;
            // With no loading glyph set the tile stays plain while loading, which leaves room for
            // the spinner in the middle.
            if (!glyph.isEmpty()) {
                const double s = pxF(m_look.glyphSize);
                IconLibrary::paintTinted(p, QRectF(r.center().x() - s / 2, r.center().y() - s / 2, s, s),
                                         IconLibrary::setIconPath(glyph),
                                         m_look.glyphColor.isValid() ? m_look.glyphColor : ClientColors::fg(0.4));
            }
            return;
        }
        // The backdrop is filled at full strength before the opacity is set, so the opacity thins
        // the picture alone. At 0.55 over black the picture looks darkened and the bubble does not
        // show through it.
        if (m_look.backdrop.alpha() > 0) p.fillRect(r, m_look.backdrop);
        p.setOpacity(m_look.opacity);
        if (m_look.fixedSize.isValid()) {
            // Cover: the middle of the picture fills the box.
            const QSizeF img = m_image.size();
            // The larger ratio makes the picture fill the box both ways, and dividing the box by
            // it gives the part of the image to show. For 1600×900 in a 220×160 box the ratios are
            // 0.1375 and about 0.178; the second wins, so a part 1237.5×900 is taken, starting at
            // x 181.25. The source rectangle is in image pixels, hence no division by the device
            // pixel ratio.
            const double scale = std::max(r.width() / img.width(), r.height() / img.height());
            const QSizeF shown(r.width() / scale, r.height() / scale);
            const QRectF source((img.width() - shown.width()) / 2, (img.height() - shown.height()) / 2, shown.width(),
                                shown.height());
            p.drawImage(r, m_image, source);
        } else {
            p.drawImage(r, m_image);
        }
    }
    void resizeEvent(QResizeEvent*) override {
        if (m_spinner) m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
    }

private:
    // Static with a QPointer, since the bubble may be destroyed before the image arrives; the
    // check after co_await must stay ahead of any use of self.
    static QCoro::Task<void> load(QPointer<ChatPicture> self, QString url) {
        const ImageLoadResult result = co_await NetImage::cache().load(url);
        if (!self) co_return;
        QImage image = result.image;
        // Success without an image in the result means looking in the cache; if nothing is there
        // either, the picture counts as failed.
        if (image.isNull() && result.ok) image = NetImage::cache().image(url).value_or(QImage());
        self->m_failed = image.isNull();
        self->m_image = image;
        if (self->m_spinner) {
            self->m_spinner->deleteLater();
            self->m_spinner = nullptr;
        }
        // The size is settled from the new image first, so the repaint draws into the final box.
        // After a failure the tile keeps its size and just changes its glyph.
        self->applySize();
        self->update();
    }

    // Chooses the widget's size: the fixed box if there is one, else the image scaled into
    // maxSize, else the tile. It must run again after every change of m_image, because
    // paintEvent() stretches a contained image over the whole widget and relies on the proportions
    // set here.
    void applySize() {
        QSize size;
        if (m_look.fixedSize.isValid()) {
            size = QSize(px(m_look.fixedSize.width()), px(m_look.fixedSize.height()));
        } else if (!m_image.isNull()) {
            const QSizeF img = QSizeF(m_image.size()) / m_image.devicePixelRatio();
            const double maxW = px(m_look.maxSize.width()), maxH = px(m_look.maxSize.height());
            // pxF(1.0) is the upper limit, so a small image stays at its natural logical size.
            // With a px factor of 1, a 1200×900 image in a 240×320 box gets min(1, 0.2, 0.36) =
            // 0.2 and becomes 240×180.
            const double scale = std::min({pxF(1.0), maxW / img.width(), maxH / img.height()});
            // A very long, thin image could round down to nothing: 10000×10 in a width of 240
            // gives a height of 0.24. The floor of 1 keeps the widget from having an empty side.
            size = QSize(std::max(1, int(img.width() * scale)), std::max(1, int(img.height() * scale)));
        } else {
            size = QSize(px(m_look.tileSize.width()), px(m_look.tileSize.height()));
        }
        // The minimum size is compared too, because the widget can already have the right size by
        // chance without being fixed to it. Skipping the call when both match avoids needless
        // layout passes.
        if (size != this->size() || minimumSize() != size) {
            setFixedSize(size);
            updateGeometry();
        }
        // The size hint is used because a spinner that was just created has not been given its
        // final size yet.
        if (m_spinner) m_spinner->move((size.width() - m_spinner->sizeHint().width()) / 2,
                                       (size.height() - m_spinner->sizeHint().height()) / 2);
    }

    QString m_url;
    Look m_look;
    QImage m_image;
    bool m_failed = false;
    KitSpinner* m_spinner = nullptr;
};

// forceQueued is for uploads in progress: the message is shown as queued and unread whatever its
// own flags say. The timestamp is created without a parent, so the caller must put it in a layout,
// give it a parent or delete it.
ChatTimestamp* timestampFor(const ChatContentInput& in, const QColor& secondary, bool forceQueued = false) {
    const bool queued = forceQueued || in.isQueued;
    return new ChatTimestamp(in.time, in.isMe,
                             ChatTimestamp::stateOf(in.isMe, queued, forceQueued ? false : in.isRead, in.delivered),
                             secondary);
}

// A see-through container, so that the bubble's own fill shows behind the content. It has no
// parent until the caller places it.
QWidget* box(const char* name) {
    auto* w = new QWidget();
    w->setObjectName(QLatin1String(name));
    w->setAttribute(Qt::WA_TranslucentBackground);
    return w;
}

// Margins and spacing are logical and scaled here, so callers must not pass values that went
// through px() already.
QVBoxLayout* columnIn(QWidget* w, double l, double t, double r, double b, double spacing = 0) {
    auto* col = new QVBoxLayout(w);
    col->setContentsMargins(px(l), px(t), px(r), px(b));
    col->setSpacing(px(spacing));
    // Ties the widget to the size hint of its layout. This is how a bubble grows or shrinks when a
    // ChatPicture inside it changes from its tile to the loaded image.
    col->setSizeConstraint(QLayout::SetFixedSize);
    return col;
}

QWidget* circleWithIcon(double diameter, const QColor& fill, const QString& icon, double iconSize,
                        const QColor& iconColor) {
    auto* c = new ChatTapBox();
    c->setFixedSize(px(diameter), px(diameter));
    // Half the diameter as the corner radius turns the square box into a circle.
    c->setFill(fill, diameter / 2);
    auto* l = new QHBoxLayout(c);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new ChatIcon(icon, iconSize, iconColor), 0, Qt::AlignCenter);
    return c;
}

// --- the kinds -----------------------------------------------------------------

QWidget* textContent(const ChatContentInput& in, const QColor& ink, const QColor& secondary, int maxWidth) {
    QWidget* w = box("chatTextContent");
    QVBoxLayout* col = columnIn(w, 12, 8, 12, 8, 3);
    // maxWidth is already scaled, so the two side margins of 12 are taken off as px(24): a limit
    // of 300 leaves 276 for the text at a factor of 1. The floor of 40 keeps the text usable when
    // the limit is tiny.
    auto* text = new ChatPlainText(in.content, chat_look::font(14), ink, std::max(40, maxWidth - px(24)));
    text->setObjectName(QStringLiteral("chatMessageText"));
    col->addWidget(text, 0, Qt::AlignLeft);
    col->addWidget(timestampFor(in, secondary), 0, Qt::AlignRight);
    return w;
}

// Expects a count of 1 to 3, as contentKindOf() ensures. One emoji gets the animated widget at 64;
// two are drawn as text at 48 and three at 40, both multiplied by the chat font scale. The time
// sits on the sender's side, under the emoji.
QWidget* bigEmojiContent(const ChatContentInput& in, int count, const QColor& secondary) {
    QWidget* w = box("chatBigEmoji");
    QVBoxLayout* col = columnIn(w, 4, 2, 4, 2, 2);
    const Qt::Alignment side = in.isMe ? Qt::AlignRight : Qt::AlignLeft;
    const QString emoji = in.content.trimmed();
    if (count == 1) {
        col->addWidget(new AnimatedJumboEmoji(emoji, 64), 0, side);
    } else {
        const double size = count == 2 ? 48 : 40;
        auto* glyphs = new ChatPlainText(emoji, emojiTextStyle(size * chatFontScale().value()), Qt::white, px(360));
        glyphs->setObjectName(QStringLiteral("chatEmojiText"));
        col->addWidget(glyphs, 0, side);
    }
    col->addWidget(timestampFor(in, secondary), 0, side);
    return w;
}

// Takes no actions, so a sticker has no tap of its own. The look leaves its corners at zero, so a
// loaded sticker is not rounded; the radius of 16 belongs to the tile.
QWidget* stickerContent(const ChatContentInput& in, const QColor& secondary) {
    QWidget* w = box("chatSticker");
    QVBoxLayout* col = columnIn(w, 0, 0, 0, 0, 2);
    ChatPicture::Look look;
    look.maxSize = {160, 160};
    look.tileSize = {120, 120};
    look.tileFill = ClientColors::fg(0.04);
    look.tileRadius = 16;
    look.failGlyph = QStringLiteral("image");
    const Qt::Alignment side = in.isMe ? Qt::AlignRight : Qt::AlignLeft;
    col->addWidget(new ChatPicture(in.mediaUrl, look), 0, side);
    col->addWidget(timestampFor(in, secondary), 0, side);
    return w;
}

QWidget* gifContent(const ChatContentInput& in, const ChatContentActions& actions, const QColor& secondary) {
    auto* w = new ChatTapBox();
    w->setObjectName(QStringLiteral("chatGif"));
    QVBoxLayout* col = columnIn(w, 0, 0, 0, 0, 0);
    ChatPicture::Look look;
    look.maxSize = {240, 300};
    look.tileSize = {180, 140};
    look.tileFill = ClientColors::fg(0.05);
    look.spinnerWhileLoading = true;
    const Corners c = bubbleCorners(in.isMe, in.firstOfRun);
    // When the picture touches the top of the bubble its upper corners must follow the bubble's
    // shape, or they would stick out of the curve. The lower ones stay square because the time row
    // comes beneath. If something stands above the picture, no corner needs rounding.
    look.corners = in.flushTop ? Corners{c.tl, c.tr, 0, 0} : Corners{};
    col->addWidget(new ChatPicture(in.mediaUrl, look));
    auto* row = new QHBoxLayout();
    row->setContentsMargins(px(10), px(4), px(10), px(6));
    row->addStretch(1);
    row->addWidget(timestampFor(in, secondary));
    col->addLayout(row);
    if (actions.openImage) {
        const QString url = in.mediaUrl;
        // The callback and the url are copied, since in and actions are references that may be
        // gone by the time of the tap. The second argument carries a prefix of its own for each
        // kind, so the same url gives different strings in a GIF and in a photo bubble.
        auto open = actions.openImage;
        w->setOnTap([open, url] { open(url, QStringLiteral("chat_gif_") + url); });
    }
    return w;
}

// The caption and the time on one line, aligned at the bottom so that the time stands beside the
// last line of a long caption. The width is expected already scaled. An empty or blank caption
// becomes a stretch, which keeps the time at the right edge. The caller sets any margins.
QHBoxLayout* captionRow(const ChatContentInput& in, const QColor& ink, const QColor& secondary, int width) {
    auto* row = new QHBoxLayout();
    row->setSpacing(px(8));
    const QString caption = in.content.trimmed();
    if (!caption.isEmpty()) {
        auto* text = new ChatPlainText(caption, chat_look::font(14.5), ink, std::max(40, width));
        text->setObjectName(QStringLiteral("chatCaption"));
        row->addWidget(text, 1, Qt::AlignBottom | Qt::AlignLeft);
    } else {
        row->addStretch(1);
    }
    row->addWidget(timestampFor(in, secondary), 0, Qt::AlignBottom);
    return row;
}

QWidget* photoContent(const ChatContentInput& in, const ChatContentActions& actions, const QColor& ink,
                      const QColor& secondary) {
    auto* w = new ChatTapBox();
    w->setObjectName(QStringLiteral("chatPhoto"));
    QVBoxLayout* col = columnIn(w, 0, 0, 0, 0, 0);
    ChatPicture::Look look;
    look.maxSize = {240, 320};
    look.tileSize = {200, 150};
    look.tileFill = ClientColors::fg(0.05);
    look.spinnerWhileLoading = true;
    const Corners c = bubbleCorners(in.isMe, in.firstOfRun);
    look.corners = in.flushTop ? Corners{c.tl, c.tr, 0, 0} : Corners{};
    auto* picture = new ChatPicture(in.mediaUrl, look);
    col->addWidget(picture);
    // Of the picture's greatest width of 240, the row's side margins take 20 and 50 are kept for
    // the time, which leaves 170 for the caption.
    QHBoxLayout* row = captionRow(in, ink, secondary, px(240 - 20 - 50));
    row->setContentsMargins(px(10), px(5), px(10), px(6));
    col->addLayout(row);
    if (actions.openImage) {
        const QString url = in.mediaUrl;
        auto open = actions.openImage;
        w->setOnTap([open, url] { open(url, QStringLiteral("chat_image_") + url); });
    }
    return w;
}

QWidget* videoContent(const ChatContentInput& in, const ChatContentActions& actions, const QColor& ink,
                      const QColor& secondary) {
    QWidget* w = box("chatVideo");
    QVBoxLayout* col = columnIn(w, 8, 8, 8, 8, 4);
    ChatPicture::Look look;
    // A fixed box, so the bubble keeps its size when the poster arrives. The veil and everything
    // on it are placed by hand with the same 220 and 160, so these numbers must change together.
    look.fixedSize = {220, 160};
    look.tileSize = {220, 160};
    look.tileFill = Qt::black;
    look.tileRadius = 12;
    look.corners = {12, 12, 12, 12};
    // The same glyph while loading and after a failure, so a video whose poster cannot be had
    // looks like a black tile with a play mark and not like an error.
    look.loadingGlyph = QStringLiteral("play-fill");
    look.failGlyph = QStringLiteral("play-fill");
    look.glyphColor = QColor(255, 255, 255, 230);
    look.glyphSize = 52;
    // The poster is looked for at the video's url with a suffix added. contentKindOf() lets a
    // video through with a non-empty url, so the suffix does not end up standing alone.
    auto* poster = new ChatPicture(in.mediaUrl + QStringLiteral(".thumb.jpg"), look);
    poster->setObjectName(QStringLiteral("chatVideoPoster"));
    // Over the poster: a light veil, the play mark and the length.
    auto* veil = new ChatTapBox({}, poster);
    veil->setFill(QColor(0, 0, 0, 51), 12);
    veil->setGeometry(0, 0, px(220), px(160));
    auto* play = new ChatIcon(QStringLiteral("play-fill"), 52, QColor(255, 255, 255, 242), veil);
    play->move((px(220) - play->width()) / 2, (px(160) - play->height()) / 2);
    // The duration is a JSON value and may be missing or of another type; the video then has no
    // badge.
    if (in.duration.isDouble()) {
        auto* badge = new QLabel(chat_texts::durationText(in.duration), veil);
        badge->setTextFormat(Qt::PlainText);
        badge->setFont(chat_look::font(10));
        badge->setStyleSheet(QStringLiteral("color: white; background: rgba(0,0,0,153); border-radius: %1px; padding: 1px %2px;")
                                 .arg(px(4))
                                 .arg(px(4)));
        // The label has to take its real size before it is placed, since its right and bottom
        // edges are what is fixed. A badge of 30×16 lands at (182, 138), which leaves 8 to the
        // right and 6 below.
        badge->adjustSize();
        badge->move(px(220) - px(8) - badge->width(), px(160) - px(6) - badge->height());
    }
    // The veil covers the whole poster and would take the clicks; letting them through, with those
    // on its children, brings them to the poster, which holds the tap action.
    veil->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (actions.openVideo) {
        const QString url = in.mediaUrl;
        auto open = actions.openVideo;
        poster->setOnTap([open, url] { open(url); });
    }
    col->addWidget(poster);
    // 50 of the poster's 220 are kept for the time. No margins come off here, because the column's
    // margin of 8 lies outside the poster.
    col->addLayout(captionRow(in, ink, secondary, px(220 - 50)));
    return w;
}

QWidget* documentContent(const ChatContentInput& in, const ChatContentActions& actions, const QColor& ink,
                         const QColor& secondary) {
    auto* w = new ChatTapBox();
    w->setObjectName(QStringLiteral("chatDocument"));
    QVBoxLayout* col = columnIn(w, 10, 10, 10, 10, 4);
    // The message text carries the file name, and a translated word stands in when it is empty.
    // The icon is chosen from that name, ignoring case, so "Plan.PDF" gets the PDF glyph and a
    // document without a name gets the text one.
    const QString name = in.content.isEmpty() ? AppLang::t(QStringLiteral("Documento")) : in.content;
    const bool pdf = name.toLower().endsWith(QLatin1String(".pdf"));
    auto* tile = new ChatTapBox();
    tile->setFixedSize(px(40), px(40));
    tile->setFill(colors::withAlpha(AppColors::primary(), 0.15), 10);
    auto* tl = new QHBoxLayout(tile);
    tl->setContentsMargins(0, 0, 0, 0);
    auto* glyph = new ChatIcon(pdf ? QStringLiteral("file-earmark-pdf-fill") : QStringLiteral("file-earmark-text-fill"),
                               22, AppColors::primary());
    glyph->setObjectName(QStringLiteral("chatDocumentGlyph"));
    tl->addWidget(glyph, 0, Qt::AlignCenter);
    // The tile is a tap box too; without this it would stand between the pointer and the document
    // box, whose action should answer over the icon as well.
    tile->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(px(2));
    auto* title = new ChatPlainText(name, chat_look::font(14, 500), ink, px(180));
    title->setObjectName(QStringLiteral("chatDocumentName"));
    title->setMaxLines(2);
    texts->addWidget(title);
    // The size line is left out both when the size is unknown and when it is zero or negative.
    if (in.fileSize && *in.fileSize > 0) {
        auto* size = new ChatPlainText(chat_texts::fileSizeText(*in.fileSize), chat_look::font(11), secondary, px(180));
        size->setObjectName(QStringLiteral("chatDocumentSize"));
        texts->addWidget(size);
    }
    auto* top = new QHBoxLayout();
    top->setSpacing(px(10));
    top->addWidget(tile, 0, Qt::AlignTop);
    top->addLayout(texts, 1);
    col->addLayout(top);
    col->addWidget(timestampFor(in, secondary), 0, Qt::AlignRight);
    w->setMinimumWidth(px(200));
    if (actions.openDocument) {
        const QString url = in.mediaUrl;
        auto open = actions.openDocument;
        w->setOnTap([open, url] { open(url); });
    }
    return w;
}

QWidget* contactContent(const ChatContentInput& in, const ChatContentActions& actions, const QColor& ink,
                        const QColor& secondary) {
    auto* w = new ChatTapBox();
    w->setObjectName(QStringLiteral("chatContact"));
    QVBoxLayout* col = columnIn(w, 10, 10, 10, 10, 4);
    QWidget* circle = circleWithIcon(40, colors::withAlpha(AppColors::primary(), 0.15), QStringLiteral("person-vcard"), 22,
                                     AppColors::primary());
    // As with the document tile, clicks on the circle must reach the contact box around it.
    circle->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(px(2));
    const QString name = in.content.isEmpty() ? AppLang::t(QStringLiteral("Contatto")) : in.content;
    auto* title = new ChatPlainText(name, chat_look::font(14.5, 600), ink, px(170));
    title->setObjectName(QStringLiteral("chatContactName"));
    title->setMaxLines(1);
    texts->addWidget(title);
    texts->addWidget(new ChatPlainText(AppLang::t(QStringLiteral("Contatto · tocca per vedere il profilo")),
                                       chat_look::font(11), secondary, px(170)));
    auto* top = new QHBoxLayout();
    top->setSpacing(px(10));
    top->addWidget(circle, 0, Qt::AlignTop);
    top->addLayout(texts, 1);
    col->addLayout(top);
    col->addWidget(timestampFor(in, secondary), 0, Qt::AlignRight);
    w->setMinimumWidth(px(200));
    if (actions.openContact) {
        const QString userId = in.mediaUrl.mid(13);  // after "kalvo://user/"
        auto open = actions.openContact;
        w->setOnTap([open, userId] { open(userId); });
    }
    return w;
}

// A voice note: the play or pause circle, the progress bar and the time
// played (or the note's length), drawn from the conversation's player.
class VoiceTile : public ChatTapBox {
public:
    VoiceTile(const ChatContentInput& in, ChatVoicePlayback* voice, const QColor& ink, const QColor& secondary)
        : m_url(in.mediaUrl), m_voice(voice), m_mine(in.isMe), m_ink(ink), m_secondary(secondary) {
        setObjectName(QStringLiteral("chatVoice"));
        setAttribute(Qt::WA_TranslucentBackground);
        // Seconds from the message become whole milliseconds, so 12.4 gives 12400 and a negative
        // length gives 0. -1 marks an unknown length, which label() must tell apart from a note of
        // zero length.
        m_storedMs = in.duration.isDouble() ? qint64(std::llround(std::max(0.0, in.duration.toDouble()) * 1000)) : -1;
        m_timestamp = timestampFor(in, secondary);
        m_timestamp->setParent(this);
        const QSize ts = m_timestamp->sizeHint();
        // There is no layout: from the left come a margin of 12, the circle of 32, a gap of 8, the
        // bar of 150 and a margin of 12, 214 in all at a factor of 1. The height fits the taller
        // of the circle and the bar with the time below it. paintEvent() repeats these numbers, so
        // both have to change together.
        setFixedSize(px(12) + px(32) + px(8) + px(150) + px(12), px(10) + std::max(px(32), px(3) + px(4) + ts.height()) + px(10));
        // The right edge of the timestamp lines up with the end of the bar, and its top lies 4
        // below the bar.
        m_timestamp->setGeometry(px(12) + px(32) + px(8) + px(150) - ts.width(), px(10) + px(3) + px(4), ts.width(), ts.height());
        // The player signals any change of its state, and the tile answers by repainting; nothing
        // is stored here. With this as the context object, the connection ends when the tile is
        // destroyed.
        if (m_voice) connect(m_voice, &ChatVoicePlayback::changed, this, [this] { update(); });
    }
    // The conversation shares one player, and the url tells whether it is on this note. m_voice is
    // a QPointer, so if the player is missing or has been destroyed the tile simply shows as
    // stopped.
    bool isCurrent() const { return m_voice && m_voice->isCurrent(m_url); }
    bool isPlaying() const { return isCurrent() && m_voice->isPlaying(); }
    double progress() const {
        const qint64 total = totalMs();
        // The test for a total below 1 also prevents a division by zero when neither the player
        // nor the message knows the length.
        if (!isCurrent() || total < 1) return 0;
        // 3000 ms of 12000 give 0.25, a fill 37.5 wide on the bar of 150. The clamp covers a
        // position that runs past a stored length that is too short.
        return std::clamp(double(m_voice->positionMs()) / double(total), 0.0, 1.0);
    }
    QString label() const {
        // The integer division drops the milliseconds, so the time steps in whole seconds: 3999 ms
        // still shows as 3.
        if (isCurrent()) return chat_texts::durationText(QJsonValue(double(m_voice->positionMs() / 1000)));
        if (m_storedMs < 0) return QStringLiteral("0:00");
        return chat_texts::durationText(QJsonValue(double(m_storedMs) / 1000.0));
    }

protected:
    qint64 totalMs() const {
        // The length reported by the player wins as soon as it has one; until then the length
        // stored with the message is used, with unknown counted as 0.
        if (isCurrent() && m_voice->durationMs() >= 1) return m_voice->durationMs();
        return std::max<qint64>(0, m_storedMs);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The circle is centred on the height of the tile, while the bar and the times hang from
        // its top margin.
        const QRectF circle(px(12), (height() - px(32)) / 2.0, px(32), px(32));
        p.setPen(Qt::NoPen);
        p.setBrush(m_mine ? QColor(0, 0, 0, 38) : ClientColors::fg(0.15));
        p.drawEllipse(circle);
        const double g = pxF(18);
        IconLibrary::paintTinted(p, QRectF(circle.center().x() - g / 2, circle.center().y() - g / 2, g, g),
                                 IconLibrary::setIconPath(isPlaying() ? QStringLiteral("pause-fill") : QStringLiteral("play-fill")),
                                 m_ink);
        const double x = circle.right() + pxF(8);
        const QRectF track(x, px(10), pxF(150), pxF(3));
        QPainterPath back;
        back.addRoundedRect(track, pxF(2), pxF(2));
        p.fillPath(back, m_mine ? QColor(0, 0, 0, 51) : ClientColors::fg(0.2));
        const double done = progress();
        // At zero the fill is skipped, so a note that has not been played shows the bare track.
        if (done > 0) {
            QPainterPath fill;
            fill.addRoundedRect(QRectF(track.left(), track.top(), track.width() * done, track.height()), pxF(2), pxF(2));
            p.fillPath(fill, m_ink);
        }
        p.setFont(chat_look::font(10));
        p.setPen(m_secondary);
        // The text takes its vertical place from the timestamp widget, so both times share one
        // line under the bar: this one at the left, the timestamp at the right.
        p.drawText(QRectF(x, m_timestamp->y(), pxF(80), m_timestamp->height()), Qt::AlignLeft | Qt::AlignVCenter, label());
    }

private:
    QString m_url;
    QPointer<ChatVoicePlayback> m_voice;
    bool m_mine;
    QColor m_ink, m_secondary;
    qint64 m_storedMs = -1;
    ChatTimestamp* m_timestamp = nullptr;
};

QWidget* voiceContent(const ChatContentInput& in, const ChatContentActions& actions, const QColor& ink,
                      const QColor& secondary) {
    auto* w = new VoiceTile(in, actions.voice, ink, secondary);
    // A voice message reaches this point even without a url, since contentKindOf() does not ask
    // for one. The tile is still drawn, but it gets neither a tap nor the hand cursor.
    if (actions.toggleVoice && !in.mediaUrl.isEmpty()) {
        const QString url = in.mediaUrl;
        auto toggle = actions.toggleVoice;
        w->setOnTap([toggle, url] { toggle(url); });
        w->setCursor(Qt::PointingHandCursor);
    }
    return w;
}

QString voiceOrDocGlyph(const QString& mediaType) {
    return mediaType == QLatin1String("voice") ? QStringLiteral("mic-fill") : QStringLiteral("file-earmark-text-fill");
}

// Under a failed upload: "Invio non riuscito" and the "Riprova" pill.
QWidget* uploadFailedRow(const ChatContentInput& in, const ChatContentActions& actions, const QColor& ink) {
    auto* w = new QWidget();
    w->setObjectName(QStringLiteral("chatUploadFailed"));
    w->setAttribute(Qt::WA_TranslucentBackground);
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(px(10), px(2), px(10), px(8));
    row->setSpacing(px(8));
    // On the own bubble's accent the danger red would not read: the bubble's ink says it.
    const QColor warn = in.isMe ? ink : QColor::fromRgb(0xEF4444);
    row->addWidget(new ChatIcon(QStringLiteral("exclamation-circle-fill"), 14, warn), 0, Qt::AlignVCenter);
    auto* text = new ChatPlainText(AppLang::t(QStringLiteral("Invio non riuscito")), chat_look::font(12, 600), warn, px(140));
    row->addWidget(text, 0, Qt::AlignVCenter);
    row->addStretch(1);
    // The retry call finds its message by id, so without an id, or without a callback, just the
    // notice is shown.
    if (actions.retryUpload && !in.id.isEmpty()) {
        auto* retry = new ChatTapBox();
        retry->setObjectName(QStringLiteral("chatUploadRetry"));
        retry->setFill(colors::withAlpha(ink, 0.14), 12);
        retry->setCursor(Qt::PointingHandCursor);
        auto* r = new QHBoxLayout(retry);
        r->setContentsMargins(px(10), px(4), px(10), px(4));
        r->setSpacing(px(4));
        r->addWidget(new ChatIcon(QStringLiteral("arrow-clockwise"), 13, ink));
        r->addWidget(new ChatPlainText(AppLang::t(QStringLiteral("Riprova")), chat_look::font(12, 600), ink, px(100)));
        const QString id = in.id;
        auto again = actions.retryUpload;
        retry->setOnTap([again, id] { again(id); });
        row->addWidget(retry, 0, Qt::AlignVCenter);
    }
    return w;
}

// Stands in for media that has no url yet, in one of two shapes: a compact row for voice notes and
// documents, and the dimmed local picture for images and videos. Each has a waiting form with a
// spinner and a queued time, and a failed form with uploadFailedRow() in place of both.
QWidget* uploadPlaceholder(const ChatContentInput& in, const ChatContentActions& actions, const QColor& ink,
                           const QColor& secondary) {
    const bool fileLike = in.mediaType == QLatin1String("voice") || in.mediaType == QLatin1String("document");
    if (fileLike) {
        QWidget* w = box("chatUploading");
        QVBoxLayout* col = columnIn(w, 12, 10, 12, 10, 4);
        auto* top = new QHBoxLayout();
        top->setSpacing(px(10));
        auto* spinBox = new QWidget();
        spinBox->setFixedSize(px(34), px(34));
        auto* sl = new QHBoxLayout(spinBox);
        sl->setContentsMargins(0, 0, 0, 0);
        if (in.uploadFailed)
            sl->addWidget(new ChatIcon(voiceOrDocGlyph(in.mediaType), 22, colors::withAlpha(ink, 0.8)), 0, Qt::AlignCenter);
        else
            sl->addWidget(new KitSpinner(20, colors::withAlpha(ink, 0.8), 2), 0, Qt::AlignCenter);
        top->addWidget(spinBox);
        auto* texts = new QVBoxLayout();
        texts->setSpacing(px(2));
        const bool voice = in.mediaType == QLatin1String("voice");
        const QString title = voice ? AppLang::t(QStringLiteral("Messaggio vocale"))
                                    : (in.content.isEmpty() ? AppLang::t(QStringLiteral("Documento")) : in.content);
        auto* t = new ChatPlainText(title, chat_look::font(13.5, 600), ink, px(190));
        t->setMaxLines(1);
        texts->addWidget(t);
        // A voice note with a known length shows it in either state. Otherwise a failed upload
        // gets no subtitle, as the row below tells of the failure, and a running one says that it
        // is being sent.
        const QString subtitle = voice && in.duration.isDouble() ? chat_texts::durationText(in.duration)
                                 : in.uploadFailed                     ? QString()
                                                                       : AppLang::t(QStringLiteral("Invio in corso…"));
        if (!subtitle.isEmpty()) texts->addWidget(new ChatPlainText(subtitle, chat_look::font(11), secondary, px(190)));
        top->addLayout(texts, 1);
        col->addLayout(top);
        if (in.uploadFailed)
            col->addWidget(uploadFailedRow(in, actions, ink));
        else
            col->addWidget(timestampFor(in, secondary, true), 0, Qt::AlignRight);
        w->setMinimumWidth(px(200));
        w->setMaximumWidth(px(260));
        return w;
    }
    QWidget* w = box("chatUploading");
    QVBoxLayout* col = columnIn(w, 0, 0, 0, 0, 0);
    ChatPicture::Look look;
    look.maxSize = {240, 320};
    look.tileSize = {200, 150};
    look.tileFill = ClientColors::fg(0.08);
    look.loadingGlyph = QStringLiteral("cloud-arrow-up");
    look.failGlyph = QStringLiteral("cloud-arrow-up");
    look.glyphSize = 32;
    look.opacity = 0.55;
    look.backdrop = Qt::black;
    look.corners = bubbleCorners(in.isMe, false);
    // With an empty url nothing is fetched and the picture starts as failed, which is why both
    // glyphs are the same cloud: without a local image the tile shows it.
    auto* picture = new ChatPicture(QString(), look);
    // A ready preview is preferred to decoding the bytes. Bytes that cannot be decoded give a null
    // image, and the cloud tile stays.
    if (!in.localPreview.isNull())
        picture->setLocalImage(in.localPreview);
    else if (!in.localBytes.isEmpty())
        picture->setLocalImage(QImage::fromData(in.localBytes));
    if (!in.uploadFailed) {
        // Made after the local image is set, because its place is worked out from the picture's
        // final size. It is a separate child and not the spinner ChatPicture manages, which exists
        // for network loads.
        auto* spinner = new KitSpinner(26, QColor(255, 255, 255, 230), 2.2, picture);
        spinner->adjustSize();
        spinner->move((picture->width() - spinner->width()) / 2, (picture->height() - spinner->height()) / 2);
    }
    col->addWidget(picture);
    auto* row = new QHBoxLayout();
    row->setContentsMargins(px(10), px(5), px(10), px(6));
    row->setSpacing(px(8));
    // The row is 220 wide inside its margins. A failed upload has no time in it, so the caption
    // may use all of that; otherwise 60 are kept for the time.
    if (!in.content.isEmpty())
        row->addWidget(new ChatPlainText(in.content, chat_look::font(14), ink, px(in.uploadFailed ? 220 : 160)), 1,
                       Qt::AlignLeft | Qt::AlignVCenter);
    else
        row->addStretch(1);
    if (!in.uploadFailed) row->addWidget(timestampFor(in, secondary, true));
    col->addLayout(row);
    if (in.uploadFailed) col->addWidget(uploadFailedRow(in, actions, ink));
    return w;
}

// in.poll is read without a check here, so it must be set; contentKindOf() returns the poll kind
// just when it is.
QWidget* pollContent(const ChatContentInput& in, const ChatContentActions& actions, const QColor& ink,
                     const QColor& secondary, int maxWidth) {
    const chat_polls::PollView view = chat_polls::pollViewOf(*in.poll, in.viewerId);
    // Stays empty unless voting is possible and a callback was given, and the block receives it
    // empty in that case. When set, it ties the message id to the vote, so the block has to know
    // nothing but the option.
    std::function<void(qint64)> onVote;
    if (pollCanVote(in) && actions.votePoll) {
        const QString id = in.id;
        auto vote = actions.votePoll;
        onVote = [vote, id](qint64 optionId) { vote(id, optionId); };
    }
    // On the own bubble (the accent) the glyph, the own marks and the bars take the bubble's ink.
    const QColor mark = in.isMe ? ink : AppColors::primary();
    return new ChatPollBlock(view, ink, secondary, mark, maxWidth, timestampFor(in, secondary), onVote);
}

}  // namespace

// A vote is sent with the message id, so the message must have one that is not a temporary
// "pending-" id. Queued messages and previews cannot be voted on either.
bool pollCanVote(const ChatContentInput& in) {
    return !in.id.isEmpty() && !in.id.startsWith(QLatin1String("pending-")) && !in.isQueued && !in.previewMode;
}

// The order of the tests matters, since the first match wins. A type whose url is missing or has
// the wrong prefix falls through to text: an image with no url that is neither queued nor failed
// shows its content as plain text.
ChatContentKind contentKindOf(const ChatContentInput& in) {
    const QString& t = in.mediaType;
    const QString& url = in.mediaUrl;
    const bool hasUrl = !url.isEmpty();
    // Comes first because a queued voice note would otherwise match the voice test below, which
    // does not look at the url. Once a url is there, a message gets its normal kind even if it is
    // still queued.
    if ((in.isQueued || in.uploadFailed) && !hasUrl && !in.poll &&
        (t == QLatin1String("image") || t == QLatin1String("video") || t == QLatin1String("voice") ||
         t == QLatin1String("document")))
        return ChatContentKind::uploadPlaceholder;
    if (t == QLatin1String("sticker") && hasUrl) return ChatContentKind::sticker;
    if (t == QLatin1String("gif") && hasUrl) return ChatContentKind::gif;
    if (t == QLatin1String("image") && hasUrl) return ChatContentKind::photo;
    if (t == QLatin1String("video") && hasUrl) return ChatContentKind::video;
    if (t == QLatin1String("document") && hasUrl) return ChatContentKind::document;
    // For links the type alone is not enough: the prefix must match as well, because the builders
    // read the url by its shape, as contactContent() does.
    if (t == QLatin1String("contact") && url.startsWith(QLatin1String("kalvo://user/"))) return ChatContentKind::contact;
    if (t == QLatin1String("post") && url.startsWith(QLatin1String("kalvo://post/"))) return ChatContentKind::postCard;
    if ((t == QLatin1String("workout") && url.startsWith(QLatin1String("kalvo://workout/"))) ||
        (t == QLatin1String("split") && url.startsWith(QLatin1String("kalvo://split/"))))
        return ChatContentKind::planCard;
    if (t == QLatin1String("diet") && url.startsWith(QLatin1String("kalvo://diet/"))) return ChatContentKind::dietCard;
    if (t == QLatin1String("poll") && in.poll) return ChatContentKind::poll;
    if (t == QLatin1String("voice")) return ChatContentKind::voice;
    // Only untyped messages can become big emoji. A count of 1, 2 or 3 qualifies, while any other
    // count stays ordinary text at the usual size.
    if (t.isEmpty()) {
        const int n = jumboEmojiCount(in.content);
        if (n >= 1 && n <= 3) return ChatContentKind::bigEmoji;
    }
    return ChatContentKind::text;
}

// The builders in this namespace create their widget without a parent, so the caller must place
// the result or delete it. maxWidth is scaled already and matters for text and polls; the other
// kinds have widths of their own.
QWidget* buildMessageContent(const ChatContentInput& in, const ChatContentActions& actions, int maxWidth) {
    const QColor ink = chat_look::textOn(in.isMe);
    const QColor secondary = chat_look::secondaryOn(in.isMe);
    switch (contentKindOf(in)) {
    case ChatContentKind::uploadPlaceholder: return uploadPlaceholder(in, actions, ink, secondary);
    case ChatContentKind::sticker: return stickerContent(in, secondary);
    case ChatContentKind::gif: return gifContent(in, actions, secondary);
    case ChatContentKind::photo: return photoContent(in, actions, ink, secondary);
    case ChatContentKind::video: return videoContent(in, actions, ink, secondary);
    case ChatContentKind::document: return documentContent(in, actions, ink, secondary);
    case ChatContentKind::contact: return contactContent(in, actions, ink, secondary);
    case ChatContentKind::voice: return voiceContent(in, actions, ink, secondary);
    case ChatContentKind::bigEmoji: return bigEmojiContent(in, jumboEmojiCount(in.content), secondary);
    case ChatContentKind::poll: return pollContent(in, actions, ink, secondary, maxWidth);
    case ChatContentKind::postCard:
    case ChatContentKind::planCard:
    case ChatContentKind::dietCard:
        // Shared cards are built outside, by the callback. The timestamp is handed over with the
        // call and belongs to the card once one is returned. If the callback returns null it must
        // have left the timestamp alone, since it is deleted here.
        if (actions.sharedCard) {
            ChatTimestamp* meta = timestampFor(in, secondary);
            if (QWidget* card = actions.sharedCard(in, meta)) return card;
            delete meta;
        }
        break;
    case ChatContentKind::text: break;
    }
    // Reached by plain text and also by shared cards that have no callback or were declined, so
    // such a message still shows its content.
    return textContent(in, ink, secondary, maxWidth);
}

// Gives other code a cover picture without exposing ChatPicture. The tile and the picture get the
// same size and radius, so nothing around them moves when the image arrives. No spinner or loading
// glyph is set: the tile is plain while loading and shows failGlyph after a failure or for an
// empty url.
QWidget* chatCoverPicture(const QString& url, QSize logicalSize, double radius, const QColor& tileFill,
                          const QString& failGlyph, const QColor& glyphColor, double glyphSize) {
    ChatPicture::Look look;
    look.fixedSize = logicalSize;
    look.tileSize = logicalSize;
    look.tileFill = tileFill;
    look.tileRadius = radius;
    look.corners = Corners{radius, radius, radius, radius};
    look.failGlyph = failGlyph;
    look.glyphColor = glyphColor;
    look.glyphSize = glyphSize;
    return new ChatPicture(url, look);
}
