/*
 * Shows one exercise as a detail sheet and handles changing its video, editing, deleting and
 * reporting it. The sheet keeps its own JSON copy of the exercise, and rebuild() draws the whole
 * body from that copy. A video change or a saved edit ends in merge(), which overwrites fields in
 * the copy and rebuilds, so the sheet is current without fetching the exercise again. A saved edit
 * also invalidates the trainer's exercise list. Work that waits for a dialog or the server runs in
 * coroutines that hold QPointers and check them after the wait, because the sheet or dialog can
 * close in the meantime.
 */
#include "widgets/builder/exercise_detail_sheet.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/text_inks.h"
#include "config/window_metrics.h"
#include "config/api_config.h"
#include "core/json.h"
#include "models/exercise_catalogue.h"
#include "core/provider_container.h"
#include "l10n/app_lang.h"
#include "providers/trainer_data_providers.h"
#include "providers/trainer_service_provider.h"
#include "services/trainer_service.h"
#include "utils/api_error_text.h"
#include "utils/exercise_media.h"
#include "utils/video_links.h"
#include "utils/muscle_groups.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_menu.h"
#include "widgets/app_sheets.h"
#include "widgets/app_toast.h"
#include "widgets/builder_paint.h"
#include "widgets/builder/exercise_preview.h"
#include "widgets/library/exercise_video_source.h"
#include "widgets/library/exercise_video_frame.h"
#include "widgets/layout.h"
#include "widgets/sheet_drag_handle.h"
#include "widgets/wrap_layout.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

using L = QLatin1StringView;
using builder_paint::withAlpha;

// Matches the stored keys exactly, not the translated labels; an unknown or empty difficulty falls
// back to the neutral secondary text colour.
QColor difficultyColor(const QString& d) {
    if (d == QLatin1String("beginner")) return ClientColors::success();
    if (d == QLatin1String("intermediate")) return ClientColors::warning();
    if (d == QLatin1String("advanced")) return ClientColors::danger();
    return ClientColors::textSecondary();
}

// Paints a pill-shaped label that does nothing when clicked. The same 0.12 is used for the tint
// and for choosing the ink, so both must change together or the ink is picked for a background
// that is not the one painted.
QWidget* infoChip(const QString& label, const QColor& tone) {
    // The tone's shade that reads on its own tint: a fixed darkening left the
    // light look's yellow "Intermedio" at about 3.5:1.
    const QColor color = text_inks::badgeInk(tone, 0.12);
    auto* chip = new builder_paint::PaintedButton(
        [label, color, tone](QPainter& p, const QRectF& r, bool) {
            // The corner radius is half the height, so a chip of height 28 has round ends of
            // radius 14, and a square one becomes a circle.
            p.setPen(Qt::NoPen);
            p.setBrush(withAlpha(tone, 0.12));
            p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
            QFont f = p.font();
            f.setPixelSize(px(12));
            f.setWeight(QFont::Bold);
            p.setFont(f);
            p.setPen(color);
            p.drawText(r, Qt::AlignCenter, label);
        },
        {});
    // The width is measured here, outside the paint callback, so size and weight must equal those
    // set on the painter. The extra 26 leaves 13 on each side of the centred text.
    QFont f = chip->font();
    f.setPixelSize(px(12));
    f.setWeight(QFont::Bold);
    chip->setFixedSize(QFontMetrics(f).horizontalAdvance(label) + px(26), px(28));
    chip->setObjectName(QStringLiteral("infoChip"));
    // The text exists only inside the paint callback, so the property is what makes it readable
    // from outside the widget.
    chip->setProperty("label", label);
    return chip;
}

QLineEdit* editField(QWidget* parent, const QString& text, const QString& placeholder) {
    auto* field = new QLineEdit(text, parent);
    field->setPlaceholderText(placeholder);
    return field;
}

QLabel* fieldLabel(const QString& text, QWidget* parent) {
    return ui::text(text, ui::TextStyle::of(12, 700, ClientColors::textSecondary()), parent);
}

}  // namespace

