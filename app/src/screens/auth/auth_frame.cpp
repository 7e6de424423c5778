/*
 * Builds the frame of the sign-in pages: a backdrop of glow and dots, a scrolled column with a
 * card and a footer, and the widgets that go into them. AuthShell owns that structure and derives
 * margins, card look and field style from the window width at each resize. AuthReveal and AuthSwap
 * animate by passing one linear value to their `apply`, which sets size, opacity and visibility
 * together, and they measure again when a child's hints change. The button, the segmented control
 * and the link paint their state and report clicks and keys through the callbacks they were given.
 */
#include "screens/auth/auth_frame.h"

#include "config/app_border.h"
#include "config/app_colors.h"
#include "config/app_theme.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "icons/icon_library.h"
#include "l10n/app_lang.h"
#include "widgets/app_anim.h"
#include "widgets/app_toast.h"
#include "widgets/account/auth_mark.h"
#include "widgets/busy_veil.h"
#include "widgets/focus_ring.h"
#include "widgets/kit_accessible.h"
#include "widgets/layout.h"
#include "widgets/plain_text.h"

#include <QAction>
#include <QCoreApplication>
#include <QEasingCurve>
#include <QFile>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QScrollArea>
#include <QScrollBar>
#include <QSvgRenderer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

// Replaces the alpha instead of scaling it: a caller that wants a share of the colour's own alpha
// multiplies first, as paintGlow does with `a * 0.26`.
QColor withAlpha(QColor c, double a) {
    c.setAlphaF(float(std::clamp(a, 0.0, 1.0)));
    return c;
}

// Shapes heights and the cross-fade, slow at both ends: 0.25 gives 0.0625, 0.5 gives 0.5.
double easeInOutCubic(double t) {
    return QEasingCurve(QEasingCurve::InOutCubic).valueForProgress(std::clamp(t, 0.0, 1.0));
}

// Fast at first, so 0.5 already gives 0.875. The clamp lets opacityAt pass a negative progress for
// a child whose turn has not come; it reads as 0.
double easeOut(double t) {
    return QEasingCurve(QEasingCurve::OutCubic).valueForProgress(std::clamp(t, 0.0, 1.0));
}

// Opacity on a widget without keeping an effect at full opacity (effects
// nest badly and cost a render pass).
void setOpacity(QWidget* w, double opacity) {
    if (opacity >= 0.999) {
        // Removing the effect also deletes it, so no pointer to it may be kept; the next fade
        // builds a new one below.
        if (w->graphicsEffect()) w->setGraphicsEffect(nullptr);
        return;
    }
    // An effect of another class casts to null and is replaced, as a widget holds one effect at a
    // time.
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(w->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(w);
        w->setGraphicsEffect(effect);
    }
    effect->setOpacity(std::max(0.0, opacity));
}

// Wrapped text grows taller as it gets narrower, so the height is asked for the given width;
// without such a dependence, or with no width yet, the plain hint is used.
int heightFor(QWidget* w, int width) {
    if (w->hasHeightForWidth() && width > 0) return w->heightForWidth(width);
    return w->sizeHint().height();
}

// Style sheet notation with the alpha as a fraction: black with alpha 41 of 255 is written with
// about 0.16.
QString rgba(const QColor& c) {
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF());
}

}  // namespace

