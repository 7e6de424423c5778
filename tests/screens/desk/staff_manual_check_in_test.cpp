// The desk's manual check-in over the demo backend: the two tabs with the
// day passes merged by name (a member's own day pass listed once), the
// search, one request per member however often the button is pressed, the
// refusals (400 moves the member quietly, others keep it with a toast), a
// failed read with "Riprova", a sheet closed while a check-in runs, a large
// gym in painted rows (pointer and keyboard), and the turnstile panel's
// openings, outcomes and their 6 s on the program clock.

#include "screens/desk/staff_manual_check_in.h"

#include "../../widgets/desk/desk_look_fixture.h"
#include "screens/desk/staff_check_in_list.h"
#include "config/client_colors.h"
#include "models/desk_member.h"
#include "providers/staff_data_providers.h"
#include "services/staff_service.h"
#include "support/fake_backend.h"
#include "support/fake_desk_devices.h"
#include "support/fake_gym.h"
#include "support/fake_gym_world.h"
#include "core/wall_clock.h"
#include "support/fake_desk_data.h"
#include "support/window_driver.h"
#include "widgets/search_field.h"
#include "widgets/tinted_box.h"
#include "widgets/desk/turnstile_open_panel.h"

#include <QLineEdit>
#include <QLabel>
#include <QListView>
#include <QScrollBar>
#include <algorithm>

