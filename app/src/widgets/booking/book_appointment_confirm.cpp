// The wizard's last step: the checks of "Prenota Appuntamento", the warning
// when the new appointment overlaps another one of that day, the
// data-sharing consent, and the three ways of booking — with a pack that
// covers the trainer, as a request paid at the gym (or free), or through a
// card checkout page opened in the browser, paid once under the slot's kept
// key (appointment_card_purchase.h).

#include "widgets/booking/book_appointment_sheet.h"

#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/close_hold.h"
#include "core/http_types.h"
#include "core/json.h"
#include "core/log.h"
#include "core/provider_container.h"
#include "l10n/app_lang.h"
#include "models/booking_rules.h"
#include "providers/client_data_providers.h"
#include "providers/client_service_provider.h"
#include "providers/pt_pack_service_provider.h"
#include "providers/session_providers.h"
#include "services/client_service.h"
#include "services/money_intents.h"
#include "services/pt_pack_service.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/booking/appointment_card_purchase.h"
#include "widgets/booking/booking_parts.h"
#include "widgets/account/consent_dialog.h"
#include "widgets/card_payments/purchase_flow.h"
#include "widgets/form_guard.h"
#include "widgets/tinted_box.h"

#include <QJsonArray>
#include <QLabel>
#include <QLinearGradient>
#include <QPlainTextEdit>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// Shown in two places: passed to runKeptPurchase for the card purchase, and appended to the
// "Prenotazione inviata" toast, where the joined text as a whole is the string given to
// AppLang::tArgs. Rewording it therefore changes both strings handed to AppLang.
const QString kBookingCardAuthorised = QStringLiteral("La carta verrà addebitata solo dopo l'accettazione del trainer.");
const QString kBookingConsentNotice = QStringLiteral(
    "Non sono riuscito a verificare i consensi. Il trainer potrebbe rifiutare la prenotazione.");

// The submit button: an orange gradient, its label, a spinner while a booking runs.
class BookingSubmitButton : public KitPressable {
public:
    // Busy is fixed for the life of the button: there is no setter, so a change shows only when
    // rebuild() makes a new button from m_submitting. The spinner exists only in a busy button,
    // hence the null check in resizeEvent.
    explicit BookingSubmitButton(bool busy) : m_busy(busy) {
        setObjectName(QStringLiteral("bookingSubmit"));
        setFixedHeight(px(50));
        setAccessibleName(AppLang::t(QStringLiteral("Prenota Appuntamento")));
        if (busy) m_spinner = new KitSpinner(20, Qt::white, 2.4, this);
    }
    // A running booking makes the button inactive whatever the base class says; paintEvent relies
    // on this too, so a busy button shows no hover effect.
    bool isActive() const override { return !m_busy && KitPressable::isActive(); }
    bool isBusy() const { return m_busy; }

protected:
    void resizeEvent(QResizeEvent*) override {
        // The button has no layout, so the spinner is centred by hand at each resize. With a
        // button 300 wide and a spinner 20 wide, its left edge lands at 140.
        if (m_spinner) m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient fill(0, 0, width(), 0);
        fill.setColorAt(0, QColor(0xFFF97316u));
        fill.setColorAt(1, QColor(0xFFEA580Cu));
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        // The opacity applies to the gradient only; it is set back to 1 before the label is drawn,
        // so the text stays fully white on hover.
        if (isHovered() && isActive()) p.setOpacity(0.92);
        p.drawRoundedRect(QRectF(rect()), pxF(14), pxF(14));
        p.setOpacity(1.0);
        // While busy the label is left out, because the spinner, a child widget, occupies the
        // middle of the same area.
        if (m_busy) return;
        p.setPen(Qt::white);
        p.setFont(ui::TextStyle::of(15.5, 800).font());
        p.drawText(rect(), Qt::AlignCenter, AppLang::t(QStringLiteral("Prenota Appuntamento")));
    }
    double focusRingRadius() const override { return 14; }

private:
    bool m_busy;
    KitSpinner* m_spinner = nullptr;
};

}  // namespace

// A nutritionist's appointment never spends a pack session, even if a coverage is held. This one
// test decides both whether a payment method is required and which way _confirmBooking books.
bool BookAppointmentContent::_usesPack() const {
    return m_packCoverage.has_value() && m_selectedProfessionalRole != QLatin1String("nutritionist");
}

