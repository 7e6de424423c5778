// What the server receives for each NutritionistService call, the two-step
// profile update and the account refusal text.
#include "services/nutritionist_service.h"
#include "services/role_service_fixture.h"

#include "core/http_types.h"
#include "utils/api_error_text.h"

#include <QJsonArray>

namespace nutritionist_service_test {

using clientsvc::wire::kNoBody;
using clientsvc::wire::kNoItems;
using clientsvc::wire::kNull;
using clientsvc::wire::obj;
using testsupport::run;

// Each test reaches the service through role and the scripted server through backend, both
// inherited from RoleServiceTest, so this class adds no state of its own.
class NutritionistServiceTest : public clientsvc::RoleServiceTest<NutritionistService> {
protected:
    NutritionistServiceTest() : RoleServiceTest(QStringLiteral("demo.nutri")) {}
};
// Wraps one service call in a capture-free lambda, so that a table row can hold the call and run
// it later on the service it is given. Passing the result through clientsvc::drop lets calls with
// different result types share one column. Commas between the call's arguments do not split the
// macro argument, because they stand inside the call's own parentheses.
#define NUTRI_CALL(expr) [](NutritionistService& s) { return clientsvc::drop(s.expr); }

// Optional values leave the client in two ways, and the rows fix which one applies. A booking
// without notes and an account update without a new password leave the key out of the body, while
// completing an appointment without notes and clearing the rate send the key with null.
TEST_F(NutritionistServiceTest, PracticeCallsSendWhatTheBackendExpects) {
    // Columns run: label, call, HTTP method, path, query, body, then optional ones. Booking
    // arguments are positional and do not follow the body's order: in the first booking row 45
    // arrives as duration, "controllo" as session_type and the last argument, "09:30", as
    // start_time. The note id picks the request: without one saveNote sends POST to
    // /api/trainer/notes, with nn-1 it sends PUT to /api/trainer/notes/nn-1.
    expectWire({
        {"bundle", NUTRI_CALL(getNutritionistData()), "GET", "/api/nutritionist/data", {}, kNoBody},
        {"appointments", NUTRI_CALL(getAppointments()), "GET", "/api/nutritionist/appointments", {}, kNoBody, kNoItems},
        {"booking without notes", NUTRI_CALL(bookAppointment("c-1", "2026-03-12", 45, std::nullopt, "controllo", "09:30")),
         "POST", "/api/nutritionist/book-appointment", {},
         obj({{"client_id", "c-1"}, {"date", "2026-03-12"}, {"start_time", "09:30"}, {"duration", 45},
              {"session_type", "controllo"}})},
        {"booking with notes", NUTRI_CALL(bookAppointment("c-1", "2026-03-12", 60, QStringLiteral("Porta gli esami"),
                                                          "prima_visita", "17:00")),
         "POST", "/api/nutritionist/book-appointment", {},
         obj({{"client_id", "c-1"}, {"date", "2026-03-12"}, {"start_time", "17:00"}, {"duration", 60},
              {"session_type", "prima_visita"}, {"notes", "Porta gli esami"}})},
        {"complete: notes null", NUTRI_CALL(completeAppointment("na-2")), "POST",
         "/api/nutritionist/appointments/na-2/complete", {}, obj({{"notes", kNull}})},
        {"availability", NUTRI_CALL(getAvailability()), "GET", "/api/nutritionist/availability", {}, kNoBody, kNoItems},
        {"availability saved", NUTRI_CALL(setAvailability({obj({{"day_of_week", 0}, {"start_time", "09:00"}, {"end_time", "13:00"}})})),
         "POST", "/api/nutritionist/availability", {},
         obj({{"availability", QJsonArray{obj({{"day_of_week", 0}, {"start_time", "09:00"}, {"end_time", "13:00"}})}}})},
        {"rate", NUTRI_CALL(getSessionRate()), "GET", "/api/nutritionist/session-rate", {}, kNoBody},
        {"rate set", NUTRI_CALL(setSessionRate(65.5)), "POST", "/api/nutritionist/session-rate", {},
         obj({{"session_rate", 65.5}})},
        {"rate cleared", NUTRI_CALL(setSessionRate(std::nullopt)), "POST", "/api/nutritionist/session-rate", {},
         obj({{"session_rate", kNull}})},
        {"notes, shared with trainers", NUTRI_CALL(getNotes()), "GET", "/api/trainer/notes", {}, kNoBody, kNoItems},
        {"new note", NUTRI_CALL(saveNote("Testo", std::nullopt, "Untitled")), "POST", "/api/trainer/notes", {},
         obj({{"title", "Untitled"}, {"content", "Testo"}})},
        {"existing note", NUTRI_CALL(saveNote("Testo", QStringLiteral("nn-1"), "Menu")), "PUT", "/api/trainer/notes/nn-1",
         {}, obj({{"title", "Menu"}, {"content", "Testo"}})},
        {"change requests", NUTRI_CALL(listDataChangeRequests()), "GET", "/api/nutritionist/data-change-requests",
         {{"status", "pending"}}, kNoBody, kNoItems},
        {"respond", NUTRI_CALL(respondToDataChangeRequest("cr-1", "approved")), "POST",
         "/api/nutritionist/data-change-requests/cr-1/respond", {}, obj({{"decision", "approved"}})},
        {"account, no new password", NUTRI_CALL(updateAccount("old", "f@example.com", std::nullopt)), "PUT",
         "/api/trainer/account", {}, obj({{"email", "f@example.com"}, {"current_password", "old"}})},
        {"account, new password", NUTRI_CALL(updateAccount("old", "f@example.com", QStringLiteral("new"))), "PUT",
         "/api/trainer/account", {}, obj({{"email", "f@example.com"}, {"password", "new"}, {"current_password", "old"}})},
        {"verification mail", NUTRI_CALL(resendEmailVerification()), "POST", "/api/auth/resend-verification", {}, kNoBody},
    });
}

// assignDiet and addBodyComposition take numbers whose meaning depends on position alone, so the
// rows use distinct values that expose a swap. assignDiet(1850, 210, "c-1", 60, 120) must arrive
// as calories 1850, carbs 210, fat 60 and protein 120. In the full body composition row 24.5,
// 15.3, 47.1 and 62.4 must arrive as body_fat_pct, fat_mass, lean_mass and weight; absent
// measurements leave their keys out.
TEST_F(NutritionistServiceTest, ClientCallsSendWhatTheBackendExpects) {
    // The record row has an eighth column because its id contains a space, which has to travel as
    // c%201; the seventh is filled in to reach it. The cleared day sends an empty meals array and
    // keeps the key.
    expectWire({
        {"record", NUTRI_CALL(getClientDetail("c 1")), "GET", "/api/nutritionist/client/c 1", {}, kNoBody, QJsonObject(),
         "/api/nutritionist/client/c%201"},
        {"week plan", NUTRI_CALL(getClientWeeklyMealPlan("c-1")), "GET", "/api/nutritionist/client/c-1/weekly-meal-plan", {},
         kNoBody},
        {"day cleared", NUTRI_CALL(setClientWeeklyMealPlan("c-1", 3, QJsonArray())), "POST",
         "/api/nutritionist/client/c-1/weekly-meal-plan", {},
         obj({{"client_id", "c-1"}, {"day_of_week", 3}, {"meals", QJsonArray()}})},
        {"targets", NUTRI_CALL(assignDiet(1850, 210, "c-1", 60, 120)), "POST", "/api/nutritionist/assign_diet", {},
         obj({{"client_id", "c-1"}, {"calories", 1850}, {"protein", 120}, {"carbs", 210}, {"fat", 60}})},
        {"consistency", NUTRI_CALL(getClientDietConsistency("c-1", "month")), "GET",
         "/api/nutritionist/client/c-1/diet-consistency", {{"period", "month"}}, kNoBody},
        {"weight", NUTRI_CALL(getClientWeightHistory("c-1", "3months")), "GET", "/api/nutritionist/client/c-1/weight-history",
         {{"period", "3months"}}, kNoBody},
        {"health data, object unchanged", NUTRI_CALL(updateHealthData(obj({{"client_id", "c-1"}, {"sleep_hours", 7}}))), "POST",
         "/api/nutritionist/client/health-data", {}, obj({{"client_id", "c-1"}, {"sleep_hours", 7}})},
        {"weight goal", NUTRI_CALL(setWeightGoal("c-1", 59.5)), "POST", "/api/nutritionist/client/weight-goal", {},
         obj({{"client_id", "c-1"}, {"weight_goal", 59.5}})},
        {"body composition, weight only", NUTRI_CALL(addBodyComposition(std::nullopt, "c-1", std::nullopt, std::nullopt, 62.4)),
         "POST", "/api/nutritionist/client/body-composition", {}, obj({{"client_id", "c-1"}, {"weight", 62.4}})},
        {"body composition, all", NUTRI_CALL(addBodyComposition(24.5, "c-1", 15.3, 47.1, 62.4)), "POST",
         "/api/nutritionist/client/body-composition", {},
         obj({{"client_id", "c-1"}, {"weight", 62.4}, {"body_fat_pct", 24.5}, {"fat_mass", 15.3}, {"lean_mass", 47.1}})},
    });
}

TEST_F(NutritionistServiceTest, ProfileSavesTheBioThenTheSpecialtiesAsOneText) {
    const QString bio = QStringLiteral("/api/profile/bio");
    const QString specialties = QStringLiteral("/api/profile/specialties");
    // Both endpoints need a reply up front, since updateProfile sends the second request within
    // the same call.
    backend.script("POST", bio, fake::Reply::json(QJsonObject()));
    backend.script("POST", specialties, fake::Reply::json(QJsonObject()));
    run(role->updateProfile(QStringLiteral("Nutrizionista sportiva"), QStringLiteral("Sport, Vegetariana")));
    const QList<fake::RecordedRequest> sent = backend.requests();
    // ASSERT rather than EXPECT, because at(0) and at(1) below need both entries to exist.
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent.at(0).path, bio);
    EXPECT_EQ(sent.at(0).json(), QJsonValue(obj({{"bio", "Nutrizionista sportiva"}})));
    EXPECT_EQ(sent.at(1).path, specialties);
    EXPECT_EQ(sent.at(1).json(), QJsonValue(obj({{"specialties", "Sport, Vegetariana"}})));

