// The products zone's rules without a view: plan card values, offer card
// state and labels, the duration hint, the plan, offer and pack bodies with
// their field checks (unreadable prices refused, not sent as 0), the gym
// keys, the failed-gyms report, the revival expiry and the window
// description.

#include "screens/owner/products/owner_products_rules.h"
#include "screens/owner/products/owner_plan_editor.h"
#include "screens/owner/products/owner_products_zone.h"

#include <QJsonArray>
#include <gtest/gtest.h>

namespace owner_products_rules_test {

using namespace products;

// The bound is exclusive: 600 still stacks the two cards and 601 is the first width that sets them
// side by side. ANarrowZoneStacksTheRows works out the same comparison from the real widget's
// width, so a new threshold has to be changed in both places.
TEST(OwnerProductsRules, TheZoneStandsSideBySideOnlyAbove600) {
    EXPECT_FALSE(zoneIsWide(600));
    EXPECT_TRUE(zoneIsWide(601));
    EXPECT_FALSE(zoneIsWide(320));
}

// Each row gives planCardValues one plan and checks three texts. The price shown follows the
// duration: "annual_price" wins for a year and "price" stands in when it is missing, as the 399
// row shows. VAT inside the price is split out, 100 / 1.22 = 81,97 net and 18,03 tax; on top it is
// added, 100 + 22 = 122.
TEST(OwnerProductsRules, PlanCardValuesFollowBillingDurationAndVat) {
    const struct {
        const char* name;
        QJsonObject plan;
        // The gym's own rate, used when the plan names none. The 49.90 row has a default of 22 but
        // its own 10, and 10 wins: 4,99 of tax and 54,89 in total. A rate of 0 is a real value
        // that reads as exempt, while no rate on either side leaves the line empty.
        std::optional<int> defaultVat;
        bool pricesIncludeVat;
        QString amount, suffix, vat;
    } cases[] = {
        {"no duration, no billing: a month", {{"price", 35}}, std::nullopt, true, "35,00 €", "/mese", ""},
        {"annual billing without months: the annual price", {{"billing_type", "annual"}, {"price", 40}, {"annual_price", 420}},
         std::nullopt, true, "420,00 €", "/anno", ""},
        {"12 months without an annual price: the price", {{"duration_months", 12}, {"price", 399}}, std::nullopt, true, "399,00 €", "/anno", ""},
        {"12 months in 4 instalments", {{"duration_months", 12}, {"annual_price", 480}, {"installment_count", 4}}, std::nullopt, true,
         "480,00 €", "/anno · 4x", ""},
        {"12 months, one instalment", {{"duration_months", 12}, {"annual_price", 480}, {"installment_count", 1}}, std::nullopt, true,
         "480,00 €", "/anno", ""},
        {"3 and 6 months", {{"duration_months", 3}, {"price", 135}}, std::nullopt, true, "135,00 €", "/ 3 mesi", ""},
        {"2 months", {{"duration_months", 2}, {"price", 90}}, std::nullopt, true, "90,00 €", "/ 2 mesi", ""},
        {"100 at 22 % in the price", {{"price", 100}}, 22, true, "100,00 €", "/mese", "81,97 € + 18,03 € IVA 22%"},
        {"100 at 22 % on top", {{"price", 100}}, 22, false, "100,00 €", "/mese", "+ 22,00 € IVA 22% · 122,00 € tot"},
        {"49.90 at 10 % on top", {{"price", 49.9}, {"iva_rate_percent", 10}}, 22, false, "49,90 €", "/mese", "+ 4,99 € IVA 10% · 54,89 € tot"},
        {"exempt", {{"price", 30}, {"iva_rate_percent", 0}}, 22, true, "30,00 €", "/mese", "Esente IVA"},
        {"no rate anywhere: no line", {{"price", 30}}, std::nullopt, true, "30,00 €", "/mese", ""},
        {"1200 without thousands separator", {{"price", 1200}}, std::nullopt, true, "1200,00 €", "/mese", ""},
    };
    for (const auto& c : cases) {
        const PlanCardValues v = planCardValues(c.plan, c.defaultVat, c.pricesIncludeVat);
        EXPECT_EQ(v.amountText, c.amount) << c.name;
        EXPECT_EQ(v.suffix, c.suffix) << c.name;
        EXPECT_EQ(v.vatLine, c.vat) << c.name;
    }
}

TEST(OwnerProductsRules, PlanCardStateAccessAndSubscribers) {
    EXPECT_FALSE(planCardValues({}, std::nullopt, true).active) << "no is_active: not active";
    // The comparison is exact, so the card has to carry the very value 0.55. An empty plan is not
    // active, and it is that state which dims the card.
    EXPECT_EQ(planCard({}, std::nullopt, true).opacity, 0.55);
    EXPECT_EQ(planCard({{"is_active", true}}, std::nullopt, true).pill, QStringLiteral("Attivo"));
    // One subscriber takes the singular; a missing count reads as 0 and takes the plural.
    EXPECT_EQ(planCardValues({{"active_subscriptions", 1}}, std::nullopt, true).subscribersText, QStringLiteral("1 abbonato"));
    EXPECT_EQ(planCardValues({}, std::nullopt, true).subscribersText, QStringLiteral("0 abbonati"));
    // Days are numbered from 0 for Monday, so 0 to 4 read as "Lun–Ven". The same numbering is used
    // in the plan editor's window rows.
    const QJsonArray windows{QJsonObject{{"days", QJsonArray{0, 1, 2, 3, 4}}, {"start", "06:30"}, {"end", "13:00"}}};
    EXPECT_EQ(planCardValues({{"access_hours_label", "  "}, {"access_windows", windows}}, std::nullopt, true).accessText,
              QStringLiteral("Lun–Ven 06:30–13:00"))
        << "a blank label gives the formatted windows";
    // A label with real text wins over the windows, although the windows are there too. Only a
    // label that is blank after trimming falls back to them, and with neither the access text
    // stays empty.
    EXPECT_EQ(planCardValues({{"access_hours_label", "Solo mattina"}, {"access_windows", windows}}, std::nullopt, true).accessText,
              QStringLiteral("Solo mattina"));
    EXPECT_TRUE(planCardValues({}, std::nullopt, true).accessText.isEmpty());
}

// The number of names decides first: "all_gyms" with a single name still gives no pill. With two
// or more names the flag only chooses between "Tutte" and the count.
TEST(OwnerProductsRules, SharedGymsPillNeedsTwoNames) {
    const struct {
        const char* name;
        QJsonObject item;
        QString pill;
    } cases[] = {
        {"one gym", {{"gym_names", QJsonArray{"Milano"}}}, ""},
        {"all gyms but one name", {{"gym_names", QJsonArray{"Milano"}}, {"all_gyms", true}}, ""},
        {"three names", {{"gym_names", QJsonArray{"A", "B", "C"}}, {"all_gyms", false}}, "3"},
        {"all gyms", {{"gym_names", QJsonArray{"A", "B"}}, {"all_gyms", true}}, "Tutte"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sharedPillText(c.item), c.pill) << c.name;
        // The yes-or-no answer and the pill text have to agree, so a plan that counts as shared
        // has a text to show for it and one that does not has none.
        EXPECT_EQ(isSharedAcrossGyms(c.item), !c.pill.isEmpty()) << c.name;
    }
}

// The status chooses the pill, and a missing or unknown status falls back to the switch: on reads
// "Attiva", off reads "Bozza". The action follows the switch instead, "Pausa" when on and "Attiva"
// when off, except for an expired offer, which offers "Riattiva" even with the switch on.
TEST(OwnerProductsRules, OfferPillAndActionFollowStatusThenSwitch) {
    const struct {
        const char* name;
        QJsonObject offer;
        QString pill;
        QColor pillColor;
        QString action;
    } cases[] = {
        {"no status, active", {{"is_active", true}}, "Attiva", kGreen, "Pausa"},
        {"no status, off", {{"is_active", false}}, "Bozza", kGrey, "Attiva"},
        {"unknown status", {{"status", "weird"}, {"is_active", false}}, "Bozza", kGrey, "Attiva"},
        {"expired whatever the switch", {{"status", "expired"}, {"is_active", true}}, "Scaduta", kAmber, "Riattiva"},
        {"scheduled and on", {{"status", "scheduled"}, {"is_active", true}}, "Programmata", kGrey, "Pausa"},
        {"paused", {{"status", "paused"}, {"is_active", false}}, "In pausa", kGrey, "Attiva"},
        {"ended", {{"status", "ended"}, {"is_active", true}}, "Esaurita", kAmber, "Pausa"},
        {"active", {{"status", "active"}, {"is_active", true}}, "Attiva", kGreen, "Pausa"},
    };
    for (const auto& c : cases) {
        const OfferCardState s = offerCardState(c.offer);
        EXPECT_EQ(s.pillLabel, c.pill) << c.name;
        EXPECT_EQ(s.pillColor, c.pillColor) << c.name;
        EXPECT_EQ(s.actionLabel, c.action) << c.name;
    }
}

TEST(OwnerProductsRules, OfferLabelsAndHeaderPill) {
    // The card rounds a percentage to a whole number, 12.4 to 12, while the editor's header pill
    // below keeps the decimal, 12.5.
    EXPECT_EQ(offerDiscountLabel({{"discount_value", 12.4}}), QStringLiteral("-12%"));
    EXPECT_EQ(offerDiscountLabel({{"discount_type", "fixed"}, {"discount_value", 10}}), QString::fromUtf8("-10 €"));
    // With no type and no value the offer reads as a percentage of 0 on the card. The header pill
    // differs: a value of 0 gives it no text.
    EXPECT_EQ(offerDiscountLabel({}), QStringLiteral("-0%"));
    EXPECT_EQ(offerHeaderPill("percent", 12.5), QStringLiteral("-12.5%"));
    EXPECT_EQ(offerHeaderPill("percent", 20), QStringLiteral("-20%"));
    // Amounts in euro use the decimal comma, percentages the point, so the two kinds are not
    // formatted by the same rule.
    EXPECT_EQ(offerHeaderPill("fixed", 7.25), QString::fromUtf8("-7,25 €"));
    EXPECT_TRUE(offerHeaderPill("percent", 0).isEmpty());
}

TEST(OwnerProductsRules, DurationHintOrder) {
    // Two plans are enough for the order of the cases: one with 12 months to quote, and one with 0
    // months, which has to read like a plan that is not found, without "(0 mesi)".
    const QList<QJsonObject> plans{{{"id", "p12"}, {"duration_months", 12}}, {{"id", "p0"}, {"duration_months", 0}}};
    const struct {
        const char* name;
        std::optional<QString> plan;
        QString type;
        std::optional<int> months;
        QString hint;
    } cases[] = {
        {"fixed wins", QStringLiteral("p12"), "fixed", 3, "Sconto fisso: applicato una volta sul primo pagamento del piano."},
        {"one month", std::nullopt, "percent", 1, "Sconto attivo per 1 mese — definito alla creazione, non modificabile."},
        {"the plan's months", QStringLiteral("p12"), "percent", std::nullopt, "Lo sconto copre l'intera durata del piano (12 mesi)."},
        {"unknown plan", QStringLiteral("nope"), "percent", std::nullopt, "Lo sconto copre l'intera durata del piano."},
        {"zero months", QStringLiteral("p0"), "percent", std::nullopt, "Lo sconto copre l'intera durata del piano."},
    };
    // The first rule that fits wins: a fixed discount, then the offer's own months, then the
    // plan's months, then the general sentence. The first case has all three sources set, plan
    // p12, type fixed and 3 months, and still gives the fixed text.
    for (const auto& c : cases) EXPECT_EQ(offerDurationHint(c.plan, c.type, c.months, plans), c.hint) << c.name;
}

// The expiry is the given day plus the number of days, at the last second of that day: 1 March
// plus 30 is 31 March. The caller passes the local date in; the text carries no zone.
TEST(OwnerProductsRules, TheRevivalExpiryCountsFromTheLocalDay) {
    // Just after local midnight the local date is already the next day.
    EXPECT_EQ(reviveExpiry(QDate(2026, 3, 1), 30), QStringLiteral("2026-03-31T23:59:59"));
    // Seven days from 31 December fall in the next year, so the year has to move along with the
    // day.
    EXPECT_EQ(reviveExpiry(QDate(2026, 12, 31), 7), QStringLiteral("2027-01-07T23:59:59"));
}

// The three price fields get the same text, so which price key ends up in the body depends on the
// duration alone and not on a field left empty.
PlanForm planForm(int months, const QString& price) {
    PlanForm f;
    f.name = QStringLiteral("Open");
    f.months = months;
    f.monthlyPrice = f.annualPrice = f.termPrice = price;
    f.trial = QStringLiteral("0");
    return f;
}

TEST(OwnerProductsRules, PlanBodiesCarryThePriceOfTheirDuration) {
    const struct {
        const char* name;
        int months;
        QStringList keys;
        QStringList absent;
    } cases[] = {
        {"1 month", 1, {"monthly_price"}, {"annual_price", "term_price", "installment_count"}},
        {"3 months: only the term price", 3, {"term_price"}, {"monthly_price", "annual_price", "installment_count"}},
        {"12 months", 12, {"annual_price", "installment_count"}, {"monthly_price", "term_price"}},
    };
    for (const auto& c : cases) {
        const PlanBody b = planBody(planForm(c.months, QStringLiteral("49,90")));
        // A refused price leaves the body empty, so the key checks below would mislead; the test
        // stops here instead.
        ASSERT_FALSE(b.priceError) << c.name;
        for (const QString& k : c.keys) EXPECT_TRUE(b.body.contains(k)) << c.name << " " << k.toStdString();
        for (const QString& k : c.absent) EXPECT_FALSE(b.body.contains(k)) << c.name << " " << k.toStdString();
        // Only one month is sent as "monthly". Three months go out as "annual" too, with the
        // length told apart by the term price.
        EXPECT_EQ(b.body.value("billing_type").toString(), c.months == 1 ? QStringLiteral("monthly") : QStringLiteral("annual"));
    }
    // The typed decimal comma is read as a decimal point: "49,90" is sent as the number 49.9.
    EXPECT_EQ(planBody(planForm(1, QStringLiteral("49,90"))).body.value("monthly_price").toDouble(), 49.9);
    EXPECT_EQ(planBody(planForm(1, QStringLiteral("0"))).body.value("monthly_price").toDouble(), 0.0) << "a typed 0 stays";
}

TEST(OwnerProductsRules, UnreadablePricesAreRefusedNotSentAsZero) {
    // No text, letters, a thousands separator, a negative amount and a third decimal are each
    // refused. The form has 12 months, so the annual price is the one being read.
    for (const char* text : {"", "abc", "1.234,50", "-5", "12,345"}) {
        const PlanBody b = planBody(planForm(12, QString::fromUtf8(text)));
        EXPECT_TRUE(b.priceError.has_value()) << text;
        // On an error the body holds nothing, so a caller that missed the error would have no
        // half-filled plan to send.
        EXPECT_TRUE(b.body.isEmpty()) << text;
    }
}

TEST(OwnerProductsRules, PlanFeaturesTrialWindowsAndStoredWindows) {
    PlanForm f = planForm(1, QStringLiteral("30"));
    // Features are split by line and lines of nothing but blanks are dropped. The lines kept are
    // not trimmed: "Corsi " keeps its trailing space.
    f.features = QStringLiteral("Sala\n\n   \nCorsi \n");
    // An unreadable trial length becomes 0 days, unlike an unreadable price, which refuses the
    // whole form.
    f.trial = QStringLiteral("x");
    f.windows = QJsonArray{QJsonObject{{"days", QJsonArray{0}}, {"start", "08:00"}, {"end", "13:00"}}};
    f.restrictHours = false;
    QJsonObject body = planBody(f).body;
    EXPECT_EQ(body.value("features").toArray(), (QJsonArray{"Sala", "Corsi "}));
    EXPECT_EQ(body.value("trial_period_days").toInt(), 0);
    EXPECT_EQ(body.value("access_windows").toArray(), QJsonArray()) << "restriction off: no windows";
    // The key must be there with null in it. For an absent key value() gives Undefined, for which
    // isNull() is false, so this line would fail if the rate were left out.
    EXPECT_TRUE(body.value("iva_rate_percent").isNull());
    f.restrictHours = true;
    EXPECT_EQ(planBody(f).body.value("access_windows").toArray().size(), 1);
    // Unreadable stored windows left alone go back as they came.
    f.keepStoredWindows = true;
    // The form now holds a readable window as well as the stored list, whose days are a word
    // instead of numbers. With keepStoredWindows set the stored list wins and goes out unchanged.
    f.storedWindows = QJsonArray{QJsonObject{{"days", "weekdays"}, {"start", "08:00"}}};
    EXPECT_EQ(planBody(f).body.value("access_windows"), QJsonValue(f.storedWindows));
}

// The keys go out when the owner has more than one gym and the flag or the set of gyms differs
// from the first state. Ids the owner does not have are left out of both sets first: {g1, g2, g9}
// against {g1, g9} becomes {g1, g2} against {g1}, which is a change.
TEST(OwnerProductsRules, GymKeysOnlyForAChangedScopeOfSeveralGyms) {
    const struct {
        const char* name;
        int gyms;
        bool editing;
        bool all, initialAll;
        QSet<QString> ids, initialIds;
        bool sent;
        QSet<QString> owned = {};     // the owner's gyms (empty: not known)
        QStringList sentIds = {};     // checked when given
    } cases[] = {
        {"one gym", 1, false, true, false, {"g1", "g2"}, {"g1"}, false},
        {"new plan in this gym", 2, false, false, false, {"g1"}, {"g1"}, false},
        {"new plan in two gyms", 2, false, false, false, {"g1", "g2"}, {"g1"}, true},
        {"new plan in all", 2, false, true, false, {"g1"}, {"g1"}, true},
        {"edit untouched", 3, true, false, false, {"g1", "g2"}, {"g1", "g2"}, false},
        {"edit, a gym removed", 3, true, false, false, {"g1"}, {"g1", "g2"}, true},
        {"edit, all switched", 3, true, true, false, {"g1", "g2"}, {"g1", "g2"}, true},
        // "g9" is a gym the owner no longer has: never sent, and not a change of scope.
        {"edit, a stale third gym left alone", 2, true, false, false, {"g1", "g2", "g9"}, {"g1", "g2", "g9"}, false, {"g1", "g2"}},
        {"edit, only the stale gym gone", 2, true, false, false, {"g1", "g2"}, {"g1", "g2", "g9"}, false, {"g1", "g2"}},
        {"edit, a gym added beside a stale one", 2, true, false, false, {"g1", "g2", "g9"}, {"g1", "g9"}, true, {"g1", "g2"},
         {"g1", "g2"}},
        {"edit, a gym removed beside a stale one", 2, true, false, false, {"g1", "g9"}, {"g1", "g2", "g9"}, true, {"g1", "g2"},
         {"g1"}},
    };
    for (const auto& c : cases) {
        PlanForm f = planForm(1, QStringLiteral("30"));
        f.ownerGymCount = c.gyms;
        f.editing = c.editing;
        f.allGyms = c.all;
        f.initialAllGyms = c.initialAll;
        f.gymIds = c.ids;
        f.initialGymIds = c.initialIds;
        f.ownerGymIds = c.owned;
        const QJsonObject body = planBody(f).body;
        // The two keys travel together: either both are in the body or neither is.
        EXPECT_EQ(body.contains("gym_ids"), c.sent) << c.name;
        EXPECT_EQ(body.contains("all_gyms"), c.sent) << c.name;
        // A QSet has no fixed order, so comparing with an ordered list also asks planBody to put
        // the ids in a steady order.
        if (!c.sentIds.isEmpty()) { EXPECT_EQ(body.value("gym_ids").toArray(), QJsonArray::fromStringList(c.sentIds)) << c.name; }
    }
}

// The least that offerBody accepts for a plan offer: a title, a discount and a plan. The tests
// change one thing at a time from here.
OfferForm offerForm() {
    OfferForm f;
    f.title = QStringLiteral("Promo");
    f.discountValue = QStringLiteral("20");
    f.planId = QStringLiteral("p1");
    return f;
}

TEST(OwnerProductsRules, OfferBodies) {
    OfferForm f = offerForm();
    f.coupon = QStringLiteral("summer50");
    f.expiry = QDate(2026, 3, 5);
    f.maxRedemptions = QString();
    f.perUser = QStringLiteral("0");
    QJsonObject b = offerBody(f).body;
    // The coupon is put in capitals when the body is made, whatever was typed.
    EXPECT_EQ(b.value("coupon_code").toString(), QStringLiteral("SUMMER50"));
    EXPECT_EQ(b.value("expires_at").toString(), QStringLiteral("2026-03-05T23:59:59"));
    // No maximum is sent as an explicit null, while a typed 0 per user stays 0. The fallback of -1
    // in the next check makes an absent key fail instead of passing as 0.
    EXPECT_TRUE(b.value("max_redemptions").isNull());
    EXPECT_EQ(b.value("per_user_limit").toInt(-1), 0);
    EXPECT_FALSE(b.contains("is_active")) << "a new offer not published leaves the switch to the backend";
    EXPECT_EQ(b.value("plan_id").toString(), QStringLiteral("p1"));
    f.publish = true;
    EXPECT_TRUE(offerBody(f).body.value("is_active").toBool());
    // Trainers.
    f.target = QStringLiteral("trainer");
    EXPECT_EQ(offerBody(f).refusal, QStringLiteral("Seleziona almeno un trainer"));
    f.trainerIds = {QStringLiteral("t1"), QStringLiteral("t2")};
    b = offerBody(f).body;
    // The form still holds "p1", but a trainer offer must not carry a plan, so the target decides
    // which keys are written.
    EXPECT_FALSE(b.contains("plan_id"));
    ASSERT_EQ(b.value("trainers").toArray().size(), 2);
    EXPECT_TRUE(b.value("trainers").toArray().first().toObject().value("trainer_offering_id").isNull());
    // A new plan offer without a plan.
    OfferForm none = offerForm();
    none.planId.reset();
    // A missing plan or trainer is told through "refusal", as one message for the form, and not
    // through the discount's own error.
    EXPECT_EQ(offerBody(none).refusal, QStringLiteral("Crea prima un piano di abbonamento"));
}

TEST(OwnerProductsRules, UnreadableDiscountsAreRefusedAtTheirField) {
    // The same texts are refused as for prices: letters, nothing, a negative number and a
    // thousands separator. The error belongs to the discount field and the body stays empty.
    for (const char* text : {"abc", "", "-3", "1.234,5"}) {
        OfferForm f = offerForm();
        f.discountValue = QString::fromUtf8(text);
        const OfferBody b = offerBody(f);
        EXPECT_TRUE(b.discountError.has_value()) << text;
        EXPECT_TRUE(b.body.isEmpty()) << text;
    }
    OfferForm f = offerForm();
    f.discountValue = QStringLiteral("12,5");
    EXPECT_EQ(offerBody(f).body.value("discount_value").toDouble(), 12.5);
    f.discountValue = QStringLiteral("0");
    EXPECT_EQ(offerBody(f).body.value("discount_value").toDouble(-1), 0.0) << "a typed 0 stays";
}

TEST(OwnerProductsRules, OfferGymKeysAreCutToThePlansGyms) {
    // An offer on a plan can only apply where that plan is sold. reachableGyms finds those gyms
    // from the plan's "gym_ids", and offerGymIds keeps the chosen gyms that are among them: {g1,
    // g2, g3} cut to {g1, g2}.
    const QList<QJsonObject> plans{{{"id", "p1"}, {"gym_ids", QJsonArray{"g1", "g2"}}}};
    OfferForm f = offerForm();
    f.ownerGymCount = 3;
    f.gymIds = {QStringLiteral("g1"), QStringLiteral("g2"), QStringLiteral("g3")};  // g3 went stale
    // The first state is g1 alone, so {g1, g2} still counts as a changed scope after the cut and
    // the keys are sent.
    f.initialGymIds = {QStringLiteral("g1")};
    f.reachable = reachableGyms(f.target, f.planId, plans, QStringLiteral("g1"));
    ASSERT_TRUE(f.reachable);
    EXPECT_EQ(offerGymIds(f), (QStringList{"g1", "g2"}));
    const QJsonObject b = offerBody(f).body;
    EXPECT_EQ(b.value("gym_ids").toArray(), (QJsonArray{"g1", "g2"}));
    EXPECT_FALSE(b.value("all_gyms").toBool());
    // Trainer offers reach any gym; one gym sends nothing.
    EXPECT_FALSE(reachableGyms(QStringLiteral("trainer"), f.planId, plans, QStringLiteral("g1")));
    f.ownerGymCount = 1;
    EXPECT_FALSE(offerBody(f).body.contains("gym_ids"));
    // An edit that keeps the gyms sends none.
    OfferForm edit = offerForm();
    edit.editing = true;
    edit.ownerGymCount = 2;
    // The same set on both sides means nothing changed, so the keys stay out even though the owner
    // has two gyms.
    edit.gymIds = edit.initialGymIds = {QStringLiteral("g1"), QStringLiteral("g2")};
    EXPECT_FALSE(offerBody(edit).body.contains("gym_ids"));
}

TEST(OwnerProductsRules, FailedGymsAreListedGymsFailedFirst) {
    // Failures can sit at the top level and under "sharing"; both lists are joined, top level
    // first. The bare text "odd" is not an object and is skipped without spoiling the rest.
    const QJsonObject answer{{"gyms_failed", QJsonArray{QJsonObject{{"gym", "Torino"}, {"detail", "piano non in vendita"}}, "odd"}},
                             {"sharing", QJsonObject{{"gyms_failed", QJsonArray{QJsonObject{{"gym", "Roma"}, {"detail", "chiusa"}}}}}}};
    EXPECT_EQ(failedGymsText(answer), QStringLiteral("Non applicato in:\nTorino: piano non in vendita\nRoma: chiusa"));
    EXPECT_FALSE(failedGymsText({}));
}

TEST(OwnerProductsRules, PackRowsAndTheirChecks) {
    const QList<QJsonObject> team{{{"id", "t1"}, {"username", "marco"}}};
    // 350 over 10 sessions gives the 35,00 € per session. A pack without "is_active" counts as
    // active, the opposite of a plan card, where the missing flag means off.
    const PtPackLines l = ptPackLines({{"name", "10 PT"}, {"sessions", 10}, {"price", 350}}, team);
    EXPECT_EQ(l.figures, QStringLiteral("10 sessioni · 350,00 € · 35,00 €/sessione"));
    EXPECT_EQ(l.detail, QStringLiteral("senza scadenza · Tutti i trainer"));
    EXPECT_TRUE(l.active);
    EXPECT_EQ(l.soldLabel, QStringLiteral("venduti"));
    // Trainer t9 is not in the team, so the generic "Trainer" takes the place of the name and the
    // id is never shown.
    const PtPackLines scoped = ptPackLines({{"validity_days", 90}, {"trainer_ids", QJsonArray{"t1", "t9"}}, {"is_active", false},
                                            {"sold_count", 1}},
                                           team);
    EXPECT_EQ(scoped.detail, QStringLiteral("valido 90 giorni · marco, Trainer"));
    EXPECT_FALSE(scoped.active);
    EXPECT_EQ(scoped.soldLabel, QStringLiteral("venduto"));

    // The forms are filled by position, starting with whether an existing pack is edited, then
    // name, sessions, price and validity. Reordering the struct's text fields would still compile
    // and quietly change what each case tests.
    const struct {
        const char* name;
        PtPackForm form;
        QString error;
    } cases[] = {
        {"no name", {false, "  ", "10", "350", "", "", {}, true}, "Inserisci un nome"},
        {"no sessions", {false, "P", "", "350", "", "", {}, true}, "Le sessioni devono essere almeno 1"},
        {"zero sessions", {false, "P", "0", "350", "", "", {}, true}, "Le sessioni devono essere almeno 1"},
        {"grouped thousands", {false, "P", "10", "1.234,50", "", "", {}, true}, "Inserisci un prezzo valido"},
        {"zero price", {false, "P", "10", "0", "", "", {}, true}, "Inserisci un prezzo valido"},
        {"zero validity", {false, "P", "10", "350", "0", "", {}, true}, "Validità non valida (giorni interi, almeno 1)"},
        {"fine", {false, "P", "10", "49,90", "30", "", {}, true}, ""},
        // Several faults: the first in the order name, sessions, price, validity is the one reported.
        {"everything wrong", {false, "", "0", "abc", "0", "", {}, true}, "Inserisci un nome"},
        {"sessions, price and validity wrong", {false, "P", "", "abc", "0", "", {}, true}, "Le sessioni devono essere almeno 1"},
        {"price and validity wrong", {false, "P", "10", "", "-2", "", {}, true}, "Inserisci un prezzo valido"},
    };
    for (const auto& c : cases) {
        const PtPackInput in = ptPackInput(c.form);
        EXPECT_EQ(in.error.value_or(QString()), c.error) << c.name;
    }
    // The price is carried in whole cents: "49,90" becomes 4990.
    EXPECT_EQ(ptPackInput({false, "P", "10", "49,90", "", "", {}, true}).priceCents, 4990);
    EXPECT_EQ(packUnitHint("10", "350"), QStringLiteral("35,00 € a sessione"));
    // Zero sessions give no hint, as there is nothing to divide the price by.
    EXPECT_TRUE(packUnitHint("0", "350").isEmpty());
    // Clearing an existing pack's validity clears it on the server.
    PtPackForm edit{true, "P", "10", "350", "", "", {}, true, true, false};
    // An empty validity on an existing pack means "remove it", but only if the pack had one;
    // otherwise there is nothing to clear.
    EXPECT_TRUE(ptPackInput(edit).clearValidity);
    edit.hadValidity = false;
    EXPECT_FALSE(ptPackInput(edit).clearValidity);
}

TEST(OwnerProductsRules, AccessWindowDescription) {
    const auto window = [](QJsonArray days, const char* start, const char* end) {
        return QJsonObject{{"days", days}, {"start", start}, {"end", end}};
    };
    EXPECT_EQ(AccessWindowRow::describe(window({0, 1, 2, 3, 4}, "08:00", "13:00")), QStringLiteral("Lun–Ven"));
    EXPECT_EQ(AccessWindowRow::describe(window({5, 6}, "22:00", "02:00")), QStringLiteral("Sab–Dom · oltre la mezzanotte"));
    // An end equal to the start also counts as running past midnight, so 10:00 to 10:00 is a
    // window into the next day and not an empty one.
    EXPECT_EQ(AccessWindowRow::describe(window({0}, "10:00", "10:00")), QStringLiteral("Lun · oltre la mezzanotte"));
}

}  // namespace owner_products_rules_test
