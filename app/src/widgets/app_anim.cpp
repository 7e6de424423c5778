/*
 * Drives step callbacks from 0 to 1, and repeating phases, from two time sources: Qt's own
 * animations for AppAnim::run and AppTween, and core::Clock timers for ClockTween and AppLoop.
 * AppColorTween sits on an AppTween and turns its progress into a colour. One process-wide flag is
 * checked when a motion starts; when it is off, transitions call their step with 1 at once and
 * loops start no timer. Animated frames are also announced through AnimSteps, after the callback
 * has run.
 */
#include "widgets/app_anim.h"
#include "widgets/anim_steps.h"

#include "core/clock.h"

#include <QVariantAnimation>
#include <algorithm>

namespace {

bool& appAnimFlag() {
    static bool enabled = true;
    return enabled;
}

}  // namespace

bool AppAnim::enabled() { return appAnimFlag(); }
void AppAnim::setEnabled(bool enabled) { appAnimFlag() = enabled; }

// Both colours are turned into RGB first so that their channels can be mixed one by one, alpha
// included: red 0.2 to 0.6 at t 0.5 gives 0.4.
QColor AppAnim::mix(const QColor& a, const QColor& b, double t) {
    const QColor x = a.toRgb();
    const QColor y = b.toRgb();
    return QColor::fromRgbF(float(lerp(x.redF(), y.redF(), t)), float(lerp(x.greenF(), y.greenF(), t)),
                            float(lerp(x.blueF(), y.blueF(), t)), float(lerp(x.alphaF(), y.alphaF(), t)));
}

QVariantAnimation* AppAnim::run(QObject* owner, int ms, std::function<void(double)> step, QEasingCurve curve) {
    // Here step(1.0) runs before the call returns, so whatever the step uses must be ready by
    // then, and callers must expect a null result.
    if (!enabled() || ms <= 0 || !owner) {
        if (step) step(1.0);
        return nullptr;
    }
    auto* animation = new QVariantAnimation(owner);
    animation->setDuration(ms);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setEasingCurve(curve);
    QObject::connect(animation, &QVariantAnimation::valueChanged, owner, [step, animation](const QVariant& v) {
        if (step) step(v.toDouble());
        Q_EMIT AnimSteps::instance().stepped(animation);
    });
    // The animation deletes itself when it ends, so a caller that keeps the returned pointer must
    // not use it after that.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    return animation;
}

AppTween::AppTween(QObject* parent, int ms, std::function<void(double)> step, QEasingCurve curve)
    : QObject(parent), m_animation(new QVariantAnimation(this)), m_step(std::move(step)), m_ms(ms) {
    m_animation->setDuration(std::max(1, ms));
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setEasingCurve(curve);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        if (m_step) m_step(v.toDouble());
        Q_EMIT AnimSteps::instance().stepped(this);
    });
}

void AppTween::restart() {
    // Starting a running animation does nothing in Qt, so it is stopped first to begin again at 0.
    // With motion off, this also keeps an earlier run from stepping on after the jump to 1.
    m_animation->stop();
    if (!AppAnim::enabled() || m_ms <= 0) {
        if (m_step) m_step(1.0);
        return;
    }
    m_animation->start();
}

void AppTween::stop() { m_animation->stop(); }

bool AppTween::isRunning() const { return m_animation->state() == QAbstractAnimation::Running; }

AppColorTween::AppColorTween(QObject* parent, int ms, const QColor& start, QEasingCurve curve)
    : QObject(parent), m_from(start), m_target(start), m_shown(start) {
    m_tween = new AppTween(this, ms, [this](double t) {
        m_shown = AppAnim::mix(m_from, m_target, t);
        Q_EMIT changed();
    }, curve);
}

