// A program run ended while a task of it still holds its REST client: the
// client's late reply must not write through stores the run already gave up.

#include "providers/session_providers.h"
#include "services/api_client.h"
#include "support/provider_run_test.h"

#include <gtest/gtest.h>

namespace session_end_test {

class SessionEndTest : public testsupport::ProviderRunTest {};

TEST_F(SessionEndTest, AReplyThatComesAfterTheRunEndedIsStoredIntoStoresThatAreStillThere) {
    ASSERT_TRUE(harness->signIn(QStringLiteral("demo.trainer")));
    // The test keeps the client, as a task waiting between two requests would.
    std::shared_ptr<ApiClient> api = c().read(apiClientProvider);
    EXPECT_FALSE(harness->stop()) << "the run's end sees the client still held";
    harness.reset();
    // A reply the response cache keeps: it is written through the run's
    // cache when it comes (the sanitizer build stops on a write to a freed one).
    const http::HttpResponse reply = testsupport::run(api->get(QStringLiteral("/api/trainer/workouts")));
    EXPECT_EQ(reply.statusCode, 200);
    EXPECT_TRUE(testsupport::waitUntilQuiet());
    api.reset();
    EXPECT_TRUE(testsupport::waitUntilQuiet());
}

}  // namespace session_end_test
