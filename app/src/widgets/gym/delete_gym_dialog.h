#pragma once
// The confirmation before a gym identity is deleted: what the deletion does
// (from the backend's preview counts), a warning, and — when clients or
// active subscriptions are involved — the gym's name to type before
// "Elimina" turns on.
//
//   const bool go = co_await showDeleteGymDialog(this, name, preview);

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

class QWidget;

namespace delete_gym {

// A count of the preview or result: a number truncated to an integer; absent, null or another type: 0.
int countOf(const QJsonObject& object, const char* key);
// The dotted lines of the dialog, in order.
QStringList previewLines(const QJsonObject& preview);
// The red warning under them.
QString warningLine(const QJsonObject& preview);
// Clients or active subscriptions: the name must be typed.
bool needsTyping(const QJsonObject& preview);
// The typed text matches the name, both trimmed and in lower case.
bool typedOk(const QString& typed, const QString& gymName);
// "Palestra eliminata (2 clienti scollegati, 1 staff rimossi). Sei in Movara Milano."
QString resultToast(const QJsonObject& result, bool switched, const QString& mainGymName);

}  // namespace delete_gym

// True only when closed with "Elimina"; any other way of closing gives false.
QCoro::Task<bool> showDeleteGymDialog(QWidget* context, QString gymName, QJsonObject preview);
