/*
 * Stands in for three kinds of fiscal printer behind one small HTTP server, so a desk's printing
 * code can be run against real sockets. A request is collected per socket until its body is
 * complete, recorded, then matched first against discovery and last-receipt questions and only
 * then read as a print job in the dialect of the printer's kind. A readable job takes the next
 * fault, which decides whether a receipt goes on the roll and what the client hears. Counters,
 * roll, recorded requests and held sockets belong to one printer object, and listen() has to
 * succeed before anything can arrive.
 */
#include "support/fake_fiscal_printers.h"

#include "core/log.h"
#include "support/fake_wire.h"
#include "support/test_util.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QXmlStreamReader>

#include <cmath>
#include <utility>

namespace fake {

QString fiscalPrinterModel(FiscalPrinterKind kind) {
    switch (kind) {
    case FiscalPrinterKind::epson: return QStringLiteral("epson_fp90");
    case FiscalPrinterKind::custom: return QStringLiteral("custom_q3x");
    case FiscalPrinterKind::rch: return QStringLiteral("rch_printf");
    }
    // Reached only by a value outside the enum. Without a default label a compiler can warn when a
    // new kind has no model name here.
    return {};
}

// Pads both counters to four digits: zRep 12 and receipt 7 give "0012-0007". A wider number is
// kept whole, so 12345 stays "12345".
QString PrintedReceipt::number() const {
    return QStringLiteral("%1-%2").arg(zRep, 4, 10, QLatin1Char('0')).arg(receipt, 4, 10, QLatin1Char('0'));
}

// Lowers only the name asked for, because onReadable() stores header names already in lower case.
// With a repeated header the first one wins, and nullopt tells a missing header from an empty one.
std::optional<QByteArray> PrinterRequest::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers)
        if (key == name.toLower()) return value;
    return std::nullopt;
}

namespace fiscal_replies {

// Each arg() call fills the lowest marker still open, so the order of the chain has to follow the
// numbering: receipt, then date and time together, then zRep. The date has no leading zeros, so 5
// March 2024 reads "5/3/2024", and the counters go out unpadded, unlike in
// PrintedReceipt::number().
QByteArray epsonSuccess(int zRep, int receipt) {
    const QDateTime now = QDateTime::currentDateTime();
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><soapenv:Envelope "
                          "xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\"><soapenv:Body>"
                          "<response success=\"true\" code=\"\" status=\"2\"><addInfo>"
                          "<elementList>lastCommand,printerStatus,fiscalReceiptNumber,fiscalReceiptDate,fiscalReceiptTime,zRepNumber</elementList>"
                          "<lastCommand>74</lastCommand><printerStatus>20110</printerStatus>"
                          "<fiscalReceiptNumber>%1</fiscalReceiptNumber><fiscalReceiptDate>%2</fiscalReceiptDate>"
                          "<fiscalReceiptTime>%3</fiscalReceiptTime><zRepNumber>%4</zRepNumber>"
                          "</addInfo></response></soapenv:Body></soapenv:Envelope>")
        .arg(receipt)
        .arg(now.toString(QStringLiteral("d/M/yyyy")), now.toString(QStringLiteral("HH:mm")))
        .arg(zRep)
        .toUtf8();
}

QByteArray epsonFailure(const QString& code, const QString& status) {
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><soapenv:Envelope "
                          "xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\"><soapenv:Body>"
                          "<response success=\"false\" code=\"%1\" status=\"%2\"/></soapenv:Body></soapenv:Envelope>")
        .arg(code, status)
        .toUtf8();
}

QByteArray customSuccess(int zRep, int receipt) {
    return QJsonDocument(QJsonObject{{"ok", true}, {"result", QJsonObject{{"receiptNumber", receipt}, {"zCounter", zRep}}}})
        .toJson(QJsonDocument::Compact);
}

QByteArray customFailure(const QString& error, const QString& code) {
    return QJsonDocument(QJsonObject{{"ok", false}, {"error", error}, {"code", code}}).toJson(QJsonDocument::Compact);
}

QByteArray rchSuccess(int zRep, int receipt) {
    return QStringLiteral("<?xml version=\"1.0\"?><methodResponse><params><param><value><struct>"
                          "<member><name>receiptNumber</name><value><int>%1</int></value></member>"
                          "<member><name>zCounter</name><value><int>%2</int></value></member>"
                          "</struct></value></param></params></methodResponse>")
        .arg(receipt)
        .arg(zRep)
        .toUtf8();
}

