// What the server receives for each OwnerService call: method, path, query and body.
#include "services/owner_service_fixture.h"

#include "utils/money.h"

#include <QJsonArray>

using ownersvc::OwnerServiceTest;

namespace ow = clientsvc::wire;

// Pastes the call after s., so the argument must start with a member of OwnerService. The lambda
// captures nothing, so arguments are literals or values built in place; a row that sends an object
// declared in the test body writes its own lambda with a capture by value. Commas inside the
// call's parentheses do not split the macro argument. The result goes through clientsvc::drop, as
// in the handwritten lambdas, so the rows fit one table whatever a call returns.
#define OWNER_CALL(expr) [](OwnerService& s) { return clientsvc::drop(s.expr); }

// updateGymSettings and updateGymName both POST to /api/owner/gym-settings, so the body alone
// tells them apart and a stray key in the rename would show up as a changed body.
// getGymDeletePreview puts an id in the middle of the path: for g/2 the row gives the decoded path
// and also the encoded target, where the slash is %2F. Unencoded, the id would become two path
// segments and name another route.
TEST_F(OwnerServiceTest, BundlesAndGymProfileCallsSendWhatTheBackendExpects) {
    const QJsonObject hours{{"opening_hours", QJsonArray{ow::obj({{"day", 0}, {"closed", true}})}}};
    // A row reads label, call, method, path, query, expected body. An empty {} for the query
    // stands for no parameters. ow::kNoBody is a different expectation from QJsonObject(), which
    // later tables use for calls that do send an empty object.
    expectWire({
        {"dashboard bundle", OWNER_CALL(getDashboardBundle()), "GET", "/api/owner/dashboard-bundle", {}, ow::kNoBody},
        {"crm bundle", OWNER_CALL(getCrmBundle()), "GET", "/api/owner/crm/bundle", {}, ow::kNoBody},
        {"facilities bundle", OWNER_CALL(getFacilitiesBundle()), "GET", "/api/owner/facilities-bundle", {}, ow::kNoBody},
        {"settings bundle", OWNER_CALL(getSettingsBundle()), "GET", "/api/owner/settings-bundle", {}, ow::kNoBody},
        {"owner data", OWNER_CALL(getOwnerData()), "GET", "/api/owner/data", {}, ow::kNoBody},
        {"gym code", OWNER_CALL(getGymCode()), "GET", "/api/owner/gym-code", {}, ow::kNoBody},
        {"gym settings", OWNER_CALL(getGymSettings()), "GET", "/api/owner/gym-settings", {}, ow::kNoBody},
        {"settings: the map as given", [hours](OwnerService& s) { return clientsvc::drop(s.updateGymSettings(hours)); }, "POST",
         "/api/owner/gym-settings", {}, hours},
        {"rename: exactly name and password, same path", OWNER_CALL(updateGymName("Movara Lambrate", "segreta")), "POST",
         "/api/owner/gym-settings", {}, ow::obj({{"gym_name", "Movara Lambrate"}, {"password", "segreta"}})},
        {"create gym", OWNER_CALL(createGym("Movara Bergamo")), "POST", "/api/owner/gyms", {}, ow::obj({{"name", "Movara Bergamo"}})},
        {"delete preview, id encoded", OWNER_CALL(getGymDeletePreview("g/2")), "GET", "/api/owner/gyms/g/2/delete-preview", {},
         ow::kNoBody, QJsonObject(), "/api/owner/gyms/g%2F2/delete-preview"},
        {"delete gym", OWNER_CALL(deleteGym("g2")), "DELETE", "/api/owner/gyms/g2", {}, ow::kNoBody},
    });
}

