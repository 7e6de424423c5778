// What the server receives for each TrainerService and ProCalendarService
// call: method, path, query and body.
#include "services/trainer_service_fixture.h"

#include "config/api_config.h"

#include <QJsonArray>
#include <QUrlQuery>

using clientsvc::kNoBody;
using clientsvc::kNull;
using clientsvc::obj;
using trainersvc::CalendarWire;
using trainersvc::TrainerServiceTest;
using trainersvc::TrainerWire;

namespace {

// The lambda captures nothing, so an expression given here can use literals and statics but no
// local of the test; a row that needs a local writes its lambda out by hand. Commas in a braced
// argument do not split the macro argument, because they sit inside the parentheses of the call
// itself.
#define T_CALL(expr) [](TrainerService& s) { return clientsvc::drop(s.expr); }
// Same shape as T_CALL for the other service; the parameter type is what makes a row fit the
// calendar list rather than the trainer list.
#define P_CALL(expr) [](ProCalendarService& s) { return clientsvc::drop(s.expr); }

}  // namespace

// Optional values are the delicate part here: some are left out of the body when unset, and the
// body itself may be an empty object rather than absent.
TEST_F(TrainerServiceTest, ProfileSettingsAndSalesSendWhatTheBackendExpects) {
    // One field is set, so the PUT must carry that field and the current password and no key for
    // the untouched ones.
    TrainerService::AccountChanges emailOnly;
    emailOnly.email = QStringLiteral("marco@example.com");
    // A row's path is the decoded form, and the string that ends some rows is the target as
    // written on the wire: offering id "of 1" has path ".../of 1" but target ".../of%201".
    // createOffering takes description, interval, title and price in that order, and an empty
    // description leaves its key out. setShareExercises(std::nullopt) still sends a body, an empty
    // object, which differs from the kNoBody rows.
    expectWireOn(*trainer, QList<TrainerWire>{
        {"home bundle", T_CALL(getTrainerData()), "GET", "/api/trainer/data", {}, kNoBody},
        {"commissions, query in the path", T_CALL(getMyCommissions("month")), "GET", "/api/trainer/my-commissions",
         {{"period", "month"}}, kNoBody, QJsonObject(), "/api/trainer/my-commissions?period=month"},
        {"specialties", T_CALL(saveSpecialties({"Forza", "Mobilità"})), "POST", "/api/profile/specialties", {},
         obj({{"specialties", QJsonArray{"Forza", "Mobilità"}}})},
        {"session rate as a number", T_CALL(setSessionRate(45.5)), "POST", "/api/trainer/session-rate", {},
         obj({{"session_rate", 45.5}})},
        {"share exercises, only ask", T_CALL(setShareExercises(false)), "PATCH",
         "/api/trainer/me/settings/share-exercises", {}, obj({{"ask", false}})},
        {"share exercises, neither", T_CALL(setShareExercises(std::nullopt)), "PATCH",
         "/api/trainer/me/settings/share-exercises", {}, QJsonObject()},
        {"account, only a new e-mail",
         [emailOnly](TrainerService& s) { return clientsvc::drop(s.updateAccount("vecchia", emailOnly)); }, "PUT",
         "/api/trainer/account", {}, obj({{"email", "marco@example.com"}, {"current_password", "vecchia"}})},
        {"resend verification", T_CALL(resendEmailVerification()), "POST", "/api/auth/resend-verification", {}, kNoBody},
        {"offering without description", T_CALL(createOffering("", "month", "Coaching online", 79)), "POST",
         "/api/trainer/offerings", {}, obj({{"title", "Coaching online"}, {"price", 79}, {"interval", "month"}})},
        {"offering with description", T_CALL(createOffering("Una scheda al mese", "month", "Scheda", 30)), "POST",
         "/api/trainer/offerings", {},
         obj({{"title", "Scheda"}, {"description", "Una scheda al mese"}, {"price", 30}, {"interval", "month"}})},
        {"delete offering", T_CALL(deleteOffering("of 1")), "DELETE", "/api/trainer/offerings/of 1", {}, kNoBody, {},
         "/api/trainer/offerings/of%201"},
        {"showcase", T_CALL(setMyShowcase({{"workout", "tw-001"}, {"split", "ts-02"}})), "PUT", "/api/trainer/showcase",
         {}, obj({{"items", QJsonArray{obj({{"kind", "workout"}, {"source_id", "tw-001"}}),
                                      obj({{"kind", "split"}, {"source_id", "ts-02"}})}}})},
        {"showcase detail", T_CALL(getTrainerShowcaseDetail("t1", "split", "ts-02")), "GET",
         "/api/trainers/t1/showcase/split/ts-02", {}, kNoBody},
        {"rotate invite link", T_CALL(rotateInviteLink()), "POST", "/api/trainer/invite-link/rotate", {}, kNoBody},
        {"remove invite client", T_CALL(removeInviteLinkClient("c-9")), "DELETE", "/api/trainer/invite-link/clients/c-9",
         {}, kNoBody},
    });
}

