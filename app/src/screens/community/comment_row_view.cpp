/*
 * Draws one comment of a thread, top-level or reply, as a single widget: text, age, actions and
 * links are painted by hand, and only the picture and the media are child widgets. The constructor
 * turns the comment's JSON into ready strings, link spans and one text form: jumbo emoji, text
 * with colour emoji, or shaped text. geometryAt() lays all of it out for a width and caches the
 * result; painting, hit testing, size hints and child placement read that same layout, so what is
 * clicked matches what is drawn. Mouse events go through hitAt(), and a press and release on the
 * same kind of target run the matching callback or open the link.
 */
#include "screens/community/comment_row_view.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "icons/icon_library.h"
#include "l10n/app_lang.h"
#include "models/community_posts.h"
#include "models/community_rules.h"
#include "models/post_comments.h"
#include "utils/emoji_image_cache.h"
#include "utils/emoji_text.h"
#include "utils/emoji_text_style.h"
#include "utils/server_time.h"
#include "widgets/app_anim.h"
#include "widgets/community/comment_body.h"
#include "widgets/layout.h"
#include "widgets/network_image.h"
#include "widgets/shaped_text.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QRegion>
#include <algorithm>
#include <cmath>

namespace {

using L1 = QLatin1StringView;

// Logical sizes of the row.
constexpr double kRowAvatar = 32;
constexpr double kRowAvatarGap = 10;
constexpr double kRowReplyIndent = 34;
constexpr double kRowMore = 28;
// Taken off every side of the 28 click square when the icon is painted, which leaves an icon of 28
// - 2 × 7 = 14.
constexpr double kRowMoreInset = 7;
constexpr double kRowActionLine = 26;
constexpr double kRowHeart = 18;

struct CommentRowFonts {
    QFont name, age, text, action, initial;
};

// Shared by measuring and painting, so text is drawn with the very fonts its areas were computed
// from.
const CommentRowFonts& commentRowFonts() {
    // The fonts follow the UI scale: asked again when it changed.
    static CommentRowFonts fonts;
    // No real scale equals -1, so the first call fills the fonts.
    static double scale = -1;
    if (scale != pxF(1.0)) {
        scale = pxF(1.0);
        fonts.name = ui::TextStyle::of(13, 800).font();
        fonts.age = ui::TextStyle::of(11.5, 500).font();
        fonts.text = ui::TextStyle::of(14, 400).font();
        fonts.action = ui::TextStyle::of(12, 700).font();
        fonts.initial = ui::TextStyle::of(kRowAvatar / 2 * 0.8, 800).font();
    }
    return fonts;
}

// The height of a line of text with colour emoji: the text's, or the
// emoji pictures' when they are taller.
double commentRowEmojiLineHeight(const QString& line, const QFont& font, double textHeight) {
    // Without a GUI application there is no screen ratio to ask for, and 1.0 is used.
    const double ratio = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? qGuiApp->devicePixelRatio() : 1.0;
    double height = textHeight;
    const int size = emoji_text::emojiPixelSize(font);
    for (const emoji_text::Run& run : emoji_text::runs(line)) {
        if (!run.emoji) continue;
        // The glyph is looked up by its own piece of the line, since a run is given as a start and
        // a length within it.
        const emoji_images::Glyph glyph = emoji_images::glyph(line.mid(run.start, run.length), size, ratio);
        height = std::max(height, glyph.ascent + glyph.descent);
    }
    return height;
}

}  // namespace

// The row's layout for one width, in scaled widget coordinates. Areas that don't apply stay null
// rectangles, such as toggle without a replies label. lineTops and lineHeights run parallel to
// whichever line list is filled, lines or emojiLines, so code that walks the lines by index works
// for both text forms.
struct CommentRowView::Geometry {
    int width = -1;
    int height = 0;
    QRectF avatar, name, age, media, jumbo, reply, like, more, toggle;
    QString shownName;
    double textX = 0;
    double textWidth = 0;
    double textTop = 0;
    ShapedText::Lines lines;   // the shaped text's lines
    QStringList emojiLines;    // or those of a text with colour emoji,
    QList<int> emojiStarts;    // each beginning there in the text
    QList<double> lineTops;
    QList<double> lineHeights;
};

