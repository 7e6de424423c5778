// Refunding a card payment of the payouts ledger and issuing a missing
// fiscal receipt again.

#include "widgets/card_payments/quorin_data_summary.h"

#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/close_hold.h"
#include "core/http_types.h"
#include "core/provider_container.h"
#include "config/api_config.h"
#include "providers/owner_service_provider.h"
#include "providers/session_providers.h"
#include "services/money_intents.h"
#include "services/owner_service.h"
#include "utils/api_error_text.h"
#include "utils/number_text.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_menu.h"
#include "widgets/app_toast.h"
#include "widgets/client_record_kit.h"
#include "widgets/form_field.h"
#include "utils/money.h"
#include "widgets/layout.h"
#include "widgets/tinted_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

namespace quorin {

// Built once on the first call and returned by reference. In each pair the first text is the code
// sent in the refund body and the second is the Italian label the dropdown shows.
// "requested_by_customer" must stay in the list, because RefundForm starts with it as the chosen
// reason.
const QList<RefundReason>& refundReasons() {
    static const QList<RefundReason> reasons{
        {QStringLiteral("requested_by_customer"), QStringLiteral("Richiesto dal cliente")},
        {QStringLiteral("duplicate"), QStringLiteral("Pagamento duplicato")},
        {QStringLiteral("fraudulent"), QStringLiteral("Frode")},
    };
    return reasons;
}

// Turns the typed amount into cents, or into an error text the dialog shows as it is. On failure
// cents stays empty, and refundSubmit tests exactly that. maxAmount is in euros, so with a maximum
// of 25.0 the text "10,50" gives 1050 and "30" is refused.
RefundAmount partialRefundCents(const QString& text, double maxAmount) {
    RefundAmount out;
    // Read digit by digit into cents (a point or a comma, at most two decimals), never through a double.
    const std::optional<qint64> cents = money::centsFromText(text);
    // Text that cannot be read as an amount, zero and negative amounts share one message.
    if (!cents || *cents <= 0) {
        out.error = QStringLiteral("Importo non valido");
        return out;
    }
    // Rounding matters because the maximum arrives as a double: 19.99 * 100.0 comes out just under
    // 1999, and a plain cast would cut it to 1998 and refuse a refund of the full 19,99. A maximum
    // that is not finite becomes 0, so every positive amount is refused.
    const qint64 maxCents = std::isfinite(maxAmount) ? qint64(std::llround(maxAmount * 100.0)) : 0;
    // An amount equal to the maximum passes, so a partial refund may cover the whole payment.
    if (*cents > maxCents) {
        out.error = QString::fromUtf8("L'importo supera il pagamento originale (") + number_text::priceOfEuros(maxAmount) + QLatin1Char(')');
        return out;
    }
    out.cents = *cents;
    return out;
}

// Reads the reply of a reissue request into a success flag and the toast text. Only the status
// "ok" counts as success; a reply without a status is read as "unknown" and so as not ok.
ReissueOutcome reissueOutcome(const QJsonObject& reply) {
    ReissueOutcome out;
    const QString status = reply.contains(QLatin1String("status")) ? textOf(reply, QStringLiteral("status")) : QStringLiteral("unknown");
    out.ok = status == QLatin1String("ok");
    const QJsonValue number = reply.value(QLatin1String("fiscal_receipt_number"));
    // The receipt number is announced only together with an "ok" status. JSON null counts as no
    // number, just like a missing key.
    if (out.ok && !number.isUndefined() && !number.isNull()) {
        out.message = QStringLiteral("Scontrino emesso: N. ") + textOf(reply, QStringLiteral("fiscal_receipt_number"));
        return out;
    }
    // Without a number to show, the backend's own message comes before the fixed text.
    const QJsonValue message = reply.value(QLatin1String("message"));
    out.message = !message.isUndefined() && !message.isNull() ? textOf(reply, QStringLiteral("message"))
                                                               : QStringLiteral("Riemissione completata");
    return out;
}

}  // namespace quorin

