/*
 * Plays one looping clip in a rounded 16:9 picture with a button for changing the video on top.
 * The constructor starts the clip, resizeEvent places and masks it, and paintEvent lays black
 * behind it. Clicks on the clip arrive through the event filter.
 */
#include "widgets/builder/exercise_video_frame.h"

#include "config/window_metrics.h"
#include "widgets/video_overlay_button.h"
#include "widgets/video_player.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

namespace {
// The free strip above the picture. heightForWidth adds it and pictureRect takes it off, so both
// must use the same value.
constexpr int kTopGap = 8;
constexpr double kRadius = 12;
}  // namespace

ExerciseVideoFrame::ExerciseVideoFrame(const QString& url, const QString& changeLabel, ChangeAction onChange, Options options,
                                       QWidget* parent)
    : QWidget(parent), m_url(url), m_options(options) {
    setObjectName(QStringLiteral("exerciseVideoFrame"));
    setMinimumHeight(px(120));
    VideoClip::Options clipOptions;
    clipOptions.muted = options.muted;
    clipOptions.looping = true;
    clipOptions.cropToFill = options.cropToFill;
    clipOptions.autoplay = true;
    m_clip = new VideoClip(clipOptions, this);
    m_clip->installEventFilter(this);
    connect(m_clip, &VideoClip::failed, this, [this](const QString&) {
        // A clip may report several errors; listeners hear only of the first.
        if (m_failed) return;
        m_failed = true;
        Q_EMIT failed();
    });
    // Set after the connection, so that a failure raised while the source is being set still gets
    // through.
    m_clip->setSource(url);
    m_change = new VideoOverlayButton(changeLabel, [this, onChange]() -> QCoro::Task<void> {
        if (onChange) co_await onChange(m_change);
    }, this);
    m_change->raise();
}

// Multiplied before dividing to keep the integer precision: a width of 320 gives 180 plus the
// scaled gap.
int ExerciseVideoFrame::heightForWidth(int w) const { return w * 9 / 16 + px(kTopGap); }

QSize ExerciseVideoFrame::sizeHint() const {
    const int w = px(m_options.preferredWidth);
    return {w, heightForWidth(w)};
}

QRect ExerciseVideoFrame::pictureRect() const { return rect().adjusted(0, px(kTopGap), 0, 0); }

void ExerciseVideoFrame::resizeEvent(QResizeEvent*) {
    const QRect picture = pictureRect();
    m_clip->setGeometry(picture);
    // The clip's corners follow the frame's rounding.
    QPainterPath path;
    // The mask uses the clip's own coordinates, hence the origin at 0, 0.
    path.addRoundedRect(QRectF(0, 0, picture.width(), picture.height()), px(kRadius), px(kRadius));
    m_clip->setMask(QRegion(path.toFillPolygon().toPolygon()));
    const QSize button = m_change->sizeHint();
    m_change->setGeometry(width() - button.width() - px(10), picture.top() + px(8), button.width(), button.height());
}

void ExerciseVideoFrame::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(pictureRect()), px(kRadius), px(kRadius));
    p.fillPath(path, Qt::black);
}

bool ExerciseVideoFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_clip && m_options.tapPauses && event->type() == QEvent::MouseButtonRelease) {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() == Qt::LeftButton) {
            m_clip->setPlaying(!m_clip->wantsToPlay());
            // Consumes the left release that toggled playback; other events go on to the base
            // class.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
