// The wizard's money side: the gym's payment mode, the session price with
// the offer's discount, the payment section (cash or card, the notes, the
// service fee of a card payment), the free-session badge, the pack rows,
// and the trainer's plans — single session, packs asked for at the
// reception, subscription plans bought through a checkout page.

#include "widgets/booking/book_appointment_sheet.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/window_metrics.h"
#include "core/log.h"
#include "core/provider_container.h"
#include "l10n/app_lang.h"
#include "models/booking_rules.h"
#include "providers/client_service_provider.h"
#include "providers/pt_pack_service_provider.h"
#include "providers/session_providers.h"
#include "services/client_service.h"
#include "services/money_intents.h"
#include "services/pt_pack_service.h"
#include "utils/number_text.h"
#include "utils/reply_details.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/booking/booking_parts.h"
#include "widgets/elided_label.h"
#include "widgets/elided_text.h"
#include "widgets/external_links.h"
#include "widgets/card_payments/purchase_flow.h"
#include "widgets/card_payments/service_fee_summary.h"
#include "widgets/card_payments/trainer_plan_purchase.h"
#include "widgets/library/trainer_plans_list.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// The green marks the cash tile, the cash note's box and the free-session badge; the lighter ink
// is for the note's text, which sits on a faint tint of the same green.
const QColor kCashGreen(0xFF22C55Eu);
const QColor kCashInk(0xFF4ADE80u);

// The ids stored while a request or a checkout runs are made by this function too, so comparing
// them with a list entry compares the same text form on both sides.
QString planIdOf(const QJsonObject& o) { return booking::textOf(o.value(QLatin1String("id"))); }

// The money text of a price that may be missing (0 then).
QString planPriceText(const QJsonValue& v) { return number_text::price(booking::centsOf(booking::numberOf(v).value_or(0.0))); }

// QWidget::font() gives a const reference, so the font is copied, changed and set again. The same
// pointer comes back, which lets the call be nested around the creation of a label.
QLabel* italicLabel(QLabel* label) {
    QFont f = label->font();
    f.setItalic(true);
    label->setFont(f);
    return label;
}

}  // namespace

// --- loading ----------------------------------------------------------------------

QCoro::Task<void> BookAppointmentContent::_loadPaymentMode() {
    // The widget can be destroyed while the reply is awaited. The QPointer turns null then, so it
    // has to be tested after each co_await and before any member is touched.
    QPointer<BookAppointmentContent> self(this);
    // The local shared_ptr keeps the service alive in the coroutine frame for as long as the
    // request runs, even if the provider lets go of it meanwhile.
    const std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    try {
        QCoro::Task<QJsonObject> request = service->getGymInfo();
        const QJsonObject info = co_await std::move(request);
        if (!self) co_return;
        const QJsonValue mode = info.value(QLatin1String("payment_mode"));
        // A missing or null mode counts as "stripe". Other values are lowercased, so "Manual" and
        // "manual" both match the comparisons here; whatever is not "manual" gets the two tiles,
        // cash and card.
        const QString text = mode.isUndefined() || mode.isNull() ? QStringLiteral("stripe") : booking::textOf(mode).toLower();
        m_paymentMode = text;
        // With "manual" there is one tile to choose, so cash is selected in advance. The test for
        // an empty m_paymentMethod keeps a choice the client made before the reply came.
        if (m_paymentMode == QLatin1String("manual") && !m_paymentMethod) m_paymentMethod = QStringLiteral("cash");
        rebuild();
    } catch (...) {
        // Cash and card stay on offer.
    }
}

// The id is taken by value because callers pass the content of m_selectedProfessionalId, which can
// change while this coroutine is suspended. The copy is what the reply is later checked against.
// Callers in this file do not await the task: it rebuilds the sheet by itself when the plans
// arrive.
QCoro::Task<void> BookAppointmentContent::_loadTrainerPlans(QString trainerId) {
    QPointer<BookAppointmentContent> self(this);
    const std::shared_ptr<PtPackService> packs = m_container.read(ptPackServiceProvider);
    try {
        QCoro::Task<QJsonObject> request = packs->trainerPlansForClient(trainerId);
        const QJsonObject plans = co_await std::move(request);
        // Plans of a professional chosen before this one are dropped.
        if (!self || m_selectedProfessionalId != trainerId) co_return;
        // The reply replaces the former plans as a whole, including the request ids of the packs.
        // A failed load does not reach this line and leaves m_trainerPlans as it was.
        m_trainerPlans = plans;
        rebuild();
    } catch (...) {
        // No plans card.
    }
}

// --- prices -----------------------------------------------------------------------

double BookAppointmentContent::_sessionPrice() const { return booking::sessionPrice(m_sessionRate, m_durationMinutes); }

