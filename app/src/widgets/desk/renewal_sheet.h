#pragma once
// Renewing one client's membership at the desk: a plan of the gym, a summary
// with the applicable offer, then the money, in cash (confirmed by hand in a
// gym that takes payments by hand), on the card terminal or through a
// checkout link shown as a QR code for the client's phone; then the outcome
// with the new expiry and the receipt print.
//
// A charge is sent with one idempotency key however often it is sent again
// (a lost reply, "Riprova"), so a repeat never charges or renews twice; a
// refusal of the backend (4xx) ends the key. The terminal payment is followed
// by the desk's terminal wait (DeskTerminalWait): failed reads are read
// again, 3 minutes without an answer say "Verifica sul terminale" with
// "Controlla di nuovo", "Riprova" reads the same payment before it would
// start another one, and closing while the reader waits asks and then
// cancels the payment. When the backend refuses the renewal after the card
// was charged the sheet says "Pagamento riuscito, rinnovo non registrato"
// and retries only the renewal, with the same payment. Cancelling a
// checkout link first reads its status once, so a link paid meanwhile ends
// as a success. Amounts are integer cents.
//
// The terminal payment's key and id are kept in the session's money intents
// ("renewal-card/<client>", services/reader_payment_intent.h) until the
// reader settled it: a sheet opened again, or the program started again,
// while the payment may be live on the reader opens on "Esito non
// confermato" with "Verifica", which asks the reader (through the backend)
// under that key and never starts a second payment.

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "services/money_intents.h"

class DeskTerminalWait;
struct MoneyQuestion;
class OwnerService;
class QVBoxLayout;
class QHBoxLayout;

namespace core {
class ProviderContainer;
}

class RenewalSheet : public QWidget {
    Q_OBJECT
public:
    enum class Step { plan, summary, posWaiting, qrWaiting, processing, success, error };

    RenewalSheet(core::ProviderContainer& container, QString clientId, QString clientName, std::optional<QString> planId,
                 std::function<void()> onDone, std::function<void()> close, QWidget* parent = nullptr);
    ~RenewalSheet() override;

    // "35 €", "35,50 €", "USD 10".
    static QString priceLabel(double amount, const QString& currency);
    // "Mensile", "3 mesi", "24 mesi"; empty without a value.
    static QString durationLabel(const QJsonValue& months);
    // "05/03/2025" in local time; "-" when absent or empty; a text that is no date as it is.
    static QString formatDate(const QJsonValue& value);
    static QString paymentMethodLabel(const QString& method);
    // The configuration hint under an error text, or empty.
    static QString errorHint(const QString& error);
    // What a failed request says on this sheet.
    static QString stripeErrorMessage(std::exception_ptr error);
    static QString stepTitle(Step step);

    Step step() const { return m_step; }
    QString paymentMode() const { return m_paymentMode; }
    QString method() const { return m_method; }
    bool loadingPlans() const { return m_loadingPlans; }
    const QList<QJsonObject>& plans() const { return m_plans; }
    std::optional<QJsonObject> selectedPlan() const { return m_selectedPlan; }
    std::optional<QString> error() const { return m_error; }
    std::optional<QJsonObject> result() const { return m_result; }
    std::optional<QString> checkoutUrl() const { return m_checkoutUrl; }
    // The link's wait ran out: "Pagamento non ancora ricevuto" with "Controlla di nuovo".
    bool checkoutTimedOut() const { return m_qrTimedOut; }
    // A checkout link of this renewal was shown (by this sheet or an earlier
    // one) and may still be paid: no other payment is taken for the renewal.
    bool linkStillPayable() const { return keptLink().has_value(); }
    std::optional<QString> paymentIntentId() const;
    bool isTestMode() const { return m_isTestMode; }
    // The card was charged and the renewal is still to be recorded.
    bool renewalPendingAfterCharge() const { return m_chargedIntent.has_value(); }
    // The terminal did not answer within its wait.
    bool terminalUnverified() const { return m_unverified; }
    // "Annulla pagamento" was pressed and the reader has not answered yet.
    bool cancellingOnTerminal() const { return m_cancelling; }
    // The reader refused "Annulla pagamento": the card read is being charged, and followed.
    bool cardBeingCharged() const { return m_cardBeingCharged; }
    // A card payment of this member was left on the reader by an earlier
    // sheet or run, its outcome not known yet ("Verifica").
    bool cardPaymentUnknown() const { return m_cardUnknown; }