// Several calls here pass no range, so these rows pin the default arguments: 30 log entries, 28
// days ahead, a period of a month. Changing a default in the service changes what the server is
// asked for and fails here.
TEST_F(TrainerServiceTest, ClientRecordCallsSendWhatTheBackendExpects) {
    // Argument order does not follow the body: saveClientNote takes the content before the title,
    // and createClientAssessment takes the data before the date. An answer without a message has
    // no "response_message" key at all. In the last row the slash in id "a/b" must go out as %2F;
    // sent raw, it would split the id into two path segments and address another route.
    expectWireOn(*trainer, QList<TrainerWire>{
        {"workout log: 30 entries", T_CALL(getClientWorkoutLog("c1")), "GET", "/api/trainer/client/c1/workout-log",
         {{"limit", "30"}}, kNoBody, QJsonArray()},
        {"upcoming: 28 days", T_CALL(getClientUpcomingWorkouts("c1")), "GET", "/api/trainer/client/c1/upcoming-workouts",
         {{"days", "28"}}, kNoBody, QJsonArray()},
        {"weight chart: a month", T_CALL(getClientWeightHistory("c1")), "GET", "/api/trainer/client/c1/weight-history",
         {{"period", "month"}}, kNoBody},
        {"diet chart: a month", T_CALL(getClientDietConsistency("c1")), "GET", "/api/trainer/client/c1/diet-consistency",
         {{"period", "month"}}, kNoBody},
        {"assigned split", T_CALL(getClientAssignedSplit("c1")), "GET", "/api/trainer/clients/c1/assigned-split", {},
         kNoBody},
        {"note", T_CALL(saveClientNote("c1", "Ginocchio ok", "Nota")), "POST", "/api/trainer/client/c1/notes", {},
         obj({{"title", "Nota"}, {"content", "Ginocchio ok"}})},
        {"delete note", T_CALL(deleteNote("n7")), "DELETE", "/api/trainer/notes/n7", {}, kNoBody},
        {"assessment", T_CALL(createClientAssessment("c1", obj({{"weight", 71}}), "2026-03-05")), "POST",
         "/api/trainer/client/c1/assessments", {}, obj({{"date", "2026-03-05"}, {"data", obj({{"weight", 71}})}})},
        {"update assessment", T_CALL(updateAssessment("a3", obj({{"bf", 14}}))), "PUT", "/api/trainer/assessments/a3", {},
         obj({{"data", obj({{"bf", 14}})}})},
        {"grant share", T_CALL(grantClientShare("c1", "t2")), "POST", "/api/trainer/clients/c1/shares", {},
         obj({{"trainer_id", "t2"}})},
        // The share is addressed by the same trainer id that was granted.
        {"revoke share", T_CALL(revokeClientShare("c1", "t2")), "DELETE", "/api/trainer/clients/c1/shares/t2", {}, kNoBody},
        {"plan change requests", T_CALL(listPlanChangeRequests()), "GET", "/api/trainer/plan-change-requests",
         {{"status", "pending"}}, kNoBody, QJsonArray()},
        {"answer without a message", T_CALL(respondToPlanChangeRequest(41, "approved")), "POST",
         "/api/trainer/plan-change-requests/41/respond", {}, obj({{"decision", "approved"}})},
        {"answer with a message", T_CALL(respondToPlanChangeRequest(41, "rejected", QStringLiteral("Troppo presto"))),
         "POST", "/api/trainer/plan-change-requests/41/respond", {},
         obj({{"decision", "rejected"}, {"response_message", "Troppo presto"}})},
        {"client id with a slash", T_CALL(getClientNotes("a/b")), "GET", "/api/trainer/client/a/b/notes", {}, kNoBody,
         QJsonArray(), "/api/trainer/client/a%2Fb/notes"},
    });
}