namespace staff_manual_check_in_test {

using fake::Reply;
using testsupport::Pending;
using testsupport::start;
using testsupport::waitUntil;

// Each path does two jobs in the tests: backend.script() ties a prepared reply to a method and
// path, and backend.count() and requests() tell which calls arrived there. A script that ends in 1
// answers a single request; the next one gets the fake backend's own behaviour again.
const QString kCheckin = QStringLiteral("/api/staff/checkin");
const QString kMembers = QStringLiteral("/api/staff/members");
const QString kOpen = QStringLiteral("/api/kiosk/turnstiles/open");
const QString kTurnstiles = QStringLiteral("/api/kiosk/turnstiles");

// The tests read two sides that must agree: the sheet's own lists (notCheckedIn, checkedIn,
// dayPasses) and what the visible list paints, reached through shownList() and the helpers built
// on it. Each test calls open() first; a reply or world change that the first load must meet is
// set up before that call.
class ManualCheckInTest : public testsupport::DeskLookTest {
protected:
    // Uses EXPECT because gtest's fatal ASSERT needs a void function, so a failure is recorded and
    // the pointer still comes back, possibly null. That is why the callers assert it before use.
    ManualCheckInSheet* open() {
        EXPECT_TRUE(session->signIn(QStringLiteral("demo.staff")));
        // The task is started and not awaited, since it ends when the sheet closes; waiting for it
        // here would block the test.
        start(showManualCheckInSheet(window.get(), c()), m_presented);
        ManualCheckInSheet* s = nullptr;
        // The sheet is looked up again at every poll because it appears some time after the start.
        // Loading also ends when the read fails, so open() returns normally for the error test
        // too.
        EXPECT_TRUE(waitUntil([&] { return (s = sheet()) && !s->loading(); })) << "the sheet never loaded";
        settle();
        return s;
    }
    // Moves the program clock, so no real seconds pass. An ASSERT inside a void helper leaves just
    // the helper: the calling test carries on with its next line.
    void advance(qint64 ms) { ASSERT_TRUE(testsupport::advanceQuietly(clock, ms, 500)); }
    ManualCheckInSheet* sheet() const { return shown<ManualCheckInSheet>(QStringLiteral("manualCheckInSheet")); }
    // The members as the backend lists them now.
    QList<QJsonObject> backendMembers() {
        // Asks the service and not staffMembersProvider, so the figures the sheet is compared with
        // do not come from a value the provider holds.
        return testsupport::run(c().read(staffServiceProvider)->getMembers());
    }
    // The painted rows, when the list is what the sheet shows.
    CheckInList* shownList() const {
        // Null when the sheet is gone or its list is hidden. The helpers below then answer with an
        // empty text, 0 or no names, so a hidden list reads as one without rows.
        ManualCheckInSheet* s = sheet();
        return s && s->list()->isVisible() ? s->list() : nullptr;
    }
    // The row's state as painted ("waiting": with its check-in button); empty when not listed.
    QString stateOf(const QString& id) const {
        // Depends on the chosen tab and the search text: a member who has moved to the other tab
        // gives an empty state here although the sheet still holds them.
        CheckInList* list = shownList();
        return list ? list->stateOf(id) : QString();
    }
    bool listed(const QString& id) const { return !stateOf(id).isEmpty(); }
    int rowsIn(const QString& state) const {
        CheckInList* list = shownList();
        int n = 0;
        if (list)
            for (const QString& id : list->ids()) n += list->stateOf(id) == state ? 1 : 0;
        return n;
    }
    // A click on the row's button, the row scrolled into view first.
    void pressCheckIn(const QString& id) {
        // Rows are painted, so there is no button widget to find: the click goes to the point
        // where the row's button would be. It works on pending and entered rows as well, which
        // lets tests show that such a click sends nothing.
        CheckInList* list = shownList();
        ASSERT_TRUE(list);
        // The position in ids() is used as the model row, so both must keep the same order.
        const int row = int(list->ids().indexOf(id));
        ASSERT_GE(row, 0) << id.toStdString();
        list->view()->scrollTo(list->model()->index(row));
        // The scroll has to take effect before rowRect() is read, or the rectangle would describe
        // the row's earlier place.
        settle();
        const QRect rect = list->rowRect(id);
        // The whole row must lie inside the viewport; a click on a point outside it would miss the
        // button and the test would blame the check-in.
        ASSERT_TRUE(list->view()->viewport()->rect().contains(rect))
            << "scrolled into view: " << rect.y() << "+" << rect.height() << " in " << list->view()->viewport()->height() << " x "
            << list->view()->viewport()->width() << " vs " << rect.width();
        // The button's place depends on the compact layout, so the list's current mode is passed
        // along with the rectangle.
        QTest::mouseClick(list->view()->viewport(), Qt::LeftButton, {},
                          CheckInList::buttonRect(rect, list->compact()).center().toPoint());
    }
    QStringList shownNames() const {
        CheckInList* list = shownList();
        return list ? list->names() : QStringList();
    }
    void tapTab(const QString& name) {
        // Settles before the lookup so the tab is at its final place when clicked, and again
        // afterwards so the list already shows the new tab to the caller.
        settle();
        auto* tab = shown<TintedBox>(name);
        ASSERT_NE(tab, nullptr) << name.toStdString();
        testsupport::clickThrough(window.get(), tab);
        settle();
    }
    // All turnstile rows share one object name, so the deviceId property tells them apart. The row
    // is looked up at every call, so no pointer is kept across a reload of the devices.
    QWidget* turnstileRow(const QString& id) const {
        for (QWidget* r : window->findChildren<QWidget*>(QStringLiteral("turnstileRow")))
            if (r->isVisible() && r->property("deviceId").toString() == id) return r;
        return nullptr;
    }
    // Empty for a missing row, a missing label and a blank label alike. The test that expects an
    // empty line has first seen the text on the same device.
    QString outcomeLine(const QString& id) const {
        QWidget* row = turnstileRow(id);
        QLabel* l = row ? row->findChild<QLabel*>(QStringLiteral("turnstileOutcome")) : nullptr;
        return l ? l->text() : QString();
    }
    void pressOpen(const QString& id) {
        QWidget* row = turnstileRow(id);
        ASSERT_NE(row, nullptr) << id.toStdString();
        auto* button = row->findChild<KitPressable*>(QStringLiteral("turnstileOpen"));
        ASSERT_NE(button, nullptr);
        // Activates the button directly instead of clicking at a point, so the row's position in
        // the window does not matter.
        button->activate();
    }

