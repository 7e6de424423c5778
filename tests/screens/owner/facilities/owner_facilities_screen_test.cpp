// The facilities page of demo.owner against the demo backend: the key
// figures, cards and readers, the occupancy calendar (week and month, the
// facility chips, a real right-button marquee), the live refresh from the
// realtime channel, the newest load winning over an older one after a gym
// switch, a failed first load with "Riprova", and a failed calendar load.
// Pictures of the page when MOVARA_SCREENSHOT_DIR names a folder.

#include "screens/owner/facilities/owner_facilities_calendar.h"
#include "screens/owner/facilities/owner_facilities_screen.h"
#include "screens/owner/facilities/facility_edits.h"
#include "support/window_driver.h"
#include "providers/owner_service_provider.h"
#include "providers/session_providers.h"
#include "services/api_client.h"
#include "services/facility_availability_writer.h"
#include "services/owner_service.h"

#include "config/client_colors.h"
#include "core/wall_clock.h"
#include "widgets/load_error_view.h"
#include "providers/gym_providers.h"
#include "providers/intent_providers.h"
#include "support/fake_hosted_db.h"
#include "support/test_util.h"
#include "widgets/account_sheets_fixture.h"
#include "widgets/calendar/month_calendar_grid.h"
#include "widgets/onboarding/in_screen_spotlight.h"
#include "widgets/calendar/week_calendar_grid.h"
#include "widgets/calendar_paint.h"

#include <QAccessible>
#include <QApplication>
#include <QJsonArray>
#include <QCheckBox>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QUuid>
#include <QWheelEvent>
#include <memory>

using testsupport::waitUntil;
namespace fo_alias = facility_occupancy;

namespace {

// The tests count this path and the calendar's apart, because much of what they check is which of
// the two reads an event, a switch of gym or a saved edit sets off.
const QString kFacilitiesBundle = QStringLiteral("/api/owner/facilities-bundle");
const QString kFacilitiesCalendar = QStringLiteral("/api/owner/facilities-calendar");

// The fixture adds to its base the opening of the page inside the test window and the reading of
// the requests the fake backend recorded. A page is a child of the window, so the window owns it;
// tests that open two pages in turn delete the first themselves, because views are looked up by
// object name and two pages would answer to the same names.
class OwnerFacilitiesTest : public testsupport::AccountSheetsTest {
protected:
    void SetUp() override {
        // Set before the base SetUp so that what is built from here on already finds the chosen
        // colours.
        if (qEnvironmentVariable("MOVARA_SCREENSHOT_LOOK") == QLatin1String("light")) ClientColors::setLight(true);
        AccountSheetsTest::SetUp();
    }
    void TearDown() override {
        // The window and its views go first, before the base TearDown runs. The colour flag is
        // static and outlives the test, so it is put back for the next one.
        closeWindow();
        ClientColors::setLight(false);
        AccountSheetsTest::TearDown();
    }
    // Returns a page that is ready to be driven: its first load has ended and its calendar holds
    // the data of a range. A test whose first load or first calendar load is meant to fail can't
    // use it, since the second wait would run out; those tests build the screen by hand. The waits
    // are EXPECT because ASSERT can't be used in a function that returns a value, so a time-out is
    // recorded and the test goes on.
    OwnerFacilitiesScreen* open(int width = 1440, int height = 900, bool tour = false) {
        // A value such as "1280x800" splits into two parts and replaces the default size. An unset
        // variable splits into one empty part and changes nothing. A test that passes a width
        // other than 1440 keeps its own size, as its layout depends on it.
        const QStringList size = qEnvironmentVariable("MOVARA_SCREENSHOT_SIZE").split(QLatin1Char('x'));
        if (size.size() == 2 && width == 1440) {
            width = size.at(0).toInt();
            height = size.at(1).toInt();
        }
        window->resize(width, height);
        auto* screen = new OwnerFacilitiesScreen(c(), tour, false, window.get());
        screen->setGeometry(0, 0, width, height);
        screen->show();
        EXPECT_TRUE(waitUntil([&] { return !screen->loading(); }));
        // The end of the page's load is not enough: the calendar may be built in a later turn, and
        // its week comes with a request of its own. dataKey has a value once that week is there.
        EXPECT_TRUE(waitUntil([&] { return screen->calendar() && screen->calendar()->dataKey().has_value(); }));
        settle();
        return screen;
    }
    // Compares the path alone; the query is kept apart and read with queryValue. Calendar reads of
    // different weeks therefore add up to one number, and the tests compare it with a count taken
    // before the step they check.
    int count(const QString& method, const QString& path) const {
        int n = 0;
        for (const fake::RecordedRequest& r : backend.requests())
            if (r.method == method && r.path == path) ++n;
        return n;
    }
    // Keeps the order in which the backend recorded the requests, so last() is the newest one.
    QList<fake::RecordedRequest> sent(const QString& method, const QString& path) const {
        QList<fake::RecordedRequest> out;
        for (const fake::RecordedRequest& r : backend.requests())
            if (r.method == method && r.path == path) out.append(r);
        return out;
    }
    // Qt counts weekdays from 1 for Monday to 7 for Sunday, so a Thursday goes back 1 - 4 = -3
    // days and a Monday stays where it is. Other days of the tests are offsets from here: 9 is the
    // Wednesday of next week.
    QDate monday() const { return core::currentDate().addDays(1 - core::currentDate().dayOfWeek()); }
};

TEST_F(OwnerFacilitiesTest, TheOwnerSeesFiguresCardsReadersAndTheWeeksOccupancy) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    OwnerFacilitiesScreen* screen = open();
    // Wide at 1440 x 900 (pictures may ask for a compact window).
    EXPECT_EQ(screen->isWideLayout(), screen->width() > 1024);
    EXPECT_EQ(shownText(QStringLiteral("facilitiesTitle")), "Gestione Strutture");
    if (screen->isWideLayout()) {
        // The page fits its window: the calendar ends above the bottom and scrolls its hours itself.
        auto* page = screen->findChild<QScrollArea*>(QStringLiteral("facilitiesScroll"));
        ASSERT_NE(page, nullptr);
        // A maximum of 0 means the page's scroll area has nothing to scroll.
        EXPECT_EQ(page->verticalScrollBar()->maximum(), 0);
        EXPECT_LE(screen->calendar()->mapTo(screen, QPoint(0, screen->calendar()->height())).y(), screen->height());
    }
    EXPECT_NE(shownText(QStringLiteral("kpiBookingsValue")), "<none>");
    EXPECT_TRUE(shownText(QStringLiteral("kpiBookingsNote")).endsWith(QStringLiteral("rispetto a ieri")));
    EXPECT_TRUE(shownText(QStringLiteral("kpiOccupancyNote")).contains(QStringLiteral(" / 6")));
    EXPECT_EQ(shownText(QStringLiteral("kpiCancellationsNote")), "Ultime 24 ore");
    // Six facilities of Milano as cards; the weights room without a booking rule.
    EXPECT_EQ(screen->facilities().size(), 6);
    EXPECT_NE(shown<QWidget>(QStringLiteral("facilityCard-g1-fac-pesi")), nullptr);
    EXPECT_TRUE(shownText(QStringLiteral("facilityMeta-g1-fac-padel-1")).contains(QStringLiteral("24,00 €")));
    // The calendar of this week, asked once with its range.
    OccupancyCalendarSection* cal = screen->calendar();
    // The calendar's own idea of its range is compared with what was sent, so a request for other
    // days than those shown would be caught.
    const auto [from, to] = cal->_visibleRange();
    EXPECT_EQ(from, monday());
    const QList<fake::RecordedRequest> gets = sent("GET", kFacilitiesCalendar);
    ASSERT_FALSE(gets.isEmpty());
    EXPECT_EQ(gets.last().queryValue("date_from"), from.toString(Qt::ISODate));
    EXPECT_EQ(gets.last().queryValue("date_to"), to.toString(Qt::ISODate));
    ASSERT_NE(cal->weekGrid(), nullptr);
    EXPECT_FALSE(cal->weekGrid()->config().events.isEmpty());
    EXPECT_DOUBLE_EQ(cal->weekGrid()->config().labelScale, 1.1);
    // The callback is left empty while all facilities are shown. A marquee needs one chosen
    // facility, because closing, suspending and reopening post to the address of a single
    // facility.
    EXPECT_FALSE(cal->weekGrid()->config().onCellsSelected) << "no marquee with all facilities";
    shot(QStringLiteral("facilities-week"));

    // Month: six weeks asked, one dot per day that has something; back to a week by a tap.
    cal->_setView(CalendarView::month);
    ASSERT_TRUE(waitUntil([&] { return cal->monthGrid() != nullptr; }));
    const auto [mFrom, mTo] = cal->_visibleRange();
    // Six weeks are 42 days; both ends belong to the range, so from the first to the last are 41.
    EXPECT_EQ(mFrom.daysTo(mTo), 41);
    EXPECT_EQ(sent("GET", kFacilitiesCalendar).last().queryValue("date_from"), mFrom.toString(Qt::ISODate));
    shot(QStringLiteral("facilities-month"));
    cal->_setView(CalendarView::week);
    ASSERT_TRUE(waitUntil([&] { return cal->weekGrid() != nullptr; }));
    // Taken after the return to the week view, so the month's request is not in it. Of the two
    // shifts below, the one forward costs a request for a new week and the one back finds its week
    // already loaded: before + 1.
    const int before = count("GET", kFacilitiesCalendar);
    cal->_shift(1);
    // Waits for the grid as well as for the anchor, since the grid can be absent while the new
    // week is on its way.
    ASSERT_TRUE(waitUntil([&] { return cal->weekGrid() != nullptr && cal->anchor() == monday().addDays(7); }));
    cal->_shift(-1);
    settle();
    EXPECT_EQ(count("GET", kFacilitiesCalendar), before + 1) << "going back to a loaded week asks nothing";
}

TEST_F(OwnerFacilitiesTest, TheWeeksCellsLayOutTheirTextsOnceNotOnEveryPaint) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    OwnerFacilitiesScreen* screen = open();
    WeekCalendarGrid* grid = screen->calendar()->weekGrid();
    ASSERT_NE(grid, nullptr);
    // The week's cells, each filled and titled with a text no paint drew before.
    WeekGridConfig config = grid->config();
    ASSERT_FALSE(config.events.isEmpty());
    // A random prefix makes every title and subtitle new to the kept lines. With the demo's own
    // titles, drawn already when the page opened, the first count below could stay at zero. Id128
    // writes the id as plain hex digits, of which eight are used.
    const QString fresh = QUuid::createUuid().toString(QUuid::Id128).left(8);
    for (int i = 0; i < config.events.size(); ++i) {
        config.events[i].title = QStringLiteral("%1 %2").arg(fresh).arg(i);
        config.events[i].fillRatio = 0.5;
        config.events[i].subtitle = QStringLiteral("%1 posti %2").arg(fresh).arg(i);
    }
    // Shared, because the paint function below is stored in the grid's configuration and the grid
    // lives until the window is closed, after this test's local variables are gone.
    auto painted = std::make_shared<QSet<QString>>();
    const auto paintCell = config.eventView.paint;
    // The cell's own paint function is kept by value and called from the new one, so the cells
    // look as before while the ids of those really painted are noted. Events outside the visible
    // hours need not be painted, so their number can't be taken from the configuration.
    config.eventView.paint = [painted, paintCell](QPainter& p, const QRectF& box, const CalendarPlacedEvent& e) {
        painted->insert(e.id);
        paintCell(p, box, e);
    };
    const int before = calendar_paint::linesLaidOut();
    grid->setConfig(config);
    grid->repaint();
    // The count is final only when cells were painted and no pill still waits for its turn; read
    // earlier, the late ones would be counted as part of the repaint below.
    ASSERT_TRUE(waitUntil([&] { return !painted->isEmpty() && grid->waitingPills().isEmpty(); }));
    const int firstPaints = calendar_paint::linesLaidOut() - before;
    // Each painted cell needed at least its new title laid out. Subtitles can add more lines,
    // hence "at least" and not an exact number.
    EXPECT_GE(firstPaints, int(painted->size())) << "the cells' titles were not laid out as kept lines";
    // Painted again: every text comes from the kept lines.
    const int again = calendar_paint::linesLaidOut();
    grid->repaint();
    // The counter is a running total, so an unchanged value means that the second paint laid out
    // nothing at all.
    EXPECT_EQ(calendar_paint::linesLaidOut(), again) << "a repaint of the same week laid its texts out again";
}

TEST_F(OwnerFacilitiesTest, OneFacilityChosenTheMarqueeSelectsHoursWithRealDrags) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    OwnerFacilitiesScreen* screen = open();
    OccupancyCalendarSection* cal = screen->calendar();
    // A tap on the card focuses the calendar on the facility.
    screen->_focusCalendarOn(QJsonObject{{"id", "g1-fac-piscina"}});
    // Choosing a facility can build the grid again, so the wait asks for the selection and for a
    // grid together.
    ASSERT_TRUE(waitUntil([&] { return cal->selectedFacilityId() == QStringLiteral("g1-fac-piscina") && cal->weekGrid(); }));
    settle();
    // The pool's chip, past the row's visible part, is scrolled into view.
    EXPECT_TRUE(waitUntil([&] {
        // Chip and row are looked up again on each try, because a rebuilt row would leave an older
        // pointer dangling.
        auto* chips = shown<QScrollArea>(QStringLiteral("occupancyChips"));
        QWidget* chip = shown<QWidget>(QStringLiteral("occupancyChip-g1-fac-piscina"));
        if (!chips || !chip) return false;
        // The chip's left edge is measured against the visible part of the row: negative means cut
        // off on the left, and left plus width beyond the viewport means cut off on the right.
        // Both ends have to be inside.
        const int left = chip->mapTo(chips->viewport(), QPoint()).x();
        return left >= 0 && left + chip->width() <= chips->viewport()->width();
    }));
    WeekCalendarGrid* grid = cal->weekGrid();
    ASSERT_TRUE(grid->config().onCellsSelected);
    auto* page = screen->findChild<QScrollArea*>(QStringLiteral("facilitiesScroll"));
    ASSERT_NE(page, nullptr);
    // Noted before the drag, because the new selection builds the grid again and a fresh focus or
    // layout could move the page.
    const int scrolled = page->verticalScrollBar()->value();
    const QDate day = monday().addDays(2);
    // The points lie ten minutes inside their hours, 9:10 and 11:10, and not on the line between
    // two cells. The drag therefore touches the cells of 9, 10 and 11.
    const QPointF a = grid->pointFor(day, 9 * 60 + 10);
    const QPointF b = grid->pointFor(day, 11 * 60 + 10);
    grid->setFocus(Qt::MouseFocusReason);
    QTest::mousePress(grid, Qt::RightButton, Qt::NoModifier, a.toPoint());
    // The drag goes in two moves, a short one of 30 pixels and then one to the end, so the grid
    // sees the pointer travelling with the button down before it reaches the last cell.
    QTest::mouseMove(grid, (a + QPointF(0, 30)).toPoint());
    QTest::mouseMove(grid, b.toPoint());
    QTest::mouseRelease(grid, Qt::RightButton, Qt::NoModifier, b.toPoint());
    settle();
    const QString iso = day.toString(Qt::ISODate);
    // The cells are keys made of the date and the hour, in the order of text and not of time: "10"
    // and "11" come before "9". The hour has no leading zero.
    EXPECT_EQ(cal->selectedCells(), (QStringList{iso + "|10", iso + "|11", iso + "|9"}));
    EXPECT_EQ(page->verticalScrollBar()->value(), scrolled) << "the grid built again does not scroll the page";
    // A Ctrl right-click on a selected cell takes it out again.
    grid = cal->weekGrid();
    // The grid pointer was read again just above, as the selection replaced the grid the drag was
    // made on. 10:20 lies inside the cell of 10, the middle one of the three.
    const QPointF c10 = grid->pointFor(day, 10 * 60 + 20);
    QTest::mouseClick(grid, Qt::RightButton, Qt::ControlModifier, c10.toPoint());
    settle();
    EXPECT_FALSE(cal->selectedCells().contains(iso + "|10"));
    EXPECT_EQ(cal->selectedCells().size(), 2);
    // "Tutte" again: no selection, no marquee.
    cal->selectFacility(std::nullopt);
    // Selected cells belong to the facility they were chosen for, so leaving that facility has to
    // empty them; otherwise a later bulk edit would carry hours picked for another room.
    EXPECT_TRUE(cal->selectedCells().isEmpty());
    EXPECT_FALSE(cal->weekGrid()->config().onCellsSelected);
}

