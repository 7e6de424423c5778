// The offer in the promotion sheet: the rules of its texts (discount,
// duration, availability, when the apply button and the coupon show, the
// money and periods); and, on the demo backend, applying an offer to the next
// renewal (accepted once, then refused with the server's message, a 500 and
// no connection each back to idle with their toast), the coupon copied to
// the real clipboard with its tick on the program clock, the trainers and
// their packs, the author's page and the chat.

#include "widgets/card_payments/promo_detail_sheet.h"
#include "providers/session_providers.h"
#include "services/money_intents.h"
#include "support/lost_reply.h"

#include "../account_sheets_fixture.h"
#include "core/clock.h"
#include "core/http_types.h"
#include "providers/session_providers.h"
#include "services/api_client.h"
#include "support/fake_backend.h"
#include "widgets/tinted_box.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>

namespace promo_offer_test {

using namespace promo_detail;
using testsupport::waitUntil;

// The text helpers are called directly with hand-made maps and amounts, with no window, session or
// backend, so a failure here lies in a rule and not in the sheet around it.
TEST(PromoOfferRules, DiscountDurationAndMoney) {
    struct Discount {
        QJsonObject offer;
        const char* badge;
        const char* duration;
    };
    // Discounts are cut to whole numbers, not rounded: 30.9 gives "-30%" and 10.9 gives "-10 €".
    // Without a discount_type the value reads as a percentage, while "amount" and "fixed" both
    // mean euros. A value that is missing or is no number, like "tanto", counts as 0 and still
    // yields a badge. The duration needs more than one month: 3 gives "per 3 mesi", while 1 or
    // nothing gives an empty text.
    for (const Discount& d : {Discount{{{"discount_type", "percent"}, {"discount_value", 12.5}}, "-12%", ""},
                              Discount{{{"discount_value", 30.9}, {"discount_duration_months", 3}}, "-30%", "per 3 mesi"},
                              Discount{{{"discount_type", "amount"}, {"discount_value", 10}, {"discount_duration_months", 1}}, "-10 €", ""},
                              Discount{{{"discount_type", "fixed"}, {"discount_value", 10.9}}, "-10 €", ""},
                              Discount{{{"discount_value", "tanto"}, {"discount_duration_months", 12}}, "-0%", "per 12 mesi"},
                              Discount{QJsonObject(), "-0%", ""}}) {
        // The expected texts hold the euro sign, which takes several bytes in UTF-8, so they must
        // be read with fromUtf8; Latin-1 would turn it into other characters.
        EXPECT_EQ(discountBadgeText(d.offer), QString::fromUtf8(d.badge));
        EXPECT_EQ(durationText(d.offer), QString::fromUtf8(d.duration)) << d.badge;
    }
    struct Money {
        double amount;
        const char* currency;
        const char* text;
    };
    // Euro amounts have a comma, two decimals and the sign behind. Dollars have the sign in front
    // and a point, and a whole amount drops its decimals: 120 gives "$120", while 19.99 keeps its
    // cents. The code is matched in upper or lower case. An empty code and "gbp" both come out in
    // the euro form.
    for (const Money& m : {Money{49, "eur", "49,00 €"}, Money{49.9, "eur", "49,90 €"}, Money{47.2, "", "47,20 €"}, Money{0, "EUR", "0,00 €"},
                           Money{19.99, "USD", "$19.99"}, Money{120, "usd", "$120"}, Money{382.5, "gbp", "382,50 €"}})
        EXPECT_EQ(priceText(m.amount, QString::fromLatin1(m.currency)), QString::fromUtf8(m.text)) << m.amount << m.currency;
    // Of the plan intervals tried here, "year" alone has its own suffix; "week" and a missing
    // interval fall back to the monthly one rather than to an empty text.
    EXPECT_EQ(planPeriodSuffix(QJsonObject{{"billing_interval", "year"}}), QStringLiteral("/anno"));
    EXPECT_EQ(planPeriodSuffix(QJsonObject{{"billing_interval", "week"}}), QStringLiteral("/mese"));
    EXPECT_EQ(planPeriodSuffix(QJsonObject()), QStringLiteral("/mese"));
    // Trainer offerings use other words than plans ("yearly", not "year") and another fallback:
    // "one_time" and an empty interval give no suffix, which leaves a bare price.
    for (const auto& [interval, suffix] : QList<std::pair<const char*, const char*>>{
             {"monthly", "/mese"}, {"trimester", "/3 mesi"}, {"quadrimester", "/4 mesi"}, {"yearly", "/anno"}, {"one_time", ""}, {"", ""}})
        EXPECT_EQ(offeringPeriodSuffix(QString::fromLatin1(interval)), QString::fromLatin1(suffix)) << interval;
}

// Note, button and coupon are checked together because they read the same fields under different
// conditions: a first-time offer can lose its button and keep its coupon.
TEST(PromoOfferRules, AvailabilityApplyAndCoupon) {
    struct Case {
        const char* what;
        QJsonObject offer;
        const char* note;
        bool apply;
        bool coupon;
    };
    // An explicit JSON null is a different input from a missing key, and both must mean that
    // nothing locks the offer.
    const QJsonValue none = QJsonValue::Null;
    // The button needs a non-empty offer_id, no lock reason, no first_time_only and a target other
    // than "trainer" or "mixed". The coupon needs a code and no lock, so the "no id" row has no
    // button but keeps its coupon. A reason without a text of its own, here "limit", hides both
    // and gives no note. The first-time notes vary with offer_target, and a "first_time" lock
    // turns them from "reserved" into "no longer available".
    const QList<Case> cases{
        {"usable plan offer", {{"offer_id", "of-1"}, {"coupon_code", "X"}}, "", true, true},
        {"usable, reason null", {{"offer_id", "of-1"}, {"coupon_code", "X"}, {"viewer_locked_reason", none}}, "", true, true},
        {"no id", {{"coupon_code", "X"}}, "", false, true},
        {"empty id", {{"offer_id", ""}}, "", false, false},
        {"redeemed", {{"offer_id", "of-1"}, {"coupon_code", "X"}, {"viewer_locked_reason", "redeemed"}}, "Già riscattata", false, false},
        {"first time, usable", {{"offer_id", "of-1"}, {"coupon_code", "X"}, {"first_time_only", true}},
         "Solo prima volta — riservata ai nuovi iscritti.", false, true},
        {"first time, trainer", {{"offer_id", "of-1"}, {"first_time_only", true}, {"offer_target", "trainer"}},
         "Solo prima volta — riservata alla tua prima sessione col trainer.", false, false},
        {"first time, mixed", {{"offer_id", "of-1"}, {"first_time_only", true}, {"offer_target", "mixed"}},
         "Solo prima volta — per i nuovi iscritti sui piani, o per la tua prima sessione col trainer.", false, false},
        {"used up, plan", {{"offer_id", "of-1"}, {"coupon_code", "X"}, {"viewer_locked_reason", "first_time"}},
         "Solo prima volta — riservata ai nuovi iscritti, non è più disponibile per il tuo account.", false, false},
        {"used up, trainer", {{"viewer_locked_reason", "first_time"}, {"offer_target", "trainer"}},
         "Solo prima volta — hai già fatto sessioni con questo trainer, quindi non è più disponibile per te.", false, false},
        {"used up, mixed", {{"viewer_locked_reason", "first_time"}, {"offer_target", "mixed"}},
         "Solo prima volta — sei già iscritto e hai già fatto sessioni con questi trainer, quindi non è più disponibile per te.", false, false},
        {"another reason", {{"offer_id", "of-1"}, {"coupon_code", "X"}, {"viewer_locked_reason", "limit"}}, "", false, false},
        {"trainer target", {{"offer_id", "of-1"}, {"offer_target", "trainer"}, {"coupon_code", "X"}}, "", false, true},
        {"mixed target", {{"offer_id", "of-1"}, {"offer_target", "mixed"}}, "", false, false},
    };
    // The row's name goes with each expectation, since the line number in a failure is the same
    // for the whole table.
    for (const Case& c : cases) {
        EXPECT_EQ(availabilityNote(c.offer), QString::fromUtf8(c.note)) << c.what;
        EXPECT_EQ(showsApplyButton(c.offer), c.apply) << c.what;
        EXPECT_EQ(showsCoupon(c.offer), c.coupon) << c.what;
    }
}

TEST(PromoOfferRules, FooterAndRefusals) {
    // One sign is enough for the gym wording: the posted_as_gym flag with no role, or the role
    // "owner" or "gym" with no flag. A trainer gets the profile wording.
    EXPECT_EQ(profileCtaLabel(QJsonObject{{"posted_as_gym", true}}), QStringLiteral("Visita la palestra"));
    EXPECT_EQ(profileCtaLabel(QJsonObject{{"author_role", "owner"}}), QStringLiteral("Visita la palestra"));
    EXPECT_EQ(profileCtaLabel(QJsonObject{{"author_role", "gym"}}), QStringLiteral("Visita la palestra"));
    EXPECT_EQ(profileCtaLabel(QJsonObject{{"author_role", "trainer"}}), QStringLiteral("Visita il profilo"));
    // real_author_id wins when both ids are there, and the chat test below expects that same field
    // in its request. A numeric id is turned into text. An empty one counts as no author, which is
    // nullopt and not an empty string.
    EXPECT_EQ(authorIdOf(QJsonObject{{"author_id", "u1"}, {"real_author_id", "u2"}}), QStringLiteral("u2"));
    EXPECT_EQ(authorIdOf(QJsonObject{{"author_id", 7}}), QStringLiteral("7"));
    EXPECT_EQ(authorIdOf(QJsonObject{{"author_id", ""}}), std::nullopt);
    // applyFailureText takes an exception_ptr, so the lambda wraps an HttpError around a 409
    // response in which the body is the one thing that varies.
    const auto refused = [](QJsonValue body) {
        http::HttpResponse response;
        response.statusCode = 409;
        response.data = body;
        return std::make_exception_ptr(http::HttpError(http::ErrorKind::badResponse, {}, response, QStringLiteral("409")));
    };
    const QString fallback = QString::fromUtf8("Impossibile applicare lo sconto. Riprova più tardi.");
    // The server's words are shown when detail is text, or a map whose message is text. A message
    // of 3, a body that is an array or a bare string, and an exception that is no HttpError end in
    // the fixed fallback, so none of these shapes reaches the member raw.
    EXPECT_EQ(applyFailureText(refused(QJsonObject{{"detail", "Offerta scaduta"}})), QStringLiteral("Offerta scaduta"));
    EXPECT_EQ(applyFailureText(refused(QJsonObject{{"detail", QJsonObject{{"message", "Già applicata"}}}})), QString::fromUtf8("Già applicata"));
    EXPECT_EQ(applyFailureText(refused(QJsonObject{{"detail", QJsonObject{{"message", 3}}}})), fallback);
    EXPECT_EQ(applyFailureText(refused(QJsonArray{1, 2})), fallback);
    EXPECT_EQ(applyFailureText(refused(QJsonValue("testo"))), fallback);
    EXPECT_EQ(applyFailureText(std::make_exception_ptr(std::runtime_error("boom"))), fallback);
}

// Holds what the sheet tests share: fetching a demo post, opening the sheet on it and finding its
// parts. The lookups search the window at each call instead of keeping pointers, because the tests
// close and reopen the sheet and the old widgets are then gone.
class PromoOfferSheetTest : public testsupport::AccountSheetsTest {
protected:
    // The window is closed first, while the base fixture has not yet begun its own tear-down.
    void TearDown() override {
        closeWindow();
        AccountSheetsTest::TearDown();
    }
    // Null when no such sheet is on show. Tests use that to wait for it to appear and, after
    // "promoClose", for it to be gone.
    PromoDetailSheet* sheet() const { return shown<PromoDetailSheet>(QStringLiteral("promoDetailSheet")); }
    // The demo gym's pinned post of that id, as the feed delivers it.
    QJsonObject pinned(const QString& id) {
        // The post is read through the program's own ApiClient, so the sheet is fed JSON that came
        // over that path and not a hand-written map.
        const std::shared_ptr<ApiClient> api = c().read(apiClientProvider);
        std::optional<QJsonObject> found;
        // The lambda captures nothing and takes its values as parameters. Parameters are copied
        // into the coroutine's frame, while captures would live in this temporary closure, which
        // is destroyed at the end of the statement, possibly with the request still pending.
        [](std::shared_ptr<ApiClient> a, QString want, std::optional<QJsonObject>* out) -> QCoro::Task<void> {
            QCoro::Task<http::HttpResponse> reading = a->get(QStringLiteral("/api/community/pinned"), {{"gym_id", "g1"}});
            const http::HttpResponse r = co_await std::move(reading);
            for (const QJsonValue& v : r.data.toObject().value("posts").toArray())
                if (v.toObject().value("id").toString() == want) *out = v.toObject();
        }(api, id, &found);
        // EXPECT and not ASSERT, because googletest's ASSERT macros cannot be used in a function
        // that returns a value. When the id is not in the list, the wait fails with that id in its
        // message and the caller gets an empty object.
        EXPECT_TRUE(waitUntil([&] { return found.has_value(); })) << id.toStdString();
        return found.value_or(QJsonObject());
    }
    // False means that the sheet did not appear in time. Callers wrap it in ASSERT_TRUE, or they
    // would go on to use a null sheet. settle() runs before they look at the contents.
    bool open(const QJsonObject& post) {
        showPromoDetailSheet(window.get(), c(), post);
        if (!waitUntil([&] { return sheet() != nullptr; })) return false;
        settle();
        return true;
    }
    // Also null on a sheet whose offer has no apply button, which the trainer and used-up cases
    // rely on.
    AppActionButton* applyButton() const { return shown<AppActionButton>(QStringLiteral("promoApply")); }
};

// The success has to come first: it is what makes the demo backend refuse the next application of
// the same offer.
TEST_F(PromoOfferSheetTest, AnOfferAppliesOnceAndEveryRefusalReturnsTheButtonToIdle) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.client")));
    const QJsonObject post = pinned(QStringLiteral("p-141"));
    ASSERT_TRUE(open(post));
    EXPECT_EQ(shownText(QStringLiteral("promoDiscount")), QStringLiteral("-20%"));
    EXPECT_EQ(shownText(QStringLiteral("promoDuration")), QStringLiteral("per 2 mesi"));
    // The plan price is the discounted one: 59,00 € less 20% is 47,20 €. The full price stays
    // beside it, struck through.
    EXPECT_EQ(shownText(QStringLiteral("promoPlanPrice")), QString::fromUtf8("47,20 €/mese"));
    EXPECT_EQ(shownText(QStringLiteral("promoPlanBefore")), QString::fromUtf8("59,00 €"));
    EXPECT_TRUE(shown<QLabel>(QStringLiteral("promoPlanBefore"))->font().strikeOut());
    EXPECT_EQ(shownText(QStringLiteral("promoBadgeExtra")), QStringLiteral("Scade fra 2g 5h"));
    EXPECT_EQ(shown<AppActionButton>(QStringLiteral("promoProfile"))->label(), QStringLiteral("Visita la palestra"));
    ASSERT_NE(applyButton(), nullptr);
    EXPECT_EQ(applyButton()->label(), QStringLiteral("Applica al prossimo rinnovo"));
    const QString path = QStringLiteral("/api/client/offers/of-41/apply-to-renewal");

