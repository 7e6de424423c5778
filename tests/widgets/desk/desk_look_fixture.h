#pragma once
// The front desk's sheets in a shown window over the demo backend, in the
// look the screenshots ask for (MOVARA_SCREENSHOT_LOOK=light for the light
// one); held answers are let go and the window closed after each test.

#include "widgets/account_sheets_fixture.h"
#include "config/client_colors.h"
#include "support/fake_backend.h"

namespace testsupport {

class DeskLookTest : public AccountSheetsTest {
protected:
    void SetUp() override {
        AccountSheetsTest::SetUp();
        if (qEnvironmentVariable("MOVARA_SCREENSHOT_LOOK") == QLatin1String("light")) ClientColors::setLight(true);
    }
    void TearDown() override {
        ClientColors::setLight(false);
        backend.releaseHeld();
        closeWindow();
        AccountSheetsTest::TearDown();
    }
};

}  // namespace testsupport
