#pragma once
// The one motion helper of the program. Every fade, colour change, slide or
// looping sweep goes through it so that reduced motion (and the tests) can
// switch motion off: then transitions jump straight to their end and loops
// stand still.

#include <QColor>
#include <QEasingCurve>
#include <QObject>
#include <QString>
#include <functional>

class QVariantAnimation;
class QWidget;

// A page with the way it comes in: one of the kit's routes (AppAnim) that
// pushRoute puts on a navigator or, for a dialog route, over the window.
struct AppRoute {
    QWidget* page = nullptr;
    QString transition;  // "page", "zoom", "dialog"; empty: no transition
    bool isDialog() const { return transition == QLatin1String("dialog"); }
};

namespace core {
class ClockTimer;
}

class AppAnim {
public:
    // On at start; off: every transition jumps to its end, loops keep still.
    static bool enabled();
    static void setEnabled(bool enabled);

    // Runs step(t) for t going 0..1 over ms (eased) on an animation owned by
    // owner; off (or ms <= 0): step(1) at once and nullptr.
    static QVariantAnimation* run(QObject* owner, int ms, std::function<void(double)> step,
                                  QEasingCurve curve = QEasingCurve::InOutCubic);

    // The kit's routes (defined with pushRoute in widgets/app_routes.cpp):
    // slides up from one height below, 300 ms, ease-out cubic;
    static AppRoute pageRoute(QWidget* page);
    // fades in while it scales from 0.92 to 1 (ease-out cubic), 300 ms;
    static AppRoute zoomPageRoute(QWidget* page);
    // an opaque page over black that fades in and out, 300 ms (full-window players);
    static AppRoute fadePageRoute(QWidget* page);
    // not opaque: over a barrier (black 54 %, a tap closes it), fades in and
    // scales from 0 to 1 with a slight overshoot, 250 ms;
    static AppRoute dialogRoute(QWidget* page);
    // shown at once, both ways.
    static AppRoute noTransitionRoute(QWidget* page);

    // Plain interpolation helpers for the steps.
    static double lerp(double a, double b, double t) { return a + (b - a) * t; }
    static QColor mix(const QColor& a, const QColor& b, double t);
};

// A reusable 0..1 transition: restart() runs the step from 0 to 1 again,
// stopping a run in progress. With motion off it calls step(1) at once.
class AppTween : public QObject {
    Q_OBJECT
public:
    AppTween(QObject* parent, int ms, std::function<void(double)> step,
             QEasingCurve curve = QEasingCurve::InOutCubic);

    void restart();
    void stop();
    bool isRunning() const;
    int duration() const { return m_ms; }

private:
    QVariantAnimation* m_animation;
    std::function<void(double)> m_step;
    int m_ms;
};

// A colour heading to a target over a duration; value() is what to paint.
class AppColorTween : public QObject {
    Q_OBJECT
public:
    AppColorTween(QObject* parent, int ms, const QColor& start,
                  QEasingCurve curve = QEasingCurve::InOutCubic);

    // Starts moving from the shown colour to target (no-op when already there).
    void setTarget(const QColor& target);
    // Jumps to the colour without motion.
    void jumpTo(const QColor& color);
    QColor value() const { return m_shown; }
    QColor target() const { return m_target; }

Q_SIGNALS:
    void changed();

private:
    AppTween* m_tween;
    QColor m_from;
    QColor m_target;
    QColor m_shown;
};

// A 0..1 transition on the program's clock (core::Clock, so tests drive it
// with a virtual clock), about 60 frames a second. restart() runs the step
// from 0 to 1 again; with motion off, or a duration of 0, it calls step(1)
// at once. finish() jumps to the end.
class ClockTween : public QObject {
    Q_OBJECT
public:
    ClockTween(QObject* parent, int ms, std::function<void(double)> step,
               QEasingCurve curve = QEasingCurve::OutCubic);

    void restart();
    void stop();
    void finish();
    bool isRunning() const { return m_running; }
    void setDuration(int ms) { m_ms = ms; }
    int duration() const { return m_ms; }

private:
    void onFrame();
    core::ClockTimer* m_timer;
    std::function<void(double)> m_step;
    QEasingCurve m_curve;
    int m_ms;
    qint64 m_startedAt = 0;
    bool m_running = false;
};

// A repeating phase 0..1 with the given period, advanced on the program's
// clock about 30 times a second while running and motion is on. With motion
// off it stays at phase 0.
class AppLoop : public QObject {
    Q_OBJECT
public:
    AppLoop(QObject* parent, int periodMs, int frameMs = 33);

    void start();
    // Runs on from the phase it stopped at (start() begins at phase 0).
    void resume();
    void stop();
    bool isRunning() const { return m_running; }
    double phase() const { return m_phase; }
    int periodMs() const { return m_period; }

Q_SIGNALS:
    void tick(double phase);

private:
    void onFrame();

    core::ClockTimer* m_timer;
    int m_period;
    int m_frame;
    qint64 m_startedAt = 0;
    double m_phase = 0.0;
    bool m_running = false;
};
