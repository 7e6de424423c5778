#pragma once
// The gym owner's data as the console reads it: four role bundles (dashboard,
// CRM, facilities, settings), the shift planner's data and a few lists.
//
// - The bundles hand one OwnerService call to swrFetch under their endpoint
//   path, for the role "owner" only: another role never reaches the network
//   (a stored copy, else the "blocked" error of swrFetch). The response
//   cache keeps them per account and gym.
// - The settings bundle carries the gym's turnstile device key. The response
//   cache never stores it; the key of the last fetch of this account and gym
//   is kept in memory (for the run, dropped on every account change) and put
//   back into a stored copy answered later in the run. A stored copy read
//   before any fetch of the run has no key.
// - The shift providers fetch directly (no stored copy) and rebuild after
//   300 s on resume or wake; every range once shown stays cached for the run.
// - The single lists fetch directly and change only when invalidated.
//
// The account-change reset invalidates every provider here (the families as
// a whole); the owner's manual refresh invalidates the four bundles.

#include <QJsonObject>
#include <QList>
#include <QString>
#include <chrono>

#include "core/provider.h"
#include "models/date_range.h"

inline constexpr std::chrono::milliseconds kOwnerShiftsStaleAfter{300000};

// Cached for the role "owner" (a stored copy may answer first).
extern const core::FutureProvider<QJsonObject> ownerDashboardBundleProvider;   // "/api/owner/dashboard-bundle"
// The CRM's bundle (a row per member) is auto-disposing: the CRM page follows
// it while shown, and nothing reads it ahead.
extern const core::FutureProvider<QJsonObject> ownerCrmBundleProvider;         // "/api/owner/crm/bundle"
extern const core::FutureProvider<QJsonObject> ownerFacilitiesBundleProvider;  // "/api/owner/facilities-bundle"
extern const core::FutureProvider<QJsonObject> ownerSettingsBundleProvider;    // "/api/owner/settings-bundle"
// After "Rigenera chiave": the turnstile device key this run puts back into a
// stored settings copy (which never holds it) becomes the new one, so a later
// reload that fails shows the key that works, never the dead one.
void rememberOwnerDeviceKey(core::ProviderContainer& container, const QString& key);

// The shift planner: auto-disposing, held alive by their staleness rule.
// By the first and last day shown; equal ranges share one member and request.
extern const core::FutureProviderFamily<QJsonObject, DateTimeRange> ownerShiftsBundleProvider;
extern const core::FutureProvider<QJsonObject> ownerShiftRequestsProvider;  // the pending requests

// Plain fetches.
extern const core::FutureProvider<QJsonObject> ownerDataProvider;
extern const core::FutureProvider<QString> ownerGymCodeProvider;  // empty when the gym has none
extern const core::FutureProvider<QList<QJsonObject>> ownerPendingTrainersProvider;
extern const core::FutureProvider<QList<QJsonObject>> ownerApprovedTrainersProvider;
extern const core::FutureProvider<QList<QJsonObject>> ownerSubscriptionPlansProvider;  // inactive plans included
extern const core::FutureProvider<QList<QJsonObject>> ownerOffersProvider;
extern const core::FutureProvider<QList<QJsonObject>> ownerActivityTypesProvider;

// Registers the owner's providers with the account-change reset and, for the
// owner role, the four bundles with the manual refresh. Runs when the program
// loads; calling it again adds nothing twice.
void registerOwnerDataProviders();
