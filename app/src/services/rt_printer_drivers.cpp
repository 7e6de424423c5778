/*
 * Prints one payment row as a fiscal receipt on a network printer and reads back the last receipt,
 * for three wire formats and a development stub. resolveDriverFor picks the driver; its
 * printScontrino passes a protocol description and a body builder to rtPrintRow, which turns the
 * row into a receipt line and lets rtSend post it and hand a 200 reply to the matching parser.
 * Throughout, an outcome is either printed, certainly not printed, or unknown, and a doubtful case
 * must end as unknown so that nobody prints the same receipt twice on a wrong "failed".
 * lastReceipt goes through rtQuery, which shares the port table and address check but prints
 * nothing. Port overrides, the stub switch and the stub sequence last for the whole process.
 */
#include "services/rt_printer_drivers.h"

#include "core/clock.h"
#include "core/http_client.h"
#include "core/json.h"
#include "core/ordered_json.h"
#include "utils/money.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QStringDecoder>

#include <atomic>
#include <cmath>
#include <exception>
#include <stdexcept>

RtPrintOutcome RtPrintOutcome::failure(QString error, std::optional<QString> code, std::optional<QJsonObject> raw) {
    RtPrintOutcome out;
    // The state stays at the struct's default here; unclear builds on this function and changes
    // it. Use this one only when it is certain that no receipt came out.
    out.error = std::move(error);
    out.errorCode = std::move(code);
    out.raw = std::move(raw);
    return out;
}

RtPrintOutcome RtPrintOutcome::unclear(QString error, std::optional<QString> code, std::optional<QJsonObject> raw) {
    // The prefix tells the user that the receipt may exist. Error codes can be the same as in a
    // plain failure, so callers have to look at the state to tell the two apart.
    RtPrintOutcome out = failure(QStringLiteral("Esito sconosciuto: ") + error, std::move(code), std::move(raw));
    out.state = RtPrintState::unknown;
    return out;
}

