/*
 * Draws a pill that widens to show its label and runs an asynchronous action when tapped. Hover,
 * label changes and counted runs meet in refreshLook(), which picks a target width and lets the
 * tween feed applyWidth() until it is reached. m_width is the width shown at the moment;
 * sizeHint() and paintEvent() both read it, so layout and drawing follow the same animation. The
 * constructor must create the tween before it calls setOnTap(), whose refreshLook() already uses
 * it.
 */
#include "widgets/media/video_overlay_button.h"

#include "config/window_metrics.h"
#include "icons/app_glyph.h"
#include "platform/crash_reporting.h"
#include "widgets/app_anim.h"
#include "widgets/layout.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace {

constexpr double kOverlayLeftPad = 14;
constexpr double kOverlayIconSize = 17;
constexpr double kOverlaySpinnerSize = 14;
constexpr int kOverlayMotionMs = 200;

QFont overlayLabelFont() {
    return ui::TextStyle::of(ControlMetrics::labelSize, ControlMetrics::labelWeight).font();
}

}  // namespace

VideoOverlayButton::VideoOverlayButton(const QString& label, TapAction onTap, QWidget* parent)
    : KitPressable(parent), m_label(label) {
    setObjectName(QStringLiteral("videoOverlayButton"));
    setAccessibleName(label);
    m_spin = new AppLoop(this, 900);
    connect(m_spin, &AppLoop::tick, this, [this] { update(); });
    m_tween = new AppTween(this, kOverlayMotionMs, [this](double t) { applyWidth(m_from + (m_to - m_from) * t); },
                           QEasingCurve::InOutCubic);
    m_width = pxF(ControlMetrics::height);
    setOnTap(std::move(onTap));
}

void VideoOverlayButton::setLabel(const QString& label) {
    m_label = label;
    setAccessibleName(label);
    refreshLook();
}

void VideoOverlayButton::setOnTap(TapAction onTap) {
    m_onTap = std::move(onTap);
    if (m_onTap) {
        setOnPressed([this] {
            // The label stays out while the action runs only for a tap made
            // while hovered (a keyboard press leaves the count alone).
            runDetachedTap(isHovered());
        });
    } else {
        setOnPressed({});
    }
    refreshLook();
}

void VideoOverlayButton::runDetachedTap(bool counted) {
    platform::runDetached(runTap(counted));
}

QCoro::Task<void> VideoOverlayButton::runTap(bool counted) {
    // The copy keeps the callable, and whatever it captured, alive while its coroutine is
    // suspended, even if setOnTap() replaces m_onTap meanwhile.
    const TapAction action = m_onTap;
    if (!action) co_return;
    // The action may delete the button, so after the await members are reached only through this
    // pointer.
    QPointer<VideoOverlayButton> self(this);
    if (counted) {
        ++m_running;
        refreshLook();
    }
    std::exception_ptr error;
    try {
        co_await action();
    } catch (...) {
        // The exception is held back so that the running count drops first; otherwise a failed
        // action would leave the pill expanded.
        error = std::current_exception();
    }
    if (counted && self) {
        --self->m_running;
        self->refreshLook();
    }
    if (error) std::rethrow_exception(error);
}

void VideoOverlayButton::setBusy(bool busy) {
    if (m_busy == busy) return;
    m_busy = busy;
    if (busy) {
        m_spin->start();
    } else {
        m_spin->stop();
    }
    update();
}

double VideoOverlayButton::expandedWidth() const {
    const double h = pxF(ControlMetrics::height);
    // The last term is the square at the right end that holds the icon: padding 14, a label 90
    // wide and height 32 give 136.
    return pxF(kOverlayLeftPad) + QFontMetricsF(overlayLabelFont()).horizontalAdvance(m_label) + h;
}

QSize VideoOverlayButton::sizeHint() const {
    return QSize(int(std::ceil(m_width)), px(ControlMetrics::height));
}

double VideoOverlayButton::focusRingRadius() const {
    return pxF(ControlMetrics::height) / 2;
}

void VideoOverlayButton::refreshLook() {
    const bool expanded = isExpanded();
    const double target = expanded ? expandedWidth() : pxF(ControlMetrics::height);
    // The target is compared with m_to, not with the moving m_width, so repeated calls during an
    // animation do not restart it.
    if (expanded != m_expandedShown || std::abs(target - m_to) > 0.5) {
        m_expandedShown = expanded;
        animateTo(target);
    }
    KitPressable::refreshLook();
}

void VideoOverlayButton::animateTo(double width) {
    // Starting from the width shown now lets a hover that ends halfway turn round without a jump.
    m_from = m_width;
    m_to = width;
    if (!AppAnim::enabled()) {
        applyWidth(width);
        return;
    }
    m_tween->restart();
}

void VideoOverlayButton::applyWidth(double width) {
    // QRect::right() is left + width - 1, hence the + 1 below. At x 100 and width 40 it is 139;
    // growing to 120 gives x 20, and the right edge is still 139.
    const int right = geometry().right();
    m_width = width;
    const QSize hint = sizeHint();
    if (!parentWidget() || !parentWidget()->layout()) {
        // Placed by hand: keep the right edge where it is.
        setGeometry(right - hint.width() + 1, y(), hint.width(), hint.height());
    }
    updateGeometry();
    update();
}

void VideoOverlayButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double h = pxF(ControlMetrics::height);
    // The pill is aligned to the right of the widget, which may be wider than m_width because
    // sizeHint() rounds up.
    const QRectF pill(width() - m_width, (height() - h) / 2, m_width, h);
    const bool expanded = isExpanded();
    QPainterPath shape;
    shape.addRoundedRect(pill, h / 2, h / 2);
    p.fillPath(shape, QColor(0, 0, 0, expanded ? 179 : 140));  // 70 % / 55 %
    const QRectF square(pill.right() - h, pill.top(), h, h);
    // At rest the pill is only as wide as the icon square, so there is no room for text; while it
    // grows, the clip cuts the label at the rounded shape.
    if (m_width > h + 1) {
        p.save();
        p.setClipPath(shape);
        p.setFont(overlayLabelFont());
        p.setPen(Qt::white);
        const QRectF text(pill.left() + pxF(kOverlayLeftPad), pill.top(), square.left() - pill.left() - pxF(kOverlayLeftPad), h);
        p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_label);
        p.restore();
    }
    if (m_busy) {
        const double s = pxF(kOverlaySpinnerSize);
        paintKitSpinner(p, QRectF(square.center() - QPointF(s / 2, s / 2), QSizeF(s, s)), Qt::white, pxF(2),
                        m_spin->phase());
    } else {
        const double s = pxF(kOverlayIconSize);
        paintGlyph(p, QRectF(square.center() - QPointF(s / 2, s / 2), QSizeF(s, s)), AppIcons::video, Qt::white);
    }
}