TEST_F(OwnerFacilitiesTest, BookingEventsReloadTheCalendarOnceEachWithoutTheBundle) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    OwnerFacilitiesScreen* screen = open();
    auto* db = session->hostedDb->fakeClient();
    ASSERT_NE(db, nullptr);
    QStringList bindings;
    // The bindings are turned into short texts such as "INSERT:facility_bookings", so that the
    // comparison below also catches a binding too many or a changed order.
    for (const auto& b : db->bindingsOf(QStringLiteral("owner-facilities"))) bindings << b.event + QLatin1Char(':') + b.table;
    EXPECT_EQ(bindings, (QStringList{"INSERT:facility_bookings", "UPDATE:facility_bookings"}));
    // The three counters are read after the opening has settled; what follows is measured as a
    // difference from here.
    const int bundles = count("GET", kFacilitiesBundle);
    const int calendars = count("GET", kFacilitiesCalendar);
    const int token = screen->reloadToken();
    // The fake client hands the event to the named channel and says whether it could. Each event
    // is settled before the next is sent, so three events have to give three reloads and can't be
    // taken together as one.
    ASSERT_TRUE(db->deliver(QStringLiteral("owner-facilities"), QStringLiteral("INSERT"), QStringLiteral("facility_bookings")));
    settle();
    ASSERT_TRUE(db->deliver(QStringLiteral("owner-facilities"), QStringLiteral("UPDATE"), QStringLiteral("facility_bookings")));
    settle();
    ASSERT_TRUE(db->deliver(QStringLiteral("owner-facilities"), QStringLiteral("INSERT"), QStringLiteral("facility_bookings")));
    settle();
    EXPECT_EQ(screen->reloadToken(), token + 3);
    // Every event costs one calendar read, while the bundle's count stays the same. The reload
    // token moves as well, which shows that the page did reload and just took its bundle from the
    // cache.
    EXPECT_EQ(count("GET", kFacilitiesCalendar), calendars + 3);
    EXPECT_EQ(count("GET", kFacilitiesBundle), bundles) << "the cached bundle is read again, not fetched";
    // Deleting the page must also close its realtime channel. An open one would go on delivering
    // events to a page that no longer exists.
    delete screen;
    settle();
    EXPECT_FALSE(db->openChannels().contains(QStringLiteral("owner-facilities")));
}

// The first opening builds the page twice (the skeleton, then the bundle):
// the readers' answer rebuilds only the cards and the readers, the courses
// and trainers only reach the calendar's sheets, and the calendar is built
// for its skeleton and once more for its week. Wide and compact alike.
TEST_F(OwnerFacilitiesTest, TheFirstOpeningBuildsEachPartOnlyForWhatItShows) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    // The two sizes lie on either side of the 1024 pixels at which the layout turns wide, so both
    // layouts run through the same checks.
    for (const QSize size : {QSize(1440, 900), QSize(1000, 760)}) {
        SCOPED_TRACE(size.width());
        window->resize(size);
        auto* screen = new OwnerFacilitiesScreen(c(), false, false, window.get());
        screen->setGeometry(0, 0, size.width(), size.height());
        // One flag per pass of the loop. The connection has the screen as its context and ends
        // when the screen is deleted, before the flag goes out of scope.
        bool readers = false;
        QObject::connect(screen, &OwnerFacilitiesScreen::readersLoaded, screen, [&] { readers = true; });
        screen->show();
        // The readers and the courses come by answers of their own, in no fixed order. The build
        // counts below mean something only after both have arrived.
        ASSERT_TRUE(waitUntil([&] { return readers && !screen->courses().isEmpty(); }));
        ASSERT_TRUE(waitUntil([&] { return screen->calendar() && screen->calendar()->dataKey().has_value(); }));
        settle();
        EXPECT_FALSE(screen->readers().isEmpty());
        int gates = 0;
        // findChildren also returns hidden views, so visibility is checked; the buttons of the
        // turnstiles show that the readers' answer reached the cards.
        for (const QWidget* w : screen->findChildren<QWidget*>())
            if (w->isVisible() && w->objectName().startsWith(QStringLiteral("facilityGate-"))) ++gates;
        EXPECT_GE(gates, 1) << "the cards show their readers";
        // Two builds are the skeleton and the loaded page. A third would mean that a late answer
        // built the whole page again in place of the part it concerns.
        EXPECT_EQ(screen->pageBuilds(), 2);
        EXPECT_EQ(screen->sideBuilds(), 1);
        EXPECT_EQ(screen->calendar()->fetchCount(), 1);
        EXPECT_EQ(screen->calendar()->builds(), 2);
        ASSERT_NE(screen->calendar()->weekGrid(), nullptr);
        EXPECT_TRUE(screen->calendar()->weekGrid()->isVisible());
        // "Tutti (n)" lists every reader: the cards and the readers only.
        const int sides = screen->sideBuilds();
        // The toggle may rebuild the side part once more and nothing else: sides + 1 here, while
        // the page and the calendar keep their two builds.
        press(QStringLiteral("readersToggle"));
        ASSERT_TRUE(waitUntil([&] { return screen->sideBuilds() == sides + 1; }));
        settle();
        ASSERT_NE(shown(QStringLiteral("readersToggle")), nullptr);
        // With the full list open the toggle's label changes to the one that leads back.
        EXPECT_EQ(shown(QStringLiteral("readersToggle"))->label(), "Ingresso");
        for (const QJsonObject& r : screen->readers())
            EXPECT_NE(shown<QWidget>(QStringLiteral("readerRow-") + fo_alias::idText(r.value("id"))), nullptr);
        EXPECT_EQ(screen->pageBuilds(), 2);
        EXPECT_EQ(screen->calendar()->builds(), 2);
        // Deleted before the next size is opened, so that the lookups by name find the views of
        // one page only.
        delete screen;
        settle();
    }
}

namespace {

// Counts the paints of the widgets it watches, and notes what had been
// painted when a named section joined the page's column.
class TurnWatch : public QObject {
public:
    // Keyed by the watched object. value() gives 0 for an object that was never painted, so no
    // entry has to be made in advance.
    QHash<QObject*, int> paints;
    QHash<QString, int> figurePaintsAt;  // section name -> paints of the figures when it first joined
    QHash<QString, int> cardPaintsAt;    // section name -> paints of the cards section when it first joined
    // Guarded pointers: when a section is deleted during a rebuild they turn null, and a section
    // joining after that is noted with -1.
    QPointer<QWidget> figures;
    QPointer<QWidget> cards;

    // Installed on the page's column, on its side column and on the sections themselves. From the
    // columns it learns which section joins, from the sections how often they were painted;
    // joining the two gives the order "painted first, next part added after".
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints[watched];
        if (event->type() == QEvent::ChildAdded) {
            // A widget made with its parent in the constructor joins before it has a name and is
            // passed over here. A section is noted when it was named before it was put into the
            // column.
            auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child());
            if (child && !child->objectName().isEmpty()) {
                // The first time a section joins (a section made again later keeps that first note).
                const QString name = child->objectName();
                // With no figures known yet the note is -1, which fails the later check for at
                // least 1. A note of 0 would mean that the figures were there but not painted yet.
                if (!figurePaintsAt.contains(name)) figurePaintsAt.insert(name, figures ? paints.value(figures) : -1);
                if (!cardPaintsAt.contains(name)) cardPaintsAt.insert(name, cards ? paints.value(cards) : -1);
                // The cards section is found by its joining and watched from that moment, so its
                // first paint is counted. Its own entry in cardPaintsAt is made before this and
                // stays -1; it is the readers and the calendar that are compared with the cards'
                // paints.
                if (name == QLatin1String("facilitiesStructures") && !cards) {
                    cards = child;
                    child->installEventFilter(this);
                }
            }
        }
        // Returning false lets every event go on to its widget; the filter only looks.
        return false;
    }
};

// isVisible is true when the view and all its parents are shown, so views in a hidden part of the
// page are not counted.
int visibleNamed(const QWidget* root, const QString& prefix) {
    int n = 0;
    for (const QWidget* w : root->findChildren<QWidget*>())
        if (w->isVisible() && w->objectName().startsWith(prefix)) ++n;
    return n;
}

// The focusable views of `box` in the order Tab walks them from the box.
QStringList tabOrderIn(QWidget* box) {
    QStringList out;
    QWidget* w = box;
    // The focus chain is a ring through the whole window and comes back to the box where it began.
    // The guard ends the walk even if the box should drop out of the ring.
    for (int guard = 0; guard < 10000; ++guard) {
        w = w->nextInFocusChain();
        if (!w || w == box) break;
        // The ring also holds labels and views outside the box; those without a focus policy and
        // those that are no descendants of the box are left out. The box itself is not its own
        // ancestor, so it is never listed.
        if (box->isAncestorOf(w) && w->focusPolicy() != Qt::NoFocus) out << w->objectName();
    }
    return out;
}

}  // namespace

// Opened on a narrow window the page is built in turns, each after the
// paint of the one before: the first turn holds only the title and the
// figures, the cards come after the figures were painted, the readers and
// the calendar after the cards were. On a wide window the first turn holds
// the title, the figures and the calendar; the cards beside it come after
// the figures were painted, the readers after the cards were, in the Tab
// order after the calendar.
TEST_F(OwnerFacilitiesTest, ANarrowFirstOpeningBuildsItsPartsInTurnsAfterPaints) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    for (const QSize size : {QSize(1000, 700), QSize(1440, 900)}) {
        SCOPED_TRACE(size.width());
        // The same limit as isWideLayout, which is wide above 1024: 1000 gives the narrow page and
        // 1440 the wide one.
        const bool narrow = size.width() <= 1024;
        window->resize(size);
        auto* screen = new OwnerFacilitiesScreen(c(), false, false, window.get());
        screen->setGeometry(0, 0, size.width(), size.height());
        // The watch lives on the stack and the screen is deleted at the end of the pass, before
        // the watch goes, so the page's views never outlive the filter they call.
        TurnWatch watch;
        auto* content = screen->findChild<QWidget*>(QStringLiteral("facilitiesContent"));
        ASSERT_NE(content, nullptr);
        // Installed before show(), since the column has to be watched from the first section that
        // joins it.
        content->installEventFilter(&watch);
        // What the load that shows the facilities built in its own turn.
        int cardsAtFirst = -1, calendarsAtFirst = -1, readersAtFirst = -1, figuresAtFirst = -1;
        // The slot runs within the signal, before the event loop can paint or start another turn,
        // so it counts what this one turn has built. Signals that come while the page is loading
        // are skipped, and so are those after the first count.
        QObject::connect(screen, &OwnerFacilitiesScreen::loadFinished, screen, [&] {
            if (screen->loading() || figuresAtFirst >= 0) return;
            figuresAtFirst = screen->findChild<QWidget*>(QStringLiteral("facilitiesKpis")) ? 1 : 0;
            // The pattern is tied to the start of the name, so only the cards are counted and not
            // views whose name merely contains the word.
            cardsAtFirst = int(screen->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^facilityCard-"))).size());
            calendarsAtFirst = int(screen->findChildren<OccupancyCalendarSection*>().size());
            readersAtFirst = screen->findChild<QWidget*>(QStringLiteral("facilitiesReaders")) ? 1 : 0;
            // The figures are watched from their own turn on, and so their first paint, which the
            // cards have to wait for, is included in the count.
            watch.figures = screen->findChild<QWidget*>(QStringLiteral("facilitiesKpis"));
            if (watch.figures) watch.figures->installEventFilter(&watch);
            // The wide page's side column, where its cards and readers go.
            if (auto* side = screen->findChild<QScrollArea*>(QStringLiteral("facilitiesSide")); side && side->widget())
                side->widget()->installEventFilter(&watch);
        });
        screen->show();
        ASSERT_TRUE(waitUntil([&] { return screen->calendar() && screen->calendar()->dataKey().has_value(); }));
        settle();
        // Still -1 if the signal never came in a finished state; the checks after this one would
        // then compare numbers that were never taken.
        ASSERT_EQ(figuresAtFirst, 1) << "the figures come with the first turn";
        const int facilities = int(screen->facilities().size());
        ASSERT_GE(facilities, 4);
        // Every part is there in the end, each built once.
        EXPECT_EQ(visibleNamed(screen, QStringLiteral("facilityCard-")), facilities);
        EXPECT_NE(shown<QWidget>(QStringLiteral("facilitiesReaders")), nullptr);
        EXPECT_TRUE(screen->calendar()->isVisible());
        // Adding the later parts in turns does not count as building the page again: the numbers
        // are the same two as for a page built at once.
        EXPECT_EQ(screen->pageBuilds(), 2);
        EXPECT_EQ(screen->calendar()->builds(), 2);
        EXPECT_FALSE(screen->buildingInTurns());
        if (narrow) {
            EXPECT_EQ(cardsAtFirst, 0) << "no card in the first turn";
            EXPECT_EQ(calendarsAtFirst, 0) << "no calendar in the first turn";
            EXPECT_EQ(readersAtFirst, 0);
            // The default of -1 stands for a section that never joined the column, so the check
            // fails for a missing section as well as for one that came too early. A 1 means that
            // the figures had been painted once when the cards arrived.
            EXPECT_GE(watch.figurePaintsAt.value(QStringLiteral("facilitiesStructures"), -1), 1)
                << "the cards come after the figures were painted";
            EXPECT_GE(watch.cardPaintsAt.value(QStringLiteral("facilitiesReaders"), -1), 1)
                << "the readers come after the cards were painted";
            // The calendar waits for the cards' paint and not for the readers', so its place after
            // them is checked separately, by position.
            EXPECT_GE(watch.cardPaintsAt.value(QStringLiteral("occupancyCalendar"), -1), 1)
                << "the calendar comes after the cards were painted";
            // In the column's order: figures, cards, readers, calendar.
            const auto top = [&](const char* name) {
                // Positions are measured in the column and not on the screen, so scrolling can't
                // change them. A missing section gives -1.
                QWidget* w = screen->findChild<QWidget*>(QLatin1StringView(name));
                return w ? w->mapTo(content, QPoint()).y() : -1;
            };
            EXPECT_LT(top("facilitiesKpis"), top("facilitiesStructures"));
            EXPECT_LT(top("facilitiesStructures"), top("facilitiesReaders"));
            EXPECT_LT(top("facilitiesReaders"), top("occupancyCalendar"));
        } else {
            EXPECT_EQ(cardsAtFirst, 0) << "no card in the first turn";
            EXPECT_EQ(readersAtFirst, 0);
            EXPECT_EQ(calendarsAtFirst, 1) << "the calendar comes with the first turn";
            // On the wide page the cards join the side column, which is why the watch was also put
            // on that column's widget.
            EXPECT_GE(watch.figurePaintsAt.value(QStringLiteral("facilitiesStructures"), -1), 1)
                << "the cards come after the figures were painted";
            EXPECT_GE(watch.cardPaintsAt.value(QStringLiteral("facilitiesReaders"), -1), 1)
                << "the readers come after the cards were painted";
            // Beside the calendar, the cards over the readers; Tab goes from
            // the calendar's controls on to the cards', then the readers'.
            QWidget* cards = screen->findChild<QWidget*>(QStringLiteral("facilitiesStructures"));
            QWidget* readersBox = screen->findChild<QWidget*>(QStringLiteral("facilitiesReaders"));
            ASSERT_TRUE(cards && readersBox);
            EXPECT_LT(cards->mapTo(screen, QPoint()).y(), readersBox->mapTo(screen, QPoint()).y());
            // Further to the right than the calendar's left edge: the cards stand beside it and
            // not below it.
            EXPECT_GT(cards->mapTo(screen, QPoint()).x(), screen->calendar()->mapTo(screen, QPoint()).x());
            // The "new" button lies inside the cards section and serves as the mark that the Tab
            // order has reached it.
            QWidget* newCard = screen->findChild<QWidget*>(QStringLiteral("facilitiesNew"));
            ASSERT_NE(newCard, nullptr);
            bool reached = false;
            // The walk starts at the calendar, passes through the calendar's own views and ends at
            // the mark. Coming round to the calendar again without meeting it leaves `reached`
            // false.
            QWidget* w = screen->calendar()->nextInFocusChain();
            for (int guard = 0; w && w != screen->calendar() && guard < 5000; ++guard, w = w->nextInFocusChain()) {
                if (w == newCard) {
                    reached = true;
                    break;
                }
                // Only visible views that Tab stops at matter here. Those inside the calendar are
                // expected, and so are the containers around the button, such as a scroll area;
                // anything else would stand between the two parts.
                if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible())
                    EXPECT_TRUE(screen->calendar()->isAncestorOf(w) || w->isAncestorOf(newCard))
                        << w->metaObject()->className() << " " << w->objectName().toStdString() << " comes between the calendar and the cards";
            }
            EXPECT_TRUE(reached) << "Tab never reaches the cards after the calendar";
        }
        delete screen;
        settle();
    }
}

