/*
 * Builds the sheets, dialogs and small widgets with which shifts are edited, shift requests are
 * decided and the right to plan is granted. The editor keeps its state in a draft: pickers and
 * switches write to it and rebuild the value rows, the text fields are read into it on saving or
 * deleting, and editorResult turns it into the request body that leaves through the sheet's route.
 * The requests list redraws itself from a watched provider and hands each decision to a callback,
 * whereas the permissions list calls the owner service itself and undoes a change that fails.
 * Callbacks and coroutines hold a QPointer to their widget and test it after waiting, because the
 * widget can be destroyed meanwhile.
 */
#include "screens/owner/shifts/owner_shift_sheets.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/member_colors.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "l10n/app_lang.h"
#include "providers/owner_data_providers.h"
#include "providers/owner_service_provider.h"
#include "screens/owner/shifts/owner_shifts_model.h"
#include "services/owner_service.h"
#include "utils/person_name.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_menu.h"
#include "widgets/app_sheets.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/calendar/agenda_blocks.h"
#include "widgets/calendar_paint.h"
#include "widgets/chat_sheet_parts.h"
#include "widgets/date_picker.h"
#include "widgets/layout.h"
#include "widgets/load_error_view.h"
#include "widgets/time_picker.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace owner_shifts {

namespace {

using L = QLatin1StringView;

// Gives an empty string for a missing key, null or a number, so callers need a single emptiness
// test and no type checks of their own.
QString sheetText(const QJsonObject& o, L key) {
    const QJsonValue v = o.value(key);
    return v.isString() ? v.toString() : QString();
}

QString fieldCss() {
    // HexArgb keeps the alpha channel. Plain name() would drop it, and the 5% tint behind the
    // fields would turn into a solid colour.
    const auto css = [](const QColor& c) { return c.name(QColor::HexArgb); };
    return QStringLiteral("QLineEdit,QPlainTextEdit{background-color:%1;color:%2;border:none;border-radius:%3px;padding:%4px;}")
        .arg(css(ClientColors::fg(0.05)), css(ClientColors::textPrimary()), QString::number(px(10)), QString::number(px(8)));
}

QLabel* fieldLabel(const QString& text) {
    ui::TextStyle style = ui::TextStyle::of(11, 700, ClientColors::textSecondary());
    style.letterSpacing = 0.4;
    return ui::text(text, style);
}

// The object name is a parameter because several fields share this builder and each must be
// findable on its own. The colours are put into the style sheet here, once, when the field is
// made.
QLineEdit* lineField(const QString& hint, const QString& value, const QString& name) {
    auto* field = new QLineEdit(value);
    field->setObjectName(name);
    field->setPlaceholderText(hint);
    field->setStyleSheet(fieldCss());
    QFont font = field->font();
    font.setPixelSize(px(13));
    field->setFont(font);
    return field;
}

// A round avatar with a letter in a person's colour.
class Avatar : public QWidget {
public:
    Avatar(const QString& letter, const QColor& color) : m_letter(letter), m_color(color) { setFixedSize(px(28), px(28)); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The rectangle returned here is in the coordinates the painter uses from now on, so both
        // the circle and the letter are placed with it and not with rect().
        const QRectF box = calendar_paint::beginLogical(p, *this);
        p.setPen(Qt::NoPen);
        // The disc is the letter's own colour at 20% opacity, so one colour per person is enough
        // for both.
        p.setBrush(colors::withAlpha(m_color, 0.2));
        p.drawEllipse(box);
        calendar_paint::drawLine(p, box, m_letter, calendar_paint::font(12, 800), m_color, Qt::AlignCenter);
    }

private:
    QString m_letter;
    QColor m_color;
};

// A labelled value box; without an action it is pale and does not react.
class ChipField : public QWidget {
public:
    // The value is fixed at construction and there is no setter: to show another value the owner
    // builds a new chip, as rebuildValues does. An empty onTap makes the chip passive, and an
    // empty onClear leaves out the small clear button.
    ChipField(const QString& label, const QString& value, std::function<void()> onTap, std::function<void()> onClear,
              const QString& name)
        : m_onTap(std::move(onTap)) {
        setObjectName(name);
        setAccessibleName(value);
        auto* caption = fieldLabel(label);
        m_box = new QWidget();
        // Tests m_onTap and not onTap, since the parameter has already been moved from in the
        // initialiser list and no longer tells whether an action was given.
        auto* valueLabel = ui::text(value, ui::TextStyle::of(13.5, 700, m_onTap ? ClientColors::textPrimary() : ClientColors::textTertiary()));
        valueLabel->setObjectName(name + QStringLiteral("Value"));
        auto* row = ui::hbox({valueLabel, ui::stretch()});
        // The clear button goes after the stretch, which pushes it to the right edge of the box.
        // Its name derives from the chip's: "shiftEditorUntil" gives "shiftEditorUntilClear".
        if (onClear) {
            auto* clear = new AppActionIconButton(AppIcons::close, std::move(onClear));
            clear->setObjectName(name + QStringLiteral("Clear"));
            clear->setButtonSize(22);
            clear->setIconSize(12);
            row->addWidget(clear);
        }
        m_box->setLayout(ui::padding(row, 10, 8));
        // The selector names the box by its id, so the border and radius do not spread to the
        // label and button inside it. It works together with the object name set below; change
        // both or neither.
        m_box->setStyleSheet(QStringLiteral("QWidget#chipBox{border:1px solid %1;border-radius:%2px;background:%3;}")
                                 .arg(ClientColors::border().name(QColor::HexArgb), QString::number(px(10)),
                                      (m_onTap ? QColor(0, 0, 0, 0) : ClientColors::fg(0.03)).name(QColor::HexArgb)));
        m_box->setObjectName(QStringLiteral("chipBox"));
        m_box->setAttribute(Qt::WA_StyledBackground);
        setLayout(ui::vbox({caption, ui::gap(6), m_box}));
        if (m_onTap) setCursor(Qt::PointingHandCursor);
    }
    bool reacts() const { return bool(m_onTap); }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        // Acts on release and only inside the chip, so a press can still be abandoned by dragging
        // off before letting go.
        if (m_onTap && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) m_onTap();
    }

private:
    std::function<void()> m_onTap;
    QWidget* m_box = nullptr;
};

