/*
 * Sweeps the local /24 network for fiscal printers by sending each host three small HTTP requests
 * and matching the replies against known marks. scan obtains the base address, expands it to 254
 * hosts and runs the injected probe over them batch by batch; defaultHttpProbe is such a probe and
 * combines the three model-specific ones. Those share probeRequest, which reduces a reply to
 * status, server header and text, and the fingerprint functions, which judge it. The port and
 * address overrides are process-wide values read at the time of use, so they have to be set before
 * a scan starts.
 */
#include "services/rt_printer_discovery.h"

#include "core/log.h"
#include "services/rt_printer_drivers.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkInterface>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>
#include <coroutine>
#include <memory>

#include <qcoro/qcoronetworkreply.h>

namespace {

RtProbePorts& probePorts() {
    static RtProbePorts ports;
    return ports;
}

std::optional<QString>& sweepOverride() {
    static std::optional<QString> address;
    return address;
}

constexpr int kStepMs = 600;

// Resumes the awaiting task from the event loop, after what is already queued.
struct NextEventLoopTurn {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> resume) const {
        // The queued call is delivered by the application's event loop, so the coroutine goes on
        // in the application object's thread, and only while that loop runs.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [resume] { resume.resume(); }, Qt::QueuedConnection);
    }
    void await_resume() const noexcept {}
};

const char kRchBody[] = "<?xml version=\"1.0\"?><methodCall><methodName>system.listMethods</methodName><params/></methodCall>";

struct ProbeReply {
    int status = 0;
    QString server;
    QString body;
};

// One request; none when it could not be made or answered in time.
QCoro::Task<std::optional<ProbeReply>> probeRequest(QNetworkAccessManager* http, QUrl url, bool post) {
    if (!http) co_return std::nullopt;
    QNetworkRequest request(url);
    request.setTransferTimeout(kStepMs);
    // Redirects are not followed: a 3xx answer comes back as it is, so the host that was asked is
    // judged and not the one it points to.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = nullptr;
    if (post) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/xml"));
        reply = http->post(request, QByteArray(kRchBody));
    } else {
        reply = http->get(request);
    }
    // Released through deleteLater because the coroutine may be resumed from the reply's own
    // finished signal, where deleting the reply directly is not allowed.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> held(reply, [](QNetworkReply* r) { r->deleteLater(); });
    co_await qCoro(reply).waitForFinished();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // An HTTP error such as 404 does carry a status and goes on as a normal reply; judging it is
    // left to the callers.
    if (!status.isValid()) co_return std::nullopt;  // no HTTP answer (refused, timed out)
    ProbeReply out;
    out.status = status.toInt();
    out.server = QString::fromUtf8(reply->rawHeader("server"));
    const QByteArray bytes = reply->readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    // A body that is not valid UTF-8 becomes empty, while status and server header are kept, so a
    // host can still be recognised by its header.
    out.body = utf8.hasError() ? QString() : text;
    co_return out;
}

QString probeUrl(const QString& ip, int port, const char* path) { return QStringLiteral("http://%1:%2%3").arg(ip).arg(port).arg(QLatin1String(path)); }

}  // namespace

RtDiscoveryException::RtDiscoveryException()
    : std::runtime_error("Nessuna rete locale rilevata. Collega il PC alla rete della palestra e riprova."),
      message(QStringLiteral("Nessuna rete locale rilevata. Collega il PC alla rete della palestra e riprova.")) {}

void setRtProbePorts(const RtProbePorts& ports) { probePorts() = ports; }
RtProbePorts rtProbePorts() {
    // A port left at 0 is the one the printing drivers use for that model.
    const RtProbePorts set = probePorts();
    // Resolved anew on each call, so a port moved by rt_printer::setPort reaches the next probe as
    // well.
    return {.epson = set.epson > 0 ? set.epson : int(rt_printer::portFor(QStringLiteral("epson_fp90"))),
            .custom = set.custom > 0 ? set.custom : int(rt_printer::portFor(QStringLiteral("custom_q3x"))),
            .rch = set.rch > 0 ? set.rch : int(rt_printer::portFor(QStringLiteral("rch_printf")))};
}
void setRtSweepAddress(const std::optional<QString>& address) { sweepOverride() = address; }

