#pragma once
// Finding the fiscal printers on the desk computer's local network: the /24
// subnet of the machine's own IPv4 address is swept in batches of 32
// addresses (three probes each, so at most 96 requests in flight), every
// host asked whether it is an Epson (ePOS "fpmate" page or "server"
// header), a Custom ("/api/v1/info" JSON) or an RCH ("system.listMethods"
// over XML-RPC) printer. A batch's probes start a few per turn of the
// event loop, so the UI never waits on a whole batch being set up.
// Progress is reported after each batch; the result
// is in ascending host order. Plain HTTP with short time-outs; no probe ever
// throws for network trouble.
//
//   RtPrinterDiscovery discovery(defaultHttpProbe);
//   const QList<DiscoveredPrinter> found = co_await discovery.scan([](int done, int total) { … });

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <stdexcept>

#include <qcoro/qcorotask.h>

class QNetworkAccessManager;

struct DiscoveredPrinter {
    QString ip;
    QString model;  // "epson_fp90", "custom_q3x", "rch_printf"
    QString label;
    bool operator==(const DiscoveredPrinter& o) const { return ip == o.ip && model == o.model; }
    QString toString() const { return QStringLiteral("DiscoveredPrinter(") + model + QStringLiteral(" @ ") + ip + QLatin1Char(')'); }
};

class RtDiscoveryException : public std::runtime_error {
public:
    RtDiscoveryException();
    QString message;
};

using PrinterProbe = std::function<QCoro::Task<std::optional<DiscoveredPrinter>>(QString ip)>;
using LocalAddressSource = std::function<QCoro::Task<std::optional<QString>>()>;

// The ports the probes ask. 0 (the default) is the port the printing
// drivers use for that model: 80 and 8080 on a real network, unless the
// development setting MOVARA_FISCAL_PRINTER_PORTS moved it.
struct RtProbePorts {
    int epson = 0;
    int custom = 0;
    int rch = 0;
};
void setRtProbePorts(const RtProbePorts& ports);
// The ports in use, each resolved.
RtProbePorts rtProbePorts();
// The address whose /24 is swept instead of the machine's own; none: the
// development setting MOVARA_FISCAL_SWEEP_ADDRESS when it is a dotted IPv4
// address (the demo sweeps 127.0.0.1), else the machine's own.
void setRtSweepAddress(const std::optional<QString>& address);

class RtPrinterDiscovery {
public:
    static constexpr int kBatch = 32;
    // Probes started in one turn of the event loop.
    static constexpr int kStartsPerTurn = 2;
    explicit RtPrinterDiscovery(PrinterProbe probe, LocalAddressSource localAddress = {});
    // Raises RtDiscoveryException when there is no local address.
    QCoro::Task<QList<DiscoveredPrinter>> scan(std::function<void(int done, int total)> onProgress);

    PrinterProbe probe;

private:
    LocalAddressSource m_localAddress;
};

// The first IPv4 address of the machine that is neither loopback nor link-local.
QCoro::Task<std::optional<QString>> detectLocalIpv4();
// The sweep address when one is set, else detectLocalIpv4.
QCoro::Task<std::optional<QString>> sweepAddress();
// "a.b.c.1" … "a.b.c.254"; empty unless the address has four parts.
QStringList generateIpsForSubnet(const QString& address);

// A printer's address as the drivers accept it (rt_printer::isDottedIpv4: no leading zeros).
bool isIpv4Address(const QString& text);

bool isEpsonFingerprint(const QString& body, const QString& serverHeader);
bool isCustomFingerprint(const QString& body);
bool isRchFingerprint(const QString& body);

QCoro::Task<std::optional<DiscoveredPrinter>> probeEpson(QNetworkAccessManager* http, QString ip);
QCoro::Task<std::optional<DiscoveredPrinter>> probeCustom(QNetworkAccessManager* http, QString ip);
QCoro::Task<std::optional<DiscoveredPrinter>> probeRch(QNetworkAccessManager* http, QString ip);
// The three probes at once on one client for the address; the first found in the order Epson, Custom, RCH.
QCoro::Task<std::optional<DiscoveredPrinter>> defaultHttpProbe(QString ip);