// The readers' answer comes after the cards were built: the cards stay (the
// same views, built once) and only their turnstile buttons join them, where
// a card built with them has them: before the pencil, in the tab order and
// among the card's views a screen reader walks. The same readers again make
// nothing new.
TEST_F(OwnerFacilitiesTest, TheReadersAnswerKeepsTheCardsAndPutsTheirTurnstileButtonsInPlace) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    for (const QSize size : {QSize(1440, 900), QSize(1000, 700)}) {
        SCOPED_TRACE(size.width());
        window->resize(size);
        auto* screen = new OwnerFacilitiesScreen(c(), false, false, window.get());
        screen->setGeometry(0, 0, size.width(), size.height());
        // The cards as first built: when the page's turn after the figures'
        // paint places them.
        QHash<QString, QPointer<QWidget>> cardsBefore;
        // Keeps the first set of cards it finds and ignores later calls. The guarded pointers turn
        // null if a card is deleted, which is how a rebuilt card is told from one that stayed.
        const auto noteCards = [&] {
            if (!cardsBefore.isEmpty()) return;
            for (QWidget* card : screen->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^facilityCard-"))))
                cardsBefore.insert(card->objectName(), card);
        };
        // The cards are noted from the signal and from the polling below, whichever sees them
        // first, so that they are caught before the readers' answer can touch them.
        QObject::connect(screen, &OwnerFacilitiesScreen::loadFinished, screen, [&] {
            if (!screen->loading()) noteCards();
        });
        bool readers = false;
        QObject::connect(screen, &OwnerFacilitiesScreen::readersLoaded, screen, [&] { readers = true; });
        screen->show();
        ASSERT_TRUE(waitUntil([&] {
            noteCards();
            return !cardsBefore.isEmpty();
        }));
        // The readers must have come and the turns must be over; before that a missing turnstile
        // button could simply be late.
        ASSERT_TRUE(waitUntil([&] { return readers && !screen->buildingInTurns(); }));
        ASSERT_TRUE(waitUntil([&] { return screen->calendar() && screen->calendar()->dataKey().has_value(); }));
        settle();
        EXPECT_EQ(screen->cardBuilds(), 1);
        // As many cards noted as there are facilities: the first look caught the full set, so the
        // loop below leaves none out.
        ASSERT_EQ(cardsBefore.size(), screen->facilities().size());
        for (auto it = cardsBefore.constBegin(); it != cardsBefore.constEnd(); ++it) {
            EXPECT_FALSE(it.value().isNull()) << qPrintable(it.key()) << " was built again";
            // The same address is compared and not just the name, because a card built again would
            // carry the same name.
            EXPECT_EQ(shown<QWidget>(it.key()), it.value().data()) << qPrintable(it.key());
        }
        // Each facility with readers: its button in its place.
        int gates = 0;
        for (const QJsonObject& f : screen->facilities()) {
            const QString id = fo_alias::idText(f.value("id"));
            auto* gate = shown<QWidget>(QStringLiteral("facilityGate-") + id);
            bool hasReaders = false;
            // The readers point at their facility by facility_id. Both ids go through idText, so
            // they are compared in the same form.
            for (const QJsonObject& r : screen->readers()) hasReaders = hasReaders || fo_alias::idText(r.value("facility_id")) == id;
            // Checked in both directions: a button where there are readers and none where there
            // are not.
            EXPECT_EQ(gate != nullptr, hasReaders) << qPrintable(id);
            if (!gate) continue;
            ++gates;
            QWidget* card = shown<QWidget>(QStringLiteral("facilityCard-") + id);
            ASSERT_NE(card, nullptr);
            ASSERT_EQ(gate->parentWidget(), card);
            // The whole order of the card is compared: turnstile, pencil, delete, who is inside. A
            // button added later goes to the end of the focus chain unless it is placed on
            // purpose, and this is where that would show.
            const QStringList order = tabOrderIn(card);
            EXPECT_EQ(order, (QStringList{gate->objectName(), QStringLiteral("facilityEdit-") + id, QStringLiteral("facilityDelete-") + id,
                                          QStringLiteral("facilityInside-") + id}));
            auto* edit = shown<QWidget>(QStringLiteral("facilityEdit-") + id);
            ASSERT_NE(edit, nullptr);
            EXPECT_LT(gate->geometry().left(), edit->geometry().left()) << "before the pencil";
            // A widget's accessible children follow the order of its child objects, so that order
            // is checked apart from the Tab order and from the position on the screen.
            const QObjectList kids = card->children();
            EXPECT_LT(kids.indexOf(gate), kids.indexOf(edit)) << "a screen reader meets it before the pencil";
            QAccessibleInterface* box = QAccessible::queryAccessibleInterface(card);
            ASSERT_NE(box, nullptr);
            const int gateAt = box->indexOfChild(QAccessible::queryAccessibleInterface(gate));
            const int editAt = box->indexOfChild(QAccessible::queryAccessibleInterface(edit));
            // indexOfChild gives -1 for a view that is not among the children. Without this check
            // -1 would also count as "before the pencil".
            EXPECT_GE(gateAt, 0);
            EXPECT_LT(gateAt, editAt);
            EXPECT_TRUE(QAccessible::queryAccessibleInterface(gate)->text(QAccessible::Name).startsWith(QStringLiteral("Tornello ")));
        }
        EXPECT_GE(gates, 1);
        // The same readers again: nothing is made again.
        QList<QPointer<QWidget>> gatesBefore;
        for (QWidget* g : screen->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^facilityGate-")))) gatesBefore.append(g);
        // Read before the tick, so that the one extra side build proves the second answer was
        // dealt with. Without it the buttons could be found unchanged simply because nothing had
        // happened yet.
        const int sides = screen->sideBuilds();
        // The tick makes the page read its readers again; the demo backend answers with the same
        // ones.
        bumpTick(c(), kioskDevicesRevisionProvider);
        ASSERT_TRUE(waitUntil([&] { return screen->sideBuilds() == sides + 1; }));
        settle();
        for (const QPointer<QWidget>& g : gatesBefore) EXPECT_FALSE(g.isNull()) << "a button made again for the same readers";
        EXPECT_EQ(screen->cardBuilds(), 1);
        delete screen;
        settle();
    }
}

// A booking's live event brings the same bundle: the figures and the title
// stay as built, the calendar reads its week again and is built once for
// the answer.
TEST_F(OwnerFacilitiesTest, ABookingEventWithTheSameBundleRebuildsOnlyTheCalendarsWeek) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    OwnerFacilitiesScreen* screen = open();
    // The late answers of the opening have to be in before the counts are taken, or their builds
    // would be put down to the event.
    ASSERT_TRUE(waitUntil([&] { return !screen->readers().isEmpty() && !screen->courses().isEmpty(); }));
    settle();
    auto* db = session->hostedDb->fakeClient();
    ASSERT_NE(db, nullptr);
    const int pages = screen->pageBuilds();
    const int calendarBuilds = screen->calendar()->builds();
    const int fetches = screen->calendar()->fetchCount();
    QWidget* figures = shown<QWidget>(QStringLiteral("facilitiesKpis"));
    ASSERT_NE(figures, nullptr);
    ASSERT_TRUE(db->deliver(QStringLiteral("owner-facilities"), QStringLiteral("INSERT"), QStringLiteral("facility_bookings")));
    // The fetch is counted when it starts, so the wait also asks that the calendar is no longer
    // loading.
    ASSERT_TRUE(waitUntil([&] { return screen->calendar()->fetchCount() == fetches + 1 && !screen->calendar()->loading(); }));
    settle();
    EXPECT_EQ(screen->pageBuilds(), pages);
    // The pointer is compared with the one from before the event: figures with the same content
    // but built anew would fail.
    EXPECT_EQ(shown<QWidget>(QStringLiteral("facilitiesKpis")), figures) << "the same figures, not new ones";
    EXPECT_EQ(screen->calendar()->builds(), calendarBuilds + 1);
    ASSERT_NE(screen->calendar()->weekGrid(), nullptr);
    EXPECT_FALSE(screen->calendar()->weekGrid()->config().events.isEmpty());
}

// On a narrow window the shell's floating buttons sit beside the title: the
// title stays above the scrolling part, so the readers' "Tutti (3)" and the
// rest scroll below the buttons, never under them.
TEST_F(OwnerFacilitiesTest, OnANarrowWindowNothingScrollsUnderTheTitleBand) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    OwnerFacilitiesScreen* screen = open(1000, 760);
    auto* title = shown<QLabel>(QStringLiteral("facilitiesTitle"));
    auto* scroll = screen->findChild<QScrollArea*>(QStringLiteral("facilitiesScroll"));
    ASSERT_NE(title, nullptr);
    ASSERT_NE(scroll, nullptr);
    EXPECT_FALSE(scroll->isAncestorOf(title)) << "the title does not scroll";
    // The lower edge of the title in the screen's coordinates. The scrolling part must begin there
    // or below, which keeps its content out of the band at every scroll position.
    const int bandBottom = title->mapTo(screen, QPoint(0, title->height())).y();
    EXPECT_GE(scroll->mapTo(screen, QPoint()).y(), bandBottom);
    auto* toggle = shown<QWidget>(QStringLiteral("readersToggle"));
    ASSERT_NE(toggle, nullptr);
    // Scrolled so that the toggle would reach the top: it is clipped by the scrolling part, below the band.
    scroll->verticalScrollBar()->setValue(toggle->mapTo(scroll->widget(), QPoint()).y());
    settle();
    // The viewport clips what it shows, so its rectangle moved into the screen's coordinates is
    // the area in which scrolled content can appear.
    const QRect visible = scroll->viewport()->rect().translated(scroll->viewport()->mapTo(screen, QPoint()));
    EXPECT_GE(visible.top(), bandBottom);
}

TEST_F(OwnerFacilitiesTest, AFailingSubscribeLeavesThePageWorking) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    // Switched on before the page opens, because the subscribe happens during the opening.
    session->hostedDb->fakeClient()->setRealtimeFailing(true);
    OwnerFacilitiesScreen* screen = open();
    // No channel is kept after the failure, while the facilities and the week are there as usual:
    // live updates are an addition and not a condition for the page.
    EXPECT_TRUE(screen->openChannels().isEmpty());
    EXPECT_EQ(screen->facilities().size(), 6);
    EXPECT_NE(screen->calendar()->weekGrid(), nullptr);
}

