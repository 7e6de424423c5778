#pragma once
// Providers: named, lazily built values that screens and other providers
// read, watch and listen to, held by one ProviderContainer for the run.
//
//   Provider<T>               a value computed once (services, configuration)
//   StateProvider<T>          a value anyone may set (a counter, a lifecycle state)
//   NotifierProvider<N>       a value owned by a Notifier<T> subclass with methods
//   FutureProvider<T>         an AsyncValue<T> computed by a coroutine body
//   AsyncNotifierProvider<N>  an AsyncValue<T> owned by an AsyncNotifier<T> subclass
//   …Family<…, Arg>           one member per argument value (== and qHash of Arg)
//
// Every kind takes ProviderOptions: `core::autoDispose` drops an unwatched
// member on the next event-loop turn; the default keeps it for the run.
// docs/foundations/providers.md shows how to declare and use them.

#include "core/async_value.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <concepts>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

namespace core {

class Clock;
class ProviderContainer;
class Ref;
class NotifierBase;
class Subscription;

// Thrown when a build, a notifier or the container is used after it ended
// (the result of a superseded build is dropped this way).
class ProviderDisposedError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ProviderOptions {
    bool autoDispose = false;
    const char* name = nullptr;  // for log lines and error messages
};
inline constexpr ProviderOptions autoDispose{true, nullptr};

namespace detail {

class ElementBase;
class BuildState;
template <class T>
class SyncElement;
template <class T>
class AsyncElement;

// What identifies a provider: one definition per declaration (shared by its
// copies), plus the argument for a family member.
struct ProviderDef {
    QString name;
    bool autoDispose = false;
    bool family = false;
};
std::shared_ptr<const ProviderDef> makeProviderDef(const ProviderOptions& options, bool family);

class ArgBase {
public:
    virtual ~ArgBase() = default;
    virtual size_t hash() const = 0;
    virtual bool equals(const ArgBase& other) const = 0;  // other belongs to the same family
};

template <class A>
class ArgHolder final : public ArgBase {
public:
    explicit ArgHolder(A v) : value(std::move(v)) {}
    size_t hash() const override {
        using ::qHash;  // Qt's overloads, plus the argument type's own through ADL
        return size_t(qHash(value));
    }
    bool equals(const ArgBase& other) const override { return value == static_cast<const ArgHolder&>(other).value; }
    const A value;
};

struct ProviderKey {
    const ProviderDef* def = nullptr;
    std::shared_ptr<const ArgBase> arg;  // null unless a family member
    bool operator==(const ProviderKey& o) const {
        return def == o.def && (arg == o.arg || (arg && o.arg && arg->equals(*o.arg)));
    }
};
struct ProviderKeyHash {
    size_t operator()(const ProviderKey& k) const {
        return std::hash<const void*>()(k.def) ^ (k.arg ? k.arg->hash() * 0x9e3779b97f4a7c15ULL : 0);
    }
};

using ElementFactory = std::function<std::unique_ptr<ElementBase>()>;

// The change signal of one provider state. The arguments point at the
// previous and next value (of the provider's value type) during the emission.
class ElementSignals final : public QObject {
    Q_OBJECT
public:
    explicit ElementSignals(ElementBase* e) : element(e) {}
    ElementBase* const element;
Q_SIGNALS:
    void changed(const void* previous, const void* next);
};

struct KeepAliveState {
    ElementBase* element = nullptr;  // null once released
};

}  // namespace detail

// A hold that keeps an auto-disposing provider alive until close() or until
// the build that took it ends. Dropping the handle does not release it.
class KeepAliveLink {
public:
    KeepAliveLink() = default;
    void close() const;
    bool isActive() const { return m_state && m_state->element; }

private:
    friend class Ref;
    explicit KeepAliveLink(std::shared_ptr<detail::KeepAliveState> s) : m_state(std::move(s)) {}
    std::shared_ptr<detail::KeepAliveState> m_state;
};

// One subscription (watch or listen) to a provider. It is a child of the
// context object given when subscribing, so it ends when the context dies;
// close() ends it earlier. While it exists it keeps the provider alive.
class Subscription final : public QObject {
    Q_OBJECT
public:
    ~Subscription() override;
    void close();
    bool isActive() const { return !m_source.isNull(); }

private:
    friend class ProviderContainer;
    friend class Ref;
    template <class T>
    friend class detail::AsyncElement;
    Subscription(detail::ElementBase& source, QObject* parent);
    void detach();
    QPointer<detail::ElementSignals> m_source;
};

// --- provider handles (what a declaration holds) -----------------------------

class ProviderBase {
public:
    QString name() const { return m_def->name; }
    const detail::ProviderKey& key() const { return m_key; }

protected:
    ProviderBase(std::shared_ptr<const detail::ProviderDef> def, std::shared_ptr<const detail::ArgBase> arg,
                 detail::ElementFactory factory)
        : m_def(std::move(def)), m_key{m_def.get(), std::move(arg)}, m_factory(std::move(factory)) {}

private:
    friend class ProviderContainer;
    std::shared_ptr<const detail::ProviderDef> m_def;
    detail::ProviderKey m_key;
    detail::ElementFactory m_factory;
};

class FamilyBase {
public:
    QString name() const { return m_def->name; }
    const detail::ProviderDef* id() const { return m_def.get(); }

protected:
    explicit FamilyBase(const ProviderOptions& options) : m_def(detail::makeProviderDef(options, true)) {}
    std::shared_ptr<const detail::ProviderDef> m_def;
};

// --- Ref: what a provider body receives --------------------------------------

// A Ref belongs to one build. Once the build ended (rebuild, invalidation,
// disposal) reads throw ProviderDisposedError, while invalidate,
// invalidateSelf and keepAlive do nothing and onDispose runs its function at
// once — so a late timer or callback of an ended build is harmless.
class Ref {
public:
    // Reads p and rebuilds this provider when p changes. Only inside a build.
    template <class P>
    typename P::Value watch(const P& p) const;
    // Reads p once, without a dependency.
    template <class P>
    typename P::Value read(const P& p) const;
    // The notifier object of a notifier or state provider.
    template <class P>
    typename P::NotifierType& notifier(const P& p) const;
    // Calls onChange(previous, next) (or onChange(next)) on every change of p,
    // until this build ends.
    template <class P, class F>
    void listen(const P& p, F&& onChange) const;
    // The value of an asynchronous provider once it has settled (its error is
    // rethrown). Inside a build it also rebuilds this provider when p starts a
    // new build. Throws ProviderDisposedError if this build ended meanwhile.
    template <class P>
    QCoro::Task<typename P::Result> future(const P& p) const;