// The editor's actions: "Chiudi" and "Salva" on the right and, for an
// existing shift, "Annulla turno" on the left, which takes a row of its
// own above the other two when the bar is narrower than 340 (scaled).
class ShiftEditorActions : public QWidget {
public:
    // The cancel button may be null, which is the case for a new shift; the other two are
    // required. The buttons start in the one-row arrangement, matching m_stacked = false, so
    // place() has nothing to do until the bar is found to be narrow.
    ShiftEditorActions(QWidget* cancel, QWidget* close, QWidget* save) : m_cancel(cancel) {
        setObjectName(QStringLiteral("shiftEditorActions"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(px(8));
        m_top = new QHBoxLayout();
        m_top->setContentsMargins(0, 0, 0, 0);
        m_top->setSpacing(px(8));
        m_bottom = new QHBoxLayout();
        m_bottom->setContentsMargins(0, 0, 0, 0);
        m_bottom->setSpacing(px(8));
        column->addLayout(m_top);
        column->addLayout(m_bottom);
        m_bottom->addStretch(1);
        m_bottom->addWidget(close);
        m_bottom->addWidget(save);
        // Index 0 is in front of the stretch, which puts this button on the left while the stretch
        // holds the other two on the right.
        if (m_cancel) m_bottom->insertWidget(0, m_cancel);
    }
    bool cancelOnOwnRow() const { return m_stacked; }
    static int stackBelow() { return px(340); }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QWidget::resizeEvent(e);
        place(e->size().width());
    }

private:
    // Moves the cancel button between the two rows. With a scale of 1, a width of 339 stacks it
    // and 340 keeps a single row. Without a cancel button the bar never stacks.
    void place(int width) {
        const bool stacked = m_cancel && width < stackBelow();
        // Resizes come often and most leave the arrangement as it is. Returning here avoids taking
        // the button out and putting it back, and with it a second stretch in the top row.
        if (stacked == m_stacked) return;
        m_stacked = stacked;
        if (stacked) {
            m_bottom->removeWidget(m_cancel);
            m_top->addWidget(m_cancel);
            m_top->addStretch(1);
        } else {
            // The top row holds the button and the stretch added when stacking. The stretch must
            // go too, or the next stacking would add another. The button is named as an argument
            // because it is used again two lines down and has to survive the clearing.
            ui::clear(m_top, m_cancel);
            m_top->removeWidget(m_cancel);
            m_bottom->insertWidget(0, m_cancel);
        }
    }

    QWidget* m_cancel;
    QHBoxLayout* m_top = nullptr;
    QHBoxLayout* m_bottom = nullptr;
    bool m_stacked = false;
};

// Day and month are not padded with zeros: the fifth of March 2030 becomes 5/3/2030. This is for
// display; the request body uses wireDay instead.
QString shortDate(const QDate& d) { return QStringLiteral("%1/%2/%3").arg(d.day()).arg(d.month()).arg(d.year()); }

QString permissionNotice(bool given, const QString& name) {
    return AppLang::tArgs(given ? QStringLiteral("{n} ora può pianificare i turni") : QStringLiteral("{n} non pianifica più i turni"),
                          {{QStringLiteral("n"), name}});
}

}  // namespace

// --- the editor --------------------------------------------------------------------

EditorResult editorResult(const EditorDraft& draft, bool existing, const QString& scope, bool deleted) {
    EditorResult result;
    result.scope = scope;
    result.deleted = deleted;
    result.draft = draft;
    // A deletion carries no body: the flag and the scope describe it completely.
    if (deleted) return result;
    // Texts trimmed, an empty one sent as "" (not left out).
    result.body = QJsonObject{{QStringLiteral("user_id"), draft.memberId},
                              {QStringLiteral("date"), wireDay(draft.date)},
                              {QStringLiteral("start_time"), draft.start},
                              {QStringLiteral("end_time"), draft.end},
                              {QStringLiteral("label"), draft.label.trimmed()},
                              {QStringLiteral("assignee_name"), draft.assignee.trimmed()},
                              {QStringLiteral("note"), draft.note.trimmed()}};
    // The repeat keys exist for new shifts only. repeat_weekly is sent even when false, while
    // repeat_until needs both the switch and a date: a draft with repeat off that still remembers
    // an end date sends no repeat_until.
    if (!existing) {
        result.body.insert(QStringLiteral("repeat_weekly"), draft.repeat);
        if (draft.repeat && draft.until) result.body.insert(QStringLiteral("repeat_until"), wireDay(*draft.until));
    } else if (scope != QLatin1String("this")) {
        // With "future" or "all" the change covers several shifts, each on its own day, so a
        // single date has no place in the body. With "this" the date stays in.
        result.body.remove(QStringLiteral("date"));
    }
    return result;
}

