#pragma once
// Fake fiscal printers ("RT") on the loopback network: small HTTP servers
// speaking the three protocols the desk prints with.
//
// - Epson FP-90III (SOAP, POST "/cgi-bin/fpmate.cgi"): answers
//   <response success="true" code="" status="2"> with the receipt counter
//   (fiscalReceiptNumber), the Z-report counter (zRepNumber) and the
//   printer's date and time.
// - Custom Q3X (JSON, POST "/api/v1/commands"): {"ok": true, "result":
//   {"receiptNumber", "zCounter"}}.
// - RCH PRINT!F (XML-RPC, POST "/RPC2", method "printReceipt"): a
//   methodResponse struct with "receiptNumber" and "zCounter".
//
// Each printer keeps a roll of what it printed (item text, cents, department,
// payment type, number) and counts its receipts; a request it cannot read is
// refused with 400 and prints nothing. Failures on demand: paper out and a
// printer fault in the protocol's own form, HTTP 500, silence (reads the
// request, never answers), refusal (nothing listens on the port until the
// fault changes), a reply that is not UTF-8, a reply that is no protocol
// answer, the protocol's plain "false"; and after printing: the answer lost
// (connection dropped), an answer without the counters, an answer held back
// until the test lets it go (late).
//
// They answer a network sweep's probes as the devices do: the Epson names
// itself in the "server" header of every answer (its print page refuses a
// GET with 405), the Custom serves "/api/v1/info", the RCH lists its
// methods to "system.listMethods".

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <optional>

class QTcpServer;
class QTcpSocket;

namespace fake {

enum class FiscalPrinterKind { epson, custom, rch };

// The printer model key of a kind ("epson_fp90", "custom_q3x", "rch_printf").
QString fiscalPrinterModel(FiscalPrinterKind kind);

struct PrintedReceipt {
    QString itemText;
    qint64 cents = 0;
    int department = 0;
    QString paymentType;  // as the protocol sent it: "0"/"2", "CASH"/"POS"/"OTHER", "contanti"/"carta"/"altro"
    int zRep = 0;
    int receipt = 0;
    QString number() const;  // "0012-0007"
};

struct PrinterRequest {
    QByteArray method;
    QByteArray path;
    QList<QPair<QByteArray, QByteArray>> headers;  // names in lower case
    QByteArray body;
    int answeredAtArrival = 0;  // how many requests had their answer when this one came
    std::optional<QByteArray> header(const QByteArray& name) const;
};

enum class PrinterFault {
    none,
    paperOut,      // the protocol's failure answer (Epson code, Custom "ok": false, RCH fault)
    printerFault,  // another failure answer of the protocol
    http500,
    silence,   // reads the request and never answers
    refuse,    // closes the connection as soon as it opens
    badUtf8,   // a 200 answer whose body is not UTF-8
    notAnAnswer,  // a 200 answer that is no reply of the protocol ("OK")
    // The printer prints, then:
    printedThenLost,  // the connection drops before any answer
    noCounters,       // answers success without its counters
    late,             // holds the answer until releaseLate()
    // The printer prints nothing and answers the protocol's plain "false".
    answerFalse,
};

class FakeFiscalPrinter final : public QObject {
    Q_OBJECT
public:
    explicit FakeFiscalPrinter(FiscalPrinterKind kind, QObject* parent = nullptr);
    ~FakeFiscalPrinter() override;

    // Listens on address (port 0: a free one). False when it cannot.
    bool listen(const QHostAddress& address = QHostAddress::LocalHost, quint16 port = 0);
    quint16 port() const;
    QString address() const;
    FiscalPrinterKind kind() const { return m_kind; }
    QString model() const { return fiscalPrinterModel(m_kind); }

    // The next `times` prints meet fault (times < 0: every one until cleared).
    // refuse closes the port until the fault is changed or cleared.
    void setFault(PrinterFault fault, int times = 1);
    // Faults by print: the n-th print job this printer reads (1 for the
    // first) meets plan[n]; a fault set by setFault comes first.
    void setFaultPlan(const QHash<int, PrinterFault>& plan) { m_plan = plan; }
    int printJobsRead() const { return m_jobs; }
    // Sends the answers held back by `late` (to a connection that may be gone).
    void releaseLate();
    int lateCount() const { return int(m_late.size()); }
    void clearFault() { setFault(PrinterFault::none, 0); }
    // The counters of the next receipt (the receipt counter goes up by one per print).
    void setCounters(int zRep, int lastReceipt);
    // Writes one line per printed receipt to the process log (the demo).
    void setLogging(bool on) { m_logging = on; }

    QList<PrintedReceipt> roll() const { return m_roll; }
    QList<PrinterRequest> requests() const { return m_requests; }
    int receiptsPrinted() const { return int(m_roll.size()); }
    // Runs the event loop until n requests arrived (a generous real-time bound).
    bool waitForRequests(int n, int timeoutMs = 30000) const;
    // Connections whose requests are kept waiting on purpose (silence).
    int silencedCount() const { return int(m_silenced.size()); }

Q_SIGNALS:
    void printed(const fake::PrintedReceipt& receipt);
    // An answer is held back by `late` (releaseLate sends it).
    void answerHeld();

private:
    void onConnection();
    void onReadable(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const PrinterRequest& request);
    PrinterFault takeFault();

    FiscalPrinterKind m_kind;
    QTcpServer* m_server;
    PrinterFault m_fault = PrinterFault::none;
    int m_faultTimes = 0;
    int m_zRep = 12;
    int m_lastReceipt = 0;
    bool m_logging = false;
    QList<PrintedReceipt> m_roll;
    QList<PrinterRequest> m_requests;
    QList<QPointer<QTcpSocket>> m_silenced;
    QList<QPair<QPointer<QTcpSocket>, QByteArray>> m_late;
    int m_answered = 0;
    QHash<int, PrinterFault> m_plan;
    int m_jobs = 0;  // print jobs read
    quint16 m_port = 0;
    QHostAddress m_address;
};

// Bodies of the protocols' answers (also what tests feed the readers).
namespace fiscal_replies {
QByteArray epsonSuccess(int zRep, int receipt);
QByteArray epsonFailure(const QString& code, const QString& status);
QByteArray customSuccess(int zRep, int receipt);
QByteArray customFailure(const QString& error, const QString& code);
QByteArray rchSuccess(int zRep, int receipt);
QByteArray rchFault(int code, const QString& text);
// Success without the counters, and the plain "false" of each protocol.
QByteArray epsonSuccessNoCounters();
QByteArray customSuccessNoCounters();
QByteArray rchSuccessNoCounters();
QByteArray epsonFalse();
QByteArray customFalse();
QByteArray rchFalse();
// The answer to "system.listMethods".
QByteArray rchMethodList();
}  // namespace fiscal_replies

}  // namespace fake