    // A refused bio sends nothing more.
    backend.clearRequests();
    // The success replies of the first half have to go, so that the 422 is what the next bio save
    // meets.
    backend.clearScripts();
    backend.script("POST", bio, fake::Reply::detail(422, QStringLiteral("Bio troppo lunga")));
    EXPECT_THROW(run(role->updateProfile(QStringLiteral("x"), QStringLiteral("y"))), http::HttpError);
    // The zero relies on the request log having been cleared above; the first, successful save
    // already sent one specialties request.
    EXPECT_EQ(backend.count("POST", specialties), 0);
}

TEST_F(NutritionistServiceTest, EachChangeRequestTellsItsPayloadsKeysInTheOrderTheReplyWroteThem) {
    // The decoded objects keep their keys sorted: the order comes from the
    // reply's own text, which this read keeps.
    backend.script("GET", "/api/nutritionist/data-change-requests",
                   fake::Reply::text(R"([{"id": "cr-1", "payload": {"weight": 71, "allergies": "noci", "height": 170}},
                                         {"id": "cr-2", "payload": {"goal": "massa", "activity": "alta"}}])",
                                     200, "application/json"));
    const QList<QJsonObject> requests = run(role->listDataChangeRequests());
    ASSERT_EQ(requests.size(), 2);
    // Sorted keys would read allergies, height, weight, so this order can come from the reply's
    // text alone.
    EXPECT_EQ(requests.at(0).value("payload_keys"), QJsonValue(QJsonArray{"weight", "allergies", "height"}));
    // The second element has keys of its own, which shows that each list is matched to the right
    // element; sorting would put activity first.
    EXPECT_EQ(requests.at(1).value("payload_keys"), QJsonValue(QJsonArray{"goal", "activity"}));
    // payload_keys stands beside the payload, which stays readable as an object.
    EXPECT_EQ(requests.at(0).value("payload").toObject().value("allergies"), QJsonValue("noci"));
}

