// The fake backend speaks only the backend's routes, and the program calls
// only them: every route of the fake's route table under /api/ and every
// path the program's builders (ApiConfig) make must be in the list of the
// backend's routes (tests/support/backend_routes.txt, copied beside the test
// programs). A path segment written "{}" there takes any value.

#include "config/api_config.h"
#include "support/fake_backend.h"
#include "support/fake_gym.h"

#include <QCoreApplication>
#include <QFile>
#include <QList>
#include <QPair>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <gtest/gtest.h>

namespace backend_routes_test {

// One line of the list, its path cut at every slash. The leading slash leaves an empty first
// segment: /api/auth/me becomes "", "api", "auth", "me", so "api" sits at index 1.
struct ListedRoute {
    QString method;  // upper case, or "ANY"
    QStringList segments;
};

// Gives an empty list when the file cannot be opened, the same as for a file without routes. The
// tests therefore assert on the size of the list before they use it, so a missing file shows as
// such and not as hundreds of unknown routes.
QList<ListedRoute> listedRoutes() {
    // Looked up beside the test program, so the directory the test is started from does not
    // matter.
    QFile file(QCoreApplication::applicationDirPath() + QStringLiteral("/backend_routes.txt"));
    QList<ListedRoute> routes;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return routes;
    while (!file.atEnd()) {
        // Trimming takes off the line end that readLine keeps; without it the last segment of a
        // path would carry a newline and equal nothing.
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        const QStringList parts = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // A line counts only with exactly two fields, a method and a path, however many spaces lie
        // between them; one with a trailing remark, for example, is left out of the list.
        if (parts.size() != 2) continue;
        routes.append({parts.at(0), parts.at(1).split(QLatin1Char('/'))});
    }
    return routes;
}

// Whether a path (its variable segments as ":name" in a route pattern, or
// values in a built path) and a method ("*": any) are among the listed routes.
bool isListed(const QList<ListedRoute>& routes, const QString& method, const QString& path) {
    // Cut the same way as the listed paths, so the segments line up by index, the empty first one
    // included. A slash at the end adds an empty last segment and makes a different path.
    const QStringList segments = path.split(QLatin1Char('/'));
    for (const ListedRoute& route : routes) {
        // Equal lengths are needed before indexing the two lists together, and they also mean that
        // a "{}" stands for one segment and does not stretch over a slash.
        if (route.segments.size() != segments.size()) continue;
        // "*" asks about the path alone, and a route listed as ANY takes whatever method is asked
        // for. Otherwise the methods must be equal, with case counted, so "get" does not match
        // GET.
        if (method != QLatin1String("*") && route.method != QLatin1String("ANY") && route.method != method) continue;
        bool same = true;
        // Leaves the loop at the first segment that differs, with same false.
        for (qsizetype i = 0; i < segments.size() && same; ++i) {
            const QString& want = route.segments.at(i);
            const QString& have = segments.at(i);
            // A literal segment asks for the same text, so a pattern's placeholder does not match
            // it: for a made-up list entry /api/x/me, the pattern /api/x/:id is not listed, while
            // for /api/x/{} it is.
            if (!want.contains(QLatin1String("{}"))) same = want == have;
            else if (have.startsWith(QLatin1Char(':'))) same = true;  // a pattern's placeholder
            else same = QRegularExpression(QRegularExpression::anchoredPattern(
                            QRegularExpression::escape(want).replace(QLatin1String("\\{\\}"), QLatin1String("[^/]+"))))
                            .match(have).hasMatch();
        }
        // A mismatch moves on to the next route instead of ending the search, since one path may
        // be listed under several methods, or fit a "{}" further down after failing a literal.
        if (same) return true;
    }
    return false;
}

// Routes the program reads that the backend does not have yet (none now).
// Each is named so that it is seen, and the tests below fail once it is gone
// or listed, so the entry goes with it.
const QStringList kAwaitingTheBackend = {};

// Checks the list and the matcher that the other two tests rest on, so when several fail together
// this is the one to read first.
TEST(BackendRoutesTest, TheListIsThere) {
    const QList<ListedRoute> routes = listedRoutes();
    // A floor well above zero catches a file that was cut short or whose lines no longer split
    // into two fields, where a plain check for an empty list would still pass.
    ASSERT_GT(routes.size(), 300);
    for (const ListedRoute& route : routes) {
        EXPECT_TRUE(QStringList({"GET", "POST", "PUT", "PATCH", "DELETE", "ANY"}).contains(route.method))
            << route.method.toStdString();
        // value(1) gives an empty string when there is no such index, so a path without a slash
        // fails the comparison here instead of reading past the end of the list.
        EXPECT_EQ(route.segments.value(1), QStringLiteral("api")) << route.segments.join(QLatin1Char('/')).toStdString();
    }
    // The matching itself: a value fills a "{}" segment, a literal must be equal.
    EXPECT_TRUE(isListed(routes, "GET", "/api/auth/me"));
    EXPECT_TRUE(isListed(routes, "GET", "/api/client/workouts/w1"));
    // The slash at the end leaves an empty last segment, so the count of segments is the same as
    // for /w1 above, but an empty text cannot fill a "{}".
    EXPECT_FALSE(isListed(routes, "GET", "/api/client/workouts/"));
    EXPECT_FALSE(isListed(routes, "GET", "/api/no-such-route"));
    EXPECT_TRUE(isListed(routes, "GET", "/api/calendar/feed/t0k3n.ics"));
    EXPECT_FALSE(isListed(routes, "GET", "/api/calendar/feed/t0k3n.pdf"));
    // The path is the one accepted for GET above; a known path under a method that is not listed
    // for it has to be refused.
    EXPECT_FALSE(isListed(routes, "DELETE", "/api/auth/me"));
}

// Every route the demo backend answers under /api/ is one of the backend's.
TEST(BackendRoutesTest, TheFakeAnswersOnlyTheBackendsRoutes) {
    // Goes from the fake to the list: each route the fake registers is looked up with its own
    // method, and what is found in neither the list nor the awaited entries is collected in
    // outside.
    const QList<ListedRoute> routes = listedRoutes();
    ASSERT_FALSE(routes.isEmpty());
    fake::FakeBackend backend;
    backend.loadDemoData();
    const QStringList patterns = backend.gym().routePatterns();
    // Without a floor, an empty route table would pass, as the loop would find nothing outside the
    // list.
    ASSERT_GT(patterns.size(), 300);
    QStringList outside;
    QStringList awaited;
    for (const QString& entry : patterns) {
        // An entry is a method and a pattern with a space between them: "GET /api/auth/me" gives
        // "GET" and "/api/auth/me".
        const qsizetype space = entry.indexOf(QLatin1Char(' '));
        const QString method = entry.left(space);
        const QString pattern = entry.mid(space + 1);
        // Routes of the fake under other prefixes are not held against the list, which has nothing
        // but /api/ paths.
        if (!pattern.startsWith(QLatin1String("/api/"))) continue;
        if (isListed(routes, method, pattern)) continue;
        // The whole entry is compared, method and placeholder names included, so an awaited route
        // has to be written exactly as the fake registers it.
        if (kAwaitingTheBackend.contains(entry)) awaited.append(entry);
        else outside.append(entry);
    }
    EXPECT_TRUE(outside.isEmpty()) << outside.join(QLatin1Char('\n')).toStdString();
    // Both lists are sorted because comparing two QStringLists depends on order, and the fake's
    // order of registration need not be that of the constant. The constant cannot be sorted in
    // place, hence the copy.
    awaited.sort();
    QStringList named = kAwaitingTheBackend;
    named.sort();
    // Catches both ways an awaited entry goes stale: once the backend's list has the route, the
    // loop skips it before it can be counted as awaited, and once the fake drops it, it does not
    // come up at all. Either way awaited is shorter than named.
    EXPECT_EQ(awaited, named) << "an awaited route is gone or now listed: take it off kAwaitingTheBackend";
}

// Every path the program builds (with a value in each variable part, its
// query left out) is one of the backend's.
TEST(BackendRoutesTest, TheProgramBuildsOnlyTheBackendsPaths) {
    // Goes from the program to the list. The builders return a path without a method, so this test
    // cannot notice a call made with the wrong one; it checks the shape of the paths.
    const QList<ListedRoute> routes = listedRoutes();
    ASSERT_FALSE(routes.isEmpty());
    // Each row calls a builder with a filler, "v" for a text and 7 for a number, and the name
    // beside it serves the failure message. Nothing collects the builders by itself: one that is
    // added to ApiConfig is checked once it has a row here. A filler must not be empty, as an
    // empty segment matches no "{}".
    const QList<QPair<const char*, QString>> built = {
        {"calendarEventReminders", ApiConfig::calendarEventReminders(7)},
        {"clientConsentCheck", ApiConfig::clientConsentCheck(QStringLiteral("v"))},
        {"clientCourseDetail", ApiConfig::clientCourseDetail(QStringLiteral("v"))},
        {"customMeal", ApiConfig::customMeal(QStringLiteral("v"))},
        {"dietFolder", ApiConfig::dietFolder(QStringLiteral("v"))},
        {"dietLogForDate", ApiConfig::dietLogForDate(QStringLiteral("v"))},
        {"dietBarcode", ApiConfig::dietBarcode(QStringLiteral("v"))},
        {"clientGymInvite", ApiConfig::clientGymInvite(QStringLiteral("v"))},
        {"clientAcceptGymInvite", ApiConfig::clientAcceptGymInvite(QStringLiteral("v"))},
        {"clientGymInvitePaymentOptions", ApiConfig::clientGymInvitePaymentOptions(QStringLiteral("v"))},
        {"clientRejectGymInvite", ApiConfig::clientRejectGymInvite(QStringLiteral("v"))},
        {"clientGymInviteStartOnlineCheckout", ApiConfig::clientGymInviteStartOnlineCheckout(QStringLiteral("v"))},
        {"clientLesson", ApiConfig::clientLesson(7)},
        {"memberProfile", ApiConfig::memberProfile(QStringLiteral("v"))},
        {"clientNutritionistAvailableSlots", ApiConfig::clientNutritionistAvailableSlots(QStringLiteral("v"))},
        {"clientNutritionistSessionRate", ApiConfig::clientNutritionistSessionRate(QStringLiteral("v"))},
        {"savedDiet", ApiConfig::savedDiet(QStringLiteral("v"))},
        {"savedDietActivate", ApiConfig::savedDietActivate(QStringLiteral("v"))},
        {"savedDietFolders", ApiConfig::savedDietFolders(QStringLiteral("v"))},
        {"savedDietRefresh", ApiConfig::savedDietRefresh(QStringLiteral("v"))},
        {"clientSharedExerciseSave", ApiConfig::clientSharedExerciseSave(QStringLiteral("v"))},
        {"trainerAvailableSlots", ApiConfig::trainerAvailableSlots(QStringLiteral("v"))},
        {"trainerSessionRate", ApiConfig::trainerSessionRate(QStringLiteral("v"))},
        {"weeklyMealPlanDelete", ApiConfig::weeklyMealPlanDelete(7)},
        {"clientUpdateWorkout", ApiConfig::clientUpdateWorkout(QStringLiteral("v"))},
        {"clientWorkoutDetail", ApiConfig::clientWorkoutDetail(QStringLiteral("v"))},
        {"clientFullDetails", ApiConfig::clientFullDetails(QStringLiteral("v"))},
        {"trainerAcceptAppointment", ApiConfig::trainerAcceptAppointment(QStringLiteral("v"))},
        {"trainerDeclineAppointment", ApiConfig::trainerDeclineAppointment(QStringLiteral("v"))},
        {"trainerAssessmentById", ApiConfig::trainerAssessmentById(QStringLiteral("v"))},
        {"trainerClientAssessments", ApiConfig::trainerClientAssessments(QStringLiteral("v"))},
        {"trainerClientDietConsistency", ApiConfig::trainerClientDietConsistency(QStringLiteral("v"))},
        {"trainerClientNotes", ApiConfig::trainerClientNotes(QStringLiteral("v"))},
        {"trainerClientStrengthProgress", ApiConfig::trainerClientStrengthProgress(QStringLiteral("v"))},
        {"trainerClientUpcomingWorkouts", ApiConfig::trainerClientUpcomingWorkouts(QStringLiteral("v"))},
        {"trainerClientWeekStreak", ApiConfig::trainerClientWeekStreak(QStringLiteral("v"))},
        {"trainerClientWeightHistory", ApiConfig::trainerClientWeightHistory(QStringLiteral("v"))},
        {"trainerClientWorkoutLog", ApiConfig::trainerClientWorkoutLog(QStringLiteral("v"))},
        {"trainerClientShares", ApiConfig::trainerClientShares(QStringLiteral("v"))},
        {"trainerClientShareRevoke", ApiConfig::trainerClientShareRevoke(QStringLiteral("v"), QStringLiteral("v"))},
        {"trainerLessonUpdate", ApiConfig::trainerLessonUpdate(7)},
        {"trainerLessonAttendees", ApiConfig::trainerLessonAttendees(7)},
        {"trainerLessonCancel", ApiConfig::trainerLessonCancel(7)},
        {"trainerLessonComplete", ApiConfig::trainerLessonComplete(7)},
        {"trainerCourse", ApiConfig::trainerCourse(QStringLiteral("v"))},
        {"trainerCourseCancelFuture", ApiConfig::trainerCourseCancelFuture(QStringLiteral("v"))},
        {"trainerCourseLessons", ApiConfig::trainerCourseLessons(QStringLiteral("v"))},
        {"trainerCourseResubmit", ApiConfig::trainerCourseResubmit(QStringLiteral("v"))},
        {"trainerCourseSchedule", ApiConfig::trainerCourseSchedule(QStringLiteral("v"))},
        {"trainerNoteById", ApiConfig::trainerNoteById(QStringLiteral("v"))},
        {"trainerSplitFolder", ApiConfig::trainerSplitFolder(QStringLiteral("v"))},
        {"trainerSplit", ApiConfig::trainerSplit(QStringLiteral("v"))},
        {"trainerSplitFoldersForSplit", ApiConfig::trainerSplitFoldersForSplit(QStringLiteral("v"))},
        {"trainerWorkoutFolder", ApiConfig::trainerWorkoutFolder(QStringLiteral("v"))},
        {"trainerWorkout", ApiConfig::trainerWorkout(QStringLiteral("v"))},
        {"trainerWorkoutFoldersForWorkout", ApiConfig::trainerWorkoutFoldersForWorkout(QStringLiteral("v"))},
        {"nutritionistAppointmentComplete", ApiConfig::nutritionistAppointmentComplete(QStringLiteral("v"))},
        {"nutritionistAppointmentRecordPayment", ApiConfig::nutritionistAppointmentRecordPayment(QStringLiteral("v"))},
        {"nutritionistClientDetail", ApiConfig::nutritionistClientDetail(QStringLiteral("v"))},
        {"nutritionistClientDietConsistency", ApiConfig::nutritionistClientDietConsistency(QStringLiteral("v"))},
        {"nutritionistClientWeeklyMealPlan", ApiConfig::nutritionistClientWeeklyMealPlan(QStringLiteral("v"))},
        {"nutritionistClientWeightHistory", ApiConfig::nutritionistClientWeightHistory(QStringLiteral("v"))},
        {"ownerActivityType", ApiConfig::ownerActivityType(QStringLiteral("v"))},
        {"ownerApproveTrainer", ApiConfig::ownerApproveTrainer(QStringLiteral("v"))},
        {"ownerAutomatedMessage", ApiConfig::ownerAutomatedMessage(QStringLiteral("v"))},
        {"ownerAutomatedMessageToggle", ApiConfig::ownerAutomatedMessageToggle(QStringLiteral("v"))},
        {"ownerCourseApprove", ApiConfig::ownerCourseApprove(QStringLiteral("v"))},
        {"ownerCourseReject", ApiConfig::ownerCourseReject(QStringLiteral("v"))},
        {"ownerCrmPipelineClients", ApiConfig::ownerCrmPipelineClients(QStringLiteral("v"))},
        {"ownerCrmSubscriptionPipelineClients", ApiConfig::ownerCrmSubscriptionPipelineClients(QStringLiteral("v"))},
        {"ownerFacilityAvailability", ApiConfig::ownerFacilityAvailability(QStringLiteral("v"))},
        {"ownerFacilityInside", ApiConfig::ownerFacilityInside(QStringLiteral("v"))},
        {"ownerFacilitiesForType", ApiConfig::ownerFacilitiesForType(QStringLiteral("v"))},
        {"ownerGym", ApiConfig::ownerGym(QStringLiteral("v"))},
        {"ownerGymSwitch", ApiConfig::ownerGymSwitch(QStringLiteral("v"))},
        {"ownerOffer", ApiConfig::ownerOffer(QStringLiteral("v"))},
        {"ownerOfferRedemptions", ApiConfig::ownerOfferRedemptions(QStringLiteral("v"))},
        {"ownerConfirmFiscalPrint", ApiConfig::ownerConfirmFiscalPrint(QStringLiteral("v"))},
        {"ownerRefiscalizePayment", ApiConfig::ownerRefiscalizePayment(QStringLiteral("v"))},
        {"ownerRefundPayment", ApiConfig::ownerRefundPayment(QStringLiteral("v"))},
        {"ownerReceiptPdf", ApiConfig::ownerReceiptPdf(QStringLiteral("v"))},
        {"ownerReceiptDelete", ApiConfig::ownerReceiptDelete(QStringLiteral("v"))},
        {"ownerRejectTrainer", ApiConfig::ownerRejectTrainer(QStringLiteral("v"))},
        {"ownerShiftRequestDecide", ApiConfig::ownerShiftRequestDecide(QStringLiteral("v"))},
        {"ownerShift", ApiConfig::ownerShift(QStringLiteral("v"))},
        {"ownerSmtpOAuthAuthorize", ApiConfig::ownerSmtpOAuthAuthorize(QStringLiteral("v"))},
        {"ownerSubscriptionPlan", ApiConfig::ownerSubscriptionPlan(QStringLiteral("v"))},
        {"ownerTrainerCommission", ApiConfig::ownerTrainerCommission(QStringLiteral("v"))},
        {"ownerWaiverTemplate", ApiConfig::ownerWaiverTemplate(QStringLiteral("v"))},
        {"staffApproveCertificate", ApiConfig::staffApproveCertificate(7)},
        {"staffApproveTransfer", ApiConfig::staffApproveTransfer(QStringLiteral("v"))},
        {"staffClientAnagrafica", ApiConfig::staffClientAnagrafica(QStringLiteral("v"))},
        {"staffDeleteCertificate", ApiConfig::staffDeleteCertificate(QStringLiteral("v"))},
        {"staffCancelGymInvite", ApiConfig::staffCancelGymInvite(QStringLiteral("v"))},
        {"staffConfirmGymInvitePaperwork", ApiConfig::staffConfirmGymInvitePaperwork(QStringLiteral("v"))},
        {"staffKickClient", ApiConfig::staffKickClient(QStringLiteral("v"))},
        {"staffMember", ApiConfig::staffMember(QStringLiteral("v"))},
        {"staffMemberPhone", ApiConfig::staffMemberPhone(QStringLiteral("v"))},
        {"staffMyShiftRequestWithdraw", ApiConfig::staffMyShiftRequestWithdraw(QStringLiteral("v"))},
        {"staffMyShiftRequest", ApiConfig::staffMyShiftRequest(QStringLiteral("v"))},
        {"staffPhotoSnapSessionStatus", ApiConfig::staffPhotoSnapSessionStatus(QStringLiteral("v"))},
        {"staffRejectCertificate", ApiConfig::staffRejectCertificate(7)},
        {"staffRejectTransfer", ApiConfig::staffRejectTransfer(QStringLiteral("v"))},
        {"staffSigningSessionStatus", ApiConfig::staffSigningSessionStatus(QStringLiteral("v"))},
        {"staffTesseraById", ApiConfig::staffTesseraById(QStringLiteral("v"))},
        {"staffTrainerSchedule", ApiConfig::staffTrainerSchedule(QStringLiteral("v"))},
        {"staffUpdateCertificate", ApiConfig::staffUpdateCertificate(QStringLiteral("v"))},
        {"staffUploadCertificate", ApiConfig::staffUploadCertificate(QStringLiteral("v"))},
        {"waiverDetail", ApiConfig::waiverDetail(QStringLiteral("v"))},
        {"communityPostDelete", ApiConfig::communityPostDelete(QStringLiteral("v"))},
        {"communityPostAttachmentPreview", ApiConfig::communityPostAttachmentPreview(QStringLiteral("v"))},
        {"communityPostComments", ApiConfig::communityPostComments(QStringLiteral("v"))},
        {"communityPostInsights", ApiConfig::communityPostInsights(QStringLiteral("v"))},
        {"communityPostLike", ApiConfig::communityPostLike(QStringLiteral("v"))},
        {"communityPostParticipate", ApiConfig::communityPostParticipate(QStringLiteral("v"))},
        {"communityPostPin", ApiConfig::communityPostPin(QStringLiteral("v"))},
        {"communityPostSaveToMyPlans", ApiConfig::communityPostSaveToMyPlans(QStringLiteral("v"))},
        {"communityPostShare", ApiConfig::communityPostShare(QStringLiteral("v"))},
        {"customSticker", ApiConfig::customSticker(QStringLiteral("v"))},
        {"deleteMessage", ApiConfig::deleteMessage(QStringLiteral("v"))},
        {"messagePostLike", ApiConfig::messagePostLike(QStringLiteral("v"))},
        {"reactToMessage", ApiConfig::reactToMessage(QStringLiteral("v"))},
        {"notificationGym", ApiConfig::notificationGym(QStringLiteral("v"))},
        {"notificationRead", ApiConfig::notificationRead(QStringLiteral("v"))},
        {"friendRequestCancel", ApiConfig::friendRequestCancel(7)},
        {"friendRemove", ApiConfig::friendRemove(QStringLiteral("v"))},
        {"friendProgress", ApiConfig::friendProgress(QStringLiteral("v"))},
        {"userFollow", ApiConfig::userFollow(QStringLiteral("v"))},
        {"userFollowers", ApiConfig::userFollowers(QStringLiteral("v"))},
        {"userFollowing", ApiConfig::userFollowing(QStringLiteral("v"))},
        {"recordAppointmentPayment", ApiConfig::recordAppointmentPayment(QStringLiteral("v"))},
        {"exercise", ApiConfig::exercise(QStringLiteral("v"))},
        {"exerciseVideoComplete", ApiConfig::exerciseVideoComplete(QStringLiteral("v"))},
        {"exerciseVideoFromCatalog", ApiConfig::exerciseVideoFromCatalog(QStringLiteral("v"))},
        {"kioskDevice", ApiConfig::kioskDevice(QStringLiteral("v"))},
        {"lessonCancelEnrollment", ApiConfig::lessonCancelEnrollment(7)},
        {"lessonEnroll", ApiConfig::lessonEnroll(7)},
        {"lessonReconfirm", ApiConfig::lessonReconfirm(7)},
        {"physiquePhotoDelete", ApiConfig::physiquePhotoDelete(7)},
        {"proBusyBlock", ApiConfig::proBusyBlock(QStringLiteral("v"))},
        {"terminalPaymentStatus", ApiConfig::terminalPaymentStatus(QStringLiteral("v"))},
    };
    QStringList outside;
    for (const auto& [name, path] : built) {
        // Keeps what stands before the first question mark, or the whole path when there is none;
        // left in, a query would become part of the last segment and spoil its comparison.
        const QString bare = path.section(QLatin1Char('?'), 0, 0);
        if (isListed(routes, QStringLiteral("*"), bare)) continue;
        // Asked only for a path that is not listed. With no awaited entries any_of is false, so
        // such a path goes straight to outside.
        const bool awaited = std::any_of(kAwaitingTheBackend.cbegin(), kAwaitingTheBackend.cend(), [&](const QString& entry) {
            // Turns the awaited entry into a list of one route, so the same matcher can be used.
            // An entry "GET /api/x/:id" loses its method, ":id" becomes "{}", and the result takes
            // the built path /api/x/v. The replacement is needed because isListed knows
            // placeholders with a colon on the side of the path asked about, not on the listed
            // side, where ":id" would be taken as a literal.
            return isListed({{QStringLiteral("ANY"), entry.section(QLatin1Char(' '), 1).replace(QRegularExpression(QStringLiteral(":[A-Za-z]+")), QStringLiteral("{}")).split(QLatin1Char('/'))}},
                            QStringLiteral("*"), bare);
        });
        // Names the builder along with its path, as the filler values make many of the paths look
        // alike.
        if (!awaited) outside.append(QString::fromUtf8(name) + QLatin1String(": ") + bare);
    }
    // Checked once after the loop, so a single run reports every path that is not listed, one on
    // each line.
    EXPECT_TRUE(outside.isEmpty()) << outside.join(QLatin1Char('\n')).toStdString();
}

}  // namespace backend_routes_test