// The status a&b=c must arrive as one value; written raw into the URL it would be read as status=a
// plus a second parameter b=c. getRenewalsDue sends its horizon even when the caller gives none,
// so the default of 14 is part of the request and changing it changes what the server receives.
TEST_F(OwnerServiceTest, CrmAndAutomationCallsSendWhatTheBackendExpects) {
    // One map serves create and update. Create POSTs it to the collection path, update PUTs it to
    // the path ending in am-1, and both bodies must equal the map, so the id travels in the path
    // and is not added to the body.
    const QJsonObject message{{"name", "Promemoria"}, {"trigger_type", "upcoming_appointment"}, {"is_enabled", true}};
    // The toggle row sends the wanted state, enabled false, and not a request to flip what the
    // server holds, so sending it twice asks for the same thing.
    expectWire({
        {"pipeline", OWNER_CALL(getPipelineClients("at_risk")), "GET", "/api/owner/crm/pipeline-clients",
         {{"status", "at_risk"}}, ow::kNoBody, QJsonArray(), "/api/owner/crm/pipeline-clients?status=at_risk"},
        {"pipeline key from outside stays one value", OWNER_CALL(getPipelineClients("a&b=c")), "GET",
         "/api/owner/crm/pipeline-clients", {{"status", "a&b=c"}}, ow::kNoBody, QJsonArray()},
        {"subscription bucket", OWNER_CALL(getSubscriptionPipelineClients("expiring")), "GET",
         "/api/owner/crm/subscription-pipeline-clients", {{"bucket", "expiring"}}, ow::kNoBody, QJsonArray()},
        {"renewals due, default horizon", OWNER_CALL(getRenewalsDue()), "GET", "/api/owner/renewals-due", {{"horizon_days", "14"}},
         ow::kNoBody},
        {"renewals due, 30 days", OWNER_CALL(getRenewalsDue(30)), "GET", "/api/owner/renewals-due", {{"horizon_days", "30"}},
         ow::kNoBody},
        {"whatsapp link", OWNER_CALL(generateWhatsappLink("+393331234567", "Ciao Giulia")), "POST",
         "/api/owner/crm/whatsapp-link", {}, ow::obj({{"phone", "+393331234567"}, {"message", "Ciao Giulia"}})},
        {"create automation", [message](OwnerService& s) { return clientsvc::drop(s.createAutomatedMessage(message)); }, "POST",
         "/api/owner/automated-messages", {}, message},
        {"update automation", [message](OwnerService& s) { return clientsvc::drop(s.updateAutomatedMessage("am-1", message)); },
         "PUT", "/api/owner/automated-messages/am-1", {}, message},
        {"delete automation", OWNER_CALL(deleteAutomatedMessage("am-1")), "DELETE", "/api/owner/automated-messages/am-1", {},
         ow::kNoBody},
        {"switch off", OWNER_CALL(setAutomatedMessageEnabled("am-1", false)), "POST", "/api/owner/automated-messages/am-1/toggle",
         {}, ow::obj({{"enabled", false}}), "ignored"},
    });
}

