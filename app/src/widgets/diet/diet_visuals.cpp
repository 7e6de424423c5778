/*
 * Paints the small visuals of the diet tab (ring, check mark, macro bars, chips, counter, pills)
 * and supplies the colours and number format they share. The painters are free functions that take
 * a progress, so other widgets can draw the same shapes. Animated widgets own a DietAnimatedValue:
 * a setter gives it a target, its changed signal asks for a repaint, and paintEvent reads the
 * value shown. Ring, macro bar and counter hold their animation back until they are first shown.
 * With reduced motion the value jumps straight to its target.
 */
#include "widgets/diet/diet_visuals.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/window_metrics.h"
#include "icons/app_glyph.h"
#include "l10n/app_lang.h"
#include "widgets/app_anim.h"
#include "widgets/elided_label.h"
#include "widgets/focus_mark.h"
#include "widgets/home_motion.h"

#include <QConicalGradient>
#include <QEasingCurve>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kDietPi = std::numbers::pi;

// The clamp keeps a progress outside 0 to 1 from pushing the mix past either colour.
QColor dietMixed(const QColor& a, const QColor& b, double t) { return AppAnim::mix(a, b, std::clamp(t, 0.0, 1.0)); }

// Qt's arcs count sixteenths of a degree, counter-clockwise from three o'clock.
int dietQtAngle(double radians) { return int(std::lround(-radians * 180.0 / kDietPi * 16.0)); }

}  // namespace

// The second control point lies at 1.275, so the curve rises above 1 before it settles there. A
// caller that cannot use values over 1 has to clamp them, as dietCheckPhases does. The curve is
// built once and the reference stays valid.
const QEasingCurve& dietEaseOutBack() {
    static const QEasingCurve curve = [] {
        QEasingCurve c(QEasingCurve::BezierSpline);
        c.addCubicBezierSegment(QPointF(0.175, 0.885), QPointF(0.32, 1.275), QPointF(1, 1));
        return c;
    }();
    return curve;
}

namespace {

// Motion is reduced by the application-wide switch or by the owner; without an owner only the
// switch counts.
bool dietReducedFor(const QWidget* owner) { return !AppAnim::enabled() || (owner && HomeMotion::reduceOf(owner)); }

}  // namespace

// --- colours ------------------------------------------------------------------

namespace diet_ink {
QColor primary() { return ClientColors::isLight() ? QColor(0xFF141414) : QColor(0xFFF5F5F5); }
QColor secondary() { return ClientColors::textSecondary(); }
QColor tertiary() { return ClientColors::textTertiary(); }
QColor success() { return ClientColors::success(); }
QColor warning() { return ClientColors::warning(); }
}  // namespace diet_ink

QColor dietOverColor() { return ClientColors::isLight() ? QColor(0xFFB45309) : diet_ink::warning(); }

namespace DietMacroColors {
QColor protein() { return AppColors::primary(); }
// Shares its base with protein, so it is shifted 32 % towards black on light and towards white on
// dark to stay distinguishable from it.
QColor carbs() {
    return dietMixed(AppColors::primary(), ClientColors::isLight() ? QColor(Qt::black) : QColor(Qt::white), 0.32);
}
QColor fat() { return accentDeep(0.14); }
}  // namespace DietMacroColors

ui::TextStyle dietHeadlineStyle(double size) {
    ui::TextStyle s = ui::TextStyle::of(size, 900, diet_ink::primary());
    s.letterSpacing = -0.4;
    return s;
}

QString dietThousands(qint64 value) { return dietThousands(value, AppLang::isEnglish()); }

QString dietThousands(qint64 value, bool english) {
    const bool negative = value < 0;
    // Negating the smallest qint64 directly would overflow. Adding 1 first and giving it back as
    // unsigned avoids that: -5 becomes 4, then 5.
    const quint64 magnitude = negative ? quint64(-(value + 1)) + 1 : quint64(value);
    QString digits = QString::number(magnitude);
    const QChar sep = english ? QLatin1Char(',') : QLatin1Char('.');
    // Works from the right, so an insertion does not move the positions still to come: 1234567
    // becomes 1234.567, then 1.234.567. Stopping above 0 keeps a separator from leading a number
    // such as 123.
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3) digits.insert(i, sep);
    return negative ? QLatin1Char('-') + digits : digits;
}

