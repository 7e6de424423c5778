#pragma once
// A host whose destruction has begun (its window going) refuses what is
// asked of it on the way: its members are already gone while its children
// are still being deleted, and one of them may reach back (a toast tied to a
// sheet going with the same window). OverlayHost::remove() asked of such a
// host does nothing and is counted here, so the tests can see it was asked.

namespace overlay_teardown {

// How many removals were asked of hosts already being destroyed.
int removalsAskedWhileGoing();

}  // namespace overlay_teardown
