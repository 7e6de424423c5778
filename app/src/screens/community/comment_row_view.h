#pragma once
// One comment of the post page, painted: the round avatar (the picture over
// the author's first letter), the name and age, the media (the one child
// view, when the comment has a picture, GIF or sticker), the text with its
// tappable @mentions and #hashtags, or one to three emoji alone drawn big,
// the action line ("Rispondi", the like with its count), the thread toggle
// of a comment with replies, and the options control. Replies sit 34 px in.
//
// The text is shaped once; its lines and every area of the row are worked
// out once per width and kept, so the layout's repeated height questions
// and the paints cost no shaping. Colour emoji, in a text or alone and big,
// are measured and drawn from the shared emoji pictures
// (utils/emoji_image_cache, through utils/emoji_text), never from the
// font's bitmaps.

#include <QJsonObject>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "widgets/community/rich_post_text.h"

namespace core {
class ProviderContainer;
}
class ShapedText;

class CommentRowView : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> onReply;
        std::function<void()> onLike;
        std::function<void()> onMore;
        std::function<void()> onToggleThread;
        std::function<void()> onAuthor;  // none: the name does nothing
    };
    CommentRowView(core::ProviderContainer& container, const QJsonObject& comment, const QByteArray& localImage, bool isReply,
                   int replyCount, bool expanded, Actions actions, QWidget* parent = nullptr);
    ~CommentRowView() override;

    const QJsonObject& comment() const { return m_comment; }
    bool isReply() const { return m_isReply; }
    // The thread toggle's text ("" without replies).
    QString toggleText() const { return m_toggleText; }
    // Where the row's controls are at its current width (an empty rect when it has none).
    QRect replyArea() const;
    QRect likeArea() const;
    QRect moreArea() const;
    QRect toggleArea() const;
    QRect authorArea() const;
    // Where the text's link `index` (its mentions and hashtags in order) starts.
    std::optional<QPoint> linkPoint(int index) const;
    int linkCount() const { return int(m_links.size()); }
    // The size the emoji are drawn at (0: the text is not drawn big), in
    // logical pixels: the pictures are px(jumboSize()) pixels.
    double jumboSize() const { return m_jumbo; }
    // Where the big emoji are (an empty rect when the text is not drawn big).
    QRect jumboArea() const;
    // The text's lines at the current width, as drawn.
    QStringList textLines() const;
    QWidget* mediaView() const { return m_media; }
    void setHighlighted(bool on);
    bool highlighted() const { return m_highlight; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent*) override;
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;

private:
    struct Link {
        int from = 0;
        int to = 0;
        QString target;  // "mention:…" or "tag:…"
    };
    struct Geometry;
    enum class Hit { none, author, reply, like, more, toggle, link };

    const Geometry& geometryAt(int width) const;
    Hit hitAt(const QPoint& pos, QString* link = nullptr) const;
    struct LineSpan {
        int from = 0;
        int to = 0;
    };
    LineSpan lineSpan(const Geometry& g, int line) const;
    double lineX(const Geometry& g, int line, int position) const;
    void paintText(QPainter& p, const Geometry& g) const;
    void paintEmojiLine(QPainter& p, const Geometry& g, int line) const;
    void placeChildren();

    core::ProviderContainer& m_container;
    QJsonObject m_comment;
    Actions m_actions;
    bool m_isReply;
    bool m_liked = false;
    int m_likes = 0;
    QString m_name;
    QString m_initial;
    QString m_age;
    QString m_replyText;
    QString m_toggleText;
    QString m_jumboText;
    double m_jumbo = 0;
    QString m_content;                   // the text as written
    bool m_emojiText = false;            // it holds colour emoji: laid out and drawn by utils/emoji_text
    std::unique_ptr<ShapedText> m_text;  // else shaped once
    QList<Link> m_links;
    std::optional<RichPostText::Mentions> m_mentions;
    QWidget* m_avatar = nullptr;
    QWidget* m_media = nullptr;
    mutable std::unique_ptr<Geometry> m_geometry;
    Hit m_pressed = Hit::none;
    bool m_highlight = false;
    double m_tint = 0;
};
