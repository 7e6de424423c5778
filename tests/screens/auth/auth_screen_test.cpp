/*
 * Works the sign-in screen with simulated keys and clicks against a fake backend, and checks the
 * requests, the session state, the toasts and the widgets on the page. The fixtures build on one
 * another: the first opens the screen and types, the second reads card order and Tab order, the
 * third puts the program's theme on the application. The field accessors go through `screen`, so
 * open() has to come before them. Sign-ins and popups finish in the event loop, so the tests wait
 * for a condition before they check, and hold a reply back when they need to look at a sign-in
 * still running.
 */
#include "screens/auth/auth_screen.h"

#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "providers/auth_notifier.h"
#include "providers/auth_provider.h"
#include "providers/session_providers.h"
#include "screens/auth/auth_frame.h"
#include "screens/auth/login_form.h"
#include "screens/auth/register_form.h"
#include "config/app_theme.h"
#include "services/api_client.h"
#include "support/program_theme.h"
#include "support/session_test.h"
#include "support/test_util.h"
#include "widgets/app_anim.h"
#include "widgets/app_toast.h"
#include "widgets/date_picker.h"
#include "widgets/elided_text.h"
#include "widgets/password_field.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QWheelEvent>

namespace {

class AuthScreenTest : public testsupport::SessionTest {
protected:
    // The screen was built on the session's container, so the window, and the screen with it, goes
    // before the session does.
    void TearDown() override {
        window.reset();
        SessionTest::TearDown();
    }
    // Shows the screen in a fresh window and handles the events pending after the show. Calling it
    // again replaces the window, which deletes the earlier screen, so pointers into that one must
    // not be kept.
    AuthScreen* open(AuthMode mode = AuthMode::login) {
        window = std::make_unique<QWidget>();
        window->resize(900, 900);
        // The window owns the screen as its Qt parent. No layout joins the two, so each is sized
        // by hand, here and in the tests that resize them.
        screen = new AuthScreen(session->container(), mode, window.get());
        screen->resize(900, 900);
        window->show();
        QCoreApplication::processEvents();
        return screen;
    }
    // Gives an empty string when no toast is up, so a test can wait for the text to become
    // non-empty.
    QString toastText() {
        QWidget* toast = currentAppToast();
        auto* label = toast ? toast->findChild<QLabel*>(QStringLiteral("appToastMessage")) : nullptr;
        return label ? label->text() : QString();
    }
    QLineEdit* username() { return screen->login().loginUsernameField(); }
    PasswordField* password() { return screen->login().loginPasswordField(); }
    // Empties both fields before typing, since the username can come filled in with the last one
    // used. An empty argument types nothing and leaves its field blank.
    void type(const QString& user, const QString& pass) {
        username()->clear();
        QTest::keyClicks(username(), user);
        password()->clearPassword();
        QTest::keyClicks(password(), pass);
    }
    AuthStatus status() { return session->state().status; }

