#pragma once
// Before a trainer assigns workouts to a client: may the client save the
// trainer's own exercises used in them into his exercise list? The trainer's
// settings decide (sharing off: nothing to add; sharing without asking: yes),
// otherwise a dialog asks, with "Non chiedere più" to stop asking.
//
//   const std::optional<QJsonObject> extras = co_await exerciseShareExtras(this, &container, name, ids);
//   if (!extras) co_return;                 // the trainer cancelled: no assignment
//   QJsonObject body = assignment;
//   for (auto it = extras->begin(); it != extras->end(); ++it) body.insert(it.key(), it.value());

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}

// How long the trainer's profile and library may take before the assignment goes ahead without extras.
inline constexpr int kExerciseShareReadTimeoutMs = 8000;

// {} (nothing to add), {"share_exercises": true|false}, or none when the trainer cancelled.
// Without a container the answer is {}.
QCoro::Task<std::optional<QJsonObject>> exerciseShareExtras(QWidget* view, core::ProviderContainer* container,
                                                            QString clientName, QStringList workoutIds);

// The names of the trainer's own exercises used in the given workouts, once each, in order of appearance.
QStringList personalExerciseNamesIn(const QList<QJsonObject>& library, const QStringList& workoutIds,
                                    const QList<QJsonObject>& workouts);
// A split's distinct workout ids in order of first appearance.
QStringList workoutIdsOfSplit(const QJsonObject& split);
// The dialog's opening sentence for the names (at least one) and the client.
QString exerciseShareSentence(const QStringList& names, const QString& clientName);

// True (share), false (do not share) or none (cancelled). `onDontAskChanged`
// hears each change of "Non chiedere più".
QCoro::Task<std::optional<bool>> showExerciseShareDialog(QWidget* view, const QString& clientName, const QStringList& names,
                                                         std::function<void(bool)> onDontAskChanged);