// A backend that never answers: once the read gives up, the page says the
// server did not answer (not a fixed sentence about the connection) with Riprova.
TEST_F(OwnerFacilitiesTest, AFirstLoadThatTimesOutSaysSoWithRiprova) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    // The last argument of script is the number of requests that get this reply. Silent means that
    // the request is taken and no answer follows, so it is the client that has to give up.
    backend.script("GET", kFacilitiesBundle, fake::Reply::silent(), 2);
    window->resize(1440, 900);
    auto* screen = new OwnerFacilitiesScreen(c(), false, false, window.get());
    screen->setGeometry(0, 0, 1440, 900);
    screen->show();
    // Moves the test clock forward while it waits, so the read's time limit passes without the
    // test spending that time.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return screen->firstLoadFailed(); }, 500));
    settle();
    auto* failed = shown<LoadErrorView>(QStringLiteral("facilitiesLoadFailed"));
    ASSERT_TRUE(failed);
    // The sentence names the time-out, which tells it from the wording for other failures of a
    // load.
    EXPECT_EQ(failed->message(), QStringLiteral("Il server non ha risposto in tempo. Riprova."));
    shot(QStringLiteral("facilities-timed-out-1440x900"));
    window->resize(1000, 700);
    screen->setGeometry(0, 0, 1000, 700);
    settle();
    shot(QStringLiteral("facilities-timed-out-1000x700"));
    press(QStringLiteral("facilitiesRetry"));
    ASSERT_TRUE(waitUntil([&] { return !screen->firstLoadFailed() && screen->facilities().size() == 6; }));
}

TEST_F(OwnerFacilitiesTest, AFailedFirstLoadOffersRiprovaInsteadOfAnEmptyGym) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    backend.script("GET", kFacilitiesBundle, fake::Reply::detail(500, QStringLiteral("boom")), 1);
    window->resize(1440, 900);
    auto* screen = new OwnerFacilitiesScreen(c(), false, false, window.get());
    screen->setGeometry(0, 0, 1440, 900);
    screen->show();
    // loading() also ends when the load fails; the state after it is what tells the two cases
    // apart.
    ASSERT_TRUE(waitUntil([&] { return !screen->loading(); }));
    settle();
    EXPECT_TRUE(screen->firstLoadFailed());
    EXPECT_NE(shown<QWidget>(QStringLiteral("facilitiesLoadFailed")), nullptr);
    // An empty gym and a failed load look alike in the data, with no facilities in either. Showing
    // the empty state here would invite the owner to create rooms that already exist.
    EXPECT_EQ(shown<QWidget>(QStringLiteral("facilitiesEmpty")), nullptr) << "no empty gym inviting duplicates";
    EXPECT_EQ(shown<QWidget>(QStringLiteral("kpiBookings")), nullptr);
    press(QStringLiteral("facilitiesRetry"));
    ASSERT_TRUE(waitUntil([&] { return !screen->firstLoadFailed() && screen->facilities().size() == 6; }));
    // A later failure keeps what is shown.
    backend.script("GET", kFacilitiesBundle, fake::Reply::detail(500, QStringLiteral("boom")), 1);
    // The reload is a coroutine. start() takes it over and sets done in the Pending when it ends,
    // so the Pending has to live until then. With true the load asks the backend again, and so
    // meets the scripted failure.
    QCoro::Task<void> reload = screen->_loadAll(true);
    testsupport::Pending<std::monostate> done;
    testsupport::start(std::move(reload), done);
    ASSERT_TRUE(waitUntil([&] { return done.done; }));
    settle();
    // firstLoadFailed belongs to a page that has nothing to show yet. Once facilities are there a
    // failed reload leaves them and this flag alone.
    EXPECT_FALSE(screen->firstLoadFailed());
    EXPECT_EQ(screen->facilities().size(), 6);
}

TEST_F(OwnerFacilitiesTest, AnOlderLoadEndingLastDoesNotShowTheOtherGym) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    // The gym is fixed before the page opens, so that the later set() to "g2" is a real change.
    c().notifier(activeGymIdProvider).set(std::optional<QString>(QStringLiteral("g1")));
    OwnerFacilitiesScreen* screen = open();
    ASSERT_EQ(screen->facilities().size(), 6);
    // A load for Milano whose answer is held back, then the switch to Torino.
    backend.script("GET", kFacilitiesBundle, fake::Reply::json(QJsonObject{{"facilities", QJsonArray{QJsonObject{{"id", "old"}, {"name", "Vecchia"}}}}})
                                        .heldBack(), 1);
    QCoro::Task<void> older = screen->_loadAll(true);
    testsupport::Pending<std::monostate> olderDone;
    testsupport::start(std::move(older), olderDone);
    // The switch must not come before the old request has reached the backend; otherwise the held
    // answer could go to the new gym's load and the order under test would not arise.
    ASSERT_TRUE(waitUntil([&] { return backend.heldCount() == 1; }));
    c().notifier(activeGymIdProvider).set(std::optional<QString>(QStringLiteral("g2")));
    settle();
    // By now the new gym's load has had its chance to finish, so the old answer comes in last. It
    // holds a single facility with the id "old", which would be easy to see on the page.
    backend.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return olderDone.done; }));
    ASSERT_TRUE(waitUntil([&] {
        for (const QJsonObject& f : screen->facilities())
            if (f.value("id").toString().startsWith(QLatin1String("g2-"))) return true;
        return false;
    })) << (screen->facilities().isEmpty() ? std::string("none") : screen->facilities().first().value("id").toString().toStdString())
        << " bundles " << count("GET", kFacilitiesBundle);
    settle();
    // Every facility has to be Torino's, so a mix of both answers fails too.
    for (const QJsonObject& f : screen->facilities()) EXPECT_TRUE(f.value("id").toString().startsWith(QLatin1String("g2-")));
}

// The other order: a load from before the switch ends first, while the new
// gym's load still waits. Here the old bundle has no flat list, so the load
// gathers the facilities per category after the switch; it is not applied.
TEST_F(OwnerFacilitiesTest, ALoadFromBeforeAGymSwitchEndingFirstIsNotShown) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    c().notifier(activeGymIdProvider).set(std::optional<QString>(QStringLiteral("g1")));
    OwnerFacilitiesScreen* screen = open();
    ASSERT_EQ(screen->facilities().size(), 6);
    QStringList applied;  // the first facility of each load applied from now on
    int token = screen->reloadToken();
    QObject watcher;  // the connection ends with the test
    // loadFinished is also sent for loads whose result is dropped. The reload token moves when a
    // result is taken over, so an unchanged token means that this end showed nothing, and it is
    // not listed.
    QObject::connect(screen, &OwnerFacilitiesScreen::loadFinished, &watcher, [&] {
        if (screen->reloadToken() == token) return;
        token = screen->reloadToken();
        applied << (screen->facilities().isEmpty() ? QStringLiteral("none") : screen->facilities().first().value("id").toString());
    });
    const QString perType = QStringLiteral("/api/owner/facilities/old-type");
    backend.script("GET", kFacilitiesBundle, fake::Reply::json(QJsonObject{{"activity_types", QJsonArray{QJsonObject{{"id", "old-type"}, {"name", "Vecchie"}}}}}), 1);
    // The load, and the one the new bundle value starts, both gather.
    backend.script("GET", perType, fake::Reply::json(QJsonArray{QJsonObject{{"id", "old"}, {"name", "Vecchia"}}}).heldBack(), 2);
    // Declared before the load starts and used by it until its end, which comes well after the
    // switch.
    testsupport::Pending<std::monostate> olderDone;
    testsupport::start(screen->_loadAll(true), olderDone);
    // Waits until both gathering loads stand at the same point, with their requests held, so
    // neither can finish before the switch.
    ASSERT_TRUE(waitUntil([&] { return backend.heldCount(perType) == 2; }));
    // The switch: the new gym's bundle waits while the old load ends.
    backend.setAnswersHeld(true, kFacilitiesBundle);
    c().notifier(activeGymIdProvider).set(std::optional<QString>(QStringLiteral("g2")));
    // The new gym's bundle is now on hold. Only then is the holding of further answers switched
    // off below; what is held already stays so until it is released by its path.
    ASSERT_TRUE(waitUntil([&] { return backend.heldCount(kFacilitiesBundle) >= 1; }));
    backend.setAnswersHeld(false, kFacilitiesBundle);
    // Releases the old loads alone, so they end while the new gym still has no answer. This is the
    // opposite order to that of the test before.
    backend.releaseHeld(perType);
    ASSERT_TRUE(waitUntil([&] { return olderDone.done; }));
    settle();
    EXPECT_TRUE(applied.isEmpty()) << applied.join(QLatin1Char(' ')).toStdString();
    // Between the switch and the new answer the page still shows Milano's facilities, neither the
    // old load's result nor an empty page.
    EXPECT_EQ(screen->facilities().first().value("id").toString(), QStringLiteral("g1-fac-pesi"));
    backend.releaseHeld(kFacilitiesBundle);
    ASSERT_TRUE(waitUntil([&] { return !applied.isEmpty(); }));
    settle();
    // Goes through all loads applied since the switch, so an old one slipping in after Torino's
    // would be found as well.
    for (const QString& id : applied) EXPECT_TRUE(id.startsWith(QLatin1String("g2-"))) << id.toStdString();
}

TEST_F(OwnerFacilitiesTest, AFailedCalendarLoadShowsTheErrorWithRiprova) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    // The week's one load of the first opening fails.
    backend.script("GET", kFacilitiesCalendar, fake::Reply::detail(500, QStringLiteral("boom")), 1);
    window->resize(1440, 900);
    auto* screen = new OwnerFacilitiesScreen(c(), false, false, window.get());
    screen->setGeometry(0, 0, 1440, 900);
    screen->show();
    // Waits for the calendar's error in place of its data, which doesn't come here; for that
    // reason the page is built by hand and not with open().
    ASSERT_TRUE(waitUntil([&] { return screen->calendar() && screen->calendar()->error().has_value(); }));
    settle();
    EXPECT_EQ(shownText(QStringLiteral("occupancyError")), "Errore di caricamento");
    press(QStringLiteral("occupancyRetry"));
    // The script covered one request, so the retry gets the demo's normal answer: the error goes
    // and the week grid appears.
    ASSERT_TRUE(waitUntil([&] { return !screen->calendar()->error() && screen->calendar()->weekGrid(); }));
}

TEST_F(OwnerFacilitiesTest, TheChecklistTourWalksTheThreeSections) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    OwnerFacilitiesScreen* screen = open(1000, 760, true);
    EXPECT_FALSE(screen->isWideLayout());
    ASSERT_TRUE(waitUntil([&] { return screen->tourStep() == 0; }));
    // Each step's hole lies over its section, built after the first load (the
    // spotlight follows its target on the frames of the clock).
    auto* spotlight = screen->findChild<InScreenSpotlight*>(QStringLiteral("facilitiesTour"));
    ASSERT_NE(spotlight, nullptr);
    // Compares the hole with the section's present place in the screen, with less than 2 pixels of
    // tolerance for rounding and the last step of the movement. It gives false while the section
    // or the hole is missing, so that it can be polled.
    const auto holeOver = [&](const QString& name) {
        QWidget* target = shown<QWidget>(name);
        if (!target || !spotlight->targetRect()) return false;
        const QRectF at(target->mapTo(screen, QPoint(0, 0)), QSizeF(target->size()));
        const QRectF hole = *spotlight->targetRect();
        return std::abs(hole.top() - at.top()) < 2 && std::abs(hole.height() - at.height()) < 2 && std::abs(hole.width() - at.width()) < 2;
    };
    // The spotlight moves with the frames of the test clock, so the wait has to push that clock
    // on; a plain wait would leave the hole where it is.
    EXPECT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return holeOver(QStringLiteral("facilitiesKpis")); }));
    shot(QStringLiteral("facilities-tour"));
    screen->_advanceStruttureTour();
    EXPECT_EQ(screen->tourStep(), 1);
    EXPECT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return holeOver(QStringLiteral("facilitiesStructures")); }));
    shot(QStringLiteral("facilities-tour-2"));
    screen->_advanceStruttureTour();
    EXPECT_EQ(screen->tourStep(), 2);
    EXPECT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return holeOver(QStringLiteral("occupancyCalendar")); }));
    shot(QStringLiteral("facilities-tour-3"));
    screen->_advanceStruttureTour();
    // A step after the third ends the tour, for which the step number is -1.
    EXPECT_EQ(screen->tourStep(), -1);
}

// Wide, the facility section is a column of cards taller than the window
// beside the calendar: its step shows the section's top (the title and
// "Nuova"), not a part below it.
TEST_F(OwnerFacilitiesTest, TheWideTourShowsTheTopOfTheTallFacilitySection) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    // A width of 1400 and not the usual 1440, so that a screenshot size from the environment can't
    // replace it: the case needs the wide layout.
    OwnerFacilitiesScreen* screen = open(1400, 900, true);
    ASSERT_TRUE(screen->isWideLayout());
    ASSERT_TRUE(waitUntil([&] { return screen->tourStep() == 0; }));
    screen->_advanceStruttureTour();
    // Twenty steps of 50 ms move the clock by one second, with the events handled after each, so
    // the scrolling to the section can run to its end. The final position is what is being tested,
    // so it can't serve as the condition to wait for.
    for (int i = 0; i < 20; ++i) {
        clock.advance(50);
        settle();
    }
    auto* side = screen->findChild<QScrollArea*>(QStringLiteral("facilitiesSide"));
    QWidget* section = shown<QWidget>(QStringLiteral("facilitiesStructures"));
    ASSERT_TRUE(side && section);
    // Without a section taller than its column the test would pass for the wrong reason, since
    // everything would be in view anyway.
    ASSERT_GT(section->height(), side->viewport()->height()) << "the case of a section taller than its column";
    const int top = section->mapTo(side->viewport(), QPoint()).y();
    EXPECT_GE(top, 0);
    // The section's top has to lie in the upper fifth of the column: for a viewport 800 pixels
    // high, between 0 and 160.
    EXPECT_LE(top, side->viewport()->height() / 5);
    QWidget* add = shown<QWidget>(QStringLiteral("facilitiesNew"));
    ASSERT_NE(add, nullptr);
    EXPECT_GE(add->mapTo(side->viewport(), QPoint()).y(), 0) << "\"Nuova\" is in view";
}

TEST_F(OwnerFacilitiesTest, TorinoHasNoReadersAndARoomWithoutHours) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    c().notifier(activeGymIdProvider).set(std::optional<QString>(QStringLiteral("g2")));
    OwnerFacilitiesScreen* screen = open(1000, 760);
    // The page may have opened on another gym's data first, so the wait looks at the id of the
    // first facility and not just at the list being filled.
    ASSERT_TRUE(waitUntil([&] { return !screen->facilities().isEmpty() && screen->facilities().first().value("id").toString().startsWith("g2-"); }));
    settle();
    EXPECT_EQ(shownText(QStringLiteral("facilityStatus-g2-fac-spinning")), "Senza orari — tocca per configurarli");
    shot(QStringLiteral("facilities-torino"));
}

