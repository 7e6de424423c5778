#pragma once
// "Assegna workout": the trainer picks one of the clients and a date, and
// the workout is assigned through the service; onAssigned runs after each
// assignment. Completes when the dialog closes.

#include <QJsonObject>
#include <QList>
#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

class QWidget;
class TrainerService;

QCoro::Task<void> showAssignWorkoutDialog(QWidget* context, QList<QJsonObject> clients, std::function<void()> onAssigned,
                                          std::shared_ptr<TrainerService> service, QJsonObject workout);
