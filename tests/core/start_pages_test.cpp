// The memory a start gives back: the loader's tables of the program's
// library, read as a start reads them, then released; the library keeps
// working (a lookup of one of its names, an exception) once they are gone.

#include "core/start_pages.h"

#include "core/json.h"

#include <QJsonObject>
#include <QtGlobal>
#include <gtest/gtest.h>
#include <stdexcept>

#if defined(__linux__) && defined(__GLIBC__)
#include <dlfcn.h>
#include <unistd.h>
#endif

namespace start_pages_test {

#if defined(__linux__) && defined(__GLIBC__)

// Reads a byte of every page of the tables, as the loader does at a start.
void readEveryPage() {
    const auto page = quintptr(sysconf(_SC_PAGESIZE));
    volatile unsigned char sum = 0;
    for (const auto& [begin, end] : core::loaderTableRanges())
        for (quintptr at = begin; at < end; at += page) sum = sum + *reinterpret_cast<const unsigned char*>(at);
}

TEST(StartPagesTest, TheLoaderTablesAreFoundInTheProgramsLibrary) {
    const auto page = quintptr(sysconf(_SC_PAGESIZE));
    const auto ranges = core::loaderTableRanges();
    // Relocations, symbol names, the hash table, the symbols, their versions.
    ASSERT_GE(ranges.size(), 4);
    qint64 total = 0;
    for (const auto& [begin, end] : ranges) {
        EXPECT_EQ(begin % page, 0u);
        EXPECT_EQ(end % page, 0u);
        EXPECT_LT(begin, end);
        total += qint64(end - begin);
    }
    EXPECT_EQ(core::loaderTableBytes(), total);
    // The library has thousands of names and relocations: megabytes, not pages.
    EXPECT_GT(total, 1024 * 1024);
}

TEST(StartPagesTest, ReleasedPagesLeaveTheProcessAndTheLibraryStillWorks) {
    readEveryPage();
    const qint64 before = core::loaderTableResidentBytes();
    ASSERT_EQ(before, core::loaderTableBytes());
    const core::StartPagesReleased released = core::releaseStartOnlyPages();
    const qint64 after = core::loaderTableResidentBytes();
    EXPECT_EQ(released.loaderTableBytes, before);
    // Whatever a lookup in between brings back is a few pages, never the tables.
    EXPECT_LT(after, before / 8);

    // A name of the library looked up (its hash table, symbols and names read back).
    EXPECT_NE(dlsym(RTLD_DEFAULT, "_ZN4core21releaseStartOnlyPagesEv"), nullptr);
    // An exception thrown and caught across the library.
    EXPECT_THROW(json::requireString(QJsonObject{}, QLatin1StringView("name")), json::JsonTypeError);
    // Released again: nothing breaks, the pages brought back go again.
    readEveryPage();
    EXPECT_EQ(core::releaseStartOnlyPages().loaderTableBytes, core::loaderTableBytes());
    EXPECT_LT(core::loaderTableResidentBytes(), before / 8);
}

#endif

}  // namespace start_pages_test
