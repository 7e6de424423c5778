// The owner dashboard in the real program: the bundle applied (and a bad or
// late one kept off the page), the layouts at 1024 and 1025, the gym title
// and switch, the live refresh on the program clock, the revenue zone with
// its two sheets and trend chart, the set-up checklist and its steps, and
// the coach marks' placement.

#include "screens/owner/dashboard/owner_dashboard_screen.h"

#include "providers/auth_notifier.h"
#include "config/client_colors.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "models/user.h"
#include "providers/auth_notifier.h"
#include "providers/gym_providers.h"
#include "providers/session_providers.h"
#include "screens/console_fixture.h"
#include "screens/owner/dashboard/owner_activation_tour.h"
#include "screens/owner/dashboard/owner_onboarding.h"
#include "screens/owner/dashboard/owner_revenue_views.h"
#include "screens/owner/dashboard/revenue_trend_chart.h"
#include "screens/owner/products/owner_products_zone.h"
#include "screens/owner/team/owner_team_zone.h"
#include "services/api_client.h"
#include "support/loop_turns.h"
#include "support/animation_time.h"
#include "support/fake_hosted_db.h"
#include "widgets/app_anim.h"
#include "widgets/app_card.h"
#include "widgets/onboarding/onboarding_tour.h"
#include "widgets/app_button.h"
#include "widgets/tinted_box.h"

#include <QAccessible>
#include <QImage>
#include <QJsonArray>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>
#include <QHash>

#include <functional>
#include <memory>