// The price shown in the payment section and the amount given to the service fee summary both come
// from here, so what the client reads and what the fee is worked out on stay equal.
double BookAppointmentContent::_discountedSessionPrice() const {
    return booking::discountedPrice(_sessionPrice(), m_offer);
}

// An offer alone is not enough: it must really lower the price. With a full price of 50 and a
// discounted one of 40 this is true; if the offer leaves 50 at 50 it is false, and no struck-out
// price appears.
bool BookAppointmentContent::_hasOfferDiscount() const {
    return m_offer.has_value() && _discountedSessionPrice() < _sessionPrice();
}

// Judged on the rate, not on the final price. A missing rate counts as free, and is tested first
// so that the empty optional is not dereferenced. A session with a rate that an offer brings down
// to 0 is not free in this sense; the card box handles that case with its own test on the amount.
bool BookAppointmentContent::_isFreeSession() const { return !m_sessionRate || *m_sessionRate == 0; }

// Zero stands for no plans loaded as well as for no usable rate in them, so callers test for a
// value above 0 before they show it.
double BookAppointmentContent::_plansRate() const {
    if (!m_trainerPlans) return 0;
    return booking::numberOf(m_trainerPlans->value(QLatin1String("session_rate"))).value_or(0.0);
}

// Reads one of the lists in the plans reply, "packs" or "offerings". No plans, a missing key or a
// value that is not an array all give an empty list, so callers can loop without checks. The
// entries are copies and stay valid when m_trainerPlans is replaced later.
QList<QJsonObject> BookAppointmentContent::_planList(const QString& key) const {
    QList<QJsonObject> out;
    if (!m_trainerPlans) return out;
    const QJsonValue list = m_trainerPlans->value(key);
    if (!list.isArray()) return out;
    // Elements that are not objects are skipped: an array of two objects and a number yields two
    // entries, in the order of the reply.
    for (const QJsonValue& v : list.toArray())
        if (v.isObject()) out << QJsonObject(v.toObject());
    return out;
}

// The three conditions match the three groups of rows in _buildTrainerPlans: single session,
// packs, offerings. One of them is enough for a row to exist, so a new group of rows there needs a
// condition here, or it stays hidden when it is the only one.
bool BookAppointmentContent::_hasTrainerPlans() const {
    if (!m_trainerPlans) return false;
    return _plansRate() > 0 || !_planList(QStringLiteral("packs")).isEmpty() ||
           !_planList(QStringLiteral("offerings")).isEmpty();
}

// --- payment area -------------------------------------------------------------------

