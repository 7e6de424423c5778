// The renewals due and the payments-due banner's rules: bucket colours and
// method labels, row dates as written, the panel's width beside the
// sidebar, the banner's rows by payment mode with its due texts (a UTC
// server time read in local time); and a due row recorded inline in two
// steps with its offer, the list reloaded at once and the receipt still
// offered. The banner in the console: tests/screens/owner.

#include "widgets/desk/renewals_due_sheet.h"

#include "desk_sheets_fixture.h"
#include "providers/owner_service_provider.h"
#include "providers/session_providers.h"
#include "services/api_client.h"
#include "support/fake_backend.h"
#include "support/fake_desk_payments.h"
#include "support/fake_gym.h"
#include "support/window_driver.h"
#include "widgets/desk/payments_due_banner.h"
#include "widgets/plan_format_sheet.h"

#include <QJsonArray>
#include <QTimeZone>

namespace renewals_due_test {

using fake::Reply;
using testsupport::Pending;
using testsupport::start;
using testsupport::waitUntil;

TEST(RenewalsDueTexts, ColoursLabelsDatesAndPanelWidth) {
    EXPECT_EQ(renewals_due::bucketColor("overdue"), QColor(0xEF, 0x44, 0x44));
    EXPECT_EQ(renewals_due::bucketColor("today"), QColor(0xFA, 0xCC, 0x15));
    EXPECT_EQ(renewals_due::bucketColor("upcoming"), QColor(0x22, 0xC5, 0x5E));
    for (const auto& [code, label] : QList<QPair<QString, QString>>{{"cash", "Contanti"}, {"pos", "POS bancario"}, {"terminal", "POS bancario"},
                                                                    {"bank", "Bonifico"}, {"bank_transfer", "Bonifico"},
                                                                    {"card", "Carta (manuale)"}, {"qr", "QR / online"}, {"iban", "IBAN"}})
        EXPECT_EQ(renewals_due::methodLabel(code), label);
    EXPECT_EQ(renewals_due::rowDate(QJsonValue(QStringLiteral("2025-03-05T23:59:59"))), QStringLiteral("5 mar 2025"));
    EXPECT_EQ(renewals_due::rowDate(QJsonValue(QStringLiteral("2025-03-05T23:30:00Z"))), QStringLiteral("5 mar 2025")) << "as written";
    EXPECT_EQ(renewals_due::rowDate(QJsonValue(QStringLiteral("n/d"))), QString::fromUtf8("—"));
    EXPECT_EQ(renewals_due::rowDate(QJsonValue()), QString::fromUtf8("—"));
    EXPECT_EQ(renewals_due::panelWidth(1000, 240), 520) << "696 held at 520";
    EXPECT_EQ(renewals_due::panelWidth(901, 240), 520);
    EXPECT_EQ(renewals_due::panelWidth(700, 240), 396);
    EXPECT_EQ(renewals_due::panelWidth(500, 240), 360);
}

TEST(PaymentsDueTexts, RowsByModeAndDueTexts) {
    const QDate today(2025, 3, 10);
    // A UTC server time late on the 9th is the 10th in a zone one hour east.
    const QDateTime localMidnight(today, QTime(0, 30), Qt::LocalTime);
    const QString utc = localMidnight.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    EXPECT_EQ(payments_due::daysUntilDue(utc, today), 0) << utc.toStdString();
    EXPECT_EQ(payments_due::daysUntilDue(QStringLiteral("2025-03-13"), today), 3);
    EXPECT_EQ(payments_due::daysUntilDue(QStringLiteral("domani"), today), std::nullopt);
    EXPECT_EQ(payments_due::daysUntilDue(QString(), today), std::nullopt);
    const QString in3 = localMidnight.addDays(3).toUTC().toString(Qt::ISODate);
    struct Case {
        const char* bucket;
        QString end;
        const char* text;
    };
    const QString late = localMidnight.addDays(-4).toUTC().toString(Qt::ISODate);
    const QString tomorrow = localMidnight.addDays(1).toUTC().toString(Qt::ISODate);
    for (const Case& c : {Case{"overdue", late, "Pagamento scaduto da 4g"}, Case{"overdue", QStringLiteral("x"), "Pagamento scaduto"},
                          Case{"upcoming", QStringLiteral("x"), "Pagamento in scadenza"},
                          Case{"today", QStringLiteral("x"), "Pagamento in scadenza"},
                          Case{"today", in3, "Pagamento in scadenza oggi"}, Case{"upcoming", tomorrow, "Pagamento in scadenza domani"},
                          Case{"upcoming", in3, "Pagamento in scadenza tra 3g"}})
        EXPECT_EQ(payments_due::dueMessage(QJsonObject{{"bucket", c.bucket}, {"current_period_end", c.end}}, today),
                  QString::fromLatin1(c.text))
            << c.bucket << " " << c.end.toStdString();
    const QList<QJsonObject> rows{QJsonObject{{"client_id", "a"}, {"bucket", "today"}},
                                  QJsonObject{{"client_id", "b"}, {"bucket", "overdue"}},
                                  QJsonObject{{"client_id", "c"}, {"bucket", "upcoming"}}};
    EXPECT_EQ(payments_due::shownRows(rows, QStringLiteral("Manual")).size(), 3);
    ASSERT_EQ(payments_due::shownRows(rows, QStringLiteral("stripe")).size(), 1);
    EXPECT_EQ(payments_due::shownRows(rows, QString()).first().value("client_id").toString(), QStringLiteral("b"));
}

class RenewalsDueTest : public testsupport::DeskSheetsTest {
protected:
    RenewalsDueBody* body() const { return shown<RenewalsDueBody>(QStringLiteral("renewalsDueBody")); }
    Pending<std::monostate> presented;
};

TEST_F(RenewalsDueTest, ADueRowIsRecordedInlineWithItsOfferAndTheReceiptIsStillOffered) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    window->resize(800, 700);
    start(showRenewalsDueSheet(window.get(), c()), presented);
    ASSERT_TRUE(waitUntil([&] { return body() && !body()->loading(); }));
    settle();
    ASSERT_TRUE(body()->data());
    const QJsonObject reply = *body()->data();
    const QJsonArray rows = reply.value("renewals").toArray();
    ASSERT_FALSE(rows.isEmpty());
    const QJsonObject buckets = reply.value("buckets").toObject();
    EXPECT_EQ(buckets.value("overdue").toInt() + buckets.value("today").toInt() + buckets.value("due_soon").toInt(), rows.size());
    const QJsonObject row = rows.first().toObject();
    const QString clientId = row.value("client_id").toString();
    auto* rowView = shown<RenewalsDueRow>(QStringLiteral("renewalsDueRow_") + clientId);
    ASSERT_TRUE(rowView);
    shot(QStringLiteral("renewals-due"));
    rowView->toggle();
    settle();
    rowView->_prepare(QStringLiteral("pos"));
    ASSERT_TRUE(waitShown(QStringLiteral("deskOfferApply")));
    press(QStringLiteral("deskOfferApply"));
    ASSERT_TRUE(waitUntil([&] { return rowView->method().has_value(); }));
    ASSERT_TRUE(rowView->offerId().has_value());
    EXPECT_LT(rowView->amountCents(), qRound64(row.value("plan_price").toDouble() * 100));
    const QString offerId = *rowView->offerId();
    press(QStringLiteral("renewalsDueReceived"));
    EXPECT_TRUE(waitToast(QStringLiteral("Rinnovo registrato per ") + row.value("client_name").toString()));
    // The list reloads at once; the receipt is asked over the window all the same.
    ASSERT_TRUE(waitShown(QStringLiteral("receiptPrintYes")));
    press(QStringLiteral("receiptPrintYes"));
    ASSERT_TRUE(waitUntil([&] { return !printed.isEmpty(); }));
    EXPECT_TRUE(printed.first().startsWith("%PDF-"));
    const QJsonObject sent = backend.requests(QStringLiteral("POST"), QStringLiteral("/api/owner/subscription/renew")).last().jsonObject();
    EXPECT_EQ(sent.value("client_id").toString(), clientId);
    EXPECT_EQ(sent.value("payment_method").toString(), QStringLiteral("pos"));
    EXPECT_EQ(sent.value("offer_id").toString(), offerId) << "the offer chosen";
    ASSERT_TRUE(waitUntil([&] { return body() && !body()->loading(); }));
    for (const QJsonValue& v : body()->data()->value("renewals").toArray())
        EXPECT_NE(v.toObject().value("client_id").toString(), clientId) << "renewed: off the list";
}

}  // namespace renewals_due_test
