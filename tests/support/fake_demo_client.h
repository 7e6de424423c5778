#pragma once
// The one record of the demo gym's member Giulia Rossi (demo.client): every
// view of her that the demo backend answers, hers and her professionals',
// reads its facts from here, so that her home, her trainer's dashboard and
// the desk's record tell the same story.

#include <QString>

namespace fake::demo_client {

inline const QString kId = QStringLiteral("3f6c1d2a-8b4e-4c7a-9e21-5a0d7b9c1e01");
inline constexpr double kWeightKg = 63.4;  // today's weigh-in
inline constexpr double kGoalKg = 60.0;
inline constexpr int kHeightCm = 168;
inline constexpr int kStreakDays = 12;
inline const QString kBirthDate = QStringLiteral("1994-05-17");

// Her weigh-in of that many days ago (a year ago 68.8 kg, today kWeightKg).
double weightOn(int daysAgo);

}  // namespace fake::demo_client
