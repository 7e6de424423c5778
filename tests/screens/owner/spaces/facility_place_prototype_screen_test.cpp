// The spaces screen against the demo backend: the owner's workspace at 1440
// px (rules, plans, courses, weekly hours, the list folded and remembered),
// the member view of demo.client (access lines, the simulate switch), the
// place page, the screen's loads (the newest one wins), and the refusals.
// Pictures when MOVARA_SCREENSHOT_DIR names a folder.

#include "screens/owner/spaces/facility_owner_workspace.h"
#include "screens/owner/spaces/facility_place_page.h"
#include "screens/owner/spaces/facility_place_prototype_screen.h"

#include "config/client_colors.h"
#include "core/provider_container.h"
#include "core/wall_clock.h"
#include "platform/crash_reporting.h"
#include "providers/client_data_providers.h"
#include "screens/owner/facilities/owner_facilities_screen.h"
#include "screens/courses/trainer_courses_screen.h"
#include "support/test_util.h"
#include "widgets/account_sheets_fixture.h"
#include "widgets/app_switch.h"
#include "widgets/desktop_layout_pieces.h"
#include "widgets/profile_tab_strip.h"

#include <QAccessible>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QSignalSpy>
#include <stdexcept>

using fake::Reply;
using testsupport::waitUntil;

namespace {

// Ids of three of the demo owner's spaces. The tests use them as they are in request paths and in
// object names such as "spaceRow-" plus the id, so they must match the demo backend's data
// exactly.
const QString kPool = QStringLiteral("g1-fac-piscina");
const QString kWeights = QStringLiteral("g1-fac-pesi");
const QString kRoomA = QStringLiteral("g1-fac-corsi-a");

// Puts the screen straight into the fixture's window instead of navigating to it. The helpers read
// what the window shows and what the backend recorded, so a test can compare the picture on screen
// with the requests that were sent.
class SpacesScreenTest : public testsupport::AccountSheetsTest {
protected:
    // The look is set before the base SetUp, so whatever that builds already finds the light
    // colours. With the variable unset the comparison is with an empty string and the look stays
    // as it was.
    void SetUp() override {
        if (qEnvironmentVariable("MOVARA_SCREENSHOT_LOOK") == QLatin1String("light")) ClientColors::setLight(true);
        AccountSheetsTest::SetUp();
    }
    // The window closes before the colours change, so no open screen goes through the switch. The
    // light look is a static setting that outlives the test, hence it is put back even when this
    // test never turned it on.
    void TearDown() override {
        closeWindow();
        ClientColors::setLight(false);
        AccountSheetsTest::TearDown();
    }
    // The screen is a plain child of the window with no layout between them, so resizing the
    // window does not resize the screen: both sizes are set here, and again in the tests that
    // change the width. The wait ends when loading stops, which a failed load does too. EXPECT is
    // used because ASSERT cannot stand in a function that returns a value.
    FacilityPlacePrototypeScreen* open(int width, int height = 900) {
        window->resize(width, height);
        auto* screen = new FacilityPlacePrototypeScreen(c(), window.get());
        screen->setGeometry(0, 0, width, height);
        screen->show();
        EXPECT_TRUE(waitUntil([&] { return !screen->loading(); }));
        settle();
        return screen;
    }
    // Meant for widths above the breakpoint; below it the workspace is null and the failure is
    // recorded here. The pointer is good for as long as the screen keeps that workspace: after
    // going narrow and wide again, ask the screen for the new one.
    FacilityOwnerWorkspace* workspaceOf(FacilityPlacePrototypeScreen* screen) {
        EXPECT_NE(screen->workspace(), nullptr);
        return screen->workspace();
    }
    // Returns a copy of the space as loaded at this moment, so call it again after a save to see
    // the reloaded values. An unknown id records a failure and gives an empty object. The id goes
    // through QVariant because QJsonValue::toString alone gives an empty string for a number.
    QJsonObject spaceOf(FacilityPlacePrototypeScreen* screen, const QString& id) const {
        for (const QJsonObject& s : screen->spaces())
            if (s.value("id").toVariant().toString() == id) return s;
        ADD_FAILURE() << "no space " << id.toStdString();
        return {};
    }
    QList<fake::RecordedRequest> sent(const QString& method, const QString& path) const { return backend.requests(method, path); }
    QString label(const QString& name) const {
        auto* l = shown<QLabel>(name);
        return l ? l->text() : QStringLiteral("<none>");
    }
    // Settles before looking for the switch, since an earlier action may still be rebuilding the
    // tab, and again after the toggle so that its effects are in place. A missing switch ends this
    // helper alone: ASSERT returns from flip, and the calling test goes on.
    void flip(const QString& switchName) {
        settle();
        auto* sw = shown<AppSwitch>(switchName);
        ASSERT_NE(sw, nullptr) << switchName.toStdString();
        sw->toggle();
        settle();
    }
    // False both for a switch that is off and for one that is not shown; a true answer vouches for
    // both.
    bool switchOn(const QString& name) const {
        auto* sw = shown<AppSwitch>(name);
        return sw && sw->isOn();
    }
    // findChildren also returns hidden widgets, so chips that are not visible are left out. The
    // text comes from the chip's "label" property.
    QStringList chipLabels() const {
        QStringList out;
        for (QWidget* chip : window->findChildren<QWidget*>(QStringLiteral("hourChip")))
            if (chip->isVisible()) out.append(chip->property("label").toString());
        return out;
    }
    // The week sent by the last save, as compact text, or an empty string when nothing was posted.
    // QJsonObject writes its keys in alphabetical order, so a row reads day_of_week, end_time,
    // start_time, and the texts searched for must follow that order.
    QString stored(const QString& facility) const {
        const auto answers = backend.requests("POST", "/api/owner/facilities/" + facility + "/availability");
        return answers.isEmpty() ? QString() : QString::fromUtf8(QJsonDocument(answers.last().json().toObject().value("availability").toArray()).toJson(QJsonDocument::Compact));
    }
};

// Pins the breakpoint to the pixel: at 1024 even the owner gets the member view, at 1025 the
// workspace appears.
TEST_F(SpacesScreenTest, TheOwnerGetsTheWorkspaceOnlyAboveTheBreakpoint) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    FacilityPlacePrototypeScreen* screen = open(1024);
    EXPECT_EQ(screen->workspace(), nullptr);
    EXPECT_NE(shown<QWidget>(QStringLiteral("spacesMemberView")), nullptr);
    EXPECT_EQ(label(QStringLiteral("spacesTitle")), QStringLiteral("Gli spazi di demo.owner"));
    // Wider by one pixel: the workspace, "Tutte le strutture" selected with the facilities page embedded.
    window->resize(1025, 900);
    screen->setGeometry(0, 0, 1025, 900);
    // The workspace comes after the resize has been handled, so it is waited for rather than read
    // at once.
    ASSERT_TRUE(waitUntil([&] { return screen->workspace() != nullptr; }));
    settle();
    FacilityOwnerWorkspace* ws = screen->workspace();
    EXPECT_EQ(ws->selectedId(), QStringLiteral("__all__"));
    EXPECT_EQ(label(QStringLiteral("spacesCount")), QStringLiteral("6 spazi"));
    EXPECT_TRUE(shown<KitTapRow>(QStringLiteral("spacesAll"))->property("selected").toBool());
    EXPECT_NE(shown<OwnerFacilitiesScreen>(QStringLiteral("spacesAllFacilities")), nullptr);
    // Milano's spaces, in the order of their types, each with its rule.
    ASSERT_EQ(screen->spaces().size(), 6);
    EXPECT_EQ(screen->spaces().first().value("activity_type_name").toString(), QStringLiteral("Sala pesi"));
    EXPECT_TRUE(spaceOf(screen, kPool).value("description").toString().contains("25 metri"));
    // Just the start is compared, because the label goes on with the names of further plans.
    EXPECT_TRUE(ws->_ownerAccess(spaceOf(screen, kPool)).label.startsWith(QStringLiteral("Solo con: Open mensile, Open trimestrale")));
    EXPECT_EQ(ws->_ownerAccess(spaceOf(screen, "g1-fac-padel-2")).label, QStringLiteral("24,00 € a turno, gratis con 2 piani"));
    EXPECT_EQ(ws->_ownerAccess(spaceOf(screen, kWeights)).label, QStringLiteral("Gratis per tutti"));
    shot(QStringLiteral("spaces-owner-all"));
}

