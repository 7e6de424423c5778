/*
 * Turns a workout's JSON map into a form and back again. showEditWorkoutSheet turns away oversized
 * workouts, then builds an EditWorkoutSheet, whose constructor parses the entries into
 * m_exercises, the state that the rows, removeExercise and body share. Typing in a row writes
 * straight into that list, while title and duration stay in their fields until body reads them.
 * Rows know their entry by index, so a removal has to be followed by rebuildList. save sends body
 * through the service, then tells the caller and closes the sheet, or reports the error and leaves
 * the form open.
 */
#include "widgets/library/edit_workout_sheet.h"

#include "config/app_border.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "icons/app_glyph.h"
#include "icons/app_svg_icon.h"
#include "l10n/app_lang.h"
#include "models/workout_session.h"
#include "platform/crash_reporting.h"
#include "services/trainer_service.h"
#include "utils/api_error_text.h"
#include "widgets/app_button.h"
#include "widgets/app_menu.h"
#include "widgets/app_sheets.h"
#include "widgets/app_toast.h"
#include "widgets/form_field.h"
#include "widgets/layout.h"
#include "widgets/sheet_drag_handle.h"
#include "widgets/tinted_box.h"

#include <QIntValidator>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace edit_workout {

namespace {

// A text or a number as text (other kinds read as empty).
QString sheetTextOf(const QJsonValue& v) { return v.isString() || v.isDouble() ? json::textOf(v) : QString(); }

// A number (or numeric text) turned into an integer; a stored value that is
// something else is kept aside so that saving does not lose it.
void readCount(const QJsonObject& map, const char* key, int fallback, int& out, std::optional<QJsonValue>& raw) {
    // With a fallback of 10, the text " 12 " gives out = 12 and no raw value, while "8-12" leaves
    // out at 10 and keeps the text in raw. Numeric text is therefore saved back as a number, and a
    // range as the text it was.
    const QJsonValue v = map.value(QLatin1String(key));
    // Set first, so that a missing key, null, a blank text or another kind of value all end with
    // the fallback.
    out = fallback;
    if (v.isDouble()) {
        out = json::clampToInt(v.toDouble());
        return;
    }
    if (v.isString()) {
        bool ok = false;
        const int n = v.toString().trimmed().toInt(&ok);
        if (ok) out = n;
        else if (!v.toString().trimmed().isEmpty()) raw = v;
    }
}

}  // namespace

// An absent or empty kind counts as a plain exercise. For any other kind the map itself is kept
// and the function returns early, so the counts of a block keep their defaults and mean nothing.
EditExercise EditExercise::fromMap(const QJsonObject& map) {
    EditExercise e;
    const QString kind = map.value(QLatin1String("kind")).toString();
    if (!kind.isEmpty() && kind != QLatin1String("exercise")) {
        e.group = map;
        e.name = sheetTextOf(map.value(QLatin1String("name")));
        return e;
    }
    e.exerciseId = sheetTextOf(map.value(QLatin1String("exercise_id")));
    // Entries may carry their identifier under either key; "exercise_id" wins when it is not
    // empty. toMap writes it back as "exercise_id" in both cases.
    if (e.exerciseId.isEmpty()) e.exerciseId = sheetTextOf(map.value(QLatin1String("id")));
    e.name = sheetTextOf(map.value(QLatin1String("name")));
    e.muscle = sheetTextOf(map.value(QLatin1String("muscle_group")));
    if (e.muscle.isEmpty()) e.muscle = sheetTextOf(map.value(QLatin1String("muscle")));
    // The fallbacks 3, 10 and 60 repeat the defaults of the struct's members, so an entry without
    // counts equals a fresh EditExercise. Change the two together.
    readCount(map, "sets", 3, e.sets, e.rawSets);
    readCount(map, "reps", 10, e.reps, e.rawReps);
    readCount(map, "rest", 60, e.rest, e.rawRest);
    return e;
}

// A kept raw value wins over the integer beside it, which then holds just the fallback: reps = 10
// with rawReps = "8-12" saves "8-12".
QJsonObject EditExercise::toMap() const {
    if (group) return *group;
    return QJsonObject{{"exercise_id", exerciseId},
                       {"name", name},
                       {"sets", rawSets ? *rawSets : QJsonValue(sets)},
                       {"reps", rawReps ? *rawReps : QJsonValue(reps)},
                       {"rest", rawRest ? *rawRest : QJsonValue(rest)}};
}

