/*
 * Turns facility JSON into card texts and colours, and drives a booking view that is redrawn whole
 * from its member state after each change. Loading facilities, loading slots and confirming are
 * coroutines: each sets its flags, redraws, awaits the client service, checks that the widget
 * still exists, then stores the outcome and redraws. Choosing a facility or a day starts a slot
 * load, choosing a start time only marks it, and confirming sends day, facility and time together.
 * A request counter shared by the slot loads and the back step decides which slot answer may still
 * change the state.
 */
#include "widgets/booking/facility_booking_sheet.h"
#include "utils/api_error_text.h"
#include "utils/number_text.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "core/http_types.h"
#include "core/json.h"
#include "core/log.h"
#include "core/provider_container.h"
#include "core/wall_clock.h"
#include "l10n/app_lang.h"
#include "models/model_readers.h"
#include "providers/client_service_provider.h"
#include "services/client_service.h"
#include "widgets/app_button.h"
#include "widgets/app_loader.h"
#include "widgets/app_routes.h"
#include "widgets/app_toast.h"
#include "widgets/booking/booking_parts.h"
#include "widgets/chat_sheet_parts.h"
#include "widgets/shell/surface_openers.h"
#include "widgets/elided_label.h"
#include "widgets/layout.h"
#include "widgets/load_error_view.h"
#include "widgets/network_image.h"
#include "widgets/wrap_layout.h"
#include "utils/calendar_names.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cmath>

namespace facility_booking {

namespace {
using L = QLatin1StringView;
namespace rd = models::read;

// Reads a number as a whole one, cutting towards zero: 12.9 gives 12 and -3.7 gives -3. A value
// that is missing, unreadable or not finite gives the fallback.
int facilityWhole(const QJsonObject& m, L key, int fallback) {
    const std::optional<double> d = rd::decimal(m.value(key));
    if (!d || !std::isfinite(*d)) return fallback;
    // The clamp comes before the cast because converting a double outside the range of int is
    // undefined; 5e12 becomes 1000000000.
    return int(std::clamp(std::trunc(*d), -1.0e9, 1.0e9));
}

// Green below half, amber below 85 %, red from there.
QColor fillColor(double ratio) {
    // Both bounds are inclusive and the higher one is tested first: 17 of 20 is 0.85 and red, 10
    // of 20 is 0.5 and amber, 9 of 20 is green.
    if (ratio >= 0.85) return QColor::fromRgba(kRed);
    if (ratio >= 0.5) return QColor::fromRgba(kAmber);
    return QColor::fromRgba(kGreen);
}

QColor neutralGrey() { return ClientColors::textTertiary(); }
}  // namespace

QJsonObject facilityOfType(const QJsonObject& facility, const QJsonObject& activityType) {
    // Works on a copy, so the reply's object stays as it was; insert replaces a key that is
    // already there.
    QJsonObject out = facility;
    const QJsonValue name = activityType.value(L("name"));
    // The key is set even when the type has no text name, and is then empty.
    out.insert(QStringLiteral("activity_type_name"), name.isString() ? name.toString() : QString());
    const QJsonValue emoji = activityType.value(L("emoji"));
    out.insert(QStringLiteral("activity_type_emoji"),
               emoji.isString() && !emoji.toString().isEmpty() ? emoji.toString() : QStringLiteral("\U0001F3DF\uFE0F"));
    return out;
}

PriceLabel priceLabel(const QJsonObject& facility) {
    // The plan is tested before any price is read, so a covered facility never shows an amount.
    // toBool gives false for anything but a JSON true, so the number 1 does not count as covered.
    if (facility.value(L("plan_included")).toBool())
        return {AppLang::t(QStringLiteral("Incluso nel tuo piano")), QColor::fromRgba(kGreen)};
    std::optional<double> price = rd::decimal(facility.value(L("client_price")));
    // The general price is used only when the client's own cannot be read. A client_price of 0 is
    // a readable price, so with a price_per_slot of 10 the card still says "incluso".
    if (!price) price = rd::decimal(facility.value(L("price_per_slot")));
    const double p = price.value_or(0.0);
    if (p > 0) {
        return {(AppLang::isEnglish() ? QStringLiteral("from ") : QStringLiteral("da ")) + number_text::priceOfEuros(p),
                QColor::fromRgba(kAmber)};
    }
    return {QStringLiteral("incluso"), QColor::fromRgba(kGreen)};
}

std::optional<Occupancy> occupancy(const QJsonObject& facility) {
    const QJsonValue raw = facility.value(L("current_occupancy"));
    // Only a missing or null value hides the occupancy. Any other value that cannot be read as a
    // number counts as 0 and is shown.
    if (raw.isUndefined() || raw.isNull()) return std::nullopt;
    const int n = facilityWhole(facility, L("current_occupancy"), 0);
    const int max = facilityWhole(facility, L("max_participants"), 0);
    Occupancy o;
    // A capacity below 1 means no known limit, so only the head count is shown: 5 with a maximum
    // of 0 gives "5 dentro", 9 with a maximum of 12 gives "9/12".
    o.text = max < 1 ? QString(QString::number(n) + QStringLiteral(" dentro")) : QString(QString::number(n) + QLatin1Char('/') + QString::number(max));
    // The order matters: an empty facility is grey whatever its capacity, and the test on max
    // keeps the division below from a zero divisor. 9 of 12 is 0.75, so amber.
    if (n < 1) o.color = neutralGrey();
    else if (max < 1) o.color = QColor::fromRgba(kGreen);
    else o.color = fillColor(double(n) / double(max));
    return o;
}

SlotFill slotFill(int booked, int maxParticipants) {
    SlotFill f;
    double ratio = 0;
    // A capacity of 1 matches neither branch, so such a slot has no label and its ratio stays 0.
    if (maxParticipants >= 2) {
        f.label = QString::number(booked) + QLatin1Char('/') + QString::number(maxParticipants);
        ratio = double(booked) / double(maxParticipants);
    } else if (maxParticipants == 0 && booked >= 1) {
        f.label = QString::number(booked) + QStringLiteral(" prenotati");
    }
    // Without a capacity the ratio is still 0, so 3 bookings come out green; 11 of 12 is about
    // 0.92 and red.
    f.color = booked <= 0 ? neutralGrey() : fillColor(ratio);
    return f;
}

// Today is the first entry and the last is 13 days later: from 25 March the strip ends on 7 April.
QList<QDate> dayStrip(const QDate& today) {
    QList<QDate> days;
    for (int i = 0; i < 14; ++i) days.append(today.addDays(i));
    return days;
}

QString dayLabel(const QDate& day) {
    // An invalid date gives an empty text, so the month lookup gets only real months.
    if (!day.isValid()) return QString();
    return QString::number(day.day()) + QLatin1Char(' ') +
           calendar_names::month(day.month(), AppLang::isEnglish(), calendar_names::Form::abbreviated, calendar_names::Case::capitalised);
}

QString weekdayCaps(const QDate& day) {
    // The fixed false stands where dayLabel passes the language, which is what keeps these names
    // the same for every user.
    return day.isValid() ? calendar_names::weekday(day.dayOfWeek(), false, calendar_names::Form::abbreviated, calendar_names::Case::upper)
                         : QString();
}

}  // namespace facility_booking