TEST_F(SpacesScreenTest, RulesAndPlansAreSentAloneAndGuarded) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    FacilityPlacePrototypeScreen* screen = open(1440);
    FacilityOwnerWorkspace* ws = workspaceOf(screen);
    ws->select(kWeights);
    settle();
    EXPECT_EQ(label(QStringLiteral("spaceDetailName")), QStringLiteral("Sala pesi"));
    EXPECT_EQ(shown<QLabel>(QStringLiteral("spaceDetailType")), nullptr) << "the type equals the name";
    const QString put = QStringLiteral("/api/owner/facilities/") + kWeights;

    // No plan chosen: the rule refuses, moves to "Piani" and sends nothing.
    flip(QStringLiteral("ruleRestricted"));
    EXPECT_EQ(toastText(), QStringLiteral("Prima scegli i piani che possono entrare, qui nella scheda Piani."));
    // Tabs are numbered from 0 in the order Panoramica, Corsi, Piani, Orari, so 2 is "Piani".
    EXPECT_EQ(ws->tab(), 2);
    EXPECT_TRUE(sent("PUT", put).isEmpty());
    // Two plans on, each sent as the whole list in stored order then the new one.
    const QList<QJsonObject> plans = screen->plans();
    ASSERT_GE(plans.size(), 3);
    // Each plan's price carries the period its length is billed by: a three-month plan is not billed per year.
    QHash<QString, QString> prices;
    // Plan rows are recognised by carrying both a "price" and a "name" property; property() gives
    // an invalid QVariant for one that was never set. Hidden rows are skipped so that leftovers
    // cannot overwrite a visible price.
    for (QWidget* row : window->findChildren<QWidget*>())
        if (row->isVisible() && row->property("price").isValid() && row->property("name").isValid())
            prices.insert(row->property("name").toString(), row->property("price").toString());
    EXPECT_EQ(prices.value(QStringLiteral("Open mensile")), QStringLiteral("49,00 €/mese"));
    EXPECT_EQ(prices.value(QStringLiteral("Open trimestrale")), QStringLiteral("135,00 €"));
    EXPECT_EQ(prices.value(QStringLiteral("Open semestrale")), QStringLiteral("249,00 €"));
    EXPECT_EQ(prices.value(QStringLiteral("Open annuale")), QStringLiteral("449,00 €/anno"));
    // The third plan is switched on before the first, against the order of the plans' list. The
    // expected [a, b] therefore proves that a new plan is appended to the stored ids and that they
    // are not sorted by the list.
    const QString a = plans.at(2).value("id").toString(), b = plans.at(0).value("id").toString();
    flip(QStringLiteral("planSwitch-") + a);
    // The second flip waits until the first has settled: the switch is on and no override is
    // pending. Its list has to start from the stored [a], or a would be missing from the second
    // request.
    ASSERT_TRUE(waitUntil([&] { return switchOn(QStringLiteral("planSwitch-") + a) && screen->workspace()->overrides().isEmpty(); }));
    flip(QStringLiteral("planSwitch-") + b);
    settle();
    ASSERT_EQ(sent("PUT", put).size(), 2);
    // Whole bodies are compared, so a request carrying any other field of the space beside the
    // plan ids would fail here.
    EXPECT_EQ(sent("PUT", put).at(0).jsonObject(), (QJsonObject{{"included_plan_ids", QJsonArray{a}}}));
    EXPECT_EQ(sent("PUT", put).at(1).jsonObject(), (QJsonObject{{"included_plan_ids", QJsonArray{a, b}}}));
    // Now the rule goes on, alone.
    ws->setTab(0);
    flip(QStringLiteral("ruleRestricted"));
    // Restricting now goes through because two plans are stored; the same flip was refused above
    // with none.
    EXPECT_EQ(sent("PUT", put).last().jsonObject(), (QJsonObject{{"plan_restricted", true}}));
    ASSERT_TRUE(waitUntil([&] { return switchOn(QStringLiteral("ruleRestricted")); }));
    // Under the rule the last plan cannot go: with two, one goes and the other is sent alone.
    ws->setTab(2);
    flip(QStringLiteral("planSwitch-") + a);
    EXPECT_EQ(sent("PUT", put).last().jsonObject(), (QJsonObject{{"included_plan_ids", QJsonArray{b}}}));
    // Two plans, the rule and one removal make four requests so far. The count is kept because a
    // refusal on the page leaves no request behind: an unchanged number is the proof that nothing
    // was sent.
    const int puts = int(sent("PUT", put).size());
    flip(QStringLiteral("planSwitch-") + b);
    EXPECT_EQ(toastText(),
              QStringLiteral("Lo spazio fa entrare solo coi piani scelti: lasciane almeno uno, o spegni la regola in Panoramica."));
    EXPECT_EQ(sent("PUT", put).size(), puts);
    // The refused switch must still show the plan as on, in step with the stored [b].
    EXPECT_TRUE(switchOn(QStringLiteral("planSwitch-") + b));
    shot(QStringLiteral("spaces-owner-plans"));
}