namespace authkit {

QColor inkColor() {
    return ClientColors::isLight() ? QColor(0xFF141414) : QColor(0xFFF5F5F5);
}

// Black at 60 % or white at 55 %. The dark value goes through fromRgba because QColor's
// constructor from a plain number ignores the alpha byte.
QColor secondaryColor() {
    return ClientColors::isLight() ? QColor(0, 0, 0, 153) : QColor::fromRgba(0x8CFFFFFF);
}

// Dark sets only the text colour and size, plus a fill when there is no card; light describes the
// whole field, including a thicker accent border on focus. The colours are written into the text,
// so a change of mode needs a newly built sheet.
QString fieldStyleSheet(bool light, bool inCard) {
    // The dark theme's radius serves here whatever the mode; 23 steps in when the theme has no
    // positive one.
    const int radius = px(AppTheme::darkTheme().input.radius > 0 ? AppTheme::darkTheme().input.radius : 23);
    if (!light) {
        // Without the card the fields lie on the dot grid: they take the page colour so no dot shows through.
        const QString fill = inCard ? QString() : QStringLiteral(" background: %1;").arg(rgba(AuthShell::pageBackground()));
        return QStringLiteral("QLineEdit { color: %1; font-size: %2px;%3 }").arg(rgba(inkColor())).arg(px(15)).arg(fill);
    }
    const QColor fill = inCard ? QColor(0xFFF4F4F1) : QColor(Qt::white);
    // Each call fills the lowest numbered place still open, so the calls must keep the order of
    // the numbers. The first one fills %1 and %2 together, and %10 is read as place ten, not as %1
    // followed by a zero.
    return QStringLiteral(
               "QLineEdit { background: %1; color: %2; border: %3px solid %4; border-radius: %5px;"
               " padding: 0 %6px; min-height: %7px; font-size: %8px; }"
               " QLineEdit:focus { border: %9px solid %10; }")
        .arg(rgba(fill), rgba(inkColor()))
        .arg(px(1))
        .arg(rgba(QColor(0, 0, 0, 41)))
        .arg(radius)
        .arg(px(14))
        .arg(px(46))
        .arg(px(15))
        .arg(pxF(1.5))
        .arg(rgba(AppColors::primary()));
}

// Renders the icon for normal and doubled pixel density. The tint is baked into the pixmaps, so an
// icon made in one mode keeps its colour until it is built again. If neither rendering succeeds
// the returned icon is null.
QIcon fieldIcon(const QString& setIconName, double size) {
    QIcon icon;
    const QString file = IconLibrary::setIconPath(setIconName);
    for (const double dpr : {1.0, 2.0}) {
        const QImage image = IconLibrary::renderTinted(file, pxF(size), AuthShell::fieldIconColor(), dpr);
        if (!image.isNull()) icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

// The object name and the accessible name or placeholder are read here, so the field must have
// them before the call: a field named "email" gets an action named "emailIcon". The line edit
// creates the action and is its parent.
QAction* addLeadingIcon(QLineEdit* field, const QString& setIconName) {
    QAction* action = field->addAction(fieldIcon(setIconName), QLineEdit::LeadingPosition);
    action->setObjectName(field->objectName() + QStringLiteral("Icon"));
    // The icon names the field for a screen reader, as the field does.
    action->setText(field->accessibleName().isEmpty() ? field->placeholderText() : field->accessibleName());
    return action;
}

// The icon shows the present state, not what a press would do: masked text gives the crossed-out
// eye.
QIcon revealIcon(bool masked) {
    return fieldIcon(masked ? QStringLiteral("eye-slash") : QStringLiteral("eye"), 18);
}

// The save and restore pair keeps the caller's pen, brush and render hints as they were.
void fillAccentCircle(QPainter& painter, const QRectF& box) {
    QColor tint = AppColors::primary();
    tint.setAlphaF(0.15);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint);
    painter.drawEllipse(box);
    painter.restore();
}

}  // namespace authkit

// --- backdrop ----------------------------------------------------------------

double AuthBackdropPainter::glowRadius(double width) {
    // Follows the width between two limits: 600 gives 372, widths under about 484 stay at 300 and
    // those over about 838 at 520.
    return std::clamp(0.62 * width, 300.0, 520.0);
}

// Centres of the dots, row by row from the top; an empty area gives an empty list, which
// paintStamped checks before it reads the first point.
QList<QPointF> AuthBackdropPainter::gridPoints(double w, double h) {
    QList<QPointF> points;
    if (w <= 0 || h <= 0) return points;
    // Half of what is left over after whole steps of 26 goes to the left, which centres the
    // columns: a width of 100 leaves 22, so the dots stand at 11, 37, 63 and 89, with 11 to spare
    // on the right.
    const double x0 = std::fmod(w, 26.0) / 2.0;
    for (double y = 13; y < h; y += 26)
        for (double x = x0; x < w; x += 26) points.append(QPointF(x, y));
    return points;
}

// Sorts a dot by its distance from a point at mid-width, 26 % down the height: 4 is the strongest
// band, 0 the faintest, -1 means no dot. The distance is measured in shares of the page's size, so
// the bands are ellipses that stretch with it.
int AuthBackdropPainter::dotBand(double x, double y, double w, double h) {
    if (w <= 0 || h <= 0) return -1;
    const double dx = (x - w / 2.0) / (0.62 * w);
    const double dy = (y - 0.26 * h) / (0.56 * h);
    // Full strength up to a distance of 0.12, nothing from 0.74 on. At 0.43 the strength is 0.31 /
    // 0.62 = 0.5, and ceil(2.5) - 1 puts the dot in band 2.
    const double s = std::clamp((0.74 - std::sqrt(dx * dx + dy * dy)) / 0.62, 0.0, 1.0);
    if (s <= 0) return -1;
    return std::clamp(int(std::ceil(5 * s)) - 1, 0, 4);
}

void AuthBackdropPainter::paintGlow(QPainter& p, double w) const {
    const double r = glowRadius(w);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The order matters: moved first, the offset is not squashed by the scale. With a radius of
    // 400 the centre lies 72 above the top edge and the ellipse reaches 400 × 0.72 - 72 = 216 down
    // the page.
    p.translate(w / 2.0, -0.18 * r);
    p.scale(1.0, 0.72);
    QRadialGradient g(QPointF(0, 0), r);
    // The stops are shares of the glow colour's own alpha: a glow given at 0.6 has 0.156 at its
    // centre. The last stop is fully transparent, so the ellipse shows no edge.
    const double a = m_glow.alphaF();
    g.setColorAt(0.0, withAlpha(m_glow, a * 0.26));
    g.setColorAt(0.6, withAlpha(m_glow, a * 0.06));
    g.setColorAt(1.0, withAlpha(m_glow, 0.0));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(QPointF(0, 0), r, r);
    p.restore();
}

// Draws each dot as an ellipse of its own; paintStamped gives the same kind of picture from
// prepared images and needs the device pixel ratio for it.
void AuthBackdropPainter::paint(QPainter& p, const QSizeF& size) const {
    const double w = size.width();
    const double h = size.height();
    if (w <= 0 || h <= 0) return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    paintGlow(p, w);
    p.setPen(Qt::NoPen);

    // Grouped by band first, so the brush changes five times at the most and not once per dot.
    QList<QPointF> bands[5];
    for (const QPointF& pt : gridPoints(w, h)) {
        const int k = dotBand(pt.x(), pt.y(), w, h);
        if (k >= 0) bands[k].append(pt);
    }
    const double d = 2.0;
    for (int k = 0; k < 5; ++k) {
        // Band 0 gets a fifth of the dot colour's alpha, band 4 all of it. paintStamped uses the
        // same formula; a change here belongs there too.
        p.setBrush(withAlpha(m_dots, m_dots.alphaF() * (k + 1) / 5.0));
        for (const QPointF& pt : bands[k]) p.drawEllipse(pt, d / 2, d / 2);
    }
    p.restore();
}

void AuthBackdropPainter::paintStamped(QPainter& p, const QSizeF& size, double dpr) const {
    const double w = size.width();
    const double h = size.height();
    if (w <= 0 || h <= 0) return;
    if (dpr <= 0) dpr = 1.0;
    paintGlow(p, w);

    // One dot per band, drawn at the grid's position within a device pixel,
    // then stamped (whole device pixels apart) at every point of its band.
    const QList<QPointF> points = gridPoints(w, h);
    if (points.isEmpty()) return;
    // The fraction of a device pixel at which the first dot lies, shared by the stamps. At a ratio
    // of 1.5 and a width of 100 the first dot, (11, 13), falls on (16.5, 19.5), so the phase is
    // (0.5, 0.5); the step of 26 becomes 39 whole pixels and keeps it.
    const QPointF first = points.first() * dpr;
    const QPointF phase(first.x() - std::floor(first.x()), first.y() - std::floor(first.y()));
    // Spare pixels around the dot, so that neither its phase nor its smoothed edge is cut off by
    // the stamp. At a ratio of 2 a stamp is 4 + 4 = 8 pixels wide.
    const int pad = 2;
    const int side = int(std::ceil(2.0 * dpr)) + 2 * pad;
    QImage stamps[5];
    for (int k = 0; k < 5; ++k) {
        stamps[k] = QImage(side, side, QImage::Format_ARGB32_Premultiplied);
        stamps[k].fill(Qt::transparent);
        QPainter sp(&stamps[k]);
        sp.setRenderHint(QPainter::Antialiasing);
        sp.setPen(Qt::NoPen);
        sp.setBrush(withAlpha(m_dots, m_dots.alphaF() * (k + 1) / 5.0));
        sp.drawEllipse(QPointF(pad + phase.x(), pad + phase.y()), dpr, dpr);
        sp.end();
        // Set only after drawing: the dot above is placed in device pixels, and a ratio set
        // earlier would scale those coordinates. From here on the stamp draws at its logical size.
        stamps[k].setDevicePixelRatio(dpr);
    }
    // Widened by 4 so that a dot whose centre lies just outside the clip still paints the part
    // that reaches in. Without clipping the rectangle stays invalid and no point is skipped.
    const QRect clip = p.hasClipping() ? p.clipBoundingRect().toAlignedRect().adjusted(-4, -4, 4, 4) : QRect();
    for (const QPointF& pt : points) {
        if (clip.isValid() && !clip.contains(pt.toPoint())) continue;
        const int k = dotBand(pt.x(), pt.y(), w, h);
        if (k < 0) continue;
        const QPointF at = pt * dpr;
        // Rounded down in device pixels so the stamp is copied without resampling; taking off the
        // pad puts the dot, not the stamp's corner, on the grid point.
        p.drawImage(QPointF((std::floor(at.x()) - pad) / dpr, (std::floor(at.y()) - pad) / dpr), stamps[k]);
    }
}

// --- reveal ------------------------------------------------------------------

AuthReveal::AuthReveal(QWidget* child, bool visible, int order, QWidget* parent)
    : QWidget(parent), m_child(child), m_visible(visible), m_order(order), m_value(visible ? 1.0 : 0.0) {
    // The child is placed by hand in remeasure, not by a layout, so its changes are watched
    // through an event filter.
    m_child->setParent(this);
    m_child->installEventFilter(this);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_tween = new AppTween(this, kDurationMs, [this](double t) {
        // Runs from the value held at the last change of direction, so a reversal halfway does not
        // jump: from 0.4 towards 1, half the time gives 0.7. The tween is linear because the
        // easing is applied to the value itself, differently for height and opacity.
        apply(m_from + ((m_visible ? 1.0 : 0.0) - m_from) * t);
    }, QEasingCurve::Linear);
    apply(m_value);
}

double AuthReveal::opacityAt(double v, bool showing, int order) {
    if (showing) {
        // Later children start later: order 0 fades in from 0.35 to 0.73, order 2 from 0.47 to
        // 0.85. The cap of 0.62 leaves exactly the 0.38 a fade lasts, so even a high order is
        // opaque at the end.
        const double start = std::clamp(0.35 + 0.06 * order, 0.0, 0.62);
        return easeOut((v - start) / 0.38);
    }
    // Folding fades first: the child is gone once the value has fallen to 0.6, and the remaining
    // time only closes the space. The order plays no part here.
    return std::clamp((v - 0.6) / 0.4, 0.0, 1.0);
}

void AuthReveal::setRevealed(bool visible) {
    if (visible == m_visible) return;
    m_visible = visible;
    // Taken before the restart, as the tween computes its steps from it.
    m_from = m_value;
    // Without this a field that folds away would go on receiving the keys. Disabling at once, not
    // at the end of the animation, also keeps it from taking the focus while it closes.
    if (!m_visible && m_child->hasFocus()) m_child->clearFocus();
    setEnabled(m_visible);
    m_tween->restart();
}

// isHidden asks whether the child itself was hidden, so a child in a window not yet shown is still
// measured. One that was hidden takes no space even when revealed.
int AuthReveal::childHeight() const {
    if (m_child->isHidden()) return 0;
    return heightFor(m_child, width() > 0 ? width() : m_child->sizeHint().width());
}

void AuthReveal::remeasure() {
    // Folded away, nothing of the child shows: it is measured (its text laid
    // out) once it unfolds, not for every form built with it folded (the
    // sign-in page holds the registration's fields).
    if (folded()) {
        if (height() != 0) setFixedHeight(0);
        updateGeometry();
        return;
    }
    const int full = childHeight();
    // The child gets its full height from the start and this widget cuts it off, so its content is
    // not squeezed while unfolding. A child of 80 shows 5 at a value of 0.25 and 40 at 0.5.
    m_child->setGeometry(0, 0, width(), full);
    const int h = int(std::round(full * easeInOutCubic(m_value)));
    // Only a real change is set: this also runs from resizeEvent, and the comparison ends that
    // round trip.
    if (h != height()) setFixedHeight(h);
    updateGeometry();
}

bool AuthReveal::event(QEvent* event) {
    // A child without a layout of its own asks its parent (this) for a new layout.
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Polish) remeasure();
    return QWidget::event(event);
}