namespace {

// ---- settings of this run ---------------------------------------------------------

struct RtPortTable {
    // Holds only the ports that differ from the built-in ones, keyed by printer model; portFor
    // falls back to its own defaults for the rest.
    QHash<QString, quint16> moved;
    bool envRead = false;
};

RtPortTable& rtPortTable() {
    static RtPortTable table;
    // The environment is read once, on first use. Ports set later through setPort are therefore
    // not overwritten by it, and changing the variable in a running process has no effect.
    if (!table.envRead) {
        table.envRead = true;
        // "epson_fp90=18040,custom_q3x=18041,rch_printf=18042"
        const QString setting = qEnvironmentVariable("MOVARA_FISCAL_PRINTER_PORTS");
        for (const QString& pair : setting.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QStringList parts = pair.split(QLatin1Char('='));
            bool ok = false;
            // A pair that is malformed or out of range is skipped without touching the others:
            // "epson_fp90=0", "epson_fp90=70000" and "a=b=1" all leave the table as it was. When a
            // model is named twice, the later pair wins.
            const uint port = parts.size() == 2 ? parts[1].trimmed().toUInt(&ok) : 0;
            if (ok && port > 0 && port <= 65535) table.moved.insert(parts[0].trimmed(), quint16(port));
        }
    }
    return table;
}

std::optional<bool>& rtStubOverride() {
    // Empty means that nobody has decided yet and stubAllowed asks the environment.
    static std::optional<bool> allowed;
    return allowed;
}

std::atomic<int>& rtStubSequence() {
    static std::atomic<int> sequence{0};
    return sequence;
}

// ---- the receipt row ------------------------------------------------------------

struct RtReceiptLine {
    QString itemText;
    qint64 cents = 0;
    int department = 1;
    QString paymentMethod;  // lower case
};

// Throws std::invalid_argument for a value of the wrong kind.
std::optional<double> rtOptionalNumber(const QJsonObject& row, QLatin1StringView key) {
    // Missing and null both mean "not given", while a text such as "12.50" is an error of the row
    // and throws. The exception passes through rtPrintRow to whoever awaits the print.
    const QJsonValue v = row.value(key);
    if (v.isUndefined() || v.isNull()) return std::nullopt;
    if (!v.isDouble()) throw std::invalid_argument("receipt row: \"" + QString(key).toStdString() + "\" is not a number");
    return v.toDouble();
}

int rtDepartmentOf(std::optional<double> rate) {
    // No rate and a rate of 0 are different things: the first goes to department 1, the second to
    // department 4. A rate outside the table, 5 for example, also goes to department 1.
    if (!rate) return 1;
    const int whole = json::clampToInt(*rate);
    switch (whole) {
    case 22: return 1;
    case 10: return 2;
    case 4: return 3;
    case 0: return 4;
    default: return 1;
    }
}

// None: the amount is not printable (under one cent).
std::optional<RtReceiptLine> rtReceiptLineOf(const QJsonObject& row) {
    RtReceiptLine line;
    const QJsonValue description = row.value(QLatin1String("description"));
    if (!description.isUndefined() && !description.isNull() && !description.isString())
        throw std::invalid_argument("receipt row: \"description\" is not a text");
    const QString text = description.toString();
    // Blank text is replaced so that the receipt line has a name; any other text is kept
    // untrimmed, just as it stands in the row.
    line.itemText = text.trimmed().isEmpty() ? QStringLiteral("Servizio palestra") : text;
    // A missing amount counts as 0 and is turned down below together with negative ones. The
    // fields are read before that decision, so a rate of the wrong kind throws even when the
    // amount would have been refused.
    const double euros = rtOptionalNumber(row, QLatin1String("amount")).value_or(0.0);
    line.department = rtDepartmentOf(rtOptionalNumber(row, QLatin1String("iva_rate_percent")));
    line.paymentMethod = json::textOf(row.value(QLatin1String("payment_method"))).toLower();
    const std::optional<qint64> cents = money::centsFromEuros(euros);
    if (!cents || *cents < 1) return std::nullopt;
    line.cents = *cents;
    return line;
}

bool rtIsCard(const QString& method) {
    // Compares with lower-case names only. rtReceiptLineOf lowers the method beforehand; a direct
    // caller of the body builders has to do the same, or "POS" is not taken for a card.
    return method == QLatin1String("pos") || method == QLatin1String("card_present") || method == QLatin1String("card");
}

QString rtTwoDecimals(qint64 cents) {
    // Whole-number arithmetic keeps binary fractions out of the amount: 1205 gives 12 and 05, so
    // "12.05". It relies on cents not being negative, which rtReceiptLineOf ensures by refusing
    // anything below 1.
    return QStringLiteral("%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0'));
}

QString rtNowIso() {
    return core::Clock::instance().now().toUTC().toString(Qt::ISODateWithMs);
}

// The counters a fiscal printer keeps: whole numbers of at most six digits.
constexpr qint64 kRtCounterMax = 999999;

bool rtCounterHolds(std::optional<qint64> counter) { return counter && *counter >= 0 && *counter <= kRtCounterMax; }

// "0012-0007" from the Z-report and receipt counters; none when one is
// missing or is no counter a printer keeps (negative, more than six digits).
std::optional<QString> rtComposeNumber(std::optional<qint64> zRep, std::optional<qint64> receipt) {
    if (rtCounterHolds(zRep) && rtCounterHolds(receipt))
        return QStringLiteral("%1-%2").arg(*zRep, 4, 10, QLatin1Char('0')).arg(*receipt, 4, 10, QLatin1Char('0'));
    return std::nullopt;
}

// A counter of a JSON reply: a whole number, never below zero; none otherwise.
std::optional<qint64> rtJsonCounter(const QJsonValue& v) {
    if (!v.isDouble() || v.toDouble() < 0 || v.toDouble() != std::floor(v.toDouble()) || v.toDouble() > double(kRtCounterMax))
        return std::nullopt;
    return json::clampToInt64(v.toDouble());
}

// A printer that said it printed: with its number, or "stampato, numero non letto".
RtPrintOutcome rtPrintedOutcome(std::optional<qint64> zRep, std::optional<qint64> receipt, QJsonObject raw) {
    RtPrintOutcome out;
    out.raw = std::move(raw);
    // The number decides between the two printed states. Without it ok is not set, so rtSend adds
    // no emission time, yet the state still says that paper came out and the row must not be
    // printed again.
    out.receiptNumber = rtComposeNumber(zRep, receipt);
    if (out.receiptNumber) {
        out.ok = true;
        out.state = RtPrintState::printed;
        return out;
    }
    out.state = RtPrintState::printedNoNumber;
    out.error = QStringLiteral("Stampato, numero non letto: la stampante non ha indicato il numero dello scontrino");
    out.errorCode = QStringLiteral("no_number");
    return out;
}

// Writes an explicit null, so the stored raw object has the same keys whether or not a counter was
// read.
QJsonValue rtOrNull(std::optional<qint64> v) { return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null); }

std::optional<qint64> rtDigits(const QString& text) {
    // Eighteen digits fit in a qint64, so the conversion below cannot overflow. Empty text, signs
    // and spaces do not match and give none.
    static const QRegularExpression digits(QStringLiteral("^\\d{1,18}$"));
    if (!digits.match(text).hasMatch()) return std::nullopt;
    return text.toLongLong();
}

QJsonObject rtBodyOnly(const QString& body) { return QJsonObject{{QStringLiteral("body"), body}}; }

// ---- transport --------------------------------------------------------------------

struct RtProtocol {
    QString model;
    QString brand;          // "Epson" in the texts
    QString path;           // "/cgi-bin/fpmate.cgi"
    QByteArray contentType;
    QString unknownPrefix;  // "Errore comunicazione con stampante: "
    RtPrintOutcome (*parse)(const QString&);
};

QCoro::Task<RtPrintOutcome> rtSend(RtProtocol protocol, QString printerIp, QByteArray body) {
    // Checked before anything is sent, so this outcome is a certain failure; the text goes
    // straight into the URL below.
    if (!rt_printer::isDottedIpv4(printerIp))
        co_return RtPrintOutcome::failure(QStringLiteral("Indirizzo IP stampante non valido"), QStringLiteral("invalid_ip"));
    const quint16 port = rt_printer::portFor(protocol.model);
    // Port 80 is the HTTP default and is left out; 8080 is written as ":8080".
    const QString url = QStringLiteral("http://") + printerIp + (port == 80 ? QString() : QStringLiteral(":%1").arg(port)) +
                        protocol.path;
    http::BaseOptions base;
    base.connectTimeoutMs = 5000;
    base.sendTimeoutMs = 5000;
    base.receiveTimeoutMs = 5000;
    // One client for this print alone; leaving this scope closes it on every path.
    auto client = std::make_unique<http::HttpClient>(base);
    http::RequestOptions request = client->makeRequest(QStringLiteral("POST"), url);
    request.body = http::Body::fromRaw(body, protocol.contentType);
    // Raw bytes are asked for because the text is decoded strictly further down, where invalid
    // UTF-8 has to be noticed.
    request.responseType = http::ResponseType::bytes;
    // The whole request written out: from then on a lost answer may hide a printed receipt.
    auto sent = std::make_shared<bool>(false);
    // The flag sits behind a shared pointer because this callback moves into fetch together with
    // the request, while the catch blocks below still need to read it.
    request.onSendProgress = [sent](qint64 done, qint64 total) {
        if (done >= total) *sent = true;
    };
    int status = 0;
    QByteArray bytes;
    const QString unreachable = QStringLiteral("Stampante ") + protocol.brand + QStringLiteral(" non raggiungibile");
    const QString silent = QStringLiteral("la stampante ") + protocol.brand + QStringLiteral(" non ha risposto");
    try {
        QCoro::Task<http::HttpResponse> sending = client->fetch(std::move(request));
        const http::HttpResponse response = co_await std::move(sending);
        status = response.statusCode;
        bytes = response.bytes;
    } catch (const http::HttpError& e) {
        // Each network error splits on the flag. Before the whole request was out the printer
        // cannot have acted on it, so it is a failure; afterwards only the answer is missing and
        // the outcome is unknown.
        switch (e.kind()) {
        case http::ErrorKind::connectionTimeout:
        case http::ErrorKind::sendTimeout:
        case http::ErrorKind::receiveTimeout:
            if (*sent) co_return RtPrintOutcome::unclear(silent + QStringLiteral(" (timeout)"), QStringLiteral("timeout"));
            co_return RtPrintOutcome::failure(unreachable + QStringLiteral(" (timeout)"), QStringLiteral("timeout"));
        case http::ErrorKind::connectionError:
            if (*sent) co_return RtPrintOutcome::unclear(silent + QStringLiteral(": ") + e.message(), QStringLiteral("socket_error"));
            co_return RtPrintOutcome::failure(unreachable + QStringLiteral(": ") + e.message(), QStringLiteral("socket_error"));
        case http::ErrorKind::badResponse:
            // An error that carries a reply is not finished here: its status and bytes go through
            // the same decoding and status checks as a normal answer. Without a reply it is
            // handled like an unknown error.
            if (e.response()) {
                status = e.response()->statusCode;
                bytes = e.response()->bytes;
                break;
            }
            [[fallthrough]];
        default:
            if (*sent) co_return RtPrintOutcome::unclear(protocol.unknownPrefix + e.message(), QStringLiteral("unknown"));
            co_return RtPrintOutcome::failure(protocol.unknownPrefix + e.message(), QStringLiteral("unknown"));
        }
    } catch (const std::exception& e) {
        // An exception of another type does not tell how far the request got, so it counts as
        // unknown whatever the flag says.
        co_return RtPrintOutcome::unclear(protocol.unknownPrefix + QString::fromUtf8(e.what()), QStringLiteral("unknown"));
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    // This comes before the status check, so even a refusal such as 404 is reported as unknown
    // when its body is not valid UTF-8.
    if (utf8.hasError())
        co_return RtPrintOutcome::unclear(protocol.unknownPrefix + QStringLiteral("risposta non in UTF-8 valido"),
                                          QStringLiteral("unknown"));
    // Only a status of exactly 200 reaches the parser. For example 404 becomes a failure with code
    // "http_404", and 503 an unknown outcome with code "http_503"; both keep the body in raw.
    if (status != 200) {
        const QString said = QStringLiteral("Stampante ") + protocol.brand + QStringLiteral(" ha risposto HTTP ") + QString::number(status);
        // A refused request (4xx) was not printed; a server fault after the request may have been.
        if (status >= 500) co_return RtPrintOutcome::unclear(said, QStringLiteral("http_%1").arg(status), rtBodyOnly(text));
        co_return RtPrintOutcome::failure(said, QStringLiteral("http_%1").arg(status), rtBodyOnly(text));
    }
    RtPrintOutcome outcome = protocol.parse(text);
    // The time comes from the program's clock when the reply has been read, not from the printer.
    // Only an outcome with a receipt number gets one.
    if (outcome.ok) outcome.emittedAt = rtNowIso();
    co_return outcome;
}

RtPrintOutcome rtInvalidAmount() {
    return RtPrintOutcome::failure(QStringLiteral("Importo non valido per lo scontrino"), QStringLiteral("invalid_amount"));
}

QString rtCapture(const QString& body, const QRegularExpression& re) {
    const QRegularExpressionMatch m = re.match(body);
    // An absent element and an empty one both come back as empty text; rtOptCapture is the variant
    // that keeps them apart.
    return m.hasMatch() ? m.captured(1) : QString();
}

std::optional<QString> rtOptCapture(const QString& body, const QRegularExpression& re) {
    const QRegularExpressionMatch m = re.match(body);
    if (!m.hasMatch()) return std::nullopt;
    return m.captured(1);
}

}  // namespace

// ---- request bodies -------------------------------------------------------------------

namespace rt_printer {

QByteArray epsonRequestBody(const QString& itemText, qint64 cents, int department, const QString& paymentMethod) {
    // This format knows just two kinds here: card is 2 and everything else, unknown methods
    // included, is sent as cash, 0. The other two builders have a separate value for "other".
    const int type = rtIsCard(paymentMethod) ? 2 : 0;
    const QString label = type == 0 ? QStringLiteral("CONTANTI") : type == 2 ? QStringLiteral("CARTA") : type == 3 ? QStringLiteral("TICKET") : QStringLiteral("PAGAMENTO");
    // Whole cents without a separator, so 12.50 euros is sent as "1250". Item price and payment
    // use the same text, which keeps the receipt balanced.
    const QString amount = QString::number(cents);
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                                 "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
                                 "<printerFiscalReceipt><beginFiscalReceipt operator=\"1\"/>");
    // The description is the only free text in this request and has to be escaped; a bare quote in
    // it would end the attribute early.
    xml += QStringLiteral("<printRecItem description=\"") + EpsonRtDriver::_escapeXmlAttr(itemText) +
           QStringLiteral("\" quantity=\"1\" unitPrice=\"") + amount + QStringLiteral("\" department=\"") +
           QString::number(department) + QStringLiteral("\" justification=\"1\"/>");
    xml += QStringLiteral("<printRecTotal description=\"") + label + QStringLiteral("\" payment=\"") + amount +
           QStringLiteral("\" paymentType=\"") + QString::number(type) + QStringLiteral("\"/>");
    xml += QStringLiteral("<endFiscalReceipt/></printerFiscalReceipt></s:Body></s:Envelope>");
    return xml.toUtf8();
}

QByteArray customRequestBody(const QString& itemText, qint64 cents, int department, const QString& paymentMethod) {
    const QString type = rtIsCard(paymentMethod) ? QStringLiteral("POS")
                         : paymentMethod == QLatin1String("cash") ? QStringLiteral("CASH")
                                                                  : QStringLiteral("OTHER");
    // Amounts are in euros here, as a JSON number: 1250 cents become 12.5. The cents of the XML
    // request must not be copied into this one.
    const QByteArray euros = json::compact(QJsonValue(money::eurosFromCents(cents)));
    auto command = [](const char* name, const QByteArray& args) {
        // The values handed to objectText are already JSON text. That is why strings first go
        // through json::compact, which adds quotes and escapes, while numbers such as "1" are
        // passed bare.
        QList<QPair<QString, QByteArray>> members{{QStringLiteral("name"), json::compact(QString::fromLatin1(name))}};
        // A command without arguments gets no "args" member at all; closing the receipt is the one
        // case here.
        if (!args.isEmpty()) members.append({QStringLiteral("args"), args});
        return json::objectText(members);
    };
    // The order is the receipt's own sequence: open, item, total, close. The commands go out in
    // one request, so there is no half-sent receipt to resume between them.
    const QList<QByteArray> commands{
        command("OpenFiscalReceipt", json::objectText({{QStringLiteral("operator"), "1"}})),
        command("PrintRecItem", json::objectText({{QStringLiteral("description"), json::compact(itemText)},
                                                  {QStringLiteral("quantity"), "1"},
                                                  {QStringLiteral("unitPrice"), euros},
                                                  {QStringLiteral("department"), QByteArray::number(department)}})),
        command("PrintRecTotal", json::objectText({{QStringLiteral("description"), json::compact(type)},
                                                   {QStringLiteral("payment"), euros},
                                                   {QStringLiteral("paymentType"), json::compact(type)}})),
        command("CloseFiscalReceipt", {}),
    };
    return json::objectText({{QStringLiteral("commands"), json::arrayText(commands)}});
}

QByteArray rchRequestBody(const QString& itemText, qint64 cents, int department, const QString& paymentMethod) {
    const QString type = rtIsCard(paymentMethod) ? QStringLiteral("carta")
                         : paymentMethod == QLatin1String("cash") ? QStringLiteral("contanti")
                                                                  : QStringLiteral("altro");
    // Euros with two decimals as text, "12.50" for 1250 cents, used for both the unit price and
    // the payment.
    const QString amount = rtTwoDecimals(cents);
    auto member = [](const QString& name, const QString& typeTag, const QString& value) -> QString {
        // Inserts the value as it is, so free text must be escaped by the caller, as is done for
        // the description below. Types, numbers and payment names come from this function and need
        // none.
        return QStringLiteral("<member><name>") + name + QStringLiteral("</name><value><") + typeTag + QLatin1Char('>') + value +
               QStringLiteral("</") + typeTag + QStringLiteral("></value></member>");
    };
    QString xml = QStringLiteral("<?xml version=\"1.0\"?><methodCall><methodName>printReceipt</methodName><params><param>"
                                 "<value><struct><member><name>items</name><value><array><data><value><struct>");
    xml += member(QStringLiteral("description"), QStringLiteral("string"), EpsonRtDriver::_escapeXmlAttr(itemText));
    xml += member(QStringLiteral("quantity"), QStringLiteral("int"), QStringLiteral("1"));
    xml += member(QStringLiteral("unitPrice"), QStringLiteral("double"), amount);
    xml += member(QStringLiteral("department"), QStringLiteral("int"), QString::number(department));
    xml += QStringLiteral("</struct></value></data></array></value></member><member><name>payment</name><value><struct>");
    xml += member(QStringLiteral("type"), QStringLiteral("string"), type);
    xml += member(QStringLiteral("amount"), QStringLiteral("double"), amount);
    xml += QStringLiteral("</struct></value></member></struct></value></param></params></methodCall>");
    return xml.toUtf8();
}

QByteArray epsonLastReceiptBody() {
    // Asks for the last receipt and prints nothing, so it may be repeated at will. It goes to the
    // same path as the print request.
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                             "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
                             "<printerCommand><queryLastFiscalReceipt operator=\"1\"/></printerCommand></s:Body></s:Envelope>");
}

