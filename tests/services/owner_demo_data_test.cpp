// The demo owner's gyms on the fake backend, read through the owner service:
// a believable, self-consistent gym for scripts/run and the owner screens.
#include "services/owner_service_fixture.h"

#include "core/json.h"
#include "core/wall_clock.h"
#include "models/date_range.h"
#include "services/trainer_service.h"
#include "support/fake_owner_model.h"
#include "utils/money.h"

#include <QJsonArray>
#include <QSet>

using ownersvc::OwnerServiceTest;
using testsupport::run;

namespace owner_demo_test {

// Reads the demo owner's gyms through the services and checks that the figures agree with one
// another, mostly by comparing a bundle with its own parts or with a narrower endpoint. Service
// calls share the fixture's REST client, so changing its active gym or its stored token changes
// what later calls answer, and the order of steps matters. Money is turned from euros into whole
// cents before it is added or compared, which keeps equality exact; an amount without a cents
// value becomes -1. The last test builds the demo model directly, at fixed times.
qint64 cents(const QJsonValue& euros) { return money::centsFromEuros(euros.toDouble()).value_or(-1); }

// Adds up each value in the object, whatever its key. A value that is not a whole number counts as
// 0.
int sumOf(const QJsonObject& counts) {
    int n = 0;
    for (const QJsonValue& v : counts) n += v.toInt();
    return n;
}

}  // namespace owner_demo_test

namespace odt = owner_demo_test;

TEST_F(OwnerServiceTest, DemoGymHasAboutThreeHundredMembersInItsPipelines) {
    const QJsonObject crm = run(role->getCrmBundle());
    const QJsonObject pipeline = crm.value("pipeline").toObject();
    // The sum covers every status in the pipeline, not just the six looped over below, and a band
    // leaves the demo data room to vary.
    EXPECT_GE(odt::sumOf(pipeline), 290);
    EXPECT_LE(odt::sumOf(pipeline), 310);
    for (const char* name : {"new", "active", "at_risk", "churning", "guest", "day"}) {
        const QString status = QString::fromLatin1(name);
        SCOPED_TRACE(name);
        const QJsonArray rows = crm.value("pipeline_clients").toObject().value(status).toArray();
        // Without this an empty list with a count of 0 would satisfy the checks below.
        EXPECT_GT(rows.size(), 0);
        // The count and the rows come from different parts of the bundle; equality shows that the
        // list is not cut short.
        EXPECT_EQ(rows.size(), pipeline.value(status).toInt());
        for (const QJsonValue& row : rows) {
            EXPECT_EQ(row.toObject().value("pipeline_status").toString(), status);
            EXPECT_TRUE(row.toObject().value("name").toString().contains(QLatin1Char(' ')));
        }
        // The list endpoint answers the same rows as the bundle.
        EXPECT_EQ(run(role->getPipelineClients(status)).size(), rows.size());
    }
    EXPECT_GT(pipeline.value("active").toInt(), pipeline.value("churning").toInt());
    const QJsonObject subscriptions = crm.value("subscription_pipeline").toObject();
    for (const char* name : {"annual", "semester", "trimester", "expiring", "expired"}) {
        const QString bucket = QString::fromLatin1(name);
        SCOPED_TRACE(name);
        EXPECT_GT(subscriptions.value(bucket).toInt(), 0);
        // The bucket's size is told three times, as a count, as rows in the bundle and by the list
        // endpoint, and all three must agree.
        EXPECT_EQ(crm.value("subscription_buckets").toObject().value(bucket).toArray().size(), subscriptions.value(bucket).toInt());
        EXPECT_EQ(run(role->getSubscriptionPipelineClients(bucket)).size(), subscriptions.value(bucket).toInt());
    }
    // Attention is the expiring and expired buckets together, so a subscription has to be in one
    // of them and not in both for the sizes to add up.
    EXPECT_EQ(crm.value("subscription_attention").toArray().size(),
              subscriptions.value("expiring").toInt() + subscriptions.value("expired").toInt());
    const double engagement = crm.value("analytics").toObject().value("engagement_rate").toDouble();
    // The rate is a percentage from 0 to 100, not a fraction.
    EXPECT_GT(engagement, 30);
    EXPECT_LT(engagement, 95);
    // A month of visits: thousands of check-ins.
    EXPECT_GT(crm.value("analytics").toObject().value("checkins_30d").toInt(), 1500);

    // The demo client is one of the members.
    bool demoClient = false;
    // Only the active rows are searched, so this also requires the demo client to have the active
    // status.
    for (const QJsonValue& row : crm.value("pipeline_clients").toObject().value("active").toArray())
        demoClient |= row.toObject().value("id").toString() == backend.gym().account("demo.client")->userId;
    EXPECT_TRUE(demoClient);
}

