/*
 * Fetches receipt PDFs and sends them to a printer, asking the user first where needed. The
 * address of a default printer is kept in the preferences; when it matches a listed printer the
 * job goes straight there, otherwise the system print dialog opens. For a payment, the PDF is
 * requested by payment id first and by the receipt link second. The coroutines hold their widgets
 * through guarded pointers and test them again after each wait, since a dialog or a request can
 * outlast the view.
 */
#include "widgets/receipts/receipt_print_service.h"

#include "config/api_config.h"
#include "config/client_colors.h"
#include "core/http_types.h"
#include "core/http_client.h"
#include "core/log.h"
#include "core/prefs.h"
#include "services/api_client.h"
#include "utils/api_error_text.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/layout.h"
#include "widgets/plan_format_sheet.h"

#include <QLabel>
#include <QList>
#include <QPointer>
#include <QUrl>

#include <exception>
#include <memory>

namespace ReceiptPrintService {

// Tells the backend's own addresses from foreign ones, and so decides in downloadReceiptPdf()
// whether the session's client is used. No value means a foreign, malformed or empty address.
std::optional<QString> backendPathOf(const QString& receiptUrl) {
    const QString text = receiptUrl.trimmed();
    if (text.isEmpty()) return std::nullopt;
    if (text.startsWith(QLatin1String("/api/"))) return text;
    const QUrl url(text, QUrl::StrictMode);
    const QUrl base(ApiConfig::baseUrl());
    // A relative address other than the "/api/" form has no scheme or host and is turned away
    // here.
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty()) return std::nullopt;
    // Scheme, host and port must all agree. Missing ports are filled in first, so an https address
    // that spells out port 443 matches a base without a port, while port 8443 does not.
    if (url.scheme() != base.scheme() || url.host().compare(base.host(), Qt::CaseInsensitive) != 0 ||
        url.port(url.scheme() == QLatin1String("https") ? 443 : 80) != base.port(base.scheme() == QLatin1String("https") ? 443 : 80))
        return std::nullopt;
    // The encoded form keeps percent escapes as they were, so an escaped slash doesn't turn into a
    // path separator. A fragment is not carried over.
    QString path = url.path(QUrl::FullyEncoded);
    if (url.hasQuery()) path += QLatin1Char('?') + url.query(QUrl::FullyEncoded);
    return path;
}

std::function<void()> showLoadingReceiptDialog(QWidget* context) {
    PreparingFileDialog dialog = showPreparingFileDialog(context, std::nullopt, QStringLiteral("Caricamento ricevuta…"));
    // The caller has to run the returned function on success and on failure alike, or the loading
    // dialog stays open.
    return [dialog] { dialog.close(); };
}

