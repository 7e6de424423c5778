#pragma once
// The motion kit of the client home: the scope a host page puts around its
// content (HomeMotion: entrance timeline, ambient cycle, reduce flag), the
// staggered entrance of a panel, press feedback, counting numbers, animated
// fills (a bar and a ring) and the two accent helpers. Every piece honours
// reduced motion: with the scope's flag (or, without a scope, the program's
// motion switch off) it shows its final state at once.

#include <QColor>
#include <QGraphicsEffect>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "widgets/focus_mark.h"
#include "widgets/layout.h"

class AppLoop;
class EntranceEffect;
class QVariantAnimation;

namespace core {
class ClockTimer;
}

// The scope. A host page makes one with itself as the host; views below it
// find it through their parents. The host drives the two values: `entrance`
// from 0 to 1 over one run of 1000 ms (or set to 1 to skip), `ambient`
// repeating 0 → 1.
class HomeMotion : public QObject {
    Q_OBJECT
public:
    explicit HomeMotion(QWidget* host);
    ~HomeMotion() override;

    double entrance() const { return m_entrance; }
    void setEntrance(double value);
    // None until the host gives an ambient cycle: ambientOf answers 1 then.
    bool hasAmbient() const { return m_hasAmbient; }
    double ambient() const { return m_hasAmbient ? m_ambient : 1.0; }
    void setAmbient(double value);
    bool reduce() const { return m_reduce; }
    void setReduce(bool reduce);

    // The nearest scope above (or on) the widget, or none.
    static HomeMotion* maybeOf(const QWidget* widget);
    // The scope's ambient value; 1 without a scope or without a cycle.
    static double ambientOf(const QWidget* widget);
    // The scope's flag; without a scope, the program's motion switch is off.
    static bool reduceOf(const QWidget* widget);

Q_SIGNALS:
    void entranceChanged(double value);
    void ambientChanged(double value);
    void reduceChanged(bool reduce);

private:
    QPointer<QWidget> m_host;
    double m_entrance = 1.0;
    double m_ambient = 1.0;
    bool m_hasAmbient = false;
    bool m_reduce = false;
};

// The ambient cycle of a host page (the glow behind the client's home and
// diet views): still while nobody is at the page, one cycle of `periodMs`
// played when the pointer comes over it (wake), then still again. It runs
// only while the host says it may (the page on screen, motion on, no tour
// over it); a cycle runs on from where the last one stood, so the glow never
// jumps. Its phase goes to the scope's ambient value.
class HomeAmbient : public QObject {
    Q_OBJECT
public:
    HomeAmbient(QWidget* host, HomeMotion* motion, qint64 periodMs);

    // The pointer came over the page: a cycle plays (unless one is playing).
    void wake();
    // Whether the page may move now; asked again whenever it may have changed.
    void setAllowed(bool allowed);
    bool isRunning() const;

private:
    void sync();
    AppLoop* m_loop;
    core::ClockTimer* m_nap;
    qint64 m_period;
    bool m_awake = false;
    bool m_allowed = false;
};

namespace home_motion {
// Ease-out cubic.
double easeOutCubic(double t);
// The entrance interval of panel `index` in the 1000 ms run, as fractions.
struct Interval {
    double begin;
    double end;
};
Interval entranceInterval(int index);
// The eased progress of panel `index` for the scope's entrance value.
double entranceProgress(int index, double entrance);
}  // namespace home_motion

// Calls `onChange` whenever the ambient value of the scope above `widget`
// changes (while the widget lives). The scope is looked up when the widget
// is first shown, so widgets may be built before they are placed.
void followAmbient(QWidget* widget, std::function<void()> onChange);

// A panel in the entrance order: drawn at opacity v and moved down by
// (1 - v) × 14 px, v the eased progress of its interval.
class HomeEntrance : public QWidget {
    Q_OBJECT
public:
    HomeEntrance(int index, QWidget* child, QWidget* parent = nullptr);
    int index() const { return m_index; }
    QWidget* child() const { return m_child; }
    // The progress shown now (1 without a scope or with reduced motion).
    double progress() const;
    // Drawn through the fade's effect (only while it fades in).
    bool fading() const;

protected:
    void showEvent(QShowEvent*) override;

private:
    void apply();
    void attach();
    int m_index;
    QWidget* m_child;
    QPointer<HomeMotion> m_scope;
    QPointer<EntranceEffect> m_effect;
};

