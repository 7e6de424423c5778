#pragma once
// A test of data providers: the fake backend with its demo data, a virtual
// clock and a program run (SessionHarness) whose providers the test watches
// or reads until they settle. Every watched provider finishes its last load
// before the run ends.

#include "providers/swr.h"
#include "support/backend_test.h"
#include "support/session_harness.h"
#include "support/test_util.h"

#include <QCoreApplication>
#include <functional>
#include <memory>
#include <vector>

namespace testsupport {

class ProviderRunTest : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        backend.loadDemoData();
        clearColdBootTracker();
        harness = std::make_unique<SessionHarness>(backend, &clock);
    }
    void TearDown() override {
        settleWatched();
        context.reset();
        harness.reset();
        clearColdBootTracker();
        BackendTest::TearDown();
    }

public:  // the case tables reach these too
    core::ProviderContainer& c() { return harness->container(); }

protected:
    // A new run of the program over the same stores: a new process, so the
    // record of keys answered from disk starts empty.
    void restartProgram() {
        harness->restart();
        clearColdBootTracker();
        ASSERT_EQ(harness->settled().status, AuthStatus::authenticated);
    }

    // A request still under way when its run ends would outlive the run's
    // clock: let every watched provider finish its last load first.
    void settleWatched() {
        if (!harness) return;
        c().flush();
        waitUntil([&] {
            for (const auto& settled : watchedSettled)
                if (!settled()) return false;
            return true;
        });
        watchedSettled.clear();
    }

    // Watches p (for the rest of the test, or while owner lives) and waits until it settles.
    template <class P>
    typename P::Value watchSettled(const P& p, QObject* owner = nullptr) {
        c().watch(p, owner ? owner : context.get(), [](const typename P::Value&) {});
        watchedSettled.push_back([this, p] { return c().read(p).isSettled(); });
        EXPECT_TRUE(waitUntil([&] { return c().read(p).isSettled(); }));
        return c().read(p);
    }

    // Reads p without watching it and waits until it settles.
    template <class P>
    typename P::Value readSettled(const P& p) {
        EXPECT_TRUE(waitUntil([&] { return c().read(p).isSettled(); }));
        return c().read(p);
    }

    std::unique_ptr<QObject> context = std::make_unique<QObject>();
    std::unique_ptr<SessionHarness> harness;
    std::vector<std::function<bool()>> watchedSettled;
};

}  // namespace testsupport
