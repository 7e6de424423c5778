#pragma once
// The personal trainer's facade over the backend: one asynchronous method per
// REST call, used by the trainer's data providers and screens and, for a few
// calls, by the owner's course review, a trainer's public page and the AI
// coach. It holds the REST client and nothing else: no cache, no state.
//
// Every method sends exactly one request through ApiClient (the exercise
// video stores the file first), so the session headers, time-outs, GET retry
// and 401 handling apply. Nothing is caught unless a method says so: a failed
// request reaches the caller as http::HttpError, a reply of the wrong shape
// as json::JsonTypeError. Ids are percent-encoded as one path segment each.
//
// The methods live in trainer_service_<area>.cpp by endpoint family.

#include "models/trainer_profile.h"

#include <QByteArray>
#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

#include <qcoro/qcorotask.h>

class ApiClient;

// A failure the backend explained: its "detail" text (a wrong password, a
// refused scan), which the dialogs show as it is.
class TrainerServiceError : public std::runtime_error {
public:
    explicit TrainerServiceError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

class TrainerService {
public:
    static constexpr int kScanReceiveTimeoutMs = 150000;
    static constexpr int kEvolutionImportReceiveTimeoutMs = 180000;

    explicit TrainerService(ApiClient& api) : m_api(api) {}
    ApiClient& api() const { return m_api; }

    // ---- Home bundle, overviews and counters ----
    QCoro::Task<TrainerProfile> getTrainerData();
    QCoro::Task<QJsonObject> getWeeklyOverview();
    QCoro::Task<QJsonObject> getPlansOverview();
    // Exactly "attuali", "allenati" and "attivi", each the reply's list under
    // that key (empty when missing or null).
    QCoro::Task<QMap<QString, QList<QJsonObject>>> getMyClientStatMembers();
    QCoro::Task<QJsonObject> getMyCommissions(const QString& period);

    // ---- Profile, settings and account ----
    QCoro::Task<void> saveBio(const QString& bio);
    QCoro::Task<void> saveSpecialties(const QStringList& specialties);
    QCoro::Task<void> saveAvailability(const QList<QJsonObject>& availability);
    QCoro::Task<void> setSessionRate(double rate);
    // The backend's "enabled" when it answers one, else the value sent.
    QCoro::Task<bool> setViewAllClients(bool enabled);
    struct ShareExercises {
        bool enabled = false;
        bool ask = true;
        bool operator==(const ShareExercises&) const = default;
    };
    // Sends only the values given; each result is the backend's value, else
    // the one sent, else enabled false and ask true.
    QCoro::Task<ShareExercises> setShareExercises(std::optional<bool> ask, std::optional<bool> enabled = std::nullopt);
    struct AccountChanges {
        std::optional<QString> email;
        std::optional<QString> password;
        std::optional<QString> username;
    };
    // Fails with TrainerServiceError carrying the backend's "detail" when it gives one.
    QCoro::Task<QJsonObject> updateAccount(const QString& currentPassword, const AccountChanges& changes);
    QCoro::Task<void> resendEmailVerification();

    // ---- Plans and sessions the trainer sells ----
    QCoro::Task<QJsonObject> createOffering(const QString& description, const QString& interval, const QString& title,
                                            double price);
    QCoro::Task<QJsonObject> updateOffering(const QString& offeringId, const QJsonObject& body);
    QCoro::Task<void> deleteOffering(const QString& offeringId);
    QCoro::Task<QList<QJsonObject>> getTrainerPublicOfferings(const QString& trainerId);

    // ---- Public showcase ----
    struct ShowcaseItem {
        QString kind;  // "workout", "split"
        QString sourceId;
    };
    QCoro::Task<QList<QJsonObject>> getTrainerShowcase(const QString& trainerId);
    QCoro::Task<QList<QJsonObject>> setMyShowcase(const QList<ShowcaseItem>& items);
    QCoro::Task<QJsonObject> getTrainerShowcaseDetail(const QString& trainerId, const QString& kind,
                                                      const QString& itemId);

    // ---- Client invite link ----
    QCoro::Task<QJsonObject> getInviteLink();
    QCoro::Task<QJsonObject> rotateInviteLink();
    QCoro::Task<QList<QJsonObject>> getInviteLinkClients();
    QCoro::Task<void> removeInviteLinkClient(const QString& clientId);

