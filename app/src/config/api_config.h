#pragma once
// The backend's addresses: base URL, websocket origin and the builders of
// every REST path that has a variable part.
//
// Every inserted value is percent-encoded as exactly one path segment (so a
// value holding "/", "?", "#" or ".." can never change the path's shape);
// the two builders whose value goes into a query encode it as a query
// component. Integer values are written in decimal.

#include <QString>
#include <QtGlobal>
#include <concepts>
#include <type_traits>

class QVariant;

namespace ApiConfig {

// The backend base URL: the build setting, or MOVARA_BACKEND_URL when set
// in the environment (no trailing slash).
QString baseUrl();
// Overrides the base URL for this process (tests, the --backend option).
void setBaseUrl(const QString& url);
// The websocket origin: the base URL with its first "http" replaced by "ws".
QString wsUrl();

// A path value of any kind, held in its text form: texts as they are,
// integers in decimal, integral doubles without decimals (42.0 -> "42"),
// other doubles in their shortest exact form, QVariants by their content
// (an invalid or null QVariant gives the empty text).
class PathValue {
public:
    PathValue(const QString& value) : m_text(value) {}  // NOLINT(implicit)
    PathValue(const char* value);                        // NOLINT(implicit)
    PathValue(int value) : m_text(QString::number(value)) {}     // NOLINT(implicit)
    PathValue(qint64 value) : m_text(QString::number(value)) {}  // NOLINT(implicit)
    // Other integer types (long, unsigned, quint64, ...).
    template <std::integral T>
        requires(!std::same_as<T, bool> && !std::same_as<T, char> && !std::same_as<T, int> &&
                 !std::same_as<T, qint64>)
    PathValue(T value) : m_text(QString::number(value)) {}  // NOLINT(implicit)
    PathValue(double value);          // NOLINT(implicit)
    PathValue(const QVariant& value);  // NOLINT(implicit)
    PathValue(bool) = delete;

