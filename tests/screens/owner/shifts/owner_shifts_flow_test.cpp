// The shift planner against the demo backend, as the owner and the desk use
// it: the week with its figures and the requests badge, real Ctrl-clicks,
// keys and drags on the grid, the editor and its refusals, a weekly series
// edited from here on, deleting several with a refusal half way, the member
// drop, the requests and the planning right; and the desk, who reads the
// week and asks a swap on an own shift. Pictures of the pages when
// MOVARA_SCREENSHOT_DIR names a folder.

#include "screens/owner/shifts/owner_shift_pill.h"
#include "screens/owner/shifts/owner_shift_sheets.h"
#include "screens/owner/shifts/owner_shifts_model.h"
#include "screens/owner/shifts/owner_shifts_screen.h"

#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "support/window_driver.h"
#include "core/wall_clock.h"
#include "providers/owner_data_providers.h"
#include "providers/owner_service_provider.h"
#include "services/owner_service.h"
#include "support/test_util.h"
#include "widgets/account_sheets_fixture.h"
#include "widgets/app_switch.h"
#include "widgets/calendar/calendar_kpi_strip.h"
#include "widgets/calendar/month_calendar_grid.h"
#include "widgets/calendar/week_calendar_grid.h"
#include "widgets/calendar_paint.h"
#include "widgets/gym/my_shifts_card.h"
#include "widgets/wheel_pull_refresh.h"

#include <algorithm>
#include <cmath>
#include <QAccessible>
#include <QJsonArray>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QWheelEvent>

using testsupport::waitUntil;
namespace os = owner_shifts;

namespace {

const QString kShifts = QStringLiteral("/api/owner/shifts");

class ShiftPlannerFlowTest : public testsupport::AccountSheetsTest {
protected:
    void SetUp() override {
        if (qEnvironmentVariable("MOVARA_SCREENSHOT_LOOK") == QLatin1String("light")) ClientColors::setLight(true);
        AccountSheetsTest::SetUp();
    }
    // The planner opened again in a fresh window, on its permissions sheet:
    // `s` becomes the new screen.
    void reopenOnThePermissions(OwnerShiftsScreen*& s) {
        closeWindow();
        window = std::make_unique<QWidget>();
        window->show();
        s = open();
        ASSERT_TRUE(s);
        s->_openPermissionsSheet();
        ASSERT_TRUE(waitShown<os::PermissionsList>(QStringLiteral("shiftPermissionsList")));
    }
    void TearDown() override {
        closeWindow();
        ClientColors::setLight(false);
        AccountSheetsTest::TearDown();
    }
    OwnerShiftsScreen* open(int width = 1440, int height = 900, std::optional<QString> member = std::nullopt) {
        // Pictures in another size: MOVARA_SCREENSHOT_SIZE=900x700.
        const QStringList size = qEnvironmentVariable("MOVARA_SCREENSHOT_SIZE").split(QLatin1Char('x'));
        if (size.size() == 2 && width == 1440) {
            width = size.at(0).toInt();
            height = size.at(1).toInt();
        }
        return openAt(width, height, std::move(member));
    }
    // At exactly that size, whatever size the pictures are asked in (for the
    // cases that are about the window's size).
    OwnerShiftsScreen* openAt(int width, int height, std::optional<QString> member = std::nullopt) {
        window->resize(width, height);
        auto* screen = new OwnerShiftsScreen(c(), member, window.get());
        screen->setGeometry(0, 0, width, height);
        screen->show();
        EXPECT_TRUE(waitUntil([&] { return screen->shown() == OwnerShiftsScreen::Shown::page && !screen->stale(); }));
        settle();
        return screen;
    }
    QDate today() const { return core::currentDate(); }
    QDate monday() const { return today().addDays(1 - today().dayOfWeek()); }
    // The shown shift of a person on a day starting at a time.
    std::optional<CalendarPlacedEvent> eventOf(OwnerShiftsScreen* s, const QString& username, const QDate& day,
                                               const QString& start = QString()) const {
        for (const CalendarPlacedEvent& e : s->weekGrid()->config().events)
            if (e.data.value("username").toString() == username && e.date == day &&
                (start.isEmpty() || e.data.value("start_time").toString() == start))
                return e;
        return std::nullopt;
    }
    void bringIntoView(WeekCalendarGrid* grid, int minute) {
        grid->setVerticalOffset(std::max(0.0, (minute - grid->config().startHour * 60) * grid->config().hourHeight / 60.0 - 80));
        settle();
    }
    QPoint pillPoint(WeekCalendarGrid* grid, const CalendarPlacedEvent& e) {
        bringIntoView(grid, e.startMinute);
        const std::optional<QRectF> box = grid->pillRect(e.id);
        EXPECT_TRUE(box) << e.id.toStdString();
        return box ? QPoint(int(box->center().x()), int(box->top() + 8)) : QPoint();
    }
    // The mouse resting over a point of the grid (a plain move, no button).
    void hover(WeekCalendarGrid* grid, const QPoint& at) {
        QMouseEvent move(QEvent::MouseMove, QPointF(at), grid->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(grid, &move);
        settle();
    }
    void leave(WeekCalendarGrid* grid) {
        QEvent gone(QEvent::Leave);
        QApplication::sendEvent(grid, &gone);
        settle();
    }
    QPoint slotPoint(WeekCalendarGrid* grid, const QDate& day, int minute) {
        const QPointF p = grid->pointFor(day, minute);
        return QPoint(int(p.x()) + 4, int(p.y()) + 2);
    }
    // A real drag of a pill to a day and start, grabbed 6 px under its top.
    void drag(WeekCalendarGrid* grid, const CalendarPlacedEvent& e, const QDate& day, int minute, Qt::KeyboardModifiers mods = {}) {
        bringIntoView(grid, std::min(e.startMinute, minute));
        const std::optional<QRectF> box = grid->pillRect(e.id);
        ASSERT_TRUE(box) << e.id.toStdString();
        const QPoint grab(int(box->center().x()), int(box->top() + 6));
        const QPointF target = grid->pointFor(day, minute);
        const QPoint to(int(target.x()) + 6, int(target.y() + 6));
        QTest::mousePress(grid, Qt::LeftButton, mods, grab);
        QTest::mouseMove(grid, grab + QPoint(0, 3));
        QTest::mouseMove(grid, to);
        QTest::mouseRelease(grid, Qt::LeftButton, mods, to);
        settle();
    }
    QList<fake::RecordedRequest> sent(const QString& method, const QString& prefix) const {
        QList<fake::RecordedRequest> out;
        for (const fake::RecordedRequest& r : backend.requests())
            if (r.method == method && r.path.startsWith(prefix)) out.append(r);
        return out;
    }
    os::ShiftEditorSheet* editor() const { return shown<os::ShiftEditorSheet>(QStringLiteral("shiftEditor")); }
    void pressIn(QWidget* scope, const QString& name) {
        settle();
        KitPressable* b = nullptr;
        for (KitPressable* k : scope->findChildren<KitPressable*>(name))
            if (k->isVisible()) b = k;
        ASSERT_NE(b, nullptr) << name.toStdString();
        b->activate();
        settle();
    }
};

TEST_F(ShiftPlannerFlowTest, TheOwnerSeesTheTeamsWeekWithItsFiguresAndPlansFromTheToolbar) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    OwnerShiftsScreen* s = open();
    EXPECT_TRUE(s->canManage());
    EXPECT_EQ(s->visibleRange().first, monday());
    // Eight people: the owner, two desk colleagues, four trainers and a nutritionist.
    ASSERT_EQ(s->team().size(), 8);
    EXPECT_EQ(s->team().first().value("role"), QJsonValue("owner"));
    const QList<CalendarPlacedEvent> events = s->weekGrid()->config().events;
    EXPECT_GE(events.size(), 30);
    // The night shift is drawn to midnight of its day; the pill shows " +1".
    const auto night = eventOf(s, "demo.staff", monday().addDays(3), "22:00");
    ASSERT_TRUE(night);
    EXPECT_EQ(night->endMinute, 1440);
    EXPECT_TRUE(night->data.value("ends_next_day").toBool());
    const QStringList kpis{s->kpiStrip()->cells().at(0).value, s->kpiStrip()->cells().at(2).value};
    EXPECT_EQ(kpis.at(0), QString::number(events.size()));
    EXPECT_TRUE(kpis.at(1).endsWith("/8"));
    auto* badge = shown<os::RequestsButton>(QStringLiteral("shiftsRequestsButton"));
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->badge(), "2");
    // "+ Turno" in the toolbar of a wide window, floating on a narrow one.
    EXPECT_NE(shown(window->width() > 900 ? QStringLiteral("shiftsAdd") : QStringLiteral("shiftsFab")), nullptr);
    EXPECT_NE(shown<KitPressable>(QStringLiteral("shiftsCopyWeek")), nullptr);
    EXPECT_NE(shown<KitPressable>(QStringLiteral("shiftsPermissions")), nullptr);
    shot(QStringLiteral("planner-owner-week"));

