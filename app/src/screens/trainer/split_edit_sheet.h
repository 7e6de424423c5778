#pragma once
// "Modifica Split": the trainer edits one split of the library — name,
// description and the workout of each of the seven days (or rest) — and
// saves it with PUT /api/trainer/splits/<id>. The trainer's workouts are
// loaded when the dialog opens; without them the days keep their stored
// ids and the save sends them unchanged.

#include "utils/trainer_split_schedule.h"

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

class AppActionButton;
class LibraryDayPickerField;
class LibraryInputField;
class OverlayRoute;
class QStackedWidget;
class TrainerService;

class SplitEditSheet : public QWidget {
    Q_OBJECT
public:
    SplitEditSheet(QJsonObject split, std::shared_ptr<TrainerService> service, std::function<void()> onSaved,
                   QWidget* parent = nullptr);

    LibraryInputField* nameField() const { return m_name; }
    LibraryInputField* descriptionField() const { return m_description; }
    LibraryDayPickerField* dayField(int day) const { return m_days.value(day - 1); }
    AppActionButton* saveButton() const { return m_save; }
    AppActionButton* cancelButton() const { return m_cancel; }
    bool isLoading() const { return m_loading; }
    bool isSaving() const { return m_saving; }
    const SplitWeek& week() const { return m_week; }
    const QList<QJsonObject>& workouts() const { return m_workouts; }
    // The body the save sends now.
    QJsonObject saveBody() const;

    void save();
    void pickDay(int day);

private:
    QCoro::Task<void> loadWorkouts();
    QCoro::Task<void> runSave();
    QCoro::Task<void> runPick(int day);
    void refreshDays();
    void refreshActions();

    QJsonObject m_split;
    std::shared_ptr<TrainerService> m_service;
    std::function<void()> m_onSaved;
    SplitWeek m_week;
    QList<QJsonObject> m_workouts;
    bool m_loading = true;
    bool m_saving = false;
    LibraryInputField* m_name;
    LibraryInputField* m_description;
    QStackedWidget* m_dayStack;
    QList<LibraryDayPickerField*> m_days;
    AppActionButton* m_cancel;
    AppActionButton* m_save;
};

// Opens the dialog over context; completes when it closes.
QCoro::Task<void> showSplitEditSheet(QWidget* context, QJsonObject split, std::shared_ptr<TrainerService> service,
                                     std::function<void()> onSaved);
