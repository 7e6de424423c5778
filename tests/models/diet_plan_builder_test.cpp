// The weekly plan being built: the macro shares moving together, the grams,
// the meal options of a slot, copying a day, the first options' total, the
// profile prefill, the meal names with their grams, reading a stored plan
// and the order a save writes the meals in.

#include "models/diet_plan_builder.h"

#include "models/client_profile.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

using namespace plan_builder;

// The macros are the same for each food, so the tests tell foods apart by name, grams and calories
// only.
WizMeal food(const char* name, int grams, int kcal) { return WizMeal{QString::fromUtf8(name), grams, kcal, 10, 20, 5}; }

// The moved share is held between 10 and 70. One of the other two then changes in proportion to
// its part of their sum, and the last takes what is left of 100, but not less than 5.
TEST(DietPlanBuilderTest, MovingOneShareRebalancesTheOtherTwo) {
    struct Case {
        const char* name;
        double pro, carb, fat;
        const char* key;
        double value;
        double wantPro, wantCarb, wantFat;
    };
    // Protein from 30 to 40 takes 10 * 45 / 70 = 6.43 from carbs, leaving 38.57, and fat gets the
    // remaining 21.43. In the second row protein drops to 28, which would leave 2 for fat; the
    // floor makes it 5, so the shares add up to 103. When the other two are both 0 there is no
    // proportion to follow, and the state stays as it was, the moved share included.
    const QList<Case> cases{
        {"protein up", 30, 45, 25, "pro", 40, 40, 45 - 10 * 45.0 / 70, 100 - 40 - (45 - 10 * 45.0 / 70)},
        {"carbs up, fat floored", 70, 25, 5, "carb", 70, 70 - 45 * 70.0 / 75, 70, 5},
        {"fat with the others at 0", 0, 0, 100, "fat", 30, 0, 0, 100},
        {"value clamped to 70", 30, 45, 25, "pro", 95, 70, 45 - 40 * 45.0 / 70, 100 - 70 - (45 - 40 * 45.0 / 70)},
        {"value clamped to 10", 30, 45, 25, "fat", 0, 30 - (10 - 25) * 30.0 / 75, 100 - 10 - (30 - (10 - 25) * 30.0 / 75), 10},
        {"unknown key", 30, 45, 25, "fibre", 50, 30, 45, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BuilderState s;
        s.proPct = c.pro;
        s.carbPct = c.carb;
        s.fatPct = c.fat;
        s.setMacro(QString::fromLatin1(c.key), c.value);
        EXPECT_NEAR(s.proPct, c.wantPro, 1e-9);
        EXPECT_NEAR(s.carbPct, c.wantCarb, 1e-9);
        EXPECT_NEAR(s.fatPct, c.wantFat, 1e-9);
    }
    BuilderState s;
    // From the starting 30/45/25 the rounded shares still add up to 100: 40 + 39 + 21.
    s.setMacro(QStringLiteral("pro"), 40);
    EXPECT_EQ(qRound(s.carbPct), 39);
    EXPECT_EQ(qRound(s.fatPct), 21);
}

TEST(DietPlanBuilderTest, GramsFollowTheEnergyAndShares) {
    BuilderState s;  // 2200 kcal, 30/45/25
    // 30 percent of 2200 is 660 kcal, and at 4 kcal per gram that is 165 g.
    EXPECT_EQ(s.proG(), 165);
    EXPECT_EQ(s.carbG(), 248);  // 247.5 rounds away from zero
    // Fat is divided by 9: 550 / 9 = 61.1.
    EXPECT_EQ(s.fatG(), 61);
    // Far more steps than needed, so the weight has to stop at its limit; the climb that follows
    // then starts from 35.
    for (int i = 0; i < 500; ++i) s.stepWeight(-1);
    EXPECT_DOUBLE_EQ(s.weight, 35);
    for (int i = 0; i < 500; ++i) s.stepWeight(1);
    EXPECT_DOUBLE_EQ(s.weight, 250);
}

TEST(DietPlanBuilderTest, OptionsGrowShrinkAndRenumber) {
    BuilderState s;
    const QString lunch = QStringLiteral("pranzo");
    s.addFood(lunch, 0, food("Pasta", 80, 290));
    s.addFood(lunch, 0, food("Pollo", 150, 250));
    s.addFood(lunch, 1, food("Riso", 70, 250));
    s.addFood(lunch, 9, food("Farro", 80, 270));  // past the last option: a new one
    // Option 9 did not exist, so Farro became option 2 with no empty options in between.
    ASSERT_EQ(s.groups(lunch).size(), 3);
    EXPECT_EQ(optionKcal(s.groups(lunch).at(0)), 540);
    EXPECT_EQ(s.builtKcal(), 540);  // first options only
    // Both calls use food 0, because Pollo moves up to that place once Pasta is gone.
    s.removeFood(lunch, 0, 0);
    s.removeFood(lunch, 0, 0);  // the first option empties and goes
    ASSERT_EQ(s.groups(lunch).size(), 2);
    // Riso's option moves from 1 to 0, and with it the built total now counts Riso's 250 kcal.
    EXPECT_EQ(s.groups(lunch).at(0).first().name, QStringLiteral("Riso"));
    EXPECT_EQ(s.builtKcal(), 250);
    s.removeFood(lunch, 5, 0);  // out of range: nothing
    // A slot that never had food is accepted too, and nothing changes.
    s.removeFood(QStringLiteral("cena"), 0, 0);
    EXPECT_EQ(s.groups(lunch).size(), 2);
}

TEST(DietPlanBuilderTest, CopyingADayGivesEveryDayItsOwnLists) {
    BuilderState s;
    s.singleDay = false;
    // addFood takes no day; it writes to the one selected here.
    s.day = 2;
    s.addFood(QStringLiteral("colazione"), 0, food("Avena", 60, 230));
    EXPECT_TRUE(s.dayHasFood(2));
    EXPECT_FALSE(s.dayHasFood(4));
    s.copyDayToAll();
    for (int d = 0; d < 7; ++d) EXPECT_TRUE(s.dayHasFood(d)) << d;
    s.day = 4;
    s.addFood(QStringLiteral("colazione"), 0, food("Miele", 10, 30));
    // Only day 4 gains the honey. If the copied days shared one list, day 2 would also count 2
    // foods.
    EXPECT_EQ(s.meals.value(dayKey(4, QStringLiteral("colazione"))).first().size(), 2);
    EXPECT_EQ(s.meals.value(dayKey(2, QStringLiteral("colazione"))).first().size(), 1);
    s.chooseStructure(true);
    // A single-day plan uses day 0 alone, so the selection has to leave day 4.
    EXPECT_EQ(s.day, 0);
    EXPECT_FALSE(s.meals.isEmpty());  // switching keeps the meals
}

TEST(DietPlanBuilderTest, TheProfileFillsTheFirstStepOnce) {
    struct Case {
        const char* name;
        QJsonObject profile;
        QJsonObject macros;
        int kcal;
        QString goal;
        double weight;
        // Kept apart from weight, which falls back to 70: an empty value here means the profile
        // gave no weight.
        std::optional<double> profileWeight;
        double pro, carb, fat;
    };
    auto macro = [](double t) { return QJsonObject{{"current", 0}, {"target", t}}; };
    // The calorie target is cut to a whole number and held within 1000 to 8000. In the first row
    // the shares come from the grams, not from that target: 150 * 4 + 250 * 4 + 70 * 9 = 2230
    // kcal, giving 27 and 45 percent, with 28 left for fat. Without macro targets the shares stay
    // at 30/45/25. In the last row protein and carbs take 50 each, so fat's remainder of 0 is
    // raised to 5.
    const QList<Case> cases{
        {"targets and weight", QJsonObject{{"weight", 80}, {"fitness_goal", "bulk"}},
         QJsonObject{{"calories", macro(2500.7)}, {"protein", macro(150)}, {"carbs", macro(250)}, {"fat", macro(70)}}, 2500, "bulk", 80, 80,
         qRound(600.0 / 2230 * 100), qRound(1000.0 / 2230 * 100), 100 - qRound(600.0 / 2230 * 100) - qRound(1000.0 / 2230 * 100)},
        {"targets clamped", QJsonObject{{"fitness_goal", "tonificare"}}, QJsonObject{{"calories", macro(9000)}}, 8000, "cut", 70, std::nullopt,
         30, 45, 25},
        {"fat floored at 5", QJsonObject{}, QJsonObject{{"calories", macro(500)}, {"protein", macro(100)}, {"carbs", macro(100)}}, 1000, "cut",
         70, std::nullopt, 50, 50, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QJsonObject bundle{{"profile", c.profile}, {"progress", QJsonObject{{"macros", c.macros}}}};
        // A new state for each case, so values that the profile lacks show the defaults and not
        // the previous case's numbers.
        BuilderState s;
        s.hydrate(ClientProfile::fromJson(bundle));
        EXPECT_EQ(s.kcal, c.kcal);
        EXPECT_EQ(s.goal, c.goal);
        EXPECT_DOUBLE_EQ(s.weight, c.weight);
        EXPECT_EQ(s.profileWeight, c.profileWeight);
        EXPECT_DOUBLE_EQ(s.proPct, c.pro);
        EXPECT_DOUBLE_EQ(s.carbPct, c.carb);
        EXPECT_DOUBLE_EQ(s.fatPct, c.fat);
    }
}

TEST(DietPlanBuilderTest, MealNamesCarryTheirGrams) {
    EXPECT_EQ(encodeMealName(food("Pollo", 150, 250)), QStringLiteral("Pollo (150g)"));
    // Zero grams writes no brackets, and a name without brackets reads back as 0 grams, so the two
    // directions agree.
    EXPECT_EQ(encodeMealName(food("Mela", 0, 80)), QStringLiteral("Mela"));
    // Only brackets holding digits and a g at the end of the name are taken off, so "(alla greca)"
    // stays. Digits too large for an int still count as grams for cutting the name, but the amount
    // becomes 0.
    const QList<std::tuple<QString, QString, int>> cases{{QStringLiteral("Pollo (150g)"), QStringLiteral("Pollo"), 150},
                                                         {QStringLiteral("Pasta (80 g)"), QStringLiteral("Pasta"), 80},
                                                         {QStringLiteral("Yogurt (alla greca)"), QStringLiteral("Yogurt (alla greca)"), 0},
                                                         {QStringLiteral("Uova"), QStringLiteral("Uova"), 0},
                                                         {QStringLiteral("Riso (99999999999g)"), QStringLiteral("Riso"), 0}};
    for (const auto& [stored, name, grams] : cases) {
        const auto [n, g] = decodeMealName(stored);
        EXPECT_EQ(n, name) << stored.toStdString();
        EXPECT_EQ(g, grams) << stored.toStdString();
    }
}

TEST(DietPlanBuilderTest, MealNamesReadAsTheirPatternForEveryShortTextAndLongBlanks) {
    // The reading by hand gives what ^(.*?)\s*\((\d+)\s*g\)\s*$ gives, for every text of up to six of these characters.
    static const QRegularExpression pattern(QStringLiteral("^(.*?)\\s*\\((\\d+)\\s*g\\)\\s*$"),
                                            QRegularExpression::DotMatchesEverythingOption);
    // Each character plays a part in the pattern: blank, both brackets, the g, a digit and a plain
    // letter. "(5g)" takes four of them, so length six leaves two for a name or blanks around it.
    const QString alphabet = QStringLiteral(" (g)5x");
    // Starts from the empty text; each round adds every character to every text of the previous
    // length. With six characters that makes 46656 texts at length six and 55986 in all.
    QList<QString> level{QString()};
    for (int length = 1; length <= 6; ++length) {
        QList<QString> next;
        for (const QString& t : level)
            for (const QChar c : alphabet) next.append(t + c);
        for (const QString& t : next) {
            const QRegularExpressionMatch m = pattern.match(t);
            bool ok = false;
            // Without a match the whole text is expected back as the name, with 0 grams.
            const int grams = m.hasMatch() ? m.captured(2).toInt(&ok) : 0;
            const std::pair<QString, int> expected = m.hasMatch() ? std::pair<QString, int>{m.captured(1), ok ? grams : 0}
                                                                  : std::pair<QString, int>{t, 0};
            EXPECT_EQ(decodeMealName(t), expected) << t.toStdString();
        }
        level = std::move(next);
    }
    // Long runs of blanks, where the pattern went back over them again and again.
    const QString blanks(32000, QLatin1Char(' '));
    // Texts that do not end in valid grams must come back unchanged, with all 32000 blanks; where
    // grams are found, the blanks before the bracket go with them.
    struct Case {
        const char* name;
        QString stored;
        QString meal;
        int grams;
    } cases[] = {
        {"blanks before the grams", QStringLiteral("Riso") + blanks + QStringLiteral("(80 g)"), QStringLiteral("Riso"), 80},
        {"blanks inside the grams", QStringLiteral("Riso (80") + blanks + QStringLiteral("g)"), QStringLiteral("Riso"), 80},
        {"blanks and no grams", QStringLiteral("Riso") + blanks + QStringLiteral("(80 x)"), QStringLiteral("Riso") + blanks + QStringLiteral("(80 x)"), 0},
        {"blanks after an open bracket", QStringLiteral("Riso (") + blanks + QStringLiteral("g)"), QStringLiteral("Riso (") + blanks + QStringLiteral("g)"), 0},
        {"tabs and new lines", QStringLiteral("Riso\n\t(5g)\t\n"), QStringLiteral("Riso"), 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodeMealName(c.stored), (std::pair<QString, int>{c.meal, c.grams}));
    }
}

// The protein of 10.7 is there to be cut: the meals read from this data are expected to have 10.
QJsonObject storedMeal(qint64 id, int day, const char* type, const char* name, int index, int kcal) {
    return QJsonObject{{"id", id},     {"day_of_week", day}, {"meal_type", type}, {"meal_name", name}, {"alternative_index", index},
                       {"calories", kcal}, {"protein", 10.7}, {"carbs", 20},      {"fat", 5}};
}

// Breakfast is stored with indexes 2, 0 and 2. Sorting and closing the gap makes Yogurt option 0,
// and Avena and Miele together option 1, in their stored order.
TEST(DietPlanBuilderTest, AStoredPlanIsReadWithItsGapsClosed) {
    const QJsonObject reply{
        {"diet_structure", "per_day"},
        {"active_plan", QJsonObject{{"id", 42}}},
        {"plan", QJsonObject{{"0", QJsonArray{storedMeal(1, 0, "colazione", "Avena (60g)", 2, 230),
                                              storedMeal(2, 0, "colazione", "Yogurt", 0, 120),
                                              storedMeal(3, 0, "colazione", "Miele (10 g)", 2, 30),
                                              storedMeal(4, 0, "merenda", "Mela", 0, 80),
                                              storedMeal(5, 0, "free_day", "Libero", 0, 0), QJsonValue(7)}},
                             {"3", QJsonArray{storedMeal(6, 3, "cena", "Salmone (150g)", 1, 300)}}}}};
    const StoredPlan plan = readStoredPlan(reply);
    EXPECT_FALSE(plan.singleDay);
    // The id arrives as a number and is kept as text.
    EXPECT_EQ(plan.savedDietId, QStringLiteral("42"));
    const SlotOptions breakfast = plan.meals.value(QStringLiteral("0:colazione"));
    ASSERT_EQ(breakfast.size(), 2);
    EXPECT_EQ(breakfast.at(0), Option({WizMeal{QStringLiteral("Yogurt"), 0, 120, 10, 20, 5}}));
    EXPECT_EQ(breakfast.at(1), Option({WizMeal{QStringLiteral("Avena"), 60, 230, 10, 20, 5}, WizMeal{QStringLiteral("Miele"), 10, 30, 10, 20, 5}}));
    // The stored type "merenda" is filed under the slot key spuntino_pomeriggio.
    EXPECT_EQ(plan.meals.value(QStringLiteral("0:spuntino_pomeriggio")).size(), 1);
    EXPECT_EQ(plan.meals.value(QStringLiteral("3:cena")).size(), 1);  // index 1 alone becomes option 0
    EXPECT_FALSE(plan.meals.contains(QStringLiteral("0:free_day")));
    // The ids 1 to 6 include the free-day marker, although it was not read as a meal; the bare 7
    // in the list has no id and is skipped.
    EXPECT_EQ(storedMealIds(reply).size(), 6);

    const StoredPlan single = readStoredPlan(QJsonObject{{"diet_structure", "single_day"}});
    EXPECT_TRUE(single.singleDay);
    EXPECT_TRUE(single.meals.isEmpty());
    // The reply names no active plan, so there is no saved id.
    EXPECT_FALSE(single.savedDietId);
    EXPECT_FALSE(readStoredPlan(QJsonObject{}).singleDay);  // absent structure: per day
}

TEST(DietPlanBuilderTest, TheSaveWritesDaysSlotsOptionsAndFoodsInOrder) {
    BuilderState s;
    s.singleDay = false;
    s.day = 1;
    // Foods go in out of order on purpose, dinner before breakfast and day 1 before day 0, so the
    // expected sequence can only come from the sorting in mealsToWrite.
    s.addFood(QStringLiteral("cena"), 0, food("Salmone", 150, 300));
    s.addFood(QStringLiteral("colazione"), 0, food("Avena", 60, 230));
    s.addFood(QStringLiteral("colazione"), 0, food("Latte", 200, 100));
    s.addFood(QStringLiteral("colazione"), 1, food("Uova", 120, 170));
    s.day = 0;
    s.addFood(QStringLiteral("pranzo"), 0, food("Pasta", 80, 290));
    QStringList order;
    // Sorted by day, then by the slot's place in the day, then by option; foods of one option keep
    // the order they were added in, Avena before Latte.
    for (const PlanMealWrite& w : mealsToWrite(s))
        order << QStringLiteral("%1 %2 %3 %4").arg(w.day).arg(w.slot).arg(w.alternative).arg(w.meal.name);
    EXPECT_EQ(order, QStringList({"0 pranzo 0 Pasta", "1 colazione 0 Avena", "1 colazione 0 Latte", "1 colazione 1 Uova",
                                  "1 cena 0 Salmone"}));
    // The foods of day 1 stay in the state, but the writer leaves them out while this is set.
    s.singleDay = true;  // only day 0, whatever the other days hold
    ASSERT_EQ(mealsToWrite(s).size(), 1);
    EXPECT_EQ(mealsToWrite(s).first().meal.name, QStringLiteral("Pasta"));
}

}  // namespace