// --- painters -------------------------------------------------------------------

DietRingGeometry dietRingGeometry(double progress, const QList<DietRingSegment>& segments) {
    // The result holds either segments or a main arc. One segment with a share above 0.001 is
    // enough to leave main empty.
    DietRingGeometry g;
    QList<DietRingSegment> shown;
    for (const DietRingSegment& s : segments)
        if (s.share > 0.001) shown.append(s);
    if (!shown.isEmpty()) {
        const double n = double(shown.size());
        const double gap = shown.size() >= 2 ? 0.1 : 0.0;
        // The gaps are taken off the circle before the shares are applied. Two shares of 0.6 and
        // 0.4 at full progress split 6.083 radians into 3.650 and 2.433, and two gaps of 0.1 close
        // the circle. Shares should add up to 1, as they are not normalised here.
        const double usable = (2 * kDietPi - gap * n) * progress;
        // Half a gap past twelve o'clock, so that at full progress the gap between the last and
        // first segment is centred there.
        double start = -kDietPi / 2 + gap / 2;
        for (const DietRingSegment& s : shown) {
            const double sweep = usable * s.share;
            g.segments.append(DietArc{start, sweep, s.color});
            // The gap scales with the progress like the sweeps, so the whole figure opens out
            // evenly.
            start += sweep + gap * progress;
        }
        return g;
    }
    if (progress <= 0.001) return g;
    // The colour stays invalid because paintDietRing shades this arc from its own colour argument.
    g.main = DietArc{-kDietPi / 2, progress * 2 * kDietPi, QColor()};
    return g;
}

void paintDietRing(QPainter& p, const QRectF& area, double progress, double stroke, const QColor& color,
                   const QColor& track, const QList<DietRingSegment>& segments, bool glow) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    // A pen paints half its width to each side of the path, so this inset puts the stroke's outer
    // edge exactly on the area.
    const QRectF box = area.adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
    p.setPen(QPen(track, stroke, Qt::SolidLine, Qt::FlatCap));
    p.drawEllipse(box);
    const DietRingGeometry g = dietRingGeometry(progress, segments);
    for (const DietArc& arc : g.segments) {
        p.setPen(QPen(arc.color, stroke, Qt::SolidLine, Qt::RoundCap));
        // The geometry counts radians clockwise, Qt the other way. Twelve o'clock, -π/2, becomes
        // +1440, and a clockwise quarter turn becomes a span of -1440.
        p.drawArc(box, dietQtAngle(arc.start), dietQtAngle(arc.sweep));
    }
    if (g.main) {
        const int start = dietQtAngle(g.main->start);
        const int span = dietQtAngle(g.main->sweep);
        if (glow) {
            // A soft halo: widening strokes fading out (about sigma = 0.6 × stroke),
            // kept inside the ring's circle so that the widget's square edges never cut it.
            p.save();
            QPainterPath circle;
            circle.addEllipse(area);
            p.setClipPath(circle, Qt::IntersectClip);
            const double sigma = stroke * 0.6;
            // From outside in the strokes are about 3.2, 2.4 and 1.7 times as wide as the ring,
            // with alpha 0.08, 0.10 and 0.14. They overlap, so the halo is densest next to the
            // ring.
            for (int i = 3; i >= 1; --i) {
                p.setPen(QPen(colors::withAlpha(color, 0.35 / (i + 1.5)), stroke + sigma * i * 1.2, Qt::SolidLine,
                              Qt::RoundCap));
                p.drawArc(box, start, span);
            }
            p.restore();
        }
        // Counter-clockwise stops from twelve o'clock: the arc's start (just
        // clockwise of twelve) is the lightened colour.
        QConicalGradient shade(box.center(), 90);
        shade.setColorAt(0.0, color);
        // The arc runs clockwise from position 1 down to 1 - progress, so the light tone has faded
        // out completely after 60 % of the circle.
        shade.setColorAt(0.4, color);
        shade.setColorAt(1.0, dietMixed(color, Qt::white, 0.28));
        p.setPen(QPen(QBrush(shade), stroke, Qt::SolidLine, Qt::RoundCap));
        p.drawArc(box, start, span);
    }
    p.restore();
}

