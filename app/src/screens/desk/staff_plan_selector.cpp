/*
 * Runs the desk's sheet that gives a member a plan or moves them to another one, in cash or
 * through the card reader. A tapped plan is either assigned at once or previewed and confirmed; a
 * card amount is created on the reader, followed until it ends, and only then is the change
 * recorded. The fields m_pos, m_loading, m_verifying and the unsettled flags decide what is drawn,
 * so code sets them first and then calls rebuild(), which replaces the whole view and decides
 * whether the sheet may close. Requests that move money or assign a plan go out under a key kept
 * in the intent store, marked before sending and settled after the answer, so a lost reply is
 * looked up instead of being sent as something new. After a co_await the sheet may be gone: the
 * store and the opener's callback are served from local copies first, and members are touched only
 * after the QPointer check.
 */
#include "screens/desk/staff_plan_selector.h"
#include "widgets/kit_accessible.h"

#include "models/plan_price_text.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "core/close_hold.h"
#include "core/json.h"
#include "core/log.h"
#include "icons/app_glyph.h"
#include "services/desk_terminal_wait.h"
#include "services/money_intents.h"
#include "services/reader_payment_intent.h"
#include "services/money_reads.h"
#include "widgets/desk/unconfirmed_notice.h"
#include "widgets/desk/money_outcome_prompt.h"
#include "services/staff_desk_forms.h"
#include "services/staff_service.h"
#include "utils/api_error_text.h"
#include "utils/money.h"
#include "utils/number_text.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_sheets.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/client_record_kit.h"
#include "widgets/desk/unconfirmed_notice.h"
#include "widgets/glass.h"
#include "widgets/layout.h"
#include "widgets/tinted_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The id in text form, used both for requests and for the "plan_id" kept in a sent body. Matching
// a kept body to a plan compares two values made the same way, so both sides must go through this
// helper.
QString planSheetIdOf(const QJsonObject& plan) { return json::textOf(plan.value(QLatin1StringView("id"))); }

// An invalid colour, as the callers pass with QColor(), means the normal text colour. Bold raises
// the weight of the value from 600 to 800; the label on the left stays the same.
QWidget* planSummaryRow(const QString& label, const QString& value, const QColor& color, bool bold, const QString& name) {
    auto* row = new QWidget();
    row->setObjectName(name);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, px(8), 0, px(8));
    line->addWidget(ui::text(label, ui::TextStyle::of(13, 500, record_kit::mutedText())), 1);
    QLabel* v = ui::text(value, ui::TextStyle::of(13.5, bold ? 800 : 600, color.isValid() ? color : ClientColors::textPrimary()));
    v->setObjectName(QStringLiteral("planSummaryValue"));
    line->addWidget(v);
    return row;
}

}  // namespace

