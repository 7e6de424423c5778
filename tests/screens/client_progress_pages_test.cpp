// The client's pages that the home opens, in the real program with the fake
// backend: the photo gallery from the home's photo tile with a photo added
// and one deleted, the calendar's month and day entries and the bookings
// sheet; each reached through the home's own taps. (The progress page and
// the weight log are tested in tests/widgets/progress/.)

#include "screens/client_calendar_page.h"
#include "core/wall_clock.h"
#include "screens/client_progress_pages.h"
#include "widgets/progress/photos_gallery_page.h"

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

// Reads no widget and no backend, so it stays a plain test outside the fixture. It covers
// grouping, labels and the first cell of the month grid.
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
    // The five entries leave two keys. The plain date and the one with a time both fall on
    // 2026-03-02, the padel entry has 2026-03-05, and the empty date and "ieri" give no key at
    // all.
    const auto byDay = calendarEventsByDay(events);
    EXPECT_EQ(byDay.keys().size(), 2) << "entries without a readable date are left out";
    EXPECT_EQ(byDay.value("2026-03-02").size(), 2);
    EXPECT_EQ(calendarKindOf("padel").label, QStringLiteral("Impegno"));
    EXPECT_EQ(calendarKindOf("course").label, QStringLiteral("Lezione"));
    EXPECT_NE(calendarKindOf("course").color, calendarKindOf("appointment").color);
    // The day does not show in the title: 17 December gives only the month's name and the year.
    EXPECT_EQ(calendarMonthTitle(QDate(2026, 12, 17)), QStringLiteral("dicembre 2026"));
    CalendarMonthGrid grid;
    // A day in the middle of the month is passed on purpose, as the grid must go by the month
    // alone. 1 March 2026 is a Sunday, so the first cell lies six days back, on 23 February.
    grid.setMonth(QDate(2026, 3, 18));
    EXPECT_EQ(grid.firstShown(), QDate(2026, 2, 23)) << "the Monday on or before the 1st";
}

// Signs in through the session and drives the app built on the same container, so a test starts on
// the home with the backend's demo data. Tests reach a page by activating the home's widgets and
// then read the page's state and the requests the backend recorded.
class ClientPagesTest : public testsupport::SessionTest {
protected:
    // The order matters: the base makes the session whose container the app needs, and the theme
    // has to be in place before the first widget is built. A failed assertion here keeps the test
    // body from running, while TearDown still runs.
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
        // Pages are looked up by isVisible, which needs a window that is really shown.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app.get(), testsupport::kWaitMs));
        ASSERT_TRUE(session->signIn(QStringLiteral("demo.client")));
        // Signing in does not by itself mean the home is there. The wait for the route keeps a
        // test from looking for tiles too early.
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return app->router()->location() == QStringLiteral("/home"); }));
    }
    // Undoes SetUp from the end. The fake file dialog is taken away so it can't answer in a later
    // test, and the app goes before the theme it is drawn with and before the session whose
    // container it was given.
    void TearDown() override {
        setFileDialogForTesting({});
        app.reset();
        m_theme.reset();
        SessionTest::TearDown();
    }
    // Hidden home screens are passed over, and null is returned when none is visible. It does not
    // wait, unlike shown().
    HomeScreen* home() {
        for (HomeScreen* h : app->findChildren<HomeScreen*>())
            if (h->isVisible()) return h;
        return nullptr;
    }
    // Polls until a visible widget of the type exists and returns it, or null when the wait runs
    // out, so callers assert on the result before using it. A null name matches widgets of any
    // name. When several are visible in the same pass, the last one found wins.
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
    // Joins the texts of all the toast's labels with spaces, so a check should look for a part of
    // the result and not for the whole. With no toast the string is empty.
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
        // The wait after each resize lets the layout settle before the picture is taken. A name
        // such as "photos" gives photos-1440x900.png and photos-1000x700.png.
        for (const QSize size : {QSize(1440, 900), QSize(1000, 700)}) {
            app->resize(size);
            ASSERT_TRUE(testsupport::advanceQuietly(clock, 1000));
            app->grab().save(QStringLiteral("%1/%2-%3x%4.png").arg(dir, name).arg(size.width()).arg(size.height()));
        }
        // Back to the size set in SetUp, so the steps that follow run at the same size whether or
        // not pictures were taken.
        app->resize(1440, 900);
        ASSERT_TRUE(testsupport::advanceQuietly(clock, 1000));
    }
    // Released by hand in TearDown. Left to the fixture's destructor, the members would go in
    // reverse order and the theme would be gone before the window.
    std::unique_ptr<GymApp> app;
    // Empty unless screenshots are asked for; resetting it while empty does nothing.
    std::optional<testsupport::ProgramTheme> m_theme;
};

