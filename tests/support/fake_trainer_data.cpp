/*
 * Answers the trainer's HTTP routes for one demo trainer from data held in memory. A single shared
 * state is created when the routes are registered and captured by their handlers; its lists are
 * filled by the first caller of build(), and later edits stay in them for the rest of the run.
 * Appointments are the exception: they live in the gym world, are read from there on each request
 * and are changed there. Several reads give other accounts empty lists. When an assignment
 * changes, the changed callback refreshes the assignment counts and then copies the clients back
 * into the world.
 */
#include "support/fake_trainer_data.h"

#include "core/wall_clock.h"
#include "support/fake_gym.h"
#include "support/fake_gym_world.h"
#include "support/fake_library_backup.h"
#include "support/fake_trainer_client_panel.h"
#include "support/fake_trainer_demo.h"
#include "support/fake_trainer_plans.h"
#include "support/fake_trainer_settings.h"

#include <QDateTime>
#include <QTime>
#include <QJsonArray>
#include <QUuid>

#include <memory>

namespace fake {

// File-local helpers, named so that they cannot meet another file's in a unity build.
namespace trainer_routes {

using namespace trainer_demo;

const QString kDemoTrainer = QStringLiteral("demo.trainer");

// The demo trainer's data, built on first use and changed by the library
// routes for the rest of the run.
struct TrainerState {
    // Not owned. It must be set before the first build(), which dereferences it;
    // addTrainerDemoRoutes does so right after creating the state.
    FakeGym* gym = nullptr;
    bool built = false;
    // The shared exercises. They are kept apart from ownExercises because only the own ones can be
    // edited or deleted through the exercise routes, while a video can be set on either.
    QList<QJsonObject> catalogue;
    QList<QJsonObject> ownExercises;
    DemoLibrary library;
    QList<QJsonObject> clients;
    QList<QJsonObject> courses;
    // The clients' latest events, newest first (assignments add theirs).
    QList<QJsonObject> activity;
    QDate weekStart;
    // One counter serves every prefix, so the number alone is already unique within the run.
    int nextId = 1;
    // Sharing of the trainer's own exercises with clients.
    bool shareCustomExercises = false;
    bool shareCustomExercisesAsk = true;
    // The whole gym's clients in the bundle (the dashboard's scope), kept for the run.
    bool viewAllClients = false;

    // Handlers call this before touching the lists, and the flag turns later calls into no-ops so
    // that edits survive. The order of the steps matters: the library is made from the catalogue,
    // the client rows look up their split in the library, the activity needs both clients and
    // workouts, and markAssignments reads the finished clients and library.
    void build() {
        if (built) return;
        built = true;
        const QDate today = core::currentDate();
        weekStart = today.addDays(1 - today.dayOfWeek());
        catalogue = exerciseCatalogue();
        library = demoLibrary(catalogue);
        // The library is the trainer's own (the showcase offers only owned programmes).
        for (QJsonObject& w : library.workouts) w.insert("owner_id", kTrainerId);
        for (QJsonObject& sp : library.splits) sp.insert("owner_id", kTrainerId);
        clients = demoClients(gym->world().gym(QStringLiteral("g1")), kTrainerId, library, today);
        courses = demoCourses(gym->world().gym(QStringLiteral("g1")));
        activity = demoClientActivity(clients, library.workouts);
        // These fixed ids cannot meet generated ones, which have "-new-" after the prefix, as in
        // "own-new-1".
        ownExercises = {QJsonObject{{"id", "own-001"}, {"name", "Squat con pausa e fascia elastica"}, {"muscle_group", "gambe"},
                                    {"type", "Compound"}, {"difficulty", "advanced"}, {"owner_id", kTrainerId},
                                    {"description", "Variante per la fase di forza dei miei atleti."}, {"default_duration", 60}},
                        QJsonObject{{"id", "own-002"}, {"name", "Circuito core Marco"}, {"muscle_group", "addominali"},
                                    {"type", "bodyweight"}, {"difficulty", "intermediate"}, {"owner_id", kTrainerId},
                                    {"description", "Plank, dead bug e hollow hold in sequenza."}, {"default_duration", 240}}};
        markAssignments();
    }

    // The trainer's appointments in the demo world (sessions, requests,
    // sessions still to collect), as the trainer's lists write them.
    QList<QJsonObject> appointments() const {
        // The rows are built afresh from the world at each call, so an accepted request or a
        // recorded payment shows up in the next read. They are copies: changing a row does not
        // change the appointment.
        QList<QJsonObject> out;
        const WorldGym& g = gym->world().gym(QStringLiteral("g1"));
        for (const WorldAppointment* a : g.appointmentsOf(kTrainerId))
            if (a->proId == kTrainerId) out.append(g.appointmentJson(*a));
        return out;
    }
    // Gives the world's own object, so what a handler writes through it is kept. An unknown id and
    // another professional's appointment both give null, which callers turn into the same 404.
    WorldAppointment* appointment(const QString& id) {
        WorldAppointment* a = gym->world().gym(QStringLiteral("g1")).appointment(id);
        return a && a->proId == kTrainerId ? a : nullptr;
    }

