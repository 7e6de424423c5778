#include "widgets/overlay_host.h"
#include "widgets/overlay_host_teardown.h"

#include "config/app_colors.h"
#include "core/close_hold.h"
#include "core/heap_trim.h"
#include "l10n/app_lang.h"
#include "widgets/after_paint.h"
#include "widgets/focus_ring.h"
#include "widgets/kit_accessible.h"
#include "widgets/page_focus.h"

#include <QApplication>
#include <QBackingStore>
#include <QImage>
#include <QPaintEvent>
#include <algorithm>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QScrollArea>
#include <QTimer>
#include <QSet>
#include <QWheelEvent>

// The dimmed layer under a modal entry: blocks the pointer, dismisses on a
// tap inside its dimmed part when allowed, and catches Escape.
class OverlayBarrier : public QWidget {
public:
    OverlayBarrier(OverlayHost* host, QWidget* entry, const OverlayEntryOptions& options)
        : QWidget(host), m_host(host), m_entry(entry), m_options(options) {
        setObjectName(QStringLiteral("overlayBarrier"));
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_NoSystemBackground);
    }
    // Takes the picture of what the window shows under the barrier now (its
    // backing store, not painted again); nothing without one. The entry at
    // `opaque` paints all of its rect but its edges: the picture leaves out
    // what it covers (a smaller copy, and that part is never shown).
    void holdStill(const QRect& opaque) {
        QWidget* top = window();
        if (!top) return;
        // As last shown: what the window owes to the screen still (a pressed
        // entry's look, the side panel's first step as it closes) is not
        // painted first, or the opening would paint the page after all.
        QBackingStore* store = top->backingStore();
        auto* shown = store ? dynamic_cast<QImage*>(store->paintDevice()) : nullptr;
        if (!shown || shown->isNull()) return;
        const qreal ratio = shown->devicePixelRatio();
        const QPoint at = mapTo(top, QPoint(0, 0));
        const QRect all = rect();
        if (!shown->rect().contains(QRect(QPointF(at * ratio).toPoint(), QSizeF(QSizeF(all.size()) * ratio).toSize()))) return;
        QRect hole = opaque.adjusted(kStillEdge, kStillEdge, -kStillEdge, -kStillEdge) & all;
        if (hole.isEmpty()) hole = QRect();
        QList<QRect> bands;
        if (hole.isNull()) {
            bands = {all};
        } else {
            bands = {QRect(QPoint(all.left(), all.top()), QPoint(all.right(), hole.top() - 1)),
                     QRect(QPoint(all.left(), hole.bottom() + 1), QPoint(all.right(), all.bottom())),
                     QRect(QPoint(all.left(), hole.top()), QPoint(hole.left() - 1, hole.bottom())),
                     QRect(QPoint(hole.right() + 1, hole.top()), QPoint(all.right(), hole.bottom()))};
        }
        m_still.clear();
        for (const QRect& band : bands) {
            if (band.isEmpty()) continue;
            const QRect device(QPointF((band.topLeft() + at) * ratio).toPoint(), QSizeF(QSizeF(band.size()) * ratio).toSize());
            QImage part = shown->copy(device);
            part.setDevicePixelRatio(ratio);
            m_still.append({band, std::move(part)});
        }
        m_hole = hole;
        m_stillSize = size();
        setAttribute(Qt::WA_OpaquePaintEvent, true);
        // The page is the host's sibling: it is left unpainted only under an opaque host.
        m_host->setAttribute(Qt::WA_OpaquePaintEvent, true);
        connect(&AppColors::primaryTick(), &core::Tick::changed, this, &OverlayBarrier::letGo, Qt::UniqueConnection);
        connect(&AppLang::tick(), &core::Tick::changed, this, &OverlayBarrier::letGo, Qt::UniqueConnection);
    }
    // True while it shows the picture taken by holdStill.
    bool holdsStill() const { return !m_still.isEmpty(); }
    // Its own part of the window (beside the sidebar, say); the whole window
    // over another veiled entry: that one's veil is not painted under this
    // one, and a part left out would show a seam of undimmed entry.
    QRect dimRect() const {
        return m_options.dimArea && !m_host->veiledFromBelow(m_entry) ? m_options.dimArea(rect()) : rect();
    }
    // Only the dimmed part outside the entry is the barrier: a click on the
    // entry that no child took (its text, its padding) reaches this widget
    // too, and must not close what is being filled in.
    bool onBarrier(const QPoint& p) const {
        return dimRect().contains(p) && !(m_entry && m_entry->geometry().contains(p));
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        if (!m_still.isEmpty()) {
            QPainter p(this);
            for (const Still& part : m_still)
                if (part.rect.intersects(event->rect())) p.drawImage(part.rect.topLeft(), part.image);
            if (m_options.dimColor.alpha() > 0 && !m_host->veiledFromAbove(m_entry)) {
                // Under the entry's middle nothing is painted: the entry covers it.
                if (!m_hole.isNull()) p.setClipRegion(QRegion(rect()) - QRegion(m_hole));
                p.fillRect(dimRect(), m_options.dimColor);
            }
            return;
        }
        if (m_options.dimColor.alpha() == 0 || m_host->veiledFromAbove(m_entry)) return;
        QPainter p(this);
        p.fillRect(dimRect(), m_options.dimColor);
    }
    void resizeEvent(QResizeEvent* event) override {
        if (!m_still.isEmpty() && size() != m_stillSize) letGo();
        QWidget::resizeEvent(event);
    }
    void hideEvent(QHideEvent* event) override {
        letGo();
        QWidget::hideEvent(event);
    }
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange ||
            event->type() == QEvent::StyleChange)
            letGo();
        QWidget::changeEvent(event);
    }
    void mousePressEvent(QMouseEvent* event) override {
        event->accept();
        m_pressedInside = onBarrier(event->position().toPoint());
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        event->accept();
        const bool inside = m_pressedInside && onBarrier(event->position().toPoint());
        m_pressedInside = false;
        if (inside && m_options.dismissOnBarrierTap) m_host->dismiss(m_entry);
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override { event->accept(); }
    // Tab and Backtab cycle inside the modal entry; the focus never reaches what lies below.
    bool focusNextPrevChild(bool next) override {
        QWidget* start = QApplication::focusWidget();
        if (!start || !isAncestorOf(start)) start = this;
        QWidget* w = start;
        do {
            w = next ? w->nextInFocusChain() : w->previousInFocusChain();
            if (w != this && isAncestorOf(w) && w->isVisibleTo(this) && w->isEnabled() &&
                (w->focusPolicy() & Qt::TabFocus)) {
                w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
                return true;
            }
        } while (w && w != start);
        return true;
    }
    void wheelEvent(QWheelEvent* event) override { event->accept(); }
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape) {
            event->accept();
            if (m_options.dismissOnBarrierTap) m_host->dismiss(m_entry);
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    OverlayHost* m_host;
    QPointer<QWidget> m_entry;
    OverlayEntryOptions m_options;
    bool m_pressedInside = false;
    // The edge of a still entry that the picture keeps under it (its rounded corners).
    static constexpr int kStillEdge = 24;
    struct Still {
        QRect rect;
        QImage image;
    };
    QList<Still> m_still;
    QRect m_hole;
    QSize m_stillSize;

    // What is under shows live again.
    void letGo() {
        if (m_still.isEmpty()) return;
        m_still.clear();
        m_hole = QRect();
        m_host->setAttribute(Qt::WA_OpaquePaintEvent, false);
        setAttribute(Qt::WA_OpaquePaintEvent, false);
        update();
    }
};

