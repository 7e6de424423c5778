#pragma once
// The full page of one community post: a top bar ("Post"; a back control on
// windows up to 1024 px, a close control on wider ones, where the page sits
// in the 600 px community column), the post (author line with its badge and
// type tag, the options of those who may manage it, the text, the event or
// promotion block, the pictures, the video, the attached plan, the exact
// time), the action row (like, comments, save, share), the comments one
// level deep and, pinned to the bottom, the reply bar and the composer.
//
// Like, save, participation and comment counts go through the feed state of
// the page's scope; the page's own like numbers follow the stats patches.
// A save the backend refuses comes back off, with "Salvataggio non riuscito".
// A comment to highlight is scrolled into view and tinted for 1.2 s once.

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
class CommentComposer;
class CommentRowView;
class CommentSession;
class EventQuestCard;
class PostBounceButton;
class QLabel;
class QScrollArea;
class QVBoxLayout;

struct PostDetailParams {
    QJsonObject post;
    QString scope = QStringLiteral("local");
    // Given only to those who may manage the post: its presence shows the options.
    std::function<void()> onDelete;
    // Opens a member's profile (none: member names do nothing; gyms still open).
    std::function<void(const QString& userId)> onAuthorTap;
    std::optional<QString> highlightCommentId;
    // The post came from the reels: the video plays at once from here.
    std::optional<qint64> resumeVideoAtMs;
};

class PostDetailPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kNarrowUpTo = 1024;
    static constexpr int kHighlightMs = 1200;

    PostDetailPage(core::ProviderContainer& container, PostDetailParams params, QWidget* parent = nullptr);
    ~PostDetailPage() override;

    const QJsonObject& post() const { return m_params.post; }
    QString postId() const;
    bool liked() const;
    int likeCount() const;
    bool saved() const;
    CommentSession* comments() const { return m_session; }
    CommentComposer* composer() const { return m_composer; }
    QList<CommentRowView*> commentRows() const { return m_rows; }
    CommentRowView* rowOf(qint64 commentId) const;
    QWidget* replyBar() const { return m_replyBar; }
    QString stampText() const;
    bool highlightOn() const { return m_highlightOn; }
    QScrollArea* scrollArea() const { return m_scroll; }
    PostBounceButton* likeButton() const { return m_like; }
    PostBounceButton* commentsButton() const { return m_commentCount; }
    PostBounceButton* saveButton() const { return m_save; }
    PostBounceButton* shareButton() const { return m_share; }
    // Which top bar shows: "narrow" (back on the left) or "wide" (close on the right).
    QString topBarKind() const { return m_wideBar ? QStringLiteral("wide") : QStringLiteral("narrow"); }
    static bool wideTopBar(int logicalWindowWidth) { return logicalWindowWidth > kNarrowUpTo; }

    // What the comment menu offers, in order: "copy", "reply", "profile",
    // then "delete" for the viewer's own published comment, or "report" and
    // "block" for another's (the viewer's placeholder offers only the first two).
    static QStringList commentMenuValues(const QJsonObject& comment, const QString& viewerId, bool memberTaps);

    QCoro::Task<void> like();
    void save();
    void share();
    QCoro::Task<void> participate();
    QCoro::Task<void> showCommentMenu(quint64 key);
    // Runs one entry of the comment menu.
    QCoro::Task<void> runCommentAction(quint64 key, QString value);
    void close();

protected:
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    void buildTopBar();
    QWidget* buildPostBlock();
    QWidget* buildActionRow();
    void refreshActions();
    void rebuildComments();
    void rebuildReplyBar();
    void openAuthor();
    void openCommentAuthor(const QJsonObject& comment);
    void onPatch(const QJsonObject& patch);
    void onFeed();
    void maybeHighlight();
    void placeComposer();
    void scrollRowIntoView(QWidget* row);

    core::ProviderContainer& m_container;
    PostDetailParams m_params;
    std::optional<bool> m_liked;
    std::optional<int> m_likeCountPatched;
    std::optional<bool> m_saved;
    bool m_saving = false;
    bool m_wideBar = false;
    bool m_highlightDone = false;
    bool m_highlightOn = false;
    QWidget* m_column = nullptr;
    QWidget* m_topBar = nullptr;
    QScrollArea* m_scroll = nullptr;
    QVBoxLayout* m_list = nullptr;
    QVBoxLayout* m_commentsBox = nullptr;
    QWidget* m_commentsSpinner = nullptr;
    QWidget* m_replyBar = nullptr;
    QWidget* m_composerBar = nullptr;
    CommentComposer* m_composer = nullptr;
    CommentSession* m_session = nullptr;
    EventQuestCard* m_event = nullptr;
    QLabel* m_stamp = nullptr;
    PostBounceButton* m_like = nullptr;
    PostBounceButton* m_commentCount = nullptr;
    PostBounceButton* m_save = nullptr;
    PostBounceButton* m_share = nullptr;
    QList<CommentRowView*> m_rows;
};

// The action button of the page: an icon of the set with its count; a tap
// can first replay a bounce (350 ms: 1 → 0.7 → 1.25 → 1).
class PostBounceButton : public QWidget {
    Q_OBJECT
public:
    PostBounceButton(QString icon, std::function<void()> onTap, bool animate, bool showZero, QWidget* parent = nullptr);
    void setLook(const QString& icon, const QColor& tint, int count);
    int count() const { return m_count; }
    QString icon() const { return m_icon; }
    QColor tint() const { return m_tint; }
    double scale() const { return m_scale; }
    void tap();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    QString m_icon;
    QColor m_tint;
    int m_count = 0;
    bool m_animate;
    bool m_showZero;
    double m_scale = 1.0;
    std::function<void()> m_onTap;
};
