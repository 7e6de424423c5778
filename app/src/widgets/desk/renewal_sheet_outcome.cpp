// The renewal recorded and its outcome: the request under the renewal's
// kept key ("renewal/<client>"), a renewal left without an answer resumed
// with "Verifica", "Riprova" (only the renewal again after a charge), the
// receipt print, and the processing, success and error views.

#include "widgets/desk/renewal_sheet.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "providers/session_providers.h"
#include "services/api_client.h"
#include "services/desk_terminal_wait.h"
#include "services/money_intents.h"
#include "services/owner_service.h"
#include "services/reader_payment_intent.h"
#include "services/money_reads.h"
#include "core/log.h"
#include "widgets/desk/money_outcome_prompt.h"
#include "widgets/app_switch.h"
#include "widgets/client_record_kit.h"
#include "widgets/desk/renewal_sheet_parts.h"
#include "widgets/receipts/receipt_print_service.h"
#include "widgets/tinted_box.h"

#include <QLabel>
#include <QVBoxLayout>

using renewal_parts::renewalCentred;
using renewal_parts::renewalCurrency;
using renewal_parts::renewalIconBox;
using renewal_parts::renewalPlanId;
using renewal_parts::renewalPlanName;
using renewal_parts::renewalRefused;
using renewal_parts::renewalRowsCard;
using renewal_parts::renewalStepView;
using renewal_parts::renewalSummaryRow;

// ---- A renewal left without an answer ----

// A renewal of this member whose outcome is not known (a closed sheet, a
// program stopped while it was on the wire): the sheet starts from it, with
// its key, and offers "Verifica" before anything else.
void RenewalSheet::_resumeUnknownRenewal() {
    // No unsettled intent under this member's name leaves the sheet as it was and it starts
    // normally. Otherwise the fields below are put back, so that the error view and _verifyRenewal
    // work as if the request had just been sent from here.
    const std::optional<MoneyIntentStore::Intent> intent = m_intents->unsettled(renewalIntentName());
    if (!intent) return;
    // The key and m_renewUnknown are set together: without the key _verifyRenewal has nothing to
    // look for and falls back to _retry.
    m_renewKey = intent->key;
    m_renewUnknown = true;
    // The plan and the method it was sent with (a card already charged: only the renewal again, for that payment).
    const QString planId = json::textOf(intent->body.value(QLatin1String("plan_id")));
    // An empty or absent value in the kept body leaves what the sheet already had, for the plan as
    // for the method and the card payment below.
    if (!planId.isEmpty()) m_planId = planId;
    const QString method = json::textOf(intent->body.value(QLatin1String("payment_method")));
    if (!method.isEmpty()) m_method = method;
    const QString charged = json::textOf(intent->body.value(QLatin1String("stripe_payment_intent_id")));
    if (!charged.isEmpty()) m_chargedIntent = charged;
    const QJsonValue cents = intent->body.value(QLatin1String("amount_cents"));
    // A missing amount leaves m_renewCents alone; a negative m_renewCents counts as an unknown
    // amount elsewhere here. The clamp is needed because converting a double outside the 64-bit
    // range to an integer is undefined in C++.
    if (cents.isDouble()) m_renewCents = json::clampToInt64(cents.toDouble());
    m_renewSent = *intent;
    // This comes last because buildErrorStep picks its icon, title and hint from the fields
    // restored above.
    fail(renewalUnknownText(true));
}

// Only the opening differs: a resumed renewal was sent before this sheet, the other one just now.
// The closing promise binds _verifyRenewal, which with a key in hand must only read and not send
// the renewal.
QString RenewalSheet::renewalUnknownText(bool resumed) const {
    return money_intents::unknownTitle() +
           (resumed ? QStringLiteral(": un rinnovo di questo cliente è stato inviato e la risposta non è arrivata, quindi non sappiamo "
                                     "se è registrato. ")
                    : QStringLiteral(": la risposta al rinnovo non è arrivata, quindi non sappiamo se è registrato. ")) +
           QStringLiteral("«Verifica» controlla i pagamenti del cliente nel gestionale senza inviare di nuovo il rinnovo.");
}

