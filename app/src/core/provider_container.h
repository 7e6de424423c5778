#pragma once
// ProviderContainer: owns the state of every provider for the run (see
// core/provider.h for the provider kinds). Include either header; each
// brings the other.

#include "core/provider.h"

#include <unordered_map>

namespace core {

namespace detail {

template <class V>
bool sameProviderValue(const V& a, const V& b) {
    if constexpr (std::equality_comparable<V>)
        return a == b;
    else
        return false;
}

// One build of a provider: what it registered (dependencies, listeners,
// keep-alive holds, disposers) ends with it. A notifier also has one
// element-long scope (isBuild false) for the Ref its methods use.
class BuildState {
public:
    BuildState(ElementBase* e, ProviderContainer* c, bool build) : element(e), container(c), isBuild(build) {}
    ~BuildState();
    BuildState(const BuildState&) = delete;
    BuildState& operator=(const BuildState&) = delete;

    void addEdge(ElementBase& source, bool future);
    QObject* contextObject();
    void end();

    ElementBase* element;           // valid while mounted
    ProviderContainer* container;   // valid while mounted
    const bool isBuild;
    bool mounted = true;
    std::vector<ElementBase*> watched;
    std::vector<ElementBase*> futureWatched;
    std::vector<std::function<void()>> disposers;
    std::vector<std::shared_ptr<KeepAliveState>> links;
    std::unique_ptr<QObject> context;
};

// The state of one provider inside a container.
class ElementBase : public std::enable_shared_from_this<ElementBase> {
public:
    ElementBase() = default;
    virtual ~ElementBase();
    ElementBase(const ElementBase&) = delete;
    ElementBase& operator=(const ElementBase&) = delete;

    // Builds when stale (or when a dependency changed); throws on a cycle.
    void ensureFresh();
    // Ends the current build and marks the state stale; rebuilt on the next
    // event-loop turn when something listens, else at the next read.
    void invalidate();
    bool hasListeners() const { return m_subscriptions > 0 || !m_watchers.empty() || !m_futureWatchers.empty(); }
    bool canBeDisposed() const { return autoDispose && !hasListeners() && m_keepAlives == 0; }
    bool isDisposed() const { return m_disposed; }

    void attachNotifier(std::shared_ptr<NotifierBase> notifier);
    NotifierBase* notifierBase() const { return m_notifier.get(); }
    const Ref& scopeRef();  // the element-long Ref of a notifier's methods

    void addWatcher(BuildState* build, bool future);
    void removeWatcher(BuildState* build, bool future);
    void addSubscription() { ++m_subscriptions; }
    void removeSubscription();
    void addKeepAlive() { ++m_keepAlives; }
    void releaseKeepAlive();

    ProviderContainer* container = nullptr;
    ProviderKey key;
    QString name;
    bool autoDispose = false;
    ElementSignals events{this};

protected:
    // Computes the new state; publishBuild() then tells dependents and
    // subscribers, once the build is over (so they may read this provider).
    virtual void performBuild(Ref& ref) = 0;
    virtual void publishBuild() = 0;
    virtual void onBuildEnded(BuildState*) {}
    // Disposal; an element with waiters hands their resumption to the container.
    virtual void onDisposed() {}

    // Dependents are invalidated, then subscribers are told. With null
    // pointers (a sync build failed) only dependents are invalidated.
    void notifyChanged(const void* previous, const void* next);
    // An asynchronous provider started a new build or was set: those awaiting
    // its future through Ref::future rebuild.
    void notifyFutureChanged();
    bool building() const { return m_building; }
    BuildState* currentBuild() const { return m_build.get(); }
    void checkUsable() const;

private:
    friend class ::core::ProviderContainer;
    friend class ::core::Ref;
    void rebuild();
    void endBuild();
    void dispose();
    void markDependentsMayBeStale();