using namespace quorin;

namespace {

const QColor kRefundAmber(0xB4, 0x53, 0x09);

// How one refund request ended.
enum class RefundEnd { sent, refused, unconfirmed };

struct RefundAnswer {
    RefundEnd end = RefundEnd::refused;
    QString error;
};

// "Totale" / "Parziale".
class RefundChoiceChip : public TintedBox {
public:
    RefundChoiceChip(const QString& label, std::function<void()> onTap, QWidget* parent)
        : TintedBox({.fill = Qt::transparent, .border = Qt::gray, .borderWidth = 1, .radius = 10}, parent) {
        auto* h = new QHBoxLayout(this);
        h->setContentsMargins(px(10), px(8), px(10), px(8));
        m_label = record_kit::label(label, 12, 600, ClientColors::textSecondary(), false, this);
        m_label->setAlignment(Qt::AlignCenter);
        h->addWidget(m_label);
        setOnTap(std::move(onTap));
        // Has to come after m_label is set, since setSelected restyles that label.
        setSelected(false);
    }
    // Restyles fill, border and text together from the one flag. The chip does not change its own
    // state on a tap: the tap callback changes RefundForm, and refundFormRefresh then calls this
    // on both chips, so exactly one looks selected.
    void setSelected(bool selected) {
        setProperty("selected", selected);
        // A copy, because the alpha is changed for the fill while border and text keep the full
        // colour.
        QColor fill = kRefundAmber;
        fill.setAlphaF(0.10);
        setLook({.fill = selected ? fill : QColor(Qt::transparent),
                 .border = selected ? kRefundAmber : ClientColors::inkA(0.18),
                 .borderWidth = 1,
                 .radius = 10});
        ui::TextStyle::of(12, 600, selected ? kRefundAmber : ClientColors::textSecondary()).apply(m_label);
    }

private:
    QLabel* m_label;
};

// The refund dialog's state (its widgets and flags).
struct RefundForm {
    QString paymentId;
    QString transactionId;
    // In euros, the upper limit for a partial refund; 0 when the row carries no usable number.
    double maxAmount = 0;
    // False means a total refund, which is sent without an amount.
    bool partial = false;
    QString reason = QStringLiteral("requested_by_customer");
    // True from the moment a refund is sent until it is refused. It blocks a second submit and the
    // cancel button; after any other outcome the dialog closes, so it is not reset.
    bool submitting = false;
    // The widgets belong to the dialog, while the form can live longer inside a waiting coroutine.
    // These guarded pointers turn null when a widget is deleted, so users of the form test them
    // first.
    QPointer<QLineEdit> amount;
    QPointer<QWidget> amountBox;
    QPointer<QLabel> error;
    QPointer<AppActionButton> cancel;
    QPointer<AppActionButton> confirm;
    QPointer<RefundChoiceChip> total;
    QPointer<RefundChoiceChip> part;
};

// Brings the widgets in line with the flags, so callers change a flag and then call this. The null
// checks also cover the time before the dialog's actions are built, when cancel and confirm do not
// exist yet.
void refundFormRefresh(RefundForm& f) {
    if (f.total) f.total->setSelected(!f.partial);
    if (f.part) f.part->setSelected(f.partial);
    if (f.amountBox) f.amountBox->setVisible(f.partial);
    if (f.cancel) f.cancel->setEnabledOverride(!f.submitting);
    if (f.confirm) {
        f.confirm->setEnabledOverride(!f.submitting);
        f.confirm->setLabel(f.submitting ? QString::fromUtf8("Rimborso in corso…") : QStringLiteral("Conferma rimborso"));
    }
}

// An empty text clears the message and hides its label, so it takes no room in the column.
void refundFormError(RefundForm& f, const QString& text) {
    if (!f.error) return;
    f.error->setText(text);
    f.error->setVisible(!text.isEmpty());
}

// Checks the form, sends the refund and closes the dialog with its outcome. The shared pointers
// are taken by value, so form, client and store stay alive across the wait even if the dialog goes
// away. The route gets "sent" or "unconfirmed", which _showRefundDialog reads; a refusal keeps the
// dialog open with the reason shown.
QCoro::Task<void> refundSubmit(std::shared_ptr<RefundForm> f, std::shared_ptr<ApiClient> api, std::shared_ptr<MoneyIntentStore> store,
                               QPointer<QWidget> body, DialogRoute<QString> route) {
    if (f->submitting) co_return;
    refundFormError(*f, QString());
    // Stays empty for a total refund; only a partial one fills it.
    std::optional<qint64> cents;
    if (f->partial) {
        // A missing field reads as empty text and ends as an invalid amount, so a partial choice
        // can never turn into a total refund.
        const RefundAmount a = partialRefundCents(f->amount ? f->amount->text() : QString(), f->maxAmount);
        if (!a.cents) {
            refundFormError(*f, a.error);
            co_return;
        }
        cents = a.cents;
    }
    // Set before the first wait, so a second tap already finds it and stops at the top.
    f->submitting = true;
    refundFormRefresh(*f);
    // Nothing closes the dialog while the refund is on the wire; its outcome
    // is kept with the session's intents whatever happens to the dialog.
    core::holdClose(body, true);
    // The intent is filed under a name made from the transaction id, the same name refundMark
    // looks up. That is how the row knows about this refund after the dialog has closed.
    QCoro::Task<money_intents::Answer> sending =
        money_intents::send(api, store.get(), QStringLiteral("POST"), ApiConfig::ownerRefundPayment(f->paymentId),
                            quorin::refundIntentName(f->transactionId), OwnerService::refundBody(cents, f->reason), true);
    const money_intents::Answer answer = co_await std::move(sending);
    // With the body gone there is nothing left to update or close.
    if (!body) co_return;
    // Released before the outcome is examined, so that a refused refund leaves a dialog the user
    // can close.
    core::holdClose(body, false);
    if (answer.confirmed()) {
        route.pop(QStringLiteral("sent"));
        co_return;
    }
    // The refund may or may not have happened. Offering the form again here would invite a second
    // one, so the dialog closes and the row takes over.
    if (answer.unknown()) {
        route.pop(QStringLiteral("unconfirmed"));
        co_return;
    }
    // Refused: the form is unlocked with the user's choices still in place, so they can be
    // corrected and sent again.
    f->submitting = false;
    refundFormRefresh(*f);
    refundFormError(*f, answer.detail);
}

}  // namespace

