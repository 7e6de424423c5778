/*
 * Builds the owner's page of gym facilities: the day's figures, facility cards, turnstile readers
 * and an occupancy calendar, with the sheets and dialogs opened from them. Small helpers turn
 * reply objects into texts, colours and sizes, and the screen's builders use them. _loadAll reads
 * the bundle into m_facilities, m_stats and m_occupancy and calls rebuild; _loadSchedulingData and
 * _loadReaders then follow and refresh just the calendar or the readers. Loads run as detached
 * coroutines, so after a wait they check that the page still exists and that their ticket is
 * current. A rebuild replaces the views but keeps the one calendar.
 */
#include "screens/owner/facilities/owner_facilities_screen.h"
#include "utils/number_text.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/async_value.h"
#include "core/http_types.h"
#include "core/log.h"
#include "core/router.h"
#include "core/wall_clock.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "platform/hosted_db.h"
#include "providers/gym_providers.h"
#include "providers/intent_providers.h"
#include "providers/owner_data_providers.h"
#include "providers/owner_service_provider.h"
#include "providers/session_providers.h"
#include "screens/owner/facilities/facility_occupancy.h"
#include "screens/owner/facilities/facility_row_views.h"
#include "screens/owner/facilities/owner_facilities_calendar.h"
#include "screens/shell/page_registry.h"
#include "services/api_client.h"
#include "services/owner_service.h"
#include "utils/api_error_text.h"
#include "utils/kiosk_devices.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_sheets.h"
#include "widgets/gym/facility_editor_dialog.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/desktop_layout_pieces.h"
#include "widgets/desk/kiosk_device_sheet.h"
#include "widgets/layout.h"
#include "widgets/load_error_view.h"
#include "widgets/network_image.h"
#include "widgets/onboarding/in_screen_spotlight.h"
#include "widgets/overlay_route.h"
#include "widgets/page_focus.h"
#include "widgets/skeleton.h"
#include "widgets/tinted_box.h"
#include "widgets/view_keys.h"
#include "widgets/wheel_pull_refresh.h"
#include "widgets/after_paint.h"
#include "utils/name_order.h"

#include <QApplication>
#include <QDateTime>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace fo = facility_occupancy;

namespace owner_facilities {

using L = QLatin1StringView;

// Only a rise needs its sign added, as QString::number writes the minus itself: 3 gives "+3
// rispetto a ieri" and -2 gives "-2 rispetto a ieri". Zero gets its own wording.
QString kpiDeltaText(qint64 d) {
    if (d == 0) return QStringLiteral("invariato rispetto a ieri");
    return (d >= 1 ? QStringLiteral("+") : QString()) + QString::number(d) + QStringLiteral(" rispetto a ieri");
}

// Singular and plural follow the active count, not the total: 1 of 5 gives "1 spazio attivo / 5",
// 0 of 5 gives "0 spazi attivi / 5".
QString activeSpacesNote(qint64 active, qint64 total) {
    return QString::number(active) + (active == 1 ? QStringLiteral(" spazio attivo") : QStringLiteral(" spazi attivi")) +
           QStringLiteral(" / ") + QString::number(total);
}

// Each bound belongs to the higher band: 49 is green, 50 and 79 are amber, 80 and above are red.
unsigned occupancyNoteRgb(qint64 percent) {
    if (percent < 50) return fo::kGreen;
    if (percent < 80) return fo::kAmber;
    return fo::kRed;
}

// Widths are logical pixels. A zero, negative or non-finite width, as a view may report before it
// is laid out, counts as 720 and so gives 3 columns. The result is at least 1, so cardWidth and
// the card loop can divide by it.
int cardColumns(double w) {
    if (!std::isfinite(w) || !(w > 0)) w = 720;
    if (w >= 1100) return 4;
    if (w >= 720) return 3;
    if (w >= 480) return 2;
    return 1;
}

// Shares the width among the columns after taking out the 14-pixel gaps between them. At 720 there
// are 3 columns and 2 gaps: (720 - 28) / 3 is about 230.7. The gap must stay equal to the row
// spacing in buildStructuresSection, or a full row no longer fits. No card gets narrower than 200.
double cardWidth(double w) {
    if (!std::isfinite(w) || !(w > 0)) w = 720;
    const int columns = cardColumns(w);
    return std::max(200.0, (w - (columns - 1) * 14.0) / columns);
}

namespace {

// Strict: a JSON true counts, while 1, "true", null and a missing key do not.
bool isTrue(const QJsonValue& v) { return v.isBool() && v.toBool(); }
// Reads a whole number and falls back to `def` where integerOf yields none, so callers need no
// separate check for a missing key.
qint64 intOf(const QJsonObject& o, const char* key, qint64 def = 0) {
    return fo::integerOf(o.value(QLatin1StringView(key))).value_or(def);
}

}  // namespace

// A result of 0 tells cardStatus, cardCount and the card's bar that there is no limit to measure
// against. A stated maximum is cut to 1000000 while still 64 bits wide, so the narrowing to int
// cannot overflow.
int cardCapacity(const QJsonObject& f) {
    const qint64 max = intOf(f, "max_participants");
    if (max >= 1) return int(std::min<qint64>(max, 1000000));
    return isTrue(f.value(L("requires_booking"))) ? 0 : 1;
}

// The first matching case wins, and the setup problems come before the occupancy: a facility whose
// category was removed, or that has no opening days, shows that even when people are inside. An
// availability_days that cannot be read counts as 0 and so as no hours. With a capacity of 10, 7
// inside is green, 8 reaches 0.8 * 10 and is amber, 10 is red. Without a capacity the occupancy
// cases are skipped.
CardStatus cardStatus(const QJsonObject& f, const QJsonObject& occupancy) {
    const QJsonValue active = f.value(L("activity_type_active"));
    if (active.isBool() && !active.toBool()) return {QStringLiteral("Categoria eliminata — riassegnala con la matita"), fo::kAmber};
    if (intOf(f, "availability_days") == 0) return {QStringLiteral("Senza orari — tocca per configurarli"), fo::kAmber};
    const int capacity = cardCapacity(f);
    const qint64 inside = intOf(occupancy, "current");
    if (capacity >= 1 && inside >= capacity) return {QStringLiteral("Piena"), fo::kRed};
    if (capacity >= 1 && double(inside) >= 0.8 * capacity) return {QStringLiteral("Quasi piena"), fo::kAmber};
    return {QStringLiteral("Disponibile"), fo::kGreen};
}

// With a capacity the count is written as a share, such as "3/10", and "0/10" when empty. Without
// one the number stands alone, and a dash replaces zero or less.
QString cardCount(const QJsonObject& f, const QJsonObject& occupancy) {
    const int capacity = cardCapacity(f);
    const qint64 inside = intOf(occupancy, "current");
    if (capacity >= 1) return QString::number(inside) + QLatin1Char('/') + QString::number(capacity);
    return inside <= 0 ? QStringLiteral("—") : QString::number(inside);
}

QString priceText(double euros) {
    return number_text::priceOfEuros(euros);
}

// Joins the facts that are present, in a fixed order. A 45-minute slot with no price and a maximum
// of 8 gives "45 min · gratis · max 8". Duration and price always appear, with 60 minutes and
// "gratis" as the fallbacks.
QString cardMeta(const QJsonObject& f) {
    QStringList parts;
    parts << QString::number(intOf(f, "slot_duration", 60)) + QStringLiteral(" min");
    const double price = fo::numberOf(f.value(L("price_per_slot"))).value_or(0);
    parts << (price > 0 ? priceText(price) : QStringLiteral("gratis"));
    const qint64 max = intOf(f, "max_participants");
    if (max >= 1) parts << QStringLiteral("max ") + QString::number(max);
    const QString category = fo::textOf(f.value(L("activity_type_name")));
    const QString name = fo::textOf(f.value(L("name")));
    // A category named like the facility, whatever the case of its letters, would just repeat the
    // card's title, so it is left out.
    if (!category.isEmpty() && category.toLower() != name.toLower()) parts << category;
    if (isTrue(f.value(L("requires_booking")))) parts << QStringLiteral("su prenotazione");
    if (isTrue(f.value(L("plan_restricted")))) parts << QStringLiteral("solo coi piani");
    if (fo::textOf(f.value(L("linked_calendar"))) == QLatin1String("corsi")) parts << QStringLiteral("sala corsi");
    return parts.join(QStringLiteral(" · "));
}

// An unnamed reader is told apart by the tail of its serial: "AB12345678" becomes "Tornello ·
// 345678". A serial of 6 characters or fewer is shown whole. The name is trimmed first, so one
// made of blanks counts as missing.
QString readerLabel(const QJsonObject& reader) {
    const QString name = fo::textOf(reader.value(L("name"))).trimmed();
    if (!name.isEmpty()) return name;
    const QString serial = fo::idText(reader.value(L("hw_serial")));
    return QStringLiteral("Tornello · ") + (serial.size() <= 6 ? serial : serial.right(6));
}

// Gives the time in UTC, or nothing when the value is not a string, is empty or cannot be parsed.
std::optional<QDateTime> readerTime(const QJsonValue& v) {
    if (!v.isString() || v.toString().isEmpty()) return std::nullopt;
    const QString text = v.toString();
    // The text is first tried as UTC by adding a "Z", because Qt reads a time without an offset as
    // local time: "2024-05-01T10:00:00" must mean 10:00 UTC on any desk. A text that is not valid
    // with the extra letter, such as one that ends in its own offset, is then parsed as it stands.
    QDateTime t = QDateTime::fromString(text + QLatin1Char('Z'), Qt::ISODateWithMs);
    if (!t.isValid()) t = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!t.isValid()) return std::nullopt;
    return t.toUTC();
}

// A reader is online when its last sign of life is no older than the limit derived from the ping
// interval. One that was never seen, or whose time cannot be read, is offline. A last_seen later
// than the reference gives a negative age and counts as online.
bool readerOnline(const QJsonObject& reader, int pingSeconds, const std::optional<QDateTime>& serverTime) {
    const std::optional<QDateTime> seen = readerTime(reader.value(L("last_seen")));
    if (!seen) return false;
    // The server's clock is preferred, since last_seen is compared with it and a wrong clock on
    // this machine would otherwise turn readers offline. The local clock serves only when the
    // reply had no readable time.
    const QDateTime reference = serverTime ? serverTime->toUTC() : core::currentDateTimeUtc();
    const qint64 age = seen->secsTo(reference);
    return age <= kiosk::onlineLimitSeconds(pingSeconds);
}

// A missing or blank time leaves the bare word, with no trailing space: "Entrato 18:30" against
// "Entrato".
QString enteredBadgeText(const std::optional<QString>& time, bool walkIn) {
    const QString word = walkIn ? QStringLiteral("Walk-in") : QStringLiteral("Entrato");
    const QString t = time.value_or(QString()).trimmed();
    return t.isEmpty() ? word : word + QLatin1Char(' ') + t;
}

// Unknown and empty sources end up as a booking, so the badge in the sheet's row is not blank.
QString insideSourceText(const QString& source) {
    if (source == QLatin1String("walkin")) return QStringLiteral("Tornello");
    if (source == QLatin1String("appointment")) return QStringLiteral("Appuntamento");
    if (source == QLatin1String("lesson")) return QStringLiteral("Lezione");
    return QStringLiteral("Prenotazione");
}

