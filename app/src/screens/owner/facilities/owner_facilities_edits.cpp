// The occupancy calendar's edits: the selection bar with its four bulk
// actions (close, suspend weekly, reopen, remove from the weekly hours) and
// the opening-hour dialogs. Dialog contents and their actions are built by
// plain functions, outside the coroutines that await them.

#include "screens/owner/facilities/owner_facilities_calendar.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/http_types.h"
#include "core/log.h"
#include "core/provider_container.h"
#include "core/wall_clock.h"
#include "icons/app_glyph.h"
#include "providers/session_providers.h"
#include "screens/owner/facilities/facility_edits.h"
#include "screens/owner/facilities/facility_row_views.h"
#include "screens/owner/facilities/owner_facilities_screen.h"
#include "services/api_client.h"
#include "services/facility_availability_writer.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_menu.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/date_picker.h"
#include "widgets/layout.h"
#include "widgets/overlay_route.h"
#include "widgets/tinted_box.h"
#include "utils/calendar_names.h"

#include <QCheckBox>
#include <QDateTime>
#include <QScrollArea>
#include <QSet>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace fo = facility_occupancy;
namespace fe = facility_edits;

namespace {

using L = QLatin1StringView;

// The HexArgb form writes "#AARRGGBB", which Qt style sheets read with the alpha first. The plain
// `name()` would drop the alpha, so a faint fill such as `fg(0.05)` would lose its transparency.
QString editsCss(const QColor& c) { return c.name(QColor::HexArgb); }

// The field is created without a parent and belongs to nobody until a form puts it into a layout
// that is set on a widget. `name` is the object name by which the field can be found in the
// dialog; `value` is its first text and may be empty.
QLineEdit* editsField(const QString& hint, const QString& value, const QString& name) {
    auto* field = new QLineEdit(value);
    field->setObjectName(name);
    field->setPlaceholderText(hint);
    // A screen reader reads the field by what it asks for (labelled() names it by its label).
    field->setAccessibleName(hint);
    // The first `arg` fills %1 to %3 in one pass with the three colours; the two that follow each
    // take the lowest number still open, so the radius becomes %4 and the padding %5. Swapping the
    // last two calls would swap those sizes. Both go through `px` like the other sizes of these
    // forms.
    field->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3; border-radius: %4px; padding: %5px; }")
                             .arg(editsCss(ClientColors::fg(0.05)), editsCss(ClientColors::textPrimary()), editsCss(ClientColors::border()))
                             .arg(px(10))
                             .arg(px(8)));
    // Starting from the field's own font keeps its family and weight, and just the pixel size is
    // replaced.
    QFont font = field->font();
    font.setPixelSize(px(13));
    field->setFont(font);
    return field;
}

// A time field ("Dalle", "Alle"): each edit is shaped to HH:MM.
QLineEdit* timeField(const QString& value, const QString& name) {
    // The placeholder "HH:MM" is also the first accessible name, which `labelled` then replaces.
    // The digits hint below steers on-screen keyboards and checks nothing: a half-typed "9" can
    // still be confirmed, so every caller tests the text with `checkedWindow` or `isHhmm` before
    // it sends anything.
    QLineEdit* field = editsField(QStringLiteral("HH:MM"), value, name);
    field->setInputMethodHints(Qt::ImhDigitsOnly);
    // `textEdited` fires for the user's typing and not for `setText`, so writing the shaped text
    // back does not call this handler again. With `textChanged` it would.
    QObject::connect(field, &QLineEdit::textEdited, field, [field](const QString& typed) {
        const QString shaped = fe::formatTimeInput(typed);
        // Leaving early when shaping changed nothing keeps the cursor where it is. Without it,
        // correcting a digit in the middle would throw the cursor to the end after each key.
        if (shaped == typed) return;
        field->setText(shaped);
        field->setCursorPosition(int(shaped.size()));
    });
    return field;
}

// Word wrap is what lets the long explanations in these dialogs break over several lines instead
// of setting the dialog's width.
QLabel* muted(const QString& text) {
    QLabel* l = ui::text(text, ui::TextStyle::of(13, 400, ClientColors::textSecondary()));
    l->setWordWrap(true);
    return l;
}

// Run this after `editsField`, since the later accessible name wins: the two time fields would
// otherwise both be read as "HH:MM" instead of "Dalle" and "Alle".
QWidget* labelled(const QString& label, QWidget* field) {
    field->setAccessibleName(label);
    auto* host = new QWidget();
    auto* column = ui::vbox({ui::text(label, ui::TextStyle::of(11, 700, ClientColors::textSecondary())), ui::gap(4), field});
    host->setLayout(column);
    return host;
}

// Starts an edit from a plain callback, such as a button press or a tap, and does not wait for it.
// The task is passed as a parameter so that it lives in the coroutine's own frame; a capture would
// die with the temporary lambda while the edit is still suspended. No caller is left to receive an
// exception, so the edits handle their request failures themselves.
void runEditTask(QCoro::Task<void> task) {
    [](QCoro::Task<void> t) -> QCoro::Task<void> { co_await std::move(t); }(std::move(task));
}

// Two buttons: "Annulla" and a confirm that answers true.
AppDialogOptions<bool> confirmOptions(const QString& confirm, AppActionVariant variant, const QString& name) {
    // The builder runs later, when the dialog has a route, so it captures its values by copy. The
    // object names come from `name`: "closeDialog" gives "closeDialogCancel" and
    // "closeDialogConfirm". `weekdaysForm` looks up "bulkAvailabilityConfirm", so the name given
    // here for that dialog and the one searched there must stay the same. Callers read the answer
    // with `value_or(false)`, which makes a dismissed dialog a plain no.
    AppDialogOptions<bool> o;
    o.actionsBuilder = [confirm, variant, name](const DialogRoute<bool>& route) {
        auto* cancel = new AppActionButton(QStringLiteral("Annulla"), [route] { route.dismiss(); });
        cancel->setObjectName(name + QStringLiteral("Cancel"));
        auto* ok = new AppActionButton(confirm, [route] { route.pop(true); }, variant);
        ok->setObjectName(name + QStringLiteral("Confirm"));
        return QList<QWidget*>{cancel, ok};
    };
    return o;
}

// The members are plain pointers into the widget tree under `content` and own nothing. Callers
// wrap the fields in a QPointer before awaiting the dialog, because the widgets may be gone by the
// time its answer is handled. The other form structs here follow the same pattern.
struct ReasonForm {
    QWidget* content = nullptr;
    QLineEdit* reason = nullptr;
};

ReasonForm reasonForm(const QString& message, const QString& hint, const QString& name) {
    ReasonForm f;
    f.content = new QWidget();
    f.reason = editsField(hint, QString(), name);
    f.content->setLayout(ui::vbox({muted(message), ui::gap(12), f.reason}));
    return f;
}

// `until` is shared rather than read back from a widget: the date picker writes into it, and the
// caller reads it after the dialog has closed, whether or not the box that showed it still exists.
struct SuspensionForm {
    QWidget* content = nullptr;
    QLineEdit* reason = nullptr;
    std::shared_ptr<QDate> until;
};

// A tappable date box with a calendar icon: the date as `text` writes it;
// a tap opens the date picker with the options `pick` gives for the date
// shown, and a picked date becomes the shown one.
QWidget* dateBox(QWidget* context, std::shared_ptr<QDate> date, std::function<QString(const QDate&)> text,
                 std::function<AppDatePickerOptions(const QDate&)> pick, const QString& name) {
    // The box shows `*date` at once through `text` and repeats that after a pick, so the wording
    // is decided in one place. The suspension passes `untilText` here and the lesson move
    // `dayMonthYearText`.
    TintedBox::Look look;
    look.fill = ClientColors::fg(0.05);
    look.border = ClientColors::border();
    look.borderWidth = 1;
    look.radius = 10;
    auto* box = new TintedBox(look);
    box->setObjectName(name);
    QLabel* label = ui::text(text(*date), ui::TextStyle::of(14, 600, ClientColors::textPrimary()));
    label->setObjectName(name + QStringLiteral("Text"));
    auto* row = ui::hbox({new AppGlyphIcon(AppIcons::calendar, 16, ClientColors::textSecondary()), ui::gap(8), label, ui::stretch()});
    ui::padding(row, 12, 10);
    box->setLayout(row);
    // Both widgets are held weakly. The picker is awaited, and in the meantime the dialog with
    // this label, or the section that serves as context, may be destroyed.
    QPointer<QLabel> shown(label);
    QPointer<QWidget> ctx(context);
    box->setOnTap([date, text, pick, shown, ctx] {
        if (!ctx) return;
        // This coroutine lambda captures nothing and takes everything as by-value parameters,
        // which are copied into its frame. Captures would sit in the temporary closure, which is
        // gone at the end of this statement while the picker is still open.
        [](QWidget* c, AppDatePickerOptions options, std::shared_ptr<QDate> target, std::function<QString(const QDate&)> write,
           QPointer<QLabel> view) -> QCoro::Task<void> {
            // The options were made by `pick(*date)` at the moment of the tap, so a second tap
            // opens the picker on the date chosen the first time and not on the one the form
            // started with.
            QCoro::Task<std::optional<QDate>> ask = showAppDatePicker(c, options);
            const std::optional<QDate> picked = co_await std::move(ask);
            // A dismissed picker leaves the old date. The check on the label comes before the date
            // is written, so the stored date and the text on screen change together or not at all.
            if (!picked || !view) co_return;
            *target = *picked;
            view->setText(write(*picked));
        }(ctx, pick(*date), date, text, shown);
    });
    return box;
}

// The end date starts one week after `start` and can be moved between `start` and 180 days later.
// With a start of 1 March the box first shows 8 March and the picker ends at 28 August. The first
// value lies inside that range, so the picker's `initial` does too.
SuspensionForm suspensionForm(QWidget* context, const QDate& start) {
    SuspensionForm f;
    f.until = std::make_shared<QDate>(start.addDays(7));
    f.content = new QWidget();
    QWidget* box = dateBox(context, f.until, fe::untilText, [start](const QDate& shown) {
        AppDatePickerOptions o;
        o.first = start;
        o.initial = shown;
        o.last = start.addDays(180);
        return o;
    }, QStringLiteral("suspensionUntil"));
    f.reason = editsField(QStringLiteral("Motivo (opzionale) — es. manutenzione"), QString(), QStringLiteral("suspensionReason"));
    f.content->setLayout(ui::vbox({muted(QStringLiteral("Le fasce selezionate restano chiuse ogni settimana, nello stesso giorno e orario, "
                                                        "fino alla data scelta. Potrai riaprirle in anticipo selezionandole di nuovo.")),
                                   ui::gap(12), box, ui::gap(10), f.reason}));
    return f;
}

// The move dialog: the lesson's title, the date box, the time and "notify".
struct MoveForm {
    // The dialog's caller holds `date` through the shared pointer and reads `time` and `notify`
    // after the answer. The switch starts on, so clients are told of a move unless the owner turns
    // it off.
    QWidget* content = nullptr;
    std::shared_ptr<QDate> date;
    QLineEdit* time = nullptr;
    AppSwitch* notify = nullptr;
};