// One step of the animation, also used by the constructor for the starting state. The value is
// stored first because `folded` and the size hint are asked during and after this call.
void AuthReveal::apply(double v) {
    m_value = v;
    setEnabled(m_visible);
    // Hidden only when fully closed and meant to stay so. On the first step of an opening the
    // value may still be 0, but the widget is shown already.
    ui::setShown(this, !(v <= 0.0 && !m_visible));
    setOpacity(m_child, opacityAt(v, m_visible, m_order));
    if (folded()) {
        setFixedHeight(0);
    } else {
        setFixedHeight(int(std::round(childHeight() * easeInOutCubic(v))));
    }
    updateGeometry();
}

// Gives the same eased height that apply sets, so the surrounding layout and the fixed height
// agree in mid-animation.
QSize AuthReveal::sizeHint() const {
    if (folded()) return QSize(0, 0);
    return QSize(m_child->sizeHint().width(), int(std::round(childHeight() * easeInOutCubic(m_value))));
}

void AuthReveal::resizeEvent(QResizeEvent*) {
    remeasure();
}

bool AuthReveal::eventFilter(QObject* watched, QEvent* event) {
    // The child's events are watched, not consumed. Showing or hiding it matters as much as a new
    // font, since a hidden child measures 0.
    if (watched == m_child) {
        switch (event->type()) {
        case QEvent::LayoutRequest:
        case QEvent::StyleChange:
        case QEvent::FontChange:
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
            // Measured after the child has taken the change in.
            QMetaObject::invokeMethod(this, [this] { remeasure(); }, Qt::QueuedConnection);
            // A layout request is measured twice: now, with the hints as they stand, and again
            // from the queue.
            if (event->type() == QEvent::LayoutRequest) remeasure();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// --- swap --------------------------------------------------------------------

AuthSwap::AuthSwap(QWidget* first, QWidget* second, bool showSecond, QWidget* parent)
    : QWidget(parent), m_first(first), m_second(nullptr), m_showSecond(showSecond), m_value(showSecond ? 1.0 : 0.0) {
    first->setParent(this);
    first->installEventFilter(this);
    // The second child may be missing at first and be handed over later through setSecond; until
    // then the first one stands alone.
    if (second) {
        m_second = second;
        second->setParent(this);
        second->installEventFilter(this);
    }
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_tween = new AppTween(this, kDurationMs, [this](double t) {
        apply(m_from + ((m_showSecond ? 1.0 : 0.0) - m_from) * t);
    }, QEasingCurve::Linear);
    apply(m_value);
}

// Accepts one second child and only while there is none; a later one is ignored and not adopted,
// so it stays with the caller. Applying the current value puts the newcomer straight into its
// state, visible at once if the swap has already been made.
void AuthSwap::setSecond(QWidget* second) {
    if (m_second || !second) return;
    m_second = second;
    second->setParent(this);
    second->installEventFilter(this);
    apply(m_value);
}

void AuthSwap::setShowSecond(bool showSecond) {
    if (showSecond == m_showSecond) return;
    m_showSecond = showSecond;
    m_from = m_value;
    m_tween->restart();
}

void AuthSwap::apply(double v) {
    m_value = v;
    const double t = easeInOutCubic(v);
    const bool running = v > 0.0 && v < 1.0;
    // With no second child the first stays visible and opaque whatever the value, so a swap
    // requested too early does not leave an empty space.
    m_first->setVisible(t < 1.0 || !m_second);
    setOpacity(m_first, m_second ? 1.0 - t : 1.0);
    // While the two lie over each other neither takes the mouse, so a click in mid-fade cannot hit
    // the one that is leaving. At either end the flag is cleared again.
    m_first->setAttribute(Qt::WA_TransparentForMouseEvents, running && m_second);
    if (m_second) {
        m_second->setVisible(t > 0.0);
        setOpacity(m_second, t);
        m_second->setAttribute(Qt::WA_TransparentForMouseEvents, running);
    }
    remeasure();
}

void AuthSwap::remeasure() {
    const int h = sizeHint().height();
    // The minimum is compared too: a layout may have given the right height by chance without it
    // being fixed yet.
    if (h != height() || minimumHeight() != h) setFixedHeight(h);
    // Both children share the top left corner, each at its own hinted height, which is what makes
    // the fade a cross-fade in place.
    for (QWidget* c : {m_first, m_second})
        if (c) c->setGeometry(0, 0, width(), c->sizeHint().height());
}

bool AuthSwap::event(QEvent* event) {
    // Children without a layout of their own (line edits) ask here when their hints change.
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Polish) remeasure();
    return QWidget::event(event);
}

bool AuthSwap::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_first || watched == m_second) {
        switch (event->type()) {
        case QEvent::StyleChange:
        case QEvent::FontChange:
        case QEvent::Polish:
        case QEvent::LayoutRequest:
            // A filter sees the event before its target does; queued, the measuring reads hints
            // the child has already updated. The call is dropped if this widget is destroyed
            // first.
            QMetaObject::invokeMethod(this, [this] { remeasure(); }, Qt::QueuedConnection);
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The larger of the children that are not hidden. During the fade both count, so children of 48
// and 60 hold 60 until the swap ends and the remaining one decides.
QSize AuthSwap::sizeHint() const {
    int h = 0;
    int w = 0;
    for (QWidget* c : {m_first, m_second}) {
        if (!c || c->isHidden()) continue;
        h = std::max(h, c->sizeHint().height());
        w = std::max(w, c->sizeHint().width());
    }
    return QSize(w, h);
}

void AuthSwap::resizeEvent(QResizeEvent*) {
    remeasure();
}

// --- button ------------------------------------------------------------------

AuthButton::AuthButton(const QString& label, AuthButtonVariant variant, double height, QWidget* parent)
    : QAbstractButton(parent), m_variant(variant), m_height(height) {
    setText(label);
    setAccessibleName(label);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(px(height));
    m_spin = new AppLoop(this, 900);
    // The loop does no more than ask for repaints; paintEvent reads its phase to turn the arc.
    connect(m_spin, &AppLoop::tick, this, [this](double) { update(); });
    refresh();
}

// The state is derived anew because the action decides on more than the click: without one, an
// accent button is painted grey.
void AuthButton::setAction(std::function<void()> action) {
    m_action = std::move(action);
    refresh();
}

void AuthButton::setLoading(bool loading) {
    if (loading == m_loading) return;
    m_loading = loading;
    refresh();
}

void AuthButton::setLabel(const QString& label) {
    setText(label);
    setAccessibleName(label);
    update();
}

// The one place where cursor, enabled state and spinner are brought in line with the action and
// the loading flag. A setter that touches either must end here.
void AuthButton::refresh() {
    const bool active = isActive();
    setCursor(active ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // For accessibility the button is enabled only while active.
    setEnabled(active);
    if (m_loading)
        m_spin->start();
    else
        m_spin->stop();
    // Once cleared, the hover colour returns only with the next enter event.
    if (!active) m_hovered = false;
    update();
}

QColor AuthButton::fillColor() const {
    const bool hot = m_hovered && isActive();
    if (m_variant == AuthButtonVariant::light) return hot ? QColor(0xFFF1F3F4) : QColor(Qt::white);
    // Asks for the action, not for isActive(), so an accent button that is loading keeps its full
    // colour behind the spinner.
    if (!m_action) return ClientColors::fg(0.06);
    return hot ? AppColors::primaryHover() : AppColors::primary();
}

QColor AuthButton::contentColor() const {
    if (m_variant == AuthButtonVariant::light) return QColor(0xFF1F1F1F);
    if (!m_action) return ClientColors::isLight() ? QColor(0, 0, 0, 102) : QColor::fromRgba(0x55FFFFFF);
    return Qt::white;
}

QSize AuthButton::sizeHint() const {
    return QSize(px(200), px(m_height));
}

void AuthButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The light variant has no grey of its own and is dimmed as a whole instead.
    if (m_variant == AuthButtonVariant::light && !isActive()) p.setOpacity(0.5);
    // Half a pixel inwards, so that the one-pixel border falls on whole pixels and is not cut at
    // the edge.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = r.height() / 2.0;
    p.setBrush(fillColor());
    p.setPen(m_variant == AuthButtonVariant::light ? QPen(QColor(0xFFDADCE0), 1) : Qt::NoPen);
    p.drawRoundedRect(r, radius, radius);
    const QColor ink = contentColor();
    if (m_loading) {
        const double s = pxF(20);
        QRectF box(r.center().x() - s / 2, r.center().y() - s / 2, s, s);
        p.setPen(QPen(ink, pxF(2), Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // Angles count in sixteenths of a degree, and negative ones run clockwise: a phase of 0.25
        // starts the arc at -90°. It spans 270°, leaving a quarter open so the turning can be
        // seen.
        p.drawArc(box, int(-m_spin->phase() * 360 * 16), 270 * 16);
        // Back to full opacity first, or the focus ring of a dimmed button would be faint too.
        p.setOpacity(1.0);
        focus_ring::paintIfVisible(p, this, height() / 2.0);
        return;
    }
    QFont f = font();
    f.setPixelSize(px(m_variant == AuthButtonVariant::light ? 14.5 : 16));
    f.setWeight(m_variant == AuthButtonVariant::light ? QFont::DemiBold : QFont::Bold);
    p.setFont(f);
    const QFontMetrics fm(f);
    const double pad = pxF(20);
    const double iconSize = m_icon.isNull() ? 0 : pxF(18);
    const double gap = m_icon.isNull() ? 0 : pxF(10);
    // What the label may take once padding, icon and gap are gone: at scale 1 a button 300 wide
    // with an icon leaves 299 - 40 - 18 - 10 = 231. A longer label ends in an ellipsis.
    const double maxText = std::max(0.0, r.width() - 2 * pad - iconSize - gap);
    const QString label = fm.elidedText(text(), Qt::ElideRight, int(maxText));
    const double total = iconSize + gap + fm.horizontalAdvance(label);
    // Icon and label are centred together as one group, so the label alone sits off the middle
    // when there is an icon.
    double x = r.center().x() - total / 2;
    if (!m_icon.isNull()) {
        m_icon.paint(&p, QRect(int(x), int(r.center().y() - iconSize / 2), int(iconSize), int(iconSize)));
        x += iconSize + gap;
    }
    p.setPen(ink);
    p.drawText(QRectF(x, r.top(), r.right() - x, r.height()), Qt::AlignVCenter | Qt::AlignLeft, label);
    p.setOpacity(1.0);
    focus_ring::paintIfVisible(p, this, height() / 2.0);
}

void AuthButton::focusInEvent(QFocusEvent* e) {
    focus_ring::noteFocus(this, e);
    QAbstractButton::focusInEvent(e);
}

void AuthButton::focusOutEvent(QFocusEvent* e) {
    focus_ring::noteFocus(this, e);
    QAbstractButton::focusOutEvent(e);
}

void AuthButton::enterEvent(QEnterEvent* e) {
    m_hovered = isActive();
    update();
    QAbstractButton::enterEvent(e);
}

void AuthButton::leaveEvent(QEvent* e) {
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(e);
}

void AuthButton::mouseReleaseEvent(QMouseEvent* e) {
    const bool inside = rect().contains(e->position().toPoint());
    // The base class goes first, so its pressed state is settled before the action runs, which may
    // well disable this button by setting it to loading.
    QAbstractButton::mouseReleaseEvent(e);
    // The action is called without a check of its own, here and for keys: isActive() must be false
    // whenever there is none.
    if (inside && e->button() == Qt::LeftButton && isActive()) m_action();
}

void AuthButton::keyPressEvent(QKeyEvent* e) {
    // Acts on the press and returns without the base class, so the same key does not also start a
    // click there.
    if ((e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && isActive()) {
        m_action();
        return;
    }
    QAbstractButton::keyPressEvent(e);
}

// --- segmented ---------------------------------------------------------------

AuthSegmented::AuthSegmented(QList<Option> options, QString selected, std::function<void(const QString&)> onChanged,
                             QWidget* parent)
    : QWidget(parent), m_options(std::move(options)), m_selected(std::move(selected)), m_onChanged(std::move(onChanged)) {
    // Without tracking, move events come only while a button is held, and the cursor would not
    // follow the options.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(px(48));
}

// Only repaints; it does not call back. Clicks and keys in turn only report the wanted option, and
// the highlight moves when the owner answers with this call.
void AuthSegmented::setSelected(const QString& value) {
    if (value == m_selected) return;
    m_selected = value;
    update();
}

QSize AuthSegmented::sizeHint() const {
    return QSize(px(300), px(48));
}

// Shared by painting and hit testing, so the two cannot drift apart. With scale 1, a width of 308
// and three options, each is 100 wide and they start at 4, 104 and 204. The count is at least 1 to
// avoid a division by zero.
QRect AuthSegmented::optionRect(int index) const {
    const int inset = px(4);
    const int n = std::max<int>(1, int(m_options.size()));
    const double w = double(width() - 2 * inset) / n;
    return QRect(int(inset + index * w), inset, int(w), height() - 2 * inset);
}

void AuthSegmented::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool light = ClientColors::isLight();
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setBrush(light ? QColor(0, 0, 0, 13) : ClientColors::fg(0.03));
    p.setPen(QPen(light ? QColor(0, 0, 0, 20) : AppBorder::color(), 1));
    p.drawRoundedRect(track, pxF(24), pxF(24));
    QFont f = font();
    f.setPixelSize(px(13.5));
    f.setWeight(QFont::DemiBold);
    p.setFont(f);
    for (int i = 0; i < m_options.size(); ++i) {
        const QRectF r = optionRect(i);
        const bool on = m_options[i].first == m_selected;
        if (on) {
            if (light) {
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(0, 0, 0, 20));
                // In light mode a faint copy one pixel lower gives the selected option its shadow;
                // it must be drawn before the white pill that covers it.
                p.drawRoundedRect(r.translated(0, 1), pxF(20), pxF(20));
            }
            p.setPen(Qt::NoPen);
            p.setBrush(light ? QColor(Qt::white) : QColor(0xFF242424));
            p.drawRoundedRect(r, pxF(20), pxF(20));
        }
        p.setPen(on ? authkit::inkColor() : authkit::secondaryColor());
        const QRectF tr = r.adjusted(pxF(6), 0, -pxF(6), 0);
        p.drawText(tr, Qt::AlignCenter, QFontMetrics(f).elidedText(m_options[i].second, Qt::ElideRight, int(tr.width())));
    }
    focus_ring::paintIfVisible(p, this, pxF(24));
}

void AuthSegmented::keyPressEvent(QKeyEvent* e) {
    const bool next = e->key() == Qt::Key_Right || e->key() == Qt::Key_Down;
    const bool previous = e->key() == Qt::Key_Left || e->key() == Qt::Key_Up;
    if (!next && !previous) return QWidget::keyPressEvent(e);
    // A selection that matches no option counts as the first.
    int current = 0;
    for (int i = 0; i < m_options.size(); ++i)
        if (m_options[i].first == m_selected) current = i;
    // Stops at the ends instead of going round: with two options, "next" on the second stays there
    // and reports nothing.
    const int to = std::clamp(current + (next ? 1 : -1), 0, std::max(0, int(m_options.size()) - 1));
    if (to != current && m_onChanged) m_onChanged(m_options[to].first);
    // Accepted even when nothing moved, so an arrow key at the end does not travel on to the
    // parent.
    e->accept();
}

void AuthSegmented::focusInEvent(QFocusEvent* e) {
    focus_ring::noteFocus(this, e);
    QWidget::focusInEvent(e);
}

void AuthSegmented::focusOutEvent(QFocusEvent* e) {
    focus_ring::noteFocus(this, e);
    QWidget::focusOutEvent(e);
}

void AuthSegmented::mousePressEvent(QMouseEvent* e) {
    for (int i = 0; i < m_options.size(); ++i) {
        if (!optionRect(i).contains(e->position().toPoint())) continue;
        // Reports on press, and also for the option already selected, unlike the keys; the
        // callback has to cope with an unchanged value. A press on the rim outside the options
        // does nothing.
        if (m_onChanged) m_onChanged(m_options[i].first);
        return;
    }
}

void AuthSegmented::mouseMoveEvent(QMouseEvent* e) {
    bool over = false;
    for (int i = 0; i < m_options.size(); ++i) over = over || optionRect(i).contains(e->position().toPoint());
    setCursor(over ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// --- switch link -------------------------------------------------------------

AuthSwitchLink::AuthSwitchLink(QString prompt, QString action, std::function<void()> onTap, QWidget* parent)
    : QLabel(parent), m_prompt(std::move(prompt)), m_actionText(std::move(action)), m_onTap(std::move(onTap)) {
    setAlignment(Qt::AlignCenter);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setContentsMargins(px(8), px(8), px(8), px(8));
    // A push button for a screen reader (named by its whole line), pressed as a click presses it.
    kit_accessible::setPressable(this, true);
    render();
}

void AuthSwitchLink::keyPressEvent(QKeyEvent* e) {
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space) && m_onTap) {
        e->accept();
        m_onTap();
        return;
    }
    QLabel::keyPressEvent(e);
}

void AuthSwitchLink::paintEvent(QPaintEvent* e) {
    QLabel::paintEvent(e);
    if (!focus_ring::visible(this)) return;
    // Around the line of text, not the whole width of the column.
    const QSize text = sizeHint();
    // The hint is limited to the real width: text of 220 in a column of 400 gets a ring of 220,
    // starting at 90.
    QRectF ring(0, 0, std::min(width(), text.width()), height());
    ring.moveCenter(QRectF(rect()).center());
    QPainter p(this);
    focus_ring::paint(p, ring, pxF(10));
}

void AuthSwitchLink::focusInEvent(QFocusEvent* e) {
    focus_ring::noteFocus(this, e);
    QLabel::focusInEvent(e);
}

void AuthSwitchLink::focusOutEvent(QFocusEvent* e) {
    focus_ring::noteFocus(this, e);
    QLabel::focusOutEvent(e);
}

void AuthSwitchLink::setTexts(const QString& prompt, const QString& action) {
    m_prompt = prompt;
    m_actionText = action;
    render();
}

void AuthSwitchLink::render() {
    // The size fills both places marked %2. Prompt, colour and action go in with one call, so a
    // percent sign in a text is not taken for a place, and the escaping shows markup characters as
    // plain text. The colours are fixed in the text until the next render.
    ui::setRichText(this, QStringLiteral("<span style=\"color:%1; font-size:%2px\">%3</span>"
                           "<span style=\"color:%4; font-size:%2px; font-weight:600\">%5</span>")
                .arg(authkit::secondaryColor().name(QColor::HexArgb))
                .arg(px(14))
                .arg(m_prompt.toHtmlEscaped(), AppColors::primary().name(), m_actionText.toHtmlEscaped()));
    // The two parts are joined with nothing between them, here and on screen, so a space must come
    // with the texts.
    setAccessibleName(m_prompt + m_actionText);
}

void AuthSwitchLink::mouseReleaseEvent(QMouseEvent* e) {
    // Any point of the widget counts, not just the text, as long as the button is released inside
    // it.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && m_onTap) m_onTap();
}

// --- texts -------------------------------------------------------------------

AuthTitle::AuthTitle(const QString& text, QWidget* parent) : QLabel(text, parent) {
    QFont f = font();
    f.setPixelSize(px(30));
    f.setWeight(QFont::Black);
    f.setLetterSpacing(QFont::AbsoluteSpacing, -pxF(1.1));
    setFont(f);
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    // The colour is read once and kept in the palette; a title that exists when the mode changes
    // does not follow by itself.
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, authkit::inkColor());
    setPalette(pal);
}

AuthSubtitle::AuthSubtitle(const QString& text, QWidget* parent) : QLabel(text, parent) {
    QFont f = font();
    f.setPixelSize(px(15));
    setFont(f);
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, authkit::secondaryColor());
    setPalette(pal);
}

AuthWordmark::AuthWordmark(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFixedHeight(px(30));
}

QSize AuthWordmark::sizeHint() const {
    return QSize(px(150), px(30));
}

void AuthWordmark::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = authkit::inkColor();
    // Falls back to the drawn name below when the file is missing, so the header is not left
    // empty.
    if (QFile::exists(assetPath)) {
        QSvgRenderer svg(assetPath);
        const QSizeF d = svg.defaultSize();
        const double h = height();
        // Keeps the drawing's proportions at the widget's height: 300 × 60 at a height of 30 gives
        // 150. A drawing without a height is taken as square, which avoids dividing by zero.
        const double w = d.height() > 0 ? h * d.width() / d.height() : h;
        // Rendered into an image of its own because the tint works on what is already there; done
        // directly on the widget it would also colour the page behind.
        QImage img(QSize(int(w), int(h)) * devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
        img.setDevicePixelRatio(devicePixelRatioF());
        img.fill(Qt::transparent);
        {
            // The block ends this painter before the image is drawn below.
            QPainter ip(&img);
            svg.render(&ip, QRectF(0, 0, w, h));
            ip.setCompositionMode(QPainter::CompositionMode_SourceIn);  // tinted in the ink colour
            ip.fillRect(QRectF(0, 0, w, h), ink);
        }
        p.drawImage(QPointF((width() - w) / 2, 0), img);
        return;
    }
    QFont f = font();
    f.setPixelSize(px(24));
    f.setWeight(QFont::Black);
    f.setLetterSpacing(QFont::AbsoluteSpacing, pxF(2));
    p.setFont(f);
    p.setPen(ink);
    p.drawText(rect(), Qt::AlignCenter, QStringLiteral("MOVARA"));
}

AuthHeader::AuthHeader(const QString& subtitle, QWidget* parent) : QWidget(parent) {
    auto* mark = new AuthMark(this);
    auto* col = ui::vbox({ui::gap(0)});
    col->addWidget(mark, 0, Qt::AlignHCenter);
    // Only the title is translated here; the subtitle is shown as passed in.
    ui::add(col, {ui::gap(18), new AuthTitle(AppLang::t(QStringLiteral("Completa la registrazione")), this), ui::gap(10),
                  new AuthSubtitle(subtitle, this)});
    setLayout(col);
}

// --- shell -------------------------------------------------------------------

class AuthShell::Page : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        // Colours are looked up at each paint, so a change of mode needs no more than a repaint of
        // the page.
        const bool light = ClientColors::isLight();
        QColor glow = AppColors::primary();
        glow.setAlphaF(light ? 0.6f : 1.0f);
        const QColor dots = light ? QColor(0, 0, 0, 36) : ClientColors::fg(0.09);
        QPainter p(this);
        p.fillRect(rect(), AuthShell::pageBackground());
        AuthBackdropPainter(glow, dots).paintStamped(p, QSizeF(size()), devicePixelRatioF());
    }
};

