/*
 * Gathers the clearing steps for an account change into one ordered list and runs them one after
 * another, collecting the names of those that fail. The steps come from the objects handed to the
 * instance, from a process-wide registry and from the instance's own additions. Invalidating the
 * data providers is a separate call, so the session decides whether it comes before or after its
 * new state. The provider at the end wires the objects together and fills the registry.
 */
#include "providers/account_reset.h"

#include "services/veyla_banner_images.h"

#include "providers/food_search.h"
#include "providers/swr.h"

#include "core/log.h"
#include "core/provider_container.h"
#include "providers/session_providers.h"
#include "services/api_client.h"
#include "services/image_cache.h"
#include "services/local_db.h"
#include "services/persistent_cache.h"
#include "services/sync_queue.h"
#include "utils/api_error_text.h"
#include "utils/dead_image_urls.h"

#include <variant>

namespace {

struct AccountResetGlobals {
    std::function<void()> coldBootTrackerClear;
    // A vector and not a map, because the order of registration is the order in which the steps
    // run.
    std::vector<std::pair<QString, std::function<void()>>> memorySteps;
    std::vector<std::variant<const core::ProviderBase*, const core::FamilyBase*>> dataProviders;
};

// A function-local static is built on first use, so globals of other source files can register
// during static initialisation whatever order they are built in.
AccountResetGlobals& accountResetGlobals() {
    static AccountResetGlobals globals;
    return globals;
}

// Both parameters are taken by value so that they live in the coroutine's frame and not in the
// caller's temporaries. An exception from `step` is held by the task and rethrown where `run`
// awaits it, so a synchronous step fails like an asynchronous one.
QCoro::Task<void> runSyncAccountResetStep(AccountReset::SyncStep step, AccountChange change) {
    step(change);
    co_return;
}

QCoro::Task<void> applyQueueAccountRule(SyncQueue* queue, AccountChange change) {
    // The kind is tested before the id: a gym switch carries a `userId` too, and must still empty
    // the queue.
    if (change.kind == AccountChange::Kind::signOut || change.kind == AccountChange::Kind::gymSwitch) {
        co_await queue->clearAll();
    } else if (change.userId) {
        queue->onAccountChanged(change.userId);
    }
}

}  // namespace

AccountReset::AccountReset(PersistentCache* cache, LocalDb* localDb, SyncQueue* queue, ApiClient* api)
    : m_cache(cache), m_localDb(localDb), m_queue(queue), m_api(api) {}

// Names are not compared here: two steps added under one name both run, unlike with
// `registerGlobalStep`.
void AccountReset::registerStep(QString name, AsyncStep step) {
    m_steps.push_back({std::move(name), std::move(step)});
}

void AccountReset::registerStep(QString name, SyncStep step) {
    m_steps.push_back({std::move(name), [step = std::move(step)](AccountChange change) {
                           return runSyncAccountResetStep(step, std::move(change));
                       }});
}

// Built anew on each call, so steps registered since the last reset are included. A null object
// adds neither a step nor a name. The lambdas capture the plain pointers and not `this`, so the
// list stays usable without this AccountReset, as long as the cache, queue and database live.
std::vector<AccountReset::Step> AccountReset::allSteps() const {
    std::vector<Step> steps;
    if (m_cache) {
        steps.push_back({QStringLiteral("response_cache"), [cache = m_cache](AccountChange) { return cache->clearAll(); }});
    }
    if (m_queue) {
        steps.push_back({QStringLiteral("sync_queue"), [queue = m_queue](AccountChange change) {
                             return applyQueueAccountRule(queue, std::move(change));
                         }});
    }
    if (m_localDb) {
        steps.push_back({QStringLiteral("local_db"), [db = m_localDb](AccountChange) { return db->clearAll(); }});
    }
    const AccountResetGlobals& globals = accountResetGlobals();
    if (globals.coldBootTrackerClear) {
        const std::function<void()> clear = globals.coldBootTrackerClear;
        steps.push_back({QStringLiteral("cold_boot_tracker"), [clear](AccountChange change) {
                             return runSyncAccountResetStep([clear](const AccountChange&) { clear(); }, std::move(change));
                         }});
    }
    for (const auto& [name, clear] : globals.memorySteps) {
        // The init-capture copies the function out of the registry, so replacing a step later
        // leaves a list already built unchanged.
        steps.push_back({name, [clear = clear](AccountChange change) {
                             return runSyncAccountResetStep([clear](const AccountChange&) { clear(); }, std::move(change));
                         }});
    }
    for (const Step& s : m_steps) steps.push_back(s);
    return steps;
}