// The form starts from the lesson as it is: the day of the sheet it was opened from and its start
// minute written as a time. Confirming without a change therefore sends the present date and time
// again.
MoveForm moveForm(QWidget* context, const fo::OccEntry& lesson, const QDate& day) {
    MoveForm f;
    f.date = std::make_shared<QDate>(day);
    f.content = new QWidget();
    f.content->setObjectName(QStringLiteral("moveLesson"));
    QWidget* box = dateBox(context, f.date, fe::dayMonthYearText, [](const QDate& shown) {
        // Today is read at each tap and not when the form is built, so the limits follow the
        // calendar even if the dialog stays open past midnight.
        const QDate today = core::currentDate();
        AppDatePickerOptions o;
        o.first = today.addDays(-1);
        // The picker must not open on a date before its first one. With today 10 May and a lesson
        // of 3 May, `first` is 9 May and so is `initial`. The box itself goes on showing 3 May
        // until a date is picked, and that is the date sent if none is.
        o.initial = std::max(shown, o.first);
        o.last = today.addDays(180);
        return o;
    }, QStringLiteral("moveLessonDate"));
    f.time = timeField(fo::hhmm(lesson.startMin), QStringLiteral("moveLessonTime"));
    f.notify = new AppSwitch(true);
    f.notify->setObjectName(QStringLiteral("moveLessonNotify"));
    // Its row is not a widget of its own: named here, or it would read the lesson's title above it.
    f.notify->setAccessibleName(QStringLiteral("Avvisa i clienti iscritti"));
    auto* notifyRow = ui::hbox({ui::text(QStringLiteral("Avvisa i clienti iscritti"), ui::TextStyle::of(13, 600, ClientColors::textPrimary())),
                                ui::stretch(), f.notify});
    // `labelled` is applied to the time field as the column is built, giving it the spoken name
    // "Ora" in place of its "HH:MM" hint.
    auto* column = ui::vbox({muted(lesson.title), ui::gap(12), box, ui::gap(10), labelled(QStringLiteral("Ora"), f.time), ui::gap(10)});
    column->addLayout(notifyRow);
    f.content->setLayout(column);
    return f;
}

struct ReopenForm {
    QWidget* content = nullptr;
    QCheckBox* future = nullptr;
};

ReopenForm reopenForm() {
    ReopenForm f;
    f.content = new QWidget();
    // The box starts unticked, so a reopening covers just the selected windows unless the owner
    // asks for the following weeks; its state becomes "future_weeks" in the request.
    f.future = new QCheckBox(QStringLiteral("Anche tutte le settimane successive (termina la sospensione)"));
    f.future->setObjectName(QStringLiteral("reopenFutureWeeks"));
    f.future->setStyleSheet(QStringLiteral("QCheckBox { color: %1; }").arg(editsCss(ClientColors::textPrimary())));
    f.content->setLayout(ui::vbox({muted(QStringLiteral("Rimuove le chiusure nelle fasce selezionate — solo la parte selezionata, il "
                                                        "resto resta chiuso.")),
                                   ui::gap(12), f.future}));
    return f;
}

// Both fields hold text exactly as typed. They have to go through `checkedWindow` before their
// values may be used as a window.
struct TimeWindowForm {
    QWidget* content = nullptr;
    QLineEdit* start = nullptr;
    QLineEdit* end = nullptr;
};

// `name` is the stem of the two object names: "closureWindow" gives "closureWindowStart" and
// "closureWindowEnd".
TimeWindowForm timeWindowForm(const QString& message, const QString& start, const QString& end, const QString& name) {
    TimeWindowForm f;
    f.content = new QWidget();
    f.start = timeField(start, name + QStringLiteral("Start"));
    f.end = timeField(end, name + QStringLiteral("End"));
    auto* row = ui::hbox({labelled(QStringLiteral("Dalle"), f.start), ui::gap(10), labelled(QStringLiteral("Alle"), f.end)});
    auto* column = ui::vbox({muted(message), ui::gap(12)});
    column->addLayout(row);
    // This layout has to remain a QVBoxLayout. `weekdaysForm` and `_showClosureDialog` fetch it
    // from `content` and cast it without a check to append their own rows below the times.
    f.content->setLayout(column);
    return f;
}

// `chosen` is shared between the chips, which change it, and the caller, which reads it after the
// dialog has closed. It holds numbers from 0 to 6 in the order they were tapped, not sorted:
// switching 2 off and on again gives 0, 1, 3, 4, 5, 6, 2.
struct WeekdaysForm {
    TimeWindowForm times;
    std::shared_ptr<QList<int>> chosen;
};

WeekdaysForm weekdaysForm() {
    WeekdaysForm f;
    f.times = timeWindowForm(QStringLiteral("Fascia oraria prenotabile e giorni della settimana. Potrai rifinire i singoli giorni dal calendario."),
                             QStringLiteral("09:00"), QStringLiteral("21:00"), QStringLiteral("bulkAvailability"));
    // All seven days start chosen, so the owner taps away the closed days, and the confirm button
    // can be enabled from the beginning.
    f.chosen = std::make_shared<QList<int>>(QList<int>{0, 1, 2, 3, 4, 5, 6});
    auto* chips = new QHBoxLayout();
    chips->setSpacing(px(6));
    const QStringList names = calendar_names::weekdays(false, calendar_names::Form::abbreviated, calendar_names::Case::upper);
    // The chips' handlers outlive this function, so they copy this shared pointer and do not refer
    // to the local form.
    const std::shared_ptr<QList<int>> chosen = f.chosen;
    for (int d = 0; d < 7; ++d) {
        TintedBox::Look look;
        look.radius = 999;
        auto* chip = new TintedBox(look);
        chip->setObjectName(QStringLiteral("weekdayChip-") + QString::number(d));
        QLabel* text = ui::text(names.at(d), ui::TextStyle::of(12, 700, QColor(Qt::white)));
        auto* inner = ui::hbox({text});
        ui::padding(inner, 10, 6);
        chip->setLayout(inner);
        // Recolours the chip from the list, the one record of what is chosen. It takes the chip's
        // present look and changes the fill alone, so the radius set above is kept. The first
        // call, just below, also replaces the white the text was created with.
        const auto paint = [chip, text, chosen, d] {
            const bool on = chosen->contains(d);
            TintedBox::Look l = chip->look();
            l.fill = on ? AppColors::primary() : ClientColors::fg(0.05);
            chip->setLook(l);
            ui::TextStyle::of(12, 700, on ? QColor(Qt::white) : ClientColors::textSecondary()).apply(text);
        };
        paint();
        chip->setOnTap([chosen, d, paint, chip] {
            if (chosen->contains(d)) chosen->removeAll(d);
            else chosen->append(d);
            paint();
            // The confirm button belongs to the dialog, which does not exist while this form is
            // built, so it is looked up from the chip's window at each tap. It is switched off
            // when the last day is taken away and on again with the next one.
            if (QWidget* dialog = chip->window()) {
                for (AppActionButton* b : dialog->findChildren<AppActionButton*>(QStringLiteral("bulkAvailabilityConfirm")))
                    b->setEnabledOverride(!chosen->isEmpty());
            }
        });
        chips->addWidget(chip);
    }
    chips->addStretch(1);
    static_cast<QVBoxLayout*>(f.times.content->layout())->addSpacing(px(12));
    static_cast<QVBoxLayout*>(f.times.content->layout())->addLayout(chips);
    return f;
}

// Gives the trimmed pair, or none when a time is malformed or the end is not later than the start.
// The comparison is on text, which for two-digit hours and minutes is the order of time: "09:30"
// is less than "10:00". "21:00" to "21:00" is refused, and so is a window across midnight such as
// "22:00" to "02:00".
std::optional<std::pair<QString, QString>> checkedWindow(const QString& start, const QString& end) {
    const QString s = start.trimmed(), e = end.trimmed();
    if (!fe::isHhmm(s) || !fe::isHhmm(e) || !(e > s)) return std::nullopt;
    return std::pair<QString, QString>(s, e);
}

// The hour is padded to two digits, so 9 gives "09:00"; `checkedWindow` depends on that width when
// it compares texts.
QString hourText(int hour) { return QStringLiteral("%1:00").arg(hour, 2, 10, QLatin1Char('0')); }
// The last hour ends at "23:59" here, because `hourText(24)` would put "24:00" into an editable
// time field. The texts that are merely shown, such as the sheet's title, do write "24:00".
QString nextHourText(int hour) { return hour >= 23 ? QStringLiteral("23:59") : hourText(hour + 1); }

// A reply that is not a map, or has no such count, is read as 0. The key is spelled with one "l"
// here, while the lesson replies use "cancelled_count"; both are server names and have to stay as
// they are.
int canceledOf(const http::HttpResponse& reply) {
    if (!reply.data.isObject()) return 0;
    return int(fo::integerOf(reply.data.toObject().value(L("canceled_bookings"))).value_or(0));
}

// The facility's id goes into the path as one encoded segment.
QString closuresPath(const QString& facilityId, const QString& tail) {
    // Percent-encoding also covers the slash: an id "a/b" becomes "a%2Fb" and cannot add a path
    // level. The tail is appended as it stands, so it must be a fixed path such as
    // "/closures/bulk".
    return QStringLiteral("/api/owner/facilities/") + QString::fromLatin1(QUrl::toPercentEncoding(facilityId)) + tail;
}

// The bulk bodies.
QJsonObject closuresBody(const QJsonArray& windows) { return QJsonObject{{QStringLiteral("closures"), windows}}; }
QJsonObject reopenBody(const QJsonArray& windows, bool futureWeeks) {
    return QJsonObject{{QStringLiteral("windows"), windows}, {QStringLiteral("future_weeks"), futureWeeks}};
}

// Describes the cut as a function of the weekly hours instead of computing a new list here. The
// writer supplies the current windows when it applies the change, so the result does not rest on
// what the calendar last loaded. The cuts are captured by copy because the change is used after
// this function has returned.
FacilityAvailabilityWriter::Change removeChange(const QList<std::pair<int, int>>& cuts) {
    return [cuts](const QJsonArray& current) { return fe::removeHours(current, cuts); };
}
// `weekday` counts from 0 for Monday, as its caller passes `dayOfWeek() - 1`. The single cut (2,
// 14) takes 14:00 to 15:00 out of every Wednesday.
FacilityAvailabilityWriter::Change removeOneHour(int weekday, int hour) {
    QList<std::pair<int, int>> cuts;
    cuts.append({weekday, hour});
    return removeChange(cuts);
}
// The counterpart of `removeChange`: the window is merged into the hours the writer hands over.
// Start and end must already have passed `checkedWindow`, as nothing is tested here.
FacilityAvailabilityWriter::Change addChange(int weekday, const QString& start, const QString& end) {
    return [weekday, start, end](const QJsonArray& current) { return fe::addWindow(current, weekday, start, end); };
}

