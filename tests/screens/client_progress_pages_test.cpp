// The client's pages that the home opens, in the real program with the fake
// backend: the weight input rules, the progress page by period, the weight
// log from the quick action to the reloaded history, the photo gallery with
// a photo added through the physique sheet and one deleted, and the
// calendar's month and day entries; each reached through the home's own
// taps and quick actions.

#include "screens/client_calendar_page.h"
#include "core/wall_clock.h"
#include "screens/client_progress_pages.h"

#include "config/app_fonts.h"
#include "config/app_theme.h"
#include "core/provider_container.h"
#include "core/router.h"
#include "gym_app.h"
#include "providers/client_data_providers.h"
#include "screens/home_screen.h"
#include "support/program_theme.h"
#include "support/session_test.h"
#include "support/test_util.h"
#include "widgets/app_button.h"
#include "widgets/app_toast.h"
#include "widgets/client_surface_page.h"
#include "widgets/file_pickers.h"
#include "widgets/home/home_motion.h"
#include "widgets/home/home_progress_tiles.h"
#include "widgets/overlay_host.h"
#include "widgets/sidebar_kit.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

namespace {

TEST(WeightInput, TypedWeightsAreReadInEitherDecimalMarkAndWithinHumanBounds) {
    struct Case {
        const char* text;
        std::optional<double> weight;
    } cases[] = {
        {"72,4", 72.4}, {"72.4", 72.4}, {" 80 ", 80.0}, {"63,25 kg", 63.25}, {"100KG", 100.0},
        {"20", 20.0},   {"350", 350.0}, {"19,9", std::nullopt},  {"351", std::nullopt}, {"", std::nullopt},
        {"abc", std::nullopt}, {"7a", std::nullopt}, {"72,456", std::nullopt}, {"-70", std::nullopt}, {"1e2", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseWeightInput(QString::fromUtf8(c.text)), c.weight);
    }
    EXPECT_EQ(weightLabel(72.44), QStringLiteral("72,4 kg"));
    EXPECT_EQ(weightLabel(80), QStringLiteral("80 kg"));
    EXPECT_EQ(weightDeltaLabel(1.24), QStringLiteral("+1,2 kg"));
    EXPECT_EQ(weightDeltaLabel(-0.76), QStringLiteral("\u22120,8 kg"));
    EXPECT_EQ(weightDeltaLabel(0.04), QStringLiteral("0 kg"));
}

TEST(CalendarEntries, EntriesAreGroupedByTheirDayAndEveryKindHasALabel) {
    QList<CalendarEvent> events;
    for (const auto& [date, type] : QList<QPair<QString, QString>>{{"2026-03-02", "workout"},
                                                                    {"2026-03-02T18:30:00", "course"},
                                                                    {"", "appointment"},
                                                                    {"ieri", "appointment"},
                                                                    {"2026-03-05", "padel"}}) {
        CalendarEvent e;
        e.date = date;
        e.type = type;
        events << e;
    }
    const auto byDay = calendarEventsByDay(events);
    EXPECT_EQ(byDay.keys().size(), 2) << "entries without a readable date are left out";
    EXPECT_EQ(byDay.value("2026-03-02").size(), 2);
    EXPECT_EQ(calendarKindOf("padel").label, QStringLiteral("Impegno"));
    EXPECT_EQ(calendarKindOf("course").label, QStringLiteral("Lezione"));
    EXPECT_NE(calendarKindOf("course").color, calendarKindOf("appointment").color);
    EXPECT_EQ(calendarMonthTitle(QDate(2026, 12, 17)), QStringLiteral("dicembre 2026"));
    CalendarMonthGrid grid;
    grid.setMonth(QDate(2026, 3, 18));
    EXPECT_EQ(grid.firstShown(), QDate(2026, 2, 23)) << "the Monday on or before the 1st";
}

class ClientPagesTest : public testsupport::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        if (!qEnvironmentVariableIsEmpty("MOVARA_SCREENSHOT_DIR")) {
            // Screenshots in the program's look: its fonts, palette and style.
            AppFonts::install();
            m_theme.emplace();
        }
        GymApp::Options options;
        options.connectServices = false;
        app = std::make_unique<GymApp>(session->container(), options);
        app->resize(1440, 900);
        app->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app.get(), testsupport::kWaitMs));
        ASSERT_TRUE(session->signIn(QStringLiteral("demo.client")));
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return app->router()->location() == QStringLiteral("/home"); }));
    }
    void TearDown() override {
        setFileDialogForTesting({});
        app.reset();
        m_theme.reset();
        SessionTest::TearDown();
    }
    HomeScreen* home() {
        for (HomeScreen* h : app->findChildren<HomeScreen*>())
            if (h->isVisible()) return h;
        return nullptr;
    }
    template <class T>
    T* shown(const QString& name = QString()) {
        T* found = nullptr;
        testsupport::waitUntilAdvancing(clock, [&] {
            for (T* w : app->findChildren<T*>(name))
                if (w->isVisible()) found = w;
            return found != nullptr;
        });
        return found;
    }
    QString labelText(QWidget* in, const QString& name) {
        auto* l = in ? in->findChild<QLabel*>(name) : nullptr;
        return l ? l->text() : QString();
    }
    static QString toastText() {
        QStringList out;
        if (QWidget* toast = currentAppToast())
            for (QLabel* l : toast->findChildren<QLabel*>()) out << l->text();
        return out.join(QLatin1Char(' '));
    }
    // Keeps the window at 1440 × 900 and 1000 × 700 when MOVARA_SCREENSHOT_DIR names a folder.
    void shots(const QString& name) {
        const QString dir = qEnvironmentVariable("MOVARA_SCREENSHOT_DIR");
        if (dir.isEmpty()) return;
        for (const QSize size : {QSize(1440, 900), QSize(1000, 700)}) {
            app->resize(size);
            ASSERT_TRUE(testsupport::advanceQuietly(clock, 1000));
            app->grab().save(QStringLiteral("%1/%2-%3x%4.png").arg(dir, name).arg(size.width()).arg(size.height()));
        }
        app->resize(1440, 900);
        ASSERT_TRUE(testsupport::advanceQuietly(clock, 1000));
    }
    std::unique_ptr<GymApp> app;
    std::optional<testsupport::ProgramTheme> m_theme;
};

