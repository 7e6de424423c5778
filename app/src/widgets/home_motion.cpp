/*
 * Supplies the dashboard's motion: a shared scope with entrance, ambient and reduce values, and
 * the widgets that animate by it. The scope hangs on its host as a dynamic property, and widgets
 * find it by walking up their parents, mostly when shown, because the tree around them may not be
 * complete earlier. HomeAmbient feeds the ambient value from a loop, while HomeEntrance turns the
 * entrance value into a staggered fade. Numbers, bars, rings and presses run short animations of
 * their own and jump straight to the end value when motion is off.
 */
#include "widgets/home_motion.h"
#include "utils/number_text.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "widgets/anim_steps.h"
#include "widgets/app_anim.h"

#include <QConicalGradient>
#include <QEvent>
#include <QGraphicsEffect>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>

namespace {

const char* const kScopeProperty = "movaraHomeMotion";

// The step receives the eased value, not the raw time. The owner is both parent and connection
// context, so the run ends with it; the caller has to start it.
QVariantAnimation* makeRun(QObject* owner, int ms, QEasingCurve curve, std::function<void(double)> step) {
    auto* anim = new QVariantAnimation(owner);
    anim->setStartValue(0.0);
    anim->setEndValue(1.0);
    anim->setDuration(ms);
    anim->setEasingCurve(curve);
    QObject::connect(anim, &QVariantAnimation::valueChanged, owner,
                     [step = std::move(step)](const QVariant& v) { step(v.toDouble()); });
    return anim;
}

}  // namespace

// --- scope -------------------------------------------------------------------

HomeMotion::HomeMotion(QWidget* host) : QObject(host), m_host(host) {
    // Stored as a plain QObject pointer, which QVariant carries without registration; maybeOf
    // casts it back.
    host->setProperty(kScopeProperty, QVariant::fromValue(static_cast<QObject*>(this)));
}

HomeMotion::~HomeMotion() {
    // Clears the property so that a later lookup from below the host cannot pick up a deleted
    // scope.
    if (m_host) m_host->setProperty(kScopeProperty, QVariant());
}

void HomeMotion::setEntrance(double value) {
    if (value == m_entrance) return;
    m_entrance = value;
    Q_EMIT entranceChanged(value);
}

void HomeMotion::setAmbient(double value) {
    // The first value is emitted even if it equals the initial one, so followers hear of the
    // loop's start.
    if (m_hasAmbient && value == m_ambient) return;
    m_hasAmbient = true;
    m_ambient = value;
    Q_EMIT ambientChanged(value);
}

HomeAmbient::HomeAmbient(QWidget* host, HomeMotion* motion, qint64 periodMs)
    : QObject(host), m_loop(new AppLoop(this, int(periodMs))), m_nap(core::Clock::instance().createTimer(this)),
      m_period(periodMs) {
    connect(m_loop, &AppLoop::tick, motion, [motion](double phase) { motion->setAmbient(phase); });
    m_nap->setSingleShot(true);
    // When the waking period ends the loop stops where it is, and the last ambient value stays in
    // the scope until the next wake.
    connect(m_nap, &core::ClockTimer::timeout, this, [this] {
        m_awake = false;
        sync();
    });
}

void HomeAmbient::wake() {
    // A call while already awake does not prolong the running period.
    if (m_awake) return;
    m_awake = true;
    sync();
}

void HomeAmbient::setAllowed(bool allowed) {
    m_allowed = allowed;
    sync();
}

bool HomeAmbient::isRunning() const { return m_loop->isRunning(); }

void HomeAmbient::sync() {
    // Both conditions have to hold. Withdrawing permission leaves m_awake set, so allowing motion
    // again resumes the loop without a new wake.
    const bool run = m_awake && m_allowed;
    if (run && !m_loop->isRunning()) m_loop->resume();
    else if (!run && m_loop->isRunning()) m_loop->stop();
    // The waking period runs while the motion is allowed: a page held still
    // (under a tour, out of view) keeps no timer, and its period starts
    // whole once it may move again.
    if (run && !m_nap->isActive()) m_nap->start(m_period);
    else if (!run) m_nap->stop();
}

void HomeMotion::setReduce(bool reduce) {
    if (reduce == m_reduce) return;
    m_reduce = reduce;
    Q_EMIT reduceChanged(reduce);
}

