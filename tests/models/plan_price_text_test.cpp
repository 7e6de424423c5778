// One price text per plan: the total as billed and its period, from
// whichever of "billing_interval", "duration_months" and "duration_days" the
// plan carries.

#include "models/plan_price_text.h"

#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

TEST(PlanPriceText, TheTotalAndThePeriodAsThePlanIsBilled) {
    // Each row names at most one period key. Days that make whole months are shown as months: 90
    // give "3 mesi" and 120 give "4 mesi", while 10 stay "10 giorni". A single month and a year
    // have their own short forms, "/mese" and "/anno", reached from 30 and 365 days too. Without a
    // period the plan counts as monthly, and without a price it shows 0,00.
    const struct {
        const char* name;
        QJsonObject plan;
        const char* shown;
    } cases[] = {
        {"monthly by interval", {{"price", 55}, {"billing_interval", "month"}}, "55,00 €/mese"},
        {"yearly by interval", {{"price", 480}, {"billing_interval", "year"}}, "480,00 €/anno"},
        {"Italian interval", {{"price", 49.9}, {"billing_interval", "mese"}}, "49,90 €/mese"},
        {"quarter", {{"price", 129}, {"billing_interval", "quarter"}}, "129,00 € · 3 mesi"},
        {"thirty days", {{"price", 55}, {"duration_days", 30}}, "55,00 €/mese"},
        {"ninety days", {{"price", 150}, {"duration_days", 90}}, "150,00 € · 3 mesi"},
        {"a year of days", {{"price", 480}, {"duration_days", 365}}, "480,00 €/anno"},
        {"a carnet's term", {{"price", 90}, {"duration_days", 120}}, "90,00 € · 4 mesi"},
        {"odd days", {{"price", 20}, {"duration_days", 10}}, "20,00 € · 10 giorni"},
        {"months", {{"price", 250}, {"duration_months", 6}}, "250,00 € · 6 mesi"},
        {"nothing said", {{"price", 35}}, "35,00 €/mese"},
        {"no price", {{"billing_interval", "month"}}, "0,00 €/mese"},
    };
    // The expected texts hold "€" and "·", so they must be decoded as UTF-8; a Latin-1 conversion
    // would break each symbol into several characters.
    for (const auto& c : cases) EXPECT_EQ(plan_price::priceText(c.plan), QString::fromUtf8(c.shown)) << c.name;
}

}  // namespace
