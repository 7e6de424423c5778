#include "models/client_profile.h"

#include "models/model_readers.h"

#include <QJsonArray>

namespace {

namespace rd = models::read;
namespace st = models::strict;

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
    const auto calendar = st::object(root.value(QLatin1StringView("calendar")), QLatin1StringView("calendar"));
    if (!calendar) return events;
    const auto list = st::list(calendar->value(QLatin1StringView("events")), QLatin1StringView("events"));
    if (!list) return events;
    const QJsonArray& items = *list;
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
                           st::object(json.value(L("trainer")), L("trainer")), st::object(json.value(L("gym")), L("gym")),
                           st::object(json.value(L("nutritionist")), L("nutritionist"))};
    // A text, integer or flag row of the wrong JSON type fails the parse; the
    // number rows read what they can and are absent otherwise.
    const auto text = [](const QJsonValue& v, L key) { return st::text(v, key); };
    const auto count = [](const QJsonValue& v, L key) { return st::integer(v, key); };
    ClientProfile c;
    c.name = text(s.pr(L("name")), L("name"));
    c.email = text(s.pr(L("email")), L("email"));
    c.streak = count(s.pr(L("streak")), L("streak")).value_or(0);
    c.gems = count(s.pr(L("gems")), L("gems")).value_or(0);
    c.healthScore = rd::decimal(s.pr(L("health_score")));
    c.weight = rd::decimal(s.pr(L("weight")));
    c.fitnessGoal = text(s.pr(L("fitness_goal")), L("fitness_goal"));

    c.gymId = rd::id(ProfileSources::subOr(s.gym, L("id"), s.profile.value(L("gym_id"))));
    c.gymName = text(ProfileSources::subOr(s.gym, L("name"), json.value(L("gym_name"))), L("gym_name"));
    c.gymEntityId = text(json.value(L("gym_entity_id")), L("gym_entity_id"));
    QJsonValue hours = json.value(L("gym_opening_hours"));
    if (rd::isAbsent(hours) && s.gym) hours = s.gym->value(L("opening_hours"));
    c.gymOpeningHours = parseGymHours(hours);
    c.hasActiveGymSubscription =
        st::flag(s.rp(L("has_active_gym_subscription")), L("has_active_gym_subscription")).value_or(false);
    c.canBookCourses = st::flag(s.rp(L("can_book_courses")), L("can_book_courses")).value_or(false);

    c.trainerId = rd::id(ProfileSources::subOr(s.trainer, L("id"), s.profile.value(L("trainer_id"))));
    c.trainerName = text(ProfileSources::subOr(s.trainer, L("name"), json.value(L("trainer_name"))), L("trainer_name"));
    c.trainerPicture = text(ProfileSources::subOr(s.trainer, L("profile_picture"), json.value(L("trainer_picture"))),
                            L("trainer_picture"));
    c.trainerPictureBlurhash = text(ProfileSources::subOr(s.trainer, L("profile_picture_blurhash"),
                                                          json.value(L("trainer_picture_blurhash"))),
                                    L("trainer_picture_blurhash"));
    c.nutritionistId = rd::id(ProfileSources::subOr(s.nutritionist, L("id"), s.profile.value(L("nutritionist_id"))));
    if (rd::id(s.rp(L("exercise_video_source"))) == QStringLiteral("own")) c.exerciseVideoSource = QStringLiteral("own");

    c.caloriesTarget = rd::decimal(s.pr(L("calories_target")));
    c.proteinTarget = rd::decimal(s.pr(L("protein_target")));
    c.carbsTarget = rd::decimal(s.pr(L("carbs_target")));
    c.fatTarget = rd::decimal(s.pr(L("fat_target")));
    c.profilePicture = text(s.pr(L("profile_picture")), L("profile_picture"));
    c.bio = text(s.pr(L("bio")), L("bio"));
    c.onboardingCompletedAt = text(s.pr(L("onboarding_completed_at")), L("onboarding_completed_at"));
    c.heightCm = rd::decimal(s.pr(L("height_cm")));
    c.gender = text(s.pr(L("gender")), L("gender"));
    c.allergies = text(s.pr(L("allergies")), L("allergies"));
    c.activityLevel = text(s.pr(L("activity_level")), L("activity_level"));
    c.dateOfBirth = text(s.pr(L("date_of_birth")), L("date_of_birth"));
    c.weightGoal = rd::decimal(s.pr(L("weight_goal")));
    c.tastePreferences = text(s.pr(L("taste_preferences")), L("taste_preferences"));
    c.mealFrequency = text(s.pr(L("meal_frequency")), L("meal_frequency"));
    c.cookingTimeMinutes = count(s.pr(L("cooking_time_minutes")), L("cooking_time_minutes"));
    c.occupationType = text(s.pr(L("occupation_type")), L("occupation_type"));
    c.trainingType = text(s.pr(L("training_type")), L("training_type"));
    c.sessionDurationMinutes = count(s.pr(L("session_duration_minutes")), L("session_duration_minutes"));
    c.dailyStepsBucket = text(s.pr(L("daily_steps_bucket")), L("daily_steps_bucket"));
    c.trainingExperience = text(s.pr(L("training_experience")), L("training_experience"));

    c.todaysWorkout = st::object(json.value(L("todays_workout")), L("todays_workout"));
    c.calendarEvents = profileCalendarEvents(json);
    c.dietProgress = DietProgress::fromJson(st::object(json.value(L("progress")), L("progress")));
    return c;
}
