#include "widgets/after_paint.h"

#include "core/clock.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QEvent>
#include <QList>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace ui {

namespace {

// The work the paints let go, run one piece a turn in the order it was let
// go (a call a piece queues comes before the next piece): several waits
// released by one paint do not make one long stretch of the UI thread in
// the turn after it.
class ReleasedWork : public QObject {
public:
    static ReleasedWork& instance() {
        static QPointer<ReleasedWork> queue;
        if (!queue) queue = new ReleasedWork(QCoreApplication::instance());
        return *queue;
    }

    // `order`: when the wait was put (a window's filters hear a paint
    // newest first; the pieces run oldest first).
    void add(quint64 order, QObject* context, std::function<void()> run) {
        auto at = std::find_if(m_queue.begin(), m_queue.end(), [order](const Piece& p) { return p.order > order; });
        m_queue.insert(at, Piece{order, QPointer<QObject>(context), std::move(run)});
        if (!m_scheduled) schedule();
    }

    quint64 nextOrder() { return ++m_order; }

private:
    explicit ReleasedWork(QObject* parent) : QObject(parent) {}

    struct Piece {
        quint64 order;
        QPointer<QObject> context;
        std::function<void()> run;
    };

    void schedule() {
        m_scheduled = true;
        QTimer::singleShot(0, this, [this] { runOne(); });
    }

    void runOne() {
        m_scheduled = false;
        // A piece whose context went runs nothing and takes no turn.
        while (!m_queue.isEmpty() && !m_queue.first().context) m_queue.removeFirst();
        if (m_queue.isEmpty()) return;
        Piece piece = m_queue.takeFirst();
        piece.run();
        // The next piece after what this one queued.
        if (!m_queue.isEmpty() && !m_scheduled) schedule();
    }

    QList<Piece> m_queue;  // oldest wait first
    quint64 m_order = 0;
    bool m_scheduled = false;
};

// Whether `w` lies wholly outside the view of a scroll area holding it (the
// page scrolled away from it): the window's paints leave it out.
bool scrolledOutOfView(const QWidget* w) {
    for (const QWidget* up = w->parentWidget(); up; up = up->parentWidget()) {
        auto* area = qobject_cast<const QAbstractScrollArea*>(up->parentWidget());
        if (!area || area->viewport() != up) continue;
        const QRect shown(w->mapTo(up, QPoint(0, 0)), w->size());
        if (!up->rect().intersects(shown)) return true;
    }
    return false;
}

// Watches one widget for its paint (a window's UpdateRequest, a widget's
// Paint), then hands `run` to the released work and goes: the call posted
// while the paint is handled comes in the next pass of the event loop. A
// hide, the watched widget going, a paint of its window while the widget
// lies scrolled out of view (it is left out of every paint until it is
// scrolled back), or the longest wait passing release it too.
class PaintWaiter : public QObject {
public:
    PaintWaiter(QObject* context, QWidget* watched, QEvent::Type painted, std::function<void()> run)
        : QObject(context), m_order(ReleasedWork::instance().nextOrder()), m_context(context), m_watched(watched),
          m_painted(painted), m_run(std::move(run)) {
        watched->installEventFilter(this);
        if (painted == QEvent::Paint && !watched->isWindow()) {
            m_window = watched->window();
            m_window->installEventFilter(this);
        }
        connect(watched, &QObject::destroyed, this, [this] {
            m_watched = nullptr;
            release();
        });
        // Something with nothing waiting to be drawn would never paint: the
        // work does not wait for ever.
        core::Clock::instance().singleShot(kAfterPaintLongestWaitMs, this, [this] { release(); });
    }
    ~PaintWaiter() override {
        if (m_watched) m_watched->removeEventFilter(this);
        if (m_window) m_window->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_watched && (event->type() == m_painted || event->type() == QEvent::Hide)) release();
        else if (m_window && watched == m_window && event->type() == QEvent::UpdateRequest && m_watched &&
                 m_watched->isVisible() && scrolledOutOfView(m_watched))
            release();
        return false;
    }

private:
    void release() {
        if (m_released) return;
        m_released = true;
        if (m_watched) m_watched->removeEventFilter(this);
        if (m_window) m_window->removeEventFilter(this);
        m_watched = nullptr;
        if (m_context) ReleasedWork::instance().add(m_order, m_context, std::move(m_run));
        deleteLater();
    }