// Turns the raw form texts into the update request's JSON. Single-line texts and the description
// are trimmed, while type and difficulty pass unchanged because they come from dropdowns. An empty
// video field is sent as an explicit null rather than an empty string.
QJsonObject exerciseEditBody(const ExerciseEditTexts& t) {
    QJsonArray steps;
    // Blank lines are dropped, so "Siediti\n\nSpingi" gives two steps. The trim is used only for
    // the test; a kept line retains its own leading and trailing spaces.
    for (const QString& line : t.stepsText.split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty()) steps.append(line);
    // toInt accepts only a whole integer: "90" or " 90 " gives 90, while an empty field, "abc" or
    // "1.5" leaves ok false and the body gets 60.
    bool ok = false;
    const int duration = t.durationText.trimmed().toInt(&ok);
    const QString video = t.videoUrl.trimmed();
    return {{"name", t.name.trimmed()},
            {"muscle_group", t.muscle.trimmed()},
            {"description", t.description.trimmed()},
            {"video_url", video.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(video)},
            {"type", t.type},
            {"difficulty", t.difficulty},
            {"default_duration", ok ? duration : 60},
            {"steps", steps}};
}

// The outer column must exist before rebuild() runs, since rebuild() ends by adding the new body
// to it. The margins sit on this outer column, so they stay in place when the body is replaced.
ExerciseDetailSheet::ExerciseDetailSheet(core::ProviderContainer& container, QJsonObject exercise,
                                         std::function<void()> onClose, bool narrow, QWidget* parent)
    : QWidget(parent), m_container(container), m_exercise(std::move(exercise)), m_onClose(std::move(onClose)), m_narrow(narrow) {
    setObjectName(QStringLiteral("exerciseDetailSheet"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(px(22), px(18), px(22), px(20));
    rebuild();
}

// Overwrites key by key: fields missing from the argument keep their value, and a null in it
// replaces the stored value. Each call rebuilds the body, so pointers to widgets inside the old
// body must not be kept across it.
void ExerciseDetailSheet::merge(const QJsonObject& fields) {
    for (auto it = fields.begin(); it != fields.end(); ++it) m_exercise.insert(it.key(), it.value());
    rebuild();
}

// Replaces the whole body instead of updating single widgets, so each optional section only has to
// decide whether it appears. The failed video URLs are kept outside the body and survive the
// replacement.
void ExerciseDetailSheet::rebuild() {
    // A rebuild can start from a handler of a widget inside the old body, so that body is deleted
    // later, from the event loop, not here. Hiding it first keeps the old and new content from
    // showing together until then.
    if (m_body) {
        m_body->hide();
        m_body->deleteLater();
    }
    m_body = new QWidget(this);
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(12));
    // Narrow windows drag the sheet down to close it; wide ones have the close button.
    if (m_narrow) column->addWidget(sheetDragHandle(m_body));
    auto* head = new QHBoxLayout();
    auto* titles = new QVBoxLayout();
    auto* name = ui::text(json::textOf(m_exercise.value(L("name"))), ui::TextStyle::of(21, 850, ClientColors::textPrimary()), m_body);
    name->setObjectName(QStringLiteral("detailName"));
    name->setWordWrap(true);
    titles->addWidget(name);
    // The stored muscle text is reduced to its canonical form before the label is looked up.
    // Without a muscle text the line under the name is left out altogether.
    const QString muscleText = ExerciseCatalogue::muscleTextOf(m_exercise);
    const QString label = muscleText.isEmpty() ? QString() : muscleGroupLabel(canonicalMuscle(muscleText));
    if (!label.isEmpty()) titles->addWidget(ui::text(label, ui::TextStyle::of(13, 700, AppColors::primary()), m_body));
    head->addLayout(titles, 1);
    auto* close = new AppCloseButton([this] {
        if (m_onClose) m_onClose();
    });
    close->setObjectName(QStringLiteral("detailClose"));
    ui::setShown(close, !m_narrow);
    head->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(head);

    // Finds the address to play. A stored video_url wins: one starting with "http" is used as it
    // is, any other gets the API base URL in front, so "/clips/a.mp4" becomes base URL +
    // "/clips/a.mp4". If the result is not a direct video, the answer is no video and video_id is
    // not tried; video_id counts only when video_url is empty.
    const std::optional<QString> url = [&]() -> std::optional<QString> {
        const QString raw = json::textOf(m_exercise.value(L("video_url")));
        if (!raw.isEmpty()) {
            const QString full = raw.startsWith(QLatin1String("http")) ? raw : ApiConfig::baseUrl() + raw;
            return ::isDirectVideoUrl(full) ? std::optional<QString>(full) : std::nullopt;
        }
        return exercise_media::exerciseVideoUrl(QJsonObject{{"video_id", m_exercise.value(L("video_id"))}});
    }();
    QWidget* video;
    // An address that has already failed in this sheet goes straight to the placeholder. A
    // different address, for example after the video was changed, is still tried.
    if (url && !m_videoFailed.contains(*url)) {
        // With sound, fitted inside, with the player's bar; a click pauses and resumes.
        ExerciseVideoFrame::Options frameOptions;
        frameOptions.muted = false;
        frameOptions.tapPauses = true;
        frameOptions.controls = true;
        auto* frame = new ExerciseVideoFrame(
            *url, AppLang::t(QStringLiteral("Cambia video")),
            [this](QWidget* anchor) { return changeVideo(anchor, std::nullopt); }, frameOptions, m_body);
        frame->setObjectName(QStringLiteral("detailVideo"));
        // A clip that cannot play gives way to the placeholder with "Aggiungi video".
        connect(frame, &ExerciseVideoFrame::longPressed, this, [this](QPoint at) { changeVideo(this, at); });
        // The address is copied for the callback because the local optional is gone by the time
        // the player reports a failure.
        const QString failedUrl = *url;
        connect(frame, &ExerciseVideoFrame::failed, this, [this, failedUrl] {
            // The address must be recorded before the rebuild; otherwise the rebuild would create
            // the same player again, which could fail and rebuild without end.
            m_videoFailed.insert(failedUrl);
            // The zero timer puts the rebuild off until the event loop runs again, so the frame is
            // not hidden and replaced while it is still emitting its signal. With the sheet as
            // context object, the call is dropped if the sheet is destroyed first.
            QTimer::singleShot(0, this, [this] { rebuild(); });
        });
        video = frame;
        // Set when the player widget is created, not when the clip starts; a failure puts it back
        // to false through the rebuild.
        m_videoReady = true;
    } else {
        m_videoReady = false;
        auto* box = new QWidget(m_body);
        box->setObjectName(QStringLiteral("detailNoVideo"));
        box->setMinimumHeight(px(150));
        // The selector names the object so that the tint and the rounded corners apply to the box
        // alone and are not inherited by the label and button in it. HexArgb keeps the alpha of
        // 0.07, which the default colour name would lose.
        box->setStyleSheet(QStringLiteral("QWidget#detailNoVideo { background: %1; border-radius: %2px; }")
                               .arg(withAlpha(AppColors::primary(), 0.07).name(QColor::HexArgb))
                               .arg(px(14)));
        auto* inner = new QVBoxLayout(box);
        inner->setAlignment(Qt::AlignCenter);
        inner->setSpacing(px(8));
        auto* none = ui::text(AppLang::t(QStringLiteral("Nessun video")), ui::TextStyle::of(13, 600, ClientColors::textSecondary()), box);
        none->setAlignment(Qt::AlignCenter);
        inner->addWidget(none);
        auto* add = new AppActionButton(AppLang::t(QStringLiteral("Aggiungi video")));
        add->setObjectName(QStringLiteral("detailAddVideo"));
        add->setIcon(AppIcons::video);
        // The handler is set after construction because it passes the button itself as the anchor
        // for the source menu.
        add->setOnPressed([this, add] { changeVideo(add, std::nullopt); });
        inner->addWidget(add, 0, Qt::AlignCenter);
        video = box;
    }
    video->setContextMenuPolicy(Qt::CustomContextMenu);
    // The signal gives a position relative to the video widget, so it is mapped to global
    // coordinates first. The handler is attached to whichever widget was built, so the player and
    // the placeholder both answer a right click.
    connect(video, &QWidget::customContextMenuRequested, this, [this, video](const QPoint& at) { changeVideo(this, video->mapToGlobal(at)); });
    column->addWidget(video);

    const QString type = json::textOf(m_exercise.value(L("type")));
    const QString difficulty = json::textOf(m_exercise.value(L("difficulty")));
    const QJsonValue duration = m_exercise.value(L("default_duration"));
    // Only a missing or null duration hides the chip; a stored 0 counts as present.
    const bool hasDuration = !duration.isUndefined() && !duration.isNull();
    // The row is created only if at least one chip goes into it, so an exercise without these
    // fields leaves no empty gap.
    if (!type.isEmpty() || !difficulty.isEmpty() || hasDuration) {
        auto* chips = new QHBoxLayout();
        chips->setSpacing(px(6));
        if (!type.isEmpty()) chips->addWidget(infoChip(exercise_media::exerciseTypeLabel(type), AppColors::primary()));
        if (!difficulty.isEmpty()) chips->addWidget(infoChip(exercise_media::formatDifficulty(difficulty), difficultyColor(difficulty)));
        if (hasDuration) chips->addWidget(infoChip(json::textOf(duration) + QLatin1Char('s'), QColor(0xFF60A5FA)));
        chips->addStretch(1);
        column->addLayout(chips);
    }
    auto* actions = new QHBoxLayout();
    actions->setSpacing(px(8));
    auto* edit = new AppActionButton(AppLang::t(QStringLiteral("Modifica")), [this] { showEditModal(); });
    edit->setIcon(AppIcons::pen);
    edit->setObjectName(QStringLiteral("detailEdit"));
    actions->addWidget(edit);
    auto* report = new AppActionButton(AppLang::t(QStringLiteral("Segnala")), [this] { showReportExecutionSheet(this, m_container, m_exercise); });
    report->setIcon(AppIcons::warning);
    report->setObjectName(QStringLiteral("detailReport"));
    actions->addWidget(report);
    // Delete is offered only for exercises that ownsExercise() accepts, while edit and report are
    // there for each exercise.
    if (ownsExercise(m_container, m_exercise)) {
        AppIconButtonLook danger;
        danger.danger = true;
        auto* del = new AppActionIconButton(AppIcons::trash, {}, danger);
        del->setObjectName(QStringLiteral("detailDelete"));
        del->setTip(AppLang::t(QStringLiteral("Elimina")));
        del->setOnPressed([this] {
            // The coroutine is a lambda without captures that takes the sheet as a parameter.
            // Parameters are copied into the coroutine's frame, whereas captures live in the
            // lambda object, which is gone once the call returns at the first suspension.
            [](QPointer<ExerciseDetailSheet> self) -> QCoro::Task<void> {
                const bool deleted = co_await confirmDeleteExercise(self, self->m_container, self->m_exercise);
                // Closes only after a confirmed deletion. The sheet is tested again because it may
                // have been destroyed while the confirmation was open.
                if (deleted && self && self->m_onClose) self->m_onClose();
            }(this);
        });
        actions->addWidget(del);
    }
    actions->addStretch(1);
    column->addLayout(actions);

    const QString description = json::textOf(m_exercise.value(L("description")));
    if (!description.isEmpty()) {
        column->addWidget(ui::text(AppLang::t(QStringLiteral("Descrizione")), ui::TextStyle::of(14, 800, ClientColors::textPrimary()), m_body));
        auto* text = ui::text(description, ui::TextStyle::of(13, 400, ClientColors::textSecondary()), m_body);
        text->setWordWrap(true);
        column->addWidget(text);
    }
    const QJsonValue steps = m_exercise.value(L("steps"));
    if (steps.isArray() && !steps.toArray().isEmpty()) {
        column->addWidget(ui::text(AppLang::t(QStringLiteral("Passaggi")), ui::TextStyle::of(14, 800, ClientColors::textPrimary()), m_body));
        int n = 0;
        for (const QJsonValue& step : steps.toArray()) {
            auto* row = new QHBoxLayout();
            row->setSpacing(px(10));
            // Numbers come from the position in the array, starting at 1, and are not stored with
            // the steps.
            const QString number = QString::number(++n);
            auto* badge = infoChip(number, AppColors::primary());
            // Overrides the width infoChip() measured: at 24 by 24 the radius is 12, which turns
            // the pill into a circle.
            badge->setFixedSize(px(24), px(24));
            row->addWidget(badge, 0, Qt::AlignTop);
            auto* text = ui::text(json::textOf(step), ui::TextStyle::of(13, 400, ClientColors::textSecondary()), m_body);
            text->setWordWrap(true);
            row->addWidget(text, 1);
            column->addLayout(row);
        }
    }
    // Takes up the spare height, so a short exercise stays at the top of the sheet instead of
    // being spread over it.
    column->addStretch(1);
    m_column->addWidget(m_body);
}

// Runs the video source flow and merges the fields it returns. An empty reply means there is
// nothing to apply, so the sheet is left as it is. Callers pass a position when the menu should
// open at the pointer, and none when it belongs to the anchor; a null anchor falls back to the
// sheet.
QCoro::Task<void> ExerciseDetailSheet::changeVideo(QWidget* anchor, std::optional<QPoint> at) {
    QPointer<ExerciseDetailSheet> self(this);
    const std::optional<QJsonObject> reply = co_await showExerciseVideoSourceFlow(anchor ? anchor : this, m_container, m_exercise, at);
    if (!self || !reply) co_return;
    merge(*reply);
}

// Builds the edit form from the sheet's current copy, opens it in a dialog and waits until that
// closes. The saving itself happens in the Salva handler while the dialog is still open, so the
// dialog's result is not used here.
QCoro::Task<void> ExerciseDetailSheet::showEditModal() {
    QPointer<ExerciseDetailSheet> self(this);
    auto* form = new QWidget();
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(6));
    const QJsonObject& e = m_exercise;
    auto* name = editField(form, json::textOf(e.value(L("name"))), AppLang::t(QStringLiteral("Nome")));
    name->setObjectName(QStringLiteral("editName"));
    auto* muscle = editField(form, ExerciseCatalogue::muscleTextOf(e), AppLang::t(QStringLiteral("Gruppo Muscolare")));
    muscle->setObjectName(QStringLiteral("editMuscle"));
    auto* description = new QPlainTextEdit(json::textOf(e.value(L("description"))), form);
    description->setObjectName(QStringLiteral("editDescription"));
    description->setFixedHeight(px(72));
    auto* video = editField(form, json::textOf(e.value(L("video_url"))), AppLang::t(QStringLiteral("Video URL (opzionale)")));
    video->setObjectName(QStringLiteral("editVideo"));
    const QJsonValue d = e.value(L("default_duration"));
    // A missing duration is shown as 60, the same value exerciseEditBody() falls back to. Keep the
    // two equal, or the form would show one default and an emptied field would save another.
    auto* duration = editField(form, d.isUndefined() || d.isNull() ? QStringLiteral("60") : json::textOf(d),
                               AppLang::t(QStringLiteral("Durata Default (secondi)")));
    duration->setObjectName(QStringLiteral("editDuration"));
    QStringList stepLines;
    // One step per line, the format exerciseEditBody() splits again on saving. If steps is not an
    // array, toArray() yields an empty one and the field starts empty.
    for (const QJsonValue& s : e.value(L("steps")).toArray()) stepLines << json::textOf(s);
    auto* steps = new QPlainTextEdit(stepLines.join(QLatin1Char('\n')), form);
    steps->setObjectName(QStringLiteral("editSteps"));
    steps->setFixedHeight(px(90));

    QList<AppDropdownItem> types{{"weight_reps", AppLang::t(QStringLiteral("Peso & Ripetizioni"))},
                                 {"cardio", QStringLiteral("Cardio")},
                                 {"bodyweight", AppLang::t(QStringLiteral("Corpo Libero"))},
                                 {"Compound", QStringLiteral("Compound")}};
    QList<AppDropdownItem> levels{{"beginner", AppLang::t(QStringLiteral("Principiante"))},
                                  {"intermediate", AppLang::t(QStringLiteral("Intermedio"))},
                                  {"advanced", AppLang::t(QStringLiteral("Avanzato"))}};
    // Adds a stored value the list does not know as an extra entry, labelled with the raw value,
    // so that the dropdown can show it and saving does not replace it with another choice. The
    // comparison is case sensitive: a stored "compound" gets its own entry beside "Compound". An
    // empty value adds nothing.
    const auto withStored = [](QList<AppDropdownItem>& items, const QString& stored) {
        if (stored.isEmpty()) return;
        for (const AppDropdownItem& i : items)
            if (i.value.toString() == stored) return;
        items.append({stored, stored});
    };
    const QString storedType = json::textOf(e.value(L("type")));
    const QString storedLevel = json::textOf(e.value(L("difficulty")));
    withStored(types, storedType);
    withStored(levels, storedLevel);
    // The choice is shared between the dropdown callback, which writes it, and the save handler,
    // which reads it at the click; a plain captured string would stay at its initial value. With
    // nothing stored the defaults are weight_reps and intermediate, and saving an untouched form
    // writes them.
    auto type = std::make_shared<QString>(storedType.isEmpty() ? QStringLiteral("weight_reps") : storedType);
    auto level = std::make_shared<QString>(storedLevel.isEmpty() ? QStringLiteral("intermediate") : storedLevel);
    AppDropdownFormField::Options typeOptions;
    typeOptions.label = AppLang::t(QStringLiteral("Tipo"));
    typeOptions.initialValue = *type;
    auto* typeField = new AppDropdownFormField(types, [type](const QVariant& v) { *type = v.toString(); }, typeOptions);
    AppDropdownFormField::Options levelOptions;
    levelOptions.label = AppLang::t(QStringLiteral("Difficoltà"));
    levelOptions.initialValue = *level;
    auto* levelField = new AppDropdownFormField(levels, [level](const QVariant& v) { *level = v.toString(); }, levelOptions);

    auto* videoRow = new QHBoxLayout();
    videoRow->addWidget(video, 1);
    auto* pick = new AppActionButton(AppLang::t(QStringLiteral("Scegli video")));
    pick->setIcon(AppIcons::video);
    pick->setObjectName(QStringLiteral("editPickVideo"));
    videoRow->addWidget(pick);
    auto* dropdowns = new QHBoxLayout();
    dropdowns->setSpacing(px(10));
    dropdowns->addWidget(typeField, 1);
    dropdowns->addWidget(levelField, 1);
    ui::add(column, {fieldLabel(AppLang::t(QStringLiteral("Nome")), form), name,
                     fieldLabel(AppLang::t(QStringLiteral("Gruppo Muscolare")), form), muscle,
                     fieldLabel(AppLang::t(QStringLiteral("Descrizione")), form), description,
                     fieldLabel(AppLang::t(QStringLiteral("Video URL (opzionale)")), form), videoRow, ui::gap(6), dropdowns,
                     fieldLabel(AppLang::t(QStringLiteral("Durata Default (secondi)")), form), duration,
                     fieldLabel(AppLang::t(QStringLiteral("Passaggi (uno per riga)")), form), steps});
    // The flow works on the sheet's exercise directly, and its result is merged as soon as it
    // arrives, without waiting for Salva. Button and field are held by QPointer because the dialog
    // may be closed while the flow is running; the merge then still takes place if the sheet
    // exists.
    pick->setOnPressed([self, pick, video] {
        [](QPointer<ExerciseDetailSheet> sheet, QPointer<AppActionButton> anchor, QPointer<QLineEdit> field) -> QCoro::Task<void> {
            if (!sheet) co_return;
            const std::optional<QJsonObject> reply =
                co_await showExerciseVideoSourceFlow(anchor, sheet->m_container, sheet->m_exercise);
            if (!reply || !sheet) co_return;
            if (field) field->clear();
            sheet->merge(*reply);
        }(self, pick, video);
    });

    AppDialogOptions<bool> options;
    options.maxWidth = 520;
    options.actionsBuilder = [=](const DialogRoute<bool>& route) {
        auto* cancel = new AppActionButton(AppLang::t(QStringLiteral("Annulla")), [route] { route.dismiss(); });
        auto* save = new AppActionButton(AppLang::t(QStringLiteral("Salva")), {}, AppActionVariant::primary);
        save->setObjectName(QStringLiteral("editSave"));
        // All inputs are copied into ExerciseEditTexts at the click, so typing while the request
        // is running does not change what is sent or merged afterwards.
        save->setOnPressed([=] {
            [](QPointer<ExerciseDetailSheet> sheet, QPointer<AppActionButton> button, DialogRoute<bool> r, ExerciseEditTexts texts,
               QPointer<QWidget> form) -> QCoro::Task<void> {
                if (!sheet || !button || button->isBusy()) co_return;
                // Checked before the button changes its label and is disabled, so a rejected
                // address leaves the form ready for correction and no request is sent.
                if (const auto problem = ::videoUrlProblem(texts.videoUrl)) {
                    showAppToast(button, *problem, ToastOptions::errorIf(true));
                    co_return;
                }
                button->setLabel(AppLang::t(QStringLiteral("Salvataggio…")));
                button->setEnabledOverride(false);
                const QJsonObject body = exerciseEditBody(texts);
                // Service, container pointer and id are taken before the wait, since the sheet may
                // be gone after it. The shared pointer keeps the service alive for the request;
                // the container is only pointed to and has to outlive it.
                std::shared_ptr<TrainerService> service = sheet->m_container.read(trainerServiceProvider);
                core::ProviderContainer* c = &sheet->m_container;
                const QString id = json::textOf(sheet->m_exercise.value(L("id")));
                try {
                    co_await service->updateExercise(id, body);
                } catch (...) {
                    // On failure the dialog stays open with its texts. Restoring the label and
                    // lifting the enabled override let the user try again.
                    if (button) {
                        showAppToast(button, AppLang::tArgs(QStringLiteral("Errore: {e}"), {{"e", apiErrorText(std::current_exception())}}),
                                     ToastOptions::errorIf(true));
                        button->setLabel(AppLang::t(QStringLiteral("Salva")));
                        button->setEnabledOverride(std::nullopt);
                    }
                    co_return;
                }
                r.pop(true);
                // The body just sent doubles as the update for the local copy. It has the muscle
                // only under muscle_group, so the same text is also stored under muscle to keep
                // the two keys from disagreeing.
                if (sheet) {
                    QJsonObject merged = body;
                    merged.insert(QStringLiteral("muscle"), texts.muscle.trimmed());
                    sheet->merge(merged);
                }
                // Runs even if the sheet has been closed meanwhile: the exercise has changed on
                // the server, so the list has to be loaded again either way.
                c->invalidate(trainerExercisesProvider);
            }(self, save, route,
              ExerciseEditTexts{name->text(), muscle->text(), description->toPlainText(), video->text(), duration->text(),
                                steps->toPlainText(), *type, *level},
              form);
        });
        return QList<QWidget*>{cancel, save};
    };
    const QString title = AppLang::t(QStringLiteral("Modifica esercizio"));
    co_await showAppDialog<bool>(this, title, form, options);
}

