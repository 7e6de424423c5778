/*
 * Serves a trainer's library as one JSON document and merges such a document back into a library.
 * Export drops what the document doesn't carry, such as assignments and the folders' member lists,
 * and writes the keys in a fixed order. Import checks the document, then works on copies: folders
 * first, then exercises, workouts and splits, because workouts and splits refer to folders by id
 * and splits refer to workouts too. Along the way it maps the document's ids to the library's.
 * Both routes find the library through the same lambda and share one store, which holds the
 * libraries outside the demo and the id counter.
 */
#include "support/fake_library_backup.h"

#include "core/wall_clock.h"
#include "support/fake_backend.h"
#include "support/fake_gym.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <memory>
#include <optional>

namespace fake {

namespace library_backup_routes {

using trainer_demo::DemoLibrary;

// Held through a shared_ptr in Store, so the raw pointers handed to a route still point at the
// same object if the hash later grows and moves its entries.
struct OwnLibrary {
    DemoLibrary library;
    QList<QJsonObject> exercises;
};

// One store serves both routes. The counter runs across users and prefixes, so two ids from it
// never share a number.
struct Store {
    QHash<QString, std::shared_ptr<OwnLibrary>> byUser;
    int nextId = 1;
    // With nextId at 1, newId("wf") gives "wf-imp-1" and a following newId("tw") gives "tw-imp-2".
    QString newId(const char* prefix) { return QStringLiteral("%1-imp-%2").arg(QLatin1String(prefix)).arg(nextId++); }
};

QJsonArray arrayOf(const QList<QJsonObject>& list) {
    QJsonArray out;
    for (const QJsonObject& o : list) out.append(o);
    return out;
}

// The member lists can go because workouts and splits carry their own "folder_ids", from which
// importInto fills the lists again. "kind" has to be added: both trees end up in one array, and
// nothing else tells import which tree a folder belongs to.
QJsonObject folderForExport(QJsonObject folder, const char* kind) {
    folder.remove(QStringLiteral("workout_ids"));
    folder.remove(QStringLiteral("split_ids"));
    folder.insert(QStringLiteral("kind"), QLatin1String(kind));
    return folder;
}

QJsonObject exportOf(const DemoLibrary& lib, const QList<QJsonObject>& exercises, const QString& trainer) {
    QJsonArray folders;
    for (const QJsonObject& f : lib.workoutFolders) folders.append(folderForExport(f, "workout"));
    for (const QJsonObject& f : lib.splitFolders) folders.append(folderForExport(f, "split"));
    QJsonArray workouts, splits;
    // The loop variable is a copy on purpose: removing the assignment keys must not touch the live
    // library. Import writes them again as an empty list and 0.
    for (QJsonObject w : lib.workouts) {
        w.remove(QStringLiteral("assigned_to"));
        w.remove(QStringLiteral("assigned_count"));
        workouts.append(w);
    }
    for (QJsonObject s : lib.splits) {
        s.remove(QStringLiteral("assigned_to"));
        s.remove(QStringLiteral("assigned_count"));
        splits.append(s);
    }
    // Members in the order a person reading the file expects (the reply keeps them).
    QJsonObject out;
    out.insert(QStringLiteral("format"), QStringLiteral("mvdoc"));
    out.insert(QStringLiteral("version"), 1);
    out.insert(QStringLiteral("trainer"), trainer);
    out.insert(QStringLiteral("exported_at"), core::currentDateTimeUtc().toString(Qt::ISODate));
    out.insert(QStringLiteral("folders"), folders);
    out.insert(QStringLiteral("workouts"), workouts);
    out.insert(QStringLiteral("splits"), splits);
    out.insert(QStringLiteral("exercises"), arrayOf(exercises));
    return out;
}

// The order of the members as written by a backend that keeps insertion order.
QByteArray exportText(const QJsonObject& doc) {
    // Built by hand because QJsonObject sorts its keys, so serializing the object directly would
    // lose the order of the list below.
    QByteArray out("{");
    bool first = true;
    for (const char* key : {"format", "version", "trainer", "exported_at", "folders", "workouts", "splits", "exercises"}) {
        if (!first) out += ',';
        first = false;
        const QJsonValue v = doc.value(QLatin1String(key));
        out += '"' + QByteArray(key) + "\":";
        // QJsonDocument takes an array or an object at the top, not a bare string or number. So
        // the value is wrapped and the brackets are cut off again: "mvdoc" becomes ["mvdoc"], and
        // mid(1, size - 2) leaves "mvdoc" with its quotes.
        QJsonArray wrap{v};
        QByteArray item = QJsonDocument(wrap).toJson(QJsonDocument::Compact);
        out += item.mid(1, item.size() - 2);
    }
    out += '}';
    return out;
}

// Returns the message of the first problem met, or nullopt when the document can be imported.
// importInto reports no errors of its own, so what it relies on has to be checked here.
std::optional<QString> problemOf(const QJsonObject& doc) {
    if (doc.value("format").toString() != QLatin1String("mvdoc")) return QStringLiteral("Formato del backup sconosciuto");
    for (const char* key : {"folders", "workouts", "splits", "exercises"}) {
        const QJsonValue v = doc.value(QLatin1String(key));
        // A list that is left out is accepted; importInto reads it as an empty array.
        if (v.isUndefined()) continue;
        if (!v.isArray()) return QStringLiteral("Backup non valido: %1 non è un elenco").arg(QLatin1String(key));
        for (const QJsonValue& item : v.toArray())
            if (!item.isObject()) return QStringLiteral("Backup non valido: %1 contiene voci non valide").arg(QLatin1String(key));
    }
    for (const QJsonValue& f : doc.value("folders").toArray()) {
        const QJsonObject folder = f.toObject();
        if (!folder.value("name").isString() || folder.value("name").toString().trimmed().isEmpty())
            return QStringLiteral("Backup non valido: cartella senza nome");
        // importInto treats a kind other than "workout" as a split folder, so an unknown kind has
        // to be stopped here.
        const QString kind = folder.value("kind").toString();
        if (kind != QLatin1String("workout") && kind != QLatin1String("split"))
            return QStringLiteral("Backup non valido: tipo di cartella sconosciuto");
    }
    for (const QJsonValue& w : doc.value("workouts").toArray())
        if (!w.toObject().value("title").isString()) return QStringLiteral("Backup non valido: workout senza titolo");
    for (const QJsonValue& s : doc.value("splits").toArray())
        if (!s.toObject().value("name").isString()) return QStringLiteral("Backup non valido: split senza nome");
    return std::nullopt;
}

// Adds what the library lacks; the library is changed only when the whole document was read.
QJsonObject importInto(DemoLibrary& target, QList<QJsonObject>& targetExercises, const QJsonObject& doc, Store& store) {
    // Everything below changes these copies. The caller's library is assigned once, at the end.
    DemoLibrary lib = target;
    QList<QJsonObject> exercises = targetExercises;
    int foldersCreated = 0, foldersSkipped = 0, workoutsCreated = 0, workoutsSkipped = 0, splitsCreated = 0,
        splitsSkipped = 0, exercisesCreated = 0;
    QSet<QString> filled;

    // Folders, parents first (a parent the document lacks makes a top-level folder).
    QHash<QString, QString> folderIds;  // document id -> library id
    QList<QJsonObject> pending;
    for (const QJsonValue& v : doc.value("folders").toArray()) pending.append(v.toObject());
    // Tells a parent that is still waiting in the document from one the document doesn't contain,
    // which would never become ready.
    QSet<QString> documentIds;
    for (const QJsonObject& f : pending) documentIds.insert(f.value("id").toString());
    // Taken before folders are added, so "folders_filled" counts folders that were already in the
    // library and empty, not the ones this import creates.
    QSet<QString> emptyBefore;
    for (const QJsonObject& f : lib.workoutFolders)
        if (f.value("workout_ids").toArray().isEmpty()) emptyBefore.insert(f.value("id").toString());
    for (const QJsonObject& f : lib.splitFolders)
        if (f.value("split_ids").toArray().isEmpty()) emptyBefore.insert(f.value("id").toString());
    // Each pass places the folders whose parent is already mapped. With a child listed before its
    // parent, the first pass skips the child and places the parent, and the second places the
    // child. A pass either shortens the list or clears the remaining parents, so the loop ends.
    while (!pending.isEmpty()) {
        bool progressed = false;
        for (qsizetype i = 0; i < pending.size();) {
            const QJsonObject f = pending.at(i);
            const QString parent = f.value("parent_id").toString();
            const bool parentReady = parent.isEmpty() || !documentIds.contains(parent) || folderIds.contains(parent);
            if (!parentReady) {
                ++i;
                continue;
            }
            const bool isWorkout = f.value("kind").toString() == QLatin1String("workout");
            QList<QJsonObject>& tree = isWorkout ? lib.workoutFolders : lib.splitFolders;
            const QJsonValue newParent = folderIds.contains(parent) ? QJsonValue(folderIds.value(parent)) : QJsonValue(QJsonValue::Null);
            const QString name = f.value("name").toString().trimmed();
            QString existing;
            // A folder counts as present when name and parent both match within its own tree, so
            // the same name under another parent makes a new folder. The parent compared is the
            // library id, which is why parents have to be mapped first.
            for (const QJsonObject& have : tree)
                if (have.value("name").toString() == name && have.value("parent_id") == newParent) existing = have.value("id").toString();
            if (!existing.isEmpty()) {
                // Mapping to the folder already there lets new workouts and splits of the document
                // land in it.
                folderIds.insert(f.value("id").toString(), existing);
                ++foldersSkipped;
            } else {
                const QString id = store.newId(isWorkout ? "wf" : "sf");
                tree.append(QJsonObject{{"id", id}, {"name", name}, {"parent_id", newParent},
                                        {isWorkout ? "workout_ids" : "split_ids", QJsonArray()}});
                folderIds.insert(f.value("id").toString(), id);
                ++foldersCreated;
            }
            pending.removeAt(i);
            progressed = true;
        }
        if (!progressed) {  // a loop of parents: the rest become top-level folders
            // The folders stay pending; the next pass finds an empty parent on each and places
            // them all.
            for (QJsonObject& f : pending) f.insert("parent_id", QJsonValue::Null);
        }
    }
    // Writes the folder's side of the link, while the item's "folder_ids" holds the other side. An
    // id already listed isn't added twice.
    auto addMember = [&](QList<QJsonObject>& tree, const char* key, const QString& folderId, const QString& itemId) {
        for (QJsonObject& folder : tree) {
            if (folder.value("id").toString() != folderId) continue;
            QJsonArray members = folder.value(QLatin1String(key)).toArray();
            if (!members.contains(itemId)) members.append(itemId);
            folder.insert(QLatin1String(key), members);
            if (emptyBefore.contains(folderId)) filled.insert(folderId);
        }
    };

    for (const QJsonValue& v : doc.value("exercises").toArray()) {
        QJsonObject e = v.toObject();
        bool have = false;
        // The search includes exercises added a moment ago, so a name that occurs twice in the
        // document is added once.
        for (const QJsonObject& h : exercises) have = have || h.value("name") == e.value("name");
        if (have) continue;
        e.insert("id", store.newId("own"));
        exercises.append(e);
        ++exercisesCreated;
    }

    // Document id to library id, for the schedules of the splits below.
    QHash<QString, QString> workoutIds;
    for (const QJsonValue& v : doc.value("workouts").toArray()) {
        QJsonObject w = v.toObject();
        QString existing;
        for (const QJsonObject& h : lib.workouts)
            if (h.value("title") == w.value("title")) existing = h.value("id").toString();
        if (!existing.isEmpty()) {
            // A skipped workout keeps its library version and folders, but its id is still mapped
            // so that an imported split can point to it.
            workoutIds.insert(w.value("id").toString(), existing);
            ++workoutsSkipped;
            continue;
        }
        const QString id = store.newId("tw");
        workoutIds.insert(w.value("id").toString(), id);
        // Ids of folders the document doesn't contain are dropped, since they would mean nothing
        // in this library.
        QJsonArray folders;
        for (const QJsonValue& f : w.value("folder_ids").toArray())
            if (folderIds.contains(f.toString())) folders.append(folderIds.value(f.toString()));
        w.insert("id", id);
        w.insert("folder_ids", folders);
        w.insert("assigned_to", QJsonArray());
        w.insert("assigned_count", 0);
        lib.workouts.append(w);
        for (const QJsonValue& f : folders) addMember(lib.workoutFolders, "workout_ids", f.toString(), id);
        ++workoutsCreated;
    }

    for (const QJsonValue& v : doc.value("splits").toArray()) {
        QJsonObject s = v.toObject();
        bool have = false;
        for (const QJsonObject& h : lib.splits) have = have || h.value("name") == s.value("name");
        if (have) {
            ++splitsSkipped;
            continue;
        }
        const QString id = store.newId("ts");
        QJsonObject schedule = s.value("schedule").toObject();
        for (auto it = schedule.begin(); it != schedule.end(); ++it) {
            if (!it.value().isObject()) continue;
            QJsonObject day = it.value().toObject();
            const QString old = day.value("workout_id").toString();
            // If the document's "w1" became "tw-imp-4", the day now names "tw-imp-4". An id the
            // document didn't carry has no mapping and stays as it is.
            day.insert("workout_id", workoutIds.value(old, old));
            it.value() = day;
        }
        QJsonArray folders;
        for (const QJsonValue& f : s.value("folder_ids").toArray())
            if (folderIds.contains(f.toString())) folders.append(folderIds.value(f.toString()));
        s.insert("id", id);
        s.insert("schedule", schedule);
        s.insert("folder_ids", folders);
        s.insert("assigned_to", QJsonArray());
        s.insert("assigned_count", 0);
        lib.splits.append(s);
        for (const QJsonValue& f : folders) addMember(lib.splitFolders, "split_ids", f.toString(), id);
        ++splitsCreated;
    }

    // The results replace the library and the exercises together, after all four lists were
    // merged.
    target = lib;
    targetExercises = exercises;
    return {{"workouts_created", workoutsCreated}, {"splits_created", splitsCreated}, {"folders_created", foldersCreated},
            {"exercises_created", exercisesCreated}, {"workouts_skipped", workoutsSkipped}, {"splits_skipped", splitsSkipped},
            {"folders_skipped", foldersSkipped}, {"folders_filled", int(filled.size())}};
}

}  // namespace library_backup_routes

void addLibraryBackupRoutes(FakeGym& gym, DemoLibraryOf demoLibrary) {
    namespace r = library_backup_routes;
    const auto store = std::make_shared<r::Store>();
    // The demo library wins when the callback gives one; otherwise the user's own is created empty
    // on first use. The returned pointers aim into the shared object, not into the hash.
    auto libraryOf = [store, demoLibrary](const GymCall& call) -> std::pair<trainer_demo::DemoLibrary*, QList<QJsonObject>*> {
        const BackupLibrary demo = demoLibrary(call);
        if (demo.library) return {demo.library, demo.ownExercises};
        std::shared_ptr<r::OwnLibrary>& own = store->byUser[call.account ? call.account->userId : QString()];
        if (!own) own = std::make_shared<r::OwnLibrary>();
        return {&own->library, &own->exercises};
    };
    gym.route("GET", "/api/trainer/library/export", [libraryOf](const GymCall& call) {
        // The role is checked before libraryOf, which would otherwise create a library for an
        // account that may not have one.
        if (!call.account || (call.account->role != QLatin1String("trainer") && call.account->role != QLatin1String("owner")))
            return Reply::detail(403, QStringLiteral("Solo i trainer possono esportare la libreria"));
        const auto [lib, exercises] = libraryOf(call);
        return Reply::text(r::exportText(r::exportOf(*lib, *exercises, call.account->username)), 200, "application/json");
    });
    gym.route("POST", "/api/trainer/library/import", [libraryOf, store](const GymCall& call) {
        if (!call.account || (call.account->role != QLatin1String("trainer") && call.account->role != QLatin1String("owner")))
            return Reply::detail(403, QStringLiteral("Solo i trainer possono importare una libreria"));
        const QJsonObject doc = call.request.jsonObject();
        // Must come before importInto: a refused document gets a 422 and leaves the library as it
        // was.
        if (const std::optional<QString> problem = r::problemOf(doc)) return Reply::detail(422, *problem);
        const auto [lib, exercises] = libraryOf(call);
        return Reply::json(r::importInto(*lib, *exercises, doc, *store));
    });
}

}  // namespace fake
