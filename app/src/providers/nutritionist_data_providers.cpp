/*
 * Defines the providers that fetch a nutritionist's data and enrols them for invalidation.
 * Building one runs its body, which takes the shared service and gives swrFetch a path, a closure
 * that makes the call, and a function that turns stored JSON into the provider's own type; some
 * add a staleness limit. Registration runs during static initialisation, through the constant at
 * the end, and hands out the addresses of the providers defined above it.
 */
#include "providers/nutritionist_data_providers.h"

#include <QJsonValue>

#include "providers/account_reset.h"
#include "providers/refresh_providers.h"
#include "providers/api_service_provider.h"
#include "providers/session_providers.h"
#include "providers/stored_copies.h"
#include "providers/swr.h"
#include "services/api_client.h"
#include "services/nutritionist_service.h"

// File-local helpers, named so that they cannot meet another file's in a unity build.
namespace nutritionist_data_detail {

std::shared_ptr<NutritionistService> service(const core::Ref& ref) { return ref.read(nutritionistServiceProvider); }

}  // namespace nutritionist_data_detail

namespace ndd = nutritionist_data_detail;

const core::Provider<std::shared_ptr<NutritionistService>> nutritionistServiceProvider(
    serviceOnApiClient<NutritionistService>,
    {.name = "nutritionistServiceProvider"});

const core::FutureProvider<QJsonObject> nutritionistDataProvider(
    [](core::Ref& ref) {
        // The closure below copies this shared pointer, so the service lives as long as the
        // closure does, even after this body has returned.
        const auto service = ndd::service(ref);
        return swrFetch(
            ref, QStringLiteral("/api/nutritionist/data"), [service] { return service->getNutritionistData(); },
            stored_copy::storedObject);
    },
    {.name = "nutritionistDataProvider"});

const core::FutureProvider<QList<QJsonObject>> nutritionistAppointmentsProvider(
    [](core::Ref& ref) {
        const auto service = ndd::service(ref);
        return swrFetch(
            ref, QStringLiteral("/api/nutritionist/appointments"), [service] { return service->getAppointments(); },
            stored_copy::storedObjects);
    },
    {.name = "nutritionistAppointmentsProvider"});

const core::FutureProvider<QList<QJsonObject>> nutritionistAvailabilityProvider(
    [](core::Ref& ref) {
        const auto service = ndd::service(ref);
        // The limit is 300000 ms, so five minutes, as for the session rate. The providers that
        // pass no options take swrFetch's defaults.
        return swrFetch(
            ref, QStringLiteral("/api/nutritionist/availability"), [service] { return service->getAvailability(); },
            stored_copy::storedObjects, swrStaleAfter(kNutritionistSlowStaleAfter));
    },
    {.name = "nutritionistAvailabilityProvider"});

const core::FutureProvider<QJsonObject> nutritionistSessionRateProvider(
    [](core::Ref& ref) {
        const auto service = ndd::service(ref);
        return swrFetch(
            ref, QStringLiteral("/api/nutritionist/session-rate"), [service] { return service->getSessionRate(); },
            stored_copy::storedObject, swrStaleAfter(kNutritionistSlowStaleAfter));
    },
    {.name = "nutritionistSessionRateProvider"});

const core::FutureProvider<QList<QJsonObject>> nutritionistNotesProvider(
    [](core::Ref& ref) {
        const auto service = ndd::service(ref);
        // The notes go under a trainer path, unlike the other four.
        return swrFetch(
            ref, QStringLiteral("/api/trainer/notes"), [service] { return service->getNotes(); }, stored_copy::storedObjects);
    },
    {.name = "nutritionistNotesProvider"});

void registerNutritionistDataProviders() {
    struct Entry {
        const char* name;
        const core::ProviderBase* provider;
    };
    // One table feeds both the reset and the manual refresh, so an entry added here joins the two
    // together.
    const Entry all[] = {{"nutritionistDataProvider", &nutritionistDataProvider},
                         {"nutritionistAppointmentsProvider", &nutritionistAppointmentsProvider},
                         {"nutritionistAvailabilityProvider", &nutritionistAvailabilityProvider},
                         {"nutritionistSessionRateProvider", &nutritionistSessionRateProvider},
                         {"nutritionistNotesProvider", &nutritionistNotesProvider}};
    // The flag limits the reset registration to the first call. The registry calls further down
    // run on each call and leave it to addOnce to ignore repeats.
    static bool resetRegistered = false;
    if (!resetRegistered) {
        resetRegistered = true;
        for (const Entry& e : all) AccountReset::registerDataProvider(*e.provider);
    }
    using Reason = RoleRefreshRegistry::Reason;
    RoleRefreshRegistry& registry = RoleRefreshRegistry::instance();
    const QString role = QStringLiteral("nutritionist");
    for (const Entry& e : all) registry.addOnce(Reason::manualRefresh, role, QString::fromLatin1(e.name), e.provider);
    // Of the five, only the bundle holds the user's name, so it alone is refreshed when the name
    // changes.
    registry.addOnce(Reason::usernameChange, role, QStringLiteral("nutritionistDataProvider"), &nutritionistDataProvider);
}

namespace nutritionist_data_detail {
// Must stay below the provider definitions: within one source file, objects are initialised in the
// order they are defined, so the providers exist before their addresses are registered. The comma
// discards the void result and yields true.
const bool nutritionistDataProvidersRegistered = (registerNutritionistDataProviders(), true);
}  // namespace nutritionist_data_detail