// Both gyms of demo.owner on a Thursday at 18:20, while Torino's Pilates
// runs in its course room: each card counts the people its "Adesso dentro"
// sheet lists, the lesson's participants included, and each gym has a
// closure and a three-week suspension in its calendar.
TEST_F(OwnerFacilitiesTest, BothGymsCardsCountWhoTheirInsideSheetLists) {
    // The jump is given in milliseconds: 18 * 60 + 20 = 1100 minutes, or 66,000,000 ms. It comes
    // before the sign-in and the opening, so that everything loaded afterwards belongs to that
    // moment. The next line checks that the day is still a Thursday, which Qt counts as 4.
    clock.jumpWallClock((18 * 60 + 20) * 60 * 1000LL);
    ASSERT_EQ(core::currentDate().dayOfWeek(), 4);
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    std::shared_ptr<OwnerService> service = c().read(ownerServiceProvider);
    std::shared_ptr<ApiClient> api = c().read(apiClientProvider);
    c().notifier(activeGymIdProvider).set(std::optional<QString>(QStringLiteral("g1")));
    OwnerFacilitiesScreen* screen = open();
    for (const QString& gym : {QStringLiteral("g1"), QStringLiteral("g2")}) {
        SCOPED_TRACE(gym.toStdString());
        c().notifier(activeGymIdProvider).set(std::optional<QString>(gym));
        // The ids carry their gym as a prefix, so the first facility's id tells whose data the
        // page shows. For "g1" this is true at once, because the page was opened on that gym.
        ASSERT_TRUE(waitUntil([&] {
            return !screen->facilities().isEmpty() && screen->facilities().first().value("id").toString().startsWith(gym + "-");
        }));
        settle();
        int insideAll = 0;
        for (const QJsonObject& f : screen->facilities()) {
            const QString id = f.value("id").toString();
            // Asks the service for the list of people inside the facility and runs the coroutine
            // to its end. The page's own number is not used here, so the two are independent.
            const int listed = int(testsupport::run(service->getFacilityInside(id)).size());
            insideAll += listed;
            // The card shows the count and a second number with a slash between them; the part
            // before the slash is compared. "7/20", for example, gives "7".
            EXPECT_EQ(shownText(QStringLiteral("facilityCount-") + id).section(QLatin1Char('/'), 0, 0), QString::number(listed))
                << id.toStdString();
        }
        // Keeps the comparison from passing with zeros alone: somebody must be inside in each gym.
        EXPECT_GT(insideAll, 0);
        // The calendar of the next four weeks: a closure and a suspension of three weeks.
        http::QueryParameters range;
        // Today and 27 further days make 28, four full weeks. A weekly suspension of three weeks
        // has one closure in each of them, hence exactly three below.
        range.append({QStringLiteral("date_from"), core::currentDate().toString(Qt::ISODate)});
        range.append({QStringLiteral("date_to"), core::currentDate().addDays(27).toString(Qt::ISODate)});
        const QJsonObject payload = testsupport::run(api->get(kFacilitiesCalendar, range)).data.toObject();
        int suspended = 0, closed = 0;
        for (const QJsonValue& c : payload.value("closures").toArray())
            ++(c.toObject().value("reason").toString() == QLatin1String("Sospensione temporanea") ? suspended : closed);
        EXPECT_EQ(suspended, 3);
        EXPECT_GE(closed, 1);
        if (gym == QLatin1String("g2")) {
            // The course room's sheet lists the lesson's participants.
            testsupport::Pending<std::monostate> sheet;
            testsupport::start(screen->_showInsideSheet(QJsonObject{{"id", "g2-fac-corsi-a"}, {"name", "Sala corsi A"}}), sheet);
            // The sheet loads its list after it opens, so the count label is what shows that the
            // answer is there.
            ASSERT_TRUE(waitUntil([&] { return shown<QLabel>(QStringLiteral("insideCount")) != nullptr; }));
            EXPECT_EQ(shownText(QStringLiteral("insideCount")), shownText(QStringLiteral("facilityCount-g2-fac-corsi-a")).section('/', 0, 0));
            // Every lesson participant's row carries a label "Lezione". The labels are counted
            // over all widgets of the application, so the sheet is found wherever it is shown.
            int lessonRows = 0;
            for (QWidget* w : QApplication::allWidgets())
                if (auto* l = qobject_cast<QLabel*>(w); l && l->isVisible() && l->text() == QLatin1String("Lezione")) ++lessonRows;
            EXPECT_GT(lessonRows, 0);
            // As many lesson rows as people inside: at this hour everyone in the room is there for
            // the lesson.
            EXPECT_EQ(QString::number(lessonRows), shownText(QStringLiteral("insideCount")));
        }
    }
}

TEST_F(OwnerFacilitiesTest, ThePencilAndNuovaOpenTheFacilityEditorAndASaveReloadsThePage) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    OwnerFacilitiesScreen* screen = open();
    press(QStringLiteral("facilitiesNew"));
    ASSERT_TRUE(waitShown<QLineEdit>(QStringLiteral("facilityName")));
    EXPECT_TRUE(shown<QLineEdit>(QStringLiteral("facilityName"))->text().isEmpty()) << "a new facility starts blank";
    press(QStringLiteral("facilityCancel"));
    ASSERT_TRUE(waitUntil([&] { return shown<QLineEdit>(QStringLiteral("facilityName")) == nullptr; }));

    press(QStringLiteral("facilityEdit-g1-fac-pesi"));
    ASSERT_TRUE(waitShown<QLineEdit>(QStringLiteral("facilityName")));
    QLineEdit* name = shown<QLineEdit>(QStringLiteral("facilityName"));
    EXPECT_FALSE(name->text().isEmpty());
    name->setText(QStringLiteral("Sala pesi grande"));
    // Read just before saving, so that the wait below can tell the reload caused by the save from
    // the loads of the opening.
    const int bundles = count("GET", kFacilitiesBundle);
    press(QStringLiteral("facilitySave"));
    ASSERT_TRUE(waitUntil([&] { return count("PUT", QStringLiteral("/api/owner/facilities/g1-fac-pesi")) == 1; }));
    // A higher count alone says that the request was sent; loading() must be over too before the
    // facilities are compared.
    ASSERT_TRUE(waitUntil([&] { return count("GET", kFacilitiesBundle) > bundles && !screen->loading(); }));
    settle();
    bool renamed = false;
    // The name is read from the page's list and not from the editor, so it has made the way
    // through the PUT and the new bundle.
    for (const QJsonObject& f : screen->facilities())
        if (f.value("id").toString() == QLatin1String("g1-fac-pesi")) renamed = f.value("name").toString() == QLatin1String("Sala pesi grande");
    EXPECT_TRUE(renamed) << "the page shows the saved name";
}

// The pool, chosen, with two hours of Wednesday next week selected by a real drag.
class OwnerFacilitiesEditsTest : public OwnerFacilitiesTest {
protected:
    // Moves to next week first: its days all lie after today, whatever weekday today is. The
    // facility is chosen after the shift has finished, as the grid is built again by each of the
    // two.
    OccupancyCalendarSection* choosePool(OwnerFacilitiesScreen* screen) {
        OccupancyCalendarSection* cal = screen->calendar();
        cal->_shift(1);
        EXPECT_TRUE(waitUntil([&] { return cal->weekGrid() && cal->anchor() == monday().addDays(7); }));
        cal->selectFacility(QStringLiteral("g1-fac-piscina"));
        settle();
        return cal;
    }
    // Selects the cells from fromHour to toHour, both included: 10 and 11 give two cells, 15 and
    // 15 give one. Press, moves and release all use the right button, which is the one the marquee
    // listens to.
    void drag(OccupancyCalendarSection* cal, const QDate& day, int fromHour, int toHour, Qt::KeyboardModifiers mods = {}) {
        WeekCalendarGrid* grid = cal->weekGrid();
        // Hours below the grid's visible part come into view with the wheel first.
        for (int i = 0; i < 40 && grid->pointFor(day, toHour * 60 + 50).y() > grid->height() - 8; ++i) {
            // One notch of the wheel down, sent to the middle of the grid. It is repeated until
            // minute 50 of the last hour lies at least 8 pixels above the lower edge, at most 40
            // times, so an hour that can't be reached doesn't hang the test.
            const QPointF at = grid->rect().center();
            QWheelEvent wheel(at, grid->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(grid, &wheel);
        }
        // Taken after the wheel, because scrolling changes where an hour lies in the grid.
        const QPointF a = grid->pointFor(day, fromHour * 60 + 10);
        const QPointF b = grid->pointFor(day, toHour * 60 + 10);
        QTest::mousePress(grid, Qt::RightButton, mods, a.toPoint());
        QTest::mouseMove(grid, (a + QPointF(0, 30)).toPoint());
        QTest::mouseMove(grid, b.toPoint());
        QTest::mouseRelease(grid, Qt::RightButton, mods, b.toPoint());
        settle();
    }
    // A tap on a painted box (a pick row).
    void tapBox(const QString& name) {
        // Settled first, since the box may belong to a dialog or sheet that is just opening. The
        // assertion inside ends this helper but not the test that calls it.
        settle();
        QWidget* box = shown<QWidget>(name);
        ASSERT_NE(box, nullptr) << name.toStdString();
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, box->rect().center());
        settle();
    }
    // With no such request it gives an empty object, so that the comparison in the test fails with
    // a readable message and last() is not called on an empty list.
    QJsonObject lastBody(const QString& method, const QString& path) const {
        const QList<fake::RecordedRequest> list = sent(method, path);
        return list.isEmpty() ? QJsonObject() : QJsonDocument::fromJson(list.last().body).object();
    }
};

TEST_F(OwnerFacilitiesEditsTest, ClosingSuspendingAndReopeningDraggedHours) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    OwnerFacilitiesScreen* screen = open();
    OccupancyCalendarSection* cal = choosePool(screen);
    // Seven days to next Monday and two more to Wednesday.
    const QDate wednesday = monday().addDays(9);
    drag(cal, wednesday, 10, 11);
    ASSERT_EQ(cal->selectedCells().size(), 2);
    EXPECT_EQ(shownText(QStringLiteral("selectionCount")), "2 fasce selezionate");
    shot(QStringLiteral("facilities-selection"));
    const QString bulk = QStringLiteral("/api/owner/facilities/g1-fac-piscina/closures/bulk");

    // Close, without a reason: no "reason" key; one forced calendar GET after it.
    const int gets = count("GET", kFacilitiesCalendar);
    // The flow stays open while its dialog waits for the owner, so it is started and followed
    // through its Pending; running it to its end here would block before the button can be
    // pressed.
    testsupport::Pending<std::monostate> closing;
    testsupport::start(cal->_bulkCloseSelected(), closing);
    ASSERT_TRUE(waitShown(QStringLiteral("closeDialogConfirm")));
    // busy spans the whole flow, dialog included, and is what turns away the second press below.
    EXPECT_TRUE(cal->busy());
    // A screen reader (and an end-to-end walk) finds the reason by what it asks for.
    QAccessibleInterface* reason = QAccessible::queryAccessibleInterface(shown<QLineEdit>(QStringLiteral("closeReason")));
    ASSERT_TRUE(reason);
    EXPECT_EQ(reason->text(QAccessible::Name), QStringLiteral("Motivo (opzionale, visibile a te)"));
    // A second press while the dialog is up does nothing.
    testsupport::Pending<std::monostate> second;
    testsupport::start(cal->_bulkSuspendSelected(), second);
    ASSERT_TRUE(waitUntil([&] { return second.done; }));
    press(QStringLiteral("closeDialogConfirm"));
    ASSERT_TRUE(waitUntil([&] { return closing.done; }));
    const QJsonObject closeBody = lastBody("POST", bulk);
    // Two neighbouring hours are joined into one window, so 10 and 11 are sent as 10:00 to 12:00
    // and not as two closures.
    ASSERT_EQ(closeBody.value("closures").toArray().size(), 1);
    const QJsonObject w = closeBody.value("closures").toArray().at(0).toObject();
    // The whole object is compared, which also shows that no "reason" key was sent for an empty
    // field.
    EXPECT_EQ(w, (QJsonObject{{"date", wednesday.toString(Qt::ISODate)}, {"start_time", "10:00"}, {"end_time", "12:00"}}));
    EXPECT_EQ(count("POST", bulk), 1);
    EXPECT_EQ(count("GET", kFacilitiesCalendar), gets + 1);
    // After a success the hours are no longer selected and the section takes a new edit. A refused
    // close keeps them, as another test shows.
    EXPECT_TRUE(cal->selectedCells().isEmpty());
    EXPECT_FALSE(cal->busy());

    // The closed hours offer "Riapri"; reopening with the later weeks.
    drag(cal, wednesday, 10, 11);
    // The same hours are dragged again because the close emptied the selection. The button appears
    // once the reloaded calendar knows them as closed.
    ASSERT_TRUE(waitShown(QStringLiteral("selectionReopen")));
    testsupport::Pending<std::monostate> reopening;
    testsupport::start(cal->_bulkReopenSelected(), reopening);
    ASSERT_TRUE(waitShown<QCheckBox>(QStringLiteral("reopenFutureWeeks")));
    shown<QCheckBox>(QStringLiteral("reopenFutureWeeks"))->setChecked(true);
    press(QStringLiteral("reopenDialogConfirm"));
    ASSERT_TRUE(waitUntil([&] { return reopening.done; }));
    const QJsonObject reopen = lastBody("POST", QStringLiteral("/api/owner/facilities/g1-fac-piscina/closures/reopen"));
    // The checkbox becomes the future_weeks flag; the two hours are again sent as one window, and
    // the later weeks are left to the server.
    EXPECT_EQ(reopen.value("future_weeks"), true);
    EXPECT_EQ(reopen.value("windows").toArray().size(), 1);

    // Suspend with an empty reason: "Sospensione temporanea", the start day and the next week.
    drag(cal, wednesday, 15, 15);
    testsupport::Pending<std::monostate> suspending;
    testsupport::start(cal->_bulkSuspendSelected(), suspending);
    ASSERT_TRUE(waitShown(QStringLiteral("suspendDialogConfirm")));
    // The date proposed is a week after the selected day, so a suspension confirmed as it stands
    // covers two dates.
    EXPECT_EQ(shownText(QStringLiteral("suspensionUntilText")), facility_edits::untilText(wednesday.addDays(7)));
    press(QStringLiteral("suspendDialogConfirm"));
    ASSERT_TRUE(waitUntil([&] { return suspending.done; }));
    const QJsonArray suspended = lastBody("POST", bulk).value("closures").toArray();
    // Unlike a close, a suspension is sent as one closure for each week: the Wednesday itself at
    // index 0 and the one seven days later at index 1. Each carries its reason, with the standard
    // text standing in for the empty field.
    ASSERT_EQ(suspended.size(), 2);
    EXPECT_EQ(suspended.at(1).toObject().value("date"), wednesday.addDays(7).toString(Qt::ISODate));
    EXPECT_EQ(suspended.at(0).toObject().value("reason"), "Sospensione temporanea");
}

