// The onboarding answers and the daily targets they give: the energy
// target's parts one by one, the macros, reading typed numbers, the steps'
// forward rule with the plausible measures, the prefill from a stored
// profile and the preferences' answers.

#include "models/diet_targets.h"

#include "models/client_profile.h"

#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

using diet_targets::DietAnswers;
using diet_targets::DietPreferences;

// A fixed current year keeps the ages, and so every energy figure below, independent of the day
// the tests run.
constexpr int kYear = 2026;

// Builds the answers as the form would hold them: measures stay typed text, and choices left out
// are empty optionals. The age is turned into a birth year, because the answers store only the
// year.
DietAnswers answers(const char* sex, int age, const char* weight, const char* height, const char* goal,
                    std::optional<QString> activity, std::optional<QString> training, std::optional<int> minutes,
                    std::optional<QString> steps, std::optional<QString> job) {
    DietAnswers a;
    a.currentYear = kYear;
    // A null sex leaves the answer unset, which is different from choosing a woman even if the
    // energy formula treats both alike.
    if (sex) a.sex = QString::fromLatin1(sex);
    a.birthYear = kYear - age;
    a.weightText = QString::fromUtf8(weight);
    a.heightText = QString::fromUtf8(height);
    a.weightGoalText = QString::fromUtf8(goal);
    a.activityLevel = std::move(activity);
    a.trainingType = std::move(training);
    a.sessionMinutes = minutes;
    a.stepsBucket = std::move(steps);
    a.occupationType = std::move(job);
    return a;
}

TEST(DietTargetsTest, WholeProfilesGiveTheirEnergyAndMacros) {
    struct Case {
        const char* name;
        DietAnswers a;
        double bmr;
        const char* goal;
        int kcal, protein, fat, carbs;
    };
    // First row traced: the basal rate is 10 * 80 + 6.25 * 180 - 5 * 30 + 5 = 1780. Times 1.55 it
    // is 2759, plus 150 for steps and minus 500 for the cut gives 2409. Protein is 2.2 * 80 = 176
    // g. Fat at 25% of the energy is 67 g, and the rest, (2409 - 704 - 603) / 4 = 275.5, rounds to
    // 276 g. The fat figures fit 25% in three rows and 30% in the maintaining one.
    const QList<Case> cases{
        {"man cutting with weights", answers("M", 30, "80", "180", "75", "moderate", "weights", 60, "4k_to_10k", "sedentary"), 1780,
         "cut", 2409, 176, 67, 276},
        {"woman keeping with cardio", answers("F", 25, "60", "165", "60", "light", "cardio", 45, "under_4k", "light_physical"), 1345.25,
         "maintain", 1977, 108, 66, 238},
        {"no sex counts as a woman", answers(nullptr, 30, "80", "180", "90", "sedentary", std::nullopt, std::nullopt, std::nullopt,
                                             std::nullopt),
         1614, "bulk", 2337, 160, 65, 278},
        {"nothing measured: only the adjustments",
         answers("M", 30, "0", "", "", "sedentary", std::nullopt, std::nullopt, "over_10k", "heavy_physical"), 0, nullptr, 700, 0, 19,
         132},
    };
    // The last row has a basal rate of 0, so only the job (400) and the steps (300) are left: 700
    // kcal. Carbohydrates then take (700 - 9 * 19) / 4 = 132.25, rounded to 132 g.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(c.a.bmr(), c.bmr);
        // A null goal in the table means that no goal can be told, which must be an empty optional
        // and not an empty string.
        if (c.goal) EXPECT_EQ(c.a.goal(), QString::fromLatin1(c.goal));
        else EXPECT_FALSE(c.a.goal());
        EXPECT_EQ(c.a.targetKcal(), c.kcal);
        EXPECT_EQ(c.a.proteinG(), c.protein);
        EXPECT_EQ(c.a.fatG(), c.fat);
        EXPECT_EQ(c.a.carbsG(), c.carbs);
    }
}

