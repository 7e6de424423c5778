/*
 * Lists the renewals due and records, member by member, those paid at the desk.
 * showRenewalsDueSheet puts a RenewalsDueBody in a side panel or a bottom sheet; the body loads
 * the list and builds a RenewalsDueRow per entry, plus rows for sent renewals whose outcome is
 * unknown. A row goes through toggle, _prepare and _commit, which sends under a key from the
 * shared MoneyIntentStore. A lost answer leaves that intent unsettled, and until _verify clears it
 * up the row refuses to send again. A recorded renewal reloads the list and removes the row, so
 * the coroutines finish on local copies.
 */
#include "widgets/desk/renewals_due_sheet.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/desktop_layout.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "l10n/status_words.h"
#include "providers/owner_service_provider.h"
#include "providers/session_providers.h"
#include "services/api_client.h"
#include "services/owner_service.h"
#include "utils/api_error_text.h"
#include "core/close_hold.h"
#include "core/log.h"
#include "services/money_intents.h"
#include "services/money_reads.h"
#include "widgets/desk/money_outcome_prompt.h"
#include "utils/money.h"
#include "utils/number_text.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_sheets.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/client_record_kit.h"
#include "widgets/card_payments/desk_offer_prompt.h"
#include "widgets/desk_prompts.h"
#include "widgets/layout.h"
#include "widgets/overlay_host.h"
#include "widgets/overlay_route.h"
#include "widgets/receipts/receipt_print_service.h"
#include "widgets/tinted_box.h"
#include "utils/calendar_names.h"

#include <QDate>
#include <QJsonArray>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace renewals_due {

// Everything that is neither "overdue" nor "today" is green: "due_soon", but also a missing
// bucket, as in the rows built from the store.
QColor bucketColor(const QString& bucket) {
    if (bucket == QLatin1String("overdue")) return QColor(0xEF, 0x44, 0x44);
    if (bucket == QLatin1String("today")) return QColor(0xFA, 0xCC, 0x15);
    return QColor(0x22, 0xC5, 0x5E);
}

QString methodLabel(const QString& code) { return status_words::paymentMethod(code); }

// Only the first ten characters are read, so "2025-03-07T23:30:00Z" gives 7 March 2025 without any
// time zone shift. A value that is empty, not a string or not a date gives a dash.
QString rowDate(const QJsonValue& value) {
    const QString text = value.isString() ? value.toString() : QString();
    if (text.isEmpty()) return QString::fromUtf8("—");
    QDate day = QDate::fromString(text.left(10), Qt::ISODate);
    if (!day.isValid()) return QString::fromUtf8("—");
    return QString::number(day.day()) + QLatin1Char(' ') + calendar_names::month(day.month(), false, calendar_names::Form::abbreviated) + QLatin1Char(' ') +
           QString::number(day.year());
}

// Leaves 64 logical pixels free beside the panel, within limits. With a sidebar of 240, a window
// of 700 gives 396, one of 1000 would give 696 and is held to 520, and one of 600 would give 296
// and is raised to 360.
double panelWidth(double windowWidth, double sidebarWidth) {
    return std::clamp(windowWidth - sidebarWidth - 64, 360.0, 520.0);
}

}  // namespace renewals_due

namespace {

QString dueText(const QJsonObject& o, const char* key) { return json::textOf(o.value(QLatin1String(key))); }

QWidget* dueChip(const QString& label, int count, const QColor& color) {
    // Fill and border are the count's colour at 12% and 40% opacity, so one argument sets the
    // whole chip.
    QColor fill = color;
    fill.setAlphaF(0.12);
    QColor border = color;
    border.setAlphaF(0.40);
    auto* chip = new TintedBox({.fill = fill, .border = border, .borderWidth = 1, .radius = 999});
    chip->setObjectName(QStringLiteral("renewalsDueChip"));
    auto* row = new QHBoxLayout(chip);
    row->setContentsMargins(px(10), px(4), px(12), px(4));
    row->setSpacing(px(6));
    QLabel* n = ui::text(QString::number(count), ui::TextStyle::of(13, 800, color));
    n->setObjectName(QStringLiteral("renewalsDueChipCount"));
    row->addWidget(n);
    row->addWidget(ui::text(label, ui::TextStyle::of(12.5, 600, ClientColors::textPrimary())));
    chip->setProperty("label", label);
    chip->setProperty("count", count);
    return chip;
}

}  // namespace

// ---- Row ----

namespace {
// Declared ahead because _commit and _verify use it before its definition; the unnamed namespace
// blocks of one source file are the same namespace, so both refer to one function.
QCoro::Task<void> printDueReceipt(std::shared_ptr<ApiClient> api, QPointer<QWidget> over, QJsonObject reply);
}