QByteArray customLastReceiptBody() { return QByteArrayLiteral("{\"commands\":[{\"name\":\"GetLastReceipt\"}]}"); }

bool isDottedIpv4(const QString& text) {
    static const QRegularExpression shape(QStringLiteral("^(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})$"));
    const QRegularExpressionMatch m = shape.match(text);
    if (!m.hasMatch()) return false;
    // At most three digits per part, so toInt cannot overflow. A leading zero is refused because
    // some address parsers read such a part as octal, "010" as 8, and would reach another host; a
    // single "0" is fine.
    for (int i = 1; i <= 4; ++i) {
        const QString part = m.captured(i);
        if (part.size() > 1 && part.startsWith(QLatin1Char('0'))) return false;
        if (part.toInt() > 255) return false;
    }
    return true;
}

quint16 portFor(const QString& printerModel) {
    const RtPortTable& table = rtPortTable();
    // A moved port wins over the defaults. A model name that is not known gets 8080, like the two
    // models that are not on port 80.
    if (const auto it = table.moved.constFind(printerModel); it != table.moved.constEnd()) return it.value();
    return printerModel == QLatin1String("epson_fp90") ? 80 : 8080;
}

void setPort(const QString& printerModel, quint16 port) {
    RtPortTable& table = rtPortTable();
    // Port 0 means back to the built-in port. It removes a port that came from the environment
    // too, and since that is read only once, it does not return.
    if (port == 0) table.moved.remove(printerModel);
    else table.moved.insert(printerModel, port);
}