namespace owner_dashboard_screen_test {

const QString kBundle = QStringLiteral("/api/owner/dashboard-bundle");
const QString kGet = QStringLiteral("GET");

GymInfo dashGym(const char* id, const char* name) {
    GymInfo g;
    g.id = QString::fromLatin1(id);
    g.name = QString::fromLatin1(name);
    return g;
}

TEST(OwnerDashboardGym, TheCurrentGymFollowsTheActiveOneThenTheOwnersOwnThenTheFirst) {
    User owner;
    owner.id = QStringLiteral("u-7");
    const QList<GymInfo> gyms{dashGym("g1", "Milano"), dashGym("u-7", "Sede"), dashGym("g3", "Roma")};
    struct Case {
        const char* name;
        QList<GymInfo> gyms;
        std::optional<QString> active;
        std::optional<User> user;
        std::optional<QString> expected;
    } cases[] = {
        {"active among the gyms", gyms, QStringLiteral("g3"), owner, QStringLiteral("g3")},
        {"active not among them: the owner's own", gyms, QStringLiteral("g9"), owner, QStringLiteral("u-7")},
        {"no active: the owner's own even when not first", gyms, std::nullopt, owner, QStringLiteral("u-7")},
        {"no own gym: the first", {dashGym("g1", "Milano"), dashGym("g3", "Roma")}, std::nullopt, owner, QStringLiteral("g1")},
        {"signed out: the first", gyms, std::nullopt, std::nullopt, QStringLiteral("g1")},
        {"no gyms", {}, QStringLiteral("g1"), owner, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OwnerDashboardScreen::currentGymIdOf(c.gyms, c.active, c.user), c.expected);
    }
}

TEST(OwnerCoachOverlay, TheCardSitsUnderOrAboveItsTarget) {
    EXPECT_DOUBLE_EQ(OnboardingCoachOverlay::cardWidth(300), 268);
    EXPECT_DOUBLE_EQ(OnboardingCoachOverlay::cardLeft(300, 268), 16);
    EXPECT_DOUBLE_EQ(OnboardingCoachOverlay::cardWidth(1400), 348);
    EXPECT_DOUBLE_EQ(OnboardingCoachOverlay::cardLeft(1400, 348), 526);
    EXPECT_DOUBLE_EQ(OnboardingCoachOverlay::cardLeft(20, -12), 16) << "never left of 12";
    struct Case {
        const char* name;
        std::optional<QRectF> target;
        double expected;
    } cases[] = {
        {"no target: 40 % of the height", std::nullopt, 320},
        {"room below: 16 under it", QRectF(0, 100, 200, 40), 156},
        {"no room below: 200 above it", QRectF(0, 600, 200, 40), 400},
        {"never above the top inset + 12", QRectF(0, 150, 200, 500), 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(OnboardingCoachOverlay::cardTop(c.target, 800, 20, 0), c.expected);
    }
}

// A history of 2025 from the month `first` (1: January), one month for each total.
QList<RevenueMonth> months(int first, const QList<qint64>& totals) {
    QList<RevenueMonth> out;
    for (int i = 0; i < totals.size(); ++i) {
        RevenueMonth m;
        m.month = m.yearMonth = QStringLiteral("2025-%1").arg(first + i, 2, 10, QLatin1Char('0'));
        m.totalCents = totals[i];
        out << m;
    }
    return out;
}

TEST(RevenueTrendChart, ItsGeometryAndPaintFollowTheHistory) {
    EXPECT_EQ(RevenueTrendChart::labelledIndexes(8), (QList<int>{0, 2, 4, 6, 7}));
    EXPECT_EQ(RevenueTrendChart::labelledIndexes(6), (QList<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(RevenueTrendChart::labelledIndexes(7), (QList<int>{0, 2, 4, 6}));
    EXPECT_EQ(RevenueTrendChart::topValueCents(months(1, {0, 0, 0})), 10000) << "all zero: 100 €";
    EXPECT_EQ(RevenueTrendChart::topValueCents(months(1, {5000, 20000})), 24000);

    struct Paint {
        const char* name;
        QList<qint64> totals;
        std::optional<double> change;
    } paints[] = {{"one month", {12000}, std::nullopt},
                  {"a fall", {20000, 15000}, -25.0},
                  {"from nothing", {0, 15000}, std::nullopt},
                  {"a year", {9000, 9500, 11000, 10000, 12000, 13000, 12500, 14000, 15000, 14500, 16000, 17000}, 17000.0 / 16000 * 100 - 100}};
    for (const Paint& p : paints) {
        SCOPED_TRACE(p.name);
        RevenueTrendChart chart(months(1, p.totals));
        chart.resize(420, chart.sizeHint().height());
        EXPECT_EQ(chart.change().has_value(), p.change.has_value());
        if (p.change) { EXPECT_NEAR(*chart.change(), *p.change, 1e-9); }
        QImage image(chart.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        chart.render(&image);
        // The latest month is a large orange dot; the others small green ones.
        const QPoint last = chart.pointAt(int(p.totals.size()) - 1).toPoint();
        const QColor lastInk = image.pixelColor(last);
        EXPECT_GT(lastInk.red(), 200) << "orange at the last point";
        EXPECT_LT(lastInk.blue(), 80);
        if (p.totals.size() > 1) {
            const QColor firstInk = image.pixelColor(chart.pointAt(0).toPoint());
            EXPECT_GT(firstInk.green(), firstInk.red()) << "green at the first point";
            // Higher totals sit higher.
            EXPECT_LT(chart.pointAt(int(p.totals.size()) - 1).y(), chart.plotRect().bottom());
        }
        // Pointing at a month names it with its whole euros.
        chart.setTouchedMonth(chart.monthAt(chart.pointAt(0) + QPointF(4, 0)));
        ASSERT_EQ(chart.touchedMonth(), 0);
        EXPECT_EQ(chart.tooltipText(0), QStringLiteral("Gen  ") + revenue_text::wholeEuros(p.totals[0]));
        EXPECT_FALSE(chart.monthAt(QPointF(chart.pointAt(0).x() + 60, 10)).has_value() && p.totals.size() == 1);
    }
}

// A screen reader finds the chart by its caption, reads a summary of the
// figures as its value and each month as an item where it is drawn.
TEST(RevenueTrendChart, AScreenReaderReadsItsCaptionASummaryAndEachMonth) {
    struct Case {
        QList<qint64> totals;
        const char* name;
        const char* value;
        QStringList items;
    } cases[] = {
        {{12000}, "Ricavi ultimi 1 mesi", "ultimo mese Gen 120 €", {"Gen 120 €"}},
        {{15000, 20000, 15000}, "Ricavi ultimi 3 mesi", "ultimo mese Mar 150 €, -25% sul mese prima; il più alto Feb 200 €",
         {"Gen 150 €", "Feb 200 €", "Mar 150 €"}},
        {{0, 9950}, "Ricavi ultimi 2 mesi", "ultimo mese Feb 100 €; il più alto Feb 100 €", {"Gen 0 €", "Feb 100 €"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RevenueTrendChart chart(months(1, c.totals));
        chart.resize(420, chart.sizeHint().height());
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(&chart);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->role(), QAccessible::Chart);
        EXPECT_EQ(read->text(QAccessible::Name), QString::fromUtf8(c.name));
        EXPECT_EQ(read->text(QAccessible::Value), QString::fromUtf8(c.value));
        QStringList items;
        for (int i = 0; i < read->childCount(); ++i) {
            QAccessibleInterface* month = read->child(i);
            if (!month || month->role() != QAccessible::ListItem) continue;
            items << month->text(QAccessible::Name);
            const QPoint drawn = chart.mapToGlobal(chart.pointAt(int(items.size()) - 1).toPoint());
            EXPECT_TRUE(month->rect().contains(drawn)) << "month " << items.size() << " where it is drawn";
        }
        EXPECT_EQ(items, c.items);
    }
}

// New figures move the line from where it was drawn: each month still there
// slides linearly over 150 ms, a month that was not there stands at once,
// the same figures (or motion off) move nothing.
TEST(RevenueTrendChart, NewFiguresMoveTheLineFromTheOldOnes) {
    testsupport::AnimationTime time;
    // Before: March 10,000 and April 20,000 (top 24,000). After: a month on,
    // April 30,000 and May 6,000 (top 36,000).
    const QList<RevenueMonth> before = months(3, {10000, 20000});
    RevenueTrendChart chart(months(4, {30000, 6000}));
    chart.animateFrom(before);
    const double aprilWas = 20000.0 / 24000, aprilIs = 30000.0 / 36000, may = 6000.0 / 36000;
    EXPECT_NEAR(chart.shownFraction(0), aprilWas, 1e-9) << "April starts where it was drawn";
    EXPECT_NEAR(chart.shownFraction(1), may, 1e-9) << "May was not there: at its place at once";
    ASSERT_TRUE(time.advance(75));
    EXPECT_NEAR(chart.shownFraction(0), (aprilWas + aprilIs) / 2, 0.02) << "linear: half way at half time";
    ASSERT_TRUE(time.advance(100));
    EXPECT_NEAR(chart.shownFraction(0), aprilIs, 1e-9);
    EXPECT_DOUBLE_EQ(chart.pointAt(0).y(), chart.plotRect().bottom() - chart.plotRect().height() * aprilIs);

    RevenueTrendChart same(before);
    same.animateFrom(before);
    EXPECT_NEAR(same.shownFraction(1), 20000.0 / 24000, 1e-9) << "the same figures: nothing moves";
    AppAnim::setEnabled(false);
    RevenueTrendChart still(months(4, {30000, 6000}));
    still.animateFrom(before);
    AppAnim::setEnabled(true);
    EXPECT_NEAR(still.shownFraction(0), aprilIs, 1e-9) << "motion off: the new figures at once";
}

// A zone header's chevron points down when open and a quarter turn back when
// collapsed; built just after a toggle it turns there over 220 ms.
TEST(OwnerZoneHeader, TheChevronTurnsFromTheOtherStateAfterAToggle) {
    testsupport::AnimationTime time;
    auto turnOf = [](QWidget* header) {
        return header->findChild<QWidget*>(QStringLiteral("ownerZoneChevron"))->property("turn").toDouble();
    };
    const auto toggle = [] {};
    std::unique_ptr<QWidget> still(_buildZoneHeader(Qt::blue, AppIcons::users, QStringLiteral("s"), QStringLiteral("Team"), true, toggle));
    EXPECT_DOUBLE_EQ(turnOf(still.get()), -0.25);
    std::unique_ptr<QWidget> closing(
        _buildZoneHeader(Qt::blue, AppIcons::users, QStringLiteral("s"), QStringLiteral("Team"), true, toggle, nullptr, true));
    std::unique_ptr<QWidget> opening(
        _buildZoneHeader(Qt::blue, AppIcons::users, QStringLiteral("s"), QStringLiteral("Team"), false, toggle, nullptr, true));
    EXPECT_DOUBLE_EQ(turnOf(closing.get()), 0.0);
    EXPECT_DOUBLE_EQ(turnOf(opening.get()), -0.25);
    ASSERT_TRUE(time.advance(110));
    EXPECT_LT(turnOf(closing.get()), -0.125) << "ease-out: past half way at half time";
    EXPECT_GT(turnOf(opening.get()), -0.125);
    ASSERT_TRUE(time.advance(120));
    EXPECT_DOUBLE_EQ(turnOf(closing.get()), -0.25);
    EXPECT_DOUBLE_EQ(turnOf(opening.get()), 0.0);
}

TEST(MonthlyRevenueList, NewestFirstWithChangesBarsAndChips) {
    auto month = [](const char* key, qint64 total, qint64 online, qint64 cash, qint64 appointments, const char* source = "local") {
        RevenueMonth m;
        m.yearMonth = m.month = QString::fromLatin1(key);
        m.totalCents = total;
        m.subscriptionsOnlineCents = online;
        m.subscriptionsCashCents = cash;
        m.appointmentsCents = appointments;
        m.subscriptionsSource = QString::fromLatin1(source);
        return m;
    };
    const QList<RevenueMonth> history{month("2025-01", 0, 0, 0, 0), month("2025-02", 20000, 10000, 8000, 2000),
                                      month("2025-03", 15000, 15000, 0, 0, "stripe"), month("2025-04", 15000, 0, 15000, 0)};
    MonthlyRevenueList list(history);
    const QList<QWidget*> rows = list.findChildren<QWidget*>(QStringLiteral("revenueMonthRow"));
    ASSERT_EQ(rows.size(), 4);
    QStringList keys;
    for (QWidget* r : rows) keys << r->property("monthKey").toString();
    EXPECT_EQ(keys, (QStringList{"2025-04", "2025-03", "2025-02", "2025-01"}));
    auto change = [](QWidget* row) {
        auto* badge = row->findChild<QWidget*>(QStringLiteral("revenueMonthChange"));
        return badge ? badge->property("changeText").toString() : QString();
    };
    EXPECT_EQ(change(rows[0]), QStringLiteral("+0%"));
    EXPECT_EQ(change(rows[1]), QStringLiteral("-25%"));
    EXPECT_EQ(change(rows[2]), QString()) << "the month before had nothing: no badge";
    EXPECT_EQ(change(rows[3]), QString()) << "the oldest month";
    EXPECT_EQ(rows[1]->findChild<QLabel*>(QStringLiteral("revenueMonthLabel"))->text(), QStringLiteral("Marzo 2025"));
    auto chips = [](QWidget* row) {
        QStringList out;
        for (QWidget* c : row->findChildren<QWidget*>(QStringLiteral("revenueChip"))) out << c->property("chipText").toString();
        return out;
    };
    EXPECT_EQ(chips(rows[2]), (QStringList{"Online 100,00 €", "Cash 80,00 € stimato", "Appuntamenti 20,00 €"}));
    EXPECT_EQ(chips(rows[1]), (QStringList{"Online 150,00 €"}));
    EXPECT_EQ(chips(rows[0]), (QStringList{"Cash 150,00 € stimato"}));
    EXPECT_EQ(chips(rows[3]), (QStringList{"Nessun ricavo"}));

    const RevenueBar empty = RevenueBar::of(history[0], 20000);
    EXPECT_EQ(empty.fill, 0);
    const RevenueBar full = RevenueBar::of(history[1], 20000);
    EXPECT_DOUBLE_EQ(full.fill, 1.0);
    EXPECT_EQ(full.weights, (QList<int>{100000, 80000, 20000}));
    EXPECT_DOUBLE_EQ(RevenueBar::of(history[2], 20000).fill, 0.75);
    EXPECT_EQ(RevenueBar::of(history[2], 0).fill, 0) << "no largest month";
}

// --- the page ------------------------------------------------------------------------------

QJsonObject controlledBundle() {
    QJsonArray history;
    const double totals[] = {800, 950, 1100, 1000, 1200, 1250.5};
    for (int i = 0; i < 6; ++i)
        history.append(QJsonObject{{"year_month", QStringLiteral("2025-%1").arg(i + 7, 2, 10, QLatin1Char('0'))},
                                   {"total", totals[i]},
                                   {"subscriptions_stripe", totals[i] * 0.5},
                                   {"subscriptions_cash_estimated", totals[i] * 0.3}});
    return QJsonObject{
        {"owner_data", QJsonObject{{"monthly_revenue", 1250.5},
                                   {"subscription_revenue", 0},
                                   {"subscription_revenue_stripe", 600.25},
                                   {"subscription_revenue_cash_estimated", 375},
                                   {"revenue_source", "fallback"},
                                   {"appointment_revenue_online", 120},
                                   {"appointment_revenue_cash", 80},
                                   {"nutrition_appointment_revenue_online", 45.5},
                                   {"pt_pack_revenue_cash", 29.75},
                                   {"appointment_count", 6},
                                   {"active_members", 42},
                                   {"staff_active", 5},
                                   {"revenue_by_plan", QJsonArray{QJsonObject{{"name", "Open"}, {"revenue", 500}, {"count", 10}}}}}},
        {"settings", QJsonObject{{"payment_mode", " Manual "}, {"gym_name", "Palestra di prova"}}},
        {"plans", QJsonArray{QJsonObject{{"active_subscriptions", 3}}, QJsonObject{{"active_subscriptions", 2.9}}, QJsonObject{}}},
        {"commissions", QJsonArray{QJsonObject{{"commission_due", 15.10}}}},
        {"revenue_history", history},
        {"onboarding", QJsonObject{{"steps", QJsonArray{QJsonObject{{"key", "fiscal"}, {"label", "Dati fiscali"}, {"icon", "receipt_long"}, {"done", true}},
                                                        QJsonObject{{"key", "import_clients"}, {"label", "Importa i clienti"}, {"icon", "upload_file"}},
                                                        QJsonObject{{"key", "mystery"}, {"label", "Passo nuovo"}, {"icon", "rocket"}}}},
                                   {"completed", 1},
                                   {"total", 3}}}};
}

class OwnerDashboardTest : public testsupport::ConsoleTest {
protected:
    OwnerDashboardScreen* dash() { return shown<OwnerDashboardScreen>(QStringLiteral("ownerDashboardScreen")); }
    bool landed() {
        // The zones come after paints of the page: that wait leaves the clock
        // alone (a paint's wait would let go after a quarter of a second on it).
        return signInTo(QStringLiteral("demo.owner"), QStringLiteral("/owner")) &&
               testsupport::waitUntilAdvancing(clock, [&] { return dash() && !dash()->loading(); }) &&
               testsupport::waitUntil([&] { return shown<QWidget>(QStringLiteral("ownerOperationsZone")) != nullptr; });
    }
    // Signed in, every zone built and nothing left to run.
    bool landedAndSettled() {
        return landed() && testsupport::waitUntil([&] { return dash()->pendingParts() == 0; }) &&
               testsupport::waitUntilQuiet();
    }
    int bundleReads() { return backend.count(kGet, kBundle); }
    // Every read of the bundle answers `served` (held back while `hold`).
    void serve(const QJsonObject& bundle, bool hold = false) {
        served = bundle;
        held = hold;
        backend.setHandler([this](const fake::RecordedRequest& r) -> std::optional<fake::Reply> {
            if (r.method != QLatin1String("GET") || r.path != kBundle) return std::nullopt;
            fake::Reply reply = fake::Reply::json(served);
            if (held) reply.heldBack();
            return reply;
        });
    }
    QString gymTitle() {
        QWidget* t = shown<QWidget>(QStringLiteral("ownerGymTitle"));
        return t ? t->property("titleText").toString() : QString();
    }
    QJsonObject served;
    bool held = false;
};

TEST_F(OwnerDashboardTest, TheBundleIsLaidOutAndABadOneLeavesThePageAsItWas) {
    serve(controlledBundle());
    startApp();
    ASSERT_TRUE(landed());
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<QLabel>(QStringLiteral("ownerMonthRevenue")) != nullptr; }));
    EXPECT_EQ(labelText(QStringLiteral("ownerMonthRevenue")), QStringLiteral("1250,50 €"));
    QStringList metrics;
    for (QWidget* row : allShown<QWidget>(QStringLiteral("ownerMetricRow")))
        metrics << row->property("metric").toString() + QLatin1Char('=') +
                       row->findChild<QLabel*>(QStringLiteral("ownerMetricValue"))->text();
    EXPECT_EQ(metrics, (QStringList{"Abbonamenti Attivi=5", "Clienti Attivi=42", "Staff=5"}));
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("ownerTrendCard")));
    EXPECT_EQ(gymTitle(), QStringLiteral("Movara Fitness Milano")) << "the owner's gym names the page";
    ASSERT_TRUE(shown<QWidget>(QStringLiteral("ownerGymCount")));
    EXPECT_EQ(dash()->gymSwitcher()->toolTip(), QStringLiteral("Cambia palestra"));
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("owner-grid-desktop")));
    EXPECT_TRUE(shown<QScrollArea>(QStringLiteral("owner-dash-body-desktop")));
    keepShot(QStringLiteral("owner-dashboard-1440x900.png"));
    const int applied = dash()->appliedBundles();

    // A bundle with a text where an amount is due is not applied at all.
    QJsonObject bad = controlledBundle();
    QJsonObject owner = bad.value("owner_data").toObject();
    owner.insert("monthly_revenue", 99);
    owner.insert("active_members", "tanti");
    bad.insert("owner_data", owner);
    serve(bad);
    testsupport::run(dash()->_loadAll(true));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_EQ(dash()->appliedBundles(), applied);
    EXPECT_EQ(labelText(QStringLiteral("ownerMonthRevenue")), QStringLiteral("1250,50 €")) << "nothing of it reached the page";
    EXPECT_EQ(dash()->bundle().activeMembers, 42);

    // A window of exactly 1024 has one column.
    app->resize(1024, 760);
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<QWidget>(QStringLiteral("owner-grid-mobile")) != nullptr; }));
    EXPECT_TRUE(shown<QScrollArea>(QStringLiteral("owner-dash-body-mobile")));
    keepShot(QStringLiteral("owner-dashboard-1024x760.png"));
    app->resize(1025, 760);
    EXPECT_TRUE(testsupport::waitUntil([&] { return shown<QWidget>(QStringLiteral("owner-grid-desktop")) != nullptr; }));
}

