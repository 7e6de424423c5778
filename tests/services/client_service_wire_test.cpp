// What the server receives for each ClientService call: method, path, query and body.
#include "services/client_service_fixture.h"

#include <QJsonArray>

using clientsvc::ClientServiceTest;
using clientsvc::drop;
using clientsvc::kNoBody;
using clientsvc::kNull;
using clientsvc::obj;
using clientsvc::WireCase;

namespace {

// Wraps one service call as a table entry. The lambda captures nothing, so the arguments must be
// literals or values built inside the call; a case that needs a local variable writes its own
// lambda with a capture, as the onboarding and create workout cases do. Commas within the call's
// parentheses are safe, even in a braced list such as {"f1", "f2"}, because the preprocessor
// splits macro arguments only at commas outside parentheses. Passing each result through drop()
// lets calls with different result types share one table.
#define CALL(expr) [](ClientService& s) { return drop(s.expr); }

using Query = QList<QPair<QString, QString>>;

}  // namespace

// Optional values do not all travel the same way, and these cases pin each choice. A missing cover
// image in createWorkout is sent as an explicit null, a share link without a workout leaves
// workout_id out, and a day without a workout sends the word rest. An empty item list in a plan
// change request is left out too, so only workout_id and message remain.
TEST_F(ClientServiceTest, HomeWorkoutsAndPlansSendWhatTheBackendExpects) {
    // Only two answers are set, so the body must hold exactly weight and training_type; answers
    // left unset must not appear, not even as null.
    ClientService::OnboardingAnswers some;
    some.weight = 64.5;
    some.trainingType = QStringLiteral("gym");
    // The expected exercises are made from the same blocks with blocksToJson, so the create
    // workout case proves that the body carries the converted blocks, not that the conversion
    // itself is right.
    const WorkoutBlocks blocks = blocksFromJson(QJsonArray{obj({{"name", "Squat"}, {"sets", 5}})});
    const QJsonArray sentBlocks = blocksToJson(blocks);
    // If the block were lost in conversion, both sides of the later comparison could be empty and
    // still agree; this stops the test first.
    ASSERT_EQ(sentBlocks.size(), 1);
    // kNoBody and an empty QJsonObject are different expectations: activating a split sends no
    // body, while onboarding without answers sends {}. The last value of a case, where given, is
    // the encoded form of the target. It shows that an id stays one path segment: "w 1" becomes
    // w%201 and "a/b" becomes a%2Fb, whereas the plain path alone could not tell a slash in an id
    // from a separator.
    expectWire({
        {"home bundle", CALL(getClientData()), "GET", "/api/client/data", {}, kNoBody},
        {"quest", CALL(setQuestCompletion(2, true)), "POST", "/api/client/quest/toggle", {},
         obj({{"quest_index", 2}, {"completed", true}})},
        {"onboarding, nothing given", CALL(completeOnboarding()), "POST", "/api/client/complete-onboarding", {},
         QJsonObject()},
        {"onboarding, two answers",
         [some](ClientService& s) { return drop(s.completeOnboarding(some)); }, "POST",
         "/api/client/complete-onboarding", {}, obj({{"weight", 64.5}, {"training_type", "gym"}})},
        {"create workout",
         [blocks](ClientService& s) {
             // The argument order differs from the body: difficulty, duration, blocks, image, then
             // title. Swapping the first two would still compile, since both are strings, and only
             // the expected body would show it.
             return drop(s.createWorkout("intermediate", "45 min", blocks, std::nullopt, "Gambe"));
         },
         "POST", "/api/client/workout/create", {},
         obj({{"title", "Gambe"}, {"duration", "45 min"}, {"difficulty", "intermediate"}, {"exercises", sentBlocks},
              {"image_url", kNull}})},
        {"activate workout", CALL(activateWorkout("w-1")), "POST", "/api/client/workout/activate", {},
         obj({{"workout_id", "w-1"}})},
        {"delete workout", CALL(deleteClientWorkout("w 1")), "DELETE", "/api/client/workout/w 1", {}, kNoBody, {},
         "/api/client/workout/w%201"},
        {"plan change, no items", CALL(createPlanChangeRequest(QJsonArray(), "Troppo facile", "w-1")), "POST",
         "/api/client/plan-change-requests", {}, obj({{"workout_id", "w-1"}, {"message", "Troppo facile"}})},
        {"update split, id with a slash",
         CALL(updateSplit("a/b", QStringLiteral("https://x/c.png"), "PPL", QJsonObject())), "PUT",
         "/api/client/split/a/b", {}, obj({{"name", "PPL"}, {"schedule", QJsonObject()}, {"image_url", "https://x/c.png"}}),
         {}, "/api/client/split/a%2Fb"},
        {"activate split", CALL(activateSplit("s-1")), "PUT", "/api/client/split/s-1/activate", {}, kNoBody},
        {"upcoming schedule", CALL(getUpcomingSchedule()), "GET", "/api/client/schedule/upcoming", {{"days", "7"}},
         kNoBody},
        {"rest day", CALL(setDayWorkout("2026-03-05", std::nullopt)), "PUT", "/api/client/schedule/day", {},
         obj({{"date", "2026-03-05"}, {"workout_id", "rest"}})},
        {"day with a workout", CALL(setDayWorkout("2026-03-05", QStringLiteral("w-9"))), "PUT",
         "/api/client/schedule/day", {}, obj({{"date", "2026-03-05"}, {"workout_id", "w-9"}})},
        {"reminders", CALL(setCalendarReminders(41, false)), "POST", "/api/client/calendar/events/41/reminders", {},
         obj({{"enabled", false}})},
        {"share link without workout", CALL(createPlanShareLink("workout", std::nullopt)), "POST",
         "/api/plans/share-link", {}, obj({{"kind", "workout"}})},
        {"import shared plan", CALL(importSharedPlan("tok")), "POST", "/api/plans/shared/tok/import", {}, kNoBody},
    });
}

