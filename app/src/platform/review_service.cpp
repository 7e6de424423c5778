/*
 * Neither coroutine waits for anything: availability is a constant false, and a request writes one
 * log line and ends.
 */
#include "platform/review_service.h"

#include "core/log.h"

namespace platform {

ReviewService::~ReviewService() = default;

QCoro::Task<bool> DefaultReviewService::isAvailable() { co_return false; }

QCoro::Task<void> DefaultReviewService::requestReview() {
    core::logLine(QStringLiteral("[ReviewPrompt] No review service on this platform"));
    co_return;
}

}  // namespace platform
