// The client's week page over the demo backend: the coming days as sections,
// and changing a day through the replace sheet (a long press or a right
// click): the change shows at once, goes to the backend, and is taken back
// with an error toast when the backend refuses it.

#include "widgets/booking/week_schedule_sheet.h"

#include "core/wall_clock.h"
#include "support/program_theme.h"
#include "support/fake_backend.h"
#include "support/session_test.h"
#include "support/test_util.h"
#include "config/app_fonts.h"
#include "config/app_theme.h"
#include "widgets/app_toast.h"
#include "widgets/shell/surface_openers.h"
#include "widgets/elided_label.h"
#include "widgets/focus_mark.h"
#include "widgets/overlay_route.h"

#include <QContextMenuEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QApplication>
#include <QTest>

namespace {

QString weekLabelText(const QLabel* l) {
    if (!l) return QStringLiteral("<none>");
    if (auto* e = qobject_cast<const ElidedLabel*>(l)) return e->fullText();
    return l->text();
}

// Signs the demo client in and holds the page under test. The helpers find the page's parts by
// object name and by the "date" and "title" properties, so renaming any of these in the widgets
// breaks the lookups here.
class WeekScheduleTest : public testsupport::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so no test starts without a
        // signed-in client.
        ASSERT_TRUE(session->signIn(QStringLiteral("demo.client")));
    }
    void TearDown() override {
        // The page was built on the session's container and has to go before the base class takes
        // the session down.
        page.reset();
        SessionTest::TearDown();
    }
    // Builds a new page, replacing an earlier one, and waits until its days are shown. An answer
    // that a test wants for the first read must be scripted before this. The checks are EXPECTs
    // because ASSERT cannot be used in a function that returns a value.
    WeekSchedulePage* open() {
        page = std::make_unique<WeekSchedulePage>(session->container());
        page->resize(1440, 900);
        page->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(page.get(), testsupport::kWaitMs));
        EXPECT_TRUE(settledOn(QStringLiteral("days")));
        return page.get();
    }
    // Moves the test's clock while it waits, so states that depend on timers are reached too.
    bool settledOn(const QString& state) {
        return testsupport::waitUntilAdvancing(clock, [&] { return page->shownState() == state; });
    }
    QList<QWidget*> sections() {
        QList<QWidget*> out;
        // isHidden tells whether a widget itself was hidden, not whether an ancestor was, so the
        // section's parent is asked as well. Sections without a parent or in a hidden one are left
        // out.
        for (QWidget* w : page->findChildren<QWidget*>(QStringLiteral("weekDaySection")))
            if (!w->isHidden() && w->parentWidget() && !w->parentWidget()->isHidden()) out << w;
        return out;
    }
    // Offset 0 is today and 1 tomorrow: with today at 2026-03-05, offset 1 looks for "2026-03-06".
    // The result is null when no shown section has that date.
    QWidget* section(int offset) {
        const QString date = core::currentDate().addDays(offset).toString(Qt::ISODate);
        for (QWidget* s : sections())
            if (s->property("date").toString() == date) return s;
        return nullptr;
    }
    QString title(int offset) {
        QWidget* s = section(offset);
        return s ? weekLabelText(s->findChild<QLabel*>(QStringLiteral("weekDayTitle"))) : QStringLiteral("<no section>");
    }
    QString subtitleOf(int offset) {
        QWidget* s = section(offset);
        return s ? weekLabelText(s->findChild<QLabel*>(QStringLiteral("weekDaySubtitle"))) : QStringLiteral("<no section>");
    }
    // The day must have a section with a card, as neither is checked here. The event is sent
    // straight to the card and handled before sendEvent returns; what it posted runs in
    // processEvents.
    void rightClick(int offset) {
        QWidget* card = section(offset)->findChild<QWidget*>(QStringLiteral("weekDayCard"));
        QContextMenuEvent e(QContextMenuEvent::Mouse, card->rect().center(), card->mapToGlobal(card->rect().center()));
        QCoreApplication::sendEvent(card, &e);
        QCoreApplication::processEvents();
    }
    // Waits for a sheet that already has options, as the sheet may be there before its list is
    // filled. After a timeout it returns what the last look found: null, or a sheet still without
    // options.
    QWidget* sheet() {
        QWidget* found = nullptr;
        testsupport::waitUntilAdvancing(clock, [&] {
            found = page->findChild<QWidget*>(QStringLiteral("weekReplaceSheet"));
            return found && !found->findChildren<FocusPressable*>(QStringLiteral("weekReplaceOption")).isEmpty();
        });
        return found;
    }
    FocusPressable* option(QWidget* sheet, const QString& title) {
        for (auto* o : sheet->findChildren<FocusPressable*>(QStringLiteral("weekReplaceOption")))
            if (o->property("title").toString() == title) return o;
        return nullptr;
    }
    // An empty string means that no toast is up, so it can be polled in a wait.
    QString toast() {
        QWidget* t = currentAppToast();
        auto* label = t ? t->findChild<QLabel*>(QStringLiteral("appToastMessage")) : nullptr;
        return label ? label->text() : QString();
    }
    // Keeps what the page shows when MOVARA_SCREENSHOT_DIR names a folder.
    void shot(const QString& name) {
        const QString dir = qEnvironmentVariable("MOVARA_SCREENSHOT_DIR");
        if (dir.isEmpty()) return;
        QCoreApplication::processEvents();
        page->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    std::unique_ptr<WeekSchedulePage> page;
};