// The zones the grid holds when the first layout puts it on the page (in the
// turn that lays the page out), and the grid.
class ZonesAtFirstLayout : public QObject {
public:
    ZonesAtFirstLayout() { qApp->installEventFilter(this); }
    ~ZonesAtFirstLayout() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::ChildAdded) return false;
        auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(e)->child());
        if (!child || !child->objectName().startsWith(QStringLiteral("owner-grid-"))) return false;
        ++layouts;
        grid = child;  // the newest layout's
        zones = zonesOf(child);
        return false;
    }
    // The zones in the order they stand (top to bottom, left to right).
    static QStringList zonesOf(QWidget* grid) {
        QList<QWidget*> found;
        for (const QString& name : {QStringLiteral("ownerOperationsZone"), QStringLiteral("ownerTeamZone"),
                                    QStringLiteral("ownerProductsZone"), QStringLiteral("ownerAutomationZone")})
            if (auto* zone = grid->findChild<QWidget*>(name)) found << zone;
        std::stable_sort(found.begin(), found.end(), [grid](QWidget* a, QWidget* b) {
            const QPoint pa = a->mapTo(grid, QPoint()), pb = b->mapTo(grid, QPoint());
            return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
        });
        QStringList names;
        for (QWidget* zone : found) names << zone->objectName();
        return names;
    }
    QPointer<QWidget> grid;
    QStringList zones;
    int layouts = 0;
};

// The sign-in's turn lays out the top of the page (the title, the banner,
// the checklist) and no zone; the zones under it are built in the next
// turns, each in its place, and the settled page has every zone where a
// layout in one go puts it (a later layout builds it whole).
TEST_F(OwnerDashboardTest, TheSignInsTurnBuildsTheTopAndTheZonesUnderItFollow) {
    serve(controlledBundle());
    ZonesAtFirstLayout first;
    startApp();
    ASSERT_TRUE(landedAndSettled());
    ASSERT_TRUE(first.grid);
    EXPECT_EQ(first.layouts, dash()->fullBuilds());
    EXPECT_EQ(first.zones, QStringList{}) << "no zone in the layout's turn";
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("onboardingChecklist")));
    const QStringList all{"ownerOperationsZone", "ownerTeamZone", "ownerProductsZone", "ownerAutomationZone"};
    EXPECT_EQ(ZonesAtFirstLayout::zonesOf(first.grid), all) << "the settled page";

    // A layout after the first (here the checklist folded) builds every zone at once, in the same places.
    ZonesAtFirstLayout again;
    dash()->setChecklistCollapsed(!dash()->checklistCollapsed());
    ASSERT_TRUE(again.grid);
    EXPECT_EQ(again.zones, all);
    EXPECT_EQ(dash()->pendingParts(), 0);
}

// The first bundle lays the page out once, at both widths: the tour has
// the bundle's steps before the checklist is built, so the checklist comes
// with the tour's chip as it stands and nothing lays the whole page out
// again in the same turn.
class OwnerDashboardFirstLayoutTest : public OwnerDashboardTest, public ::testing::WithParamInterface<QSize> {};

TEST_P(OwnerDashboardFirstLayoutTest, TheFirstBundleLaysThePageOutOnceWithTheTourChipAsItStands) {
    serve(controlledBundle());
    ZonesAtFirstLayout layouts;
    startApp(GetParam());
    ASSERT_TRUE(landedAndSettled());
    ASSERT_TRUE(session->container().read(onboardingTourProvider).firstIncompleteId().has_value())
        << "the bundle has a step to do: the checklist offers the tour";
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("onboardingContinueTour")));
    EXPECT_EQ(dash()->appliedBundles(), 1);
    EXPECT_EQ(dash()->fullBuilds(), 1);
    EXPECT_EQ(layouts.layouts, 1);
}

INSTANTIATE_TEST_SUITE_P(BothWidths, OwnerDashboardFirstLayoutTest, ::testing::Values(QSize(1440, 900), QSize(1000, 700)),
                         [](const ::testing::TestParamInfo<QSize>& info) { return std::to_string(info.param.width()); });