// Takes one entry of the list and what to call once its renewal is recorded. The store comes from
// the container and is shared with the renewal sheet, so a renewal left open there shows here too.
RenewalsDueRow::RenewalsDueRow(core::ProviderContainer& container, QJsonObject row, std::function<void()> onRecorded, QWidget* parent)
    : QWidget(parent), m_container(container), m_row(std::move(row)), m_onRecorded(std::move(onRecorded)),
      m_intents(container.read(moneyIntentsProvider)) {
    setObjectName(QStringLiteral("renewalsDueRow_") + dueText(m_row, "client_id"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    // The member's renewal may be settled elsewhere (another row after a reload, the renewal sheet).
    QPointer<RenewalsDueRow> self(this);
    connect(m_intents.get(), &MoneyIntentStore::changed, this, [self](const QString& name) {
        // Changes to other members' intents are ignored. Those made during this row's own send or
        // check are skipped too, because setBusy redraws the row at the start and the end of both.
        if (self && name == self->intentName() && !self->m_busy) self->rebuild();
    });
    // A renewal of this member found not settled: the row opens on it, as it was sent.
    if (const std::optional<MoneyIntentStore::Intent> held = m_intents->unsettled(intentName())) {
        // Method, amount and offer are restored from the body as it was sent. If "Verifica" then
        // finds nothing recorded, the row can offer the same payment again without asking. A field
        // missing from the body leaves the member at its default.
        m_expanded = true;
        const QString method = json::textOf(held->body.value(QLatin1String("payment_method")));
        if (!method.isEmpty()) m_method = method;
        const QJsonValue cents = held->body.value(QLatin1String("amount_cents"));
        if (cents.isDouble()) m_amountCents = json::clampToInt64(cents.toDouble());
        const QString offer = json::textOf(held->body.value(QLatin1String("offer_id")));
        if (!offer.isEmpty()) m_offerId = offer;
    }
    rebuild();
}

// The name holds the member and not the plan: client 42 gives "renewal/42", so an unsettled
// renewal blocks any other for that member. RenewalsDueBody::rebuild relies on this prefix to find
// the client again.
QString RenewalsDueRow::intentName() const { return QStringLiteral("renewal/") + dueText(m_row, "client_id"); }

bool RenewalsDueRow::unconfirmed() const { return m_intents->unsettled(intentName()).has_value(); }

// Each true needs a matching false on every way out, or the panel stays held and the row shows its
// spinner for good. _prepare sets m_busy directly instead, since nothing has been sent while the
// offer prompt is open.
void RenewalsDueRow::setBusy(bool busy) {
    m_busy = busy;
    // Nothing closes the panel while the renewal is on the wire.
    core::holdClose(this, busy);
    rebuild();
}

void RenewalsDueRow::toggle() {
    if (m_busy) return;
    if (m_expanded) {
        // Closing forgets the method and the offer, so the row opens on the choice of payment next
        // time. The old amount may stay: it is drawn only with a method, and _prepare sets both.
        m_expanded = false;
        m_method.reset();
        m_offerId.reset();
    } else {
        m_expanded = true;
    }
    rebuild();
}

void RenewalsDueRow::back() {
    if (m_busy) return;
    // Back to the pills. Amount and offer keep their old values until _prepare overwrites them for
    // the next method.
    m_method.reset();
    rebuild();
}

QCoro::Task<void> RenewalsDueRow::_prepare(QString method) {
    // An unsettled renewal has to go through _verify first, so no new method can be prepared over
    // it.
    if (m_busy || unconfirmed()) co_return;
    QPointer<RenewalsDueRow> self(this);
    const QString planName = dueText(m_row, "plan_name");
    const QString planId = dueText(m_row, "plan_id");
    const QString clientId = dueText(m_row, "client_id");
    // The renewal call needs both ids. Leaving before m_busy is set keeps the row usable.
    if (planId.isEmpty() || clientId.isEmpty()) co_return;
    m_busy = true;
    rebuild();
    const QJsonValue price = m_row.value(QLatin1String("plan_price"));
    // The backend's price is in euros: 35.5 becomes 3550 cents. A price that is missing, not a
    // number or not convertible becomes 0, which also skips the offer prompt.
    qint64 cents = price.isDouble() ? money::centsFromEuros(price.toDouble()).value_or(0) : 0;
    std::optional<QString> offerId;
    if (cents > 0) {
        QCoro::Task<DeskOfferChoice> asking = askDeskOffer(this, m_container.read(ownerServiceProvider), planId, clientId,
                                                           planName.isEmpty() ? QStringLiteral("Piano") : planName, cents);
        const DeskOfferChoice choice = co_await std::move(asking);
        cents = choice.cents;
        offerId = choice.offerId;
    }
    // The list may have been reloaded while the prompt was open, deleting this row.
    if (!self) co_return;
    // The renewal's key stays in the session's store whatever is chosen: it ends only once the backend answered for good.
    m_method = method;
    // Amount and offer are stored together with the method, and the confirmation is drawn only
    // when a method is set, so it shows the amount that belongs to that choice.
    m_amountCents = cents;
    m_offerId = offerId;
    m_busy = false;
    rebuild();
}

QCoro::Task<void> RenewalsDueRow::_commit() {
    // Tested again here, since the renewal sheet may have sent a renewal for this member after
    // _prepare finished.
    if (m_busy || !m_method || unconfirmed()) co_return;
    const QString planId = dueText(m_row, "plan_id");
    const QString clientId = dueText(m_row, "client_id");
    if (planId.isEmpty() || clientId.isEmpty()) co_return;
    QPointer<RenewalsDueRow> self(this);
    // The link lives under a name of its own, so unconfirmed() does not see it. The applied state
    // here means that the link was shown, not that it was paid. Leaving before setBusy means there
    // is nothing to undo.
    if (const std::optional<MoneyIntentStore::Intent> link = m_intents->find(QStringLiteral("renewal-link/") + clientId);
        link && link->state == MoneyIntentStore::State::applied) {
        // A checkout link shown for this renewal may still be paid: another payment could renew twice.
        showAppToast(this,
                     QStringLiteral("Al cliente è stato mostrato un link di pagamento per questo rinnovo, che resta pagabile finché non "
                                    "scade o viene pagato: apri «Rinnova» dalla sua scheda per controllarlo."),
                     ToastOptions::errorIf(true));
        co_return;
    }
    // The receipt is offered over the window: the list reloads after the renewal and this row goes.
    QPointer<QWidget> over(window());
    setBusy(true);
    QString name = dueText(m_row, "client_name");
    const QString shownName = name.isEmpty() ? QString::fromUtf8("—") : name;
    // From here the row may be deleted at any suspension. What the send and its aftermath need is
    // copied first, so the outcome still reaches the store when the row is gone.
    const std::shared_ptr<MoneyIntentStore> intents = m_intents;
    const QString intent = intentName();
    const std::optional<QString> offer = m_offerId;
    const QString method = *m_method;
    const qint64 cents = m_amountCents;
    std::shared_ptr<OwnerService> service = m_container.read(ownerServiceProvider);
    std::shared_ptr<ApiClient> api = m_container.read(apiClientProvider);
    const std::function<void()> onRecorded = m_onRecorded;
    // One key for this member's renewal, kept by the session's store (the renewal sheet's too).
    const QString key = intents->begin(intent).key;
    // A card charged on the reader by the renewal sheet goes with its payment.
    const std::optional<MoneyIntentStore::Intent> earlier = intents->find(intent);
    // Read before markSending gives the store a new body. The id is put back into that body below,
    // so that another attempt still finds the charge.
    const QString charged = earlier ? json::textOf(earlier->body.value(QLatin1String("stripe_payment_intent_id"))) : QString();
    const QString planName = dueText(m_row, "plan_name");
    money_intents::Facts facts;
    // RenewalsDueBody::rebuild cuts the prefix "Rinnovo " off this text to recover a plan's name,
    // so the two have to change together.
    facts.what = QStringLiteral("Rinnovo ") + (planName.isEmpty() ? QStringLiteral("abbonamento") : planName);
    facts.member = name;
    facts.amountCents = cents;
    facts.method = renewals_due::methodLabel(method);
    // The payment book gets the same client, name and cents that _verify passes later, so both
    // look for the same payment.
    QCoro::Task<void> preparing =
        money_intents::prepare(intents.get(), intent, money_reads::paymentBook(api, {clientId, name, cents, {}, {}}), facts);
    co_await std::move(preparing);
    // This body is read back by the row's constructor, by _verify and by RenewalsDueBody::rebuild
    // under these same keys. The cents are stored as a double, exact up to 2^53, and return
    // through clampToInt64.
    QJsonObject sent{{"plan_id", planId},
                     {"plan_name", planName},
                     {"payment_method", method},
                     {"amount_cents", double(cents)},
                     {"client_name", name}};
    if (offer) sent.insert(QStringLiteral("offer_id"), *offer);
    if (!charged.isEmpty()) sent.insert(QStringLiteral("stripe_payment_intent_id"), charged);
    // Marked before the request leaves, so that the store already knows what was sent if no answer
    // comes back.
    intents->markSending(intent, sent);
    QJsonObject reply;
    try {
        const std::optional<QString> intentId = charged.isEmpty() ? std::nullopt : std::optional<QString>(charged);
        // The call carries no amount: the backend gets plan, method, offer and key, while `cents`
        // serves the prompts, the kept body and the later check.
        QCoro::Task<QJsonObject> renewing = service->renewSubscription(clientId, planId, method, intentId, offer, key);
        reply = co_await std::move(renewing);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        const money_intents::Answer failure = money_intents::answerOfFailure(error);
        // The store is updated before the row is looked at, so the outcome is kept even when the
        // row is gone. An unknown outcome keeps the intent and its key for "Verifica"; a refusal
        // ends it.
        if (failure.unknown()) intents->markUnknown(intent);
        else intents->resolve(intent);  // refused: nothing recorded, a new attempt is new
        if (!self) co_return;
        // Has to follow the change in the store: setBusy redraws the row, which reads the intent
        // to choose between "Verifica" and the normal buttons.
        setBusy(false);
        if (failure.unknown()) {
            core::logLine(QStringLiteral("[RENEWAL] Renewal of the due list not confirmed: ") + failure.detail);
            showAppToast(this,
                         money_intents::unknownTitle() + QStringLiteral(": non sappiamo se il rinnovo di ") + shownName +
                             QStringLiteral(" è registrato. Premi «Verifica» sulla riga prima di incassare di nuovo."),
                         ToastOptions::errorIf(true));
        } else {
            showAppToast(this, QStringLiteral("Errore: ") + deskApiErrorMessage(error), ToastOptions::errorIf(true));
        }
        co_return;
    }
    // The intent ends first. If it were still open when onRecorded reloads the list, the member
    // would come back as a renewal to be verified.
    intents->resolve(intent);
    if (over) showAppToast(over, QStringLiteral("Rinnovo registrato per ") + shownName);
    // The hold on closing is released before onRecorded, whose reload clears the list and this row
    // with it.
    if (self) setBusy(false);
    if (onRecorded) onRecorded();
    // Works on copies alone, as the reload has normally removed the row by now.
    QCoro::Task<void> printing = printDueReceipt(api, over, reply);
    co_await std::move(printing);
}

QCoro::Task<void> RenewalsDueRow::_verify() {
    if (m_busy) co_return;
    const std::optional<MoneyIntentStore::Intent> held = m_intents->find(intentName());
    // The intent may have been settled elsewhere since the button was drawn; then there is nothing
    // to check.
    if (!held || !MoneyIntentStore::unsettled(held->state)) co_return;
    // An intent on the wire counts as unsettled too, but its own answer may still arrive. A check
    // made now could miss a payment that is recorded a moment later.
    if (held->state == MoneyIntentStore::State::inFlight) {
        showAppToast(this, QStringLiteral("Il rinnovo è ancora in invio: premi «Verifica» tra poco."));
        co_return;
    }
    QPointer<RenewalsDueRow> self(this);
    QPointer<QWidget> over(window());
    const QString clientId = dueText(m_row, "client_id");
    // Name and amount come from the body as sent, because the check must look for that payment and
    // the list's entry may have changed since. The row's own values are used only where the body
    // has none.
    QString name = json::textOf(held->body.value(QLatin1String("client_name")));
    if (name.isEmpty()) name = dueText(m_row, "client_name");
    const QJsonValue sentCents = held->body.value(QLatin1String("amount_cents"));
    const qint64 cents = sentCents.isDouble() ? json::clampToInt64(sentCents.toDouble()) : m_amountCents;
    const std::function<void()> onRecorded = m_onRecorded;
    std::shared_ptr<ApiClient> api = m_container.read(apiClientProvider);
    setBusy(true);
    MoneyQuestion question{QStringLiteral("nell'elenco «Incassi al banco» o nella scheda di ") + (name.isEmpty() ? QStringLiteral("questo cliente") : name) +
                               QStringLiteral(" se c'è un rinnovo con questo importo dopo l'ora indicata, e la nuova scadenza."),
                           {},
                           {}};
    QCoro::Task<money_intents::Answer> checking =
        verifyOrAsk(this, m_intents, intentName(), money_reads::paymentBook(api, {clientId, name, cents, {}, {}}), question);
    const money_intents::Answer found = co_await std::move(checking);
    if (!self) co_return;
    setBusy(false);
    if (found.confirmed()) {
        // An empty reply with a confirmed answer means that no payment record came with it. The
        // toast then points to the payments list for the receipt, and printDueReceipt below gets
        // an empty object and does nothing.
        if (over)
            showAppToast(over, found.reply.isEmpty() ? QStringLiteral("Rinnovo segnato come registrato: la ricevuta si stampa dall'elenco dei pagamenti.")
                                                     : QStringLiteral("Verificato: il rinnovo di ") + name + QStringLiteral(" risulta registrato."));
        if (onRecorded) onRecorded();
        QJsonObject reply;
        if (!found.reply.isEmpty()) {
            // A payment found by the check names its id "id"; printDueReceipt expects
            // "payment_id", as in the answer to a renewal.
            reply.insert(QStringLiteral("payment_id"), found.reply.value(QLatin1String("id")));
            reply.insert(QStringLiteral("ricevuta_pdf_url"), found.reply.value(QLatin1String("ricevuta_pdf_url")));
        }
        QCoro::Task<void> printing = printDueReceipt(api, over, reply);
        co_await std::move(printing);
        co_return;
    }
    if (found.notApplied()) {
        // With a method still set the row opens straight on the amount and «Pagamento ricevuto»,
        // otherwise on the choice of method.
        m_expanded = true;
        rebuild();
        showAppToast(this, QStringLiteral("Il rinnovo non risulta registrato: premi «Pagamento ricevuto» per registrarlo."));
        co_return;
    }
    // Undecided or failed, the intent is not settled here, so the row keeps its "Verifica" button
    // and _commit keeps refusing.
    showAppToast(this,
                 found.undecided ? QStringLiteral("Esito ancora non confermato: premi «Verifica» quando hai controllato gli incassi.")
                                 : QStringLiteral("Verifica non riuscita (") + found.detail +
                                       QStringLiteral("): riprova tra poco, il rinnovo non verrà inviato di nuovo."),
                 ToastOptions::errorIf(true));
}

namespace {

// The receipt of a recorded renewal, over the window (the row is gone by then).
QCoro::Task<void> printDueReceipt(std::shared_ptr<ApiClient> api, QPointer<QWidget> over, QJsonObject reply) {
    const QString paymentId = dueText(reply, "payment_id");
    const QString url = dueText(reply, "ricevuta_pdf_url");
    // Either the id or the address is enough to print; with neither, as after a confirmation
    // without a payment record, there is nothing to do. The empty one is passed on as nullopt.
    if ((paymentId.isEmpty() && url.isEmpty()) || !over || !api) co_return;
    const std::optional<QString> urlArg = url.isEmpty() ? std::nullopt : std::optional<QString>(url);
    const std::optional<QString> idArg = paymentId.isEmpty() ? std::nullopt : std::optional<QString>(paymentId);
    QCoro::Task<std::optional<ReceiptPrintResult>> printing = ReceiptPrintService::tryPrintForPayment(*api, over.data(), urlArg, idArg);
    const std::optional<ReceiptPrintResult> printed = co_await std::move(printing);
    // The window is tested again because it may have closed during the print. A failure without an
    // error text is not reported.
    if (over && printed && !printed->success && printed->error && !printed->error->isEmpty())
        showAppToast(over, QStringLiteral("Stampa ricevuta: ") + *printed->error);
}

}  // namespace

// Draws the whole row again from m_row, the busy, open and method members and the intent in the
// store, so it has to run after a change to any of them. An unsettled intent takes precedence over
// the open state: the payment buttons are not drawn beside "Verifica".
void RenewalsDueRow::rebuild() {
    ui::clear(m_column);
    const QString bucket = dueText(m_row, "bucket");
    const QColor color = renewals_due::bucketColor(bucket);
    auto* card = new TintedBox({.fill = ClientColors::fg(0.03), .border = ClientColors::fg(0.10), .borderWidth = 1, .radius = 12});
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(px(10), px(10), px(12), px(10));
    column->setSpacing(px(8));
    auto* head = new QHBoxLayout();
    head->setSpacing(px(10));
    auto* bar = new TintedBox({.fill = color, .radius = 2});
    bar->setFixedSize(px(3), px(32));
    head->addWidget(bar);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(px(2));
    QString name = dueText(m_row, "client_name");
    texts->addWidget(ui::text(name.isEmpty() ? QString::fromUtf8("—") : name, ui::TextStyle::of(13.5, 700, ClientColors::textPrimary())));
    QString plan = dueText(m_row, "plan_name");
    if (plan.isEmpty()) plan = QStringLiteral("Piano");
    const QJsonValue price = m_row.value(QLatin1String("plan_price"));
    // The head shows the plan's own price, so it can differ from the amount to collect below it:
    // 35 € here and 30 € there once an offer was chosen.
    const qint64 priceCents = price.isDouble() ? money::centsFromEuros(price.toDouble()).value_or(0) : 0;
    auto* line = new QHBoxLayout();
    line->setSpacing(0);
    line->addWidget(ui::text(plan + QString::fromUtf8(" · ") + number_text::price(priceCents) + QString::fromUtf8(" · "),
                             ui::TextStyle::of(12, 500, record_kit::mutedText())));
    // A renewal sent from here (or the renewal sheet) whose outcome is not known, its member no longer on the list.
    const bool kept = m_row.value(QLatin1String("kept_intent")) == QJsonValue(true);
    // Rows built from the store have no "current_period_end", so the date would be a bare dash;
    // they say what is to be done instead.
    QLabel* due = ui::text(kept ? QStringLiteral("rinnovo da verificare")
                                : QStringLiteral("scade ") + renewals_due::rowDate(m_row.value(QLatin1String("current_period_end"))),
                           ui::TextStyle::of(12, 600, kept ? ClientColors::warningText() : color));
    due->setObjectName(QStringLiteral("renewalsDueDate"));
    line->addWidget(due);
    line->addStretch();
    texts->addLayout(line);
    head->addLayout(texts, 1);
    QPointer<RenewalsDueRow> self(this);
    // Uses find and not unsettled, because the state itself is needed to tell a renewal on the
    // wire from one without an answer.
    const std::optional<MoneyIntentStore::Intent> held = m_intents->find(intentName());
    const bool unknown = held && MoneyIntentStore::unsettled(held->state);
    // The spinner also covers a send started elsewhere for the same member, when this row's m_busy
    // is false.
    if (m_busy || (held && held->state == MoneyIntentStore::State::inFlight)) {
        head->addWidget(new KitSpinner(16, AppColors::primary(), 2));
    } else if (unknown) {
        // Nothing to open or cancel before "Verifica" says where the renewal stands.
    } else {
        auto* action = new AppActionButton(m_expanded ? QStringLiteral("Annulla") : QStringLiteral("Registra"), [self] {
            if (self) self->toggle();
        }, m_expanded ? AppActionVariant::neutral : AppActionVariant::primary);
        action->setObjectName(QStringLiteral("renewalsDueToggle"));
        head->addWidget(action);
    }
    column->addLayout(head);
    if (unknown) {
        const money_intents::Facts facts = money_intents::Facts::fromJson(held->facts);
        QColor soft = ClientColors::warning();
        soft.setAlphaF(0.12);
        auto* box = new TintedBox({.fill = soft, .border = ClientColors::warning(), .borderWidth = 1, .radius = 10});
        box->setObjectName(QStringLiteral("renewalsDueUnconfirmed"));
        auto* inner = new QVBoxLayout(box);
        inner->setContentsMargins(px(12), px(10), px(12), px(10));
        inner->setSpacing(px(6));
        QLabel* title = ui::text(money_intents::unknownTitle(), ui::TextStyle::of(13.5, 800, ClientColors::warningText()));
        title->setObjectName(QStringLiteral("renewalsDueUnconfirmedTitle"));
        inner->addWidget(title);
        // A negative amount is left out. With every part present the bracket reads amount ·
        // method, inviato time; a missing part takes its separator with it, and without any part
        // the brackets go too.
        QString sentLine = facts.amountCents >= 0 ? number_text::price(facts.amountCents) : QString();
        if (!facts.method.isEmpty()) sentLine += (sentLine.isEmpty() ? QString() : QString::fromUtf8(" · ")) + facts.method;
        if (held->firstSentMs > 0) sentLine += (sentLine.isEmpty() ? QString() : QString::fromUtf8(", ")) + QStringLiteral("inviato ") + moneySentAtLabel(held->firstSentMs);
        QLabel* text = ui::text(QStringLiteral("Il rinnovo") + (sentLine.isEmpty() ? QString() : QStringLiteral(" (") + sentLine + QLatin1Char(')')) +
                                    QStringLiteral(" è stato inviato ma la risposta non è arrivata: non sappiamo se è registrato. "
                                                   "«Verifica» controlla i pagamenti del cliente senza inviarlo di nuovo; "
                                                   "non incassare di nuovo prima."),
                                ui::TextStyle::of(12.5, 500, ClientColors::textPrimary()));
        text->setObjectName(QStringLiteral("renewalsDueUnconfirmedText"));
        text->setWordWrap(true);
        inner->addWidget(text);
        auto* buttons = new QHBoxLayout();
        buttons->addStretch();
        auto* verify = new AppActionButton(money_intents::verifyLabel(), [self] {
            // The returned task is dropped: a QCoro coroutine starts at once and runs on without
            // it, which is why _verify guards itself with a QPointer.
            if (self) self->_verify();
        }, AppActionVariant::primary);
        verify->setObjectName(QStringLiteral("renewalsDueVerify"));
        // Blocked while a send is on the wire as well, matching the refusal at the start of
        // _verify.
        verify->setBusy(m_busy || held->state == MoneyIntentStore::State::inFlight);
        buttons->addWidget(verify);
        inner->addLayout(buttons);
        column->addWidget(box);
    } else if (m_expanded && !m_method) {
        column->addWidget(ui::text(QString::fromUtf8("Come è stato pagato?"), ui::TextStyle::of(12.5, 600, ClientColors::textPrimary())));
        // Two pills a line, so that every label fits a narrow panel.
        auto* pills = new QGridLayout();
        pills->setHorizontalSpacing(px(6));
        pills->setVerticalSpacing(px(6));
        int at = 0;
        // These codes go to the backend unchanged as the payment method; only the label is
        // translated.
        for (const QString& code : {QStringLiteral("cash"), QStringLiteral("pos"), QStringLiteral("bank"), QStringLiteral("card")}) {
            auto* pill = new AppActionButton(renewals_due::methodLabel(code), [self, code] {
                if (self) self->_prepare(code);
            });
            pill->setObjectName(QStringLiteral("renewalsDueMethod_") + code);
            pill->setEnabledOverride(!m_busy);
            // Filled line by line: cash at (0,0), pos at (0,1), bank at (1,0), card at (1,1).
            pills->addWidget(pill, at / 2, at % 2);
            ++at;
        }
        column->addLayout(pills);
    } else if (m_expanded && m_method) {
        auto* amount = new QHBoxLayout();
        amount->setSpacing(px(8));
        // The amount set by _prepare, with any offer already taken off, or the one restored from a
        // renewal sent earlier.
        QLabel* euros = ui::text(number_text::price(m_amountCents), ui::TextStyle::of(18, 800, ClientColors::textPrimary()));
        euros->setObjectName(QStringLiteral("renewalsDueAmount"));
        amount->addWidget(euros);
        amount->addWidget(ui::text(QString::fromUtf8("· ") + renewals_due::methodLabel(*m_method),
                                   ui::TextStyle::of(13, 600, record_kit::mutedText())));
        amount->addStretch();
        column->addLayout(amount);
        column->addWidget(record_kit::mutedLine(QStringLiteral("Conferma solo dopo aver incassato."), 12));
        auto* buttons = new QHBoxLayout();
        buttons->setSpacing(px(8));
        auto* backButton = new AppActionButton(QStringLiteral("Indietro"), [self] {
            if (self) self->back();
        });
        backButton->setObjectName(QStringLiteral("renewalsDueBack"));
        backButton->setEnabledOverride(!m_busy);
        auto* received = new AppActionButton(QStringLiteral("Pagamento ricevuto"), [self] {
            if (self) self->_commit();
        }, AppActionVariant::primary);
        received->setIcon(AppIcons::tickCircle);
        received->setObjectName(QStringLiteral("renewalsDueReceived"));
        // _commit also leaves at once when busy; disabling the button makes that visible.
        received->setEnabledOverride(!m_busy);
        buttons->addStretch();
        buttons->addWidget(backButton);
        buttons->addWidget(received);
        column->addLayout(buttons);
    }
    m_column->addWidget(card);
}

// ---- Body ----

RenewalsDueBody::RenewalsDueBody(core::ProviderContainer& container, bool panel, QWidget* parent)
    : QWidget(parent), m_container(container), m_panel(panel) {
    setObjectName(QStringLiteral("renewalsDueBody"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(px(18), px(panel ? 14 : 8), px(18), px(14));
    outer->setSpacing(px(10));
    auto* head = new QHBoxLayout();
    head->addWidget(ui::text(QStringLiteral("Rinnovi da registrare"), ui::TextStyle::of(17, 800, ClientColors::textPrimary())), 1);
    QPointer<RenewalsDueBody> self(this);
    auto* reload = new AppActionButton(QStringLiteral("Ricarica"), [self] {
        // The button does nothing during a load. Reloads asked for by the rows skip this test, so
        // two loads can still overlap; _load sorts that out with its generation.
        if (self && !self->m_loading) self->_load();
    });
    reload->setObjectName(QStringLiteral("renewalsDueReload"));
    head->addWidget(reload);
    outer->addLayout(head);
    auto* scroll = new QScrollArea();
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* host = new QWidget();
    m_column = new QVBoxLayout(host);
    m_column->setContentsMargins(0, 0, px(10), 0);
    m_column->setSpacing(px(8));
    scroll->setWidget(host);
    host->setAutoFillBackground(false);
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(scroll, 1);
    rebuild();
    _load();
}

QCoro::Task<void> RenewalsDueBody::_load() {
    QPointer<RenewalsDueBody> self(this);
    // Each load takes a new number, and an answer is used only if its number is still the latest.
    // If load 1 is pending when a recorded renewal starts load 2, the reply to 1 finds 2 in
    // m_generation and is dropped, so an older list cannot replace a newer one.
    const int generation = ++m_generation;
    m_loading = true;
    m_error.reset();
    // With m_loading set this replaces all rows by the spinner, so a row that caused the reload is
    // gone from here on.
    rebuild();
    std::shared_ptr<OwnerService> service = m_container.read(ownerServiceProvider);
    QJsonObject reply;
    try {
        QCoro::Task<QJsonObject> loading = service->getRenewalsDue();
        reply = co_await std::move(loading);
    } catch (...) {
        const QString text = apiErrorText(std::current_exception());
        if (!self || generation != m_generation) co_return;
        // m_data keeps the last good reply, so the chips go on showing its counts above the error.
        m_error = text;
        m_loading = false;
        rebuild();
        co_return;
    }
    if (!self || generation != m_generation) co_return;
    m_data = reply;
    m_loading = false;
    rebuild();
}

void RenewalsDueBody::rebuild() {
    ui::clear(m_column);
    // Before the first reply there is no data and each count reads 0; a bucket missing from the
    // reply gives 0 too.
    const QJsonObject buckets = m_data ? m_data->value(QLatin1String("buckets")).toObject() : QJsonObject();
    auto* chips = new QHBoxLayout();
    chips->setSpacing(px(8));
    chips->addWidget(dueChip(QStringLiteral("Scaduti"), buckets.value(QLatin1String("overdue")).toInt(), renewals_due::bucketColor("overdue")));
    chips->addWidget(dueChip(QStringLiteral("Oggi"), buckets.value(QLatin1String("today")).toInt(), renewals_due::bucketColor("today")));
    chips->addWidget(dueChip(QStringLiteral("In settimana"), buckets.value(QLatin1String("due_soon")).toInt(),
                             renewals_due::bucketColor("due_soon")));
    chips->addStretch();
    m_column->addLayout(chips);
    m_column->addWidget(ui::hairline());
    // Loading comes before the error and the error before the rows, so one of the three is drawn
    // at a time.
    if (m_loading) {
        m_column->addWidget(new KitSpinner(22, AppColors::primary(), 2.5), 0, Qt::AlignCenter);
    } else if (m_error) {
        QLabel* error = ui::text(QStringLiteral("Errore: ") + *m_error, ui::TextStyle::of(13, 500, ClientColors::danger()));
        error->setObjectName(QStringLiteral("renewalsDueError"));
        error->setWordWrap(true);
        m_column->addWidget(error);
    } else {
        const QJsonArray rows = m_data ? m_data->value(QLatin1String("renewals")).toArray() : QJsonArray();
        QPointer<RenewalsDueBody> self(this);
        // Handed to each row as onRecorded. It holds a guarded pointer, so a renewal that finishes
        // after the panel was closed reloads nothing.
        const auto reload = [self] {
            if (self) self->_load();
        };
        // A renewal sent without an answer stays here until "Verifica" says where it stands,
        // also when its member left the list meanwhile (the renewal may have gone through).
        bool keptShown = false;
        QSet<QString> listed;
        // Members in the reply are noted first: their own row already finds the intent by name and
        // shows "Verifica", so an extra row would show the same renewal twice.
        for (const QJsonValue& v : rows) listed.insert(dueText(v.toObject(), "client_id"));
        const std::shared_ptr<MoneyIntentStore> intents = m_container.read(moneyIntentsProvider);
        // The slash matters: "renewal-link/" and "renewal-card/" intents do not begin with
        // "renewal/". Cutting the prefix turns "renewal/42" into client "42".
        for (const QString& name : intents->names(QStringLiteral("renewal/"))) {
            const std::optional<MoneyIntentStore::Intent> held = intents->unsettled(name);
            const QString clientId = name.mid(QStringLiteral("renewal/").size());
            if (!held || clientId.isEmpty() || listed.contains(clientId)) continue;
            const money_intents::Facts facts = money_intents::Facts::fromJson(held->facts);
            QString member = json::textOf(held->body.value(QLatin1String("client_name")));
            if (member.isEmpty()) member = facts.member;
            const QJsonValue cents = held->body.value(QLatin1String("amount_cents"));
            QString plan = json::textOf(held->body.value(QLatin1String("plan_name")));
            // Drops the 8 characters of "Rinnovo ", the text _commit writes before the plan's
            // name: "Rinnovo Mensile" gives "Mensile". A renewal sent without a plan name gives
            // "abbonamento".
            if (plan.isEmpty() && facts.what.startsWith(QLatin1String("Rinnovo "))) plan = facts.what.mid(8);
            // Built with the keys of a backend entry, so RenewalsDueRow needs no second form. The
            // price is the amount sent, turned back into euros: 3550 cents become 35.5. Without an
            // amount it is null, which the row shows as 0.
            const QJsonObject row{{"client_id", clientId},
                                  {"client_name", member},
                                  {"plan_id", held->body.value(QLatin1String("plan_id"))},
                                  {"plan_name", plan},
                                  {"plan_price", cents.isDouble() ? cents.toDouble() / 100.0 : QJsonValue()},
                                  {"kept_intent", true}};
            m_column->addWidget(new RenewalsDueRow(m_container, row, reload));
            keptShown = true;
        }
        // A kept renewal still needs attention, so the "nothing due" line waits until there is
        // neither an entry nor a kept row.
        if (rows.isEmpty() && !keptShown) {
            QLabel* none = ui::text(QString::fromUtf8("✓ Nessun rinnovo in arrivo nei prossimi 14 giorni."),
                                    ui::TextStyle::of(13, 600, ClientColors::success()));
            none->setObjectName(QStringLiteral("renewalsDueEmpty"));
            m_column->addWidget(none);
        }
        // Listed members follow the kept rows, which therefore stand at the top.
        for (const QJsonValue& v : rows) m_column->addWidget(new RenewalsDueRow(m_container, v.toObject(), reload));
    }
    m_column->addStretch();
}

QCoro::Task<void> showRenewalsDueSheet(QWidget* context, core::ProviderContainer& container) {
    if (!context) co_return;
    // Only the address is kept, and the sheet's builder and the rows use it later, so the
    // container has to outlive the sheet.
    core::ProviderContainer* c = &container;
    QWidget* win = context->window();
    // Turned into logical pixels before the comparison: at a scale of 1.5, a window 1800 device
    // pixels wide counts as 1200. Without a window the width is 0 and the bottom sheet is used.
    const double windowWidth = win ? double(win->width()) / pxF(1) : 0;
    if (windowWidth > renewals_due::kPanelFromWidth) {
        OverlayHost* host = dialog_detail::hostFor(context);
        if (!host) co_return;
        const double sidebar = desktopSidebarWidth().value();
        const double width = renewals_due::panelWidth(windowWidth, sidebar);
        auto* panel = new TintedBox({.fill = ClientColors::surface(), .radius = 0});
        panel->setObjectName(QStringLiteral("renewalsDuePanel"));
        panel->setProperty("panelWidth", width);
        auto* layout = new QVBoxLayout(panel);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new RenewalsDueBody(*c, true, panel));
        dialog_detail::ModalPresentation how;
        how.barrierDismissible = true;
        // The panel starts where the sidebar ends and takes the full height of the area. Sidebar
        // and width are captured as measured at opening, so resizing the window later does not
        // change them.
        how.placement = [sidebar, width](const QRect& area, QWidget*) {
            return QRect(area.left() + px(sidebar), area.top(), px(width), area.height());
        };
        OverlayRoute* route = dialog_detail::presentModal(host, panel, how);
        if (!route) co_return;
        // Waits until the route closes, so a caller that awaits this function resumes only then.
        // The result carries no choice and is dropped.
        QCoro::Task<std::optional<bool>> waiting = overlay_detail::typedResult<bool>(route->result());
        co_await std::move(waiting);
        co_return;
    }
    std::function<QWidget*(const DialogRoute<bool>&)> build = [c](const DialogRoute<bool>&) -> QWidget* {
        return new RenewalsDueBody(*c, false);
    };
    AppSheetOptions options;
    options.isScrollControlled = true;
    options.extent = SheetExtent{0.85, 0.5, 0.85};
    QCoro::Task<std::optional<bool>> sheet = showAppBottomSheet<bool>(context, build, ClientColors::surface(), options);
    co_await std::move(sheet);
}