// readCount stores nothing but strings in the raw members, so toString gives the kept text in
// full. Another kind of value stored there would show as an empty field.
QString EditExercise::shownSets() const { return rawSets ? rawSets->toString() : QString::number(sets); }
QString EditExercise::shownReps() const { return rawReps ? rawReps->toString() : QString::number(reps); }
QString EditExercise::shownRest() const { return rawRest ? rawRest->toString() : QString::number(rest); }

// With "expert" the list gets a fourth entry whose label is the raw text, untranslated, so the
// picker can show the stored value. An empty text adds nothing.
QList<QPair<QString, QString>> difficultyEntries(const QString& current) {
    QList<QPair<QString, QString>> entries{{QStringLiteral("beginner"), AppLang::t(QStringLiteral("Principiante"))},
                                           {QStringLiteral("intermediate"), AppLang::t(QStringLiteral("Intermedio"))},
                                           {QStringLiteral("advanced"), AppLang::t(QStringLiteral("Avanzato"))}};
    const bool known = std::any_of(entries.begin(), entries.end(), [&](const auto& e) { return e.first == current; });
    if (!current.isEmpty() && !known) entries.append({current, current});
    return entries;
}

}  // namespace edit_workout

namespace {

using edit_workout::EditExercise;

// Reads the primary colour at each call, so rows built later pick up the colour in force then.
QColor tint(double a) {
    QColor c = AppColors::primary();
    c.setAlphaF(float(a));
    return c;
}

// The small number field of a row: shows a text and reports each edit.
QLineEdit* miniInput(const QString& text, const QString& name, std::function<void(const QString&)> onEdit) {
    FormFieldLook look;
    look.radius = 8;
    look.fontPx = 13;
    look.padX = 4;
    look.padY = 4;
    look.fill = 0.06;
    auto* field = formField(QString(), text, look);
    field->setObjectName(name);
    field->setAlignment(Qt::AlignCenter);
    field->setFixedWidth(px(40));
    // textEdited fires for the user's typing and not for setText, so filling the field by code
    // does not reach onEdit. With the field as context object, the connection ends when the field
    // is destroyed.
    QObject::connect(field, &QLineEdit::textEdited, field, [onEdit = std::move(onEdit)](const QString& t) { onEdit(t); });
    return field;
}

}  // namespace

