/*
 * Stops and restarts the caret's blinking through one application-wide setting, the cursor flash
 * time of QStyleHints. An event filter on the application sees the person's input; such an event
 * puts the saved flash time back if the caret was resting and restarts a single-shot timer, whose
 * end saves the current flash time and sets it to 0. The filter object belongs to qApp and is
 * reached through a QPointer, which reads as null once it is gone.
 */
#include "widgets/caret_rest.h"

#include "core/clock.h"
#include "widgets/person_input.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QStyleHints>

namespace caret_rest {

namespace {

class CaretRest : public QObject {
public:
    explicit CaretRest(QObject* parent) : QObject(parent) { arm(); }

    bool resting() const { return m_resting; }
    // The rest time starts again, on the clock in use now.
    void restart() { wake(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (person_input::isPersonsInput(event->type())) wake();
        return QObject::eventFilter(watched, event);
    }

private:
    void wake() {
        if (m_resting) {
            m_resting = false;
            QGuiApplication::styleHints()->setCursorFlashTime(m_flashTime);
        }
        arm();
    }
    void arm() {
        core::Clock& clock = core::Clock::instance();
        // A timer of the clock in use (a test installs clocks of its own).
        if (!m_timer || m_timerClock != &clock) {
            // m_timerClock turns null when its clock is destroyed, so a new clock at the same
            // address still gets a new timer.
            delete m_timer;
            m_timer = clock.createTimer(this);
            m_timer->setSingleShot(true);
            m_timerClock = &clock;
            connect(m_timer, &core::ClockTimer::timeout, this, [this] { rest(); });
        }
        m_timer->start(kCaretRestMs);
    }
    void rest() {
        const int flashTime = QGuiApplication::styleHints()->cursorFlashTime();
        // A flash time of 0 or less means the caret does not blink anyway; saving it would leave
        // wake() no blinking to restore.
        if (m_resting || flashTime <= 0) return;
        m_flashTime = flashTime;
        m_resting = true;
        QGuiApplication::styleHints()->setCursorFlashTime(0);
    }

    QPointer<core::ClockTimer> m_timer;
    QPointer<core::Clock> m_timerClock;
    int m_flashTime = 0;
    bool m_resting = false;
};

QPointer<CaretRest>& installed() {
    static QPointer<CaretRest> rest;
    return rest;
}

}  // namespace

void install() {
    if (!qApp) return;
    if (installed()) {
        installed()->restart();
        return;
    }
    installed() = new CaretRest(qApp);
    qApp->installEventFilter(installed());
}

bool resting() { return installed() && installed()->resting(); }

}  // namespace caret_rest