// An empty text leaves the "faultString" member out altogether instead of sending it empty, so a
// client can be tested against a fault that carries nothing but a code.
QByteArray rchFault(int code, const QString& text) {
    QString xml = QStringLiteral("<?xml version=\"1.0\"?><methodResponse><fault><value><struct>"
                                 "<member><name>faultCode</name><value><int>%1</int></value></member>")
                      .arg(code);
    if (!text.isEmpty())
        xml += QStringLiteral("<member><name>faultString</name><value><string>%1</string></value></member>").arg(text);
    xml += QStringLiteral("</struct></value></fault></methodResponse>");
    return xml.toUtf8();
}

// Says the print succeeded but names no receipt, so the client has to cope without a number. The
// two other NoCounters replies do the same in their own dialects.
QByteArray epsonSuccessNoCounters() {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\">"
           "<soapenv:Body><response success=\"true\" code=\"\" status=\"2\"/></soapenv:Body></soapenv:Envelope>";
}

QByteArray customSuccessNoCounters() { return R"({"ok":true})"; }

QByteArray rchSuccessNoCounters() {
    return "<?xml version=\"1.0\"?><methodResponse><params><param><value><boolean>1</boolean></value></param></params></methodResponse>";
}

// A refusal without a reason: the code is empty and the status "0", unlike the paper and cover
// faults, which do carry a code.
QByteArray epsonFalse() { return epsonFailure(QString(), QStringLiteral("0")); }

QByteArray customFalse() { return R"({"ok":false})"; }

// An ordinary response holding a false value, not a fault element, so a client that looks only for
// faults would take it for a success.
QByteArray rchFalse() {
    return "<?xml version=\"1.0\"?><methodResponse><params><param><value><boolean>0</boolean></value></param></params></methodResponse>";
}

// Answers the discovery call. Of the printing and status methods listed, answer() carries out only
// "printReceipt"; a call to "printerStatus" or "zReport" gets a 400.
QByteArray rchMethodList() {
    QString xml = QStringLiteral("<?xml version=\"1.0\"?><methodResponse><params><param><value><array><data>");
    for (const char* name : {"system.listMethods", "printReceipt", "printerStatus", "zReport"})
        xml += QStringLiteral("<value><string>%1</string></value>").arg(QLatin1String(name));
    xml += QStringLiteral("</data></array></value></param></params></methodResponse>");
    return xml.toUtf8();
}

}  // namespace fiscal_replies

namespace {

// What a reader got out of a request body. The line may be half filled while readable is false, so
// it counts only once readable is true; its zRep and receipt numbers are left for answer() to set.
struct FiscalJob {
    bool readable = false;
    PrintedReceipt line;
};

// Turns a decimal text into cents, with a point as separator whatever the locale: "45.5" gives
// 4550, while "12,50" or an empty text gives nullopt.
std::optional<qint64> fiscalCentsOfDecimal(const QString& text) {
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    // Rounding is needed because many decimals have no exact double: 0.29 * 100 comes out just
    // under 29, and a plain cast would give 28.
    return qint64(std::llround(v * 100.0));
}

// Walks the start tags and ignores their nesting and order. Prices here are already whole cents,
// so a unitPrice of "4500" is taken as 4500 without scaling. If several items are sent, the last
// one is kept.
FiscalJob readEpsonJob(const QByteArray& body) {
    FiscalJob job;
    QXmlStreamReader xml(body);
    bool begun = false, ended = false, item = false, total = false;
    // Starts at a value no accepted price can equal, since cents must be above zero.
    qint64 payment = -1;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        const auto name = xml.name();
        const QXmlStreamAttributes a = xml.attributes();
        if (name == QLatin1String("beginFiscalReceipt")) begun = true;
        else if (name == QLatin1String("endFiscalReceipt")) ended = true;
        else if (name == QLatin1String("printRecItem")) {
            item = true;
            job.line.itemText = a.value(QLatin1String("description")).toString();
            bool ok = false;
            job.line.cents = a.value(QLatin1String("unitPrice")).toLongLong(&ok);
            // Leaves with readable still false: a price that is no whole number, such as "45.00",
            // spoils the whole job.
            if (!ok) return job;
            job.line.department = a.value(QLatin1String("department")).toInt();
        } else if (name == QLatin1String("printRecTotal")) {
            total = true;
            payment = a.value(QLatin1String("payment")).toLongLong();
            job.line.paymentType = a.value(QLatin1String("paymentType")).toString();
        }
    }
    // The parser also stops at broken or cut-off XML, so hasError() must be checked even when all
    // four elements were seen. The payment has to match the item's price exactly; a part payment
    // makes the job unreadable.
    job.readable = !xml.hasError() && begun && ended && item && total && payment == job.line.cents && job.line.cents > 0;
    return job;
}