namespace {

// The page's scroll area, hinted at its content's size. Qt's own hint bounds
// that by 36 × 24 lines of the area's font, and asking for the font's height
// opens the font (the first of a start costs a few milliseconds of
// fontconfig's matching): the page's first frame, the backdrop alone while a
// stored session is looked for, waited for a font it does not draw with.
class ContentSizedScroll : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    QSize sizeHint() const override {
        const int frame = 2 * frameWidth();
        QSize hint(frame, frame);
        if (QWidget* content = widget()) hint += content->sizeHint();
        // Counts a bar only when it is set to be always there; one that appears on demand does not
        // widen the hint.
        if (verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn) hint.rwidth() += verticalScrollBar()->sizeHint().width();
        if (horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn) hint.rheight() += horizontalScrollBar()->sizeHint().height();
        return hint;
    }
};

}  // namespace

// The panel behind the form. On a narrow window updateForm clears `wide` and it paints nothing,
// leaving the fields on the page itself.
class AuthShell::Card : public QWidget {
public:
    using QWidget::QWidget;
    bool wide = true;

protected:
    void paintEvent(QPaintEvent*) override {
        if (!wide) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double radius = pxF(24);
        // The painted card is smaller than the widget, and the rim is room for the shadow.
        // updateForm adds the same 8, 2 and 22 to its margins, so these numbers must change
        // together.
        const QRectF r = QRectF(rect()).adjusted(pxF(8), pxF(2), -pxF(8), -pxF(22));
        if (ClientColors::isLight()) {
            // A soft drop: a few widening translucent layers under the card.
            for (int i = 6; i >= 1; --i) {
                // Six layers of very low alpha add up towards the middle. At scale 1 the widest
                // reaches 6 to the sides and the lowest 19 down, within the rim of 8 and 22, so
                // the widget's edge cuts nothing off.
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(0, 0, 0, 4));
                p.drawRoundedRect(r.adjusted(-i, pxF(20) - i * 2, i, pxF(20) - i), radius + i, radius + i);
            }
            p.setBrush(Qt::white);
            p.setPen(QPen(QColor(0, 0, 0, 26), 1));
        } else {
            p.setBrush(QColor(0xFF121212));
            p.setPen(QPen(AppBorder::color(), std::max(0.5, AppBorder::width())));
        }
        p.drawRoundedRect(r, radius, radius);
    }
};

