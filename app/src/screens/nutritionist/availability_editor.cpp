/*
 * Loads a nutritionist's weekly hours and hourly rate into an editable form, sends them back, and
 * shows that form as a sheet or a page. Pure helpers in the availability namespace turn server
 * objects into a list of day slots and back, and text into cents and back. The widget keeps that
 * list as its state and redraws the day rows from it after a change. The opener sets the
 * callbacks, then calls load(); save() does nothing until a load has succeeded. Both are
 * coroutines that check a QPointer after waiting, because the widget may have been destroyed
 * meanwhile.
 */
#include "screens/nutritionist/availability_editor.h"
#include "utils/number_text.h"

#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "providers/nutritionist_data_providers.h"
#include "services/nutritionist_service.h"
#include "utils/api_error_text.h"
#include "utils/money.h"
#include "widgets/app_button.h"
#include "widgets/app_sheets.h"
#include "widgets/app_switch.h"
#include "widgets/app_routes.h"
#include "widgets/app_toast.h"
#include "widgets/form_field.h"
#include "widgets/shell/in_place_pages.h"
#include "widgets/layout.h"
#include "widgets/load_error_view.h"
#include "widgets/overlay_route.h"
#include "widgets/skeleton.h"
#include "widgets/tinted_box.h"
#include "widgets/time_picker.h"
#include "utils/calendar_names.h"

#include <QHBoxLayout>
#include <QJsonValue>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTime>
#include <QVBoxLayout>

namespace availability {

namespace {

// The fallback replaces a value that is missing or not a string; an empty string from the server
// is kept as it is.
QString availText(const QJsonValue& v, const char* fallback) {
    return v.isString() ? v.toString() : QString::fromLatin1(fallback);
}

}  // namespace

// The slots come out in day order 0 to 6, and that order is also the order of the rows and of the
// objects sent. The times of a day that is off still matter: they are what its chips show once it
// is switched on.
QList<AvailabilityDaySlot> defaultWeek() {
    QList<AvailabilityDaySlot> week;
    for (int d = 0; d < 7; ++d)
        week.append({d, false, d < 5 ? QStringLiteral("09:00") : QStringLiteral("10:00"), d < 5 ? QStringLiteral("17:00") : QStringLiteral("14:00")});
    return week;
}

// Being listed by the server is what switches a day on. A loaded {5, no times} gives Saturday on
// with 09:00 to 17:00, not the weekend default of 10:00 to 14:00, because the whole slot is
// replaced. Days that were not loaded keep their defaults and stay off.
QList<AvailabilityDaySlot> mergedWeek(const QList<QJsonObject>& loaded) {
    QList<AvailabilityDaySlot> week = defaultWeek();
    for (const QJsonObject& o : loaded) {
        const QJsonValue dayValue = o.value(QLatin1String("day_of_week"));
        // A day that is not a JSON number, such as "2" in quotes or null, drops the whole object.
        if (!dayValue.isDouble()) continue;
        const AvailabilityDaySlot slot{json::clampToInt(dayValue.toDouble()), true, availText(o.value(QLatin1String("start_time")), "09:00"),
                                       availText(o.value(QLatin1String("end_time")), "17:00")};
        // The search also covers slots appended earlier in this loop, so a second object for day 9
        // replaces the first instead of adding a row. One slot per day is what the setters and the
        // per-day object names rely on.
        auto it = std::find_if(week.begin(), week.end(), [&](const AvailabilityDaySlot& s) { return s.day == slot.day; });
        if (it != week.end()) *it = slot;
        else week.append(slot);
    }
    return week;
}

// A day that is off is left out rather than sent with a flag, so a week with all days off gives an
// empty list.
QList<QJsonObject> slotsToSend(const QList<AvailabilityDaySlot>& week) {
    QList<QJsonObject> out;
    for (const AvailabilityDaySlot& s : week)
        if (s.enabled) out.append(QJsonObject{{"day_of_week", s.day}, {"start_time", s.start}, {"end_time", s.end}});
    return out;
}

// The result is within 0 to 23 and 0 to 59, so it makes a valid QTime. Hour and minute fall back
// separately: "24:15" gives 9 and 15, "8" gives 8 and 0, and an empty text gives 9 and 0.
std::pair<int, int> pickerStart(const QString& stored) {
    const int colon = stored.indexOf(QLatin1Char(':'));
    bool hourOk = false;
    int hour = (colon < 0 ? stored : stored.left(colon)).trimmed().toInt(&hourOk);
    if (!hourOk || hour < 0 || hour > 23) hour = 9;
    bool minuteOk = false;
    int minute = colon < 0 ? 0 : stored.mid(colon + 1).trimmed().toInt(&minuteOk);
    if (colon >= 0 && (!minuteOk || minute < 0 || minute > 59)) minute = 0;
    return {hour, minute};
}

// Blank text is valid and carries no cents, which is different from "0", a rate of zero. The
// caller has to look at valid first, since cents is also empty for a refused text.
RateInput readRate(const QString& text) {
    if (text.trimmed().isEmpty()) return {true, std::nullopt};
    const std::optional<qint64> cents = money::centsFromText(text);
    if (!cents || *cents < 0) return {false, std::nullopt};
    return {true, cents};
}

// 4550 cents become "45.50". No rate gives an empty text, which readRate takes back as no rate.
QString rateText(const std::optional<qint64>& cents) {
    if (!cents) return QString();
    return number_text::fixed(double(*cents) / 100.0, 2);
}

// Days count from 0 here and weekdays from 1 in calendar_names, hence the + 1. A day outside 0 to
// 6, which mergedWeek can append, gets a numbered label: 9 reads "Giorno 9".
QString dayName(int day) {
    return day >= 0 && day < 7 ? calendar_names::weekday(day + 1, false, calendar_names::Form::full, calendar_names::Case::capitalised)
                               : QStringLiteral("Giorno %1").arg(day);
}

}  // namespace availability

