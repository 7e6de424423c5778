// The nutritionist's agenda in the real program against the demo backend:
// the week of consultations with its figures and actions on wide and compact
// windows, the month grid leading back to a week, and the hours and rate
// sheet: a save in order (hours, then rate), a failed load that keeps "Salva"
// off until "Riprova" loads, a rate that does not read, and a refused rate
// that keeps the sheet and its values; and a pull past the top of the
// agenda, the busy blocks and the profile, which reads their source again.

#include "screens/nutritionist/availability_editor.h"
#include "screens/nutritionist/nutritionist_home_screen.h"
#include "screens/nutritionist/nutritionist_schedule_screen.h"

#include "core/provider_container.h"
#include "core/wall_clock.h"
#include "screens/nutritionist/nutritionist_agenda_rules.h"
#include "screens/console_fixture.h"
#include "support/fake_nutritionist_data.h"
#include "screens/pro/pro_shell_frame.h"
#include "widgets/app_button.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/load_error_view.h"
#include "widgets/calendar/calendar_kpi_strip.h"
#include "widgets/calendar/calendar_toolbar.h"
#include "widgets/calendar/month_calendar_grid.h"
#include "widgets/calendar/week_calendar_grid.h"
#include "widgets/wheel_pull_refresh.h"

#include <QHash>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QWheelEvent>

namespace nutritionist_schedule_screen_test {

const QString kAvailability = QStringLiteral("/api/nutritionist/availability");
const QString kRate = QStringLiteral("/api/nutritionist/session-rate");

class NutritionistScheduleTest : public testsupport::ConsoleTest {
protected:
    bool until(const std::function<bool()>& f) { return testsupport::waitUntilAdvancing(clock, f); }
    NutritionistScheduleScreen* openAgenda(QSize size = QSize(1440, 900)) {
        startApp(size);
        if (HasFatalFailure()) return nullptr;
        if (!signInTo(QStringLiteral("demo.nutri"), QStringLiteral("/nutritionist"))) return nullptr;
        auto* home = shown<NutritionistHomeScreen>(QStringLiteral("nutritionistHomeScreen"));
        if (!home) return nullptr;
        home->goTo(1);
        NutritionistScheduleScreen* screen = nullptr;
        until([&] { return (screen = shown<NutritionistScheduleScreen>(QStringLiteral("nutritionistScheduleScreen"))) && screen->weekGrid() &&
                   screen->weekGrid()->isVisible(); });
        return screen;
    }
    AvailabilityEditor* openSheet(NutritionistScheduleScreen* screen) {
        AppActionButton* button = nullptr;
        if (!until([&] { return (button = shown<AppActionButton>(QStringLiteral("scheduleAvailability"))) != nullptr; })) return nullptr;
        button->activate();
        AvailabilityEditor* editor = nullptr;
        until([&] { return (editor = shown<AvailabilityEditor>(QStringLiteral("availabilityEditor"))) != nullptr; });
        Q_UNUSED(screen);
        return editor;
    }
    QString toastText() {
        QWidget* t = currentAppToast();
        auto* text = t ? t->findChild<QLabel*>(QStringLiteral("appToastMessage")) : nullptr;
        return text ? text->text() : QString();
    }
};

TEST_F(NutritionistScheduleTest, TheWeekItsFiguresAndTheMonthGrid) {
    NutritionistScheduleScreen* screen = openAgenda();
    ASSERT_TRUE(screen);
    EXPECT_TRUE(screen->isWide());
    EXPECT_TRUE(until([&] { return shown<QWidget>(QStringLiteral("scheduleToolbarActions")) != nullptr; }));
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("scheduleActions")));
    const QDate today = core::currentDate();
    EXPECT_EQ(screen->toolbar()->periodLabel(), nutri_agenda::rangeLabel(CalendarView::week, today));
    // The demo week holds consultations; the figures are those of the visible week.
    ASSERT_TRUE(until([&] { return !screen->weekGrid()->config().events.isEmpty(); }));
    ASSERT_EQ(screen->kpiStrip()->cells().size(), 4);
    EXPECT_EQ(screen->kpiStrip()->cells().at(0).caption, QStringLiteral("Consulenze"));
    keepShot(QStringLiteral("nutritionist-agenda-1440x900.png"));

    screen->shift(1);
    EXPECT_EQ(screen->toolbar()->periodLabel(), nutri_agenda::rangeLabel(CalendarView::week, today.addDays(7)));
    screen->setView(CalendarView::month);
    ASSERT_TRUE(screen->monthGrid());
    ASSERT_TRUE(until([&] { return screen->monthGrid()->isVisible(); }));
    keepShot(QStringLiteral("nutritionist-agenda-month-1440x900.png"));

    // A tap on a day of the month shows its week.
    const QDate day(today.year(), today.month(), 12);
    const std::optional<QRectF> cell = screen->monthGrid()->cellRect(day);
    ASSERT_TRUE(cell);
    QTest::mouseClick(screen->monthGrid(), Qt::LeftButton, {}, cell->center().toPoint());
    ASSERT_TRUE(until([&] { return screen->view() == CalendarView::week && screen->weekGrid(); }));
    EXPECT_EQ(screen->anchor(), day);

    // 1024 is compact: the actions stand under the figures.
    app->resize(1000, 760);
    ASSERT_TRUE(until([&] { return !screen->isWide() && shown<QWidget>(QStringLiteral("scheduleActions")); }));
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("scheduleToolbarActions")));
    keepShot(QStringLiteral("nutritionist-agenda-1000x760.png"));
}