QColor AuthShell::pageBackground() {
    return ClientColors::isLight() ? QColor(0xFFE9E9E5) : QColor(0xFF0A0A0A);
}

QColor AuthShell::fieldIconColor() {
    return ClientColors::isLight() ? QColor(0, 0, 0, 115) : AppBorder::controlColor();
}

AuthShell::AuthShell(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("authShell"));
    m_page = new Page;
    m_overlay = new LoadingOverlay(m_page, false, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_overlay);

    m_scroll = new ContentSizedScroll(m_page);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* pageLayout = new QVBoxLayout(m_page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(m_scroll);

    auto* holder = new QWidget;
    auto* holderLayout = new QHBoxLayout(holder);
    m_column = new QWidget(holder);
    m_column->setObjectName(QStringLiteral("authColumn"));
    // The empty stretches have factor 0 against the column's 100: the column grows to its maximum
    // width first, and only the rest is split to the sides, which centres it.
    holderLayout->addStretch();
    holderLayout->addWidget(m_column, 100);
    holderLayout->addStretch();
    m_columnLayout = new QVBoxLayout(m_column);
    m_columnLayout->setContentsMargins(0, 0, 0, 0);
    m_columnLayout->setSpacing(0);
    // Together with the stretch at the end this centres card and footer when the page is taller
    // than they are; on a low window both shrink to nothing and the page scrolls.
    m_columnLayout->addStretch();
    m_card = new Card(m_column);
    m_card->setObjectName(QStringLiteral("authCard"));
    m_mainLayout = new QVBoxLayout(m_card);
    m_mainLayout->setSpacing(px(12));
    m_columnLayout->addWidget(m_card);
    m_footerLayout = new QVBoxLayout;
    m_footerLayout->setSpacing(px(6));
    m_columnLayout->addSpacing(px(14));
    m_columnLayout->addLayout(m_footerLayout);
    m_columnLayout->addStretch();
    m_scroll->setWidget(holder);
    ui::clearScrollArea(m_scroll);

    // A child of the page, not of the scrolled content, so it stays in its corner while the form
    // moves. It lies over the scroll area and therefore has to be raised.
    m_back = new QToolButton(m_page);
    m_back->setObjectName(QStringLiteral("authBack"));
    m_back->setText(QStringLiteral("\u2190"));
    m_back->setAutoRaise(true);
    m_back->setCursor(Qt::PointingHandCursor);
    m_back->setAccessibleName(AppLang::t(QStringLiteral("Indietro")));
    m_back->hide();
    connect(m_back, &QToolButton::clicked, this, [this] {
        if (m_backAction) m_backAction();
    });

    m_entranceTween = new AppTween(this, kEntranceMs, [this](double t) { applyEntrance(t); }, QEasingCurve::OutCubic);
    // The column starts out transparent and stays so until the entrance runs, at the first show or
    // when the hold ends.
    applyEntrance(0);
    updateForm();
}

