#pragma once
// A realistic export of the gym-management program Evolution Fit, as a
// gym's front office would hand it to a trainer: three training cards of
// different goals and levels with seven sessions in all, Italian names,
// notes with accents and an escaped ampersand, and a comment the program
// writes at the top.

#include <QByteArray>

namespace testsupport {

QByteArray evolutionExportSample();
// The numbers the sample holds.
inline constexpr int kSampleCards = 3;
inline constexpr int kSampleSessions = 7;
inline constexpr int kSampleExercises = 37;

}  // namespace testsupport