// Splits one progress into overlapping steps: the disc fills until 0.55 while the tick starts at
// 0.35. At t = 0.5 the fill is 0.91 and the tick 0.23. Both are clamped, so a t outside 0 to 1 is
// accepted.
DietCheckPhases dietCheckPhases(double t) {
    DietCheckPhases out;
    out.fill = std::clamp(t / 0.55, 0.0, 1.0);
    // The cap limits the overshoot to 8 %, and a completed fill is pinned to 1 so that the disc
    // ends exactly on the ring's radius.
    out.scale = out.fill >= 1.0 ? 1.0 : std::clamp(dietEaseOutBack().valueForProgress(out.fill), 0.0, 1.08);
    out.tick = std::clamp((t - 0.35) / 0.65, 0.0, 1.0);
    return out;
}

void paintDietCheck(QPainter& p, const QRectF& area, double t, const QColor& checked, const QColor& ring) {
    const DietCheckPhases ph = dietCheckPhases(t);
    const double w = area.width(), h = area.height();
    const double unit = pxF(1);
    // 0.75 is half of the 1.5 unit outline, which therefore stays inside the area.
    const double r = w / 2 - 0.75 * unit;
    const QPointF c = area.center();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(dietMixed(ring, checked, ph.fill), 1.5 * unit));
    p.drawEllipse(c, r, r);
    if (ph.fill > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(colors::withAlpha(checked, ph.fill));
        p.drawEllipse(c, r * ph.scale, r * ph.scale);
    }
    if (ph.tick > 0) {
        // The corner points are fractions of the area, so the tick scales with it. A 20 unit
        // square gives (5.8, 10.4), (8.8, 13.2) and (14.4, 7.4).
        QPainterPath tick(QPointF(area.left() + 0.29 * w, area.top() + 0.52 * h));
        tick.lineTo(area.left() + 0.44 * w, area.top() + 0.66 * h);
        tick.lineTo(area.left() + 0.72 * w, area.top() + 0.37 * h);
        QPainterPath drawn = tick;
        if (ph.tick < 1.0) {
            // The first fraction of the path by length.
            const double length = tick.length() * ph.tick;
            const QPointF a = tick.elementAt(0), b = tick.elementAt(1), e = tick.elementAt(2);
            const double first = QLineF(a, b).length();
            drawn = QPainterPath(a);
            // The strokes differ in length, so the cut goes by distance and the pen seems to move
            // evenly. In a 20 unit square they measure about 4.10 and 8.06; at half progress 6.08
            // is due, which is the whole first stroke and about a quarter of the second.
            if (length <= first) {
                drawn.lineTo(a + (b - a) * (length / first));
            } else {
                drawn.lineTo(b);
                const double second = QLineF(b, e).length();
                drawn.lineTo(b + (e - b) * std::min(1.0, (length - first) / second));
            }
        }
        p.setBrush(Qt::NoBrush);
        // The line grows with the mark but not below 1.6 units, which takes effect for marks
        // narrower than about 17 units.
        p.setPen(QPen(Qt::white, std::max(1.6 * unit, 0.095 * w), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(drawn);
    }
    p.restore();
}

void paintDashedRRect(QPainter& p, const QRectF& area, const QColor& color, double radius, double dash, double gap,
                      double width) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, width, Qt::CustomDashLine, Qt::FlatCap);
    // QPen measures dash patterns in pen widths, so the lengths are divided by the width: a dash
    // of 6 with a pen of 1.5 is passed as 4. The width must therefore be above 0.
    pen.setDashPattern({dash / width, gap / width});
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(area.adjusted(width / 2, width / 2, -width / 2, -width / 2), radius, radius);
    p.restore();
}

