#pragma once
// Timed log lines, for tracing a start phase by phase: with MOVARA_LOG_TIMES
// set in the environment, every log line starts with the wall clock ("t="
// epoch ms) and the processor time the process has spent so far ("cpu="
// ms, all threads); scripts/bench-startup reads them. The variable is read
// once, at the first line.

namespace core {

bool logTimes();
// A line only for such a trace (the phases that log nothing of their own).
void logTimedMark(const char* line);

}  // namespace core
