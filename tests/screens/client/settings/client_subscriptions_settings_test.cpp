// The client's subscriptions page and the sheets it opens, against the demo
// backend: the gym membership with its sheet, payment history and
// cancellation; card renewal without a membership; the professionals' plans;
// the receipts; failed loads; and the texts the rows and sheets compose.

#include "screens/client/settings/client_subscriptions_settings.h"

#include "config/api_config.h"
#include "core/navigator_key.h"
#include "core/router.h"
#include "core/wall_clock.h"
#include "platform/crash_reporting.h"
#include "widgets/overlay_route.h"
#include "l10n/app_lang.h"
#include "providers/client_data_providers.h"
#include "screens/client/home/client_desktop_shell.h"
#include "screens/client/settings/profile_membership_sheets.h"
#include "support/fake_backend.h"
#include "support/fake_gym.h"
#include "widgets/account_sheets_fixture.h"
#include "widgets/app_button.h"
#include "widgets/date_picker.h"
#include "widgets/external_links.h"
#include "widgets/file_pickers.h"
#include "widgets/load_error_view.h"
#include "config/client_colors.h"
#include "support/program_theme.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QImage>
#include <QScrollArea>
#include <QJsonArray>
#include <QVBoxLayout>

using fake::Reply;
using testsupport::waitUntil;

namespace {

const QString kSubsGymPath = QStringLiteral("/api/client/subscription/g1");
const QString kSubsReceipts = QStringLiteral("/api/client/receipts");

// Fixture for tests that need the whole app window with the demo client signed in. Tests drive the
// widgets by object name through press, shown and waitShown, then check both what is on screen and
// what the fake backend recorded. The text tables further down need no window and use plain TEST.
class ClientSubscriptionsTest : public testsupport::NavigatorHomeTest {
protected:
    // The base fixture comes first because showHome and the providers work on what it sets up.
    // ASSERT_NO_FATAL_FAILURE is needed since a failed ASSERT inside showHome only leaves
    // showHome; the macro makes SetUp stop as well.
    void SetUp() override {
        NavigatorHomeTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(showHome(QStringLiteral("demo.client")));
        // Links are recorded instead of reaching a browser, and the true tells the caller that
        // opening worked. The lambda holds this, so it must not outlive the fixture; TearDown
        // takes it out.
        setExternalUrlOpenerForTesting([this](const QUrl& url) {
            opened.append(url.toString());
            return true;
        });
        // The value is not used here: the client's data is asked for and settled before a test
        // opens the settings.
        c().read(clientDataProvider);
        settle();
    }
    void TearDown() override {
        // Cleared before the base class tears down, so no later link can reach a callback bound to
        // a finished test.
        setExternalUrlOpenerForTesting({});
        NavigatorHomeTest::TearDown();
    }
    // Goes through the settings menu as a user would and returns once shownRow is visible. That
    // row is the sign that the page has loaded, so a test whose backend answers differently must
    // name another widget, as the one without a membership does.
    void openSubscriptions(const QString& shownRow = QStringLiteral("gymSubscriptionRow")) {
        openClientSettings(home, c());
        ASSERT_TRUE(waitShown<KitPressable>(QStringLiteral("settingsNavItem_subscriptions")));
        press(QStringLiteral("settingsNavItem_subscriptions"));
        ASSERT_TRUE(waitShown<QWidget>(shownRow));
    }
    // Visible labels called name anywhere below parent. A parent that is not shown gives an empty
    // list, so a comparison fails with a readable message and value(0) yields an empty string,
    // which lets waitUntil poll it while the row is being rebuilt.
    QStringList texts(const QString& parent, const QString& name) const {
        QStringList out;
        QWidget* p = shown<QWidget>(parent);
        if (!p) return out;
        for (QLabel* l : p->findChildren<QLabel*>(name))
            if (l->isVisible()) out << l->text();
        return out;
    }
    // Counts by object name over the whole window, sheets and nested pages included. Qt calls a
    // widget visible even when it is scrolled out of sight, so a long list is counted in full,
    // while hidden leftovers are not.
    int shownCount(const QString& name) const {
        int n = 0;
        for (QWidget* w : window->findChildren<QWidget*>(name))
            if (w->isVisible()) ++n;
        return n;
    }