// Two conventions for a missing value live side by side. renewSubscription, recordManualPayment,
// refundPayment and confirmLocalFiscalPrint leave the key out, while saveFiscalProviderConfig
// sends it as null. Units differ too: recordManualPayment takes cents and sends euros, 1250
// becoming 12.5 and 300 becoming 3, whereas refundPayment sends amount_cents unconverted.
TEST_F(OwnerServiceTest, PaymentAndFiscalCallsSendWhatTheBackendExpects) {
    // Expected nested under fiscal_provider_config. The order of the pairs in these literals has
    // no effect, because a QJsonObject keeps its keys sorted and comparing two looks at keys and
    // values.
    const QJsonObject printer{{"printer_ip", "192.168.1.40"}, {"printer_model", "epson_fp81"}};
    const QJsonObject printerReply{{"ok", true}, {"z", 12}};
    // The partial refund starts from typed text: 0,29 has to give 29 cents. Through a double, 0.29
    // * 100 is 28.999999999999996, and cutting off the fraction would leave 28. A full refund is
    // the request without amount_cents, so a zero or null in its place fails the row.
    // fiscalAdePushDaily and refiscalizePayment expect an empty object, which is not the same
    // request as one with no body.
    expectWire({
        {"renewal: three keys, cash", OWNER_CALL(renewSubscription("c1", "p1")), "POST", "/api/owner/subscription/renew", {},
         ow::obj({{"client_id", "c1"}, {"plan_id", "p1"}, {"payment_method", "cash"}})},
        {"renewal with card payment and offer",
         OWNER_CALL(renewSubscription("c1", "p1", "pos", QStringLiteral("pi_9"), QStringLiteral("of-2"))), "POST",
         "/api/owner/subscription/renew", {},
         ow::obj({{"client_id", "c1"}, {"plan_id", "p1"}, {"payment_method", "pos"}, {"stripe_payment_intent_id", "pi_9"},
              {"offer_id", "of-2"}})},
        {"applicable offers without client", OWNER_CALL(getApplicableOffers("p1")), "GET", "/api/owner/offers/applicable",
         {{"plan_id", "p1"}}, ow::kNoBody},
        {"applicable offers for a client", OWNER_CALL(getApplicableOffers("p1", QStringLiteral("c1"))), "GET",
         "/api/owner/offers/applicable", {{"plan_id", "p1"}, {"client_id", "c1"}}, ow::kNoBody},
        {"manual payment in euros from cents", OWNER_CALL(recordManualPayment(QStringLiteral("c1"), "Integratori", "cash", 1250)),
         "POST", "/api/owner/payments/manual", {},
         ow::obj({{"amount", 12.5}, {"method", "cash"}, {"description", "Integratori"}, {"client_id", "c1"}})},
        {"manual payment without client", OWNER_CALL(recordManualPayment(std::nullopt, "Asciugamani", "card", 300)), "POST",
         "/api/owner/payments/manual", {}, ow::obj({{"amount", 3}, {"method", "card"}, {"description", "Asciugamani"}})},
        {"renewal checkout", OWNER_CALL(createRenewalCheckout("c1", "p1")), "POST", "/api/owner/subscription/renewal-checkout",
         {}, ow::obj({{"client_id", "c1"}, {"plan_id", "p1"}})},
        {"checkout status", OWNER_CALL(getRenewalCheckoutStatus("cs_test_1")), "GET",
         "/api/owner/subscription/renewal-checkout-status", {{"session_id", "cs_test_1"}}, ow::kNoBody, QJsonObject(),
         "/api/owner/subscription/renewal-checkout-status?session_id=cs_test_1"},
        {"receipts", OWNER_CALL(getReceipts()), "GET", "/api/owner/receipts", {}, ow::kNoBody, QJsonArray()},
        {"delete receipt", OWNER_CALL(deleteReceipt("r-7")), "DELETE", "/api/owner/receipts/r-7", {}, ow::kNoBody},
        {"receipt pdf", OWNER_CALL(getReceiptPdfBytes("pay-1")), "GET", "/api/owner/payments/pay-1/ricevuta-pdf", {}, ow::kNoBody},
        {"partial refund of 0,29 typed", OWNER_CALL(refundPayment("pay-1", money::centsFromText("0,29"), "Doppio addebito", "k-1")),
         "POST", "/api/owner/payments/pay-1/refund", {}, ow::obj({{"amount_cents", 29}, {"reason", "Doppio addebito"}, {"idempotency_key", "k-1"}})},
        {"full refund", OWNER_CALL(refundPayment("pay-1", std::nullopt, "Annullato", "k-2")), "POST",
         "/api/owner/payments/pay-1/refund", {}, ow::obj({{"reason", "Annullato"}, {"idempotency_key", "k-2"}})},
        {"fiscal provider", OWNER_CALL(getFiscalProviderConfig()), "GET", "/api/owner/fiscal-provider", {}, ow::kNoBody},
        {"fiscal provider other than a local printer",
         OWNER_CALL(saveFiscalProviderConfig(std::nullopt, "fatture_in_cloud", std::nullopt)), "PUT",
         "/api/owner/fiscal-provider", {},
         ow::obj({{"fiscal_provider", "fatture_in_cloud"}, {"fiscal_rt_matricola", ow::kNull}, {"fiscal_provider_config", ow::kNull}})},
        {"local printer",
         [printer](OwnerService& s) {
             // The arguments are configuration, provider, then the text sent as
             // fiscal_rt_matricola, which is not the order of the expected keys. The row before
             // passes nullopt for the first and third and still expects both keys, as null.
             return clientsvc::drop(s.saveFiscalProviderConfig(printer, "local_app", QStringLiteral("99MEX012345")));
         },
         "PUT", "/api/owner/fiscal-provider", {},
         ow::obj({{"fiscal_provider", "local_app"}, {"fiscal_rt_matricola", "99MEX012345"}, {"fiscal_provider_config", printer}})},
        {"ade summary", OWNER_CALL(fiscalAdeSummary()), "GET", "/api/owner/fiscal-ade-summary", {}, ow::kNoBody},
        {"ade push: empty object", OWNER_CALL(fiscalAdePushDaily()), "POST", "/api/owner/fiscal-ade-push", {}, QJsonObject()},
        {"print confirmed, number only", OWNER_CALL(confirmLocalFiscalPrint("pay-1", std::nullopt, std::nullopt, "0042-0007")),
         "POST", "/api/owner/payments/pay-1/fiscal-confirm", {}, ow::obj({{"receipt_number", "0042-0007"}})},
        {"print confirmed with time and printer reply",
         [printerReply](OwnerService& s) {
             // The receipt number comes last, after the two optional arguments, and stays text: 7
             // is sent as a string. The payment id goes into the path and not into the body.
             return clientsvc::drop(s.confirmLocalFiscalPrint("pay-1", QStringLiteral("2026-03-05T10:15:00Z"), printerReply, "7"));
         },
         "POST", "/api/owner/payments/pay-1/fiscal-confirm", {},
         ow::obj({{"receipt_number", "7"}, {"emitted_at", "2026-03-05T10:15:00Z"}, {"raw_response", printerReply}})},
        {"refiscalize: empty object", OWNER_CALL(refiscalizePayment("pay-1")), "POST", "/api/owner/payments/pay-1/refiscalize",
         {}, QJsonObject()},
        {"fiscal export", OWNER_CALL(fiscalExportXlsx(QDate(2026, 2, 1), QDate(2026, 2, 28))), "GET", "/api/owner/fiscal-export",
         {{"from", "2026-02-01"}, {"to", "2026-02-28"}}, ow::kNoBody},
    });
}

