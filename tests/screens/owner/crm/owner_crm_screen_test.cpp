// The owner's CRM console in the real program against the fake backend:
// the route and its layouts at 1024 and 1025, the chips and the lists they
// fetch (only missing keys), the expiry window and the search, the live
// refresh on the program clock, overlapping and stale loads, a failed first
// load, the detail sheets with chat and WhatsApp, the header's desk sheets,
// the certificate and card tabs with the reply-file upload, and the tour.

#include "screens/desk/staff_enrolment_wizard.h"
#include "screens/owner/crm/owner_crm_screen.h"

#include "core/provider_container.h"
#include "core/router.h"
#include "models/user.h"
#include "platform/crash_reporting.h"
#include "providers/gym_providers.h"
#include "providers/owner_data_providers.h"
#include "screens/owner/crm/owner_crm_documents.h"
#include "screens/owner/crm/owner_crm_fixture.h"
#include "screens/owner/crm/owner_crm_lists.h"
#include "screens/owner/crm/owner_crm_pipeline.h"
#include "services/api_client.h"
#include "support/animation_time.h"
#include "support/fake_hosted_db.h"
#include "widgets/load_error_view.h"
#include "widgets/app_anim.h"
#include "widgets/app_button.h"
#include "widgets/client_record/crm_kit.h"
#include "widgets/external_links.h"
#include "widgets/file_pickers.h"
#include "widgets/onboarding/in_screen_spotlight.h"
#include "widgets/search_field.h"

#include <QDir>
#include <QJsonArray>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>

#include <xlsxwriter.h>

namespace owner_crm_screen_test {

using namespace testsupport::owner_crm_paths;

class OwnerCrmTest : public testsupport::OwnerCrmFixture {
protected:
    int gets(const QString& path) { return backend.count(kGet, path); }
    // Requests to a path with a query value.
    int getsWith(const QString& path, const QString& key, const QString& value) {
        int n = 0;
        for (const fake::RecordedRequest& r : backend.requests())
            if (r.method == kGet && r.path == path && r.queryValue(key) == value) ++n;
        return n;
    }
    crm::ListPanel* panel(const QString& name) { return shown<crm::ListPanel>(name); }
    QStringList titles(crm::ListPanel* p) {
        QStringList out;
        if (!p) return out;
        for (const crm::RowLook& l : p->looks()) out << l.title;
        return out;
    }
};

TEST_F(OwnerCrmTest, TheRouteShowsThePipelinesAndTheBreakpointIsAt1025) {
    startApp();
    ASSERT_TRUE(opened());
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("neutralPage"))) << "the neutral page is replaced";
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("crmHeaderDesktop")));
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("crmDonutCard")));
    EXPECT_EQ(crm()->pipStatus(), std::optional<QString>(QStringLiteral("all")));
    EXPECT_EQ(crm()->abbBucket(), std::optional<QString>(QStringLiteral("all")));
    for (const char* b : {"crmJoinQr", "crmCheckIn", "crmRenewals", "crmImportClients", "crmRegister"})
        EXPECT_TRUE(shown<QWidget>(QString::fromLatin1(b))) << b;
    // The Milano gym is not a sports association: three tabs.
    EXPECT_TRUE(tab(QStringLiteral("certificati")));
    EXPECT_FALSE(tab(QStringLiteral("tesseramento")));
    keepShot(QStringLiteral("owner-crm-1440x900.png"));

    app->resize(1024, 768);
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<QWidget>(QStringLiteral("crmHeaderNarrow")) != nullptr; }));
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("crmDonutCard"))) << "no donut at exactly 1024";
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("crmRegister"))) << "the narrow header has no buttons";
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("crmPipelineNarrow")));
    keepShot(QStringLiteral("owner-crm-1024x768.png"));
    app->resize(1025, 768);
    EXPECT_TRUE(testsupport::waitUntil([&] { return shown<QWidget>(QStringLiteral("crmDonutCard")) != nullptr; }));
}