TEST_F(TrainerServiceTest, LibraryCallsSendWhatTheBackendExpects) {
    // Each of these options ends up in the query, in the order prefix, grouping, AI, skip,
    // whatever order they are set in.
    TrainerService::EvolutionImport everything;
    // The space in the prefix shows the encoding in use: it is sent as "+", giving
    // only_prefix=Scheda+forza.
    everything.prefixFilter = QStringLiteral("Scheda forza");
    everything.grouping = QStringLiteral("folder");
    everything.useAi = false;
    everything.skipExisting = true;
    // Null and empty are real values in these bodies. Moving a folder to the top sends "parent_id"
    // as an explicit null, since a missing key could not be told from a field left unchanged.
    // Passing no folders sends an empty array, so the key is still there.
    expectWireOn(*trainer, QList<TrainerWire>{
        {"update workout", T_CALL(updateWorkout("tw-1", obj({{"title", "Gambe"}}))), "PUT", "/api/trainer/workouts/tw-1",
         {}, obj({{"title", "Gambe"}})},
        {"workout folders", T_CALL(setWorkoutFolders("tw-1", {"wf-1", "wf-2"})), "POST",
         "/api/trainer/workouts/tw-1/folders", {}, obj({{"folder_ids", QJsonArray{"wf-1", "wf-2"}}})},
        {"move a split folder to the top", T_CALL(updateSplitFolder("sf-3", obj({{"parent_id", kNull}}))), "PUT",
         "/api/trainer/split-folders/sf-3", {}, obj({{"parent_id", kNull}})},
        {"split folders", T_CALL(setSplitFolders("ts-1", {})), "POST", "/api/trainer/splits/ts-1/folders", {},
         obj({{"folder_ids", QJsonArray()}})},
        {"import backup", T_CALL(importLibrary(obj({{"version", 2}}))), "POST", "/api/trainer/library/import", {},
         obj({{"version", 2}})},
    });

    // The import is a form upload; its query is written into the path in a fixed order.
    const struct {
        // Names the row in SCOPED_TRACE, so a failure inside the loop tells which set of options
        // caused it.
        const char* name;
        TrainerService::EvolutionImport options;
        // Compared byte for byte with the request line's target, so both the encoding and the
        // order of the parameters count. With default options there is no query and no trailing
        // "?".
        QByteArray target;
    } imports[] = {
        {"defaults", {}, "/api/trainer/workouts/import-evolution"},
        {"everything", everything,
         "/api/trainer/workouts/import-evolution?only_prefix=Scheda+forza&group_by=folder&use_ai=false&skip_existing=true"},
    };
    // One reply serves both uploads; the value 3 is looked for again in what importEvolutionXml
    // returns.
    answerAll(QJsonObject{{"created", 3}});
    for (const auto& c : imports) {
        SCOPED_TRACE(c.name);
        // Forgets the previous row's upload, without which the count of one below would fail on
        // the second row.
        backend.clearRequests();
        // Waits for the upload to finish before the recorded requests are read, and checks that
        // the server's reply reaches the caller.
        EXPECT_EQ(testsupport::run(trainer->importEvolutionXml("<x/>", QStringLiteral("export.xml"), c.options))
                      .value("created"),
                  QJsonValue(3));
        const auto sent = backend.requests();
        // Fatal on purpose: first() must not be called on an empty list.
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent.first().method, QStringLiteral("POST"));
        EXPECT_EQ(sent.first().target, c.target);
        // These are headers of the form part, not of the request, so they are searched for inside
        // the body. A search is used because the text around them includes a boundary that the
        // test does not know.
        EXPECT_TRUE(sent.first().body.contains("Content-Type: application/xml"));
        EXPECT_TRUE(sent.first().body.contains("filename=\"export.xml\""));
    }
}

