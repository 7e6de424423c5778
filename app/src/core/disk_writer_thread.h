#pragma once
// A thread of its own for writes to the disk: the jobs handed to it run one
// after another, in the order they were handed over, and the thread that
// handed them over goes on at once. Made on first use of add().
//
//   static core::DiskWriterThread writer;   // ended with the program's statics
//   writer.add([state] { writeFile(state); });
//   writer.waitIdle(5000);                  // every job handed over so far done
//
// Its destructor lets the jobs still waiting run, then ends the thread. A
// writer that must outlive every other static (what it writes may be handed
// over from any destructor) is made with new and never destroyed; the
// program's end waits for it with waitIdle() instead.
//
// hold(true) keeps the thread from taking further jobs until hold(false):
// a slow disk, for the tests of what the callers do meanwhile.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

namespace core {

class DiskWriterThread {
public:
    DiskWriterThread() = default;
    DiskWriterThread(const DiskWriterThread&) = delete;
    DiskWriterThread& operator=(const DiskWriterThread&) = delete;

    ~DiskWriterThread() {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable()) m_thread.join();
    }

    void add(std::function<void()> job) {
        {
            const std::lock_guard lock(m_mutex);
            m_jobs.push_back(std::move(job));
            if (!m_thread.joinable()) m_thread = std::thread([this] { run(); });
        }
        m_wake.notify_one();
    }

    void hold(bool held) {
        {
            const std::lock_guard lock(m_mutex);
            m_held = held;
        }
        m_wake.notify_all();
    }

    // Whether every job handed over before the call was done within msecs.
    bool waitIdle(int msecs) {
        std::unique_lock lock(m_mutex);
        return m_idle.wait_for(lock, std::chrono::milliseconds(msecs), [this] { return m_jobs.empty() && !m_busy; });
    }

private:
    void run() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_stopping || (!m_held && !m_jobs.empty()); });
                if (m_jobs.empty()) return;  // stopping, and every job done
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
                m_busy = true;
            }
            job();
            job = nullptr;  // what it holds goes before the writer says it is idle
            {
                const std::lock_guard lock(m_mutex);
                m_busy = false;
            }
            m_idle.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<std::function<void()>> m_jobs;
    bool m_busy = false;
    bool m_held = false;
    bool m_stopping = false;
    std::thread m_thread;
};

}  // namespace core
