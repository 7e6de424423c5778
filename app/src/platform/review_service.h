#pragma once
// Our layer for the platform's in-app review prompt. This desktop has no
// store review: the default service answers that a review cannot be requested.

#include <qcoro/qcorotask.h>

namespace platform {

class ReviewService {
public:
    virtual ~ReviewService();
    // Whether a review can be requested now.
    virtual QCoro::Task<bool> isAvailable() = 0;
    // Asks the platform to show its review prompt.
    virtual QCoro::Task<void> requestReview() = 0;
};

class DefaultReviewService final : public ReviewService {
public:
    QCoro::Task<bool> isAvailable() override;
    // Nothing to show here; logs that no review service exists.
    QCoro::Task<void> requestReview() override;
};

}  // namespace platform
