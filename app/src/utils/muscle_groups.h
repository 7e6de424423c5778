#pragma once
// One vocabulary for the muscle groups of exercises, whatever form they
// arrive in (Italian or English, singular or plural, with "_" or "-").

#include <QString>
#include <QStringList>
#include <optional>

// The canonical groups in display order.
const QStringList& canonicalMuscleGroups();

// The canonical group of a name: "" for an empty name, "altro" when unknown.
QString canonicalMuscle(const std::optional<QString>& name);
// The position of a canonical group (0..16), 17 for anything else.
int muscleGroupRank(const QString& group);
// The display form: "-" becomes a space and the first letter upper case.
QString muscleGroupLabel(const QString& group);
