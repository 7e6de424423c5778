/*
 * Defines the client's data providers and registers them with the account reset and the refresh
 * registry. Most bodies hand swrFetch a cache key, a fetch callback that owns the ClientService, a
 * parser for the stored copy and, where given, a staleness limit. The named showcase, the shared
 * exercises and the week schedule await the service directly through ref.guard instead.
 * Registration runs while the program loads, when providers of other files may not exist yet, so
 * it handles their addresses only.
 */
#include "providers/client_data_providers.h"

#include <QJsonArray>
#include <QJsonValue>

#include "config/api_config.h"
#include "core/clock.h"
#include "core/json.h"
#include "providers/account_reset.h"
#include "providers/client_service_provider.h"
#include "providers/refresh_providers.h"
#include "providers/stored_copies.h"

#include <any>
#include <memory>
#include "providers/swr.h"
#include "providers/unread_counters.h"
#include "services/client_service.h"
#include "services/persistent_cache.h"

// File-local helpers, named so that they cannot meet another file's in a unity build.
namespace client_data_detail {

// --- parses of a stored copy (a rejected copy counts as absent) ----------------

using stored_copy::storedList;
using stored_copy::storedObject;
using stored_copy::storedObjects;

// Goes through storedObject first, so a body has to pass as an object before the model reads it.
// Used both for the provider's stored copy and for the entry reader registered below, so the two
// agree on what counts as a readable profile.
ClientProfile storedProfile(const QJsonValue& raw) { return ClientProfile::fromJson(storedObject(raw)); }

std::shared_ptr<ClientService> clientService(const core::Ref& ref) { return ref.read(clientServiceProvider); }

// --- family bodies (swrFetch copies what it keeps) ---

constexpr qint64 kShowcaseHoldMs = 300 * 1000;

// A plain function that returns swrFetch's task, so its reference parameters may be gone when the
// fetch runs: the callback therefore captures the service and the date by value. The key is built
// from the same date, which gives each day its own cached copy.
QCoro::Task<QJsonObject> dietLogForDateBody(const core::Ref& ref, const QString& date) {
    const auto service = clientService(ref);
    return swrFetch(
        ref, dietLogForDateKey(date), [service, date] { return service->getDietLogForDate(date); }, storedObject,
        swrStaleAfter(kSwrDefaultStaleAfter));
}

// The key carries the period, so "month" and another period never share a cached reply. The
// history may stay 300 s before it is stale.
QCoro::Task<QJsonObject> weightHistoryBody(const core::Ref& ref, const QString& period) {
    const auto service = clientService(ref);
    return swrFetch(
        ref, weightHistoryKey(period), [service, period] { return service->getWeightHistory(period); }, storedObject,
        swrStaleAfter(kSlowListStaleAfter));
}

// A named gym's showcase holds itself for 300 s once it has anything to show.
QCoro::Task<QJsonObject> namedShowcaseBody(core::Ref ref, QString gymId) {
    // This body is a coroutine that suspends, which is why it takes ref and gymId by value:
    // references to the caller's arguments could dangle after the first co_await.
    const auto service = clientService(ref);
    const std::optional<QString> gym = gymId;
    // A failed fetch throws here, before any hold is taken, so an error is not kept alive for 300
    // s.
    QJsonObject reply = co_await ref.guard(service->getPinnedShowcase(gym));
    // Either part is enough to count as content: a reply with a gym object and no posts is not
    // empty. A missing or malformed "posts" reads as an empty array.
    const bool empty = !reply.value(QLatin1StringView("gym")).isObject() &&
                       reply.value(QLatin1StringView("posts")).toArray().isEmpty();
    if (!empty) {
        // The family is autoDispose, so without this link a member would be dropped as soon as its
        // last watcher left. An empty reply takes no link, and the next visit asks the server
        // again.
        const core::KeepAliveLink hold = ref.keepAlive();
        // The timer's callback keeps its own copy of the link and closes it after 300 * 1000 =
        // 300000 ms. From then on only watchers keep the member.
        ref.clock().singleShot(kShowcaseHoldMs, ref.context(), [hold] { hold.close(); });
    }
    co_return reply;
}

// The gym id chooses the path: a named gym goes to the uncached coroutine above, the empty id
// through swrFetch under a fixed key with the same 300 s as its staleness limit.
QCoro::Task<QJsonObject> pinnedShowcaseBody(const core::Ref& ref, const QString& gymId) {
    const auto service = clientService(ref);
    if (!gymId.isEmpty()) return namedShowcaseBody(ref, gymId);
    return swrFetch(
        ref, QStringLiteral("/api/community/pinned"), [service] { return service->getPinnedShowcase(); }, storedObject,
        swrStaleAfter(std::chrono::milliseconds(kShowcaseHoldMs)));
}

}  // namespace client_data_detail