TEST_F(SpacesScreenTest, CourseRoomOffSendsNullAndARefusalFlipsTheSwitchBack) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    FacilityPlacePrototypeScreen* screen = open(1440);
    FacilityOwnerWorkspace* ws = workspaceOf(screen);
    ws->select(kRoomA);
    settle();
    ASSERT_TRUE(switchOn(QStringLiteral("ruleCourseRoom")));
    const QString put = QStringLiteral("/api/owner/facilities/") + kRoomA;
    flip(QStringLiteral("ruleCourseRoom"));
    ASSERT_EQ(sent("PUT", put).size(), 1);
    // The raw bytes are compared because the key has to be present with the value null; leaving it
    // out would be a different request.
    EXPECT_EQ(sent("PUT", put).first().body, QByteArray(R"({"linked_calendar":null})"));
    // isNull holds for a JSON null but not for a missing key, which reads as undefined. The wait
    // thus asks that the reloaded space carries linked_calendar as null, beside the switch being
    // off.
    ASSERT_TRUE(waitUntil([&] { return !switchOn(QStringLiteral("ruleCourseRoom")) && spaceOf(screen, kRoomA).value("linked_calendar").isNull(); }));

    // Refusals: a 400 with its detail, a 500, no connection: the switch comes back, one toast.
    const Reply refusals[] = {Reply::detail(400, QStringLiteral("Valore non valido")), Reply::detail(500, QStringLiteral("Errore")),
                              Reply::dropped()};
    for (const Reply& refusal : refusals) {
        // The answer is scripted for one request, so each round meets its own refusal and none is
        // left over for the next.
        backend.script("PUT", put, refusal, 1);
        flip(QStringLiteral("ruleBooking"));
        ASSERT_TRUE(waitToast(QStringLiteral("Non salvato, riprova")));
        settle();
        // Being on again is also what the next round starts from: each flip is then once more an
        // attempt to switch booking off.
        EXPECT_TRUE(switchOn(QStringLiteral("ruleBooking"))) << "back to the loaded value";
        EXPECT_TRUE(ws->overrides().isEmpty());
    }
}

TEST_F(SpacesScreenTest, OnlyTheNewestLoadIsApplied) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    FacilityPlacePrototypeScreen* screen = open(1440);
    // The starting value matters: booking is on now, so the older load below carries "on" while
    // the change made after it says "off".
    ASSERT_TRUE(spaceOf(screen, kPool).value("requires_booking").toBool());
    // An older quiet load stops at the plans, holding the lists as they were.
    const QString plans = QStringLiteral("/api/owner/subscription-plans");
    backend.setAnswersHeld(true, plans);
    // Run detached because this load cannot end until its held answer is released; waiting for it
    // here would stop the test.
    platform::runDetached(screen->_load(true));
    ASSERT_TRUE(waitUntil([&] { return backend.heldCount(plans) == 1; }));
    // Holding ends for new requests while the one already caught stays held. Without this the
    // reload after the change would stop at the plans too, and the newer load could not finish
    // first.
    backend.setAnswersHeld(false, plans);
    // A change and its reload end first…
    FacilityOwnerWorkspace* ws = workspaceOf(screen);
    ws->select(kPool);
    settle();
    flip(QStringLiteral("ruleBooking"));
    ASSERT_TRUE(waitUntil([&] { return !spaceOf(screen, kPool).value("requires_booking").toBool(); }));
    // …then the older load answers: it is dropped, the switch stays off.
    QSignalSpy finished(screen, &FacilityPlacePrototypeScreen::loadFinished);
    // The spy was set up after the newer load had been applied, so the signal counted next belongs
    // to the older one. loadFinished comes for a dropped load as well, which gives the test a
    // moment after which nothing more can overwrite the list.
    backend.releaseHeld(plans);
    ASSERT_TRUE(waitUntil([&] { return finished.count() >= 1; }));
    settle();
    EXPECT_FALSE(spaceOf(screen, kPool).value("requires_booking").toBool());
    // Both the list and the switch are read, because either could have gone back to the older
    // value by itself.
    EXPECT_FALSE(switchOn(QStringLiteral("ruleBooking")));
}

