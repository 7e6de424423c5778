/*
 * Turns the desk's plain form structs into JSON bodies and builds the payment texts, data URLs and
 * file names that go with them. The toJson methods share small helpers: putTrimmed writes its key
 * even for an empty text, while putGiven leaves the key out. None of the functions validates a
 * field or reports an error, so callers must check the input first.
 */
#include "services/staff_desk_forms.h"

#include <QJsonValue>

namespace staff_forms {

namespace {

// Puts the trimmed text under key when it is not empty.
void putGiven(QJsonObject& body, const char* key, const QString& text) {
    const QString trimmed = text.trimmed();
    if (!trimmed.isEmpty()) body.insert(QLatin1String(key), trimmed);
}

// The key is present even when the text is blank, so an unfilled field is sent as "" and not
// dropped.
void putTrimmed(QJsonObject& body, const char* key, const QString& text) {
    body.insert(QLatin1String(key), text.trimmed());
}

// None and an empty text are treated alike, so document_data is never sent empty.
QString signatureOrDevice(const std::optional<QString>& signature) {
    if (signature && !signature->isEmpty()) return *signature;
    return QString::fromLatin1(kSignedOnDevice);
}

}  // namespace

QJsonObject DayPassForm::toJson() const {
    QJsonObject body;
    putTrimmed(body, "first_name", firstName);
    putTrimmed(body, "last_name", lastName);
    putTrimmed(body, "phone", phone);
    putTrimmed(body, "date_of_birth", dateOfBirth);
    putGiven(body, "email", email);
    putGiven(body, "fiscal_code", fiscalCode);
    if (idDocumentType && !idDocumentType->isEmpty()) body.insert(QStringLiteral("id_document_type"), *idDocumentType);
    putGiven(body, "id_document_number", idDocumentNumber);
    if (existingUserId && !existingUserId->isEmpty()) body.insert(QStringLiteral("existing_user_id"), *existingUserId);
    body.insert(QStringLiteral("option_id"), optionId);
    body.insert(QStringLiteral("option_name"), optionName);
    body.insert(QStringLiteral("payment_method"), paymentMethod);
    // The waiver text goes out untrimmed, exactly as the form holds it, so that it stays the text
    // that was signed.
    body.insert(QStringLiteral("waiver_text"), waiverText);
    body.insert(QStringLiteral("document_data"), signatureOrDevice(documentData));
    return body;
}

QJsonObject EnrolmentForm::toJson() const {
    QJsonObject body;
    putTrimmed(body, "first_name", firstName);
    putTrimmed(body, "last_name", lastName);
    putTrimmed(body, "phone", phone);
    // An id of spaces alone counts as no user, and the new-account keys are then sent, even when
    // they are empty.
    if (existingUserId && !existingUserId->trimmed().isEmpty()) {
        body.insert(QStringLiteral("existing_user_id"), existingUserId->trimmed());
    } else {
        putTrimmed(body, "username", username);
        putTrimmed(body, "email", email);
    }
    putTrimmed(body, "date_of_birth", dateOfBirth);
    putGiven(body, "plan_id", planId);
    putGiven(body, "offer_id", offerId);
    body.insert(QStringLiteral("payment_method"), paymentMethod);
    body.insert(QStringLiteral("document_type"),
                document == Document::waiver ? QStringLiteral("waiver") : QStringLiteral("medical_certificate"));
    // Just one of the two sets is sent. Values left in the other fields after the desk switched
    // between them stay out of the body.
    if (identityDocumentInsteadOfFiscalCode) {
        putGiven(body, "id_document_type", idDocumentType);
        putGiven(body, "id_document_number", idDocumentNumber);
        putGiven(body, "id_document_expiry", idDocumentExpiry);
        putGiven(body, "country", country);
    } else {
        putGiven(body, "fiscal_code", fiscalCode);
    }
    putGiven(body, "gender", gender);
    putGiven(body, "place_of_birth", placeOfBirth);
    // A province typed before the birthplace was changed to a foreign one stays in the form but is
    // not sent.
    if (bornInItaly) putGiven(body, "province_of_birth", provinceOfBirth);
    putGiven(body, "country_of_birth", countryOfBirth);
    putGiven(body, "address", address);
    putGiven(body, "street_number", streetNumber);
    putGiven(body, "city", city);
    putGiven(body, "province", province);
    putGiven(body, "postal_code", postalCode);
    putGiven(body, "nationality", nationality);
    if (!profilePhoto.isEmpty()) body.insert(QStringLiteral("profile_photo"), profilePhoto);
    if (document == Document::waiver) {
        // Leaves the method early, so a key meant for all enrolments must be added above this
        // point or unsigned waivers will lack it.
        if (!waiverSigned) return body;
        body.insert(QStringLiteral("waiver_text"), waiverText);
        body.insert(QStringLiteral("document_data"), signatureOrDevice(waiverSignature));
    } else if (!certificateData.isEmpty()) {
        body.insert(QStringLiteral("document_data"), certificateData);
    }
    return body;
}

// toBeIssued overrides what the form still holds: with the number "123" and the status "Attiva",
// the body has no tessera_number and its status is "Da emettere". With it off, the card keeps its
// current status, and an empty one becomes "Attiva".
QJsonObject MembershipCardForm::toJson() const {
    QJsonObject body;
    body.insert(QStringLiteral("eps_code"), epsCode);
    if (userId) body.insert(QStringLiteral("user_id"), *userId);
    if (!toBeIssued) putGiven(body, "tessera_number", tesseraNumber);
    putGiven(body, "discipline", discipline);
    putGiven(body, "season", season);
    putGiven(body, "expiry_date", expiryDate);
    putGiven(body, "insurance_policy", insurancePolicy);
    putGiven(body, "insurance_expiry", insuranceExpiry);
    const QString status = currentStatus.isEmpty() ? QString::fromLatin1(kDefaultStatus) : currentStatus;
    body.insert(QStringLiteral("status"), toBeIssued ? QString::fromLatin1(kToBeIssued) : status);
    return body;
}

QString planChangePaymentDescription(const QString& oldPlanName, const QString& newPlanName) {
    // A client without an earlier plan gives "Cambio piano: - → Gold" for the new plan "Gold".
    const QString from = oldPlanName.isEmpty() ? QStringLiteral("-") : oldPlanName;
    return QStringLiteral("Cambio piano: ") + from + QStringLiteral(" → ") + newPlanName;
}

QJsonObject planChangePaymentMetadata(const QString& clientId, const QString& newPlanId) {
    return {{QStringLiteral("client_id"), clientId},
            {QStringLiteral("plan_id"), newPlanId},
            {QStringLiteral("type"), QStringLiteral("subscription_change")}};
}

QString dataUrl(const QString& mediaType, const QByteArray& bytes) {
    // Base64 is plain ASCII, so fromLatin1 loses nothing. The bytes "abc" as image/png give
    // "data:image/png;base64,YWJj".
    return QStringLiteral("data:") + mediaType + QStringLiteral(";base64,") + QString::fromLatin1(bytes.toBase64());
}

QString registrationPhotoDataUrl(const QByteArray& imageBytes) {
    // The eight bytes that open a PNG file. Other content, empty data included, is labelled JPEG
    // without being examined.
    static const QByteArray pngSignature("\x89PNG\r\n\x1a\n", 8);
    const bool png = imageBytes.startsWith(pngSignature);
    return dataUrl(png ? QStringLiteral("image/png") : QStringLiteral("image/jpeg"), imageBytes);
}

QString certificateFileName(const QString& memberName, const QString& extension) {
    QString name = memberName.toLower();
    // Each space becomes its own underscore: "Anna Rossi" with "pdf" gives
    // "certificato_medico_anna_rossi.pdf". The extension is passed without its dot.
    name.replace(QLatin1Char(' '), QLatin1Char('_'));
    return QStringLiteral("certificato_medico_") + name + QLatin1Char('.') + extension;
}

}  // namespace staff_forms