    // A member because it must outlive open(): the task started there marks it done later, when
    // the sheet closes.
    Pending<std::monostate> m_presented;
};

// The desk's "Check-in" figure is the backend's count of today's entrances:
// a member who came in twice counts twice, a guest the member list does not
// hold counts too, the day passes do not. "Entrati oggi" lists the members
// once each and the day passes. The sheet says how its figure is made and
// how the desk's one differs, so the two never disagree unexplained on one
// page.
TEST_F(ManualCheckInTest, EnteredTodaySaysWhichPartIsTheDesksCheckInFigure) {
    ManualCheckInSheet* s = open();
    ASSERT_TRUE(s);
    ASSERT_FALSE(s->loadError());
    // The later texts and the tab's count rely on this number: "2 ingressi giornalieri" is written
    // out in them and "+ 2" is added to the members.
    ASSERT_EQ(s->dayPasses().size(), 2);
    // The world's facts: the members who entered, the entrances and whose they are.
    const auto facts = [&] {
        struct {
            int in = 0, count = 0, repeated = 0, notListed = 0;
        } f;
        // Filled completely before the entrances are walked, because whether an entrance is a
        // guest's is decided by absence from this set.
        QSet<QString> listed;
        for (const QJsonObject& m : backendMembers()) {
            listed.insert(m.value("id").toString());
            // Counts members, not entrances: someone who came in twice adds 1 here and the second
            // entrance goes to "repeated".
            f.in += desk_member::checkedInToday(m) ? 1 : 0;
        }
        const QJsonObject today = testsupport::run(c().read(staffServiceProvider)->getCheckinsToday());
        f.count = today.value("count").toInt();
        QSet<QString> seen;
        for (const QJsonValue& v : today.value("recent").toArray()) {
            const QString id = v.toObject().value("member_id").toString();
            // The repeat is tested first, so a guest's second entrance counts as repeated and not
            // again as not listed. Entrances A, A, G with A a listed member and G a guest give
            // repeated 1 and notListed 1; with in 1 that makes the count of 3.
            if (seen.contains(id)) ++f.repeated;
            else if (!listed.contains(id)) ++f.notListed;
            seen.insert(id);
        }
        // Holds as long as "recent" carries every entrance behind "count"; a shortened list would
        // leave the sum below the count.
        EXPECT_EQ(f.count, f.in + f.repeated + f.notListed) << "every entrance is a listed member's, a repeat or a guest's";
        return f;
    };
    const auto world = facts();
    // The demo's day: a guest and a day visitor of the world came in, nobody twice.
    ASSERT_GT(world.in, 0);
    // The first expected text has no part about repeats, so it fits a day with none. The guests
    // must be above zero because their part is in the text.
    ASSERT_EQ(world.repeated, 0);
    ASSERT_GT(world.notListed, 0);
    QWidget* tab = shown<QWidget>(QStringLiteral("checkInTabEntered"));
    ASSERT_TRUE(tab);
    auto* count = tab->findChild<QLabel*>(QStringLiteral("checkInTabCount"));
    ASSERT_TRUE(count);
    EXPECT_EQ(count->text(), QString::number(world.in + 2));
    // With 3 members in, 5 entrances and 2 by guests, the second line reads "Check-in registrati
    // oggi: 5, di cui 2 di persone non in elenco."
    EXPECT_EQ(shownText(QStringLiteral("checkInEnteredSplit")),
              QStringLiteral("Entrati oggi: %1 iscritti con check-in e 2 ingressi giornalieri.\n"
                             "Check-in registrati oggi: %2, di cui %3 di persone non in elenco.")
                  .arg(world.in)
                  .arg(world.count)
                  .arg(world.notListed));
    shot(QStringLiteral("checkin-entered-split-1000"));
    // The window keeps this size for the rest of the test, so the repeated entrance is checked in
    // the wide layout.
    window->resize(1440, 900);
    shot(QStringLiteral("checkin-entered-split-1440"));

    // A member already in comes in again (the turnstile lets him through):
    // the desk's figure grows, the list does not, and the line says why.
    const QString again = s->checkedIn().first().value("id").toString();
    fake::WorldGym* gym = backend.gym().world().gymOfMember(again);
    ASSERT_TRUE(gym);
    // Written straight into the fake world, past the program, which therefore has no reason of its
    // own to read the entrances again; the invalidation that follows gives it one.
    gym->addEntrance(again, core::currentDateTime());
    c().invalidate(staffCheckinsProvider);
    const auto twice = facts();
    // One more entrance by a member already in raises the count and the repeats by 1 and leaves
    // the members in unchanged.
    ASSERT_EQ(twice.count, world.count + 1);
    ASSERT_EQ(twice.repeated, 1);
    ASSERT_EQ(twice.in, world.in);
    const QString expected = QStringLiteral("Entrati oggi: %1 iscritti con check-in e 2 ingressi giornalieri.\n"
                                            "Check-in registrati oggi: %2, di cui 1 ingresso ripetuto e %3 di persone non in elenco.")
                                 .arg(twice.in)
                                 .arg(twice.count)
                                 .arg(twice.notListed);
    // The new read is answered later, so the test waits for the full text and prints what was
    // shown if it never matches.
    EXPECT_TRUE(waitUntil([&] { return shownText(QStringLiteral("checkInEnteredSplit")) == expected; }))
        << shownText(QStringLiteral("checkInEnteredSplit")).toStdString();
    // Tab and label are looked up anew, so the pointers taken before the resize and the reload are
    // not relied on.
    tab = shown<QWidget>(QStringLiteral("checkInTabEntered"));
    ASSERT_TRUE(tab);
    count = tab->findChild<QLabel*>(QStringLiteral("checkInTabCount"));
    ASSERT_TRUE(count);
    EXPECT_EQ(count->text(), QString::number(world.in + 2)) << "the member is listed once";
    shot(QStringLiteral("checkin-entered-split-repeat-1440"));
}

TEST_F(ManualCheckInTest, TabsSplitTheMembersAndMergeTodaysDayPassesByName) {
    ManualCheckInSheet* s = open();
    ASSERT_TRUE(s);
    ASSERT_FALSE(s->loadError());
    const QList<QJsonObject> members = backendMembers();
    int in = 0;
    for (const QJsonObject& m : members) in += desk_member::checkedInToday(m) ? 1 : 0;
    ASSERT_GT(in, 0);
    // Both tabs need at least one member, or the checks on an empty one would pass without proving
    // anything.
    ASSERT_LT(in, members.size());
    // Together with the next check this shows that the split neither loses a member nor counts one
    // on both sides.
    EXPECT_EQ(s->notCheckedIn().size() + s->checkedIn().size(), members.size());
    EXPECT_EQ(s->checkedIn().size(), in);
    // Two visitors with a day pass; the third pass belongs to a listed member (m-113) and is not a row.
    QStringList passNames;
    for (const QJsonObject& p : s->dayPasses()) passNames << p.value("name").toString();
    EXPECT_EQ(passNames, (QStringList{QStringLiteral("Emma Ricciardi"), QStringLiteral("Leonardo Pace")}));
    // Members and day passes share one list addressed by id; the prefix marks the row as a pass.
    EXPECT_TRUE(s->dayPasses().first().value("id").toString().startsWith(QStringLiteral("day:dp-")));

    // "Da far entrare": sorted by name, each with its check-in button.
    QStringList expected;
    for (const QJsonObject& m : s->notCheckedIn()) expected << m.value("name").toString();
    QStringList sorted = expected;
    // The sheet's order is compared with a copy sorted here without regard to case, and then with
    // the painted names, so both the sorting and the painting are covered.
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) { return a.toLower() < b.toLower(); });
    EXPECT_EQ(expected, sorted);
    EXPECT_EQ(shownNames(), expected);
    EXPECT_EQ(rowsIn(QStringLiteral("waiting")), expected.size()) << "each with its button";

    // "Entrati oggi": members and visitors mixed by name, each marked entered.
    tapTab(QStringLiteral("checkInTabEntered"));
    EXPECT_TRUE(s->showCheckedIn());
    const QStringList entered = shownNames();
    EXPECT_EQ(entered.size(), in + 2);
    EXPECT_TRUE(entered.contains(QStringLiteral("Emma Ricciardi")));
    // Guards the merge: a member who also holds a day pass must not get a second row.
    EXPECT_EQ(entered.count(QStringLiteral("Tommaso Lombardi")), 1);
    EXPECT_EQ(rowsIn(QStringLiteral("entered")), entered.size()) << "every row marked entered, none with a button";
    const QString emma = s->dayPasses().first().value("id").toString();
    ASSERT_TRUE(listed(emma));
    EXPECT_EQ(s->list()->subtitleOf(emma), QString::fromUtf8("Ingresso giornaliero · Ingresso singolo"));
    shot(QStringLiteral("checkin-entered-today"));

    // A search in capitals finds an e-mail in lower case; day passes only by name; counts stay.
    auto* search = shown<AppSearchField>(QStringLiteral("checkInSearch"));
    ASSERT_TRUE(search);
    const auto type = [&](const QString& text) {
        // Selecting everything first makes the typed keys replace the previous search instead of
        // adding to it.
        search->input()->selectAll();
        QTest::keyClicks(search->input(), text);
        settle();
    };
    type(QStringLiteral("RICCIARDI"));
    EXPECT_EQ(shownNames(), QStringList{QStringLiteral("Emma Ricciardi")});
    type(QStringLiteral("@EXAMPLE.COM"));
    // The tab holds in + 2 rows; the address part matches the members and drops the two visitors,
    // which leaves in.
    EXPECT_EQ(shownNames().size(), in) << "the visitors have no e-mail";
    type(QStringLiteral("nobody-here"));
    EXPECT_EQ(shownText(QStringLiteral("checkInNoResults")), QStringLiteral("Nessun risultato"));
    QStringList counts;
    // Gathers the labels of both tabs while the search matches nothing, so a count that followed
    // the search would show 0. The waiting tab is expected first.
    for (QLabel* l : window->findChildren<QLabel*>(QStringLiteral("checkInTabCount")))
        if (l->isVisible()) counts << l->text();
    EXPECT_EQ(counts, (QStringList{QString::number(members.size() - in), QString::number(in + 2)}));
}