// Looks for unsettled work of this member before the first view is built, because the flags set
// here decide whether the plan list shows a notice and whether _selectPlan() accepts a tap.
PlanSelectorSheet::PlanSelectorSheet(QList<QJsonObject> plans, QString clientId, bool hasSubscription,
                                     std::shared_ptr<StaffService> service, std::shared_ptr<MoneyIntentStore> intents,
                                     std::shared_ptr<ApiClient> api, std::function<void()> onChanged, QWidget* parentContext,
                                     std::function<void()> close, QWidget* parent)
    : QWidget(parent), m_plans(std::move(plans)), m_clientId(std::move(clientId)), m_hasSubscription(hasSubscription),
      m_service(std::move(service)), m_onChanged(std::move(onChanged)), m_parentContext(parentContext),
      m_close(std::move(close)), m_intents(std::move(intents)), m_api(std::move(api)) {
    setObjectName(QStringLiteral("planSelectorSheet"));
    // The two callbacks hold their own reference to the service, so they stay valid without going
    // through the sheet. The wait itself is a child of the sheet and is destroyed with it.
    std::shared_ptr<StaffService> waitService = m_service;
    m_wait = new DeskTerminalWait(
        [waitService](QString id) { return waitService->getTerminalPaymentStatus(id); },
        [waitService](QString id) { return waitService->cancelTerminalPayment(id); }, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea();
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* host = new QWidget();
    m_column = new QVBoxLayout(host);
    m_column->setContentsMargins(px(20), px(14), px(20), px(22));
    m_column->setSpacing(px(12));
    scroll->setWidget(host);
    host->setAutoFillBackground(false);  // setWidget turns it on
    outer->addWidget(scroll);
    // The handler may be called when the sheet is already being torn down, so it goes through a
    // guarded pointer instead of capturing this alone.
    QPointer<PlanSelectorSheet> self(this);
    core::onCloseRefused(this, [self] {
        if (self) self->askToLeave();
    });
    // The three kept intents are tried in this order and the first one found wins, so at most one
    // unsettled flag is set here. The notices share one object name and one kept body,
    // m_unsettledBody, which could not describe two requests at once.
    if (const std::optional<MoneyIntentStore::Intent> given = m_intents->unsettled(subscribeIntentName())) {
        m_unsettledSubscribe = true;
        m_unsettledBody = given->body;
    } else if (const std::optional<MoneyIntentStore::Intent> held = m_intents->unsettled(changeIntentName())) {
        m_unsettled = true;
        // The key of the earlier sending is taken over with its body. Verification needs both, and
        // if the change turns out not to be recorded the same key goes out with the next attempt.
        m_changeKey = held->key;
        m_unsettledBody = held->body;
        m_unsettledHeld = held;
    } else if (const std::optional<MoneyIntentStore::Intent> card = m_intents->unsettled(cardIntentName())) {
        // A payment left on the reader by an earlier sheet or run: asked about before anything else.
        m_unsettledCard = true;
        m_unsettledBody = card->body;
    }
    // Must stay last: the first view reads the flags set above.
    rebuild();
}

// The member's id is part of the name, so an open change of one member is never found by the sheet
// of another. For client "42" the three names are "plan-change/42", "plan-change-card/42" and
// "plan-subscribe/42": the change, its card payment and a first assignment each have their own key
// and are settled separately.
QString PlanSelectorSheet::changeIntentName() const { return QStringLiteral("plan-change/") + m_clientId; }

QString PlanSelectorSheet::cardIntentName() const { return QStringLiteral("plan-change-card/") + m_clientId; }

QString PlanSelectorSheet::subscribeIntentName() const { return QStringLiteral("plan-subscribe/") + m_clientId; }

// "Verifica" for a plan given without an answer: the member's record as the
// backend has it now. A subscription there: the plan was assigned; none:
// nothing was recorded, and the plans are offered again (the key kept).
QCoro::Task<void> PlanSelectorSheet::_verifySubscribe() {
    // Does nothing without an unsettled assignment, and a second tap during the read is dropped.
    if (!m_unsettledSubscribe || m_verifying) co_return;
    QPointer<PlanSelectorSheet> self(this);
    // Copied into the coroutine before the first co_await. If the sheet closes during the read,
    // these still allow the intent to be settled and the opener to be told.
    const std::shared_ptr<MoneyIntentStore> intents = m_intents;
    const std::shared_ptr<StaffService> service = m_service;
    const std::function<void()> onChanged = m_onChanged;
    const QString intent = subscribeIntentName();
    const QJsonObject sent = m_unsettledBody;
    m_verifying = true;
    rebuild();
    // The outer optional separates two outcomes: empty means the member could not be read, while a
    // filled one holding null or undefined means the read worked and there is no subscription.
    std::optional<QJsonValue> subscription;
    try {
        QCoro::Task<QJsonObject> reading = service->getMember(m_clientId);
        const QJsonObject member = co_await std::move(reading);
        subscription = member.value(QLatin1StringView("subscription"));
    } catch (...) {
        core::logLine(QStringLiteral("[Desk] plan assignment not verified: ") + apiErrorText(std::current_exception()));
    }
    // Sent again meanwhile: only that sending settles it.
    const bool settles = subscription && intents->unknown(intent);
    // The store is settled before the check that the sheet still exists, because the outcome is
    // true whether or not anyone is still looking at it.
    if (settles && subscription->isObject()) {
        intents->resolve(intent);
        if (onChanged) onChanged();
    } else if (settles) {
        intents->markNotApplied(intent);
    }
    if (!self) co_return;
    m_verifying = false;
    // Reached when the read failed or when the intent is no longer marked unknown.
    // m_unsettledSubscribe stays set, so the notice remains and _selectPlan() keeps refusing to
    // assign another plan.
    if (!settles) {
        rebuild();
        toast(QStringLiteral("Verifica non riuscita: l'esito dell'assegnazione del piano è ancora non confermato. Riprova «Verifica» tra poco."),
              true);
        co_return;
    }
    m_unsettledSubscribe = false;
    if (subscription->isObject()) {
        const QString plan = json::textOf(subscription->toObject().value(QLatin1StringView("plan")));
        toast(QStringLiteral("Piano ") + (plan.isEmpty() ? QStringLiteral("scelto") : plan) + QStringLiteral(" assegnato"));
        // The hold was placed by the rebuild() that ran while m_verifying was true, and no rebuild
        // has run since. It has to be lifted by hand before the sheet is closed.
        core::holdClose(this, false);
        if (m_close) m_close();
        co_return;
    }
    rebuild();
    toast(QStringLiteral("Piano non assegnato: nessun abbonamento è stato registrato. Scegli il piano per assegnarlo."));
}

// "Verifica" for a card payment an earlier sheet left on the reader: paid,
// the change is recorded for it; still waiting for a card, the wait resumes;
// cancelled or never created, the plans are offered again (nothing charged).
QCoro::Task<void> PlanSelectorSheet::_verifyCardPayment() {
    // Same guard as the other checks: no unsettled card payment, or one already being looked up,
    // means nothing to do.
    if (!m_unsettledCard || m_verifying) co_return;
    QPointer<PlanSelectorSheet> self(this);
    const std::shared_ptr<MoneyIntentStore> intents = m_intents;
    const std::shared_ptr<StaffService> service = m_service;
    const QString intent = cardIntentName();
    const QJsonObject sent = m_unsettledBody;
    m_verifying = true;
    rebuild();
    QCoro::Task<reader_payment::Found> checking =
        reader_payment::check(intents.get(), intent, [service](QString id) { return service->getTerminalPaymentStatus(id); });
    const reader_payment::Found found = co_await std::move(checking);
    if (!self) co_return;
    m_verifying = false;
    using State = reader_payment::Found::State;
    // The lookup found no payment to name, so a person has to look at the reader. If they do not
    // confirm that no card was charged, the flag stays and the notice is shown again.
    if (found.state == State::unseen) {
        QCoro::Task<bool> asking = askReaderFreed();
        const bool freed = co_await std::move(asking);
        if (!self) co_return;
        if (freed) m_unsettledCard = false;
        rebuild();
        if (freed) toast(QStringLiteral("Scegli il piano e premi «Conferma» per richiedere di nuovo il pagamento sul terminale."));
        co_return;
    }
    // The flag is left set: as long as the outcome is unknown, no plan can be chosen and so no
    // second payment can be started from the list.
    if (found.state == State::unknown) {
        rebuild();
        toast(QStringLiteral("Verifica non riuscita: l'esito del pagamento sul terminale è ancora non confermato (") + found.detail +
                  QStringLiteral("). Riprova «Verifica» tra poco."),
              true);
        co_return;
    }
    // Cleared before _selectPlan() is called below, which turns back at once while an unsettled
    // flag is set. It is set again further down if the plan or its preview cannot be had.
    m_unsettledCard = false;
    if (found.state == State::notCreated || found.state == State::canceled) {
        rebuild();
        toast(QStringLiteral("Nessun pagamento preso sul terminale: scegli il piano per il cambio."));
        co_return;
    }
    std::optional<QJsonObject> plan;
    // The kept body holds only the plan's id, so the full plan is looked up in the list loaded for
    // this sheet. It stays empty when that plan is no longer offered.
    for (const QJsonObject& p : m_plans)
        if (planSheetIdOf(p) == json::textOf(sent.value(QLatin1StringView("plan_id")))) plan = p;
    if (plan) {
        QCoro::Task<void> selecting = _selectPlan(*plan);
        co_await std::move(selecting);
        if (!self) co_return;
    }
    // _selectPlan() reports no result; an empty m_selectedPlan afterwards means its preview
    // failed, and it has then already shown its own error. Only the missing plan needs a message
    // here.
    if (!plan || !m_selectedPlan) {
        // The plan or its preview could not be read: still to be verified.
        m_unsettledCard = true;
        rebuild();
        if (!plan) toast(money_intents::unknownTitle() + QStringLiteral(": il piano del pagamento non è più in vendita."), true);
        co_return;
    }
    // From here a selected plan and its preview are present, which recording the change needs:
    // _finalizeChange() returns without doing anything when no plan is selected.
    QCoro::Task<void> takingUp = takeUpReaderPayment(found.paymentIntentId, found.state == State::succeeded);
    co_await std::move(takingUp);
}

// The reader's payment whose creation got no answer: no read names it, so
// the desk looks at the reader. True when it says no card was charged (the
// payment may go to the reader again, with the same key).
QCoro::Task<bool> PlanSelectorSheet::askReaderFreed(bool cancelling) {
    // With no kept intent there is nothing on record to ask about, so the answer is yes without
    // opening the question.
    const std::optional<MoneyIntentStore::Intent> held = m_intents->find(cardIntentName());
    if (!held) co_return true;
    QCoro::Task<MoneyChoice> asking = askMoneyOutcome(this, *held, readerPaymentQuestion(cancelling));
    const MoneyChoice choice = co_await std::move(asking);
    // Only the explicit choice that the payment did not take place counts as freed. Any other
    // choice returns false and leaves the intent as it was.
    if (choice != MoneyChoice::notApplied) co_return false;
    reader_payment::notCharged(*m_intents, cardIntentName());
    co_return true;
}

// The reader's payment whose creation got no answer and that no read names,
// settled by what the desk sees on the reader: no card charged, the sheet's
// wait is cleared (when cancelling, the key is given up too) and true comes
// back; otherwise the sheet shows the error. False also when the sheet went.
QCoro::Task<bool> PlanSelectorSheet::freeUnseenCreation(bool cancelling) {
    QPointer<PlanSelectorSheet> self(this);
    QCoro::Task<bool> asking = askReaderFreed(cancelling);
    const bool freed = co_await std::move(asking);
    if (!self) co_return false;
    // Not freed: m_creationUnknown is still true, so the error view keeps offering the lookup
    // instead of a fresh payment.
    if (!freed) {
        setPos(Pos::error);
        co_return false;
    }
    // With the flag down and the wait emptied, the confirmation view comes back as before the
    // attempt. When not cancelling, the key is left in the store, so the next confirmation asks
    // for the same payment.
    m_creationUnknown = false;
    if (cancelling) reader_payment::end(*m_intents, cardIntentName());
    m_wait->clear();
    setPos(Pos::none);
    co_return true;
}

// The reads are built from the body that was sent, not from the current selection. That lets a
// change kept from an earlier run be checked before any plan has been picked in this sheet.
money_intents::Reads PlanSelectorSheet::changeReads(const QJsonObject& sent) const {
    return money_reads::memberPlan(m_api, m_clientId, json::textOf(sent.value(QLatin1StringView("plan_id"))),
                                   json::textOf(sent.value(QLatin1StringView("plan_name"))));
}

// "Verifica" for a change an earlier sheet sent without an answer: recorded,
// it is reported as it would have been; not recorded, the plans are offered
// again (after a card already charged: the change alone, for that payment).
QCoro::Task<void> PlanSelectorSheet::_verifyUnsettled() {
    // Ignores a second tap while the first check is running, and does nothing when no change is
    // open.
    if (!m_unsettled || m_verifying) co_return;
    QPointer<PlanSelectorSheet> self(this);
    const std::shared_ptr<MoneyIntentStore> intents = m_intents;
    const QString intent = changeIntentName();
    const QJsonObject sent = m_unsettledBody;
    const QString key = m_changeKey.value_or(QString());
    const std::function<void()> onChanged = m_onChanged;
    m_verifying = true;
    rebuild();
    // Starts from the whole kept intent so that whatever else it carries is passed on, then sets
    // name, key and body from the values this check works with. Without a kept intent an empty one
    // is filled the same way.
    MoneyIntentStore::Intent kept = m_unsettledHeld.value_or(MoneyIntentStore::Intent());
    kept.name = intent;
    kept.key = key;
    kept.body = sent;
    MoneyQuestion question{QStringLiteral("nella scheda del cliente il piano attivo e negli incassi il pagamento del cambio."), {}, {}};
    QCoro::Task<money_intents::Answer> reading = verifyOrAsk(this, intents, kept, changeReads(sent), question);
    const money_intents::Answer answer = co_await std::move(reading);
    // Told before the sheet check: the opener's data changed even if the sheet was closed while
    // the question was open.
    if (answer.confirmed() && onChanged) onChanged();
    if (!self) co_return;
    m_verifying = false;
    std::optional<QJsonObject> plan;
    // Finds the plan of the sent change among those on offer. When it is gone, the messages below
    // use "scelto" in place of its name.
    for (const QJsonObject& p : m_plans)
        if (planSheetIdOf(p) == json::textOf(sent.value(QLatin1StringView("plan_id")))) plan = p;
    const QString planName = plan ? json::textOf(plan->value(QLatin1StringView("name"))) : QStringLiteral("scelto");
    // Flag and key are untouched on this path, so the notice stays and a later check looks for the
    // same sending.
    if (answer.unknown()) {
        rebuild();
        toast(QStringLiteral("Verifica non riuscita: l'esito del cambio piano è ancora non confermato. Riprova «Verifica» tra poco."), true);
        co_return;
    }
    // Both are cleared before any call to _selectPlan() below, which refuses while m_unsettled is
    // set. The key is put back further down when it is still needed.
    m_unsettled = false;
    m_changeKey.reset();
    if (answer.confirmed()) {
        toast(QStringLiteral("Piano ") + planName + QStringLiteral(" assegnato"));
        core::holdClose(this, false);
        if (m_close) m_close();
        co_return;
    }
    // A refusal ends this sending: the key stays cleared, so the next attempt begins with a new
    // one.
    if (answer.refused()) {
        rebuild();
        toast(QStringLiteral("Errore: ") + answer.detail, true);
        co_return;
    }
    // Not recorded: the key stays for the same change (the store keeps it ready).
    if (intents->contains(intent)) m_changeKey = key;
    // Compared with a JSON true, so a body where the field is missing or holds something else
    // counts as not charged.
    const bool charged = sent.value(QLatin1StringView("paid_on_reader")) == QJsonValue(true);
    if (charged && plan) {
        // Rebuilds the selection and preview of a change whose card was already charged. If the
        // preview fails, m_selectedPlan stays empty and the code falls through to the plan list.
        co_await _selectPlan(*plan);
        if (!self) co_return;
        if (m_selectedPlan) {
            // Lands in the state that offers only the change again. Its button calls
            // _finalizeChange() directly, so no second payment is put on the reader, and the state
            // makes the new body say "paid_on_reader": true.
            m_paymentMethod = QStringLiteral("pos");
            m_posError = QStringLiteral("Il pagamento POS è già stato preso: registra il cambio.");
            setPos(Pos::changeFailed);
            co_return;
        }
    }
    rebuild();
    toast(QStringLiteral("Cambio piano non registrato: scegli il piano per registrarlo."));
}

// Lifts a hold that may still be in force when the sheet is destroyed by its owner instead of by
// its own close path.
PlanSelectorSheet::~PlanSelectorSheet() { core::holdClose(this, false); }

std::optional<QString> PlanSelectorSheet::paymentIntentId() const { return m_wait->paymentIntentId(); }

QString PlanSelectorSheet::euros(qint64 cents) { return number_text::price(cents); }

// Reads a euro amount of the preview as whole cents, for example 12.5 as 1250. A missing, null or
// text value gives 0, as does a number that cannot be converted, so the callers need no check of
// their own.
qint64 PlanSelectorSheet::centsOf(const QJsonObject& preview, const char* key) {
    const QJsonValue v = preview.value(QLatin1StringView(key));
    if (!v.isDouble()) return 0;
    return money::centsFromEuros(v.toDouble()).value_or(0);
}

// A member without a named old plan gives an empty name here, which is passed on as such; "-" is
// used only in the summary card.
QString PlanSelectorSheet::terminalDescription(const QJsonObject& preview, const QJsonObject& plan) {
    const QJsonValue old = preview.value(QLatin1StringView("old_plan_name"));
    const QString oldName = old.isUndefined() || old.isNull() ? QString() : json::textOf(old);
    return staff_forms::planChangePaymentDescription(oldName, json::textOf(plan.value(QLatin1StringView("name"))));
}

void PlanSelectorSheet::toast(const QString& text, bool error) {
    // The opener is preferred because a success message is shown just before the sheet closes. The
    // sheet itself is used only when the opener is gone.
    QWidget* at = m_parentContext ? m_parentContext.data() : this;
    // A failure is about this sheet: it goes with it, so the sheet opened
    // again never shows it behind its own state. What was done outlives it.
    ToastOptions options = ToastOptions::errorIf(error);
    if (error) options.about = this;
    showAppToast(at, text, options);
}

// The single way to change state and redraw. Fields the view reads, such as m_posError, m_loading
// and m_creationUnknown, must be set before this call or the drawn view shows their old values.
void PlanSelectorSheet::setPos(Pos pos) {
    m_pos = pos;
    rebuild();
}

// The rebuild deletes the card that was tapped, which is why the tap handler defers this call to
// the event loop.
void PlanSelectorSheet::setPaymentMethod(const QString& method) {
    m_paymentMethod = method;
    rebuild();
}

// Not allowed while a request runs: the coroutines that are waiting rely on the selected plan and
// its preview still being there. Both are dropped together so that neither is ever shown without
// the other.
void PlanSelectorSheet::backToList() {
    if (m_loading) return;
    m_selectedPlan.reset();
    m_preview.reset();
    rebuild();
}

// Works in two ways. A member with a subscription gets only a preview here and the change waits
// for the confirmation; a member without one is given the plan at once. Callers that need a
// selection check m_selectedPlan afterwards, since failures are only shown and not returned.
QCoro::Task<void> PlanSelectorSheet::_selectPlan(QJsonObject plan) {
    // A second tap while a preview or an assignment is running is dropped.
    if (m_loading) co_return;
    // The cards stay visible under an unsettled notice, so the refusal has to happen here.
    // Choosing a plan before the earlier request is settled could lead to a second charge or
    // assignment.
    if (m_unsettled || m_unsettledCard || m_unsettledSubscribe) {
        toast(money_intents::unknownTitle() +
                  (m_unsettledSubscribe ? QStringLiteral(": premi prima «Verifica» per il piano assegnato.")
                                        : QStringLiteral(": premi prima «Verifica» per il cambio inviato.")),
              true);
        co_return;
    }
    QPointer<PlanSelectorSheet> self(this);
    m_loading = true;
    rebuild();
    const QString planId = planSheetIdOf(plan);
    std::shared_ptr<StaffService> service = m_service;
    const std::function<void()> onChanged = m_onChanged;
    if (m_hasSubscription) {
        QJsonObject reply;
        try {
            // This asks only what the change would cost, so no key is needed and a failure can
            // simply be retried by tapping again.
            reply = co_await service->previewSubscriptionChange(m_clientId, planId);
        } catch (...) {
            const QString text = apiErrorText(std::current_exception());
            if (!self) co_return;
            m_loading = false;
            rebuild();
            toast(QStringLiteral("Errore: ") + text, true);
            co_return;
        }
        if (!self) co_return;
        // Selection and preview are set in the same step: buildConfirmation() reads m_preview
        // without testing it and is chosen as soon as m_selectedPlan is set.
        m_selectedPlan = plan;
        m_preview = reply;
        m_loading = false;
        rebuild();
        co_return;
    }
    // The plan is given once: one kept key for this member's assignment, the sheet held while it is on the wire.
    const std::shared_ptr<MoneyIntentStore> intents = m_intents;
    const QJsonObject body{{"client_id", m_clientId}, {"plan_id", planId}};
    // m_loading alone does not hold the sheet while no plan is selected, and none is on this path.
    // This flag closes that gap, and the rebuild after it is what puts the hold in force.
    m_subscribing = true;
    rebuild();
    QCoro::Task<money_intents::Answer> sending = money_intents::send(m_api, intents.get(), QStringLiteral("POST"),
                                                                     QStringLiteral("/api/staff/subscribe-client"), subscribeIntentName(), body);
    const money_intents::Answer answer = co_await std::move(sending);
    // The assignment is real once confirmed, so the opener is told even if the sheet did not live
    // to see the answer.
    if (answer.confirmed() && onChanged) onChanged();
    if (!self) co_return;
    m_subscribing = false;
    m_loading = false;
    if (answer.unknown()) {
        // Turns the list into the "Verifica" state without reopening the sheet. The body is kept
        // because the checks read from m_unsettledBody.
        m_unsettledSubscribe = true;
        m_unsettledBody = body;
        rebuild();
        toast(money_intents::unknownTitle() +
                  QStringLiteral(": il piano potrebbe essere già assegnato. Premi «Verifica» per saperlo (non verrà assegnato due volte)."),
              true);
        co_return;
    }
    // The server said no, so no unsettled flag is set and another plan can be picked straight
    // away.
    if (answer.refused()) {
        rebuild();
        toast(QStringLiteral("Errore: ") + answer.detail, true);
        co_return;
    }
    const QString message = QStringLiteral("Piano ") + json::textOf(plan.value(QLatin1StringView("name"))) + QStringLiteral(" assegnato");
    toast(message);
    // No rebuild has run since m_subscribing was cleared, so the hold from the sending is still on
    // and must be released before closing.
    core::holdClose(this, false);
    if (m_close) m_close();
}

// The reader is used only when "pos" is chosen and something is owed. With 0 cents due the change
// is recorded directly, even if "pos" was selected, because there is no amount to put on the
// reader.
QCoro::Task<void> PlanSelectorSheet::_confirmChange() {
    if (m_loading || !m_selectedPlan) co_return;
    if (m_paymentMethod == QLatin1String("pos") && amountDueCents() > 0) {
        co_await _startTerminalPayment();
        co_return;
    }
    co_await _finalizeChange();
}

// Records the change itself and takes no card payment. It is reached from a cash or zero-amount
// confirmation, after a card was charged, and again from the view that says the charge worked but
// the plan was not recorded.
QCoro::Task<void> PlanSelectorSheet::_finalizeChange() {
    if (!m_selectedPlan) co_return;
    QPointer<PlanSelectorSheet> self(this);
    m_loading = true;
    rebuild();
    // Plan, amount and method are copied before the first co_await, so the request, the stored
    // facts and the final message all describe the same change.
    const QJsonObject plan = *m_selectedPlan;
    const qint64 due = amountDueCents();
    const QString method = m_paymentMethod;
    std::shared_ptr<StaffService> service = m_service;
    const std::function<void()> onChanged = m_onChanged;
    // Kept by the session's store, so a reopened sheet or a restarted program finds it.
    const std::shared_ptr<MoneyIntentStore> intents = m_intents;
    const QString intent = changeIntentName();
    // A key left from an attempt without an answer is used again, which makes the new request a
    // repeat of the same change. Only when there is none is a new one begun.
    if (!m_changeKey) m_changeKey = intents->begin(intent).key;
    const QString key = *m_changeKey;
    // What a later "Verifica" has to go on. The plan's id and name drive the reads, and
    // "paid_on_reader" tells whether the card was already charged, in which case only the change
    // may be offered again.
    const QJsonObject sent{{"plan_id", planSheetIdOf(plan)},
                           {"plan_name", plan.value(QLatin1StringView("name"))},
                           {"payment_method", method},
                           {"paid_on_reader", m_pos == Pos::success || m_pos == Pos::changeFailed}};
    money_intents::Facts facts;
    facts.what = QStringLiteral("Cambio piano: ") + json::textOf(plan.value(QLatin1StringView("name")));
    facts.amountCents = due;
    facts.method = method == QLatin1String("pos") ? QStringLiteral("POS") : QStringLiteral("Contanti");
    QCoro::Task<void> preparing = money_intents::prepare(intents.get(), intent, changeReads(sent), facts);
    co_await std::move(preparing);
    // If the sheet goes during the preparation, nothing has been sent. The card's intent has not
    // been ended yet at this point either, so a payment already taken is still on record for the
    // next sheet.
    if (!self) co_return;
    // Marked with its body before the request leaves, so that a program stopped halfway finds a
    // change that was sent and not one that was only planned.
    intents->markSending(intent, sent);
    // The card's payment is handed to the change: this charge is done, a new change is a new charge.
    if (m_pos == Pos::success || m_pos == Pos::changeFailed) reader_payment::end(*intents, cardIntentName());
    try {
        co_await service->changeSubscription(m_clientId, planSheetIdOf(plan), method, key);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        const QString text = apiErrorText(error);
        // A refusal is the one failure that proves nothing was recorded. A timeout or lost
        // connection leaves the outcome open, so the intent is kept as unknown instead of being
        // dropped.
        const bool refused = money_intents::answerOfFailure(error).refused();
        if (refused) intents->resolve(intent);  // nothing recorded
        else intents->markUnknown(intent);
        if (!self) co_return;
        m_loading = false;
        // After a refusal the next attempt is a new change with a new key. After an unknown
        // outcome m_changeKey stays, so pressing the button again repeats the same change.
        if (refused) m_changeKey.reset();
        // The card was charged: the view says so and offers the change again, alone.
        if (m_pos == Pos::success || m_pos == Pos::changeFailed) {
            m_posError = text;
            m_pos = Pos::changeFailed;
        }
        rebuild();
        toast(QStringLiteral("Errore: ") + text, true);
        co_return;
    }
    // Settled in the store first, then reported to the opener, and both before the sheet check:
    // neither depends on the sheet being open.
    intents->resolve(intent);
    if (onChanged) onChanged();
    if (!self) co_return;
    m_changeKey.reset();
    QString message = QStringLiteral("Piano ") + json::textOf(plan.value(QLatin1StringView("name"))) + QStringLiteral(" assegnato");
    // The amount and method are added only when something was paid. With 0 due the message ends
    // after "assegnato".
    if (due > 0)
        message += QString::fromUtf8(" — ") + euros(due) + QStringLiteral(" (") +
                   (method == QLatin1String("pos") ? QStringLiteral("POS") : QStringLiteral("Contanti")) + QStringLiteral(")");
    m_loading = false;
    toast(message);
    // The hold set while recording is still on, because m_loading was cleared without a rebuild.
    core::holdClose(this, false);
    if (m_close) m_close();
}

// Creates one payment on the reader and hands it to the wait. The change is not recorded here:
// that happens in settle() once the payment has succeeded.
QCoro::Task<void> PlanSelectorSheet::_startTerminalPayment() {
    if (!m_selectedPlan || !m_preview) co_return;
    QPointer<PlanSelectorSheet> self(this);
    // Drops the id of an earlier attempt, so that a cancel pressed during the creation does not
    // act on the old payment.
    m_wait->clear();
    m_posError.reset();
    // Set before setPos() so the waiting view is drawn with its other actions disabled, while
    // "Annulla" stays usable.
    m_loading = true;
    setPos(Pos::processing);
    const QString description = terminalDescription(*m_preview, *m_selectedPlan);
    const QJsonObject metadata = staff_forms::planChangePaymentMetadata(m_clientId, planSheetIdOf(*m_selectedPlan));
    // Amounts are kept as cents in the sheet and turned into euros only for this call, for example
    // 2550 into 25.5.
    const double amount = money::eurosFromCents(amountDueCents());
    std::shared_ptr<StaffService> service = m_service;
    // One payment however often it is asked for: a creation whose reply was
    // lost is asked again with the same key and answered with that payment.
    // The key stays in the session's store until the reader settled the
    // payment, so a reopened sheet or a restarted program finds it.
    const std::shared_ptr<MoneyIntentStore> intents = m_intents;
    const QString cardIntent = cardIntentName();
    const QString key = reader_payment::begin(*intents, cardIntent);
    // Written before the request, because the reply may never come. _verifyCardPayment() uses the
    // "plan_id" stored here to find the plan again in a later sheet.
    reader_payment::markCreating(*intents, cardIntent,
                                 QJsonObject{{"plan_id", planSheetIdOf(*m_selectedPlan)}, {"amount_cents", amountDueCents()}});
    QJsonObject reply;
    try {
        reply = co_await service->processTerminalPayment(description, metadata, amount, key);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        const QString text = apiErrorText(error);
        // A refusal put nothing on the reader; after a lost reply nobody knows,
        // and "Verifica" asks again with the same key (the same payment).
        const bool unknown = !money_intents::answerOfFailure(error).refused();
        if (unknown) reader_payment::markCreationUnknown(*intents, cardIntent);
        else reader_payment::end(*intents, cardIntent);
        // The store was updated just above, so a sheet that closed during the creation still
        // leaves the right record behind.
        if (!self) co_return;
        m_loading = false;
        m_creationUnknown = unknown;
        // Not known: the view's own explanation says what happened, not the transport's words.
        if (unknown) m_posError.reset();
        else m_posError = text;
        setPos(Pos::error);
        co_return;
    }
    const QString id = json::textOf(reply.value(QLatin1StringView("payment_intent_id")));
    // Stored before the sheet check: if the sheet is gone, this id is what lets a later one find
    // the payment on the reader. An empty id is not stored, as it could not be looked up.
    if (!id.isEmpty()) reader_payment::markOnReader(*intents, cardIntent, id, reply.value(QLatin1StringView("is_test_mode")) == QJsonValue(true));
    if (!self) co_return;
    m_loading = false;
    m_creationUnknown = false;
    if (id.isEmpty()) {
        m_posError = QStringLiteral("No payment intent returned");
        setPos(Pos::error);
        co_return;
    }
    // From here the wait knows the payment, so a cancel acts on the reader instead of only
    // resetting the view.
    m_wait->begin(id);
    m_isTestMode = reply.value(QLatin1StringView("is_test_mode")) == QJsonValue(true);
    if (m_pos != Pos::processing) {
        // "Annulla" was pressed while the payment was being created: take it off the reader now.
        co_await _cancelPosPayment();
        co_return;
    }
    rebuild();
    // Started and not awaited. A QCoro task runs from the call onwards and goes on after the
    // returned object is dropped; the coroutine checks for itself that the sheet still exists.
    followPayment();
}

// The one place where a read of the payment becomes a result, shared by the follower, the single
// check and the cancel. True means there is nothing left to follow; false means the payment is
// still open and the caller has to go on watching it.
QCoro::Task<bool> PlanSelectorSheet::settle(int read) {
    using Read = DeskTerminalWait::Read;
    if (read == int(Read::succeeded)) {
        m_wait->stop();
        // A charged card is recorded as "pos" whatever was selected before.
        m_paymentMethod = QStringLiteral("pos");
        // The success state must be set before _finalizeChange(), which reads it to mark the
        // change as already paid and to end the card's intent.
        setPos(Pos::success);
        co_await _finalizeChange();
        co_return true;
    }
    if (read == int(Read::canceled)) {
        m_wait->stop();
        reader_payment::end(*m_intents, cardIntentName());  // that payment is over: a new attempt is a new payment
        m_posError = QStringLiteral("Pagamento annullato");
        setPos(Pos::error);
        co_return true;
    }
    // A stale read belongs to a payment that is no longer the current one: it changes nothing and
    // counts as settled, so the caller does not start following on its account.
    co_return read == int(Read::stale);
}

// Answers true also when the sheet went away during the read, so the caller stops instead of going
// on to follow the payment.
QCoro::Task<bool> PlanSelectorSheet::readStatusOnce() {
    QPointer<PlanSelectorSheet> self(this);
    QCoro::Task<DeskTerminalWait::Read> reading = m_wait->readOnce();
    const DeskTerminalWait::Read read = co_await std::move(reading);
    if (!self) co_return true;
    QCoro::Task<bool> settling = settle(int(read));
    const bool settled = co_await std::move(settling);
    co_return settled;
}

// Waits until the payment ends, times out or is stopped, then turns the end into a view or passes
// it to settle().
QCoro::Task<void> PlanSelectorSheet::followPayment() {
    QPointer<PlanSelectorSheet> self(this);
    QCoro::Task<DeskTerminalWait::End> following = m_wait->follow();
    const DeskTerminalWait::End end = co_await std::move(following);
    if (!self) co_return;
    std::optional<DeskTerminalWait::Read> final;
    switch (end) {
    case DeskTerminalWait::End::timedOut:
        // A timeout does not end the payment. Its id and key are kept, so the next view can check
        // again or cancel it on the reader.
        m_posError = QStringLiteral("Verifica sul terminale");
        setPos(Pos::unverified);
        break;
    case DeskTerminalWait::End::succeeded: final = DeskTerminalWait::Read::succeeded; break;
    case DeskTerminalWait::End::canceled: final = DeskTerminalWait::Read::canceled; break;
    // Whoever stopped the wait is already setting the next view, so nothing is drawn here and the
    // function ends below.
    case DeskTerminalWait::End::stopped: break;
    }
    if (!final) co_return;
    QCoro::Task<bool> settling = settle(int(*final));
    co_await std::move(settling);
}

// Three cases, in this order: a payment that has an id and was not cancelled is read again, a
// creation with an unknown outcome is looked up, and only otherwise is a payment requested.
// Starting first would skip a charge that had gone through.
QCoro::Task<void> PlanSelectorSheet::_retryPayment() {
    // The same payment first: it may have gone through meanwhile.
    if (m_wait->paymentIntentId() && !m_wait->wasCanceled()) {
        co_await _checkAgain();
        co_return;
    }
    if (m_creationUnknown && m_intents->contains(cardIntentName())) {
        QCoro::Task<void> verifying = _verifyCreation();
        co_await std::move(verifying);
        co_return;
    }
    // Reached after a refusal or a cancelled payment, among others. In those two cases the key was
    // ended, so this is a new payment.
    co_await _startTerminalPayment();
}

// "Verifica" after the creation's answer was lost in this sheet: the payment
// is looked up under its key, and nothing is sent. Made, it is followed (or
// the change recorded, if the card was already charged); not made or taken
// off the reader, the confirmation is offered again, with the same key.
QCoro::Task<void> PlanSelectorSheet::_verifyCreation() {
    if (m_verifying) co_return;
    QPointer<PlanSelectorSheet> self(this);
    const std::shared_ptr<MoneyIntentStore> intents = m_intents;
    const std::shared_ptr<StaffService> service = m_service;
    const QString intent = cardIntentName();
    // Both flags are set before the waiting view is drawn: m_verifying removes the cancel button
    // from it and m_loading keeps other actions out until the lookup has answered.
    m_verifying = true;
    m_loading = true;
    m_posError.reset();
    setPos(Pos::processing);
    QCoro::Task<reader_payment::Found> checking =
        reader_payment::check(intents.get(), intent, [service](QString id) { return service->getTerminalPaymentStatus(id); });
    const reader_payment::Found found = co_await std::move(checking);
    if (!self) co_return;
    m_verifying = false;
    m_loading = false;
    using State = reader_payment::Found::State;
    // No payment could be named, so the desk is asked to look at the reader. Passing false keeps
    // the key, which the message below relies on when it promises the same code.
    if (found.state == State::unseen) {
        QCoro::Task<bool> freeing = freeUnseenCreation(false);
        const bool freed = co_await std::move(freeing);
        // Either the sheet is gone or the helper has already put up the error view. In both cases
        // there is nothing to add.
        if (!self || !freed) co_return;
        toast(QStringLiteral("Premi «Conferma» per richiedere di nuovo il pagamento sul terminale, con lo stesso codice."));
        co_return;
    }
    // m_creationUnknown is left true on this path, so the button on the error view leads back to
    // this lookup and not to a new payment.
    if (found.state == State::unknown) {
        m_posError = QStringLiteral("Verifica non riuscita (") + found.detail + QStringLiteral("): riprova «Verifica» tra poco.");
        setPos(Pos::error);
        co_return;
    }
    m_creationUnknown = false;
    if (found.state == State::notCreated || found.state == State::canceled) {
        // Empties the wait and returns to the confirmation. The key is not ended here, so the next
        // confirmation goes out under it.
        m_wait->clear();
        setPos(Pos::none);
        toast(QStringLiteral("Nessun pagamento preso sul terminale: nulla è stato addebitato."));
        co_return;
    }
    // The payment exists. Whether it was charged decides between recording the change now and
    // following the reader.
    QCoro::Task<void> takingUp = takeUpReaderPayment(found.paymentIntentId, found.state == State::succeeded);
    co_await std::move(takingUp);
}

// A card payment found on the reader under the sheet's key, taken up as
// this sheet's own: charged, the change is recorded for it; still waiting
// for a card, it is followed as if it had just been put on the reader.
QCoro::Task<void> PlanSelectorSheet::takeUpReaderPayment(QString paymentIntentId, bool charged) {
    // There is no creation reply to read the test mode from on this path, so it comes from the
    // kept intent. Without one, the sheet treats the payment as a real one and offers no simulated
    // tap.
    const std::optional<MoneyIntentStore::Intent> held = m_intents->find(cardIntentName());
    m_paymentMethod = QStringLiteral("pos");
    m_posError.reset();
    m_wait->begin(paymentIntentId);
    m_isTestMode = held && reader_payment::testModeOf(*held);
    if (charged) {
        // Set before recording, so that _finalizeChange() treats the change as paid on the reader.
        setPos(Pos::success);
        QCoro::Task<void> finalizing = _finalizeChange();
        co_await std::move(finalizing);
        co_return;
    }
    setPos(Pos::processing);
    followPayment();
}

// One immediate read, and following resumes only if that read left the payment open. Without an id
// there is nothing to read.
QCoro::Task<void> PlanSelectorSheet::_checkAgain() {
    if (!m_wait->paymentIntentId()) co_return;
    QPointer<PlanSelectorSheet> self(this);
    // Remembered so the check after the read can tell whether the wait still holds the same
    // payment.
    const QString id = *m_wait->paymentIntentId();
    m_wait->stop();
    m_posError.reset();
    setPos(Pos::processing);
    QCoro::Task<bool> read = readStatusOnce();
    const bool settled = co_await std::move(read);
    // If the payment was replaced or cleared during the read, following it would watch the wrong
    // one or none at all, so the function ends here.
    if (!self || settled || m_wait->paymentIntentId() != id) co_return;
    followPayment();
}

QCoro::Task<void> PlanSelectorSheet::_cancelPosPayment() {
    if (m_verifying) co_return;  // its payment is being looked up: "Annulla" comes back once it is known
    QPointer<PlanSelectorSheet> self(this);
    // Ends the running follow first, so that it does not set a view of its own while the cancel is
    // being worked out.
    m_wait->stop();
    // Applies only when no id is known and the creation's reply was lost. A creation still on its
    // way does not have m_creationUnknown set and goes on to the plain branch further down.
    if (!m_wait->paymentIntentId() && m_creationUnknown && m_intents->contains(cardIntentName())) {
        // The creation's answer was lost: the payment is looked up under its
        // key and nothing is sent. Only one that was made is taken off the
        // reader; none made, the key is given up.
        const std::shared_ptr<MoneyIntentStore> intents = m_intents;
        const std::shared_ptr<StaffService> service = m_service;
        const QString intent = cardIntentName();
        m_verifying = true;
        // Changes only the title of the waiting view, which then speaks of cancelling instead of
        // checking.
        m_cancelChecking = true;
        m_loading = true;
        m_posError.reset();
        setPos(Pos::processing);
        QCoro::Task<reader_payment::Found> checking =
            reader_payment::check(intents.get(), intent, [service](QString id) { return service->getTerminalPaymentStatus(id); });
        const reader_payment::Found found = co_await std::move(checking);
        if (!self) co_return;
        m_verifying = false;
        m_cancelChecking = false;
        m_loading = false;
        using State = reader_payment::Found::State;
        if (found.state == State::unseen) {
            // No read names the payment: the desk looks at the reader and cancels it there.
            QCoro::Task<bool> freeing = freeUnseenCreation(true);
            co_await std::move(freeing);
            co_return;
        }
        // Key and flag are kept: ending them now could forget a payment that is still waiting on
        // the reader.
        if (found.state == State::unknown) {
            m_posError = QStringLiteral("Annullamento non riuscito: non sappiamo ancora se il pagamento è sul terminale (") +
                         found.detail + QStringLiteral("). Riprova tra poco.");
            setPos(Pos::error);
            co_return;
        }
        m_creationUnknown = false;
        if (found.state == State::notCreated || found.state == State::canceled) {
            // Unlike the lookup in _verifyCreation(), this ends the key as well, because the desk
            // asked for the payment to be dropped.
            reader_payment::end(*intents, intent);
            m_wait->clear();
            setPos(Pos::none);
            toast(QStringLiteral("Nessun pagamento preso sul terminale: nulla è stato addebitato."));
            co_return;
        }
        // The payment was found, so it is given to the wait as if the creation had answered. The
        // cancel further down then has an id to work with.
        const std::optional<MoneyIntentStore::Intent> held = intents->find(intent);
        m_wait->begin(found.paymentIntentId);
        m_isTestMode = held && reader_payment::testModeOf(*held);
        if (found.state == State::succeeded) {
            // The card was charged before "Annulla": the change is recorded for it.
            QCoro::Task<bool> settling = settle(int(DeskTerminalWait::Read::succeeded));
            co_await std::move(settling);
            co_return;
        }
        // Waiting for a card: taken off the reader below.
    }
    if (!m_wait->paymentIntentId() || m_wait->wasCanceled()) {
        // Nothing on the reader yet (or the creation is on its way and is cancelled on arrival).
        m_wait->clear();
        m_posError.reset();
        // While a creation is still running m_loading remains true. The confirmation view then
        // shows a spinner instead of its button and "Indietro" is ignored, so no second payment
        // can start before the first reply comes in and is cancelled by _startTerminalPayment().
        setPos(Pos::none);
        co_return;
    }
    // Redrawn before the request so the other actions are disabled, and askToLeave() does nothing
    // while the cancel is on its way.
    m_loading = true;
    rebuild();
    QCoro::Task<DeskTerminalWait::Cancelled> cancelling = m_wait->cancel();
    const DeskTerminalWait::Cancelled outcome = co_await std::move(cancelling);
    if (!self) co_return;
    m_loading = false;
    std::optional<DeskTerminalWait::Read> final;
    // Asking to cancel does not decide the result: the card may have been charged first. Only a
    // dropped payment returns to the confirmation here; one that succeeded or was already
    // cancelled goes through settle() like any other end.
    switch (outcome) {
    case DeskTerminalWait::Cancelled::dropped:
        // The payment is off the reader, so its key is finished and the next confirmation begins a
        // new one.
        reader_payment::end(*m_intents, cardIntentName());
        m_posError.reset();
        setPos(Pos::none);
        break;
    case DeskTerminalWait::Cancelled::succeeded: final = DeskTerminalWait::Read::succeeded; break;
    case DeskTerminalWait::Cancelled::canceled: final = DeskTerminalWait::Read::canceled; break;
    case DeskTerminalWait::Cancelled::refusedPending:
        // The card was read before the cancel reached the reader: followed to its end, never taken as cancelled.
        m_posError = QStringLiteral("Il terminale non ha annullato: la carta è già stata letta. In attesa dell'esito…");
        setPos(Pos::processing);
        followPayment();
        break;
    // Nothing is ended in this case: id and key stay, so the desk can check again or repeat the
    // cancel.
    case DeskTerminalWait::Cancelled::unsure:
        m_posError = QStringLiteral("Annullamento non riuscito: verifica sul terminale");
        setPos(Pos::unverified);
        break;
    }
    if (!final) co_return;
    QCoro::Task<bool> settling = settle(int(*final));
    co_await std::move(settling);
}

// Offered only in test mode. The result is not used here, because the running follow sees the
// simulated payment in its own reads. The local copy keeps the service alive if the sheet closes
// meanwhile.
QCoro::Task<void> PlanSelectorSheet::_simulateCardTap() {
    std::shared_ptr<StaffService> service = m_service;
    try {
        co_await service->simulateTerminalPayment();
    } catch (...) {
        // The next status read tells what happened.
    }
}

// Called when someone tries to close the sheet while it is held. It asks only when leaving is a
// real choice: a payment waiting on the reader, or a charged card whose plan was not recorded.
QCoro::Task<void> PlanSelectorSheet::askToLeave() {
    const bool waiting = m_pos == Pos::processing || m_pos == Pos::unverified;
    // A payment being created, looked up under its key or cancelled, or a
    // change being recorded, is neither cancelled nor left: the sheet just stays.
    if (m_asking || m_verifying || m_loading || !(waiting || m_pos == Pos::changeFailed)) co_return;
    QPointer<PlanSelectorSheet> self(this);
    // Further attempts to close while the dialog is open are ignored, so there is never more than
    // one.
    m_asking = true;
    const QString text = waiting ? QStringLiteral("Il terminale sta aspettando la carta. Annullare il pagamento e chiudere?")
                                 : QStringLiteral("Il pagamento è riuscito ma il piano non è registrato. Chiudere comunque?");
    auto* body = ui::text(text, ui::TextStyle::of(13.5, 400, ClientColors::textPrimary()));
    body->setWordWrap(true);
    AppDialogOptions<bool> options;
    options.actionsBuilder = [waiting](const DialogRoute<bool>& route) {
        auto* stay = new AppActionButton(QStringLiteral("Resta"), [route] { route.pop(false); });
        stay->setObjectName(QStringLiteral("planLeaveStay"));
        auto* leave = new AppActionButton(waiting ? QStringLiteral("Annulla pagamento") : QStringLiteral("Chiudi comunque"),
                                          [route] { route.pop(true); }, AppActionVariant::danger);
        leave->setObjectName(QStringLiteral("planLeaveConfirm"));
        return QList<QWidget*>{stay, leave};
    };
    const QString title = QStringLiteral("Chiudere il cambio piano?");
    QCoro::Task<std::optional<bool>> dialog = showAppDialog<bool>(this, title, body, options);
    const std::optional<bool> answer = co_await std::move(dialog);
    if (!self) co_return;
    m_asking = false;
    // A dialog dismissed without a button gives no value, which counts as staying.
    if (!answer.value_or(false)) co_return;
    // The state is read again instead of using the earlier value, since the payment may have ended
    // while the dialog was open. Only one that is still on the reader needs a cancel.
    if (m_pos == Pos::processing || m_pos == Pos::unverified) {
        co_await _cancelPosPayment();
        if (!self || m_pos != Pos::none) co_return;  // not cancelled: the sheet stays with what happened
    }
    core::holdClose(this, false);
    if (m_close) m_close();
}

// Redraws everything from the fields and sets the close hold to match. All views are thrown away
// each time, so no code may keep a pointer to a widget inside them.
void PlanSelectorSheet::rebuild() {
    // The change on the wire (in cash too) or its "Verifica": nothing closes the sheet.
    const bool hold = m_pos == Pos::processing || m_pos == Pos::unverified || m_pos == Pos::changeFailed ||
                      (m_pos == Pos::success && m_loading) || (m_selectedPlan && m_loading) || m_verifying || m_subscribing;
    core::holdClose(this, hold);
    if (hold) {
        QPointer<PlanSelectorSheet> self(this);
        core::onCloseRefused(this, [self] {
            if (self) self->askToLeave();
        });
    }
    ui::clear(m_column);
    // A payment state takes precedence over the selection, and the confirmation is shown only when
    // a plan is selected. Setting Pos::none is therefore enough to return to it, or to the list if
    // nothing is selected.
    QWidget* view = m_pos != Pos::none ? buildPos() : !m_selectedPlan ? buildPlanList() : buildConfirmation();
    m_column->addWidget(view);
    m_column->addStretch();
}

// The notices come first and are added even while loading, so the desk sees what is being
// verified. Their busy state follows m_verifying.
QWidget* PlanSelectorSheet::buildPlanList() {
    auto* view = new QWidget();
    view->setObjectName(QStringLiteral("planList"));
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(10));
    column->addWidget(ui::text(QStringLiteral("Seleziona Piano di Abbonamento"), ui::TextStyle::of(17, 800, ClientColors::textPrimary())));
    QPointer<PlanSelectorSheet> self(this);
    if (m_unsettledCard)
        column->addWidget(buildUnconfirmedNotice(
            QStringLiteral("planUnconfirmed"),
            QStringLiteral("Un pagamento POS per il cambio piano di questo cliente è stato avviato sul terminale senza esito. Premi "
                           "«Verifica» per sapere se è stato pagato (non verrà addebitato due volte)."),
            m_verifying, [self] {
                if (self) self->_verifyCardPayment();
            }));
    if (m_unsettledSubscribe)
        column->addWidget(buildUnconfirmedNotice(
            QStringLiteral("planUnconfirmed"),
            QStringLiteral("Un piano per questo cliente è stato assegnato senza risposta. Premi «Verifica» per sapere se è "
                           "registrato (non verrà assegnato due volte)."),
            m_verifying, [self] {
                if (self) self->_verifySubscribe();
            }));
    if (m_unsettled)
        column->addWidget(buildUnconfirmedNotice(
            QStringLiteral("planUnconfirmed"),
            QStringLiteral("Un cambio piano di questo cliente è stato inviato senza risposta. Premi «Verifica» per sapere se è "
                           "registrato (non verrà pagato due volte)."),
            m_verifying, [self] {
                if (self) self->_verifyUnsettled();
            }));
    // Returns before the cards are added, so no plan can be tapped while a preview or an
    // assignment is running.
    if (m_loading) {
        column->addSpacing(px(24));
        column->addWidget(new KitSpinner(26, AppColors::primary(), 3), 0, Qt::AlignCenter);
        return view;
    }
    // Only an empty list from a successful read gets here; a failed read is reported before the
    // sheet is opened.
    if (m_plans.isEmpty()) {
        QLabel* none = ui::text(QStringLiteral("Nessun piano disponibile.\nI piani vengono creati dal proprietario."),
                                ui::TextStyle::of(13.5, 500, record_kit::mutedText()));
        none->setObjectName(QStringLiteral("planListEmpty"));
        none->setAlignment(Qt::AlignCenter);
        column->addSpacing(px(20));
        column->addWidget(none);
        return view;
    }
    for (const QJsonObject& plan : m_plans) {
        auto* inner = new QWidget();
        auto* line = new QHBoxLayout(inner);
        line->setContentsMargins(0, 0, 0, 0);
        auto* texts = new QVBoxLayout();
        texts->setSpacing(px(2));
        texts->addWidget(record_kit::label(json::textOf(plan.value(QLatin1StringView("name"))), 14.5, 700, ClientColors::textPrimary(), false, inner));
        // A missing or null description adds no label, so the card keeps only the name.
        if (plan.contains(QLatin1StringView("description")) && !plan.value(QLatin1StringView("description")).isNull()) {
            QLabel* d = record_kit::label(json::textOf(plan.value(QLatin1StringView("description"))), 12, 400, record_kit::mutedText(), false, inner);
            d->setWordWrap(true);
            texts->addWidget(d);
        }
        line->addLayout(texts, 1);
        // The total as billed and its period (a three-month plan is not "/mese").
        QLabel* priceLabel = ui::text(plan_price::priceText(plan), ui::TextStyle::of(14.5, 800, AppColors::primary()));
        priceLabel->setObjectName(QStringLiteral("planPrice"));
        line->addWidget(priceLabel);
        GlassCardOptions options;
        options.padding = QMargins(px(16), px(14), px(16), px(14));
        options.radius = 16;
        // The plan is copied into the handler, because the loop's reference ends with this
        // function while the tap comes later.
        options.onTap = [self, plan] {
            if (self) self->_selectPlan(plan);
        };
        auto* card = new GlassCard(inner, options);
        card->setObjectName(QStringLiteral("planCard"));
        card->setProperty("planId", planSheetIdOf(plan));
        card->setCursor(Qt::PointingHandCursor);
        column->addWidget(card);
    }
    return view;
}