// Covers defaults the caller does not see, such as the period month and the type Isolation, and
// values that are rewritten on the way out. createExercise takes the muscle before the name, so
// "Petto", "Croci" must arrive as muscle Petto and name Croci.
TEST_F(ClientServiceTest, ExercisesAndProgressSendWhatTheBackendExpects) {
    // Weights travel in the query although the method is POST, and a whole number keeps one
    // decimal: 80 is sent as 80.0 and 72.5 stays 72.5. The date is added in ISO form only when
    // given. In the catalogue request the context name is trimmed, "  Scheda A " becoming "Scheda
    // A", the exercise name keeps its outer spaces, and a note of spaces alone is dropped.
    expectWire({
        {"exercise details, default period", CALL(getExerciseDetails("upper_body")), "GET",
         "/api/client/exercise-details", {{"category", "upper_body"}, {"period", "month"}}, kNoBody, QJsonObject()},
        {"create exercise, default type", CALL(createExercise("Petto", "Croci")), "POST", "/api/exercises", {},
         obj({{"name", "Croci"}, {"muscle", "Petto"}, {"type", "Isolation"}})},
        {"catalogue request, blank note", CALL(requestCatalogExercise("  Scheda A ", " Hip thrust ", "   ")), "POST",
         "/api/exercise-catalog-requests", {}, obj({{"exercise_name", " Hip thrust "}, {"context_name", "Scheda A"}})},
        {"catalogue video", CALL(useCatalogVideo("e1", "c9")), "POST", "/api/exercises/e1/video/from-catalog", {},
         obj({{"source_exercise_id", "c9"}})},
        {"video source", CALL(setExerciseVideoSource("own")), "PATCH", "/api/client/me/settings/exercise-videos", {},
         obj({{"source", "own"}})},
        {"weight without date", CALL(logWeight(80)), "POST", "/api/client/log-weight", {{"weight", "80.0"}}, kNoBody,
         QJsonObject(), "/api/client/log-weight?weight=80.0"},
        {"weight with date", CALL(logWeight(72.5, QDate(2026, 3, 5))), "POST", "/api/client/log-weight",
         {{"weight", "72.5"}, {"weight_date", "2026-03-05"}}, kNoBody, QJsonObject(),
         "/api/client/log-weight?weight=72.5&weight_date=2026-03-05"},
        {"weight goal", CALL(setWeightGoal(70)), "POST", "/api/client/weight-goal", {{"weight_goal", "70.0"}}, kNoBody},
        {"weight history", CALL(getWeightHistory("3months")), "GET", "/api/client/weight-history",
         {{"period", "3months"}}, kNoBody},
        {"delete photo", CALL(deletePhysiquePhoto(12)), "DELETE", "/api/physique/photo/12", {}, kNoBody},
    });
}