bool stubAllowed() {
    // An explicit setting wins over the environment in both directions. Once made it can be
    // changed but not withdrawn, because setStubAllowed always stores a value.
    if (rtStubOverride()) return *rtStubOverride();
    // Exactly "1" switches the stub on; "true" or "yes" leaves it off.
    return qEnvironmentVariable("MOVARA_FISCAL_STUB_PRINTER") == QLatin1String("1");
}

void setStubAllowed(bool allowed) { rtStubOverride() = allowed; }

}  // namespace rt_printer

// ---- drivers ------------------------------------------------------------------------------

QString EpsonRtDriver::_escapeXmlAttr(const QString& text) {
    QString out = text;
    // The ampersand has to come first: replaced last, it would also hit the ampersands of the
    // entities inserted for quotes and angle brackets and escape them a second time. Apostrophes
    // stay as they are, since the attributes here are written in double quotes.
    out.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    out.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    out.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    out.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    return out;
}

namespace {

// A row as one receipt line on a printer speaking `protocol`, its request made by `body`.
QCoro::Task<RtPrintOutcome> rtPrintRow(QJsonObject row, QString printerIp, RtProtocol protocol,
                                       QByteArray (*body)(const QString&, qint64, int, const QString&)) {
    const std::optional<RtReceiptLine> line = rtReceiptLineOf(row);
    // An unprintable amount ends here without any contact with the printer. A field of the wrong
    // kind does not come this far: it throws in the line above and surfaces when the task is
    // awaited.
    if (!line) co_return rtInvalidAmount();
    QCoro::Task<RtPrintOutcome> sending =
        rtSend(std::move(protocol), printerIp, body(line->itemText, line->cents, line->department, line->paymentMethod));
    const RtPrintOutcome outcome = co_await std::move(sending);
    co_return outcome;
}

}  // namespace

