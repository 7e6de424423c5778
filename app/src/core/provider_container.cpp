/*
 * Keeps one lazily built, cached state per provider key and drives its life from build through
 * invalidation and rebuild to disposal. A read finds or creates the element in elementFor, then
 * ensureFresh rebuilds it when stale, with a new BuildState collecting the edges, disposers and
 * keep-alive holds of that run. Invalidation ends the build at once and pushes a may-be-stale mark
 * down to the dependents, while rebuilds and drops are queued for flush, normally on the next
 * event-loop turn. Builds and elements refer to each other by raw pointer, so a build must end
 * before an element it watches is destroyed.
 */
#include "core/provider_container.h"

#include "core/clock.h"
#include "core/log.h"

namespace core {

namespace detail {

std::shared_ptr<const ProviderDef> makeProviderDef(const ProviderOptions& options, bool family) {
    auto def = std::make_shared<ProviderDef>();
    def->name = options.name ? QString::fromUtf8(options.name) : QStringLiteral("(unnamed)");
    def->autoDispose = options.autoDispose;
    def->family = family;
    return def;
}

namespace {
void logProviderFailure(const QString& where, const QString& provider, const std::exception_ptr& error) {
    logLine(QStringLiteral("[Provider] ") + where + QStringLiteral(" failed in ") + provider + QStringLiteral(": ") +
            defaultErrorText(error));
}
}  // namespace

// --- BuildState -------------------------------------------------------------------

BuildState::~BuildState() { end(); }

// Records the edge on both sides, so that end() can take this build out of the source's watcher
// list. A repeated watch of one source adds nothing, but the same source may stand once in each of
// the two lists.
void BuildState::addEdge(ElementBase& source, bool future) {
    auto& list = future ? futureWatched : watched;
    if (std::find(list.begin(), list.end(), &source) != list.end()) return;
    list.push_back(&source);
    source.addWatcher(this, future);
}

QObject* BuildState::contextObject() {
    if (!context) context = std::make_unique<QObject>();
    return context.get();
}

// Runs at most once per build. mounted goes false before the disposers run, so a Ref used inside
// one already counts as ended: an onDispose() made there runs its function at once and does not
// extend this loop.
void BuildState::end() {
    if (!mounted) return;
    mounted = false;
    const QString owner = element ? element->name : QString();
    auto toRun = std::move(disposers);
    disposers.clear();
    for (auto& fn : toRun) {
        try {
            // A throwing disposer is logged and the rest still run, since the edges and holds
            // below must be released in any case.
            fn();
        } catch (...) {
            logProviderFailure(QStringLiteral("onDispose"), owner, std::current_exception());
        }
    }
    // Subscriptions, timers and connections of this build end with its context.
    context.reset();
    for (auto& link : links) {
        if (ElementBase* e = link->element) {
            // Cleared before the release, so that a later KeepAliveLink::close() on the same state
            // finds null and the hold is not counted down twice.
            link->element = nullptr;
            e->releaseKeepAlive();
        }
    }
    links.clear();
    auto w = std::move(watched);
    auto fw = std::move(futureWatched);
    watched.clear();
    futureWatched.clear();
    for (ElementBase* e : w) e->removeWatcher(this, false);
    for (ElementBase* e : fw) e->removeWatcher(this, true);
}

// --- ElementBase ------------------------------------------------------------------

ElementBase::~ElementBase() {
    if (m_build) m_build->end();
    if (m_scope) m_scope->end();
    if (m_notifier) m_notifier->m_element = nullptr;
}

void ElementBase::checkUsable() const {
    if (m_disposed) throw ProviderDisposedError("provider " + name.toStdString() + " was disposed");
}

// Brings the state up to date with as little work as possible. Say A watches B and B was
// invalidated: B is refreshed first. If an int B goes from 1 to 2, it invalidates A, which is then
// dirty and rebuilds; if B comes out as 1 again, A keeps its build.
void ElementBase::ensureFresh() {
    checkUsable();
    if (m_building) throw std::logic_error("circular dependency on provider " + name.toStdString());
    auto keep = shared_from_this();
    if (m_mayBeStale && !m_dirty && m_build) {
        // A dependency was invalidated: bring it up to date first; a change of
        // its value invalidates this element.
        std::vector<ElementBase*> deps = m_build->watched;
        deps.insert(deps.end(), m_build->futureWatched.begin(), m_build->futureWatched.end());
        for (ElementBase* d : deps) {
            if (m_dirty) break;
            d->ensureFresh();
        }
    }
    m_mayBeStale = false;
    if (m_dirty) rebuild();
}

void ElementBase::rebuild() {
    endBuild();
    m_dirty = false;
    m_build = std::make_shared<BuildState>(this, container, true);
    Ref ref(m_build);
    m_building = true;
    try {
        performBuild(ref);
    } catch (...) {
        m_building = false;
        throw;
    }
    // Reset before publishing: a subscriber that reads this provider would otherwise get the
    // circular dependency error, and an invalidate() from it would be deferred instead of acting
    // now.
    m_building = false;
    publishBuild();
    // Serves an invalidate() made during the build. The finished result is published first, then
    // marked stale.
    if (m_invalidateAfterBuild && !m_disposed) {
        m_invalidateAfterBuild = false;
        invalidate();
    }
}

// The build is detached from the element before it ends, and the local pointer keeps it alive
// meanwhile. onBuildEnded comes first so that an asynchronous element forgets its pending build
// and ignores the late result.
void ElementBase::endBuild() {
    if (!m_build) return;
    std::shared_ptr<BuildState> b = std::move(m_build);
    m_build.reset();
    onBuildEnded(b.get());
    b->end();
}

void ElementBase::invalidate() {
    if (m_disposed) return;
    if (m_building) {  // asked from inside its own build: once it returns
        m_invalidateAfterBuild = true;
        return;
    }
    // Disposers run inside endBuild() and may drop other references to this element.
    auto keep = shared_from_this();
    endBuild();
    m_dirty = true;
    markDependentsMayBeStale();
    if (hasListeners())
        container->scheduleRebuild(this);
    else
        container->scheduleDisposeCheck(this);
}

// Walks down the graph without ending any build. An element already dirty or marked is skipped, so
// if B and C watch A and D watches both, D is marked through B and not visited again through C.
void ElementBase::markDependentsMayBeStale() {
    auto mark = [this](const std::vector<BuildState*>& list) {
        const std::vector<BuildState*> copy = list;
        for (BuildState* b : copy) {
            ElementBase* e = b->element;
            if (!b->mounted || !e || e->m_dirty || e->m_mayBeStale) continue;
            e->m_mayBeStale = true;
            if (e->hasListeners()) container->scheduleRebuild(e);
            e->markDependentsMayBeStale();
        }
    };
    mark(m_watchers);
    mark(m_futureWatchers);
}

void ElementBase::notifyChanged(const void* previous, const void* next) {
    // A copy, because each invalidated dependent ends its build and removes itself from
    // m_watchers.
    const std::vector<BuildState*> dependents = m_watchers;
    for (BuildState* b : dependents) {
        if (b->mounted && b->element) b->element->invalidate();
    }
    // Both pointers refer to locals of the caller, so a slot must copy what it wants to keep
    // before it returns.
    if (previous && next) Q_EMIT events.changed(previous, next);
}

// Separate from notifyChanged(), so that a load settling after its build has returned resumes the
// dependents awaiting it rather than restarting them.
void ElementBase::notifyFutureChanged() {
    const std::vector<BuildState*> dependents = m_futureWatchers;
    for (BuildState* b : dependents) {
        if (b->mounted && b->element) b->element->invalidate();
    }
}

void ElementBase::attachNotifier(std::shared_ptr<NotifierBase> notifier) {
    m_notifier = std::move(notifier);
    m_notifier->m_element = this;
}

// Created on first use and kept across rebuilds, until disposal. Because its isBuild is false,
// Ref::watch rejects it.
const Ref& ElementBase::scopeRef() {
    checkUsable();
    if (!m_scopeRef) {
        m_scope = std::make_shared<BuildState>(this, container, false);
        m_scopeRef.emplace(Ref(m_scope));
    }
    return *m_scopeRef;
}

void ElementBase::addWatcher(BuildState* build, bool future) { (future ? m_futureWatchers : m_watchers).push_back(build); }

void ElementBase::removeWatcher(BuildState* build, bool future) {
    auto& list = future ? m_futureWatchers : m_watchers;
    list.erase(std::remove(list.begin(), list.end(), build), list.end());
    // Just a check is queued, not a drop: a rebuilding dependent removes its old edges before it
    // adds new ones, and may watch this element again before the flush.
    if (!m_disposed && !hasListeners()) container->scheduleDisposeCheck(this);
}

void ElementBase::removeSubscription() {
    --m_subscriptions;
    if (!m_disposed && !hasListeners()) container->scheduleDisposeCheck(this);
}

// With two holds, the first release goes from 2 to 1 and does nothing; the second reaches 0 and
// queues a check, which still looks for listeners.
void ElementBase::releaseKeepAlive() {
    --m_keepAlives;
    if (!m_disposed && m_keepAlives == 0) container->scheduleDisposeCheck(this);
}

// The build's disposers run while the element still counts as usable, the scope's after m_disposed
// is set. The notifier loses its back pointer before it is released, so one held elsewhere throws
// on use instead of reaching a dead element.
void ElementBase::dispose() {
    if (m_disposed) return;
    auto keep = shared_from_this();
    endBuild();
    m_disposed = true;
    if (m_scope) m_scope->end();
    if (m_notifier) m_notifier->m_element = nullptr;
    onDisposed();
    m_notifier.reset();
}

}  // namespace detail

// --- KeepAliveLink, Subscription ----------------------------------------------------

void KeepAliveLink::close() const {
    if (!m_state) return;
    if (detail::ElementBase* e = m_state->element) {
        m_state->element = nullptr;
        e->releaseKeepAlive();
    }
}

Subscription::Subscription(detail::ElementBase& source, QObject* parent)
    : QObject(parent), m_source(&source.events) {
    source.addSubscription();
}

Subscription::~Subscription() { detach(); }

// Shared by close() and the destructor. Clearing m_source makes the second call a no-op, so the
// listener count drops once.
void Subscription::detach() {
    detail::ElementSignals* source = m_source.data();
    if (!source) return;
    m_source = nullptr;
    QObject::disconnect(source, nullptr, this, nullptr);
    source->element->removeSubscription();
}

// Callbacks stop at once but deletion waits for the event loop, so a callback can close the
// subscription it is running from.
void Subscription::close() {
    detach();
    deleteLater();
}

// --- Ref --------------------------------------------------------------------------

detail::BuildState& Ref::live() const {
    if (!m_state || !m_state->mounted) throw ProviderDisposedError("the provider build has ended");
    return *m_state;
}

bool Ref::mounted() const { return m_state && m_state->mounted; }

void Ref::ensureMounted() const { (void)live(); }

void Ref::invalidate(const ProviderBase& p) const {
    if (mounted()) m_state->container->invalidate(p);
}

void Ref::invalidate(const FamilyBase& family) const {
    if (mounted()) m_state->container->invalidate(family);
}

void Ref::invalidateSelf() const {
    if (!mounted()) return;
    detail::ElementBase* e = m_state->element;
    // A build's Ref may act just while its build is the current one; a notifier's scope Ref has no
    // such limit.
    if (!m_state->isBuild || e->m_build == m_state) e->invalidate();
}

// After the build has ended the function runs right away, so a resource obtained late is still
// released. Otherwise the functions run in the order they were added.
void Ref::onDispose(std::function<void()> fn) const {
    if (!fn) return;
    if (!mounted()) {
        fn();
        return;
    }
    m_state->disposers.push_back(std::move(fn));
}

// The build keeps the link too, so the hold ends with the build even if close() is never called.
// An ended build gives an empty link.
KeepAliveLink Ref::keepAlive() const {
    if (!mounted()) return {};
    auto link = std::make_shared<detail::KeepAliveState>();
    link->element = m_state->element;
    link->element->addKeepAlive();
    m_state->links.push_back(link);
    return KeepAliveLink(link);
}

QObject* Ref::context() const { return live().contextObject(); }

Clock& Ref::clock() const { return live().container->clock(); }

ProviderContainer& Ref::container() const { return *live().container; }

// --- NotifierBase -------------------------------------------------------------------

NotifierBase::~NotifierBase() = default;

detail::ElementBase& NotifierBase::element() const {
    if (!m_element) throw ProviderDisposedError("the notifier's provider was disposed");
    return *m_element;
}

const Ref& NotifierBase::ref() const { return element().scopeRef(); }

// --- ProviderContainer ----------------------------------------------------------------

ProviderContainer::ProviderContainer(std::initializer_list<Override> overrides, Clock* clock) : m_clock(clock) {
    for (const Override& o : overrides) {
        if (o.m_familyFactory)
            m_familyOverrides.insert(o.m_key.def, o.m_familyFactory);
        else
            m_overrides[o.m_key] = o.m_factory;
    }
}

ProviderContainer::~ProviderContainer() { dispose(); }

Clock& ProviderContainer::clock() const { return m_clock ? *m_clock : Clock::instance(); }

void ProviderContainer::checkAlive() const {
    if (m_disposed) throw ProviderDisposedError("the provider container was disposed");
}

// Finds or creates the element without building it. An override of the exact key beats one of its
// family, which beats the provider's own factory; the family override is tried only when the key
// has an argument.
detail::ElementBase& ProviderContainer::elementFor(const ProviderBase& p) {
    checkAlive();
    if (auto it = m_elements.find(p.m_key); it != m_elements.end()) return *it->second;
    detail::ElementFactory factory = p.m_factory;
    if (auto o = m_overrides.find(p.m_key); o != m_overrides.end()) {
        factory = o->second;
    } else if (p.m_key.arg) {
        if (auto f = m_familyOverrides.constFind(p.m_key.def); f != m_familyOverrides.constEnd())
            factory = (*f)(*p.m_key.arg);
    }
    std::shared_ptr<detail::ElementBase> el(factory());
    el->container = this;
    el->key = p.m_key;
    el->name = p.m_def->name;
    el->autoDispose = p.m_def->autoDispose;
    m_elements.emplace(p.m_key, el);
    m_order.push_back(el);
    // Read once and never listened to: dropped on the next turn.
    if (el->autoDispose) scheduleDisposeCheck(el.get());
    return *el;
}

Subscription* ProviderContainer::subscribe(detail::ElementBase& el, QObject* context) {
    // The context becomes the parent that deletes the subscription; without one nothing would own
    // it.
    if (!context) throw std::invalid_argument("a provider subscription needs a context object");
    return new Subscription(el, context);
}

bool ProviderContainer::exists(const ProviderBase& p) const { return m_elements.count(p.m_key) > 0; }

// Does not create an element: a provider not yet read has nothing to invalidate. The local pointer
// keeps the element alive while its disposers run.
void ProviderContainer::invalidate(const ProviderBase& p) {
    if (m_disposed) return;
    if (auto it = m_elements.find(p.m_key); it != m_elements.end()) {
        std::shared_ptr<detail::ElementBase> el = it->second;
        el->invalidate();
    }
}

void ProviderContainer::invalidate(const FamilyBase& family) {
    if (m_disposed) return;
    // Collected first, since disposers run by invalidate() may create elements and so change
    // m_order.
    std::vector<std::shared_ptr<detail::ElementBase>> members;
    for (const auto& e : m_order)
        if (e->key.def == family.id()) members.push_back(e);
    for (const auto& e : members) e->invalidate();
}

// The flag keeps an element from being queued twice, and the queued shared pointer keeps it alive
// until the flush.
void ProviderContainer::scheduleRebuild(detail::ElementBase* e) {
    if (m_disposed || e->m_queuedRebuild) return;
    e->m_queuedRebuild = true;
    m_rebuildQueue.push_back(e->shared_from_this());
    postFlush();
}

void ProviderContainer::scheduleDisposeCheck(detail::ElementBase* e) {
    // Callers need not test autoDispose, as other elements are filtered out here.
    if (m_disposed || !e->autoDispose || e->m_queuedDispose) return;
    e->m_queuedDispose = true;
    m_disposeQueue.push_back(e->shared_from_this());
    postFlush();
}

void ProviderContainer::postFlush() {
    if (m_flushPosted || m_disposed) return;
    m_flushPosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Reset before the flush, so that work scheduled during or after it can post another
            // one.
            m_flushPosted = false;
            flush();
        },
        Qt::QueuedConnection);
}

