/*
 * Plays a clip on a rounded black picture, with an overlay button and an optional seek bar laid
 * over it. The constructor builds the clip, the press timer and the bar, resizeEvent places them,
 * and eventFilter turns presses on the clip into a long press or a pause. Whether the clip is
 * paused is not stored here but asked of the clip, so togglePause and the 250 ms poll both go
 * through refreshBar to keep the bar in step.
 */
#include "widgets/library/exercise_video_frame.h"

#include "config/window_metrics.h"
#include "core/clock.h"
#include "widgets/media/trailer_player.h"
#include "widgets/media/video_overlay_button.h"
#include "widgets/media/video_player.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

namespace {
// The empty strip above the picture: heightForWidth adds it and pictureRect takes it off again, so
// both must use the same value.
constexpr int kTopGap = 8;
constexpr int kVideoFrameHoldMs = 500;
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
    // Presses land on the clip itself (not its picture), so the frame sees them.
    if (m_clip->view()) m_clip->view()->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Only the first failure is passed on. m_failed is never cleared, so the bar stays hidden from
    // the next refreshBar on.
    connect(m_clip, &VideoClip::failed, this, [this](const QString&) {
        if (m_failed) return;
        m_failed = true;
        Q_EMIT failed();
    });
    m_clip->setSource(url);
    // Started by a left press in eventFilter and stopped by a release or a larger move; if it runs
    // out first, m_held marks the press as used up.
    auto* hold = core::Clock::instance().createTimer(this);
    hold->setSingleShot(true);
    hold->setInterval(kVideoFrameHoldMs);
    connect(hold, &core::ClockTimer::timeout, this, [this] {
        m_held = true;
        Q_EMIT longPressed(m_pressGlobal);
    });
    m_hold = hold;
    if (options.controls) {
        m_bar = new TrailerSeekBar(this);
        connect(m_bar, &TrailerSeekBar::playPauseRequested, this, [this] { togglePause(); });
        connect(m_bar, &TrailerSeekBar::seekRequested, this, [this](double seconds) {
            if (platform::MediaPlayer* player = m_clip->player()) player->seek(seconds);
            refreshBar();
        });
        // The times follow the player four times a second while it exists.
        auto* poll = core::Clock::instance().createTimer(this);
        poll->setInterval(250);
        connect(poll, &core::ClockTimer::timeout, this, [this] { refreshBar(); });
        poll->start();
        refreshBar();
    }
    // The lambda reads m_change through this when it runs, not when it is made, since the member
    // is still being assigned here.
    m_change = new VideoOverlayButton(changeLabel, [this, onChange]() -> QCoro::Task<void> {
        if (onChange) co_await onChange(m_change);
    }, this);
    m_change->raise();
}

void ExerciseVideoFrame::togglePause() {
    m_clip->setPlaying(!m_clip->wantsToPlay());
    refreshBar();
}

void ExerciseVideoFrame::refreshBar() {
    if (!m_bar) return;
    // The clip may have no player, for which the bar shows 0 of 0.
    platform::MediaPlayer* player = m_clip->player();
    m_bar->setTimes(player ? player->position() : 0.0, player ? player->duration() : 0.0, !m_clip->wantsToPlay());
    m_bar->setVisible(!m_failed);
}

// A width of 320 gives 320 * 9 / 16 = 180 for the picture, plus the scaled top gap.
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
    // The mask is in the clip's own coordinates, so it starts at 0,0 and not at the picture's top.
    path.addRoundedRect(QRectF(0, 0, picture.width(), picture.height()), px(kRadius), px(kRadius));
    m_clip->setMask(QRegion(path.toFillPolygon().toPolygon()));
    const QSize button = m_change->sizeHint();
    m_change->setGeometry(width() - button.width() - px(10), picture.top() + px(8), button.width(), button.height());
    // QRect::bottom() is top + height - 1, hence the + 1. With no scaling, a picture at 8 of
    // height 180 has bottom 187, so the bar starts at 140 and ends flush at 188.
    if (m_bar) m_bar->setGeometry(picture.left(), picture.bottom() - px(48) + 1, picture.width(), px(48));
}

void ExerciseVideoFrame::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(pictureRect()), px(kRadius), px(kRadius));
    p.fillPath(path, Qt::black);
}

bool ExerciseVideoFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_clip) return QWidget::eventFilter(watched, event);
    auto* hold = static_cast<core::ClockTimer*>(m_hold);
    if (event->type() == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() == Qt::LeftButton) {
            m_held = false;
            m_pressGlobal = me->globalPosition().toPoint();
            hold->start();
        }
    } else if (event->type() == QEvent::MouseMove) {
        auto* me = static_cast<QMouseEvent*>(event);
        // A hand that trembles by up to 8 scaled px still counts as holding still.
        if ((me->globalPosition().toPoint() - m_pressGlobal).manhattanLength() > px(8)) hold->stop();
    } else if (event->type() == QEvent::MouseButtonRelease) {
        hold->stop();
        auto* me = static_cast<QMouseEvent*>(event);
        // Other releases go on to the base class: those of other buttons, and a plain click when
        // tapPauses is off.
        if (me->button() == Qt::LeftButton && (m_held || m_options.tapPauses)) {
            // A held press was the menu; a plain click pauses or resumes where asked.
            if (!m_held) togglePause();
            m_held = false;
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