TEST_F(ClientPagesTest, TheProgressPageShowsTheHistoryOfEachPeriodFromTheBackend) {
    ASSERT_TRUE(home());
    showProgressSheet(home(), session->container());
    ProgressPage* page = shown<ProgressPage>();
    ASSERT_TRUE(page);
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return page->shownState() == QStringLiteral("data"); }));
    const auto month = session->container().read(weightHistoryProvider(QStringLiteral("month")));
    ASSERT_TRUE(month.hasValue());
    const WeightFigures figures = WeightFigures::of(month.value());
    ASSERT_TRUE(figures.latest);
    EXPECT_EQ(labelText(page, "progressLatestValue"), weightLabel(*figures.latest));
    EXPECT_EQ(labelText(page, "progressGoalValue"), QStringLiteral("60 kg"));
    EXPECT_EQ(labelText(page, "progressDeltaValue"), weightDeltaLabel(figures.delta));
    auto* chart = page->findChild<WeightChart*>();
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->points().size(), figures.values.size());
    EXPECT_EQ(page->findChildren<QWidget*>("progressHistoryRow").size(), figures.values.size());
    shots(QStringLiteral("progress"));

    // The year asks the backend for the year and shows its longer history.
    backend.clearRequests();
    page->findChild<AppActionButton*>("progressPeriod_year")->activate();
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
        auto* c = page->findChild<WeightChart*>();
        return page->period() == QStringLiteral("year") && page->shownState() == QStringLiteral("data") && c &&
               c->points().size() > figures.values.size();
    }));
    const auto asked = backend.requests(QStringLiteral("GET"), QStringLiteral("/api/client/weight-history"));
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_EQ(asked.last().queryValue("period"), std::optional<QString>(QStringLiteral("year")));

    // A client without weigh-ins gets the empty state with the way to the first one.
    // (Every period's fetch gets it: the dashboard below reloads its month too.)
    backend.setHandler([](const fake::RecordedRequest& r) -> std::optional<fake::Reply> {
        if (r.method == "GET" && r.path == "/api/client/weight-history") return fake::Reply::json(QJsonObject{{"data", QJsonArray()}});
        return std::nullopt;
    });
    session->container().invalidate(weightHistoryProvider);
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return page->shownState() == QStringLiteral("empty"); }));
    EXPECT_TRUE(page->findChild<AppActionButton*>("progressFirstWeight"));
}

