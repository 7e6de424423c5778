/*
 * Builds the parts of a request (body, headers, final URL) and turns failures into text. Query and
 * form fields pass through one percent-encoding helper before being joined, so a separator inside
 * a value cannot be mistaken for one between values. Header lookup scans a plain list, and the
 * reply wrapper uses it to find the content type. An HttpError renders its text once, during
 * construction.
 */
#include "core/http_types.h"

#include <QHostAddress>
#include <QUrl>

namespace http {

bool isSecureOrLoopback(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty()) return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https") || scheme == QLatin1String("wss")) return true;
    if (scheme != QLatin1String("http") && scheme != QLatin1String("ws")) return false;
    const QString host = url.host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
    // The host is judged by its text alone, with no DNS lookup: a name other than localhost does
    // not parse as an address, stays null here and is refused.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

QString errorKindName(ErrorKind kind) {
    switch (kind) {
    case ErrorKind::connectionTimeout: return QStringLiteral("connectionTimeout");
    case ErrorKind::sendTimeout: return QStringLiteral("sendTimeout");
    case ErrorKind::receiveTimeout: return QStringLiteral("receiveTimeout");
    case ErrorKind::badCertificate: return QStringLiteral("badCertificate");
    case ErrorKind::badResponse: return QStringLiteral("badResponse");
    case ErrorKind::cancelled: return QStringLiteral("cancel");
    case ErrorKind::connectionError: return QStringLiteral("connectionError");
    case ErrorKind::unknown: return QStringLiteral("unknown");
    }
    return QStringLiteral("unknown");
}

// Replaces the first match, keeping its position and the spelling of its name. Duplicates added
// through append() stay, but value() also stops at the first match and so returns what was set
// here.
void Headers::set(const QByteArray& name, const QByteArray& value) {
    for (auto& item : m_items) {
        if (item.first.compare(name, Qt::CaseInsensitive) == 0) {
            item.second = value;
            return;
        }
    }
    m_items.append({name, value});
}

void Headers::remove(const QByteArray& name) {
    m_items.removeIf([&](const auto& item) { return item.first.compare(name, Qt::CaseInsensitive) == 0; });
}

std::optional<QByteArray> Headers::value(const QByteArray& name) const {
    for (const auto& item : m_items)
        if (item.first.compare(name, Qt::CaseInsensitive) == 0) return item.second;
    return std::nullopt;
}

qint64 MultipartForm::totalBytes() const {
    qint64 n = 0;
    for (const auto& f : files) n += f.bytes.size();
    // Field values count as UTF-8, so "é" adds 2. Names, part headers and boundaries are not
    // included.
    for (const auto& f : fields) n += f.second.toUtf8().size();
    return n;
}

QString BytesReply::mimeType() const {
    const qsizetype semicolon = contentType.indexOf(';');
    return QString::fromLatin1(semicolon < 0 ? contentType : contentType.left(semicolon)).trimmed().toLower();
}

BytesReply BytesReply::of(const HttpResponse& response) {
    return {response.bytes, response.headers.value("content-type").value_or(QByteArray()), response.headers};
}

Body Body::fromJson(const QJsonValue& v) {
    Body b;
    // Null gives a body of kind none, not the JSON text null; an empty object still counts as
    // JSON.
    if (v.isUndefined() || v.isNull()) return b;
    b.kind = Kind::json;
    b.json = v;
    return b;
}

Body Body::fromRaw(QByteArray bytes, QByteArray contentType) {
    Body b;
    b.kind = Kind::raw;
    b.raw = std::move(bytes);
    b.rawContentType = std::move(contentType);
    return b;
}

Body Body::formUrlEncoded(const QList<QPair<QString, QString>>& fields) {
    QByteArray out;
    for (const auto& [k, v] : fields) {
        if (!out.isEmpty()) out += '&';
        out += encodeQueryComponent(k).toUtf8() + '=' + encodeQueryComponent(v).toUtf8();
    }
    return fromRaw(out, "application/x-www-form-urlencoded");
}

Body Body::multipart(MultipartForm form) {
    Body b;
    b.kind = Kind::multipart;
    b.form = std::make_shared<MultipartForm>(std::move(form));
    return b;
}

void CancelToken::cancel() {
    if (m_cancelled) return;
    // Set before the signal, so a directly connected slot sees isCancelled() as true and a nested
    // cancel() returns without emitting again.
    m_cancelled = true;
    Q_EMIT cancelled();
}

QUrl RequestOptions::uri(const QString& baseUrl) const {
    QString full = (path.startsWith(QLatin1String("http://")) || path.startsWith(QLatin1String("https://")))
                       ? path
                       : baseUrl + path;
    if (!queryParameters.isEmpty()) {
        QString q;
        for (const auto& [k, v] : queryParameters) {
            if (!q.isEmpty()) q += QLatin1Char('&');
            q += encodeQueryComponent(k) + QLatin1Char('=') + encodeQueryComponent(v);
        }
        // A path may bring its own query: "/items?page=1" with size=20 becomes
        // "/items?page=1&size=20", while "/items" gets "?size=20".
        full += (full.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) + q;
    }
    return QUrl(full, QUrl::TolerantMode);
}

HttpError::HttpError(ErrorKind kind, RequestOptions request, std::optional<HttpResponse> response, QString message)
    : m_kind(kind), m_request(std::move(request)), m_response(std::move(response)), m_message(std::move(message)) {
    // Must run after the members are initialised, since toString() reads them. what() returns a
    // pointer into this array.
    m_what = toString().toUtf8();
}

QString HttpError::toString() const {
    // All three arguments are filled in one pass, so the "%2" in a path such as "a%2Fb" is not
    // taken for a placeholder.
    QString s = QStringLiteral("HttpError [%1]: %2 %3").arg(errorKindName(m_kind), m_request.method, m_request.path);
    if (m_response) s += QStringLiteral(" status=%1").arg(m_response->statusCode);
    if (!m_message.isEmpty()) s += QStringLiteral(" - ") + m_message;
    return s;
}

QString encodePathSegment(const QString& value) {
    // A segment made only of dots would be read as "this folder" or "parent
    // folder"; Qt's URL class decodes %2E back to "." so it is encoded twice.
    if (value == QLatin1String(".") || value == QLatin1String(".."))
        return QString(value).replace(QLatin1Char('.'), QStringLiteral("%252E"));
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QString encodeQueryComponent(const QString& value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); }

QString errorTextForLog(std::exception_ptr error) {
    if (!error) return QStringLiteral("unknown error");
    try {
        // Rethrowing reveals the stored error's type. HttpError must be caught before its base
        // std::exception, or its own handler would never run. A null pointer must not get this
        // far, as rethrowing one is undefined.
        std::rethrow_exception(error);
    } catch (const HttpError& e) {
        return e.toString();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

}  // namespace http