// The search begins at the widget itself, and the nearest scope wins over one further out.
HomeMotion* HomeMotion::maybeOf(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant v = w->property(kScopeProperty);
        if (v.isValid())
            if (auto* scope = qobject_cast<HomeMotion*>(v.value<QObject*>())) return scope;
    }
    return nullptr;
}

double HomeMotion::ambientOf(const QWidget* widget) {
    HomeMotion* scope = maybeOf(widget);
    // Outside a scope the phase rests at 1.0, which for a periodic drawing equals its start.
    return scope ? scope->ambient() : 1.0;
}

bool HomeMotion::reduceOf(const QWidget* widget) {
    HomeMotion* scope = maybeOf(widget);
    return scope ? scope->reduce() : !AppAnim::enabled();
}

namespace home_motion {

double easeOutCubic(double t) {
    // The clamp pins times outside 0 to 1 to the ends. Halfway through, u is 0.5 and the result is
    // 1 - 0.125 = 0.875.
    const double u = 1.0 - std::clamp(t, 0.0, 1.0);
    return 1.0 - u * u * u;
}

Interval entranceInterval(int index) {
    // Each index starts 0.06 of the entrance later and lasts 0.46: index 3 runs from 0.18 to 0.64.
    // Index 9 is the last with its full length; index 10 is cut from 1.06 to 1.0.
    const double begin = std::clamp(index * 60 / 1000.0, 0.0, 1.0);
    const double end = std::clamp((index * 60 + 460) / 1000.0, 0.0, 1.0);
    return {begin, std::max(begin, end)};
}

double entranceProgress(int index, double entrance) {
    const Interval i = entranceInterval(index);
    // This test has to come before the one on begin. From index 17 on, begin is clamped to 1.0, so
    // a finished entrance would otherwise count as not yet started and leave the panel invisible.
    if (entrance >= 1.0) return 1.0;  // the run is over: every panel stands
    if (entrance <= i.begin) return 0.0;
    if (entrance >= i.end || i.end <= i.begin) return 1.0;
    // Index 2 spans 0.12 to 0.58; an entrance of 0.35 is halfway through and gives 0.875.
    return easeOutCubic((entrance - i.begin) / (i.end - i.begin));
}

}  // namespace home_motion

void followAmbient(QWidget* widget, std::function<void()> onChange) {
    // Looked up at each show: the widget may be reparented into a scope later.
    struct Follower : QObject {
        QPointer<HomeMotion> scope;
        QMetaObject::Connection link;
        std::function<void()> fn;
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::Show) {
                HomeMotion* now = HomeMotion::maybeOf(static_cast<QWidget*>(o));
                // Hiding and showing within the same scope changes nothing, so links do not pile
                // up. After a change of scope the old link is cut first, and fn runs once to catch
                // up with the new scope's value.
                if (now != scope) {
                    QObject::disconnect(link);
                    scope = now;
                    if (now) link = QObject::connect(now, &HomeMotion::ambientChanged, this, [this](double) { fn(); });
                    fn();
                }
            }
            return false;
        }
    };
    // As a child of the widget the follower is deleted with it, and its connection to the scope
    // goes too.
    auto* f = new Follower;
    f->setParent(widget);
    f->fn = std::move(onChange);
    widget->installEventFilter(f);
}

// --- entrance ------------------------------------------------------------------