TEST_F(NutritionistServiceTest, AccountRefusalsCarryTheServersText) {
    struct Case {
        const char* name;
        fake::Reply reply;
        bool plainError;  // a plain error with the detail text, else the HTTP error itself
        QString text;
    };
    // A detail that yields text becomes a plain error, and that includes a number: 42 turns into
    // "42". An empty or null detail, or a body that is no JSON object, gives no text to show, so
    // the HttpError itself reaches the caller. Rows with plainError false leave text empty because
    // it is not compared.
    const std::vector<Case> cases{
        {"detail text", fake::Reply::detail(400, QStringLiteral("Password attuale errata")), true,
         QStringLiteral("Password attuale errata")},
        {"detail number", fake::Reply::json(obj({{"detail", 42}}), 400), true, QStringLiteral("42")},
        {"empty detail", fake::Reply::json(obj({{"detail", ""}}), 400), false, {}},
        {"null detail", fake::Reply::json(obj({{"detail", kNull}}), 400), false, {}},
        {"no object", fake::Reply::text("Bad gateway", 502), false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this a reply scripted for an earlier row could answer the current one.
        backend.clearScripts();
        backend.script("PUT", "/api/trainer/account", c.reply);
        // Handlers are tried in order, so the HttpError one stands first: a std::runtime_error
        // handler before it would also take any HttpError derived from that type.
        try {
            run(role->updateAccount(QStringLiteral("old"), QStringLiteral("f@example.com"), std::nullopt));
            // Records the failure without throwing, so neither handler runs and the remaining rows
            // are still tried.
            ADD_FAILURE() << "the refusal must fail the call";
        } catch (const http::HttpError&) {
            EXPECT_FALSE(c.plainError);
        } catch (const std::runtime_error& e) {
            EXPECT_TRUE(c.plainError);
            EXPECT_EQ(apiErrorText(e), c.text);
        }
    }
}

TEST_F(NutritionistServiceTest, DemoPracticeHasClientsAndDietPlans) {
    // No reply is scripted in this test: it checks the data the fixture offers by default.
    const QJsonObject bundle = run(role->getNutritionistData());
    const QJsonArray clients = bundle.value("clients").toArray();
    // Also guards first() below, which must not be called on an empty array.
    ASSERT_GE(clients.size(), 4);
    const QString first = clients.first().toObject().value("id").toString();
    const QJsonObject plan = run(role->getClientWeeklyMealPlan(first)).value("plan").toObject();
    // One entry per day, keyed by the day number as text: the 2 given to the setter further down
    // is read back under "2".
    EXPECT_EQ(plan.size(), 7);
    EXPECT_FALSE(plan.value("0").toArray().isEmpty());

    // A cleared day reads back empty.
    run(role->setClientWeeklyMealPlan(first, 2, QJsonArray()));
    EXPECT_TRUE(run(role->getClientWeeklyMealPlan(first)).value("plan").toObject().value("2").toArray().isEmpty());
    EXPECT_FALSE(run(role->getAppointments()).isEmpty());
}

#undef NUTRI_CALL

}  // namespace nutritionist_service_test