// The reads are tied to this member and this amount. _finalizeRenewal takes them before sending
// and _verifyRenewal repeats them afterwards, so both must be built here to stay comparable.
money_intents::Reads RenewalSheet::renewalReads(qint64 cents) const {
    return money_reads::paymentBook(m_container.read(apiClientProvider), {m_clientId, m_clientName, cents, {}, {}});
}

// The text for the person at the desk when the reads alone don't settle it. It starts in lower
// case because it continues a sentence, and an empty name becomes "questo cliente".
MoneyQuestion RenewalSheet::renewalQuestion() const {
    return {QStringLiteral("nell'elenco «Incassi al banco» o nella scheda di ") + (m_clientName.isEmpty() ? QStringLiteral("questo cliente") : m_clientName) +
                QStringLiteral(" se c'è un rinnovo con questo importo dopo l'ora indicata, e la nuova scadenza dell'abbonamento."),
            {},
            {}};
}

// ---- Renewal ----

QCoro::Task<void> RenewalSheet::_finalizeRenewal(QJsonObject plan, std::optional<QString> paymentIntentId,
                                                 std::optional<QString> offerId) {
    // The sheet can be closed during a co_await, which leaves `this` dangling. The QPointer turns
    // null then, and members may be touched after a wait only once it has been checked.
    QPointer<RenewalSheet> self(this);
    setStep(Step::processing);
    // Locals hold what is used across the waits: the store, the intent name and the callback must
    // still be usable when the sheet is gone.
    const QString clientId = m_clientId;
    const QString planId = renewalPlanId(plan);
    const QString method = m_method;
    const std::optional<QString> key = renewalKey();
    std::shared_ptr<OwnerService> service = m_service;
    const std::function<void()> onDone = m_onDone;
    const std::shared_ptr<MoneyIntentStore> intents = m_intents;
    const QString intentName = renewalIntentName();
    // A card payment or an unknown amount (m_renewCents below zero) takes the plan's price,
    // anything else the amount the sheet holds. With m_renewCents at 3000 and a plan of 3500
    // cents, a renewal without a card payment gives 3000, one with it 3500.
    const qint64 cents = paymentIntentId || m_renewCents < 0 ? planPriceCents(plan) : m_renewCents;
    // These names are the ones _resumeUnknownRenewal and _verifyRenewal read back, so they must
    // change together. The amount has to be a JSON number: both readers test isDouble() and would
    // ignore a string.
    QJsonObject sent{{"plan_id", planId}, {"payment_method", method}, {"amount_cents", double(cents)}};
    if (paymentIntentId) sent.insert(QStringLiteral("stripe_payment_intent_id"), *paymentIntentId);
    // What the payments look like before it goes: "Verifica" tells this renewal's payment from the others by it.
    money_intents::Facts facts;
    facts.what = QStringLiteral("Rinnovo ") + renewalPlanName(plan, QStringLiteral("abbonamento"));
    facts.member = m_clientName;
    facts.amountCents = cents;
    facts.method = paymentIntentId ? QStringLiteral("Carta sul terminale") : paymentMethodLabel(method);
    QCoro::Task<void> preparing = money_intents::prepare(intents.get(), intentName, renewalReads(cents), facts);
    co_await std::move(preparing);
    // Closed while the payments were being read: nothing has been marked or sent yet, so stopping
    // here leaves no renewal in doubt.
    if (!self) co_return;
    // Marked before the request leaves: if the program stops while it is on the wire, the plan,
    // method and amount are already with the intent for the next sheet to resume.
    intents->markSending(intentName, sent);
    // The sheet's own copy of the intent, with key and body; _verifyRenewal uses it as long as its
    // key equals m_renewKey.
    m_renewSent = intents->find(intentName);
    // The card's payment is handed to the renewal: this charge is done, a new renewal is a new charge.
    if (paymentIntentId) reader_payment::end(*intents, cardIntentName());
    QJsonObject reply;
    try {
        QCoro::Task<QJsonObject> renewing = service->renewSubscription(clientId, planId, method, paymentIntentId, offerId, key);
        reply = co_await std::move(renewing);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        const QString text = stripeErrorMessage(error);
        if (!self) co_return;
        // Refused means a 4xx other than 408 and 429. A 409 is a definite no, while a 503, a 408
        // or a lost connection leaves open whether the renewal was recorded.
        const bool refused = renewalRefused(error);
        if (refused) intents->resolve(intentName);  // refused: nothing recorded, a new attempt is a new request
        else intents->markUnknown(intentName);
        if (!self) co_return;
        // Only a refusal drops the key. While the outcome is unknown it stays, because "Verifica"
        // identifies the renewal by it. m_chargedIntent is kept in both cases, so the card payment
        // isn't forgotten.
        if (refused) m_renewKey.reset();
        m_renewUnknown = !refused;
        // The view shows the general "unknown" text in this case, so the log is where the error's
        // own message is kept.
        if (!refused) core::logLine(QStringLiteral("[RENEWAL] Renewal not confirmed: ") + text);
        fail(refused ? text : renewalUnknownText(false));
        co_return;
    }
    // Settling the intent and calling onDone come before the check of the sheet: the renewal is
    // recorded whether or not anyone is still looking at it.
    intents->resolve(intentName);
    if (onDone) onDone();
    // Checked after onDone as well, since the callback may itself have closed the sheet.
    if (!self) co_return;
    // The attempt is over, so all its traces go together. A leftover m_chargedIntent would make
    // _retry send a renewal for a payment already used, and a leftover key would tie the next
    // renewal to this one.
    m_renewSent.reset();
    m_renewKey.reset();
    m_renewUnknown = false;
    m_chargedIntent.reset();
    m_wait->clear();
    _succeeded(reply);
}

