// The desk's "Utenti" page in the real program for demo.staff: the members as
// the backend lists them with the day's figures, the chips and the search,
// the check-in sheet from the quick actions, a removal (a developer's tool,
// offered only with the developer setting) that asks first and sends no
// subscription cancel, a live check-in's toast, and today's check-ins read
// again every 10 s of the program clock.

#include "screens/desk/staff_enrolment_wizard.h"
#include "screens/desk/staff_dashboard_screen.h"

#include "core/heap_trim.h"
#include "screens/console_fixture.h"
#include "screens/desk/staff_manual_check_in.h"
#include "support/fake_backend.h"
#include "providers/staff_permissions_provider.h"
#include "support/wheel_turns.h"
#include "support/fake_gym.h"
#include "support/fake_desk_data.h"
#include "support/window_driver.h"
#include "widgets/overlay_host.h"
#include "widgets/app_button.h"
#include "widgets/app_toast.h"
#include "widgets/desk/desk_member_list.h"
#include "widgets/page_focus.h"
#include "widgets/search_field.h"
#include "widgets/tinted_box.h"
#include "widgets/wheel_pull_refresh.h"

#include <QAccessible>
#include <QPointer>
#include <QSet>
#include <QHash>
#include <QChildEvent>
#include <QLineEdit>
#include <QListView>
#include <QScrollArea>
#include <QImage>
#include <QScrollBar>
#include <QTest>

namespace staff_dashboard_screen_test {

const QString kGet = QStringLiteral("GET");
const QString kPost = QStringLiteral("POST");

class StaffDashboardTest : public testsupport::ConsoleTest {
protected:
    void TearDown() override {
        backend.releaseHeld();
        ConsoleTest::TearDown();
    }
    StaffDashboardScreen* page() { return shown<StaffDashboardScreen>(QStringLiteral("staffDashboardScreen")); }
    bool openDesk(QSize size = QSize(1000, 700)) {
        startApp(size);
        if (!signInTo(QStringLiteral("demo.staff"), QStringLiteral("/staff/members"))) return false;
        if (!testsupport::waitUntilAdvancing(clock, [&] { return page() && !page()->shownMembers().isEmpty(); })) return false;
        return testsupport::waitUntilQuiet();
    }
    QStringList shownIds() {
        QStringList out;
        for (const QJsonObject& m : page()->shownMembers()) out << m.value("id").toString();
        return out;
    }
    // The members the painted list holds while it is shown.
    QStringList tileIds() {
        DeskMemberList* list = page()->memberList();
        return list && list->isVisible() ? list->ids() : QStringList();
    }
    // A click on the actions icon of a member's card, where it is painted.
    bool clickActions(const QString& id) {
        DeskMemberList* list = page()->memberList();
        const QRect card = list->cardRect(id);
        if (card.isEmpty()) return false;
        QTest::mouseClick(list->view()->viewport(), Qt::LeftButton, {}, DeskMemberList::actionsRect(card).center().toPoint());
        return true;
    }
    void tapChip(const QString& label) {
        TintedBox* chip = nullptr;
        for (TintedBox* c : allShown<TintedBox>(QStringLiteral("staffFilterChip")))
            if (c->property("label").toString() == label) chip = c;
        ASSERT_NE(chip, nullptr) << label.toStdString();
        // The chip may lie below the fold of the page: pressed where it is.
        QTest::mouseClick(chip, Qt::LeftButton, {}, chip->rect().center());
        ASSERT_TRUE(testsupport::waitUntilQuiet());
    }
    void type(const QString& text) {
        auto* field = shown<AppSearchField>(QStringLiteral("staffMemberSearch"));
        ASSERT_TRUE(field);
        field->input()->selectAll();
        if (text.isEmpty()) QTest::keyClick(field->input(), Qt::Key_Backspace);
        else QTest::keyClicks(field->input(), text);
        ASSERT_TRUE(testsupport::waitUntilQuiet());
    }
    QString toast() {
        QWidget* t = currentAppToast();
        auto* l = t ? t->findChild<QLabel*>(QStringLiteral("appToastMessage")) : nullptr;
        return l ? l->text() : QString();
    }
    QString staffId() { return backend.gym().account(QStringLiteral("demo.staff"))->userId; }
    // The desk's window at `size`, active, with the staff member's rights
    // read before the program starts (signed in, `keeper` watching them) or
    // held by the backend until the test lets them go (not signed in yet).
    void startWithRights(QSize size, bool rightsFirst, QObject& keeper) {
        if (rightsFirst) {
            ASSERT_TRUE(session->signIn(QStringLiteral("demo.staff")));
            session->container().watch(myStaffPermissionsProvider, &keeper, [](const auto&) {});
            ASSERT_TRUE(testsupport::waitUntil([&] { return session->container().read(myStaffPermissionsProvider).hasValue(); }));
        } else {
            backend.setAnswersHeld(true, kRightsPath);
        }
        startApp(size);
        app->activateWindow();
        QApplication::setActiveWindow(app.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(app.get(), testsupport::kWaitMs));
    }
    static inline const QString kRightsPath = QStringLiteral("/api/staff/my-permissions");
};

TEST_F(StaffDashboardTest, MembersInServerOrderWithTheDaysFigures) {
    ASSERT_TRUE(openDesk());
    const QList<fake::DeskDemoMember> seeds = fake::deskDemoMembers(QStringLiteral("g1"));
    QStringList order;
    for (const fake::DeskDemoMember& m : seeds) order << m.id;
    EXPECT_EQ(shownIds(), order);
    EXPECT_EQ(tileIds(), order);
    const QString count = QStringLiteral("%1 clienti").arg(seeds.size());
    EXPECT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return labelText(QStringLiteral("staffStatMembers")) == count; }));
    const QString checkins = labelText(QStringLiteral("staffStatCheckins"));
    EXPECT_TRUE(checkins.endsWith(QStringLiteral(" check-in oggi"))) << checkins.toStdString();
    EXPECT_NE(checkins.left(1), QString::fromUtf8("…"));
    // Members without a photo carry the red dot: all but those whose
    // picture the gym holds (the demo client's account has hers).
    const fake::WorldGym& milano = backend.gym().world().gym(QStringLiteral("g1"));
    int withoutPicture = 0;
    for (const fake::DeskDemoMember& m : seeds) withoutPicture += milano.member(m.id)->picture.isEmpty();
    EXPECT_GT(withoutPicture, 0);
    EXPECT_LT(withoutPicture, seeds.size());
    EXPECT_EQ(page()->memberList()->withoutPhoto(), withoutPicture);
    keepShot(QStringLiteral("desk-members-1000x700.png"));
    // The same page on a wide window and on a compact one.
    for (const QSize size : {QSize(1440, 900), QSize(420, 860)}) {
        app->resize(size);
        ASSERT_TRUE(testsupport::waitUntilQuiet());
        EXPECT_EQ(shownIds(), order);
        keepShot(QStringLiteral("desk-members-%1x%2.png").arg(size.width()).arg(size.height()));
    }
}

