/*
 * Checks when ReviewPrompt asks for a store review, using real preferences in a fresh directory
 * and a fake review service. Each completed workout raises a stored count, and the counts 1, 5 and
 * 20 lead to a request unless they are already in the stored list. A count joins that list only
 * after its request went through. The count itself advances either way, so a missed one does not
 * come round again.
 */
#include "services/review_prompt.h"

#include "core/prefs.h"
#include "platform/review_service.h"
#include "support/test_util.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

// A review service whose availability a test sets; it counts the requests.
class FakeReviewService final : public platform::ReviewService {
public:
    bool available = true;
    bool failRequest = false;
    int requests = 0;
    QCoro::Task<bool> isAvailable() override { co_return bool(available); }
    QCoro::Task<void> requestReview() override {
        // Thrown before the increment, so a failed request is not counted.
        if (failRequest) throw std::runtime_error("store closed");
        ++requests;
        co_return;
    }
};

class ReviewPromptTest : public ::testing::Test {
protected:
    void SetUp() override {
        prefs = std::make_unique<core::Prefs>(testsupport::freshDir(QStringLiteral("review")) + QStringLiteral("/p.ini"));
        prompt = std::make_unique<ReviewPrompt>(*prefs, service);
    }
    // Finishes workouts until the count is `upTo`; the counts at which a review was requested.
    std::vector<int> finishUpTo(int upTo) {
        std::vector<int> at;
        // A missing count reads as 0. The loop ends only because onWorkoutCompleted raises the
        // count on every call, even when no review is requested.
        while (prefs->getInt(ReviewPrompt::kCountKey).value_or(0) < upTo) {
            const int before = service->requests;
            testsupport::run(prompt->onWorkoutCompleted());
            // The count is read after the call, so it includes the workout just finished: from a
            // stored 4, a request is noted at 5.
            if (service->requests > before) at.push_back(int(*prefs->getInt(ReviewPrompt::kCountKey)));
        }
        return at;
    }
    std::shared_ptr<FakeReviewService> service = std::make_shared<FakeReviewService>();
    // Declared before prompt, which is built on it, so it is destroyed after prompt.
    std::unique_ptr<core::Prefs> prefs;
    std::unique_ptr<ReviewPrompt> prompt;
};

TEST_F(ReviewPromptTest, RequestsAtTheFirstFifthAndTwentiethWorkoutOnly) {
    testsupport::LogCapture log;
    EXPECT_EQ(finishUpTo(60), (std::vector<int>{1, 5, 20}));
    EXPECT_EQ(prompt->shownAtCounts(), (QStringList{"1", "5", "20"}));
    EXPECT_EQ(log.linesContaining(QStringLiteral("[ReviewPrompt] Shown after ")),
              (QStringList{"[ReviewPrompt] Shown after 1 workouts", "[ReviewPrompt] Shown after 5 workouts",
                           "[ReviewPrompt] Shown after 20 workouts"}));
}

TEST_F(ReviewPromptTest, AStoredCountIsNotAskedAgain) {
    // The next workout is the fifth, but "5" is already in the stored JSON list, so the first
    // request comes at 20.
    prefs->setInt(ReviewPrompt::kCountKey, 4);
    prefs->setString(ReviewPrompt::kShownAtKey, QStringLiteral("[\"1\",\"5\"]"));
    EXPECT_EQ(finishUpTo(20), std::vector<int>{20});
    EXPECT_EQ(prompt->shownAtCounts(), (QStringList{"1", "5", "20"}));
}

TEST_F(ReviewPromptTest, UnavailableServiceRecordsNothingAndNeverRetriesThatCount) {
    service->available = false;
    EXPECT_TRUE(finishUpTo(1).empty());
    EXPECT_TRUE(prompt->shownAtCounts().isEmpty());
    service->available = true;
    EXPECT_EQ(finishUpTo(5), std::vector<int>{5});  // count 1 is behind us
    EXPECT_EQ(prompt->shownAtCounts(), QStringList{"5"});
}

TEST_F(ReviewPromptTest, AFailureIsLoggedAndNotRecorded) {
    testsupport::LogCapture log;
    service->failRequest = true;
    // The store's exception must not escape: run returns normally and the failure shows up only in
    // the log.
    testsupport::run(prompt->onWorkoutCompleted());
    EXPECT_EQ(log.linesContaining(QStringLiteral("[ReviewPrompt] Failed: ")),
              QStringList{"[ReviewPrompt] Failed: store closed"});
    EXPECT_TRUE(prompt->shownAtCounts().isEmpty());
    // The workout still counts, although its request failed.
    EXPECT_EQ(prefs->getInt(ReviewPrompt::kCountKey), 1);
}

TEST(DefaultReviewServiceTest, AnswersNotAvailable) {
    platform::DefaultReviewService service;
    EXPECT_FALSE(testsupport::run(service.isAvailable()));
}

}  // namespace