namespace {

const char* const kHostProperty = "_movara_overlay_host";

QRect overlayCentredPlacement(const QRect& area, QWidget* entry) {
    QSize size = entry->sizeHint().expandedTo(entry->minimumSize()).boundedTo(area.size());
    if (entry->hasHeightForWidth()) size.setHeight(std::min(entry->heightForWidth(size.width()), area.height()));
    QRect r(QPoint(0, 0), size);
    r.moveCenter(area.center());
    return r;
}

// The widgets marked as bottom bars, for as long as each lives.
QList<QPointer<QWidget>>& bottomBars() {
    static QList<QPointer<QWidget>> bars;
    return bars;
}

QList<QPointer<QWidget>>& topFloats() {
    static QList<QPointer<QWidget>> floats;
    return floats;
}

// Places the entries of the host over a bottom bar's window again when the bar
// moves, resizes, shows or hides (the host's own resize may come before the
// shell has placed its bar).
class BottomBarWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            if (auto* bar = qobject_cast<QWidget*>(watched); bar && bar->window()) {
                auto* host = qobject_cast<OverlayHost*>(bar->window()->property(kHostProperty).value<QObject*>());
                if (host && host->isMounted() && !host->entries().isEmpty()) host->relayout();
            }
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }
};

SidePanelLookup::Resolver& sidePanelResolver() {
    static SidePanelLookup::Resolver resolver;
    return resolver;
}

}  // namespace