// Repeats until both queues are empty. If A watches B and both are auto-disposed, dropping A
// removes B's last watcher and queues B, which goes in the next pass.
void ProviderContainer::flush() {
    while (!m_disposed && (!m_rebuildQueue.empty() || !m_disposeQueue.empty())) {
        // Rebuilds first, so that a provider a rebuild still watches is not dropped.
        while (!m_disposed && !m_rebuildQueue.empty()) {
            auto queue = std::move(m_rebuildQueue);
            m_rebuildQueue.clear();
            for (const auto& e : queue) {
                // Cleared before the rebuild, so that an element invalidated again meanwhile can
                // rejoin the queue.
                e->m_queuedRebuild = false;
                // Things may have changed since queuing: a read may have refreshed the element, or
                // its last listener may have left, in which case it stays stale until read.
                if (m_disposed || e->m_disposed || !(e->m_dirty || e->m_mayBeStale) || !e->hasListeners()) continue;
                try {
                    e->ensureFresh();
                } catch (...) {
                    detail::logProviderFailure(QStringLiteral("rebuild"), e->name, std::current_exception());
                }
            }
        }
        auto queue = std::move(m_disposeQueue);
        m_disposeQueue.clear();
        for (const auto& e : queue) {
            e->m_queuedDispose = false;
            // Conditions are tested now and not when queued, so an element that has since gained a
            // listener or a hold stays.
            if (!m_disposed && !e->m_disposed && e->canBeDisposed()) disposeElement(e);
        }
    }
}