// The common end of a renewal answered directly and one confirmed by "Verifica". The result is
// stored before the step changes because buildSuccessStep reads it, and printing starts last so
// that its failure can't hold back the success view.
void RenewalSheet::_succeeded(const QJsonObject& result) {
    m_result = result;
    m_error.reset();
    setStep(Step::success);
    _autoPrintRicevuta(result);
}

void RenewalSheet::_autoPrintRicevuta(const QJsonObject& result) {
    const QString paymentId = json::textOf(result.value(QLatin1String("payment_id")));
    const QString url = json::textOf(result.value(QLatin1String("ricevuta_pdf_url")));
    // With neither a payment id nor a receipt address there is nothing to print. That is the case
    // after the desk itself confirmed the renewal, when the result holds at most an amount.
    if (paymentId.isEmpty() && url.isEmpty()) return;
    std::shared_ptr<ApiClient> api = m_container.read(apiClientProvider);
    QPointer<RenewalSheet> self(this);
    const std::optional<QString> urlArg = url.isEmpty() ? std::nullopt : std::optional<QString>(url);
    const std::optional<QString> idArg = paymentId.isEmpty() ? std::nullopt : std::optional<QString>(paymentId);
    // The lambda captures nothing and takes everything as parameters: a coroutine copies its
    // parameters into its own frame, while captures would live in `run`, which is destroyed when
    // this method returns, possibly with the print still waiting.
    auto run = [](std::shared_ptr<ApiClient> api, QPointer<RenewalSheet> self, std::optional<QString> urlArg,
                  std::optional<QString> idArg) -> QCoro::Task<void> {
        if (!self) co_return;
        QCoro::Task<std::optional<ReceiptPrintResult>> printing =
            ReceiptPrintService::tryPrintForPayment(*api, self.data(), urlArg, idArg);
        const std::optional<ReceiptPrintResult> printed = co_await std::move(printing);
        // A missing result or a failure without a text stays silent; only a failed print with a
        // message is shown, and only if the sheet still exists.
        if (self && printed && !printed->success && printed->error && !printed->error->isEmpty())
            self->toast(QStringLiteral("Stampa ricevuta: ") + *printed->error, true);
    };
    // Not awaited: the success view doesn't wait for the printer.
    run(api, self, urlArg, idArg);
}

