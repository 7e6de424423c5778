/*
 * Turns the loosely typed JSON maps of workouts and splits into table columns and cells.
 * workoutCells() and splitCells() gather their values through the small readers here, which fall
 * back to zero or an empty list when a field is missing or of the wrong type. Cells carry no
 * column name, so each cell list must keep the order of its column list. Nothing is cached: each
 * call reads the map again.
 */
#include "screens/trainer/trainer_library_items.h"

#include "config/client_colors.h"
#include "core/json.h"
#include "l10n/app_lang.h"

#include <QJsonArray>

#include <cmath>

namespace library_items {

namespace {
using L = QLatin1StringView;
}

// The last number is the table width from which the column is shown; 0 sets no such limit.
// Changing the order here means changing workoutCells() too.
QList<LibraryColumn> workoutColumns() {
    return {LibraryColumn{AppLang::t(QStringLiteral("Durata")), 80, Qt::AlignRight, 700},
            LibraryColumn{AppLang::t(QStringLiteral("Es.")), 56, Qt::AlignRight, 0},
            LibraryColumn{AppLang::t(QStringLiteral("Assegnato a")), 180, Qt::AlignLeft, 700},
            LibraryColumn{AppLang::t(QStringLiteral("Livello")), 110, Qt::AlignLeft, 0}};
}

QList<LibraryColumn> splitColumns() {
    return {LibraryColumn{AppLang::t(QStringLiteral("Giorni/sett.")), 96, Qt::AlignRight, 700},
            // Shown where the table has room: a narrow one keeps the plan's name.
            LibraryColumn{AppLang::t(QStringLiteral("Allenamenti")), 96, Qt::AlignRight, 480},
            LibraryColumn{AppLang::t(QStringLiteral("Assegnato a")), 180, Qt::AlignLeft, 700},
            LibraryColumn{QStringLiteral("Workout"), 80, Qt::AlignRight, 0}};
}

QString levelLabel(const QString& difficulty) {
    if (difficulty == QLatin1String("beginner")) return AppLang::t(QStringLiteral("Principiante"));
    if (difficulty == QLatin1String("intermediate")) return AppLang::t(QStringLiteral("Intermedio"));
    if (difficulty == QLatin1String("advanced")) return AppLang::t(QStringLiteral("Avanzato"));
    // An unknown level is shown as it was stored, and levelColor() gives it the neutral colour.
    return difficulty;
}

QColor levelColor(const QString& difficulty) {
    if (difficulty == QLatin1String("beginner")) return QColor(0x22, 0xC5, 0x5E);
    if (difficulty == QLatin1String("intermediate")) return QColor(0xFA, 0xCC, 0x15);
    if (difficulty == QLatin1String("advanced")) return QColor(0xEF, 0x44, 0x44);
    // Neutral text colour for an unknown or empty level: black at 60% (153 of 255) on the light
    // theme, otherwise white at about 55% (140 of 255).
    return ClientColors::isLight() ? QColor(0, 0, 0, 153) : QColor(0xFF, 0xFF, 0xFF, 0x8C);
}

QStringList assignedNames(const QJsonObject& item) {
    QStringList names;
    for (const QJsonValue& v : item.value(L("assigned_to")).toArray()) names.append(json::textOf(v));
    return names;
}

int assignedCount(const QJsonObject& item) {
    const QJsonValue count = item.value(L("assigned_count"));
    // A numeric count wins over the list, so it may differ from the number of names. It is bounded
    // before the conversion to int, which would be undefined for a huge double.
    if (count.isDouble()) return int(json::clampToInt64(count.toDouble(), 0, 1000000));
    return int(item.value(L("assigned_to")).toArray().size());
}

int exerciseCount(const QJsonObject& workout) { return int(workout.value(L("exercises")).toArray().size()); }

// Missing values become empty cells: a workout with no exercises shows a blank rather than "0",
// and "min" is added only to a duration that exists.
QList<LibraryCellData> workoutCells(const QJsonObject& w) {
    const QString duration = json::textOf(w.value(L("duration")));
    const int exercises = exerciseCount(w);
    const QString difficulty = json::textOf(w.value(L("difficulty")));
    return {LibraryCellData::ofText(duration.isEmpty() ? QString() : duration + QStringLiteral(" min")),
            LibraryCellData::ofText(exercises > 0 ? QString::number(exercises) : QString()),
            LibraryCellData::ofAssigned(assignedNames(w), assignedCount(w)),
            LibraryCellData::ofLevel(difficulty.isEmpty() ? QString() : levelLabel(difficulty), levelColor(difficulty))};
}

// A set, so a workout planned on two days counts once.
QSet<QString> splitWorkoutIds(const QJsonObject& split) {
    QSet<QString> ids;
    const QJsonValue schedule = split.value(L("schedule"));
    auto fromMap = [&ids](const QJsonObject& day) {
        const QJsonValue id = day.value(L("workout_id"));
        if (!id.isNull() && !id.isUndefined()) ids.insert(json::textOf(id));
    };
    if (schedule.isArray()) {
        // In a list only day maps are read; a bare text entry is skipped, unlike in the map form
        // below.
        for (const QJsonValue& day : schedule.toArray())
            if (day.isObject()) fromMap(day.toObject());
    } else if (schedule.isObject()) {
        const QJsonObject map = schedule.toObject();
        for (auto it = map.begin(); it != map.end(); ++it) {
            // A map value may be the id itself or a day map holding it; empty text names no
            // workout and is passed over.
            if (it->isString() && !it->toString().isEmpty()) ids.insert(it->toString());
            else if (it->isObject()) fromMap(it->toObject());
        }
    }
    return ids;
}

int splitDaysPerWeek(const QJsonObject& split) {
    const QJsonValue days = split.value(L("days_per_week"));
    if (!days.isDouble()) return 0;
    // Truncation comes before the range test: 3.9 gives 3, while 0.5 becomes 0 and counts as
    // missing. The upper bound keeps the int conversion and the later multiplication in range.
    const double d = std::trunc(days.toDouble());
    return d > 0 && d < 1000 ? int(d) : 0;
}

QList<LibraryCellData> splitCells(const QJsonObject& s) {
    const int days = splitDaysPerWeek(s);
    const int workouts = int(splitWorkoutIds(s).size());
    return {LibraryCellData::ofText(days > 0 ? QString::number(days) : QString()),
            LibraryCellData::ofText(days > 0 ? QString::number(days * 4) : QString()),
            LibraryCellData::ofAssigned(assignedNames(s), assignedCount(s)),
            LibraryCellData::ofText(workouts > 0 ? QString::number(workouts) : QString())};
}

}  // namespace library_items