    // Next week and back, then the month with a day's sheet.
    backend.clearRequests();
    s->_shift(1);
    ASSERT_TRUE(waitUntil([&] { return !s->stale() && s->shown() == OwnerShiftsScreen::Shown::page; }));
    EXPECT_EQ(s->visibleRange().first, monday().addDays(7));
    ASSERT_EQ(backend.requests("GET", kShifts).size(), 1);
    EXPECT_EQ(backend.requests("GET", kShifts).first().queryValue("from"), monday().addDays(7).toString(Qt::ISODate));
    s->setView(CalendarView::month);
    ASSERT_TRUE(waitUntil([&] { return !s->stale() && s->monthGrid() && s->monthGrid()->isVisible(); }));
    settle();
    shot(QStringLiteral("planner-owner-month"));
    s->_openDaySheet(monday().addDays(10));
    ASSERT_TRUE(waitShown<QWidget>(QStringLiteral("shiftDaySheet")));
    QList<QLabel*> times;
    for (QLabel* l : window->findChildren<QLabel*>(QStringLiteral("shiftDayRowTimes")))
        if (l->isVisible()) times.append(l);
    ASSERT_GE(times.size(), 3);
    for (qsizetype i = 1; i < times.size(); ++i) EXPECT_LE(times.at(i - 1)->text(), times.at(i)->text());
    EXPECT_NE(shown(QStringLiteral("shiftDayAdd")), nullptr);
    shot(QStringLiteral("planner-owner-day-sheet"));
}

// Every line a pill draws, with its font and the room it has: the person
// (with the start and the pending dot beside it), the times, the label and
// the length.
struct DrawnPillLine {
    QString text;
    double width;
};
QList<DrawnPillLine> drawnPillLines(const os::PillLayout& l) {
    QList<DrawnPillLine> out;
    const double name = calendar_paint::textWidth(l.name, calendar_paint::font(l.nameSize, 800)) +
                        calendar_paint::textWidth(l.nameSuffix, calendar_paint::font(l.nameSize, 600)) +
                        (l.pendingDot && !l.dotBelow ? 8 : 0);
    out.append({l.name + l.nameSuffix, name});
    for (const QString& t : l.timeLines) out.append({t, calendar_paint::textWidth(t, calendar_paint::font(l.timeSize, 600))});
    for (const QString& t : l.labelLines) out.append({t, calendar_paint::textWidth(t, calendar_paint::font(l.labelSize, 500))});
    out.append({l.duration, calendar_paint::textWidth(l.duration, calendar_paint::font(11, 500))});
    return out;
}

TEST_F(ShiftPlannerFlowTest, EveryPillDrawsItsTextsWholeAndSaysThemAllToTheScreenReader) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    for (const QSize size : {QSize(1440, 900), QSize(1000, 700)}) {
        SCOPED_TRACE(size.width());
        OwnerShiftsScreen* s = openAt(size.width(), size.height());
        ASSERT_TRUE(s && s->weekGrid());
        WeekCalendarGrid* grid = s->weekGrid();
        const QList<CalendarPlacedEvent> events = grid->config().events;
        ASSERT_GE(events.size(), 30);
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(grid);
        ASSERT_TRUE(table);
        ASSERT_GE(table->childCount(), int(events.size()));
        QStringList heard;  // what a screen reader says of the pills
        for (int k = 0; k < table->childCount(); ++k)
            if (QAccessibleInterface* item = table->child(k); item && item->role() == QAccessible::Button) heard << item->text(QAccessible::Name);
        ASSERT_EQ(heard.size(), events.size());
        const double scale = WindowMetrics::scale();
        int named = 0, lanes = 0;
        for (qsizetype i = 0; i < events.size(); ++i) {
            const CalendarPlacedEvent& e = events.at(i);
            SCOPED_TRACE(e.title.toStdString() + " " + e.date.toString(Qt::ISODate).toStdString());
            const std::optional<QRectF> box = grid->pillRect(e.id);
            ASSERT_TRUE(box);
            const double w = box->width() / scale, h = box->height() / scale;
            lanes += w < 60;
            const os::PillLayout l = os::shiftPillLayout(e, w, h);
            const double room = w - 3 - 2 * l.hInset;
            for (const DrawnPillLine& line : drawnPillLines(l))
                EXPECT_LE(line.width, room + 0.01) << '"' << line.text.toStdString() << "\" cut in a pill " << w << " wide";
            // The person in a whole form: the name, the first name or the initials.
            const QStringList words = e.title.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            const QString initials = words.size() > 1 ? words.at(0).left(1) + words.at(1).left(1) : words.value(0).left(1);
            EXPECT_TRUE(l.name.isEmpty() || QStringList({e.title, words.value(0), initials.toUpper()}).contains(l.name))
                << l.name.toStdString();
            named += !l.name.isEmpty();
            // The whole text for the pointer and for a screen reader, whatever the pill has room for.
            const QStringList parts{e.title, e.data.value("start_time").toString(), e.data.value("end_time").toString(),
                                    e.subtitle.value_or(QString())};
            const auto whole = [&](const QString& text) {
                return std::all_of(parts.begin(), parts.end(), [&](const QString& part) { return text.contains(part); });
            };
            EXPECT_TRUE(std::any_of(heard.begin(), heard.end(), whole)) << "no pill says " << parts.join(", ").toStdString();
            const QString tip = grid->config().eventView.toolTip(e);
            EXPECT_TRUE(whole(tip)) << tip.toStdString();
        }
        EXPECT_GT(lanes, 0) << "no pill shares its day with others: nothing narrow was checked";
        EXPECT_EQ(named, int(events.size())) << "a pill that names nobody";
        shot(QStringLiteral("planner-owner-week-%1").arg(size.width()));
        closeWindow();
        window = std::make_unique<QWidget>();
        window->show();
    }
}

