/*
 * Holds the decisions behind the desk's enrolment wizard as free functions over one shared
 * WizardState. A prefill and the typed fields go into the state, goForward moves the step on once
 * forwardRefusal has nothing against it, and enrolmentForm finally copies the state into the
 * request form. The waiver ties much of this together: its text is filled afresh from the state on
 * each call and compared with the text stored at signing, so recordSignature has to be given the
 * text that was shown. Plan and offer helpers work on the server's JSON objects and only produce
 * prices and labels for display. The last functions turn picked or received image and certificate
 * bytes into data URLs, or refuse them.
 */
#include "services/staff_enrolment.h"

#include "core/json.h"
#include "l10n/status_words.h"
#include "models/plan_price_text.h"
#include "services/staff_day_pass.h"
#include "utils/certificate_upload.h"
#include "utils/number_text.h"

#include <QBuffer>
#include <QImage>
#include <QJsonValue>
#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace enrolment {

namespace {

QString enrolTrim(const QString& s) { return s.trimmed(); }

bool enrolIsKeyChar(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'_';
}

// A number printed without decimals when whole, else in its shortest form with a point.
QString enrolPlainNumber(double v) {
    // The finite check and the 1e15 bound come before the cast because converting NaN, infinity or
    // an out-of-range double to qint64 is undefined. 10.0 gives "10", while 12.5 fails the floor
    // test and is printed below as "12.5".
    if (std::isfinite(v) && v == std::floor(v) && std::abs(v) < 1e15) return QString::number(qint64(v));
    return QString::number(v, 'g', 15);
}

// No type gives an empty text, which fillWaiver then prints as "[da compilare]". A code not listed
// here is shown as it stands, so a new type still appears in the waiver.
QString enrolDocTypeLabel(const std::optional<QString>& type) {
    if (!type) return {};
    if (*type == QLatin1String("carta_identita")) return QStringLiteral("Carta d'identità");
    if (*type == QLatin1String("passaporto")) return QStringLiteral("Passaporto");
    if (*type == QLatin1String("patente")) return QStringLiteral("Patente di guida");
    return *type;
}

}  // namespace

QString stepTitle(int step) {
    switch (step) {
    case kInfo: return QStringLiteral("Informazioni");
    case kCard: return QStringLiteral("Anagrafica EPS");
    case kDocument: return QStringLiteral("Documenti");
    case kPlan: return QStringLiteral("Piano");
    case kSummary: return QStringLiteral("Riepilogo");
    default: return {};
    }
}

// Overwrites these six fields even when the prefill lacks them, so it belongs before any typing.
// Username, address and document fields are left alone.
void applyPrefill(WizardState& s, const QJsonObject& prefill) {
    const auto text = [&](const char* key) { return json::textOf(prefill.value(QLatin1StringView(key))).trimmed(); };
    s.lastName = text("last_name");
    s.firstName = text("first_name");
    s.phone = text("phone");
    s.email = text("email");
    s.birthDate = text("date_of_birth");
    s.fiscalCode = text("fiscal_code");
}

bool hasInput(const WizardState& s) {
    // The countries, the nationality and the payment method are left out on purpose: they start
    // with non-empty defaults, so testing them would make an untouched wizard count as filled in.
    for (const QString* t : {&s.lastName, &s.firstName, &s.phone, &s.email, &s.username, &s.birthDate, &s.fiscalCode,
                             &s.idDocNumber, &s.idDocExpiry, &s.birthPlace, &s.address, &s.streetNumber, &s.city,
                             &s.postalCode, &s.accountQuery})
        if (!t->trimmed().isEmpty()) return true;
    // An optional counts as soon as it holds a value, even an empty text.
    return s.profilePhoto || s.selectedAccount || s.gender || s.birthProvince || s.province || s.idDocType ||
           s.waiverSigned || s.certificateData || s.selectedPlanId || s.foreignNoFiscalCode;
}