namespace {

using L = QLatin1StringView;
namespace fb = facility_booking;

// Missing and null both become an empty text before json::textOf is reached, so callers need only
// test isEmpty().
QString flowText(const QJsonObject& m, L key) {
    const QJsonValue v = m.value(key);
    if (v.isUndefined() || v.isNull()) return QString();
    return json::textOf(v);
}

// Follows the rule of facilityWhole for the widget code: cut towards zero, clamp, then cast, with
// the fallback for what cannot be read.
int flowWhole(const QJsonObject& m, L key, int fallback) {
    const std::optional<double> d = models::read::decimal(m.value(key));
    if (!d || !std::isfinite(*d)) return fallback;
    return int(std::clamp(std::trunc(*d), -1.0e9, 1.0e9));
}

// The emoji tile of a facility without a picture.
QWidget* emojiBox(const QString& emoji) {
    QWidget* tile = booking_ui::box(colors::withAlpha(AppColors::primary(), 0.15), QColor(), 12);
    tile->setObjectName(QStringLiteral("facilityEmoji"));
    // The card gives its picture the same 46 by 46, so the texts beside it line up with either
    // one.
    tile->setFixedSize(px(46), px(46));
    auto* text = ui::text(emoji, ui::TextStyle::of(22, 400));
    text->setAlignment(Qt::AlignCenter);
    tile->setLayout(ui::hbox({text}));
    return tile;
}

}  // namespace