void AuthShell::addMain(QWidget* child) {
    m_mainLayout->addWidget(child);
}

void AuthShell::insertMainBefore(QWidget* child, QWidget* before) {
    const int at = m_mainLayout->indexOf(before);
    // A neighbour that is not in the card's layout gives -1, and the child then goes to the end.
    m_mainLayout->insertWidget(at < 0 ? m_mainLayout->count() : at, child);
    // A screen reader reads a widget's children in their order among its
    // children, not in the layout's: the new one goes just before its
    // neighbour there too (they never overlap, so their stacking shows nothing).
    if (at >= 0) child->stackUnder(before);
}

void AuthShell::addFooter(QWidget* child) {
    m_footerLayout->addWidget(child);
}

void AuthShell::setLoading(bool loading, bool withSpinner) {
    m_overlay->setLoading(loading, withSpinner);
}

bool AuthShell::veilShowsSpinner() const {
    return m_overlay->isLoading() && m_overlay->veil()->spinnerShown();
}

bool AuthShell::isLoading() const {
    return m_overlay->isLoading();
}

// An empty function hides the button, so a page with nowhere to go back to shows none.
void AuthShell::setBackAction(std::function<void()> back) {
    m_backAction = std::move(back);
    m_back->setVisible(bool(m_backAction));
    m_back->raise();
}