// What happens to the dashboard, in order: its grid and the zones put in
// ("grid", "ownerOperationsZone", "ownerProductsZone", "ownerTeamZone",
// "ownerAutomationZone"; a zone built with the page's layout goes in before
// its grid is on the page), and
// the paints of the page ("paint", once after each of those).
class GridZonesAndPaints : public QObject {
public:
    GridZonesAndPaints() { qApp->installEventFilter(this); }
    ~GridZonesAndPaints() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Paint) {
            if (!steps.isEmpty() && steps.last() != QLatin1String("paint"))
                for (auto* w = qobject_cast<QWidget*>(watched); w; w = w->parentWidget())
                    if (qobject_cast<OwnerDashboardScreen*>(w)) {
                        steps << QStringLiteral("paint");
                        break;
                    }
        } else if (e->type() == QEvent::ChildAdded) {
            auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(e)->child());
            if (!child) return false;
            const QString name = child->objectName();
            if (name.startsWith(QLatin1String("owner-grid-"))) steps << QStringLiteral("grid");
            else if (name == QLatin1String("ownerOperationsZone") || name == QLatin1String("ownerProductsZone") ||
                     name == QLatin1String("ownerTeamZone") || name == QLatin1String("ownerAutomationZone"))
                steps << name;
        }
        return false;
    }
    QStringList steps;
};

// Each zone that follows the sign-in's layout waits for the page to paint
// what was built before it (a build and a paint in one pass of the event
// loop would be one long stretch of the UI thread).
TEST_F(OwnerDashboardTest, TheZonesThatFollowTheFirstLayoutWaitForAPaintOfThePage) {
    serve(controlledBundle());
    GridZonesAndPaints seen;
    startApp();
    ASSERT_TRUE(landedAndSettled());
    // From the newest layout on (one more may come before the zones are in: it starts over).
    const QStringList steps = seen.steps.mid(seen.steps.lastIndexOf(QStringLiteral("grid")));
    EXPECT_EQ(steps.mid(0, 8), (QStringList{"grid", "paint", "ownerOperationsZone", "ownerTeamZone", "paint",
                                            "ownerProductsZone", "paint", "ownerAutomationZone"}))
        << seen.steps.join(' ').toStdString();
}

// The compact column: the sign-in's turn builds the title and the
// checklist; the operations, the products, the team and the automation
// follow one a turn, each after the page painted what came before it, and
// stand where a layout in one go puts them (a later layout builds them all
// at once).
TEST_F(OwnerDashboardTest, TheCompactSignInsTurnBuildsTheTopAndTheZonesUnderItFollowOneAPaint) {
    serve(controlledBundle());
    ZonesAtFirstLayout first;
    GridZonesAndPaints seen;
    startApp(QSize(1000, 700));
    ASSERT_TRUE(landedAndSettled());
    ASSERT_TRUE(first.grid);
    EXPECT_EQ(first.grid->objectName(), QStringLiteral("owner-grid-mobile"));
    EXPECT_EQ(first.zones, QStringList{}) << "no zone in the layout's turn";
    const QStringList all{"ownerOperationsZone", "ownerProductsZone", "ownerTeamZone", "ownerAutomationZone"};
    EXPECT_EQ(ZonesAtFirstLayout::zonesOf(first.grid), all) << "the settled page";
    const QStringList steps = seen.steps.mid(seen.steps.lastIndexOf(QStringLiteral("grid")));
    EXPECT_EQ(steps.mid(0, 9), (QStringList{"grid", "paint", "ownerOperationsZone", "paint", "ownerProductsZone", "paint",
                                            "ownerTeamZone", "paint", "ownerAutomationZone"}))
        << seen.steps.join(' ').toStdString();

    // Every zone in the layout's turn (not yet placed: the order is the page's once laid out).
    ZonesAtFirstLayout again;
    dash()->setChecklistCollapsed(!dash()->checklistCollapsed());
    ASSERT_TRUE(again.grid);
    QStringList inTheTurn = again.zones;
    inTheTurn.sort();
    QStringList sorted = all;
    sorted.sort();
    EXPECT_EQ(inTheTurn, sorted);
    EXPECT_EQ(dash()->pendingParts(), 0);
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_EQ(ZonesAtFirstLayout::zonesOf(again.grid), all);
}

// The dashboard's staged first layout, at both widths.
class OwnerDashboardStagedTest : public OwnerDashboardTest, public ::testing::WithParamInterface<QSize> {};

// In which turn of the event loop each zone went into the page, was shown,
// and the page's content and each zone first painted.
class ZoneTurns : public testsupport::LoopTurns {
public:
    bool eventFilter(QObject* watched, QEvent* e) override {
        auto* w = qobject_cast<QWidget*>(watched);
        if (e->type() == QEvent::ChildAdded) {
            auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(e)->child());
            if (child && zoneNames().contains(child->objectName()) && !added.contains(child->objectName())) {
                added.insert(child->objectName(), turn);
                addedSeq.insert(child->objectName(), ++seq);
            }
        } else if (w && e->type() == QEvent::Show && zoneNames().contains(w->objectName()) && !shownAt.contains(w->objectName())) {
            shownAt.insert(w->objectName(), turn);
        } else if (w && w->isWindow() && e->type() == QEvent::UpdateRequest) {
            windowPaints << ++seq;
        } else if (w && e->type() == QEvent::Paint) {
            for (QWidget* p = w; p; p = p->parentWidget())
                if (p->objectName() == QLatin1String("ownerDashboardContent")) {
                    pagePaints << ++seq;
                    break;
                }
            const QString name = w->objectName();
            if ((zoneNames().contains(name) || name == QLatin1String("ownerDashboardContent")) && !painted.contains(name))
                painted.insert(name, turn);
        }
        return false;
    }
    static const QStringList& zoneNames() {
        static const QStringList names{"ownerOperationsZone", "ownerTeamZone", "ownerProductsZone", "ownerAutomationZone"};
        return names;
    }
    QHash<QString, int> added, shownAt, painted;
    // In the order things happened: the zones put in, the paints of the
    // page and of the window.
    QHash<QString, int> addedSeq;
    QList<int> pagePaints, windowPaints;
    int seq = 0;
    // The first paint of the page (of the window) after `from` (-1: none).
    int pagePaintAfter(int from) const { return firstAfter(pagePaints, from); }
    int windowPaintAfter(int from) const { return firstAfter(windowPaints, from); }

private:
    static int firstAfter(const QList<int>& seqs, int from) {
        for (int t : seqs)
            if (t > from) return t;
        return -1;
    }
};

// The first zone after the sign-in's layout is built after the page's
// content painted (not after a paint of the window that left the new body
// out); each next one after the window painted again with the zone before
// it (a zone under the window's end draws nothing of the page: that paint
// may be the scroll bar's alone). Each is shown and laid out in the turn it
// is built, so the turn that paints it does nothing else.
TEST_P(OwnerDashboardStagedTest, EachZoneIsShownInTheTurnItIsBuiltAfterThePaintOfWhatCameBefore) {
    serve(controlledBundle());
    ZoneTurns turns;
    startApp(GetParam());
    ASSERT_TRUE(landed());
    ASSERT_TRUE(testsupport::waitUntil([&] { return dash()->pendingParts() == 0; }));
    // Every zone is in: the turns are counted no more (each would queue
    // another), and what their coming asked to draw is drawn.
    turns.stop();
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    const bool wide = GetParam().width() > 1024;
    const QStringList order = wide ? QStringList{"ownerOperationsZone", "ownerProductsZone", "ownerAutomationZone"}
                                   : QStringList{"ownerOperationsZone", "ownerProductsZone", "ownerTeamZone",
                                                 "ownerAutomationZone"};
    int after = turns.pagePaintAfter(0);
    ASSERT_GT(after, 0);
    for (const QString& zone : order) {
        SCOPED_TRACE(zone.toStdString());
        ASSERT_TRUE(turns.added.contains(zone) && turns.shownAt.contains(zone));
        EXPECT_GT(turns.addedSeq[zone], after) << "built after what came before it was painted";
        EXPECT_EQ(turns.shownAt[zone], turns.added[zone]) << "shown in the turn it is built";
        after = turns.windowPaintAfter(turns.addedSeq[zone]);
        if (zone != order.last()) EXPECT_GT(after, 0) << "the window painted after it";
    }
    if (wide) EXPECT_EQ(turns.shownAt["ownerTeamZone"], turns.added["ownerOperationsZone"]) << "beside the operations";
}