    // ---- Clients and client records ----
    QCoro::Task<QList<QJsonObject>> getDirectHireClients();
    static constexpr int kClientWorkoutLogLimit = 30;
    static constexpr int kClientUpcomingDays = 28;
    QCoro::Task<QJsonArray> getClientWorkoutLog(const QString& clientId);
    QCoro::Task<QList<QJsonObject>> getClientUpcomingWorkouts(const QString& clientId);
    // None when the backend answers JSON null.
    QCoro::Task<std::optional<QJsonObject>> getClientAssignedSplit(const QString& clientId);
    QCoro::Task<QJsonObject> getClientWeekStreak(const QString& clientId);
    QCoro::Task<QJsonObject> getClientDietConsistency(const QString& clientId);
    QCoro::Task<QJsonObject> getClientStrengthProgress(const QString& clientId);
    QCoro::Task<QJsonObject> getClientWeightHistory(const QString& clientId);

    // ---- Notes and assessments ----
    QCoro::Task<QJsonArray> getClientNotes(const QString& clientId);
    QCoro::Task<QJsonObject> saveClientNote(const QString& clientId, const QString& content, const QString& title);
    QCoro::Task<void> deleteNote(const QString& noteId);
    QCoro::Task<QJsonArray> getClientAssessments(const QString& clientId);
    QCoro::Task<QJsonObject> createClientAssessment(const QString& clientId, const QJsonObject& data,
                                                    const QString& date);
    QCoro::Task<QJsonObject> updateAssessment(const QString& assessmentId, const QJsonObject& data);
    QCoro::Task<void> deleteAssessment(const QString& assessmentId);
    // The same two calls with the assessment's "data" already written as
    // JSON text, so the body keeps the form's key order: {"date", "data"} and {"data"}.
    QCoro::Task<QJsonObject> createClientAssessmentText(const QString& clientId, const QByteArray& dataJson, const QString& date);
    QCoro::Task<QJsonObject> updateAssessmentText(const QString& assessmentId, const QByteArray& dataJson);

    // ---- Sharing a client with a colleague ----
    QCoro::Task<QList<QJsonObject>> listGymColleagues();
    QCoro::Task<QList<QJsonObject>> listClientShares(const QString& clientId);
    QCoro::Task<void> grantClientShare(const QString& clientId, const QString& trainerId);
    // The share is addressed by the colleague's trainer id (the one granted).
    QCoro::Task<void> revokeClientShare(const QString& clientId, const QString& trainerId);

    // ---- Assignments and plan change requests ----
    QCoro::Task<void> assignWorkout(const QJsonObject& body);
    // The reply object, or an empty one when the reply is not an object.
    QCoro::Task<QJsonObject> assignSplit(const QJsonObject& body);
    QCoro::Task<QList<QJsonObject>> listPlanChangeRequests();
    // decision: "approved" or "rejected".
    QCoro::Task<QJsonObject> respondToPlanChangeRequest(qint64 requestId, const QString& decision,
                                                        const std::optional<QString>& responseMessage = std::nullopt);

    // ---- Workouts ----
    QCoro::Task<QList<QJsonObject>> getWorkouts();
    QCoro::Task<QJsonObject> getWorkoutsOverview();
    QCoro::Task<QJsonObject> createWorkout(const QJsonObject& body);
    QCoro::Task<void> updateWorkout(const QString& workoutId, const QJsonObject& body);
    QCoro::Task<void> deleteWorkout(const QString& workoutId);
    // Deletes the whole workout library after the trainer typed the account
    // password (sent once, as "password"). How many were deleted. Fails with
    // TrainerServiceError carrying the backend's "detail" ("Password errata").
    QCoro::Task<int> deleteAllWorkouts(const QString& password);
    QCoro::Task<void> completeScheduleEntry(const QJsonObject& body);

    // ---- Splits ----
    QCoro::Task<QList<QJsonObject>> getSplits();
    QCoro::Task<QJsonObject> createSplit(const QJsonObject& body);
    QCoro::Task<void> updateSplit(const QString& splitId, const QJsonObject& body);
    QCoro::Task<void> deleteSplit(const QString& splitId);

    // ---- Folder trees (workouts and splits have one each) ----
    QCoro::Task<QList<QJsonObject>> getWorkoutFolders();
    QCoro::Task<QJsonObject> createWorkoutFolder(const QJsonObject& body);
    QCoro::Task<void> updateWorkoutFolder(const QString& folderId, const QJsonObject& body);
    QCoro::Task<void> deleteWorkoutFolder(const QString& folderId);
    QCoro::Task<void> setWorkoutFolders(const QString& workoutId, const QStringList& folderIds);
    QCoro::Task<QList<QJsonObject>> getSplitFolders();
    QCoro::Task<QJsonObject> createSplitFolder(const QJsonObject& body);
    QCoro::Task<void> updateSplitFolder(const QString& folderId, const QJsonObject& body);
    QCoro::Task<void> deleteSplitFolder(const QString& folderId);
    QCoro::Task<void> setSplitFolders(const QString& splitId, const QStringList& folderIds);