// Follows the number of photos through the whole path: 14 from the backend, 15 after the upload,
// 14 again after the deletion.
TEST_F(ClientPagesTest, TheHomesPhotoTileOpensTheGalleryWhereAPhotoIsAddedAndOneDeleted) {
    ASSERT_TRUE(home());
    // The dashboard's photo tile leads to the gallery.
    QWidget* tile = shown<QWidget>(QStringLiteral("homePhotoTile"));
    ASSERT_TRUE(tile);
    // The named tile is only the content; the widget that takes the tap is its parent. The cast
    // gives null if the tile is ever moved out of its Pressable.
    auto* press = qobject_cast<Pressable*>(tile->parentWidget());
    ASSERT_TRUE(press);
    press->activate();
    PhotosGalleryPage* page = shown<PhotosGalleryPage>();
    ASSERT_TRUE(page);
    // The page is visible before its photos have arrived, so its state is awaited before they are
    // counted.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return page->shownState() == QStringLiteral("photos"); }));
    ASSERT_EQ(page->photos().size(), 14);
    shots(QStringLiteral("photos"));

    // A picture chosen through "Aggiungi" becomes today's photo.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("me.jpg"));
    QImage picture(40, 60, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(file, "JPG"));
    // Has to be set before the gallery source is activated, as that is what asks for a file. The
    // path is captured by value, and the folder lives to the end of the test, so the picture is
    // still there when the upload reads it.
    setFileDialogForTesting([file](const FileDialogRequest&) { return QStringList{file}; });
    page->findChild<AppActionButton*>("photosAdd")->activate();
    SidebarNavItem* gallery = shown<SidebarNavItem>(QStringLiteral("photosSourceGallery"));
    ASSERT_TRUE(gallery);
    gallery->activate();
    KitPressable* side = shown<KitPressable>(QStringLiteral("photoTag-SIDE"));
    ASSERT_TRUE(side);
    side->activate();
    shown<AppActionButton>(QStringLiteral("photosTagUpload"))->activate();
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return !backend.requests(QStringLiteral("POST"), QStringLiteral("/api/physique/photo/complete")).isEmpty(); }));
    const QString today = core::currentDate().toString(Qt::ISODate);
    // The body of the completing request shows that the chosen tag and today's date went along
    // with the picture.
    const QJsonObject sent = backend.requests(QStringLiteral("POST"), QStringLiteral("/api/physique/photo/complete")).last().jsonObject();
    EXPECT_EQ(sent.value("photo_date"), QJsonValue(today));
    EXPECT_EQ(sent.value("category"), QJsonValue(QStringLiteral("SIDE")));
    // The request is recorded before the page has taken in the answer, so the list needs a wait of
    // its own. The new photo comes last, as the list runs from oldest to newest.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return page->photos().size() == 15; }));
    EXPECT_EQ(page->photos().last().value("photo_date").toString(), today);

    // A photo opened large is deleted from there.
    const QJsonObject oldest = page->photos().first();
    page->openPhoto(0);
    AppActionButton* remove = shown<AppActionButton>(QStringLiteral("photoDelete"));
    ASSERT_TRUE(remove);
    remove->activate();
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return page->photos().size() == 14; }));
    // A count of 14 alone would also fit the loss of another photo, so the ids are compared as
    // well.
    for (const QJsonObject& p : page->photos()) EXPECT_NE(p.value("photo_id"), oldest.value("photo_id"));
}

