#include "models/client_plans.h"

#include "core/json.h"
#include "models/workout_blocks.h"
#include "utils/calendar_names.h"

#include <algorithm>
#include <initializer_list>

namespace client_plans {

namespace {

bool containsAny(const QString& text, std::initializer_list<const char*> words) {
    for (const char* w : words)
        if (text.contains(QLatin1String(w))) return true;
    return false;
}

// A day value as a reference: a map gives its "workout_id", else its "id".
QString referenceOf(const QJsonValue& value) {
    if (value.isObject()) {
        const QJsonObject m = value.toObject();
        const QJsonValue id = m.contains(QLatin1String("workout_id")) && !m.value(QLatin1String("workout_id")).isNull()
                                  ? m.value(QLatin1String("workout_id"))
                                  : m.value(QLatin1String("id"));
        return idText(id);
    }
    return idText(value);
}

const QJsonObject* workoutById(const QList<QJsonObject>& workouts, const QString& id) {
    for (const QJsonObject& w : workouts)
        if (idText(w.value(QLatin1String("id"))) == id) return &w;
    return nullptr;
}

}  // namespace

QString idText(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::String: return value.toString();
    case QJsonValue::Double: {
        // A whole number qint64 keeps as digits; anything past it (2^63 and
        // more, or not finite) in its shortest exact form.
        const double d = value.toDouble();
        if (const std::optional<qint64> n = json::roundedInt64(d); n && double(*n) == d) return QString::number(*n);
        return QString::number(d, 'g', 17);
    }
    case QJsonValue::Bool: return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default: return {};
    }
}

QList<QJsonObject> mapsOf(const QJsonValue& list) {
    QList<QJsonObject> out;
    if (!list.isArray()) return out;
    for (const QJsonValue& v : list.toArray())
        if (v.isObject()) out.append(v.toObject());
    return out;
}

QList<QJsonObject> libraryWorkouts(const QJsonObject& bundle) { return mapsOf(bundle.value(QLatin1String("workouts"))); }
QList<QJsonObject> librarySplits(const QJsonObject& bundle) { return mapsOf(bundle.value(QLatin1String("splits"))); }

bool isTodayWorkout(const QJsonObject& bundle, const QJsonObject& workout) {
    const QJsonValue today = bundle.value(QLatin1String("today_workout_id"));
    if (today.isUndefined() || today.isNull()) return false;
    return workout.value(QLatin1String("id")) == today;
}

QString searchQuery(const QString& fieldText) { return fieldText.trimmed().toLower(); }

bool matchesSearch(const QJsonObject& workout, const QString& query) {
    if (query.isEmpty()) return true;
    return workout.value(QLatin1String("title")).toString().toLower().contains(query);
}

QList<QJsonObject> shownWorkouts(const QJsonObject& bundle, const QString& query) {
    QList<QJsonObject> all = libraryWorkouts(bundle);
    std::stable_partition(all.begin(), all.end(), [&](const QJsonObject& w) { return isTodayWorkout(bundle, w); });
    QList<QJsonObject> out;
    for (const QJsonObject& w : all)
        if (matchesSearch(w, query)) out.append(w);
    return out;
}

QString durationText(const QJsonValue& duration) {
    const QString text = idText(duration);
    if (text.isEmpty()) return QStringLiteral("— min");
    if (text.contains(QLatin1String("min"))) return text;
    return text + QStringLiteral(" min");
}

std::optional<QString> durationPill(const QJsonValue& duration) {
    const QString text = idText(duration).trimmed();
    if (text.isEmpty()) return std::nullopt;
    if (text.contains(QLatin1String("min"))) return text;
    return text + QStringLiteral(" min");
}

QString shareDuration(const QJsonValue& duration) {
    const QString text = idText(duration).trimmed();
    if (text.isEmpty()) return text;
    const bool digits = std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    return digits ? text + QStringLiteral(" min") : text;
}

PlanTone difficultyTone(const QString& difficulty) {
    const QString d = difficulty.toLower();
    if (containsAny(d, {"principiante", "easy", "facile"})) return PlanTone::success;
    if (containsAny(d, {"elite", "avanzato", "expert"})) return PlanTone::accent;
    if (containsAny(d, {"intermedio", "medio"})) return PlanTone::accent;
    return PlanTone::neutral;
}

PlanTone titleTone(const QString& title) {
    const QString t = title.toLower();
    if (containsAny(t, {"gamb", "leg", "quadricip", "glute"})) return PlanTone::accent;
    if (containsAny(t, {"petto", "chest"})) return PlanTone::accent;
    if (containsAny(t, {"schiena", "dorso", "back", "lat"})) return PlanTone::success;
    if (containsAny(t, {"spalle", "shoulder", "deltoid"})) return PlanTone::accent;
    if (containsAny(t, {"bicip", "tricip", "braccia", "arm"})) return PlanTone::accent;
    if (containsAny(t, {"core", "addom", "abs"})) return PlanTone::accent;
    if (containsAny(t, {"cardio", "hiit"})) return PlanTone::danger;
    return PlanTone::accent;
}

bool scheduleIsOneBased(const QJsonObject& schedule) {
    return schedule.contains(QLatin1String("7")) && !schedule.contains(QLatin1String("0"));
}

