#pragma once
// The client's facade over the backend: one asynchronous method per REST
// call, used by the client's providers and screens (and, for the shared
// social and chat calls, by every role). It holds the REST client and nothing
// else: no cache, no state, no timers.
//
// Every method sends exactly one request through ApiClient, so the session
// headers, time-outs, GET retry and 401 handling apply. Nothing is caught
// unless a method says so: a failed request reaches the caller as the
// client's http::HttpError, a reply of the wrong shape as json::JsonTypeError.

#include "core/http_types.h"
#include "models/client_profile.h"
#include "models/workout_blocks.h"
#include "services/service_fee_quote.h"

#include <QByteArray>
#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

#include <qcoro/qcorotask.h>

class ApiClient;
class PersistentCache;
struct DirectUploadResult;

class ClientService {
public:
    // cache: the response cache installed on api, when there is one; reads of
    // another gym's data are kept under that gym in it.
    explicit ClientService(ApiClient& api, PersistentCache* cache = nullptr);

    ApiClient& api() const { return m_api; }

    // ---- Home, quests and onboarding ----
    struct OnboardingAnswers {
        std::optional<QString> fitnessGoal;
        std::optional<double> weight;
        std::optional<double> heightCm;
        std::optional<QString> gender;
        std::optional<QString> allergies;
        std::optional<QString> activityLevel;
        std::optional<QString> dateOfBirth;
        std::optional<QString> tastePreferences;
        std::optional<QString> mealFrequency;
        std::optional<int> cookingTimeMinutes;
        std::optional<QString> occupationType;
        std::optional<QString> trainingType;
        std::optional<int> sessionDurationMinutes;
        std::optional<QString> dailyStepsBucket;
        std::optional<QString> trainingExperience;
    };
    static constexpr int kOnboardingTimeoutMs = 60000;

    QCoro::Task<ClientProfile> getClientData();
    QCoro::Task<QJsonObject> getLeaderboardData();
    QCoro::Task<QJsonObject> setQuestCompletion(int questIndex, bool completed);
    QCoro::Task<void> completeOnboarding(const OnboardingAnswers& answers = {});

    // ---- The client's own workouts and splits ----
    QCoro::Task<QJsonObject> getClientWorkouts();
    QCoro::Task<QJsonObject> getWorkoutDetail(const QString& workoutId);
    QCoro::Task<QJsonObject> createWorkout(const QString& difficulty, const QString& duration, const WorkoutBlocks& blocks,
                                           const std::optional<QString>& coverUrl, const QString& title);
    // The client builder's create: its body as it is ("title", "duration", "difficulty", "exercises", "image_url").
    QCoro::Task<QJsonObject> createClientWorkout(const QJsonObject& body);
    QCoro::Task<QJsonObject> updateClientWorkout(const QString& workoutId, const QJsonObject& body);
    QCoro::Task<void> deleteClientWorkout(const QString& workoutId);
    QCoro::Task<void> activateWorkout(const QString& workoutId);
    QCoro::Task<QJsonObject> createPlanChangeRequest(const QJsonArray& items, const QString& message,
                                                     const QString& workoutId);
    QCoro::Task<QJsonObject> completeCoopWorkout(const QJsonObject& body);
    QCoro::Task<void> createSplit(const QString& name, const QJsonObject& schedule, const std::optional<QString>& coverUrl);
    QCoro::Task<void> updateSplit(const QString& splitId, const std::optional<QString>& coverUrl, const QString& name,
                                  const QJsonObject& schedule);
    QCoro::Task<void> deleteSplit(const QString& splitId);
    QCoro::Task<void> activateSplit(const QString& splitId);

    // ---- Schedule, calendar, shared plans ----
    QCoro::Task<QList<QJsonObject>> getUpcomingSchedule();
    // date: year-month-day; no workout marks a rest day.
    QCoro::Task<void> setDayWorkout(const QString& date, const std::optional<QString>& workoutId);
    QCoro::Task<QJsonObject> setCalendarReminders(qint64 eventId, bool enabled);
    QCoro::Task<QJsonObject> createPlanShareLink(const QString& kind, const std::optional<QString>& workoutId);
    QCoro::Task<QJsonObject> getSharedPlan(const QString& token);
    QCoro::Task<QJsonObject> importSharedPlan(const QString& token);

