// Every money text the screens build reads one way in Italian: the amount
// with a decimal comma and the euro after it ("121,50 €", "439,00 €/anno"),
// whichever screen builds it: the desk's enrolment and day pass, the promo
// sheet, the member's plan change and renewal, the desk's prompts and
// payments, the owner's payments tiles, refunds, offers and plans. Only the
// owner's ledger rows keep their own "+€50.00".

#include "l10n/app_lang.h"
#include "models/automation_builder.h"
#include "models/client_import.h"
#include "screens/owner/products/owner_products_rules.h"
#include "screens/desk/staff_plan_selector.h"
#include "services/staff_enrolment.h"
#include "widgets/card_payments/promo_detail_sheet.h"
#include "widgets/card_payments/quorin_data_summary.h"
#include "widgets/card_payments/service_fee_summary.h"
#include "widgets/card_payments/desk_offer_prompt.h"
#include "widgets/desk/payments_detail_sheet.h"
#include "widgets/desk/renewal_sheet.h"
#include "widgets/gym/facility_editor_dialog.h"

#include <gtest/gtest.h>
#include <QJsonObject>
#include <QRegularExpression>
#include <functional>

namespace {

// The euro written before an amount ("€ 121,50", "€449.00", "-€5") or an
// amount with a decimal point ("16644.30 €").
bool readsForeign(const QString& text) {
    // A euro with a digit right behind it, after at most one space and one sign, counts as
    // foreign. In "439,00 €/anno" a slash follows the euro and in "Prezzo (€)" a bracket does, so
    // neither matches. The pattern goes through fromUtf8 because it holds the euro character
    // itself.
    static const QRegularExpression euroFirst(QString::fromUtf8("€\\s?[-+\\x{2212}]?\\d"));
    // One or two digits after a point, standing alone on both sides. The lookarounds keep version
    // numbers out: in "1.2.3" the piece "1.2" is followed by a point and "2.3" is preceded by one.
    // A grouped "1.234,50" does not match either, since a third digit follows the point.
    static const QRegularExpression dotted(QStringLiteral("(?<![\\w.,:/])\\d{1,9}\\.\\d{1,2}(?![\\w.,:/])"));
    return text.contains(euroFirst) || text.contains(dotted);
}

// Each row pairs one text builder with the exact text expected from it. The builders take
// different units, so a new row must use the right one: 121.5 is euros for enrolment::euro, while
// 44900 is cents for PlanSelectorSheet::euros and reads "449,00 €". Decimals differ too: a renewal
// of 35 shows "35 €" but 35.5 shows "35,50 €", and the plan chip rounds 49.9 to "50 €".
TEST(ShownPrices, EveryScreensMoneyTextReadsTheItalianWay) {
    // The expected texts carry Italian words such as "anno", "Cassa" and "gratuito", so the
    // language is set before any text is built.
    AppLang::setLanguage(QStringLiteral("it"));
    enrolment::WizardState day;
    // A free entry and a paid one; the waiver rows choose between them by id.
    day.dayConfig = QJsonObject{{"options", QJsonArray{QJsonObject{{"id", "o1"}, {"name", "Ingresso"}, {"price", 0}},
                                                        QJsonObject{{"id", "o2"}, {"name", "Open"}, {"price", 12.5}}}}};
    const QJsonObject ledger{{"gym_revenue_stripe", 16598.8}, {"gym_revenue_cash", 45.5}};
    const struct Case {
        const char* where;
        // Held as a function so that the text is built in the loop, not while the table is filled.
        // The waiver rows rely on this, because they change the day's state just before reading
        // it.
        std::function<QString()> text;
        // UTF-8 bytes, compared character by character: the enrolment badge expects the true minus
        // sign U+2212, while the other negative amounts expect a plain hyphen.
        const char* shown;
    } cases[] = {
        {"desk enrolment: the amount to collect", [] { return enrolment::euro(121.5); }, "121,50 €"},
        {"desk enrolment: a plan tile", [] { return enrolment::planPriceLabel({{"price", 439}, {"billing_interval", "year"}}); },
         "439,00 €/anno"},
        {"desk enrolment: a fixed offer's badge",
         [] { return enrolment::offerBadgeLabel({{"discount_type", "fixed"}, {"discount_value", 5}}); }, "OFFERTA \u22125 €"},
        {"desk enrolment: a free day entry in the waiver",
         [&] {
             day.dayOptionId = QStringLiteral("o1");
             return enrolment::waiverValues(day).value(QStringLiteral("prezzo_ingresso"));
         },
         "0,00 € (gratuito)"},
        {"desk enrolment: a paid day entry in the waiver",
         [&] {
             // The state is captured by reference and still holds "o1" from the row before, so
             // this row sets its own id.
             day.dayOptionId = QStringLiteral("o2");
             return enrolment::waiverValues(day).value(QStringLiteral("prezzo_ingresso"));
         },
         "12,50 €"},
        {"promo sheet: a yearly plan", [] { return promo_detail::priceText(439, QStringLiteral("eur")); }, "439,00 €"},
        {"promo sheet: a fixed discount",
         [] { return promo_detail::discountBadgeText({{"discount_type", "fixed"}, {"discount_value", 10}}); }, "-10 €"},
        {"member profile: the new plan's price", [] { return PlanSelectorSheet::euros(44900); }, "449,00 €"},
        {"member profile: a renewal's price", [] { return RenewalSheet::priceLabel(35.5, QStringLiteral("EUR")); }, "35,50 €"},
        {"member profile: a whole renewal price", [] { return RenewalSheet::priceLabel(35, QStringLiteral("eur")); }, "35 €"},
        {"owner payments: a tile's split", [&] { return quorin::tileSubtitle(ledger, "gym_revenue_stripe", "gym_revenue_cash"); },
         "Stripe 16598,80 € · Cassa 45,50 €"},
        {"owner payments: a receipt's amount", [] { return quorin::sheetEur(12200); }, "122,00 €"},
        {"owner payments: a refund over the maximum", [] { return quorin::partialRefundCents(QStringLiteral("60"), 50).error; },
         "L'importo supera il pagamento originale (50,00 €)"},
        {"desk payments: an amount", [] { return payments_detail::formatAmount(-750); }, "-7,50 €"},
        {"desk offers: a fixed discount", [] { return desk_offers::discountText({{"discount_type", "fixed"}, {"discount_value", 7.5}}); },
         "-7,50 €"},
        {"card payments: the service fee", [] { return serviceFeeEuro(2500); }, "25,00 €"},
        {"owner offers: a fixed discount", [] { return products::offerDiscountLabel({{"discount_type", "fixed"}, {"discount_value", 10}}); },
         "-10 €"},
        {"owner offers: the editor's pill", [] { return products::offerHeaderPill(QStringLiteral("fixed"), 7.25); }, "-7,25 €"},
        {"owner automations: an offer's badge", [] { return automations::offerBadge({{"discount_type", "fixed"}, {"discount_value", 30}}); },
         "30 €"},
        {"owner import: a plan", [] { return client_import::planLabel({{"name", "Open"}, {"price", 49}}); }, "Open · 49,00 €"},
        {"owner spaces: a plan chip", [] { return facility_editor::planChipLabel({{"name", "Open mensile"}, {"price", 49.9}}); },
         "Open mensile · 50 €"},
    };
    for (const Case& c : cases) {
        // Built once, so both checks below judge the same string.
        const QString text = c.text();
        EXPECT_EQ(text, QString::fromUtf8(c.shown)) << c.where;
        // When the text equals the expected one, this check still catches a table entry that was
        // itself written the foreign way.
        EXPECT_FALSE(readsForeign(text)) << c.where << ": " << text.toStdString();
    }
}

// Tests the helper on its own, since one that answered false every time would pass unnoticed in
// the table above. "€439/anno" is caught only by the euro pattern and "16644.30 €" only by the
// decimal point, so both halves are exercised.
TEST(ShownPrices, TheCheckTellsAForeignPriceFromAnItalianOne) {
    const struct {
        const char* text;
        bool foreign;
    } cases[] = {{"€ 121,50", true},     {"€439/anno", true}, {"€449.00", true},         {"16644.30 €", true}, {"-€5", true},
                 {"121,50 €", false},    {"439,00 €/anno", false}, {"Prezzo (€)", false}, {"-7,25 €", false},
                 {"Versione 1.2.3", false}};
    for (const auto& c : cases) EXPECT_EQ(readsForeign(QString::fromUtf8(c.text)), c.foreign) << c.text;
}

}  // namespace