// Built on the first call and kept for the life of the program. Index it with the month number
// minus one.
const QStringList& sheetMonths() {
    static const QStringList months = calendar_names::months(false, calendar_names::Form::abbreviated, calendar_names::Case::capitalised);
    return months;
}

// The entries the hour sheet lists: sorted by start, each once, a walk-in
// left out when the same person's booking of that facility stands for it.
QList<fo::EntryRef> shownEntries(const fo::HourAgg& agg) {
    // Works on a copy of the list, and the stable sort keeps entries with the same start in the
    // order the aggregate has them. The order returned here becomes the row numbers of the sheet,
    // which the lesson menu sends back to `hourSheet`.
    QList<fo::EntryRef> sorted = agg.entries;
    std::stable_sort(sorted.begin(), sorted.end(), [](const fo::EntryRef& a, const fo::EntryRef& b) { return a->startMin < b->startMin; });
    // The booked people are collected in a pass of their own, because a walk-in can sort before
    // its booking. A booking at 10:00 of person "p7" in facility "f1" leaves the key "f1|p7"; a
    // walk-in of "p7" at 09:55 in "f1" is then dropped, while one in "f2" stays.
    QSet<QString> booked;
    for (const fo::EntryRef& e : sorted)
        if (!e->isLesson && !e->isWalkIn && e->personKey) booked.insert(e->facilityId.value_or(QString()) + QLatin1Char('|') + *e->personKey);
    QList<fo::EntryRef> out;
    // Repeats are recognised by the address of the entry, not by its contents. The same entry
    // listed twice appears once; two separate entries with equal values both stay.
    QSet<const fo::OccEntry*> seen;
    for (const fo::EntryRef& e : sorted) {
        if (seen.contains(e.get())) continue;
        seen.insert(e.get());
        // A walk-in without a person key cannot be matched to a booking and is therefore listed.
        if (e->isWalkIn && e->personKey && booked.contains(e->facilityId.value_or(QString()) + QLatin1Char('|') + *e->personKey)) continue;
        out.append(e);
    }
    return out;
}

// The hour sheet answers its actions through its dialog's route, which only
// its actions builder knows: the sheet's own buttons and the lesson menus of
// its rows call this handler once the builder has set it.
using PickHandler = std::shared_ptr<std::function<void(const QString&)>>;
// Starts as a shared pointer to an empty function. Content is built first and captures the
// pointer, and the dialog's action builder later puts the function in. Code that calls it first
// tests that it is no longer empty.
PickHandler newPickHandler() { return std::make_shared<std::function<void(const QString&)>>(); }

// The lesson menu under a row's "Azioni lezione" button; a choice made while
// the sheet is still open closes it with "lesson-<choice>:<row>".
QCoro::Task<void> lessonMenu(QPointer<QWidget> anchor, PickHandler onAction, int row) {
    // The anchor is tested here and again after the menu answers. It is a QPointer parameter, kept
    // in the coroutine's frame, so it turns null if the button is destroyed in between.
    if (!anchor) co_return;
    CtxMenuRowOptions red;
    red.color = QColor::fromRgba(fo::kRed);
    red.icon = AppIcons::close;
    CtxMenuRowOptions move;
    move.icon = AppIcons::calendar;
    CtxMenuRowOptions trainer;
    trainer.icon = AppIcons::profile;
    const QList<AppMenuEntry> entries{ctxMenuRow(QStringLiteral("Sposta"), QStringLiteral("move"), move),
                                      ctxMenuRow(QStringLiteral("Cambia trainer"), QStringLiteral("trainer"), trainer), ctxMenuDivider(),
                                      ctxMenuRow(QStringLiteral("Annulla lezione"), QStringLiteral("cancel"), red)};
    const QRect below = menuBelow(anchor);
    AppMenuConstraints limits;
    limits.minWidth = px(200);
    // The rectangle given to the menu is as wide as its least width and ends at the right edge of
    // the area below the button, so the menu extends to the left. The button sits at the right end
    // of its row, where a menu growing to the right would have little room.
    QCoro::Task<std::optional<QVariant>> ask = showAppMenu(anchor, entries, QRect(below.right() - px(200), below.top(), px(200), below.height()), limits);
    const std::optional<QVariant> choice = co_await std::move(ask);
    // The anchor lives in the sheet: gone means the sheet closed meanwhile.
    if (!choice || !anchor || !*onAction) co_return;
    (*onAction)(QStringLiteral("lesson-") + choice->toString() + QLatin1Char(':') + QString::number(row));
}

// What a row shows at its right: the lesson menu button, or its badge.
QWidget* rowTrailing(const fo::OccEntry& e, const QDate& day, const QSet<QString>& withReaders, int row, const PickHandler& onAction) {
    // The badges share one object name per row, whichever of them is chosen below; the lesson
    // button has a name of its own.
    const QString name = QStringLiteral("hourRowBadge-") + QString::number(row);
    if (e.isLesson) {
        // The lesson actions address a lesson by its id, so a lesson without one gets nothing at
        // its right, and the caller adds no widget for a null result.
        if (!e.lessonId) return nullptr;
        AppIconButtonLook ghost;
        ghost.ghost = true;
        // The button is created with an empty handler and receives the real one afterwards, since
        // that handler needs a pointer to the button as the menu's anchor.
        auto* button = new AppActionIconButton(AppIcons::setting, {}, ghost);
        QPointer<QWidget> anchor(button);
        button->setOnPressed([anchor, onAction, row] { runEditTask(lessonMenu(anchor, onAction, row)); });
        button->setTip(QStringLiteral("Azioni lezione"));
        button->setObjectName(QStringLiteral("hourRowLessonActions-") + QString::number(row));
        return button;
    }
    // The order of these tests decides the badge. An entry counts first: a walk-in or a checked-in
    // booking shows it whatever its status. A missed booking comes next, and the booking's own
    // status is the fallback.
    if (e.isWalkIn || e.checkedInAt) return facility_rows::enteredBadge(e.checkedInAt, e.isWalkIn, name);
    // The end is counted in seconds from midnight rather than made from a clock time, because an
    // end of 1440 minutes means midnight of the next day, which QTime cannot hold. An `endMin` of
    // 630 gives 37800 seconds, that is 10:30.
    const QDateTime end = QDateTime(day, QTime(0, 0)).addSecs(qint64(e.endMin) * 60);
    // "No show" needs all three: a facility that is listed as having readers, no recorded entry,
    // and an end in the past. Where the facility is not in that set, a missing entry is not held
    // against the client and the booking's status is shown.
    if (e.facilityId && withReaders.contains(*e.facilityId) && end < core::currentDateTime()) return facility_rows::noShowBadge(name);
    return facility_rows::statusBadge(e.status, name);
}

// Builds the sheet from the values handed over and does not look at the section again, so a reload
// while it is open does not change it. `entries` has to be the list that `hourSheet` keeps,
// because the row numbers given out here are looked up in that one.
QWidget* hourSheetContent(const fo::HourAgg& agg, const QList<fo::EntryRef>& entries, const QDate& day, bool oneFacility,
                          const QSet<QString>& withReaders, const PickHandler& onAction) {
    auto* content = new QWidget();
    content->setObjectName(QStringLiteral("hourSheet"));
    // Counts people who came in among the rows shown, so a walk-in already merged into a booking
    // is not counted twice. Lessons are left out.
    int entered = 0;
    for (const fo::EntryRef& e : entries)
        if (!e->isLesson && (e->isWalkIn || e->checkedInAt)) ++entered;
    QString subtitle = QString::number(fo::percentOf(agg.pct())) + QLatin1Char('%');
    // The conditional takes in the whole chain of additions after the colon, so the facility
    // counts belong to the view of all facilities. One facility reads "75% occupata"; all of them
    // read "50% · 2 su 4 strutture occupate", and the people who entered follow in both cases.
    subtitle += oneFacility ? QStringLiteral(" occupata")
                            : QStringLiteral(" · ") + QString::number(agg.occupiedFacilities) + QStringLiteral(" su ") +
                                  QString::number(agg.activeFacilities) + QStringLiteral(" strutture occupate");
    if (entered > 0) subtitle += QStringLiteral(" · ") + QString::number(entered) + (entered == 1 ? QStringLiteral(" entrato") : QStringLiteral(" entrati"));
    QLabel* sub = muted(subtitle);
    sub->setObjectName(QStringLiteral("hourSheetSubtitle"));
    auto* column = ui::vbox({sub});
    // A single closed minute is enough for this line, so an hour closed in part shows it too.
    // Where several closures touch the hour, the reason of the first one is shown, and an empty
    // reason gives the general sentence.
    if (agg.closedMin > 0) {
        const QString reason = agg.closures.isEmpty() ? QString() : fo::textOf(agg.closures.first().value(L("reason")));
        QLabel* closed = ui::text(reason.isEmpty() ? QStringLiteral("Fascia chiusa dal gestore") : QStringLiteral("Fascia chiusa: ") + reason,
                                  ui::TextStyle::of(13, 600, QColor::fromRgba(fo::kRed)));
        closed->setWordWrap(true);
        closed->setObjectName(QStringLiteral("hourSheetClosed"));
        column->addSpacing(px(8));
        column->addWidget(closed);
    }
    column->addSpacing(px(10));
    if (entries.isEmpty()) {
        column->addWidget(muted(QStringLiteral("Nessuna prenotazione in questa fascia.")));
    } else {
        auto* scroll = new QScrollArea();
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        // A short list keeps its natural height and a long one scrolls from here on, which keeps
        // the dialog's buttons within reach in a crowded hour.
        scroll->setMaximumHeight(px(360));
        auto* list = new QWidget();
        auto* rows = new QVBoxLayout(list);
        rows->setContentsMargins(0, 0, 0, 0);
        // `i` is more than a counter: `rowTrailing` passes it to the lesson menu, and it returns
        // in the action text as the index into `entries`.
        for (int i = 0; i < entries.size(); ++i) {
            const fo::OccEntry& e = *entries.at(i);
            QString line = fo::hhmm(e.startMin) + QStringLiteral("–") + fo::hhmm(e.endMin);
            if (!e.facilityName.isEmpty()) line += QStringLiteral(" · ") + e.facilityName;
            if (e.trainerName && !e.trainerName->isEmpty()) line += QStringLiteral(" · ") + *e.trainerName;
            QLabel* title = ui::text(e.title, ui::TextStyle::of(14, 700, ClientColors::textPrimary()));
            // An explicit minimum replaces the label's own one, which would be the full width of
            // the text. A long title can then be cut narrower and leaves room for the badge or
            // menu button.
            title->setMinimumWidth(px(60));
            QLabel* times = ui::text(line, ui::TextStyle::of(12, 400, ClientColors::textSecondary()));
            auto* texts = ui::vbox({title, times});
            QWidget* leading = e.isLesson ? facility_rows::lessonBadge(AppColors::primary()) : facility_rows::initialAvatar(e.title);
            auto* row = ui::hbox({leading, ui::gap(10)});
            row->addLayout(texts, 1);
            if (QWidget* trailing = rowTrailing(e, day, withReaders, i, onAction)) row->addWidget(trailing);
            row->setContentsMargins(0, px(6), 0, px(6));
            rows->addLayout(row);
            if (i + 1 < entries.size()) rows->addWidget(ui::hairline());
        }
        scroll->setWidget(list);
        ui::clearScrollArea(scroll);
        column->addWidget(scroll);
    }
    // Without a chosen facility the sheet has no buttons of its own, so this line tells the owner
    // how to get them.
    if (!oneFacility) {
        column->addSpacing(px(10));
        column->addWidget(muted(QStringLiteral("Per chiudere la fascia o cambiare gli orari, scegli prima una struttura sopra il calendario.")));
    }
    content->setLayout(column);
    return content;
}