// The narrow page's first showing: the window's first paint of it draws its
// title, its actions and the day's figures; its search, its chips and its
// members come on later paints, one after the other (all of it drawn for
// the first time in one paint, with the shell, went over a frame at the
// sign-in at the large gym). Each is drawn in the end.
TEST_F(StaffDashboardTest, TheNarrowPagesFirstPaintDrawsItsTopBeforeItsSearchChipsAndMembers) {
    ASSERT_TRUE(openDesk());
    // A page made now, every list already read, tall enough to show all of them.
    auto* fresh = new StaffDashboardScreen(session->container());
    fresh->resize(1000, 1600);
    // Which paint of the window first drew each part (a filter on each part,
    // put on it as it is placed, before anything holds its paints back).
    struct Watch : QObject {
        QWidget* window = nullptr;
        int paints = 0;
        QHash<QString, int> firstAt;
        QHash<QString, QPointer<QWidget>> parts;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (watched == window && event->type() == QEvent::UpdateRequest) ++paints;
            if (event->type() == QEvent::Paint && watched != window) {
                const QString name = watched->objectName();
                if (parts.value(name) == watched && !firstAt.contains(name)) firstAt.insert(name, paints);
            }
            return false;
        }
    } watch;
    // Spots each part as it is placed on the page.
    struct Spotter : QObject {
        Watch* watch = nullptr;
        QStringList names;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() != QEvent::ChildAdded) return false;
            auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child());
            if (child && watch->window->isAncestorOf(child) && names.contains(child->objectName()) &&
                !watch->parts.contains(child->objectName())) {
                watch->parts.insert(child->objectName(), child);
                child->installEventFilter(watch);
            }
            return false;
        }
    } spotter;
    watch.window = fresh;
    spotter.watch = &watch;
    spotter.names = {QStringLiteral("staffDashboardTitle"), QStringLiteral("staffMemberSearch"), QStringLiteral("staffFilterChips"),
                     QStringLiteral("deskMemberList")};
    fresh->installEventFilter(&watch);
    qApp->installEventFilter(&spotter);
    fresh->show();
    const bool drawn = testsupport::waitUntil([&] { return watch.firstAt.size() == spotter.names.size(); });
    qApp->removeEventFilter(&spotter);
    ASSERT_TRUE(drawn) << "drawn: " << testing::PrintToString(watch.firstAt.keys());
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    const int title = watch.firstAt.value(QStringLiteral("staffDashboardTitle"));
    const int search = watch.firstAt.value(QStringLiteral("staffMemberSearch"));
    const int chips = watch.firstAt.value(QStringLiteral("staffFilterChips"));
    const int members = watch.firstAt.value(QStringLiteral("deskMemberList"));
    EXPECT_GE(title, 1);
    EXPECT_GT(search, title) << "the search was drawn in the paint of the page's title";
    EXPECT_GT(chips, search) << "the chips were drawn in the paint of the search";
    EXPECT_GT(members, chips) << "the members were drawn in the paint of the chips";
    for (const QPointer<QWidget>& part : watch.parts) {
        ASSERT_TRUE(part);
        EXPECT_TRUE(part->isVisible()) << part->objectName().toStdString();
    }
    EXPECT_FALSE(fresh->memberList()->members().isEmpty());
    for (const QPointer<QWidget>& part : watch.parts) if (part) part->removeEventFilter(&watch);
    fresh->removeEventFilter(&watch);
    delete fresh;
}

TEST_F(StaffDashboardTest, TheWorkspaceMadeOrEndedAtTheBreakpointGivesItsPagesBack) {
    // Crossing the breakpoint makes the wide workspace, or ends it and its
    // register's rows: what the building left and what the rows held go back
    // to the system once the program is quiet.
    ASSERT_TRUE(openDesk());
    clock.advance(core::kHeapTrimDelayMs);
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    ASSERT_FALSE(core::heapTrimPending());
    const int before = core::heapTrimsDone();
    app->resize(QSize(1440, 900));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    ASSERT_NE(page()->desktop(), nullptr);
    EXPECT_TRUE(core::heapTrimPending()) << "the workspace was made and asked for no trim";
    clock.advance(core::kHeapTrimDelayMs);
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_EQ(core::heapTrimsDone(), before + 1);
    ASSERT_FALSE(core::heapTrimPending());
    app->resize(QSize(1000, 700));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    ASSERT_EQ(page()->desktop(), nullptr);
    EXPECT_TRUE(core::heapTrimPending()) << "the workspace went and asked for no trim";
    clock.advance(core::kHeapTrimDelayMs);
    EXPECT_EQ(core::heapTrimsDone(), before + 2);
}

