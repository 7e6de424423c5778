/*
 * Fetches the owner's data in three ways: the bundles go through swrFetch with a role list, the
 * shift providers set a staleness rule and call the service directly, and the lists just call the
 * service. The settings bundle also needs shared state: a fetch copies the device key into an
 * in-memory record tagged with account and gym, and a stored copy gets the key back only while
 * that tag matches. rememberOwnerDeviceKey overwrites the same record. Registration runs at load,
 * from the constant at the end, once the providers above it are constructed.
 */
#include "providers/owner_data_providers.h"

#include <QJsonValue>
#include <optional>

#include "core/provider_container.h"
#include "providers/account_reset.h"
#include "providers/owner_service_provider.h"
#include "providers/refresh_providers.h"
#include "providers/session_providers.h"
#include "providers/stored_copies.h"
#include "providers/swr.h"
#include "services/owner_service.h"
#include "services/persistent_cache.h"

// File-local helpers, named so that they cannot meet another file's in a unity build.
namespace owner_data_detail {

const QString kSettingsBundleKey = QStringLiteral("/api/owner/settings-bundle");
const QString kSettings = QStringLiteral("settings");
const QString kDeviceKey = QStringLiteral("device_api_key");

std::shared_ptr<OwnerService> ownerService(const core::Ref& ref) { return ref.read(ownerServiceProvider); }

// Sets the role list alone; the other options keep the defaults of SwrOptions.
SwrOptions ownerOnly() {
    SwrOptions options;
    options.allowedRoles = QStringList{QStringLiteral("owner")};
    return options;
}

// --- the turnstile device key of the settings bundle, in memory only ------------

// The key of the last settings bundle fetched in this run, with the account
// and gym it belongs to.
struct RememberedDeviceKey {
    // Empty until a fetch or a regenerated key fills it. An empty optional equals no scope, so
    // nothing is put back into a stored copy before then.
    std::optional<CacheScope> scope;
    // Undefined when the last recorded bundle had no such field, which is different from a JSON
    // null: a null would be put back, an undefined value is not.
    QJsonValue key;
};

// Without a cache each call gives a default scope, so an account or gym change cannot be noticed
// here.
CacheScope currentScope(PersistentCache* cache) { return cache ? cache->scope() : CacheScope{}; }

// The shared pointers are taken by value so that the coroutine owns them across its wait. The
// cache is a plain pointer and has to outlive the task, since it is used again after the reply.
QCoro::Task<QJsonObject> fetchSettingsBundle(std::shared_ptr<OwnerService> service, PersistentCache* cache,
                                             std::shared_ptr<RememberedDeviceKey> remembered) {
    // Has to be read before the wait. If gym A is current now and gym B when the reply arrives,
    // the comparison below fails and A's key is not recorded as B's. The bundle is returned in
    // both cases.
    const CacheScope askedFor = currentScope(cache);
    QJsonObject bundle = co_await service->getSettingsBundle();
    // A reply that arrives after an account or gym change belongs to nobody shown now.
    if (currentScope(cache) == askedFor) {
        remembered->scope = askedFor;
        // A bundle without a settings object does not fail here: toObject gives an empty object
        // and the key becomes undefined, replacing whatever was remembered before.
        remembered->key = bundle.value(kSettings).toObject().value(kDeviceKey);
    }
    co_return bundle;
}

// A stored copy (never holding the key) with the key of this account and gym put back, when known.
QJsonObject storedSettingsBundle(const QJsonValue& raw, PersistentCache* cache, const RememberedDeviceKey& remembered) {
    // Works on the copy just read; what is in the cache is not changed, so the key stays out of
    // storage.
    QJsonObject bundle = stored_copy::storedObject(raw);
    const QJsonValue settings = bundle.value(kSettings);
    // The copy is returned as it is when the remembered key belongs to another account or gym or
    // is not there yet, when the last reply carried none, or when there is no settings object to
    // put it into.
    if (remembered.scope != currentScope(cache) || remembered.key.isUndefined() || !settings.isObject()) return bundle;
    QJsonObject withKey = settings.toObject();
    // A key already present in the copy wins over the remembered one.
    if (withKey.contains(kDeviceKey)) return bundle;
    withKey.insert(kDeviceKey, remembered.key);
    // toObject returned a separate value, so the changed settings must be written back or the
    // bundle would still lack the key.
    bundle.insert(kSettings, withKey);
    return bundle;
}

// --- bodies -----------------------------------------------------------------------

QCoro::Task<QJsonObject> shiftsBundleBody(core::Ref ref, DateTimeRange range) {
    // Set before the wait, so the staleness rule already applies while the request runs and also
    // if it fails.
    swr(ref, kOwnerShiftsStaleAfter);
    const auto service = ownerService(ref);
    // Only the days are sent, not the times: a range from 2 May 09:00 to 8 May 18:00 asks for 2
    // May and 8 May.
    QCoro::Task<QJsonObject> task = service->getShiftsBundle(wireDate(range.from.date()), wireDate(range.to.date()));
    co_return co_await ref.guard(std::move(task));
}

// A plain fetch: the service call, dropped when the build ended meanwhile.
template <class T, class Call>
QCoro::Task<T> plainFetch(core::Ref ref, Call call) {
    // Kept in the coroutine until the reply is in, so the service cannot be destroyed while its
    // task is still running.
    const auto service = ownerService(ref);
    QCoro::Task<T> task = call(*service);
    co_return co_await ref.guard(std::move(task));
}

}  // namespace owner_data_detail