TEST_F(WeekScheduleTest, TheDemoWeekShowsSevenDaysTodayOpenAndRestDaysClosed) {
    open();
    ASSERT_EQ(sections().size(), 7);
    QWidget* today = section(0);
    ASSERT_TRUE(today);
    EXPECT_TRUE(today->findChild<QWidget*>(QStringLiteral("weekTodayBadge")));
    EXPECT_EQ(title(0), QStringLiteral("Spinta - Petto e spalle"));
    EXPECT_TRUE(subtitleOf(0).endsWith(QStringLiteral(" esercizi")));
    QWidget* exercises = today->findChild<QWidget*>(QStringLiteral("weekDayExercises"));
    ASSERT_TRUE(exercises);
    // isVisibleTo asks about the widgets up to the section only, so the state of the page around
    // it does not matter.
    EXPECT_TRUE(exercises->isVisibleTo(today)) << "today's workout starts open";
    EXPECT_FALSE(exercises->findChildren<QLabel*>(QStringLiteral("weekExerciseReps")).isEmpty());
    // The card's tap folds it.
    QWidget* card = today->findChild<QWidget*>(QStringLiteral("weekDayCard"));
    QTest::mouseClick(card, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    EXPECT_FALSE(exercises->isVisibleTo(today));

    EXPECT_EQ(title(1), QStringLiteral("Riposo"));
    EXPECT_EQ(subtitleOf(1), QStringLiteral("Giorno di riposo"));
    EXPECT_FALSE(section(1)->findChild<QWidget*>(QStringLiteral("weekDayChevron")));
    EXPECT_FALSE(section(1)->findChild<QWidget*>(QStringLiteral("weekTodayBadge")));
    EXPECT_EQ(title(2), QStringLiteral("Tirata - Dorso e bicipiti"));
    EXPECT_EQ(subtitleOf(2), QStringLiteral("4 esercizi"));
    EXPECT_EQ(weekLabelText(section(2)->findChild<QLabel*>(QStringLiteral("weekDayDate"))),
              weekShortDate(core::currentDate().addDays(2).toString(Qt::ISODate)));
    // The checks end here in a normal run; the rest only makes pictures.
    if (qEnvironmentVariableIsEmpty("MOVARA_SCREENSHOT_DIR")) return;
    // Screenshots in the program's look: its fonts, palette and style.
    AppFonts::install();
    testsupport::ProgramTheme theme;
    // Opened again so that the page is built with the fonts and theme just installed.
    open();
    shot(QStringLiteral("week-1440x900"));
    page->resize(1000, 700);
    shot(QStringLiteral("week-1000x700"));
    rightClick(2);
    if (sheet()) shot(QStringLiteral("week-sheet-1000x700"));
    page.reset();
    // As the dashboard's workout card opens it: a surface over the page.
    QWidget frame;
    frame.resize(1440, 900);
    frame.show();
    showSurfaceSheet(&frame, session->container(), QStringLiteral("WeekScheduleSheet"), QStringLiteral("La tua settimana"));
    // The surface builds a page of its own, found under the frame, so settledOn, which asks the
    // fixture's page, cannot be used.
    testsupport::waitUntilAdvancing(clock, [&] { return frame.findChild<WeekSchedulePage*>() &&
                                                        frame.findChild<WeekSchedulePage*>()->shownState() == QStringLiteral("days"); });
    QCoreApplication::processEvents();
    frame.grab().save(qEnvironmentVariable("MOVARA_SCREENSHOT_DIR") + QStringLiteral("/week-surface-1440x900.png"));
}

TEST_F(WeekScheduleTest, AWorkoutOnARestDayShowsAtOnceAndIsSent) {
    open();
    rightClick(1);
    QWidget* s = sheet();
    ASSERT_TRUE(s);
    EXPECT_EQ(weekLabelText(s->findChild<QLabel*>(QStringLiteral("weekReplaceTitle"))), QStringLiteral("Aggiungi allenamento"));
    EXPECT_FALSE(option(s, QStringLiteral("Giorno di riposo"))) << "a rest day offers no rest entry";
    FocusPressable* pull = option(s, QStringLiteral("Tirata - Dorso e bicipiti"));
    ASSERT_TRUE(pull);
    // Forgets the reads of the first load, so the GET counted further down can only be one made
    // after the choice.
    backend.clearRequests();
    pull->activate();
    // Waits without moving the test's clock: the new title may not depend on a timer.
    ASSERT_TRUE(testsupport::waitUntil([&] { return title(1) == QStringLiteral("Tirata - Dorso e bicipiti"); }));
    EXPECT_EQ(subtitleOf(1), QStringLiteral("4 esercizi"));
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("PUT"), QStringLiteral("/api/client/schedule/day")));
    const fake::RecordedRequest put = backend.requests(QStringLiteral("PUT"), QStringLiteral("/api/client/schedule/day")).first();
    // The whole body is compared, so an extra field would fail as well as a wrong one.
    EXPECT_EQ(put.jsonObject(), (QJsonObject{{"date", core::currentDate().addDays(1).toString(Qt::ISODate)}, {"workout_id", "w-pull"}}));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return toast() == QStringLiteral("Allenamento sostituito"); }));
    // The week read again from the backend keeps it.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
        return backend.count(QStringLiteral("GET"), QStringLiteral("/api/client/schedule/upcoming")) >= 1 &&
               page->shownState() == QStringLiteral("days");
    }));
    // Lets another second of the test's clock pass, so that a late update putting the old title
    // back would show in the next check.
    ASSERT_TRUE(testsupport::advanceQuietly(clock, 1000));
    EXPECT_EQ(title(1), QStringLiteral("Tirata - Dorso e bicipiti"));
}