// What the page showed when its first pipeline card was first painted.
class CrmFirstPaintProbe : public QObject {
public:
    bool painted = false;
    int chipsShown = -1;
    int listsShown = -1;
    int cardsShown = -1;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (painted || e->type() != QEvent::Paint || o->objectName() != QLatin1String("crmPipelineCard")) return false;
        OwnerCrmScreen* page = nullptr;
        for (QWidget* w = qobject_cast<QWidget*>(o); w && !page; w = w->parentWidget()) page = qobject_cast<OwnerCrmScreen*>(w);
        if (!page) return false;
        painted = true;
        const auto visible = [page](const char* name) {
            int n = 0;
            for (QWidget* w : page->findChildren<QWidget*>(QString::fromLatin1(name)))
                if (w->isVisible()) ++n;
            return n;
        };
        chipsShown = visible("crmChip");
        listsShown = visible("crmListRows") + visible("crmSearchBar");
        cardsShown = visible("crmPipelineCard");
        return false;
    }
};

TEST_F(OwnerCrmTest, TheFirstFramePaintsThePipelineBeforeTheChipsAndTheListAreShown) {
    startApp();
    ASSERT_TRUE(signInTo(QStringLiteral("demo.owner"), QStringLiteral("/owner")));
    CrmFirstPaintProbe probe;
    qApp->installEventFilter(&probe);
    router()->go(QStringLiteral("/owner/crm"));
    const bool loaded =
        testsupport::waitUntilAdvancing(clock, [&] { return crm() && !crm()->loading(); }) && testsupport::waitUntilQuiet();
    qApp->removeEventFilter(&probe);
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(probe.painted) << "the pipeline was painted";
    EXPECT_EQ(probe.cardsShown, 5) << "the four states and Tutti in the first frame";
    // The chips' and the list's layout and painting wait for the next turns.
    EXPECT_EQ(probe.chipsShown, 0);
    EXPECT_EQ(probe.listsShown, 0);
    // Then every part is there, reachable from the keyboard.
    EXPECT_GE(allShown<QWidget>(QStringLiteral("crmChip")).size(), 5);
    ASSERT_TRUE(panel(QStringLiteral("crmClientPanel")));
    EXPECT_TRUE(panel(QStringLiteral("crmClientPanel"))->listView()->isVisible());
    EXPECT_TRUE(panel(QStringLiteral("crmClientPanel"))->searchField()->isVisible());
    EXPECT_FALSE(titles(panel(QStringLiteral("crmClientPanel"))).isEmpty());
}

// Which of the window's paints (its UpdateRequests, counted) first asked the
// CRM's title, its first pipeline card and its first chip to paint.
class CrmPaintOrderProbe : public QObject {
public:
    int windowPaints = 0;
    int title = 0, card = 0, chip = 0;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::UpdateRequest && o->isWidgetType() && static_cast<QWidget*>(o)->isWindow()) ++windowPaints;
        if (e->type() != QEvent::Paint) return false;
        const QString name = o->objectName();
        if (!title && name == QLatin1String("crmTitle")) title = windowPaints;
        if (!card && name == QLatin1String("crmPipelineCard")) card = windowPaints;
        if (!chip && name == QLatin1String("crmChip")) chip = windowPaints;
        return false;
    }
};

// The page's first frame draws its header; the pipeline is drawn on a later
// paint of the window, the chips on one after that: no one paint draws the
// whole first screen.
TEST_F(OwnerCrmTest, TheHeaderThePipelineAndTheChipsArePaintedInTurns) {
    startApp();
    ASSERT_TRUE(signInTo(QStringLiteral("demo.owner"), QStringLiteral("/owner")));
    CrmPaintOrderProbe probe;
    qApp->installEventFilter(&probe);
    router()->go(QStringLiteral("/owner/crm"));
    // The virtual clock stands still from here: a wait for a paint also ends
    // when its longest wait passes on that clock, and a clock moved on while
    // a slow machine has not painted yet would let the parts go together.
    const bool loaded = testsupport::waitUntil([&] { return crm() && !crm()->loading(); }) &&
                        testsupport::waitUntil([&] { return probe.chip > 0; }) && testsupport::waitUntilQuiet();
    qApp->removeEventFilter(&probe);
    ASSERT_TRUE(loaded);
    ASSERT_GT(probe.title, 0);
    // (A held widget's paint still passes the application's filters: the
    // pipeline's own paint shows as the window paint between the header's
    // and the chips'.)
    EXPECT_GE(probe.card, probe.title);
    EXPECT_GE(probe.chip, probe.title + 2) << "the pipeline was drawn in the header's paint";
    // Every part there, in place, for the keyboard and a screen reader.
    EXPECT_EQ(allShown<QWidget>(QStringLiteral("crmPipelineCard")).size(), 5);
    EXPECT_GE(allShown<QWidget>(QStringLiteral("crmChip")).size(), 5);
}