TEST_F(SpacesScreenTest, WeeklyHoursKeepClosedRowsAndWriteOneAtATime) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    FacilityPlacePrototypeScreen* screen = open(1440);
    FacilityOwnerWorkspace* ws = workspaceOf(screen);
    ws->select(kWeights);
    ws->setTab(3);
    ASSERT_TRUE(waitUntil([&] { return ws->hoursState() == QStringLiteral("rows"); }));
    settle();
    // Monday shows its open window, not the closed lunch row; Sunday is closed.
    QStringList chips = chipLabels();
    // Days count from 0 for Monday. The five chips are Monday to Friday, the single 09:00–19:00 is
    // Saturday, and the closed lunch row gives no chip. The removal of Monday's row further down
    // brings the five to four.
    EXPECT_EQ(chips.count(QStringLiteral("06:30–23:00")), 5);
    EXPECT_EQ(chips.count(QStringLiteral("12:00–14:00")), 0);
    EXPECT_EQ(chips.count(QStringLiteral("09:00–19:00")), 1);
    shot(QStringLiteral("spaces-owner-hours"));

    // The add dialog: nothing chosen, or 13:00–13:00, cannot be added.
    platform::runDetached(ws->_addHours(spaceOf(screen, kWeights)));
    // The dialog runs inside the detached task, which stays suspended until the dialog is
    // answered, so the test goes on here and presses the buttons itself.
    ASSERT_TRUE(waitShown<AppActionButton>(QStringLiteral("hoursConfirm")));
    EXPECT_FALSE(shown<AppActionButton>(QStringLiteral("hoursConfirm"))->isActive());
    // Day 5 is Saturday. Choosing a day is enough to enable the button, since the dialog already
    // proposes 09:00 to 13:00, the times found in the request below.
    press(QStringLiteral("hoursDay-5"));
    EXPECT_TRUE(shown<AppActionButton>(QStringLiteral("hoursConfirm"))->isActive());
    shot(QStringLiteral("spaces-owner-hours-dialog"));
    press(QStringLiteral("hoursConfirm"));
    ASSERT_TRUE(waitToast(QStringLiteral("Orario aggiunto")));
    settle();
    const QString path = QStringLiteral("/api/owner/facilities/") + kWeights + QStringLiteral("/availability");
    ASSERT_EQ(sent("POST", path).size(), 1);
    QJsonArray posted = sent("POST", path).last().jsonObject().value("availability").toArray();
    // The new row is last and has just these three keys. An open row is sent without is_available,
    // while a closed one must carry it.
    EXPECT_EQ(posted.last().toObject(), (QJsonObject{{"day_of_week", 5}, {"start_time", "09:00"}, {"end_time", "13:00"}}));
    // Looks for the lunch row with an explicit false. A row that lost the key reads as undefined,
    // which is not equal to false, so a closed window sent back without its mark is not mistaken
    // for a kept one.
    const auto closedKept = [](const QJsonArray& list) {
        for (const QJsonValue& v : list)
            if (v.toObject().value("is_available") == QJsonValue(false) && v.toObject().value("start_time") == QJsonValue("12:00")) return true;
        return false;
    };
    EXPECT_TRUE(closedKept(posted)) << "the closed row goes back closed";
    ASSERT_TRUE(waitUntil([&] { return chipLabels().contains(QStringLiteral("09:00–13:00")); }));

    // Wednesday then Monday: the stored rows, then Wednesday's, then Monday's.
    FacilityHoursChoice choice;
    // Wednesday (2) is deliberately put before Monday (0): the rows must follow the order of the
    // choice, not that of the week.
    choice.days = {2, 0};
    choice.start = QTime(9, 0);
    choice.end = QTime(13, 0);
    platform::runDetached(ws->addWindow(spaceOf(screen, kWeights), choice));
    // One request for both days: the second save in all, after Saturday's.
    ASSERT_TRUE(waitUntil([&] { return sent("POST", path).size() == 2; }));
    settle();
    posted = sent("POST", path).last().jsonObject().value("availability").toArray();
    ASSERT_GE(posted.size(), 3);
    EXPECT_EQ(posted.at(posted.size() - 2).toObject().value("day_of_week").toInt(), 2);
    EXPECT_EQ(posted.at(posted.size() - 1).toObject().value("day_of_week").toInt(), 0);

    // Two removals at once: each starts from the week the other left, so both go.
    QJsonObject sat, monday;
    // The rows to remove are taken from the last posted week, so they match what is stored field
    // by field. The times matter: Saturday also has 09:00–19:00 and Monday has just received
    // 09:00–13:00, and both of those must stay.
    for (const QJsonValue& v : posted) {
        const QJsonObject r = v.toObject();
        if (r.value("day_of_week").toInt() == 5 && r.value("start_time") == QJsonValue("09:00") && r.value("end_time") == QJsonValue("13:00")) sat = r;
        if (r.value("day_of_week").toInt() == 0 && r.value("start_time") == QJsonValue("06:30")) monday = r;
    }
    ASSERT_FALSE(sat.isEmpty());
    ASSERT_FALSE(monday.isEmpty());
    platform::runDetached(ws->removeHour(spaceOf(screen, kWeights), sat));
    platform::runDetached(ws->removeHour(spaceOf(screen, kWeights), monday));
    // Checked before the event loop turns, so the saving mark must be set as soon as the removals
    // start and not when the first answer comes.
    EXPECT_TRUE(ws->hoursSaving(kWeights));
    // While they run, the tab (built again at once, shown on the next turn) changes nothing:
    // "Aggiungi orario" is off and a chip's cross does nothing.
    const QList<AppActionButton*> adds = ws->findChildren<AppActionButton*>(QStringLiteral("hoursAdd"));
    const QList<KitPressable*> crosses = ws->findChildren<KitPressable*>(QStringLiteral("hourChipRemove"));
    ASSERT_FALSE(adds.isEmpty());
    ASSERT_FALSE(crosses.isEmpty());
    // The last match is taken because the tab has been rebuilt and widgets of the earlier build
    // may still be among the children, ahead of the new ones.
    EXPECT_FALSE(adds.last()->isActive());
    crosses.last()->activate();
    // Two saves from before plus the two removals make four. Had the cross pressed above worked, a
    // fifth request would follow; the count is read again after settling to catch one that comes
    // late.
    ASSERT_TRUE(waitUntil([&] { return sent("POST", path).size() == 4 && !ws->hoursSaving(kWeights); }));
    settle();
    EXPECT_EQ(sent("POST", path).size(), 4);
    const QString week = stored(kWeights);
    // The three keys are searched for with the closing brace, so the text is exactly the added
    // Saturday row; 09:00–19:00 ends differently and does not match.
    EXPECT_FALSE(week.contains(QStringLiteral(R"({"day_of_week":5,"end_time":"13:00","start_time":"09:00"})")));
    EXPECT_FALSE(week.contains(QStringLiteral(R"({"day_of_week":0,"end_time":"23:00","start_time":"06:30"})")));
    EXPECT_TRUE(week.contains(QStringLiteral(R"("is_available":false)")));
    ASSERT_TRUE(waitUntil([&] { return ws->hoursState() == QStringLiteral("rows"); }));
    settle();
    // Five weekday chips less Monday's leave four, now read from the page and not from the
    // request.
    EXPECT_EQ(chipLabels().count(QStringLiteral("06:30–23:00")), 4);

    // A refused save: its toast, the chips as they were.
    const QStringList before = chipLabels();
    backend.script("POST", path, Reply::detail(500, QStringLiteral("Errore")), 1);
    // This row has already been removed, yet the call still posts a week, which is what the
    // scripted refusal needs. The test is about the failed save, not about which row goes.
    platform::runDetached(ws->removeHour(spaceOf(screen, kWeights), monday));
    ASSERT_TRUE(waitToast(QStringLiteral("Orari non salvati, riprova")));
    settle();
    EXPECT_EQ(chipLabels(), before);
}

