// The heap's trim after a burst of work: asked for, it waits for its moment on
// the program clock and a burst of requests makes one; done, the free pages
// below a block still in use go back to the system.

#include "core/heap_trim.h"

#include <QStringList>

#include "core/clock.h"

#include <QFile>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace heap_trim_test {

class HeapTrimTest : public ::testing::Test {
protected:
    void SetUp() override { core::Clock::setInstance(&clock); }
    void TearDown() override { core::Clock::setInstance(nullptr); }
    core::VirtualClock clock;
};

TEST_F(HeapTrimTest, ARequestWaitsForItsMomentAndABurstMakesOneTrim) {
    const int before = core::heapTrimsDone();
    EXPECT_FALSE(core::heapTrimPending());
    core::trimHeapSoon();
    clock.advance(core::kHeapTrimDelayMs / 2);
    core::trimHeapSoon();
    core::trimHeapSoon();
    EXPECT_TRUE(core::heapTrimPending());
    EXPECT_EQ(core::heapTrimsDone(), before) << "trimmed before its moment";
    clock.advance(core::kHeapTrimDelayMs - core::kHeapTrimDelayMs / 2);
    EXPECT_EQ(core::heapTrimsDone(), before + 1) << "the burst's trim, once its first request waited its time";
    EXPECT_FALSE(core::heapTrimPending());
    clock.advance(10 * core::kHeapTrimDelayMs);
    EXPECT_EQ(core::heapTrimsDone(), before + 1) << "the burst trimmed more than once";
    // A later request gets a trim of its own.
    core::trimHeapSoon();
    clock.advance(core::kHeapTrimDelayMs);
    EXPECT_EQ(core::heapTrimsDone(), before + 2);
}

TEST_F(HeapTrimTest, WhatARequestRunsFirstRunsOnceJustBeforeItsTrimInTheOrderAsked) {
    const int before = core::heapTrimsDone();
    QStringList ran;
    core::trimHeapSoon([&] { ran << QStringLiteral("first:%1").arg(core::heapTrimsDone() - before); });
    clock.advance(core::kHeapTrimDelayMs / 2);
    core::trimHeapSoon([&] { ran << QStringLiteral("second:%1").arg(core::heapTrimsDone() - before); });
    EXPECT_TRUE(ran.isEmpty()) << "ran before the trim's moment";
    clock.advance(core::kHeapTrimDelayMs - core::kHeapTrimDelayMs / 2);
    EXPECT_EQ(ran, (QStringList{QStringLiteral("first:0"), QStringLiteral("second:0")})) << "each before the one trim";
    EXPECT_EQ(core::heapTrimsDone(), before + 1);
    core::trimHeapSoon();
    clock.advance(core::kHeapTrimDelayMs);
    EXPECT_EQ(ran.size(), 2) << "a later trim ran them again";
}

TEST_F(HeapTrimTest, ARequestOutlivesTheClockItWaitedOn) {
    const int before = core::heapTrimsDone();
    {
        core::VirtualClock passing;
        core::Clock::setInstance(&passing);
        core::trimHeapSoon();
        EXPECT_TRUE(core::heapTrimPending());
        core::Clock::setInstance(&clock);
    }
    EXPECT_FALSE(core::heapTrimPending()) << "a trim waits on a clock that is gone";
    // The next request waits on the clock of the program now.
    core::trimHeapSoon();
    EXPECT_TRUE(core::heapTrimPending());
    clock.advance(core::kHeapTrimDelayMs);
    EXPECT_EQ(core::heapTrimsDone(), before + 1);
}

#if defined(__GLIBC__)

// The process's resident bytes, from the kernel.
qint64 residentBytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * 4096 : -1;
}

TEST_F(HeapTrimTest, TheFreePagesBelowABlockInUseGoBackToTheSystem) {
    // 48 MB in small pieces (a reply's decode, a list's rows), every eighth
    // kept in use and the others freed: the allocator keeps the pages between.
    constexpr int kPieces = 3072;
    constexpr size_t kPiece = 16 * 1024;
    std::vector<void*> pieces;
    pieces.reserve(kPieces);
    for (int i = 0; i < kPieces; ++i) {
        void* p = std::malloc(kPiece);
        std::memset(p, i & 0xFF, kPiece);
        pieces.push_back(p);
    }
    for (int i = 0; i < kPieces; ++i)
        if (i % 8 != 7) {
            std::free(pieces[i]);
            pieces[i] = nullptr;
        }
    const qint64 held = residentBytes();
    ASSERT_GT(held, 0);
    EXPECT_TRUE(core::trimHeapNow());
    const qint64 after = residentBytes();
    EXPECT_GT(held - after, qint64(32) << 20) << "resident " << held << " bytes before the trim, " << after << " after";
    for (void* p : pieces) std::free(p);
}

#endif

}  // namespace heap_trim_test
