// The builder's actions that reach the backend at once: an entry's detail
// dialog (with the saving of a trainer-shared exercise), its video from the
// catalogue or an upload, and the client's own new exercise.

#include "screens/client/workout/client_workout_builder.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "l10n/app_lang.h"
#include "providers/client_data_providers.h"
#include "providers/client_service_provider.h"
#include "services/client_service.h"
#include "utils/api_error_text.h"
#include "utils/cardio.h"
#include "utils/video_links.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_menu.h"
#include "widgets/app_toast.h"
#include "widgets/builder_paint.h"
#include "widgets/builder/client_builder_state.h"
#include "widgets/library/catalog_video_picker.h"
#include "widgets/library/exercise_detail_dialog.h"
#include "widgets/library/exercise_video_source.h"
#include "widgets/file_pickers.h"
#include "widgets/layout.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>

namespace {

using L = QLatin1StringView;

// The first catalogue item whose lower-cased name equals the lower-cased name (none: -1).
int builderLibraryIndexOf(const QList<QJsonObject>& library, const QString& name) {
    // Only case is folded: "Panca Piana" finds "panca piana", but a space at the end of a name
    // keeps two names apart. When the catalogue holds a name twice, the earlier item wins.
    // applyEntryVideoSource reads the -1 as "this exercise has to be created first".
    const QString wanted = name.toLower();
    for (int i = 0; i < library.size(); ++i)
        if (json::textOf(library.at(i).value(L("name"))).toLower() == wanted) return i;
    return -1;
}

// Wraps a list already in hand as a task, because the video picker's loader has to return one. The
// list is taken by value so that it lives in the coroutine's frame and not in the caller's.
QCoro::Task<QList<QJsonObject>> libraryNow(QList<QJsonObject> library) { co_return library; }

// The returned loader owns its copy of the list and can be called more than once. A picker opened
// with it shows the catalogue as it was at that moment; a later setLibrary does not reach it.
CatalogVideoPickerLoader builderLibraryLoader(QList<QJsonObject> library) {
    return [library] { return libraryNow(library); };
}

// The detail dialog's replace-video action: the video menu under its button, then the source.
QCoro::Task<std::optional<QString>> replaceEntryVideo(QPointer<ClientWorkoutBuilderPage> self, int uid, QString typedName,
                                                      QWidget* anchor) {
    // The page can be gone by the time the dialog's button runs this, hence the QPointer and the
    // test before the first use. It is a free coroutine, so its arguments live in its own frame
    // and do not depend on the lambda that started it.
    if (!self) co_return std::nullopt;
    // The entry is read only to tell the menu whether a video exists. The pointer is not used
    // after the await, since the entry may have been removed meanwhile; the uid is what gets
    // passed on.
    const ClientExerciseEntry* en = self->state().model.entry(uid);
    const bool hasVideo = en && ((en->videoUrl && !en->videoUrl->isEmpty()) || (en->videoId && !en->videoId->isEmpty()));
    const std::optional<ExerciseVideoSource> source = co_await showExerciseVideoSourceMenu(anchor, hasVideo);
    // While the menu was open the page may have been closed, or the menu may have been left
    // without a choice. Both end as "no new video".
    if (!self || !source) co_return std::nullopt;
    // The name in the dialog's field goes along because it is not stored in the entry until the
    // dialog is confirmed. If it is not blank it takes precedence over the entry's name when the
    // exercise is looked up or created.
    co_return co_await self->applyEntryVideoSource(uid, *source, typedName);
}

QCoro::Task<bool> saveGrantOf(QPointer<ClientWorkoutBuilderPage> self, QJsonObject grant) {
    // Bound to the detail dialog's save action, which can hold only a weak pointer to the page. A
    // closed page answers false, the same as a save that failed.
    if (!self) co_return false;
    co_return co_await self->saveSharedGrant(grant);
}

}  // namespace

