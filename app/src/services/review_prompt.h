#pragma once
// Asks for a store review after the 1st, 5th and 20th finished workout. The
// count and the counts already asked at live in the preferences store, so a
// threshold is tried once: when the review service could not ask then, that
// threshold is never tried again.

#include <QStringList>
#include <memory>

#include <qcoro/qcorotask.h>

namespace core {
class Prefs;
}
namespace platform {
class ReviewService;
}

class ReviewPrompt {
public:
    static const QString kCountKey;    // "review_workout_count"
    static const QString kShownAtKey;  // "review_shown_at_counts" (a JSON list of texts)
    static constexpr int kThresholds[] = {1, 5, 20};

    // The process-wide prompt: the program's preferences and the platform's review service.
    static ReviewPrompt& instance();
    ReviewPrompt(core::Prefs& prefs, std::shared_ptr<platform::ReviewService> service);

    // Replaces the preferences and the service (start-up, tests).
    void configure(core::Prefs& prefs, std::shared_ptr<platform::ReviewService> service);

    // Counts one finished workout and requests a review at a threshold. Never throws.
    QCoro::Task<void> onWorkoutCompleted();

    // The counts (as text) at which a review was requested.
    QStringList shownAtCounts() const;

private:
    QCoro::Task<void> countAndAsk(core::Prefs* prefs, std::shared_ptr<platform::ReviewService> service);

    core::Prefs* m_prefs;
    std::shared_ptr<platform::ReviewService> m_service;
};
