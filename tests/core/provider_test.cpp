/*
 * Tests pin down when providers build, which states reach a watcher and when a provider is
 * disposed. A test declares its providers as locals and gives them to a container, which holds
 * their state; the bodies count builds or record what they saw in locals captured by reference.
 * Those locals and the clock are declared before the container, so they outlive it. Where a body
 * waits, time is a VirtualClock that moves on advance(), so a read or watch runs the body up to
 * its first wait and the test decides when it goes on. Work queued by an invalidation runs on
 * nextTurn() or is forced by a read.
 */
#include "core/provider.h"

#include "core/clock.h"
#include "support/test_util.h"

#include <QCoreApplication>
#include <QDate>
#include <gtest/gtest.h>

namespace provider_test {

using namespace core;

// One event-loop turn: posted rebuilds and disposals run.
void nextTurn() { QCoreApplication::processEvents(); }

// Key type of a provider family. A key needs equality and a hash, because two separately built but
// equal ranges must find the same member.
struct DateRange {
    QDate from, to;
    bool operator==(const DateRange&) const = default;
};
// Mixes in the same two fields that the equality compares, so equal ranges hash alike. It sits in
// the namespace of DateRange because Qt finds qHash by argument-dependent lookup.
size_t qHash(const DateRange& r, size_t seed = 0) { return qHashMulti(seed, r.from, r.to); }

// A synchronous notifier whose build count lives in the object, so it also shows whether a rebuild
// kept that object or made a new one.
class Counter : public Notifier<int> {
public:
    int builds = 0;
    int build(Ref&) override {
        ++builds;
        return 0;
    }
    // Publishes through setState(), so watchers run during the call. The sum is lost on a rebuild,
    // since build() gives 0 again.
    void increment() { setState(state() + 1); }
};

// The unread counter's shape: a fetch of 100 ms, and a bump that may run meanwhile.
class UnreadCounter : public AsyncNotifier<int> {
public:
    // The guard ends this body at the wait if a newer build has taken over; otherwise 4 is
    // published after 100 ms and replaces whatever bump() set meanwhile.
    QCoro::Task<int> build(Ref& ref) override {
        co_await ref.guard(ref.clock().sleep(100));
        co_return 4;
    }
    // With no value yet the count starts from 0, so a bump during the first load gives 1. The
    // limit of 1 << 30 is applied after the addition, which keeps the next + 1 well inside int.
    void bump() { setValue(std::clamp(state().valueOr(0) + 1, 0, 1 << 30)); }
};

// Reduces recorded states to the settled values. A reload still carries the old value while it
// loads, so without the isLoading() check that value would be listed twice. Errors are not
// filtered: a failed state that kept its value would count.
template <class T>
QList<T> valuesSeen(const QList<AsyncValue<T>>& states) {
    QList<T> out;
    for (const auto& s : states)
        if (s.hasValue() && !s.isLoading()) out << s.value();
    return out;
}

TEST(Providers, SeveralInvalidationsCauseOneRebuild) {
    for (const bool watched : {true, false}) {
        SCOPED_TRACE(watched ? "watched: rebuilt on the next turn" : "unwatched: rebuilt at the next read");
        VirtualClock clock;
        int builds = 0;
        // The build number is also the value, so reading 2 proves that the value came from the
        // second build.
        const FutureProvider<int> counted([&builds](Ref&) -> QCoro::Task<int> { co_return ++builds; });
        ProviderContainer c({}, &clock);
        QObject screen;
        if (watched)
            c.watch(counted, &screen, [](const AsyncValue<int>&) {});
        else
            (void)c.read(counted);
        // The body never suspends, so the first build is complete as soon as watch() or read()
        // returns.
        ASSERT_EQ(builds, 1);

        c.invalidate(counted);
        c.invalidate(counted);
        c.invalidate(counted);
        EXPECT_EQ(builds, 1) << "invalidation is lazy";
        nextTurn();
        // A watched provider is rebuilt without being asked; an unwatched one stays at 1 build
        // until the read below, which brings both cases to 2.
        EXPECT_EQ(builds, watched ? 2 : 1);
        EXPECT_EQ(c.read(counted).valueOr(0), 2);
        EXPECT_EQ(builds, 2);
    }
}

TEST(Providers, FutureKeepsThePreviousValueWhileLoadingAndAfterAnError) {
    VirtualClock clock;
    bool fail = false;
    int fetched = 0;
    // The fail flag is looked at after the sleep, and a failing run never reaches ++fetched. The
    // four steps therefore give 1, 2, a failure that keeps 2, then 3.
    const FutureProvider<int> p([&](Ref& ref) -> QCoro::Task<int> {
        co_await ref.clock().sleep(100);
        if (fail) throw std::runtime_error("offline");
        co_return ++fetched;
    });
    ProviderContainer c({}, &clock);

    struct Step {
        const char* name;
        bool fail;
        bool loadingAtStart;
        int valueAtStart;  // -1: none
        bool errorAtStart;
        int valueAfter;
        bool errorAfter;
    };
    // The steps share one container and their order matters: each row's start is the state the row
    // before it left behind.
    const Step steps[] = {
        {"first load", false, true, -1, false, 1, false},
        {"reload shows the old value", false, true, 1, false, 2, false},
        {"a failure keeps the value", true, true, 2, false, 2, true},
        {"retry keeps value and error while loading", false, true, 2, true, 3, false},
    };
    bool first = true;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        fail = s.fail;
        if (!first) c.invalidate(p);
        first = false;
        // This read starts the build, which stops at the sleep, so the 100 ms below count from
        // here. The fallback -1 cannot be mistaken for a result, as fetched values begin at 1.
        const AsyncValue<int> start = c.read(p);
        EXPECT_EQ(start.isLoading(), s.loadingAtStart);
        EXPECT_EQ(start.valueOr(-1), s.valueAtStart);
        EXPECT_EQ(start.hasError(), s.errorAtStart);
        clock.advance(100);
        const AsyncValue<int> end = c.read(p);
        EXPECT_FALSE(end.isLoading());
        EXPECT_EQ(end.valueOr(-1), s.valueAfter);
        EXPECT_EQ(end.hasError(), s.errorAfter);
        if (s.errorAfter) {
            EXPECT_EQ(end.errorText(), QStringLiteral("offline"));
        }
    }
}