    // "assigned_to" and "assigned_count" of the splits and workouts the clients follow.
    void markAssignments() {
        // Names are first gathered by split id and workout id, then written onto the items in a
        // second pass. The workouts are reached through the schedule of the client's split, so a
        // client without a split contributes nothing.
        QHash<QString, QJsonArray> splitNames, workoutNames;
        for (const QJsonObject& c : clients) {
            const QString splitId = c.value("assigned_split_id").toString();
            if (splitId.isEmpty()) continue;
            splitNames[splitId].append(c.value("name"));
            for (const QJsonObject& s : library.splits) {
                if (s.value("id").toString() != splitId) continue;
                const QJsonObject schedule = s.value("schedule").toObject();
                // A workout planned on Monday and Thursday adds the client's name twice here; the
                // duplicates are dropped when the items are marked.
                for (const QJsonValue& day : schedule)
                    if (day.isObject()) workoutNames[day.toObject().value("workout_id").toString()].append(c.value("name"));
            }
        }
        auto mark = [](QList<QJsonObject>& items, const QHash<QString, QJsonArray>& names) {
            // Every item is rewritten, including those nobody follows. That is what brings a split
            // back to an empty list and a count of 0 once its last client moves to another one.
            for (QJsonObject& item : items) {
                QJsonArray who;
                for (const QJsonValue& n : names.value(item.value("id").toString()))
                    if (!who.contains(n)) who.append(n);
                item.insert("assigned_to", who);
                // The count is that of the distinct names: "Anna", "Anna", "Luca" gives 2.
                item.insert("assigned_count", who.size());
            }
        };
        mark(library.splits, splitNames);
        mark(library.workouts, workoutNames);
    }