    std::unique_ptr<QWidget> window;
    // Owned by `window`: null before the first open(), and valid only until the window is reset or
    // replaced.
    AuthScreen* screen = nullptr;
};

TEST_F(AuthScreenTest, AFailedLoginClearsThePasswordAndShowsTheErrorAsToastAndInline) {
    open();
    type(QStringLiteral("  demo.client "), QStringLiteral("wrong-password"));
    QTest::keyClick(password(), Qt::Key_Return);
    // The status alone could already hold before the request has gone out; the error marks the end
    // of the attempt.
    ASSERT_TRUE(testsupport::waitUntil([&] { return status() == AuthStatus::unauthenticated && session->state().error; }));
    const QString expected = QStringLiteral("Username o password non validi");
    EXPECT_EQ(*session->state().error, expected);
    EXPECT_TRUE(password()->password().isEmpty());
    EXPECT_TRUE(password()->text().isEmpty());
    EXPECT_EQ(toastText(), expected);
    EXPECT_EQ(screen->login().loginErrorText()->text(), expected);
    EXPECT_TRUE(screen->login().loginErrorText()->isVisibleTo(window.get()));
    // The username went out trimmed, case kept.
    const auto sent = backend.requests(QStringLiteral("POST"), QStringLiteral("/api/auth/login"));
    ASSERT_EQ(sent.size(), 1);
    // The & closes the value, so a trailing blank sent along with the name would break the match.
    EXPECT_TRUE(sent[0].body.contains("username=demo.client&")) << sent[0].body.toStdString();
}

// The third case types only blanks as the username, which counts as empty once trimmed, although a
// password is there.
TEST_F(AuthScreenTest, EmptyFieldsAskForBothAndSendNothing) {
    open();
    const QList<QPair<QString, QString>> cases = {{"", "demo1234"}, {"demo.client", ""}, {"   ", "x"}};
    for (const auto& [u, p] : cases) {
        type(u, p);
        // Submits both ways, by the button's click() and by a mouse event.
        screen->submitButton()->click();
        QTest::mouseClick(screen->submitButton(), Qt::LeftButton);
        EXPECT_EQ(toastText(), QStringLiteral("Inserisci username e password")) << u.toStdString();
    }
    // Counted over the whole test: three cases with two submits each must leave no request at all.
    EXPECT_EQ(backend.count(QStringLiteral("POST"), QStringLiteral("/api/auth/login")), 0);
}

TEST_F(AuthScreenTest, EnterDuringARunningSignInSendsNoSecondRequest) {
    open();
    // The held reply keeps the sign-in in its loading state until releaseHeld(), which gives the
    // second Enter and the click a running sign-in to meet.
    backend.script(QStringLiteral("POST"), QStringLiteral("/api/auth/login"),
                   fake::Reply::detail(401, QStringLiteral("Invalid credentials")).heldBack(), 1);
    type(QStringLiteral("demo.owner"), QStringLiteral("demo1234"));
    QTest::keyClick(password(), Qt::Key_Return);
    ASSERT_TRUE(testsupport::waitUntil([&] { return status() == AuthStatus::loading; }));
    EXPECT_TRUE(screen->submitButton()->isLoading());
    EXPECT_FALSE(screen->submitButton()->isActive());
    EXPECT_TRUE(screen->shell()->isLoading());
    QTest::keyClick(password(), Qt::Key_Return);
    QTest::mouseClick(screen->submitButton(), Qt::LeftButton);
    // The request has to be at the backend before the held reply is let go.
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("POST"), QStringLiteral("/api/auth/login")));
    backend.releaseHeld();
    ASSERT_TRUE(testsupport::waitUntil([&] { return status() == AuthStatus::unauthenticated; }));
    // Counted only after the sign-in has ended, so a second request sent meanwhile would be
    // included.
    EXPECT_EQ(backend.count(QStringLiteral("POST"), QStringLiteral("/api/auth/login")), 1);
}

TEST_F(AuthScreenTest, TheSignOutNoticeIsShownExactlyOnce) {
    auto api = session->container().read(apiClientProvider);
    // Set before open(), as the screen takes the reason when it comes up. Showing it empties the
    // optional, and that is what keeps a later show from repeating it.
    api->kickReason = ApiClient::sessionTakenOverText();
    open();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !toastText().isEmpty(); }));
    EXPECT_EQ(toastText(), ApiClient::sessionTakenOverText());
    EXPECT_FALSE(api->kickReason.has_value());
    // Rebuilds (session changes, showing again) do not show it again.
    showAppToast(screen, QStringLiteral("altro"));
    // Another toast has taken the notice's place above, so finding the notice's text at the end
    // would mean it was shown again.
    screen->hide();
    screen->show();
    type(QStringLiteral("demo.client"), QStringLiteral("nope"));
    QTest::keyClick(password(), Qt::Key_Return);
    ASSERT_TRUE(testsupport::waitUntil([&] { return status() == AuthStatus::unauthenticated && session->state().error; }));
    // Waits for queued work too, so that a notice shown late would still be caught.
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_NE(toastText(), ApiClient::sessionTakenOverText());
}

