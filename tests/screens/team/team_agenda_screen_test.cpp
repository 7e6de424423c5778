// The team agenda in the real program against the demo backend: reached
// from the owner's sidebar and the desk's quick action; the week in member
// colours, a chip narrowing it to one professional in kind colours, the
// month of 42 days and its day sheet; a meeting booked for a client on a
// free slot (the search, the body, the reload) and a second booking of the
// same slot refused and the slots reloaded; the slots and searches that
// answer late for an earlier choice; an empty slot's tap and its hour; the
// team without professionals or without bookable ones; the narrow layout.

#include "screens/team/team_agenda_screen.h"

#include "config/member_colors.h"
#include "core/wall_clock.h"
#include "platform/crash_reporting.h"
#include "widgets/calendar/agenda_common.h"
#include "providers/pro_calendar_providers.h"
#include "screens/console_fixture.h"
#include "screens/team/team_agenda_model.h"
#include "screens/team/team_meeting_sheet.h"
#include "services/pro_calendar_service.h"
#include "widgets/app_button.h"
#include "widgets/app_toast.h"
#include "widgets/calendar/agenda_blocks.h"
#include "widgets/calendar/month_calendar_grid.h"
#include "widgets/calendar/week_calendar_grid.h"
#include "support/window_driver.h"
#include "widgets/shell/sidebar_kit.h"
#include "widgets/tinted_box.h"

#include <QAccessible>
#include <QJsonArray>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace team_agenda_screen_test {

using fake::Reply;

// Drives the console through its widgets and checks both what is shown and what the demo backend
// received. The tests reach the agenda through openAgenda, then open the meeting sheet from a day,
// an empty slot, an event or the floating button. Many actions finish only after a reply, so a
// test waits with until or waitUntil before it reads the outcome. Replies scripted with heldBack
// stay pending until releaseHeld, which lets a test decide the order in which answers arrive.
// Requests are counted from a value noted beforehand wherever earlier ones may already have been
// sent.
const QString kGet = QStringLiteral("GET");
const QString kPost = QStringLiteral("POST");
const QString kCalendar = QStringLiteral("/api/team/calendar");
const QString kSlots = QStringLiteral("/api/team/calendar/slots");
const QString kClients = QStringLiteral("/api/team/calendar/clients");
const QString kBook = QStringLiteral("/api/team/calendar/book");

// Adds the agenda's own steps to the console fixture. The finders return null and the actions
// false when something is not on screen, so the ASSERT in the test body stops the test at the step
// that failed.
class TeamAgendaTest : public testsupport::ConsoleTest {
protected:
    // Accepts null so that the result of chip or shown can be passed straight in: a missing box
    // then fails the caller's assertion instead of crashing. Pending events are run before
    // returning, so their effects are in place for the next line.
    bool tapBox(TintedBox* box) {
        if (!box) return false;
        testsupport::clickThrough(app.get(), box);
        QCoreApplication::processEvents();
        return true;
    }
    // Chips and slots share one object name per group, so the label property tells them apart. The
    // same search serves the professionals' chips and the free hours in the meeting sheet.
    TintedBox* chip(const QString& objectName, const QString& label) {
        for (TintedBox* b : allShown<TintedBox>(objectName))
            if (b->property("label").toString() == label) return b;
        return nullptr;
    }
    SidebarNavItem* sidebarEntry(const QString& label) {
        for (SidebarNavItem* item : allShown<SidebarNavItem>())
            if (item->label() == label) return item;
        return nullptr;
    }
    // demo.owner's sidebar "Agenda team" (demo.staff: the desk's quick action), the week with its reply.
    TeamAgendaScreen* openAgenda(QSize size = QSize(1440, 900), const QString& user = QStringLiteral("demo.owner")) {
        startApp(size);
        // A fatal assertion inside startApp leaves only startApp, so the failure has to be looked
        // for here. Without this check the sign-in would go on against an app that did not start.
        if (HasFatalFailure()) return nullptr;
        const bool owner = user == QLatin1String("demo.owner");
        // The two accounts land on different pages after signing in, and the route expected here
        // has to match the account.
        if (!signInTo(user, owner ? QStringLiteral("/owner") : QStringLiteral("/staff/members"))) return nullptr;
        if (owner) {
            SidebarNavItem* entry = nullptr;
            // The sidebar entry may appear some time after the sign-in, so it is looked up again
            // at every attempt and kept once found.
            if (!until([&] { return (entry = sidebarEntry(QStringLiteral("Agenda team"))) != nullptr; })) return nullptr;
            entry->activate();
        } else if (!press(QStringLiteral("staffQuickAgenda"))) {
            return nullptr;
        }
        TeamAgendaScreen* screen = nullptr;
        // The screen can be on show before its calendar has arrived. Waiting for hasReply as well
        // lets the tests read the members and the grid straight away.
        until([&] { return (screen = shown<TeamAgendaScreen>(QStringLiteral("teamAgendaScreen"))) && screen->hasReply(); });
        return screen;
    }
    TeamMeetingSheet* sheet() { return shown<TeamMeetingSheet>(QStringLiteral("teamMeetingSheet")); }
    void advance(qint64 ms) { ASSERT_TRUE(testsupport::advanceQuietly(clock, ms, 100)); }
};

