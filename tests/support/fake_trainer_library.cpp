// The demo trainer's library: 120 workouts (eight goals, five sessions each,
// three levels) and 20 weekly splits, filed in nested folders.
#include "support/fake_trainer_demo.h"

#include <QDateTime>
#include <QHash>
#include <QTimeZone>

namespace fake::trainer_demo {

namespace library_detail {

// Order matters in groups: workoutBlocks() deals single exercises round the list in turn, starts a
// superset at the second entry and feeds a circuit from the first. The list must not be empty,
// because its size is used as a divisor.
struct Focus {
    const char* title;
    QStringList groups;  // muscle groups the exercises come from
};

// Holds what a goal's workouts share whatever their focus. sets is the figure for the two lower
// levels, and workoutBlocks() adds one for advanced. reps is text because values such as "8-10" or
// "40\"" are not plain numbers.
struct Goal {
    const char* name;
    // Becomes part of folder ids such as "wf-forza-2" and is read as Latin-1, so it stays plain
    // ASCII while name carries the accents. demoLibrary() also spells out "wf-atletica-3"
    // literally, so that key can't change here alone.
    const char* key;
    QList<Focus> focuses;
    int sets;
    const char* reps;
    int rest;
    // Takes effect from the intermediate level up, while circuits applies at the three levels
    // alike. Not to be confused with Focus::groups, which lists muscles.
    bool groups;  // supersets (strength work) or circuits (conditioning)
    bool circuits;
};

// clang-format off
const QList<Goal>& goals() {
    // Positions are part of the data. SplitPlan::goal and SplitPlan::days index into this table,
    // demoLibrary() tests for goals 1 and 6 by number, and the workout ids leave room for exactly
    // five focuses per goal. Reordering rows therefore changes ids, schedules and folders
    // together.
    static const QList<Goal> table{
        {"Ipertrofia", "ipertrofia", {{"Petto e tricipiti", {"petto", "tricipiti"}}, {"Schiena e bicipiti", {"schiena", "bicipiti"}},
          {"Gambe", {"gambe", "polpacci"}}, {"Spalle e braccia", {"spalle", "bicipiti", "tricipiti"}},
          {"Glutei e femorali", {"glutei", "femorali"}}}, 4, "8-10", 90, true, false},
        {"Forza", "forza", {{"Squat day", {"gambe", "glutei"}}, {"Panca day", {"petto", "tricipiti"}}, {"Stacco day", {"schiena", "femorali"}},
          {"Upper body", {"petto", "schiena", "spalle"}}, {"Lower body", {"gambe", "femorali", "glutei"}}}, 5, "5", 180, false, false},
        {"Dimagrimento", "dimagrimento", {{"Circuito metabolico", {"full-body", "gambe"}}, {"HIIT cardio", {"cardio", "full-body"}},
          {"Total body brucia grassi", {"full-body", "petto", "schiena"}}, {"Core e cardio", {"addominali", "cardio"}},
          {"Corpo libero", {"full-body", "addominali"}}}, 3, "40\"", 30, false, true},
        {"Tonificazione", "tonificazione", {{"Gambe e glutei", {"gambe", "glutei"}}, {"Braccia e spalle", {"bicipiti", "tricipiti", "spalle"}},
          {"Addome e core", {"addominali"}}, {"Total body", {"full-body", "gambe", "schiena"}},
          {"Parte superiore", {"petto", "schiena", "spalle"}}}, 3, "12-15", 60, true, false},
        {"Funzionale", "funzionale", {{"Kettlebell", {"full-body", "glutei"}}, {"Corpo libero", {"full-body", "addominali"}},
          {"Potenza e salti", {"full-body", "gambe"}}, {"Core e stabilità", {"addominali", "schiena"}},
          {"Condizionamento", {"cardio", "full-body"}}}, 4, "10", 45, false, true},
        {"Mobilità e postura", "mobilita", {{"Mobilità anche", {"full-body", "glutei"}}, {"Schiena sana", {"schiena", "addominali"}},
          {"Spalle e postura", {"spalle", "schiena"}}, {"Allungamento total body", {"full-body", "femorali"}},
          {"Attivazione mattutina", {"full-body", "addominali"}}}, 2, "10", 30, false, false},
        {"Preparazione atletica", "atletica", {{"Calcio", {"gambe", "cardio", "adduttori"}}, {"Tennis", {"spalle", "addominali", "gambe"}},
          {"Sci", {"gambe", "glutei", "addominali"}}, {"Corsa", {"polpacci", "femorali", "cardio"}},
          {"Pallavolo", {"gambe", "spalle", "full-body"}}}, 4, "6-8", 90, false, true},
        {"Riatletizzazione", "riatletizzazione", {{"Ginocchio", {"gambe", "femorali"}}, {"Spalla", {"spalle"}},
          {"Schiena", {"schiena", "addominali"}}, {"Caviglia", {"polpacci", "gambe"}},
          {"Ritorno allo sport", {"full-body", "gambe"}}}, 3, "12", 60, false, false},
    };
    return table;
}
// clang-format on

const char* const kLevels[] = {"beginner", "intermediate", "advanced"};
// Runs parallel to kLevels and kLevelFolders: level 2 is "advanced" in the data, "avanzato" in a
// title and "Avanzati" as a folder name. A new level would need an entry in the three arrays, and
// the loops and id arithmetic that count on three would have to follow.
const char* const kLevelWords[] = {"base", "intermedio", "avanzato"};
const char* const kLevelFolders[] = {"Principianti", "Intermedi", "Avanzati"};

// Describes a week through indexes instead of workout ids. demoLibrary() combines goal, level and
// the day's focus into the id, so a plan can refer only to workouts of its own goal and level.
struct SplitPlan {
    const char* name;
    const char* description;
    int goal;
    int level;
    int days[7];  // focus index per day (Monday first), -1 for rest
    int folder;   // index into splitFolderNames
};

// clang-format off
const QList<SplitPlan>& splitPlans() {
    // A row's position gives its id: the first row is "ts-01". New plans belong at the end, since
    // a row put in the middle renumbers those after it.
    static const QList<SplitPlan> table{
        {"Ipertrofia 3 giorni", "Multifrequenza per chi inizia ad allenarsi con i pesi.", 0, 0, {0, -1, 1, -1, 2, -1, -1}, 2},
        {"Ipertrofia 4 giorni", "Upper/lower con volume medio.", 0, 1, {0, 1, -1, 2, 3, -1, -1}, 2},
        {"Ipertrofia 5 giorni", "Monofrequenza con alto volume per avanzati.", 0, 2, {0, 1, 2, 3, 4, -1, -1}, 2},
        {"Forza 5x5", "Tre sedute sui fondamentali.", 1, 0, {0, -1, 1, -1, 2, -1, -1}, 3},
        {"Forza 4 giorni", "Progressione lineare su squat, panca e stacco.", 1, 1, {0, 1, -1, 2, 3, -1, -1}, 3},
        {"Powerlifting avanzato", "Blocco di intensificazione pre-gara.", 1, 2, {0, 1, 2, -1, 3, 4, -1}, 3},
        {"Dimagrimento 3 giorni", "Circuiti e cardio per ripartire.", 2, 0, {0, -1, 1, -1, 3, -1, -1}, 5},
        {"Dimagrimento 4 giorni", "Metabolico e forza in alternanza.", 2, 1, {0, 1, -1, 2, 3, -1, -1}, 5},
        {"Brucia grassi avanzato", "Cinque sedute ad alta densità.", 2, 2, {0, 1, 2, 3, 4, -1, -1}, 5},
        {"Tonificazione 3 giorni", "Gambe, glutei e parte superiore.", 3, 0, {0, -1, 1, -1, 3, -1, -1}, 6},
        {"Tonificazione 4 giorni", "Total body con focus sull'addome.", 3, 1, {0, 2, -1, 1, 4, -1, -1}, 6},
        {"Funzionale 3 giorni", "Kettlebell e corpo libero.", 4, 0, {0, -1, 1, -1, 3, -1, -1}, 11},
        {"Functional avanzato", "Potenza, condizionamento e core.", 4, 2, {0, 2, -1, 4, 3, 1, -1}, 11},
        {"Mobilità quotidiana", "Venti minuti al giorno di mobilità.", 5, 0, {0, 1, 2, 3, 4, -1, -1}, 8},
        {"Postura e benessere", "Due sedute per la schiena e le spalle.", 5, 1, {1, -1, -1, 2, -1, -1, -1}, 8},
        {"Preparazione calcio", "Pre-campionato: forza, rapidità e resistenza.", 6, 2, {0, -1, 3, -1, 0, 4, -1}, 10},
        {"Preparazione sci", "Otto settimane prima della stagione.", 6, 1, {2, -1, 1, -1, 2, -1, -1}, 10},
        {"Riatletizzazione ginocchio", "Dopo la fisioterapia, in accordo con il medico.", 7, 0, {0, -1, 4, -1, 0, -1, -1}, 9},
        {"Ritorno allo sport", "Ultime settimane prima del rientro in campo.", 7, 2, {4, -1, 1, -1, 2, 4, -1}, 9},
        {"Full body principianti", "Due sedute complete per le prime settimane.", 3, 0, {3, -1, -1, 0, -1, -1, -1}, 0},
    };
    return table;
}
// Split folders: name and parent index (-1 for the top level).
const QList<std::pair<const char*, int>>& splitFolderNames() {
    // Ids come from the position plus one, so "Ipertrofia" at index 2 is "sf-03" and its parent
    // index 1 means "sf-02". SplitPlan::folder uses the same indexes, so moving a row means
    // updating both tables.
    static const QList<std::pair<const char*, int>> table{
        {"Principianti", -1}, {"Massa e forza", -1}, {"Ipertrofia", 1}, {"Forza", 1},
        {"Dimagrimento e tono", -1}, {"Dimagrimento", 4}, {"Tonificazione", 4},
        {"Benessere", -1}, {"Mobilità e postura", 7}, {"Riatletizzazione", 7},
        {"Sport", -1}, {"Funzionale", 10}, {"Preparazione atletica", 10}, {"Stagione 2026", 12},
    };
    return table;
}
// clang-format on

QString workoutId(int goal, int focus, int level) { return QStringLiteral("tw-%1").arg(goal * 15 + level * 5 + focus + 1, 3, 10, QLatin1Char('0')); }

// Counts back from a fixed day, 240 days after 1 September 2025, which is 29 April 2026.
// stamp(200) gives 2025-10-11T09:30:00Z on whatever day the tests run, so the library doesn't
// depend on the clock.
QString stamp(int daysAgo) {
    return QDateTime(QDate(2025, 9, 1).addDays(240 - daysAgo), QTime(9, 30), Qt::UTC).toString(Qt::ISODate);
}

// Translates a catalogue entry into a workout block. The entry's own id moves to "exercise_id",
// because "id" names the block: the same exercise may occur twice in a workout and still needs two
// distinct block ids.
QJsonObject exerciseBlock(const QJsonObject& exercise, int sets, const QString& reps, int rest, const QString& id) {
    return {{"kind", "exercise"}, {"id", id}, {"name", exercise.value("name")}, {"muscle", exercise.value("muscle_group")},
            {"sets", sets}, {"reps", reps}, {"rest", rest}, {"exercise_id", exercise.value("id")}};
}

// Sorts the catalogue by muscle group once, so that the many picks for the library don't have to
// search the whole list again.
class ExercisePicker {
public:
    explicit ExercisePicker(const QList<QJsonObject>& catalogue) {
        // Courses share the catalogue with exercises but can't be a step in a workout, so they are
        // left out before grouping.
        for (const QJsonObject& e : catalogue)
            if (e.value("type").toString() != QLatin1String("Course")) m_byGroup[e.value("muscle_group").toString()].append(e);
    }
    // Draws with replacement, so repeated calls for a group may return the same exercise. A group
    // without exercises yields a placeholder and leaves the generator untouched, which means that
    // adding the first exercise to such a group shifts the draws that follow.
    QJsonObject pick(const QString& group, DemoRng& rng) const {
        const QList<QJsonObject> list = m_byGroup.value(group);
        return list.isEmpty() ? QJsonObject{{"id", "ex-000"}, {"name", "Esercizio"}, {"muscle_group", group}}
                              : list.at(rng.below(int(list.size())));
    }

private:
    QHash<QString, QList<QJsonObject>> m_byGroup;
};

// Builds the blocks in a fixed order: singles, then a superset, then a circuit. Draws and block
// numbers are both consumed along the way, so changing a count here alters the later exercises of
// the library too.
QJsonArray workoutBlocks(const Goal& goal, const Focus& focus, int level, const ExercisePicker& picker, DemoRng& rng,
                         const QString& workoutKey) {
    QJsonArray blocks;
    int n = 0;
    // Numbers run through the whole workout, nested items included. Items take theirs before the
    // block that holds them: an intermediate "Ipertrofia" workout has singles b1 to b5, superset
    // items b6 and b7, and the superset itself as b8.
    auto blockId = [&] { return QStringLiteral("%1-b%2").arg(workoutKey).arg(++n); };
    const int sets = goal.sets + (level == 2 ? 1 : 0);
    const QString reps = QString::fromUtf8(goal.reps);
    const int singles = 4 + level;
    for (int i = 0; i < singles; ++i) {
        // Wraps round the focus's groups. With "petto" and "tricipiti", the four beginner singles
        // alternate chest, triceps, chest, triceps; a focus with one group uses it throughout.
        const QString group = focus.groups.at(i % focus.groups.size());
        blocks.append(exerciseBlock(picker.pick(group, rng), sets, reps, goal.rest, blockId()));
    }
    if (goal.groups && level > 0) {
        QJsonArray items;
        // Starting at i + 1 puts the second group first, so two groups give a pair in reverse
        // order. With a single group the modulo brings both items back to it.
        for (int i = 0; i < 2; ++i)
            items.append(exerciseBlock(picker.pick(focus.groups.at((i + 1) % focus.groups.size()), rng), 3, QStringLiteral("12"), 0, blockId()));
        blocks.append(QJsonObject{{"kind", "superset"}, {"id", blockId()}, {"label", "Superset"}, {"sets", 3}, {"items", items}});
    }
    if (goal.circuits) {
        QJsonArray items;
        // Even positions use the focus's first group and odd ones "cardio". A beginner circuit has
        // three items (group, cardio, group) over two rounds; an advanced one has five items over
        // four rounds.
        for (int i = 0; i < 3 + level; ++i)
            items.append(exerciseBlock(picker.pick(i % 2 ? QStringLiteral("cardio") : focus.groups.first(), rng), 1,
                                       QStringLiteral("40\""), 20, blockId()));
        blocks.append(QJsonObject{{"kind", "circuit"}, {"id", blockId()}, {"label", "Circuito finale"}, {"rounds", 2 + level}, {"items", items}});
    }
    return blocks;
}

}  // namespace library_detail

// Gives names and day counts without building the library, so no catalogue is needed. The id
// format has to stay the same as in demoLibrary(), or the two would disagree about which split an
// id means.
QList<DemoSplitName> demoSplitNames() {
    QList<DemoSplitName> out;
    const QList<library_detail::SplitPlan>& plans = library_detail::splitPlans();
    for (int s = 0; s < plans.size(); ++s) {
        int days = 0;
        // The comparison adds 1 for a focus index and 0 for a rest day: {0, -1, 1, -1, 2, -1, -1}
        // counts as three days. Focus 0 is a training day, hence >= and not >.
        for (int day : plans[s].days) days += day >= 0;
        out.append({QStringLiteral("ts-%1").arg(s + 1, 2, 10, QLatin1Char('0')), QString::fromUtf8(plans[s].name),
                    QString::fromUtf8(plans[s].description), days});
    }
    return out;
}

// Derives the whole library from the tables and the catalogue. Workouts are filed while they are
// made, and their folders receive the member lists afterwards.
DemoLibrary demoLibrary(const QList<QJsonObject>& catalogue) {
    namespace d = library_detail;
    DemoLibrary lib;
    // The fixed seed makes the library repeatable for a given catalogue. Since one generator
    // serves the whole loop, an extra draw for one workout changes the ones built after it.
    DemoRng rng(20260301);
    const d::ExercisePicker picker(catalogue);

    // Workout folders: one per goal, one per level inside it, and the teams of
    // the athletic preparation one level further down.
    QHash<QString, QJsonArray> filed;  // folder id -> workout ids
    QList<QJsonObject> folders;
    auto addFolder = [&](const QString& id, const QString& name, const QJsonValue& parent) {
        folders.append(QJsonObject{{"id", id}, {"name", name}, {"parent_id", parent}});
    };
    const QList<d::Goal>& goals = d::goals();
    for (int g = 0; g < goals.size(); ++g) {
        const QString goalFolder = QStringLiteral("wf-%1").arg(QString::fromLatin1(goals[g].key));
        addFolder(goalFolder, QString::fromUtf8(goals[g].name), QJsonValue::Null);
        for (int l = 0; l < 3; ++l)
            addFolder(goalFolder + QLatin1Char('-') + QString::number(l + 1), QString::fromLatin1(d::kLevelFolders[l]), goalFolder);
    }
    // The parent is the advanced level folder of the athletic goal, created by the loop above
    // under the same id.
    addFolder(QStringLiteral("wf-atletica-3-squadra"), QStringLiteral("Sport di squadra"), QStringLiteral("wf-atletica-3"));
    addFolder(QStringLiteral("wf-clienti"), QStringLiteral("Programmi clienti"), QJsonValue::Null);
    addFolder(QStringLiteral("wf-clienti-gara"), QStringLiteral("Preparazione gara"), QStringLiteral("wf-clienti"));

    for (int g = 0; g < goals.size(); ++g) {
        const d::Goal& goal = goals[g];
        for (int l = 0; l < 3; ++l) {
            for (int f = 0; f < goal.focuses.size(); ++f) {
                const d::Focus& focus = goal.focuses[f];
                // The id is goal * 15 + level * 5 + focus + 1, padded to three digits. Goal 1,
                // level 2, focus 3 gives 15 + 10 + 3 + 1 = 29, so "tw-029", and the last workout
                // is 105 + 10 + 4 + 1 = 120.
                const QString id = d::workoutId(g, f, l);
                const QString levelFolder = QStringLiteral("wf-%1-%2").arg(QString::fromLatin1(goal.key)).arg(l + 1);
                QStringList folderIds{levelFolder};
                // Goal 6 at the advanced level with focus 0 or 4 is football or volleyball, the
                // two team sports. They are filed here in addition to their level folder, so a
                // workout can belong to two folders.
                if (g == 6 && l == 2 && (f == 0 || f == 4)) folderIds.append(QStringLiteral("wf-atletica-3-squadra"));
                if (g == 1 && l == 2) folderIds.append(QStringLiteral("wf-clienti-gara"));
                for (const QString& folder : folderIds) filed[folder].append(id);
                // An advanced workout without circuits starts from 45 + 20 = 65 minutes, one with
                // circuits from 55. This draw comes before those in workoutBlocks(), and swapping
                // them would change the generated exercises.
                const int minutes = (goal.circuits ? 35 : 45) + 10 * l + 5 * rng.below(2);
                lib.workouts.append(QJsonObject{
                    {"id", id},
                    {"title", QStringLiteral("%1 – %2 %3").arg(QString::fromUtf8(focus.title), QString::fromUtf8(goal.name),
                                                              QString::fromLatin1(d::kLevelWords[l]))},
                    {"duration", minutes},
                    {"difficulty", QString::fromLatin1(d::kLevels[l])},
                    {"exercises", d::workoutBlocks(goal, focus, l, picker, rng, id)},
                    {"folder_ids", QJsonArray::fromStringList(folderIds)},
                    {"image_url", QJsonValue::Null},
                    {"created_at", d::stamp(200 - g * 20 - l * 5 - f)},
                    {"updated_at", d::stamp(30 - g * 3 - f)},
                    {"assigned_to", QJsonArray()},
                    {"assigned_count", 0}});
            }
        }
    }
    // Has to wait until the workouts are filed. Folders that hold just subfolders, such as
    // "wf-forza", have no entry in filed and get an empty array.
    for (QJsonObject& folder : folders) folder.insert("workout_ids", filed.value(folder.value("id").toString()));
    lib.workoutFolders = folders;

    // Splits and their folders.
    const auto& folderNames = d::splitFolderNames();
    QList<QJsonArray> splitIdsOf(folderNames.size());
    const QList<d::SplitPlan>& plans = d::splitPlans();
    for (int s = 0; s < plans.size(); ++s) {
        const d::SplitPlan& plan = plans[s];
        const QString id = QStringLiteral("ts-%1").arg(s + 1, 2, 10, QLatin1Char('0'));
        QJsonObject schedule;
        int days = 0;
        // Table days count from 0 and schedule keys from "1", both starting on Monday. For "Forza
        // 4 giorni" (goal 1, level 1) Monday's focus 0 becomes "tw-021" and Wednesday's -1 becomes
        // "rest".
        for (int day = 0; day < 7; ++day) {
            const int focus = plan.days[day];
            if (focus < 0) {
                schedule.insert(QString::number(day + 1), "rest");
                continue;
            }
            ++days;
            schedule.insert(QString::number(day + 1), QJsonObject{{"workout_id", d::workoutId(plan.goal, focus, plan.level)}});
        }
        QStringList folderIds{QStringLiteral("sf-%1").arg(plan.folder + 1, 2, 10, QLatin1Char('0'))};
        splitIdsOf[plan.folder].append(id);
        // Beginner plans also appear in the top-level "Principianti" folder. The second test keeps
        // a plan whose own folder is already that one from being listed there twice.
        if (plan.level == 0 && plan.folder != 0) {
            folderIds.append(QStringLiteral("sf-01"));
            splitIdsOf[0].append(id);
        }
        if (plan.folder == 12 && plan.level == 2) {
            folderIds.append(QStringLiteral("sf-14"));
            splitIdsOf[13].append(id);
        }
        lib.splits.append(QJsonObject{{"id", id},
                                      {"name", QString::fromUtf8(plan.name)},
                                      {"description", QString::fromUtf8(plan.description)},
                                      {"days_per_week", days},
                                      {"schedule", schedule},
                                      {"difficulty", QString::fromLatin1(d::kLevels[plan.level])},
                                      {"folder_ids", QJsonArray::fromStringList(folderIds)},
                                      {"assigned_to", QJsonArray()},
                                      {"assigned_count", 0}});
    }
    // Runs after the plans so that splitIdsOf is complete. A parent of -1 turns into JSON null,
    // which marks a top-level folder just as it does for workout folders.
    for (int f = 0; f < folderNames.size(); ++f) {
        const int parent = folderNames[f].second;
        lib.splitFolders.append(QJsonObject{
            {"id", QStringLiteral("sf-%1").arg(f + 1, 2, 10, QLatin1Char('0'))},
            {"name", QString::fromUtf8(folderNames[f].first)},
            {"parent_id", parent < 0 ? QJsonValue(QJsonValue::Null) : QJsonValue(QStringLiteral("sf-%1").arg(parent + 1, 2, 10, QLatin1Char('0')))},
            {"split_ids", splitIdsOf[f]}});
    }
    return lib;
}

}  // namespace fake::trainer_demo