TEST_F(AuthScreenTest, TheLastUsernameIsOfferedAndTypedTextSurvivesAModeSwitch) {
    // A sign-in followed by a logout leaves the username behind that the next screen offers.
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.trainer")));
    testsupport::run(session->notifier().logout());
    open();
    EXPECT_EQ(username()->text(), QStringLiteral("demo.trainer"));

    type(QStringLiteral("demo.nutri"), QStringLiteral("pw"));
    // The switch only hides the login's fields; their text stays in them and is checked on the way
    // back.
    screen->setMode(AuthMode::register_);
    EXPECT_EQ(screen->submitButton()->text(), QStringLiteral("Registrati"));
    EXPECT_FALSE(screen->submitButton()->hasAction()) << "no ticks yet";
    EXPECT_FALSE(username()->isVisibleTo(window.get()));
    EXPECT_TRUE(screen->registration().registerEmailField()->isVisibleTo(window.get()));
    screen->setMode(AuthMode::login);
    EXPECT_EQ(username()->text(), QStringLiteral("demo.nutri"));
    EXPECT_EQ(password()->password(), QStringLiteral("pw"));
    EXPECT_FALSE(screen->registration().registerEmailField()->isVisibleTo(window.get()));
    // The route can switch the mode as well: the screen stands in login mode here, and the path
    // alone takes it to the registration.
    core::RouteState state;
    state.path = QStringLiteral("/register");
    screen->updateRouteState(state);
    EXPECT_EQ(screen->mode(), AuthMode::register_);
}

}  // namespace

namespace {

TEST_F(AuthScreenTest, TheForgottenCredentialsLinkOpensTheRecoveryChoices) {
    open();
    QWidget* link = screen->login().forgotCredentialsLink();
    ASSERT_TRUE(link);
    QTest::mouseClick(link, Qt::LeftButton, Qt::NoModifier, link->rect().center());
    QWidget* menu = nullptr;
    // The predicate stores what it finds, so `menu` is set once the wait succeeds. The menu is
    // looked up under the window, not under the screen.
    ASSERT_TRUE(testsupport::waitUntil([&] { return (menu = window->findChild<QWidget*>(QStringLiteral("appMenu"))) != nullptr; }));
    EXPECT_EQ(menu->findChildren<QWidget*>(QStringLiteral("menuEntry")).size(), 3);
    QStringList labels;
    for (ElidedText* l : menu->findChildren<ElidedText*>(QStringLiteral("menuLabel"))) labels << l->text();
    EXPECT_EQ(labels, (QStringList{"Password", "Username", "Sono dello staff"}));
    QTest::keyClick(menu, Qt::Key_Escape);
}

}  // namespace