QCoro::Task<RtPrintOutcome> EpsonRtDriver::printScontrino(QJsonObject row, QString printerIp) {
    // Not a coroutine itself: row and address move into the task of rtPrintRow, which does not
    // refer to the driver. The driver object may therefore be released while the print is still
    // running.
    return rtPrintRow(std::move(row), std::move(printerIp),
                      RtProtocol{QStringLiteral("epson_fp90"), QStringLiteral("Epson"), QStringLiteral("/cgi-bin/fpmate.cgi"),
                                 QByteArrayLiteral("text/xml"), QStringLiteral("Errore comunicazione con stampante: "),
                                 &parseEpsonFiscalResponse},
                      &rt_printer::epsonRequestBody);
}

QCoro::Task<RtPrintOutcome> CustomRtDriver::printScontrino(QJsonObject row, QString printerIp) {
    // The model name in the protocol is the key for portFor and must be spelled as in
    // resolveDriverFor and in the port setting, or a moved port is not found.
    return rtPrintRow(std::move(row), std::move(printerIp),
                      RtProtocol{QStringLiteral("custom_q3x"), QStringLiteral("Custom"), QStringLiteral("/api/v1/commands"),
                                 QByteArrayLiteral("application/json; charset=utf-8"),
                                 QStringLiteral("Errore comunicazione con stampante Custom: "), &parseCustomQ3xResponse},
                      &rt_printer::customRequestBody);
}

QCoro::Task<RtPrintOutcome> RchRtDriver::printScontrino(QJsonObject row, QString printerIp) {
    // The path is the one probeRch asks during discovery, so a printer found there is addressed at
    // the same place.
    return rtPrintRow(std::move(row), std::move(printerIp),
                      RtProtocol{QStringLiteral("rch_printf"), QStringLiteral("RCH"), QStringLiteral("/RPC2"),
                                 QByteArrayLiteral("text/xml"), QStringLiteral("Errore comunicazione con stampante RCH: "),
                                 &parseRchPrintfResponse},
                      &rt_printer::rchRequestBody);
}

