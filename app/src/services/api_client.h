#pragma once
// The one REST client of the program: every request carries the session
// token, the active gym and a fresh request id, gets its time-outs by path,
// a failed GET is retried once, and a rejected session signs the user out.

#include "core/http_client.h"

#include <QObject>
#include <functional>
#include <memory>
#include <optional>

class LocalDb;
class PersistentCache;
class StorageService;

class ApiClient : public QObject {
    Q_OBJECT
public:
    static constexpr int kConnectTimeoutMs = 8000;
    static constexpr int kSendTimeoutMs = 10000;
    static constexpr int kReceiveTimeoutMs = 12000;
    static constexpr int kUploadTimeoutMs = 60000;
    static constexpr int kRetryDelayMs = 500;
    // Request extra set by the session step: the account whose session token
    // the request carries; absent without a token or when its account is not known.
    static const QString kSessionAccountExtra;
    // The account of a prepared request's session (see kSessionAccountExtra).
    static std::optional<QString> sessionAccountOf(const http::RequestOptions& options);

    explicit ApiClient(StorageService& storage, core::Clock* clock = nullptr, QObject* parent = nullptr);
    ~ApiClient() override;

    http::HttpClient& httpClient() { return *m_http; }
    StorageService& storage() { return m_storage; }

    // The session's handler for a rejected session.
    std::function<void()> onUnauthorized;

    // The gym the user acts in, sent as "X-Gym-Id".
    const std::optional<QString>& activeGymId() const { return m_activeGymId; }
    void setActiveGymId(std::optional<QString> gymId);

    // Puts the response cache interceptor before every other one and keeps the
    // cache's gym scope equal to activeGymId from now on. Call once; the cache
    // and the local boxes must outlive the client.
    void installResponseCache(PersistentCache& cache, LocalDb& localDb);

    // A notice for the sign-in screen, set when the account was used on another device.
    std::optional<QString> kickReason;

    QCoro::Task<http::HttpResponse> get(const QString& path, http::QueryParameters queryParameters = {});
    // A GET whose decoded JSON reply keeps its text as well (response.bytes;
    // a plain get lets it go once decoded): for a caller that reads what the
    // decoded value loses, the order of the reply's keys.
    QCoro::Task<http::HttpResponse> getKeepingText(const QString& path, http::QueryParameters queryParameters = {});
    QCoro::Task<http::HttpResponse> post(const QString& path, http::Body data = {},
                                         http::QueryParameters queryParameters = {});
    QCoro::Task<http::HttpResponse> put(const QString& path, http::Body data = {});
    QCoro::Task<http::HttpResponse> patch(const QString& path, const QJsonObject& data);
    QCoro::Task<http::HttpResponse> del(const QString& path, http::Body data = {});
    QCoro::Task<http::HttpResponse> upload(const QString& path, http::MultipartForm form,
                                           std::optional<int> receiveTimeoutMs = std::nullopt);
    // A GET whose reply is read as raw bytes (files the backend makes: PDFs,
    // spreadsheets, CSV exports), with the ordinary headers, time-outs and
    // retry. It accepts any content type; the reply says which one it is.
    QCoro::Task<http::BytesReply> getBytes(const QString& path, http::QueryParameters queryParameters = {});
    // A GET whose JSON reply is handed over undecoded (response.bytes; data
    // stays null; a failed reply's reason reads as usual), with the ordinary
    // headers, time-outs and retry: for a
    // caller that reads a large reply piece by piece off the UI thread
    // (core/json_array_scan) instead of building its whole document.
    QCoro::Task<http::HttpResponse> getUndecoded(const QString& path, http::QueryParameters queryParameters = {});

    // A fresh request id: 12 lower-case hex digits of a random UUID v4.
    static QString _newRequestId();

    // The text shown when the account was signed in elsewhere.
    static QString sessionTakenOverText();

Q_SIGNALS:
    // The active gym changed (the response cache follows it).
    void activeGymIdChanged(const std::optional<QString>& gymId);

private:
    class SessionInterceptor;
    QCoro::Task<http::HttpResponse> send(http::RequestOptions options);

    StorageService& m_storage;
    http::HttpClient* m_http;
    std::optional<QString> m_activeGymId;
};
