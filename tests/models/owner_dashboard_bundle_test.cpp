// The owner dashboard's bundle: defaults, amounts in cents, the strict type
// rule that keeps a half-read bundle off the page, and the texts the revenue
// views print.

#include "models/owner_dashboard_bundle.h"

#include "core/json.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

namespace owner_dashboard_bundle_test {

TEST(OwnerDashboardBundle, MissingSectionsGiveTheDefaults) {
    // An empty owner_data and no other section at all: each getter below must come from a default,
    // not from the input.
    const OwnerDashboardBundle b = OwnerDashboardBundle::fromJson(QJsonObject{{"owner_data", QJsonObject{}}});
    EXPECT_EQ(b.paymentMode, QStringLiteral("stripe"));
    EXPECT_EQ(b.gymName, QStringLiteral("La Mia Palestra"));
    EXPECT_TRUE(b.pricesIncludeIva);
    // The rate stays unset instead of becoming 0, so "no rate configured" can be told from a real
    // rate of 0 percent.
    EXPECT_FALSE(b.defaultIvaRate.has_value());
    EXPECT_EQ(b.revenueSource, QStringLiteral("local"));
    EXPECT_EQ(b.monthlyRevenueCents, 0);
    EXPECT_TRUE(b.revenueHistory.isEmpty());
    EXPECT_FALSE(b.showsChecklist());
    // Nulls count as missing.
    const OwnerDashboardBundle nulls = OwnerDashboardBundle::fromJson(
        QJsonObject{{"owner_data", QJsonValue::Null}, {"settings", QJsonObject{{"payment_mode", QJsonValue::Null}}},
                    {"plans", QJsonValue::Null}});
    EXPECT_EQ(nulls.paymentMode, QStringLiteral("stripe"));
}

TEST(OwnerDashboardBundle, ValuesAreReadAsTheViewsNeedThem) {
    // One bundle with every section filled, mixing clean values with odd but accepted ones:
    // fractions where a count is expected, padded and capitalised text, and items that lack their
    // fields. The amounts are in euros here and in cents once read.
    const QJsonObject json{
        {"owner_data", QJsonObject{{"monthly_revenue", 1250.5},
                                   {"subscription_revenue", 0.29},
                                   {"appointment_count", 7.9},
                                   {"active_members", -2.5},
                                   {"revenue_source", "fallback"},
                                   {"revenue_by_plan", QJsonArray{QJsonObject{{"name", "Open"}, {"revenue", 99.99}, {"count", 3}},
                                                                  QJsonObject{{"revenue", "x"}}}}}},
        {"settings", QJsonObject{{"payment_mode", " Manual "},
                                 {"gym_name", "Movara Fitness Milano"},
                                 {"tax_regime_meta", QJsonObject{{"default_iva_rate", 22}}},
                                 {"prices_include_iva", false}}},
        {"plans", QJsonArray{QJsonObject{{"active_subscriptions", 3}}, QJsonObject{{"active_subscriptions", 2.9}},
                             QJsonObject{{"name", "senza"}}}},
        {"commissions", QJsonArray{QJsonObject{{"commission_due", 10.10}}, QJsonObject{{"commission_due", 5}}, QJsonObject{}}},
        {"onboarding", QJsonObject{{"steps", QJsonArray{QJsonObject{{"key", "plans"}, {"done", true}},
                                                        QJsonObject{{"key", "fiscal"}, {"done", "true"}}, QJsonObject{}}},
                                   {"completed", 1},
                                   {"total", 3}}}};
    const OwnerDashboardBundle b = OwnerDashboardBundle::fromJson(json);
    EXPECT_EQ(b.monthlyRevenueCents, 125050);
    // 0.29 * 100 is slightly below 29 in binary floating point, so a plain cast to an integer
    // would give 28 and lose a cent.
    EXPECT_EQ(b.subscriptionRevenueCents, 29) << "rounded to the cent, never truncated";
    EXPECT_EQ(b.appointmentCount, 7) << "truncated toward zero";
    // -2.5 loses its fraction and becomes -2; rounding down would give -3.
    EXPECT_EQ(b.activeMembers, -2);
    EXPECT_EQ(b.revenueSource, QStringLiteral("fallback"));
    // ASSERT and not EXPECT, because the lines below index into the list and must not run if its
    // size is wrong.
    ASSERT_EQ(b.revenueByPlan.size(), 2);
    EXPECT_EQ(b.revenueByPlan[0].revenueCents, 9999);
    // The text "x" is tolerated here, while a text in owner_data's own monthly_revenue throws.
    // Strictness applies to the sections and their direct values, leniency to the fields of a plan
    // row.
    EXPECT_EQ(b.revenueByPlan[1].revenueCents, 0) << "inside an item an odd value reads as its default";
    // " Manual " is trimmed and lowercased, so code that compares the mode needs just one
    // spelling.
    EXPECT_EQ(b.paymentMode, QStringLiteral("manual"));
    EXPECT_EQ(b.defaultIvaRate, 22);
    EXPECT_FALSE(b.pricesIncludeIva);
    // Each count is cut before it is added. Adding first would give 5.9, which happens to cut to 5
    // as well, but several fractions could then add up to an extra subscription.
    EXPECT_EQ(b.activeSubscriptions, 5) << "3 + 2.9 cut to 2 + a missing count";
    // 10.10 and 5 euros make 1010 + 500 cents; the third item has no commission_due and adds 0.
    EXPECT_EQ(b.commissionsDueCents(), 1510);
    // Net revenue is the month's revenue less the commissions due, 123540 cents here. Both sides
    // are whole cents, so the subtraction is exact.
    EXPECT_EQ(b.netRevenueCents(), 125050 - 1510);
    ASSERT_EQ(b.steps.size(), 3);
    EXPECT_TRUE(b.steps[0].done);
    // The text "true" does not throw inside a step, it just leaves the step open.
    EXPECT_FALSE(b.steps[1].done) << "only a JSON true is done";
    // A step without a key is kept with an empty one, so the list still has three entries.
    EXPECT_EQ(b.steps[2].key, QString());
    EXPECT_TRUE(b.showsChecklist());
}

TEST(OwnerDashboardBundle, AValueOfAnotherTypeRejectsTheWholeBundle) {
    // Each row holds a single wrong value, so a failure points at one rule. The last row is a
    // number, as expected, but 1e300 euros does not fit in 64-bit cents; it must raise the same
    // error as a wrong type instead of overflowing.
    struct Case {
        const char* name;
        QJsonObject json;
    } cases[] = {
        {"text revenue", QJsonObject{{"owner_data", QJsonObject{{"monthly_revenue", "1250"}}}}},
        {"count as text", QJsonObject{{"owner_data", QJsonObject{{"active_members", "12"}}}}},
        {"settings as list", QJsonObject{{"settings", QJsonArray{}}}},
        {"flag as text", QJsonObject{{"settings", QJsonObject{{"prices_include_iva", "yes"}}}}},
        {"plan not a map", QJsonObject{{"plans", QJsonArray{QJsonObject{}, 4}}}},
        {"history not a list", QJsonObject{{"revenue_history", QJsonObject{}}}},
        {"steps item", QJsonObject{{"onboarding", QJsonObject{{"steps", QJsonArray{"plans"}}}}}},
        {"endless amount", QJsonObject{{"owner_data", QJsonObject{{"monthly_revenue", 1e300}}}}},
    };
    for (const Case& c : cases) {
        // Names the row in the failure message, since the thrown type is the same for all of them.
        SCOPED_TRACE(c.name);
        EXPECT_THROW(OwnerDashboardBundle::fromJson(c.json), json::JsonTypeError);
    }
}

TEST(OwnerDashboardBundle, TheChecklistShowsWhileStepsAreOpen) {
    // Builds the bundle through fromJson with steps that carry only a key, so none of them is
    // marked done. What the checklist decides below therefore follows from the completed and total
    // counts and from the list being empty or not.
    auto with = [](int steps, int completed, int total) {
        QJsonArray list;
        for (int i = 0; i < steps; ++i) list.append(QJsonObject{{"key", QString::number(i)}});
        return OwnerDashboardBundle::fromJson(
            QJsonObject{{"onboarding", QJsonObject{{"steps", list}, {"completed", completed}, {"total", total}}}});
    };
    EXPECT_TRUE(with(3, 2, 3).showsChecklist());
    // Three steps without a done flag, yet completed equals total, and that alone hides the
    // checklist.
    EXPECT_FALSE(with(3, 3, 3).showsChecklist()) << "all done";
    EXPECT_FALSE(with(3, 0, 0).showsChecklist()) << "total 0";
    EXPECT_FALSE(with(0, 0, 3).showsChecklist()) << "no steps listed";
}

TEST(RevenueMonth, KeysFallBackOnEachOther) {
    // Only "month" is given, so it fills both fields; the source gets its default.
    const RevenueMonth a = RevenueMonth::fromJson(QJsonObject{{"month", "2025-03"}, {"total", 10}});
    EXPECT_EQ(a.yearMonth, QStringLiteral("2025-03"));
    EXPECT_EQ(a.month, QStringLiteral("2025-03"));
    EXPECT_EQ(a.subscriptionsSource, QStringLiteral("local"));
    const RevenueMonth b = RevenueMonth::fromJson(
        QJsonObject{{"year_month", "2025-04"}, {"month", "2025-05"}, {"subscriptions_source", "stripe"}, {"total", "9"}});
    EXPECT_EQ(b.yearMonth, QStringLiteral("2025-04")) << "the list reads year_month first";
    EXPECT_EQ(b.month, QStringLiteral("2025-05")) << "the chart reads month first";
    // The text "9" is not parsed as a number. A wrong type in a month's total reads as 0 and does
    // not throw.
    EXPECT_EQ(b.totalCents, 0);
    EXPECT_EQ(b.subscriptionsSource, QStringLiteral("stripe"));
}

TEST(RevenueText, AmountsChangesAndNames) {
    struct Amount {
        qint64 cents;
        const char* two;
        const char* present;
        const char* whole;
    } amounts[] = {{125000, "1250,00 €", "1250 €", "1250 €"},
                   {125050, "1250,50 €", "1250,50 €", "1251 €"},
                   {5, "0,05 €", "0,05 €", "0 €"},
                   {0, "0,00 €", "0 €", "0 €"},
                   {-1250, "-12,50 €", "-12,50 €", "-13 €"},
                   {123456789, "1234567,89 €", "1234567,89 €", "1234568 €"}};
    // Each amount goes through the three formats. 125050 cents shows how they differ: two decimals
    // always, decimals only when there are cents, and whole euros rounded to 1251. Halves round
    // away from zero, so -1250 becomes -13, and no format groups the thousands.
    for (const Amount& a : amounts) {
        SCOPED_TRACE(a.cents);
        EXPECT_EQ(revenue_text::twoDecimals(a.cents), QString::fromUtf8(a.two));
        EXPECT_EQ(revenue_text::centsWhenPresent(a.cents), QString::fromUtf8(a.present));
        EXPECT_EQ(revenue_text::wholeEuros(a.cents), QString::fromUtf8(a.whole));
    }

    // The change is (total - older) / older in percent: (15000 - 20000) / 20000 is -25. An older
    // amount of zero or less gives no value, which avoids a division by zero and a meaningless
    // sign.
    struct Change {
        qint64 total;
        qint64 older;
        const char* text;  // nullptr: no badge
    } changes[] = {{15000, 20000, "-25%"}, {10000, 10000, "+0%"}, {11240, 10000, "+12%"},
                   {500, 0, nullptr},      {500, -10, nullptr},   {0, 10000, "-100%"}};
    for (const Change& c : changes) {
        SCOPED_TRACE(c.total);
        const std::optional<double> p = revenue_text::changePercent(c.total, c.older);
        // Stops before the text is compared if a value appears where no badge is expected, or the
        // other way round; c.text would be null in the first case.
        ASSERT_EQ(p.has_value(), c.text != nullptr);
        // 12.4 is shown as "+12%", and a change of exactly zero keeps its plus sign.
        if (p) { EXPECT_EQ(revenue_text::change(*p), QString::fromLatin1(c.text)); }
    }

    // Only a "yyyy-MM" key with a month from 01 to 12 is turned into a name. Anything else, the
    // empty text included, comes back as it was, so a strange key stays visible in the list.
    struct Name {
        const char* key;
        const char* list;
    } names[] = {{"2025-03", "Marzo 2025"}, {"2024-12", "Dicembre 2024"}, {"03/2025", "03/2025"},
                 {"2025-13", "2025-13"},    {"2025-00", "2025-00"},      {"202503", "202503"},
                 {"2025-xx", "2025-xx"},    {"", ""}};
    for (const Name& n : names) EXPECT_EQ(revenue_text::monthListLabel(QString::fromLatin1(n.key)), QString::fromUtf8(n.list)) << n.key;

    RevenueMonth m;
    m.label = QStringLiteral("Tredicesimo");
    m.month = QStringLiteral("2025-13");
    // Month 13 has no name, so the chart falls back on the label.
    EXPECT_EQ(revenue_text::chartLabel(m), QStringLiteral("Tredicesimo"));
    m.month = QStringLiteral("2025-12");
    // The label is still set here, which shows that a readable month wins over it.
    EXPECT_EQ(revenue_text::chartLabel(m), QStringLiteral("Dic"));
    m.month = QString();
    m.label = QString();
    EXPECT_EQ(revenue_text::chartLabel(m), QString());

    // A total of zero or less gives a share of 0 instead of dividing by it.
    EXPECT_EQ(revenue_text::planSharePercent(5000, 0), 0);
    EXPECT_EQ(revenue_text::planSharePercent(5000, -3), 0);
    EXPECT_EQ(revenue_text::planSharePercent(1, 3), 33);
    // 2 of 3 is 66.67 percent and rounds to 67, as 1 of 3 rounds down to 33.
    EXPECT_EQ(revenue_text::planSharePercent(2, 3), 67);
    // Ten units of weight per cent: 12345 cents give 123450. A negative amount gives 0, so no bar
    // gets a negative weight.
    EXPECT_EQ(revenue_text::barWeight(12345), 123450);
    EXPECT_EQ(revenue_text::barWeight(-5), 0);
    // 10000000 cents would give a hundred million, so the limit applies.
    EXPECT_EQ(revenue_text::barWeight(10000000), 1000000) << "limited to a million";
}

}  // namespace owner_dashboard_bundle_test