// Either end may be missing: both give "dalle 18:00 · fino alle 19:00", one gives its half alone,
// none gives an empty text.
QString insideTimes(const QJsonObject& person) {
    QStringList parts;
    const QString since = fo::textOf(person.value(L("since")));
    const QString until = fo::textOf(person.value(L("until")));
    if (!since.isEmpty()) parts << QStringLiteral("dalle ") + since;
    if (!until.isEmpty()) parts << QStringLiteral("fino alle ") + until;
    return parts.join(QStringLiteral(" · "));
}

}  // namespace owner_facilities

namespace {

namespace of = owner_facilities;
using L = QLatin1StringView;

// These names link three places: the declaration below, the tags put on views while building, and
// the lookups for the tour and for scrolling. They must stay above keysDeclared and
// kFacilitiesTour, because statics of one source file are initialised from top to bottom.
const QString kTourKpi = QStringLiteral("owner-facilities-kpi");
const QString kTourStructures = QStringLiteral("owner-facilities-structures");
const QString kTourCalendar = QStringLiteral("owner-facilities-calendar");
const QString kScrollTarget = QStringLiteral("owner-facilities-calendar-scroll");

// The value is not used; initialising it is what declares the keys at program start, before a page
// tags a view.
const bool keysDeclared = [] {
    for (const QString& k : {kTourKpi, kTourStructures, kTourCalendar, kScrollTarget})
        ViewKeys::declare(k, QStringLiteral("owner-facilities"));
    return true;
}();

// One step of the tour. `key` points at one of the strings above instead of copying it, and the
// two texts are UTF-8 literals that updateTour converts.
struct FacilitiesTourStep {
    const QString* key;
    const char* title;
    const char* body;
};
const FacilitiesTourStep kFacilitiesTour[3] = {
    {&kTourKpi, "Il colpo d'occhio",
     "Prenotazioni di oggi, tasso di occupazione attuale, cancellazioni e arrivi nella prossima ora — aggiornati in tempo "
     "reale."},
    {&kTourStructures, "Le tue strutture",
     "Crea qui le tue sale con + Nuova: ad esempio \"Sala Pesi\" con capienza, prezzo, foto e l'opzione \"Richiedi "
     "prenotazione\" per l'accesso col QR. La categoria è facoltativa e raggruppa più sale dello stesso tipo."},
    {&kTourCalendar, "Calendario occupazione",
     "Ogni ora mostra la percentuale di occupazione e i chip dicono chi c'è adesso in ogni struttura. La sala collegata ai "
     "Corsi mostra anche le lezioni programmate."},
};

// Registers the page's factory during static initialisation. Arguments the caller leaves out read
// as false, which gives a plain page without the tour and not embedded.
const bool pageRegistered = [] {
    PageRegistry::registerPage(QStringLiteral("OwnerFacilitiesScreen"), [](const PageArgs& args) -> QWidget* {
        return new OwnerFacilitiesScreen(args.container, args.values.value(QStringLiteral("guidedTour")).toBool(),
                                         args.values.value(QStringLiteral("embedded")).toBool());
    });
    return true;
}();

// Starts a task nobody waits for. The inner lambda takes the task as a parameter and not as a
// capture, because a coroutine's parameters live in its own frame, while captures would die with
// the temporary lambda. An exception that leaves the task reaches no caller here, so the loads
// catch and log their own.
void runDetached(QCoro::Task<void> task) {
    [](QCoro::Task<void> t) -> QCoro::Task<void> { co_await std::move(t); }(std::move(task));
}

// The value is read as ARGB, so its top byte must be set: a plain 0xRRGGBB number would come out
// fully transparent.
QColor rgb(unsigned v) { return QColor::fromRgba(v); }

// Declared ahead because sectionHeader uses it. The default for `border` sits here and must not be
// repeated at the definition.
TintedBox* roundBox(const QColor& fill, int radius, std::optional<QColor> border = std::nullopt);

// The title row shared by the cards and the readers. `trailing` may be null, and then the texts
// take the whole width.
QWidget* sectionHeader(const QString& title, const QString& subtitle, QWidget* trailing) {
    auto* host = new QWidget();
    TintedBox* bar = roundBox(AppColors::primary(), 2);
    bar->setFixedSize(px(4), px(28));
    QLabel* t = ui::text(title, ui::TextStyle::of(16, 700, ClientColors::textPrimary()));
    QLabel* s = ui::text(subtitle, ui::TextStyle::of(12, 400, ClientColors::textSecondary()));
    s->setWordWrap(true);
    auto* texts = ui::vbox({t, ui::gap(2), s});
    auto* row = new QHBoxLayout(host);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(px(10));
    row->addWidget(bar, 0, Qt::AlignTop);
    row->addLayout(texts, 1);
    if (trailing) row->addWidget(trailing, 0, Qt::AlignTop);
    return host;
}

// A rounded box: its fill, and a 1 px border when one is given.
TintedBox* roundBox(const QColor& fill, int radius, std::optional<QColor> border) {
    TintedBox::Look look;
    look.fill = fill;
    look.radius = radius;
    if (border) {
        look.border = *border;
        look.borderWidth = 1;
    }
    return new TintedBox(look);
}

// The bordered box of the page's tiles, cards and rows.
TintedBox* surfaceBox(int radius, const QString& objectName) {
    TintedBox* box = roundBox(ClientColors::surface(), radius, ClientColors::border());
    box->setObjectName(objectName);
    return box;
}

// A 40 px square in a tone at `alpha` holding a centred text in the tone.
TintedBox* toneTile(const QColor& tone, double alpha, const QString& text, int size, int weight) {
    // The fill is a copy of the tone with its alpha lowered; the text keeps the full tone, so one
    // colour drives both.
    QColor fill = tone;
    fill.setAlphaF(float(alpha));
    TintedBox* tile = roundBox(fill, 10);
    tile->setFixedSize(px(40), px(40));
    QLabel* label = ui::text(text, ui::TextStyle::of(size, weight, tone));
    label->setAlignment(Qt::AlignCenter);
    tile->setLayout(ui::vbox({label}));
    return tile;
}

// A section of the side column: a named host whose column has no margins.
QVBoxLayout* sectionColumn(QWidget* host, const QString& objectName, int spacing) {
    host->setObjectName(objectName);
    auto* column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(spacing));
    return column;
}

// An icon button of a facility card.
AppActionIconButton* cardAction(const AppGlyph& glyph, const AppIconButtonLook& look, const QString& tip, const QString& objectName,
                                std::function<void()> onPressed) {
    auto* button = new AppActionIconButton(glyph, std::move(onPressed), look);
    button->setTip(tip);
    button->setObjectName(objectName);
    return button;
}

// The title label is named after the box, so "readersEmpty" also gives "readersEmptyTitle".
QWidget* emptyBox(const QString& title, const QString& hint, const QString& objectName) {
    TintedBox* box = roundBox(ClientColors::fg(0.03), 14, ClientColors::border());
    box->setObjectName(objectName);
    QLabel* t = ui::text(title, ui::TextStyle::of(14, 700, ClientColors::textPrimary()));
    t->setObjectName(objectName + QStringLiteral("Title"));
    QLabel* h = ui::text(hint, ui::TextStyle::of(12, 400, ClientColors::textSecondary()));
    h->setWordWrap(true);
    auto* column = ui::vbox({t, ui::gap(4), h});
    ui::padding(column, 16, 14);
    box->setLayout(column);
    return box;
}


// The sheet builders, made outside the coroutines that show them.
std::function<QWidget*(const DialogRoute<int>&)> readerPickerBuilder(const QList<QJsonObject>& readers, const QList<bool>& onlineFlags) {
    // Both lists are copied into the builder, as it runs when the sheet is shown. The flags go by
    // position with the readers, and value(i) yields offline where a flag is missing.
    return [readers, onlineFlags](const DialogRoute<int>& route) -> QWidget* {
        auto* sheet = new QWidget();
        sheet->setObjectName(QStringLiteral("readerPicker"));
        auto* column = ui::vbox({ui::text(QStringLiteral("Quale tornello?"), ui::TextStyle::of(17, 700, ClientColors::textPrimary())),
                                 ui::gap(10)});
        for (int i = 0; i < readers.size(); ++i) {
            const QJsonObject& r = readers.at(i);
            const bool online = onlineFlags.value(i);
            TintedBox* row = roundBox(ClientColors::fg(0.03), 12);
            row->setObjectName(QStringLiteral("readerPick-") + QString::number(i));
            // The sheet's result is the position in `readers`, which _openReadersForFacility uses
            // on its own list. Sorting or filtering the rows here would therefore open another
            // reader than the one tapped.
            row->setOnTap([route, i] { route.pop(i); });
            QLabel* label = ui::text(owner_facilities::readerLabel(r), ui::TextStyle::of(14, 700, ClientColors::textPrimary()));
            QLabel* state = ui::text(online ? QStringLiteral("Online") : QStringLiteral("Offline"),
                                     ui::TextStyle::of(12, 500, rgb(online ? fo::kGreen : fo::kGrey)));
            auto* texts = ui::vbox({label, ui::gap(2), state});
            ui::padding(texts, 12, 10);
            row->setLayout(texts);
            column->addWidget(row);
            column->addSpacing(px(8));
        }
        ui::padding(column, 20, 18);
        sheet->setLayout(column);
        return sheet;
    };
}

// The "Adesso dentro" sheet: loading, failed (with "Riprova"), empty, or
// the people inside in reply order.
struct InsideState {
    // `loading` goes before `failed`, and `failed` before the list: fillInsideSheet tests them in
    // that order, so people kept from an earlier load are not drawn while a new one runs or after
    // it failed.
    QList<QJsonObject> people;
    bool loading = true;
    bool failed = false;
};
using InsideLoader = std::function<QCoro::Task<QList<QJsonObject>>()>;

// A person without a name appears as "Cliente", and the avatar's initial comes from that same
// text. The initial also stands in for the photo when there is one, by being handed to NetAvatar
// as its fallback.
QWidget* insidePersonRow(const QJsonObject& p) {
    QString who = fo::textOf(p.value(L("name")));
    if (who.isEmpty()) who = QStringLiteral("Cliente");
    const QString picture = fo::textOf(p.value(L("profile_picture")));
    QWidget* avatar = picture.isEmpty() ? facility_rows::initialAvatar(who)
                                        : new NetAvatar(picture, 13, NetImageSize::avatarSm, std::nullopt, facility_rows::initialAvatar(who));
    QLabel* n = ui::text(who, ui::TextStyle::of(14, 700, ClientColors::textPrimary()));
    n->setMinimumWidth(px(40));
    QLabel* times = ui::text(of::insideTimes(p), ui::TextStyle::of(12, 400, ClientColors::textSecondary()));
    TintedBox* source = roundBox(QColor(0x60, 0xA5, 0xFA, 31), 999);
    QLabel* s = ui::text(of::insideSourceText(fo::textOf(p.value(L("source")))), ui::TextStyle::of(11, 700, QColor(0xFF60A5FA)));
    auto* sl = ui::hbox({s});
    ui::padding(sl, 8, 2);
    source->setLayout(sl);
    auto* row = new QWidget();
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, px(8), 0, px(8));
    line->setSpacing(px(10));
    line->addWidget(avatar);
    line->addLayout(ui::vbox({n, times}), 1);
    line->addWidget(source);
    return row;
}