QWidget* BookAppointmentContent::_buildPaymentSection() {
    // The section is made anew from the current members at each call and returned without a
    // parent; the caller places it. Nothing is kept between two calls except m_fee, further down.
    auto* section = new QWidget();
    section->setObjectName(QStringLiteral("bookingPayment"));
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_buildLabel(QStringLiteral("Pagamento")));

    // The price.
    QWidget* priceBox = booking_ui::box(ClientColors::fg(0.05), ClientColors::fg(0.06), 14);
    priceBox->setObjectName(QStringLiteral("bookingPriceBox"));
    auto* priceRow = ui::hbox({booking_ui::label(AppLang::t(QStringLiteral("Prezzo Sessione")),
                                                 ui::TextStyle::of(14, 500, ClientColors::textSecondary())),
                               ui::stretch()});
    // The full price appears struck out before the real one only if the offer lowers it: with 50
    // and 40 the row reads a struck 50, then 40 in the primary colour.
    if (_hasOfferDiscount()) {
        QLabel* full = booking_ui::label(number_text::price(booking::centsOf(_sessionPrice())),
                                         ui::TextStyle::of(14, 500, ClientColors::textTertiary()),
                                         QStringLiteral("bookingFullPrice"));
        QFont f = full->font();
        f.setStrikeOut(true);
        full->setFont(f);
        ui::add(priceRow, {full, ui::gap(8)});
    }
    ui::add(priceRow, {booking_ui::label(number_text::price(booking::centsOf(_discountedSessionPrice())),
                                         ui::TextStyle::of(18, 800, AppColors::primary()), QStringLiteral("bookingPrice"))});
    ui::padding(priceRow, 16, 14);
    priceBox->setLayout(priceRow);
    column->addWidget(priceBox);
    column->addSpacing(px(12));

    // The methods.
    struct Method {
        // The pointers refer to string literals, which live as long as the program. The key is the
        // value stored in m_paymentMethod, so it must match the "cash" and "card" tests below; the
        // label is translated when the tile is built.
        const char* key;
        const char* label;
        const char* icon;
        QColor color;
    };
    QList<Method> methods;
    // A gym in manual mode gets no card tile. Its cash tile has the same key as the usual one with
    // another label, so the rest of the code need not tell them apart.
    if (m_paymentMode == QLatin1String("manual")) {
        methods << Method{"cash", "Paga in palestra", "cash-stack", kCashGreen};
    } else {
        methods << Method{"cash", "Contanti", "cash-stack", kCashGreen};
        methods << Method{"card", "Carta", "credit-card-fill", AppColors::primary()};
    }
    auto* tiles = new QHBoxLayout();
    tiles->setContentsMargins(0, 0, 0, 0);
    tiles->setSpacing(px(10));
    // The tile callbacks run long after this function has returned, so they hold this guarded
    // pointer instead of a bare this.
    QPointer<BookAppointmentContent> self(this);
    for (const Method& m : methods) {
        const QString key = QString::fromLatin1(m.key);
        // With no method chosen yet the optional is empty and no tile is marked as chosen.
        const bool chosen = m_paymentMethod && *m_paymentMethod == key;
        booking_ui::Tile::Look look;
        look.radius = 14;
        if (chosen) {
            look.fill = colors::withAlpha(m.color, 0.14);
            look.hoverFill = colors::withAlpha(m.color, 0.18);
            look.border = m.color;
            look.borderWidth = 1.5;
        } else {
            look.fill = ClientColors::fg(0.05);
            look.hoverFill = ClientColors::fg(0.08);
            look.border = ClientColors::fg(0.07);
        }
        // The key is captured by value because the loop's local is gone when the tile is pressed.
        // The press changes the state and then rebuilds: the highlight and the box below the tiles
        // are derived from m_paymentMethod, not updated in place.
        auto* tile = new booking_ui::Tile(look, [self, key] {
            if (!self) return;
            self->m_paymentMethod = key;
            self->rebuild();
        });
        tile->setObjectName(QStringLiteral("bookingPay_") + key);
        // The choice is also set as a property, so it can be read from the widget without
        // comparing colours.
        tile->setProperty("selected", chosen);
        const QString label = AppLang::t(QString::fromUtf8(m.label));
        tile->setAccessibleName(label);
        const QColor ink = chosen ? m.color : ClientColors::textSecondary();
        QLabel* text = booking_ui::label(label, ui::TextStyle::of(13.5, chosen ? 700 : 600, chosen ? m.color : ClientColors::textPrimary()));
        text->setAlignment(Qt::AlignCenter);
        auto* inner = new QVBoxLayout();
        inner->setContentsMargins(px(8), px(14), px(8), px(14));
        inner->setSpacing(px(6));
        inner->addWidget(booking_ui::icon(QString::fromLatin1(m.icon), 22, ink), 0, Qt::AlignHCenter);
        inner->addWidget(text);
        tile->setLayout(inner);
        // Equal stretch factors share the width: two tiles take half the row each, and the single
        // tile of manual mode takes all of it.
        tiles->addWidget(tile, 1);
    }
    column->addLayout(tiles);

    // Nothing is shown under the tiles until a method is chosen; then either the cash note or the
    // card box follows.
    if (m_paymentMethod && *m_paymentMethod == QLatin1String("cash")) {
        column->addSpacing(px(12));
        QWidget* note = booking_ui::box(colors::withAlpha(kCashGreen, 0.10), colors::withAlpha(kCashGreen, 0.25), 12);
        note->setObjectName(QStringLiteral("bookingCashNote"));
        const QString text = m_paymentMode == QLatin1String("manual")
                                 ? QStringLiteral("Paga direttamente in palestra prima della sessione")
                                 : QStringLiteral("Paga in contanti in palestra prima della sessione");
        QLabel* l = booking_ui::wrapped(AppLang::t(text), ui::TextStyle::of(13, 500, kCashInk),
                                        QStringLiteral("bookingCashNoteText"));
        l->setAlignment(Qt::AlignCenter);
        auto* r = ui::hbox({l});
        ui::padding(r, 14, 12);
        note->setLayout(r);
        column->addWidget(note);
    } else if (m_paymentMethod && *m_paymentMethod == QLatin1String("card")) {
        column->addSpacing(px(12));
        QWidget* card = booking_ui::box(colors::withAlpha(AppColors::primary(), 0.08),
                                        colors::withAlpha(AppColors::primary(), 0.25), 12);
        card->setObjectName(QStringLiteral("bookingCardBox"));
        auto* inner = new QVBoxLayout(card);
        inner->setContentsMargins(px(14), px(12), px(14), px(12));
        inner->setSpacing(px(4));
        const double pay = _discountedSessionPrice();
        // When a discount brings the price down to 0 there is no amount to work a fee out on, so
        // the summary is left out and only the notes remain.
        if (pay > 0) {
            ServiceFeeConfig config;
            config.amountCents = booking::centsOf(pay);
            config.professionalId = m_selectedProfessionalId;
            config.priceLabel = QStringLiteral("Sessione");
            config.showPriceRow = true;
            // The fee summary outlives the rebuilds: it is created the first time and only
            // reconfigured afterwards with the current amount and professional. Creating it at
            // each rebuild would throw its state away whenever a tile is pressed.
            if (m_fee) m_fee->configure(config);
            else m_fee = new ServiceFeeSummary(m_container, config);
            m_fee->setObjectName(QStringLiteral("bookingFee"));
            // Records that this pass has placed m_fee in the section, which a build without the
            // card box or with a price of 0 does not do.
            m_feeUsed = true;
            // Adding the widget to the layout moves it from its former parent into the new card
            // box, which owns it from here on as a child.
            inner->addWidget(m_fee);
            // A reused widget that was hidden explicitly stays hidden when it enters a new layout,
            // so it has to be shown again.
            m_fee->show();
            inner->addSpacing(px(6));
        }
        // Capturing by reference is fine here because the lambda is called only within this block,
        // while the inner layout pointer is in scope.
        auto centred = [&](QLabel* l) {
            l->setAlignment(Qt::AlignCenter);
            inner->addWidget(l);
        };
        centred(booking_ui::wrapped(AppLang::t(QStringLiteral("Pagamento sicuro con Quorin")),
                                    ui::TextStyle::of(13, 600, ClientColors::textPrimary()), QStringLiteral("bookingCardSecure")));
        centred(booking_ui::label(QStringLiteral("powered by Stripe"), ui::TextStyle::of(11, 500, ClientColors::textTertiary())));
        inner->addSpacing(px(4));
        centred(italicLabel(booking_ui::wrapped(AppLang::t(QStringLiteral("La carta verrà addebitata solo dopo la conferma del trainer.")),
                                           ui::TextStyle::of(12, 400, ClientColors::textSecondary()),
                                           QStringLiteral("bookingCardCharge"))));
        centred(italicLabel(booking_ui::wrapped(
            QStringLiteral("Puoi annullare entro 7 giorni dalla prenotazione (e fino al giorno prima dell'appuntamento) per "
                           "ricevere un rimborso completo."),
            ui::TextStyle::of(12, 400, ClientColors::textSecondary()), QStringLiteral("bookingCardRefund"))));
        column->addWidget(card);
    }
    return section;
}

