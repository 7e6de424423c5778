#pragma once
// For benchmarks: the fake backend on 127.0.0.1 with its demo data, a
// virtual clock from `startMs` installed as the process clock, and a program
// run over real stores in a temporary folder signed in as the demo client.
// The clock is taken down again when the run ends.

#include "config/api_config.h"
#include "core/clock.h"
#include "support/fake_backend.h"
#include "support/session_harness.h"

#include <memory>

namespace testsupport {

struct DemoClientRun {
    fake::FakeBackend backend;
    core::VirtualClock clock;
    std::unique_ptr<SessionHarness> session;

    explicit DemoClientRun(qint64 startMs) : clock(startMs) {
        backend.listen();
        ApiConfig::setBaseUrl(backend.baseUrl());
        core::Clock::setInstance(&clock);
        backend.loadDemoData();
        session = std::make_unique<SessionHarness>(backend, &clock);
        session->settled();
        session->signIn(QStringLiteral("demo.client"));
    }
    ~DemoClientRun() {
        session.reset();
        core::Clock::setInstance(nullptr);
    }
};

}  // namespace testsupport
