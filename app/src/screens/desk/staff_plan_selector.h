#pragma once
// The desk's plan change for one member: the gym's plans; a member without a
// plan gets the tapped one at once, a member with one sees a priced preview
// (current plan, new plan, credit, amount due) and confirms it, paid in cash
// or on the card terminal.
//
// The terminal payment is created through the backend and its status read
// every 2 s on the program clock. A failed read is read again; after 3
// minutes without an answer the view says "Verifica sul terminale" with
// "Controlla di nuovo". "Riprova" after a failure first reads the same
// payment again and starts a new one only when that payment was cancelled or
// never created, so a card is not charged twice. Closing the sheet while the
// reader waits asks first and then cancels the payment. When the backend
// refuses the change after the card was charged, the view keeps "Pagamento
// riuscito, piano non registrato" and retries only the change. While the
// change is on the wire (in cash too) nothing closes the sheet. Amounts are
// integer cents; the terminal body carries euros as the backend expects.
//
// The change's key is kept in the session's money intents
// ("plan-change/<client>"): a change sent without an answer, the sheet
// closed or the program stopped meanwhile, makes the next sheet for that
// member open with "Esito non confermato" and "Verifica" (the member's card
// read for the plan it sent) and take no other plan until it is settled; a change not
// recorded after the card was charged comes back as "Pagamento riuscito,
// piano non registrato" for that payment, never a second charge. The card
// payment's key and id are kept there too ("plan-change-card/<client>",
// services/reader_payment_intent.h) until the reader settled it: a sheet
// opened again while a payment may be live on the reader asks the reader
// first ("Verifica") and never starts a second one. The plan given to a
// member without one is an intent of its own ("plan-subscribe/<client>"):
// the sheet holds while it is on the wire, and an answer lost after sending
// is "Esito non confermato" with "Verifica", which reads the member's record
// (a subscription there: assigned; none: the plans are offered again, the
// same key kept for the next tap).

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "services/money_intents.h"

class ApiClient;
class DeskTerminalWait;
class StaffService;
class QVBoxLayout;

class PlanSelectorSheet : public QWidget {
    Q_OBJECT
public:
    enum class Pos { none, processing, success, error, unverified, changeFailed };

    // intents: the session's money intents; api: where "Verifica" reads a key.
    PlanSelectorSheet(QList<QJsonObject> plans, QString clientId, bool hasSubscription,
                      std::shared_ptr<StaffService> service, std::shared_ptr<MoneyIntentStore> intents, std::shared_ptr<ApiClient> api,
                      std::function<void()> onChanged, QWidget* parentContext, std::function<void()> close, QWidget* parent = nullptr);
    ~PlanSelectorSheet() override;

    // The terminal's description of a change: "Cambio piano: <old> → <new>".
    static QString terminalDescription(const QJsonObject& preview, const QJsonObject& plan);
    // "12,50 €".
    static QString euros(qint64 cents);
    // A preview's amount in cents (missing or null: 0).
    static qint64 centsOf(const QJsonObject& preview, const char* key);

    Pos pos() const { return m_pos; }
    bool loading() const { return m_loading; }
    QString paymentMethod() const { return m_paymentMethod; }
    std::optional<QString> paymentIntentId() const;
    std::optional<QString> posError() const { return m_posError; }
    std::optional<QJsonObject> selectedPlan() const { return m_selectedPlan; }
    std::optional<QJsonObject> preview() const { return m_preview; }
    qint64 amountDueCents() const { return m_preview ? centsOf(*m_preview, "amount_due") : 0; }