namespace {

core::Prefs& receiptPrefs() {
    // Created on first use and deliberately not deleted, so the reference stays valid until the
    // process ends, even during the destruction of other statics.
    static core::Prefs* prefs = new core::Prefs();
    return *prefs;
}

QString storedPrinterUrl() { return receiptPrefs().getString(QLatin1String(kReceiptPrinterPref)).value_or(QString()); }

// "Stampa ricevuta?": true only for "Stampa".
QCoro::Task<bool> askToPrint(QWidget* context) {
    auto* body = ui::text(QStringLiteral("La ricevuta sportiva è pronta. Vuoi stamparla ora?"),
                          ui::TextStyle::of(13.5, 400, ClientColors::textPrimary()));
    body->setWordWrap(true);
    body->setObjectName(QStringLiteral("receiptPrintQuestion"));
    AppDialogOptions<bool> options;
    options.actionsBuilder = [](const DialogRoute<bool>& route) {
        auto* no = new AppActionButton(QStringLiteral("No"), [route] { route.pop(false); });
        no->setObjectName(QStringLiteral("receiptPrintNo"));
        auto* yes = new AppActionButton(QStringLiteral("Stampa"), [route] { route.pop(true); }, AppActionVariant::primary);
        yes->setObjectName(QStringLiteral("receiptPrintYes"));
        return QList<QWidget*>{no, yes};
    };
    const QString title = QStringLiteral("Stampa ricevuta?");
    QCoro::Task<std::optional<bool>> asking = showAppDialog<bool>(context, title, body, options);
    const std::optional<bool> answer = co_await std::move(asking);
    // A dialog closed without pressing a button gives no answer, which counts as "No".
    co_return answer.value_or(false);
}

ReceiptPrintResult receiptFailure(QString error) {
    ReceiptPrintResult r;
    r.error = std::move(error);
    return r;
}

// The PDF of a receipt address: on the session's client for the backend's
// own addresses, on a plain client (no session headers) for any other web
// address; empty when it cannot be had (the request's error in *failure when
// one failed).
QCoro::Task<QByteArray> downloadReceiptPdf(ApiClient* client, QString receiptUrl, std::exception_ptr* failure) {
    QByteArray bytes;
    try {
        if (const std::optional<QString> path = backendPathOf(receiptUrl)) {
            QCoro::Task<http::BytesReply> fetching = client->getBytes(*path);
            bytes = (co_await std::move(fetching)).bytes;
        } else {
            const QUrl url(receiptUrl.trimmed(), QUrl::StrictMode);
            // Anything but an http or https address with a host gives empty bytes and leaves
            // *failure untouched, since no request was made.
            if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")) ||
                url.host().isEmpty())
                co_return QByteArray();
            http::BaseOptions base;
            base.connectTimeoutMs = 20000;
            base.receiveTimeoutMs = 20000;
            // Held in the coroutine's frame, so the client outlives the wait for its reply.
            auto plain = std::make_unique<http::HttpClient>(base);
            http::RequestOptions request = plain->makeRequest(QStringLiteral("GET"), url.toString(QUrl::FullyEncoded));
            request.responseType = http::ResponseType::bytes;
            QCoro::Task<http::HttpResponse> fetching = plain->fetch(std::move(request));
            bytes = (co_await std::move(fetching)).bytes;
        }
    } catch (...) {
        core::logLine(QStringLiteral("[RECEIPT] Receipt PDF not downloaded: ") + apiErrorText(std::current_exception()));
        // The exception is kept rather than rethrown: the caller sees empty bytes and can still
        // word the message after the real cause.
        if (failure) *failure = std::current_exception();
        bytes.clear();
    }
    co_return bytes;
}

}  // namespace

// The stored address is looked up among the printers present now. One that is no longer listed
// gives no value, as if none had been chosen, but the preference stays and works again when the
// printer returns.
std::optional<SystemPrinter> getDefaultPrinter() {
    const QString url = storedPrinterUrl();
    if (url.isEmpty()) return std::nullopt;
    try {
        for (const SystemPrinter& p : receiptPrintBackend().listPrinters())
            if (p.url == url) return p;
    } catch (const std::exception& e) {
        core::logLine(QStringLiteral("[RECEIPT] Printers not listed: ") + QString::fromUtf8(e.what()));
    }
    return std::nullopt;
}

void setDefaultPrinter(const SystemPrinter& printer) {
    // The address alone is stored; the printer's other details come from a fresh listing in
    // getDefaultPrinter().
    receiptPrefs().setString(QLatin1String(kReceiptPrinterPref), printer.url);
    receiptPrefs().sync();
}

void clearDefaultPrinter() {
    receiptPrefs().remove(QLatin1String(kReceiptPrinterPref));
    receiptPrefs().sync();
}

// Keeps two cases apart: an empty list without an error means there are no printers, an empty list
// with an error means that listing them failed.
PrinterListReport listPrintersDiagnostic() {
    PrinterListReport report;
    try {
        report.printers = receiptPrintBackend().listPrinters();
    } catch (const std::exception& e) {
        report.error = QString::fromUtf8(e.what());
        report.printers.clear();
    }
    return report;
}