    void selectPlan(const QJsonObject& plan);
    void setMethod(const QString& method);
    void toSummary();
    void toPlan();
    QCoro::Task<void> _submitRenewal();
    QCoro::Task<void> _cancelPosPayment();
    QCoro::Task<void> _cancelQrCheckout();
    QCoro::Task<void> _checkAgain();
    QCoro::Task<void> _retry();
    // "Verifica" of a renewal whose reply was lost: the backend is asked what
    // became of the renewal sent under its key; success when it was recorded,
    // the summary again (same key) only when it was not.
    QCoro::Task<void> _verifyRenewal();
    // "Verifica" of a card payment left on the reader: the reader is asked
    // under the payment's key; paid, the renewal is recorded for it; still
    // waiting for a card, the wait resumes; cancelled or never created, the
    // summary again (nothing was charged).
    QCoro::Task<void> _verifyCardPayment();
    QCoro::Task<void> _simulatePosTap();
    void copyLink();

    QSize sizeHint() const override;

private:
    QCoro::Task<void> _loadPlans();
    QCoro::Task<void> _loadPaymentMode();
    QCoro::Task<void> _doSubmitRenewal();
    QCoro::Task<void> _startPosPayment(QJsonObject plan);
    QCoro::Task<void> _followPos();
    // The card went through: the renewal for that payment.
    QCoro::Task<void> _renewForCharge();
    void _terminalCanceled();
    // Cancels the payment on the reader and follows the answer: off the
    // reader (summary), read meanwhile (renewed), or unsure ("Verifica").
    QCoro::Task<void> _settleCancel();
    // The reader neither dropped nor settled the payment.
    void _cancelUnsure();
    QCoro::Task<void> _startQrCheckout(QJsonObject plan);
    QCoro::Task<void> _pollQrStatus(QString sessionId);
    // One read of the checkout: pending, ended (paid, cancelled, expired, or a
    // failure on the last chance) or failed.
    QCoro::Task<int> _readQrOnce(QString sessionId, bool lastChance);
    // A checkout link read until a read succeeds (a few tries): ended (paid:
    // the sheet shows the success), closed (expired or cancelled), open, or
    // unread (every read failed).
    enum class LinkState { ended, closed, open, unread };
    QCoro::Task<LinkState> _readLink(QString sessionId);
    // The checkout link of this member's renewal, kept in the session's money
    // intents ("renewal-link/<client>") from its creation until it is read as
    // paid, expired or cancelled: {"session_id", "checkout_url", "expires_at"
    // when the backend gave it, "plan_id", "amount_cents"}; none when no link
    // shown may still be paid.
    QString linkIntentName() const;
    std::optional<QJsonObject> keptLink() const;
    void endLink(const QString& sessionId);
    void keepLinkExpiry(const QString& sessionId, const QJsonValue& expires);
    void _resumeLink();
    // What the desk is told while a link shown may still be paid.
    QString linkStillPayableText() const;
    static QString linkExpiryLabel(const QJsonValue& expires);
    QCoro::Task<void> _finalizeRenewal(QJsonObject plan, std::optional<QString> paymentIntentId, std::optional<QString> offerId);
    void _succeeded(const QJsonObject& result);
    void _autoPrintRicevuta(const QJsonObject& result);
    QCoro::Task<void> askToLeave();
    QCoro::Task<void> askToLeaveLink();
    void setStep(Step step);
    void fail(const QString& text);
    void rebuild();
    QWidget* buildBody();
    QWidget* buildPlanStep();
    QWidget* buildSummaryStep();
    QWidget* buildPosStep();
    QWidget* buildQrStep();
    QWidget* buildProcessingStep();
    QWidget* buildSuccessStep();
    QWidget* buildErrorStep();
    void buildFooter();
    void toast(const QString& text, bool error = false);
    qint64 planPriceCents(const QJsonObject& plan) const;
    QString renewalKey();
    // The renewal's intent in the session's store ("renewal/<client>"): its key, its state.
    QString renewalIntentName() const;
    // The reads that find the renewal's payment of that amount, the line
    // shown when its answer was lost, and what the desk is asked to look at
    // when the reads cannot tell.
    money_intents::Reads renewalReads(qint64 cents) const;
    QString renewalUnknownText(bool resumed) const;
    MoneyQuestion renewalQuestion() const;
    void dropRenewalKey();
    void _resumeUnknownRenewal();
    // The card payment's intent ("renewal-card/<client>"), kept until the reader settled it.
    QString cardIntentName() const;
    void _resumeCardPayment();