namespace {

// The page as a person meets it: order, keyboard, one spinner, the notice
// look of an empty-fields warning, toasts clear of the footer link.
class AuthPageTest : public AuthScreenTest {
protected:
    // Climbs from the widget to the ancestor that is a direct child of the card, because a field
    // may sit inside a wrapper, and gives that ancestor's place in the card's layout. A null
    // widget or one outside the card gives -1.
    int indexInCard(QWidget* w) {
        for (QWidget* p = w; p; p = p->parentWidget()) {
            if (p->parentWidget() == screen->shell()->card()) return screen->shell()->card()->layout()->indexOf(p);
        }
        return -1;
    }
    // Focuses `from`, presses Tab `steps` times and lists where the focus lands after each press;
    // `from` itself is not in the list.
    QList<QWidget*> tabWalk(QWidget* from, int steps) {
        QList<QWidget*> out;
        from->setFocus(Qt::TabFocusReason);
        for (int i = 0; i < steps; ++i) {
            // Each key goes to the widget that has the focus at that moment, as it would for a
            // person. The window must be active, because focusWidget() is null without a focus.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            out << QApplication::focusWidget();
        }
        return out;
    }
    QWidget* apple() { return window->findChild<QWidget*>(QStringLiteral("appleSignIn")); }
    QWidget* switchLink() { return window->findChild<QWidget*>(QStringLiteral("authSwitch")); }
};

TEST_F(AuthPageTest, TheSocialButtonComesBeforeTheRecoveryLinkAndTabReadsThePageInOrder) {
    open();
    // Asserted first, since a missing button would give index -1 and so pass the first comparison
    // below.
    ASSERT_TRUE(apple());
    EXPECT_LT(indexInCard(apple()), indexInCard(screen->login().forgotCredentialsLink()));
    EXPECT_LT(indexInCard(screen->submitButton()), indexInCard(apple()));

    QTest::keyClicks(username(), QStringLiteral("demo.client"));
    EXPECT_EQ(tabWalk(username(), 5),
              (QList<QWidget*>{password(), screen->submitButton(), apple(), screen->login().forgotCredentialsLink(),
                               switchLink()}));

    screen->setMode(AuthMode::register_);
    QCoreApplication::processEvents();
    RegisterFormLogic& r = screen->registration();
    // Nine steps from the role chooser: entries 0 to 5 run from the username to the gym code, 6 is
    // the invite code, 7 and 8 are the ticks.
    const QList<QWidget*> walk = tabWalk(r.registerRoleSelector(), 9);
    // The code fields are composite widgets; the focus lands on the line edit inside them, so that
    // is what the walk is compared with.
    EXPECT_EQ(walk.mid(0, 6), (QList<QWidget*>{r.registerUsernameField(), r.registerEmailField(), r.registerPasswordField(),
                                               r.registerConfirmPasswordField(), r.registerBirthDateField(),
                                               r.registerGymCodeField()->findChild<QLineEdit*>()}));
    EXPECT_EQ(walk[6], r.registerInviteCodeField()->findChild<QLineEdit*>());
    // The two ticks follow; the button waits for them, so Tab goes on to the Apple button.
    EXPECT_EQ(walk[7]->parentWidget(), r.registerConsents());
    EXPECT_EQ(walk[8]->parentWidget(), r.registerConsents());
    EXPECT_EQ(tabWalk(walk[8], 2), (QList<QWidget*>{apple(), switchLink()}));
}

// A sign-in builds no field of the registration; the first switch to it
// builds them all, in the page's order for the keyboard (the tab walk above)
// and for a screen reader (the card's accessible children).
TEST_F(AuthPageTest, TheRegistrationIsBuiltOnlyOnTheFirstSwitchToIt) {
    // Object names of the parts, eleven in all. A part missing from this list would escape the
    // count of parts, though not the comparison of widget totals.
    const QStringList registrationParts = {
        QStringLiteral("registerRole"),      QStringLiteral("registerUsername"),  QStringLiteral("registerEmail"),
        QStringLiteral("registerPassword"),  QStringLiteral("registerConfirm"),   QStringLiteral("registerBirthDate"),
        QStringLiteral("registerGymCode"),   QStringLiteral("registerInviteCode"), QStringLiteral("registerTerms"),
        QStringLiteral("registerHealth"),    QStringLiteral("trainerInviteBanner")};
    // Counts the names found at any depth under the screen, so a part built but still hidden
    // counts as well.
    const auto builtParts = [&] {
        int built = 0;
        for (const QString& name : registrationParts) built += screen->findChild<QWidget*>(name) ? 1 : 0;
        return built;
    };
    open();
    // Waits for queued work, so that a registration built just after the first show would be
    // found.
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_EQ(builtParts(), 0);
    const qsizetype widgetsAtFirstShow = screen->findChildren<QWidget*>().size();

    screen->setMode(AuthMode::register_);
    QCoreApplication::processEvents();
    EXPECT_EQ(builtParts(), registrationParts.size());
    // The total must grow by more than the eleven parts, as they bring inner widgets of their own.
    EXPECT_GT(screen->findChildren<QWidget*>().size(), widgetsAtFirstShow + registrationParts.size());
    // A screen reader reads the card's children in the order they stand on the page.
    QWidget* card = screen->shell()->card();
    // The layout gives the order on the page. Items without a widget, such as spacers, are passed
    // over.
    QList<QObject*> onThePage;
    for (int i = 0; i < card->layout()->count(); ++i)
        if (QWidget* w = card->layout()->itemAt(i)->widget()) onThePage << w;
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(card);
    ASSERT_TRUE(reader);
    // Keeps only the accessible children that are also in the layout, in the reader's order. A
    // child the reader lacks makes the lists differ just as a swapped pair does.
    QList<QObject*> read;
    for (int i = 0; i < reader->childCount(); ++i)
        if (QAccessibleInterface* child = reader->child(i); child && onThePage.contains(child->object())) read << child->object();
    EXPECT_EQ(read, onThePage);

    // Back to the login and again: nothing is built twice.
    screen->setMode(AuthMode::login);
    // Taken after the return to the login, so the second switch is measured against a screen that
    // already holds both forms.
    const qsizetype widgetsOnceBuilt = screen->findChildren<QWidget*>().size();
    screen->setMode(AuthMode::register_);
    QCoreApplication::processEvents();
    EXPECT_EQ(screen->findChildren<QWidget*>().size(), widgetsOnceBuilt);
    EXPECT_TRUE(screen->registration().registerEmailField()->isVisibleTo(window.get()));
}

// The held reply freezes the page in the middle of a sign-in, when the button and the veil are
// both in their loading state.
TEST_F(AuthPageTest, SigningInShowsOneSpinner) {
    open();
    backend.script(QStringLiteral("POST"), QStringLiteral("/api/auth/login"),
                   fake::Reply::detail(401, QStringLiteral("Invalid credentials")).heldBack(), 1);
    type(QStringLiteral("demo.owner"), QStringLiteral("demo1234"));
    QTest::keyClick(password(), Qt::Key_Return);
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("POST"), QStringLiteral("/api/auth/login")));
    ASSERT_EQ(status(), AuthStatus::loading);
    EXPECT_TRUE(screen->submitButton()->isLoading());
    EXPECT_TRUE(screen->shell()->isLoading());        // the veil still blocks the page
    EXPECT_FALSE(screen->shell()->veilShowsSpinner());  // but leaves the spinner to the button
    backend.releaseHeld();
    // Lets the sign-in finish before the fixture is taken down.
    ASSERT_TRUE(testsupport::waitUntil([&] { return status() == AuthStatus::unauthenticated; }));
}