// startStripeOnboard trims the e-mail first; if nothing is left and no business type is given, the
// request goes out without a body, not with an empty object or an empty stripe_email. The
// backfills and syncStripeBranding do send an empty object, so merging both forms into one helper
// needs a way to keep them apart.
TEST_F(OwnerServiceTest, TerminalAndPayoutCallsSendWhatTheBackendExpects) {
    const QJsonObject metadata{{"type", "owner_renewal"}, {"client_id", "c1"}, {"plan_id", "p1"}};
    // The outer address key belongs to the argument: createTerminalLocation adds no wrapper, so a
    // caller that passed just the inner fields would send a body without it.
    const QJsonObject address{{"address", ow::obj({{"line1", "Via Tortona 12"}, {"city", "Milano"}, {"country", "IT"}})}};
    // processTerminalPayment takes currency, description, metadata and cents in that order and
    // sends euros: 4990 becomes 49.9. The payment id has two places: in the path for
    // getTerminalPaymentStatus, in the body as payment_intent_id for cancelTerminalPayment.
    // backfillStripeRefunds splits its request, with days=180 in the query and an empty object as
    // body.
    expectWire({
        {"readers", OWNER_CALL(getTerminalStatus()), "GET", "/api/terminal/readers", {}, ow::kNoBody},
        {"test mode", OWNER_CALL(getTerminalTestMode()), "GET", "/api/terminal/test-mode", {}, ow::kNoBody},
        {"import reader", OWNER_CALL(importTerminalReader(ow::obj({{"reader_id", "tmr_1"}}))), "POST", "/api/terminal/import-reader",
         {}, ow::obj({{"reader_id", "tmr_1"}})},
        {"simulated reader", OWNER_CALL(registerTerminalReader(ow::obj({{"simulated", true}}))), "POST",
         "/api/terminal/register-reader", {}, ow::obj({{"simulated", true}})},
        {"location", [address](OwnerService& s) { return clientsvc::drop(s.createTerminalLocation(address)); }, "POST",
         "/api/terminal/create-location", {}, address},
        {"card payment of a renewal",
         [metadata](OwnerService& s) { return clientsvc::drop(s.processTerminalPayment("eur", "Rinnovo: Open mensile", metadata, 4990)); },
         "POST", "/api/terminal/process-custom-payment", {},
         ow::obj({{"amount", 49.9}, {"description", "Rinnovo: Open mensile"}, {"currency", "eur"}, {"metadata", metadata}})},
        {"payment status", OWNER_CALL(getTerminalPaymentStatus("pi_3")), "GET", "/api/terminal/payment-status/pi_3", {}, ow::kNoBody},
        {"cancel payment", OWNER_CALL(cancelTerminalPayment("pi_3")), "POST", "/api/terminal/cancel-payment", {},
         ow::obj({{"payment_intent_id", "pi_3"}}), "ignored"},
        {"simulate tap: no body", OWNER_CALL(simulateTerminalPayment()), "POST", "/api/terminal/simulate-payment", {}, ow::kNoBody,
         "ignored"},
        {"onboard with a blank e-mail: no body", OWNER_CALL(startStripeOnboard(std::nullopt, QStringLiteral("   "))), "POST",
         "/api/owner/stripe-connect/onboard", {}, ow::kNoBody},
        {"onboard, e-mail trimmed", OWNER_CALL(startStripeOnboard(std::nullopt, QStringLiteral("  palestra@example.com "))),
         "POST", "/api/owner/stripe-connect/onboard", {}, ow::obj({{"stripe_email", "palestra@example.com"}})},
        {"onboard a company", OWNER_CALL(startStripeOnboard(QStringLiteral("company"), std::nullopt)), "POST",
         "/api/owner/stripe-connect/onboard", {}, ow::obj({{"business_type", "company"}})},
        {"stripe dashboard", OWNER_CALL(getStripeDashboard()), "GET", "/api/owner/stripe-connect/dashboard", {}, ow::kNoBody},
        {"disconnect", OWNER_CALL(disconnectStripe()), "DELETE", "/api/owner/stripe-connect", {}, ow::kNoBody},
        {"refund backfill: 180 days and an empty object", OWNER_CALL(backfillStripeRefunds()), "POST",
         "/api/owner/backfill-stripe-refunds", {{"days", "180"}}, QJsonObject()},
        {"e-mail backfill", OWNER_CALL(backfillStripeCustomerEmails()), "POST", "/api/owner/backfill-stripe-customer-emails", {},
         QJsonObject()},
        {"tax rate backfill", OWNER_CALL(backfillStripeTaxRates()), "POST", "/api/owner/backfill-stripe-tax-rates", {},
         QJsonObject()},
        {"branding", OWNER_CALL(syncStripeBranding()), "POST", "/api/owner/sync-stripe-branding", {}, QJsonObject()},
    });
}

