#include "core/ordered_worker.h"

#include <QCoreApplication>

#include "core/one_thread_pool.h"

namespace core::ordered_worker_detail {

namespace {

OneThreadPool& one() {
    static OneThreadPool worker(QStringLiteral("inOrderOffThread"));
    return worker;
}

void endWorkerWithTheApplication() { endInOrderWorker(); }

}  // namespace

QThreadPool& pool() {
    // The worker's thread ends with the application, before the libraries'
    // own globals go: a job that drew text leaves a font cache in the
    // thread's storage, which is freed only while its owner still exists
    // (ending at static destruction leaked it). An idle thread also ends
    // after 30 s; a job given later starts one again.
    static const bool registered = [] {
        qAddPostRoutine(&endWorkerWithTheApplication);
        return true;
    }();
    (void)registered;
    return one();
}

}  // namespace core::ordered_worker_detail

namespace core {

int inOrderJobsUnderWay() { return ordered_worker_detail::pool().activeThreadCount(); }

bool waitForInOrderJobs(int msecs) { return ordered_worker_detail::pool().waitForDone(msecs); }

void endInOrderWorker() {
    // Waits for the jobs under way and queued, then joins the thread.
    ordered_worker_detail::one().waitForDone();
}

}  // namespace core
