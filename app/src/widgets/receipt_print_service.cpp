/*
 * Turns a payment id or a receipt address into PDF bytes and, after a question, prints them.
 * tryPrintForPayment gathers the possible backend paths, fetches them in turn until one yields
 * bytes and hands these to confirmAndPrintReceiptBytes. The context widget may be destroyed during
 * a co_await, so both coroutines hold it in a QPointer and test it again before going on.
 */
#include "widgets/receipt_print_service.h"

#include "config/api_config.h"
#include "config/client_colors.h"
#include "core/http_types.h"
#include "core/log.h"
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

std::optional<QString> backendPathOf(const QString& receiptUrl) {
    const QString text = receiptUrl.trimmed();
    if (text.isEmpty()) return std::nullopt;
    if (text.startsWith(QLatin1String("/api/"))) return text;
    const QUrl url(text, QUrl::StrictMode);
    const QUrl base(ApiConfig::baseUrl());
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty()) return std::nullopt;
    // Scheme, host and port must all match, and an absent port counts as the default one: an https
    // address without a port matches a base that spells out 443.
    if (url.scheme() != base.scheme() || url.host().compare(base.host(), Qt::CaseInsensitive) != 0 ||
        url.port(url.scheme() == QLatin1String("https") ? 443 : 80) != base.port(base.scheme() == QLatin1String("https") ? 443 : 80))
        return std::nullopt;
    // Path and query stay percent-encoded, so an escaped character reaches the backend as it was
    // written; a fragment is dropped.
    QString path = url.path(QUrl::FullyEncoded);
    if (url.hasQuery()) path += QLatin1Char('?') + url.query(QUrl::FullyEncoded);
    return path;
}

std::function<void()> showLoadingReceiptDialog(QWidget* context) {
    PreparingFileDialog dialog = showPreparingFileDialog(context, std::nullopt, QStringLiteral("Caricamento ricevuta…"));
    return [dialog] { dialog.close(); };
}

// The bytes are taken by value, so the coroutine owns them for as long as the question stays open.
QCoro::Task<std::optional<ReceiptPrintResult>> confirmAndPrintReceiptBytes(QByteArray pdf, QWidget* context) {
    QPointer<QWidget> alive(context);
    if (!alive) co_return std::nullopt;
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
    // A dialog that ends without an answer counts as "No".
    if (!answer.value_or(false) || !alive) co_return std::nullopt;
    ReceiptPrintResult result;
    // Set before the attempt, so it is also true when the print is cancelled or throws.
    result.usedSystemDialog = true;
    try {
        result.success = printPdfWithSystemDialog(alive.data(), pdf, QStringLiteral("Ricevuta sportiva"));
        if (!result.success) result.error = QStringLiteral("Stampa annullata.");
    } catch (const std::exception& e) {
        result.error = QStringLiteral("Errore di stampa: ") + QString::fromUtf8(e.what());
    }
    co_return result;
}

// The client is held by reference across the fetches, so it must outlive the returned task.
QCoro::Task<std::optional<ReceiptPrintResult>> tryPrintForPayment(ApiClient& api, QWidget* context,
                                                                  std::optional<QString> receiptUrl,
                                                                  std::optional<QString> paymentId) {
    QPointer<QWidget> alive(context);
    ApiClient* client = &api;
    QList<QString> paths;
    // The payment's own path comes first and the receipt address second. The second is fetched
    // only when the first gave no bytes, whether by an error or by an empty reply; each round
    // shows its own loading dialog.
    if (paymentId && !paymentId->trimmed().isEmpty()) paths.append(ApiConfig::ownerReceiptPdf(paymentId->trimmed()));
    if (receiptUrl && !receiptUrl->trimmed().isEmpty()) {
        if (const std::optional<QString> path = backendPathOf(*receiptUrl)) paths.append(*path);
        else core::logLine(QStringLiteral("[RECEIPT] Receipt address outside the backend not fetched"));
    }
    QByteArray bytes;
    for (const QString& path : paths) {
        if (bytes.size() > 0 || !alive) break;
        std::function<void()> closeLoading = showLoadingReceiptDialog(alive.data());
        try {
            QCoro::Task<http::BytesReply> fetching = client->getBytes(path);
            const http::BytesReply reply = co_await std::move(fetching);
            bytes = reply.bytes;
        } catch (...) {
            core::logLine(QStringLiteral("[RECEIPT] Receipt PDF not fetched: ") + apiErrorText(std::current_exception()));
        }
        // Reached after a failed fetch too, since the catch above takes every exception; otherwise
        // the loading dialog would stay open.
        closeLoading();
    }
    if (bytes.isEmpty() || !alive) co_return std::nullopt;
    QCoro::Task<std::optional<ReceiptPrintResult>> printing = confirmAndPrintReceiptBytes(bytes, alive.data());
    const std::optional<ReceiptPrintResult> result = co_await std::move(printing);
    co_return result;
}

}  // namespace ReceiptPrintService
