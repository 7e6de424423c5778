#pragma once
// What happened on which thread: every note is kept with whether it was made
// on the thread that made the log (the test's UI thread) or on another one.
// The watches of the disk's writes (DiskCommitWatch, the preferences') keep
// what they see in one.

#include <QString>
#include <QStringList>
#include <mutex>
#include <thread>

namespace testsupport {

class ThreadSplitLog {
public:
    ThreadSplitLog() : m_own(std::this_thread::get_id()) {}
    ThreadSplitLog(const ThreadSplitLog&) = delete;
    ThreadSplitLog& operator=(const ThreadSplitLog&) = delete;

    // From any thread.
    void note(const QString& what) {
        const std::lock_guard lock(m_mutex);
        (std::this_thread::get_id() == m_own ? m_here : m_elsewhere).append(what);
    }

    // What was noted on the log's own thread, and on any other.
    QStringList onThisThread() const {
        const std::lock_guard lock(m_mutex);
        return m_here;
    }
    QStringList elsewhere() const {
        const std::lock_guard lock(m_mutex);
        return m_elsewhere;
    }
    void forget() {
        const std::lock_guard lock(m_mutex);
        m_here.clear();
        m_elsewhere.clear();
    }

private:
    const std::thread::id m_own;
    mutable std::mutex m_mutex;
    QStringList m_here;
    QStringList m_elsewhere;
};

}  // namespace testsupport