// Draws the whole sheet anew from the state, so a change of state needs no bookkeeping of single
// views. The sheet must already own a QVBoxLayout: the cast does not check it, and
// insideSheetBuilder sets one before the first load.
void fillInsideSheet(QWidget* sheet, const QString& name, const InsideState& state, const std::function<void()>& retry) {
    auto* column = static_cast<QVBoxLayout*>(sheet->layout());
    ui::clear(column);
    QWidget* grip = kitGrabHandle();
    grip->setObjectName(QStringLiteral("insideGrip"));
    column->addWidget(grip, 0, Qt::AlignHCenter);
    column->addSpacing(px(10));
    QLabel* title = ui::text(QStringLiteral("Dentro adesso · ") + name, ui::TextStyle::of(16, 700, ClientColors::textPrimary()));
    title->setMinimumWidth(px(80));
    auto* head = ui::hbox({new AppGlyphIcon(AppIcons::accessGate, 18, rgb(fo::kGreen)), ui::gap(8)});
    head->addWidget(title, 1);
    // The count appears only with a finished list; while loading or after a failure it would show
    // a number that is not known.
    if (!state.loading && !state.failed) {
        QLabel* count = ui::text(QString::number(state.people.size()), ui::TextStyle::of(18, 900, rgb(fo::kGreen)));
        count->setObjectName(QStringLiteral("insideCount"));
        head->addWidget(count);
    }
    column->addLayout(head);
    column->addWidget(ui::text(QStringLiteral("Prenotazioni in corso, ingressi dal tornello e lezione in corso"),
                               ui::TextStyle::of(12, 400, ClientColors::textSecondary())));
    column->addSpacing(px(10));
    if (state.loading) {
        auto* spinner = new KitSpinner(22, AppColors::primary());
        spinner->setObjectName(QStringLiteral("insideLoading"));
        column->addWidget(spinner, 0, Qt::AlignHCenter);
    } else if (state.failed) {
        QLabel* failed = ui::text(QStringLiteral("Impossibile caricare"), ui::TextStyle::of(14, 500, ClientColors::textSecondary()));
        failed->setObjectName(QStringLiteral("insideFailed"));
        auto* again = new AppActionButton(QStringLiteral("Riprova"), retry);
        again->setTone(AppColors::primary(), AppToneStyle::text);
        again->setObjectName(QStringLiteral("insideRetry"));
        column->addLayout(ui::hbox({failed, ui::stretch(), again}));
    } else if (state.people.isEmpty()) {
        QLabel* none = ui::text(QStringLiteral("Nessuno dentro adesso"), ui::TextStyle::of(14, 500, ClientColors::textSecondary()));
        none->setObjectName(QStringLiteral("insideNone"));
        column->addWidget(none, 0, Qt::AlignHCenter);
    } else {
        auto* scroll = new QScrollArea();
        scroll->setObjectName(QStringLiteral("insideList"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setMaximumHeight(px(420));
        auto* list = new QWidget();
        auto* rows = new QVBoxLayout(list);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
        for (int i = 0; i < state.people.size(); ++i) {
            if (i > 0) rows->addWidget(ui::hairline());
            rows->addWidget(insidePersonRow(state.people.at(i)));
        }
        scroll->setWidget(list);
        ui::clearScrollArea(scroll);
        column->addWidget(scroll);
    }
}

// Loads the people (at the start and by "Riprova"); the previous list stays
// while loading and after a failure, and nothing happens once the sheet closed.
QCoro::Task<void> loadInside(QPointer<QWidget> sheet, QString name, std::shared_ptr<InsideState> state, InsideLoader loader) {
    // Arguments come by value because the coroutine outlives the call that started it; references
    // would dangle after the first wait. The state is shared with the retry callback, so a second
    // attempt goes on with the same object. The spinner is drawn before the request starts.
    if (!sheet) co_return;
    const std::function<void()> retry = [sheet, name, state, loader] { runDetached(loadInside(sheet, name, state, loader)); };
    state->loading = true;
    state->failed = false;
    fillInsideSheet(sheet, name, *state, retry);
    try {
        QCoro::Task<QList<QJsonObject>> read = loader();
        QList<QJsonObject> people = co_await std::move(read);
        // The sheet may have been closed during the wait, so it is tested again before the state
        // is drawn. The same test stands in the failure branch.
        if (!sheet) co_return;
        state->people = std::move(people);
    } catch (...) {
        core::logLine(QStringLiteral("[Facilities] people inside not loaded: ") + http::errorTextForLog(std::current_exception()));
        if (!sheet) co_return;
        state->failed = true;
    }
    state->loading = false;
    fillInsideSheet(sheet, name, *state, retry);
}

// A task starts running as soon as it is made, and loadInside fills the sheet before its first
// wait. The layout must therefore be in place before this starts it. Each opening makes a fresh
// InsideState, so no people from an earlier sheet show up.
std::function<QWidget*(const DialogRoute<bool>&)> insideSheetBuilder(const QString& name, const InsideLoader& loader) {
    return [name, loader](const DialogRoute<bool>&) -> QWidget* {
        auto* sheet = new QWidget();
        sheet->setObjectName(QStringLiteral("insideSheet"));
        auto* column = new QVBoxLayout(sheet);
        column->setContentsMargins(px(20), px(18), px(20), px(18));
        column->setSpacing(px(4));
        runDetached(loadInside(sheet, name, std::make_shared<InsideState>(), loader));
        return sheet;
    };
}

void facilitiesErrorToast(QWidget* context, const QString& text) {
    ToastOptions options;
    options.isError = true;
    showAppToast(context, text, options);
}

// Ordering for std::stable_sort by the shared name rules; an object without a name compares by
// whatever textOf gives for it.
bool byName(const QJsonObject& a, const QJsonObject& b) {
    return name_order::before(fo::textOf(a.value(QLatin1StringView("name"))), fo::textOf(b.value(QLatin1StringView("name"))));
}

}  // namespace

// ---- the page ----------------------------------------------------------------------------

OwnerFacilitiesScreen::OwnerFacilitiesScreen(core::ProviderContainer& container, bool startTour, bool embedded, QWidget* parent)
    : QWidget(parent), m_container(container), m_startTour(startTour), m_embedded(embedded) {
    // The constructor sets up the fixed frame: the back bar, the title slot and the scroll area
    // with m_column. What lies inside the last two is replaced by rebuild, while loading and
    // listening wait for the first showEvent.
    setObjectName(QStringLiteral("ownerFacilitiesScreen"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // Opened over another page (the checklist's step), the page has a bar
    // that goes back, and paints its own background.
    m_bar = new AppModuleBar(QStringLiteral("Strutture"), QString(), {}, [this] {
        if (core::Navigator* n = core::Navigator::of(this)) n->pop();
    }, nullptr, AppModuleBarExit::back);
    m_bar->setObjectName(QStringLiteral("facilitiesPageBar"));
    m_bar->hide();
    outer->addWidget(m_bar);
    // The title stays above the scrolling part: on narrow windows the shell's
    // floating buttons sit beside it, and nothing scrolls under them.
    m_headerSlot = new QWidget(this);
    m_headerSlot->setObjectName(QStringLiteral("facilitiesHeaderSlot"));
    auto* headerColumn = new QVBoxLayout(m_headerSlot);
    headerColumn->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_headerSlot);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("facilitiesScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget();
    content->setObjectName(QStringLiteral("facilitiesContent"));
    m_column = new QVBoxLayout(content);
    m_column->setSpacing(px(16));
    m_scroll->setWidget(content);
    ui::clearScrollArea(m_scroll);
    outer->addWidget(m_scroll);
    // The title band above it shows once the page has loaded: the wide
    // page's bound follows the scroll area's own height.
    m_scroll->installEventFilter(this);
    QPointer<OwnerFacilitiesScreen> self(this);
    WheelPullRefresh::whileRunning(m_scroll, this, [self]() -> QCoro::Task<void> {
        // On the wide layout the page itself does not scroll, so the pull gets an already finished
        // task and nothing is loaded. On the narrow one it returns the forced load, which lets the
        // pull indicator last as long as the request.
        if (!self || self->isWideLayout()) return []() -> QCoro::Task<void> { co_return; }();
        return self->_loadAll(true);
    });
    // Called last, because it uses the bar's siblings made above: the header slot, the scroll area
    // and the column.
    rebuild();
}

OwnerFacilitiesScreen::~OwnerFacilitiesScreen() = default;

// Both bounds are in logical pixels, so window sizes are divided by the scale. A window 750 pixels
// tall at scale 1.25 counts as 600 and stays narrow whatever its width. The width must be above
// 1024 and the height at least 620, as the wide page has to fit its calendar without scrolling.
bool OwnerFacilitiesScreen::isWideLayout() const {
    const QWidget* w = window();
    const double width = WindowMetrics::logicalWidth(this);
    const double tall = (w ? w->height() : QWidget::height()) / WindowMetrics::scale();
    return width > 1024 && tall >= 620;
}

// Runs at each show, but the part below m_started runs once. The bar and background are settled
// each time, since the same page may be shown in another place.
void OwnerFacilitiesScreen::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    const core::Navigator* n = core::Navigator::of(this);
    // Pushed means that the navigator can go back and that its top page is this one or holds this
    // one. An embedded page is left out, as its host supplies the frame.
    const bool pushed = !m_embedded && n && n->canPop() && n->topPage() && (n->topPage() == this || n->topPage()->isAncestorOf(this));
    m_bar->setVisible(pushed);
    setAutoFillBackground(pushed);
    if (pushed) {
        QPalette pal = palette();
        pal.setColor(QPalette::Window, ClientColors::background());
        setPalette(pal);
    }
    // Without this guard, returning to the page would start the loads again and register the
    // listeners and the live channel twice.
    if (m_started) return;
    m_started = true;
    m_wide = isWideLayout();
    QPointer<OwnerFacilitiesScreen> self(this);
    // Start-up: the gym header, the first load, the live channel, the tour.
    const std::optional<QString> gym = m_container.read(activeGymIdProvider);
    // Remembered before the first load, because onGym compares against it and the scheduling and
    // reader loads drop answers when it has changed. The client gets the gym's id before the load
    // as well, since the load may send its request at once.
    m_knownGymId = gym;
    if (gym)
        if (auto api = m_container.read(apiClientProvider)) api->setActiveGymId(gym);
    runDetached(_loadAll(false));
    _subscribeToBookings();
    if (m_startTour)
        QTimer::singleShot(0, this, [self] {
            if (!self || self->m_tourStep >= 0) return;
            self->m_tourStep = 0;
            self->updateTour();
        });
    // A new revision of the kiosk devices reloads just the readers; the cards, figures and
    // calendar stay.
    m_container.listen(kioskDevicesRevisionProvider, this, [self](const int&) {
        if (self) runDetached(self->_loadReaders());
    });
    m_container.listen(ownerFacilitiesBundleProvider, this, [self](const core::AsyncValue<QJsonObject>& v) {
        if (!self || v.isLoading() || v.hasError() || !v.hasValue()) return;
        // Not the value the page shows already (the first load's own answer,
        // which may be applied just after this call).
        if (self->showsBundle(v.value())) return;
        // Compared a second time on the next turn, as the page's own load may have applied this
        // very bundle in between. Without the second test the first load would be followed by a
        // needless one.
        QTimer::singleShot(0, self, [self, bundle = v.value()] {
            if (self && !self->showsBundle(bundle)) runDetached(self->_loadAll(false));
        });
    });
    m_container.listen(activeGymIdProvider, this, [self](const std::optional<QString>& id) {
        if (self) self->onGym(id);
    });
}

// Going from no gym to one just notes the id. A change from one gym to another raises the load
// counter, so that answers already on their way fail their ticket test, then moves the client to
// the new gym, and on the next turn forces a fresh load. The client must be changed before that
// load.
void OwnerFacilitiesScreen::onGym(const std::optional<QString>& id) {
    if (!m_knownGymId) {
        m_knownGymId = id;
        return;
    }
    if (id == m_knownGymId) return;
    m_knownGymId = id;
    // The loads under way read the other gym: none of them is applied.
    ++m_loadsStarted;
    if (auto api = m_container.read(apiClientProvider)) api->setActiveGymId(id);
    QPointer<OwnerFacilitiesScreen> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self) runDetached(self->_loadAll(true));
    });
}