    // With the counter at 1, newId("tw") gives "tw-new-1" and a following newId("wf") gives
    // "wf-new-2".
    QString newId(const char* prefix) { return QStringLiteral("%1-new-%2").arg(QLatin1String(prefix)).arg(nextId++); }
};
using StatePtr = std::shared_ptr<TrainerState>;

// By id: the demo trainer keeps the data after changing the username.
bool isDemoTrainer(const GymCall& call) { return call.account && call.account->userId == kTrainerId; }

QJsonArray arrayOf(const QList<QJsonObject>& items) {
    QJsonArray out;
    for (const QJsonObject& o : items) out.append(o);
    return out;
}

QDate queryDate(const GymCall& call, const char* key, const QDate& fallback) {
    const QDate d = QDate::fromString(call.request.queryValue(QLatin1String(key)).value_or(QString()), Qt::ISODate);
    return d.isValid() ? d : fallback;
}

// The items of list with that id; -1 when none.
qsizetype indexOf(const QList<QJsonObject>& list, const QString& id) {
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list.at(i).value("id").toString() == id) return i;
    return -1;
}

// Brings lessons and appointments to one row shape, with "type" telling them apart. Lessons come
// first and appointments after them; the result is not sorted by time. Reads the state without
// building it, so the caller must have called build().
QJsonArray todaysSchedule(const TrainerState& s) {
    const QDate today = core::currentDate();
    QJsonArray out;
    // The numeric lesson id gets a text prefix, 12 becoming "lesson-12", so it cannot be taken for
    // an appointment's id in the same list.
    for (const QJsonObject& l : demoLessons(s.gym->world().gym(QStringLiteral("g1")), today, today))
        out.append(QJsonObject{{"id", QStringLiteral("lesson-%1").arg(l.value("id").toInteger())},
                               {"date", l.value("date")}, {"time", l.value("start_time")}, {"title", l.value("course_name")},
                               {"subtitle", l.value("facility_name")}, {"type", "course"}, {"course_id", l.value("course_id")},
                               {"duration", l.value("duration")}, {"completed", l.value("completed")}});
    for (const QJsonObject& a : s.appointments()) {
        // Dates are compared as ISO text, the form in which the appointment rows carry them.
        if (a.value("date").toString() != today.toString(Qt::ISODate)) continue;
        out.append(QJsonObject{{"id", a.value("id")}, {"date", a.value("date")}, {"time", a.value("time")},
                               {"title", a.value("client_name")}, {"subtitle", a.value("session_type")}, {"type", "appointment"},
                               {"client_id", a.value("client_id")}, {"duration", a.value("duration")}, {"completed", false}});
    }
    return out;
}

QJsonObject trainerBundleBase(const GymCall& call, TrainerState& s);

// The stored settings are applied last, on the finished bundle, so that they can replace the fixed
// values put in by the base, such as the biography.
QJsonObject trainerBundle(const GymCall& call, TrainerState& s, const TrainerSettingsStore& edits) {
    QJsonObject bundle = trainerBundleBase(call, s);
    edits.applyTo(bundle, call.account->userId);
    return bundle;
}

QJsonObject trainerBundleBase(const GymCall& call, TrainerState& s) {
    QJsonObject bundle{{"id", call.account->userId},
                       {"name", call.account->fullName()},
                       {"profile_picture", call.account->profilePicture ? QJsonValue(*call.account->profilePicture) : QJsonValue()},
                       {"view_all_clients", isDemoTrainer(call) && s.viewAllClients},
                       {"share_custom_exercises", s.shareCustomExercises},
                       {"share_custom_exercises_ask", s.shareCustomExercisesAsk}};
    // Other trainers get their name, picture and sharing flags with three empty lists. They leave
    // before build(), and the keys added further down, such as "bio" and "schedule", are absent
    // from their answer.
    if (!isDemoTrainer(call)) {
        bundle.insert("clients", QJsonArray());
        bundle.insert("workouts", QJsonArray());
        bundle.insert("splits", QJsonArray());
        return bundle;
    }
    s.build();
    // A copy, because colleagues' clients may be appended to it. The state's own list has to stay
    // limited to the trainer's clients: the plan routes work on it and markAssignments counts from
    // it.
    QList<QJsonObject> clients = s.clients;
    if (s.viewAllClients) clients += colleagueClients(s.gym->world().gym(QStringLiteral("g1")), kTrainerId, s.library, core::currentDate());
    // Counted after the colleagues' clients are added, so the figures cover the same list that is
    // sent. Inactive clients are in neither figure: with 5 active, 2 at risk and 1 inactive, the
    // list has 8 rows and the figures are 5 and 2.
    int active = 0, atRisk = 0;
    for (const QJsonObject& c : clients) {
        if (c.value("status") == QLatin1String("active")) ++active;
        if (c.value("status") == QLatin1String("at_risk")) ++atRisk;
    }
    bundle.insert("bio", QStringLiteral("Personal trainer dal 2014, laureato in Scienze motorie. Aiuto le persone a "
                                        "diventare più forti con programmi chiari e misurabili."));
    // One specialty outside the editor's chips.
    bundle.insert("specialties", QStringLiteral("Massa Muscolare, Allenamento Forza, HIIT, Ricomposizione corporea"));
    bundle.insert("clients", arrayOf(clients));
    bundle.insert("active_clients", active);
    bundle.insert("at_risk_clients", atRisk);
    bundle.insert("workouts", arrayOf(s.library.workouts));
    bundle.insert("splits", arrayOf(s.library.splits));
    bundle.insert("schedule", todaysSchedule(s));
    bundle.insert("streak", 6);
    return bundle;
}

// Walks the current week day by day and adds up the totals on the way. Other trainers go through
// the same loop without touching the demo data and so get seven days of zeros.
QJsonObject weeklyOverview(const GymCall& call, TrainerState& s) {
    const QDate today = core::currentDate();
    // Goes back to Monday, as dayOfWeek() is 1 for Monday and 7 for Sunday: on a Thursday it adds
    // 1 - 4 = -3 days, on a Sunday -6.
    const QDate start = today.addDays(1 - today.dayOfWeek());
    QJsonArray days;
    int lessons = 0, sessions = 0;
    double revenue = 0;
    const bool demo = isDemoTrainer(call);
    if (demo) s.build();
    for (int i = 0; i < 7; ++i) {
        const QDate day = start.addDays(i);
        // The same day is passed as both ends of the range to get the lessons of that day alone.
        const int dayLessons = demo ? int(demoLessons(s.gym->world().gym(QStringLiteral("g1")), day, day).size()) : 0;
        int dayAppointments = 0;
        if (demo) {
            for (const QJsonObject& a : s.appointments()) {
                // Only confirmed appointments count, whether or not they have been paid. Two
                // confirmed sessions at 40 and 50 and a pending one at 40 give 2 sessions and a
                // revenue of 90.
                if (a.value("date").toString() != day.toString(Qt::ISODate) || a.value("status") != QLatin1String("confirmed")) continue;
                ++dayAppointments;
                revenue += a.value("price").toDouble();
            }
        }
        lessons += dayLessons;
        sessions += dayAppointments;
        days.append(QJsonObject{{"date", day.toString(Qt::ISODate)}, {"lessons", dayLessons}, {"appointments", dayAppointments}});
    }
    return {{"week_start", start.toString(Qt::ISODate)}, {"days", days}, {"lessons_this_week", lessons},
            {"sessions_this_week", sessions}, {"revenue_this_week", revenue},
            {"clients_trained", demo ? 17 : 0}};
}

// Expects a built state when demo is true, since it takes a const state and cannot build it.
// Otherwise it returns the same keys with zeros.
QJsonObject workoutsOverview(const TrainerState& s, bool demo) {
    // The three levels are present from the start, so each is reported even when no workout has
    // it. A difficulty outside them would add a key of its own.
    QJsonObject byLevel{{"beginner", 0}, {"intermediate", 0}, {"advanced", 0}};
    int assigned = 0;
    if (demo) {
        for (const QJsonObject& w : s.library.workouts) {
            const QString level = w.value("difficulty").toString();
            byLevel.insert(level, byLevel.value(level).toInt() + 1);
            // Reads the count left by markAssignments, so it is only as fresh as that method's
            // last run.
            if (w.value("assigned_count").toInt() > 0) ++assigned;
        }
    }
    return {{"total_workouts", demo ? int(s.library.workouts.size()) : 0},
            {"total_splits", demo ? int(s.library.splits.size()) : 0},
            {"assigned_workouts", assigned},
            {"by_difficulty", byLevel}};
}

// Folder routes of one tree ("workout_ids" or "split_ids" inside).
void addFolderRoutes(FakeGym& gym, const StatePtr& state, const QString& base, QList<QJsonObject> DemoLibrary::*folders,
                     const char* itemsKey, const char* prefix) {
    // The pointer to member chooses which folder list of the library these handlers work on, so
    // one set of routes serves both the workout tree and the split tree.
    gym.route("GET", base, [state, folders](const GymCall& call) {
        if (!isDemoTrainer(call)) return Reply::json(QJsonArray());
        state->build();
        return Reply::json(arrayOf(state->library.*folders));
    });
    // itemsKey and prefix are captured as bare pointers and used long after registration. This
    // holds because the callers pass string literals; a pointer into a temporary string would
    // dangle.
    gym.route("POST", base, [state, folders, itemsKey, prefix](const GymCall& call) {
        state->build();
        const QJsonObject body = call.request.jsonObject();
        const QString name = body.value("name").toString().trimmed();
        if (name.isEmpty()) return Reply::detail(422, QStringLiteral("Il nome della cartella è obbligatorio"));
        // A parent_id that is missing or not a string is stored as null, so the key is present in
        // each new folder. A new folder starts with no items, whatever the body says.
        QJsonObject folder{{"id", state->newId(prefix)}, {"name", name}, {"parent_id", body.value("parent_id").isString() ? body.value("parent_id") : QJsonValue(QJsonValue::Null)},
                           {QLatin1String(itemsKey), QJsonArray()}};
        (state->library.*folders).append(folder);
        return Reply::json(folder, 201);
    });
    gym.route("PUT", base + QStringLiteral("/:id"), [state, folders, itemsKey](const GymCall& call) {
        state->build();
        // Must be a reference: with a copy the update would be answered but not kept.
        QList<QJsonObject>& list = state->library.*folders;
        const qsizetype at = indexOf(list, call.param("id"));
        if (at < 0) return Reply::detail(404, QStringLiteral("Cartella non trovata"));
        const QJsonObject body = call.request.jsonObject();
        // Only these three keys are taken from the body, so the id cannot be changed here. A key
        // the body leaves out keeps its value, while an explicit null is stored as null.
        for (const QString& key : {QStringLiteral("name"), QStringLiteral("parent_id"), QString::fromLatin1(itemsKey)})
            if (body.contains(key)) list[at].insert(key, body.value(key));
        return Reply::json(list.at(at));
    });
    gym.route("DELETE", base + QStringLiteral("/:id"), [state, folders](const GymCall& call) {
        state->build();
        QList<QJsonObject>& list = state->library.*folders;
        const qsizetype at = indexOf(list, call.param("id"));
        if (at < 0) return Reply::detail(404, QStringLiteral("Cartella non trovata"));
        // Only the folder goes; the workouts or splits listed in it stay in the library.
        list.removeAt(at);
        return Reply::json(QJsonObject{{"status", "deleted"}});
    });
}

// Create, update, delete and folder membership of workouts or splits.
void addItemRoutes(FakeGym& gym, const StatePtr& state, const QString& base, QList<QJsonObject> DemoLibrary::*items,
                   QList<QJsonObject> DemoLibrary::*folders, const char* itemsKey, const char* prefix) {
    gym.route("GET", base, [state, items](const GymCall& call) {
        if (!isDemoTrainer(call)) return Reply::json(QJsonArray());
        state->build();
        return Reply::json(arrayOf(state->library.*items));
    });
    gym.route("POST", base, [state, items, prefix](const GymCall& call) {
        state->build();
        QJsonObject item = call.request.jsonObject();
        // The server's fields are inserted after the body has been read, so they replace any id,
        // assignment or creation time the client sent.
        item.insert("id", state->newId(prefix));
        item.insert("assigned_to", QJsonArray());
        item.insert("assigned_count", 0);
        item.insert("created_at", core::currentDateTimeUtc().toString(Qt::ISODate));
        (state->library.*items).prepend(item);
        return Reply::json(item, 201);
    });
    gym.route("PUT", base + QStringLiteral("/:id"), [state, items](const GymCall& call) {
        state->build();
        QList<QJsonObject>& list = state->library.*items;
        const qsizetype at = indexOf(list, call.param("id"));
        if (at < 0) return Reply::detail(404, QStringLiteral("Elemento non trovato"));
        const QJsonObject body = call.request.jsonObject();
        // A partial update: keys in the body are replaced and the others stay. The id is skipped
        // because the lookups, the folders and the clients' assignments all refer to the item by
        // it.
        for (auto it = body.begin(); it != body.end(); ++it)
            if (it.key() != QLatin1String("id")) list[at].insert(it.key(), it.value());
        return Reply::json(list.at(at));
    });
    gym.route("DELETE", base + QStringLiteral("/:id"), [state, items](const GymCall& call) {
        state->build();
        QList<QJsonObject>& list = state->library.*items;
        const qsizetype at = indexOf(list, call.param("id"));
        if (at < 0) return Reply::detail(404, QStringLiteral("Elemento non trovato"));
        list.removeAt(at);
        return Reply::json(QJsonObject{{"status", "deleted"}});
    });
    // Takes the full set of folders the item should be in, not an addition to it. Membership is
    // stored on both sides, in the item's "folder_ids" and in each folder's own list, so both are
    // written here.
    gym.route("POST", base + QStringLiteral("/:id/folders"), [state, items, folders, itemsKey](const GymCall& call) {
        state->build();
        QList<QJsonObject>& list = state->library.*items;
        const QString id = call.param("id");
        const qsizetype at = indexOf(list, id);
        if (at < 0) return Reply::detail(404, QStringLiteral("Elemento non trovato"));
        const QJsonArray wanted = call.request.jsonObject().value("folder_ids").toArray();
        list[at].insert("folder_ids", wanted);
        // Visits all folders, those not asked for as well, since the item may have to leave them.
        // An item in A and B that is sent with B and C leaves A, moves to the end of B and joins
        // C.
        for (QJsonObject& folder : state->library.*folders) {
            QJsonArray members = folder.value(QLatin1String(itemsKey)).toArray();
            // Runs backwards so that removing an entry does not shift those still to be checked.
            for (qsizetype i = members.size() - 1; i >= 0; --i)
                if (members.at(i).toString() == id) members.removeAt(i);
            // As earlier entries were removed just above, sending the same request twice still
            // lists the item once.
            if (wanted.contains(folder.value("id"))) members.append(id);
            folder.insert(QLatin1String(itemsKey), members);
        }
        return Reply::json(QJsonObject{{"folder_ids", wanted}});
    });
}

void addLibraryRoutes(FakeGym& gym, const StatePtr& state) {
    // Before "/api/trainer/workouts/:id…" so that the literal paths win.
    gym.route("POST", "/api/trainer/workouts/delete-all", [state](const GymCall& call) {
        // The password is compared before anything is deleted, so a wrong one leaves the library
        // untouched.
        state->build();
        if (call.request.jsonObject().value("password").toString() != call.account->password)
            return Reply::detail(403, QStringLiteral("Password errata"));
        // Taken before the list is cleared, or the answer would report 0.
        const int deleted = isDemoTrainer(call) ? int(state->library.workouts.size()) : 0;
        if (isDemoTrainer(call)) {
            state->library.workouts.clear();
            // The folders themselves stay, but are emptied so that none keeps the id of a deleted
            // workout.
            for (QJsonObject& folder : state->library.workoutFolders) folder.insert("workout_ids", QJsonArray());
        }
        return Reply::json(QJsonObject{{"deleted", deleted}});
    });
    addItemRoutes(gym, state, QStringLiteral("/api/trainer/workouts"), &DemoLibrary::workouts, &DemoLibrary::workoutFolders,
                  "workout_ids", "tw");
    addItemRoutes(gym, state, QStringLiteral("/api/trainer/splits"), &DemoLibrary::splits, &DemoLibrary::splitFolders,
                  "split_ids", "ts");
    addFolderRoutes(gym, state, QStringLiteral("/api/trainer/workout-folders"), &DemoLibrary::workoutFolders, "workout_ids", "wf");
    addFolderRoutes(gym, state, QStringLiteral("/api/trainer/split-folders"), &DemoLibrary::splitFolders, "split_ids", "sf");
    // The backup routes receive pointers to the live library and own exercises rather than copies,
    // and ask for them through this callback at request time. For other accounts the callback
    // returns a default value without building the state.
    addLibraryBackupRoutes(gym, [state](const GymCall& call) -> BackupLibrary {
        if (!isDemoTrainer(call)) return {};
        state->build();
        return {&state->library, &state->ownExercises};
    });
}

void addExerciseRoutes(FakeGym& gym, const StatePtr& state) {
    gym.route("GET", "/api/trainer/exercises", [state](const GymCall& call) {
        state->build();
        QJsonArray out;
        if (isDemoTrainer(call))
            for (const QJsonObject& e : state->ownExercises) out.append(e);
        // The trainer's own exercises come first, then the catalogue without its "Course" entries.
        for (const QJsonObject& e : state->catalogue)
            if (e.value("type") != QLatin1String("Course")) out.append(e);
        return Reply::json(out);
    });
    // The catalogue, then the signed-in client's own exercises (a client finds what they created).
    gym.route("GET", "/api/exercises", [state](const GymCall& call) {
        state->build();
        // Here the catalogue is sent whole, "Course" entries included, unlike in the trainer's
        // list.
        QJsonArray out = arrayOf(state->catalogue);
        // Exercises created by different accounts share this one list, so role and owner_id decide
        // which of them are added to a client's answer.
        for (const QJsonObject& e : state->ownExercises)
            if (call.account && call.account->role == QLatin1String("client") && e.value("owner_id").toString() == call.account->userId)
                out.append(e);
        return Reply::json(out);
    });
    gym.route("POST", "/api/exercises", [state](const GymCall& call) {
        state->build();
        QJsonObject e = call.request.jsonObject();
        // The name is trimmed for this test only; it is stored as it was sent.
        if (e.value("name").toString().trimmed().isEmpty()) return Reply::detail(422, QStringLiteral("Il nome è obbligatorio"));
        e.insert("id", state->newId("own"));
        // The owner is the signed-in account, written over whatever the body claims.
        e.insert("owner_id", call.account->userId);
        state->ownExercises.append(e);
        return Reply::json(e, 201);
    });
    gym.route("PUT", "/api/exercises/:id", [state](const GymCall& call) {
        state->build();
        // Only the own exercises are searched, so an id from the catalogue gets a 404 and the
        // shared entries stay unchanged.
        const qsizetype at = indexOf(state->ownExercises, call.param("id"));
        if (at < 0) return Reply::detail(404, QStringLiteral("Esercizio non trovato"));
        const QJsonObject body = call.request.jsonObject();
        for (auto it = body.begin(); it != body.end(); ++it) state->ownExercises[at].insert(it.key(), it.value());
        return Reply::json(state->ownExercises.at(at));
    });
    // An exercise's video: taken from another exercise, or a stored upload.
    const auto exerciseSlot = [state](const QString& id) -> QJsonObject* {
        // Own exercises are searched before the catalogue. The id goes through QVariant because
        // toString() on a numeric JSON value gives an empty string, while this way 12 matches
        // "12". The result points into the list itself, so use it at once: adding or removing
        // exercises can invalidate it.
        for (QList<QJsonObject>* list : {&state->ownExercises, &state->catalogue})
            for (QJsonObject& e : *list)
                if (e.value("id").toVariant().toString() == id) return &e;
        return nullptr;
    };
    gym.route("POST", "/api/exercises/:id/video/from-catalog", [state, exerciseSlot](const GymCall& call) {
        state->build();
        QJsonObject* target = exerciseSlot(call.param("id"));
        const QJsonObject* source = exerciseSlot(call.request.jsonObject().value("source_exercise_id").toString());
        if (!target || !source) return Reply::detail(404, QStringLiteral("Esercizio non trovato"));
        // Tested before the copy, so a source without a video cannot wipe the one the target has.
        if (source->value("video_url").toString().isEmpty()) return Reply::detail(422, QStringLiteral("L'esercizio scelto non ha un video"));
        // Copies the address, not the video: a later change to the source exercise does not reach
        // the target.
        target->insert("video_url", source->value("video_url"));
        return Reply::json(QJsonObject{{"id", target->value("id")}, {"video_url", target->value("video_url")}});
    });
    gym.route("POST", "/api/exercises/:id/video/complete", [state, exerciseSlot](const GymCall& call) {
        state->build();
        QJsonObject* target = exerciseSlot(call.param("id"));
        const QString path = call.request.jsonObject().value("object_path").toString();
        if (!target) return Reply::detail(404, QStringLiteral("Esercizio non trovato"));
        if (path.isEmpty()) return Reply::detail(422, QStringLiteral("object_path mancante"));
        // An object_path of "abc/clip.mp4" gives a video_url ending in
        // "/exercise-videos/abc/clip.mp4". The outer QString makes the sum a plain string even in
        // builds where + yields a string builder expression.
        target->insert("video_url", QString(QStringLiteral("/storage/v1/object/public/exercise-videos/") + path));
        return Reply::json(QJsonObject{{"id", target->value("id")}, {"video_url", target->value("video_url")}});
    });
    // Only checks that there is a description and acknowledges it. Nothing is stored, so the state
    // is not captured.
    gym.route("POST", "/api/trainer/exercise-execution-report", [](const GymCall& call) {
        if (call.request.jsonObject().value("description").toString().trimmed().isEmpty())
            return Reply::detail(422, QStringLiteral("La descrizione è obbligatoria"));
        return Reply::json(QJsonObject{{"status", "received"}}, 201);
    });
    gym.route("POST", "/api/exercise-catalog-requests", [](const GymCall& call) {
        // The length is measured after trimming: " ab " counts as 2 and is refused, "abs" is
        // accepted. The request is acknowledged but not kept.
        if (call.request.jsonObject().value("exercise_name").toString().trimmed().size() < 3)
            return Reply::detail(422, QStringLiteral("Nome troppo corto"));
        return Reply::json(QJsonObject{{"status", "received"}}, 201);
    });
    gym.route("DELETE", "/api/exercises/:id", [state](const GymCall& call) {
        state->build();
        const qsizetype at = indexOf(state->ownExercises, call.param("id"));
        if (at < 0) return Reply::detail(404, QStringLiteral("Esercizio non trovato"));
        state->ownExercises.removeAt(at);
        return Reply::json(QJsonObject{{"status", "deleted"}});
    });
}

void addAgendaRoutes(FakeGym& gym, const StatePtr& state) {
    gym.route("GET", "/api/trainer/courses", [state](const GymCall& call) {
        if (!isDemoTrainer(call)) return Reply::json(QJsonArray());
        state->build();
        return Reply::json(arrayOf(state->courses));
    });
    gym.route("GET", "/api/trainer/appointments/pending", [state](const GymCall& call) {
        QJsonArray out;
        if (isDemoTrainer(call)) {
            state->build();
            // Since the rows are read live, a request drops out of this list as soon as it is
            // accepted or declined.
            for (const QJsonObject& a : state->appointments())
                if (a.value("status") == QLatin1String("pending")) out.append(a);
        }
        return Reply::json(out);
    });
    gym.route("GET", "/api/trainer/appointments/unpaid", [state](const GymCall& call) {
        QJsonArray out;
        if (isDemoTrainer(call)) {
            state->build();
            const QDate today = core::currentDate();
            for (const QJsonObject& a : state->appointments()) {
                const QDate day = QDate::fromString(a.value("date").toString(), Qt::ISODate);
                // A session is due when it is confirmed, not marked paid and not in the future;
                // today's sessions are included.
                if (a.value("status") != QLatin1String("confirmed") || a.value("payment_status") == QLatin1String("paid") || day > today)
                    continue;
                QJsonObject row = a;
                // Whole days from the session to today: 0 for a session today, 3 for one three
                // days ago.
                row.insert("days_overdue", int(day.daysTo(today)));
                // The gym's desk confirms cash by hand; card-terminal gyms ask for the tender.
                int sum = 0;
                // The parity of the id's character codes picks the mode, so the same appointment
                // gets the same one at each read. For example "a1" sums to 97 + 49 = 146 and is
                // "manual", "a2" to 147 and is "stripe".
                for (QChar ch : a.value("id").toString()) sum += ch.unicode();
                row.insert("payment_mode", sum % 2 == 0 ? "manual" : "stripe");
                out.append(row);
            }
        }
        return Reply::json(out);
    });
    // Shared by accept and decline, which differ only in the status they pass. An unknown
    // appointment and a caller other than the demo trainer both get a 404; an appointment that is
    // no longer pending gets a 409.
    auto answer = [state](const GymCall& call, const char* status) {
        state->build();
        WorldAppointment* a = isDemoTrainer(call) ? state->appointment(call.param("id")) : nullptr;
        if (!a) return Reply::detail(404, QStringLiteral("Appuntamento non trovato"));
        // Only a request waiting for an answer is answered (once).
        if (a->status != QLatin1String("pending")) return Reply::detail(409, QStringLiteral("La richiesta ha già una risposta"));
        // Written into the world's appointment, so the pending list and the weekly figures follow,
        // and a second answer meets the 409 above.
        a->status = QLatin1String(status);
        // Built after the change so that it carries the new status. "refunded" is added to this
        // reply alone, and only for a declined request; the appointment keeps its payment data.
        QJsonObject reply = state->gym->world().gym(QStringLiteral("g1")).appointmentJson(*a);
        // A request the client paid by card is refunded when declined.
        if (QLatin1String(status) == QLatin1String("declined"))
            reply.insert("refunded", reply.value("payment_method") == QLatin1String("card") && reply.value("payment_status") == QLatin1String("paid"));
        return Reply::json(reply);
    };
    gym.route("POST", "/api/trainer/appointments/:id/accept", [answer](const GymCall& call) { return answer(call, "confirmed"); });
    gym.route("POST", "/api/trainer/appointments/:id/decline", [answer](const GymCall& call) { return answer(call, "declined"); });
    gym.route("POST", "/api/appointments/:id/record-payment", [state](const GymCall& call) {
        state->build();
        WorldAppointment* a = state->appointment(call.param("id"));
        if (!a) return Reply::detail(404, QStringLiteral("Appuntamento non trovato"));
        // Marking it paid takes the session off the unpaid list at the next read. A body without a
        // method leaves the payment method empty.
        a->paymentStatus = QStringLiteral("paid");
        a->paymentMethod = call.request.jsonObject().value("method").toString();
        return Reply::json(state->gym->world().gym(QStringLiteral("g1")).appointmentJson(*a));
    });
    // The own agenda: the demo trainer's lessons and sessions; the busy blocks
    // and the calendar feed live in the professionals' agenda store.
    addProAgendaSource(gym, [state](const GymAccount& who, const QDate& from, const QDate& to) -> std::optional<QList<QJsonObject>> {
        if (who.username != kDemoTrainer) return std::nullopt;
        state->build();
        QList<QJsonObject> out;
        // Appointments are read again for each query, so the agenda shows answers given through
        // the routes above.
        for (const QJsonValue& e : agendaEvents(state->gym->world().gym(QStringLiteral("g1")), state->appointments(), from, to)) out.append(e.toObject());
        return out;
    });
    // Runs at registration, not on first use, so the demo account must already exist in the gym at
    // this point; if it does not, no busy blocks are seeded.
    if (const GymAccount* demo = gym.account(kDemoTrainer)) seedProBusy(gym, demo->userId, demoBusySeeds());
}

}  // namespace trainer_routes

