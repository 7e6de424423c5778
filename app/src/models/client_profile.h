#pragma once
// The client's home bundle (GET "/api/client/data"): the client's own
// profile, trainer, gym with its opening hours, nutritionist, today's
// workout, the calendar and the day's diet progress, parsed in one go.

#include "models/calendar_event.h"
#include "models/diet_progress.h"
#include "models/gym_hours.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

struct ClientProfile {
    std::optional<QString> name;
    std::optional<QString> email;
    qint64 streak = 0;
    qint64 gems = 0;
    std::optional<double> healthScore;
    std::optional<double> weight;  // kg
    std::optional<QString> fitnessGoal;
    std::optional<QString> gymId;
    std::optional<QString> gymName;
    std::optional<QString> gymEntityId;
    std::optional<GymWeek> gymOpeningHours;
    bool hasActiveGymSubscription = false;
    bool canBookCourses = false;
    std::optional<QString> trainerId;
    std::optional<QString> trainerName;
    std::optional<QString> trainerPicture;
    std::optional<QString> trainerPictureBlurhash;
    std::optional<QString> nutritionistId;
    QString exerciseVideoSource = QStringLiteral("trainer");  // "own" or "trainer"
    std::optional<double> caloriesTarget;
    std::optional<double> proteinTarget;
    std::optional<double> carbsTarget;
    std::optional<double> fatTarget;
    std::optional<QString> profilePicture;
    std::optional<QString> bio;
    std::optional<QString> onboardingCompletedAt;
    std::optional<double> heightCm;
    std::optional<QString> gender;
    std::optional<QString> allergies;
    std::optional<QString> activityLevel;
    std::optional<QString> dateOfBirth;
    std::optional<double> weightGoal;  // kg
    std::optional<QString> tastePreferences;
    std::optional<QString> mealFrequency;
    std::optional<qint64> cookingTimeMinutes;
    std::optional<QString> occupationType;
    std::optional<QString> trainingType;
    std::optional<qint64> sessionDurationMinutes;
    std::optional<QString> dailyStepsBucket;
    std::optional<QString> trainingExperience;
    std::optional<QJsonObject> todaysWorkout;
    QList<CalendarEvent> calendarEvents;
    DietProgress dietProgress;

    // The root map of the bundle. The profile's own values come from its
    // "profile" map, falling back to the root; trainer, gym and nutritionist
    // from their sub-maps, falling back to flat keys. A text, integer, flag,
    // map or list of the wrong JSON type throws json::JsonTypeError (no
    // profile is made; the caller keeps what it had); the number rows read
    // numbers and numeric texts and are absent otherwise. Integers are
    // clamped into their range.
    static ClientProfile fromJson(const QJsonObject& json);

    bool operator==(const ClientProfile&) const = default;
};
