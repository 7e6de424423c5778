/*
 * Builds two forms and sends what they hold to the trainer service: one makes an exercise, the
 * other an empty workout. Choices are kept in state behind a shared_ptr, and a press copies the
 * typed texts into a coroutine that awaits the service. On success the coroutine invalidates the
 * providers whose data changed and pops the route; when creation fails it shows a toast and leaves
 * the form open. The container is kept as a raw pointer across these waits, so it must outlive
 * them.
 */
#include "screens/trainer/create_exercise_dialog.h"

#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "l10n/app_lang.h"
#include "providers/trainer_data_providers.h"
#include "providers/trainer_service_provider.h"
#include "services/trainer_service.h"
#include "utils/api_error_text.h"
#include "utils/exercise_media.h"
#include "utils/video_links.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_menu.h"
#include "widgets/app_sheets.h"
#include "widgets/app_toast.h"
#include "widgets/builder/exercise_detail_sheet.h"
#include "widgets/file_pickers.h"
#include "widgets/layout.h"

#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

// Only cardio gets a duration. The text "45" gives 2700, "0" is raised to 1 and gives 60, "900" is
// lowered to 600 and gives 36000, and "abc" or an empty field gives 20 * 60 = 1200. The name and
// muscle go in exactly as passed.
QJsonObject createExerciseBody(const QString& name, const QString& muscle, const QString& type, const QString& minutesText,
                               const QString& link, bool filePicked) {
    QJsonObject body{{"name", name}, {"muscle_group", muscle}, {"type", type}};
    if (type == QLatin1String("cardio")) {
        bool ok = false;
        int minutes = minutesText.trimmed().toInt(&ok);
        // toInt returns 0 for text that is no whole number, such as "12.5", so ok has to decide;
        // without this line such text would be clamped to 1 minute.
        if (!ok) minutes = 20;
        body.insert(QStringLiteral("default_duration"), std::clamp(minutes, 1, 600) * 60);
    }
    // With a picked file the link field shows the file's name, which is no URL, so the text is
    // left out and the video follows in a second request.
    if (!filePicked && !link.trimmed().isEmpty()) body.insert(QStringLiteral("video_url"), link.trimmed());
    return body;
}

namespace {

QLabel* label(const QString& text, QWidget* parent) {
    return ui::text(text, ui::TextStyle::of(12, 700, ClientColors::textSecondary()), parent);
}

// Held through a shared_ptr by the dropdown, the file buttons and the create coroutine, so it
// stays valid if the form is destroyed during a request.
struct CreateState {
    std::optional<PickedVideo> file;
    QString type = QStringLiteral("weight_reps");
    // True from the moment a create request starts. It blocks a second press and the cancel
    // button, and only a failed creation sets it back.
    bool creating = false;
};

}  // namespace