FacilityBookingFlow::FacilityBookingFlow(core::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(QStringLiteral("facilityBookingFlow"));
    // A day is set before any facility can be chosen, so the first slot load already has a date to
    // ask for.
    m_selectedDay = core::currentDate();
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    // m_loading starts as true, so this first draw shows the loader. _loadFacilities then runs on
    // its own as a detached task; its failures end in m_error, not here.
    rebuild();
    _loadFacilities();
}

// Asks for the activity types, then for the facilities of each type, and joins them into one flat
// list in reply order. It also serves as the retry of the error view, which is why it resets the
// flags itself.
QCoro::Task<void> FacilityBookingFlow::_loadFacilities() {
    // The widget can be destroyed during an await. The QPointer then turns null, so it is tested
    // after each await before a member is touched.
    QPointer<FacilityBookingFlow> self(this);
    m_loading = true;
    m_error.reset();
    rebuild();
    // The local shared_ptr keeps the service alive across the awaits, whatever the container does
    // meanwhile.
    std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    // Results gather in a local list and reach m_facilities only when every type has answered. If
    // one type fails, the whole load fails and the partial list is discarded.
    QList<QJsonObject> collected;
    try {
        const QJsonArray types = co_await service->getFacilityActivityTypes();
        if (!self) co_return;
        for (const QJsonValue& t : types) {
            if (!t.isObject()) continue;
            const QJsonObject type = t.toObject();
            const QJsonValue id = type.value(L("id"));
            // A type without an id cannot be asked for its facilities, so it is skipped rather
            // than failing the load.
            if (id.isUndefined() || id.isNull()) continue;
            const QString typeId = json::textOf(id);
            // One type after the other, never in parallel.
            const QJsonArray facilities = co_await service->getFacilitiesForType(typeId);
            if (!self) co_return;
            for (const QJsonValue& f : facilities)
                if (f.isObject()) collected.append(fb::facilityOfType(f.toObject(), type));
        }
    } catch (const std::exception& e) {
        // Taken while the handler is active, because loadFailureText works from the exception
        // pointer and not from the text that is logged.
        const std::exception_ptr failure = std::current_exception();
        if (!self) co_return;
        core::logLine(QStringLiteral("[Facilities] list not loaded: ") + QString::fromUtf8(e.what()));
        self->m_loading = false;
        self->m_error = loadFailureText(failure, AppLang::t(QStringLiteral("Impossibile caricare le strutture")));
        self->rebuild();
        co_return;
    }
    self->m_facilities = std::move(collected);
    self->m_loading = false;
    self->rebuild();
}

// Loads the start times for the current facility and day. Every call takes a new number, so two
// quick day taps make requests 1 and 2, and the answer to 1 finds m_slotRequest at 2 and is
// ignored.
QCoro::Task<void> FacilityBookingFlow::_loadSlots() {
    if (!m_facility) co_return;
    QPointer<FacilityBookingFlow> self(this);
    const int request = ++m_slotRequest;
    m_slotsLoading = true;
    m_slotsError = false;
    // The old times and the chosen one go before the await, so the confirm button is disabled
    // while loading and a time of the previous day cannot be sent.
    m_slots.clear();
    m_selectedSlot.reset();
    rebuild();
    // Facility id and day are copied into locals, since both members may change while the reply is
    // on its way.
    const QString facilityId = flowText(*m_facility, L("id"));
    const QString day = m_selectedDay.toString(QStringLiteral("yyyy-MM-dd"));
    std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    try {
        const QJsonArray reply = co_await service->getFacilitySlots(facilityId, day);
        // An answer for a day or facility chosen before the current one is dropped.
        if (!self || request != self->m_slotRequest) co_return;
        QList<QJsonObject> slots;
        for (const QJsonValue& v : reply)
            if (v.isObject()) slots.append(v.toObject());
        self->m_slots = std::move(slots);
        self->m_slotsLoading = false;
    } catch (const std::exception& e) {
        // A late failure is dropped like a late answer; otherwise it would put an error over the
        // newer load.
        if (!self || request != self->m_slotRequest) co_return;
        core::logLine(QStringLiteral("[Facilities] slots not loaded: ") + QString::fromUtf8(e.what()));
        self->m_slotsLoading = false;
        self->m_slotsError = true;
    }
    self->rebuild();
}

void FacilityBookingFlow::chooseFacility(const QJsonObject& facility) {
    // Stored before the load starts, because the argument may live in the handler of the tapped
    // card and the redraw replaces that card. The selected day is kept, so a second facility opens
    // on the day chosen for the first.
    m_facility = facility;
    _loadSlots();
}

