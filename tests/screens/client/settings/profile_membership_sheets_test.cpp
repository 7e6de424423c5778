// The member's card renewal of a gym plan is paid once, against the demo
// backend's membership checkout (support/fake_client_membership.h): the
// checkout request carries the plan's kept key; a reply lost after the
// backend made the checkout, a 502 after it, or a request dropped before the
// backend took it reads "Esito non confermato" with "Verifica" — in the same
// sheet, or in a sheet opened again after the program restarted — which
// looks the key up and opens the checkout it made (or, when nothing was made,
// sends the same key again): one checkout, paid once.

#include "screens/client/settings/profile_membership_sheets.h"

#include "config/client_colors.h"
#include "platform/crash_reporting.h"
#include "providers/session_providers.h"
#include "services/money_intents.h"
#include "support/fake_backend.h"
#include "support/fake_client_membership.h"
#include "support/fake_gym.h"
#include "support/fake_plan_checkout.h"
#include "support/lost_reply.h"
#include "widgets/account_sheets_fixture.h"
#include "widgets/card_payments/purchase_flow.h"
#include "widgets/external_links.h"
#include "widgets/overlay_route.h"

#include <QJsonObject>

namespace membership_renewal_test {

using testsupport::LostReply;
using testsupport::waitUntil;
using testsupport::waitUntilAdvancing;

const QString kPost = QStringLiteral("POST");
const QString kRenew = QStringLiteral("/api/client/subscription/renew-via-stripe");
const QString kPlan = QStringLiteral("g1-plan-open-1m");  // the first plan the sheet offers

struct RenewalCase {
    const char* what;
    LostReply::Way way;
    bool restart;  // the sheet closed and the program started again before "Verifica"
};
void PrintTo(const RenewalCase& c, std::ostream* os) { *os << c.what; }

class MembershipRenewalTest : public testsupport::NavigatorHomeTest, public ::testing::WithParamInterface<RenewalCase> {
protected:
    void SetUp() override {
        // Pictures in the light look when asked for (MOVARA_SCREENSHOT_LOOK=light).
        if (qEnvironmentVariable("MOVARA_SCREENSHOT_LOOK") == QLatin1String("light")) ClientColors::setLight(true);
        NavigatorHomeTest::SetUp();
        // A member of the Milano gym without a membership: the sheet offers the plans.
        // (At the pictures' size when asked for, MOVARA_SCREENSHOT_SIZE "1000x700": the sheet fits the window it opens in.)
        const QStringList size = qEnvironmentVariable("MOVARA_SCREENSHOT_SIZE").split(QLatin1Char('x'));
        const QSize at = size.size() == 2 ? QSize(size.at(0).toInt(), size.at(1).toInt()) : QSize(1440, 900);
        ASSERT_NO_FATAL_FAILURE(showHome(QStringLiteral("demo.pesi"), at));
        setExternalUrlOpenerForTesting([this](const QUrl& url) {
            opened.append(url.toString());
            return true;
        });
    }
    void TearDown() override {
        backend.setAnswersHeld(false);
        setExternalUrlOpenerForTesting({});
        NavigatorHomeTest::TearDown();
        ClientColors::setLight(false);
    }
    // A picture of the window, when pictures are asked for (MOVARA_SCREENSHOT_DIR).
    void picture(const QString& name) { shot(name); }
    void openSheet() {
        platform::runDetached(showGymSubscriptionSheet(home, c(), QStringLiteral("g1"), {}));
        ASSERT_TRUE(waitUntil([&] { return shown<QWidget>(QStringLiteral("gymPlanCard")) != nullptr; }));
        settle();
    }
    QString modalTitle() const { return testsupport::purchaseModalTitle(window.get()); }
    bool modalIs(const QString& title) {
        return waitUntilAdvancing(clock, [&] { return modalTitle() == title; }, 500);
    }
    QString retryLabel() const {
        auto* b = shown<AppActionButton>(QStringLiteral("purchaseResultRetry"));
        return b ? b->label() : QString();
    }
    MoneyIntentStore& intents() { return *c().read(moneyIntentsProvider); }
    QList<fake::MemberRenewalCheckout> checkouts() {
        QList<fake::MemberRenewalCheckout> out;
        for (const fake::MemberRenewalCheckout& m : fake::memberRenewalCheckouts(backend.gym()))
            if (m.planId == kPlan) out << m;
        return out;
    }
    QStringList opened;
};

TEST_P(MembershipRenewalTest, ALostRenewalReplyIsNotKnownAndVerificaOpensTheSameCheckoutNeverASecond) {
    const RenewalCase& k = GetParam();
    const QString intent = membership_renewal::intentOf(kPlan);
    const LostReply lost(backend, kPost, kRenew, k.way);
    ASSERT_NO_FATAL_FAILURE(openSheet());
    press(QStringLiteral("gymPlanRenew"));

    // Not failed: not known, with "Verifica"; nothing opened, the key kept.
    ASSERT_TRUE(modalIs(QStringLiteral("Esito non confermato")));
    EXPECT_EQ(retryLabel(), QStringLiteral("Verifica"));
    EXPECT_TRUE(opened.isEmpty());
    const QJsonObject body = lost.onlyRequest();
    EXPECT_EQ(body.value("plan_id").toString(), kPlan);
    const QString key = body.value("idempotency_key").toString();
    ASSERT_FALSE(key.isEmpty()) << "the renewal carries the plan's key";
    EXPECT_EQ(checkouts().size(), lost.made() ? 1 : 0);
    if (k.way == LostReply::Way::droppedAfterApplying) picture(QStringLiteral("client-gym-renewal-unconfirmed"));

    if (k.restart) {
        // The sheet goes and the program starts again: the renewal is read back from the disk.
        press(QStringLiteral("purchaseResultClose"));
        ASSERT_TRUE(waitUntil([&] { return modalTitle().isEmpty(); }));
        OverlayRoute::pop(shown<QWidget>(QStringLiteral("gymSubscriptionSheet")));
        ASSERT_TRUE(waitUntil([&] { return shown<QWidget>(QStringLiteral("gymSubscriptionSheet")) == nullptr; }));
        session->restart();
        session->settled();
        ASSERT_TRUE(purchase_flow::purchasePending(intents(), intent)) << "read back from the disk, still pending";
        EXPECT_EQ(intents().find(intent)->key, key);
        ASSERT_NO_FATAL_FAILURE(openSheet());
        press(QStringLiteral("gymPlanRenew"));
        ASSERT_TRUE(modalIs(QStringLiteral("Esito non confermato")));
        EXPECT_EQ(retryLabel(), QStringLiteral("Verifica"));
        EXPECT_EQ(backend.count(kPost, kRenew), 1) << "nothing sent before \"Verifica\"";
    } else {
        ASSERT_TRUE(intents().find(intent));
        EXPECT_EQ(intents().find(intent)->key, key);
    }

    // "Verifica": the checkout the key made opens (or, none made, the same key goes again).
    press(QStringLiteral("purchaseResultRetry"));
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return opened.size() == 1; }, 500));
    ASSERT_EQ(checkouts().size(), 1) << "one checkout for the renewal";
    EXPECT_TRUE(opened.first().endsWith(QStringLiteral("/demo/member-checkout/") + checkouts().first().sessionId)) << opened.first().toStdString();
    lost.expectSettledAskingAgainWith(key);

    // Paid on the page: the renewal ends once, and the sheet shows the membership.
    EXPECT_EQ(fake::payPlanCheckoutPage(opened.first()), 200);
    ASSERT_TRUE(modalIs(QStringLiteral("Abbonamento attivo!")));
    press(QStringLiteral("purchaseSuccessButton"));
    ASSERT_TRUE(waitUntil([&] { return shown<QWidget>(QStringLiteral("gymSubscriptionCard")) != nullptr; }));
    ASSERT_EQ(checkouts().size(), 1);
    EXPECT_TRUE(checkouts().first().paid);
    EXPECT_FALSE(intents().contains(intent)) << "paid: the key ends";
}

