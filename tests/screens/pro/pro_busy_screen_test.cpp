// The busy blocks page reached from the nutritionist's agenda in the real
// program against the demo backend: the rules of slots, moves and the editor;
// a weekly block written from a tapped slot and dragged with the mouse (the
// "Sposta" question, the scoped path); a consultation that cannot be dragged;
// one change at a time with a late editor answer run after it; a block
// without a series id; and the calendar feed: copied, fetched and read as
// iCalendar, rotated (the old address refused), a reply without a token.

#include "screens/pro/busy_block_editor.h"
#include "screens/pro/calendar_feed_sheet.h"
#include "screens/pro/pro_busy_screen.h"
#include "screens/nutritionist/nutritionist_home_screen.h"
#include "screens/nutritionist/nutritionist_schedule_screen.h"

#include "core/wall_clock.h"
#include "screens/console_fixture.h"
#include "support/ics_reader.h"
#include "widgets/app_button.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/calendar/agenda_common.h"
#include "widgets/calendar/week_calendar_grid.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScrollArea>
#include <QScrollBar>

namespace pro_busy_screen_test {

// Checks the rules behind the busy page as plain functions first, then drives the real screen in
// three flows. A change starts as a grid gesture or an editor result, passes through the screen's
// apply step, becomes a request the fake backend records, and returns as events in the reloaded
// week grid; the tests look at both ends. Recorded requests are cleared before a step whose
// traffic is examined, so counts and bodies belong to that step alone. This path takes the POST
// that creates a block, and with "/" and a rule id added it addresses an existing one.
const QString kBusy = QStringLiteral("/api/pro/busy");

// Needs no window or backend: each table row is an input with the exact value the rule must
// return.
TEST(BusyRules, SlotsMovesEditorAndTokens) {
    struct Tap {
        int minute;
        const char* start;
        const char* end;
    } taps[] = {{9 * 60 + 7, "09:00", "10:00"}, {23 * 60 + 59, "23:00", "24:00"}, {0, "00:00", "01:00"}};
    // The tapped minute is rounded down to its full hour and the slot lasts one hour: 547 (09:07)
    // gives 09:00 to 10:00. Minute 1439 gives 23:00 to 24:00, so the end of the day is written
    // "24:00" and does not wrap to "00:00".
    for (const Tap& t : taps) EXPECT_EQ(busy_rules::slotFor(t.minute), std::make_pair(QString::fromLatin1(t.start), QString::fromLatin1(t.end)));
    // Takes the day, the start minute and the length: 1380 + 60 = 1440, again written as "24:00"
    // on the same date.
    EXPECT_EQ(busy_rules::moveBody(QDate(2026, 3, 4), 23 * 60, 60),
              (QJsonObject{{"date", "2026-03-04"}, {"start_time", "23:00"}, {"end_time", "24:00"}}));
    EXPECT_EQ(busy_rules::moveBody(QDate(2026, 3, 4), 10 * 60, 15).value("end_time"), QStringLiteral("10:15"));
    struct Rule {
        QJsonValue id;
        std::optional<QString> text;
    } rules[] = {{QJsonValue(QJsonValue::Undefined), std::nullopt}, {QJsonValue::Null, std::nullopt}, {"", std::nullopt}, {7, "7"}, {"r-1", "r-1"}};
    // An absent key, a null and an empty text all mean there is no series id, while the number 7
    // is accepted and becomes the text "7".
    for (const Rule& r : rules) {
        QJsonObject e{{"kind", "busy"}};
        if (!r.id.isUndefined()) e.insert("rule_id", r.id);
        EXPECT_EQ(busy_rules::ruleIdOf(e), r.text);
    }
    // Grid hours: 7 to 21 without events, widened by early and late ones.
    const auto at = [](int start, int end) { CalendarPlacedEvent e; e.startMinute = start; e.endMinute = end; return e; };
    struct Hours {
        QList<CalendarPlacedEvent> events;
        int first, last;
    } hours[] = {{{}, 7, 21}, {{at(7 * 60 + 30, 8 * 60 + 15)}, 7, 21}, {{at(20 * 60 + 40, 21 * 60 + 10)}, 7, 22},
                 {{at(5 * 60, 5 * 60 + 15)}, 5, 21}, {{at(23 * 60 + 50, 1440)}, 7, 24}};
    // The first hour is rounded down and the last one up, and the range never gets narrower than 7
    // to 21. An end at 21:10 needs the row up to 22, a start at 05:00 opens the grid at 5, and an
    // end at minute 1440 gives 24.
    for (const Hours& h : hours) EXPECT_EQ(busy_rules::hourRange(h.events), std::make_pair(h.first, h.last));

    // The editor: 15 minutes is enough, 14 is not; an edit sends "date" only when moved.
    busy_editor::State s;
    s.date = QDate(2026, 3, 3);
    s.start = QStringLiteral("09:00");
    s.end = QStringLiteral("09:15");
    EXPECT_EQ(busy_editor::refusal(s), std::nullopt);
    s.end = QStringLiteral("09:14");
    EXPECT_EQ(busy_editor::refusal(s), QStringLiteral("L'impegno deve durare almeno 15 minuti"));
    // The length is still shown when it is too short to be accepted; only an end before the start
    // replaces it with a message.
    EXPECT_EQ(busy_editor::durationLine(s), QStringLiteral("Durata 14 min"));
    s.end = QStringLiteral("08:30");
    EXPECT_EQ(busy_editor::durationLine(s), QStringLiteral("La fine deve essere dopo l'inizio"));
    // 1410 + 60 would be 1470, past midnight, so the end stops at 1440.
    EXPECT_EQ(busy_editor::endAfterStart(23 * 60 + 30, 60), QStringLiteral("24:00"));
    // A negative length, left by an end before the start, counts as one hour: 10:00 gives 11:00.
    EXPECT_EQ(busy_editor::endAfterStart(10 * 60, -30), QStringLiteral("11:00"));
    s.end = QStringLiteral("10:00");
    s.title = QStringLiteral("  Dentista ");
    s.weekly = true;
    struct Repeat {
        const char* choice;
        QJsonObject keys;
    } repeats[] = {{"182", {{"repeat_days", 182}}}, {"forever", {{"repeat_forever", true}}}, {"date", {{"repeat_until", "2026-04-30"}}}};
    // Each choice adds exactly one key of its own. The until date is set in all three rounds but
    // may only reach the payload for "date"; comparing whole objects catches a key too many as
    // well as one missing. The title must also arrive without its outer spaces.
    for (const Repeat& r : repeats) {
        s.repeat = QString::fromLatin1(r.choice);
        s.until = QDate(2026, 4, 30);
        QJsonObject expected{{"title", "Dentista"}, {"description", ""}, {"is_private", false}, {"start_time", "09:00"},
                             {"end_time", "10:00"}, {"date", "2026-03-03"}, {"repeat", "weekly"}};
        for (auto it = r.keys.begin(); it != r.keys.end(); ++it) expected.insert(it.key(), it.value());
        EXPECT_EQ(busy_editor::payload(s), expected) << r.choice;
    }
    s.until.reset();
    s.repeat = QStringLiteral("date");
    EXPECT_EQ(busy_editor::refusal(s), QStringLiteral("Scegli fino a quando ripetere l'impegno"));
    // The weekday comes from the date, 3 March 2026 being a Tuesday. The line is written even
    // while the state is refused for lacking an end date.
    EXPECT_EQ(busy_editor::repeatLine(s), QString::fromUtf8("Ogni Martedì dalle 09:00 alle 10:00"));
    busy_editor::State edit;
    // The existing block turns the state into an edit, and its date is what the payload compares
    // with to decide whether the block has moved.
    edit.existing = QJsonObject{{"date", "2026-03-03"}, {"is_recurring", true}};
    edit.date = QDate(2026, 3, 3);
    edit.weekly = true;
    EXPECT_FALSE(busy_editor::payload(edit).contains("date")) << "not moved";
    EXPECT_FALSE(busy_editor::payload(edit).contains("repeat")) << "an edit never carries repetition keys";
    edit.date = QDate(2026, 3, 5);
    EXPECT_EQ(busy_editor::payload(edit).value("date"), QStringLiteral("2026-03-05"));

    // Feed tokens go into an address: only plain ones are used.
    struct Token {
        QJsonObject reply;
        std::optional<QString> token;
    } tokens[] = {{{{"token", "feedA1_b-2"}}, "feedA1_b-2"}, {{}, std::nullopt}, {{{"token", ""}}, std::nullopt},
                  {{{"token", "../../admin"}}, std::nullopt}, {{{"token", 42}}, std::nullopt},
                  {{{"token", QString(129, QLatin1Char('a'))}}, std::nullopt}};
    // Stricter than the rule ids: the number 42 is refused here, not turned into text. Dots and
    // slashes are refused because they would change the path, and 129 plain letters because of
    // their length alone.
    for (const Token& t : tokens) EXPECT_EQ(calendar_feed::tokenOf(t.reply), t.token);
}

// Opens the busy page as demo.nutri and offers the gestures and lookups the three flows share.
// Grid helpers work in minutes from midnight, so 480 is 08:00.
class ProBusyTest : public testsupport::ConsoleTest {
protected:
    void TearDown() override {
        // The opener set by the feed test captures that test's local variables by reference. They
        // are gone once its body has returned, so the process-wide hook must not keep it.
        setCalendarUriOpener({});
        ConsoleTest::TearDown();
    }
    // demo.nutri's agenda, then "Impegni".
    ProBusyScreen* openBusy(QSize size = QSize(1440, 900)) {
        startApp(size);
        // A fatal check inside startApp returns only from startApp, so the failure has to be asked
        // for here before going on.
        if (HasFatalFailure()) return nullptr;
        if (!signInTo(QStringLiteral("demo.nutri"), QStringLiteral("/nutritionist"))) return nullptr;
        auto* home = shown<NutritionistHomeScreen>(QStringLiteral("nutritionistHomeScreen"));
        if (!home) return nullptr;
        // Section 1 is the agenda, which holds the button pressed next.
        home->goTo(1);
        if (!press(QStringLiteral("scheduleBusy"))) return nullptr;
        ProBusyScreen* screen = nullptr;
        // The screen and its grid exist before the week has loaded; the tests read the events at
        // once, so this also waits for the first of them.
        until([&] { return (screen = shown<ProBusyScreen>(QStringLiteral("proBusyScreen"))) && screen->weekGrid() &&
                           !screen->weekGrid()->config().events.isEmpty(); });
        return screen;
    }
    // Returns a copy, which stays usable after a reload has replaced the grid's events. No grid
    // and no match both give an empty result.
    std::optional<CalendarPlacedEvent> placed(ProBusyScreen* screen, const std::function<bool(const CalendarPlacedEvent&)>& which) {
        if (!screen->weekGrid()) return std::nullopt;
        for (const CalendarPlacedEvent& e : screen->weekGrid()->config().events)
            if (which(e)) return e;
        return std::nullopt;
    }
    // A free hour of the shown week (no entry overlaps it): its day and start.
    std::pair<QDate, int> freeHour(ProBusyScreen* screen) {
        const WeekGridConfig& c = screen->weekGrid()->config();
        // Days are tried in order, leaving out the first and last shown hour. With a grid from 7
        // to 21 the candidates are 8 to 19, so a one-hour block can still move a quarter later and
        // remain inside: 19:15 to 20:15.
        for (int d = 0; d < 7; ++d)
            for (int h = c.startHour + 1; h < c.endHour - 1; ++h) {
                const QDate day = c.weekStart.addDays(d);
                const bool taken = std::any_of(c.events.begin(), c.events.end(), [&](const CalendarPlacedEvent& e) {
                    // Touching ends do not overlap: an entry from 09:00 to 10:00 leaves hour 10
                    // free, while one from 09:50 to 10:05 takes both 9 and 10.
                    return e.date == day && e.startMinute < (h + 1) * 60 && e.endMinute > h * 60;
                });
                if (!taken) return {day, h * 60};
            }
        // No free hour in the week: an invalid date, which a caller can test with isValid().
        return {QDate(), -1};
    }
    void bringIntoView(WeekCalendarGrid* grid, int minute) {
        // Turns minutes into pixels from the grid's first hour and keeps 80 pixels above the
        // target. With a grid that starts at 7, minute 600 lies three hour-heights down. Events
        // are processed so that positions asked for next match the new offset.
        grid->setVerticalOffset((minute - grid->config().startHour * 60) * grid->config().hourHeight / 60.0 - 80);
        QCoreApplication::processEvents();
    }
    void drag(WeekCalendarGrid* grid, const CalendarPlacedEvent& e, const QDate& day, int minute) {
        // Scrolls to the earlier of the two ends, since coordinates for the press and the release
        // are both taken at this one offset.
        bringIntoView(grid, std::min(e.startMinute, minute));
        const std::optional<QRectF> box = grid->pillRect(e.id);
        ASSERT_TRUE(box) << e.id.toStdString();
        // Grabs six pixels below the top edge, and the release point is shifted by the same six.
        // The two cancel out, so it is the top of the block that lands on the wanted minute.
        const QPoint grab(int(box->center().x()), int(box->top() + 6));
        const QPointF target = grid->pointFor(day, minute);
        const QPoint to(int(target.x()), int(target.y() + 6));
        QTest::mousePress(grid, Qt::LeftButton, Qt::NoModifier, grab);
        // A short move comes before the long one, so the grid sees the gesture begin near the
        // block and not as a single jump.
        QTest::mouseMove(grid, grab + QPoint(0, 3));
        QTest::mouseMove(grid, to);
        QTest::mouseRelease(grid, Qt::LeftButton, Qt::NoModifier, to);
        QCoreApplication::processEvents();
    }
    // Reads the address with a network manager of its own, which has nothing of the app's session.
    // An empty result means only that no reply finished in time; an error such as 404 still
    // returns its body, with the code in status.
    std::optional<QByteArray> fetch(const QString& address, int* status) {
        QNetworkAccessManager net;
        QNetworkReply* reply = net.get(QNetworkRequest(QUrl(address)));
        if (!testsupport::waitUntil([&] { return reply->isFinished(); })) return std::nullopt;
        *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray body = reply->readAll();
        reply->deleteLater();
        return body;
    }
};

// Follows one block from the tapped slot to the saved series and on to a single moved occurrence,
// checking each request against what the grid then shows.
TEST_F(ProBusyTest, AWeeklyBlockIsWrittenFromASlotAndDragged) {
    ProBusyScreen* screen = openBusy();
    ASSERT_TRUE(screen);
    EXPECT_TRUE(until([&] { return shown<QWidget>(QStringLiteral("busyLegend")) != nullptr; }));
    // The week shows the demo's blocks beside the consultations.
    EXPECT_TRUE(placed(screen, [](const CalendarPlacedEvent& e) { return e.data.value("kind") == "busy"; }));
    EXPECT_TRUE(placed(screen, [](const CalendarPlacedEvent& e) { return e.data.value("kind") == "nutrition"; }));
    keepShot(QStringLiteral("nutritionist-busy-1440x900.png"));

    // A tap seven minutes into a free hour: the editor from that full hour to the next.
    WeekCalendarGrid* grid = screen->weekGrid();
    // Despite its name, monday is the first day with a free hour, whichever weekday that is. The
    // hour is in minutes: 480 for 08:00.
    const auto [monday, hour] = freeHour(screen);
    ASSERT_TRUE(monday.isValid());
    bringIntoView(grid, hour);
    const QPointF slot = grid->pointFor(monday, hour + 7);
    QTest::mouseClick(grid, Qt::LeftButton, {}, slot.toPoint() + QPoint(0, 2));
    BusyBlockEditor* editor = nullptr;
    ASSERT_TRUE(until([&] { return (editor = shown<BusyBlockEditor>(QStringLiteral("busyBlockEditor"))) != nullptr; }));
    // The seven minutes must be gone: a tap at 487 opens the editor on 08:00 to 09:00.
    EXPECT_EQ(editor->state().date, monday);
    EXPECT_EQ(editor->state().start, agendaHhmm(hour));
    EXPECT_EQ(editor->state().end, agendaHhmm(hour + 60));
    editor->titleField()->setText(QStringLiteral("corsa al parco"));
    EXPECT_EQ(editor->titleField()->text(), QStringLiteral("Corsa al parco")) << "sentences begin with a capital";
    auto* weekly = shown<AppSwitch>(QStringLiteral("busyWeekly"));
    ASSERT_TRUE(weekly);
    weekly->toggle();
    // The repeat choices appear only after the switch is on, so the button is waited for before it
    // is pressed.
    ASSERT_TRUE(until([&] { return editor->state().weekly && shown<AppActionButton>(QStringLiteral("busyRepeat_182")); }));
    ASSERT_TRUE(press(QStringLiteral("busyRepeat_182")));
    keepShot(QStringLiteral("nutritionist-busy-editor-1440x900.png"));
    backend.clearRequests();
    ASSERT_TRUE(press(QStringLiteral("busySave")));
    ASSERT_TRUE(until([&] { return toastText() == QStringLiteral("Impegno salvato"); })) << toastText().toStdString();
    const QList<fake::RecordedRequest> created = backend.requests(QStringLiteral("POST"), kBusy);
    ASSERT_EQ(created.size(), 1);
    // The whole body is compared, so an extra key fails too. The chosen 182 must travel as a
    // number under repeat_days, without the keys of the other two choices.
    EXPECT_EQ(created.first().jsonObject(), (QJsonObject{{"title", "Corsa al parco"}, {"description", ""}, {"is_private", false},
                                                        {"start_time", agendaHhmm(hour)}, {"end_time", agendaHhmm(hour + 60)},
                                                        {"date", wireDate(monday)}, {"repeat", "weekly"}, {"repeat_days", 182}}));

    // The agenda reloads with it; dragged a day on, at a quarter past the hour, it asks "Sposta".
    const QDate target = monday.addDays(monday.dayOfWeek() == 7 ? -1 : 1);
    std::optional<CalendarPlacedEvent> block;
    // The new block is known by its title, as its id comes from the backend. The copy keeps the
    // old day and rule id for the checks after the move.
    ASSERT_TRUE(until([&] {
        return (block = placed(screen, [](const CalendarPlacedEvent& e) { return e.title == QStringLiteral("Corsa al parco"); })).has_value();
    }));
    EXPECT_TRUE(block->data.value("is_recurring").toBool());
    auto* page = shown<QScrollArea>(QStringLiteral("busyScroll"));
    ASSERT_TRUE(page);
    // Read before the drag, to be compared once the reload has rebuilt the page.
    const int scrolledTo = page->verticalScrollBar()->value();
    backend.clearRequests();
    // The target is the next day, or the day before when the block is on a Sunday, because the
    // grid shows a single week and a Sunday has no next column.
    drag(screen->weekGrid(), *block, target, hour + 15);
    ASSERT_TRUE(press(QStringLiteral("busyScope_this")));
    ASSERT_TRUE(until([&] { return toastText() == QStringLiteral("Impegno spostato"); })) << toastText().toStdString();
    const QList<fake::RecordedRequest> moved = backend.requests();
    // Reloads mix GETs into the list, so the change is picked out by its method.
    const auto put = std::find_if(moved.begin(), moved.end(), [](const fake::RecordedRequest& r) { return r.method == QLatin1String("PUT"); });
    ASSERT_NE(put, moved.end());
    // Two dates are sent: the query names the occurrence being moved by its old day, the body
    // gives the new one. If both were the target, the backend could not tell which week's
    // occurrence is meant.
    EXPECT_EQ(QString::fromUtf8(put->target), kBusy + QLatin1Char('/') + block->data.value("rule_id").toString() + QStringLiteral("?scope=this&date=") +
                               wireDate(monday));
    // The length survives the move: with hour 480, 08:00 to 09:00 becomes 08:15 to 09:15.
    EXPECT_EQ(put->jsonObject(), (QJsonObject{{"date", wireDate(target)}, {"start_time", agendaHhmm(hour + 15)}, {"end_time", agendaHhmm(hour + 75)}}));
    // Waits for the grid itself to show the new place, as the toast does not tell whether the
    // reload has finished.
    ASSERT_TRUE(until([&] {
        return placed(screen, [&](const CalendarPlacedEvent& e) {
                   return e.title == QStringLiteral("Corsa al parco") && e.date == target && e.startMinute == hour + 15;
               }).has_value();
    }));
    // Rebuilt by the reload, the page stays where the drag left it.
    QCoreApplication::processEvents();
    EXPECT_EQ(page->verticalScrollBar()->value(), scrolledTo);

    // A consultation does not move: the toast, nothing sent.
    const std::optional<CalendarPlacedEvent> consult = placed(screen, [](const CalendarPlacedEvent& e) { return e.data.value("kind") == "nutrition"; });
    ASSERT_TRUE(consult);
    backend.clearRequests();
    // Stays on the same day and goes an hour later, but not past 20:00, to keep the drop inside
    // the grid.
    drag(screen->weekGrid(), *consult, consult->date, std::min(consult->startMinute + 60, 20 * 60));
    ASSERT_TRUE(until([&] { return toastText() == QStringLiteral("Puoi spostare solo i tuoi impegni."); })) << toastText().toStdString();
    // Gives a request sent late the time to arrive; without this pause the check that nothing was
    // written would prove little.
    EXPECT_TRUE(testsupport::advanceQuietly(clock, 200, 10));
    for (const fake::RecordedRequest& r : backend.requests()) EXPECT_EQ(r.method, QStringLiteral("GET")) << r.path.toStdString();

    // Compact: the floating "Impegno" button instead of "+ Impegno".
    app->resize(1000, 760);
    ASSERT_TRUE(until([&] { return !screen->isWide() && shown<AppActionButton>(QStringLiteral("busyFloatingNew")); }));
    EXPECT_FALSE(shown<AppActionButton>(QStringLiteral("busyNew")));
    // The toast and the scroll positions left by the steps above would otherwise show in the
    // picture.
    if (QWidget* t = currentAppToast()) t->hide();
    for (QScrollArea* area : screen->findChildren<QScrollArea*>()) area->verticalScrollBar()->setValue(0);
    screen->weekGrid()->setVerticalOffset(0);
    keepShot(QStringLiteral("nutritionist-busy-1000x760.png"));
}

// Uses apply directly with ready-made editor results, so the order of requests can be controlled
// without going through the editor.
TEST_F(ProBusyTest, OneChangeAtATimeAndABlockWithoutSeries) {
    ProBusyScreen* screen = openBusy();
    ASSERT_TRUE(screen);
    std::optional<CalendarPlacedEvent> block = placed(screen, [](const CalendarPlacedEvent& e) {
        return e.data.value("kind") == "busy" && !e.data.value("is_recurring").toBool();
    });
    std::optional<CalendarPlacedEvent> weekly = placed(screen, [](const CalendarPlacedEvent& e) {
        return e.data.value("kind") == "busy" && e.data.value("is_recurring").toBool();
    });
    // Only the weekly block is required: its rule id serves the refused update below, and it
    // stands in when the week has no single block.
    ASSERT_TRUE(weekly);
    // A save whose answer is held: the screen is busy, slot taps and the new
    // button do nothing, an editor answer that comes meanwhile runs after it.
    backend.setAnswersHeld(true, kBusy);
    BusyEditorResult first;
    first.payload = QJsonObject{{"title", "Primo"}, {"description", ""}, {"is_private", false}, {"start_time", "06:00"},
                                {"end_time", "07:00"}, {"date", wireDate(screen->period().from)}, {"repeat", "none"}};
    // No existing block as second argument makes this a creation.
    screen->apply(first, std::nullopt);
    // The request has to have reached the backend before the checks, so that the screen is known
    // to be waiting for an answer.
    ASSERT_TRUE(until([&] { return backend.heldCount(kBusy) == 1; }));
    EXPECT_TRUE(screen->isBusy());
    const auto [freeDay, freeMinute] = freeHour(screen);
    bringIntoView(screen->weekGrid(), freeMinute);
    QTest::mouseClick(screen->weekGrid(), Qt::LeftButton, {}, screen->weekGrid()->pointFor(freeDay, freeMinute + 7).toPoint());
    // An editor would open a moment after the tap, so time passes before its absence is checked.
    EXPECT_TRUE(testsupport::advanceQuietly(clock, 200, 10));
    EXPECT_FALSE(shown<BusyBlockEditor>(QStringLiteral("busyBlockEditor"))) << "no slot taps while busy";
    EXPECT_TRUE(until([&] {
        // Looked up again on each poll, so a rebuilt button is not missed.
        AppActionButton* create = shown<AppActionButton>(QStringLiteral("busyNew"));
        return create && !create->isShownEnabled();
    })) << "the new-block button is off while busy";
    BusyEditorResult second = first;
    // Differs from the first only in its title, which is what shows the order of the two requests
    // later.
    second.payload.insert("title", "Secondo");
    screen->apply(second, std::nullopt);
    EXPECT_EQ(backend.count(QStringLiteral("POST"), kBusy), 1) << "the second waits";
    // Holding is switched off before the held answer is let go; the other way round, the second
    // POST could be caught and held as well.
    backend.setAnswersHeld(false, kBusy);
    backend.releaseHeld(kBusy);
    // Both conditions are needed: the second request being counted does not mean that its answer
    // has been handled.
    ASSERT_TRUE(until([&] { return backend.count(QStringLiteral("POST"), kBusy) == 2 && !screen->isBusy(); }));
    const QList<fake::RecordedRequest> posts = backend.requests(QStringLiteral("POST"), kBusy);
    EXPECT_EQ(posts.at(0).jsonObject().value("title"), QStringLiteral("Primo"));
    EXPECT_EQ(posts.at(1).jsonObject().value("title"), QStringLiteral("Secondo"));

    // A block whose series id is missing sends nothing and says so.
    QJsonObject orphan = block ? block->data : weekly->data;
    // The id is part of the request's path, so without it there is no block to address and the
    // deletion has to stop before the network.
    orphan.remove("rule_id");
    backend.clearRequests();
    BusyEditorResult removal;
    removal.deleted = true;
    screen->apply(removal, orphan);
    ASSERT_TRUE(until([&] { return toastText() == QStringLiteral("Errore, riprova"); })) << toastText().toStdString();
    // GETs are allowed, since reading the agenda changes nothing.
    for (const fake::RecordedRequest& r : backend.requests()) EXPECT_EQ(r.method, QStringLiteral("GET"));

    // A refused update keeps the agenda and says "Errore, riprova".
    backend.script(QStringLiteral("PUT"), kBusy + QLatin1Char('/') + weekly->data.value("rule_id").toString(),
                   fake::Reply::detail(500, QStringLiteral("Errore interno")), 1);
    BusyEditorResult change;
    change.payload = QJsonObject{{"title", "Cambiato"}};
    change.scope = QStringLiteral("all");
    screen->apply(change, weekly->data);
    // The orphan step showed the same text, so the toast alone would not tell the two apart; the
    // wait also requires that the screen is no longer busy.
    ASSERT_TRUE(until([&] { return !screen->isBusy() && toastText() == QStringLiteral("Errore, riprova"); }));
}

// Takes the feed address through its whole life: handed to a calendar, copied, read, replaced, and
// lost when a reply brings no token.
TEST_F(ProBusyTest, TheFeedIsCopiedReadRotatedAndRefusedWhenOld) {
    ProBusyScreen* screen = openBusy();
    ASSERT_TRUE(screen);
    QStringList opened;
    bool opens = true;
    // Replaces the real opener, so no other program starts. The flag is captured by reference,
    // which lets a later step make the same opener fail.
    setCalendarUriOpener([&](const QString& address) {
        opened << address;
        return opens;
    });
    // "Google Calendar" in one step: the subscription link of the feed.
    ASSERT_TRUE(press(QStringLiteral("busyGoogle")));
    ASSERT_TRUE(until([&] { return opened.size() == 1; }));
    EXPECT_TRUE(opened.first().startsWith(QStringLiteral("https://calendar.google.com/calendar/render?cid=webcal")))
        << opened.first().toStdString();

    ASSERT_TRUE(press(QStringLiteral("busyFeed")));
    CalendarFeedSheet* sheet = nullptr;
    // The sheet is visible before its address has been read, so the ready phase is part of the
    // wait.
    ASSERT_TRUE(until([&] { return (sheet = shown<CalendarFeedSheet>(QStringLiteral("calendarFeedSheet"))) &&
                                   sheet->phase() == CalendarFeedSheet::Phase::ready; }));
    keepShot(QStringLiteral("nutritionist-feed-1440x900.png"));
    ASSERT_TRUE(press(QStringLiteral("calendarFeedCopy")));
    ASSERT_TRUE(until([&] { return toastText() == QStringLiteral("Link copiato"); }));
    const QString address = QApplication::clipboard()->text();
    EXPECT_EQ(address, sheet->feedAddress());
    EXPECT_TRUE(address.startsWith(backend.baseUrl() + QStringLiteral("/api/calendar/feed/")));
    EXPECT_TRUE(address.endsWith(QStringLiteral(".ics")));
    // A capability: copied as a secret, marked for clipboard managers to keep no history of it.
    ASSERT_TRUE(QApplication::clipboard()->mimeData());
    EXPECT_EQ(QApplication::clipboard()->mimeData()->data(QStringLiteral("x-kde-passwordManagerHint")), QByteArray("secret"));

    // The address serves the agenda as iCalendar.
    int status = 0;
    // The fetch carries no sign-in, so the address alone has to open the feed, as it must for a
    // calendar program.
    std::optional<QByteArray> file = fetch(address, &status);
    ASSERT_TRUE(file);
    EXPECT_EQ(status, 200);
    const auto read = testsupport::readIcs(*file);
    // The reader returns either the events or a text saying what is wrong with the file; the text
    // is taken out only when the check fails.
    ASSERT_TRUE(std::holds_alternative<QList<testsupport::IcsEvent>>(read)) << std::get<QString>(read).toStdString();
    const QList<testsupport::IcsEvent> events = std::get<QList<testsupport::IcsEvent>>(read);
    EXPECT_TRUE(std::any_of(events.begin(), events.end(), [](const testsupport::IcsEvent& e) { return e.summary == QStringLiteral("Studio e aggiornamento"); }));
    EXPECT_TRUE(std::none_of(events.begin(), events.end(), [](const testsupport::IcsEvent& e) { return e.summary == QStringLiteral("Impegno personale"); }))
        << "a private block keeps its title out";
    // Strictly less, so an event of zero length fails too.
    for (const testsupport::IcsEvent& e : events) EXPECT_LT(e.start, e.end) << e.uid.toStdString();

    // Opening fails: the sheet says so.
    opens = false;
    ASSERT_TRUE(press(QStringLiteral("calendarFeedSystem")));
    ASSERT_TRUE(until([&] { return toastText() == QStringLiteral("Nessuna app calendario trovata per aprire il link"); }));
    // The opener receives the address even though it then reports failure. Here it is the bare
    // webcal link, not the Google page of the first step.
    EXPECT_TRUE(opened.last().startsWith(QStringLiteral("webcal://")));

    // Rotating: confirmed, a new address; the old one is refused.
    ASSERT_TRUE(press(QStringLiteral("calendarFeedRotate")));
    ASSERT_TRUE(press(QStringLiteral("appDialogConfirm")));
    // The sheet was already ready before the rotation, so the phase alone could pass too early;
    // the changed address shows that the new reply is in.
    ASSERT_TRUE(until([&] { return sheet->phase() == CalendarFeedSheet::Phase::ready && sheet->feedAddress() != address; }));
    file = fetch(address, &status);
    // Holds for the refused address as well, since fetch returns the body of an error; the refusal
    // is in the status.
    ASSERT_TRUE(file);
    EXPECT_EQ(status, 404);
    file = fetch(sheet->feedAddress(), &status);
    ASSERT_TRUE(file);
    EXPECT_EQ(status, 200);

    // A reply without a token: the error view, never ".../feed/.ics"; "Riprova" reads again.
    backend.script(QStringLiteral("POST"), QStringLiteral("/api/pro/calendar-feed/rotate"), fake::Reply::json(QJsonObject{{"ok", true}}), 1);
    ASSERT_TRUE(press(QStringLiteral("calendarFeedRotate")));
    ASSERT_TRUE(press(QStringLiteral("appDialogConfirm")));
    // The scripted reply is valid JSON but has no token, which must count as a failure even though
    // the request itself succeeded.
    ASSERT_TRUE(until([&] { return sheet->phase() == CalendarFeedSheet::Phase::failed; }));
    EXPECT_TRUE(until([&] { return shown<QWidget>(QStringLiteral("calendarFeedError")) && !shown<QWidget>(QStringLiteral("calendarFeedAddress")); }))
        << "the error view, no address";
    ASSERT_TRUE(press(QStringLiteral("calendarFeedRetry")));
    // Only the rotate call was scripted, so reading the feed again gets a normal reply and the
    // sheet recovers without being reopened.
    ASSERT_TRUE(until([&] { return sheet->phase() == CalendarFeedSheet::Phase::ready; }));
}

}  // namespace pro_busy_screen_test