// Opens the refund dialog for one ledger row and returns true only when the refund was confirmed
// as sent. The row is taken by value because the coroutine outlives the caller's expression.
// Cancelling, dismissing and an unconfirmed outcome all return false.
QCoro::Task<bool> QuorinDataSummary::_showRefundDialog(QJsonObject t) {
    QPointer<QuorinDataSummary> self(this);
    auto form = std::make_shared<RefundForm>();
    form->paymentId = textOf(t, QStringLiteral("local_payment_id"));
    form->transactionId = textOf(t, QStringLiteral("id"));
    if (!refundMark(form->transactionId).isEmpty()) co_return false;  // sent already: "Verifica" first
    const QJsonValue amount = t.value(QLatin1String("amount"));
    // A missing, textual or non-finite amount becomes 0, and partialRefundCents then accepts no
    // partial amount.
    form->maxAmount = amount.isDouble() && std::isfinite(amount.toDouble()) ? amount.toDouble() : 0.0;
    const QString description = t.value(QLatin1String("description")).isString() ? t.value(QLatin1String("description")).toString()
                                                                                 : QStringLiteral("Pagamento");
    const QString clientLabel = textOf(t, QStringLiteral("client_name"));
    std::shared_ptr<ApiClient> api = m_container.read(apiClientProvider);
    std::shared_ptr<MoneyIntentStore> store = m_container.read(moneyIntentsProvider);

    auto* body = new QWidget();
    body->setObjectName(QStringLiteral("refundDialog"));
    body->setMinimumWidth(px(380));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(10));
    QLabel* first = record_kit::label(description, 14, 600, ClientColors::textPrimary(), false, body);
    first->setWordWrap(true);
    column->addWidget(first);
    QString line = number_text::priceOfEuros(form->maxAmount);
    if (!clientLabel.isEmpty()) line += QString::fromUtf8(" · ") + clientLabel;
    QLabel* second = record_kit::label(line, 12.5, 500, ClientColors::textSecondary(), false, body);
    second->setObjectName(QStringLiteral("refundAmountLine"));
    column->addWidget(second);
    auto* chips = new QHBoxLayout();
    chips->setSpacing(px(8));
    // The form is kept alive by this coroutine and by the actions builder. Widget callbacks hold
    // it weakly, so a late tap does nothing once the form is gone.
    std::weak_ptr<RefundForm> weak = form;
    form->total = new RefundChoiceChip(QStringLiteral("Totale"), [weak] {
        if (auto f = weak.lock()) {
            f->partial = false;
            refundFormRefresh(*f);
        }
    }, body);
    form->total->setObjectName(QStringLiteral("refundTotal"));
    form->part = new RefundChoiceChip(QStringLiteral("Parziale"), [weak] {
        if (auto f = weak.lock()) {
            f->partial = true;
            refundFormRefresh(*f);
        }
    }, body);
    form->part->setObjectName(QStringLiteral("refundPartial"));
    chips->addWidget(form->total, 1);
    chips->addWidget(form->part, 1);
    column->addLayout(chips);
    auto* amountBox = new QWidget(body);
    auto* ac = new QVBoxLayout(amountBox);
    ac->setContentsMargins(0, 0, 0, 0);
    ac->setSpacing(px(4));
    ac->addWidget(record_kit::label(QStringLiteral("Importo da rimborsare"), 12, 600, ClientColors::textSecondary(), false, amountBox));
    auto* field = new QWidget(amountBox);
    auto* fh = new QHBoxLayout(field);
    fh->setContentsMargins(0, 0, 0, 0);
    fh->setSpacing(px(6));
    fh->addWidget(record_kit::label(QString::fromUtf8("€ "), 13, 600, ClientColors::textPrimary(), false, field));
    // Written with two decimals and a point, so 25 becomes "25.00", a form partialRefundCents can
    // read.
    QLineEdit* edit = formField(QStringLiteral("0.00"), QString::number(form->maxAmount, 'f', 2));
    edit->setParent(field);
    edit->setObjectName(QStringLiteral("refundAmount"));
    edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    fh->addWidget(edit, 1);
    ac->addWidget(field);
    ac->addWidget(record_kit::label(QString::fromUtf8("Massimo ") + number_text::priceOfEuros(form->maxAmount), 11, 400,
                                    ClientColors::textTertiary(), false, amountBox));
    form->amount = edit;
    form->amountBox = amountBox;
    column->addWidget(amountBox);
    QList<AppDropdownItem> items;
    for (const RefundReason& r : refundReasons()) items.append({r.code, r.label});
    AppDropdownFormField::Options dropdownOptions;
    dropdownOptions.label = QStringLiteral("Motivo");
    dropdownOptions.initialValue = form->reason;
    auto* reason = new AppDropdownFormField(items, [weak](const QVariant& v) {
        // An empty choice leaves the previous reason, so the request always carries one.
        if (!v.isValid() || v.isNull()) return;
        if (auto f = weak.lock()) f->reason = v.toString();
    }, dropdownOptions, body);
    reason->setObjectName(QStringLiteral("refundReason"));
    column->addWidget(reason);
    QColor warnFill = kRefundAmber;
    warnFill.setAlphaF(0.10);
    QColor warnBorder = kRefundAmber;
    warnBorder.setAlphaF(0.35);
    auto* warning = new TintedBox({.fill = warnFill, .border = warnBorder, .borderWidth = 1, .radius = 8}, body);
    auto* wh = new QHBoxLayout(warning);
    wh->setContentsMargins(px(10), px(8), px(10), px(8));
    wh->setSpacing(px(8));
    wh->addWidget(record_kit::icon(QStringLiteral("exclamation-triangle"), 14, kRefundAmber, warning), 0, Qt::AlignTop);
    QLabel* warnText = record_kit::label(QString::fromUtf8("Le commissioni Stripe sul pagamento originale non vengono restituite e restano a "
                                                           "carico della palestra. Il rimborso è irreversibile."),
                                         11.5, 500, ClientColors::textPrimary(), false, warning);
    warnText->setWordWrap(true);
    wh->addWidget(warnText, 1);
    column->addWidget(warning);
    QLabel* error = record_kit::label(QString(), 12, 600, ClientColors::danger(), false, body);
    error->setObjectName(QStringLiteral("refundError"));
    error->setWordWrap(true);
    error->setVisible(false);
    form->error = error;
    column->addWidget(error);

    // The confirm callback passes this on to refundSubmit, which uses it to notice after the wait
    // that the dialog has gone.
    QPointer<QWidget> bodyRef(body);
    AppDialogOptions<QString> options;
    options.maxWidth = 440;
    // Called with the dialog's route, which the buttons need to close it with a result. The
    // builder itself holds the form strongly, the buttons only weakly.
    options.actionsBuilder = [form, api, store, bodyRef](const DialogRoute<QString>& route) {
        std::weak_ptr<RefundForm> weakForm = form;
        auto* cancel = new AppActionButton(QStringLiteral("Annulla"), [weakForm, route] {
            auto f = weakForm.lock();
            // Second guard beside the disabled button: no "cancelled" result while a refund is
            // under way.
            if (f && f->submitting) return;
            route.pop(QStringLiteral("cancelled"));
        }, AppActionVariant::neutral);
        cancel->setObjectName(QStringLiteral("refundCancel"));
        auto* confirm = new AppActionButton(QStringLiteral("Conferma rimborso"), {}, AppActionVariant::danger);
        confirm->setObjectName(QStringLiteral("refundConfirm"));
        confirm->setOnPressed([weakForm, api, store, bodyRef, route] {
            if (auto f = weakForm.lock()) refundSubmit(f, api, store, bodyRef, route);
        });
        form->cancel = cancel;
        form->confirm = confirm;
        // Applies the current flags to the two buttons, which were null at the earlier refresh.
        refundFormRefresh(*form);
        return QList<QWidget*>{cancel, confirm};
    };
    refundFormRefresh(*form);
    QCoro::Task<std::optional<QString>> dialog = showAppDialog<QString>(this, QStringLiteral("Rimborsa pagamento"), body, options);
    const std::optional<QString> result = co_await std::move(dialog);
    // The summary may have been deleted while the dialog was open; no member may be touched in
    // that case.
    if (!self) co_return false;
    // The result is optional. A dialog closed without one equals neither text, so it passes this
    // test and leaves at the "sent" check below.
    if (result == QLatin1String("unconfirmed")) {
        // The row says so and offers "Verifica"; no new refund before the ledger answers.
        showAppToast(this, QStringLiteral("Esito del rimborso non confermato: premi «Verifica» sulla riga"), ToastOptions::errorIf(true));
        rebuild();
        co_return false;
    }
    if (result != QLatin1String("sent")) co_return false;
    // The ledger reads its row again 2 s later (followRefund).
    rebuild();
    showAppToast(this, QString::fromUtf8("Rimborso inviato. La riga di storno apparirà tra pochi secondi."));
    co_return true;
}