    // ---- Exercises ----
    QCoro::Task<QList<QJsonObject>> getExerciseLibrary();
    QCoro::Task<QJsonObject> getExerciseDetails(const QString& category, const QString& period = QStringLiteral("month"));
    QCoro::Task<QList<QJsonObject>> getSharedExercises();
    QCoro::Task<QJsonObject> saveSharedExercise(const QString& exerciseId);
    QCoro::Task<QJsonObject> createExercise(const QString& muscle, const QString& name,
                                            const QString& type = QStringLiteral("Isolation"));
    QCoro::Task<QJsonObject> useCatalogVideo(const QString& exerciseId, const QString& catalogExerciseId);
    QCoro::Task<void> requestCatalogExercise(const QString& contextName, const QString& exerciseName, const QString& note);
    // source: "trainer" or "own".
    QCoro::Task<void> setExerciseVideoSource(const QString& source);

    // ---- Progress ----
    QCoro::Task<QJsonObject> getStrengthProgress(const QString& period);
    QCoro::Task<QJsonObject> getWeightHistory(const QString& period);
    QCoro::Task<QJsonObject> logWeight(double weight, std::optional<QDate> date = std::nullopt);
    QCoro::Task<QJsonObject> setWeightGoal(double goalWeight);
    QCoro::Task<QJsonObject> getPhysiquePhotos();
    QCoro::Task<void> deletePhysiquePhoto(qint64 photoId);

    // ---- Diet log, plan and targets ----
    QCoro::Task<QJsonObject> getDietLogForDate(const QString& date);
    QCoro::Task<QJsonObject> getWeeklyMealPlan();
    QCoro::Task<QJsonObject> addMealToPlan(int calories, int carbs, int dayOfWeek, int fat, const QString& mealName,
                                           const QString& mealType, int protein, int alternativeIndex = 0,
                                           const std::optional<QString>& description = std::nullopt,
                                           const std::optional<QString>& idempotencyKey = std::nullopt);
    QCoro::Task<QJsonObject> updateMealInPlan(qint64 planMealId, int calories, int carbs, const QString& description,
                                              int fat, const QString& mealName, int protein);
    QCoro::Task<QJsonObject> deleteMealFromPlan(qint64 planMealId);
    QCoro::Task<void> setChosenAlternative(int dayOfWeek, const QString& mealType, int alternativeIndex);
    // structure: "single_day" or "per_day".
    QCoro::Task<void> setDietStructure(const QString& structure);
    QCoro::Task<void> setPlanMode();
    QCoro::Task<QJsonObject> selfAssignDiet(int calories, int carbs, int fat, int protein);

    // ---- Eaten meals, food search and scans ----
    QCoro::Task<QJsonObject> logMeal(const QJsonObject& body);
    QCoro::Task<QJsonObject> deleteDietLog(qint64 logId);
    QCoro::Task<QList<QJsonObject>> getRecentMeals();
    QCoro::Task<QList<QJsonObject>> searchFoods(const QString& query, int limit);
    QCoro::Task<QJsonObject> lookupBarcode(const QString& barcode);
    QCoro::Task<QJsonObject> scanMeal(const QByteArray& photo);

    // ---- Custom meals ----
    QCoro::Task<QList<QJsonObject>> listCustomMeals();
    QCoro::Task<QJsonObject> createCustomMeal(double calories, double carbs, const QString& description, double fat,
                                              const QString& name, double protein, std::optional<double> servingGrams);
    QCoro::Task<QJsonObject> updateCustomMeal(const QString& mealId, double calories, double carbs, bool clearServing,
                                              const QString& description, double fat, const QString& name,
                                              double protein, std::optional<double> servingGrams);
    QCoro::Task<void> deleteCustomMeal(const QString& mealId);

    // ---- Saved diets and their folders ----
    QCoro::Task<QList<QJsonObject>> listSavedDiets();
    QCoro::Task<QJsonObject> getSavedDiet(const QString& savedDietId);
    QCoro::Task<QJsonObject> createSavedDietFromCurrent(const std::optional<QString>& name,
                                                        const std::optional<QString>& imageUrl = std::nullopt);
    QCoro::Task<QJsonObject> updateSavedDiet(const QString& savedDietId, const std::optional<QString>& imageUrl,
                                             const std::optional<QString>& name = std::nullopt, bool setImage = false);
    QCoro::Task<void> deleteSavedDiet(const QString& savedDietId);
    QCoro::Task<QJsonObject> activateSavedDiet(const QString& savedDietId);
    QCoro::Task<QJsonObject> refreshSavedDiet(const QString& savedDietId);
    QCoro::Task<void> setSavedDietFolders(const QString& savedDietId, const QStringList& folderIds);
    QCoro::Task<QList<QJsonObject>> listDietFolders();
    QCoro::Task<QJsonObject> createDietFolder(const QString& name);
    QCoro::Task<void> updateDietFolder(const QString& folderId, const QString& name);
    QCoro::Task<void> deleteDietFolder(const QString& folderId);

