// movara-fake-backend: the fake backend as a program of its own, for running
// the client against it by hand (scripts/run starts it with --demo).
//
// Logs one line per request to stderr: method, decoded path and status. The
// query, headers and bodies are never logged (they carry tokens and passwords).

#include "core/prefs.h"
#include "support/demo_exercise_clip.h"
#include "screens/nutritionist/nutritionist_planner_store.h"
#include "support/demo_planner_foods.h"
#include "support/fake_backend.h"
#include "support/fake_chat.h"
#include "support/fake_coach.h"
#include "support/fake_desk_events.h"
#include "support/fake_gate_access.h"
#include "support/fake_fiscal_printers.h"
#include "support/fake_gym.h"
#include "support/fake_nutritionist_data.h"
#include "support/fake_owner_settings.h"
#include "support/fake_realtime.h"
#include "support/fake_desk_data.h"
#include "support/fake_large_gym.h"

#include <QHostAddress>
#include <optional>
#include <QStringList>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QHash>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Carries signals from the handler into the event loop: onSignal writes one byte to end 1, and the
// socket notifier in main reads it from end 0. main fills both ends before it installs the
// handler, so the handler never writes to -1.
int g_signalPipe[2] = {-1, -1};

// Runs in signal context, where almost nothing may be called: no Qt, no allocation, no stdio. It
// only writes one byte, which POSIX allows here, and leaves the work to the notifier's lambda in
// main. The byte tells what to do: 2 for SIGUSR1 (slow the answers down), 1 for SIGTERM and SIGINT
// (quit).
void onSignal(int signal) {
    const char byte = signal == SIGUSR1 ? 2 : 1;
    [[maybe_unused]] const auto n = ::write(g_signalPipe[1], &byte, 1);
}

// The last word of a request's log line. Only a reply in respond mode has a status that means
// anything to the client, so the other modes are named instead: a dropped reply logs "dropped"
// although its status field still holds the default 200.
QByteArray outcomeOf(const fake::Reply& reply) {
    switch (reply.mode) {
    case fake::Reply::Mode::respond: return QByteArray::number(reply.status);
    case fake::Reply::Mode::drop: return "dropped";
    case fake::Reply::Mode::silence: return "silent";
    case fake::Reply::Mode::stallBody: return "stalled";
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler that
    // checks enum switches can point out a mode added later without a case.
    return "?";
}

// With --hostile-hours: the replies of a backend gone wrong, for looking at
// the screens that read them in the real program. The weights room of Milano
// opens at hours no day has, the demo nutritionist's week holds starts
// before and after the day and a length of 1e300, and a client import
// preview has rows without a number, repeated, and out of range.
void scriptHostileHours(fake::FakeBackend& backend) {
    // Taken as minutes, 35791395:00 is 2,147,483,700, just above the largest 32-bit int
    // (2,147,483,647), so a reader that multiplies hours by 60 in an int overflows. The second row
    // starts far below zero but ends at an ordinary hour, and the third is a plain morning that
    // should still show beside the other two.
    const QJsonArray hours{QJsonObject{{"day_of_week", 0}, {"start_time", "35791395:00"}, {"end_time", "35791396:00"}},
                           QJsonObject{{"day_of_week", 1}, {"start_time", "-100000:00"}, {"end_time", "10:00"}},
                           QJsonObject{{"day_of_week", 2}, {"start_time", "07:00"}, {"end_time", "12:00"}}};
    // No count is given, so script's default of -1 holds: every request to this route gets these
    // hours for the whole run, ahead of the in-memory gym. The two scripts below last as long.
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/owner/facilities/g1-fac-pesi/availability"), fake::Reply::json(hours));
    const QDate today = QDate::currentDate();
    // The Monday of the current week: dayOfWeek counts Monday as 1 and Sunday as 7, so a Wednesday
    // (3) goes back 2 days and a Sunday goes back 6.
    const QJsonArray week = fake::hostileWeekAppointments(today.addDays(1 - today.dayOfWeek()));
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/nutritionist/appointments"), fake::Reply::json(week));
    // Parsed from text so that the numbers reach the reader as JSON holds them, 1e300 included,
    // which fits no integer type. One row has no "row", two share the number 2, and the last name
    // carries markup, which shows whether the screen prints a name as plain text or renders it.
    const QJsonObject preview = QJsonDocument::fromJson(R"({"total_rows": 1e300, "existing_count": -1e300, "fields_mapped": ["name"],
        "rows_preview": [{"display_name": "Anna Rossi"}, {"row": 2, "display_name": "Bruno Verdi"},
                         {"row": 2, "display_name": "Carla Bianchi"}, {"row": 3, "display_name": "Dario Neri"},
                         {"row": 1e300, "display_name": "Elena Gallo"}, {"row": 4, "display_name": "<b>Franco</b> Riva"}]})")
                                    .object();
    backend.script(QStringLiteral("POST"), QStringLiteral("/api/owner/import-clients/preview"), fake::Reply::json(preview));
}

}  // namespace

