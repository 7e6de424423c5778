/*
 * Brings free-form muscle names, Italian or English, down to a fixed set of group keys, and gives
 * each key a sort position and a label. canonicalMuscle looks names up in an alias table built on
 * first use; its result is what muscleGroupRank and muscleGroupLabel work on.
 */
#include "utils/muscle_groups.h"

#include <QHash>

namespace {

const QHash<QString, QString>& muscleAliases() {
    static const QHash<QString, QString> table = [] {
        const QList<std::pair<const char*, QStringList>> groups = {
            {"petto", {"petto", "chest", "pecs", "pettorali", "pectorals", "pettorale"}},
            {"schiena", {"schiena", "back", "dorso", "dorsali", "lats", "lat", "lombari", "lower back"}},
            {"spalle", {"spalle", "spalla", "shoulders", "shoulder", "delts", "deltoidi"}},
            {"bicipiti", {"bicipiti", "bicipite", "biceps", "bicep"}},
            {"tricipiti", {"tricipiti", "tricipite", "triceps", "tricep"}},
            {"avambracci", {"avambracci", "avambraccio", "forearms", "forearm"}},
            {"trapezi", {"trapezi", "trapezio", "traps"}},
            {"addominali", {"addominali", "addome", "abs", "abdominals", "core", "obliqui"}},
            {"gambe", {"gambe", "gamba", "legs", "leg", "quadricipiti", "quads", "quadriceps"}},
            {"glutei", {"glutei", "gluteo", "glutes", "glute", "abduttori"}},
            {"femorali", {"femorali", "hamstrings", "hamstring"}},
            {"adduttori", {"adduttori", "adductors"}},
            {"polpacci", {"polpacci", "polpaccio", "calves", "calf"}},
            {"collo", {"collo", "neck"}},
            {"full-body", {"full-body", "full body", "fullbody", "total body", "corpo intero"}},
            {"cardio", {"cardio", "cardo"}},
        };
        QHash<QString, QString> out;
        for (const auto& [canonical, keys] : groups) {
            // Turns the lists around into alias to group. An alias entered under two groups would
            // belong to the later one.
            for (const QString& key : keys) out.insert(key, QString::fromLatin1(canonical));
        }
        return out;
    }();
    return table;
}

}  // namespace

const QStringList& canonicalMuscleGroups() {
    // The order is the sort order, since muscleGroupRank returns the index in this list.
    static const QStringList groups = {"petto",   "schiena",   "spalle",   "bicipiti",   "tricipiti", "avambracci",
                                       "trapezi", "addominali", "gambe",   "glutei",     "femorali",  "adduttori",
                                       "polpacci", "collo",     "full-body", "cardio",   "altro"};
    return groups;
}

QString canonicalMuscle(const std::optional<QString>& name) {
    QString key = name.value_or(QString()).trimmed().toLower();
    // "Lower_Back" becomes "lower back" and is found under "schiena".
    key.replace(QLatin1Char('_'), QLatin1Char(' '));
    // No name stays empty, apart from an unknown name, which becomes "altro".
    if (key.isEmpty()) return QString(QLatin1String(""));
    const auto& aliases = muscleAliases();
    auto it = aliases.constFind(key);
    if (it == aliases.constEnd()) {
        // Hyphens are replaced only on a second try, because "full-body" is itself an alias;
        // "total-body" is found this way as "total body".
        key.replace(QLatin1Char('-'), QLatin1Char(' '));
        it = aliases.constFind(key);
    }
    return it == aliases.constEnd() ? QStringLiteral("altro") : it.value();
}

int muscleGroupRank(const QString& group) {
    const int index = int(canonicalMuscleGroups().indexOf(group));
    // 17 is the length of the list, one past "altro" at 16, so unknown groups sort last; it has to
    // grow with the list.
    return index < 0 ? 17 : index;
}

QString muscleGroupLabel(const QString& group) {
    // An empty text has no first character to raise below.
    if (group.isEmpty()) return group;
    QString out = group;
    out.replace(QLatin1Char('-'), QLatin1Char(' '));
    out[0] = out[0].toUpper();
    return out;
}