// The ids of the rows a list holds, in its order.
QStringList crmRowIds(crm::ListPanel* p) {
    QStringList out;
    if (!p) return out;
    for (const QJsonObject& row : p->model()->rows()) out << row.value("id").toString();
    return out;
}

TEST_F(OwnerCrmTest, AHiddenConsoleLetsItsListsGoAndShowsTheSameRowsAgainFromTheStoredCopy) {
    startApp();
    ASSERT_TRUE(signInTo(QStringLiteral("demo.owner"), QStringLiteral("/owner")));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
        return gets("/api/owner/dashboard-bundle") > 0 && gets("/api/owner/settings-bundle") > 0;
    }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_EQ(gets(kBundle), 0) << "the console reads the CRM's bundle when its page opens, not ahead";
    router()->go(QStringLiteral("/owner/crm"));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return crm() && !crm()->loading(); }));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !crmRowIds(panel(QStringLiteral("crmClientPanel"))).isEmpty(); }));
    ASSERT_TRUE(tap(chip(QStringLiteral("at_risk"))));
    const QStringList atRisk = crmRowIds(panel(QStringLiteral("crmClientPanel")));
    ASSERT_FALSE(atRisk.isEmpty());
    const int atRiskCount = crm()->count(QStringLiteral("at_risk"));
    QPointer<OwnerCrmScreen> page = crm();
    const int bundles = gets(kBundle);

    // Another page: the console lets its rows go, and nothing keeps the bundle.
    router()->go(QStringLiteral("/owner/facilities"));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return page && page->released(); }));
    EXPECT_TRUE(page->pipRows().isEmpty());
    EXPECT_TRUE(page->abbRows().isEmpty());
    ASSERT_TRUE(testsupport::waitUntil([&] { return !session->container().exists(ownerCrmBundleProvider); }));
    EXPECT_EQ(gets(kBundle), bundles) << "letting go reads nothing";

    // Back again while the backend holds its answers: the rows come from the
    // stored copy, the same rows under the same chip.
    backend.setAnswersHeld(true, kBundle);
    router()->go(QStringLiteral("/owner/crm"));
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return crm() == page && !page->released() && crmRowIds(panel(QStringLiteral("crmClientPanel"))) == atRisk;
    }));
    EXPECT_EQ(crm()->pipStatus(), std::optional<QString>(QStringLiteral("at_risk")));
    EXPECT_EQ(crm()->count(QStringLiteral("at_risk")), atRiskCount);
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("crmLoadFailed")));
    // The fresh bundle follows and takes the stored copy's place: still the same rows.
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.heldCount(kBundle) > 0; }));
    const int applied = page->appliedBundles();
    backend.setAnswersHeld(false, kBundle);
    backend.releaseHeld(kBundle);
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return page->appliedBundles() > applied; }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_EQ(crmRowIds(panel(QStringLiteral("crmClientPanel"))), atRisk);
    EXPECT_EQ(gets(kBundle), bundles + 1);
}

TEST_F(OwnerCrmTest, ShownAgainTheConsoleReadsItsStoredCopyOnceAndLetsItGoForTheFreshBundle) {
    startApp();
    ASSERT_TRUE(opened());
    ASSERT_TRUE(testsupport::waitUntil([&] { return !crmRowIds(panel(QStringLiteral("crmClientPanel"))).isEmpty(); }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    QPointer<OwnerCrmScreen> page = crm();
    const QStringList rows = crmRowIds(panel(QStringLiteral("crmClientPanel")));
    const QString renewals = QStringLiteral("/api/owner/renewals-due");
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        router()->go(QStringLiteral("/owner/facilities"));
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return page && page->released(); }));
        ASSERT_TRUE(testsupport::waitUntilQuiet());
        const int reads = page->storedCopyReads();
        const int bundles = gets(kBundle);
        const int dues = gets(renewals);
        const int applied = page->appliedBundles();
        router()->go(QStringLiteral("/owner/crm"));
        // The stored copy, then the fresh bundle in its place.
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return page->appliedBundles() >= applied + 2; }));
        ASSERT_TRUE(testsupport::waitUntilQuiet());
        EXPECT_EQ(page->appliedBundles(), applied + 2);
        EXPECT_EQ(page->storedCopyReads(), reads + 1) << "the stored copy is parsed once per showing";
        EXPECT_EQ(gets(kBundle), bundles + 1) << "one fresh read";
        EXPECT_EQ(gets(renewals), dues + 1) << "the payments due are read once";
        EXPECT_EQ(page->mostBundlesHeld(), 1) << "the stored copy's rows were still held when the fresh ones were made";
        EXPECT_EQ(crmRowIds(panel(QStringLiteral("crmClientPanel"))), rows) << "the same rows";
    }
}

