#pragma once
// The bodies the desk's forms hand to StaffService, built in one place so
// that the enrolment wizard, the day-pass branch, the card sheet, the plan
// selector and the certificate sheet send the same keys: texts trimmed,
// optional keys left out when their field is empty.

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace staff_forms {

// What the desk stores when the visitor signed on the desk's own device and
// the wizard holds no signature data.
inline constexpr const char* kSignedOnDevice = "signed_on_device";

// A visitor's day pass (StaffService::createDayPass).
struct DayPassForm {
    QString firstName, lastName, phone, dateOfBirth;
    QString email;
    QString fiscalCode;
    std::optional<QString> idDocumentType;  // when chosen
    QString idDocumentNumber;
    // The "user_id" of an existing user the visitor was picked as.
    std::optional<QString> existingUserId;
    QString optionId, optionName;  // the chosen entry of the day-pass offer
    QString paymentMethod;
    QString waiverText;
    // The signed waiver data; none: signed on the device.
    std::optional<QString> documentData;

    QJsonObject toJson() const;
};

// A new member enrolled at the desk (StaffService::onboardClient).
struct EnrolmentForm {
    enum class Document { waiver, medicalCertificate };

    QString firstName, lastName, phone;
    // A new account: username and e-mail. An app user picked from a search:
    // that user's "user_id" instead (then neither username nor e-mail is sent).
    QString username, email;
    std::optional<QString> existingUserId;
    QString dateOfBirth;
    QString planId;   // when a plan is chosen
    QString offerId;  // when an offer applies to the plan
    QString paymentMethod;
    Document document = Document::waiver;

    // The tax code, or an identity document instead of it.
    bool identityDocumentInsteadOfFiscalCode = false;
    QString fiscalCode;
    QString idDocumentType, idDocumentNumber, idDocumentExpiry, country;

    QString gender, placeOfBirth, provinceOfBirth, countryOfBirth;
    bool bornInItaly = true;  // the province of birth is sent only then
    QString address, streetNumber, city, province, postalCode, nationality;
    QString profilePhoto;  // a data URL, when a photo was taken

    // Waiver: whether it was signed, the text signed and the signature data
    // (none: signed on the device). An unsigned waiver sends neither key.
    bool waiverSigned = true;
    QString waiverText;
    std::optional<QString> waiverSignature;
    // Medical certificate: the certificate file as text, when given.
    QString certificateData;

    QJsonObject toJson() const;
};

// A membership card of a sports promotion body (StaffService::emitTessera / patchTessera).
struct MembershipCardForm {
    static constexpr const char* kToBeIssued = "Da emettere";
    static constexpr const char* kDefaultStatus = "Attiva";

    QString epsCode;
    // Only for a new card.
    std::optional<QString> userId;
    // Still to be issued: the status is "Da emettere" and no number is sent.
    bool toBeIssued = false;
    QString tesseraNumber;
    QString discipline, season, expiryDate, insurancePolicy, insuranceExpiry;
    // The status the card already has.
    QString currentStatus = QString::fromLatin1(kDefaultStatus);

    QJsonObject toJson() const;
};

// The card-reader charge of a plan change: "Cambio piano: <old or -> → <new>".
QString planChangePaymentDescription(const QString& oldPlanName, const QString& newPlanName);
// {"client_id", "plan_id", "type": "subscription_change"}.
QJsonObject planChangePaymentMetadata(const QString& clientId, const QString& newPlanId);

// "data:<mediaType>;base64,<bytes>".
QString dataUrl(const QString& mediaType, const QByteArray& bytes);
// The registration photo: "data:image/png;base64,…" for PNG bytes, otherwise image/jpeg.
QString registrationPhotoDataUrl(const QByteArray& imageBytes);
// A certificate picked on the certificate sheet: "certificato_medico_" + the
// member's name in lower case with spaces turned into "_" + "." + extension.
QString certificateFileName(const QString& memberName, const QString& extension);
// From the member profile's photo session.
inline constexpr const char* kProfileCertificateFileName = "certificato_medico.jpg";

}  // namespace staff_forms