void FacilityBookingFlow::chooseDay(const QDate& day) {
    // The chosen time needs no reset here, as _loadSlots clears it.
    m_selectedDay = day;
    _loadSlots();
}

// Needs no request: the redraw alone recolours the chips and enables the confirm button.
void FacilityBookingFlow::chooseSlot(const QString& start) {
    m_selectedSlot = start;
    rebuild();
}

void FacilityBookingFlow::goBack() {
    m_facility.reset();
    m_slots.clear();
    m_selectedSlot.reset();
    ++m_slotRequest;  // a slot answer still on its way belongs to nothing now
    // Cleared by hand because the dropped answer returns before the line that would clear it.
    m_slotsLoading = false;
    rebuild();
}

void FacilityBookingFlow::closeFlow() { popRoute(this); }

QCoro::Task<void> FacilityBookingFlow::_confirm() {
    // m_booking also blocks a second tap while the first booking is running, so one choice is not
    // sent twice.
    if (!m_facility || !m_selectedSlot || m_booking) co_return;
    QPointer<FacilityBookingFlow> self(this);
    m_booking = true;
    rebuild();
    // The three values are copied before the await, so the request keeps what was chosen at the
    // tap.
    const QString facilityId = flowText(*m_facility, L("id"));
    const QString day = m_selectedDay.toString(QStringLiteral("yyyy-MM-dd"));
    const QString start = *m_selectedSlot;
    std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    try {
        co_await service->bookFacility(day, facilityId, start);
        if (!self) co_return;
        self->m_booking = false;
        // From here _buildBody shows the success view whatever the other flags say.
        self->m_done = true;
        self->rebuild();
        core::Clock::instance().singleShot(1400, self, [self] {
            // After 1400 ms the flow closes only if it still exists and no other surface lies on
            // top of it.
            if (self && isTopmostSurface(self)) self->closeFlow();
        });
    } catch (const std::exception& e) {
        if (!self) co_return;
        self->m_booking = false;
        QString message = AppLang::t(QStringLiteral("Prenotazione non riuscita, riprova"));
        bool reload = false;
        if (const auto* http = dynamic_cast<const http::HttpError*>(&e)) {
            const std::optional<int> status = http->statusCode();
            // Both codes are treated as a time that can no longer be booked. An error without a
            // status compares unequal to either and keeps the general message.
            if (status == 400 || status == 409) {
                message = AppLang::t(QStringLiteral("Questo orario non è più disponibile"));
                reload = true;
            }
        }
        self->rebuild();
        showAppToast(self, message, ToastOptions::errorIf(true));
        // The reload fetches fresh times and clears the chosen one. After any other failure the
        // choice stays, so the client can press confirm again.
        if (reload) self->_loadSlots();
    }
}

void FacilityBookingFlow::rebuild() {
    // The day strip keeps its scroll position across redraws.
    if (auto* strip = findChild<QScrollArea*>(QStringLiteral("facilityDayStrip")))
        m_stripScroll = strip->horizontalScrollBar()->value();
    ui::clear(m_column);
    m_column->addWidget(_buildHeader());
    // The stretch of 1 gives the body all the height the header leaves.
    m_column->addWidget(_buildBody(), 1);
}

QWidget* FacilityBookingFlow::_buildHeader() {
    auto* header = new QWidget();
    header->setObjectName(QStringLiteral("facilityHeader"));
    auto* row = ui::hbox({});
    // No way back is offered from the success view, nor on the list, where no facility is chosen.
    if (m_facility && !m_done) {
        auto* back = new AppActionIconButton(AppIcons::arrowBack, [this] { goBack(); }, AppIconButtonLook{false, true});
        back->setObjectName(QStringLiteral("facilityBack"));
        back->setTip(AppLang::t(QStringLiteral("Indietro")));
        ui::add(row, {back, ui::gap(6)});
    }
    // The emoji may be empty, and trimming then removes the space left in front of the name.
    const QString title = !m_facility ? AppLang::t(QStringLiteral("Prenota una Struttura"))
                                      : QString(flowText(*m_facility, L("activity_type_emoji")) + QLatin1Char(' ') +
                                                flowText(*m_facility, L("name")))
                                            .trimmed();
    row->addWidget(booking_ui::elided(title, ui::TextStyle::of(18, 800, ClientColors::textPrimary()), QStringLiteral("facilityTitle")),
                   1);
    auto* close = new AppCloseButton([this] { closeFlow(); });
    close->setObjectName(QStringLiteral("facilityClose"));
    row->addWidget(close);
    header->setLayout(ui::padding(row, 18, 14, 14, 10));
    return header;
}