TEST_F(StaffDashboardTest, ChipsAndSearchNarrowTheList) {
    ASSERT_TRUE(openDesk());
    struct Case {
        const char* chip;
        QStringList ids;
    } cases[] = {
        {"Cash", {"m-119"}},
        {"In ritardo", {"m-103", "m-107", "m-109", "m-114", "m-117"}},
        {"Da verificare", {"m-105", "m-121"}},
        {"Cert mancante", {"m-108", "m-114", "m-119"}},
    };
    const QStringList all = shownIds();
    // The desk's regulars the demo tells about (the rest of the gym is made up).
    const auto named = [](const QStringList& ids) {
        QStringList out;
        for (const QString& id : ids)
            if (id.startsWith(QLatin1String("m-1"))) out << id;
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chip);
        tapChip(QString::fromUtf8(c.chip));
        EXPECT_EQ(named(shownIds()), c.ids);
        EXPECT_EQ(tileIds(), shownIds());
        EXPECT_LT(shownIds().size(), all.size());
        tapChip(QString::fromUtf8(c.chip));  // the selected chip clears its group
        EXPECT_EQ(shownIds(), all);
    }
    // The two groups combine: lapsed members with a missing certificate.
    tapChip(QStringLiteral("In ritardo"));
    tapChip(QStringLiteral("Cert mancante"));
    EXPECT_EQ(named(shownIds()), QStringList{QStringLiteral("m-114")});
    tapChip(QStringLiteral("In ritardo"));
    tapChip(QStringLiteral("Cert mancante"));

    type(QStringLiteral("G"));
    EXPECT_EQ(shownIds(), all) << "one character does not filter";
    type(QStringLiteral("CHIARA GALL"));
    EXPECT_EQ(named(shownIds()), QStringList{QStringLiteral("m-104")});
    type(QStringLiteral("zzz"));
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("staffMembersEmpty")));
    type(QString());
    EXPECT_EQ(shownIds(), all);
}

TEST_F(StaffDashboardTest, TheNarrowListLetsItsMembersGoWhileTheWorkspaceShows) {
    // The narrow page stays made once shown; while the wide workspace is the
    // page shown its list holds no member and no search text, and placed
    // again it lists every member (and searches them) as before.
    fake::setLargeGymMembers(backend.gym(), fake::kLargeGymMembers);
    ASSERT_TRUE(openDesk());
    DeskMemberList* list = page()->memberList();
    ASSERT_NE(list, nullptr);
    const QStringList all = tileIds();
    ASSERT_EQ(all.size(), fake::kLargeGymMembers);
    EXPECT_EQ(list->heldMembers(), fake::kLargeGymMembers);
    EXPECT_EQ(list->heldSearchTexts(), fake::kLargeGymMembers);
    const int builds = page()->narrowBuilds();
    for (int round = 0; round < 2; ++round) {
        app->resize(QSize(1440, 900));
        ASSERT_TRUE(testsupport::waitUntilQuiet());
        ASSERT_NE(page()->desktop(), nullptr);
        EXPECT_EQ(page()->memberList(), list) << "the narrow page is kept";
        EXPECT_EQ(list->heldMembers(), 0) << "round " << round;
        EXPECT_EQ(list->heldSearchTexts(), 0) << "round " << round;
        EXPECT_TRUE(list->members().isEmpty());
        app->resize(QSize(1000, 700));
        ASSERT_TRUE(testsupport::waitUntilQuiet());
        ASSERT_EQ(page()->desktop(), nullptr);
        EXPECT_EQ(list->heldMembers(), fake::kLargeGymMembers) << "round " << round;
        EXPECT_EQ(list->heldSearchTexts(), fake::kLargeGymMembers) << "round " << round;
        EXPECT_EQ(tileIds(), all) << "round " << round;
        EXPECT_EQ(page()->narrowBuilds(), builds + round + 1) << "built once per placing";
    }
    type(QStringLiteral("ferri"));
    ASSERT_FALSE(tileIds().isEmpty());
    EXPECT_LT(tileIds().size(), all.size());
    for (const QJsonObject& m : list->members()) {
        const QString text = (m.value("name").toString() + m.value("username").toString() + m.value("email").toString()).toLower();
        EXPECT_TRUE(text.contains(QStringLiteral("ferri"))) << m.value("id").toString().toStdString();
    }
}

TEST_F(StaffDashboardTest, ALargeGymIsListedAsPaintedCardsAndTheSearchNarrowsIt) {
    fake::setLargeGymMembers(backend.gym(), fake::kLargeGymMembers);
    ASSERT_TRUE(openDesk());
    const QStringList all = shownIds();
    ASSERT_EQ(all.size(), fake::kLargeGymMembers);
    EXPECT_EQ(QSet<QString>(all.begin(), all.end()).size(), all.size()) << "every member once";
    QStringList demo;
    for (const fake::DeskDemoMember& m : fake::deskDemoMembers(QStringLiteral("g1"))) demo << m.id;
    EXPECT_EQ(all.mid(0, demo.size()), demo) << "the demo members first";
    EXPECT_EQ(tileIds(), all);
    // No widget per member: the cards are painted.
    EXPECT_LT(page()->memberList()->findChildren<QWidget*>().size(), 10);
    auto* scroll = shown<QScrollArea>(QStringLiteral("staffDashboardScroll"));
    ASSERT_TRUE(scroll);
    scroll->verticalScrollBar()->setValue(page()->memberList()->mapTo(scroll->widget(), QPoint(0, 0)).y() - 120);
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    keepShot(QStringLiteral("desk-members-large-1000x700.png"));

    type(QStringLiteral("ferri"));
    QStringList expected;
    for (const QJsonObject& m : page()->memberList()->members()) expected << m.value("id").toString();
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_LT(expected.size(), all.size());
    for (const QJsonObject& m : page()->shownMembers()) {
        const QString text = (m.value("name").toString() + m.value("username").toString() + m.value("email").toString()).toLower();
        EXPECT_TRUE(text.contains(QStringLiteral("ferri"))) << m.value("id").toString().toStdString();
    }
    EXPECT_EQ(tileIds(), shownIds());
    type(QString());
    EXPECT_EQ(tileIds(), all);

    // A tap on a card far down the list opens that member.
    const QString far = all.at(4321);
    DeskMemberList* list = page()->memberList();
    const QRect card = list->cardRect(far);
    ASSERT_FALSE(card.isEmpty());
    QTest::mouseClick(list->view()->viewport(), Qt::LeftButton, {}, QPoint(card.left() + card.width() / 3, card.center().y()));
    EXPECT_TRUE(testsupport::waitUntil([&] { return backend.count(kGet, QStringLiteral("/api/staff/member/") + far) > 0; }));
}