// Fills the text members in steps and returns early once the form is known: empty text leaves
// none, jumbo sets only m_jumboText, colour emoji sets m_content and the flag, and the rest builds
// m_text. The other methods test these members to choose their branch, so a new form must keep
// them exclusive.
CommentRowView::CommentRowView(core::ProviderContainer& container, const QJsonObject& comment, const QByteArray& localImage,
                               bool isReply, int replyCount, bool expanded, Actions actions, QWidget* parent)
    : QWidget(parent), m_container(container), m_comment(comment), m_actions(std::move(actions)), m_isReply(isReply) {
    setObjectName(QStringLiteral("commentRow"));
    setProperty("commentId", posts::postId(comment));
    // Move events are needed with no button held, for the hand cursor and the tooltip.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    QSizePolicy policy = sizePolicy();
    // Lets a layout ask heightForWidth(), as the text wraps and the row's height depends on its
    // width.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    m_name = posts::text(comment, L1("author_username"));
    m_initial = m_name.isEmpty() ? QStringLiteral("?") : m_name.left(1).toUpper();
    m_age = relativeTimeLabel(posts::text(comment, L1("created_at")));
    m_replyText = AppLang::t(QStringLiteral("Rispondi"));
    m_liked = posts::flag(comment, L1("is_liked_by_me"));
    m_likes = posts::count(comment, L1("like_count"));
    // A reply never gets the toggle, whatever its count; the empty label then keeps it out of
    // layout, hit testing and painting.
    if (replyCount > 0 && !isReply) m_toggleText = comments::repliesToggleLabel(replyCount, expanded);

    const QString picture = posts::text(comment, L1("author_profile_picture"));
    if (!picture.isEmpty()) {
        auto* avatar = new NetAvatar(picture, kRowAvatar / 2, NetImageSize::avatarSm, std::nullopt, nullptr, QString(), this);
        avatar->setObjectName(QStringLiteral("authorAvatar"));
        // Clicks on the picture must reach the row, where hitAt() treats the avatar as part of the
        // author area.
        avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
        avatar->setFixedSize(px(kRowAvatar), px(kRowAvatar));
        m_avatar = avatar;
    }
    m_media = CommentBody::makeMediaView(container, comment, localImage, this);
    // Gives the media a real size at once, which the layout falls back on when its size hint is
    // invalid.
    if (m_media) m_media->adjustSize();

    const QString text = posts::text(comment, L1("content"));
    if (text.isEmpty()) return;
    m_jumbo = CommentBody::jumboSizeOf(comment, !localImage.isEmpty());
    if (m_jumbo > 0) {
        m_jumboText = text.trimmed();
        return;
    }
    m_content = text;
    // The links: the tokens follow one another through the whole text.
    int at = 0;
    // Spans are half-open character offsets into the whole text. A plain token of 5 characters
    // followed by a mention of 5 gives the span 5 to 10, with "mention:" and the token's value as
    // its target.
    for (const community_rules::TextToken& token : community_rules::tokenizePostText(text)) {
        if (token.kind != community_rules::TextToken::Kind::plain) {
            const QString target = (token.kind == community_rules::TextToken::Kind::mention ? QStringLiteral("mention:")
                                                                                          : QStringLiteral("tag:")) +
                                   token.value;
            m_links.append({at, at + int(token.text.size()), target});
        }
        at += int(token.text.size());
    }
    // If the tokens don't add up to the text's length, the offsets would colour and open the wrong
    // characters, so the comment is shown with no links at all.
    if (at != text.size()) m_links.clear();
    if (!m_links.isEmpty()) m_mentions = posts::mentionsOf(comment);
    m_emojiText = emoji_text::hasColourEmoji(text);
    if (m_emojiText) return;
    QString shaped = text;
    // One character replaces one character, so the link offsets taken from the original text still
    // hold in the shaped one.
    shaped.replace(QLatin1Char('\n'), QChar::LineSeparator);
    m_text = std::make_unique<ShapedText>(shaped, commentRowFonts().text);
}

// Defined here, where Geometry is a complete type, as the owning pointer needs that to delete it.
CommentRowView::~CommentRowView() = default;