TEST_F(AuthPageTest, TheEmptyFieldsWarningIsANoticeWithoutTheSuccessMark) {
    open();
    screen->submitButton()->click();
    QTest::mouseClick(screen->submitButton(), Qt::LeftButton);
    // A fatal check, because a matching text also proves that a toast exists, and the loop below
    // uses currentAppToast() without testing it.
    ASSERT_EQ(toastText(), QStringLiteral("Inserisci username e password"));
    AppGlyphIcon* icon = nullptr;  // not a Q_OBJECT: found by its C++ type
    for (QWidget* w : currentAppToast()->findChildren<QWidget*>())
        if (auto* i = dynamic_cast<AppGlyphIcon*>(w)) icon = i;
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->glyph(), AppIcons::attention);
    EXPECT_FALSE(icon->glyph() == AppIcons::tickCircle);
}

TEST_F(AuthPageTest, AToastLeavesTheFooterLinkUncovered) {
    // Two sizes by two modes make four runs, each with a screen of its own.
    for (const QSize size : {QSize(900, 620), QSize(480, 700)}) {
        for (const AuthMode mode : {AuthMode::login, AuthMode::register_}) {
            SCOPED_TRACE(std::to_string(size.width()) + (mode == AuthMode::login ? " login" : " register"));
            // Takes the previous run's window away before the next one is built; open() alone
            // would delete it only after making the new one.
            window.reset();
            open(mode);
            window->resize(size);
            screen->resize(size);
            QCoreApplication::processEvents();
            // Scrolled to the end, where the footer link is.
            auto* scroll = screen->shell()->findChild<QScrollArea*>();
            ASSERT_TRUE(scroll);
            // The range is up to date only after the events of the resize have been handled, hence
            // the processEvents() before this.
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
            QCoreApplication::processEvents();
            showAppToast(screen, QStringLiteral("Inserisci username e password"), ToastOptions::notice());
            QWidget* toast = currentAppToast();
            ASSERT_TRUE(toast);
            // Both rectangles are brought into the window's coordinates, since the link lies
            // inside the scrolled card and the toast does not share its parent.
            const QRect link(switchLink()->mapTo(window.get(), QPoint(0, 0)), switchLink()->size());
            const QRect pill(toast->mapTo(window.get(), QPoint(0, 0)), toast->size());
            // Allows an overlap of up to 20 px between the two rectangles: with the toast's top at
            // 560, the link may end at 580 but not at 581.
            EXPECT_LE(link.bottom(), pill.top() + 20) << "link " << link.bottom() << " toast " << pill.top();
        }
    }
}

