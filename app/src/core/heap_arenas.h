#pragma once
// The allocator's arenas. glibc gives each new thread an arena of its own
// (up to eight per core), and memory freed in an arena stays with that
// arena: every worker that once decoded a large reply (a gym's member list,
// a year of payments) kept several megabytes resident for the rest of the
// day. The program caps the arenas at the start, so the workers share what
// they freed; the UI thread keeps the main arena.

namespace core {

// The arenas the program allows: the main one and one the workers share.
inline constexpr int kHeapArenas = 2;

// Caps the arenas the allocator makes from now on (glibc: M_ARENA_MAX);
// called first thing in main, before any thread starts. False where the
// allocator has no such setting.
bool boundHeapArenas(int arenas = kHeapArenas);

// The arenas the allocator has made so far (-1 where it does not say).
int heapArenaCount();

}  // namespace core
