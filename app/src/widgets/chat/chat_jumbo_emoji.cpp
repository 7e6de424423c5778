/*
 * Shows one emoji as a widget that plays a Lottie animation once and replays it on a click, or
 * paints a still glyph when no animation can be used. The constructor tries files already known in
 * this run, then leaves the rest to a coroutine that tries the full path before the bare one. Both
 * routes end in either a parsed animation or the glyph state, and until then nothing is painted.
 * Playback renders frames into one image, which the paint event only copies.
 */
#include "widgets/chat/chat_jumbo_emoji.h"

#include "config/window_metrics.h"
#include "services/animated_emoji_files.h"
#include "utils/emoji_image_cache.h"
#include "utils/jumbo_emoji.h"
#include "utils/lottie_animation.h"
#include "widgets/app_anim.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>
#include <cmath>

AnimatedJumboEmoji::AnimatedJumboEmoji(const QString& emoji, double size, QWidget* parent)
    : QWidget(parent), m_emoji(emoji), m_size(size) {
    setObjectName(QStringLiteral("chatJumboEmoji"));
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(emoji);
    const QString full = animatedEmojiPath(emoji);
    const QString bare = animatedEmojiPath(emoji, true);
    // Files already fetched in this run show at once.
    AnimatedEmojiFiles& files = AnimatedEmojiFiles::instance();
    // The outer optional tells whether the outcome is known yet, the inner one whether there are
    // bytes.
    const auto fullKnown = files.known(full);
    if (fullKnown && *fullKnown && tryAnimation(full, **fullKnown)) return;
    // The glyph is final here only when no candidate is left: the full file is missing or
    // unparsable, and the bare path is the same or known to be missing.
    if (fullKnown && (bare == full || (files.known(bare) && !*files.known(bare)))) {
        setShown(Shown::glyph);
        return;
    }
    load(this, full, bare);
}

AnimatedJumboEmoji::~AnimatedJumboEmoji() = default;

QSize AnimatedJumboEmoji::sizeHint() const { return {px(m_size + 8), px(m_size + 8)}; }

int AnimatedJumboEmoji::frameCount() const { return m_animation ? m_animation->frameCount() : 0; }

// The widget may be destroyed during a fetch, so self is checked after every co_await before it is
// used. The strings are taken by value to outlive the constructor's locals.
QCoro::Task<void> AnimatedJumboEmoji::load(QPointer<AnimatedJumboEmoji> self, QString full, QString bare) {
    const std::optional<QByteArray> first = co_await AnimatedEmojiFiles::instance().fetch(full);
    if (!self) co_return;
    if (first && self->tryAnimation(full, *first)) co_return;
    if (bare != full) {
        const std::optional<QByteArray> second = co_await AnimatedEmojiFiles::instance().fetch(bare);
        if (!self) co_return;
        if (second && self->tryAnimation(bare, *second)) co_return;
    }
    self->setShown(Shown::glyph);
}

// Bytes that don't parse leave the state untouched, so the caller can go on to its next candidate.
bool AnimatedJumboEmoji::tryAnimation(const QString& path, const QByteArray& bytes) {
    auto animation = LottieAnimation::fromData(bytes);
    if (!animation) return false;
    m_animation = std::move(animation);
    m_path = path;
    setShown(Shown::animation);
    replay();
    return true;
}

void AnimatedJumboEmoji::setShown(Shown shown) {
    if (m_shown == shown) return;
    m_shown = shown;
    update();
    Q_EMIT shownChanged(shown);
}

void AnimatedJumboEmoji::replay() {
    if (!m_animation) return;
    if (m_player) m_player->stop();
    const int frames = frameCount();
    const int ms = std::max(1, int(m_animation->duration() * 1000.0));
    QPointer<AnimatedJumboEmoji> self(this);
    showFrame(0);
    // Once through, stopping on the last frame.
    m_player = AppAnim::run(
        this, ms, [self, frames](double t) {
            // Rounds to the nearest frame: with 60 frames, t = 0.5 gives 30 and t = 1 gives 59.
            if (self) self->showFrame(std::min(frames - 1, int(t * (frames - 1) + 0.5)));
        },
        QEasingCurve::Linear);
}

void AnimatedJumboEmoji::showFrame(int frame) {
    if (!m_animation) return;
    m_frame = std::clamp(frame, 0, frameCount() - 1);
    const qreal dpr = devicePixelRatioF();
    // The image is sized in device pixels and reallocated only when that size changes.
    const int side = std::max(1, int(width() * dpr));
    if (m_image.width() != side) {
        m_image = QImage(side, side, QImage::Format_ARGB32_Premultiplied);
        m_image.setDevicePixelRatio(dpr);
    }
    m_image.fill(Qt::transparent);
    m_animation->render(m_frame, m_image);
    update();
}

void AnimatedJumboEmoji::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_shown == Shown::animation && !m_image.isNull()) {
        p.drawImage(rect(), m_image);
        return;
    }
    if (m_shown != Shown::glyph) return;  // the file is on its way: nothing yet
    // From the shared emoji pictures: drawn once per emoji, size and pixel ratio.
    emoji_images::drawCentered(p, QRectF(rect()), m_emoji, px(m_size));
}

void AnimatedJumboEmoji::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) replay();
    QWidget::mouseReleaseEvent(event);
}