// Lays out the form, supplies the buttons through actionsBuilder and starts the dialog without
// waiting for it: the function returns while the dialog is still open. What the callbacks need
// later is therefore captured by value, never by reference to a local.
void showCreateExerciseModal(QWidget* view, core::ProviderContainer& container) {
    auto state = std::make_shared<CreateState>();
    auto* form = new QWidget();
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(6));
    auto* name = new QLineEdit(form);
    name->setObjectName(QStringLiteral("createName"));
    name->setPlaceholderText(AppLang::t(QStringLiteral("es. Panca Piana")));
    auto* muscle = new QLineEdit(form);
    muscle->setObjectName(QStringLiteral("createMuscle"));
    muscle->setPlaceholderText(AppLang::t(QStringLiteral("es. Petto")));
    auto* cardioBox = new QWidget(form);
    auto* cardioColumn = new QVBoxLayout(cardioBox);
    cardioColumn->setContentsMargins(0, px(4), 0, 0);
    auto* minutes = new QLineEdit(QStringLiteral("20"), cardioBox);
    minutes->setObjectName(QStringLiteral("createMinutes"));
    minutes->setPlaceholderText(AppLang::t(QStringLiteral("es. 20")));
    auto* cardioNote = ui::text(AppLang::t(QStringLiteral("Un esercizio cardio si svolge a tempo: nel workout al posto delle ripetizioni ci sarà questa durata, modificabile.")),
                                ui::TextStyle::of(11.5, 400, ClientColors::textTertiary()), cardioBox);
    cardioNote->setWordWrap(true);
    ui::add(cardioColumn, {label(AppLang::t(QStringLiteral("Durata predefinita (minuti)")), cardioBox), minutes, cardioNote});
    // Matches the starting type weight_reps; the dropdown callback below shows the box when cardio
    // is chosen. The minutes keep their text while hidden, but createExerciseBody ignores them for
    // the other types.
    cardioBox->hide();
    QList<AppDropdownItem> types{{"weight_reps", AppLang::t(QStringLiteral("Peso & Ripetizioni"))},
                                 {"cardio", QStringLiteral("Cardio")},
                                 {"bodyweight", AppLang::t(QStringLiteral("Corpo Libero"))}};
    AppDropdownFormField::Options typeOptions;
    typeOptions.label = AppLang::t(QStringLiteral("Tipo"));
    typeOptions.initialValue = state->type;
    auto* type = new AppDropdownFormField(types, [state, cardioBox](const QVariant& v) {
        state->type = v.toString();
        cardioBox->setVisible(state->type == QLatin1String("cardio"));
    }, typeOptions, form);
    type->setObjectName(QStringLiteral("createType"));
    auto* link = new QLineEdit(form);
    link->setObjectName(QStringLiteral("createLink"));
    link->setPlaceholderText(AppLang::t(QStringLiteral("Link diretto al video (.mp4) o carica un file")));
    auto* error = ui::text(QString(), ui::TextStyle::of(12, 600, ClientColors::danger()), form);
    error->setObjectName(QStringLiteral("createError"));
    error->setWordWrap(true);
    error->hide();
    auto* upload = new AppActionIconButton(AppIcons::video);
    upload->setObjectName(QStringLiteral("createUpload"));
    upload->setTip(AppLang::t(QStringLiteral("Carica un file")));
    auto* remove = new AppActionIconButton(AppIcons::close, {}, AppIconButtonLook{false, true, false});
    remove->setObjectName(QStringLiteral("createRemoveFile"));
    remove->setTip(AppLang::t(QStringLiteral("Rimuovi video")));
    remove->hide();
    // Brings the link field and both buttons in line with state->file, so it has to run after
    // every change of that value.
    const auto refreshFile = [state, link, upload, remove] {
        const bool picked = state->file.has_value();
        // While a file is picked the text is only its name, and editing it would not change what
        // is sent.
        link->setReadOnly(picked);
        remove->setVisible(picked);
        upload->setLook(AppIconButtonLook{picked, false, false});
    };
    remove->setOnPressed([state, link, refreshFile] {
        state->file.reset();
        // The field still holds the file's name here; left in place it would be checked and sent
        // as a link.
        link->clear();
        refreshFile();
    });
    upload->setOnPressed([state, link, error, refreshFile] {
        const std::optional<PickedVideo> picked = pickVideoCompat();
        // Without a choice, a file picked earlier stays.
        if (!picked) return;
        // A pick with an error shows its message and likewise keeps the earlier file, because
        // state->file is written only after this check.
        if (picked->error) {
            error->setText(*picked->error);
            error->show();
            return;
        }
        state->file = picked;
        // setText below does not emit textEdited, so an old message has to be hidden by hand.
        error->hide();
        link->setText(picked->name);
        refreshFile();
    });
    // The label is also the context object, so the connection ends together with the widget it
    // touches.
    QObject::connect(link, &QLineEdit::textEdited, error, [error] { error->hide(); });
    auto* videoRow = new QHBoxLayout();
    videoRow->setSpacing(px(6));
    videoRow->addWidget(link, 1);
    videoRow->addWidget(remove);
    videoRow->addWidget(upload);
    ui::add(column, {label(AppLang::t(QStringLiteral("Nome Esercizio")), form), name,
                     label(AppLang::t(QStringLiteral("Gruppo Muscolare")), form), muscle, ui::gap(6), type, cardioBox, ui::gap(6),
                     label(AppLang::t(QStringLiteral("Video (opzionale)")), form), videoRow, error});

    core::ProviderContainer* c = &container;
    // The widget behind the dialog can be destroyed during the requests; the pointer then turns
    // null and the detail sheet is not opened.
    QPointer<QWidget> opener(view);
    AppDialogOptions<bool> options;
    options.actionsBuilder = [=](const DialogRoute<bool>& route) {
        auto* cancel = new AppActionButton(AppLang::t(QStringLiteral("Annulla")), [route, state] {
            // Cancel does nothing while a request runs, since the exercise may already be in the
            // making on the server.
            if (!state->creating) route.dismiss();
        });
        auto* create = new AppActionButton(AppLang::t(QStringLiteral("Crea esercizio")), {}, AppActionVariant::primary);
        create->setObjectName(QStringLiteral("createConfirm"));
        create->setIcon(AppIcons::add);
        // Set after construction because the handler needs the create pointer itself.
        create->setOnPressed([=] {
            // This lambda captures nothing and takes all it needs as parameters: those are copied
            // into the coroutine frame, while captures would die with the temporary lambda.
            // Widgets come as QPointer because they can vanish during a wait, and the texts are
            // copied at the press, so later typing does not change the request.
            [](QPointer<AppActionButton> button, QPointer<AppActionButton> cancelButton, DialogRoute<bool> r,
               std::shared_ptr<CreateState> s, core::ProviderContainer* container, QPointer<QWidget> from, QString nameText,
               QString muscleText, QString minutesText, QString linkText, QPointer<QLabel> errorLine) -> QCoro::Task<void> {
                if (!button || s->creating || nameText.isEmpty()) co_return;
                // A picked file replaces the link, so only typed text is checked. A problem ends
                // the press before creating is set, which leaves the buttons usable.
                if (!s->file) {
                    if (const auto problem = ::videoUrlProblem(linkText)) {
                        if (errorLine) {
                            errorLine->setText(*problem);
                            errorLine->show();
                        }
                        co_return;
                    }
                }
                // Has to come before the first co_await: a press during the wait then stops at the
                // check above.
                s->creating = true;
                button->setLabel(AppLang::t(QStringLiteral("Creazione…")));
                button->setEnabledOverride(false);
                if (cancelButton) cancelButton->setEnabledOverride(false);
                std::shared_ptr<TrainerService> service = container->read(trainerServiceProvider);
                const QJsonObject body = createExerciseBody(nameText, muscleText, s->type, minutesText, linkText, s->file.has_value());
                QJsonObject created;
                try {
                    created = co_await service->createExercise(body);
                } catch (...) {
                    // The dialog stays open with its input, so the flag and both buttons are put
                    // back for another try.
                    s->creating = false;
                    if (button) {
                        showAppToast(button, AppLang::tArgs(QStringLiteral("Errore: {e}"), {{"e", apiErrorText(std::current_exception())}}),
                                     ToastOptions::errorIf(true));
                        button->setLabel(AppLang::t(QStringLiteral("Crea esercizio")));
                        button->setEnabledOverride(std::nullopt);
                        if (cancelButton) cancelButton->setEnabledOverride(std::nullopt);
                    }
                    co_return;
                }
                const QString id = json::textOf(created.value(QLatin1String("id")));
                // The upload needs the id that the first reply brings, hence two requests in this
                // order. If the reply has no id, the upload is left out.
                if (s->file && !id.isEmpty()) {
                    bool uploaded = true;
                    QJsonObject reply;
                    try {
                        reply = co_await service->uploadExerciseVideo(id, s->file->bytes, s->file->name);
                    } catch (...) {
                        // The exercise already exists at this point, so a failed upload only leads
                        // to a toast, and the flow goes on to refresh the list and close.
                        uploaded = false;
                    }
                    if (uploaded) {
                        // Fields of the upload reply replace equal keys of the first reply, so the
                        // detail sheet gets one merged object: {id: 7, name: A} and {video_url: U}
                        // end up as all three fields.
                        for (auto it = reply.begin(); it != reply.end(); ++it) created.insert(it.key(), it.value());
                    } else if (button) {
                        showAppToast(button, AppLang::t(QStringLiteral("Esercizio creato, ma errore upload video")), ToastOptions::errorIf(true));
                    }
                }
                // Placed after the upload, so that a list loaded again from here on can include
                // the video.
                container->invalidate(trainerExercisesProvider);
                r.pop(true);
                // The dialog has been popped by now, so the sheet opens over the widget that
                // started the form.
                if (from) showExerciseDetail(from, *container, created);
            }(create, cancel, route, state, c, opener, name->text(), muscle->text(), minutes->text(), link->text(), error);
        });
        return QList<QWidget*>{cancel, create};
    };
    // The parameters carry pointers and options into the coroutine frame, since this function's
    // locals are gone while the dialog is open. Dropping the returned Task does not cancel the
    // coroutine.
    [](QWidget* v, QWidget* f, AppDialogOptions<bool> o) -> QCoro::Task<void> {
        const QString title = AppLang::t(QStringLiteral("Crea Esercizio"));
        co_await showAppDialog<bool>(v, title, f, o);
    }(view, form, options);
}

