/*
 * Builds the sheet on which a nutritionist books a consultation, along with the plain date, name
 * and availability rules it uses. The sheet's members hold the choices: each setter stores one
 * value and calls rebuild(), which redraws the fields from those members, so display and state
 * stay in step. Pickers are coroutines that wait for a sheet or time picker and then go through a
 * setter. book() sends the values, invalidates the appointments provider and calls onBooked, which
 * showNewAppointmentSheet() ties to closing the route. A sheet can be destroyed during any wait,
 * so code after a co_await checks a QPointer before touching members.
 */
#include "screens/nutritionist/new_appointment_sheet.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "platform/crash_reporting.h"
#include "providers/nutritionist_data_providers.h"
#include "screens/nutritionist/availability_editor.h"
#include "services/nutritionist_service.h"
#include "utils/api_error_text.h"
#include "widgets/app_button.h"
#include "widgets/app_sheets.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/calendar/agenda_common.h"
#include "widgets/layout.h"
#include "widgets/initial_avatar.h"
#include "widgets/search_field.h"
#include "widgets/tinted_box.h"
#include "widgets/time_picker.h"
#include "widgets/wrap_layout.h"
#include "utils/calendar_names.h"

#include <QHBoxLayout>
#include <algorithm>
#include <QJsonArray>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace booking_rules {

// A tapped day wins even when it lies in the past; only the anchor is moved up to today. With
// today 10 March, an anchor of 2 March gives 10 March, but a tap on 2 March stays 2 March.
QDate bookingDate(std::optional<QDate> tapped, const QDate& anchor, const QDate& today) {
    if (tapped) return *tapped;
    return anchor < today ? today : anchor;
}

QTime proposedStart(std::optional<int> minuteOfDay) {
    if (!minuteOfDay) return QTime(10, 0);
    // The clamp keeps the hour within 0 to 23, since QTime(24, 0) would be invalid. Integer
    // division then rounds down to the quarter: 592 gives hour 9 and 52 / 15 * 15 = 45, so 09:45,
    // and anything from 1439 up gives 23:45.
    const int m = std::clamp(*minuteOfDay, 0, 1439);
    return QTime(m / 60, (m % 60) / 15 * 15);
}

QString dayMonthLabel(const QDate& date) {
    using namespace calendar_names;
    return QStringLiteral("%1 %2 %3")
        .arg(weekday(date.dayOfWeek(), false, Form::full, Case::capitalised))
        .arg(date.day())
        .arg(month(date.month(), false, Form::abbreviated, Case::capitalised));
}

QString dateLabel(const QDate& date) { return dayMonthLabel(date) + QLatin1Char(' ') + QString::number(date.year()); }

// An empty text counts as missing, as does a value that is not a string, so a blank "name" still
// falls through to "username". The picker's rows use the default empty fallback, while the booking
// sheet passes "Cliente".
QString clientName(const QJsonObject& client, const QString& fallback) {
    const QJsonValue name = client.value(QLatin1String("name"));
    if (name.isString() && !name.toString().isEmpty()) return name.toString();
    const QJsonValue username = client.value(QLatin1String("username"));
    if (username.isString() && !username.toString().isEmpty()) return username.toString();
    return fallback;
}

// Matches the query as a substring and keeps the clients in their given order. The query is not
// trimmed, so spaces typed in it must match too. A name that is missing or not a string reads as
// empty and can't match.
QList<QJsonObject> searchClients(const QList<QJsonObject>& clients, const QString& query) {
    const QString q = query.toLower();
    if (q.isEmpty()) return clients;
    QList<QJsonObject> out;
    for (const QJsonObject& c : clients) {
        const QString name = c.value(QLatin1String("name")).toString().toLower();
        const QString username = c.value(QLatin1String("username")).toString().toLower();
        if (name.contains(q) || username.contains(q)) out.append(c);
    }
    return out;
}

