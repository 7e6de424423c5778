#pragma once
// The desk's enrolment wizard without its views: the one state every step
// (and the day pass) reads and writes, the step checks, the waiver filling,
// the offer helpers and the enrolment body built from the state. Everything
// here is plain data and pure functions, so the wizard's rules can be tested
// and measured without a window.
//
//   enrolment::WizardState s;
//   s.lastName = " Tassalo ";
//   const QString text = enrolment::fillWaiver(tpl, enrolment::waiverValues(s));
//   const QJsonObject body = enrolment::enrolmentForm(s, plans, offerId).toJson();
//
// Money shown by the wizard is in euros as the server sends it (the request
// carries no amount: the server prices plan and offer itself); amounts are
// rounded to cents only for display.

#include "services/staff_desk_forms.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>

namespace enrolment {

enum class DocumentType { waiver, medicalCertificate };

// The steps of a full registration (also with an existing account).
enum Step { kInfo = 0, kCard = 1, kDocument = 2, kPlan = 3, kSummary = 4 };
inline constexpr int kStepCount = 5;
// "Informazioni", "Anagrafica EPS", "Documenti", "Piano", "Riepilogo".
QString stepTitle(int step);

struct WizardState {
    int step = 0;
    bool busy = false;
    // The last enrolment or day pass was sent and its reply lost: the same one
    // is sent again with its key ("Verifica"), never a second one.
    bool outcomeUnknown = false;
    bool existingAccountMode = false;
    bool dayMode = false;
    // "Avanti" was refused on the information step: its required fields still
    // empty are marked until they are filled in.
    bool missingShown = false;

    std::optional<QJsonObject> selectedAccount;
    QString accountQuery;
    QList<QJsonObject> accountResults;
    bool accountSearching = false;
    std::optional<QString> accountSearchMessage;

    QString lastName, firstName, phone, email, username, birthDate;
    std::optional<QString> profilePhoto;  // a data URL

    QString fiscalCode;
    bool foreignNoFiscalCode = false;
    std::optional<QString> idDocType;
    QString idDocNumber, idDocExpiry;
    QString residenceCountry = QStringLiteral("Italia");
    std::optional<QString> gender;
    QString birthPlace;
    QString birthCountry = QStringLiteral("Italia");
    std::optional<QString> birthProvince;
    QString address, streetNumber, city, postalCode;
    std::optional<QString> province;
    QString nationality = QStringLiteral("Italiana");

    DocumentType documentType = DocumentType::waiver;
    std::optional<QString> waiverTemplate;
    bool waiverTemplateFailed = false;  // the last load failed (shown with "Riprova")
    bool waiverSigned = false;
    std::optional<QString> signatureData;
    // The filled text the signature was given for: a signature counts only
    // while the text to send is still exactly this one.
    std::optional<QString> signedWaiverText;
    std::optional<QString> certificateData;
    std::optional<QString> certificateName;

    QList<QJsonObject> plans;
    bool plansFailed = false;  // the last load failed (shown with "Riprova")
    std::optional<QString> selectedPlanId;
    QList<QJsonObject> offers;
    QString paymentMethod = QStringLiteral("cash");
    // What the desk answered in the offer prompt, for this plan and method
    // only: the offer chosen (none: "Prezzo pieno") and the price it makes.
    // While it holds, the summary's "Da incassare" shows that price and the
    // enrolment is sent with that offer, without asking again.
    struct DeskOfferAnswer {
        QString planId;
        QString method;
        std::optional<QString> offerId;
        double amount = 0;
    };
    std::optional<DeskOfferAnswer> deskOffer;
    // The prompt's answer when it is for the plan and method chosen now.
    std::optional<DeskOfferAnswer> currentDeskOffer() const {
        if (deskOffer && selectedPlanId && deskOffer->planId == *selectedPlanId && deskOffer->method == paymentMethod) return deskOffer;
        return std::nullopt;
    }

