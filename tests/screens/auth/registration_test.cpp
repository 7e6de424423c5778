/*
 * Checks the registration rules at two levels. The plain tests call the functions in the
 * registration namespace directly, with an Input value or a fixed date, and need neither window
 * nor backend. The RegistrationFormTest cases fill in the form of a shown AuthScreen, submit it,
 * and read the toast, the session state and the JSON body that the fake backend received. The
 * order of the checks matters throughout, because one failure is reported at a time.
 */
#include "screens/auth/register_form.h"

#include "core/provider_container.h"
#include "providers/auth_notifier.h"
#include "providers/auth_provider.h"
#include "screens/auth/auth_frame.h"
#include "screens/auth/auth_screen.h"
#include "support/session_test.h"
#include "support/test_util.h"
#include "widgets/app_anim.h"
#include "widgets/app_toast.h"
#include "widgets/password_field.h"

#include <QAbstractButton>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

using registration::Input;

// A fixed day keeps the age cases from changing with the calendar. Exactly 14 years earlier is 1
// January 2012.
const QDate kToday(2026, 1, 1);

// The starting point that each case damages; unchanged, it passes normalCheck(). The username has
// outer spaces and capitals, which usernameValid() alone would refuse, so normalCheck() has to
// clean it first. The password has exactly 8 characters, the shortest length accepted.
Input valid() {
    Input in;
    in.username = QStringLiteral(" Mario.Rossi ");
    in.email = QStringLiteral("mario@example.com");
    in.password = QStringLiteral("abcdefgh");
    in.confirmation = QStringLiteral("abcdefgh");
    in.termsAccepted = true;
    in.healthDataConsent = true;
    in.birthDate = QDate(2000, 5, 3);
    return in;
}

const QString kUsernameToast = QStringLiteral(
    "Username non valido. Usa 3\u201330 caratteri minuscoli, numeri, \"_\" o \".\" (no spazi n\u00e9 simboli).");
const QString kAgeToast = QStringLiteral(
    "Devi avere almeno 14 anni per registrarti. Per gli utenti pi\u00f9 giovani \u00e8 richiesto il consenso di un "
    "genitore \u2014 contattaci.");

// A row that breaks two things proves an order. "no email" also withdraws the terms, yet the email
// text is expected, so the email check must come before the terms check. Moving a check in
// normalCheck() can therefore fail a row that seems to be about another field.
TEST(RegistrationChecks, TheNormalChecksFailInTheirFixedOrder) {
    // Each row breaks one more thing than the next: the earliest check must win.
    struct Case {
        const char* name;
        std::function<void(Input&)> breakIt;
        QString toast;  // empty: passes
        // Compared only for rows that expect a failure; in passing rows the value has no effect.
        bool isError;
    };
    // Some rows sit on a boundary. An email of two spaces counts as absent, not as malformed.
    // Eight spaces are a long enough password, so the password is not trimmed before it is
    // measured. With today as 1 January 2026, a birth date of 1 January 2012 gives 14 and passes,
    // while 2 January 2012 still gives 13.
    const QList<Case> cases = {
        {"empty password", [](Input& i) { i.password.clear(); i.email.clear(); }, "Username e password sono obbligatori", false},
        {"empty username", [](Input& i) { i.username.clear(); }, "Username e password sono obbligatori", false},
        {"bad username", [](Input& i) { i.username = "a..b"; i.email.clear(); }, kUsernameToast, false},
        {"no email", [](Input& i) { i.email = "  "; i.termsAccepted = false; }, "Inserisci un'email valida per la verifica account", true},
        {"bad email", [](Input& i) { i.email = "mario@example"; i.termsAccepted = false; }, "Email non valida", true},
        {"no terms", [](Input& i) { i.termsAccepted = false; i.healthDataConsent = false; },
         "Devi accettare i Termini e la Privacy Policy per continuare", true},
        {"no health", [](Input& i) { i.healthDataConsent = false; i.confirmation = "x"; },
         "Devi acconsentire al trattamento dei dati sanitari per usare le funzioni fitness", true},
        {"mismatch", [](Input& i) { i.confirmation = "abcdefgX"; i.birthDate.reset(); }, "Le password non corrispondono", true},
        {"7 chars", [](Input& i) { i.password = i.confirmation = "abcdefg"; i.birthDate.reset(); },
         "La password deve avere almeno 8 caratteri", true},
        {"8 spaces pass the length", [](Input& i) { i.password = i.confirmation = "        "; }, "", true},
        {"no birth date", [](Input& i) { i.birthDate.reset(); }, "Inserisci la tua data di nascita", true},
        {"14 from today", [](Input& i) { i.birthDate = QDate(2012, 1, 1); }, "", true},
        {"one day short of 14", [](Input& i) { i.birthDate = QDate(2012, 1, 2); }, kAgeToast, true},
        {"all valid", [](Input&) {}, "", true},
    };
    for (const Case& c : cases) {
        // A fresh copy for each row, so what one row breaks cannot reach the next.
        Input in = valid();
        c.breakIt(in);
        const auto failure = registration::normalCheck(in, kToday);
        if (c.toast.isEmpty()) {
            EXPECT_FALSE(failure.has_value()) << c.name << ": " << (failure ? failure->text.toStdString() : "");
            continue;
        }
        ASSERT_TRUE(failure.has_value()) << c.name;
        EXPECT_EQ(failure->text, c.toast) << c.name;
        EXPECT_EQ(failure->isError, c.isError) << c.name;
    }
}

