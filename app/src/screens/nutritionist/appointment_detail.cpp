/*
 * Shows one consultation in a dialog and runs what the nutritionist picks there: complete it,
 * record its payment, or verify a payment whose outcome is unknown. Pure functions first turn the
 * appointment's JSON into texts and yes or no answers. The coroutines then combine these with
 * ConsultationFlows, which remembers what is running and what the backend has confirmed, since the
 * JSON in hand may be older than that. Each action claims the consultation with begin() and gives
 * it back with end(). The agenda widget can vanish during any wait, so it is held in a QPointer
 * and checked before it is used again.
 */
#include "screens/nutritionist/appointment_detail.h"
#include "utils/number_text.h"

#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/http_types.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "core/wall_clock.h"
#include "models/user.h"
#include "providers/auth_provider.h"
#include "providers/consultation_flows.h"
#include "providers/nutritionist_data_providers.h"
#include "screens/nutritionist/new_appointment_sheet.h"
#include "config/api_config.h"
#include "providers/session_providers.h"
#include "screens/nutritionist/nutritionist_agenda_rules.h"
#include "services/money_intents.h"
#include "services/nutritionist_service.h"
#include "utils/api_error_text.h"
#include "utils/money.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_toast.h"
#include "widgets/client_record_kit.h"
#include "widgets/card_payments/desk_offer_prompt.h"
#include "widgets/desk_prompts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace appointment_detail {

namespace {

// A JSON string is returned as it is, and other kinds of value go through json::textOf.
QString detailText(const QJsonObject& a, QLatin1StringView key) {
    const QJsonValue v = a.value(key);
    return v.isString() ? v.toString() : json::textOf(v);
}

// The format must match in full. A missing date, or one with a time attached, gives an invalid
// QDate, so callers test isValid() before comparing.
QDate detailDate(const QJsonObject& a) {
    return QDate::fromString(detailText(a, QLatin1String("date")), QStringLiteral("yyyy-MM-dd"));
}

}  // namespace

// Only a scheduled consultation whose day has come can be completed. With today the 10th, the 9th
// and the 10th pass and the 11th does not. An invalid date is refused explicitly, because a null
// QDate compares as earlier than a real one.
bool canComplete(const QJsonObject& appointment, const QDate& today) {
    if (detailText(appointment, QLatin1String("status")) != QLatin1String("scheduled")) return false;
    const QDate day = detailDate(appointment);
    return day.isValid() && day <= today;
}

// A consultation with no price has nothing to collect, whatever its payment status says.
bool canRecordPayment(const QJsonObject& appointment) {
    return nutri_agenda::priceCents(appointment) > 0 &&
           detailText(appointment, QLatin1String("payment_status")) == QLatin1String("pending");
}

// Adds the session's knowledge to the check on the JSON. Once a completion is confirmed the action
// stays hidden even if this copy of the appointment still says "scheduled".
bool canComplete(const QJsonObject& appointment, const QDate& today, const ConsultationFlows& flows) {
    const QString id = detailText(appointment, QLatin1String("id"));
    return canComplete(appointment, today) && !flows.isRunning(id) && !flows.confirmedCompleted(id);
}

// An unknown payment outcome also blocks recording. The detail dialog then offers verification,
// which settles the question before money is taken again.
bool canRecordPayment(const QJsonObject& appointment, const ConsultationFlows& flows) {
    const QString id = detailText(appointment, QLatin1String("id"));
    return canRecordPayment(appointment) && !flows.isRunning(id) && !flows.confirmedPaid(id) && !flows.paymentUnknown(id);
}

QString unknownPaymentText() {
    return money_intents::unknownTitle() +
           QString::fromUtf8(": il pagamento potrebbe essere già registrato. Premi «Verifica» per controllarlo nell'agenda "
                             "(non verrà registrato due volte).");
}