    // Held: busy, and a second press sends nothing more.
    backend.setAnswersHeld(true, path);
    // Answers on this path are held, so the request stays in flight and the busy state can be
    // examined without racing the reply.
    press(QStringLiteral("promoApply"));
    // The first request must have arrived before the second press, or the count of 1 below would
    // say nothing about a press made while one is in flight.
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("POST"), path));
    EXPECT_TRUE(applyButton()->isBusy());
    applyButton()->activate();
    // Holding is switched off before the held answer is let go, so that later requests on this
    // path, such as the refusals further down, are answered without another release.
    backend.setAnswersHeld(false, path);
    backend.releaseHeld(path);
    ASSERT_TRUE(waitToast(QStringLiteral("Sconto applicato al prossimo rinnovo")));
    // Counted after the success toast, when the first exchange is over, so that a request sent by
    // the second press would be in the number.
    EXPECT_EQ(backend.count(QStringLiteral("POST"), path), 1);
    EXPECT_EQ(backend.requests(QStringLiteral("POST"), path).first().jsonObject().keys(), QStringList{QStringLiteral("idempotency_key")})
        << "nothing but the application's key";
    EXPECT_EQ(applyButton()->label(), QStringLiteral("Applicato"));
    EXPECT_FALSE(applyButton()->isShownEnabled());
    EXPECT_TRUE(sheet()->applied());
    // The minute's refresh rebuilds the sheet; the offer stays applied.
    clock.advance(60000);
    // The button is looked up again after this, so the label checked is that of the rebuilt sheet.
    settle();
    EXPECT_EQ(applyButton()->label(), QStringLiteral("Applicato"));
    shot(QStringLiteral("promo-offer-applied"));
    press(QStringLiteral("promoClose"));
    // The old sheet has to be gone before the next open(), which would otherwise find it and
    // return at once.
    ASSERT_TRUE(waitUntil([&] { return sheet() == nullptr; }));

    // A new sheet starts idle; the backend refuses a second discount with its message.
    struct Refusal {
        const char* what;
        std::optional<fake::Reply> reply;  // none: the demo backend's own answer
        QString toast;
    };
    // The first row scripts nothing: the application made above is already on the backend, whose
    // own rule then answers. The second row replaces the answer to one request with a 400.
    const QList<Refusal> refusals{
        {"409 with a message", std::nullopt, QString::fromUtf8("Hai già uno sconto sul prossimo rinnovo.")},
        {"400 with a reason", fake::Reply::detail(400, QStringLiteral("Offerta scaduta")), QStringLiteral("Offerta scaduta")},
    };
    // Both refusals run on one sheet without reopening it, so the second press works only if the
    // first refusal left the button usable.
    ASSERT_TRUE(open(post));
    for (const Refusal& r : refusals) {
        if (r.reply) backend.script(QStringLiteral("POST"), path, *r.reply, 1);
        // The record still holds earlier requests, so the count is taken before the press. A
        // higher one afterwards shows that the refusal answers a request really sent.
        const int before = backend.count(QStringLiteral("POST"), path);
        press(QStringLiteral("promoApply"));
        ASSERT_TRUE(waitToast(r.toast)) << r.what << " " << toastText().toStdString();
        EXPECT_GT(backend.count(QStringLiteral("POST"), path), before) << r.what;
        EXPECT_FALSE(applyButton()->isBusy()) << r.what;
        EXPECT_TRUE(applyButton()->isShownEnabled()) << r.what << ": can be tried again";
        EXPECT_EQ(applyButton()->label(), QStringLiteral("Applica al prossimo rinnovo")) << r.what;
    }
}

