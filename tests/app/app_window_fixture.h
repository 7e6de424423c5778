#pragma once

// The whole program's window over the fake backend and its demo data, with
// the services not connected and the activation tour declined (its welcome
// sheet would open a moment after an owner's landing and take the keyboard
// focus in the middle of a look at a page): shown at `windowSize()` before
// each test, closed with any side panel after it.

#include "gym_app.h"

#include "core/prefs.h"
#include "core/router.h"
#include "services/file_open_service.h"
#include "support/session_test.h"
#include "support/test_util.h"
#include "widgets/onboarding/onboarding_tour.h"
#include "widgets/shell/side_panel.h"

#include <QCoreApplication>
#include <QTest>
#include <memory>

namespace testsupport {

class AppWindowTest : public SessionTest {
protected:
    virtual QSize windowSize() const { return {1440, 900}; }

    void SetUp() override {
        SessionTest::SetUp();
        session->prefs->setBool(OnboardingTourController::kDismissedKey, true);
        GymApp::Options options;
        options.connectServices = false;
        app = std::make_unique<GymApp>(session->container(), options);
        app->resize(windowSize());
        app->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app.get(), kWaitMs));
    }
    void TearDown() override {
        if (SidePanelHostView* open = openSidePanelHost()) open->close();
        app.reset();
        // The tasks that waited for a panel to close resume from the event loop.
        QCoreApplication::processEvents();
        FileOpenService::instance().takePending();
        SessionTest::TearDown();
    }
    core::Router* router() { return app->router(); }
    // Signed in as `user`; true once the router is at `home`.
    bool signInTo(const QString& user, const QString& home) {
        if (!session->signIn(user)) return false;
        return waitUntilAdvancing(clock, [&] { return router() && router()->location() == home; });
    }

    std::unique_ptr<GymApp> app;
};

}  // namespace testsupport