// An absent optional is expressed in three ways by these calls, and the backend sees the
// difference: key left out, key set to null, or no body at all.
TEST_F(TrainerServiceTest, ExerciseAndCourseCallsSendWhatTheBackendExpects) {
    // A catalogue name is trimmed before it is judged: "   " becomes empty and drops "learn_name",
    // while " Squat  " is sent as "Squat". Years are padded to four digits, so 987 gives
    // "0987-01-02". The lesson id 24612345678 is above 4294967295, the largest 32-bit value, so it
    // needs a 64-bit type all the way and plain digits without an exponent. rejectCourse without a
    // note sends null, declineAppointment without a reason sends nothing, and cancelLesson sends
    // an empty object.
    expectWireOn(*trainer, QList<TrainerWire>{
        {"update exercise", T_CALL(updateExercise("ex-1", obj({{"name", "Squat"}}))), "PUT", "/api/exercises/ex-1", {},
         obj({{"name", "Squat"}})},
        {"catalogue video, a name of spaces", T_CALL(useCatalogVideo("own-1", "ex-9", QStringLiteral("   "))), "POST",
         "/api/exercises/own-1/video/from-catalog", {}, obj({{"source_exercise_id", "ex-9"}})},
        {"catalogue video, name trimmed", T_CALL(useCatalogVideo("own-1", "ex-9", QStringLiteral(" Squat  "))), "POST",
         "/api/exercises/own-1/video/from-catalog", {}, obj({{"source_exercise_id", "ex-9"}, {"learn_name", "Squat"}})},
        {"report without an id", T_CALL(reportExerciseExecution({"Squat", std::nullopt, "catalog", "Schiena curva"})),
         "POST", "/api/trainer/exercise-execution-report", {},
         obj({{"exercise_name", "Squat"}, {"source", "catalog"}, {"description", "Schiena curva"}})},
        {"courses bundle", T_CALL(getCorsiBundle(QDate(2026, 3, 5), QDate(2026, 3, 11))), "GET",
         "/api/trainer/corsi-bundle", {{"from", "2026-03-05"}, {"to", "2026-03-11"}}, kNoBody},
        {"courses bundle, an early year", T_CALL(getCorsiBundle(QDate(987, 1, 2), QDate(987, 1, 9))), "GET",
         "/api/trainer/corsi-bundle", {{"from", "0987-01-02"}, {"to", "0987-01-09"}}, kNoBody},
        {"resubmit course", T_CALL(resubmitCourse("c-1")), "POST", "/api/trainer/courses/c-1/resubmit", {}, kNoBody},
        {"approve course", T_CALL(approveCourse("c-1")), "POST", "/api/owner/courses/c-1/approve", {}, kNoBody},
        {"reject without a note", T_CALL(rejectCourse("c-1")), "POST", "/api/owner/courses/c-1/reject", {},
         obj({{"note", kNull}})},
        {"move a lesson, id in decimal", T_CALL(updateLesson(24612345678, obj({{"time", "18:00"}}))), "PATCH",
         "/api/trainer/courses/lessons/24612345678", {}, obj({{"time", "18:00"}})},
        {"cancel a lesson: an empty object", T_CALL(cancelLesson(12)), "POST", "/api/trainer/courses/lessons/12/cancel", {},
         QJsonObject()},
        {"cancel the following lessons", T_CALL(cancelFutureLessons("c-1", "2026-03-10")), "POST",
         "/api/trainer/courses/c-1/cancel-future", {}, obj({{"from_date", "2026-03-10"}})},
        {"decline without a reason", T_CALL(declineAppointment("ap-1")), "POST", "/api/trainer/appointments/ap-1/decline",
         {}, kNoBody},
        {"decline with a reason", T_CALL(declineAppointment("ap-1", QStringLiteral("Sono in ferie"))), "POST",
         "/api/trainer/appointments/ap-1/decline", {}, obj({{"reason", "Sono in ferie"}})},
        {"cash payment without offer", T_CALL(recordAppointmentPayment("ap-1", "cash")), "POST",
         "/api/appointments/ap-1/record-payment", {}, obj({{"method", "cash"}})},
        {"cash payment with offer", T_CALL(recordAppointmentPayment("ap-1", "cash", QStringLiteral("of-3"))), "POST",
         "/api/appointments/ap-1/record-payment", {}, obj({{"method", "cash"}, {"offer_id", "of-3"}})},
    });
}