TEST_F(OwnerCrmTest, AChangeWhileTheConsoleIsHiddenIsReadFromTheBackendWhenItShows) {
    startApp();
    ASSERT_TRUE(opened());
    QPointer<OwnerCrmScreen> page = crm();
    router()->go(QStringLiteral("/owner/facilities"));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return page && page->released(); }));
    const int bundles = gets(kBundle);
    // A reload asked for while hidden (a sheet's close, a change event) reads nothing yet.
    page->forcedLoad();
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_TRUE(page->released());
    EXPECT_EQ(gets(kBundle), bundles);
    // Shown again, the console waits for the backend's bundle, not the stored copy.
    backend.setAnswersHeld(true, kBundle);
    router()->go(QStringLiteral("/owner/crm"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.heldCount(kBundle) > 0; }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_TRUE(page->pipRows().isEmpty()) << "no rows before the backend answered";
    backend.setAnswersHeld(false, kBundle);
    backend.releaseHeld(kBundle);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !crmRowIds(panel(QStringLiteral("crmClientPanel"))).isEmpty(); }));
    EXPECT_EQ(gets(kBundle), bundles + 1);
}

TEST_F(OwnerCrmTest, ChipsFetchOnlyMissingListsAndTheWindowAndSearchNarrowThem) {
    startApp();
    ASSERT_TRUE(opened());
    // The bundle holds every status and bucket but not "all": fetched once
    // each, the memberships' list when its tab is first chosen.
    EXPECT_EQ(getsWith(kPip, QStringLiteral("status"), QStringLiteral("all")), 1);
    EXPECT_EQ(gets(kAbb), 0) << "the Clienti tab needs no memberships' list";
    ASSERT_TRUE(tap(tab(QStringLiteral("abbonamenti"))));
    ASSERT_TRUE(testsupport::waitUntil([&] {
        crm::ListPanel* subs = panel(QStringLiteral("crmSubscriptionPanel"));
        return subs && subs->model()->rowCount() > 0;
    }));
    EXPECT_EQ(getsWith(kAbb, QStringLiteral("bucket"), QStringLiteral("all")), 1);
    ASSERT_TRUE(tap(tab(QStringLiteral("clienti"))));
    ASSERT_TRUE(tap(tab(QStringLiteral("abbonamenti"))));
    ASSERT_TRUE(tap(tab(QStringLiteral("clienti"))));
    const int listGets = gets(kPip) + gets(kAbb);
    EXPECT_EQ(getsWith(kAbb, QStringLiteral("bucket"), QStringLiteral("all")), 1) << "read once";
    crm::ListPanel* clients = panel(QStringLiteral("crmClientPanel"));
    ASSERT_TRUE(clients);
    const int everyone = int(clients->looks().size());
    EXPECT_EQ(everyone, crm()->count("new") + crm()->count("active") + crm()->count("at_risk") + crm()->count("churning"));

    ASSERT_TRUE(tap(chip(QStringLiteral("at_risk"))));
    EXPECT_EQ(crm()->pipStatus(), std::optional<QString>(QStringLiteral("at_risk")));
    EXPECT_EQ(int(panel(QStringLiteral("crmClientPanel"))->looks().size()), crm()->count("at_risk"));
    for (const crm::RowLook& l : panel(QStringLiteral("crmClientPanel"))->looks()) EXPECT_EQ(l.chip, QStringLiteral("A Rischio"));
    ASSERT_TRUE(tap(chip(QStringLiteral("at_risk"))));
    EXPECT_EQ(crm()->pipStatus(), std::optional<QString>(QStringLiteral("all"))) << "the selected chip again: back to Tutti";
    ASSERT_TRUE(tap(chip(QStringLiteral("all"))));
    EXPECT_EQ(crm()->pipStatus(), std::optional<QString>(QStringLiteral("all")));
    ASSERT_TRUE(tap(chip(QStringLiteral("guest"))));
    const QList<crm::RowLook> guests = panel(QStringLiteral("crmClientPanel"))->looks();
    ASSERT_FALSE(guests.isEmpty());
    for (const crm::RowLook& l : guests) EXPECT_TRUE(l.subtitle.startsWith(QStringLiteral("Ospite da "))) << l.subtitle.toStdString();
    EXPECT_EQ(gets(kPip) + gets(kAbb), listGets) << "lists the bundle holds need no request";

    // A 30-day window keeps only plans ending within 30 days; the button says so.
    ASSERT_TRUE(tap(chip(QStringLiteral("all"))));
    crm()->setPipExpiryDays(30);
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    QWidget* filter = shown<QWidget>(QStringLiteral("crmExpiryFilter"));
    ASSERT_TRUE(filter);
    EXPECT_EQ(filter->property("label").toString(), QStringLiteral("30g"));
    const QList<QJsonObject> windowed = panel(QStringLiteral("crmClientPanel"))->model()->rows();
    ASSERT_FALSE(windowed.isEmpty());
    EXPECT_LT(windowed.size(), everyone);
    for (const QJsonObject& r : windowed) {
        const std::optional<int> days = crm::daysUntilIso(r.value("current_period_end").toString());
        ASSERT_TRUE(days.has_value());
        EXPECT_TRUE(*days >= 0 && *days <= 30);
    }
    keepShot(QStringLiteral("owner-crm-30-days-1440x900.png"));
    crm()->setPipExpiryDays(std::nullopt);
    ASSERT_TRUE(testsupport::waitUntilQuiet());

    // The search keeps its text across reloads and finds the guests' home gym under Tutti.
    AppSearchField* search = panel(QStringLiteral("crmClientPanel"))->searchField();
    QTest::keyClicks(search->input(), QStringLiteral("torino"));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    QList<crm::RowLook> found = panel(QStringLiteral("crmClientPanel"))->looks();
    ASSERT_FALSE(found.isEmpty());
    for (const crm::RowLook& l : found) EXPECT_EQ(l.chip, QStringLiteral("Ospite"));
    testsupport::run(crm()->forcedLoad());
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_EQ(panel(QStringLiteral("crmClientPanel"))->searchField()->text(), QStringLiteral("torino"));
    EXPECT_EQ(getsWith(kPip, QStringLiteral("status"), QStringLiteral("all")), 2) << "a reload empties the caches: Tutti again";
    keepShot(QStringLiteral("owner-crm-search-1440x900.png"));

    // Abbonamenti: the bucket chips and their list.
    ASSERT_TRUE(tap(tab(QStringLiteral("abbonamenti"))));
    EXPECT_EQ(crm()->crmTab(), QStringLiteral("abbonamenti"));
    ASSERT_TRUE(tap(chip(QStringLiteral("expiring"))));
    const QList<crm::RowLook> expiring = panel(QStringLiteral("crmSubscriptionPanel"))->looks();
    ASSERT_FALSE(expiring.isEmpty());
    for (const crm::RowLook& l : expiring) EXPECT_EQ(l.chip, QStringLiteral("In Scadenza"));
    keepShot(QStringLiteral("owner-crm-abbonamenti-1440x900.png"));
}