// Draws the panel faded and moved down. The panel's picture is taken once
// and drawn again for the next frames of the fade (taking it paints every
// widget of the panel, its texts laid out anew, a frame of its own at each
// step); it is taken again when something in the panel may look otherwise:
// an animation inside it stepped, or a widget in it changed its size,
// place, content, look, hover or focus.
class EntranceEffect : public QGraphicsEffect {
public:
    explicit EntranceEffect(QWidget* panel) : QGraphicsEffect(panel), m_panel(panel) {
        connect(&AnimSteps::instance(), &AnimSteps::stepped, this, [this](QObject* animation) {
            // Steps of animations elsewhere on the page leave the picture alone, and without a
            // picture the walk up the parents is spared.
            if (!m_picture.isNull() && holds(animation)) forget();
        });
    }
    double progress = 1.0;
    // A new progress asks for a redraw but keeps the picture: opacity and offset are applied when
    // it is drawn, so they are not part of it.
    void setProgress(double v) {
        if (v == progress) return;
        progress = v;
        update();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        switch (e->type()) {
        case QEvent::Resize:
        case QEvent::Move:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::LayoutRequest:
        case QEvent::UpdateLater:
        case QEvent::ChildAdded:
        case QEvent::ChildRemoved:
        case QEvent::PaletteChange:
        case QEvent::FontChange:
        case QEvent::StyleChange:
        case QEvent::EnabledChange:
        case QEvent::Enter:
        case QEvent::Leave:
        case QEvent::HoverEnter:
        case QEvent::HoverLeave:
        case QEvent::FocusIn:
        case QEvent::FocusOut:
        case QEvent::DynamicPropertyChange:
            forget();
            // A widget come into the panel is watched from the next picture on.
            if (e->type() == QEvent::ChildAdded) m_watching = false;
            break;
        default:
            break;
        }
        return QGraphicsEffect::eventFilter(watched, e);
    }
    void sourceChanged(ChangeFlags) override { forget(); }
    void draw(QPainter* painter) override {
        if (progress <= 0.0) return;
        // The picture's place is kept relative to the panel's origin on the device. If that origin
        // differs in a later frame, the same picture still lands on the panel.
        const QPointF origin = painter->deviceTransform().map(QPointF(0, 0));
        if (m_picture.isNull()) {
            watch();
            QPoint offset;
            m_picture = sourcePixmap(Qt::DeviceCoordinates, &offset);
            m_pictureAt = QPointF(offset) - origin;
        }
        painter->save();
        // The pixmap is already in device coordinates; with the painter's transform left on, it
        // would be applied a second time.
        painter->setWorldTransform(QTransform());
        painter->setOpacity(progress);
        // The panel starts 14 units low and rises as it fades in: at progress 0.875 it is 1.75
        // units below its final place.
        painter->drawPixmap(origin + m_pictureAt + QPointF(0, pxF((1.0 - progress) * 14.0)), m_picture);
        painter->restore();
    }

private:
    void forget() { m_picture = QPixmap(); }
    bool holds(QObject* o) const {
        // An animation is no widget, so the walk follows QObject parents: an animation owned by a
        // widget in the panel is found through its owner.
        for (; o; o = o->parent())
            if (o == m_panel) return true;
        return false;
    }
    // Runs again after a ChildAdded. Qt keeps a single entry for a filter installed twice on the
    // same object, so widgets already watched do not report double.
    void watch() {
        if (m_watching) return;
        m_watching = true;
        m_panel->installEventFilter(this);
        for (QWidget* w : m_panel->findChildren<QWidget*>()) w->installEventFilter(this);
    }
    QWidget* m_panel;
    QPixmap m_picture;
    QPointF m_pictureAt;
    bool m_watching = false;
};

HomeEntrance::HomeEntrance(int index, QWidget* child, QWidget* parent) : QWidget(parent), m_index(index), m_child(child) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(child);
    setObjectName(QStringLiteral("homeEntrance%1").arg(index));
}

double HomeEntrance::progress() const {
    // Without a scope, or with reduced motion, the panel simply stands, whatever the entrance
    // value is.
    if (!m_scope || m_scope->reduce()) return 1.0;
    return home_motion::entranceProgress(m_index, m_scope->entrance());
}

void HomeEntrance::attach() {
    HomeMotion* scope = HomeMotion::maybeOf(this);
    if (scope == m_scope) return;
    // A panel moved to another scope would otherwise keep answering to the old one as well.
    if (m_scope) m_scope->disconnect(this);
    m_scope = scope;
    if (scope) {
        connect(scope, &HomeMotion::entranceChanged, this, [this](double) { apply(); });
        connect(scope, &HomeMotion::reduceChanged, this, [this](bool) { apply(); });
    }
}

void HomeEntrance::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Attaching comes first, because apply reads its progress from the scope found here. A panel
    // shown after the entrance has ended gets 1.0 and no effect at all.
    attach();
    apply();
}