// The first of each pair is the key that m_type holds and book() sends; the second is only shown
// on the chip. The list is a function-local static, so the returned reference stays valid for
// callers that loop over it.
const QList<std::pair<QString, QString>>& consultationTypes() {
    static const QList<std::pair<QString, QString>> types{{QStringLiteral("consultation"), QStringLiteral("Consulenza")},
                                                          {QStringLiteral("meal_planning"), QStringLiteral("Piano alimentare")},
                                                          {QStringLiteral("diet_review"), QStringLiteral("Revisione dieta")},
                                                          {QStringLiteral("follow_up"), QStringLiteral("Follow-up")}};
    return types;
}

const QList<int>& durations() {
    static const QList<int> minutes{30, 45, 60, 90};
    return minutes;
}

// None means either that the consultation fits or that nothing can be said, as with an invalid
// date or unreadable hours. The text is advice for the sheet to show and does not stop a booking.
std::optional<QString> outsideAvailability(const QList<AvailabilityDaySlot>& week, const QDate& date, const QTime& start, int minutes) {
    if (!date.isValid() || !start.isValid()) return std::nullopt;
    const int day = date.dayOfWeek() - 1;  // 0 is Monday, as the weekly hours count
    const QString dayName = calendar_names::weekday(date.dayOfWeek(), false);
    const auto slot = std::find_if(week.begin(), week.end(), [day](const AvailabilityDaySlot& s) { return s.day == day; });
    // Italian weekday names are masculine except "domenica", hence the separate article for
    // Sunday.
    const QString article = date.dayOfWeek() == Qt::Sunday ? QStringLiteral("La ") : QStringLiteral("Il ");
    // A day that is absent from the week is treated like one that is switched off. The enabled
    // test must come second, because end() can't be dereferenced.
    if (slot == week.end() || !slot->enabled)
        return article + dayName + QStringLiteral(" non ricevi: l'appuntamento è fuori dalla tua disponibilità. Puoi crearlo comunque.");
    const QTime from = QTime::fromString(slot->start, QStringLiteral("HH:mm"));
    const QTime to = QTime::fromString(slot->end, QStringLiteral("HH:mm"));
    if (!from.isValid() || !to.isValid()) return std::nullopt;
    // Times are compared as minutes from midnight because QTime can't go past 23:59. A start at
    // 23:30 lasting 60 minutes runs from 1410 to 1470, which is still recognised as ending after a
    // close at 1440.
    const int begin = start.hour() * 60 + start.minute();
    const int end = begin + minutes;
    const int open = from.hour() * 60 + from.minute();
    // A closing time of 00:00 means the end of the day. For hours of 18:00–00:00 the close becomes
    // 1440; read as 0, it would put every consultation outside.
    const int close = to == QTime(0, 0) ? 24 * 60 : to.hour() * 60 + to.minute();
    // Both limits belong to the opening hours. With a close at 17:00 (1020), 60 minutes from 16:00
    // end at 1020 and fit, while the same from 16:15 end at 1035 and bring the warning.
    if (begin >= open && end <= close) return std::nullopt;
    return QStringLiteral("Fuori dalla tua disponibilità (") + dayName + QLatin1Char(' ') + slot->start + QString::fromUtf8("–") + slot->end +
           QStringLiteral("). Puoi crearlo comunque.");
}

}  // namespace booking_rules

