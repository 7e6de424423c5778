#include "widgets/after_paint.h"

#include "core/clock.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>

namespace ui {

namespace {

// Watches one widget for its paint (a window's UpdateRequest, a widget's
// Paint), then queues `run` and goes: the call posted while the paint is
// handled comes in the next pass of the event loop. A hide, the watched
// widget going, or the longest wait passing release it too.
class PaintWaiter : public QObject {
public:
    PaintWaiter(QObject* context, QWidget* watched, QEvent::Type painted, std::function<void()> run)
        : QObject(context), m_context(context), m_watched(watched), m_painted(painted), m_run(std::move(run)) {
        watched->installEventFilter(this);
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
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_watched && (event->type() == m_painted || event->type() == QEvent::Hide)) release();
        return false;
    }

private:
    void release() {
        if (m_released) return;
        m_released = true;
        if (m_watched) m_watched->removeEventFilter(this);
        m_watched = nullptr;
        if (m_context) QTimer::singleShot(0, m_context, std::move(m_run));
        deleteLater();
    }

    QPointer<QObject> m_context;
    QWidget* m_watched;  // cleared as it goes
    QEvent::Type m_painted;
    std::function<void()> m_run;
    bool m_released = false;
};

}  // namespace

void afterNextPaint(QWidget* context, std::function<void()> run) {
    if (!context) return;
    QWidget* window = context->window();
    if (!window || !window->isVisible()) {
        QTimer::singleShot(0, context, std::move(run));
        return;
    }
    new PaintWaiter(context, window, QEvent::UpdateRequest, std::move(run));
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
