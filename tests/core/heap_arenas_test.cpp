// The allocator's arenas under the program's settings: no thread shares the
// main thread's arena, however many run at once; threads that come and go
// take the arenas of those that ended; what many workers freed goes back to
// the system with the trim; and a large block freed leaves the thresholds
// where they are.

#include "core/heap_arenas.h"
#include "core/heap_trim.h"

#include <gtest/gtest.h>

#if defined(__GLIBC__)
#include <malloc.h>
#include <unistd.h>
#endif

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace heap_arenas_test {

#if defined(__GLIBC__)

// Whether the allocator took `block` from its main arena (the main thread's):
// a chunk from any other arena carries the allocator's "not the main arena"
// bit in its size word, just below the block.
bool fromTheMainArena(const void* block) {
    constexpr std::size_t kNotMainArena = 0x4;
    return (static_cast<const std::size_t*>(block)[-1] & kNotMainArena) == 0;
}

// Runs `count` threads that are all alive at once, each allocating and
// freeing a few megabytes in small pieces (as a reply's decode does). Returns
// how many of them allocated in the main arena.
int busyThreadsAtOnce(int count) {
    std::mutex lock;
    std::condition_variable allIn;
    int in = 0;
    std::atomic<int> inMain{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < count; ++t)
        threads.emplace_back([&] {
            std::vector<void*> pieces;
            for (int k = 0; k < 4000; ++k) {
                void* p = std::malloc(1024);
                std::memset(p, k & 0xFF, 1024);
                pieces.push_back(p);
            }
            if (fromTheMainArena(pieces.back())) inMain.fetch_add(1);
            std::unique_lock<std::mutex> held(lock);
            ++in;
            allIn.notify_all();
            allIn.wait(held, [&] { return in == count; });
            held.unlock();
            for (void* p : pieces) std::free(p);
        });
    for (std::thread& t : threads) t.join();
    return inMain.load();
}

// The process's resident memory, in bytes.
long long residentBytes() {
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm) return -1;
    long long size = 0, resident = 0;
    const bool read = std::fscanf(statm, "%lld %lld", &size, &resident) == 2;
    std::fclose(statm);
    return read ? resident * sysconf(_SC_PAGESIZE) : -1;
}

TEST(HeapArenas, NoThreadAllocatesInTheMainThreadsArenaAndThoseThatComeAndGoTakeTheArenasOfThoseThatEnded) {
    ASSERT_GT(core::heapArenaCount(), 0) << "the allocator reports its arenas";
    ASSERT_TRUE(core::boundHeapArenas());
    // The main thread's own pieces come from the main arena (the check sees it).
    void* mine = std::malloc(1024);
    ASSERT_TRUE(fromTheMainArena(mine));
    std::free(mine);

    // Twelve workers at once (a pool's decoders beside the media engine's):
    // each in an arena of its own, none waiting on the main thread's lock.
    EXPECT_EQ(busyThreadsAtOnce(12), 0) << "a worker was handed the main thread's arena";
    const int after = core::heapArenaCount();
    EXPECT_LE(after, core::heapArenaCap());
    // Twelve more once those ended: the arenas there are, and none is the main one.
    EXPECT_EQ(busyThreadsAtOnce(12), 0) << "a worker was handed the main thread's arena";
    EXPECT_EQ(core::heapArenaCount(), after) << "threads that came after made arenas of their own";
}

TEST(HeapArenas, WhatManyWorkersFreedGoesBackWithTheTrim) {
    // Twelve workers each decode 4 MB in small pieces and drop it: with an
    // arena each, once trimmed the process holds no more than a little of it.
    ASSERT_TRUE(core::boundHeapArenas());
    busyThreadsAtOnce(12);  // the arenas made, so what follows measures only what they keep
    core::trimHeapNow();
    const long long before = residentBytes();
    ASSERT_GT(before, 0);
    busyThreadsAtOnce(12);
    core::trimHeapNow();
    const long long grown = residentBytes() - before;
    EXPECT_LT(grown, 4ll << 20) << "the arenas kept " << grown / 1024 << " KiB of the 48 MB the workers freed";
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