QWidget* AuthShell::card() const {
    return m_card;
}

QWidget* AuthShell::backButton() const {
    return m_back;
}

// Fades the column in while it rises: the top margin goes from 18 through 9 at the half to 0. The
// value is kept because showEvent and setEntranceHeld take a value above 0 to mean that the
// entrance has begun.
void AuthShell::applyEntrance(double t) {
    m_entrance = t;
    setOpacity(m_column, t);
    m_columnLayout->setContentsMargins(0, int(std::round(px((1.0 - t) * 18))), 0, 0);
}

void AuthShell::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // The scroll area decides on its bar a moment after each change of its
    // range, and its first range was taken before the page had its size:
    // decided now, the first frame has no bar the next one takes away.
    QCoreApplication::sendPostedEvents(m_scroll, QEvent::MetaCall);
    // The entrance belongs to the first show; a page that is hidden and shown again appears as it
    // was.
    if (m_entered) return;
    m_entered = true;
    if (!m_entranceHeld && m_entrance <= 0.0) m_entranceTween->restart();  // jumps to the end under reduced motion
}

void AuthShell::setEntranceHeld(bool held) {
    if (held == m_entranceHeld) return;
    m_entranceHeld = held;
    // Held, the column is not even painted (its fade would still be drawn through).
    m_column->setVisible(!held);
    // Covers a page shown while held. If the hold ends before the first show, showEvent starts the
    // entrance instead, so either order plays it once.
    if (!held && m_entered && m_entrance <= 0.0) m_entranceTween->restart();
}