    const QString& text() const { return m_text; }

private:
    QString m_text;
};

// Client ("/api/client/", "/api/clients/")
QString calendarEventReminders(qint64 eventId);
QString clientConsentCheck(const QString& trainerId);
QString clientCourseDetail(const QString& courseId);
QString customMeal(const QString& mealId);
QString dietFolder(const QString& folderId);
QString dietLogForDate(const PathValue& date);
QString dietBarcode(const QString& barcode);
QString clientGymInvite(const QString& inviteId);
QString clientAcceptGymInvite(const QString& inviteId);
QString clientApplyOfferToRenewal(const QString& offerId);
QString clientGymInvitePaymentOptions(const QString& inviteId);
QString clientRejectGymInvite(const QString& inviteId);
QString clientGymInviteStartOnlineCheckout(const PathValue& inviteId);
QString clientLesson(qint64 lessonId);
QString memberProfile(const QString& userId);
QString clientNutritionistAvailableSlots(const QString& nutritionistId);
QString clientNutritionistSessionRate(const QString& nutritionistId);
QString savedDiet(const QString& dietId);
QString savedDietActivate(const QString& dietId);
QString savedDietFolders(const QString& dietId);
QString savedDietRefresh(const QString& dietId);
QString clientSharedExerciseSave(const QString& exerciseId);
QString trainerAvailableSlots(const QString& trainerId);
QString trainerSessionRate(const QString& trainerId);
QString weeklyMealPlanDelete(qint64 entryId);
QString clientUpdateWorkout(const QString& workoutId);
QString clientWorkoutDetail(const PathValue& workoutId);
QString clientFullDetails(const PathValue& clientId);

// Trainer ("/api/trainer/")
QString trainerAcceptAppointment(const QString& appointmentId);
QString trainerDeclineAppointment(const QString& appointmentId);
QString trainerAssessmentById(const QString& assessmentId);
QString trainerClientAssessments(const PathValue& clientId);
QString trainerClientDietConsistency(const PathValue& clientId);
QString trainerClientNotes(const PathValue& clientId);
QString trainerClientStrengthProgress(const PathValue& clientId);
QString trainerClientUpcomingWorkouts(const QString& clientId);
QString trainerClientWeekStreak(const PathValue& clientId);
QString trainerClientWeightHistory(const PathValue& clientId);
QString trainerClientWorkoutLog(const PathValue& clientId);
QString trainerClientShares(const PathValue& clientId);
QString trainerClientShareRevoke(const PathValue& clientId, const QString& shareId);
QString trainerLessonUpdate(qint64 lessonId);
QString trainerLessonAttendees(qint64 lessonId);
QString trainerLessonCancel(qint64 lessonId);
QString trainerLessonComplete(qint64 lessonId);
QString trainerCourse(const QString& courseId);
QString trainerCourseCancelFuture(const PathValue& courseId);
QString trainerCourseLessons(const QString& courseId);
QString trainerCourseResubmit(const QString& courseId);
QString trainerCourseSchedule(const QString& courseId);
QString trainerNoteById(const QString& noteId);
QString trainerSplitFolder(const QString& folderId);
QString trainerSplit(const QString& splitId);
QString trainerSplitFoldersForSplit(const QString& splitId);
QString trainerWorkoutFolder(const QString& folderId);
QString trainerWorkout(const QString& workoutId);
QString trainerWorkoutFoldersForWorkout(const QString& workoutId);

// Nutritionist ("/api/nutritionist/")
QString nutritionistAppointmentComplete(const QString& appointmentId);
QString nutritionistAppointmentRecordPayment(const QString& appointmentId);
QString nutritionistClientDetail(const QString& clientId);
QString nutritionistClientDietConsistency(const QString& clientId);
QString nutritionistClientWeeklyMealPlan(const QString& clientId);
QString nutritionistClientWeightHistory(const QString& clientId);

// Owner ("/api/owner/")
QString ownerActivityType(const QString& activityTypeId);
QString ownerApproveTrainer(const QString& trainerId);
QString ownerAutomatedMessage(const QString& messageId);
QString ownerAutomatedMessageToggle(const QString& messageId);
QString ownerCourseApprove(const QString& courseId);
QString ownerCourseReject(const QString& courseId);
QString ownerCrmPipelineClients(const QString& status);
QString ownerCrmSubscriptionPipelineClients(const QString& bucket);
QString ownerFacilityAvailability(const QString& facilityId);
QString ownerFacilityInside(const QString& facilityId);
QString ownerFacilitiesForType(const QString& id);
QString ownerGym(const QString& gymId);
QString ownerGymSwitch(const QString& gymId);
QString ownerOffer(const QString& offerId);
QString ownerOfferRedemptions(const QString& offerId);
QString ownerConfirmFiscalPrint(const QString& paymentId);
QString gymChallengeConfirmCompletion(const QString& completionId);
QString ownerRefiscalizePayment(const QString& paymentId);
QString ownerRefundPayment(const QString& paymentId);
QString ownerReceiptPdf(const QString& paymentId);
QString ownerReceiptDelete(const QString& receiptId);
QString ownerRejectTrainer(const QString& trainerId);
QString ownerShiftRequestDecide(const QString& requestId);
QString ownerShift(const QString& shiftId);
QString ownerSmtpOAuthAuthorize(const QString& provider);
QString ownerSubscriptionPlan(const QString& planId);
QString ownerTrainerCommission(const PathValue& trainerId);
QString ownerWaiverTemplate(const PathValue& templateId);

// Staff ("/api/staff/")
QString staffApproveCertificate(qint64 certificateId);
QString staffApproveTransfer(const QString& transferId);
QString staffClientAnagrafica(const PathValue& clientId);
QString staffDeleteCertificate(const QString& id);
QString staffCancelGymInvite(const QString& inviteId);
QString staffConfirmGymInvitePaperwork(const QString& inviteId);
QString staffKickClient(const PathValue& clientId);
QString staffMember(const QString& memberId);
QString staffMemberPhone(const PathValue& memberId);
QString staffMyShiftRequestWithdraw(const QString& requestId);
QString staffMyShiftRequest(const QString& shiftId);
QString staffPhotoSnapSessionStatus(const QString& sessionId);
QString staffRejectCertificate(qint64 certificateId);
QString staffRejectTransfer(const QString& transferId);
QString staffSigningSessionStatus(const QString& sessionId);
QString staffTesseraById(const QString& cardId);
QString staffTrainerSchedule(const QString& trainerId);
QString staffUpdateCertificate(const QString& id);
QString staffUploadCertificate(const QString& id);
QString waiverDetail(const QString& waiverId);

// Community ("/api/community/")
QString communityPostDelete(const QString& postId);
QString communityPostAttachmentPreview(const QString& postId);
QString communityPostComments(const QString& postId);
QString communityPostInsights(const QString& postId);
QString communityPostLike(const QString& postId);
QString communityPostParticipate(const QString& postId);
QString communityPostPin(const QString& postId);
QString communityPostSaveToMyPlans(const QString& postId);
QString communityPostShare(const QString& postId);

// Messages ("/api/messages/")
QString customSticker(const QString& stickerId);
QString deleteMessage(const QString& messageId);
QString messagePostLike(const QString& messageId);
QString reactToMessage(const QString& messageId);

// Notifications ("/api/notifications/")
QString notificationGym(const QString& gymId);
QString notificationRead(const QString& notificationId);

// Users and friends ("/api/users/", "/api/friends/")
QString friendRequestCancel(qint64 requestId);
QString friendRemove(const QString& userId);
QString friendProgress(const QString& userId);
QString userFollow(const QString& userId);
QString userFollowers(const QString& userId);
QString userFollowing(const QString& userId);

// Lessons, exercises and other shared paths
QString recordAppointmentPayment(const QString& appointmentId);
QString appointmentCancel(const QString& appointmentId);
QString exercise(const QString& exerciseId);
QString exerciseVideoComplete(const QString& exerciseId);
QString exerciseVideoFromCatalog(const QString& exerciseId);
QString kioskDevice(const QString& deviceId);
QString lessonCancelEnrollment(qint64 lessonId);
QString lessonEnroll(qint64 lessonId);
QString lessonReconfirm(qint64 lessonId);
QString physiquePhotoDelete(qint64 photoId);
QString proBusyBlock(const QString& blockId);
QString terminalPaymentStatus(const PathValue& paymentId);

}  // namespace ApiConfig