// The spotlight covers the page and follows its size. Crossing the bound between narrow and wide
// rebuilds the page, since the two arrange the calendar differently; other resizes of a wide page
// only refit its height. Before the first show nothing is rebuilt.
void OwnerFacilitiesScreen::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (m_spotlight) m_spotlight->setGeometry(rect());
    if (m_started && isWideLayout() != m_wide) {
        m_wide = isWideLayout();
        rebuild();
    } else if (m_wide) {
        fitWideContent();
    }
}

// Watches the scroll area because its height can change while the page's own does not, for example
// when the title slot appears above it. The event is passed on, not consumed.
bool OwnerFacilitiesScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_scroll && event->type() == QEvent::Resize && m_wide) fitWideContent();
    return QWidget::eventFilter(watched, event);
}

// The wide page is exactly as tall as its window: the calendar scrolls its
// hours inside itself. Without a bound the scroll area would give the page
// the height its wrapped texts ask for at this width, which counts the
// whole grid, and the calendar would run past the window's bottom.
void OwnerFacilitiesScreen::fitWideContent() {
    // At least 1, so a scroll area that has no height yet still gives a positive bound.
    if (QWidget* content = m_scroll->widget()) content->setMaximumHeight(std::max(1, m_scroll->height()));
}

// The names of the live channels the page holds: one after a successful subscription, otherwise an
// empty list.
QStringList OwnerFacilitiesScreen::openChannels() const {
    return m_channel ? QStringList{m_channel->name()} : QStringList();
}

// Live refresh is an extra: without a database client the method returns, and an exception is
// logged, so the page still works by manual refresh.
void OwnerFacilitiesScreen::_subscribeToBookings() {
    using platform::RealtimeBinding;
    try {
        auto db = m_container.read(hostedDbProvider);
        platform::HostedDbClient* client = db ? db->supabaseOrNull() : nullptr;
        if (!client) return;
        QPointer<OwnerFacilitiesScreen> self(this);
        m_channel = client->subscribe(QStringLiteral("owner-facilities"),
                                      {RealtimeBinding{QStringLiteral("INSERT"), QStringLiteral("facility_bookings"), {}},
                                       RealtimeBinding{QStringLiteral("UPDATE"), QStringLiteral("facility_bookings"), {}}},
                                      [self](const platform::RealtimeChange&) {
                                          // Not forced, so the provider's bundle is used as it is.
                                          // When it equals the one shown, _loadAll raises the
                                          // reload token and the calendar alone reads its bookings
                                          // again, which is what a changed booking needs.
                                          if (self) runDetached(self->_loadAll(false));
                                      });
    } catch (const std::exception& e) {
        core::logLine(QStringLiteral("[Facilities] live refresh unavailable: ") + QString::fromUtf8(e.what()));
    }
}

// Reads the bundle, applies it and starts the two follow-up loads. `forceRefresh` drops the
// provider's stored value first; otherwise a value already there may serve. While the page exists,
// loadFinished is emitted on each way out, also for failed and outdated loads, so whoever waits
// for it is not left hanging.
QCoro::Task<void> OwnerFacilitiesScreen::_loadAll(bool forceRefresh) {
    QPointer<OwnerFacilitiesScreen> self(this);
    core::ProviderContainer& c = m_container;
    // The ticket lets the newest load win whatever the order of the answers. If load 1 is slow and
    // load 2 starts, m_loadsStarted is 2, and load 1 compares 1 with 2 on its return and applies
    // nothing.
    const quint64 ticket = ++m_loadsStarted;
    if (forceRefresh) c.invalidate(ownerFacilitiesBundleProvider);
    std::optional<QJsonObject> bundle;
    std::exception_ptr failure;
    try {
        QCoro::Task<QJsonObject> read = c.future(ownerFacilitiesBundleProvider);
        bundle = co_await std::move(read);
    } catch (...) {
        failure = std::current_exception();
        core::logLine(QStringLiteral("[Facilities] bundle not loaded: ") + http::errorTextForLog(failure));
    }
    if (!self) co_return;
    // A newer load started meanwhile (or the gym changed): only the newest is applied.
    if (ticket != m_loadsStarted) {
        Q_EMIT loadFinished();
        co_return;
    }
    // A failure shows only while the page is still loading. Later ones leave the data on screen as
    // it is, and a failed retry leaves the notice standing. The exception is kept in m_loadError
    // because buildFailureNotice needs it after this coroutine has ended.
    if (!bundle) {
        if (m_loading) {
            m_loading = false;
            m_firstLoadFailed = !m_everApplied;
            m_loadError = failure;
            rebuild();
        }
        Q_EMIT loadFinished();
        co_return;
    }
    const QJsonObject overview = bundle->value(L("overview")).toObject();
    QList<QJsonObject> facilities = fo::_parseList(bundle->value(L("facilities")));
    // A bundle without the "facilities" key, as opposed to one with an empty list, has them
    // gathered type by type. That is another wait, so both the page and the ticket are tested
    // again after it.
    if (!bundle->contains(L("facilities"))) {
        QCoro::Task<std::optional<QList<QJsonObject>>> gather =
            _fallbackFlatFacilities(fo::_parseList(bundle->value(L("activity_types"))));
        const std::optional<QList<QJsonObject>> gathered = co_await std::move(gather);
        if (!self) co_return;
        if (ticket != m_loadsStarted) {
            Q_EMIT loadFinished();
            co_return;
        }
        facilities = gathered.value_or(QList<QJsonObject>());
    }
    // The same bundle again (a booking's live event, the provider's own
    // refresh): what the page shows stays; the calendar reads its range again.
    if (m_everApplied && !m_firstLoadFailed && bundle->contains(L("facilities")) && *bundle == m_appliedBundle) {
        ++m_reloadToken;
        updateCalendarInputs();
        runDetached(_loadSchedulingData());
        runDetached(_loadReaders());
        Q_EMIT loadFinished();
        co_return;
    }
    // The bundle is stored whole for showsBundle and for the comparison above. That shortcut also
    // asks for the "facilities" key, because facilities gathered separately are not part of the
    // bundle and may differ while it is equal.
    m_appliedBundle = *bundle;
    m_everApplied = true;
    m_firstLoadFailed = false;
    m_facilities = facilities;
    m_stats = overview.value(L("stats")).toObject();
    // Emptied first, so facilities missing from the new overview do not keep their old counts. The
    // map is keyed by facility id; entries that are not objects are dropped, and such a facility
    // counts as having 0 inside.
    m_occupancy.clear();
    const QJsonObject occupancy = overview.value(L("facility_occupancy")).toObject();
    for (auto it = occupancy.constBegin(); it != occupancy.constEnd(); ++it)
        if (it.value().isObject()) m_occupancy.insert(it.key(), it.value().toObject());
    ++m_reloadToken;
    m_loading = false;
    // Rebuilt before the courses and readers arrive, so the cards need not wait for them. Both
    // follow-ups update the page in place when they come in.
    rebuild();
    runDetached(_loadSchedulingData());
    runDetached(_loadReaders());
    Q_EMIT loadFinished();
}

// Asks for the facilities of each type in turn. Returns nothing when the page has gone. A failed
// request ends the gathering, and what was read so far is returned in the order of the types; a
// complete list is sorted by name.
QCoro::Task<std::optional<QList<QJsonObject>>> OwnerFacilitiesScreen::_fallbackFlatFacilities(QList<QJsonObject> types) {
    QPointer<OwnerFacilitiesScreen> self(this);
    std::shared_ptr<OwnerService> service = m_container.read(ownerServiceProvider);
    QList<QJsonObject> out;
    bool complete = true;
    for (const QJsonObject& type : types) {
        const QString id = fo::idText(type.value(L("id")));
        if (id.isEmpty()) continue;
        try {
            QCoro::Task<QList<QJsonObject>> read = service->getFacilities(id);
            const QList<QJsonObject> list = co_await std::move(read);
            if (!self) co_return std::nullopt;
            for (QJsonObject f : list) {
                // The type's fields are copied onto the facility under the keys the rest of the
                // page reads, such as activity_type_name in cardMeta.
                f.insert(QStringLiteral("activity_type_name"), type.value(L("name")));
                f.insert(QStringLiteral("activity_type_emoji"), type.value(L("emoji")));
                f.insert(QStringLiteral("activity_type_image_url"), type.value(L("image_url")));
                f.insert(QStringLiteral("activity_type_active"), true);
                out.append(f);
            }
        } catch (...) {
            complete = false;
            break;
        }
    }
    // The stable sort keeps facilities with equal names in the order of their types, so cards do
    // not swap places between loads.
    if (complete)
        std::stable_sort(out.begin(), out.end(), byName);
    co_return out;
}

// Courses and trainers are applied as a pair after both requests succeed; if either fails, the
// earlier pair stays. The calendar receives them through its inputs, without a rebuild of the
// page.
QCoro::Task<void> OwnerFacilitiesScreen::_loadSchedulingData() {
    QPointer<OwnerFacilitiesScreen> self(this);
    std::shared_ptr<ApiClient> api = m_container.read(apiClientProvider);
    std::shared_ptr<OwnerService> service = m_container.read(ownerServiceProvider);
    const quint64 ticket = ++m_schedulingLoads;
    const std::optional<QString> gym = m_knownGymId;
    try {
        QCoro::Task<http::HttpResponse> get = api->get(QStringLiteral("/api/schedule/courses"));
        const http::HttpResponse reply = co_await std::move(get);
        if (!self) co_return;
        const QList<QJsonObject> courses = fo::_parseList(reply.data);
        QCoro::Task<QList<QJsonObject>> read = service->getApprovedTrainers();
        const QList<QJsonObject> trainers = co_await std::move(read);
        // Only the newest answer, and never one of the gym shown before.
        if (!self || ticket != m_schedulingLoads || gym != m_knownGymId) co_return;
        m_courses = courses;
        m_trainers = trainers;
        updateCalendarInputs();
    } catch (...) {
        core::logLine(QStringLiteral("[Facilities] courses not loaded: ") + http::errorTextForLog(std::current_exception()));
    }
}

