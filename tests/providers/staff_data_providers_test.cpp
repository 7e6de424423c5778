/*
 * Runs the desk's data providers against a fake gym server and checks what they request, what they
 * show and what makes them load again. A test signs in a demo account, watches providers until
 * they settle and compares their values with the requests the server recorded. Clearing that
 * record right before an action makes the later counts belong to that action. The clock is set by
 * the tests, which fixes the dates the shift window is built from. The window function is also
 * tested alone, with no program run behind it.
 */
#include "providers/staff_data_providers.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QTimeZone>

#include "providers/account_reset.h"
#include "providers/refresh_providers.h"
#include "providers/session_providers.h"
#include "services/api_client.h"
#include "services/persistent_cache.h"
#include "support/fake_gym.h"
#include "support/provider_run_test.h"

namespace staff_data_providers_test {

using testsupport::run;
using testsupport::waitUntil;

const QString kGet = QStringLiteral("GET");
const QString kCheckins = QStringLiteral("/api/staff/checkins/today");
const QString kMembers = QStringLiteral("/api/staff/members");
const QString kShifts = QStringLiteral("/api/staff/my-shifts");

class StaffDataProvidersTest : public testsupport::ProviderRunTest {
protected:
    // Registering again adds no duplicates, as the count of 7 in the refresh test shows, so this
    // works whether or not the registry was emptied.
    void SetUp() override {
        ProviderRunTest::SetUp();
        // Another test program's fixture may have emptied the refresh registry.
        registerStaffDataProviders();
    }

    // The shared pointer read here is a temporary, so the reference does not keep the client
    // alive. Ask for it again after a program restart instead of holding on to it.
    ApiClient& api() { return *c().read(apiClientProvider); }

