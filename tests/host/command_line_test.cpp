#include "command_line.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

QStringList line(std::initializer_list<const char*> arguments) {
    QStringList out{QStringLiteral("Movara")};
    for (const char* a : arguments) out << QString::fromUtf8(a);
    return out;
}

}  // namespace

TEST(CommandLine, OptionsLinksAndFilesAreReadAndUnknownOptionsAreRefused) {
    using Action = CommandLine::Action;
    struct Case {
        QStringList arguments;
        Action action;
        QString backend;
        QStringList positional;
        QString messagePart;
    } cases[] = {
        {line({}), Action::run, {}, {}, {}},
        {line({"movarafit://post/42", "Libreria.mvdoc"}), Action::run, {}, {"movarafit://post/42", "Libreria.mvdoc"}, {}},
        {line({"--backend", "https://api.example.test"}), Action::run, "https://api.example.test", {}, {}},
        {line({"--backend=http://127.0.0.1:8080", "movarafit://t/abc"}), Action::run, "http://127.0.0.1:8080",
         {"movarafit://t/abc"}, {}},
        {line({"--", "--strano.mvdoc"}), Action::run, {}, {"--strano.mvdoc"}, {}},
        {line({"--help"}), Action::showHelp, {}, {}, "--backend <indirizzo>"},
        {line({"-h"}), Action::showHelp, {}, {}, "link-o-file"},
        {line({"--version"}), Action::showVersion, {}, {}, {}},
        {line({"--frobnicate"}), Action::fail, {}, {}, "opzione sconosciuta: --frobnicate"},
        {line({"-x", "movarafit://post/1"}), Action::fail, {}, {}, "opzione sconosciuta: -x"},
        {line({"--backend"}), Action::fail, {}, {}, "manca l'indirizzo del server dopo --backend"},
        {line({"--backend", "ftp://files.example.test"}), Action::fail, {}, {}, "indirizzo del server non valido"},
        {line({"--backend", "non un indirizzo"}), Action::fail, {}, {}, "indirizzo del server non valido"},
        // Plain http only to this computer, as the requests themselves go.
        {line({"--backend", "http://localhost:8000"}), Action::run, "http://localhost:8000", {}, {}},
        {line({"--backend", "http://[::1]:8000"}), Action::run, "http://[::1]:8000", {}, {}},
        {line({"--backend", "http://192.168.1.20:8000"}), Action::fail, {}, {}, "in chiaro"},
        {line({"--backend", "http://api.example.test"}), Action::fail, {}, {}, "serve https://"},
        {line({"--backend", "http://127.0.0.1.example.test"}), Action::fail, {}, {}, "in chiaro"},
    };
    for (const auto& c : cases) {
        const std::string shown = c.arguments.join(QLatin1Char(' ')).toStdString();
        const CommandLine parsed = parseCommandLine(c.arguments);
        EXPECT_EQ(parsed.action, c.action) << shown;
        EXPECT_EQ(parsed.backendUrl, c.backend) << shown;
        if (c.action == Action::run) { EXPECT_EQ(parsed.positional, c.positional) << shown; }
        EXPECT_TRUE(parsed.message.contains(c.messagePart)) << shown << " -> " << parsed.message.toStdString();
        if (c.action == Action::fail) { EXPECT_TRUE(parsed.message.contains(QStringLiteral("--help"))) << shown; }
    }
    // The version is the application's (the program sets the build's).
    EXPECT_EQ(parseCommandLine(line({"--version"})).message,
              QCoreApplication::applicationName() + QLatin1Char(' ') + QCoreApplication::applicationVersion() +
                  QLatin1Char('\n'));
}

TEST(CommandLine, ARefusedAddressIsRepeatedWithoutItsPassword) {
    const CommandLine parsed = parseCommandLine(line({"--backend", "http://desk:Pw0rd@192.168.1.20:8000"}));
    EXPECT_EQ(parsed.action, CommandLine::Action::fail);
    EXPECT_TRUE(parsed.message.contains(QStringLiteral("192.168.1.20:8000"))) << parsed.message.toStdString();
    EXPECT_FALSE(parsed.message.contains(QStringLiteral("Pw0rd"))) << parsed.message.toStdString();
}

TEST(CommandLine, HelpAndVersionAreSeenBeforeAnyDisplayIsOpened) {
    EXPECT_TRUE(asksForHelpOrVersion(line({"--help"})));
    EXPECT_TRUE(asksForHelpOrVersion(line({"-platform", "xcb", "-v"})));
    EXPECT_FALSE(asksForHelpOrVersion(line({"movarafit://post/1"})));
    EXPECT_FALSE(asksForHelpOrVersion(line({"--", "--help"})));
    // Qt's own options are no obstacle to the version.
    EXPECT_EQ(parseCommandLine(line({"-platform", "offscreen", "--version"})).action, CommandLine::Action::showVersion);
}

// What the application object takes for itself is not the program's: the
// line left is read the same with a display as without one.
TEST(CommandLine, QtsOwnOptionsAreLeftOutAndARefusedLineNeedsNoDisplay) {
    EXPECT_EQ(withoutQtOptions(line({"-platform", "xcb", "--backend", "https://a.example.test", "-reverse", "x.mvdoc"})),
              line({"--backend", "https://a.example.test", "x.mvdoc"}));
    EXPECT_EQ(withoutQtOptions(line({"--style=fusion", "-stylesheet", "a.qss", "--frobnicate"})), line({"--frobnicate"}));
    EXPECT_EQ(withoutQtOptions(line({"--", "-platform", "xcb"})), line({"--", "-platform", "xcb"}));
    EXPECT_TRUE(answersWithoutDisplay(line({"--frobnicate"})));
    EXPECT_TRUE(answersWithoutDisplay(line({"-platform", "offscreen", "--backend"})));
    EXPECT_TRUE(answersWithoutDisplay(line({"--version"})));
    EXPECT_FALSE(answersWithoutDisplay(line({"-platform", "offscreen", "movarafit://post/1"})));
    EXPECT_FALSE(answersWithoutDisplay(line({"-style", "fusion", "--backend", "https://a.example.test"})));
    // Every refusal is in the program's words.
    for (const QStringList& refused : {line({"--backend"}), line({"--version=si"}), line({"--help=si", "--frobnicate"}), line({"-x"})})
        for (const char* english : {"Missing", "Unexpected", "Unknown"})
            EXPECT_FALSE(parseCommandLine(refused).message.contains(QString::fromLatin1(english)))
                << refused.join(QLatin1Char(' ')).toStdString();
}