// The cases are tried in order and the first that fits wins: money already taken, then a terminal
// payment still open, then a plain return to the summary.
QCoro::Task<void> RenewalSheet::_retry() {
    // A card already charged: only the renewal again, for that payment.
    if (m_chargedIntent && m_selectedPlan) {
        const QJsonObject plan = *m_selectedPlan;
        const std::optional<QString> id = m_chargedIntent;
        QCoro::Task<void> finalizing = _finalizeRenewal(plan, id, std::nullopt);
        co_await std::move(finalizing);
        co_return;
    }
    // A terminal payment that may still go through: read it again, never a second one.
    if (m_method == QLatin1String("card") && m_wait->paymentIntentId() && !m_wait->wasCanceled()) {
        QCoro::Task<void> checking = _checkAgain();
        co_await std::move(checking);
        co_return;
    }
    // Nothing is charged or pending, so the old error is dropped and the renewal is confirmed
    // afresh from the summary.
    m_error.reset();
    setStep(Step::summary);
}

QCoro::Task<void> RenewalSheet::_verifyRenewal() {
    // Without a key no sent renewal is in doubt, so there is nothing to verify and the button acts
    // as "Riprova".
    if (!m_renewKey) {
        m_renewUnknown = false;
        QCoro::Task<void> retrying = _retry();
        co_await std::move(retrying);
        co_return;
    }
    QPointer<RenewalSheet> self(this);
    const std::function<void()> onDone = m_onDone;
    const std::shared_ptr<MoneyIntentStore> intents = m_intents;
    const QString intentName = renewalIntentName();
    // The renewal as it was sent: the reads look for its payment.
    std::optional<MoneyIntentStore::Intent> kept = m_renewSent;
    // The sheet's copy is tried first, then the store's. The key must match m_renewKey, or the
    // check would be made for a different renewal.
    if (!kept || kept->key != *m_renewKey) kept = intents->find(intentName);
    if (!kept || kept->key != *m_renewKey) {
        // Last resort, with just name and key. Its body is empty, so the amount below comes from
        // m_renewCents.
        MoneyIntentStore::Intent bare;
        bare.name = intentName;
        bare.key = *m_renewKey;
        kept = bare;
    }
    const QJsonValue sentCents = kept->body.value(QLatin1String("amount_cents"));
    const qint64 cents = sentCents.isDouble() ? json::clampToInt64(sentCents.toDouble()) : m_renewCents;
    setStep(Step::processing);
    QCoro::Task<money_intents::Answer> reading = verifyOrAsk(this, intents, *kept, renewalReads(cents), renewalQuestion());
    const money_intents::Answer found = co_await std::move(reading);
    // As after a direct answer, the callback runs even if the sheet was closed during the check.
    if (found.confirmed() && onDone) onDone();
    if (!self) co_return;
    if (found.confirmed()) {
        m_renewKey.reset();
        m_renewSent.reset();
        m_renewUnknown = false;
        m_chargedIntent.reset();
        m_wait->clear();
        // What the reads found: the payment of the renewal (its receipt), or nothing when the desk said so.
        QJsonObject result;
        const QJsonObject row = found.reply;
        if (!row.isEmpty()) {
            // The row is a payment, so its "id" becomes the "payment_id" that _autoPrintRicevuta
            // looks for. The other fields keep their names and are copied only when present,
            // because buildSuccessStep leaves out the amount and id rows when their values are
            // missing.
            result.insert(QStringLiteral("payment_id"), row.value(QLatin1String("id")));
            for (const char* key : {"ricevuta_pdf_url", "amount", "currency", "subscription_id", "current_period_end"})
                if (row.contains(QLatin1StringView(key))) result.insert(QLatin1StringView(key), row.value(QLatin1StringView(key)));
        } else if (cents >= 0) {
            // Cents become whole currency units, as the success view expects: 3500 gives 35.0. An
            // unknown, negative amount is left out instead of shown.
            result.insert(QStringLiteral("amount"), double(cents) / 100.0);
        }
        _succeeded(result);
        toast(row.isEmpty() ? QStringLiteral("Rinnovo segnato come registrato: la ricevuta si stampa dall'elenco dei pagamenti.")
                            : QStringLiteral("Verificato: il rinnovo risulta registrato."));
        co_return;
    }
    // A definite no ends this attempt: the key goes, and a later renewal is a new request.
    if (found.refused()) {
        m_renewKey.reset();
        m_renewUnknown = false;
        fail(found.detail);
        co_return;
    }
    if (found.notApplied()) {
        // Not recorded: offered again, with the same key.
        m_renewUnknown = false;
        if (m_chargedIntent) {
            fail(QStringLiteral("Il rinnovo non risulta registrato: «Riprova» lo registra per il pagamento già preso."));
            co_return;
        }
        m_error.reset();
        // Resumed in a new sheet, no plan is chosen yet: the plans come first.
        setStep(m_selectedPlan ? Step::summary : Step::plan);
        toast(m_selectedPlan ? QStringLiteral("Il rinnovo non risulta registrato: premi «Conferma» per rinnovare.")
                             : QStringLiteral("Il rinnovo non risulta registrato: scegli il piano per rinnovare."));
        co_return;
    }
    // Here and in the failed check below, m_renewKey and m_renewUnknown are left untouched, so the
    // error view keeps its warning and "Verifica" can be pressed again.
    if (found.undecided) {
        fail(money_intents::unknownTitle() + QStringLiteral(": dal gestionale non si capisce se il rinnovo è registrato. Premi «Verifica» "
                                                              "quando hai controllato l'elenco dei pagamenti."));
        co_return;
    }
    fail(money_intents::unknownTitle() + QStringLiteral(": la verifica non è riuscita (") + found.detail +
         QStringLiteral("). Riprova «Verifica» tra poco: il rinnovo non verrà inviato di nuovo."));
}