// Expects exactly four commands in fixed places: open, item, total, close. Text that is no JSON
// ends as an empty array and fails the size check.
FiscalJob readCustomJob(const QByteArray& body) {
    FiscalJob job;
    const QJsonArray commands = QJsonDocument::fromJson(body).object().value("commands").toArray();
    if (commands.size() != 4 || commands.at(0).toObject().value("name") != QLatin1String("OpenFiscalReceipt") ||
        commands.at(3).toObject().value("name") != QLatin1String("CloseFiscalReceipt"))
        return job;
    const QJsonObject item = commands.at(1).toObject().value("args").toObject();
    const QJsonObject total = commands.at(2).toObject().value("args").toObject();
    // The price must be a JSON number, so "45.00" in quotes is refused, and the payment must be
    // the same number. They are compared before the conversion to cents.
    if (!item.value("unitPrice").isDouble() || item.value("unitPrice") != total.value("payment")) return job;
    job.line.itemText = item.value("description").toString();
    job.line.cents = qint64(std::llround(item.value("unitPrice").toDouble() * 100.0));
    job.line.department = item.value("department").toInt();
    job.line.paymentType = total.value("paymentType").toString();
    // The total's description has to repeat the payment type, otherwise the job is refused
    // although its amounts agree.
    job.readable = job.line.cents > 0 && total.value("description") == total.value("paymentType");
    return job;
}

// Flattens the call into a map from member name to value: each "name" element is remembered and
// the next typed value is stored under it. A member sent twice keeps its last value.
FiscalJob readRchJob(const QByteArray& body) {
    FiscalJob job;
    QXmlStreamReader xml(body);
    QHash<QString, QString> values;
    QString method, member;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        const QString name = xml.name().toString();
        if (name == QLatin1String("methodName")) method = xml.readElementText();
        else if (name == QLatin1String("name")) member = xml.readElementText();
        else if (name == QLatin1String("string") || name == QLatin1String("int") || name == QLatin1String("double"))
            values.insert(member, xml.readElementText());
    }
    // Any other method is unreadable here, which is how an unsupported call ends as a 400 in
    // answer().
    if (xml.hasError() || method != QLatin1String("printReceipt")) return job;
    const std::optional<qint64> unit = fiscalCentsOfDecimal(values.value(QStringLiteral("unitPrice")));
    const std::optional<qint64> amount = fiscalCentsOfDecimal(values.value(QStringLiteral("amount")));
    // Amounts are compared in cents, so "45.00" and "45" agree. Testing unit first matters: when
    // both are missing, the two nullopts would compare equal and the next lines would read an
    // empty optional.
    if (!unit || unit != amount) return job;
    job.line.itemText = values.value(QStringLiteral("description"));
    job.line.cents = *unit;
    job.line.department = values.value(QStringLiteral("department")).toInt();
    job.line.paymentType = values.value(QStringLiteral("type"));
    job.readable = *unit > 0;
    return job;
}

// Content-Length counts bytes, not characters, which is why the body arrives here already encoded.
// An empty server name leaves that header out.
QByteArray fiscalHttpReply(int status, const QByteArray& contentType, const QByteArray& body, const QByteArray& server) {
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + wire::reasonPhrase(status) + "\r\n";
    if (!server.isEmpty()) out += "Server: " + server + "\r\n";
    out += "Content-Type: " + contentType + "\r\n";
    out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    out += "Connection: close\r\n\r\n";
    out += body;
    return out;
}

}  // namespace

// The server exists from the start but accepts nothing until listen(). As a child of this object
// it goes away with it.
FakeFiscalPrinter::FakeFiscalPrinter(FiscalPrinterKind kind, QObject* parent)
    : QObject(parent), m_kind(kind), m_server(new QTcpServer(this)) {
    connect(m_server, &QTcpServer::newConnection, this, &FakeFiscalPrinter::onConnection);
}

// Cuts the clients still waiting for an answer. The pointers are guarded because a client that
// hung up first has had its socket deleted through the disconnected signal.
FakeFiscalPrinter::~FakeFiscalPrinter() {
    for (const QPointer<QTcpSocket>& s : std::as_const(m_silenced))
        if (s) s->abort();
    for (const auto& held : std::as_const(m_late))
        if (held.first) held.first->abort();
}

