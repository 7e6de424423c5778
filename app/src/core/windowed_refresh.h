#pragma once
// Reloads driven by change events, at most one per window: an event when the
// last reload is at least a window old (in whole seconds, fraction dropped,
// more than window - 1 s) reloads at once; events inside the window are not
// lost: one more reload runs when the window ends. The window first starts
// when the object is made. Time runs on the program clock.

#include <QObject>
#include <QtGlobal>
#include <functional>

namespace core {

class ClockTimer;

class WindowedRefresh : public QObject {
    Q_OBJECT
public:
    WindowedRefresh(qint64 windowMs, std::function<void()> reload, QObject* parent);
    // One change event.
    void event();
    using QObject::event;
    // Whether a reload waits for the end of the window.
    bool trailingPending() const;

private:
    void fire();

    qint64 m_windowMs;
    std::function<void()> m_reload;
    qint64 m_last = 0;
    ClockTimer* m_trailing = nullptr;
};

}  // namespace core
