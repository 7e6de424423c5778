/*
 * Lets the trainer replace an exercise's video from the catalogue or from a file.
 * showExerciseVideoSourceFlow runs the menu, then one of two branches; both turn the exercise into
 * a backend id through resolveExerciseId before sending the video request, then invalidate
 * trainerExercisesProvider so the list is read afresh. Widgets and the container can go away
 * during a co_await, so they are held in QPointers and tested again after the waits, while the
 * service is kept by shared_ptr. A cancelled and a failed run both answer none, but a failure also
 * shows a toast.
 */
#include "widgets/library/exercise_video_source.h"

#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/log.h"
#include "core/provider_container.h"
#include "l10n/app_lang.h"
#include "providers/trainer_data_providers.h"
#include "providers/trainer_service_provider.h"
#include "services/trainer_service.h"
#include "utils/exercise_media.h"
#include "widgets/app_menu.h"
#include "widgets/app_toast.h"
#include "widgets/builder_paint.h"
#include "widgets/busy_veil.h"
#include "widgets/library/catalog_video_picker.h"
#include "widgets/file_pickers.h"
#include "widgets/layout.h"
#include "widgets/overlay_host.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>

namespace {

using L = QLatin1StringView;

// Describes one menu row. The enum travels as an int in e.value and is cast back in
// showExerciseVideoSourceMenu. The row widget is made only when build is called, so the lambda
// keeps its own copies of label and upload.
AppMenuEntry sourceItem(ExerciseVideoSource value, const QString& label, bool upload) {
    AppMenuEntry e;
    e.value = int(value);
    e.height = 42;
    e.build = [label, upload] {
        auto* row = new QWidget();
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(px(10));
        auto* icon = new builder_paint::PaintedButton(
            [upload](QPainter& p, const QRectF& r, bool) {
                if (upload) builder_paint::plus(p, r.adjusted(px(3), px(3), -px(3), -px(3)), AppMenuStyle::ink());
                else builder_paint::video(p, r, AppMenuStyle::ink());
            },
            {}, row);
        icon->setFixedSize(px(17), px(17));
        // The icon is a button in its own right; letting the mouse through leaves the click to the
        // menu row.
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(icon);
        auto* text = ui::text(label, ui::TextStyle::of(13, 500, AppMenuStyle::ink()), row);
        text->setWordWrap(true);
        text->setMaximumHeight(px(36));
        layout->addWidget(text, 1);
        return row;
    };
    return e;
}

// A small card over the window while a video is uploaded.
class UploadProgress : public QWidget {
public:
    // Made without a parent: the flow hands it to the overlay host and takes it out again when the
    // request ends, in success or failure.
    explicit UploadProgress(const QString& text) {
        setObjectName(QStringLiteral("videoUploadProgress"));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(px(20), px(16), px(22), px(16));
        row->setSpacing(px(12));
        auto* spinner = new BusyVeil(this);
        spinner->setFixedSize(px(26), px(26));
        row->addWidget(spinner);
        row->addWidget(ui::text(text, ui::TextStyle::of(13.5, 600, ClientColors::textPrimary()), this));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(ClientColors::border(), 1));
        p.setBrush(ClientColors::elevated());
        // The half pixel inset centres the 1 px border on the pixel row, so it is drawn sharp and
        // not cut off at the widget's edge.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), px(14), px(14));
    }
};

}  // namespace