TEST_F(ClientPagesTest, TheWeightQuickActionLogsTheWeightAndTheHistoryFollows) {
    HomeScreen* h = home();
    ASSERT_TRUE(h);
    h->onFabAction(QStringLiteral("log_weight"));
    LogWeightForm* form = shown<LogWeightForm>();
    ASSERT_TRUE(form) << "the quick action opens the weight log, not a neutral view";

    // A typo is shown under the field and sends nothing.
    backend.clearRequests();
    form->field()->setText(QStringLiteral("6x"));
    form->findChild<AppActionButton*>("logWeightSave")->activate();
    QCoreApplication::processEvents();
    EXPECT_TRUE(form->findChild<QLabel*>("logWeightError")->isVisible());
    EXPECT_TRUE(backend.requests(QStringLiteral("POST"), QStringLiteral("/api/client/log-weight")).isEmpty());

    form->field()->setText(QStringLiteral("61,8"));
    form->findChild<AppActionButton*>("logWeightSave")->activate();
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return !backend.requests(QStringLiteral("POST"), QStringLiteral("/api/client/log-weight")).isEmpty(); }));
    EXPECT_EQ(backend.requests(QStringLiteral("POST"), QStringLiteral("/api/client/log-weight")).last().queryValue("weight"),
              std::optional<QString>(QStringLiteral("61.8")));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return app->findChildren<LogWeightForm*>().isEmpty(); }))
        << "the dialog closes once saved";
    // The month's history is fetched again and ends with today's weight.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
        const auto v = session->container().read(weightHistoryProvider(QStringLiteral("month")));
        return v.hasValue() && WeightFigures::of(v.value()).latest == std::optional<double>(61.8);
    }));

    // A refusal keeps the dialog open with the error toast.
    showProgressSheet(h, session->container());
    ProgressPage* page = shown<ProgressPage>();
    ASSERT_TRUE(page);
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return page->shownState() == QStringLiteral("data"); }));
    EXPECT_EQ(labelText(page, "progressLatestValue"), QStringLiteral("61,8 kg"));
    page->findChild<AppActionButton*>("progressLogWeight")->activate();
    form = shown<LogWeightForm>();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->field()->text(), QStringLiteral("61,8")) << "pre-filled with the latest weight";
    if (!qEnvironmentVariableIsEmpty("MOVARA_SCREENSHOT_DIR"))
        app->grab().save(qEnvironmentVariable("MOVARA_SCREENSHOT_DIR") + QStringLiteral("/log-weight-1440x900.png"));
    backend.script(QStringLiteral("POST"), QStringLiteral("/api/client/log-weight"), fake::Reply::detail(500, "down"), 1);
    form->field()->setText(QStringLiteral("61"));
    form->findChild<AppActionButton*>("logWeightSave")->activate();
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return toastText().contains(QStringLiteral("Impossibile")); }));
    EXPECT_FALSE(app->findChildren<LogWeightForm*>().isEmpty());
}

TEST_F(ClientPagesTest, TheGalleryShowsThePhotosNewestFirstAddsOneAndDeletesOne) {
    ASSERT_TRUE(home());
    // The dashboard's photo tile leads to the gallery.
    showPhotosGallery(home(), session->container());
    PhotosGalleryPage* page = shown<PhotosGalleryPage>();
    ASSERT_TRUE(page);
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return page->shownState() == QStringLiteral("photos"); }));
    ASSERT_EQ(page->photos().size(), 3);
    EXPECT_GT(page->photos().first().value("photo_date").toString(), page->photos().last().value("photo_date").toString());
    shots(QStringLiteral("photos"));

    // A picture chosen through the physique sheet becomes today's photo, first in the list.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("me.jpg"));
    QImage picture(40, 60, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(file, "JPG"));
    setFileDialogForTesting([file](const FileDialogRequest&) { return QStringList{file}; });
    page->findChild<AppActionButton*>("photosAdd")->activate();
    SidebarNavItem* gallery = shown<SidebarNavItem>(QStringLiteral("physiqueGallery"));
    ASSERT_TRUE(gallery);
    gallery->activate();
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return !backend.requests(QStringLiteral("POST"), QStringLiteral("/api/physique/photo/complete")).isEmpty(); }));
    const QString today = core::currentDate().toString(Qt::ISODate);
    EXPECT_EQ(backend.requests(QStringLiteral("POST"), QStringLiteral("/api/physique/photo/complete")).last().jsonObject().value("photo_date"),
              QJsonValue(today));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return page->photos().size() == 4; }));
    EXPECT_EQ(page->photos().first().value("photo_date").toString(), today);

    // Deleting asks first, then the photo leaves the list.
    const QJsonObject oldest = page->photos().last();
    page->deletePhoto(oldest);
    AppActionButton* confirm = nullptr;
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
        for (AppActionButton* b : app->findChildren<AppActionButton*>())
            if (b->isVisible() && b->label() == QStringLiteral("Elimina") && b->variant() == AppActionVariant::danger) confirm = b;
        return confirm != nullptr;
    }));
    confirm->activate();
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return page->photos().size() == 3; }));
    for (const QJsonObject& p : page->photos()) EXPECT_NE(p.value("id"), oldest.value("id"));
}

