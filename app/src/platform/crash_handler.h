#pragma once
// What a crash leaves behind: a short report on this computer, nothing sent
// anywhere. When the process dies of a fatal signal (segmentation fault,
// abort, bus error, floating-point or illegal instruction) the handler writes
// "<folder>/last-crash.txt" (mode 0600): the signal, the build's version, the
// process id and time, and the last log lines (core::copyRecentLogLines);
// then the signal takes its ordinary course (a core file where the system
// keeps them). The next start takes the report (takePreviousCrash): it is
// renamed "crash-<yyyyMMdd-hhmmss>.txt" (the five newest are kept), so the
// program says once that it closed unexpectedly and where the report is.

#include <QByteArray>
#include <QString>

namespace platform {

// Installs the handler for the fatal signals. folder: where the report goes
// (the log's folder); version: the build's version. Replaces an earlier one.
void installCrashHandler(const QString& folder, const QByteArray& version);
// Puts the signals' default handling back.
void uninstallCrashHandler();

// The report a crashed run left in folder, renamed as kept (see above);
// empty when the last run ended normally (or its report was taken already).
QString takePreviousCrash(const QString& folder);

// The crash reports kept in folder, newest first.
QStringList keptCrashReports(const QString& folder);

// Crashes the process on purpose (the forced-crash check of the tests:
// MOVARA_TEST_CRASH in the program's environment). Never returns.
[[noreturn]] void crashForTest();

// Whether the forced crash is honoured: always in a developer's build; in a
// product build only where the developer setting allows it
// (MOVARA_DEV_TOOLS=1 in the environment, as for the developer pages).
bool forcedCrashAllowed(bool productBuild);
bool forcedCrashAllowed();

}  // namespace platform
