#pragma once
// A client asks the trainer to change a locked workout: which exercises,
// why for each, and a free note. The client's workout builder opens it when
// the backend refuses a save with "trainer_locked".

#include <QHash>
#include <QJsonArray>
#include <QList>
#include <QSet>
#include <QString>

#include <exception>
#include <optional>

#include <qcoro/qcorotask.h>

class QWidget;
namespace core {
class ProviderContainer;
}

struct PlanChangeExercise {
    QString name;
    std::optional<QString> exerciseId;
};

// One item per chosen position, in list order: "exercise_name", "exercise_id"
// (only when known) and the trimmed "reason" ("" when none).
QJsonArray buildPlanChangeItems(const QList<PlanChangeExercise>& exercises, const QSet<int>& chosen,
                                const QHash<int, QString>& reasons);

// True only for a 403 whose body's "detail" (or text body) starts with "trainer_locked".
bool isTrainerLockedError(std::exception_ptr error);

// The dialog; true when a request was sent (then "Richiesta inviata al trainer" was shown).
QCoro::Task<bool> showPlanChangeRequestSheet(QWidget* context, core::ProviderContainer& ref,
                                             QList<PlanChangeExercise> exercises, QString planTitle, QString workoutId);