// ---- Views ----

QWidget* RenewalSheet::buildProcessingStep() {
    // Filled in by renewalStepView, which takes the pointer by reference; the other step views use
    // it the same way.
    QVBoxLayout* column = nullptr;
    QWidget* view = renewalStepView(QStringLiteral("renewalProcessingStep"), 30, 14, column);
    column->addWidget(new KitSpinner(30, AppColors::primary(), 3), 0, Qt::AlignCenter);
    const QString line = m_method == QLatin1String("cash")
                             ? QString::fromUtf8("Registrazione pagamento in contanti…")
                             : QStringLiteral("Elaborazione pagamento ") + paymentMethodLabel(m_method) + QString::fromUtf8("…");
    column->addWidget(renewalCentred(line, 13.5, 500, record_kit::mutedText(), QStringLiteral("renewalProcessingLine")));
    return view;
}

QWidget* RenewalSheet::buildSuccessStep() {
    QVBoxLayout* column = nullptr;
    QWidget* view = renewalStepView(QStringLiteral("renewalSuccessStep"), 10, 10, column);
    const QJsonObject result = m_result.value_or(QJsonObject());
    column->addWidget(renewalIconBox(AppIcons::tickCircle, ClientColors::success()), 0, Qt::AlignCenter);
    const QJsonValue resultPlan = result.value(QLatin1String("plan_name"));
    // The name in the reply wins over the plan chosen in the sheet. After a resumed renewal there
    // may be neither, and the line is then empty.
    const QString planName = resultPlan.isString() ? resultPlan.toString()
                                                   : renewalPlanName(m_selectedPlan.value_or(QJsonObject()), QString());
    column->addWidget(renewalCentred(planName, 17, 800, ClientColors::textPrimary(), QStringLiteral("renewalSuccessPlan")));
    column->addWidget(renewalCentred(QStringLiteral("Pagamento: ") + paymentMethodLabel(m_method), 13, 500, record_kit::mutedText(),
                                     QStringLiteral("renewalSuccessMethod")));
    QVBoxLayout* rows = nullptr;
    TintedBox* card = renewalRowsCard(rows);
    const QJsonValue amount = result.value(QLatin1String("amount"));
    // The offer row sits inside this check: a result without an amount shows no offer either. A
    // missing currency counts as "eur".
    if (!amount.isUndefined() && !amount.isNull()) {
        rows->addWidget(renewalSummaryRow(QStringLiteral("Importo"), priceLabel(amount.toDouble(), renewalCurrency(result)), false,
                                          false, QStringLiteral("renewalSuccessAmount")));
        const QJsonValue offer = result.value(QLatin1String("applied_offer"));
        if (offer.isObject()) {
            // An offer without a title still gets its row, with "applicata" as the value.
            const QJsonValue title = offer.toObject().value(QLatin1String("title"));
            rows->addWidget(renewalSummaryRow(QStringLiteral("Offerta"),
                                              title.isUndefined() || title.isNull() ? QStringLiteral("applicata") : json::textOf(title),
                                              false, false, QStringLiteral("renewalSuccessOffer")));
        }
    }
    // This row is added even when the result has no expiry, so formatDate must cope with an
    // undefined value.
    rows->addWidget(renewalSummaryRow(QStringLiteral("Scadenza"), formatDate(result.value(QLatin1String("current_period_end"))), false,
                                      false, QStringLiteral("renewalSuccessExpiry")));
    const QJsonValue subscription = result.value(QLatin1String("subscription_id"));
    // Only the first eight characters are shown, so "1234567890" reads "12345678"; the row is not
    // the full id.
    if (!subscription.isUndefined() && !subscription.isNull())
        rows->addWidget(renewalSummaryRow(QStringLiteral("ID abbonamento"), json::textOf(subscription).left(8), false, true,
                                          QStringLiteral("renewalSuccessId")));
    column->addWidget(card);
    return view;
}

