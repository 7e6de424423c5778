/*
 * Moves JSON records through Qt's drag and drop and scrolls a scroll area while such a drag hovers
 * near its edges. run() packs the record with mimeFor(), blocks in Qt's drag loop and counts that
 * loop in g_dragDepth, and receivers unpack it with payloadOf(). Views passed to retire() during a
 * drag are hidden at once but deleted only when the outermost run() has left its loop.
 * DragAutoScroller watches the application's drag events, turns the pointer's height into a signed
 * step and leaves the scrolling to a timer, so its speed does not depend on how often events
 * arrive.
 */
#include "widgets/builder/builder_drag.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "core/json.h"
#include "core/log.h"

#include <QApplication>
#include <QDrag>
#include <QDragMoveEvent>
#include <QFontMetrics>
#include <QJsonDocument>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <utility>

namespace builder_drag {

QMimeData* mimeFor(const QJsonObject& payload, const char* mimeType) {
    auto* mime = new QMimeData();
    mime->setData(QString::fromLatin1(mimeType), QJsonDocument(payload).toJson(QJsonDocument::Compact));
    return mime;
}

// A null mime, a missing format, broken JSON and a root that is no object all give nullopt, so
// callers need one check. An empty object still counts as a payload.
std::optional<QJsonObject> payloadOf(const QMimeData* mime, const char* mimeType) {
    if (!mime || !mime->hasFormat(QString::fromLatin1(mimeType))) return std::nullopt;
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(mime->data(QString::fromLatin1(mimeType)), &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    return doc.object();
}

namespace {
// A counter rather than a flag: when a nested run() ends, the views that an outer one may still
// have on its stack must wait.
int g_dragDepth = 0;
// Guarded pointers, because a parent may delete a waiting view before the flush; such entries read
// as null and are skipped.
QList<QPointer<QWidget>>& retired() {
    static QList<QPointer<QWidget>> list;
    return list;
}
void flushRetired() {
    const auto list = std::exchange(retired(), {});
    for (const QPointer<QWidget>& w : list)
        if (w) w->deleteLater();
}
}  // namespace

bool isDragging() { return g_dragDepth > 0; }

void retire(QWidget* view) {
    if (!view) return;
    view->hide();
    if (isDragging()) retired().append(view);
    else view->deleteLater();
}

bool run(QWidget* source, const QJsonObject& payload, const QPixmap& picture, const QPoint& hotSpot,
         const char* mimeType) {
    // Not deleted here: Qt disposes of the QDrag after the drag, and the drag owns its mime data.
    auto* drag = new QDrag(source);
    drag->setMimeData(mimeFor(payload, mimeType));
    if (!picture.isNull()) {
        drag->setPixmap(picture);
        drag->setHotSpot(hotSpot);
    }
    // Raised before exec(), since drop handlers run inside that call and their retire() must
    // already see a drag in progress.
    ++g_dragDepth;
    core::logLine(QStringLiteral("[Builder] drag of ") + json::textOf(payload.value(QLatin1String("name"))));
    const Qt::DropAction action = drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
    core::logLine(QStringLiteral("[Builder] drag ended: ") + (action == Qt::IgnoreAction ? QStringLiteral("not dropped") : QStringLiteral("dropped")));
    --g_dragDepth;
    if (g_dragDepth == 0) flushRetired();
    return action != Qt::IgnoreAction;
}

QPixmap chip(QWidget* context, const QString& text, int width, double opacity, bool accentTint) {
    const qreal dpr = context ? context->devicePixelRatioF() : 1.0;
    const int h = px(40), shadow = px(6);
    // Allocated in device pixels and then given the ratio, so all drawing below uses logical
    // units. If px(n) is n, a width of 220 gives 232 × 52 logical units, or 464 × 104 pixels at a
    // ratio of 2.
    QPixmap pm(QSize(width + 2 * shadow, h + 2 * shadow) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(opacity);
    const QRectF card(shadow, shadow, width, h);
    // Faint layers stacked from the outside in add up to a soft shadow, darkest next to the card.
    // With shadow = 6 the outermost layer reaches 4 past the sides, 3 above and 5 below, so the
    // shadow leans downwards.
    for (int i = shadow; i > 0; --i) {
        QColor s(0, 0, 0, 10);
        p.setPen(Qt::NoPen);
        p.setBrush(s);
        p.drawRoundedRect(card.adjusted(-i + 2, -i + 3, i - 2, i - 1), px(12), px(12));
    }
    QPainterPath path;
    path.addRoundedRect(card, px(12), px(12));
    p.fillPath(path, ClientColors::surface());
    const QColor accent = AppColors::primary();
    if (accentTint) {
        QColor tint = accent;
        tint.setAlphaF(0.10);
        p.fillPath(path, tint);
    }
    QColor border = accentTint ? accent : ClientColors::border();
    p.setPen(QPen(border, 1.2));
    p.drawPath(path);
    // Grip dots.
    p.setPen(Qt::NoPen);
    p.setBrush(accentTint ? accent : ClientColors::textSecondary());
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c)
            p.drawEllipse(QPointF(card.left() + px(14) + c * px(5), card.center().y() - px(5) + r * px(5)), px(1.3), px(1.3));
    QFont f = context ? context->font() : QApplication::font();
    f.setPixelSize(px(13));
    f.setWeight(QFont::DemiBold);
    p.setFont(f);
    p.setPen(ClientColors::textPrimary());
    const QRectF textBox = card.adjusted(px(30), 0, -px(12), 0);
    p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetrics(f).elidedText(text, Qt::ElideRight, int(textBox.width())));
    return pm;
}

}  // namespace builder_drag