// Two boolean arguments follow different rules. include_inactive is in the query for both values,
// as the text true or false, so the server's own default plays no part. everywhere is sent when
// true and left out when false; the rows for the narrow delete also check the full target, to show
// that nothing follows the id.
TEST_F(OwnerServiceTest, PlanOfferAndChallengeCallsSendWhatTheBackendExpects) {
    const QJsonObject plan{{"name", "Open trimestrale"}, {"duration_months", 3}, {"term_price", 135.0}};
    // The empty ends_at and the null max_winners must both reach the server: updateGymChallenge
    // treats them as values, unlike calls in these tables that leave an empty argument out.
    const QJsonObject challenge{{"title", "100 km di corsa"}, {"reward", 50}, {"ends_at", ""}, {"max_winners", ow::kNull}};
    // A rejected completion uses the confirm path, with the decision in the body as approve false.
    // In the createOffer row 10.0 goes in and 10 is expected, which matches because JSON has a
    // single number type.
    expectWire({
        {"plans, inactive included", OWNER_CALL(getSubscriptionPlans()), "GET", "/api/owner/subscription-plans",
         {{"include_inactive", "true"}}, ow::kNoBody, QJsonArray(), "/api/owner/subscription-plans?include_inactive=true"},
        {"active plans only", OWNER_CALL(getSubscriptionPlans(false)), "GET", "/api/owner/subscription-plans",
         {{"include_inactive", "false"}}, ow::kNoBody, QJsonArray()},
        {"create plan", [plan](OwnerService& s) { return clientsvc::drop(s.createPlan(plan)); }, "POST",
         "/api/owner/subscription-plans", {}, plan},
        {"switch a plan off", OWNER_CALL(updatePlan("p1", ow::obj({{"is_active", false}}))), "PUT",
         "/api/owner/subscription-plans/p1", {}, ow::obj({{"is_active", false}})},
        {"delete plan here", OWNER_CALL(deletePlan("p1", false)), "DELETE", "/api/owner/subscription-plans/p1", {}, ow::kNoBody,
         QJsonObject(), "/api/owner/subscription-plans/p1"},
        {"delete plan everywhere", OWNER_CALL(deletePlan("p1", true)), "DELETE", "/api/owner/subscription-plans/p1",
         {{"everywhere", "true"}}, ow::kNoBody},
        {"plan templates: no body", OWNER_CALL(createPlanTemplates()), "POST", "/api/owner/setup-plan-templates", {}, ow::kNoBody},
        {"offers", OWNER_CALL(getOffers()), "GET", "/api/owner/offers", {}, ow::kNoBody, QJsonArray()},
        {"create offer", OWNER_CALL(createOffer(ow::obj({{"title", "Porta un amico"}, {"discount_value", 10.0}}))), "POST",
         "/api/owner/offers", {}, ow::obj({{"title", "Porta un amico"}, {"discount_value", 10}})},
        {"switch an offer on until a date", OWNER_CALL(updateOffer("of-1", ow::obj({{"is_active", true}, {"expires_at", "2026-06-30"}}))),
         "PUT", "/api/owner/offers/of-1", {}, ow::obj({{"is_active", true}, {"expires_at", "2026-06-30"}})},
        {"delete offer here: no query", OWNER_CALL(deleteOffer("of-1", false)), "DELETE", "/api/owner/offers/of-1", {}, ow::kNoBody,
         QJsonObject(), "/api/owner/offers/of-1"},
        {"delete offer everywhere", OWNER_CALL(deleteOffer("of-1", true)), "DELETE", "/api/owner/offers/of-1",
         {{"everywhere", "true"}}, ow::kNoBody},
        {"redemptions", OWNER_CALL(getOfferRedemptions("of-1")), "GET", "/api/owner/offers/of-1/redemptions", {}, ow::kNoBody},
        {"challenges", OWNER_CALL(getAdminGymChallenges()), "GET", "/api/gym-challenges/admin", {}, ow::kNoBody},
        {"pending completions", OWNER_CALL(getGymChallengePending()), "GET", "/api/gym-challenges/admin/pending", {}, ow::kNoBody},
        {"reject a completion", OWNER_CALL(confirmGymChallengeCompletion("cc-4", false)), "POST",
         "/api/gym-challenges/completions/cc-4/confirm", {}, ow::obj({{"approve", false}})},
        {"edit challenge", [challenge](OwnerService& s) { return clientsvc::drop(s.updateGymChallenge("ch-1", challenge)); }, "PUT",
         "/api/gym-challenges/ch-1", {}, challenge},
        {"deactivate: no body", OWNER_CALL(deactivateGymChallenge("ch-1")), "POST", "/api/gym-challenges/ch-1/deactivate", {},
         ow::kNoBody},
        {"delete challenge", OWNER_CALL(deleteGymChallenge("ch-1")), "DELETE", "/api/gym-challenges/ch-1", {}, ow::kNoBody},
        {"confirming trainers", OWNER_CALL(getGymChallengeTrainers()), "GET", "/api/gym-challenges/trainers", {}, ow::kNoBody},
        {"points balance", OWNER_CALL(getGymPointsBalance()), "GET", "/api/gym-points/balance", {}, ow::kNoBody},
        {"points packs", OWNER_CALL(getGymPointsPacks()), "GET", "/api/gym-points/packs", {}, ow::kNoBody},
    });
}

