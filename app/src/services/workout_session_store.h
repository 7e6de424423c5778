#pragma once
// Sessions in progress kept on disk, so that a restart of the program in the
// middle of a workout brings back the sets done, the pointer, the start time
// and the end time of a running rest. One entry per account and workout in
// the box "workout_sessions"; the player writes it after each change, keeps
// a finished session in it with its payload until the backend confirmed the
// save (workout::PendingFinish), and removes it when the session is saved,
// queued or left without saving.
// A store that cannot write logs and goes on: the session itself never stops.
// A box that cannot be opened at all is replaced by one in memory for the
// run: that is logged, and the player tells the user once per run that a
// session in progress will not survive a restart.

#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <memory>
#include <optional>

namespace core {
class Box;
class BoxStore;
}  // namespace core

class WorkoutSessionStore {
public:
    static constexpr const char* kBoxName = "workout_sessions";

    explicit WorkoutSessionStore(std::shared_ptr<core::Box> box, bool inMemory = false);
    // The store's box, in memory when the folder cannot be opened.
    static std::shared_ptr<WorkoutSessionStore> open(core::BoxStore* store);

    // True when the box lives in memory only (nothing survives the run).
    bool isInMemory() const { return m_inMemory; }
    // True the first time it is asked while the box is in memory only.
    bool takeInMemoryNotice();
    static QString inMemoryNoticeText();

    // "<user>|<workout id>", or "<user>|t:<title>" for a workout without id.
    static QString keyFor(const QString& userId, const QString& workoutId, const QString& title);

    std::optional<QJsonObject> load(const QString& key) const;
    void save(const QString& key, const QJsonObject& snapshot);
    void clear(const QString& key);

    // The stored entries of one account ("<user>|…"), in key order.
    QList<QPair<QString, QJsonObject>> entriesOf(const QString& userId) const;
    // Drops the entry's finishing record and keeps the rest of the copy.
    void dropFinishing(const QString& key);

private:
    std::shared_ptr<core::Box> m_box;
    bool m_inMemory = false;
    bool m_inMemoryNoticeGiven = false;
};
