// Who redeemed an offer, for the owner, on the demo backend: the summary of
// each demo offer (a limit, counts left out, one person redeeming four
// times), the rows' names, initials, days and handles, the drag handle only
// below 600 px, and a failed load with "Riprova" that loads again.

#include "widgets/card_payments/offer_redemptions_sheet.h"

#include "../account_sheets_fixture.h"
#include "support/fake_backend.h"

#include <QListView>

namespace offer_redemptions_sheet_test {

using namespace offer_redemptions;
using testsupport::waitUntil;

// Covers the two halves of the sheet: rowTextOf(), which turns one JSON entry into a row's texts
// without any window, and the sheet itself, opened for a signed-in owner against a fake backend.
// The sheet tests open it by offer id, wait for its load to end, then read the shown texts and
// count the requests made. Failures are scripted on the backend before the load that should meet
// them, and Riprova must then bring the rows.
TEST(OfferRedemptionRows, NamesInitialsDaysAndHandles) {
    struct Case {
        QJsonObject entry;
        const char* name;
        const char* initial;
        const char* detail;
        const char* handle;
    };
    // The name falls back to the username, then to "Utente"; a number or an empty string counts as
    // missing. The initial is upper-cased while the name stays as written. 23:30Z on 7 March stays
    // 7 March, though an hour further east it is already the 8th. A date that cannot be read,
    // "ieri", is dropped with its separator, leaving the source label alone.
    for (const Case& c : {Case{{{"name", "giulia Bianchi"}, {"username", "giulia.b"}, {"redeemed_at", "2025-03-07T23:30:00Z"}, {"source_label", "Rinnovo"}},
                               "giulia Bianchi", "G", "7 mar 2025 · Rinnovo", "@giulia.b"},
                          Case{{{"username", "luca.m"}, {"redeemed_at", "2025-12-31T10:00:00+01:00"}}, "luca.m", "L", "31 dic 2025", "@luca.m"},
                          Case{{{"source_label", "Reception"}, {"redeemed_at", "ieri"}}, "Utente", "U", "Reception", ""},
                          Case{{{"name", 42}, {"username", ""}}, "Utente", "U", "", ""}}) {
        const RowText t = rowTextOf(c.entry);
        EXPECT_EQ(t.name, QString::fromUtf8(c.name));
        EXPECT_EQ(t.initial, QString::fromUtf8(c.initial)) << c.name;
        EXPECT_EQ(t.detail, QString::fromUtf8(c.detail)) << c.name;
        EXPECT_EQ(t.handle, QString::fromUtf8(c.handle)) << c.name;
    }
    EXPECT_FALSE(rowTextOf(QJsonObject{{"profile_picture", "/media/demo/avatar-sara.jpg"}}).pictureUrl.isEmpty());
    EXPECT_TRUE(rowTextOf(QJsonObject{{"profile_picture", ""}}).pictureUrl.isEmpty());
}

// Signs in the demo owner before each test and closes the window after it, so a test may end with
// its sheet still open.
class OfferRedemptionsSheetTest : public testsupport::AccountSheetsTest {
protected:
    void SetUp() override {
        // The base goes first: the session used on the next line comes from it.
        AccountSheetsTest::SetUp();
        ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    }
    void TearDown() override {
        // The window goes before the base is torn down, because an open sheet still works with
        // what the base provides.
        closeWindow();
        AccountSheetsTest::TearDown();
    }
    // Looked up anew at each call and null when no sheet is shown, so waits can poll it while a
    // sheet comes or goes.
    OfferRedemptionsBody* body() const { return shown<OfferRedemptionsBody>(QStringLiteral("offerRedemptionsBody")); }
    // True means the load has ended, not that it succeeded: a failed load opens too, with its
    // error. It returns a bool so that the caller's ASSERT stops the test itself.
    bool open(const QString& offerId) {
        showOfferRedemptionsSheet(window.get(), c(), offerId, QStringLiteral("Offerta"));
        if (!waitUntil([&] { return body() && !body()->loading(); })) return false;
        settle();
        return true;
    }
    void closeSheet() {
        press(QStringLiteral("redemptionsClose"));
        // Without this wait the next open() could take the old body, already loaded, for the new
        // one and read the previous offer's rows.
        ASSERT_TRUE(waitUntil([&] { return body() == nullptr; }));
    }
};

TEST_F(OfferRedemptionsSheetTest, EachDemoOfferSaysWhoRedeemedIt) {
    struct Case {
        const char* offer;
        const char* summary;
        int rows;
    };
    // The summaries differ in form: a limit adds "su 5", and both riscatto and persona take the
    // singular for 1. The rows count redemptions, not people, so one person redeeming four times
    // still fills four rows.
    for (const Case& cs : {Case{"of-41", "1 riscatto su 5", 1}, Case{"of-21", "2 riscatti", 2}, Case{"of-42", "4 riscatti · 1 persona", 4},
                           Case{"of-17", "4 riscatti · 3 persone", 4}}) {
        ASSERT_TRUE(open(QString::fromLatin1(cs.offer))) << cs.offer;
        EXPECT_EQ(shownText(QStringLiteral("redemptionsSummary")), QString::fromUtf8(cs.summary)) << cs.offer;
        ASSERT_NE(body()->list(), nullptr) << cs.offer;
        EXPECT_EQ(body()->list()->model()->rowCount(), cs.rows) << cs.offer;
        // Opening the sheet reads the list once. Each offer has its own path, so the counts of the
        // cases do not mix.
        EXPECT_EQ(backend.count(QStringLiteral("GET"), QStringLiteral("/api/owner/offers/") + QLatin1String(cs.offer) + QStringLiteral("/redemptions")), 1);
        if (QLatin1String(cs.offer) == QLatin1String("of-42")) shot(QStringLiteral("offer-redemptions"));
        closeSheet();
    }
    // An offer without redemptions is a load that succeeded: it shows the empty text and a summary
    // of zero, not an error.
    ASSERT_TRUE(open(QStringLiteral("of-99")));
    EXPECT_EQ(shownText(QStringLiteral("redemptionsEmpty")), QStringLiteral("Ancora nessun riscatto."));
    EXPECT_EQ(shownText(QStringLiteral("redemptionsSummary")), QStringLiteral("0 riscatti"));
}

// A read that times out says the server did not answer, with Riprova.
TEST_F(OfferRedemptionsSheetTest, AReadThatTimesOutSaysSo) {
    // Both silent replies have to be used up before the error shows, or the load after Riprova
    // would meet the second and never end.
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/owner/offers/of-41/redemptions"), fake::Reply::silent(), 2);
    // Not through open(): its wait does not move the test clock, and a read without an answer ends
    // only when that clock passes the timeout.
    showOfferRedemptionsSheet(window.get(), c(), QStringLiteral("of-41"), QStringLiteral("Offerta"));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return shown<QWidget>(QStringLiteral("redemptionsRetry")) != nullptr; }, 500));
    // The error is pictured at two window sizes; its text is checked once, after the loop.
    for (const QSize size : {QSize(1440, 900), QSize(1000, 700)}) {
        window->resize(size);
        settle();
        shot(QStringLiteral("redemptions-timed-out-%1x%2").arg(size.width()).arg(size.height()));
    }
    EXPECT_EQ(shownText(QStringLiteral("redemptionsError")), QStringLiteral("Il server non ha risposto in tempo. Riprova."));
    press(QStringLiteral("redemptionsRetry"));
    ASSERT_TRUE(waitUntil([&] { return body() && !body()->loading() && body()->list(); }));
}

