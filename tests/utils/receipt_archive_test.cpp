/*
 * Checks the receipt archive from the backend's JSON to the filtered list and the texts around it.
 * A record is first read into an ArchiveReceipt, where missing or ill-typed fields get defaults.
 * The year, month and range filters then work on its local date and return row indexes, not copies
 * of the receipts. Receipts without a usable date stay in the unfiltered list but drop out as soon
 * as a filter is set.
 */
#include "utils/receipt_archive.h"

#include <QDateTime>
#include <QJsonArray>
#include <QTimeZone>

#include <gtest/gtest.h>
#include <vector>

namespace {

// Noon UTC of a day: the same calendar day in every time zone from -11 to +11.
qint64 noon(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(12, 0), Qt::UTC).toSecsSinceEpoch(); }

// Lets the rows below write a receipt as a braced list of keys and values, and sends it through
// the same reading as a backend record.
ArchiveReceipt receipt(const QJsonObject& o) { return ArchiveReceipt::fromJson(o); }

// The kept rows as a standard vector: Qt's own comparison of two empty lists
// hands a null pointer to memcmp, which the sanitizer build stops at.
std::vector<int> rows(const QList<int>& list) { return {list.begin(), list.end()}; }

// Euro amounts end in the sign whatever the case of the code, while other currencies put the code
// in capitals in front. A range names the year once if both days share it, and on both days if
// they do not. Only a count of 1 takes the singular.
TEST(ReceiptArchive, AmountsDatesAndRangeLabels) {
    const std::tuple<qint64, const char*, const char*> amounts[] = {
        {1050, "usd", "USD 10,50"}, {1050, "EUR", "10,50 €"}, {1050, "eur", "10,50 €"},
        {123450, "eur", "1234,50 €"}, {5, "chf", "CHF 0,05"}, {-250, "eur", "-2,50 €"}};
    for (const auto& [cents, currency, text] : amounts) EXPECT_EQ(formatReceiptAmount(cents, QLatin1String(currency)), QString::fromUtf8(text));
    EXPECT_EQ(formatReceiptDate(QDate(2026, 3, 5)), QStringLiteral("5 mar 2026"));
    EXPECT_EQ(formatReceiptDate(QDate(2025, 12, 31)), QStringLiteral("31 dic 2025"));
    EXPECT_EQ(formatReceiptDate(QDate()), QString());
    EXPECT_EQ(formatReceiptRange(QDate(2026, 1, 3), QDate(2026, 3, 15)), QString::fromUtf8("3 gen – 15 mar 2026"));
    EXPECT_EQ(formatReceiptRange(QDate(2025, 12, 20), QDate(2026, 1, 10)), QString::fromUtf8("20 dic 2025 – 10 gen 2026"));
    EXPECT_EQ(receiptCountLabel(1), QStringLiteral("1 ricevuta"));
    EXPECT_EQ(receiptCountLabel(0), QStringLiteral("0 ricevute"));
    EXPECT_EQ(receiptCountLabel(12), QStringLiteral("12 ricevute"));
}

TEST(ReceiptArchive, MissingKeysReadAsTheirDefaults) {
    const ArchiveReceipt bare = receipt(QJsonObject{});
    EXPECT_TRUE(bare.id.isEmpty());
    EXPECT_EQ(bare.clientName, QStringLiteral("—"));
    EXPECT_EQ(bare.description, QStringLiteral("Pagamento"));
    EXPECT_EQ(bare.currency, QStringLiteral("eur"));
    EXPECT_FALSE(bare.amountCents);
    EXPECT_FALSE(bare.filterable());
    // A numeric id is turned into text. A created of 0 still gives a valid date to show, but does
    // not make the receipt filterable.
    const ArchiveReceipt numbered = receipt(QJsonObject{{"id", 42}, {"created", 0}, {"is_ricevuta_sportiva", "true"}});
    EXPECT_EQ(numbered.id, QStringLiteral("42"));
    EXPECT_FALSE(numbered.filterable()) << "second 0 is shown, never filtered";
    EXPECT_TRUE(numbered.localDate.isValid());
    EXPECT_FALSE(numbered.isRicevutaSportiva) << "only the value true";
    EXPECT_FALSE(receipt(QJsonObject{{"created", 1.5e9 + 0.5}}).created) << "not an integer";
}

TEST(ReceiptArchive, YearMonthAndRangeFilters) {
    const QList<ArchiveReceipt> all = {
        receipt({{"id", "a"}, {"created", noon(2026, 3, 5)}}),  receipt({{"id", "b"}, {"created", noon(2026, 3, 28)}}),
        receipt({{"id", "c"}, {"created", noon(2026, 1, 10)}}), receipt({{"id", "d"}, {"created", noon(2025, 12, 20)}}),
        receipt({{"id", "e"}}),                                  receipt({{"id", "f"}, {"created", 0}}),
    };
    // Years run from newest to oldest, months from first to last. The receipt without a date and
    // the one at second 0 add no year, so 1970 is not offered.
    EXPECT_EQ(availableYears(all), (QList<int>{2026, 2025}));
    EXPECT_EQ(availableMonthsInYear(all, 2026), (QList<int>{1, 3}));
    EXPECT_TRUE(availableMonthsInYear(all, 2024).isEmpty());
    struct Case {
        const char* name;
        ReceiptFilter filter;
        std::vector<int> kept;
    };
    // The filter's fields are year, month and range, and the numbers kept are positions in the
    // list above. Both end days of a range belong to it: 20 December and 10 January keep rows 2
    // and 3. With a range set the year and month are ignored, so 2024 does not empty the last row.
    const Case cases[] = {
        {"everything, undated too", {}, {0, 1, 2, 3, 4, 5}},
        {"a year", {2026, std::nullopt, std::nullopt}, {0, 1, 2}},
        {"a month", {2026, 3, std::nullopt}, {0, 1}},
        {"a month without receipts", {2026, 2, std::nullopt}, {}},
        {"a range over the year's end", {std::nullopt, std::nullopt, std::pair{QDate(2025, 12, 20), QDate(2026, 1, 10)}}, {2, 3}},
        {"a range wins over the year", {2024, 1, std::pair{QDate(2026, 3, 5), QDate(2026, 3, 5)}}, {0}},
    };
    for (const Case& c : cases) EXPECT_EQ(rows(filterReceipts(all, c.filter)), c.kept) << c.name;
}

// The end day counts as a whole day in local time. Comparing with its midnight would lose the
// receipts made during that day.
TEST(ReceiptArchive, ARangeEndingTodayKeepsTheLastSecondOfToday) {
    const QDate today(2026, 6, 15);  // the end day of the range
    const qint64 lastSecond = QDateTime(today, QTime(23, 59, 59)).toSecsSinceEpoch();
    const qint64 nextDay = QDateTime(today.addDays(1), QTime(0, 0)).toSecsSinceEpoch();
    // JSON numbers are doubles, which hold seconds of this size exactly, so the step between the
    // two days is not blurred.
    const QList<ArchiveReceipt> all = {receipt({{"created", double(lastSecond)}}), receipt({{"created", double(nextDay)}})};
    EXPECT_EQ(filterReceipts(all, {std::nullopt, std::nullopt, std::pair{today.addDays(-30), today}}), QList<int>{0});
}

}  // namespace
