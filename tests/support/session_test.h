#pragma once
// A test with the fake backend and its demo data, a virtual clock, motion
// off and a program run (SessionHarness) whose session restore has ended.
// Subclasses build their widgets after SetUp and drop them in TearDown
// before calling SessionTest::TearDown.

#include "support/backend_test.h"
#include "support/session_harness.h"
#include "support/test_util.h"
#include "widgets/app_anim.h"

#include <QCoreApplication>
#include <memory>

namespace testsupport {

class SessionTest : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        AppAnim::setEnabled(false);
        backend.loadDemoData();
        session = std::make_unique<SessionHarness>(backend, &clock);
        session->settled();
    }
    void TearDown() override {
        letRequestsFinish();
        // Toasts and their timers go before the virtual clock does.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        session.reset();
        AppAnim::setEnabled(true);
        BackendTest::TearDown();
    }

    // Requests the views started (badge counts, lists) end while the program
    // and the virtual clock still exist: the event loop runs until the
    // backend has seen no new request for a short while.
    void letRequestsFinish() {
        qsizetype last = -1;
        for (int i = 0; i < 40; ++i) {
            const qsizetype seen = backend.requests().size();
            if (seen == last) break;
            last = seen;
            waitUntil([] { return false; }, 15);
        }
    }

public:
    std::unique_ptr<SessionHarness> session;
};

}  // namespace testsupport