// The outer trim removes the joining blank when one of the names is empty: no surname and "Velbo"
// give "Velbo", not " Velbo".
QString fullName(const WizardState& s) { return QString(s.lastName.trimmed() + QLatin1Char(' ') + s.firstName.trimmed()).trimmed(); }

QString euro(double amount) { return number_text::priceOfEuros(amount); }

QString methodLabel(const QString& code) { return status_words::paymentMethod(code); }

bool bornInItaly(const QString& countryOfBirth) {
    const QString c = countryOfBirth.trimmed().toLower();
    // Whole words are compared, so " ITA " matches and "Italiana" does not. Empty counts as Italy,
    // which means that clearing the country field does not cost the user the chosen province.
    return c.isEmpty() || c == QLatin1String("italia") || c == QLatin1String("italy") || c == QLatin1String("it") ||
           c == QLatin1String("ita");
}

void onCountryOfBirthChanged(WizardState& s) {
    // The province is dropped for good: going back to Italy does not bring it back.
    if (!bornInItaly(s.birthCountry) && s.birthProvince) s.birthProvince.reset();
}

QStringList missingIdentityFields(const WizardState& s) {
    QStringList out;
    if (s.lastName.trimmed().isEmpty()) out.append(QStringLiteral("lastName"));
    if (s.firstName.trimmed().isEmpty()) out.append(QStringLiteral("firstName"));
    if (s.phone.trimmed().isEmpty()) out.append(QStringLiteral("phone"));
    // Blanks alone count as empty here. An existing account is not asked for a username, but still
    // needs surname, first name and phone.
    if (!s.existingAccountMode && s.username.trimmed().isEmpty()) out.append(QStringLiteral("username"));
    return out;
}

// Only the information and document steps can refuse; the card, plan and summary steps let the
// user pass. The missing account is reported before missing fields, so one message is shown at a
// time.
std::optional<QString> forwardRefusal(const WizardState& s) {
    if (s.step == kInfo) {
        if (s.existingAccountMode && !s.selectedAccount) return QStringLiteral("Seleziona l'account esistente");
        if (!missingIdentityFields(s).isEmpty()) return QStringLiteral("Compila i campi obbligatori");
    }
    if (s.step == kDocument) {
        if (s.documentType == DocumentType::waiver) {
            // This test has to stand beside the next one: signatureOutdated is false for an
            // unsigned waiver, so alone it would let an unsigned one through.
            if (!s.waiverSigned) return QStringLiteral("Il cliente deve firmare la liberatoria");
            if (signatureOutdated(s)) return QStringLiteral("Il testo è cambiato: fai firmare di nuovo");
        } else if (!s.certificateData) {
            return QStringLiteral("Carica il certificato medico");
        }
    }
    return std::nullopt;
}

std::optional<QString> goForward(WizardState& s) {
    std::optional<QString> refusal = forwardRefusal(s);
    // On the last step (4, with kStepCount 5) the step stays put and no refusal is returned, so an
    // empty result does not prove that the step changed.
    if (!refusal && s.step < kStepCount - 1) ++s.step;
    return refusal;
}

