#pragma once
// The signed-in client's data as the screens read it: the home bundle,
// workouts, diet, progress, appointments, people, invitations, notifications
// and conversations. Each cached provider hands one ClientService call to
// swrFetch under its endpoint path (disk copy first in a run, then the
// network; the disk copy again when the network fails). The two unread
// counters live in providers/unread_counters.h.
//
// Every provider here is invalidated by the account-change reset except
// savedDietsProvider, which swrFetch refreshes itself when another user
// signs in (so it survives a gym switch of the same user).

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <chrono>

#include "core/provider.h"
#include "models/client_profile.h"

inline constexpr std::chrono::milliseconds kSlowListStaleAfter{300000};
inline constexpr std::chrono::milliseconds kGymInvitesStaleAfter{60000};
inline constexpr std::chrono::milliseconds kSavedDietsStaleAfter{120000};

// Cached (a disk copy may answer first).
extern const core::FutureProvider<ClientProfile> clientDataProvider;    // "/api/client/data"
extern const core::FutureProvider<QJsonObject> clientWorkoutsProvider;  // "/api/client/workouts"
extern const core::FutureProvider<QJsonObject> leaderboardProvider;     // "/api/leaderboard/data"
extern const core::FutureProvider<QJsonArray> appointmentsProvider;     // "/api/client/appointments"
extern const core::FutureProvider<QJsonArray> notificationsProvider;    // "/api/notifications"
// The "days" of GET "/api/client/schedule/upcoming" (7 days, the home's week
// panel, the week schedule and the workout library); 120 s staleness.
extern const core::FutureProvider<QList<QJsonObject>> homeWeekScheduleProvider;
extern const core::FutureProvider<QJsonArray> conversationsProvider;    // groups included
extern const core::FutureProvider<QJsonArray> friendsProvider;          // 300 s
extern const core::FutureProvider<QJsonArray> gymMembersProvider;       // the active gym's, 300 s
extern const core::FutureProvider<QJsonObject> physiquePhotosProvider;  // 300 s

// Never stored by the response cache: the first read waits for the network.
extern const core::FutureProvider<QJsonObject> weeklyMealPlanProvider;             // 300 s
extern const core::FutureProvider<QList<QJsonObject>> incomingGymInvitesProvider;  // 60 s
extern const core::FutureProvider<QList<QJsonObject>> savedDietsProvider;          // 120 s
// By day, "YYYY-MM-DD" (the text goes into the path unchanged).
extern const core::FutureProviderFamily<QJsonObject, QString> dietLogForDateProvider;
// By period word ("month", …), sent as the "period" query parameter.
extern const core::FutureProviderFamily<QJsonObject, QString> weightHistoryProvider;

// The pinned showcase of the community ({"gym", "posts"}) by gym id: the
// empty id asks for the member's own gym and is cached under its endpoint
// path (stale after 300 s); a named gym is a plain fetch (its replies are
// never stored) that holds itself for 300 s when it has a gym or posts.
// A member nobody watches or holds is dropped.
extern const core::FutureProviderFamily<QJsonObject, QString> pinnedShowcaseProvider;

// The exercises others shared with the client: a plain fetch, no disk copy
// and no staleness rules; it changes only when invalidated.
extern const core::FutureProvider<QList<QJsonObject>> sharedExercisesProvider;

// The cache key of a family member.
QString dietLogForDateKey(const QString& date);
QString weightHistoryKey(const QString& period);

// Registers the client's providers with the account-change reset and, for the
// client role, with the manual refresh and the user-name change. Runs when
// the program loads; calling it again adds nothing twice.
void registerClientDataProviders();
