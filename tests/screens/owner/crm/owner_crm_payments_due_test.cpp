// The CRM console's payments-due banner in the real program: rows by the
// gym's payment mode (the overdue ones only in a card gym, all of them in a
// gym that takes payments by hand), the count and "e altri N clienti…",
// the ten-day horizon, the newest of two reversed replies, "Nascondi" kept
// through reloads until the gym changes, and the banner's and the header's
// ways to the client record and the renewals due, each followed by the
// console's reload.

#include "screens/owner/crm/owner_crm_screen.h"

#include "core/provider_container.h"
#include "core/router.h"
#include "core/wall_clock.h"
#include "providers/gym_providers.h"
#include "screens/console_fixture.h"
#include "widgets/desk/payments_due_banner.h"

#include <QJsonArray>
#include <QLabel>
#include <QTest>

namespace owner_crm_payments_due_test {

using fake::Reply;

// The console's load sends two GETs, one for the bundle and one for the renewals due. The tests
// count them apart: a higher bundle count shows that the console reloaded, and the due path
// carries the scripted banner rows.
const QString kGet = QStringLiteral("GET");
const QString kBundle = QStringLiteral("/api/owner/crm/bundle");
const QString kDue = QStringLiteral("/api/owner/renewals-due");

class CrmPaymentsDueTest : public testsupport::ConsoleTest {
protected:
    OwnerCrmScreen* crm() { return shown<OwnerCrmScreen>(QStringLiteral("ownerCrmScreen")); }
    // Needs startApp() first. The screen has to exist and have finished loading before the quiet
    // wait, so a test that goes on from here finds the first load's replies already applied.
    bool opened() {
        if (!signInTo(QStringLiteral("demo.owner"), QStringLiteral("/owner"))) return false;
        router()->go(QStringLiteral("/owner/crm"));
        return testsupport::waitUntilAdvancing(clock, [&] { return crm() && !crm()->loading(); }) && testsupport::waitUntilQuiet();
    }
    // A widget that is not there gives false instead of a crash, so
    // ASSERT_TRUE(tap(shown<...>(...))) also checks that the target is on screen.
    bool tap(QWidget* w) {
        if (!w) return false;
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        return testsupport::waitUntilQuiet();
    }
    PaymentsDueBanner* banner() { return shown<PaymentsDueBanner>(QStringLiteral("paymentsDueBanner")); }
    // With no banner the list is empty, so a size check fails cleanly instead of following a null
    // pointer.
    QStringList bannerTexts() {
        QStringList out;
        if (PaymentsDueBanner* b = banner())
            for (QLabel* l : b->findChildren<QLabel*>(QStringLiteral("paymentsDueText"))) out << l->text();
        return out;
    }
    // The bucket is not worked out from the days, so the caller has to keep the two in step:
    // "overdue" with a negative number, "today" with 0, "upcoming" with a positive one.
    static QJsonObject due(const QString& id, const QString& bucket, int days) {
        QJsonObject o;
        o.insert(QStringLiteral("client_id"), id);
        o.insert(QStringLiteral("client_name"), QString(QStringLiteral("Cliente ") + id));
        o.insert(QStringLiteral("plan_name"), QStringLiteral("Gold"));
        o.insert(QStringLiteral("plan_price"), 49.9);
        o.insert(QStringLiteral("bucket"), bucket);
        // The end is set at noon local time so that the change to UTC stays on the same calendar
        // day for zones up to eleven hours from UTC. An end at midnight would fall on the day
        // before in Italy, and "da 3g" could read one day off.
        const QDateTime end(core::currentDate().addDays(days), QTime(12, 0));
        o.insert(QStringLiteral("current_period_end"), end.toUTC().toString(Qt::ISODate));
        return o;
    }
    static Reply renewals(const QList<QJsonObject>& rows) {
        QJsonArray list;
        for (const QJsonObject& r : rows) list.append(r);
        return Reply::json(QJsonObject{{"renewals", list}});
    }
    // The count is taken when this is called and one more request is waited for, so call it
    // straight after forcedLoad(). A request the backend had already recorded by then would not be
    // noticed and the wait would run out.
    bool reloaded() {
        const int before = backend.count(kGet, kBundle);
        return testsupport::waitUntilAdvancing(clock, [&] { return backend.count(kGet, kBundle) > before; }) &&
               testsupport::waitUntilQuiet();
    }
};

TEST_F(CrmPaymentsDueTest, RowsByPaymentModeTheRestCountedAndHiddenUntilTheGymChanges) {
    // Eight rows in all: "a" and late0 to late4 are overdue, 3 and then 1 to 5 days late, beside
    // one due today and one upcoming. A card gym therefore keeps 1 + 5 = 6.
    QList<QJsonObject> rows{due("a", "overdue", -3), due("b", "today", 0), due("c", "upcoming", 3)};
    for (int i = 0; i < 5; ++i) rows.append(due(QStringLiteral("late%1").arg(i), "overdue", -1 - i));
    backend.script(kGet, kDue, renewals(rows));
    startApp();
    ASSERT_TRUE(opened());
    bool tenDays = false;
    // Each renewals request overwrites the flag, so the last one recorded decides; with no such
    // request it stays false.
    for (const fake::RecordedRequest& r : backend.requests())
        if (r.path == kDue) tenDays = r.queryValue(QStringLiteral("horizon_days")) == QStringLiteral("10");
    EXPECT_TRUE(tenDays) << "the banner asks over 10 days";
    // Milano takes card payments: the six overdue rows only, four shown.
    ASSERT_TRUE(testsupport::waitUntil([&] { return banner() != nullptr; }));
    EXPECT_EQ(banner()->shown().size(), 6);
    EXPECT_EQ(labelText(QStringLiteral("paymentsDueCount")), QStringLiteral("6"));
    const QStringList texts = bannerTexts();
    ASSERT_EQ(texts.size(), 4);
    // The first line belongs to "a", the first row of the reply, though late4 is later at 5 days
    // and late0 is less late at 1.
    EXPECT_EQ(texts.first(), QString::fromUtf8("Pagamento scaduto da 3g · Gold · 49,90 €"));
    // Six rows kept less the four shown leaves 2 for the closing line.
    EXPECT_EQ(labelText(QStringLiteral("paymentsDueMore")), QString::fromUtf8("e altri 2 clienti…"));
    EXPECT_TRUE(banner()->property("overdue").toBool()) << "an overdue row turns the banner red";
    keepShot(QStringLiteral("owner-crm-payments-due-1440x900.png"));
    app->resize(900, 700);
    // The banner is looked up again at each poll because the resize may replace it; a pointer kept
    // from before could be dangling.
    ASSERT_TRUE(testsupport::waitUntil([&] { return banner() && banner()->width() < 900; }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_EQ(bannerTexts().size(), 4) << "the same rows when narrow";
    keepShot(QStringLiteral("owner-crm-payments-due-900x700.png"));
    app->resize(1440, 900);
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<QWidget>(QStringLiteral("paymentsDueHide")) != nullptr; }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());

    // "Nascondi" lasts through reloads.
    ASSERT_TRUE(tap(shown<QWidget>(QStringLiteral("paymentsDueHide"))));
    EXPECT_FALSE(banner());
    crm()->forcedLoad();
    ASSERT_TRUE(reloaded());
    EXPECT_FALSE(banner()) << "still hidden after a reload";

    // Torino takes payments by hand: the banner is back, every row due.
    backend.clearScripts();
    // The new reply has to be in place before the gym changes, since the change itself sets off
    // the load that reads it.
    backend.script(kGet, kDue, renewals({due("b", "today", 0), due("c", "upcoming", 3)}));
    session->container().notifier(activeGymIdProvider).set(QStringLiteral("g2"));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
        return banner() && banner()->shown().size() == 2 && !crm()->loading();
    }));
    EXPECT_EQ(bannerTexts(), (QStringList{QString::fromUtf8("Pagamento in scadenza oggi · Gold · 49,90 €"),
                                          QString::fromUtf8("Pagamento in scadenza tra 3g · Gold · 49,90 €")}));
    EXPECT_FALSE(banner()->property("overdue").toBool()) << "nothing overdue: yellow";
    keepShot(QStringLiteral("owner-crm-payments-due-manual-1440x900.png"));
}

