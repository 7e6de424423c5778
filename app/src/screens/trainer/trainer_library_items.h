#pragma once
// What the item rows of the trainer library show: the columns of the workout
// and split tables and the cells of one workout or split, read from the maps
// of the trainer bundle ("duration", "exercises", "difficulty",
// "assigned_to", "assigned_count"; "days_per_week", "schedule").

#include "widgets/library/library_table.h"
#include "widgets/library/library_table_view.h"

#include <QJsonObject>
#include <QList>
#include <QSet>

namespace library_items {

QList<LibraryColumn> workoutColumns();
QList<LibraryColumn> splitColumns();

// "Durata", "Es.", "Assegnato a", "Livello".
QList<LibraryCellData> workoutCells(const QJsonObject& workout);
// "Giorni/sett.", "Allenamenti" (days × workouts), "Assegnato a", "Workout".
QList<LibraryCellData> splitCells(const QJsonObject& split);

// The distinct workouts a split's schedule names (a list of day maps, or a
// map of day → workout id text or day map); rest markers are not skipped.
QSet<QString> splitWorkoutIds(const QJsonObject& split);
// "days_per_week" truncated; 0 when missing, not a number or not above 0.
int splitDaysPerWeek(const QJsonObject& split);
// The level label and colour of a workout's "difficulty" (empty label: none).
QString levelLabel(const QString& difficulty);
QColor levelColor(const QString& difficulty);
// The names in "assigned_to" and the count ("assigned_count", else the names).
QStringList assignedNames(const QJsonObject& item);
int assignedCount(const QJsonObject& item);
// The number of entries of "exercises".
int exerciseCount(const QJsonObject& workout);

}  // namespace library_items