// addMealToPlan and updateCustomMeal take several numbers in a row that the compiler cannot tell
// apart, so the cases give them different values. For the pasta meal, 500, 60, 2, 15 and the final
// 30 must arrive as calories, carbs, day_of_week, fat and protein; a swapped pair would change the
// body.
TEST_F(ClientServiceTest, DietCallsSendWhatTheBackendExpects) {
    // The diet structure decides which extra field goes along: single_day adds source_day 0,
    // per_day adds replicate false, and another value such as weekly adds nothing. For a custom
    // meal, no serving size means leave it alone unless the clear flag is true, which sends
    // serving_grams as null. A saved diet uses set_image in the same spirit: false when only the
    // name changes, true with an empty image_url to remove the picture. A meal's idempotency_key
    // is sent only when given, but its missing description is sent as null.
    expectWire({
        {"diet log of a day", CALL(getDietLogForDate("2026-03-05")), "GET", "/api/client/diet-log/2026-03-05", {},
         kNoBody},
        {"add meal, defaults", CALL(addMealToPlan(500, 60, 2, 15, "Pasta", "pranzo", 30)), "POST",
         "/api/client/weekly-meal-plan/add", {},
         obj({{"day_of_week", 2}, {"meal_type", "pranzo"}, {"meal_name", "Pasta"}, {"description", kNull},
              {"calories", 500}, {"protein", 30}, {"carbs", 60}, {"fat", 15}, {"alternative_index", 0}})},
        {"add meal with a key", CALL(addMealToPlan(120, 4, 0, 9, "Uova (100g)", "colazione", 12, 1, std::nullopt, QStringLiteral("k-1"))),
         "POST", "/api/client/weekly-meal-plan/add", {},
         obj({{"day_of_week", 0}, {"meal_type", "colazione"}, {"meal_name", "Uova (100g)"}, {"description", kNull},
              {"calories", 120}, {"protein", 12}, {"carbs", 4}, {"fat", 9}, {"alternative_index", 1}, {"idempotency_key", "k-1"}})},
        {"single day structure", CALL(setDietStructure("single_day")), "POST", "/api/client/diet/structure", {},
         obj({{"structure", "single_day"}, {"source_day", 0}})},
        {"per day structure", CALL(setDietStructure("per_day")), "POST", "/api/client/diet/structure", {},
         obj({{"structure", "per_day"}, {"replicate", false}})},
        {"other structure", CALL(setDietStructure("weekly")), "POST", "/api/client/diet/structure", {},
         obj({{"structure", "weekly"}})},
        {"plan mode", CALL(setPlanMode()), "PATCH", "/api/client/diet/settings", {}, obj({{"plan_mode", "flexible"}})},
        {"recent meals", CALL(getRecentMeals()), "GET", "/api/client/diet/recent", {{"limit", "12"}}, kNoBody},
        {"food search", CALL(searchFoods("riso", 15)), "GET", "/api/client/diet/food-search",
         {{"q", "riso"}, {"limit", "15"}}, kNoBody},
        {"delete diet log", CALL(deleteDietLog(77)), "DELETE", "/api/client/diet/log/77", {}, kNoBody},
        {"custom meal keeps serving", CALL(updateCustomMeal("m1", 300, 20, false, "", 10, "Toast", 12, std::nullopt)),
         "PATCH", "/api/client/custom-meals/m1", {},
         obj({{"name", "Toast"}, {"description", ""}, {"calories", 300}, {"protein", 12}, {"carbs", 20}, {"fat", 10}}),
         obj({{"meal", QJsonObject()}})},
        {"custom meal clears serving", CALL(updateCustomMeal("m1", 300, 20, true, "", 10, "Toast", 12, std::nullopt)),
         "PATCH", "/api/client/custom-meals/m1", {},
         obj({{"name", "Toast"}, {"description", ""}, {"calories", 300}, {"protein", 12}, {"carbs", 20}, {"fat", 10},
              {"serving_grams", kNull}}),
         obj({{"meal", QJsonObject()}})},
        {"saved diet without image", CALL(updateSavedDiet("d1", std::nullopt, QStringLiteral("Estate"))), "PATCH",
         "/api/client/saved-diets/d1", {}, obj({{"name", "Estate"}, {"set_image", false}})},
        {"saved diet image removed", CALL(updateSavedDiet("d1", std::nullopt, std::nullopt, true)), "PATCH",
         "/api/client/saved-diets/d1", {}, obj({{"image_url", ""}, {"set_image", true}})},
        {"saved diet folders", CALL(setSavedDietFolders("d1", {"f1", "f2"})), "POST",
         "/api/client/saved-diets/d1/folders", {}, obj({{"folder_ids", QJsonArray{"f1", "f2"}}})},
        {"activate saved diet", CALL(activateSavedDiet("d1")), "POST", "/api/client/saved-diets/d1/activate", {},
         kNoBody},
    });
}