TEST_F(TeamAgendaTest, TheOwnerFiltersTheWeekReadsTheMonthAndBooksAMeeting) {
    TeamAgendaScreen* screen = openAgenda();
    ASSERT_TRUE(screen);
    const QDate today = core::currentDate();
    // dayOfWeek runs from 1 for Monday to 7 for Sunday. On a Monday nothing is added, and on a
    // Sunday 1 - 7 goes back six days, so the result is the Monday of the current week.
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    const fake::RecordedRequest first = backend.requests(kGet, kCalendar).last();
    EXPECT_EQ(first.queryValue("from"), monday.toString(Qt::ISODate));
    EXPECT_EQ(first.queryValue("to"), monday.addDays(6).toString(Qt::ISODate));
    ASSERT_EQ(screen->members().size(), 6);
    ASSERT_TRUE(screen->weekGrid());
    // Without a filter every professional keeps a colour of their own.
    QHash<QString, QColor> colours;
    // The expected colour is worked out from the user id kept in each event's data, so the check
    // does not depend on which events the demo has this week.
    for (const CalendarPlacedEvent& e : screen->weekGrid()->config().events) {
        const QString who = e.data.value("user_id").toString();
        EXPECT_EQ(e.color, memberColor(who)) << e.id.toStdString();
        colours.insert(who, e.color);
        if (e.data.value("kind") == QLatin1String("pt")) {
            EXPECT_TRUE(e.title.startsWith(team_agenda::shortName(e.data.value("user_name").toString()) + QStringLiteral(" · ")));
        }
    }
    // The hash has one entry for each professional with an event this week, not for each distinct
    // colour. It can therefore be smaller than the six members.
    EXPECT_GE(colours.size(), 5);
    ASSERT_TRUE(until([&] { return shown<AgendaLegend>(QStringLiteral("teamLegend")) != nullptr; }));
    keepShot(QStringLiteral("team-week-1440x900.png"));

    // One professional: only her events, in kind colours; back to "Tutti".
    ASSERT_TRUE(tapBox(chip(QStringLiteral("teamChip"), QStringLiteral("Matteo Conti"))));
    // The grid is part of the wait because the lines below use it without checking the pointer.
    ASSERT_TRUE(until([&] { return screen->filter() == QStringLiteral("g1-team-4") && screen->weekGrid(); }));
    // Needed before the loop: with no events the loop would pass without having checked anything.
    ASSERT_FALSE(screen->weekGrid()->config().events.isEmpty());
    for (const CalendarPlacedEvent& e : screen->weekGrid()->config().events) {
        EXPECT_EQ(e.data.value("user_id").toString(), QStringLiteral("g1-team-4"));
        EXPECT_EQ(e.color, agendaKindColor(e.data));
        EXPECT_EQ(e.title, e.data.value("title").toString());
    }
    keepShot(QStringLiteral("team-filtered-1440x900.png"));
    ASSERT_TRUE(tapBox(chip(QStringLiteral("teamChip"), QStringLiteral("Tutti"))));
    ASSERT_TRUE(until([&] { return !screen->filter(); }));

    // The month asks for 42 days from the Monday on or before the 1st.
    ASSERT_TRUE(tapBox(chip(QStringLiteral("teamChip"), QStringLiteral("Francesca Ferrari"))));
    // The view changes while a professional is still chosen, so the next request shows the new
    // period and the filter check below shows that the choice survived it.
    screen->setView(CalendarView::month);
    ASSERT_TRUE(until([&] { return screen->hasReply() && screen->monthGrid(); }));
    const QDate firstOfMonth(today.year(), today.month(), 1);
    // The same arithmetic as for the week, applied to the 1st. When the 1st is a Sunday the grid
    // starts six days earlier, and when it is a Monday it starts on the 1st itself. Adding 41
    // gives the last of 42 days.
    const QDate start = firstOfMonth.addDays(1 - firstOfMonth.dayOfWeek());
    EXPECT_EQ(backend.requests(kGet, kCalendar).last().queryValue("from"), start.toString(Qt::ISODate));
    EXPECT_EQ(backend.requests(kGet, kCalendar).last().queryValue("to"), start.addDays(41).toString(Qt::ISODate));
    EXPECT_EQ(screen->filter(), QStringLiteral("b5d8e1f3-6a2c-4b9d-8e47-2f1a6c3d5b03")) << "the filter lives across periods while she is listed";
    keepShot(QStringLiteral("team-month-1440x900.png"));

    // The day sheet of a weekday of hers: only her consultation, then "Prenota incontro in questo giorno".
    QDate weekday = today;
    while (weekday.dayOfWeek() == 7) weekday = weekday.addDays(1);
    // The call is started without waiting for its end, because the test has to act on the sheet
    // while it is open. The day is today, or the Monday after when today is a Sunday.
    platform::runDetached(screen->openDaySheet(weekday));
    ASSERT_TRUE(until([&] { return shown<AgendaEventRow>(QStringLiteral("teamDayRow")) != nullptr; }));
    for (AgendaEventRow* row : allShown<AgendaEventRow>(QStringLiteral("teamDayRow")))
        EXPECT_TRUE(row->secondaryText().startsWith(QStringLiteral("Francesca Ferrari"))) << row->secondaryText().toStdString();
    keepShot(QStringLiteral("team-day-1440x900.png"));
    ASSERT_TRUE(press(QStringLiteral("teamDayBook")));
    TeamMeetingSheet* s = nullptr;
    // The sheet appears before its slots are known, so both conditions are needed before slots or
    // preselected values are read.
    ASSERT_TRUE(until([&] { return (s = sheet()) != nullptr && !s->loadingSlots(); }));
    // The professional comes from the agenda's filter, the date from the day sheet, and the kind
    // from what she offers. The slot request checked below must carry the same three values.
    EXPECT_EQ(s->memberId(), QStringLiteral("b5d8e1f3-6a2c-4b9d-8e47-2f1a6c3d5b03"));
    EXPECT_EQ(s->kind(), QStringLiteral("nutrition"));
    EXPECT_EQ(s->date(), weekday);
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("meetKinds"))) << "one offer: no kind row";
    const fake::RecordedRequest slots = backend.requests(kGet, kSlots).last();
    EXPECT_EQ(slots.queryValue("member_id"), QStringLiteral("b5d8e1f3-6a2c-4b9d-8e47-2f1a6c3d5b03"));
    EXPECT_EQ(slots.queryValue("date"), weekday.toString(Qt::ISODate));
    EXPECT_EQ(slots.queryValue("kind"), QStringLiteral("nutrition"));
    // A screen reader (and the end-to-end walks) reach the client's search and the notes by their headings.
    const QList<QPair<QString, QString>> named{{QStringLiteral("meetSearch"), QStringLiteral("Cliente")},
                                               {QStringLiteral("meetNotes"), QStringLiteral("Note (facoltative)")}};
    for (const auto& [objectName, heading] : named) {
        // The interface is asked for by widget, and a widget that is not shown gives null here
        // too, so both failures stop at the next line with the object name.
        QAccessibleInterface* field = QAccessible::queryAccessibleInterface(shown<QWidget>(objectName));
        ASSERT_TRUE(field) << objectName.toStdString();
        EXPECT_EQ(field->text(QAccessible::Name), heading) << objectName.toStdString();
    }

    // Refusals before anything is sent.
    ASSERT_TRUE(press(QStringLiteral("meetBook")));
    EXPECT_EQ(toastText(), QStringLiteral("Scegli un cliente"));
    // The client: two letters, 300 ms, one request with "q".
    const int searches = backend.count(kGet, kClients);
    // The second letter comes 100 ms after the first and starts the wait again. At 399 ms from the
    // first letter nothing has been sent yet; one millisecond later, 300 ms after the second
    // letter, a single request leaves.
    s->searchField()->setText(QStringLiteral("a"));
    advance(100);
    s->searchField()->setText(QStringLiteral("an"));
    advance(299);
    EXPECT_EQ(backend.count(kGet, kClients), searches);
    advance(1);
    ASSERT_TRUE(until([&] { return !s->results().isEmpty() && !s->searching(); }));
    EXPECT_EQ(backend.count(kGet, kClients), searches + 1);
    EXPECT_EQ(backend.requests(kGet, kClients).last().queryValue("q"), QStringLiteral("an"));
    // Emptied: the unfiltered list, its first six.
    s->searchField()->setText(QString());
    advance(300);
    ASSERT_TRUE(until([&] { return backend.count(kGet, kClients) == searches + 2 && !s->searching(); }));
    // With an empty field the parameter is left out altogether rather than sent as an empty text.
    EXPECT_FALSE(backend.requests(kGet, kClients).last().queryValue("q").has_value());
    EXPECT_EQ(s->results().size(), 6);
    EXPECT_FALSE(shown<QLabel>(QStringLiteral("meetNoClient")));
    ASSERT_TRUE(tapBox(shown<TintedBox>(QStringLiteral("meetResult"))));
    ASSERT_TRUE(s->client().has_value());
    // A client is now chosen but no hour, so the second refusal appears. The client is checked
    // before the hour, as the earlier press with neither showed.
    ASSERT_TRUE(press(QStringLiteral("meetBook")));
    EXPECT_EQ(toastText(), QStringLiteral("Scegli un orario libero"));
    ASSERT_FALSE(s->slotTimes().isEmpty());
    // The day's last free start: nothing follows it, so the longer meeting fits too.
    const QString slot = s->slotTimes().last();
    ASSERT_TRUE(tapBox(chip(QStringLiteral("meetSlot"), slot)));
    EXPECT_EQ(s->startTime(), slot);
    s->chooseDuration(90);
    EXPECT_EQ(s->startTime(), slot) << "the duration keeps the slot and reloads nothing";
    shown<QPlainTextEdit>(QStringLiteral("meetNotes"))->setPlainText(QStringLiteral("  Prima visita  "));
    keepShot(QStringLiteral("team-booking-1440x900.png"));
    // Noted before the booking, because the agenda has already loaded several periods. Only a
    // count above this one shows that the booking caused a reload.
    const int loads = backend.count(kGet, kCalendar);
    // Copied while the sheet is still open, since s must not be used once the booking has closed
    // it. The copy serves the body check here and the second booking below.
    const QJsonObject client = *s->client();
    ASSERT_TRUE(press(QStringLiteral("meetBook")));
    ASSERT_TRUE(until([&] { return sheet() == nullptr; }));
    // The body joins what was chosen in different places: professional and day from the agenda,
    // client, hour and length from the sheet. The spaces around the notes are gone.
    const QJsonObject body = backend.requests(kPost, kBook).last().jsonObject();
    EXPECT_EQ(body, (QJsonObject{{"member_id", "b5d8e1f3-6a2c-4b9d-8e47-2f1a6c3d5b03"}, {"kind", "nutrition"}, {"client_id", client.value("id")},
                                 {"date", weekday.toString(Qt::ISODate)}, {"start_time", slot}, {"duration", 90}, {"notes", "Prima visita"}}));
    ASSERT_TRUE(until([&] { return toastText() == QStringLiteral("Incontro prenotato"); }));
    ASSERT_TRUE(until([&] { return backend.count(kGet, kCalendar) > loads && screen->hasReply(); }));

    // The same slot again, taken meanwhile: refused, the slots reloaded, the choice dropped.
    platform::runDetached(screen->openBooking(weekday, QStringLiteral("b5d8e1f3-6a2c-4b9d-8e47-2f1a6c3d5b03"), std::nullopt));
    ASSERT_TRUE(until([&] { return (s = sheet()) != nullptr && !s->loadingSlots(); }));
    EXPECT_FALSE(s->slotTimes().contains(slot)) << "the booked slot is no longer free";
    // value(0) gives an empty text when the list is empty, so a day with no free slot fails the
    // assertion below instead of reading past the end.
    const QString next = s->slotTimes().value(0);
    ASSERT_FALSE(next.isEmpty());
    s->chooseClient(client);
    s->chooseStart(next);
    // The competing booking goes straight to the service, behind the sheet's back. The sheet
    // therefore keeps offering a slot that the backend no longer has.
    std::shared_ptr<ProCalendarService> service = session->container().read(proCalendarServiceProvider);
    // Reuses the first booking's body with another start and a length of 60, so the competing
    // booking takes the very hour chosen in the sheet.
    QJsonObject taken = body;
    taken.insert("start_time", next);
    taken.insert("duration", 60);
    testsupport::Pending<QJsonObject> other;
    testsupport::start(service->bookForClient(taken), other);
    // The competing booking must be finished before the button is pressed, or either of the two
    // could win.
    ASSERT_TRUE(until([&] { return other.done; }));
    const int slotLoads = backend.count(kGet, kSlots);
    ASSERT_TRUE(press(QStringLiteral("meetBook")));
    ASSERT_TRUE(until([&] { return toastText() == QString::fromUtf8("Orario non più disponibile: scegline un altro"); }));
    // The three requests are the first booking, the one made through the service and the refused
    // one.
    EXPECT_EQ(backend.count(kPost, kBook), 3);
    ASSERT_TRUE(until([&] { return backend.count(kGet, kSlots) == slotLoads + 1 && !s->loadingSlots(); }));
    // The refused hour must not stay chosen, or a second press would send it again. The sheet
    // itself stays open and is no longer submitting, so another hour can be picked.
    EXPECT_FALSE(s->startTime().has_value());
    EXPECT_FALSE(s->slotTimes().contains(next));
    EXPECT_FALSE(s->submitting());
    ASSERT_TRUE(press(QStringLiteral("meetClose")));
    ASSERT_TRUE(until([&] { return sheet() == nullptr; }));
}