// Works in four stages: let the user choose the video, find or create the exercise of that name,
// attach the video to it in the backend, then copy the new URL and id into the entry and the
// loaded catalogue. Local data is touched only after the backend has answered, so a cancelled or
// failed run leaves the entry as it was. The result is empty in those cases.
QCoro::Task<std::optional<QString>> ClientWorkoutBuilderPage::applyEntryVideoSource(int uid, ExerciseVideoSource source,
                                                                                    QString nameOverride) {
    QPointer<ClientWorkoutBuilderPage> self(this);
    const ClientExerciseEntry* e = m_state->model.entry(uid);
    if (!e) co_return std::nullopt;
    // A blank override falls back to the entry's name: "  Squat " gives "Squat", while "   " gives
    // e->name.
    const QString name = nameOverride.trimmed().isEmpty() ? e->name : nameOverride.trimmed();
    // Everything needed from the entry is copied here. The pointer must not be used after a
    // suspension, because the model can change while a picker or a request is running; the entry
    // is looked up again by uid at the end.
    const QString muscle = e->muscle, type = e->type;
    const QList<QJsonObject> library = m_state->library();
    // The code after the awaits may run when the page no longer exists, so it reaches the
    // container through this local pointer and never through the member.
    core::ProviderContainer* container = &m_container;

    // Exactly one of the two is filled when the requests start: the catalogue item or the picked
    // file. The branch inside the try block relies on that.
    std::optional<QJsonObject> catalogChoice;
    std::optional<PickedVideo> file;
    if (source == ExerciseVideoSource::catalog) {
        const CatalogVideoPickerLoader loader = builderLibraryLoader(library);
        QCoro::Task<std::optional<QJsonObject>> picking = showExerciseCatalogVideoPicker(this, name, loader, std::nullopt, container);
        catalogChoice = co_await std::move(picking);
        if (!self || !catalogChoice) co_return std::nullopt;
    } else {
        // The pick has three outcomes: nothing chosen ends quietly, a file with an error shows
        // that error, and any other file goes on to the upload. The size limit is passed to the
        // picker, so no request is made for a file it turns down.
        file = pickVideoCompat(kExerciseVideoMaxBytes);
        if (!file) co_return std::nullopt;
        if (file->error) {
            showAppToast(this, *file->error, ToastOptions::errorIf(true));
            co_return std::nullopt;
        }
    }
    std::shared_ptr<ClientService> service = container->read(clientServiceProvider);
    QString newUrl, newId;
    // Every argument is a named value and every task a statement of its own:
    // GCC 12 may destroy a temporary of an awaiting expression twice.
    try {
        // The index is taken from the local copy of the catalogue, so it still fits the list even
        // if the page's library was replaced while the picker was open.
        const int at = builderLibraryIndexOf(library, name);
        QString id = at >= 0 ? json::textOf(library.at(at).value(L("id"))) : QString();
        if (at < 0) {
            // A new exercise is created with a muscle and a type even when the entry has none: an
            // entry without both is created as "full-body" and "Isolation". The entry itself keeps
            // its empty values.
            const QString ownMuscle = muscle.isEmpty() ? QStringLiteral("full-body") : muscle;
            const QString ownType = type.isEmpty() ? QStringLiteral("Isolation") : type;
            QCoro::Task<QJsonObject> creating = service->createExercise(ownMuscle, name, ownType);
            const QJsonObject created = co_await std::move(creating);
            id = json::textOf(created.value(L("id")));
        }
        // Both requests below address the exercise by this id, so there is nothing to attach the
        // video to without one.
        if (id.isEmpty()) co_return std::nullopt;
        QJsonObject reply;
        if (catalogChoice) {
            // Two ids are in play: `id` is the exercise that receives the video, `sourceId` the
            // catalogue item it is taken from.
            const QString sourceId = json::textOf(catalogChoice->value(L("id")));
            QCoro::Task<QJsonObject> taking = service->useCatalogVideo(id, sourceId);
            reply = co_await std::move(taking);
        } else {
            // The upload needs a file name, and a picked file can come without one.
            const QString fileName = file->name.isEmpty() ? QStringLiteral("video.mp4") : file->name;
            QCoro::Task<QJsonObject> uploading = service->uploadExerciseVideo(id, file->bytes, fileName);
            reply = co_await std::move(uploading);
        }
        // The reply may carry the URL, the id or both. An absent one becomes an empty string, and
        // the code below treats each of them on its own.
        newUrl = json::textOf(reply.value(L("video_url")));
        newId = json::textOf(reply.value(L("video_id")));
    } catch (...) {
        // A failure in creating, taking or uploading ends here. The toast needs the page as its
        // parent, so it is left out when the page has been closed; the caller gets an empty result
        // either way.
        if (self) showAppToast(self, AppLang::t(QStringLiteral("Caricamento video fallito")), ToastOptions::errorIf(true));
        co_return std::nullopt;
    }
    // The backend already holds the video at this point. A closed page only skips the local
    // update, and the URL is still returned below.
    if (self) {
        // A second lookup by uid, as the entry may have been removed during the requests. The
        // catalogue is updated even then.
        if (ClientExerciseEntry* entry = self->m_state->model.entry(uid)) {
            // An empty value does not overwrite what is there: a reply with only a video_id leaves
            // the entry's old URL in place.
            if (!newUrl.isEmpty()) entry->videoUrl = newUrl;
            if (!newId.isEmpty()) entry->videoId = newId;
        }
        // The change is made on a copy which then replaces the list in the state. Every item with
        // this name gets the new video, not just the first one that the lookup above found. The
        // loop only alters items already in the list, so an exercise created a moment ago is not
        // added here.
        QList<QJsonObject> updated = self->m_state->library();
        for (QJsonObject& item : updated) {
            if (json::textOf(item.value(L("name"))).toLower() != name.toLower()) continue;
            if (!newUrl.isEmpty()) item.insert(QStringLiteral("video_url"), newUrl);
            if (!newId.isEmpty()) item.insert(QStringLiteral("video_id"), newId);
        }
        self->m_state->setLibrary(std::move(updated));
        // Comes after both the entry and the library are set, so listeners redraw once and see the
        // two in agreement.
        self->m_state->notifyChanged();
    }
    // The URL from the reply comes first, then one built from the video id. With neither, the
    // caller is told that there is no new URL to show, although an entry that still exists has
    // been updated where it could be.
    if (!newUrl.isEmpty()) co_return newUrl;
    const QString fromId = newId.isEmpty() ? QString() : exerciseVideoUrlFromId(newId);
    if (!fromId.isEmpty()) co_return fromId;
    co_return std::nullopt;
}