QWidget* FacilityBookingFlow::_buildMessage(const QString& text, std::function<void()> retry) {
    LoadErrorView::Options look;
    look.messageName = QStringLiteral("facilityMessageText");
    look.retryName = QStringLiteral("facilityRetry");
    // An empty function means a plain message: no retry button is shown and no signal connected.
    // It is read here, before the function is moved into the connection.
    look.retryShown = bool(retry);
    auto* area = new LoadErrorView(text, look);
    area->setObjectName(QStringLiteral("facilityMessage"));
    if (retry) connect(area, &LoadErrorView::retryRequested, this, std::move(retry));
    return area;
}

// Picks one view, and the order of the tests is the rule: success first, then the loader, then a
// failed load, and only then an empty list, so "no facilities" is said only after a load that
// worked. Slot loading and slot errors are handled deeper, inside the picker.
QWidget* FacilityBookingFlow::_buildBody() {
    if (m_done) return _buildSuccess();
    if (m_loading) {
        auto* area = new QWidget();
        auto* box = new QVBoxLayout(area);
        box->addWidget(new AppLoader(area, 32), 0, Qt::AlignCenter);
        area->setObjectName(QStringLiteral("facilityLoading"));
        return area;
    }
    if (m_error) return _buildMessage(*m_error, [this] { _loadFacilities(); });
    if (m_facilities.isEmpty()) return _buildMessage(AppLang::t(QStringLiteral("Nessuna struttura prenotabile nella tua palestra")));
    if (!m_facility) return _buildFacilityList();
    // Reached only with a facility set, which _buildSlotPicker relies on when it dereferences
    // m_facility.
    return _buildSlotPicker();
}

QWidget* FacilityBookingFlow::_buildSuccess() {
    auto* area = new QWidget();
    area->setObjectName(QStringLiteral("facilitySuccess"));
    auto* box = new QVBoxLayout(area);
    box->addStretch();
    const QColor green = QColor::fromRgba(fb::kGreen);
    // The radius of 32 is half the side of 64, which makes the box a circle.
    QWidget* circle = booking_ui::box(colors::withAlpha(green, 0.15), QColor(), 32);
    circle->setFixedSize(px(64), px(64));
    circle->setLayout(ui::hbox({booking_ui::icon(QStringLiteral("check-lg"), 30, green)}));
    box->addWidget(circle, 0, Qt::AlignHCenter);
    box->addSpacing(px(14));
    auto* title = ui::text(AppLang::t(QStringLiteral("Prenotazione confermata!")), ui::TextStyle::of(18, 800, ClientColors::textPrimary()));
    title->setAlignment(Qt::AlignCenter);
    box->addWidget(title);
    box->addSpacing(px(6));
    // Reads like "Campo 1 · 25 Mar · 18:00". The value_or calls keep the line buildable if a
    // choice is not set.
    const QString line = flowText(m_facility.value_or(QJsonObject()), L("name")) + QStringLiteral(" · ") +
                         fb::dayLabel(m_selectedDay) + QStringLiteral(" · ") + m_selectedSlot.value_or(QString());
    auto* detail = ui::text(line, ui::TextStyle::of(13.5, 500, ClientColors::textSecondary()));
    detail->setObjectName(QStringLiteral("facilitySuccessLine"));
    detail->setAlignment(Qt::AlignCenter);
    box->addWidget(detail);
    box->addStretch();
    return area;
}

QWidget* FacilityBookingFlow::_buildFacilityList() {
    auto* scroll = new QScrollArea();
    scroll->setObjectName(QStringLiteral("facilityList"));
    // Lets the inner widget follow the viewport's width, so long names are shortened instead of
    // scrolling sideways.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inner = new QWidget();
    auto* column = new QVBoxLayout(inner);
    ui::padding(column, 18, 4, 18, 18);
    ui::spacing(column, 10);
    for (int i = 0; i < m_facilities.size(); ++i) column->addWidget(_buildFacilityCard(m_facilities.at(i), i));
    // Takes up the spare height, so a short list stays at the top.
    column->addStretch(1);
    scroll->setWidget(inner);
    ui::clearScrollArea(scroll);
    return scroll;
}

