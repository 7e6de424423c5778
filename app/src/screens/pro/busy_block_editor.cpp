/*
 * Edits one busy block in a bottom sheet and hands the outcome to its opener; nothing is saved
 * here. All input lands in m_state, and the free functions of busy_editor turn that state into a
 * refusal, a request body or a line of text without touching widgets. Each change of date, time,
 * privacy or repetition updates the state and calls rebuild(), which makes the lower section again
 * from it. Saving checks the state, asks for the scope of a recurring block and calls onDone,
 * which showBusyBlockEditor uses to close the sheet and return the result. The pickers and
 * questions are coroutines, so the editor may be gone when they resume.
 */
#include "screens/pro/busy_block_editor.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/wall_clock.h"
#include "l10n/app_lang.h"
#include "models/date_range.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_sheets.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/calendar/agenda_blocks.h"
#include "widgets/calendar/agenda_common.h"
#include "widgets/date_picker.h"
#include "widgets/form_field.h"
#include "widgets/layout.h"
#include "widgets/time_picker.h"
#include "widgets/tinted_box.h"
#include "widgets/wrap_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace busy_editor {

// False for a new block, even with weekly repetition switched on, and for an existing one that
// lacks the key.
bool State::isRecurring() const { return existing && existing->value(QLatin1String("is_recurring")).toBool(); }

// Minutes between two times of the same day: 09:00 to 10:30 gives 90, while 10:00 to 09:00 gives
// -60. Callers rely on that sign to spot an end before the start.
int State::duration() const { return agendaMinutes(end) - agendaMinutes(start); }

// Pairs of key and Italian label, translated where they are shown. A numeric key is the number of
// days that payload() sends; "date" and "forever" are handled by name, so a new non-numeric key
// needs its own branch there.
const QList<std::pair<QString, QString>>& repeatChoices() {
    static const QList<std::pair<QString, QString>> choices{
        {QStringLiteral("14"), QStringLiteral("2 settimane")}, {QStringLiteral("30"), QStringLiteral("1 mese")},
        {QStringLiteral("91"), QStringLiteral("3 mesi")},      {QStringLiteral("182"), QStringLiteral("6 mesi")},
        {QStringLiteral("date"), QStringLiteral("Scegli una data")}, {QStringLiteral("forever"), QStringLiteral("Per sempre")}};
    return choices;
}

// Gives the first reason not to save, or nothing when the state can be sent. 10:00 to 10:10 is
// refused, 10:00 to 10:15 passes, and an end before the start fails the same test because its
// duration is negative. The end date matters only for a new weekly block that uses the "date"
// choice.
std::optional<QString> refusal(const State& state) {
    if (state.duration() < 15) return AppLang::t(QStringLiteral("L'impegno deve durare almeno 15 minuti"));
    if (!state.isEdit() && state.weekly && state.repeat == QLatin1String("date") && !state.until)
        return AppLang::t(QStringLiteral("Scegli fino a quando ripetere l'impegno"));
    return std::nullopt;
}

// Builds the request body. A new block carries its date and repetition; an edited one carries no
// repetition keys, and its date only if it changed.
QJsonObject payload(const State& state) {
    QJsonObject body{{"title", state.title.trimmed()},
                     {"description", state.description.trimmed()},
                     {"is_private", state.isPrivate},
                     {"start_time", state.start},
                     {"end_time", state.end}};
    const QString day = wireDate(state.date);
    if (!state.isEdit()) {
        body.insert(QStringLiteral("date"), day);
        // "repeat" is sent in both cases, but exactly one of the detail keys below goes with
        // "weekly". With the choice "91" the body gets repeat_days = 91.
        body.insert(QStringLiteral("repeat"), state.weekly ? QStringLiteral("weekly") : QStringLiteral("none"));
        if (state.weekly) {
            if (state.repeat == QLatin1String("date")) {
                // refusal() has already required this date; the check avoids reading an empty
                // optional if payload() is called without it.
                if (state.until) body.insert(QStringLiteral("repeat_until"), wireDate(*state.until));
            } else if (state.repeat == QLatin1String("forever")) {
                body.insert(QStringLiteral("repeat_forever"), true);
            } else {
                body.insert(QStringLiteral("repeat_days"), state.repeat.toInt());
            }
        }
    } else if (json::textOf(state.existing->value(QLatin1String("date"))) != day) {
        body.insert(QStringLiteral("date"), day);
    }
    return body;
}