    core::ProviderContainer& m_container;
    std::shared_ptr<OwnerService> m_service;
    QString m_clientId;
    QString m_clientName;
    std::optional<QString> m_planId;
    std::function<void()> m_onDone;
    std::function<void()> m_close;

    QList<QJsonObject> m_plans;
    bool m_loadingPlans = true;
    std::optional<QString> m_plansError;
    std::optional<QJsonObject> m_selectedPlan;
    QString m_method = QStringLiteral("cash");
    QString m_paymentMode = QStringLiteral("stripe");
    Step m_step = Step::plan;
    std::optional<QJsonObject> m_result;
    std::optional<QString> m_error;
    DeskTerminalWait* m_wait = nullptr;
    bool m_isTestMode = false;
    bool m_unverified = false;
    std::optional<QString> m_chargedIntent;
    std::optional<QString> m_checkoutUrl;
    std::optional<QString> m_sessionId;
    int m_qrSeq = 0;
    bool m_qrTimedOut = false;            // the link was followed for its whole wait
    bool m_checkingLink = false;          // a link is being read before anything else
    bool m_linkResumed = false;           // the link shown is one an earlier sheet showed (or this one, again)
    bool m_submitting = false;
    bool m_asking = false;
    bool m_creatingPayment = false;  // the terminal payment's creation is on the wire
    bool m_cancelling = false;       // "Annulla pagamento" waits for the reader's answer
    bool m_cardBeingCharged = false;  // the reader refused the cancel: the card read is being charged
    // The charge on its way: one key for the renewal request; the terminal
    // payment's is kept in the session's store until the reader settled it.
    std::optional<QString> m_renewKey;
    std::optional<MoneyIntentStore::Intent> m_renewSent;  // the renewal as it was last sent (what "Verifica" looks for)
    qint64 m_renewCents = -1;  // the amount of the renewal in cash (after the offer); -1: the plan's price
    std::shared_ptr<MoneyIntentStore> m_intents;
    bool m_renewUnknown = false;  // the last renewal got no answer: its key stays through edits
    bool m_cardUnknown = false;   // resumed: a card payment left on the reader, not verified yet

    QWidget* m_bar = nullptr;
    QVBoxLayout* m_body = nullptr;
    QHBoxLayout* m_footer = nullptr;
};

// Opens the renewal sheet over context (centred, at most 480 px wide on a
// desktop); completes when it closes. onDone runs once the backend has
// confirmed the renewal, also when the sheet was closed meanwhile.
QCoro::Task<void> showRenewalSheet(QWidget* context, core::ProviderContainer& container, QString clientId,
                                   QString clientName, std::optional<QString> planId, std::function<void()> onDone);
