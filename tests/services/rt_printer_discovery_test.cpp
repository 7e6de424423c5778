// Finding the fiscal printers on the local network: the subnet's addresses,
// the three fingerprints, the sweep with an injected probe (own address
// skipped, eight progress reports, ascending order, failing probes count as
// nothing, no local address) and the real HTTP probes against small printer
// answerers on loopback addresses of one /24 (an Epson by its "server"
// header, one by a 404 page naming "fpmate", a Custom info reply, an RCH
// XML-RPC answer; a Custom reply with status 500 and a JSON list do not count);
// and the demo's fake fiscal printers on 127.0.0.40–42 found through the
// development settings, as the demo program sweeps them.

#include "services/rt_printer_discovery.h"

#include "services/rt_printer_drivers.h"
#include "support/fake_fiscal_printers.h"
#include "support/test_util.h"

#include <QHash>
#include <QNetworkAccessManager>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace rt_printer_discovery_test {

TEST(RtPrinterDiscovery, SubnetAndFingerprints) {
    const QStringList ips = generateIpsForSubnet("192.168.1.23");
    ASSERT_EQ(ips.size(), 254);
    EXPECT_EQ(ips.first(), "192.168.1.1");
    EXPECT_EQ(ips.last(), "192.168.1.254");
    EXPECT_TRUE(generateIpsForSubnet("192.168.1").isEmpty());
    EXPECT_TRUE(generateIpsForSubnet("fe80::1").isEmpty());

    struct Case {
        const char* what;
        bool (*test)(const QString&);
        const char* body;
        bool match;
    };
    const QList<Case> cases{
        {"custom vendor", isCustomFingerprint, R"(  {"vendor":"CUSTOM SpA","model":"K3"})", true},
        {"custom model", isCustomFingerprint, R"({"vendor":"x","model":"Q3X-W"})", true},
        {"a list", isCustomFingerprint, R"([{"vendor":"custom"}])", false},
        {"broken json", isCustomFingerprint, R"({"vendor":"custom")", false},
        {"other vendor", isCustomFingerprint, R"({"vendor":"Epson"})", false},
        {"rch response", isRchFingerprint, "<?xml?><MethodResponse></MethodResponse>", true},
        {"rch words", isRchFingerprint, "RCH printer xml", true},
        {"rch neither", isRchFingerprint, "<html>router</html>", false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.test(QString::fromUtf8(c.body)), c.match) << c.what;
    EXPECT_TRUE(isIpv4Address("192.168.1.50"));
    EXPECT_FALSE(isIpv4Address("***"));
    EXPECT_FALSE(isIpv4Address("256.1.1.1"));
    EXPECT_FALSE(isIpv4Address(""));
    // What the settings accept is exactly what the driver reaches.
    for (const char* text : {"192.168.1.40", "10.0.0.255", "0.0.0.0", "192.168.1.040", "192.168.01.40", "00.1.2.3", "1.2.3.4 ",
                             "1.2.3", "1.2.3.256", "+1.2.3.4", "１.2.3.4"}) {
        const QString ip = QString::fromUtf8(text);
        EXPECT_EQ(isIpv4Address(ip), rt_printer::isDottedIpv4(ip)) << text;
    }
    EXPECT_FALSE(isIpv4Address("192.168.1.040")) << "a leading zero reads as octal elsewhere: refused";
    EXPECT_TRUE(isEpsonFingerprint("", "EPSON_ePOS"));
    EXPECT_TRUE(isEpsonFingerprint("<p>FPMATE service</p>", ""));
    EXPECT_TRUE(isEpsonFingerprint("ePOS-Print ready", "nginx"));
    EXPECT_FALSE(isEpsonFingerprint("<html>router</html>", "lighttpd"));
    const DiscoveredPrinter a{"10.0.0.5", "rch_printf", "RCH PRINT!F"};
    EXPECT_EQ(a, (DiscoveredPrinter{"10.0.0.5", "rch_printf", "other label"}));
    EXPECT_EQ(a.toString(), "DiscoveredPrinter(rch_printf @ 10.0.0.5)");
}

QCoro::Task<QList<DiscoveredPrinter>> runScan(RtPrinterDiscovery& d, QList<QPair<int, int>>* progress) {
    co_return co_await d.scan([progress](int done, int total) { progress->append({done, total}); });
}

TEST(RtPrinterDiscovery, SweepsInBatchesSkipsItselfAndKeepsHostOrder) {
    auto probed = std::make_shared<QStringList>();
    PrinterProbe probe = [probed](QString ip) -> QCoro::Task<std::optional<DiscoveredPrinter>> {
        probed->append(ip);
        if (ip == QLatin1String("192.168.1.40")) co_return DiscoveredPrinter{ip, "epson_fp90", "Epson"};
        if (ip == QLatin1String("192.168.1.12")) co_return DiscoveredPrinter{ip, "custom_q3x", "Custom"};
        if (ip == QLatin1String("192.168.1.99")) throw std::runtime_error("probe broke");
        co_return std::nullopt;
    };
    RtPrinterDiscovery discovery(probe, []() -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("192.168.1.23"); });
    QList<QPair<int, int>> progress;
    std::optional<QList<DiscoveredPrinter>> found;
    // The coroutine reads its captures through the closure, which must outlive it.
    const auto taskBody = [&]() -> QCoro::Task<void> { found = co_await runScan(discovery, &progress); };
    auto task = taskBody();
    // Probes start a few per turn of the event loop, never a whole batch at once.
    EXPECT_EQ(probed->size(), RtPrinterDiscovery::kStartsPerTurn);
    ASSERT_TRUE(testsupport::waitUntil([&] { return found.has_value(); }));
    ASSERT_EQ(found->size(), 2);
    EXPECT_EQ(found->at(0).ip, "192.168.1.12") << "ascending host order";
    EXPECT_EQ(found->at(1).ip, "192.168.1.40");
    EXPECT_EQ(probed->size(), 253);
    EXPECT_FALSE(probed->contains("192.168.1.23")) << "the computer itself is not probed";
    ASSERT_EQ(progress.size(), 8);
    EXPECT_EQ(progress.first(), qMakePair(32, 254));
    EXPECT_EQ(progress.at(6), qMakePair(224, 254));
    EXPECT_EQ(progress.last(), qMakePair(254, 254));

    RtPrinterDiscovery offline(probe, []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; });
    std::optional<QString> error;
    auto failing = [&]() -> QCoro::Task<void> {
        try {
            co_await offline.scan({});
        } catch (const RtDiscoveryException& e) {
            error = e.message;
        }
    }();
    ASSERT_TRUE(testsupport::waitUntil([&] { return error.has_value(); }));
    EXPECT_EQ(*error, "Nessuna rete locale rilevata. Collega il PC alla rete della palestra e riprova.");
}