// Empty arguments are handled call by call. decideShiftRequest and createTrainerInvite leave out
// an empty note or label, but setTrainerGyms sends an empty gym_ids array, since a missing key
// could not say that the trainer belongs to no gym. updateShift and cancelShift send scope=this
// when the caller names none; future has to be asked for, so the default stays with a single shift
// of a series.
TEST_F(OwnerServiceTest, FacilityShiftAndTeamCallsSendWhatTheBackendExpects) {
    const QJsonObject facility{{"name", "Sala pesi"}, {"slot_duration", 60}, {"activity_type_id", "at-1"}};
    const QJsonObject slots{{"availability", QJsonArray{ow::obj({{"day_of_week", 0}, {"start_time", "07:00"}, {"end_time", "22:00"}})}}};
    // A shift from 06:30 to 01:30 the next day. The end is minute 1530, and shiftTimeText takes
    // off one day: 1530 - 1440 = 90, which is 01:30. The body has one date and no mark for the
    // following day, so an end_time earlier than start_time is the sign that the shift crosses
    // midnight. The empty texts are part of the map and are sent as empty strings.
    const QJsonObject shift{{"user_id", "u-3"}, {"date", "2026-03-02"}, {"start_time", "06:30"},
                            {"end_time", OwnerService::shiftTimeText(1530)}, {"assignee_name", ""}, {"label", ""},
                            {"note", ""}};
    // getShiftsBundle passes on text that is already in year-month-day form, while copyShiftWeek
    // takes QDate values and has to write that form itself, padded to two digits: QDate(2026, 3,
    // 2) becomes 2026-03-02. setCommissionRate sends 0.25 as the fraction it was given, not as 25.
    expectWire({
        {"facilities flat", OWNER_CALL(getFacilitiesFlat()), "GET", "/api/owner/facilities", {}, ow::kNoBody, QJsonArray()},
        {"facilities of a type", OWNER_CALL(getFacilities("at-1")), "GET", "/api/owner/facilities/at-1", {}, ow::kNoBody,
         QJsonArray()},
        {"create facility", [facility](OwnerService& s) { return clientsvc::drop(s.createFacility(facility)); }, "POST",
         "/api/owner/facilities", {}, facility},
        {"update facility", OWNER_CALL(updateFacility("f-1", ow::obj({{"requires_booking", true}}))), "PUT", "/api/owner/facilities/f-1",
         {}, ow::obj({{"requires_booking", true}})},
        {"delete facility", OWNER_CALL(deleteFacility("f-1")), "DELETE", "/api/owner/facilities/f-1", {}, ow::kNoBody},
        {"availability", OWNER_CALL(getFacilityAvailability("f-1")), "GET", "/api/owner/facilities/f-1/availability", {},
         ow::kNoBody, QJsonArray()},
        {"set availability", [slots](OwnerService& s) { return clientsvc::drop(s.setFacilityAvailability("f-1", slots)); }, "POST",
         "/api/owner/facilities/f-1/availability", {}, slots},
        {"inside now", OWNER_CALL(getFacilityInside("f-1")), "GET", "/api/owner/facilities/f-1/inside", {}, ow::kNoBody, QJsonArray()},
        {"activity types", OWNER_CALL(getActivityTypes()), "GET", "/api/owner/activity-types", {}, ow::kNoBody, QJsonArray()},
        {"create type", OWNER_CALL(createActivityType(ow::obj({{"name", "Piscina"}}))), "POST", "/api/owner/activity-types", {},
         ow::obj({{"name", "Piscina"}})},
        {"delete type", OWNER_CALL(deleteActivityType("at-1")), "DELETE", "/api/owner/activity-types/at-1", {}, ow::kNoBody},
        {"shifts of a range", OWNER_CALL(getShiftsBundle("2026-03-01", "2026-03-07")), "GET", "/api/owner/shifts",
         {{"from", "2026-03-01"}, {"to", "2026-03-07"}}, ow::kNoBody},
        {"pending requests", OWNER_CALL(getShiftRequests()), "GET", "/api/owner/shifts/requests", {{"status", "pending"}}, ow::kNoBody},
        {"create shift ending past midnight", [shift](OwnerService& s) { return clientsvc::drop(s.createShift(shift)); }, "POST",
         "/api/owner/shifts", {}, shift},
        {"resize: this shift", OWNER_CALL(updateShift("sh-1", ow::obj({{"end_time", "14:00"}}))), "PUT", "/api/owner/shifts/sh-1",
         {{"scope", "this"}}, ow::obj({{"end_time", "14:00"}}), QJsonObject(), "/api/owner/shifts/sh-1?scope=this"},
        {"move the rest of the series", OWNER_CALL(updateShift("sh-1", ow::obj({{"date", "2026-03-03"}}), "future")), "PUT",
         "/api/owner/shifts/sh-1", {{"scope", "future"}}, ow::obj({{"date", "2026-03-03"}})},
        {"cancel: this shift", OWNER_CALL(cancelShift("sh-1")), "DELETE", "/api/owner/shifts/sh-1", {{"scope", "this"}}, ow::kNoBody,
         QJsonObject(), "/api/owner/shifts/sh-1?scope=this"},
        {"copy week", OWNER_CALL(copyShiftWeek(QDate(2026, 3, 2), QDate(2026, 3, 9))), "POST", "/api/owner/shifts/copy-week", {},
         ow::obj({{"source_week_start", "2026-03-02"}, {"target_week_start", "2026-03-09"}})},
        {"decide with an empty note", OWNER_CALL(decideShiftRequest("rq-1", true, QString())), "POST",
         "/api/owner/shifts/requests/rq-1/decide", {}, ow::obj({{"approve", true}})},
        {"decide with a note", OWNER_CALL(decideShiftRequest("rq-1", false, QStringLiteral("Siamo scoperti"))), "POST",
         "/api/owner/shifts/requests/rq-1/decide", {}, ow::obj({{"approve", false}, {"note", "Siamo scoperti"}})},
        {"shift permission", OWNER_CALL(setShiftPermission("u-3", true)), "POST", "/api/owner/shifts/permissions", {},
         ow::obj({{"member_id", "u-3"}, {"can_manage_shifts", true}}), "ignored"},
        {"approved trainers", OWNER_CALL(getApprovedTrainers()), "GET", "/api/owner/approved-trainers", {}, ow::kNoBody, QJsonArray()},
        {"pending trainers", OWNER_CALL(getPendingTrainers()), "GET", "/api/owner/pending-trainers", {}, ow::kNoBody, QJsonArray()},
        {"approve: no body", OWNER_CALL(approveTrainer("t-1")), "POST", "/api/owner/approve-trainer/t-1", {}, ow::kNoBody, "ignored"},
        {"reject: no body", OWNER_CALL(rejectTrainer("t-1")), "POST", "/api/owner/reject-trainer/t-1", {}, ow::kNoBody, "ignored"},
        {"commissions", OWNER_CALL(getCommissions("month")), "GET", "/api/owner/commissions", {{"period", "month"}}, ow::kNoBody,
         QJsonArray(), "/api/owner/commissions?period=month"},
        {"commission rate", OWNER_CALL(setCommissionRate("t-1", 0.25)), "PUT", "/api/owner/trainers/t-1/commission", {},
         ow::obj({{"commission_rate", 0.25}})},
        {"invite without label", OWNER_CALL(createTrainerInvite(QString(), "trainer")), "POST", "/api/owner/trainer-invites", {},
         ow::obj({{"role", "trainer"}})},
        {"invite with label", OWNER_CALL(createTrainerInvite(QStringLiteral("Sala corsi"), "nutritionist")), "POST",
         "/api/owner/trainer-invites", {}, ow::obj({{"label", "Sala corsi"}, {"role", "nutritionist"}})},
        {"new staff account", OWNER_CALL(inviteStaff(ow::obj({{"name", "Anna Greco"}, {"role", "reception"}}))), "POST",
         "/api/owner/invite-staff", {}, ow::obj({{"name", "Anna Greco"}, {"role", "reception"}})},
        {"family team", OWNER_CALL(getFamilyTeam()), "GET", "/api/owner/team/family", {}, ow::kNoBody, QJsonArray()},
        {"trainer in no gym", OWNER_CALL(setTrainerGyms("t-1", QStringList())), "PUT", "/api/owner/trainers/t-1/gyms", {},
         ow::obj({{"gym_ids", QJsonArray()}})},
    });
}

