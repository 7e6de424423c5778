// The wizard's state, its start-up, the loading of professionals, offer,
// rates and free slots, choosing a type and a professional, going back, and
// how the body is composed.

#include "widgets/booking/book_appointment_sheet.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/log.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "l10n/app_lang.h"
#include "models/booking_rules.h"
#include "models/client_profile.h"
#include "providers/client_data_providers.h"
#include "providers/client_service_provider.h"
#include "services/client_service.h"
#include "widgets/app_button.h"
#include "widgets/app_routes.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/booking/booking_parts.h"
#include "widgets/focus_ring.h"
#include "widgets/form_guard.h"
#include "widgets/layout.h"
#include "widgets/card_payments/service_fee_summary.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Every list from the backend is copied into new maps before it is kept.
QList<QJsonObject> copiedBookingMaps(const QJsonArray& list) {
    QList<QJsonObject> out;
    // Entries that are not objects are skipped and the rest keep the order of the reply: [{a},
    // null, {b}] gives two maps, a then b. A caller may therefore get fewer maps than the list had
    // entries.
    for (const QJsonValue& v : list)
        if (v.isObject()) out << QJsonObject(v.toObject());
    return out;
}

// Without a type the wizard is on its first step and gets the general title. Any key other than
// booking::kTraining gets the nutrition title.
QString bookingTitleFor(const std::optional<QString>& type) {
    if (!type) return AppLang::t(QStringLiteral("Prenota Appuntamento"));
    if (*type == booking::kTraining) return QStringLiteral("Personal Training");
    return AppLang::t(QStringLiteral("Consulenza Nutrizionale"));
}

}  // namespace

