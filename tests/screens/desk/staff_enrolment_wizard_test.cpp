// The desk's enrolment wizard over the demo backend: a new member enrolled
// with a phone signature, an offer and cash, the credentials sent and the
// receipt printed; the request the backend sees; refusals that keep the
// wizard on the summary; the reply handled on the host when the wizard was
// closed meanwhile; a failed waiver template; phone hand-offs that never
// complete or send no image; the dirty-close question; the existing
// account and the former members' search.

#include "screens/desk/staff_enrolment_wizard.h"
#include "widgets/gym/gym_invite_sheets.h"

#include "screens/desk/enrolment_wizard_fixture.h"
#include "config/client_colors.h"
#include "screens/desk/staff_enrolment_dialogs.h"
#include "support/fake_backend.h"
#include "support/fake_enrolment.h"
#include "support/fake_gym.h"
#include "support/pdf_text.h"
#include "providers/staff_data_providers.h"
#include "support/window_driver.h"
#include "platform/crash_reporting.h"
#include "utils/barcode_reader.h"
#include "widgets/app_dialogs.h"
#include "widgets/external_links.h"
#include "widgets/file_pickers.h"
#include "widgets/load_error_view.h"
#include "widgets/overlay_host.h"
#include "widgets/overlay_route.h"
#include "widgets/client_record/anagrafica_form_widgets.h"
#include "widgets/client_record/phone_handoff.h"
#include "widgets/tinted_box.h"
#include "widgets/client_record/waiver_signing_screen.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <optional>

namespace staff_enrolment_wizard_test {

using fake::Reply;
using testsupport::start;
using testsupport::waitUntil;

// Method and path together are the key by which the tests count, script and read back requests on
// the fake backend. Holding answers goes by the path alone.
const QString kGet = QStringLiteral("GET");
const QString kPost = QStringLiteral("POST");
const QString kOnboard = QStringLiteral("/api/staff/onboard-client");
const QString kSigning = QStringLiteral("/api/staff/signing-session");

// Drives the real wizard widget against a fake backend and a test clock. Tests move it in two
// ways: through its widgets with press, type and tap, which runs the steps' own checks, or by
// writing w->state() and then calling rebuild(), which jumps straight to a step. A jump skips the
// checks, so the test has to fill in what the skipped steps would have asked for.
class EnrolmentWizardTest : public testsupport::EnrolmentWizardFixture {
protected:
    void SetUp() override {
        EnrolmentWizardFixture::SetUp();
        // Links land in `opened` instead of a browser, and true tells the caller that the opening
        // worked. The lambda holds `this`, so it must not stay installed longer than the fixture
        // lives.
        setExternalUrlOpenerForTesting([this](const QUrl& url) {
            opened.append(url);
            return true;
        });
    }
    void TearDown() override {
        // Taken out before the base class tears down: the opener points at this object, which
        // GoogleTest destroys right after TearDown().
        setExternalUrlOpenerForTesting({});
        EnrolmentWizardFixture::TearDown();
    }
    // Opens the wizard and returns it once plans, waiver template and offers are in the state, or
    // null when it did not open. A load that never ends fails the EXPECT, yet the wizard is still
    // returned. A test in which one of these loads has to fail or hang must open the wizard
    // another way, since this wait would run out.
    ClientRegistrationWizard* open(const QString& user = QStringLiteral("demo.staff"), EnrolmentWizardOptions options = {}) {
        ClientRegistrationWizard* w = openWizard(user, options);
        if (!w) return nullptr;
        // The three loads at opening.
        EXPECT_TRUE(waitUntil([&] { return !w->state().plans.isEmpty() && w->state().waiverTemplate && !w->state().offers.isEmpty(); }));
        settle();
        return w;
    }
    // Goes through the fields rather than the state, so the wizard takes the values in as it does
    // from a clerk. The surname has a blank on each side on purpose: the bodies compared later
    // carry "Tassalo" without them. The birth date is left empty.
    void fillIdentity() {
        type(QStringLiteral("enrolLastName"), QStringLiteral(" Tassalo "));
        type(QStringLiteral("enrolFirstName"), QStringLiteral("Velbo"));
        type(QStringLiteral("enrolPhone"), QStringLiteral("+39 347 112 9034"));
        type(QStringLiteral("enrolEmail"), QStringLiteral("velbo.tassalo@example.it"));
        type(QStringLiteral("enrolUsername"), QStringLiteral("vtassalo"));
    }
    // Another person than fillIdentity's, for a table of enrolments in one run.
    struct Person {
        // These three replace the values of fillIdentity(); first name and phone stay the same for
        // each person. The rows of one test share a backend, so a repeated username would meet the
        // member that an earlier row enrolled.
        QString lastName;
        QString email;
        QString username;
    };
    // The identity typed (or `person`'s), a medical certificate given, `plan`
    // paid by `method`: the wizard rebuilt on its summary.
    void toSummary(ClientRegistrationWizard* w, const QString& plan, const QString& method, const std::optional<Person>& person = std::nullopt) {
        // Typing comes first and the person's values are written over it. In the other order the
        // typed identity would replace them.
        fillIdentity();
        if (person) {
            w->state().lastName = person->lastName;
            w->state().email = person->email;
            w->state().username = person->username;
        }
        // A certificate stands in for the waiver, so the summary is reached without a signing
        // session and the tests that use this helper make no signing requests.
        w->state().documentType = enrolment::DocumentType::medicalCertificate;
        w->state().certificateData = QStringLiteral("data:application/octet-stream;base64,JVBERi0=");
        w->state().selectedPlanId = plan;
        w->state().paymentMethod = method;
        // The step is set directly, so none of the earlier steps is asked whether it is complete.
        // That is why document, plan and method are all set above. rebuild() then makes the
        // widgets from the state, and settle() lets them come up before the caller reads or
        // presses anything.
        w->state().step = enrolment::kSummary;
        w->rebuild();
        settle();
    }
    // Moves the test clock, on which the polls, the typing pause and the closing delays run; no
    // real time has to pass. ASSERT_TRUE leaves only this helper, so after a failure the calling
    // test still goes on to its next line.
    void advance(qint64 ms) { ASSERT_TRUE(testsupport::advanceQuietly(clock, ms, 250)); }
    // Signs on a phone: the QR code, three polls, the dialog closes half a second after "signed".
    void signOnPhone(ClientRegistrationWizard* w) {
        press(QStringLiteral("enrolSignNow"));
        ASSERT_TRUE(waitShown<PhoneHandoffView>(QStringLiteral("remoteSigning")));
        auto* view = shown<PhoneHandoffView>(QStringLiteral("remoteSigning"));
        const QString url = view->url();
        // Field -1 is what follows the last slash, so a link ending in "/abc" gives "abc". The
        // status path polled below is built from this token.
        const QString token = url.section(QLatin1Char('/'), -1);
        auto* qr = shown<QLabel>(QStringLiteral("remoteSigningQr"));
        ASSERT_TRUE(qr);
        // The code is read back from the label's painted pixels, not from the view's data. A QR
        // image drawn too small, clipped or made for another link therefore fails here, as it
        // would for a phone's camera.
        const QList<DecodedCode> codes = readBarcodes(qr->grab().toImage());
        ASSERT_EQ(codes.size(), 1);
        EXPECT_EQ(codes.first().text, url);
        const QString path = QStringLiteral("/api/staff/signing-session/") + token + QStringLiteral("/status");
        EXPECT_EQ(backend.count(kGet, path), 0) << "the first ask 2 s after opening";
        // One ask for each 2 s: after the second turn the clock has moved 4 s and the count must
        // be exactly 2. The wait is needed because the request reaches the backend some time after
        // the clock moved. The demo backend answers "signed" by the third ask.
        for (int i = 1; i <= 3; ++i) {
            advance(2000);
            ASSERT_TRUE(waitUntil([&] { return backend.count(kGet, path) == i; })) << i;
        }
        EXPECT_TRUE(shown<PhoneHandoffView>(QStringLiteral("remoteSigning"))) << "open until half a second after signed";
        // The closing delay runs on the test clock too, so without this step the dialog would stay
        // open and the wait below would run out.
        advance(PhoneHandoffView::kCloseDelayMs);
        ASSERT_TRUE(waitUntil([&] { return w->state().waiverSigned; }));
        settle();
    }