// The stored values are read first and the controls built from them. rebuildList comes last
// because it writes to m_heading and m_list, which must exist by then.
EditWorkoutSheet::EditWorkoutSheet(QJsonObject workout, std::shared_ptr<TrainerService> service,
                                   std::function<void()> onSaved, QWidget* parent)
    : QWidget(parent), m_workout(std::move(workout)), m_service(std::move(service)), m_onSaved(std::move(onSaved)) {
    setObjectName(QStringLiteral("editWorkoutSheet"));
    const QJsonValue title = m_workout.value(QLatin1String("title"));
    const QJsonValue duration = m_workout.value(QLatin1String("duration"));
    const QJsonValue difficulty = m_workout.value(QLatin1String("difficulty"));
    // A difficulty that is missing or not a text becomes "intermediate", and body sends that value
    // even if the picker is never touched.
    m_difficulty = difficulty.isString() ? difficulty.toString() : QStringLiteral("intermediate");
    for (const QJsonValue& v : m_workout.value(QLatin1String("exercises")).toArray())
        m_exercises.append(EditExercise::fromMap(v.toObject()));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(px(20), px(12), px(20), px(20));
    column->setSpacing(0);
    column->addWidget(sheetDragHandle());
    column->addSpacing(px(16));
    column->addWidget(ui::text(AppLang::t(QStringLiteral("Modifica Workout")), ui::TextStyle::of(20, 700, ClientColors::textPrimary())));
    column->addSpacing(px(16));

    m_title = formField(AppLang::t(QStringLiteral("es. Upper Body A")), title.isString() ? title.toString() : QString());
    m_title->setObjectName(QStringLiteral("editWorkoutTitle"));
    column->addWidget(labelledField(AppLang::t(QStringLiteral("Titolo")), m_title));
    column->addSpacing(px(12));

    QString durationText;
    // A number is shown in its short form, so a stored 45.0 reads "45". body sends the field's
    // text, so the duration goes back as a string even when it came as a number.
    if (duration.isString()) durationText = duration.toString();
    else if (duration.isDouble()) durationText = QString::number(duration.toDouble());
    m_duration = formField(QStringLiteral("45"), durationText);
    m_duration->setObjectName(QStringLiteral("editWorkoutDuration"));
    // The hint chooses an on-screen keyboard; it does not filter the text.
    m_duration->setInputMethodHints(Qt::ImhDigitsOnly);
    QList<AppDropdownItem> items;
    for (const auto& [value, label] : edit_workout::difficultyEntries(m_difficulty)) items.append({value, label});
    AppDropdownFormField::Options options;
    options.initialValue = m_difficulty;
    // Shared by the picker and the save button below. A QPointer turns null when the sheet is
    // destroyed, so a late callback does nothing.
    QPointer<EditWorkoutSheet> self(this);
    auto* picker = new AppDropdownFormField(items, [self](const QVariant& value) {
        // An invalid or empty choice keeps the previous difficulty, so body does not lose a value
        // that was there.
        if (self && value.isValid() && !value.toString().isEmpty()) self->m_difficulty = value.toString();
    }, options);
    picker->setObjectName(QStringLiteral("editWorkoutDifficulty"));
    // The picker's box takes the fill, corners and height of the duration field beside it.
    if (auto* box = picker->findChild<QWidget*>(QStringLiteral("fieldBox"))) {
        // Makes the style sheet's background paint even if the box is a custom QWidget subclass,
        // which would otherwise ignore it.
        box->setAttribute(Qt::WA_StyledBackground, true);
        box->setStyleSheet(QStringLiteral("#fieldBox { background: %1; border-radius: %2px; }")
                               .arg(ClientColors::fg(0.05).name(QColor::HexArgb))
                               .arg(px(12)));
        // Taken from the duration field's size hint rather than a fixed number, so the two boxes
        // stay level if the form field's look changes.
        box->setFixedHeight(m_duration->sizeHint().height());
        if (QLayout* inner = box->layout()) inner->setContentsMargins(px(12), 0, px(10), 0);
    }
    auto* row = new QHBoxLayout;
    row->setSpacing(px(12));
    row->addWidget(labelledField(AppLang::t(QStringLiteral("Durata (min)")), m_duration), 1);
    row->addWidget(labelledField(AppLang::t(QStringLiteral("Difficolta")), picker), 1);
    column->addLayout(row);
    column->addSpacing(px(18));

    m_heading = ui::text(QString(), ui::TextStyle::of(14, 600, ClientColors::textPrimary()));
    m_heading->setObjectName(QStringLiteral("editWorkoutHeading"));
    column->addWidget(m_heading);
    column->addSpacing(px(10));

    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* listBody = new QWidget;
    m_list = new QVBoxLayout(listBody);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(0);
    scroll->setWidget(listBody);
    ui::clearScrollArea(scroll);
    column->addWidget(scroll, 1);
    column->addSpacing(px(14));

    // save is a coroutine and a click handler cannot await it, so it is run detached. Repeated
    // clicks are turned away inside save by m_saving.
    auto* save = new PrimaryButton(QStringLiteral("SALVA"), [self] {
        if (self) platform::runDetached(self->save());
    });
    save->setObjectName(QStringLiteral("editWorkoutSave"));
    save->setFullWidth(true);
    column->addWidget(save);
    rebuildList();
}

EditWorkoutSheet::~EditWorkoutSheet() = default;