TEST_F(WeekScheduleTest, ALongPressMakesTodayARestDayAndARefusalTakesItBack) {
    // The refusal is held until releaseHeld, which leaves time to look at the day between the
    // request and its answer.
    backend.script(QStringLiteral("PUT"), QStringLiteral("/api/client/schedule/day"),
                   fake::Reply::detail(500, QStringLiteral("Errore interno")).heldBack());
    open();
    QWidget* card = section(0)->findChild<QWidget*>(QStringLiteral("weekDayCard"));
    QTest::mousePress(card, Qt::LeftButton, Qt::NoModifier, QPoint(30, 20));
    // The press counts as long at 500 ms: after 499 there must be no sheet, and the one
    // millisecond more opens it. The button stays down throughout.
    clock.advance(499);
    EXPECT_FALSE(page->findChild<QWidget*>(QStringLiteral("weekReplaceSheet")));
    clock.advance(1);
    QWidget* s = sheet();
    ASSERT_TRUE(s) << "the long press opens the sheet";
    // Ends the gesture after the sheet has opened, on the card where it began.
    QTest::mouseRelease(card, Qt::LeftButton, Qt::NoModifier, QPoint(30, 20));
    EXPECT_EQ(weekLabelText(s->findChild<QLabel*>(QStringLiteral("weekReplaceTitle"))), QStringLiteral("Sostituisci allenamento"));
    // Today's own workout is marked and cannot be picked.
    FocusPressable* current = option(s, QStringLiteral("Spinta - Petto e spalle"));
    ASSERT_TRUE(current);
    EXPECT_FALSE(current->hasPressAction());
    EXPECT_TRUE(current->findChild<QLabel*>(QStringLiteral("weekReplaceCurrent")));
    FocusPressable* rest = option(s, QStringLiteral("Giorno di riposo"));
    ASSERT_TRUE(rest);
    rest->activate();
    // Shown while the backend still thinks about it (it answers when the test lets it).
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("PUT"), QStringLiteral("/api/client/schedule/day")));
    // The answer is still held here, so the new title can only come from the page's own change.
    EXPECT_TRUE(testsupport::waitUntil([&] { return title(0) == QStringLiteral("Riposo"); }));
    // A rest day is sent as the workout id "rest", not as a missing or null one.
    EXPECT_EQ(backend.requests(QStringLiteral("PUT"), QStringLiteral("/api/client/schedule/day")).first().jsonObject().value("workout_id"),
              QStringLiteral("rest"));
    backend.releaseHeld();
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return toast() == QStringLiteral("Impossibile aggiornare il giorno"); }));
    // Read once the error toast is up, so by then the day must have its old workout back.
    EXPECT_EQ(title(0), QStringLiteral("Spinta - Petto e spalle")) << "rolled back";
    EXPECT_EQ(page->shownState(), QStringLiteral("days"));
}