namespace {

QLabel* bookingCaption(const QString& text) { return ui::text(text, ui::TextStyle::of(11, 800, ClientColors::textSecondary())); }

// A choice chip: filled with the accent when chosen.
QWidget* bookingChip(const QString& label, bool chosen, const QString& name, std::function<void()> onTap) {
    TintedBox::Look look;
    look.fill = chosen ? AppColors::primary() : ClientColors::fg(0.06);
    look.border = chosen ? QColor(Qt::transparent) : ClientColors::fg(0.10);
    look.borderWidth = chosen ? 0 : 1;
    look.radius = 999;
    // Created without a parent: the layout the caller adds it to gives it one, and with it an
    // owner. The same holds for the rows made by bookingValue().
    auto* chip = new TintedBox(look);
    chip->setObjectName(name);
    chip->setAccessibleName(label);
    chip->setOnTap(std::move(onTap));
    // A fixed policy keeps the chip at its own size, so the surrounding layout can't stretch it.
    chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(chip);
    ui::padding(row, 14, 7, 14, 7);
    row->addWidget(ui::text(label, ui::TextStyle::of(13, 700, chosen ? QColor(Qt::white) : ClientColors::textPrimary())));
    return chip;
}

// A tappable value row (client, time).
QWidget* bookingValue(const QString& text, bool muted, const QString& name, std::function<void()> onTap) {
    TintedBox::Look look;
    look.fill = ClientColors::fg(0.05);
    look.radius = 12;
    auto* box = new TintedBox(look);
    box->setObjectName(name);
    box->setAccessibleName(text);
    box->setOnTap(std::move(onTap));
    auto* row = new QHBoxLayout(box);
    ui::padding(row, 14, 11, 14, 11);
    // The stretch of 1 gives the text all the spare width, which pushes the chevron to the right
    // edge.
    row->addWidget(ui::text(text, ui::TextStyle::of(14, 600, muted ? ClientColors::textTertiary() : ClientColors::textPrimary())), 1);
    row->addWidget(new AppGlyphIcon(AppIcons::chevronRight, 16, ClientColors::textTertiary()));
    return box;
}

// The client picker's content: a search field and the rows.
class ClientPickerView : public QWidget {
public:
    // Works on its own copy of the clients and doesn't close itself: a tap hands the whole client
    // object to onPick, and the caller decides what follows. m_rows has to be created before the
    // first fill(), which writes into it.
    ClientPickerView(QList<QJsonObject> clients, std::optional<QString> chosenId, std::function<void(const QJsonObject&)> onPick)
        : m_clients(std::move(clients)), m_chosen(std::move(chosenId)), m_onPick(std::move(onPick)) {
        setObjectName(QStringLiteral("clientPicker"));
        auto* column = new QVBoxLayout(this);
        ui::padding(column, 16, 8, 16, 16);
        column->setSpacing(px(10));
        column->addWidget(kitGrabHandle(), 0, Qt::AlignHCenter);
        auto* search = new AppSearchField(QStringLiteral("Cerca cliente..."), [this](const QString& t) { fill(t); }, nullptr, true);
        search->setObjectName(QStringLiteral("clientPickerSearch"));
        column->addWidget(search);
        auto* scroll = new QScrollArea();
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* body = new QWidget();
        m_rows = new QVBoxLayout(body);
        m_rows->setContentsMargins(0, 0, 0, 0);
        m_rows->setSpacing(px(2));
        scroll->setWidget(body);
        ui::clearScrollArea(scroll);
        column->addWidget(scroll, 1);
        // An empty query matches everyone, so the picker opens with the full list.
        fill(QString());
    }
    int shownRows() const { return m_shown; }

private:
    // Runs once at construction and again from the search field's callback. It empties the list
    // and builds the rows anew, so nothing may keep a pointer to a row between two searches.
    void fill(const QString& query) {
        ui::clear(m_rows);
        const QList<QJsonObject> found = booking_rules::searchClients(m_clients, query);
        // Counts matching clients only, so it is 0 while the "Nessun cliente trovato" line is on
        // view.
        m_shown = int(found.size());
        if (found.isEmpty()) {
            QLabel* none = ui::text(QStringLiteral("Nessun cliente trovato"), ui::TextStyle::of(13, 500, ClientColors::textSecondary()));
            none->setObjectName(QStringLiteral("clientPickerEmpty"));
            none->setAlignment(Qt::AlignHCenter);
            m_rows->addWidget(none);
        }
        for (const QJsonObject& c : found) {
            TintedBox::Look look;
            look.fill = Qt::transparent;
            look.radius = 12;
            auto* row = new TintedBox(look);
            const QString id = c.value(QLatin1String("id")).toString();
            row->setObjectName(QStringLiteral("clientPickerRow_") + id);
            const QString name = booking_rules::clientName(c);
            row->setAccessibleName(name);
            // The client is captured by value because `found` is gone once fill() returns, long
            // before a row is tapped.
            row->setOnTap([this, c] {
                if (m_onPick) m_onPick(c);
            });
            auto* line = new QHBoxLayout(row);
            ui::padding(line, 8, 6, 8, 6);
            line->setSpacing(px(10));
            line->addWidget(new InitialAvatar(name, 34, ClientColors::fg(0.08), ClientColors::textPrimary()));
            line->addWidget(ui::text(name, ui::TextStyle::of(14, 600, ClientColors::textPrimary())), 1);
            // The tick compares ids rather than names, so two clients of the same name are told
            // apart. Without an earlier choice m_chosen is empty and no row is ticked.
            if (m_chosen && *m_chosen == id) line->addWidget(new AppGlyphIcon(AppIcons::tickCircle, 18, AppColors::primary()));
            m_rows->addWidget(row);
        }
        // Takes up the height left below a short list, so the rows stay together at the top. It
        // belongs to the rebuilt content and is added on each fill.
        m_rows->addStretch();
    }

