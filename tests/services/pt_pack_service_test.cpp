// What the server receives for each PtPackService call, and the deleted pack's status.
#include "services/pt_pack_service.h"
#include "services/role_service_fixture.h"

#include "core/json.h"

#include <QJsonArray>

namespace pt_pack_service_test {

using clientsvc::wire::kNoBody;
using clientsvc::wire::kNoItems;
using clientsvc::wire::kNull;
using clientsvc::wire::obj;
using testsupport::run;

// Fixture for the pack service. The tests compare each call with the request it should produce, or
// feed it a chosen reply and look at the result, using the service object that the base fixture
// provides as role.
class PtPackServiceTest : public clientsvc::RoleServiceTest<PtPackService> {
protected:
    PtPackServiceTest() : RoleServiceTest() {}
};
// Turns a call into a function taking the service, so that a table row can name a call without
// making it. Passing the result through drop lets calls with different result types share one
// table. Commas in the arguments are fine because they sit inside the call's own parentheses.
#define PACK_CALL(expr) [](PtPackService& s) { return clientsvc::drop(s.expr); }

TEST_F(PtPackServiceTest, ClientTrainerAndDeskCallsSendWhatTheBackendExpects) {
    // A row gives a label, the call, then the method, path, query and body expected on the wire.
    // An empty object and no body are different expectations: a request without a trainer still
    // posts {}, while declining posts nothing. In a sale, a missing amount or trainer leaves its
    // key out and is not sent as null.
    expectWire({
        {"catalogue", PACK_CALL(catalogue()), "GET", "/api/client/pt-packs/catalogue", {}, kNoBody, kNoItems},
        {"own packs", PACK_CALL(myPacks()), "GET", "/api/client/pt-packs", {}, kNoBody, kNoItems},
        {"coverage", PACK_CALL(coverageFor("t-1")), "GET", "/api/client/pt-packs/coverage", {{"trainer_id", "t-1"}}, kNoBody},
        {"request without trainer: {}", PACK_CALL(requestPack("pk-1")), "POST", "/api/client/pt-packs/pk-1/request", {},
         QJsonObject()},
        {"request with trainer", PACK_CALL(requestPack("pk-1", QStringLiteral("t-1"))), "POST",
         "/api/client/pt-packs/pk-1/request", {}, obj({{"trainer_id", "t-1"}})},
        {"cancel request", PACK_CALL(cancelRequest("rq-1")), "DELETE", "/api/client/pt-packs/requests/rq-1", {}, kNoBody,
         kNull},
        {"trainer plans", PACK_CALL(trainerPlansForClient("t-1")), "GET", "/api/client/trainers/t-1/plans", {}, kNoBody},
        {"trainer's packs", PACK_CALL(trainerPacks()), "GET", "/api/trainer/pt-packs", {}, kNoBody},
        {"desk catalogue", PACK_CALL(deskCatalogue()), "GET", "/api/staff/pt-packs", {}, kNoBody, kNoItems},
        {"pending requests", PACK_CALL(pendingRequests()), "GET", "/api/staff/pt-packs/requests", {}, kNoBody, kNoItems},
        {"decline: no body", PACK_CALL(declineRequest("rq-1")), "POST", "/api/staff/pt-packs/requests/rq-1/decline", {},
         kNoBody, kNull},
        {"client's packs", PACK_CALL(clientPacksOf("m-9")), "GET", "/api/staff/clients/m-9/pt-packs", {}, kNoBody, kNoItems},
        {"sell, neither amount nor trainer", PACK_CALL(sellPack("pk-1", std::nullopt, "m-9", "cash", std::nullopt)), "POST",
         "/api/staff/pt-packs/pk-1/sell", {}, obj({{"client_id", "m-9"}, {"method", "cash"}})},
        {"sell, both", PACK_CALL(sellPack("pk-1", 240.0, "m-9", "pos", QStringLiteral("t-1"))), "POST",
         "/api/staff/pt-packs/pk-1/sell", {},
         obj({{"client_id", "m-9"}, {"method", "pos"}, {"trainer_id", "t-1"}, {"amount", 240.0}})},
    });
}

TEST_F(PtPackServiceTest, OwnerCallsSendWhatTheBackendExpects) {
    // Creating and updating treat missing values differently. A new pack sends null for a missing
    // description, validity or trainer list, and an empty list also becomes null. An update leaves
    // missing validity and trainers out, so clearing needs its own flag: the second argument sends
    // clear_trainers, the last one sends validity_days as null. Price and sessions also swap
    // places between the two calls, and both are numbers, so a mix-up would compile.
    expectWire({
        {"packs, inactive too", PACK_CALL(ownerPacks()), "GET", "/api/owner/pt-packs", {{"include_inactive", "true"}},
         kNoBody, kNoItems},
        {"create for every trainer", PACK_CALL(createPack(std::nullopt, "10 lezioni", 10, {}, std::nullopt, 350.0)), "POST",
         "/api/owner/pt-packs", {},
         obj({{"name", "10 lezioni"}, {"sessions", 10}, {"price", 350.0}, {"description", kNull}, {"validity_days", kNull},
              {"trainer_ids", kNull}, {"is_active", true}})},
        {"create for two trainers", PACK_CALL(createPack(QStringLiteral("Estate"), "5 lezioni", 5, {"t-1", "t-2"}, 60, 190.0)),
         "POST", "/api/owner/pt-packs", {},
         obj({{"name", "5 lezioni"}, {"sessions", 5}, {"price", 190.0}, {"description", "Estate"}, {"validity_days", 60},
              {"trainer_ids", QJsonArray{"t-1", "t-2"}}, {"is_active", true}})},
        {"update, trainers untouched", PACK_CALL(updatePack("pk-1", false, "", true, "10 lezioni", 350.0, 10, std::nullopt, std::nullopt)),
         "PATCH", "/api/owner/pt-packs/pk-1", {},
         obj({{"name", "10 lezioni"}, {"sessions", 10}, {"price", 350.0}, {"description", ""}, {"is_active", true}})},
        {"update, every trainer again", PACK_CALL(updatePack("pk-1", true, "Promo", false, "10 lezioni", 300.0, 10, std::nullopt, 90)),
         "PATCH", "/api/owner/pt-packs/pk-1", {},
         obj({{"name", "10 lezioni"}, {"sessions", 10}, {"price", 300.0}, {"description", "Promo"}, {"validity_days", 90},
              {"clear_trainers", true}, {"is_active", false}})},
        {"update, some trainers", PACK_CALL(updatePack("pk-1", false, "", true, "P", 1.0, 1, QStringList{"t-3"}, std::nullopt)),
         "PATCH", "/api/owner/pt-packs/pk-1", {},
         obj({{"name", "P"}, {"sessions", 1}, {"price", 1.0}, {"description", ""}, {"trainer_ids", QJsonArray{"t-3"}},
              {"is_active", true}})},
        {"update, expiry cleared", PACK_CALL(updatePack("pk-1", false, "", true, "P", 1.0, 1, std::nullopt, std::nullopt, true)),
         "PATCH", "/api/owner/pt-packs/pk-1", {},
         obj({{"name", "P"}, {"sessions", 1}, {"price", 1.0}, {"description", ""}, {"validity_days", kNull}, {"is_active", true}})},
        {"delete", PACK_CALL(deletePack("pk-1")), "DELETE", "/api/owner/pt-packs/pk-1", {}, kNoBody},
        {"trainer rate cleared", PACK_CALL(setTrainerSessionRate("t-1", std::nullopt)), "PATCH",
         "/api/owner/trainers/t-1/session-rate", {}, obj({{"session_rate", kNull}})},
        {"trainer rate", PACK_CALL(setTrainerSessionRate("t-1", 45.0)), "PATCH", "/api/owner/trainers/t-1/session-rate", {},
         obj({{"session_rate", 45.0}})},
    });
}

// The delete call reports what became of the pack. A status in the reply is passed on, so
// "deactivated" comes back as it is; a missing or null status reads as "deleted".
TEST_F(PtPackServiceTest, DeletedPackStatusReadsTheReply) {
    struct Case {
        QJsonValue reply;
        std::optional<QString> status;  // none: the call fails
    };
    // The last row separates a reply that lacks the status from one of the wrong shape: an empty
    // object is accepted, an empty array is an error.
    const std::vector<Case> cases{
        {obj({{"status", "deactivated"}}), QStringLiteral("deactivated")},
        {QJsonObject(), QStringLiteral("deleted")},
        {obj({{"status", kNull}}), QStringLiteral("deleted")},
        {QJsonArray(), std::nullopt},
    };
    for (const Case& c : cases) {
        // Names the reply in a failure message, since the rows run through the same lines.
        SCOPED_TRACE(clientsvc::compact(c.reply).toStdString());
        // Has to come before the call, which gets this reply as its answer.
        answerAll(c.reply);
        if (c.status) {
            EXPECT_EQ(run(role->deletePack("pk-1")), *c.status);
        } else {
            // The error is raised while the task runs, so the expectation has to enclose run and
            // not just the call.
            EXPECT_THROW(run(role->deletePack("pk-1")), json::JsonTypeError);
        }
    }
    // A list element that is not an object fails the list.
    answerAll(QJsonArray{obj({{"id", "pk-1"}}), "pk-2"});
    // The valid first element does not save the list: the string "pk-2" makes the whole call throw
    // instead of being skipped.
    EXPECT_THROW(run(role->catalogue()), json::JsonTypeError);
}

#undef PACK_CALL

}  // namespace pt_pack_service_test
