// The owner CRM's activity words against the demo gym's model, through the
// real console: for members of every band (new, active, at risk, churning,
// never came) the row's band chip, "Ng inattivo" / "mai allenato" and the
// streak record, and the member sheet's pill, record and last workout, are
// the facts the gym's visits give, the same ones the member's record shows
// to the desk and the trainer (its "best_workout_streak").

#include "screens/owner/crm/owner_crm_fixture.h"
#include "screens/owner/crm/owner_crm_lists.h"
#include "providers/session_providers.h"
#include "services/api_client.h"
#include "support/fake_gym.h"
#include "support/fake_gym_world.h"
#include "widgets/client_record/crm_kit.h"

#include <QJsonObject>
#include <QLabel>
#include <QHash>
#include <QMap>

namespace owner_crm_activity_test {

class OwnerCrmActivityTest : public testsupport::OwnerCrmFixture {
protected:
    crm::ListPanel* panel() { return shown<crm::ListPanel>(QStringLiteral("crmClientPanel")); }
    std::optional<crm::RowLook> lookOf(const QString& name) {
        if (!panel()) return std::nullopt;
        for (const crm::RowLook& l : panel()->looks())
            if (l.title == name) return l;
        return std::nullopt;
    }
    int rowOf(const QString& name) {
        if (!panel()) return -1;
        const QList<crm::RowLook> looks = panel()->looks();
        for (int i = 0; i < looks.size(); ++i)
            if (looks.at(i).title == name) return i;
        return -1;
    }
};

// What the gym's model says about a member's visits (the facts every role reads).
struct Facts {
    std::optional<int> daysSince;  // none: never came
    int bestRun = 0;               // the longest run of visit days in the year
};

Facts factsOf(const fake::WorldGym& g, const fake::WorldMember& m) { return {m.daysSinceLastVisit, m.bestStreak}; }

TEST_F(OwnerCrmActivityTest, TheBandsTheDaysAndTheRecordAreTheGymsVisits) {
    startApp();
    ASSERT_TRUE(opened());
    ASSERT_TRUE(tap(chip(QStringLiteral("all"))));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return panel() && !panel()->looks().isEmpty(); }));
    fake::WorldGym& g = backend.gym().world().gym(QStringLiteral("g1"));

    // Demo.client, then the first regular member of each band, and one who never came.
    QMap<QString, const fake::WorldMember*> picked;
    QHash<QString, int> namesakes;
    for (const fake::WorldMember& m : g.members) ++namesakes[m.name()];
    for (int i = 0; i < g.regularMembers; ++i) {
        const fake::WorldMember& m = g.members.at(i);
        if (namesakes.value(m.name()) > 1) continue;  // the rows are found by name
        const QString band = m.username == QLatin1String("demo.client") ? QStringLiteral("demo.client") : g.pipelineStatus(m);
        const QString key = !factsOf(g, m).daysSince && band != QLatin1String("new") ? QStringLiteral("never") : band;
        if (!picked.contains(key)) picked.insert(key, &m);
    }
    for (const char* band : {"demo.client", "new", "active", "at_risk", "churning"})
        ASSERT_TRUE(picked.contains(QString::fromLatin1(band))) << band;

    int checked = 0;
    for (auto it = picked.cbegin(); it != picked.cend(); ++it) {
        const fake::WorldMember& m = *it.value();
        const Facts f = factsOf(g, m);
        const std::optional<crm::RowLook> look = lookOf(m.name());
        ASSERT_TRUE(look) << it.key().toStdString() << ": " << m.name().toStdString();
        SCOPED_TRACE(it.key().toStdString() + " " + m.name().toStdString());
        const int since = f.daysSince.value_or(999);
        // The bands as the console's cards describe them: "< 14 giorni", "Coinvolti" (the last 5 days), "5-14 giorni inattivi", "> 14 giorni inattivi".
        const bool fresh = m.joined.daysTo(g.today) < 14;
        const bool lapsed = !m.hasActiveSubscription(g.today) && !(!m.trialPlanName.isEmpty() && m.periodEnd >= g.today);
        const QString band = fresh ? QStringLiteral("Nuovi") : lapsed ? QStringLiteral("In Abbandono")
                             : since < 5                              ? QStringLiteral("Attivi")
                             : since <= 14                            ? QStringLiteral("A Rischio")
                                                                      : QStringLiteral("In Abbandono");
        // The desk's and the trainer's last visit: the last day of the visits.
        const QList<QDateTime> visits = g.visitsBetween(m, g.today.addDays(-365), g.today);
        EXPECT_EQ(visits.isEmpty() ? std::optional<int>() : std::optional<int>(int(visits.last().date().daysTo(g.today))), f.daysSince);
        EXPECT_EQ(look->chip, band);
        if (band == QLatin1String("A Rischio") || band == QLatin1String("In Abbandono")) {
            const QString days = f.daysSince ? QString::number(*f.daysSince) + QStringLiteral("g inattivo") : QStringLiteral("mai allenato");
            EXPECT_TRUE(look->subtitle.startsWith(days + QStringLiteral(" · "))) << look->subtitle.toStdString();
        }
        // The record beside the name is the longest run, never with "mai allenato".
        EXPECT_EQ(look->titleBadge, f.bestRun > 0 ? QString::number(f.bestRun) + QStringLiteral(" max") : QString());
        if (!f.daysSince) { EXPECT_TRUE(look->titleBadge.isEmpty()) << "never came, and a record of visits"; }

        // The member's record (the desk's and the trainer's page) tells the same record.
        const http::HttpResponse record =
            testsupport::run(session->container().read(apiClientProvider)->get(QStringLiteral("/api/clients/") + m.id + QStringLiteral("/full-details")));
        EXPECT_EQ(record.data.toObject().value("crm_meta").toObject().value("best_workout_streak").toInt(-1), f.bestRun);

        // The member's sheet: the pill, the record and the last workout.
        const int row = rowOf(m.name());
        ASSERT_GE(row, 0);
        panel()->openRow(row);
        ASSERT_TRUE(testsupport::waitUntil([&] { return named(QStringLiteral("crmDetailSheet")) != nullptr; }));
        ASSERT_TRUE(testsupport::waitUntilQuiet());
        auto* pill = shown<QLabel>(QStringLiteral("crmDetailPillText"));
        ASSERT_TRUE(pill);
        if (band == QLatin1String("A Rischio") || band == QLatin1String("In Abbandono")) {
            EXPECT_EQ(pill->text(), (band == QLatin1String("A Rischio") ? QStringLiteral("A Rischio · ") : QStringLiteral("In Abbandono · ")) +
                                        (f.daysSince ? QString::number(*f.daysSince) + QStringLiteral("g inattivo") : QStringLiteral("mai allenato")));
        }
        QStringList stats;
        for (QLabel* v : allShown<QLabel>(QStringLiteral("crmDetailStatValue"))) stats << v->text();
        EXPECT_EQ(stats.value(0), QString::number(f.bestRun)) << "Record";
        QStringList lines;
        for (QWidget* v : allShown<QWidget>(QStringLiteral("crmDetailInfo"))) lines << v->property("value").toString();
        const QString last = f.daysSince ? g.today.addDays(-*f.daysSince).toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral("Mai");
        EXPECT_TRUE(lines.join(QLatin1Char('|')).contains(last)) << lines.join(QLatin1Char('|')).toStdString();
        QTest::keyClick(named(QStringLiteral("crmDetailSheet")), Qt::Key_Escape);
        ASSERT_TRUE(testsupport::waitUntil([&] { return named(QStringLiteral("crmDetailSheet")) == nullptr; }));
        ++checked;
    }
    EXPECT_GE(checked, 5);
}

}  // namespace owner_crm_activity_test