TEST(Providers, FutureOfTheContainerGivesTheValueOrRethrows) {
    VirtualClock clock;
    bool fail = false;
    const FutureProvider<QString> p([&](Ref& ref) -> QCoro::Task<QString> {
        co_await ref.clock().sleep(50);
        if (fail) throw std::runtime_error("HTTP 500");
        co_return QStringLiteral("ok");
    });
    ProviderContainer c({}, &clock);
    for (const bool failing : {false, true}) {
        SCOPED_TRACE(failing ? "error" : "value");
        fail = failing;
        // On the first pass nothing has been built yet, so invalidating must be harmless. On the
        // second pass it makes the future wait for the new, failing build instead of answering
        // with the earlier value.
        c.invalidate(p);
        testsupport::Pending<QString> out;
        testsupport::start(c.future(p), out);
        EXPECT_FALSE(out.done);
        clock.advance(50);
        ASSERT_TRUE(out.done);
        if (failing) {
            ASSERT_TRUE(out.error);
            EXPECT_EQ(core::errorText(out.error), QStringLiteral("HTTP 500"));
        } else {
            EXPECT_EQ(out.value.value_or(QString()), QStringLiteral("ok"));
        }
    }
    // Settled already: answered at once.
    fail = false;
    // The last build failed, so the provider is built again and settled before its future is
    // requested. The clock does not move after that, so the future has to complete without it.
    c.invalidate(p);
    (void)c.read(p);
    clock.advance(50);
    EXPECT_EQ(testsupport::run(c.future(p)), QStringLiteral("ok"));
}