QString dietLogForDateKey(const QString& date) { return ApiConfig::dietLogForDate(date); }

// The period is appended as given: "month" gives "/api/client/weight-history?period=month". The
// key must stay in step with the request the service makes, or the stored copy will not be found
// under it.
QString weightHistoryKey(const QString& period) {
    return QStringLiteral("/api/client/weight-history?period=") + period;
}

// The pattern of the cached providers below: the callback captures the shared service, so a later
// fetch still has it; the path is the cache key; and the parser has to return the provider's own
// value type. With no staleness argument, swrFetch's default applies.
const core::FutureProvider<ClientProfile> clientDataProvider(
    [](core::Ref& ref) {
        const auto service = client_data_detail::clientService(ref);
        return swrFetch(
            ref, QStringLiteral("/api/client/data"), [service] { return service->getClientData(); },
            client_data_detail::storedProfile);
    },
    {.name = "clientDataProvider"});

const core::FutureProvider<QJsonObject> clientWorkoutsProvider(
    [](core::Ref& ref) {
        const auto service = client_data_detail::clientService(ref);
        return swrFetch(
            ref, QStringLiteral("/api/client/workouts"), [service] { return service->getClientWorkouts(); },
            client_data_detail::storedObject);
    },
    {.name = "clientWorkoutsProvider"});

const core::FutureProvider<QJsonObject> leaderboardProvider(
    [](core::Ref& ref) {
        const auto service = client_data_detail::clientService(ref);
        return swrFetch(
            ref, QStringLiteral("/api/leaderboard/data"), [service] { return service->getLeaderboardData(); },
            client_data_detail::storedObject);
    },
    {.name = "leaderboardProvider"});

const core::FutureProvider<QJsonArray> appointmentsProvider(
    [](core::Ref& ref) {
        const auto service = client_data_detail::clientService(ref);
        return swrFetch(
            ref, QStringLiteral("/api/client/appointments"), [service] { return service->getAppointments(); },
            client_data_detail::storedList);
    },
    {.name = "appointmentsProvider"});

const core::FutureProvider<QJsonArray> notificationsProvider(
    [](core::Ref& ref) {
        const auto service = client_data_detail::clientService(ref);
        return swrFetch(
            ref, QStringLiteral("/api/notifications"), [service] { return service->getNotifications(); },
            client_data_detail::storedList);
    },
    {.name = "notificationsProvider"});

// Asks with groups; the response cache stores the list only for that query,
// so the copy under the bare path always holds the groups too.
const core::FutureProvider<QJsonArray> conversationsProvider(
    [](core::Ref& ref) {
        const auto service = client_data_detail::clientService(ref);
        return swrFetch(
            ref, QStringLiteral("/api/messages/conversations"), [service] { return service->getConversations(true); },
            client_data_detail::storedList);
    },
    {.name = "conversationsProvider"});

// Here the last argument replaces swrFetch's default: the list may be 300 s old before it counts
// as stale. The gym members, physique photos and weekly plan below use the same limit.
const core::FutureProvider<QJsonArray> friendsProvider(
    [](core::Ref& ref) {
        const auto service = client_data_detail::clientService(ref);
        return swrFetch(
            ref, QStringLiteral("/api/friends"), [service] { return service->getFriends(); },
            client_data_detail::storedList, swrStaleAfter(kSlowListStaleAfter));
    },
    {.name = "friendsProvider"});