// The sheet's buttons: each closes it with its action's name.
AppDialogOptions<QString> hourSheetOptions(const fo::HourAgg& agg, bool oneFacility, bool lessonCanBeAdded, const PickHandler& onAction) {
    // The buttons and the row menus answer through the same route with one text: "remove",
    // "reopen", "close", "lesson", or a lesson choice with its row. `hourSheet` compares these
    // texts, so a new action needs a branch there as well.
    AppDialogOptions<QString> o;
    o.maxWidth = 480;
    o.closeButton = true;
    // Reduced to two flags before the builder is made, so it does not have to carry a copy of the
    // aggregate.
    const bool closures = !agg.closures.isEmpty();
    const bool open = agg.openMin > 0;
    o.actionsBuilder = [oneFacility, closures, open, lessonCanBeAdded, onAction](const DialogRoute<QString>& route) {
        *onAction = [route](const QString& action) { route.pop(action); };
        QList<QWidget*> out;
        // The handler is set before this early return on purpose: with all facilities shown there
        // are no buttons, yet the menus of the lesson rows still have to be able to answer.
        if (!oneFacility) return out;
        // Removing weekly hours is offered where the hour is open and has no closure. An hour with
        // any closure, even a partial one, offers reopening in place of both removing and closing.
        if (!closures && open) {
            auto* remove = new AppActionButton(QStringLiteral("Rimuovi orario"), [route] { route.pop(QStringLiteral("remove")); });
            remove->setObjectName(QStringLiteral("hourSheetRemove"));
            out.append(remove);
        }
        if (closures) {
            auto* reopen = new AppActionButton(QStringLiteral("Riapri fascia"), [route] { route.pop(QStringLiteral("reopen")); });
            reopen->setObjectName(QStringLiteral("hourSheetReopen"));
            out.append(reopen);
        } else {
            auto* close = new AppActionButton(QStringLiteral("Chiudi fascia"), [route] { route.pop(QStringLiteral("close")); },
                                              AppActionVariant::danger);
            close->setObjectName(QStringLiteral("hourSheetClose"));
            out.append(close);
        }
        if (lessonCanBeAdded) {
            auto* lesson = new AppActionButton(QStringLiteral("Aggiungi lezione"), [route] { route.pop(QStringLiteral("lesson")); },
                                               AppActionVariant::primary);
            lesson->setObjectName(QStringLiteral("hourSheetAddLesson"));
            out.append(lesson);
        }
        return out;
    };
    return o;
}

// Hour 23 is written as "23:00 – 24:00" here, unlike the "23:59" that `nextHourText` puts into the
// fields. The month list starts at 0, hence the subtraction.
QString hourSheetTitle(const QDate& day, int hour) {
    return QString::number(day.day()) + QLatin1Char(' ') + sheetMonths().at(day.month() - 1) + QStringLiteral(" · ") + hourText(hour) +
           QStringLiteral(" – ") + (hour >= 23 ? QStringLiteral("24:00") : hourText(hour + 1));
}

// "reason" is left out when empty instead of being sent as an empty text. The times go out as
// given, so the caller has to check them first.
QJsonObject closureBody(const QDate& day, const QString& start, const QString& end, const QString& reason) {
    QJsonObject body{{QStringLiteral("date"), fo::dayIso(day)}, {QStringLiteral("start_time"), start}, {QStringLiteral("end_time"), end}};
    if (!reason.isEmpty()) body.insert(QStringLiteral("reason"), reason);
    return body;
}

// ---- lesson helpers ----

QJsonObject recordWithId(const QList<QJsonObject>& items, const QString& id) {
    // Ids are compared as `idText` writes them, the same form in which `pickListContent` returns
    // the choice. With a repeated id the first record wins. An unknown id gives an empty object,
    // whose missing keys then read as "no duration" and "no default trainer".
    for (const QJsonObject& o : items)
        if (fo::idText(o.value(L("id"))) == id) return o;
    return {};
}

// Turns an empty id into none, so that callers can leave "trainer_id" out and the pick list marks
// no row.
std::optional<QString> optionalId(const QJsonValue& v) {
    const QString id = fo::idText(v);
    if (id.isEmpty()) return std::nullopt;
    return id;
}

std::function<QString(const QJsonObject&)> courseLabel() {
    return [](const QJsonObject& c) {
        const QString name = fo::textOf(c.value(L("name")));
        return name.isEmpty() ? QStringLiteral("Corso") : name;
    };
}

std::function<QString(const QJsonObject&)> trainerLabel() {
    return [](const QJsonObject& t) {
        // The username comes before the name, and the first that is not empty is shown; a trainer
        // with neither is listed as "Trainer".
        for (const char* key : {"username", "name"})
            if (const QString v = fo::textOf(t.value(QLatin1StringView(key))); !v.isEmpty()) return v;
        return QStringLiteral("Trainer");
    };
}

// "course_id", "date", "time" HH:00, "duration" only when the course has one, "trainer_id" only when there is one.
QJsonObject addLessonBody(const QString& courseId, const QDate& day, int hour, const QJsonObject& course, const std::optional<QString>& trainer) {
    QJsonObject body{{QStringLiteral("course_id"), courseId}, {QStringLiteral("date"), fo::dayIso(day)}, {QStringLiteral("time"), hourText(hour)}};
    // The duration is copied as the JSON value the course has, with no conversion. Without one,
    // the key is left out of the request instead of being sent as null.
    const QJsonValue duration = course.value(L("duration"));
    if (!duration.isUndefined() && !duration.isNull()) body.insert(QStringLiteral("duration"), duration);
    if (trainer) body.insert(QStringLiteral("trainer_id"), *trainer);
    return body;
}

// The server's "detail" when its reply says one, else the fallback.
QString scheduleErr(std::exception_ptr error, const QString& fallback) {
    // Rethrowing is the way to learn the type behind an `exception_ptr`. An error of another type,
    // an HTTP error without a response, and a "detail" that is not a text, such as a list, all end
    // in the fallback.
    try {
        std::rethrow_exception(error);
    } catch (const http::HttpError& e) {
        if (e.response() && e.response()->data.isObject()) {
            const QJsonValue detail = e.response()->data.toObject().value(L("detail"));
            if (detail.isString() && !detail.toString().isEmpty()) return detail.toString();
        }
    } catch (...) {
    }
    return fallback;
}

// The rows are built before the dialog has a route, so they hold `onPick` and look inside it when
// tapped. An empty list gives a sentence instead of rows, and the dialog's one button is then the
// way out.
QWidget* pickListContent(const QList<QJsonObject>& items, const std::function<QString(const QJsonObject&)>& label,
                         const std::optional<QString>& currentId, const PickHandler& onPick) {
    auto* content = new QWidget();
    content->setObjectName(QStringLiteral("pickList"));
    content->setFixedWidth(px(360));
    auto* column = ui::vbox({});
    if (items.isEmpty()) column->addWidget(muted(QStringLiteral("Nessun elemento disponibile")));
    for (int i = 0; i < items.size(); ++i) {
        const QString id = fo::idText(items.at(i).value(L("id")));
        TintedBox::Look look;
        look.fill = Qt::transparent;
        look.radius = 8;
        auto* row = new TintedBox(look);
        row->setObjectName(QStringLiteral("pickRow-") + id);
        QLabel* text = ui::text(label(items.at(i)), ui::TextStyle::of(14, 600, ClientColors::textPrimary()));
        auto* line = ui::hbox({text, ui::stretch()});
        // The tick marks the present value and nothing more: that row can be tapped like the
        // others and then answers the same id. `_changeTrainerFlow` deals with that case itself.
        if (currentId && *currentId == id) {
            QLabel* mark = ui::text(QStringLiteral("✓"), ui::TextStyle::of(15, 800, AppColors::primary()));
            mark->setObjectName(QStringLiteral("pickCurrent"));
            line->addWidget(mark);
        }
        ui::padding(line, 8, 8);
        row->setLayout(line);
        // The id is captured by copy, because the handler outlives this loop and the list the ids
        // come from.
        row->setOnTap([onPick, id] {
            if (*onPick) (*onPick)(id);
        });
        column->addWidget(row);
        if (i + 1 < items.size()) column->addWidget(ui::hairline());
    }
    content->setLayout(column);
    return content;
}

// A dialog whose content answers through `onPick`, with one button that closes it with nothing.
AppDialogOptions<QString> handlerOptions(const PickHandler& onPick, const QString& label, const QString& name) {
    // Pairs with content built around the same `onPick`. The handler must be that very pointer:
    // with a different one the rows would find an empty function and do nothing.
    AppDialogOptions<QString> o;
    o.actionsBuilder = [onPick, label, name](const DialogRoute<QString>& route) {
        // The content answers through the dialog's route, known here.
        *onPick = [route](const QString& id) { route.pop(id); };
        auto* cancel = new AppActionButton(label, [route] { route.dismiss(); });
        cancel->setObjectName(name);
        return QList<QWidget*>{cancel};
    };
    return o;
}

// The path of a lesson, with an optional tail ("/cancel").
QString lessonPath(qint64 id, const QString& tail) { return QStringLiteral("/api/schedule/lessons/") + QString::number(id) + tail; }

// "notify" is sent whether it is true or false, so the request states the owner's choice instead
// of leaving it to a default.
QJsonObject moveLessonBody(const QDate& date, const QString& time, bool notify) {
    return QJsonObject{{QStringLiteral("date"), fo::dayIso(date)}, {QStringLiteral("time"), time}, {QStringLiteral("notify"), notify}};
}

// A count of a reply as an integer; 0 for a reply that is not a map or a missing value.
int replyCount(const http::HttpResponse& reply, const char* key) {
    if (!reply.data.isObject()) return 0;
    return int(fo::integerOf(reply.data.toObject().value(QLatin1StringView(key))).value_or(0));
}