TEST_F(ManualCheckInTest, OneRequestPerMemberThenTheMemberMovesAndTheDeskReloads) {
    ManualCheckInSheet* s = open();
    ASSERT_TRUE(s && !s->notCheckedIn().isEmpty());
    // A copy, because the member leaves this list once the check-in succeeds and the name and id
    // are still needed afterwards.
    const QJsonObject first = s->notCheckedIn().first();
    const QString id = first.value("id").toString();
    const int waiting = int(s->notCheckedIn().size());
    // The desk's member list, as a page watching it holds it.
    int listValues = 0;
    // Watching keeps the provider in use, so its invalidation leads to a new read that the request
    // count can show. Values that come while it is still loading are not counted.
    c().watch(staffMembersProvider, window.get(), [&](const auto& v) { listValues += v.hasValue() && !v.isLoading() ? 1 : 0; });
    ASSERT_TRUE(waitUntil([&] { return listValues > 0; }));
    // heldBack() keeps the answer waiting until releaseHeld(), which leaves the check-in running
    // long enough to press again.
    backend.script(QStringLiteral("POST"), kCheckin, Reply::json(QJsonObject{{"success", true}}).heldBack(), 1);
    // Taken after the watcher has its first value; earlier, that first read could be mistaken for
    // the reload.
    const int membersReadsBefore = backend.count(QStringLiteral("GET"), kMembers);
    pressCheckIn(id);
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("POST"), kCheckin, 1));
    EXPECT_TRUE(s->isPending(id));
    EXPECT_EQ(stateOf(id), QStringLiteral("pending"));
    // Tapping again while it runs sends nothing more (the spinner, then the call itself).
    pressCheckIn(id);
    // Calls the method past the button, so the guard against a second request is tested in the
    // check-in itself and not just in the painted row.
    s->_checkIn(first);
    // Gives a wrongly sent second request time to arrive before the requests are counted.
    settle();
    EXPECT_EQ(backend.count(QStringLiteral("POST"), kCheckin), 1);
    backend.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return !s->isPending(id); }));
    settle();
    EXPECT_EQ(s->notCheckedIn().size(), waiting - 1);
    const QList<QJsonObject> nowIn = s->checkedIn();
    EXPECT_TRUE(std::any_of(nowIn.begin(), nowIn.end(), [&](const QJsonObject& m) { return m.value("id").toString() == id; }));
    EXPECT_EQ(backend.requests(QStringLiteral("POST"), kCheckin).first().jsonObject(), (QJsonObject{{"member_id", id}}));
    // Compares the beginning because the confirmation may go on with a warning about the member's
    // plan or certificate.
    EXPECT_TRUE(toastText().startsWith(first.value("name").toString() + QString::fromUtf8(" · check-in effettuato"))) << toastText().toStdString();
    // The desk's list is read again (its provider was invalidated).
    ASSERT_TRUE(waitUntil([&] { return backend.count(QStringLiteral("GET"), kMembers) > membersReadsBefore; }));

    // Really recorded: a second member goes through the backend for real.
    const QString second = s->notCheckedIn().first().value("id").toString();
    pressCheckIn(second);
    // Not pending alone could already be true before the check-in starts; the row's disappearance
    // shows that it has finished.
    ASSERT_TRUE(waitUntil([&] { return !s->isPending(second) && !listed(second); }));
    // Asks the backend and not the sheet, because the sheet moves a member on a scripted success
    // as well.
    bool recorded = false;
    for (const QJsonObject& m : backendMembers())
        if (m.value("id").toString() == second) recorded = desk_member::checkedInToday(m);
    EXPECT_TRUE(recorded);
}

