/*
 * Takes a caught error apart to find the HTTP reply inside it and reads single facts from that
 * reply: status, body, explanation. Each reader declares its own holder, passes it to replyIn, and
 * works on the returned pointer while the holder is alive. A null pointer becomes none or false.
 * Readers that hand out explanatory text also drop bare status phrases, so a caller can fall back
 * to its own message.
 */
#include "utils/reply_details.h"

#include "core/http_types.h"
#include "core/json.h"

#include <QJsonObject>

namespace {

// The type inside an exception_ptr can be learned only by rethrowing it, so the throw is caught
// right here. The reply is stored in the caller's holder and the result points into it, so the
// pointer must not outlive the holder.
const http::HttpResponse* replyIn(std::exception_ptr error, std::optional<http::HttpResponse>& holder) {
    if (!error) return nullptr;
    try {
        std::rethrow_exception(error);
    } catch (const http::HttpError& e) {
        holder = e.response();
    } catch (...) {
        return nullptr;
    }
    return holder ? &*holder : nullptr;
}

}  // namespace

bool isBareStatusPhrase(int status, const QString& text) {
    if (status < 500) return false;
    static const char* const phrases[] = {"Internal Server Error", "Not Implemented", "Bad Gateway", "Service Unavailable",
                                          "Service Temporarily Unavailable", "Gateway Timeout", "Gateway Time-out",
                                          "HTTP Version Not Supported", "Server Error"};
    const QString t = text.trimmed();
    if (t.isEmpty()) return false;
    for (const char* phrase : phrases)
        if (t.compare(QLatin1String(phrase), Qt::CaseInsensitive) == 0) return true;
    // "503 Service Unavailable"
    const QString number = QString::number(status);
    // The number is cut off only when it equals the reply's own status: with 503, "503 Bad
    // Gateway" is tested again as "Bad Gateway" and matches, while "502 Bad Gateway" does not.
    // Each round shortens the text, so the recursion ends.
    if (t.startsWith(number + QLatin1Char(' '))) return isBareStatusPhrase(status, t.mid(number.size() + 1));
    return false;
}

std::optional<int> replyStatusOf(std::exception_ptr error) {
    std::optional<http::HttpResponse> holder;
    const http::HttpResponse* reply = replyIn(error, holder);
    if (!reply) return std::nullopt;
    return reply->statusCode;
}

std::optional<QString> replyDetailOf(std::exception_ptr error) {
    std::optional<http::HttpResponse> holder;
    const http::HttpResponse* reply = replyIn(error, holder);
    if (!reply || !reply->data.isObject()) return std::nullopt;
    const QJsonValue detail = reply->data.toObject().value(QLatin1String("detail"));
    if (detail.isUndefined() || detail.isNull()) return std::nullopt;
    // Only a text can be a bare phrase; a detail of another type goes straight to json::textOf.
    if (detail.isString() && isBareStatusPhrase(reply->statusCode, detail.toString())) return std::nullopt;
    return json::textOf(detail);
}

std::optional<QJsonObject> replyBodyOf(std::exception_ptr error) {
    std::optional<http::HttpResponse> holder;
    const http::HttpResponse* reply = replyIn(error, holder);
    if (!reply || !reply->data.isObject()) return std::nullopt;
    return reply->data.toObject();
}

std::optional<QString> replyTextOf(std::exception_ptr error) {
    std::optional<http::HttpResponse> holder;
    const http::HttpResponse* reply = replyIn(error, holder);
    if (!reply || !reply->data.isString() || isBareStatusPhrase(reply->statusCode, reply->data.toString())) return std::nullopt;
    return reply->data.toString();
}

bool isEmailNotVerifiedError(std::exception_ptr error) {
    std::optional<http::HttpResponse> holder;
    const http::HttpResponse* reply = replyIn(error, holder);
    if (!reply || reply->statusCode != 403) return false;
    // Compared whole and case-sensitively, without trimming.
    const QString code = QStringLiteral("email_not_verified");
    if (reply->data.isObject()) return json::textOf(reply->data.toObject().value(QLatin1String("detail"))) == code;
    if (reply->data.isString()) return reply->data.toString() == code;
    return false;
}

std::optional<QString> replyStringDetailOf(std::exception_ptr error) {
    std::optional<http::HttpResponse> holder;
    const http::HttpResponse* reply = replyIn(error, holder);
    if (!reply || !reply->data.isObject()) return std::nullopt;
    const QJsonValue detail = reply->data.toObject().value(QLatin1String("detail"));
    // Stricter than replyDetailOf: a number, list or map gives none here instead of being turned
    // into text. isString is also false for a missing or null detail.
    if (!detail.isString() || isBareStatusPhrase(reply->statusCode, detail.toString())) return std::nullopt;
    return detail.toString();
}
