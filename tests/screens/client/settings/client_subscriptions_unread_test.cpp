// The client's subscriptions page when the membership itself could not be
// read: the gym's rows say so and offer "Riprova", against the demo backend.

#include "screens/client/settings/client_subscriptions_settings.h"

#include "providers/client_data_providers.h"
#include "screens/client/home/client_desktop_shell.h"
#include "support/fake_backend.h"
#include "widgets/account_sheets_fixture.h"
#include "widgets/app_button.h"

using fake::Reply;
using testsupport::waitUntil;

namespace {

// The membership itself could not be read when the page opens.
class ClientSubscriptionsUnreadTest : public testsupport::NavigatorHomeTest {};

}  // namespace

TEST_F(ClientSubscriptionsUnreadTest, AMembershipThatCouldNotBeReadOffersARetryInsteadOfLoadingForEver) {
    const QString data = QStringLiteral("/api/client/data");
    backend.script("GET", data, Reply::detail(500, QStringLiteral("boom")), 1000);
    ASSERT_NO_FATAL_FAILURE(showHome(QStringLiteral("demo.client")));
    ASSERT_TRUE(waitUntil([&] { return c().read(clientDataProvider).hasError(); }));
    settle();
    ASSERT_FALSE(c().read(clientDataProvider).hasValue());
    openClientSettings(home, c());
    ASSERT_TRUE(waitShown<KitPressable>(QStringLiteral("settingsNavItem_subscriptions")));
    press(QStringLiteral("settingsNavItem_subscriptions"));
    // The membership's failed row (the plans and the receipts load as usual).
    const auto failedRow = [&]() -> QWidget* {
        QWidget* rows = shown<QWidget>(QStringLiteral("gymSubscriptionRows"));
        if (!rows) return nullptr;
        for (QWidget* w : rows->findChildren<QWidget*>(QStringLiteral("subscriptionLoadFailed")))
            if (w->isVisible()) return w;
        return nullptr;
    };
    ASSERT_TRUE(waitUntil([&] { return failedRow() != nullptr; })) << "a failed read says so, with its retry";
    backend.clearScripts();
    const int reads = backend.count(QStringLiteral("GET"), data);
    auto* retry = failedRow()->findChild<KitPressable*>(QStringLiteral("subscriptionAction_Riprova"));
    ASSERT_NE(retry, nullptr);
    retry->activate();
    ASSERT_TRUE(waitShown<QWidget>(QStringLiteral("gymSubscriptionRow")));
    EXPECT_GT(backend.count(QStringLiteral("GET"), data), reads);
    settle();
    EXPECT_EQ(failedRow(), nullptr);
}
