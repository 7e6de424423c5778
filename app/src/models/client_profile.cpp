#include "models/client_profile.h"

#include "models/model_readers.h"

#include <QJsonArray>

namespace {

namespace rd = models::read;

// The sources of one bundle: the root R, the profile P and the sub-maps.
struct ProfileSources {
    const QJsonObject& root;
    QJsonObject profile;
    std::optional<QJsonObject> trainer;
    std::optional<QJsonObject> gym;
    std::optional<QJsonObject> nutritionist;

    // The first of the two maps whose value is neither missing nor null.
    static QJsonValue firstOf(const QJsonObject& a, const QJsonObject& b, QLatin1StringView key) {
        const QJsonValue v = a.value(key);
        return rd::isAbsent(v) ? b.value(key) : v;
    }
    QJsonValue pr(QLatin1StringView key) const { return firstOf(profile, root, key); }
    QJsonValue rp(QLatin1StringView key) const { return firstOf(root, profile, key); }
    // A sub-map's key, else the fallback value.
    static QJsonValue subOr(const std::optional<QJsonObject>& sub, QLatin1StringView key, const QJsonValue& fallback) {
        if (sub) {
            const QJsonValue v = sub->value(key);
            if (!rd::isAbsent(v)) return v;
        }
        return fallback;
    }
};

QList<CalendarEvent> profileCalendarEvents(const QJsonObject& root) {
    QList<CalendarEvent> events;
    const auto calendar = rd::object(root.value(QLatin1StringView("calendar")));
    if (!calendar) return events;
    const QJsonValue list = calendar->value(QLatin1StringView("events"));
    if (!list.isArray()) return events;
    const QJsonArray items = list.toArray();
    events.reserve(items.size());
    for (auto item = items.constBegin(); item != items.constEnd(); ++item)
        if (item->isObject()) events.append(CalendarEvent::fromJson(item->toObject()));
    return events;
}

}  // namespace

ClientProfile ClientProfile::fromJson(const QJsonObject& json) {
    using L = QLatin1StringView;
    const QJsonValue profileValue = json.value(L("profile"));
    const ProfileSources s{json, profileValue.isObject() ? profileValue.toObject() : json,
                           rd::object(json.value(L("trainer"))), rd::object(json.value(L("gym"))),
                           rd::object(json.value(L("nutritionist")))};
    ClientProfile c;
    c.name = rd::text(s.pr(L("name")));
    c.email = rd::text(s.pr(L("email")));
    c.streak = rd::wholeNumber(s.pr(L("streak"))).value_or(0);
    c.gems = rd::wholeNumber(s.pr(L("gems"))).value_or(0);
    c.healthScore = rd::decimal(s.pr(L("health_score")));
    c.weight = rd::decimal(s.pr(L("weight")));
    c.fitnessGoal = rd::text(s.pr(L("fitness_goal")));

    c.gymId = rd::id(ProfileSources::subOr(s.gym, L("id"), s.profile.value(L("gym_id"))));
    c.gymName = rd::text(ProfileSources::subOr(s.gym, L("name"), json.value(L("gym_name"))));
    c.gymEntityId = rd::text(json.value(L("gym_entity_id")));
    QJsonValue hours = json.value(L("gym_opening_hours"));
    if (rd::isAbsent(hours) && s.gym) hours = s.gym->value(L("opening_hours"));
    c.gymOpeningHours = parseGymHours(hours);
    c.hasActiveGymSubscription = rd::flag(s.rp(L("has_active_gym_subscription"))).value_or(false);
    c.canBookCourses = rd::flag(s.rp(L("can_book_courses"))).value_or(false);

    c.trainerId = rd::id(ProfileSources::subOr(s.trainer, L("id"), s.profile.value(L("trainer_id"))));
    c.trainerName = rd::text(ProfileSources::subOr(s.trainer, L("name"), json.value(L("trainer_name"))));
    c.trainerPicture =
        rd::text(ProfileSources::subOr(s.trainer, L("profile_picture"), json.value(L("trainer_picture"))));
    c.trainerPictureBlurhash = rd::text(ProfileSources::subOr(s.trainer, L("profile_picture_blurhash"),
                                                              json.value(L("trainer_picture_blurhash"))));
    c.nutritionistId = rd::id(ProfileSources::subOr(s.nutritionist, L("id"), s.profile.value(L("nutritionist_id"))));
    if (rd::id(s.rp(L("exercise_video_source"))) == QStringLiteral("own")) c.exerciseVideoSource = QStringLiteral("own");

    c.caloriesTarget = rd::decimal(s.pr(L("calories_target")));
    c.proteinTarget = rd::decimal(s.pr(L("protein_target")));
    c.carbsTarget = rd::decimal(s.pr(L("carbs_target")));
    c.fatTarget = rd::decimal(s.pr(L("fat_target")));
    c.profilePicture = rd::text(s.pr(L("profile_picture")));
    c.bio = rd::text(s.pr(L("bio")));
    c.onboardingCompletedAt = rd::text(s.pr(L("onboarding_completed_at")));
    c.heightCm = rd::decimal(s.pr(L("height_cm")));
    c.gender = rd::text(s.pr(L("gender")));
    c.allergies = rd::text(s.pr(L("allergies")));
    c.activityLevel = rd::text(s.pr(L("activity_level")));
    c.dateOfBirth = rd::text(s.pr(L("date_of_birth")));
    c.weightGoal = rd::decimal(s.pr(L("weight_goal")));
    c.tastePreferences = rd::text(s.pr(L("taste_preferences")));
    c.mealFrequency = rd::text(s.pr(L("meal_frequency")));
    c.cookingTimeMinutes = rd::wholeNumber(s.pr(L("cooking_time_minutes")));
    c.occupationType = rd::text(s.pr(L("occupation_type")));
    c.trainingType = rd::text(s.pr(L("training_type")));
    c.sessionDurationMinutes = rd::wholeNumber(s.pr(L("session_duration_minutes")));
    c.dailyStepsBucket = rd::text(s.pr(L("daily_steps_bucket")));
    c.trainingExperience = rd::text(s.pr(L("training_experience")));

    c.todaysWorkout = rd::object(json.value(L("todays_workout")));
    c.calendarEvents = profileCalendarEvents(json);
    c.dietProgress = DietProgress::fromJson(rd::object(json.value(L("progress"))));
    return c;
}