TEST_F(TeamAgendaTest, LateSlotsAndSearchesForAnEarlierChoiceAreNeverApplied) {
    TeamAgendaScreen* screen = openAgenda();
    ASSERT_TRUE(screen && screen->weekGrid());
    // An empty slot's tap at 10:40 on a weekday: the sheet on that day at 10:00 when free.
    QDate day = screen->period().from;
    // The grid's handler is called directly with a day and the minutes from midnight, 640 for
    // 10:40, so the test does not depend on pixel positions.
    screen->weekGrid()->config().onEmptyTap(day, 10 * 60 + 40);
    TeamMeetingSheet* s = nullptr;
    ASSERT_TRUE(until([&] { return (s = sheet()) != nullptr && !s->loadingSlots(); }));
    EXPECT_EQ(s->date(), day);
    EXPECT_EQ(s->memberId(), QStringLiteral("7a2e9c4b-1d3f-4e8a-b612-0c9d4e7f2a02")) << "no filter: the first bookable";
    // Whether 10:00 is free depends on the demo data for that day, so both outcomes are accepted:
    // the hour is chosen exactly when it is among the free ones.
    EXPECT_EQ(s->startTime().has_value(), s->slotTimes().contains(QStringLiteral("10:00")));
    if (s->startTime()) { EXPECT_EQ(*s->startTime(), QStringLiteral("10:00")); }

    // The first professional's slots answer after the second's: dropped.
    backend.script(kGet, kSlots, Reply::json(QJsonObject{{"slots", QJsonArray{QJsonObject{{"start_time", "06:15"}}}}}).heldBack(), 1);
    s->chooseMember(QStringLiteral("g1-team-1"));
    // The scripted reply serves one request. Waiting until it is held makes sure that the first
    // professional's request took it; otherwise the second one's could receive it and the order
    // would be lost.
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.heldCount() == 1; }));
    s->chooseMember(QStringLiteral("g1-team-4"));
    EXPECT_EQ(s->kind(), QStringLiteral("pt")) << "the kind stays when offered";
    ASSERT_TRUE(until([&] { return shown<QWidget>(QStringLiteral("meetKinds")) != nullptr; })) << "two offers: the kind row";
    ASSERT_TRUE(until([&] { return !s->loadingSlots(); }));
    // Released only after the second professional's slots have arrived, so the older answer really
    // comes last. Its 06:15 start marks it and must not show up in the list.
    backend.releaseHeld();
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.heldCount() == 0; }));
    // Lets the late answer be delivered before the check, which would otherwise pass simply by
    // running too early.
    QCoreApplication::processEvents();
    EXPECT_FALSE(s->slotTimes().contains(QStringLiteral("06:15")));
    EXPECT_EQ(backend.requests(kGet, kSlots).last().queryValue("member_id"), QStringLiteral("g1-team-4"));
    s->chooseKind(QStringLiteral("nutrition"));
    ASSERT_TRUE(until([&] { return !s->loadingSlots(); }));
    EXPECT_EQ(backend.requests(kGet, kSlots).last().queryValue("kind"), QStringLiteral("nutrition"));
    // The professional without hours.
    s->chooseMember(QStringLiteral("g1-team-2"));
    ASSERT_TRUE(until([&] { return !s->loadingSlots(); }));
    EXPECT_FALSE(s->hasAvailability());
    // The kind was nutrition until this choice, so the sheet has moved to one that this
    // professional offers.
    EXPECT_EQ(s->kind(), QStringLiteral("pt"));

    // An earlier search answering after a later one is dropped.
    backend.script(kGet, kClients, Reply::json(QJsonArray{QJsonObject{{"id", "old"}, {"name", "Risposta vecchia"}}}).heldBack(), 1);
    s->searchField()->setText(QStringLiteral("Pe"));
    advance(300);
    // The same order as for the slots: the first search has to be held before the second is typed,
    // so that the second gets the demo backend's own answer.
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.heldCount() == 1; }));
    s->searchField()->setText(QStringLiteral("Pellegrino"));
    advance(300);
    ASSERT_TRUE(until([&] { return !s->searching() && !s->results().isEmpty(); }));
    backend.releaseHeld();
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.heldCount() == 0; }));
    QCoreApplication::processEvents();
    ASSERT_EQ(s->results().size(), 1);
    EXPECT_EQ(s->results().first().value("name").toString(), QStringLiteral("Chiara Pellegrino"));
    ASSERT_TRUE(press(QStringLiteral("meetClose")));
    ASSERT_TRUE(until([&] { return sheet() == nullptr; }));
    EXPECT_EQ(backend.count(kPost, kBook), 0) << "closing books nothing";

    // A filter on someone no longer listed falls back to "Tutti".
    screen->setFilter(QStringLiteral("tm-99"));
    // No one in the team has this id, so the screen removes the filter by itself, without another
    // action from the test.
    ASSERT_TRUE(until([&] { return !screen->filter(); }));
    // Busy blocks open nothing; a lesson opens its details.
    for (const CalendarPlacedEvent& e : screen->weekGrid()->config().events)
        if (team_agenda::isBusy(e.data)) {
            // The tap handler is called directly, and one busy block is enough to show the rule.
            screen->weekGrid()->config().eventView.onTap(e);
            break;
        }
    // Something that must not appear cannot be waited for, so pending events are run first to give
    // a details view the chance to open.
    QCoreApplication::processEvents();
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("teamDetails")));
    for (const CalendarPlacedEvent& e : screen->weekGrid()->config().events)
        if (e.data.value("kind") == QLatin1String("lesson")) {
            screen->weekGrid()->config().eventView.onTap(e);
            break;
        }
    ASSERT_TRUE(until([&] { return shown<QWidget>(QStringLiteral("teamDetails")) != nullptr; }));
    EXPECT_EQ(labelText(QStringLiteral("teamDetailsKind")), QStringLiteral("Corso"));
    EXPECT_EQ(labelText(QStringLiteral("teamDetailsPro")), QStringLiteral("Marco Bianchi"));
    ASSERT_TRUE(press(QStringLiteral("teamDetailsBook")));
    ASSERT_TRUE(until([&] { return sheet() != nullptr; }));
    // The preselection starts from the lesson's professional, and an event's details therefore
    // lead to the sheet even when that professional cannot be booked.
    EXPECT_EQ(sheet()->memberId(), QStringLiteral("7a2e9c4b-1d3f-4e8a-b612-0c9d4e7f2a02")) << "Elena takes no bookings: the first bookable";
    ASSERT_TRUE(press(QStringLiteral("meetClose")));
}