    std::shared_ptr<BuildState> m_build;
    std::shared_ptr<NotifierBase> m_notifier;
    std::shared_ptr<BuildState> m_scope;
    std::optional<Ref> m_scopeRef;
    std::vector<BuildState*> m_watchers;
    std::vector<BuildState*> m_futureWatchers;
    int m_subscriptions = 0;
    int m_keepAlives = 0;
    bool m_dirty = true;
    bool m_mayBeStale = false;
    bool m_building = false;
    bool m_invalidateAfterBuild = false;
    bool m_disposed = false;
    bool m_queuedRebuild = false;
    bool m_queuedDispose = false;
};

// A synchronous value: plain, state and notifier providers. A failing build
// keeps its error, which read() rethrows until a build succeeds.
template <class T>
class SyncElement final : public ElementBase {
public:
    using Builder = std::function<T(Ref&)>;
    explicit SyncElement(Builder b) : m_builder(std::move(b)) {}

    T read() {
        ensureFresh();
        return T(current());
    }
    const T& current() const {
        if (m_error) std::rethrow_exception(m_error);
        if (!m_value) throw std::logic_error("provider " + name.toStdString() + " has no state before its first build");
        return *m_value;
    }
    void setState(T next) {
        checkUsable();
        auto keep = shared_from_this();
        if (m_value && !m_error && sameProviderValue(*m_value, next)) return;
        std::optional<T> previous = std::move(m_value);
        m_value.emplace(std::move(next));
        m_error = nullptr;
        if (previous) {
            const T copy = *m_value;
            notifyChanged(&*previous, &copy);
        }
    }

protected:
    void performBuild(Ref& ref) override {
        m_published = Publish::nothing;
        try {
            T next = m_builder(ref);
            if (m_value && !m_error && sameProviderValue(*m_value, next)) return;
            const bool hadError = bool(m_error);
            m_previous = std::move(m_value);
            m_value.emplace(std::move(next));
            m_error = nullptr;
            m_published = m_previous ? Publish::change : hadError ? Publish::dependentsOnly : Publish::nothing;
        } catch (...) {
            m_error = std::current_exception();
            m_published = Publish::dependentsOnly;
        }
    }
    void publishBuild() override {
        const Publish what = std::exchange(m_published, Publish::nothing);
        if (what == Publish::change && m_previous && m_value) {
            const T previous = std::move(*m_previous);
            m_previous.reset();
            const T next = *m_value;
            notifyChanged(&previous, &next);
        } else if (what != Publish::nothing) {
            m_previous.reset();
            notifyChanged(nullptr, nullptr);
        }
    }
    void onDisposed() override {
        m_value.reset();
        m_previous.reset();
    }

private:
    enum class Publish { nothing, change, dependentsOnly };
    Builder m_builder;
    std::optional<T> m_value;
    std::exception_ptr m_error;
    std::optional<T> m_previous;  // between performBuild and publishBuild
    Publish m_published = Publish::nothing;
};

// An asynchronous value: future and async notifier providers.
template <class T>
class AsyncElement final : public ElementBase {
public:
    using Builder = std::function<QCoro::Task<T>(Ref&)>;
    explicit AsyncElement(Builder b) : m_builder(std::move(b)) {}

    AsyncValue<T> read() {
        ensureFresh();
        return m_state;
    }
    const AsyncValue<T>& state() const { return m_state; }

    // A notifier replaced the state.
    void setState(AsyncValue<T> next) {
        checkUsable();
        auto keep = shared_from_this();
        AsyncValue<T> previous = std::move(m_state);
        m_state = std::move(next);
        notifyFutureChanged();
        publish(previous);
    }

    // The first settled state from now on (data → value, error → rethrown).
    static QCoro::Task<T> settledValue(AsyncElement* element);

protected:
    void performBuild(Ref& ref) override {
        m_previous = m_state;
        m_state = m_state.asLoading();
        m_pending = currentBuild();
        // Runs the body up to its first suspension; a body that does not
        // suspend settles right here and only the final state is published.
        drive(ref, m_builder, this);
    }
    void publishBuild() override {
        if (!m_previous) return;
        const AsyncValue<T> previous = std::move(*m_previous);
        m_previous.reset();
        notifyFutureChanged();
        publish(previous);
    }
    void onBuildEnded(BuildState* b) override {
        if (m_pending == b) m_pending = nullptr;
    }
    void onDisposed() override;

private:
    struct Waiter {
        std::coroutine_handle<> handle;
        std::optional<AsyncValue<T>> result;
        bool disposed = false;
    };
    struct SettleAwaiter {
        AsyncElement* element;
        std::shared_ptr<Waiter> waiter = std::make_shared<Waiter>();
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h) {
            waiter->handle = h;
            element->m_waiters.push_back(waiter);
        }
        AsyncValue<T> await_resume() {
            if (waiter->disposed) throw ProviderDisposedError("provider was disposed before its value arrived");
            return std::move(*waiter->result);
        }
    };