// Computes the layout from top to bottom, with y as the running edge, or returns the cached one
// when the width is the same. The cache is keyed by width alone: any other change that moves
// things must reset m_geometry first, as event() does. The returned reference lasts until the
// layout is next rebuilt or reset.
const CommentRowView::Geometry& CommentRowView::geometryAt(int width) const {
    if (m_geometry && m_geometry->width == width) return *m_geometry;
    auto g = std::make_unique<Geometry>();
    g->width = width;
    const CommentRowFonts& fonts = commentRowFonts();
    const double left = pxF(m_isReply ? kRowReplyIndent : 0);
    const double top = pxF(m_isReply ? 4 : 10);
    const double avatar = pxF(kRowAvatar);
    g->avatar = QRectF(left, top, avatar, avatar);
    g->more = QRectF(width - pxF(kRowMore), top, pxF(kRowMore), pxF(kRowMore));
    g->textX = left + avatar + pxF(kRowAvatarGap);
    // At scale 1 and a width of 568, a top-level row has its text at 0 + 32 + 10 = 42 and the more
    // button at 540, so the text gets 540 - 4 - 42 = 494; a reply, indented by 34, gets 460. The
    // floor of 40 keeps wrapping possible in a very narrow row.
    g->textWidth = std::max(pxF(40), g->more.left() - pxF(4) - g->textX);

    // Name and age on one line.
    const QFontMetricsF nameMetrics(fonts.name);
    const QFontMetricsF ageMetrics(fonts.age);
    const double ageWidth = ageMetrics.horizontalAdvance(m_age);
    const double lineHeight = std::max(nameMetrics.height(), ageMetrics.height());
    // The age keeps its full width and the name gives way: with 494 for the line and an age of 50,
    // the name is elided at 494 - 50 - 6 = 438.
    g->shownName = nameMetrics.elidedText(m_name, Qt::ElideRight, std::max(0.0, g->textWidth - ageWidth - pxF(6)));
    const double nameWidth = nameMetrics.horizontalAdvance(g->shownName);
    g->name = QRectF(g->textX, top, nameWidth, lineHeight);
    g->age = QRectF(g->textX + nameWidth + pxF(6), top, ageWidth, lineHeight);
    double y = top + lineHeight + pxF(2);

    if (m_media) {
        y += pxF(4);
        const QSize size = m_media->sizeHint().isValid() ? m_media->sizeHint().expandedTo(m_media->minimumSize()) : m_media->size();
        // Media wider than the text column is cut to its width, while the height stays as asked.
        g->media = QRectF(g->textX, y, std::min<double>(size.width(), g->textWidth), size.height());
        y += size.height() + pxF(4);
    }
    if (m_jumbo > 0) {
        // The pictures are px(m_jumbo) pixels: the font of that many pixels, not scaled again.
        const QFont big = emojiFontOfPixels(px(m_jumbo));
        const double height = commentRowEmojiLineHeight(m_jumboText, big, QFontMetricsF(big).height());
        g->jumbo = QRectF(g->textX, y, std::min(emoji_text::advance(m_jumboText, big) + pxF(2), g->textWidth), height);
        y += g->jumbo.height();
    } else if (m_emojiText) {
        g->textTop = y;
        // Rounded down, so that a wrapped line can't be wider than the column.
        const emoji_text::Wrapped wrapped = emoji_text::wrap(m_content, fonts.text, int(std::floor(g->textWidth)), 0);
        g->emojiLines = wrapped.lines;
        g->emojiStarts = wrapped.starts;
        const double textHeight = QFontMetricsF(fonts.text).height();
        for (const QString& line : g->emojiLines) {
            const double h = commentRowEmojiLineHeight(line, fonts.text, textHeight);
            g->lineTops.append(y);
            g->lineHeights.append(h);
            y += h;
        }
    } else if (m_text) {
        g->textTop = y;
        g->lines = m_text->linesAt(g->textWidth);
        const QFontMetricsF textMetrics(fonts.text);
        for (const ShapedText::Line& line : g->lines.lines) {
            // A line is at least as tall as the font's normal height, so a line with little or
            // nothing on it still takes its space.
            const double h = std::max(line.ascent + line.descent, textMetrics.height());
            g->lineTops.append(y);
            g->lineHeights.append(h);
            y += h;
        }
    }
    y += pxF(4);

    // "Rispondi", then the like with its count.
    const QFontMetricsF actionMetrics(fonts.action);
    const double actionHeight = pxF(kRowActionLine);
    g->reply = QRectF(g->textX, y, actionMetrics.horizontalAdvance(m_replyText), actionHeight);
    const double countWidth = m_likes > 0 ? actionMetrics.horizontalAdvance(QString::number(m_likes)) + pxF(5) : 0;
    // The click area covers the heart and, when there are likes, the count. With no likes it is 18
    // + 6 = 24 wide at scale 1.
    g->like = QRectF(g->reply.right() + pxF(14), y, pxF(kRowHeart) + pxF(6) + countWidth, actionHeight);
    y += actionHeight;
    if (!m_toggleText.isEmpty()) {
        y += pxF(4);
        g->toggle = QRectF(g->textX, y, actionMetrics.horizontalAdvance(m_toggleText), actionMetrics.height());
        y += g->toggle.height();
    }
    y += pxF(6);
    // A short comment still has to hold the avatar: at scale 1 a top-level row is never lower than
    // 10 + 32 + 6 = 48, a reply 4 + 32 + 6 = 42. Rounding up keeps the last fraction of a pixel
    // inside the widget.
    g->height = int(std::ceil(std::max(y, top + avatar + pxF(6))));
    m_geometry = std::move(g);
    return *m_geometry;
}