// Opens the detail sheet for a copy of the exercise and returns without waiting for it to close.
// The width is measured once at opening: 599 counts as narrow and gets the drag handle, 600 or a
// null view counts as wide and gets the close button.
void showExerciseDetail(QWidget* view, core::ProviderContainer& container, QJsonObject exercise) {
    core::ProviderContainer* c = &container;
    const bool narrow = view && WindowMetrics::logicalWidth(view->window()) < 600;
    std::function<QWidget*(const DialogRoute<bool>&)> build = [c, exercise, narrow](const DialogRoute<bool>& route) -> QWidget* {
        auto* scroll = new QScrollArea();
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        // The sheet does not know how it is presented; its close callback dismisses the route. The
        // scroll area takes ownership of the sheet through setWidget().
        auto* sheet = new ExerciseDetailSheet(*c, exercise, [route] { route.dismiss(); }, narrow);
        scroll->setWidget(sheet);
        ui::clearScrollArea(scroll);
        scroll->setMinimumSize(px(460), px(520));
        return scroll;
    };
    AppSheetOptions options;
    options.centerOnDesktop = true;
    options.desktopMaxWidth = 520;
    options.isScrollControlled = true;
    // View, builder and options are passed as parameters so that the coroutine frame holds its own
    // copies after this function has returned.
    [](QWidget* v, std::function<QWidget*(const DialogRoute<bool>&)> b, AppSheetOptions o) -> QCoro::Task<void> {
        const QColor background = ClientColors::isLight() ? QColor(Qt::white) : QColor(0xFF121212);
        co_await showAppBottomSheet<bool>(v, b, background, o);
    }(view, build, options);
}