QCoro::Task<RtPrintOutcome> StubRtDriver::printScontrino(QJsonObject row, QString printerIp) {
    Q_UNUSED(printerIp);
    // The stub prints nothing: its numbers are no fiscal receipts, so outside
    // development it refuses instead of answering a number to confirm.
    if (!rt_printer::stubAllowed())
        co_return RtPrintOutcome::failure(QStringLiteral("Modello stampante non supportato"), QStringLiteral("unsupported_model"));
    // Raised before use, so the first receipt of a process is 1 and reads "STUB-0001-0001". The
    // sequence starts again with every run and is no lasting identifier.
    const int n = ++rtStubSequence();
    RtPrintOutcome out;
    out.ok = true;
    const QString padded = QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'));
    out.receiptNumber = QStringLiteral("STUB-") + padded + QLatin1Char('-') + padded;
    out.emittedAt = rtNowIso();
    QJsonObject raw{{QStringLiteral("driver"), QStringLiteral("stub")}, {QStringLiteral("stub_sequence"), n}};
    // Echoes three fields of the row so a developer can see what would have been printed; a field
    // the row lacks appears as null. The row is not validated here, so a zero amount also gets a
    // number.
    for (const char* key : {"amount", "currency", "description"})
        raw.insert(QLatin1String(key), row.contains(QLatin1String(key)) ? row.value(QLatin1String(key)) : QJsonValue(QJsonValue::Null));
    out.raw = raw;
    co_return out;
}