    quint64 m_order;
    QPointer<QObject> m_context;
    QWidget* m_watched;  // cleared as it goes
    QPointer<QWidget> m_window;  // the watched widget's window, for a widget's paint
    QEvent::Type m_painted;
    std::function<void()> m_run;
    bool m_released = false;
};

// Swallows the paints of a widget and of what it holds until it goes.
class PaintHold : public QObject {
public:
    explicit PaintHold(QWidget* root) : QObject(root) {
        QList<QWidget*> held = root->findChildren<QWidget*>();
        held.prepend(root);
        for (QWidget* w : std::as_const(held))
            if (!w->isWindow() && !w->testAttribute(Qt::WA_OpaquePaintEvent)) w->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::Paint; }
};

void paintNextInTurn(QPointer<QWidget> context, QList<QPointer<QWidget>> later, QList<QPointer<PaintHold>> holds);

// Lets the first widget still here paint (one hidden goes free with the
// next), and the next ones after the paints that follow.
void releaseNextHeld(QPointer<QWidget> context, QList<QPointer<QWidget>> later, QList<QPointer<PaintHold>> holds) {
    while (!later.isEmpty()) {
        QPointer<QWidget> next = later.takeFirst();
        QPointer<PaintHold> hold = holds.takeFirst();
        if (!next) continue;
        delete hold.data();
        // One not shown has nothing to paint: the next comes at once.
        if (!next->isVisible()) continue;
        next->update();
        break;
    }
    if (!later.isEmpty()) paintNextInTurn(context, std::move(later), std::move(holds));
}

void paintNextInTurn(QPointer<QWidget> context, QList<QPointer<QWidget>> later, QList<QPointer<PaintHold>> holds) {
    if (!context) return;
    afterNextPaint(context, [context, later, holds]() mutable { releaseNextHeld(context, std::move(later), std::move(holds)); });
}

struct Held {
    QList<QPointer<QWidget>> widgets;
    QList<QPointer<PaintHold>> holds;
};

Held holdPaints(const QList<QWidget*>& later) {
    Held held;
    for (QWidget* w : later) {
        if (!w) continue;
        held.widgets.append(w);
        held.holds.append(new PaintHold(w));
    }
    return held;
}

}  // namespace

void paintInTurns(QWidget* context, const QList<QWidget*>& later) {
    if (!context) return;
    Held held = holdPaints(later);
    if (!held.widgets.isEmpty()) paintNextInTurn(context, std::move(held.widgets), std::move(held.holds));
}

void paintInTurnsAfter(QWidget* first, const QList<QWidget*>& later) {
    if (!first) return;
    Held held = holdPaints(later);
    if (held.widgets.isEmpty()) return;
    QPointer<QWidget> context(first);
    afterNextPaintOf(first, first, [context, widgets = std::move(held.widgets), holds = std::move(held.holds)]() mutable {
        releaseNextHeld(context, std::move(widgets), std::move(holds));
    });
}

void afterNextPaint(QWidget* context, std::function<void()> run) {
    if (!context) return;
    QWidget* window = context->window();
    if (!window || !window->isVisible()) {
        QTimer::singleShot(0, context, std::move(run));
        return;
    }
    new PaintWaiter(context, window, QEvent::UpdateRequest, std::move(run));
}

void oneATurn(QObject* context, std::function<void()> run) {
    if (!context) return;
    ReleasedWork& work = ReleasedWork::instance();
    work.add(work.nextOrder(), context, std::move(run));
}

void afterNextPaintOf(QWidget* widget, QObject* context, std::function<void()> run) {
    if (!context) return;
    if (!widget) {
        QTimer::singleShot(0, context, std::move(run));
        return;
    }
    new PaintWaiter(context, widget, QEvent::Paint, std::move(run));
}

}  // namespace ui