// Joins the parts that exist: a start of "10:30" and a duration of 45 give the day label, then
// "10:30", then "45 min". Without a valid date only the start time is returned, and a missing or
// null duration is left out.
QString whenText(const QJsonObject& appointment) {
    const QString start = detailText(appointment, QLatin1String("start_time"));
    const QDate day = detailDate(appointment);
    if (!day.isValid()) return start;
    QString out = booking_rules::dayMonthLabel(day) + QStringLiteral(" · ") + start;
    const QJsonValue duration = appointment.value(QLatin1String("duration"));
    if (!(duration.isNull() || duration.isUndefined()))
        out += QStringLiteral(" · ") + json::textOf(duration) + QStringLiteral(" min");
    return out;
}

// The counterpart of canComplete for days still ahead. For a scheduled consultation with a valid
// date exactly one of the two applies: up to today it can be completed, from tomorrow on this note
// explains the wait.
std::optional<QString> laterNote(const QJsonObject& appointment, const QDate& today) {
    if (detailText(appointment, QLatin1String("status")) != QLatin1String("scheduled")) return std::nullopt;
    const QDate day = detailDate(appointment);
    if (!day.isValid() || day <= today) return std::nullopt;
    return QStringLiteral("Potrai segnarla come completata da ") + booking_rules::dayMonthLabel(day).toLower() +
           QStringLiteral(", il giorno della consulenza.");
}

// Completed without paid is a normal case here, for example a consultation with no price.
QString nothingLeftText(bool completed, bool paid) {
    if (completed && paid) return QString::fromUtf8("Consulenza completata e pagata: non c'è altro da fare.");
    if (completed) return QString::fromUtf8("Consulenza completata: non c'è altro da fare.");
    return QStringLiteral("Non ci sono azioni per questa consulenza.");
}

QString statusText(const QJsonObject& appointment) {
    return detailText(appointment, QLatin1String("status")) == QLatin1String("completed") ? QStringLiteral("Completata")
                                                                                         : QStringLiteral("Prenotata");
}

// Returns nothing when there is no price, and the dialog then has no payment row. A status other
// than "paid" or "pending" is shown as received. With a price of 5000 cents and 3500 charged, the
// amount shown is 35 euros.
std::optional<QString> paymentText(const QJsonObject& appointment) {
    const qint64 cents = nutri_agenda::priceCents(appointment);
    if (cents <= 0) return std::nullopt;
    const QString state = detailText(appointment, QLatin1String("payment_status"));
    QString said = state;
    if (state == QLatin1String("paid")) said = QStringLiteral("pagato");
    else if (state == QLatin1String("pending")) said = QStringLiteral("da incassare");
    // Paid: what the backend charged (an offer takes its part off the price).
    return nutri_agenda::euroText(nutri_agenda::chargedCents(appointment).value_or(cents)) + QStringLiteral(" · ") + said;
}

// Without a known charge the text gives no amount, rather than a list price that an offer may have
// lowered.
QString confirmedPaymentText(std::optional<qint64> charged) {
    return charged ? nutri_agenda::euroText(*charged) + QStringLiteral(" · pagato") : QStringLiteral("Pagato");
}

QString clientName(const QJsonObject& appointment, const QString& fallback) {
    const QJsonValue name = appointment.value(QLatin1String("client_name"));
    return name.isString() && !name.toString().isEmpty() ? name.toString() : fallback;
}

}  // namespace appointment_detail

namespace ad = appointment_detail;