// --- DietAnimatedValue ---------------------------------------------------------------

DietAnimatedValue::DietAnimatedValue(QWidget* owner, double shown, int durationMs)
    : DietAnimatedValue(owner, shown, durationMs, QEasingCurve(QEasingCurve::OutCubic)) {}

// Starts at rest, with shown and target equal, so nothing moves until setTarget is given another
// value.
DietAnimatedValue::DietAnimatedValue(QWidget* owner, double shown, int durationMs, const QEasingCurve& curve)
    : QObject(owner), m_owner(owner), m_target(shown), m_shown(shown) {
    m_tween = new ClockTween(
        this, durationMs,
        [this](double t) {
            // m_from and m_target stay fixed during a run. With an overshooting curve t can pass
            // 1, and the shown value then passes its target for a moment.
            m_shown = m_from + (m_target - m_from) * t;
            Q_EMIT changed();
        },
        curve);
}

void DietAnimatedValue::setTarget(double target) { setTarget(target, m_tween->duration()); }

// Moves to the target from whatever is shown now, or jumps with reduced motion. The duration is
// kept in the tween, so a later call of the overload without one uses it again.
void DietAnimatedValue::setTarget(double target, int durationMs) {
    if (dietReducedFor(m_owner)) {
        jumpTo(target);
        return;
    }
    // Repeating a target that is already being approached or has been reached must not restart the
    // run; setters can thus be called with unchanged data.
    if (target == m_target && (m_tween->isRunning() || m_shown == target)) return;
    // Starting from the shown value avoids a visible jump when the target changes midway:
    // interrupted at 0.6 on the way to 1, a new target of 0.2 runs from 0.6.
    m_from = m_shown;
    m_target = target;
    m_tween->setDuration(durationMs);
    m_tween->restart();
}

void DietAnimatedValue::jumpTo(double value) {
    // Stops first, so that a running tween cannot write over the value set here. The signal is
    // still emitted, as the owner repaints only on it.
    m_tween->stop();
    m_from = m_target = m_shown = value;
    Q_EMIT changed();
}

bool DietAnimatedValue::isRunning() const { return m_tween->isRunning(); }

// --- DietRing ---------------------------------------------------------------------------

DietRing::DietRing(double fraction, double size, double stroke, std::optional<QColor> color,
                   QList<DietRingSegment> segments, QWidget* middle, QWidget* parent)
    : QWidget(parent), m_fraction(fraction), m_size(size), m_stroke(stroke), m_color(std::move(color)),
      m_segments(std::move(segments)), m_middle(middle), m_fill(new DietAnimatedValue(this, 0, 1000)) {
    setFixedSize(px(size), px(size));
    if (m_middle) m_middle->setParent(this);
    // The fill was created at 0 and stays there until showEvent gives it the real fraction.
    connect(m_fill, &DietAnimatedValue::changed, this, [this] { update(); });
}

double DietRing::shownFill() const { return m_fill->shown(); }

// Only the animated fill is clamped. m_fraction keeps the raw value, so 1.2 draws a full ring and
// drawnColor can still tell that it is over. Before the first show the value is just stored.
void DietRing::setFraction(double fraction) {
    m_fraction = fraction;
    if (m_started) m_fill->setTarget(std::clamp(fraction, 0.0, 1.0));
    update();
}

void DietRing::setColor(std::optional<QColor> color) {
    m_color = std::move(color);
    update();
}

void DietRing::setSegments(QList<DietRingSegment> segments) {
    m_segments = std::move(segments);
    update();
}

QColor DietRing::drawnColor() const {
    // The small tolerance keeps a fraction that misses 1 by rounding from turning to the warning
    // colour. Segments bring their own colours and are not affected.
    if (m_fraction > 1.0001) return diet_ink::warning();
    return m_color.value_or(AppColors::primary());
}