TEST_F(WeekScheduleTest, ACompletedDayIsRefusedAndADismissedSheetSendsNothing) {
    QJsonArray days;
    // Both days carry the same workout; day 0 is today and completed, day 1 is tomorrow and open.
    // One exercise each also tests the singular, "1 esercizio".
    for (int i = 0; i < 2; ++i)
        days.append(QJsonObject{{"date", core::currentDate().addDays(i).toString(Qt::ISODate)},
                                {"day_label", i == 0 ? "Oggi" : "Domani"},
                                {"is_today", i == 0},
                                {"completed", i == 0},
                                {"workout_id", "w-legs"},
                                {"workout_title", "Gambe complete"},
                                {"exercises", QJsonArray{QJsonObject{{"name", "Squat"}, {"sets", 5}, {"reps", "5"}}}}});
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/client/schedule/upcoming"), fake::Reply::json(QJsonObject{{"days", days}}));
    open();
    EXPECT_EQ(subtitleOf(0), QStringLiteral("Completato · 1 esercizio"));
    rightClick(0);
    // Read without a wait: the refusal must come from the right click itself, with no sheet
    // opened.
    EXPECT_EQ(toast(), QStringLiteral("Allenamento già completato"));
    EXPECT_FALSE(page->findChild<QWidget*>(QStringLiteral("weekReplaceSheet")));

    rightClick(1);
    QWidget* s = sheet();
    ASSERT_TRUE(s);
    OverlayRoute::pop(s);  // dismissed without a choice
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return !page->findChild<QWidget*>(QStringLiteral("weekReplaceSheet")); }));
    // Gives a late request a second of the test's clock to appear before the count of none is
    // taken.
    ASSERT_TRUE(testsupport::advanceQuietly(clock, 1000));
    EXPECT_EQ(backend.count(QStringLiteral("PUT"), QStringLiteral("/api/client/schedule/day")), 0);
    EXPECT_EQ(title(1), QStringLiteral("Gambe complete"));
}

TEST_F(WeekScheduleTest, AFailedLoadOffersARetryAndAnEmptyReplySaysSo) {
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/client/schedule/upcoming"), fake::Reply::detail(503, QStringLiteral("giù")), 1);
    // Three reads get three answers: the first the 503, the retry this reply without days, and the
    // last, with both scripts used up, the demo backend's own week.
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/client/schedule/upcoming"), fake::Reply::json(QJsonObject{}), 1);
    // Built by hand, because open expects the days and this first load has to end in the error
    // state.
    page = std::make_unique<WeekSchedulePage>(session->container());
    page->resize(1000, 700);
    page->show();
    ASSERT_TRUE(settledOn(QStringLiteral("error")));
    auto* retry = page->findChild<KitPressable*>(QStringLiteral("weekRetry"));
    ASSERT_TRUE(retry);
    retry->activate();
    ASSERT_TRUE(settledOn(QStringLiteral("empty"))) << "a reply without days";
    // The button belongs to the error state, which is over, so its pointer is not kept for later
    // use.
    retry = nullptr;
    page->_reload();
    EXPECT_TRUE(settledOn(QStringLiteral("days"))) << "the demo week once the backend answers";
}

}  // namespace