// Reads the turnstile devices and redraws the readers and the cards' turnstile buttons. The ticket
// and the gym's id are both compared after the wait, so an older answer or one for the previous
// gym is ignored. A failure is logged and leaves the readers shown as they were.
QCoro::Task<void> OwnerFacilitiesScreen::_loadReaders() {
    QPointer<OwnerFacilitiesScreen> self(this);
    std::shared_ptr<OwnerService> service = m_container.read(ownerServiceProvider);
    const quint64 ticket = ++m_readerLoads;
    const std::optional<QString> gym = m_knownGymId;
    try {
        QCoro::Task<QJsonObject> read = service->listKioskDevices();
        const QJsonObject reply = co_await std::move(read);
        if (!self || ticket != m_readerLoads || gym != m_knownGymId) co_return;
        QList<QJsonObject> readers;
        QHash<QString, QList<QJsonObject>> byFacility;
        for (const QJsonObject& d : fo::_parseList(reply.value(L("devices")))) {
            // m_readers holds the whole list, while the map has just those assigned to a facility.
            // A reader of the general entrance has no facility_id and so puts no button on a card.
            readers.append(d);
            const QString fid = fo::idText(d.value(L("facility_id")));
            if (!fid.isEmpty()) byFacility[fid].append(d);
        }
        m_readers = readers;
        m_readersByFacility = byFacility;
        m_deviceFacilities = fo::_parseList(reply.value(L("facilities")));
        m_pingSeconds = int(fo::integerOf(reply.value(L("ping_seconds"))).value_or(60));
        // Must be set before rebuildSide, together with the ping interval, because _readerOnline
        // judges the new readers by both. Online therefore means online at the time of this reply,
        // until the next one arrives.
        m_serverTime = of::readerTime(reply.value(L("server_time")));
        rebuildSide();
        Q_EMIT readersLoaded();
    } catch (...) {
        core::logLine(QStringLiteral("[Facilities] readers not loaded: ") + http::errorTextForLog(std::current_exception()));
    }
}

// False until a bundle has been applied, so the provider's listener does not mistake an empty or
// failed page for one that is up to date.
bool OwnerFacilitiesScreen::showsBundle(const QJsonObject& bundle) const {
    return m_everApplied && !m_firstLoadFailed && bundle == m_appliedBundle;
}

bool OwnerFacilitiesScreen::_readerOnline(const QJsonObject& reader) const {
    return of::readerOnline(reader, m_pingSeconds, m_serverTime);
}

// Sends the calendar to one facility and, on the narrow page, scrolls down to it. A facility
// without an id clears the focus.
void OwnerFacilitiesScreen::_focusCalendarOn(const QJsonObject& facility) {
    const QString id = fo::idText(facility.value(L("id")));
    m_focusedFacilityId = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
    // Raised at each tap, so that tapping the same card twice still gives the calendar changed
    // inputs although the id is the same.
    ++m_focusToken;
    updateCalendarInputs();
    QPointer<OwnerFacilitiesScreen> self(this);
    QTimer::singleShot(0, this, [self] {
        // The wide page has the calendar in view already. On the narrow one it is placed 5% of the
        // viewport below the top edge: at y 900 with a viewport of 800 the bar goes to 860. The
        // bound at 0 covers targets near the top.
        if (!self || self->isWideLayout()) return;
        if (QWidget* target = ViewKeys::find(kScrollTarget)) {
            const QPoint at = target->mapTo(self->m_scroll->widget(), QPoint(0, 0));
            self->m_scroll->verticalScrollBar()->setValue(std::max(0, at.y() - int(self->m_scroll->viewport()->height() * 0.05)));
        }
    });
}

// Steps run from 0 to 2. From 0 and 1 the tour moves on, while "next" on step 2 ends it just as
// skipping does. The bound must match the length of kFacilitiesTour, which updateTour indexes
// without a check.
void OwnerFacilitiesScreen::_advanceStruttureTour() {
    if (m_tourStep + 1 < 3) {
        ++m_tourStep;
        updateTour();
        QPointer<OwnerFacilitiesScreen> self(this);
        // Scrolls on a later turn and then has the spotlight measure again, as its target has
        // moved. The step is read afresh, since the tour may have ended meanwhile; a negative one
        // would index outside the table.
        QTimer::singleShot(0, this, [self] {
            if (!self || self->m_tourStep < 0) return;
            if (QWidget* target = ViewKeys::find(*kFacilitiesTour[self->m_tourStep].key)) {
                const QPoint at = target->mapTo(self->m_scroll->widget(), QPoint(0, 0));
                self->m_scroll->verticalScrollBar()->setValue(std::max(0, at.y() - int(self->m_scroll->viewport()->height() * 0.1)));
            }
            if (self->m_spotlight) self->m_spotlight->track();
        });
    } else {
        skipTour();
    }
}

void OwnerFacilitiesScreen::skipTour() {
    m_tourStep = -1;
    updateTour();
}

// Shows the spotlight for m_tourStep, or hands over empty arguments when the step is negative,
// which stands for no tour. The callbacks hold a guarded pointer, so a tap after the page has gone
// does nothing.
void OwnerFacilitiesScreen::updateTour() {
    std::optional<InScreenSpotlightArgs> args;
    if (m_tourStep >= 0) {
        const FacilitiesTourStep& step = kFacilitiesTour[m_tourStep];
        args.emplace();
        args->stepIndex = m_tourStep;
        args->totalSteps = 3;
        args->targetKey = *step.key;
        args->title = QString::fromUtf8(step.title);
        args->body = QString::fromUtf8(step.body);
        QPointer<OwnerFacilitiesScreen> self(this);
        args->onNext = [self] {
            if (self) self->_advanceStruttureTour();
        };
        args->onSkip = [self] {
            if (self) self->skipTour();
        };
    }
    // The returned pointer replaces the old one and must be kept, since resizeEvent and trackTour
    // reach the spotlight through it.
    m_spotlight = showTourSpotlight(m_spotlight, this, QStringLiteral("facilitiesTour"), std::move(args));
}

// Passes new data to the calendar without rebuilding it. Nothing happens before the calendar has
// been placed; placeCalendar then collects the current values itself.
void OwnerFacilitiesScreen::updateCalendarInputs() {
    if (!m_calendar) return;
    OccupancyCalendarInputs in = calendarInputs();
    // calendarInputs leaves flexGrid at its default, because the layout decides it. Without this
    // copy a data refresh would overwrite the choice placeCalendar made.
    in.flexGrid = m_calendar->inputs().flexGrid;
    m_calendar->setInputs(in);
}

// Gathers the calendar's inputs from the page's state in one place, so placing it and updating it
// cannot drift apart.
OccupancyCalendarInputs OwnerFacilitiesScreen::calendarInputs() const {
    OccupancyCalendarInputs in;
    in.reloadToken = m_reloadToken;
    in.facilityOccupancy = m_occupancy;
    // The method is const, but the edit callback opens a dialog through a non-const method, hence
    // the cast.
    QPointer<OwnerFacilitiesScreen> self(const_cast<OwnerFacilitiesScreen*>(this));
    in.onEditFacility = [self](const QJsonObject& f) {
        if (self) runDetached(self->_showFacilityModal(f));
    };
    in.focusFacilityId = m_focusedFacilityId;
    in.focusToken = m_focusToken;
    in.courses = m_courses;
    in.trainers = m_trainers;
    for (auto it = m_readersByFacility.constBegin(); it != m_readersByFacility.constEnd(); ++it) in.facilitiesWithReaders.insert(it.key());
    return in;
}

// ---- building -----------------------------------------------------------------------------