    // The links given to the external opener, oldest first. An empty list is also the proof that a
    // refused link was not opened.
    QList<QUrl> opened;
};

// Takes the steps in order with the forward button: 0 identity, 1 personal data, 2 waiver, 3 plan,
// 4 summary. Here the checks between the steps are really passed, not jumped over. Values typed
// early are compared again at the end, in the waiver text, the request body, the credentials and
// the printed receipt, so changing one of them means changing it in several places below.
TEST_F(EnrolmentWizardTest, TheDeskEnrolsWithAPhoneSignatureAnOfferAndCashThenSendsAndPrints) {
    ClientRegistrationWizard* w = open();
    ASSERT_TRUE(w);
    EXPECT_EQ(shownText(QStringLiteral("enrolStepTitle")), QStringLiteral("Informazioni"));
    press(QStringLiteral("enrolForward"));
    EXPECT_EQ(toastText(), QStringLiteral("Compila i campi obbligatori"));
    EXPECT_EQ(w->state().step, 0);
    // The required fields left empty say so, the optional ones do not; the first takes the keyboard.
    const auto marked = [&](const char* name) {
        // The flag on the field and the label the clerk sees are checked together, as one could be
        // set without the other. A name that finds no field gives false, so a renamed field shows
        // up in the loop that expects true.
        auto* field = w->findChild<IdentityTextField*>(QString::fromLatin1(name));
        return field && field->missing() && field->findChild<QLabel*>(QStringLiteral("identityMissing"))->isVisible();
    };
    for (const char* name : {"enrolLastName", "enrolFirstName", "enrolPhone", "enrolUsername"}) EXPECT_TRUE(marked(name)) << name;
    EXPECT_FALSE(marked("enrolEmail"));
    EXPECT_FALSE(marked("enrolBirthDate"));
    // Of the four marked fields the surname comes first in the form, so it must hold the focus and
    // the clerk can type at once.
    EXPECT_EQ(QApplication::focusWidget(), w->findChild<QLineEdit*>(QStringLiteral("enrolLastNameEdit")));
    for (const QSize size : {QSize(1440, 900), QSize(1000, 700)}) {
        window->resize(size);
        settle();
        shot(QStringLiteral("enrol-identity-missing-%1x%2").arg(size.width()).arg(size.height()));
    }
    // The size is put back because it decides how the person signs later on. At 1280 x 800 the
    // window is wider than 900 and its shorter side is over 600, so signing goes to the phone.
    window->resize(1280, 800);
    settle();
    fillIdentity();
    // The marks must go as soon as the values are typed. The forward button has not been pressed
    // again at this point.
    for (const char* name : {"enrolLastName", "enrolFirstName", "enrolPhone", "enrolUsername"}) EXPECT_FALSE(marked(name)) << name;
    shot(QStringLiteral("enrol-identity"));
    press(QStringLiteral("enrolForward"));
    ASSERT_EQ(w->state().step, 1);
    // Typed in lower case to show that two forms of it exist: the waiver text prints it in
    // capitals, while the request body below carries it just as typed.
    type(QStringLiteral("enrolFiscalCode"), QStringLiteral("tssvlb90e07h501x"));
    type(QStringLiteral("enrolBirthPlace"), QStringLiteral("Roma"));
    type(QStringLiteral("enrolAddress"), QStringLiteral("Via Nomentana"));
    type(QStringLiteral("enrolStreetNumber"), QStringLiteral("118"));
    type(QStringLiteral("enrolPostalCode"), QStringLiteral("00161"));
    type(QStringLiteral("enrolCity"), QStringLiteral("Roma"));
    shot(QStringLiteral("enrol-card"));
    press(QStringLiteral("enrolForward"));
    ASSERT_EQ(w->state().step, 2);
    // With no signature the step refuses to move on. The waiver text read next is therefore still
    // that of the document step.
    press(QStringLiteral("enrolForward"));
    EXPECT_EQ(toastText(), QStringLiteral("Il cliente deve firmare la liberatoria"));
    // Kept for two later comparisons: the same text must be sent to the phone's signing session
    // and, after signing, in the enrolment as "waiver_text".
    const QString filled = shownText(QStringLiteral("enrolWaiverText"));
    // The birth date was never typed, so the text shows the placeholder "[da compilare]" in its
    // place and can still be signed.
    EXPECT_TRUE(filled.contains(QStringLiteral("Io sottoscritto Velbo Tassalo, nato a Roma il [da compilare], codice fiscale TSSVLB90E07H501X")))
        << filled.toStdString();
    EXPECT_TRUE(filled.contains(QStringLiteral("residente in Via Nomentana 118, 00161 Roma")));

    // 1280 x 800: the phone signs.
    signOnPhone(w);
    // The whole body is compared, so one field too many fails as well. The name goes surname first
    // here, while the credentials sent later carry it first name first.
    EXPECT_EQ(backend.requests(kPost, kSigning).last().jsonObject(),
              (QJsonObject{{"client_name", "Tassalo Velbo"}, {"waiver_text", filled}}));
    EXPECT_EQ(shownText(QStringLiteral("enrolSignedBy")), QStringLiteral("Firmata da Tassalo Velbo"));
    if (auto* scroll = shown<QScrollArea>(QStringLiteral("enrolScroll")))
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    shot(QStringLiteral("enrol-signed"));
    press(QStringLiteral("enrolForward"));
    ASSERT_EQ(w->state().step, 3);
    // Plans with their offers: the quarterly has its own, every plan the general one.
    QHash<QString, QString> badges;
    // A tile without a badge is left out of the map. Asking for it then gives an empty string,
    // which fails the comparison below instead of passing unnoticed.
    for (TintedBox* tile : window->findChildren<TintedBox*>(QStringLiteral("enrolPlan")))
        if (auto* badge = tile->findChild<QLabel*>(QStringLiteral("enrolPlanOffer"))) badges.insert(tile->property("planId").toString(), badge->text());
    // The badge is written with the minus sign U+2212, not with the hyphen of the keyboard; the
    // two look alike but do not compare equal.
    EXPECT_EQ(badges.value(QStringLiteral("g1-plan-open-3m")), QStringLiteral("OFFERTA \u221210%"));
    EXPECT_EQ(badges.value(QStringLiteral("g1-plan-open-1m")), QStringLiteral("OFFERTA \u221220%"));
    TintedBox* quarterly = nullptr;
    // The tile is found by its plan id, so the test does not depend on the order in which the
    // plans are laid out.
    for (TintedBox* tile : window->findChildren<TintedBox*>(QStringLiteral("enrolPlan")))
        if (tile->property("planId").toString() == QLatin1String("g1-plan-open-3m")) quarterly = tile;
    ASSERT_TRUE(quarterly);
    testsupport::clickThrough(window.get(), quarterly);
    settle();
    shot(QStringLiteral("enrol-plan"));
    EXPECT_EQ(w->state().selectedPlanId, QStringLiteral("g1-plan-open-3m"));
    press(QStringLiteral("enrolForward"));
    ASSERT_EQ(w->state().step, 4);
    EXPECT_EQ(shownText(QStringLiteral("enrolSumDocument")), QStringLiteral("Liberatoria firmata"));
    EXPECT_EQ(shownText(QStringLiteral("enrolSumPlan")), QStringLiteral("Open trimestrale"));
    // The full price of this plan is 135,00. Ten per cent of it is 13,50, which leaves 121,50. The
    // same figure must come back on the printed receipt.
    EXPECT_EQ(shownText(QStringLiteral("enrolSumAmount")), QString::fromUtf8("121,50 €")) << "the amount of the plan's tile, its offer applied";
    shot(QStringLiteral("enrol-summary"));

    // Cash: the plan's offers are asked, with "plan_id".
    press(QStringLiteral("enrolForward"));
    ASSERT_TRUE(waitShown(QStringLiteral("deskOfferApply")));
    // The list is copied after the prompt came up, so the ask that belongs to it is already
    // recorded. Only the last ask is read, as the wizard may have made others before.
    const QList<fake::RecordedRequest> asked = backend.requests(kGet, QStringLiteral("/api/owner/offers/applicable"));
    EXPECT_EQ(asked.last().queryValue("plan_id"), QStringLiteral("g1-plan-open-3m"));
    press(QStringLiteral("deskOfferApply"));
    ASSERT_TRUE(waitUntil([&] { return backend.count(kPost, kOnboard) == 1; }));
    QJsonObject body = backend.requests(kPost, kOnboard).last().jsonObject();
    // take() also removes the key from the body. Its value cannot be known in advance, and without
    // it the rest can be compared as a whole with the expected object.
    EXPECT_EQ(body.take("idempotency_key").toString().size(), 36) << "the enrolment carries its key";
    const QString signature = body.value("document_data").toString();
    // This is the real check of the signature. Below, the value is copied from the body into the
    // expected object, so there it compares equal to itself.
    EXPECT_TRUE(enrolment::isDecodableImageDataUrl(signature));
    // Equality of the two objects means that a field added to the request, or lost from it, fails
    // here. Country of birth and nationality were not typed: they are the values the wizard starts
    // with. The birth date is sent as an empty string, not left out.
    QJsonObject expected{{"first_name", "Velbo"},         {"last_name", "Tassalo"},
                         {"phone", "+39 347 112 9034"},    {"username", "vtassalo"},
                         {"email", "velbo.tassalo@example.it"}, {"date_of_birth", ""},
                         {"plan_id", "g1-plan-open-3m"},     {"offer_id", "g1-offer-primavera"},
                         {"payment_method", "cash"},       {"document_type", "waiver"},
                         {"fiscal_code", "tssvlb90e07h501x"}, {"place_of_birth", "Roma"},
                         {"country_of_birth", "Italia"},   {"address", "Via Nomentana"},
                         {"street_number", "118"},         {"city", "Roma"},
                         {"postal_code", "00161"},         {"nationality", "Italiana"},
                         {"waiver_text", filled},          {"document_data", signature}};
    EXPECT_EQ(body, expected);

    // The wizard closed; the credentials on the desk.
    ASSERT_TRUE(waitShown<CredentialsDialogView>(QStringLiteral("credentialsDialog")));
    EXPECT_FALSE(wizard());
    // Read from the dialog because the backend makes it up. The clipboard and the message request
    // are then both compared with what the clerk was shown.
    const QString password = shownText(QStringLiteral("credentialsPassword"));
    EXPECT_TRUE(password.startsWith(QStringLiteral("Mv-")));
    shot(QStringLiteral("enrol-credentials"));
    press(QStringLiteral("credentialsCopy"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), password);
    advance(60000);
    EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty()) << "the password leaves the clipboard after a minute";
    press(QStringLiteral("credentialsWhatsApp"));
    // The link comes in the backend's reply, so it reaches the opener some time after the press.
    // Once it is there, the request is sure to be recorded and can be read.
    ASSERT_TRUE(waitUntil([&] { return !opened.isEmpty(); }));
    EXPECT_EQ(opened.last().scheme(), QStringLiteral("https"));
    const QJsonObject sent = backend.requests(kPost, QStringLiteral("/api/staff/send-credentials")).last().jsonObject();
    EXPECT_TRUE(sent.value("client_id").toString().startsWith(QStringLiteral("m-new-")));
    // The id is made by the backend, so its prefix is checked and then the value is put into the
    // expected body as it came. The other four fields are compared with known values.
    EXPECT_EQ(sent, (QJsonObject{{"client_id", sent.value("client_id")}, {"method", "whatsapp"}, {"username", "vtassalo"},
                                 {"temporary_password", password}, {"name", "Velbo Tassalo"}}));
    // The receipt is offered only after this dialog is answered, so the order of the steps here is
    // the order the desk sees.
    press(QStringLiteral("credentialsOk"));

