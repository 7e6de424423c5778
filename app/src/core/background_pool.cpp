#include "core/background_pool.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

#include <algorithm>

namespace core {

namespace {

QThreadPool& pool() {
    static QThreadPool* made = [] {
        auto* p = new QThreadPool;
        p->setObjectName(QStringLiteral("background"));
        p->setMaxThreadCount(std::max(2, QThread::idealThreadCount()));
        return p;
    }();
    return *made;
}

// As the application ends (not at static destruction): a job that drew text
// leaves a font cache in its thread's storage, freed only while its owner
// still exists.
void endWithTheApplication() { pool().waitForDone(); }

}  // namespace

QThreadPool& backgroundPool() {
    static const bool registered = [] {
        qAddPostRoutine(&endWithTheApplication);
        return true;
    }();
    (void)registered;
    return pool();
}

int backgroundJobsUnderWay() { return pool().activeThreadCount(); }

}  // namespace core
