/*
 * Turns the program's arguments into a CommandLine that says what to do: show help, show the
 * version, fail with a message in Italian, or go on with a server address and the positional
 * arguments. Nothing here prints or exits; the caller acts on the result. answersWithoutDisplay
 * can be asked before any application object exists, so it first takes out the options that Qt
 * would consume, then runs the same parser to see whether the line fails. parseCommandLine itself
 * doesn't remove Qt's options, so a line that still holds them is refused as having unknown ones.
 */
#include "command_line.h"

#include "core/http_types.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QUrl>

namespace {

QString programName() {
    // The fallback keeps messages from starting with a bare colon when no application name is set.
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("Movara") : name;
}

// "--backend" as the last option, with no address after it.
bool missingBackendValue(const QStringList& arguments) {
    // Index 0 is the program itself. After "--" an argument is positional even if it looks like
    // the option, so the search stops there.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        if (a == QLatin1String("--")) break;
        if ((a == QLatin1String("--backend") || a == QLatin1String("-backend")) && i + 1 == arguments.size()) return true;
    }
    return false;
}

}  // namespace

// Looks for the exact spellings without a parser, so an unknown option elsewhere on the line
// doesn't matter. For "movara -- -h" the answer is false, because -h is then positional.
bool asksForHelpOrVersion(const QStringList& arguments) {
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        if (a == QLatin1String("--")) break;  // what follows is positional
        if (a == QLatin1String("-h") || a == QLatin1String("--help") || a == QLatin1String("-v") ||
            a == QLatin1String("--version"))
            return true;
    }
    return false;
}

QStringList withoutQtOptions(const QStringList& arguments) {
    // QGuiApplication's and QApplication's own, with a value and without.
    static const QStringList withValue = {
        QStringLiteral("platform"), QStringLiteral("platformpluginpath"), QStringLiteral("platformtheme"),
        QStringLiteral("plugin"), QStringLiteral("qwindowgeometry"), QStringLiteral("qwindowicon"),
        QStringLiteral("qwindowtitle"), QStringLiteral("session"), QStringLiteral("display"), QStringLiteral("geometry"),
        QStringLiteral("title"), QStringLiteral("name"), QStringLiteral("style"), QStringLiteral("stylesheet"),
        QStringLiteral("qmljsdebugger"), QStringLiteral("visual")};
    // These stand alone, so the argument after them must be kept.
    static const QStringList flags = {QStringLiteral("reverse"), QStringLiteral("widgetcount"), QStringLiteral("nograb"),
                                      QStringLiteral("dograb"), QStringLiteral("testability")};
    QStringList out;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        // The program's path is kept unexamined, as the parser expects it in first place.
        if (i == 0) {
            out << a;
            continue;
        }
        if (a == QLatin1String("--")) {
            // Copies the "--" too, so that the parser still reads the rest as positional even
            // where it looks like a Qt option.
            out << arguments.mid(i);
            break;
        }
        // Qt reads "-name" and "--name", and the value of some as "-name=value".
        QString name = a.startsWith(QLatin1String("--")) ? a.mid(2) : a.startsWith(QLatin1Char('-')) ? a.mid(1) : QString();
        const qsizetype equals = name.indexOf(QLatin1Char('='));
        // An equals sign in first place leaves no name before it, so "-=x" is not split and is
        // passed on as it stands.
        const bool joined = equals > 0;
        if (joined) name.truncate(equals);
        // Plain arguments and a lone "-" have no option name and are kept.
        if (name.isEmpty()) {
            out << a;
        } else if (withValue.contains(name)) {
            // Skips the separate value: "-style fusion" drops two arguments, "-style=fusion" just
            // one. If the option is last, the index passes the end and the loop stops.
            if (!joined) ++i;  // its value
        } else if (!flags.contains(name) || joined) {
            out << a;
        }
    }
    return out;
}

bool answersWithoutDisplay(const QStringList& arguments) {
    if (asksForHelpOrVersion(arguments)) return true;
    // Qt's options are removed first, since the parser doesn't know them and "-platform offscreen"
    // would otherwise count as a failure.
    return parseCommandLine(withoutQtOptions(arguments)).action == CommandLine::Action::fail;
}