TEST_F(NutritionistScheduleTest, HoursAndRateAreSavedInOrder) {
    NutritionistScheduleScreen* screen = openAgenda();
    ASSERT_TRUE(screen);
    AvailabilityEditor* editor = openSheet(screen);
    ASSERT_TRUE(editor);
    ASSERT_TRUE(until([&] { return editor->phase() == AvailabilityEditor::Phase::ready; }));
    // The demo hours: Monday, Tuesday, Thursday and Friday; the rate 65.
    EXPECT_TRUE(editor->week().at(0).enabled);
    EXPECT_FALSE(editor->week().at(2).enabled);
    EXPECT_EQ(editor->rateField()->text(), QStringLiteral("65,00")) << "a decimal comma, as every price";
    keepShot(QStringLiteral("nutritionist-availability-1440x900.png"));

    // Wednesday on by its switch, Friday off, a rate with a decimal comma.
    auto* wednesday = shown<AppSwitch>(QStringLiteral("availabilitySwitch_2"));
    ASSERT_TRUE(wednesday);
    wednesday->toggle();
    ASSERT_TRUE(until([&] { return editor->week().at(2).enabled; }));
    EXPECT_EQ(editor->week().at(2).start, QStringLiteral("09:00"));
    editor->setDayEnabled(4, false);
    editor->rateField()->setText(QStringLiteral("45,50"));
    backend.clearRequests();
    editor->saveButton()->activate();
    ASSERT_TRUE(until([&] { return toastText() == QStringLiteral("Disponibilità salvata!"); }));
    EXPECT_FALSE(shown<AvailabilityEditor>(QStringLiteral("availabilityEditor"))) << "the sheet closed";

    const QList<fake::RecordedRequest> all = backend.requests();
    QStringList order;
    for (const fake::RecordedRequest& r : all)
        if (r.method == QLatin1String("POST")) order << r.path;
    EXPECT_EQ(order, (QStringList{kAvailability, kRate}));
    const QJsonArray days = backend.requests(QStringLiteral("POST"), kAvailability).first().jsonObject().value("availability").toArray();
    QList<int> sentDays;
    for (const QJsonValue& d : days) sentDays << d.toObject().value("day_of_week").toInt();
    EXPECT_EQ(sentDays, (QList<int>{0, 1, 2, 3}));
    EXPECT_EQ(backend.requests(QStringLiteral("POST"), kRate).first().jsonObject(), (QJsonObject{{"session_rate", 45.5}}));

    // Opened again, the sheet reads what was stored.
    editor = openSheet(screen);
    ASSERT_TRUE(editor);
    ASSERT_TRUE(until([&] { return editor->phase() == AvailabilityEditor::Phase::ready; }));
    EXPECT_TRUE(editor->week().at(2).enabled);
    EXPECT_EQ(editor->rateField()->text(), QStringLiteral("45,50"));
}