TEST_F(CrmPaymentsDueTest, OnlyTheNewestReplyAppliesAndAFailedLoadKeepsTheRows) {
    backend.script(kGet, kDue, renewals({due("a", "overdue", -2)}), 1);
    startApp();
    ASSERT_TRUE(opened());
    ASSERT_TRUE(testsupport::waitUntil([&] { return banner() && banner()->shown().size() == 1; }))
        << "renewals due read " << backend.count(kGet, kDue) << " times, the bundle " << backend.count(kGet, kBundle)
        << " times; rows shown: " << (banner() ? int(banner()->shown().size()) : -1);
    // Two reloads whose replies come back in reverse order.
    backend.setAnswersHeld(true, kDue);
    // The three replies of this test hold 1, 3 and 2 rows, so the size alone tells which of them
    // was applied.
    backend.script(kGet, kDue, renewals({due("x", "overdue", -1), due("y", "overdue", -4), due("z", "overdue", -5)}), 1);
    crm()->forcedLoad();
    // The first request must be held at the backend before the next reply is scripted; otherwise
    // it could pick up the rows meant for the second load.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return backend.heldCount(kDue) == 1; }));
    backend.script(kGet, kDue, renewals({due("n", "overdue", -6), due("m", "overdue", -7)}), 1);
    crm()->forcedLoad();
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return backend.heldCount(kDue) == 2; }));
    backend.setAnswersHeld(false, kDue);
    backend.releaseHeld(kDue);
    // Loading may end while an older reply is still on its way, so the held count has to reach 0
    // too. Only then would a stale reply of three rows have had its chance to overwrite the newer
    // two.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return !crm()->loading() && backend.heldCount(kDue) == 0; }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    ASSERT_EQ(crm()->paymentsDue().size(), 2) << "the later load's renewals";
    // A failed load keeps them.
    backend.script(kGet, kDue, Reply::detail(500, QStringLiteral("giù")), 1);
    crm()->forcedLoad();
    ASSERT_TRUE(reloaded());
    EXPECT_EQ(crm()->paymentsDue().size(), 2);
    EXPECT_TRUE(banner());
}