namespace {

// The pointer turns null when the agenda is destroyed, and a hidden agenda counts as gone too. Ask
// again after each co_await, since an earlier answer says nothing about now.
bool detailAgendaShown(const QPointer<QWidget>& agenda) { return agenda && agenda->isVisible(); }

// Two decimals with a point: "35.00".
QString detailAmount(qint64 cents) { return number_text::price(cents); }

QString detailId(const QJsonObject& appointment) { return json::idOr(appointment, QLatin1String("id")); }

// The fixed caption width lines up the values of all rows, while the value takes the remaining
// width and wraps. The name argument becomes the value label's object name, not visible text.
QWidget* detailRow(const QString& label, const QString& value, const QString& name, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, px(4), 0, px(4));
    line->setSpacing(px(8));
    QLabel* caption = record_kit::label(label, 13, 600, record_kit::mutedText(), false, row);
    caption->setFixedWidth(px(96));
    line->addWidget(caption);
    QLabel* text = record_kit::label(value, 13.5, 600, ClientColors::textPrimary(), false, row);
    text->setObjectName(name);
    text->setWordWrap(true);
    line->addWidget(text, 1);
    return row;
}

// Asks for a plain yes or no. The answer is optional because the dialog can close without one, and
// the caller treats that as no. The name is taken by value, so it lives in the coroutine frame
// during the wait.
QCoro::Task<std::optional<bool>> detailManualConfirmation(QWidget* agenda, qint64 cents, QString name) {
    const QString title = QStringLiteral("Registra pagamento");
    const QString message =
        QStringLiteral("Confermi di aver incassato ") + detailAmount(cents) + QStringLiteral(" da ") + name + QStringLiteral("?");
    ConfirmDialogOptions options;
    options.confirmLabel = QStringLiteral("Conferma");
    options.cancelLabel = QStringLiteral("Annulla");
    QCoro::Task<std::optional<bool>> dialog = showConfirmDialog(agenda, title, message, options);
    const std::optional<bool> answer = co_await std::move(dialog);
    co_return answer;
}

}  // namespace