int CommentRowView::heightForWidth(int width) const { return geometryAt(width).height; }

QSize CommentRowView::sizeHint() const {
    // Before the first explicit resize, width() is only Qt's default and would give a meaningless
    // height, so a nominal width is used.
    const int w = width() > 0 && testAttribute(Qt::WA_Resized) ? width() : px(568);
    return QSize(w, heightForWidth(w));
}

QSize CommentRowView::minimumSizeHint() const { return QSize(px(120), px(kRowAvatar + 16)); }

QRect CommentRowView::replyArea() const { return geometryAt(width()).reply.toAlignedRect(); }
QRect CommentRowView::likeArea() const { return geometryAt(width()).like.toAlignedRect(); }
QRect CommentRowView::moreArea() const { return geometryAt(width()).more.toAlignedRect(); }
QRect CommentRowView::toggleArea() const { return geometryAt(width()).toggle.toAlignedRect(); }
QRect CommentRowView::jumboArea() const { return geometryAt(width()).jumbo.toAlignedRect(); }

// The text as it is broken on screen at the current width. Jumbo and empty comments give an empty
// list; the loop then has no lines, so the null m_text is not touched.
QStringList CommentRowView::textLines() const {
    const Geometry& g = geometryAt(width());
    if (m_emojiText) return g.emojiLines;
    QStringList out;
    for (const ShapedText::Line& line : g.lines.lines) {
        QString piece = m_text->text().mid(line.from, line.to - line.from);
        piece.replace(QChar::LineSeparator, QLatin1Char('\n'));
        out.append(piece);
    }
    return out;
}

// The characters a line covers, as half-open offsets into the whole text, the same units as the
// link spans; this lets links and lines be compared directly in both text forms.
CommentRowView::LineSpan CommentRowView::lineSpan(const Geometry& g, int line) const {
    if (m_emojiText) {
        const int from = g.emojiStarts.value(line);
        return {from, from + int(g.emojiLines.value(line).size())};
    }
    const ShapedText::Line& l = g.lines.lines.at(line);
    return {l.from, l.to};
}

// The x of a character offset, measured from the text's left edge and not from the widget's. In an
// emoji line it is the advance of everything before the offset, which is clamped to the line: for
// a line starting at 20, offset 25 measures its first 5 characters.
double CommentRowView::lineX(const Geometry& g, int line, int position) const {
    if (!m_emojiText) return m_text->xOf(g.lines, line, position);
    const QString& text = g.emojiLines.at(line);
    const int at = std::clamp(position - g.emojiStarts.at(line), 0, int(text.size()));
    return emoji_text::advance(text.left(at), commentRowFonts().text);
}
QRect CommentRowView::authorArea() const {
    const Geometry& g = geometryAt(width());
    return g.avatar.united(g.name).toAlignedRect();
}

