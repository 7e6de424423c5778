#pragma once
// The text caret rests when nobody uses the window: after kCaretRestMs
// without a key, a click, a wheel turn or a touch, the caret of the focused
// field stops blinking and stays shown, so that an idle window repaints
// nothing (a blinking caret repaints its field twice a second for ever).
// The next input lets it blink again. Time runs on the program clock
// (core::Clock, virtual in tests).

namespace caret_rest {

inline constexpr long long kCaretRestMs = 10000;

// For the whole program. A later call (a new window) starts the rest time
// again, on the program clock in use then.
void install();

// Whether the caret rests now.
bool resting();

}  // namespace caret_rest
