#pragma once
// The program's command line:
//
//   Movara [--backend <indirizzo>] [link o file…]
//   Movara --help | --version
//
// Links (movarafit://…, https links of the web application) and files
// (library backups) are positional; the backend address may come as an
// option as well as from MOVARA_BACKEND_URL (the option wins): https, or
// plain http only to this computer (the requests go nowhere else in clear
// text), refused with the reason otherwise. Qt's own
// options (-platform, -style, …) are taken by the application object before
// the rest is read. An option the program does not know is an error with a
// clear message, never skipped in silence.

#include <QString>
#include <QStringList>

struct CommandLine {
    enum class Action { run, showHelp, showVersion, fail };
    Action action = Action::run;
    QString backendUrl;        // empty: the environment's or the build's
    QStringList positional;    // links and files, as given
    QString message;           // what to print for showHelp, showVersion and fail
};

// Whether the arguments ask only for help or the version: then the program
// answers without opening a display (before the application object exists).
bool asksForHelpOrVersion(const QStringList& arguments);

// The arguments without the options the application object takes for itself
// (-platform <name>, -style <name>, -reverse, …), as it would leave them.
QStringList withoutQtOptions(const QStringList& arguments);

// Whether the program answers the arguments without opening a display: help,
// the version, or a line it refuses (an unknown option, --backend without an
// address) — the same answer with a display as without one.
bool answersWithoutDisplay(const QStringList& arguments);

// Reads the arguments (the program's name first, as QCoreApplication::arguments()).
// The help text and the version use QCoreApplication's name and version.
CommandLine parseCommandLine(const QStringList& arguments);
