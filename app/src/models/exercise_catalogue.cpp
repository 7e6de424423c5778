/*
 * Prepares a list of exercises once so that searching and filtering by muscle are cheap
 * afterwards. The constructor stores lower-cased names and canonical muscle groups in lists
 * parallel to the exercises, plus the indexes of those that may be shown. shown() then walks only
 * these indexes and returns positions in the full list, in their original order.
 */
#include "models/exercise_catalogue.h"

#include "core/json.h"
#include "utils/muscle_groups.h"

#include <QSet>
#include <algorithm>

namespace {
using L = QLatin1StringView;
}

ExerciseCatalogue::ExerciseCatalogue(QList<QJsonObject> exercises) : m_all(std::move(exercises)) {
    m_lowerNames.reserve(m_all.size());
    m_canonical.reserve(m_all.size());
    QSet<QString> groups;
    for (int i = 0; i < m_all.size(); ++i) {
        const QJsonObject& e = m_all.at(i);
        const QString muscle = muscleTextOf(e);
        m_lowerNames.append(searchName(e));
        const QString group = muscle.isEmpty() ? QString() : canonicalMuscle(muscle);
        // Appended before the skip below, because shown() uses one index for all the parallel
        // lists.
        m_canonical.append(group);
        if (!isBodybuilding(muscle)) continue;
        m_base.append(i);
        if (!group.isEmpty()) groups.insert(group);
    }
    m_groups = QStringList(groups.cbegin(), groups.cend());
    // A set has no dependable order, so groups are sorted by rank, then by name for equal ranks.
    std::sort(m_groups.begin(), m_groups.end(), [](const QString& a, const QString& b) {
        const int ra = muscleGroupRank(a), rb = muscleGroupRank(b);
        return ra != rb ? ra < rb : a < b;
    });
}

bool ExerciseCatalogue::isBodybuilding(const QString& muscle) {
    static const QSet<QString> other{"pilates",  "yoga",     "warmup",    "warm-up",    "warm up",  "cooldown",
                                     "cool-down", "cool down", "meditation", "breathwork", "recovery"};
    const QString m = muscle.trimmed().toLower();
    // A missing muscle still counts as bodybuilding; "Yoga " does not.
    return m.isEmpty() || !other.contains(m);
}

QString ExerciseCatalogue::muscleTextOf(const QJsonObject& exercise) {
    // A null "muscle" falls back to "muscle_group", an empty text does not.
    if (exercise.contains(L("muscle")) && !exercise.value(L("muscle")).isNull())
        return json::textOf(exercise.value(L("muscle")));
    return json::textOf(exercise.value(L("muscle_group")));
}

QString ExerciseCatalogue::searchName(const QJsonObject& exercise) {
    return json::textOf(exercise.value(L("name"))).toLower();
}

int ExerciseCatalogue::visibleCount(const QList<QJsonObject>& exercises) {
    int n = 0;
    for (const QJsonObject& e : exercises)
        if (isBodybuilding(muscleTextOf(e))) ++n;
    return n;
}

// Both filters must match, and an empty one lets everything through. The muscle is compared
// exactly, so it must be a canonical group.
QList<int> ExerciseCatalogue::shown(const QString& search, const QString& muscleFilter) const {
    const QString needle = search.toLower();
    QList<int> out;
    out.reserve(m_base.size());
    for (int i : m_base) {
        if (!muscleFilter.isEmpty() && m_canonical.at(i) != muscleFilter) continue;
        if (!needle.isEmpty() && !m_lowerNames.at(i).contains(needle)) continue;
        out.append(i);
    }
    return out;
}
