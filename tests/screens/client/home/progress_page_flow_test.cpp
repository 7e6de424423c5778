// The progress page and the weight log in the real program with the demo
// backend, reached from the client home: the records panel's "Progressi",
// the home's quick action, the periods asked for and shown, a goal set, a
// weight logged for yesterday, and the new client's empty cards. With
// MOVARA_SCREENSHOT_DIR set it keeps the page in both looks at three sizes.

#include "config/app_fonts.h"
#include "config/client_colors.h"
#include "core/provider_container.h"
#include "core/router.h"
#include "core/wall_clock.h"
#include "gym_app.h"
#include "providers/client_data_providers.h"
#include "screens/client/home/home_screen.h"
#include "support/program_theme.h"
#include "support/session_test.h"
#include "support/test_util.h"
#include "widgets/app_button.h"
#include "widgets/app_toast.h"
#include "widgets/shell/client_surface_page.h"
#include "widgets/home/client_home_tour.h"
#include "widgets/home_motion.h"
#include "widgets/home_panel.h"
#include "widgets/home_panel_bits.h"
#include "widgets/progress/log_weight_dialog.h"
#include "widgets/progress/progress_charts.h"
#include "widgets/progress/progress_page.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace {

// Runs the real GymApp on the test session's container, so what a test does to the widgets can be
// checked against the requests recorded by `backend`. A test calls openApp() first, because the
// other helpers search the children of `app`. Waiting goes through helpers that take the session's
// `clock`; they report a timeout as false or a null pointer, which the test has to assert on.
class ProgressFlowTest : public testsupport::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        // Fonts and theme are set up for picture runs alone; in other runs m_theme stays empty,
        // and resetting it in TearDown does nothing.
        if (testsupport::ProgramTheme::picturesWanted()) {
            AppFonts::install();
            m_theme.emplace();
        }
    }
    void TearDown() override {
        // The window goes first, since it was built on the session's container and drawn with the
        // theme, then the theme, and the base class's session last.
        app.reset();
        m_theme.reset();
        // The look is static state that outlives the window. The picture test ends on the light
        // one, and the next test would start with it.
        ClientColors::setLight(false);
        SessionTest::TearDown();
    }
    // Shows the window, signs the user in and waits for the home. It returns void because the
    // ASSERT macros inside need that.
    void openApp(const QString& user, QSize size = QSize(1440, 900)) {
        GymApp::Options options;
        options.connectServices = false;
        app = std::make_unique<GymApp>(session->container(), options);
        app->resize(size);
        app->show();
        // Children of a window that is not shown report isVisible() as false, and the other
        // helpers look for visible widgets.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app.get(), testsupport::kWaitMs));
        ClientHomeTour::markSeen(*session->prefs);  // the home's tour would cover the page's pictures
        ASSERT_TRUE(session->signIn(user));
        // A successful sign-in does not yet mean that the home is up, so the router's location is
        // waited for as well.
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return app->router()->location() == QStringLiteral("/home"); }));
    }
    // Gives the first visible home screen and skips hidden ones; null when there is none.
    HomeScreen* home() {
        for (HomeScreen* h : app->findChildren<HomeScreen*>())
            if (h->isVisible()) return h;
        return nullptr;
    }
    // Waits for a visible T, with the given object name or, without one, whatever its name. The
    // loop does not stop at the first match, so among several visible ones the last in child order
    // is returned. After a timeout the result is null.
    template <class T>
    T* shown(const QString& name = QString()) {
        T* found = nullptr;
        testsupport::waitUntilAdvancing(clock, [&] {
            // Cleared at each poll, so that a widget seen earlier and since hidden or deleted is
            // not handed back.
            found = nullptr;
            for (T* w : app->findChildren<T*>(name))
                if (w->isVisible()) found = w;
            return found != nullptr;
        });
        return found;
    }
    // The page once its weight and strength sections show the backend's answers.
    bool settled(ProgressPage* page) {
        // The two sections alone are not enough: the body's target opacity must also be back at
        // 1.0. The period test waits for the same value after its switch.
        return testsupport::waitUntilAdvancing(clock, [&] {
            return page->bodyTargetOpacity() == 1.0 && page->findChild<QWidget*>(QStringLiteral("weight-section")) &&
                   page->findChild<QWidget*>(QStringLiteral("strength-section"));
        });
    }
    // Collects the texts of the labels with this name under root. isHidden() is true just for
    // labels hidden themselves, so a label inside a hidden parent is still listed. Tests compare
    // the whole list, which also catches a second label.
    QStringList texts(QWidget* root, const QString& name) {
        QStringList out;
        for (QLabel* l : root->findChildren<QLabel*>(name))
            if (!l->isHidden()) out << l->text();
        return out;
    }
    // Joins the texts of the toast's labels with blanks, so tests look for a part of the result
    // rather than compare the whole. Without a toast it is empty.
    static QString toastText() {
        QStringList out;
        if (QWidget* toast = currentAppToast())
            for (QLabel* l : toast->findChildren<QLabel*>()) out << l->text();
        return out.join(QLatin1Char(' '));
    }
    // The GETs to this path since the last clearRequests().
    QList<fake::RecordedRequest> gets(const char* path) { return backend.requests(QStringLiteral("GET"), QString::fromLatin1(path)); }
    // Saves the window as a PNG in the screenshot directory, creating the directory if needed;
    // without the variable it returns at once.
    void shot(const QString& name) {
        const QString dir = qEnvironmentVariable("MOVARA_SCREENSHOT_DIR");
        if (dir.isEmpty()) return;
        QDir().mkpath(dir);
        // Moves the clock on before grabbing, so that motion started by the previous step has time
        // to end.
        ASSERT_TRUE(testsupport::advanceQuietly(clock, 1500));
        EXPECT_TRUE(app->grab().save(QStringLiteral("%1/%2.png").arg(dir, name)));
    }
    // Members are destroyed in reverse order, which would take m_theme before the window; the
    // resets in TearDown give the opposite order.
    std::unique_ptr<GymApp> app;
    std::optional<testsupport::ProgramTheme> m_theme;
};

