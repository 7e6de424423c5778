/*
 * Builds the panel for a single exercise from a JSON copy, along with the ownership, summary and
 * delete helpers it uses. The constructor lays out the slot for the video, the texts and the
 * action row once; later only the slot changes. A video change runs from changeVideo, which merges
 * the reply into m_exercise, through rebuildVideo, which derives the address again, to showVideo,
 * which swaps the slot's widget and announces the new height. The coroutines wait on dialogs or
 * the network while the panel may be closed, so they keep a QPointer and test it before touching
 * the panel again.
 */
#include "widgets/builder/exercise_preview.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "l10n/app_lang.h"
#include "providers/auth_provider.h"
#include "providers/trainer_data_providers.h"
#include "providers/trainer_service_provider.h"
#include "services/trainer_service.h"
#include "utils/api_error_text.h"
#include "utils/exercise_media.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_toast.h"
#include "widgets/builder_paint.h"
#include "widgets/builder/exercise_detail_sheet.h"
#include "widgets/library/exercise_video_frame.h"
#include "widgets/library/exercise_video_source.h"
#include "widgets/layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace {
using L = QLatin1StringView;
using builder_paint::withAlpha;
}  // namespace

// An exercise without an owner returns false before the user is read, so an empty owner can't
// match an empty user id. With nobody signed in the optional is empty and the answer is false too.
// The constructor uses this to decide whether the delete button exists.
bool ownsExercise(core::ProviderContainer& container, const QJsonObject& exercise) {
    const QString owner = json::textOf(exercise.value(L("owner_id")));
    if (owner.isEmpty()) return false;
    const std::optional<User> user = container.read(currentUserProvider);
    return user && user->id == owner;
}

QString exerciseSummaryLine(const QJsonObject& e) {
    QStringList parts;
    const QString type = json::textOf(e.value(L("type")));
    if (!type.isEmpty()) parts << exercise_media::exerciseTypeLabel(type);
    const QString difficulty = json::textOf(e.value(L("difficulty")));
    if (!difficulty.isEmpty()) parts << exercise_media::formatDifficulty(difficulty);
    // Tested for presence rather than for a non-zero value, so a stored duration of 0 still adds
    // its part.
    const QJsonValue duration = e.value(L("default_duration"));
    if (!duration.isUndefined() && !duration.isNull()) parts << json::textOf(duration) + QLatin1Char('s');
    // With no parts the result is an empty string, which the constructor takes as a sign to add no
    // summary line at all.
    return parts.join(QStringLiteral(" · "));
}

// The exercise comes in by value so that the coroutine holds its own copy across the waits; the
// container is a reference and must outlive them. A refusal, a dismissed dialog, a vanished caller
// and a failed request all give false.
QCoro::Task<bool> confirmDeleteExercise(QWidget* view, core::ProviderContainer& container, QJsonObject exercise) {
    QPointer<QWidget> caller(view);
    ConfirmDialogOptions options;
    options.confirmLabel = AppLang::t(QStringLiteral("Elimina"));
    options.danger = true;
    const QString name = json::textOf(exercise.value(L("name")));
    const QString title = AppLang::t(QStringLiteral("Elimina esercizio"));
    const QString message =
        AppLang::tArgs(QStringLiteral("Vuoi eliminare \"{n}\"? L'esercizio sparisce dalla tua libreria."), {{"n", name}});
    const std::optional<bool> yes = co_await showConfirmDialog(view, title, message, options);
    // An empty optional means no answer was given and counts as a no. If the calling widget went
    // away while the dialog was open, nothing is deleted either.
    if (!yes || !*yes || !caller) co_return false;
    // The local shared_ptr keeps the service alive until the request has finished.
    std::shared_ptr<TrainerService> service = container.read(trainerServiceProvider);
    core::ProviderContainer* c = &container;
    try {
        const QString id = json::textOf(exercise.value(L("id")));
        co_await service->deleteExercise(id);
    } catch (...) {
        // The caller may have been destroyed during the request; the failure is then returned
        // without a toast.
        if (caller)
            showAppToast(caller, AppLang::tArgs(QStringLiteral("Errore: {e}"), {{"e", apiErrorText(std::current_exception())}}),
                         ToastOptions::errorIf(true));
        co_return false;
    }
    // Reached only after the request succeeded, and not tied to the caller: the catalogue is out
    // of date even if the panel has closed meanwhile.
    c->invalidate(trainerExercisesProvider);
    co_return true;
}