// The page is built again after every change; its chips and cards move from
// the look the last build showed, and the donut from the last counts.
TEST_F(OwnerCrmTest, AChipTapAndNewCountsMoveThePageFromWhatItShowed) {
    startApp();
    ASSERT_TRUE(opened());
    AppAnim::setEnabled(true);
    testsupport::AnimationTime time;
    ASSERT_TRUE(tap(chip(QStringLiteral("at_risk"))));
    auto shownOf = [&](QWidget* w) { return w ? w->property("selectionShown").toDouble() : -1.0; };
    auto card = [&](const QString& key) { return named(QStringLiteral("crmPipelineCard"), QStringLiteral("segmentKey"), key); };
    EXPECT_NEAR(shownOf(chip(QStringLiteral("at_risk"))), 0.0, 0.02);
    EXPECT_NEAR(shownOf(chip(QStringLiteral("all"))), 1.0, 0.02);
    EXPECT_NEAR(shownOf(card(QStringLiteral("at_risk"))), 0.0, 0.02);
    ASSERT_TRUE(time.advance(100));
    EXPECT_NEAR(shownOf(chip(QStringLiteral("at_risk"))), 0.5, 0.02);
    EXPECT_NEAR(shownOf(chip(QStringLiteral("all"))), 0.5, 0.02);
    EXPECT_NEAR(shownOf(card(QStringLiteral("at_risk"))), 0.5, 0.02);
    ASSERT_TRUE(time.advance(100));
    EXPECT_NEAR(shownOf(chip(QStringLiteral("at_risk"))), 1.0, 0.02);
    EXPECT_NEAR(shownOf(card(QStringLiteral("all"))), 0.0, 0.02);

    // New counts: 1 new of 4 where the demo had its own share.
    const double was = double(crm()->count("new")) /
                       (crm()->count("new") + crm()->count("active") + crm()->count("at_risk") + crm()->count("churning"));
    backend.script(kGet, kBundle,
                   fake::Reply::json(QJsonObject{{"pipeline", QJsonObject{{"new", 1}, {"active", 1}, {"at_risk", 1}, {"churning", 1}}}}), 1);
    testsupport::Pending<std::monostate> load;
    testsupport::start(crm()->forcedLoad(), load);
    // The ring of this build (a later build would be another one), shown in
    // the turn after the load (a busy machine's wait may end between the two).
    QPointer<crm_pipeline::DonutRing> ring;
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
        ring = load.done ? shown<crm_pipeline::DonutRing>(QStringLiteral("crmDonutRing")) : nullptr;
        return ring && ring->total() == 4;
    })) << "the new counts' ring never showed";
    EXPECT_NEAR(ring->shownFraction(QStringLiteral("new")), was, 0.02);
    ASSERT_TRUE(time.advance(75));
    ASSERT_TRUE(ring);
    EXPECT_NEAR(ring->shownFraction(QStringLiteral("new")), (was + 0.25) / 2, 0.02);
    ASSERT_TRUE(time.advance(75));
    ASSERT_TRUE(ring);
    EXPECT_NEAR(ring->shownFraction(QStringLiteral("new")), 0.25, 0.02);
    AppAnim::setEnabled(false);
}

