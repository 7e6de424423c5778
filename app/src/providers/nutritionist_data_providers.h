#pragma once
// The nutritionist's practice data as the screens read it: the home bundle
// (name, bio, specialties, picture, clients), appointments, weekly
// availability, session rate and notes. Each provider hands one
// NutritionistService call to swrFetch under its endpoint path; the bundle
// and the appointments have a stored copy to answer first and to fall back on.
// The session reset and the nutritionist's manual refresh invalidate all five.

#include <QJsonObject>
#include <QList>
#include <chrono>
#include <memory>

#include "core/provider.h"

class NutritionistService;

inline constexpr std::chrono::milliseconds kNutritionistSlowStaleAfter{300000};

// One NutritionistService for the run, on the REST client read once (not watched).
extern const core::Provider<std::shared_ptr<NutritionistService>> nutritionistServiceProvider;

extern const core::FutureProvider<QJsonObject> nutritionistDataProvider;                  // "/api/nutritionist/data"
extern const core::FutureProvider<QList<QJsonObject>> nutritionistAppointmentsProvider;   // stored copy
extern const core::FutureProvider<QList<QJsonObject>> nutritionistAvailabilityProvider;   // 300 s
extern const core::FutureProvider<QJsonObject> nutritionistSessionRateProvider;           // 300 s
extern const core::FutureProvider<QList<QJsonObject>> nutritionistNotesProvider;          // "/api/trainer/notes"

// Registers the five with the account-change reset and the nutritionist's
// manual refresh, and the bundle with the user-name change. Runs when the
// program loads; calling it again adds nothing twice.
void registerNutritionistDataProviders();