std::optional<SystemPrinter> pickAndSaveDefaultPrinter(QWidget* context) {
    const std::optional<SystemPrinter> picked = receiptPrintBackend().pickPrinter(context);
    // Closing the chooser without a choice leaves an earlier default as it was.
    if (picked) setDefaultPrinter(*picked);
    return picked;
}

// Returns the default at once when there is one, without a dialog. No value covers a refusal, a
// dismissed prompt, a cancelled chooser and a view that went away, so callers must not read it as
// an error.
QCoro::Task<std::optional<SystemPrinter>> ensurePrinterChosenWithPrompt(QWidget* context) {
    if (std::optional<SystemPrinter> printer = getDefaultPrinter()) co_return printer;
    QPointer<QWidget> alive(context);
    if (!alive) co_return std::nullopt;
    auto* body = ui::text(QStringLiteral("Non hai ancora impostato una stampante predefinita per le ricevute. Vuoi sceglierne una "
                                         "ora? Le stampe successive andranno direttamente lì, senza passare dalla finestra di "
                                         "stampa ogni volta."),
                          ui::TextStyle::of(13, 400, ClientColors::textSecondary()));
    body->setWordWrap(true);
    body->setObjectName(QStringLiteral("receiptPrinterPrompt"));
    AppDialogOptions<bool> options;
    options.actionsBuilder = [](const DialogRoute<bool>& route) {
        auto* no = new AppActionButton(QStringLiteral("No, stampa ora"), [route] { route.pop(false); });
        no->setObjectName(QStringLiteral("receiptPrinterPromptNo"));
        auto* yes = new AppActionButton(QStringLiteral("Scegli stampante"), [route] { route.pop(true); }, AppActionVariant::primary);
        yes->setObjectName(QStringLiteral("receiptPrinterPromptPick"));
        return QList<QWidget*>{no, yes};
    };
    const QString title = QStringLiteral("Imposta stampante predefinita?");
    QCoro::Task<std::optional<bool>> asking = showAppDialog<bool>(context, title, body, options);
    const std::optional<bool> answer = co_await std::move(asking);
    // The view may have been deleted while the prompt was open, so it is tested again before it
    // becomes the chooser's parent.
    if (!answer.value_or(false) || !alive) co_return std::nullopt;
    co_return pickAndSaveDefaultPrinter(alive.data());
}

// Reports each outcome through the result; a std::exception from the backend is turned into an
// error text as well.
ReceiptPrintResult printReceiptBytes(const QByteArray& pdf, const QString& jobName, QWidget* parent) {
    ReceiptPrintResult result;
    try {
        ReceiptPrintBackend& backend = receiptPrintBackend();
        if (const std::optional<SystemPrinter> printer = getDefaultPrinter()) {
            result.success = backend.printDirect(*printer, pdf, jobName);
            // A refusal by the default printer ends the attempt: the system dialog is not opened
            // as a second try.
            if (!result.success) result.error = QStringLiteral("La stampante predefinita ha rifiutato il lavoro.");
            return result;
        }
        result.success = backend.printWithDialog(parent, pdf, jobName);
        // Set when the dialog really printed, so a cancelled one doesn't count as used.
        result.usedSystemDialog = result.success;
        // ReceiptPreviewPage compares against this exact text to keep quiet about a cancelled
        // dialog. Change both together.
        if (!result.success) result.error = QStringLiteral("Stampa annullata.");
    } catch (const std::exception& e) {
        // Replaces the whole result, so nothing set before the exception remains in it.
        result = receiptFailure(QStringLiteral("Errore di stampa: ") + QString::fromUtf8(e.what()));
    }
    return result;
}

// No value means that nothing was tried, because the view was gone or the answer was not "Stampa".
// A result means that a print was attempted, whether or not it succeeded.
QCoro::Task<std::optional<ReceiptPrintResult>> confirmAndPrintReceiptBytes(QByteArray pdf, QWidget* context) {
    QPointer<QWidget> alive(context);
    if (!alive) co_return std::nullopt;
    const bool yes = co_await askToPrint(context);
    if (!yes || !alive) co_return std::nullopt;
    co_return printReceiptBytes(pdf, QStringLiteral("Ricevuta sportiva"), alive.data());
}

