#pragma once
// Value types of the HTTP client: request options, responses and the one
// error type every failed request raises.

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <any>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace http {

enum class ErrorKind {
    connectionTimeout,
    sendTimeout,
    receiveTimeout,
    badCertificate,
    badResponse,
    cancelled,
    connectionError,
    unknown,
};
QString errorKindName(ErrorKind kind);

using QueryParameters = QList<QPair<QString, QString>>;

// One header list with case-insensitive lookup; order kept.
class Headers {
public:
    void set(const QByteArray& name, const QByteArray& value);
    void remove(const QByteArray& name);
    std::optional<QByteArray> value(const QByteArray& name) const;
    bool contains(const QByteArray& name) const { return value(name).has_value(); }
    const QList<QPair<QByteArray, QByteArray>>& all() const { return m_items; }
    void append(const QByteArray& name, const QByteArray& value) { m_items.append({name, value}); }

private:
    QList<QPair<QByteArray, QByteArray>> m_items;
};

// A file part of a multipart form.
struct FilePart {
    QString field;
    QString filename;
    QByteArray bytes;
    // Empty: the part carries no Content-Type line of its own.
    QByteArray contentType = "application/octet-stream";
};

struct MultipartForm {
    QList<QPair<QString, QString>> fields;
    QList<FilePart> files;
    qint64 totalBytes() const;
};

// A request body: nothing, JSON, raw bytes with their content type, or a multipart form.
struct Body {
    enum class Kind { none, json, raw, multipart };
    Kind kind = Kind::none;
    QJsonValue json;
    QByteArray raw;
    QByteArray rawContentType;
    std::shared_ptr<MultipartForm> form;

    Body() = default;
    Body(const QJsonObject& o) : kind(Kind::json), json(o) {}  // NOLINT(implicit)
    Body(const QJsonArray& a) : kind(Kind::json), json(a) {}   // NOLINT(implicit)
    static Body fromJson(const QJsonValue& v);
    static Body fromRaw(QByteArray bytes, QByteArray contentType);
    static Body formUrlEncoded(const QList<QPair<QString, QString>>& fields);
    static Body multipart(MultipartForm form);
    bool isNone() const { return kind == Kind::none; }
    QJsonObject jsonObject() const { return json.toObject(); }
};

// undecodedJson: a JSON reply handed over as its bytes when it succeeds (a
// caller that reads a large reply piece by piece, core/json_array_scan); a
// failed reply's body is decoded as for json, so its "detail" reads as usual.
enum class ResponseType { json, bytes, plain, undecodedJson };

// Cooperative cancellation of one or more requests.
class CancelToken : public QObject {
    Q_OBJECT
public:
    void cancel();
    bool isCancelled() const { return m_cancelled; }
Q_SIGNALS:
    void cancelled();

private:
    bool m_cancelled = false;
};

struct RequestOptions {
    QString method = QStringLiteral("GET");
    QString path;  // relative to the base URL, or absolute "http(s)://…"
    QueryParameters queryParameters;
    Headers headers;
    Body body;
    int connectTimeoutMs = 0;  // 0: none
    int sendTimeoutMs = 0;
    int receiveTimeoutMs = 0;
    ResponseType responseType = ResponseType::json;
    // A reply decoded from JSON keeps its bytes too (HttpResponse::bytes),
    // for a caller that reads the reply's own text (the order of its keys).
    // Otherwise they go once the interceptors have seen the reply: a large
    // reply is not held twice, as its text and as its decoded value.
    bool keepJsonBytes = false;
    QVariantMap extra;  // kept with the request, never sent ("rid", "retried")
    std::shared_ptr<CancelToken> cancelToken;
    std::function<void(qint64 sent, qint64 total)> onSendProgress;

    // The full URL against baseUrl, with the query parameters appended (percent-encoded).
    QUrl uri(const QString& baseUrl) const;
};

// The 200..299 rule.
inline bool isSuccessStatus(int status) { return status >= 200 && status <= 299; }

struct HttpResponse {
    int statusCode = 0;
    Headers headers;
    // The decoded body: object/array for JSON replies, a string for text, null when empty.
    QJsonValue data;
    // The raw bytes as received. Interceptors always see them; a reply
    // decoded from JSON reaches its caller without them unless its request
    // kept them (RequestOptions::keepJsonBytes). A failed reply keeps them.
    QByteArray bytes;
    // data was decoded from the JSON text of bytes.
    bool decodedFromJson = false;
    RequestOptions request;
    // What an interceptor read the body into on its way (the response
    // cache's entry check reads the home bundle into its model), for the
    // caller to take instead of reading it again; empty when none did.
    std::any model;

    QJsonObject map() const { return data.toObject(); }
    QJsonArray list() const { return data.toArray(); }
    // The body was left as bytes (data holds nothing of it).
    bool isBytes() const {
        return request.responseType == ResponseType::bytes ||
               (request.responseType == ResponseType::undecodedJson && isSuccessStatus(statusCode));
    }
};

// A reply body read as raw bytes (a PDF, a spreadsheet, a CSV file) with
// what the server said it is.
struct BytesReply {
    QByteArray bytes;
    // The "Content-Type" header as received; empty when the reply had none.
    QByteArray contentType;
    Headers headers;

    // The content type without its parameters, in lower case ("application/pdf").
    QString mimeType() const;
    static BytesReply of(const HttpResponse& response);
};

// The error of the HTTP client: every failed request raises one of these.
class HttpError : public std::exception {
public:
    HttpError(ErrorKind kind, RequestOptions request, std::optional<HttpResponse> response, QString message);

    ErrorKind kind() const { return m_kind; }
    const RequestOptions& request() const { return m_request; }
    RequestOptions& request() { return m_request; }
    const std::optional<HttpResponse>& response() const { return m_response; }
    std::optional<int> statusCode() const {
        return m_response ? std::optional<int>(m_response->statusCode) : std::nullopt;
    }
    QString message() const { return m_message; }
    QString toString() const;
    const char* what() const noexcept override { return m_what.constData(); }

private:
    ErrorKind m_kind;
    RequestOptions m_request;
    std::optional<HttpResponse> m_response;
    QString m_message;
    QByteArray m_what;
};

// Whether a request may go to url: https and wss anywhere, plain http and ws
// only to this machine's loopback host ("localhost", 127.0.0.0/8, ::1),
// where the local demo backend and the tests live. Nothing else carries the
// token, a certificate or a photo in clear text over a network.
bool isSecureOrLoopback(const QUrl& url);


// Percent-encodes one path segment so that "/", "?", "#" and dot segments
// stay inside it.
QString encodePathSegment(const QString& value);
// Percent-encodes a query component (key or value).
QString encodeQueryComponent(const QString& value);

// Any thrown error as text for a log line: an HTTP error with its kind,
// method and path, other exceptions by their message ("unknown error"
// otherwise). Log lines pass through the redaction of secrets.
QString errorTextForLog(std::exception_ptr error);

}  // namespace http
