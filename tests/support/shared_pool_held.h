#pragma once
// Holds every thread of Qt's shared pool (QThreadPool::globalInstance()) busy
// until released or destroyed, as while Qt converts, scales or blends a
// large picture for the UI thread in parts there (the UI thread waits for
// them): what must not wait for that pool is shown not to.
//
//   testsupport::SharedPoolHeld held;
//   ASSERT_TRUE(held.allRunning());
//   … the work under test …
//   EXPECT_FALSE(held.timedOut()) << "it waited for the shared pool";

#include <QSemaphore>
#include <QThreadPool>

#include <atomic>

namespace testsupport {

class SharedPoolHeld {
public:
    SharedPoolHeld() {
        QThreadPool* pool = QThreadPool::globalInstance();
        m_threads = pool->maxThreadCount();
        for (int i = 0; i < m_threads; ++i)
            pool->start([this] {
                m_running.release();
                if (!m_release.tryAcquire(1, kBoundMs)) m_timedOut = true;
            });
        m_allRunning = m_running.tryAcquire(m_threads, kBoundMs);
    }
    ~SharedPoolHeld() {
        release();
        QThreadPool::globalInstance()->waitForDone(kBoundMs);
    }
    SharedPoolHeld(const SharedPoolHeld&) = delete;
    SharedPoolHeld& operator=(const SharedPoolHeld&) = delete;

    // Every thread of the pool is held.
    bool allRunning() const { return m_allRunning; }
    // A held thread gave up waiting (after 30 s): what ran meanwhile waited for the pool.
    bool timedOut() const { return m_timedOut; }
    void release() {
        if (m_released) return;
        m_released = true;
        m_release.release(m_threads);
    }

private:
    static constexpr int kBoundMs = 30000;
    int m_threads = 0;
    QSemaphore m_running;
    QSemaphore m_release;
    std::atomic<bool> m_timedOut = false;
    bool m_allRunning = false;
    bool m_released = false;
};

}  // namespace testsupport
