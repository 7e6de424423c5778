#pragma once
// "Crea Split": a name, an optional description and the workout of each
// of the seven days (or rest), sent with POST /api/trainer/splits; right
// after, the trainer is offered to file the new split into folders of the
// split library (nothing is asked when there are no split folders).
//
// Also the folder choice used by that step: the folders of one library as
// an indented tree with a tick per folder.

#include <QJsonObject>
#include <QList>
#include <QStringList>
#include <optional>

#include <qcoro/qcorotask.h>

class QWidget;
namespace core {
class ProviderContainer;
}

// Opens the form over screen with the trainer's workouts ("id", "title");
// completes when the form (and its folder step) are over.
QCoro::Task<void> showCreateSplitForm(QWidget* screen, core::ProviderContainer& container, QList<QJsonObject> workouts);

// The body of the create request: the name and description as typed, 7 days, the week.
QJsonObject createSplitBody(const QString& name, const QString& description, const QJsonObject& schedule);

// Folders ("id", "name", "parent_id") as a tree with ticks; the ticked ids
// in tree order, or none when dismissed.
QCoro::Task<std::optional<QStringList>> pickFoldersSheet(QWidget* context, QList<QJsonObject> folders, QStringList preselected,
                                                        QString question);
// The folders in tree order (parents before children, siblings by name) with their depth.
QList<QPair<QJsonObject, int>> foldersInTreeOrder(const QList<QJsonObject>& folders);