// The badge reads no booking state; whether it belongs on the sheet is for the caller to decide.
QWidget* BookAppointmentContent::_buildFreeSessionBadge() {
    QWidget* badge = booking_ui::box(colors::withAlpha(kCashGreen, 0.10), colors::withAlpha(kCashGreen, 0.25), 14);
    badge->setObjectName(QStringLiteral("bookingFreeSession"));
    auto* column = new QVBoxLayout(badge);
    column->setContentsMargins(px(16), px(14), px(16), px(14));
    column->setSpacing(px(4));
    QLabel* tick = booking_ui::label(QStringLiteral("✓"), ui::TextStyle::of(22, 800, kCashGreen));
    tick->setAlignment(Qt::AlignCenter);
    QLabel* text = booking_ui::label(AppLang::t(QStringLiteral("Sessione Gratuita")), ui::TextStyle::of(15, 700, kCashGreen),
                                     QStringLiteral("bookingFreeSessionText"));
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(tick);
    column->addWidget(text);
    return badge;
}

// A waiting row that starts and awaits nothing itself: the pack lookup runs elsewhere, and the row
// goes when the sheet is rebuilt without it.
QWidget* BookAppointmentContent::_buildPackCheckingRow() {
    auto* row = new QWidget();
    row->setObjectName(QStringLiteral("bookingPackChecking"));
    auto* h = ui::hbox({new KitSpinner(16, AppColors::primary(), 2), ui::gap(10),
                        booking_ui::label(AppLang::t(QStringLiteral("Controllo i tuoi pacchetti PT…")),
                                          ui::TextStyle::of(13, 500, ClientColors::textSecondary())),
                        ui::stretch()});
    ui::padding(h, 2, 8);
    row->setLayout(h);
    return row;
}

