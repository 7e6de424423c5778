#pragma once
// What a failed request tells a screen beyond its error text: whether it was
// an HTTP reply, its status, and the "detail" the backend explained it with.
// Every reader accepts any error and never throws.

#include <QJsonObject>
#include <QString>
#include <exception>
#include <optional>

// True when a server failure (status 500 or above) says nothing but its HTTP
// status phrase ("Service Unavailable", "Bad Gateway", …, as proxies and
// gateways answer): English words with no explanation, never shown. The
// readers below give none for such a "detail" or text.
bool isBareStatusPhrase(int status, const QString& text);

// The status of an HTTP reply carried by the error (none: not an http::HttpError, or no reply).
std::optional<int> replyStatusOf(std::exception_ptr error);
// The reply's "detail" as text when the body is a map holding a non-null one.
std::optional<QString> replyDetailOf(std::exception_ptr error);
// The reply's body when it is plain text (not JSON).
std::optional<QString> replyTextOf(std::exception_ptr error);

// True only for a 403 reply whose body is a map with "detail" "email_not_verified",
// or a non-map body whose text is "email_not_verified".
bool isEmailNotVerifiedError(std::exception_ptr error);

// The reply's body when it is a map.
std::optional<QJsonObject> replyBodyOf(std::exception_ptr error);
// The reply's "detail" only when the body is a map whose "detail" is a text.
std::optional<QString> replyStringDetailOf(std::exception_ptr error);
