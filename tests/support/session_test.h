#pragma once
// A test with the fake backend and its demo data, a virtual clock, motion
// off and a program run (SessionHarness) whose session restore has ended.
// Subclasses build their widgets after SetUp and drop them in TearDown
// before calling SessionTest::TearDown.

#include "support/backend_test.h"
#include "support/session_harness.h"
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
        // Toasts and their timers go before the virtual clock does.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        session.reset();
        AppAnim::setEnabled(true);
        BackendTest::TearDown();
    }

public:
    std::unique_ptr<SessionHarness> session;
};

}  // namespace testsupport
