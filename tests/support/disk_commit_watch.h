#pragma once
// Which threads wait for the disk: while a watch lives it records every
// commit of a durable box (by the box's name), with whether it ran on the
// thread that made the watch (the test's UI thread).

#include "core/box_store.h"

#include <QString>
#include <QStringList>
#include <mutex>
#include <thread>

namespace testsupport {

class DiskCommitWatch {
public:
    DiskCommitWatch() : m_own(std::this_thread::get_id()) {
        core::BoxStore::setCommitWatch([this](const QString& box) { note(box); });
    }
    ~DiskCommitWatch() {
        core::BoxStore::setCommitWatch({});
    }
    DiskCommitWatch(const DiskCommitWatch&) = delete;
    DiskCommitWatch& operator=(const DiskCommitWatch&) = delete;

    // What was committed on the watch's own thread, and on any other.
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
    void note(const QString& what) {
        const std::lock_guard lock(m_mutex);
        (std::this_thread::get_id() == m_own ? m_here : m_elsewhere).append(what);
    }

    const std::thread::id m_own;
    mutable std::mutex m_mutex;
    QStringList m_here;
    QStringList m_elsewhere;
};

// Holds the box store's and the preferences' writer threads while it lives
// (a slow disk): what is handed to them is not written before it goes.
class DiskWritesHeld {
public:
    DiskWritesHeld() {
        core::BoxStore::holdLaterWrites(true);
    }
    ~DiskWritesHeld() { release(); }
    DiskWritesHeld(const DiskWritesHeld&) = delete;
    DiskWritesHeld& operator=(const DiskWritesHeld&) = delete;
    void release() {
        core::BoxStore::holdLaterWrites(false);
    }
};

}  // namespace testsupport
