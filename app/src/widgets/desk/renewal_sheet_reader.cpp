// The renewal paid on the card terminal: the payment created under its kept
// key ("renewal-card/<client>"), the reader's wait, "Controlla di nuovo",
// "Annulla pagamento" and its answer, the renewal for a card that went
// through, "Verifica" of a payment left on the reader, and the terminal view.

#include "widgets/desk/renewal_sheet.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "providers/session_providers.h"
#include "services/desk_terminal_wait.h"
#include "services/money_intents.h"
#include "services/owner_service.h"
#include "services/reader_payment_intent.h"
#include "widgets/desk/money_outcome_prompt.h"
#include "widgets/desk/unconfirmed_notice.h"
#include "widgets/app_button.h"
#include "widgets/app_switch.h"
#include "widgets/client_record_kit.h"
#include "widgets/desk/renewal_sheet_parts.h"

#include <QLabel>
#include <QVBoxLayout>

#include <stdexcept>

using renewal_parts::renewalCentred;
using renewal_parts::renewalCurrency;
using renewal_parts::renewalIconBox;
using renewal_parts::renewalPlanId;
using renewal_parts::renewalPlanName;
using renewal_parts::renewalPlanPrice;
using renewal_parts::renewalRefused;
using renewal_parts::renewalStepView;

// ---- A payment left on the reader ----

// A card payment of this member left on the reader (the sheet closed, the
// program stopped while it waited for the card): the sheet starts from it,
// and "Verifica" asks the reader before anything else, never a second payment.
void RenewalSheet::_resumeCardPayment() {
    const std::optional<MoneyIntentStore::Intent> intent = m_intents->unsettled(cardIntentName());
    if (!intent) return;
    m_cardUnknown = true;
    m_method = QStringLiteral("card");
    const QString planId = json::textOf(intent->body.value(QLatin1String("plan_id")));
    if (!planId.isEmpty()) m_planId = planId;
    fail(money_intents::unknownTitle() +
         QStringLiteral(": un pagamento con carta di questo cliente è stato avviato sul terminale senza esito. Premi «Verifica» "
                        "per sapere se è stato pagato (non verrà addebitato due volte)."));
}

QCoro::Task<void> RenewalSheet::_verifyCardPayment() {
    if (m_loadingPlans) {
        toast(QStringLiteral("Caricamento dei piani in corso: riprova tra un attimo."));
        co_return;
    }
    QPointer<RenewalSheet> self(this);
    const std::shared_ptr<MoneyIntentStore> intents = m_intents;
    const std::shared_ptr<OwnerService> service = m_service;
    const QString cardIntent = cardIntentName();
    setStep(Step::processing);
    QCoro::Task<reader_payment::Found> checking =
        reader_payment::check(intents.get(), cardIntent, [service](QString id) { return service->getTerminalPaymentStatus(id); });
    const reader_payment::Found found = co_await std::move(checking);
    if (!self) co_return;
    using State = reader_payment::Found::State;
    if (found.state == State::unseen) {
        // No read names the payment: the desk looks at the reader.
        const std::optional<MoneyIntentStore::Intent> held = intents->find(cardIntent);
        MoneyChoice choice = MoneyChoice::later;
        if (held) {
            QCoro::Task<MoneyChoice> asking = askMoneyOutcome(this, *held, readerPaymentQuestion());
            choice = co_await std::move(asking);
        }
        if (!self) co_return;
        if (choice != MoneyChoice::notApplied) {
            fail(money_intents::unknownTitle() + QStringLiteral(": il terminale non ha confermato il pagamento. Premi «Verifica» quando "
                                                                  "hai guardato il terminale."));
            co_return;
        }
        reader_payment::notCharged(*intents, cardIntent);
        m_cardUnknown = false;
        m_error.reset();
        setStep(m_selectedPlan ? Step::summary : Step::plan);
        toast(QStringLiteral("Premi «Conferma» per richiedere di nuovo il pagamento sul terminale, con lo stesso codice."));
        co_return;
    }
    if (found.state == State::unknown) {
        fail(money_intents::unknownTitle() + QStringLiteral(": verifica non riuscita (") + found.detail +
             QStringLiteral("), riprova tra poco."));
        co_return;
    }
    m_cardUnknown = false;
    m_error.reset();
    if (found.state == State::notCreated || found.state == State::canceled) {
        setStep(m_selectedPlan ? Step::summary : Step::plan);
        toast(found.state == State::canceled ? QStringLiteral("Il pagamento sul terminale risulta annullato: nulla è stato addebitato.")
                                             : QStringLiteral("Nessun pagamento risulta avviato sul terminale: nulla è stato addebitato."));
        co_return;
    }
    if (!m_selectedPlan) {
        m_cardUnknown = true;
        fail(money_intents::unknownTitle() + QStringLiteral(": il piano del pagamento non è più in vendita, verifica sul terminale."));
        co_return;
    }
    const std::optional<MoneyIntentStore::Intent> held = intents->find(cardIntent);
    m_wait->begin(found.paymentIntentId);
    m_isTestMode = held && reader_payment::testModeOf(*held);
    if (found.state == State::succeeded) {
        QCoro::Task<void> renewing = _renewForCharge();
        co_await std::move(renewing);
        co_return;
    }
    // Still waiting for a card: followed as if it had just been put on the reader.
    setStep(Step::posWaiting);
    _followPos();
}