TEST_F(ProgressFlowTest, TheRecordsPanelOpensThePageWhereEachPeriodIsAskedForAndShown) {
    openApp(QStringLiteral("demo.client"));
    HomePanelHost* records = shown<HomePanelHost>(QStringLiteral("home-panel-records"));
    ASSERT_TRUE(records);
    HomePanelLink* link = nullptr;
    // Once the panel shows its records, the home asks for nothing more.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
        // Looked up again at each poll, so the pointer used after the wait comes from the same
        // pass that found the records.
        link = records->findChild<HomePanelLink*>();
        return link && records->findChild<QWidget*>(QStringLiteral("home-records-data"));
    }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    // From here on the recorded requests belong to the page. A late one from the home would upset
    // the count of two below.
    backend.clearRequests();
    link->activate();
    ProgressPage* page = shown<ProgressPage>();
    ASSERT_TRUE(page) << "\"Progressi\" opens the progress page";
    ASSERT_TRUE(settled(page));
    EXPECT_EQ(page->period(), QStringLiteral("month"));
    EXPECT_EQ(texts(page, QStringLiteral("progressPeriodLabel")), QStringList{QStringLiteral("Ultimi 30 giorni")});
    for (const char* path : {"/api/client/strength-progress", "/api/client/exercise-details"})
        for (const fake::RecordedRequest& r : gets(path)) EXPECT_EQ(r.queryValue("period"), std::optional<QString>(QStringLiteral("month")));
    EXPECT_EQ(gets("/api/client/exercise-details").size(), 2);
    // The lifts can come after the sections that settled() waits for, and the row count below
    // needs them in place.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return page->findChild<QWidget*>(QStringLiteral("top-lifts")); }));
    // The demo month: ten weigh-ins down toward 60 kg, the projection toward it.
    EXPECT_EQ(page->weightStats().count, 10);
    EXPECT_EQ(page->weightStats().projection.kind, ProjectionKind::toward);
    EXPECT_TRUE(page->findChild<QWidget*>(QStringLiteral("projection-toward")));
    EXPECT_TRUE(page->findChild<TimeSeriesChart*>(QStringLiteral("weight-chart")));
    EXPECT_TRUE(page->findChild<TimeSeriesChart*>(QStringLiteral("strength-chart")));
    EXPECT_EQ(page->findChildren<QWidget*>(QStringLiteral("lift-row")).size(), 6) << "seven lifts, the six heaviest";

    // "Anno" asks every source for the year.
    backend.clearRequests();
    // The list was just emptied: the month's requests would otherwise fail the check that each
    // recorded one asks for the year.
    KitPressable* year = page->findChild<PeriodSelector*>()->segment(QStringLiteral("year"));
    ASSERT_TRUE(year);
    QTest::mouseClick(year, Qt::LeftButton);
    // The month has ten weigh-ins, so a count above 10 cannot be the month's data still on show
    // after the period has changed.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
        return page->period() == QStringLiteral("year") && page->weightStats().count > 10 && page->bodyTargetOpacity() == 1.0;
    }));
    EXPECT_EQ(texts(page, QStringLiteral("progressPeriodLabel")), QStringList{QStringLiteral("Ultimo anno")});
    for (const char* path : {"/api/client/weight-history", "/api/client/strength-progress", "/api/client/exercise-details"}) {
        // The loop below would pass over an empty list without checking anything, so at least one
        // request is required first.
        ASSERT_FALSE(gets(path).isEmpty()) << path;
        for (const fake::RecordedRequest& r : gets(path)) EXPECT_EQ(r.queryValue("period"), std::optional<QString>(QStringLiteral("year")));
    }
}

