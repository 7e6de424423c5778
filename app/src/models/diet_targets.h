#pragma once
// The answers of the diet onboarding wizard and the daily targets they give.
//
// The energy target is the Mifflin-St Jeor basal metabolic rate times an
// activity factor, plus whole-kcal adjustments for the goal (cut -500, bulk
// +400), the job (+150 light, +400 heavy), the daily steps (+150, +300) and
// the session length ((minutes - 60) x 1.5, rounded: 30 min -45 … 120 min
// +90; only with an activity level). Protein follows body weight and the
// main training (2.2 g/kg weights, 1.8 cardio, 2.0 otherwise), fat is 25 %
// of the energy (30 % for cardio), carbohydrates take what is left (never
// below 0). Every value is recomputed from the answers on each call, so the
// summary shows and the save sends the same numbers.
//
// Typed numbers use a decimal comma: "," becomes "." before parsing and an
// unreadable text counts as 0. "Rounded" is to the nearest whole number,
// halves away from zero.
//
// Measures are plausible only inside 25–350 kg and 100–250 cm; outside them
// the wizard keeps its forward button off and says why. A stored profile
// outside them is prefilled as it is, for the client to correct.

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

struct ClientProfile;

namespace diet_targets {

// One choice of the activity step: the key stored and sent, label and description.
struct Choice {
    QString key;
    QString label;
    QString description;
};

const QList<Choice>& activityLevels();   // workouts per week
// A stored activity level as a key of the table (its key or its Italian
// label, any case: "moderato" is "moderate"); none for any other word.
std::optional<QString> knownActivityLevel(const std::optional<QString>& stored);
const QList<Choice>& trainingTypes();
const QList<Choice>& trainingExperiences();
const QList<Choice>& stepsBuckets();
const QList<Choice>& occupationTypes();
// The session lengths in minutes with their chip labels.
const QList<std::pair<int, QString>>& sessionLengths();
// The ten allergens in order; "Altro" is the chip that follows them.
const QStringList& allergens();
inline const QString kOtherAllergy = QStringLiteral("Altro");

// The plausible ranges of the measures.
inline constexpr double kMinWeightKg = 25;
inline constexpr double kMaxWeightKg = 350;
inline constexpr double kMinHeightCm = 100;
inline constexpr double kMaxHeightCm = 250;

// "72,5" → 72.5; "7,5,3", letters or an empty text → 0.
double readTypedNumber(const QString& text);
// Nearest whole number, halves away from zero (clamped into int).
int roundHalfAway(double value);
// One decimal with a decimal comma: 72.5 → "72,5", 80 → "80,0".
QString commaDecimal(double value);

struct DietAnswers {
    std::optional<QString> sex;  // "M" or "F"
    std::optional<int> birthYear;
    QString weightText;
    QString heightText;
    QString weightGoalText;
    std::optional<QString> activityLevel;
    std::optional<QString> trainingType;
    std::optional<int> sessionMinutes;
    std::optional<QString> trainingExperience;  // changes no number
    std::optional<QString> stepsBucket;
    std::optional<QString> occupationType;
    QStringList allergies;  // chips in the order they were chosen
    QString otherAllergies;
    int currentYear = 0;  // the local calendar year, for the age

    // The answers of a stored profile: gender "male"/"female", the year of
    // the date of birth, weight and goal with one decimal and a comma, the
    // height's whole part, the allergy text split into the ten chips and
    // "Altro" with the rest typed in order.
    static DietAnswers fromProfile(const ClientProfile& profile, int currentYear);

    double weight() const;
    double height() const;
    double weightGoal() const;
    int age() const;
    std::optional<QString> goal() const;  // "cut", "bulk", "maintain"
    double bmr() const;
    double activityMultiplier() const;
    int goalAdj() const;
    int occupationKcal() const;
    int stepsKcal() const;
    int sessionKcal() const;
    int targetKcal() const;
    double proteinPerKg() const;
    int proteinG() const;
    int fatG() const;
    int carbsG() const;

    // The chips but "Altro" in order, then the typed text: "Nessuna" when empty.
    QString allergiesString() const;
    // A chip on or off ("Altro" off also empties the typed text).
    void toggleAllergy(const QString& chip);

    // Why a measure cannot be taken (none when it can): missing, or outside
    // the plausible range.
    std::optional<QString> weightProblem() const;
    std::optional<QString> heightProblem() const;
    std::optional<QString> weightGoalProblem() const;
    // Whether step 0..5 lets the client go on.
    bool canGoNext(int step) const;

    // "Definizione", "Massa", "Mantenimento" (Italian) or "-".
    QString goalLabel() const;
    // The workouts-per-week label of the chosen level, or "-".
    QString activityLabel() const;
    // "male"/"female", "lose"/"gain"/"maintain", "1990-01-01" (none without a year).
    QString genderValue() const;
    QString fitnessGoalValue() const;
    std::optional<QString> dateOfBirthValue() const;

    bool operator==(const DietAnswers&) const = default;
};

// The taste preferences of the preferences wizard.
const QStringList& tasteLabels();
inline const QString kOtherTaste = QStringLiteral("Altro");

struct DietPreferences {
    QStringList tastes;  // in the order chosen; may hold "Altro"
    QString otherTaste;
    std::optional<int> mealsPerDay;
    double cookingMinutes = 30;

    static DietPreferences fromProfile(const ClientProfile& profile);
    // The chosen labels but "Altro", then the typed text; `none` when empty.
    QString tastesString(const QString& none) const;
    void toggleTaste(const QString& chip);
    // "45", or "120+" from 120 up.
    QString cookingMinutesLabel() const;
    int cookingMinutesSent() const;

    bool operator==(const DietPreferences&) const = default;
};

}  // namespace diet_targets