// An answer lost after sending (applied, then dropped or a 502; or the
// request dropped before the backend took it) is "Esito non confermato" with
// "Riprova" on the button, never "failed" and never "Verifica" (no read of
// the backend can tell): "Riprova" sends again under the same key, a sheet
// opened again finds it, and the offer is applied once.
class PromoLostApplyTest : public PromoOfferSheetTest, public ::testing::WithParamInterface<testsupport::LostReply::Way> {};

// One body serves the three ways of losing a reply. The sheet cannot tell them apart, so it must
// behave the same in each.
TEST_P(PromoLostApplyTest, ALostApplicationIsNotKnownAndRiprovaSendsAgainUnderTheSameKey) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.client")));
    const QJsonObject post = pinned(QStringLiteral("p-141"));
    const QString path = QStringLiteral("/api/client/offers/of-41/apply-to-renewal");
    // The store keeps the application's key under this name. It holds the offer's id, so a new
    // sheet on the same offer can find it.
    const QString intent = QStringLiteral("offer-renewal/of-41");
    const std::shared_ptr<MoneyIntentStore> store = c().read(moneyIntentsProvider);
    ASSERT_TRUE(open(post));
    // Set up once the sheet is open and before the press, so that the loss hits the application.
    // The retry further down gets its answer although this object is still in scope.
    const testsupport::LostReply lost(backend, QStringLiteral("POST"), path, GetParam());
    press(QStringLiteral("promoApply"));
    ASSERT_TRUE(waitUntil([&] { return toastText().startsWith(QStringLiteral("Esito non confermato")); })) << toastText().toStdString();
    EXPECT_EQ(applyButton()->label(), QStringLiteral("Riprova"));
    EXPECT_TRUE(applyButton()->isShownEnabled());
    EXPECT_FALSE(sheet()->applied()) << "never said applied before the backend did";
    EXPECT_NE(shown<QLabel>(QStringLiteral("promoApplyUnconfirmed")), nullptr);
    // The three ways reach the same state, so one of the runs is enough for the pictures.
    if (GetParam() == testsupport::LostReply::Way::droppedAfterApplying) shotSizes(QStringLiteral("promo-apply-unconfirmed"), QStringLiteral("promoApply"));
    // The key sent and the key stored must be the same. If they differed, a retry made from the
    // store would count as a new application and could discount twice.
    const QString key = lost.onlyKeySent();
    ASSERT_FALSE(key.isEmpty());
    ASSERT_TRUE(store->find(intent).has_value());
    EXPECT_EQ(store->find(intent)->key, key);
    // Closed and opened again: still "Riprova", with the same key.
    press(QStringLiteral("promoClose"));
    ASSERT_TRUE(waitUntil([&] { return sheet() == nullptr; }));
    // The post is the same JSON as before and says nothing of the lost attempt, so "Riprova" on
    // the new sheet shows that the stored intent was read on opening.
    ASSERT_TRUE(open(post));
    EXPECT_EQ(applyButton()->label(), QStringLiteral("Riprova"));

    press(QStringLiteral("promoApply"));
    ASSERT_TRUE(waitToast(QStringLiteral("Sconto applicato al prossimo rinnovo")));
    EXPECT_EQ(applyButton()->label(), QStringLiteral("Applicato"));
    EXPECT_EQ(shown<QLabel>(QStringLiteral("promoApplyUnconfirmed")), nullptr);
    // "Riprova" sends under the same key whether or not the first was made: one application.
    ASSERT_EQ(backend.count(QStringLiteral("POST"), path), 2);
    // Two requests went out under one key. If the first was applied, the backend knows the second
    // by its key; if it was dropped before handling, the second is the one that applies. Both ways
    // end with one applied key.
    EXPECT_EQ(backend.requests(QStringLiteral("POST"), path).last().jsonObject().value("idempotency_key").toString(), key);
    EXPECT_EQ(backend.appliedKeys(QStringLiteral("POST"), path), 1);
    // A confirmed answer ends the intent. If it stayed, the next sheet on this offer would open on
    // "Riprova" with nothing left in doubt.
    EXPECT_FALSE(store->contains(intent));
}