// The fade's effect is on the panel only while the panel fades: once it
// stands it goes (Qt draws the panel's own place again). Turning an effect
// off instead has Qt draw the whole of the panel's parent again: every panel
// of the page, on each frame where one of them ends its fade.
void HomeEntrance::apply() {
    const double v = progress();
    if (v >= 1.0) {
        if (m_effect) setGraphicsEffect(nullptr);  // deletes it
        return;
    }
    if (!m_effect) {
        m_effect = new EntranceEffect(this);
        setGraphicsEffect(m_effect);
    }
    m_effect->setProgress(v);
}

bool HomeEntrance::fading() const { return m_effect != nullptr; }

// --- press feedback --------------------------------------------------------------

void ScaleEffect::draw(QPainter* painter) {
    // At full size the source is painted directly, without the detour through a pixmap that smooth
    // scaling would soften.
    if (scale >= 0.9999) {
        drawSource(painter);
        return;
    }
    QPoint offset;
    const QPixmap pm = sourcePixmap(Qt::DeviceCoordinates, &offset);
    painter->save();
    painter->setWorldTransform(QTransform());
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box(offset, pm.deviceIndependentSize());
    const QPointF c = box.center();
    // Shifting the centre to the origin, scaling and shifting back keeps the centre fixed: at 0.97
    // a box 200 wide loses 3 on each side.
    QTransform t;
    t.translate(c.x(), c.y());
    t.scale(scale, scale);
    t.translate(-c.x(), -c.y());
    painter->setTransform(t);
    painter->drawPixmap(offset, pm);
    painter->restore();
}

Pressable::Pressable(QWidget* child, std::function<void()> onTap, double scale, QWidget* parent)
    : FocusPressable(parent), m_child(child), m_scale(scale), m_effect(new ScaleEffect(this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(child);
    // The child's own empty parts take the press too.
    child->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    setGraphicsEffect(m_effect);
    if (onTap) setOnPressed(std::move(onTap));
    else setFocusPolicy(Qt::NoFocus);
}

double Pressable::targetScale() const {
    // Without an action a press gives no feedback, since nothing would follow from it.
    return (m_down && hasPressAction() && !HomeMotion::reduceOf(this)) ? m_scale : 1.0;
}

void Pressable::refreshLook() {
    FocusPressable::refreshLook();
    // A Tab stop exactly while it has an action: one given later (a toggle
    // made before its state) is reached from the keyboard too.
    if (!hasPressAction()) {
        if (focusPolicy() != Qt::NoFocus) setFocusPolicy(Qt::NoFocus);
    } else if (focusPolicy() == Qt::NoFocus) {
        setFocusPolicy(Qt::StrongFocus);
    }
    const double target = targetScale();
    // The check for a running animation matters on a quick release: the press run may not have
    // moved m_shown from 1.0 yet, so the target looks reached, but left alone that run would go on
    // to shrink the child. With nothing to animate, a repaint still brings the focus mark up to
    // date.
    if (target == m_shown && !(m_anim && m_anim->state() == QAbstractAnimation::Running)) {
        update();
        return;
    }
    if (m_anim) m_anim->stop();
    if (!AppAnim::enabled()) {
        m_shown = target;
        m_effect->scale = target;
        m_effect->update();
        return;
    }
    // Starting from the size now on screen lets a release in the middle of a press turn round
    // without a jump.
    m_from = m_shown;
    delete m_anim;
    m_anim = makeRun(this, 120, QEasingCurve::OutQuad, [this, target](double t) {
        m_shown = m_from + (target - m_from) * t;
        m_effect->scale = m_shown;
        m_effect->update();
    });
    m_anim->start();
}

void Pressable::paintEvent(QPaintEvent*) {
    if (!showsFocusMark()) return;
    QPainter p(this);
    paintFocusMark(p, QRectF(rect()), 20);
}

// --- counting number -----------------------------------------------------------

CountUp::CountUp(double value, Options options, QWidget* parent)
    : QWidget(parent), m_value(value), m_options(std::move(options)) {
    setObjectName(QStringLiteral("homeCountUp"));
    m_shown = value;  // until the first show starts the count
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QString CountUp::format(double x) const {
    QString out = m_options.prefix;
    // Rounding comes before the sign is chosen, so the sign fits the digits shown: with one
    // decimal, 0.04 gets no plus, and -0.04 becomes plain 0.0 instead of -0.0. Negative decimals
    // round to tens or beyond: at -1, 47 is shown as 50.
    const double rounded = std::round(x * std::pow(10.0, m_options.decimals)) / std::pow(10.0, m_options.decimals);
    if (m_options.signedValue && rounded > 0) out += QLatin1Char('+');
    out += number_text::fixed(rounded == 0 ? 0.0 : rounded, std::max(0, m_options.decimals));
    out += m_options.suffix;
    return out;
}

QString CountUp::text() const { return format(m_shown); }

QSize CountUp::sizeHint() const {
    // Room for the final text (and for the widest number on the way).
    const QFontMetrics fm(m_options.style.font());
    const int w = std::max(fm.horizontalAdvance(format(m_value)), fm.horizontalAdvance(format(0)));
    return {w + 2, fm.height()};
}

void CountUp::runTo(double from, double to) {
    if (m_anim) m_anim->stop();
    // This path has to set m_shown itself, as no step will follow to bring it to the target.
    if (HomeMotion::reduceOf(this) || !AppAnim::enabled() || m_options.durationMs <= 0) {
        m_shown = to;
        update();
        return;
    }
    delete m_anim;
    m_anim = makeRun(this, m_options.durationMs, QEasingCurve::OutCubic, [this, from, to](double t) {
        m_shown = from + (to - from) * t;
        update();
    });
    m_shown = from;
    m_anim->start();
}

void CountUp::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Only the first show counts up; coming back to the page later leaves the number standing.
    if (m_started) return;
    m_started = true;
    // Whole numbers count from zero, while values with decimals cover just the last tenth: 72.5
    // starts at 65.25.
    runTo(m_options.decimals <= 0 ? 0.0 : 0.9 * m_value, m_value);
}

void CountUp::setValue(double value) {
    if (value == m_value) return;
    m_value = value;
    updateGeometry();
    // Before the first show there is nothing to animate; showEvent will count to the value stored
    // here.
    if (!m_started) {
        m_shown = value;
        return;
    }
    // Counts on from the number on screen, so a change during a run does not jump back.
    runTo(m_shown, value);
}

void CountUp::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setFont(m_options.style.font());
    p.setPen(m_options.style.color.isValid() ? m_options.style.color : ClientColors::textPrimary());
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, text());
}