void AuthShell::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    updateForm();
}

void AuthShell::updateForm() {
    const int logical = WindowMetrics::logicalWidth(this);
    // A width of 0 or less means none is known yet and counts as wide; the resize that brings the
    // real one decides again.
    m_wide = logical >= kWideFrom || logical <= 0;
    m_card->wide = m_wide;
    const int side = m_wide ? 24 : 28;
    // Below the footer stays the band where toasts appear, so that a toast
    // never covers the page's own last link.
    m_scroll->widget()->layout()->setContentsMargins(px(side), px(28), px(side),
                                                     px(std::max(28, toast_timing::reachAboveBottom)));
    m_column->setMaximumWidth(px(m_wide ? 448 : 400));
    // Each sum is the rim left around the painted card plus the padding inside it. The narrow form
    // paints no card and needs neither.
    if (m_wide)
        m_mainLayout->setContentsMargins(px(8 + 32), px(2 + 36), px(8 + 32), px(22 + 30));
    else
        m_mainLayout->setContentsMargins(0, 0, 0, 0);
    // Set on the card, so it reaches the fields inside it and not the footer. It depends on both
    // the mode and the width, as fields without a card need a fill of their own.
    m_card->setStyleSheet(authkit::fieldStyleSheet(ClientColors::isLight(), m_wide));
    m_back->move(px(8), px(8));
    m_back->raise();
    m_card->update();
}