// The page stays open under the dialog while the weight is saved, which lets the end of the test
// check that it follows without being reopened.
TEST_F(ProgressFlowTest, TheQuickActionLogsYesterdaysWeightAndThePageFollows) {
    openApp(QStringLiteral("demo.client"));
    HomeScreen* h = home();
    ASSERT_TRUE(h);
    showProgressSheet(h, session->container());
    ProgressPage* page = shown<ProgressPage>();
    ASSERT_TRUE(page);
    ASSERT_TRUE(settled(page));
    // The quick action opens the weight log from her last weight, 63,4 kg
    // (never a made-up 70,0).
    h->onFabAction(QStringLiteral("log_weight"));
    LogWeightDialog* dialog = shown<LogWeightDialog>();
    ASSERT_TRUE(dialog) << "the quick action opens the weight dialog";
    EXPECT_EQ(dialog->field()->text(), QStringLiteral("63,4"));
    // The day comes from the program's own clock source.
    const QDate yesterday = core::currentDate().addDays(-1);
    dialog->setDate(yesterday);
    dialog->field()->setText(QStringLiteral("61,8"));
    // Emptied just before saving, so the single POST and the profile's GET checked below can only
    // come from this save.
    backend.clearRequests();
    dialog->saveButton()->activate();
    // Closed here means gone from the widget tree, not merely hidden.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return app->findChildren<LogWeightDialog*>().isEmpty(); }))
        << "the dialog closes once saved";
    const auto logs = backend.requests(QStringLiteral("POST"), QStringLiteral("/api/client/log-weight"));
    ASSERT_EQ(logs.size(), 1);
    // Typed and shown with a decimal comma, sent with a point: "61,8" in the field becomes 61.8 in
    // the query.
    EXPECT_EQ(logs.last().queryValue("weight"), std::optional<QString>(QStringLiteral("61.8")));
    EXPECT_EQ(logs.last().queryValue("weight_date"), std::optional<QString>(yesterday.toString(Qt::ISODate)));
    EXPECT_TRUE(toastText().contains(QStringLiteral("Peso registrato: 61,8 kg"))) << toastText().toStdString();
    // Every period and the profile reload: yesterday's weight is in the month the page shows.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
        for (const TimePoint& p : parseWeightPoints(session->container().read(weightHistoryProvider(QStringLiteral("month"))).value()))
            if (p.date == yesterday && p.value == 61.8) return page->weightStats().count == 11;
        return false;
    }));
    EXPECT_FALSE(gets("/api/client/data").isEmpty()) << "the profile reloads";
}