    static QCoro::Task<void> drive(Ref ref, Builder body, AsyncElement* element) {
        std::optional<T> value;
        std::exception_ptr error;
        try {
            QCoro::Task<T> task = body(ref);
            value.emplace(co_await task);
        } catch (...) {
            error = std::current_exception();
        }
        // A build that was superseded or disposed while it ran: its late result is dropped.
        if (!ref.mounted()) co_return;
        element->settle(ref.m_state.get(), std::move(value), error);
    }

    void settle(BuildState* build, std::optional<T> value, std::exception_ptr error) {
        if (build != m_pending) return;
        m_pending = nullptr;
        auto keep = shared_from_this();
        AsyncValue<T> previous = m_state;
        m_state = value ? AsyncValue<T>::data(std::move(*value)) : AsyncValue<T>::error(error, m_state);
        if (building()) return;  // publishBuild() publishes once the build returns
        publish(previous);
    }

    void publish(const AsyncValue<T>& previous) {
        if (!sameProviderValue(previous, m_state)) {
            const AsyncValue<T> next = m_state;
            notifyChanged(&previous, &next);
        }
        if (m_state.isLoading() || m_waiters.empty() || isDisposed()) return;
        // Resumed last: a waiter may do anything, this element is not touched after.
        auto waiters = std::move(m_waiters);
        m_waiters.clear();
        const AsyncValue<T> snapshot = m_state;
        for (auto& w : waiters) {
            w->result = snapshot;
            w->handle.resume();
        }
    }

    Builder m_builder;
    AsyncValue<T> m_state;
    std::optional<AsyncValue<T>> m_previous;  // between performBuild and publishBuild
    BuildState* m_pending = nullptr;
    std::vector<std::shared_ptr<Waiter>> m_waiters;
};

template <class U>
QCoro::Task<U> guardTask(Ref ref, QCoro::Task<U> task) {
    // Awaited as an lvalue: GCC 12 may destroy a temporary awaitable twice.
    if constexpr (std::is_void_v<U>) {
        co_await task;
        ref.ensureMounted();
    } else {
        U value = co_await task;
        ref.ensureMounted();
        co_return value;
    }
}

}  // namespace detail

class ProviderContainer final : public QObject {
    Q_OBJECT
public:
    // Overrides replace providers (tests). The clock is the one bodies get
    // from Ref::clock(); by default Clock::instance().
    explicit ProviderContainer(std::initializer_list<Override> overrides = {}, Clock* clock = nullptr);
    ~ProviderContainer() override;

    // The current value (built now when stale). An asynchronous provider gives
    // its AsyncValue at once, loading until its body finishes.
    template <class P>
    typename P::Value read(const P& p) {
        return typed(p).read();
    }
    // The notifier object of a notifier or state provider (built first).
    template <class P>
    typename P::NotifierType& notifier(const P& p) {
        auto& el = typed(p);
        el.ensureFresh();
        return static_cast<typename P::NotifierType&>(*el.notifierBase());
    }
    // The value of an asynchronous provider once settled; its error is rethrown.
    template <class P>
    QCoro::Task<typename P::Result> future(const P& p) {
        return detail::AsyncElement<typename P::Result>::settledValue(&typed(p));
    }
    // Calls onValue(value) now and after every change, until `context` is
    // destroyed or the subscription is closed. The context is required.
    template <class P, class F>
    Subscription* watch(const P& p, QObject* context, F&& onValue) {
        auto& el = typed(p);
        const typename P::Value now = el.read();
        auto fn = std::make_shared<std::decay_t<F>>(std::forward<F>(onValue));
        Subscription* sub = subscribe(el, context);
        connectChanged<typename P::Value>(el, sub, [fn](const typename P::Value& next) { (*fn)(next); });
        (*fn)(now);
        return sub;
    }
    // Calls onChange(previous, next) (or onChange(next)) after every change.
    template <class P, class F>
    Subscription* listen(const P& p, QObject* context, F&& onChange) {
        auto& el = typed(p);
        el.ensureFresh();
        Subscription* sub = subscribe(el, context);
        connectChanged<typename P::Value>(el, sub, std::forward<F>(onChange));
        return sub;
    }