TEST_F(ShiftPlannerFlowTest, TheOwnerCopiesTwoShiftsWithCtrlClicksAndPastesThemAtTheHoveredSlot) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    OwnerShiftsScreen* s = open();
    WeekCalendarGrid* grid = s->weekGrid();
    const auto first = eventOf(s, "demo.staff", monday(), "06:30");
    const auto second = eventOf(s, "sara.colombo", monday().addDays(1), "07:00");
    ASSERT_TRUE(first && second);
    QTest::mouseClick(grid, Qt::LeftButton, Qt::ControlModifier, pillPoint(grid, *first));
    QTest::mouseClick(grid, Qt::LeftButton, Qt::ControlModifier, pillPoint(grid, *second));
    settle();
    ASSERT_EQ(s->selected(), (QStringList{first->id, second->id}));
    EXPECT_TRUE(grid->config().highlightedIds.contains(first->id));
    // Ctrl+V away from the grid asks for the mouse over it.
    QTest::keyClick(s, Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(waitToast(QStringLiteral("2 turni copiati")));
    leave(grid);
    QTest::keyClick(s, Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(waitToast(QStringLiteral("Sposta il mouse sul calendario dove incollare (o usa il tasto destro)")));

    backend.clearRequests();
    const QDate thursday = monday().addDays(3);
    bringIntoView(grid, 10 * 60);
    hover(grid, slotPoint(grid, thursday, 10 * 60 + 7));
    ASSERT_TRUE(s->hoverCell());
    QTest::keyClick(s, Qt::Key_V, Qt::ControlModifier);
    ASSERT_TRUE(waitToast(QStringLiteral("2 incollati, 0 saltati")));
    const QList<fake::RecordedRequest> creates = backend.requests("POST", kShifts);
    ASSERT_EQ(creates.size(), 2);
    // The earliest lands on the quarter, the other keeps its offsets and length.
    const int minute = os::toMinutes(creates.at(0).jsonObject().value("start_time").toString()).value();
    EXPECT_EQ(minute % 15, 0);
    EXPECT_EQ(creates.at(0).jsonObject().value("date"), QJsonValue(thursday.toString(Qt::ISODate)));
    EXPECT_EQ(creates.at(0).jsonObject().value("end_time").toString(),
              os::hhmm(minute + 7 * 60 + 30));
    EXPECT_EQ(creates.at(1).jsonObject().value("date"), QJsonValue(thursday.addDays(1).toString(Qt::ISODate)));
    EXPECT_EQ(creates.at(1).jsonObject().value("user_id"), first->data.value("user_id") == creates.at(0).jsonObject().value("user_id")
                                                               ? second->data.value("user_id")
                                                               : first->data.value("user_id"));
    // One reload for the whole paste; the copy stays for another paste.
    ASSERT_TRUE(waitUntil([&] { return backend.requests("GET", kShifts).size() >= 1; }));
    settle();
    EXPECT_EQ(backend.requests("GET", kShifts).size(), 1);
    EXPECT_EQ(s->clipboard().size(), 2);
    EXPECT_FALSE(s->clipboardIsCut());

    // Escape deselects; with nothing selected it is left to the page.
    QTest::keyClick(s, Qt::Key_Escape);
    EXPECT_TRUE(s->selected().isEmpty());
    EXPECT_FALSE(s->_onKey(Qt::Key_Escape, {}));
}

// The figures follow the member filter: one member's count and hours, back
// to the team's without it.
TEST_F(ShiftPlannerFlowTest, TheFiguresFollowTheMemberFilter) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    OwnerShiftsScreen* s = open();
    const QString teamShifts = s->kpiStrip()->cells().at(0).value;
    const QString teamHours = s->kpiStrip()->cells().at(1).value;
    for (const char* member : {"g1-team-2", "g1-team-5"}) {
        SCOPED_TRACE(member);
        s->setMemberFilter(QString::fromLatin1(member));
        settle();
        const QList<CalendarPlacedEvent> events = s->weekGrid()->config().events;
        ASSERT_FALSE(events.isEmpty());
        int minutes = 0;
        for (const CalendarPlacedEvent& e : events) {
            EXPECT_EQ(json::textOf(e.data.value("user_id")), QString::fromLatin1(member));
            minutes += e.endMinute - e.startMinute;
        }
        const QList<CalendarKpiCell> cells = s->kpiStrip()->cells();
        EXPECT_EQ(cells.at(0).value, QString::number(events.size()));
        EXPECT_NE(cells.at(0).value, teamShifts);
        EXPECT_DOUBLE_EQ(cells.at(1).value.toDouble(), std::round(minutes / 60.0 * 100) / 100);
        EXPECT_TRUE(cells.at(2).value == QStringLiteral("1/1") || cells.at(2).value == QStringLiteral("0/1")) << cells.at(2).value.toStdString();
        EXPECT_EQ(cells.at(3).value, QStringLiteral("—"));
    }
    s->setMemberFilter(std::nullopt);
    settle();
    EXPECT_EQ(s->kpiStrip()->cells().at(0).value, teamShifts);
    EXPECT_EQ(s->kpiStrip()->cells().at(1).value, teamHours);
}

TEST_F(ShiftPlannerFlowTest, ARightButtonMarqueeSelectsAlsoTheShiftsTheFilterHides) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    OwnerShiftsScreen* s = open();
    s->setMemberFilter(QStringLiteral("g1-team-2"));  // Davide only
    settle();
    WeekCalendarGrid* grid = s->weekGrid();
    bringIntoView(grid, 14 * 60);
    // Monday, from 14:10 to 14:50: one hour cell.
    const QPoint from = slotPoint(grid, monday(), 14 * 60 + 10);
    const QPoint to = slotPoint(grid, monday(), 14 * 60 + 50) + QPoint(20, 0);
    QTest::mousePress(grid, Qt::RightButton, {}, from);
    QTest::mouseMove(grid, from + QPoint(4, 4));
    QTest::mouseMove(grid, to);
    QTest::mouseRelease(grid, Qt::RightButton, {}, to);
    settle();
    const auto hidden = eventOf(s, "chiara.galli", monday(), "14:00");
    EXPECT_FALSE(hidden);  // not drawn under the filter
    QStringList who;
    for (const QString& id : s->selected()) who.append(s->shiftsById().value(id).value("username").toString());
    // The desk's morning ends at 14:00 and is not in the 14 o'clock cell.
    EXPECT_EQ(who, QStringList{"chiara.galli"});
}

TEST_F(ShiftPlannerFlowTest, TheContextMenuOfSeveralShiftsCountsThemAndPastesAtItsSlot) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    OwnerShiftsScreen* s = open();
    const auto a = eventOf(s, "demo.staff", monday(), "06:30");
    const auto b = eventOf(s, "chiara.galli", monday(), "14:00");
    const auto c = eventOf(s, "demo.trainer", monday(), "16:00");
    ASSERT_TRUE(a && b && c);
    s->_toggleSelected(a->id);
    s->_toggleSelected(b->id);
    s->_toggleSelected(c->id);
    const auto menuTexts = [&] {
        QStringList out;
        for (QLabel* l : window->findChildren<QLabel*>())
            if (l->isVisible() && !l->text().isEmpty() && l->window() == window.get() && l->parentWidget() &&
                !s->isAncestorOf(l))
                out.append(l->text());
        return out;
    };
    s->_showContextMenu(monday(), b->startMinute, *b, window->mapToGlobal(QPoint(400, 300)));
    ASSERT_TRUE(waitUntil([&] { return menuTexts().contains("Copia 3 turni"); }));
    const QStringList texts = menuTexts();
    EXPECT_TRUE(texts.contains("Taglia 3 turni") && texts.contains("Elimina 3 turni") && texts.contains("Deseleziona"));
    EXPECT_FALSE(texts.contains("Modifica"));
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window.get(), Qt::Key_Escape);
    settle();
}