// Keeps the length of the block when its start moves, with 60 minutes in place of a zero or
// negative length. Moving 10:00-11:30 to 14:00 gives 840 + 90 = 930, or 15:30. The end stops at
// midnight: 23:30 plus 60 minutes would be 1470 and becomes 1440, which leaves a block of 30
// minutes.
QString endAfterStart(int newStartMinute, int currentDuration) {
    const int length = currentDuration > 0 ? currentDuration : 60;
    return agendaHhmm(std::min(newStartMinute + length, 1440));
}

// Gives an error line only for a zero or negative length. A block of 10 minutes still reads as a
// duration here and is refused on saving.
QString durationLine(const State& state) {
    if (state.duration() < 1) return AppLang::t(QStringLiteral("La fine deve essere dopo l'inizio"));
    return AppLang::tArgs(QStringLiteral("Durata {m} min"), {{QStringLiteral("m"), state.duration()}});
}

QString repeatLine(const State& state) {
    // Qt numbers the days 1 (Monday) to 7 and the list starts at 0, so Wednesday is 3 - 1 = 2. An
    // invalid date has day 0, which would give index -1, hence the empty name.
    const QString day = state.date.isValid() ? agendaWeekdaysFull().at(state.date.dayOfWeek() - 1) : QString();
    return AppLang::tArgs(QStringLiteral("Ogni {d} dalle {s} alle {e}"),
                          {{QStringLiteral("d"), day}, {QStringLiteral("s"), state.start}, {QStringLiteral("e"), state.end}});
}

}  // namespace busy_editor

namespace {

// Translates the text itself, so callers pass the Italian source and not a translated string.
QLabel* busyCaption(const QString& text) {
    return ui::text(AppLang::t(text), ui::TextStyle::of(12, 700, ClientColors::textSecondary()));
}

// A labelled value button (Data, Inizio, Fine, Fino al).
QWidget* busyValueButton(const QString& caption, const QString& value, const QString& name, std::function<void()> onTap) {
    auto* holder = new QWidget();
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(4));
    column->addWidget(busyCaption(caption));
    auto* button = new AppActionButton(value, std::move(onTap));
    button->setObjectName(name);
    column->addWidget(button);
    return holder;
}

// The title is translated here but the subtitle is shown as given, since callers build it already
// translated, some with values filled in.
QWidget* busySwitchRow(const QString& title, const QString& subtitle, bool on, const QString& name, std::function<void(bool)> onToggled) {
    auto* row = new QWidget();
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(px(12));
    auto* texts = new QVBoxLayout();
    texts->setSpacing(px(2));
    texts->addWidget(ui::text(AppLang::t(title), ui::TextStyle::of(14, 700, ClientColors::textPrimary())));
    QLabel* sub = ui::text(subtitle, ui::TextStyle::of(12, 500, ClientColors::textSecondary()));
    sub->setObjectName(name + QStringLiteral("Subtitle"));
    sub->setWordWrap(true);
    texts->addWidget(sub);
    line->addLayout(texts, 1);
    auto* toggle = new AppSwitch(on);
    toggle->setObjectName(name);
    toggle->setOnToggled(std::move(onToggled));
    line->addWidget(toggle, 0, Qt::AlignVCenter);
    return row;
}

}  // namespace