// Must be called only with a preview present, because it reads m_preview without a test.
// _selectPlan() and backToList() keep the preview and the selection together.
QWidget* PlanSelectorSheet::buildConfirmation() {
    auto* view = new QWidget();
    view->setObjectName(QStringLiteral("planConfirmation"));
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(12));
    QPointer<PlanSelectorSheet> self(this);
    auto* header = new QHBoxLayout();
    auto* back = new AppActionIconButton(AppIcons::arrowBack, [self] {
        // The button is deleted by the rebuild inside backToList(), so the call waits until its
        // click handler has returned. With the sheet as context, the timer does not fire after the
        // sheet is destroyed.
        if (self) QTimer::singleShot(0, self, [self] { if (self) self->backToList(); });
    }, AppIconButtonLook{.ghost = true});
    back->setObjectName(QStringLiteral("planBack"));
    back->setTip(QStringLiteral("Indietro"));
    header->addWidget(back);
    header->addWidget(ui::text(QStringLiteral("Conferma Cambio Piano"), ui::TextStyle::of(17, 800, ClientColors::textPrimary())), 1);
    column->addLayout(header);
    const QJsonObject& p = *m_preview;
    // The card calculates nothing itself: price and credit come from the preview, and the amount
    // due from the same function that decides whether the reader is used.
    const qint64 credit = centsOf(p, "credit");
    const qint64 due = amountDueCents();
    auto* card = new TintedBox({.fill = ClientColors::fg(0.03), .border = ClientColors::fg(0.08), .borderWidth = 1, .radius = 14});
    card->setObjectName(QStringLiteral("planSummary"));
    auto* rows = new QVBoxLayout(card);
    rows->setContentsMargins(px(14), px(4), px(14), px(4));
    rows->setSpacing(0);
    const QJsonValue oldName = p.value(QLatin1StringView("old_plan_name"));
    rows->addWidget(planSummaryRow(QStringLiteral("Piano attuale"), oldName.isUndefined() || oldName.isNull() ? QStringLiteral("-") : json::textOf(oldName),
                                   QColor(), false, QStringLiteral("planOld")));
    rows->addWidget(ui::hairline());
    rows->addWidget(planSummaryRow(QStringLiteral("Nuovo piano"), json::textOf(p.value(QLatin1StringView("new_plan_name"))), QColor(), false,
                                   QStringLiteral("planNew")));
    rows->addWidget(ui::hairline());
    rows->addWidget(planSummaryRow(QStringLiteral("Prezzo nuovo piano"), euros(centsOf(p, "new_plan_price")), QColor(), false,
                                   QStringLiteral("planNewPrice")));
    // A credit of 0, which is also what a missing value gives, leaves the row out. The minus sign
    // is only for display, as the value itself is positive here.
    if (credit > 0) {
        rows->addWidget(ui::hairline());
        rows->addWidget(planSummaryRow(QStringLiteral("Credito residuo"), QStringLiteral("-") + euros(credit), ClientColors::success(), false,
                                       QStringLiteral("planCredit")));
    }
    rows->addWidget(ui::hairline());
    rows->addWidget(planSummaryRow(QStringLiteral("Importo dovuto"), euros(due), AppColors::primary(), true, QStringLiteral("planDue")));
    column->addWidget(card);
    // With nothing due there is no method to choose. The confirmation then records the change
    // directly and the button's text does not mention a payment.
    if (due > 0) {
        column->addWidget(ui::text(QStringLiteral("Metodo di pagamento"), ui::TextStyle::of(13.5, 700, ClientColors::textPrimary())));
        auto* methods = new QHBoxLayout();
        methods->setSpacing(px(10));
        for (const auto& [key, label, glyph] : {std::tuple<const char*, const char*, AppGlyph>{"cash", "Contanti", AppIcons::wallet},
                                                std::tuple<const char*, const char*, AppGlyph>{"pos", "POS", AppIcons::cardEdit}}) {
            const QString k = QLatin1String(key);
            const bool chosen = m_paymentMethod == k;
            auto* inner = new QWidget();
            auto* line = new QHBoxLayout(inner);
            line->setContentsMargins(0, 0, 0, 0);
            line->addStretch();
            line->addWidget(new AppGlyphIcon(glyph, 18, chosen ? AppColors::primary() : record_kit::mutedText(), inner));
            line->addWidget(ui::text(QLatin1String(label), ui::TextStyle::of(13.5, 700, chosen ? AppColors::primary() : ClientColors::textPrimary())));
            line->addStretch();
            GlassCardOptions options;
            options.variant = chosen ? GlassVariant::accent : GlassVariant::base;
            options.padding = QMargins(px(12), px(12), px(12), px(12));
            options.radius = 14;
            options.onTap = [self, k] {
                // Deferred for the same reason as the back button: choosing a method rebuilds the
                // view and deletes the card that is handling the tap.
                if (self) QTimer::singleShot(0, self, [self, k] { if (self) self->setPaymentMethod(k); });
            };
            auto* option = new GlassCard(inner, options);
            option->setObjectName(QStringLiteral("planMethod_") + k);
            option->setProperty("chosen", chosen);
            // The chosen card is otherwise marked only by its look, so the state is also given to
            // assistive tools.
            kit_accessible::setPressableChecked(option, chosen);
            option->setCursor(Qt::PointingHandCursor);
            methods->addWidget(option, 1);
        }
        column->addLayout(methods);
    }
    // The spinner takes the button's place, so the change cannot be confirmed twice while a
    // request is running.
    if (m_loading) {
        column->addWidget(new KitSpinner(24, AppColors::primary(), 3), 0, Qt::AlignCenter);
    } else {
        auto* confirm = new PrimaryButton(due > 0 ? QStringLiteral("Conferma e Registra Pagamento") : QStringLiteral("Conferma Cambio Piano"),
                                          [self] {
                                              if (self) self->_confirmChange();
                                          });
        confirm->setObjectName(QStringLiteral("planConfirm"));
        confirm->setFullWidth(true);
        column->addWidget(confirm);
    }
    if (due > 0) {
        QLabel* note = ui::text(QStringLiteral("Il cliente riceverà una notifica e un'email di conferma"),
                                ui::TextStyle::of(11.5, 400, record_kit::mutedText()));
        note->setAlignment(Qt::AlignCenter);
        column->addWidget(note);
    }
    return view;
}

