// The cap on the allocator's arenas: threads started after it share the
// arenas there are, however many run at once, instead of each keeping an
// arena (and what it freed) of its own; and its thresholds, which a large
// block freed leaves where they are.

#include "core/heap_arenas.h"

#include <gtest/gtest.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace heap_arenas_test {

// Runs `count` threads that are all alive at once, each allocating and
// freeing a few megabytes in small pieces (as a reply's decode does).
void busyThreadsAtOnce(int count) {
    std::mutex lock;
    std::condition_variable allIn;
    int in = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < count; ++t)
        threads.emplace_back([&] {
            std::vector<void*> pieces;
            for (int k = 0; k < 4000; ++k) {
                void* p = std::malloc(1024);
                std::memset(p, k & 0xFF, 1024);
                pieces.push_back(p);
            }
            std::unique_lock<std::mutex> held(lock);
            ++in;
            allIn.notify_all();
            allIn.wait(held, [&] { return in == count; });
            held.unlock();
            for (void* p : pieces) std::free(p);
        });
    for (std::thread& t : threads) t.join();
}

#if defined(__GLIBC__)

TEST(HeapArenas, ThreadsStartedAfterTheCapShareTheArenasThereAre) {
    ASSERT_GT(core::heapArenaCount(), 0) << "the allocator reports its arenas";
    ASSERT_TRUE(core::boundHeapArenas());
    const int before = core::heapArenaCount();
    busyThreadsAtOnce(12);
    const int after = core::heapArenaCount();
    EXPECT_LE(after, before > core::kHeapArenas ? before : core::kHeapArenas) << "twelve threads made arenas of their own";
    // Once more: the count stays where it is.
    busyThreadsAtOnce(12);
    EXPECT_EQ(core::heapArenaCount(), after);
}

TEST(HeapArenas, ALargeBlockFreedLeavesTheThresholdsWhereTheyAre) {
    // A year of payments' reply read and dropped, then a block of a few
    // megabytes used and freed: the arena does not keep it at its top.
    ASSERT_TRUE(core::boundHeapArenas());
    malloc_trim(0);  // the main arena's top as small as it goes
    void* reply = std::malloc(8u << 20);
    std::memset(reply, 1, 8u << 20);
    std::free(reply);
    void* block = std::malloc(4u << 20);
    std::memset(block, 1, 4u << 20);
    std::free(block);
    EXPECT_LT(mallinfo2().keepcost, size_t(1) << 20) << "the arena kept the freed block at its top";
}

#endif

}  // namespace heap_arenas_test
