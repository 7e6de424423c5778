#pragma once
// The client's own library "I Miei Allenamenti": their workouts (today's
// first, searchable by title) and weekly splits, with the create button, the
// card menus (today's workout, active split, edit, share, delete), the
// preview of a workout and the split editor. The workouts route shows it
// when it is given no workout.
//
// Openers other screens use:
//   openClientWorkoutBuilder(this, workout);       // edit (none: a new workout)
//   co_await openClientSplitEditor(this, c, split); // a split saved elsewhere

#include <QJsonObject>
#include <QString>
#include <optional>

#include <qcoro/qcorotask.h>

class QWidget;
namespace core {
class ProviderContainer;
}

struct WorkoutLibraryOptions {
    std::optional<QString> partnerId, partnerName, partnerPicture;
};

// The library screen (object name "WorkoutListView").
QWidget* createWorkoutLibraryView(core::ProviderContainer& container, WorkoutLibraryOptions options = {});

// Opens the client's three-step workout builder through the router holding
// `from`: "/client-workout-builder", with "?id=" and the workout map as the
// navigation's extra when editing. False when `from` lies in no router.
bool openClientWorkoutBuilder(QWidget* from, const std::optional<QJsonObject>& existing = std::nullopt);

// Reads the client's workouts afresh and opens the split editor on `split`;
// when the read fails, the toast "Piano salvato — impossibile aprire
// l'editor ora, riprova dai tuoi programmi".
QCoro::Task<void> openClientSplitEditor(QWidget* context, core::ProviderContainer& container, QJsonObject split);