// Tries the payment's own PDF, then the receipt link. A result with an error is meant to be shown;
// no value means there was nothing to print, the user declined, or neither the view nor its window
// is left.
QCoro::Task<std::optional<ReceiptPrintResult>> tryPrintForPayment(ApiClient& api, QWidget* context,
                                                                  std::optional<QString> receiptUrl,
                                                                  std::optional<QString> paymentId) {
    QPointer<QWidget> alive(context);
    // Where the question goes when the view itself went away meanwhile (a
    // row rebuilt by a reload): the window it was shown in.
    QPointer<QWidget> window(context ? context->window() : nullptr);
    // Evaluated anew at each use, because the view, and then the window, can disappear during any
    // of the waits.
    auto over = [&]() -> QWidget* { return alive ? alive.data() : window.data(); };
    ApiClient* client = &api;
    // A missing or blank id becomes empty, and so does the link, so one test below covers both
    // cases.
    const QString id = paymentId.value_or(QString()).trimmed();
    const QString link = receiptUrl.value_or(QString()).trimmed();
    // The last failed request: a time-out or a server out of reach is said as such.
    std::exception_ptr failure;
    const QString notFetched = QStringLiteral("Impossibile scaricare la ricevuta dal server.");
    if (!id.isEmpty() && over()) {
        std::function<void()> closeLoading = showLoadingReceiptDialog(over());
        QByteArray bytes;
        try {
            QCoro::Task<http::BytesReply> fetching = client->getBytes(ApiConfig::ownerReceiptPdf(id));
            bytes = (co_await std::move(fetching)).bytes;
        } catch (...) {
            core::logLine(QStringLiteral("[RECEIPT] Receipt PDF not fetched: ") + apiErrorText(std::current_exception()));
            // Not returned yet, because the link may still deliver the receipt. The exception is
            // kept for the message in case there is no link.
            failure = std::current_exception();
            bytes.clear();
        }
        // Runs after success and failure alike, and before the print question, so the two dialogs
        // don't overlap.
        closeLoading();
        // Empty bytes, from a failed request or an empty reply, fall through to the link.
        if (!bytes.isEmpty()) {
            if (!over()) co_return std::nullopt;
            // Once the PDF has arrived the answer is final: after a "No" the link is not tried, so
            // the question isn't asked twice.
            QCoro::Task<std::optional<ReceiptPrintResult>> printing = confirmAndPrintReceiptBytes(bytes, over());
            const std::optional<ReceiptPrintResult> result = co_await std::move(printing);
            co_return result;
        }
    }
    // With neither id nor link there was no request to report on, and the function ends without a
    // value.
    if (link.isEmpty()) {
        // Nothing else to try: said, never silent.
        if (!id.isEmpty() && over()) co_return receiptFailure(loadFailureText(failure, notFetched));
        co_return std::nullopt;
    }
    if (!over()) co_return std::nullopt;
    // On this path the question comes before the download, so a foreign address is not contacted
    // unless the user wants to print.
    const bool yes = co_await askToPrint(over());
    if (!yes || !over()) co_return std::nullopt;
    // Forgets the error of the request by id, so a message below speaks of the link. It stays null
    // if the address is rejected before any request.
    failure = nullptr;
    QCoro::Task<QByteArray> downloading = downloadReceiptPdf(client, link, &failure);
    const QByteArray pdf = co_await std::move(downloading);
    if (pdf.isEmpty()) co_return receiptFailure(loadFailureText(failure, notFetched));
    // The download can outlast both the view and its window; the PDF is then dropped instead of
    // printed without a parent.
    if (!over()) co_return std::nullopt;
    co_return printReceiptBytes(pdf, QStringLiteral("Ricevuta sportiva"), over());
}

}  // namespace ReceiptPrintService