// Keeps the address and port really bound, so port 0 ends as the one the system chose. setFault()
// needs them to reopen in the same place, and port() and address() still answer while the server
// is closed.
bool FakeFiscalPrinter::listen(const QHostAddress& address, quint16 port) {
    if (!m_server->listen(address, port)) return false;
    m_address = m_server->serverAddress();
    m_port = m_server->serverPort();
    return true;
}

quint16 FakeFiscalPrinter::port() const { return m_port; }

QString FakeFiscalPrinter::address() const { return m_address.toString(); }

// Sets a fault for the coming print jobs: a positive count covers that many, a negative one has no
// end, and 0 leaves the per-job plan in charge. Calling it with any fault but refuse also reopens
// a closed server. Refused connections never become jobs, so they don't use up the count; the
// server stays closed until the next call.
void FakeFiscalPrinter::setFault(PrinterFault fault, int times) {
    m_fault = fault;
    m_faultTimes = times;
    // A refusing printer has nothing listening: the connection is refused
    // before a byte of the request leaves the desk.
    if (fault == PrinterFault::refuse && times != 0) {
        m_server->close();
    } else if (!m_server->isListening() && m_port != 0) {
        m_server->listen(m_address, m_port);
    }
}

void FakeFiscalPrinter::releaseLate() {
    // The list is emptied before anything is written, so a second call finds nothing to send and
    // no reply goes out twice.
    const auto held = std::exchange(m_late, {});
    for (const auto& [socket, reply] : held) {
        // A client that gave up waiting has no socket any more; its receipt stays on the roll, but
        // no answer is counted.
        if (!socket) continue;
        ++m_answered;
        socket->write(reply);
        socket->disconnectFromHost();
    }
}

// Sets the last number used, not the next: after setCounters(12, 7) the next receipt is 0012-0008.
// The roll keeps its earlier lines.
void FakeFiscalPrinter::setCounters(int zRep, int lastReceipt) {
    m_zRep = zRep;
    m_lastReceipt = lastReceipt;
}

// Counts every complete request, including discovery, last-receipt questions and rejected ones,
// not just prints. A request is listed before it is answered, so the wait can succeed with no
// reply sent.
bool FakeFiscalPrinter::waitForRequests(int n, int timeoutMs) const {
    return testsupport::waitUntil([this, n] { return m_requests.size() >= n; }, timeoutMs);
}

// Picks the fault for one readable job. The plan is looked up by job number, counting from 1, and
// the number moves on even when a standing fault overrides it: with setFault(paperOut, 2), jobs 1
// and 2 run out of paper and job 3 gets the plan's third entry.
PrinterFault FakeFiscalPrinter::takeFault() {
    const PrinterFault planned = m_plan.value(++m_jobs, PrinterFault::none);
    if (m_fault == PrinterFault::none || m_faultTimes == 0) return planned;
    const PrinterFault f = m_fault;
    // A negative count fails the first test and is never lowered, so that fault stands until it is
    // replaced.
    if (m_faultTimes > 0 && --m_faultTimes == 0) m_fault = PrinterFault::none;
    return f;
}

void FakeFiscalPrinter::onConnection() {
    // One signal may stand for several waiting connections, so the queue is drained each time.
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

// A request may come in several pieces, so the bytes so far are kept on the socket itself and the
// head is parsed afresh on each call until everything is there.
void FakeFiscalPrinter::onReadable(QTcpSocket* socket) {
    QByteArray buffer = socket->property("fiscalBuffer").toByteArray() + socket->readAll();
    socket->setProperty("fiscalBuffer", buffer);
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0) return;
    PrinterRequest request;
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
    request.path = first.value(1);
    qsizetype length = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon < 0) continue;
        const QByteArray name = lines[i].left(colon).trimmed().toLower();
        const QByteArray value = lines[i].mid(colon + 1).trimmed();
        request.headers.append({name, value});
        if (name == "content-length") length = value.toLongLong();
    }
    // With the head's blank line at offset 100 and a Content-Length of 50, nothing happens until
    // 154 bytes are in. Without that header the length is 0 and the request counts as complete
    // with an empty body.
    if (buffer.size() - (headEnd + 4) < length) return;
    request.body = buffer.mid(headEnd + 4, length);
    socket->setProperty("fiscalBuffer", QByteArray());
    // Taken before answer() can raise the counter, so it tells how many replies had gone out when
    // this request came in. That lets a test check that a desk waited for one answer before
    // sending again.
    request.answeredAtArrival = m_answered;
    m_requests.append(request);
    answer(socket, request);
}