    // Addresses handed to the opener, in order. GoogleTest builds a new fixture for each test, so
    // it starts empty.
    QStringList opened;
};

// Pure text functions, checked by table. Absent or malformed input must come back as nullopt, a
// dash or the raw text, depending on the function, and the tables fix which one does what.
TEST(SubscriptionTexts, DatesPricesAndAmounts) {
    // Why the written day matters: 23:30 at -05:00 is already 04:30 UTC on 5 May, so a conversion
    // would show the wrong day. The refused rows show that the day must exist (no 30 February) and
    // that the part after the T must parse too, even when the date before it is good.
    const struct {
        std::optional<QString> in;
        std::optional<QString> out;
    } dates[] = {
        {QStringLiteral("2026-05-04"), QStringLiteral("4 maggio 2026")},
        {QStringLiteral("2026-05-04T23:30:00-05:00"), QStringLiteral("4 maggio 2026")},  // the day written, not converted
        {QStringLiteral("2026-12-31T00:00:00Z"), QStringLiteral("31 dicembre 2026")},
        {QStringLiteral("2026-02-30"), std::nullopt},
        {QStringLiteral("domani"), std::nullopt},
        {QStringLiteral("2026-05-04Tboh"), std::nullopt},
        {QString(), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& d : dates) EXPECT_EQ(subscription_text::date(d.in), d.out) << d.in.value_or(QStringLiteral("<none>")).toStdString();

    // One plan, three texts. The page's row words the interval in Italian and drops one it does
    // not know, so quarter leaves just the price; the sheet and the plan card print the raw
    // interval. Only the plan card follows the currency: 20 USD reads $20.00 there and 20,00 € in
    // the other two. A price sent as a string counts as no price.
    const struct {
        QJsonObject plan;
        std::optional<QString> gymRow;
        std::optional<QString> sheet;
        std::optional<QString> planCard;
    } prices[] = {
        {{{"price", 49}, {"billing_interval", "month"}}, QStringLiteral("49,00 € al mese"), QStringLiteral("49,00 € / month"),
         QStringLiteral("49,00 € / month")},
        {{{"price", 449.5}, {"billing_interval", "year"}}, QStringLiteral("449,50 € all'anno"), QStringLiteral("449,50 € / year"),
         QStringLiteral("449,50 € / year")},
        {{{"price", 12}, {"billing_interval", "week"}}, QStringLiteral("12,00 € a settimana"), QStringLiteral("12,00 € / week"),
         QStringLiteral("12,00 € / week")},
        {{{"price", 49}, {"billing_interval", "quarter"}}, QStringLiteral("49,00 €"), QStringLiteral("49,00 € / quarter"),
         QStringLiteral("49,00 € / quarter")},
        {{{"price", 20}, {"currency", "USD"}}, QStringLiteral("20,00 €"), QStringLiteral("20,00 €"), QStringLiteral("$20.00")},
        {{{"price", "49"}}, std::nullopt, std::nullopt, std::nullopt},
        {{}, std::nullopt, std::nullopt, std::nullopt},
    };
    // Both sheet texts come from planPrice; the flag picks the plan card's form, and the USD row
    // is the one where the two differ.
    for (const auto& p : prices) {
        EXPECT_EQ(subscription_text::gymPlanPrice(p.plan), p.gymRow);
        EXPECT_EQ(membership_text::planPrice(p.plan, false), p.sheet);
        EXPECT_EQ(membership_text::planPrice(p.plan, true), p.planCard);
    }

    // Receipts carry whole cents: 1250 / 100 gives 12,50. A fraction of a cent or a number sent as
    // text gives no amount instead of a guessed one. Euro, or no currency at all, puts the sign
    // after the number; another currency puts its upper-cased code in front.
    const struct {
        QJsonObject receipt;
        std::optional<QString> amount;
    } receipts[] = {
        {{{"amount_cents", 1250}}, QStringLiteral("12,50 €")},
        {{{"amount_cents", 1250}, {"currency", "usd"}}, QStringLiteral("USD 12,50")},
        {{{"amount_cents", 4900}, {"currency", "EUR"}}, QStringLiteral("49,00 €")},
        {{{"amount_cents", 12.5}}, std::nullopt},
        {{{"amount_cents", "1250"}}, std::nullopt},
    };
    for (const auto& r : receipts) EXPECT_EQ(subscription_text::receiptAmount(r.receipt), r.amount);

    // Payments, unlike receipts, carry the amount in full units, so 49 is 49,00 and not 0,49. An
    // unusable amount becomes a dash, since the history card always has a text to show. Both
    // succeeded and paid count as paid.
    const struct {
        QJsonObject payment;
        QString amount;
        bool paid;
    } payments[] = {
        {{{"amount", 49}, {"status", "succeeded"}}, QStringLiteral("49,00 €"), true},
        {{{"amount", 49}, {"currency", "usd"}, {"status", "paid"}}, QStringLiteral("USD 49,00"), true},
        {{{"amount", "49"}, {"status", "pending"}}, QStringLiteral("—"), false},
        {{{"status", "failed"}}, QStringLiteral("—"), false},
    };
    for (const auto& p : payments) {
        EXPECT_EQ(membership_text::paymentAmount(p.payment), p.amount);
        EXPECT_EQ(membership_text::paymentIsPaid(p.payment), p.paid);
    }
    // 22:10 at -03:00 is 01:10 UTC on 5 May, yet the written day stays, day first. Unlike
    // subscription_text::date, text that is no date is passed through as it is, and only a missing
    // one becomes a dash.
    EXPECT_EQ(membership_text::paymentDate(QStringLiteral("2026-05-04T22:10:00-03:00")), QStringLiteral("04/05/2026"));
    EXPECT_EQ(membership_text::paymentDate(QStringLiteral("ieri")), QStringLiteral("ieri"));
    EXPECT_EQ(membership_text::paymentDate(std::nullopt), QStringLiteral("—"));

    // A scheduled cancellation wins over the status: active with the flag set no longer reads
    // Attivo. A status without a translation is shown raw, so a new one from the backend stays
    // visible.
    const struct {
        QString status;
        bool scheduled;
        QString label;
    } statuses[] = {{QStringLiteral("active"), false, QStringLiteral("Attivo")},
                    {QStringLiteral("trialing"), false, QStringLiteral("In prova")},
                    {QStringLiteral("past_due"), false, QStringLiteral("Pagamento in ritardo")},
                    {QStringLiteral("canceled"), false, QStringLiteral("Annullato")},
                    {QStringLiteral("incomplete"), false, QStringLiteral("incomplete")},
                    {QStringLiteral("active"), true, QStringLiteral("Cancellazione programmata")}};
    for (const auto& s : statuses) EXPECT_EQ(membership_text::statusLabel(s.status, s.scheduled), s.label);
}

// Role and language are global to the process, and the other tests expect Italian texts. The check
// is an EXPECT so that the two restoring lines below run even when it fails.
TEST(SubscriptionTexts, EnglishMonthNames) {
    const QString role = AppLang::role();
    AppLang::setRoleSilently(QStringLiteral("client"));
    AppLang::setLanguage(QStringLiteral("en"));
    EXPECT_EQ(subscription_text::date(QStringLiteral("2026-05-04")), QStringLiteral("4 May 2026"));
    // Undone in reverse order: the language goes back while the role is still client, the one it
    // was changed under, and the role follows.
    AppLang::setLanguage(QStringLiteral("it"));
    AppLang::setRoleSilently(role);
}

TEST(CertificateFiles, PicturesAreFittedAndUnreadableOnesRefused) {
    // The sizes fit a box 2000 wide and 2800 high with the proportions kept. 4000x3000 is bound by
    // its width and halved; 1500x4200 is bound by its height, 2800 / 4200 = 2/3, which makes the
    // width 1000. 800x600 already fits and is not enlarged.
    const struct {
        QSize in;
        QSize out;
    } sizes[] = {{{4000, 3000}, {2000, 1500}}, {{1500, 4200}, {1000, 2800}}, {{800, 600}, {800, 600}}};
    for (const auto& s : sizes) {
        // Half-transparent on purpose: JPEG has no alpha channel, so the conversion has to cope
        // with input that has one.
        QImage image(s.in, QImage::Format_ARGB32);
        image.fill(QColor(200, 30, 30, 128));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(image.save(&buffer, "PNG"));
        const std::optional<QByteArray> jpeg = membership_text::certificateJpeg(png);
        ASSERT_TRUE(jpeg);
        // The opening bytes of a JPEG stream show that the PNG was encoded again, also for the
        // small picture that needed no scaling.
        EXPECT_TRUE(jpeg->startsWith("\xFF\xD8\xFF"));
        EXPECT_EQ(QImage::fromData(*jpeg).size(), s.out);
    }
    EXPECT_FALSE(membership_text::certificateJpeg(QByteArray("%PDF-1.4 not a picture")));
    EXPECT_FALSE(membership_text::certificateJpeg(QByteArray()));

    // The range counts days, not calendar years: 5 x 365 = 1825 days from 4 May 2026 end on 3 May
    // 2031, one day short of the anniversary because 2028 has a 29 February. The first year has
    // none, so the initial date falls on the same day.
    const membership_text::ExpiryRange range = membership_text::certificateExpiryRange(QDate(2026, 5, 4));
    EXPECT_EQ(range.first, QDate(2026, 5, 4));
    EXPECT_EQ(range.initial, QDate(2027, 5, 4));
    EXPECT_EQ(range.last, QDate(2031, 5, 3));
}

TEST_F(ClientSubscriptionsTest, ThePageShowsTheMembershipThePlansAndTheReceipts) {
    openSubscriptions();
    EXPECT_EQ(texts(QStringLiteral("gymSubscriptionRow"), QStringLiteral("subscriptionRowTitle")),
              QStringList{QStringLiteral("Movara Fitness Milano")});
    EXPECT_EQ(texts(QStringLiteral("gymSubscriptionRow"), QStringLiteral("subscriptionRowSubtitle")),
              QStringList{QStringLiteral("Open mensile · 49,00 € al mese")});
    // The demo membership renews 18 days from today, so the expected text is worked out from the
    // same clock and cannot be a fixed string.
    const QString renewal = subscription_text::date(core::currentDate().addDays(18).toString(Qt::ISODate)).value();
    EXPECT_EQ(texts(QStringLiteral("gymRenewalRow"), QStringLiteral("subscriptionRowSubtitle")),
              QStringList{QStringLiteral("Si rinnova il ") + renewal + QLatin1Char('.')});

    // The professionals' plans: the active one can be cancelled, the cancelled one reactivated.
    ASSERT_TRUE(waitShown<QWidget>(QStringLiteral("trainerSubscription_ts-22")));
    EXPECT_TRUE(shown<KitPressable>(QStringLiteral("subscriptionAction_Annulla")));
    EXPECT_EQ(texts(QStringLiteral("trainerSubscription_ts-22"), QStringLiteral("subscriptionRowTitle")),
              QStringList{QStringLiteral("Coaching nutrizionale · @demo.nutri")});
    // Only the start is compared, because the end date moves with the current day.
    EXPECT_TRUE(texts(QStringLiteral("trainerSubscription_ts-22"), QStringLiteral("subscriptionRowSubtitle"))
                    .value(0)
                    .startsWith(QStringLiteral("Disdetto: finisce il ")));
    // Emptied so that the count below covers this one press. The button is then looked up inside
    // its own row, as the action names are shared between rows.
    backend.clearRequests();
    shown<QWidget>(QStringLiteral("trainerSubscription_ts-22"))
        ->findChild<KitPressable*>(QStringLiteral("subscriptionAction_Riattiva"))
        ->activate();
    ASSERT_TRUE(waitToast(QStringLiteral("Piano riattivato: si rinnova come prima.")));
    EXPECT_EQ(backend.count("POST", "/api/client/trainer-subscriptions/ts-22/resume"), 1);
    // Polled, since the toast alone does not prove that the row already shows the new state.
    ASSERT_TRUE(waitUntil([&] {
        return texts(QStringLiteral("trainerSubscription_ts-22"), QStringLiteral("subscriptionRowSubtitle"))
            .value(0)
            .startsWith(QStringLiteral("59,00 € al mese · si rinnova il "));
    }));

    // Seven receipts: five, then all of them.
    ASSERT_TRUE(waitShown<AppActionButton>(QStringLiteral("receiptsShowAll")));
    EXPECT_EQ(shownCount(QStringLiteral("receiptRow")), 5);
    EXPECT_EQ(shown<AppActionButton>(QStringLiteral("receiptsShowAll"))->label(), QStringLiteral("Mostra tutte (7)"));
    press(QStringLiteral("receiptsShowAll"));
    EXPECT_EQ(shownCount(QStringLiteral("receiptRow")), 7);
    // With all seven on show there is nothing left to unfold, so the button goes away.
    EXPECT_FALSE(shown<AppActionButton>(QStringLiteral("receiptsShowAll")));
    EXPECT_EQ(shownText(QStringLiteral("receiptAmount")), QStringLiteral("39,00 €"));
    // "Apri" opens the receipt's page on the backend.
    shown<QWidget>(QStringLiteral("receiptRow"))->findChild<KitPressable*>(QStringLiteral("subscriptionAction_Apri"))->activate();
    // ASSERT, because first() may not be called on an empty list.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened.first().contains(QStringLiteral("/demo/receipts/rc-31"))) << opened.first().toStdString();
}

TEST_F(ClientSubscriptionsTest, FailedFirstLoadsSayItAndOfferARetry) {
    // Both replies are scripted before the settings open, so the page's first loads meet them. The
    // trailing 1 limits each failure to one request, which is what lets the retries below succeed.
    backend.script("GET", kSubsReceipts, Reply::detail(500, QStringLiteral("boom")), 1);
    backend.script("GET", kSubsGymPath, Reply::detail(500, QStringLiteral("boom")), 1);
    openClientSettings(home, c());
    ASSERT_TRUE(waitShown<KitPressable>(QStringLiteral("settingsNavItem_subscriptions")));
    press(QStringLiteral("settingsNavItem_subscriptions"));
    ASSERT_TRUE(waitUntil([&] { return shownCount(QStringLiteral("subscriptionLoadFailed")) == 2; }));
    // Not told as facts: no "pay at the gym" with "Esci", no "Nessuna ricevuta".
    EXPECT_FALSE(shown<KitPressable>(QStringLiteral("subscriptionAction_Esci")));
    // The kit's load error view, the group's title over the message.
    QStringList headings;
    // Kept so that the retries can be pressed after the checks and the optional picture.
    QList<LoadErrorView*> failedViews;
    for (QWidget* failed : window->findChildren<QWidget*>(QStringLiteral("subscriptionLoadFailed"))) {
        if (!failed->isVisible()) continue;
        auto* view = qobject_cast<LoadErrorView*>(failed);
        ASSERT_TRUE(view) << "a load error written by hand";
        EXPECT_EQ(view->message(), QStringLiteral("Impossibile caricare"));
        ASSERT_TRUE(view->retryButton());
        EXPECT_EQ(view->retryButton()->label(), QStringLiteral("Riprova"));
        headings << view->heading();
        failedViews << view;
    }
    EXPECT_EQ(headings.size(), 2);
    EXPECT_TRUE(headings.contains(QStringLiteral("Ricevute"))) << headings.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(headings.contains(QString())) << "each says which group failed";
    // Pictures of the failed groups in the settings window (when asked for;
    // the look is MOVARA_SCREENSHOT_LOOK's).
    if (testsupport::ProgramTheme::picturesWanted()) {
        QWidget* settingsWindow = failedViews.first()->window();
        testsupport::keepScreenshot(settingsWindow, QStringLiteral("subscriptions-load-failed-%1-%2x%3")
                                                        .arg(ClientColors::isLight() ? "light" : "dark")
                                                        .arg(settingsWindow->width())
                                                        .arg(settingsWindow->height()));
    }
    // The failures are used up by now, so these requests get the demo backend's normal replies:
    // the membership row and the first five receipts.
    for (LoadErrorView* view : failedViews) view->retryButton()->activate();
    ASSERT_TRUE(waitShown<QWidget>(QStringLiteral("gymSubscriptionRow")));
    ASSERT_TRUE(waitUntil([&] { return shownCount(QStringLiteral("receiptRow")) == 5; }));
    EXPECT_EQ(shownCount(QStringLiteral("subscriptionLoadFailed")), 0);
    // The compact window's page, read again when the window narrows, failing
    // the same way (a picture, when asked for).
    if (testsupport::ProgramTheme::picturesWanted()) {
        // Scripted again because the earlier ones were spent on the first loads. They must be in
        // place before the resize, which is what makes the page load again.
        backend.script("GET", kSubsReceipts, Reply::detail(500, QStringLiteral("boom")), 1);
        backend.script("GET", kSubsGymPath, Reply::detail(500, QStringLiteral("boom")), 1);
        window->resize(1000, 700);
        ASSERT_TRUE(waitUntil([&] { return shownCount(QStringLiteral("subscriptionLoadFailed")) == 2; }));
        settle();
        testsupport::keepScreenshot(window.get(), QStringLiteral("subscriptions-load-failed-%1-1000x700")
                                                      .arg(ClientColors::isLight() ? "light" : "dark"));
    }
}

// Follows one membership through its sheet: history, a cancellation first declined and then
// confirmed, and the effect on the page underneath.
TEST_F(ClientSubscriptionsTest, TheGymSheetShowsHistoryAndCancelsAtThePeriodEnd) {
    openSubscriptions();
    press(QStringLiteral("subscriptionAction_Gestisci"));
    ASSERT_TRUE(waitShown<QWidget>(QStringLiteral("gymSubscriptionCard")));
    EXPECT_EQ(shownText(QStringLiteral("gymSheetPrice")), QStringLiteral("49,00 € / month"));
    EXPECT_EQ(texts(QStringLiteral("gymSheetStatus"), QStringLiteral("membershipRowValue")), QStringList{QStringLiteral("Attivo")});
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("gymSheetNextRenewal")));