QWidget* FacilityBookingFlow::_buildFacilityCard(const QJsonObject& facility, int index) {
    QPointer<FacilityBookingFlow> self(this);
    booking_ui::Tile::Look look;
    look.fill = ClientColors::fg(0.04);
    look.hoverFill = ClientColors::fg(0.07);
    look.border = ClientColors::fg(0.08);
    look.radius = 16;
    // The handler holds its own copy of the facility, so it does not depend on m_facilities or on
    // the index.
    auto* card = new booking_ui::Tile(look, [self, facility] {
        if (self) self->chooseFacility(facility);
    });
    card->setObjectName(QStringLiteral("facilityCard_") + QString::number(index));
    const QString name = flowText(facility, L("name"));
    card->setAccessibleName(name);

    // The leading tile: the picture, the emoji when there is none or it fails.
    const QString image = flowText(facility, L("image_url"));
    const QString emoji = flowText(facility, L("activity_type_emoji"));
    QWidget* lead = nullptr;
    if (!image.isEmpty()) {
        NetImageOptions o;
        o.url = image;
        o.size = NetImageSize::thumb;
        o.radius = 12;
        o.fit = NetImageFit::cover;
        lead = new NetImage(o, nullptr, nullptr, emojiBox(emoji));
        lead->setFixedSize(px(46), px(46));
    } else {
        lead = emojiBox(emoji);
    }

    auto* titleRow = ui::hbox({booking_ui::elided(name, ui::TextStyle::of(15, 800, ClientColors::textPrimary()),
                                                  QStringLiteral("facilityCardName"))});
    if (facility.value(L("requires_booking")).toBool()) {
        const QColor accent = AppColors::primary();
        QWidget* badge = booking_ui::box(colors::withAlpha(accent, 0.16), QColor(), 5);
        badge->setObjectName(QStringLiteral("facilityRequiresBooking"));
        badge->setLayout(ui::padding(ui::hbox({booking_ui::label(QStringLiteral("RICHIESTA"), ui::TextStyle::of(9, 800, accent))}), 6, 2));
        ui::add(titleRow, {ui::gap(6), badge});
    }
    titleRow->addStretch(1);
    auto* texts = ui::vbox({});
    texts->addLayout(titleRow);
    texts->addWidget(booking_ui::elided(flowText(facility, L("activity_type_name")),
                                        ui::TextStyle::of(12.5, 500, ClientColors::textSecondary()), QStringLiteral("facilityCardType")));
    auto* top = ui::hbox({lead, ui::gap(12)});
    top->addLayout(texts, 1);
    top->addWidget(booking_ui::icon(QStringLiteral("chevron-right"), 15, ClientColors::textTertiary()));

    const fb::PriceLabel price = fb::priceLabel(facility);
    // A facility without a readable slot_duration is shown as "60 min".
    auto* meta = ui::hbox({booking_ui::icon(QStringLiteral("clock"), 12, ClientColors::textSecondary()), ui::gap(5),
                           booking_ui::label(QString::number(flowWhole(facility, L("slot_duration"), 60)) + QStringLiteral(" min"),
                                             ui::TextStyle::of(12, 600, ClientColors::textSecondary()), QStringLiteral("facilityCardDuration")),
                           ui::gap(7), booking_ui::dot(3, ClientColors::textTertiary()), ui::gap(7),
                           booking_ui::label(price.text, ui::TextStyle::of(12, 700, price.color), QStringLiteral("facilityCardPrice")),
                           ui::stretch()});
    // Placed after the stretch, so it sits at the right edge; without an occupancy nothing is
    // added.
    if (const std::optional<fb::Occupancy> inside = fb::occupancy(facility)) {
        ui::add(meta, {booking_ui::icon(QStringLiteral("people-fill"), 12, inside->color), ui::gap(4),
                       booking_ui::label(inside->text, ui::TextStyle::of(12, 700, inside->color), QStringLiteral("facilityCardOccupancy"))});
    }
    auto* column = ui::vbox({});
    column->addLayout(top);
    column->addSpacing(px(10));
    column->addLayout(meta);
    card->setLayout(ui::padding(column, 14, 12));
    return card;
}