void OwnerFacilitiesScreen::rebuild() {
    // Raising the count makes placing turns still waiting for a paint recognise that they belong
    // to an earlier build, and clearing the stage tells rebuildSide that nothing is pending.
    ++m_pageBuilds;
    m_pendingStage = 0;
    // These point at views that ui::clear is about to remove. They stay null until the new
    // sections are placed, and rebuildSide reads null as a reason for a full rebuild.
    m_structures = nullptr;
    m_readersBox = nullptr;
    m_cardGates.clear();
    // Clearing the column shrinks the content and would throw the page back to the top. The
    // position is read here and restored on the next turn, when the new content has its height.
    const int scrollY = m_scroll->verticalScrollBar()->value();
    // The calendar keeps its state across rebuilds of the page.
    if (m_calendar) m_calendar->setParent(nullptr);
    ui::clear(m_column);
    ui::clear(m_headerSlot->layout());
    const bool wide = isWideLayout();
    const int margin = px(wide ? 24 : 16);
    // An embedded page gets no title, and a loading one shows placeholder rows alone. With the
    // title hidden the column supplies the top margin itself.
    const bool header = !m_loading && !m_embedded;
    m_headerSlot->layout()->setContentsMargins(margin, margin, margin, 0);
    m_headerSlot->setVisible(header);
    m_column->setContentsMargins(margin, header ? m_column->spacing() : margin, margin, margin);
    if (m_loading) {
        for (int i = 0; i < 6; ++i) {
            ShimmerBox* row = ShimmerBox::filling(44, 10);
            m_column->addWidget(row);
        }
        m_column->addStretch(1);
        return;
    }
    if (header) m_headerSlot->layout()->addWidget(buildHeader());
    if (m_firstLoadFailed) {
        m_column->addWidget(buildFailureNotice());
        m_column->addStretch(1);
        return;
    }
    QWidget* kpis = buildKpiTiles();
    if (m_startTour) ViewKeys::tag(kpis, kTourKpi);
    m_column->addWidget(kpis);
    m_scroll->setVerticalScrollBarPolicy(wide ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    // Placing in turns is for the first content. Later rebuilds put everything back at once, since
    // a page already in view would otherwise lose its cards for a few frames.
    const bool firstContent = !m_contentShown;
    m_contentShown = true;
    if (wide) {
        placeCalendar(true);
        auto* row = new QHBoxLayout();
        row->setSpacing(px(24));
        row->addWidget(m_calendar, 1);
        auto* sideScroll = new QScrollArea();
        sideScroll->setObjectName(QStringLiteral("facilitiesSide"));
        sideScroll->setFrameShape(QFrame::NoFrame);
        sideScroll->setWidgetResizable(true);
        sideScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // 320 for the cards plus 8 for the right margin of the side column below.
        // buildStructuresSection counts on the same 320 for a wide page.
        sideScroll->setFixedWidth(px(320 + 8));
        auto* side = new QWidget();
        auto* sideColumn = new QVBoxLayout(side);
        sideColumn->setContentsMargins(0, 0, px(8), 0);
        sideColumn->setSpacing(px(20));
        // The closing stretch goes in first; the sections are later inserted just before it, which
        // keeps them at the top.
        sideColumn->addStretch(1);
        m_side = sideColumn;
        // Opened wide, the page shows its title, figures and calendar first,
        // then the cards beside them on the turn after the figures' paint,
        // then the readers on the turn after the cards' paint: the side's
        // cards and readers built, shown and laid out with the rest of the
        // page went over a frame.
        if (firstContent) placeSideInTurns(kpis);
        else placeSide();
        sideScroll->setWidget(side);
        ui::clearScrollArea(sideScroll);
        row->addWidget(sideScroll);
        m_column->addLayout(row, 1);
        // The page fills the window: the calendar takes the rest of the height.
        m_scroll->widget()->setMinimumHeight(0);
        fitWideContent();
        // Taking the calendar out of its parent hid it, and Qt does not show such a view again by
        // itself when it gets a new parent.
        m_calendar->show();
    } else {
        // Lifts the height bound a wide layout may have left behind; with it the narrow column
        // would be squeezed into one window's height instead of scrolling.
        m_scroll->widget()->setMaximumHeight(QWIDGETSIZE_MAX);
        m_column->addStretch(1);
        if (firstContent) {
            // Opened narrow, the page shows its title and figures first, then
            // its cards, then what lies below them: each turn after the paint
            // of the one before, so that building, laying out and painting
            // the whole column is not one long stretch of the UI thread.
            placeInTurns(kpis);
        } else {
            placeCards();
            placeLowerPart();
        }
    }
    QPointer<OwnerFacilitiesScreen> self(this);
    QTimer::singleShot(0, this, [self, scrollY] {
        if (!self) return;
        self->m_scroll->verticalScrollBar()->setValue(scrollY);
        // The tour's targets were built again: the spotlight finds the new ones.
        self->trackTour();
    });
}

// Creates the calendar once and afterwards just gives it new inputs, which is how it keeps its
// state. The caller must still add it to a layout and show it.
void OwnerFacilitiesScreen::placeCalendar(bool wide) {
    OccupancyCalendarInputs in = calendarInputs();
    in.flexGrid = wide;
    if (!m_calendar) {
        m_calendar = new OccupancyCalendarSection(m_container, in);
    } else {
        m_calendar->setInputs(in);
    }
    if (m_startTour) ViewKeys::tag(m_calendar, kTourCalendar);
    ViewKeys::tag(m_calendar, kScrollTarget);
}

// Each turn waits for the paint of what the one before placed (not the
// window's next paint, which may come before those views were laid out).
void OwnerFacilitiesScreen::placeInTurns(QWidget* figures) {
    // The stage runs from 2, waiting for the figures' paint, to 3, waiting for the cards' paint,
    // to 0 when done. Each callback compares both build number and stage, so after a rebuild in
    // between it stops instead of adding a second set of cards to the new column.
    const int build = m_pageBuilds;
    m_pendingStage = 2;
    QPointer<OwnerFacilitiesScreen> self(this);
    ui::afterNextPaintOf(figures, this, [self, build] {
        if (!self || self->m_pageBuilds != build || self->m_pendingStage != 2) return;
        self->placeCards();
        self->m_pendingStage = 3;
        ui::afterNextPaintOf(self->m_structures, self, [self, build] {
            if (!self || self->m_pageBuilds != build || self->m_pendingStage != 3) return;
            self->m_pendingStage = 0;
            self->placeLowerPart();
            self->trackTour();
        });
    });
}

void OwnerFacilitiesScreen::placeSideInTurns(QWidget* figures) {
    // The same chain as placeInTurns with the stages 4 and 5, so callbacks of the two layouts
    // cannot be taken for one another. The calendar is already placed here; cards and readers are
    // what follow.
    const int build = m_pageBuilds;
    m_pendingStage = 4;
    QPointer<OwnerFacilitiesScreen> self(this);
    // Each part made after the window: back in the Tab order after the calendar.
    const auto inTabOrder = [](OwnerFacilitiesScreen* page) {
        if (page->m_side && page->m_side->parentWidget()) page_focus::placeInTabOrder(page->m_side->parentWidget());
    };
    ui::afterNextPaintOf(figures, this, [self, build, inTabOrder] {
        if (!self || self->m_pageBuilds != build || self->m_pendingStage != 4) return;
        self->placeSideCards();
        inTabOrder(self);
        self->m_pendingStage = 5;
        ui::afterNextPaintOf(self->m_structures, self, [self, build, inTabOrder] {
            if (!self || self->m_pageBuilds != build || self->m_pendingStage != 5) return;
            self->m_pendingStage = 0;
            self->placeSideReaders();
            inTabOrder(self);
            self->trackTour();
        });
    });
}

// The wide page's side: the cards over the readers, above its closing stretch.
void OwnerFacilitiesScreen::placeSide() {
    placeSideCards();
    placeSideReaders();
}

void OwnerFacilitiesScreen::placeSideCards() {
    if (!m_side) return;
    QWidget* structures = buildStructuresSection();
    if (m_startTour) ViewKeys::tag(structures, kTourStructures);
    m_structures = structures;
    // The last item is the stretch, so count() - 1 is the slot before it. With the stretch alone
    // the cards go to index 0; the readers then find a count of 2 and go to index 1, below them.
    m_side->insertWidget(m_side->count() - 1, structures);
}

void OwnerFacilitiesScreen::placeSideReaders() {
    if (!m_side) return;
    QWidget* readers = buildReadersSection();
    m_readersBox = readers;
    m_side->insertWidget(m_side->count() - 1, readers);
}

// The narrow column: the cards under the figures, then the readers and the
// calendar, above the column's closing stretch.
void OwnerFacilitiesScreen::placeCards() {
    QWidget* structures = buildStructuresSection();
    if (m_startTour) ViewKeys::tag(structures, kTourStructures);
    m_structures = structures;
    // Figures and stretch make a count of 2, so the cards go to index 1. placeLowerPart repeats
    // the step and puts the readers at 2 and the calendar at 3, with the stretch last.
    m_column->insertWidget(m_column->count() - 1, structures);
}

void OwnerFacilitiesScreen::placeLowerPart() {
    QWidget* readers = buildReadersSection();
    m_readersBox = readers;
    placeCalendar(false);
    m_column->insertWidget(m_column->count() - 1, readers);
    m_column->insertWidget(m_column->count() - 1, m_calendar);
    m_calendar->show();
}

// Raised first, because views made since the spotlight appeared would otherwise lie above it; then
// it looks up its target again.
void OwnerFacilitiesScreen::trackTour() {
    if (!m_spotlight) return;
    m_spotlight->raise();
    m_spotlight->track();
}

void OwnerFacilitiesScreen::rebuildSide() {
    // The narrow page's turn still to come builds the readers with what is
    // known now; the cards already placed get their turnstile buttons.
    if (m_pendingStage != 0) {
        // Only the turnstile buttons are updated here. The readers section does not exist yet, and
        // the pending turn will build it from the members just loaded.
        ++m_sideBuilds;
        placeGates();
        return;
    }
    // Without a cards or readers section to update, as while loading or after a failed first load,
    // the whole page is built.
    if (!m_structures || !m_readersBox) {
        rebuild();
        return;
    }
    ++m_sideBuilds;
    QWidget* readers = buildReadersSection();
    QWidget* was = m_readersBox;
    QLayout* holder = was->parentWidget() ? was->parentWidget()->layout() : nullptr;
    // replaceWidget hands back the layout item that held the old view, or null if the view was not
    // found. The item now belongs to the caller and is deleted below; that does not delete the old
    // view, which is disposed of separately.
    QLayoutItem* item = holder ? holder->replaceWidget(was, readers) : nullptr;
    if (!item) {  // not in its place (never expected): the page is built again
        delete readers;
        rebuild();
        return;
    }
    delete item;
    // A focused view that goes hands the focus on, and the scroll area
    // would scroll to the next one: the page takes it instead.
    if (QWidget* focused = QApplication::focusWidget(); focused && was->isAncestorOf(focused)) setFocus(Qt::OtherFocusReason);
    // Hidden at once, since it is no longer in a layout and would lie over the new section. Its
    // deletion waits for the event loop, in case one of its own events is still being handled.
    was->hide();
    was->deleteLater();
    m_readersBox = readers;
    placeGates();
    if (m_spotlight) {
        QPointer<OwnerFacilitiesScreen> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self) self->trackTour();
        });
    }
}

// Sums up what a card's turnstile button depends on: reader 7 online and reader 9 offline give
// "7+;9-;". A reader added, removed or changing state alters the text, and a facility without
// readers gives an empty one.
QString OwnerFacilitiesScreen::gateSignature(const QString& facilityId) const {
    QString signature;
    for (const QJsonObject& r : m_readersByFacility.value(facilityId))
        signature += fo::idText(r.value(L("id"))) + (_readerOnline(r) ? QStringLiteral("+;") : QStringLiteral("-;"));
    return signature;
}

// Returns null for a facility without readers, and callers must allow for that. One online reader
// is enough for the green button. The list is copied into the handler, so a tap opens the readers
// known when the button was made.
QWidget* OwnerFacilitiesScreen::makeGate(const QString& id) {
    const QList<QJsonObject> readers = m_readersByFacility.value(id);
    if (readers.isEmpty()) return nullptr;
    bool anyOnline = false;
    for (const QJsonObject& r : readers) anyOnline = anyOnline || _readerOnline(r);
    QPointer<OwnerFacilitiesScreen> self(this);
    AppIconButtonLook gateLook;
    gateLook.ghost = true;
    gateLook.ink = rgb(anyOnline ? fo::kGreen : fo::kDim);
    auto* gate = new AppActionIconButton(AppIcons::accessGate, [self, readers] {
        if (self) runDetached(self->_openReadersForFacility(readers));
    }, gateLook);
    gate->setButtonSize(34);
    gate->setTip(anyOnline ? QStringLiteral("Tornello online — tocca per gestirlo") : QStringLiteral("Tornello offline — tocca per gestirlo"));
    gate->setAccessibleName(anyOnline ? QStringLiteral("Tornello online") : QStringLiteral("Tornello offline"));
    gate->setObjectName(QStringLiteral("facilityGate-") + id);
    return gate;
}

// Each card's turnstile button made again where the readers of its facility
// changed, in its place: before the pencil in the row, in the tab order and
// among the card's views (the order a screen reader walks).
void OwnerFacilitiesScreen::placeGates() {
    for (CardGate& slot : m_cardGates) {
        // Passes over entries whose card, pencil or row is no longer there. An unchanged signature
        // below keeps the existing button, and with it the keyboard focus.
        if (!slot.card || !slot.edit || !slot.row) continue;
        const QString signature = gateSignature(slot.facilityId);
        if (signature == slot.signature) continue;
        // Stored before the new button is made, so a facility that has lost its last reader is
        // settled too and is not worked on again at the next call.
        slot.signature = signature;
        if (slot.gate) {
            if (QWidget* focused = QApplication::focusWidget(); focused && (focused == slot.gate || slot.gate->isAncestorOf(focused)))
                setFocus(Qt::OtherFocusReason);
            slot.row->removeWidget(slot.gate);
            ui::discard(slot.gate);
            slot.gate = nullptr;
        }
        QWidget* gate = makeGate(slot.facilityId);
        if (!gate) continue;
        slot.row->insertWidget(slot.row->indexOf(slot.edit), gate);
        gate->stackUnder(slot.edit);
        // Walks back from the pencil to the nearest view that accepts focus and puts the new
        // button after it in the tab order. Views without focus, such as labels, are passed over.
        // The focus chain is a ring, so the loop ends at the latest on reaching the pencil again.
        QWidget* before = slot.edit->previousInFocusChain();
        while (before && before != slot.edit && before != gate && before->focusPolicy() == Qt::NoFocus)
            before = before->previousInFocusChain();
        if (before && before != slot.edit && before != gate) QWidget::setTabOrder(before, gate);
        slot.gate = gate;
    }
}