// Tells what is already known of a refund for this transaction: "unknown" when its outcome is
// unconfirmed, "applied" when it went through or is on its way, empty when none stands in the way.
// A refund in flight counts as applied so that the row does not offer a second one.
QString QuorinDataSummary::refundMark(const QString& transactionId) const {
    if (transactionId.isEmpty()) return QString();
    const std::shared_ptr<MoneyIntentStore> store = m_container.read(moneyIntentsProvider);
    const QString name = refundIntentName(transactionId);
    if (store->unknown(name)) return QStringLiteral("unknown");
    if (store->applied(name) || store->inFlight(name)) return QStringLiteral("applied");
    return QString();
}

// Compares the refund intents kept in the store with the ledger just loaded, and closes those the
// ledger can answer. Needs a payload; without one every intent stays as it is.
void QuorinDataSummary::settleRefunds() {
    if (!m_payload) return;
    const std::shared_ptr<MoneyIntentStore> store = m_container.read(moneyIntentsProvider);
    const QSet<QString> refunded = refundedIds(transfersOf(*m_payload));
    QSet<QString> listed;
    for (const QJsonObject& t : transfersOf(*m_payload)) listed.insert(textOf(t, QStringLiteral("id")));
    for (const QString& name : store->names(QStringLiteral("refund/"))) {
        // Cuts off the seven characters of "refund/", so "refund/tx_12" leaves "tx_12".
        const QString id = name.mid(7);
        // Its own request will still bring an answer, so the ledger does not decide for it.
        if (store->inFlight(name)) continue;
        // A refund row in the ledger is proof enough, whatever the intent's state was.
        if (refunded.contains(id)) {
            store->resolve(name);  // the refund row is there
        } else if (store->unknown(name) && id == m_verifyingRefund && listed.contains(id)) {
            // Asked to verify, and the ledger shows no refund: offered again, with the same key.
            store->markNotApplied(name);
            showAppToast(this, QStringLiteral("Verificato: il rimborso non risulta, puoi ripeterlo."));
        }
    }
}

