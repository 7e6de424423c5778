#pragma once
// The turns of the event loop, counted by a call that queues itself again
// (each pass of the loop runs the one queued in the pass before), for the
// watches that note in which turn something was made, shown or painted: a
// watch derives from it and overrides eventFilter (it is installed on the
// application for as long as the watch lives). stop() ends the counting.

#include <QApplication>
#include <QObject>
#include <QTimer>

namespace testsupport {

class LoopTurns : public QObject {
public:
    LoopTurns() {
        qApp->installEventFilter(this);
        tick();
    }
    ~LoopTurns() override { qApp->removeEventFilter(this); }
    void stop() { m_running = false; }
    int turn = 0;

private:
    void tick() {
        QTimer::singleShot(0, this, [this] {
            ++turn;
            if (m_running) tick();
        });
    }
    bool m_running = true;
};

}  // namespace testsupport