TEST_F(ShiftPlannerFlowTest, DragsMoveDuplicateAndResizeOneOccurrenceAndALateDropIsRefused) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    OwnerShiftsScreen* s = open();
    WeekCalendarGrid* grid = s->weekGrid();
    const QDate wednesday = monday().addDays(2);
    const auto shift = eventOf(s, "davide.marino", wednesday, "07:00");
    ASSERT_TRUE(shift);
    backend.clearRequests();
    drag(grid, *shift, monday().addDays(4), 8 * 60);
    ASSERT_TRUE(waitToast(QStringLiteral("Turno aggiornato")));
    const QList<fake::RecordedRequest> moves = sent("PUT", kShifts + "/");
    ASSERT_EQ(moves.size(), 1);
    EXPECT_EQ(moves.first().queryValue("scope"), std::optional<QString>("this"));
    const QJsonObject body = moves.first().jsonObject();
    EXPECT_EQ(body.value("date"), QJsonValue(monday().addDays(4).toString(Qt::ISODate)));
    EXPECT_EQ(os::editorDuration(body.value("start_time").toString(), body.value("end_time").toString()), 6 * 60);
    settle();
    // The moved occurrence is a shift of its own now; the series keeps the other days.
    EXPECT_FALSE(eventOf(s, "davide.marino", wednesday, "07:00"));
    EXPECT_TRUE(eventOf(s, "davide.marino", monday(), "07:00"));

    // The same drag with Ctrl held duplicates: a new shift with the person and texts.
    const auto source = eventOf(s, "sara.colombo", monday().addDays(1), "07:00");
    ASSERT_TRUE(source);
    backend.clearRequests();
    drag(s->weekGrid(), *source, monday().addDays(5), 9 * 60, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return backend.requests("POST", kShifts).size() == 1 && !s->busy(); }));
    const QJsonObject copy = backend.requests("POST", kShifts).first().jsonObject();
    EXPECT_EQ(copy.value("user_id"), source->data.value("user_id"));
    EXPECT_EQ(copy.value("date"), QJsonValue(monday().addDays(5).toString(Qt::ISODate)));
    EXPECT_EQ(copy.value("label"), QJsonValue("Sala pesi"));
    EXPECT_EQ(os::editorDuration(copy.value("start_time").toString(), copy.value("end_time").toString()), 6 * 60);
    EXPECT_TRUE(sent("PUT", kShifts + "/").isEmpty());
    EXPECT_TRUE(waitToast(QStringLiteral("Turno duplicato")));

    // The lower edge dragged to the bottom of the day sends midnight.
    const auto evening = eventOf(s, "chiara.galli", monday().addDays(1), "06:30");
    ASSERT_TRUE(evening);
    backend.clearRequests();
    s->_resizeShift(*evening, 1440);
    ASSERT_TRUE(waitUntil([&] { return sent("PUT", kShifts + "/").size() == 1 && !s->busy(); }));
    EXPECT_EQ(sent("PUT", kShifts + "/").first().jsonObject(), QJsonObject({{"end_time", "00:00"}}));
    s->_resizeShift(*evening, evening->startMinute + 14);
    EXPECT_TRUE(waitToast(QStringLiteral("Il turno deve durare almeno 15 minuti")));
    EXPECT_EQ(sent("PUT", kShifts + "/").size(), 1);

    // The member pill dropped late in the evening: at 22:50 until 23:59; at 23:00 refused.
    s->setMemberFilter(QStringLiteral("g1-team-2"));
    settle();
    backend.clearRequests();
    QMimeData payload;
    payload.setData(os::kMemberDragMime, R"({"id": "g1-team-2"})");
    grid = s->weekGrid();
    grid->config().onDrop(payload, monday().addDays(5), 22 * 60 + 50);
    ASSERT_TRUE(waitToast(QStringLiteral("Turno di Davide Marino aggiunto")));
    ASSERT_EQ(backend.requests("POST", kShifts).size(), 1);
    EXPECT_EQ(backend.requests("POST", kShifts).first().jsonObject().value("start_time"), QJsonValue("22:45"));
    EXPECT_EQ(backend.requests("POST", kShifts).first().jsonObject().value("end_time"), QJsonValue("23:59"));
    s->weekGrid()->config().onDrop(payload, monday().addDays(5), 23 * 60);
    EXPECT_TRUE(waitToast(QStringLiteral("Troppo tardi: rilascia prima delle 23:00 per un turno di almeno un'ora")));
    EXPECT_EQ(backend.requests("POST", kShifts).size(), 1);
}

TEST_F(ShiftPlannerFlowTest, TheEditorKeepsWhatWasEnteredOnARefusalAndASeriesChangesFromHereOn) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    OwnerShiftsScreen* s = open();
    WeekCalendarGrid* grid = s->weekGrid();
    // A tap at 10:40 on a free slot opens 10:00 to 14:00.
    const QDate friday = monday().addDays(4);
    s->_openEditor(s->team(), friday, std::nullopt, 640);
    ASSERT_TRUE(waitUntil([&] { return editor() != nullptr; }));
    EXPECT_EQ(editor()->draft().start, "10:00");
    EXPECT_EQ(editor()->draft().end, "14:00");
    editor()->setMember("g1-team-3");
    editor()->setRepeat(true);
    shown<QLineEdit>(QStringLiteral("shiftEditorLabel"))->setText(QStringLiteral("Open day"));
    shot(QStringLiteral("planner-owner-editor"));
    backend.script("POST", kShifts, fake::Reply::detail(400, QStringLiteral("Sala non disponibile")), 1);
    editor()->_submit();
    // Refused: the editor comes back with the values and the server's words.
    ASSERT_TRUE(waitUntil([&] { return editor() && shownText(QStringLiteral("shiftEditorError")) == "Sala non disponibile"; }));
    EXPECT_EQ(editor()->draft().memberId, "g1-team-3");
    EXPECT_TRUE(editor()->draft().repeat);
    EXPECT_EQ(shown<QLineEdit>(QStringLiteral("shiftEditorLabel"))->text(), "Open day");
    EXPECT_FALSE(s->busy());
    backend.clearRequests();
    editor()->_submit();
    ASSERT_TRUE(waitToast(QStringLiteral("Turno salvato")));
    const QJsonObject created = backend.requests("POST", kShifts).value(0).jsonObject();
    EXPECT_EQ(created.value("repeat_weekly"), QJsonValue(true));
    EXPECT_FALSE(created.contains("repeat_until"));
    settle();
    ASSERT_TRUE(waitUntil([&] { return eventOf(s, "elena.greco", friday, "10:00").has_value(); }));
    const CalendarPlacedEvent series = *eventOf(s, "elena.greco", friday, "10:00");
    EXPECT_TRUE(series.data.value("is_recurring").toBool());

    // Edited from here on: a PUT with "future" and a body without "date".
    s->_openEditor(s->team(), std::nullopt, series.data);
    ASSERT_TRUE(waitUntil([&] { return editor() != nullptr; }));
    EXPECT_TRUE(editor()->isRecurring());
    editor()->setTimes(QStringLiteral("11:00"), QStringLiteral("15:00"));
    backend.clearRequests();
    editor()->_submit();
    ASSERT_TRUE(waitShown<KitPressable>(QStringLiteral("shiftScope_future")));
    press(QStringLiteral("shiftScope_future"));
    ASSERT_TRUE(waitToast(QStringLiteral("Turno aggiornato")));
    const QList<fake::RecordedRequest> puts = sent("PUT", kShifts + "/");
    ASSERT_EQ(puts.size(), 1);
    EXPECT_EQ(puts.first().queryValue("scope"), std::optional<QString>("future"));
    EXPECT_FALSE(puts.first().jsonObject().contains("date"));
    // Next week's occurrence follows.
    s->_shift(1);
    ASSERT_TRUE(waitUntil([&] { return !s->stale() && eventOf(s, "elena.greco", friday.addDays(7), "11:00").has_value(); }));
    (void)grid;
}