// Builds the fixed parts once: member, person, label, note and buttons. The date, times and repeat
// rows go into m_values, an initially empty layout that rebuildValues fills at the end and again
// after each change. Typed text therefore survives those rebuilds. A non-empty error is shown
// above the buttons.
ShiftEditorSheet::ShiftEditorSheet(QList<QJsonObject> team, std::optional<QJsonObject> existing, EditorDraft draft, QString error,
                                   std::function<void(const EditorResult&)> onDone, std::function<void()> onClose,
                                   QWidget* parent)
    : QWidget(parent), m_team(std::move(team)), m_existing(std::move(existing)), m_draft(std::move(draft)),
      m_onDone(std::move(onDone)), m_onClose(std::move(onClose)) {
    setObjectName(QStringLiteral("shiftEditor"));
    auto* column = new QVBoxLayout(this);
    ui::padding(column, 0, 0, 0, 4);
    column->setSpacing(0);

    column->addWidget(fieldLabel(AppLang::t(QStringLiteral("Membro del team"))));
    column->addSpacing(px(6));
    QList<AppDropdownItem> items;
    // Records whether the draft's member is in the team at all, which decides below what the
    // dropdown starts with and whether the draft is adjusted.
    bool known = false;
    for (const QJsonObject& m : m_team) {
        const QString id = json::textOf(m.value(L("id")));
        known = known || id == m_draft.memberId;
        items.append({id, memberName(m) + QStringLiteral("  ·  ") + roleLabel(m)});
    }
    // What the dropdown starts with: the draft's member if found, otherwise the first of the team.
    // With an empty team there is no first entry to take, so the id is kept as it is.
    const QString shown = known || m_team.isEmpty() ? m_draft.memberId : json::textOf(m_team.first().value(L("id")));
    // A member who left the team stays the saved one until another is chosen.
    if (!known && !m_existing && !m_team.isEmpty()) m_draft.memberId = shown;
    // The callbacks below capture this guarded pointer by value. It becomes null when the sheet is
    // destroyed, so a late call does nothing instead of touching a dead object.
    QPointer<ShiftEditorSheet> self(this);
    auto* member = new AppDropdown(shown, items, [self](const QVariant& v) {
        if (self) self->m_draft.memberId = v.toString();
    });
    m_member = member;
    member->setObjectName(QStringLiteral("shiftEditorMember"));
    column->addWidget(member);
    column->addSpacing(px(12));

    m_assignee = lineField(AppLang::t(QStringLiteral("Nome della persona (facoltativo, se più persone usano questo account)")),
                           m_draft.assignee, QStringLiteral("shiftEditorAssignee"));
    m_assignee->setMaxLength(60);
    // Listens to textEdited, which reports the user's typing but not setText, so the correction
    // below does not call this handler again. Typing "anna rossi" gives "Anna Rossi"; letters
    // inside a word are left alone, so "McRae" stays as typed.
    connect(m_assignee, &QLineEdit::textEdited, this, [this](const QString& text) {
        // Every word capitalised as it is typed.
        QString out = text;
        for (qsizetype i = 0; i < out.size(); ++i)
            if (i == 0 || out.at(i - 1).isSpace()) out[i] = out.at(i).toUpper();
        if (out != text) {
            // setText puts the cursor at the end, which would disturb someone correcting the
            // middle of a name. One character is replaced by one character, so the old position is
            // still valid.
            const int cursor = m_assignee->cursorPosition();
            m_assignee->setText(out);
            m_assignee->setCursorPosition(cursor);
        }
    });
    column->addWidget(m_assignee);
    column->addSpacing(px(12));

    m_values = new QVBoxLayout();
    m_values->setContentsMargins(0, 0, 0, 0);
    m_values->setSpacing(0);
    column->addLayout(m_values);
    column->addSpacing(px(12));

    column->addWidget(fieldLabel(AppLang::t(QStringLiteral("Etichetta (facoltativa)"))));
    column->addSpacing(px(6));
    m_label = lineField(AppLang::t(QStringLiteral("Reception, sala, pulizie…")), m_draft.label, QStringLiteral("shiftEditorLabel"));
    column->addWidget(m_label);
    column->addSpacing(px(12));
    column->addWidget(fieldLabel(AppLang::t(QStringLiteral("Nota"))));
    column->addSpacing(px(6));
    m_note = new QPlainTextEdit(m_draft.note);
    m_note->setObjectName(QStringLiteral("shiftEditorNote"));
    m_note->setPlaceholderText(AppLang::t(QStringLiteral("Visibile solo a chi gestisce i turni")));
    m_note->setStyleSheet(fieldCss());
    QFont font = m_note->font();
    font.setPixelSize(px(13));
    m_note->setFont(font);
    // Tab moves on to the next control instead of entering a tab character, as it does in the
    // single-line fields.
    m_note->setTabChangesFocus(true);
    // Two lines of text plus a scaled 20 for padding and frame. The height is fixed, so longer
    // notes scroll and the sheet does not grow while typing.
    m_note->setFixedHeight(QFontMetrics(font).lineSpacing() * 2 + px(20));
    column->addWidget(m_note);
    column->addSpacing(px(14));

    if (!error.isEmpty()) {
        auto* refusal = ui::text(error, ui::TextStyle::of(12.5, 700, ClientColors::danger()));
        refusal->setObjectName(QStringLiteral("shiftEditorError"));
        refusal->setWordWrap(true);
        column->addWidget(refusal);
        column->addSpacing(px(10));
    }

    auto* close = new AppActionButton(AppLang::t(QStringLiteral("Chiudi")), [self] {
        if (self && self->m_onClose) self->m_onClose();
    });
    close->setObjectName(QStringLiteral("shiftEditorClose"));
    auto* save = new AppActionButton(AppLang::t(QStringLiteral("Salva")), [self] {
        if (self) self->_submit();
    }, AppActionVariant::primary);
    save->setObjectName(QStringLiteral("shiftEditorSave"));
    // Stays null for a new shift, which has nothing to cancel yet; ShiftEditorActions accepts
    // that.
    AppActionButton* cancel = nullptr;
    if (m_existing) {
        cancel = new AppActionButton(AppLang::t(QStringLiteral("Annulla turno")), [self] {
            if (self) self->_delete();
        }, AppActionVariant::danger);
        cancel->setObjectName(QStringLiteral("shiftEditorCancelShift"));
    }
    auto* actions = new ShiftEditorActions(cancel, close, save);
    m_actions = actions;
    column->addWidget(actions);
    // 420 wide where there is room; a narrow window's sheet may take less.
    setMinimumWidth(px(300));
    // Must come after the columns and the draft are complete: it fills m_values and then measures
    // the whole layout to set the minimum height.
    rebuildValues();
}

// Asks for at least 420 (scaled) while the minimum width stays at 300, so the sheet prefers the
// wider size but can be squeezed down to the smaller one.
QSize ShiftEditorSheet::sizeHint() const {
    const QSize natural = QWidget::sizeHint();
    return {std::max(natural.width(), px(420)), natural.height()};
}

// The cast is valid because the constructor is where m_actions is set, and it stores a
// ShiftEditorActions there. The null test covers calls before that point.
bool ShiftEditorSheet::cancelOnOwnRow() const { return m_actions && static_cast<ShiftEditorActions*>(m_actions)->cancelOnOwnRow(); }

// False for a new shift and when the key is missing. This one answer decides whether the date can
// be changed and whether saving and deleting ask for a scope.
bool ShiftEditorSheet::isRecurring() const { return m_existing && m_existing->value(L("is_recurring")).toBool(); }

// Updates the draft and the dropdown directly. No rebuild is needed, since the dropdown lies
// outside the rows that rebuildValues replaces.
void ShiftEditorSheet::setMember(const QString& id) {
    m_draft.memberId = id;
    if (m_member) m_member->setValue(id);
}

void ShiftEditorSheet::setDate(const QDate& date) {
    m_draft.date = date;
    rebuildValues();
}