// In the first two ways the backend has applied the offer before the reply is lost; in the third
// it has not seen the request.
INSTANTIATE_TEST_SUITE_P(LostReplies, PromoLostApplyTest,
                         ::testing::Values(testsupport::LostReply::Way::droppedAfterApplying,
                                           testsupport::LostReply::Way::badGatewayAfterApplying,
                                           testsupport::LostReply::Way::droppedBeforeHandling));

// The taps fall at 0 and 1200 ms. At 1900 the tick still shows and at 2050 it is gone. Had the
// second tap restarted the 2 s, the tick would last until 3200 and the check at 2050 would fail.
TEST_F(PromoOfferSheetTest, TheCouponCopiesAndItsTickEndsTwoSecondsAfterTheFirstTap) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.client")));
    ASSERT_TRUE(open(pinned(QStringLiteral("p-141"))));
    // The real clipboard may already hold the code from an earlier run, so other text goes in
    // first; finding the code afterwards proves that this tap wrote it.
    QGuiApplication::clipboard()->setText(QStringLiteral("altro"));
    EXPECT_EQ(shownText(QStringLiteral("promoCouponCode")), QStringLiteral("MOVARA20"));
    auto* chip = shown<TintedBox>(QStringLiteral("promoCoupon"));
    ASSERT_NE(chip, nullptr);
    QTest::mouseClick(chip, Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("MOVARA20"));
    EXPECT_TRUE(sheet()->couponCopied());
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("promoCouponIcon"))->property("copied").toBool());
    EXPECT_EQ(currentAppToast(), nullptr) << "copying shows no toast";
    clock.advance(1200);
    QGuiApplication::clipboard()->setText(QStringLiteral("altro"));
    // The chip is looked up again, because the pointer taken before the first tap would dangle if
    // the sheet had rebuilt its contents. A tap during the tick must still copy, though it does
    // not lengthen the tick.
    QTest::mouseClick(shown<TintedBox>(QStringLiteral("promoCoupon")), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("MOVARA20")) << "copied again";
    clock.advance(700);
    EXPECT_TRUE(sheet()->couponCopied());
    clock.advance(150);
    EXPECT_FALSE(sheet()->couponCopied()) << "the first tap's 2 s";
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("promoCouponIcon"))->property("copied").toBool());
    // At 4050 ms the second tap's own 2 s are over too, so a late timer of that tap would have
    // shown its effect by now.
    clock.advance(2000);
    EXPECT_FALSE(sheet()->couponCopied());
}