// A load the server never answers says so, with Riprova.
TEST_F(NutritionistScheduleTest, AnAvailabilityLoadThatTimesOutSaysSo) {
    NutritionistScheduleScreen* screen = openAgenda();
    ASSERT_TRUE(screen);
    backend.script(QStringLiteral("GET"), kAvailability, fake::Reply::silent(), 2);
    AvailabilityEditor* editor = openSheet(screen);
    ASSERT_TRUE(editor);
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return editor->phase() == AvailabilityEditor::Phase::failed; }, 500));
    auto* failedView = shown<LoadErrorView>(QStringLiteral("availabilityFailed"));
    ASSERT_TRUE(failedView);
    EXPECT_EQ(failedView->message(), QStringLiteral("Il server non ha risposto in tempo. Riprova."));
    shown<AppActionButton>(QStringLiteral("availabilityRetry"))->activate();
    ASSERT_TRUE(until([&] { return editor->phase() == AvailabilityEditor::Phase::ready; }));
}

TEST_F(NutritionistScheduleTest, RefusalsKeepTheSheetAndNothingUnloadedIsSaved) {
    NutritionistScheduleScreen* screen = openAgenda();
    ASSERT_TRUE(screen);
    // A failed load: the sentence and "Riprova", and "Salva" stays off.
    backend.script(QStringLiteral("GET"), kAvailability, fake::Reply::detail(500, QStringLiteral("Errore interno")), 1);
    AvailabilityEditor* editor = openSheet(screen);
    ASSERT_TRUE(editor);
    ASSERT_TRUE(until([&] { return editor->phase() == AvailabilityEditor::Phase::failed; }));
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("availabilityFailed")));
    EXPECT_FALSE(editor->saveButton()->isShownEnabled());
    backend.clearRequests();
    editor->saveButton()->activate();
    editor->save();
    EXPECT_TRUE(testsupport::advanceQuietly(clock, 100, 10));
    EXPECT_EQ(backend.count(QStringLiteral("POST"), kAvailability), 0) << "the defaults never replace the stored hours";
    auto* retry = shown<AppActionButton>(QStringLiteral("availabilityRetry"));
    ASSERT_TRUE(retry);
    retry->activate();
    ASSERT_TRUE(until([&] { return editor->phase() == AvailabilityEditor::Phase::ready; }));
    EXPECT_TRUE(editor->saveButton()->isShownEnabled());


    // A rate that does not read refuses before anything is sent.
    editor->rateField()->setText(QStringLiteral("quaranta"));
    editor->saveButton()->activate();
    ASSERT_TRUE(until([&] { return toastText() == QStringLiteral("Tariffa non valida"); }));
    EXPECT_EQ(backend.count(QStringLiteral("POST"), kAvailability), 0);

    // The rate refused after the hours were stored: the reason, the sheet and its values stay.
    struct Refusal {
        const char* label;
        fake::Reply reply;
        QString toast;
    } refusals[] = {{"400 with a detail", fake::Reply::detail(400, QStringLiteral("Tariffa troppo alta")), "Errore: Tariffa troppo alta"},
                    {"500", fake::Reply::text("", 500), "Errore: Errore server (500)"}};
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.label);
        backend.clearRequests();
        backend.script(QStringLiteral("POST"), kRate, r.reply, 1);
        editor->rateField()->setText(QStringLiteral("900"));
        editor->saveButton()->activate();
        ASSERT_TRUE(until([&] { return toastText() == r.toast; })) << toastText().toStdString();
        EXPECT_EQ(backend.count(QStringLiteral("POST"), kAvailability), 1);
        EXPECT_TRUE(shown<AvailabilityEditor>(QStringLiteral("availabilityEditor")));
        EXPECT_EQ(editor->rateField()->text(), QStringLiteral("900"));
        EXPECT_FALSE(editor->isSaving());
        EXPECT_TRUE(until([&] { return editor->saveButton()->isShownEnabled(); }));
    }
}