QStringList AccountReset::stepNames() const {
    QStringList names;
    for (const Step& s : allSteps()) names.append(s.name);
    return names;
}

QCoro::Task<QStringList> AccountReset::run(AccountChange change) {
    // A copy: nothing of this object is touched after the first await.
    const std::vector<Step> steps = allSteps();
    QStringList failed;
    for (const Step& step : steps) {
        try {
            // Each step gets its own copy of `change`, so one that moves from it takes nothing
            // from the next. If "sync_queue" throws, "local_db" still runs and the result is the
            // one name "sync_queue".
            co_await step.run(change);
        } catch (...) {
            failed.append(step.name);
            core::logLine(QStringLiteral("[AUTH] Account reset step ") % step.name % QStringLiteral(" failed (") %
                          change.operation % QStringLiteral("): ") % apiErrorText(std::current_exception()));
        }
    }
    co_return failed;
}

void AccountReset::invalidateProviders(core::ProviderContainer& container) const {
    try {
        // Done before the invalidations, so that a provider rebuilt by them does not read the
        // previous gym's id.
        if (m_api) m_api->setActiveGymId(std::nullopt);
        // A copy: an invalidation may run code that registers more providers.
        const auto providers = accountResetGlobals().dataProviders;
        for (const auto& entry : providers) {
            if (const auto* p = std::get_if<const core::ProviderBase*>(&entry)) {
                container.invalidate(**p);
            } else {
                container.invalidate(*std::get<const core::FamilyBase*>(entry));
            }
        }
    } catch (...) {
        core::logLine(QStringLiteral("[AUTH] Provider invalidation failed: ") % apiErrorText(std::current_exception()));
    }
}

void AccountReset::setColdBootTrackerClear(std::function<void()> clear) {
    accountResetGlobals().coldBootTrackerClear = std::move(clear);
}

void AccountReset::registerGlobalStep(QString name, std::function<void()> clear) {
    auto& steps = accountResetGlobals().memorySteps;
    for (auto& [stepName, stepClear] : steps) {
        if (stepName == name) {
            // The replaced step keeps its place: with A, B, C registered, registering B again
            // still runs A, B, C.
            stepClear = std::move(clear);
            return;
        }
    }
    steps.emplace_back(std::move(name), std::move(clear));
}

void AccountReset::registerDataProvider(const core::ProviderBase& provider) {
    accountResetGlobals().dataProviders.emplace_back(&provider);
}

void AccountReset::registerDataFamily(const core::FamilyBase& family) {
    accountResetGlobals().dataProviders.emplace_back(&family);
}

const core::Provider<std::shared_ptr<AccountReset>> accountResetProvider(
    [](core::Ref& ref) {
        // Read and not watched, so a change in one of these providers does not rebuild the reset.
        auto queue = ref.read(syncQueueProvider);
        auto api = ref.read(apiClientProvider);
        PersistentCache* cache = ref.read(persistentCacheProvider);
        LocalDb* localDb = ref.read(localDbProvider);
        // Cached reads answer from disk once per account again after a reset.
        AccountReset::setColdBootTrackerClear(&clearColdBootTracker);
        // Images that failed for the previous account are tried again.
        AccountReset::registerGlobalStep(QStringLiteral("net_image_failures"), &clearNetImageFailureCache);
        // The food search's custom meals belong to the account that loaded them.
        AccountReset::registerGlobalStep(QStringLiteral("custom_meal_foods"), &food_search::clearCustomMealCache);
        // The pictures of the previous account (its clients' faces, its
        // posts), in memory and on disk: nothing of them stays for the next.
        AccountReset::registerGlobalStep(QStringLiteral("image_cache"), [] { ImageCache::instance().clearAll(); });
        // The coach's banner pictures were made for the previous account's gym.
        AccountReset::registerGlobalStep(QStringLiteral("veyla_banner_images"), &clearVeylaBannerImages);
        // AccountReset keeps plain pointers; the deleter's captures keep the queue and the REST
        // client alive until it is gone.
        return std::shared_ptr<AccountReset>(new AccountReset(cache, localDb, queue.get(), api.get()),
                                             [queue, api](AccountReset* p) { delete p; });
    },
    {.name = "accountResetProvider"});