DragAutoScroller::DragAutoScroller(QScrollArea* area)
    : QObject(area), m_area(area), m_timer(core::Clock::instance().createTimer(this)) {
    m_timer->setInterval(kTickMs);
    connect(m_timer, &core::ClockTimer::timeout, this, &DragAutoScroller::tick);
    // Drag events go to the innermost target under the pointer (a card, a
    // group), so the scroller watches every widget inside the viewport. Qt
    // sends them only to widgets that take drops: the viewport takes them
    // (and refuses the drop), so that the edges scroll over any content.
    area->viewport()->setAcceptDrops(true);
    // Installed on the application, the filter is offered the events of all its widgets, so
    // eventFilter() has to narrow them down itself.
    qApp->installEventFilter(this);
}

void DragAutoScroller::setGapDrop(GapDrop gap) { m_gap = std::move(gap); }

// Called on every move over the window, but passes on only changes, so the hover callback runs
// once per entry and once per exit.
void DragAutoScroller::setGapHover(bool on) {
    if (m_gapHover == on) return;
    m_gapHover = on;
    if (m_gap.hover) m_gap.hover(on);
}

// If px(48) is 48 and the height 400, y = 10 gives -(38 / 3) = -12, y = 390 gives 12, and y = 47
// gives the minimum of -2 instead of a stalled 0. A viewport of 96 or less never scrolls, as the
// two zones would leave no resting place between them.
int DragAutoScroller::stepFor(int y, int height) {
    const int zone = px(48);
    if (height <= 2 * zone) return 0;
    if (y < zone) return -std::max(2, (zone - y) / 3);
    if (y > height - zone) return std::max(2, (y - (height - zone)) / 3);
    return 0;
}

bool DragAutoScroller::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // The cheap type test comes first because ordinary paint, mouse and timer events pass through
    // here too.
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::DragLeave && type != QEvent::Drop)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    QWidget* viewport = m_area ? m_area->viewport() : nullptr;
    if (!widget || !viewport || widget->window() != viewport->window()) return false;
    if (type == QEvent::Drop) {
        m_step = 0;
        m_timer->stop();
        // A drop on a content widget goes on to that widget; only one on the viewport itself is
        // handled and consumed here.
        if (widget != viewport || !m_gap.drop) return false;
        setGapHover(false);
        auto* drop = static_cast<QDropEvent*>(event);
        const std::optional<QJsonObject> payload = builder_drag::payloadOf(drop->mimeData());
        if (!payload) {
            drop->ignore();
            return true;
        }
        drop->acceptProposedAction();
        m_gap.drop(*payload);
        return true;
    }
    if (type == QEvent::DragLeave) {
        // Qt sends one when the pointer passes from one target to the next
        // (an enter follows at once) and when the drag leaves the window or
        // is cancelled: scrolling stops unless the drag is back by then.
        m_left = true;
        if (widget == viewport) setGapHover(false);
        QMetaObject::invokeMethod(this, [this] {
            if (!m_left) return;
            m_step = 0;
            m_timer->stop();
        }, Qt::QueuedConnection);
        return false;
    }
    m_left = false;
    auto* e = static_cast<QDragMoveEvent*>(event);
    // The prefix is enough for scrolling, while payloadOf() below reads only the default type. A
    // record under another type of the family therefore scrolls the area but is not taken by the
    // gap.
    const QStringList formats = e->mimeData()->formats();
    if (std::none_of(formats.begin(), formats.end(), [](const QString& f) { return f.startsWith(QLatin1String("application/x-movara-")); }))
        return false;
    // The position is relative to whichever widget is under the pointer, so it goes through global
    // coordinates to the viewport's.
    const QPoint at = viewport->mapFromGlobal(widget->mapToGlobal(e->position().toPoint()));
    // Allows 24 px beyond the top and bottom edges, where the step keeps growing: y = -24 gives
    // -(72 / 3) = -24.
    m_step = viewport->rect().adjusted(0, -px(24), 0, px(24)).contains(at) ? stepFor(at.y(), viewport->height()) : 0;
    if (m_step != 0 && !m_timer->isActive()) m_timer->start();
    if (m_step == 0) m_timer->stop();
    if (widget == viewport) {
        // Over a gap between the content's drop targets the viewport is the
        // target: it takes the drag (or Qt would stop sending it the moves,
        // and the edges would not scroll). It takes the drop only with a gap
        // drop set and a payload of ours.
        const bool ours = m_gap.drop && builder_drag::payloadOf(e->mimeData()).has_value();
        if (type == QEvent::DragEnter || ours) e->acceptProposedAction();
        else e->ignore();
        setGapHover(ours);
        return true;
    }
    // Over a drop target of the content: the gap is left.
    setGapHover(false);
    return false;
}

void DragAutoScroller::tick() {
    if (!m_area || m_step == 0 || m_left) {
        m_step = 0;
        m_timer->stop();
        return;
    }
    QScrollBar* bar = m_area->verticalScrollBar();
    // The scroll bar clamps the value to its range, so a step past either end needs no check.
    bar->setValue(bar->value() + m_step);
}