TEST_F(AuthPageTest, TheHiddenInviteBannerLeavesNoGapUnderTheTitle) {
    open(AuthMode::register_);
    QCoreApplication::processEvents();
    auto* banner = window->findChild<QWidget*>(QStringLiteral("trainerInviteBanner"));
    ASSERT_TRUE(banner);
    // isHidden() tells whether the banner itself was hidden, whatever the state of its parents.
    // The wrapper around it must then fold to height 0.
    EXPECT_TRUE(banner->isHidden());
    EXPECT_EQ(banner->parentWidget()->height(), 0);
    // The role chooser follows the title after one spacing of the card only.
    QWidget* title = screen->shell()->card()->findChild<AuthTitle*>();
    ASSERT_TRUE(title);
    // Maps the point just below the title's last row, so the difference to the role chooser's top
    // is the gap itself.
    const int titleBottom = title->mapTo(window.get(), QPoint(0, title->height())).y();
    const int roleTop = screen->registration().registerRoleSelector()->mapTo(window.get(), QPoint(0, 0)).y();
    // The limit is 2 * 12 + 2 = 26 px.
    EXPECT_LE(roleTop - titleBottom, 2 * 12 + 2);
}

TEST_F(AuthPageTest, TheBirthDatePickerIsItalianAndReachesAYearDecadesBack) {
    // 165 days and 10 hours are 3970 hours, or 14,292,000,000 ms. That is beyond a 32-bit int, so
    // the product starts from a long long. The jump comes before open(), so the screen is built
    // with the new date.
    clock.jumpWallClock((165ll * 24 + 10) * 3600 * 1000);  // 15 June 2026, 10:00
    // Every year expected below is counted from this date, so the test stops here if the clock
    // starts from another day.
    ASSERT_EQ(clock.now().date(), QDate(2026, 6, 15));
    open(AuthMode::register_);
    QLineEdit* field = screen->registration().registerBirthDateField();
    // The field takes no typed date: Space or Return opens the picker, and the text is filled in
    // from the chosen day.
    EXPECT_TRUE(field->isReadOnly());
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_EQ(field->placeholderText(), QStringLiteral("Data di nascita"));
    field->setFocus(Qt::TabFocusReason);
    QTest::keyClick(field, Qt::Key_Space);
    AppDatePicker* picker = nullptr;
    ASSERT_TRUE(testsupport::waitUntil([&] { return (picker = window->findChild<AppDatePicker*>()) != nullptr; }));
    EXPECT_EQ(picker->weekdayLabels(), (QStringList{"L", "M", "M", "G", "V", "S", "D"}));
    EXPECT_EQ(picker->monthTitle(), QStringLiteral("giugno 2008"));  // 18 years ago
    EXPECT_EQ(picker->selected(), QDate(2008, 6, 15));
    // 1 June 2008 was a Sunday: with Monday first it sits in the last column of the first row.
    EXPECT_EQ(picker->dayRect(QDate(2008, 6, 1)).left(), picker->dayRect(QDate(2008, 6, 2)).left() + 6 * picker->dayRect(QDate(2008, 6, 2)).width());
    // The month title opens the years: 1971 is one click there, then a day.
    QTest::mouseClick(picker, Qt::LeftButton, Qt::NoModifier, picker->monthTitleRect().center().toPoint());
    EXPECT_EQ(picker->mode(), AppDatePicker::Mode::years);
    EXPECT_FALSE(picker->yearRect(2008).isNull());
    // yearRect() is null while a year is out of view, so the list is wheeled up one notch (120) at
    // a time. The limit of 20 turns ends the loop if 1971 never appears, and the assertion after
    // it reports that.
    for (int i = 0; i < 20 && picker->yearRect(1971).isNull(); ++i) {
        QWheelEvent up(QPointF(50, 200), QPointF(), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                       false);
        QApplication::sendEvent(picker, &up);
    }
    ASSERT_FALSE(picker->yearRect(1971).isNull());
    QTest::mouseClick(picker, Qt::LeftButton, Qt::NoModifier, picker->yearRect(1971).center().toPoint());
    // Choosing a year returns to the days and keeps the month, so June 2008 becomes June 1971.
    EXPECT_EQ(picker->mode(), AppDatePicker::Mode::days);
    EXPECT_EQ(picker->monthTitle(), QStringLiteral("giugno 1971"));
    QTest::mouseClick(picker, Qt::LeftButton, Qt::NoModifier, picker->dayRect(QDate(1971, 6, 3)).center().toPoint());
    QTest::mouseClick(window->findChild<QWidget*>(QStringLiteral("datePickerConfirm")), Qt::LeftButton);
    // The date reaches the form after the confirmation, so it is waited for rather than read at
    // once.
    ASSERT_TRUE(testsupport::waitUntil([&] { return screen->registration().birthDate().has_value(); }));
    EXPECT_EQ(*screen->registration().birthDate(), QDate(1971, 6, 3));
    EXPECT_EQ(field->text(), QStringLiteral("03/06/1971"));
    // No day later than 14 years ago can be chosen.
    QTest::keyClick(field, Qt::Key_Return);
    // Fetches the picker again, as the pointer from the first opening belongs to a dialog that has
    // been confirmed.
    ASSERT_TRUE(testsupport::waitUntil([&] { return (picker = window->findChild<AppDatePicker*>()) != nullptr; }));
    picker->showMonth(QDate(2012, 6, 1));
    // 2026 - 14 = 2012, so 15 June 2012 is the last day allowed. The 16th is refused and leaves
    // the earlier selection standing; the 15th is taken.
    picker->chooseDay(QDate(2012, 6, 16));
    EXPECT_EQ(picker->selected(), QDate(1971, 6, 3));
    picker->chooseDay(QDate(2012, 6, 15));
    EXPECT_EQ(picker->selected(), QDate(2012, 6, 15));
    // The picker now holds 15 June 2012; cancelling drops that and the form keeps the date
    // confirmed before.
    picker->cancel();
    QCoreApplication::processEvents();
    EXPECT_EQ(*screen->registration().birthDate(), QDate(1971, 6, 3));
}

}  // namespace