void ShiftEditorSheet::setTimes(const QString& start, const QString& end) {
    m_draft.start = start;
    m_draft.end = end;
    rebuildValues();
}

// An absent end date means "leave it as it is", not "remove it". Switching repeat off and on again
// therefore brings back the date chosen before; removing it is the job of the clear button on the
// end date chip.
void ShiftEditorSheet::setRepeat(bool on, std::optional<QDate> until) {
    m_draft.repeat = on;
    if (until) m_draft.until = until;
    rebuildValues();
}

QString ShiftEditorSheet::durationLine() const { return editorDurationLine(m_draft.start, m_draft.end); }

// Throws away the value rows and builds them anew from the draft, since the chips cannot change
// their text. Any code that changes a date, a time or the repeat settings in the draft must call
// this afterwards, or the sheet keeps showing the old values and duration.
void ShiftEditorSheet::rebuildValues() {
    ui::clear(m_values);
    QPointer<ShiftEditorSheet> self(this);
    // Left empty for a recurring shift, which makes the date chip pale and passive. The date of a
    // single or new shift can be picked.
    std::function<void()> pickDate;
    if (!isRecurring())
        pickDate = [self] {
            if (self) self->_pickDate(false);
        };
    auto* date = new ChipField(AppLang::t(QStringLiteral("Data")), editorDateText(m_draft.date), pickDate, {},
                               QStringLiteral("shiftEditorDate"));
    auto* start = new ChipField(AppLang::t(QStringLiteral("Inizio")), m_draft.start, [self] {
        if (self) self->_pickTime(true);
    }, {}, QStringLiteral("shiftEditorStart"));
    auto* end = new ChipField(AppLang::t(QStringLiteral("Fine")), m_draft.end, [self] {
        if (self) self->_pickTime(false);
    }, {}, QStringLiteral("shiftEditorEnd"));
    auto* row = ui::hbox({date, start, end});
    row->setSpacing(px(8));
    row->setStretch(0, 1);
    row->setStretch(1, 1);
    row->setStretch(2, 1);
    m_values->addLayout(row);
    m_values->addSpacing(px(8));
    // A shift whose end falls on the following day has its duration line in a warning tone, so
    // that a mistyped end time is noticed before saving.
    const bool nextDay = editorEndsNextDay(m_draft.start, m_draft.end);
    auto* duration = ui::text(durationLine(), ui::TextStyle::of(12, 600, nextDay ? QColor::fromRgba(0xFFFBBF24) : ClientColors::textSecondary()));
    duration->setObjectName(QStringLiteral("shiftEditorDuration"));
    m_values->addWidget(duration);
    m_values->addSpacing(px(12));
    // An existing shift gets no repeat controls, in step with editorResult, which sends no repeat
    // keys for it. The height has to be fitted before this early return as well.
    if (m_existing) {
        if (isRecurring()) {
            auto* line = ui::text(AppLang::t(QStringLiteral("Turno ricorrente: al salvataggio scegli se applicare la modifica solo a "
                                                            "questo, da qui in poi o a tutta la serie.")),
                                  ui::TextStyle::of(12, 500, ClientColors::textSecondary()));
            line->setObjectName(QStringLiteral("shiftEditorRecurring"));
            line->setWordWrap(true);
            m_values->addWidget(line);
        }
        fitHeight();
        return;
    }
    auto* repeat = new AppSwitch(m_draft.repeat);
    repeat->setObjectName(QStringLiteral("shiftEditorRepeat"));
    repeat->setOnToggled([self](bool on) {
        // Passes no end date, so one chosen earlier is kept.
        if (self) self->setRepeat(on);
    });
    auto* texts = ui::vbox({ui::text(AppLang::t(QStringLiteral("Ripeti ogni settimana")), ui::TextStyle::of(13.5, 700, ClientColors::textPrimary())),
                            ui::text(AppLang::tArgs(QStringLiteral("Ogni {d} alla stessa ora"), {{QStringLiteral("d"), shortWeekday(m_draft.date)}}),
                                     ui::TextStyle::of(12, 500, ClientColors::textSecondary()))});
    m_values->addLayout(ui::hbox({texts, ui::stretch(), repeat}));
    if (m_draft.repeat) {
        m_values->addSpacing(px(8));
        // Stays empty while no end date is set, so the chip offers its clear button just when
        // there is something to clear.
        std::function<void()> clear;
        if (m_draft.until)
            clear = [self] {
                if (!self) return;
                self->m_draft.until.reset();
                self->rebuildValues();
            };
        auto* until = new ChipField(AppLang::t(QStringLiteral("Fino al (facoltativo)")),
                                    m_draft.until ? shortDate(*m_draft.until) : AppLang::t(QStringLiteral("Senza scadenza")),
                                    [self] {
                                        if (self) self->_pickDate(true);
                                    },
                                    clear, QStringLiteral("shiftEditorUntil"));
        m_values->addWidget(until);
    }
    fitHeight();
}

// Called at the end of each rebuild. The layout is activated first so that the measurement counts
// the rows just added and not the previous set.
void ShiftEditorSheet::fitHeight() {
    // The sheet is never shorter than the editor: the actions stay in view.
    layout()->activate();
    setMinimumHeight(layout()->totalMinimumSize().height());
}

// The text fields do not write to the draft as they are typed in, so this must run before the
// draft is used for a result. Trimming is left to editorResult.
void ShiftEditorSheet::readFields() {
    m_draft.assignee = m_assignee->text();
    m_draft.label = m_label->text();
    m_draft.note = m_note->toPlainText();
}

// Serves both date chips: the shift's own day, or with until set, the last day of the repetition.
// Closing the picker without a choice leaves the draft untouched.
QCoro::Task<void> ShiftEditorSheet::_pickDate(bool until) {
    QPointer<ShiftEditorSheet> self(this);
    const QDateTime now = core::Clock::instance().now();
    AppDatePickerOptions options;
    // The range runs from 24 hours before now to 365 days after it, so a shift that took place
    // yesterday can still be entered.
    options.first = now.addSecs(-24 * 3600).date();
    options.last = now.addDays(365).date();
    // Without an end date yet, the picker opens four weeks after the shift: a shift on 1 March
    // proposes 29 March. It is merely the starting position; nothing is stored unless a day is
    // chosen.
    options.initial = until ? m_draft.until.value_or(m_draft.date.addDays(28)) : m_draft.date;
    const std::optional<QDate> chosen = co_await showAppDatePicker(this, options);
    if (!self || !chosen) co_return;
    if (until) m_draft.until = *chosen;
    else m_draft.date = *chosen;
    rebuildValues();
}