TEST_F(PromoOfferSheetTest, TrainersPacksAndLockedOffers) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.client")));
    ASSERT_TRUE(open(pinned(QStringLiteral("p-142"))));
    EXPECT_EQ(applyButton(), nullptr) << "a trainer offer is not applied to a renewal";
    // The coupon stays although the offer is for first sessions: first_time_only takes away the
    // button, and it needs a lock to hide the code.
    EXPECT_NE(shown<QWidget>(QStringLiteral("promoCoupon")), nullptr);
    EXPECT_EQ(shownText(QStringLiteral("promoOfferNote")), QString::fromUtf8("Solo prima volta — riservata alla tua prima sessione col trainer."));
    EXPECT_EQ(shownText(QStringLiteral("promoTrainersHeading")), QStringLiteral("Trainer inclusi"));
    // Names and prices are gathered from the cards into two flat lists, so one comparison covers
    // the order of trainers and offerings and fails on a missing or an extra one.
    QStringList names, prices;
    for (QWidget* card : window->findChildren<QWidget*>(QStringLiteral("promoTrainerCard"))) {
        names << card->property("handle").toString();
        prices << card->property("offeringPrices").toStringList();
    }
    EXPECT_EQ(names, (QStringList{"@demo.trainer", "@demo.nutri"}));
    EXPECT_EQ(prices, (QStringList{QString::fromUtf8("382,50 €"), QString::fromUtf8("67,15 €/mese"), QString::fromUtf8("204,00 €/3 mesi"),
                                   QString::fromUtf8("51,00 €")}));
    shot(QStringLiteral("promo-offer-trainers"));
    press(QStringLiteral("promoClose"));
    ASSERT_TRUE(waitUntil([&] { return sheet() == nullptr; }));

    // Used up: the note, no coupon, no button; the yearly plan.
    ASSERT_TRUE(open(pinned(QStringLiteral("p-143"))));
    EXPECT_EQ(shownText(QStringLiteral("promoDiscount")), QString::fromUtf8("-10 €"));
    // The lock takes away the coupon and the button, while the badge, the plan's price and the
    // note stay to explain the offer.
    EXPECT_EQ(shown<QWidget>(QStringLiteral("promoCoupon")), nullptr);
    EXPECT_EQ(applyButton(), nullptr);
    EXPECT_EQ(shownText(QStringLiteral("promoPlanPrice")), QString::fromUtf8("439,00 €/anno"));
    EXPECT_EQ(shownText(QStringLiteral("promoOfferNote")),
              QString::fromUtf8("Solo prima volta — sei già iscritto e hai già fatto sessioni con questi trainer, quindi non è più disponibile per te."));
    press(QStringLiteral("promoClose"));
    ASSERT_TRUE(waitUntil([&] { return sheet() == nullptr; }));

    // A post without an offer map has no offer block; a trainer without an id takes no tap.
    ASSERT_TRUE(open(QJsonObject{{"post_type", "image"}, {"content", "Sala nuova"}, {"offer", "of-1"}}));
    // "offer" is a string in this post, so it must be treated as absent and not read as a map.
    EXPECT_EQ(shown<QWidget>(QStringLiteral("promoOfferBlock")), nullptr);
    press(QStringLiteral("promoClose"));
    ASSERT_TRUE(waitUntil([&] { return sheet() == nullptr; }));
    ASSERT_TRUE(open(QJsonObject{{"post_type", "promo"}, {"content", "Pack"},
                                 {"offer", QJsonObject{{"offer_target", "trainer"}, {"trainers", QJsonArray{QJsonObject{{"username", "anna"}}}}}}}));
    auto* card = shown<QWidget>(QStringLiteral("promoTrainerCard"));
    ASSERT_NE(card, nullptr);
    // This trainer has a username but no id, so the tap has no page to open. settle() gives one
    // opened by mistake the time to show before the check.
    QTest::mouseClick(card, Qt::LeftButton);
    settle();
    EXPECT_NE(sheet(), nullptr) << "nothing opens, the sheet stays";
}