TEST_F(SpacesScreenTest, TheListFoldsAwayAndStaysFolded) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    FacilityPlacePrototypeScreen* screen = open(1440);
    FacilityOwnerWorkspace* ws = workspaceOf(screen);
    ws->select(kRoomA);
    ws->setTab(1);
    settle();
    // The courses tab embeds the trainers' calendar under a name that contains the space's id, so
    // finding it also shows that it was built for this room.
    auto* calendar = shown<TrainerCoursesScreen>(QStringLiteral("corsi-g1-fac-corsi-a-riserva"));
    ASSERT_NE(calendar, nullptr);
    press(QStringLiteral("spacesHideList"));
    EXPECT_FALSE(ws->listOpen());
    ASSERT_TRUE(waitShown<EdgePeekButton>(QStringLiteral("spacesShowList")));
    shot(QStringLiteral("spaces-owner-courses-folded"));
    // Narrow and wide again: a fresh workspace, still folded, all facilities selected.
    window->resize(1000, 760);
    screen->setGeometry(0, 0, 1000, 760);
    // Below the breakpoint the workspace is gone, and ws with it. From here on the workspace is
    // asked of the screen each time.
    ASSERT_TRUE(waitUntil([&] { return screen->workspace() == nullptr; }));
    window->resize(1440, 900);
    screen->setGeometry(0, 0, 1440, 900);
    ASSERT_TRUE(waitUntil([&] { return screen->workspace() != nullptr; }));
    settle();
    // The two states part here: the folded list is remembered beyond the workspace, the selected
    // space is not and returns to all facilities.
    EXPECT_FALSE(screen->workspace()->listOpen());
    EXPECT_EQ(screen->workspace()->selectedId(), QStringLiteral("__all__"));
    press(QStringLiteral("spacesShowList"));
    EXPECT_TRUE(screen->workspace()->listOpen());
}

TEST_F(SpacesScreenTest, AScreenReaderNamesTheSpacesTheTabsAndThePlanSwitches) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    FacilityPlacePrototypeScreen* screen = open(1440);
    FacilityOwnerWorkspace* ws = workspaceOf(screen);
    // A null widget or one without an accessible interface gives an empty name, so a missing row
    // shows up as a failed comparison and not as a crash.
    const auto nameOf = [](QWidget* w) {
        QAccessibleInterface* a11y = w ? QAccessible::queryAccessibleInterface(w) : nullptr;
        return a11y ? a11y->text(QAccessible::Name) : QString();
    };
    // The list's painted rows read as their lines (a type that repeats the name once).
    EXPECT_EQ(nameOf(shown<QWidget>(QStringLiteral("spaceRow-") + kPool)),
              QStringLiteral("Piscina semiolimpionica, Piscina, ") + ws->_ownerAccess(spaceOf(screen, kPool)).label);
    EXPECT_EQ(nameOf(shown<QWidget>(QStringLiteral("spaceRow-") + kWeights)), QStringLiteral("Sala pesi, Gratis per tutti"));

    // The tabs: a tab list, the chosen tab selected, a press turns to it.
    ws->select(kPool);
    settle();
    struct Read {
        QAccessibleInterface* list = nullptr;
        QStringList names;
        QString chosen;
        QAccessibleInterface* plans = nullptr;
    };
    // Reads the strip anew on each call, so the state after the press is not taken from an earlier
    // reading. Children that are not page tabs are passed over, and without a strip the result
    // stays empty.
    const auto readTabs = [&] {
        Read out;
        out.list = QAccessible::queryAccessibleInterface(shown<ProfileTabStrip>(QStringLiteral("spaceTabs")));
        for (int i = 0; out.list && i < out.list->childCount(); ++i) {
            QAccessibleInterface* tab = out.list->child(i);
            if (!tab || tab->role() != QAccessible::PageTab) continue;
            out.names << tab->text(QAccessible::Name);
            if (tab->state().selected) out.chosen = tab->text(QAccessible::Name);
            if (tab->text(QAccessible::Name) == QLatin1String("Piani")) out.plans = tab;
        }
        return out;
    };
    const Read before = readTabs();
    ASSERT_NE(before.list, nullptr);
    EXPECT_EQ(before.list->role(), QAccessible::PageTabList);
    EXPECT_EQ(before.names, QStringList({QStringLiteral("Panoramica"), QStringLiteral("Corsi"), QStringLiteral("Piani"), QStringLiteral("Orari")}));
    EXPECT_EQ(before.chosen, QStringLiteral("Panoramica"));
    ASSERT_TRUE(before.plans && before.plans->actionInterface());
    // Turns the tab through the accessibility action, the way assistive software does, and not
    // through the widget or setTab. That the workspace follows shows that the action is tied to
    // the real tab.
    before.plans->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    settle();
    EXPECT_EQ(ws->tab(), 2);
    EXPECT_EQ(readTabs().chosen, QStringLiteral("Piani"));

    // Each plan's switch is called by the plan it lets in.
    for (const QJsonObject& plan : screen->plans()) {
        // The switch is found by the plan's id but must be announced by the plan's name, since
        // several switches on one tab would otherwise sound alike.
        auto* sw = shown<AppSwitch>(QStringLiteral("planSwitch-") + plan.value("id").toVariant().toString());
        ASSERT_NE(sw, nullptr) << plan.value("name").toString().toStdString();
        EXPECT_EQ(nameOf(sw), plan.value("name").toString());
    }
}