// The same flow as the detail dialog's replace action, but started from the entry itself: `at` is
// handed to the menu as its position, and the entry's stored name is used because no other name
// has been typed.
QCoro::Task<void> ClientWorkoutBuilderPage::entryVideoMenu(int uid, std::optional<QPoint> at) {
    QPointer<ClientWorkoutBuilderPage> self(this);
    const ClientExerciseEntry* e = m_state->model.entry(uid);
    if (!e) co_return;
    const bool hasVideo = (e->videoUrl && !e->videoUrl->isEmpty()) || (e->videoId && !e->videoId->isEmpty());
    const std::optional<ExerciseVideoSource> source = co_await showExerciseVideoSourceMenu(this, hasVideo, at);
    if (!self || !source) co_return;
    // The empty name makes applyEntryVideoSource fall back to the entry's name. Its result is
    // dropped, since it has already written the video into the entry and notified the state.
    QCoro::Task<std::optional<QString>> applying = self->applyEntryVideoSource(uid, *source, QString());
    co_await std::move(applying);
}

// Answers true only when the backend accepted the save; a grant without an exercise_id is turned
// down before any request. The outcome does not depend on the page still being open, only the
// toasts do.
QCoro::Task<bool> ClientWorkoutBuilderPage::saveSharedGrant(QJsonObject grant) {
    QPointer<ClientWorkoutBuilderPage> self(this);
    const QString id = json::textOf(grant.value(L("exercise_id")));
    if (id.isEmpty()) co_return false;
    core::ProviderContainer* container = &m_container;
    std::shared_ptr<ClientService> service = container->read(clientServiceProvider);
    try {
        // The service is held by a shared pointer in this frame, which keeps it alive for as long
        // as the request runs.
        co_await service->saveSharedExercise(id);
    } catch (...) {
        if (self)
            showAppToast(self, AppLang::tArgs(QStringLiteral("Non salvato: {e}"), {{QStringLiteral("e"), apiErrorText(std::current_exception())}}),
                         ToastOptions::errorIf(true));
        co_return false;
    }
    // The cached grants are stale after the save. This is the provider showEntryDetail reads, so
    // dropping its value lets the next dialog show the exercise as saved. It happens even if the
    // page has closed, because the provider belongs to the container.
    container->invalidate(sharedExercisesProvider);
    if (self)
        showAppToast(self, AppLang::tArgs(QStringLiteral("\"{n}\" salvato nei tuoi esercizi"),
                                          {{QStringLiteral("n"), json::textOf(grant.value(L("name")))}}));
    co_return true;
}