// The flags below are read once, when the dialog opens, and decide both the notes and the buttons.
// They can be out of date by the time a button is pressed, so the chosen action makes its own
// claim on the consultation before it does anything. The appointment is taken by value because the
// coroutine outlives the caller's expression.
QCoro::Task<void> showAppointmentDetail(QWidget* agendaWidget, core::ProviderContainer& container, QJsonObject appointment) {
    QPointer<QWidget> agenda(agendaWidget);
    const std::shared_ptr<ConsultationFlows> flows = container.read(consultationFlowsProvider);
    const QString id = detailId(appointment);
    const bool running = flows->isRunning(id);
    const bool complete = ad::canComplete(appointment, core::currentDate(), *flows);
    const bool pay = ad::canRecordPayment(appointment, *flows);
    const bool verify = flows->paymentUnknown(id) && !flows->confirmedPaid(id);

    auto* body = new QWidget();
    body->setObjectName(QStringLiteral("appointmentDetail"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(detailRow(QStringLiteral("Quando"), ad::whenText(appointment), QStringLiteral("appointmentWhen"), body));
    QString status = ad::statusText(appointment);
    // A completion confirmed in this session overrides the status in the JSON, which may have been
    // read before it.
    if (flows->confirmedCompleted(id)) status = QStringLiteral("Completata");
    column->addWidget(detailRow(QStringLiteral("Stato"), status, QStringLiteral("appointmentStatus"), body));
    if (const std::optional<QString> payment = ad::paymentText(appointment)) {
        // After a confirmed payment the row shows the charge that was noted with it, not the price
        // and status in the JSON.
        const QString shown = flows->confirmedPaid(id) ? ad::confirmedPaymentText(flows->confirmedCharge(id)) : *payment;
        column->addWidget(detailRow(QStringLiteral("Pagamento"), shown, QStringLiteral("appointmentPayment"), body));
    }
    if (verify) {
        QLabel* unknown = record_kit::label(ad::unknownPaymentText(), 12.5, 600, ClientColors::warning(), false, body);
        unknown->setObjectName(QStringLiteral("appointmentPaymentUnknown"));
        unknown->setWordWrap(true);
        unknown->setContentsMargins(0, px(8), 0, 0);
        column->addWidget(unknown);
    }
    // Left out while an action runs, when the busy line gives the explanation.
    const std::optional<QString> later = running ? std::nullopt : ad::laterNote(appointment, core::currentDate());
    if (later) {
        QLabel* note = record_kit::label(*later, 12.5, 500, record_kit::mutedText(), false, body);
        note->setObjectName(QStringLiteral("appointmentLater"));
        note->setWordWrap(true);
        note->setContentsMargins(0, px(8), 0, 0);
        column->addWidget(note);
    }
    // Only "Chiudi" to offer and no line saying why: the dialog says there is nothing left to do.
    if (!running && !later && !complete && !pay && !verify) {
        // Either source is enough for both facts: the JSON, or a confirmation from this session.
        const bool completed = ad::detailText(appointment, QLatin1String("status")) == QLatin1String("completed") || flows->confirmedCompleted(id);
        // The price test keeps a free consultation from being described as paid.
        const bool paid = nutri_agenda::priceCents(appointment) > 0 &&
                          (ad::detailText(appointment, QLatin1String("payment_status")) == QLatin1String("paid") || flows->confirmedPaid(id));
        QLabel* note = record_kit::label(ad::nothingLeftText(completed, paid), 12.5, 500, record_kit::mutedText(), false, body);
        note->setObjectName(QStringLiteral("appointmentNothingLeft"));
        note->setWordWrap(true);
        note->setContentsMargins(0, px(8), 0, 0);
        column->addWidget(note);
    }
    if (running) {
        QLabel* busy = record_kit::label(QStringLiteral("Operazione in corso…"), 12.5, 600, record_kit::mutedText(), false, body);
        busy->setObjectName(QStringLiteral("appointmentBusy"));
        busy->setContentsMargins(0, px(8), 0, 0);
        column->addWidget(busy);
    }

    AppDialogOptions<QString> options;
    // The flags are captured by value, so the builder does not depend on this function's locals
    // when the dialog calls it. Each action button closes the dialog with a keyword, and the
    // branches after the wait match on the same words, so the two must change together.
    options.actionsBuilder = [pay, verify, complete](const DialogRoute<QString>& route) {
        QList<QWidget*> actions;
        auto* close = new AppActionButton(QStringLiteral("Chiudi"), [route] { route.dismiss(); });
        close->setObjectName(QStringLiteral("appointmentClose"));
        actions << close;
        if (pay) {
            auto* record = new AppActionButton(QStringLiteral("Registra pagamento"), [route] { route.pop(QStringLiteral("pay")); });
            record->setObjectName(QStringLiteral("appointmentRecordPayment"));
            actions << record;
        }
        if (verify) {
            auto* check = new AppActionButton(money_intents::verifyLabel(), [route] { route.pop(QStringLiteral("verify")); });
            check->setObjectName(QStringLiteral("appointmentVerifyPayment"));
            actions << check;
        }
        if (complete) {
            auto* done = new AppActionButton(QStringLiteral("Completa"), [route] { route.pop(QStringLiteral("complete")); },
                                             AppActionVariant::primary);
            done->setObjectName(QStringLiteral("appointmentComplete"));
            actions << done;
        }
        return actions;
    };
    const QString title = ad::clientName(appointment, QStringLiteral("Consulenza"));
    QCoro::Task<std::optional<QString>> dialog = showAppDialog<QString>(agendaWidget, title, body, options);
    const std::optional<QString> chosen = co_await std::move(dialog);
    // No choice means that the dialog was closed without an action. The agenda is needed as well,
    // because the flows below show their prompts and toasts over it.
    if (!detailAgendaShown(agenda) || !chosen) co_return;
    core::ProviderContainer* c = &container;
    if (*chosen == QLatin1String("pay")) {
        QCoro::Task<void> flow = recordAppointmentPayment(agenda, *c, appointment);
        co_await std::move(flow);
    } else if (*chosen == QLatin1String("verify")) {
        QCoro::Task<void> flow = verifyAppointmentPayment(agenda, *c, appointment);
        co_await std::move(flow);
    } else if (*chosen == QLatin1String("complete")) {
        QCoro::Task<void> flow = completeAppointment(agenda, *c, appointment);
        co_await std::move(flow);
    }
}

// Marks the consultation as completed on the backend. Success and failure both end in a toast,
// provided the agenda is still there to show it.
QCoro::Task<void> completeAppointment(QWidget* agendaWidget, core::ProviderContainer& container, QJsonObject appointment) {
    QPointer<QWidget> agenda(agendaWidget);
    const QString id = detailId(appointment);
    if (id.isEmpty()) co_return;
    const std::shared_ptr<ConsultationFlows> flows = container.read(consultationFlowsProvider);
    // A refused claim means that an action on this consultation is already running, so a second
    // tap ends here without a request.
    if (!flows->begin(id)) co_return;
    const std::shared_ptr<NutritionistService> service = container.read(nutritionistServiceProvider);
    core::ProviderContainer* c = &container;
    // Keeps the error text until after the try block, so both outcomes release the claim before
    // anything is shown.
    std::optional<QString> failure;
    try {
        QCoro::Task<QJsonObject> call = service->completeAppointment(id);
        co_await std::move(call);
        // Noted before end() releases the claim, so the action is not offered again in between.
        // The invalidation after it makes the list of appointments be read again.
        flows->markCompleted(id);
        c->invalidate(nutritionistAppointmentsProvider);
    } catch (...) {
        failure = apiErrorText(std::current_exception());
    }
    flows->end(id);
    // Only the toast depends on the agenda. The completion has been noted by now even if the user
    // has left.
    if (!detailAgendaShown(agenda)) co_return;
    if (failure) showAppToast(agenda, QStringLiteral("Errore: ") + *failure, ToastOptions::errorIf(true));
    else showAppToast(agenda, QStringLiteral("Consulenza completata"));
}

namespace {

// The payment after the flow was claimed: offers, tender, the request.
QCoro::Task<void> detailPayment(QPointer<QWidget> agenda, core::ProviderContainer* c, QJsonObject appointment,
                                std::shared_ptr<ConsultationFlows> flows) {
    const QString id = detailId(appointment);
    const std::shared_ptr<NutritionistService> service = c->read(nutritionistServiceProvider);
    // The amount is what the prompts and the toast show. It starts at the full price and drops
    // only when an offer is chosen.
    qint64 amount = nutri_agenda::priceCents(appointment);
    std::optional<QString> offerId;

    // Offers: any failure goes on at the full price, quietly.
    try {
        const std::optional<User> user = c->read(currentUserProvider);
        const QString userId = user ? user->id : QString();
        const QString clientId = json::idOr(appointment, QLatin1String("client_id"));
        // Offers are looked up against the full price, before any discount is applied.
        QCoro::Task<QJsonObject> lookup = service->applicableOffers(userId, clientId, amount, id);
        const QJsonObject reply = co_await std::move(lookup);
        QList<QJsonObject> offers;
        for (const QJsonValue& v : json::arrayOr(reply, QLatin1String("offers")))
            if (v.isObject()) offers << v.toObject();
        if (!offers.isEmpty() && detailAgendaShown(agenda)) {
            const QString label = QStringLiteral("Consulenza con ") + ad::clientName(appointment, QStringLiteral("cliente"));
            QCoro::Task<std::optional<QJsonObject>> prompt = showDeskOfferPrompt(agenda, offers, label);
            const std::optional<QJsonObject> chosen = co_await std::move(prompt);
            // Closing the offer prompt without a choice does not cancel the payment, which goes on
            // at the full price.
            if (chosen) {
                offerId = json::optId(*chosen, QLatin1String("offer_id"));
                // The reply gives euros as a number, while amounts here are whole cents: 35.5
                // becomes 3550. If the value cannot be converted, the amount is left as it was.
                const QJsonValue discounted = chosen->value(QLatin1String("discounted_price"));
                if (discounted.isDouble())
                    if (const std::optional<qint64> cents = money::centsFromEuros(discounted.toDouble())) amount = *cents;
            }
        }
    } catch (...) {
        // Both are put back together, because the failure can come after an offer was picked.
        // Otherwise an offer id could go out although the user is shown the full price.
        amount = nutri_agenda::priceCents(appointment);
        offerId.reset();
    }
    // Covers the waits for the lookup and for the offer prompt, on the normal path and after a
    // failure alike.
    if (!detailAgendaShown(agenda)) co_return;

    const QString name = ad::clientName(appointment, QStringLiteral("questo cliente"));
    // Cash is what is sent when the tender is not asked for. In that case a plain confirmation
    // takes the place of the method prompt.
    QString method = QStringLiteral("cash");
    if (deskAsksForTender(appointment)) {
        QCoro::Task<std::optional<QString>> prompt = showDeskPaymentMethodPrompt(agenda, name, amount);
        const std::optional<QString> tender = co_await std::move(prompt);
        // Closing the method prompt cancels the payment. Nothing has been sent so far, so there is
        // nothing to undo.
        if (!tender || !detailAgendaShown(agenda)) co_return;
        method = *tender;
    } else {
        QCoro::Task<std::optional<bool>> confirm = detailManualConfirmation(agenda, amount, name);
        const std::optional<bool> yes = co_await std::move(confirm);
        // Only an explicit yes goes on: value_or(false) turns a closed dialog into a no.
        if (!yes.value_or(false) || !detailAgendaShown(agenda)) co_return;
    }

    // The payment is an intent of the session (kept on disk): a retry after a
    // lost answer sends the same key, and the backend records it once.
    MoneyIntentStore* intents = flows->intents();
    // The intent is derived from the consultation's id alone, so verifyAppointmentPayment can find
    // the same one later without being told about this attempt.
    const QString intent = ConsultationFlows::paymentIntent(id);
    // The request carries the method and, if there is one, the offer id, but no amount. This is
    // why the charge is taken from the reply further down.
    QJsonObject sent{{QStringLiteral("method"), method}};
    if (offerId) sent.insert(QStringLiteral("offer_id"), *offerId);
    QCoro::Task<money_intents::Answer> sending = money_intents::send(
        c->read(apiClientProvider), intents, QStringLiteral("POST"), ApiConfig::nutritionistAppointmentRecordPayment(id), intent, sent);
    const money_intents::Answer answer = co_await std::move(sending);
    if (answer.confirmed()) {
        // The result is stored before any check on the agenda, so a payment confirmed after the
        // user has left still counts as paid.
        flows->settlePayment(id, true);
        // What the backend says it charged; without an offer that is the price.
        std::optional<qint64> charged = nutri_agenda::chargedCents(answer.reply);
        // The price stands in for a missing charge only when no offer was used. At a price of 5000
        // cents without an offer, 5000 is noted. With an offer nothing is noted, and the detail
        // later says "Pagato" without an amount.
        if (!charged && !offerId) charged = nutri_agenda::priceCents(appointment);
        if (charged) flows->markCharged(id, *charged);
        c->invalidate(nutritionistAppointmentsProvider);
        // If the charge is unknown, the toast falls back to the amount the user agreed to.
        if (detailAgendaShown(agenda)) showAppToast(agenda, QStringLiteral("Pagamento registrato: ") + detailAmount(charged.value_or(amount)));
        co_return;
    }
    if (!detailAgendaShown(agenda)) co_return;
    // An unknown outcome is kept apart from a refusal: the user is told to verify, as the payment
    // may have gone through. A refusal shows the detail given with the answer.
    if (answer.unknown()) showAppToast(agenda, ad::unknownPaymentText(), ToastOptions::errorIf(true));
    else showAppToast(agenda, answer.detail, ToastOptions::errorIf(true));
}

}  // namespace

// Settles an unknown payment by reading the appointments again and looking at the status of this
// one. It sends no payment itself, so it can be repeated while the outcome stays unknown.
QCoro::Task<void> verifyAppointmentPayment(QWidget* agendaWidget, core::ProviderContainer& container, QJsonObject appointment) {
    QPointer<QWidget> agenda(agendaWidget);
    const QString id = detailId(appointment);
    if (id.isEmpty()) co_return;
    const std::shared_ptr<ConsultationFlows> flows = container.read(consultationFlowsProvider);
    // The order matters: with nothing to verify the first test returns before begin() has claimed
    // the consultation, so no claim is left to release.
    if (!flows->paymentUnknown(id) || !flows->begin(id)) co_return;
    core::ProviderContainer* c = &container;
    const std::shared_ptr<NutritionistService> service = container.read(nutritionistServiceProvider);
    // The agenda as the backend has it now: the consultation paid, or still to be paid.
    std::optional<QString> state;
    // Both values stay empty if the consultation is not in the list, and an empty status leads to
    // the last branch below.
    std::optional<qint64> charged;
    try {
        QCoro::Task<QList<QJsonObject>> reading = service->getAppointments();
        const QList<QJsonObject> all = co_await std::move(reading);
        for (const QJsonObject& a : all)
            if (detailId(a) == id) {
                state = a.value(QLatin1String("payment_status")).toString();
                charged = nutri_agenda::chargedCents(a);
            }
    } catch (...) {
        // A failed read is treated like a missing consultation: it says nothing about the payment.
        state.reset();
    }
    flows->end(id);
    MoneyIntentStore* intents = flows->intents();
    const QString intent = ConsultationFlows::paymentIntent(id);
    QString text;
    bool failed = false;
    // An empty optional is equal to neither status, so a failed read cannot pass as paid or
    // pending.
    if (state == QLatin1String("paid")) {
        flows->settlePayment(id, true);
        // The charge comes from the same appointment as the status, so the detail can show the
        // amount paid after an offer.
        if (charged) flows->markCharged(id, *charged);
        text = QStringLiteral("Verificato: il pagamento risulta registrato.");
    } else if (state == QLatin1String("pending") && intents->unknown(intent)) {
        // Not applied: offered again, with the same key.
        intents->markNotApplied(intent);
        text = QStringLiteral("Verificato: il pagamento non risulta registrato. Premi «Registra pagamento» per registrarlo.");
    } else {
        // Reached when the read failed, the consultation was not found, or its status does not
        // settle the matter. Neither the flows nor the intent is changed, so an outcome that was
        // unknown remains so and can be verified again.
        failed = true;
        text = QStringLiteral("Verifica non riuscita: l'esito del pagamento è ancora non confermato. Riprova «Verifica» tra poco.");
    }
    // Done for every outcome, as the list on screen may be older than what was just read.
    c->invalidate(nutritionistAppointmentsProvider);
    if (detailAgendaShown(agenda)) showAppToast(agenda, text, ToastOptions::errorIf(failed));
}

// Holds the claim around the whole payment, prompts included, so a second tap while a prompt is
// open is turned away. detailPayment returns early in several places and does not release the
// claim itself, which is why that is done here after it.
QCoro::Task<void> recordAppointmentPayment(QWidget* agendaWidget, core::ProviderContainer& container, QJsonObject appointment) {
    QPointer<QWidget> agenda(agendaWidget);
    const QString id = detailId(appointment);
    if (id.isEmpty()) co_return;
    const std::shared_ptr<ConsultationFlows> flows = container.read(consultationFlowsProvider);
    if (!flows->begin(id)) co_return;
    core::ProviderContainer* c = &container;
    // The QPointer is handed over instead of the raw widget, so detailPayment can notice when the
    // agenda goes away during its waits.
    QCoro::Task<void> payment = detailPayment(agenda, c, appointment, flows);
    co_await std::move(payment);
    flows->end(id);
}