QWidget* BookAppointmentContent::_buildPackCoverageCard() {
    auto* section = new QWidget();
    section->setObjectName(QStringLiteral("bookingPackCard"));
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_buildLabel(QStringLiteral("Pagamento")));
    QWidget* card = booking_ui::box(colors::withAlpha(AppColors::primary(), 0.10),
                                    colors::withAlpha(AppColors::primary(), 0.30), 14);
    // Without a coverage the default QJsonValue is null, so it takes the same path as a missing or
    // null name and the generic pack name is used.
    const QJsonValue nameValue = m_packCoverage ? m_packCoverage->value(QLatin1String("name")) : QJsonValue();
    const QString name = nameValue.isUndefined() || nameValue.isNull() ? AppLang::t(QStringLiteral("Pacchetto PT"))
                                                                        : booking::textOf(nameValue);
    // For a pack named Base with 4 sessions left the text reads "Userai 1 sessione del pacchetto
    // Base · 4 rimaste". The two values go in through placeholders, so a translation can put them
    // in another order.
    QLabel* first = booking_ui::wrapped(
        AppLang::tArgs(QStringLiteral("Userai 1 sessione del pacchetto {p} · {n} rimaste"), {{"p", name}, {"n", _packSessionsLeft()}}),
        ui::TextStyle::of(14, 700, ClientColors::textPrimary()), QStringLiteral("bookingPackCardText"));
    QLabel* second = booking_ui::wrapped(AppLang::t(QStringLiteral("Nessun costo: la sessione viene scalata dal pacchetto.")),
                                         ui::TextStyle::of(12.5, 500, ClientColors::textSecondary()));
    auto* texts = ui::vbox({first, ui::gap(3), second});
    auto* row = ui::hbox({booking_ui::iconTile(QStringLiteral("box-seam"), AppColors::primary(), 40, 12, 20), ui::gap(12), texts});
    // The index counts the gap as an item: icon 0, gap 1, texts 2. An item added before the texts
    // moves the index.
    row->setStretch(2, 1);
    ui::padding(row, 14, 12);
    card->setLayout(row);
    column->addWidget(card);
    return section;
}

// --- trainer plans ----------------------------------------------------------------

