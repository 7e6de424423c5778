// The progress page over the demo backend.

#include "widgets/progress/progress_page.h"

#include "core/provider_container.h"
#include "support/session_test.h"
#include "support/test_util.h"

#include <QTest>

namespace {

class ProgressPageTest : public testsupport::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        ASSERT_TRUE(session->signIn(QStringLiteral("demo.client")));
    }
    void TearDown() override {
        page.reset();
        SessionTest::TearDown();
    }
    std::unique_ptr<ProgressPage> page;
};

TEST_F(ProgressPageTest, Shows) {
    page = std::make_unique<ProgressPage>(session->container());
    page->resize(1200, 900);
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get(), testsupport::kWaitMs));
    EXPECT_TRUE(page->isVisible());
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return page->findChild<QWidget*>(QStringLiteral("strength-section")) != nullptr; }));
    EXPECT_TRUE(page->isVisible());
}

}  // namespace