namespace {
// The hosts whose destructor has begun: their members are gone while their
// children are still being deleted. Only their addresses are kept (a new host
// at the same address takes its own off).
QSet<const OverlayHost*>& hostsGoing() {
    static QSet<const OverlayHost*> going;
    return going;
}
int g_removalsWhileGoing = 0;
}  // namespace

int overlay_teardown::removalsAskedWhileGoing() { return g_removalsWhileGoing; }

OverlayHost::OverlayHost(QWidget* area) : QWidget(area), m_area(area) {
    hostsGoing().remove(this);
    setObjectName(QStringLiteral("overlayHost"));
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(area->rect());
    area->installEventFilter(this);
    area->setProperty(kHostProperty, QVariant::fromValue(static_cast<QObject*>(this)));
    hide();
    kit_accessible::install();
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { keepFocusOnTop(now); });
}

// The entries go with the host's children, after this: they no longer report to it.
OverlayHost::~OverlayHost() {
    hostsGoing().insert(this);
    for (const Slot& s : m_slots)
        if (s.entry) disconnect(s.entry.data(), nullptr, this, nullptr);
}

OverlayHost* OverlayHost::of(QWidget* context) {
    if (!context) return nullptr;
    return ofArea(context->window());
}

OverlayHost* OverlayHost::ofArea(QWidget* area) {
    if (!area) return nullptr;
    if (auto* existing = qobject_cast<OverlayHost*>(area->property(kHostProperty).value<QObject*>())) {
        if (!existing->m_unmounted) return existing;
    }
    return new OverlayHost(area);
}

void OverlayHost::insert(QWidget* entry, OverlayEntryOptions options) {
    if (!entry || !isMounted() || contains(entry)) return;
    Slot slot;
    slot.entry = entry;
    slot.options = std::move(options);
    // An entry its owner deletes uncovers what was under it at once; its
    // barrier goes once the deletion is over.
    connect(entry, &QObject::destroyed, this, [this] {
        updateInput();
        QMetaObject::invokeMethod(this, &OverlayHost::dropDeleted, Qt::QueuedConnection);
    });
    if (slot.options.modal) {
        auto* barrier = new OverlayBarrier(this, entry, slot.options);
        entry->setParent(barrier);
        slot.frame = barrier;
        slot.focusBefore = QApplication::focusWidget();
        slot.focusBeforeByKeyboard = focus_ring::visible(slot.focusBefore);
    } else {
        entry->setParent(this);
        slot.frame = entry;
    }
    entry->setAttribute(Qt::WA_TransparentForMouseEvents, !slot.options.takesInput && !slot.options.modal);
    entry->installEventFilter(this);
    // The picture is taken over the page and what lies on it without a veil
    // (the side panel as it closes, a toast): over a modal entry, already
    // veiled in the picture, the page is not kept still.
    bool alone = true;
    for (const Slot& s : m_slots)
        if (s.frame && !s.frame->isHidden() && s.options.modal) alone = false;
    m_slots.append(slot);
    placeSlot(slot);
    if (slot.options.modal && slot.options.stillBackdrop && alone && window()->isVisible())
        static_cast<OverlayBarrier*>(slot.frame.data())->holdStill(entry->geometry());
    if (slot.options.modal && slot.options.stillBackdrop && static_cast<OverlayBarrier*>(slot.frame.data())->holdsStill()) {
        // Under the still picture nothing of the page shows: it is disabled
        // after the entry's first frame, in a turn of its own.
        m_coverAfterPaint = true;
        ui::afterNextPaint(this, [this] {
            if (!m_coverAfterPaint) return;
            m_coverAfterPaint = false;
            updateCovered();
            kit_accessible::coverChanged();
        });
    }
    entry->show();
    slot.frame->show();
    slot.frame->raise();
    show();
    raise();
    updateInput();
    if (slot.options.modal) {
        QWidget* target = entry->focusPolicy() != Qt::NoFocus ? entry : slot.frame.data();
        if (QWidget* inner = entry->nextInFocusChain(); inner && entry->isAncestorOf(inner) &&
                                                         inner->focusPolicy() & Qt::TabFocus)
            target = inner;
        target->setFocus(Qt::OtherFocusReason);
        // Left on the layer or a plain scroll frame (a screen reader reads
        // neither as anything): once the entry's own focus choice, queued as
        // it showed, has run, and unless it put the focus on a control of
        // its own, the entry's first control takes it.
        if (target == slot.frame.data() || qobject_cast<QScrollArea*>(target)) {
            const QPointer<QWidget> layer(slot.frame.data());
            QTimer::singleShot(0, layer, [layer] {
                if (layer) page_focus::keepOnLayer(layer);
            });
        }
    }
    Q_EMIT entriesChanged();
}

