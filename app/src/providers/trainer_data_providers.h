#pragma once
// The signed-in trainer's data as the screens read it: the home bundle, the
// weekly overview, the workout and split library with its folders, the
// exercise library, courses, appointment requests and the courses calendar.
// Each cached provider hands one TrainerService call to swrFetch under its
// endpoint path (disk copy first in a run where the response cache keeps
// one, then the network; the disk copy again when the network fails), with
// the default staleness of 30 s.
//
// The account-change reset invalidates all of them (the courses calendar
// family included); the trainer's manual refresh invalidates the cached ones
// except the course exercises, and a user-name change the home bundle.

#include <QJsonObject>
#include <QList>

#include "core/provider.h"
#include "models/date_range.h"
#include "models/trainer_profile.h"

// Kept on disk by the response cache.
extern const core::FutureProvider<TrainerProfile> trainerDataProvider;                         // "/api/trainer/data"
extern const core::FutureProvider<QJsonObject> trainerWeeklyOverviewProvider;                  // "/api/trainer/weekly-overview"
extern const core::FutureProvider<QList<QJsonObject>> trainerWorkoutsProvider;                 // "/api/trainer/workouts"
extern const core::FutureProvider<QList<QJsonObject>> trainerSplitsProvider;                   // "/api/trainer/splits"
extern const core::FutureProvider<QList<QJsonObject>> trainerExercisesProvider;                // "/api/trainer/exercises"
extern const core::FutureProvider<QList<QJsonObject>> trainerCoursesProvider;                  // "/api/trainer/courses"
extern const core::FutureProvider<QList<QJsonObject>> trainerPendingAppointmentsProvider;      // requests to answer
extern const core::FutureProvider<QList<QJsonObject>> trainerUnpaidAppointmentsProvider;

// Never stored: without a network the first read of a run fails.
extern const core::FutureProvider<QList<QJsonObject>> workoutFoldersProvider;   // "/api/trainer/workout-folders"
extern const core::FutureProvider<QList<QJsonObject>> splitFoldersProvider;     // "/api/trainer/split-folders"
extern const core::FutureProvider<QJsonObject> trainerWorkoutsOverviewProvider; // "/api/trainer/workouts-overview"
// Only the exercises of type "Course" ("/api/exercises").
extern const core::FutureProvider<QList<QJsonObject>> courseExercisesProvider;

// The courses and lessons of a date range (the service sends the two dates).
// Auto-disposing, but each build holds itself for 300 s: a range read again
// within that time is answered without a request; once the hold is released
// it goes as soon as nothing watches it. No disk copy, no staleness rules.
inline constexpr qint64 kCorsiBundleHoldMs = 300000;
extern const core::FutureProviderFamily<QJsonObject, DateTimeRange> trainerCorsiBundleProvider;

// Registers the trainer's providers with the account-change reset and, for
// the trainer role, with the manual refresh and the user-name change. Runs
// when the program loads; calling it again adds nothing twice.
void registerTrainerDataProviders();
