// Plugs the library's forms, assignments, statistics and imports into the
// trainer library screen (its hooks are set once, when the program loads).

#include "screens/trainer/trainer_library_hooks.h"

#include "core/provider_container.h"
#include "providers/trainer_data_providers.h"
#include "providers/trainer_service_provider.h"
#include "screens/trainer/assign_workout_dialog.h"
#include "screens/trainer/create_split_form.h"
#include "screens/trainer/library_imports.h"
#include "screens/trainer/library_stats_panel.h"
#include "screens/trainer/split_edit_sheet.h"
#include "screens/trainer/trainer_workouts_screen.h"
#include "l10n/app_lang.h"

#include <QPointer>

namespace library_forms_hooks {

// The screen's one import controller (its batch outlives the menu).
LibraryImports* importsOf(TrainerWorkoutsScreen* screen) {
    // The controller is kept nowhere but in the screen's child list: the first call creates it,
    // later calls find it here. Only direct children are searched, so a LibraryImports nested
    // deeper would not be taken.
    if (auto* existing = screen->findChild<LibraryImports*>(QString(), Qt::FindDirectChildrenOnly)) return existing;
    auto* imports = new LibraryImports(screen->container(), screen);
    QPointer<TrainerWorkoutsScreen> view(screen);
    QObject::connect(imports, &LibraryImports::batchChanged, screen, [imports, view] {
        if (!view) return;
        // The label counts settled pictures, whatever their outcome: with 10 entries of which 3
        // are done, failed or skipped it reads "Importo 3/10". At 10 of 10, or with no batch
        // running, an empty text is passed.
        const int total = int(imports->batchEntries().size());
        const bool busy = imports->batchRunning() && imports->batchDoneCount() < total;
        view->setImportLabel(busy ? AppLang::tArgs(QStringLiteral("Importo {d}/{n}"), {{QStringLiteral("d"), imports->batchDoneCount()},
                                                                                        {QStringLiteral("n"), total}})
                                  : QString());
    });
    return imports;
}

const bool kRegistered = [] {
    TrainerLibraryHooks& hooks = trainerLibraryHooks();
    hooks.overviewPanel = [](TrainerWorkoutsScreen*, core::ProviderContainer& container) -> QWidget* {
        return new WorkoutsStatsPanel(container);
    };
    hooks.importMenu = [](TrainerWorkoutsScreen* screen, QWidget* anchor) -> QCoro::Task<void> {
        // onImportTap starts its own coroutine for the menu and returns, so awaiting this hook
        // does not wait for the menu or the import.
        importsOf(screen)->onImportTap(anchor);
        co_return;
    };
    hooks.createSplitForm = [](TrainerWorkoutsScreen* screen, QList<QJsonObject> workouts) {
        showCreateSplitForm(screen, screen->container(), std::move(workouts));
    };
    hooks.assignWorkout = [](QWidget* context, core::ProviderContainer& container, QJsonObject workout) {
        const auto data = container.read(trainerDataProvider);
        // While the trainer data has no value the dialog still opens, with an empty client list.
        QList<TrainerClient> clients = data.hasValue() ? data.value().clients : QList<TrainerClient>();
        core::ProviderContainer* c = &container;
        // The callback runs after this hook has returned and holds a bare pointer, so the
        // container must outlive the dialog.
        std::function<void()> reload = [c] { c->invalidate(trainerDataProvider); };
        showAssignWorkoutDialog(context, c, std::move(clients), reload, container.read(trainerServiceProvider), std::move(workout));
    };
    hooks.assignSplit = [](QWidget* context, core::ProviderContainer& container, QJsonObject split) {
        core::ProviderContainer* c = &container;
        std::function<void()> reload = [c] { c->invalidate(trainerDataProvider); };
        showAssignSplitDialog(context, c, std::move(split), reload);
    };
    hooks.editSplit = [](QWidget* context, core::ProviderContainer& container, QJsonObject split) {
        core::ProviderContainer* c = &container;
        // Saving a split drops the cached folders as well as the trainer data; the two assignment
        // hooks above drop the trainer data alone.
        std::function<void()> saved = [c] {
            c->invalidate(trainerDataProvider);
            c->invalidate(splitFoldersProvider);
        };
        showSplitEditSheet(context, std::move(split), container.read(trainerServiceProvider), saved);
    };
    return true;
}();

}  // namespace library_forms_hooks
