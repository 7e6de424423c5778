#pragma once
// The allocator's arenas. Each arena has one lock: a thread that allocates
// in an arena another thread is working in waits for it. glibc gives each
// new thread an arena of its own until its cap is reached, and from then on
// hands a new thread one of the arenas there are, the main one among them,
// in turn. A worker handed the main arena shares it with the UI thread: while
// the worker decoded a large reply (a gym's member list, a year of payments)
// the UI thread waited on that lock hundreds of times in one page opening,
// several milliseconds in all. So the cap stays above the threads the program
// runs at once, and no worker ever shares the UI thread's arena.
//
// What a worker frees stays with its arena, but none of it for long: the
// program holds the allocator's thresholds where they start (blocks of
// 128 KiB and more mapped on their own, an arena's top given back from
// 128 KiB; glibc would raise both to twice the largest mapped block once one
// is freed, so after a year of payments' reply (8 MB) an arena kept up to
// 16 MB free at its top for the rest of the day, which no trim gives back),
// and the trim after a burst of work (heap_trim.h) gives back every arena's
// free pages. An arena whose thread ended is the next new thread's.

namespace core {

// The arenas the program allows: more than the threads it runs at once (its
// pools have a worker a core, beside the media engine's, the graphics
// library's and Qt's own threads), so that every thread allocates in an arena
// of its own: kHeapArenasPerCore a core, and never fewer than
// kHeapArenasAtLeast (a machine of few cores runs about as many threads).
inline constexpr int kHeapArenasAtLeast = 64;
inline constexpr int kHeapArenasPerCore = 8;
int heapArenaCap();

// The thresholds held: mapped blocks from this size, an arena's top given back from this size.
inline constexpr int kHeapMapBlocksFrom = 128 * 1024;
inline constexpr int kHeapGiveTopFrom = 128 * 1024;

// Sets the cap on the arenas the allocator makes from now on (glibc:
// M_ARENA_MAX; its own default is eight a core) and holds its thresholds
// (M_MMAP_THRESHOLD, M_TRIM_THRESHOLD); called first thing in main, before
// any thread starts. False where the allocator has no such setting.
// `arenas` 0: heapArenaCap().
bool boundHeapArenas(int arenas = 0);

// The arenas the allocator has made so far (-1 where it does not say).
int heapArenaCount();

}  // namespace core