    // The history on top: seven payments, the newest waiting.
    press(QStringLiteral("gymSheetHistory"));
    ASSERT_TRUE(waitUntil([&] { return shownCount(QStringLiteral("paymentCard")) == 7; }));
    EXPECT_EQ(shownCount(QStringLiteral("paymentWaitingIcon")), 1);
    EXPECT_EQ(shownText(QStringLiteral("paymentStatus")), QStringLiteral("In attesa"));
    QScrollArea* list = shown<QScrollArea>(QStringLiteral("paymentHistoryList"));
    ASSERT_TRUE(list);
    // The list scrolls instead of growing past 55% of the window. The 1 allows for rounding: a
    // window 700 high gives 385 + 1 = 386 at most.
    EXPECT_LE(list->height(), int(window->height() * 0.55) + 1);
    // Only the history is popped; the membership sheet under it must stay open, as the next
    // presses are on it.
    OverlayRoute::pop(shown<QWidget>(QStringLiteral("paymentHistorySheet")));
    settle();

    // Closing the question does nothing; confirming sends one cancellation at the period end.
    press(QStringLiteral("gymSheetCancel"));
    ASSERT_TRUE(waitShown<KitPressable>(QStringLiteral("appDialogCancel")));
    press(QStringLiteral("appDialogCancel"));
    EXPECT_EQ(backend.count("POST", "/api/client/cancel-subscription"), 0);
    press(QStringLiteral("gymSheetCancel"));
    ASSERT_TRUE(waitShown<KitPressable>(QStringLiteral("appDialogConfirm")));
    press(QStringLiteral("appDialogConfirm"));
    ASSERT_TRUE(backend.waitForRequests("POST", "/api/client/cancel-subscription"));
    // The whole body is compared, so an extra field fails too. With cancel_immediately false the
    // membership runs on to the end of the paid period, hence the row about access that replaces
    // the renewal.
    EXPECT_EQ(backend.requests("POST", "/api/client/cancel-subscription").first().jsonObject(),
              (QJsonObject{{"subscription_id", "sub_g1_giulia"}, {"cancel_immediately", false}}));
    ASSERT_TRUE(waitShown<QLabel>(QStringLiteral("gymSheetCancelScheduled")));
    EXPECT_EQ(texts(QStringLiteral("gymSheetStatus"), QStringLiteral("membershipRowValue")),
              QStringList{QStringLiteral("Cancellazione programmata")});
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("gymSheetAccessUntil")));
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("gymSheetNextRenewal")));
    // The page's row follows: the renewal is now an end.
    ASSERT_TRUE(waitUntil([&] {
        return texts(QStringLiteral("gymRenewalRow"), QStringLiteral("subscriptionRowSubtitle")).value(0).startsWith(QStringLiteral("Disdetto"));
    }));
}