namespace {

QLabel* availCaption(const QString& text) {
    QLabel* l = ui::text(text, ui::TextStyle::of(11, 800, ClientColors::textSecondary()));
    return l;
}

// A time chip: the stored text in a rounded box; a tap opens the picker.
QWidget* availTimeChip(const QString& text, const QString& name, std::function<void()> onTap) {
    TintedBox::Look look;
    look.fill = ClientColors::fg(0.06);
    look.border = ClientColors::fg(0.10);
    look.borderWidth = 1;
    look.radius = 10;
    auto* chip = new TintedBox(look);
    chip->setObjectName(name);
    chip->setAccessibleName(text);
    chip->setOnTap(std::move(onTap));
    // Fixed in both directions, so the chip keeps to the size of its text and the day's name takes
    // the spare width of the row.
    chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(chip);
    ui::padding(row, 10, 5, 10, 5);
    row->addWidget(ui::text(text, ui::TextStyle::of(13, 700, ClientColors::textPrimary())));
    return chip;
}

}  // namespace

// Builds all three phases at once and ends on the loading one. It requests nothing itself: whoever
// creates the editor calls load().
AvailabilityEditor::AvailabilityEditor(core::ProviderContainer& container, Surface surface, QWidget* parent)
    : QWidget(parent), m_container(container), m_surface(surface), m_week(availability::defaultWeek()) {
    setObjectName(QStringLiteral("availabilityEditor"));
    auto* column = new QVBoxLayout(this);
    ui::padding(column, 20, surface == Surface::sheet ? 8 : 16, 20, 16);
    column->setSpacing(px(12));
    if (surface == Surface::sheet) column->addWidget(kitGrabHandle(), 0, Qt::AlignHCenter);
    if (surface == Surface::page) {
        // A page of its own: it paints the look's background over whatever lies under it.
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, ClientColors::background());
        setPalette(pal);
    }

    auto* header = new QHBoxLayout();
    if (surface == Surface::page) {
        auto* back = new AppActionButton(QStringLiteral("Indietro"), [this] {
            // Looked up at the tap, not at construction, so the opener can set onBack after
            // creating the editor.
            if (onBack) onBack();
        });
        back->setObjectName(QStringLiteral("availabilityBack"));
        back->setIcon(AppIcons::arrowBack);
        header->addWidget(back);
        header->addSpacing(px(8));
    }
    header->addWidget(ui::text(QStringLiteral("Disponibilità"), ui::TextStyle::of(20, 800, ClientColors::textPrimary())), 1);
    // The returned task is dropped on purpose: a QCoro task starts at once and keeps running
    // without its handle. The same holds for the retry button's load().
    m_save = new AppActionButton(QStringLiteral("Salva"), [this] { save(); }, AppActionVariant::primary);
    m_save->setObjectName(QStringLiteral("availabilitySave"));
    header->addWidget(m_save);
    column->addLayout(header);

    // The order in which pages are added is a contract with showPhase(), which selects them by
    // index: 0 placeholder, 1 failure, 2 form.
    m_stack = new QStackedWidget();
    // Loading: six rows of placeholder.
    auto* skeleton = new QWidget();
    skeleton->setObjectName(QStringLiteral("availabilityLoading"));
    auto* sk = new QVBoxLayout(skeleton);
    sk->setContentsMargins(0, 0, 0, 0);
    sk->setSpacing(px(10));
    for (int i = 0; i < 6; ++i) sk->addWidget(ShimmerBox::filling(44, 12));
    sk->addStretch();
    m_stack->addWidget(skeleton);
    // Failed: the sentence and "Riprova".
    LoadErrorView::Options failedLook;
    failedLook.retryName = QStringLiteral("availabilityRetry");
    auto* failed = new LoadErrorView(QStringLiteral("Disponibilità non caricata"), failedLook);
    m_failedView = failed;
    failed->setObjectName(QStringLiteral("availabilityFailed"));
    connect(failed, &LoadErrorView::retryRequested, this, [this] { load(); });
    m_stack->addWidget(failed);
    // The form.
    auto* scroll = new QScrollArea();
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    m_form = new QWidget();
    m_form->setObjectName(QStringLiteral("availabilityForm"));
    auto* form = new QVBoxLayout(m_form);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(px(6));
    form->addWidget(availCaption(QStringLiteral("ORARI SETTIMANALI")));
    QLabel* when = ui::text(surface == Surface::sheet ? QStringLiteral("Imposta quando sei disponibile per consulenze")
                                                      : QStringLiteral("Quando sei disponibile per consulenze"),
                            ui::TextStyle::of(13, 500, ClientColors::textSecondary()));
    when->setWordWrap(true);
    form->addWidget(when);
    m_days = new QVBoxLayout();
    m_days->setSpacing(0);
    form->addLayout(m_days);
    form->addSpacing(px(14));
    form->addWidget(availCaption(QStringLiteral("TARIFFA")));
    form->addWidget(ui::text(QStringLiteral("Prezzo visibile ai clienti"), ui::TextStyle::of(13, 500, ClientColors::textSecondary())));
    auto* rateRow = new QHBoxLayout();
    m_rate = formField(number_text::fixed(0, 2));
    m_rate->setObjectName(QStringLiteral("availabilityRate"));
    m_rate->setAlignment(Qt::AlignCenter);
    m_rate->setMaximumWidth(px(160));
    rateRow->addStretch();
    rateRow->addWidget(m_rate);
    rateRow->addSpacing(px(8));
    rateRow->addWidget(ui::text(QStringLiteral("€/ora"), ui::TextStyle::of(14, 600, ClientColors::textSecondary())));
    rateRow->addStretch();
    form->addLayout(rateRow);
    form->addStretch();
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(m_form);
    ui::clearScrollArea(scroll);
    m_stack->addWidget(scroll);
    column->addWidget(m_stack, 1);
    // Has to come after the stack's pages and m_save exist, because it uses both.
    showPhase();
}