InlineExercisePreview::InlineExercisePreview(core::ProviderContainer& container, QJsonObject exercise,
                                             std::function<void()> onClose, QWidget* parent)
    : QWidget(parent), m_container(container), m_exercise(std::move(exercise)), m_onClose(std::move(onClose)) {
    setAutoFillBackground(false);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(px(14), px(2), px(14), px(12));
    column->setSpacing(px(8));
    // A layout of its own lets showVideo replace the video without knowing its place in the
    // column. It must exist before rebuildVideo runs, because showVideo ends by adding a widget to
    // it.
    m_videoSlot = new QVBoxLayout();
    column->addLayout(m_videoSlot);
    rebuildVideo();
    const QString summary = exerciseSummaryLine(m_exercise);
    if (!summary.isEmpty()) {
        auto* line = ui::text(summary, ui::TextStyle::of(12, 600, ClientColors::textSecondary()), this);
        line->setObjectName(QStringLiteral("previewSummary"));
        column->addWidget(line);
    }
    const QString description = json::textOf(m_exercise.value(L("description")));
    if (!description.isEmpty()) {
        auto* text = ui::text(description, ui::TextStyle::of(12.5, 400, ClientColors::textSecondary()), this);
        text->setWordWrap(true);
        column->addWidget(text);
    }
    auto* actions = new QHBoxLayout();
    actions->setSpacing(px(6));
    // The handler reads m_exercise when pressed, so the sheet receives the video changes merged
    // since the panel was built.
    auto* edit = new AppActionIconButton(AppIcons::pen, [this] { showExerciseDetail(this, m_container, m_exercise); });
    edit->setObjectName(QStringLiteral("previewEdit"));
    edit->setTip(AppLang::t(QStringLiteral("Modifica")));
    actions->addWidget(edit);
    auto* report = new AppActionIconButton(AppIcons::warning, [this] { showReportExecutionSheet(this, m_container, m_exercise); });
    report->setObjectName(QStringLiteral("previewReport"));
    report->setTip(AppLang::t(QStringLiteral("Segnala esecuzione")));
    actions->addWidget(report);
    if (ownsExercise(m_container, m_exercise)) {
        AppIconButtonLook danger;
        danger.danger = true;
        auto* del = new AppActionIconButton(AppIcons::trash, {}, danger);
        del->setOnPressed([this] {
            // The pointer is passed as a parameter because a coroutine copies its parameters into
            // its frame. A capture would live in the temporary lambda object, which is gone after
            // the first suspension.
            [](QPointer<InlineExercisePreview> self) -> QCoro::Task<void> {
                const bool deleted = co_await confirmDeleteExercise(self, self->m_container, self->m_exercise);
                // The order of the tests matters: self is checked before m_onClose is read, as the
                // panel may have been destroyed during the wait.
                if (deleted && self && self->m_onClose) self->m_onClose();
            }(this);
        });
        del->setObjectName(QStringLiteral("previewDelete"));
        del->setTip(AppLang::t(QStringLiteral("Elimina")));
        m_delete = del;
        actions->addWidget(del);
    }
    actions->addStretch(1);
    auto* close = new AppCloseButton([this] {
        if (m_onClose) m_onClose();
    });
    close->setObjectName(QStringLiteral("previewClose"));
    actions->addWidget(close);
    column->addLayout(actions);
}

void InlineExercisePreview::rebuildVideo() {
    m_videoUrl = exercise_media::previewVideoUrl(m_exercise);
    showVideo(m_videoUrl.has_value());
}