    void invalidate(const ProviderBase& p) const;
    void invalidate(const FamilyBase& family) const;
    // Marks this provider stale: it builds again (see ProviderContainer::invalidate).
    void invalidateSelf() const;
    // Runs fn when this build ends (rebuild, invalidation, disposal); at once if it already ended.
    void onDispose(std::function<void()> fn) const;
    // Keeps an auto-disposing provider alive (see KeepAliveLink).
    KeepAliveLink keepAlive() const;

    // False once the build was superseded or disposed: its result is dropped.
    bool mounted() const;
    void ensureMounted() const;  // throws ProviderDisposedError when not mounted
    // co_await ref.guard(task): the task's result, or ProviderDisposedError
    // when this build ended while it ran — the "still mounted" check in one line.
    template <class U>
    QCoro::Task<U> guard(QCoro::Task<U> task) const;

    // A QObject that lives as long as this build: the context for timers and
    // connections that belong to the build.
    QObject* context() const;
    Clock& clock() const;
    ProviderContainer& container() const;

private:
    friend class ProviderContainer;
    friend class NotifierBase;
    friend class detail::ElementBase;
    template <class T>
    friend class detail::SyncElement;
    template <class T>
    friend class detail::AsyncElement;
    explicit Ref(std::shared_ptr<detail::BuildState> s) : m_state(std::move(s)) {}
    detail::BuildState& live() const;  // the state, mounted, or ProviderDisposedError
    std::shared_ptr<detail::BuildState> m_state;
};

// --- notifiers ---------------------------------------------------------------

// Base of notifier classes. A notifier is created at the first read of its
// provider, builds its state with build(), and is destroyed when the provider
// is disposed; a rebuild calls build() again on the same object. Methods that
// co_await keep a QPointer to the notifier and check it after each await.
class NotifierBase : public QObject {
public:
    ~NotifierBase() override;
    bool attached() const { return m_element != nullptr; }

protected:
    NotifierBase() = default;
    // For methods: read, notifier, future, invalidate, invalidateSelf. Its
    // listen/onDispose/keepAlive last as long as the provider; watch is for
    // build() only.
    const Ref& ref() const;
    detail::ElementBase& element() const;  // the attached element or ProviderDisposedError

private:
    friend class detail::ElementBase;
    detail::ElementBase* m_element = nullptr;
};

template <class T>
class Notifier : public NotifierBase {
public:
    using State = T;
    virtual T build(Ref& ref) = 0;
    // The current state; std::logic_error before the first build.
    const T& state() const;

protected:
    // Publishes a new state (listeners are told when it differs from the current one).
    void setState(T next);
};

template <class T>
class AsyncNotifier : public NotifierBase {
public:
    using State = AsyncValue<T>;
    using ValueType = T;
    virtual QCoro::Task<T> build(Ref& ref) = 0;
    const AsyncValue<T>& state() const;

protected:
    // Replaces the state. A build still running goes on and its result replaces this one.
    void setState(AsyncValue<T> next);
    void setValue(T value) { setState(AsyncValue<T>::data(std::move(value))); }
};

// The notifier of a StateProvider: a value any reader may set.
template <class T>
class StateController final : public Notifier<T> {
public:
    explicit StateController(std::function<T(Ref&)> initial) : m_initial(std::move(initial)) {}
    T build(Ref& ref) override { return m_initial(ref); }
    void set(T value) { this->setState(std::move(value)); }
    template <class F>
    void update(F&& f) {
        this->setState(std::forward<F>(f)(this->state()));
    }

private:
    std::function<T(Ref&)> m_initial;
};

// --- provider kinds ------------------------------------------------------------

template <class T>
class Provider final : public ProviderBase {
public:
    using Value = T;
    using Element = detail::SyncElement<T>;
    using Body = std::function<T(Ref&)>;
    using OverrideBody = Body;
    using OverrideValue = T;