TEST_F(OwnerCrmTest, ChangeEventsReloadOncePerWindowAndTheLastOneIsNotLost) {
    startApp();
    ASSERT_TRUE(signInTo(QStringLiteral("demo.owner"), QStringLiteral("/owner")));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    auto* db = session->hostedDb->fakeClient();
    auto screen = std::make_unique<OwnerCrmScreen>(session->container(), false);
    screen->resize(1200, 800);
    screen->show();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !screen->loading(); }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    ASSERT_TRUE(screen->realtimeConnected());
    QStringList bindings;
    for (const auto& b : db->bindingsOf(QStringLiteral("owner-crm"))) bindings << b.event + QLatin1Char(':') + b.table;
    EXPECT_EQ(bindings, (QStringList{"INSERT:client_profile", "INSERT:client_subscriptions", "UPDATE:client_subscriptions"}));
    const int before = gets(kBundle);
    // Events at 0.5, 1 and 2 s after the screen opened: one reload at 3 s.
    ASSERT_TRUE(testsupport::advanceQuietly(clock, 500, 50));
    ASSERT_TRUE(db->deliver(QStringLiteral("owner-crm"), QStringLiteral("INSERT"), QStringLiteral("client_profile")));
    ASSERT_TRUE(testsupport::advanceQuietly(clock, 500, 50));
    ASSERT_TRUE(db->deliver(QStringLiteral("owner-crm"), QStringLiteral("UPDATE"), QStringLiteral("client_subscriptions")));
    ASSERT_TRUE(testsupport::advanceQuietly(clock, 1000, 50));
    ASSERT_TRUE(db->deliver(QStringLiteral("owner-crm"), QStringLiteral("INSERT"), QStringLiteral("client_subscriptions")));
    ASSERT_TRUE(testsupport::advanceQuietly(clock, 900, 50));
    EXPECT_EQ(gets(kBundle), before) << "nothing inside the first window";
    ASSERT_TRUE(testsupport::advanceQuietly(clock, 200, 50));
    EXPECT_EQ(gets(kBundle), before + 1) << "one reload at 3 s, fetching the bundle anew";
    // An event at 3.5 s: the next reload at 6 s.
    ASSERT_TRUE(testsupport::advanceQuietly(clock, 400, 50));
    ASSERT_TRUE(db->deliver(QStringLiteral("owner-crm"), QStringLiteral("INSERT"), QStringLiteral("client_profile")));
    ASSERT_TRUE(testsupport::advanceQuietly(clock, 2300, 50));
    EXPECT_EQ(gets(kBundle), before + 1);
    ASSERT_TRUE(testsupport::advanceQuietly(clock, 300, 50));
    EXPECT_EQ(gets(kBundle), before + 2);
    ASSERT_TRUE(testsupport::advanceQuietly(clock, 6000, 500));
    EXPECT_EQ(gets(kBundle), before + 2) << "nothing more without events";
    screen.reset();
    EXPECT_FALSE(db->openChannels().contains(QStringLiteral("owner-crm"))) << "the channel goes with the screen";
}