// In order: the paints of the page's content (the checklist's steps apart),
// the showing and the paints of the checklist's steps, the first zone put in.
class ChecklistStepsTurns : public testsupport::LoopTurns {
public:
    bool eventFilter(QObject* watched, QEvent* e) override {
        auto* w = qobject_cast<QWidget*>(watched);
        if (e->type() == QEvent::ChildAdded) {
            auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(e)->child());
            if (child && child->objectName() == QLatin1String("ownerOperationsZone") && operationsAdded < 0)
                operationsAdded = ++seq;
        } else if (w && e->type() == QEvent::Show && w->objectName() == QLatin1String("onboardingStepsBox") && stepsShown < 0) {
            stepsShown = ++seq;
            stepsShownTurn = turn;
        } else if (w && e->type() == QEvent::Paint) {
            bool inSteps = false;
            for (QWidget* p = w; p; p = p->parentWidget()) {
                if (p->objectName() == QLatin1String("onboardingStepsBox")) inSteps = true;
                if (p->objectName() != QLatin1String("ownerDashboardContent")) continue;
                if (inSteps && stepsPainted < 0) stepsPainted = ++seq;
                if (!inSteps && pagePainted < 0) {
                    pagePainted = ++seq;
                    pagePaintedTurn = turn;
                }
                break;
            }
        }
        return false;
    }
    int seq = 0;
    int pagePainted = -1, pagePaintedTurn = -1, stepsShown = -1, stepsShownTurn = -1, stepsPainted = -1, operationsAdded = -1;
};

// The checklist's steps are most of what the sign-in's layout builds: the
// page's first paint draws the title and the checklist's heading, the steps
// are shown (laid out, in the Tab order, read by a screen reader) in a turn
// after it, and the first zone goes in after the steps' own paint. The
// settled checklist holds every step, as a layout in one go makes it.
TEST_P(OwnerDashboardStagedTest, TheChecklistsStepsAreShownAfterThePagesFirstPaintAndTheFirstZoneAfterTheirs) {
    serve(controlledBundle());
    ChecklistStepsTurns seen;
    startApp(GetParam());
    ASSERT_TRUE(landed());
    ASSERT_TRUE(testsupport::waitUntil([&] { return dash()->pendingParts() == 0; }));
    seen.stop();
    ASSERT_GT(seen.pagePainted, 0);
    ASSERT_GT(seen.stepsShown, 0);
    EXPECT_GT(seen.stepsShown, seen.pagePainted) << "the steps were shown with the page, before its first paint";
    EXPECT_GT(seen.stepsShownTurn, seen.pagePaintedTurn) << "the steps shown in the turn of the page's first paint";
    ASSERT_GT(seen.stepsPainted, 0);
    EXPECT_GT(seen.stepsPainted, seen.stepsShown);
    ASSERT_GT(seen.operationsAdded, 0);
    EXPECT_GT(seen.operationsAdded, seen.stepsPainted) << "the first zone came before the steps were drawn";

    auto* checklist = shown<QWidget>(QStringLiteral("onboardingChecklist"));
    ASSERT_TRUE(checklist);
    auto* box = checklist->findChild<QWidget*>(QStringLiteral("onboardingStepsBox"));
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->isVisible());
    EXPECT_GT(box->height(), 0);
    QStringList steps;
    for (QWidget* row : box->findChildren<QWidget*>(QStringLiteral("onboardingStep")))
        if (row->isVisible()) steps << row->property("stepKey").toString();
    EXPECT_EQ(steps, (QStringList{"fiscal", "import_clients", "mystery"}));
    // The steps stand under the heading and the progress, in the Tab order after the checklist's title.
    auto* title = checklist->findChild<QWidget*>(QStringLiteral("onboardingTitle"));
    auto* skip = box->findChild<QWidget*>(QStringLiteral("onboardingSkip"));
    ASSERT_TRUE(title && skip);
    EXPECT_GT(box->mapTo(checklist, QPoint()).y(), title->mapTo(checklist, QPoint()).y());
    int hops = 0;
    QWidget* w = title;
    while (w && w != skip && hops < 500) {
        w = w->nextInFocusChain();
        ++hops;
    }
    EXPECT_EQ(w, skip) << "the steps' chips follow the checklist's title in the Tab order";
}

// Which paint of the window first drew something of the operations and of
// the team (and each widget of theirs), and when the products went in: each
// zone is watched from the moment it goes into the page, with a filter of
// its own on it and on what it holds (one installed then sees a paint that
// is drawn, not one held back to a later paint).
class TopRowPaints : public QObject {
public:
    TopRowPaints() { qApp->installEventFilter(this); }
    ~TopRowPaints() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::UpdateRequest && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()) {
            ++windowPaints;
        } else if (e->type() == QEvent::ChildAdded) {
            auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(e)->child());
            if (!child) return false;
            const QString name = child->objectName();
            if ((name == QLatin1String("ownerOperationsZone") || name == QLatin1String("ownerTeamZone")) && !zones.contains(name)) {
                zones.insert(name, new Drawn(this, child));
            } else if (name == QLatin1String("ownerProductsZone") && productsAddedAt < 0) {
                productsAddedAt = ++seq;
            }
        }
        return false;
    }
    // The first paint of the window that drew the zone (-1: none yet), and when (in order of what was noted).
    int drawnAt(const QString& zone) const { return zones.contains(zone) ? zones[zone]->firstAt : -1; }
    int drawnSeq(const QString& zone) const { return zones.contains(zone) ? zones[zone]->seqAt : -1; }
    // Each widget of the zone that was drawn, with the paint that first drew it.
    QHash<QWidget*, int> drawnParts(const QString& zone) const { return zones.contains(zone) ? zones[zone]->parts : QHash<QWidget*, int>{}; }
    int windowPaints = 0;
    int seq = 0;
    int productsAddedAt = -1;

private:
    struct Drawn : QObject {
        Drawn(TopRowPaints* owner, QWidget* root) : QObject(owner), owner(owner) {
            root->installEventFilter(this);
            for (QWidget* w : root->findChildren<QWidget*>()) w->installEventFilter(this);
        }
        bool eventFilter(QObject* watched, QEvent* e) override {
            if (e->type() != QEvent::Paint) return false;
            auto* w = static_cast<QWidget*>(watched);
            if (!parts.contains(w)) parts.insert(w, owner->windowPaints);
            if (firstAt < 0) {
                firstAt = owner->windowPaints;
                seqAt = ++owner->seq;
            }
            return false;
        }
        TopRowPaints* owner;
        int firstAt = -1;
        int seqAt = -1;
        QHash<QWidget*, int> parts;
    };
    QHash<QString, Drawn*> zones;
};

// Wide, the team stands beside the operations and comes in their turn, but
// it is drawn in the paint after the one that draws the operations (the two
// in one paint were one long stretch), whole in that paint (its heading with
// its list); the products are built after the team's paint.
TEST_F(OwnerDashboardTest, TheWideTeamIsDrawnWholeInThePaintAfterTheOperationsAndTheProductsWaitForIt) {
    serve(controlledBundle());
    TopRowPaints seen;
    ZoneTurns turns;
    startApp(QSize(1440, 900));
    ASSERT_TRUE(landed());
    // Paints are awaited without moving any clock.
    ASSERT_TRUE(testsupport::waitUntil([&] { return dash()->pendingParts() == 0; }));
    ASSERT_TRUE(testsupport::waitUntil([&] { return seen.drawnAt("ownerTeamZone") >= 0; }));
    turns.stop();
    EXPECT_EQ(turns.shownAt.value("ownerTeamZone"), turns.added.value("ownerOperationsZone")) << "built and shown beside the operations";
    const int operations = seen.drawnAt("ownerOperationsZone");
    const int team = seen.drawnAt("ownerTeamZone");
    ASSERT_GE(operations, 0);
    EXPECT_GT(team, operations) << "the team drawn in the paint that draws the operations";
    const QHash<QWidget*, int> parts = seen.drawnParts("ownerTeamZone");
    EXPECT_GT(parts.size(), 3);
    for (auto it = parts.cbegin(); it != parts.cend(); ++it)
        EXPECT_EQ(it.value(), team) << it.key()->metaObject()->className() << " " << it.key()->objectName().toStdString()
                                    << ": the team's parts drawn in one paint";
    ASSERT_GT(seen.productsAddedAt, 0);
    EXPECT_GT(seen.productsAddedAt, seen.drawnSeq("ownerTeamZone")) << "the products came before the team was drawn";
}

// The widths the page's content is given (its resizes), from the sign-in on.
class ContentWidths : public QObject {
public:
    ContentWidths() { qApp->installEventFilter(this); }
    ~ContentWidths() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Resize && watched->objectName() == QLatin1String("ownerDashboardContent")) {
            const int width = static_cast<QResizeEvent*>(e)->size().width();
            if (widths.isEmpty() || widths.last() != width) widths << width;
        }
        return false;
    }
    QList<int> widths;
};

// The zones come in after the first paint and the page grows past the
// window with them: the body's scroll bar stands from the start, so the
// content keeps the one width it was first given (a bar that appears then
// would narrow it and lay the whole page out again), at both widths.
// Keyboard and screen reader meet the zones in the order they stand.