TEST_F(OwnerFacilitiesEditsTest, ARefusedCloseKeepsTheSelectionAndReloads) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    OwnerFacilitiesScreen* screen = open();
    OccupancyCalendarSection* cal = choosePool(screen);
    // Eight days from Monday is Tuesday of next week; from 9 to 9 is a single cell.
    drag(cal, monday().addDays(8), 9, 9);
    backend.script("POST", QStringLiteral("/api/owner/facilities/g1-fac-piscina/closures/bulk"),
                   fake::Reply::detail(400, QStringLiteral("Fascia non valida")), 1);
    const int gets = count("GET", kFacilitiesCalendar);
    testsupport::Pending<std::monostate> closing;
    testsupport::start(cal->_bulkCloseSelected(), closing);
    ASSERT_TRUE(waitShown(QStringLiteral("closeDialogConfirm")));
    press(QStringLiteral("closeDialogConfirm"));
    ASSERT_TRUE(waitUntil([&] { return closing.done; }));
    // The toast's text is the calendar's own sentence for a failed close.
    EXPECT_TRUE(waitToast(QStringLiteral("Impossibile chiudere le fasce")));
    // The selection survives the refusal, so the same hours can be tried again without another
    // drag. The calendar is read again all the same, as what it shows may be the reason for the
    // refusal.
    EXPECT_EQ(cal->selectedCells().size(), 1);
    EXPECT_EQ(count("GET", kFacilitiesCalendar), gets + 1);
}

TEST_F(OwnerFacilitiesEditsTest, RemovingHoursAndAddingAWindowRewriteTheWeekOnce) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    OwnerFacilitiesScreen* screen = open();
    OccupancyCalendarSection* cal = choosePool(screen);
    const QString path = QStringLiteral("/api/owner/facilities/g1-fac-piscina/availability");
    // Monday 12:00 of two weeks selected: one pair, "1 fascia".
    drag(cal, monday().addDays(7), 12, 12);
    testsupport::Pending<std::monostate> removing;
    testsupport::start(cal->_bulkRemoveHoursSelected(), removing);
    ASSERT_TRUE(waitShown(QStringLiteral("removeHoursDialogConfirm")));
    press(QStringLiteral("removeHoursDialogConfirm"));
    ASSERT_TRUE(waitUntil([&] { return removing.done; }));
    // The address takes the whole week at once and replaces it, so a removal has to send back
    // every window that stays.
    const QJsonArray week = lastBody("POST", path).value("availability").toArray();
    QJsonArray monday0, others;
    for (const QJsonValue& v : week) (v.toObject().value("day_of_week").toInt() == 0 ? monday0 : others).append(v);
    // Taking 12:00 to 13:00 out of 07:00 to 21:00 leaves two windows, one on either side. In these
    // bodies the weekdays count from 0 for Monday, where Qt counts from 1.
    EXPECT_EQ(monday0, (QJsonArray{QJsonObject{{"day_of_week", 0}, {"start_time", "07:00"}, {"end_time", "12:00"}},
                                   QJsonObject{{"day_of_week", 0}, {"start_time", "13:00"}, {"end_time", "21:00"}}}));
    EXPECT_EQ(others.size(), 5) << "the other weekdays are sent back unchanged";

    // Two writes of the same facility at once: the second reads the first's result.
    std::shared_ptr<ApiClient> api = c().read(apiClientProvider);
    // Both writes are started before either has ended. Each reads the week, changes it and posts
    // it whole, so two that overlapped would both start from the same week and the later post
    // would drop the other's window. The shared writer has to make them follow one another.
    testsupport::Pending<std::monostate> first, secondWrite;
    testsupport::start(FacilityAvailabilityWriter::shared().write(api, QStringLiteral("g1-fac-piscina"),
                                                                  [](const QJsonArray& now) { return facility_edits::addWindow(now, 6, "08:00", "10:00"); }),
                       first);
    testsupport::start(FacilityAvailabilityWriter::shared().write(api, QStringLiteral("g1-fac-piscina"),
                                                                  [](const QJsonArray& now) { return facility_edits::addWindow(now, 6, "18:00", "20:00"); }),
                       secondWrite);
    ASSERT_TRUE(waitUntil([&] { return first.done && secondWrite.done; }));
    // Day 6 is Sunday. The last body posted holds the morning window as well as the evening one,
    // so the second write started from the result of the first.
    int sunday = 0;
    for (const QJsonValue& v : lastBody("POST", path).value("availability").toArray())
        if (v.toObject().value("day_of_week").toInt() == 6) ++sunday;
    EXPECT_EQ(sunday, 2) << "neither change is lost";
}

TEST_F(OwnerFacilitiesEditsTest, AWeekReadThatIsNotUnderstoodIsNeverWrittenOver) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    std::shared_ptr<ApiClient> api = c().read(apiClientProvider);
    const QString path = QStringLiteral("/api/owner/facilities/g1-fac-piscina/availability");
    // Four answers that arrive with success but are not a list of windows. Each could be mistaken
    // for an empty week by a reader that isn't strict.
    const struct {
        const char* name;
        fake::Reply reply;
    } cases[] = {
        {"an object", fake::Reply::json(QJsonObject{{"detail", "maintenance"}})},
        {"null", fake::Reply::json(QJsonValue())},
        {"a page of text", fake::Reply::text("<html>busy</html>", 200, "text/html")},
        {"a list of texts", fake::Reply::json(QJsonArray{"07:00-21:00"})},
    };
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.name);
        // One reply for each case, so that every pass reads its own answer and the write after the
        // loop gets the demo's real week.
        backend.script(QStringLiteral("GET"), path, cs.reply, 1);
        const int posts = count("POST", path);
        bool refused = false;
        try {
            // A removal of Monday's hours: read as an empty week it would post [].
            testsupport::run(FacilityAvailabilityWriter::shared().write(api, QStringLiteral("g1-fac-piscina"), [](const QJsonArray& now) {
                // Keeps every window except Monday's. The change itself is harmless; it becomes
                // destructive when it is applied to a week that was misread as empty, because the
                // result would replace the real hours.
                QJsonArray kept;
                for (const QJsonValue& v : now)
                    if (v.toObject().value("day_of_week").toInt() != 0) kept.append(v);
                return kept;
            }));
        } catch (const std::exception&) {
            // The writer reports a week it doesn't understand by throwing, which run() passes on
            // to the caller.
            refused = true;
        }
        EXPECT_TRUE(refused);
        EXPECT_EQ(count("POST", path), posts) << "nothing is posted";
    }
    // A list read well is still written.
    testsupport::run(FacilityAvailabilityWriter::shared().write(api, QStringLiteral("g1-fac-piscina"),
                                                                [](const QJsonArray& now) { return now; }));
    // The unchanged week is posted with its windows in it, so the refusals above came from the
    // answers and not from the writer turning everything down.
    EXPECT_FALSE(lastBody("POST", path).value("availability").toArray().isEmpty());
}

TEST_F(OwnerFacilitiesEditsTest, TorinosRoomWithoutHoursGetsItsWeekInOneGo) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    c().notifier(activeGymIdProvider).set(std::optional<QString>(QStringLiteral("g2")));
    OwnerFacilitiesScreen* screen = open();
    OccupancyCalendarSection* cal = screen->calendar();
    cal->selectFacility(QStringLiteral("g2-fac-spinning"));
    // The button is offered for a facility that has no hours yet, and it is gone again once the
    // week has been saved.
    ASSERT_TRUE(waitShown(QStringLiteral("occupancyAddAvailability")));
    shot(QStringLiteral("facilities-without-hours"));
    testsupport::Pending<std::monostate> saving;
    testsupport::start(cal->_showBulkAvailabilityDialog(), saving);
    ASSERT_TRUE(waitShown(QStringLiteral("bulkAvailabilityConfirm")));
    shot(QStringLiteral("facilities-availability-dialog"));
    press(QStringLiteral("bulkAvailabilityConfirm"));
    ASSERT_TRUE(waitUntil([&] { return saving.done; }));
    const QJsonArray week = lastBody("POST", QStringLiteral("/api/owner/facilities/g2-fac-spinning/availability")).value("availability").toArray();
    // Confirmed as proposed, the dialog sends all seven weekdays in a single request, each from
    // 09:00 to 21:00.
    ASSERT_EQ(week.size(), 7);
    EXPECT_EQ(week.at(0).toObject(), (QJsonObject{{"day_of_week", 0}, {"start_time", "09:00"}, {"end_time", "21:00"}}));
    // The button disappears only when the calendar has been read again and knows the new hours,
    // hence the wait.
    ASSERT_TRUE(waitUntil([&] { return !shown<QWidget>(QStringLiteral("occupancyAddAvailability")); }));
}

TEST_F(OwnerFacilitiesEditsTest, TheHourSheetClosesAnHourAndReopensIt) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    OwnerFacilitiesScreen* screen = open();
    OccupancyCalendarSection* cal = choosePool(screen);
    const QDate thursday = monday().addDays(10);
    const fo_alias::DayAgg& day = cal->_dayFor(thursday);
    // The sheet needs an hour the pool is open at; if the demo data had none at 9:00, the test
    // would stop here and not at a missing button.
    ASSERT_TRUE(day.contains(9));
    // The sheet of 9:00: the pool's percentage, then "Chiudi fascia" with a reason.
    cal->_showHourSheet(thursday, 9);
    ASSERT_TRUE(waitShown(QStringLiteral("hourSheetClose")));
    EXPECT_TRUE(shownText(QStringLiteral("hourSheetSubtitle")).contains(QStringLiteral(" occupata")));
    shot(QStringLiteral("facilities-hour-sheet"));
    press(QStringLiteral("hourSheetClose"));
    ASSERT_TRUE(waitShown(QStringLiteral("closureDialogConfirm")));
    // The spaces around the reason are there on purpose: the body below has to carry "Gara"
    // without them.
    shown<QLineEdit>(QStringLiteral("closureReason"))->setText(QStringLiteral("  Gara  "));
    press(QStringLiteral("closureDialogConfirm"));
    const QString path = QStringLiteral("/api/owner/facilities/g1-fac-piscina/closures");
    ASSERT_TRUE(waitUntil([&] { return count("POST", path) == 1; }));
    // A single hour is sent as a window from its start to the next full hour, 09:00 to 10:00, to
    // the address for one closure and not to the bulk one.
    EXPECT_EQ(lastBody("POST", path), (QJsonObject{{"date", thursday.toString(Qt::ISODate)}, {"start_time", "09:00"},
                                                   {"end_time", "10:00"}, {"reason", "Gara"}}));
    // The POST alone is not enough: the closed state has to come back with the calendar's next
    // read before the sheet can offer to reopen the hour.
    ASSERT_TRUE(waitUntil([&] { return cal->_dayFor(thursday).value(9).isClosed(); }));
    // Reopening deletes the closure record.
    cal->_showHourSheet(thursday, 9);
    ASSERT_TRUE(waitShown(QStringLiteral("hourSheetReopen")));
    EXPECT_EQ(shownText(QStringLiteral("hourSheetClosed")), "Fascia chiusa: Gara");
    press(QStringLiteral("hourSheetReopen"));
    ASSERT_TRUE(waitUntil([&] { return !cal->_dayFor(thursday).value(9).isClosed(); }));
    // The record's id is given by the backend, so the request is recognised by the start of its
    // path. Exactly one delete is expected for one reopened hour.
    int deletes = 0;
    for (const fake::RecordedRequest& r : backend.requests())
        if (r.method == "DELETE" && r.path.startsWith(QLatin1String("/api/owner/facility-closures/"))) ++deletes;
    EXPECT_EQ(deletes, 1);
}

TEST_F(OwnerFacilitiesEditsTest, ALessonAddedInTheCourseRoomShowsInTheCalendarAndInCorsi) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    OwnerFacilitiesScreen* screen = open();
    // The courses arrive after the page, and the lesson picker can offer nothing without them.
    ASSERT_TRUE(waitUntil([&] { return !screen->courses().isEmpty(); }));
    OccupancyCalendarSection* cal = screen->calendar();
    cal->_shift(1);
    ASSERT_TRUE(waitUntil([&] { return cal->weekGrid() && cal->anchor() == monday().addDays(7); }));
    cal->selectFacility(QStringLiteral("g1-fac-corsi-a"));
    settle();
    const QDate day = monday().addDays(7);
    // Looks from 13 to 16 for the first hour in which the room is open and has no lesson yet. The
    // new lesson must be the only one in its hour, or the check at the end could be met by one
    // that was there before.
    int hour = -1;
    for (int h = 13; h < 17 && hour < 0; ++h) {
        const fo_alias::DayAgg& agg = cal->_dayFor(day);
        bool lesson = false;
        // entries also holds bookings and people who came in; only those marked as a lesson make
        // the hour unfit.
        for (const fo_alias::EntryRef& e : agg.value(h).entries) lesson = lesson || e->isLesson;
        if (agg.contains(h) && !lesson) hour = h;
    }
    ASSERT_GE(hour, 0);
    const QJsonObject course = cal->inputs().courses.first();
    const QString courseId = course.value("id").toString();
    cal->_showHourSheet(day, hour);
    ASSERT_TRUE(waitShown(QStringLiteral("hourSheetAddLesson")));
    press(QStringLiteral("hourSheetAddLesson"));
    ASSERT_TRUE(waitShown<QWidget>(QStringLiteral("pickRow-") + courseId));
    tapBox(QStringLiteral("pickRow-") + courseId);
    // The trainer: the course's own carries the check mark.
    ASSERT_TRUE(waitShown<QWidget>(QStringLiteral("pickCurrent")));
    // Choosing the course's own trainer still sends trainer_id, as the body below shows.
    const QString trainer = course.value("default_trainer_id").toString();
    tapBox(QStringLiteral("pickRow-") + trainer);
    ASSERT_TRUE(waitUntil([&] { return count("POST", QStringLiteral("/api/schedule/lessons")) == 1; }));
    const QJsonObject body = lastBody("POST", QStringLiteral("/api/schedule/lessons"));
    EXPECT_EQ(body.value("course_id"), courseId);
    EXPECT_EQ(body.value("date"), day.toString(Qt::ISODate));
    // The hour is filled up to two digits, so 9 would be sent as "09:00"; the lesson begins at the
    // full hour of the sheet.
    EXPECT_EQ(body.value("time"), QStringLiteral("%1:00").arg(hour, 2, 10, QLatin1Char('0')));
    EXPECT_EQ(body.value("trainer_id"), trainer);
    // The duration is passed on when the course has one and left out when it hasn't.
    EXPECT_EQ(body.contains("duration"), course.contains("duration"));
    // Looks in the calendar's data after the reload: the lesson has to come back from the backend
    // at the hour it was added to.
    ASSERT_TRUE(waitUntil([&] {
        for (const fo_alias::EntryRef& e : cal->_dayFor(day).value(hour).entries)
            if (e->isLesson) return true;
        return false;
    }));
}

}  // namespace