// One Input is changed step by step, so each expectation depends on the fields left broken above
// it.
TEST(RegistrationChecks, TheInviteWayChecksOnlyItsOwnFieldsInItsOwnOrder) {
    Input in = valid();
    in.healthDataConsent = false;
    in.birthDate.reset();
    in.email = QStringLiteral("not an email");
    EXPECT_FALSE(registration::inviteCheck(in).has_value()) << "no format, consent or birth-date check";
    in.email.clear();
    in.termsAccepted = false;
    // Email and terms are both broken here, and the email is reported.
    EXPECT_EQ(registration::inviteCheck(in)->text, QStringLiteral("Inserisci un'email per la verifica account"));
    in.email = QStringLiteral("x@y.it");
    in.password = in.confirmation = QStringLiteral("short");
    // The terms are still refused from the step above, so the length check comes before the terms
    // here, whereas normalCheck() reports the terms first.
    EXPECT_EQ(registration::inviteCheck(in)->text, QStringLiteral("La password deve avere almeno 8 caratteri"));
    in.password = in.confirmation = QStringLiteral("longenough");
    EXPECT_EQ(registration::inviteCheck(in)->text, QStringLiteral("Devi accettare i Termini e la Privacy Policy per continuare"));
}

TEST(RegistrationChecks, UsernamesAgesAndDateTexts) {
    // usernameValid() takes the name as it stands: a capital or a space fails. The other refused
    // names have a dot at either end, two dots in a row, or a length outside 3 to 30, with 30
    // accepted and 31 not.
    const QList<QPair<QString, bool>> names = {
        {"mario.rossi", true}, {"ab_9", true}, {".mario", false}, {"mario.", false}, {"ma..rio", false},
        {"ab", false}, {QString(31, 'a'), false}, {QString(30, 'a'), true}, {"Mario", false}, {"ma rio", false}};
    for (const auto& [name, ok] : names) EXPECT_EQ(registration::usernameValid(name), ok) << name.toStdString();
    EXPECT_EQ(registration::ageInYears(QDate(2012, 1, 1), kToday), 14);
    EXPECT_EQ(registration::ageInYears(QDate(2012, 1, 2), kToday), 13);
    // This birthday fell the day before kToday, so the year already counts: 14, as for a birthday
    // on the day itself.
    EXPECT_EQ(registration::ageInYears(QDate(2011, 12, 31), kToday), 14);
    // Two forms of 5 March 2001: year first, the form that the request body carries in
    // date_of_birth, and day first for the label.
    EXPECT_EQ(registration::birthDateText(QDate(2001, 3, 5)), QStringLiteral("2001-03-05"));
    EXPECT_EQ(registration::birthDateLabel(QDate(2001, 3, 5)), QStringLiteral("05/03/2001"));
}