    template <class F>
        requires std::is_invocable_r_v<T, F&, Ref&>
    explicit Provider(F body, const ProviderOptions& options = {})
        : ProviderBase(detail::makeProviderDef(options, false), nullptr, makeFactory(Body(std::move(body)))) {
        static_assert(!detail::isStringBuilder<std::decay_t<std::invoke_result_t<F&, Ref&>>>,
                      "the body must return QString explicitly (-> QString)");
    }

    static detail::ElementFactory makeFactory(Body body);
    static detail::ElementFactory makeValueFactory(T value) {
        return makeFactory([value](Ref&) { return value; });
    }

private:
    template <class, class>
    friend class Family;
    Provider(std::shared_ptr<const detail::ProviderDef> d, std::shared_ptr<const detail::ArgBase> a,
             detail::ElementFactory f)
        : ProviderBase(std::move(d), std::move(a), std::move(f)) {}
};

template <class T>
class StateProvider final : public ProviderBase {
public:
    using Value = T;
    using Element = detail::SyncElement<T>;
    using NotifierType = StateController<T>;
    using Body = std::function<T(Ref&)>;  // gives the initial value
    using OverrideBody = Body;
    using OverrideValue = T;

    template <class F>
        requires std::is_invocable_r_v<T, F&, Ref&>
    explicit StateProvider(F initial, const ProviderOptions& options = {})
        : ProviderBase(detail::makeProviderDef(options, false), nullptr, makeFactory(Body(std::move(initial)))) {
        static_assert(!detail::isStringBuilder<std::decay_t<std::invoke_result_t<F&, Ref&>>>,
                      "the body must return QString explicitly (-> QString)");
    }
    explicit StateProvider(T initial, const ProviderOptions& options = {})
        : ProviderBase(detail::makeProviderDef(options, false), nullptr,
                       makeFactory([initial](Ref&) { return initial; })) {}