TEST_F(ManualCheckInTest, RefusalsByStatus) {
    // A 400 counts as "already in", so the member changes tab without a toast; a 500 leaves the
    // row as it was so the desk can try again. The quiet case runs first, when no earlier toast
    // can stand in the way of the empty text it expects.
    struct Case {
        const char* name;
        int status;
        bool moves;
        const char* toast;
    } cases[] = {
        {"already in", 400, true, ""},
        {"server error", 500, false, "Check-in non riuscito, riprova"},
    };
    ManualCheckInSheet* s = open();
    ASSERT_TRUE(s);
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.name);
        // Read anew in each round, since the first case takes its member out of the list.
        const QJsonObject row = s->notCheckedIn().first();
        const QString id = row.value("id").toString();
        const int waiting = int(s->notCheckedIn().size());
        const int reads = backend.count(QStringLiteral("GET"), kMembers);
        backend.script(QStringLiteral("POST"), kCheckin, Reply::detail(cs.status, QStringLiteral("no")), 1);
        pressCheckIn(id);
        ASSERT_TRUE(waitUntil([&] { return !s->isPending(id); }));
        settle();
        EXPECT_EQ(s->notCheckedIn().size(), cs.moves ? waiting - 1 : waiting);
        EXPECT_EQ(listed(id), !cs.moves);
        if (!cs.moves) { EXPECT_EQ(stateOf(id), QStringLiteral("waiting")) << "the member keeps the button"; }
        // The reply's detail "no" is expected in neither case: the server error shows the sheet's
        // own sentence.
        EXPECT_EQ(toastText(), QString::fromUtf8(cs.toast));
        EXPECT_EQ(backend.count(QStringLiteral("GET"), kMembers), reads) << "no reload after a refusal";
    }
}