// A small HTTP answerer on one loopback address: a fixed reply per path.
class PrinterAnswerer : public QObject {
public:
    struct Answer {
        int status = 200;
        QByteArray server;
        QByteArray body;
    };
    PrinterAnswerer(const QString& ip, quint16 port, QHash<QByteArray, Answer> answers) : m_answers(std::move(answers)) {
        m_ok = m_server.listen(QHostAddress(ip), port);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, this, [this, s] { answer(s); });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    bool ok() const { return m_ok; }
    quint16 port() const { return m_server.serverPort(); }
    QList<QByteArray> seen;

private:
    void answer(QTcpSocket* s) {
        QByteArray& in = m_buffers[s];
        in += s->readAll();
        const qsizetype end = in.indexOf("\r\n\r\n");
        if (end < 0) return;
        qsizetype length = 0;
        for (const QByteArray& line : in.left(end).split('\n'))
            if (line.toLower().startsWith("content-length:")) length = line.mid(15).trimmed().toLongLong();
        if (in.size() < end + 4 + length) return;
        const QList<QByteArray> first = in.left(in.indexOf("\r\n")).split(' ');
        const QByteArray path = first.value(1);
        seen << first.value(0) + ' ' + path + ' ' + in.mid(end + 4, length);
        const Answer a = m_answers.value(path, Answer{404, {}, "not found"});
        QByteArray out = "HTTP/1.1 " + QByteArray::number(a.status) + " X\r\nContent-Length: " + QByteArray::number(a.body.size()) +
                         "\r\nConnection: close\r\n";
        if (!a.server.isEmpty()) out += "Server: " + a.server + "\r\n";
        s->write(out + "\r\n" + a.body);
        s->disconnectFromHost();
        m_buffers.remove(s);
    }
    QTcpServer m_server;
    QHash<QByteArray, Answer> m_answers;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    bool m_ok = false;
};