TEST_F(OwnerServiceTest, DemoDashboardAddsUpInCents) {
    const QJsonObject bundle = run(role->getDashboardBundle());
    const QJsonObject data = bundle.value("owner_data").toObject();
    // Seven sources make up the month. Each is rounded to cents before the sum, because sums of
    // euro doubles can miss by a tiny fraction, as 0.1 + 0.2 does against 0.3.
    const qint64 parts = odt::cents(data.value("subscription_revenue")) + odt::cents(data.value("appointment_revenue_online")) +
                         odt::cents(data.value("appointment_revenue_cash")) +
                         odt::cents(data.value("nutrition_appointment_revenue_online")) +
                         odt::cents(data.value("nutrition_appointment_revenue_cash")) +
                         odt::cents(data.value("pt_pack_revenue_cash")) + odt::cents(data.value("other_revenue_cash"));
    EXPECT_EQ(odt::cents(data.value("monthly_revenue")), parts);
    // Subscription revenue is split twice, here by way of payment and below by plan, and both
    // splits must give the same total.
    EXPECT_EQ(odt::cents(data.value("subscription_revenue")),
              odt::cents(data.value("subscription_revenue_stripe")) + odt::cents(data.value("subscription_revenue_cash_estimated")));
    qint64 byPlan = 0;
    for (const QJsonValue& p : data.value("revenue_by_plan").toArray()) byPlan += odt::cents(p.toObject().value("revenue"));
    EXPECT_EQ(byPlan, odt::cents(data.value("subscription_revenue")));

    int active = 0;
    // Plans count subscriptions while the owner data counts members, so demo data that gives a
    // member a second active subscription without adjusting the other figure breaks the equality
    // below.
    for (const QJsonValue& p : bundle.value("plans").toArray()) active += p.toObject().value("active_subscriptions").toInt();
    EXPECT_EQ(active, data.value("active_members").toInt());
    EXPECT_GT(active, 200);

    const QJsonArray history = bundle.value("revenue_history").toArray();
    // Stops the test on a wrong size, since the next lines read fixed positions. Months run from
    // oldest to newest: index 11 is the current month and index 10 the one before it.
    ASSERT_EQ(history.size(), 12);
    EXPECT_EQ(odt::cents(history.last().toObject().value("total")), odt::cents(data.value("monthly_revenue")));
    EXPECT_GT(odt::cents(history.at(10).toObject().value("total")), 1000000);  // last month: over 10.000 €
    for (const QJsonValue& v : history) {
        // Every month's parts never exceed its total (packs and other takings are the rest).
        const QJsonObject m = v.toObject();
        SCOPED_TRACE(m.value("year_month").toString().toStdString());
        const qint64 parts = odt::cents(m.value("subscriptions_stripe")) + odt::cents(m.value("subscriptions_cash_estimated")) +
                             odt::cents(m.value("appointments")) + odt::cents(m.value("nutrition"));
        EXPECT_LE(parts, odt::cents(m.value("total")));
        // Each row carries its month under two keys, which must hold the same value.
        EXPECT_EQ(m.value("year_month").toString(), m.value("month").toString());
    }

    EXPECT_GE(bundle.value("offers").toArray().size(), 3);
    EXPECT_GE(bundle.value("templates").toArray().size(), 3);
    EXPECT_GE(bundle.value("trainers").toArray().size(), 6);
    EXPECT_GE(bundle.value("pending_trainers").toArray().size(), 1);
    EXPECT_GE(bundle.value("activity_feed").toArray().size(), 10);
    const QJsonObject onboarding = bundle.value("onboarding").toObject();
    // The total is sent apart from the steps, so a step added to the demo data has to raise both.
    EXPECT_EQ(onboarding.value("steps").toArray().size(), onboarding.value("total").toInt());
    for (const QJsonValue& c : bundle.value("commissions").toArray()) {
        const QJsonObject row = c.toObject();
        // Commission is rounded half up in whole cents: 130 cents at 15 percent is 1950, plus 50
        // is 2000, divided by 100 is 20 cents for an exact 19.5. The rate has to be a whole
        // percent, as toInt would read 12.5 as 0.
        EXPECT_EQ(odt::cents(row.value("commission_due")),
                  (odt::cents(row.value("revenue")) * row.value("commission_rate").toInt() + 50) / 100);
    }
}

