// Booking from the real program for the demo client: the sidebar's
// "Prenota" (and the bottom bar's quick action on a narrow window) opens the
// wizard, a session with Sara is booked, and the home shows it afterwards in
// the appointments sheet and the week panel. Pictures of the wizard's steps at
// 1440 × 900 and 1000 × 700 when MOVARA_SCREENSHOT_DIR names a folder.

#include "widgets/booking/appointments_sheet.h"

#include "core/provider_container.h"
#include "core/router.h"
#include "core/wall_clock.h"
#include "gym_app.h"
#include "screens/client/home/home_screen.h"
#include "support/program_theme.h"
#include "support/session_test.h"
#include "support/test_util.h"
#include "widgets/shell/app_bottom_nav.h"
#include "widgets/app_button.h"
#include "widgets/app_toast.h"
#include "widgets/booking/book_appointment_sheet.h"
#include "widgets/shell/booking_surface.h"
#include "widgets/date_picker.h"
#include "widgets/home/home_week_panel.h"
#include "widgets/shell/sidebar_kit.h"

#include <QApplication>
#include <QJsonObject>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <optional>

namespace {

// Runs the whole program window against scripted backend replies and a clock that the tests move
// themselves. The fixture signs the demo client in and waits for the home. Each test then opens
// the wizard its own way, lets walkToSlot fill it in up to the payment, submits, and takes the
// wizard's disappearance as the end of the booking. Widgets are found by object name among the
// visible ones, and waits advance the shared clock so that timers can fire.
const QString kSaraId = QStringLiteral("g1-team-1");

class ClientBookingTest : public testsupport::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        // Pictures are taken with the program's theme, as a person sees the wizard.
        if (testsupport::ProgramTheme::picturesWanted()) m_theme.emplace();
        GymApp::Options options;
        options.connectServices = false;
        app = std::make_unique<GymApp>(session->container(), options);
        app->resize(1440, 900);
        app->show();
        // A failed ASSERT in SetUp keeps the test body from running; TearDown still runs.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app.get(), testsupport::kWaitMs));
        ASSERT_TRUE(session->signIn(QStringLiteral("demo.client")));
        // The sign-in's result alone is not enough: the tests press things on the home at once, so
        // the router has to have arrived there.
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return app->router()->location() == QStringLiteral("/home"); }));
        // The demo professionals already have the client's consent.
        for (const QString& id : {kSaraId})
            backend.script(QStringLiteral("GET"), QStringLiteral("/api/client/consent/check/") + id,
                           fake::Reply::json(QJsonObject{{"has_consent", true}}));
    }
    void TearDown() override {
        // The window was built on the session's container, so it goes first, while the theme and
        // the session still stand. Left to the fixture's destructor, it would outlive the base's
        // TearDown.
        app.reset();
        m_theme.reset();
        SessionTest::TearDown();
    }
    // Searches again on each try of the wait, so a widget that appears late is still found. Of
    // several visible matches the last one wins. The result is null when the wait gives up, which
    // is why callers check it.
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
    // Looks once, without waiting, so null can also serve as the sign that the wizard has closed.
    // Callers ask again each time instead of keeping a pointer that closing could leave dangling.
    BookAppointmentContent* wizard() {
        for (auto* w : app->findChildren<BookAppointmentContent*>())
            if (w->isVisible()) return w;
        return nullptr;
    }
    // Activates the control directly instead of sending a mouse event, so its place on screen does
    // not matter. The name has to belong to a KitPressable.
    void press(const QString& name) {
        KitPressable* b = shown<KitPressable>(name);
        ASSERT_TRUE(b) << name.toStdString();
        b->activate();
        ASSERT_TRUE(testsupport::advanceQuietly(clock, 100, 20));
    }
    bool until(const std::function<bool()>& f) { return testsupport::waitUntilAdvancing(clock, f); }
    // Does nothing, not even the settling wait, when no folder is named, so no step may rely on it
    // to move the clock. The size in the file name keeps the two tests' pictures apart, as both
    // use the prefix "booking". The folder must already exist: save creates none.
    void shot(const QString& name) {
        const QString dir = qEnvironmentVariable("MOVARA_SCREENSHOT_DIR");
        if (dir.isEmpty()) return;
        ASSERT_TRUE(testsupport::advanceQuietly(clock, 1000));
        app->grab().save(QStringLiteral("%1/%2-%3x%4.png").arg(dir, name).arg(app->width()).arg(app->height()));
    }
    // The wizard from its first step to the chosen slot with Sara, taking pictures on the way.
    void walkToSlot(const QDate& day, const QString& prefix) {
        ASSERT_TRUE(until([&] { return wizard() != nullptr; }));
        ASSERT_TRUE(until([&] { return !wizard()->gymProfessionals().isEmpty(); }));
        shot(prefix + QStringLiteral("-types"));
        press(QStringLiteral("bookingType_training"));
        ASSERT_TRUE(until([&] { return !wizard()->loadingProfessionals(); }));
        press(QStringLiteral("bookingProfessionalField"));
        shot(prefix + QStringLiteral("-professionals"));
        press(QStringLiteral("bookingProfessional_") + kSaraId);
        // The rate, the plans and the pack check must all have finished before the walk goes on to
        // the date.
        ASSERT_TRUE(until([&] { return wizard()->sessionRate() && wizard()->trainerPlans() && !wizard()->checkingPackCoverage(); }));
        press(QStringLiteral("bookingDateField"));
        AppDatePicker* picker = shown<AppDatePicker>(QStringLiteral("appDatePicker"));
        ASSERT_TRUE(picker);
        // Choosing a day leaves the picker open for the picture; confirm then hands the date to
        // the wizard.
        picker->chooseDay(day);
        shot(prefix + QStringLiteral("-date"));
        picker->confirm();
        // The date alone would not do: the slots could still be loading when they are read below.
        ASSERT_TRUE(until([&] { return wizard()->selectedDate() == day && !wizard()->loadingSlots(); }));
        QString time;
        // Keeps the first available slot in list order: with 09:00 taken and 09:30 and 10:00 free,
        // it presses bookingSlot_09:30. A day with no free slot stops at the check after the loop.
        for (const QJsonObject& s : wizard()->slots())
            if (time.isEmpty() && s.value(QStringLiteral("available")).toBool()) time = s.value(QStringLiteral("start_time")).toString();
        ASSERT_FALSE(time.isEmpty());
        press(QStringLiteral("bookingSlot_") + time);
        press(QStringLiteral("bookingDuration_90"));
        if (auto* notes = shown<QPlainTextEdit>(QStringLiteral("bookingNotes"))) notes->setPlainText(QStringLiteral("Postura e core"));
        press(QStringLiteral("bookingPay_card"));
        shot(prefix + QStringLiteral("-payment"));
        // Card was chosen for its picture only; cash, pressed last, is the choice in force at
        // submission.
        press(QStringLiteral("bookingPay_cash"));
        shot(prefix + QStringLiteral("-cash"));
        m_time = time;
    }
    // Starts from tomorrow, never today, and passes over days 6 and 7, Saturday and Sunday. From a
    // Wednesday it gives Thursday; from a Friday, Monday.
    static QDate nextWeekday() {
        QDate d = core::currentDate().addDays(1);
        while (d.dayOfWeek() > 5) d = d.addDays(1);
        return d;
    }
    std::unique_ptr<GymApp> app;
    QString m_time;
    std::optional<testsupport::ProgramTheme> m_theme;
};

