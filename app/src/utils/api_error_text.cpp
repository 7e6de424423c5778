/*
 * Turns a failed request into a sentence for the user or a short code. The exception_ptr overloads
 * rethrow the pointer to recover the error's type, then hand over to the versions that take a
 * reference; a null pointer or a foreign type gets a fixed answer. When there is a reply, its body
 * is preferred to its status; when there is none, the kind of transport error picks the text.
 */
#include "utils/api_error_text.h"

#include "core/http_types.h"
#include "core/json.h"
#include "l10n/app_lang.h"
#include "utils/reply_details.h"

#include <QStringList>

namespace {

// The path before its first "?", empty pieces dropped, at most the last two
// pieces, joined with "/": "/api/client/data?x=1" → "client/data".
QString _endpointTail(const QString& path) {
    // The query is cut before the split, so a slash inside it cannot count as a path piece:
    // "/a/b?next=/c/d" gives "a/b".
    const QString beforeQuery = path.section(QLatin1Char('?'), 0, 0);
    QStringList pieces = beforeQuery.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (pieces.size() > 2) pieces = pieces.mid(pieces.size() - 2);
    return pieces.join(QLatin1Char('/'));
}

QString apiErrorUnknownText() { return AppLang::t(QStringLiteral("Errore sconosciuto")); }

}  // namespace

QString apiErrorText(const std::exception& error) {
    // The pointer form of dynamic_cast gives null for another type instead of throwing, so any
    // std::exception can be passed in.
    const auto* http = dynamic_cast<const http::HttpError*>(&error);
    if (!http) return QString::fromUtf8(error.what());

    const auto& response = http->response();
    if (response) {
        const QJsonValue& body = response->data;
        const int status = response->statusCode;
        if (body.isObject()) {
            const QJsonValue detail = body.toObject().value(QLatin1String("detail"));
            // An object whose detail is missing, null or a bare status phrase falls through to the
            // status texts below, as it cannot match the string test either.
            if (!detail.isNull() && !detail.isUndefined() && !(detail.isString() && isBareStatusPhrase(status, detail.toString())))
                return json::textOf(detail);
        }
        if (body.isString() && !body.toString().isEmpty() && !isBareStatusPhrase(status, body.toString())) return body.toString();
        // A gateway or a backend that is down or restarting: a sentence, not a status number.
        if (status == 502 || status == 503 || status == 504)
            return AppLang::t(QStringLiteral("Servizio momentaneamente non disponibile. Riprova tra poco."));
        // The number is joined outside AppLang::t, so one translation key serves every status; 404
        // ends in "(404)".
        return AppLang::t(QStringLiteral("Errore server (")) + QString::number(response->statusCode) +
               QLatin1Char(')');
    }
    // No reply at all: the transport's own message is English and technical,
    // so the kinds a person can act on get a sentence of their own.
    switch (http->kind()) {
    case http::ErrorKind::connectionTimeout:
    case http::ErrorKind::connectionError:
        return AppLang::t(QStringLiteral("Impossibile raggiungere il server. Controlla la connessione."));
    case http::ErrorKind::sendTimeout:
    case http::ErrorKind::receiveTimeout:
        return AppLang::t(QStringLiteral("Il server non ha risposto in tempo. Riprova."));
    case http::ErrorKind::badCertificate:
        return AppLang::t(QStringLiteral("Connessione non sicura: il certificato del server non è valido."));
    // These kinds have no sentence of their own and go on to the transport's message. The switch
    // has no default label, so a compiler that checks enum switches can point out a kind added
    // later.
    case http::ErrorKind::cancelled:
    case http::ErrorKind::badResponse:
    case http::ErrorKind::unknown: break;
    }
    const QString message = http->message();
    return message.isEmpty() ? http->toString() : message;
}

QString apiErrorText(std::exception_ptr error) {
    if (!error) return apiErrorUnknownText();
    try {
        // An exception_ptr cannot be inspected directly; throwing it again lets the handlers sort
        // it by type.
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return apiErrorText(e);
    } catch (...) {
        return apiErrorUnknownText();
    }
}

std::optional<QString> apiErrorDetail(std::exception_ptr error) {
    if (!error) return std::nullopt;
    try {
        std::rethrow_exception(error);
    } catch (const http::HttpError& e) {
        if (e.response() && e.response()->data.isObject()) {
            const QJsonValue detail = e.response()->data.toObject().value(QLatin1String("detail"));
            // Where apiErrorText would go on to a status sentence, this gives none, so the caller
            // can tell that the server explained nothing.
            if (detail.isString() && isBareStatusPhrase(e.response()->statusCode, detail.toString())) return std::nullopt;
            if (!detail.isNull() && !detail.isUndefined()) return json::textOf(detail);
        }
    } catch (...) {
    }
    // Reached after an error of another type, a missing reply, a body that is not an object, or a
    // detail that is absent or null.
    return std::nullopt;
}

QString shortErrorCode(const std::exception& error) {
    const auto* http = dynamic_cast<const http::HttpError*>(&error);
    if (!http) return QStringLiteral("ERR");

    switch (http->kind()) {
    case http::ErrorKind::connectionTimeout:
    case http::ErrorKind::sendTimeout:
    case http::ErrorKind::receiveTimeout: return QStringLiteral("TIMEOUT");
    case http::ErrorKind::badCertificate: return QStringLiteral("CERT");
    case http::ErrorKind::cancelled: return QStringLiteral("CANCEL");
    case http::ErrorKind::connectionError: return QStringLiteral("OFFLINE");
    // These two kinds are described by status and path instead of a word.
    case http::ErrorKind::badResponse:
    case http::ErrorKind::unknown: break;
    }

    const QString tail = _endpointTail(http->request().path);
    const std::optional<int> status = http->statusCode();
    // A 404 on "/api/client/data" gives "404 · client/data"; with no status the head is "ERR", and
    // with no path pieces the head stands alone.
    const QString head = status ? QString::number(*status) : QStringLiteral("ERR");
    if (tail.isEmpty()) return head;
    return head + QStringLiteral(" · ") + tail;
}

QString shortErrorCode(std::exception_ptr error) {
    if (!error) return QStringLiteral("ERR");
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return shortErrorCode(e);
    } catch (...) {
        return QStringLiteral("ERR");
    }
}

QString loadFailureText(std::exception_ptr error, const QString& fallback) {
    if (!error) return fallback;
    try {
        std::rethrow_exception(error);
    } catch (const http::HttpError& e) {
        // Any reply, even a 503, means the server was reached, so the page's own fallback is used
        // and the sentence apiErrorText has for 502 to 504 does not appear here.
        if (e.response()) return fallback;
        switch (e.kind()) {
        case http::ErrorKind::sendTimeout:
        case http::ErrorKind::receiveTimeout:
        case http::ErrorKind::connectionTimeout:
        // With no reply, apiErrorText goes straight to its switch on the kind, so these four kinds
        // give one of its two sentences: out of reach or timed out.
        case http::ErrorKind::connectionError: return apiErrorText(e);
        default: return fallback;
        }
    } catch (...) {
        return fallback;
    }
}
