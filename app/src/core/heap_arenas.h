#pragma once
// The allocator's arenas. glibc gives each new thread an arena of its own
// (up to eight per core), and memory freed in an arena stays with that
// arena: every worker that once decoded a large reply (a gym's member list,
// a year of payments) kept several megabytes resident for the rest of the
// day. The program caps the arenas at the start, so the workers share what
// they freed; the UI thread keeps the main arena.
//
// The cap also holds the allocator's thresholds where they start (blocks of
// 128 KiB and more mapped on their own, an arena's top given back from
// 128 KiB): glibc raises both to twice the largest mapped block once one is
// freed, so after a year of payments' reply (8 MB) had been read, the
// workers' arena kept up to 16 MB free at its top for the rest of the day,
// which no trim of the heap gives back.

namespace core {

// The arenas the program allows: the main one and one the workers share.
inline constexpr int kHeapArenas = 2;

// The thresholds held: mapped blocks from this size, an arena's top given back from this size.
inline constexpr int kHeapMapBlocksFrom = 128 * 1024;
inline constexpr int kHeapGiveTopFrom = 128 * 1024;

// Caps the arenas the allocator makes from now on (glibc: M_ARENA_MAX) and
// holds its thresholds (M_MMAP_THRESHOLD, M_TRIM_THRESHOLD); called first
// thing in main, before any thread starts. False where the allocator has no
// such setting.
bool boundHeapArenas(int arenas = kHeapArenas);

// The arenas the allocator has made so far (-1 where it does not say).
int heapArenaCount();

}  // namespace core