namespace odp = owner_data_detail;

const core::FutureProvider<QJsonObject> ownerDashboardBundleProvider(
    [](core::Ref& ref) {
        const auto service = odp::ownerService(ref);
        return swrFetch(
            ref, QStringLiteral("/api/owner/dashboard-bundle"), [service] { return service->getDashboardBundle(); },
            stored_copy::storedObject, odp::ownerOnly());
    },
    {.name = "ownerDashboardBundleProvider"});

const core::FutureProvider<QJsonObject> ownerCrmBundleProvider(
    [](core::Ref& ref) {
        const auto service = odp::ownerService(ref);
        return swrFetch(
            ref, QStringLiteral("/api/owner/crm/bundle"), [service] { return service->getCrmBundle(); },
            stored_copy::storedObject, odp::ownerOnly());
    },
    // Let go once nothing follows it: the CRM page holds it while it shows.
    {.autoDispose = true, .name = "ownerCrmBundleProvider"});

const core::FutureProvider<QJsonObject> ownerFacilitiesBundleProvider(
    [](core::Ref& ref) {
        const auto service = odp::ownerService(ref);
        return swrFetch(
            ref, QStringLiteral("/api/owner/facilities-bundle"), [service] { return service->getFacilitiesBundle(); },
            stored_copy::storedObject, odp::ownerOnly());
    },
    {.name = "ownerFacilitiesBundleProvider"});

// The turnstile device key of this run, in memory only; a new one (empty) after every account change.
const core::Provider<std::shared_ptr<odp::RememberedDeviceKey>> ownerDeviceKeyProvider(
    [](core::Ref&) { return std::make_shared<odp::RememberedDeviceKey>(); }, {.name = "ownerDeviceKeyProvider"});

// Writes into the record that the settings provider's closures share, so a stored copy answered
// afterwards carries this key without a new fetch.
void rememberOwnerDeviceKey(core::ProviderContainer& container, const QString& key) {
    const std::shared_ptr<odp::RememberedDeviceKey> remembered = container.read(ownerDeviceKeyProvider);
    if (!remembered) return;
    // The tag is the scope current at this moment, so call this while the gym whose key was
    // regenerated is still the current one.
    remembered->scope = odp::currentScope(container.read(persistentCacheProvider));
    remembered->key = key;
}

const core::FutureProvider<QJsonObject> ownerSettingsBundleProvider(
    [](core::Ref& ref) {
        const auto service = odp::ownerService(ref);
        PersistentCache* cache = ref.read(persistentCacheProvider);
        // Both closures below hold this same record, which is how a key from a fetch reaches a
        // later stored copy. After an account change a new record is made; a fetch still running
        // then writes into the old one, which later builds no longer read.
        const auto remembered = ref.read(ownerDeviceKeyProvider);
        return swrFetch(
            ref, odp::kSettingsBundleKey,
            [service, cache, remembered] { return odp::fetchSettingsBundle(service, cache, remembered); },
            [cache, remembered](const QJsonValue& raw) { return odp::storedSettingsBundle(raw, cache, *remembered); },
            odp::ownerOnly());
    },
    {.name = "ownerSettingsBundleProvider"});

// The range arrives by reference, but the body takes it by value, because the coroutine may go on
// after this lambda has returned.
const core::FutureProviderFamily<QJsonObject, DateTimeRange> ownerShiftsBundleProvider(
    [](core::Ref& ref, const DateTimeRange& range) { return odp::shiftsBundleBody(ref, range); },
    {.autoDispose = true, .name = "ownerShiftsBundleProvider"});

