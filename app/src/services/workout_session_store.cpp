#include "services/workout_session_store.h"

#include "core/box_store.h"
#include "core/log.h"

WorkoutSessionStore::WorkoutSessionStore(std::shared_ptr<core::Box> box) : m_box(std::move(box)) {}

std::shared_ptr<WorkoutSessionStore> WorkoutSessionStore::open(core::BoxStore* store) {
    const QString name = QString::fromLatin1(kBoxName);
    std::shared_ptr<core::Box> box;
    if (store) {
        try {
            box = store->open(name, QStringLiteral("[Workout]"));
        } catch (const std::exception& e) {
            core::logLine(QStringLiteral("[Workout] session box unavailable: ") + QString::fromUtf8(e.what()));
        }
    }
    if (!box) box = core::Box::inMemory(name, QStringLiteral("[Workout]"));
    return std::make_shared<WorkoutSessionStore>(box);
}

QString WorkoutSessionStore::keyFor(const QString& userId, const QString& workoutId, const QString& title) {
    return userId + QLatin1Char('|') + (workoutId.isEmpty() ? QStringLiteral("t:") + title : workoutId);
}

std::optional<QJsonObject> WorkoutSessionStore::load(const QString& key) const {
    try {
        const auto value = m_box->get(key);
        if (value && value->isObject()) return value->toObject();
    } catch (const std::exception& e) {
        core::logLine(QStringLiteral("[Workout] session read failed: ") + QString::fromUtf8(e.what()));
    }
    return std::nullopt;
}

void WorkoutSessionStore::save(const QString& key, const QJsonObject& snapshot) {
    try {
        m_box->put(key, snapshot);
    } catch (const std::exception& e) {
        core::logLine(QStringLiteral("[Workout] session write failed: ") + QString::fromUtf8(e.what()));
    }
}

void WorkoutSessionStore::clear(const QString& key) {
    try {
        m_box->remove(key);
    } catch (const std::exception& e) {
        core::logLine(QStringLiteral("[Workout] session removal failed: ") + QString::fromUtf8(e.what()));
    }
}
