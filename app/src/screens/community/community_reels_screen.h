#pragma once
// The reels: the community's video posts one per page in a vertical pager,
// starting on the post the feed opened (at the position its own player had
// reached) and paging on through the video feed (pages of 10, the next one
// asked when the current page is three from the last; the opening post and
// posts already listed are not listed twice).
//
// One player and one video view serve the whole screen: the current page
// shows the picture, every other page its cover (".thumb.jpg" beside the
// video unless the post names one), and a page change only points the
// player at the next video. Up to 1024 px the pager fills the window; wider,
// the video is an upright frame with the action rail beside it and the
// current reel's comments in a 360 px column on the right.
//
// Each page: the author (a tap opens the full post, which pauses the reel
// and hands the position back), the caption, "Piace a …" with the last
// likers (a tap lists them all, each with a follow button and a tap to the
// profile), and the rail: like, comments, save, share (into chats or out of
// the app). A tap plays or pauses; a double tap likes (never unlikes) with a
// heart burst. Likes and comment counts go out on the post statistics
// channel and come in from it; one like and one save request per post at a
// time. Closing with the close button answers {"videoPositionMs", "postId"}.

#include "utils/optimistic_toggle.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <QString>
#include <QWidget>
#include <exception>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ClockTimer;
class ProviderContainer;
}
namespace platform {
class MediaPlayer;
}
class AppActionButton;
class ClockTween;
class CommentComposer;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class VideoView;
class ReelPage;
struct FollowChange;
class ReelRail;
class ReelsCommentsSheet;

namespace reels {

inline constexpr int kWideFrom = 1025;  // wider than 1024 px: the frame and the comments column
inline constexpr int kCommentsColumn = 360;
inline constexpr int kFeedPageNearEnd = 3;

bool isWide(int windowWidth);

// Where the wide layout puts the video frame and the rail in a screen of
// this size (the comments column is the right 360 px).
struct WideFrame {
    QRect frame;
    int railLeft = 0;    // 18 px right of the frame
    int railBottom = 0;  // 4 px above the frame's bottom edge
};
WideFrame wideFrame(QSize available);

// The listed posts with a feed page's posts appended: a post whose id is
// already listed (the opening post among them) is dropped.
QList<QJsonObject> mergePage(const QList<QJsonObject>& listed, const QJsonArray& page);

// What the next page request needs: the cursor as text (none without one)
// and whether there is more (only "has_more" true with a cursor).
struct PageCursor {
    std::optional<QString> cursor;
    bool hasMore = false;
};
PageCursor pageCursor(const QJsonObject& reply);

// "like_count", else "likes_count", else 0.
int likeCount(const QJsonObject& post);
// The cover: "video_thumb_url", else "video_url" + ".thumb.jpg"; empty without a video.
QString coverUrl(const QJsonObject& post);
// "Piace a te", "Piace a sara e ad altri 4" …; empty when the row is hidden.
QString likedByText(const QJsonObject& likersReply);
// The liker avatars' group: (count - 1) x 11.7 + 20 px wide.
double avatarGroupWidth(int count);
// The count after a comment: the reply's integer "comment_count", else previous + 1.
int commentCountAfter(int previous, const std::optional<QJsonObject>& reply);
// The seek a start position asks for once the duration is known: none for
// no position, 0 or less, or one not below the duration.
std::optional<double> startSeekSeconds(std::optional<qint64> startMs, double durationSeconds);

// How many reels players were made in this process (each screen makes one).
int playersMade();

}  // namespace reels

class CommunityReelsScreen : public QWidget {
    Q_OBJECT
public:
    CommunityReelsScreen(core::ProviderContainer& container, QJsonObject post, std::optional<qint64> startPositionMs,
                         QWidget* parent = nullptr);
    ~CommunityReelsScreen() override;

    const QList<QJsonObject>& posts() const { return m_posts; }
    int currentIndex() const { return m_index; }
    QJsonObject currentPost() const;
    bool hasMore() const { return m_hasMore; }
    bool loadingPage() const { return m_loading; }
    bool muted() const { return m_muted; }
    bool wide() const { return m_wide; }
    platform::MediaPlayer* player() const;
    VideoView* videoView() const { return m_view; }
    ReelPage* currentPage() const;
    ReelRail* wideRail() const { return m_wideRail; }
    ReelsCommentsSheet* commentsColumn() const { return m_column; }
    QRect frameRect() const;
    const QHash<QString, QJsonObject>& likersCache() const { return m_likers; }
    bool likersLoading(const QString& postId) const { return m_likersInFlight.contains(postId); }
    QString burstPostId() const { return m_burstPostId; }
    int burstCounter() const { return m_burstCounter; }
    // The result the close button closes with.
    QVariantMap closeResult() const;