// Gathers what the dialog shows from three places: the entry for its own values, the catalogue
// item of the same name for the descriptive texts, and the grants shared by the trainer for the
// save action. After the dialog closes, the edited values go back into the entry. An unknown uid
// opens nothing.
QCoro::Task<void> ClientWorkoutBuilderPage::showEntryDetail(int uid) {
    QPointer<ClientWorkoutBuilderPage> self(this);
    const ClientExerciseEntry* e = m_state->model.entry(uid);
    if (!e) co_return;
    const QList<QJsonObject> library = m_state->library();
    const int at = builderLibraryIndexOf(library, e->name);
    const std::optional<QJsonObject> item = at >= 0 ? std::optional<QJsonObject>(library.at(at)) : std::nullopt;
    // Only grants that are already loaded are used. While the provider is still loading, or after
    // it failed, the list stays empty and the dialog opens at once without a save action from a
    // grant.
    QList<QJsonObject> grants;
    const auto shared = m_container.read(sharedExercisesProvider);
    if (shared.hasValue()) grants = shared.value();
    // The lookup record for the grants: the name is always there, the catalogue id only when the
    // item was found and has one.
    QJsonObject probe{{"name", e->name}};
    if (item && !json::textOf(item->value(L("id"))).isEmpty()) probe.insert(QStringLiteral("exercise_id"), item->value(L("id")));
    const std::optional<QJsonObject> grant = sharedGrantFor(grants, probe);

    // Empty texts are left out of the map instead of being added as empty strings, so the dialog
    // can tell an absent value by its missing key.
    QJsonObject map{{"name", e->name}};
    if (!e->muscle.isEmpty()) map.insert(QStringLiteral("muscle"), e->muscle);
    if (!e->type.isEmpty()) map.insert(QStringLiteral("type"), e->type);
    if (e->videoId && !e->videoId->isEmpty()) map.insert(QStringLiteral("video_id"), *e->videoId);
    if (e->videoUrl && !e->videoUrl->isEmpty()) map.insert(QStringLiteral("video_url"), *e->videoUrl);
    // The video comes from one source as a whole. If the entry has a video_id but no URL, the
    // catalogue's URL is not added, since it could belong to a different video. Only an entry with
    // neither takes both keys from the catalogue.
    const bool ownVideo = (e->videoId && !e->videoId->isEmpty()) || (e->videoUrl && !e->videoUrl->isEmpty());
    if (!ownVideo && item)
        for (const char* key : {"video_id", "video_url"})
            if (item->contains(QLatin1String(key))) map.insert(QLatin1String(key), item->value(QLatin1String(key)));
    // The training values come from the entry and never from the catalogue: they are this
    // workout's own.
    map.insert(QStringLiteral("sets"), e->sets);
    map.insert(QStringLiteral("reps"), e->reps);
    map.insert(QStringLiteral("rest"), e->rest);
    map.insert(QStringLiteral("is_cardio"), e->isCardio());
    map.insert(QStringLiteral("duration_min"), e->durationMin);
    // Difficulty, description and steps are not taken from the entry. A key the catalogue item
    // lacks stays out of the map, and an exercise unknown to the catalogue has none of the three.
    if (item)
        for (const char* key : {"difficulty", "description", "steps"})
            if (item->contains(QLatin1String(key))) map.insert(QLatin1String(key), item->value(QLatin1String(key)));

    ExerciseDetailDialogOptions options;
    options.accent = builderMuscleColor(e->muscle);
    options.editable = true;
    // Captures the weak page pointer and the uid, not `this` or the entry pointer, because the
    // button can be pressed long after either has become invalid.
    options.onReplaceVideo = [self, uid](QString typedName, QWidget* anchor) { return replaceEntryVideo(self, uid, typedName, anchor); };
    // The save action is set only when a grant matches this exercise. The grant is copied into the
    // lambda so that it does not refer to a local of this function.
    if (grant) {
        const QJsonObject g = *grant;
        options.onSave = [self, g] { return saveGrantOf(self, g); };
    }
    options.alreadySaved = isSharedGrantSaved(grant);
    const std::optional<ExerciseDetailEditResult> result = co_await showExerciseDetailDialog(this, map, options);
    // Leaving the dialog without a result discards the edited fields. A video replaced in the
    // meantime stays, because applyEntryVideoSource wrote it to the entry directly.
    if (!self || !result) co_return;
    // Only the fields named here are written back. The video is left alone on purpose: overwriting
    // it with values read before the dialog opened would undo a replacement made inside it.
    if (ClientExerciseEntry* entry = self->m_state->model.entry(uid)) {
        entry->name = result->name;
        entry->sets = result->sets;
        entry->reps = result->reps;
        entry->rest = result->rest;
        entry->durationMin = result->durationMin;
    }
    self->m_state->notifyChanged();
}

