#pragma once
// The account-change reset: what the session clears when the signed-in
// account changes (every sign-in of any kind, a registration, a gym switch,
// a sign-out), so that nothing of the previous account stays visible or is
// sent under the new one. Restoring the session at start, the biometric
// unlock and a sign-out by the server (401) reset nothing.
//
// One registry that later work extends:
//  - steps (`registerStep`): the disk and memory caches to clear. Built in,
//    in this order: the response cache ("response_cache"), the request
//    queue's account rule ("sync_queue"), the local boxes ("local_db"), then
//    the cold-boot tracker ("cold_boot_tracker", a hook other code sets with
//    `setColdBootTrackerClear`), then every step registered process-wide
//    with `registerGlobalStep` (the memory caches of screens), then the steps
//    added to this instance (the push service's "parked_push_tap"). `run`
//    runs all of them; a failing step is logged
//    with "[AUTH]" and the rest still run (background steps never throw).
//    Registered today: "net_image_failures" (the addresses of images that
//    failed to load), "image_cache" (the program's image cache, memory and
//    disk). Each memory cache a screen keeps for one account
//    registers its clear here under its own name when it is built: the chat
//    cards of shared posts, plans and diets, the chat message cache, the
//    starred GIFs, the exercise thumbnails (waiting requests complete with
//    nothing), the chat drafts, the meal page's custom meals, the coach's
//    banner images. A name registered again replaces its earlier step.
//  - data providers (`registerDataProvider` / `registerDataFamily`, process
//    wide): `invalidateProviders` sets the REST client's active gym to none
//    and invalidates each of them, in registration order.
//
// The request queue's rule: a sign-in passes the new account's id, and only
// the items of other accounts are dropped, so the same account signing in
// again (for instance after the server signed it out) keeps its unsent
// items. A sign-in whose account is not known yet (the reset before a
// registration) leaves the queue alone; the session hands the queue the
// account once it is known. An explicit sign-out and a gym switch empty the
// queue (its items were meant for the gym the requests would no longer name).

#include "providers/session_providers.h"
#include "core/provider.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

class ApiClient;
class LocalDb;
class PersistentCache;
class SyncQueue;

// Why the reset runs.
struct AccountChange {
    enum class Kind { signIn, signOut, gymSwitch };
    Kind kind = Kind::signIn;
    // The account now signed in; none for a sign-out, or when not known yet.
    std::optional<QString> userId;
    // For log lines: "login", "register", "logout", "switchGym" ….
    QString operation;
};

class AccountReset {
public:
    using AsyncStep = std::function<QCoro::Task<void>(AccountChange)>;
    using SyncStep = std::function<void(const AccountChange&)>;

    // Any of the objects may be null (that built-in step then does nothing).
    AccountReset(PersistentCache* cache, LocalDb* localDb, SyncQueue* queue, ApiClient* api);

    // Adds a step to this instance; it runs after the built-in and global ones.
    void registerStep(QString name, AsyncStep step);
    void registerStep(QString name, SyncStep step);

    // Runs every step in order, logging and going on past failures. Returns
    // the names of the steps that failed (empty when all succeeded).
    QCoro::Task<QStringList> run(AccountChange change);

    // The provider side: the REST client's active gym to none, then every
    // registered data provider and family invalidated in `container`. Never throws.
    void invalidateProviders(core::ProviderContainer& container) const;

    // The names of the steps `run` runs, in order.
    QStringList stepNames() const;

    // --- process-wide registrations ----------------------------------------
    // The clear of the record of which cache keys were answered from disk in
    // this run. Replaces any earlier one; an empty function removes it.
    static void setColdBootTrackerClear(std::function<void()> clear);
    // A memory cache to clear on every account change (runs synchronously).
    // A name registered again replaces the earlier step.
    static void registerGlobalStep(QString name, std::function<void()> clear);
    // Data providers to invalidate on every account change. The objects must
    // live for the whole program (providers are declared as globals).
    static void registerDataProvider(const core::ProviderBase& provider);
    static void registerDataFamily(const core::FamilyBase& family);

private:
    struct Step {
        QString name;
        AsyncStep run;
    };
    std::vector<Step> allSteps() const;

    PersistentCache* m_cache;
    LocalDb* m_localDb;
    SyncQueue* m_queue;
    ApiClient* m_api;
    std::vector<Step> m_steps;
};

// The reset of this provider container, over the response cache, the local
// boxes, the request queue and the REST client of the same container.
extern const core::Provider<std::shared_ptr<AccountReset>> accountResetProvider;


