#pragma once
// The creation forms of the professional's workout screen: "Crea Esercizio"
// (a custom exercise with its type, cardio duration and an optional video
// link or uploaded file; its detail sheet opens afterwards) and the quick
// "Crea Workout" sheet (an empty workout in the library).

#include <QJsonObject>
#include <QString>

namespace core {
class ProviderContainer;
}
class QWidget;

// The body of POST "/api/exercises": cardio minutes (20 when not a number)
// limited to 1..600 become "default_duration" seconds; the trimmed link is
// sent only without a picked file.
QJsonObject createExerciseBody(const QString& name, const QString& muscle, const QString& type, const QString& minutesText,
                               const QString& link, bool filePicked);

void showCreateExerciseModal(QWidget* view, core::ProviderContainer& container);
void showCreateWorkoutModal(QWidget* view, core::ProviderContainer& container);