// ---- The client's own exercise ----

QStringList customExerciseMuscles(const QList<QJsonObject>& library) {
    // Duplicates are compared exactly, so "Petto" and "petto" count as two groups, and the sort
    // puts capital letters before small ones. The list is never empty, which gives the
    // custom-exercise form a group to preselect: its first one, "petto" with the fixed groups.
    QStringList out;
    for (const QJsonObject& e : library) {
        const QString m = json::textOf(e.value(L("muscle")));
        if (!m.isEmpty() && !out.contains(m)) out.append(m);
    }
    std::sort(out.begin(), out.end());
    if (out.isEmpty())
        out = {QStringLiteral("petto"), QStringLiteral("schiena"), QStringLiteral("spalle"), QStringLiteral("gambe"),
               QStringLiteral("bicipiti"), QStringLiteral("tricipiti"), QStringLiteral("addominali"), QStringLiteral("cardio")};
    return out;
}

namespace {

// The dialog's state and its whole view, redrawn on every change.
class CustomExerciseForm : public QWidget {
public:
    // At most one of the two is set, and both empty means no video. addVideo keeps this by
    // replacing the whole struct instead of a single field.
    struct Video {
        std::optional<PickedVideo> file;
        std::optional<QJsonObject> catalog;
    };
    CustomExerciseForm(QStringList muscles, QList<QJsonObject> library, std::function<QCoro::Task<void>(CustomExerciseForm*)> onCreate)
        : m_muscles(std::move(muscles)), m_library(std::move(library)), m_onCreate(std::move(onCreate)) {
        setObjectName(QStringLiteral("customExerciseForm"));
        // value(0) yields an empty string for an empty list, where at(0) would not be allowed.
        m_muscle = m_muscles.value(0);
        auto* col = new QVBoxLayout(this);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(px(8));
        m_name = new QLineEdit(this);
        m_name->setObjectName(QStringLiteral("customName"));
        m_name->setPlaceholderText(AppLang::t(QStringLiteral("Nome esercizio")));
        m_name->setFixedHeight(px(44));
        m_name->setStyleSheet(QStringLiteral("QLineEdit{background:%1;border:%2px solid %3;border-radius:%4px;color:%5;font-size:%6px;"
                                             "font-weight:600;padding:0 %7px;}QLineEdit:focus{border:%8px solid %9;}")
                                  .arg(ClientColors::fg(0.04).name(QColor::HexArgb))
                                  .arg(std::max(1, px(1)))
                                  .arg(ClientColors::fg(0.10).name(QColor::HexArgb))
                                  .arg(px(12))
                                  .arg(ClientColors::textPrimary().name())
                                  .arg(px(15))
                                  .arg(px(12))
                                  .arg(std::max(2, px(2)))
                                  .arg(AppColors::primary().name()));
        // textEdited reports typing by the user and not text set by code. The old error disappears
        // with the first keystroke, and the view is rebuilt only if there was an error to clear.
        connect(m_name, &QLineEdit::textEdited, this, [this] {
            if (!m_error.isEmpty()) {
                m_error.clear();
                refresh();
            }
        });
        col->addWidget(m_name);
        m_errorLabel = ui::text(QString(), ui::TextStyle::of(12.5, 700, ClientColors::danger()), this);
        m_errorLabel->setObjectName(QStringLiteral("customError"));
        m_errorLabel->setWordWrap(true);
        col->addWidget(m_errorLabel);
        col->addWidget(caption(QStringLiteral("GRUPPO MUSCOLARE")));
        QList<AppDropdownItem> items;
        for (const QString& m : m_muscles) items.append({m, m});
        m_dropdown = new AppDropdown(m_muscle, items, [this](const QVariant& v) {
            m_muscle = v.toString();
            refresh();
        }, this);
        m_dropdown->setObjectName(QStringLiteral("customMuscle"));
        col->addWidget(m_dropdown);
        col->addWidget(caption(QStringLiteral("VIDEO")));
        m_videoHost = new QWidget(this);
        auto* vr = new QVBoxLayout(m_videoHost);
        vr->setContentsMargins(0, 0, 0, 0);
        col->addWidget(m_videoHost);
        auto* hint = ui::text(AppLang::t(QStringLiteral("Il video è tuo: lo vedrai in tutti i tuoi allenamenti con questo esercizio.")),
                              ui::TextStyle::of(12, 500, ClientColors::fg(0.45)), this);
        hint->setWordWrap(true);
        col->addWidget(hint);
        // The focus is requested through the event loop because the field is not yet part of a
        // shown dialog while the constructor runs. With m_name as the context object the call is
        // dropped if the field is destroyed first.
        QMetaObject::invokeMethod(m_name, [n = m_name] { n->setFocus(); }, Qt::QueuedConnection);
        refresh();
    }