// Draws the view for the payment state. The small helpers capture this function's locals by
// reference and are used only while it runs; the tap handlers outlive it and therefore capture
// only the guarded pointer.
QWidget* PlanSelectorSheet::buildPos() {
    auto* view = new QWidget();
    view->setObjectName(QStringLiteral("planPos"));
    // The state as a number on the widget, so it can be read from outside without looking at the
    // texts.
    view->setProperty("pos", int(m_pos));
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, px(18), 0, px(8));
    column->setSpacing(px(10));
    QPointer<PlanSelectorSheet> self(this);
    const auto title = [&](const QString& text, const QColor& color) {
        QLabel* l = ui::text(text, ui::TextStyle::of(18, 800, color));
        l->setObjectName(QStringLiteral("planPosTitle"));
        l->setAlignment(Qt::AlignCenter);
        l->setWordWrap(true);
        column->addWidget(l);
    };
    const auto line = [&](const QString& text, const QString& name) {
        QLabel* l = ui::text(text, ui::TextStyle::of(12.5, 500, record_kit::mutedText()));
        l->setObjectName(name);
        l->setAlignment(Qt::AlignCenter);
        l->setWordWrap(true);
        column->addWidget(l);
    };
    const auto buttons = [&](QList<QWidget*> list) {
        auto* row = new QHBoxLayout();
        row->setSpacing(px(10));
        row->addStretch();
        for (QWidget* w : list) row->addWidget(w);
        row->addStretch();
        column->addLayout(row);
    };
    const auto action = [&](const QString& label, const QString& name, AppActionVariant variant, std::function<void()> fn) {
        auto* b = new AppActionButton(label, std::move(fn), variant);
        b->setObjectName(name);
        // Everything but the cancel is disabled while a request runs. "Annulla" has to work even
        // then, since a payment still being created may already be unwanted.
        b->setEnabledOverride(!m_loading || name == QLatin1String("planPosCancel"));
        return b;
    };
    switch (m_pos) {
    case Pos::processing:
        if (m_verifying) {
            // Its payment looked up under its key: nothing to cancel until it is known.
            column->addWidget(new AppGlyphIcon(AppIcons::cardEdit, 56, AppColors::primary(), view), 0, Qt::AlignCenter);
            title(m_cancelChecking ? QString::fromUtf8("Annullamento del pagamento…") : QString::fromUtf8("Verifica del pagamento…"),
                  ClientColors::textPrimary());
            column->addWidget(new KitSpinner(24, AppColors::primary(), 3), 0, Qt::AlignCenter);
            break;
        }
        column->addWidget(new AppGlyphIcon(AppIcons::cardEdit, 56, AppColors::primary(), view), 0, Qt::AlignCenter);
        title(QStringLiteral("In attesa del pagamento..."), ClientColors::textPrimary());
        line(QString::fromUtf8("Avvicina la carta al POS — ") + euros(amountDueCents()), QStringLiteral("planPosAmount"));
        column->addWidget(new KitSpinner(24, AppColors::primary(), 3), 0, Qt::AlignCenter);
        // m_isTestMode is known only from the creation's reply or the kept intent, so this button
        // shows up with the redraw that follows.
        if (m_isTestMode)
            buttons({action(QStringLiteral("Simula Carta (Test)"), QStringLiteral("planPosSimulate"), AppActionVariant::neutral, [self] {
                if (self) self->_simulateCardTap();
            })});
        buttons({action(QStringLiteral("Annulla"), QStringLiteral("planPosCancel"), AppActionVariant::danger, [self] {
            if (self) self->_cancelPosPayment();
        })});
        break;
    case Pos::success:
        column->addWidget(new AppGlyphIcon(AppIcons::tickCircle, 56, ClientColors::success(), view), 0, Qt::AlignCenter);
        title(QStringLiteral("Pagamento completato!"), ClientColors::success());
        if (m_loading) column->addWidget(new KitSpinner(22, ClientColors::success(), 3), 0, Qt::AlignCenter);
        else line(QStringLiteral("Aggiornamento abbonamento..."), QStringLiteral("planPosLine"));
        break;
    // The card has been charged, so the view offers neither a cancel nor a new payment, only the
    // change again. While that is running a spinner replaces the button.
    case Pos::changeFailed:
        column->addWidget(new AppGlyphIcon(AppIcons::warning, 56, ClientColors::warning(), view), 0, Qt::AlignCenter);
        title(QStringLiteral("Pagamento riuscito, piano non registrato"), ClientColors::warningText());
        if (m_posError) line(*m_posError, QStringLiteral("planPosError"));
        if (m_loading) column->addWidget(new KitSpinner(22, AppColors::primary(), 3), 0, Qt::AlignCenter);
        else
            buttons({action(QStringLiteral("Registra di nuovo il cambio"), QStringLiteral("planPosRetryChange"), AppActionVariant::primary, [self] {
                if (self) self->_finalizeChange();
            })});
        break;
    case Pos::unverified:
        column->addWidget(new AppGlyphIcon(AppIcons::warning, 56, ClientColors::warning(), view), 0, Qt::AlignCenter);
        title(QStringLiteral("Verifica sul terminale"), ClientColors::warningText());
        // After a timeout m_posError is the same text as the title and would appear twice. A
        // failed cancel sets a longer text, and that one is shown.
        if (m_posError && *m_posError != QLatin1String("Verifica sul terminale")) line(*m_posError, QStringLiteral("planPosError"));
        line(QStringLiteral("Il terminale non ha ancora confermato il pagamento."), QStringLiteral("planPosLine"));
        buttons({action(QStringLiteral("Annulla"), QStringLiteral("planPosCancel"), AppActionVariant::neutral, [self] {
                     if (self) self->_cancelPosPayment();
                 }),
                 action(QStringLiteral("Controlla di nuovo"), QStringLiteral("planPosCheckAgain"), AppActionVariant::primary, [self] {
                     if (self) self->_checkAgain();
                 })});
        break;
    // rebuild() does not call this function in the none state; the label is here so that the
    // switch covers it.
    case Pos::error:
    case Pos::none:
        // An unknown creation is drawn as a warning and not as a failure, because the payment may
        // be on the reader. The same flag changes the title, adds the hint and turns "Riprova"
        // into the verify label.
        column->addWidget(new AppGlyphIcon(m_creationUnknown ? AppIcons::warning : AppIcons::close, 56,
                                           m_creationUnknown ? ClientColors::warning() : ClientColors::danger(), view),
                          0, Qt::AlignCenter);
        title(m_creationUnknown ? money_intents::unknownTitle() : QStringLiteral("Pagamento non riuscito"),
              m_creationUnknown ? ClientColors::warningText() : ClientColors::danger());
        if (m_posError) line(*m_posError, QStringLiteral("planPosError"));
        if (m_creationUnknown)
            line(QString::fromUtf8("Il pagamento potrebbe essere già sul terminale. «Verifica» lo cerca e lo segue; «Annulla» lo "
                                   "toglie dal terminale se c'è. Non verrà addebitato due volte."),
                 QStringLiteral("planPosHint"));
        // With no payment known and no open creation, this cancel sends nothing and only brings
        // back the confirmation.
        buttons({action(QStringLiteral("Annulla"), QStringLiteral("planPosCancel"), AppActionVariant::neutral, [self] {
                     if (self) self->_cancelPosPayment();
                 }),
                 action(m_creationUnknown ? money_intents::verifyLabel() : QStringLiteral("Riprova"), QStringLiteral("planPosRetry"),
                        AppActionVariant::primary, [self] {
                     if (self) self->_retryPayment();
                 })});
        break;
    }
    return view;
}