    QList<QJsonObject> m_clients;
    // The id chosen when the picker was opened; a tap does not update it.
    std::optional<QString> m_chosen;
    std::function<void(const QJsonObject&)> m_onPick;
    QVBoxLayout* m_rows = nullptr;
    int m_shown = 0;
};

}  // namespace

// The container is kept as a reference and used by later coroutines, so it must outlive the sheet.
// The client list is read once here; a provider without a value leaves it empty, and clients that
// arrive later do not appear in this sheet.
NewAppointmentSheet::NewAppointmentSheet(core::ProviderContainer& container, QDate date, QTime start, QWidget* parent)
    : QWidget(parent), m_container(container), m_date(date), m_start(start) {
    setObjectName(QStringLiteral("newAppointmentSheet"));
    // The practice's clients as held now; nobody waits for a load.
    const core::AsyncValue<QJsonObject> bundle = m_container.read(nutritionistDataProvider);
    if (bundle.hasValue())
        for (const QJsonValue& v : bundle.value().value(QLatin1String("clients")).toArray())
            if (v.isObject()) m_clients.append(v.toObject());
    auto* column = new QVBoxLayout(this);
    ui::padding(column, 20, 8, 20, 16);
    column->setSpacing(px(12));
    column->addWidget(kitGrabHandle(), 0, Qt::AlignHCenter);
    auto* header = new QHBoxLayout();
    header->addWidget(ui::text(QStringLiteral("Nuovo appuntamento"), ui::TextStyle::of(20, 800, ClientColors::textPrimary())), 1);
    // The button sits in the header, outside m_fields, so one instance lives as long as the sheet
    // and rebuild() merely updates its state.
    m_create = new AppActionButton(QStringLiteral("Crea"), [this] { book(); }, AppActionVariant::primary);
    m_create->setObjectName(QStringLiteral("newAppointmentCreate"));
    header->addWidget(m_create);
    column->addLayout(header);
    auto* scroll = new QScrollArea();
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget();
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(px(8));
    // Only this inner layout is emptied by rebuild(). The notes editor is added to bodyColumn
    // beside it, so typed text, cursor and focus survive a change of client, time, duration or
    // type.
    m_fields = new QVBoxLayout();
    m_fields->setSpacing(px(8));
    bodyColumn->addLayout(m_fields);
    bodyColumn->addWidget(bookingCaption(QStringLiteral("NOTE")));
    // Three lines of notes in the kit's filled box.
    TintedBox::Look notesLook;
    notesLook.fill = ClientColors::fg(0.05);
    notesLook.radius = 12;
    auto* notesBox = new TintedBox(notesLook);
    auto* notesLayout = new QVBoxLayout(notesBox);
    ui::padding(notesLayout, 8, 6, 8, 6);
    m_notes = new QPlainTextEdit();
    m_notes->setObjectName(QStringLiteral("newAppointmentNotes"));
    m_notes->setPlaceholderText(QStringLiteral("Note opzionali..."));
    m_notes->setFrameShape(QFrame::NoFrame);
    // The viewport's own fill is turned off and the Base colour made transparent so that the
    // tinted box behind the editor shows through.
    m_notes->viewport()->setAutoFillBackground(false);
    QPalette notesPalette = m_notes->palette();
    notesPalette.setColor(QPalette::Base, Qt::transparent);
    notesPalette.setColor(QPalette::Text, ClientColors::textPrimary());
    notesPalette.setColor(QPalette::PlaceholderText, ClientColors::textTertiary());
    m_notes->setPalette(notesPalette);
    m_notes->setFont(ui::TextStyle::of(14, 500).font());
    m_notes->setFixedHeight(px(72));
    notesLayout->addWidget(m_notes);
    bodyColumn->addWidget(notesBox);
    bodyColumn->addStretch();
    scroll->setWidget(body);
    ui::clearScrollArea(scroll);
    column->addWidget(scroll, 1);
    // Must come after m_fields and m_create are set, as it uses both. Drawing before the hours are
    // requested lets the sheet appear at once; loadAvailability() draws again if they arrive.
    rebuild();
    platform::runDetached(loadAvailability());
}