// The keys must match the placeholders in the waiver templates letter for letter. Whatever is
// changed here also changes the filled text, and with it whether an earlier signature still holds.
WaiverValues waiverValues(const WizardState& s) {
    WaiverValues v;
    v.insert(QStringLiteral("nome"), enrolTrim(s.firstName));
    v.insert(QStringLiteral("cognome"), enrolTrim(s.lastName));
    v.insert(QStringLiteral("luogo_nascita"), enrolTrim(s.birthPlace));
    v.insert(QStringLiteral("data_nascita"), waiverDate(s.birthDate));
    // Upper case is applied for the waiver only; enrolmentForm passes the code on as typed.
    // Retyping it in another case therefore leaves the signed text unchanged.
    v.insert(QStringLiteral("codice_fiscale"), enrolTrim(s.fiscalCode).toUpper());
    v.insert(QStringLiteral("indirizzo_residenza"),
             residenceAddress(s.address, s.streetNumber, s.postalCode, s.city, s.province.value_or(QString())));
    v.insert(QStringLiteral("tipo_documento"), enrolDocTypeLabel(s.idDocType));
    v.insert(QStringLiteral("numero_documento"), enrolTrim(s.idDocNumber));
    v.insert(QStringLiteral("data_scadenza_documento"), waiverDate(s.idDocExpiry));
    v.insert(QStringLiteral("email"), enrolTrim(s.email));
    v.insert(QStringLiteral("telefono"), enrolTrim(s.phone));
    QString entryName, entryPrice;
    // Without an option both entry texts stay empty and are filled in as "[da compilare]". A price
    // of 0 is a known price and gets "(gratuito)", whereas an option without a price leaves the
    // price empty.
    if (const std::optional<QJsonObject> option = dayOption(s)) {
        entryName = json::textOf(option->value(QLatin1StringView("name"))).trimmed();
        if (const std::optional<double> price = optionPrice(*option))
            entryPrice = *price == 0 ? QString(number_text::price(0) + QStringLiteral(" (gratuito)")) : euro(*price);
    }
    v.insert(QStringLiteral("tipo_ingresso"), entryName);
    v.insert(QStringLiteral("prezzo_ingresso"), entryPrice);
    return v;
}

QString fillWaiver(const QString& tpl, const WaiverValues& values) {
    static const QString missing = QStringLiteral("[da compilare]");
    QString out;
    out.reserve(tpl.size() + tpl.size() / 4);
    const qsizetype n = tpl.size();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype open = tpl.indexOf(QLatin1String("{{"), i);
        if (open < 0) break;
        qsizetype k = open + 2;
        while (k < n && enrolIsKeyChar(tpl.at(k))) ++k;
        // At least one key character is required, so "{{}}" stays as typed, and so does
        // "{{Nome}}", whose capital stops the key scan. The k + 1 < n test keeps the second brace
        // lookup inside the text when the template ends in "{{nome}".
        if (k > open + 2 && k + 1 < n && tpl.at(k) == QLatin1Char('}') && tpl.at(k + 1) == QLatin1Char('}')) {
            out.append(QStringView(tpl).mid(i, open - i));
            // Values go straight to the output and the scan resumes in the template, so a typed
            // name containing "{{email}}" is printed literally.
            const auto it = values.constFind(tpl.mid(open + 2, k - open - 2));
            out.append(it == values.constEnd() || it->isEmpty() ? missing : *it);
            i = k + 2;
        } else {
            // Not a placeholder: keep the first brace and look again after it.
            out.append(QStringView(tpl).mid(i, open + 1 - i));
            // Advancing by one brace, not two, finds a placeholder behind an extra brace: in
            // "{{{nome}}" the try at 0 fails, "{" is kept, and the try at 1 matches.
            i = open + 1;
        }
    }
    // Adds what follows the last placeholder, or the whole template when it has none.
    out.append(QStringView(tpl).mid(i));
    return out;
}

QString waiverDate(const QString& text) {
    // Only the shape is matched: "2024-03-05" becomes "05/03/2024", while "5/3/2024" falls through
    // and is returned as typed.
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})$"));
    const QString t = text.trimmed();
    const QRegularExpressionMatch m = iso.match(t);
    if (!m.hasMatch()) return t;
    return m.captured(3) + QLatin1Char('/') + m.captured(2) + QLatin1Char('/') + m.captured(1);
}