TEST_F(StaffDashboardTest, TheCheckInIconOpensTheManualSheet) {
    ASSERT_TRUE(openDesk());
    auto* icon = shown<KitPressable>(QStringLiteral("staffQuickCheckIn"));
    ASSERT_TRUE(icon) << "Reception checks members in";
    icon->activate();
    ASSERT_TRUE(testsupport::waitUntil([&] {
        auto* s = shown<ManualCheckInSheet>(QStringLiteral("manualCheckInSheet"));
        return s && !s->loading();
    }));
    EXPECT_FALSE(shown<ManualCheckInSheet>(QStringLiteral("manualCheckInSheet"))->notCheckedIn().isEmpty());
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<QWidget>(QStringLiteral("turnstileRow")); }));
    keepShot(QStringLiteral("desk-checkin-sheet-1000x700.png"));
}

// The forced removal is the developer's: with MOVARA_DEV_TOOLS=1 only.
struct DeskDevTools {
    DeskDevTools() { qputenv("MOVARA_DEV_TOOLS", "1"); }
    ~DeskDevTools() { qunsetenv("MOVARA_DEV_TOOLS"); }
};

// The program a clerk starts shows no developer's tool: the cards offer no
// actions icon (a click where it would be opens the chat, which took its
// place), and the menu key opens nothing.
TEST_F(StaffDashboardTest, WithoutTheDeveloperSettingTheCardsOfferNoRemoval) {
    qunsetenv("MOVARA_DEV_TOOLS");
    ASSERT_TRUE(openDesk());
    const QString id = QStringLiteral("m-119");
    ASSERT_TRUE(tileIds().contains(id));
    DeskMemberList* list = page()->memberList();
    EXPECT_FALSE(list->actionsShown());
    EXPECT_EQ(list->chatRectOf(list->cardRect(id)), DeskMemberList::actionsRect(list->cardRect(id)));
    const int conversations = backend.count(kGet, QStringLiteral("/api/messages/conversations"));
    ASSERT_TRUE(clickActions(id));
    // The click where the actions icon was is the chat's: it reads the conversations.
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.count(kGet, QStringLiteral("/api/messages/conversations")) > conversations; }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_FALSE(shown<TintedBox>(QStringLiteral("staffMemberRemoveEntry")));
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("staffMemberActionsSheet")));
    EXPECT_EQ(backend.count(kPost, QStringLiteral("/api/staff/kick-client/") + id), 0);
}

TEST_F(StaffDashboardTest, RemovalAsksThenSendsNoCancelAndTheListReloads) {
    const DeskDevTools devTools;
    ASSERT_TRUE(openDesk());
    const qsizetype listed = shownIds().size();
    const QString id = QStringLiteral("m-119");
    ASSERT_TRUE(tileIds().contains(id)) << tileIds().join(',').toStdString() << " / " << shownIds().join(',').toStdString();
    // Dismissed dialog: nothing sent.
    ASSERT_TRUE(clickActions(id));
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<TintedBox>(QStringLiteral("staffMemberRemoveEntry")); }));
    testsupport::clickThrough(app.get(), shown<TintedBox>(QStringLiteral("staffMemberRemoveEntry")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<KitPressable>(QStringLiteral("staffKickCancel")); }));
    shown<KitPressable>(QStringLiteral("staffKickCancel"))->activate();
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_EQ(backend.count(kPost, QStringLiteral("/api/staff/kick-client/") + id), 0);

    ASSERT_TRUE(clickActions(id));
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<TintedBox>(QStringLiteral("staffMemberRemoveEntry")); }));
    testsupport::clickThrough(app.get(), shown<TintedBox>(QStringLiteral("staffMemberRemoveEntry")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<KitPressable>(QStringLiteral("staffKickConfirm")); }));
    shown<KitPressable>(QStringLiteral("staffKickConfirm"))->activate();
    ASSERT_TRUE(testsupport::waitUntil([&] { return toast() == QStringLiteral("Pietro Ferri rimosso dalla palestra"); }));
    const QList<fake::RecordedRequest> kicks = backend.requests(kPost, QStringLiteral("/api/staff/kick-client/") + id);
    ASSERT_EQ(kicks.size(), 1);
    EXPECT_EQ(kicks.first().queryValue("cancel_subscription"), std::nullopt);
    EXPECT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return !shownIds().contains(id) && shownIds().size() == listed - 1; }));
}

TEST_F(StaffDashboardTest, ALiveCheckInToastsAndTheDaysCheckInsAreReadEveryTenSeconds) {
    ASSERT_TRUE(openDesk());
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.webSocketCount() > 0; }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    const QString path = QStringLiteral("/api/staff/checkins/today");
    const int before = backend.count(kGet, path);
    ASSERT_TRUE(testsupport::advanceQuietly(clock, 10050, 500));
    EXPECT_TRUE(testsupport::waitUntil([&] { return backend.count(kGet, path) > before; }));
    testsupport::LogCapture log;
    backend.sendFrameToUser(staffId(), QJsonObject{{"type", "client_checkin"}, {"member_name", "Sara Esposito"},
                                                   {"username", "sara.esposito"}, {"guest_of", "Marco Bianchi"}});
    EXPECT_TRUE(testsupport::waitUntil([&] { return toast() == QString::fromUtf8("✅ Check-in: Sara Esposito · ospite da Marco Bianchi"); }))
        << toast().toStdString();
    // The log says that a check-in came, never who came.
    EXPECT_TRUE(log.joined().contains(QStringLiteral("[STAFF] Showing a check-in"))) << log.joined().toStdString();
    for (const char* who : {"sara.esposito", "Sara Esposito", "Marco Bianchi"})
        EXPECT_FALSE(log.joined().contains(QString::fromUtf8(who))) << who;
}