// Same checks for the calendar service, with most of the weight on the query: which parameters
// appear, and which vanish when their value is missing.
TEST_F(TrainerServiceTest, CalendarCallsSendWhatTheBackendExpects) {
    // For a repeating block the scope comes first in the target and the occurrence date second;
    // without a date the parameter is dropped, not sent empty. Changing nothing still sends an
    // empty object as the body. The flag of getCalendarFeed changes both the method and the path,
    // from a GET to a POST on "/rotate". A search text of spaces is trimmed to nothing and then
    // loses its "q" parameter.
    expectWireOn(*calendar, QList<CalendarWire>{
        {"own agenda", P_CALL(getMyAgenda({QDate(2026, 2, 1), QDate(2026, 2, 7)})), "GET", "/api/pro/agenda",
         {{"from", "2026-02-01"}, {"to", "2026-02-07"}}, kNoBody},
        {"team calendar", P_CALL(getTeamCalendar({QDate(2026, 2, 1), QDate(2026, 2, 28)})), "GET", "/api/team/calendar",
         {{"from", "2026-02-01"}, {"to", "2026-02-28"}}, kNoBody},
        {"a following occurrence", P_CALL(updateBusyBlock("b1", obj({{"title", "Pausa"}}), QStringLiteral("2026-03-10"), "future")),
         "PUT", "/api/pro/busy/b1", {{"scope", "future"}, {"date", "2026-03-10"}}, obj({{"title", "Pausa"}}), QJsonObject(),
         "/api/pro/busy/b1?scope=future&date=2026-03-10"},
        {"without an occurrence date", P_CALL(updateBusyBlock("b1", QJsonObject(), std::nullopt, "all")), "PUT",
         "/api/pro/busy/b1", {{"scope", "all"}}, QJsonObject(), QJsonObject(), "/api/pro/busy/b1?scope=all"},
        {"delete a block that does not repeat", P_CALL(deleteBusyBlock("b2", std::nullopt, ProCalendarService::kScopeThis)),
         "DELETE", "/api/pro/busy/b2", {{"scope", "this"}}, kNoBody},
        {"feed", P_CALL(getCalendarFeed()), "GET", "/api/pro/calendar-feed", {}, kNoBody},
        {"rotated feed", P_CALL(getCalendarFeed(true)), "POST", "/api/pro/calendar-feed/rotate", {}, kNoBody},
        {"free slots", P_CALL(getTeamSlots(QDate(2026, 3, 5), "pt", "m-4")), "GET", "/api/team/calendar/slots",
         {{"member_id", "m-4"}, {"date", "2026-03-05"}, {"kind", "pt"}}, kNoBody},
        {"client search trimmed", P_CALL(searchClients("  Giulia ")), "GET", "/api/team/calendar/clients",
         {{"q", "Giulia"}}, kNoBody, QJsonArray()},
        {"client search of spaces", P_CALL(searchClients("   ")), "GET", "/api/team/calendar/clients", {}, kNoBody,
         QJsonArray()},
    });
}

TEST_F(TrainerServiceTest, CalendarFeedLinks) {
    // The base URL is static state shared with other tests in the process, so it is kept here and
    // put back at the end.
    const QString before = ApiConfig::baseUrl();
    const struct {
        // Each base has no trailing slash, since the expected feed address is the base followed
        // directly by "/api/...".
        const char* base;
        const char* webcal;
    } cases[] = {
        {"https://api.movara.fit", "webcal://api.movara.fit/api/calendar/feed/tok42.ics"},
        {"http://127.0.0.1:8080", "webcal://127.0.0.1:8080/api/calendar/feed/tok42.ics"},
        // Only the start is replaced.
        {"https://https.example", "webcal://https.example/api/calendar/feed/tok42.ics"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.base);
        // Must come before the link calls, which take no base of their own and build on the one
        // currently configured.
        ApiConfig::setBaseUrl(QString::fromLatin1(c.base));
        EXPECT_EQ(ProCalendarService::feedUrlFor(QStringLiteral("tok42")),
                  QString::fromLatin1(c.base) + QStringLiteral("/api/calendar/feed/tok42.ics"));
        EXPECT_EQ(ProCalendarService::webcalUrlFor(QStringLiteral("tok42")), QString::fromLatin1(c.webcal));
    }
    // The loop leaves its last base in place, so a known one is set again before the Google link
    // is checked.
    ApiConfig::setBaseUrl(QStringLiteral("https://api.movara.fit"));
    const QUrl google(ProCalendarService::googleSubscribeUriFor(QStringLiteral("tok42")));
    EXPECT_EQ(google.scheme(), QStringLiteral("https"));
    EXPECT_EQ(google.host(), QStringLiteral("calendar.google.com"));
    EXPECT_EQ(google.path(), QStringLiteral("/calendar/render"));
    const QUrlQuery query(google);
    // A single item shows that the whole feed link travels as one value and did not break up into
    // further parameters.
    ASSERT_EQ(query.queryItems().size(), 1);
    // Full decoding is needed to compare with the plain link; the default form may keep some
    // characters percent-encoded.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("cid"), QUrl::FullyDecoded),
              QStringLiteral("webcal://api.movara.fit/api/calendar/feed/tok42.ics"));
    // Checks the raw text as well, because ":" and "/" are legal in a query: the parsed comparison
    // above would also pass if they had been left unencoded.
    EXPECT_TRUE(ProCalendarService::googleSubscribeUriFor(QStringLiteral("tok42"))
                    .endsWith(QLatin1String("?cid=webcal%3A%2F%2Fapi.movara.fit%2Fapi%2Fcalendar%2Ffeed%2Ftok42.ics")));
    ApiConfig::setBaseUrl(before);
}