    // Then the receipt, fetched by its payment id and printed.
    const QString text = printedReceiptText(QStringLiteral("enrolment-receipt"));
    ASSERT_FALSE(text.isEmpty());
    EXPECT_TRUE(text.contains(QStringLiteral("Velbo Tassalo"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("121,50"))) << "the offer's price";
}

// Covers two ways an enrolment's answer can find the wizard. A refusal must leave it open, idle
// and with its data, so the clerk can correct and press again. An acceptance that arrives after
// the wizard was closed must still show the credentials, since the member has been created and the
// temporary password is in that reply.
TEST_F(EnrolmentWizardTest, RefusalsKeepTheSummaryAndTheReplyOfAClosedWizardReachesTheHost) {
    struct Refusal {
        Reply reply;
        QString toast;
    };
    // The reason for a refusal comes in two shapes: "detail" as plain text, or as an object with a
    // "message". Both must reach the clerk as "Errore: " and the readable words, with no trace of
    // the object or its code.
    const QList<Refusal> refusals = {
        {Reply::detail(400, QStringLiteral("Username già in uso")), QStringLiteral("Errore: Username già in uso")},
        {Reply::json(QJsonObject{{"detail", QJsonObject{{"message", "Telefono non valido"}, {"code", "phone"}}}}, 400),
         QStringLiteral("Errore: Telefono non valido")},
    };
    ClientRegistrationWizard* w = open();
    fillIdentity();
    w->state().documentType = enrolment::DocumentType::medicalCertificate;
    w->state().certificateData = QStringLiteral("data:application/octet-stream;base64,JVBERi0=");
    w->state().certificateName = QStringLiteral("certificato.pdf");
    // No plan is chosen before the jump to the summary. So no offer or payment question comes
    // between the press and the request, and no receipt is offered at the end.
    w->state().step = enrolment::kSummary;
    w->rebuild();
    for (const Refusal& r : refusals) {
        // The last argument limits the scripted reply to one request. After the two rows nothing
        // is left over, and the third press meets the demo backend's own answer.
        backend.script(kPost, kOnboard, r.reply, 1);
        press(QStringLiteral("enrolForward"));
        ASSERT_TRUE(waitToast(r.toast)) << toastText().toStdString();
        // The same pointer as before, not just some wizard: a refusal must not close this one and
        // open another.
        ASSERT_EQ(wizard(), w);
        EXPECT_FALSE(w->state().busy);
        EXPECT_EQ(w->state().step, enrolment::kSummary);
        EXPECT_EQ(w->state().username, QStringLiteral("vtassalo"));
    }
    // Closed while the request runs: the member exists, so the host shows the credentials.
    backend.setAnswersHeld(true, kOnboard);
    press(QStringLiteral("enrolForward"));
    // Two refused requests came before, so the held one is the third.
    ASSERT_TRUE(backend.waitForRequests(kPost, kOnboard, 3));
    // The button shows that it is busy while the reply is outstanding, although the way back stays
    // open.
    EXPECT_TRUE(shown(QStringLiteral("enrolForward"))->isBusy());
    press(QStringLiteral("enrolBack"));
    EXPECT_EQ(w->state().step, enrolment::kPlan) << "back works while it runs";
    // closeWizard() closes without the question that a tap outside brings up, even though the form
    // is filled in.
    w->closeWizard();
    ASSERT_TRUE(waitUntil([&] { return !wizard(); }));
    backend.setAnswersHeld(false, kOnboard);
    // By now the wizard has gone from the window. What handles the released reply has to be the
    // code that opened it.
    backend.releaseHeld();
    ASSERT_TRUE(waitShown<CredentialsDialogView>(QStringLiteral("credentialsDialog")));
    EXPECT_EQ(shownText(QStringLiteral("credentialsUsername")), QStringLiteral("vtassalo"));
    press(QStringLiteral("credentialsOk"));
    EXPECT_FALSE(shown(QStringLiteral("receiptPrintYes"))) << "no plan: no receipt";
}

// A waiver can only be signed when there is a text to sign. The template's first read fails, so
// the step must name the failure and keep the signing button disabled, and a second read must
// bring the button back without leaving the step.
TEST_F(EnrolmentWizardTest, AFailedWaiverTemplateSaysSoAndNothingIsSignedWithoutItsText) {
    backend.script(kGet, QStringLiteral("/api/staff/waiver-template"), Reply::detail(500, QStringLiteral("giù")), 1);
    EXPECT_TRUE(session->signIn(QStringLiteral("demo.staff")));
    // Opened by hand because open() waits for the waiver template, which is just what fails here.
    start(showClientRegistrationWizard(window.get(), c()), m_presented);
    ClientRegistrationWizard* w = nullptr;
    // The wizard appears some time after the call, so the condition fetches it again on each turn
    // and leaves it in `w`. It is null until then, which is why it is tested before its state is
    // read.
    ASSERT_TRUE(waitUntil([&] { return (w = wizard()) && w->state().waiverTemplateFailed; }));
    fillIdentity();
    w->state().step = enrolment::kDocument;
    w->rebuild();
    EXPECT_EQ(shownText(QStringLiteral("enrolWaiverFailed")), QStringLiteral("Liberatoria non caricata"));
    EXPECT_FALSE(shown(QStringLiteral("enrolSignNow"))->isShownEnabled()) << "\"Firma ora\" waits for a text";
    // The scripted failure was good for one request, so this second read gets the demo backend's
    // template.
    press(QStringLiteral("enrolWaiverRetry"));
    ASSERT_TRUE(waitUntil([&] { return w->state().waiverTemplate.has_value(); }));
    settle();
    EXPECT_TRUE(shown(QStringLiteral("enrolSignNow"))->isShownEnabled());
}

// The wizard's reads that fail (the plans, the waiver's text, the day pass's
// settings) say so in the kit's error view: a time-out as such, any other
// failure with the step's own words; "Riprova" reads again.
TEST_F(EnrolmentWizardTest, AFailedReadSaysWhyInTheKitsErrorViewAndRiprovaReadsAgain) {
    const QString timedOut = QStringLiteral("Il server non ha risposto in tempo. Riprova.");
    struct Case {
        const char* what;
        QString path;
        bool silent;  // never answered (else a 500)
        // Start of the object names of this error view: "enrolPlans" and "Retry" make
        // "enrolPlansRetry". Keep the two parts in step with the widgets' names.
        QString prefix;
        QString message;  // the message's object name
        QString words;
        // `show` brings the wizard to the place where this read is displayed. `failed` and `read`
        // look at the state: the first turns true when the wizard gave up, the second when the
        // repeated read brought data.
        std::function<void(ClientRegistrationWizard*)> show;
        std::function<bool(ClientRegistrationWizard*)> failed;
        std::function<bool(ClientRegistrationWizard*)> read;
    };
    const QList<Case> cases{
        {"plans", QStringLiteral("/api/staff/subscription-plans"), true, QStringLiteral("enrolPlans"), QStringLiteral("enrolPlansEmpty"), timedOut,
         [](ClientRegistrationWizard* w) {
             w->state().step = enrolment::kPlan;
             w->rebuild();
         },
         [](ClientRegistrationWizard* w) { return w->state().plansFailed; },
         [](ClientRegistrationWizard* w) { return !w->state().plans.isEmpty(); }},
        {"waiver", QStringLiteral("/api/staff/waiver-template"), false, QStringLiteral("enrolWaiver"),
         QStringLiteral("enrolWaiverFailed"), QStringLiteral("Liberatoria non caricata"),
         [](ClientRegistrationWizard* w) {
             w->state().step = enrolment::kDocument;
             w->rebuild();
         },
         [](ClientRegistrationWizard* w) { return w->state().waiverTemplateFailed; },
         [](ClientRegistrationWizard* w) { return w->state().waiverTemplate.has_value(); }},
        {"day pass settings", QStringLiteral("/api/staff/day-pass/config"), true, QStringLiteral("dayConfig"), QStringLiteral("dayConfigFailed"), timedOut,
         [](ClientRegistrationWizard* w) { w->enterDayMode(); },
         [](ClientRegistrationWizard* w) { return w->state().dayConfigFailed; },
         [](ClientRegistrationWizard* w) { return w->state().dayConfig.has_value(); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Replies left from the row before would answer this row's reads, so each row starts
        // without scripts.
        backend.clearScripts();
        // A GET that timed out is sent once more before it fails.
        backend.script(kGet, k.path, k.silent ? Reply::silent() : Reply::detail(500, QStringLiteral("giù")), k.silent ? 2 : 1);
        // openWizard() instead of open(): the latter waits for the loads to succeed, and two of
        // the rows make one of them fail.
        ClientRegistrationWizard* w = openWizard(QStringLiteral("demo.staff"));
        ASSERT_TRUE(w);
        fillIdentity();
        k.show(w);
        // A silent request fails only when its time-out passes on the test clock. The clock
        // therefore has to move during the wait; a plain waitUntil() would see nothing happen in
        // the two silent rows.
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return k.failed(w); }, 500));
        settle();
        QWidget* retry = shown(k.prefix + QStringLiteral("Retry"));
        ASSERT_TRUE(retry);
        // The retry button sits directly in the error view, so its parent leads to the view. A
        // page that built its own button and label would fail the cast.
        auto* view = qobject_cast<LoadErrorView*>(retry->parentWidget());
        ASSERT_TRUE(view) << "the kit's error view";
        // The words are checked twice, as the view's message and as the text of the label found by
        // name, so the label is known to show what the view was given.
        EXPECT_EQ(view->message(), k.words);
        EXPECT_EQ(shownText(k.message), k.words);
        for (const QSize size : {QSize(1440, 900), QSize(1000, 700)}) {
            window->resize(size);
            settle();
            shot(QStringLiteral("enrol-failed-%1-%2x%3").arg(k.prefix).arg(size.width()).arg(size.height()));
        }
        press(k.prefix + QStringLiteral("Retry"));
        // The scripts are used up by the first read, two replies in a silent row and one in the
        // other, so this read is answered normally.
        ASSERT_TRUE(waitUntil([&] { return k.read(w); }));
        settle();
        EXPECT_FALSE(shown(k.prefix + QStringLiteral("Retry"))) << "read again: the error is gone";
        w->closeWizard();
        ASSERT_TRUE(waitUntil([&] { return !wizard(); }));
        // The next row opens another wizard. This one's presentation must have ended before the
        // pending result is reset, or the end of the old one could be taken for the new.
        ASSERT_TRUE(waitUntil([&] { return m_presented.done; }));
        m_presented.reset();
    }
}

// While the plans are read the plan step says so; "Nessun piano
// disponibile" is said only once the gym answered with none.
TEST_F(EnrolmentWizardTest, ThePlanStepSaysThePlansAreLoadingUntilTheGymAnswers) {
    // One silent reply only: the first read hangs, while its repetition reaches the demo backend
    // and gets the plans.
    backend.script(kGet, QStringLiteral("/api/staff/subscription-plans"), Reply::silent(), 1);
    ClientRegistrationWizard* w = openWizard(QStringLiteral("demo.staff"));
    ASSERT_TRUE(w);
    fillIdentity();
    w->state().step = enrolment::kPlan;
    w->rebuild();
    // The read must already be on its way before the page is examined. Otherwise the test could
    // look at a wizard that has not asked yet.
    ASSERT_TRUE(backend.waitForRequests(kGet, QStringLiteral("/api/staff/subscription-plans")));
    settle();
    EXPECT_EQ(shownText(QStringLiteral("enrolPlansLoading")), QString::fromUtf8("Caricamento dei piani…"));
    EXPECT_FALSE(shown(QStringLiteral("enrolPlansEmpty"))) << "no claim of no plans while they are read";
    // The silent read times out and is sent once more; the second is answered.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return !w->state().plans.isEmpty(); }, 500));
    settle();
    EXPECT_FALSE(shown(QStringLiteral("enrolPlansLoading")));
    qsizetype tiles = 0;
    // findChildren() returns hidden widgets as well, so only the visible tiles are counted. The
    // sum must match the plans in the state, one tile for each.
    for (const QWidget* tile : window->findChildren<QWidget*>(QStringLiteral("enrolPlan"))) tiles += tile->isVisible() ? 1 : 0;
    EXPECT_EQ(tiles, w->state().plans.size());
}