QCoro::Task<std::optional<QString>> detectLocalIpv4() {
    try {
        // The first fitting address in the order Qt lists the interfaces wins; with two network
        // adapters only the subnet of the first one listed is swept.
        for (const QNetworkInterface& nic : QNetworkInterface::allInterfaces()) {
            if (nic.flags().testFlag(QNetworkInterface::IsLoopBack)) continue;
            for (const QNetworkAddressEntry& entry : nic.addressEntries()) {
                const QHostAddress a = entry.ip();
                if (a.protocol() != QAbstractSocket::IPv4Protocol) continue;
                const QString text = a.toString();
                if (text.startsWith(QLatin1String("127.")) || text.startsWith(QLatin1String("169.254."))) continue;
                co_return text;
            }
        }
    } catch (...) {
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> sweepAddress() {
    // A copy: a co_return of the stored value itself would move it away.
    const std::optional<QString> fixed = sweepOverride();
    // Returned without a check of its form: a text that has not four parts makes
    // generateIpsForSubnet return nothing, and scan then ends with an empty result.
    if (fixed) co_return fixed;
    // The development setting (the demo's printers answer on the loopback);
    // anything but a dotted IPv4 address is ignored.
    const QString setting = qEnvironmentVariable("MOVARA_FISCAL_SWEEP_ADDRESS").trimmed();
    if (isIpv4Address(setting)) co_return setting;
    co_return co_await detectLocalIpv4();
}

QStringList generateIpsForSubnet(const QString& address) {
    const QStringList parts = address.split(QLatin1Char('.'));
    if (parts.size() != 4) return {};
    // Only the first three parts matter: a.b.c.57 gives a.b.c.1 to a.b.c.254, with .57 itself
    // among them. Hosts 0 and 255 are left out as the network and broadcast addresses of a /24.
    const QString prefix = parts.mid(0, 3).join(QLatin1Char('.')) + QLatin1Char('.');
    QStringList out;
    out.reserve(254);
    for (int host = 1; host <= 254; ++host) out << prefix + QString::number(host);
    return out;
}

// The drivers' own check: an address saved here is one the print reaches.
bool isIpv4Address(const QString& text) { return rt_printer::isDottedIpv4(text); }

bool isEpsonFingerprint(const QString& body, const QString& serverHeader) {
    const QString server = serverHeader.toLower();
    if (server.contains(QLatin1String("epson")) || server.contains(QLatin1String("epos"))) return true;
    const QString b = body.toLower();
    return b.contains(QLatin1String("epson")) || b.contains(QLatin1String("epos-print")) || b.contains(QLatin1String("fpmate"));
}

bool isCustomFingerprint(const QString& body) {
    QString trimmed = body;
    while (!trimmed.isEmpty() && trimmed.at(0).isSpace()) trimmed.remove(0, 1);
    // A cheap test that spares the JSON parser the HTML pages most other web servers send.
    if (!trimmed.startsWith(QLatin1Char('{'))) return false;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(trimmed.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return false;
    const QJsonObject o = doc.object();
    const auto text = [&o](const char* key) {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isString()) return v.toString().toLower();
        // Numbers and booleans are compared as text too; a missing, null or nested value becomes
        // an empty text, which matches nothing.
        if (v.isDouble()) return QString::number(v.toDouble()).toLower();
        if (v.isBool()) return QString(v.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
        return QString();
    };
    return text("vendor").contains(QLatin1String("custom")) || text("model").contains(QLatin1String("q3x"));
}

bool isRchFingerprint(const QString& body) {
    const QString b = body.toLower();
    // A method response alone is enough, even one reporting a fault. The letters "rch" also occur
    // in words such as "search", so they count only together with "xml".
    return b.contains(QLatin1String("methodresponse")) || (b.contains(QLatin1String("rch")) && b.contains(QLatin1String("xml")));
}

QCoro::Task<std::optional<DiscoveredPrinter>> probeEpson(QNetworkAccessManager* http, QString ip) {
    try {
        const std::optional<ProbeReply> r = co_await probeRequest(http, QUrl(probeUrl(ip, rtProbePorts().epson, "/cgi-bin/fpmate.cgi")), false);
        // The status is not looked at here, unlike in the other two probes: an error page still
        // identifies the printer when its header or text carries a mark.
        if (r && isEpsonFingerprint(r->body, r->server))
            co_return DiscoveredPrinter{ip, QStringLiteral("epson_fp90"), QStringLiteral("Epson FP-90III / FP-81 (ePOS-Print)")};
    } catch (...) {
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<DiscoveredPrinter>> probeCustom(QNetworkAccessManager* http, QString ip) {
    try {
        const std::optional<ProbeReply> r = co_await probeRequest(http, QUrl(probeUrl(ip, rtProbePorts().custom, "/api/v1/info")), false);
        if (r && r->status == 200 && isCustomFingerprint(r->body))
            co_return DiscoveredPrinter{ip, QStringLiteral("custom_q3x"), QStringLiteral("Custom Q3X / Q3X-W")};
    } catch (...) {
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<DiscoveredPrinter>> probeRch(QNetworkAccessManager* http, QString ip) {
    try {
        const std::optional<ProbeReply> r = co_await probeRequest(http, QUrl(probeUrl(ip, rtProbePorts().rch, "/RPC2")), true);
        if (r && r->status == 200 && isRchFingerprint(r->body))
            co_return DiscoveredPrinter{ip, QStringLiteral("rch_printf"), QStringLiteral("RCH PRINT!F")};
    } catch (...) {
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<DiscoveredPrinter>> defaultHttpProbe(QString ip) {
    auto* http = new QNetworkAccessManager();
    http->setTransferTimeout(kStepMs);
    // QCoro tasks start running when they are created, so these three lines put all three requests
    // under way at once. Awaiting them one after another below therefore costs about as long as
    // the slowest, not the sum.
    QCoro::Task<std::optional<DiscoveredPrinter>> epson = probeEpson(http, ip);
    QCoro::Task<std::optional<DiscoveredPrinter>> custom = probeCustom(http, ip);
    QCoro::Task<std::optional<DiscoveredPrinter>> rch = probeRch(http, ip);
    std::optional<DiscoveredPrinter> found[3];
    try {
        found[0] = co_await std::move(epson);
    } catch (...) {
    }
    try {
        found[1] = co_await std::move(custom);
    } catch (...) {
    }
    try {
        found[2] = co_await std::move(rch);
    } catch (...) {
    }
    // The probes hold the bare client pointer, so it may go only after all three have been
    // awaited; the separate try blocks make sure that one failure does not skip the others.
    http->deleteLater();
    for (const std::optional<DiscoveredPrinter>& f : found)
        if (f) co_return f;
    co_return std::nullopt;
}

RtPrinterDiscovery::RtPrinterDiscovery(PrinterProbe p, LocalAddressSource localAddress)
    : probe(std::move(p)), m_localAddress(localAddress ? std::move(localAddress) : LocalAddressSource(sweepAddress)) {}

QCoro::Task<QList<DiscoveredPrinter>> RtPrinterDiscovery::scan(std::function<void(int, int)> onProgress) {
    // probe is a public member and may be replaced while the scan waits; the copy gives every host
    // of this scan the same probe.
    PrinterProbe probeCopy = probe;
    QCoro::Task<std::optional<QString>> asked = m_localAddress();
    const std::optional<QString> own = co_await std::move(asked);
    if (!own) throw RtDiscoveryException();
    const QStringList ips = generateIpsForSubnet(*own);
    QList<DiscoveredPrinter> result;
    const int total = int(ips.size());
    // 254 hosts make seven batches of 32 and a last one of 30, so progress reads 32, 64, up to 224
    // and then 254.
    for (int start = 0; start < total; start += kBatch) {
        const int end = std::min(total, start + kBatch);
        // The probes of the batch start in list order, a few per turn of the
        // event loop: starting a probe sets up its client and three
        // requests, and a whole batch at once would hold the UI thread for
        // several frames.
        std::vector<QCoro::Task<std::optional<DiscoveredPrinter>>> running;
        running.reserve(size_t(end - start));
        for (int i = start; i < end; ++i) {
            if (i > start && (i - start) % kStartsPerTurn == 0) co_await NextEventLoopTurn{};
            const QString ip = ips.at(i);
            if (ip == *own) {
                // The machine's own address gets a task that is already finished, so nothing is
                // sent to it.
                running.push_back([]() -> QCoro::Task<std::optional<DiscoveredPrinter>> { co_return std::nullopt; }());
                continue;
            }
            // The lambda captures nothing and takes probe and address as parameters: parameters
            // are copied into the coroutine frame, whereas captures would live in the closure, a
            // temporary gone at the end of this statement while the task still runs.
            running.push_back([](PrinterProbe p, QString address) -> QCoro::Task<std::optional<DiscoveredPrinter>> {
                try {
                    co_return co_await p(address);
                } catch (...) {
                }
                co_return std::nullopt;
            }(probeCopy, ip));
        }
        // Awaited in start order, not in order of arrival, which is what keeps the result in
        // ascending host order.
        for (auto& task : running) {
            const std::optional<DiscoveredPrinter> found = co_await std::move(task);
            if (found) result.append(*found);
        }
        if (onProgress) onProgress(end, total);
    }
    co_return result;
}
