#pragma once

// Memory only the start needed, given back to the system once the first page
// is on screen:
//  - the dynamic loader's tables of the program's library: its relocations
//    (read once, when the library is loaded) and its symbol tables (read
//    again, a page at a time, only by a later lookup of one of its names);
//    their pages are file-backed and unchanged, so the system reads back any
//    page that is touched again;
//  - the heap's free pages, which the allocator would otherwise keep.
//
// Only pages wholly inside those tables and inside a read-only part of the
// library are released.

#include <QList>
#include <QtGlobal>

#include <utility>

namespace core {

struct StartPagesReleased {
    qint64 loaderTableBytes = 0;  // the part of the tables that was resident
    bool heapTrimmed = false;     // the allocator gave free pages back
};

// The library's loader tables: the page-aligned ranges wholly inside them
// and inside a read-only loaded segment, in bytes (0 where not found).
qint64 loaderTableBytes();

// Those ranges: [begin, end) addresses.
QList<std::pair<quintptr, quintptr>> loaderTableRanges();

// Of those, the bytes mapped in this process now.
qint64 loaderTableResidentBytes();

// Releases the pages above; safe to call more than once.
StartPagesReleased releaseStartOnlyPages();

}  // namespace core