// A pull is wheel turns upwards once the page is at its top; turns while it
// is not scroll it up and read nothing. The pull is tried from where the
// page opened (its top) and from its search brought into view below the
// requests' cards, as typing into it does.
TEST_F(StaffDashboardTest, APullPastTheTopReadsTheMembersAndCheckInsAgainAndSpinsUntilBothAnswered) {
    ASSERT_TRUE(openDesk());
    const QString members = QStringLiteral("/api/staff/members");
    const QString checkins = QStringLiteral("/api/staff/checkins/today");
    auto* scroll = page()->findChild<QScrollArea*>(QStringLiteral("staffDashboardScroll"));
    ASSERT_TRUE(scroll);
    QScrollBar* bar = scroll->verticalScrollBar();
    auto* search = shown<AppSearchField>(QStringLiteral("staffMemberSearch"));
    ASSERT_TRUE(search);
    const QPointF at(200, 200);
    for (const bool fromTheSearch : {false, true}) {
        SCOPED_TRACE(fromTheSearch ? "the page scrolled down to its search" : "the page where it opened");
        ASSERT_TRUE(testsupport::waitUntilQuiet());
        if (fromTheSearch) {
            page_focus::bringIntoView(search->input());
            ASSERT_GT(bar->value(), bar->minimum()) << "the search lies below the fold of the page";
        }
        const int memberReads = backend.count(kGet, members);
        const int checkinReads = backend.count(kGet, checkins);
        backend.setAnswersHeld(true, members);
        // Up to the top a notch at a time, as a hand turns the wheel.
        ASSERT_TRUE(testsupport::wheelUpToTop(scroll, at));
        EXPECT_FALSE(page()->pull()->isRefreshing()) << "the turns that scrolled the page pulled";
        ASSERT_TRUE(testsupport::waitUntilQuiet());
        EXPECT_EQ(backend.count(kGet, members), memberReads);
        EXPECT_EQ(backend.count(kGet, checkins), checkinReads);
        // A turn past the top, farther than the pull's distance.
        testsupport::turnWheel(scroll, int(WheelPullRefresh::kPullDistance) + 40, at);
        EXPECT_TRUE(page()->pull()->isRefreshing());
        ASSERT_TRUE(testsupport::waitUntil([&] {
            return backend.count(kGet, members) == memberReads + 1 && backend.count(kGet, checkins) > checkinReads;
        })) << "members read " << backend.count(kGet, members) - memberReads << " times, check-ins "
            << backend.count(kGet, checkins) - checkinReads << " times";
        EXPECT_TRUE(page()->pull()->isRefreshing()) << "the members have not answered yet";
        backend.setAnswersHeld(false, members);
        backend.releaseHeld();
        ASSERT_TRUE(testsupport::waitUntil([&] { return !page()->pull()->isRefreshing(); }));
        EXPECT_FALSE(page()->shownMembers().isEmpty());
    }
}

// The narrow page at 1000x700 opens with its search in view however its
// requests' cards come in above it (the search takes the page's first focus
// while they are still to come): the demo's few cards, one a paint, or many
// more, each a paint of its own. The cards push the search down; the page
// follows it, so that a person at the keyboard sees where the focus is.
struct DeskCardsCase {
    const char* name;
    int extraPackRequests;
};
void PrintTo(const DeskCardsCase& c, std::ostream* os) { *os << c.name; }

class StaffDashboardOpenTest : public StaffDashboardTest, public testing::WithParamInterface<DeskCardsCase> {};

TEST_P(StaffDashboardOpenTest, TheNarrowPageOpensWithItsSearchInViewHoweverManyTurnsItsCardsTake) {
    const DeskCardsCase& c = GetParam();
    for (int i = 0; i < c.extraPackRequests; ++i)
        fake::addDeskPackRequest(backend.gym(), QStringLiteral("g1"),
                                 QJsonObject{{"id", QStringLiteral("ptr-extra-%1").arg(i)},
                                             {"client_id", "m-104"},
                                             {"client_name", "Chiara Galli"},
                                             {"name", "Pacchetto 5 sessioni"},
                                             {"sessions_total", 5},
                                             {"price_paid", 225},
                                             {"requested_at", "2026-12-30T10:00:00Z"}});
    ASSERT_TRUE(openDesk());
    // The desk's two, demo.client's own and those added.
    const int cards = 3 + c.extraPackRequests;
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return allShown<QWidget>(QStringLiteral("packRequestCard")).size() == cards; }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    auto* scroll = page()->findChild<QScrollArea*>(QStringLiteral("staffDashboardScroll"));
    ASSERT_TRUE(scroll);
    auto* search = shown<AppSearchField>(QStringLiteral("staffMemberSearch"));
    ASSERT_TRUE(search);
    EXPECT_TRUE(search->input()->hasFocus()) << "the search did not take the page's first focus";
    EXPECT_GT(search->mapTo(scroll->widget(), QPoint(0, 0)).y(), scroll->viewport()->height())
        << "the cards did not come in above the search";
    // In view, clear of the bottom bar floating over the page's foot.
    const QRect box(search->input()->mapTo(scroll->viewport(), QPoint(0, 0)), search->input()->size());
    const QRect clear(0, 0, scroll->viewport()->width(), scroll->viewport()->height() - OverlayHost::bottomBarCover(scroll->viewport()));
    EXPECT_TRUE(clear.contains(box)) << "the focused search is out of view, at " << box.y() << " of " << clear.height();
    keepShot(QStringLiteral("desk-members-opened-%1-cards-1000x700.png").arg(cards));
}

INSTANTIATE_TEST_SUITE_P(Cards, StaffDashboardOpenTest,
                         testing::Values(DeskCardsCase{"demo", 0}, DeskCardsCase{"many", 12}),
                         [](const testing::TestParamInfo<DeskCardsCase>& info) { return std::string(info.param.name); });

// The desk's first focus is its member search, at 1000x700 (the narrow page,
// "Cerca clienti..." under its quick actions) and at 1440x900 (the
// workspace's quick check-in), whether the staff's rights, and with them the
// quick actions, were read before the page took its first focus (a session
// opened with them known) or come after it (held back until then). No other
// control takes it on the way.
// The controls of the desk's page that take the focus, in turn ("<holder>/<control>").
class DeskFocusLog : public QObject {
public:
    explicit DeskFocusLog(std::function<QWidget*()> page) : m_page(std::move(page)) { qApp->installEventFilter(this); }
    ~DeskFocusLog() override { qApp->removeEventFilter(this); }
    QStringList focused;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::FocusIn || !watched->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(watched);
        QWidget* page = m_page();
        if (page && page->isAncestorOf(w))
            focused << (w->parentWidget() ? w->parentWidget()->objectName() : QString()) + QLatin1Char('/') + w->objectName();
        return false;
    }

private:
    std::function<QWidget*()> m_page;
};

// How many colours an image holds (a widget whose paints are held back grabs as one).
int shadesIn(const QImage& image) {
    QSet<QRgb> seen;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) seen.insert(image.pixel(x, y));
    return int(seen.size());
}

struct DeskFocusCase {
    const char* name;
    QSize size;
    bool rightsFirst;
    const char* search;
    const char* action;
};
void PrintTo(const DeskFocusCase& c, std::ostream* os) { *os << c.name; }