QWidget* OwnerFacilitiesScreen::buildHeader() {
    QLabel* eyebrow = ui::text(QStringLiteral("STRUTTURE"), ui::TextStyle::of(11, 700, ClientColors::textTertiary()));
    QLabel* title = ui::text(QStringLiteral("Gestione Strutture"), ui::TextStyle::of(26, 800, ClientColors::textPrimary()));
    title->setObjectName(QStringLiteral("facilitiesTitle"));
    auto* host = new QWidget();
    auto* column = ui::vbox({eyebrow, ui::gap(2), title});
    host->setLayout(column);
    return host;
}

// Shows the error of the first load. Its retry forces a refresh, because without one the provider
// could answer with the failure it holds. When the retry succeeds, _loadAll clears
// m_firstLoadFailed and rebuilds the page.
QWidget* OwnerFacilitiesScreen::buildFailureNotice() {
    LoadErrorView::Options look;
    look.icon = AppIcons::cloudWarning;
    look.heading = QStringLiteral("Impossibile caricare le strutture");
    look.retryName = QStringLiteral("facilitiesRetry");
    auto* host = new LoadErrorView(m_loadError, QStringLiteral("Controlla la connessione e riprova: i dati della palestra non sono arrivati."), look);
    host->setObjectName(QStringLiteral("facilitiesLoadFailed"));
    QPointer<OwnerFacilitiesScreen> self(this);
    connect(host, &LoadErrorView::retryRequested, this, [self] {
        if (self) runDetached(self->_loadAll(true));
    });
    return host;
}

// Lays out the figures from m_stats; a value that is missing counts as 0. Each tile's name is also
// the stem for its labels, so "kpiBookings" gives "kpiBookingsValue" and "kpiBookingsNote".
QWidget* OwnerFacilitiesScreen::buildKpiTiles() {
    const auto n = [this](const char* key) { return fo::integerOf(m_stats.value(QLatin1StringView(key))).value_or(0); };
    struct Tile {
        QString caption, value, note;
        QColor colour;
        QString name;
    };
    const qint64 delta = n("bookings_delta_today");
    const qint64 percent = n("occupancy_percent");
    const qint64 cancels = n("cancellations_24h");
    const QList<Tile> tiles{
        {QStringLiteral("PRENOTAZIONI OGGI"), QString::number(n("bookings_today")), of::kpiDeltaText(delta),
         rgb(delta < 0 ? fo::kRed : fo::kGreen), QStringLiteral("kpiBookings")},
        {QStringLiteral("TASSO OCCUPAZIONE"), QString::number(percent) + QLatin1Char('%'),
         of::activeSpacesNote(n("active_facilities_now"), n("total_facilities")), rgb(of::occupancyNoteRgb(percent)),
         QStringLiteral("kpiOccupancy")},
        {QStringLiteral("CANCELLAZIONI"), QString::number(cancels), QStringLiteral("Ultime 24 ore"),
         rgb(cancels <= 0 ? fo::kGrey : fo::kRed), QStringLiteral("kpiCancellations")},
        {QStringLiteral("IN ARRIVO (1H)"), QString::number(n("upcoming_next_hour")), QStringLiteral("Prossima ora"), rgb(fo::kGrey),
         QStringLiteral("kpiUpcoming")},
    };
    auto* host = new QWidget();
    host->setObjectName(QStringLiteral("facilitiesKpis"));
    auto* grid = new QVBoxLayout(host);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(px(12));
    const bool oneRow = WindowMetrics::logicalWidth(this) > 1024;
    QHBoxLayout* row = nullptr;
    for (int i = 0; i < tiles.size(); ++i) {
        // A row is made for the first tile and, on windows up to 1024 wide, again for the third,
        // which gives two rows of two. This looks at the width alone, so a wide but low window
        // keeps one row although isWideLayout is false.
        if (!row || (!oneRow && i == 2)) {
            row = new QHBoxLayout();
            row->setSpacing(px(12));
            grid->addLayout(row);
        }
        const Tile& t = tiles.at(i);
        TintedBox* tile = surfaceBox(16, t.name);
        QLabel* caption = ui::text(t.caption, ui::TextStyle::of(11, 700, ClientColors::textSecondary()));
        QLabel* value = ui::text(t.value, ui::TextStyle::of(30, 900, ClientColors::textPrimary()));
        value->setObjectName(t.name + QStringLiteral("Value"));
        QLabel* note = ui::text(t.note, ui::TextStyle::of(12, 600, t.colour));
        note->setObjectName(t.name + QStringLiteral("Note"));
        auto* column = ui::vbox({caption, ui::gap(6), value, ui::gap(4), note});
        ui::padding(column, 16, 14);
        tile->setLayout(column);
        row->addWidget(tile, 1);
    }
    return host;
}

// Builds the heading and the cards for both layouts. With no facilities it returns early with a
// hint, and the heading's button for a new one stays available.
QWidget* OwnerFacilitiesScreen::buildStructuresSection() {
    auto* host = new QWidget();
    QVBoxLayout* column = sectionColumn(host, QStringLiteral("facilitiesStructures"), 12);
    QPointer<OwnerFacilitiesScreen> self(this);
    auto* add = new AppActionButton(QStringLiteral("Nuova"), [self] {
        if (self) runDetached(self->_showFacilityModal(std::nullopt));
    }, AppActionVariant::primary);
    add->setIcon(AppIcons::add);
    add->setObjectName(QStringLiteral("facilitiesNew"));
    column->addWidget(sectionHeader(QStringLiteral("Le tue strutture"), QStringLiteral("Tocca una card per vederla nel calendario"), add));
    if (m_facilities.isEmpty()) {
        column->addWidget(emptyBox(QStringLiteral("Nessuna struttura"),
                                   QStringLiteral("Tocca \"+ Nuova\": nome, capienza e orari — poi è prenotabile."),
                                   QStringLiteral("facilitiesEmpty")));
        return host;
    }
    ++m_cardBuilds;
    // The old entries belong to the cards being replaced; placeGates must find just those made
    // below.
    m_cardGates.clear();
    // Narrow pages lose 32 to the two side margins of 16. A width of 900 leaves 868, which gives 3
    // columns of (868 - 28) / 3 = 280. These are logical units and are scaled when set on the
    // card.
    const double available = isWideLayout() ? 320 : std::max(200.0, WindowMetrics::logicalWidth(this) - 32.0);
    const int columns = of::cardColumns(available);
    const double width = of::cardWidth(available);
    QHBoxLayout* row = nullptr;
    for (int i = 0; i < m_facilities.size(); ++i) {
        if (i % columns == 0) {
            row = new QHBoxLayout();
            row->setSpacing(px(14));
            column->addLayout(row);
        }
        const QJsonObject f = m_facilities.at(i);
        const QString id = fo::idText(f.value(L("id")));
        const QJsonObject occupancy = m_occupancy.value(id);
        const QColor accent = fo::facilityAccentColor(id);
        const of::CardStatus status = of::cardStatus(f, occupancy);

        TintedBox* card = surfaceBox(16, QStringLiteral("facilityCard-") + id);
        card->setFixedWidth(px(std::min(width, available)));
        // The handler holds its own copy of the facility, as m_facilities is replaced at the next
        // load while this card may still be on screen.
        card->setOnTap([self, f] {
            if (self) self->_focusCalendarOn(f);
        });
        // Top row: the letter box, the turnstile button, edit and delete.
        const QString name = fo::textOf(f.value(L("name")));
        TintedBox* letter = toneTile(accent, 0.16, name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper(), 17, 800);
        auto* top = ui::hbox({letter, ui::stretch()});
        QWidget* gate = makeGate(id);
        if (gate) top->addWidget(gate);
        AppIconButtonLook ghost;
        ghost.ghost = true;
        AppActionIconButton* edit =
            cardAction(NavIcons::pencil, ghost, QStringLiteral("Modifica"), QStringLiteral("facilityEdit-") + id, [self, f] {
                if (self) runDetached(self->_showFacilityModal(f));
            });
        top->addWidget(edit);
        // Recorded even when there is no turnstile button, so that placeGates can add one before
        // the pencil once the facility gets a reader.
        m_cardGates.append({id, card, edit, gate, top, gateSignature(id)});
        AppIconButtonLook danger;
        danger.danger = true;
        top->addWidget(cardAction(AppIcons::trash, danger, QStringLiteral("Elimina"), QStringLiteral("facilityDelete-") + id, [self, f] {
            if (self) runDetached(self->_deleteFacility(f));
        }));
        QLabel* nameLabel = ui::text(name, ui::TextStyle::of(15, 700, ClientColors::textPrimary()));
        nameLabel->setObjectName(QStringLiteral("facilityName-") + id);
        auto* nameRow = ui::hbox({ui::dot(8, accent), ui::gap(8), nameLabel, ui::stretch()});
        QLabel* meta = ui::text(of::cardMeta(f), ui::TextStyle::of(12, 400, ClientColors::textSecondary()));
        meta->setWordWrap(true);
        meta->setObjectName(QStringLiteral("facilityMeta-") + id);
        const qint64 inside = fo::integerOf(occupancy.value(L("current"))).value_or(0);
        const QColor statusColour = rgb(status.rgb);
        QLabel* insideLabel = ui::text(QStringLiteral("Adesso dentro ›"), ui::TextStyle::of(12, 600, inside > 0 ? statusColour : rgb(fo::kDim)));
        QLabel* count = ui::text(of::cardCount(f, occupancy), ui::TextStyle::of(13, 800, statusColour));
        count->setObjectName(QStringLiteral("facilityCount-") + id);
        TintedBox* insideRow = roundBox(Qt::transparent, 8);
        insideRow->setObjectName(QStringLiteral("facilityInside-") + id);
        insideRow->setOnTap([self, f] {
            if (self) runDetached(self->_showInsideSheet(f));
        });
        auto* insideLine = ui::hbox({insideLabel, ui::stretch(), count});
        const int capacity = of::cardCapacity(f);
        // More people than places, such as 12 of 10, fill the bar and go no further, although the
        // count still shows "12/10". Without a capacity the bar stays empty.
        const double fraction = capacity >= 1 ? std::clamp(double(inside) / capacity, 0.0, 1.0) : 0.0;
        TintedBox* track = roundBox(ClientColors::fg(0.08), 3);
        track->setFixedHeight(px(6));
        auto* trackRow = new QHBoxLayout(track);
        trackRow->setContentsMargins(0, 0, 0, 0);
        trackRow->setSpacing(0);
        // Stretch factors are whole numbers, so the share is expressed in thousandths: 3 of 8
        // gives 375 for the fill and 625 for the rest. An empty bar gets no fill at all, which
        // would otherwise show as a rounded dot.
        if (fraction > 0) {
            TintedBox* fill = roundBox(statusColour, 3);
            trackRow->addWidget(fill, int(std::lround(fraction * 1000)));
            if (fraction < 1) trackRow->addStretch(int(std::lround((1 - fraction) * 1000)));
        } else {
            trackRow->addStretch(1);
        }
        auto* insideColumn = ui::vbox({ui::gap(2)});
        insideColumn->addLayout(insideLine);
        insideColumn->addSpacing(px(6));
        insideColumn->addWidget(track);
        insideRow->setLayout(insideColumn);
        QLabel* statusText = ui::text(status.text, ui::TextStyle::of(12, 600, statusColour));
        statusText->setObjectName(QStringLiteral("facilityStatus-") + id);
        auto* statusRow = ui::hbox({ui::dot(6, statusColour), ui::gap(6), statusText, ui::stretch()});
        auto* cardColumn = ui::vbox({});
        cardColumn->addLayout(top);
        cardColumn->addSpacing(px(10));
        cardColumn->addLayout(nameRow);
        cardColumn->addSpacing(px(4));
        cardColumn->addWidget(meta);
        cardColumn->addSpacing(px(10));
        cardColumn->addWidget(insideRow);
        cardColumn->addSpacing(px(8));
        cardColumn->addLayout(statusRow);
        ui::padding(cardColumn, 14, 12);
        card->setLayout(cardColumn);
        row->addWidget(card);
        // Pushes the last row's cards to the left, so an incomplete row lines up with the ones
        // above.
        if (i == m_facilities.size() - 1) row->addStretch(1);
    }
    return host;
}

