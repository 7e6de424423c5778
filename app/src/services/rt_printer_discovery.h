#pragma once
// Finding the fiscal printers on the desk computer's local network: the /24
// subnet of the machine's own IPv4 address is swept in batches of 32
// addresses (three probes each, so at most 96 requests in flight), every
// host asked whether it is an Epson (ePOS "fpmate" page or "server"
// header), a Custom ("/api/v1/info" JSON) or an RCH ("system.listMethods"
// over XML-RPC) printer. Progress is reported after each batch; the result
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

// The ports the probes ask (80 and 8080 on a real network; a development
// setting may move them for printers served on the loopback).
struct RtProbePorts {
    int epson = 80;
    int custom = 8080;
    int rch = 8080;
};
void setRtProbePorts(const RtProbePorts& ports);
RtProbePorts rtProbePorts();
// The address whose /24 is swept instead of the machine's own (the demo
// sweeps 127.0.0.1); none: the machine's own.
void setRtSweepAddress(const std::optional<QString>& address);

class RtPrinterDiscovery {
public:
    static constexpr int kBatch = 32;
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

// A text that is four dotted numbers 0..255 (a printer's address).
bool isIpv4Address(const QString& text);

bool isEpsonFingerprint(const QString& body, const QString& serverHeader);
bool isCustomFingerprint(const QString& body);
bool isRchFingerprint(const QString& body);

QCoro::Task<std::optional<DiscoveredPrinter>> probeEpson(QNetworkAccessManager* http, QString ip);
QCoro::Task<std::optional<DiscoveredPrinter>> probeCustom(QNetworkAccessManager* http, QString ip);
QCoro::Task<std::optional<DiscoveredPrinter>> probeRch(QNetworkAccessManager* http, QString ip);
// The three probes at once on one client for the address; the first found in the order Epson, Custom, RCH.
QCoro::Task<std::optional<DiscoveredPrinter>> defaultHttpProbe(QString ip);
