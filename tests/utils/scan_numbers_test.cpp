/*
 * Table-driven checks of two readers: scanNumber, which turns a JSON value into a whole number,
 * and gramsFromText, which picks the quantity out of a serving text. Both give 0 for input they
 * can't read, so a caller can't tell an unreadable value from a real zero.
 */
#include "utils/scan_numbers.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <limits>

namespace {

TEST(ScanNumbersTest, NumbersAndDecimalTextRoundHalvesAwayFromZero) {
    struct Case {
        const char* what;
        QJsonValue value;
        int expected;
    };
    // Text counts only if all of it, blanks aside, is one number: "2,4" reads as 2.4 and rounds to
    // 2, but "150 kcal" gives 0, not 150. A number too large for an int stops at the largest int.
    const QList<Case> cases{
        {"a whole number", 350, 350},
        {"a half up", 12.5, 13},
        {"a half down", -12.5, -13},
        {"below a half", 12.49, 12},
        {"decimal text with a point", QStringLiteral("12.5"), 13},
        {"decimal text with a comma", QStringLiteral("2,4"), 2},
        {"whole text with spaces", QStringLiteral(" 350 "), 350},
        {"text with a unit", QStringLiteral("150 kcal"), 0},
        {"two decimal marks", QStringLiteral("1.2.3"), 0},
        {"empty text", QStringLiteral(""), 0},
        {"missing", QJsonValue(QJsonValue::Undefined), 0},
        {"null", QJsonValue(QJsonValue::Null), 0},
        {"a boolean", true, 0},
        {"a list", QJsonArray{1}, 0},
        {"beyond an int", 1e12, std::numeric_limits<int>::max()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(scanNumber(c.value), c.expected);
    }
}

TEST(ScanNumbersTest, GramsFromServingTexts) {
    struct Case {
        const char* text;
        double expected;
    };
    // A number followed by a unit wins over an earlier count, so "1 porzione (150 g)" gives 150,
    // not 1. With no unit the bare number stands.
    const QList<Case> cases{
        {"150 g", 150},
        {"1 porzione (150 g)", 150},
        {"2 fette (30gr)", 30},
        {"1 bicchiere 200 ml", 200},
        {"2,5 g", 2.5},
        {"125.5g", 125.5},
        {"3 biscotti", 3},
        {"una porzione", 0},
        {"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(gramsFromText(QString::fromUtf8(c.text)), c.expected);
    }
}

}  // namespace
