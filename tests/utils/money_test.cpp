/*
 * Checks that amounts stay whole cents on their way from typed text or floating-point euros and
 * back to text, and that input with no exact or representable amount gives nullopt.
 */
#include "utils/money.h"

#include <gtest/gtest.h>

// Comma and point both mark decimals, and a missing side counts as zero: ",5" is 50 and "7." is
// 700. Three decimals are refused, so "1,234" is read neither as a thousand nor as 1.23.
TEST(Money, TypedAmountsBecomeExactCents) {
    const struct {
        const char* text;
        std::optional<qint64> cents;
    } cases[] = {
        {"0,29", 29}, {"0.29", 29}, {"12", 1200}, {"12,5", 1250}, {" 49,90 ", 4990}, {",5", 50}, {"7.", 700},
        {"-3,10", -310}, {"+1", 100}, {"1,234", std::nullopt}, {"1.234,56", std::nullopt}, {"", std::nullopt},
        {"  ", std::nullopt}, {"abc", std::nullopt}, {"12€", std::nullopt}, {"-", std::nullopt}, {",", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(money::centsFromText(QString::fromUtf8(c.text)), c.cents) << c.text;
}

TEST(Money, EurosRoundToTheNearestCentAndBack) {
    // 0.29 * 100 is 28.999999999999996 in binary floating point: rounded, never cut.
    EXPECT_EQ(money::centsFromEuros(0.29), 29);
    EXPECT_EQ(money::centsFromEuros(1.005), 100);  // 1.00499999… in binary
    EXPECT_EQ(money::centsFromEuros(-2.5), -250);
    EXPECT_EQ(money::centsFromEuros(std::numeric_limits<double>::infinity()), std::nullopt);
    // As cents this would be far beyond the range of qint64, so it has to be refused before any
    // conversion to an integer.
    EXPECT_EQ(money::centsFromEuros(1e300), std::nullopt);
    EXPECT_DOUBLE_EQ(money::eurosFromCents(2990), 29.9);
    EXPECT_EQ(money::formatCents(2990), QStringLiteral("29,90"));
    EXPECT_EQ(money::formatCents(-5), QStringLiteral("-0,05"));
    EXPECT_EQ(money::formatCents(0), QStringLiteral("0,00"));
}