TEST_P(OwnerDashboardStagedTest, TheContentKeepsItsWidthAsTheZonesComeInAndTheyAreMetInTheirOrder) {
    serve(controlledBundle());
    ContentWidths seen;
    startApp(GetParam());
    ASSERT_TRUE(landedAndSettled());
    QScrollArea* body = dash()->body();
    ASSERT_TRUE(body);
    ASSERT_GT(body->verticalScrollBar()->maximum(), 0) << "the settled page is taller than the window";
    EXPECT_EQ(seen.widths.size(), 1) << "content widths: " << QDebug::toString(seen.widths).toStdString();

    // The Tab chain and the accessible children meet the parts top to bottom.
    const bool wide = GetParam().width() > 1024;
    const QStringList order = wide ? QStringList{"onboardingChecklist", "ownerOperationsZone", "ownerTeamZone",
                                                 "ownerProductsZone", "ownerAutomationZone"}
                                   : QStringList{"onboardingChecklist", "ownerOperationsZone", "ownerProductsZone",
                                                 "ownerTeamZone", "ownerAutomationZone"};
    auto partOf = [&](QWidget* w) -> QString {
        for (; w && w != dash(); w = w->parentWidget())
            if (order.contains(w->objectName())) return w->objectName();
        return {};
    };
    QStringList tabbed;
    QWidget* start = dash()->gymSwitcher();
    ASSERT_TRUE(start);
    for (QWidget* w = start->nextInFocusChain(); w && w != start; w = w->nextInFocusChain()) {
        if (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisibleTo(dash())) continue;
        const QString part = partOf(w);
        if (!part.isEmpty() && (tabbed.isEmpty() || tabbed.last() != part)) tabbed << part;
    }
    EXPECT_EQ(tabbed, order);
    QStringList read;
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(body->widget());
    ASSERT_TRUE(root);
    std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* node) {
        for (int i = 0; i < node->childCount(); ++i) {
            QAccessibleInterface* child = node->child(i);
            if (!child) continue;
            const QString name = child->object() ? child->object()->objectName() : QString();
            if (order.contains(name)) read << name;
            else walk(child);
        }
    };
    walk(root);
    EXPECT_EQ(read, order);
}

// The paints of the page's content from the first zone put in on (of the
// newest layout: one more before the zones are in starts over), each with
// whether it drew the whole top of the page again (the title and the month),
// and the zones put in.
class ContentPaintsAsZonesComeIn : public QObject {
public:
    ContentPaintsAsZonesComeIn() { qApp->installEventFilter(this); }
    ~ContentPaintsAsZonesComeIn() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::ChildAdded) {
            auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(e)->child());
            if (!child) return false;
            if (child->objectName().startsWith(QLatin1String("owner-grid-"))) {  // a layout: it starts over
                zones.clear();
                paints = 0;
                topDrawnAgain.clear();
            } else if (ZoneTurns::zoneNames().contains(child->objectName()) && !zones.contains(child->objectName())) {
                zones << child->objectName();
            }
        } else if (e->type() == QEvent::Paint && !zones.isEmpty() &&
                   watched->objectName() == QLatin1String("ownerDashboardContent")) {
            auto* content = static_cast<QWidget*>(watched);
            auto* top = content->findChild<QWidget*>(QStringLiteral("ownerDashboardTop"));
            ++paints;
            if (top && static_cast<QPaintEvent*>(e)->region().contains(top->geometry())) topDrawnAgain << int(zones.size());
        }
        return false;
    }
    QStringList zones;
    int paints = 0;
    QList<int> topDrawnAgain;  // for each paint that drew the top again, the zones in by then
};

// A zone put in under the others makes the wide page taller: what stands
// above it is not drawn again (the content and the grid draw nothing of
// their own, so a resize draws only what it uncovers); the zones in view
// are drawn as they come. (Narrow, something else still draws the whole
// page once or twice while the zones come, at no fixed zone.)
TEST_F(OwnerDashboardTest, AZoneComingInDrawsNoneOfWhatStandsAboveItAgain) {
    serve(controlledBundle());
    ContentPaintsAsZonesComeIn seen;
    ZoneTurns turns;
    startApp(QSize(1440, 900));
    ASSERT_TRUE(landed());
    ASSERT_TRUE(testsupport::waitUntil([&] { return dash()->pendingParts() == 0; }));
    // Every zone is in: the turns are counted no more (each would queue
    // another), and what their coming asked to draw is drawn.
    turns.stop();
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_EQ(seen.zones.size(), ZoneTurns::zoneNames().size()) << seen.zones.join(' ').toStdString();
    EXPECT_GT(seen.paints, 0) << "the zones in view were drawn as they came";
    EXPECT_EQ(seen.topDrawnAgain, QList<int>{}) << "the top drawn again after a zone came (zones in by then), of "
                                                << seen.paints << " paints of the content";
}

INSTANTIATE_TEST_SUITE_P(BothWidths, OwnerDashboardStagedTest, ::testing::Values(QSize(1440, 900), QSize(1000, 700)),
                         [](const ::testing::TestParamInfo<QSize>& info) { return std::to_string(info.param.width()); });

TEST_F(OwnerDashboardTest, ANewBundleChangesThePageInPlaceAndBuildsOnlyTheZoneWhoseDataChanged) {
    // One trainer with the month's figures, so that the team zone shows its list.
    QJsonObject first = controlledBundle();
    first.insert("trainers", QJsonArray{QJsonObject{{"id", "t-1"}, {"name", "Marta Bianchi"}, {"role", "trainer"}, {"commission_rate", 20}}});
    first.insert("commissions", QJsonArray{QJsonObject{{"trainer_id", "t-1"}, {"total_revenue", 250}, {"commission_due", 15.10}, {"client_count", 3}}});
    serve(first);
    startApp();
    ASSERT_TRUE(landed());
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    const int builds = dash()->fullBuilds();
    const auto metricValue = [&](const char* metric) {
        for (QWidget* row : allShown<QWidget>(QStringLiteral("ownerMetricRow")))
            if (row->property("metric").toString() == QLatin1String(metric))
                return row->findChild<QLabel*>(QStringLiteral("ownerMetricValue"))->text();
        return QString();
    };
    QPointer<QWidget> operations = shown<QWidget>(QStringLiteral("ownerOperationsZone"));
    QPointer<QLabel> revenue = shown<QLabel>(QStringLiteral("ownerMonthRevenue"));
    QPointer<RevenueTrendChart> chart = shown<RevenueTrendChart>(QStringLiteral("revenueTrendChart"));
    QPointer<QWidget> team = shown<QWidget>(QStringLiteral("ownerTeamZone"));
    QPointer<QWidget> products = shown<QWidget>(QStringLiteral("ownerProductsZone"));
    QPointer<QWidget> automation = shown<QWidget>(QStringLiteral("ownerAutomationZone"));
    QPointer<QWidget> title = shown<QWidget>(QStringLiteral("ownerDashboardTop"));
    for (QWidget* w : {operations.data(), static_cast<QWidget*>(revenue.data()), static_cast<QWidget*>(chart.data()), team.data(),
                       products.data(), automation.data(), title.data()})
        ASSERT_TRUE(w);

    QPointer<team_zone::TeamListView> teamList = team->findChild<team_zone::TeamListView*>(QStringLiteral("teamList"));
    QPointer<products::CarouselRow> plansRow = products->findChild<products::CarouselRow*>(QStringLiteral("productsPlansRow"));
    QPointer<products::CarouselRow> offersRow = products->findChild<products::CarouselRow*>(QStringLiteral("productsOffersRow"));
    ASSERT_TRUE(teamList && plansRow && offersRow);
    ASSERT_EQ(plansRow->cards().size(), 4) << "three plans and the add card";

    // A payment and a check-in: the month's figures and the latest month move.
    QJsonObject paid = first;
    QJsonObject data = paid.value("owner_data").toObject();
    data.insert("monthly_revenue", 1300.5);
    data.insert("active_members", 43);
    paid.insert("owner_data", data);
    QJsonArray history = paid.value("revenue_history").toArray();
    QJsonObject latest = history.last().toObject();
    latest.insert("total", 1300.5);
    history.replace(history.size() - 1, latest);
    paid.insert("revenue_history", history);
    serve(paid);
    const int applied = dash()->appliedBundles();
    testsupport::run(dash()->_loadAll(true));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    ASSERT_EQ(dash()->appliedBundles(), applied + 1);
    EXPECT_EQ(dash()->fullBuilds(), builds) << "nothing was laid out afresh";
    for (QPointer<QWidget> kept : {operations, team, products, automation, title}) EXPECT_TRUE(kept) << "the zone is the same widget";
    ASSERT_TRUE(revenue);
    ASSERT_TRUE(chart);
    EXPECT_EQ(revenue->text(), QStringLiteral("1300,50 €"));
    EXPECT_EQ(labelText(QStringLiteral("ownerMonthRevenue")), QStringLiteral("1300,50 €"));
    EXPECT_EQ(metricValue("Clienti Attivi"), QStringLiteral("43"));
    EXPECT_EQ(metricValue("Staff"), QStringLiteral("5"));
    ASSERT_EQ(chart->history().size(), 6);
    EXPECT_EQ(chart->history().last().totalCents, 130050);

    // A trainer joins and the commissions change: the team zone shows them
    // in the widgets it has (and so does the products zone, whose packs name
    // the trainers); nothing is built again.
    QJsonObject hired = paid;
    hired.insert("trainers", QJsonArray{QJsonObject{{"id", "t-1"}, {"name", "Marta Bianchi"}, {"role", "trainer"}, {"commission_rate", 20}},
                                        QJsonObject{{"id", "t-2"}, {"name", "Luca Verdi"}, {"role", "trainer"}}});
    hired.insert("commissions", QJsonArray{QJsonObject{{"trainer_id", "t-1"}, {"total_revenue", 300}, {"commission_due", 42.5}, {"client_count", 4}}});
    serve(hired);
    testsupport::run(dash()->_loadAll(true));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_EQ(dash()->fullBuilds(), builds);
    for (QPointer<QWidget> kept : {operations, team, products, automation, title}) EXPECT_TRUE(kept) << "the zone is the same widget";
    ASSERT_TRUE(teamList) << "the list is the same widget";
    EXPECT_EQ(shown<team_zone::TeamListView>(QStringLiteral("teamList")), teamList.data());
    EXPECT_TRUE(teamList->shape().contains(QStringLiteral("t-2"))) << teamList->shape().join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(teamList->rowInfo(QStringLiteral("t-1")).value(QStringLiteral("figures")).toStringList(),
              (QStringList{QStringLiteral("300 €"), QStringLiteral("43 €"), QStringLiteral("4")}));
    EXPECT_EQ(teamList->rowInfo(QStringLiteral("t-2")).value(QStringLiteral("name")).toString(), QStringLiteral("Luca Verdi"));
    EXPECT_EQ(teamList->height(), teamList->contentHeight()) << "the list's height follows its rows";
    EXPECT_TRUE(plansRow && offersRow);
    EXPECT_TRUE(chart && revenue);

    // A plan renamed and one more: the products zone's row takes the new cards.
    QJsonObject planned = hired;
    planned.insert("plans", QJsonArray{QJsonObject{{"id", "p-1"}, {"name", "Open Plus"}, {"active_subscriptions", 3}},
                                       QJsonObject{{"active_subscriptions", 2.9}}, QJsonObject{}, QJsonObject{{"id", "p-4"}, {"name", "Mattina"}}});
    serve(planned);
    testsupport::run(dash()->_loadAll(true));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_EQ(dash()->fullBuilds(), builds);
    for (QPointer<QWidget> kept : {operations, team, products, automation, title}) EXPECT_TRUE(kept) << "the zone is the same widget";
    ASSERT_TRUE(plansRow) << "the row is the same widget";
    EXPECT_EQ(shown<products::CarouselRow>(QStringLiteral("productsPlansRow")), plansRow.data());
    ASSERT_EQ(plansRow->cards().size(), 5);
    EXPECT_EQ(plansRow->cards().first().title, QStringLiteral("Open Plus"));
    EXPECT_EQ(plansRow->cards().at(3).title, QStringLiteral("Mattina"));
    EXPECT_EQ(plansRow->indexOf(QStringLiteral("p-4")), 3);
    EXPECT_EQ(plansRow->size(), plansRow->sizeHint()) << "the row's width follows its cards";
    EXPECT_TRUE(teamList && offersRow);
    // A picture at the window's size (another size would lay the page out afresh).
    keepShot(QStringLiteral("owner-dashboard-zones-in-place-%1-%2x%3.png")
                 .arg(ClientColors::isLight() ? "light" : "dark")
                 .arg(app->width())
                 .arg(app->height()));

    // A part that comes or goes (the checklist done) lays the page out afresh.
    QJsonObject done = planned;
    QJsonObject onboarding = done.value("onboarding").toObject();
    onboarding.insert("completed", 3);
    done.insert("onboarding", onboarding);
    serve(done);
    testsupport::run(dash()->_loadAll(true));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_EQ(dash()->fullBuilds(), builds + 1);
    EXPECT_EQ(labelText(QStringLiteral("ownerMonthRevenue")), QStringLiteral("1300,50 €"));
    keepShotSizes(QStringLiteral("owner-dashboard-updated-") + (ClientColors::isLight() ? QStringLiteral("light") : QStringLiteral("dark")));
}

