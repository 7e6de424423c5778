// What the front desk and the gym's devices use: waivers, day passes, showers
// and turnstiles, kiosks, outgoing e-mail and the sports body's card files.
#include "services/owner_service.h"

#include "config/api_config.h"
#include "core/json.h"
#include "services/api_client.h"
#include "services/client_service_replies.h"

namespace cr = client_replies;

namespace owner_desk_detail {

// A count header as a decimal integer; 0 when missing or not an integer.
int countHeader(const http::BytesReply& reply, const QByteArray& name) {
    // A missing header becomes an empty array, which toInt refuses just as it refuses "12.5", so
    // both end as 0. Surrounding blanks are trimmed (" 42 " gives 42), and a sign is accepted, so
    // "-3" gives -3.
    bool ok = false;
    const int n = reply.headers.value(name).value_or(QByteArray()).trimmed().toInt(&ok, 10);
    return ok ? n : 0;
}

// Only an empty body is an error. Missing or malformed count headers leave their count at 0 and
// the file is still delivered, so a 0 does not prove that the file has no rows.
TesseramentoCsvDownload csvDownloadOf(const http::BytesReply& reply) {
    if (reply.bytes.isEmpty())
        throw json::JsonTypeError(QStringLiteral("GET /api/owner/tesseramento/export-csv: the reply has no body"));
    // The values are matched to the struct's fields by position. Both counts are int, so the
    // compiler would not notice if they were swapped.
    return {reply.bytes, countHeader(reply, "x-tesseramento-rows"), countHeader(reply, "x-tesseramento-incomplete")};
}

// The request is taken by value so that it lives in the coroutine's own frame. A reference would
// dangle, since the caller passes a temporary and returns while the reply is still pending.
QCoro::Task<TesseramentoCsvDownload> csvDownload(QCoro::Task<http::BytesReply> request) {
    // A failed request throws from this co_await, so the empty-body check runs only on a reply
    // that arrived.
    const http::BytesReply reply = co_await std::move(request);
    co_return csvDownloadOf(reply);
}

// Both keys are sent every time, so a caller that changes only one must also pass the present
// value of the other. With no facility, " Desk 1 " gives the name "Desk 1" beside an empty
// facility.
QJsonObject kioskDeviceBody(const std::optional<QString>& facilityId, const QString& name) {
    return QJsonObject{{QStringLiteral("name"), name.trimmed()},
                       {QStringLiteral("facility_id"), facilityId.value_or(QString())}};
}

// The form holds its own QByteArray and QString, which share their data with the arguments until
// one side changes, so it stays valid after the caller's variables are gone.
http::MultipartForm csvForm(const QByteArray& bytes, const QString& fileName) {
    http::MultipartForm form;
    http::FilePart part;
    part.field = QStringLiteral("file");
    part.filename = fileName;
    part.bytes = bytes;
    part.contentType.clear();  // the part carries no type of its own
    form.files.append(part);
    return form;
}

}  // namespace owner_desk_detail

namespace odd = owner_desk_detail;

QCoro::Task<QJsonObject> OwnerService::getWaiverTemplates() {
    return cr::asObject(m_api.get(QStringLiteral("/api/owner/waiver-templates")));
}

QCoro::Task<QJsonObject> OwnerService::saveWaiverTemplate(const QString& templateId, const QString& text) {
    // Saving and resetting use the same PUT path and differ only in the body's key. An empty text
    // is still sent as "text" and does not turn into a reset.
    return cr::asObject(m_api.put(ApiConfig::ownerWaiverTemplate(templateId), QJsonObject{{QStringLiteral("text"), text}}));
}

QCoro::Task<QJsonObject> OwnerService::resetWaiverTemplate(const QString& templateId) {
    return cr::asObject(m_api.put(ApiConfig::ownerWaiverTemplate(templateId), QJsonObject{{QStringLiteral("reset"), true}}));
}

QCoro::Task<QJsonObject> OwnerService::saveDayPassConfig(const QJsonObject& config) {
    return cr::asObject(m_api.put(QStringLiteral("/api/owner/day-pass/config"), config));
}

QCoro::Task<void> OwnerService::updateShowerSettings(const QJsonObject& settings) {
    return cr::asNothing(m_api.put(QStringLiteral("/api/owner/shower-settings"), settings));
}

QCoro::Task<QJsonObject> OwnerService::generateDeviceKey() {
    // This asks for a new key, so it must not be used to read the current one; the settings bundle
    // carries that.
    return cr::asObject(m_api.post(QStringLiteral("/api/owner/generate-device-key")));
}

QCoro::Task<QJsonObject> OwnerService::listKioskDevices() {
    return cr::asObject(m_api.get(QStringLiteral("/api/kiosk/devices")));
}

QCoro::Task<void> OwnerService::updateKioskDevice(const QString& deviceId, const std::optional<QString>& facilityId,
                                                  const QString& name) {
    return cr::asNothing(m_api.patch(ApiConfig::kioskDevice(deviceId), odd::kioskDeviceBody(facilityId, name)));
}

QCoro::Task<void> OwnerService::deleteKioskDevice(const QString& deviceId) {
    return cr::asNothing(m_api.del(ApiConfig::kioskDevice(deviceId)));
}

QCoro::Task<QJsonObject> OwnerService::mintKioskPairCode() {
    return cr::asObject(m_api.post(QStringLiteral("/api/kiosk/pair-code")));
}

QCoro::Task<QJsonObject> OwnerService::getSmtpSettings() {
    return cr::asObject(m_api.get(QStringLiteral("/api/owner/smtp-settings")));
}

QCoro::Task<QJsonObject> OwnerService::updateSmtpSettings(const QJsonObject& settings) {
    return cr::asObject(m_api.put(QStringLiteral("/api/owner/smtp-settings"), settings));
}

QCoro::Task<QJsonObject> OwnerService::testSmtpSettings() {
    return cr::asObject(m_api.post(QStringLiteral("/api/owner/smtp-settings/test")));
}

QCoro::Task<QJsonObject> OwnerService::getSmtpOAuthAuthorizeUrl(const QString& provider) {
    return cr::asObject(m_api.get(ApiConfig::ownerSmtpOAuthAuthorize(provider)));
}

QCoro::Task<void> OwnerService::disconnectSmtpOAuth() {
    // No provider is named here, unlike in the authorize call.
    return cr::asNothing(m_api.del(QStringLiteral("/api/owner/smtp-oauth")));
}

QCoro::Task<QJsonObject> OwnerService::tesseramentoImportCsv(const QByteArray& bytes, const QString& fileName) {
    return cr::asObject(m_api.post(QStringLiteral("/api/owner/tesseramento/import-csv"),
                                   http::Body::multipart(odd::csvForm(bytes, fileName))));
}

QCoro::Task<TesseramentoCsvDownload> OwnerService::tesseramentoExportCsv(const QString& epsCode, const QString& filter) {
    // getBytes is used because the reply is a file, not JSON, and its headers are needed for the
    // counts. Both query values are handed over even when empty.
    return odd::csvDownload(m_api.getBytes(QStringLiteral("/api/owner/tesseramento/export-csv"),
                                           {{QStringLiteral("eps_code"), epsCode}, {QStringLiteral("filter"), filter}}));
}