const core::FutureProvider<QJsonArray> gymMembersProvider(
    [](core::Ref& ref) {
        const auto service = client_data_detail::clientService(ref);
        return swrFetch(
            ref, QStringLiteral("/api/client/gym-members"), [service] { return service->getGymMembers(); },
            client_data_detail::storedList, swrStaleAfter(kSlowListStaleAfter));
    },
    {.name = "gymMembersProvider"});

const core::FutureProvider<QJsonObject> physiquePhotosProvider(
    [](core::Ref& ref) {
        const auto service = client_data_detail::clientService(ref);
        return swrFetch(
            ref, QStringLiteral("/api/physique/photos"), [service] { return service->getPhysiquePhotos(); },
            client_data_detail::storedObject, swrStaleAfter(kSlowListStaleAfter));
    },
    {.name = "physiquePhotosProvider"});

const core::FutureProvider<QJsonObject> weeklyMealPlanProvider(
    [](core::Ref& ref) {
        const auto service = client_data_detail::clientService(ref);
        return swrFetch(
            ref, QStringLiteral("/api/client/weekly-meal-plan"), [service] { return service->getWeeklyMealPlan(); },
            client_data_detail::storedObject, swrStaleAfter(kSlowListStaleAfter));
    },
    {.name = "weeklyMealPlanProvider"});

// The value is a list of objects, so the parser is storedObjects; storedList would yield a
// QJsonArray and not match the provider's type. The limit is 60 s, the shortest named one here.
const core::FutureProvider<QList<QJsonObject>> incomingGymInvitesProvider(
    [](core::Ref& ref) {
        const auto service = client_data_detail::clientService(ref);
        return swrFetch(
            ref, QStringLiteral("/api/client/gym-invites"), [service] { return service->getIncomingGymInvites(); },
            client_data_detail::storedObjects, swrStaleAfter(kGymInvitesStaleAfter));
    },
    {.name = "incomingGymInvitesProvider"});

// Adding this provider to the reset list in registerClientDataProviders would make a gym switch
// drop it as well, which its handling of user changes through swrFetch avoids.
const core::FutureProvider<QList<QJsonObject>> savedDietsProvider(
    [](core::Ref& ref) {
        const auto service = client_data_detail::clientService(ref);
        return swrFetch(
            ref, QStringLiteral("/api/client/saved-diets"), [service] { return service->listSavedDiets(); },
            client_data_detail::storedObjects, swrStaleAfter(kSavedDietsStaleAfter));
    },
    {.name = "savedDietsProvider"});

const core::FutureProviderFamily<QJsonObject, QString> dietLogForDateProvider(
    [](core::Ref& ref, const QString& date) { return client_data_detail::dietLogForDateBody(ref, date); },
    {.name = "dietLogForDateProvider"});

const core::FutureProviderFamily<QJsonObject, QString> weightHistoryProvider(
    [](core::Ref& ref, const QString& period) { return client_data_detail::weightHistoryBody(ref, period); },
    {.name = "weightHistoryProvider"});

// The only family here with autoDispose, so its members go when neither a watcher nor a keep-alive
// link remains; namedShowcaseBody's hold depends on this.
const core::FutureProviderFamily<QJsonObject, QString> pinnedShowcaseProvider(
    [](core::Ref& ref, const QString& gymId) { return client_data_detail::pinnedShowcaseBody(ref, gymId); },
    {.autoDispose = true, .name = "pinnedShowcaseProvider"});

const core::FutureProvider<QList<QJsonObject>> sharedExercisesProvider(
    [](core::Ref& ref) -> QCoro::Task<QList<QJsonObject>> {
        const auto service = client_data_detail::clientService(ref);
        co_return co_await ref.guard(service->getSharedExercises());
    },
    {.name = "sharedExercisesProvider"});

namespace client_data_detail {

// By address, with the name spelled out: a provider of another file may not
// be constructed yet when this runs at load.
void addClientRefresh(RoleRefreshRegistry::Reason reason, const char* name, const core::ProviderBase* provider) {
    // The registry receives the name as text because the provider may not be constructed yet, so
    // reading its name through the pointer here would be unsafe during static initialization.
    RoleRefreshRegistry::instance().addOnce(reason, QStringLiteral("client"), QString::fromLatin1(name), provider);
}

}  // namespace client_data_detail