TEST_F(ClientPagesTest, TheStreakOpensTheCalendarWithTheDaysEntriesOfTheHomeBundle) {
    ASSERT_TRUE(home());
    Pressable* streak = shown<Pressable>(QStringLiteral("homeTourStreak"));
    ASSERT_TRUE(streak);
    streak->activate();
    CalendarPage* page = shown<CalendarPage>();
    ASSERT_TRUE(page) << "the streak opens the calendar page";
    ASSERT_EQ(page->shownState(), QStringLiteral("data")) << "from the bundle the home already holds";
    const QDate today = core::currentDate();
    EXPECT_EQ(page->selectedDay(), today);
    QStringList titles;
    for (const CalendarEvent& e : page->dayEntries()) titles << e.title;
    EXPECT_EQ(titles, QStringList{"Spinta - Petto e spalle"});

    // Two days on: the session with the trainer and the padel court, the person named.
    page->grid()->setFocus();
    QTest::keyClick(page->grid(), Qt::Key_Right);
    QTest::keyClick(page->grid(), Qt::Key_Right);
    EXPECT_EQ(page->selectedDay(), today.addDays(2));
    ASSERT_EQ(page->dayEntries().size(), 2);
    QCoreApplication::processEvents();
    QStringList lines;
    for (QLabel* l : page->findChildren<QLabel*>())
        if (l->isVisible()) lines << l->text();
    EXPECT_TRUE(lines.contains(QStringLiteral("Appuntamento · con @marco.bianchi"))) << lines.join(" | ").toStdString();
    shots(QStringLiteral("calendar"));
    EXPECT_EQ(page->findChild<QLabel*>("calendarMonthTitle")->text(), calendarMonthTitle(today.addDays(2)));

    // The arrows move the month; a day of another month brings its month.
    const QDate shownMonth(today.addDays(2).year(), today.addDays(2).month(), 1);
    EXPECT_EQ(page->grid()->month(), shownMonth);
    page->findChild<AppActionIconButton*>("calendarNextMonth")->activate();
    EXPECT_EQ(page->grid()->month(), shownMonth.addMonths(1));
    page->findChild<AppActionButton*>("calendarToday")->activate();
    EXPECT_EQ(page->grid()->month(), QDate(today.year(), today.month(), 1));
    EXPECT_EQ(page->selectedDay(), today);

    // Opened on a given day (the week panel's days), with nothing planned there.
    showCalendarSheet(home(), session->container(), today.addDays(20));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
        for (CalendarPage* p : app->findChildren<CalendarPage*>())
            if (p->isVisible() && p->selectedDay() == today.addDays(20)) return p->findChild<QWidget*>("calendarDayEmpty") != nullptr;
        return false;
    }));
}

TEST_F(ClientPagesTest, TheTrainerCardOpensTheBookingsSheetWhereAnAppointmentIsCancelled) {
    ASSERT_TRUE(home());
    KitPressable* open = shown<KitPressable>(QStringLiteral("homeTrainerAppointments"));
    ASSERT_TRUE(open);
    open->activate();
    AppointmentsSheetView* sheet = shown<AppointmentsSheetView>();
    ASSERT_TRUE(sheet) << "the trainer card's appointments open the bookings sheet";
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return sheet->shownState() == QStringLiteral("data"); }));
    EXPECT_EQ(sheet->appointmentRows(), 1);
    // The demo's coming lessons, the padel court and the group run (today and later only).
    EXPECT_EQ(sheet->bookingRows(), 4);
    auto* title = sheet->findChild<QLabel*>(QStringLiteral("appointmentTitle"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), QStringLiteral("Sessione con Marco Bianchi"));
    if (!qEnvironmentVariableIsEmpty("MOVARA_SCREENSHOT_DIR")) {
        ASSERT_TRUE(testsupport::advanceQuietly(clock, 1000));
        app->grab().save(qEnvironmentVariable("MOVARA_SCREENSHOT_DIR") + QStringLiteral("/appointments-1440x900.png"));
    }

    // Cancelling asks first; the answer reloads the list without it.
    sheet->findChild<AppActionButton*>("appointmentCancel")->activate();
    AppActionButton* confirm = nullptr;
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
        for (AppActionButton* b : app->findChildren<AppActionButton*>())
            if (b->isVisible() && b->label() == QStringLiteral("Annulla appuntamento")) confirm = b;
        return confirm != nullptr;
    }));
    confirm->activate();
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return !backend.requests(QStringLiteral("POST"), QStringLiteral("/api/appointments/a-71/cancel")).isEmpty(); }));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return sheet->appointmentRows() == 0; }));
    EXPECT_EQ(sheet->bookingRows(), 4);
    EXPECT_TRUE(toastText().contains(QStringLiteral("Appuntamento annullato")));
}

}  // namespace
