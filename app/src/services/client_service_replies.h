#pragma once
// Shared by the ClientService files: turning a reply into the shape a method
// answers, and the path segment encoding of the paths that have no builder.

#include "core/http_types.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

namespace client_replies {

// One percent-encoded path segment (the encoding of the endpoint builders).
QString seg(const QString& value);

// The body as an object / array; throws json::JsonTypeError for another shape.
QJsonObject objectBody(const http::HttpResponse& response);
QJsonArray listBody(const http::HttpResponse& response);
// Every element as an object; throws json::JsonTypeError on an element that is not one.
QList<QJsonObject> objectsOf(const QJsonArray& list, const QString& what);
// The elements that are objects; others are dropped.
QList<QJsonObject> onlyObjects(const QJsonArray& list);
// The array under key of the object, as objects; empty when missing or null,
// an error when it is something else or holds a non-object element.
QList<QJsonObject> objectsUnder(const QJsonObject& object, const QString& key);
// The integer under key; 0 when missing or null.
int countUnder(const QJsonObject& object, const QString& key);

QCoro::Task<QJsonObject> asObject(QCoro::Task<http::HttpResponse> request);
// The reply object, or an empty object for any other body (never fails on shape).
QCoro::Task<QJsonObject> asObjectOrEmpty(QCoro::Task<http::HttpResponse> request);
QCoro::Task<QJsonArray> asList(QCoro::Task<http::HttpResponse> request);
QCoro::Task<void> asNothing(QCoro::Task<http::HttpResponse> request);
// The reply list, every element an object.
QCoro::Task<QList<QJsonObject>> asObjectList(QCoro::Task<http::HttpResponse> request);
// The reply object's array under key (see objectsUnder).
QCoro::Task<QList<QJsonObject>> asObjectsUnder(QCoro::Task<http::HttpResponse> request, QString key);
// The reply list as objects when the body is an array; otherwise empty.
QCoro::Task<QList<QJsonObject>> asObjectListOrEmpty(QCoro::Task<http::HttpResponse> request);

// Any other shape: f turns the response into the result.
template <typename T, typename F>
QCoro::Task<T> mapped(QCoro::Task<http::HttpResponse> request, F f) {
    const http::HttpResponse response = co_await std::move(request);
    T result = f(response);
    co_return result;
}

}  // namespace client_replies