namespace {

// The hour sheet's lesson rows and their menu, in the course room next week.
class OwnerFacilitiesLessonsTest : public OwnerFacilitiesEditsTest {
protected:
    // An hour of -1 stands for "nothing found". The lesson is a copy and not a reference to the
    // calendar's entry, so it can still be used after an edit has reloaded the calendar and
    // replaced its entries.
    struct Found {
        QDate day;
        int hour = -1;
        fo_alias::OccEntry lesson;
    };
    OccupancyCalendarSection* courseRoom(OwnerFacilitiesScreen* screen) {
        // The flows for moving a lesson and for changing its trainer work with the courses and
        // trainers handed to the calendar, so both lists must have arrived there and not only at
        // the page.
        EXPECT_TRUE(waitUntil([&] { return !screen->calendar()->inputs().courses.isEmpty() && !screen->calendar()->inputs().trainers.isEmpty(); }));
        OccupancyCalendarSection* cal = screen->calendar();
        cal->_shift(1);
        EXPECT_TRUE(waitUntil([&] { return cal->weekGrid() && cal->anchor() == monday().addDays(7); }));
        cal->selectFacility(QStringLiteral("g1-fac-corsi-a"));
        settle();
        return cal;
    }
    // The first lesson with an id of next week, from Tuesday on.
    Found firstLesson(OccupancyCalendarSection* cal) {
        for (int d = 1; d < 7; ++d)
            for (int h = 6; h < 23; ++h) {
                // Seven days lead to next Monday and d counts on from there: 1 is Tuesday and 6 is
                // Sunday.
                const QDate day = monday().addDays(7 + d);
                // A lesson is listed in every hour it touches: one from 10:30 to 11:30 stands
                // under 10 and under 11. It is taken in the hour it starts in, 630 / 60 = 10, so
                // that the hour returned and the start fit together. Entries without an id can't
                // be edited and are passed over.
                for (const fo_alias::EntryRef& e : cal->_dayFor(day).value(h).entries)
                    if (e->isLesson && e->lessonId && e->startMin / 60 == h) return {day, h, *e};
            }
        return {};
    }
    // Signed in as demo.owner, next week's course room shown: its first lesson (in `cal`).
    Found lessonOfNextWeek() {
        // Signs in, opens the page and leaves the calendar in `cal` for the test. The checks here
        // are EXPECT, as the function returns a value; the tests stop with an ASSERT on the hour
        // before they use the lesson's id.
        EXPECT_TRUE(session->signIn(QStringLiteral("demo.owner")));
        cal = courseRoom(open());
        const Found found = firstLesson(cal);
        EXPECT_GE(found.hour, 0) << "a lesson in the course room next week";
        return found;
    }
    OccupancyCalendarSection* cal = nullptr;
    // Reads the calendar's raw answer, where the count of participants is given for each lesson;
    // -1 means that the lesson is not in the range loaded.
    int participantsOf(qint64 id) const {
        for (const QJsonValue& l : cal->payload().raw().value("lessons").toArray())
            if (l.toObject().value("id").toInteger() == id) return l.toObject().value("participant_count").toInt();
        return -1;
    }
    // The buttons are named with a suffix for their row, so the first visible one with the prefix
    // is taken. With none there it gives null, which lets a test poll for it.
    QWidget* lessonActions() const {
        for (QWidget* w : window->findChildren<QWidget*>())
            if (w->isVisible() && w->objectName().startsWith(QLatin1String("hourRowLessonActions-"))) return w;
        return nullptr;
    }
    void chooseMenu(const QString& label) {
        QWidget* entry = nullptr;
        // The entry is looked up on every try and kept from the one that succeeds, since the menu
        // may need a few turns to appear.
        ASSERT_TRUE(waitUntil([&] { return (entry = testsupport::menuEntryLabelled(window.get(), label)) != nullptr; })) << label.toStdString();
        QTest::mouseClick(entry, Qt::LeftButton, Qt::NoModifier, entry->rect().center());
        settle();
    }
    // The tail adds an action such as "/cancel"; without it this is the address of the lesson
    // itself, which takes the changes.
    QString path(qint64 id, const QString& tail = QString()) const {
        return QStringLiteral("/api/schedule/lessons/") + QString::number(id) + tail;
    }
};

TEST_F(OwnerFacilitiesLessonsTest, TheLessonMenuOfTheHourSheetMovesALesson) {
    const Found found = lessonOfNextWeek();
    ASSERT_GE(found.hour, 0);
    const qint64 id = *found.lesson.lessonId;
    cal->_showHourSheet(found.day, found.hour);
    // The rows are built with the sheet, so their button is waited for before it is clicked.
    ASSERT_TRUE(waitUntil([&] { return lessonActions() != nullptr; }));
    EXPECT_NE(shown<QWidget>(QStringLiteral("lessonBadge")), nullptr) << "a lesson row leads with the lesson badge";
    shot(QStringLiteral("facilities-hour-sheet-lesson"));
    QWidget* actions = lessonActions();
    QTest::mouseClick(actions, Qt::LeftButton, Qt::NoModifier, actions->rect().center());
    settle();
    shot(QStringLiteral("facilities-lesson-menu"));
    chooseMenu(QStringLiteral("Sposta"));
    ASSERT_TRUE(waitShown(QStringLiteral("moveLessonDialogConfirm")));
    EXPECT_EQ(shown<QWidget>(QStringLiteral("hourSheet")), nullptr) << "the sheet closed before the flow";
    EXPECT_EQ(shownText(QStringLiteral("moveLessonDateText")), facility_edits::dayMonthYearText(found.day));
    // The dialog starts from the lesson's present day and time, so confirming it unchanged would
    // keep both.
    EXPECT_EQ(shown<QLineEdit>(QStringLiteral("moveLessonTime"))->text(), fo_alias::hhmm(found.lesson.startMin));
    QAccessibleInterface* time = QAccessible::queryAccessibleInterface(shown<QLineEdit>(QStringLiteral("moveLessonTime")));
    ASSERT_TRUE(time);
    EXPECT_EQ(time->text(QAccessible::Name), QStringLiteral("Ora")) << "the time field is read by the label above it";
    QAccessibleInterface* notify = QAccessible::queryAccessibleInterface(shown<QWidget>(QStringLiteral("moveLessonNotify")));
    ASSERT_TRUE(notify);
    EXPECT_EQ(notify->text(QAccessible::Name), QStringLiteral("Avvisa i clienti iscritti")) << "the switch, not the lesson's title";
    shot(QStringLiteral("facilities-move-lesson"));
    // A half-typed time is refused: nothing sent, no reload.
    const int gets = count("GET", kFacilitiesCalendar);
    // "9:3" has a single digit for the minutes. It must be refused as it stands and not be read as
    // 9:03 or 9:30.
    shown<QLineEdit>(QStringLiteral("moveLessonTime"))->setText(QStringLiteral("9:3"));
    press(QStringLiteral("moveLessonDialogConfirm"));
    EXPECT_TRUE(waitToast(QStringLiteral("Ora non valida")));
    // The check is made before anything is sent, so neither a PATCH nor a new calendar read
    // follows.
    EXPECT_EQ(count("PATCH", path(id)), 0);
    EXPECT_EQ(count("GET", kFacilitiesCalendar), gets);

    // Moved to 20:30 of the same day, clients told: the body holds only its three keys.
    testsupport::Pending<std::monostate> moving;
    testsupport::start(cal->_moveLessonFlow(found.lesson, found.day), moving);
    ASSERT_TRUE(waitShown(QStringLiteral("moveLessonDialogConfirm")));
    shown<QLineEdit>(QStringLiteral("moveLessonTime"))->setText(QStringLiteral("20:30"));
    press(QStringLiteral("moveLessonDialogConfirm"));
    ASSERT_TRUE(waitUntil([&] { return moving.done; }));
    // Compared as a whole object, so an extra key such as the trainer would fail. The date is sent
    // although the day stays the same.
    EXPECT_EQ(lastBody("PATCH", path(id)),
              (QJsonObject{{"date", found.day.toString(Qt::ISODate)}, {"time", "20:30"}, {"notify", true}}));
    const int participants = participantsOf(id);
    // The text of the toast depends on the number of participants, so it is checked only for a
    // lesson that has some.
    if (participants > 0) { EXPECT_TRUE(waitToast(facility_edits::movedLessonText(participants))); }
    EXPECT_EQ(count("GET", kFacilitiesCalendar), gets + 1) << "one forced calendar load per edit";
    // 20:30 falls into the hour 20. The lesson is recognised by its id, because another one could
    // already stand in that hour.
    ASSERT_TRUE(waitUntil([&] {
        for (const fo_alias::EntryRef& e : cal->_dayFor(found.day).value(20).entries)
            if (e->lessonId == id) return true;
        return false;
    })) << "the calendar shows the lesson at its new hour";
}

TEST_F(OwnerFacilitiesLessonsTest, ChangingTheTrainerAndCancellingSendOnlyWhatChanged) {
    const Found found = lessonOfNextWeek();
    ASSERT_GE(found.hour, 0);
    const qint64 id = *found.lesson.lessonId;
    // The test needs a lesson with a trainer: it first picks the same one again and then a
    // different one.
    ASSERT_TRUE(found.lesson.trainerId.has_value());
    const int gets = count("GET", kFacilitiesCalendar);

    // The current trainer again: nothing sent, nothing reloaded.
    testsupport::Pending<std::monostate> same;
    testsupport::start(cal->_changeTrainerFlow(found.lesson), same);
    ASSERT_TRUE(waitShown<QWidget>(QStringLiteral("pickCurrent")));
    // Picking the trainer the lesson already has ends the flow without a request, so the count of
    // calendar reads stays as it was too.
    tapBox(QStringLiteral("pickRow-") + *found.lesson.trainerId);
    ASSERT_TRUE(waitUntil([&] { return same.done; }));
    EXPECT_EQ(count("PATCH", path(id)), 0);
    EXPECT_EQ(count("GET", kFacilitiesCalendar), gets);

    // Another trainer: "trainer_id" and "notify" false, nothing else.
    QString other;
    // Goes through the whole list and keeps the last trainer who is not the present one; which of
    // them it is doesn't matter.
    for (const QJsonObject& t : cal->inputs().trainers)
        if (fo_alias::idText(t.value("id")) != *found.lesson.trainerId) other = fo_alias::idText(t.value("id"));
    ASSERT_FALSE(other.isEmpty());
    testsupport::Pending<std::monostate> changing;
    testsupport::start(cal->_changeTrainerFlow(found.lesson), changing);
    tapBox(QStringLiteral("pickRow-") + other);
    ASSERT_TRUE(waitUntil([&] { return changing.done; }));
    // The notify key is sent even when it is false, while date and time are left out because this
    // flow doesn't change them.
    EXPECT_EQ(lastBody("PATCH", path(id)), (QJsonObject{{"trainer_id", other}, {"notify", false}}));
    EXPECT_EQ(count("GET", kFacilitiesCalendar), gets + 1);

    // The series cancelled: the counts of the reply in the toast.
    backend.script("POST", path(id, "/cancel"), fake::Reply::json(QJsonObject{{"cancelled_count", 5}, {"notified_count", 12}}), 1);
    // The reply to the cancel is scripted with 5 and 12, so the toast can be checked word for
    // word; the numbers come from the reply and not from what the calendar shows.
    testsupport::Pending<std::monostate> cancelling;
    testsupport::start(cal->_cancelLessonFlow(found.lesson), cancelling);
    ASSERT_TRUE(waitShown<QWidget>(QStringLiteral("cancelScope-series")));
    shot(QStringLiteral("facilities-cancel-lesson"));
    tapBox(QStringLiteral("cancelScope-series"));
    ASSERT_TRUE(waitUntil([&] { return cancelling.done; }));
    EXPECT_EQ(lastBody("POST", path(id, "/cancel")), (QJsonObject{{"scope", "series"}}));
    EXPECT_TRUE(waitToast(QStringLiteral("5 lezioni annullate · 12 clienti avvisati")));
    // One read for the change of trainer and one for the cancel: two more than at the start.
    EXPECT_EQ(count("GET", kFacilitiesCalendar), gets + 2);
    // "Indietro" sends nothing.
    testsupport::Pending<std::monostate> back;
    testsupport::start(cal->_cancelLessonFlow(found.lesson), back);
    ASSERT_TRUE(waitShown(QStringLiteral("cancelLessonBack")));
    press(QStringLiteral("cancelLessonBack"));
    ASSERT_TRUE(waitUntil([&] { return back.done; }));
    // Still the one cancel from before: leaving the dialog by "Indietro" ends the flow without a
    // second POST.
    EXPECT_EQ(count("POST", path(id, "/cancel")), 1);
}

// Torino's lessons have ids of their own: moving and cancelling them changes
// Torino's calendar, and Milano's lessons stay as they were.
TEST_F(OwnerFacilitiesLessonsTest, TorinosLessonEditsStayInTorino) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    c().notifier(activeGymIdProvider).set(std::optional<QString>(QStringLiteral("g1")));
    OwnerFacilitiesScreen* screen = open();
    cal = courseRoom(screen);
    // Reads through the member `cal`, so after a switch it looks at the calendar shown then. The
    // filter on the prefix keeps lessons of the other gym out of the list.
    const auto lessonsOf = [&](const char* gymPrefix) {
        QJsonArray out;
        for (const QJsonValue& l : cal->payload().raw().value("lessons").toArray())
            if (l.toObject().value("facility_id").toString().startsWith(QLatin1String(gymPrefix))) out.append(l);
        return out;
    };
    // Milano's lessons are kept as they were before any edit in Torino and compared with the same
    // week at the end.
    const QJsonArray milano = lessonsOf("g1-");
    ASSERT_FALSE(milano.isEmpty());
    QSet<qint64> milanoIds;
    for (const QJsonValue& l : milano) milanoIds.insert(l.toObject().value("id").toInteger());
    // The same week in Torino, whose courses the calendar offers now.
    const auto switchTo = [&](const QString& gym) {
        // The switch changes the page's inputs and the calendar's answer at different moments. The
        // wait therefore asks for the courses and the facilities of the new gym together; with one
        // of them still old, the edit would mix two gyms.
        c().notifier(activeGymIdProvider).set(std::optional<QString>(gym));
        EXPECT_TRUE(waitUntil([&] {
            // Read again on each try, in case the switch gave the page another calendar section.
            cal = screen->calendar();
            // Torino's courses carry the gym's id; Milano's are the courses calendar's.
            if (!cal || cal->inputs().courses.isEmpty() ||
                cal->inputs().courses.first().value("id").toString().startsWith(QLatin1String("g2-")) != (gym == QLatin1String("g2")))
                return false;
            // The inputs may already be the new gym's while the payload is still the old one's, so
            // the facilities in the payload are checked by their prefix as well.
            const QJsonArray facilities = cal->payload().raw().value("facilities").toArray();
            return !facilities.isEmpty() && facilities.first().toObject().value("id").toString().startsWith(gym + "-");
        })) << gym.toStdString();
        // The calendar may have gone back to this week on the switch. The distance in days divided
        // by 7 is the number of weeks to move: from this Monday it is 7 / 7 = 1.
        if (cal->anchor() != monday().addDays(7)) cal->_shift(int(cal->anchor().daysTo(monday().addDays(7)) / 7));
        EXPECT_TRUE(waitUntil([&] { return cal->weekGrid() && cal->anchor() == monday().addDays(7) && cal->dataKey().has_value(); }));
        cal->selectFacility(gym + QStringLiteral("-fac-corsi-a"));
        settle();
    };
    switchTo(QStringLiteral("g2"));
    const Found moved = firstLesson(cal);
    ASSERT_GE(moved.hour, 0) << "a lesson in Torino's course room next week";
    const qint64 id = *moved.lesson.lessonId;
    // If both gyms used the same id, an edit meant for Torino's lesson could change Milano's, and
    // the comparison at the end would be worth little.
    EXPECT_FALSE(milanoIds.contains(id)) << "Torino's lesson " << id << " has an id of Milano's";

