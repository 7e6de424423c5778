// The fiscal receipt block of a payment's receipt: the issue time as written
// by the printer (UTC for a zoned time, in any zone of the machine), the
// trimmed number, the cancelled line and the revenue-agency pill.

#include "widgets/receipts/fiscal_receipt_block.h"

#include <QLabel>
#include <QTimeZone>

#include <gtest/gtest.h>
#include <time.h>

namespace fiscal_receipt_block_test {

// The machine's zone for the life of a test.
class MachineZone {
public:
    // Keeps the old TZ before changing it, because the variable belongs to the whole process and
    // outlives the object. tzset() makes the C library reread it; without that call a zone already
    // loaded could stay in use.
    explicit MachineZone(const char* zone) : m_before(qgetenv("TZ")) {
        qputenv("TZ", zone);
        tzset();
    }
    ~MachineZone() {
        // An unset TZ and an empty one both read back as an empty array, so either is restored as
        // unset.
        if (m_before.isEmpty()) qunsetenv("TZ");
        else qputenv("TZ", m_before);
        tzset();
    }

private:
    QByteArray m_before;
};

TEST(FiscalReceiptBlock, DatesAreShownAsWrittenInAnyZone) {
    struct Case {
        const char* text;
        const char* shown;
    };
    // Zoned texts are turned into UTC before they are written: 23:30 at -02:00 on 31 December is
    // 01:30 UTC on 1 January, so day, month and year all change. A text without a zone keeps its
    // own hour, seconds are dropped, and a text that is no date comes back unchanged.
    const QList<Case> cases{
        {"2026-03-05T09:07:00Z", "5 mar 2026 alle 09:07"},
        {"2026-03-05T10:07:00+01:00", "5 mar 2026 alle 09:07"},
        {"2026-12-31T23:30:00-02:00", "1 gen 2027 alle 01:30"},
        {"2026-03-05T09:07:00", "5 mar 2026 alle 09:07"},
        {"2026-08-15T18:45:12.345Z", "15 ago 2026 alle 18:45"},
        {"ieri sera", "ieri sera"},
    };
    for (const char* zone : {"UTC", "America/New_York", "Asia/Tokyo", "Europe/Rome"}) {
        // Lives for one pass of the loop, so the old zone is back before the next one is set.
        MachineZone tz(zone);
        for (const Case& c : cases)
            EXPECT_EQ(fiscal_receipt::formatFiscalDate(QString::fromUtf8(c.text)), QString::fromUtf8(c.shown)) << zone << " " << c.text;
    }
    EXPECT_EQ(fiscal_receipt::issuedLine("non una data"), "Emesso il non una data");
}

TEST(FiscalReceiptBlock, ShowsTheTrimmedNumberTheCancelledLineAndThePill) {
    // A number of spaces only counts as no number: the block hides itself even though a date and
    // both statuses are given.
    FiscalReceiptBlock blank(QStringLiteral("   "), QStringLiteral("2026-03-05T09:07:00Z"), QStringLiteral("voided"), QStringLiteral("queued"));
    EXPECT_TRUE(blank.isHidden());
    EXPECT_FALSE(blank.findChild<QLabel*>(QStringLiteral("fiscalReceiptNumber")));

    FiscalReceiptBlock voided(QStringLiteral("  0012-0004 "), QStringLiteral("2026-03-05T09:07:00Z"), QStringLiteral("voided"),
                              QStringLiteral("queued"));
    ASSERT_TRUE(voided.findChild<QLabel*>(QStringLiteral("fiscalReceiptNumber")));
    EXPECT_EQ(voided.findChild<QLabel*>(QStringLiteral("fiscalReceiptNumber"))->text(), "N. 0012-0004");
    EXPECT_EQ(voided.findChild<QLabel*>(QStringLiteral("fiscalReceiptDate"))->text(), "Emesso il 5 mar 2026 alle 09:07");
    EXPECT_TRUE(voided.findChild<QLabel*>(QStringLiteral("fiscalReceiptVoided")));
    ASSERT_TRUE(voided.findChild<QWidget*>(QStringLiteral("fiscalPill")));
    EXPECT_EQ(voided.findChild<QWidget*>(QStringLiteral("fiscalPill"))->property("pillText").toString(), "AdE IN CODA");

    // A null date and a null last argument stand for values the payment lacks; the number alone is
    // enough to build the block.
    FiscalReceiptBlock plain(QStringLiteral("7"), QString(), QStringLiteral("ok"), QString());
    EXPECT_FALSE(plain.findChild<QLabel*>(QStringLiteral("fiscalReceiptDate")));
    EXPECT_FALSE(plain.findChild<QLabel*>(QStringLiteral("fiscalReceiptVoided"))) << "only \"voided\" is cancelled";
    EXPECT_FALSE(plain.findChild<QWidget*>(QStringLiteral("adeStatusPill"))) << "no AdE status, no pill";
}

}  // namespace fiscal_receipt_block_test