    // Keeps the order of the list; a member without a name gives an empty string.
    static QStringList namesOf(const QList<QJsonObject>& members) {
        QStringList names;
        for (const QJsonObject& m : members) names << m.value("name").toString();
        return names;
    }
};

// --- roles ----------------------------------------------------------------------

TEST_F(StaffDataProvidersTest, AnOwnerNeverFetchesTheStaffOnlyLists) {
    ASSERT_TRUE(harness->signIn(QStringLiteral("demo.owner")));
    const auto checkins = watchSettled(staffCheckinsProvider);
    const auto appointments = watchSettled(staffAppointmentsProvider);
    const auto trainers = watchSettled(staffTrainersProvider);
    // Pairs each path with the error its provider settled on, so one loop checks both the message
    // and that no request was sent.
    for (const auto& [key, error] :
         {std::pair{kCheckins, checkins.errorText()},
          std::pair{QStringLiteral("/api/staff/appointments/today"), appointments.errorText()},
          std::pair{QStringLiteral("/api/staff/trainers"), trainers.errorText()}}) {
        EXPECT_EQ(error, QStringLiteral("swrFetch \"%1\" blocked: role not in {staff}").arg(key));
        EXPECT_EQ(backend.count(kGet, key), 0) << key.toStdString();
    }

    // A stored copy of the key is shown instead, still without a request.
    run(c().read(persistentCacheProvider)->write(kCheckins, QJsonObject{{"count", 3}, {"recent", QJsonArray()}}));
    // The provider has already settled on the error, so it must build again to find the copy just
    // written.
    c().invalidate(staffCheckinsProvider);
    ASSERT_TRUE(waitUntil([&] { return c().read(staffCheckinsProvider).isSettled(); }));
    const auto stored = c().read(staffCheckinsProvider);
    ASSERT_FALSE(stored.hasError());
    EXPECT_EQ(stored.value().value("count").toInt(), 3);
    EXPECT_EQ(backend.count(kGet, kCheckins), 0);

    // The lists the owner shares with the desk come as they come to staff.
    const auto members = watchSettled(staffMembersProvider);
    // Proves that the block is decided list by list and not by the account as a whole.
    ASSERT_TRUE(members.hasValue()) << members.errorText().toStdString();
    EXPECT_GE(members.value().size(), 20);
    EXPECT_EQ(backend.count(kGet, kMembers), 1);
}

TEST_F(StaffDataProvidersTest, TheDemoDeskOpensOnTodaysCheckinsAndExpiringCertificates) {
    ASSERT_TRUE(harness->signIn(QStringLiteral("demo.staff")));
    const auto checkins = watchSettled(staffCheckinsProvider);
    ASSERT_TRUE(checkins.hasValue()) << checkins.errorText().toStdString();
    const QJsonArray recent = checkins.value().value("recent").toArray();
    EXPECT_EQ(checkins.value().value("count").toInt(), recent.size());
    for (const QJsonValue& item : recent) {
        EXPECT_FALSE(item.toObject().value("member_name").toString().isEmpty());
        // Five characters fit a time such as 09:30, without seconds.
        EXPECT_EQ(item.toObject().value("time").toString().size(), 5);
    }

    const auto documents = watchSettled(staffMembersDocumentsProvider);
    ASSERT_TRUE(documents.hasValue());
    // The two counters are independent: a certificate that is expiring and also awaits approval
    // raises both.
    int expiring = 0, pending = 0;
    for (const QJsonObject& m : documents.value()) {
        // A member without a certificate gives an empty object, which matches neither status.
        const QJsonObject cert = m.value("medical_certificate").toObject();
        if (cert.value("status") == QJsonValue("expiring")) ++expiring;
        if (cert.value("approval_status") == QJsonValue("pending")) ++pending;
    }
    EXPECT_GE(expiring, 3);
    EXPECT_GE(pending, 1);
    EXPECT_FALSE(watchSettled(staffPendingTransfersProvider).value().isEmpty());
    EXPECT_FALSE(watchSettled(staffAppointmentsProvider).value().isEmpty());
}

// --- the worker's own week -----------------------------------------------------------

TEST_F(StaffDataProvidersTest, ShiftsBuiltOnTenMarchCoverTheWeekToSixteenMarch) {
    ASSERT_TRUE(harness->signIn(QStringLiteral("demo.staff")));
    const QDateTime tenMarch(QDate(2026, 3, 10), QTime(11, 0));
    // Jumps by the difference to the current time, so the clock lands on 10 March at 11:00
    // wherever it stood. This comes before the provider is first watched, so its first build
    // already uses that date.
    clock.jumpWallClock(tenMarch.toMSecsSinceEpoch() - clock.nowMs());
    const auto shifts = watchSettled(myUpcomingShiftsProvider);
    ASSERT_TRUE(shifts.hasValue()) << shifts.errorText().toStdString();
    const QList<fake::RecordedRequest> sent = backend.requests(kGet, kShifts);
    ASSERT_EQ(sent.size(), 1);
    // Both ends belong to the window: the 10th plus six days is the 16th, seven days in all.
    EXPECT_EQ(sent.first().query, (QList<QPair<QString, QString>>{{"from", "2026-03-10"}, {"to", "2026-03-16"}}));
    EXPECT_EQ(shifts.value().value("shifts").toArray().first().toObject().value("date"), QJsonValue("2026-03-10"));

    // A rebuild on another day moves the window with the calendar.
    clock.jumpWallClock(24 * 3600 * 1000);
    c().invalidate(myUpcomingShiftsProvider);
    // The record was not cleared, so the second request is the one from the rebuild: 11 March plus
    // six days gives the 17th.
    ASSERT_TRUE(backend.waitForRequests(kGet, kShifts, 2));
    EXPECT_EQ(backend.requests(kGet, kShifts).last().queryValue("to"), QStringLiteral("2026-03-17"));
}

// Calls the window function directly with times in a fixed zone, so the machine's own zone plays
// no part. From midnight on 22 October, 144 hours end at 23:00 on the 27th because one day has 25
// hours, while six calendar days end on the 28th. The spring case also crosses into April: 26
// March plus six days is 1 April.
TEST(StaffShiftWindow, CountsCalendarDaysAcrossDaylightSavingChanges) {
    const QTimeZone rome("Europe/Rome");
    // Fails here if the system has no data for this zone, before any date is compared.
    ASSERT_TRUE(rome.isValid());
    struct Case {
        const char* name;
        QDateTime now;
        QString from, to;
    };
    const std::vector<Case> cases{
        // Summer time ends on 25 October: six times 24 hours from midnight would end on the 27th.
        {"autumn change", QDateTime(QDate(2026, 10, 22), QTime(0, 0), rome), "2026-10-22", "2026-10-28"},
        {"autumn change, late evening", QDateTime(QDate(2026, 10, 24), QTime(23, 30), rome), "2026-10-24", "2026-10-30"},
        {"spring change", QDateTime(QDate(2026, 3, 26), QTime(9, 0), rome), "2026-03-26", "2026-04-01"},
        {"an ordinary week", QDateTime(QDate(2026, 3, 10), QTime(18, 0), rome), "2026-03-10", "2026-03-16"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ShiftWindow window = myShiftsWindow(c.now);
        EXPECT_EQ(window.from, c.from);
        EXPECT_EQ(window.to, c.to);
    }
}

// --- gym switch, refresh and reset -------------------------------------------------------

TEST_F(StaffDataProvidersTest, AGymSwitchReloadsEveryDeskListForTheNewGym) {
    ASSERT_TRUE(harness->signIn(QStringLiteral("demo.owner")));
    // Chosen before the first watch, so every list below is loaded for g1 first.
    api().setActiveGymId(QStringLiteral("g1"));
    const QStringList milano = namesOf(watchSettled(staffMembersProvider).value());
    // The name must be present now, or its absence after the switch would prove nothing.
    ASSERT_TRUE(milano.contains(QStringLiteral("Giulia Rossi")));
    // Those the account reset leaves alone are reloaded too.
    const QStringList paths{kMembers, QStringLiteral("/api/staff/members/documents"),
                            QStringLiteral("/api/staff/members/tesseramento"),
                            QStringLiteral("/api/staff/subscription-buckets"), QStringLiteral("/api/staff/gym-invites"),
                            QStringLiteral("/api/staff/gym-info")};
    // These are watched and not just read once, because the switch has to reload them without
    // anyone asking again.
    watchSettled(staffMembersDocumentsProvider);
    watchSettled(staffMembersTesseramentoProvider);
    watchSettled(staffSubscriptionBucketsProvider);
    watchSettled(staffOutgoingInvitesProvider);
    ASSERT_EQ(watchSettled(staffGymInfoProvider).value().value("id"), QJsonValue("g1"));

    // Drops the requests made for g1, so the waits below can be met only by those sent after the
    // switch.
    backend.clearRequests();
    api().setActiveGymId(QStringLiteral("g2"));
    for (const QString& path : paths) {
        ASSERT_TRUE(backend.waitForRequests(kGet, path, 1)) << path.toStdString();
        EXPECT_EQ(backend.requests(kGet, path).last().header("x-gym-id"), QByteArray("g2")) << path.toStdString();
    }
    ASSERT_TRUE(waitUntil([&] {
        const auto members = c().read(staffMembersProvider);
        // Both conditions are needed: the old list may still be readable for a while after the
        // switch.
        return members.isSettled() && !namesOf(members.value()).contains(QStringLiteral("Giulia Rossi"));
    }));
    EXPECT_TRUE(namesOf(c().read(staffMembersProvider).value()).contains(QStringLiteral("Stefano Longo")));
    ASSERT_TRUE(waitUntil([&] { return c().read(staffGymInfoProvider).isSettled(); }));
    EXPECT_EQ(c().read(staffGymInfoProvider).value().value("id"), QJsonValue("g2"));

    // Setting the same gym again reloads nothing.
    settleWatched();
    backend.clearRequests();
    api().setActiveGymId(QStringLiteral("g2"));
    // Runs any rebuild that is pending, so a count of zero means none was scheduled and not that
    // it has yet to run.
    c().flush();
    EXPECT_EQ(backend.count(kGet, kMembers), 0);
}

TEST_F(StaffDataProvidersTest, ManualRefreshAndAccountResetReloadTheirLists) {
    const auto& registry = RoleRefreshRegistry::instance();
    EXPECT_EQ(registry.names(RoleRefreshRegistry::Reason::manualRefresh, QStringLiteral("staff")),
              (QStringList{"staffGymInfoProvider", "staffMembersProvider", "staffCheckinsProvider",
                           "staffAppointmentsProvider", "staffTrainersProvider", "staffSubscriptionPlansProvider",
                           "staffPendingTransfersProvider"}));
    registerStaffDataProviders();
    // Still seven after the second registration, so entries are not added twice.
    EXPECT_EQ(registry.names(RoleRefreshRegistry::Reason::manualRefresh, QStringLiteral("staff")).size(), 7);

    ASSERT_TRUE(harness->signIn(QStringLiteral("demo.staff")));
    // Two of these four belong to the manual refresh list and two do not, which lets the next
    // checks tell a chosen reload from a general one.
    watchSettled(staffCheckinsProvider);
    watchSettled(staffPendingTransfersProvider);
    watchSettled(staffMembersDocumentsProvider);
    watchSettled(myUpcomingShiftsProvider);

    backend.clearRequests();
    registry.invalidate(RoleRefreshRegistry::Reason::manualRefresh, QStringLiteral("staff"), c());
    EXPECT_TRUE(backend.waitForRequests(kGet, kCheckins, 1));
    EXPECT_TRUE(backend.waitForRequests(kGet, QStringLiteral("/api/staff/pending-transfers"), 1));
    // The absent requests are checked after a flush, when a rebuild that was wrongly scheduled
    // would have run.
    c().flush();
    EXPECT_EQ(backend.count(kGet, QStringLiteral("/api/staff/members/documents")), 0);
    EXPECT_EQ(backend.count(kGet, kShifts), 0);

    settleWatched();
    backend.clearRequests();
    // The reset reaches further than the manual refresh: it also reloads the shifts.
    c().read(accountResetProvider)->invalidateProviders(c());
    EXPECT_TRUE(backend.waitForRequests(kGet, kCheckins, 1));
    EXPECT_TRUE(backend.waitForRequests(kGet, kShifts, 1));
    c().flush();
    // Left to swrFetch's own rule for another user signing in.
    EXPECT_EQ(backend.count(kGet, QStringLiteral("/api/staff/members/documents")), 0);
}

TEST_F(StaffDataProvidersTest, AFailedFetchFallsBackToTheStoredCopy) {
    ASSERT_TRUE(harness->signIn(QStringLiteral("demo.staff")));
    // This first fetch supplies the number to compare with and also leaves the stored copy that
    // the next run falls back on.
    const int count = watchSettled(staffCheckinsProvider).value().value("count").toInt();
    // Scripted before the restart, so the new run meets a failing server from its first request.
    backend.script(kGet, kCheckins, fake::Reply::detail(503, QStringLiteral("down")));
    restartProgram();
    const auto again = watchSettled(staffCheckinsProvider);
    // The restarted run answers from the stored copy first and asks the network after this delay,
    // so the failing request goes out once the clock has moved.
    clock.advance(kSwrWarmRefreshMs);
    ASSERT_TRUE(backend.waitForRequests(kGet, kCheckins, 1));
    ASSERT_TRUE(waitUntil([&] { return c().read(staffCheckinsProvider).isSettled(); }));
    EXPECT_FALSE(c().read(staffCheckinsProvider).hasError());
    EXPECT_EQ(c().read(staffCheckinsProvider).value().value("count").toInt(), count);
    // This value was taken before the failed refresh and the one above after it; both must show
    // the stored count.
    EXPECT_EQ(again.value().value("count").toInt(), count);

    // No stored copy: the error stays.
    backend.script(kGet, QStringLiteral("/api/staff/subscription-buckets"), fake::Reply::detail(503, QStringLiteral("down")));
    // This list was not loaded earlier in the test, so there is nothing stored to replace the
    // error.
    EXPECT_TRUE(watchSettled(staffSubscriptionBucketsProvider).hasError());
}

}  // namespace staff_data_providers_test