QWidget* FacilityBookingFlow::_buildDayStrip() {
    auto* scroll = new QScrollArea();
    scroll->setObjectName(QStringLiteral("facilityDayStrip"));
    scroll->setFixedHeight(px(74));
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* inner = new QWidget();
    auto* row = new QHBoxLayout(inner);
    row->setContentsMargins(0, 0, 0, 0);
    ui::spacing(row, 8);
    QPointer<FacilityBookingFlow> self(this);
    // The days are counted from the current date at every redraw, not from the selected day, so
    // choosing a day does not shift the strip.
    for (const QDate& day : fb::dayStrip(core::currentDate())) {
        const bool chosen = day == m_selectedDay;
        booking_ui::Tile::Look look;
        look.fill = chosen ? AppColors::primary() : ClientColors::fg(0.05);
        // The chosen day keeps its fill under the pointer; only the others react.
        look.hoverFill = chosen ? look.fill : ClientColors::fg(0.09);
        look.radius = 14;
        auto* chip = new booking_ui::Tile(look, [self, day] {
            if (self) self->chooseDay(day);
        });
        chip->setObjectName(QStringLiteral("facilityDay_") + day.toString(Qt::ISODate));
        chip->setFixedSize(px(56), px(64));
        auto* caps = ui::text(fb::weekdayCaps(day), ui::TextStyle::of(10.5, 700, chosen ? QColor(255, 255, 255, 210) : ClientColors::textSecondary()));
        caps->setAlignment(Qt::AlignCenter);
        auto* number = ui::text(QString::number(day.day()), ui::TextStyle::of(18, 800, chosen ? QColor(Qt::white) : ClientColors::textPrimary()));
        number->setAlignment(Qt::AlignCenter);
        chip->setLayout(ui::padding(ui::vbox({ui::stretch(), caps, ui::gap(2), number, ui::stretch()}), 2));
        row->addWidget(chip);
    }
    row->addStretch(1);
    scroll->setWidget(inner);
    ui::clearScrollArea(scroll);
    const int keep = m_stripScroll;
    scroll->horizontalScrollBar()->setValue(keep);
    return scroll;
}

QWidget* FacilityBookingFlow::_slotChip(const QString& start, int booked) {
    // The capacity belongs to the facility and the booked count to the slot: 12 and 9 give "9/12"
    // on the chip.
    const int max = flowWhole(m_facility.value_or(QJsonObject()), L("max_participants"), 0);
    const fb::SlotFill fill = fb::slotFill(booked, max);
    const bool chosen = m_selectedSlot && *m_selectedSlot == start;
    QPointer<FacilityBookingFlow> self(this);
    booking_ui::Tile::Look look;
    look.fill = chosen ? AppColors::primary() : ClientColors::fg(0.04);
    look.hoverFill = chosen ? look.fill : ClientColors::fg(0.08);
    look.border = chosen ? QColor() : ClientColors::fg(0.10);
    look.radius = 12;
    auto* chip = new booking_ui::Tile(look, [self, start] {
        if (self) self->chooseSlot(start);
    });
    chip->setObjectName(QStringLiteral("facilitySlot_") + start);
    chip->setAccessibleName(start);
    auto* time = ui::text(start, ui::TextStyle::of(14, 800, chosen ? QColor(Qt::white) : ClientColors::textPrimary()));
    time->setAlignment(Qt::AlignCenter);
    auto* column = ui::vbox({time});
    if (fill.label) {
        // The fill colours are meant for the pale chip; on the chosen one, filled with the primary
        // colour, the label turns white like the time.
        const QColor c = chosen ? QColor(Qt::white) : fill.color;
        auto* label = booking_ui::label(*fill.label, ui::TextStyle::of(9, 700, c), QStringLiteral("facilitySlotFill"));
        ui::add(column, {ui::gap(2), ui::hbox({ui::stretch(), booking_ui::icon(QStringLiteral("people-fill"), 9, c), ui::gap(3), label, ui::stretch()})});
    }
    chip->setLayout(ui::padding(column, 14, 8));
    chip->setMinimumWidth(px(76));
    return chip;
}