TEST(DietTargetsTest, EachAdjustmentFollowsItsAnswer) {
    // One set of answers is reused by all the loops, each overwriting its own field. What a loop
    // leaves behind is still there for the next, so the order of the blocks matters to the session
    // checks.
    DietAnswers a = answers("M", 30, "80", "180", "80", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    // Missing and unknown levels both fall back to the sedentary factor 1.2.
    const QList<std::pair<std::optional<QString>, double>> factors{{std::nullopt, 1.2},           {QStringLiteral("sedentary"), 1.2},
                                                                   {QStringLiteral("light"), 1.375}, {QStringLiteral("moderate"), 1.55},
                                                                   {QStringLiteral("active"), 1.725}, {QStringLiteral("very_active"), 1.9},
                                                                   {QStringLiteral("moderato"), 1.2}};
    for (const auto& [level, factor] : factors) {
        a.activityLevel = level;
        EXPECT_DOUBLE_EQ(a.activityMultiplier(), factor) << level.value_or(QStringLiteral("none")).toStdString();
    }
    // Only the two physical jobs add energy; a missing or unknown job adds nothing, like a
    // sedentary one.
    const QList<std::pair<std::optional<QString>, int>> jobs{{std::nullopt, 0}, {QStringLiteral("sedentary"), 0},
                                                             {QStringLiteral("light_physical"), 150}, {QStringLiteral("heavy_physical"), 400},
                                                             {QStringLiteral("ufficio"), 0}};
    for (const auto& [job, kcal] : jobs) {
        a.occupationType = job;
        EXPECT_EQ(a.occupationKcal(), kcal);
    }
    // As with jobs, a bucket that is not recognised counts as no extra steps.
    const QList<std::pair<std::optional<QString>, int>> steps{{std::nullopt, 0}, {QStringLiteral("under_4k"), 0},
                                                              {QStringLiteral("4k_to_10k"), 150}, {QStringLiteral("over_10k"), 300},
                                                              {QStringLiteral("unknown"), 0}};
    for (const auto& [bucket, kcal] : steps) {
        a.stepsBucket = bucket;
        EXPECT_EQ(a.stepsKcal(), kcal);
    }
    // Session lengths count only with an activity level.
    a.activityLevel = QStringLiteral("light");
    // The figures follow (minutes - 60) * 1.5, so an hour is neutral and shorter sessions
    // subtract. Halves round away from zero: 45 minutes give -22.5 and so -23, 75 give 22.5 and so
    // 23.
    const QList<std::pair<int, int>> sessions{{30, -45}, {45, -23}, {60, 0}, {90, 45}, {120, 90}, {75, 23}};
    for (const auto& [minutes, kcal] : sessions) {
        a.sessionMinutes = minutes;
        EXPECT_EQ(a.sessionKcal(), kcal) << minutes;
    }
    // Without a level even two hours count for nothing, although the same 120 minutes gave 90 just
    // above.
    a.activityLevel.reset();
    a.sessionMinutes = 120;
    EXPECT_EQ(a.sessionKcal(), 0);
    // An unknown level still counts as answered for the session rule.
    a.activityLevel = QStringLiteral("moderato");
    EXPECT_EQ(a.sessionKcal(), 90);
    // Weights and cardio have their own grams per kilo; the other types listed and no answer at
    // all share 2.0.
    const QList<std::pair<std::optional<QString>, double>> protein{{QStringLiteral("weights"), 2.2}, {QStringLiteral("cardio"), 1.8},
                                                                   {QStringLiteral("mixed"), 2.0},   {QStringLiteral("sport"), 2.0},
                                                                   {QStringLiteral("bodyweight"), 2.0}, {std::nullopt, 2.0}};
    for (const auto& [training, perKg] : protein) {
        a.trainingType = training;
        EXPECT_DOUBLE_EQ(a.proteinPerKg(), perKg);
    }
    // The experience answer moves nothing.
    const int before = a.targetKcal();
    a.trainingExperience = QStringLiteral("over_5y");
    EXPECT_EQ(a.targetKcal(), before);
}

TEST(DietTargetsTest, TheGoalHasHalfAKiloOfSlackEitherWay) {
    // The slack is inclusive: from 70 kg, 70,5 and 69,5 still maintain, while 70,6 and 69,4
    // already change the goal. A goal weight of 0 or an empty text gives no goal at all.
    const QList<std::tuple<const char*, const char*>> cases{{"70,5", "maintain"}, {"69,5", "maintain"}, {"70,6", "bulk"},
                                                            {"69,4", "cut"},      {"0", nullptr},        {"", nullptr}};
    for (const auto& [goal, expected] : cases) {
        DietAnswers a = answers("M", 30, "70", "175", goal, "light", std::nullopt, std::nullopt, std::nullopt, std::nullopt);
        SCOPED_TRACE(goal);
        if (expected) EXPECT_EQ(a.goal(), QString::fromLatin1(expected));
        else EXPECT_FALSE(a.goal());
        // The goal's energy is lopsided, -500 for cutting against +400 for bulking; maintaining
        // and having no goal both give 0.
        EXPECT_EQ(a.goalAdj(), !expected ? 0 : QLatin1String(expected) == QLatin1String("cut") ? -500
                                              : QLatin1String(expected) == QLatin1String("bulk") ? 400 : 0);
    }
}

TEST(DietTargetsTest, CarbohydratesNeverGoBelowZero) {
    // A heavy body without a height (no basal rate): protein alone exceeds the target.
    DietAnswers a = answers("F", 80, "300", "", "300", std::nullopt, "weights", std::nullopt, std::nullopt, std::nullopt);
    // Checks that the case really is the extreme one before looking at the result. Protein is 2.2
    // * 300 = 660 g, or 2640 kcal, against a target of 0, so the remainder would be -660 g without
    // the floor.
    ASSERT_GT(4 * a.proteinG() + 9 * a.fatG(), a.targetKcal());
    EXPECT_EQ(a.carbsG(), 0);
}

TEST(DietTargetsTest, TheAgeComesFromTheYearAlone) {
    DietAnswers a;
    a.currentYear = kYear;
    // 1990 gives 2026 - 1990 = 36. A missing year, 1899 and a year still to come give 0, so no
    // negative age reaches the basal rate.
    const QList<std::pair<std::optional<int>, int>> cases{{std::nullopt, 0}, {1899, 0}, {1990, 36}, {kYear, 0}, {kYear + 1, 0}};
    for (const auto& [year, age] : cases) {
        a.birthYear = year;
        EXPECT_EQ(a.age(), age);
    }
}

TEST(DietTargetsTest, TypedNumbersUseTheDecimalComma) {
    // Text that is not a number reads as 0 and raises no error, and two commas spoil the whole
    // text. Callers therefore see the same 0 for an empty field and for an unreadable one.
    const QList<std::pair<QString, double>> cases{{QStringLiteral("72,5"), 72.5}, {QStringLiteral("80"), 80},
                                                  {QStringLiteral("7,5,3"), 0},    {QString(), 0},
                                                  {QStringLiteral("abc"), 0},      {QStringLiteral(" 65,25 "), 65.25}};
    for (const auto& [text, value] : cases) EXPECT_DOUBLE_EQ(diet_targets::readTypedNumber(text), value) << text.toStdString();
    // These two halves occur in the tests above: 275.5 g is the cutting man's carbohydrates and
    // -22.5 kcal the 45 minute session. Rounding half to even would give -22 for the second.
    EXPECT_EQ(diet_targets::roundHalfAway(275.5), 276);
    EXPECT_EQ(diet_targets::roundHalfAway(-22.5), -23);
    // One decimal is written even for a whole number, which is how a stored weight of 80 shows in
    // its field.
    EXPECT_EQ(diet_targets::commaDecimal(80), QStringLiteral("80,0"));
}

TEST(DietTargetsTest, TheForwardButtonFollowsEachStepsAnswers) {
    struct Case {
        const char* name;
        // Edits answers that would pass every step, so that a refusal can come only from the field
        // changed here.
        std::function<void(DietAnswers&)> set;
        int step;
        bool next;
    };
    // Both ends of the ranges are allowed: weight 25 to 350 and height 100 to 250. The activity
    // step asks for a level that has a card, so "moderato" is refused here although the session
    // rule accepts it as an answer. The allergy and summary steps pass with nothing chosen.
    const QList<Case> cases{
        {"no sex", [](DietAnswers& a) { a.sex.reset(); }, 0, false},
        {"no year", [](DietAnswers& a) { a.birthYear.reset(); }, 0, false},
        {"sex and year", [](DietAnswers&) {}, 0, true},
        {"weight 0", [](DietAnswers& a) { a.weightText = QStringLiteral("0"); }, 1, false},
        {"weight half a kilo", [](DietAnswers& a) { a.weightText = QStringLiteral("0,5"); }, 1, false},
        {"weight 25", [](DietAnswers& a) { a.weightText = QStringLiteral("25"); }, 1, true},
        {"weight 350", [](DietAnswers& a) { a.weightText = QStringLiteral("350"); }, 1, true},
        {"weight 350,5", [](DietAnswers& a) { a.weightText = QStringLiteral("350,5"); }, 1, false},
        {"height 1000", [](DietAnswers& a) { a.heightText = QStringLiteral("1000"); }, 1, false},
        {"height 99", [](DietAnswers& a) { a.heightText = QStringLiteral("99"); }, 1, false},
        {"height 100", [](DietAnswers& a) { a.heightText = QStringLiteral("100"); }, 1, true},
        {"height 250", [](DietAnswers& a) { a.heightText = QStringLiteral("250"); }, 1, true},
        {"no activity", [](DietAnswers& a) { a.activityLevel.reset(); }, 2, false},
        {"activity alone", [](DietAnswers&) {}, 2, true},
        {"an activity no card shows", [](DietAnswers& a) { a.activityLevel = QStringLiteral("moderato"); }, 2, false},
        {"no goal", [](DietAnswers& a) { a.weightGoalText.clear(); }, 3, false},
        {"goal outside", [](DietAnswers& a) { a.weightGoalText = QStringLiteral("400"); }, 3, false},
        {"goal", [](DietAnswers&) {}, 3, true},
        {"allergies", [](DietAnswers& a) { a.allergies.clear(); }, 4, true},
        {"summary", [](DietAnswers&) {}, 5, true},
    };
    for (const Case& c : cases) {
        // Built anew for each row, so one row's edit cannot reach the next.
        DietAnswers a = answers("F", 30, "62", "168", "58", "light", std::nullopt, std::nullopt, std::nullopt, std::nullopt);
        c.set(a);
        EXPECT_EQ(a.canGoNext(c.step), c.next) << c.name;
    }
    // Both measures are filled in but implausible, which is when a problem is reported.
    DietAnswers a = answers("F", 30, "0,5", "1000", "", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    EXPECT_TRUE(a.weightProblem());
    EXPECT_TRUE(a.heightProblem());
    a.weightText.clear();
    EXPECT_FALSE(a.weightProblem());  // empty: nothing to say yet, the button is off anyway
}

TEST(DietTargetsTest, AStoredProfileIsCopiedIntoTheAnswers) {
    struct Case {
        const char* name;
        QJsonObject profile;
        std::function<void(const DietAnswers&)> check;
    };
    const QList<Case> cases{
        {"allergens, the rest typed",
         QJsonObject{{"allergies", "Glutine, Kiwi,Soia , Mandorle"}},
         [](const DietAnswers& a) {
             // Names without a choice of their own select "Altro" once, at the place of the first
             // one: Kiwi puts it second and Mandorle adds no other. Blanks around the commas are
             // dropped.
             EXPECT_EQ(a.allergies, QStringList({"Glutine", "Altro", "Soia"}));
             EXPECT_EQ(a.otherAllergies, QStringLiteral("Kiwi, Mandorle"));
             // The typed names replace "Altro" and go last, so writing the profile back can change
             // the stored order: Soia now comes before Kiwi.
             EXPECT_EQ(a.allergiesString(), QStringLiteral("Glutine, Soia, Kiwi, Mandorle"));
         }},
        {"none stored", QJsonObject{{"allergies", "Nessuna"}},
         [](const DietAnswers& a) {
             // "Nessuna" is the text for an empty choice and must not be taken for an allergen, or
             // it would end up among the typed ones.
             EXPECT_TRUE(a.allergies.isEmpty());
             EXPECT_EQ(a.allergiesString(), QStringLiteral("Nessuna"));
         }},
        {"capital gender is not chosen", QJsonObject{{"gender", "Male"}}, [](const DietAnswers& a) { EXPECT_FALSE(a.sex); }},
        {"measures", QJsonObject{{"gender", "male"}, {"date_of_birth", "1990-05-17"}, {"weight", 80}, {"height_cm", 180.9}, {"weight_goal", 72.5}},
         [](const DietAnswers& a) {
             // The gender is matched with its letter case: "male" gives M, while "Male" in the row
             // above chooses nothing.
             EXPECT_EQ(a.sex, QStringLiteral("M"));
             EXPECT_EQ(a.birthYear, 1990);
             // Only the year survives: the stored 17 May comes back as 1 January.
             EXPECT_EQ(a.dateOfBirthValue(), QStringLiteral("1990-01-01"));
             EXPECT_EQ(a.weightText, QStringLiteral("80,0"));
             EXPECT_DOUBLE_EQ(a.weight(), 80);
             // The height is cut to whole centimetres and not rounded, 180.9 to 180, while weights
             // keep one decimal.
             EXPECT_EQ(a.heightText, QStringLiteral("180"));
             EXPECT_EQ(a.weightGoalText, QStringLiteral("72,5"));
         }},
        {"three characters of birth date", QJsonObject{{"date_of_birth", "199"}}, [](const DietAnswers& a) { EXPECT_FALSE(a.birthYear); }},
        {"outside the plausible range is kept for correction", QJsonObject{{"weight", 0.5}, {"height_cm", 1000}},
         [](const DietAnswers& a) {
             // Values outside the ranges stay visible in their fields, and the forward rule of
             // step 1 stops the user until they are corrected.
             EXPECT_EQ(a.weightText, QStringLiteral("0,5"));
             EXPECT_EQ(a.heightText, QStringLiteral("1000"));
             EXPECT_FALSE(a.canGoNext(1));
         }},
        {"activity answers", QJsonObject{{"activity_level", "active"}, {"session_duration_minutes", 75}, {"daily_steps_bucket", "over_10k"},
                                         {"occupation_type", "heavy_physical"}, {"training_type", "sport"}, {"training_experience", "2y_5y"}},
         [](const DietAnswers& a) {
             EXPECT_EQ(a.activityLevel, QStringLiteral("active"));
             // A length is kept as stored, here 75 minutes.
             EXPECT_EQ(a.sessionMinutes, 75);
             EXPECT_EQ(a.stepsBucket, QStringLiteral("over_10k"));
             EXPECT_EQ(a.occupationType, QStringLiteral("heavy_physical"));
             EXPECT_EQ(a.trainingType, QStringLiteral("sport"));
             EXPECT_EQ(a.trainingExperience, QStringLiteral("2y_5y"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The profile sits under the "profile" key of a larger object, which is the form that
        // ClientProfile::fromJson is given throughout these tests.
        QJsonObject bundle{{"profile", c.profile}};
        c.check(DietAnswers::fromProfile(ClientProfile::fromJson(bundle), kYear));
    }
    // A stored level in other words: the card it means, or none to choose (never "attività -").
    const struct {
        const char* stored;
        std::optional<QString> level;
        const char* label;
    } levels[] = {{"moderato", QStringLiteral("moderate"), "Moderato"}, {" Molto attivo", QStringLiteral("very_active"), "Molto attivo"},
                  {"VERY_ACTIVE", QStringLiteral("very_active"), "Molto attivo"}, {"quasi mai", std::nullopt, "-"}};
    // Reading a profile ignores letter case and outer blanks and accepts the Italian label as well
    // as the key. This happens in fromProfile only: a level set directly on the answers, as in the
    // tests above, is not translated.
    for (const auto& l : levels) {
        const QJsonObject bundle{{"profile", QJsonObject{{"activity_level", l.stored}}}};
        const DietAnswers a = DietAnswers::fromProfile(ClientProfile::fromJson(bundle), kYear);
        EXPECT_EQ(a.activityLevel, l.level) << l.stored;
        EXPECT_EQ(a.activityLabel(), QString::fromUtf8(l.label)) << l.stored;
        // A level that could not be matched leaves the activity step unanswered, so the user has
        // to choose before going on.
        EXPECT_EQ(a.canGoNext(2), l.level.has_value()) << l.stored;
    }
}

TEST(DietTargetsTest, DeselectingOtherForgetsWhatWasTyped) {
    DietAnswers a;
    a.toggleAllergy(QStringLiteral("Uova"));
    // "Altro" is toggled like any allergen, but its text is held apart in otherAllergies.
    a.toggleAllergy(QStringLiteral("Altro"));
    a.otherAllergies = QStringLiteral("  Kiwi ");
    // The typed text is trimmed when it is joined, not while it is being typed.
    EXPECT_EQ(a.allergiesString(), QStringLiteral("Uova, Kiwi"));
    // A second toggle deselects, and for "Altro" it must clear the text as well, or Kiwi would
    // stay stored without being selected.
    a.toggleAllergy(QStringLiteral("Altro"));
    EXPECT_TRUE(a.otherAllergies.isEmpty());
    EXPECT_EQ(a.allergiesString(), QStringLiteral("Uova"));
    a.toggleAllergy(QStringLiteral("Uova"));
    a.toggleAllergy(QStringLiteral("Altro"));
    // "Altro" without a text adds nothing, so the list counts as empty even though one choice is
    // selected.
    EXPECT_EQ(a.allergiesString(), QStringLiteral("Nessuna"));
}

TEST(DietTargetsTest, PreferencesAreReadBackAndSummed) {
    const QJsonObject bundle{{"profile", QJsonObject{{"taste_preferences", "Dolce, Mediterraneo ,Vegano, Asiatico"},
                                                     {"meal_frequency", "4"},
                                                     {"cooking_time_minutes", 120}}}};
    DietPreferences p = DietPreferences::fromProfile(ClientProfile::fromJson(bundle));
    // Tastes follow the allergy rule: the two unknown names share a single "Altro" in the place of
    // the first.
    EXPECT_EQ(p.tastes, QStringList({"Dolce", "Altro", "Vegano"}));
    EXPECT_EQ(p.otherTaste, QStringLiteral("Mediterraneo, Asiatico"));
    // The argument is the text for an empty choice and plays no part while there are tastes.
    EXPECT_EQ(p.tastesString(QStringLiteral("Nessuna preferenza")), QStringLiteral("Dolce, Vegano, Mediterraneo, Asiatico"));
    // The meal count is stored as text here, "4", and still read as a number.
    EXPECT_EQ(p.mealsPerDay, 4);
    EXPECT_EQ(p.cookingMinutesLabel(), QStringLiteral("120+"));
    // The plus sign is for display only; what is sent stays the plain 120.
    EXPECT_EQ(p.cookingMinutesSent(), 120);
    p.cookingMinutes = 115;
    EXPECT_EQ(p.cookingMinutesLabel(), QStringLiteral("115"));
    // Stored minutes count from 5 to 120, both included. Just outside, 4 and 121 give 30 and are
    // not moved to the nearest end.
    const QList<std::pair<int, double>> cooking{{4, 30}, {5, 5}, {120, 120}, {121, 30}};
    for (const auto& [stored, shown] : cooking) {
        const QJsonObject b{{"profile", QJsonObject{{"cooking_time_minutes", stored}}}};
        EXPECT_DOUBLE_EQ(DietPreferences::fromProfile(ClientProfile::fromJson(b)).cookingMinutes, shown) << stored;
    }
    DietPreferences empty;
    EXPECT_EQ(empty.tastesString(QStringLiteral("Nessuna preferenza")), QStringLiteral("Nessuna preferenza"));
}

}  // namespace
