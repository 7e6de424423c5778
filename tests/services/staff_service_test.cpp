// What the server receives for each StaffService call, how replies of each
// shape are read, and the bodies the desk's forms build.
#include "services/staff_desk_forms.h"
#include "services/staff_service.h"
#include "services/role_service_fixture.h"

#include "core/http_types.h"
#include "core/json.h"

#include <QJsonArray>

namespace staff_service_test {

using clientsvc::wire::kNoBody;
using clientsvc::wire::kNoItems;
using clientsvc::wire::kNull;
using clientsvc::wire::obj;
using testsupport::run;

// Gives the wire tests below a StaffService in `role`, along with the inherited `expectWire` and
// `answerAll`. The only thing added to the shared role fixture is the constructor argument.
class StaffServiceTest : public clientsvc::RoleServiceTest<StaffService> {
protected:
    // Protected is enough because TEST_F derives a class from the fixture for each test, and
    // nothing else needs to build one.
    StaffServiceTest() : RoleServiceTest(QStringLiteral("demo.staff")) {}
};
// Wraps one service call in a lambda, so building a table sends nothing; the call runs when the
// lambda is handed a service. `expr` is pasted after `s.`, so it has to start with a member name.
// The lambda captures nothing: arguments must be literals, temporaries or names with static
// storage. Commas are fine as long as they sit inside the call's own parentheses.
#define STAFF_CALL(expr) [](StaffService& s) { return clientsvc::drop(s.expr); }

// Ids travel in different places: `getMember`, `kickClientFromGym` and the phone and registry
// updates put the id in the path, while reactivation, username and password reset put it in the
// body as `member_id`. `sendCredentials` names the same id `client_id`, and a username that was
// not given goes out as an explicit JSON null, not as a missing key.
TEST_F(StaffServiceTest, MemberCallsSendWhatTheBackendExpects) {
    // Columns: label, call, verb, path, query, body, then optionally the reply and the URL as
    // encoded. The encoded URL matters where the decoded form hides a mistake: id "a/b" must
    // travel as `a%2Fb`, or the slash would start a new path segment, yet both decode to the same
    // path. Likewise an unescaped "&" in "de luca & co" would end `q` after "de luca ". Removing a
    // client adds `cancel_subscription` only when the flag is true.
    expectWire({
        {"members", STAFF_CALL(getMembers()), "GET", "/api/staff/members", {}, kNoBody, kNoItems},
        {"one member, id with a slash", STAFF_CALL(getMember("a/b")), "GET", "/api/staff/member/a/b", {}, kNoBody, QJsonObject(),
         "/api/staff/member/a%2Fb"},
        {"former members, typed text stays in q", STAFF_CALL(searchFormerMembers("de luca & co")), "GET",
         "/api/staff/search-former-members", {{"q", "de luca & co"}}, kNoBody, kNoItems,
         "/api/staff/search-former-members?q=de%20luca%20%26%20co"},
        {"reactivate", STAFF_CALL(reactivateMember("m-9")), "POST", "/api/staff/reactivate-member", {}, obj({{"member_id", "m-9"}})},
        {"remove, subscription kept", STAFF_CALL(kickClientFromGym("m-9")), "POST", "/api/staff/kick-client/m-9", {}, kNoBody},
        {"remove, subscription cancelled", STAFF_CALL(kickClientFromGym("m-9", true)), "POST", "/api/staff/kick-client/m-9",
         {{"cancel_subscription", "true"}}, kNoBody},
        {"username", STAFF_CALL(changeMemberUsername("m-9", "giulia.r")), "POST", "/api/staff/change-member-username", {},
         obj({{"member_id", "m-9"}, {"new_username", "giulia.r"}})},
        {"reset password", STAFF_CALL(resetMemberPassword("m-9")), "POST", "/api/staff/reset-member-password", {},
         obj({{"member_id", "m-9"}})},
        {"credentials without a username",
         STAFF_CALL(sendCredentials("m-9", "whatsapp", QStringLiteral("Giulia"), QStringLiteral("Tmp-1"), std::nullopt)),
         "POST", "/api/staff/send-credentials", {},
         obj({{"client_id", "m-9"}, {"method", "whatsapp"}, {"username", kNull}, {"temporary_password", "Tmp-1"},
              {"name", "Giulia"}})},
        {"phone", STAFF_CALL(updateMemberPhone("m-9", "+39 333 1234567")), "PUT", "/api/staff/member/m-9/phone", {},
         obj({{"phone", "+39 333 1234567"}})},
        {"registry data, map unchanged", STAFF_CALL(updateClientAnagrafica("m-9", obj({{"city", "Milano"}, {"cap", "20144"}}))),
         "PATCH", "/api/staff/clients/m-9/anagrafica", {}, obj({{"city", "Milano"}, {"cap", "20144"}})},
        {"registration photo", STAFF_CALL(updateRegistrationPhoto("m-9", "data:image/png;base64,AA==")), "POST",
         "/api/staff/update-registration-photo", {}, obj({{"member_id", "m-9"}, {"photo_data", "data:image/png;base64,AA=="}})},
        {"gym info", STAFF_CALL(getGymInfo()), "GET", "/api/staff/gym-info", {}, kNoBody},
        {"trainers", STAFF_CALL(getTrainers()), "GET", "/api/staff/trainers", {}, kNoBody, kNoItems},
        {"trainer schedule", STAFF_CALL(getTrainerSchedule("t-2")), "GET", "/api/staff/trainer/t-2/schedule", {}, kNoBody},
        {"appointments today", STAFF_CALL(getAppointmentsToday()), "GET", "/api/staff/appointments/today", {}, kNoBody, kNoItems},
    });
}

// The limit has three distinct cases: no argument leaves the query off, 5 sends `limit=5`, and 0
// is sent as `limit=0`. Treating 0 as "not given" would turn the third request into the first.
TEST_F(StaffServiceTest, EntranceCallsSendWhatTheBackendExpects) {
    // The turnstile calls share this service but go to `/api/kiosk`, not `/api/staff`, and name
    // the device in the body as `device_id`. The day-pass map is posted key for key, so whoever
    // builds it decides which fields are present.
    expectWire({
        {"check-ins, no limit", STAFF_CALL(getCheckinsToday()), "GET", "/api/staff/checkins/today", {}, kNoBody, QJsonObject(),
         "/api/staff/checkins/today"},
        {"check-ins, limit 5", STAFF_CALL(getCheckinsToday(5)), "GET", "/api/staff/checkins/today", {{"limit", "5"}}, kNoBody},
        {"check-ins, limit 0 means all", STAFF_CALL(getCheckinsToday(0)), "GET", "/api/staff/checkins/today", {{"limit", "0"}},
         kNoBody},
        {"check in", STAFF_CALL(checkIn("m-9")), "POST", "/api/staff/checkin", {}, obj({{"member_id", "m-9"}})},
        {"turnstiles", STAFF_CALL(getTurnstiles()), "GET", "/api/kiosk/turnstiles", {}, kNoBody},
        {"open turnstile", STAFF_CALL(openTurnstile("kiosk-1")), "POST", "/api/kiosk/turnstiles/open", {},
         obj({{"device_id", "kiosk-1"}})},
        {"day passes today", STAFF_CALL(getDayPassesToday()), "GET", "/api/staff/day-pass/today", {}, kNoBody},
        {"day-pass offer", STAFF_CALL(getDayPassConfig()), "GET", "/api/staff/day-pass/config", {}, kNoBody},
        {"day pass, map unchanged", STAFF_CALL(createDayPass(obj({{"first_name", "Emma"}, {"option_id", "dp-1"}}))), "POST",
         "/api/staff/day-pass", {}, obj({{"first_name", "Emma"}, {"option_id", "dp-1"}})},
        {"earlier visitors", STAFF_CALL(searchDayVisitors("ric & co")), "GET", "/api/staff/day-pass/visitors",
         {{"q", "ric & co"}}, kNoBody, kNoItems},
    });
}

// Approving and rejecting take the certificate's own number, 42, as the last path segment, while
// upload, expiry and delete are addressed by member id. Mixing the two up would still give a
// well-formed URL.
TEST_F(StaffServiceTest, DocumentCallsSendWhatTheBackendExpects) {
    // Static because the lambdas made by STAFF_CALL capture nothing and could not name an ordinary
    // local. The same object is both the argument and the expected body, so a key added, dropped
    // or renamed on the way shows up as a difference.
    static const QJsonObject card = obj({{"eps_code", "CSEN"}, {"status", "Attiva"}});
    // Optional and empty data take different forms here. A certificate without expiry leaves
    // `expiration_date` out altogether instead of sending null, and the photo session posts an
    // empty object, which is not the same as the missing body expected for `approveCertificate`.
    expectWire({
        {"certificate without expiry: two keys", STAFF_CALL(uploadCertificate("m-9", "data:x", "certificato_medico.jpg")), "POST",
         "/api/staff/upload-certificate/m-9", {}, obj({{"file_data", "data:x"}, {"filename", "certificato_medico.jpg"}})},
        {"certificate with expiry",
         STAFF_CALL(uploadCertificate("m-9", "data:x", "c.pdf", QStringLiteral("2027-03-10"))), "POST",
         "/api/staff/upload-certificate/m-9", {},
         obj({{"file_data", "data:x"}, {"filename", "c.pdf"}, {"expiration_date", "2027-03-10"}})},
        {"approve 42, no body", STAFF_CALL(approveCertificate(42)), "POST", "/api/staff/approve-certificate/42", {}, kNoBody,
         kNull},
        {"reject", STAFF_CALL(rejectCertificate(42, "Illeggibile")), "POST", "/api/staff/reject-certificate/42", {},
         obj({{"reason", "Illeggibile"}}), kNull},
        {"expiry", STAFF_CALL(updateCertificateExpiry("m-9", "2027-01-31")), "PUT", "/api/staff/update-certificate/m-9", {},
         obj({{"expiration_date", "2027-01-31"}})},
        {"delete", STAFF_CALL(deleteCertificate("m-9")), "DELETE", "/api/staff/delete-certificate/m-9", {}, kNoBody, kNull},
        {"members with documents", STAFF_CALL(getMembersWithDocuments()), "GET", "/api/staff/members/documents", {}, kNoBody,
         kNoItems},
        {"waiver template", STAFF_CALL(getWaiverTemplate()), "GET", "/api/staff/waiver-template", {}, kNoBody},
        {"signed waiver", STAFF_CALL(getWaiver("w-3")), "GET", "/api/staff/waiver/w-3", {}, kNoBody},
        {"signing session", STAFF_CALL(createSigningSession("Giulia Rossi", "Dichiaro…")), "POST", "/api/staff/signing-session",
         {}, obj({{"client_name", "Giulia Rossi"}, {"waiver_text", "Dichiaro…"}})},
        {"signing poll", STAFF_CALL(pollSigningSession("s-1")), "GET", "/api/staff/signing-session/s-1/status", {}, kNoBody},
        {"photo session sends {}", STAFF_CALL(createPhotoSnapSession()), "POST", "/api/staff/photo-snap-session", {},
         QJsonObject()},
        {"photo poll", STAFF_CALL(pollPhotoSnapSession("p-1")), "GET", "/api/staff/photo-snap-session/p-1/status", {}, kNoBody},
        {"cards overview", STAFF_CALL(getMembersTesseramento()), "GET", "/api/staff/members/tesseramento", {}, kNoBody},
        {"new card", STAFF_CALL(emitTessera(card)), "POST", "/api/staff/tessera", {}, card},
        {"card change", STAFF_CALL(patchTessera("ts-4", card)), "PATCH", "/api/staff/tessera/ts-4", {}, card},
        {"sports body registry", STAFF_CALL(getEpsRegistry()), "GET", "/api/staff/eps-registry", {}, kNoBody},
    });
}

// The two plan lists send the very same request; they differ only in how they read the reply,
// which RepliesAreReadByTheirShape covers.
TEST_F(StaffServiceTest, SalesCallsSendWhatTheBackendExpects) {
    // Static for the capture-free lambda. The card reader row spells the expected metadata out by
    // hand, so it checks this helper too: "m-9" and "p-2" must come out as `client_id`, `plan_id`
    // and the type `subscription_change`.
    static const QJsonObject metadata = staff_forms::planChangePaymentMetadata("m-9", "p-2");
    // Idempotency keys come from the caller ("k-7", "k-8") and are passed on as they are, so a
    // caller can repeat a request under the same key. The amount stays a JSON number in the unit
    // given, 27.5 in and 27.5 out. The currency is not a parameter: the service adds it.
    expectWire({
        {"enrolment, map unchanged", STAFF_CALL(onboardClient(obj({{"first_name", "Luca"}}))), "POST",
         "/api/staff/onboard-client", {}, obj({{"first_name", "Luca"}})},
        {"plans", STAFF_CALL(getSubscriptionPlans()), "GET", "/api/staff/subscription-plans", {}, kNoBody, kNoItems},
        {"plans, lenient", STAFF_CALL(getGymSubscriptionPlans()), "GET", "/api/staff/subscription-plans", {}, kNoBody, kNoItems},
        {"buckets", STAFF_CALL(getSubscriptionBuckets()), "GET", "/api/staff/subscription-buckets", {}, kNoBody},
        {"subscribe", STAFF_CALL(subscribeClient("m-9", "p-1")), "POST", "/api/staff/subscribe-client", {},
         obj({{"client_id", "m-9"}, {"plan_id", "p-1"}})},
        {"preview change", STAFF_CALL(previewSubscriptionChange("m-9", "p-2")), "POST", "/api/staff/change-subscription/preview",
         {}, obj({{"client_id", "m-9"}, {"plan_id", "p-2"}})},
        {"change", STAFF_CALL(changeSubscription("m-9", "p-2", "pos", "k-7")), "POST", "/api/staff/change-subscription", {},
         obj({{"client_id", "m-9"}, {"plan_id", "p-2"}, {"payment_method", "pos"}, {"idempotency_key", "k-7"}})},
        {"card reader, always eur", STAFF_CALL(processTerminalPayment("Cambio piano: Mensile → Annuale", metadata, 27.5, "k-8")), "POST",
         "/api/terminal/process-custom-payment", {},
         obj({{"amount", 27.5}, {"description", "Cambio piano: Mensile → Annuale"}, {"currency", "eur"}, {"idempotency_key", "k-8"},
              {"metadata", obj({{"client_id", "m-9"}, {"plan_id", "p-2"}, {"type", "subscription_change"}})}})},
        {"card reader status", STAFF_CALL(getTerminalPaymentStatus("pi_1")), "GET", "/api/terminal/payment-status/pi_1", {},
         kNoBody},
        {"card reader, cancel", STAFF_CALL(cancelTerminalPayment("pi_1")), "POST", "/api/terminal/cancel-payment", {},
         obj({{"payment_intent_id", "pi_1"}})},
        {"card reader, test card", STAFF_CALL(simulateTerminalPayment()), "POST", "/api/terminal/simulate-payment", {}, kNoBody},
    });
}

// Empty text is not treated alike everywhere: an invite with an empty message and an absence with
// an empty message both drop the key, while rejecting a transfer without a note still sends `note`
// as "". The colleague's id is likewise left out when it is `std::nullopt`.
TEST_F(StaffServiceTest, InviteTransferAndShiftCallsSendWhatTheBackendExpects) {
    // The user search needs a reply with a `results` array, as it fails on a bare `{}`. An
    // ordinary local will do because it is used as a table value and not inside STAFF_CALL.
    const QJsonObject results = obj({{"results", kNoItems}});
    // `sendGymInvite` takes the message before the plan, and both are strings, so swapped
    // arguments would compile and only the expected bodies would tell. The `status=pending` filter
    // is set by the service, as the call has no argument for it.
    expectWire({
        {"users to invite, & stays in q", STAFF_CALL(searchUsersToInvite("rossi&bianchi")), "GET",
         "/api/staff/search-users-to-invite", {{"q", "rossi&bianchi"}}, kNoBody, results,
         "/api/staff/search-users-to-invite?q=rossi%26bianchi"},
        {"invite without message", STAFF_CALL(sendGymInvite("u-1", QStringLiteral(""), "p-1")), "POST", "/api/staff/gym-invite",
         {}, obj({{"invitee_id", "u-1"}, {"plan_id", "p-1"}})},
        {"invite with message", STAFF_CALL(sendGymInvite("u-1", QStringLiteral("Ti aspettiamo!"), "p-1")), "POST",
         "/api/staff/gym-invite", {}, obj({{"invitee_id", "u-1"}, {"plan_id", "p-1"}, {"message", "Ti aspettiamo!"}})},
        {"pending invites", STAFF_CALL(getOutgoingGymInvites()), "GET", "/api/staff/gym-invites", {{"status", "pending"}},
         kNoBody, obj({{"invites", kNoItems}})},
        {"cancel invite", STAFF_CALL(cancelGymInvite("i-1")), "POST", "/api/staff/gym-invite/i-1/cancel", {}, kNoBody, kNull},
        {"paperwork", STAFF_CALL(confirmGymInvitePaperwork("i-1")), "POST", "/api/staff/gym-invite/i-1/confirm-paperwork", {},
         kNoBody},
        {"transfers", STAFF_CALL(getPendingTransfers()), "GET", "/api/staff/pending-transfers", {}, kNoBody, kNoItems},
        {"approve transfer", STAFF_CALL(approveTransfer("t-1")), "POST", "/api/staff/approve-transfer/t-1", {}, kNoBody, kNull},
        {"reject transfer: empty note", STAFF_CALL(rejectTransfer("t-1")), "POST", "/api/staff/reject-transfer/t-1", {},
         obj({{"note", ""}}), kNull},
        {"own shifts", STAFF_CALL(getMyShifts("2026-03-10", "2026-03-16")), "GET", "/api/staff/my-shifts",
         {{"from", "2026-03-10"}, {"to", "2026-03-16"}}, kNoBody},
        {"absence, nothing else", STAFF_CALL(requestShiftChange("sh-1", "absence", "", std::nullopt)), "POST",
         "/api/staff/my-shifts/sh-1/request", {}, obj({{"kind", "absence"}})},
        {"swap with a colleague", STAFF_CALL(requestShiftChange("sh-1", "swap", "Visita medica", QStringLiteral("st-2"))), "POST",
         "/api/staff/my-shifts/sh-1/request", {},
         obj({{"kind", "swap"}, {"target_user_id", "st-2"}, {"message", "Visita medica"}})},
        {"withdraw", STAFF_CALL(withdrawShiftRequest("rq-1")), "DELETE", "/api/staff/my-shifts/requests/rq-1", {}, kNoBody,
         kNull},
    });
}

// Each `answerAll` sets the reply for the calls that follow until the next one replaces it, so the
// checks belong to the answer just above them and cannot be reordered freely.
TEST_F(StaffServiceTest, RepliesAreReadByTheirShape) {
    // Day passes: the entries, none when null; a reply that is not an object fails.
    answerAll(obj({{"entries", kNull}}));
    EXPECT_TRUE(run(role->getDayPassesToday()).isEmpty());
    answerAll(obj({{"entries", QJsonArray{obj({{"id", "dp-1"}})}}}));
    // One entry must give one item; without this the null case above would also pass for a reader
    // that returns an empty list whatever it gets.
    EXPECT_EQ(run(role->getDayPassesToday()).size(), 1);
    // The same entry as before, but without the object around it: the reader does not accept a
    // bare array as a shortcut.
    answerAll(QJsonArray{obj({{"id", "dp-1"}})});
    EXPECT_TRUE(clientsvc::failureOf<json::JsonTypeError>([&] { run(role->getDayPassesToday()); }));

    // One endpoint, two rules: an object gives the lenient read an empty list and fails the strict one.
    answerAll(obj({{"plans", kNoItems}}));
    EXPECT_TRUE(run(role->getGymSubscriptionPlans()).isEmpty());
    // Runs against the same reply as the lenient call above, so the failure can only come from the
    // reading rule and not from the request.
    EXPECT_TRUE(clientsvc::failureOf<json::JsonTypeError>([&] { run(role->getSubscriptionPlans()); }));

    // Invites and invitable users need their array: {} fails instead of giving an empty list.
    answerAll(QJsonObject());
    EXPECT_TRUE(clientsvc::failureOf<json::JsonTypeError>([&] { run(role->getOutgoingGymInvites()); }));
    EXPECT_TRUE(clientsvc::failureOf<json::JsonTypeError>([&] { run(role->searchUsersToInvite("x")); }));
    // These two expect a bare array, so an object is already the wrong type. The two calls above
    // do take an object and fail because `invites` or `results` is missing in it.
    EXPECT_TRUE(clientsvc::failureOf<json::JsonTypeError>([&] { run(role->getPendingTransfers()); }));
    EXPECT_TRUE(clientsvc::failureOf<json::JsonTypeError>([&] { run(role->getMembers()); }));

    // A list holding a non-object fails; a map result fails on a list.
    answerAll(QJsonArray{obj({{"id", "m-1"}}), 7});
    // The first element is valid and only the 7 is not: one bad element fails the whole call
    // instead of being skipped, so a short list is never passed off as complete.
    EXPECT_TRUE(clientsvc::failureOf<json::JsonTypeError>([&] { run(role->getMembersWithDocuments()); }));
    EXPECT_TRUE(clientsvc::failureOf<json::JsonTypeError>([&] { run(role->getCheckinsToday()); }));

    // "Nothing" results do not read the reply at all.
    answerAll(QJsonArray{1, 2});
    // An array of numbers would break the list and map readers above, so passing here shows that
    // the body is ignored.
    EXPECT_NO_THROW(run(role->approveCertificate(1)));
    EXPECT_NO_THROW(run(role->withdrawShiftRequest("rq-1")));
}

TEST_F(StaffServiceTest, FailedRequestsReachTheCallerUnchanged) {
    answerAll(obj({{"detail", "Membro non trovato"}}), 404);
    // Written as try/catch because the test needs the exception itself to look at its status code.
    try {
        run(role->checkIn("m-404"));
        // Reached only if the call returns normally; without it a swallowed 404 would let the test
        // pass. FAIL also leaves the test at once.
        FAIL() << "a 404 must fail the call";
    } catch (const http::HttpError& e) {
        EXPECT_EQ(e.statusCode(), 404);
    }
    // The 404 is still in force. This call ignores the body of a successful reply, but a failed
    // status must reach the caller all the same.
    EXPECT_TRUE(clientsvc::failureOf<http::HttpError>([&] { run(role->cancelGymInvite("i-1")); }));
}

// No `answerAll` here, so the replies come from the demo gym, which has to remember a check-in
// from one call to the next.
TEST_F(StaffServiceTest, DemoDeskChecksAMemberInOnce) {
    // The demo gym: a member not yet in today's list enters once.
    const QJsonObject before = run(role->getCheckinsToday());
    const QList<QJsonObject> members = run(role->getMembers());
    ASSERT_GE(members.size(), 10);
    QString absent;
    // There is no break, so the last absent member wins; which one does not matter. A member
    // without the `checked_in_today` key reads as false and counts as absent.
    for (const QJsonObject& m : members)
        if (!m.value("checked_in_today").toBool()) absent = m.value("id").toString();
    // Stops here if everyone has already entered, as the steps below would otherwise check in an
    // empty id.
    ASSERT_FALSE(absent.isEmpty());
    // Compared with a QJsonValue on purpose: a missing key is undefined and differs from false,
    // whereas `toBool()` would turn it into false and hide the gap.
    EXPECT_EQ(run(role->checkIn(absent)).value("already_checked_in"), QJsonValue(false));
    EXPECT_EQ(run(role->checkIn(absent)).value("already_checked_in"), QJsonValue(true));
    const QJsonObject after = run(role->getCheckinsToday());
    // Two check-ins were sent but the count may rise by one only: the repeat is answered, not
    // counted.
    EXPECT_EQ(after.value("count").toInt(), before.value("count").toInt() + 1);
    // `recent` has the newest entry first, so the member who just came in must lead the list.
    EXPECT_EQ(after.value("recent").toArray().first().toObject().value("member_id").toString(), absent);
}

// --- the desk's form bodies ----------------------------------------------------

TEST(StaffDeskForms, DayPassTrimsAndLeavesEmptyFieldsOut) {
    // The fields are filled as someone might type them, with stray blanks around name, phone and
    // document number.
    staff_forms::DayPassForm pass;
    pass.firstName = QStringLiteral("  Emma ");
    pass.lastName = QStringLiteral("Ricciardi");
    pass.phone = QStringLiteral(" +39 347 5512093 ");
    pass.dateOfBirth = QStringLiteral("1994-05-02");
    // Blanks only: trimming leaves nothing, so the expected body has no `email` key at all.
    pass.email = QStringLiteral("   ");
    pass.idDocumentNumber = QStringLiteral(" CA1234567 ");
    pass.optionId = QStringLiteral("dp-single");
    pass.optionName = QStringLiteral("Ingresso singolo");
    pass.paymentMethod = QStringLiteral("cash");
    pass.waiverText = QStringLiteral("Dichiaro…");
    // Compares the whole object, so an unexpected key fails as surely as a missing one; key order
    // plays no part. `document_data` was never set on the form, and the body then carries the
    // marker `signed_on_device`.
    EXPECT_EQ(pass.toJson(), obj({{"first_name", "Emma"},
                                  {"last_name", "Ricciardi"},
                                  {"phone", "+39 347 5512093"},
                                  {"date_of_birth", "1994-05-02"},
                                  {"id_document_number", "CA1234567"},
                                  {"option_id", "dp-single"},
                                  {"option_name", "Ingresso singolo"},
                                  {"payment_method", "cash"},
                                  {"waiver_text", "Dichiaro…"},
                                  {"document_data", "signed_on_device"}}));
    // A signature image set on the form replaces the marker under the same key.
    pass.documentData = QStringLiteral("data:image/png;base64,AA==");
    pass.existingUserId = QStringLiteral("u-7");
    const QJsonObject signedRemotely = pass.toJson();
    EXPECT_EQ(signedRemotely.value("document_data"), QJsonValue("data:image/png;base64,AA=="));
    EXPECT_EQ(signedRemotely.value("existing_user_id"), QJsonValue("u-7"));
}

TEST(StaffDeskForms, EnrolmentOfAnExistingUserSendsNoAccountFields) {
    // Username and email are filled in on purpose: with `existingUserId` set they must still stay
    // out of the body.
    staff_forms::EnrolmentForm form;
    form.firstName = QStringLiteral("Luca");
    form.lastName = QStringLiteral("Farina");
    form.phone = QStringLiteral("3331112222");
    form.username = QStringLiteral("luca.farina");
    form.email = QStringLiteral("luca@example.com");
    form.existingUserId = QStringLiteral("u-44");
    form.dateOfBirth = QStringLiteral("1990-01-01");
    form.planId = QStringLiteral("p-mensile");
    form.paymentMethod = QStringLiteral("pos");
    form.fiscalCode = QStringLiteral("FRNLCU90A01F205X");
    form.provinceOfBirth = QStringLiteral("MI");
    // Decides over the province: "MI" is set just above, yet `province_of_birth` must not be sent.
    form.bornInItaly = false;
    const QJsonObject body = form.toJson();
    EXPECT_EQ(body.value("existing_user_id"), QJsonValue("u-44"));
    EXPECT_FALSE(body.contains("username"));
    EXPECT_FALSE(body.contains("email"));
    EXPECT_FALSE(body.contains("offer_id"));
    EXPECT_FALSE(body.contains("province_of_birth"));
    // The form never picks a document, so this pins the default: a waiver, marked as signed on the
    // device.
    EXPECT_EQ(body.value("document_type"), QJsonValue("waiver"));
    EXPECT_EQ(body.value("document_data"), QJsonValue("signed_on_device"));
    EXPECT_EQ(body.value("fiscal_code"), QJsonValue("FRNLCU90A01F205X"));

    // An identity document instead of the tax code; a certificate instead of the waiver.
    form.existingUserId.reset();
    // The same form is changed, not rebuilt, so `fiscalCode` still holds its value. Its absence
    // from the next body shows that this switch decides, not an empty field.
    form.identityDocumentInsteadOfFiscalCode = true;
    form.idDocumentType = QStringLiteral("passport");
    form.idDocumentNumber = QStringLiteral(" YA0001234 ");
    form.document = staff_forms::EnrolmentForm::Document::medicalCertificate;
    form.certificateData = QStringLiteral("data:application/pdf;base64,JVBE");
    const QJsonObject other = form.toJson();
    // With the existing user id cleared, the username typed earlier comes back into the body.
    EXPECT_EQ(other.value("username"), QJsonValue("luca.farina"));
    EXPECT_FALSE(other.contains("fiscal_code"));
    EXPECT_EQ(other.value("id_document_number"), QJsonValue("YA0001234"));
    EXPECT_FALSE(other.contains("waiver_text"));
    // The certificate travels under the same `document_data` key as the waiver's signature, so the
    // chosen document decides which field fills it.
    EXPECT_EQ(other.value("document_data"), QJsonValue("data:application/pdf;base64,JVBE"));
}

TEST(StaffDeskForms, MembershipCardBodies) {
    staff_forms::MembershipCardForm card;
    card.epsCode = QStringLiteral("CSEN");
    card.userId = QStringLiteral("m-9");
    // Outranks the number set next: a card still to be issued is sent without `tessera_number` and
    // with the status "Da emettere".
    card.toBeIssued = true;
    card.tesseraNumber = QStringLiteral("CSEN-1");
    card.season = QStringLiteral(" 2025/2026 ");
    EXPECT_EQ(card.toJson(), obj({{"eps_code", "CSEN"}, {"user_id", "m-9"}, {"season", "2025/2026"}, {"status", "Da emettere"}}));

    // An existing card: no user id, its number and the status it has.
    staff_forms::MembershipCardForm existing;
    existing.epsCode = QStringLiteral("ASI");
    existing.tesseraNumber = QStringLiteral("ASI-77");
    // Kept as it is, so editing a suspended card does not quietly make it active again.
    existing.currentStatus = QStringLiteral("Sospesa");
    EXPECT_EQ(existing.toJson(), obj({{"eps_code", "ASI"}, {"tessera_number", "ASI-77"}, {"status", "Sospesa"}}));
    // With no known status and nothing to be issued, the body falls back to "Attiva".
    existing.currentStatus.clear();
    EXPECT_EQ(existing.toJson().value("status"), QJsonValue("Attiva"));
}

TEST(StaffDeskForms, PaymentTextsAndDataUrls) {
    // An empty current plan name becomes "-", so the arrow in the text never stands without a left
    // side.
    EXPECT_EQ(staff_forms::planChangePaymentDescription({}, QStringLiteral("Annuale")),
              QStringLiteral("Cambio piano: - → Annuale"));
    EXPECT_EQ(staff_forms::planChangePaymentDescription(QStringLiteral("Mensile"), QStringLiteral("Annuale")),
              QStringLiteral("Cambio piano: Mensile → Annuale"));
    // The length is passed so that exactly the 10 written bytes count. Ten bytes are three groups
    // of three plus one, hence 16 base64 characters ending in "==". The image type in the URL
    // follows from the leading bytes, as nothing else is passed in.
    EXPECT_EQ(staff_forms::registrationPhotoDataUrl(QByteArray("\x89PNG\r\n\x1a\nxx", 10)),
              QStringLiteral("data:image/png;base64,iVBORw0KGgp4eA=="));
    // Three leading bytes are enough to be taken as JPEG.
    EXPECT_TRUE(staff_forms::registrationPhotoDataUrl(QByteArray("\xff\xd8\xff", 3)).startsWith("data:image/jpeg;base64,"));
    // The name is lowercased and its blanks become underscores, "Gabriele De Luca" to
    // "gabriele_de_luca"; the extension is given without its dot.
    EXPECT_EQ(staff_forms::certificateFileName(QStringLiteral("Gabriele De Luca"), QStringLiteral("pdf")),
              QStringLiteral("certificato_medico_gabriele_de_luca.pdf"));
}

#undef STAFF_CALL

}  // namespace staff_service_test