const core::FutureProvider<QJsonObject> ownerShiftRequestsProvider(
    [](core::Ref& ref) {
        // The rule is set here and not in plainFetch, which the lists below share and which must
        // stay without one.
        swr(ref, kOwnerShiftsStaleAfter);
        // The result type is spelled out because it appears only in plainFetch's return type,
        // where the compiler cannot deduce it from the call.
        return odp::plainFetch<QJsonObject>(ref, [](OwnerService& s) { return s.getShiftRequests(); });
    },
    {.autoDispose = true, .name = "ownerShiftRequestsProvider"});

const core::FutureProvider<QJsonObject> ownerDataProvider(
    [](core::Ref& ref) { return odp::plainFetch<QJsonObject>(ref, [](OwnerService& s) { return s.getOwnerData(); }); },
    {.name = "ownerDataProvider"});

const core::FutureProvider<QString> ownerGymCodeProvider(
    [](core::Ref& ref) { return odp::plainFetch<QString>(ref, [](OwnerService& s) { return s.getGymCode(); }); },
    {.name = "ownerGymCodeProvider"});

const core::FutureProvider<QList<QJsonObject>> ownerPendingTrainersProvider(
    [](core::Ref& ref) {
        return odp::plainFetch<QList<QJsonObject>>(ref, [](OwnerService& s) { return s.getPendingTrainers(); });
    },
    {.name = "ownerPendingTrainersProvider"});

const core::FutureProvider<QList<QJsonObject>> ownerApprovedTrainersProvider(
    [](core::Ref& ref) {
        return odp::plainFetch<QList<QJsonObject>>(ref, [](OwnerService& s) { return s.getApprovedTrainers(); });
    },
    {.name = "ownerApprovedTrainersProvider"});

const core::FutureProvider<QList<QJsonObject>> ownerSubscriptionPlansProvider(
    [](core::Ref& ref) {
        return odp::plainFetch<QList<QJsonObject>>(ref, [](OwnerService& s) { return s.getSubscriptionPlans(); });
    },
    {.name = "ownerSubscriptionPlansProvider"});

const core::FutureProvider<QList<QJsonObject>> ownerOffersProvider(
    [](core::Ref& ref) {
        return odp::plainFetch<QList<QJsonObject>>(ref, [](OwnerService& s) { return s.getOffers(); });
    },
    {.name = "ownerOffersProvider"});

const core::FutureProvider<QList<QJsonObject>> ownerActivityTypesProvider(
    [](core::Ref& ref) {
        return odp::plainFetch<QList<QJsonObject>>(ref, [](OwnerService& s) { return s.getActivityTypes(); });
    },
    {.name = "ownerActivityTypesProvider"});

void registerOwnerDataProviders() {
    // Keeps a second call from registering with the reset again; addOnce does the same for the
    // refresh entries below.
    static bool resetRegistered = false;
    if (!resetRegistered) {
        resetRegistered = true;
        // In the order of the reset's list.
        for (const core::ProviderBase* p : std::initializer_list<const core::ProviderBase*>{
                 &ownerDataProvider, &ownerGymCodeProvider, &ownerPendingTrainersProvider,
                 &ownerApprovedTrainersProvider, &ownerSubscriptionPlansProvider, &ownerOffersProvider,
                 &ownerActivityTypesProvider, &ownerDashboardBundleProvider, &ownerCrmBundleProvider,
                 &ownerFacilitiesBundleProvider, &ownerSettingsBundleProvider})
            AccountReset::registerDataProvider(*p);
        // Registered as a family, so the reset reaches the members of all ranges and no range has
        // to be listed.
        AccountReset::registerDataFamily(ownerShiftsBundleProvider);
        AccountReset::registerDataProvider(ownerShiftRequestsProvider);
        // The key record is reset with the data, so the next account starts with an empty one and
        // does not depend on the scope comparison alone.
        AccountReset::registerDataProvider(ownerDeviceKeyProvider);
    }

    using Reason = RoleRefreshRegistry::Reason;
    RoleRefreshRegistry& registry = RoleRefreshRegistry::instance();
    const QString owner = QStringLiteral("owner");
    registry.addOnce(Reason::manualRefresh, owner, QStringLiteral("ownerDashboardBundleProvider"), &ownerDashboardBundleProvider);
    registry.addOnce(Reason::manualRefresh, owner, QStringLiteral("ownerCrmBundleProvider"), &ownerCrmBundleProvider);
    registry.addOnce(Reason::manualRefresh, owner, QStringLiteral("ownerFacilitiesBundleProvider"), &ownerFacilitiesBundleProvider);
    registry.addOnce(Reason::manualRefresh, owner, QStringLiteral("ownerSettingsBundleProvider"), &ownerSettingsBundleProvider);
}

namespace owner_data_detail {
// At load; only addresses are kept.
const bool ownerDataProvidersRegistered = (registerOwnerDataProviders(), true);
}  // namespace owner_data_detail
