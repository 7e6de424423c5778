/*
 * Shows a looping Lottie animation in a single ink colour, or a painted spinner when the animation
 * can't be loaded. Reading is put off until the first paint or the first call that needs the
 * animation, and it also creates the loop that drives both looks. Each tick turns the loop's phase
 * into a frame number, and a repaint is asked for only when that number changes. The last rendered
 * frame is cached, and the loop stops while the widget is hidden.
 */
#include "widgets/app_loader.h"

#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/log.h"
#include "utils/lottie_animation.h"
#include "widgets/app_anim.h"
#include "widgets/app_button.h"

#include <QFile>
#include <QPainter>
#include <QTimer>

namespace {

std::unique_ptr<LottieAnimation> loadLottie(const QString& asset) {
    QFile file(asset);
    if (!file.open(QIODevice::ReadOnly)) return nullptr;
    return LottieAnimation::fromData(file.readAll());
}

// The duration is in seconds, so 2.5 gives 2500 ms; the floor of 1 keeps a very short animation
// from giving a period of zero. Without an animation the spinner turns once in 900 ms.
int loopPeriodMs(const LottieAnimation* animation) {
    if (!animation) return 900;
    return std::max(1, int(animation->duration() * 1000.0));
}

}  // namespace

AppLoader::AppLoader(QWidget* parent, double size, const QString& asset)
    : QWidget(parent), m_asset(asset), m_size(size) {
    setObjectName(QStringLiteral("appLoader"));
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(px(m_size), px(m_size));
}

AppLoader::~AppLoader() = default;

void AppLoader::readAnimation() const {
    if (m_read) return;
    // Set before loading, so a failed read is not tried again and the spinner stays for good.
    m_read = true;
    m_animation = loadLottie(m_asset);
    if (!m_animation) {
        core::logLine(QStringLiteral("[LOADER] animation unavailable, using the spinner: ") + m_asset);
    }
    // At 60 frames a second this is 16 ms, the fraction being cut off.
    const int frameMs = m_animation ? std::max(1, int(1000.0 / m_animation->frameRate())) : 33;
    auto* self = const_cast<AppLoader*>(this);
    m_loop = new AppLoop(self, loopPeriodMs(m_animation.get()), frameMs);
    connect(m_loop, &AppLoop::tick, self, [self](double phase) { self->onPhase(phase); });
    // The show event may have passed before the loop existed, so a loader already on show starts
    // it here.
    if (isVisible()) m_loop->start();
}

bool AppLoader::usesFallback() const {
    readAnimation();
    return !m_animation;
}

QColor AppLoader::ink() { return QColor::fromRgba(ClientColors::isLight() ? 0xFF141414 : 0xFFF5F5F5); }

int AppLoader::frameCount() const {
    readAnimation();
    return m_animation ? m_animation->frameCount() : 0;
}

QSize AppLoader::sizeHint() const { return {px(m_size), px(m_size)}; }

void AppLoader::onPhase(double phase) {
    const int count = frameCount();
    if (count <= 0) {
        update();
        return;
    }
    // With 60 frames, phase 0.5 gives frame 30; phase 1.0 would give 60 and is held at 59, the
    // last one.
    const int frame = std::clamp(int(phase * count), 0, count - 1);
    if (frame == m_frame) return;
    m_frame = frame;
    update();
}

QImage AppLoader::renderFrame(int frame) const {
    readAnimation();
    if (!m_animation) return QImage();
    const int side = std::max(1, px(m_size));
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    m_animation->render(frame, image);
    // Ink over every pixel the animation covers, keeping its coverage.
    QPainter p(&image);
    // SourceIn keeps the alpha already in the image and replaces only its colour, so soft edges
    // stay soft.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(image.rect(), ink());
    p.end();
    return image;
}

void AppLoader::paintEvent(QPaintEvent*) {
    if (!m_read) {
        // The first frame stays blank; the animation is read once it is drawn.
        if (!m_readScheduled) {
            // Several paints may come before the timer fires; the flag lets just one read be
            // queued.
            m_readScheduled = true;
            QTimer::singleShot(0, this, [this] {
                readAnimation();
                update();
            });
        }
        return;
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    if (!m_animation) {
        const double s = std::min(box.width(), box.height()) * 0.5;
        paintKitSpinner(p, QRectF(box.center().x() - s / 2, box.center().y() - s / 2, s, s), ink(), pxF(3),
                        m_loop->phase());
        return;
    }
    // A tick that keeps the frame, or a repaint from outside, reuses the image; a new frame or
    // widget size renders it again.
    if (m_cachedFrame != m_frame || m_cache.size() != size()) {
        m_cache = renderFrame(m_frame);
        m_cachedFrame = m_frame;
    }
    p.drawImage(QPointF((width() - m_cache.width()) / 2.0, (height() - m_cache.height()) / 2.0), m_cache);
}

void AppLoader::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_loop) m_loop->start();
}

void AppLoader::hideEvent(QHideEvent* event) {
    if (m_loop) m_loop->stop();
    QWidget::hideEvent(event);
}

bool AppLoader::event(QEvent* event) {
    if (event->type() == UiScaleChangeEvent::eventType()) {
        setFixedSize(px(m_size), px(m_size));
        // No frame has the number -1, so the next paint renders at the new scale.
        m_cachedFrame = -1;
    }
    return QWidget::event(event);
}
