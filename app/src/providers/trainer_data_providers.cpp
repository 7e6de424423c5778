/*
 * Builds the trainer's providers on a few shared helpers: one reads cached lists, one reads cached
 * single objects, and a coroutine loads the courses bundle for a date range without going through
 * swrFetch. Every fetch runs on the TrainerService read from trainerServiceProvider. Registration
 * with the reset and refresh registries is triggered by a constant at the very end, after the
 * provider definitions, because initialisation within one source file follows the order of
 * definition. A provider added here takes part in the reset or in a refresh only once it is also
 * entered in the lists of registerTrainerDataProviders.
 */
#include "providers/trainer_data_providers.h"

#include "core/clock.h"
#include "providers/account_reset.h"
#include "providers/refresh_providers.h"
#include "providers/stored_copies.h"
#include "providers/swr.h"
#include "providers/trainer_service_provider.h"
#include "services/trainer_service.h"

// File-local helpers, named so that they cannot meet another file's in a unity build.
namespace trainer_data_detail {

// The service is read, not watched, so a change of trainerServiceProvider does not rerun the
// builds that use it.
std::shared_ptr<TrainerService> trainerService(const core::Ref& ref) { return ref.read(trainerServiceProvider); }

// Turns a stored JSON value into the model that trainerDataProvider delivers, so a disk copy and a
// network reply look the same to its readers.
TrainerProfile storedProfile(const QJsonValue& raw) { return TrainerProfile::fromJson(stored_copy::storedObject(raw)); }

// A cached read of one TrainerService call that answers a list of objects.
template <class Fetch>
QCoro::Task<QList<QJsonObject>> cachedObjects(const core::Ref& ref, const char* key, Fetch fetch) {
    // The lambda below holds its own shared_ptr, so the service lives as long as the fetch does,
    // even after this function has returned. Fetch is a pointer to a member function called
    // without arguments, hence the ->* call.
    const auto service = trainerService(ref);
    return swrFetch(
        ref, QString::fromLatin1(key), [service, fetch] { return ((*service).*fetch)(); }, stored_copy::storedObjects);
}

// The single-object twin of cachedObjects. The stored-copy reader must match the type the service
// call answers: storedObject for one object, storedObjects for a list.
template <class Fetch>
QCoro::Task<QJsonObject> cachedObject(const core::Ref& ref, const char* key, Fetch fetch) {
    const auto service = trainerService(ref);
    return swrFetch(
        ref, QString::fromLatin1(key), [service, fetch] { return ((*service).*fetch)(); }, stored_copy::storedObject);
}

// Both parameters are taken by value because this is a coroutine: they are copied into its frame
// and stay valid after the first suspension, when the provider's lambda, which only has
// references, has already returned.
QCoro::Task<QJsonObject> corsiBundle(core::Ref ref, DateTimeRange range) {
    // Held for 300 s after each build; the timer belongs to the build, so a
    // rebuild or disposal cancels it (and the new build takes a new hold).
    const core::KeepAliveLink hold = ref.keepAlive();
    // The timer starts before the request goes out, so the 300 s count from the start of the
    // build: a reply that takes 4 s leaves 296 s of hold.
    ref.clock().singleShot(kCorsiBundleHoldMs, ref.context(), [hold] { hold.close(); });
    const auto service = trainerService(ref);
    // The local service pointer stays in the coroutine frame, which keeps the service alive until
    // the reply is in. Awaiting through ref.guard ties the wait to this build.
    QCoro::Task<QJsonObject> fetch = service->getCorsiBundle(range.from.date(), range.to.date());
    QJsonObject bundle = co_await ref.guard(std::move(fetch));
    co_return bundle;
}

}  // namespace trainer_data_detail

namespace trainer_dp = trainer_data_detail;

// Calls swrFetch directly because cachedObject answers a plain QJsonObject, while this provider
// delivers a TrainerProfile and needs storedProfile to read its disk copy.
const core::FutureProvider<TrainerProfile> trainerDataProvider(
    [](core::Ref& ref) {
        const auto service = trainer_dp::trainerService(ref);
        return swrFetch(
            ref, QStringLiteral("/api/trainer/data"), [service] { return service->getTrainerData(); },
            trainer_dp::storedProfile);
    },
    {.name = "trainerDataProvider"});

const core::FutureProvider<QJsonObject> trainerWeeklyOverviewProvider(
    [](core::Ref& ref) {
        return trainer_dp::cachedObject(ref, "/api/trainer/weekly-overview", &TrainerService::getWeeklyOverview);
    },
    {.name = "trainerWeeklyOverviewProvider"});

const core::FutureProvider<QList<QJsonObject>> trainerWorkoutsProvider(
    [](core::Ref& ref) { return trainer_dp::cachedObjects(ref, "/api/trainer/workouts", &TrainerService::getWorkouts); },
    {.name = "trainerWorkoutsProvider"});

const core::FutureProvider<QList<QJsonObject>> trainerSplitsProvider(
    [](core::Ref& ref) { return trainer_dp::cachedObjects(ref, "/api/trainer/splits", &TrainerService::getSplits); },
    {.name = "trainerSplitsProvider"});

const core::FutureProvider<QList<QJsonObject>> workoutFoldersProvider(
    [](core::Ref& ref) {
        return trainer_dp::cachedObjects(ref, "/api/trainer/workout-folders", &TrainerService::getWorkoutFolders);
    },
    {.name = "workoutFoldersProvider"});