// The weekly hours, to say when a consultation falls outside them; without
// them (a failed read) the sheet says nothing of them and books as before.
QCoro::Task<void> NewAppointmentSheet::loadAvailability() {
    // The sheet may be closed while the request runs. The pointer then turns null, and the check
    // after the wait stops the coroutine before it writes to m_week.
    QPointer<NewAppointmentSheet> self(this);
    // The local shared_ptr keeps the service alive for the whole wait, even if the container lets
    // go of its own.
    const std::shared_ptr<NutritionistService> service = m_container.read(nutritionistServiceProvider);
    if (!service) co_return;
    QList<QJsonObject> slots;
    try {
        slots = co_await service->getAvailability();
    } catch (...) {
        co_return;
    }
    if (!self) co_return;
    // From here on m_week has a value and each rebuild checks the chosen time against it. After a
    // failed read it stays empty, which rebuild() takes as "hours unknown" and not as "closed all
    // week".
    m_week = availability::mergedWeek(slots);
    rebuild();
}

// Redraws the fields from the members and refreshes the create button. Any change to m_client,
// m_start, m_duration, m_type, m_week or m_saving has to be followed by a call, or the sheet goes
// on showing the old value. Widgets inside m_fields are replaced each time, so they can't hold
// state of their own.
void NewAppointmentSheet::rebuild() {
    ui::clear(m_fields);
    QPointer<NewAppointmentSheet> self(this);
    m_fields->addWidget(bookingCaption(QStringLiteral("DATA")));
    QLabel* date = ui::text(booking_rules::dateLabel(m_date), ui::TextStyle::of(15, 700, ClientColors::textPrimary()));
    date->setObjectName(QStringLiteral("newAppointmentDate"));
    m_fields->addWidget(date);
    m_fields->addWidget(bookingCaption(QStringLiteral("CLIENTE")));
    const QString who = m_client ? booking_rules::clientName(*m_client, QStringLiteral("Cliente")) : QStringLiteral("Seleziona cliente");
    // The handler doesn't wait for the task it gets back: a QCoro coroutine starts at once and
    // carries on by itself. The same goes for pickStart() below.
    m_fields->addWidget(bookingValue(who, !m_client, QStringLiteral("newAppointmentClient"), [self] {
        if (self) self->pickClient();
    }));
    m_fields->addWidget(bookingCaption(QStringLiteral("ORA")));
    m_fields->addWidget(bookingValue(m_start.toString(QStringLiteral("HH:mm")), false, QStringLiteral("newAppointmentTime"), [self] {
        if (self) self->pickStart();
    }));
    // Shown only once the hours are known and the choice falls outside them. It is recomputed on
    // each rebuild, so changing the start or duration can make it appear or go. The create button
    // takes no account of it.
    if (m_week)
        if (const std::optional<QString> outside = booking_rules::outsideAvailability(*m_week, m_date, m_start, m_duration)) {
            QLabel* note = ui::text(*outside, ui::TextStyle::of(12.5, 600, ClientColors::warningText()));
            note->setObjectName(QStringLiteral("newAppointmentOutsideHours"));
            note->setWordWrap(true);
            m_fields->addWidget(note);
        }
    m_fields->addWidget(bookingCaption(QStringLiteral("DURATA")));
    auto* durations = new QWidget();
    // Passing the widget as parent installs the layout on it, which is why durations->layout()
    // below returns this one.
    new WrapLayout(px(8), px(8), durations);
    for (int minutes : booking_rules::durations())
        durations->layout()->addWidget(bookingChip(QStringLiteral("%1m").arg(minutes), minutes == m_duration,
                                                   QStringLiteral("newAppointmentDuration_%1").arg(minutes), [self, minutes] {
                                                       if (self) self->setDuration(minutes);
                                                   }));
    m_fields->addWidget(durations);
    m_fields->addWidget(bookingCaption(QStringLiteral("TIPO")));
    auto* types = new QWidget();
    new WrapLayout(px(8), px(8), types);
    for (const auto& [key, label] : booking_rules::consultationTypes()) {
        const QString k = key;
        types->layout()->addWidget(bookingChip(label, key == m_type, QStringLiteral("newAppointmentType_") + key, [self, k] {
            if (self) self->setType(k);
        }));
    }
    m_fields->addWidget(types);
    m_create->setBusy(m_saving);
    // book() tests the same two conditions itself, because it is public and can be called without
    // the button.
    m_create->setEnabledOverride(m_client.has_value() && !m_saving);
}