QWidget* BookAppointmentContent::_buildTrainerPlans() {
    auto* section = new QWidget();
    section->setObjectName(QStringLiteral("bookingPlans"));
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_buildLabel(QStringLiteral("Piani del trainer")));
    QWidget* card = booking_ui::box(ClientColors::fg(0.04), ClientColors::fg(0.06), 14);
    auto* rows = new QVBoxLayout(card);
    rows->setContentsMargins(0, px(4), 0, px(4));
    rows->setSpacing(0);
    // Each row goes in through this lambda, which puts a divider before it unless it is the first.
    // So the groups need not know whether one before them was empty, and no line is left at the
    // top or the bottom.
    auto addRow = [&](QWidget* row) {
        if (rows->count() > 0) {
            // The line leaves the icon column free.
            auto* line = new QHBoxLayout();
            // The inset is the row's left padding of 14, the icon of 20 and the gap of 12 from
            // _planRow, 46 in all before scaling. The numbers are repeated here, so a change of
            // one there must be made here too.
            line->setContentsMargins(px(14 + 20 + 12), 0, 0, 0);
            line->addWidget(booking_ui::divider());
            rows->addLayout(line);
        }
        rows->addWidget(row);
    };

    // The id of the pack that covers the client's session, or an empty text when there is no
    // coverage.
    const QString owned = m_packCoverage ? booking::textOf(m_packCoverage->value(QLatin1String("pack_id"))) : QString();
    QPointer<BookAppointmentContent> self(this);
    const double rate = _plansRate();
    if (rate > 0) {
        // This row only informs: a null action leaves out the button, because a single session is
        // paid in the booking itself and not bought as a plan.
        QWidget* row = _planRow(QStringLiteral("lightning-charge-fill"), AppLang::t(QStringLiteral("Sessione singola")),
                                AppLang::t(QStringLiteral("Si paga alla prenotazione")),
                                number_text::pricePer(booking::centsOf(rate), QStringLiteral("ora"), QStringLiteral("h")), QString(), nullptr);
        row->setObjectName(QStringLiteral("bookingPlanSingle"));
        addRow(row);
    }
    for (const QJsonObject& pack : _planList(QStringLiteral("packs"))) {
        const QString id = planIdOf(pack);
        const QJsonValue nameValue = pack.value(QLatin1String("name"));
        const QString title = nameValue.isUndefined() || nameValue.isNull() ? AppLang::t(QStringLiteral("Pacchetto PT"))
                                                                            : booking::textOf(nameValue);
        const QJsonValue sessions = pack.value(QLatin1String("sessions"));
        QStringList parts;
        // The subtitle is put together from parts joined with a dot. A pack of 10 sessions, valid
        // for 90 days and neither owned nor requested reads "10 sessioni · valido 90 giorni ·
        // contanti in reception". Missing sessions show as 0, while a missing validity leaves its
        // part out.
        parts << AppLang::tArgs(QStringLiteral("{n} sessioni"),
                                {{"n", sessions.isUndefined() || sessions.isNull() ? QStringLiteral("0") : booking::textOf(sessions)}});
        const QJsonValue validity = pack.value(QLatin1String("validity_days"));
        if (!validity.isUndefined() && !validity.isNull())
            parts << AppLang::tArgs(QStringLiteral("valido {d} giorni"), {{"d", booking::textOf(validity)}});
        const QJsonValue requestId = pack.value(QLatin1String("request_id"));
        // Any request_id that is present and not null means the client has already asked for the
        // pack; its value is not looked at.
        const bool requested = !requestId.isUndefined() && !requestId.isNull();
        // The test for an empty text matters: without it, a pack with an empty id would pass as
        // owned by a client who has no coverage.
        const bool isOwned = !owned.isEmpty() && owned == id;
        // Owning the pack comes before having requested it, so a pack that is both is shown as
        // owned.
        if (isOwned) parts << AppLang::t(QStringLiteral("ce l'hai"));
        else if (!requested) parts << AppLang::t(QStringLiteral("contanti in reception"));
        else parts << AppLang::t(QStringLiteral("richiesto: paga in reception"));
        const QJsonValue unit = pack.value(QLatin1String("unit_price"));
        const QString note = unit.isUndefined() || unit.isNull()
                                 ? QString()
                                 : number_text::pricePer(booking::centsOf(booking::numberOf(unit).value_or(0.0)), QStringLiteral("sessione"),
                                                         QStringLiteral("session"));
        AppActionButton* action = nullptr;
        // A pack already owned or requested gets no button, so it cannot be asked for again from
        // this row.
        if (!isOwned && !requested) {
            // While a request runs, the button of its own pack says that it is being sent, and the
            // other pack buttons keep their text but are disabled as well: one request at a time.
            // The subscription plans have their own marker and are not affected.
            const bool sending = m_requestingPackId && *m_requestingPackId == id;
            action = new AppActionButton(AppLang::t(sending ? QStringLiteral("Invio…") : QStringLiteral("Richiedi")),
                                         [self, pack] {
                                             // The enabled state was fixed when the button was
                                             // built; this looks at the live state at the moment
                                             // of the press, so a second request does not start
                                             // while one is marked as running. The pack is
                                             // captured by value, as the loop variable ends with
                                             // the build.
                                             if (self && !self->m_requestingPackId) self->_requestPackFromBooking(pack);
                                         },
                                         AppActionVariant::neutral);
            action->setObjectName(QStringLiteral("bookingPlanRequest_") + id);
            action->setEnabledOverride(!m_requestingPackId.has_value());
        }
        QWidget* row = _planRow(QStringLiteral("box-seam"), title, parts.join(QStringLiteral(" · ")),
                                planPriceText(pack.value(QLatin1String("price"))), note, action);
        row->setObjectName(QStringLiteral("bookingPlanPack_") + id);
        addRow(row);
    }
    for (const QJsonObject& plan : _planList(QStringLiteral("offerings"))) {
        const QString id = planIdOf(plan);
        const QJsonValue titleValue = plan.value(QLatin1String("title"));
        const QString title = titleValue.isUndefined() || titleValue.isNull() ? AppLang::t(QStringLiteral("Piano"))
                                                                              : booking::textOf(titleValue);
        // Trimming comes before the test for empty, so a description made of blanks also falls
        // back to the general subtitle.
        const QString description = booking::textOf(plan.value(QLatin1String("description"))).trimmed();
        const QString subtitle = description.isEmpty() ? AppLang::t(QStringLiteral("Piano personale del trainer")) : description;
        // The marker is set after the confirmations, so the button changes its text when the
        // checkout starts and not while the dialogs are open. While it is set, all the activation
        // buttons are disabled.
        const bool opening = m_startingOfferingId && *m_startingOfferingId == id;
        auto* action = new AppActionButton(AppLang::t(opening ? QStringLiteral("Apertura…") : QStringLiteral("Attiva")),
                                           [self, id] {
                                               // Only the id is captured: _startOffering looks the
                                               // plan up again, so it works on the plans held at
                                               // the time of the press.
                                               if (self && !self->m_startingOfferingId) self->_startOffering(id);
                                           },
                                           AppActionVariant::neutral);
        action->setObjectName(QStringLiteral("bookingPlanActivate_") + id);
        action->setEnabledOverride(!m_startingOfferingId.has_value());
        QWidget* row = _planRow(QStringLiteral("arrow-repeat"), title, subtitle, planPriceText(plan.value(QLatin1String("price"))),
                                booking::intervalLabel(booking::textOf(plan.value(QLatin1String("interval")))), action);
        row->setObjectName(QStringLiteral("bookingPlanOffering_") + id);
        addRow(row);
    }
    column->addWidget(card);
    return section;
}