TEST_F(ManualCheckInTest, AFailedReadOffersRiprovaAndTheTurnstilesStay) {
    // Scripted before open(), because the load it must fail starts there. It serves one request,
    // so the retry gets the real member list.
    backend.script(QStringLiteral("GET"), kMembers, Reply::detail(503, QStringLiteral("down")), 1);
    ManualCheckInSheet* s = open();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->loadError(), QStringLiteral("Impossibile caricare i clienti"));
    EXPECT_EQ(shownText(QStringLiteral("checkInError")), QStringLiteral("Impossibile caricare i clienti"));
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("checkInTabs")));
    EXPECT_FALSE(shown<AppSearchField>(QStringLiteral("checkInSearch")));
    // The turnstiles are read separately from the members, so they arrive although the member list
    // failed.
    ASSERT_TRUE(waitUntil([&] { return s->turnstiles()->devices().size() == 3; }));
    settle();
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("turnstileRow")));
    press(QStringLiteral("checkInRetry"));
    ASSERT_TRUE(waitUntil([&] { return !s->loading(); }));
    settle();
    EXPECT_FALSE(s->loadError());
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("checkInTabs")));
    EXPECT_FALSE(s->notCheckedIn().isEmpty());
}

TEST_F(ManualCheckInTest, ACheckInAnsweredAfterTheSheetClosedChangesNothing) {
    ManualCheckInSheet* s = open();
    ASSERT_TRUE(s);
    const QString id = s->notCheckedIn().first().value("id").toString();
    backend.script(QStringLiteral("POST"), kCheckin, Reply::json(QJsonObject{{"success", true}}).heldBack(), 1);
    pressCheckIn(id);
    // The request must have reached the backend before the sheet closes; otherwise the test could
    // close it before anything was running.
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("POST"), kCheckin, 1));
    press(QStringLiteral("appModuleBarClose"));
    // From here on the sheet is closed and s must not be used; the remaining checks go through the
    // backend and the toast.
    ASSERT_TRUE(waitUntil([&] { return m_presented.done; })) << "the opener's task ends when the sheet closes";
    // Taken after closing and before the held answer is released, so a further read would have to
    // come from the late answer.
    const int reads = backend.count(QStringLiteral("GET"), kMembers);
    backend.releaseHeld();
    settle();
    EXPECT_EQ(toastText(), QString());
    EXPECT_EQ(backend.count(QStringLiteral("GET"), kMembers), reads);
}