// Reloads the ledger to settle a refund with an unconfirmed outcome; for any other mark it does
// nothing.
QCoro::Task<void> QuorinDataSummary::_verifyRefund(QString transactionId) {
    if (refundMark(transactionId) != QLatin1String("unknown")) co_return;
    QPointer<QuorinDataSummary> self(this);
    // settleRefunds gives up an unknown refund only for the id held here. It is set before the
    // reload and cleared after it, so later reloads do not act on it.
    m_verifyingRefund = transactionId;
    QCoro::Task<void> loading = _load();
    co_await std::move(loading);
    if (!self) co_return;
    m_verifyingRefund.clear();
    // An empty mark alone is not enough, because a refund found missing also loses its mark. The
    // ledger must list the transaction as refunded before success is announced.
    if (refundMark(transactionId).isEmpty() && m_payload && refundedIds(transfersOf(*m_payload)).contains(transactionId))
        showAppToast(this, QStringLiteral("Verificato: il rimborso risulta registrato."));
}

// The counterpart of refundMark for receipts. A running request has its own mark, "sending", and
// an applied one gives no mark, so it does not block asking again.
QString QuorinDataSummary::reissueMark(const QString& paymentId) const {
    if (paymentId.isEmpty()) return QString();
    const std::shared_ptr<MoneyIntentStore> store = m_container.read(moneyIntentsProvider);
    const QString name = reissueIntentName(paymentId);
    if (store->unknown(name)) return QStringLiteral("unknown");
    if (store->inFlight(name)) return QStringLiteral("sending");
    return QString();
}