QWidget* RenewalSheet::buildErrorStep() {
    QVBoxLayout* column = nullptr;
    QWidget* view = renewalStepView(QStringLiteral("renewalErrorStep"), 10, 10, column);
    // The danger colour is kept for plain failures. A card already charged or an outcome still
    // unknown gets the warning colour, since money may have moved.
    const bool charged = m_chargedIntent.has_value();
    column->addWidget(renewalIconBox(AppIcons::warning, charged || m_renewUnknown || m_cardUnknown ? ClientColors::warning() : ClientColors::danger()), 0,
                      Qt::AlignCenter);
    if (charged)
        column->addWidget(renewalCentred(QStringLiteral("Pagamento riuscito, rinnovo non registrato"), 16, 800, ClientColors::warningText(),
                                         QStringLiteral("renewalChargedNotRenewed")));
    const QString text = m_error && !m_error->isEmpty() ? *m_error : QStringLiteral("Errore sconosciuto");
    column->addWidget(renewalCentred(text, 13.5, 600, ClientColors::textPrimary(), QStringLiteral("renewalErrorText")));
    // Not known is not a failure: no configuration hint, but what "Riprova" does.
    const QString hint = m_renewUnknown ? QStringLiteral("Non premere di nuovo «Conferma» e non incassare di nuovo: il rinnovo si può "
                                                         "ripetere solo se la verifica dice che non è registrato.")
                         : m_cardUnknown ? QStringLiteral("Il pagamento potrebbe essere ancora sul terminale: «Verifica» chiede al "
                                                          "terminale se è stato pagato; se aspetta ancora la carta, l'attesa riprende.")
                                         : errorHint(text);
    // An unknown renewal takes precedence over an unknown card payment, and errorHint is asked
    // only when neither applies. An empty hint adds no label, which would otherwise leave a gap in
    // the column.
    if (!hint.isEmpty())
        column->addWidget(renewalCentred(hint, 12, 500, record_kit::mutedText(), QStringLiteral("renewalErrorHint")));
    return view;
}