TEST_F(ManualCheckInTest, ALargeGymIsPaintedRowsThatTheSearchNarrowsAndTheKeyboardChecksIn) {
    // Done before open(), so that the sheet's first load already brings the large gym.
    fake::setLargeGymMembers(backend.gym(), fake::kLargeGymMembers);
    ManualCheckInSheet* s = open();
    ASSERT_TRUE(s);
    ASSERT_EQ(s->notCheckedIn().size() + s->checkedIn().size(), backendMembers().size());
    ASSERT_GT(s->notCheckedIn().size(), fake::kLargeGymMembers / 2);
    CheckInList* list = shownList();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->ids().size(), s->notCheckedIn().size());
    // No widget per member: the rows are painted, and none reaches under the scroll bar.
    EXPECT_LT(s->findChildren<QWidget*>().size(), 120);
    // The scroll bar must be visible for the width check to mean something: the viewport leaves
    // out the bar, so a row exactly as wide as the viewport ends beside it.
    ASSERT_TRUE(list->view()->verticalScrollBar()->isVisible());
    EXPECT_EQ(list->rowRect(list->ids().first()).width(), list->view()->viewport()->width());

    // A search narrows the rows to the matching members, in the same order.
    auto* search = shown<AppSearchField>(QStringLiteral("checkInSearch"));
    ASSERT_TRUE(search);
    search->input()->selectAll();
    QTest::keyClicks(search->input(), QStringLiteral("ferri"));
    settle();
    QStringList expected;
    for (const QJsonObject& m : s->notCheckedIn())
        if (desk_member::matchesSheetSearch(m, QStringLiteral("ferri"))) expected << m.value("id").toString();
    // The search must match some members but not all; with none or all of them the comparison
    // would say nothing about narrowing.
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_LT(expected.size(), s->notCheckedIn().size());
    EXPECT_EQ(list->ids(), expected);

    // Return on the current row checks that member in; an entered row does nothing.
    const QString chosen = expected.last();
    list->view()->setFocus();
    // The current row is the last match, not simply the first, so with several matches a key that
    // acted on the top row would be noticed. Rows count from 0: three matches make this row 2.
    list->view()->setCurrentIndex(list->model()->index(int(expected.size()) - 1));
    QTest::keyClick(list->view(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !listed(chosen) && !s->isPending(chosen); }));
    EXPECT_EQ(backend.requests(QStringLiteral("POST"), kCheckin).last().jsonObject(), (QJsonObject{{"member_id", chosen}}));
    // The search text is still in place, so the entered tab is narrowed too and the chosen member
    // still matches it.
    tapTab(QStringLiteral("checkInTabEntered"));
    ASSERT_EQ(stateOf(chosen), QStringLiteral("entered"));
    // The baseline for both attempts on the entered row, the Space key and the click where a
    // button would be; neither may add a request.
    const int posts = backend.count(QStringLiteral("POST"), kCheckin);
    list->view()->setFocus();
    list->view()->setCurrentIndex(list->model()->index(int(list->ids().indexOf(chosen))));
    QTest::keyClick(list->view(), Qt::Key_Space);
    pressCheckIn(chosen);
    settle();
    EXPECT_EQ(backend.count(QStringLiteral("POST"), kCheckin), posts);
}