// Asks the backend to issue a missing receipt again and reports the outcome. The id is copied into
// the coroutine since it is needed after the wait.
QCoro::Task<void> QuorinDataSummary::_retryFiscalize(QString id) {
    if (id.isEmpty()) co_return;
    // A second tap while the first is on its way, or before its outcome is known, sends nothing.
    if (!reissueMark(id).isEmpty()) co_return;
    QPointer<QuorinDataSummary> self(this);
    const std::shared_ptr<ApiClient> api = m_container.read(apiClientProvider);
    const std::shared_ptr<MoneyIntentStore> store = m_container.read(moneyIntentsProvider);
    QCoro::Task<money_intents::Answer> sending = money_intents::send(api, store.get(), QStringLiteral("POST"),
                                                                     ApiConfig::ownerRefiscalizePayment(id), reissueIntentName(id), QJsonObject());
    const money_intents::Answer answer = co_await std::move(sending);
    if (!self) co_return;
    // The intent stays unknown in the store, so reissueMark blocks another attempt until
    // _verifyReissue settles it. The rebuild lets the row show that state.
    if (answer.unknown()) {
        showAppToast(this,
                     money_intents::unknownTitle() +
                         QString::fromUtf8(": lo scontrino potrebbe essere già stato emesso. Usa «Verifica riemissione» sulla riga "
                                           "(non verrà emesso due volte)."),
                     ToastOptions::errorIf(true));
        rebuild();
        co_return;
    }
    if (answer.refused()) {
        showAppToast(this, QStringLiteral("Errore riemissione: ") + answer.detail, ToastOptions::errorIf(true));
        rebuild();
        co_return;
    }
    // The request was answered, but the reply can still carry a status other than "ok"; the toast
    // is then styled as an error.
    const ReissueOutcome outcome = reissueOutcome(answer.reply);
    showAppToast(this, outcome.message, ToastOptions::errorIf(!outcome.ok));
    // Started without waiting: a QCoro task runs on even when its result is dropped, and nothing
    // here depends on its end.
    _load();
}