QCoro::Task<void> ShiftEditorSheet::_pickTime(bool start) {
    QPointer<ShiftEditorSheet> self(this);
    // A time that cannot be read falls back to 9:00 for the start (540 minutes) or 13:00 for the
    // end (780), so the picker has a sensible position to open at.
    const int minutes = toMinutes(start ? m_draft.start : m_draft.end).value_or(start ? 9 * 60 : 13 * 60);
    // The remainder by 24 keeps the hour valid: 1440 minutes would give hour 24, which QTime
    // rejects, and becomes 0:00 instead. 545 minutes give 9:05.
    const QTime initial(minutes / 60 % 24, minutes % 60);
    const QString help;
    const std::optional<QTime> chosen = co_await showAppTimePicker(this, initial, help);
    if (!self || !chosen) co_return;
    const QString text = hhmm(chosen->hour() * 60 + chosen->minute());
    if (start) m_draft.start = text;
    else m_draft.end = text;
    rebuildValues();
}

// Validates, asks for the scope if the shift recurs, then reports the result. The sheet does no
// saving of its own; that is left to whoever receives the result.
QCoro::Task<void> ShiftEditorSheet::_submit() {
    QPointer<ShiftEditorSheet> self(this);
    readFields();
    // Checked before the scope question, so nobody answers it for a shift that is then refused.
    // The sheet stays open with its contents; exactly 15 minutes is accepted.
    if (editorDuration(m_draft.start, m_draft.end) < 15) {
        const QString text = AppLang::t(QStringLiteral("Il turno deve durare almeno 15 minuti"));
        showAppToast(this, text, ToastOptions::errorIf(true));
        co_return;
    }
    // New and single shifts keep this value without being asked. In editorResult it is also the
    // scope that leaves the date in the body.
    QString scope = QStringLiteral("this");
    if (isRecurring()) {
        const QString title = AppLang::t(QStringLiteral("Applica la modifica a"));
        const std::optional<QString> chosen = co_await askScope(this, title);
        // Dismissing the question means "do not save yet": the editor stays open and m_onDone is
        // not called.
        if (!self || !chosen) co_return;
        scope = *chosen;
    }
    const EditorResult result = editorResult(m_draft, m_existing.has_value(), scope, false);
    // Comes last because the handler may close the route and with it this sheet, so no member
    // should be touched after it.
    if (m_onDone) m_onDone(result);
}

// Shares the shape of _submit but skips the duration check, since the times do not matter for a
// shift that is going away.
QCoro::Task<void> ShiftEditorSheet::_delete() {
    QPointer<ShiftEditorSheet> self(this);
    readFields();
    QString scope = QStringLiteral("this");
    // For a series, choosing a scope already serves as the confirmation, so there is a single
    // dialog either way: the scope question here, or the plain yes or no question below.
    if (isRecurring()) {
        const QString title = AppLang::t(QStringLiteral("Annulla"));
        const std::optional<QString> chosen = co_await askScope(this, title);
        if (!self || !chosen) co_return;
        scope = *chosen;
    } else {
        ConfirmDialogOptions options;
        options.confirmLabel = AppLang::t(QStringLiteral("Annulla turno"));
        options.cancelLabel = AppLang::t(QStringLiteral("No"));
        options.danger = true;
        const QString title = AppLang::t(QStringLiteral("Annulla turno"));
        const QString message = AppLang::t(QStringLiteral("Annullare il turno?"));
        const std::optional<bool> yes = co_await showConfirmDialog(this, title, message, options);
        // Both a dismissed dialog and an explicit "No" stop here; nothing short of a clear yes
        // deletes.
        if (!self || !yes || !*yes) co_return;
    }
    const EditorResult result = editorResult(m_draft, true, scope, true);
    if (m_onDone) m_onDone(result);
}

QCoro::Task<std::optional<EditorResult>> showShiftEditor(QWidget* context, const QList<QJsonObject>& team,
                                                         const std::optional<QJsonObject>& existing, const EditorDraft& draft,
                                                         const QString& error) {
    const QString title = AppLang::t(existing ? QStringLiteral("Modifica turno") : QStringLiteral("Nuovo turno"));
    // Captures by value, so the builder has its own team, draft and error and does not depend on
    // the caller's references staying alive. Saving and deleting both pop a result, while "Chiudi"
    // dismisses the route without one.
    std::function<QWidget*(const DialogRoute<EditorResult>&)> build = [=](const DialogRoute<EditorResult>& route) -> QWidget* {
        auto* sheet = new ShiftEditorSheet(
            team, existing, draft, error, [route](const EditorResult& r) { route.pop(r); }, [route] { route.dismiss(); });
        return new AgendaSheetFrame(title, sheet);
    };
    AppSheetOptions options;
    options.isScrollControlled = true;
    options.centerOnDesktop = true;
    return showAppBottomSheet<EditorResult>(context, build, ClientColors::surface(), options);
}

// Yields one of three fixed words, or nothing when dismissed. The words also matter to
// editorResult, which compares against "this", so they must not be translated or renamed here
// alone; just the button texts go through AppLang.
QCoro::Task<std::optional<QString>> askScope(QWidget* context, const QString& title) {
    AppDialogOptions<QString> options;
    options.maxWidth = 560;
    options.actionsBuilder = [](const DialogRoute<QString>& route) {
        QList<QWidget*> out;
        const QList<std::pair<QString, QString>> choices{{QStringLiteral("this"), QStringLiteral("Solo questo turno")},
                                                         {QStringLiteral("future"), QStringLiteral("Da qui in poi")},
                                                         {QStringLiteral("all"), QStringLiteral("Tutti i turni della serie")}};
        for (const auto& [value, text] : choices) {
            auto* b = new AppActionButton(AppLang::t(text), [route, value] { route.pop(value); });
            b->setObjectName(QStringLiteral("shiftScope_") + value);
            out.append(b);
        }
        return out;
    };
    return showAppDialog<QString>(context, title, nullptr, options);
}

// --- requests ----------------------------------------------------------------------