// The dialog asks the backend for the session's status every 2 s until it is signed or closed. The
// test checks that a failed ask does not end the wait, that nothing but "Annulla" ends a wait that
// is never signed, and that a "signed" without a usable image leaves the waiver unsigned.
TEST_F(EnrolmentWizardTest, PhoneHandOffsKeepOnlyImagesAndStopAskingOnCancel) {
    ClientRegistrationWizard* w = open();
    fillIdentity();
    w->state().step = enrolment::kDocument;
    w->rebuild();
    struct Case {
        const char* what;
        // Left empty, the row presses "Annulla"; set, it is the reply to the fourth ask. In either
        // case the waiver must still be unsigned at the end.
        std::optional<Reply> signedReply;  // none: never signs, "Annulla"
        QString toast;
    };
    const QList<Case> cases = {
        {"never completes", std::nullopt, QString()},
        {"signed with data that is no image",
         Reply::json(QJsonObject{{"status", "signed"}, {"signature_data", "data:image/png;base64,iVBORw0KGgo="}}),
         QStringLiteral("Firma non leggibile")},
        {"signed without data", Reply::json(QJsonObject{{"status", "signed"}}), QStringLiteral("Il telefono non ha inviato la firma")},
    };
    // A session the backend refuses: a toast, no dialog, still unsigned.
    backend.script(kPost, kSigning, Reply::detail(500, QStringLiteral("Sessioni di firma non disponibili")), 1);
    press(QStringLiteral("enrolSignNow"));
    ASSERT_TRUE(waitUntil([&] { return toastText().startsWith(QStringLiteral("Errore: ")); })) << toastText().toStdString();
    // Without a session there is no link to show, so the dialog must not open. The rows below
    // start again from the same button, which shows that the failure did not block it.
    EXPECT_FALSE(shown<PhoneHandoffView>(QStringLiteral("remoteSigning")));
    EXPECT_FALSE(w->state().waiverSigned);
    for (const Case& c : cases) {
        // Counted before the press, as the refused session above is in the count too. Each press
        // must create one new session with its own token.
        const int sessions = backend.count(kPost, kSigning);
        press(QStringLiteral("enrolSignNow"));
        ASSERT_TRUE(waitShown<PhoneHandoffView>(QStringLiteral("remoteSigning"))) << c.what;
        const QString token = shown<PhoneHandoffView>(QStringLiteral("remoteSigning"))->url().section(QLatin1Char('/'), -1);
        ASSERT_EQ(backend.count(kPost, kSigning), sessions + 1);
        const QString path = QStringLiteral("/api/staff/signing-session/") + token + QStringLiteral("/status");
        // Scripted replies for the same path are used in order: asks 1 and 2 get "pending", ask 3
        // gets the 503. Both calls come before the clock moves, so the first ask already finds
        // them.
        backend.script(kGet, path, Reply::json(QJsonObject{{"status", "pending"}}), 2);
        backend.script(kGet, path, Reply::detail(503, QStringLiteral("rete")), 1);
        for (int i = 1; i <= 3; ++i) {
            advance(2000);
            ASSERT_TRUE(waitUntil([&] { return backend.count(kGet, path) == i; })) << c.what << i;
        }
        if (!c.signedReply) {
            // No count is given, so this reply serves all further asks of the session.
            backend.script(kGet, path, Reply::json(QJsonObject{{"status", "pending"}}));
            // Asks 4 to 6 come after the failed one, which shows that the 503 was passed over. By
            // the sixth the dialog has waited 12 s.
            for (int i = 4; i <= 6; ++i) {
                advance(2000);
                ASSERT_TRUE(waitUntil([&] { return backend.count(kGet, path) == i; })) << "no time-out";
            }
            press(QStringLiteral("remoteSigningCancel"));
            // Three polling periods go by, so a timer still running after the cancel would have
            // raised the count to 9.
            advance(6000);
            EXPECT_EQ(backend.count(kGet, path), 6) << "no ask after \"Annulla\"";
            EXPECT_FALSE(w->state().waiverSigned);
            continue;
        }
        backend.script(kGet, path, *c.signedReply, 1);
        // Two steps are needed: the first brings the fourth ask and its "signed", the second the
        // delay after which the dialog closes and the result is judged.
        advance(2000);
        advance(PhoneHandoffView::kCloseDelayMs);
        ASSERT_TRUE(waitToast(c.toast)) << c.what << ": " << toastText().toStdString();
        EXPECT_FALSE(w->state().waiverSigned) << c.what;
        EXPECT_FALSE(shown<PhoneHandoffView>(QStringLiteral("remoteSigning")));
    }
}

// The dialog frame around a shown view, and a tap on its barrier.
AppDialogBox* enrolDialogOf(QWidget* view) {
    for (QWidget* w = view; w; w = w->parentWidget())
        if (auto* box = qobject_cast<AppDialogBox*>(w)) return box;
    return nullptr;
}
// Clicks on the barrier that belongs to the view's own route, found through the route's entry, so
// with several overlays open the right one is hit. It then waits for quiet: the callers check that
// the view is still there, and that means something only when a close would have had time to
// happen.
void enrolTapOutside(QWidget* window, QWidget* view) {
    QWidget* barrier = OverlayHost::of(window)->barrierOf(OverlayRoute::of(view)->entry());
    ASSERT_TRUE(barrier);
    // The point is in the barrier's top left corner, away from the dialog itself.
    QTest::mouseClick(barrier, Qt::LeftButton, {}, QPoint(4, 4));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
}

TEST_F(EnrolmentWizardTest, TheHandOffDialogClosesFromItsHeaderButNotFromATapOutside) {
    ClientRegistrationWizard* w = open();
    fillIdentity();
    w->state().step = enrolment::kDocument;
    w->rebuild();
    press(QStringLiteral("enrolSignNow"));
    ASSERT_TRUE(waitShown<PhoneHandoffView>(QStringLiteral("remoteSigning")));
    auto* view = shown<PhoneHandoffView>(QStringLiteral("remoteSigning"));
    const QString path = QStringLiteral("/api/staff/signing-session/") + view->token() + QStringLiteral("/status");
    AppDialogBox* box = enrolDialogOf(view);
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->hasCloseButton());
    enrolTapOutside(window.get(), view);
    EXPECT_TRUE(shown<PhoneHandoffView>(QStringLiteral("remoteSigning"))) << "a tap outside keeps the wait";
    // One ask is let through first. The unchanged count after the close then proves that the
    // polling stopped, and not merely that it never began.
    advance(2000);
    ASSERT_TRUE(waitUntil([&] { return backend.count(kGet, path) == 1; }));
    press(QStringLiteral("appCloseButton"));
    ASSERT_TRUE(waitUntil([&] { return !shown<PhoneHandoffView>(QStringLiteral("remoteSigning")); }));
    // Three polling periods without a new ask; the close button has to stop the timer just as
    // "Annulla" does.
    advance(6000);
    EXPECT_EQ(backend.count(kGet, path), 1) << "no ask after the close";
    EXPECT_FALSE(w->state().waiverSigned);
    EXPECT_EQ(wizard(), w) << "the wizard stays, unsigned";
}

// The waiver text contains the person's data, so changing the first name changes the text under an
// existing signature. The wizard keeps the old text and signature but treats them as outdated: it
// says so on the step, refuses to go on, and leaves the text out of the request.
TEST_F(EnrolmentWizardTest, AnEditAfterSigningAsksForANewSignature) {
    ClientRegistrationWizard* w = open();
    fillIdentity();
    w->state().step = enrolment::kDocument;
    w->rebuild();
    signOnPhone(w);
    // Copied before the edit, to be compared with the state afterwards. It is set once the
    // signature is in.
    const QString signedText = *w->state().signedWaiverText;
    // Two steps back, from the waiver to the identity where the name is typed. Both forward
    // presses below must pass, since the data is still complete.
    press(QStringLiteral("enrolBack"));
    press(QStringLiteral("enrolBack"));
    type(QStringLiteral("enrolFirstName"), QStringLiteral("Velba"));
    press(QStringLiteral("enrolForward"));
    press(QStringLiteral("enrolForward"));
    ASSERT_EQ(w->state().step, enrolment::kDocument);
    EXPECT_TRUE(shown<QLabel>(QStringLiteral("enrolSignOutdated")));
    press(QStringLiteral("enrolForward"));
    EXPECT_EQ(toastText(), QString::fromUtf8("Il testo è cambiato: fai firmare di nuovo"));
    EXPECT_EQ(*w->state().signedWaiverText, signedText) << "the text that was signed is kept";
    // The request is built from the present state without sending it. The text in the state speaks
    // of "Velbo" and the form of "Velba", so "waiver_text" must not appear at all.
    EXPECT_FALSE(enrolment::enrolmentForm(w->state(), std::nullopt).toJson().contains("waiver_text"));
}

// Tapping beside the wizard closes it only after a question once the form holds data. Both answers
// are tried in turn on the same wizard, the one that keeps it first.
TEST_F(EnrolmentWizardTest, ATapOutsideAsksFirstOnceSomethingWasTyped) {
    ClientRegistrationWizard* w = open();
    OverlayHost* host = OverlayHost::of(window.get());
    // The barrier is looked up again on each tap from the wizard's route. A failed ASSERT here
    // leaves the lambda, not the test.
    auto tapBarrier = [&] {
        QWidget* barrier = host->barrierOf(OverlayRoute::of(w)->entry());
        ASSERT_TRUE(barrier);
        QTest::mouseClick(barrier, Qt::LeftButton, {}, QPoint(4, 4));
        settle();
    };
    // One typed field is enough to make the form count as filled in.
    type(QStringLiteral("enrolLastName"), QStringLiteral("Tassalo"));
    tapBarrier();
    ASSERT_TRUE(waitShown(QStringLiteral("appDialogCancel"))) << "a half-filled enrolment is not dropped at once";
    EXPECT_EQ(wizard(), w);
    press(QStringLiteral("appDialogCancel"));
    EXPECT_EQ(wizard(), w) << "\"Continua\" keeps it";
    // The second tap must ask again: having kept the wizard once does not switch the question off.
    tapBarrier();
    ASSERT_TRUE(waitShown(QStringLiteral("appDialogConfirm")));
    press(QStringLiteral("appDialogConfirm"));
    ASSERT_TRUE(waitUntil([&] { return !wizard(); }));
}

TEST_F(EnrolmentWizardTest, TheRemoteInvitationClosesTheWizardAndOpensTheInvitationSheet) {
    open();
    tap(QStringLiteral("enrolShortcutAccount"));
    press(QStringLiteral("enrolAccountInvite"));
    // Both are awaited together: the wizard has to be gone and the sheet there in its place,
    // whichever happens first.
    ASSERT_TRUE(waitUntil([&] { return !wizard() && shown<InviteExistingUserSheet>(QStringLiteral("inviteExistingSheet")); }));
    EXPECT_EQ(shownText(QStringLiteral("inviteExistingTitle")), QStringLiteral("Invita utente esistente"));
}