    // ---- Conversations and messages ----
    QCoro::Task<QJsonArray> getConversations(bool includeGroups = false);
    QCoro::Task<QJsonObject> getConversationMessages(const QString& conversationId);
    QCoro::Task<void> markConversationRead(const QString& conversationId);
    QCoro::Task<int> getUnreadMessageCount();
    QCoro::Task<QJsonObject> openConversationWith(const QString& userId);
    QCoro::Task<void> respondToMessageRequest(const QString& requestId, bool accept);
    QCoro::Task<void> setConversationMuted(const QString& conversationId, bool muted,
                                           std::optional<int> hours = std::nullopt);
    QCoro::Task<void> deleteMessage(const QString& messageId);
    QCoro::Task<QJsonObject> reactToMessage(const QString& messageId, const QString& emoji);
    QCoro::Task<QJsonObject> votePoll(const QString& messageId, qint64 optionId);
    QCoro::Task<QJsonObject> likeSharedPost(const QString& messageId, bool liked);
    QCoro::Task<QJsonObject> getChatAttachmentPreview(const QString& messageId);
    QCoro::Task<QJsonObject> saveChatAttachment(const QString& messageId, const std::optional<QString>& imageUrl,
                                                const std::optional<QString>& name);
    QCoro::Task<QList<QJsonObject>> getShareableContacts();

    // ---- Group chats ----
    // The photo is stored beforehand; only its object path is sent.
    QCoro::Task<QJsonObject> createGroupChat(const QString& description, const QStringList& memberIds,
                                             const QString& name, const std::optional<QString>& photoObjectPath);
    QCoro::Task<QJsonObject> getGroupInfo(const QString& groupId);
    // Only what is given is sent (nothing given: an empty object).
    QCoro::Task<QJsonObject> updateGroupChat(const QString& groupId,
                                             const std::optional<QString>& description = std::nullopt,
                                             const std::optional<QString>& name = std::nullopt,
                                             const std::optional<QString>& photoObjectPath = std::nullopt);
    QCoro::Task<void> addGroupMembers(const QString& groupId, const QStringList& userIds);
    QCoro::Task<void> removeGroupMember(const QString& groupId, const QString& userId);
    // The member becomes an administrator.
    QCoro::Task<void> promoteGroupMember(const QString& groupId, const QString& userId);

    // ---- Stickers and GIFs ----
    QCoro::Task<QJsonObject> myStickers();
    QCoro::Task<QJsonObject> uploadCustomSticker(const QByteArray& bytes, const QString& fileName);
    QCoro::Task<void> deleteCustomSticker(const QString& stickerId);
    QCoro::Task<QJsonObject> importTelegramStickers(const QString& link);
    QCoro::Task<QJsonObject> gifSearch(const QString& query);
    QCoro::Task<QJsonObject> gifTrending();
    QCoro::Task<QJsonObject> stickerSearch(const QString& query);
    QCoro::Task<QJsonObject> stickerTrending();
    QCoro::Task<QJsonObject> gifFavorites();
    // A preview is sent when not empty, a width and height when above 0.
    QCoro::Task<QJsonObject> addGifFavorite(std::optional<int> height, const std::optional<QString>& preview,
                                            const QString& url, std::optional<int> width);
    // The URL goes in the body of the DELETE.
    QCoro::Task<void> removeGifFavorite(const QString& url);