void NewAppointmentSheet::setClient(const QJsonObject& client) {
    m_client = client;
    rebuild();
}

void NewAppointmentSheet::setStart(const QTime& start) {
    m_start = start;
    rebuild();
}

// The value isn't checked against durations(). Another number would be kept and sent, with no chip
// marked as chosen; setType() treats its key likewise.
void NewAppointmentSheet::setDuration(int minutes) {
    m_duration = minutes;
    rebuild();
}

void NewAppointmentSheet::setType(const QString& key) {
    m_type = key;
    rebuild();
}

QCoro::Task<void> NewAppointmentSheet::pickStart() {
    QPointer<NewAppointmentSheet> self(this);
    const QTime initial = m_start;
    QCoro::Task<std::optional<QTime>> picking = showAppTimePicker(this, initial);
    const std::optional<QTime> chosen = co_await std::move(picking);
    // Leaving the picker without a choice yields no value, and the earlier start stays.
    if (!self || !chosen) co_return;
    self->setStart(*chosen);
}

QCoro::Task<void> NewAppointmentSheet::pickClient() {
    QPointer<NewAppointmentSheet> self(this);
    // The builder works on copies of the list and the id, so it doesn't reach back into this sheet
    // when the picker is built.
    const QList<QJsonObject> clients = m_clients;
    std::optional<QString> chosenId;
    if (m_client) chosenId = m_client->value(QLatin1String("id")).toString();
    std::function<QWidget*(const DialogRoute<QJsonObject>&)> builder = [clients, chosenId](const DialogRoute<QJsonObject>& route) -> QWidget* {
        // Popping the route with the client both closes the picker and supplies the result awaited
        // below.
        return new ClientPickerView(clients, chosenId, [route](const QJsonObject& c) { route.pop(c); });
    };
    AppSheetOptions options;
    options.isScrollControlled = true;
    options.extent = SheetExtent{0.6, 0.4, 0.9};
    const QColor background = ClientColors::surface();
    QCoro::Task<std::optional<QJsonObject>> sheet = showAppBottomSheet<QJsonObject>(this, builder, background, options);
    const std::optional<QJsonObject> picked = co_await std::move(sheet);
    if (!self || !picked) co_return;
    self->setClient(*picked);
}