// An account that exists already is found by an exact username or e-mail and takes the place of
// the two fields. The test covers a query too short to send, three rows of which one can be
// chosen, and then the two messages for an empty reply and a failed search.
TEST_F(EnrolmentWizardTest, AnExistingAccountIsSearchedAndItsWarningsBlockTheChoice) {
    ClientRegistrationWizard* w = open();
    const QString search = QStringLiteral("/api/staff/search-users-to-invite");
    tap(QStringLiteral("enrolShortcutAccount"));
    EXPECT_TRUE(w->state().existingAccountMode);
    EXPECT_FALSE(shown<QLineEdit>(QStringLiteral("enrolEmailEdit"))) << "no e-mail or username for an existing account";
    // Blanks on both sides leave two real characters. The query is refused on the spot, so the
    // request count stays at zero.
    type(QStringLiteral("enrolAccountQuery"), QStringLiteral(" gi "));
    press(QStringLiteral("enrolAccountSearch"));
    EXPECT_EQ(shownText(QStringLiteral("enrolAccountMessage")), QStringLiteral("Digita username o email completi"));
    EXPECT_EQ(backend.count(kGet, search), 0);
    // One row for each case: an account with no gym, a member of this gym, and a member of
    // another. The warnings and buttons below are compared in this order, so the rows must not be
    // rearranged alone.
    const QJsonArray rows{QJsonObject{{"user_id", "u-31"}, {"username", "giulia.ferri"}, {"name", "Giulia Ferri"}, {"has_gym", false}},
                          QJsonObject{{"user_id", "u-32"}, {"username", "gferri"}, {"name", "gferri"}, {"is_member_of_this_gym", true}},
                          QJsonObject{{"user_id", "u-33"}, {"username", "g.ferri"}, {"name", "Gino Ferri"}, {"has_gym", true}}};
    backend.script(kGet, search, Reply::json(QJsonObject{{"results", rows}}), 1);
    type(QStringLiteral("enrolAccountQuery"), QStringLiteral("giulia & co"));
    press(QStringLiteral("enrolAccountSearch"));
    ASSERT_TRUE(waitUntil([&] { return w->state().accountResults.size() == 3; }));
    settle();
    // An ampersand separates the parameters of a query. It arrives whole only if the wizard
    // encodes it; otherwise the backend would see no more than the part before it.
    EXPECT_EQ(backend.requests(kGet, search).last().queryValue("q"), QStringLiteral("giulia & co"));
    QStringList warnings;
    // Hidden labels are passed over. The first row has nothing to warn of, so three rows give two
    // warnings.
    for (QLabel* l : window->findChildren<QLabel*>(QStringLiteral("enrolAccountWarning")))
        if (l->isVisible()) warnings.append(l->text());
    EXPECT_EQ(warnings, (QStringList{QString::fromUtf8("Già membro di questa palestra — usa il rinnovo dal CRM"),
                                     QStringLiteral("Iscritto a un'altra palestra")}));
    QList<AppActionButton*> selects;
    for (AppActionButton* b : window->findChildren<AppActionButton*>(QStringLiteral("enrolAccountSelect")))
        if (b->isVisible()) selects.append(b);
    // The blocked rows keep their button and show it disabled, which is why three are counted and
    // then looked at one by one.
    ASSERT_EQ(selects.size(), 3);
    EXPECT_TRUE(selects[0]->isShownEnabled());
    EXPECT_FALSE(selects[1]->isShownEnabled());
    EXPECT_FALSE(selects[2]->isShownEnabled());
    selects[0]->activate();
    settle();
    EXPECT_EQ(w->state().selectedAccount->value("user_id"), QJsonValue("u-31"));
    // Names and phone are still typed for a chosen account. Username and e-mail are not, and the
    // forward press has to accept that.
    type(QStringLiteral("enrolLastName"), QStringLiteral("Ferri"));
    type(QStringLiteral("enrolFirstName"), QStringLiteral("Giulia"));
    type(QStringLiteral("enrolPhone"), QStringLiteral("+39 328 440 1187"));
    press(QStringLiteral("enrolForward"));
    EXPECT_EQ(w->state().step, 1) << "no username needed with an account chosen";

    // An empty reply and a failure say so under the field.
    press(QStringLiteral("enrolBack"));
    press(QStringLiteral("enrolAccountChange"));
    backend.script(kGet, search, Reply::json(QJsonObject{{"results", QJsonArray()}}), 1);
    // Giving up the chosen account leaves the query in its field, so this press searches "giulia &
    // co" again and the message can quote it.
    press(QStringLiteral("enrolAccountSearch"));
    ASSERT_TRUE(waitUntil([&] { return w->state().accountSearchMessage.has_value() && !w->state().accountSearching; }));
    EXPECT_EQ(*w->state().accountSearchMessage,
              QStringLiteral("Nessun account per \"giulia & co\". Username o email devono essere esatti."));
    backend.script(kGet, search, Reply::detail(500, QStringLiteral("Servizio non disponibile")), 1);
    press(QStringLiteral("enrolAccountSearch"));
    // The message of the empty reply may still be set at this point, so its mere presence would
    // end the wait too soon. The wait therefore looks for the beginning of the new one.
    ASSERT_TRUE(waitUntil([&] { return w->state().accountSearchMessage &&
                                       w->state().accountSearchMessage->startsWith(QStringLiteral("Ricerca non riuscita: ")); }));
    EXPECT_EQ(*w->state().accountSearchMessage, QStringLiteral("Ricerca non riuscita: Servizio non disponibile"));
}

// The search waits for a pause in the typing, so a name typed quickly costs one request. The test
// then shows that a short query clears the list, that the query is sent unchanged, and that a
// reactivation needs a confirmation and runs once even when started twice.
TEST_F(EnrolmentWizardTest, FormerMembersAreSearchedAfterThePauseAndReactivatedOnce) {
    ClientRegistrationWizard* w = open();
    ASSERT_TRUE(w);
    const QString search = QStringLiteral("/api/staff/search-former-members");
    tap(QStringLiteral("enrolShortcutFormer"));
    ASSERT_TRUE(waitShown<ReactivateSearchSheet>(QStringLiteral("reactivateSheet")));
    auto* sheet = shown<ReactivateSearchSheet>(QStringLiteral("reactivateSheet"));
    EXPECT_EQ(shownText(QStringLiteral("reactivateEmpty")), QStringLiteral("Digita almeno 2 caratteri"));
    // Three keys 150 ms apart take 450 ms in all, more than the 400 ms pause, yet the last key is
    // only 150 ms old at the end. A timer that did not start again at each key would have sent a
    // request by now.
    for (const char* typed : {"r", "ro", "ros"}) {
        sheet->field()->setText(QString::fromLatin1(typed));
        advance(150);
    }
    EXPECT_EQ(backend.count(kGet, search), 0) << "400 ms after the last key";
    advance(400);
    ASSERT_TRUE(waitUntil([&] { return backend.count(kGet, search) == 1; }));
    EXPECT_EQ(backend.requests(kGet, search).last().queryValue("q"), QStringLiteral("ros"));
    // Shorter than two characters: the list is emptied and the hint returns at once, with no move
    // of the clock.
    sheet->field()->setText(QStringLiteral("r"));
    settle();
    EXPECT_TRUE(sheet->results().isEmpty());
    EXPECT_EQ(shownText(QStringLiteral("reactivateEmpty")), QStringLiteral("Digita almeno 2 caratteri"));
    // This reply is a bare array, unlike the account search, whose rows come under "results".
    backend.script(kGet, search, Reply::json(QJsonArray{QJsonObject{{"id", "fm-7"}, {"name", "Velbo Tassalo"}, {"username", "vtassalo"}}}), 1);
    // A plus sign in a query is commonly read as a blank. The comparison below shows that it was
    // encoded and reached the backend as a plus.
    sheet->field()->setText(QStringLiteral("Velbo + T"));
    advance(400);
    ASSERT_TRUE(waitUntil([&] { return sheet->results().size() == 1; }));
    EXPECT_EQ(backend.requests(kGet, search).last().queryValue("q"), QStringLiteral("Velbo + T")) << "sent as typed";
    settle();
    EXPECT_EQ(shownText(QStringLiteral("reactivateUsername")), QStringLiteral("@vtassalo"));
    const QString reactivate = QStringLiteral("/api/staff/reactivate-member");
    // Called on the sheet directly and left to run, since it cannot finish before the question it
    // raises is answered.
    platform::runDetached(sheet->reactivate(sheet->results().first()));
    ASSERT_TRUE(waitShown(QStringLiteral("appDialogCancel")));
    press(QStringLiteral("appDialogCancel"));
    EXPECT_EQ(backend.count(kPost, reactivate), 0);
    backend.script(kPost, reactivate, Reply::json(QJsonObject{{"member_id", "fm-7"}}), 1);
    // Started twice before the question is answered, like a double click. A single confirmation
    // follows, and a single request may come of it.
    platform::runDetached(sheet->reactivate(sheet->results().first()));
    platform::runDetached(sheet->reactivate(sheet->results().first()));
    ASSERT_TRUE(waitShown(QStringLiteral("appDialogConfirm")));
    press(QStringLiteral("appDialogConfirm"));
    ASSERT_TRUE(waitToast(QStringLiteral("Membro riattivato")));
    EXPECT_EQ(backend.requests(kPost, reactivate).last().jsonObject(), (QJsonObject{{"member_id", "fm-7"}}));
    EXPECT_EQ(backend.count(kPost, reactivate), 1) << "one reactivation at a time";
    // A reactivated member needs no new enrolment, so the search sheet and the wizard behind it
    // both close.
    ASSERT_TRUE(waitUntil([&] { return !wizard() && !shown<ReactivateSearchSheet>(QStringLiteral("reactivateSheet")); }));
}

// On the gym's POS no offer prompt comes: the offer the plan's tile shows is
// the one charged (its id in the request, the summary's amount), and only
// after "Pagamento POS riuscito?" is answered yes.
TEST_F(EnrolmentWizardTest, OnThePosTheTilesOfferIsChargedAfterTheClerkConfirmedIt) {
    ClientRegistrationWizard* w = open();
    ASSERT_TRUE(w);
    // The offer comes from the plan's tile alone. The helper sets no offer, and in this payment
    // mode the desk is not asked for one.
    toSummary(w, QStringLiteral("g1-plan-open-3m"), QStringLiteral("terminal"));
    EXPECT_EQ(shownText(QStringLiteral("enrolSumAmount")), QString::fromUtf8("121,50 €"));
    press(QStringLiteral("enrolForward"));
    ASSERT_TRUE(waitShown<QLabel>(QStringLiteral("manualPaymentQuestion")));
    EXPECT_EQ(shownText(QStringLiteral("manualPaymentQuestion")), QStringLiteral("Pagamento POS riuscito?"));
    EXPECT_EQ(backend.count(kPost, kOnboard), 0) << "nothing recorded before the clerk confirmed";
    ASSERT_TRUE(waitShown<QWidget>(QStringLiteral("manualPaymentYes")));
    testsupport::clickThrough(window.get(), shown<QWidget>(QStringLiteral("manualPaymentYes")));
    ASSERT_TRUE(waitUntil([&] { return backend.count(kPost, kOnboard) == 1; }));
    const QJsonObject body = backend.requests(kPost, kOnboard).last().jsonObject();
    EXPECT_EQ(body.value("offer_id").toString(), QStringLiteral("g1-offer-primavera")) << "the tile's offer is not dropped";
    EXPECT_EQ(body.value("payment_method").toString(), QStringLiteral("terminal"));
    ASSERT_TRUE(waitShown(QStringLiteral("credentialsOk")));
    press(QStringLiteral("credentialsOk"));
    ASSERT_TRUE(waitShown(QStringLiteral("receiptPrintNo"))) << "the enrolment's payment has a receipt to print";
    press(QStringLiteral("receiptPrintNo"));
}