// Saving and resetting a waiver share method and path, so the key in the body, text or reset,
// decides which one happens. updateKioskDevice trims the name and sends both keys in either case:
// without a facility, facility_id is an empty string, neither null nor left out.
TEST_F(OwnerServiceTest, DeskKioskAndEmailCallsSendWhatTheBackendExpects) {
    // price is text inside options while the flags are booleans; saveDayPassConfig converts
    // nothing, so the types arrive as the caller chose them.
    const QJsonObject dayPass{{"options", QJsonArray{ow::obj({{"name", "Ingresso singolo"}, {"price", "10"}})}},
                              {"iva_auto", true}, {"legal_ack", true}};
    // A map without a password gives updateSmtpSettings a body without one, neither empty nor
    // null. tesseramentoExportCsv sends its arguments as eps_code and filter; both are given as
    // text, so swapping them would still compile and fail here.
    expectWire({
        {"waiver templates", OWNER_CALL(getWaiverTemplates()), "GET", "/api/owner/waiver-templates", {}, ow::kNoBody},
        {"save waiver", OWNER_CALL(saveWaiverTemplate("liberatoria", "Il sottoscritto…")), "PUT",
         "/api/owner/waiver-templates/liberatoria", {}, ow::obj({{"text", "Il sottoscritto…"}})},
        {"reset waiver: same path", OWNER_CALL(resetWaiverTemplate("liberatoria")), "PUT", "/api/owner/waiver-templates/liberatoria",
         {}, ow::obj({{"reset", true}})},
        {"day pass", [dayPass](OwnerService& s) { return clientsvc::drop(s.saveDayPassConfig(dayPass)); }, "PUT",
         "/api/owner/day-pass/config", {}, dayPass},
        {"gate time", OWNER_CALL(updateShowerSettings(ow::obj({{"turnstile_gate_seconds", 6}}))), "PUT", "/api/owner/shower-settings",
         {}, ow::obj({{"turnstile_gate_seconds", 6}}), "ignored"},
        {"new device key: no body", OWNER_CALL(generateDeviceKey()), "POST", "/api/owner/generate-device-key", {}, ow::kNoBody},
        {"kiosks", OWNER_CALL(listKioskDevices()), "GET", "/api/kiosk/devices", {}, ow::kNoBody},
        {"kiosk without facility", OWNER_CALL(updateKioskDevice("k-1", std::nullopt, "  Ingresso nord ")), "PATCH",
         "/api/kiosk/devices/k-1", {}, ow::obj({{"name", "Ingresso nord"}, {"facility_id", ""}}), "ignored"},
        {"kiosk of a facility", OWNER_CALL(updateKioskDevice("k-1", QStringLiteral("f-2"), "Piscina")), "PATCH",
         "/api/kiosk/devices/k-1", {}, ow::obj({{"name", "Piscina"}, {"facility_id", "f-2"}})},
        {"remove kiosk", OWNER_CALL(deleteKioskDevice("k-1")), "DELETE", "/api/kiosk/devices/k-1", {}, ow::kNoBody},
        {"pair code: no body", OWNER_CALL(mintKioskPairCode()), "POST", "/api/kiosk/pair-code", {}, ow::kNoBody},
        {"smtp", OWNER_CALL(getSmtpSettings()), "GET", "/api/owner/smtp-settings", {}, ow::kNoBody},
        {"smtp without a new password",
         OWNER_CALL(updateSmtpSettings(ow::obj({{"smtp_host", "smtp.example.com"}, {"smtp_port", 587}}))), "PUT",
         "/api/owner/smtp-settings", {}, ow::obj({{"smtp_host", "smtp.example.com"}, {"smtp_port", 587}})},
        {"smtp test: no body", OWNER_CALL(testSmtpSettings()), "POST", "/api/owner/smtp-settings/test", {}, ow::kNoBody},
        {"oauth authorize", OWNER_CALL(getSmtpOAuthAuthorizeUrl("microsoft")), "GET", "/api/owner/smtp-oauth/microsoft/authorize",
         {}, ow::kNoBody},
        {"oauth disconnect", OWNER_CALL(disconnectSmtpOAuth()), "DELETE", "/api/owner/smtp-oauth", {}, ow::kNoBody, "ignored"},
        {"card export", OWNER_CALL(tesseramentoExportCsv("CSEN", "incomplete")), "GET", "/api/owner/tesseramento/export-csv",
         {{"eps_code", "CSEN"}, {"filter", "incomplete"}}, ow::kNoBody},
    });
}