namespace {

// The program's theme and style on the application for one test, as the program has it.
class ThemedAuthPageTest : public AuthPageTest {
protected:
    void SetUp() override {
        AuthPageTest::SetUp();
        theme.emplace();
    }
    // The base class deletes the window first, so no widget of the page is left when the theme is
    // taken off the application.
    void TearDown() override {
        AuthPageTest::TearDown();
        theme.reset();
    }
    // Optional so that the theme starts and ends inside SetUp and TearDown, and not with the
    // fixture object.
    std::optional<testsupport::ProgramTheme> theme;
};

TEST_F(ThemedAuthPageTest, TheRegisterPageScrollsWithTheThemesSlimBar) {
    open(AuthMode::register_);
    // Low enough for the registration to overflow, which is what brings up the scroll bar.
    window->resize(900, 560);
    screen->resize(900, 560);
    QCoreApplication::processEvents();
    auto* scroll = screen->shell()->findChild<QScrollArea*>();
    ASSERT_TRUE(scroll);
    QScrollBar* bar = scroll->verticalScrollBar();
    // The bar gets its range only once the layout has settled, so the test waits for it.
    ASSERT_TRUE(testsupport::waitUntil([&] { return bar->isVisible() && bar->maximum() > 0; }));
    const AppThemeData theme = AppTheme::darkTheme();
    // The theme's thickness, no arrow buttons: the stock bar is wider and has them.
    EXPECT_EQ(bar->width(), theme.scrollBar.thickness);
    // Filled in by hand from the bar, because QScrollBar's own initStyleOption() is protected.
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = Qt::Vertical;
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.pageStep = bar->pageStep();
    option.sliderPosition = option.sliderValue = bar->value();
    // Asks the bar's style where the lower arrow button would be; an empty height means that the
    // style draws none.
    const QRect addLine = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarAddLine, bar);
    EXPECT_LE(addLine.height(), 0) << "an arrow button";
}

}  // namespace