TEST_F(OwnerDashboardTest, OnlyTheNewestOfOverlappingLoadsIsApplied) {
    serve(controlledBundle());
    startApp();
    ASSERT_TRUE(landed());
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    // An older load is held on the wire while a newer one answers.
    QJsonObject older = controlledBundle();
    QJsonObject olderData = older.value("owner_data").toObject();
    olderData.insert("monthly_revenue", 111);
    older.insert("owner_data", olderData);
    serve(older, true);
    testsupport::Pending<std::monostate> first;
    testsupport::start(dash()->_loadAll(true), first);
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.heldCount(kBundle) == 1; }));
    QJsonObject newer = controlledBundle();
    QJsonObject newerData = newer.value("owner_data").toObject();
    newerData.insert("monthly_revenue", 2222);
    newer.insert("owner_data", newerData);
    serve(newer, false);
    testsupport::Pending<std::monostate> second;
    testsupport::start(dash()->_loadAll(true), second);
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return labelText(QStringLiteral("ownerMonthRevenue")) == QStringLiteral("2222 €"); }));
    // The older answer arrives last and changes nothing.
    backend.releaseHeld();
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return first.done && second.done; }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_EQ(labelText(QStringLiteral("ownerMonthRevenue")), QStringLiteral("2222 €"));
    EXPECT_EQ(dash()->bundle().monthlyRevenueCents, 222200);
}

TEST_F(OwnerDashboardTest, InsertsReloadAtMostOncePerThreeSecondsAndNoneIsLost) {
    startApp();
    ASSERT_TRUE(landed());
    ASSERT_TRUE(dash()->realtimeConnected());
    auto* db = session->hostedDb->fakeClient();
    const QList<platform::RealtimeBinding> bindings = db->bindingsOf(QStringLiteral("owner-dashboard"));
    ASSERT_EQ(bindings.size(), 4);
    QStringList tables;
    for (const auto& b : bindings) {
        EXPECT_EQ(b.event, QStringLiteral("INSERT"));
        EXPECT_TRUE(b.filter.isEmpty());
        tables << b.table;
    }
    EXPECT_EQ(tables, (QStringList{"client_profile", "client_subscriptions", "appointments", "payments"}));
    EXPECT_FALSE(db->deliver(QStringLiteral("owner-dashboard"), QStringLiteral("UPDATE"), QStringLiteral("payments")))
        << "updates are not listened to";
    ASSERT_TRUE(testsupport::advanceQuietly(clock, 3500, 500));

    // 100 inserts in 2 s: one reload at once, one when the window ends.
    int before = bundleReads();
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(db->deliver(QStringLiteral("owner-dashboard"), QStringLiteral("INSERT"),
                                i % 2 ? QStringLiteral("payments") : QStringLiteral("client_subscriptions")));
        clock.advance(20);
    }
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_EQ(bundleReads(), before + 1);
    ASSERT_TRUE(testsupport::advanceQuietly(clock, 1100, 100));
    EXPECT_EQ(bundleReads(), before + 2) << "the inserts inside the window reload at its end";
    ASSERT_TRUE(testsupport::advanceQuietly(clock, 6000, 500));
    EXPECT_EQ(bundleReads(), before + 2) << "nothing more without inserts";

    // Two inserts 2.5 s apart: the second waits for the end of the window, a third 3 s later reloads at once.
    before = bundleReads();
    ASSERT_TRUE(db->deliver(QStringLiteral("owner-dashboard"), QStringLiteral("INSERT"), QStringLiteral("appointments")));
    ASSERT_TRUE(testsupport::advanceQuietly(clock, 2500, 100));
    EXPECT_EQ(bundleReads(), before + 1);
    ASSERT_TRUE(db->deliver(QStringLiteral("owner-dashboard"), QStringLiteral("INSERT"), QStringLiteral("client_profile")));
    ASSERT_TRUE(testsupport::advanceQuietly(clock, 400, 100));
    EXPECT_EQ(bundleReads(), before + 1);
    ASSERT_TRUE(testsupport::advanceQuietly(clock, 200, 100));
    EXPECT_EQ(bundleReads(), before + 2);
    ASSERT_TRUE(testsupport::advanceQuietly(clock, 3100, 100));
    ASSERT_TRUE(db->deliver(QStringLiteral("owner-dashboard"), QStringLiteral("INSERT"), QStringLiteral("payments")));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_EQ(bundleReads(), before + 3);

    // The page goes: its channel goes with it.
    testsupport::run(session->notifier().logout());
    ASSERT_TRUE(testsupport::waitUntil([&] { return router()->location() == QStringLiteral("/login"); }));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !db->openChannels().contains(QStringLiteral("owner-dashboard")); }));
}