// In cash the desk is asked for the offer. An answer that charges another
// amount than the summary's "Da incassare" ("Prezzo pieno" over the tile's
// offer, another offer) takes nothing yet: the summary shows the new amount,
// and the next press sends exactly that, without asking again. The answer
// that keeps the amount goes straight on.
TEST_F(EnrolmentWizardTest, InCashTheOfferAnsweredIsTheAmountShownBeforeAnythingIsTaken) {
    struct Case {
        const char* name;
        QString pick;                  // the offer tile tapped first (none: as the prompt opens)
        QString press;                 // the prompt's button
        QString due;                   // "Da incassare" after the answer
        std::optional<QString> offer;  // the "offer_id" sent
        // True when the answer leaves the amount as the summary showed it. The request then goes
        // out on the first press; otherwise a second press is needed.
        bool sentAtOnce;
    };
    // The summary starts at 121,50 in each row. Full price makes it 135,00 and the other offer
    // 130,00, so those rows stop to show the new amount. The last row answers with the offer
    // already counted, the amount stays 121,50 and nothing has to be shown again.
    const QList<Case> cases = {
        {"full price over the tile's offer", {}, QStringLiteral("deskOfferFullPrice"), QString::fromUtf8("135,00 €"), std::nullopt, false},
        {"another offer", QStringLiteral("deskOffer_1"), QStringLiteral("deskOfferApply"), QString::fromUtf8("130,00 €"),
         QStringLiteral("g1-offer-convenzione"), false},
        {"the tile's own offer", {}, QStringLiteral("deskOfferApply"), QString::fromUtf8("121,50 €"), QStringLiteral("g1-offer-primavera"), true},
    };
    int person = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The counts below are exact, so the requests of the row before have to go first.
        backend.clearRequests();
        ClientRegistrationWizard* w = open();
        ASSERT_TRUE(w);
        ++person;
        // The counter starts at 1, so the first person has surname "ContanteB" and username
        // "contante1". No two rows share an identity.
        toSummary(w, QStringLiteral("g1-plan-open-3m"), QStringLiteral("cash"),
                  Person{QStringLiteral("Contante") + QString(QChar(u'A' + person)), QStringLiteral("contante%1@example.it").arg(person),
                         QStringLiteral("contante%1").arg(person)});
        ASSERT_EQ(shownText(QStringLiteral("enrolSumAmount")), QString::fromUtf8("121,50 €"));
        press(QStringLiteral("enrolForward"));
        ASSERT_TRUE(waitShown(c.press));
        if (!c.pick.isEmpty()) {
            auto* tile = shown<QWidget>(c.pick);
            ASSERT_TRUE(tile) << c.pick.toStdString();
            testsupport::clickThrough(window.get(), tile);
            settle();
        }
        press(c.press);
        // Taken after the prompt was answered, so its own ask is included. If the count is the
        // same once the enrolment is sent, the second press did not ask for the offers again.
        const int asked = backend.count(kGet, QStringLiteral("/api/owner/offers/applicable"));
        if (!c.sentAtOnce) {
            // The wizard must be idle as well as showing the new amount, because the next press
            // would otherwise meet a form still at work.
            ASSERT_TRUE(waitUntil([&] { return wizard() && !wizard()->state().busy && shownText(QStringLiteral("enrolSumAmount")) == c.due; }))
                << shownText(QStringLiteral("enrolSumAmount")).toStdString();
            settle();
            EXPECT_EQ(backend.count(kPost, kOnboard), 0) << "nothing taken at an amount the summary did not show";
            EXPECT_TRUE(toastText().contains(QStringLiteral("da incassare"))) << toastText().toStdString();
            if (person == 1) {
                for (const QSize size : {QSize(1440, 900), QSize(1000, 700)}) {
                    window->resize(size);
                    shot(QStringLiteral("enrol-amount-updated-%1x%2").arg(size.width()).arg(size.height()));
                }
                window->resize(1280, 800);
                settle();
            }
            press(QStringLiteral("enrolForward"));
        }
        ASSERT_TRUE(waitUntil([&] { return backend.count(kPost, kOnboard) == 1; }));
        EXPECT_EQ(backend.count(kGet, QStringLiteral("/api/owner/offers/applicable")), asked) << "the answer is not asked again";
        const QJsonObject body = backend.requests(kPost, kOnboard).last().jsonObject();
        // Two checks, because an absent "offer_id" and an empty one both read as an empty string.
        // At full price the field has to be absent.
        EXPECT_EQ(body.contains("offer_id"), c.offer.has_value());
        EXPECT_EQ(body.value("offer_id").toString(), c.offer.value_or(QString())) << "exactly the offer of the amount shown";
        EXPECT_EQ(body.value("payment_method").toString(), QStringLiteral("cash"));
        ASSERT_TRUE(waitShown(QStringLiteral("credentialsOk")));
        press(QStringLiteral("credentialsOk"));
        ASSERT_TRUE(waitShown(QStringLiteral("receiptPrintNo"))) << "the enrolment's payment has a receipt to print";
        press(QStringLiteral("receiptPrintNo"));
        // The next row opens a wizard of its own, and wizard() must not find this one.
        ASSERT_TRUE(waitUntil([&] { return !wizard(); }));
    }
}

// The enrolment's reply is lost: "Esito non confermato", and "Verifica" asks
// nothing again and reads the backend's record of its key. Recorded (the
// reply dropped, a 502 after applying): the credentials, nothing sent again.
// Not recorded (dropped before it was handled): "Completa registrazione"
// again with the same key. One member and one payment either way.
TEST_F(EnrolmentWizardTest, ALostEnrolmentReplyIsVerifiedFromTheBackendAndEnrolsOnce) {
    struct Case {
        const char* name;
        std::function<void(fake::FakeBackend&)> fault;
        // Whether the backend recorded the enrolment before the reply was lost. It decides what
        // "Verifica" finds, and with it the rest of the row.
        bool applied;
    };
    const QList<Case> cases = {
        {"applied, the reply dropped", [](fake::FakeBackend& b) { b.faultAfterApplying(kPost, kOnboard, fake::AfterApply::drop); }, true},
        {"applied, then a 502", [](fake::FakeBackend& b) { b.faultAfterApplying(kPost, kOnboard, fake::AfterApply::badGateway); }, true},
        {"dropped before it was handled",
         [](fake::FakeBackend& b) {
             // A rate of 1.0 hits every request on the path, and with the other weights at zero
             // each one is dropped before it is handled. The setting stays on until
             // clearRandomFaults() is called.
             fake::FaultMix mix;
             mix.rate = 1.0;
             mix.path = kOnboard;
             mix.dropBeforeWeight = 1;
             mix.dropAfterWeight = 0;
             mix.unavailableWeight = 0;
             b.setRandomFaults(mix);
         },
         false},
    };
    int person = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.clearRequests();
        ClientRegistrationWizard* w = open();
        ASSERT_TRUE(w);
        ++person;
        toSummary(w, QStringLiteral("g1-plan-open-3m"), QStringLiteral("terminal"),
                  Person{QStringLiteral("Tassalo") + QString(QChar(u'A' + person)), QStringLiteral("velbo%1@example.it").arg(person),
                         QStringLiteral("vtassalo%1").arg(person)});
        // Installed when the wizard already stands on its summary, so the next enrolment sent is
        // the one that meets the fault.
        c.fault(backend);
        press(QStringLiteral("enrolForward"));
        ASSERT_TRUE(waitShown<QWidget>(QStringLiteral("manualPaymentYes")));
        testsupport::clickThrough(window.get(), shown<QWidget>(QStringLiteral("manualPaymentYes")));
        // The same button changes its label from completing to checking. The label is the sign
        // that the wizard has understood the outcome as unknown, so the test waits for it before
        // pressing again.
        ASSERT_TRUE(waitUntil([&] {
            auto* forward = shown<AppActionButton>(QStringLiteral("enrolForward"));
            return forward && forward->label() == QLatin1String("Verifica");
        }));
        EXPECT_TRUE(toastText().startsWith(QStringLiteral("Esito non confermato"))) << toastText().toStdString();
        // Needed by the third row, whose second sending has to get through. In the other two there
        // is nothing to clear.
        backend.clearRandomFaults();
        ASSERT_EQ(backend.count(kPost, kOnboard), 1);
        // The key of the first sending is kept to compare with the last. It is by this key that a
        // repeated sending can be known as the same enrolment.
        const QString key = backend.requests(kPost, kOnboard).first().jsonObject().value("idempotency_key").toString();
        press(QStringLiteral("enrolForward"));
        EXPECT_FALSE(shown<QWidget>(QStringLiteral("manualPaymentYes"))) << "Verifica asks nothing again";
        if (!c.applied) {
            ASSERT_TRUE(waitToast(QStringLiteral("Iscrizione non registrata: nessun pagamento è stato preso. "
                                                 "Premi «Completa registrazione» per registrarla.")))
                << toastText().toStdString();
            EXPECT_EQ(shown<AppActionButton>(QStringLiteral("enrolForward"))->label(), QStringLiteral("Completa registrazione"));
            EXPECT_EQ(backend.count(kPost, kOnboard), 1) << "a read, not a sending";
            // This is a real sending again, so the clerk is asked once more whether the payment
            // went through.
            press(QStringLiteral("enrolForward"));
            ASSERT_TRUE(waitShown<QWidget>(QStringLiteral("manualPaymentYes")));
            testsupport::clickThrough(window.get(), shown<QWidget>(QStringLiteral("manualPaymentYes")));
        }
        // Found among the members, the password went with the lost reply: the desk is told to reset it.
        const QString done = c.applied ? QStringLiteral("enrolFoundOk") : QStringLiteral("credentialsOk");
        ASSERT_TRUE(waitShown(done));
        if (c.applied) { EXPECT_TRUE(shownText(QStringLiteral("enrolFoundText")).contains(QStringLiteral("Reimposta password"))); }
        const QList<fake::RecordedRequest> sent = backend.requests(kPost, kOnboard);
        ASSERT_EQ(sent.size(), c.applied ? 1 : 2) << "read back, never sent again when recorded";
        EXPECT_EQ(sent.last().jsonObject().value("idempotency_key").toString(), key) << "the same key";
        // In the third row the key arrives twice, but the first request was dropped before it was
        // handled. The backend therefore has no record of it and must not take the second for a
        // repetition.
        EXPECT_FALSE(sent.last().duplicate);
        // The count is the same in all three rows, so the second sending of the third row reads
        // the members no further time.
        EXPECT_EQ(backend.count(kGet, QStringLiteral("/api/staff/members")), 2) << "the members read before sending and by \"Verifica\"";
        press(done);
        if (c.applied) {
            // Read back from the members, the payment's receipt is not known here: nothing to print.
            ASSERT_TRUE(waitUntil([&] { return !wizard(); }));
            // An absent prompt proves something only after all pending work is done; until then it
            // might still be on its way.
            ASSERT_TRUE(testsupport::waitUntilQuiet());
            EXPECT_FALSE(shown<QWidget>(QStringLiteral("receiptPrintNo")));
        } else {
            ASSERT_TRUE(waitShown(QStringLiteral("receiptPrintNo"))) << "the enrolment's payment has a receipt to print";
            press(QStringLiteral("receiptPrintNo"));
            ASSERT_TRUE(waitUntil([&] { return !wizard(); }));
        }
    }
}

}  // namespace staff_enrolment_wizard_test

namespace staff_enrolment_wizard_test {

// 800 x 700: the shortest side is over 600 but the window is not wider than
// 900, so the person signs on this screen, with the mouse.
TEST_F(EnrolmentWizardTest, OnACompactWindowThePersonSignsOnTheScreenWithTheMouse) {
    // Set before the wizard opens, so that the identity and document steps are seen in the narrow
    // layout too.
    window->resize(800, 700);
    ClientRegistrationWizard* w = open(QStringLiteral("demo.owner"));
    ASSERT_TRUE(w);
    fillIdentity();
    shot(QStringLiteral("enrol-compact-identity"));
    w->state().step = enrolment::kDocument;
    w->rebuild();
    settle();
    shot(QStringLiteral("enrol-compact-document"));
    press(QStringLiteral("enrolSignNow"));
    ASSERT_TRUE(waitShown<WaiverSigningScreen>(QStringLiteral("waiverSigningScreen")));
    EXPECT_EQ(backend.count(kPost, kSigning), 0) << "no phone session on this window";
    auto* screen = shown<WaiverSigningScreen>(QStringLiteral("waiverSigningScreen"));
    EXPECT_EQ(shownText(QStringLiteral("signingGreeting")), QStringLiteral("Ciao Tassalo Velbo!"));
    // Compared with the text the wizard itself would have signed, so the signing screen cannot
    // show a version of its own.
    EXPECT_EQ(shownText(QStringLiteral("signingWaiverText")), enrolment::waiverForSigning(w->state()));
    // Acceptance is asked for before the signature: with both missing, the message is the one
    // about reading and accepting. Only after the box is ticked does the same button speak of the
    // signature.
    press(QStringLiteral("signingConfirm"));
    EXPECT_EQ(toastText(), QStringLiteral("Per favore, leggi e accetta la liberatoria"));
    tap(QStringLiteral("signingAccept"));
    EXPECT_TRUE(screen->accepted());
    press(QStringLiteral("signingConfirm"));
    EXPECT_EQ(toastText(), QStringLiteral("Per favore, firma nell'area sottostante"));
    SignaturePad* pad = screen->pad();
    const QPoint from(pad->width() / 5, pad->height() / 2);
    QTest::mousePress(pad, Qt::LeftButton, {}, from);
    for (int i = 1; i <= 20; ++i) {
        // A move during a drag has no button of its own but carries the left one as held, hence
        // the two different button arguments. The height follows a small zigzag, (i % 4) * 6 - 9:
        // for i = 1, 2, 3, 4 it is -3, 3, 9 and -9.
        QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(i * 10, (i % 4) * 6 - 9)), pad->mapToGlobal(QPointF(from + QPoint(i * 10, 0))),
                         Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(pad, &move);
    }
    QTest::mouseRelease(pad, Qt::LeftButton, {}, from + QPoint(200, 0));
    settle();
    ASSERT_EQ(pad->strokes().size(), 1);
    // One point for the press and one for each of the 20 moves; the release adds none.
    EXPECT_EQ(pad->strokes().first().size(), 21);
    EXPECT_TRUE(shown(QStringLiteral("signingClear"))) << "\"Cancella\" once something is drawn";
    shot(QStringLiteral("enrol-compact-signing"));
    press(QStringLiteral("signingConfirm"));
    ASSERT_TRUE(waitUntil([&] { return w->state().waiverSigned; }));
    const QString data = *w->state().signatureData;
    ASSERT_TRUE(data.startsWith(QStringLiteral("data:image/png;base64,")));
    QImage image;
    // What follows the comma is the base64 part of the data URL. It is decoded as PNG to show that
    // the state holds a real image and not only the right beginning.
    ASSERT_TRUE(image.loadFromData(QByteArray::fromBase64(data.mid(data.indexOf(',') + 1).toLatin1()), "PNG"));
    // The exported picture has a fixed size, whatever the size of the pad it was drawn on.
    EXPECT_EQ(image.size(), QSize(600, 200));
    settle();
    shot(QStringLiteral("enrol-compact-signed"));
    EXPECT_TRUE(shown<QLabel>(QStringLiteral("enrolSignatureImage")));
}