// Everything that is not "PATCH" goes out as a POST, so a further method would need a branch of
// its own here. The client and the call are by-value parameters: the coroutine's frame keeps both
// until the reply is there.
QCoro::Task<http::HttpResponse> sendCall(std::shared_ptr<ApiClient> api, OccupancyCalendarSection::EditCall call) {
    if (call.method == QLatin1String("PATCH")) {
        QCoro::Task<http::HttpResponse> patch = api->patch(call.path, call.body);
        co_return co_await std::move(patch);
    }
    QCoro::Task<http::HttpResponse> post = api->post(call.path, call.body);
    co_return co_await std::move(post);
}

// One option card of the cancel dialog: tapping it answers its value.
QWidget* _cancelScopeOption(bool danger, const QString& description, const QString& title, const QString& value, const PickHandler& onPick) {
    // The danger card carries the red in its border, title and arrow; the description stays in the
    // secondary colour in both kinds.
    const QColor red = QColor::fromRgba(fo::kRed);
    TintedBox::Look look;
    look.fill = ClientColors::fg(0.03);
    look.border = danger ? red : ClientColors::border();
    look.borderWidth = 1;
    look.radius = 12;
    auto* card = new TintedBox(look);
    card->setObjectName(QStringLiteral("cancelScope-") + value);
    QLabel* t = ui::text(title, ui::TextStyle::of(14, 700, danger ? red : ClientColors::textPrimary()));
    QLabel* d = ui::text(description, ui::TextStyle::of(12, 400, ClientColors::textSecondary()));
    d->setWordWrap(true);
    auto* texts = ui::vbox({t, ui::gap(2), d});
    auto* row = ui::hbox({});
    row->addLayout(texts, 1);
    row->addWidget(new AppGlyphIcon(AppIcons::chevronRight, 16, danger ? red : ClientColors::textSecondary()));
    ui::padding(row, 14, 12);
    card->setLayout(row);
    // The card stays usable when tapped before the dialog's builder has run, since an empty
    // handler is skipped instead of called.
    card->setOnTap([onPick, value] {
        if (*onPick) (*onPick)(value);
    });
    return card;
}

// "single" and "series" are not just names for the cards. The chosen one is sent to the server as
// "scope" and also picks the text shown afterwards, so both values have to match those uses.
QWidget* cancelLessonContent(const QString& title, const PickHandler& onPick) {
    auto* content = new QWidget();
    content->setObjectName(QStringLiteral("cancelLesson"));
    content->setLayout(ui::vbox({muted(QStringLiteral("Cosa vuoi annullare di \"") + title + QStringLiteral("\"? I clienti iscritti verranno avvisati.")),
                                 ui::gap(12),
                                 _cancelScopeOption(false, QStringLiteral("Annulla l'incontro di questo giorno"), QStringLiteral("Solo questa lezione"),
                                                    QStringLiteral("single"), onPick),
                                 ui::gap(8),
                                 _cancelScopeOption(true, QStringLiteral("Interrompe la programmazione ricorrente"),
                                                    QStringLiteral("Questa e tutte le successive"), QStringLiteral("series"), onPick)}));
    return content;
}

void editsToast(QWidget* context, const QString& text, bool error) {
    ToastOptions options;
    options.isError = error;
    showAppToast(context, text, options);
}

}  // namespace

// ---- the selection bar ------------------------------------------------------------------

void OccupancyCalendarSection::setBusy(bool busy) {
    // Repeated calls with the same value stop here, so `busyChanged` marks real changes. The bar
    // may not exist at this moment; one that is built later reads `m_busy` itself.
    if (m_busy == busy) return;
    m_busy = busy;
    if (m_bar)
        for (AppActionButton* b : m_bar->findChildren<AppActionButton*>())
            if (b->objectName() != QLatin1String("selectionClear")) b->setBusy(busy);
    Q_EMIT busyChanged(busy);
}

// Collects the closures that touch the selected hours, each id once, so a closure over three
// selected hours counts as one. Keys that do not parse and hours with no data are passed over. The
// bar uses the result to decide whether to offer reopening.
QSet<QString> OccupancyCalendarSection::_selectedClosureIds() {
    QSet<QString> out;
    for (const QString& key : m_selectedCells) {
        const auto cell = fe::_parseCellKey(key);
        if (!cell) continue;
        // The day is used by reference and only within this turn of the loop; it should not be
        // held across the next `_dayFor` call.
        const fo::DayAgg& day = _dayFor(cell->first);
        const auto it = day.constFind(cell->second);
        if (it == day.constEnd()) continue;
        for (const QJsonObject& c : it->closures)
            if (const QString id = fo::idText(c.value(L("id"))); !id.isEmpty()) out.insert(id);
    }
    return out;
}

