#include "widgets/after_paint.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>

namespace ui {

namespace {

// Watches the window for the paint (its UpdateRequest), then queues `run`
// and goes: the call posted while the paint is handled comes in the next
// pass of the event loop.
class PaintWaiter : public QObject {
public:
    static constexpr int kLongestWaitMs = 250;

    PaintWaiter(QWidget* context, QWidget* window, std::function<void()> run)
        : QObject(context), m_context(context), m_window(window), m_run(std::move(run)) {
        window->installEventFilter(this);
        // A window with nothing waiting to be drawn would never paint: the
        // work does not wait for ever.
        QTimer::singleShot(kLongestWaitMs, this, [this] { release(); });
    }
    ~PaintWaiter() override {
        if (m_window) m_window->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_window.data() && (event->type() == QEvent::UpdateRequest || event->type() == QEvent::Hide)) release();
        return false;
    }

private:
    void release() {
        if (m_released) return;
        m_released = true;
        if (m_window) m_window->removeEventFilter(this);
        QTimer::singleShot(0, m_context, std::move(m_run));
        deleteLater();
    }

    QPointer<QWidget> m_context;
    QPointer<QWidget> m_window;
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
    new PaintWaiter(context, window, std::move(run));
}

}  // namespace ui