// Asks which part of a series a change applies to and returns "this", "future" or "all". The
// result is empty when the dialog closes without a choice, which callers take as a cancellation.
QCoro::Task<std::optional<QString>> askBusyScope(QWidget* context, QString title) {
    auto* body = new QWidget();
    body->setObjectName(QStringLiteral("busyScope"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(8));
    const QList<std::pair<QString, QString>> scopes{{QStringLiteral("this"), QStringLiteral("Solo questo impegno")},
                                                    {QStringLiteral("future"), QStringLiteral("Da qui in poi")},
                                                    {QStringLiteral("all"), QStringLiteral("Tutta la serie")}};
    for (const auto& [key, label] : scopes) {
        const QString k = key;
        // The key travels back as the dialog's result: pop() closes the route that holds body and
        // the await below resumes with it.
        auto* option = new AppActionButton(AppLang::t(label), [body, k] { OverlayRoute::pop(body, QVariant(k)); });
        option->setObjectName(QStringLiteral("busyScope_") + key);
        column->addWidget(option);
    }
    AppDialogOptions<QString> options;
    QCoro::Task<std::optional<QString>> dialog = showAppDialog<QString>(context, AppLang::t(title), body, options);
    const std::optional<QString> scope = co_await std::move(dialog);
    co_return scope;
}

// Date, start and end come from the arguments even when a block is edited; only title, description
// and privacy are read from existing. The caller has to pass the block's own times, and the date
// must be valid.
BusyBlockEditor::BusyBlockEditor(std::optional<QJsonObject> existing, QDate date, QString start, QString end, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("busyBlockEditor"));
    m_state.existing = existing;
    m_state.date = date;
    m_state.start = start;
    m_state.end = end;
    if (existing) {
        m_state.title = json::textOf(existing->value(QLatin1String("title")));
        m_state.description = json::textOf(existing->value(QLatin1String("description")));
        m_state.isPrivate = existing->value(QLatin1String("is_private")).toBool();
    }
    auto* body = new QWidget();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(10));
    column->addWidget(busyCaption(QStringLiteral("Titolo")));
    m_title = formField(AppLang::t(QStringLiteral("Es. Dentista, università, altro lavoro")), m_state.title);
    m_title->setObjectName(QStringLiteral("busyTitle"));
    m_title->setMaxLength(80);
    // Connected after the initial text is set, so a stored title in lower case stays as it is
    // until the user edits it.
    QObject::connect(m_title, &QLineEdit::textChanged, this, [this](const QString& t) {
        // Sentences begin with a capital.
        if (!t.isEmpty() && t.at(0).isLower()) {
            const int at = m_title->cursorPosition();
            // setText() emits textChanged again, and that nested call stores the capitalised
            // title; this outer call returns so that its old text does not overwrite it.
            // "dentista" becomes "Dentista".
            m_title->setText(t.at(0).toUpper() + t.mid(1));
            // setText() moves the cursor to the end, which would disturb typing in the middle of
            // the title.
            m_title->setCursorPosition(at);
            return;
        }
        m_state.title = t;
    });
    column->addWidget(m_title);
    column->addWidget(busyCaption(QStringLiteral("Descrizione (facoltativa)")));
    m_description = new QPlainTextEdit(m_state.description);
    m_description->setObjectName(QStringLiteral("busyDescription"));
    m_description->setPlaceholderText(AppLang::t(QStringLiteral("Dettagli che vuoi ricordare")));
    m_description->setFixedHeight(px(52));
    m_description->setFrameShape(QFrame::NoFrame);
    m_description->viewport()->setAutoFillBackground(false);
    {
        QPalette pal = m_description->palette();
        pal.setColor(QPalette::Base, Qt::transparent);
        pal.setColor(QPalette::Text, ClientColors::textPrimary());
        m_description->setPalette(pal);
    }
    auto* descriptionBox = new TintedBox({.fill = ClientColors::fg(0.05), .radius = 12});
    auto* descriptionLayout = new QVBoxLayout(descriptionBox);
    descriptionLayout->setContentsMargins(px(8), px(4), px(8), px(4));
    descriptionLayout->addWidget(m_description);
    QObject::connect(m_description, &QPlainTextEdit::textChanged, this, [this] {
        QString text = m_description->toPlainText();
        // QPlainTextEdit has no maximum length of its own, so the limit is applied after each
        // change. setPlainText() runs this handler again, but with 500 characters the condition is
        // false and the recursion ends there.
        if (text.size() > 500) {
            text.truncate(500);
            m_description->setPlainText(text);
        }
        m_state.description = text;
    });
    column->addWidget(descriptionBox);
    // Holds the part that rebuild() replaces. Title and description stay outside it, so their
    // focus and cursor survive a change of date or a switch.
    m_dynamic = new QVBoxLayout();
    m_dynamic->setSpacing(px(12));
    column->addLayout(m_dynamic);

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(px(8));
    // Button callbacks hold a guarded pointer, which reads as null once the editor has been
    // destroyed.
    QPointer<BusyBlockEditor> self(this);
    if (m_state.isEdit()) {
        auto* remove = new AppActionButton(AppLang::t(QStringLiteral("Elimina")), [self] {
            if (self) self->remove();
        }, AppActionVariant::danger);
        remove->setObjectName(QStringLiteral("busyDelete"));
        buttons->addWidget(remove);
    }
    buttons->addStretch();
    auto* close = new AppActionButton(AppLang::t(QStringLiteral("Chiudi")), [self] {
        // onClose and onDone are set by the opener after construction, so they are looked up when
        // needed and may be empty.
        if (self && self->onClose) self->onClose();
    });
    close->setObjectName(QStringLiteral("busyClose"));
    buttons->addWidget(close);
    m_save = new AppActionButton(AppLang::t(QStringLiteral("Salva")), [self] {
        if (self) self->submit();
    }, AppActionVariant::primary);
    m_save->setObjectName(QStringLiteral("busySave"));
    buttons->addWidget(m_save);
    column->addLayout(buttons);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new AgendaSheetFrame(AppLang::t(m_state.isEdit() ? QStringLiteral("Modifica impegno") : QStringLiteral("Nuovo impegno")),
                                          body));
    // Has to wait until m_dynamic exists, and fills it for the first time.
    rebuild();
}