void OverlayHost::remove(QWidget* entry) {
    if (hostsGoing().contains(this)) {
        ++g_removalsWhileGoing;
        return;
    }
    for (qsizetype i = 0; i < m_slots.size(); ++i) {
        if (m_slots[i].entry != entry) continue;
        const Slot slot = m_slots.takeAt(i);
        // What is covered follows the stack at once again.
        m_coverAfterPaint = false;
        if (entry) entry->removeEventFilter(this);
        if (QWidget* frame = slot.frame.data()) {
            // (An entry deleted with the focus in it left the focus nowhere.)
            QWidget* focused = QApplication::focusWidget();
            const bool hadFocus = frame->isAncestorOf(focused) || focused == frame || (!slot.entry && !focused);
            frame->hide();
            frame->setParent(nullptr);
            frame->deleteLater();
            updateInput();  // what it covered is enabled again before it takes the focus back
            // Back to the control that had it, with its ring when the keyboard had brought it there.
            QWidget* before = slot.focusBefore.data();
            if (hadFocus && before && before->isVisible() && before->isEnabled()) {
                before->setFocus(slot.focusBeforeByKeyboard ? Qt::ShortcutFocusReason : Qt::OtherFocusReason);
            } else if (hadFocus && !m_area.isNull() && topModal() < 0) {
                // What opened it is gone or hidden, or nothing had the focus (a
                // dialog the program opened by itself): the page takes it.
                if (QWidget* control = page_focus::firstControl(page_focus::pageOf(m_area->window())))
                    control->setFocus(Qt::OtherFocusReason);
            }
        }
        if (m_slots.isEmpty()) hide();
        if (!slot.frame) updateInput();
        // What the entry held (a sheet's rows, its replies) is freed with it.
        core::trimHeapSoon();
        Q_EMIT entriesChanged();
        return;
    }
}

void OverlayHost::dropDeleted() {
    for (qsizetype i = m_slots.size() - 1; i >= 0; --i)
        if (!m_slots[i].entry) remove(nullptr);
}

bool OverlayHost::contains(const QWidget* entry) const {
    for (const Slot& s : m_slots)
        if (s.entry == entry) return true;
    return false;
}

QList<QWidget*> OverlayHost::entries() const {
    QList<QWidget*> out;
    for (const Slot& s : m_slots)
        if (s.entry) out.append(s.entry.data());
    return out;
}

QWidget* OverlayHost::barrierOf(const QWidget* entry) const {
    for (const Slot& s : m_slots)
        if (s.entry == entry && s.options.modal) return s.frame.data();
    return nullptr;
}

bool OverlayHost::openedByKeyboard(const QWidget* entry) const {
    for (const Slot& s : m_slots)
        if (s.entry == entry) return s.focusBeforeByKeyboard;
    return false;
}

void OverlayHost::relayout() {
    for (const Slot& s : m_slots) placeSlot(s);
    updateInput();
}

void OverlayHost::setEntriesHidden(const QList<QWidget*>& entries, bool hidden) {
    QWidget* focusTarget = nullptr;
    for (const Slot& s : m_slots) {
        if (!s.entry || !s.frame || !entries.contains(s.entry.data())) continue;
        s.frame->setVisible(!hidden);
        if (!hidden && s.options.modal) focusTarget = s.frame.data();
    }
    updateInput();
    // Back in sight, the top modal entry takes the keyboard again.
    if (focusTarget && !focusTarget->isAncestorOf(QApplication::focusWidget())) focusTarget->setFocus(Qt::OtherFocusReason);
}