    // The pager: moves to a page (as a swipe that settled there).
    void goToPage(int index);
    void nextPage() { goToPage(m_index + 1); }
    void previousPage() { goToPage(m_index - 1); }
    void togglePlay();
    void toggleMute();
    void close();

    // A feed page's reply: its new posts appended, the cursor taken.
    void appendPage(const QJsonObject& reply);

    // The actions on a post.
    QCoro::Task<void> loadMore();
    QCoro::Task<void> loadLikers(QString postId, bool force = false);
    QCoro::Task<void> toggleLike(QJsonObject post);
    QCoro::Task<void> toggleSave(QJsonObject post);
    void doubleTap(const QJsonObject& post);
    void applyPatch(const QJsonObject& patch);
    QCoro::Task<void> openShare(QJsonObject post);
    QCoro::Task<void> shareExternal(QJsonObject post);
    QCoro::Task<void> openPost(QString postId);
    QCoro::Task<void> openComments(QJsonObject post);
    QCoro::Task<void> openLikers(QString postId, int total);
    void onCommentAdded(const QString& postId, const std::optional<QJsonObject>& reply);
    // The rail's comment action: the column's input in the wide layout, else the sheet.
    void commentAction(const QJsonObject& post);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    friend class ReelPage;
    void onPageChanged(int index);
    void openCurrent();
    void relayout();
    void placePages();
    void syncPages();
    void refreshPost(const QString& postId);
    void replaceColumn();
    void publish(const QJsonObject& patch);
    ReelPage* pageAt(int index);
    int clampedIndex() const;

    core::ProviderContainer& m_container;
    QList<QJsonObject> m_posts;
    int m_index = 0;
    std::optional<QString> m_cursor;
    bool m_hasMore = true;
    bool m_loading = false;
    bool m_muted = false;
    bool m_wide = false;
    QPointer<platform::MediaPlayer> m_player;
    VideoView* m_view = nullptr;
    std::optional<qint64> m_startMs;
    QList<QMetaObject::Connection> m_durationWatch;
    QString m_burstPostId;
    int m_burstCounter = 0;
    QHash<QString, QJsonObject> m_likers;
    QSet<QString> m_likersInFlight;
    QSet<QString> m_likersPending;

    QWidget* m_frame = nullptr;   // clips the pager (rounded in the wide layout)
    QWidget* m_stage = nullptr;   // the pages, stacked vertically
    QHash<int, ReelPage*> m_pages;
    ReelRail* m_wideRail = nullptr;
    ReelsCommentsSheet* m_column = nullptr;
    QString m_columnPostId;
    QWidget* m_closeButton = nullptr;
    ClockTween* m_settle = nullptr;
    core::ClockTimer* m_tapTimer = nullptr;  // a single tap waits to see it is not a double tap
    double m_offset = 0;      // the pager's drag offset, in pages (positive: towards the next page)
    double m_settleFrom = 0;
    std::optional<QPoint> m_pressAt;
    bool m_dragging = false;
    int m_wheel = 0;
};

// One page of the pager: the picture or the cover, the play mark, the heart
// burst, the author block with the liked-by row and the caption, and (in
// the narrow layout) the rail and the comment bar; on the current page also
// the play/pause and mute buttons.
class ReelPage : public QWidget {
    Q_OBJECT
public:
    ReelPage(CommunityReelsScreen* screen, QJsonObject post, QWidget* parent);

    const QJsonObject& post() const { return m_post; }
    void setPost(const QJsonObject& post);
    void setCurrent(bool current);
    bool isCurrent() const { return m_current; }
    void setCompact(bool compact);
    bool compact() const { return m_compact; }
    ReelRail* rail() const { return m_rail; }
    QWidget* likedByRow() const { return m_likedBy; }
    QWidget* commentBar() const { return m_commentBar; }
    QWidget* coverView() const { return m_cover; }
    bool showsPlayMark() const;
    bool burstShown() const { return m_burst != nullptr; }
    // Rebuilds the author block (the likers cache or the post changed).
    void refreshOverlay();
    void refreshControls();
    void startBurst();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void place();
    void buildOverlay();

    CommunityReelsScreen* m_screen;
    QJsonObject m_post;
    bool m_current = false;
    bool m_compact = true;
    QWidget* m_cover = nullptr;
    QWidget* m_playMark = nullptr;
    QWidget* m_band = nullptr;
    QWidget* m_info = nullptr;
    QWidget* m_likedBy = nullptr;
    ReelRail* m_rail = nullptr;
    QWidget* m_commentBar = nullptr;
    QWidget* m_controls = nullptr;
    QWidget* m_playButton = nullptr;
    QWidget* m_muteButton = nullptr;
    QPointer<QWidget> m_burst;
};

