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
    // A year of payments' reply read and dropped: later blocks of a megabyte
    // are still mapped on their own (and given back when freed), not carved
    // from an arena that would keep them.
    ASSERT_TRUE(core::boundHeapArenas());
    void* reply = std::malloc(8u << 20);
    std::memset(reply, 1, 8u << 20);
    std::free(reply);
    const size_t mappedBefore = mallinfo2().hblkhd;
    void* block = std::malloc(1u << 20);
    std::memset(block, 1, 1u << 20);
    const size_t mappedAfter = mallinfo2().hblkhd;
    std::free(block);
    EXPECT_GE(mappedAfter, mappedBefore + (1u << 20)) << "a megabyte came from an arena after a larger block was freed";
}

#endif

}  // namespace heap_arenas_test