    QCoro::Task<void> _selectPlan(QJsonObject plan);
    void setPaymentMethod(const QString& method);
    void backToList();
    QCoro::Task<void> _confirmChange();
    QCoro::Task<void> _finalizeChange();
    QCoro::Task<void> _startTerminalPayment();
    QCoro::Task<void> _retryPayment();
    QCoro::Task<void> _verifyCreation();
    // The reader's payment sent without an answer: the desk looks at the reader (true: no card was charged).
    QCoro::Task<bool> askReaderFreed(bool cancelling = false);
    // The reads that show the change on the member's card, for the change sent with that body.
    money_intents::Reads changeReads(const QJsonObject& sent) const;
    QCoro::Task<void> _checkAgain();
    QCoro::Task<void> _cancelPosPayment();
    QCoro::Task<void> _simulateCardTap();
    // A change of this member sent without an answer, resumed from the session.
    bool unsettled() const { return m_unsettled; }
    QCoro::Task<void> _verifyUnsettled();
    // A card payment of this member left on the reader by an earlier sheet or run.
    bool unsettledCardPayment() const { return m_unsettledCard; }
    QCoro::Task<void> _verifyCardPayment();
    // A plan assigned to this member (without a subscription) sent without an answer.
    bool unsettledSubscribe() const { return m_unsettledSubscribe; }
    QCoro::Task<void> _verifySubscribe();
    QString subscribeIntentName() const;

    QSize sizeHint() const override;

private:
    QCoro::Task<void> followPayment();
    // A reader's payment whose creation got no answer and that no read names:
    // the desk looks at the reader (askReaderFreed); true when no card was charged
    // and the sheet's wait is cleared (cancelling: the card intent ends too).
    QCoro::Task<bool> freeUnseenCreation(bool cancelling);
    // A payment found on the reader under the card intent's key, followed (or, charged, its change recorded).
    QCoro::Task<void> takeUpReaderPayment(QString paymentIntentId, bool charged);
    // One status read; true when it settled the payment (success or cancelled).
    QCoro::Task<bool> readStatusOnce();
    // Acts on a final status: success → the change is recorded; cancelled → the error view.
    QCoro::Task<bool> settle(int read);
    QCoro::Task<void> askToLeave();
    void setPos(Pos pos);
    void rebuild();
    QWidget* buildPlanList();
    QWidget* buildConfirmation();
    QWidget* buildPos();
    void toast(const QString& text, bool error = false);
    QString changeIntentName() const;
    QString cardIntentName() const;

    QList<QJsonObject> m_plans;
    QString m_clientId;
    bool m_hasSubscription;
    std::shared_ptr<StaffService> m_service;
    std::function<void()> m_onChanged;
    QPointer<QWidget> m_parentContext;
    std::function<void()> m_close;
    std::optional<QJsonObject> m_selectedPlan;
    std::optional<QJsonObject> m_preview;
    QString m_paymentMethod = QStringLiteral("cash");
    bool m_loading = false;
    Pos m_pos = Pos::none;
    DeskTerminalWait* m_wait = nullptr;
    bool m_isTestMode = false;
    std::optional<QString> m_posError;
    // The payment on the reader and the change: one key each, kept through
    // every sending until the backend answered for good (a lost reply keeps
    // it); the payment's lives in the session's store only.
    std::optional<QString> m_changeKey;
    std::shared_ptr<MoneyIntentStore> m_intents;
    std::shared_ptr<ApiClient> m_api;
    bool m_unsettled = false;  // "Verifica" first: an earlier sheet's change got no answer
    bool m_unsettledCard = false;  // "Verifica" first: an earlier sheet's card payment may be live on the reader
    QJsonObject m_unsettledBody;  // what it sent (its key: m_changeKey)
    std::optional<MoneyIntentStore::Intent> m_unsettledHeld;  // the whole of it, as it was kept then
    bool m_verifying = false;
    bool m_unsettledSubscribe = false;  // "Verifica" first: a plan assigned without an answer (its body: m_unsettledBody)
    bool m_subscribing = false;         // the assignment is on the wire
    bool m_cancelChecking = false;  // the lookup is "Annulla"'s: what was made is then taken off the reader
    bool m_creationUnknown = false;  // the payment's creation was sent and its reply lost
    bool m_asking = false;
    QVBoxLayout* m_column = nullptr;
};

// Reads the gym's plans and shows the plan change over context; completes
// when it closes. onChanged runs after a recorded change.
QCoro::Task<void> showPlanSelectorSheet(QWidget* context, std::shared_ptr<StaffService> service,
                                        std::shared_ptr<MoneyIntentStore> intents, std::shared_ptr<ApiClient> api, QString clientId,
                                        bool hasSubscription, std::function<void()> onChanged, QWidget* parentContext);
