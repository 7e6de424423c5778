#pragma once
// The client's workout builder: a full page of three steps (name, focus,
// cover, level and duration; the exercises chosen from the catalogue; their
// sets, groups, alternatives and notes) with the step dots, the close
// button and the "Indietro" / "Avanti" bar. The primary button checks each
// step (an empty title, no exercise: it shakes) and on the last step saves:
// a new workout is created, a given one updated under its id; a workout the
// trainer locked turns the save into a change request. After a save the
// client's lists are fetched again and the page closes.
//
// Openers push it with pushClientWorkoutBuilder, or go to the route
// "/client-workout-builder" ("?id=" and the workout map as the extra); the page
// is registered as "client-workout-builder" (values "id": the workout to edit,
// empty for a new one; or "workout": the workout map itself).

#include <QJsonObject>
#include <QList>
#include <QPoint>
#include <QStringList>
#include <QWidget>
#include <optional>

#include <qcoro/qcorotask.h>

class AppActionButton;
class ClientBuilderEntriesStep;
class ClientBuilderFirstStep;
class ClientBuilderLibraryStep;
class ClientBuilderState;
class PlanCoverPicker;
class QStackedWidget;
enum class ExerciseVideoSource;
namespace core {
class ProviderContainer;
}

class ClientWorkoutBuilderPage : public QWidget {
    Q_OBJECT
public:
    ClientWorkoutBuilderPage(core::ProviderContainer& container, std::optional<QJsonObject> workout, QWidget* parent = nullptr);
    ~ClientWorkoutBuilderPage() override;

    bool isEditing() const;
    int step() const { return m_step; }
    bool isSaving() const { return m_saving; }
    int shakeCount() const { return m_shakes; }
    ClientBuilderState& state() { return *m_state; }
    AppActionButton* primaryButton() const { return m_primary; }
    AppActionButton* backButton() const { return m_back; }
    QWidget* closeButton() const { return m_close; }
    PlanCoverPicker* coverPicker() const { return m_cover; }
    QList<QWidget*> stepDots() const { return m_dots; }
    ClientBuilderFirstStep* firstStep() const { return m_first; }
    ClientBuilderLibraryStep* libraryStep() const { return m_library; }
    ClientBuilderEntriesStep* entriesStep() const { return m_entries; }

    void nextStep();
    void prevStep();
    QCoro::Task<void> save();
    QCoro::Task<void> loadLibrary();
    // Closes the page at once (unsaved changes are dropped).
    void closePage();

    // The dialog of a new exercise of one's own (from the second step).
    QCoro::Task<void> showCreateCustomExercise();
    // The entry's detail dialog, its video menu (9.122 actions).
    QCoro::Task<void> showEntryDetail(int uid);
    QCoro::Task<void> entryVideoMenu(int uid, std::optional<QPoint> at);
    // A video for the entry from the catalogue or an upload (its exercise is
    // created first when the catalogue has none of that name); the new URL.
    QCoro::Task<std::optional<QString>> applyEntryVideoSource(int uid, ExerciseVideoSource source, QString nameOverride);
    // Saves a trainer-shared exercise into the client's own; true when saved.
    QCoro::Task<bool> saveSharedGrant(QJsonObject grant);

private:
    void refresh();
    void goToStep(int step);
    void triggerWiggle();
    void finishSaved();

    core::ProviderContainer& m_container;
    ClientBuilderState* m_state;
    int m_step = 0;
    bool m_saving = false;
    int m_shakes = 0;
    QList<QWidget*> m_dots;
    QWidget* m_close = nullptr;
    PlanCoverPicker* m_cover = nullptr;
    QStackedWidget* m_pages = nullptr;
    ClientBuilderFirstStep* m_first = nullptr;
    ClientBuilderLibraryStep* m_library = nullptr;
    ClientBuilderEntriesStep* m_entries = nullptr;
    AppActionButton* m_back = nullptr;
    AppActionButton* m_primary = nullptr;
    QWidget* m_primaryHolder = nullptr;
    double m_wiggle = 0;
    class AppTween* m_wiggleTween = nullptr;
};

// Pushes the builder over the page holding `from` (zoom route; plain page
// route with plain = true, as the community card does).
// The muscle groups the custom-exercise dialog offers: the catalogue's
// distinct "muscle" texts in plain text order, else eight fixed groups.
QStringList customExerciseMuscles(const QList<QJsonObject>& library);

void pushClientWorkoutBuilder(QWidget* from, core::ProviderContainer& container, std::optional<QJsonObject> workout,
                              bool plain = false);
