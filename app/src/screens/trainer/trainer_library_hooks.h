#pragma once
// Where the pieces around the trainer library plug into its screen. Each
// piece sets its entry once when the program loads (a static registration in
// its own source, like the page registry); an entry nobody set leaves the
// screen's least form: no import entries but the backup, no "Split" entry
// in the create menu, the plain client list in the overview column, the
// simple assignment dialog for workouts.
//
// Drags out of the library carry a JSON map under kLibraryDragMime
// (widgets/library/library_favourites.h):
//   workout  {"type": "workout", "id", "title", "fromFolderId"}
//   split    {"type": "split", "id", "name", "fromFolderId"}
//   folder   {"type": "folder", "id", "parentId", "folderIds", "workoutIds"}
// A client row that takes a dropped workout or split reads "type" and "id"
// (LibraryTableView::payloadOf reads the map of a drop).

#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>

#include <qcoro/qcorotask.h>

class QWidget;
class TrainerWorkoutsScreen;
namespace core {
class ProviderContainer;
}

struct TrainerLibraryHooks {
    // The overview column's content (statistics, activity, client rows).
    std::function<QWidget*(TrainerWorkoutsScreen* screen, core::ProviderContainer& container)> overviewPanel;
    // The import menu under anchor (the header's or the mobile tab's import button).
    std::function<QCoro::Task<void>(TrainerWorkoutsScreen* screen, QWidget* anchor)> importMenu;
    // The create-split form with the trainer's workouts.
    std::function<void(TrainerWorkoutsScreen* screen, QList<QJsonObject> workouts)> createSplitForm;
    // Assigning a workout (for a date) or a split (for some weeks) to a client.
    std::function<void(QWidget* context, core::ProviderContainer& container, QJsonObject workout)> assignWorkout;
    std::function<void(QWidget* context, core::ProviderContainer& container, QJsonObject split)> assignSplit;
    // The split edit sheet.
    std::function<void(QWidget* context, core::ProviderContainer& container, QJsonObject split)> editSplit;
};

TrainerLibraryHooks& trainerLibraryHooks();