// Creates the one state and hands it to each group of routes. The handlers hold it by shared
// pointer, so it outlives this function, and its raw pointer back to the gym creates no ownership
// cycle.
void addTrainerDemoRoutes(FakeGym& gym) {
    using namespace trainer_routes;
    const StatePtr state = std::make_shared<TrainerState>();
    state->gym = &gym;
    // The settings routes and the data route share this store, which is how a saved setting
    // reaches the next bundle.
    const std::shared_ptr<TrainerSettingsStore> edits =
        addTrainerSettingsRoutes(gym, [state](const GymCall&) -> const DemoLibrary* {
            state->build();
            return &state->library;
        });
    gym.route("GET", "/api/trainer/data",
              [state, edits](const GymCall& call) { return Reply::json(trainerBundle(call, *state, *edits)); });
    gym.route("PATCH", "/api/trainer/me/settings/share-exercises", [state](const GymCall& call) {
        const QJsonObject body = call.request.jsonObject();
        // Each flag changes only if the body has a boolean for it, so one can be sent without the
        // other. The reply gives both current values, including one that was not touched.
        if (body.value(QLatin1String("enabled")).isBool()) state->shareCustomExercises = body.value(QLatin1String("enabled")).toBool();
        if (body.value(QLatin1String("ask")).isBool()) state->shareCustomExercisesAsk = body.value(QLatin1String("ask")).toBool();
        return Reply::json(QJsonObject{{"enabled", state->shareCustomExercises}, {"ask", state->shareCustomExercisesAsk}});
    });
    gym.route("PATCH", "/api/trainer/me/settings/view-all-clients", [state](const GymCall& call) {
        const QJsonValue enabled = call.request.jsonObject().value(QLatin1String("enabled"));
        if (!enabled.isBool()) return Reply::detail(422, QStringLiteral("enabled deve essere vero o falso"));
        // Another trainer gets the requested value echoed back, but nothing is stored for them.
        if (isDemoTrainer(call)) state->viewAllClients = enabled.toBool();
        return Reply::json(QJsonObject{{"enabled", enabled.toBool()}});
    });
    gym.route("GET", "/api/trainer/weekly-overview",
              [state](const GymCall& call) { return Reply::json(weeklyOverview(call, *state)); });
    addLibraryRoutes(gym, state);
    addExerciseRoutes(gym, state);
    addAgendaRoutes(gym, state);
    // Called with each request to hand the plan and client panel routes their working data. The
    // result holds pointers into the shared state, so edits made through them are seen by the
    // other routes; nullopt marks an account that is not the demo trainer.
    const TrainerPlansOf plansOf = [state](const GymCall& call) -> std::optional<TrainerPlans> {
        if (!isDemoTrainer(call)) return std::nullopt;
        state->build();
        TrainerPlans plans;
        plans.gym = &state->gym->world().gym(QStringLiteral("g1"));
        plans.library = &state->library;
        plans.clients = &state->clients;
        plans.catalogue = &state->catalogue;
        plans.activity = &state->activity;
        // Uses the same counter as the library routes, so ids made by the plan routes cannot
        // repeat theirs.
        plans.newId = [state](const char* prefix) { return state->newId(prefix); };
        // To be called after clients or library have been edited through the pointers. If a client
        // moves from "ts-1" to "ts-2", the name and count move between the two splits, then the
        // world member gets split index 1. Without this call the counts and the world would keep
        // the old assignment.
        plans.changed = [state] {
            state->markAssignments();
            // What the trainer assigned is the member's programme for every role.
            WorldGym& g = state->gym->world().gym(QStringLiteral("g1"));
            for (const QJsonObject& c : std::as_const(state->clients)) writeBackClient(g, c);
        };
        // Computed when the plans are handed out, so it shows the library before the edits of the
        // same request.
        plans.libraryCounts = workoutsOverview(*state, true);
        return plans;
    };
    // Both groups get the same provider and therefore the same lists: a plan assigned through one
    // is what the other reads.
    addTrainerPlanRoutes(gym, plansOf);
    addTrainerClientPanelRoutes(gym, plansOf);
}

}  // namespace fake