QString residenceAddress(const QString& street, const QString& number, const QString& postalCode, const QString& city,
                         const QString& province) {
    // Blank parts are dropped before joining, so a missing street or postal code leaves no stray
    // blank or comma.
    const auto join = [](std::initializer_list<QString> parts, const QString& sep) {
        QStringList kept;
        for (const QString& p : parts)
            if (!p.trimmed().isEmpty()) kept.append(p.trimmed());
        return kept.join(sep);
    };
    const QString first = join({street, number}, QStringLiteral(" "));
    QString second = join({postalCode, city}, QStringLiteral(" "));
    if (!province.trimmed().isEmpty()) second += QStringLiteral(" (") + province.trimmed() + QLatin1Char(')');
    // The trim matters when only the province is known: second is then " (RM)" and has to become
    // "(RM)".
    return join({first, second.trimmed()}, QStringLiteral(", "));
}

QString waiverForSigning(const WizardState& s) {
    // The mode alone picks the text, with no fallback from one to the other. Switching modes after
    // signing therefore outdates the signature unless both texts come out identical.
    const std::optional<QString>& text = s.dayMode ? s.dayWaiverText : s.waiverTemplate;
    return fillWaiver(text.value_or(QString()), waiverValues(s));
}

// The signed text is a parameter and is not worked out here, because the state may have changed
// while the customer was signing. Storing the current text instead would hide such a change from
// signatureOutdated.
void recordSignature(WizardState& s, const std::optional<QString>& signatureData, const QString& signedText) {
    s.signatureData = signatureData;
    s.waiverSigned = true;
    s.signedWaiverText = signedText;
}

// All three fields go together: enrolmentForm copies the text and the signature data without
// looking at waiverSigned, so a leftover would travel with the form.
void clearSignature(WizardState& s) {
    s.waiverSigned = false;
    s.signatureData.reset();
    s.signedWaiverText.reset();
}

bool signatureOutdated(const WizardState& s) {
    // Compares exact texts, refilling the waiver on each call. Correcting "Ana" to "Anna" outdates
    // the signature, and typing "Ana" again makes it valid once more. A signature without a stored
    // text is outdated too.
    return s.waiverSigned && (!s.signedWaiverText || *s.signedWaiverText != waiverForSigning(s));
}

bool signatureCounts(const WizardState& s) {
    // The blank test is needed because a signature given on an empty waiver would match the
    // equally empty current text and so not be outdated.
    return s.waiverSigned && s.signedWaiverText && !s.signedWaiverText->trimmed().isEmpty() && !signatureOutdated(s);
}

// Both limits are strict: 901 x 601 gives true, 900 x 700 and 1000 x 600 give false.
bool signsOnPhone(QSize window) { return std::min(window.width(), window.height()) > 600 && window.width() > 900; }

std::optional<QJsonObject> planById(const QList<QJsonObject>& plans, const QString& id) {
    for (const QJsonObject& p : plans)
        if (json::textOf(p.value(QLatin1StringView("id"))) == id) return p;
    return std::nullopt;
}

// List order decides: a general offer placed before one made for this plan wins. Without a chosen
// plan not even a general offer is returned.
std::optional<QJsonObject> offerForPlan(const QList<QJsonObject>& offers, const std::optional<QString>& planId) {
    if (!planId) return std::nullopt;
    for (const QJsonObject& o : offers) {
        const QJsonValue p = o.value(QLatin1StringView("plan_id"));
        if (p.isUndefined() || p.isNull() || json::textOf(p) == *planId) return o;
    }
    return std::nullopt;
}

namespace {

// As the owner defines an offer: "percent", or one without a type, takes a
// share off; any other type takes an amount in euros.
bool enrolOfferIsPercent(const QJsonObject& offer) {
    const QJsonValue type = offer.value(QLatin1StringView("discount_type"));
    // A type that is present but not a string reads as an empty text here and so counts as an
    // amount in euros.
    return type.isUndefined() || type.isNull() || type.toString() == QLatin1String("percent");
}

}  // namespace