    // ---- Community: feeds, posts and comments ----
    // Cursor pages: the first page has no cursor; each next one carries the
    // "next_cursor" of the page before (ask only while "has_more" is true).
    static constexpr int kCommunityFeedPageSize = 20;
    QCoro::Task<QJsonObject> getCommunityFeed(const QString& scope, const std::optional<QString>& cursor = std::nullopt,
                                              const std::optional<QString>& hashtag = std::nullopt,
                                              const std::optional<QString>& ranking = std::nullopt,
                                              bool withImage = false);
    QCoro::Task<QJsonObject> getVideoFeed(const std::optional<QString>& cursor);
    QCoro::Task<QJsonObject> getSavedPosts(int pageSize, const std::optional<QString>& cursor = std::nullopt);
    QCoro::Task<QJsonObject> getMyPosts();
    QCoro::Task<QJsonObject> getMyMentions();
    QCoro::Task<QJsonObject> getPinnedShowcase(const std::optional<QString>& gymId = std::nullopt);
    QCoro::Task<QList<QJsonObject>> getUpcomingEvents();
    QCoro::Task<QList<QJsonObject>> getSuggestedHashtags(const QString& scope);
    QCoro::Task<QJsonObject> getPostById(const QString& postId);
    // Readable without a session (post links opened while signed out).
    QCoro::Task<QJsonObject> getPublicPostById(const QString& postId);
    QCoro::Task<QJsonObject> getPostInsights(const QString& postId);
    QCoro::Task<QJsonObject> getPostLikers(const QString& postId, int limit = 3);
    QCoro::Task<QJsonObject> getPostComments(const QString& postId, int limit = 20);
    QCoro::Task<QJsonObject> getCommunityAttachmentPreview(const QString& postId);
    QCoro::Task<QJsonObject> getShowcasedMentions(const QString& userId);
    QCoro::Task<QJsonObject> togglePostLike(const QString& postId, bool liked);
    // POST to save, DELETE to unsave; answers the flag as given.
    QCoro::Task<bool> toggleSavePost(const QString& postId, bool save);
    // channel: "copy_link" or "share_sheet".
    QCoro::Task<QJsonObject> recordPostShare(const QString& postId, const QString& channel);
    // events: objects {"post_id", "source"}.
    QCoro::Task<QJsonObject> recordPostViews(const QJsonArray& events);
    QCoro::Task<QJsonObject> toggleEventParticipation(const QString& postId, bool participating);
    QCoro::Task<QJsonObject> pinCommunityPost(const QString& postId);
    QCoro::Task<QJsonObject> deleteCommunityPost(const QString& postId);
    QCoro::Task<QJsonObject> setMentionShowcase(const QString& mentionId, bool show);
    QCoro::Task<QJsonObject> toggleCommentLike(qint64 commentId, bool liked);
    QCoro::Task<void> deleteComment(qint64 commentId);
    QCoro::Task<QJsonObject> reportComment(qint64 commentId);

    // ---- Community: creating and sharing posts ----
    struct NamedFile {
        QByteArray bytes;
        QString fileName;
    };
    struct CommunityPostOptions {
        std::optional<QString> bannerCtaLabel;
        std::optional<QString> bannerCtaTarget;
        std::optional<QString> bannerHeadline;
        std::optional<double> bannerImageFocalX;
        std::optional<double> bannerImageFocalY;
        std::optional<double> bannerImageZoom;
        std::optional<double> bannerOverlayOpacity;
        std::optional<QString> bannerSubhead;
        std::optional<QString> bannerTextColor;
        std::optional<QString> eventDate;
        std::optional<QString> eventLocation;
        std::optional<QString> eventTime;
        std::optional<QString> eventTitle;
        std::optional<QString> expiresAt;
        std::optional<QByteArray> imageBytes;
        std::optional<QString> imageFilename;
        std::optional<QList<NamedFile>> images;
        bool postedAsGym = false;
        std::optional<QString> prefilledImageUrl;
        QString scope = QStringLiteral("local");
        std::optional<QString> sourceId;
        std::optional<QString> sourceType;
        std::optional<NamedFile> video;
        std::optional<QByteArray> videoCoverBytes;
    };
    // postType: "text", or the banner composer's "promo", "event", "news",
    // "quest". The images and the video go to the storage first, one after
    // the other; a video that cannot go straight there fails with
    // "Caricamento video non disponibile al momento" before the post is sent.
    QCoro::Task<QJsonObject> createCommunityPost(std::optional<QString> content, QString postType,
                                                 CommunityPostOptions options);
    QCoro::Task<QJsonObject> createCommunityPost(std::optional<QString> content, QString postType);
    QCoro::Task<void> updateCommunityPost(const QString& postId, const QJsonObject& body);
    // The stored object's path; fails with "Storage non configurato per le
    // immagini nei commenti" when the image could not go straight to storage.
    QCoro::Task<QString> uploadCommentImage(QByteArray bytes, QString fileName);
    QCoro::Task<QJsonObject> shareWorkoutToCommunity(const QString& workoutId, const std::optional<QString>& content,
                                                     const QString& scope);
    QCoro::Task<QJsonObject> shareSplitToCommunity(const QString& splitId, const std::optional<QString>& content,
                                                   const QString& scope);
    QCoro::Task<QJsonObject> shareDietToCommunity(const std::optional<QString>& content, const QString& scope);
    // Without overrides no body is sent, whatever else is given.
    QCoro::Task<QJsonObject> savePostToMyPlans(const QString& postId, const std::optional<QString>& imageUrl,
                                               const std::optional<QString>& name = std::nullopt,
                                               bool withOverrides = false);