TEST_F(OwnerCrmTest, AFailedFirstLoadSaysSoAndRetries) {
    backend.script(kGet, kBundle, fake::Reply::detail(500, QStringLiteral("boom")), 20);
    startApp();
    ASSERT_TRUE(signInTo(QStringLiteral("demo.owner"), QStringLiteral("/owner")));
    router()->go(QStringLiteral("/owner/crm"));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return crm() && !crm()->loading(); }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_TRUE(crm()->loadFailed());
    EXPECT_TRUE(anyLabelReads(QStringLiteral("Impossibile caricare i dati del CRM")));
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("crmPipelineHeader"))) << "the layout stays";
    EXPECT_EQ(crm()->count("active"), 0);
    // The kit's load error, as a row in the banner.
    QWidget* retry = shown<QWidget>(QStringLiteral("crmRetry"));
    ASSERT_TRUE(retry);
    auto* error = qobject_cast<LoadErrorView*>(retry->parentWidget());
    ASSERT_TRUE(error) << "the banner is a LoadErrorView";
    EXPECT_EQ(error->message(), QStringLiteral("Impossibile caricare i dati del CRM"));
    EXPECT_EQ(error->retryButton(), retry);
    // The clients' and the memberships' counts nobody could read show no
    // number that looks like data: the load error stands in place of their
    // cards, and no chip counts "Tutti 0".
    for (const QSize size : {QSize(1440, 900), QSize(1000, 700)}) {
        app->resize(size);
        ASSERT_TRUE(testsupport::waitUntilQuiet());
        for (const char* t : {"clienti", "abbonamenti"}) {
            SCOPED_TRACE(std::string(t) + " " + std::to_string(size.width()));
            crm()->setCrmTab(QString::fromLatin1(t));
            ASSERT_TRUE(testsupport::waitUntilQuiet());
            EXPECT_TRUE(allShown<QWidget>(QStringLiteral("crmPipelineCard")).isEmpty()) << "no card counts 0";
            EXPECT_FALSE(shown<QWidget>(QStringLiteral("crmEngagementPill")));
            EXPECT_FALSE(shown<QWidget>(QStringLiteral("crmChipsAndFilter"))) << "no chip counts Tutti 0";
            QWidget* again = shown<QWidget>(QStringLiteral("crmRetry"));
            ASSERT_TRUE(again);
            EXPECT_TRUE(qobject_cast<LoadErrorView*>(again->parentWidget()));
            EXPECT_EQ(allShown<QWidget>(QStringLiteral("crmRetry")).size(), 1) << "one Riprova";
            keepShot(QStringLiteral("owner-crm-%1-load-failed-%2x%3.png").arg(QString::fromLatin1(t)).arg(size.width()).arg(size.height()));
        }
    }
    crm()->setCrmTab(QStringLiteral("clienti"));
    app->resize(1440, 900);
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    backend.clearScripts();
    ASSERT_TRUE(tap(shown<QWidget>(QStringLiteral("crmRetry"))));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return !crm()->loadFailed(); }));
    EXPECT_GT(crm()->count("active"), 0);
    EXPECT_FALSE(anyLabelReads(QStringLiteral("Impossibile caricare i dati del CRM")));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_FALSE(allShown<QWidget>(QStringLiteral("crmPipelineCard")).isEmpty()) << "the read counts show";
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("crmChipsAndFilter")));
}