TEST_F(CrmPaymentsDueTest, ARowOpensTheRecordAndGestisciAndTheHeaderOpenTheRenewalsEachFollowedByAReload) {
    startApp();
    ASSERT_TRUE(opened());
    ASSERT_TRUE(testsupport::waitUntil([&] { return banner() != nullptr; })) << "the demo gym has overdue renewals";
    // Read before the tap, while the banner still shows the rows the tap is aimed at. The first
    // entry of shown() and the first row widget stand for the same client.
    const QString clientId = banner()->shown().first().value("client_id").toString();
    int before = backend.count(kGet, kBundle);
    ASSERT_TRUE(tap(banner()->findChildren<QWidget*>(QStringLiteral("paymentsDueRow")).first()));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return shown<QWidget>(QStringLiteral("clientFullDetailsSheet")) != nullptr; }));
    bool asked = false;
    for (const fake::RecordedRequest& r : backend.requests()) asked = asked || r.path.contains(clientId);
    EXPECT_TRUE(asked) << "the record of the row's client";
    ASSERT_TRUE(closeTopModalEntryForTest());
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return backend.count(kGet, kBundle) > before; }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());

    // The banner's button and the header's open the same list, so both go through the same steps.
    // The counts are read afresh on each round because the round before has added requests.
    for (const char* button : {"paymentsDueManage", "crmRenewals"}) {
        before = backend.count(kGet, kBundle);
        const int dueBefore = backend.count(kGet, kDue);
        ASSERT_TRUE(tap(shown<QWidget>(QString::fromLatin1(button)))) << button;
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return shown<QWidget>(QStringLiteral("renewalsDueBody")) != nullptr; }))
            << button;
        ASSERT_TRUE(testsupport::waitUntilQuiet());
        EXPECT_EQ(backend.count(kGet, kBundle), before) << "nothing reloads while the list is open";
        ASSERT_TRUE(closeTopModalEntryForTest());
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return backend.count(kGet, kBundle) > before; })) << button;
        ASSERT_TRUE(testsupport::waitUntilQuiet());
        // More than dueBefore + 1 means at least two further reads: from 3 the count has to reach
        // 5, one for the list when it opens and one for the banner after it closes.
        EXPECT_GT(backend.count(kGet, kDue), dueBefore + 1) << "the list's own load and the banner's reload";
    }
}

}  // namespace owner_crm_payments_due_test