RequestsList::RequestsList(core::ProviderContainer& container, Decide decide, std::function<bool()> busy, QWidget* parent)
    : QWidget(parent), m_container(container), m_decide(std::move(decide)), m_busy(std::move(busy)) {
    setObjectName(QStringLiteral("shiftRequestsList"));
    m_column = new QVBoxLayout(this);
    ui::padding(m_column, 0, 0, 0, 4);
    m_column->setSpacing(px(10));
    setMinimumWidth(px(480));
    // The callback ignores the value it is handed, and rebuild reads the provider itself. That way
    // a change and the first drawing, started by the direct call below, take the same path.
    m_subscription = m_container.watch(ownerShiftRequestsProvider, this, [this](const core::AsyncValue<QJsonObject>&) { rebuild(); });
    rebuild();
}

// At least 360 (scaled) high, more when the tiles need it. Every branch of rebuild ends here, so
// loading, error and empty states have the same lower bound and the sheet does not jump when the
// data arrives.
void RequestsList::fitHeight() {
    // Room for two requests from the start: the list arrives after the sheet opened.
    layout()->activate();
    setMinimumHeight(std::max(px(360), layout()->totalMinimumSize().height()));
    updateGeometry();
}

// Re-reads the busy state and applies it to the buttons already on screen, without rebuilding the
// tiles. To be called when that state changes, since the list is not notified of it.
void RequestsList::refresh() {
    const bool busy = m_busy && m_busy();
    for (AppActionButton* b : m_buttons) b->setEnabledOverride(!busy);
}

void RequestsList::rebuild() {
    ui::clear(m_column);
    // The clearing above takes away the tiles these pointers belong to. Forgetting them at once
    // keeps refresh from reaching buttons that are gone, also in the branches below that return
    // without making new ones.
    m_buttons.clear();
    const core::AsyncValue<QJsonObject> value = m_container.read(ownerShiftRequestsProvider);
    // An error is shown once loading is over. During a retry the provider may still carry the old
    // error, and then the code goes on to the earlier value if there is one, or to the loading
    // line.
    if (value.hasError() && !value.isLoading()) {
        LoadErrorView::Options look;
        look.messageName = QStringLiteral("shiftRequestsError");
        look.retryName = QStringLiteral("shiftRequestsRetry");
        auto* failed = new LoadErrorView(errorText(value.error()), look);
        connect(failed, &LoadErrorView::retryRequested, this, [this] { m_container.invalidate(ownerShiftRequestsProvider); });
        m_column->addWidget(failed);
        fitHeight();
        return;
    }
    if (!value.hasValue()) {
        auto* loading = ui::text(AppLang::t(QStringLiteral("Caricamento…")), ui::TextStyle::of(13, 500, AppColors::primary()));
        loading->setAlignment(Qt::AlignCenter);
        m_column->addWidget(loading);
        fitHeight();
        return;
    }
    // A missing key or a value that is not an array gives an empty array, which ends in the "no
    // requests" text rather than in an error.
    const QJsonArray requests = value.value().value(L("requests")).toArray();
    if (requests.isEmpty()) {
        auto* none = ui::text(AppLang::t(QStringLiteral("Nessuna richiesta in attesa")), ui::TextStyle::of(13, 500, ClientColors::textSecondary()));
        none->setObjectName(QStringLiteral("shiftRequestsEmpty"));
        none->setAlignment(Qt::AlignCenter);
        m_column->addWidget(none);
        fitHeight();
        return;
    }
    for (const QJsonValue& v : requests) {
        const QJsonObject r = v.toObject();
        auto* tile = new QWidget();
        tile->setObjectName(QStringLiteral("shiftRequestTile"));
        tile->setAttribute(Qt::WA_StyledBackground);
        tile->setStyleSheet(QStringLiteral("QWidget#shiftRequestTile{border:1px solid %1;border-radius:%2px;}")
                                .arg(ClientColors::border().name(QColor::HexArgb), QString::number(px(14))));
        // "swap" has a colour of its own; any other kind, including a missing one, gets the second
        // colour. The badge uses it for text, at 14% for its background and at 50% for its border.
        const QColor kind = sheetText(r, L("kind")) == QLatin1String("swap") ? QColor::fromRgba(0xFF38BDF8) : QColor::fromRgba(0xFFFB7185);
        const QString requester = requesterName(r);
        auto* name = ui::text(requester, ui::TextStyle::of(14, 800, ClientColors::textPrimary()));
        name->setObjectName(QStringLiteral("shiftRequestName"));
        auto* line = ui::text(requestShiftLine(r), ui::TextStyle::of(12, 500, ClientColors::textSecondary()));
        line->setObjectName(QStringLiteral("shiftRequestLine"));
        auto* badge = ui::text(requestBadge(r), ui::TextStyle::of(11, 800, kind));
        badge->setObjectName(QStringLiteral("shiftRequestBadge"));
        badge->setStyleSheet(QStringLiteral("QLabel{background:%1;border:1px solid %2;border-radius:%3px;padding:%4px %5px;}")
                                 .arg(colors::withAlpha(kind, 0.14).name(QColor::HexArgb), colors::withAlpha(kind, 0.5).name(QColor::HexArgb),
                                      QString::number(px(9)), QString::number(px(3)), QString::number(px(8))));
        auto* header = ui::hbox({new Avatar(person_name::initialOf(requester), memberColor(json::textOf(r.value(L("requester_id"))))), ui::gap(10),
                                 ui::vbox({name, ui::gap(2), line}), ui::stretch(), badge});
        auto* body = ui::vbox({header});
        // Trimmed before the test, so a message made of spaces alone does not produce an empty
        // pair of quotation marks.
        const QString message = sheetText(r, L("message")).trimmed();
        if (!message.isEmpty()) {
            ui::TextStyle italic = ui::TextStyle::of(12.5, 500, ClientColors::textSecondary());
            auto* quote = ui::text(QStringLiteral("“") + message + QStringLiteral("”"), italic);
            QFont f = quote->font();
            f.setItalic(true);
            quote->setFont(f);
            quote->setWordWrap(true);
            quote->setObjectName(QStringLiteral("shiftRequestMessage"));
            ui::add(body, {ui::gap(8), quote});
        }
        QPointer<RequestsList> self(this);
        auto* reject = new AppActionButton(AppLang::t(QStringLiteral("Rifiuta")), [self, r] {
            // Asks for the busy state again at the moment of the click, as the button may still
            // look enabled if refresh has not been called since a decision began. The request is
            // captured by value and stays valid after the loop.
            if (self && self->m_decide && !(self->m_busy && self->m_busy())) self->m_decide(r, false);
        });
        reject->setObjectName(QStringLiteral("shiftRequestReject"));
        reject->setTone(ClientColors::danger(), AppToneStyle::outlined);
        auto* approve = new AppActionButton(AppLang::t(QStringLiteral("Approva")), [self, r] {
            if (self && self->m_decide && !(self->m_busy && self->m_busy())) self->m_decide(r, true);
        }, AppActionVariant::primary);
        approve->setObjectName(QStringLiteral("shiftRequestApprove"));
        m_buttons << reject << approve;
        auto* buttons = ui::hbox({reject, approve});
        buttons->setSpacing(px(8));
        buttons->setStretch(0, 1);
        buttons->setStretch(1, 1);
        ui::add(body, {ui::gap(10), buttons});
        tile->setLayout(ui::padding(body, 14));
        m_column->addWidget(tile);
    }
    m_column->addStretch(1);
    fitHeight();
    // New buttons know nothing of a decision in progress. If the data changes during one, this
    // disables them from the start.
    refresh();
}

