/*
 * Checks how one weekday of a diet plan becomes a list of meal slots and what is then worked out
 * from those slots. A plan maps day numbers, written as strings, to food lists; slotsForWeekday
 * sorts one such list into slots, and the PlanSettings passed with it decide which alternative of
 * each slot is chosen. The slots are then combined with the food log and the local ticks to give
 * totals, eaten states and the current meal, or are turned into a shopping list. A food is tied to
 * its tick by the key from mealId. The week dates and energy shares are plain calculations that
 * need no slots.
 */
#include "models/diet_day.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

#include "l10n/app_lang.h"

namespace {

using namespace diet_day;

// The macros follow from the calories by integer division, so 480 kcal gives 24 protein, 48 carbs
// and 12 fat. A null type or time, or a negative alternative, leaves that key out. The alternative
// is a double so that a fractional index can be put in the data.
QJsonObject meal(const char* type, double alternative, const char* name, int kcal, qint64 id, const char* time = nullptr) {
    QJsonObject m{{"meal_name", name}, {"calories", kcal}, {"protein", kcal / 20}, {"carbs", kcal / 10}, {"fat", kcal / 40}, {"id", id}};
    if (type) m.insert("meal_type", type);
    if (alternative >= 0) m.insert("alternative_index", alternative);
    if (time) m.insert("time", time);
    return m;
}

// The day becomes a string key, so day 2 is stored under "2".
QJsonObject planOf(int day, const QList<QJsonObject>& meals) {
    QJsonArray list;
    for (const QJsonObject& m : meals) list.append(m);
    return QJsonObject{{QString::number(day), list}};
}

// Keeps the order of the slots, so comparing with this list checks their sequence as well.
QStringList keysOf(const QList<Slot>& slots) {
    QStringList out;
    for (const Slot& s : slots) out << s.key;
    return out;
}

QStringList namesOf(const QList<QJsonObject>& foods) {
    QStringList out;
    for (const QJsonObject& f : foods) out << f.value("meal_name").toString();
    return out;
}

// These slots are expected on every day, even an empty one, and in this order; "altro" is added
// behind them only when a food falls into it.
const QStringList kFive{"colazione", "spuntino_mattina", "pranzo", "spuntino_pomeriggio", "cena"};

TEST(DietDayTest, FoodsFallIntoTheirSlotsAndTheOtherSlotOnlyWhenUsed) {
    struct Case {
        const char* what;
        QJsonObject food;
        const char* slot;
        int alternative;
    };
    // Types are matched without regard to outer spaces or capitals, so "  Merenda " lands in
    // spuntino_pomeriggio. A type outside the five goes to "altro" instead of being dropped. A
    // missing index counts as 0, and a fractional one is cut, not rounded: 1.7 gives 1.
    const QList<Case> cases{
        {"an old afternoon key with spaces and capitals", meal("  Merenda ", 0, "Skyr", 230, 1), "spuntino_pomeriggio", 0},
        {"a bare snack is no slot of the five", meal("spuntino", 0, "Barretta", 190, 2), "altro", 0},
        {"a pre-lunch key", meal("pre_pranzo", 0, "Mela", 80, 3), "altro", 0},
        {"no meal type", meal(nullptr, 0, "Acqua", 0, 4), "altro", 0},
        {"no alternative index", meal("pranzo", -1, "Riso", 600, 5), "pranzo", 0},
        {"an index of 1.7", meal("cena", 1.7, "Orata", 480, 6), "cena", 1},
        {"dinner in capitals", meal("CENA", 0, "Zuppa", 300, 7), "cena", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QList<Slot> slots = slotsForWeekday(planOf(2, {c.food}), 2, PlanSettings{});
        const QString key = QString::fromLatin1(c.slot);
        QStringList expected = kFive;
        if (key == QLatin1String("altro")) expected << QStringLiteral("altro");
        EXPECT_EQ(keysOf(slots), expected);
        const Slot* s = slotByKey(slots, key);
        // The lines below read through this pointer, so the test has to stop here if the slot is
        // not found.
        ASSERT_TRUE(s);
        EXPECT_EQ(s->altIndexes(), QList<int>{c.alternative});
        EXPECT_EQ(s->alternatives.value(c.alternative).size(), 1);
    }
    // Free-day markers and non-maps are no meals; another day's list is not read.
    const QJsonObject plan{{"2", QJsonArray{QJsonObject{{"meal_type", "free_day"}}, 5, "x"}},
                           {"3", QJsonArray{meal("pranzo", 0, "Riso", 600, 9)}}};
    const QList<Slot> free = slotsForWeekday(plan, 2, PlanSettings{});
    EXPECT_EQ(keysOf(free), kFive);
    // The day counts as empty although it has five slots, because what matters is the foods in
    // them.
    EXPECT_TRUE(dayEmpty(free));
    EXPECT_TRUE(dayEmpty(slotsForWeekday(QJsonObject(), 0, PlanSettings{}))) << "no plan: five empty slots";
}

// The five slots carry the names the other diet views use: no "Spuntino" twice.
TEST(DietDayTest, TheSlotsHaveTheNamesOfEveryDietView) {
    QStringList labels;
    for (const Slot& s : slotsForWeekday(QJsonObject(), 0, PlanSettings{})) labels << s.label;
    // The slot with the key spuntino_pomeriggio is the one labelled "Merenda".
    EXPECT_EQ(labels, (QStringList{"Colazione", "Spuntino Mattina", "Pranzo", "Merenda", "Cena"}));
}

TEST(DietDayTest, FoodsOfAnAlternativeAreOrderedByTimeAndSummed) {
    const QList<Slot> slots = slotsForWeekday(
        planOf(0, {meal("pranzo", 0, "Frutta", 60, 1, "13:40"), meal("pranzo", 0, "Pasta", 620, 2, "13:00"),
                   meal("pranzo", 0, "Acqua", 0, 3)}),
        0, PlanSettings{});
    const Slot* lunch = slotByKey(slots, "pranzo");
    ASSERT_TRUE(lunch);
    // The plan lists Frutta, Pasta, Acqua; sorting puts the food without a time first, then 13:00,
    // then 13:40.
    EXPECT_EQ(namesOf(lunch->chosen()), (QStringList{"Acqua", "Pasta", "Frutta"})) << "no time first";
    // 0 + 620 + 60 kcal.
    EXPECT_EQ(lunch->kcal(), 680);
    // Acqua sorts first but has no time, so the slot takes its time from Pasta.
    EXPECT_EQ(lunch->time(), QStringLiteral("13:00")) << "the first non-empty time";
    EXPECT_EQ(lunch->rawType(), QStringLiteral("pranzo"));
}

TEST(DietDayTest, TheShownAlternativeFollowsThePlanModeAndTheChoices) {
    // Choices are keyed by "day:meal type" and hold an alternative index. Dinner's 5 is
    // deliberately not among the foods below, which offer only 0 and 3, so it has to fall back to
    // 0.
    const QJsonObject reply{{"plan_mode", "flexible"}, {"chosen_alternatives", QJsonObject{{"2:pranzo", 1}, {"2:cena", 5}}}};
    const QList<QJsonObject> foods{meal("pranzo", 1, "Riso", 600, 1), meal("pranzo", 2, "Farro", 640, 2),
                                   meal("cena", 0, "Orata", 480, 3), meal("cena", 3, "Zuppa", 300, 4)};
    struct Case {
        const char* what;
        std::optional<QJsonObject> reply;
        QHash<QString, int> local;
        int day;
        int lunch;
        int dinner;
    };
    // Without a plan_mode the plan is treated as fixed and the stored choices are ignored; lunch
    // has no alternative 0, so it shows 1, its lowest. In the last case the local picks 2 and 3
    // replace the reply's 1 and 5, since both exist among the foods.
    const QList<Case> cases{
        {"fixed: alternative 0 or the lowest", QJsonObject{{"chosen_alternatives", reply.value("chosen_alternatives")}}, {}, 2, 1, 0},
        {"flexible: the chosen one, the lowest when it is missing", reply, {}, 2, 1, 0},
        {"flexible on another day: nothing chosen", reply, {}, 3, 1, 0},
        {"a pick made here wins", reply, {{"2:pranzo", 2}, {"2:cena", 3}}, 2, 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The foods are placed on the day being asked for, so on day 3 only the choice keys, which
        // name day 2, fail to match.
        const QList<Slot> slots = slotsForWeekday(planOf(c.day, foods), c.day, planSettings(c.reply, c.local));
        EXPECT_EQ(slotByKey(slots, "pranzo")->chosenAlternative, c.lunch);
        EXPECT_EQ(slotByKey(slots, "cena")->chosenAlternative, c.dinner);
    }

    // The stored meal type is read first, the slot key after it; a single-day plan reads day 0.
    const QJsonObject single{{"plan_mode", "flexible"},
                             {"diet_structure", "single_day"},
                             {"chosen_alternatives", QJsonObject{{"0:Merenda", 1}, {"0:cena", 1}, {"4:cena", 0}}}};
    const PlanSettings settings = planSettings(single);
    EXPECT_TRUE(settings.singleDay());
    const QList<Slot> slots = slotsForWeekday(
        planOf(0, {meal("Merenda", 0, "Skyr", 230, 1), meal("Merenda", 1, "Barretta", 190, 2), meal("cena", 0, "Orata", 480, 3),
                   meal("cena", 1, "Zuppa", 300, 4)}),
        0, settings);
    // The choice is stored as "0:Merenda", so it is found through the type as the plan wrote it,
    // not through the slot key.
    EXPECT_EQ(slotByKey(slots, "spuntino_pomeriggio")->chosenAlternative, 1);
    EXPECT_EQ(slotByKey(slots, "spuntino_pomeriggio")->rawType(), QStringLiteral("Merenda"));
    // The "4:cena" entry says 0, so a result of 1 shows that the choice for day 0 was used.
    EXPECT_EQ(slotByKey(slots, "cena")->chosenAlternative, 1);
}

// The totals start from the sums of the log. A tick then adds or takes off a food's plan values
// only where it disagrees with what the log shows.
TEST(DietDayTest, LiveTotalsCorrectTheLogByTheTicksAndNeverGoBelowZero) {
    const QJsonObject rice = meal("pranzo", 0, "Riso", 600, 12);
    const QJsonObject fish = meal("cena", 0, "Orata", 480, 13);
    // The same food in two alternatives shares one key.
    const QJsonObject fishAgain = meal("cena", 1, "Orata", 480, 13);
    // Both fish entries have the same type, name and id, and so the same mealId.
    const QList<Slot> slots = slotsForWeekday(planOf(0, {rice, fish, fishAgain}), 0, PlanSettings{});
    // The first entry uses proteins, carbohydrates and fats, the second protein and carbs; both
    // spellings must be summed. The second has no fat, which counts as 0.
    const QList<QJsonObject> log{{{"meal_type", "pranzo"}, {"meal_name", "Riso"}, {"id", 77}, {"calories", 600}, {"proteins", 30},
                                  {"carbohydrates", 60}, {"fats", 15}},
                                 {{"meal_type", "Snack"}, {"meal_name", "Mela"}, {"calories", 80}, {"protein", 0}, {"carbs", 20}}};
    struct Case {
        const char* what;
        // An override without a value means unticked; one with a number means ticked, and the
        // number is the id of the log entry.
        TickOverrides overrides;
        DayTotals totals;
    };
    // Ticking the fish adds 480 kcal, 24, 48 and 12 to the log's 680, 30, 80 and 15, which gives
    // 1160, 54, 128 and 27. Adding it once for each alternative would give 1640 kcal. Unticking
    // the rice takes off 600, 30, 60 and 15.
    const QList<Case> cases{
        {"no ticks: the log's sums (with the other key names)", {}, {680, 30, 80, 15}},
        {"a food ticked and not logged yet is added once", {{mealId(fish), -1}}, {1160, 54, 128, 27}},
        {"a logged food unticked is taken off", {{mealId(rice), std::nullopt}}, {80, 0, 20, 0}},
        {"a tick the log already shows changes nothing", {{mealId(rice), 77}}, {680, 30, 80, 15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(consumedLive(log, slots, c.overrides), c.totals);
    }
    // Unticking more than the log holds stops at 0.
    const QList<QJsonObject> small{{{"meal_type", "pranzo"}, {"meal_name", "Riso"}, {"calories", 100}, {"protein", 1}}};
    // 100 - 600 kcal and 1 - 30 protein would both be negative; each total is held at 0 on its
    // own.
    EXPECT_EQ(consumedLive(small, slots, {{mealId(rice), std::nullopt}}), (DayTotals{0, 0, 0, 0}));

    // Check states: the tick first, then the log by type and exact name.
    EXPECT_EQ(checkState(rice, log, {}), (CheckState{true, 77}));
    // The untick hides the log entry completely: not eaten, and the id 77 is not passed on.
    EXPECT_EQ(checkState(rice, log, {{mealId(rice), std::nullopt}}), (CheckState{false, std::nullopt}));
    // The log has no fish, so the tick alone makes it eaten and its -1 is returned as the id.
    EXPECT_EQ(checkState(fish, log, {{mealId(fish), -1}}), (CheckState{true, -1}));
    EXPECT_EQ(checkState(meal("pranzo", 0, "riso", 600, 14), log, {}).eaten, false) << "names match exactly";
    // The key joins type, name and id. Calories are not part of it, so changing them keeps a tick
    // attached.
    EXPECT_EQ(mealId(rice), QStringLiteral("pranzo_Riso_12"));
    // Missing texts become "null" and a missing id 0, so foods lacking all three share one key.
    EXPECT_EQ(mealId(QJsonObject{{"calories", 5}}), QStringLiteral("null_null_0"));
}

TEST(DietDayTest, TheCurrentAndSelectedMealFollowWhatIsEaten) {
    const QJsonObject yogurt = meal("colazione", 0, "Yogurt", 400, 1);
    const QJsonObject rice = meal("pranzo", 0, "Riso", 600, 2);
    const QList<Slot> slots = slotsForWeekday(planOf(0, {yogurt, rice}), 0, PlanSettings{});
    // This entry has no id or calories: type and name are enough to mark the food as eaten.
    const QList<QJsonObject> breakfastEaten{{{"meal_type", "colazione"}, {"meal_name", "Yogurt"}}};
    EXPECT_EQ(currentSlot(slots, {}, {}), QStringLiteral("colazione"));
    // The morning snack between breakfast and lunch has no foods, so it is passed over.
    EXPECT_EQ(currentSlot(slots, breakfastEaten, {}), QStringLiteral("pranzo"));
    // The tick completes lunch, and the slots after it are empty, so no meal is current any more.
    EXPECT_EQ(currentSlot(slots, breakfastEaten, {{mealId(rice), 5}}), std::nullopt);
    EXPECT_TRUE(slotDone(*slotByKey(slots, "colazione"), breakfastEaten, {}));
    EXPECT_FALSE(slotDone(*slotByKey(slots, "cena"), breakfastEaten, {})) << "an empty meal is never done";

    // A picked slot wins over the current one as long as the day has it, even if it is empty like
    // cena here.
    EXPECT_EQ(selectedSlot(slots, QStringLiteral("cena"), QStringLiteral("pranzo")), QStringLiteral("cena"));
    EXPECT_EQ(selectedSlot(slots, QStringLiteral("altro"), QStringLiteral("pranzo")), QStringLiteral("pranzo"))
        << "a picked slot the day does not have";
    // With neither a pick nor a current meal, the choice falls to the first slot with food.
    EXPECT_EQ(selectedSlot(slots, std::nullopt, std::nullopt), QStringLiteral("colazione"));
    const QList<Slot> onlyOther = slotsForWeekday(planOf(0, {meal("spuntino", 0, "Barretta", 190, 3)}), 0, PlanSettings{});
    // The five regular slots exist but are empty, so the choice moves on to the one holding the
    // snack.
    EXPECT_EQ(selectedSlot(onlyOther, std::nullopt, std::nullopt), QStringLiteral("altro"));
}

TEST(DietDayTest, TheShoppingListRepeatsThePlansWordsInTheDaysOrder) {
    QJsonObject salad = meal("pranzo", 0, "Insalata di riso", 610, 1, "13:00");
    salad.insert("description", "riso 80 g, tonno");
    QJsonObject pasta = meal("cena", 0, "Pasta", 600, 2);
    // Splitting at the commas gives four pieces; after trimming, two are blank and are dropped,
    // leaving "pasta 80 g" and "pomodoro".
    pasta.insert("description", "  pasta 80 g ,\n pomodoro ,, ");
    // With no name this food gets no bullet of its own, so its "pane 50 g" follows directly under
    // Pasta's ingredients.
    QJsonObject unnamed{{"meal_type", "cena"}, {"description", "pane 50 g"}, {"id", 3}};
    // Lunch shows alternative 0, so this food must not appear in the list.
    QJsonObject other = meal("pranzo", 1, "Non scelto", 300, 4);
    const QList<Slot> slots = slotsForWeekday(planOf(1, {pasta, salad, unnamed, other}), 1, PlanSettings{});
    // Dinner comes first in the plan, yet lunch is printed first because the blocks follow the
    // slots. Empty slots get no heading.
    EXPECT_EQ(shoppingList(slots),
              QStringLiteral("Pranzo:\n• Insalata di riso\n   - riso 80 g\n   - tonno\n\n"
                             "Cena:\n• Pasta\n   - pasta 80 g\n   - pomodoro\n   - pane 50 g"));
    EXPECT_EQ(shoppingList(slotsForWeekday(QJsonObject(), 1, PlanSettings{})), QString()) << "no meals tomorrow";
}

TEST(DietDayTest, TheWeekStartsOnMondayAcrossMonthsAndYears) {
    struct Case {
        QDate day;
        int index;
        const char* monday;
    };
    // The index runs from 0 for Monday to 6 for Sunday, and the week starts that many days
    // earlier: 1 January 2026 has index 3, which leads back to 29 December 2025.
    const QList<Case> cases{
        {QDate(2026, 1, 1), 3, "2025-12-29"},  // a Thursday at the turn of the year
        {QDate(2026, 3, 1), 6, "2026-02-23"},  // a Sunday after February
        {QDate(2026, 3, 2), 0, "2026-03-02"},  // a Monday is its own week start
        {QDate(2028, 2, 29), 1, "2028-02-28"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.day.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(weekdayIndex(c.day), c.index);
        EXPECT_EQ(weekStart(c.day), QDate::fromString(QString::fromLatin1(c.monday), Qt::ISODate));
    }
}

TEST(DietDayTest, EnergySharesRoundHalvesAway) {
    // Protein counts 4 kcal per gram and fat 9, so 30 g and 10 g give 120 and 90 of 210 kcal: 57.1
    // and 42.9 percent.
    EXPECT_EQ(energyShares(30, 0, 10), (EnergyShares{57, 0, 43}));
    // With no energy at all there is nothing to divide by, and the shares are 0.
    EXPECT_EQ(energyShares(0, 0, 0), (EnergyShares{0, 0, 0}));
    EXPECT_EQ(energyShares(9, 0, 4), (EnergyShares{50, 0, 50}));
}

}  // namespace