    // ---- Friends ----
    QCoro::Task<QJsonArray> getFriends();
    QCoro::Task<QJsonObject> sendFriendRequest(const QString& userId, const std::optional<QString>& message = std::nullopt);
    QCoro::Task<QJsonObject> respondToFriendRequest(qint64 requestId, bool accept);
    QCoro::Task<void> cancelFriendRequest(qint64 requestId);
    QCoro::Task<void> removeFriend(const QString& userId);
    QCoro::Task<QJsonArray> getIncomingFriendRequests();
    QCoro::Task<QJsonArray> getOutgoingFriendRequests();
    QCoro::Task<QJsonObject> getFriendProgress(const QString& userId);

    // ---- Finding people and profiles ----
    QCoro::Task<QList<QJsonObject>> searchUsers(const QString& query);
    QCoro::Task<QJsonObject> discoverWithFriends(const std::optional<QString>& query = std::nullopt);
    QCoro::Task<QJsonObject> getPublicUserProfile(const QString& userId);
    // "@" prefixes are dropped and the name lower-cased; none for an unknown (404) or empty name.
    QCoro::Task<std::optional<QJsonObject>> getUserByUsername(const QString& username);
    QCoro::Task<QJsonObject> getMemberProfile(const QString& userId);
    // No gym: the active gym's members. Another gym's list is cached under that gym.
    QCoro::Task<QJsonArray> getGymMembers(const std::optional<QString>& gymId = std::nullopt);
    // One page of a gym's members ("offset" and "limit"), never cached: the
    // stored list is the whole one. A backend that does not page answers the
    // whole list, which the caller takes as the last page.
    QCoro::Task<QJsonArray> getGymMembersPage(const std::optional<QString>& gymId, int offset, int limit);

    // ---- Following, blocking, muting, restricting, reporting ----
    QCoro::Task<http::HttpResponse> followUser(const QString& userId);
    QCoro::Task<http::HttpResponse> unfollowUser(const QString& userId);
    QCoro::Task<QJsonObject> getFollowers(const QString& userId, const std::optional<QString>& cursor);
    QCoro::Task<QJsonObject> getFollowing(const QString& userId, const std::optional<QString>& cursor);
    QCoro::Task<http::HttpResponse> blockUser(const QString& userId);
    QCoro::Task<http::HttpResponse> unblockUser(const QString& userId);
    QCoro::Task<http::HttpResponse> muteUser(const QString& userId);
    QCoro::Task<http::HttpResponse> unmuteUser(const QString& userId);
    QCoro::Task<http::HttpResponse> restrictUser(const QString& userId);
    QCoro::Task<http::HttpResponse> unrestrictUser(const QString& userId);
    QCoro::Task<QJsonObject> reportUser(const QString& userId, const QString& reason);
    QCoro::Task<QSet<QString>> getMyBlockedIds();

    // ---- Appointments ----
    QCoro::Task<QJsonArray> getAppointments();
    QCoro::Task<QJsonObject> bookAppointment(const QJsonObject& body);
    QCoro::Task<QJsonObject> bookNutritionAppointment(const QJsonObject& body);
    QCoro::Task<QJsonObject> createAppointmentCheckoutSession(const QJsonObject& body);
    QCoro::Task<QJsonObject> createNutritionCheckoutSession(const QJsonObject& body);
    QCoro::Task<QJsonObject> cancelAppointment(const QString& appointmentId);
    QCoro::Task<QJsonArray> getNutritionAppointments();