TEST_F(ShiftPlannerFlowTest, TheEditorFitsA1440x900WindowAndPutsAnnullaTurnoOnItsOwnRowWhenNarrow) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    // Every control in view without scrolling: the frame's scroll has nothing to scroll.
    const auto fits = [&] {
        auto* frame = shown<QWidget>(QStringLiteral("agendaSheetFrame"));
        auto* scroll = frame ? frame->findChild<QScrollArea*>() : nullptr;
        auto* save = shown<QWidget>(QStringLiteral("shiftEditorSave"));
        if (!scroll || !save) return false;
        const QRect inWindow(save->mapTo(window.get(), QPoint(0, 0)), save->size());
        return scroll->verticalScrollBar()->maximum() == 0 && window->rect().contains(inWindow);
    };
    OwnerShiftsScreen* s = open(1440, 900);
    // A new weekly series with its end date, the tallest form of the editor.
    s->_openEditor(s->team(), monday().addDays(2), std::nullopt, 600);
    ASSERT_TRUE(waitUntil([&] { return editor() != nullptr; }));
    editor()->setRepeat(true, monday().addDays(60));
    ASSERT_TRUE(waitUntil(fits)) << "a new series fits without scrolling";
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("shiftEditorCancelShift")));
    press(QStringLiteral("shiftEditorClose"));
    ASSERT_TRUE(waitUntil([&] { return editor() == nullptr; }));
    // An existing shift of a series: "Annulla turno" on the left of the same row.
    std::optional<QJsonObject> recurring;
    for (const QJsonObject& shift : s->shiftsById())
        if (shift.value("is_recurring").toBool()) recurring = shift;
    ASSERT_TRUE(recurring);
    s->_openEditor(s->team(), std::nullopt, *recurring);
    ASSERT_TRUE(waitUntil([&] { return editor() != nullptr; }));
    ASSERT_TRUE(waitUntil(fits)) << "an existing shift fits without scrolling";
    EXPECT_FALSE(editor()->cancelOnOwnRow());
    QWidget* cancel = shown<QWidget>(QStringLiteral("shiftEditorCancelShift"));
    QWidget* save = shown<QWidget>(QStringLiteral("shiftEditorSave"));
    ASSERT_TRUE(cancel && save);
    EXPECT_EQ(cancel->mapTo(window.get(), QPoint(0, 0)).y(), save->mapTo(window.get(), QPoint(0, 0)).y());
    EXPECT_LT(cancel->mapTo(window.get(), QPoint(0, 0)).x(), save->mapTo(window.get(), QPoint(0, 0)).x());
    shot(QStringLiteral("planner-owner-editor-existing"));
    press(QStringLiteral("shiftEditorClose"));
    ASSERT_TRUE(waitUntil([&] { return editor() == nullptr; }));
    closeWindow();

    // A phone-wide window: the bar is under 340, "Annulla turno" goes above "Chiudi" and "Salva".
    window = std::make_unique<QWidget>();
    window->show();
    s = open(360, 760);
    s->_openEditor(s->team(), std::nullopt, *recurring);
    ASSERT_TRUE(waitUntil([&] { return editor() != nullptr; }));
    settle();
    ASSERT_TRUE(waitUntil([&] { return editor()->cancelOnOwnRow(); }));
    cancel = shown<QWidget>(QStringLiteral("shiftEditorCancelShift"));
    save = shown<QWidget>(QStringLiteral("shiftEditorSave"));
    ASSERT_TRUE(cancel && save);
    EXPECT_LT(cancel->mapTo(window.get(), QPoint(0, 0)).y() + cancel->height(), save->mapTo(window.get(), QPoint(0, 0)).y() + 1);
    ASSERT_TRUE(shown<QWidget>(QStringLiteral("shiftEditorActions")));
    EXPECT_LT(shown<QWidget>(QStringLiteral("shiftEditorActions"))->width(), px(340));
    shot(QStringLiteral("planner-owner-editor-narrow"));
}

TEST_F(ShiftPlannerFlowTest, TheMemberMenuFitsUnderThePillButNeverShrinksBelow280) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    struct Case {
        const char* what;
        int height;
        bool bounded;  // the team's rows scroll inside the menu
    };
    for (const Case& c : {Case{"a tall window shows the whole team", 900, false},
                          Case{"a 700 px one scrolls the team in the room below the pill", 700, true},
                          Case{"a short one keeps 280 and scrolls", 420, true}}) {
        OwnerShiftsScreen* s = openAt(1440, c.height);
        auto* pill = shown<QWidget>(QStringLiteral("shiftsMemberFilter"));
        ASSERT_TRUE(pill) << c.what;
        QTest::mouseClick(pill, Qt::LeftButton, {}, pill->rect().center());
        ASSERT_TRUE(waitUntil([&] { return shown<QWidget>(QStringLiteral("appMenu")) != nullptr; })) << c.what;
        settle();
        QWidget* menu = shown<QWidget>(QStringLiteral("appMenu"));
        const int roomBelow = window->height() - pill->mapTo(window.get(), QPoint(0, pill->height())).y() - px(16);
        auto* scroll = menu->findChild<QScrollArea*>(QStringLiteral("appMenuScroll"));
        ASSERT_TRUE(scroll) << c.what;
        EXPECT_LE(menu->height(), std::max(px(280), roomBelow)) << c.what;
        EXPECT_GE(menu->height(), std::min(px(280), scroll->widget()->sizeHint().height())) << c.what;
        EXPECT_EQ(scroll->verticalScrollBar()->maximum() > 0, c.bounded) << c.what;
        // Every person can be reached: the last row scrolls into view and is chosen.
        QList<QWidget*> rows = menu->findChildren<QWidget*>(QStringLiteral("menuEntry"));
        ASSERT_GE(rows.size(), 9) << "Tutti and the team of eight";
        scroll->ensureWidgetVisible(rows.last());
        settle();
        QTest::mouseClick(rows.last(), Qt::LeftButton, {}, rows.last()->rect().center());
        ASSERT_TRUE(waitUntil([&] { return s->memberFilter().has_value(); })) << c.what;
        EXPECT_EQ(*s->memberFilter(), json::textOf(s->team().last().value("id"))) << c.what;
        closeWindow();
        window = std::make_unique<QWidget>();
        window->show();
    }
}