class StaffDeskFirstFocusTest : public StaffDashboardTest, public testing::WithParamInterface<DeskFocusCase> {};

TEST_P(StaffDeskFirstFocusTest, TheMemberSearchTakesTheFirstFocusWhenTheRightsComeBeforeOrAfter) {
    const DeskFocusCase& c = GetParam();
    const QString& rightsPath = kRightsPath;
    const QString home = QStringLiteral("/staff/members");
    QObject keeper;
    ASSERT_NO_FATAL_FAILURE(startWithRights(c.size, c.rightsFirst, keeper));
    // Every control of the desk that takes the focus, in turn.
    DeskFocusLog log([this] { return page(); });
    const QStringList& focused = log.focused;
    const auto onDesk = [&] {
        QWidget* f = QApplication::focusWidget();
        return page() && f && page()->isAncestorOf(f);
    };
    if (c.rightsFirst) {
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return router() && router()->location() == home; }));
    } else {
        ASSERT_TRUE(signInTo(QStringLiteral("demo.staff"), home));
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return backend.heldCount(rightsPath) > 0 && onDesk(); }))
            << "the desk took no first focus while its rights were read";
        ASSERT_TRUE(testsupport::waitUntilQuiet());
        EXPECT_FALSE(shown<QWidget>(QString::fromLatin1(c.action))) << "a quick action showed before the rights came";
        backend.setAnswersHeld(false, rightsPath);
        backend.releaseHeld(rightsPath);
    }
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return shown<QWidget>(QString::fromLatin1(c.action)) && onDesk(); }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    auto* search = shown<AppSearchField>(QString::fromLatin1(c.search));
    ASSERT_TRUE(search);
    EXPECT_EQ(QApplication::focusWidget(), search->input());
    // Drawn: its turn to paint came though the page scrolled to it before its title painted.
    EXPECT_GT(shadesIn(search->grab().toImage()), 8) << "the search is not drawn";
    ASSERT_FALSE(focused.isEmpty());
    EXPECT_EQ(focused.first(), QString::fromLatin1(c.search) + QStringLiteral("/searchInput")) << focused.join(u' ').toStdString();
    EXPECT_EQ(focused.size(), 1) << "the focus went elsewhere on the way: " << focused.join(u' ').toStdString();
    keepShot(QStringLiteral("desk-first-focus-%1-%2x%3.png").arg(QString::fromLatin1(c.name)).arg(c.size.width()).arg(c.size.height()));
    // What the receptionist types goes into the search, shown in its panel
    // (the cards that came in above it may have pushed it below the fold).
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Ro"));
    EXPECT_EQ(search->input()->text(), QStringLiteral("Ro"));
    QScrollArea* area = nullptr;
    for (QWidget* up = search->parentWidget(); up && !area; up = up->parentWidget()) area = qobject_cast<QScrollArea*>(up);
    ASSERT_TRUE(area);
    const QRect box(search->input()->mapTo(area->viewport(), QPoint(0, 0)), search->input()->size());
    EXPECT_TRUE(area->viewport()->rect().contains(box)) << "the search typed into is out of view";
    keepShot(QStringLiteral("desk-first-focus-%1-typed-%2x%3.png").arg(QString::fromLatin1(c.name)).arg(c.size.width()).arg(c.size.height()));
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, StaffDeskFirstFocusTest,
    testing::Values(DeskFocusCase{"narrow_rights_first", QSize(1000, 700), true, "staffMemberSearch", "staffEnrolClient"},
                    DeskFocusCase{"narrow_rights_after", QSize(1000, 700), false, "staffMemberSearch", "staffEnrolClient"},
                    DeskFocusCase{"wide_rights_first", QSize(1440, 900), true, "deskCheckinSearch", "deskEnrol"},
                    DeskFocusCase{"wide_rights_after", QSize(1440, 900), false, "deskCheckinSearch", "deskEnrol"}),
    [](const testing::TestParamInfo<DeskFocusCase>& info) { return std::string(info.param.name); });

// Crossing the breakpoint, the layout that comes in takes the focus the one
// that leaves had: its search, so what the receptionist types goes on into a
// search (left to Qt, it went to the new layout's scroll frame, which takes
// no text and which a screen reader reads as nothing). A focus outside the
// page, in the side bar, stays where it is.
TEST_F(StaffDashboardTest, CrossingTheBreakpointHandsTheFocusToTheSearchOfTheLayoutThatComesIn) {
    QObject keeper;
    ASSERT_NO_FATAL_FAILURE(startWithRights(QSize(1440, 900), true, keeper));
    const auto focusName = [] {
        QWidget* f = QApplication::focusWidget();
        return f ? QString(QString::fromLatin1(f->metaObject()->className()) + QLatin1Char('#') + f->objectName()).toStdString()
                 : std::string("nothing");
    };
    const auto searchHasFocus = [&](const char* name) {
        auto* search = shown<AppSearchField>(QString::fromLatin1(name));
        return search && QApplication::focusWidget() == search->input();
    };
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return searchHasFocus("deskCheckinSearch"); }));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        app->resize(QSize(1000, 700));
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return page()->desktop() == nullptr && searchHasFocus("staffMemberSearch"); }))
            << "the focus is on " << focusName();
        ASSERT_TRUE(testsupport::advanceQuietly(clock, 1500));
        EXPECT_TRUE(searchHasFocus("staffMemberSearch")) << "the focus is on " << focusName();
        if (round == 0) keepShot(QStringLiteral("desk-crossed-to-narrow-1000x700.png"));
        app->resize(QSize(1440, 900));
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return page()->desktop() != nullptr && searchHasFocus("deskCheckinSearch"); }))
            << "the focus is on " << focusName();
        ASSERT_TRUE(testsupport::advanceQuietly(clock, 1500));
        EXPECT_TRUE(searchHasFocus("deskCheckinSearch")) << "the focus is on " << focusName();
    }
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Ro"));
    EXPECT_EQ(shown<AppSearchField>(QStringLiteral("deskCheckinSearch"))->input()->text(), QStringLiteral("Ro"));
    ASSERT_TRUE(testsupport::advanceQuietly(clock, 1500));
    keepShot(QStringLiteral("desk-crossed-to-wide-typed-1440x900.png"));

    // A focus the person gave the side bar stays out of the page (the shell
    // hands it on from its side bar to its bottom bar as it narrows).
    QWidget* outside = nullptr;
    for (QWidget* w : app->findChildren<QWidget*>())
        if (!outside && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() &&
            !qobject_cast<QAbstractScrollArea*>(w) && !page()->isAncestorOf(w) && w != page())
            outside = w;
    ASSERT_TRUE(outside);
    outside->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), outside);
    app->resize(QSize(1000, 700));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return page()->desktop() == nullptr; }));
    ASSERT_TRUE(testsupport::advanceQuietly(clock, 1500));
    ASSERT_TRUE(QApplication::focusWidget());
    EXPECT_FALSE(page()->isAncestorOf(QApplication::focusWidget())) << "the focus is on " << focusName();
}

