// "Incassato" of a PT-pack request: the question with the amount, the
// "Verifica" of a lost answer and the receipt of the confirmed payment.

#include "widgets/desk/pt_pack_cash.h"

#include "core/json.h"
#include "services/pt_pack_service.h"
#include "utils/money.h"
#include "utils/number_text.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_toast.h"
#include "widgets/receipts/receipt_print_service.h"

#include <QPointer>
#include <QWidget>

namespace pt_pack_cash {

namespace {

// Only a JSON number counts: 49.5 becomes 4950 cents. A missing price, one sent as text or one
// that does not convert gives 0.
qint64 packCashCents(const QJsonObject& request) {
    const QJsonValue v = request.value(QLatin1String("price_paid"));
    return v.isDouble() ? money::centsFromEuros(v.toDouble()).value_or(0) : 0;
}

// Strings pass unchanged and numbers go through json::textOf; null, booleans, lists and maps come
// back empty, so callers need to test only for an empty text.
QString packCashText(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString() : v.isDouble() ? json::textOf(v) : QString();
}

}  // namespace

QString amountText(const QJsonObject& request) { return number_text::price(packCashCents(request)); }

// A missing client becomes "questo cliente" and a missing pack name drops the whole "per «…»"
// part, so the sentence stays whole either way.
QString question(const QJsonObject& request) {
    const QString client = packCashText(request, "client_name");
    const QString pack = packCashText(request, "name");
    QString text = QStringLiteral("Confermi di aver incassato ") + amountText(request) + QStringLiteral(" in contanti da ") +
                   (client.isEmpty() ? QStringLiteral("questo cliente") : client);
    if (!pack.isEmpty()) text += QString::fromUtf8(" per «") + pack + QString::fromUtf8("»");
    return text + QLatin1Char('?');
}

// The request is taken by value, and the texts and options are locals of the coroutine, so they
// last while the dialog is open. A dismissed dialog gives no value, which counts as a no.
QCoro::Task<bool> confirm(QWidget* context, QJsonObject request) {
    ConfirmDialogOptions options;
    options.confirmLabel = QStringLiteral("Conferma incasso");
    options.cancelLabel = QStringLiteral("Annulla");
    const QString title = QStringLiteral("Incassa pacchetto PT");
    const QString message = question(request);
    QCoro::Task<std::optional<bool>> asking = showConfirmDialog(context, title, message, options);
    const std::optional<bool> yes = co_await std::move(asking);
    co_return yes.value_or(false);
}

QString unknownText() {
    return QString::fromUtf8("L'incasso potrebbe essere già registrato: «Verifica» controlla se la richiesta è ancora in attesa "
                             "(non verrà registrato due volte).");
}

// The service is kept alive by its shared pointer, but the store is a bare pointer and must
// outlive the read. The answer starts as unknown and changes only after a successful read.
QCoro::Task<money_intents::Answer> verify(std::shared_ptr<PtPackService> service, MoneyIntentStore* store, QString requestId) {
    const QString intent = pt_pack_requests::acceptIntent(requestId);
    money_intents::Answer answer;
    answer.outcome = money_intents::Outcome::unknown;
    // Only an intent whose answer was lost may be settled here; in any other state the pending
    // list is not even read.
    if (!store->unknown(intent)) {
        answer.detail = QStringLiteral("Richiesta ancora in corso");
        co_return answer;
    }
    std::optional<bool> waiting;
    try {
        QCoro::Task<QList<QJsonObject>> reading = service->pendingRequests();
        const QList<QJsonObject> pending = co_await std::move(reading);
        // Set only once the read has succeeded, so a failed read cannot pass for a request that is
        // gone.
        waiting = false;
        for (const QJsonObject& r : pending)
            if (json::textOf(r.value(QLatin1String("id"))) == requestId) waiting = true;
    } catch (...) {
        answer.detail = QStringLiteral("Lettura delle richieste non riuscita");
        co_return answer;
    }
    // Sent again meanwhile: only that sending settles it.
    if (!store->unknown(intent)) co_return answer;
    // With pending ids 4 and 9, request 9 is still waiting and can be accepted again, while
    // request 7 is gone and so counts as taken.
    if (*waiting) {
        store->markNotApplied(intent);
        answer.outcome = money_intents::Outcome::notApplied;
    } else {
        store->resolve(intent);
        answer.outcome = money_intents::Outcome::confirmed;
    }
    co_return answer;
}

// Either the id or the address is enough to go on. The api is held by value because the print
// service works on a reference to it across the wait.
QCoro::Task<void> offerReceipt(QWidget* context, std::shared_ptr<ApiClient> api, QJsonObject reply) {
    const QString paymentId = packCashText(reply, "payment_id");
    const QString receiptUrl = packCashText(reply, "receipt_url");
    if ((paymentId.isEmpty() && receiptUrl.isEmpty()) || !api || !context) co_return;
    QPointer<QWidget> alive(context);
    // Empty texts become nullopt, so the print service sees an absent value and not an empty one.
    const std::optional<QString> urlArg = receiptUrl.isEmpty() ? std::nullopt : std::optional<QString>(receiptUrl);
    const std::optional<QString> idArg = paymentId.isEmpty() ? std::nullopt : std::optional<QString>(paymentId);
    QCoro::Task<std::optional<ReceiptPrintResult>> printing = ReceiptPrintService::tryPrintForPayment(*api, context, urlArg, idArg);
    const std::optional<ReceiptPrintResult> printed = co_await std::move(printing);
    // Only a failure that carries a message is reported, and only while the widget still exists;
    // no result at all stays silent.
    if (alive && printed && !printed->success && printed->error && !printed->error->isEmpty())
        showAppToast(alive, QStringLiteral("Stampa ricevuta: ") + *printed->error, ToastOptions::errorIf(true));
}

}  // namespace pt_pack_cash