    static detail::ElementFactory makeFactory(Body initial);
    static detail::ElementFactory makeValueFactory(T value) {
        return makeFactory([value](Ref&) { return value; });
    }

private:
    template <class, class>
    friend class Family;
    StateProvider(std::shared_ptr<const detail::ProviderDef> d, std::shared_ptr<const detail::ArgBase> a,
                  detail::ElementFactory f)
        : ProviderBase(std::move(d), std::move(a), std::move(f)) {}
};

template <class N>
class NotifierProvider final : public ProviderBase {
public:
    using NotifierType = N;
    using Value = typename N::State;
    using Element = detail::SyncElement<Value>;
    using Body = std::function<std::shared_ptr<N>()>;  // makes the notifier
    using OverrideBody = Body;

    explicit NotifierProvider(const ProviderOptions& options = {})
        : NotifierProvider(Body([] { return std::make_shared<N>(); }), options) {}
    explicit NotifierProvider(Body factory, const ProviderOptions& options = {})
        : ProviderBase(detail::makeProviderDef(options, false), nullptr, makeFactory(std::move(factory))) {}

    static detail::ElementFactory makeFactory(Body factory);

private:
    template <class, class>
    friend class Family;
    NotifierProvider(std::shared_ptr<const detail::ProviderDef> d, std::shared_ptr<const detail::ArgBase> a,
                     detail::ElementFactory f)
        : ProviderBase(std::move(d), std::move(a), std::move(f)) {}
};

template <class T>
class FutureProvider final : public ProviderBase {
public:
    using Result = T;
    using Value = AsyncValue<T>;
    using Element = detail::AsyncElement<T>;
    using Body = std::function<QCoro::Task<T>(Ref&)>;
    using OverrideBody = Body;
    using OverrideValue = T;

    explicit FutureProvider(Body body, const ProviderOptions& options = {})
        : ProviderBase(detail::makeProviderDef(options, false), nullptr, makeFactory(std::move(body))) {}

    static detail::ElementFactory makeFactory(Body body);
    static detail::ElementFactory makeValueFactory(T value);

private:
    template <class, class>
    friend class Family;
    FutureProvider(std::shared_ptr<const detail::ProviderDef> d, std::shared_ptr<const detail::ArgBase> a,
                   detail::ElementFactory f)
        : ProviderBase(std::move(d), std::move(a), std::move(f)) {}
};

template <class N>
class AsyncNotifierProvider final : public ProviderBase {
public:
    using NotifierType = N;
    using Result = typename N::ValueType;
    using Value = AsyncValue<Result>;
    using Element = detail::AsyncElement<Result>;
    using Body = std::function<std::shared_ptr<N>()>;
    using OverrideBody = Body;

    explicit AsyncNotifierProvider(const ProviderOptions& options = {})
        : AsyncNotifierProvider(Body([] { return std::make_shared<N>(); }), options) {}
    explicit AsyncNotifierProvider(Body factory, const ProviderOptions& options = {})
        : ProviderBase(detail::makeProviderDef(options, false), nullptr, makeFactory(std::move(factory))) {}

    static detail::ElementFactory makeFactory(Body factory);

private:
    template <class, class>
    friend class Family;
    AsyncNotifierProvider(std::shared_ptr<const detail::ProviderDef> d, std::shared_ptr<const detail::ArgBase> a,
                          detail::ElementFactory f)
        : ProviderBase(std::move(d), std::move(a), std::move(f)) {}
};

// --- families -----------------------------------------------------------------

namespace detail {
// A member body with the argument added: T(Ref&) → T(Ref&, const A&); a
// notifier factory shared_ptr<N>() → shared_ptr<N>(const A&).
template <class Member, class A, bool withRef = std::is_invocable_v<typename Member::Body, Ref&>>
struct FamilyBodyOf {
    using type = std::function<std::invoke_result_t<typename Member::Body, Ref&>(Ref&, const A&)>;
};
template <class Member, class A>
struct FamilyBodyOf<Member, A, false> {
    using type = std::function<std::invoke_result_t<typename Member::Body>(const A&)>;
};
}  // namespace detail

// One member provider per argument value; members with equal arguments (==,
// qHash) are the same provider. Invalidating the family invalidates every member.
// The member body gets the argument: FutureProvider<T> members take
// QCoro::Task<T>(Ref&, const Arg&), Provider<T> members T(Ref&, const Arg&),
// notifier members a factory std::shared_ptr<N>(const Arg&).
template <class Member, class A>
class Family : public FamilyBase {
public:
    using Arg = A;
    using MemberType = Member;
    using Body = typename detail::FamilyBodyOf<Member, A>::type;

