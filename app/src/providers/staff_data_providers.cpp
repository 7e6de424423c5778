/*
 * Defines the providers behind the front desk's screens and registers them for refresh and account
 * change. A cached provider first goes through gymStaffService, which ties it to the active gym,
 * then gives swrFetch its endpoint path, the call to run, the decoder for a stored copy and the
 * allowed roles with their stale time. The worker's own shifts take another path: no stored copy
 * and no role limit, just a guarded request for a window of days. Registration runs while the
 * program loads, after the providers above it have been constructed.
 */
#include "providers/staff_data_providers.h"

#include <QJsonValue>

#include "core/clock.h"
#include "providers/account_reset.h"
#include "providers/active_gym_provider.h"
#include "providers/refresh_providers.h"
#include "providers/api_service_provider.h"
#include "providers/session_providers.h"
#include "providers/stored_copies.h"
#include "providers/swr.h"
#include "services/api_client.h"
#include "services/staff_service.h"

// File-local helpers, named so that they cannot meet another file's in a unity build.
namespace staff_data_detail {

// Starts from the options for the stale time and adds the roles, so both limits travel to swrFetch
// together. The two helpers below differ only in whether the owner is let in.
SwrOptions forRoles(QStringList roles, std::chrono::milliseconds staleAfter = kSwrDefaultStaleAfter) {
    SwrOptions options = swrStaleAfter(staleAfter);
    options.allowedRoles = std::move(roles);
    return options;
}
SwrOptions staffAndOwner(std::chrono::milliseconds staleAfter = kSwrDefaultStaleAfter) {
    return forRoles({QStringLiteral("staff"), QStringLiteral("owner")}, staleAfter);
}
SwrOptions staffOnly(std::chrono::milliseconds staleAfter = kSwrDefaultStaleAfter) {
    return forRoles({QStringLiteral("staff")}, staleAfter);
}

// The service of a gym-bound body; the body depends on the active gym from here on.
std::shared_ptr<StaffService> gymStaffService(const core::Ref& ref) {
    // Watching here, while the provider body is still running, makes a gym switch rebuild the
    // provider. The service itself is only read, as it is shared by all gyms. A new gym-bound
    // provider should get its service through this function, or it would keep the previous gym's
    // data.
    watchActiveGym(ref);
    return ref.read(staffServiceProvider);
}

}  // namespace staff_data_detail

namespace sdd = staff_data_detail;

const core::Provider<std::shared_ptr<StaffService>> staffServiceProvider(
    serviceOnApiClient<StaffService>,
    {.name = "staffServiceProvider"});

const core::FutureProvider<QJsonObject> staffGymInfoProvider(
    [](core::Ref& ref) {
        const auto service = sdd::gymStaffService(ref);
        // The callback captures the service by value, so the shared pointer keeps it alive for as
        // long as swrFetch holds the callback. The desk information counts as fresh for 300
        // seconds instead of the default time.
        return swrFetch(
            ref, QStringLiteral("/api/staff/gym-info"), [service] { return service->getGymInfo(); }, stored_copy::storedObject,
            sdd::staffAndOwner(kStaffSlowStaleAfter));
    },
    {.name = "staffGymInfoProvider"});

const core::FutureProvider<QList<QJsonObject>> staffMembersProvider(
    [](core::Ref& ref) {
        const auto service = sdd::gymStaffService(ref);
        // The decoder must fit the provider's type: storedObjects for a list such as this one,
        // storedObject for a single object.
        return swrFetch(
            ref, QStringLiteral("/api/staff/members"), [service] { return service->getMembers(); }, stored_copy::storedObjects,
            sdd::staffAndOwner());
    },
    {.name = "staffMembersProvider"});

const core::FutureProvider<QList<QJsonObject>> staffTrainersProvider(
    [](core::Ref& ref) {
        const auto service = sdd::gymStaffService(ref);
        // An owner is not among the roles here, unlike for the members above, so this provider
        // makes no request for one.
        return swrFetch(
            ref, QStringLiteral("/api/staff/trainers"), [service] { return service->getTrainers(); }, stored_copy::storedObjects,
            sdd::staffOnly(kStaffSlowStaleAfter));
    },
    {.name = "staffTrainersProvider"});

const core::FutureProvider<QList<QJsonObject>> staffAppointmentsProvider(
    [](core::Ref& ref) {
        const auto service = sdd::gymStaffService(ref);
        return swrFetch(
            ref, QStringLiteral("/api/staff/appointments/today"), [service] { return service->getAppointmentsToday(); },
            stored_copy::storedObjects, sdd::staffOnly());
    },
    {.name = "staffAppointmentsProvider"});

const core::FutureProvider<QJsonObject> staffCheckinsProvider(
    [](core::Ref& ref) {
        const auto service = sdd::gymStaffService(ref);
        // Today's check-ins come as one object and not as a list, hence storedObject, while the
        // appointments above are a list.
        return swrFetch(
            ref, QStringLiteral("/api/staff/checkins/today"), [service] { return service->getCheckinsToday(); },
            stored_copy::storedObject, sdd::staffOnly());
    },
    {.name = "staffCheckinsProvider"});

const core::FutureProvider<QList<QJsonObject>> staffMembersDocumentsProvider(
    [](core::Ref& ref) {
        const auto service = sdd::gymStaffService(ref);
        return swrFetch(
            ref, QStringLiteral("/api/staff/members/documents"), [service] { return service->getMembersWithDocuments(); },
            stored_copy::storedObjects, sdd::staffAndOwner());
    },
    {.name = "staffMembersDocumentsProvider"});