TEST_F(ClientSubscriptionsTest, WithoutAMembershipThePlansRenewByCardOneAtATime) {
    // A JSON null is the backend's answer for a client without a membership. The page then has no
    // membership row to wait for, so the Esci button serves as the sign that it has loaded.
    backend.script("GET", kSubsGymPath, Reply::json(QJsonValue::Null));
    openSubscriptions(QStringLiteral("subscriptionAction_Esci"));
    // The sheet opens from the gym row's owner: here straight from the page.
    platform::runDetached(showGymSubscriptionSheet(home, c(), QStringLiteral("g1"), {}));
    // The sheet was started detached, so the test runs on while it is open and has to wait for the
    // plans itself.
    ASSERT_TRUE(waitUntil([&] { return shownCount(QStringLiteral("gymPlanCard")) == 8; }));
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("gymSheetResume")));
    EXPECT_TRUE(shown<KitPressable>(QStringLiteral("gymSheetClose")));
    // No membership means no payment history to offer.
    EXPECT_FALSE(shown<KitPressable>(QStringLiteral("gymSheetHistory")));

    // A reply without a link: the failure says so, and the buttons come back.
    backend.script("POST", "/api/client/subscription/renew-via-stripe", Reply::json(QJsonObject{{"status", "ok"}}), 1);
    press(QStringLiteral("gymPlanRenew"));
    ASSERT_TRUE(waitUntil([&] { return shownText(QStringLiteral("purchaseResultMessage")) == QLatin1String("Sessione di pagamento non disponibile."); }));
    EXPECT_TRUE(opened.isEmpty());
    press(QStringLiteral("purchaseResultClose"));
    // A renewal in progress disables the buttons, and a press at that point would be lost. The
    // button is looked up anew on each poll, in case the card has been rebuilt.
    ASSERT_TRUE(waitUntil([&] {
        auto* renew = shown<QWidget>(QStringLiteral("gymPlanRenew"));
        return renew && renew->isEnabled();
    }));

    // The link of the checkout opens in the browser.
    backend.clearRequests();
    press(QStringLiteral("gymPlanRenew"));
    ASSERT_TRUE(waitUntil([&] { return opened.size() == 1; }));
    QJsonObject sent = backend.requests("POST", "/api/client/subscription/renew-via-stripe").first().jsonObject();
    // take removes the key from the body, so what is left can be compared exactly. The key's value
    // is not predictable; it only has to be there.
    EXPECT_FALSE(sent.take("idempotency_key").toString().isEmpty()) << "paid once: the renewal carries its key";
    EXPECT_EQ(sent, (QJsonObject{{"plan_id", "g1-plan-open-1m"}}));
    EXPECT_TRUE(opened.first().startsWith(QStringLiteral("http://127.0.0.1")));
    EXPECT_TRUE(opened.first().contains(QStringLiteral("/demo/member-checkout/")));
}

}  // namespace

