#pragma once
// The video of the post page: a black band with rounded corners holding the
// video at its own proportions (16:9 until the player knows them, or when it
// reports a side below 1), at most 520 px high; a large play mark while it
// does not play, a tap to play or pause, and the fullscreen control at the
// bottom right. It loops; it starts by itself only when the page came from
// the reels (the return flag), and seeks once to the resume position when
// the video is longer. Fullscreen with the return flag closes the page with
// {"videoPositionMs", "postId"}; without it the reels open on this post at
// the current position, and on their return the video seeks to the position
// they report for this post and plays on.

#include <QJsonObject>
#include <QPointer>
#include <QWidget>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
namespace platform {
class MediaPlayer;
}
class VideoView;

class InlinePostVideo : public QWidget {
    Q_OBJECT
public:
    InlinePostVideo(core::ProviderContainer& container, QJsonObject post, std::optional<qint64> resumeAtMs,
                    bool returnsToReels, QWidget* parent = nullptr);
    ~InlinePostVideo() override;

    platform::MediaPlayer* player() const;
    bool playing() const;
    // width / height of the video box (16:9 while unknown).
    double aspect() const;
    bool resumeApplied() const { return m_resumeApplied; }
    void togglePlay();
    QCoro::Task<void> openFullscreen();
    // The position in whole milliseconds.
    qint64 positionMs() const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent*) override;
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    void placeParts();
    void maybeResume();

    core::ProviderContainer& m_container;
    QJsonObject m_post;
    std::optional<qint64> m_resumeAt;
    bool m_returns;
    bool m_resumeApplied = false;
    QPointer<platform::MediaPlayer> m_player;
    VideoView* m_view = nullptr;
    QWidget* m_playMark = nullptr;
    QWidget* m_fullscreen = nullptr;
};