const core::FutureProvider<QJsonObject> staffMembersTesseramentoProvider(
    [](core::Ref& ref) {
        const auto service = sdd::gymStaffService(ref);
        // One object for all the members, so it is decoded with storedObject although its
        // neighbour for documents is a list.
        return swrFetch(
            ref, QStringLiteral("/api/staff/members/tesseramento"), [service] { return service->getMembersTesseramento(); },
            stored_copy::storedObject, sdd::staffAndOwner());
    },
    {.name = "staffMembersTesseramentoProvider"});

const core::FutureProvider<QList<QJsonObject>> staffSubscriptionPlansProvider(
    [](core::Ref& ref) {
        const auto service = sdd::gymStaffService(ref);
        // Plans use the longer stale time; the subscription buckets below keep the default one.
        return swrFetch(
            ref, QStringLiteral("/api/staff/subscription-plans"), [service] { return service->getSubscriptionPlans(); },
            stored_copy::storedObjects, sdd::staffAndOwner(kStaffSlowStaleAfter));
    },
    {.name = "staffSubscriptionPlansProvider"});

const core::FutureProvider<QJsonObject> staffSubscriptionBucketsProvider(
    [](core::Ref& ref) {
        const auto service = sdd::gymStaffService(ref);
        return swrFetch(
            ref, QStringLiteral("/api/staff/subscription-buckets"), [service] { return service->getSubscriptionBuckets(); },
            stored_copy::storedObject, sdd::staffAndOwner());
    },
    {.name = "staffSubscriptionBucketsProvider"});

const core::FutureProvider<QList<QJsonObject>> staffPendingTransfersProvider(
    [](core::Ref& ref) {
        const auto service = sdd::gymStaffService(ref);
        return swrFetch(
            ref, QStringLiteral("/api/staff/pending-transfers"), [service] { return service->getPendingTransfers(); },
            stored_copy::storedObjects, sdd::staffAndOwner());
    },
    {.name = "staffPendingTransfersProvider"});

const core::FutureProvider<QList<QJsonObject>> staffOutgoingInvitesProvider(
    [](core::Ref& ref) {
        const auto service = sdd::gymStaffService(ref);
        // The status filter is part of the path handed to swrFetch. The service method takes no
        // argument, so a change of filter has to be made in both places.
        return swrFetch(
            ref, QStringLiteral("/api/staff/gym-invites?status=pending"),
            [service] { return service->getOutgoingGymInvites(); }, stored_copy::storedObjects, sdd::staffAndOwner());
    },
    {.name = "staffOutgoingInvitesProvider"});

// Both ends belong to the window, so adding 6 days covers seven. With today the 28th of a 31-day
// month, it runs from the 28th to the 3rd of the next month. The date is taken in the time zone
// that now carries.
ShiftWindow myShiftsWindow(const QDateTime& now) {
    const QDate today = now.date();
    return {today.toString(QStringLiteral("yyyy-MM-dd")), today.addDays(6).toString(QStringLiteral("yyyy-MM-dd"))};
}

const core::FutureProvider<QJsonObject> myUpcomingShiftsProvider(
    [](core::Ref& ref) -> QCoro::Task<QJsonObject> {
        // Sets the 300-second stale time without swrFetch, so nothing is stored and any role may
        // ask.
        swr(ref, kStaffSlowStaleAfter);
        // Done before the first co_await, so the dependency on the active gym is in place even if
        // the request fails.
        const auto service = sdd::gymStaffService(ref);
        // Computed on every build: the window moves with the calendar day.
        const ShiftWindow window = myShiftsWindow(ref.clock().now());
        co_return co_await ref.guard(service->getMyShifts(window.from, window.to));
    },
    {.autoDispose = true, .name = "myUpcomingShiftsProvider"});

void registerStaffDataProviders() {
    // Goes through addOnce, so repeated registration is harmless here; the account reset below
    // needs the flag for that.
    const auto addStaffRefresh = [](const char* name, const core::ProviderBase* provider) {
        RoleRefreshRegistry::instance().addOnce(RoleRefreshRegistry::Reason::manualRefresh, QStringLiteral("staff"),
                                                QString::fromLatin1(name), provider);
    };
    static bool resetRegistered = false;
    if (!resetRegistered) {
        // Set before the loop, so later calls skip the reset list and go straight to the refresh
        // entries.
        resetRegistered = true;
        // The other four are refreshed by swrFetch when another user signs in.
        for (const core::ProviderBase* p : std::initializer_list<const core::ProviderBase*>{
                 &staffGymInfoProvider, &staffMembersProvider, &staffCheckinsProvider, &staffAppointmentsProvider,
                 &staffTrainersProvider, &staffSubscriptionPlansProvider, &staffPendingTransfersProvider,
                 &myUpcomingShiftsProvider})
            AccountReset::registerDataProvider(*p);
    }
    // The same providers as in the reset list, except myUpcomingShiftsProvider, which a manual
    // staff refresh does not reach through this registry. The name is the registry's key text and
    // the pointer its target, so keep the two in step when adding a line.
    addStaffRefresh("staffGymInfoProvider", &staffGymInfoProvider);
    addStaffRefresh("staffMembersProvider", &staffMembersProvider);
    addStaffRefresh("staffCheckinsProvider", &staffCheckinsProvider);
    addStaffRefresh("staffAppointmentsProvider", &staffAppointmentsProvider);
    addStaffRefresh("staffTrainersProvider", &staffTrainersProvider);
    addStaffRefresh("staffSubscriptionPlansProvider", &staffSubscriptionPlansProvider);
    addStaffRefresh("staffPendingTransfersProvider", &staffPendingTransfersProvider);
}

namespace staff_data_detail {
// The comma expression runs the registration for its effect and yields true. Objects in one source
// file are constructed in order of definition, so this has to stay below every provider it
// registers.
const bool staffDataProvidersRegistered = (registerStaffDataProviders(), true);
}  // namespace staff_data_detail
