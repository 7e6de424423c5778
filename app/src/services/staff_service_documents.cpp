// Medical certificates, waivers, remote signing and photo sessions, membership cards.
#include "services/staff_service.h"

#include "config/api_config.h"
#include "services/api_client.h"
#include "services/client_service_replies.h"

namespace cr = client_replies;

// Turns desk actions on certificates, waivers, sessions and cards into requests through m_api, and
// hands the resulting task straight back to the caller. The methods are plain functions, not
// coroutines: they build path and body on the spot, and a reply helper decides whether the caller
// gets an object, a list or nothing. Nothing is cached here, so one call does not see the result
// of another. Remote signing and photo sessions come in pairs: one call opens a session, the other
// asks for its state by session id.
QCoro::Task<QJsonObject> StaffService::uploadCertificate(const QString& memberId, const QString& fileData,
                                                         const QString& fileName,
                                                         const std::optional<QString>& expirationDate) {
    QJsonObject body{{"file_data", fileData}, {"filename", fileName}};
    // Without a date the key is left out of the body altogether. The test is on the optional, not
    // on the text, so a date that is set but empty is still sent.
    if (expirationDate) body.insert(QStringLiteral("expiration_date"), *expirationDate);
    return cr::asObject(m_api.post(ApiConfig::staffUploadCertificate(memberId), body));
}

QCoro::Task<void> StaffService::approveCertificate(qint64 certificateId) {
    return cr::asNothing(m_api.post(ApiConfig::staffApproveCertificate(certificateId)));
}

QCoro::Task<void> StaffService::rejectCertificate(qint64 certificateId, const QString& reason) {
    return cr::asNothing(m_api.post(ApiConfig::staffRejectCertificate(certificateId), QJsonObject{{"reason", reason}}));
}

// Keyed by client id, as deleteCertificate is, whereas approving and rejecting take the numeric
// certificate id; the two kinds of id are not interchangeable.
QCoro::Task<QJsonObject> StaffService::updateCertificateExpiry(const QString& clientId, const QString& date) {
    return cr::asObject(m_api.put(ApiConfig::staffUpdateCertificate(clientId), QJsonObject{{"expiration_date", date}}));
}

QCoro::Task<void> StaffService::deleteCertificate(const QString& clientId) {
    return cr::asNothing(m_api.del(ApiConfig::staffDeleteCertificate(clientId)));
}

QCoro::Task<QList<QJsonObject>> StaffService::getMembersWithDocuments() {
    return cr::asObjectList(m_api.get(QStringLiteral("/api/staff/members/documents")));
}

QCoro::Task<QJsonObject> StaffService::getWaiverTemplate() {
    return cr::asObject(m_api.get(QStringLiteral("/api/staff/waiver-template")));
}

QCoro::Task<QJsonObject> StaffService::getWaiver(const QString& waiverId) {
    return cr::asObject(m_api.get(ApiConfig::waiverDetail(waiverId)));
}

QCoro::Task<QJsonObject> StaffService::createSigningSession(const QString& clientName, const QString& waiverText) {
    return cr::asObject(m_api.post(QStringLiteral("/api/staff/signing-session"),
                                   QJsonObject{{"client_name", clientName}, {"waiver_text", waiverText}}));
}

// Makes a single request per call. Repeating it, the pause between tries and the decision to stop
// belong to the caller.
QCoro::Task<QJsonObject> StaffService::pollSigningSession(const QString& sessionId) {
    return cr::asObject(m_api.get(ApiConfig::staffSigningSessionStatus(sessionId)));
}

// Posts an explicit empty object, since the call has no inputs to send.
QCoro::Task<QJsonObject> StaffService::createPhotoSnapSession() {
    return cr::asObject(m_api.post(QStringLiteral("/api/staff/photo-snap-session"), QJsonObject()));
}

QCoro::Task<QJsonObject> StaffService::pollPhotoSnapSession(const QString& sessionId) {
    return cr::asObject(m_api.get(ApiConfig::staffPhotoSnapSessionStatus(sessionId)));
}

QCoro::Task<QJsonObject> StaffService::getMembersTesseramento() {
    return cr::asObject(m_api.get(QStringLiteral("/api/staff/members/tesseramento")));
}

QCoro::Task<QJsonObject> StaffService::emitTessera(const QJsonObject& card) {
    return cr::asObject(m_api.post(QStringLiteral("/api/staff/tessera"), card));
}

// The id goes into the path only and is not added to the body; the card's fields are passed on as
// the caller built them.
QCoro::Task<QJsonObject> StaffService::patchTessera(const QString& cardId, const QJsonObject& card) {
    return cr::asObject(m_api.patch(ApiConfig::staffTesseraById(cardId), card));
}

QCoro::Task<QJsonObject> StaffService::getEpsRegistry() {
    return cr::asObject(m_api.get(QStringLiteral("/api/staff/eps-registry")));
}
