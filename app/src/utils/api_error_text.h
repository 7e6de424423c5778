#pragma once
// Texts of a failed request: the message shown to the user and the short
// code shown on error chips. Both never fail and accept any error.

#include <QString>
#include <exception>
#include <optional>

// The text shown to the user for an error.
//  - not an http::HttpError: the error's what();
//  - a reply body that is a map with a non-null "detail": the text form of
//    "detail" (a string as is; a number or boolean in its plain form; a list
//    or map as compact JSON text, e.g. ["a","b"] or {"field":"x"});
//  - a non-empty text body: that text;
//  - a 502, 503 or 504 reply: "Servizio momentaneamente non disponibile. Riprova tra poco.";
//  - any other reply: "Errore server (<status>)";
//  (a "detail" or text that is only the HTTP status phrase of a server failure,
//  isBareStatusPhrase in utils/reply_details.h, counts as none);
//  - no reply: the error's message, or HttpError::toString() when it has none.
QString apiErrorText(const std::exception& error);
// The same for a caught exception (catch (...) { apiErrorText(std::current_exception()); }).
// An exception of another type than std::exception, or a null pointer, gives
// "Errore sconosciuto".
QString apiErrorText(std::exception_ptr error);

// The message of a page whose load failed: the sentence of a time-out ("Il
// server non ha risposto in tempo. Riprova.") or of a server out of reach,
// what a person can act on; for every other failure the page's own fallback
// ("Impossibile caricare la palestra").
QString loadFailureText(std::exception_ptr error, const QString& fallback);

// The reply's own explanation: the text form of "detail" when the error is an
// http::HttpError whose reply body is a map with a non-null "detail" (not a
// bare status phrase); none for every other error.
std::optional<QString> apiErrorDetail(std::exception_ptr error);

// A short code: "TIMEOUT", "CERT", "CANCEL", "OFFLINE", "<status> · <tail>"
// or "ERR · <tail>" (the last two path pieces of the request), "ERR" for any
// error that is not an http::HttpError.
QString shortErrorCode(const std::exception& error);
QString shortErrorCode(std::exception_ptr error);