// The checks run in a fixed order, and the first that applies decides: help, version, a line that
// can't be parsed, a bad server address. A line that passes them all keeps the action a new
// CommandLine starts with.
CommandLine parseCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Movara Fit: la palestra per clienti, personal trainer, nutrizionisti, reception e titolari."));
    // The program's own wording (Qt's translations have none for these two).
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Mostra questo aiuto."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Mostra la versione del programma."));
    parser.addOption(help);
    parser.addOption(version);
    const QCommandLineOption backend(
        QStringLiteral("backend"),
        QStringLiteral("L'indirizzo del server (http:// o https://), al posto di MOVARA_BACKEND_URL."),
        QStringLiteral("indirizzo"));
    parser.addOption(backend);
    parser.addPositionalArgument(QStringLiteral("link-o-file"),
                                 QStringLiteral("Link da aprire (movarafit://…) o backup della libreria (.mvdoc)."),
                                 QStringLiteral("[link-o-file…]"));

    CommandLine out;
    // parse() reports errors through its result, where process() would print them and end the
    // program. The result is kept and looked at after help and version, so "--help --foo" still
    // shows the help.
    const bool parsed = parser.parse(arguments);
    // Help and the version are answered whatever else the line holds (Qt's
    // own options, which only the application object knows, among them).
    if (parser.isSet(help)) {
        out.action = CommandLine::Action::showHelp;
        out.message = parser.helpText();
        return out;
    }
    if (parser.isSet(version)) {
        out.action = CommandLine::Action::showVersion;
        out.message = programName() + QLatin1Char(' ') + QCoreApplication::applicationVersion() + QLatin1Char('\n');
        return out;
    }
    const QString hint = QStringLiteral("\nL'elenco delle opzioni: %1 --help\n").arg(programName());
    if (!parsed) {
        out.action = CommandLine::Action::fail;
        // Qt gives the names without dashes, so they are put back by length: "x" is shown as "-x"
        // and "foo" as "--foo".
        const QStringList unknown = parser.unknownOptionNames();
        if (!unknown.isEmpty()) {
            QStringList shown;
            for (const QString& name : unknown)
                shown << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
            // Unknown options are reported ahead of a missing address, so a line with both faults
            // names the option.
            out.message = QStringLiteral("%1: opzione sconosciuta: %2").arg(programName(), shown.join(QStringLiteral(", ")));
        } else if (missingBackendValue(arguments)) {
            out.message = QStringLiteral("%1: manca l'indirizzo del server dopo --backend (http:// o https://)").arg(programName());
        } else {
            // (Qt's own explanation is in English.)
            out.message = QStringLiteral("%1: riga di comando non valida").arg(programName());
        }
        out.message += hint;
        return out;
    }
    if (parser.isSet(backend)) {
        // Blanks around a pasted address are dropped. Strict mode then makes malformed text an
        // invalid URL, where the default mode would try to repair it.
        const QString value = parser.value(backend).trimmed();
        const QUrl url(value, QUrl::StrictMode);
        const QString scheme = url.scheme().toLower();
        // The address as it is said back: without its user information (a password typed into it).
        const QString shown = url.isValid() && !url.userInfo().isEmpty() ? url.toDisplayString(QUrl::RemoveUserInfo) : value;
        if (!url.isValid() || url.host().isEmpty() ||
            (scheme != QLatin1String("https") && scheme != QLatin1String("http"))) {
            out.action = CommandLine::Action::fail;
            out.message = QStringLiteral("%1: indirizzo del server non valido: \"%2\" (serve un indirizzo http:// o https://)")
                              .arg(programName(), shown) +
                          hint;
            return out;
        }
        // Plain http only to this computer, as every request goes (a sign-in
        // elsewhere would say no more than "Errore di connessione").
        if (!http::isSecureOrLoopback(url)) {
            out.action = CommandLine::Action::fail;
            out.message = QStringLiteral("%1: l'indirizzo del server \"%2\" è in chiaro (http://): http:// vale solo per questo "
                                         "computer (localhost, 127.0.0.1); per un server in rete serve https://")
                              .arg(programName(), shown) +
                          hint;
            return out;
        }
        // Keeps the trimmed text and not a rebuilt URL. Without --backend the field is left
        // untouched.
        out.backendUrl = value;
    }
    // Filled in on the successful path alone. The arguments are passed on as typed; whether one is
    // a link or a file is not decided here.
    out.positional = parser.positionalArguments();
    return out;
}