int BookAppointmentContent::_packSessionsLeft() const {
    if (!m_packCoverage) return 0;
    // The number comes from the server's JSON, and converting a double outside the range of int is
    // undefined in C++, so it is clamped first. The conversion drops fractions: 2.7 gives 2. A
    // value that is not readable as a number gives 0.
    const std::optional<double> n = booking::numberOf(m_packCoverage->value(QLatin1String("sessions_left")));
    return n ? int(std::clamp(*n, -1.0e6, 1.0e6)) : 0;
}

QWidget* BookAppointmentContent::_buildSubmitButton() {
    // The test looks at the kept intent of the selected slot, not at a flag of this widget.
    // Choosing another trainer, day or time brings the normal button back, and returning to the
    // unsettled slot brings the panel back.
    if (packBookingUnknown()) return _buildPackUnknownPanel();
    auto* button = new BookingSubmitButton(m_submitting);
    QPointer<BookAppointmentContent> self(this);
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle. The coroutine therefore has to deal with its own failures, as nobody awaits it here.
    button->setOnPressed([self] {
        if (self) self->_confirmBooking();
    });
    return button;
}

// The common end of a successful booking. The window and the container are taken before
// closeWizard(), since this widget may be gone afterwards; the rest of the method uses only those
// two. The toast goes on the window because the wizard is no longer there to carry it.
void BookAppointmentContent::finishBooking(const QString& message) {
    QPointer<QWidget> host = window();
    core::ProviderContainer& c = m_container;
    closeWizard();
    if (host) showAppToast(host, message);
    c.invalidate(appointmentsProvider);
    c.invalidate(clientDataProvider);
}