    testsupport::Pending<std::monostate> moving;
    testsupport::start(cal->_moveLessonFlow(moved.lesson, moved.day), moving);
    ASSERT_TRUE(waitShown(QStringLiteral("moveLessonDialogConfirm")));
    shown<QLineEdit>(QStringLiteral("moveLessonTime"))->setText(QStringLiteral("20:30"));
    press(QStringLiteral("moveLessonDialogConfirm"));
    ASSERT_TRUE(waitUntil([&] { return moving.done; }));
    EXPECT_EQ(lastBody("PATCH", path(id)).value("time"), QStringLiteral("20:30"));
    // Checks the effect and not just the request: the lesson has to come back under 20 in the
    // calendar of the gym it belongs to.
    ASSERT_TRUE(waitUntil([&] {
        for (const fo_alias::EntryRef& e : cal->_dayFor(moved.day).value(20).entries)
            if (e->lessonId == id) return true;
        return false;
    })) << "Torino's calendar shows the lesson at its new hour";

    testsupport::Pending<std::monostate> cancelling;
    // The copy was taken before the move and still holds the old time. The cancel needs the id,
    // and that is the same.
    testsupport::start(cal->_cancelLessonFlow(moved.lesson), cancelling);
    tapBox(QStringLiteral("cancelScope-single"));
    ASSERT_TRUE(waitUntil([&] { return cancelling.done; }));
    EXPECT_EQ(lastBody("POST", path(id, "/cancel")), (QJsonObject{{"scope", "single"}}));
    // The raw answer is searched and not the day's cells, so the lesson must be gone from the
    // whole range and not just from its hour.
    ASSERT_TRUE(waitUntil([&] {
        for (const QJsonValue& l : cal->payload().raw().value("lessons").toArray())
            if (l.toObject().value("id").toInteger() == id) return false;
        return true;
    })) << "the cancelled lesson left Torino's calendar";

    // Milano's week is as it was.
    switchTo(QStringLiteral("g1"));
    ASSERT_TRUE(waitUntil([&] { return !lessonsOf("g1-").isEmpty(); }));
    // Compares the lists in full, with every field and in the same order, so a changed time or
    // count of participants would show as well.
    EXPECT_EQ(lessonsOf("g1-"), milano);
}

TEST_F(OwnerFacilitiesLessonsTest, RefusedLessonEditsToastTheirTextAndReloadTheCalendar) {
    const Found found = lessonOfNextWeek();
    ASSERT_GE(found.hour, 0);
    const qint64 id = *found.lesson.lessonId;
    // Each case joins a way of failing with the toast it must lead to, so that the loop can run
    // the same steps for all three.
    struct Case {
        const char* what;
        fake::Reply reply;
        QString toast;
    };
    // A refusal that explains itself is shown in its own words. An answer without a detail and a
    // connection that drops have no text to show, so both fall back to the flow's own sentence.
    const QList<Case> cases{
        {"a refusal with its detail", fake::Reply::detail(409, QStringLiteral("Il trainer ha già «Pilates» a quell'ora")),
         QStringLiteral("Il trainer ha già «Pilates» a quell'ora")},
        {"a server error without detail", fake::Reply::empty(500), QStringLiteral("Impossibile spostare la lezione")},
        {"no answer at all", fake::Reply::dropped(), QStringLiteral("Impossibile spostare la lezione")},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // One scripted answer per pass, used up by that pass's PATCH.
        backend.script("PATCH", path(id), k.reply, 1);
        const int gets = count("GET", kFacilitiesCalendar);
        testsupport::Pending<std::monostate> moving;
        testsupport::start(cal->_moveLessonFlow(found.lesson, found.day), moving);
        ASSERT_TRUE(waitShown(QStringLiteral("moveLessonDialogConfirm")));
        // Confirmed with the values the dialog proposes. The lesson is never really moved here, so
        // the same copy serves for all passes.
        press(QStringLiteral("moveLessonDialogConfirm"));
        ASSERT_TRUE(waitUntil([&] { return moving.done; }));
        EXPECT_TRUE(waitToast(k.toast)) << toastText().toStdString();
        // A refused edit reads the calendar again just as a successful one does.
        EXPECT_EQ(count("GET", kFacilitiesCalendar), gets + 1);
    }
    // The cancel's own fallback.
    backend.script("POST", path(id, "/cancel"), fake::Reply::empty(500), 1);
    // The cancel has a fallback sentence of its own, different from that of the move.
    testsupport::Pending<std::monostate> cancelling;
    testsupport::start(cal->_cancelLessonFlow(found.lesson), cancelling);
    tapBox(QStringLiteral("cancelScope-single"));
    ASSERT_TRUE(waitUntil([&] { return cancelling.done; }));
    EXPECT_TRUE(waitToast(QStringLiteral("Impossibile annullare la lezione")));
}

}  // namespace

namespace {

// One small payload: the weights room (it has a reader) and a room without
// readers, yesterday at 10:00.
QJsonObject badgesPayload(const QDate& day) {
    // The answer has the shape the calendar reads: facilities with their hours, bookings, entries,
    // lessons and closures. The callers use it for two things, the badges of an hour's rows and a
    // payload that can be told from the demo's by its two facilities.
    const QString iso = day.toString(Qt::ISODate);
    // The weekday goes from Qt's 1 to 7 to the payload's 0 to 6, so a Wednesday, 3, becomes 2. The
    // opening hours cover 10:00, where the bookings are.
    const QJsonArray week{QJsonObject{{"day_of_week", day.dayOfWeek() - 1}, {"start_time", "08:00"}, {"end_time", "20:00"}}};
    return QJsonObject{
        {"facilities", QJsonArray{QJsonObject{{"id", "g1-fac-pesi"}, {"name", "Sala Pesi"}, {"max_participants", 10}, {"availability", week}},
                                  QJsonObject{{"id", "g1-fac-box"}, {"name", "Box"}, {"max_participants", 4}, {"availability", week}}}},
        {"bookings", QJsonArray{QJsonObject{{"id", 1}, {"date", iso}, {"facility_id", "g1-fac-pesi"}, {"start_time", "10:00"}, {"duration", 60},
                                            {"client_id", "c1"}, {"client_name", "Anna Neri"}, {"status", "confirmed"}},
                                QJsonObject{{"id", 2}, {"date", iso}, {"facility_id", "g1-fac-pesi"}, {"start_time", "10:00"}, {"duration", 60},
                                            {"client_id", "c2"}, {"client_name", "Bruno Galli"}, {"status", "confirmed"}},
                                QJsonObject{{"id", 3}, {"date", iso}, {"facility_id", "g1-fac-box"}, {"start_time", "10:00"}, {"duration", 60},
                                            {"client_id", "c3"}, {"client_name", "Carla Riva"}, {"status", "completed"}}}},
        // Anna checked in on her booking and was seen again by the reader: listed once.
        {"entries", QJsonArray{QJsonObject{{"id", 10}, {"date", iso}, {"facility_id", "g1-fac-pesi"}, {"time", "10:04"}, {"booking_id", 1}},
                               QJsonObject{{"id", 11}, {"date", iso}, {"facility_id", "g1-fac-pesi"}, {"time", "10:20"}, {"member_id", "c1"},
                                           {"client_name", "Anna Neri"}}}},
        {"lessons", QJsonArray{}},
        {"closures", QJsonArray{}}};
}

TEST_F(OwnerFacilitiesTest, TheHourSheetRowsCarryAvatarsAndTheirBadges) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    OwnerFacilitiesScreen* screen = open();
    // A booked client counts as "not entered" only in a room that has a reader, so the calendar
    // must know which rooms do before the rows are looked at.
    ASSERT_TRUE(waitUntil([&] { return !screen->calendar()->inputs().facilitiesWithReaders.isEmpty(); }));
    OccupancyCalendarSection* cal = screen->calendar();
    const QDate yesterday = core::currentDate().addDays(-1);
    // Scripted after the opening, so the demo's week is already shown and the next calendar read,
    // the one made below, takes this answer.
    backend.script("GET", kFacilitiesCalendar, fake::Reply::json(badgesPayload(yesterday)), 1);
    testsupport::Pending<std::monostate> reload;
    testsupport::start(cal->_refetchAfterMutation(), reload);
    ASSERT_TRUE(waitUntil([&] { return reload.done; }));
    ASSERT_TRUE(cal->_dayFor(yesterday).contains(10));
    cal->_showHourSheet(yesterday, 10);
    ASSERT_TRUE(waitShown<QWidget>(QStringLiteral("hourSheet")));
    settle();
    // Sorted by start: Anna (entered), Bruno (booked in a room with a reader, never seen), Carla (no reader).
    EXPECT_EQ(shownText(QStringLiteral("hourRowBadge-0")), "Entrato 10:04");
    // Bruno's room has a reader and no entry belongs to him, so the row can say that he did not
    // come in. Carla's room has none, and her completed booking is shown as done.
    EXPECT_EQ(shownText(QStringLiteral("hourRowBadge-1")), "Non entrato");
    EXPECT_EQ(shownText(QStringLiteral("hourRowBadge-2")), "OK");
    EXPECT_EQ(shownText(QStringLiteral("hourRowBadge-3")), "<none>") << "Anna's walk-in is her booking's row";
    // Hidden avatars are left out; the visible ones give their initial as accessible name. Three
    // of them, in the order of the rows, match the three people in the payload.
    QStringList initials;
    for (QWidget* a : window->findChildren<QWidget*>(QStringLiteral("initialAvatar")))
        if (a->isVisible()) initials << a->accessibleName();
    EXPECT_EQ(initials, (QStringList{"A", "B", "C"}));
    // Two entries were sent, but both are Anna's, so one person is counted.
    EXPECT_TRUE(shownText(QStringLiteral("hourSheetSubtitle")).endsWith(QStringLiteral(" · 1 entrato")));
    shot(QStringLiteral("facilities-hour-sheet-badges"));
}

TEST_F(OwnerFacilitiesTest, TheInsideSheetOffersRiprovaWhenItsLoadFails) {
    clock.jumpWallClock(13 * 3600 * 1000LL);  // Thursday 13:00: the lunch-break crowd in the weights room
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    OwnerFacilitiesScreen* screen = open();
    const QString inside = QStringLiteral("/api/owner/facilities/g1-fac-pesi/inside");
    // One failure only, so that the retry gets the demo's answer.
    backend.script("GET", inside, fake::Reply::detail(500, QStringLiteral("boom")), 1);
    testsupport::Pending<std::monostate> sheet;
    // The sheet is opened with just the id and the name, the two values given here; the people
    // inside come from a request of its own.
    testsupport::start(screen->_showInsideSheet(QJsonObject{{"id", "g1-fac-pesi"}, {"name", "Sala Pesi"}}), sheet);
    ASSERT_TRUE(waitShown<QLabel>(QStringLiteral("insideFailed")));
    EXPECT_EQ(shown<QLabel>(QStringLiteral("insideCount")), nullptr) << "no count after a failure";
    shot(QStringLiteral("facilities-inside-failed"));
    press(QStringLiteral("insideRetry"));
    ASSERT_TRUE(waitUntil([&] { return shown<QLabel>(QStringLiteral("insideCount")) != nullptr; }));
    // The failed read and the one after "Riprova": nothing was repeated in between without the
    // owner asking.
    EXPECT_EQ(count("GET", inside), 2);
    EXPECT_EQ(shown<QLabel>(QStringLiteral("insideFailed")), nullptr);
    EXPECT_NE(shown<QWidget>(QStringLiteral("insideGrip")), nullptr) << "the sheet's grab handle";
    EXPECT_NE(shown<QWidget>(QStringLiteral("insideList")), nullptr);
    // With a crowd in the room a zero would mean that the retry showed an empty list and not the
    // real answer.
    EXPECT_NE(shownText(QStringLiteral("insideCount")), QStringLiteral("0"));
    EXPECT_EQ(shownText(QStringLiteral("insideCount")), shownText(QStringLiteral("facilityCount-g1-fac-pesi")).section('/', 0, 0));
    shot(QStringLiteral("facilities-inside"));
}

}  // namespace

namespace {

TEST_F(OwnerFacilitiesTest, AnOlderCalendarLoadEndingLastIsNotShown) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    OwnerFacilitiesScreen* screen = open();
    OccupancyCalendarSection* cal = screen->calendar();
    // The held answer has two facilities, so the demo's calendar must have more of them for the
    // two to be told apart at the end.
    const int facilities = int(cal->payload().facilities().size());
    ASSERT_GT(facilities, 2);
    // The older answer (two facilities) is held back until the newer one is shown.
    backend.script("GET", kFacilitiesCalendar, fake::Reply::json(badgesPayload(core::currentDate())).heldBack(), 1);
    testsupport::Pending<std::monostate> older, newer;
    testsupport::start(cal->_fetch(true), older);
    // The first request must be at the backend before the second is started: the script holds one
    // answer, and it has to go to the older load.
    ASSERT_TRUE(waitUntil([&] { return backend.heldCount() == 1; }));
    testsupport::start(cal->_fetch(true), newer);
    // The newer load gets the demo's normal answer and ends while the older one is still waiting.
    ASSERT_TRUE(waitUntil([&] { return newer.done; }));
    backend.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return older.done; }));
    settle();
    // The old answer arrives last and still changes nothing: what counts is which load was started
    // last, not which one ended last.
    EXPECT_EQ(cal->payload().facilities().size(), facilities) << "the newest load stays shown";
    EXPECT_NE(cal->weekGrid(), nullptr);
}

}  // namespace