// The metrics tile opens the page; the weight tile's "+" opens the weight
// log from the month's last weight.
TEST_F(ProgressFlowTest, TheWeightTilesWayIn) {
    openApp(QStringLiteral("demo.client"));
    Pressable* metrics = shown<Pressable>(QStringLiteral("homeTourMetrics"));
    ASSERT_TRUE(metrics);
    metrics->activate();
    ProgressPage* page = shown<ProgressPage>();
    ASSERT_TRUE(page);
    page->findChild<AppActionIconButton*>(QStringLiteral("progressBack"))->activate();
    // The weight tile is on the home, so the test waits until the page is gone before looking for
    // it.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return app->findChildren<ProgressPage*>().isEmpty(); }))
        << "the back control closes the page";
    QWidget* tile = shown<QWidget>(QStringLiteral("homeMetricsTile"));
    ASSERT_TRUE(tile);
    KitPressable* plus = nullptr;
    // The tile can be there before its "+", so the button is waited for separately.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
        for (KitPressable* k : tile->findChildren<KitPressable*>())
            if (k->isVisible()) plus = k;
        return plus != nullptr;
    }));
    plus->activate();
    LogWeightDialog* dialog = shown<LogWeightDialog>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->field()->text(), QStringLiteral("63,4")) << "the month's last weight";
    dialog->close();
    // Closed without saving; the test ends once the dialog has left the widget tree.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return app->findChildren<LogWeightDialog*>().isEmpty(); }));
}

// The page keeps its two named sections for a client without data, so settled() works here too,
// and the empty cards are looked for after it.
TEST_F(ProgressFlowTest, ANewClientSeesTheEmptyCards) {
    openApp(QStringLiteral("demo.nuovo"));
    // The start card's first step, "Registra il peso", leads to the page.
    Pressable* step = nullptr;
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
        // The step is recognised by its stepId property, not by its text.
        for (Pressable* p : app->findChildren<Pressable*>())
            if (p->isVisible() && p->property("stepId").toString() == QStringLiteral("weight")) step = p;
        return step != nullptr;
    }));
    step->activate();
    ProgressPage* page = shown<ProgressPage>();
    ASSERT_TRUE(page);
    ASSERT_TRUE(settled(page));
    EXPECT_TRUE(page->findChild<QWidget*>(QStringLiteral("weight-empty")));
    QWidget* strength = page->findChild<QWidget*>(QStringLiteral("strength-empty"));
    ASSERT_TRUE(strength);
    // Searching inside the strength card keeps the labels of the weight card out of the list.
    EXPECT_EQ(texts(strength, QStringLiteral("emptyTitle")), QStringList{QStringLiteral("La tua forza, allenamento dopo allenamento")});
    EXPECT_FALSE(page->findChild<QWidget*>(QStringLiteral("top-lifts")));
    // "Vai agli allenamenti" closes the page and shows the workout library.
    strength->findChild<AppActionButton*>(QStringLiteral("emptyAction"))->activate();
    // The route and the page's removal are waited for one after the other, since they need not
    // happen in the same moment.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return app->router()->location() == QStringLiteral("/workouts"); }));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return app->findChildren<ProgressPage*>().isEmpty(); }));
}