// Reads the options, then either writes the planner foods and exits, or sets up a backend and
// serves until a signal ends the event loop. Everything that shapes the answers is in place before
// the backend listens, so the first request already meets it. Exit codes: 0 after a normal end, 1
// when something fails at run time, 2 for an option value that is refused here.
int main(int argc, char** argv) {
    // The receipts it makes are PDFs laid out with fonts, which need a GUI
    // application; it never shows a window, whatever display the caller has.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt picks its platform plugin while this object is constructed, so the environment variable
    // above has to be set first. The printers created further down are children of this object and
    // are deleted with it.
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("movara-fake-backend"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Fake Movara backend on 127.0.0.1"));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port to listen on (0: any free port)."),
                                        QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption demoOption(QStringLiteral("demo"), QStringLiteral("Load the demo gym and accounts."));
    const QCommandLineOption quietOption(QStringLiteral("quiet"), QStringLiteral("Do not log requests."));
    const QCommandLineOption slowOption(QStringLiteral("slow-on-usr1"),
                                        QStringLiteral("After SIGUSR1 every answer waits N ms longer (a slow network)."),
                                        QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption slowPathOption(QStringLiteral("slow-path"),
                                            QStringLiteral("With --slow-on-usr1: only the answers to this path are slowed."),
                                            QStringLiteral("PATH"));
    const QCommandLineOption turnstileOption(
        QStringLiteral("turnstile-ms"),
        QStringLiteral("With --demo: the demo turnstile lets each gym-access code in N ms after it was issued (0: never)."),
        QStringLiteral("N"), QStringLiteral("12000"));
    const QCommandLineOption faultsOption(
        QStringLiteral("faults"),
        QStringLiteral("N percent of the requests fail at random: connections dropped before or after the request "
                       "was handled, 503 answers."),
        QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption faultSeedOption(QStringLiteral("fault-seed"),
                                             QStringLiteral("With --faults: the seed of the draws (the same seed, the "
                                                            "same faults)."),
                                             QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption faultPathOption(QStringLiteral("fault-path"),
                                             QStringLiteral("With --faults: only requests to this path fail."),
                                             QStringLiteral("PATH"));
    const QCommandLineOption seedFoodsOption(
        QStringLiteral("seed-planner-foods"),
        QStringLiteral("Writes the demo nutritionist's own foods of the diet planner (a little over 500, values per "
                       "100 g) into the program's preferences file FILE, unless the account has foods there already, "
                       "then exits. The planner keeps its foods on the device, so a demo run starts from this file."),
        QStringLiteral("FILE"));
    // The default does not switch the large gym on: isSet is true only for an option given on the
    // command line, so a plain --demo keeps the small gym.
    const QCommandLineOption largeGymOption(
        QStringLiteral("large-gym"),
        QStringLiteral("With --demo: Movara Fitness Milano becomes the large gym: N members in every list (the demo "
                       "ones, then generated ones, the same every run), a year of its payments, 2,000 lessons a month, "
                       "300 receipts a day and the owner's inbox of 500 conversations, one of 50,000 messages."),
        QStringLiteral("N"), QString::number(fake::kLargeGymMembers));
    const QCommandLineOption hostileHoursOption(
        QStringLiteral("hostile-hours"),
        QStringLiteral("With --demo: Milano's weights room opens at hours no day has, the demo nutritionist's week holds "
                       "starts outside the day, and a client import preview has missing, repeated and huge row numbers."));
    const QCommandLineOption printerFaultOption(
        QStringLiteral("printer-fault"),
        QStringLiteral("With --demo: the first print of each fiscal printer meets FAULT: \"lost\" (it prints, then the "
                       "answer is lost), \"no-counters\" (it prints and answers without the receipt's number) or "
                       "\"false\" (it prints nothing and answers false)."),
        QStringLiteral("FAULT"));
    const QCommandLineOption printerPlanOption(
        QStringLiteral("printer-faults"),
        QStringLiteral("With --demo: each fiscal printer's N-th print meets FAULT, for every N:FAULT of PLAN "
                       "(\"3:lost,7:late,11:false\"): \"lost\", \"no-counters\" and \"false\" as for --printer-fault, "
                       "\"late\" (it prints and answers after 8 seconds, when the desk stopped waiting)."),
        QStringLiteral("PLAN"));
    parser.addOptions({printerFaultOption, printerPlanOption, portOption, demoOption, quietOption, slowOption, slowPathOption, turnstileOption, faultsOption,
                       faultSeedOption, faultPathOption, seedFoodsOption, largeGymOption, hostileHoursOption});
    // Ends the process by itself for --help, an unknown option or a missing value. What comes
    // after can rely on the syntax of the options, but still has to check their values.
    parser.process(app);

    // A mode of its own that never listens. It is handled before the port is checked and before
    // the signal handlers are installed, so those play no part in it.
    if (parser.isSet(seedFoodsOption)) {
        // Built only to look up the account: the preferences key is scoped by user id, and the
        // demo data is where that id comes from.
        fake::FakeBackend demo;
        demo.loadDemoData();
        QString nutritionist;
        for (const fake::GymAccount& a : demo.gym().accounts())
            if (a.username == QLatin1String("demo.nutri")) nutritionist = a.userId;
        if (nutritionist.isEmpty()) return 1;
        core::Prefs prefs(parser.value(seedFoodsOption));
        // The foods the nutritionist already has (the demo's, edited) stay.
        if (prefs.contains(nutri_plan::scopedKey(nutri_plan::kCustomFoodsKey, nutritionist))) {
            // Finding foods already there counts as success, so this mode can run before every
            // demo start: the first run writes the foods, and later ones leave the user's edits
            // alone.
            std::fprintf(stdout, "demo.nutri keeps the foods in %s\n", qPrintable(parser.value(seedFoodsOption)));
            return 0;
        }
        fake::seedDemoPlannerFoods(prefs, nutritionist);
        prefs.sync();
        // The count is the size of the built-in food list, not something read back from the file.
        // size() returns a qsizetype, hence the cast to match %lld.
        std::fprintf(stdout, "%lld foods for demo.nutri in %s\n", static_cast<long long>(fake::demoPlannerFoods().size()),
                     qPrintable(parser.value(seedFoodsOption)));
        return 0;
    }

    bool ok = false;
    // Read as a full uint so that a number too large for a port is noticed rather than wrapped:
    // 70000 parses well and fails the range check below, while "-1" or "abc" already clears ok.
    // Port 0 passes and lets the system choose.
    const uint port = parser.value(portOption).toUInt(&ok);
    if (!ok || port > 65535) {
        std::fprintf(stderr, "movara-fake-backend: invalid port '%s'\n", qPrintable(parser.value(portOption)));
        return 2;
    }

    // Has to succeed before the handlers are installed, since they write to it. SOCK_CLOEXEC keeps
    // both ends out of any program this process might start.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0) {
        std::perror("movara-fake-backend: socketpair");
        return 1;
    }
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    // System calls interrupted by one of these signals are resumed where the system allows it,
    // instead of failing with EINTR in code that does not expect that.
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGUSR1, &sa, nullptr);
    fake::FakeBackend backend;
    // Text that is not a number gives 0, as does leaving the option out. SIGUSR1 is handled in
    // either case, so it never ends the process, which would be its default action.
    const int slowMs = parser.value(slowOption).toInt();
    const QString slowPath = parser.value(slowPathOption);
    QSocketNotifier signalNotifier(g_signalPipe[0], QSocketNotifier::Read);
    // Runs in the event loop, not in signal context, so it may call the backend and print. The
    // backend is captured by reference, which holds because the loop runs inside main while the
    // backend is alive.
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &app, [&backend, slowMs, slowPath] {
        char byte = 0;
        // Takes one byte per activation. When several signals came close together, the bytes left
        // in the socket activate the notifier again, so each is handled in turn.
        [[maybe_unused]] const auto n = ::read(g_signalPipe[0], &byte, 1);
        if (byte == 2) {
            backend.setExtraReplyDelay(slowMs, slowPath);
            std::fprintf(stderr, "movara-fake-backend: answers%s%s now %d ms slower\n", slowPath.isEmpty() ? "" : " to ",
                         qPrintable(slowPath), slowMs);
            std::fflush(stderr);
            return;
        }
        // A SIGTERM that arrives during the set-up is not lost: its byte waits in the socket until
        // exec starts the loop, and quit is then called from inside it, where it takes effect.
        QCoreApplication::quit();
    });

    // The large gym, the hostile hours, the turnstile and the printers are all set up inside this
    // block, so without --demo their options are accepted but change nothing.
    if (parser.isSet(demoOption)) {
        // Comes first because the steps below build on the demo gyms and accounts: the large gym,
        // for one, keeps the demo members and adds generated ones after them.
        backend.loadDemoData();
        // Torino's and Bologna's receptionists (each gym has its own desk and printer).
        fake::addDemoReceptions(backend.gym());
        if (parser.isSet(largeGymOption)) {
            // Built before the backend listens, so a large N delays the line on stdout that says
            // where it listens, and no client sees a half-filled gym.
            const fake::LargeGymSizes large = fake::startLargeGym(backend.gym(), parser.value(largeGymOption).toInt());
            std::fprintf(stderr,
                         "movara-fake-backend: large gym built in %lld ms: %d members, %d payments in the year, %d lessons this month, "
                         "%d receipts today, %d check-ins in the year, %d conversations of the owner, the longest %d messages\n",
                         static_cast<long long>(large.buildMs), large.members, large.payments, large.lessonsThisMonth, large.receiptsToday,
                         large.checkinsThisYear, large.ownerConversations, large.longestConversation);
            std::fflush(stderr);
        }
        if (parser.isSet(hostileHoursOption)) scriptHostileHours(backend);
        // The catalogue's clips play in the demo (tests keep them absent).
        fake::serveDemoExerciseClips(backend);
        // A person sees the gate's verdict arrive on the access code.
        fake::serveDemoTurnstile(backend, parser.value(turnstileOption).toInt());
        // Check-ins and refusals pushed by hand (scripts/desk-event).
        fake::serveDemoDeskEvents(backend);
        // The people one writes to answer while they are not connected.
        backend.gym().chat().setScriptedAnswers(true, 900);
        // A friend invited to a co-op workout accepts from his phone.
        backend.setDemoCoopAnswers(2500);
        // Banner pictures take a moment to make.
        backend.gym().coach().setBannerDelayMs(1800);
        // The gyms' fiscal printers on the loopback network (Milano prints on
        // the Epson at 127.0.0.40); each logs the receipts it prints.
        const auto faultNamed = [](const QString& f) -> std::optional<fake::PrinterFault> {
            if (f == QLatin1String("lost")) return fake::PrinterFault::printedThenLost;
            if (f == QLatin1String("no-counters")) return fake::PrinterFault::noCounters;
            if (f == QLatin1String("false")) return fake::PrinterFault::answerFalse;
            return std::nullopt;
        };
        // Empty means that no fault was asked for. An unknown name is not treated that way: it
        // ends the program, so a typing error cannot pass for a run without faults.
        std::optional<fake::PrinterFault> printerFault;
        if (parser.isSet(printerFaultOption)) {
            printerFault = faultNamed(parser.value(printerFaultOption));
            if (!printerFault) {
                std::fprintf(stderr, "movara-fake-backend: unknown --printer-fault '%s' (lost, no-counters, false)\n",
                             qPrintable(parser.value(printerFaultOption)));
                return 2;
            }
        }
        QHash<int, fake::PrinterFault> plan;
        // An option left out gives an empty string, hence no parts and an empty plan. Empty parts
        // are skipped, so a trailing comma as in "3:lost," does no harm.
        for (const QString& part : parser.value(printerPlanOption).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const qsizetype colon = part.indexOf(QLatin1Char(':'));
            bool numbered = false;
            const int n = part.left(colon).trimmed().toInt(&numbered);
            const QString name = part.mid(colon + 1).trimmed();
            // For "7:late", the text before the colon gives n = 7 and the text after it the name.
            // Without a colon, indexOf returns -1 and both calls return the whole part, which is
            // why colon is tested below along with the rest.
            const std::optional<fake::PrinterFault> f = name == QLatin1String("late") ? fake::PrinterFault::late : faultNamed(name);
            // Prints are counted from 1, so "0:lost" is refused, as are "x:lost" (no number), "3"
            // (no colon) and "3:paper" (no such fault).
            if (colon < 0 || !numbered || n < 1 || !f) {
                std::fprintf(stderr, "movara-fake-backend: --printer-faults takes N:FAULT,… (lost, late, no-counters, false), not '%s'\n",
                             qPrintable(part));
                return 2;
            }
            // A number given twice keeps its last fault: "3:lost,3:false" leaves only the false
            // answer for print 3.
            plan.insert(n, *f);
        }
        // Each demo gym prints on its own printer (Bologna's RCH has the
        // gym's first till number, Torino's Custom its second year's).
        const struct {
            fake::FiscalPrinterKind kind;
            const char* address;
            const char* gymId;
            const char* serial;
            int zRep;
            int lastReceipt;
        } printers[] = {{fake::FiscalPrinterKind::epson, "127.0.0.40", "g1", "99MEX012345", 12, 0},
                        {fake::FiscalPrinterKind::custom, "127.0.0.41", "g2", "72CQX004518", 30, 100},
                        {fake::FiscalPrinterKind::rch, "127.0.0.42", "g3", "80RCH000731", 7, 500}};
        QStringList ports;
        for (const auto& p : printers) {
            auto* printer = new fake::FakeFiscalPrinter(p.kind, &app);
            // 127.0.0.x can be missing on some loopback setups: 127.0.0.1 then.
            if (!printer->listen(QHostAddress(QLatin1String(p.address))) && !printer->listen(QHostAddress::LocalHost)) continue;
            printer->setLogging(true);
            printer->setCounters(p.zRep, p.lastReceipt);
            if (printerFault) printer->setFault(*printerFault);
            // The same plan goes to each printer, and each counts its own prints: "3:lost" meets
            // the third print of the Epson and also the third of the Custom.
            printer->setFaultPlan(plan);
            // A late answer comes when the desk has stopped waiting for it (its drivers wait 5 seconds).
            QObject::connect(printer, &fake::FakeFiscalPrinter::answerHeld, printer,
                             [printer] { QTimer::singleShot(8000, printer, [printer] { printer->releaseLate(); }); });
            // Uses the address the printer really listens on, not the one in the table: after the
            // fallback above they differ, and the desk would look for the printer in the wrong
            // place.
            fake::setGymFiscalPrinter(backend.gym(), QString::fromLatin1(p.gymId), printer->address(), printer->model(),
                                      QString::fromLatin1(p.serial));
            ports << printer->model() + QLatin1Char('=') + QString::number(printer->port());
            std::fprintf(stderr, "movara-fake-backend: fiscal printer %s at %s:%u for gym %s\n", qPrintable(printer->model()),
                         qPrintable(printer->address()), printer->port(), p.gymId);
        }
        // On the log (stdout says only where the backend listens).
        std::fprintf(stderr, "movara-fake-backend fiscal printer ports %s\n", qPrintable(ports.join(QLatin1Char(','))));
        std::fflush(stderr);
    }
    // Fractions are allowed: 2.5 becomes a rate of 0.025 below. This check comes after the demo
    // set-up but before listening, so a refused value ends the program without having served a
    // request.
    const double faultPercent = parser.value(faultsOption).toDouble(&ok);
    if (!ok || faultPercent < 0 || faultPercent > 100) {
        std::fprintf(stderr, "movara-fake-backend: invalid --faults '%s' (0 to 100)\n",
                     qPrintable(parser.value(faultsOption)));
        return 2;
    }
    if (faultPercent > 0) {
        // The weights stay at FaultMix's defaults, 1 drop before, 1 drop after, 2 for 503 and 0
        // for 429. With --faults 20, about 5 percent of the requests are dropped before handling,
        // 5 percent after it, 10 percent get a 503, and none gets a 429.
        fake::FaultMix mix;
        mix.rate = faultPercent / 100.0;
        mix.seed = parser.value(faultSeedOption).toUInt();
        mix.path = parser.value(faultPathOption);
        backend.setRandomFaults(mix);
    }
    if (!parser.isSet(quietOption)) {
        // The signal comes when the answer is decided, before any delay, so the lines follow the
        // order of the decisions, not the order in which clients get their answers.
        QObject::connect(&backend, &fake::FakeBackend::requestAnswered, &app,
                         [](const fake::RecordedRequest& request, const fake::Reply& reply) {
                             // A held answer says when it was decided and how long it waits.
                             const QByteArray held =
                                 reply.delayMs > 0 ? " held " + QByteArray::number(reply.delayMs) + " ms from epoch_ms=" +
                                                         QByteArray::number(QDateTime::currentMSecsSinceEpoch())
                                                   : QByteArray();
                             std::fprintf(stderr, "%s %s %s%s\n", request.method.toUtf8().constData(),
                                          request.path.toUtf8().constData(), outcomeOf(reply).constData(), held.constData());
                             std::fflush(stderr);
                         });
    }
    // The cast loses nothing, since the port was checked against 65535 above. A port already taken
    // by another program ends up here.
    if (!backend.listen(quint16(port))) {
        std::fprintf(stderr, "movara-fake-backend: cannot listen on 127.0.0.1:%u\n", port);
        return 1;
    }
    // The hosted database's realtime endpoint shares the port (development
    // settings MOVARA_SUPABASE_URL and MOVARA_SUPABASE_ANON_KEY).
    std::fprintf(stderr, "movara-fake-backend realtime anon key %s\n", qPrintable(backend.realtime().anonKey()));
    std::fflush(stderr);
    // Printed only once the backend listens, so whoever started the program can wait for this line
    // before connecting. baseUrl carries the real port, which with --port 0 is known only now.
    std::fprintf(stdout, "movara-fake-backend listening on %s\n", qPrintable(backend.baseUrl()));
    // Stdout is fully buffered when it goes to a pipe or a file. Without the flush, a script
    // waiting for the address would see nothing while the server runs.
    std::fflush(stdout);

    // Serves requests until the notifier's lambda calls quit, which makes exec return 0.
    const int rc = QCoreApplication::exec();
    ::close(g_signalPipe[0]);
    ::close(g_signalPipe[1]);
    return rc;
}