TEST_F(ClientBookingTest, ASessionBookedFromTheSidebarShowsInTheBookingsSheetAndTheWeek) {
    auto* book = shown<SidebarNavItem>(QStringLiteral("clientSidebarBook"));
    ASSERT_TRUE(book);
    QTest::mouseClick(book, Qt::LeftButton);
    ASSERT_TRUE(until([&] { return wizard() != nullptr; }));
    EXPECT_TRUE(shown<BookingDialogFrame>(QStringLiteral("bookingDialog"))) << "beside the sidebar on a wide window";
    // Taken once, so that the walk, the week panel and the sheet are all held to the same date.
    const QDate day = nextWeekday();
    walkToSlot(day, QStringLiteral("booking"));
    press(QStringLiteral("bookingSubmit"));
    ASSERT_TRUE(until([&] { return wizard() == nullptr; }));
    // Exactly one POST: a submission sent twice fails here, even if the home looks right.
    ASSERT_EQ(backend.requests(QStringLiteral("POST"), QStringLiteral("/api/client/appointments")).size(), 1);

    // The week panel has the appointment on its day.
    ASSERT_TRUE(until([&] {
        for (HomeWeekPanel* p : app->findChildren<HomeWeekPanel*>()) {
            if (!p->isVisible()) continue;
            for (const HomeWeekDay& d : p->shownDays())
                if (d.date == day)
                    for (const HomeWeekItem& i : d.items)
                        if (i.kind == HomeWeekKind::appointment && i.title == QStringLiteral("Appuntamento con Sara Colombo")) return true;
        }
        return false;
    }));
    // The appointments sheet lists it beside the demo's sessions.
    press(QStringLiteral("homeTrainerAppointments"));
    AppointmentsSheetContent* sheet = shown<AppointmentsSheetContent>();
    ASSERT_TRUE(sheet);
    // The rows are read only after loading ends; before that the list could lack the new booking.
    ASSERT_TRUE(until([&] { return !sheet->loading(); }));
    QStringList booked;
    for (const QJsonObject& row : sheet->items())
        if (row.value("trainer_name").toString() == QLatin1String("Sara Colombo"))
            booked << row.value("session_type").toString() + QLatin1Char(' ') + row.value("date").toString();
    // Compares whole strings, such as "Personal Training 2030-01-07", so the row's date must be
    // the plain ISO day with no time after it.
    EXPECT_TRUE(booked.contains(QStringLiteral("Personal Training ") + day.toString(Qt::ISODate))) << booked.join(" | ").toStdString();
    shot(QStringLiteral("booking-after"));
}

