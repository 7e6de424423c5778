#pragma once
// One logging path for the program. Lines carry a bracketed tag of their
// own ("[API] ERROR rid=…"); the tag decides the line's logging category
// (core/log_categories.h), so "QT_LOGGING_RULES=movara.network.info=false"
// silences the network's lines. Every line — the program's own and, once
// installMessageHandler() ran, Qt's own warnings — is redacted before it
// reaches a sink, so no token, password or Authorization value is ever
// written: not to standard error, not to the log file, not to a sink.

#include <QString>
#include <QStringList>
#include <functional>

class QLoggingCategory;

namespace core {

using LogSink = std::function<void(const QString& line)>;

// Writes one line (redacted) to stderr, the log file and every registered
// sink, in the category its tag names; nothing when that category is off.
void logLine(const QString& line);
// The same in a category of the caller's choice (a warning goes out as one).
void logLine(const QLoggingCategory& category, const QString& line, bool warning = false);

// Masks secrets: bearer credentials, token/password query values and JSON
// fields, payment and session pages, and the user information of any
// address ("http://name:password@host" is written "http://***@host").
QString redactSecrets(const QString& text);

// Registers an extra sink (tests capture lines this way). Returns a handle for removeLogSink.
int addLogSink(LogSink sink);
void removeLogSink(int handle);
// Silences the stderr copy (tests that expect many error lines).
void setLogToStderr(bool enabled);

// Qt's own messages (qWarning and the qC… macros of every category, Qt's
// and ours) go the same way as logLine's: a message of one of the program's
// categories as it is, any other as "[Qt] <category> <kind>: <message>".
// Debug messages of Qt's categories are left out.
void installMessageHandler();
void uninstallMessageHandler();

// The last lines written (at most recentLineCapacity, oldest first), as a
// crash report quotes them.
inline constexpr int recentLineCapacity = 40;
QStringList recentLogLines();
// The same into a caller's buffer without allocating or locking (a crash
// handler's context): the lines, each ended by a newline, cut to fit; answers
// the bytes written.
int copyRecentLogLines(char* buffer, int size) noexcept;

}  // namespace core