double offerDiscountedPrice(const QJsonObject& offer, double price) {
    // Only a JSON number counts; a missing value or a number sent as text reads as 0 and leaves
    // the price unchanged. With 10 percent, 49 becomes 44.10; an amount of 50 off 30 would give
    // -20 and is held at 0.
    const double value = offer.value(QLatin1StringView("discount_value")).toDouble(0);
    const bool percent = enrolOfferIsPercent(offer);
    const double out = percent ? price * (1.0 - value / 100.0) : price - value;
    return out < 0 ? 0 : out;
}

QString offerBadgeLabel(const QJsonObject& offer) {
    const QString value = enrolPlainNumber(offer.value(QLatin1StringView("discount_value")).toDouble(0));
    const bool percent = enrolOfferIsPercent(offer);
    // Both arms are wrapped in QString because, with Qt's string builder enabled, the two
    // concatenations have different types and the conditional would not compile.
    return percent ? QString(QStringLiteral("OFFERTA \u2212") + value + QLatin1Char('%'))
                   : QString(QStringLiteral("OFFERTA \u2212") + number_text::trimmed(offer.value(QLatin1StringView("discount_value")).toDouble(0), 2) +
                             QStringLiteral(" €"));
}

QString planPriceLabel(const QJsonObject& plan) {
    const QJsonValue price = plan.value(QLatin1StringView("price"));
    return number_text::priceOfEuros(price.toDouble(0)) + plan_price::periodText(plan);
}

QString offerPriceLabel(const QJsonObject& plan, const QJsonObject& offer) {
    const double price = plan.value(QLatin1StringView("price")).toDouble(0);
    // Uses the same period text as planPriceLabel, so the full and the reduced price can be
    // compared side by side.
    return number_text::priceOfEuros(offerDiscountedPrice(offer, price)) + plan_price::periodText(plan);
}

QString summaryPlanName(const WizardState& s) {
    if (!s.selectedPlanId) return QStringLiteral("Nessuno");
    const std::optional<QJsonObject> plan = planById(s.plans, *s.selectedPlanId);
    if (!plan) return QStringLiteral("-");
    const QString name = json::textOf(plan->value(QLatin1StringView("name")));
    return name.isEmpty() ? QStringLiteral("Nessuno") : name;
}

QString summaryDocument(const WizardState& s) {
    // Asks signatureCounts rather than waiverSigned, so editing a name after signing turns the
    // summary back to "non firmata".
    if (s.documentType == DocumentType::waiver)
        return signatureCounts(s) ? QStringLiteral("Liberatoria firmata") : QStringLiteral("Liberatoria non firmata");
    return s.certificateData ? s.certificateName.value_or(QStringLiteral("Certificato")) : QStringLiteral("Certificato non caricato");
}

QString paymentMode(const std::optional<QJsonObject>& gymInfo) {
    // Trimming comes before the empty test, so a mode of blanks also falls back to "stripe", and "
    // POS " becomes "pos".
    const QString mode = gymInfo ? json::textOf(gymInfo->value(QLatin1StringView("payment_mode"))).trimmed().toLower() : QString();
    return mode.isEmpty() ? QStringLiteral("stripe") : mode;
}