void AppColorTween::setTarget(const QColor& target) {
    // Compared with the target, not the shown colour, so repeating a target during a run does not
    // start the run over.
    if (target == m_target) return;
    // A new target in mid-run sets out from the colour on screen, which avoids a jump. Both ends
    // must be set before restart(), since that may call the step immediately.
    m_from = m_shown;
    m_target = target;
    m_tween->restart();
}

void AppColorTween::jumpTo(const QColor& color) {
    m_tween->stop();
    m_from = m_target = m_shown = color;
    Q_EMIT changed();
}

AppLoop::AppLoop(QObject* parent, int periodMs, int frameMs)
    : QObject(parent), m_timer(core::Clock::instance().createTimer(this)), m_period(std::max(1, periodMs)),
      m_frame(std::max(1, frameMs)) {
    connect(m_timer, &core::ClockTimer::timeout, this, [this] { onFrame(); });
}

void AppLoop::start() {
    if (m_running) return;
    m_running = true;
    m_phase = 0.0;
    // The loop counts as running even with motion off, so isRunning() is true although no tick
    // comes.
    if (!AppAnim::enabled()) return;
    m_startedAt = core::Clock::instance().monotonicMs();
    m_timer->start(m_frame);
}

void AppLoop::resume() {
    if (m_running) return;
    m_running = true;
    if (!AppAnim::enabled()) return;
    // Moves the start back by the part already done: with a period of 1000 and phase 0.25 it lies
    // 250 ms in the past, so a frame 33 ms later gives 0.283.
    m_startedAt = core::Clock::instance().monotonicMs() - qint64(m_phase * m_period);
    m_timer->start(m_frame);
}

void AppLoop::stop() {
    m_running = false;
    m_timer->stop();
}

void AppLoop::onFrame() {
    if (!AppAnim::enabled()) {
        m_timer->stop();
        return;
    }
    const qint64 elapsed = core::Clock::instance().monotonicMs() - m_startedAt;
    // The remainder keeps the phase below 1: 2250 ms into a period of 1000 gives 0.25.
    m_phase = double(elapsed % m_period) / double(m_period);
    Q_EMIT tick(m_phase);
    Q_EMIT AnimSteps::instance().stepped(this);
}

ClockTween::ClockTween(QObject* parent, int ms, std::function<void(double)> step, QEasingCurve curve)
    : QObject(parent), m_timer(core::Clock::instance().createTimer(this)), m_step(std::move(step)),
      m_curve(std::move(curve)), m_ms(ms) {
    connect(m_timer, &core::ClockTimer::timeout, this, [this] { onFrame(); });
}

void ClockTween::restart() {
    m_timer->stop();
    if (!AppAnim::enabled() || m_ms <= 0) {
        m_running = false;
        if (m_step) m_step(1.0);
        return;
    }
    m_running = true;
    m_startedAt = core::Clock::instance().monotonicMs();
    // Shows the starting state at once instead of leaving the last picture up until the first
    // timer tick.
    if (m_step) m_step(0.0);
    m_timer->start(16);
}

void ClockTween::stop() {
    m_running = false;
    m_timer->stop();
}

void ClockTween::finish() {
    // Read before stop() clears it; a tween that is not running gets no further step.
    const bool wasRunning = m_running;
    stop();
    if (wasRunning && m_step) m_step(1.0);
}

void ClockTween::onFrame() {
    const qint64 elapsed = core::Clock::instance().monotonicMs() - m_startedAt;
    // Progress comes from elapsed time, not from counted frames, so late ticks do not stretch the
    // run: 75 ms of 300 is 0.25, and anything past the end is held at 1.
    const double t = std::clamp(double(elapsed) / double(std::max(1, m_ms)), 0.0, 1.0);
    // Stopped before the last step, so a step that calls restart() is not stopped again
    // afterwards.
    if (t >= 1.0) stop();
    if (m_step) m_step(m_curve.valueForProgress(t));
    Q_EMIT AnimSteps::instance().stepped(this);
}

AnimSteps& AnimSteps::instance() {
    static AnimSteps hub;
    return hub;
}