QCoro::Task<void> BookAppointmentContent::_confirmBooking() {
    // One confirmation at a time, from the first tap on (the overlap check and its dialog included).
    if (m_confirming || m_submitting) co_return;
    // A pack booking of this slot not known yet: "Verifica" first, never a second booking.
    if (packBookingUnknown()) co_return;
    // Tested after the awaits: the wizard can be destroyed during any of them, and from then on
    // neither members nor this may be used.
    QPointer<BookAppointmentContent> self(this);
    // Captures this without a guard, which holds only because it is called before the first
    // co_await. Code after an await must test self first.
    auto refuse = [this](const char* text) { showAppToast(this, AppLang::t(QString::fromUtf8(text)), ToastOptions::errorIf(true)); };
    if (!m_selectedProfessionalId) {
        refuse("Seleziona un trainer");
        co_return;
    }
    if (!m_selectedDate || !m_selectedTime) {
        refuse("Seleziona data e orario");
        co_return;
    }
    // A method is required only for a known, non-zero rate without a pack. With rate 50 and no
    // method the booking stops here; with rate 0, or none known, it goes on with an empty method
    // and takes the branch for bookings without a card.
    if (m_sessionRate && *m_sessionRate != 0 && !_usesPack() && !m_paymentMethod) {
        refuse("Seleziona un metodo di pagamento");
        co_return;
    }
    if (m_durationMinutes <= 0) {
        refuse("Durata non valida");
        co_return;
    }
    // Set before the first await, so a second tap during the overlap check is turned away even
    // though the button is not drawn busy yet. Each later exit that leaves the wizard open has to
    // clear it, or the button would stop responding.
    m_confirming = true;
    QCoro::Task<std::optional<QJsonObject>> overlap = _findSlotConflict();
    const std::optional<QJsonObject> conflict = co_await std::move(overlap);
    if (!self) co_return;
    if (conflict) {
        QCoro::Task<std::optional<bool>> asking = _showSlotConflictDialog(*conflict);
        const std::optional<bool> answer = co_await std::move(asking);
        if (!self) co_return;
        // Closing the dialog without a choice gives no value and counts as "Annulla". Only
        // m_confirming needs clearing, because m_submitting is not set yet.
        if (!answer || !*answer) {
            m_confirming = false;
            co_return;
        }
    }
    // From here the button is busy: rebuild() makes a new one that reads this flag.
    m_submitting = true;
    ++m_bookingRequests;
    rebuild();

    // What the booking needs, taken now: the consent and the requests go on
    // even when the wizard closes meanwhile.
    booking::BookingRequest request;
    request.professionalId = *m_selectedProfessionalId;
    request.nutritionist = m_selectedProfessionalRole == QLatin1String("nutritionist");
    request.date = *m_selectedDate;
    request.time = *m_selectedTime;
    request.duration = m_durationMinutes;
    request.notes = m_notes->toPlainText();
    request.sessionRate = m_sessionRate;
    request.paymentMethod = m_paymentMethod;
    request.offerId = m_offerId;
    const QString role = m_selectedProfessionalRole;
    const QString name = m_selectedProfessionalName.value_or(QString());
    // Decided once, before the consent step, so a coverage that changes during the awaits cannot
    // switch the way of booking halfway through.
    const bool usesPack = _usesPack();
    // The shared pointer sits in the coroutine's frame, so the service stays alive through the
    // awaits even if the wizard is destroyed.
    const std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    const QString dateText = booking::isoDay(request.date);

    // C++ does not allow co_await inside a catch handler. Exceptions are stored here and dealt
    // with after the try block, where the second attempt with the pack can await again.
    std::exception_ptr failure;
    std::optional<QString> refusedReason;  // why the booking did not go: the card checkout's refusal, a failure
    bool refusedConflict = false;
    // True once a branch reports the booking done. The end of the method then leaves the busy
    // flags alone instead of offering the button again.
    bool closed = false;
    try {
        // Consent: asked once per professional, a failure only warns.
        std::exception_ptr consentFailure;
        // This inner try keeps consent apart from the booking: an exception from the check or the
        // grant is logged and shown as a notice, then the booking goes on. A client who declines
        // is different and ends the method.
        try {
            QCoro::Task<QJsonObject> check = service->checkConsent(request.professionalId);
            const QJsonObject reply = co_await std::move(check);
            // Only a JSON true counts as consent. A missing field, null, the number 1 or the text
            // "true" all lead to the dialog.
            if (reply.value(QLatin1String("has_consent")) != QJsonValue(true)) {
                // With no wizard left there is nothing to show the dialog on, so the booking ends
                // here unsent.
                if (!self) co_return;
                const QString who = name.isEmpty() ? AppLang::t(QStringLiteral("Professionista")) : name;
                QCoro::Task<std::optional<ConsentChoice>> prompt = showConsentDialog(this, who, role);
                const std::optional<ConsentChoice> choice = co_await std::move(prompt);
                // Confirming with no scope selected is treated like closing the dialog: nothing is
                // granted, nothing is booked, and the form becomes usable again.
                if (!choice || choice->scopes.isEmpty()) {
                    if (self) {
                        m_submitting = false;
                        m_confirming = false;
                        rebuild();
                    }
                    co_return;
                }
                // Uses only locals, so a choice already made is still recorded if the wizard
                // closed meanwhile. The text version shown to the client goes with it.
                QCoro::Task<QJsonObject> grant =
                    service->grantConsent(request.professionalId, choice->scopes, std::optional<QString>(choice->textVersion));
                co_await std::move(grant);
            }
        } catch (...) {
            consentFailure = std::current_exception();
        }
        if (consentFailure) {
            core::logLine(QStringLiteral("[Booking] Consent check failed: ") + http::errorTextForLog(consentFailure));
            if (self) showAppToast(this, kBookingConsentNotice);
        }

        // The pack is tested before the payment method, so a method selected earlier, card
        // included, has no effect once a pack covers the trainer.
        if (usesPack) {
            // _bookWithPack reads the selection from the members, so unlike the branch below it
            // cannot start once the wizard is gone.
            if (!self) co_return;
            QCoro::Task<bool> pack = _bookWithPack(dateText);
            closed = co_await std::move(pack);
        } else if (request.paymentMethod.value_or(QString()) != QLatin1String("card")) {
            // Built from the copied request alone, so this way of booking is sent even when the
            // wizard closed during the consent check.
            const QJsonObject body = booking::bookingBody(request);
            QCoro::Task<QJsonObject> sent = request.nutritionist ? service->bookNutritionAppointment(body)
                                                                 : service->bookAppointment(body);
            const QJsonObject reply = co_await std::move(sent);
            if (self) {
                closed = true;
                // Confirmed only when the backend says so; otherwise the professional still has to accept.
                const QString when = booking::bookedWhen(request.date, request.time, name);
                // A missing or different status counts as not yet accepted: only the exact text
                // "confirmed" gives "Prenotazione confermata", anything else "In attesa di
                // conferma".
                const bool confirmed = reply.value(QLatin1String("status")).toString() == QLatin1String("confirmed");
                finishBooking(confirmed ? AppLang::tArgs(QStringLiteral("Prenotazione confermata · {w}"), {{"w", when}})
                                        : AppLang::tArgs(QStringLiteral("Prenotazione inviata · {w}. In attesa di conferma."), {{"w", when}}));
            }
        } else {
            if (!self) co_return;
            // Ids and the slot only: the notes are the client's words to the professional.
            core::logLine(QStringLiteral(">>> BOOKING: role=") + role + QStringLiteral(" isNutritionist=") +
                          (request.nutritionist ? QStringLiteral("true") : QStringLiteral("false")) +
                          QStringLiteral(" professional=") + request.professionalId + QStringLiteral(" slot=") + dateText +
                          QLatin1Char(' ') + request.time);
            // Paid once: the checkout under the slot's kept key; a refusal is
            // answered here (a pack that now covers the session books with it).
            KeptCheckout checkout = appointment_card_purchase::checkout(m_container, request);
            // Shared between the callback and this coroutine: takeRefusal writes the answer while
            // the purchase runs, and it is read here after the await. Held by shared pointer, it
            // stays valid for whichever of the two lasts longer.
            auto refused = std::make_shared<std::optional<money_intents::Answer>>();
            checkout.takeRefusal = [refused](const money_intents::Answer& answer) {
                *refused = answer;
                return true;
            };
            // Taken before the await, because m_container cannot be reached through this if the
            // wizard is gone when the purchase ends.
            core::ProviderContainer* container = &m_container;
            QCoro::Task<bool> purchase =
                runKeptPurchase(this, checkout, AppLang::t(QStringLiteral("Chiudi")), AppLang::t(kBookingCardAuthorised),
                                AppLang::t(QStringLiteral("Pagamento autorizzato")), appointment_card_purchase::paidCheck(service, request));
            const bool paid = co_await std::move(purchase);
            if (paid) {
                closed = true;
                const QString when = booking::bookedWhen(request.date, request.time, name);
                if (self) {
                    finishBooking(AppLang::tArgs(QStringLiteral("Prenotazione inviata · {w}. ") + kBookingCardAuthorised, {{"w", when}}));
                } else {
                    // Paid, but the wizard is gone: no toast, yet both providers are still
                    // invalidated, as finishBooking would have done, so the new appointment can
                    // appear elsewhere.
                    container->invalidate(appointmentsProvider);
                    container->invalidate(clientDataProvider);
                }
            } else if (*refused) {
                // When the purchase is neither paid nor refused, no reason is set: no error toast
                // follows and the form is simply freed at the end.
                refusedReason = (*refused)->detail.isEmpty() ? AppLang::t(QStringLiteral("richiesta rifiutata")) : (*refused)->detail;
                // 409 is the HTTP status for a conflict. It only marks the case for another look:
                // the pack is tried below if a fresh lookup finds one, otherwise the refusal's own
                // text is shown.
                refusedConflict = (*refused)->status == 409;
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }

    // A checkout refused because a pack now covers the session: booked with the pack.
    if (refusedConflict && !request.nutritionist) {
        std::exception_ptr retryFailure;
        try {
            // Asked again rather than taken from m_packCoverage, which was empty when the card
            // branch was chosen for a trainer.
            QCoro::Task<std::optional<QJsonObject>> lookup = _fetchPackCoverage(request.professionalId);
            const std::optional<QJsonObject> coverage = co_await std::move(lookup);
            if (coverage) {
                if (!self) co_return;
                // Must be set before _bookWithPack, whose success message counts the remaining
                // sessions from it.
                m_packCoverage = coverage;
                rebuild();
                // _bookWithPack shows its own toast for a refused or unknown outcome; keeping the
                // checkout's reason would put a second error on top of it.
                refusedReason.reset();
                QCoro::Task<bool> pack = _bookWithPack(dateText);
                closed = co_await std::move(pack);
                if (!self) co_return;
            }
        } catch (...) {
            retryFailure = std::current_exception();
        }
        // An exception from the second attempt replaces the 409 text, so the client reads about
        // the latest attempt.
        if (retryFailure) failure = retryFailure;
    }
    if (failure) refusedReason = booking::bookingErrorReason(failure);
    if (refusedReason && self) {
        showAppToast(this, AppLang::tArgs(QStringLiteral("Impossibile prenotare: {e}"), {{"e", *refusedReason}}), ToastOptions::errorIf(true));
    }
    // The paths that close the wizard leave the button busy.
    if (self && !closed) {
        // Reached after a refusal, a failure, an abandoned purchase or an unknown pack booking. In
        // the last case rebuild() puts the "Verifica" panel where the button was.
        m_submitting = false;
        m_confirming = false;
        rebuild();
    }
}

QString BookAppointmentContent::packBookingIntent(const QString& professionalId, const QDate& date, const QString& time) {
    // One intent per trainer, day and time; duration and notes are not part of it. Trainer 7 at
    // 09:30 gives "pack-booking/7/", the day, then "T09:30". Sending, the panel and "Verifica"
    // must all build the name here, or they would look at different intents.
    return QStringLiteral("pack-booking/") + professionalId + QLatin1Char('/') + booking::isoDay(date) + QLatin1Char('T') + time;
}

bool BookAppointmentContent::packBookingUnknown() const {
    // Without a complete slot there is no intent to look up, so an incomplete form always gets the
    // normal button.
    if (!m_selectedProfessionalId || !m_selectedDate || !m_selectedTime) return false;
    const std::shared_ptr<MoneyIntentStore> store = m_container.read(moneyIntentsProvider);
    const QString intent = packBookingIntent(*m_selectedProfessionalId, *m_selectedDate, *m_selectedTime);
    return store && store->contains(intent) && MoneyIntentStore::unsettled(store->state(intent));
}

QString BookAppointmentContent::packBookedMessage(bool confirmed, const QString& date, const QString& time) {
    // The count is worked out from the coverage read before the booking, not from the reply: 5
    // sessions left are announced as 4, and 0 or an unknown number stays 0 rather than going
    // negative.
    const int before = _packSessionsLeft();
    const int left = before >= 1 ? before - 1 : 0;
    const QString who = m_selectedProfessionalName.value_or(QString());
    const QString when = booking::bookedWhen(QDate::fromString(date, Qt::ISODate), time, who);
    return AppLang::tArgs(confirmed ? QStringLiteral("Prenotazione confermata · {w} · {n} sessioni rimaste nel pacchetto")
                                    : QStringLiteral("Prenotato · {w} · {n} sessioni rimaste nel pacchetto"),
                          {{"w", when}, {"n", left}});
}

// The booking spends a session of the pack: one kept key for the slot, the
// wizard held open while it is on its way, nothing said booked before the
// backend answered, and a lost answer is not known ("Verifica").
QCoro::Task<bool> BookAppointmentContent::_bookWithPack(QString date) {
    // Returns true only when the backend confirmed the booking, which the caller takes as wizard
    // closed. False means the form stays and a toast has already told the client why.
    QPointer<BookAppointmentContent> self(this);
    booking::BookingRequest request;
    request.professionalId = m_selectedProfessionalId.value_or(QString());
    request.date = QDate::fromString(date, Qt::ISODate);
    request.time = m_selectedTime.value_or(QString());
    request.duration = m_durationMinutes;
    request.notes = m_notes->toPlainText();
    const QJsonObject body = booking::packBookingBody(request);
    core::ProviderContainer* c = &m_container;
    // money_intents::send gets the raw pointer, so this shared pointer has to stay in the frame
    // until the sending ends.
    const std::shared_ptr<MoneyIntentStore> store = c->read(moneyIntentsProvider);
    const QString intent = packBookingIntent(request.professionalId, request.date, request.time);
    // While it is on its way a close is refused and nothing is asked: the
    // filled form's question could let the booking go with its answer unread.
    form_guard::setFilled(this, false);
    core::holdClose(this, true);
    QCoro::Task<money_intents::Answer> sending = money_intents::send(c->read(apiClientProvider), store.get(), QStringLiteral("POST"),
                                                                     QStringLiteral("/api/client/appointments"), intent, body);
    const money_intents::Answer answer = co_await std::move(sending);
    if (!answer.confirmed()) core::logLine(QStringLiteral("[Booking] pack booking not confirmed: ") + answer.detail);
    if (!self) {
        // Without the wizard there is no toast and no hold to release; a confirmed booking still
        // refreshes the lists.
        if (answer.confirmed()) {
            c->invalidate(appointmentsProvider);
            c->invalidate(clientDataProvider);
        }
        co_return answer.confirmed();
    }
    // Released before finishBooking below, which closes the wizard and would otherwise meet the
    // hold.
    core::holdClose(this, false);
    // Not booked (or not known): the form is kept, and a close asks again.
    if (!answer.confirmed()) guardWhatIsFilled();
    if (answer.confirmed()) {
        // Two different confirmations: answer.confirmed() says the backend carried out the
        // request, while this status says whether the appointment itself is already confirmed.
        const bool confirmed = answer.reply.value(QLatin1String("status")).toString() == QLatin1String("confirmed");
        finishBooking(packBookedMessage(confirmed, date, request.time));
        co_return true;
    }
    // A refusal means nothing was booked and its reason can be shown. An unknown outcome must not
    // be worded as a failure, since the session may already be spent.
    if (answer.unknown()) {
        showAppToast(this,
                     AppLang::t(QString::fromUtf8("Esito non confermato: la prenotazione potrebbe essere già registrata. Premi «Verifica» "
                                                  "per saperlo (la sessione non verrà scalata due volte).")),
                     ToastOptions::errorIf(true));
    } else {
        showAppToast(this, AppLang::tArgs(QStringLiteral("Impossibile prenotare: {e}"), {{"e", answer.detail}}), ToastOptions::errorIf(true));
    }
    co_return false;
}

// In place of the submit button while the pack booking's outcome is not known.
QWidget* BookAppointmentContent::_buildPackUnknownPanel() {
    QColor tint = ClientColors::warning();
    tint.setAlphaF(0.12);
    QColor edge = ClientColors::warning();
    edge.setAlphaF(0.45);
    auto* box = new TintedBox({.fill = tint, .border = edge, .borderWidth = 1, .radius = 14});
    box->setObjectName(QStringLiteral("bookingPackUnconfirmed"));
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(px(14), px(12), px(14), px(12));
    v->setSpacing(px(6));
    v->addWidget(booking_ui::label(AppLang::t(money_intents::unknownTitle()), ui::TextStyle::of(14, 800, ClientColors::textPrimary()),
                                   QStringLiteral("bookingPackUnconfirmedTitle")));
    v->addWidget(booking_ui::wrapped(AppLang::t(QString::fromUtf8("La prenotazione potrebbe essere già registrata, con la sessione scalata dal "
                                                                  "pacchetto: «Verifica» controlla i tuoi appuntamenti.")),
                                     ui::TextStyle::of(12.5, 500, ClientColors::textSecondary()), QStringLiteral("bookingPackUnconfirmedText")));
    QPointer<BookAppointmentContent> self(this);
    auto* verify = new AppActionButton(AppLang::t(m_verifyingPack ? QString::fromUtf8("Verifica in corso…") : money_intents::verifyLabel()),
                                       [self] {
                                           if (self) self->_verifyPackBooking();
                                       },
                                       AppActionVariant::primary);
    verify->setObjectName(QStringLiteral("bookingPackVerify"));
    // Disabled while the appointments are being read; _verifyPackBooking makes a new panel when it
    // starts and when it ends without success, so the label and this state change together.
    verify->setEnabledOverride(!m_verifyingPack);
    v->addWidget(verify, 0, Qt::AlignLeft);
    return box;
}

// "Verifica": the client's appointments as the backend has them now. The
// slot booked with that trainer: done, as the answer would have said; not
// there: nothing was spent, and the button sends it again with the same key.
QCoro::Task<void> BookAppointmentContent::_verifyPackBooking() {
    if (m_verifyingPack || !packBookingUnknown()) co_return;
    QPointer<BookAppointmentContent> self(this);
    core::ProviderContainer* c = &m_container;
    const std::shared_ptr<MoneyIntentStore> store = c->read(moneyIntentsProvider);
    // The selection is copied before the await, so the comparison and the intent refer to the slot
    // that was asked about even if the form changes meanwhile.
    const QString professional = *m_selectedProfessionalId;
    const QString date = booking::isoDay(*m_selectedDate);
    const QString time = *m_selectedTime;
    const QString intent = packBookingIntent(professional, *m_selectedDate, time);
    m_verifyingPack = true;
    rebuild();
    std::optional<QJsonObject> booked;
    // Kept apart from booked: a list that was read without a match proves the booking absent,
    // while a failed read proves nothing and must leave the intent as it is.
    bool read = false;
    try {
        const std::shared_ptr<ClientService> service = c->read(clientServiceProvider);
        QCoro::Task<QJsonArray> reading = service->getAppointments();
        const QJsonArray list = co_await std::move(reading);
        read = true;
        for (const QJsonValue& v : list) {
            const QJsonObject o = v.toObject();
            const QString status = o.value(QLatin1String("status")).toString();
            // The start may come as start_time or, when that is not text, as time.
            const QString start = o.value(QLatin1String("start_time")).isString() ? o.value(QLatin1String("start_time")).toString()
                                                                                  : o.value(QLatin1String("time")).toString();
            // Only the first five characters of the times are compared, so "09:30:00" matches
            // "09:30". Cancelled and declined entries are skipped: an older booking of the same
            // slot that was called off must not pass for this one.
            if (json::textOf(o.value(QLatin1String("trainer_id"))) == professional && o.value(QLatin1String("date")).toString() == date &&
                start.left(5) == time.left(5) && status != QLatin1String("cancelled") && status != QLatin1String("canceled") &&
                status != QLatin1String("declined"))
                booked = o;
        }
    } catch (...) {
        core::logLine(QStringLiteral("[Booking] pack booking verification not read: ") + http::errorTextForLog(std::current_exception()));
    }
    if (!self) co_return;
    m_verifyingPack = false;
    // Sent again meanwhile: only that sending settles it.
    if (!read || !store->unknown(intent)) {
        rebuild();
        showAppToast(this, AppLang::t(QStringLiteral("Verifica non riuscita: l'esito della prenotazione è ancora non confermato. Riprova tra poco.")),
                     ToastOptions::errorIf(true));
        co_return;
    }
    if (booked) {
        // Settled before the wizard closes; an intent left unknown would show the panel again the
        // next time this slot is chosen.
        store->resolve(intent);
        const bool confirmed = booked->value(QLatin1String("status")).toString() == QLatin1String("confirmed");
        finishBooking(packBookedMessage(confirmed, date, time));
        co_return;
    }
    // Has to come before rebuild(): once the intent is no longer unsettled, _buildSubmitButton
    // returns the normal button instead of this panel.
    store->markNotApplied(intent);
    m_submitting = false;
    m_confirming = false;
    rebuild();
    showAppToast(this, AppLang::t(QString::fromUtf8("Verificato: la prenotazione non risulta registrata e nessuna sessione è stata scalata. "
                                                    "Premi «Prenota Appuntamento» per prenotare.")));
}

QCoro::Task<std::optional<QJsonObject>> BookAppointmentContent::_findSlotConflict() {
    // A time that cannot be read as hours and minutes cannot be compared, so it counts as no
    // conflict.
    if (!m_selectedDate || !m_selectedTime || !booking::hmToMinutes(*m_selectedTime)) co_return std::nullopt;
    const QString date = booking::isoDay(*m_selectedDate);
    const QString time = *m_selectedTime;
    const int duration = m_durationMinutes;
    const std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    // Both kinds of appointment are gathered, since a nutrition visit can overlap a training
    // session. Each entry gets a "_kind" mark, as the two lists are no longer distinguishable once
    // merged.
    QList<QJsonObject> candidates;
    try {
        QCoro::Task<QJsonArray> request = service->getAppointments();
        const QJsonArray list = co_await std::move(request);
        for (const QJsonValue& v : list) {
            if (!v.isObject()) continue;
            QJsonObject copy = v.toObject();
            copy.insert(QStringLiteral("_kind"), QStringLiteral("trainer"));
            candidates << copy;
        }
    } catch (...) {
        // This list adds nothing.
    }
    // A separate try, so a failure of the first list does not skip this one. The check only warns:
    // if both reads fail, the candidates stay empty and the booking proceeds without a question.
    try {
        QCoro::Task<QJsonArray> request = service->getNutritionAppointments();
        const QJsonArray list = co_await std::move(request);
        for (const QJsonValue& v : list) {
            if (!v.isObject()) continue;
            QJsonObject copy = v.toObject();
            copy.insert(QStringLiteral("_kind"), QStringLiteral("nutrition"));
            candidates << copy;
        }
    } catch (...) {
        // This list adds nothing.
    }
    // The candidates are passed on unfiltered by day or status; this method only collects them.
    co_return booking::findSlotConflict(candidates, date, time, duration);
}

QCoro::Task<std::optional<bool>> BookAppointmentContent::_showSlotConflictDialog(QJsonObject conflict) {
    QLabel* text = booking_ui::wrapped(booking::conflictMessage(conflict, m_selectedTime.value_or(QString()), m_durationMinutes),
                                       ui::TextStyle::of(14, 400, ClientColors::textSecondary()),
                                       QStringLiteral("bookingConflictText"));
    AppDialogOptions<bool> options;
    // The route is copied into both button handlers, because they run long after this builder has
    // returned and its reference parameter has ended.
    options.actionsBuilder = [](const DialogRoute<bool>& route) {
        auto* no = new AppActionButton(AppLang::t(QStringLiteral("Annulla")), [route] { route.pop(false); },
                                       AppActionVariant::neutral);
        no->setObjectName(QStringLiteral("bookingConflictCancel"));
        auto* yes = new AppActionButton(AppLang::t(QStringLiteral("Prenota comunque")), [route] { route.pop(true); },
                                        AppActionVariant::primary);
        yes->setObjectName(QStringLiteral("bookingConflictGo"));
        return QList<QWidget*>{no, yes};
    };
    const QString title = AppLang::t(QStringLiteral("Sovrapposizione orari"));
    QCoro::Task<std::optional<bool>> dialog = showAppDialog<bool>(this, title, text, options);
    const std::optional<bool> answer = co_await std::move(dialog);
    co_return answer;
}

QCoro::Task<void> BookAppointmentContent::_checkPackCoverage(QString professionalId) {
    QPointer<BookAppointmentContent> self(this);
    m_checkingPackCoverage = true;
    // Cleared before the lookup, so the previous trainer's pack cannot count for the new one while
    // the answer is on its way.
    m_packCoverage.reset();
    rebuild();
    std::optional<QJsonObject> coverage;
    try {
        QCoro::Task<std::optional<QJsonObject>> lookup = _fetchPackCoverage(professionalId);
        coverage = co_await std::move(lookup);
    } catch (...) {
        coverage.reset();  // the payment section shows
    }
    // An answer for a professional chosen before this one changes nothing.
    if (!self || m_selectedProfessionalId != professionalId) co_return;
    // Choosing A and then B starts two lookups. A's late answer stops at the test above without
    // touching the checking flag, which by then belongs to B's lookup.
    m_packCoverage = coverage;
    m_checkingPackCoverage = false;
    rebuild();
}

// Exceptions are left to the callers, who treat them differently: _checkPackCoverage takes them as
// no pack, while _confirmBooking reports them as the reason the booking failed.
QCoro::Task<std::optional<QJsonObject>> BookAppointmentContent::_fetchPackCoverage(QString professionalId) {
    const std::shared_ptr<PtPackService> packs = m_container.read(ptPackServiceProvider);
    QCoro::Task<QJsonObject> request = packs->coverageFor(professionalId);
    const QJsonObject reply = co_await std::move(request);
    const QJsonValue pack = reply.value(QLatin1String("pack"));
    // Both parts are needed: "covered" must be a JSON true and "pack" an object. A reply that says
    // covered without a pack counts as not covered, since there would be no session count to show.
    if (reply.value(QLatin1String("covered")) != QJsonValue(true) || !pack.isObject()) co_return std::nullopt;
    co_return QJsonObject(pack.toObject());
}