QStringList dayReferences(const QJsonObject& split) {
    const QJsonObject schedule = split.value(QLatin1String("schedule")).toObject();
    const int base = scheduleIsOneBased(schedule) ? 1 : 0;
    QStringList out;
    for (int day = 0; day < 7; ++day) out << referenceOf(schedule.value(QString::number(day + base)));
    return out;
}

bool isTrainingReference(const QString& reference) {
    return !reference.isEmpty() && reference != QLatin1String("rest") && reference != QLatin1String("null");
}

int trainingDayCount(const QJsonObject& split) {
    const QStringList refs = dayReferences(split);
    return int(std::count_if(refs.begin(), refs.end(), isTrainingReference));
}

QString splitTypeLabel(const QJsonObject& split, const QList<QJsonObject>& workouts) {
    QStringList titles;
    for (const QString& ref : dayReferences(split)) {
        if (!isTrainingReference(ref)) continue;
        const QJsonObject* w = workoutById(workouts, ref);
        const QString title = w ? w->value(QLatin1String("title")).toString().toLower() : QString();
        if (!title.isEmpty()) titles << title;
    }
    auto any = [&](std::initializer_list<const char*> words) {
        return std::any_of(titles.begin(), titles.end(), [&](const QString& t) { return containsAny(t, words); });
    };
    if (any({"push"})) return QStringLiteral("Push/Pull/Legs");
    if (any({"full"})) return QStringLiteral("Full Body");
    if (any({"upper", "lower"})) return QStringLiteral("Upper/Lower");
    return QStringLiteral("Custom");
}

QStringList weekdayNames(bool english) {
    return calendar_names::weekdays(english, calendar_names::Form::full, calendar_names::Case::capitalised);
}

QStringList weekdayShortNames(bool english) {
    return calendar_names::weekdays(english, calendar_names::Form::abbreviated, calendar_names::Case::capitalised);
}

QList<QJsonObject> splitDays(const QJsonObject& split, const QList<QJsonObject>& workouts, bool english) {
    const QStringList names = weekdayNames(english);
    const QStringList refs = dayReferences(split);
    QList<QJsonObject> out;
    for (int day = 0; day < 7; ++day) {
        const QJsonObject* w = isTrainingReference(refs.at(day)) ? workoutById(workouts, refs.at(day)) : nullptr;
        out.append(QJsonObject{{QStringLiteral("label"), names.at(day)},
                               {QStringLiteral("workout"), w ? QJsonValue(*w) : QJsonValue(QJsonValue::Null)}});
    }
    return out;
}

QList<QJsonObject> splitWorkouts(const QJsonObject& split, const QList<QJsonObject>& workouts) {
    QList<QJsonObject> out;
    for (const QJsonObject& day : splitDays(split, workouts, false)) {
        const QJsonValue w = day.value(QLatin1String("workout"));
        if (w.isObject()) out.append(w.toObject());
    }
    return out;
}

QList<std::optional<QString>> editorDays(const QJsonObject& split, const QSet<QString>& offered) {
    const QJsonObject schedule = split.value(QLatin1String("schedule")).toObject();
    const int base = scheduleIsOneBased(schedule) ? 1 : 0;
    QList<std::optional<QString>> out;
    for (int day = 0; day < 7; ++day) {
        QJsonValue v = schedule.value(QString::number(day + base));
        if (v.isObject()) v = v.toObject().value(QLatin1String("workout_id"));
        const QString id = idText(v);
        out.append(!id.isEmpty() && offered.contains(id) ? std::optional<QString>(id) : std::nullopt);
    }
    return out;
}

QJsonObject writtenSchedule(const QList<std::optional<QString>>& days) {
    QJsonObject out;
    for (int day = 0; day < days.size() && day < 7; ++day)
        if (days.at(day)) out.insert(QString::number(day), *days.at(day));
    return out;
}

QList<QJsonObject> flattenWorkoutExercises(const QJsonValue& exercises) {
    QList<QJsonObject> out;
    for (const QJsonObject& m : mapsOf(exercises)) {
        const QJsonValue items = m.value(QLatin1String("items"));
        if (items.isArray() && !items.toArray().isEmpty()) {
            out.append(mapsOf(items));
        } else {
            out.append(m);
        }
    }
    return out;
}

QList<QJsonObject> normalizeExercises(const QJsonValue& exercises) {
    if (!exercises.isArray() || exercises.toArray().isEmpty()) return {};
    return flattenExercisesJson(exercises.toArray());
}

QSet<QString> catalogueIdsOf(const QList<QJsonObject>& workouts) {
    QSet<QString> ids;
    for (const QJsonObject& w : workouts)
        for (const QJsonObject& e : flattenWorkoutExercises(w.value(QLatin1String("exercises")))) {
            const QString id = idText(e.value(QLatin1String("exercise_id")));
            if (!id.isEmpty()) ids.insert(id);
        }
    return ids;
}

QStringList personalUseNames(const QList<QJsonObject>& catalogue, const QSet<QString>& ids) {
    QStringList names;
    for (const QJsonObject& e : catalogue) {
        if (e.value(QLatin1String("personal_use_only")).toBool() && ids.contains(idText(e.value(QLatin1String("id")))))
            names << idText(e.value(QLatin1String("name")));
    }
    return names;
}

}  // namespace client_plans