// Builds the frame that stays for the widget's whole life: header, banner slot, scrolling body,
// footer slot and notes field. rebuild() then only refills the slots. The title, slots, scroll
// area and notes must exist before the first rebuild(), which uses them all, and the loaders come
// last because a QCoro task runs at once up to its first suspension and may redraw during that
// stretch.
BookAppointmentContent::BookAppointmentContent(core::ProviderContainer& container, std::optional<QString> offerId,
                                               QWidget* parent)
    : QWidget(parent), m_container(container), m_offerId(std::move(offerId)) {
    setObjectName(QStringLiteral("bookAppointmentSheet"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(px(20), px(12), px(20), 0);
    root->setSpacing(0);

    AppIconButtonLook ghost;
    ghost.ghost = true;
    auto* back = new AppActionIconButton(AppIcons::arrowBack, [this] { goBack(); }, ghost);
    back->setObjectName(QStringLiteral("bookingBack"));
    back->setButtonSize(36);
    back->setIconSize(20);
    back->setTip(AppLang::t(QStringLiteral("Indietro")));
    m_backButton = back;
    m_title = booking_ui::label(QString(), ui::TextStyle::of(18, 800, ClientColors::textPrimary()), QStringLiteral("bookingTitle"));
    auto* header = ui::hbox({back, ui::gap(8), m_title, ui::stretch()});
    root->addLayout(header);
    root->addSpacing(px(12));
    m_bannerSlot = new QVBoxLayout();
    m_bannerSlot->setContentsMargins(0, 0, 0, 0);
    m_bannerSlot->setSpacing(0);
    root->addLayout(m_bannerSlot);
    m_bodySlot = new QVBoxLayout();
    m_bodySlot->setContentsMargins(0, 0, 0, 0);
    m_bodySlot->setSpacing(0);
    root->addLayout(m_bodySlot, 1);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("bookingScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_bodySlot->addWidget(m_scroll, 1);
    m_footerSlot = new QVBoxLayout();
    // Under the cards of the body (the body keeps 4 px and its scroll bar at its right).
    m_footerSlot->setContentsMargins(0, 0, px(12), 0);
    m_footerSlot->setSpacing(0);
    root->addLayout(m_footerSlot);

    // Owned by the wizard rather than by a form body, so the typed text outlives each redraw.
    m_notes = new QPlainTextEdit(this);
    m_notes->setObjectName(QStringLiteral("bookingNotes"));
    m_notes->hide();
    // Typing does not redraw the body, so the close question is brought up to date here on every
    // edit.
    connect(m_notes, &QPlainTextEdit::textChanged, this, [this] { guardWhatIsFilled(); });

    // The loading flag starts true, so with an offer the first rebuild() shows the spinner rather
    // than the no-results view.
    if (m_offerId) m_selectedType = booking::kTraining;  // the offer starts on the booking form
    rebuild();
    // The type step reads the client's profile (courses, gym name): it redraws when that arrives.
    m_container.listen(clientDataProvider, this, [this](const core::AsyncValue<ClientProfile>&) {
        // Once a type is chosen the profile no longer triggers a redraw, which spares the form a
        // needless rebuild.
        if (!m_selectedType) rebuild();
    });

    // The returned tasks are dropped here, which does not cancel them: the loaders run on by
    // themselves and report through the members and rebuild().
    _loadPaymentMode();
    if (!m_offerId) _loadTypeSelectorData();
    else _loadOfferThenTrainers();
}

BookAppointmentContent::~BookAppointmentContent() = default;

// The base class handles the scale change first, then the body is rebuilt, because its builders
// compute their px() sizes only when they run.
bool BookAppointmentContent::event(QEvent* e) {
    if (e->type() == UiScaleChangeEvent::eventType()) {
        const bool handled = QWidget::event(e);
        rebuild();
        return handled;
    }
    return QWidget::event(e);
}

// --- loading ----------------------------------------------------------------------

QCoro::Task<void> BookAppointmentContent::_loadTypeSelectorData() {
    // The widget can be destroyed while a request is pending, and the coroutine still resumes
    // afterwards. No member may be touched after a co_await until this pointer has been checked.
    QPointer<BookAppointmentContent> self(this);
    // The type step shows whether professionals load or not: only a step past it is built again.
    const bool wasLoading = m_loadingProfessionals;
    m_loadingProfessionals = false;
    if (wasLoading && m_selectedType) rebuild();
    // The local shared pointer keeps the service alive across the suspensions below.
    const std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    try {
        QCoro::Task<QJsonArray> request = service->getGymTrainers();
        const QJsonArray list = co_await std::move(request);
        if (!self) co_return;
        m_gymProfessionals = copiedBookingMaps(list);
        rebuild();
    } catch (...) {
        // The cards show without avatars, prices and count.
    }
    // Reached after success and after failure alike, so the appointments are still asked for when
    // the professionals could not be loaded. The check is repeated because the catch above does
    // not make it.
    if (!self) co_return;
    try {
        QCoro::Task<QJsonArray> request = service->getAppointments();
        const QJsonArray list = co_await std::move(request);
        if (!self) co_return;
        const QList<QJsonObject> upcoming = copiedBookingMaps(list);
        // Only the first entry is used, in the order the service returned. An empty reply changes
        // nothing and causes no redraw.
        if (!upcoming.isEmpty()) {
            m_nextAppointment = upcoming.first();
            rebuild();
        }
    } catch (...) {
        // No next-appointment card.
    }
}

// Settles the offer's professional ids and the type first, then loads the professionals, since
// _loadTrainers() reads both as its filters. The constructor calls it only when m_offerId is set,
// which the dereference below relies on.
QCoro::Task<void> BookAppointmentContent::_loadOfferThenTrainers() {
    QPointer<BookAppointmentContent> self(this);
    const std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    try {
        QCoro::Task<std::optional<QJsonObject>> request = service->getClientOffer(*m_offerId);
        const std::optional<QJsonObject> offer = co_await std::move(request);
        if (!self) co_return;
        // A missing offer is not the end: after the toast the flow continues to _loadTrainers()
        // with no id filter and training still selected.
        if (!offer) {
            showAppToast(this, AppLang::t(QStringLiteral("Offerta non disponibile")));
        } else {
            const QJsonValue trainers = offer->value(QLatin1String("trainers"));
            bool hasTrainer = false;
            bool hasNutritionist = false;
            QSet<QString> ids;
            // A "trainers" value that is not an array counts as an empty list, which leaves the id
            // set empty and so filters nobody out.
            for (const QJsonValue& v : trainers.isArray() ? trainers.toArray() : QJsonArray()) {
                if (!v.isObject()) continue;
                const QJsonObject entry = v.toObject();
                const QString role = booking::professionalRole(entry);
                hasTrainer = hasTrainer || role == QLatin1String("trainer");
                hasNutritionist = hasNutritionist || role == QLatin1String("nutritionist");
                const QJsonValue id = entry.value(QLatin1String("trainer_id"));
                // Ids are kept as text made by booking::textOf, the same conversion
                // _loadTrainers() applies to the other side of the comparison.
                if (!id.isUndefined() && !id.isNull()) ids.insert(booking::textOf(id));
            }
            m_offer = *offer;
            m_offerProfessionalIds = ids;
            // Training was preselected by the constructor and gives way only when the offer has
            // nutritionists and no trainer. With one of each, the wizard stays on training.
            if (hasNutritionist && !hasTrainer) m_selectedType = booking::kNutrition;
            rebuild();
        }
    } catch (...) {
        // Any other failure leads to the unfiltered training form.
    }
    if (!self) co_return;
    QCoro::Task<void> load = _loadTrainers();
    co_await std::move(load);
}

// Fills m_professionals for the current type, narrowed by the offer if there is one. Before it
// first suspends it raises the loading flag and redraws, so a list kept from an earlier type is
// replaced by the spinner.
QCoro::Task<void> BookAppointmentContent::_loadTrainers() {
    QPointer<BookAppointmentContent> self(this);
    m_loadingProfessionals = true;
    rebuild();
    const std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    const QString type = m_selectedType.value_or(QString());
    QList<QJsonObject> kept;
    try {
        QCoro::Task<QJsonArray> request = service->getGymTrainers();
        const QJsonArray list = co_await std::move(request);
        if (!self) co_return;
        for (const QJsonObject& p : copiedBookingMaps(list)) {
            // An empty set means no restriction. With ids {"7", "9"}, professional 8 is dropped
            // here, while 7 passes on to the type check below.
            if (!m_offerProfessionalIds.isEmpty() && !m_offerProfessionalIds.contains(booking::textOf(p.value(QLatin1String("id")))))
                continue;
            if (!booking::belongsToType(p, type)) continue;
            kept << p;
        }
    } catch (...) {
        if (self) {
            // The flag has to drop on failure too, or rebuild() would keep showing the spinner.
            m_loadingProfessionals = false;
            rebuild();
        }
        co_return;
    }
    m_professionals = kept;
    m_loadingProfessionals = false;
    rebuild();
    // A sole match is chosen for the client only when an offer named its professionals and nothing
    // is chosen yet. Without an offer, even a single professional waits for a tap.
    if (!m_offerProfessionalIds.isEmpty() && kept.size() == 1 && !m_selectedProfessionalId) {
        QCoro::Task<void> choose = _selectTrainer(kept.first());
        co_await std::move(choose);
    }
}

// Makes one professional current: clears what belonged to the previous one, redraws, starts the
// pack and plan lookups, waits for the rate and then reloads the slots if a day is set. The object
// is taken by value because a reference could dangle once the coroutine suspends.
QCoro::Task<void> BookAppointmentContent::_selectTrainer(QJsonObject professional) {
    QPointer<BookAppointmentContent> self(this);
    const QString id = booking::textOf(professional.value(QLatin1String("id")));
    const QString name = booking::professionalName(professional);
    const QJsonValue pictureValue = professional.value(QLatin1String("profile_picture"));
    const QString role = booking::professionalRole(professional);
    // Tapping A and then B gives A number 1 and B number 2. When A's rate arrives, 1 no longer
    // equals 2, so it can neither overwrite B's rate nor start a slot load.
    const quint64 generation = ++m_selectionGeneration;

    m_selectedProfessionalId = id;
    m_selectedProfessionalName = name;
    m_selectedProfessionalPicture =
        pictureValue.isString() ? std::optional<QString>(pictureValue.toString()) : std::nullopt;
    m_selectedProfessionalRole = role;
    m_professionalListOpen = false;
    // Rate, pack and plans depend on the professional. Left in place, they would let buildForm()
    // show the previous one's payment block until the new answers came.
    m_sessionRate.reset();
    m_packCoverage.reset();
    m_trainerPlans.reset();
    // Cash is preselected in manual mode. In any other mode the method goes back to unset, so a
    // choice made for the previous professional does not carry over.
    if (m_paymentMode == QLatin1String("manual")) m_paymentMethod = QStringLiteral("cash");
    else m_paymentMethod.reset();
    // Time and slots belong to the previous professional and go, while the chosen day stays and is
    // used for the slot load at the end.
    m_selectedTime.reset();
    m_slots.clear();
    rebuild();

    if (role != QLatin1String("nutritionist")) {
        // Neither call is awaited, so both lookups can be pending alongside the rate request
        // below. Nutritionists skip them.
        _checkPackCoverage(id);
        _loadTrainerPlans(id);
    }
    const std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    try {
        QCoro::Task<QJsonObject> request = role == QLatin1String("nutritionist") ? service->getNutritionistSessionRate(id)
                                                                                  : service->getTrainerSessionRate(id);
        const QJsonObject reply = co_await std::move(request);
        // A rate for a professional chosen before this one is dropped.
        if (self && generation == m_selectionGeneration) {
            m_sessionRate = booking::numberOf(reply.value(QLatin1String("session_rate")));
            rebuild();
        }
    } catch (...) {
        // The rate stays missing: neither the payment section nor the free badge shows.
    }
    // Needed after the catch as well. A failed rate still lets the slots load, but a newer
    // selection loads its own, so this one stops.
    if (!self || generation != m_selectionGeneration) co_return;
    if (m_selectedDate) {
        QCoro::Task<void> load = _loadAvailableSlots();
        co_await std::move(load);
    }
}

QCoro::Task<void> BookAppointmentContent::_loadAvailableSlots() {
    // Slots exist for a professional on a day. With either missing there is nothing to ask for,
    // and state and counters stay as they are.
    if (!m_selectedProfessionalId || !m_selectedDate) co_return;
    QPointer<BookAppointmentContent> self(this);
    // Counted apart from the selection, so that a second load for the same professional also
    // replaces the first.
    const quint64 generation = ++m_slotGeneration;
    m_loadingSlots = true;
    // A time picked from the old list may not be in the new one, so it must be picked again.
    m_selectedTime.reset();
    rebuild();
    // Id, day and role are copied before the wait, so the request keeps its own values if the
    // selection changes meanwhile.
    const QString id = *m_selectedProfessionalId;
    const QString day = booking::isoDay(*m_selectedDate);
    const bool nutritionist = m_selectedProfessionalRole == QLatin1String("nutritionist");
    const std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    try {
        QCoro::Task<QJsonArray> request = nutritionist ? service->getNutritionistAvailableSlots(id, day)
                                                       : service->getTrainerAvailableSlots(id, day);
        const QJsonArray list = co_await std::move(request);
        // A superseded reply leaves m_loadingSlots alone: the flag now belongs to the newer load,
        // or chooseType() has already cleared it.
        if (!self || generation != m_slotGeneration) co_return;
        m_slots = copiedBookingMaps(list);
        m_loadingSlots = false;
        rebuild();
    } catch (...) {
        // The slots of the previous load stay on screen.
        if (self && generation == m_slotGeneration) {
            m_loadingSlots = false;
            rebuild();
        }
    }
}

// --- choices ------------------------------------------------------------------------

void BookAppointmentContent::chooseType(const QString& key) {
    // Starts the form afresh for the new type: professional, rate, day, time and slots are
    // cleared, while the duration and the typed notes are kept.
    m_selectedType = key;
    m_selectedProfessionalId.reset();
    m_selectedProfessionalName.reset();
    m_selectedProfessionalPicture.reset();
    m_sessionRate.reset();
    m_selectedDate.reset();
    m_selectedTime.reset();
    m_slots.clear();
    // Moving both counters on makes rate and slot replies still on their way count as outdated.
    ++m_selectionGeneration;
    ++m_slotGeneration;
    // A slot load outdated by the line above returns without touching this flag, so it has to be
    // cleared here or the time selector would stay in its loading state.
    m_loadingSlots = false;
    rebuild();
    _loadTrainers();
}

// There is only one step back: from the form, spinner or no-results view to the type step, and
// from there out of the wizard. The day and time are not cleared here, but without a type
// guardWhatIsFilled() ignores them, and chooseType() resets them.
void BookAppointmentContent::goBack() {
    if (!m_selectedType) {
        closeWizard();
        return;
    }
    m_selectedType.reset();
    m_selectedProfessionalId.reset();
    m_selectedProfessionalName.reset();
    m_selectedProfessionalPicture.reset();
    m_sessionRate.reset();
    m_trainerPlans.reset();
    // Outdates a pending rate reply, which would otherwise set the rate again after the selection
    // was cleared.
    ++m_selectionGeneration;
    rebuild();
}

void BookAppointmentContent::closeWizard() {
    // Its own way out (after a booking, or from the first step): nothing to ask.
    form_guard::setFilled(this, false);
    popRoute(this);
}

void BookAppointmentContent::guardWhatIsFilled() {
    // A type alone does not count as filled, nor do notes made only of spaces. A type plus a
    // chosen day does, even with no professional.
    const bool filled = m_selectedType &&
                        (m_selectedProfessionalId || m_selectedDate || m_selectedTime ||
                         (m_notes && !m_notes->toPlainText().trimmed().isEmpty()));
    form_guard::Question question;
    question.title = QStringLiteral("Lasciare la prenotazione?");
    question.text = QStringLiteral("Il professionista, il giorno e l'orario scelti andranno persi.");
    question.discard = QStringLiteral("Lascia");
    form_guard::setFilled(this, filled, question);
}

// --- composition ------------------------------------------------------------------

void BookAppointmentContent::rebuild() {
    // Until the constructor has made the title there are no slots to fill.
    if (!m_title) return;
    // The keyboard focus comes back to the control of the same name.
    QWidget* focused = focusWidget();
    const bool keyboardFocus = focused && isAncestorOf(focused) && focus_ring::visible(focused);
    // Controls are destroyed and made again on each redraw, so the object name is the only link
    // between old and new. A control without a name loses the focus here.
    const QString focusedName = focused && isAncestorOf(focused) ? focused->objectName() : QString();

    m_title->setText(bookingTitleFor(m_selectedType));
    ui::clear(m_bannerSlot);
    if (m_offer) {
        m_bannerSlot->addWidget(_buildOfferBanner());
        m_bannerSlot->addSpacing(px(12));
    }

    // The kept views leave the old body before it goes.
    m_notes->setParent(this);
    // The notes field stays hidden unless this build's form takes it in again. Without the
    // reparenting it would be deleted together with the old body.
    m_notes->hide();
    if (m_fee) {
        m_fee->setParent(this);
        m_fee->hide();
    }
    // Cleared for each build. If it is still false once the new body stands, the kept fee summary
    // is deleted further down.
    m_feeUsed = false;

    QString mode;
    // The order matters: the type step wins over a running load, and a running load wins over
    // professionals already held, so an old list is never shown as the form while a new one is on
    // its way.
    if (!m_selectedType) mode = QStringLiteral("types");
    else if (m_loadingProfessionals) mode = QStringLiteral("loading");
    else if (!m_professionals.isEmpty()) mode = QStringLiteral("form");
    else mode = QStringLiteral("empty");
    // Read before the old body is taken out. A redraw within the same view keeps its position,
    // while a change such as "loading" to "form" starts at the top.
    const int scrolled = mode == m_shownMode ? m_scroll->verticalScrollBar()->value() : 0;
    m_shownMode = mode;
    ++m_bodyBuilds;

    QWidget* inner = nullptr;
    if (mode == QLatin1String("types")) {
        inner = _buildTypeSelector();
    } else if (mode == QLatin1String("form")) {
        inner = buildForm();
    } else {
        inner = new QWidget();
        auto* column = new QVBoxLayout(inner);
        column->setContentsMargins(0, 0, 0, 0);
        if (mode == QLatin1String("loading")) {
            auto* spinner = new KitSpinner(28, AppColors::primary(), 2.5);
            spinner->setObjectName(QStringLiteral("bookingLoading"));
            // Stretches of 1 above and 2 below put the spinner about a third of the way down: 300
            // spare pixels split into 100 and 200.
            column->addStretch(1);
            column->addWidget(spinner, 0, Qt::AlignCenter);
            column->addStretch(2);
        } else {
            column->addWidget(_buildNoResults(), 1);
        }
    }
    inner->setAutoFillBackground(false);
    // The form's button under the body, whole in view whatever is scrolled.
    ui::clear(m_footerSlot);
    if (mode == QLatin1String("form")) {
        m_footerSlot->addSpacing(px(12));
        m_footerSlot->addWidget(_buildSubmitButton());
        m_footerSlot->addSpacing(px(20));
    }
    // Taking the old body out first stops setWidget() from deleting it on the spot. The redraw may
    // have been started by a control inside it, so it is deleted later, from the event loop.
    QWidget* old = m_scroll->takeWidget();
    m_scroll->setWidget(inner);
    ui::clearScrollArea(m_scroll);  // the card shows through
    if (old) old->deleteLater();
    if (m_fee && !m_feeUsed) {
        m_fee->deleteLater();  // not part of this body
        m_fee = nullptr;
    }
    if (scrolled > 0) {
        QScrollBar* bar = m_scroll->verticalScrollBar();
        // The new body may not be laid out yet, and a scroll bar clamps to its current range: 240
        // becomes 0 while the maximum is 0. The value is therefore set again from the event loop,
        // after layout has had a chance to run.
        bar->setValue(scrolled);
        QPointer<QScrollArea> scroll = m_scroll;
        QTimer::singleShot(0, m_scroll, [scroll, scrolled] {
            if (scroll) scroll->verticalScrollBar()->setValue(scrolled);
        });
    }
    if (!focusedName.isEmpty()) {
        // The old body no longer has this widget as an ancestor, so the search can only find the
        // new control. The original kind of focus is passed on so that a visible focus ring stays
        // visible.
        if (auto* again = findChild<QWidget*>(focusedName); again && again->isVisibleTo(this))
            again->setFocus(keyboardFocus ? Qt::TabFocusReason : Qt::OtherFocusReason);
    }
    // State changes end in a redraw, so the close question is refreshed here with them.
    guardWhatIsFilled();
}

// Builds the form from the current state and returns it without a parent; the scroll area takes
// ownership in rebuild().
QWidget* BookAppointmentContent::buildForm() {
    auto* form = new QWidget();
    form->setObjectName(QStringLiteral("bookingForm"));
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, px(4), px(8));
    column->setSpacing(0);
    column->addWidget(_buildTrainerSelector());
    const bool chosen = m_selectedProfessionalId.has_value();
    // The role starts as "trainer" and keeps its last value after going back, so it means
    // something only together with chosen.
    const bool nutritionist = m_selectedProfessionalRole == QLatin1String("nutritionist");
    if (chosen && !nutritionist && _hasTrainerPlans()) {
        column->addSpacing(px(16));
        column->addWidget(_buildTrainerPlans());
    }
    column->addSpacing(px(16));
    column->addWidget(_buildLabel(QStringLiteral("Data")));
    column->addWidget(_buildDatePicker());
    column->addSpacing(px(16));
    column->addWidget(_buildLabel(QStringLiteral("Orario")));
    column->addWidget(_buildTimeSelector());
    column->addSpacing(px(16));
    column->addWidget(_buildLabel(QStringLiteral("Durata")));
    column->addWidget(_buildDurationSelector());
    column->addSpacing(px(16));
    column->addWidget(_buildLabel(QStringLiteral("Note (Facoltativo)")));
    column->addWidget(_buildNotesField());
    // The payment block: the first view that applies.
    QWidget* payment = nullptr;
    // At most one block shows. While the pack check runs no price appears; a usable pack then
    // hides the rate even if it is 40; without a pack, 40 gives the payment section, 0 the free
    // badge, and a missing rate nothing.
    if (chosen && m_checkingPackCoverage) payment = _buildPackCheckingRow();
    else if (chosen && _usesPack()) payment = _buildPackCoverageCard();
    else if (chosen && m_sessionRate && *m_sessionRate != 0) payment = _buildPaymentSection();
    else if (chosen && m_sessionRate && *m_sessionRate == 0) payment = _buildFreeSessionBadge();
    if (payment) {
        column->addSpacing(px(16));
        column->addWidget(payment);
    }
    // Spare height goes below the fields, so a short form stays at the top of the viewport.
    column->addStretch(1);
    return form;
}