// A first load the server never answers says so in the banner, with Riprova.
TEST_F(OwnerCrmTest, AFirstLoadThatTimesOutSaysSo) {
    backend.script(kGet, kBundle, fake::Reply::silent(), 20);
    startApp();
    ASSERT_TRUE(signInTo(QStringLiteral("demo.owner"), QStringLiteral("/owner")));
    router()->go(QStringLiteral("/owner/crm"));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return crm() && crm()->loadFailed(); }, 500));
    QWidget* retry = shown<QWidget>(QStringLiteral("crmRetry"));
    ASSERT_TRUE(retry);
    auto* error = qobject_cast<LoadErrorView*>(retry->parentWidget());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message(), QStringLiteral("Il server non ha risposto in tempo. Riprova."));
    // The empty lists below claim nothing about clients nobody could read.
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_FALSE(anyLabelReads(QStringLiteral("Nessun cliente a rischio! Ottima fidelizzazione.")));
    EXPECT_TRUE(anyLabelReads(QStringLiteral("Clienti non caricati: premi Riprova qui sopra.")));
    keepShotSizes(QStringLiteral("owner-crm-timed-out"));
}

TEST_F(OwnerCrmTest, ALoadStartedBeforeAGymSwitchNeverShowsTheOldGym) {
    startApp();
    ASSERT_TRUE(opened());
    ASSERT_GT(crm()->count("active"), 0) << "Milano's clients";
    // A reload of Milano whose answer comes late, then the switch to Torino,
    // whose bundle cannot be read.
    const QJsonObject lateMilano{{"pipeline", QJsonObject{{"active", 999}}}, {"analytics", QJsonObject()}, {"at_risk", QJsonArray()},
                                 {"pipeline_clients", QJsonObject()},      {"subscription_pipeline", QJsonObject()},
                                 {"subscription_attention", QJsonArray()}, {"subscription_buckets", QJsonObject()}};
    backend.script(kGet, kBundle, fake::Reply::json(lateMilano).heldBack(), 1);
    platform::runDetached(crm()->forcedLoad());
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.heldCount(kBundle) == 1; }));
    backend.script(kGet, kBundle, fake::Reply::detail(500, QStringLiteral("boom")), 20);
    session->container().notifier(activeGymIdProvider).set(QStringLiteral("g2"));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return crm() && crm()->loadFailed(); }));
    EXPECT_EQ(crm()->count("active"), 0) << "Milano's lists go with the switch";
    backend.releaseHeld(kBundle);
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_NE(crm()->count("active"), 999) << "Milano's late answer is dropped";
    EXPECT_EQ(crm()->count("active"), 0);
    EXPECT_TRUE(crm()->loadFailed());
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("crmRetry"))) << "Torino's failed load offers a retry";
    // Torino's bundle comes back.
    backend.clearScripts();
    ASSERT_TRUE(tap(shown<QWidget>(QStringLiteral("crmRetry"))));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return !crm()->loadFailed() && !crm()->loading(); }));
    EXPECT_NE(crm()->count("active"), 999);
}

TEST_F(OwnerCrmTest, RegistraOpensTheWizardAndTheListReloadsWhenItCloses) {
    startApp();
    ASSERT_TRUE(opened());
    const int before = gets(QStringLiteral("/api/owner/crm/bundle"));
    auto* reg = shown<KitPressable>(QStringLiteral("crmRegister"));
    ASSERT_TRUE(reg);
    reg->activate();
    ClientRegistrationWizard* w = nullptr;
    ASSERT_TRUE(testsupport::waitUntil([&] { return (w = shown<ClientRegistrationWizard>(QStringLiteral("enrolmentWizard"))) != nullptr; }));
    w->closeWizard();
    ASSERT_TRUE(testsupport::waitUntil([&] { return gets(QStringLiteral("/api/owner/crm/bundle")) > before; }))
        << "the client list is read again once the wizard closed";
    // A day visitor's "Registra come socio" opens it prefilled.
    crm()->openRegistration(QJsonObject{{"last_name", " Ricciardi "}, {"first_name", "Emma"}, {"phone", "+39 347 551 2093"}});
    ASSERT_TRUE(testsupport::waitUntil([&] { return (w = shown<ClientRegistrationWizard>(QStringLiteral("enrolmentWizard"))) != nullptr; }));
    EXPECT_EQ(w->state().lastName, QStringLiteral("Ricciardi"));
    EXPECT_EQ(w->state().phone, QStringLiteral("+39 347 551 2093"));
    EXPECT_EQ(w->state().email, QString());
}

}  // namespace owner_crm_screen_test