// The middle of a link's part on the line where it begins, so a link that wraps still gives a
// point inside itself. An index out of range, or a row without wrapped text, gives nothing.
std::optional<QPoint> CommentRowView::linkPoint(int index) const {
    if ((!m_text && !m_emojiText) || index < 0 || index >= m_links.size()) return std::nullopt;
    const Geometry& g = geometryAt(width());
    const Link& link = m_links.at(index);
    for (int i = 0; i < g.lineTops.size(); ++i) {
        const LineSpan line = lineSpan(g, i);
        if (link.from < line.from || link.from >= line.to) continue;
        const double x0 = lineX(g, i, link.from);
        const double x1 = lineX(g, i, std::min(link.to, line.to));
        return QPointF(g.textX + (x0 + x1) / 2, g.lineTops.at(i) + g.lineHeights.at(i) / 2).toPoint();
    }
    return std::nullopt;
}

void CommentRowView::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    placeChildren();
}

void CommentRowView::placeChildren() {
    const Geometry& g = geometryAt(width());
    if (m_avatar) m_avatar->move(g.avatar.topLeft().toPoint());
    if (m_media) m_media->setGeometry(g.media.toAlignedRect());
}

// The width is unchanged here, so the cached layout would be returned as it was; it has to be
// dropped before the children are placed. updateGeometry() tells the parent layout that the row's
// height may differ.
bool CommentRowView::event(QEvent* e) {
    // The media's size changed (its picture came): the row's areas move.
    if (e->type() == QEvent::LayoutRequest && m_media) {
        m_geometry.reset();
        updateGeometry();
        placeChildren();
        update();
        return true;
    }
    return QWidget::event(e);
}

// Tests the fixed areas first and the links last, and fills link only for a link hit. The author
// counts only when there is an onAuthor callback; otherwise the avatar and name show no hand
// cursor and take no click.
CommentRowView::Hit CommentRowView::hitAt(const QPoint& pos, QString* link) const {
    const Geometry& g = geometryAt(width());
    const QPointF p(pos);
    if (g.more.contains(p)) return Hit::more;
    if (g.reply.contains(p)) return Hit::reply;
    if (g.like.contains(p)) return Hit::like;
    if (!m_toggleText.isEmpty() && g.toggle.contains(p)) return Hit::toggle;
    if (m_actions.onAuthor && (g.avatar.contains(p) || g.name.contains(p))) return Hit::author;
    if ((m_text || m_emojiText) && !m_links.isEmpty()) {
        for (int i = 0; i < g.lineTops.size(); ++i) {
            if (p.y() < g.lineTops.at(i) || p.y() >= g.lineTops.at(i) + g.lineHeights.at(i)) continue;
            const LineSpan line = lineSpan(g, i);
            const double x = p.x() - g.textX;
            for (const Link& l : m_links) {
                // The link is cut to the current line, so one that wraps over two lines can be hit
                // on both.
                const int from = std::max(l.from, line.from), to = std::min(l.to, line.to);
                if (from >= to) continue;
                if (x >= lineX(g, i, from) && x < lineX(g, i, to)) {
                    if (link) *link = l.target;
                    return Hit::link;
                }
            }
        }
    }
    return Hit::none;
}

void CommentRowView::mousePressEvent(QMouseEvent* e) {
    m_pressed = e->button() == Qt::LeftButton ? hitAt(e->pos()) : Hit::none;
    // The base class ignores the press, which lets it travel on to the parent widget.
    if (m_pressed == Hit::none) QWidget::mousePressEvent(e);
}