OverlayHost* OverlayHost::holding(const QWidget* inside) {
    for (const QWidget* w = inside; w; w = w->parentWidget()) {
        auto* host = qobject_cast<OverlayHost*>(w->parentWidget());
        if (host && w != host) return host;
    }
    return nullptr;
}

qsizetype OverlayHost::topModal() const {
    for (qsizetype i = m_slots.size() - 1; i >= 0; --i) {
        const Slot& s = m_slots[i];
        if (s.entry && s.frame && !s.frame->isHidden() && s.options.modal) return i;
    }
    return -1;
}

bool OverlayHost::isCovered(const QWidget* widget) {
    for (const QWidget* w = widget; w && !w->isWindow(); w = w->parentWidget()) {
        const QWidget* parent = w->parentWidget();
        if (!parent) break;
        if (auto* host = qobject_cast<const OverlayHost*>(parent)) {
            // An entry's frame: covered by a modal entry shown above it.
            const qsizetype top = host->topModal();
            for (qsizetype i = 0; i < top; ++i)
                if (host->m_slots[i].frame == w) return true;
            continue;
        }
        // A page of an area that has a host: covered while any modal entry shows.
        auto* host = qobject_cast<const OverlayHost*>(parent->property(kHostProperty).value<QObject*>());
        if (host && host != w && !host->m_unmounted && host->topModal() >= 0) return true;
    }
    return false;
}

void OverlayHost::keepFocusOnTop(QWidget* focused) {
    if (!focused || m_unmounted || !m_area || !m_area->isAncestorOf(focused)) return;
    const qsizetype top = topModal();
    if (top < 0) return;
    const Slot& s = m_slots[top];
    if (s.frame == focused || s.frame->isAncestorOf(focused) || !isCovered(focused)) return;
    QWidget* target = s.entry->focusPolicy() != Qt::NoFocus ? s.entry.data() : s.frame.data();
    target->setFocus(Qt::OtherFocusReason);
}

void OverlayHost::unmount() {
    m_unmounted = true;
    if (m_area) {
        m_area->removeEventFilter(this);
        m_area->setProperty(kHostProperty, QVariant());
    }
    const QList<Slot> slots = m_slots;
    for (const Slot& s : slots) remove(s.entry);
    hide();
}

void OverlayHost::markBottomBar(QWidget* bar) {
    if (!bar) return;
    QList<QPointer<QWidget>>& bars = bottomBars();
    bars.removeAll(QPointer<QWidget>());
    if (bars.contains(QPointer<QWidget>(bar))) return;
    bars.append(QPointer<QWidget>(bar));
    bar->installEventFilter(new BottomBarWatch(bar));
}

int OverlayHost::bottomBarBand() const {
    QWidget* area = m_area.data();
    if (!area) return 0;
    int band = 0;
    for (const QPointer<QWidget>& b : bottomBars()) {
        QWidget* bar = b.data();
        if (!bar || !bar->isVisible() || !area->isAncestorOf(bar)) continue;
        const int top = bar->mapTo(area, QPoint(0, 0)).y();
        // Only a bar along the bottom half counts.
        if (top <= area->height() / 2) continue;
        band = std::max(band, area->height() - top);
    }
    return band;
}

void OverlayHost::markTopFloat(QWidget* icons) {
    if (!icons) return;
    QList<QPointer<QWidget>>& floats = topFloats();
    floats.removeAll(QPointer<QWidget>());
    if (!floats.contains(QPointer<QWidget>(icons))) floats.append(QPointer<QWidget>(icons));
}

int OverlayHost::topFloatCover(const QWidget* widget, const QRect& span) {
    if (!widget || !widget->isVisible()) return 0;
    const QWidget* window = widget->window();
    const QRect box(widget->mapTo(window, QPoint(0, 0)), widget->size());
    int cover = 0;
    for (const QPointer<QWidget>& f : topFloats()) {
        const QWidget* icons = f.data();
        if (!icons || !icons->isVisible() || icons->window() != window || widget->isAncestorOf(icons) || icons->isAncestorOf(widget))
            continue;
        const QRect drawn(icons->mapTo(window, QPoint(0, 0)), icons->size());
        // Only a float over the upper half of the widget, above the columns asked about, counts.
        if (!drawn.intersects(box) || drawn.bottom() >= box.center().y()) continue;
        if (drawn.right() < span.left() || drawn.left() > span.right()) continue;
        cover = std::max(cover, drawn.bottom() + 1 - box.top());
    }
    return cover;
}