    // Trimmed here, so a name of spaces only counts as empty in createCustomExercise and no stray
    // spaces reach the backend.
    QString name() const { return m_name->text().trimmed(); }
    QString muscle() const { return m_muscle; }
    const Video& video() const { return m_video; }
    bool busy() const { return m_busy; }
    void setBusy(bool busy) {
        m_busy = busy;
        refresh();
    }
    void setError(const QString& error) {
        m_error = error;
        refresh();
    }
    // The dialog creates its buttons after the form, so they arrive later than the constructor's
    // first refresh. From here on the form drives their enabled state and the label of the create
    // button.
    void setActions(AppActionButton* cancel, AppActionButton* create) {
        m_cancel = cancel;
        m_create = create;
        refresh();
    }

    // The source menu is anchored to the current add button. After each await the form is tested
    // again, since the dialog can be closed while the menu or the catalogue picker is open. A
    // cancelled choice leaves the form as it is.
    QCoro::Task<void> addVideo() {
        QPointer<CustomExerciseForm> self(this);
        const std::optional<ExerciseVideoSource> source = co_await showExerciseVideoSourceMenu(m_addVideo, false);
        if (!self || !source) co_return;
        if (*source == ExerciseVideoSource::catalog) {
            const CatalogVideoPickerLoader loader = builderLibraryLoader(self->m_library);
            QCoro::Task<std::optional<QJsonObject>> picking = showExerciseCatalogVideoPicker(self, self->name(), loader);
            const std::optional<QJsonObject> chosen = co_await std::move(picking);
            if (!self || !chosen) co_return;
            self->m_video = Video{std::nullopt, *chosen};
        } else {
            std::optional<PickedVideo> picked = pickVideoCompat(kExerciseVideoMaxBytes);
            if (!picked) co_return;
            if (picked->error) {
                // Set directly instead of through setError, because the refresh at the end of the
                // function redraws the form anyway.
                self->m_error = *picked->error;
            } else {
                self->m_video = Video{std::move(picked), std::nullopt};
            }
        }
        self->refresh();
    }

