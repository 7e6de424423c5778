#pragma once
// Sharing one of the client's own workouts or splits from the library (and
// the diet from the diet page):
// plans holding exercises a trainer shared for personal use only are
// refused first ("Solo per uso personale"); then the share sheet publishes
// the plan to the community, shares a workout's link, or exports the plan as
// PDF, image or text.

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

class QWidget;
namespace core {
class ProviderContainer;
}

QCoro::Task<void> shareWorkout(QWidget* context, core::ProviderContainer& container, QJsonObject workout);
QCoro::Task<void> shareSplit(QWidget* context, core::ProviderContainer& container, QJsonObject split);
// The user's diet summary to the community, with a caption (no link, no export).
QCoro::Task<void> shareDiet(QWidget* context, core::ProviderContainer& container);

// True when sharing must stop: some exercise of the workouts is for personal
// use only (the dialog has told the user which). A catalogue that cannot be
// read lets the plans be shared.
QCoro::Task<bool> blockedForPersonalUse(QWidget* context, core::ProviderContainer& container, QList<QJsonObject> workouts);

// The name a share uses (post caption, image card, file name): the
// workout's "title" or the split's "name" trimmed; "Workout" or "Split" when
// the plan has none (a blank one stays blank).
QString planShareTitle(const QJsonObject& plan, bool split);

// The texts and the image card's inputs.
QString workoutShareText(const QJsonObject& workout);
// days: the split's seven {"label", "workout"} records.
QString splitShareText(const QJsonObject& split, const QList<QJsonObject>& days);
QStringList workoutChips(const QJsonObject& workout);
QStringList workoutLines(const QJsonObject& workout);
QStringList splitChips(const QJsonObject& split);
QStringList splitLines(const QList<QJsonObject>& days);
