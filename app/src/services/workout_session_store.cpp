/*
 * Keeps workout sessions as JSON objects in one key-value box, catching and logging the box's
 * standard exceptions so that the caller can go on. open() picks the box on disk or a substitute
 * in memory, and reading, writing and removing work the same on both. The user id in front of each
 * key is what lets entriesOf() pick out one account. Entries are read and written whole, so a
 * change to one part is a load, an edit and a save.
 */
#include "services/workout_session_store.h"

#include "core/box_store.h"
#include "core/log.h"
#include "l10n/app_lang.h"
#include "models/workout_finish.h"

WorkoutSessionStore::WorkoutSessionStore(std::shared_ptr<core::Box> box, bool inMemory)
    : m_box(std::move(box)), m_inMemory(inMemory) {}

std::shared_ptr<WorkoutSessionStore> WorkoutSessionStore::open(core::BoxStore* store) {
    const QString name = QString::fromLatin1(kBoxName);
    std::shared_ptr<core::Box> box;
    // Stands when store is null; an exception from open() replaces it with its own text.
    QString reason = QStringLiteral("no box store");
    if (store) {
        try {
            box = store->open(name, QStringLiteral("[Workout]"));
        } catch (const std::exception& e) {
            reason = QString::fromUtf8(e.what());
        }
    }
    if (box) return std::make_shared<WorkoutSessionStore>(box);
    core::logLine(QStringLiteral("[Workout] session box unavailable (") + reason +
                  QStringLiteral("): sessions in progress are kept in memory for this run"));
    return std::make_shared<WorkoutSessionStore>(core::Box::inMemory(name, QStringLiteral("[Workout]")), true);
}

bool WorkoutSessionStore::takeInMemoryNotice() {
    if (!m_inMemory || m_inMemoryNoticeGiven) return false;
    m_inMemoryNoticeGiven = true;
    return true;
}

QString WorkoutSessionStore::inMemoryNoticeText() {
    return AppLang::t(QStringLiteral(
        "Archivio locale non disponibile: l'allenamento viene registrato, ma se chiudi il programma prima di finirlo non verrà ripreso."));
}

QString WorkoutSessionStore::keyFor(const QString& userId, const QString& workoutId, const QString& title) {
    // The title stands in for a missing id, so it has to be passed unchanged each time for the
    // entry to be found again.
    return userId + QLatin1Char('|') + (workoutId.isEmpty() ? QStringLiteral("t:") + title : workoutId);
}

std::optional<QJsonObject> WorkoutSessionStore::load(const QString& key) const {
    try {
        const auto value = m_box->get(key);
        // A value that is not an object gives none, as do a missing key and a failed read; the
        // caller cannot tell the three apart.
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

QList<QPair<QString, QJsonObject>> WorkoutSessionStore::entriesOf(const QString& userId) const {
    QList<QPair<QString, QJsonObject>> out;
    if (userId.isEmpty()) return out;
    // The separator is part of the prefix: without it, user "1" would also receive the entries of
    // user "12".
    const QString prefix = userId + QLatin1Char('|');
    try {
        for (const QString& key : m_box->keys()) {
            if (!key.startsWith(prefix)) continue;
            // load() catches its own read errors, so one unreadable entry is left out and the loop
            // goes on; the outer catch is there for the listing of the keys.
            if (const auto entry = load(key)) out.append({key, *entry});
        }
    } catch (const std::exception& e) {
        core::logLine(QStringLiteral("[Workout] session read failed: ") + QString::fromUtf8(e.what()));
    }
    return out;
}

void WorkoutSessionStore::dropFinishing(const QString& key) {
    std::optional<QJsonObject> entry = load(key);
    // Returning here keeps the save below from creating an entry that did not exist. An entry
    // without the finishing record is written back with the same content.
    if (!entry) return;
    entry->remove(QLatin1String(workout::kFinishingKey));
    save(key, *entry);
}
