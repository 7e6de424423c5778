#pragma once
// The program's log file, beside standard error: every line logLine writes
// (redacted, as on standard error) is appended to it. The file is the
// user's alone (mode 0600, in a folder of mode 0700) and capped: when a line
// would take it past maxBytes it becomes "<name>.1" (the older "<name>.1"
// becomes "<name>.2", and so on up to keptFiles; the oldest goes) and a new
// file starts. A file that cannot be opened or written leaves standard error
// and the sinks as they are.

#include <QByteArray>
#include <QString>

namespace core {

struct LogFileOptions {
    QString path;                    // the file; its folder is made when missing
    qint64 maxBytes = 1024 * 1024;   // one file's cap (1 MiB)
    int keptFiles = 2;               // rotated files kept besides the current one
};

// The folder of the program's state: $XDG_STATE_HOME/movara, or
// ~/.local/state/movara when the variable is not set.
QString stateFolder();
// The log file of a normal run: stateFolder()/movara.log.
QString defaultLogFilePath();

// Opens the file (closing one opened before); answers whether it is open.
bool openLogFile(const LogFileOptions& options);
void closeLogFile();
// The open file's path, empty when none is open.
QString logFilePath();

namespace detail {
// Appends one line (already redacted, without its newline); logLine calls it.
void appendToLogFile(const QByteArray& line);
}  // namespace detail

}  // namespace core
