#pragma once
// Shared by the TrainerService files: the failures the backend explains with
// a "detail" text, turned into TrainerServiceError.

#include "core/http_types.h"
#include "services/trainer_service.h"

#include <optional>

#include <qcoro/qcorotask.h>

namespace trainer_errors {

// The text of the reply's "detail" when the reply body is a JSON object whose
// "detail" is not null (the empty text when it is an empty string).
std::optional<QString> detailOf(const http::HttpError& error);

// The request's response; an HTTP error whose "detail" has a non-empty text
// becomes TrainerServiceError with that text, every other failure passes on.
QCoro::Task<http::HttpResponse> explained(QCoro::Task<http::HttpResponse> request);

}  // namespace trainer_errors