    // ---- Courses, lessons and facilities ----
    // Dates are "YYYY-MM-DD", times "HH:MM".
    QCoro::Task<QJsonArray> getGymCourseLessons(const QString& fromDate, const QString& toDate);
    QCoro::Task<QJsonObject> getCourseDetail(const QString& courseId, qint64 lessonId);
    QCoro::Task<QJsonObject> getLesson(qint64 lessonId);
    // The reply's "status" is "enrolled" or "waitlisted" (then with "position").
    QCoro::Task<QJsonObject> enrollInLesson(qint64 lessonId);
    QCoro::Task<QJsonObject> cancelLessonEnrollment(qint64 lessonId);
    QCoro::Task<QJsonObject> reconfirmLesson(qint64 lessonId);
    QCoro::Task<QJsonObject> acceptWaitlistSpot(const QString& entryId);
    QCoro::Task<QJsonObject> declineWaitlistSpot(const QString& entryId);
    QCoro::Task<QJsonArray> getMyCourseBookings();
    QCoro::Task<QJsonArray> getFacilityActivityTypes();
    QCoro::Task<QJsonArray> getFacilitiesForType(const QString& activityTypeId);
    QCoro::Task<QJsonArray> getFacilitySlots(const QString& facilityId, const QString& date);
    QCoro::Task<QJsonObject> bookFacility(const QString& date, const QString& facilityId, const QString& startTime);
    QCoro::Task<void> cancelFacilityBooking(const QString& bookingId);
    QCoro::Task<QJsonArray> getMyFacilityBookings();

    // ---- Professionals, slots and prices ----
    QCoro::Task<QJsonArray> getGymTrainers();
    QCoro::Task<QJsonArray> getTrainerAvailableSlots(const QString& trainerId, const QString& date);
    QCoro::Task<QJsonArray> getNutritionistAvailableSlots(const QString& nutritionistId, const QString& date);
    QCoro::Task<QJsonObject> getTrainerSessionRate(const QString& trainerId);
    QCoro::Task<QJsonObject> getNutritionistSessionRate(const QString& nutritionistId);
    QCoro::Task<ServiceFeeQuote> serviceFeeQuote(qint64 amountCents, const std::optional<QString>& gymId = std::nullopt,
                                                 const std::optional<QString>& kind = std::nullopt,
                                                 const std::optional<QString>& professionalId = std::nullopt);

    // ---- Consents, trainer invitations, professional plans ----
    QCoro::Task<QJsonObject> checkConsent(const QString& professionalId);
    QCoro::Task<QJsonObject> grantConsent(const QString& professionalId, const QStringList& scopes,
                                          const std::optional<QString>& consentTextVersion = std::nullopt);
    QCoro::Task<QList<QJsonObject>> getConsents();
    QCoro::Task<QJsonObject> revokeConsent(qint64 consentId);
    QCoro::Task<QJsonObject> getTrainerInvitePublic(const QString& code);
    QCoro::Task<QJsonObject> acceptTrainerInvite(const QString& code, const QString& source);
    QCoro::Task<QList<QJsonObject>> getActiveTrainerSubscriptions();
    // The same list for a decision that must not guess: a body that is not a
    // list of objects throws instead of reading as none.
    QCoro::Task<QList<QJsonObject>> readActiveTrainerSubscriptions();
    QCoro::Task<void> cancelTrainerSubscription(const QString& subscriptionId);
    QCoro::Task<void> resumeTrainerSubscription(const QString& subscriptionId);

    // ---- Gyms ----
    QCoro::Task<QJsonObject> getGymInfo();
    QCoro::Task<QJsonObject> getGymProfile(const QString& gymId);
    QCoro::Task<QList<QJsonObject>> discoverGyms(std::optional<double> latitude, std::optional<double> longitude,
                                                 const std::optional<QString>& query);
    QCoro::Task<QJsonObject> joinGym(const QString& gymCode);
    QCoro::Task<QJsonObject> leaveGym();
    QCoro::Task<QJsonObject> generateAccessToken();

    // ---- Membership and payments ----
    QCoro::Task<std::optional<QJsonObject>> getMyGymSubscription(const QString& gymId);
    QCoro::Task<QList<QJsonObject>> getGymSubscriptionPlans(const QString& gymId);
    QCoro::Task<QJsonObject> applyOfferToRenewal(const QString& offerId);
    // None when the backend answers 404.
    QCoro::Task<std::optional<QJsonObject>> getClientOffer(const QString& offerId);
    QCoro::Task<void> cancelMyGymSubscription(const QString& subscriptionId);
    QCoro::Task<QList<QJsonObject>> getMyGymPaymentHistory(const QString& gymId);
    QCoro::Task<QList<QJsonObject>> getMyReceipts();

