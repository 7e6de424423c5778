#pragma once
// The one dialog through which a trainer assigns a plan to a client: a
// workout for one day, or a split from a start day for 1..52 weeks. Each
// entry point (a library card's menu, the workout editor, a card dropped on
// a client row) configures it: the clients offered (or one fixed client),
// the step run before the request (the exercise-sharing question), the
// request, the success text and the caller's reload.
//
// "Assegna" with no client: "Scegli un cliente". A declined pre-request step
// leaves the dialog open and sends nothing; a failed request shows
// "Assegnazione non riuscita: {e}" and keeps the choices. On success the
// dialog closes, the success toast plays the confirmation sound in the
// window's root overlay, then onAssigned runs; the result is true.

#include "models/trainer_profile.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class OverlayHost;
class QWidget;
class TrainerService;
namespace core {
class ProviderContainer;
}

struct AssignDialogSetup {
    // Runs after "Assegna", before the request; anything but true keeps the dialog open.
    std::function<QCoro::Task<bool>(TrainerClient)> beforeAssign;
    QList<TrainerClient> clients;
    // Sends the request (start: the chosen local day; weeks: 1..52); fails with the HTTP error.
    std::function<QCoro::Task<void>(TrainerClient, QDateTime, int)> sendAssignment;
    std::function<void()> onAssigned;
    QString planName;
    std::function<QString(const TrainerClient&, const QDateTime&, int)> successText;
    QString title;
    std::optional<TrainerClient> fixedClient;
    bool isSplit = false;
    bool withWeeks = false;
};

// True when an assignment was made and the dialog closed on it.
QCoro::Task<bool> showAssignToClientDialog(QWidget* context, AssignDialogSetup setup);

// One workout record ("id", "title") for one of the clients, dated by the dialog.
QCoro::Task<bool> showAssignWorkoutDialog(QWidget* context, core::ProviderContainer* container, QList<TrainerClient> clients,
                                          std::function<void()> onAssigned, std::shared_ptr<TrainerService> service,
                                          QJsonObject workout);
// The same for clients given as rows of the trainer's bundle (unreadable rows are left out).
QCoro::Task<bool> showAssignWorkoutDialog(QWidget* context, core::ProviderContainer* container, QList<QJsonObject> clients,
                                          std::function<void()> onAssigned, std::shared_ptr<TrainerService> service,
                                          QJsonObject workout);
// The earlier form, for callers without the provider container: the same
// dialog, but with nothing to read the trainer's settings from it never asks
// the exercise-sharing question (the request carries no "share_exercises").
QCoro::Task<bool> showAssignWorkoutDialog(QWidget* context, QList<QJsonObject> clients, std::function<void()> onAssigned,
                                          std::shared_ptr<TrainerService> service, QJsonObject workout);
// One split record ("id", "name", "schedule") for the clients of the current
// trainer data; "Nessun cliente. Aggiungine prima." and false when there are none.
QCoro::Task<bool> showAssignSplitDialog(QWidget* context, core::ProviderContainer* container, QJsonObject split,
                                        std::function<void()> onAssigned);
// A library card's drag payload ({"type": "workout"|"split", "id", "title"|"name"})
// dropped on a client: the dialog with that client fixed.
QCoro::Task<bool> assignDroppedPlan(QWidget* context, core::ProviderContainer* container, TrainerClient client,
                                    QJsonObject payload, std::function<void()> onAssigned,
                                    std::shared_ptr<TrainerService> service);

// The toast of an assignment in an overlay; a success also plays "conferma".
void assignmentToastIn(OverlayHost* overlay, const QString& text, bool isError = false);
// In the root overlay of context's window; nothing when context is gone.
void assignmentToast(QWidget* context, const QString& text, bool isError = false);

// Shown dates: "05/03/2026" and, for a dropped workout's toast, "05/03".
QString assignDateText(const QDate& day);
QString assignDayMonthText(const QDate& day);
// The last day of a period of weeks from start: start + (7 × weeks − 1) days.
QDate assignPeriodEnd(const QDateTime& start, int weeks);
// "date" / "start_date" of a request: the local day as YYYY-MM-DD.
QString assignRequestDate(const QDateTime& start);
// The clients whose name contains the query (trimmed, any case); all for "".
QList<TrainerClient> clientsMatching(const QList<TrainerClient>& clients, const QString& query);