const core::FutureProvider<QList<QJsonObject>> splitFoldersProvider(
    [](core::Ref& ref) {
        return trainer_dp::cachedObjects(ref, "/api/trainer/split-folders", &TrainerService::getSplitFolders);
    },
    {.name = "splitFoldersProvider"});

const core::FutureProvider<QJsonObject> trainerWorkoutsOverviewProvider(
    [](core::Ref& ref) {
        return trainer_dp::cachedObject(ref, "/api/trainer/workouts-overview", &TrainerService::getWorkoutsOverview);
    },
    {.name = "trainerWorkoutsOverviewProvider"});

const core::FutureProvider<QList<QJsonObject>> trainerExercisesProvider(
    [](core::Ref& ref) { return trainer_dp::cachedObjects(ref, "/api/trainer/exercises", &TrainerService::getExercises); },
    {.name = "trainerExercisesProvider"});

// This key differs from that of trainerExercisesProvider only by the missing "trainer" segment.
// The two must stay distinct, since they name different lists.
const core::FutureProvider<QList<QJsonObject>> courseExercisesProvider(
    [](core::Ref& ref) { return trainer_dp::cachedObjects(ref, "/api/exercises", &TrainerService::getCourseExercises); },
    {.name = "courseExercisesProvider"});

const core::FutureProvider<QList<QJsonObject>> trainerCoursesProvider(
    [](core::Ref& ref) { return trainer_dp::cachedObjects(ref, "/api/trainer/courses", &TrainerService::getCourses); },
    {.name = "trainerCoursesProvider"});

const core::FutureProvider<QList<QJsonObject>> trainerPendingAppointmentsProvider(
    [](core::Ref& ref) {
        return trainer_dp::cachedObjects(ref, "/api/trainer/appointments/pending", &TrainerService::getPendingAppointments);
    },
    {.name = "trainerPendingAppointmentsProvider"});

const core::FutureProvider<QList<QJsonObject>> trainerUnpaidAppointmentsProvider(
    [](core::Ref& ref) {
        return trainer_dp::cachedObjects(ref, "/api/trainer/appointments/unpaid", &TrainerService::getUnpaidAppointments);
    },
    {.name = "trainerUnpaidAppointmentsProvider"});

// Each range is an argument of the family with its own build, so the hold taken in corsiBundle
// covers that one range and not its neighbours.
const core::FutureProviderFamily<QJsonObject, DateTimeRange> trainerCorsiBundleProvider(
    [](core::Ref& ref, const DateTimeRange& range) { return trainer_dp::corsiBundle(ref, range); },
    {.autoDispose = true, .name = "trainerCorsiBundleProvider"});

void registerTrainerDataProviders() {
    static bool resetRegistered = false;
    // The flag guards only the reset entries. The refresh entries further down are passed to
    // addOnce again on each call and rely on it to drop repeats.
    if (!resetRegistered) {
        resetRegistered = true;
        for (const core::ProviderBase* p : std::initializer_list<const core::ProviderBase*>{
                 &trainerDataProvider, &trainerWeeklyOverviewProvider, &trainerExercisesProvider,
                 &trainerWorkoutsProvider, &trainerSplitsProvider, &splitFoldersProvider, &workoutFoldersProvider,
                 &trainerWorkoutsOverviewProvider, &trainerCoursesProvider, &courseExercisesProvider,
                 &trainerPendingAppointmentsProvider, &trainerUnpaidAppointmentsProvider})
            AccountReset::registerDataProvider(*p);
        AccountReset::registerDataFamily(trainerCorsiBundleProvider);
    }

    using Reason = RoleRefreshRegistry::Reason;
    RoleRefreshRegistry& registry = RoleRefreshRegistry::instance();
    const QString role = QStringLiteral("trainer");
    // Naming the list keeps its backing array alive for the whole loop below. The names repeat the
    // providers' own .name options and have to be changed together with them.
    const std::initializer_list<std::pair<const char*, const core::ProviderBase*>> refreshed{
        {"trainerDataProvider", &trainerDataProvider},
        {"trainerWeeklyOverviewProvider", &trainerWeeklyOverviewProvider},
        {"trainerExercisesProvider", &trainerExercisesProvider},
        {"trainerWorkoutsProvider", &trainerWorkoutsProvider},
        {"trainerSplitsProvider", &trainerSplitsProvider},
        {"splitFoldersProvider", &splitFoldersProvider},
        {"workoutFoldersProvider", &workoutFoldersProvider},
        {"trainerWorkoutsOverviewProvider", &trainerWorkoutsOverviewProvider},
        {"trainerCoursesProvider", &trainerCoursesProvider},
        {"trainerPendingAppointmentsProvider", &trainerPendingAppointmentsProvider},
        {"trainerUnpaidAppointmentsProvider", &trainerUnpaidAppointmentsProvider},
    };
    for (const auto& [name, provider] : refreshed)
        registry.addOnce(Reason::manualRefresh, role, QString::fromLatin1(name), provider);
    // The same provider is entered a second time under another reason, so a changed user name
    // reloads the profile without the rest of the list.
    registry.addOnce(Reason::usernameChange, role, QStringLiteral("trainerDataProvider"), &trainerDataProvider);
}

namespace trainer_data_detail {
// At load; only addresses are kept.
const bool trainerDataProvidersRegistered = (registerTrainerDataProviders(), true);
}  // namespace trainer_data_detail