// Clears the lower section and makes it again from m_state, so a setter only has to change the
// state and call this. No value may live in these widgets alone, because it would be lost at the
// next rebuild.
void BusyBlockEditor::rebuild() {
    ui::clear(m_dynamic);
    QPointer<BusyBlockEditor> self(this);
    m_dynamic->addWidget(busySwitchRow(
        QStringLiteral("Impegno privato"),
        AppLang::t(m_state.isPrivate ? QStringLiteral("Titolare e staff vedono solo \"Non disponibile\".")
                                     : QStringLiteral("Titolare e staff vedono titolo e descrizione.")),
        m_state.isPrivate, QStringLiteral("busyPrivate"), [self](bool on) {
            if (!self) return;
            self->m_state.isPrivate = on;
            // Comes last because it replaces the very switch that is calling. The rebuild is
            // needed since the subtitle depends on the setting.
            self->rebuild();
        }));
    auto* times = new QWidget();
    new WrapLayout(px(10), px(8), times);
    // Needs a valid date: there is no check here such as repeatLine() has, and day 0 would give
    // index -1.
    const QString day = agendaWeekdaysShort().at(m_state.date.dayOfWeek() - 1) + QLatin1Char(' ') + agendaShortDate(m_state.date);
    // The returned task is dropped. A QCoro task starts at once and carries on without its handle,
    // so the picker still completes.
    times->layout()->addWidget(busyValueButton(QStringLiteral("Data"), day, QStringLiteral("busyDate"), [self] {
        if (self) self->pickDate(false);
    }));
    times->layout()->addWidget(busyValueButton(QStringLiteral("Inizio"), m_state.start, QStringLiteral("busyStart"), [self] {
        if (self) self->pickTime(true);
    }));
    times->layout()->addWidget(busyValueButton(QStringLiteral("Fine"), m_state.end, QStringLiteral("busyEnd"), [self] {
        if (self) self->pickTime(false);
    }));
    m_dynamic->addWidget(times);
    // The same limit as in durationLine(), so the red colour and the error text appear together.
    const bool wrong = m_state.duration() < 1;
    QLabel* length = ui::text(busy_editor::durationLine(m_state),
                              ui::TextStyle::of(12.5, 600, wrong ? QColor(0xDC, 0x26, 0x26) : ClientColors::textSecondary()));
    length->setObjectName(QStringLiteral("busyDuration"));
    m_dynamic->addWidget(length);
    // Repetition can be set only while creating. An existing series gets a note instead, and its
    // scope is asked on saving.
    if (!m_state.isEdit()) {
        m_dynamic->addWidget(busySwitchRow(QStringLiteral("Ripeti ogni settimana"), busy_editor::repeatLine(m_state), m_state.weekly,
                                           QStringLiteral("busyWeekly"), [self](bool on) {
                                               if (self) self->setWeekly(on);
                                           }));
        if (m_state.weekly) {
            m_dynamic->addWidget(busyCaption(QStringLiteral("Per quanto tempo")));
            auto* choices = new QWidget();
            new WrapLayout(px(8), px(8), choices);
            for (const auto& [key, label] : busy_editor::repeatChoices()) {
                const QString k = key;
                auto* chip = new AppActionButton(AppLang::t(label), [self, k] {
                    // The chip is replaced by the rebuild inside this call; the key is passed by
                    // value, so the coroutine keeps its own copy.
                    if (self) self->chooseRepeat(k);
                }, key == m_state.repeat ? AppActionVariant::primary : AppActionVariant::neutral);
                chip->setObjectName(QStringLiteral("busyRepeat_") + key);
                choices->layout()->addWidget(chip);
            }
            m_dynamic->addWidget(choices);
            // Shown as soon as "date" is chosen, even before a date exists. This button is also
            // how an end date already chosen is changed.
            if (m_state.repeat == QLatin1String("date")) {
                const QString until = m_state.until ? agendaShortDate(*m_state.until) : AppLang::t(QStringLiteral("Scegli una data"));
                m_dynamic->addWidget(busyValueButton(QStringLiteral("Fino al"), until, QStringLiteral("busyUntil"), [self] {
                    if (self) self->pickDate(true);
                }));
            }
        }
    } else if (m_state.isRecurring()) {
        QLabel* note = ui::text(AppLang::t(QStringLiteral("Impegno che si ripete: al salvataggio scegli se cambiare solo questo, da qui "
                                                          "in poi o tutta la serie.")),
                                ui::TextStyle::of(12, 500, ClientColors::textSecondary()));
        note->setObjectName(QStringLiteral("busyRecurringNote"));
        note->setWordWrap(true);
        m_dynamic->addWidget(note);
    }
}