TEST_F(PromoOfferSheetTest, ContattaOpensTheChatOrComesBackAfterAFailure) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.client")));
    const QJsonObject post = pinned(QStringLiteral("p-141"));
    const QString path = QStringLiteral("/api/messages/conversations/open");
    ASSERT_TRUE(open(post));
    // The failure is scripted for one request, so the second press gets the demo backend's normal
    // answer.
    backend.script(QStringLiteral("POST"), path, fake::Reply::detail(500, QStringLiteral("no")), 1);
    press(QStringLiteral("promoChat"));
    // The toast is a fixed text; the server's "no" is not shown, unlike the message of a refused
    // application.
    ASSERT_TRUE(waitToast(QStringLiteral("Impossibile aprire la conversazione")));
    EXPECT_NE(sheet(), nullptr);
    // Enabled and not busy are checked separately, as either one left wrong would block the second
    // press.
    EXPECT_TRUE(shown<AppActionButton>(QStringLiteral("promoChat"))->isShownEnabled());
    EXPECT_FALSE(shown<AppActionButton>(QStringLiteral("promoChat"))->isBusy());
    press(QStringLiteral("promoChat"));
    ASSERT_TRUE(waitUntil([&] { return sheet() == nullptr; })) << "dismissed on the way to the chat";
    const QList<fake::RecordedRequest> sent = backend.requests(QStringLiteral("POST"), path);
    ASSERT_EQ(sent.size(), 2);
    // The conversation is asked for with the post's real_author_id and no other field.
    EXPECT_EQ(sent.last().jsonObject(), (QJsonObject{{"user_id", post.value("real_author_id")}}));
    // Without an author nothing happens.
    ASSERT_TRUE(open(QJsonObject{{"post_type", "text"}, {"content", "Avviso"}}));
    // This post has no author id, so neither button has a target: the sheet stays open and the
    // count remains at the two earlier requests.
    press(QStringLiteral("promoChat"));
    press(QStringLiteral("promoProfile"));
    EXPECT_NE(sheet(), nullptr);
    EXPECT_EQ(backend.count(QStringLiteral("POST"), path), 2);
}

}  // namespace promo_offer_test