// Draws its widget scaled by `scale` about its centre (press feedback).
class ScaleEffect : public QGraphicsEffect {
public:
    using QGraphicsEffect::QGraphicsEffect;
    double scale = 1.0;

protected:
    void draw(QPainter* painter) override;
};

// Press feedback around a child: while pressed (with an action and motion
// allowed) it shrinks to `scale` over 120 ms; a tap or Enter runs the action.
class Pressable : public FocusPressable {
    Q_OBJECT
public:
    Pressable(QWidget* child, std::function<void()> onTap, double scale = 0.98, QWidget* parent = nullptr);
    QWidget* child() const { return m_child; }
    double pressedScale() const { return m_scale; }
    // The scale the press feedback heads to now.
    double targetScale() const;
    double shownScale() const { return m_shown; }

protected:
    void refreshLook() override;
    void paintEvent(QPaintEvent*) override;
    double focusRingRadius() const override { return 20; }

private:
    QWidget* m_child;
    double m_scale;
    double m_shown = 1.0;
    double m_from = 1.0;
    QVariantAnimation* m_anim = nullptr;
    class ScaleEffect* m_effect;
};

// A number that counts to its value: whole numbers from 0, numbers with
// decimals through their last tenth; later values run from the shown one.
class CountUp : public QWidget {
    Q_OBJECT
public:
    struct Options {
        int decimals = 0;
        ui::TextStyle style;
        QString prefix;
        QString suffix;
        bool signedValue = false;
        int durationMs = 900;
    };
    CountUp(double value, Options options, QWidget* parent = nullptr);
    void setValue(double value);
    double value() const { return m_value; }
    double shownNumber() const { return m_shown; }
    QString text() const;
    QString format(double x) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    void runTo(double from, double to);
    double m_value;
    Options m_options;
    double m_shown = 0;
    bool m_started = false;
    QVariantAnimation* m_anim = nullptr;
};

// A value eased from 0 (then from the shown value) to its target; the
// builder/painter reads current().
class AnimatedFill : public QObject {
    Q_OBJECT
public:
    AnimatedFill(QWidget* owner, double value, int durationMs);
    void setValue(double value);
    double target() const { return m_target; }
    double current() const { return m_current; }
    // Starts the run (on first show of the owner).
    void start();

Q_SIGNALS:
    void changed(double current);

private:
    void runTo(double value);
    QWidget* m_owner;
    double m_target;
    double m_current = 0;
    int m_duration;
    bool m_started = false;
    QVariantAnimation* m_anim = nullptr;
};

// A rounded bar on a faint track; the fraction clamped to 0..1, filled over 1 s.
class HomeProgressBar : public QWidget {
    Q_OBJECT
public:
    HomeProgressBar(double value, double height, std::optional<QColor> color = std::nullopt, QWidget* parent = nullptr);
    void setValue(double value);
    double shownFraction() const { return m_fill->current(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    double m_height;
    std::optional<QColor> m_color;
    AnimatedFill* m_fill;
};

// A ring on its track with a child in the middle; fraction clamped to 0..1.
class ProgressRing : public QWidget {
    Q_OBJECT
public:
    ProgressRing(double value, double size, double stroke, QWidget* child = nullptr, QWidget* parent = nullptr);
    void setValue(double value);
    double shownFraction() const { return m_fill->current(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    double m_size;
    double m_stroke;
    AnimatedFill* m_fill;
};

// A deeper second tone of the accent: lightness lowered by `amount`, hue turned by -8°.
QColor accentDeep(double amount);
QColor accentDeepOf(const QColor& accent, double amount);
// Text and icons on the accent: near-black on a light accent, else white.
QColor onAccent();
QColor onAccentOf(const QColor& accent);