// A free port on the loopback.
quint16 freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

TEST(RtPrinterDiscovery, RealProbesFindThePrintersOfALoopbackSubnet) {
    const quint16 epsonPort = freePort();
    const quint16 httpPort = freePort();
    ASSERT_NE(epsonPort, httpPort);
    using A = PrinterAnswerer::Answer;
    PrinterAnswerer epson("127.0.0.40", epsonPort, {{"/cgi-bin/fpmate.cgi", A{200, "EPSON_ePOS/2.1", "<ok/>"}}});
    PrinterAnswerer epsonPage("127.0.0.41", epsonPort, {{"/cgi-bin/fpmate.cgi", A{404, "lighttpd", "<p>fpmate non abilitato</p>"}}});
    PrinterAnswerer custom("127.0.0.12", httpPort, {{"/api/v1/info", A{200, {}, R"({"vendor":"CUSTOM SpA","model":"Q3X"})"}}});
    PrinterAnswerer broken("127.0.0.13", httpPort, {{"/api/v1/info", A{500, {}, R"({"vendor":"CUSTOM SpA"})"}}});
    PrinterAnswerer list("127.0.0.14", httpPort, {{"/api/v1/info", A{200, {}, R"([{"vendor":"custom"}])"}}});
    PrinterAnswerer rch("127.0.0.77", httpPort, {{"/RPC2", A{200, {}, "<?xml version=\"1.0\"?><methodResponse><params/></methodResponse>"}}});
    for (PrinterAnswerer* a : {&epson, &epsonPage, &custom, &broken, &list, &rch}) ASSERT_TRUE(a->ok());
    setRtProbePorts({.epson = epsonPort, .custom = httpPort, .rch = httpPort});
    setRtSweepAddress(QStringLiteral("127.0.0.1"));
    RtPrinterDiscovery discovery(defaultHttpProbe);
    QList<QPair<int, int>> progress;
    std::optional<QList<DiscoveredPrinter>> found;
    // The coroutine reads its captures through the closure, which must outlive it.
    const auto taskBody = [&]() -> QCoro::Task<void> { found = co_await runScan(discovery, &progress); };
    auto task = taskBody();
    bool done = testsupport::waitUntil([&] { return found.has_value(); });
    // A second sweep finds the same printers.
    std::optional<QList<DiscoveredPrinter>> again;
    QList<QPair<int, int>> progressAgain;
    if (done) {
        // The coroutine reads its captures through the closure, which must outlive it.
        const auto secondBody = [&]() -> QCoro::Task<void> { again = co_await runScan(discovery, &progressAgain); };
        auto second = secondBody();
        done = testsupport::waitUntil([&] { return again.has_value(); });
    }
    setRtProbePorts({});
    setRtSweepAddress(std::nullopt);
    ASSERT_TRUE(done);
    QStringList got;
    for (const DiscoveredPrinter& p : *found) got << p.model + QLatin1Char('@') + p.ip;
    EXPECT_EQ(got, (QStringList{"custom_q3x@127.0.0.12", "epson_fp90@127.0.0.40", "epson_fp90@127.0.0.41", "rch_printf@127.0.0.77"}));
    EXPECT_EQ(progress.size(), 8);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->size(), found->size()) << "the second sweep";
    // The RCH probe asks the introspection call exactly.
    bool asked = false;
    for (const QByteArray& r : rch.seen)
        asked = asked || r == "POST /RPC2 <?xml version=\"1.0\"?><methodCall><methodName>system.listMethods</methodName><params/></methodCall>";
    EXPECT_TRUE(asked);
}