TEST_F(OwnerServiceTest, DemoFacilitiesSettingsShiftsAndReceipts) {
    const QJsonObject facilities = run(role->getFacilitiesBundle());
    const QJsonArray records = facilities.value("facilities").toArray();
    EXPECT_GE(records.size(), 5);
    const QJsonObject occupancy = facilities.value("overview").toObject().value("facility_occupancy").toObject();
    for (const QJsonValue& f : records) {
        EXPECT_FALSE(f.toObject().value("activity_type_name").toString().isEmpty());
        // Occupancy is an object keyed by facility id, so a facility without an entry is caught
        // here.
        EXPECT_TRUE(occupancy.contains(f.toObject().value("id").toString()));
    }
    EXPECT_GE(facilities.value("courses").toArray().size(), 5);
    // The flat list and the activity types below have their own endpoints, which must answer as
    // many entries as the bundle.
    EXPECT_EQ(run(role->getFacilitiesFlat()).size(), records.size());
    EXPECT_EQ(run(role->getActivityTypes()).size(), facilities.value("activity_types").toArray().size());

    const QJsonObject settings = run(role->getSettingsBundle());
    EXPECT_FALSE(settings.value("settings").toObject().value("device_api_key").toString().isEmpty());
    EXPECT_EQ(settings.value("gym_code").toString(), QStringLiteral("G1"));
    EXPECT_EQ(run(role->getGymCode()), QStringLiteral("G1"));
    // One entry for each day of the week.
    EXPECT_EQ(settings.value("settings").toObject().value("opening_hours").toArray().size(), 7);

    // This week's shifts belong to the team.
    const QDate monday = core::currentDate().addDays(1 - core::currentDate().dayOfWeek());
    const QJsonObject shifts = run(role->getShiftsBundle(wireDate(monday), wireDate(monday.addDays(6))));
    QSet<QString> team;
    for (const QJsonValue& t : shifts.value("team").toArray()) team.insert(t.toObject().value("id").toString());
    // The lower bound also keeps the loop below from passing on an empty list.
    EXPECT_GE(shifts.value("shifts").toArray().size(), 20);
    for (const QJsonValue& s : shifts.value("shifts").toArray()) EXPECT_TRUE(team.contains(s.toObject().value("user_id").toString()));
    EXPECT_EQ(run(role->getShiftRequests()).value("requests").toArray().size(), 2);

    const QList<QJsonObject> receipts = run(role->getReceipts());
    // first() needs an element, so the test must stop here when there are no receipts.
    ASSERT_FALSE(receipts.isEmpty());
    const http::BytesReply pdf = run(role->getReceiptPdfBytes(receipts.first().value("payment_id").toString()));
    // A PDF begins with this marker and ends with the one below; trimming drops a line break after
    // the end marker.
    EXPECT_TRUE(pdf.bytes.startsWith("%PDF-"));
    EXPECT_TRUE(pdf.bytes.trimmed().endsWith("%%EOF"));
    EXPECT_EQ(pdf.mimeType(), QStringLiteral("application/pdf"));
    const QJsonArray renewals = run(role->getRenewalsDue()).value("renewals").toArray();
    EXPECT_FALSE(renewals.isEmpty());
}