// On a compact window the booking stands above the home's bottom bar, as
// the other sheets there do: its card ends above the bar and its veil
// covers the bar too.
TEST_F(ClientBookingTest, OnACompactWindowTheQuickActionOpensTheBookingAboveTheBar) {
    app->resize(1000, 700);
    ASSERT_TRUE(testsupport::advanceQuietly(clock, 1000));
    AppBottomNav::_resetQuickActionsGuard();  // the process's, not this test's
    // The order matters: the first click opens the quick actions, the second picks the booking
    // among them.
    for (const char* name : {"bottomNavAction", "quickAction_book_appointment"}) {
        QWidget* w = shown<QWidget>(QString::fromLatin1(name));
        ASSERT_TRUE(w) << name;
        QTest::mouseClick(w, Qt::LeftButton);
        ASSERT_TRUE(testsupport::advanceQuietly(clock, 1000));
    }
    ASSERT_TRUE(until([&] { return wizard() != nullptr; }));
    auto* frame = shown<BookingDialogFrame>(QStringLiteral("bookingDialog"));
    auto* bar = shown<AppBottomNav>(QStringLiteral("appBottomNav"));
    ASSERT_TRUE(bar) << "the booking hid the bar (a page over the whole window)";
    // The bar, the veil and the card have different parents, so each is mapped to the window
    // before they are compared.
    const QRect barBox(bar->mapTo(app.get(), QPoint(0, 0)), bar->size());
    ASSERT_TRUE(frame);
    const QRect veil(frame->mapTo(app.get(), QPoint(0, 0)), frame->size());
    EXPECT_TRUE(veil.contains(barBox)) << "the veil covers the bar";
    const QRect card(frame->card()->mapTo(app.get(), QPoint(0, 0)), frame->card()->size());
    // QRect::bottom() is the last row inside the card: a card ending at row 619 and a bar starting
    // at 620 touch without intersecting.
    EXPECT_FALSE(card.intersects(barBox)) << "the card ends at " << card.bottom() << ", the bar starts at " << barBox.top();
    EXPECT_GE(card.top(), 0);
    // The wizard must sit inside the measured card; otherwise the checks above would say nothing
    // about where it stands.
    EXPECT_TRUE(frame->card()->isAncestorOf(wizard()));
    walkToSlot(nextWeekday(), QStringLiteral("booking"));
    press(QStringLiteral("bookingSubmit"));
    ASSERT_TRUE(until([&] { return wizard() == nullptr; }));
    EXPECT_EQ(backend.requests(QStringLiteral("POST"), QStringLiteral("/api/client/appointments")).size(), 1);
}

}  // namespace