// Works in two parts. The reader and the account reset are registered once, behind the static
// flag; the refresh entries go through addOnce on each call, which does not add the same one
// twice.
void registerClientDataProviders() {
    static bool resetRegistered = false;
    if (!resetRegistered) {
        resetRegistered = true;
        // A home bundle that does not read as a ClientProfile never replaces
        // the stored one: the provider falls back to the good copy. The model
        // read goes on with the reply to ClientService::getClientData.
        PersistentCache::setEntryReader(QStringLiteral("/api/client/data"), [](const QJsonValue& body) {
            // The parsed profile travels in a std::any as shared_ptr<const ClientProfile>. Whoever
            // takes it out must ask any_cast for exactly that type, const included, so a change
            // here has to be made at the reading end too.
            return std::any(std::make_shared<const ClientProfile>(client_data_detail::storedProfile(body)));
        });
        for (const core::ProviderBase* p : std::initializer_list<const core::ProviderBase*>{
                 &clientDataProvider, &clientWorkoutsProvider, &leaderboardProvider, &appointmentsProvider,
                 &notificationsProvider, &conversationsProvider, &friendsProvider, &gymMembersProvider,
                 &physiquePhotosProvider, &weeklyMealPlanProvider, &incomingGymInvitesProvider,
                 &sharedExercisesProvider, &unreadMessagesProvider, &unreadNotificationsProvider})
            AccountReset::registerDataProvider(*p);
        // Families are registered whole: their members come into being per date, period or gym id
        // as screens ask for them, so there is no fixed list to register.
        AccountReset::registerDataFamily(dietLogForDateProvider);
        AccountReset::registerDataFamily(weightHistoryProvider);
        AccountReset::registerDataFamily(pinnedShowcaseProvider);
    }

    using Reason = RoleRefreshRegistry::Reason;
    namespace d = client_data_detail;
    // The manual refresh covers the two unread counters along with the lists they belong to, so a
    // badge and its list are renewed together.
    d::addClientRefresh(Reason::manualRefresh, "clientDataProvider", &clientDataProvider);
    d::addClientRefresh(Reason::manualRefresh, "clientWorkoutsProvider", &clientWorkoutsProvider);
    d::addClientRefresh(Reason::manualRefresh, "unreadMessagesProvider", &unreadMessagesProvider);
    d::addClientRefresh(Reason::manualRefresh, "unreadNotificationsProvider", &unreadNotificationsProvider);
    d::addClientRefresh(Reason::manualRefresh, "notificationsProvider", &notificationsProvider);
    d::addClientRefresh(Reason::manualRefresh, "conversationsProvider", &conversationsProvider);
    d::addClientRefresh(Reason::manualRefresh, "leaderboardProvider", &leaderboardProvider);
    d::addClientRefresh(Reason::manualRefresh, "appointmentsProvider", &appointmentsProvider);
    // A new user name renews just the home bundle and the leaderboard; the other entries above are
    // left alone.
    d::addClientRefresh(Reason::usernameChange, "clientDataProvider", &clientDataProvider);
    d::addClientRefresh(Reason::usernameChange, "leaderboardProvider", &leaderboardProvider);
}

namespace client_data_detail {
// At load. Only addresses are kept, so the counters of unread_counters.cpp
// need not be constructed yet.
const bool clientDataProvidersRegistered = (registerClientDataProviders(), true);
}  // namespace client_data_detail

const core::FutureProvider<QList<QJsonObject>> homeWeekScheduleProvider(
    [](core::Ref& ref) -> QCoro::Task<QList<QJsonObject>> {
        // Only the staleness rule is set here, 120 s. No key or stored-copy parser is given, so
        // the value comes from the awaited call below rather than from a copy parsed in this body.
        swr(ref, std::chrono::seconds(120));
        const auto service = ref.read(clientServiceProvider);
        co_return co_await ref.guard(service->getUpcomingSchedule());
    },
    {.name = "homeWeekScheduleProvider"});