// Tab on the desk's page goes through it as it reads, at 1000x700 (the
// narrow page: the quick actions over the search, the chips and the list
// under it) and at 1440x900 (the workspace: its operations column, then the
// register beside it), whether the staff's rights, and with them the quick
// actions, came before the page's first layout or after it: from the search,
// every control the page shows in screen order (a panel beside another after
// it, each top to bottom and, along a line, left to right), Shift+Tab the
// same backwards, and a screen reader reads them in that order too.

// Where a control stands, for a failure's message.
std::string describe(const QWidget* w) {
    QString text = QString::fromLatin1(w->metaObject()->className()) + QLatin1Char('#') + w->objectName();
    if (w->property("label").isValid()) text += QLatin1Char('(') + w->property("label").toString() + QLatin1Char(')');
    const QPoint at = w->mapToGlobal(QPoint(0, 0));
    return QString(text + QStringLiteral("@%1,%2").arg(at.x()).arg(at.y())).toStdString();
}
std::string describe(const QList<QWidget*>& list) {
    std::string out;
    for (const QWidget* w : list) out += "\n  " + describe(w);
    return out;
}

// The controls of `page` Tab stops at (shown, enabled, taking the focus from
// Tab, not handing it on to another) in the order the page reads, laid out
// from its top however its parts are scrolled: the panels side by side from
// the left ("deskLeftPanel", "deskRightPanel"), in each the lines from the top (controls whose tops are less than half the lower one's
// height apart share a line), each line from the left.
QList<QWidget*> inScreenOrder(QWidget* page) {
    struct Placed {
        QWidget* control;
        int panel;
        QRect box;
    };
    QList<Placed> placed;
    for (QWidget* w : page->findChildren<QWidget*>()) {
        if (!w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus) || w->focusProxy() || w->isWindow()) continue;
        int panel = 0;
        for (QWidget* up = w; up && up != page; up = up->parentWidget())
            if (up->objectName() == QLatin1String("deskLeftPanel") || up->objectName() == QLatin1String("deskRightPanel"))
                panel = up->mapToGlobal(QPoint(0, 0)).x();
        // Where it stands on the page as laid out: what the scroll areas holding it scrolled added back.
        QPoint at = w->mapToGlobal(QPoint(0, 0));
        for (QWidget* up = w->parentWidget(); up && up != page; up = up->parentWidget())
            if (auto* area = qobject_cast<QAbstractScrollArea*>(up); area && area->viewport()->isAncestorOf(w))
                at += QPoint(area->horizontalScrollBar()->value(), area->verticalScrollBar()->value());
        placed.append({w, panel, QRect(at, w->size())});
    }
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        return a.panel != b.panel ? a.panel < b.panel : a.box.top() < b.box.top();
    });
    QList<QWidget*> out;
    for (qsizetype first = 0; first < placed.size();) {
        qsizetype end = first + 1;
        while (end < placed.size() && placed[end].panel == placed[first].panel &&
               placed[end].box.top() - placed[first].box.top() < std::min(placed[end].box.height(), placed[first].box.height()) / 2)
            ++end;
        std::stable_sort(placed.begin() + first, placed.begin() + end, [](const Placed& a, const Placed& b) { return a.box.left() < b.box.left(); });
        for (qsizetype i = first; i < end; ++i) out.append(placed[i].control);
        first = end;
    }
    return out;
}