TEST_F(SpacesScreenTest, DeletingTheSelectedSpaceGoesBackToAllFacilities) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    FacilityPlacePrototypeScreen* screen = open(1440);
    FacilityOwnerWorkspace* ws = workspaceOf(screen);
    const QString padel = QStringLiteral("g1-fac-padel-2");
    ws->select(padel);
    settle();
    // Refused first: the space stays selected.
    backend.script("DELETE", "/api/owner/facilities/" + padel, Reply::detail(500, QStringLiteral("Errore")), 1);
    press(QStringLiteral("spaceDelete"));
    ASSERT_TRUE(waitShown(QStringLiteral("appDialogConfirm")));
    EXPECT_EQ(label(QStringLiteral("appDialogTitle")), QStringLiteral("Eliminare Campo padel 2?"));
    // Without a type argument this shown returns the action button itself, so its label can be
    // checked before it is pressed.
    AppActionButton* confirm = shown(QStringLiteral("appDialogConfirm"));
    EXPECT_EQ(confirm->label(), QStringLiteral("Elimina"));
    confirm->activate();
    ASSERT_TRUE(waitToast(QStringLiteral("Non eliminato, riprova")));
    EXPECT_EQ(ws->selectedId(), padel);
    // The scripted refusal was for one request, so the same steps now reach the demo backend and
    // the space really goes.
    press(QStringLiteral("spaceDelete"));
    ASSERT_TRUE(waitShown(QStringLiteral("appDialogConfirm")));
    shown(QStringLiteral("appDialogConfirm"))->activate();
    ASSERT_TRUE(waitToast(QStringLiteral("Campo padel 2 eliminato")));
    // Six spaces become five once the list has been loaded again; the toast alone does not say
    // that the reload is over, hence the separate wait.
    ASSERT_TRUE(waitUntil([&] { return screen->spaces().size() == 5; }));
    settle();
    EXPECT_EQ(screen->workspace()->selectedId(), QStringLiteral("__all__"));
    EXPECT_EQ(label(QStringLiteral("spacesCount")), QStringLiteral("5 spazi"));
}

TEST_F(SpacesScreenTest, TheMemberSeesAccessAndSimulatesThePlan) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.client")));
    FacilityPlacePrototypeScreen* screen = open(1440);
    EXPECT_EQ(screen->workspace(), nullptr);
    ASSERT_FALSE(screen->spaces().isEmpty());
    EXPECT_FALSE(screen->plans().isEmpty());
    // Goes through the screen's current spaces on each call, so the same lambda gives the new
    // access after the simulate switch has been turned. An unknown id gives a default Access,
    // whose label matches none of the expected texts.
    const auto accessOf = [&](const QString& id) {
        for (const QJsonObject& s : screen->spaces())
            if (s.value("id").toString() == id) return screen->_accessOf(s);
        return facility_places::Access{};
    };
    EXPECT_EQ(accessOf("fac-sauna").label, QStringLiteral("Serve il piano Open annuale"));
    EXPECT_TRUE(accessOf("fac-sauna").locked);
    EXPECT_EQ(accessOf("fac-padel-1").label, QStringLiteral("7,50 € a ingresso"));
    // The first 13 characters are the fixed words with their final space; the facility's name
    // after them is not checked.
    EXPECT_EQ(label(QStringLiteral("spacesTitle")).left(13), QStringLiteral("Gli spazi di "));
    shot(QStringLiteral("spaces-member"));
    flip(QStringLiteral("spacesSimulate"));
    EXPECT_TRUE(screen->simulate());
    EXPECT_EQ(accessOf("fac-sauna").label, QStringLiteral("Inclusa nel tuo piano"));
    bool greenSauna = false;
    // Looks for the text on any visible card, so the change has to arrive on the page as well as
    // in the computed access above.
    for (QLabel* l : window->findChildren<QLabel*>(QStringLiteral("spaceCardAccess")))
        greenSauna = greenSauna || (l->isVisible() && l->text() == QStringLiteral("Inclusa nel tuo piano"));
    EXPECT_TRUE(greenSauna);
}

TEST_F(SpacesScreenTest, AFailedLoadShowsItsTextAndRiprova) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    // Scripted before the screen exists, because opening it starts the first load. One failing
    // request out of those the load makes is enough to turn the whole load into an error.
    backend.script("GET", "/api/owner/activity-types", Reply::detail(500, QStringLiteral("Errore del server")), 1);
    FacilityPlacePrototypeScreen* screen = open(1440);
    ASSERT_TRUE(screen->errorText().has_value());
    EXPECT_TRUE(label(QStringLiteral("spacesErrorText")).startsWith(QStringLiteral("Non riesco a caricare i dati: ")));
    // The failure was for one answer, so the retry gets real data; the error text must go as well
    // as the loading state.
    press(QStringLiteral("spacesRetry"));
    ASSERT_TRUE(waitUntil([&] { return !screen->loading() && !screen->errorText(); }));
    settle();
    EXPECT_NE(screen->workspace(), nullptr);
}