// ---- Card terminal ----

QCoro::Task<void> RenewalSheet::_startPosPayment(QJsonObject plan) {
    const qint64 cents = planPriceCents(plan);
    if (cents <= 0) {
        fail(QStringLiteral("Il piano non ha un prezzo configurato."));
        co_return;
    }
    QPointer<RenewalSheet> self(this);
    m_wait->clear();
    m_unverified = false;
    m_chargedIntent.reset();
    m_isTestMode = false;
    // Kept by the session's store until the reader settles it, so a reopened
    // sheet or a restarted program finds the payment instead of making another.
    const QString cardIntent = cardIntentName();
    const std::shared_ptr<MoneyIntentStore> intents = m_intents;
    const std::optional<QString> key = reader_payment::begin(*intents, cardIntent);
    reader_payment::markCreating(*intents, cardIntent, QJsonObject{{"plan_id", renewalPlanId(plan)}, {"amount_cents", cents}});
    money_intents::Facts facts;
    facts.what = QStringLiteral("Pagamento sul terminale: rinnovo ") + renewalPlanName(plan, QStringLiteral("abbonamento"));
    facts.member = m_clientName;
    facts.amountCents = cents;
    facts.method = QStringLiteral("Carta sul terminale");
    intents->setFacts(cardIntent, facts.toJson());
    setStep(Step::posWaiting);
    const QString description = QStringLiteral("Rinnovo: ") + renewalPlanName(plan, QString());
    const QString currency = renewalCurrency(plan);
    QJsonObject metadata;
    metadata.insert(QStringLiteral("type"), QStringLiteral("owner_renewal"));
    metadata.insert(QStringLiteral("client_id"), m_clientId);
    metadata.insert(QStringLiteral("plan_id"), renewalPlanId(plan));
    std::shared_ptr<OwnerService> service = m_service;
    QJsonObject reply;
    m_creatingPayment = true;
    try {
        QCoro::Task<QJsonObject> creating = service->processTerminalPayment(currency, description, metadata, cents, key);
        reply = co_await std::move(creating);
        if (json::textOf(reply.value(QLatin1String("payment_intent_id"))).isEmpty())
            throw std::runtime_error("Exception: Stripe non ha restituito un payment intent");
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        const QString text = stripeErrorMessage(error);
        const bool refused = renewalRefused(error);
        if (refused) reader_payment::end(*intents, cardIntent);  // nothing was put on the reader
        else reader_payment::markCreationUnknown(*intents, cardIntent);
        if (!self) co_return;
        m_creatingPayment = false;
        // A refusal put nothing on the reader. A lost reply may have: the key
        // is kept, and "Verifica" looks the payment up under it before
        // anything is sent again.
        m_cardUnknown = !refused;
        if (m_cancelling) {
            m_cancelling = false;
            if (refused) setStep(Step::summary);
            else fail(money_intents::unknownTitle() + QStringLiteral(": il pagamento potrebbe essere sul terminale. ") + text);
            co_return;
        }
        if (m_step == Step::posWaiting)
            fail(refused ? text : money_intents::unknownTitle() + QStringLiteral(": il pagamento potrebbe essere sul terminale. ") + text);
        co_return;
    }
    const QString id = json::textOf(reply.value(QLatin1String("payment_intent_id")));
    reader_payment::markOnReader(*intents, cardIntent, id, reply.value(QLatin1String("is_test_mode")) == QJsonValue(true));
    if (!self) co_return;
    m_creatingPayment = false;
    m_wait->begin(id);
    m_isTestMode = reply.value(QLatin1String("is_test_mode")) == QJsonValue(true);
    if (m_cancelling) {
        // "Annulla pagamento" came while the payment was being created: taken
        // off the reader now, and followed until the reader says what happened.
        QCoro::Task<void> settling = _settleCancel();
        co_await std::move(settling);
        co_return;
    }
    if (m_step != Step::posWaiting) co_return;
    rebuild();
    _followPos();
}