    // ---- Gym invitations ----
    QCoro::Task<QList<QJsonObject>> getIncomingGymInvites();
    QCoro::Task<QJsonObject> getGymInvite(const QString& inviteId);
    QCoro::Task<QJsonObject> acceptGymInvite(const QString& inviteId);
    QCoro::Task<void> rejectGymInvite(const QString& inviteId, const std::optional<QString>& reason);
    QCoro::Task<QJsonObject> getGymInvitePaymentOptions(const QString& inviteId);

    // ---- Notifications ----
    QCoro::Task<QJsonArray> getNotifications();
    QCoro::Task<int> getUnreadNotificationCount();
    QCoro::Task<void> markNotificationRead(const QString& notificationId);
    QCoro::Task<void> markAllNotificationsRead();
    QCoro::Task<QJsonObject> getNotificationPrefs();
    QCoro::Task<QJsonObject> setNotificationPref(bool muted);
    QCoro::Task<QList<QJsonObject>> getNotificationGyms();
    QCoro::Task<QList<QJsonObject>> setNotificationGymMuted(const QString& gymId, bool muted);

    // ---- Account and settings ----
    QCoro::Task<void> updateProfile(const QJsonObject& body);
    QCoro::Task<QString> getPrivacyMode();
    QCoro::Task<void> setPrivacyMode(const QString& mode);
    QCoro::Task<QJsonObject> getMyCertificate();
    QCoro::Task<QJsonObject> exportMyData();
    QCoro::Task<void> eraseMyAccount(const std::optional<QString>& password);
    // True when the backend marked the feedback as priority.
    QCoro::Task<bool> sendFeedback(const QString& message, const std::optional<QString>& platform, const QString& type);
    QCoro::Task<void> requestPasswordReset(const QString& email);
    QCoro::Task<void> requestUsernameReminder(const QString& email);
    QCoro::Task<void> requestStaffPasswordReset(const QString& username);

    // ---- Stored files ----
    // Each stores the bytes through UploadService, then registers them with one request.
    // The cover's public URL; fails with "Cover upload did not return a URL" when the registration gives none.
    QCoro::Task<QString> uploadPlanCover(QByteArray bytes, QString fileName);
    QCoro::Task<QJsonObject> uploadExerciseVideo(QString exerciseId, QByteArray bytes, QString fileName);
    QCoro::Task<QJsonObject> uploadPhysiquePhotoBytes(QByteArray bytes, QString fileName, QString photoDate,
                                                      std::optional<QString> category = std::nullopt,
                                                      std::optional<QString> title = std::nullopt);
    QCoro::Task<QJsonObject> uploadProfilePicture(QByteArray bytes, QString fileName);
    QCoro::Task<QJsonObject> uploadCertificate(QByteArray bytes, QString fileName, QString expiryDate);

    struct MediaExtras {
        std::optional<QString> content;
        std::optional<QString> conversationId;
        std::optional<double> duration;  // seconds (a voice note's, to the millisecond)
        std::optional<QString> replyToMessageId;
        std::optional<QByteArray> thumbBytes;
    };
    // A photo, video, voice note or document sent in a chat. A document whose
    // name has no extension fails with std::invalid_argument before any upload.
    QCoro::Task<QJsonObject> uploadMediaBytes(QByteArray bytes, QString fileName, QString mimeType,
                                              std::optional<QString> receiverId, MediaExtras extras = {});

    // ---- File types of stored uploads ----
    struct FileType {
        QString extension;
        QString contentType;
        bool operator==(const FileType&) const = default;
    };
    static FileType imageFileType(const QString& fileName);
    static FileType physiquePhotoFileType(const QString& fileName);
    static FileType certificateFileType(const QString& fileName);
    static FileType exerciseVideoFileType(const QString& fileName);
    static FileType postVideoFileType(const QString& fileName);

    // A weight as sent in a path: shortest exact decimal, always with a point (70 -> "70.0").
    static QString weightText(double weight);
    // Any real number in that form (0.5 -> "0.5", 1 -> "1.0").
    static QString decimalText(double value);

private:
    // Stores an image under kind, its extension and type by the image rule.
    QCoro::Task<DirectUploadResult> storeImage(QByteArray bytes, QString fileName, QString kind);

    ApiClient& m_api;
    PersistentCache* m_cache;
};