// Describes the selection as it is now, both in the count and in the choice of buttons, so a
// changed selection needs a newly built bar.
QWidget* OccupancyCalendarSection::buildSelectionBar() {
    TintedBox::Look look;
    look.fill = ClientColors::darkOr(QColor(0xFF111113));
    QColor border = AppColors::primary();
    border.setAlphaF(0.35f);
    look.border = border;
    look.borderWidth = 1;
    look.radius = 14;
    auto* bar = new TintedBox(look);
    bar->setObjectName(QStringLiteral("occupancySelectionBar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(px(12), px(8), px(8), px(8));
    row->setSpacing(px(6));
    const int n = int(m_selectedCells.size());
    QLabel* count = ui::text(n == 1 ? QStringLiteral("1 fascia selezionata") : QString::number(n) + QStringLiteral(" fasce selezionate"),
                             ui::TextStyle::of(13, 700, ClientColors::textPrimary()));
    count->setObjectName(QStringLiteral("selectionCount"));
    row->addWidget(count);
    row->addStretch(1);
    QPointer<OccupancyCalendarSection> self(this);
    // This helper refers to the locals of the function and is used up before it returns. The press
    // handler inside it lives as long as the button, so it copies the weak pointer and the member
    // function pointer instead.
    const auto action = [&](const QString& label, const QColor& tint, const QString& name,
                            QCoro::Task<void> (OccupancyCalendarSection::*handler)()) {
        auto* b = new AppActionButton(label, [self, handler] {
            if (self) runEditTask((self.data()->*handler)());
        }, AppActionVariant::neutral);
        b->setTone(tint, AppToneStyle::outlined);
        b->setObjectName(name);
        // A reload in the middle of an action can rebuild the bar, and its new buttons have to
        // start in the busy state that `setBusy` gave the old ones.
        b->setBusy(m_busy);
        row->addWidget(b);
    };
    action(QStringLiteral("Chiudi"), QColor::fromRgba(fo::kRed), QStringLiteral("selectionClose"), &OccupancyCalendarSection::_bulkCloseSelected);
    action(QStringLiteral("Sospendi…"), QColor::fromRgba(fo::kAmber), QStringLiteral("selectionSuspend"),
           &OccupancyCalendarSection::_bulkSuspendSelected);
    // Reopening is offered when at least one selected hour has a closure with an id. In a mixed
    // selection the button is there, and the open hours are part of the request as well.
    if (!_selectedClosureIds().isEmpty())
        action(QStringLiteral("Riapri"), QColor::fromRgba(fo::kGreen), QStringLiteral("selectionReopen"),
               &OccupancyCalendarSection::_bulkReopenSelected);
    action(QStringLiteral("Rimuovi orari"), QColor::fromRgba(fo::kGrey), QStringLiteral("selectionRemoveHours"),
           &OccupancyCalendarSection::_bulkRemoveHoursSelected);
    AppIconButtonLook ghost;
    ghost.ghost = true;
    // Clearing is put off to the next turn of the event loop. Whatever rebuilding of the bar it
    // brings then happens after this button's click has been handled, and not from inside it. The
    // weak pointer is tested twice because the section can go away in between.
    auto* clear = new AppActionIconButton(AppIcons::close, [self] {
        if (self) QTimer::singleShot(0, self, [self] { if (self) self->clearSelection(); });
    }, ghost);
    clear->setTip(QStringLiteral("Annulla selezione"));
    clear->setObjectName(QStringLiteral("selectionClear"));
    row->addWidget(clear);
    return bar;
}

// `minute` counts from midnight, so 630 falls into hour 10. An hour with data opens its sheet even
// when all facilities are shown. An hour without data leads to the add-hours dialog, which needs
// one facility to write to; with none chosen the tap does nothing.
void OccupancyCalendarSection::onGridTap(const QDate& day, int minute) {
    const int hour = minute / 60;
    const fo::DayAgg& agg = _dayFor(day);
    if (agg.contains(hour)) _showHourSheet(day, hour);
    else if (m_selectedFacilityId) runEditTask(_showAddHoursDialog(day, hour));
}

// Returns at once: the sheet runs on as a coroutine of its own, and its outcome reaches the
// calendar through the edits it starts.
void OccupancyCalendarSection::_showHourSheet(const QDate& day, int hour) { runEditTask(hourSheet(day, hour)); }

// ---- bulk actions -------------------------------------------------------------------------

QCoro::Task<void> OccupancyCalendarSection::_postBulkClosures(QString facilityId, QJsonArray windows, QString errorText) {
    // Shared by closing and suspending, which differ in their windows and error text. Both have
    // set the busy flag before they call this and clear it after it returns, so the bar stays busy
    // through the reload too.
    QPointer<OccupancyCalendarSection> self(this);
    std::shared_ptr<ApiClient> api = m_container.read(apiClientProvider);
    const QString path = closuresPath(facilityId, QStringLiteral("/closures/bulk"));
    const QJsonObject body = closuresBody(windows);
    try {
        QCoro::Task<http::HttpResponse> post = api->post(path, body);
        const http::HttpResponse reply = co_await std::move(post);
        if (!self) co_return;
        // The selection is dropped once the server has accepted the windows. After a failure it
        // stays, and the owner can try again without marking the hours a second time.
        m_selectedCells.clear();
        const QString text = fe::canceledBookingsText(canceledOf(reply));
        if (!text.isEmpty()) editsToast(this, text, false);
    } catch (...) {
        core::logLine(QStringLiteral("[Facilities] closures not saved: ") + http::errorTextForLog(std::current_exception()));
        // Uses `self` and not `this`, because the request may fail after the section has been
        // destroyed; the log line above needs no section.
        if (self) editsToast(self, errorText, true);
    }
    // The reload follows the try block because C++ does not allow `co_await` inside a catch
    // handler. It runs after a failure as well, so the grid again shows what the server holds.
    if (!self) co_return;
    QCoro::Task<void> reload = self->_refetchAfterMutation();
    co_await std::move(reload);
}

QCoro::Task<void> OccupancyCalendarSection::_bulkCloseSelected() {
    // These tests run before anything is shown. A second press while a dialog or request of
    // another bulk action is open ends here.
    if (m_busy || !m_selectedFacilityId || m_selectedCells.isEmpty()) co_return;
    QPointer<OccupancyCalendarSection> self(this);
    // The flag goes up before the dialog opens, not before the request, so no other bulk action
    // can start while the owner is still deciding.
    setBusy(true);
    // Copied now, so that the request goes to the facility the dialog was opened for, even if the
    // choice changes while it is open.
    const QString facility = *m_selectedFacilityId;
    const int n = int(m_selectedCells.size());
    const QString message = QString::number(n) + (n == 1 ? QStringLiteral(" fascia non sarà prenotabile") : QStringLiteral(" fasce non saranno prenotabili")) +
                            QStringLiteral(" e il tornello non farà entrare walk-in. Le prenotazioni esistenti vengono annullate e i clienti avvisati.");
    const ReasonForm form = reasonForm(message, QStringLiteral("Motivo (opzionale, visibile a te)"), QStringLiteral("closeReason"));
    QPointer<QLineEdit> reasonField(form.reason);
    AppDialogOptions<bool> options = confirmOptions(QStringLiteral("Chiudi fasce"), AppActionVariant::danger, QStringLiteral("closeDialog"));
    QCoro::Task<std::optional<bool>> ask = showAppDialog<bool>(this, QStringLiteral("Chiudi fasce selezionate"), form.content, options);
    const std::optional<bool> ok = co_await std::move(ask);
    if (!self) co_return;
    const QString reason = reasonField ? reasonField->text().trimmed() : QString();
    // A cancelled dialog gives an empty array and takes the same way out as a selection that
    // yields no windows: no request, no toast, and the busy flag is cleared below.
    const QJsonArray windows = ok.value_or(false) ? fe::closeWindows(m_selectedCells, reason) : QJsonArray();
    if (!windows.isEmpty()) {
        QCoro::Task<void> post = _postBulkClosures(facility, windows, QStringLiteral("Impossibile chiudere le fasce"));
        co_await std::move(post);
    }
    // Each path on which the section still exists comes through here: cancelled, nothing to send,
    // accepted or refused. `_postBulkClosures` catches its request errors, so a failed request
    // does not skip this line and leave the bar locked.
    if (self) self->setBusy(false);
}

QCoro::Task<void> OccupancyCalendarSection::_bulkSuspendSelected() {
    if (m_busy || !m_selectedFacilityId || m_selectedCells.isEmpty()) co_return;
    QPointer<OccupancyCalendarSection> self(this);
    setBusy(true);
    const QString facility = *m_selectedFacilityId;
    // The start is worked out from the selected hours and today, and serves as the earliest end
    // date the picker offers.
    const QDate start = fe::suspensionStart(m_selectedCells, core::currentDate());
    const SuspensionForm form = suspensionForm(this, start);
    QPointer<QLineEdit> reasonField(form.reason);
    const std::shared_ptr<QDate> until = form.until;
    AppDialogOptions<bool> options = confirmOptions(QStringLiteral("Sospendi"), AppActionVariant::primary, QStringLiteral("suspendDialog"));
    QCoro::Task<std::optional<bool>> ask = showAppDialog<bool>(this, QStringLiteral("Sospensione temporanea"), form.content, options);
    const std::optional<bool> ok = co_await std::move(ask);
    if (!self) co_return;
    if (ok.value_or(false)) {
        const QString reason = reasonField ? reasonField->text().trimmed() : QString();
        // The end date is read through the shared pointer that the picker wrote to, since its box
        // may have gone with the dialog. Today is asked for again here and may differ from the day
        // the dialog opened.
        const QJsonArray windows = fe::suspensionWindows(m_selectedCells, core::currentDate(), *until, reason);
        // A suspension is sent as separate windows, so many hours over a long period add up.
        // Exactly the limit still passes; one more is refused without a request, and the selection
        // stays so that the owner can shorten the period or the choice.
        if (windows.size() > fe::kMaxSuspensionWindows) {
            editsToast(this, QStringLiteral("Periodo troppo lungo — riduci la selezione o la durata"), true);
        } else if (!windows.isEmpty()) {
            QCoro::Task<void> post = _postBulkClosures(facility, windows, QStringLiteral("Impossibile creare la sospensione"));
            co_await std::move(post);
        }
    }
    if (self) self->setBusy(false);
}

QCoro::Task<void> OccupancyCalendarSection::_bulkReopenSelected() {
    if (m_busy || !m_selectedFacilityId || m_selectedCells.isEmpty()) co_return;
    QPointer<OccupancyCalendarSection> self(this);
    setBusy(true);
    const QString facility = *m_selectedFacilityId;
    const ReopenForm form = reopenForm();
    QPointer<QCheckBox> future(form.future);
    AppDialogOptions<bool> options = confirmOptions(QStringLiteral("Riapri"), AppActionVariant::primary, QStringLiteral("reopenDialog"));
    QCoro::Task<std::optional<bool>> ask = showAppDialog<bool>(this, QStringLiteral("Riapri fasce"), form.content, options);
    const std::optional<bool> ok = co_await std::move(ask);
    if (!self) co_return;
    // A checkbox that has gone with its dialog counts as unticked, which is the narrower of the
    // two reopenings.
    const bool futureWeeks = future && future->isChecked();
    // The windows come from the selected hours and not from closure ids, which is how a part of a
    // longer closure can be reopened. `_reopenClosures` works by id instead.
    const QJsonArray windows = ok.value_or(false) ? fe::reopenWindows(m_selectedCells) : QJsonArray();
    if (!windows.isEmpty()) {
        std::shared_ptr<ApiClient> api = m_container.read(apiClientProvider);
        const QString path = closuresPath(facility, QStringLiteral("/closures/reopen"));
        const QJsonObject body = reopenBody(windows, futureWeeks);
        try {
            QCoro::Task<http::HttpResponse> post = api->post(path, body);
            co_await std::move(post);
            // The selection is cleared on success alone; after an error the same hours stay marked
            // for another try.
            if (self) self->m_selectedCells.clear();
        } catch (...) {
            if (self) editsToast(self, QStringLiteral("Impossibile riaprire le fasce"), true);
        }
        if (self) {
            QCoro::Task<void> reload = self->_refetchAfterMutation();
            co_await std::move(reload);
        }
    }
    if (self) self->setBusy(false);
}

QCoro::Task<void> OccupancyCalendarSection::_bulkRemoveHoursSelected() {
    if (m_busy || !m_selectedFacilityId || m_selectedCells.isEmpty()) co_return;
    QPointer<OccupancyCalendarSection> self(this);
    // Dates are reduced to pairs of weekday and hour here, because the change is to the weekly
    // timetable. The number in the question is the count of these pairs, not of the selected
    // cells.
    const QList<std::pair<int, int>> cuts = fe::weekdayHours(m_selectedCells);
    // Leaves before the busy flag is raised, so there is nothing to undo on this path.
    if (cuts.isEmpty()) co_return;
    setBusy(true);
    const QString facility = *m_selectedFacilityId;
    const int n = int(cuts.size());
    QWidget* content = muted(QStringLiteral("Rimuovere ") + QString::number(n) + (n == 1 ? QStringLiteral(" fascia") : QStringLiteral(" fasce")) +
                             QStringLiteral(" dall'orario settimanale? I clienti non potranno più prenotarle in NESSUNA settimana. Per un "
                                            "periodo limitato usa \"Sospendi\"."));
    AppDialogOptions<bool> options = confirmOptions(QStringLiteral("Rimuovi"), AppActionVariant::danger, QStringLiteral("removeHoursDialog"));
    QCoro::Task<std::optional<bool>> ask = showAppDialog<bool>(this, QStringLiteral("Rimuovi orari"), content, options);
    const std::optional<bool> ok = co_await std::move(ask);
    if (!self) co_return;
    if (ok.value_or(false)) {
        std::shared_ptr<ApiClient> api = m_container.read(apiClientProvider);
        FacilityAvailabilityWriter::Change change = removeChange(cuts);
        try {
            // Weekly hours are written through the shared writer and not by a request of this
            // class. It gets the change and not a finished list, so hours outside the selection
            // are taken from the windows it holds at that time.
            QCoro::Task<void> write = FacilityAvailabilityWriter::shared().write(api, facility, change);
            co_await std::move(write);
            if (self) self->m_selectedCells.clear();
        } catch (...) {
            core::logLine(QStringLiteral("[Facilities] hours not removed: ") + http::errorTextForLog(std::current_exception()));
            if (self) editsToast(self, QStringLiteral("Impossibile rimuovere gli orari"), true);
        }
        if (self) {
            QCoro::Task<void> reload = self->_refetchAfterMutation();
            co_await std::move(reload);
        }
    }
    if (self) self->setBusy(false);
}

// ---- opening-hour dialogs -------------------------------------------------------------------

QCoro::Task<std::optional<std::pair<QString, QString>>> OccupancyCalendarSection::_askTimeWindow(QString title, QString message,
                                                                                              QString confirm, int hour) {
    // Gives none in three cases: the section is gone, the dialog was declined, or the times do not
    // form a window. The last one alone shows a message, as the owner meant to go on. For hour 14
    // the fields start as 14:00 and 15:00, for hour 23 as 23:00 and 23:59.
    QPointer<OccupancyCalendarSection> self(this);
    const TimeWindowForm form = timeWindowForm(message, hourText(hour), nextHourText(hour), QStringLiteral("timeWindow"));
    QPointer<QLineEdit> start(form.start), end(form.end);
    AppDialogOptions<bool> options = confirmOptions(confirm, AppActionVariant::primary, QStringLiteral("timeWindow"));
    QCoro::Task<std::optional<bool>> ask = showAppDialog<bool>(this, title, form.content, options);
    const std::optional<bool> ok = co_await std::move(ask);
    if (!self || !ok.value_or(false)) co_return std::nullopt;
    const std::optional<std::pair<QString, QString>> window =
        checkedWindow(start ? start->text() : QString(), end ? end->text() : QString());
    if (!window) editsToast(this, QStringLiteral("Orario non valido"), true);
    co_return window;
}

QCoro::Task<void> OccupancyCalendarSection::_showAddHoursDialog(QDate day, int hour) {
    if (!m_selectedFacilityId) co_return;
    QPointer<OccupancyCalendarSection> self(this);
    const QString facility = *m_selectedFacilityId;
    // Qt counts weekdays from 1 for Monday, the weekly hours from 0, so a Wednesday is 2. Without
    // the subtraction the window would land on the following day.
    const int weekday = day.dayOfWeek() - 1;
    const QString message = QStringLiteral("Apre la struttura ogni ") + fe::weekdayName(weekday) + QStringLiteral(" nella fascia scelta (orario settimanale).");
    QCoro::Task<std::optional<std::pair<QString, QString>>> ask =
        _askTimeWindow(QStringLiteral("Aggiungi orario"), message, QStringLiteral("Aggiungi"), hour);
    const std::optional<std::pair<QString, QString>> window = co_await std::move(ask);
    if (!self || !window) co_return;
    std::shared_ptr<ApiClient> api = m_container.read(apiClientProvider);
    // The times come from the dialog and may differ from the tapped hour: it was just the
    // suggestion, and a window of several hours is accepted.
    FacilityAvailabilityWriter::Change change = addChange(weekday, window->first, window->second);
    try {
        QCoro::Task<void> write = FacilityAvailabilityWriter::shared().write(api, facility, change);
        co_await std::move(write);
    } catch (...) {
        core::logLine(QStringLiteral("[Facilities] hours not added: ") + http::errorTextForLog(std::current_exception()));
        if (self) editsToast(self, QStringLiteral("Impossibile aggiungere l'orario"), true);
    }
    // A failed write was reported in the handler above and still leads to the reload, as in the
    // other hour edits.
    if (!self) co_return;
    QCoro::Task<void> reload = self->_refetchAfterMutation();
    co_await std::move(reload);
}

// Sets the same opening window on several weekdays at once. Unlike the other hour edits it hands
// the writer a complete list, so the result comes from this form alone.
QCoro::Task<void> OccupancyCalendarSection::_showBulkAvailabilityDialog() {
    if (!m_selectedFacilityId) co_return;
    QPointer<OccupancyCalendarSection> self(this);
    const QString facility = *m_selectedFacilityId;
    const WeekdaysForm form = weekdaysForm();
    QPointer<QLineEdit> start(form.times.start), end(form.times.end);
    // Keeps the list of days alive on its own, as the chips that changed it may be destroyed with
    // the dialog before it is read.
    const std::shared_ptr<QList<int>> chosen = form.chosen;
    AppDialogOptions<bool> options = confirmOptions(QStringLiteral("Salva"), AppActionVariant::primary, QStringLiteral("bulkAvailability"));
    QCoro::Task<std::optional<bool>> ask = showAppDialog<bool>(this, QStringLiteral("Aggiungi disponibilità"), form.times.content, options);
    const std::optional<bool> ok = co_await std::move(ask);
    // With no day chosen the confirm button is disabled by the chips; this test covers the same
    // case for an answer that comes by another way, since an empty list would otherwise replace
    // the weekly hours.
    if (!self || !ok.value_or(false) || chosen->isEmpty()) co_return;
    const std::optional<std::pair<QString, QString>> window =
        checkedWindow(start ? start->text() : QString(), end ? end->text() : QString());
    if (!window) {
        editsToast(this, QStringLiteral("Orario non valido"), true);
        co_return;
    }
    std::shared_ptr<ApiClient> api = m_container.read(apiClientProvider);
    const QJsonArray slots = fe::weekdaysWindow(*chosen, window->first, window->second);
    try {
        // `replace` and not `write`: the slots sent are the whole weekly timetable, and hours the
        // facility had before are not merged in.
        QCoro::Task<void> write = FacilityAvailabilityWriter::shared().replace(api, facility, slots);
        co_await std::move(write);
    } catch (...) {
        if (self) editsToast(self, QStringLiteral("Impossibile salvare la disponibilità"), true);
    }
    if (!self) co_return;
    QCoro::Task<void> reload = self->_refetchAfterMutation();
    co_await std::move(reload);
}

// ---- the hour sheet -----------------------------------------------------------------------

QCoro::Task<void> OccupancyCalendarSection::hourSheet(QDate day, int hour) {
    QPointer<OccupancyCalendarSection> self(this);
    const fo::DayAgg& dayAgg = _dayFor(day);
    if (!dayAgg.contains(hour)) co_return;
    // A copy, because the sheet stays open for as long as the owner likes and the day cache may be
    // filled anew meanwhile. Reopening then works on the closures the owner saw.
    const fo::HourAgg agg = dayAgg.value(hour);
    const bool oneFacility = m_selectedFacilityId.has_value();
    const QList<fo::EntryRef> entries = shownEntries(agg);
    bool hourHasLesson = false;
    // A lesson counts here when it has an id. In the course room such an hour does not offer
    // "Aggiungi lezione", since its lesson is managed from the row's own menu.
    for (const fo::EntryRef& e : entries) hourHasLesson = hourHasLesson || (e->isLesson && e->lessonId);
    const PickHandler onAction = newPickHandler();
    // The content comes before the options and both get the same handler: the rows capture it
    // while empty, and the dialog's builder fills it in.
    QWidget* content = hourSheetContent(agg, entries, day, oneFacility, m_inputs.facilitiesWithReaders, onAction);
    AppDialogOptions<QString> options = hourSheetOptions(agg, oneFacility, oneFacility && _selectedFacilityIsCorsi() && !hourHasLesson, onAction);
    QCoro::Task<std::optional<QString>> sheet = showAppDialog<QString>(this, hourSheetTitle(day, hour), content, options);
    const std::optional<QString> action = co_await std::move(sheet);
    if (!self || !action) co_return;
    // Starts as a task that is already finished, so the await at the end also works when no branch
    // below matches. QCoro tasks begin running when they are created, so the flow chosen below
    // starts at its assignment and is merely waited for at the end.
    QCoro::Task<void> run = []() -> QCoro::Task<void> { co_return; }();
    if (*action == QLatin1String("close")) run = self->_showClosureDialog(day, hour);
    else if (*action == QLatin1String("reopen")) run = self->_reopenClosures(agg);
    else if (*action == QLatin1String("remove")) run = self->_removeHourFromWeekly(day, hour);
    else if (*action == QLatin1String("lesson")) run = self->_addLessonFlow(day, hour);
    else if (action->startsWith(QLatin1String("lesson-"))) {
        // "lesson-move:2": the choice of the lesson menu of the sheet's third row.
        const QString choice = action->section(QLatin1Char(':'), 0, 0).mid(7);
        // The row is checked against the list before use, because it comes out of a text. The
        // lesson is then copied, and its flow does not depend on the entries of the sheet.
        const int row = action->section(QLatin1Char(':'), 1, 1).toInt();
        if (row >= 0 && row < entries.size()) {
            const fo::OccEntry lesson = *entries.at(row);
            if (choice == QLatin1String("move")) run = self->_moveLessonFlow(lesson, day);
            else if (choice == QLatin1String("trainer")) run = self->_changeTrainerFlow(lesson);
            else if (choice == QLatin1String("cancel")) run = self->_cancelLessonFlow(lesson);
        }
    }
    co_await std::move(run);
}

// ---- lessons ------------------------------------------------------------------------------

QCoro::Task<std::optional<QString>> OccupancyCalendarSection::_pickFromList(QList<QJsonObject> items,
                                                                            std::function<QString(const QJsonObject&)> label,
                                                                            QString title, std::optional<QString> currentId) {
    // The handler, the list and the label function are all held by this coroutine's frame until
    // the dialog answers. Closing the dialog without a choice gives none, which the callers treat
    // as "stop here".
    const PickHandler onPick = newPickHandler();
    QWidget* content = pickListContent(items, label, currentId, onPick);
    AppDialogOptions<QString> options = handlerOptions(onPick, QStringLiteral("Annulla"), QStringLiteral("pickCancel"));
    QCoro::Task<std::optional<QString>> ask = showAppDialog<QString>(this, title, content, options);
    const std::optional<QString> picked = co_await std::move(ask);
    co_return picked;
}

QCoro::Task<void> OccupancyCalendarSection::_addLessonFlow(QDate day, int hour) {
    if (!m_selectedFacilityId) co_return;
    QPointer<OccupancyCalendarSection> self(this);
    // With no course there is nothing to pick, so the owner gets a hint, shown as information and
    // not as an error.
    if (m_inputs.courses.isEmpty()) {
        editsToast(this, QStringLiteral("Nessun corso: crealo prima nella sezione Corsi"), false);
        co_return;
    }
    QCoro::Task<std::optional<QString>> pickCourse =
        _pickFromList(m_inputs.courses, courseLabel(), QStringLiteral("Aggiungi lezione"), std::nullopt);
    const std::optional<QString> courseId = co_await std::move(pickCourse);
    if (!self || !courseId) co_return;
    // The record is looked up in the inputs as they are after the dialog, which the page may have
    // replaced meanwhile. A course no longer there gives an empty record, and the lesson is then
    // sent without a duration or default trainer.
    const QJsonObject course = recordWithId(m_inputs.courses, *courseId);
    // The course's own trainer is ticked in the second dialog. When the page has no trainers to
    // choose from, that dialog is skipped and this value goes out as it is, or no trainer at all.
    std::optional<QString> trainer = optionalId(course.value(L("default_trainer_id")));
    if (!m_inputs.trainers.isEmpty()) {
        QCoro::Task<std::optional<QString>> pickTrainer =
            _pickFromList(m_inputs.trainers, trainerLabel(), QStringLiteral("Trainer della lezione"), trainer);
        const std::optional<QString> picked = co_await std::move(pickTrainer);
        // Closing the trainer dialog gives up the whole lesson; it does not fall back to the
        // default trainer.
        if (!self || !picked) co_return;
        trainer = picked;
    }
    const EditCall call{QStringLiteral("POST"), QStringLiteral("/api/schedule/lessons"), addLessonBody(*courseId, day, hour, course, trainer)};
    // Nothing is done with the reply here: `_sendEdit` has shown the error and reloaded the
    // calendar by the time it returns. The same holds for the other lesson flows.
    QCoro::Task<std::optional<http::HttpResponse>> send = _sendEdit(call, QStringLiteral("Impossibile aggiungere la lezione"), true);
    co_await std::move(send);
}

// ---- the lesson menu's flows ------------------------------------------------------------

QCoro::Task<void> OccupancyCalendarSection::_moveLessonFlow(fo::OccEntry lesson, QDate day) {
    // Without an id there is no path to send the change to. The row menu is not offered for such a
    // lesson, and this test keeps the same rule for other callers.
    if (!lesson.lessonId) co_return;
    QPointer<OccupancyCalendarSection> self(this);
    const MoveForm form = moveForm(this, lesson, day);
    QPointer<QLineEdit> time(form.time);
    QPointer<AppSwitch> notifySwitch(form.notify);
    const std::shared_ptr<QDate> date = form.date;
    AppDialogOptions<bool> options = confirmOptions(QStringLiteral("Sposta"), AppActionVariant::primary, QStringLiteral("moveLessonDialog"));
    QCoro::Task<std::optional<bool>> ask = showAppDialog<bool>(this, QStringLiteral("Sposta lezione"), form.content, options);
    const std::optional<bool> ok = co_await std::move(ask);
    if (!self || !ok.value_or(false)) co_return;
    const QString typed = time ? time->text().trimmed() : QString();
    // If the switch is gone with its dialog, nobody is notified, which is the choice that sends
    // clients nothing by mistake.
    const bool notify = notifySwitch && notifySwitch->isOn();
    // The field shapes what is typed, but "9" or an empty text can still be confirmed. Such a time
    // is refused before any request, so no reload follows either.
    if (!fe::isHhmm(typed)) {
        editsToast(this, QStringLiteral("Ora non valida"), true);
        co_return;
    }
    const EditCall call{QStringLiteral("PATCH"), lessonPath(*lesson.lessonId, QString()), moveLessonBody(*date, typed, notify)};
    // With "notify" off the callback returns an empty text, which `_sendEdit` does not show. The
    // flag is captured by copy, because the callback runs after the reply has come in.
    QCoro::Task<std::optional<http::HttpResponse>> send = _sendEdit(call, QStringLiteral("Impossibile spostare la lezione"), true,
                                                                   [notify](const http::HttpResponse& reply) {
                                                                       return notify ? fe::movedLessonText(replyCount(reply, "notified_count")) : QString();
                                                                   });
    co_await std::move(send);
}

QCoro::Task<void> OccupancyCalendarSection::_changeTrainerFlow(fo::OccEntry lesson) {
    if (!lesson.lessonId) co_return;
    QPointer<OccupancyCalendarSection> self(this);
    if (m_inputs.trainers.isEmpty()) {
        editsToast(this, QStringLiteral("Nessun trainer disponibile"), false);
        co_return;
    }
    QCoro::Task<std::optional<QString>> pick = _pickFromList(m_inputs.trainers, trainerLabel(), QStringLiteral("Cambia trainer"), lesson.trainerId);
    const std::optional<QString> picked = co_await std::move(pick);
    // Both sides are optionals, so picking the ticked trainer again ends here without a request,
    // while any pick for a lesson without a trainer counts as a change.
    if (!self || !picked || picked == lesson.trainerId) co_return;
    // Unlike a move, this change asks for no notification and does not offer the choice.
    const EditCall call{QStringLiteral("PATCH"), lessonPath(*lesson.lessonId, QString()),
                        QJsonObject{{QStringLiteral("trainer_id"), *picked}, {QStringLiteral("notify"), false}}};
    QCoro::Task<std::optional<http::HttpResponse>> send = _sendEdit(call, QStringLiteral("Impossibile cambiare trainer"), true);
    co_await std::move(send);
}

QCoro::Task<void> OccupancyCalendarSection::_cancelLessonFlow(fo::OccEntry lesson) {
    if (!lesson.lessonId) co_return;
    QPointer<OccupancyCalendarSection> self(this);
    const PickHandler onPick = newPickHandler();
    QWidget* content = cancelLessonContent(lesson.title, onPick);
    AppDialogOptions<QString> options = handlerOptions(onPick, QStringLiteral("Indietro"), QStringLiteral("cancelLessonBack"));
    QCoro::Task<std::optional<QString>> ask = showAppDialog<QString>(this, QStringLiteral("Annulla lezione"), content, options);
    const std::optional<QString> scope = co_await std::move(ask);
    if (!self || !scope) co_return;
    // One copy serves both the request body and the callback, so the text shown afterwards matches
    // the scope that was sent.
    const QString chosen = *scope;
    const EditCall call{QStringLiteral("POST"), lessonPath(*lesson.lessonId, QStringLiteral("/cancel")), QJsonObject{{QStringLiteral("scope"), chosen}}};
    QCoro::Task<std::optional<http::HttpResponse>> send =
        _sendEdit(call, QStringLiteral("Impossibile annullare la lezione"), true, [chosen](const http::HttpResponse& reply) {
            return fe::cancelledLessonText(chosen, replyCount(reply, "notified_count"), replyCount(reply, "cancelled_count"));
        });
    co_await std::move(send);
}

// One edit's request: a failure toasts the server's "detail" (when
// `detailWins`) or the fallback, a success the text `done` gives (if any);
// the calendar is reloaded whatever the outcome.
QCoro::Task<std::optional<http::HttpResponse>> OccupancyCalendarSection::_sendEdit(EditCall call, QString fallback, bool detailWins,
                                                                                   std::function<QString(const http::HttpResponse&)> done) {
    // The one way from the single-hour closure and the lesson flows to the server. It does not
    // touch the busy flag, so these edits do not lock the selection bar.
    QPointer<OccupancyCalendarSection> self(this);
    std::shared_ptr<ApiClient> api = m_container.read(apiClientProvider);
    // Stays empty when the request throws. That tells the two outcomes apart further down: the
    // success text needs a reply, and the caller gets none back after a failure.
    std::optional<http::HttpResponse> reply;
    try {
        QCoro::Task<http::HttpResponse> request = sendCall(api, call);
        reply = co_await std::move(request);
    } catch (...) {
        core::logLine(QStringLiteral("[Facilities] ") + call.method + QLatin1Char(' ') + call.path + QStringLiteral(" refused: ") +
                      http::errorTextForLog(std::current_exception()));
        // The error has to be read inside this handler, as `current_exception` has nothing to give
        // once the handler is left.
        const QString text = detailWins ? scheduleErr(std::current_exception(), fallback) : fallback;
        if (self) editsToast(self, text, true);
    }
    // From here on `this` may be used again, as nothing is awaited between this test and the
    // reload. A section destroyed during the request returns none even when the server accepted
    // the edit.
    if (!self) co_return std::nullopt;
    if (reply && done)
        if (const QString text = done(*reply); !text.isEmpty()) editsToast(this, text, false);
    QCoro::Task<void> reload = _refetchAfterMutation();
    co_await std::move(reload);
    co_return reply;
}

QCoro::Task<void> OccupancyCalendarSection::_showClosureDialog(QDate day, int hour) {
    if (!m_selectedFacilityId) co_return;
    QPointer<OccupancyCalendarSection> self(this);
    const QString facility = *m_selectedFacilityId;
    const QString message = fe::weekdayName(day.dayOfWeek() - 1) + QLatin1Char(' ') + QString::number(day.day()) + QLatin1Char(' ') +
                            sheetMonths().at(day.month() - 1) +
                            QStringLiteral(" — la fascia non sarà prenotabile e il tornello non farà entrare walk-in.");
    // The fields start with the tapped hour, and the owner may widen the window: hour 9 suggests
    // 09:00 to 10:00, and 09:00 to 12:30 is accepted as well.
    TimeWindowForm form = timeWindowForm(message, hourText(hour), nextHourText(hour), QStringLiteral("closureWindow"));
    QLineEdit* reasonEdit = editsField(QStringLiteral("Motivo (opzionale, visibile a te)"), QString(), QStringLiteral("closureReason"));
    // The reason is added below the times of the shared form, so it needs a pointer of its own
    // next to the two time fields.
    static_cast<QVBoxLayout*>(form.content->layout())->addSpacing(px(10));
    static_cast<QVBoxLayout*>(form.content->layout())->addWidget(reasonEdit);
    QPointer<QLineEdit> start(form.start), end(form.end), reason(reasonEdit);
    AppDialogOptions<bool> options = confirmOptions(QStringLiteral("Chiudi fascia"), AppActionVariant::danger, QStringLiteral("closureDialog"));
    QCoro::Task<std::optional<bool>> ask = showAppDialog<bool>(this, QStringLiteral("Chiudi fascia"), form.content, options);
    const std::optional<bool> ok = co_await std::move(ask);
    if (!self || !ok.value_or(false)) co_return;
    const std::optional<std::pair<QString, QString>> window = checkedWindow(start ? start->text() : QString(), end ? end->text() : QString());
    if (!window) {
        editsToast(this, QStringLiteral("Orario non valido"), true);
        co_return;
    }
    const EditCall call{QStringLiteral("POST"), closuresPath(facility, QStringLiteral("/closures")),
                        closureBody(day, window->first, window->second, reason ? reason->text().trimmed() : QString())};
    // Here the fixed text is shown on failure and the server's "detail" goes unused, in contrast
    // to the lesson flows. There is no success text either; the reloaded grid shows the closure.
    QCoro::Task<std::optional<http::HttpResponse>> send = _sendEdit(call, QStringLiteral("Impossibile creare la chiusura"), false);
    co_await std::move(send);
}

// The aggregate is taken by value because it must last over several requests, with the day cache
// possibly emptied between them.
QCoro::Task<void> OccupancyCalendarSection::_reopenClosures(fo::HourAgg agg) {
    QPointer<OccupancyCalendarSection> self(this);
    // Ids are collected first, in order and without repeats, so that no closure is deleted twice;
    // the second request for one id would be for something already gone. Closures without an id
    // are skipped.
    QStringList ids;
    for (const QJsonObject& c : agg.closures)
        if (const QString id = fo::idText(c.value(L("id"))); !id.isEmpty() && !ids.contains(id)) ids.append(id);
    std::shared_ptr<ApiClient> api = m_container.read(apiClientProvider);
    // One request after the other, ending at the first failure. With three closures and an error
    // on the second, the first stays deleted and the third is not tried; the reload below then
    // shows that state.
    for (const QString& id : ids) {
        try {
            const QString path = QStringLiteral("/api/owner/facility-closures/") + QString::fromLatin1(QUrl::toPercentEncoding(id));
            QCoro::Task<http::HttpResponse> del = api->del(path);
            co_await std::move(del);
            if (!self) co_return;
        } catch (...) {
            if (self) editsToast(self, QStringLiteral("Impossibile riaprire la fascia"), true);
            break;
        }
    }
    if (!self) co_return;
    QCoro::Task<void> reload = self->_refetchAfterMutation();
    co_await std::move(reload);
}

// Takes a single hour out of the weekly timetable of the day's weekday, so it affects that weekday
// in every week and not just the date whose sheet was open.
QCoro::Task<void> OccupancyCalendarSection::_removeHourFromWeekly(QDate day, int hour) {
    if (!m_selectedFacilityId) co_return;
    QPointer<OccupancyCalendarSection> self(this);
    const QString facility = *m_selectedFacilityId;
    const int weekday = day.dayOfWeek() - 1;
    QWidget* content = muted(QStringLiteral("Rimuovere ") + hourText(hour) + QStringLiteral(" – ") +
                             (hour >= 23 ? QStringLiteral("24:00") : hourText(hour + 1)) + QStringLiteral(" dall'orario di ogni ") +
                             fe::weekdayName(weekday) +
                             QStringLiteral("? I clienti non potranno più prenotare questa fascia. Per un'eccezione di un solo giorno usa "
                                            "\"Chiudi fascia\"."));
    AppDialogOptions<bool> options = confirmOptions(QStringLiteral("Rimuovi"), AppActionVariant::danger, QStringLiteral("removeHourDialog"));
    QCoro::Task<std::optional<bool>> ask = showAppDialog<bool>(this, QStringLiteral("Rimuovi orario"), content, options);
    const std::optional<bool> ok = co_await std::move(ask);
    if (!self || !ok.value_or(false)) co_return;
    std::shared_ptr<ApiClient> api = m_container.read(apiClientProvider);
    // Covers exactly the tapped hour, with no window to edit, so a longer removal is done through
    // the selection bar.
    FacilityAvailabilityWriter::Change change = removeOneHour(weekday, hour);
    try {
        QCoro::Task<void> write = FacilityAvailabilityWriter::shared().write(api, facility, change);
        co_await std::move(write);
    } catch (...) {
        if (self) editsToast(self, QStringLiteral("Impossibile rimuovere l'orario"), true);
    }
    // As after the other edits, the calendar is loaded again on success and on failure, provided
    // the section still exists.
    if (!self) co_return;
    QCoro::Task<void> reload = self->_refetchAfterMutation();
    co_await std::move(reload);
}