// The order of the checks matters. Discovery and last-receipt questions return before takeFault(),
// so they use up no fault and are answered even while one stands. Paths and bodies that can't be
// read leave the fault untouched too.
void FakeFiscalPrinter::answer(QTcpSocket* socket, const PrinterRequest& request) {
    static const QHash<FiscalPrinterKind, QByteArray> paths{{FiscalPrinterKind::epson, "/cgi-bin/fpmate.cgi"},
                                                              {FiscalPrinterKind::custom, "/api/v1/commands"},
                                                              {FiscalPrinterKind::rch, "/RPC2"}};
    // The Epson's web server names itself on every answer.
    const QByteArray server = m_kind == FiscalPrinterKind::epson ? QByteArray("EPSON_ePOS-Print/1.0") : QByteArray();
    // Counts, writes and closes in one step, so each connection carries one exchange.
    // disconnectFromHost() still sends what is waiting to be written, which abort() would drop.
    auto send = [this, socket, server](int status, const QByteArray& type, const QByteArray& body) {
        ++m_answered;
        socket->write(fiscalHttpReply(status, type, body, server));
        socket->disconnectFromHost();
    };
    const QByteArray xmlType = "text/xml; charset=utf-8";
    const QByteArray jsonType = "application/json";
    const QByteArray replyType = m_kind == FiscalPrinterKind::custom ? jsonType : xmlType;
    // What a desk computer's sweep of the network asks: each printer tells what it is.
    if (m_kind == FiscalPrinterKind::epson && request.method == "GET" && request.path == paths.value(m_kind)) {
        send(405, "text/plain", "Method Not Allowed");  // the "server" header says the rest
        return;
    }
    if (m_kind == FiscalPrinterKind::custom && request.method == "GET" && request.path == "/api/v1/info") {
        send(200, jsonType, R"({"vendor":"CUSTOM SpA","model":"Q3X-W","serial":"CQ3X0042817","firmware":"4.12"})");
        return;
    }
    if (m_kind == FiscalPrinterKind::rch && request.method == "POST" && request.path == paths.value(m_kind) &&
        request.body.contains("<methodName>system.listMethods</methodName>")) {
        send(200, xmlType, fiscal_replies::rchMethodList());
        return;
    }
    // The last receipt, as a desk asks it to settle an unclear print.
    if (request.method == "POST" && request.path == paths.value(m_kind) && m_kind != FiscalPrinterKind::rch &&
        (request.body.contains("queryLastFiscalReceipt") || request.body.contains("\"GetLastReceipt\""))) {
        // The numbers come from the counters but the amount from the roll. A receipt printed just
        // before its connection was lost is in both, so a desk can find it here and need not print
        // again.
        const PrintedReceipt last = m_roll.isEmpty() ? PrintedReceipt{} : m_roll.last();
        if (m_kind == FiscalPrinterKind::epson)
            send(200, xmlType,
                 QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><soapenv:Envelope "
                                "xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\"><soapenv:Body>"
                                "<response success=\"true\" code=\"\" status=\"2\"><addInfo><fiscalReceiptNumber>%1</fiscalReceiptNumber>"
                                "<zRepNumber>%2</zRepNumber><fiscalReceiptAmount>%3</fiscalReceiptAmount></addInfo></response>"
                                "</soapenv:Body></soapenv:Envelope>")
                     .arg(m_lastReceipt)
                     .arg(m_zRep)
                     .arg(last.cents)
                     .toUtf8());
        else
            send(200, jsonType,
                 QJsonDocument(QJsonObject{{"ok", true},
                                           {"result", QJsonObject{{"receiptNumber", m_lastReceipt},
                                                                  {"zCounter", m_zRep},
                                                                  {"amount", double(last.cents) / 100.0}}}})
                     .toJson(QJsonDocument::Compact));
        return;
    }
    if (request.method != "POST" || request.path != paths.value(m_kind)) {
        send(404, "text/plain", "Not Found");
        return;
    }
    const FiscalJob job = m_kind == FiscalPrinterKind::epson    ? readEpsonJob(request.body)
                          : m_kind == FiscalPrinterKind::custom ? readCustomJob(request.body)
                                                                : readRchJob(request.body);
    if (!job.readable) {
        send(400, "text/plain", "Bad Request");
        return;
    }
    const PrinterFault fault = takeFault();
    // Cases that break go on to print; those that return leave the roll and the receipt counter as
    // they were. A refuse fault can get here only over a connection accepted before the server
    // closed, and such a job prints normally.
    switch (fault) {
    case PrinterFault::none:
    case PrinterFault::refuse:
    case PrinterFault::printedThenLost:
    case PrinterFault::noCounters:
    case PrinterFault::late: break;
    case PrinterFault::answerFalse:
        if (m_kind == FiscalPrinterKind::epson) send(200, xmlType, fiscal_replies::epsonFalse());
        else if (m_kind == FiscalPrinterKind::custom) send(200, jsonType, fiscal_replies::customFalse());
        else send(200, xmlType, fiscal_replies::rchFalse());
        return;
    case PrinterFault::paperOut:
        if (m_kind == FiscalPrinterKind::epson) send(200, xmlType, fiscal_replies::epsonFailure(QStringLiteral("EPTR_REC_EMPTY"), QStringLiteral("2")));
        else if (m_kind == FiscalPrinterKind::custom) send(200, jsonType, fiscal_replies::customFailure(QStringLiteral("Carta esaurita"), QStringLiteral("PAPER_END")));
        else send(200, xmlType, fiscal_replies::rchFault(3, QStringLiteral("Carta esaurita")));
        return;
    case PrinterFault::printerFault:
        if (m_kind == FiscalPrinterKind::epson) send(200, xmlType, fiscal_replies::epsonFailure(QStringLiteral("PRINTER ERROR"), QStringLiteral("8")));
        else if (m_kind == FiscalPrinterKind::custom) send(200, jsonType, fiscal_replies::customFailure(QStringLiteral("Coperchio aperto"), QStringLiteral("COVER_OPEN")));
        else send(200, xmlType, fiscal_replies::rchFault(-1, {}));
        return;
    case PrinterFault::http500: send(500, "text/plain", "Internal Server Error"); return;
    // The socket stays open with no reply and no receipt, so the client runs into its own timeout.
    // The destructor closes it.
    case PrinterFault::silence: m_silenced.append(socket); return;
    // The size is given because the bytes are no text: three that can't occur in UTF-8, then "
    // ok". The status is 200, so only the body shows that something is wrong.
    case PrinterFault::badUtf8: send(200, replyType, QByteArray("\xff\xfe\xfa ok", 6)); return;
    case PrinterFault::notAnAnswer: send(200, "text/html", "OK"); return;
    }
    PrintedReceipt line = job.line;
    line.zRep = m_zRep;
    // Raised before use: a last receipt of 7 makes this one 8. The zRep number stays as it was.
    line.receipt = ++m_lastReceipt;
    m_roll.append(line);
    if (m_logging)
        core::logLine(QStringLiteral("[FakeRT] ") + model() + QStringLiteral(" @ ") + address() + QStringLiteral(" N. ") + line.number() +
                      QStringLiteral(" ") + line.itemText + QStringLiteral(" ") + QString::number(line.cents) + QStringLiteral(" cent"));
    // Roll and signal come before any reply, so a test sees the paper even when the client is
    // never told about it.
    Q_EMIT printed(line);
    if (fault == PrinterFault::printedThenLost) {
        // Drops the connection without a byte of reply and without counting an answer, leaving the
        // client unable to tell whether the receipt was printed.
        socket->abort();
        return;
    }
    QByteArray body;
    if (fault == PrinterFault::noCounters)
        body = m_kind == FiscalPrinterKind::epson    ? fiscal_replies::epsonSuccessNoCounters()
               : m_kind == FiscalPrinterKind::custom ? fiscal_replies::customSuccessNoCounters()
                                                     : fiscal_replies::rchSuccessNoCounters();
    else
        body = m_kind == FiscalPrinterKind::epson    ? fiscal_replies::epsonSuccess(line.zRep, line.receipt)
               : m_kind == FiscalPrinterKind::custom ? fiscal_replies::customSuccess(line.zRep, line.receipt)
                                                     : fiscal_replies::rchSuccess(line.zRep, line.receipt);
    if (fault == PrinterFault::late) {
        // The finished reply is stored with the numbers of this receipt, so receipts printed or
        // counters set in the meantime don't change it. It goes out when releaseLate() is called,
        // and answerHeld() tells a test that it is waiting.
        m_late.append({QPointer<QTcpSocket>(socket), fiscalHttpReply(200, replyType, body, server)});
        Q_EMIT answerHeld();
        return;
    }
    send(200, replyType, body);
}

}  // namespace fake