// Asks what is wrong with the way an exercise is performed and sends it to the service. The
// report's name, id and source are fixed when the dialog opens; only the description is filled in
// on sending. Like showExerciseDetail(), it returns while the dialog is still open.
void showReportExecutionSheet(QWidget* view, core::ProviderContainer& container, QJsonObject exercise) {
    auto* form = new QWidget();
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(8));
    column->addWidget(ui::text(json::textOf(exercise.value(L("name"))), ui::TextStyle::of(14, 700, AppColors::primary()), form));
    column->addWidget(fieldLabel(AppLang::t(QStringLiteral("Descrizione (obbligatoria)")), form));
    auto* text = new QPlainTextEdit(form);
    text->setObjectName(QStringLiteral("reportDescription"));
    text->setFixedHeight(px(80));
    column->addWidget(text);
    auto* note = ui::text(AppLang::t(QStringLiteral("Spiega perché l'esecuzione è scorretta — ci serve per correggerla.")),
                          ui::TextStyle::of(12, 400, ClientColors::textSecondary()), form);
    note->setWordWrap(true);
    column->addWidget(note);
    std::shared_ptr<TrainerService> service = container.read(trainerServiceProvider);
    const QJsonValue idValue = exercise.value(L("id"));
    TrainerService::ExecutionReport report;
    report.exerciseName = json::textOf(exercise.value(L("name")));
    // An exercise without an id is still reported, by name alone; exerciseId then keeps its
    // initial state.
    if (!idValue.isUndefined() && !idValue.isNull()) report.exerciseId = json::textOf(idValue);
    report.source = AppLang::t(QStringLiteral("Libreria"));
    AppDialogOptions<bool> options;
    options.actionsBuilder = [=](const DialogRoute<bool>& route) {
        auto* cancel = new AppActionButton(AppLang::t(QStringLiteral("Annulla")), [route] { route.dismiss(); });
        auto* send = new AppActionButton(AppLang::t(QStringLiteral("Invia")), {}, AppActionVariant::primary);
        send->setObjectName(QStringLiteral("reportSend"));
        // The field starts empty, so sending starts disabled. Each text change decides again on
        // the trimmed text, which means spaces or line breaks alone do not enable it.
        send->setEnabledOverride(false);
        QObject::connect(text, &QPlainTextEdit::textChanged, send,
                         [send, text] { send->setEnabledOverride(!text->toPlainText().trimmed().isEmpty()); });
        send->setOnPressed([=] {
            [](QPointer<AppActionButton> button, QPointer<QPlainTextEdit> field, DialogRoute<bool> r,
               std::shared_ptr<TrainerService> s, TrainerService::ExecutionReport rep) -> QCoro::Task<void> {
                // The handler tests the description itself as well, so a blank report is not sent
                // whatever state the button is in.
                if (!button || !field || field->toPlainText().trimmed().isEmpty()) co_return;
                rep.description = field->toPlainText().trimmed();
                button->setLabel(AppLang::t(QStringLiteral("Invio…")));
                button->setEnabledOverride(false);
                try {
                    co_await s->reportExerciseExecution(rep);
                } catch (...) {
                    // The typed description stays in the open dialog after a failure, and the
                    // button is enabled again for another attempt.
                    if (button) {
                        showAppToast(button, AppLang::tArgs(QStringLiteral("Segnalazione non inviata: {e}"),
                                                            {{"e", apiErrorText(std::current_exception())}}),
                                     ToastOptions::errorIf(true));
                        button->setLabel(AppLang::t(QStringLiteral("Invia")));
                        button->setEnabledOverride(true);
                    }
                    co_return;
                }
                // Shown before the pop because the toast is anchored to the button, which belongs
                // to the dialog being closed.
                if (button) showAppToast(button, AppLang::t(QStringLiteral("Segnalazione inviata")));
                r.pop(true);
            }(send, text, route, service, report);
        });
        return QList<QWidget*>{cancel, send};
    };
    [](QWidget* v, QWidget* f, AppDialogOptions<bool> o) -> QCoro::Task<void> {
        const QString title = AppLang::t(QStringLiteral("Segnala esecuzione scorretta"));
        co_await showAppDialog<bool>(v, title, f, o);
    }(view, form, options);
}