QCoro::Task<std::optional<ExerciseVideoSource>> showExerciseVideoSourceMenu(QWidget* view, bool hasVideo,
                                                                            std::optional<QPoint> position) {
    if (!view) co_return std::nullopt;
    QRect at;
    if (position) {
        OverlayHost* host = OverlayHost::of(view);
        // The menu is placed in the host's coordinates, so a global point has to be mapped first;
        // with no host it is used as it is. The 1x1 rectangle makes the point serve as an anchor.
        const QPoint local = host ? host->mapFromGlobal(*position) : *position;
        at = QRect(local, QSize(1, 1));
    } else {
        at = menuBelow(view);
    }
    QList<AppMenuEntry> entries{
        sourceItem(ExerciseVideoSource::catalog,
                   hasVideo ? AppLang::t(QStringLiteral("Cambia video dal catalogo")) : AppLang::t(QStringLiteral("Cerca dal catalogo")),
                   false),
        sourceItem(ExerciseVideoSource::upload,
                   hasVideo ? AppLang::t(QStringLiteral("Carica un altro video")) : AppLang::t(QStringLiteral("Carica un video")),
                   true)};
    AppMenuConstraints limits{px(190), px(320)};
    const std::optional<QVariant> chosen = co_await showAppMenu(view, entries, at, limits);
    // No choice means the menu was dismissed. This is tested before the cast, because 0 is a real
    // value (catalog).
    if (!chosen) co_return std::nullopt;
    co_return static_cast<ExerciseVideoSource>(chosen->toInt());
}

// Tries the cheapest answer first: the exercise's own id, then a match by name in the trainer's
// list, and only then a create request. The exercise is taken by value so that the coroutine keeps
// its own copy over the waits; the container is only a reference, so after a wait it is reached
// through alive.
QCoro::Task<std::optional<QString>> resolveExerciseId(core::ProviderContainer& container, QJsonObject exercise) {
    const QString own = json::textOf(exercise.value(L("id"))).trimmed();
    if (!own.isEmpty()) co_return own;
    const QString name = json::textOf(exercise.value(L("name"))).trimmed();
    if (name.isEmpty()) co_return std::nullopt;
    // The run's providers may end while a request is out.
    QPointer<core::ProviderContainer> alive(&container);
    // Read before the first wait and held by shared_ptr, so the later create request does not need
    // the container.
    std::shared_ptr<TrainerService> service = container.read(trainerServiceProvider);
    QList<QJsonObject> list;
    // A list already loaded spares a request; otherwise it is fetched straight from the service.
    // An exception from the service is not caught here and reaches the caller.
    const auto cached = container.read(trainerExercisesProvider);
    if (cached.hasValue()) list = cached.value();
    else list = co_await service->getExercises();
    // Names match without regard to case or outer spaces: " Panca Piana" finds "panca piana". The
    // first match with an id wins, and entries without an id are passed over. Without this search
    // the same exercise would be created again under the same name.
    const QString lower = name.toLower();
    for (const QJsonObject& e : list) {
        const QString id = json::textOf(e.value(L("id")));
        if (!id.isEmpty() && json::textOf(e.value(L("name"))).trimmed().toLower() == lower) co_return id;
    }
    // A "muscle" key, when present, decides alone, and "muscle_group" is read only in its absence.
    // An empty text from either becomes "full-body".
    QString muscle = json::textOf(exercise.contains(L("muscle")) ? exercise.value(L("muscle")) : exercise.value(L("muscle_group")));
    if (muscle.isEmpty()) muscle = QStringLiteral("full-body");
    const QJsonObject body{{"name", name}, {"muscle", muscle}, {"type", "weight_reps"}};
    const QJsonObject created = co_await service->createExercise(body);
    // The loaded list does not hold the new exercise yet; dropping it lets the next name search
    // find it.
    if (alive) alive->invalidate(trainerExercisesProvider);
    const QString id = json::textOf(created.value(L("id")));
    if (id.isEmpty()) co_return std::nullopt;
    co_return id;
}