// Shared by the three kinds of plan, which differ only in what they pass. An empty note and a null
// action leave nothing behind, not even their gaps; a given action becomes part of the returned
// row.
QWidget* BookAppointmentContent::_planRow(const QString& icon, const QString& title, const QString& subtitle,
                                          const QString& price, const QString& note, QWidget* action) {
    auto* row = new QWidget();
    QWidget* glyph = booking_ui::icon(icon, 20, AppColors::primary());
    ElidedLabel* titleLabel = booking_ui::elided(title, ui::TextStyle::of(14, 700, ClientColors::textPrimary()),
                                                 QStringLiteral("bookingPlanTitle"));
    auto* subtitleLabel = new ElidedText(subtitle, ui::TextStyle::of(12.5, 400).font(), ClientColors::textSecondary(), 2);
    subtitleLabel->setObjectName(QStringLiteral("bookingPlanSubtitle"));
    auto* texts = ui::vbox({titleLabel, ui::gap(2), subtitleLabel});
    // The price column is often the taller one, with its note and button. The stretch at the end
    // keeps the title and subtitle at the top instead of spreading them over the height; the price
    // column ends with one for the opposite case.
    texts->addStretch(1);
    QLabel* priceLabel = booking_ui::label(price, ui::TextStyle::of(14.5, 800, ClientColors::textPrimary()),
                                           QStringLiteral("bookingPlanPrice"));
    priceLabel->setAlignment(Qt::AlignRight);
    auto* prices = ui::vbox({priceLabel});
    if (!note.isEmpty()) {
        QLabel* noteLabel = booking_ui::label(note, ui::TextStyle::of(11.5, 500, ClientColors::textTertiary()),
                                              QStringLiteral("bookingPlanNote"));
        noteLabel->setAlignment(Qt::AlignRight);
        ui::add(prices, {ui::gap(1), noteLabel});
    }
    // The button goes under the price, so that the title keeps the room of the row.
    if (action) {
        ui::add(prices, {ui::gap(6)});
        prices->addWidget(action, 0, Qt::AlignRight);
    }
    prices->addStretch(1);
    auto* h = ui::hbox({glyph, ui::gap(12), texts, ui::gap(10), prices});
    // Item 2 is the text column, after the icon and a gap. It alone takes the spare width, so
    // prices stay at the right edge and long titles are cut within the room left.
    h->setStretch(2, 1);
    h->setAlignment(glyph, Qt::AlignTop);
    ui::padding(h, 14, 12);
    row->setLayout(h);
    return row;
}

// --- buying -----------------------------------------------------------------------

