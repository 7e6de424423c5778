#pragma once
// Which threads wait for the disk: while a watch lives it records every
// commit of a durable box (by the box's name), with whether it ran on the
// thread that made the watch (the test's UI thread).

#include "core/box_store.h"
#include "support/thread_split_log.h"

#include <QString>
#include <QStringList>
#include <cerrno>
#include <mutex>

namespace testsupport {

class DiskCommitWatch : public ThreadSplitLog {
public:
    DiskCommitWatch() {
        core::BoxStore::setCommitWatch([this](const QString& box) { note(box); });
    }
    ~DiskCommitWatch() {
        core::BoxStore::setCommitWatch({});
    }
    DiskCommitWatch(const DiskCommitWatch&) = delete;
    DiskCommitWatch& operator=(const DiskCommitWatch&) = delete;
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

// A disk that fails while it lives: every commit of the named durable boxes
// fails (EIO), whichever thread makes it; how many were refused is counted.
class DiskCommitsRefused {
public:
    explicit DiskCommitsRefused(QStringList boxes) : m_boxes(std::move(boxes)) {
        core::BoxStore::setCommitRefusal([this](const QString& box) {
            if (!m_boxes.contains(box)) return 0;
            const std::lock_guard lock(m_mutex);
            ++m_refused;
            return EIO;
        });
    }
    ~DiskCommitsRefused() { core::BoxStore::setCommitRefusal({}); }
    DiskCommitsRefused(const DiskCommitsRefused&) = delete;
    DiskCommitsRefused& operator=(const DiskCommitsRefused&) = delete;
    int refused() const {
        const std::lock_guard lock(m_mutex);
        return m_refused;
    }

private:
    const QStringList m_boxes;
    mutable std::mutex m_mutex;
    int m_refused = 0;
};

}  // namespace testsupport