// Settles an unconfirmed reissue by reading the row again from a fresh ledger. There are three
// ends: the row cannot be read and the outcome stays unknown, the receipt failed and may be
// requested again, or it counts as issued.
QCoro::Task<void> QuorinDataSummary::_verifyReissue(QString id) {
    if (reissueMark(id) != QLatin1String("unknown")) co_return;
    QPointer<QuorinDataSummary> self(this);
    QCoro::Task<void> loading = _load();
    co_await std::move(loading);
    if (!self) co_return;
    const std::shared_ptr<MoneyIntentStore> store = m_container.read(moneyIntentsProvider);
    const QString name = reissueIntentName(id);
    // Asked again because the intent may have been settled during the wait.
    if (!store->unknown(name)) co_return;
    std::optional<QJsonObject> found;
    // A load that ended in an error does not count, even if a payload is still held.
    if (m_payload && !m_error)
        for (const QJsonObject& t : transfersOf(*m_payload))
            if (textOf(t, QStringLiteral("id")) == id) found = t;
    if (!found) {
        showAppToast(this, QStringLiteral("Verifica non riuscita: l'esito della riemissione è ancora non confermato. Riprova tra poco."),
                     ToastOptions::errorIf(true));
        co_return;
    }
    // Only "failed" reopens the reissue; any other status falls through and resolves the intent.
    const QString fiscal = textOf(*found, QStringLiteral("fiscal_status"));
    if (fiscal == QLatin1String("failed")) {
        // Not issued: offered again, with the same key.
        store->markNotApplied(name);
        showAppToast(this, QStringLiteral("Verificato: lo scontrino non risulta emesso, puoi riemetterlo."));
        co_return;
    }
    store->resolve(name);
    const QJsonValue number = found->value(QLatin1String("fiscal_receipt_number"));
    // The number can come as text or as a JSON number. With neither, the toast confirms the
    // reissue without quoting one.
    showAppToast(this, number.isString() || number.isDouble()
                           ? QStringLiteral("Verificato: scontrino emesso, N. ") + textOf(*found, QStringLiteral("fiscal_receipt_number"))
                           : QStringLiteral("Verificato: la riemissione risulta avvenuta."));
}