// Here the sheet's builder makes the whole form, button included, because the button's handler
// needs the route to close it.
void showCreateWorkoutModal(QWidget* view, core::ProviderContainer& container) {
    core::ProviderContainer* c = &container;
    // Written by the dropdown and read for its initial value and for the request. It lives outside
    // the builder and is shared because this function returns before the user chooses.
    auto difficulty = std::make_shared<QString>(QStringLiteral("intermediate"));
    std::function<QWidget*(const DialogRoute<bool>&)> build = [c, difficulty](const DialogRoute<bool>& route) -> QWidget* {
        auto* form = new QWidget();
        auto* column = new QVBoxLayout(form);
        column->setContentsMargins(px(22), px(20), px(22), px(22));
        column->setSpacing(px(8));
        column->addWidget(ui::text(AppLang::t(QStringLiteral("Crea Workout")), ui::TextStyle::of(18, 800, ClientColors::textPrimary()), form));
        auto* title = new QLineEdit(form);
        title->setObjectName(QStringLiteral("createWorkoutTitle"));
        title->setPlaceholderText(AppLang::t(QStringLiteral("es. Upper Body A")));
        auto* duration = new QLineEdit(form);
        duration->setObjectName(QStringLiteral("createWorkoutDuration"));
        duration->setPlaceholderText(AppLang::t(QStringLiteral("es. 45")));
        QList<AppDropdownItem> levels{{"beginner", AppLang::t(QStringLiteral("Principiante"))},
                                      {"intermediate", AppLang::t(QStringLiteral("Intermedio"))},
                                      {"advanced", AppLang::t(QStringLiteral("Avanzato"))}};
        AppDropdownFormField::Options o;
        o.label = AppLang::t(QStringLiteral("Difficolta"));
        o.initialValue = *difficulty;
        auto* level = new AppDropdownFormField(levels, [difficulty](const QVariant& v) { *difficulty = v.toString(); }, o, form);
        auto* create = new PrimaryButton(QStringLiteral("CREA WORKOUT"));
        create->setObjectName(QStringLiteral("createWorkoutConfirm"));
        create->setFullWidth(true);
        create->setOnPressed([c, difficulty, title, duration, route, create] {
            // An empty title ends the press without a request or a message.
            if (title->text().isEmpty()) return;
            // The body is complete before the coroutine starts, so no field has to be read after
            // the wait.
            [](core::ProviderContainer* container, QJsonObject body, DialogRoute<bool> r, QPointer<QWidget> anchor) -> QCoro::Task<void> {
                try {
                    std::shared_ptr<TrainerService> service = container->read(trainerServiceProvider);
                    co_await service->createWorkout(body);
                } catch (...) {
                    // The button is the anchor of the toast; once it is gone there is nothing to
                    // attach the message to.
                    if (anchor)
                        showAppToast(anchor, AppLang::tArgs(QStringLiteral("Errore: {e}"), {{"e", apiErrorText(std::current_exception())}}),
                                     ToastOptions::errorIf(true));
                    co_return;
                }
                // Reached only after a successful request, since the handler above returns and
                // leaves the sheet open.
                container->invalidate(trainerDataProvider);
                container->invalidate(trainerWorkoutsProvider);
                r.pop(true);
            }(c, QJsonObject{{"title", title->text()}, {"duration", duration->text()}, {"difficulty", *difficulty}, {"exercises", QJsonArray()}},
              route, create);
        });
        ui::add(column, {label(AppLang::t(QStringLiteral("Titolo")), form), title, label(AppLang::t(QStringLiteral("Durata (min)")), form),
                         duration, ui::gap(6), level, ui::gap(12), create});
        return form;
    };
    AppSheetOptions options;
    options.centerOnDesktop = true;
    [](QWidget* v, std::function<QWidget*(const DialogRoute<bool>&)> b, AppSheetOptions o) -> QCoro::Task<void> {
        const QColor background = ClientColors::isLight() ? QColor(Qt::white) : QColor(0xFF121212);
        co_await showAppBottomSheet<bool>(v, b, background, o);
    }(view, build, options);
}