QCoro::Task<void> RenewalSheet::_followPos() {
    QPointer<RenewalSheet> self(this);
    QCoro::Task<DeskTerminalWait::End> following = m_wait->follow();
    const DeskTerminalWait::End end = co_await std::move(following);
    if (!self || m_step != Step::posWaiting) co_return;
    switch (end) {
    case DeskTerminalWait::End::succeeded: {
        QCoro::Task<void> renewing = _renewForCharge();
        co_await std::move(renewing);
        break;
    }
    case DeskTerminalWait::End::canceled: _terminalCanceled(); break;
    case DeskTerminalWait::End::timedOut:
        m_unverified = true;
        rebuild();
        break;
    case DeskTerminalWait::End::stopped: break;
    }
}

QCoro::Task<void> RenewalSheet::_checkAgain() {
    if (!m_wait->paymentIntentId()) co_return;
    QPointer<RenewalSheet> self(this);
    m_wait->stop();
    m_unverified = false;
    m_error.reset();
    setStep(Step::posWaiting);
    QCoro::Task<DeskTerminalWait::Read> reading = m_wait->readOnce();
    const DeskTerminalWait::Read read = co_await std::move(reading);
    if (!self || m_step != Step::posWaiting) co_return;
    if (read == DeskTerminalWait::Read::succeeded) {
        QCoro::Task<void> renewing = _renewForCharge();
        co_await std::move(renewing);
        co_return;
    }
    if (read == DeskTerminalWait::Read::canceled) {
        _terminalCanceled();
        co_return;
    }
    _followPos();
}

QCoro::Task<void> RenewalSheet::_cancelPosPayment() {
    if (m_cancelling) co_return;
    m_wait->stop();
    m_unverified = false;
    m_error.reset();
    // The terminal view stays, with a spinner, until the reader answered the
    // cancel: the summary and "Conferma" come back only for a payment that
    // is off the reader.
    m_cancelling = true;
    setStep(Step::posWaiting);
    if (m_creatingPayment) co_return;  // cancelled as soon as the payment exists (_startPosPayment)
    QCoro::Task<void> settling = _settleCancel();
    co_await std::move(settling);
}

QCoro::Task<void> RenewalSheet::_settleCancel() {
    QPointer<RenewalSheet> self(this);
    QCoro::Task<DeskTerminalWait::Cancelled> cancelling = m_wait->cancel();
    const DeskTerminalWait::Cancelled outcome = co_await std::move(cancelling);
    if (!self) co_return;
    m_cancelling = false;
    if (outcome == DeskTerminalWait::Cancelled::succeeded) {
        // The card was read before the cancel reached the reader: the renewal is recorded for it.
        QCoro::Task<void> renewing = _renewForCharge();
        co_await std::move(renewing);
        co_return;
    }
    if (outcome == DeskTerminalWait::Cancelled::refusedPending) {
        // The card was read before the cancel reached the reader: its outcome is followed, never taken as cancelled.
        m_cardBeingCharged = true;
        setStep(Step::posWaiting);
        _followPos();
        co_return;
    }
    if (outcome != DeskTerminalWait::Cancelled::unsure) {
        reader_payment::end(*m_intents, cardIntentName());
        setStep(Step::summary);
        co_return;
    }
    // Neither cancelled nor paid as far as anyone knows: the terminal view with "Verifica".
    _cancelUnsure();
    setStep(Step::posWaiting);
}