    // Marks the provider (or every member of the family) stale. Lazy and
    // coalesced: a watched provider builds once on the next event-loop turn,
    // an unwatched one at its next read. Its current build ends now.
    void invalidate(const ProviderBase& p);
    void invalidate(const FamilyBase& family);
    // Invalidates and reads at once.
    template <class P>
    typename P::Value refresh(const P& p) {
        invalidate(p);
        return read(p);
    }
    bool exists(const ProviderBase& p) const;

    // Runs pending rebuilds and disposals now (they otherwise run on the next turn).
    void flush();
    // Ends every build and drops every state; later use throws ProviderDisposedError.
    void dispose();
    bool isDisposed() const { return m_disposed; }
    Clock& clock() const;

private:
    friend class Ref;
    friend class detail::ElementBase;
    friend class detail::BuildState;
    template <class T>
    friend class detail::AsyncElement;

    template <class P>
    typename P::Element& typed(const P& p) {
        return static_cast<typename P::Element&>(elementFor(p));
    }
    detail::ElementBase& elementFor(const ProviderBase& p);
    Subscription* subscribe(detail::ElementBase& el, QObject* context);
    template <class V, class F>
    static void connectChanged(detail::ElementBase& el, Subscription* sub, F&& f) {
        QObject::connect(&el.events, &detail::ElementSignals::changed, sub,
                         [fn = std::decay_t<F>(std::forward<F>(f))](const void* prev, const void* next) mutable {
                             const V& p = *static_cast<const V*>(prev);
                             const V& n = *static_cast<const V*>(next);
                             if constexpr (std::is_invocable_v<decltype(fn)&, const V&, const V&>)
                                 fn(p, n);
                             else
                                 fn(n);
                         });
    }
    void checkAlive() const;
    void scheduleRebuild(detail::ElementBase* e);
    void scheduleDisposeCheck(detail::ElementBase* e);
    void postFlush();
    void disposeElement(const std::shared_ptr<detail::ElementBase>& e);
    void resumeDisposedWaiters();

    std::unordered_map<detail::ProviderKey, std::shared_ptr<detail::ElementBase>, detail::ProviderKeyHash> m_elements;
    std::vector<std::shared_ptr<detail::ElementBase>> m_order;  // creation order
    std::unordered_map<detail::ProviderKey, detail::ElementFactory, detail::ProviderKeyHash> m_overrides;
    QHash<const detail::ProviderDef*, Override::FamilyFactory> m_familyOverrides;
    std::vector<std::shared_ptr<detail::ElementBase>> m_rebuildQueue;
    std::vector<std::shared_ptr<detail::ElementBase>> m_disposeQueue;
    std::vector<std::coroutine_handle<>> m_disposedWaiters;
    Clock* m_clock = nullptr;
    bool m_flushPosted = false;
    bool m_disposed = false;
};

// --- Ref ------------------------------------------------------------------------

template <class P>
typename P::Value Ref::watch(const P& p) const {
    detail::BuildState& s = live();
    if (!s.isBuild) throw std::logic_error("Ref::watch is only for a provider's build");
    auto& el = s.container->typed(p);
    typename P::Value value = el.read();
    if (s.mounted) s.addEdge(el, false);
    return value;
}

template <class P>
typename P::Value Ref::read(const P& p) const {
    return live().container->typed(p).read();
}

template <class P>
typename P::NotifierType& Ref::notifier(const P& p) const {
    return live().container->notifier(p);
}

template <class P, class F>
void Ref::listen(const P& p, F&& onChange) const {
    detail::BuildState& s = live();
    auto& el = s.container->typed(p);
    el.ensureFresh();
    if (!s.mounted) return;
    Subscription* sub = s.container->subscribe(el, s.contextObject());
    ProviderContainer::connectChanged<typename P::Value>(el, sub, std::forward<F>(onChange));
}