// Many of these calls have optional filters or paging. A filter that is not given must leave no
// trace in the query, so the plain conversations case also checks that the target ends at the
// path, with no question mark.
TEST_F(ClientServiceTest, ChatAndPeopleCallsSendWhatTheBackendExpects) {
    // Empty and missing values are mostly left out: an empty friend message, an empty discover
    // query, the hours when unmuting, the cursor on the first page. saveChatAttachment differs, as
    // a missing image is sent as an empty image_url. A username loses its leading at signs and is
    // lower-cased before it enters the path, so "@@GymFan" asks for gymfan. Calls that return
    // lists carry an empty array in their case, where others need nothing or an object.
    expectWire({
        {"conversations without groups", CALL(getConversations()), "GET", "/api/messages/conversations", {}, kNoBody,
         QJsonArray(), "/api/messages/conversations"},
        {"conversations with groups", CALL(getConversations(true)), "GET", "/api/messages/conversations",
         {{"include_groups", "1"}}, kNoBody, QJsonArray()},
        {"messages", CALL(getConversationMessages("c-1")), "GET", "/api/messages/conversation/c-1", {{"limit", "50"}},
         kNoBody},
        {"mark read", CALL(markConversationRead("c-1")), "POST", "/api/messages/conversation/c-1/read", {}, kNoBody},
        {"mute for hours", CALL(setConversationMuted("c-1", true, 8)), "POST", "/api/messages/conversations/c-1/mute",
         {}, obj({{"muted", true}, {"hours", 8}})},
        {"unmute", CALL(setConversationMuted("c-1", false)), "POST", "/api/messages/conversations/c-1/mute", {},
         obj({{"muted", false}})},
        {"poll vote", CALL(votePoll("m-5", 3)), "POST", "/api/messages/m-5/poll-vote", {}, obj({{"option_id", 3}})},
        {"save attachment without image", CALL(saveChatAttachment("m-5", std::nullopt, std::nullopt)), "POST",
         "/api/messages/m-5/save-attachment", {}, obj({{"image_url", ""}})},
        {"friend request, empty message", CALL(sendFriendRequest("u-2", QString())), "POST", "/api/friends/request", {},
         obj({{"to_user_id", "u-2"}})},
        {"cancel friend request", CALL(cancelFriendRequest(19)), "DELETE", "/api/friends/request/19", {}, kNoBody},
        {"search users", CALL(searchUsers("giu")), "GET", "/api/client/search-users", {{"q", "giu"}, {"limit", "20"}},
         kNoBody, QJsonArray()},
        {"discover, empty query", CALL(discoverWithFriends(QString())), "GET", "/api/client/discover", {}, kNoBody},
        {"followers, first page", CALL(getFollowers("u-2", std::nullopt)), "GET", "/api/users/u-2/followers",
         {{"limit", "50"}}, kNoBody},
        {"following, next page", CALL(getFollowing("u-2", QStringLiteral("cur 1"))), "GET", "/api/users/u-2/following",
         {{"cursor", "cur 1"}, {"limit", "50"}}, kNoBody},
        {"user by username", CALL(getUserByUsername("@@GymFan")), "GET", "/api/client/user-by-username/gymfan", {},
         kNoBody},
        {"restrict", CALL(restrictUser("u-2")), "POST", "/api/users/u-2/restrict", {}, kNoBody},
        {"unblock", CALL(unblockUser("u-2")), "DELETE", "/api/users/u-2/block", {}, kNoBody},
        {"members of the active gym", CALL(getGymMembers()), "GET", "/api/client/gym-members", {}, kNoBody,
         QJsonArray()},
        {"members of another gym", CALL(getGymMembers(QStringLiteral("g2"))), "GET", "/api/client/gym-members",
         {{"gym_id", "g2"}}, kNoBody, QJsonArray()},
    });
}