// Two static helpers whose results go into request maps, as shiftTimeText does in the shift row
// above; no request is made here. automationTriggerConfig picks the key from the trigger type.
TEST_F(OwnerServiceTest, BuilderHelpersWriteTriggerThresholdsAndShiftTimes) {
    // For an upcoming appointment the number counts hours, so 24 is one day ahead.
    EXPECT_EQ(OwnerService::automationTriggerConfig(QStringLiteral("upcoming_appointment"), 24),
              ow::obj({{"hours_before", 24}}));
    // The same 24 under this trigger is a number of days. It carries no unit of its own, so a
    // wrong key would turn one day into twenty-four.
    EXPECT_EQ(OwnerService::automationTriggerConfig(QStringLiteral("inactive_client"), 24), ow::obj({{"days_threshold", 24}}));
    // Without a number the result is an empty object, not a key holding null or zero.
    EXPECT_EQ(OwnerService::automationTriggerConfig(QStringLiteral("upcoming_appointment"), std::nullopt), QJsonObject());

    // Minutes count from midnight and wrap around a day of 1440. 390 is 6 * 60 + 30; 1440 gives
    // 00:00 and not 24:00; 2879 - 1440 = 1439 is the last minute of the day. A time before
    // midnight is negative: -30 + 1440 = 1410, which is 23:30. In C++ -30 % 1440 is -30, so the
    // plain remainder would not do for that row.
    const struct {
        int minute;
        const char* text;
    } times[] = {{0, "00:00"}, {390, "06:30"}, {1439, "23:59"}, {1440, "00:00"}, {1530, "01:30"}, {2879, "23:59"}, {-30, "23:30"}};
    // The minute is streamed because 00:00 and 23:59 each occur twice in the table, and the
    // compared texts alone would not tell which row failed.
    for (const auto& t : times) EXPECT_EQ(OwnerService::shiftTimeText(t.minute), QLatin1String(t.text)) << t.minute;
}

#undef OWNER_CALL