// Nothing comes back when the dialog is dismissed, a trimmed text when the rejection is confirmed.
// The reason is optional, so a caller must tell an empty text (reject without a reason) from no
// value (do not reject).
QCoro::Task<std::optional<QString>> askRejectNote(QWidget* context) {
    auto* field = new QPlainTextEdit();
    field->setObjectName(QStringLiteral("shiftRejectNote"));
    field->setPlaceholderText(AppLang::t(QStringLiteral("Motivo (facoltativo)")));
    field->setStyleSheet(fieldCss());
    QFont font = field->font();
    font.setPixelSize(px(13));
    field->setFont(font);
    field->setFixedHeight(QFontMetrics(font).lineSpacing() * 2 + px(20));
    auto* counter = ui::text(QStringLiteral("0/300"), ui::TextStyle::of(11, 500, ClientColors::textTertiary()));
    // Limits the note to 300 UTF-16 units, as QPlainTextEdit has no maximum length of its own.
    // Pasting 320 cuts the text to 300, and the counter reads 300/300.
    QObject::connect(field, &QPlainTextEdit::textChanged, field, [field, counter] {
        QString text = field->toPlainText();
        if (text.size() > 300) {
            text.truncate(300);
            // This fires textChanged again from inside the handler. The nested call finds 300
            // units, skips this branch and returns, so it cannot go on for ever. The cursor is
            // then put at the end, because setPlainText moves it to the start.
            field->setPlainText(text);
            QTextCursor c = field->textCursor();
            c.movePosition(QTextCursor::End);
            field->setTextCursor(c);
        }
        counter->setText(QStringLiteral("%1/300").arg(text.size()));
    });
    auto* content = new QWidget();
    auto* column = ui::vbox({field, ui::gap(4)});
    column->addWidget(counter, 0, Qt::AlignRight);
    content->setLayout(column);
    QPointer<QPlainTextEdit> guard(field);
    AppDialogOptions<QString> options;
    options.actionsBuilder = [guard](const DialogRoute<QString>& route) {
        auto* cancel = new AppActionButton(AppLang::t(QStringLiteral("Annulla")), [route] { route.dismiss(); });
        cancel->setObjectName(QStringLiteral("shiftRejectCancel"));
        auto* reject = new AppActionButton(AppLang::t(QStringLiteral("Rifiuta")), [route, guard] {
            // The note is read at the click, not when the buttons are built. The guard covers the
            // case that the field has already been destroyed.
            route.pop(guard ? guard->toPlainText().trimmed() : QString());
        }, AppActionVariant::danger);
        reject->setObjectName(QStringLiteral("shiftRejectConfirm"));
        return QList<QWidget*>{cancel, reject};
    };
    return showAppDialog<QString>(context, AppLang::t(QStringLiteral("Rifiutare la richiesta?")), content, options);
}

// --- the right to plan -------------------------------------------------------------

PermissionsList::PermissionsList(core::ProviderContainer& container, QList<QJsonObject> members, QWidget* parent)
    : QWidget(parent), m_container(container), m_members(std::move(members)) {
    setObjectName(QStringLiteral("shiftPermissionsList"));
    setMinimumWidth(px(440));
    auto* column = new QVBoxLayout(this);
    ui::padding(column, 0, 0, 0, 4);
    column->setSpacing(px(10));
    auto* intro = ui::text(AppLang::t(QStringLiteral("Il titolare pianifica sempre. Chi attivi qui può creare, spostare e cancellare i "
                                                     "turni di tutto il team e approvare le richieste; gli altri vedono l'agenda e basta.")),
                           ui::TextStyle::of(12.5, 500, ClientColors::textSecondary()));
    intro->setWordWrap(true);
    column->addWidget(intro);
    if (m_members.isEmpty()) {
        auto* none = ui::text(AppLang::t(QStringLiteral("Nessun membro nel team")), ui::TextStyle::of(13, 600, ClientColors::textSecondary()));
        none->setObjectName(QStringLiteral("shiftPermissionsEmpty"));
        none->setAlignment(Qt::AlignCenter);
        column->addWidget(none);
        return;
    }
    for (const QJsonObject& m : m_members) {
        const QString id = json::textOf(m.value(L("id")));
        // Only the JSON value true counts as permission. A missing key, null or a text such as
        // "true" leaves the switch off.
        m_allowed.insert(id, m.value(L("can_manage_shifts")) == QJsonValue(true));
        const QString shown = memberName(m);
        auto* title = ui::text(shown, ui::TextStyle::of(14, 700, ClientColors::textPrimary()));
        title->setObjectName(QStringLiteral("shiftPermissionName"));
        auto* subtitle = ui::text(roleLabel(m), ui::TextStyle::of(12, 500, ClientColors::textSecondary()));
        auto* sw = new AppSwitch(m_allowed.value(id));
        sw->setObjectName(QStringLiteral("shiftPermission_") + id);
        QPointer<PermissionsList> self(this);
        sw->setOnToggled([self, m](bool on) {
            if (self) self->_toggle(m, on);
        });
        m_switches.insert(id, sw);
        column->addLayout(ui::hbox({new Avatar(person_name::initialOf(shown), memberColor(id)), ui::gap(10),
                                    ui::vbox({title, subtitle}), ui::stretch(), sw}));
    }
}

