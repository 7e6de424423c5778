#pragma once
// The professional's workout screen ("/trainer/workouts"). The builder half
// lives here: the exercise catalogue column with its create action, the
// workout editor window it opens for a new or a listed workout, and the
// creation forms. Its library half (folders, table, splits) is a later
// part's; until then the library is one plain list of the trainer's
// workouts, a click opening the editor.

#include <QJsonObject>
#include <QList>
#include <QWidget>

namespace core {
class ProviderContainer;
}
class DraggableExerciseList;
class QLabel;
class QListView;
class QStandardItemModel;

class TrainerWorkoutsScreen : public QWidget {
    Q_OBJECT
public:
    explicit TrainerWorkoutsScreen(core::ProviderContainer& container, QWidget* parent = nullptr);

    void openWorkoutWindow(const std::optional<QJsonObject>& workout);
    DraggableExerciseList* catalogue() const { return m_catalogue; }
    QListView* workoutList() const { return m_list; }

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    core::ProviderContainer& m_container;
    QString m_search;
    QWidget* m_column = nullptr;
    DraggableExerciseList* m_catalogue = nullptr;
    QLabel* m_exerciseCount = nullptr;
    QLabel* m_workoutCount = nullptr;
    QWidget* m_libraryHeader = nullptr;
    QListView* m_list = nullptr;
    QStandardItemModel* m_model = nullptr;
    QList<QJsonObject> m_workouts;
};
