/*
 * Turns a finished HTTP response into the JSON shape that a service method returns, or into a
 * JsonTypeError that tells which request or key was wrong. The plain helpers check a value already
 * at hand; the coroutines await a request and then apply those helpers to its body. A shape error
 * therefore reaches the caller where it awaits the task, as does a failure of the request itself.
 * The lenient variants relax the check of the body's outer shape and do not hide failed requests.
 */
#include "services/client_service_replies.h"

#include "core/json.h"

namespace client_replies {

namespace {
[[noreturn]] void wrongReplyShape(const QString& what, const char* wanted, const QJsonValue& got) {
    // One arg call with all three values replaces the markers in a single pass. With chained
    // calls, an escape such as "%2F" in a request path could be taken for the marker %2.
    throw json::JsonTypeError(QStringLiteral("%1: expected %2, got %3").arg(what, QLatin1String(wanted), json::typeName(got)));
}
QString replyOrigin(const http::HttpResponse& r) { return r.request.method + QLatin1Char(' ') + r.request.path; }
}  // namespace

QString seg(const QString& value) { return http::encodePathSegment(value); }

QJsonObject objectBody(const http::HttpResponse& response) {
    // The check must come first: toObject returns an empty object for any other type, which would
    // pass a wrong reply off as an empty one.
    if (!response.data.isObject()) wrongReplyShape(replyOrigin(response), "object", response.data);
    return response.data.toObject();
}

QJsonArray listBody(const http::HttpResponse& response) {
    if (!response.data.isArray()) wrongReplyShape(replyOrigin(response), "array", response.data);
    return response.data.toArray();
}

QList<QJsonObject> objectsOf(const QJsonArray& list, const QString& what) {
    QList<QJsonObject> out;
    out.reserve(list.size());
    for (const QJsonValue& v : list) {
        // One bad element fails the whole list, so callers never work on a partly converted
        // result.
        if (!v.isObject()) wrongReplyShape(what + QStringLiteral(" element"), "object", v);
        out.append(v.toObject());
    }
    return out;
}

QList<QJsonObject> onlyObjects(const QJsonArray& list) {
    QList<QJsonObject> out;
    for (const QJsonValue& v : list)
        if (v.isObject()) out.append(v.toObject());
    return out;
}

QList<QJsonObject> objectsUnder(const QJsonObject& object, const QString& key) {
    const QJsonValue v = object.value(key);
    // A missing key reads as undefined, and it is treated like an explicit null.
    if (v.isUndefined() || v.isNull()) return {};
    if (!v.isArray()) wrongReplyShape(QLatin1Char('"') + key + QLatin1Char('"'), "array", v);
    return objectsOf(v.toArray(), QLatin1Char('"') + key + QLatin1Char('"'));
}

int countUnder(const QJsonObject& object, const QString& key) {
    const QJsonValue v = object.value(key);
    if (v.isUndefined() || v.isNull()) return 0;
    // Number text is not converted: "3" in quotes throws.
    if (!v.isDouble()) wrongReplyShape(QLatin1Char('"') + key + QLatin1Char('"'), "number", v);
    // A count is never negative and never more than an int holds.
    return json::clampToInt(v.toDouble(), 0);
}

QCoro::Task<QJsonObject> asObject(QCoro::Task<http::HttpResponse> request) {
    const http::HttpResponse response = co_await std::move(request);
    QJsonObject body = objectBody(response);
    co_return body;
}

QCoro::Task<QJsonObject> asObjectOrEmpty(QCoro::Task<http::HttpResponse> request) {
    const http::HttpResponse response = co_await std::move(request);
    // An array, null or text body becomes an empty object here through toObject.
    co_return response.data.toObject();
}

QCoro::Task<QJsonArray> asList(QCoro::Task<http::HttpResponse> request) {
    const http::HttpResponse response = co_await std::move(request);
    QJsonArray body = listBody(response);
    co_return body;
}

// Awaiting still matters although the body is ignored, because it is what passes on a request's
// failure.
QCoro::Task<void> asNothing(QCoro::Task<http::HttpResponse> request) { co_await std::move(request); }

QCoro::Task<QList<QJsonObject>> asObjectList(QCoro::Task<http::HttpResponse> request) {
    const http::HttpResponse response = co_await std::move(request);
    QList<QJsonObject> out = objectsOf(listBody(response), replyOrigin(response));
    co_return out;
}

QCoro::Task<QList<QJsonObject>> asObjectsUnder(QCoro::Task<http::HttpResponse> request, QString key) {
    const http::HttpResponse response = co_await std::move(request);
    QList<QJsonObject> out = objectsUnder(objectBody(response), key);
    co_return out;
}

QCoro::Task<QList<QJsonObject>> asObjectListOrEmpty(QCoro::Task<http::HttpResponse> request) {
    const http::HttpResponse response = co_await std::move(request);
    QList<QJsonObject> out;
    // Only the outer shape is forgiven: a body of null gives an empty list, but an array such as
    // [1] still throws for its element.
    if (response.data.isArray()) out = objectsOf(response.data.toArray(), replyOrigin(response));
    co_return out;
}

}  // namespace client_replies