QWidget* FacilityBookingFlow::_buildSlotArea() {
    // Loading and failure are tested before the list, because m_slots is empty in both cases and
    // would otherwise read as a day without times.
    if (m_slotsLoading) {
        auto* area = new QWidget();
        area->setObjectName(QStringLiteral("facilitySlotsLoading"));
        auto* box = new QVBoxLayout(area);
        box->addWidget(new AppLoader(area, 28), 0, Qt::AlignCenter);
        return area;
    }
    if (m_slotsError) return _buildMessage(AppLang::t(QStringLiteral("Impossibile caricare gli orari")), [this] { _loadSlots(); });
    // Slots without a start time are dropped first, since that text is what gets shown, marked as
    // chosen and sent with the booking. If none remain, the client sees the empty message and not
    // a blank area.
    QList<std::pair<QString, int>> shown;
    for (const QJsonObject& s : m_slots) {
        const QString start = flowText(s, L("start_time"));
        if (start.isEmpty()) continue;
        shown.append({start, flowWhole(s, L("booked"), 0)});
    }
    if (shown.isEmpty()) return _buildMessage(AppLang::t(QStringLiteral("Nessun orario disponibile per questo giorno")));
    auto* scroll = new QScrollArea();
    scroll->setObjectName(QStringLiteral("facilitySlots"));
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inner = new QWidget();
    auto* wrap = new WrapLayout(px(8), px(8), inner);
    for (const auto& [start, booked] : shown) wrap->addWidget(_slotChip(start, booked));
    scroll->setWidget(inner);
    ui::clearScrollArea(scroll);
    return scroll;
}

QWidget* FacilityBookingFlow::_buildConfirmButton() {
    const bool enabled = m_selectedSlot && !m_booking;
    booking_ui::Tile::Look look;
    // While a booking runs the button cannot be pressed but keeps the primary fill, so the loader
    // appears on the same colour.
    look.fill = enabled || m_booking ? AppColors::primary() : ClientColors::fg(0.08);
    look.hoverFill = enabled ? AppColors::primary().lighter(108) : look.fill;
    look.radius = 14;
    QPointer<FacilityBookingFlow> self(this);
    // Stays empty when the button is disabled, so the tile has no action to run.
    std::function<void()> press;
    if (enabled)
        press = [self] {
            if (self) self->_confirm();
        };
    auto* button = new booking_ui::Tile(look, press);
    button->setObjectName(QStringLiteral("facilityConfirm"));
    button->setFixedHeight(px(50));
    QWidget* inside = nullptr;
    if (m_booking) {
        inside = new AppLoader(nullptr, 22);
    } else {
        // Without a chosen time the button asks for one; with one it repeats the choice, such as
        // "Conferma · 25 Mar · 18:00".
        const QString text = !m_selectedSlot ? AppLang::t(QStringLiteral("Scegli un orario"))
                                             : AppLang::tArgs(QStringLiteral("Conferma · {d} · {s}"),
                                                              {{QStringLiteral("d"), fb::dayLabel(m_selectedDay)},
                                                               {QStringLiteral("s"), *m_selectedSlot}});
        auto* label = booking_ui::label(text, ui::TextStyle::of(15, 800, enabled ? QColor(Qt::white) : ClientColors::textTertiary()),
                                        QStringLiteral("facilityConfirmText"));
        label->setAlignment(Qt::AlignCenter);
        inside = label;
        button->setAccessibleName(text);
    }
    button->setLayout(ui::hbox({ui::stretch(), inside, ui::stretch()}));
    return button;
}

QWidget* FacilityBookingFlow::_buildSlotPicker() {
    auto* page = new QWidget();
    page->setObjectName(QStringLiteral("facilitySlotPicker"));
    auto* column = new QVBoxLayout(page);
    ui::padding(column, 18, 4, 18, 16);
    column->setSpacing(px(12));
    const QString image = flowText(*m_facility, L("image_url"));
    if (!image.isEmpty()) {
        NetImageOptions o;
        o.url = image;
        o.size = NetImageSize::feed;
        o.height = 110;
        o.radius = 14;
        // A blank widget takes the place the emoji tile has on the card, and the fixed height
        // keeps the layout steady.
        auto* cover = new NetImage(o, nullptr, nullptr, new QWidget());
        cover->setObjectName(QStringLiteral("facilityCover"));
        cover->setFixedHeight(px(110));
        column->addWidget(cover);
    }
    // The strip does not depend on the slot flags, so another day can be chosen while times are
    // loading or after they failed.
    column->addWidget(_buildDayStrip());
    ui::TextStyle section = ui::TextStyle::of(11.5, 800, ClientColors::textTertiary());
    section.letterSpacing = 0.8;
    column->addWidget(ui::text(AppLang::t(QStringLiteral("ORARI DISPONIBILI")), section));
    // Only the slot area stretches, which keeps the confirm button at the bottom however many
    // times there are.
    column->addWidget(_buildSlotArea(), 1);
    column->addWidget(_buildConfirmButton());
    return page;
}