namespace {

// One query to the printer; the 200 reply's text, or the error for the user.
QCoro::Task<RtLastReceipt> rtQuery(QString model, QString brand, QString path, QByteArray contentType, QString printerIp,
                                   QByteArray body, RtLastReceipt (*parse)(const QString&)) {
    RtLastReceipt failed;
    // The same address check and time limits as for printing. There is no "request written out"
    // flag because a lost answer to a query has no effect on paper: any network error is simply
    // reported and the query can be made again.
    if (!rt_printer::isDottedIpv4(printerIp)) {
        failed.error = QStringLiteral("Indirizzo IP stampante non valido");
        co_return failed;
    }
    const quint16 port = rt_printer::portFor(model);
    const QString url = QStringLiteral("http://") + printerIp + (port == 80 ? QString() : QStringLiteral(":%1").arg(port)) + path;
    http::BaseOptions base;
    base.connectTimeoutMs = 5000;
    base.sendTimeoutMs = 5000;
    base.receiveTimeoutMs = 5000;
    auto client = std::make_unique<http::HttpClient>(base);
    http::RequestOptions request = client->makeRequest(QStringLiteral("POST"), url);
    request.body = http::Body::fromRaw(body, contentType);
    request.responseType = http::ResponseType::bytes;
    QByteArray bytes;
    try {
        QCoro::Task<http::HttpResponse> sending = client->fetch(std::move(request));
        const http::HttpResponse response = co_await std::move(sending);
        bytes = response.bytes;
    } catch (const http::HttpError& e) {
        failed.error = QStringLiteral("Stampante ") + brand + QStringLiteral(" non raggiungibile: ") + e.message();
        co_return failed;
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    // Nothing is parsed from a reply that is not valid UTF-8, since damaged text could show a
    // wrong receipt number.
    if (utf8.hasError()) {
        failed.error = QStringLiteral("Risposta della stampante non leggibile");
        co_return failed;
    }
    co_return parse(text);
}

}  // namespace

QCoro::Task<RtLastReceipt> RtPrinterDriver::lastReceipt(QString printerIp) {
    Q_UNUSED(printerIp);
    // The answer for a driver without a query of its own. No request is made; the text sends the
    // user to the paper to decide.
    RtLastReceipt out;
    out.error = QStringLiteral("La stampante ") + label() +
                QStringLiteral(" non permette di leggere l'ultimo scontrino: controlla la carta e scegli tu.");
    co_return out;
}

QCoro::Task<RtLastReceipt> EpsonRtDriver::lastReceipt(QString printerIp) {
    return rtQuery(QStringLiteral("epson_fp90"), QStringLiteral("Epson"), QStringLiteral("/cgi-bin/fpmate.cgi"),
                   QByteArrayLiteral("text/xml"), std::move(printerIp), rt_printer::epsonLastReceiptBody(), &parseEpsonLastReceipt);
}

QCoro::Task<RtLastReceipt> CustomRtDriver::lastReceipt(QString printerIp) {
    return rtQuery(QStringLiteral("custom_q3x"), QStringLiteral("Custom"), QStringLiteral("/api/v1/commands"),
                   QByteArrayLiteral("application/json; charset=utf-8"), std::move(printerIp), rt_printer::customLastReceiptBody(),
                   &parseCustomLastReceipt);
}

RtLastReceipt parseEpsonLastReceipt(const QString& body) {
    static const QRegularExpression success(QStringLiteral("\\bsuccess\\s*=\\s*\"true\""));
    static const QRegularExpression receipt(QStringLiteral("<fiscalReceiptNumber>([^<]*)<"));
    static const QRegularExpression zRep(QStringLiteral("<zRepNumber>([^<]*)<"));
    static const QRegularExpression amount(QStringLiteral("<fiscalReceiptAmount>([^<]*)<"));
    RtLastReceipt out;
    const std::optional<QString> number =
        success.match(body).hasMatch() ? rtComposeNumber(rtDigits(rtCapture(body, zRep)), rtDigits(rtCapture(body, receipt))) : std::nullopt;
    if (!number) {
        out.error = QStringLiteral("La stampante Epson non ha indicato l'ultimo scontrino");
        return out;
    }
    out.ok = true;
    out.receiptNumber = number;
    // Read as whole cents, the unit the print request uses, so "1250" is 12.50 euros. A missing or
    // unreadable amount leaves cents empty while ok stays true; callers have to expect a receipt
    // without an amount.
    out.cents = rtDigits(rtCapture(body, amount));
    return out;
}

RtLastReceipt parseCustomLastReceipt(const QString& body) {
    RtLastReceipt out;
    // Invalid JSON needs no branch of its own: it gives an empty object, in which "ok" is missing,
    // and so ends in the error below. The same goes for a "result" that is no object.
    const QJsonObject reply = QJsonDocument::fromJson(body.toUtf8()).object();
    const QJsonObject r = reply.value(QLatin1String("result")).toObject();
    // Counters that no printer keeps ("0000--003") are no receipt number.
    const std::optional<QString> number =
        reply.value(QLatin1String("ok")) == QJsonValue(true)
            ? rtComposeNumber(rtJsonCounter(r.value(QLatin1String("zCounter"))), rtJsonCounter(r.value(QLatin1String("receiptNumber"))))
            : std::nullopt;
    if (!number) {
        out.error = QStringLiteral("La stampante Custom non ha indicato l'ultimo scontrino");
        return out;
    }
    out.ok = true;
    out.receiptNumber = number;
    // This printer states the amount in euros, so it is converted: 12.5 becomes 1250 cents. An
    // amount sent as text is ignored and cents stays empty.
    if (r.value(QLatin1String("amount")).isDouble()) out.cents = money::centsFromEuros(r.value(QLatin1String("amount")).toDouble());
    return out;
}

std::unique_ptr<RtPrinterDriver> resolveDriverFor(const QString& printerModel) {
    if (printerModel == QLatin1String("epson_fp90")) return std::make_unique<EpsonRtDriver>();
    if (printerModel == QLatin1String("custom_q3x")) return std::make_unique<CustomRtDriver>();
    if (printerModel == QLatin1String("rch_printf")) return std::make_unique<RchRtDriver>();
    // The result is never null. An unknown or empty model gets the stub, which refuses with
    // "unsupported_model" unless development has switched it on, so a mistyped model cannot pass
    // as a printed receipt.
    return std::make_unique<StubRtDriver>();
}

// ---- replies ------------------------------------------------------------------------------

RtPrintOutcome parseEpsonFiscalResponse(const QString& body) {
    // The reply is searched with patterns instead of an XML parser, so elements are found at any
    // depth and the first match counts.
    static const QRegularExpression success(QStringLiteral("\\bsuccess\\s*=\\s*\"(true|false)\""));
    static const QRegularExpression code(QStringLiteral("\\bcode\\s*=\\s*\"([^\"]*)\""));
    static const QRegularExpression status(QStringLiteral("\\bstatus\\s*=\\s*\"([^\"]*)\""));
    static const QRegularExpression receipt(QStringLiteral("<fiscalReceiptNumber>([^<]*)<"));
    static const QRegularExpression zRep(QStringLiteral("<zRepNumber>([^<]*)<"));
    static const QRegularExpression date(QStringLiteral("<fiscalReceiptDate>([^<]*)"));
    static const QRegularExpression time(QStringLiteral("<fiscalReceiptTime>([^<]*)"));
    const QString said = rtCapture(body, success);
    // Anything but "true" is sorted here. With "false", or with no success mark but a code, the
    // printer has answered and refused: a failure. With neither, the text is no answer of this
    // protocol and the outcome stays unknown.
    if (said != QLatin1String("true")) {
        const std::optional<QString> c = rtOptCapture(body, code);
        const std::optional<QString> s = rtOptCapture(body, status);
        // No answer of the protocol: the paper may be out.
        if (said.isEmpty() && !c)
            return RtPrintOutcome::unclear(QStringLiteral("risposta Epson non valida"), QStringLiteral("parse_error"), rtBodyOnly(body));
        return RtPrintOutcome::failure(QStringLiteral("Errore stampante Epson (code=") + c.value_or(QStringLiteral("?")) +
                                           QStringLiteral(", status=") + s.value_or(QStringLiteral("?")) + QLatin1Char(')'),
                                       c, rtBodyOnly(body));
    }
    // Receipt "12" with Z-report "345" becomes "0345-0012". A counter of more than six digits is
    // still recorded in raw, though rtPrintedOutcome then reports the receipt as printed without a
    // number.
    const std::optional<qint64> number = rtDigits(rtCapture(body, receipt));
    const std::optional<qint64> z = rtDigits(rtCapture(body, zRep));
    const std::optional<QString> d = rtOptCapture(body, date);
    const std::optional<QString> t = rtOptCapture(body, time);
    return rtPrintedOutcome(z, number,
                            QJsonObject{{QStringLiteral("driver"), QStringLiteral("epson_fp90")},
                                        {QStringLiteral("fiscal_receipt_number"), rtOrNull(number)},
                                        {QStringLiteral("z_rep_number"), rtOrNull(z)},
                                        {QStringLiteral("date"), json::orNull(d)},
                                        {QStringLiteral("time"), json::orNull(t)},
                                        {QStringLiteral("body"), body}});
}

RtPrintOutcome parseCustomQ3xResponse(const QString& body) {
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(body.toUtf8(), &parseError);
    auto unreadable = [&body](const QString& why) {
        return RtPrintOutcome::unclear(QStringLiteral("impossibile interpretare risposta Custom: ") + why, QStringLiteral("parse_error"),
                                       rtBodyOnly(body));
    };
    // A printer may have printed and then sent a damaged answer, so none of the parse errors is a
    // failure. The raw body is kept for someone to read later.
    if (parseError.error != QJsonParseError::NoError) return unreadable(parseError.errorString());
    if (!doc.isObject())
        return RtPrintOutcome::unclear(QStringLiteral("risposta Custom non valida"), QStringLiteral("parse_error"), rtBodyOnly(body));
    const QJsonObject reply = doc.object();
    const QJsonValue okValue = reply.value(QLatin1String("ok"));
    // Only a real JSON boolean is a verdict. The text "true", the number 1 or a missing "ok" say
    // nothing certain about the paper and give an unknown outcome, with the whole reply kept.
    if (okValue != QJsonValue(true) && okValue != QJsonValue(false))
        return RtPrintOutcome::unclear(QStringLiteral("risposta Custom senza esito"), QStringLiteral("parse_error"), reply);
    // From here "ok" is a clear false, which is a certain failure. Error and code may be of any
    // JSON kind and are turned into text; without a code the outcome has none, and a missing error
    // reads "sconosciuto".
    if (okValue != QJsonValue(true)) {
        const QJsonValue error = reply.value(QLatin1String("error"));
        const QJsonValue code = reply.value(QLatin1String("code"));
        const bool hasError = !error.isUndefined() && !error.isNull();
        const bool hasCode = !code.isUndefined() && !code.isNull();
        return RtPrintOutcome::failure(QStringLiteral("Errore stampante Custom: ") +
                                           (hasError ? json::textOf(error) : QStringLiteral("sconosciuto")),
                                       hasCode ? std::optional<QString>(json::textOf(code)) : std::nullopt, reply);
    }
    std::optional<qint64> number;
    std::optional<qint64> z;
    const QJsonValue result = reply.value(QLatin1String("result"));
    // A missing or odd result does not undo the "ok": both counters stay empty and the outcome is
    // printed without a number.
    if (result.isObject()) {
        const QJsonObject r = result.toObject();
        // Each key is paired with the variable it fills, so both counters pass through the same
        // checks. One may be read while the other stays empty, and then no number is composed.
        for (auto [key, slot] : {std::pair{"receiptNumber", &number}, std::pair{"zCounter", &z}}) {
            const QJsonValue v = r.value(QLatin1String(key));
            if (v.isUndefined() || v.isNull()) continue;
            // Printed, its counter unreadable: the number stays unknown, never made up.
            *slot = rtJsonCounter(v);
        }
    }
    return rtPrintedOutcome(z, number,
                            QJsonObject{{QStringLiteral("driver"), QStringLiteral("custom_q3x")},
                                        {QStringLiteral("fiscal_receipt_number"), rtOrNull(number)},
                                        {QStringLiteral("z_rep_number"), rtOrNull(z)},
                                        {QStringLiteral("body"), body}});
}

RtPrintOutcome parseRchPrintfResponse(const QString& body) {
    static const QRegularExpression fault(QStringLiteral(
        "<fault>\\s*<value>\\s*<struct>\\s*<member>\\s*<name>faultCode</name>\\s*<value>\\s*<int>(-?\\d+)</int>"));
    static const QRegularExpression faultString(
        QStringLiteral("<member>\\s*<name>faultString</name>\\s*<value>\\s*<string>([^<]*)</string>"));
    static const QRegularExpression answer(QStringLiteral("<methodResponse>\\s*<params>"));
    static const QRegularExpression receipt(
        QStringLiteral("<member>\\s*<name>receiptNumber</name>\\s*<value>\\s*<int>(\\d+)</int>"));
    static const QRegularExpression zCounter(QStringLiteral("<member>\\s*<name>zCounter</name>\\s*<value>\\s*<int>(\\d+)</int>"));
    const QRegularExpressionMatch f = fault.match(body);
    // Faults are looked for first. The pattern wants the fault code as the first member; a fault
    // laid out differently has no params after the response tag, so it fails the answer test below
    // and ends as unknown.
    if (f.hasMatch()) {
        const QString code = f.captured(1);
        const std::optional<QString> text = rtOptCapture(body, faultString);
        // The printer's own text is preferred; without it the message shows the code, for example
        // "code -3".
        return RtPrintOutcome::failure(QStringLiteral("Errore stampante RCH: ") + (text ? *text : QStringLiteral("code ") + code), code,
                                       rtBodyOnly(body));
    }
    // A reply that is no XML-RPC answer (an empty body, a web page) tells
    // nothing about the paper: it is not taken for a printed receipt.
    if (!answer.match(body).hasMatch())
        return RtPrintOutcome::unclear(QStringLiteral("risposta RCH non valida"), QStringLiteral("parse_error"), rtBodyOnly(body));
    // A plain boolean answer: false is the printer saying it did not print.
    static const QRegularExpression falseAnswer(
        QStringLiteral("<params>\\s*<param>\\s*<value>\\s*<boolean>\\s*(0|false)\\s*</boolean>"));
    // Checked before the counters are read: a refusal contains none and would otherwise pass as
    // printed without a number. A true answer without counters does take that way, since the
    // printer has confirmed the print.
    if (falseAnswer.match(body).hasMatch())
        return RtPrintOutcome::failure(QStringLiteral("La stampante RCH ha risposto che lo scontrino non è stato stampato"),
                                       QStringLiteral("not_printed"), rtBodyOnly(body));
    // The pattern takes digits of any length, but rtDigits gives none beyond eighteen, and
    // counters above six digits do not make it into the receipt number.
    const std::optional<qint64> number = rtDigits(rtCapture(body, receipt));
    const std::optional<qint64> z = rtDigits(rtCapture(body, zCounter));
    return rtPrintedOutcome(z, number,
                            QJsonObject{{QStringLiteral("driver"), QStringLiteral("rch_printf")},
                                        {QStringLiteral("fiscal_receipt_number"), rtOrNull(number)},
                                        {QStringLiteral("z_rep_number"), rtOrNull(z)},
                                        {QStringLiteral("body"), body}});
}