AvailabilityEditor::~AvailabilityEditor() = default;

// Call it after each change of m_phase: it switches the page and also brings the save button in
// line with the new phase.
void AvailabilityEditor::showPhase() {
    m_stack->setCurrentIndex(m_phase == Phase::loading ? 0 : m_phase == Phase::failed ? 1 : 2);
    refreshSave();
}

void AvailabilityEditor::refreshSave() {
    m_save->setBusy(m_saving);
    // Nothing loaded, nothing to save: the defaults never go out in place of the stored hours.
    m_save->setEnabledOverride(m_phase == Phase::ready && !m_saving);
}

// Recreates the rows from m_week instead of patching them, so a switch and its chips can't drift
// from the stored slot. Changes to m_week therefore go first and this call second.
void AvailabilityEditor::rebuildDays() {
    ui::clear(m_days);
    QPointer<AvailabilityEditor> self(this);
    for (const AvailabilityDaySlot& s : m_week) {
        auto* row = new QWidget();
        row->setObjectName(QStringLiteral("availabilityDay_%1").arg(s.day));
        row->setFixedHeight(px(48));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(px(10));
        auto* toggle = new AppSwitch(s.enabled);
        toggle->setObjectName(QStringLiteral("availabilitySwitch_%1").arg(s.day));
        // The callbacks hold the day's number, not the slot: load() replaces m_week as a whole,
        // and a kept reference to s would dangle. The setters look the day up again.
        const int day = s.day;
        toggle->setOnToggled([self, day](bool on) {
            if (self) self->setDayEnabled(day, on);
        });
        line->addWidget(toggle, 0, Qt::AlignVCenter);
        line->addWidget(ui::text(availability::dayName(s.day), ui::TextStyle::of(14, 600, ClientColors::textPrimary())), 1);
        // A day that is off shows no chips, but its times stay in m_week and come back when it is
        // switched on again.
        if (s.enabled) {
            line->addWidget(availTimeChip(s.start, QStringLiteral("availabilityStart_%1").arg(day), [self, day] {
                if (self) self->pickTime(day, true);
            }), 0, Qt::AlignVCenter);
            line->addWidget(ui::text(QStringLiteral("–"), ui::TextStyle::of(13, 600, ClientColors::textSecondary())));
            line->addWidget(availTimeChip(s.end, QStringLiteral("availabilityEnd_%1").arg(day), [self, day] {
                if (self) self->pickTime(day, false);
            }), 0, Qt::AlignVCenter);
        }
        m_days->addWidget(row);
    }
}

