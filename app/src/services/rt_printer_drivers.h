#pragma once
// Drivers of the gym's telematic fiscal printers ("RT") on the local network,
// one per protocol, chosen by the printer model key of the gym's fiscal
// configuration:
//
//   std::unique_ptr<RtPrinterDriver> driver = resolveDriverFor("epson_fp90");
//   RtPrintOutcome out = co_await driver->printScontrino(paymentRow, "192.168.1.40");
//
// "epson_fp90": SOAP envelope, POST "/cgi-bin/fpmate.cgi" (port 80);
// "custom_q3x": JSON commands, POST "/api/v1/commands" (port 8080);
// "rch_printf": XML-RPC, POST "/RPC2" (port 8080); any other key: the
// development stub, which prints nothing and therefore refuses
// ("unsupported_model") unless the development setting asks for it.
//
// A driver never throws for printer or network trouble: every failure is an
// outcome with an Italian message and a short code. Only a payment row with
// values of the wrong kind (a programming error of the caller) throws
// std::invalid_argument. A receipt number is only ever the printer's own
// counters; a reply without them is `printedNoNumber`, and a trouble after the
// whole request went out (time-out, closed connection, HTTP 5xx, a reply that
// cannot be read) is `unknown`, since the paper may be out.
//
// Development settings (README): MOVARA_FISCAL_PRINTER_PORTS moves the
// ports ("epson_fp90=18040,custom_q3x=18041,rch_printf=18042"), and
// MOVARA_FISCAL_STUB_PRINTER=1 lets the stub answer its "STUB-" numbers.

#include <QJsonObject>
#include <QString>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

// What became of the paper. Only `printed` carries a number the printer
// gave; the two unclear states are kept on the computer and never printed
// again by themselves.
enum class RtPrintState {
    printed,          // the printer answered its receipt counters
    printedNoNumber,  // the printer said it printed but gave no usable counter ("stampato, numero non letto")
    notPrinted,       // refused before anything was sent, or the printer said it did not print ("non stampato")
    unknown,          // the request was sent and the answer was lost, late or unreadable ("esito sconosciuto")
};

struct RtPrintOutcome {
    bool ok = false;  // state == printed, with its number
    RtPrintState state = RtPrintState::notPrinted;
    std::optional<QString> receiptNumber;  // on success
    std::optional<QString> emittedAt;      // on success: this computer's clock, UTC, "…T…​.zzzZ"
    std::optional<QString> error;          // on failure, for the user
    std::optional<QString> errorCode;      // on failure: "timeout", "socket_error", "http_500", "no_number", …
    std::optional<QJsonObject> raw;        // kept with the receipt: driver, counters, reply body

    // Not printed.
    static RtPrintOutcome failure(QString error, std::optional<QString> code, std::optional<QJsonObject> raw = std::nullopt);
    // Sent, outcome not known.
    static RtPrintOutcome unclear(QString error, std::optional<QString> code, std::optional<QJsonObject> raw = std::nullopt);
};

// The printer's last fiscal receipt, read back to settle an unclear print.
struct RtLastReceipt {
    bool ok = false;
    std::optional<QString> receiptNumber;  // "0012-0007"
    std::optional<qint64> cents;           // its total
    std::optional<QString> error;          // for the user
};

class RtPrinterDriver {
public:
    virtual ~RtPrinterDriver() = default;
    virtual QString label() const = 0;
    // The row's "description", "amount" (euros), "payment_method" and
    // "iva_rate_percent" make the receipt; the printer is reached at printerIp.
    virtual QCoro::Task<RtPrintOutcome> printScontrino(QJsonObject row, QString printerIp) = 0;
    // Epson: "queryLastFiscalReceipt" in a printerCommand; Custom: the
    // "GetLastReceipt" command; the others cannot tell (an error says so).
    virtual QCoro::Task<RtLastReceipt> lastReceipt(QString printerIp);
};

class EpsonRtDriver final : public RtPrinterDriver {
public:
    QString label() const override { return QStringLiteral("Epson FP-90III / FP-81"); }
    QCoro::Task<RtPrintOutcome> printScontrino(QJsonObject row, QString printerIp) override;
    QCoro::Task<RtLastReceipt> lastReceipt(QString printerIp) override;
    // "&" first, then the double quote, "<" and ">"; the apostrophe stays.
    static QString _escapeXmlAttr(const QString& text);
};

class CustomRtDriver final : public RtPrinterDriver {
public:
    QString label() const override { return QStringLiteral("Custom Q3X / Q3X-W"); }
    QCoro::Task<RtPrintOutcome> printScontrino(QJsonObject row, QString printerIp) override;
    QCoro::Task<RtLastReceipt> lastReceipt(QString printerIp) override;
};

class RchRtDriver final : public RtPrinterDriver {
public:
    QString label() const override { return QStringLiteral("RCH PRINT!F"); }
    QCoro::Task<RtPrintOutcome> printScontrino(QJsonObject row, QString printerIp) override;
};

class StubRtDriver final : public RtPrinterDriver {
public:
    QString label() const override { return QStringLiteral("Stub (sviluppo)"); }
    QCoro::Task<RtPrintOutcome> printScontrino(QJsonObject row, QString printerIp) override;
};

// "epson_fp90", "custom_q3x", "rch_printf" (exact, case-sensitive); anything else the stub.
std::unique_ptr<RtPrinterDriver> resolveDriverFor(const QString& printerModel);

// Readers of an HTTP 200 reply body; they never fail.
RtPrintOutcome parseEpsonFiscalResponse(const QString& body);
RtPrintOutcome parseCustomQ3xResponse(const QString& body);
RtPrintOutcome parseRchPrintfResponse(const QString& body);
RtLastReceipt parseEpsonLastReceipt(const QString& body);
RtLastReceipt parseCustomLastReceipt(const QString& body);

namespace rt_printer {

// The request bodies, exactly as sent (one line); the amount in cents.
QByteArray epsonRequestBody(const QString& itemText, qint64 cents, int department, const QString& paymentMethod);
QByteArray customRequestBody(const QString& itemText, qint64 cents, int department, const QString& paymentMethod);
QByteArray rchRequestBody(const QString& itemText, qint64 cents, int department, const QString& paymentMethod);
// The last-receipt queries.
QByteArray epsonLastReceiptBody();
QByteArray customLastReceiptBody();

// Dotted IPv4 only ("192.168.1.40"): four parts 0..255 without leading zeros.
bool isDottedIpv4(const QString& text);

// The port a model's printer listens on: 80 for Epson, 8080 for Custom and
// RCH, unless MOVARA_FISCAL_PRINTER_PORTS or setPort moved it.
quint16 portFor(const QString& printerModel);
// Moves one model's port for this run (0 restores the default).
void setPort(const QString& printerModel, quint16 port);

// Whether the stub may answer its "STUB-" numbers (MOVARA_FISCAL_STUB_PRINTER=1, or set here).
bool stubAllowed();
void setStubAllowed(bool allowed);

}  // namespace rt_printer