// Checks the export without a window. The strokes' bounding box is enlarged until it meets the
// free margin on one axis, 20 px left and right or 10 px top and bottom, and is centred on the
// other. A box 2 wide and 100 high is limited by its height: 180 / 100 gives 1.8.
TEST(SignatureExport, ACornerSignatureIsEnlargedAndCentredWithItsMargins) {
    struct Case {
        const char* what;
        QList<SignatureStroke> strokes;
        // A value of -1 means that this margin is not compared, because the other axis limits the
        // scale. For the flat stroke `top` is the height of the line itself.
        int left, top;  // the free margins the scale leaves (exact on the limiting axis)
        bool widthLimits;
    };
    const QList<Case> cases = {
        {"a small scrawl in a corner", {{QPointF(700, 500), QPointF(760, 520), QPointF(790, 505)}}, 20, -1, true},
        {"a tall mark", {{QPointF(10, 10), QPointF(12, 110)}}, -1, 10, false},
        // 100 wide and counted 1 high: scale 5.6, the line at (200 − 5.6) / 2.
        {"a flat stroke counts one high", {{QPointF(5, 40), QPointF(105, 40)}}, 20, 97, true},
    };
    for (const Case& c : cases) {
        const QImage image = signature::exportImage(c.strokes);
        ASSERT_EQ(image.size(), QSize(600, 200)) << c.what;
        // The lowest values start beyond the picture and the highest at -1. A picture without ink
        // leaves them so, and the ASSERT on maxX stops before the margins are compared.
        int minX = 600, maxX = -1, minY = 200, maxY = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 128) {
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                    minY = std::min(minY, y);
                    maxY = std::max(maxY, y);
                }
        ASSERT_GE(maxX, 0) << c.what;
        // The ink is 2.5 px wide around the scaled points.
        EXPECT_NEAR(minX, 600 - 1 - maxX, 3) << c.what << ": centred across";
        // Used by the flat stroke alone: its expected place is the middle of the line, not a
        // margin.
        if (c.widthLimits && c.top >= 0)
            EXPECT_NEAR((minY + maxY) / 2.0, c.top, 2) << c.what;
        else
            EXPECT_NEAR(minY, 200 - 1 - maxY, 3) << c.what << ": centred down";
        if (c.widthLimits) EXPECT_NEAR(minX, c.left, 3) << c.what;
        else EXPECT_NEAR(minY, c.top, 3) << c.what;
        // Lower bounds for all rows, including the axis whose margin is not compared: ink must
        // stay clear of the border by nearly the full 20 and 10 px.
        EXPECT_GE(minX, 17) << c.what;
        EXPECT_GE(minY, 7) << c.what;
    }
    // No strokes at all give no image and no data URL. A single point is different: an image is
    // made, but nothing is drawn on it.
    EXPECT_TRUE(signature::exportImage({}).isNull());
    EXPECT_TRUE(signature::exportImage({{QPointF(3, 3)}}).allGray()) << "a single point leaves no ink";
    EXPECT_FALSE(signature::exportDataUrl({}));
}

}  // namespace staff_enrolment_wizard_test

namespace staff_enrolment_wizard_test {

// Shows the dialog that follows an enrolment directly from a made-up reply, without running the
// wizard first. The link recorder and the helpers come from the wizard's fixture.
class CredentialsDialogTest : public EnrolmentWizardTest {
protected:
    // Signs in first, as the dialog's tiles send requests for the desk's user. The reply decides
    // which dialog appears, and the contacts decide which tiles can be used.
    void showFor(const QJsonObject& reply, EnrolmentContacts contacts) {
        EXPECT_TRUE(session->signIn(QStringLiteral("demo.staff")));
        start(showEnrolmentSuccessDialog(window.get(), c(), reply, contacts), m_presented);
        settle();
    }
    // The reply for an account created just now: it has a temporary password and no
    // "existing_account" mark.
    static QJsonObject newAccount() {
        return {{"client_id", "m-new-9"}, {"name", "Velbo Tassalo"}, {"username", "vtassalo"}, {"temporary_password", "Mv-4242-Kq7"}};
    }
    const QString kSend = QStringLiteral("/api/staff/send-credentials");
};

// The temporary password stands in this dialog, so a click beside it must not take it away. The
// button in the header is a deliberate close and works.
TEST_F(CredentialsDialogTest, TheCredentialsCloseFromTheirHeaderButNotFromATapOutside) {
    showFor(newAccount(), {QStringLiteral("+39 347 112 9034"), QString()});
    auto* view = shown<CredentialsDialogView>(QStringLiteral("credentialsDialog"));
    ASSERT_TRUE(view);
    AppDialogBox* box = enrolDialogOf(view);
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->hasCloseButton());
    enrolTapOutside(window.get(), view);
    EXPECT_TRUE(shown<CredentialsDialogView>(QStringLiteral("credentialsDialog"))) << "the password is not lost to a stray tap";
    press(QStringLiteral("appCloseButton"));
    ASSERT_TRUE(waitUntil([&] { return !shown<CredentialsDialogView>(QStringLiteral("credentialsDialog")); }));
}

// The mark "existing_account" leads to another dialog. Such a person already has a password, so no
// credentials may be shown, not even an empty field for them.
TEST_F(CredentialsDialogTest, AnExistingAccountGetsOnlyTheConfirmation) {
    showFor({{"existing_account", true}, {"name", "Giulia Ferri"}, {"username", "giulia.ferri"}}, {QStringLiteral("+39 328"), {}});
    EXPECT_EQ(shownText(QStringLiteral("enrolExistingText")),
              QStringLiteral("Giulia Ferri è ora iscritto con il suo account @giulia.ferri. Le credenziali restano le sue: nessuna "
                             "password temporanea da consegnare."));
    EXPECT_FALSE(shown<CredentialsDialogView>(QStringLiteral("credentialsDialog")));
    EXPECT_FALSE(shown<QLabel>(QStringLiteral("credentialsPassword")));
}

TEST_F(CredentialsDialogTest, TilesFollowTheContactsAndEachSendsOnceAtATime) {
    showFor(newAccount(), {});
    EXPECT_TRUE(shown<QLabel>(QStringLiteral("credentialsNoContact")));
    for (const char* tile : {"credentialsWhatsApp", "credentialsSms", "credentialsEmail"})
        EXPECT_FALSE(shown(QString::fromLatin1(tile))->isShownEnabled()) << tile;
    // The first dialog has to go before the second is shown, since the tiles are looked up by the
    // same names.
    press(QStringLiteral("credentialsOk"));
    showFor(newAccount(), {QStringLiteral("+39 347 112 9034"), QStringLiteral("velbo@example.it")});
    auto* view = shown<CredentialsDialogView>(QStringLiteral("credentialsDialog"));
    ASSERT_TRUE(view);
    // E-mail refused: the toast and the red line; the next attempt clears the line while it runs.
    backend.script(kPost, kSend, Reply::detail(500, QStringLiteral("Server di posta non raggiungibile")), 1);
    press(QStringLiteral("credentialsEmail"));
    ASSERT_TRUE(waitToast(QStringLiteral("Errore: Server di posta non raggiungibile")));
    EXPECT_EQ(shownText(QStringLiteral("credentialsEmailError")), QStringLiteral("Server di posta non raggiungibile"));
    // With the answer held, the time between the press and the reply can be examined: the old
    // error must be gone already and the tile marked as sending.
    backend.setAnswersHeld(true, kSend);
    press(QStringLiteral("credentialsEmail"));
    // Counts the refused attempt as well, so the held request is the second.
    ASSERT_TRUE(backend.waitForRequests(kPost, kSend, 2));
    EXPECT_FALSE(view->emailError());
    EXPECT_TRUE(view->sending(CredentialsDialogView::Channel::email));
    // Called on the view, past the tile, so it is sendVia() itself that has to turn down a second
    // sending while the first is running.
    platform::runDetached(view->sendVia(CredentialsDialogView::Channel::email));
    settle();
    EXPECT_EQ(backend.count(kPost, kSend), 2) << "one request per tile at a time";
    backend.setAnswersHeld(false, kSend);
    backend.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return view->emailSent(); }));
    EXPECT_EQ(shown(QStringLiteral("credentialsEmail"))->label(), QStringLiteral("Inviata!"));

    // SMS on the desk computer: the message text is copied, not the link.
    backend.script(kPost, kSend, Reply::json(QJsonObject{{"link", "sms:+393471129034?body=Benvenuto%20in%20palestra%21%20Password%3A%20Mv-4242-Kq7"}}), 1);
    press(QStringLiteral("credentialsSms"));
    ASSERT_TRUE(waitToast(QStringLiteral("Messaggio copiato: incollalo in un SMS. Ti è arrivata anche la notifica sul telefono.")));
    // The text is taken from the "body" of the link and decoded: "%20" becomes a blank, "%21" an
    // exclamation mark and "%3A" a colon.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Benvenuto in palestra! Password: Mv-4242-Kq7"));
    // A WhatsApp link that is not https is never opened: it is copied.
    opened.clear();
    backend.script(kPost, kSend, Reply::json(QJsonObject{{"link", "javascript:alert(1)"}}), 1);
    press(QStringLiteral("credentialsWhatsApp"));
    ASSERT_TRUE(waitToast(QStringLiteral("Link WhatsApp copiato negli appunti")));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("javascript:alert(1)"));
    // A reply without a link says nothing.
    backend.script(kPost, kSend, Reply::json(QJsonObject{}), 1);
    press(QStringLiteral("credentialsWhatsApp"));
    settle();
    EXPECT_TRUE(opened.isEmpty());
}