    template <class F>
        requires std::is_constructible_v<Body, F>
    Family(F body, const ProviderOptions& options = {}) : FamilyBase(options), m_body(std::move(body)) {
        if constexpr (std::is_invocable_v<F&, Ref&, const A&>)
            static_assert(!detail::isStringBuilder<std::decay_t<std::invoke_result_t<F&, Ref&, const A&>>>,
                          "the body must return QString explicitly (-> QString)");
    }

    Member operator()(A arg) const {
        auto holder = std::make_shared<const detail::ArgHolder<A>>(std::move(arg));
        return Member(m_def, holder, memberFactory(m_body, holder->value));
    }

    // The element factory of the member for `arg` with `body` (also used by overrides).
    static detail::ElementFactory memberFactory(const Body& body, const A& arg) {
        if constexpr (std::is_invocable_v<typename Member::Body, Ref&>)
            return Member::makeFactory([body, arg](Ref& ref) { return body(ref, arg); });
        else
            return Member::makeFactory([body, arg] { return body(arg); });
    }

private:
    Body m_body;
};

template <class T, class A>
using ProviderFamily = Family<Provider<T>, A>;
template <class T, class A>
using StateProviderFamily = Family<StateProvider<T>, A>;
template <class N, class A>
using NotifierProviderFamily = Family<NotifierProvider<N>, A>;
template <class T, class A>
using FutureProviderFamily = Family<FutureProvider<T>, A>;
template <class N, class A>
using AsyncNotifierProviderFamily = Family<AsyncNotifierProvider<N>, A>;

// --- overrides (tests) ---------------------------------------------------------

class Override {
public:
    using FamilyFactory = std::function<detail::ElementFactory(const detail::ArgBase&)>;
    // Built by override() and overrideWith().
    Override(detail::ProviderKey key, detail::ElementFactory factory, FamilyFactory familyFactory = {})
        : m_key(std::move(key)), m_factory(std::move(factory)), m_familyFactory(std::move(familyFactory)) {}

private:
    friend class ProviderContainer;
    detail::ProviderKey m_key;  // a provider or family member; a whole family: arg is null
    detail::ElementFactory m_factory;
    FamilyFactory m_familyFactory;
};

// Replaces a provider (or one family member) by a fixed value.
template <class P>
Override override(const P& p, typename P::OverrideValue value) {
    return Override(p.key(), P::makeValueFactory(std::move(value)));
}

// Replaces a provider's body (a notifier provider's factory).
template <class P, class F>
    requires std::derived_from<P, ProviderBase> && std::is_constructible_v<typename P::OverrideBody, F>
Override overrideWith(const P& p, F body) {
    if constexpr (std::is_invocable_v<F&, Ref&>)
        static_assert(!detail::isStringBuilder<std::decay_t<std::invoke_result_t<F&, Ref&>>>,
                      "the body must return QString explicitly (-> QString)");
    return Override(p.key(), P::makeFactory(typename P::OverrideBody(std::move(body))));
}

// Replaces the body of every member of a family.
template <class M, class A>
Override overrideWith(const Family<M, A>& family, typename Family<M, A>::Body body) {
    return Override(detail::ProviderKey{family.id(), nullptr}, {}, [body = std::move(body)](const detail::ArgBase& arg) {
        return Family<M, A>::memberFactory(body, static_cast<const detail::ArgHolder<A>&>(arg).value);
    });
}

}  // namespace core

#include "core/provider_container.h"
