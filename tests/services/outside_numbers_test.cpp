// Numbers that come from outside (replies, stored copies, hashes) never
// overflow: each reader clamps them into its range or refuses them.

#include "core/json.h"
#include "models/client_profile.h"
#include "models/gym_hours.h"
#include "services/client_service_replies.h"
#include "services/service_fee_quote.h"
#include "utils/blurhash.h"

#include <QJsonDocument>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

namespace {

// Checks that numbers from replies, stored copies and hashes are clamped or refused when they
// leave their range. One table pairs a reader lambda with the expected qint64, and one loop runs
// the rows. Readers refuse in different ways, with an empty optional or a JsonTypeError, so two
// helpers fold both into one marker value that fits the table. Clamped results are compared with
// the limits of int or qint64 instead.
constexpr qint64 kIntMax = std::numeric_limits<int>::max();
constexpr qint64 kIntMin = std::numeric_limits<int>::min();
constexpr qint64 kInt64Max = std::numeric_limits<qint64>::max();
constexpr qint64 kInt64Min = std::numeric_limits<qint64>::min();
// One above the minimum, because kInt64Min itself is a real clamped result (the gems row) and must
// not look like a refusal.
constexpr qint64 kRefused = std::numeric_limits<qint64>::min() + 1;  // "no value" / "refused" in the table

// Text that does not parse gives an empty object, so a broken literal in a row reads as missing
// fields and not as a parse failure.
QJsonObject objectOf(const char* text) { return QJsonDocument::fromJson(QByteArray(text)).object(); }

qint64 orRefused(const std::optional<qint64>& v) { return v ? *v : kRefused; }

// Only a JsonTypeError counts as a refusal; another exception type would escape and fail the test.
// The rows with a huge amount or client fee carry a total of 1, so getting the marker there shows
// that one bad field refuses the whole quote.
qint64 feeAmount(const char* json) {
    try {
        return ServiceFeeQuote::fromJson(objectOf(json)).totalCents;
    } catch (const json::JsonTypeError&) {
        return kRefused;
    }
}

}  // namespace

TEST(OutsideNumbers, AreClampedOrRefusedNeverWrapped) {
    struct Case {
        const char* what;
        // Results of int and bool readers are widened to qint64, so one signature serves them and
        // the 64-bit readers.
        std::function<qint64()> read;
        // Worked values: 23 * 60 + 59 = 1439, while 35791395 * 60 = 2147483700 is 53 past the
        // largest int. Four base 83 digits of 82 give 83^4 - 1 = 47458320, and a fifth would give
        // 3939040642, which no int holds. 2^63 - 1024 is the largest double below 2^63, so it must
        // pass unchanged.
        qint64 expected;
    } cases[] = {
        // Opening times: minutes that do not fit an int are unreadable.
        {"time 23:59", [] { return orRefused(gymTimeToMinutes(QStringLiteral("23:59"))); }, 1439},
        {"time 35791395:00", [] { return orRefused(gymTimeToMinutes(QStringLiteral("35791395:00"))); }, kRefused},
        {"time -35791395:00", [] { return orRefused(gymTimeToMinutes(QStringLiteral("-35791395:00"))); }, kRefused},
        {"time 2147483647:59", [] { return orRefused(gymTimeToMinutes(QStringLiteral("2147483647:59"))); }, kRefused},
        {"a day 1e10 is no day of the week",
         [] { return qint64(parseGymHours(QJsonDocument::fromJson(R"([{"day": 1e10, "open": "08:00", "close": "20:00"}])").array()).has_value()); },
         0},
        // Counts of a reply: never negative, never past an int.
        {"unread 3e9", [] { return qint64(client_replies::countUnder(objectOf(R"({"unread_count": 3e9})"), QStringLiteral("unread_count"))); }, kIntMax},
        {"unread 1e300", [] { return qint64(client_replies::countUnder(objectOf(R"({"unread_count": 1e300})"), QStringLiteral("unread_count"))); }, kIntMax},
        {"unread -4", [] { return qint64(client_replies::countUnder(objectOf(R"({"unread_count": -4})"), QStringLiteral("unread_count"))); }, 0},
        {"unread 7.9", [] { return qint64(client_replies::countUnder(objectOf(R"({"unread_count": 7.9})"), QStringLiteral("unread_count"))); }, 7},
        // The fee quote: an amount no qint64 holds is refused.
        {"fee 123.4", [] { return feeAmount(R"({"amount_cents": 100, "total_cents": 123.4})"); }, 123},
        {"fee 2^63", [] { return feeAmount(R"({"amount_cents": 100, "total_cents": 9223372036854775808})"); }, kRefused},
        {"fee 1e19", [] { return feeAmount(R"({"amount_cents": 1e19, "total_cents": 1})"); }, kRefused},
        {"fee -1e300", [] { return feeAmount(R"({"amount_cents": 1, "total_cents": 1, "client_fee_cents": -1e300})"); }, kRefused},
        // The diet's whole numbers.
        {"consistency target 3e9",
         [] { return qint64(DietProgress::fromJson(objectOf(R"({"consistency_target": 3e9})")).consistencyTarget); }, kIntMax},
        {"consistency target -3e9",
         [] { return qint64(DietProgress::fromJson(objectOf(R"({"consistency_target": -3e9})")).consistencyTarget); }, kIntMin},
        {"weekly score 1e12",
         [] { return qint64(DietProgress::fromJson(objectOf(R"({"weekly_health_scores": [1e12]})")).weeklyHealthScores.value(0)); }, kIntMax},
        // Counters and ids of the home bundle.
        {"streak 1e30", [] { return ClientProfile::fromJson(objectOf(R"({"streak": 1e30})")).streak; }, kInt64Max},
        {"gems -1e30", [] { return ClientProfile::fromJson(objectOf(R"({"gems": -1e30})")).gems; }, kInt64Min},
        {"calendar id 1e20",
         [] { return ClientProfile::fromJson(objectOf(R"({"calendar": {"events": [{"id": 1e20}]}})")).calendarEvents.value(0).id.value_or(0); },
         kInt64Max},
        // Blurhash digits: more than four would not fit an int.
        {"base 83, four digits", [] { return qint64(blurhash::decode83(QStringLiteral("~~~~"))); }, 47458320},
        {"base 83, five digits", [] { return qint64(blurhash::decode83(QStringLiteral("~~~~~"))); }, -1},
        {"base 83, twelve digits", [] { return qint64(blurhash::decode83(QStringLiteral("zzzzzzzzzzzz"))); }, -1},
        // The shared helpers.
        {"NaN clamps to 0", [] { return qint64(json::clampToInt(std::nan(""))); }, 0},
        {"infinity clamps", [] { return json::clampToInt64(std::numeric_limits<double>::infinity()); }, kInt64Max},
        {"2^63 - 1024 is kept", [] { return orRefused(json::roundedInt64(9223372036854774784.0)); }, 9223372036854774784LL},
    };
    // EXPECT lets the remaining rows run after a failure, and the trace names the row, since they
    // all fail on the same line.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.read(), c.expected);
    }
}