template <class P>
QCoro::Task<typename P::Result> Ref::future(const P& p) const {
    detail::BuildState& s = live();
    auto& el = s.container->typed(p);
    el.ensureFresh();
    if (s.mounted && s.isBuild) s.addEdge(el, true);
    return detail::guardTask(*this, detail::AsyncElement<typename P::Result>::settledValue(&el));
}

template <class U>
QCoro::Task<U> Ref::guard(QCoro::Task<U> task) const {
    return detail::guardTask(*this, std::move(task));
}

// --- notifiers --------------------------------------------------------------------

template <class T>
const T& Notifier<T>::state() const {
    return static_cast<detail::SyncElement<T>&>(element()).current();
}

template <class T>
void Notifier<T>::setState(T next) {
    static_cast<detail::SyncElement<T>&>(element()).setState(std::move(next));
}

template <class T>
const AsyncValue<T>& AsyncNotifier<T>::state() const {
    return static_cast<detail::AsyncElement<T>&>(element()).state();
}

template <class T>
void AsyncNotifier<T>::setState(AsyncValue<T> next) {
    static_cast<detail::AsyncElement<T>&>(element()).setState(std::move(next));
}

// --- element factories --------------------------------------------------------------

template <class T>
detail::ElementFactory Provider<T>::makeFactory(Body body) {
    return [body = std::move(body)] { return std::make_unique<Element>(body); };
}

template <class T>
detail::ElementFactory StateProvider<T>::makeFactory(Body initial) {
    return [initial = std::move(initial)] {
        auto controller = std::make_shared<StateController<T>>(initial);
        auto el = std::make_unique<Element>([raw = controller.get()](Ref& ref) { return raw->build(ref); });
        el->attachNotifier(controller);
        return el;
    };
}

template <class N>
detail::ElementFactory NotifierProvider<N>::makeFactory(Body factory) {
    return [factory = std::move(factory)] {
        std::shared_ptr<N> notifier = factory();
        auto el = std::make_unique<Element>([raw = notifier.get()](Ref& ref) { return raw->build(ref); });
        el->attachNotifier(notifier);
        return el;
    };
}

template <class T>
detail::ElementFactory FutureProvider<T>::makeFactory(Body body) {
    return [body = std::move(body)] { return std::make_unique<Element>(body); };
}

template <class T>
detail::ElementFactory FutureProvider<T>::makeValueFactory(T value) {
    return makeFactory([value](Ref&) -> QCoro::Task<T> { co_return T(value); });
}

template <class N>
detail::ElementFactory AsyncNotifierProvider<N>::makeFactory(Body factory) {
    return [factory = std::move(factory)] {
        std::shared_ptr<N> notifier = factory();
        // The build holds the notifier, so a disposal while build() awaits
        // leaves the object alive until that coroutine ends.
        auto el = std::make_unique<Element>([notifier](Ref& ref) { return notifier->build(ref); });
        el->attachNotifier(notifier);
        return el;
    };
}

// --- asynchronous element -------------------------------------------------------------

template <class T>
QCoro::Task<T> detail::AsyncElement<T>::settledValue(AsyncElement* element) {
    // Subscribed while waiting, so the provider is not disposed and a stale
    // one is rebuilt on the next turn.
    std::unique_ptr<Subscription> hold(new Subscription(*element, nullptr));
    element->ensureFresh();
    AsyncValue<T> value = element->m_state;
    if (value.isLoading()) {
        SettleAwaiter awaiter{element};  // an lvalue: GCC 12 may destroy a temporary awaitable twice
        value = co_await awaiter;
    }
    if (value.hasError()) std::rethrow_exception(value.error());
    co_return T(value.value());
}

template <class T>
void detail::AsyncElement<T>::onDisposed() {
    auto waiters = std::move(m_waiters);
    m_waiters.clear();
    for (auto& w : waiters) {
        w->disposed = true;
        container->m_disposedWaiters.push_back(w->handle);
    }
}

}  // namespace core
