/*
 * Suspends tasks on a shared state and wakes them when a value arrives or the wait is given up:
 * `complete` queues each waiter on the event loop, `abandon` resumes them before it returns.
 */
#include "core/result_slot.h"

#include <QCoreApplication>
#include <utility>

namespace core {

namespace {

struct SlotAwaiter {
    std::shared_ptr<ResultSlot::State> state;
    bool await_ready() const noexcept { return state->done; }
    void await_suspend(std::coroutine_handle<> h) { state->waiters.push_back(h); }
    std::optional<QVariant> await_resume() const { return state->value; }
};

}  // namespace

void ResultSlot::State::complete(std::optional<QVariant> v) {
    if (done) return;
    done = true;
    value = std::move(v);
    // Each in its own turn of the loop, in the order they started waiting.
    const std::vector<std::coroutine_handle<>> resume = std::exchange(waiters, {});
    for (const std::coroutine_handle<> h : resume)
        QMetaObject::invokeMethod(QCoreApplication::instance(), [h] { h.resume(); }, Qt::QueuedConnection);
}

void ResultSlot::State::abandon() {
    if (done) return;
    // Set before the waiters run, so that one that waits again gets the empty result without
    // suspending.
    done = true;
    value.reset();
    const std::vector<std::coroutine_handle<>> resume = std::exchange(waiters, {});
    for (const std::coroutine_handle<> h : resume) h.resume();
}

QCoro::Task<std::optional<QVariant>> ResultSlot::waitOn(std::shared_ptr<State> state) {
    // The awaiter shares the state, which thus outlives the slot while the task is suspended.
    SlotAwaiter awaiter{state};
    std::optional<QVariant> value = co_await awaiter;
    co_return value;
}

}  // namespace core
