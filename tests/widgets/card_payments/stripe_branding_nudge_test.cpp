// The reminder to finish the receipts' business branding, against the demo
// backend: when it shows (booleans only), that it takes no room otherwise,
// one dashboard request however often pressed, the link opened only when it
// is an https address, and a refusal's "detail" as the toast.

#include "widgets/card_payments/stripe_branding_nudge.h"

#include "widgets/account_sheets_fixture.h"
#include "platform/crash_reporting.h"
#include "widgets/external_links.h"

#include <QJsonDocument>

namespace stripe_branding_nudge_test {

// Checks the reminder's rule by itself on a table of JSON values, then the real widget in a test
// window. In the window tests the nudge gets its status from the first path and the link to open
// from the second, and the fake backend answers both. A script replaces the demo answer for a set
// number of requests, and a reply held back keeps the nudge in its opening state until it is
// released. Signing in comes before the nudge is made, and a script comes before the request it
// answers.
const QString kStatus = QStringLiteral("/api/professional/stripe-connect/status");
const QString kDashboard = QStringLiteral("/api/professional/stripe-connect/dashboard");

TEST(StripeBrandingRules, WhenTheReminderShows) {
    // Branding that is missing, false or null counts as unfinished, and a real true ends the
    // reminder. The two other flags must be real booleans as well: the string "true" counts as not
    // set. A status that is null or an array gives no reminder.
    struct Case {
        const char* json;
        bool shows;
    } cases[] = {{R"({"connected": true, "details_submitted": true})", true},
                 {R"({"connected": true, "details_submitted": true, "branding_complete": false})", true},
                 {R"({"connected": true, "details_submitted": true, "branding_complete": null})", true},
                 {R"({"connected": true, "details_submitted": true, "branding_complete": true})", false},
                 {R"({"connected": true, "details_submitted": false})", false},
                 {R"({"connected": "true", "details_submitted": true})", false},
                 {R"({"connected": true, "details_submitted": "true"})", false},
                 {R"(null)", false},
                 {R"([1])", false}};
    for (const Case& c : cases) {
        // QJsonDocument takes an object or an array at the top level, so a bare null could not be
        // parsed by itself. Wrapped, it becomes {"v":null}, and value("v") hands it back as the
        // plain value to test.
        const QJsonValue v = QJsonDocument::fromJson(QByteArray("{\"v\":") + c.json + "}").object().value("v");
        EXPECT_EQ(StripeBrandingNudge::wantsReminder(v), c.shows) << c.json;
    }
}

class StripeBrandingNudgeTest : public testsupport::AccountSheetsTest {
protected:
    // The opener a test sets holds that test's local list by reference, so it is taken away here
    // before the rest is torn down.
    void TearDown() override {
        setExternalUrlOpenerForTesting({});
        AccountSheetsTest::TearDown();
    }
    // The window is the nudge's parent and owns it. The height of 160 set here matters to the
    // hidden case, which expects 0: the nudge has to give that height up by itself.
    StripeBrandingNudge* showNudge() {
        auto* nudge = StripeBrandingNudge::professional(c(), window.get());
        nudge->setGeometry(20, 20, 560, 160);
        nudge->show();
        settle();
        return nudge;
    }
};

TEST_F(StripeBrandingNudgeTest, TheDemoNutritionistIsRemindedAndOpensOnlyHttps) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.nutri")));
    QStringList opened;
    setExternalUrlOpenerForTesting([&](const QUrl& url) {
        opened << url.toString();
        return true;
    });
    StripeBrandingNudge* nudge = showNudge();
    ASSERT_TRUE(testsupport::waitUntil([&] { return nudge->isShown(); }));
    ASSERT_TRUE(waitShown(QStringLiteral("stripeBrandingOpen")));
    EXPECT_EQ(shownText(QStringLiteral("stripeBrandingTitle")), QStringLiteral("Le tue ricevute mostrano \"Kalvo\""));
    shot(QStringLiteral("stripe-branding-nudge"));

    // Two presses while the first request is held: one request.
    backend.script(QStringLiteral("GET"), kDashboard, fake::Reply::json(QJsonObject{{"dashboard_url", "https://connect.stripe.com/express/x"}}).heldBack(), 1);
    shown<KitPressable>(QStringLiteral("stripeBrandingOpen"))->activate();
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.heldCount(kDashboard) == 1; }));
    EXPECT_TRUE(nudge->isOpening());
    // The second press is a direct call made while isOpening() is still true, and it must end
    // without asking the backend. A request of its own would raise the count checked below to 2.
    platform::runDetached(nudge->openDashboard());
    backend.releaseHeld(kDashboard);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !nudge->isOpening(); }));
    EXPECT_EQ(backend.requests(QStringLiteral("GET"), kDashboard).size(), 1);
    EXPECT_EQ(opened, (QStringList{"https://connect.stripe.com/express/x"}));

    // An address that is not https, or none at all: nothing opens, no message.
    for (const char* url : {"http://connect.stripe.com/x", "javascript:alert(1)", ""}) {
        backend.script(QStringLiteral("GET"), kDashboard, fake::Reply::json(QJsonObject{{"dashboard_url", url}}), 1);
        // The nudge must be idle before the call: a call during an earlier opening is dropped, and
        // the reply scripted for this address would then stay unused.
        ASSERT_TRUE(testsupport::waitUntil([&] { return !nudge->isOpening(); }));
        platform::runDetached(nudge->openDashboard());
        ASSERT_TRUE(testsupport::waitUntil([&] { return !nudge->isOpening(); }));
        settle();
        // The 1 is the https link opened earlier. The list is not cleared between addresses, so a
        // wrongly opened one would make it 2.
        EXPECT_EQ(opened.size(), 1) << url;
        EXPECT_TRUE(toastText().isEmpty()) << url;
    }

    // A refusal with a "detail" shows exactly that.
    backend.script(QStringLiteral("GET"), kDashboard, fake::Reply::detail(400, QStringLiteral("Account Stripe non trovato")), 1);
    platform::runDetached(nudge->openDashboard());
    EXPECT_TRUE(waitToast(QStringLiteral("Account Stripe non trovato")));
}

TEST_F(StripeBrandingNudgeTest, HiddenAndRoomlessWhenNotAskedFor) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.nutri")));
    // Three ways to the same hidden state: branding that is finished, a request that fails, and a
    // 200 whose body is null instead of an object.
    for (const fake::Reply& reply : {fake::Reply::json(QJsonObject{{"connected", true}, {"details_submitted", true}, {"branding_complete", true}}),
                                     fake::Reply::detail(500, QStringLiteral("Errore")), fake::Reply::text("null", 200, "application/json")}) {
        backend.script(QStringLiteral("GET"), kStatus, reply, 1);
        StripeBrandingNudge* nudge = showNudge();
        const int before = backend.requests(QStringLiteral("GET"), kStatus).size();
        settle();
        EXPECT_GE(before, 1);
        EXPECT_FALSE(nudge->isShown());
        EXPECT_EQ(nudge->height(), 0);
        EXPECT_TRUE(toastText().isEmpty());
        // The window would otherwise keep this nudge as a child while the next reply is tried with
        // a new one.
        delete nudge;
    }
}

}  // namespace stripe_branding_nudge_test