// The member filter is a push button named by what it shows: a screen
// reader's press or Return opens the team menu, and a row pressed the same
// way filters the week.
TEST_F(ShiftPlannerFlowTest, TheMemberFilterOpensTheTeamMenuFromAScreenReaderAndTheKeyboard) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    struct Case {
        const char* what;
        std::optional<QString> filter;  // the member shown at first
        bool byKey;                     // Return with the focus, else the reader's press
        std::optional<QString> choose;  // the member chosen in the menu (none: "Tutti")
    };
    for (const Case& c : {Case{"everybody, then one person", std::nullopt, false, QStringLiteral("g1-team-2")},
                          Case{"one person, then everybody", QStringLiteral("g1-team-5"), true, std::nullopt}}) {
        SCOPED_TRACE(c.what);
        OwnerShiftsScreen* s = open(1440, 900, c.filter);
        // A person by name, as the week's blocks name them.
        const auto nameOf = [s](const QString& id) {
            for (const QJsonObject& m : s->team())
                if (json::textOf(m.value("id")) == id) return json::textOf(m.value("name"));
            return QString();
        };
        auto* pill = shown<QWidget>(QStringLiteral("shiftsMemberFilter"));
        ASSERT_TRUE(pill);
        QAccessibleInterface* a11y = QAccessible::queryAccessibleInterface(pill);
        ASSERT_TRUE(a11y);
        EXPECT_EQ(a11y->role(), QAccessible::Button);
        EXPECT_EQ(a11y->text(QAccessible::Name), c.filter ? nameOf(*c.filter) : QStringLiteral("Tutti"));
        EXPECT_FALSE(a11y->state().disabled);
        EXPECT_TRUE(pill->focusPolicy() & Qt::TabFocus);
        ASSERT_TRUE(a11y->actionInterface());
        if (c.byKey) {
            pill->setFocus(Qt::TabFocusReason);
            QTest::keyClick(pill, Qt::Key_Return);
        } else {
            ASSERT_TRUE(a11y->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
            a11y->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        }
        ASSERT_TRUE(waitUntil([&] { return shown<QWidget>(QStringLiteral("appMenu")) != nullptr; }));
        settle();
        const QString wanted = c.choose ? nameOf(*c.choose) : QStringLiteral("Tutti");
        QAccessibleInterface* row = nullptr;
        for (QWidget* entry : shown<QWidget>(QStringLiteral("appMenu"))->findChildren<QWidget*>(QStringLiteral("menuEntry")))
            if (QAccessibleInterface* r = QAccessible::queryAccessibleInterface(entry); r && r->text(QAccessible::Name) == wanted) row = r;
        ASSERT_TRUE(row) << wanted.toStdString();
        row->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        ASSERT_TRUE(waitUntil([&] { return s->memberFilter() == c.choose; }));
        settle();
        auto* after = shown<QWidget>(QStringLiteral("shiftsMemberFilter"));
        ASSERT_TRUE(after);
        EXPECT_EQ(QAccessible::queryAccessibleInterface(after)->text(QAccessible::Name), wanted);
        closeWindow();
        window = std::make_unique<QWidget>();
        window->show();
    }
}

TEST_F(ShiftPlannerFlowTest, AnEditorAnswerMeetingARunningActionIsSentWhenItEnds) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    OwnerShiftsScreen* s = open();
    const auto moved = eventOf(s, "sara.colombo", monday().addDays(1), "07:00");
    ASSERT_TRUE(moved);
    s->_openEditor(s->team(), monday().addDays(4), std::nullopt, 10 * 60);
    ASSERT_TRUE(waitUntil([&] { return editor() != nullptr; }));
    // A move runs and waits for its answer while the editor is saved.
    const QString movePath = kShifts + "/" + moved->id;
    backend.setAnswersHeld(true, movePath);
    backend.clearRequests();
    s->_moveShift(*moved, monday().addDays(1), 8 * 60);
    ASSERT_TRUE(waitUntil([&] { return backend.heldCount(movePath) == 1; }));
    ASSERT_TRUE(s->busy());
    editor()->_submit();
    settle();
    EXPECT_TRUE(backend.requests("POST", kShifts).isEmpty());
    backend.setAnswersHeld(false, movePath);
    backend.releaseHeld(movePath);
    ASSERT_TRUE(waitUntil([&] { return backend.requests("POST", kShifts).size() == 1; }));
    EXPECT_EQ(backend.requests("POST", kShifts).first().jsonObject().value("start_time"), QJsonValue("10:00"));
    ASSERT_TRUE(waitToast(QStringLiteral("Turno salvato")));
}

TEST_F(ShiftPlannerFlowTest, DeletingSeveralStopsAtARefusalReloadsAndKeepsOnlyTheShiftsLeft) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    OwnerShiftsScreen* s = open();
    const auto a = eventOf(s, "demo.staff", monday(), "06:30");
    const auto b = eventOf(s, "chiara.galli", monday(), "14:00");
    const auto c = eventOf(s, "demo.trainer", monday(), "16:00");
    ASSERT_TRUE(a && b && c);
    s->_toggleSelected(a->id);
    s->_toggleSelected(b->id);
    s->_toggleSelected(c->id);
    backend.setHandler([id = b->id](const fake::RecordedRequest& r) -> std::optional<fake::Reply> {
        if (r.method == "DELETE" && r.path.endsWith(id)) return fake::Reply::detail(409, QStringLiteral("Turno già iniziato"));
        return std::nullopt;
    });
    backend.clearRequests();
    s->_deleteSelection();
    settle();
    // The confirmation's danger button.
    AppActionButton* yes = nullptr;
    for (AppActionButton* button : window->findChildren<AppActionButton*>())
        if (button->isVisible() && button->label() == "Elimina") yes = button;
    ASSERT_NE(yes, nullptr);
    yes->activate();
    ASSERT_TRUE(waitToast(QStringLiteral("1 di 3 turni annullati. Turno già iniziato")));
    settle();
    // Strictly one after the other, stopped at the refusal; one reload.
    EXPECT_EQ(sent("DELETE", kShifts + "/").size(), 2);
    ASSERT_TRUE(waitUntil([&] { return backend.requests("GET", kShifts).size() >= 1; }));
    settle();
    EXPECT_EQ(backend.requests("GET", kShifts).size(), 1);
    EXPECT_EQ(s->selected(), (QStringList{b->id, c->id}));
    EXPECT_FALSE(s->shiftsById().contains(a->id));
}

