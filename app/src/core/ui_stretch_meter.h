#pragma once
// A measuring aid, off unless asked for: the UI thread's busy stretches
// written to a file as they end. A stretch is the work between two returns
// of the UI thread's event loop to its wait (the dispatcher's aboutToBlock):
// while it runs, nothing is painted and no input is read. Each stretch of
// at least kUiStretchLoggedFromMs (its wall time or the UI thread's processor
// time) is one line: when it ended (CLOCK_MONOTONIC, in seconds, the clock
// other processes read too, e.g. a script's time.monotonic()), its wall time
// from the first event it handled, the UI thread's processor time in it, and
// the time the UI thread waited on the run queue in it (ready to run but
// another thread had the processor; the second figure of
// /proc/thread-self/schedstat, -1 when the kernel does not give it). What
// is left of the wall time (wall - processor - queued) is time the UI thread
// was blocked: waiting on a disk sync, a lock, a reply, a page read.
// scripts/page-open-stretches reads it to tell the longest stretch of each
// page's opening.
//
// Started by main when MOVARA_UI_STRETCH_LOG names a file. UI thread only.

#include <QString>

namespace core {

inline constexpr double kUiStretchLoggedFromMs = 2.0;

// Starts writing the UI thread's stretches to `path` (created or emptied).
// A meter started before stops. False when the file cannot be written or
// there is no application yet.
bool startUiStretchMeter(const QString& path);

// Stops writing (the file is closed); nothing when it was not started.
void stopUiStretchMeter();

// Starts it when MOVARA_UI_STRETCH_LOG is set; nothing otherwise.
void startUiStretchMeterFromEnvironment();

}  // namespace core