int OverlayHost::bottomBarCover(const QWidget* widget) {
    if (!widget || !widget->isVisible()) return 0;
    const QWidget* window = widget->window();
    const QRect box(widget->mapTo(window, QPoint(0, 0)), widget->size());
    int cover = 0;
    for (const QPointer<QWidget>& b : bottomBars()) {
        const QWidget* bar = b.data();
        if (!bar || !bar->isVisible() || bar->window() != window || widget->isAncestorOf(bar) || bar->isAncestorOf(widget)) continue;
        const QRect drawn(bar->mapTo(window, QPoint(0, 0)), bar->size());
        // Only a bar over the lower half of the widget counts.
        if (!drawn.intersects(box) || drawn.top() <= box.center().y()) continue;
        cover = std::max(cover, box.bottom() + 1 - drawn.top());
    }
    return cover;
}

void OverlayHost::placeSlot(const Slot& slot) {
    if (!slot.entry || !slot.frame) return;
    QRect area = rect();
    if (slot.frame != slot.entry) {
        slot.frame->setGeometry(area);
        area = slot.frame->rect();
    }
    if (slot.options.aboveBottomBar)
        if (const int band = bottomBarBand(); band > 0) area.setBottom(std::max(area.top(), area.bottom() - band));
    const auto& place = slot.options.placement;
    slot.entry->setGeometry(place ? place(area, slot.entry) : overlayCentredPlacement(area, slot.entry));
}

QList<const OverlayHost::Slot*> OverlayHost::shownModalsAbove(const QWidget* entry) const {
    QList<const Slot*> out;
    bool above = false;
    for (const Slot& s : m_slots) {
        if (s.entry == entry) {
            above = true;
            continue;
        }
        if (above && s.frame && !s.frame->isHidden() && s.options.modal) out.append(&s);
    }
    return out;
}

bool OverlayHost::veiledFromAbove(const QWidget* entry) const {
    for (const Slot* s : shownModalsAbove(entry))
        if (s->options.dimColor.alpha() > 0 || s->options.paintsOwnVeil) return true;
    return false;
}

bool OverlayHost::heldStillAbove(const QWidget* entry) const {
    for (const Slot* s : shownModalsAbove(entry))
        if (s->frame != s->entry && static_cast<const OverlayBarrier*>(s->frame.data())->holdsStill()) return true;
    return false;
}

bool OverlayHost::veiledFromBelow(const QWidget* entry) const {
    for (const Slot& s : m_slots) {
        if (s.entry == entry) return false;
        if (!s.entry || !s.frame || s.frame->isHidden() || !s.options.modal) continue;
        if (s.options.dimColor.alpha() > 0 || s.options.paintsOwnVeil) return true;
    }
    return false;
}

void OverlayHost::updateInput() {
    updateCovered();
    kit_accessible::coverChanged();
    bool anyInput = false;
    QRegion covered;
    for (const Slot& s : m_slots) {
        // Out of sight for a page above it, or its entry deleted (the barrier goes next).
        if (!s.entry || !s.frame || s.frame->isHidden()) continue;
        anyInput = anyInput || s.options.modal || s.options.takesInput;
        covered += s.frame->geometry();
    }
    // Which veil is painted depends on what stands above: every frame looks again.
    for (const Slot& s : m_slots)
        if (s.frame) s.frame->update();
    setAttribute(Qt::WA_TransparentForMouseEvents, !anyInput);
    // Outside its entries the overlay is not there at all: hover and clicks reach the window.
    if (!anyInput || covered.isEmpty())
        clearMask();
    else
        setMask(covered);
}