void BusyBlockEditor::setDate(const QDate& date) {
    m_state.date = date;
    rebuild();
}

void BusyBlockEditor::setStart(const QString& start) {
    // Read before the start changes. For 10:00-11:30 moved to 14:00 this is 90 and the end becomes
    // 15:30; read afterwards it would be -150, and the fallback of 60 would give 15:00.
    const int duration = m_state.duration();
    m_state.start = start;
    m_state.end = busy_editor::endAfterStart(agendaMinutes(start), duration);
    rebuild();
}

// Leaves the start alone, so the end may now lie before it. The duration line turns red and
// submit() refuses the block until one of the times changes.
void BusyBlockEditor::setEnd(const QString& end) {
    m_state.end = end;
    rebuild();
}

// The chosen repetition and end date are kept when this is switched off, so switching it on again
// brings them back; payload() ignores them meanwhile.
void BusyBlockEditor::setWeekly(bool on) {
    m_state.weekly = on;
    rebuild();
}

// Selects how long the block repeats, and opens the date picker at once if "date" is chosen with
// no end date yet. If that picker is cancelled, the choice stays "date" without a day and
// refusal() stops the save.
QCoro::Task<void> BusyBlockEditor::chooseRepeat(QString choice) {
    QPointer<BusyBlockEditor> self(this);
    m_state.repeat = choice;
    rebuild();
    if (choice == QLatin1String("date") && !m_state.until) {
        QCoro::Task<void> picking = pickDate(true);
        co_await std::move(picking);
    }
}

// Picks either the block's date or the end of its repetition, depending on the flag; a cancelled
// picker changes nothing.
QCoro::Task<void> BusyBlockEditor::pickDate(bool until) {
    QPointer<BusyBlockEditor> self(this);
    const QDate today = core::currentDate();
    AppDatePickerOptions options;
    // The picker offers days from yesterday to 730 days ahead.
    options.first = today.addDays(-1);
    options.last = today.addDays(730);
    // Without an end date yet, the proposal is 28 days after the block, exactly four weeks and so
    // the same weekday: a block on 3 March proposes 31 March.
    options.initial = until ? m_state.until.value_or(m_state.date.addDays(28)) : m_state.date;
    QCoro::Task<std::optional<QDate>> picker = showAppDatePicker(this, options);
    const std::optional<QDate> picked = co_await std::move(picker);
    // The editor may have been destroyed while the picker was open, so self is tested before any
    // member is used.
    if (!self || !picked) co_return;
    if (until) self->m_state.until = *picked;
    else self->m_state.date = *picked;
    self->rebuild();
}

QCoro::Task<void> BusyBlockEditor::pickTime(bool start) {
    QPointer<BusyBlockEditor> self(this);
    const int minutes = agendaMinutes(start ? m_state.start : m_state.end);
    // An end at midnight is 1440 minutes, and 1440 / 60 = 24 is not a valid hour for QTime. The
    // limit makes the picker open at 23:00 in that case.
    const QTime initial(std::min(minutes / 60, 23), minutes % 60);
    QCoro::Task<std::optional<QTime>> picker = showAppTimePicker(this, initial);
    const std::optional<QTime> picked = co_await std::move(picker);
    if (!self || !picked) co_return;
    const QString text = agendaHhmm(picked->hour() * 60 + picked->minute());
    // A new start goes through setStart(), which moves the end with it; a new end leaves the start
    // in place.
    if (start) self->setStart(text);
    else self->setEnd(text);
}

