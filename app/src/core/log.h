#pragma once
// One logging helper for the program. Lines carry a bracketed tag of their
// own ("[API] ERROR rid=…"); every line is redacted before it reaches a sink,
// so no token, password or Authorization value is ever written.

#include <QString>
#include <functional>

namespace core {

using LogSink = std::function<void(const QString& line)>;

// Writes one line (redacted) to stderr and to every registered sink.
void logLine(const QString& line);

// Masks secrets: bearer credentials, token/password query values and JSON fields.
QString redactSecrets(const QString& text);

// Registers an extra sink (tests capture lines this way). Returns a handle for removeLogSink.
int addLogSink(LogSink sink);
void removeLogSink(int handle);
// Silences the stderr copy (tests that expect many error lines).
void setLogToStderr(bool enabled);

}  // namespace core
