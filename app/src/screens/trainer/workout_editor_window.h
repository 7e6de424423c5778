#pragma once
// The workout editor window: the exercise catalogue as a collapsible left
// column (its search text kept while hidden) beside the workout builder.
// The trainer drags exercises from the column into the builder. Opened in
// the settings window with a workout of the library or none; it gives no
// value back (a save invalidates the trainer's data).

#include <QJsonObject>
#include <QWidget>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
class DraggableExerciseList;
class QLabel;
class WorkoutBuilder;

class WorkoutEditorWindow : public QWidget {
    Q_OBJECT
public:
    WorkoutEditorWindow(core::ProviderContainer& container, std::optional<QJsonObject> workout, QWidget* parent = nullptr);

    void setColumnOpen(bool open);
    bool columnOpen() const { return m_open; }
    QString searchText() const { return m_search; }
    WorkoutBuilder* builder() const { return m_builder; }
    DraggableExerciseList* catalogue() const { return m_list; }
    QLabel* countLabel() const { return m_count; }
    QWidget* rail() const { return m_rail; }
    QWidget* column() const { return m_column; }

private:
    void rebuildColumn();
    void close();

    core::ProviderContainer& m_container;
    QList<QJsonObject> m_exercises;
    QString m_search;
    bool m_open = true;
    QWidget* m_column = nullptr;
    QWidget* m_rail = nullptr;
    QWidget* m_divider = nullptr;
    DraggableExerciseList* m_list = nullptr;
    QLabel* m_count = nullptr;
    WorkoutBuilder* m_builder = nullptr;
};

// Opens the editor in the settings window over context's window; completes when it closes.
QCoro::Task<void> openWorkoutWindow(QWidget* context, core::ProviderContainer& container, std::optional<QJsonObject> workout);