namespace {

// A plain opaque picture encoded in the given format, used as the content of a file to pick.
// QBuffer writes straight into bytes, so nothing has to be flushed before returning.
QByteArray subsPicture(QSize size, const char* format) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(40, 90, 160));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Covers the certificate from the stored file to a replacement: a file refused by its content,
// then a large picture that is scaled, converted, uploaded and left waiting for approval.
TEST_F(ClientSubscriptionsTest, TheCertificateSheetOpensTheFileAndUploadsAFittedPicture) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QStringList answer;
    // The callback holds answer by reference, so assigning to it later decides what the next file
    // dialog returns. It has to be removed before answer goes out of scope, which the last line of
    // the test does.
    setFileDialogForTesting([&answer](const FileDialogRequest&) { return answer; });
    // Reached from the activity page's "Certificato medico" row.
    openClientSettings(home, c());
    ASSERT_TRUE(waitShown<KitPressable>(QStringLiteral("settingsNavItem_activity")));
    press(QStringLiteral("settingsNavItem_activity"));
    ASSERT_TRUE(waitShown<KitPressable>(QStringLiteral("certificateRow")));
    press(QStringLiteral("certificateRow"));
    ASSERT_TRUE(waitShown<QWidget>(QStringLiteral("certificateCard")));
    EXPECT_EQ(shownText(QStringLiteral("certificateState")), QStringLiteral("Approvato"));
    EXPECT_EQ(shownText(QStringLiteral("certificateBadgeText")), QStringLiteral("In scadenza"));
    EXPECT_EQ(shownText(QStringLiteral("certificateExpiry")),
              QStringLiteral("Scadenza: ") + core::currentDate().addDays(21).toString(Qt::ISODate));

    // The stored file's path is relative: opened under the backend's address.
    press(QStringLiteral("certificateView"));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first(), ApiConfig::baseUrl() + QStringLiteral("/demo/medical/certificato-giulia-rossi.jpg"));

    // A file that is no picture is refused before any request.
    const auto write = [&dir](const QString& name, const QByteArray& bytes) {
        // The file is closed when the lambda returns, so its bytes are on disk before the sheet
        // reads them. dir deletes the files at the end of the test.
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    backend.clearRequests();
    // The name ends in .jpg but the bytes are text: the content decides, not the extension.
    answer = {write(QStringLiteral("scansione.jpg"), QByteArray("not a picture at all"))};
    press(QStringLiteral("certificateReplace"));
    ASSERT_TRUE(waitToast(QStringLiteral("Immagine non leggibile")));
    // Asking for the signed address is the first step of an upload, so a count of zero shows that
    // none was begun.
    EXPECT_EQ(backend.count("POST", "/api/uploads/signed-url"), 0);

    // A large picture goes up fitted, as JPEG, with the expiry picked (a year from today at first).
    answer = {write(QStringLiteral("scansione.png"), subsPicture({3000, 4000}, "PNG"))};
    press(QStringLiteral("certificateReplace"));
    ASSERT_TRUE(waitShown<AppDatePicker>(QStringLiteral("appDatePicker")));
    AppDatePicker* picker = shown<AppDatePicker>(QStringLiteral("appDatePicker"));
    // 365 days, not a calendar year: across a 29 February the proposed date is one day before the
    // anniversary.
    EXPECT_EQ(picker->selected(), core::currentDate().addDays(365));
    picker->confirm();
    // This toast comes after the whole chain of signed address, PUT and completion, so the
    // recorded requests can be read without further waiting.
    ASSERT_TRUE(waitToast(QStringLiteral("Certificato caricato! In attesa di approvazione.")));
    // value(0) gives an empty request when none was recorded, so the checks fail instead of the
    // test crashing.
    const QJsonObject signedUrl = backend.requests("POST", "/api/uploads/signed-url").value(0).jsonObject();
    EXPECT_EQ(signedUrl.value("kind").toString(), QStringLiteral("medical_certificate"));
    EXPECT_EQ(signedUrl.value("ext").toString(), QStringLiteral("jpg"));
    const QJsonObject completed = backend.requests("POST", "/api/medical/certificate/complete").value(0).jsonObject();
    EXPECT_EQ(completed.value("expiration_date").toString(), core::currentDate().addDays(365).toString(QStringLiteral("yyyy-MM-dd")));
    // The picked file was a .png; the name sent follows the converted content.
    EXPECT_EQ(completed.value("original_filename").toString(), QStringLiteral("scansione.jpg"));
    QByteArray stored;
    // The upload is found by method and folder, without relying on the rest of its path.
    for (const fake::RecordedRequest& r : backend.requests())
        if (r.method == QLatin1String("PUT") && r.path.contains(QLatin1String("/medical-certificates/"))) stored = r.body;
    // The width binds: 2000 / 3000 = 2/3, and 4000 x 2/3 = 2666.67 is cut to 2666, under the 2800
    // limit. Reading it strictly as JPEG gives an empty size for anything else.
    EXPECT_EQ(QImage::fromData(stored, "JPEG").size(), QSize(2000, 2666));
    ASSERT_TRUE(waitUntil([&] { return shownText(QStringLiteral("certificateState")) == QStringLiteral("In attesa di verifica"); }));
    EXPECT_TRUE(shown<QLabel>(QStringLiteral("certificatePendingLine")));
    // The badge about the coming expiry belonged to the approved certificate and must not stay on
    // one still being checked.
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("certificateBadge")));
    setFileDialogForTesting({});
}

}  // namespace