QCoro::Task<std::optional<QJsonObject>> showExerciseVideoSourceFlow(QWidget* view, core::ProviderContainer& container,
                                                                    QJsonObject exercise, std::optional<QPoint> position) {
    // The calling widget may be destroyed while the menu is open, so from here on it is used only
    // through this pointer.
    QPointer<QWidget> caller(view);
    const bool hasVideo = exercise_media::exerciseVideoUrl(exercise).has_value();
    const std::optional<ExerciseVideoSource> source = co_await showExerciseVideoSourceMenu(view, hasVideo, position);
    if (!source || !caller) co_return std::nullopt;
    std::shared_ptr<TrainerService> service = container.read(trainerServiceProvider);
    // The run's providers may end while the picker or a request is out.
    QPointer<core::ProviderContainer> c(&container);
    // Told when resolveExerciseId finds neither an id nor a name to work with, or when a created
    // exercise came back without an id.
    const auto noId = [caller] {
        if (caller)
            showAppToast(caller, AppLang::t(QStringLiteral("Esercizio senza nome: salva prima l'allenamento")),
                         ToastOptions::errorIf(true));
    };
    // Both branches run inside this block, so an exception from the picker, the id lookup or the
    // request ends in the one handler below.
    try {
        if (*source == ExerciseVideoSource::catalog) {
            // The exercise's own id is handed to the picker as the one to exclude.
            const QString exclude = json::textOf(exercise.value(L("id")));
            const std::optional<QString> name = exercise.value(L("name")).isString()
                                                    ? std::optional<QString>(exercise.value(L("name")).toString())
                                                    : std::nullopt;
            // The loader owns a share of the service, so it can still run if the container ends
            // while the picker is open.
            CatalogVideoPickerLoader loader = [service]() { return service->getExercises(); };
            const std::optional<QJsonObject> chosen = co_await showExerciseCatalogVideoPicker(caller, name, loader, exclude, c.data());
            if (!chosen || !c) co_return std::nullopt;
            // The id is resolved only after a video was chosen, because resolving may create an
            // exercise; a cancelled picker thus leaves nothing behind on the backend.
            const std::optional<QString> id = co_await resolveExerciseId(*c, exercise);
            if (!c) co_return std::nullopt;  // the run ended: nothing more is sent for it
            if (!id) {
                noId();
                co_return std::nullopt;
            }
            const QString sourceId = json::textOf(chosen->value(L("id")));
            const std::optional<QString> learnName = json::textOf(exercise.value(L("name")));
            const QJsonObject reply = co_await service->useCatalogVideo(*id, sourceId, learnName);
            if (c) c->invalidate(trainerExercisesProvider);
            if (caller)
                showAppToast(caller, AppLang::tArgs(QStringLiteral("Video preso da {n}"),
                                                    {{"n", json::textOf(chosen->value(L("name")))}}));
            co_return reply;
        }
        // Three outcomes: none (cancelled, ends silently), an error text (shown as a toast), or
        // the file's name and bytes. This call is not awaited, unlike the catalogue picker.
        const std::optional<PickedVideo> picked = pickVideoCompat(kExerciseVideoMaxBytes);
        if (!picked) co_return std::nullopt;
        if (picked->error) {
            if (caller) showAppToast(caller, *picked->error, ToastOptions::errorIf(true));
            co_return std::nullopt;
        }
        if (!c) co_return std::nullopt;
        const std::optional<QString> id = co_await resolveExerciseId(*c, exercise);
        if (!c) co_return std::nullopt;
        if (!id) {
            noId();
            co_return std::nullopt;
        }
        // Kept in a QPointer because the host, like the card, may be gone when the upload ends;
        // both are tested before the card is removed.
        QPointer<OverlayHost> host = caller ? OverlayHost::of(caller) : nullptr;
        QPointer<QWidget> progress;
        if (host) {
            progress = new UploadProgress(AppLang::t(QStringLiteral("Caricamento video…")));
            OverlayEntryOptions options;
            options.modal = true;
            options.dimColor = QColor(0, 0, 0, 90);
            host->insert(progress, options);
        }
        QJsonObject reply;
        try {
            reply = co_await service->uploadExerciseVideo(*id, picked->bytes, picked->name);
        } catch (...) {
            // The card is modal, so it must go on failure too, or it would keep covering the
            // window. The rethrow leaves the log line and the toast to the outer handler.
            if (host && progress) host->remove(progress);
            throw;
        }
        if (host && progress) host->remove(progress);
        if (c) c->invalidate(trainerExercisesProvider);
        if (caller) showAppToast(caller, AppLang::t(QStringLiteral("Video caricato")));
        co_return reply;
    } catch (...) {
        core::logLine(QStringLiteral("[VideoSource] video not applied"));
        if (caller) showAppToast(caller, AppLang::t(QStringLiteral("Video non applicato")), ToastOptions::errorIf(true));
    }
    co_return std::nullopt;
}