QSize DietRing::sizeHint() const { return QSize(px(m_size), px(m_size)); }

void DietRing::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // The sweep from 0 plays on the first show only; hiding the ring and showing it again leaves
    // the fill as it is.
    if (m_started) return;
    m_started = true;
    m_fill->setTarget(std::clamp(m_fraction, 0.0, 1.0));
}

void DietRing::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (!m_middle) return;
    // The middle widget gets its preferred size, cut down to the ring's, and is centred: a 60 by
    // 40 hint in a ring of 100 lands at (20, 30).
    const QSize hint = m_middle->sizeHint().boundedTo(size());
    m_middle->setGeometry(QRect(QPoint((width() - hint.width()) / 2, (height() - hint.height()) / 2), hint));
}

void DietRing::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const double side = std::min(width(), height());
    const QRectF area((width() - side) / 2, (height() - side) / 2, side, side);
    paintDietRing(p, area, m_fill->shown(), pxF(m_stroke), drawnColor(), ClientColors::fg(0.07), m_segments,
                  !ClientColors::isLight());
}

// --- DietCheckMark ---------------------------------------------------------------------

DietCheckMark::DietCheckMark(bool checked, double size, bool muted, QWidget* parent)
    : QWidget(parent), m_checked(checked), m_muted(muted), m_size(size),
      m_t(new DietAnimatedValue(this, checked ? 1.0 : 0.0, 420)) {
    setFixedSize(px(size), px(size));
    // Lets clicks through to whatever control the mark sits on.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(m_t, &DietAnimatedValue::changed, this, [this] { update(); });
}

void DietCheckMark::setChecked(bool checked) {
    if (checked == m_checked) return;
    m_checked = checked;
    // Unchecking takes less than half the time of checking. Both durations are passed explicitly
    // because the animated value remembers the last one it was given.
    m_t->setTarget(checked ? 1.0 : 0.0, checked ? 420 : 200);
}

void DietCheckMark::setMuted(bool muted) {
    if (muted == m_muted) return;
    m_muted = muted;
    update();
}

double DietCheckMark::progress() const { return m_t->shown(); }

QSize DietCheckMark::sizeHint() const { return QSize(px(m_size), px(m_size)); }

void DietCheckMark::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Muting weakens only the empty ring, whose colour gives way to the success colour as the mark
    // fills.
    paintDietCheck(p, QRectF(rect()), m_t->shown(), diet_ink::success(), ClientColors::fg(m_muted ? 0.18 : 0.26));
}

// --- DietMacroBar -----------------------------------------------------------------------

DietMacroBar::DietMacroBar(double fraction, QColor color, double height, QWidget* parent)
    : QWidget(parent), m_fraction(fraction), m_color(std::move(color)), m_height(height),
      m_fill(new DietAnimatedValue(this, 0, 1000)) {
    setFixedHeight(px(height));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_fill, &DietAnimatedValue::changed, this, [this] { update(); });
}

// Works like the ring: the raw fraction is kept for the warning colour, and the animated fill is
// clamped and waits for the first show.
void DietMacroBar::setFraction(double fraction) {
    m_fraction = fraction;
    if (m_started) m_fill->setTarget(std::clamp(fraction, 0.0, 1.0));
    update();
}

void DietMacroBar::setColor(const QColor& color) {
    m_color = color;
    update();
}

QColor DietMacroBar::drawnColor() const { return m_fraction > 1.0001 ? diet_ink::warning() : m_color; }

double DietMacroBar::shownFill() const { return m_fill->shown(); }

QSize DietMacroBar::sizeHint() const { return QSize(px(40), px(m_height)); }

void DietMacroBar::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (m_started) return;
    m_started = true;
    m_fill->setTarget(std::clamp(m_fraction, 0.0, 1.0));
}

void DietMacroBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const double h = height();
    const double radius = h / 2;
    p.setBrush(ClientColors::fg(0.07));
    p.drawRoundedRect(QRectF(rect()), radius, radius);
    const double w = width() * m_fill->shown();
    if (w <= 0.0) return;
    const QColor c = drawnColor();
    // The gradient spans the filled part, not the track, so the tip has the full colour at any
    // length. The minimum of 1 keeps its two ends apart for a very short fill.
    QLinearGradient shade(0, 0, std::max(1.0, w), 0);
    shade.setColorAt(0, dietMixed(c, Qt::white, 0.16));
    shade.setColorAt(1, c);
    p.setBrush(shade);
    // A fill narrower than the bar is high gets a smaller horizontal radius: 4 wide and 8 high
    // uses 2 by 4, so the corners still fit.
    p.drawRoundedRect(QRectF(0, 0, w, h), std::min(radius, w / 2), radius);
}

// --- DietMacroSplitBar -------------------------------------------------------------------

DietMacroSplitBar::DietMacroSplitBar(int protein, int carbs, int fat, double height, std::optional<double> width,
                                     QWidget* parent)
    : QWidget(parent), m_protein(protein), m_carbs(carbs), m_fat(fat), m_height(height), m_width(width) {
    setFixedHeight(px(height));
    if (width)
        setFixedWidth(px(*width));
    else
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void DietMacroSplitBar::setGrams(int protein, int carbs, int fat) {
    m_protein = protein;
    m_carbs = carbs;
    m_fat = fat;
    update();
}

void DietMacroSplitBar::setOpacity(double opacity) {
    m_opacity = opacity;
    update();
}

// Weights go by energy, not grams, at 4, 4 and 9 kcal per gram. 100, 200 and 50 g give 400, 800
// and 450 kcal, so the weights are 242, 485 and 273. Negative grams count as 0, a trace keeps a
// weight of at least 1, and without grams the list is empty.
QList<DietMacroSplitBar::Part> DietMacroSplitBar::partsFor(int protein, int carbs, int fat) {
    const double energies[] = {std::max(0, protein) * 4.0, std::max(0, carbs) * 4.0, std::max(0, fat) * 9.0};
    const QColor colours[] = {DietMacroColors::protein(), DietMacroColors::carbs(), DietMacroColors::fat()};
    const double sum = energies[0] + energies[1] + energies[2];
    QList<Part> parts;
    if (sum <= 0) return parts;
    for (int i = 0; i < 3; ++i)
        if (energies[i] > 0) parts.append(Part{std::max(1, int(std::lround(energies[i] / sum * 1000))), colours[i]});
    return parts;
}

QSize DietMacroSplitBar::sizeHint() const { return QSize(px(m_width.value_or(64)), px(m_height)); }

void DietMacroSplitBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(m_opacity);
    p.setPen(Qt::NoPen);
    const QRectF bar(rect());
    const double radius = bar.height() / 2;
    QPainterPath clip;
    clip.addRoundedRect(bar, radius, radius);
    // The clip rounds the bar's outer ends while the parts inside keep straight edges at the gaps.
    p.setClipPath(clip);
    const QList<Part> list = parts();
    if (list.isEmpty()) {
        p.fillRect(bar, ClientColors::fg(0.07));
        return;
    }
    const double gap = pxF(m_height > 4 ? 2.0 : 1.5);
    // Rounding and the minimum weight can move the sum away from 1000, so the real sum is the
    // divisor and the parts fill the bar exactly.
    int total = 0;
    for (const Part& part : list) total += part.weight;
    // The gaps come off first: 100 wide with three parts and gaps of 2 leaves 96 to share out.
    const double usable = std::max(0.0, bar.width() - gap * (list.size() - 1));
    double x = 0;
    for (const Part& part : list) {
        const double w = usable * part.weight / total;
        p.fillRect(QRectF(x, 0, w, bar.height()), part.color);
        x += w + gap;
    }
}

// --- DietMacroChip -------------------------------------------------------------------------

namespace {

QFont dietChipFont(int weight) { return ui::TextStyle::of(10.5, weight).font(); }

}  // namespace