    // Brings every widget in line with m_error, m_busy, m_muscle and m_video. Code that changes
    // one of these has to call it afterwards; nothing else updates the view.
    void refresh() {
        m_errorLabel->setText(m_error);
        m_errorLabel->setVisible(!m_error.isEmpty());
        m_name->setEnabled(!m_busy);
        m_dropdown->setValue(m_muscle);
        QLayout* vr = m_videoHost->layout();
        // The old row is hidden at once but deleted later: refresh can be running inside the click
        // handler of a button in that row, and deleting it directly would destroy the button in
        // the middle of its own call. The layout item taken out belongs to the caller, so it is
        // deleted here.
        while (QLayoutItem* it = vr->takeAt(0)) {
            if (it->widget()) {
                it->widget()->hide();
                it->widget()->deleteLater();
            }
            delete it;
        }
        // The button it pointed to is about to be deleted. It is set again only if the add button
        // is built below.
        m_addVideo = nullptr;
        if (!m_video.file && !m_video.catalog) {
            // The returned task is not kept. The coroutine goes on by itself, which is why
            // addVideo watches the form through a QPointer.
            auto* add = new AppActionButton(AppLang::t(QStringLiteral("Aggiungi video")), [this] { addVideo(); },
                                            AppActionVariant::neutral, m_videoHost);
            add->setObjectName(QStringLiteral("customAddVideo"));
            add->setEnabledOverride(!m_busy);
            m_addVideo = add;
            vr->addWidget(add);
        } else {
            auto* row = new QWidget(m_videoHost);
            row->setObjectName(QStringLiteral("customVideoRow"));
            auto* r = new QHBoxLayout(row);
            r->setContentsMargins(0, 0, 0, 0);
            r->setSpacing(px(8));
            // Copied into a plain bool so that the icon's painter, which runs later, does not read
            // m_video after it has changed.
            const bool file = m_video.file.has_value();
            auto* icon = new builder_paint::PaintedButton(
                [file](QPainter& p, const QRectF& box, bool) {
                    if (file) builder_paint::plus(p, box.adjusted(3, 3, -3, -3), AppColors::primary());
                    else builder_paint::video(p, box, AppColors::primary());
                },
                {}, row);
            icon->setFixedSize(px(18), px(18));
            icon->setFocusPolicy(Qt::NoFocus);
            r->addWidget(icon);
            const QString text = file ? m_video.file->name
                                      : AppLang::tArgs(QStringLiteral("Dal catalogo: {n}"),
                                                       {{QStringLiteral("n"), json::textOf(m_video.catalog->value(L("name")))}});
            auto* label = ui::text(text, ui::TextStyle::of(13.5, 600, ClientColors::textPrimary()), row);
            label->setObjectName(QStringLiteral("customVideoText"));
            r->addWidget(label, 1);
            // While the form is busy the button gets an empty handler, so the video on display
            // cannot be dropped during its upload. Otherwise a click resets the video and the
            // refresh brings the add button back.
            auto* remove = new builder_paint::PaintedButton(
                [](QPainter& p, const QRectF& box, bool h) {
                    const double s = pxF(10);
                    builder_paint::cross(p, QRectF(box.center().x() - s / 2, box.center().y() - s / 2, s, s),
                                         h ? ClientColors::danger() : ClientColors::textSecondary());
                },
                m_busy ? std::function<void()>() : std::function<void()>([this] {
                    m_video = Video{};
                    refresh();
                }),
                row);
            remove->setObjectName(QStringLiteral("customVideoRemove"));
            remove->setAccessibleName(AppLang::t(QStringLiteral("Rimuovi")));
            remove->setFixedSize(px(26), px(26));
            r->addWidget(remove);
            vr->addWidget(row);
        }
        // Both button pointers are null until setActions has run, and the constructor calls
        // refresh before that.
        if (m_cancel) m_cancel->setEnabledOverride(!m_busy);
        if (m_create) {
            m_create->setEnabledOverride(!m_busy);
            m_create->setLabel(m_busy ? AppLang::t(QStringLiteral("Creo…")) : AppLang::t(QStringLiteral("Crea")));
        }
    }

    std::function<QCoro::Task<void>(CustomExerciseForm*)> onCreate() const { return m_onCreate; }

private:
    // Takes the untranslated text and translates it itself, so callers must not translate it
    // first.
    QLabel* caption(const QString& text) {
        ui::TextStyle s = ui::TextStyle::of(11, 800, ClientColors::textSecondary());
        s.letterSpacing = 1.2;
        return ui::text(AppLang::t(text), s, this);
    }
    QStringList m_muscles;
    QList<QJsonObject> m_library;
    std::function<QCoro::Task<void>(CustomExerciseForm*)> m_onCreate;
    QString m_muscle;
    QString m_error;
    bool m_busy = false;
    Video m_video;
    QLineEdit* m_name = nullptr;
    QLabel* m_errorLabel = nullptr;
    AppDropdown* m_dropdown = nullptr;
    QWidget* m_videoHost = nullptr;
    QWidget* m_addVideo = nullptr;
    AppActionButton* m_cancel = nullptr;
    AppActionButton* m_create = nullptr;
};

}  // namespace