// Two calls with a reason field behave differently and must stay so: cancelling an appointment
// without a reason sends cancellation_reason as null, while rejecting an invite with an empty
// reason sends {}.
TEST_F(ClientServiceTest, AppointmentsGymAndAccountCallsSendWhatTheBackendExpects) {
    // serviceFeeQuote takes the gym, the kind and then the professional, but its query lists
    // professional_id before kind; "pt" and "p9" show that the two are not swapped. Only the
    // amount is required, so 5000 alone gives a single query item. Defaults are sent in full:
    // include_past as the text false, cancel_immediately as false, and gate_denied as the
    // preference key. Erasing an account with an empty password still sends an empty object on
    // DELETE, unlike the other DELETE calls in these tables, which send no body.
    expectWire({
        {"appointments", CALL(getAppointments()), "GET", "/api/client/appointments", {{"include_past", "false"}},
         kNoBody, QJsonArray()},
        {"cancel appointment", CALL(cancelAppointment("a-1")), "POST", "/api/appointments/a-1/cancel", {},
         obj({{"cancellation_reason", kNull}})},
        {"nutritionist slots", CALL(getNutritionistAvailableSlots("n-1", "2026-03-05")), "GET",
         "/api/client/nutritionists/n-1/available-slots", {{"date", "2026-03-05"}}, kNoBody, QJsonArray()},
        {"fee, amount only", CALL(serviceFeeQuote(5000)), "GET", "/api/client/service-fee", {{"amount_cents", "5000"}},
         kNoBody, obj({{"amount_cents", 5000}, {"total_cents", 5000}})},
        {"fee, everything", CALL(serviceFeeQuote(5000, QStringLiteral("g1"), QStringLiteral("pt"), QStringLiteral("p9"))),
         "GET", "/api/client/service-fee",
         {{"amount_cents", "5000"}, {"gym_id", "g1"}, {"professional_id", "p9"}, {"kind", "pt"}}, kNoBody,
         obj({{"amount_cents", 5000}, {"total_cents", 5150}})},
        {"grant consent", CALL(grantConsent("p9", {"diet"})), "POST", "/api/client/consent", {},
         obj({{"professional_id", "p9"}, {"scopes", QJsonArray{"diet"}}})},
        {"resume subscription", CALL(resumeTrainerSubscription("ts-1")), "POST",
         "/api/client/trainer-subscriptions/ts-1/resume", {}, kNoBody},
        {"discover gyms, nothing given", CALL(discoverGyms(std::nullopt, std::nullopt, QString())), "GET",
         "/api/public/gyms", {}, kNoBody, QJsonArray()},
        {"discover gyms near", CALL(discoverGyms(45.46, 9.19, QStringLiteral("box"))), "GET", "/api/public/gyms",
         {{"lat", "45.46"}, {"lng", "9.19"}, {"q", "box"}}, kNoBody, QJsonArray()},
        {"cancel membership", CALL(cancelMyGymSubscription("sub-1")), "POST", "/api/client/cancel-subscription", {},
         obj({{"subscription_id", "sub-1"}, {"cancel_immediately", false}})},
        {"reject invite, empty reason", CALL(rejectGymInvite("i-1", QString())), "POST",
         "/api/client/gym-invite/i-1/reject", {}, QJsonObject()},
        {"notification pref", CALL(setNotificationPref(true)), "PUT", "/api/notifications/preferences", {},
         obj({{"key", "gate_denied"}, {"muted", true}})},
        {"mute gym notices", CALL(setNotificationGymMuted("g2", true)), "PUT", "/api/notifications/gyms/g2", {},
         obj({{"muted", true}})},
        {"erase, empty password", CALL(eraseMyAccount(QString())), "DELETE", "/api/me", {}, QJsonObject()},
        {"feedback", CALL(sendFeedback("Bella app", QStringLiteral("macos"), "bug")), "POST", "/api/feedback", {},
         obj({{"type", "bug"}, {"message", "Bella app"}, {"platform", "macos"}})},
        {"password reset", CALL(requestPasswordReset("giulia@example.com")), "POST", "/api/auth/forgot-password", {},
         obj({{"email", "giulia@example.com"}})},
        {"staff password reset", CALL(requestStaffPasswordReset("desk1")), "POST",
         "/api/auth/staff-request-password-reset", {}, obj({{"username", "desk1"}})},
    });
}