TEST_F(OwnerDashboardTest, TheMonthSheetSplitsTheRevenueBySourceAndPlan) {
    serve(controlledBundle());
    startApp();
    ASSERT_TRUE(landed());
    // A tap on the month card opens the month.
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<AppCard>(QStringLiteral("ownerMonthCard")) != nullptr; }));
    auto* monthCard = shown<AppCard>(QStringLiteral("ownerMonthCard"));
    ASSERT_TRUE(monthCard && monthCard->hasTapAction());
    QTest::mouseClick(monthCard, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<QWidget>(QStringLiteral("revenueModule")) != nullptr; }));
    EXPECT_TRUE(anyLabelReads(QStringLiteral("Ricavi del mese")));
    EXPECT_EQ(labelText(QStringLiteral("revenueMonthTotalValue")), QStringLiteral("1250,50 €"));
    auto* online = shown<TintedBox>(QStringLiteral("revenueOnlineCard"));
    auto* cash = shown<TintedBox>(QStringLiteral("revenueCashCard"));
    ASSERT_TRUE(online && cash);
    EXPECT_EQ(online->findChild<QLabel*>(QStringLiteral("revenueCardTotal"))->text(), QStringLiteral("765,75 €"));
    EXPECT_EQ(cash->findChild<QLabel*>(QStringLiteral("revenueCardTotal"))->text(), QStringLiteral("484,75 €"));
    EXPECT_TRUE(online->findChild<QLabel*>(QStringLiteral("revenueFallbackLine"))) << "only the online card warns";
    EXPECT_FALSE(cash->findChild<QLabel*>(QStringLiteral("revenueFallbackLine")));
    QStringList cashRows;
    for (QWidget* r : cash->findChildren<QWidget*>(QStringLiteral("revenueRow"))) cashRows << r->property("rowTitle").toString();
    EXPECT_EQ(cashRows, (QStringList{"Abbonamenti", "Appuntamenti Trainer", "Consulenze Nutrizionista", "Pacchetti PT"}));
    // Side by side with equal heights in the 640 px dialog.
    ASSERT_TRUE(testsupport::waitUntil([&] { return online->geometry().top() == cash->geometry().top(); }));
    EXPECT_EQ(online->height(), cash->height());
    EXPECT_EQ(online->width(), cash->width());
    for (QLabel* amount : online->findChildren<QLabel*>(QStringLiteral("revenueRowAmount")))
        EXPECT_GE(amount->width(), amount->sizeHint().width()) << "amounts are never cut: " << amount->text().toStdString();
    EXPECT_EQ(labelText(QStringLiteral("revenuePlanShare")), QStringLiteral("0%")) << "no subscription revenue: 0 %";
    EXPECT_EQ(labelText(QStringLiteral("revenueCommissions")), QStringLiteral("- 15,10 €"));
    EXPECT_EQ(labelText(QStringLiteral("revenueNet")), QStringLiteral("1235,40 €"));
    EXPECT_TRUE(shown<AppActionButton>(QStringLiteral("revenueRecordPayment"))) << "manual payment mode";
    keepShot(QStringLiteral("owner-month-sheet-1440x900.png"));
    // A compact window keeps the 640 px dialog: still side by side, nothing cut.
    app->resize(1000, 700);
    ASSERT_TRUE(testsupport::waitUntil([&] { return online->geometry().top() == cash->geometry().top() && online->width() > 0; }));
    for (QLabel* amount : cash->findChildren<QLabel*>(QStringLiteral("revenueRowAmount")))
        EXPECT_GE(amount->width(), amount->sizeHint().width()) << amount->text().toStdString();
    keepShot(QStringLiteral("owner-month-sheet-1000x700.png"));

    // A source card opens its payments; closing them reloads the bundle.
    const int before = bundleReads();
    online->setFocus();
    QTest::keyClick(online, Qt::Key_Return);
    ASSERT_TRUE(testsupport::waitUntil([&] { return anyLabelReads(QStringLiteral("Pagamenti Online")); }));
    ASSERT_TRUE(closeTopModalEntryForTest());
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return bundleReads() > before; }));
}

TEST_F(OwnerDashboardTest, ANarrowSheetStacksTheSourceCards) {
    serve(controlledBundle());
    startApp(QSize(560, 900));
    ASSERT_TRUE(landed());
    dash()->openCurrentMonth();
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<TintedBox>(QStringLiteral("revenueCashCard")) != nullptr; }));
    auto* online = shown<TintedBox>(QStringLiteral("revenueOnlineCard"));
    auto* cash = shown<TintedBox>(QStringLiteral("revenueCashCard"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return cash->geometry().top() > online->geometry().bottom(); }))
        << "stacked, online first";
    keepShot(QStringLiteral("owner-month-sheet-560x900.png"));
}

TEST_F(OwnerDashboardTest, TheHistorySheetTotalsThePeriodAndListsItNewestFirst) {
    serve(controlledBundle());
    startApp();
    ASSERT_TRUE(landed());
    dash()->openRevenueHistory();
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<QWidget>(QStringLiteral("monthlyRevenueList")) != nullptr; }));
    EXPECT_TRUE(anyLabelReads(QStringLiteral("Andamento ricavi")));
    EXPECT_TRUE(anyLabelReads(QStringLiteral("Ultimi 6 mesi")));
    EXPECT_TRUE(anyLabelReads(QStringLiteral("Totale 12 mesi"))) << "the caption stays whatever the period";
    EXPECT_EQ(labelText(QStringLiteral("revenueHistorySum")), QStringLiteral("6300,50 €"));
    EXPECT_EQ(labelText(QStringLiteral("revenueHistoryAverage")), QStringLiteral("1050,08 €"));
    EXPECT_EQ(labelText(QStringLiteral("revenueHistoryPeak")), QStringLiteral("1250,50 €"));
    auto* list = shown<MonthlyRevenueList>(QStringLiteral("monthlyRevenueList"));
    EXPECT_EQ(list->rowCount(), 6);
    EXPECT_EQ(list->findChildren<QWidget*>(QStringLiteral("revenueMonthRow")).first()->property("monthKey"), QStringLiteral("2025-12"));
    keepShot(QStringLiteral("owner-history-sheet-1440x900.png"));
    app->resize(1000, 700);
    QCoreApplication::processEvents();
    keepShot(QStringLiteral("owner-history-sheet-1000x700.png"));

    // Without a history there is no trend card and no sheet.
    closeTopModalEntryForTest();
    QJsonObject none = controlledBundle();
    none.remove("revenue_history");
    serve(none);
    testsupport::run(dash()->_loadAll(true));
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("ownerTrendCard")));
    dash()->openRevenueHistory();
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("revenueModule")));
}

TEST_F(OwnerDashboardTest, TheGymTitleSwitchesToAnotherGymOfTheOwner) {
    startApp();
    ASSERT_TRUE(landed());
    ASSERT_TRUE(testsupport::waitUntil([&] { return !gymTitle().isEmpty(); }));
    EXPECT_EQ(gymTitle(), QStringLiteral("Movara Fitness Milano"));
    EXPECT_EQ(dash()->_currentGymId(), QStringLiteral("g1"));
    QWidget* switcher = dash()->gymSwitcher();
    QTest::mouseClick(switcher, Qt::LeftButton, Qt::NoModifier, QPoint(10, switcher->height() / 2));
    ASSERT_TRUE(testsupport::waitUntil([&] { return allShown<TintedBox>(QStringLiteral("gymSwitcherRow")).size() == 2; }));
    EXPECT_TRUE(anyLabelReads(QStringLiteral("Le tue palestre")));
    keepShot(QStringLiteral("owner-gym-switcher-1440x900.png"));
    TintedBox* torino = nullptr;
    for (TintedBox* row : allShown<TintedBox>(QStringLiteral("gymSwitcherRow")))
        if (row->property("gymId").toString() == QLatin1String("g2")) torino = row;
    ASSERT_TRUE(torino);
    torino->setFocus();
    QTest::keyClick(torino, Qt::Key_Return);
    // Through the loading page and back to the console, now for Torino.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
        return router()->location() == QStringLiteral("/owner") && dash() && !dash()->loading() &&
               gymTitle() == QStringLiteral("Movara Fitness Torino");
    })) << gymTitle().toStdString();
    EXPECT_EQ(dash()->_currentGymId(), QStringLiteral("g2"));
    EXPECT_EQ(backend.requests(kGet, kBundle).last().header("X-Gym-Id"), std::optional<QByteArray>("g2")) << "the bundle of the new gym";

    // A screen reader finds the title as a button named after the gym, and pressing it opens the switcher.
    QAccessibleInterface* title = QAccessible::queryAccessibleInterface(dash()->gymSwitcher());
    ASSERT_TRUE(title);
    EXPECT_EQ(title->role(), QAccessible::Button);
    EXPECT_EQ(title->text(QAccessible::Name), QStringLiteral("Movara Fitness Torino"));
    ASSERT_TRUE(title->actionInterface());
    ASSERT_TRUE(title->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    title->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // Torino's list: Milano (the brand account's own gym) and Torino, once each.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !allShown<TintedBox>(QStringLiteral("gymSwitcherRow")).isEmpty(); }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_EQ(allShown<TintedBox>(QStringLiteral("gymSwitcherRow")).size(), 2);
}

}  // namespace owner_dashboard_screen_test