// Hours out of any day in the stored weekly hours: the hours tab names the
// row "Orario non valido" (its remove button still there) beside the sound
// rows, and the place page refuses that day's turns with its text instead of
// building millions of them; the other days' turns are cut as usual.
TEST_F(SpacesScreenTest, HoursOutOfTheDayAreNamedInTheWeekAndRefusedOnThePlacePage) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    // In minutes 35791395:00 is 2,147,483,700, just over the largest 32-bit int, 2,147,483,647;
    // one hour less would still fit. The second row is out of range below zero, and the third is a
    // sound window to compare with.
    const QJsonArray hostile{QJsonObject{{"day_of_week", 0}, {"start_time", "35791395:00"}, {"end_time", "35791396:00"}},
                             QJsonObject{{"day_of_week", 1}, {"start_time", "-100000:00"}, {"end_time", "10:00"}},
                             QJsonObject{{"day_of_week", 2}, {"start_time", "07:00"}, {"end_time", "12:00"}}};
    const QString path = QStringLiteral("/api/owner/facilities/") + kWeights + QStringLiteral("/availability");
    // No count is given here, so the answer stays in force for both widths of the loop.
    backend.script("GET", path, Reply::json(hostile));
    // Both widths lie above the 1024 breakpoint, so the workspace is there each time, once with
    // ample room and once tighter.
    for (const int width : {1440, 1100}) {
        SCOPED_TRACE(width);
        FacilityPlacePrototypeScreen* screen = open(width, width == 1440 ? 900 : 700);
        FacilityOwnerWorkspace* ws = workspaceOf(screen);
        ASSERT_NE(ws, nullptr);
        ws->select(kWeights);
        ws->setTab(3);
        ASSERT_TRUE(waitUntil([&] { return ws->hoursState() == QStringLiteral("rows"); }));
        settle();
        const QStringList chips = chipLabels();
        EXPECT_EQ(chips.count(QStringLiteral("Orario non valido")), 2) << chips.join(u',').toStdString();
        EXPECT_EQ(chips.count(QStringLiteral("07:00–12:00")), 1) << chips.join(u',').toStdString();
        for (QLabel* l : window->findChildren<QLabel*>())
            if (l->isVisible()) { EXPECT_FALSE(l->text().contains(QStringLiteral("35791395"))) << l->text().toStdString(); }
        // Three rows, three crosses: a row whose hours cannot be read can still be removed.
        EXPECT_EQ(window->findChildren<QWidget*>(QStringLiteral("hourChipRemove")).size(), 3);
        shot(QStringLiteral("spaces-owner-hours-hostile-") + QString::number(width));
        // Removed within the round because the searches above run over the whole window; chips
        // left from the first width would be counted again in the second.
        delete screen;
    }
    // The place page of Monday (refused) and Wednesday (five turns of an hour).
    window->resize(1000, 700);
    const QDate today = core::currentDate();
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, so this is the Monday of the current week.
    // On a Thursday (4) it is three days back.
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    // Chosen so as never to lie in the past. On a Thursday, Monday is three days back, so
    // Wednesday is 9 - 3 = 6 days ahead and the first Monday 7 - 3 = 4 days ahead; on a Wednesday
    // or earlier this week's Wednesday is used.
    const QDate wednesday = monday.addDays(today.dayOfWeek() > 3 ? 9 : 2);
    const QDate firstMonday = today.dayOfWeek() == 1 ? today : monday.addDays(7);
    auto* page = new FacilityPlacePage(QJsonObject{{"id", kWeights}, {"name", "Sala pesi"}}, QStringLiteral("Movara Milano"), {}, {},
                                       facility_places::Access{QStringLiteral("Gratis per tutti"), false, false},
                                       [hostile](QDate day) -> QCoro::Task<QList<QJsonObject>> {
                                           // Qt's weekday from 1 is turned into the stored one
                                           // from 0, and 60 is the length of a turn in minutes.
                                           // The result is empty as an optional when the day's
                                           // hours cannot be read, which is not the same as a list
                                           // without turns.
                                           const auto slots = facility_places::ownerSlots(hostile, day.dayOfWeek() - 1, 60);
                                           // The exception travels through the task to the page
                                           // that awaits it and becomes its "error" state; an
                                           // empty list would show as "empty" instead.
                                           if (!slots) throw std::runtime_error("opening hours that cannot be read");
                                           co_return *slots;
                                       },
                                       window.get());
    page->setGeometry(0, 0, 1000, 700);
    page->show();
    page->chooseDay(firstMonday);
    ASSERT_TRUE(waitUntil([&] { return page->slotsState() == QStringLiteral("error"); }));
    settle();
    EXPECT_TRUE(shown<QLabel>(QStringLiteral("placeSlotsError")));
    shot(QStringLiteral("spaces-place-hostile-hours"));
    page->chooseDay(wednesday);
    ASSERT_TRUE(waitUntil([&] { return page->slotsState() == QStringLiteral("slots"); }));
    settle();
    // 07:00 to 12:00 in turns of 60 minutes gives five, so the two bad rows do not disturb a sound
    // day.
    EXPECT_EQ(page->findChildren<QWidget*>(QStringLiteral("slotChip")).size(), 5);
    delete page;
}

// ---- the place page ----

QList<QJsonObject> placeTestSlots() {
    // One turn of each kind: free with places left, full, and already booked by the member.
    return {QJsonObject{{"start_time", "09:00"}, {"end_time", "10:00"}, {"available", true}, {"spots_left", 3}},
            QJsonObject{{"start_time", "10:00"}, {"end_time", "11:00"}, {"available", false}},
            QJsonObject{{"start_time", "11:00"}, {"end_time", "12:00"}, {"available", true}, {"booked", true}}};
}