TEST_F(TeamAgendaTest, TheDeskQuickActionTheNarrowPageAndTeamsWithoutBookableProfessionals) {
    // A team without professionals, then one whose professionals take no bookings.
    backend.script(kGet, kCalendar, Reply::json(QJsonObject{{"members", QJsonArray()}, {"events", QJsonArray()}}), 1);
    // The empty team has to be scripted before this call, because opening the agenda sends the
    // calendar request that uses it up. The desk account also takes the quick action path of
    // openAgenda.
    TeamAgendaScreen* screen = openAgenda(QSize(1000, 700), QStringLiteral("demo.staff"));
    ASSERT_TRUE(screen);
    EXPECT_TRUE(until([&] { return shown<QLabel>(QStringLiteral("teamEmpty")) != nullptr; }));
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("teamFloatingBook")));
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("teamChips")));
    // This team has one member with an empty offers list. That is enough for the floating button
    // to come back, although nobody can be booked, which separates the two conditions.
    backend.script(kGet, kCalendar,
                   Reply::json(QJsonObject{{"members", QJsonArray{QJsonObject{{"id", "g1-team-3"}, {"name", "Elena Greco"}, {"offers", QJsonArray()}}}},
                                           {"events", QJsonArray()}}),
                   1);
    screen->refetch();
    ASSERT_TRUE(until([&] { return shown<QWidget>(QStringLiteral("teamFloatingBook")) != nullptr; }));
    ASSERT_TRUE(press(QStringLiteral("teamFloatingBook")));
    // The button stays on show and explains itself with a toast when pressed; the meeting sheet
    // does not open.
    ASSERT_TRUE(until([&] { return toastText() == QStringLiteral("Nessun professionista prenotabile nel team."); }));
    EXPECT_FALSE(sheet());
    // Both scripted replies are used up by now, so this request reaches the demo data and its six
    // members.
    screen->refetch();
    ASSERT_TRUE(until([&] { return screen->members().size() == 6; }));
    keepShot(QStringLiteral("team-week-1000x700.png"));
}

}  // namespace team_agenda_screen_test