// Hours out of any day from the backend: a start of "-100000:00" or
// "35791395:00" and a duration of 1e300 keep the week grid within one day's
// 24 hour rows at both widths, and the sound consultation of the same reply
// stays in its place.
TEST_F(NutritionistScheduleTest, HoursOutOfTheDayKeepTheWeekWithinItsRows) {
    const QDate today = core::currentDate();
    const QJsonArray week = fake::hostileWeekAppointments(today.addDays(1 - today.dayOfWeek()));
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/nutritionist/appointments"), fake::Reply::json(week));
    NutritionistScheduleScreen* screen = openAgenda();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(until([&] { return screen->weekGrid() && screen->weekGrid()->config().events.size() == 4; }));
    WeekCalendarGrid* grid = screen->weekGrid();
    const WeekGridConfig& config = grid->config();
    EXPECT_GE(config.startHour, 0);
    EXPECT_LE(config.endHour, 24);
    EXPECT_GT(config.endHour, config.startHour);
    QHash<QString, std::pair<int, int>> placed;
    for (const CalendarPlacedEvent& e : config.events) placed.insert(e.id, {e.startMinute, e.endMinute});
    // Each entry stays inside the day; the sound one keeps its own time.
    for (const char* id : {"h-early", "h-late", "h-long", "sound"}) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(placed.contains(QString::fromLatin1(id)));
        EXPECT_GE(placed.value(QString::fromLatin1(id)).first, 0);
        EXPECT_LE(placed.value(QString::fromLatin1(id)).second, 24 * 60);
        // Long enough to be seen (the last one from 23:45 to the grid's 23:59): the figures count every one of them.
        EXPECT_GE(placed.value(QString::fromLatin1(id)).second - placed.value(QString::fromLatin1(id)).first, 14);
    }
    EXPECT_EQ(placed.value(QStringLiteral("sound")), std::make_pair(11 * 60 + 30, 12 * 60 + 15));
    // The grid is as tall as its rows: a day's worth, not one row per hostile hour.
    EXPECT_LE(grid->sizeHint().height(), int(25 * config.hourHeight) + 200);
    keepShot(QStringLiteral("nutritionist-agenda-hostile-hours-1440x900.png"));
    app->resize(1000, 700);
    ASSERT_TRUE(until([&] { return !screen->isWide(); }));
    keepShot(QStringLiteral("nutritionist-agenda-hostile-hours-1000x700.png"));
}

}  // namespace nutritionist_schedule_screen_test

namespace nutritionist_schedule_screen_test {

// A pull past the top of the agenda, of the busy blocks and of the profile
// reads their source again, and spins until it answered.
TEST_F(NutritionistScheduleTest, APullPastTheTopReloadsTheAgendaTheBusyBlocksAndTheProfile) {
    NutritionistScheduleScreen* screen = openAgenda();
    ASSERT_TRUE(screen);
    QPointer<NutritionistHomeScreen> home = shown<NutritionistHomeScreen>(QStringLiteral("nutritionistHomeScreen"));
    ASSERT_TRUE(home);
    struct Case {
        const char* scroll;
        QString path;
        std::function<void()> open;
    };
    const QList<Case> cases{
        {"scheduleScroll", QStringLiteral("/api/nutritionist/appointments"), [] {}},
        {"busyScroll", QStringLiteral("/api/pro/agenda"), [screen] { screen->openBusy(); }},
        {"proProfileScroll", QStringLiteral("/api/nutritionist/data"),
         [home] {
             if (home) home->goTo(3);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scroll);
        c.open();
        QScrollArea* scroll = nullptr;
        ASSERT_TRUE(until([&] { return (scroll = shown<QScrollArea>(QString::fromLatin1(c.scroll))) != nullptr; }));
        ASSERT_TRUE(until([&] { return backend.count(QStringLiteral("GET"), c.path) > 0; }));
        const int reads = backend.count(QStringLiteral("GET"), c.path);
        backend.setAnswersHeld(true, c.path);
        const QPointF at(200, 200);
        QWheelEvent wheel(at, scroll->viewport()->mapToGlobal(at), QPoint(), QPoint(0, int(WheelPullRefresh::kPullDistance) + 40),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(scroll->viewport(), &wheel);
        ASSERT_TRUE(until([&] { return backend.count(QStringLiteral("GET"), c.path) == reads + 1; }));
        QList<WheelPullRefresh*> spinning;
        for (WheelPullRefresh* w : scroll->window()->findChildren<WheelPullRefresh*>())
            if (w->isRefreshing()) spinning.append(w);
        EXPECT_EQ(spinning.size(), 1) << "one pull spins while its source has not answered";
        backend.setAnswersHeld(false, c.path);
        backend.releaseHeld();
        ASSERT_TRUE(until([&] {
            for (WheelPullRefresh* w : scroll->window()->findChildren<WheelPullRefresh*>())
                if (w->isRefreshing()) return false;
            return true;
        }));
    }
}

}  // namespace nutritionist_schedule_screen_test
