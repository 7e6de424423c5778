#include "core/ordered_worker.h"

#include <QThreadPool>

namespace core::ordered_worker_detail {

namespace {

struct OneThread {
    QThreadPool pool;
    OneThread() {
        pool.setMaxThreadCount(1);
        pool.setObjectName(QStringLiteral("inOrderOffThread"));
    }
};

}  // namespace

QThreadPool& pool() {
    // At exit the pool waits for the job under way; an idle thread ends after 30 s.
    static OneThread one;
    return one.pool;
}

}  // namespace core::ordered_worker_detail

namespace core {

int inOrderJobsUnderWay() { return ordered_worker_detail::pool().activeThreadCount(); }

bool waitForInOrderJobs(int msecs) { return ordered_worker_detail::pool().waitForDone(msecs); }

}  // namespace core
