#include "core/ordered_worker.h"

#include "core/json.h"
#include "support/test_util.h"

#include <QObject>
#include <QSemaphore>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

struct Ran {
    int value = 0;
    QThread* thread = nullptr;
};

// Awaits the job's result and notes, on the awaiting thread, in which order the results came back.
QCoro::Task<Ran> noted(QCoro::Task<Ran> job, std::vector<int>* order, QThread** resumedOn) {
    Ran r = co_await std::move(job);
    order->push_back(r.value);
    *resumedOn = QThread::currentThread();
    co_return r;
}

}  // namespace

// The first job holds the worker until the test lets it go: the ones given
// after it wait for it, and every result comes back in the order given, to
// the thread that awaited it, from another thread.
TEST(InOrderOffThread, ResultsComeBackInTheOrderGivenToTheAwaitingThread) {
    constexpr int kJobs = 12;
    auto gate = std::make_shared<QSemaphore>();
    auto firstStarted = std::make_shared<std::atomic<bool>>(false);
    std::vector<int> order;
    std::vector<QThread*> resumedOn(kJobs, nullptr);
    std::vector<std::unique_ptr<testsupport::Pending<Ran>>> results;
    for (int i = 0; i < kJobs; ++i) {
        results.push_back(std::make_unique<testsupport::Pending<Ran>>());
        auto job = core::inOrderOffThread([i, gate, firstStarted] {
            if (i == 0) {
                firstStarted->store(true);
                gate->acquire();
            }
            return Ran{i * 10, QThread::currentThread()};
        });
        testsupport::start(noted(std::move(job), &order, &resumedOn[size_t(i)]), *results.back());
    }
    ASSERT_TRUE(testsupport::waitUntil([&] { return firstStarted->load(); }));
    EXPECT_EQ(core::inOrderJobsUnderWay(), 1);
    EXPECT_TRUE(order.empty());
    gate->release();
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return std::all_of(results.begin(), results.end(), [](const auto& r) { return r->done; });
    }));

    std::vector<int> expected;
    for (int i = 0; i < kJobs; ++i) expected.push_back(i * 10);
    EXPECT_EQ(order, expected);
    for (int i = 0; i < kJobs; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(results[size_t(i)]->value);
        EXPECT_EQ(results[size_t(i)]->value->value, i * 10);
        EXPECT_NE(results[size_t(i)]->value->thread, QThread::currentThread());
        EXPECT_EQ(resumedOn[size_t(i)], QThread::currentThread());
    }
    ASSERT_TRUE(testsupport::waitUntil([] { return core::inOrderJobsUnderWay() == 0; }));
}

// What a job throws reaches the co_await as itself; the jobs after it still run.
TEST(InOrderOffThread, AJobsErrorIsThrownAtTheAwaitAndTheNextJobsRun) {
    testsupport::Pending<int> failing, next;
    testsupport::start(core::inOrderOffThread([]() -> int { throw json::JsonTypeError(QStringLiteral("streak is not a number")); }),
                       failing);
    testsupport::start(core::inOrderOffThread([] { return 7; }), next);
    ASSERT_TRUE(testsupport::waitUntil([&] { return failing.done && next.done; }));
    ASSERT_TRUE(failing.error);
    EXPECT_FALSE(failing.value);
    try {
        std::rethrow_exception(failing.error);
    } catch (const json::JsonTypeError& e) {
        EXPECT_STREQ(e.what(), "streak is not a number");
    } catch (...) {
        ADD_FAILURE() << "another error type";
    }
    ASSERT_TRUE(next.value);
    EXPECT_EQ(*next.value, 7);
}

// The wait for the worker holds while a job runs or waits its turn and ends
// once they are all over, without the awaiting thread's event loop.
TEST(InOrderOffThread, TheWaitForTheWorkerEndsWhenItsJobsAreOver) {
    EXPECT_TRUE(core::waitForInOrderJobs(testsupport::kWaitMs)) << "nothing given: over at once";
    auto gate = std::make_shared<QSemaphore>();
    auto started = std::make_shared<std::atomic<bool>>(false);
    auto ran = std::make_shared<std::atomic<int>>(0);
    testsupport::Pending<int> first, second;
    testsupport::start(core::inOrderOffThread([gate, started, ran] {
                           started->store(true);
                           gate->acquire();
                           return ++*ran;
                       }),
                       first);
    testsupport::start(core::inOrderOffThread([ran] { return ++*ran; }), second);
    ASSERT_TRUE(testsupport::waitUntil([&] { return started->load(); }));
    EXPECT_FALSE(core::waitForInOrderJobs(0)) << "a job holds the worker";
    gate->release();
    ASSERT_TRUE(core::waitForInOrderJobs(testsupport::kWaitMs));
    EXPECT_EQ(ran->load(), 2) << "the queued job ran too";
    EXPECT_EQ(core::inOrderJobsUnderWay(), 0);
    // The results still come back to this thread; the worker takes new jobs.
    ASSERT_TRUE(testsupport::waitUntil([&] { return first.done && second.done; }));
    testsupport::Pending<int> again;
    testsupport::start(core::inOrderOffThread([] { return 5; }), again);
    ASSERT_TRUE(testsupport::waitUntil([&] { return again.done; }));
    ASSERT_TRUE(again.value);
    EXPECT_EQ(*again.value, 5);
}

// Ending the worker finishes what it was given and joins its thread (the
// application does it as it ends, so that what a job left in the thread's
// storage, such as a font cache, is freed while its owner exists); a job
// given after it runs on a new thread.
TEST(InOrderOffThread, EndingTheWorkerFinishesItsJobsAndJoinsItsThread) {
    auto gate = std::make_shared<QSemaphore>();
    auto threadEnded = std::make_shared<std::atomic<bool>>(false);
    QObject watcher;
    testsupport::Pending<int> held, queued;
    testsupport::start(core::inOrderOffThread([gate, threadEnded, &watcher] {
                           QObject::connect(
                               QThread::currentThread(), &QThread::finished, &watcher, [threadEnded] { threadEnded->store(true); },
                               Qt::DirectConnection);
                           gate->acquire();
                           return 1;
                       }),
                       held);
    testsupport::start(core::inOrderOffThread([] { return 2; }), queued);
    gate->release();
    core::endInOrderWorker();
    EXPECT_TRUE(threadEnded->load()) << "the worker's thread still runs";
    ASSERT_TRUE(testsupport::waitUntil([&] { return held.done && queued.done; }));
    EXPECT_EQ(held.value.value_or(0), 1);
    EXPECT_EQ(queued.value.value_or(0), 2);

    testsupport::Pending<QThread*> after;
    testsupport::start(core::inOrderOffThread([] { return QThread::currentThread(); }), after);
    ASSERT_TRUE(testsupport::waitUntil([&] { return after.done; }));
    ASSERT_TRUE(after.value);
    EXPECT_NE(*after.value, QThread::currentThread());
}
