#pragma once
// Gives the allocator's free pages back to the system after a burst of work.
// glibc returns freed memory only from the top of an arena: the pages freed
// below a block still in use (a large reply decoded and dropped, a closed
// sheet's widgets, a list's rows built anew) stay resident for the rest of
// the day. On the desk at the large gym (5,000 members) each round of the day
// left tens of megabytes free but resident (165 MB, of which 70 MB free in the
// arenas, after two rounds). What frees a lot asks for a trim; the trim runs
// once the program has been quiet for a moment (the program clock), so a burst
// of requests makes one.
//
// UI thread: trimHeapSoon may be called from any thread (it is passed on).

#include <QtGlobal>

#include <functional>

namespace core {

// The wait between the first request of a burst and its trim.
inline constexpr qint64 kHeapTrimDelayMs = 1500;

// Asks for one trim kHeapTrimDelayMs after this call (on the program clock);
// calls while one waits join it.
void trimHeapSoon();
// The same, and beforeTrim runs on the UI thread just before that trim (what
// lets go of memory once the program is quiet: the image cache after a page
// change). Calls joined to one trim each run theirs, in the order asked.
void trimHeapSoon(std::function<void()> beforeTrim);

// Trims now, on the calling thread: every arena's free pages go back to the
// system. True when the allocator gave some back (false where it cannot).
bool trimHeapNow();

// Whether a trim asked for by trimHeapSoon still waits.
bool heapTrimPending();

// The trims done so far in this process (trimHeapNow, however it was reached).
int heapTrimsDone();

}  // namespace core