void CommentRowView::mouseReleaseEvent(QMouseEvent* e) {
    const Hit pressed = m_pressed;
    // Cleared before any action runs, because the row may no longer exist afterwards.
    m_pressed = Hit::none;
    if (e->button() != Qt::LeftButton || pressed == Hit::none) {
        QWidget::mouseReleaseEvent(e);
        return;
    }
    QString link;
    // Releasing on another kind of target cancels the click. The link to open is read at the
    // release point.
    if (hitAt(e->pos(), &link) != pressed) return;
    // An action may rebuild the list and delete this row: nothing of the row is read after it.
    switch (pressed) {
    case Hit::reply:
        if (m_actions.onReply) m_actions.onReply();
        break;
    case Hit::like:
        if (m_actions.onLike) m_actions.onLike();
        break;
    case Hit::more:
        if (m_actions.onMore) m_actions.onMore();
        break;
    case Hit::toggle:
        if (m_actions.onToggleThread) m_actions.onToggleThread();
        break;
    case Hit::author:
        if (m_actions.onAuthor) m_actions.onAuthor();
        break;
    case Hit::link: activatePostTextLink(this, m_container, m_mentions, link); break;
    case Hit::none: break;
    }
}

void CommentRowView::mouseMoveEvent(QMouseEvent* e) {
    const Hit hit = hitAt(e->pos());
    const Qt::CursorShape shape = hit == Hit::none ? Qt::ArrowCursor : Qt::PointingHandCursor;
    if (cursor().shape() != shape) setCursor(shape);
    const QString tip = hit == Hit::more ? AppLang::t(QStringLiteral("Altre azioni")) : QString();
    if (toolTip() != tip) setToolTip(tip);
    QWidget::mouseMoveEvent(e);
}

void CommentRowView::setHighlighted(bool on) {
    if (on == m_highlight) return;
    m_highlight = on;
    // The fade starts from the tint now on screen rather than from 0 or 1: switched off at 0.6, it
    // runs from 0.6 to 0 and passes 0.3 when t is 0.5.
    const double from = m_tint;
    const double to = on ? 1.0 : 0.0;
    QPointer<CommentRowView> self(this);
    AppAnim::run(this, 400, [self, from, to](double t) {
        if (!self) return;
        self->m_tint = from + (to - from) * t;
        self->update();
    });
}

void CommentRowView::paintText(QPainter& p, const Geometry& g) const {
    if (m_emojiText) {
        p.setFont(commentRowFonts().text);
        for (int i = 0; i < g.emojiLines.size(); ++i) paintEmojiLine(p, g, i);
        return;
    }
    const QColor plain = ClientColors::textPrimary();
    const QColor accent = AppColors::primary();
    for (int i = 0; i < g.lines.lines.size(); ++i) {
        const ShapedText::Line& line = g.lines.lines.at(i);
        const QPointF at(g.textX, g.lineTops.at(i) + (g.lineHeights.at(i) - line.ascent - line.descent) / 2);
        // The link spans of this line get the accent colour; the rest the text colour.
        QRegion linkSpans;
        for (const Link& l : m_links) {
            const int from = std::max(l.from, line.from), to = std::min(l.to, line.to);
            if (from >= to) continue;
            const double x0 = m_text->xOf(g.lines, i, from), x1 = m_text->xOf(g.lines, i, to);
            linkSpans += QRectF(at.x() + x0, g.lineTops.at(i), x1 - x0, g.lineHeights.at(i)).toAlignedRect();
        }
        p.setPen(plain);
        if (linkSpans.isEmpty()) {
            m_text->draw(p, g.lines, i, at);
            continue;
        }
        const QRegion whole(QRectF(0, g.lineTops.at(i), width(), g.lineHeights.at(i)).toAlignedRect());
        // A shaped line is drawn whole, so two colours take two passes over the same line: first
        // clipped to everything but the links, then to the links alone. Both passes start at the
        // same point, which keeps the letters in place.
        p.setClipRegion(whole.subtracted(linkSpans));
        m_text->draw(p, g.lines, i, at);
        p.setClipRegion(linkSpans);
        p.setPen(accent);
        m_text->draw(p, g.lines, i, at);
        // The next line may have no links and is then drawn without setting a clip, so this one
        // must not remain.
        p.setClipping(false);
    }
}

