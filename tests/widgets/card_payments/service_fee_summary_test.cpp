// The price block before a card payment, on the demo backend: the fee row
// only when the client pays it, a fee of 0 written out, no price row when
// asked, a change of kind keeping the quote, the query with only the given
// keys, a failed quote's note, and a late reply for an earlier amount dropped.

#include "widgets/card_payments/service_fee_summary.h"

#include "../account_sheets_fixture.h"
#include "support/fake_backend.h"

#include <QLabel>

namespace service_fee_summary_test {

using testsupport::waitUntil;

const QString kFeePath = QStringLiteral("/api/client/service-fee");

// SetUp and TearDown mirror each other: the base fixture is up before anything here uses it, and
// the window is closed before the base is taken down.
class ServiceFeeSummaryTest : public testsupport::AccountSheetsTest {
protected:
    void SetUp() override {
        AccountSheetsTest::SetUp();
        // Needs the session from the base SetUp. A fatal failure here makes GoogleTest skip the
        // test body, so no test runs signed out.
        ASSERT_TRUE(session->signIn(QStringLiteral("demo.client")));
    }
    void TearDown() override {
        closeWindow();
        AccountSheetsTest::TearDown();
    }
    ServiceFeeSummary* make(ServiceFeeConfig config) {
        // The window is the Qt parent, so it destroys the block if the test doesn't delete it
        // first.
        auto* block = new ServiceFeeSummary(c(), std::move(config), window.get());
        block->resize(360, 160);
        block->show();
        return block;
    }
    // Reads the rows back as "label=value" by object name, in child order. Hidden widgets are
    // found too, so a row that should be absent must be gone, not just invisible. Each row must
    // hold both labels, as the lookups are dereferenced unchecked.
    static QStringList rows(ServiceFeeSummary* block) {
        QStringList out;
        for (QWidget* row : block->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^serviceFee(Price|Fee|Total)$"))))
            out << row->findChild<QLabel*>(QStringLiteral("serviceFeeLabel"))->text() + QLatin1Char('=') +
                       row->findChild<QLabel*>(QStringLiteral("serviceFeeValue"))->text();
        return out;
    }
    static QStringList queryKeys(const fake::RecordedRequest& r) {
        QStringList keys;
        for (const auto& [k, v] : r.query) keys << k;
        // Sorted so the comparison ignores the order in which the keys were sent; the expected
        // lists must therefore be alphabetical.
        keys.sort();
        return keys;
    }
};

TEST_F(ServiceFeeSummaryTest, WhoPaysTheFeeDecidesTheRows) {
    // An empty reply leaves the answer to the demo backend's own fee rules; a set one is scripted
    // for that case.
    struct Case {
        const char* what;
        ServiceFeeConfig config;
        std::optional<fake::Reply> reply;
        QStringList rows;
        QStringList keys;
    };
    // The config is positional: amount in cents, gym, professional, price label, whether to show
    // the price row, kind. The last two cases cover sparse replies: a client fee of 0 without a
    // payer, and a client payer without a fee, both give a 0,00 € fee row.
    const QList<Case> cases{
        {"the client pays", {2500, QStringLiteral("g1"), std::nullopt, QStringLiteral("Piano"), true, QStringLiteral("trainer_plan")}, std::nullopt,
         {"Piano=25,00 €", "Commissione di servizio=0,63 €", "Totale=25,63 €"}, {"amount_cents", "gym_id", "kind"}},
        {"the gym pays", {4900, QStringLiteral("g2"), std::nullopt, QStringLiteral("Prezzo"), true, std::nullopt}, std::nullopt,
         {"Prezzo=49,00 €", "Totale=49,00 €"}, {"amount_cents", "gym_id"}},
        {"a fee of 0", {1999, std::nullopt, QStringLiteral("t-7"), QStringLiteral("Sessione"), true, std::nullopt},
         fake::Reply::json(QJsonObject{{"amount_cents", 1999}, {"client_fee_cents", 0}, {"total_cents", 1999}}),
         {"Sessione=19,99 €", "Commissione di servizio=0,00 €", "Totale=19,99 €"}, {"amount_cents", "professional_id"}},
        {"no price row", {5, std::nullopt, std::nullopt, QStringLiteral("Prezzo"), false, std::nullopt},
         fake::Reply::json(QJsonObject{{"amount_cents", 5}, {"total_cents", 5}, {"payer", "client"}}), {"Commissione di servizio=0,00 €", "Totale=0,05 €"},
         {"amount_cents"}},
    };
    for (const Case& cs : cases) {
        // Forgets the previous case's request, so the count of one below belongs to this case
        // alone.
        backend.clearRequests();
        if (cs.reply) backend.script(QStringLiteral("GET"), kFeePath, *cs.reply, 1);
        ServiceFeeSummary* block = make(cs.config);
        // Waits for the end of loading, not for success, so a failed quote shows up at once as a
        // wrong state instead of a timeout.
        ASSERT_TRUE(waitUntil([&] { return block->state() != ServiceFeeSummary::State::loading; })) << cs.what;
        settle();
        EXPECT_EQ(block->state(), ServiceFeeSummary::State::quoted) << cs.what;
        EXPECT_EQ(rows(block), cs.rows) << cs.what;
        const QList<fake::RecordedRequest> sent = backend.requests(QStringLiteral("GET"), kFeePath);
        // Fatal because the checks below read the first request, which an empty list doesn't have.
        ASSERT_EQ(sent.size(), 1) << cs.what;
        EXPECT_EQ(queryKeys(sent.first()), cs.keys) << cs.what;
        EXPECT_EQ(sent.first().queryValue(QStringLiteral("amount_cents")), QString::number(cs.config.amountCents)) << cs.what;
        delete block;
    }
}

TEST_F(ServiceFeeSummaryTest, LoadingKindChangesFailuresAndALateReply) {
    // While the quote loads: the price row alone, or nothing without it.
    // The first reply is held back until the second configuration is quoted.
    backend.script(QStringLiteral("GET"), kFeePath,
                   fake::Reply::json(QJsonObject{{"amount_cents", 2500}, {"client_fee_cents", 999}, {"total_cents", 3499}, {"payer", "client"}}).heldBack(), 1);
    ServiceFeeSummary* block = make({2500, QStringLiteral("g1"), std::nullopt, QStringLiteral("Piano"), false, std::nullopt});
    // The first request must reach the backend before the amount changes, so that the held reply
    // goes to 25,00 € and not to 30,00 €.
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("GET"), kFeePath));
    settle();
    EXPECT_EQ(block->state(), ServiceFeeSummary::State::loading);
    EXPECT_TRUE(rows(block).isEmpty());
    block->configure({3000, QStringLiteral("g1"), std::nullopt, QStringLiteral("Piano"), true, std::nullopt});
    // Checked without waiting: configure must put up the new price row synchronously.
    EXPECT_EQ(rows(block), QStringList{"Piano=30,00 €"});
    ASSERT_TRUE(waitUntil([&] { return block->state() == ServiceFeeSummary::State::quoted; }));
    // The first reply is still held, so the quoted state can only come from the second request.
    EXPECT_EQ(backend.heldCount(kFeePath), 1);
    backend.releaseHeld(kFeePath);
    // Lets the late reply get out and be processed first; otherwise the checks below could pass
    // merely because it hadn't arrived.
    ASSERT_TRUE(waitUntil([&] { return backend.heldCount(kFeePath) == 0; }));
    settle();
    ASSERT_TRUE(block->quote());
    // 3000 + 25 + 45 = 3070 cents, of which 70 are the fee. Had the late reply been accepted, the
    // total would be 3499.
    EXPECT_EQ(block->quote()->totalCents, 3000 + 25 + 45) << "the late reply for 25,00 € is dropped";
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(rows(block), (QStringList{"Piano=30,00 €", "Commissione di servizio=0,70 €", "Totale=30,70 €"}));
    // Only the kind (or the label) changes: the quote stays, nothing is asked.
    const int loads = block->loads();
    block->configure({3000, QStringLiteral("g1"), std::nullopt, QStringLiteral("Sessione"), true, QStringLiteral("trainer_plan")});
    settle();
    EXPECT_EQ(block->loads(), loads);
    // Two requests in all, one for 25,00 € and one for 30,00 €.
    EXPECT_EQ(backend.count(QStringLiteral("GET"), kFeePath), 2);
    EXPECT_EQ(rows(block).last(), QStringLiteral("Totale=30,70 €"));
    EXPECT_EQ(rows(block).first(), QStringLiteral("Sessione=30,00 €"));
    // A failed quote: the note, no fee or total rows.
    backend.script(QStringLiteral("GET"), kFeePath, fake::Reply::detail(500, QStringLiteral("no")), 1);
    // The new amount is what forces a fresh request, which takes the scripted 500.
    block->configure({3100, QStringLiteral("g1"), std::nullopt, QStringLiteral("Piano"), true, std::nullopt});
    ASSERT_TRUE(waitUntil([&] { return block->state() == ServiceFeeSummary::State::failed; }));
    settle();
    // The 0,70 € fee and 30,70 € total of the earlier quote must not linger beside the new price.
    EXPECT_EQ(rows(block), QStringList{"Piano=31,00 €"});
    auto* note = block->findChild<QLabel*>(QStringLiteral("serviceFeeNote"));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text(), QStringLiteral("Il totale, con l'eventuale commissione di servizio, lo vedi nella pagina di pagamento."));
}

}  // namespace service_fee_summary_test