    // Day pass (services/staff_day_pass.h).
    std::optional<QJsonObject> dayConfig;
    bool dayConfigFailed = false;  // the last load failed (shown with "Riprova")
    std::optional<QString> dayOptionId;
    std::optional<QString> dayWaiverText;
    bool dayLinkAccount = false;
    QString dayVisitorQuery;
    QList<QJsonObject> dayVisitorResults;
    bool dayVisitorSearching = false;
    bool dayVisitorSearched = false;
};

// Writes the identity keys of a prefill ("last_name", "first_name", "phone",
// "email", "date_of_birth", "fiscal_code"), as text and trimmed; a missing key
// writes an empty text.
void applyPrefill(WizardState& s, const QJsonObject& prefill);
// True when something was typed or chosen that closing would lose.
bool hasInput(const WizardState& s);

// "Tassalo Velbo": surname, a blank, first name, trimmed.
QString fullName(const WizardState& s);
// "12,50 €".
QString euro(double amount);
// "Contanti", "POS bancario", "QR / online", "Carta (manuale)", "Bonifico", else the code in upper case.
QString methodLabel(const QString& code);
// Empty, "italia", "italy", "it" or "ita" (trimmed, any case).
bool bornInItaly(const QString& countryOfBirth);
// Clears the province of birth once the country of birth is no longer Italy.
void onCountryOfBirthChanged(WizardState& s);

// The information step's required fields still empty, in the form's order:
// "lastName", "firstName", "phone", and "username" for a new account.
QStringList missingIdentityFields(const WizardState& s);
// Why "Avanti" cannot leave the current step (a toast), or none.
std::optional<QString> forwardRefusal(const WizardState& s);
// The wizard's "Avanti": the step advances when there is no refusal.
std::optional<QString> goForward(WizardState& s);

// ---- Waiver ----
using WaiverValues = QHash<QString, QString>;
// The placeholder values of the form: "nome", "cognome", "luogo_nascita",
// "data_nascita", "codice_fiscale", "indirizzo_residenza", "tipo_documento",
// "numero_documento", "data_scadenza_documento", "email", "telefono",
// "tipo_ingresso", "prezzo_ingresso".
WaiverValues waiverValues(const WizardState& s);
// Every «{{key}}» (key: a–z, 0–9, _) replaced by its value, "[da compilare]"
// for an unknown key or an empty value; one pass, values not searched again.
QString fillWaiver(const QString& tpl, const WaiverValues& values);
// YYYY-MM-DD as DD/MM/YYYY; any other text as typed (trimmed).
QString waiverDate(const QString& text);
// "Via Roma 1, 00100 Roma (RM)".
QString residenceAddress(const QString& street, const QString& number, const QString& postalCode, const QString& city,
                         const QString& province);
// The waiver text to show, sign and send: the filled day-pass waiver in day
// mode, else the filled template (an absent text counts as empty).
QString waiverForSigning(const WizardState& s);
// Records a signature given for that text (what was shown to the signer).
void recordSignature(WizardState& s, const std::optional<QString>& signatureData, const QString& signedText);
// "Rifirma" and the mode switches.
void clearSignature(WizardState& s);
// Signed, and for the text that would be sent now.
bool signatureCounts(const WizardState& s);
// The text changed after the signature: it has to be signed again.
bool signatureOutdated(const WizardState& s);

// The signing launcher's choice: a phone by QR when the window's shortest
// side is over 600 and its width over 900, else the screen on this device.
bool signsOnPhone(QSize window);

// ---- Plans and offers ----
// The plan of that id ("id" compared as text), none when missing.
std::optional<QJsonObject> planById(const QList<QJsonObject>& plans, const QString& id);
// The first offer whose "plan_id" is absent, null or the plan's id.
std::optional<QJsonObject> offerForPlan(const QList<QJsonObject>& offers, const std::optional<QString>& planId);
// percent (also an offer without a type, as the owner defines it): price ×
// (1 − value/100); any other type: price − value; never below 0.
double offerDiscountedPrice(const QJsonObject& offer, double price);
// "OFFERTA −10%", "OFFERTA −12.5%", "OFFERTA −5 €" (U+2212).
QString offerBadgeLabel(const QJsonObject& offer);
// The plan's price for its period (models/plan_price_text): "49,00 €/mese",
// "449,00 €/anno" (billed each year or a 12-month term), "150,00 € · 3 mesi".
QString planPriceLabel(const QJsonObject& plan);
// The price with the offer taken off, for the same period: "359,20 €/anno".
QString offerPriceLabel(const QJsonObject& plan, const QJsonObject& offer);
// "Piano": the plan's name, "-" when the id is not in the list, "Nessuno" without plan or name.
QString summaryPlanName(const WizardState& s);
// "Liberatoria firmata" / "Liberatoria non firmata" / the certificate's name / "Certificato non caricato".
QString summaryDocument(const WizardState& s);

// The gym's payment mode from the desk's gym information: its
// "payment_mode" lower-cased, "stripe" when not loaded or empty.
QString paymentMode(const std::optional<QJsonObject>& gymInfo);

// The enrolment body of the state (the offer applied at the desk, when any).
staff_forms::EnrolmentForm enrolmentForm(const WizardState& s, const std::optional<QString>& offerId);

// ---- Phone hand-offs and uploads ----
// A picked registration photo: at most 600 x 600, PNG when the file's name
// ends in ".png" (any case), else JPEG at quality 80; none when it does not decode.
std::optional<QString> registrationPhotoFromFile(const QByteArray& bytes, const QString& fileName);
// A phone photo or signature: a JPEG or PNG data URL of at most 10 MB whose
// bytes are what it says and decode.
bool isDecodableImageDataUrl(const QString& dataUrl);
inline constexpr qint64 kMaxCertificateBytes = 10 * 1024 * 1024;
// The data URL of a certificate, typed by its bytes (PDF, PNG or JPEG), or the refusal.
struct CertificatePick {
    std::optional<QString> dataUrl;
    std::optional<QString> refusal;
};
CertificatePick certificateData(const QByteArray& bytes);

}  // namespace enrolment
