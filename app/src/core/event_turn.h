#pragma once
// Resumes a coroutine on the next turn of the event loop, after the events
// queued now, with no timer signal in between:
//
//   co_await core::nextEventTurn();
//
// (Awaiting QTimer::timeout through qCoro binds its private signal tag to a
// null reference, which is undefined behaviour.) The coroutine always
// resumes while the application runs; a widget's coroutine checks its
// guard after it.

#include <QCoreApplication>
#include <QMetaObject>

#include <coroutine>

namespace core {

struct NextEventTurn {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> resume) const {
        QMetaObject::invokeMethod(QCoreApplication::instance(), [resume] { resume.resume(); }, Qt::QueuedConnection);
    }
    void await_resume() const noexcept {}
};

inline NextEventTurn nextEventTurn() { return {}; }

}  // namespace core