// The person filter, its pill, the requests and the right to plan name people
// as the week's blocks do: by their name, never by their login name.
TEST_F(ShiftPlannerFlowTest, PeopleAreNamedAsTheirShiftBlocksNameThem) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    OwnerShiftsScreen* s = open();
    QSet<QString> blockNames;
    for (const QJsonObject& shift : s->shiftsById()) blockNames.insert(os::shiftTitle(shift));
    ASSERT_GE(blockNames.size(), 3);
    QStringList usernames;
    for (const QJsonObject& m : s->team()) usernames.append(m.value("username").toString());
    auto* pill = shown<QWidget>(QStringLiteral("shiftsMemberFilter"));
    ASSERT_TRUE(pill);
    QTest::mouseClick(pill, Qt::LeftButton, {}, pill->rect().center());
    ASSERT_TRUE(waitUntil([&] { return shown<QWidget>(QStringLiteral("appMenu")) != nullptr; }));
    settle();
    QWidget* menu = shown<QWidget>(QStringLiteral("appMenu"));
    QSet<QString> menuNames;
    QList<QWidget*> rows = menu->findChildren<QWidget*>(QStringLiteral("menuEntry"));
    for (QWidget* row : rows)
        for (QLabel* l : row->findChildren<QLabel*>()) menuNames.insert(l->text());
    for (const QString& name : blockNames) EXPECT_TRUE(menuNames.contains(name)) << name.toStdString();
    for (const QString& username : usernames) EXPECT_FALSE(menuNames.contains(username)) << username.toStdString();
    shot(QStringLiteral("planner-owner-member-menu"));
    ASSERT_GE(rows.size(), 2);
    QTest::mouseClick(rows.at(1), Qt::LeftButton, {}, rows.at(1)->rect().center());
    ASSERT_TRUE(waitUntil([&] { return s->memberFilter().has_value(); }));
    ASSERT_TRUE(waitUntil([&] { return shown<os::MemberFilterPill>(QStringLiteral("shiftsMemberFilter")) != nullptr; }));
    const QString chosen = shown<os::MemberFilterPill>(QStringLiteral("shiftsMemberFilter"))->label();
    EXPECT_TRUE(blockNames.contains(chosen)) << chosen.toStdString();
    EXPECT_FALSE(usernames.contains(chosen)) << chosen.toStdString();

    s->_openRequestsSheet();
    ASSERT_TRUE(waitShown<QWidget>(QStringLiteral("shiftRequestTile")));
    QStringList requesters;
    for (QLabel* l : window->findChildren<QLabel*>(QStringLiteral("shiftRequestName")))
        if (l->isVisible()) requesters.append(l->text());
    ASSERT_FALSE(requesters.isEmpty());
    for (const QString& who : requesters) {
        EXPECT_TRUE(blockNames.contains(who)) << who.toStdString();
        EXPECT_FALSE(usernames.contains(who)) << who.toStdString();
    }
    ASSERT_NO_FATAL_FAILURE(reopenOnThePermissions(s));
    QStringList holders;
    for (QLabel* l : window->findChildren<QLabel*>(QStringLiteral("shiftPermissionName"))) holders.append(l->text());
    ASSERT_GE(holders.size(), 3);
    for (const QString& who : holders) EXPECT_FALSE(usernames.contains(who)) << who.toStdString();
}

TEST_F(ShiftPlannerFlowTest, RequestsAreDecidedAndTheRightIsGrantedOneSwitchAtATime) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    OwnerShiftsScreen* s = open();
    s->_openRequestsSheet();
    ASSERT_TRUE(waitShown<QWidget>(QStringLiteral("shiftRequestTile")));
    QStringList badges;
    for (QLabel* l : window->findChildren<QLabel*>(QStringLiteral("shiftRequestBadge")))
        if (l->isVisible()) badges.append(l->text());
    EXPECT_EQ(badges, (QStringList{"Cambio con Davide Marino", "Assenza"}));
    shot(QStringLiteral("planner-owner-requests"));
    backend.clearRequests();
    press(QStringLiteral("shiftRequestApprove"));
    ASSERT_TRUE(waitToast(QStringLiteral("Richiesta approvata: turno riassegnato")));
    const QList<fake::RecordedRequest> decided = sent("POST", kShifts + "/requests/");
    ASSERT_EQ(decided.size(), 1);
    EXPECT_EQ(decided.first().jsonObject(), QJsonObject({{"approve", true}}));
    ASSERT_TRUE(waitUntil([&] { return window->findChildren<QWidget*>(QStringLiteral("shiftRequestTile")).size() == 1; }));
    // Rejecting with a blank reason sends only the decision.
    press(QStringLiteral("shiftRequestReject"));
    ASSERT_TRUE(waitShown<QWidget>(QStringLiteral("shiftRejectNote")));
    press(QStringLiteral("shiftRejectConfirm"));
    ASSERT_TRUE(waitToast(QStringLiteral("Richiesta rifiutata")));
    EXPECT_EQ(sent("POST", kShifts + "/requests/").last().jsonObject(), QJsonObject({{"approve", false}}));
    ASSERT_TRUE(waitShown<QLabel>(QStringLiteral("shiftRequestsEmpty")));

    // The right: two quick taps on one switch send one request.
    ASSERT_NO_FATAL_FAILURE(reopenOnThePermissions(s));
    auto* list = shown<os::PermissionsList>(QStringLiteral("shiftPermissionsList"));
    const QString staffId = "e9a4c7d2-3b5f-4a1e-9c86-7d2b0e4f6c04";
    EXPECT_FALSE(list->allowed(staffId));
    backend.clearRequests();
    backend.setAnswersHeld(true, kShifts + "/permissions");
    QJsonObject member;
    for (const QJsonObject& m : s->team())
        if (m.value("id") == QJsonValue(staffId)) member = m;
    list->_toggle(member, true);
    list->_toggle(member, false);
    EXPECT_TRUE(list->allowed(staffId));
    EXPECT_TRUE(list->saving(staffId));
    backend.setAnswersHeld(false, kShifts + "/permissions");
    backend.releaseHeld();
    const QString staffName = member.value("name").toString();
    ASSERT_FALSE(staffName.isEmpty());
    ASSERT_TRUE(waitToast(staffName + QStringLiteral(" ora può pianificare i turni")));
    EXPECT_EQ(sent("POST", kShifts + "/permissions").size(), 1);
    EXPECT_EQ(sent("POST", kShifts + "/permissions").first().jsonObject(),
              QJsonObject({{"member_id", staffId}, {"can_manage_shifts", true}}));
    shot(QStringLiteral("planner-owner-permissions"));
}

TEST_F(ShiftPlannerFlowTest, TheDeskReadsTheWeekAndAsksASwapOnlyOnAnOwnShift) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.staff")));
    OwnerShiftsScreen* s = open();
    EXPECT_FALSE(s->canManage());
    EXPECT_EQ(shown(QStringLiteral("shiftsAdd")), nullptr);
    EXPECT_EQ(shown<QWidget>(QStringLiteral("shiftsRequestsButton")), nullptr);
    EXPECT_EQ(shown<KitPressable>(QStringLiteral("shiftsCopyWeek")), nullptr);
    EXPECT_EQ(shown<KitPressable>(QStringLiteral("shiftsPermissions")), nullptr);
    WeekCalendarGrid* grid = s->weekGrid();
    EXPECT_FALSE(grid->config().onMove || grid->config().onCellsSelected || grid->config().onDrop);
    EXPECT_FALSE(s->_onKey(Qt::Key_C, Qt::ControlModifier));
    shot(QStringLiteral("planner-staff-week"));
    // A colleague's shift opens nothing and says it is only to look at, as
    // an empty slot does; an own one opens the own-shift sheet.
    const auto colleague = eventOf(s, "chiara.galli", monday(), "14:00");
    ASSERT_TRUE(colleague);
    QTest::mouseClick(grid, Qt::LeftButton, {}, pillPoint(grid, *colleague));
    settle();
    EXPECT_EQ(shown<MyShiftSheet>(QStringLiteral("myShiftSheet")), nullptr);
    EXPECT_TRUE(testsupport::shownToastText().startsWith(QStringLiteral("Turno di "))) << testsupport::shownToastText().toStdString();
    EXPECT_TRUE(testsupport::shownToastText().endsWith(QStringLiteral(": puoi solo consultarlo")));
    EXPECT_EQ(testsupport::shownToastKind(), QStringLiteral("notice"));
    ASSERT_TRUE(grid->config().onEmptyTap) << "an empty slot answers too";
    grid->config().onEmptyTap(monday(), 6 * 60);
    settle();
    EXPECT_EQ(testsupport::shownToastText(), QStringLiteral("Puoi solo consultare i turni: li pianifica chi gestisce la palestra"));
    const QDate later = today().addDays(1);
    std::optional<CalendarPlacedEvent> own;
    for (const CalendarPlacedEvent& e : grid->config().events)
        if (e.data.value("username") == QJsonValue("demo.staff") && e.date >= later && !own) own = e;
    if (!own) {
        s->_shift(1);
        ASSERT_TRUE(waitUntil([&] { return !s->stale(); }));
        settle();
        grid = s->weekGrid();
        for (const CalendarPlacedEvent& e : grid->config().events)
            if (e.data.value("username") == QJsonValue("demo.staff") && !own) own = e;
    }
    ASSERT_TRUE(own);
    QTest::mouseClick(grid, Qt::LeftButton, {}, pillPoint(grid, *own));
    ASSERT_TRUE(waitShown<MyShiftSheet>(QStringLiteral("myShiftSheet")));
    auto* sheet = shown<MyShiftSheet>(QStringLiteral("myShiftSheet"));
    shot(QStringLiteral("planner-staff-own-shift"));
    sheet->setMode(QStringLiteral("swap"));
    sheet->choosePartner(QStringLiteral("g1-team-5"));
    sheet->_send();
    settle();
    // The owner finds it among the pending requests.
    closeWindow();
    window = std::make_unique<QWidget>();
    window->show();
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    c().invalidate(ownerShiftRequestsProvider);
    const QJsonObject requests = testsupport::run(c().read(ownerServiceProvider)->getShiftRequests());
    QStringList kinds;
    for (const QJsonValue& r : requests.value("requests").toArray())
        if (r.toObject().value("requester_username") == QJsonValue("demo.staff"))
            kinds.append(r.toObject().value("kind").toString() + ":" + r.toObject().value("target_username").toString());
    EXPECT_EQ(kinds, QStringList{"swap:chiara.galli"});
}