TEST_F(OwnerServiceTest, DemoOwnersSecondGymIsAnotherSmallerGymAndOtherRolesAreRefused) {
    const QJsonObject milano = run(role->getCrmBundle());
    // The switch applies to requests made after it, so the Milano bundle has to be read first. The
    // same call on the same service then answers for g2.
    api->setActiveGymId(QStringLiteral("g2"));
    const QJsonObject torino = run(role->getCrmBundle());
    const int members = odt::sumOf(torino.value("pipeline").toObject());
    EXPECT_GE(members, 120);
    EXPECT_LE(members, 160);
    // Two missing values would compare equal and fail here, so the key must be present in at least
    // one of the gyms.
    EXPECT_NE(torino.value("at_risk"), milano.value("at_risk"));
    EXPECT_EQ(run(role->getGymCode()), QStringLiteral("G2"));

    // Replaces the owner's token with a staff token for the requests that follow, which is why
    // this step comes after the owner's reads.
    testsupport::run(storage->saveToken(backend.gym().issueToken(QStringLiteral("demo.staff"))));
    const auto refused = clientsvc::failureOf<http::HttpError>([&] { run(role->getDashboardBundle()); });
    // failureOf yields something to read only when the call threw an HttpError, so this has to
    // hold before the status code is taken from it.
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->statusCode(), 403);
}

// The course calendar of the gym the owner works in: Torino's lessons are
// held in Torino's rooms and are those of its facilities calendar.
TEST_F(OwnerServiceTest, DemoCourseCalendarFollowsTheGymTheOwnerWorksIn) {
    // Built on the fixture's REST client, so it shares the owner's session and follows the same
    // switch of gym as the owner service.
    TrainerService courses(*api);
    // Read once, so that the requests below ask for the same range of days.
    const QDate today = core::currentDate();
    // Answers for the gym that is active when it is called, not when it is defined.
    const auto facilityIds = [&] {
        QSet<QString> ids;
        for (const QJsonValue& f : run(role->getFacilitiesBundle()).value("facilities").toArray())
            ids.insert(f.toObject().value("id").toString());
        return ids;
    };
    // Checks that the week's lessons and courses are held in the given rooms and returns the
    // lesson ids. It uses EXPECT because ASSERT works only in a function that returns void.
    const auto lessonsIn = [&](const QSet<QString>& rooms) {
        const QJsonObject bundle = run(courses.getCorsiBundle(today, today.addDays(7)));
        QSet<QString> ids;
        for (const QJsonValue& v : bundle.value("lessons").toArray()) {
            const QJsonObject l = v.toObject();
            EXPECT_TRUE(rooms.contains(l.value("facility_id").toString())) << l.value("facility_id").toString().toStdString();
            ids.insert(QString::number(l.value("id").toInteger()));
        }
        for (const QJsonValue& c : bundle.value("courses").toArray())
            EXPECT_TRUE(rooms.contains(c.toObject().value("facility_id").toString()));
        return ids;
    };
    // Both reads happen before the switch of gym below; after it the same two calls give Torino's
    // rooms and lessons.
    const QSet<QString> milano = lessonsIn(facilityIds());
    EXPECT_FALSE(milano.isEmpty());

    api->setActiveGymId(QStringLiteral("g2"));
    const QSet<QString> torinoRooms = facilityIds();
    // Stops here without rooms, as each lesson below would then be reported as held in a foreign
    // one.
    ASSERT_FALSE(torinoRooms.isEmpty());
    const QSet<QString> torino = lessonsIn(torinoRooms);
    ASSERT_FALSE(torino.isEmpty());
    // Empty sets never intersect, so the checks that both hold lessons are what give this line its
    // meaning.
    EXPECT_FALSE(torino.intersects(milano));
    // The same lessons as the occupancy calendar of the week.
    const http::HttpResponse calendar = run(api->get(QStringLiteral("/api/owner/facilities-calendar"),
                                                     {{"date_from", wireDate(today)}, {"date_to", wireDate(today.addDays(7))}}));
    QSet<QString> inCalendar;
    for (const QJsonValue& l : calendar.map().value("lessons").toArray())
        inCalendar.insert(QString::number(l.toObject().value("id").toInteger()));
    // Set equality finds a lesson missing on either side. It relies on both requests covering the
    // same days, today to today plus 7.
    EXPECT_EQ(torino, inCalendar);
    // A lesson's people are Torino's members, and a course lists its own lessons.
    const QJsonObject first = run(courses.getCorsiBundle(today, today.addDays(7))).value("lessons").toArray().first().toObject();
    EXPECT_EQ(run(api->get(QStringLiteral("/api/trainer/courses/lessons/%1/attendees").arg(first.value("id").toInteger()))).statusCode, 200);
    const QJsonArray ofCourse = run(api->get(QStringLiteral("/api/trainer/courses/%1/lessons").arg(first.value("course_id").toString()))).list();
    // Keeps the loop below from passing without comparing a lesson.
    ASSERT_FALSE(ofCourse.isEmpty());
    for (const QJsonValue& l : ofCourse) EXPECT_EQ(l.toObject().value("course_id"), first.value("course_id"));
}