TEST(Providers, WatchChainRebuildsTheDependent) {
    struct Case {
        const char* name;
        bool watched;        // else the dependent is only read
        bool viaInvalidate;  // else the stored value is set
    };
    const Case cases[] = {
        {"watched, dependency set", true, false},
        {"read, dependency set", false, false},
        {"watched, dependency invalidated", true, true},
        {"read, dependency invalidated (read brings it up to date)", false, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const StateProvider<int> stored(1);
        int extra = 0;
        // The base depends on stored through watch(), while extra is a plain variable the
        // container cannot see. A change to extra shows up only after an invalidation.
        const Provider<int> base([&](Ref& ref) { return ref.watch(stored) + extra; });
        int derivedBuilds = 0;
        const Provider<int> derived([&](Ref& ref) {
            ++derivedBuilds;
            return ref.watch(base) * 10;
        });
        ProviderContainer c;
        QObject screen;
        QList<int> shown;
        if (k.watched) c.watch(derived, &screen, [&](int v) { shown << v; });
        ASSERT_EQ(c.read(derived), 10);

        // Two changes before the dependent runs again: it runs once.
        for (int next : {2, 3}) {
            if (k.viaInvalidate) {
                // Stored stays 1 on this path, so extra = next - 1 makes the base equal next: for
                // 3, extra is 2 and the base 1 + 2 = 3. Both paths thus end at 30.
                extra = next - 1;
                c.invalidate(base);
            } else {
                c.notifier(stored).set(next);
            }
        }
        if (k.watched) {
            nextTurn();
            // The value 20, for the intermediate 2, is never shown, because the dependent runs
            // once after both changes.
            EXPECT_EQ(shown, (QList<int>{10, 30}));
        }
        // In the cases that are only read no event-loop turn has run, so the read itself must find
        // the outdated dependency and rebuild. In the watched cases it must not add a build to the
        // two expected.
        EXPECT_EQ(c.read(derived), 30);
        EXPECT_EQ(derivedBuilds, 2);
    }
}

TEST(Providers, ReadTakesNoDependencyAndNotifierMethodsUseTheirRef) {
    class Doubler : public Notifier<int> {
    public:
        // Set by the factory before the notifier is handed over, since pull() and
        // watchOutsideBuild() dereference it without a check.
        const StateProvider<int>* source = nullptr;
        int build(Ref&) override { return 0; }
        void pull() { setState(ref().read(*source) * 2); }
        // A dependency can be recorded only while build() runs, so this call has to throw, whereas
        // read() in pull() is allowed at any time.
        void watchOutsideBuild() { (void)ref().watch(*source); }
    };
    const StateProvider<int> stored(1);
    const Provider<int> snapshot([&](Ref& ref) { return ref.read(stored) * 10; });
    const NotifierProvider<Doubler> doubler([&] {
        auto d = std::make_shared<Doubler>();
        d->source = &stored;
        return d;
    });
    ProviderContainer c;
    EXPECT_EQ(c.read(snapshot), 10);
    c.notifier(stored).set(2);
    EXPECT_EQ(c.read(snapshot), 10) << "read takes no dependency";

    // Stored is 2 by now, so pull() publishes 2 * 2 = 4. It sees the current value although the
    // snapshot above still holds the 10 made from 1.
    c.notifier(doubler).pull();
    EXPECT_EQ(c.read(doubler), 4);
    EXPECT_THROW(c.notifier(doubler).watchOutsideBuild(), std::logic_error);
}

TEST(Providers, ASubscriberMayReadDependentsWhileBeingNotified) {
    const StateProvider<int> stored(1);
    const Provider<int> doubled([&](Ref& ref) { return ref.watch(stored) * 2; });
    const Provider<int> plusOne([&](Ref& ref) { return ref.watch(doubled) + 1; });
    const FutureProvider<int> later([&](Ref& ref) -> QCoro::Task<int> { co_return ref.watch(doubled) + 100; });
    ProviderContainer c;
    QObject screen;
    QList<QPair<int, int>> seen;  // (doubled, plusOne) as the screen saw them
    // The nested read happens in the middle of a notification. When doubled turns 10, plusOne was
    // last built from 2 and must be rebuilt on the spot: the pair has to be (10, 11), not (10, 3).
    c.watch(doubled, &screen, [&](int d) { seen << qMakePair(d, c.read(plusOne)); });
    QList<int> laterSeen;
    c.watch(later, &screen, [&](const AsyncValue<int>& v) { laterSeen << c.read(plusOne) + v.valueOr(0); });
    c.notifier(stored).set(5);
    nextTurn();
    EXPECT_EQ(seen, (QList<QPair<int, int>>{{2, 3}, {10, 11}}));
    // First plusOne 3 with later 2 + 100 = 102, then 11 with 10 + 100 = 110. A published loading
    // state would have added a third entry.
    EXPECT_EQ(laterSeen, (QList<int>{3 + 102, 11 + 110})) << "a body that does not suspend publishes its result only";
}

TEST(Providers, FutureChainAwaitsTheNewBuildOfItsDependency) {
    VirtualClock clock;
    int version = 0;
    const FutureProvider<int> user([&](Ref& ref) -> QCoro::Task<int> {
        co_await ref.clock().sleep(100);
        co_return ++version;
    });
    const FutureProvider<QString> greeting([&](Ref& ref) -> QCoro::Task<QString> {
        // Awaiting through ref.future() also makes user a dependency: invalidating user below
        // reruns this body, which then waits for the new build and not for the finished one.
        const int v = co_await ref.future(user);
        co_return QStringLiteral("user %1").arg(v);
    });
    ProviderContainer c({}, &clock);
    QObject screen;
    QList<AsyncValue<QString>> states;
    c.watch(greeting, &screen, [&](const AsyncValue<QString>& v) { states << v; });
    clock.advance(100);
    EXPECT_EQ(c.read(greeting).valueOr(QString()), QStringLiteral("user 1"));

    c.invalidate(user);
    // The turn starts both builds again, so the 100 ms of the second fetch run from here. Until
    // they pass, the greeting is loading and still shows the old text.
    nextTurn();
    const auto reloading = c.read(greeting);
    EXPECT_TRUE(reloading.isLoading());
    EXPECT_EQ(reloading.valueOr(QString()), QStringLiteral("user 1"));
    clock.advance(100);
    EXPECT_EQ(c.read(greeting).valueOr(QString()), QStringLiteral("user 2"));
    // "user 1" appears once, so the rebuild never settled on the old user before the new one
    // arrived.
    EXPECT_EQ(valuesSeen(states), (QList<QString>{QStringLiteral("user 1"), QStringLiteral("user 2")}));
}

TEST(Providers, FamilyMembersAreDistinctByKeyAndInvalidatedAsAWhole) {
    QList<DateRange> fetches;
    const FutureProviderFamily<QString, DateRange> bundle(
        [&](Ref&, const DateRange& r) -> QCoro::Task<QString> {
            // Records the key of each build, so the list shows which members were fetched and in
            // what order.
            fetches << r;
            co_return r.from.toString(Qt::ISODate) + QStringLiteral("..") + r.to.toString(Qt::ISODate);
        });
    const DateRange march{QDate(2026, 3, 1), QDate(2026, 3, 7)};
    const DateRange april{QDate(2026, 4, 1), QDate(2026, 4, 7)};
    ProviderContainer c;

    EXPECT_EQ(c.read(bundle(march)).valueOr(QString()), QStringLiteral("2026-03-01..2026-03-07"));
    // A new object with the same dates as march; it must hit the cached member and add no fetch.
    EXPECT_EQ(c.read(bundle(DateRange{QDate(2026, 3, 1), QDate(2026, 3, 7)})).valueOr(QString()),
              QStringLiteral("2026-03-01..2026-03-07"));
    EXPECT_EQ(c.read(bundle(april)).valueOr(QString()), QStringLiteral("2026-04-01..2026-04-07"));
    EXPECT_EQ(fetches, (QList<DateRange>{march, april})) << "equal keys share one member";

    struct Case {
        const char* name;
        std::function<void()> invalidate;
        QList<DateRange> refetched;
    };
    // The cases run in order on one container. Both members are up to date before each case,
    // because the loop reads both after every invalidation.
    const Case cases[] = {
        {"one member", [&] { c.invalidate(bundle(april)); }, {april}},
        {"the whole family", [&] { c.invalidate(bundle); }, {march, april}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        fetches.clear();
        k.invalidate();
        (void)c.read(bundle(march));
        (void)c.read(bundle(april));
        // The list was cleared before the invalidation, so it holds just the rebuilt members, in
        // the order of the reads: march, then april.
        EXPECT_EQ(fetches, k.refetched);
    }
}

TEST(Providers, AutoDisposeAfterTheLastWatcherAndKeepAliveHold) {
    struct Case {
        const char* name;
        qint64 holdMs;  // 0: no keep-alive hold
    };
    for (const Case& k : {Case{"no hold", 0}, Case{"held for 300 s after each build", 300'000}}) {
        SCOPED_TRACE(k.name);
        VirtualClock clock;
        int builds = 0, disposed = 0;
        const FutureProvider<int> p(
            [&, hold = k.holdMs](Ref& ref) -> QCoro::Task<int> {
                ++builds;
                // The disposer runs when the build ends, so a count of 1 below means one build was
                // ended, once, although there were two watchers.
                ref.onDispose([&] { ++disposed; });
                if (hold > 0) {
                    const KeepAliveLink link = ref.keepAlive();
                    // The lambda keeps its own copy of the link, since the body returns long
                    // before the timer fires. The timer is tied to the context of this build and
                    // goes with it.
                    ref.clock().singleShot(hold, ref.context(), [link] { link.close(); });
                }
                co_return builds;
            },
            core::autoDispose);
        ProviderContainer c({}, &clock);
        // The watchers are on the heap so that the test can end each subscription at a chosen
        // moment by deleting its context.
        auto* first = new QObject;
        auto* second = new QObject;
        c.watch(p, first, [](const AsyncValue<int>&) {});
        c.watch(p, second, [](const AsyncValue<int>&) {});
        delete first;
        nextTurn();
        EXPECT_TRUE(c.exists(p)) << "one watcher left";
        delete second;
        nextTurn();
        if (k.holdMs > 0) {
            EXPECT_TRUE(c.exists(p));
            // The build ran at time 0, so the provider must still exist at 299,999 ms and be gone
            // at 300,000 ms, when the timer closes the last hold and no watcher is left.
            clock.advance(k.holdMs - 1);
            EXPECT_TRUE(c.exists(p));
            clock.advance(1);
        }
        EXPECT_FALSE(c.exists(p));
        EXPECT_EQ(disposed, 1);
        // Read again later: built afresh.
        EXPECT_EQ(c.read(p).valueOr(0), 2);
    }
}

TEST(Providers, KeepAliveHoldIsRenewedByARebuild) {
    VirtualClock clock;
    const FutureProvider<int> p(
        [](Ref& ref) -> QCoro::Task<int> {
            const KeepAliveLink link = ref.keepAlive();
            ref.clock().singleShot(300'000, ref.context(), [link] { link.close(); });
            co_return 1;
        },
        core::autoDispose);
    ProviderContainer c({}, &clock);
    auto* screen = new QObject;
    c.watch(p, screen, [](const AsyncValue<int>&) {});
    clock.advance(200'000);
    c.invalidate(p);
    nextTurn();  // rebuilt with a new 300 s hold; the old timer went with its build
    delete screen;
    // The clock is now at 300,001 ms, just past the first build's 300,000. The second build began
    // at 200,000, so its hold lasts until 500,000.
    clock.advance(100'001);
    EXPECT_TRUE(c.exists(p)) << "the first build's timer must not release the new hold";
    // At 500,001 ms the renewed hold has run out and nothing watches, so the provider goes.
    clock.advance(200'000);
    EXPECT_FALSE(c.exists(p));
}

TEST(Providers, LateResultOfAnEndedBuildIsDropped) {
    struct Case {
        const char* name;
        bool disposeContainer;  // else: invalidate (a rebuild supersedes it)
    };
    for (const Case& k : {Case{"superseded by a rebuild", false}, Case{"container disposed", true}}) {
        SCOPED_TRACE(k.name);
        VirtualClock clock;
        int started = 0;
        QList<bool> mountedAfterAwait;
        const FutureProvider<int> p([&](Ref& ref) -> QCoro::Task<int> {
            const int mine = ++started;
            // The first build sleeps longer on purpose. It would end at 300 ms, while the second
            // starts after the invalidation at 50 ms and ends well before that, so the outdated
            // result arrives last.
            co_await ref.clock().sleep(mine == 1 ? 300 : 100);
            mountedAfterAwait << ref.mounted();
            co_return mine * 10;
        });
        // Held by pointer so that it can be destroyed while a body still sleeps on the clock,
        // which has to outlive it.
        auto c = std::make_unique<ProviderContainer>(std::initializer_list<Override>{}, &clock);
        QObject screen;
        QList<AsyncValue<int>> states;
        c->watch(p, &screen, [&](const AsyncValue<int>& v) { states << v; });
        clock.advance(50);
        if (k.disposeContainer)
            c.reset();
        else
            c->invalidate(p);
        clock.advance(400);
        // The late 10 of the first build must not overwrite 20, and after the container is gone no
        // value may reach the watcher at all.
        EXPECT_EQ(valuesSeen(states), k.disposeContainer ? QList<int>{} : QList<int>{20});
        if (!k.disposeContainer) {
            EXPECT_EQ(c->read(p).valueOr(0), 20);
            EXPECT_EQ(mountedAfterAwait, (QList<bool>{true, false})) << "second build ends first";
        } else {
            // The body still resumes after its container is destroyed, so ref.mounted() must
            // remain callable then and answer false.
            EXPECT_EQ(mountedAfterAwait, (QList<bool>{false}));
        }
    }
}

TEST(Providers, GuardEndsABodyWhoseBuildWasSuperseded) {
    VirtualClock clock;
    QStringList reached;
    int builds = 0;
    const FutureProvider<int> p([&](Ref& ref) -> QCoro::Task<int> {
        const int mine = ++builds;
        // Unlike a plain sleep, after which an outdated body goes on running, the guarded wait
        // does not return to a superseded build. Code after it can rely on being current.
        co_await ref.guard(ref.clock().sleep(100));
        reached << QStringLiteral("after await %1").arg(mine);
        co_return mine;
    });
    ProviderContainer c({}, &clock);
    (void)c.read(p);
    clock.advance(10);
    c.invalidate(p);
    (void)c.read(p);
    // Runs past the end of both sleeps, so the missing "after await 1" is due to the guard and not
    // to a lack of time.
    clock.advance(200);
    EXPECT_EQ(reached, QStringList{QStringLiteral("after await 2")});
    EXPECT_EQ(c.read(p).valueOr(0), 2);
}

TEST(Providers, OverridesReplaceProviders) {
    const Provider<QString> apiClient([](Ref&) { return QStringLiteral("real"); });
    const FutureProvider<int> score([](Ref&) -> QCoro::Task<int> { co_return 1; });
    const FutureProviderFamily<QString, QString> dietLog(
        [](Ref&, const QString& day) -> QCoro::Task<QString> { co_return QStringLiteral("real ") + day; });
    const NotifierProvider<Counter> counter;
    // Overrides only build(); increment() is inherited, so the check gets 10 + 1 = 11 and shows
    // that the replacement object is the one being used.
    class StartsAtTen : public Counter {
    public:
        int build(Ref&) override { return 10; }
    };

    struct Case {
        const char* name;
        Override replacement;
        std::function<void(ProviderContainer&)> check;
    };
    // In the failing body the co_return after the throw is never reached, but it makes the lambda
    // a coroutine. Without it the exception would leave the call itself instead of ending up in
    // the task.
    const Case cases[] = {
        {"plain provider by a value", core::override(apiClient, QStringLiteral("fake")),
         [&](ProviderContainer& c) { EXPECT_EQ(c.read(apiClient), QStringLiteral("fake")); }},
        {"plain provider by a body",
         overrideWith(apiClient,
                      [&](Ref& ref) -> QString {
                          // A replacement body gets a working Ref: it reads score, which is not
                          // overridden in this case and so gives the real 1.
                          return QStringLiteral("fake over ") + QString::number(ref.read(score).valueOr(0));
                      }),
         [&](ProviderContainer& c) { EXPECT_EQ(c.read(apiClient), QStringLiteral("fake over 1")); }},
        {"future provider by a value (settled at once)", core::override(score, 7),
         [&](ProviderContainer& c) { EXPECT_EQ(c.read(score), AsyncValue<int>::data(7)); }},
        {"future provider by a failing body",
         overrideWith(score, [](Ref&) -> QCoro::Task<int> { throw std::runtime_error("down"); co_return 0; }),
         [&](ProviderContainer& c) { EXPECT_EQ(c.read(score).errorText(), QStringLiteral("down")); }},
        {"one family member", core::override(dietLog(QStringLiteral("2026-03-01")), QStringLiteral("fake")),
         [&](ProviderContainer& c) {
             EXPECT_EQ(c.read(dietLog(QStringLiteral("2026-03-01"))).valueOr(QString()), QStringLiteral("fake"));
             // Overriding one key leaves the other members on the family's own body.
             EXPECT_EQ(c.read(dietLog(QStringLiteral("2026-03-02"))).valueOr(QString()), QStringLiteral("real 2026-03-02"));
         }},
        {"every family member",
         overrideWith(dietLog, [](Ref&, const QString& day) -> QCoro::Task<QString> { co_return QStringLiteral("fake ") + day; }),
         [&](ProviderContainer& c) {
             EXPECT_EQ(c.read(dietLog(QStringLiteral("2026-03-02"))).valueOr(QString()), QStringLiteral("fake 2026-03-02"));
         }},
        {"notifier by a subclass", overrideWith(counter, [] { return std::make_shared<StartsAtTen>(); }),
         [&](ProviderContainer& c) {
             c.notifier(counter).increment();
             EXPECT_EQ(c.read(counter), 11);
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Overrides belong to a container, not to the provider objects, so each case gets a fresh
        // one and the same providers give their real values again afterwards.
        ProviderContainer c({k.replacement});
        k.check(c);
    }
    ProviderContainer plain;
    EXPECT_EQ(plain.read(apiClient), QStringLiteral("real"));
}

TEST(Providers, ListenGetsPreviousAndNext) {
    const StateProvider<int> wake(0);
    ProviderContainer c;
    QObject screen;
    QList<QPair<int, int>> seen;
    // Unlike watch(), listen() makes no call for the present value: the first pair is (0, 1). The
    // calls come during set() and update(), with no event-loop turn needed.
    c.listen(wake, &screen, [&](int previous, int next) { seen << qMakePair(previous, next); });
    auto& controller = c.notifier(wake);
    controller.set(1);
    controller.set(1);  // unchanged: no call
    controller.update([](int v) { return v + 4; });
    EXPECT_EQ(seen, (QList<QPair<int, int>>{{0, 1}, {1, 5}}));
}

TEST(Providers, ListenInsideABuildEndsWithTheBuild) {
    const StateProvider<int> wake(0);
    int wakeCalls = 0;
    const FutureProvider<int> cached([&](Ref& ref) -> QCoro::Task<int> {
        ref.listen(wake, [&](int, int) { ++wakeCalls; });
        co_return 1;
    });
    ProviderContainer c;
    (void)c.read(cached);
    c.invalidate(cached);
    (void)c.read(cached);  // a second build, a second listener; the first one ended
    c.notifier(wake).set(1);
    // A count of 2 would mean that the first build's listener had outlived its build.
    EXPECT_EQ(wakeCalls, 1);
}

TEST(Providers, ListenerInvalidatesItsProviderLikeAStalenessTrigger) {
    VirtualClock clock;
    const StateProvider<int> wake(0);
    int fetches = 0;
    const FutureProvider<int> cached([&](Ref& ref) -> QCoro::Task<int> {
        const qint64 builtAt = ref.clock().monotonicMs();
        ref.keepAlive();
        // The listener runs after the body has returned, so it captures ref and builtAt by copy.
        // Each build registers its own listener with its own start time.
        ref.listen(wake, [ref, builtAt](int, int) {
            // Built at 0, the value is 10,000 ms old at the first wake and stays. At 40,000 ms it
            // is past the 30,000 limit, and the two wakes there lead to one rebuild because the
            // invalidation waits for the read.
            if (ref.clock().monotonicMs() - builtAt >= 30'000) ref.invalidateSelf();
        });
        co_return ++fetches;
    });
    ProviderContainer c({}, &clock);
    (void)c.read(cached);
    clock.advance(10'000);
    c.notifier(wake).update([](int v) { return v + 1; });
    nextTurn();
    EXPECT_EQ(fetches, 1) << "fresh: no refresh";
    clock.advance(30'000);
    c.notifier(wake).update([](int v) { return v + 1; });
    c.notifier(wake).update([](int v) { return v + 1; });
    EXPECT_EQ(c.read(cached).valueOr(0), 2) << "stale: one refresh for two wakes";
}

TEST(Providers, DestroyedContextEndsItsSubscription) {
    const StateProvider<int> value(0);
    ProviderContainer c;
    int calls = 0;
    auto* screen = new QObject;
    // The callback runs once inside watch(), so the count is 1 before any change; that is why one
    // set() brings it to 2.
    Subscription* sub = c.watch(value, screen, [&](int) { ++calls; });
    EXPECT_TRUE(sub->isActive());
    c.notifier(value).set(1);
    EXPECT_EQ(calls, 2) << "now and on the change";
    delete screen;
    c.notifier(value).set(2);
    EXPECT_EQ(calls, 2);

    QObject other;
    Subscription* closed = c.watch(value, &other, [&](int) { ++calls; });
    closed->close();
    c.notifier(value).set(3);
    EXPECT_EQ(calls, 3) << "only the immediate call";
    // The context decides when a subscription ends, so a null one is refused.
    EXPECT_THROW(c.watch(value, nullptr, [](int) {}), std::invalid_argument);
}

TEST(Providers, NotifierPublishesAndIsRebuiltInPlace) {
    const NotifierProvider<Counter> counter;
    ProviderContainer c;
    QObject screen;
    QList<int> shown;
    c.watch(counter, &screen, [&](int v) { shown << v; });
    // The reference is kept across the invalidation below. That works because a rebuild calls
    // build() again on the same object.
    Counter& n = c.notifier(counter);
    n.increment();
    n.increment();
    c.invalidate(counter);
    nextTurn();
    // The two increments are lost on the rebuild: the last 0 is what build() returned.
    EXPECT_EQ(shown, (QList<int>{0, 1, 2, 0}));
    EXPECT_EQ(&c.notifier(counter), &n) << "same object after a rebuild";
    EXPECT_EQ(n.builds, 2);
}

TEST(Providers, AsyncNotifierBumpDuringABuildIsReplacedByItsResult) {
    VirtualClock clock;
    const AsyncNotifierProvider<UnreadCounter> unread;
    ProviderContainer c({}, &clock);
    QObject screen;
    c.watch(unread, &screen, [](const AsyncValue<int>&) {});
    // The first fetch is still sleeping, so there is no value to add to and the bump publishes 1
    // as a settled state. The fetch is not cancelled: at 100 ms its 4 replaces that 1.
    c.notifier(unread).bump();
    EXPECT_EQ(c.read(unread), AsyncValue<int>::data(1)) << "settled, counted from 0";
    clock.advance(100);
    EXPECT_EQ(c.read(unread), AsyncValue<int>::data(4));
    for (int i = 0; i < 3; ++i) c.notifier(unread).bump();
    // Bumps after the fetch add to its result: 5, 6, 7.
    EXPECT_EQ(c.read(unread).valueOr(0), 7);
}

TEST(Providers, StateProviderInvalidationRestoresTheInitialValue) {
    const StateProvider<QString> activeGym(QString{});
    ProviderContainer c;
    c.notifier(activeGym).set(QStringLiteral("gym-7"));
    EXPECT_EQ(c.read(activeGym), QStringLiteral("gym-7"));
    // A StateProvider goes back to the value it was constructed with, and the read that follows
    // sees it without an event-loop turn.
    c.invalidate(activeGym);
    EXPECT_EQ(c.read(activeGym), QString());
}

TEST(Providers, CircularDependencyFailsInsteadOfLooping) {
    // Two providers that refer to each other cannot both be declared first, so one goes through a
    // pointer. The lambda captures it by reference and follows it only when run, by which time it
    // is set.
    const Provider<int>* second = nullptr;
    const Provider<int> first([&](Ref& ref) { return ref.watch(*second) + 1; });
    const Provider<int> other([&](Ref& ref) { return ref.watch(first) + 1; });
    second = &other;
    ProviderContainer c;
    // Reading first builds other, which asks for first while that is still being built. This must
    // end in an exception rather than endless recursion.
    EXPECT_THROW((void)c.read(first), std::logic_error);
}

TEST(Providers, DisposeEndsBuildsAndFailsWaiters) {
    VirtualClock clock;
    int disposers = 0;
    const FutureProvider<int> slow([&](Ref& ref) -> QCoro::Task<int> {
        ref.onDispose([&] { ++disposers; });
        co_await ref.clock().sleep(1000);
        co_return 1;
    });
    ProviderContainer c({}, &clock);
    testsupport::Pending<int> out;
    testsupport::start(c.future(slow), out);
    // The clock has not moved, so the waiter is completed by dispose() itself with an error.
    // Otherwise a coroutine awaiting the future would be left hanging.
    c.dispose();
    EXPECT_TRUE(out.done);
    ASSERT_TRUE(out.error);
    EXPECT_THROW(std::rethrow_exception(out.error), ProviderDisposedError);
    EXPECT_EQ(disposers, 1);
    // A disposed container refuses reads instead of starting a new build.
    EXPECT_THROW((void)c.read(slow), ProviderDisposedError);
    clock.advance(1000);  // the body ends; nothing is applied
}

}  // namespace provider_test