// Only the flag changes. A day that isn't in the week changes nothing, though the rows are still
// rebuilt.
void AvailabilityEditor::setDayEnabled(int day, bool enabled) {
    for (AvailabilityDaySlot& s : m_week)
        if (s.day == day) s.enabled = enabled;
    rebuildDays();
}

// The conditional yields a reference to one of the two strings, so the assignment writes straight
// into the slot.
void AvailabilityEditor::setDayTime(int day, bool start, const QString& hhmm) {
    for (AvailabilityDaySlot& s : m_week)
        if (s.day == day) (start ? s.start : s.end) = hhmm;
    rebuildDays();
}

// Reads the slot before the picker opens and writes through setDayTime() afterwards, which finds
// the day anew in case the week was replaced meanwhile. A day not found leaves stored empty, and
// the picker opens at 09:00.
QCoro::Task<void> AvailabilityEditor::pickTime(int day, bool start) {
    QPointer<AvailabilityEditor> self(this);
    QString stored;
    for (const AvailabilityDaySlot& s : m_week)
        if (s.day == day) stored = start ? s.start : s.end;
    const auto [hour, minute] = availability::pickerStart(stored);
    const QTime initial(hour, minute);
    QCoro::Task<std::optional<QTime>> picking = showAppTimePicker(this, initial);
    const std::optional<QTime> chosen = co_await std::move(picking);
    // Leaving the picker without a choice keeps the old time. The guard is tested first because
    // the editor may have closed under the picker.
    if (!self || !chosen) co_return;
    // Zero-padded to match the stored form: five past nine becomes "09:05".
    self->setDayTime(day, start, chosen->toString(QStringLiteral("HH:mm")));
}

