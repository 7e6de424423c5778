/*
 * Plays a one-time entry for a chat row from a single progress value, m_t: the height reported to
 * the list, the transform of the drawn picture and the settled state all derive from it. An
 * animated row starts hidden at 0 and waits for its first show event; start() then takes a picture
 * of the child and runs the animation, step() moves the progress, and finish() puts the real child
 * in the picture's place. A row built without animation stays at 1 from the outset, so start() and
 * painting return at once.
 */
#include "widgets/chat/chat_row_entry.h"

#include "config/window_metrics.h"
#include "widgets/app_anim.h"
#include "widgets/widget_picture.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLayout>
#include <QPainter>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

ChatRowEntry::ChatRowEntry(bool animate, bool isMine, QWidget* child, QWidget* parent)
    : QWidget(parent), m_child(child), m_isMine(isMine) {
    setObjectName(QStringLiteral("chatRowEntry"));
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_child->setParent(this);
    if (animate) {
        m_t = 0;
        m_pending = true;
        m_child->hide();
    }
}

ChatRowEntry::~ChatRowEntry() {
    if (m_animation) m_animation->stop();
}

// Worked example at t = 0.5: an own row gets height factor 0.5, opacity 0.675, offset (9, 7) and
// scale 0.8; another's row differs in offset (-5, 7) and scale 0.96. At t = 1 both reach the
// identity, so the swap to the real child does not jump.
ChatRowEntry::Frame ChatRowEntry::frameAt(double t, bool isMine) {
    t = std::clamp(t, 0.0, 1.0);
    const double rest = 1 - t;
    if (isMine) return {t, 0.35 + 0.65 * t, 18 * rest, 14 * rest, 0.6 + 0.4 * t};
    return {t, 0.35 + 0.65 * t, -10 * rest, 14 * rest, 0.92 + 0.08 * t};
}

int ChatRowEntry::childHeight(int width) const {
    // A pending layout change is applied first, or the hints below could still describe the old
    // content.
    if (QLayout* l = m_child->layout()) l->activate();
    if (m_child->hasHeightForWidth()) return std::max(0, m_child->heightForWidth(width));
    return std::max({0, m_child->sizeHint().height(), m_child->minimumHeight()});
}

int ChatRowEntry::heightForWidth(int width) const {
    const int full = childHeight(width);
    if (m_t >= 1) return full;
    // A child 80 high reports 20 at progress 0.25.
    return int(std::lround(full * frameAt(m_t, m_isMine).heightFactor));
}

QSize ChatRowEntry::sizeHint() const {
    const QSize child = m_child->sizeHint();
    return {child.width(), heightForWidth(width() > 0 ? width() : child.width())};
}

QSize ChatRowEntry::minimumSizeHint() const { return {0, 0}; }

void ChatRowEntry::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The row keeps its full height; while it grows the frame cuts it.
    m_child->setGeometry(0, 0, width(), m_t >= 1 ? height() : childHeight(width()));
}

bool ChatRowEntry::event(QEvent* event) {
    if (event->type() == QEvent::Show && m_pending) {
        m_pending = false;
        // After the first frame, while the row is still there.
        QPointer<ChatRowEntry> self(this);
        // Queued, so the picture is taken from the event loop and not in the middle of handling
        // the show event.
        QMetaObject::invokeMethod(
            this,
            [self] {
                if (self) self->start();
            },
            Qt::QueuedConnection);
    }
    return QWidget::event(event);
}

void ChatRowEntry::start() {
    if (m_t >= 1) return;
    if (!AppAnim::enabled()) {
        finish();
        return;
    }
    // The hidden child gets its full size before the picture is taken, not the cut height of the
    // row.
    m_child->setGeometry(0, 0, width(), childHeight(width()));
    m_picture = ui::widgetPicture(m_child);
    QPointer<ChatRowEntry> self(this);
    m_animation = AppAnim::run(
        this, kDurationMs,
        [self](double t) {
            if (!self) return;
            if (t >= 1)
                self->finish();
            else
                self->step(t);
        },
        QEasingCurve::OutCubic);
    // Without an animation nothing would ever move the progress on, and the child would stay
    // hidden.
    if (!m_animation && m_t < 1) finish();
}

void ChatRowEntry::step(double t) {
    m_t = std::clamp(t, 0.0, 1.0);
    // The list measures the row again, so the rows around it move as it grows.
    QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
    update();
}

void ChatRowEntry::finish() {
    if (m_animation) {
        // The member is cleared before stop(), so a nested finish() finds nothing to stop;
        // deleteLater() because this can run inside the animation's own callback.
        QVariantAnimation* a = m_animation;
        m_animation = nullptr;
        a->stop();
        a->deleteLater();
    }
    m_t = 1;
    m_pending = false;
    m_picture = QPixmap();
    // The row may still have its smaller height here; the child already takes its full one.
    m_child->setGeometry(rect().adjusted(0, 0, 0, std::max(0, childHeight(width()) - height())));
    m_child->show();
    QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
    update();
}

void ChatRowEntry::paintEvent(QPaintEvent*) {
    if (m_t >= 1 || m_picture.isNull()) return;
    const Frame f = frameAt(m_t, m_isMine);
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF full = QSizeF(m_picture.size()) / m_picture.devicePixelRatio();
    // Clipped before the transforms, so the cut edge stays in row coordinates while the picture
    // slides and scales.
    p.setClipRect(QRectF(0, 0, width(), full.height() * f.heightFactor));
    p.setOpacity(f.opacity);
    p.translate(pxF(f.dx), pxF(f.dy));
    const QPointF anchor = m_isMine ? QPointF(full.width(), full.height()) : QPointF(0, full.height());
    p.translate(anchor);
    p.scale(f.scale, f.scale);
    p.translate(-anchor);
    p.drawPixmap(QPointF(0, 0), m_picture);
}