// The demo backend's three printers, each on its own loopback address: each
// on a port of its own (as the demo places them), and all on one port number
// (as printers on a shop's network all answer on port 80; two ports given
// by the system can also come out equal), where every probe reaches every
// printer and each answers only its own.
TEST(RtPrinterDiscovery, TheDemosFakePrintersAreFoundThroughTheDevelopmentSettings) {
    for (const bool onePort : {false, true}) {
        SCOPED_TRACE(onePort ? "all on one port" : "each on its own port");
        const std::pair<fake::FiscalPrinterKind, const char*> placed[] = {
            {fake::FiscalPrinterKind::epson, "127.0.0.40"}, {fake::FiscalPrinterKind::custom, "127.0.0.41"}, {fake::FiscalPrinterKind::rch, "127.0.0.42"}};
        std::vector<std::unique_ptr<fake::FakeFiscalPrinter>> printers;
        for (const auto& [kind, address] : placed) {
            printers.push_back(std::make_unique<fake::FakeFiscalPrinter>(kind));
            const quint16 port = onePort && printers.size() > 1 ? printers.front()->port() : 0;
            ASSERT_TRUE(printers.back()->listen(QHostAddress(QLatin1String(address)), port)) << address;
            // What MOVARA_FISCAL_PRINTER_PORTS does for the drivers; the probes follow it.
            rt_printer::setPort(printers.back()->model(), printers.back()->port());
        }
        qputenv("MOVARA_FISCAL_SWEEP_ADDRESS", "127.0.0.1");
        EXPECT_EQ(rtProbePorts().rch, int(printers[2]->port()));
        RtPrinterDiscovery discovery(defaultHttpProbe);
        QList<QPair<int, int>> progress;
        std::optional<QList<DiscoveredPrinter>> found;
        // The coroutine reads its captures through the closure, which must outlive it.
        const auto taskBody = [&]() -> QCoro::Task<void> { found = co_await runScan(discovery, &progress); };
        auto task = taskBody();
        const bool done = testsupport::waitUntil([&] { return found.has_value(); });
        qunsetenv("MOVARA_FISCAL_SWEEP_ADDRESS");
        for (const auto& p : printers) rt_printer::setPort(p->model(), 0);
        ASSERT_TRUE(done);
        QStringList got;
        for (const DiscoveredPrinter& p : *found) got << p.model + QLatin1Char('@') + p.ip;
        EXPECT_EQ(got, (QStringList{"epson_fp90@127.0.0.40", "custom_q3x@127.0.0.41", "rch_printf@127.0.0.42"}));
        EXPECT_EQ(progress.size(), 8);
        // Each printer was asked what it is in its own protocol, and printed nothing.
        const char* ownPath[] = {"/cgi-bin/fpmate.cgi", "/api/v1/info", "/RPC2"};
        for (std::size_t i = 0; i < printers.size(); ++i) {
            const auto& p = printers[i];
            QStringList paths;
            for (const auto& r : p->requests()) paths << QString::fromLatin1(r.path);
            EXPECT_TRUE(paths.contains(QLatin1String(ownPath[i]))) << p->model().toStdString() << ": " << paths.join(',').toStdString();
            EXPECT_EQ(p->receiptsPrinted(), 0) << p->model().toStdString();
        }
    }
}

}  // namespace rt_printer_discovery_test