namespace {

// "Crea": the exercise, then its video; the dialog closes and the library
// reloads to show it; a failure keeps the dialog with its inputs.
QCoro::Task<void> createCustomExercise(QPointer<ClientWorkoutBuilderPage> self, core::ProviderContainer* container,
                                       QPointer<CustomExerciseForm> form, std::shared_ptr<std::function<void()>> closeSlot) {
    // Checks the name, locks the form, makes the requests, and then either unlocks the form with
    // an error or closes the dialog. Form and page are weak pointers because each can vanish
    // during a request.
    if (!form) co_return;
    const QString name = form->name();
    if (name.isEmpty()) {
        form->setError(AppLang::t(QStringLiteral("Inserisci un nome")));
        co_return;
    }
    // The form is locked before the first suspension. The create button tests busy(), so a second
    // click cannot start a second exercise while this one is being made.
    form->setError(QString());
    form->setBusy(true);
    // Muscle and video are copied out of the form, which may no longer exist when the second
    // request needs them.
    const QString muscle = form->muscle();
    const CustomExerciseForm::Video video = form->video();
    std::shared_ptr<ClientService> service = container->read(clientServiceProvider);
    try {
        QCoro::Task<QJsonObject> creating = service->createExercise(muscle, name);
        const QJsonObject created = co_await std::move(creating);
        const QString id = json::textOf(created.value(L("id")));
        // The video needs the id of the new exercise, so the two requests cannot be swapped or run
        // together. With no video chosen the exercise alone is enough.
        if (!id.isEmpty() && video.catalog) {
            const QString sourceId = json::textOf(video.catalog->value(L("id")));
            QCoro::Task<QJsonObject> taking = service->useCatalogVideo(id, sourceId);
            co_await std::move(taking);
        } else if (!id.isEmpty() && video.file) {
            const QString fileName = video.file->name.isEmpty() ? QStringLiteral("video.mp4") : video.file->name;
            QCoro::Task<QJsonObject> uploading = service->uploadExerciseVideo(id, video.file->bytes, fileName);
            co_await std::move(uploading);
        }
    } catch (...) {
        // Unlocking lets the user try again with the same name, muscle and video, all of which the
        // form still holds.
        if (form) {
            form->setBusy(false);
            form->setError(AppLang::t(QStringLiteral("Creazione fallita, riprova")));
        }
        co_return;
    }
    // The slot is filled when the dialog builds its buttons, and it is called only while the form
    // still exists, so a dialog that has already gone is not popped a second time.
    if (form && *closeSlot) (*closeSlot)();
    if (!self) co_return;
    ClientBuilderState& state = self->state();
    // The search is set to the new name and both filters are opened. Otherwise a filter left on
    // "petto" could hide a new exercise for "gambe" from the list.
    state.search = name;
    state.muscleFilter = ExerciseSearchIndex::kAll;
    state.typeFilter = ExerciseSearchIndex::kAll;
    // Set before the notification, so that listeners see the new search and the loading state
    // together and do not show an empty result first.
    state.libraryLoading = true;
    state.notifyChanged();
    co_await self->loadLibrary();
}

}  // namespace

// Links three parts that come into being at different times: the creation callback, the form that
// calls it, and the dialog route that it has to close. The shared close slot joins them.
QCoro::Task<void> ClientWorkoutBuilderPage::showCreateCustomExercise() {
    QPointer<ClientWorkoutBuilderPage> self(this);
    core::ProviderContainer* container = &m_container;
    // Shared and still empty, because the callback is made before any route exists. actionsBuilder
    // puts the closing function in, and createCustomExercise finds it through the same pointer.
    auto closeSlot = std::make_shared<std::function<void()>>();
    // A plain lambda that only starts the coroutine. Its captures are passed on as arguments and
    // live in the coroutine's frame, so the callback itself may be destroyed while the creation is
    // still running.
    const auto create = [self, container, closeSlot](CustomExerciseForm* form) {
        return createCustomExercise(self, container, QPointer<CustomExerciseForm>(form), closeSlot);
    };
    auto* form = new CustomExerciseForm(customExerciseMuscles(m_state->library()), m_state->library(), create);
    AppDialogOptions<bool> options;
    // A click beside the dialog does not close it, which would lose the typed name and the chosen
    // video.
    options.barrierDismissible = false;
    options.actionsBuilder = [form, closeSlot](const DialogRoute<bool>& route) {
        *closeSlot = [route] { route.pop(true); };
        auto* cancel = new AppActionButton(AppLang::t(QStringLiteral("Annulla")), [route] { route.dismiss(); });
        cancel->setObjectName(QStringLiteral("customCancel"));
        auto* createButton = new AppActionButton(AppLang::t(QStringLiteral("Crea")), {}, AppActionVariant::primary);
        createButton->setObjectName(QStringLiteral("customCreate"));
        createButton->setIcon(AppIcons::add);
        // The handler looks at busy() itself besides the disabled look of the button. It is
        // attached after construction and drops the task, as createCustomExercise reports its
        // outcome through the form.
        createButton->setOnPressed([form] {
            if (!form->busy()) form->onCreate()(form);
        });
        form->setActions(cancel, createButton);
        return QList<QWidget*>{cancel, createButton};
    };
    const QString title = AppLang::t(QStringLiteral("Nuovo esercizio"));
    // The dialog's answer is not needed: by the time it closes with true, createCustomExercise has
    // done the creation and goes on to reload the library.
    QCoro::Task<std::optional<bool>> dialog = showAppDialog<bool>(this, title, form, std::move(options));
    co_await std::move(dialog);
}