// The page in both looks at a wide, a medium and a narrow window, at the top
// and at the strength section, with the two dialogs; kept only for people.
TEST_F(ProgressFlowTest, ThePageInEachLookAndSize) {
    // Skipping returns before openApp(), so `app` is still null in TearDown, where resetting it is
    // harmless.
    if (!testsupport::ProgramTheme::picturesWanted()) GTEST_SKIP() << "pictures only with MOVARA_SCREENSHOT_DIR";
    openApp(QStringLiteral("demo.client"));
    for (const bool light : {false, true}) {
        ClientColors::setLight(light);
        const QString look = light ? QStringLiteral("light") : QStringLiteral("dark");
        // Two looks by three sizes make six rounds, and each opens and closes a page of its own.
        for (const QSize size : {QSize(1440, 900), QSize(900, 800), QSize(600, 900)}) {
            app->resize(size);
            ASSERT_TRUE(testsupport::advanceQuietly(clock, 300));
            showProgressSheet(home(), session->container());
            ProgressPage* page = shown<ProgressPage>();
            ASSERT_TRUE(page);
            ASSERT_TRUE(settled(page));
            // Gives for instance "progress-dark-1440x900", to which each picture adds its suffix,
            // so "-top" is saved as progress-dark-1440x900-top.png.
            const QString base = QStringLiteral("progress-%1-%2x%3").arg(look).arg(size.width()).arg(size.height());
            shot(base + QStringLiteral("-top"));
            auto* scroll = page->findChild<QScrollArea*>(QStringLiteral("progressScroll"));
            QWidget* strength = page->findChild<QWidget*>(QStringLiteral("strengthTitle"));
            // The title's position is taken within the scrolled content, so it does not depend on
            // the current scroll value. A title at y 900 scrolls to 884, leaving 16 pixels above
            // it; the scroll bar limits values beyond its range.
            scroll->verticalScrollBar()->setValue(strength->mapTo(scroll->widget(), QPoint(0, 0)).y() - 16);
            if (auto* chart = page->findChild<TimeSeriesChart*>(QStringLiteral("strength-chart"))) {
                ASSERT_TRUE(testsupport::advanceQuietly(clock, 300));
                // Multiplying before dividing matters with integers: 600 pixels give x 400, while
                // 2 / 3 on its own would be 0.
                const QPoint at(chart->width() * 2 / 3, chart->height() / 2);
                QTest::mouseMove(chart, at);
            }
            shot(base + QStringLiteral("-strength"));
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
            shot(base + QStringLiteral("-end"));
            // The weight chart's picture is taken from the top again, after the one at the end of
            // the page.
            scroll->verticalScrollBar()->setValue(0);
            if (auto* chart = page->findChild<TimeSeriesChart*>(QStringLiteral("weight-chart"))) {
                QTest::mouseMove(chart, QPoint(chart->width() - 30, chart->height() / 2));
                shot(base + QStringLiteral("-hover"));
            }
            // The dialogs are pictured at the widest and the narrowest size; the 900 pixel round
            // skips them.
            if (size.width() == 1440 || size.width() == 600) {
                page->_logWeight(page->weightStats().current);
                ASSERT_TRUE(shown<LogWeightDialog>());
                shot(base + QStringLiteral("-log"));
                shown<LogWeightDialog>()->close();
                // The first dialog has to be gone before the goal's opens, or it would be in that
                // picture.
                ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return app->findChildren<LogWeightDialog*>().isEmpty(); }));
                page->_editGoal(page->weightStats().goal);
                ASSERT_TRUE(shown<QWidget>(QStringLiteral("goalDialog")));
                shot(base + QStringLiteral("-goal"));
                shown<AppActionButton>(QStringLiteral("goalCancel"))->activate();
                ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return !app->findChild<QWidget*>(QStringLiteral("goalDialog")); }));
            }
            page->findChild<AppActionIconButton*>(QStringLiteral("progressBack"))->activate();
            // A page left over from this round could be the one that shown<ProgressPage>() finds
            // in the next.
            ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return app->findChildren<ProgressPage*>().isEmpty(); }));
        }
    }
}

}  // namespace