TEST_F(ShiftPlannerFlowTest, ATrainerClickingAnEmptySlotIsToldWhoPlansTheShifts) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.trainer")));
    OwnerShiftsScreen* s = open();
    EXPECT_FALSE(s->canManage());
    WeekCalendarGrid* grid = s->weekGrid();
    ASSERT_TRUE(grid);
    // The first hour of a day no shift covers, clicked with the mouse.
    const int minute = grid->config().startHour * 60 + 10;
    std::optional<QDate> free;
    for (int d = 0; d < 7 && !free; ++d) {
        const QDate day = monday().addDays(d);
        bool covered = false;
        for (const CalendarPlacedEvent& e : grid->config().events)
            covered = covered || (e.date == day && e.startMinute <= minute + 30 && e.endMinute >= minute - 30);
        if (!covered) free = day;
    }
    ASSERT_TRUE(free) << "a day of the week without a shift at its first hour";
    bringIntoView(grid, minute);
    QTest::mouseClick(grid, Qt::LeftButton, {}, slotPoint(grid, *free, minute));
    ASSERT_TRUE(waitUntil([] { return !testsupport::shownToastText().isEmpty(); }));
    EXPECT_EQ(testsupport::shownToastText(), QStringLiteral("Puoi solo consultare i turni: li pianifica chi gestisce la palestra"));
    EXPECT_EQ(testsupport::shownToastKind(), QStringLiteral("notice"));
    EXPECT_EQ(editor(), nullptr) << "nothing to fill in for someone who may only look";
    shot(QStringLiteral("planner-trainer-empty-slot"));
}

TEST_F(ShiftPlannerFlowTest, TheFiguresFadeWhileARangeLoadsAndAPullReadsTheRangeAgain) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    OwnerShiftsScreen* s = open();
    AppAnim::setEnabled(true);
    ASSERT_TRUE(testsupport::advanceQuietly(clock, 2 * OwnerShiftsScreen::kKpiFadeMs, 10));
    EXPECT_DOUBLE_EQ(s->kpiOpacity(), 1.0);
    // Next week while its bundle is held: the figures of this week fade to 40 % over 200 ms.
    backend.setAnswersHeld(true, kShifts);
    s->_shift(1);
    ASSERT_TRUE(waitUntil([&] { return s->stale(); }));
    ASSERT_TRUE(testsupport::advanceQuietly(clock, OwnerShiftsScreen::kKpiFadeMs / 2, 10));
    EXPECT_GT(s->kpiOpacity(), 0.4);
    EXPECT_LT(s->kpiOpacity(), 1.0);
    ASSERT_TRUE(testsupport::advanceQuietly(clock, OwnerShiftsScreen::kKpiFadeMs, 10));
    EXPECT_DOUBLE_EQ(s->kpiOpacity(), 0.4);
    // The week arrives: back to full, again over 200 ms.
    backend.setAnswersHeld(false, kShifts);
    backend.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return !s->stale(); }));
    ASSERT_TRUE(testsupport::advanceQuietly(clock, OwnerShiftsScreen::kKpiFadeMs / 2, 10));
    EXPECT_GT(s->kpiOpacity(), 0.4);
    EXPECT_LT(s->kpiOpacity(), 1.0);
    ASSERT_TRUE(testsupport::advanceQuietly(clock, OwnerShiftsScreen::kKpiFadeMs, 10));
    EXPECT_DOUBLE_EQ(s->kpiOpacity(), 1.0);

    // A pull past the top reads the shown range again and spins until it has answered.
    settle();
    const int reads = backend.count(QStringLiteral("GET"), kShifts);
    backend.setAnswersHeld(true, kShifts);
    auto* scroll = s->findChild<QScrollArea*>(QStringLiteral("shiftsScroll"));
    ASSERT_TRUE(scroll);
    ASSERT_EQ(scroll->verticalScrollBar()->value(), 0);
    const QPointF at(300, 40);
    QWheelEvent wheel(at, scroll->viewport()->mapToGlobal(at), QPoint(), QPoint(0, int(WheelPullRefresh::kPullDistance) + 40),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(scroll->viewport(), &wheel);
    ASSERT_TRUE(waitUntil([&] { return backend.count(QStringLiteral("GET"), kShifts) == reads + 1; }));
    EXPECT_EQ(backend.requests(QStringLiteral("GET"), kShifts).last().queryValue("from"), s->visibleRange().first.toString(Qt::ISODate));
    EXPECT_TRUE(s->pull()->isRefreshing()) << "the range has not answered yet";
    backend.setAnswersHeld(false, kShifts);
    backend.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return !s->pull()->isRefreshing(); }));
    EXPECT_EQ(s->shown(), OwnerShiftsScreen::Shown::page);
}

TEST_F(ShiftPlannerFlowTest, ARightMissingFromTheBundleIsReadOnlyAndNarrowWindowsFloatTheButton) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.staff")));
    // A bundle without "can_manage" plans nothing.
    backend.setHandler([](const fake::RecordedRequest& r) -> std::optional<fake::Reply> {
        if (r.method != "GET" || r.path != QLatin1String("/api/owner/shifts")) return std::nullopt;
        return fake::Reply::json(QJsonObject{{"shifts", QJsonArray()}, {"team", QJsonArray{QJsonObject{{"id", "x"}, {"username", "x"}}}}});
    });
    OwnerShiftsScreen* s = open(900, 700);
    EXPECT_FALSE(s->canManage());
    EXPECT_EQ(shown(QStringLiteral("shiftsFab")), nullptr);
    closeWindow();
    window = std::make_unique<QWidget>();
    window->show();
    backend.setHandler({});
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    s = open(900, 700);
    EXPECT_NE(shown(QStringLiteral("shiftsFab")), nullptr);
    EXPECT_EQ(shown(QStringLiteral("shiftsAdd")), nullptr);
    shot(QStringLiteral("planner-owner-narrow"));
}

}  // namespace
