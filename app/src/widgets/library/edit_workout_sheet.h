#pragma once
// The quick editor a trainer opens from a workout's menu in the compact
// library: title, duration, difficulty and the flat list of exercises with
// sets, repetitions and rest (remove only; the builder adds and reorders).
// "SALVA" sends the whole workout back with TrainerService::updateWorkout.

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class TrainerService;

namespace edit_workout {

// One entry of the workout's "exercises". A plain exercise is edited; a
// superset or circuit (a "kind" other than "exercise") is shown as one row
// and saved back exactly as it came, members included.
struct EditExercise {
    QString exerciseId;
    QString name;
    QString muscle;  // shown only, never saved
    int sets = 3;
    int reps = 10;
    int rest = 60;
    // A stored value that is not a whole number (a repetition range such as
    // "8-12") is kept as it was until the trainer types a number over it.
    std::optional<QJsonValue> rawSets, rawReps, rawRest;
    std::optional<QJsonObject> group;  // a block kept as it came

    static EditExercise fromMap(const QJsonObject& map);
    // The five keys {"exercise_id","name","sets","reps","rest"}; a block as it came.
    QJsonObject toMap() const;
    // The number shown in a field ("8-12" while a range is kept).
    QString shownSets() const;
    QString shownReps() const;
    QString shownRest() const;
};

// The difficulty picker's entries: the three known levels, and the raw
// value as a fourth entry when it is another non-empty text.
QList<QPair<QString, QString>> difficultyEntries(const QString& current);

}  // namespace edit_workout

// The sheet's body (built by showEditWorkoutSheet; exposed for tests and the screenshot harness).
class EditWorkoutSheet : public QWidget {
    Q_OBJECT
public:
    EditWorkoutSheet(QJsonObject workout, std::shared_ptr<TrainerService> service, std::function<void()> onSaved,
                     QWidget* parent = nullptr);
    ~EditWorkoutSheet() override;

    const QList<edit_workout::EditExercise>& exercises() const { return m_exercises; }
    QString difficulty() const { return m_difficulty; }
    // The body "SALVA" would send now.
    QJsonObject body() const;
    void removeExercise(int index);
    QCoro::Task<void> save();

private:
    void rebuildList();

    QJsonObject m_workout;
    std::shared_ptr<TrainerService> m_service;
    std::function<void()> m_onSaved;
    QList<edit_workout::EditExercise> m_exercises;
    QString m_difficulty;
    class QLineEdit* m_title = nullptr;
    class QLineEdit* m_duration = nullptr;
    class QLabel* m_heading = nullptr;
    class QVBoxLayout* m_list = nullptr;
    bool m_saving = false;
};

// Opens the sheet over the window holding `context`; `onSaved` (the
// library's refresh) runs after a successful save, before the sheet closes.
QCoro::Task<void> showEditWorkoutSheet(QWidget* context, QJsonObject workout, std::shared_ptr<TrainerService> service,
                                       std::function<void()> onSaved);