// The gym's payment mode and the chosen method together decide what is asked before the request
// goes out: the offer, a confirmation that the terminal took the money, both, or in cash under
// "stripe" the offer alone. Declining the confirmation must send nothing.
TEST_F(EnrolmentWizardTest, PaymentModesDecideTheOfferPromptAndTheCashConfirmation) {
    struct Case {
        const char* what;
        std::optional<QString> mode;  // none: the gym information is not loaded
        QString method;
        bool offers;
        std::optional<QString> confirmLabel;
    };
    // The first case runs before any gym information was ever loaded. The
    // gym's own POS tells the program nothing: the desk confirms it.
    const QList<Case> cases = {
        {"not loaded counts as stripe: terminal asks \"Pagamento POS riuscito?\"", std::nullopt, QStringLiteral("terminal"), false,
         QStringLiteral("Pagamento POS riuscito?")},
        {"stripe, cash: offers only", QStringLiteral("stripe"), QStringLiteral("cash"), true, std::nullopt},
        {"stripe, terminal: the POS confirmation", QStringLiteral("stripe"), QStringLiteral("terminal"), false,
         QStringLiteral("Pagamento POS riuscito?")},
        {"manual, terminal: offers and the confirmation", QStringLiteral("manual"), QStringLiteral("terminal"), true,
         QStringLiteral("POS bancario")},
    };
    const QString gymInfo = QStringLiteral("/api/staff/gym-info");
    const QString offersPath = QStringLiteral("/api/owner/offers/applicable");
    // Signed in once, outside the loop, as the rows open the wizard by hand instead of through the
    // helper.
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.staff")));
    for (const Case& k : cases) {
        backend.clearScripts();
        if (k.mode) {
            backend.script(kGet, gymInfo, Reply::json(QJsonObject{{"payment_mode", *k.mode}, {"gym_id", "g1"}}));
            // The value of the row before is still cached. Dropping it and reading again starts a
            // new load, and the wait below ends only when the value carries this row's mode, so an
            // older one cannot pass for it.
            c().invalidate(staffGymInfoProvider);
            c().read(staffGymInfoProvider);
            ASSERT_TRUE(waitUntil([&] {
                const auto v = c().read(staffGymInfoProvider);
                return v.hasValue() && v.value().value("payment_mode").toString() == *k.mode;
            })) << k.what;
        } else {
            // The gym information fails, so no mode is known while this row runs. No count is
            // given: a repeated read fails too.
            backend.script(kGet, gymInfo, Reply::detail(503, QStringLiteral("giù")));
        }
        // Each row has a pending result of its own that ends with the loop's body. For this reason
        // the row waits at its end until the wizard is gone.
        testsupport::Pending<std::monostate> presented;
        start(showClientRegistrationWizard(window.get(), c()), presented);
        ClientRegistrationWizard* w = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (w = wizard()) && !w->state().plans.isEmpty(); })) << k.what;
        // The same identity is used in each row. This works because only the cash row really
        // enrols somebody; the others decline the payment.
        toSummary(w, QStringLiteral("g1-plan-open-1m"), k.method);
        // Requests are not cleared between the rows, so both counts are taken here and the checks
        // below look at the difference.
        const int asked = backend.count(kGet, offersPath);
        const int sent = backend.count(kPost, kOnboard);
        press(QStringLiteral("enrolForward"));
        if (k.offers) {
            ASSERT_TRUE(waitShown(QStringLiteral("deskOfferFullPrice"))) << k.what;
            press(QStringLiteral("deskOfferFullPrice"));
            // The full price is not the tile's (its offer dropped): shown first, then pressed again.
            ASSERT_TRUE(waitUntil([&] { return !w->state().busy && shownText(QStringLiteral("enrolSumAmount")) == QString::fromUtf8("49,00 €"); }))
                << k.what << ": " << shownText(QStringLiteral("enrolSumAmount")).toStdString();
            EXPECT_EQ(backend.count(kPost, kOnboard), sent) << k.what;
            press(QStringLiteral("enrolForward"));
        }
        if (k.confirmLabel) {
            ASSERT_TRUE(waitShown<QWidget>(QStringLiteral("manualPaymentNo"))) << k.what;
            bool labelled = false;
            // The text is looked for in all visible labels, because the rows name different
            // things: the question itself or the kind of payment.
            for (QLabel* l : window->findChildren<QLabel*>())
                labelled = labelled || (l->isVisible() && l->text() == *k.confirmLabel);
            EXPECT_TRUE(labelled) << k.what;
            testsupport::clickThrough(window.get(), shown<QWidget>(QStringLiteral("manualPaymentNo")));
            settle();
            EXPECT_EQ(backend.count(kPost, kOnboard), sent) << k.what << ": declined, nothing sent";
            EXPECT_FALSE(w->state().busy) << k.what;
            // Declining leaves the wizard open on its summary, ready for another try, so the test
            // has to close it.
            w->closeWizard();
        } else {
            ASSERT_TRUE(waitUntil([&] { return backend.count(kPost, kOnboard) == sent + 1; })) << k.what;
            EXPECT_FALSE(backend.requests(kPost, kOnboard).last().jsonObject().contains("offer_id")) << k.what;
            EXPECT_EQ(backend.requests(kPost, kOnboard).last().jsonObject().value("payment_method"), QJsonValue(k.method));
            ASSERT_TRUE(waitShown(QStringLiteral("credentialsOk"))) << k.what;
            press(QStringLiteral("credentialsOk"));
            ASSERT_TRUE(waitShown(QStringLiteral("receiptPrintNo"))) << k.what;
            press(QStringLiteral("receiptPrintNo"));
        }
        // The comparison gives true or false and must equal the row's expectation: at least one
        // ask where offers are due, and none where they are not.
        EXPECT_EQ(backend.count(kGet, offersPath) > asked, k.offers) << k.what;
        ASSERT_TRUE(waitUntil([&] { return !wizard(); })) << k.what;
        settle();
    }
}

}  // namespace staff_enrolment_wizard_test

namespace staff_enrolment_wizard_test {

// Uploads are judged by size and content before they enter the state. A refused file must leave
// the field empty and tell the clerk why; an accepted certificate is kept as it is, while a photo
// is scaled down first.
TEST_F(EnrolmentWizardTest, CertificatesOver10MbAndPhotosThatDoNotDecodeAreRefused) {
    ClientRegistrationWizard* w = open();
    // Writes the file and makes the next file dialog answer with its path, as if the clerk had
    // picked it.
    const auto pickNext = [&](const QString& name, const QByteArray& bytes) {
        const QString path = testsupport::freshDir(QStringLiteral("enrol-uploads")) + QLatin1Char('/') + name;
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        // Closed before the wizard reads it, so that all bytes are on the disk.
        f.close();
        // The path is captured by copy: the dialog is opened long after this lambda has returned.
        setFileDialogForTesting([path](const FileDialogRequest&) { return QStringList{path}; });
    };
    struct Case {
        const char* name;
        QByteArray bytes;
        std::optional<QString> refusal;
    };
    // The first file is one byte over the limit and is refused for its size, although its content
    // is no certificate either. The size is therefore the reason the clerk is given first.
    const QList<Case> certificates = {
        {"grande.pdf", QByteArray(enrolment::kMaxCertificateBytes + 1, 'x'), QStringLiteral("Il certificato supera i 10 MB: scegli un file più piccolo")},
        // Told by its bytes: a text named ".pdf" is no certificate.
        {"finto.pdf", QByteArray("solo testo, nessun certificato"), QStringLiteral("Il file non è un PDF, un PNG o un JPEG")},
        {"certificato.pdf", QByteArray("%PDF-1.4\n% certificato medico sportivo\n"), std::nullopt},
    };
    for (const Case& c : certificates) {
        pickNext(QString::fromLatin1(c.name), c.bytes);
        // Cleared so that a value found afterwards can only come from this pick.
        w->state().certificateData.reset();
        // The pick is a coroutine and goes on after this call returns; settle() lets it run to its
        // end before the state is examined.
        QCoro::Task<void> pick = w->pickMedicalCert();
        settle();
        if (c.refusal) {
            EXPECT_EQ(toastText(), *c.refusal) << c.name;
            EXPECT_FALSE(w->state().certificateData) << c.name;
        } else {
            EXPECT_EQ(w->state().certificateName, QString::fromLatin1(c.name));
            // The bytes are stored unchanged, in base64, and the media type is that of a PDF.
            EXPECT_EQ(w->state().certificateData,
                      QStringLiteral("data:application/pdf;base64,") + QString::fromLatin1(c.bytes.toBase64()));
        }
    }
    // A picked file that is no image is refused; an image becomes the photo.
    const struct {
        const char* name;
        QByteArray bytes;
        bool kept;
    } photos[] = {{"foto.jpg", QByteArray("non è un'immagine"), false}, {"FOTO.PNG", [] {
                      // Larger than the limit on both sides, so the scaling can be seen, and wider
                      // than high, so that the width is the side that counts. The lambda is called
                      // on the spot to make the PNG for the table.
                      QImage image(900, 700, QImage::Format_ARGB32);
                      image.fill(QColor(0x3B, 0x82, 0xF6));
                      QByteArray out;
                      QBuffer b(&out);
                      b.open(QIODevice::WriteOnly);
                      image.save(&b, "PNG");
                      return out;
                  }(), true}};
    for (const auto& p : photos) {
        pickNext(QString::fromLatin1(p.name), p.bytes);
        // The source is chosen from a menu before any file dialog opens, so the call is left
        // running while the test looks for the menu.
        platform::runDetached(w->pickProfilePhoto());
        QWidget* entry = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            // The entries share one object name and differ only in their label, so the right one
            // is found by its text. Hidden entries are passed over.
            for (QWidget* e : window->findChildren<QWidget*>(QStringLiteral("menuEntry"))) {
                auto* l = e->findChild<QLabel*>(QStringLiteral("photoSourceLabel"));
                if (e->isVisible() && l && l->text() == QStringLiteral("Scegli dalla galleria")) entry = e;
            }
            return entry != nullptr;
        }));
        testsupport::clickThrough(window.get(), entry);
        settle();
        if (!p.kept) {
            ASSERT_TRUE(waitToast(QStringLiteral("Foto non leggibile"))) << p.name;
            // The refused file comes first in the table. No photo has been stored yet, so an empty
            // value here shows that nothing was taken from it.
            EXPECT_FALSE(w->state().profilePhoto) << p.name;
            continue;
        }
        // Decoding and scaling take their time, so the photo may arrive after settle() has
        // returned.
        ASSERT_TRUE(waitUntil([&] { return w->state().profilePhoto.has_value(); })) << p.name;
        const QString data = *w->state().profilePhoto;
        ASSERT_TRUE(data.startsWith(QStringLiteral("data:image/png;base64,")));
        QImage back;
        ASSERT_TRUE(back.loadFromData(QByteArray::fromBase64(data.mid(data.indexOf(',') + 1).toLatin1())));
        EXPECT_EQ(back.width(), 600) << "at most 600 x 600";
        // The proportions are kept: 900 wide becomes 600, and 700 * 600 / 900 is 466,7, so 467
        // give or take one for rounding.
        EXPECT_NEAR(back.height(), 467, 1);
        EXPECT_EQ(shownText(QStringLiteral("enrolPhotoCaption")), QStringLiteral("Tocca per cambiare"));
    }
    // The replaced dialog is set outside the fixture, so a later test would go on being given this
    // file.
    setFileDialogForTesting({});
}

}  // namespace staff_enrolment_wizard_test