// Texts are handed over as typed, without trimming. Waiver and certificate data are both copied
// whichever document is chosen; only f.document follows the choice.
staff_forms::EnrolmentForm enrolmentForm(const WizardState& s, const std::optional<QString>& offerId) {
    staff_forms::EnrolmentForm f;
    f.firstName = s.firstName;
    f.lastName = s.lastName;
    f.phone = s.phone;
    // Both conditions are needed: an account still selected after leaving existing-account mode
    // must not attach the enrolment to that person.
    if (s.existingAccountMode && s.selectedAccount)
        f.existingUserId = json::textOf(s.selectedAccount->value(QLatin1StringView("user_id")));
    f.username = s.username;
    f.email = s.email;
    f.dateOfBirth = s.birthDate;
    f.planId = s.selectedPlanId.value_or(QString());
    // An offer id makes sense only with a plan, so one passed without a selected plan is dropped.
    if (s.selectedPlanId) f.offerId = offerId.value_or(QString());
    f.paymentMethod = s.paymentMethod;
    f.document = s.documentType == DocumentType::waiver ? staff_forms::EnrolmentForm::Document::waiver
                                                        : staff_forms::EnrolmentForm::Document::medicalCertificate;
    f.identityDocumentInsteadOfFiscalCode = s.foreignNoFiscalCode;
    f.fiscalCode = s.fiscalCode;
    f.idDocumentType = s.idDocType.value_or(QString());
    f.idDocumentNumber = s.idDocNumber;
    f.idDocumentExpiry = s.idDocExpiry;
    f.country = s.residenceCountry;
    f.gender = s.gender.value_or(QString());
    f.placeOfBirth = s.birthPlace;
    f.bornInItaly = bornInItaly(s.birthCountry);
    f.provinceOfBirth = s.birthProvince.value_or(QString());
    f.countryOfBirth = s.birthCountry;
    f.address = s.address;
    f.streetNumber = s.streetNumber;
    f.city = s.city;
    f.province = s.province.value_or(QString());
    f.postalCode = s.postalCode;
    f.nationality = s.nationality;
    f.profilePhoto = s.profilePhoto.value_or(QString());
    // The text that was signed goes with the signature, never a later or empty one.
    f.waiverSigned = signatureCounts(s);
    // If the state has changed since signing, this is still the text that was signed, while
    // waiverSigned is already false.
    f.waiverText = s.signedWaiverText.value_or(QString());
    f.waiverSignature = s.signatureData;
    f.certificateData = s.certificateData.value_or(QString());
    return f;
}

bool isDecodableImageDataUrl(const QString& dataUrl) {
    // Told by the bytes, as the documents desk does: a JPEG or PNG whose bytes are what the URL says.
    if (!cert_upload::isValidPhonePhoto(dataUrl)) return false;
    // The base64 part starts after the first comma of the data URL; the check above has to pass
    // first, since without a comma the whole text would be decoded.
    const QByteArray bytes = QByteArray::fromBase64(dataUrl.mid(dataUrl.indexOf(QLatin1Char(',')) + 1).toLatin1());
    QImage image;
    return image.loadFromData(bytes) && !image.isNull();
}

std::optional<QString> registrationPhotoFromFile(const QByteArray& bytes, const QString& fileName) {
    QImage image;
    // The size is tested before decoding, so an oversized file is never unpacked. Exactly 10485760
    // bytes still pass.
    if (bytes.isEmpty() || bytes.size() > kMaxCertificateBytes || !image.loadFromData(bytes) || image.isNull()) return std::nullopt;
    // Only shrinks, keeping the proportions: 1200 x 900 becomes 600 x 450, and 400 x 300 stays as
    // it is.
    if (image.width() > 600 || image.height() > 600) image = image.scaled(600, 600, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const bool png = fileName.endsWith(QLatin1String(".png"), Qt::CaseInsensitive);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    // The picture is always encoded anew, so the bytes match the MIME type below even when a JPEG
    // was named "a.png". Quality -1 leaves PNG at Qt's default.
    if (!image.save(&buffer, png ? "PNG" : "JPEG", png ? -1 : 80)) return std::nullopt;
    return staff_forms::dataUrl(png ? QStringLiteral("image/png") : QStringLiteral("image/jpeg"), out);
}

CertificatePick certificateData(const QByteArray& bytes) {
    // Told by the bytes (a PDF, PNG or JPEG), never by the name or the size alone.
    if (const std::optional<QString> refusal = cert_upload::fileRefusal(bytes.size(), bytes)) return {std::nullopt, *refusal};
    // Dereferences the sniffed type without a test, relying on fileRefusal having turned away
    // bytes of unknown type. Keep that check first. Exactly one of the two fields is set in either
    // return.
    return {cert_upload::dataUrl(*cert_upload::sniffMimeType(bytes), bytes), std::nullopt};
}

}  // namespace enrolment