void OverlayHost::updateCovered() {
    if (m_coverAfterPaint) return;
    // The top shown entry that veils the page; everything under it is covered
    // (an entry deleted by its owner covers nothing any more).
    qsizetype top = -1;
    for (qsizetype i = m_slots.size() - 1; i >= 0 && top < 0; --i) {
        const Slot& s = m_slots[i];
        if (s.entry && s.frame && !s.frame->isHidden() && s.options.modal &&
            (s.options.dimColor.alpha() > 0 || s.options.paintsOwnVeil))
            top = i;
    }
    QList<QWidget*> coveredNow;
    if (top >= 0 && !m_unmounted && m_area) {
        for (QObject* o : m_area->children()) {
            auto* w = qobject_cast<QWidget*>(o);
            if (w && w != this && !w->isWindow()) coveredNow.append(w);
        }
        for (qsizetype i = 0; i < top; ++i)
            if (m_slots[i].frame) coveredNow.append(m_slots[i].frame.data());
    }
    // Enable again what is no longer covered, then disable what newly is
    // (only what was enabled: what its owner disabled stays as it was).
    for (qsizetype i = m_disabledBelow.size() - 1; i >= 0; --i) {
        QWidget* w = m_disabledBelow[i].data();
        if (w && coveredNow.contains(w)) continue;
        m_disabledBelow.removeAt(i);
        if (w) w->setEnabled(true);
    }
    for (QWidget* w : coveredNow) {
        if (w->testAttribute(Qt::WA_Disabled)) continue;
        w->setEnabled(false);
        m_disabledBelow.append(QPointer<QWidget>(w));
    }
}

void OverlayHost::dismiss(QWidget* entry) {
    if (core::refuseCloseIfHeld(entry)) return;
    for (const Slot& s : m_slots) {
        if (s.entry != entry) continue;
        const auto onDismiss = s.options.onDismiss;
        if (onDismiss) onDismiss();
        remove(entry);
        return;
    }
}

bool OverlayHost::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_area) {
        switch (event->type()) {
        case QEvent::Resize:
            setGeometry(m_area->rect());
            relayout();
            break;
        case QEvent::ChildAdded:
            if (isVisible()) {
                QMetaObject::invokeMethod(this, &QWidget::raise, Qt::QueuedConnection);
                // A page added under a shown sheet is covered too.
                QMetaObject::invokeMethod(this, &OverlayHost::updateCovered, Qt::QueuedConnection);
            }
            break;
        case QEvent::Destroy:
            m_unmounted = true;
            break;
        default:
            break;
        }
    } else if (event->type() == QEvent::LayoutRequest) {
        for (const Slot& s : m_slots)
            if (s.entry == watched) placeSlot(s);
        updateInput();
    }
    return QWidget::eventFilter(watched, event);
}

bool OverlayHost::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
        if (forwardPointer(event)) return true;
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

// A pointer event that landed on the host itself (over an entry that lets
// the pointer through) goes to the widget under it.
bool OverlayHost::forwardPointer(QEvent* event) {
    auto* pointer = static_cast<QSinglePointEvent*>(event);
    const QPoint inArea = mapToParent(pointer->position().toPoint());
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::Wheel ||
        (event->type() == QEvent::MouseMove && !m_forwardTarget)) {
        setAttribute(Qt::WA_TransparentForMouseEvents, true);
        QWidget* below = m_area ? m_area->childAt(inArea) : nullptr;
        setAttribute(Qt::WA_TransparentForMouseEvents, false);
        m_forwardTarget = below ? below : m_area.data();
    }
    QWidget* target = m_forwardTarget.data();
    if (!target || target == this) return false;
    const QPointF local = target->mapFrom(m_area.data(), inArea);
    if (event->type() == QEvent::Wheel) {
        auto* w = static_cast<QWheelEvent*>(event);
        QWheelEvent copy(local, w->globalPosition(), w->pixelDelta(), w->angleDelta(), w->buttons(), w->modifiers(),
                         w->phase(), w->inverted());
        QApplication::sendEvent(target, &copy);
        m_forwardTarget = nullptr;
        return true;
    }
    auto* m = static_cast<QMouseEvent*>(event);
    QMouseEvent copy(m->type(), local, m->scenePosition(), m->globalPosition(), m->button(), m->buttons(),
                     m->modifiers());
    QApplication::sendEvent(target, &copy);
    if (m->type() == QEvent::MouseButtonRelease && m->buttons() == Qt::NoButton) m_forwardTarget = nullptr;
    if (m->type() == QEvent::MouseMove && m->buttons() == Qt::NoButton) m_forwardTarget = nullptr;
    return true;
}

void SidePanelLookup::setResolver(Resolver resolver) { sidePanelResolver() = std::move(resolver); }

SidePanelLookup::Resolver SidePanelLookup::resolver() { return sidePanelResolver(); }

QWidget* SidePanelLookup::panelFor(QWidget* context) {
    const auto& resolver = sidePanelResolver();
    return resolver && context ? resolver(context) : nullptr;
}
