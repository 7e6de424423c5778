/*
 * Decides which backend the program talks to and spells the paths of its requests. baseUrl() looks
 * for an override, then the environment, then the built-in address, and wsUrl() derives the socket
 * address from the result. The path builders return text that starts with "/api/" and holds no
 * host, which is why the base address is kept without a trailing slash. Text values go through
 * segment() or query(), 64-bit ids are printed as digits, and PathValue turns values of mixed
 * types into text first. The shared state is the override, which has no lock: it must not be set
 * while another thread reads it.
 */
#include "config/api_config.h"

#include "build_settings.h"

#include "core/http_types.h"

#include <QJsonValue>
#include <QLocale>
#include <QMetaType>
#include <QVariant>
#include <cmath>
#include <optional>

namespace ApiConfig {

namespace {
// Returned by reference so that setBaseUrl() can change it in place. Being a local static, it is
// created on first use and is ready even when called during static initialization. No value means
// no override.
std::optional<QString>& overridden() {
    static std::optional<QString> url;
    return url;
}
// Works on its own copy and removes repeated slashes too: "host/api//" becomes "host/api". The
// loop ends on an empty text, which does not end with a slash.
QString withoutTrailingSlash(QString url) {
    while (url.endsWith(QLatin1Char('/'))) url.chop(1);
    return url;
}
}  // namespace

// Evaluated afresh on each call, so a new override or environment value applies to the next
// request; a caller that stores the result keeps the old address.
QString baseUrl() {
    if (overridden()) return *overridden();
    // Trimming makes a variable that holds nothing but spaces count as unset, and the built-in
    // address is used.
    const QString env = qEnvironmentVariable("MOVARA_BACKEND_URL").trimmed();
    if (!env.isEmpty()) return withoutTrailingSlash(env);
    // QStringLiteral needs the macro to expand to a string literal, not to a variable or a
    // function call.
    return withoutTrailingSlash(QStringLiteral(MOVARA_BACKEND_BASE_URL));
}

// An empty text removes the override, and baseUrl() falls back to the environment or the built-in
// address. Other text is stripped before it is stored, since baseUrl() returns the override as it
// stands.
void setBaseUrl(const QString& url) {
    if (url.isEmpty()) overridden().reset();
    else overridden() = withoutTrailingSlash(url);
}

QString wsUrl() {
    QString url = baseUrl();
    const qsizetype at = url.indexOf(QLatin1String("http"));
    // Replaces just the four letters "http", which handles both schemes: "http:" becomes "ws:",
    // and in "https:" the remaining "s" gives "wss:". An address without "http" is returned
    // unchanged.
    if (at >= 0) url.replace(at, 4, QStringLiteral("ws"));
    return url;
}

// ---- Path values ----

namespace {
// Writes a whole number without a decimal part, because ids read from JSON arrive as doubles and
// have to look like integers in a path: 42.0 gives "42", 2.5 gives "2.5".
QString doubleText(double value) {
    // The finite test is needed because infinity equals its own truncation and would otherwise
    // pass as a whole number.
    if (std::isfinite(value) && value == std::trunc(value)) {
        if (value == 0) return QStringLiteral("0");  // also -0.0
        // The 'f' format avoids exponents, so a long id keeps its plain digits.
        return QString::number(value, 'f', 0);
    }
    // Uses the fewest digits that read back as the same double, so 0.1 stays "0.1" without
    // rounding noise.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// Gives one spelling to an id whatever type it came in: the integer 7, the double 7.0 and the JSON
// number 7 become "7".
QString variantText(const QVariant& value) {
    // An absent value becomes an empty text and not an error, so a caller that needs an id in the
    // path has to check for it beforehand.
    if (!value.isValid() || value.isNull()) return QString();
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // A float is widened to double first, and then follows the same whole-number rule.
        return doubleText(value.toDouble());
    case QMetaType::QJsonValue: {
        const QJsonValue json = value.toJsonValue();
        // JSON has a single number type, so isDouble() is true for whole numbers as well, and they
        // need the same treatment as a double.
        if (json.isDouble()) return doubleText(json.toDouble());
        // Goes one level deeper at most: toVariant() turns the JSON value into a plain string,
        // bool, list, map or null, not into another QJsonValue. A JSON null then ends in the null
        // test above.
        return variantText(json.toVariant());
    }
    default:
        // Strings and integers end up here and keep their usual text.
        return value.toString();
    }
}

// Takes a single value, not a joined path: the slashes between the fixed parts must stay as they
// are, so the builders add those parts outside this call.
QString segment(const QString& value) { return http::encodePathSegment(value); }
// For values after a "?", where other characters have a meaning than in a path, such as "&"
// between two parameters. The two CRM list builders use it.
QString query(const QString& value) { return http::encodeQueryComponent(value); }
}  // namespace

// The bytes are read as UTF-8. As with the other constructors, the text is fixed here, and
// encoding is left to the builder that uses it.
PathValue::PathValue(const char* value) : m_text(QString::fromUtf8(value)) {}
// Passing 15.0 gives "15", the same path as the text "15".
PathValue::PathValue(double value) : m_text(doubleText(value)) {}
// Accepts a field taken straight from decoded JSON, whether the id in it is a number or a string.
PathValue::PathValue(const QVariant& value) : m_text(variantText(value)) {}

// ---- Path builders ----

using namespace Qt::StringLiterals;

// Client ("/api/client/", "/api/clients/")
QString calendarEventReminders(qint64 eventId) {
    // Integer ids skip the encoding, since their digits need none: event 31 gives
    // "/api/client/calendar/events/31/reminders". The % operator joins the parts lazily, and the
    // QString return type makes the final text, so the return type should not become auto.
    return u"/api/client/calendar/events/"_s % QString::number(eventId) % u"/reminders"_s;
}
QString clientConsentCheck(const QString& trainerId) { return u"/api/client/consent/check/"_s % segment(trainerId); }
QString clientCourseDetail(const QString& courseId) { return u"/api/client/courses/"_s % segment(courseId); }
QString customMeal(const QString& mealId) { return u"/api/client/custom-meals/"_s % segment(mealId); }
QString dietFolder(const QString& folderId) { return u"/api/client/diet-folders/"_s % segment(folderId); }
// PathValue holds raw text, so it still has to pass through segment() here, as in the other
// builders that take one.
QString dietLogForDate(const PathValue& date) { return u"/api/client/diet-log/"_s % segment(date.text()); }
// A barcode is text and not a number: as an integer, "00123" would lose its leading zeros.
QString dietBarcode(const QString& barcode) { return u"/api/client/diet/barcode/"_s % segment(barcode); }
QString clientGymInvite(const QString& inviteId) { return u"/api/client/gym-invite/"_s % segment(inviteId); }
// The actions on an invitation share the prefix and the id, and the last part selects the action.
// The builder supplies the path alone; the HTTP method is the caller's choice.
QString clientAcceptGymInvite(const QString& inviteId) {
    return u"/api/client/gym-invite/"_s % segment(inviteId) % u"/accept"_s;
}
QString clientGymInvitePaymentOptions(const QString& inviteId) {
    return u"/api/client/gym-invite/"_s % segment(inviteId) % u"/payment-options"_s;
}
QString clientRejectGymInvite(const QString& inviteId) {
    return u"/api/client/gym-invite/"_s % segment(inviteId) % u"/reject"_s;
}
// Takes a PathValue where its siblings take text, so an id of 17.0 from JSON reaches the same
// invitation as "17".
QString clientGymInviteStartOnlineCheckout(const PathValue& inviteId) {
    return u"/api/client/gym-invite/"_s % segment(inviteId.text()) % u"/start-online-checkout"_s;
}
QString clientLesson(qint64 lessonId) { return u"/api/client/lessons/"_s % QString::number(lessonId); }
QString memberProfile(const QString& userId) { return u"/api/client/member/"_s % segment(userId); }
QString clientNutritionistAvailableSlots(const QString& nutritionistId) {
    return u"/api/client/nutritionists/"_s % segment(nutritionistId) % u"/available-slots"_s;
}
QString clientNutritionistSessionRate(const QString& nutritionistId) {
    return u"/api/client/nutritionists/"_s % segment(nutritionistId) % u"/session-rate"_s;
}
// The bare path names the diet itself; the three builders below add an action or a sublist to it.
QString savedDiet(const QString& dietId) { return u"/api/client/saved-diets/"_s % segment(dietId); }
QString savedDietActivate(const QString& dietId) {
    return u"/api/client/saved-diets/"_s % segment(dietId) % u"/activate"_s;
}
// Starts from a diet and leads to its folders, while dietFolder() starts from a folder id. The two
// ids are not interchangeable.
QString savedDietFolders(const QString& dietId) {
    return u"/api/client/saved-diets/"_s % segment(dietId) % u"/folders"_s;
}
QString savedDietRefresh(const QString& dietId) {
    return u"/api/client/saved-diets/"_s % segment(dietId) % u"/refresh"_s;
}
QString clientSharedExerciseSave(const QString& exerciseId) {
    return u"/api/client/shared-exercises/"_s % segment(exerciseId) % u"/save"_s;
}
QString trainerAvailableSlots(const QString& trainerId) {
    return u"/api/client/trainers/"_s % segment(trainerId) % u"/available-slots"_s;
}
QString trainerSessionRate(const QString& trainerId) {
    return u"/api/client/trainers/"_s % segment(trainerId) % u"/session-rate"_s;
}
// "Delete" is in the function's name but not in the path, so the caller has to send the matching
// HTTP method.
QString weeklyMealPlanDelete(qint64 entryId) { return u"/api/client/weekly-meal-plan/"_s % QString::number(entryId); }
// The path has "workout" in the singular, while clientWorkoutDetail() has "workouts". They are two
// different paths and should not be merged into one prefix.
QString clientUpdateWorkout(const QString& workoutId) { return u"/api/client/workout/"_s % segment(workoutId); }
QString clientWorkoutDetail(const PathValue& workoutId) {
    return u"/api/client/workouts/"_s % segment(workoutId.text());
}
QString clientFullDetails(const PathValue& clientId) {
    // The prefix is "/api/clients/", in the plural, and not the "/api/client/" of the builders
    // above.
    return u"/api/clients/"_s % segment(clientId.text()) % u"/full-details"_s;
}

// Trainer ("/api/trainer/")
QString trainerAcceptAppointment(const QString& appointmentId) {
    return u"/api/trainer/appointments/"_s % segment(appointmentId) % u"/accept"_s;
}
QString trainerDeclineAppointment(const QString& appointmentId) {
    return u"/api/trainer/appointments/"_s % segment(appointmentId) % u"/decline"_s;
}
QString trainerAssessmentById(const QString& assessmentId) {
    return u"/api/trainer/assessments/"_s % segment(assessmentId);
}
QString trainerClientAssessments(const PathValue& clientId) {
    // The trainer's reports on a client lie under "client/" in the singular; the shares further
    // down use "clients/".
    return u"/api/trainer/client/"_s % segment(clientId.text()) % u"/assessments"_s;
}
QString trainerClientDietConsistency(const PathValue& clientId) {
    return u"/api/trainer/client/"_s % segment(clientId.text()) % u"/diet-consistency"_s;
}
QString trainerClientNotes(const PathValue& clientId) {
    return u"/api/trainer/client/"_s % segment(clientId.text()) % u"/notes"_s;
}
QString trainerClientStrengthProgress(const PathValue& clientId) {
    return u"/api/trainer/client/"_s % segment(clientId.text()) % u"/strength-progress"_s;
}
QString trainerClientUpcomingWorkouts(const QString& clientId) {
    return u"/api/trainer/client/"_s % segment(clientId) % u"/upcoming-workouts"_s;
}
QString trainerClientWeekStreak(const PathValue& clientId) {
    return u"/api/trainer/client/"_s % segment(clientId.text()) % u"/week-streak"_s;
}
QString trainerClientWeightHistory(const PathValue& clientId) {
    return u"/api/trainer/client/"_s % segment(clientId.text()) % u"/weight-history"_s;
}
QString trainerClientWorkoutLog(const PathValue& clientId) {
    return u"/api/trainer/client/"_s % segment(clientId.text()) % u"/workout-log"_s;
}
QString trainerClientShares(const PathValue& clientId) {
    return u"/api/trainer/clients/"_s % segment(clientId.text()) % u"/shares"_s;
}
QString trainerClientShareRevoke(const PathValue& clientId, const QString& shareId) {
    // Two values, each encoded on its own: client 8 and share "s3" give
    // "/api/trainer/clients/8/shares/s3". Encoding the joined text instead would also treat the
    // slashes between them as data.
    return u"/api/trainer/clients/"_s % segment(clientId.text()) % u"/shares/"_s % segment(shareId);
}
// Lessons are addressed by their own number below "courses/lessons/", without the course id. In
// trainerCourseLessons() the order is reversed: course id first, then "lessons".
QString trainerLessonUpdate(qint64 lessonId) { return u"/api/trainer/courses/lessons/"_s % QString::number(lessonId); }
QString trainerLessonAttendees(qint64 lessonId) {
    return u"/api/trainer/courses/lessons/"_s % QString::number(lessonId) % u"/attendees"_s;
}
QString trainerLessonCancel(qint64 lessonId) {
    return u"/api/trainer/courses/lessons/"_s % QString::number(lessonId) % u"/cancel"_s;
}
QString trainerLessonComplete(qint64 lessonId) {
    return u"/api/trainer/courses/lessons/"_s % QString::number(lessonId) % u"/complete"_s;
}
QString trainerCourse(const QString& courseId) { return u"/api/trainer/courses/"_s % segment(courseId); }
// Unlike trainerLessonCancel(), which names one lesson, this path is built from the course id.
QString trainerCourseCancelFuture(const PathValue& courseId) {
    return u"/api/trainer/courses/"_s % segment(courseId.text()) % u"/cancel-future"_s;
}
QString trainerCourseLessons(const QString& courseId) {
    return u"/api/trainer/courses/"_s % segment(courseId) % u"/lessons"_s;
}
QString trainerCourseResubmit(const QString& courseId) {
    return u"/api/trainer/courses/"_s % segment(courseId) % u"/resubmit"_s;
}
QString trainerCourseSchedule(const QString& courseId) {
    return u"/api/trainer/courses/"_s % segment(courseId) % u"/schedule"_s;
}
QString trainerNoteById(const QString& noteId) { return u"/api/trainer/notes/"_s % segment(noteId); }
QString trainerSplitFolder(const QString& folderId) { return u"/api/trainer/split-folders/"_s % segment(folderId); }
QString trainerSplit(const QString& splitId) { return u"/api/trainer/splits/"_s % segment(splitId); }
// Takes a split id and leads to the folders of that split; trainerSplitFolder() takes a folder id.
// The workout builders below are paired the same way.
QString trainerSplitFoldersForSplit(const QString& splitId) {
    return u"/api/trainer/splits/"_s % segment(splitId) % u"/folders"_s;
}
QString trainerWorkoutFolder(const QString& folderId) { return u"/api/trainer/workout-folders/"_s % segment(folderId); }
QString trainerWorkout(const QString& workoutId) { return u"/api/trainer/workouts/"_s % segment(workoutId); }
QString trainerWorkoutFoldersForWorkout(const QString& workoutId) {
    return u"/api/trainer/workouts/"_s % segment(workoutId) % u"/folders"_s;
}

// Nutritionist ("/api/nutritionist/")
QString nutritionistAppointmentComplete(const QString& appointmentId) {
    return u"/api/nutritionist/appointments/"_s % segment(appointmentId) % u"/complete"_s;
}
// Has the same ending as recordAppointmentPayment() further down, but under the nutritionist
// prefix; the two are separate paths.
QString nutritionistAppointmentRecordPayment(const QString& appointmentId) {
    return u"/api/nutritionist/appointments/"_s % segment(appointmentId) % u"/record-payment"_s;
}
QString nutritionistClientDetail(const QString& clientId) { return u"/api/nutritionist/client/"_s % segment(clientId); }
QString nutritionistClientDietConsistency(const QString& clientId) {
    return u"/api/nutritionist/client/"_s % segment(clientId) % u"/diet-consistency"_s;
}
QString nutritionistClientWeeklyMealPlan(const QString& clientId) {
    return u"/api/nutritionist/client/"_s % segment(clientId) % u"/weekly-meal-plan"_s;
}
QString nutritionistClientWeightHistory(const QString& clientId) {
    return u"/api/nutritionist/client/"_s % segment(clientId) % u"/weight-history"_s;
}

// Owner ("/api/owner/")
QString ownerActivityType(const QString& activityTypeId) {
    return u"/api/owner/activity-types/"_s % segment(activityTypeId);
}
QString ownerApproveTrainer(const QString& trainerId) { return u"/api/owner/approve-trainer/"_s % segment(trainerId); }
// Names the message itself; the toggle has a path of its own, so switching a message on or off
// does not need its other fields in this path.
QString ownerAutomatedMessage(const QString& messageId) {
    return u"/api/owner/automated-messages/"_s % segment(messageId);
}
QString ownerAutomatedMessageToggle(const QString& messageId) {
    return u"/api/owner/automated-messages/"_s % segment(messageId) % u"/toggle"_s;
}
QString ownerCourseApprove(const QString& courseId) {
    return u"/api/owner/courses/"_s % segment(courseId) % u"/approve"_s;
}
QString ownerCourseReject(const QString& courseId) {
    return u"/api/owner/courses/"_s % segment(courseId) % u"/reject"_s;
}
QString ownerCrmPipelineClients(const QString& status) {
    // The value follows "?", so it is encoded as a query component. The result already contains
    // the question mark: a caller that adds a parameter has to join it with "&".
    return u"/api/owner/crm/pipeline-clients?status="_s % query(status);
}
QString ownerCrmSubscriptionPipelineClients(const QString& bucket) {
    // Same form as above, with the parameter name "bucket"; the name is fixed text and is not
    // encoded.
    return u"/api/owner/crm/subscription-pipeline-clients?bucket="_s % query(bucket);
}
QString ownerFacilityAvailability(const QString& facilityId) {
    return u"/api/owner/facilities/"_s % segment(facilityId) % u"/availability"_s;
}
QString ownerFacilityInside(const QString& facilityId) {
    return u"/api/owner/facilities/"_s % segment(facilityId) % u"/inside"_s;
}
QString ownerFacilitiesForType(const QString& id) { return u"/api/owner/facilities/"_s % segment(id); }
QString ownerGym(const QString& gymId) { return u"/api/owner/gyms/"_s % segment(gymId); }
QString ownerGymSwitch(const QString& gymId) { return u"/api/owner/gyms/"_s % segment(gymId) % u"/switch"_s; }
QString ownerOffer(const QString& offerId) { return u"/api/owner/offers/"_s % segment(offerId); }
QString ownerOfferRedemptions(const QString& offerId) {
    return u"/api/owner/offers/"_s % segment(offerId) % u"/redemptions"_s;
}
QString ownerConfirmFiscalPrint(const QString& paymentId) {
    // The payment builders from here on share one prefix and differ in the last part, so it is the
    // payment id that they need.
    return u"/api/owner/payments/"_s % segment(paymentId) % u"/fiscal-confirm"_s;
}
QString ownerRefiscalizePayment(const QString& paymentId) {
    return u"/api/owner/payments/"_s % segment(paymentId) % u"/refiscalize"_s;
}
QString ownerRefundPayment(const QString& paymentId) {
    return u"/api/owner/payments/"_s % segment(paymentId) % u"/refund"_s;
}
QString ownerReceiptPdf(const QString& paymentId) {
    // The Italian word is part of the path and not a text for the user, so it must not be
    // translated.
    return u"/api/owner/payments/"_s % segment(paymentId) % u"/ricevuta-pdf"_s;
}
// Expects a receipt id under "receipts/", not the payment id that ownerReceiptPdf() takes.
QString ownerReceiptDelete(const QString& receiptId) { return u"/api/owner/receipts/"_s % segment(receiptId); }
QString ownerRejectTrainer(const QString& trainerId) { return u"/api/owner/reject-trainer/"_s % segment(trainerId); }
QString ownerShiftRequestDecide(const QString& requestId) {
    // Takes the id of a request, while ownerShift() right below takes the id of a shift. The word
    // "requests" in the path keeps the two apart.
    return u"/api/owner/shifts/requests/"_s % segment(requestId) % u"/decide"_s;
}
QString ownerShift(const QString& shiftId) { return u"/api/owner/shifts/"_s % segment(shiftId); }
QString ownerSmtpOAuthAuthorize(const QString& provider) {
    // The value is a provider's name and not an id, but it fills one path segment and is encoded
    // in the same way.
    return u"/api/owner/smtp-oauth/"_s % segment(provider) % u"/authorize"_s;
}
QString ownerSubscriptionPlan(const QString& planId) { return u"/api/owner/subscription-plans/"_s % segment(planId); }
QString ownerTrainerCommission(const PathValue& trainerId) {
    return u"/api/owner/trainers/"_s % segment(trainerId.text()) % u"/commission"_s;
}
QString ownerWaiverTemplate(const PathValue& templateId) {
    return u"/api/owner/waiver-templates/"_s % segment(templateId.text());
}

// Staff ("/api/staff/")
QString staffApproveCertificate(qint64 certificateId) {
    // Certificate ids are integers here and in staffRejectCertificate(), but text in the delete,
    // update and upload builders. For a plain number the result is the same: 12 and "12" both end
    // the path with "12".
    return u"/api/staff/approve-certificate/"_s % QString::number(certificateId);
}
QString staffApproveTransfer(const QString& transferId) {
    return u"/api/staff/approve-transfer/"_s % segment(transferId);
}
QString staffClientAnagrafica(const PathValue& clientId) {
    // "anagrafica" is a fixed part of the path too, and is left untranslated.
    return u"/api/staff/clients/"_s % segment(clientId.text()) % u"/anagrafica"_s;
}
QString staffDeleteCertificate(const QString& id) { return u"/api/staff/delete-certificate/"_s % segment(id); }
QString staffCancelGymInvite(const QString& inviteId) {
    return u"/api/staff/gym-invite/"_s % segment(inviteId) % u"/cancel"_s;
}
QString staffConfirmGymInvitePaperwork(const QString& inviteId) {
    return u"/api/staff/gym-invite/"_s % segment(inviteId) % u"/confirm-paperwork"_s;
}
// The action comes before the id in this path, so nothing follows the client's id.
QString staffKickClient(const PathValue& clientId) { return u"/api/staff/kick-client/"_s % segment(clientId.text()); }
QString staffMember(const QString& memberId) { return u"/api/staff/member/"_s % segment(memberId); }
QString staffMemberPhone(const PathValue& memberId) {
    return u"/api/staff/member/"_s % segment(memberId.text()) % u"/phone"_s;
}
QString staffMyShiftRequestWithdraw(const QString& requestId) {
    // Needs the id of the request being withdrawn. staffMyShiftRequest() below has a similar path,
    // but it takes the shift id and ends in the singular "request".
    return u"/api/staff/my-shifts/requests/"_s % segment(requestId);
}
QString staffMyShiftRequest(const QString& shiftId) {
    return u"/api/staff/my-shifts/"_s % segment(shiftId) % u"/request"_s;
}
QString staffPhotoSnapSessionStatus(const QString& sessionId) {
    // Addresses one session by its id; staffSigningSessionStatus() has the same form for signing
    // sessions, and ids of the two kinds are not interchangeable.
    return u"/api/staff/photo-snap-session/"_s % segment(sessionId) % u"/status"_s;
}
QString staffRejectCertificate(qint64 certificateId) {
    return u"/api/staff/reject-certificate/"_s % QString::number(certificateId);
}
QString staffRejectTransfer(const QString& transferId) {
    return u"/api/staff/reject-transfer/"_s % segment(transferId);
}
QString staffSigningSessionStatus(const QString& sessionId) {
    return u"/api/staff/signing-session/"_s % segment(sessionId) % u"/status"_s;
}
QString staffTesseraById(const QString& cardId) { return u"/api/staff/tessera/"_s % segment(cardId); }
QString staffTrainerSchedule(const QString& trainerId) {
    return u"/api/staff/trainer/"_s % segment(trainerId) % u"/schedule"_s;
}
QString staffUpdateCertificate(const QString& id) { return u"/api/staff/update-certificate/"_s % segment(id); }
QString staffUploadCertificate(const QString& id) { return u"/api/staff/upload-certificate/"_s % segment(id); }
QString waiverDetail(const QString& waiverId) { return u"/api/staff/waiver/"_s % segment(waiverId); }

// Community ("/api/community/")
QString communityPostDelete(const QString& postId) { return u"/api/community/posts/"_s % segment(postId); }
QString communityPostAttachmentPreview(const QString& postId) {
    return u"/api/community/posts/"_s % segment(postId) % u"/attachment-preview"_s;
}
QString communityPostComments(const QString& postId) {
    return u"/api/community/posts/"_s % segment(postId) % u"/comments"_s;
}
QString communityPostInsights(const QString& postId) {
    return u"/api/community/posts/"_s % segment(postId) % u"/insights"_s;
}
// The path does not say whether the like is set or removed; that is left to the request the caller
// sends.
QString communityPostLike(const QString& postId) { return u"/api/community/posts/"_s % segment(postId) % u"/like"_s; }
QString communityPostParticipate(const QString& postId) {
    return u"/api/community/posts/"_s % segment(postId) % u"/participate"_s;
}
QString communityPostPin(const QString& postId) { return u"/api/community/posts/"_s % segment(postId) % u"/pin"_s; }
QString communityPostSaveToMyPlans(const QString& postId) {
    return u"/api/community/posts/"_s % segment(postId) % u"/save-to-my-plans"_s;
}
QString communityPostShare(const QString& postId) { return u"/api/community/posts/"_s % segment(postId) % u"/share"_s; }

// Messages ("/api/messages/")
QString customSticker(const QString& stickerId) { return u"/api/messages/stickers/custom/"_s % segment(stickerId); }
QString deleteMessage(const QString& messageId) { return u"/api/messages/"_s % segment(messageId); }
QString messagePostLike(const QString& messageId) { return u"/api/messages/"_s % segment(messageId) % u"/post-like"_s; }
QString reactToMessage(const QString& messageId) { return u"/api/messages/"_s % segment(messageId) % u"/react"_s; }

// Notifications ("/api/notifications/")
QString notificationGym(const QString& gymId) { return u"/api/notifications/gyms/"_s % segment(gymId); }
QString notificationRead(const QString& notificationId) {
    return u"/api/notifications/"_s % segment(notificationId) % u"/read"_s;
}

// Users and friends ("/api/users/", "/api/friends/")
QString friendRequestCancel(qint64 requestId) { return u"/api/friends/request/"_s % QString::number(requestId); }
QString friendRemove(const QString& userId) { return u"/api/friends/"_s % segment(userId); }
QString friendProgress(const QString& userId) { return u"/api/friends/"_s % segment(userId) % u"/progress"_s; }
QString userFollow(const QString& userId) { return u"/api/users/"_s % segment(userId) % u"/follow"_s; }
QString userFollowers(const QString& userId) { return u"/api/users/"_s % segment(userId) % u"/followers"_s; }
QString userFollowing(const QString& userId) { return u"/api/users/"_s % segment(userId) % u"/following"_s; }

// Lessons, exercises and other shared paths
QString recordAppointmentPayment(const QString& appointmentId) {
    // Built from the appointment alone, without a role in the prefix, and so is
    // appointmentCancel() below.
    return u"/api/appointments/"_s % segment(appointmentId) % u"/record-payment"_s;
}
QString appointmentCancel(const QString& appointmentId) { return u"/api/appointments/"_s % segment(appointmentId) % u"/cancel"_s; }
QString clientApplyOfferToRenewal(const QString& offerId) {
    // Lies under "/api/client/", although it is listed with the shared paths.
    return u"/api/client/offers/"_s % segment(offerId) % u"/apply-to-renewal"_s;
}
QString gymChallengeConfirmCompletion(const QString& completionId) {
    // The id is that of one completion, not of the challenge it belongs to.
    return u"/api/gym-challenges/completions/"_s % segment(completionId) % u"/confirm"_s;
}
QString exercise(const QString& exerciseId) { return u"/api/exercises/"_s % segment(exerciseId); }
QString exerciseVideoComplete(const QString& exerciseId) {
    // The last two parts are fixed text, so their slash is written out and not encoded; the same
    // goes for the catalogue variant below.
    return u"/api/exercises/"_s % segment(exerciseId) % u"/video/complete"_s;
}
QString exerciseVideoFromCatalog(const QString& exerciseId) {
    return u"/api/exercises/"_s % segment(exerciseId) % u"/video/from-catalog"_s;
}
QString kioskDevice(const QString& deviceId) { return u"/api/kiosk/devices/"_s % segment(deviceId); }
QString lessonCancelEnrollment(qint64 lessonId) {
    // Cancels from the participant's side, as the function's name has it; trainerLessonCancel()
    // has the same ending under "/api/trainer/courses/lessons/". The prefix is what tells them
    // apart.
    return u"/api/lessons/"_s % QString::number(lessonId) % u"/cancel"_s;
}
QString lessonEnroll(qint64 lessonId) { return u"/api/lessons/"_s % QString::number(lessonId) % u"/enroll"_s; }
QString lessonReconfirm(qint64 lessonId) { return u"/api/lessons/"_s % QString::number(lessonId) % u"/reconfirm"_s; }
QString physiquePhotoDelete(qint64 photoId) { return u"/api/physique/photo/"_s % QString::number(photoId); }
QString proBusyBlock(const QString& blockId) { return u"/api/pro/busy/"_s % segment(blockId); }
QString terminalPaymentStatus(const PathValue& paymentId) {
    // As a PathValue, the payment id may come as a number or as text and gives the same path
    // either way.
    return u"/api/terminal/payment-status/"_s % segment(paymentId.text());
}

}  // namespace ApiConfig