    // ---- Backup and imports ----
    QCoro::Task<QJsonObject> exportLibrary();
    // The same export as the JSON text received (member order kept, for the backup file).
    QCoro::Task<QByteArray> exportLibraryDocument();
    QCoro::Task<QJsonObject> importLibrary(const QJsonObject& backup);
    // A failed request becomes TrainerServiceError "scan failed status code of
    // <status>" (0 without a reply), plus " — <detail>" when the backend gave one.
    QCoro::Task<QJsonObject> scanWorkoutScreenshot(QByteArray image, QString contentType, QString fileName);
    struct EvolutionImport {
        std::optional<QString> grouping;
        QString prefixFilter;  // empty: every folder
        bool skipExisting = false;
        bool useAi = true;
    };
    QCoro::Task<QJsonObject> importEvolutionXml(QByteArray file, QString fileName, EvolutionImport options);
    // The path of that import with its query.
    static QString evolutionImportPath(const EvolutionImport& options);

    // ---- Exercises and exercise videos ----
    QCoro::Task<QList<QJsonObject>> getExercises();
    // Only the exercises of type "Course", in reply order.
    QCoro::Task<QList<QJsonObject>> getCourseExercises();
    QCoro::Task<QJsonObject> createExercise(const QJsonObject& body);
    QCoro::Task<void> updateExercise(const QString& exerciseId, const QJsonObject& body);
    QCoro::Task<void> deleteExercise(const QString& exerciseId);
    QCoro::Task<QJsonObject> uploadExerciseVideo(QString exerciseId, QByteArray video, QString fileName);
    // learnName: the name of the trainer's own exercise, taught to the catalogue.
    QCoro::Task<QJsonObject> useCatalogVideo(const QString& exerciseId, const QString& catalogExerciseId,
                                             const std::optional<QString>& learnName = std::nullopt);
    struct ExecutionReport {
        QString exerciseName;
        std::optional<QString> exerciseId;
        QString source;
        QString description;
    };
    QCoro::Task<void> reportExerciseExecution(const ExecutionReport& report);

    // ---- Courses ----
    QCoro::Task<QList<QJsonObject>> getCourses();
    QCoro::Task<QJsonObject> getCorsiBundle(const QDate& from, const QDate& to);
    // A "status" of "pending" in the reply: the course waits for the owner's approval.
    QCoro::Task<QJsonObject> createCourse(const QJsonObject& body);
    QCoro::Task<void> updateCourse(const QString& courseId, const QJsonObject& body);
    QCoro::Task<void> deleteCourse(const QString& courseId);
    QCoro::Task<void> resubmitCourse(const QString& courseId);
    // The owner's review of a trainer's course.
    QCoro::Task<void> approveCourse(const QString& courseId);
    QCoro::Task<void> rejectCourse(const QString& courseId, const std::optional<QString>& note = std::nullopt);

    // ---- Lessons ----
    QCoro::Task<QList<QJsonObject>> getCourseLessons(const QString& courseId);
    QCoro::Task<QJsonObject> scheduleLesson(const QString& courseId, const QJsonObject& body);
    QCoro::Task<QJsonObject> updateLesson(qint64 lessonId, const QJsonObject& body);
    QCoro::Task<void> deleteLesson(qint64 lessonId);
    QCoro::Task<QJsonObject> completeLesson(qint64 lessonId, const QJsonObject& body);
    QCoro::Task<QJsonObject> cancelLesson(qint64 lessonId);
    QCoro::Task<QJsonObject> cancelFutureLessons(const QString& courseId, const QString& fromDate);
    QCoro::Task<QList<QJsonObject>> getLessonAttendees(qint64 lessonId);

    // ---- Appointments ----
    QCoro::Task<QList<QJsonObject>> getPendingAppointments();
    QCoro::Task<QList<QJsonObject>> getUnpaidAppointments();
    QCoro::Task<QJsonObject> acceptAppointment(const QString& appointmentId);
    // The reply's "refunded" tells whether a card payment was refunded.
    QCoro::Task<QJsonObject> declineAppointment(const QString& appointmentId,
                                                const std::optional<QString>& reason = std::nullopt);
    // idempotencyKey: the payment's one key, sent again with every retry.
    QCoro::Task<QJsonObject> recordAppointmentPayment(const QString& appointmentId, const QString& method,
                                                      const std::optional<QString>& offerId = std::nullopt,
                                                      const std::optional<QString>& idempotencyKey = std::nullopt);

private:
    ApiClient& m_api;
};
