#pragma once
// Client purchases paid on a card checkout page in the browser, and
// cancellations run behind a blocking overlay.
//
//   const bool paid = co_await runKeptPurchase(this, checkout, AppLang::t("Inizia"), message, title, checkPaid);
//
// runKeptPurchase asks for the checkout address, opens it in the browser
// (only an https page, or http on loopback), covers the window with the
// processing overlay and asks checkPaid every 1.5 s until the time limit
// (30 s unless given); waits run on the program clock. It ends with the
// success modal and its confetti, a failure modal with "Riprova", or quietly
// when the person pressed "Annulla" while the page was open.
//
// The purchase is paid once whatever is lost on the way: the checkout is
// asked for under one idempotency key, kept in the session's money intents
// (services/money_intents.h) under the purchase's intent until the purchase
// reads as paid. While that request is on the wire nothing closes the
// overlay. A lost reply, a time-out or a 5xx shows "Esito non confermato"
// with "Verifica" (the key looked up: the checkout it made is opened, or,
// when nothing was made, the same key is sent again). A purchase whose
// checkout was asked for and not yet seen paid (the window or the program
// went meanwhile, "Annulla" on the open page, or the deadline passed) shows
// "Esito non confermato" too: "Verifica" reads whether it was paid and, when
// unpaid, looks the key up and opens the checkout it made again, asking for
// nothing new. A read that fails or cannot be read tells nothing.

#include <QColor>
#include <QJsonObject>
#include <QString>
#include <QWidget>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class AppDialogBox;
class ApiClient;
class MoneyIntentStore;
namespace money_intents {
struct Answer;
}

using CheckPaid = std::function<QCoro::Task<bool>()>;

// The checkout request of a purchase paid once.
struct KeptCheckout {
    std::shared_ptr<ApiClient> api;
    std::shared_ptr<MoneyIntentStore> store;  // the session's money intents
    QString intent;                           // the purchase: "purchase/trainer-plan/<offering>"
    QString path;                             // POST, answered with {"checkout_url"}
    QJsonObject body;                         // sent with the intent's "idempotency_key"
    // A refusal the caller answers itself (true): the purchase ends there,
    // false, without the failure modal. None: the failure modal with "Riprova".
    std::function<bool(const money_intents::Answer&)> takeRefusal;
};

// True when the purchase was confirmed.
QCoro::Task<bool> runKeptPurchase(QWidget* context, KeptCheckout checkout, QString successButtonLabel, QString successMessage,
                                  QString successTitle, CheckPaid checkPaid, std::function<void()> onSuccess = {},
                                  qint64 pollTimeoutMs = 30000);

// True when the cancellation request succeeded.
QCoro::Task<bool> runCancelFlow(QWidget* context, std::function<void()> onDone, std::function<QCoro::Task<void>()> cancelAction,
                                QString busyLabel, QString successMessage, QString successTitle);

namespace purchase_flow {

// The text shown for a failed checkout or cancellation.
QString humanizeError(std::exception_ptr error);
inline constexpr qint64 kPollIntervalMs = 1500;
// Whether the purchase's checkout was asked for (or is being asked for) and
// not yet seen paid: it opens again on "Esito non confermato".
bool purchasePending(const MoneyIntentStore& store, const QString& intent);

}  // namespace purchase_flow

// The processing dialog: a spinner in the accent colour, the title, the
// message, and "Annulla" only when a cancel action is given.
class PurchaseProcessingOverlay : public QWidget {
    Q_OBJECT
public:
    PurchaseProcessingOverlay(const QString& title, const QString& message, std::function<void()> onCancel,
                              QWidget* parent = nullptr);
};
