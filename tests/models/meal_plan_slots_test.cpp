// The slots of a day by the client's meal frequency, and the frequency read
// from the profile's text.

#include "models/meal_plan.h"

#include <gtest/gtest.h>

namespace {

// Keeps only the keys, in the order returned, so a table row compares the whole list and a swapped
// slot fails as surely as a missing one.
QStringList slotKeysFor(int meals) {
    QStringList keys;
    for (const meal_plan::SlotChoice& s : meal_plan::slotsForFrequency(meals)) keys << s.key;
    return keys;
}

TEST(MealPlanSlots, TheMealFrequencyPicksTheSlots) {
    // Shared by frequency 5 and by the values outside 1 to 8 (0, -2, 9, 12), which fall back on
    // the same five slots.
    const QStringList five{"colazione", "spuntino_mattina", "pranzo", "spuntino_pomeriggio", "cena"};
    const QList<std::pair<int, QStringList>> cases{
        {1, {"cena"}},
        {2, {"colazione", "cena"}},
        {3, {"colazione", "pranzo", "cena"}},
        {4, {"colazione", "pranzo", "spuntino_pomeriggio", "cena"}},
        {5, five},
        {6, {"colazione", "spuntino_mattina", "pranzo", "spuntino_pomeriggio", "cena", "spuntino_sera"}},
        {7, {"colazione", "spuntino_mattina", "pre_pranzo", "pranzo", "pre_merenda", "spuntino_pomeriggio", "cena"}},
        {8, {"colazione", "spuntino_mattina", "pre_pranzo", "pranzo", "pre_merenda", "spuntino_pomeriggio", "cena", "spuntino_sera"}},
        {0, five},
        {-2, five},
        {9, five},
        {12, five},
    };
    for (const auto& [n, keys] : cases) EXPECT_EQ(slotKeysFor(n), keys) << n;
    // The labels are dropped by the helper above, so one slot is compared whole. With four meals,
    // index 2 is the afternoon snack; value() gives a default slot if the list is too short, which
    // fails here without an out-of-range access.
    EXPECT_EQ(meal_plan::slotsForFrequency(4).value(2), (meal_plan::SlotChoice{"spuntino_pomeriggio", "Merenda"}));
}

TEST(MealPlanSlots, TheFrequencyTextIsAWholeNumberOrFive) {
    // Spaces around the number are ignored, but "4.5" is not rounded: it gives 5 like any other
    // unreadable text. "12" passes unchanged, as the limit to 1..8 lies in slotsForFrequency.
    const QList<std::pair<std::optional<QString>, int>> cases{
        {std::nullopt, 5}, {QStringLiteral("3"), 3}, {QStringLiteral(" 6 "), 6}, {QStringLiteral("tre"), 5},
        {QStringLiteral("4.5"), 5}, {QStringLiteral(""), 5}, {QStringLiteral("12"), 12}};
    for (const auto& [text, meals] : cases) EXPECT_EQ(meal_plan::mealsPerDay(text), meals) << text.value_or(QStringLiteral("<none>")).toStdString();
}

}  // namespace