TEST_F(ManualCheckInTest, TurnstileOpeningsShowTheirOutcomeForSixSeconds) {
    ManualCheckInSheet* s = open();
    ASSERT_TRUE(s);
    TurnstileOpenPanel* panel = s->turnstiles();
    // Both are needed before pressing: the devices for their rows and mayOpen() for the permission
    // to open them.
    ASSERT_TRUE(waitUntil([&] { return panel->devices().size() == 3 && panel->mayOpen(); }));
    settle();
    // The devices are taken by position, so the cases below depend on the order in which the panel
    // lists them: gate, lockers, door.
    const QString gate = panel->devices().at(0).value("id").toString();
    const QString lockers = panel->devices().at(1).value("id").toString();
    const QString door = panel->devices().at(2).value("id").toString();
    struct Case {
        const char* name;
        QString device;
        // Without a value the fake backend decides by the state of the device; with one, the
        // scripted reply stands in for it once.
        std::optional<Reply> scripted;
        TurnstileOpenPanel::Tone tone;
        const char* text;
    } cases[] = {
        {"online gate opens", gate, std::nullopt, TurnstileOpenPanel::Tone::ok, "Tornello aperto"},
        {"a controller that only takes the command", door, std::nullopt, TurnstileOpenPanel::Tone::warn,
         "Comando inviato, il varco non ha confermato"},
        {"an offline gate is refused with the backend's detail", lockers, std::nullopt, TurnstileOpenPanel::Tone::error,
         "Varco spogliatoi è offline: controlla la centralina"},
        {"refused with a detail", gate, Reply::detail(423, QStringLiteral("Varco bloccato dall'allarme")),
         TurnstileOpenPanel::Tone::error, "Varco bloccato dall'allarme"},
        {"refused without a text", gate, Reply::json(QJsonObject{{"ok", false}}), TurnstileOpenPanel::Tone::error,
         "Apertura non riuscita, riprova"},
        {"no answer", gate, Reply::dropped(), TurnstileOpenPanel::Tone::error, "Nessuna connessione con il server"},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.name);
        if (cs.scripted) backend.script(QStringLiteral("POST"), kOpen, *cs.scripted, 1);
        // Counted before the press, so the read that follows the attempt is the one that raises
        // it.
        const int reads = backend.count(QStringLiteral("GET"), kTurnstiles);
        pressOpen(cs.device);
        ASSERT_TRUE(waitUntil([&] { return panel->outcomeOf(cs.device).has_value(); }));
        ASSERT_TRUE(waitUntil([&] { return backend.count(QStringLiteral("GET"), kTurnstiles) > reads; }))
            << "the devices are read again after an attempt";
        settle();
        EXPECT_EQ(panel->outcomeOf(cs.device)->tone, cs.tone);
        EXPECT_EQ(outcomeLine(cs.device), QString::fromUtf8(cs.text));
        if (cs.tone == TurnstileOpenPanel::Tone::warn) shot(QStringLiteral("checkin-turnstile-sent"));
        // 5900 ms and then 200 ms more make 6100, one check on each side of the 6000 ms limit. The
        // expiry also matters to the loop: the gate is used in four cases, and an outcome still
        // standing would satisfy the next wait at once.
        advance(5900);
        EXPECT_EQ(outcomeLine(cs.device), QString::fromUtf8(cs.text)) << "still there before 6 s";
        advance(200);
        EXPECT_EQ(outcomeLine(cs.device), QString()) << "gone after 6 s";
    }
    // A failed read keeps the list it had.
    backend.script(QStringLiteral("GET"), kTurnstiles, Reply::detail(500, QStringLiteral("x")), 1);
    // The wait needs this counter because it rises after a failed load too, while the device list
    // stays the same and gives no sign that the load has ended.
    const int loads = panel->loadsDone();
    panel->load();
    ASSERT_TRUE(waitUntil([&] { return panel->loadsDone() > loads; }));
    EXPECT_EQ(panel->devices().size(), 3);
}

// A member whose plan ended and whose certificate waits for a check comes in
// with both said in the confirmation, in the attention look.
TEST_F(ManualCheckInTest, TheConfirmationSaysAnEndedPlanAndACertificateToVerify) {
    ManualCheckInSheet* s = open();
    ASSERT_TRUE(s);
    // Each case pairs the two states put into the row with the tail expected after "check-in
    // effettuato" and the toast's look: "done" without a warning, "notice" with one.
    const struct {
        const char* name;
        QJsonValue subscription;
        QJsonValue cert;
        QString told;
        QString kind;
    } cases[] = {
        {"in order", "active", "valid", QString(), QStringLiteral("done")},
        {"ended and to verify", "canceled", "pending", QStringLiteral(" — attenzione: abbonamento non attivo, certificato da verificare"),
         QStringLiteral("notice")},
        {"certificate expired", "active", "expired", QStringLiteral(" — attenzione: certificato scaduto"), QStringLiteral("notice")},
    };
    // Inside the loop c is the case and hides the fixture's c().
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(s->notCheckedIn().isEmpty());
        // A copy, so the changed states reach _checkIn() through its argument and the sheet's own
        // list keeps what it loaded.
        QJsonObject row = s->notCheckedIn().first();
        row.insert("subscription_status", c.subscription);
        row.insert("cert_state", c.cert);
        const QString name = row.value("name").toString();
        backend.script(QStringLiteral("POST"), kCheckin, Reply::json(QJsonObject{{"success", true}}), 1);
        testsupport::Pending<std::monostate> done;
        // Called directly because a click would use the sheet's row and not this altered copy. The
        // wait is then for the task itself to end, after which the toast is read.
        start(s->_checkIn(row), done);
        ASSERT_TRUE(waitUntil([&] { return done.done; }));
        // The whole text is compared, so in the first case, where the tail is empty, a warning
        // added without cause would fail the test.
        EXPECT_EQ(toastText(), name + QString::fromUtf8(" · check-in effettuato") + c.told);
        EXPECT_EQ(testsupport::shownToastKind(), c.kind);
    }
}

}  // namespace staff_manual_check_in_test