QCoro::Task<void> RenewalSheet::_renewForCharge() {
    m_cardBeingCharged = false;
    if (!m_selectedPlan) co_return;
    const QJsonObject plan = *m_selectedPlan;
    const std::optional<QString> id = m_wait->paymentIntentId();
    m_chargedIntent = id;
    QCoro::Task<void> finalizing = _finalizeRenewal(plan, id, std::nullopt);
    co_await std::move(finalizing);
}

void RenewalSheet::_terminalCanceled() {
    m_cardBeingCharged = false;
    reader_payment::end(*m_intents, cardIntentName());
    fail(QStringLiteral("Pagamento annullato."));
}

void RenewalSheet::_cancelUnsure() {
    m_unverified = true;
    m_error = QStringLiteral("Annullamento non riuscito: verifica sul terminale");
}

QCoro::Task<void> RenewalSheet::_simulatePosTap() {
    if (!m_isTestMode) co_return;
    std::shared_ptr<OwnerService> service = m_service;
    try {
        QCoro::Task<void> tapping = service->simulateTerminalPayment();
        co_await std::move(tapping);
    } catch (...) {
        // The next status read tells what happened.
    }
}

// ---- View ----

QWidget* RenewalSheet::buildPosStep() {
    QVBoxLayout* column = nullptr;
    QWidget* view = renewalStepView(QStringLiteral("renewalPosStep"), 12, 10, column);
    const QJsonObject plan = m_selectedPlan.value_or(QJsonObject());
    column->addWidget(renewalIconBox(AppIcons::cardEdit, AppColors::primary()), 0, Qt::AlignCenter);
    column->addWidget(renewalCentred(renewalPlanPrice(plan), 26, 800,
                                     ClientColors::textPrimary(), QStringLiteral("renewalPosAmount")));
    QPointer<RenewalSheet> self(this);
    if (m_unverified) {
        column->addWidget(renewalCentred(QStringLiteral("Verifica sul terminale"), 16, 800, ClientColors::warningText(),
                                         QStringLiteral("renewalPosUnverified")));
        if (m_error && !m_error->isEmpty())
            column->addWidget(renewalCentred(*m_error, 12.5, 500, record_kit::mutedText(), QStringLiteral("renewalPosNote")));
        column->addWidget(renewalCentred(QStringLiteral("Il terminale non ha ancora confermato il pagamento."), 12.5, 500,
                                         record_kit::mutedText(), QStringLiteral("renewalPosLine")));
        return view;
    }
    if (m_cancelling) {
        column->addWidget(renewalCentred(QString::fromUtf8("Annullamento in corso sul terminale…"), 13.5, 600, record_kit::mutedText(),
                                         QStringLiteral("renewalPosCancelling")));
        column->addWidget(new KitSpinner(20, AppColors::primary(), 2.5), 0, Qt::AlignCenter);
        return view;
    }
    if (m_cardBeingCharged)
        column->addWidget(renewalCentred(QStringLiteral("Il terminale non ha annullato: la carta è già stata letta. In attesa dell'esito del "
                                                        "pagamento…"),
                                         13.5, 600, ClientColors::warningText(), QStringLiteral("renewalPosCharging")));
    else
        column->addWidget(renewalCentred(QStringLiteral("Avvicina la carta al lettore POS"), 13.5, 500, record_kit::mutedText(),
                                         QStringLiteral("renewalPosLine")));
    if (m_wait->paymentIntentId()) column->addWidget(new KitSpinner(20, AppColors::primary(), 2.5), 0, Qt::AlignCenter);
    if (m_isTestMode) {
        auto* simulate = new AppActionButton(QStringLiteral("Simula tap (test mode)"), [self] {
            if (self) self->_simulatePosTap();
        });
        simulate->setObjectName(QStringLiteral("renewalSimulateTap"));
        simulate->setTone(ClientColors::amber(), AppToneStyle::outlined);
        column->addWidget(simulate, 0, Qt::AlignCenter);
    }
    return view;
}