INSTANTIATE_TEST_SUITE_P(LostReplies, MembershipRenewalTest,
                         ::testing::Values(RenewalCase{"DroppedAfterApplying", LostReply::Way::droppedAfterApplying, false},
                                           RenewalCase{"BadGatewayAfterApplyingThenRestart", LostReply::Way::badGatewayAfterApplying, true},
                                           RenewalCase{"DroppedBeforeHandling", LostReply::Way::droppedBeforeHandling, false}),
                         [](const ::testing::TestParamInfo<RenewalCase>& info) { return std::string(info.param.what); });

using MembershipRenewalInFlightTest = MembershipRenewalTest;

// While the renewal's request is on the wire nothing closes it: neither
// Escape nor the sheet's own close.
TEST_F(MembershipRenewalInFlightTest, NothingDismissesTheRenewalWhileItsRequestRuns) {
    backend.setAnswersHeld(true, kRenew);
    ASSERT_NO_FATAL_FAILURE(openSheet());
    press(QStringLiteral("gymPlanRenew"));
    ASSERT_TRUE(waitUntil([&] { return backend.heldCount(kRenew) == 1; }));
    settle();
    ASSERT_NE(shown<QWidget>(QStringLiteral("purchaseProcessingOverlay")), nullptr);
    EXPECT_EQ(shown<QWidget>(QStringLiteral("purchaseOverlayCancel")), nullptr) << "no \"Annulla\" while the request runs";
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window.get(), Qt::Key_Escape);
    settle();
    EXPECT_NE(shown<QWidget>(QStringLiteral("purchaseProcessingOverlay")), nullptr);
    EXPECT_NE(shown<QWidget>(QStringLiteral("gymSubscriptionSheet")), nullptr);
    EXPECT_TRUE(intents().inFlight(membership_renewal::intentOf(kPlan)));
    backend.setAnswersHeld(false, kRenew);
    backend.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return opened.size() == 1; }));
    EXPECT_EQ(checkouts().size(), 1);
}

TEST(MembershipRenewalRules, AMembershipRunsOnItsPlanOnlyWhileActive) {
    const struct {
        const char* what;
        QJsonObject membership;
        bool runs;
    } cases[] = {
        {"active", {{"status", "active"}, {"plan", QJsonObject{{"id", "p-1"}}}}, true},
        {"in trial", {{"status", "trialing"}, {"plan", QJsonObject{{"id", "p-1"}}}}, true},
        {"the plan's id alone", {{"status", "active"}, {"plan_id", "p-1"}}, true},
        {"another plan", {{"status", "active"}, {"plan", QJsonObject{{"id", "p-2"}}}}, false},
        {"late payment", {{"status", "past_due"}, {"plan", QJsonObject{{"id", "p-1"}}}}, false},
        {"cancelled", {{"status", "canceled"}, {"plan", QJsonObject{{"id", "p-1"}}}}, false},
        {"no plan", {{"status", "active"}}, false},
        {"nothing", {}, false},
    };
    for (const auto& k : cases) EXPECT_EQ(membership_renewal::runsOn(k.membership, QStringLiteral("p-1")), k.runs) << k.what;
}

}  // namespace membership_renewal_test