// One line of a text with colour emoji: the pieces between links in the
// text colour, the links in the accent, each emoji a picture of the cache.
void CommentRowView::paintEmojiLine(QPainter& p, const Geometry& g, int i) const {
    const QString& text = g.emojiLines.at(i);
    const int start = g.emojiStarts.at(i);
    const LineSpan line = lineSpan(g, i);
    const QRectF box(g.textX, g.lineTops.at(i), g.textWidth + pxF(40), g.lineHeights.at(i));
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    // The cuts: where a link begins or ends inside the line.
    QList<int> cuts{line.from, line.to};
    for (const Link& l : m_links) {
        if (l.from > line.from && l.from < line.to) cuts.append(l.from);
        if (l.to > line.from && l.to < line.to) cuts.append(l.to);
    }
    std::sort(cuts.begin(), cuts.end());
    // Two links that touch add the same cut twice, which would give an empty piece.
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    for (int k = 0; k + 1 < cuts.size(); ++k) {
        const int from = cuts.at(k), to = cuts.at(k + 1);
        bool link = false;
        for (const Link& l : m_links) link = link || (from >= l.from && to <= l.to);
        p.setPen(link ? AppColors::primary() : ClientColors::textPrimary());
        const double x = from == line.from ? 0 : lineX(g, i, from);
        // Cuts count from the start of the whole text, so the line's own start is subtracted to
        // index into the line.
        emoji_text::drawLine(p, box.adjusted(x, 0, 0, 0), flags, text.mid(from - start, to - from));
    }
}

void CommentRowView::paintEvent(QPaintEvent*) {
    const Geometry& g = geometryAt(width());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_tint > 0) {
        QColor c = AppColors::primary();
        // A full highlight is only 10% opaque, and a fade at half way 5%.
        c.setAlphaF(0.10 * m_tint);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawRoundedRect(QRectF(rect()).adjusted(-px(6), 0, px(6), 0), px(10), px(10));
    }
    const CommentRowFonts& fonts = commentRowFonts();
    // The avatar's letter, under the picture when there is one.
    p.setPen(Qt::NoPen);
    p.setBrush(ClientColors::fg(0.08));
    // Painted even when there is a picture: the child widget lies over it, and the letter shows
    // wherever the picture doesn't cover it.
    p.drawEllipse(g.avatar);
    p.setFont(fonts.initial);
    p.setPen(ClientColors::textSecondary());
    p.drawText(g.avatar, Qt::AlignCenter, m_initial);

    p.setFont(fonts.name);
    p.setPen(ClientColors::textPrimary());
    p.drawText(g.name, Qt::AlignLeft | Qt::AlignVCenter, g.shownName);
    p.setFont(fonts.age);
    p.setPen(ClientColors::textTertiary());
    p.drawText(g.age, Qt::AlignLeft | Qt::AlignVCenter, m_age);

    if (m_jumbo > 0) {
        p.setFont(emojiFontOfPixels(px(m_jumbo)));
        p.setPen(ClientColors::textPrimary());
        emoji_text::drawLine(p, g.jumbo, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_jumboText);
    } else if (m_text || m_emojiText) {
        paintText(p, g);
    }

    p.setFont(fonts.action);
    p.setPen(ClientColors::textSecondary());
    p.drawText(g.reply, Qt::AlignLeft | Qt::AlignVCenter, m_replyText);
    const QColor heart = m_liked ? AppColors::primary() : ClientColors::textTertiary();
    const double s = pxF(kRowHeart);
    IconLibrary::paintTinted(p, QRectF(g.like.left(), g.like.center().y() - s / 2, s, s),
                             IconLibrary::setIconPath(m_liked ? QStringLiteral("heart-fill") : QStringLiteral("heart")), heart);
    if (m_likes > 0) {
        p.setPen(heart);
        // The count starts after the heart and a gap of 5, the same gap that was added to the like
        // area's width when it was laid out.
        p.drawText(QRectF(g.like.left() + s + pxF(5), g.like.top(), g.like.width() - s - pxF(5), g.like.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, QString::number(m_likes));
    }
    if (!m_toggleText.isEmpty()) {
        p.setPen(AppColors::primary());
        p.drawText(g.toggle, Qt::AlignLeft | Qt::AlignVCenter, m_toggleText);
    }
    const double in = pxF(kRowMoreInset);
    IconLibrary::paintTinted(p, g.more.adjusted(in, in, -in, -in), IconLibrary::setIconPath(QStringLiteral("three-dots")),
                             ClientColors::textSecondary());
}