// Brings every switch in line with m_allowed. Code that changes m_allowed calls this instead of
// setting a switch directly, so the two cannot drift apart.
void PermissionsList::refreshSwitches() {
    for (auto it = m_switches.begin(); it != m_switches.end(); ++it) it.value()->setOn(m_allowed.value(it.key(), false));
}

// Shows the new state at once and saves afterwards. The member is taken by value because the
// coroutine outlives the call that started it, and a reference could be dangling after the wait.
QCoro::Task<void> PermissionsList::_toggle(QJsonObject member, bool value) {
    QPointer<PermissionsList> self(this);
    const QString id = json::textOf(member.value(L("id")));
    // One save at a time per member; different members can be saved side by side. A further tap
    // during a save starts nothing, and the refresh at the end of the running save sets the switch
    // to the recorded state.
    if (m_saving.contains(id)) co_return;
    // Remembered for the undo: if the right was off and switching it on fails, m_allowed goes
    // true, then back to false, and the switch follows.
    const bool previous = m_allowed.value(id, false);
    m_allowed.insert(id, value);
    m_saving.insert(id);
    refreshSwitches();
    const QString name = memberName(member);
    try {
        // The shared pointer is a local of the coroutine, so the service stays alive until the
        // request has finished, even if the provider lets go of it.
        const std::shared_ptr<OwnerService> service = m_container.read(ownerServiceProvider);
        co_await service->setShiftPermission(id, value);
        if (!self) co_return;
        chat_sheet::showSnack(this, permissionNotice(value, name));
    } catch (...) {
        // Turned into text before the widget is tested, while the exception is still the current
        // one. The text no longer depends on it.
        const QString error = errorText(std::current_exception());
        if (!self) co_return;
        m_allowed.insert(id, previous);
        showAppToast(this, error, ToastOptions::errorIf(true));
    }
    // Reached after success and failure alike, so a failed save can be tried again. The early
    // exits skip it, but then the list with its set is gone anyway.
    m_saving.remove(id);
    refreshSwitches();
}

// --- the bar button and the day sheet ----------------------------------------------

RequestsButton::RequestsButton(int pending, std::function<void()> onPressed, QWidget* parent)
    : QWidget(parent), m_pending(pending) {
    setObjectName(QStringLiteral("shiftsRequestsButton"));
    m_button = new AppActionIconButton(AppIcons::message, std::move(onPressed), {}, this);
    m_button->setObjectName(QStringLiteral("shiftsRequests"));
    m_button->setTip(AppLang::t(QStringLiteral("Richieste turni")));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_button);
    const QString text = badgeText(m_pending);
    if (text.isEmpty()) return;
    m_badge = ui::text(text, ui::TextStyle::of(10, 900, QColor(Qt::black)), this);
    m_badge->setObjectName(QStringLiteral("shiftsRequestsBadge"));
    m_badge->setAlignment(Qt::AlignCenter);
    // The badge lies over the corner of the button. Letting the mouse through means that a click
    // on the number still presses the button.
    m_badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_badge->setStyleSheet(QStringLiteral("QLabel{background:#FBBF24;border-radius:%1px;padding:0 %2px;}")
                               .arg(QString::number(px(8)), QString::number(px(4))));
    // The minimum width equals the height, and the radius is half of it (8 of 16), so a single
    // digit sits in a circle and a longer text stretches it into a pill.
    m_badge->setMinimumWidth(px(16));
    m_badge->setFixedHeight(px(16));
    m_badge->adjustSize();
    m_badge->raise();
}

QString RequestsButton::badge() const { return badgeText(m_pending); }

void RequestsButton::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // The badge is not in the layout, so it has to be put in the top right corner by hand whenever
    // the size changes.
    if (m_badge) m_badge->move(width() - m_badge->width(), 0);
}

// The returned row has no parent yet; the caller has to place it in a layout or otherwise take
// ownership.
QWidget* daySheetRow(const QJsonObject& shift, std::function<void()> onTap) {
    class Row : public QWidget {
    public:
        explicit Row(std::function<void()> tap) : m_tap(std::move(tap)) { setCursor(Qt::PointingHandCursor); }

    protected:
        void mouseReleaseEvent(QMouseEvent* e) override {
            if (m_tap && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) m_tap();
        }

    private:
        std::function<void()> m_tap;
    };
    auto* row = new Row(std::move(onTap));
    row->setObjectName(QStringLiteral("shiftDayRow"));
    const QJsonValue display = shift.value(L("display_name"));
    const QJsonValue user = shift.value(L("username"));
    // The display name counts if it is a non-empty text, otherwise the username is used. The title
    // below follows the same rule, so letter and name agree: with a null display name and username
    // "anna", both come from "anna".
    const QString letter = initialOf(display.isString() && !display.toString().isEmpty() ? display : user);
    const QString title = sheetText(shift, L("display_name")).isEmpty() ? sheetText(shift, L("username")) : sheetText(shift, L("display_name"));
    auto* name = ui::text(title, ui::TextStyle::of(14, 800, ClientColors::textPrimary()));
    auto* sub = ui::text(daySheetSubtitle(shift), ui::TextStyle::of(12, 500, ClientColors::textSecondary()));
    sub->setObjectName(QStringLiteral("shiftDayRowTimes"));
    // The colour comes from the user's id and not from the name, so it does not change when a
    // display name is edited, and it matches the avatars of the other lists.
    auto* line = ui::hbox({new Avatar(letter, memberColor(json::textOf(shift.value(L("user_id"))))), ui::gap(10),
                           ui::vbox({name, ui::gap(2), sub}), ui::stretch()});
    if (shift.value(L("is_recurring")).toBool()) {
        auto* mark = ui::text(QStringLiteral("↻"), ui::TextStyle::of(14, 700, ClientColors::textTertiary()));
        mark->setObjectName(QStringLiteral("shiftDayRowRecurring"));
        mark->setToolTip(AppLang::t(QStringLiteral("Turno ricorrente")));
        line->addWidget(mark);
    }
    row->setLayout(ui::padding(line, 4, 6));
    return row;
}

}  // namespace owner_shifts