// By default the list has just the readers of the general entrance, as those assigned to a
// facility are reached from its card. The toggle shows the rest and exists only if some reader is
// assigned; its number counts all readers, not the hidden ones.
QWidget* OwnerFacilitiesScreen::buildReadersSection() {
    auto* host = new QWidget();
    QVBoxLayout* column = sectionColumn(host, QStringLiteral("facilitiesReaders"), 10);
    QPointer<OwnerFacilitiesScreen> self(this);
    QWidget* toggle = nullptr;
    if (!m_readersByFacility.isEmpty()) {
        auto* button = new AppActionButton(
            m_readersExpanded ? QStringLiteral("Ingresso") : QStringLiteral("Tutti (") + QString::number(m_readers.size()) + QLatin1Char(')'),
            [self] {
                if (!self) return;
                self->m_readersExpanded = !self->m_readersExpanded;
                // The redraw waits for the next turn, because it replaces the section that holds
                // this very button while its click is still being handled.
                QTimer::singleShot(0, self, [self] { if (self) self->rebuildSide(); });
            });
        button->setIcon(m_readersExpanded ? AppIcons::chevronDown : AppIcons::chevronRight);
        button->setObjectName(QStringLiteral("readersToggle"));
        toggle = button;
    }
    column->addWidget(sectionHeader(QStringLiteral("I tuoi tornelli"), QStringLiteral("Lettori QR ai tuoi ingressi — tocca per gestirli"), toggle));
    if (m_readers.isEmpty()) {
        column->addWidget(emptyBox(QStringLiteral("Nessun tornello collegato"),
                                   QStringLiteral("Collega un lettore da Impostazioni › Tornello, poi assegnalo qui a una struttura."),
                                   QStringLiteral("readersEmpty")));
        return host;
    }
    QList<QJsonObject> shown;
    for (const QJsonObject& r : m_readers)
        if (m_readersExpanded || fo::idText(r.value(L("facility_id"))).isEmpty()) shown.append(r);
    // Can only happen while collapsed: there are readers, but each is assigned to a facility. The
    // hint therefore points to the toggle, which is present in that case.
    if (shown.isEmpty()) {
        column->addWidget(emptyBox(QStringLiteral("Nessun tornello all'ingresso generale"),
                                   QStringLiteral("I lettori collegati sono assegnati a una struttura. Tocca \"Tutti\" per vederli."),
                                   QStringLiteral("readersNoGeneral")));
        return host;
    }
    for (const QJsonObject& r : shown) {
        const bool online = _readerOnline(r);
        const bool general = fo::idText(r.value(L("facility_id"))).isEmpty();
        TintedBox* row = surfaceBox(14, QStringLiteral("readerRow-") + fo::idText(r.value(L("id"))));
        row->setOnTap([self, r] {
            if (self) runDetached(self->_openReader(r));
        });
        const QColor tone = rgb(online ? fo::kGreen : fo::kGrey);
        TintedBox* tile = toneTile(tone, 0.12, QStringLiteral("⇆"), 18, 700);
        QString place = QStringLiteral("Ingresso generale");
        if (!general) {
            place = fo::textOf(r.value(L("facility_name"))).trimmed();
            if (place.isEmpty()) place = QStringLiteral("Struttura");
        }
        QLabel* label = ui::text(of::readerLabel(r), ui::TextStyle::of(14, 700, ClientColors::textPrimary()));
        QLabel* sub = ui::text(place + QStringLiteral(" · ") + (online ? QStringLiteral("Online") : QStringLiteral("Offline")),
                               ui::TextStyle::of(12, 500, tone));
        sub->setObjectName(QStringLiteral("readerState-") + fo::idText(r.value(L("id"))));
        auto* texts = ui::vbox({label, ui::gap(2), sub});
        auto* line = ui::hbox({tile, ui::gap(12)});
        line->addLayout(texts, 1);
        line->addWidget(ui::dot(10, tone));
        ui::padding(line, 12, 10);
        row->setLayout(line);
        column->addWidget(row);
    }
    return host;
}

// ---- actions ------------------------------------------------------------------------------

QCoro::Task<void> OwnerFacilitiesScreen::_showFacilityModal(std::optional<QJsonObject> facility) {
    // Without a facility the editor creates a new one. Closing it without saving changes nothing
    // here; after a save the load is forced, because the stored bundle still has the old data.
    QPointer<OwnerFacilitiesScreen> self(this);
    QCoro::Task<bool> shown = showFacilityEditor(this, m_container, std::move(facility));
    const bool saved = co_await std::move(shown);
    if (!self || !saved) co_return;
    QCoro::Task<void> reload = self->_loadAll(true);
    co_await std::move(reload);
}

QCoro::Task<void> OwnerFacilitiesScreen::_deleteFacility(QJsonObject facility) {
    QPointer<OwnerFacilitiesScreen> self(this);
    ConfirmDialogOptions options;
    options.confirmLabel = QStringLiteral("Elimina");
    options.danger = true;
    const QString message = QStringLiteral("Eliminare \"") + fo::textOf(facility.value(L("name"))) + QStringLiteral("\"?");
    QCoro::Task<std::optional<bool>> ask = showConfirmDialog(this, QStringLiteral("Elimina Struttura"), message, options);
    const std::optional<bool> answer = co_await std::move(ask);
    // Closing the dialog without an answer gives no value and counts as a refusal, so nothing is
    // deleted.
    if (!self || !answer.value_or(false)) co_return;
    std::shared_ptr<OwnerService> service = m_container.read(ownerServiceProvider);
    try {
        QCoro::Task<void> del = service->deleteFacility(fo::idText(facility.value(L("id"))));
        co_await std::move(del);
        if (!self) co_return;
        // Started separately and not awaited, so the try block covers the deletion alone and
        // trouble while reloading is not reported as a failed delete.
        runDetached(self->_loadAll(true));
    } catch (...) {
        // The text is made while the exception is being handled, as std::current_exception is
        // empty outside the handler. The toast needs the page and is left out if that has gone.
        const QString text = apiErrorText(std::current_exception());
        if (self) facilitiesErrorToast(self, QStringLiteral("Errore: ") + text);
    }
}

// Opens the sheet of one reader, along with the facilities it can be assigned to. A reported
// change reloads the readers, and through them the cards' turnstile buttons; closing without one
// leaves the page as it is.
QCoro::Task<void> OwnerFacilitiesScreen::_openReader(QJsonObject reader) {
    QPointer<OwnerFacilitiesScreen> self(this);
    QCoro::Task<bool> shown = showKioskDeviceSheet(this, m_container, reader, m_deviceFacilities);
    const bool changed = co_await std::move(shown);
    if (!self || !changed) co_return;
    QCoro::Task<void> reload = self->_loadReaders();
    co_await std::move(reload);
}

// A single reader opens directly. With several, a picker comes first and returns a position in the
// list.
QCoro::Task<void> OwnerFacilitiesScreen::_openReadersForFacility(QList<QJsonObject> readers) {
    QPointer<OwnerFacilitiesScreen> self(this);
    if (readers.isEmpty()) co_return;
    std::optional<QJsonObject> chosen;
    if (readers.size() == 1) {
        chosen = readers.first();
    } else {
        // The states are worked out before the sheet opens and stay fixed while it is shown, so a
        // new reply does not change a row under the pointer.
        QList<bool> online;
        for (const QJsonObject& r : readers) online.append(_readerOnline(r));
        std::function<QWidget*(const DialogRoute<int>&)> build = readerPickerBuilder(readers, online);
        AppSheetOptions options;
        options.centerOnDesktop = true;
        options.desktopMaxWidth = 420;
        const QColor background = ClientColors::darkOr(QColor(0xFF161618));
        QCoro::Task<std::optional<int>> pick = showAppBottomSheet<int>(this, build, background, options);
        const std::optional<int> index = co_await std::move(pick);
        // Covers the page having gone and a picker closed without a choice, which gives no index.
        // The range test guards the list access below.
        if (!self || !index || *index < 0 || *index >= readers.size()) co_return;
        chosen = readers.at(*index);
    }
    QCoro::Task<void> open = self->_openReader(*chosen);
    co_await std::move(open);
}

// Opens the list of people inside a facility. Without an id there is nothing to ask for, so no
// sheet appears.
QCoro::Task<void> OwnerFacilitiesScreen::_showInsideSheet(QJsonObject facility) {
    QPointer<OwnerFacilitiesScreen> self(this);
    const QString id = fo::idText(facility.value(L("id")));
    if (id.isEmpty()) co_return;
    QString name = fo::textOf(facility.value(L("name")));
    if (name.isEmpty()) name = QStringLiteral("Struttura");
    std::shared_ptr<OwnerService> service = m_container.read(ownerServiceProvider);
    // The loader holds the service and the id by value, because it runs again at each retry and
    // may do so after this page has gone. It does not touch the page itself.
    const InsideLoader loader = [service, id]() { return service->getFacilityInside(id); };
    std::function<QWidget*(const DialogRoute<bool>&)> build = insideSheetBuilder(name, loader);
    AppSheetOptions options;
    options.isScrollControlled = true;
    options.centerOnDesktop = true;
    options.desktopMaxWidth = 480;
    const QColor background = ClientColors::darkOr(QColor(0xFF161618));
    QCoro::Task<std::optional<bool>> sheet = showAppBottomSheet<bool>(this, build, background, options);
    co_await std::move(sheet);
}