// Builds all the rows anew instead of patching one: the position badge, the edit handlers and the
// remove button each hold the row's index, and all of those after a removed entry would be one too
// high.
void EditWorkoutSheet::rebuildList() {
    ui::clear(m_list);
    m_heading->setText(AppLang::tArgs(QStringLiteral("Esercizi ({n})"), {{QStringLiteral("n"), int(m_exercises.size())}}));
    if (m_exercises.isEmpty()) {
        auto* empty = ui::text(AppLang::t(QStringLiteral("Nessun esercizio")), ui::TextStyle::of(13, 500, ClientColors::textTertiary()));
        empty->setObjectName(QStringLiteral("editWorkoutEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        m_list->addSpacing(px(24));
        m_list->addWidget(empty);
    }
    QPointer<EditWorkoutSheet> self(this);
    for (int i = 0; i < m_exercises.size(); ++i) {
        // The reference is used just while the row is laid out. Callbacks capture the index
        // instead, since a removal shifts or frees the list's elements.
        const EditExercise& e = m_exercises[i];
        auto* card = new TintedBox({tint(0.06), tint(0.12), AppBorder::width(), 12});
        card->setObjectName(QStringLiteral("editWorkoutRow"));
        auto* line = new QHBoxLayout(card);
        line->setContentsMargins(px(10), px(10), px(10), px(10));
        line->setSpacing(0);
        auto* badge = new TintedBox({tint(0.15), QColor(), 0, 6});
        badge->setFixedSize(px(24), px(24));
        auto* badgeRow = new QHBoxLayout(badge);
        badgeRow->setContentsMargins(0, 0, 0, 0);
        auto* number = ui::text(QString::number(i + 1), ui::TextStyle::of(11, 700, AppColors::primary()));
        number->setObjectName(QStringLiteral("editWorkoutPosition"));
        badgeRow->addWidget(number, 0, Qt::AlignCenter);
        line->addWidget(badge);
        line->addSpacing(px(10));
        auto* names = new QVBoxLayout;
        names->setSpacing(px(1));
        auto* name = ui::text(e.name, ui::TextStyle::of(13, 600, ClientColors::textPrimary()));
        name->setObjectName(QStringLiteral("editWorkoutName"));
        names->addWidget(name);
        QString sub = e.muscle;
        // The second line of a block is its kind and member count in place of the muscle: kind
        // "superset" with three items reads "superset · 3 esercizi" in Italian.
        if (e.group) {
            const int members = int(e.group->value(QLatin1String("items")).toArray().size());
            sub = AppLang::tArgs(QStringLiteral("{kind} · {n} esercizi"),
                                 {{QStringLiteral("kind"), e.group->value(QLatin1String("kind")).toString()}, {QStringLiteral("n"), members}});
        }
        if (!sub.isEmpty()) names->addWidget(ui::text(sub, ui::TextStyle::of(10, 500, ClientColors::textSecondary())));
        line->addLayout(names, 1);
        // A block gets no number fields, because toMap returns its map untouched and an edit made
        // here would never be saved.
        if (!e.group) {
            // Builds the handler for one count. The two member pointers pair an integer with its
            // raw value, so sets, reps and rest share one body; pass members that belong together.
            auto edit = [self, i](int EditExercise::* field, std::optional<QJsonValue> EditExercise::* raw) {
                return [self, i, field, raw](const QString& text) {
                    // Guards against a handler that outlives its sheet or its row: the index must
                    // still fall within the list before it is used.
                    if (!self || i >= self->m_exercises.size()) return;
                    bool ok = false;
                    const int n = text.trimmed().toInt(&ok);
                    if (!ok || text.trimmed() != text) return;  // only a whole number replaces the value
                    // The integer is stored and the raw value dropped together. If the raw value
                    // stayed, toMap and the shown texts would go on using the old range: typing 8
                    // over "8-12" has to save 8. Emptying the field changes neither.
                    self->m_exercises[i].*field = n;
                    (self->m_exercises[i].*raw).reset();
                };
            };
            line->addWidget(miniInput(e.shownSets(), QStringLiteral("editWorkoutSets"), edit(&EditExercise::sets, &EditExercise::rawSets)));
            line->addSpacing(px(4));
            line->addWidget(ui::text(QStringLiteral("x"), ui::TextStyle::of(12, 600, ClientColors::textSecondary())));
            line->addSpacing(px(4));
            line->addWidget(miniInput(e.shownReps(), QStringLiteral("editWorkoutReps"), edit(&EditExercise::reps, &EditExercise::rawReps)));
            line->addSpacing(px(6));
            line->addWidget(new AppSvgIcon(AppSvgIcons::reverseTimeArrow, 12, ClientColors::textTertiary()));
            line->addSpacing(px(2));
            line->addWidget(miniInput(e.shownRest(), QStringLiteral("editWorkoutRest"), edit(&EditExercise::rest, &EditExercise::rawRest)));
            line->addSpacing(px(8));
        }
        auto* remove = new AppActionIconButton(AppIcons::close, [self, i] {
            // removeExercise clears the rows, among them the one holding the button that is
            // handling this click. Queuing the call lets the click finish first.
            if (self) QMetaObject::invokeMethod(self, [self, i] { if (self) self->removeExercise(i); }, Qt::QueuedConnection);
        }, AppIconButtonLook{false, true, false});
        remove->setObjectName(QStringLiteral("editWorkoutRemove"));
        remove->setIconSize(16);
        remove->setButtonSize(28);
        remove->setTip(AppLang::t(QStringLiteral("Rimuovi")));
        line->addWidget(remove);
        m_list->addWidget(card);
        m_list->addSpacing(px(6));
    }
    // Takes up the spare height, so that a short list stays at the top instead of being spread
    // over the scroll area.
    m_list->addStretch();
}

// An index out of range is ignored. The rebuild renumbers the badges and ties the remaining rows
// to their new indices: after removing index 1 of three, the old third row becomes index 1 and
// shows 2.
void EditWorkoutSheet::removeExercise(int index) {
    if (index < 0 || index >= m_exercises.size()) return;
    m_exercises.removeAt(index);
    rebuildList();
}

// Sends the whole list in its present order, so a removed exercise is simply absent. The workout's
// id is not part of the body; save passes it separately.
QJsonObject EditWorkoutSheet::body() const {
    QJsonArray exercises;
    for (const EditExercise& e : m_exercises) exercises.append(e.toMap());
    return QJsonObject{{"title", m_title->text()},
                       {"duration", m_duration->text()},
                       {"difficulty", m_difficulty},
                       {"exercises", exercises}};
}

// Does nothing when the title is empty, when a save is already running or when there is no
// service.
QCoro::Task<void> EditWorkoutSheet::save() {
    if (m_title->text().isEmpty() || m_saving || !m_service) co_return;
    // The user may close the sheet during the request. What is needed afterwards is therefore
    // copied into the coroutine's frame, and the sheet itself is reached through self.
    QPointer<EditWorkoutSheet> self(this);
    m_saving = true;
    const QString workoutId = edit_workout::sheetTextOf(m_workout.value(QLatin1String("id")));
    std::shared_ptr<TrainerService> service = m_service;
    std::function<void()> onSaved = m_onSaved;
    // Carries the error text out of the catch block, so that success and failure are both handled
    // after the await. Empty means the update succeeded.
    std::optional<QString> failure;
    try {
        co_await service->updateWorkout(workoutId, body());
    } catch (...) {
        failure = apiErrorText(std::current_exception());
    }
    if (!failure) {
        // The callback runs even if the sheet was closed meanwhile, because the workout has been
        // changed all the same. m_saving stays true on this path, so a click during the closing
        // cannot send again.
        if (onSaved) onSaved();
        if (self) OverlayRoute::pop(self);
        co_return;
    }
    // Without the sheet there is no window part to show the error on and no flag to reset.
    if (!self) co_return;
    // Opens the way for another try; the typed values are still in the fields.
    self->m_saving = false;
    showAppToast(self, AppLang::tArgs(QStringLiteral("Errore: {e}"), {{QStringLiteral("e"), *failure}}), ToastOptions::errorIf(true));
}

// Workout, service and callback come by value, so the coroutine's frame keeps them while the sheet
// is open.
QCoro::Task<void> showEditWorkoutSheet(QWidget* context, QJsonObject workout, std::shared_ptr<TrainerService> service,
                                       std::function<void()> onSaved) {
    // One row per exercise: a workout past what any plan holds is not laid out.
    if (workout.value(QLatin1String("exercises")).toArray().size() > workout::kMaxExercisesPerWorkout) {
        // A workout exactly at the limit still opens. A block counts as one here whatever its
        // members, as it takes one row.
        showAppToast(context,
                     AppLang::tArgs(QStringLiteral("Questo workout ha più di {n} esercizi: troppi per la modifica rapida"),
                                    {{QStringLiteral("n"), workout::kMaxExercisesPerWorkout}}),
                     ToastOptions::errorIf(true));
        co_return;
    }
    AppSheetOptions options;
    options.isScrollControlled = true;
    options.shapeRadius = 24;
    options.extent = SheetExtent{0.85, 0.5, 0.95};  // dragged between half and 95 % of the window
    const QColor background = ClientColors::isLight() ? QColor(Qt::white) : QColor(0xFF121212);
    std::function<QWidget*(const DialogRoute<bool>&)> build = [workout, service, onSaved](const DialogRoute<bool>&) -> QWidget* {
        return new EditWorkoutSheet(workout, service, onSaved);
    };
    // The answer carries nothing: a successful save has already been reported through onSaved, and
    // a dismissed sheet needs no action.
    const std::optional<bool> closed = co_await showAppBottomSheet<bool>(context, std::move(build), background, options);
    Q_UNUSED(closed);
}