// Calls the builder directly with a fixed time instead of the wall clock, so the result does not
// depend on the day the test runs.
TEST(OwnerDemoModel, TheSameDayBuildsTheSameGym) {
    const QDateTime now(QDate(2026, 3, 12), QTime(18, 40));
    const auto a = fake::buildOwnerDemoGym(QStringLiteral("g1"), QStringLiteral("Movara Fitness Milano"), now, {});
    const auto b = fake::buildOwnerDemoGym(QStringLiteral("g1"), QStringLiteral("Movara Fitness Milano"), now, {});
    // Equal sizes keep the index below valid in both lists.
    ASSERT_EQ(a->members.size(), b->members.size());
    for (int i = 0; i < a->members.size(); ++i) {
        EXPECT_EQ(a->members.at(i).email, b->members.at(i).email);
        EXPECT_EQ(a->members.at(i).periodEnd, b->members.at(i).periodEnd);
    }
    ASSERT_EQ(a->payments.size(), b->payments.size());
    qint64 total = 0;
    // Payments are compared by count and by sum, not row by row, so a mere change in their order
    // goes unnoticed.
    for (const fake::OwnerDemoPayment& p : a->payments) total += p.amountCents;
    qint64 again = 0;
    for (const fake::OwnerDemoPayment& p : b->payments) again += p.amountCents;
    EXPECT_EQ(total, again);
    EXPECT_EQ(a->checkins.size(), b->checkins.size());
    // No check-in after the demo's day has reached (before the morning opening
    // it shows the whole day) or on a Sunday, no payment after the moment the gym is built.
    for (const fake::OwnerDemoCheckin& c : a->checkins) {
        EXPECT_LE(c.at, a->entrancesNow());
        // Qt counts Sunday as day 7.
        EXPECT_NE(c.at.date().dayOfWeek(), 7);
    }
    for (const fake::OwnerDemoPayment& p : a->payments) EXPECT_LE(p.paidAt, now) << p.description.toStdString();
    // Early in the morning too.
    const QDateTime dawn(QDate(2026, 3, 12), QTime(5, 10));
    // Kept in a local: a loop over a member of the returned pointer would read a freed gym.
    const auto early = fake::buildOwnerDemoGym(QStringLiteral("g1"), QStringLiteral("M"), dawn, {});
    // Payments are bounded by the build time itself, unlike check-ins, which follow
    // entrancesNow(). At 05:10 a payment dated later that day would fail here.
    for (const fake::OwnerDemoPayment& p : early->payments) EXPECT_LE(p.paidAt, dawn);
}