DietMacroChip::DietMacroChip(const QString& letter, int grams, QColor color, bool muted, QWidget* parent)
    : QWidget(parent), m_letter(letter), m_grams(grams), m_color(std::move(color)), m_muted(muted) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text());
}

void DietMacroChip::setValues(int grams, bool muted) {
    if (grams == m_grams && muted == m_muted) return;
    m_grams = grams;
    m_muted = muted;
    setAccessibleName(text());
    // More digits need a wider chip, so the layout has to ask for sizeHint again; a repaint alone
    // would keep the old width.
    updateGeometry();
    update();
}

QString DietMacroChip::text() const { return m_letter + QLatin1Char(' ') + QString::number(m_grams) + QLatin1Char('g'); }

// Measures letter and grams in the two weights paintEvent uses, plus 6 units on each side. The
// text is put together again there, so its format must match in both places.
QSize DietMacroChip::sizeHint() const {
    const QFontMetricsF bold(dietChipFont(800)), semi(dietChipFont(600));
    const double w = bold.horizontalAdvance(m_letter) + semi.horizontalAdvance(QLatin1Char(' ') + QString::number(m_grams) + QLatin1Char('g'));
    return QSize(int(std::ceil(w)) + px(12), int(std::ceil(std::max(bold.height(), semi.height()))) + px(4));
}

void DietMacroChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor base = m_muted ? diet_ink::tertiary() : m_color;
    const bool dark = !ClientColors::isLight();
    p.setPen(Qt::NoPen);
    p.setBrush(colors::withAlpha(base, dark ? 0.12 : 0.10));
    p.drawRoundedRect(QRectF(rect()), pxF(7), pxF(7));
    // On dark the text is lightened to stand out from a background tinted with the same colour;
    // muted chips keep the plain tertiary ink.
    const QColor ink = dark && !m_muted ? dietMixed(base, Qt::white, 0.22) : base;
    p.setPen(ink);
    const QFont bold = dietChipFont(800), semi = dietChipFont(600);
    const QFontMetricsF bm(bold);
    const double x = px(6);
    // Centres the box of ascent and descent: height 18, ascent 11 and descent 3 put the baseline
    // at 13, with 2 units free above and below.
    const double baseline = (height() + bm.ascent() - bm.descent()) / 2;
    p.setFont(bold);
    p.drawText(QPointF(x, baseline), m_letter);
    p.setFont(semi);
    p.drawText(QPointF(x + bm.horizontalAdvance(m_letter), baseline),
               QLatin1Char(' ') + QString::number(m_grams) + QLatin1Char('g'));
}

// --- DietCountUp ----------------------------------------------------------------------------

DietCountUp::DietCountUp(qint64 value, ui::TextStyle style, int durationMs, QWidget* parent)
    : QWidget(parent), m_value(value), m_style(std::move(style)), m_count(new DietAnimatedValue(this, 0, durationMs)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_count, &DietAnimatedValue::changed, this, [this] { update(); });
    // The accessible name carries the final value, so it does not change with the figures counting
    // up.
    setAccessibleName(dietThousands(value));
}

void DietCountUp::setValue(qint64 value) {
    if (value == m_value) return;
    m_value = value;
    setAccessibleName(dietThousands(value));
    // The width follows the final number, which can have more or fewer digits than the old one.
    updateGeometry();
    if (m_started) m_count->setTarget(double(value));
    update();
}

void DietCountUp::setColor(const QColor& color) {
    if (m_style.color == color) return;
    m_style.color = color;
    update();
}

// Before the first show this is the final value; afterwards it is the running count rounded to a
// whole number, so 1234.6 reads as 1235.
QString DietCountUp::text() const {
    if (!m_started) return dietThousands(m_value);
    return dietThousands(qint64(std::llround(m_count->shown())));
}

QSize DietCountUp::sizeHint() const {
    const QFontMetricsF fm(m_style.font());
    // Wide enough for the final text and one more digit of headroom while counting.
    const double w = fm.horizontalAdvance(dietThousands(m_value)) + px(2);
    return QSize(int(std::ceil(w)), int(std::ceil(fm.height())));
}

