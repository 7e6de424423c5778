#pragma once
// Work handed off the UI thread, in the order it was given:
//
//   ClientProfile profile = co_await core::inOrderOffThread([root] { return ClientProfile::fromJson(root); });
//
// One background thread runs the jobs one after another, and each result
// comes back to the thread that awaits it. A job given later never finishes
// before one given earlier, so the decode of an older reply cannot land after
// a newer one. What the job throws is thrown again at the co_await. The job
// must only read what it is given (copies of implicitly shared Qt values are
// fine): it runs while the awaiting thread goes on.

#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

class QThreadPool;

namespace core {

namespace ordered_worker_detail {

// The pool of one thread behind inOrderOffThread.
QThreadPool& pool();

template <class R>
struct Outcome {
    std::optional<R> value;
    std::exception_ptr error;
};

// Plain functions around the one coroutine: no lambda or temporary lives
// inside a co_await expression (GCC destroys some of those twice).
template <class R, class F>
QFuture<Outcome<R>> start(F job) {
    return QtConcurrent::run(&pool(), [job = std::move(job)]() mutable {
        Outcome<R> out;
        try {
            out.value.emplace(job());
        } catch (...) {
            out.error = std::current_exception();
        }
        return out;
    });
}

template <class R>
QCoro::Task<R> awaited(QFuture<Outcome<R>> running) {
    Outcome<R> done = co_await running;
    if (done.error) std::rethrow_exception(done.error);
    R value = std::move(*done.value);
    co_return value;
}

}  // namespace ordered_worker_detail

// The jobs of inOrderOffThread running now (0 or 1; a queued job makes it 1).
int inOrderJobsUnderWay();
// Blocks until no job of inOrderOffThread runs or waits, at most `msecs`;
// whether they were all over in time (its idle thread ends too; the next
// job starts another).
bool waitForInOrderJobs(int msecs);

// Finishes the jobs given and ends the worker's thread (a job given after
// starts it again). The application does it as it ends.
void endInOrderWorker();

template <class F, class R = std::decay_t<std::invoke_result_t<F&>>>
QCoro::Task<R> inOrderOffThread(F job) {
    return ordered_worker_detail::awaited<R>(ordered_worker_detail::start<R>(std::move(job)));
}

}  // namespace core