QSize PlanSelectorSheet::sizeHint() const { return QSize(px(520), px(680)); }

// Reads the plans first and opens the sheet only when that worked, so a failure appears as a
// message at the caller with no sheet behind it. The task ends when the sheet has closed.
QCoro::Task<void> showPlanSelectorSheet(QWidget* context, std::shared_ptr<StaffService> service,
                                        std::shared_ptr<MoneyIntentStore> intents, std::shared_ptr<ApiClient> api, QString clientId,
                                        bool hasSubscription, std::function<void()> onChanged, QWidget* parentContext) {
    // Two guarded pointers with different jobs: the caller shows the messages and may be gone
    // without harm, while the sheet cannot be opened without the opener.
    QPointer<QWidget> caller(parentContext);
    QPointer<QWidget> opener(context);
    QList<QJsonObject> plans;
    try {
        plans = co_await service->getSubscriptionPlans();
    } catch (...) {
        const QString text = apiErrorText(std::current_exception());
        if (caller) showAppToast(caller, QStringLiteral("Errore: ") + text, ToastOptions::errorIf(true));
        co_return;
    }
    if (!opener) co_return;
    // Everything is captured by value, because the sheet is built by the route and not in this
    // statement, and the shared services must stay alive until then.
    std::function<QWidget*(const DialogRoute<bool>&)> build = [plans, service, intents, api, clientId, hasSubscription, onChanged,
                                                               caller](const DialogRoute<bool>& route) -> QWidget* {
        return new PlanSelectorSheet(plans, clientId, hasSubscription, service, intents, api, onChanged, caller,
                                     [route] { route.dismiss(); });
    };
    AppSheetOptions options;
    options.isScrollControlled = true;
    options.shapeRadius = 24;
    options.centerOnDesktop = true;
    options.desktopMaxWidth = 520;
    options.extent = SheetExtent{0.8, 0.5, 0.9};
    QCoro::Task<std::optional<bool>> sheet = showAppBottomSheet<bool>(opener, build, ClientColors::surface(), options);
    // The sheet's result is not used. What was done is reported through onChanged and the messages
    // while the sheet is open.
    co_await std::move(sheet);
}