// Hosts an AuthScreen in register mode. The window is the screen's parent and deletes it, so the
// bare screen pointer is valid only until TearDown() resets the window.
class RegistrationFormTest : public testsupport::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        window = std::make_unique<QWidget>();
        window->resize(900, 1000);
        screen = new AuthScreen(session->container(), AuthMode::register_, window.get());
        screen->resize(900, 1000);
        window->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override {
        // The window goes first because its screen was built on the session's container, which
        // must still exist while the screen is destroyed.
        window.reset();
        SessionTest::TearDown();
    }
    RegisterFormLogic& form() { return screen->registration(); }
    // Returns an empty string when there is no toast, so tests can wait for it to become
    // non-empty.
    QString toastText() {
        QWidget* toast = currentAppToast();
        auto* label = toast ? toast->findChild<QLabel*>(QStringLiteral("appToastMessage")) : nullptr;
        return label ? label->text() : QString();
    }
    void fill(const QString& user, const QString& role, const QString& gym = {}) {
        QTest::keyClicks(form().registerUsernameField(), user);
        QTest::keyClicks(form().registerEmailField(), user.trimmed().toLower() + QStringLiteral("@example.com"));
        QTest::keyClicks(form().registerPasswordField(), QStringLiteral("password1"));
        QTest::keyClicks(form().registerConfirmPasswordField(), QStringLiteral("password1"));
        form().setBirthDate(QDate(2000, 3, 5));
        form().setRole(role);
        // registerGymCodeField() returns a widget that contains the line edit, so the edit is
        // looked up by name to receive the keys.
        auto* gymField = form().registerGymCodeField()->findChild<QLineEdit*>(QStringLiteral("registerGymCode"));
        QTest::keyClicks(gymField, gym);
    }
    void tick() {
        for (const char* name : {"registerTerms", "registerHealth"})
            QTest::mouseClick(window->findChild<QAbstractButton*>(QLatin1String(name)), Qt::LeftButton);
    }
    // Reads the latest register request. With none sent it returns an empty object, so lookups
    // give empty values and the comparisons fail cleanly.
    QJsonObject sentBody() {
        const auto sent = backend.requests(QStringLiteral("POST"), QStringLiteral("/api/auth/register"));
        return sent.isEmpty() ? QJsonObject() : QJsonDocument::fromJson(sent.last().body).object();
    }

    std::unique_ptr<QWidget> window;
    AuthScreen* screen = nullptr;
};

TEST_F(RegistrationFormTest, TheButtonWaitsForBothTicksButEnterStillRunsTheChecks) {
    fill(QStringLiteral(" Nuovo.Cliente "), QStringLiteral("client"));
    EXPECT_FALSE(screen->submitButton()->hasAction());
    auto* gymField = form().registerGymCodeField()->findChild<QLineEdit*>(QStringLiteral("registerGymCode"));
    // Enter runs the checks even though the button has no action yet. Both consents are missing
    // and the terms are checked first, so their text is the one shown.
    QTest::keyClick(gymField, Qt::Key_Return);
    EXPECT_EQ(toastText(), QStringLiteral("Devi accettare i Termini e la Privacy Policy per continuare"));
    EXPECT_EQ(backend.count(QStringLiteral("POST"), QStringLiteral("/api/auth/register")), 0);

    tick();
    ASSERT_TRUE(screen->submitButton()->hasAction());
    QTest::mouseClick(screen->submitButton(), Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([&] { return session->state().status == AuthStatus::authenticated; }));
    const QJsonObject body = sentBody();
    EXPECT_EQ(body.value("username").toString(), QStringLiteral("nuovo.cliente"));
    EXPECT_EQ(body.value("date_of_birth").toString(), QStringLiteral("2000-03-05"));
    EXPECT_EQ(body.value("role").toString(), QStringLiteral("client"));
    EXPECT_TRUE(body.value("health_data_consent").toBool());
    // A gym code left empty is omitted from the body, not sent as an empty string.
    EXPECT_FALSE(body.contains("gym_code"));
}

TEST_F(RegistrationFormTest, APendingApprovalIsToldToAProfessionalWithAGymCode) {
    fill(QStringLiteral("nuovo.trainer"), QStringLiteral("trainer"), QStringLiteral("g1"));
    tick();
    QTest::mouseClick(screen->submitButton(), Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.count(QStringLiteral("POST"), QStringLiteral("/api/auth/register")) == 1; }));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !toastText().isEmpty(); }));
    EXPECT_EQ(toastText(), QStringLiteral("Registrazione inviata. Il proprietario della palestra deve approvare il tuo account "
                                          "prima che tu possa accedere."));
    // Checked after the toast has appeared, when the reply has been handled: the registration went
    // through, but the session stays signed out.
    EXPECT_EQ(session->state().status, AuthStatus::unauthenticated);
    EXPECT_EQ(sentBody().value("gym_code").toString(), QStringLiteral("g1"));
}

TEST_F(RegistrationFormTest, ATakenUsernameShowsOnlyTheSessionError) {
    fill(QStringLiteral("demo.client"), QStringLiteral("client"));
    tick();
    QTest::mouseClick(screen->submitButton(), Qt::LeftButton);
    // The session error is awaited first and the toast after it, because the message may appear a
    // little later than the state change.
    ASSERT_TRUE(testsupport::waitUntil([&] { return session->state().error.has_value(); }));
    EXPECT_TRUE(testsupport::waitUntil([&] { return !toastText().isEmpty(); }));
    EXPECT_EQ(toastText(), QStringLiteral("Username o email gi\u00e0 registrati: hai gi\u00e0 un account? Usa Accedi."));
}

}  // namespace