QCoro::Task<void> BookAppointmentContent::_startOffering(QString planId) {
    QPointer<BookAppointmentContent> self(this);
    // The entry is copied, so the title and the price used in the dialogs stay the same even if
    // the plans are loaded again while one of them is open.
    QJsonObject plan;
    for (const QJsonObject& entry : _planList(QStringLiteral("offerings"))) {
        if (planIdOf(entry) == planId) {
            plan = entry;
            break;
        }
    }
    // Stays empty when there is no usable price. Both an empty price and one of 0 skip the price
    // dialog below, which has no amount to show then.
    const std::optional<double> price = booking::numberOf(plan.value(QLatin1String("price")));
    const std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    // A purchase already started opens on its outcome: its questions were answered then.
    const bool pending =
        purchase_flow::purchasePending(*m_container.read(moneyIntentsProvider), trainer_plan_purchase::intentOf(planId));
    // First question: does the client want this plan next to the trainer subscriptions already
    // active? It comes before the price dialog, and a no ends the purchase before any state has
    // changed.
    if (!plan.isEmpty() && !pending) {
        QList<QJsonObject> subscriptions;
        try {
            QCoro::Task<QList<QJsonObject>> request = service->getActiveTrainerSubscriptions();
            subscriptions = co_await std::move(request);
        } catch (...) {
            subscriptions.clear();  // as if there were none
        }
        // The lookup was awaited, so the widget is tested again before this is handed to the
        // dialog as its parent.
        if (!self) co_return;
        PlanDateFormatter formatter = [](const QString& iso) { return booking::longDate(iso); };
        QCoro::Task<bool> asking = confirmAlongsideOtherPlans(this, m_container, subscriptions, formatter, plan);
        const bool go = co_await std::move(asking);
        if (!go || !self) co_return;
    }
    // Second question: the price with its service fee. A plan of 29 goes to the summary as 2900
    // cents. Free plans and purchases already pending pass straight on to the checkout step.
    if (price && *price > 0 && !pending) {
        const QJsonValue titleValue = plan.value(QLatin1String("title"));
        const QString title = titleValue.isUndefined() || titleValue.isNull() ? AppLang::t(QStringLiteral("Piano"))
                                                                              : booking::textOf(titleValue);
        auto* content = new QWidget();
        content->setObjectName(QStringLiteral("bookingPlanConfirm"));
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(px(12));
        column->addWidget(booking_ui::wrapped(QStringLiteral("Vuoi iscriverti al piano \"") + title + QStringLiteral("\"?"),
                                              ui::TextStyle::of(14, 400, ClientColors::textSecondary()),
                                              QStringLiteral("bookingPlanConfirmText")));
        ServiceFeeConfig config;
        config.amountCents = booking::centsOf(*price);
        config.professionalId = m_selectedProfessionalId;
        config.priceLabel = QStringLiteral("Piano");
        config.showPriceRow = true;
        // Tells the summary that the amount is for a trainer plan; the session's configuration in
        // _buildPaymentSection leaves this field at its default.
        config.kind = QStringLiteral("trainer_plan");
        auto* fee = new ServiceFeeSummary(m_container, config);
        fee->setObjectName(QStringLiteral("bookingPlanFee"));
        column->addWidget(fee);
        AppDialogOptions<bool> options;
        // The route arrives as a reference that need not outlive the builder, while the buttons
        // are pressed later, so each callback captures its own copy.
        options.actionsBuilder = [](const DialogRoute<bool>& route) {
            auto* no = new AppActionButton(AppLang::t(QStringLiteral("Annulla")), [route] { route.pop(false); },
                                           AppActionVariant::neutral);
            no->setObjectName(QStringLiteral("bookingPlanConfirmCancel"));
            auto* yes = new AppActionButton(AppLang::t(QStringLiteral("Conferma")), [route] { route.pop(true); },
                                            AppActionVariant::primary);
            yes->setObjectName(QStringLiteral("bookingPlanConfirmGo"));
            return QList<QWidget*>{no, yes};
        };
        const QString dialogTitle = AppLang::t(QStringLiteral("Conferma iscrizione"));
        QCoro::Task<std::optional<bool>> dialog = showAppDialog<bool>(this, dialogTitle, content, options);
        const std::optional<bool> answer = co_await std::move(dialog);
        // A dialog that ends without an answer gives an empty optional, which counts as a refusal
        // just like false. The widget is tested first, as the wait may have lasted longer than the
        // sheet.
        if (!self || !answer || !*answer) co_return;
    }
    // From here until the purchase returns, this plan's button shows that it is opening and the
    // other activation buttons are disabled. It must be set before rebuild(), which reads it when
    // it makes the buttons.
    m_startingOfferingId = planId;
    rebuild();
    // Paid once: the checkout under the purchase's kept key, the same one the
    // trainer's public page uses for this plan.
    const KeptCheckout checkout = trainer_plan_purchase::checkout(m_container, planId);
    // The check must be made for the same plan id as the checkout, since the two are used together
    // to decide whether this purchase has been paid.
    const CheckPaid check = trainer_plan_purchase::paidCheck(service, planId);
    const QString successMessage = AppLang::t(QStringLiteral("Il piano è attivo. Buon allenamento!"));
    QCoro::Task<bool> purchase = runKeptPurchase(this, checkout, AppLang::t(QStringLiteral("Continua")), successMessage,
                                                 AppLang::t(QStringLiteral("Iscrizione attiva!")), check);
    const bool paid = co_await std::move(purchase);
    if (!self) co_return;
    // Cleared whether the purchase was paid or not, and before rebuild(), so that the new buttons
    // are enabled again. After an abandoned checkout the client can simply press again.
    m_startingOfferingId.reset();
    rebuild();
    // The plan now runs: the plans come again with it.
    if (paid && m_selectedProfessionalId) _loadTrainerPlans(*m_selectedProfessionalId);
}

// The pack is taken by value: the first rebuild() may destroy the button whose callback holds the
// original, while this coroutine goes on.
QCoro::Task<void> BookAppointmentContent::_requestPackFromBooking(QJsonObject pack) {
    QPointer<BookAppointmentContent> self(this);
    const QString id = planIdOf(pack);
    m_requestingPackId = id;
    rebuild();
    const std::shared_ptr<PtPackService> packs = m_container.read(ptPackServiceProvider);
    // The exception is kept instead of being handled inside the catch block, so that one test of
    // the widget serves both outcomes and the error's text can still be read from it afterwards.
    std::exception_ptr failure;
    try {
        QCoro::Task<QJsonObject> request = packs->requestPack(id, m_selectedProfessionalId);
        // The content of the reply is not used; what the row needs, the request_id, comes with the
        // plans loaded again below.
        co_await std::move(request);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    if (!failure) {
        showAppToast(this, AppLang::t(QStringLiteral("Richiesta inviata: paga in reception e il pacchetto si attiva.")));
        // The new plans carry the pack's request_id, which replaces its button with the note to
        // pay at the reception. The load is not awaited; it rebuilds the sheet by itself, and does
        // nothing if another professional has been chosen meanwhile.
        if (m_selectedProfessionalId) _loadTrainerPlans(*m_selectedProfessionalId);
    } else {
        // A text given by the server as the reason is shown as it is; without one the toast falls
        // back to the general message.
        const std::optional<QString> detail = replyStringDetailOf(failure);
        showAppToast(this, detail ? *detail : AppLang::t(QStringLiteral("Richiesta non riuscita")), ToastOptions::errorIf(true));
    }
    // Reached after success and failure alike, so the pack buttons do not stay disabled. After a
    // failure the pack still has no request_id and its button is back for another try.
    m_requestingPackId.reset();
    rebuild();
}