// Checks the state, asks for the scope where one is needed and passes the result to onDone. The
// check comes first, so nobody is asked about the scope of a block that cannot be saved.
QCoro::Task<void> BusyBlockEditor::submit() {
    QPointer<BusyBlockEditor> self(this);
    if (const std::optional<QString> refused = busy_editor::refusal(m_state)) {
        showAppToast(this, *refused, ToastOptions::errorIf(true));
        co_return;
    }
    // Stays "this" for new and single blocks, so the receiver gets a scope in every case.
    QString scope = QStringLiteral("this");
    if (m_state.isEdit() && m_state.isRecurring()) {
        QCoro::Task<std::optional<QString>> asking = askBusyScope(this, QStringLiteral("Applica la modifica a"));
        const std::optional<QString> chosen = co_await std::move(asking);
        // Closing the question without an answer cancels the save and leaves the editor open with
        // its input.
        if (!self || !chosen) co_return;
        scope = *chosen;
    }
    BusyEditorResult result;
    result.payload = busy_editor::payload(self->m_state);
    result.scope = scope;
    // Kept last, since the callback may close the sheet that holds this editor.
    if (self->onDone) self->onDone(result);
}

QCoro::Task<void> BusyBlockEditor::remove() {
    QPointer<BusyBlockEditor> self(this);
    QString scope = QStringLiteral("this");
    // For a series the question about scope also serves as the confirmation; a single block gets a
    // yes or no dialog instead.
    if (m_state.isRecurring()) {
        QCoro::Task<std::optional<QString>> asking = askBusyScope(this, QStringLiteral("Elimina"));
        const std::optional<QString> chosen = co_await std::move(asking);
        if (!self || !chosen) co_return;
        scope = *chosen;
    } else {
        ConfirmDialogOptions options;
        options.confirmLabel = AppLang::t(QStringLiteral("Elimina"));
        options.cancelLabel = AppLang::t(QStringLiteral("No"));
        options.danger = true;
        QCoro::Task<std::optional<bool>> confirm = showConfirmDialog(
            this, AppLang::t(QStringLiteral("Eliminare l'impegno?")), AppLang::t(QStringLiteral("Tornerai disponibile in questo orario.")),
            options);
        const std::optional<bool> yes = co_await std::move(confirm);
        // A dialog closed without an answer gives an empty value, which counts as no.
        if (!self || !yes.value_or(false)) co_return;
    }
    BusyEditorResult result;
    result.scope = scope;
    // The payload is left unfilled on deletion, so the receiver has to look at this flag before
    // using it.
    result.deleted = true;
    if (self->onDone) self->onDone(result);
}

// Opens the editor in a bottom sheet and waits until it closes. Returns the result of a save or
// deletion, or nothing when the sheet was closed in another way.
QCoro::Task<std::optional<BusyEditorResult>> showBusyBlockEditor(QWidget* context, std::optional<QJsonObject> existing, QDate date,
                                                                 QString start, QString end) {
    // The sheet itself returns only a bool, so the result travels beside it. It is shared because
    // the callback stored in the editor and this coroutine both need it.
    auto answer = std::make_shared<std::optional<BusyEditorResult>>();
    // Captures by value, so the builder does not depend on this function's arguments and each call
    // to it starts from the same initial values.
    std::function<QWidget*(const DialogRoute<bool>&)> builder = [existing, date, start, end, answer](const DialogRoute<bool>& route) -> QWidget* {
        auto* editor = new BusyBlockEditor(existing, date, start, end);
        editor->onDone = [route, answer](const BusyEditorResult& r) {
            *answer = r;
            // The answer is stored before the route is popped, because closing the sheet lets the
            // coroutine below resume and read it.
            route.pop(true);
        };
        editor->onClose = [route] { route.dismiss(); };
        return editor;
    };
    AppSheetOptions options;
    options.isScrollControlled = true;
    options.extent = SheetExtent{0.85, 0.5, 0.95};
    const QColor background = ClientColors::surface();
    QCoro::Task<std::optional<bool>> sheet = showAppBottomSheet<bool>(context, builder, background, options);
    const std::optional<bool> closed = co_await std::move(sheet);
    // Only onDone pops with true, so past this line the shared answer has been set. Dismissing the
    // sheet, with the close button or otherwise, ends here.
    if (!closed.value_or(false)) co_return std::nullopt;
    const std::optional<BusyEditorResult> result = *answer;
    co_return result;
}