QCoro::Task<void> NewAppointmentSheet::book() {
    if (!m_client || m_saving) co_return;
    QPointer<NewAppointmentSheet> self(this);
    // Set before the first co_await, so a second tap during the request returns at the guard above
    // and can't book twice. The rebuild then shows the button as busy.
    m_saving = true;
    rebuild();
    const std::shared_ptr<NutritionistService> service = m_container.read(nutritionistServiceProvider);
    // Everything to be sent is copied into locals before the wait, so the request doesn't depend
    // on the sheet staying open.
    const QString clientId = m_client->value(QLatin1String("id")).toString();
    const QString date = m_date.toString(QStringLiteral("yyyy-MM-dd"));
    const int duration = m_duration;
    const QString trimmed = m_notes->toPlainText().trimmed();
    // Notes made only of spaces or line breaks are sent as no notes at all instead of an empty
    // text.
    const std::optional<QString> notes = trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
    const QString type = m_type;
    const QString start = m_start.toString(QStringLiteral("HH:mm"));
    // A direct reference to the container, since m_container is reached through `this` and the
    // sheet may be destroyed by the time the request ends.
    core::ProviderContainer& container = m_container;
    std::optional<QString> failure;
    try {
        QCoro::Task<QJsonObject> call = service->bookAppointment(clientId, date, duration, notes, type, start);
        co_await std::move(call);
        // Comes before the check on self: the booking exists on the server even if the sheet was
        // closed meanwhile, so the appointments must still be reloaded. A failed request jumps
        // past it.
        container.invalidate(nutritionistAppointmentsProvider);
    } catch (...) {
        // The text is only stored here, because the message needs a live sheet and that is checked
        // after the block.
        failure = apiErrorText(std::current_exception());
    }
    if (!self) co_return;
    // Cleared on success and failure alike; the rebuild then makes the button usable again for
    // another try.
    m_saving = false;
    rebuild();
    if (failure) {
        showAppToast(this, QStringLiteral("Errore: ") + *failure, ToastOptions::errorIf(true));
        co_return;
    }
    // Kept as the last step because the callback may close the sheet. It can be empty when the
    // sheet is created without showNewAppointmentSheet().
    if (onBooked) onBooked();
}

QCoro::Task<void> showNewAppointmentSheet(QWidget* context, core::ProviderContainer& container, QDate date, QTime start) {
    // The context can disappear while the sheet is open, so it is checked again before the toast
    // is shown on it.
    QPointer<QWidget> guard(context);
    core::ProviderContainer* c = &container;
    std::function<QWidget*(const DialogRoute<bool>&)> builder = [c, date, start](const DialogRoute<bool>& route) -> QWidget* {
        auto* sheet = new NewAppointmentSheet(*c, date, start);
        // The route is captured by value, so the callback stays usable after the builder has
        // returned.
        sheet->onBooked = [route] { route.pop(true); };
        return sheet;
    };
    AppSheetOptions options;
    options.isScrollControlled = true;
    options.extent = SheetExtent{0.75, 0.5, 0.95};
    const QColor background = ClientColors::surface();
    QCoro::Task<std::optional<bool>> sheet = showAppBottomSheet<bool>(context, builder, background, options);
    const std::optional<bool> booked = co_await std::move(sheet);
    // Closing the sheet without a booking yields no value, which value_or(false) turns into "no
    // toast".
    if (guard && booked.value_or(false)) showAppToast(guard, QStringLiteral("Appuntamento creato!"));
}
