#include "utils/trainer_split_schedule.h"

#include "core/json.h"

#include <QHash>
#include <QJsonArray>

namespace {

QString workoutIdOf(const QJsonValue& value) {
    if (value.isObject()) {
        const QJsonObject o = value.toObject();
        return json::textOf(o.contains(QLatin1String("workout_id")) ? o.value(QLatin1String("workout_id")) : o.value(QLatin1String("id")));
    }
    if (value.isNull() || value.isUndefined()) return {};
    const QString id = json::textOf(value);
    return id == QLatin1String("rest") ? QString() : id;
}

}  // namespace

std::optional<int> splitDayOfKey(const QString& key) {
    static const QHash<QString, int> names{
        {QStringLiteral("monday"), 1},    {QString::fromUtf8("lunedì"), 1},    {QStringLiteral("lunedi"), 1},
        {QStringLiteral("tuesday"), 2},   {QString::fromUtf8("martedì"), 2},   {QStringLiteral("martedi"), 2},
        {QStringLiteral("wednesday"), 3}, {QString::fromUtf8("mercoledì"), 3}, {QStringLiteral("mercoledi"), 3},
        {QStringLiteral("thursday"), 4},  {QString::fromUtf8("giovedì"), 4},   {QStringLiteral("giovedi"), 4},
        {QStringLiteral("friday"), 5},    {QString::fromUtf8("venerdì"), 5},   {QStringLiteral("venerdi"), 5},
        {QStringLiteral("saturday"), 6},  {QStringLiteral("sabato"), 6},
        {QStringLiteral("sunday"), 7},    {QStringLiteral("domenica"), 7},
    };
    const QString k = key.trimmed().toLower();
    bool ok = false;
    const int n = k.toInt(&ok);
    if (ok) return n;
    const auto it = names.constFind(k);
    if (it == names.constEnd()) return std::nullopt;
    return it.value();
}

SplitWeek readSplitWeek(const QJsonValue& schedule) {
    SplitWeek week;
    if (schedule.isObject()) {
        const QJsonObject days = schedule.toObject();
        for (auto it = days.begin(); it != days.end(); ++it)
            if (const auto day = splitDayOfKey(it.key())) week.insert(*day, workoutIdOf(it.value()));
    } else if (schedule.isArray()) {
        for (const QJsonValue& entry : schedule.toArray()) {
            if (!entry.isObject()) continue;
            const QJsonObject o = entry.toObject();
            if (const auto day = splitDayOfKey(json::textOf(o.value(QLatin1String("day")))))
                week.insert(*day, workoutIdOf(o.value(QLatin1String("workout_id"))));
        }
    }
    return week;
}

QJsonObject writeSplitWeek(const SplitWeek& week) {
    QJsonObject out;
    for (int day = 1; day <= 7; ++day) {
        const QString id = week.value(day);
        out.insert(QString::number(day), id.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(id));
    }
    return out;
}

std::optional<QString> splitDayTitle(const QList<QJsonObject>& workouts, const QString& workoutId) {
    if (workoutId.isEmpty()) return std::nullopt;
    for (const QJsonObject& w : workouts) {
        if (json::textOf(w.value(QLatin1String("id"))) != workoutId) continue;
        const QString title = json::textOf(w.value(QLatin1String("title")));
        return title.isEmpty() ? workoutId : title;
    }
    return workoutId;
}