TEST_F(OfferRedemptionsSheetTest, TheHandleShowsOnlyBelow600PixelsAndRiprovaLoadsAgain) {
    ASSERT_TRUE(open(QStringLiteral("of-41")));
    EXPECT_TRUE(body()->wide());
    EXPECT_EQ(shown<QWidget>(QStringLiteral("redemptionsHandle")), nullptr);
    closeSheet();
    window->resize(560, 700);
    settle();
    // Scripted after the first sheet has loaded, so the one failure falls on the second opening
    // and Riprova gets the real rows.
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/owner/offers/of-41/redemptions"), fake::Reply::detail(500, QStringLiteral("no")), 1);
    ASSERT_TRUE(open(QStringLiteral("of-41")));
    EXPECT_FALSE(body()->wide());
    EXPECT_NE(shown<QWidget>(QStringLiteral("redemptionsHandle")), nullptr);
    EXPECT_EQ(shownText(QStringLiteral("redemptionsError")), QStringLiteral("Impossibile caricare i riscatti."));
    // The text shownText() gives when no such label is shown: a failed load has no summary at all,
    // rather than a false "0 riscatti".
    EXPECT_EQ(shownText(QStringLiteral("redemptionsSummary")), QStringLiteral("<none>"));
    press(QStringLiteral("redemptionsRetry"));
    ASSERT_TRUE(waitUntil([&] { return body() && !body()->loading() && body()->list(); }));
    settle();
    EXPECT_EQ(shownText(QStringLiteral("redemptionsSummary")), QStringLiteral("1 riscatto su 5"));
    // The wide sheet's load, the failed one and Riprova make three, so a 500 is not asked again
    // until the button is pressed.
    EXPECT_EQ(backend.count(QStringLiteral("GET"), QStringLiteral("/api/owner/offers/of-41/redemptions")), 3);
}

}  // namespace offer_redemptions_sheet_test