void ProviderContainer::disposeElement(const std::shared_ptr<detail::ElementBase>& e) {
    // Taken out of the map before its disposers run, so a read from one of them creates a new
    // element instead of finding the dying one.
    m_elements.erase(e->key);
    m_order.erase(std::remove(m_order.begin(), m_order.end(), e), m_order.end());
    e->dispose();
    resumeDisposedWaiters();
}

// The waiters are already marked disposed, so each resumes into a ProviderDisposedError. The list
// is emptied first because resumed code may get back here.
void ProviderContainer::resumeDisposedWaiters() {
    auto waiters = std::move(m_disposedWaiters);
    m_disposedWaiters.clear();
    for (auto h : waiters) h.resume();
}

void ProviderContainer::dispose() {
    if (m_disposed) return;
    // Set first: from here on nothing more is queued and elementFor() throws, even for code run by
    // the disposers below.
    m_disposed = true;
    // Holds the elements until both passes are done, because ending one build calls into the
    // elements it watched.
    auto elements = std::move(m_order);
    m_order.clear();
    m_elements.clear();
    m_rebuildQueue.clear();
    m_disposeQueue.clear();
    // Every build ends first (late results are dropped), then the states go.
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) (*it)->endBuild();
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) (*it)->dispose();
    resumeDisposedWaiters();
}

}  // namespace core