TEST_F(SpacesScreenTest, APlacePageLockedOrOpen) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.client")));
    window->resize(1000, 760);
    // The space names p1 alone among its plans, which is why the plans tab shows one plan out of
    // the two given below.
    const QJsonObject space{{"id", "fac-sauna"}, {"name", "Sauna finlandese"}, {"included_plan_ids", QJsonArray{"p1"}}};
    const QList<QJsonObject> plans{
        QJsonObject{{"id", "p1"}, {"name", "Annuale"}, {"price", 449}, {"billing_type", "annual"},
                    {"features", QJsonArray{"Accesso illimitato", "Tutti i corsi", "Sauna", "Padel", "Asciugamano"}}},
        QJsonObject{{"id", "p2"}, {"name", "Open"}, {"price", 49}, {"billing_type", "monthly"}}};
    // Two lessons on one date and one whose date is not a date, to test the grouping. The second
    // has the member enrolled, the others have no status.
    const QList<QJsonObject> lessons{
        QJsonObject{{"date", "2026-12-21"}, {"start_time", "18:00"}, {"end_time", "19:00"}, {"course_name", "Yoga"}, {"trainer_name", "Sara"}},
        QJsonObject{{"date", "2026-12-21"}, {"start_time", "19:00"}, {"course_name", "Pilates"}, {"user_status", "enrolled"}},
        QJsonObject{{"date", "domani"}, {"course_name", "Boxe"}, {"spots_available", 4}}};
    // The same data is shown twice and the access alone differs, so each difference between the
    // rounds comes from the lock.
    for (const bool locked : {true, false}) {
        const facility_places::Access access{locked ? QStringLiteral("Serve il piano Annuale") : QStringLiteral("Inclusa nel tuo piano"), locked, false};
        auto* page = new FacilityPlacePage(space, QStringLiteral("Movara Milano"), plans, lessons, access,
                                           [](QDate) -> QCoro::Task<QList<QJsonObject>> { co_return placeTestSlots(); }, window.get());
        page->setGeometry(0, 0, 1000, 760);
        page->show();
        ASSERT_TRUE(waitUntil([&] { return page->slotsState() == QStringLiteral("slots"); }));
        settle();
        EXPECT_EQ(page->day(), core::currentDate());
        EXPECT_TRUE(shown<KitTapRow>(QStringLiteral("placeDay-") + facility_places::iso(core::currentDate()))->property("chosen").toBool());
        QStringList tappable;
        for (QWidget* chip : page->findChildren<QWidget*>(QStringLiteral("slotChip")))
            if (chip->property("tappable").toBool()) tappable.append(chip->property("label").toString());
        // The full turn cannot be tapped in either round, while the member's own booked turn can
        // when the page is open. A locked page leaves nothing to tap.
        EXPECT_EQ(tappable, locked ? QStringList() : (QStringList{QStringLiteral("09:00–10:00"), QStringLiteral("11:00–12:00")}));
        EXPECT_EQ(shown<QLabel>(QStringLiteral("placeBookLocked")) != nullptr, locked);
        bool full = false;
        for (QLabel* l : page->findChildren<QLabel*>(QStringLiteral("slotNote"))) full = full || l->text() == QStringLiteral("pieno");
        EXPECT_TRUE(full);
        if (locked) shot(QStringLiteral("spaces-place-locked"));
        page->setTab(1);
        settle();
        QStringList headings;
        for (QLabel* l : page->findChildren<QLabel*>(QStringLiteral("placeDayHeading"))) headings.append(l->text());
        // The two lessons of 21 December 2026, a Monday, share the heading "LUN 21"; the text that
        // is not a date becomes a heading as it stands.
        EXPECT_EQ(headings, (QStringList{"LUN 21", "domani"}));
        // The lesson the member is enrolled in is marked as held in both rounds. Open, the other
        // two offer booking; locked, there are three locks, so the held lesson has one too.
        EXPECT_EQ(page->findChildren<QWidget*>(QStringLiteral("placeLessonHeld")).size(), 1);
        EXPECT_EQ(page->findChildren<QWidget*>(QStringLiteral("placeLessonBook")).size(), locked ? 0 : 2);
        EXPECT_EQ(page->findChildren<QWidget*>(QStringLiteral("placeLessonLock")).size(), locked ? 3 : 0);
        page->setTab(2);
        settle();
        EXPECT_EQ(page->findChildren<QWidget*>(QStringLiteral("placePlan")).size(), 1);
        auto* features = page->findChild<QLabel*>(QStringLiteral("placePlanFeatures"));
        ASSERT_NE(features, nullptr);
        // The plan has five features and the line stops after the first three.
        EXPECT_EQ(features->text(), QStringLiteral("Accesso illimitato · Tutti i corsi · Sauna"));
        if (!locked) shot(QStringLiteral("spaces-place-plans"));
        // Deleted before the next round, so that lookups over the whole window cannot find the
        // locked page's widgets while the open one is tested.
        delete page;
    }
    // A day whose turns cannot be had, and one without turns.
    auto* failing = new FacilityPlacePage(space, QString(), {}, {}, facility_places::Access{}, [](QDate day) -> QCoro::Task<QList<QJsonObject>> {
        // A page starts on today, so its first request fails by itself and the error state comes
        // without any day being chosen.
        if (day == core::currentDate()) throw std::runtime_error("no");
        co_return QList<QJsonObject>();
    }, window.get());
    failing->show();
    ASSERT_TRUE(waitUntil([&] { return failing->slotsState() == QStringLiteral("error"); }));
    // Another day must lead out of the error: its request succeeds with no turns, and the page
    // says "empty", not "error".
    failing->chooseDay(core::currentDate().addDays(1));
    ASSERT_TRUE(waitUntil([&] { return failing->slotsState() == QStringLiteral("empty"); }));
    delete failing;
}

}  // namespace
