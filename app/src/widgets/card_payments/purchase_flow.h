#pragma once
// Client purchases paid on a card checkout page in the browser, and
// cancellations run behind a blocking overlay.
//
//   const bool paid = co_await runStripePurchase(this, startCheckout, AppLang::t("Inizia"), message, title, checkPaid);
//
// runStripePurchase asks startCheckout for the checkout address, opens it in
// the browser (only an https page, or http on loopback), covers the window
// with the processing overlay and asks checkPaid every 1.5 s until the time
// limit (30 s unless given). It ends with the success modal and its confetti,
// a failure or not-confirmed modal with "Riprova" (after a failure a retry
// starts a new attempt with a new checkout; after "Pagamento non confermato"
// the checkout shown is read first, and a paid one ends as the success it
// is), or quietly when the user pressed "Annulla"
// (then the browser is not opened if the address had not arrived yet).
// Waits run on the program clock.

#include <QColor>
#include <QString>
#include <QWidget>
#include <exception>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class AppDialogBox;

using StartCheckout = std::function<QCoro::Task<QString>()>;
using CheckPaid = std::function<QCoro::Task<bool>()>;

// True when the purchase was confirmed.
QCoro::Task<bool> runStripePurchase(QWidget* context, StartCheckout startCheckout, QString successButtonLabel,
                                    QString successMessage, QString successTitle, CheckPaid checkPaid,
                                    std::function<void()> onSuccess = {}, qint64 pollTimeoutMs = 30000);

// True when the cancellation request succeeded.
QCoro::Task<bool> runCancelFlow(QWidget* context, std::function<void()> onDone, std::function<QCoro::Task<void>()> cancelAction,
                                QString busyLabel, QString successMessage, QString successTitle);

namespace purchase_flow {

// The text shown for a failed checkout or cancellation.
QString humanizeError(std::exception_ptr error);
inline constexpr qint64 kPollIntervalMs = 1500;

}  // namespace purchase_flow

// The processing dialog: a spinner in the accent colour, the title, the
// message, and "Annulla" only when a cancel action is given.
class PurchaseProcessingOverlay : public QWidget {
    Q_OBJECT
public:
    PurchaseProcessingOverlay(const QString& title, const QString& message, std::function<void()> onCancel,
                              QWidget* parent = nullptr);
};