TEST_F(ClientPagesTest, TheStreakOpensTheCalendarWithTheDaysEntriesOfTheHomeBundle) {
    ASSERT_TRUE(home());
    Pressable* streak = shown<Pressable>(QStringLiteral("homeTourStreak"));
    ASSERT_TRUE(streak);
    streak->activate();
    CalendarPage* page = shown<CalendarPage>();
    ASSERT_TRUE(page) << "the streak opens the calendar page";
    // Checked at once with no wait: the page must have its data when it appears, without a loading
    // state first.
    ASSERT_EQ(page->shownState(), QStringLiteral("data")) << "from the bundle the home already holds";
    const QDate today = core::currentDate();
    EXPECT_EQ(page->selectedDay(), today);
    QStringList titles;
    for (const CalendarEvent& e : page->dayEntries()) titles << e.title;
    EXPECT_EQ(titles, QStringList{"Spinta - Petto e spalle"});

    // Two days on: the session with the trainer and the padel court, the person named.
    page->grid()->setFocus();
    // Each key press moves the selection on by one day, so two presses reach the day after
    // tomorrow.
    QTest::keyClick(page->grid(), Qt::Key_Right);
    QTest::keyClick(page->grid(), Qt::Key_Right);
    EXPECT_EQ(page->selectedDay(), today.addDays(2));
    ASSERT_EQ(page->dayEntries().size(), 2);
    // Lets posted events run before the labels are read; labels that are not visible are then
    // skipped.
    QCoreApplication::processEvents();
    QStringList lines;
    for (QLabel* l : page->findChildren<QLabel*>())
        if (l->isVisible()) lines << l->text();
    EXPECT_TRUE(lines.contains(QStringLiteral("Appuntamento · con @marco.bianchi"))) << lines.join(" | ").toStdString();
    shots(QStringLiteral("calendar"));
    // The expected month is worked out from the selected day, not from today. On 30 March two days
    // on is 1 April, and the title must have moved to April.
    EXPECT_EQ(page->findChild<QLabel*>("calendarMonthTitle")->text(), calendarMonthTitle(today.addDays(2)));

    // The arrows move the month; a day of another month brings its month.
    const QDate shownMonth(today.addDays(2).year(), today.addDays(2).month(), 1);
    EXPECT_EQ(page->grid()->month(), shownMonth);
    page->findChild<AppActionIconButton*>("calendarNextMonth")->activate();
    EXPECT_EQ(page->grid()->month(), shownMonth.addMonths(1));
    // Brings back both things that were moved, the month shown and the selected day.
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
    // One appointment and four bookings are counted apart, so that the cancelling below can be
    // seen to touch only the first.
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
    // The confirming button is found by its text anywhere in the app, as it appears only after the
    // first tap.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
        for (AppActionButton* b : app->findChildren<AppActionButton*>())
            if (b->isVisible() && b->label() == QStringLiteral("Annulla appuntamento")) confirm = b;
        return confirm != nullptr;
    }));
    confirm->activate();
    // The id is part of the path, so a cancel sent for another appointment would not end this
    // wait.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return !backend.requests(QStringLiteral("POST"), QStringLiteral("/api/appointments/a-71/cancel")).isEmpty(); }));
    // The row goes only after the answer has been handled, hence a second wait. The bookings must
    // still be four.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return sheet->appointmentRows() == 0; }));
    EXPECT_EQ(sheet->bookingRows(), 4);
    EXPECT_TRUE(toastText().contains(QStringLiteral("Appuntamento annullato")));
}

}  // namespace
