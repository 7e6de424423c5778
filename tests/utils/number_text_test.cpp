// Numbers and prices in the language's own form: a decimal comma and the
// euro after the amount in Italian, a point and the euro first in English.

#include "utils/number_text.h"

#include "l10n/app_lang.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

namespace {

// The program's language for one test, put back after it.
class NumberTextTest : public ::testing::Test {
protected:
    // Language and role are shared by the whole program, so they are put back even when a test
    // fails. Otherwise a later test would start in the language of the last row run here.
    void TearDown() override {
        AppLang::setLanguage(QStringLiteral("it"));
        AppLang::setRoleSilently(QString());
    }
    // Changes the shared state, so a row has to call this before it formats anything, or it would
    // be written in the language of the row before.
    static void speak(const char* code) {
        AppLang::setRoleSilently(QStringLiteral("client"));
        AppLang::setLanguage(QString::fromLatin1(code));
    }
};

// fixed() keeps the asked number of decimals, while trimmed() drops trailing zeros and then a
// separator left bare: 1.5 with two decimals is "1,50" or "1,5", and 60.0 is "60,0" or "60". A
// value that is not a number shows as a dash in both.
TEST_F(NumberTextTest, DecimalsUseTheSeparatorOfTheLanguage) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* language;
        double value;
        int decimals;
        const char* fixed;
        const char* trimmed;
    } cases[] = {
        {"it", 63.4, 1, "63,4", "63,4"},
        {"it", 60.0, 1, "60,0", "60"},
        {"it", 1.5, 2, "1,50", "1,5"},
        {"it", 187.5, 1, "187,5", "187,5"},
        {"it", 0.05, 1, "0,1", "0,1"},
        {"it", 2.25, 1, "2,3", "2,3"},  // half away from zero
        {"it", -0.7, 1, "-0,7", "-0,7"},
        {"it", -0.04, 1, "0,0", "0"},  // no "-0"
        {"it", 1500.0, 0, "1500", "1500"},  // never a thousands dot
        {"it", 12345.678, 2, "12345,68", "12345,68"},
        {"it", nan, 1, "\u2014", "\u2014"},
        {"en", 63.4, 1, "63.4", "63.4"},
        {"en", 60.0, 1, "60.0", "60"},
        {"en", -2.5, 2, "-2.50", "-2.5"},
    };
    for (const auto& c : cases) {
        speak(c.language);
        EXPECT_EQ(number_text::fixed(c.value, c.decimals), QString::fromUtf8(c.fixed)) << c.language << " " << c.value;
        EXPECT_EQ(number_text::trimmed(c.value, c.decimals), QString::fromUtf8(c.trimmed)) << c.language << " " << c.value;
    }
}

// The minus sign goes before the whole price, so -250 cents in English is "-€2.50", with the sign
// ahead of the euro.
TEST_F(NumberTextTest, PricesHaveOneFormPerLanguage) {
    const struct {
        const char* language;
        qint64 cents;
        const char* shown;
    } cases[] = {
        {"it", 13500, "135,00 €"}, {"it", 2990, "29,90 €"}, {"it", 5, "0,05 €"},   {"it", -5, "-0,05 €"},
        {"it", 0, "0,00 €"},       {"en", 13500, "€135.00"}, {"en", -250, "-€2.50"},
    };
    for (const auto& c : cases) {
        speak(c.language);
        EXPECT_EQ(number_text::price(c.cents), QString::fromUtf8(c.shown)) << c.language << " " << c.cents;
    }
    speak("it");
    // The smallest qint64 has no positive counterpart in the type, so simply negating it to get
    // its digits would overflow. The last two digits, 08, are the cents.
    EXPECT_EQ(number_text::price(std::numeric_limits<qint64>::min()), QString::fromUtf8("-92233720368547758,08 €"));
}

TEST_F(NumberTextTest, EurosBecomeTheNearestCentAndRatesNameTheirUnit) {
    speak("it");
    EXPECT_EQ(number_text::priceOfEuros(0.29), QString::fromUtf8("0,29 €"));  // 28.999… cents in binary
    EXPECT_EQ(number_text::priceOfEuros(475), QString::fromUtf8("475,00 €"));
    EXPECT_EQ(number_text::priceOfEuros(std::numeric_limits<double>::infinity()), QString::fromUtf8("\u2014"));
    // Both spellings of the unit are passed and the language picks one: the first for Italian, the
    // second for English.
    EXPECT_EQ(number_text::pricePer(4000, QStringLiteral("ora"), QStringLiteral("h")), QString::fromUtf8("40,00 €/ora"));
    speak("en");
    EXPECT_EQ(number_text::pricePer(4000, QStringLiteral("ora"), QStringLiteral("h")), QString::fromUtf8("€40.00/h"));
}

// Below an hour the minutes stand alone. Whole and half hours are given in hours, so 90 is "1,5
// ore", and other lengths are split, so 80 is "1 h 20 min". A negative length reads as "0 min".
TEST_F(NumberTextTest, DurationsAndStepsReadAsPeopleSayThem) {
    const struct {
        const char* language;
        int minutes;
        const char* shown;
    } durations[] = {
        {"it", 30, "30 min"}, {"it", 60, "1 ora"}, {"it", 90, "1,5 ore"}, {"it", 120, "2 ore"}, {"it", 80, "1 h 20 min"},
        {"it", -5, "0 min"},  {"en", 60, "1 hour"}, {"en", 90, "1.5 hours"}, {"en", 45, "45 min"},
    };
    for (const auto& c : durations) {
        speak(c.language);
        EXPECT_EQ(number_text::duration(c.minutes), QString::fromUtf8(c.shown)) << c.language << " " << c.minutes;
    }
    // A step carries its sign even when positive, and loses an empty decimal: 1 with one decimal
    // is "+1", not "+1,0".
    const struct {
        const char* language;
        double step;
        const char* shown;
    } steps[] = {{"it", 0.5, "+0,5"}, {"it", -0.5, "-0,5"}, {"it", 1, "+1"}, {"it", -1, "-1"}, {"en", 0.1, "+0.1"}};
    for (const auto& c : steps) {
        speak(c.language);
        EXPECT_EQ(number_text::signedStep(c.step, 1), QString::fromUtf8(c.shown)) << c.language << " " << c.step;
    }
}

}  // namespace