// The column of actions: like (with the count), comments (with the count),
// save and share.
class ReelRail : public QWidget {
    Q_OBJECT
public:
    ReelRail(CommunityReelsScreen* screen, QJsonObject post, bool shadowedLabels, bool wide, QWidget* parent = nullptr);
    void setPost(const QJsonObject& post);
    const QJsonObject& post() const { return m_post; }
    QWidget* likeButton() const { return m_buttons.value(0); }
    QWidget* commentButton() const { return m_buttons.value(1); }
    QWidget* saveButton() const { return m_buttons.value(2); }
    QWidget* shareButton() const { return m_buttons.value(3); }

private:
    void rebuild();
    CommunityReelsScreen* m_screen;
    QJsonObject m_post;
    bool m_shadow;
    bool m_wide;
    QList<QWidget*> m_buttons;
    QVBoxLayout* m_column = nullptr;
};

// The comments of one reel: a draggable sheet over the reel (0.65 of the
// height, 0.4 to 0.95) or the wide layout's column. Loads 50 comments, and
// again after each comment it sends (text, GIF, sticker or picture, one at
// a time). A reload that fails keeps the comments already shown; the
// failure text (a time-out or a server out of reach in those words) and
// "Riprova" show only when none are.
class ReelsCommentsSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLoadLimit = 50;
    ReelsCommentsSheet(core::ProviderContainer& container, QString postId, bool embedded,
                       std::function<void(const std::optional<QJsonObject>&)> onCommentAdded, QWidget* parent = nullptr);

    const QString& postId() const { return m_postId; }
    bool embedded() const { return m_embedded; }
    const QList<QJsonObject>& comments() const { return m_comments; }
    bool loading() const { return m_loading; }
    bool failed() const { return m_failed; }
    bool sending() const { return m_sending; }
    // "loading", "failed", "empty" or "list".
    QString shownBody() const;
    CommentComposer* composer() const { return m_composer; }

    QCoro::Task<void> load();
    QCoro::Task<void> send();
    QCoro::Task<void> sendMedia(QString kind, QString url);
    QCoro::Task<void> sendImage(QByteArray bytes, QString fileName);
    // The panel's emoji, GIF and sticker height for an available height: −240, clamped to 120..330.
    static int panelHeightFor(int availableHeight);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<void> submit(QString text, std::optional<QString> fileUrl, std::optional<QString> imageObjectPath,
                             std::optional<QString> mediaType);
    void showBody();
    // "Riprova" of a failed first load: reads the comments again.
    void retry();

    core::ProviderContainer& m_container;
    QString m_postId;
    bool m_embedded;
    std::function<void(const std::optional<QJsonObject>&)> m_onCommentAdded;
    QList<QJsonObject> m_comments;
    bool m_loading = true;
    bool m_failed = false;
    std::exception_ptr m_failure;  // the last failed load's error
    bool m_sending = false;
    QLabel* m_message = nullptr;
    AppActionButton* m_retry = nullptr;
    QWidget* m_spinner = nullptr;
    QScrollArea* m_scroll = nullptr;
    QVBoxLayout* m_list = nullptr;
    CommentComposer* m_composer = nullptr;
};

// Who liked a reel (100 at most), with "Amico" chips and follow buttons; a
// row other than one's own closes the sheet and opens that profile. A failed
// read says why (a time-out or a server out of reach in those words) with
// "Riprova".
class ReelsLikersSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLoadLimit = 100;
    ReelsLikersSheet(core::ProviderContainer& container, QString postId, int total,
                     std::function<void(const QString& userId)> onOpenProfile, QWidget* parent = nullptr);

    const QList<QJsonObject>& likers() const { return m_likers; }
    bool loading() const { return m_loading; }
    bool failed() const { return m_failed; }
    QString title() const;
    // A follow request for the user is on its way.
    bool followBusy(const QString& userId) const;

    QCoro::Task<void> load();
    QCoro::Task<void> toggleFollow(QString userId, bool followingNow);
    void openProfile(const QString& userId);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showList();
    void showFollowChange(const FollowChange& change);
    // "Riprova" of a failed read: reads the likers again.
    void retry();

    core::ProviderContainer& m_container;
    QString m_postId;
    int m_total;
    std::function<void(const QString&)> m_onOpenProfile;
    QList<QJsonObject> m_likers;
    bool m_loading = true;
    bool m_failed = false;
    std::exception_ptr m_failure;  // the failed read's error
    QVBoxLayout* m_list = nullptr;
    QLabel* m_message = nullptr;
    AppActionButton* m_retry = nullptr;
    QWidget* m_spinner = nullptr;
};