void DietCountUp::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (m_started) return;
    m_started = true;
    // m_count starts at 0, so the first show counts up from there, while later changes run on from
    // the number on display.
    m_count->setTarget(double(m_value));
}

void DietCountUp::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(m_style.font());
    // Without a colour in the style the ink is looked up at each paint, so it follows a switch
    // between light and dark.
    p.setPen(m_style.color.isValid() ? m_style.color : diet_ink::primary());
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, text());
}

// --- eyebrow, macro pill ---------------------------------------------------------------------

QLabel* dietEyebrow(const QString& text, std::optional<QColor> color) {
    // Must stay an ElidedLabel, although the return type is QLabel: DietTimeline casts it back to
    // set a new text.
    auto* label = new ElidedLabel(text);
    ui::TextStyle style = ui::TextStyle::of(11, 800, color.value_or(diet_ink::tertiary()));
    style.letterSpacing = 1.2;
    style.apply(label);
    label->setFullText(text);
    return label;
}

namespace {

class DietPillWidget : public QWidget {
public:
    DietPillWidget(QString label, QString value, QColor color) : m_label(std::move(label)), m_value(std::move(value)), m_color(std::move(color)) {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setAccessibleName(m_label + QLatin1Char(' ') + m_value);
    }
    QSize sizeHint() const override {
        const QFontMetricsF a(font(700)), b(font(500));
        // The sum mirrors the drawing: 8 units of padding on each side and 2 between the bold
        // label and the lighter value.
        const double w = a.horizontalAdvance(m_label) + pxF(2) + b.horizontalAdvance(m_value) + pxF(16);
        return QSize(int(std::ceil(w)), int(std::ceil(std::max(a.height(), b.height()) + pxF(6))));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(colors::withAlpha(m_color, 0.10));
        p.drawRoundedRect(QRectF(rect()), pxF(8), pxF(8));
        const QFontMetricsF fm(font(700));
        const double baseline = (height() + fm.ascent() - fm.descent()) / 2;
        p.setFont(font(700));
        p.setPen(m_color);
        p.drawText(QPointF(pxF(8), baseline), m_label);
        p.setFont(font(500));
        p.setPen(colors::withAlpha(m_color, 0.8));
        p.drawText(QPointF(pxF(8) + fm.horizontalAdvance(m_label) + pxF(2), baseline), m_value);
    }

private:
    static QFont font(int weight) { return ui::TextStyle::of(10 * 4.0 / 3.0, weight).font(); }
    QString m_label;
    QString m_value;
    QColor m_color;
};

}  // namespace

QWidget* dietMacroPill(const QString& label, const QString& value, const QColor& color) {
    auto* pill = new DietPillWidget(label, value, color);
    pill->setObjectName(QStringLiteral("dietMacroPill"));
    return pill;
}

namespace {

class DietAddButton : public FocusPressable {
public:
    DietAddButton() {
        setFixedSize(px(36), px(36));
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (isHovered()) {
            p.setPen(Qt::NoPen);
            p.setBrush(colors::withAlpha(AppColors::primary(), 0.10));
            p.drawRoundedRect(QRectF(rect()), pxF(10), pxF(10));
        }
        const double s = pxF(22);
        paintGlyph(p, QRectF((width() - s) / 2, (height() - s) / 2, s, s), AppIcons::add, AppColors::primary());
        paintFocusMark(p, QRectF(rect()), 10);
    }
};

}  // namespace

QWidget* dietAddIconButton(const QString& tooltip, std::function<void(QWidget*)> onTap) {
    auto* button = new DietAddButton();
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    // The pointer becomes null when the button is destroyed, so the handler then does nothing. The
    // button hands itself to the action, which can use it as an anchor, and an empty action is
    // ignored.
    QPointer<QWidget> self(button);
    button->setOnPressed([self, onTap] {
        if (self && onTap) onTap(self);
    });
    return button;
}
