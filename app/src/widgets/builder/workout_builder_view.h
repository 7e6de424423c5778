#pragma once
// The workout builder: the right-hand panel of the workout editor window.
// Header with the block and exercise counts, the editing area that is also
// the main drop zone (title, duration and difficulty fields, the standalone
// exercise cards, the superset and circuit blocks), the bar adding blocks
// and the footer with "Annulla", "Assegna" and "Salva". Every edit is an
// operation of WorkoutBuilderModel followed by a redraw; nothing reaches the
// backend before a save.

#include "models/workout_builder.h"
#include "widgets/builder/builder_exercise_card.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
class AppActionButton;
class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;
class BuilderDropTarget;
struct TrainerClient;

class WorkoutBuilder : public QWidget {
    Q_OBJECT
public:
    // After a save with "Assegna": the page stack the window was opened on,
    // the trainer's clients (as cached) and the saved workout.
    using AssignFn = std::function<QCoro::Task<void>(QWidget* pageStack, QList<QJsonObject> clients, QJsonObject workout)>;

    WorkoutBuilder(core::ProviderContainer& container, std::optional<QJsonObject> workout, std::function<void()> onClose,
                   QWidget* parent = nullptr);

    WorkoutBuilderModel& model() { return m_model; }
    void setAssign(AssignFn assign) { m_assign = std::move(assign); }
    void setVideoFlow(BuilderExerciseCard::VideoFlow flow) { m_videoFlow = std::move(flow); }

    // Redraws the blocks from the model (deferred past a running drag).
    void redraw();
    QCoro::Task<void> saveWorkout(bool assign = false);

    bool isSaving() const { return m_saving; }
    bool dropHover() const { return m_dropHover; }
    // The editing area's accent tint while a drag is over it (0..1, fading over 200 ms).
    double dropTint() const;
    QLineEdit* titleField() const { return m_title; }
    QLineEdit* durationField() const { return m_duration; }
    AppActionButton* saveButton() const { return m_save; }
    AppActionButton* assignButton() const { return m_assignButton; }
    QLabel* summary() const { return m_summary; }
    QLabel* hint() const { return m_hint; }
    QWidget* dropArea() const;
    QWidget* blocks() const { return m_blocks; }
    QList<BuilderExerciseCard*> cards() const;

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    QWidget* buildHeader();
    QWidget* buildFields();
    QWidget* buildBlockBar();
    QWidget* buildFooter();
    void rebuildBlocks();
    void refreshChrome();
    BuilderExerciseCard* makeCard(const BuilderExercise& e, const GroupRef& group, std::optional<QString> letter,
                                  std::optional<QColor> color);
    void edit(const std::function<void()>& op);

    core::ProviderContainer& m_container;
    std::function<void()> m_onClose;
    AssignFn m_assign;
    BuilderExerciseCard::VideoFlow m_videoFlow;
    WorkoutBuilderModel m_model;
    bool m_saving = false;
    bool m_dropHover = false;
    QLabel* m_heading = nullptr;
    QLabel* m_summary = nullptr;
    QLabel* m_hint = nullptr;
    QLineEdit* m_title = nullptr;
    QLineEdit* m_duration = nullptr;
    QList<QWidget*> m_difficultyPills;
    QScrollArea* m_scroll = nullptr;
    BuilderDropTarget* m_area = nullptr;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_contentColumn = nullptr;
    QWidget* m_blocks = nullptr;
    QHash<QString, bool> m_foldShown;  // how each group was last drawn (folded or not)
    AppActionButton* m_cancel = nullptr;
    QLabel* m_saveHint = nullptr;  // why "Salva" rests: the title is missing
    AppActionButton* m_assignButton = nullptr;
    AppActionButton* m_save = nullptr;
};