// --- animated fill ---------------------------------------------------------------

AnimatedFill::AnimatedFill(QWidget* owner, double value, int durationMs)
    : QObject(owner), m_owner(owner), m_target(value), m_current(value), m_duration(durationMs) {}

// Until the first start the fill holds its full value; here it drops to 0 and runs up. The owners
// call this on every show, and the flag makes later calls do nothing.
void AnimatedFill::start() {
    if (m_started) return;
    m_started = true;
    m_current = 0;
    runTo(m_target);
}

void AnimatedFill::setValue(double value) {
    m_target = value;
    // No signal is sent before the start: the value is only kept, and start will run to the latest
    // target.
    if (!m_started) {
        m_current = value;
        return;
    }
    runTo(value);
}

void AnimatedFill::runTo(double value) {
    if (m_anim) m_anim->stop();
    if (HomeMotion::reduceOf(m_owner) || !AppAnim::enabled()) {
        m_current = value;
        // The jump is reported like a step, because the owners repaint on this signal alone.
        Q_EMIT changed(m_current);
        return;
    }
    const double from = m_current;
    delete m_anim;
    m_anim = makeRun(this, m_duration, QEasingCurve::OutCubic, [this, from, value](double t) {
        m_current = from + (value - from) * t;
        Q_EMIT changed(m_current);
    });
    m_anim->start();
}

// --- bar and ring ------------------------------------------------------------------

HomeProgressBar::HomeProgressBar(double value, double height, std::optional<QColor> color, QWidget* parent)
    : QWidget(parent), m_height(height), m_color(color), m_fill(new AnimatedFill(this, std::clamp(value, 0.0, 1.0), 1000)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(px(height));
    connect(m_fill, &AnimatedFill::changed, this, [this](double) { update(); });
}

// Limited as in the constructor, so a value of 1.2 shows as a full bar.
void HomeProgressBar::setValue(double value) { m_fill->setValue(std::clamp(value, 0.0, 1.0)); }

QSize HomeProgressBar::sizeHint() const { return {px(120), px(m_height)}; }

void HomeProgressBar::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    m_fill->start();
}

void HomeProgressBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QRectF track(rect());
    const double r = track.height() / 2;
    p.setBrush(ClientColors::fg(0.06));
    p.drawRoundedRect(track, r, r);
    const double f = std::clamp(m_fill->current(), 0.0, 1.0);
    if (f <= 0) return;
    const QColor c = m_color.value_or(AppColors::primary());
    QRectF bar(track.topLeft(), QSizeF(track.width() * f, track.height()));
    QLinearGradient g(bar.topLeft(), bar.topRight());
    g.setColorAt(0, AppAnim::mix(c, Qt::white, 0.18));
    g.setColorAt(1, c);
    p.setBrush(g);
    // The horizontal radius shrinks with a short bar: 3 wide and 8 high gives 1.5 across instead
    // of 4, so the rounded ends still fit.
    p.drawRoundedRect(bar, std::min(r, bar.width() / 2), r);
}

ProgressRing::ProgressRing(double value, double size, double stroke, QWidget* child, QWidget* parent)
    : QWidget(parent), m_size(size), m_stroke(stroke), m_fill(new AnimatedFill(this, std::clamp(value, 0.0, 1.0), 1000)) {
    setFixedSize(px(size), px(size));
    connect(m_fill, &AnimatedFill::changed, this, [this](double) { update(); });
    if (child) {
        auto* box = new QVBoxLayout(this);
        box->setContentsMargins(0, 0, 0, 0);
        box->addWidget(child, 0, Qt::AlignCenter);
    }
}

void ProgressRing::setValue(double value) { m_fill->setValue(std::clamp(value, 0.0, 1.0)); }

QSize ProgressRing::sizeHint() const { return {px(m_size), px(m_size)}; }

void ProgressRing::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    m_fill->start();
}

void ProgressRing::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = pxF(m_stroke);
    // A pen is centred on its outline, so the circle is drawn in by half the stroke; otherwise the
    // outer half would be cut off at the widget's edge.
    const QRectF circle = QRectF(rect()).adjusted(s / 2, s / 2, -s / 2, -s / 2);
    p.setPen(QPen(ClientColors::fg(0.08), s));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(circle);
    const double f = std::clamp(m_fill->current(), 0.0, 1.0);
    if (f <= 0) return;
    const QColor accent = AppColors::primary();
    // Qt's conical gradient turns counter-clockwise from 3 o'clock; the arc
    // runs clockwise from the top, so the gradient starts at the top too.
    QConicalGradient g(circle.center(), 90);
    g.setColorAt(0, accent);
    // The arc runs against the gradient: it begins at position 1, the lighter mix, and a quarter
    // fill ends at position 0.75.
    g.setColorAt(1, AppAnim::mix(accent, Qt::white, 0.25));
    QPen pen(QBrush(g), s);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    // Qt counts arcs in sixteenths of a degree, and a negative span runs clockwise: a fill of 0.25
    // gives -1440.
    p.drawArc(circle, 90 * 16, -int(std::round(f * 360 * 16)));
}

// --- accent helpers ------------------------------------------------------------------

QColor accentDeepOf(const QColor& accent, double amount) {
    float h, s, l, a;
    accent.toHsl().getHslF(&h, &s, &l, &a);
    // Qt reports a negative hue for greys, which is taken as 0. The turn back by 8 degrees may
    // pass zero, so a hue of 3 becomes -5 and then 355.
    double hue = (h < 0 ? 0.0 : h * 360.0) - 8.0;
    hue = std::fmod(hue + 360.0, 360.0);
    const double light = std::clamp(double(l) - amount, 0.0, 1.0);
    return QColor::fromHslF(float(hue / 360.0), s, float(light), a).toRgb();
}

QColor accentDeep(double amount) { return accentDeepOf(AppColors::primary(), amount); }

QColor onAccentOf(const QColor& accent) {
    // Undoes the sRGB curve, since the luminance weights below apply to linear light.
    auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    const double lum = 0.2126 * channel(accent.redF()) + 0.7152 * channel(accent.greenF()) + 0.0722 * channel(accent.blueF());
    // Pure yellow reaches about 0.93 and gets dark text, while pure red stays near 0.21 and gets
    // white.
    return lum > 0.55 ? QColor(0xFF141414u) : QColor(Qt::white);
}

QColor onAccent() { return onAccentOf(AppColors::primary()); }
