#pragma once
// A value that arrives once (or never: none) and that any number of tasks
// await: the closing value of a page, dialog or sheet. Completing it twice
// keeps the first value; every waiter is resumed from the event loop, never
// from inside the handler that completed it. UI thread only.

#include <QVariant>
#include <coroutine>
#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

namespace core {

class ResultSlot {
public:
    struct State {
        bool done = false;
        std::optional<QVariant> value;
        std::vector<std::coroutine_handle<>> waiters;
        void complete(std::optional<QVariant> v);
        // Ends the wait because its owner is going away: done with no value,
        // and every waiter resumed at once, inside the caller (a destructor),
        // so that no task stays suspended for an owner that no longer exists.
        // The waiters must not touch that owner once resumed. Nothing when
        // already done.
        void abandon();
    };

    ResultSlot() : m_state(std::make_shared<State>()) {}

    void complete(std::optional<QVariant> value) { m_state->complete(std::move(value)); }
    bool isDone() const { return m_state->done; }
    // The value once completed (none when completed without one).
    QCoro::Task<std::optional<QVariant>> wait() const { return waitOn(m_state); }
    static QCoro::Task<std::optional<QVariant>> waitOn(std::shared_ptr<State> state);
    const std::shared_ptr<State>& state() const { return m_state; }

private:
    std::shared_ptr<State> m_state;
};

}  // namespace core