// Asks for the hours, then the rate, and fills the form only when both have arrived; a failure of
// either one shows the failed phase.
QCoro::Task<void> AvailabilityEditor::load() {
    QPointer<AvailabilityEditor> self(this);
    // Numbers this call. If a load starts as run 1 and another as run 2 before it ends, run 1
    // finds m_loadRun at 2 and leaves without touching the form, whether it succeeded or failed.
    const quint64 run = ++m_loadRun;
    m_phase = Phase::loading;
    showPhase();
    // The shared pointer is held in the coroutine, so the service outlives both requests even if
    // the editor goes away.
    const std::shared_ptr<NutritionistService> service = m_container.read(nutritionistServiceProvider);
    bool ok = true;
    std::exception_ptr failure;
    QList<QJsonObject> slots;
    QJsonObject rate;
    try {
        slots = co_await service->getAvailability();
        if (!self) co_return;
        rate = co_await service->getSessionRate();
    } catch (...) {
        // Only locals are written here: the exception may arrive after the editor was destroyed,
        // and the check that rules this out comes below.
        ok = false;
        failure = std::current_exception();
    }
    // Only the newest load counts.
    if (!self || run != self->m_loadRun) co_return;
    if (!ok) {
        m_failedView->setFailure(failure, QStringLiteral("Disponibilità non caricata"));
        m_phase = Phase::failed;
        showPhase();
        co_return;
    }
    m_week = availability::mergedWeek(slots);
    const QJsonValue r = rate.value(QLatin1String("session_rate"));
    // A session_rate that is null, missing or not a number means no rate, and the field is left
    // empty.
    m_rateCents = r.isDouble() ? money::centsFromEuros(r.toDouble()) : std::nullopt;
    m_rate->setText(availability::rateText(m_rateCents));
    // The rows are filled before the phase turns ready, so the form never appears with the
    // previous ones.
    rebuildDays();
    m_phase = Phase::ready;
    showPhase();
}

// Checks the rate, sends the hours, then the rate, and calls onSaved only if both requests went
// through. On failure the editor stays open with its contents, ready for another try.
QCoro::Task<void> AvailabilityEditor::save() {
    // Needed besides the disabled button, since save() is public and can be called directly.
    if (m_saving || m_phase != Phase::ready) co_return;
    QPointer<AvailabilityEditor> self(this);
    const availability::RateInput rate = availability::readRate(m_rate->text());
    if (!rate.valid) {
        showAppToast(this, QStringLiteral("Tariffa non valida"), ToastOptions::errorIf(true));
        co_return;
    }
    m_saving = true;
    refreshSave();
    const std::shared_ptr<NutritionistService> service = m_container.read(nutritionistServiceProvider);
    // Taken before the first wait, so later changes to m_week don't alter the request under way.
    const QList<QJsonObject> slots = availability::slotsToSend(m_week);
    const std::optional<double> euros = rate.cents ? std::optional<double>(money::eurosFromCents(*rate.cents)) : std::nullopt;
    // A local reference lets the invalidation below run without going through the editor, which
    // may be gone once the rate was sent. The container itself must outlive the requests.
    core::ProviderContainer& container = m_container;
    std::optional<QString> failure;
    try {
        co_await service->setAvailability(slots);
        if (!self) co_return;
        co_await service->setSessionRate(euros);
        container.invalidate(nutritionistAvailabilityProvider);
    } catch (...) {
        failure = apiErrorText(std::current_exception());
    }
    if (!self) co_return;
    // Cleared before both outcomes, because refreshSave() reads it to release the button.
    m_saving = false;
    if (failure) {
        refreshSave();
        showAppToast(this, QStringLiteral("Errore: ") + *failure, ToastOptions::errorIf(true));
        co_return;
    }
    // Shows the rate as it was understood: "45,50" turns into "45.50".
    m_rateCents = rate.cents;
    m_rate->setText(availability::rateText(m_rateCents));
    refreshSave();
    // Kept last: the callback closes the sheet or page and may take the editor with it, so no
    // member may be used after it.
    if (onSaved) onSaved();
}