// Passing false forces the strip even when an address is known, as for a clip that failed.
// m_videoUrl keeps its value then, so videoUrl() and videoReady() can differ.
void InlineExercisePreview::showVideo(bool play) {
    // Hiding takes the old widget out of the layout's size at once, so old and new don't both
    // count towards the height. Deletion waits for the event loop because this can run from a
    // handler of that very widget.
    if (m_video) {
        // The old clip goes after this frame; its player is released in the background.
        m_video->hide();
        m_video->deleteLater();
    }
    m_videoReady = play && m_videoUrl;
    if (m_videoReady) {
        ExerciseVideoFrame::Options options;
        options.muted = true;
        auto* frame = new ExerciseVideoFrame(
            *m_videoUrl, AppLang::t(QStringLiteral("Cambia video")),
            [this](QWidget* anchor) { return changeVideo(anchor, std::nullopt); }, options, this);
        frame->setObjectName(QStringLiteral("previewVideo"));
        frame->setContextMenuPolicy(Qt::CustomContextMenu);
        // The signal reports a point in the frame's own coordinates, so it is mapped to the screen
        // first. The point from longPressed is handed on as it comes.
        connect(frame, &QWidget::customContextMenuRequested, this,
                [this, frame](const QPoint& at) { changeVideo(this, frame->mapToGlobal(at)); });
        connect(frame, &ExerciseVideoFrame::longPressed, this, [this](QPoint at) { changeVideo(this, at); });
        // A clip that cannot play gives way to the strip from which another can be added.
        connect(frame, &ExerciseVideoFrame::failed, this, [this, frame] {
            // The swap waits for the next turn of the event loop so that the frame isn't replaced
            // while it is still emitting. By then another clip may have taken its place; comparing
            // with m_video keeps a late failure from removing the new one.
            QTimer::singleShot(0, this, [this, f = QPointer<ExerciseVideoFrame>(frame)] {
                if (f && f.data() == m_video) showVideo(false);
            });
        });
        m_video = frame;
    } else {
        auto* strip = new QWidget(this);
        strip->setObjectName(QStringLiteral("previewNoVideo"));
        strip->setStyleSheet(QStringLiteral("QWidget#previewNoVideo { background: %1; border-radius: %2px; }")
                                 .arg(withAlpha(AppColors::primary(), 0.07).name(QColor::HexArgb))
                                 .arg(px(10)));
        auto* row = new QHBoxLayout(strip);
        row->setContentsMargins(px(12), px(8), px(8), px(8));
        auto* icon = new builder_paint::PaintedButton(
            [](QPainter& p, const QRectF& r, bool) { builder_paint::video(p, r, ClientColors::textSecondary()); }, {}, strip);
        icon->setFixedSize(px(18), px(16));
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(icon);
        row->addWidget(ui::text(AppLang::t(QStringLiteral("Nessun video")), ui::TextStyle::of(12.5, 600, ClientColors::textSecondary()), strip), 1);
        auto* add = new AppActionButton(AppLang::t(QStringLiteral("Aggiungi")));
        add->setIcon(AppIcons::add);
        add->setObjectName(QStringLiteral("previewAddVideo"));
        add->setOnPressed([this, add] { changeVideo(add, std::nullopt); });
        row->addWidget(add);
        m_video = strip;
    }
    m_videoSlot->addWidget(m_video);
    updateGeometry();
    // Sent on each swap, including the first one inside the constructor, when no listener can be
    // connected yet.
    Q_EMIT heightChanged();
}

QCoro::Task<void> InlineExercisePreview::changeVideo(QWidget* anchor, std::optional<QPoint> at) {
    QPointer<InlineExercisePreview> self(this);
    const std::optional<QJsonObject> reply = co_await showExerciseVideoSourceFlow(anchor ? anchor : this, m_container, m_exercise, at);
    if (!self || !reply) co_return;
    // The reply's keys overwrite those of the copy and the rest stay: {a: 1, b: 2} merged with {b:
    // 3} gives {a: 1, b: 3}. The address must be derived after this loop.
    for (auto it = reply->begin(); it != reply->end(); ++it) m_exercise.insert(it.key(), it.value());
    rebuildVideo();
}

int InlineExercisePreview::heightForWidth(int w) const {
    // The wrapped description makes the height depend on the width, so the layout is asked for the
    // total, margins included. The size hint is only the fallback.
    if (QLayout* l = layout(); l && l->hasHeightForWidth()) return l->totalHeightForWidth(w);
    return sizeHint().height();
}

void InlineExercisePreview::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), ClientColors::fg(0.02));
}