// The controls of `page` the Tab key (or Shift+Tab) brings the focus to from
// the one that has it, until it is back there (the side bar's and the
// shell's on the way left out).
QList<QWidget*> tabWalk(QWidget* page, bool backwards) {
    QList<QWidget*> out;
    QWidget* start = QApplication::focusWidget();
    if (!start) return out;
    out.append(start);
    for (int press = 0; press < 400; ++press) {
        QWidget* at = QApplication::focusWidget();
        if (!at) break;
        QTest::keyClick(at, Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
        QCoreApplication::processEvents();
        QWidget* now = QApplication::focusWidget();
        if (!now || now == start) break;
        if (now == at) return out << now;  // stuck: kept the focus
        if (page->isAncestorOf(now)) out.append(now);
    }
    return out;
}

// The controls among `controls` in the order a screen reader reads the page's tree.
void readingOrder(QAccessibleInterface* node, const QSet<QObject*>& controls, QList<QWidget*>& out, int depth = 0) {
    if (!node || !node->isValid() || depth > 80) return;
    if (QObject* object = node->object(); object && controls.contains(object) && !out.contains(object))
        out.append(static_cast<QWidget*>(object));
    for (int i = 0; i < node->childCount(); ++i) readingOrder(node->child(i), controls, out, depth + 1);
}

// What happens to the page before the walk: nothing more, a chip tapped (the
// chips and the list made again), or the window taken across the wide
// breakpoint and back (the other layout made, then this one again).
enum class DeskChange { none, chip, across };
struct DeskTabCase {
    const char* name;
    QSize size;
    bool rightsFirst;
    const char* search;
    const char* action;
    const char* chip;
    DeskChange change;
};
void PrintTo(const DeskTabCase& c, std::ostream* os) { *os << c.name; }

class StaffDeskTabOrderTest : public StaffDashboardTest, public testing::WithParamInterface<DeskTabCase> {};

TEST_P(StaffDeskTabOrderTest, TabGoesThroughThePageAsItReadsAndShiftTabBack) {
    const DeskTabCase& c = GetParam();
    const QString& rightsPath = kRightsPath;
    const QString home = QStringLiteral("/staff/members");
    QObject keeper;
    ASSERT_NO_FATAL_FAILURE(startWithRights(c.size, c.rightsFirst, keeper));
    if (c.rightsFirst) {
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return router() && router()->location() == home; }));
    } else {
        ASSERT_TRUE(signInTo(QStringLiteral("demo.staff"), home));
        // The page laid out and shown without its quick actions first.
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
            return backend.heldCount(rightsPath) > 0 && shown<AppSearchField>(QString::fromLatin1(c.search));
        }));
        ASSERT_TRUE(testsupport::advanceQuietly(clock, 1000));
        ASSERT_FALSE(shown<QWidget>(QString::fromLatin1(c.action))) << "a quick action showed before the rights came";
        backend.setAnswersHeld(false, rightsPath);
        backend.releaseHeld(rightsPath);
    }
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return shown<QWidget>(QString::fromLatin1(c.action)) != nullptr; }));
    // Everything the page makes in turns (the requests' cards, the day's lists) in.
    ASSERT_TRUE(testsupport::advanceQuietly(clock, 1500));
    auto* search = shown<AppSearchField>(QString::fromLatin1(c.search));
    ASSERT_TRUE(search);
    ASSERT_EQ(QApplication::focusWidget(), search->input()) << "the search lost the page's first focus";
    if (c.change == DeskChange::chip) {
        TintedBox* chip = nullptr;
        for (TintedBox* box : allShown<TintedBox>(QString::fromLatin1(c.chip)))
            if (box->property("label").toString() == QStringLiteral("Attivi")) chip = box;
        ASSERT_TRUE(chip);
        const QPointer<TintedBox> tapped(chip);
        QTest::mouseClick(chip, Qt::LeftButton, {}, chip->rect().center());
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
            if (tapped) return false;
            for (TintedBox* box : allShown<TintedBox>(QString::fromLatin1(c.chip)))
                if (box->property("label").toString() == QStringLiteral("Attivi")) return true;
            return false;
        })) << "the chips were not made again";
    } else if (c.change == DeskChange::across) {
        app->resize(c.size.width() > 1024 ? QSize(1000, 700) : QSize(1440, 900));
        ASSERT_TRUE(testsupport::advanceQuietly(clock, 1500));
        app->resize(c.size);
        ASSERT_TRUE(testsupport::advanceQuietly(clock, 1500));
    }
    ASSERT_TRUE(testsupport::advanceQuietly(clock, 500));
    search = shown<AppSearchField>(QString::fromLatin1(c.search));
    ASSERT_TRUE(search);
    if (c.change != DeskChange::none) search->input()->setFocus(Qt::MouseFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), search->input());
    QWidget* desk = page();
    ASSERT_TRUE(desk);
    const QList<QWidget*> screen = inScreenOrder(desk);
    const qsizetype from = screen.indexOf(search->input());
    ASSERT_GE(from, 0);
    ASSERT_GE(screen.size(), 8) << describe(screen);
    ASSERT_TRUE(screen.contains(shown<QWidget>(QString::fromLatin1(c.action))));
    // From the search forwards, round to the search again.
    const QList<QWidget*> forwards = screen.mid(from) + screen.mid(0, from);
    EXPECT_EQ(tabWalk(desk, false), forwards) << "screen order:" << describe(forwards) << "\nTab:" << describe(tabWalk(desk, false));
    ASSERT_EQ(QApplication::focusWidget(), search->input());
    QList<QWidget*> backwards = forwards.mid(1);
    std::reverse(backwards.begin(), backwards.end());
    backwards.prepend(search->input());
    EXPECT_EQ(tabWalk(desk, true), backwards) << "screen order backwards:" << describe(backwards)
                                              << "\nShift+Tab:" << describe(tabWalk(desk, true));
    // A screen reader reads them in the same order.
    QList<QWidget*> read;
    readingOrder(QAccessible::queryAccessibleInterface(desk), QSet<QObject*>(screen.begin(), screen.end()), read);
    EXPECT_EQ(read, screen) << "screen order:" << describe(screen) << "\nread:" << describe(read);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, StaffDeskTabOrderTest,
    testing::Values(
        DeskTabCase{"narrow_rights_first", QSize(1000, 700), true, "staffMemberSearch", "staffQuickJoinQr", "staffFilterChip", DeskChange::none},
        DeskTabCase{"narrow_rights_after", QSize(1000, 700), false, "staffMemberSearch", "staffQuickJoinQr", "staffFilterChip", DeskChange::none},
        DeskTabCase{"narrow_chip_tapped", QSize(1000, 700), false, "staffMemberSearch", "staffQuickJoinQr", "staffFilterChip", DeskChange::chip},
        DeskTabCase{"narrow_across_and_back", QSize(1000, 700), true, "staffMemberSearch", "staffQuickJoinQr", "staffFilterChip", DeskChange::across},
        DeskTabCase{"wide_rights_first", QSize(1440, 900), true, "deskCheckinSearch", "deskEnrol", "deskFilterChip", DeskChange::none},
        DeskTabCase{"wide_rights_after", QSize(1440, 900), false, "deskCheckinSearch", "deskEnrol", "deskFilterChip", DeskChange::none},
        DeskTabCase{"wide_chip_tapped", QSize(1440, 900), true, "deskCheckinSearch", "deskEnrol", "deskFilterChip", DeskChange::chip},
        DeskTabCase{"wide_across_and_back", QSize(1440, 900), false, "deskCheckinSearch", "deskEnrol", "deskFilterChip", DeskChange::across}),
    [](const testing::TestParamInfo<DeskTabCase>& info) { return std::string(info.param.name); });

TEST_F(StaffDashboardTest, RegistraClienteOpensTheWizardAsABottomSheet) {
    ASSERT_TRUE(openDesk());
    auto* enrol = shown<KitPressable>(QStringLiteral("staffEnrolClient"));
    ASSERT_TRUE(enrol);
    enrol->activate();
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<ClientRegistrationWizard>(QStringLiteral("enrolmentWizard")) != nullptr; }));
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("appBottomSheet"))) << "the narrow desk never centres it";
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("appCenteredSheet")));
}

}  // namespace staff_dashboard_screen_test