// The sheet's result decides the toast: a save pops true, while a sheet closed without one gives
// no true and stays silent. The toast goes to the context, as the editor is closed by then.
QCoro::Task<void> showAvailabilitySheet(QWidget* context, core::ProviderContainer& container) {
    QPointer<QWidget> guard(context);
    core::ProviderContainer* c = &container;
    std::function<QWidget*(const DialogRoute<bool>&)> builder = [c](const DialogRoute<bool>& route) -> QWidget* {
        auto* editor = new AvailabilityEditor(*c, AvailabilityEditor::Surface::sheet);
        // Callbacks are set before load() here and in the page variants, so they are in place by
        // the time the form can be used.
        editor->onSaved = [route] { route.pop(true); };
        editor->load();
        return editor;
    };
    AppSheetOptions options;
    options.isScrollControlled = true;
    options.extent = SheetExtent{0.85, 0.5, 0.95};
    const QColor background = ClientColors::surface();
    QCoro::Task<std::optional<bool>> sheet = showAppBottomSheet<bool>(context, builder, background, options);
    const std::optional<bool> saved = co_await std::move(sheet);
    if (guard && saved.value_or(false)) showAppToast(guard, QStringLiteral("Disponibilità salvata!"));
}

// Picks one of two ways to open the same page surface, depending on whether the context sits in an
// overlay; both deliver an optional bool that is true only after a save.
QCoro::Task<void> showAvailabilityPage(QWidget* context, core::ProviderContainer& container) {
    QPointer<QWidget> guard(context);
    core::ProviderContainer* c = &container;
    std::optional<bool> saved;
    if (OverlayRoute::of(context)) {
        // A page pushed from a modal window would open under it: this one opens above it.
        std::function<QWidget*(const DialogRoute<bool>&)> builder = [c](const DialogRoute<bool>& route) -> QWidget* {
            auto* editor = new AvailabilityEditor(*c, AvailabilityEditor::Surface::page);
            editor->setMinimumSize(px(560), px(640));
            // Going back dismisses the route without a value, which keeps it apart from a save and
            // brings no toast.
            editor->onBack = [route] { route.dismiss(); };
            editor->onSaved = [route] { route.pop(true); };
            editor->load();
            return editor;
        };
        AppSheetOptions options;
        options.forceCenter = true;
        options.isScrollControlled = true;
        options.desktopMaxWidth = 640;
        options.constraints = QSize(640, 760);
        const QColor background = ClientColors::background();
        saved = co_await showAppBottomSheet<bool>(context, builder, background, options);
    } else {
        auto* editor = new AvailabilityEditor(container, AvailabilityEditor::Surface::page);
        editor->onBack = [editor] { popRoute(editor); };
        // The value travels as a QVariant holding a bool, matching the type pushInPlace is asked
        // for below.
        editor->onSaved = [editor] { popRoute(editor, QVariant(true)); };
        editor->load();
        saved = co_await pushInPlace<bool>(context, editor);
    }
    // The context may have been destroyed while the page was open, so the guard is tested before
    // it is used for the toast.
    if (guard && saved.value_or(false)) showAppToast(guard, QStringLiteral("Disponibilità salvata!"));
}
