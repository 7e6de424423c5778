/*
 * Decides whether sending workouts to a client should also let that client save the trainer's own
 * exercises, and returns the answer as a small JSON object. The last function drives the flow: it
 * reads the profile and then the exercise library, each under a time limit, finds the personal
 * exercises in the chosen workouts, and asks in a dialog when the profile calls for it. Failed
 * reads give an empty object, so they don't block the caller, while an unanswered dialog gives
 * none. The name matching, split reading and sentence building are free of interface state and can
 * be used on their own.
 */
#include "widgets/library/exercise_share_consent.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "core/clock.h"
#include "core/json.h"
#include "core/log.h"
#include "core/provider_container.h"
#include "core/task_within.h"
#include "icons/app_glyph.h"
#include "l10n/app_lang.h"
#include "models/trainer_profile.h"
#include "providers/trainer_data_providers.h"
#include "providers/trainer_service_provider.h"
#include "services/trainer_service.h"
#include "utils/api_error_text.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_switch.h"
#include "widgets/layout.h"

#include <QHash>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPointer>
#include <QSet>
#include <QVBoxLayout>

namespace {

// Makes names comparable by trimming, collapsing inner whitespace and lowering case: "  Panca
// Piana " becomes "panca piana".
QString shareNorm(const QJsonValue& v) { return json::textOf(v).simplified().toLower(); }

// The value of `task` when it ends within `ms` on the program clock; none on failure or time-out.
template <typename T>
QCoro::Task<std::optional<T>> shareWithin(QCoro::Task<T> task, qint64 ms) {
    std::function<void(std::exception_ptr)> logFailure = [](std::exception_ptr e) {
        core::logLine(QStringLiteral("[ExerciseShare] reading the trainer's data failed: ") + apiErrorText(e));
    };
    // The task is held in a named variable before it is awaited, as is the log callback, so
    // neither is a temporary inside the co_await expression.
    QCoro::Task<std::optional<T>> waiting = core::valueWithin(std::move(task), ms, std::move(logFailure));
    co_return co_await std::move(waiting);
}

QJsonObject shareAnswer(bool share) { return QJsonObject{{QStringLiteral("share_exercises"), share}}; }

// The tappable "Non chiedere più" row with its check mark.
class DontAskRow : public KitTapRow {
public:
    explicit DontAskRow(std::function<void(bool)> onChanged) : m_onChanged(std::move(onChanged)) {
        setObjectName(QStringLiteral("exerciseShareDontAsk"));
        setLook(QColor(Qt::transparent), QColor(), 10);
        m_mark = new AppGlyphIcon(AppIcons::circle, 20, ClientColors::textTertiary());
        auto* row = ui::hbox({m_mark, ui::gap(10),
                              ui::text(AppLang::t(QString::fromUtf8("Non chiedere più")),
                                       ui::TextStyle::of(13.5, 600, ClientColors::textPrimary())),
                              ui::stretch()});
        ui::padding(row, 6, 8);
        setLayout(row);
        setOnPressed([this] {
            // The new state is set first, since the glyph, the colour, the "checked" property and
            // the callback all derive from it.
            m_on = !m_on;
            m_mark->setGlyph(m_on ? AppIcons::tickCircle : AppIcons::circle);
            m_mark->setColor(m_on ? AppColors::primary() : ClientColors::textTertiary());
            setProperty("checked", m_on);
            if (m_onChanged) m_onChanged(m_on);
        });
        setProperty("checked", false);
    }

private:
    std::function<void(bool)> m_onChanged;
    AppGlyphIcon* m_mark;
    bool m_on = false;
};

}  // namespace

// Lists the display names of owned exercises used by the given workouts, in order of first
// appearance. It indexes the library by id and by normalised name, then walks the workouts and
// looks each entry up in both.
QStringList personalExerciseNamesIn(const QList<QJsonObject>& library, const QStringList& workoutIds,
                                    const QList<QJsonObject>& workouts) {
    QHash<QString, QString> byId;
    QHash<QString, QString> byName;
    for (const QJsonObject& e : library) {
        // Library entries without an owner are not personal and stay out of both indexes.
        if (json::textOf(e.value(QLatin1String("owner_id"))).isEmpty()) continue;
        const QString id = json::textOf(e.value(QLatin1String("id")));
        const QString name = json::textOf(e.value(QLatin1String("name")));
        if (!id.isEmpty()) byId.insert(id, name);
        const QString norm = shareNorm(e.value(QLatin1String("name")));
        // When two owned exercises share a normalised name, the later one replaces the earlier in
        // this index; both remain reachable by id.
        if (!norm.isEmpty()) byName.insert(norm, name);
    }
    QStringList names;
    if (byId.isEmpty() && byName.isEmpty()) return names;
    QSet<QString> seen;
    for (const QJsonObject& workout : workouts) {
        if (!workoutIds.contains(json::textOf(workout.value(QLatin1String("id"))))) continue;
        const QJsonValue exercises = workout.value(QLatin1String("exercises"));
        if (!exercises.isArray()) continue;
        for (const QJsonValue& entry : exercises.toArray()) {
            if (!entry.isObject()) continue;
            const QJsonValue items = entry.toObject().value(QLatin1String("items"));
            // An entry with an "items" array is a group whose members are checked one by one. A
            // plain entry is wrapped in an array of one, so the same loop serves both.
            const QJsonArray members = items.isArray() ? items.toArray() : QJsonArray{entry};
            for (const QJsonValue& item : members) {
                if (!item.isObject()) continue;
                const QJsonObject map = item.toObject();
                const QString id = json::textOf(map.value(QLatin1String("exercise_id")));
                const QString norm = shareNorm(map.value(QLatin1String("name")));
                std::optional<QString> name;
                // The id wins over the name. An entry whose id is missing or unknown can still
                // match by name; an empty id can't match here because empty ids were not indexed.
                if (byId.contains(id)) {
                    name = byId.value(id);
                } else if (byName.contains(norm)) {
                    name = byName.value(norm);
                }
                if (!name) continue;
                // Repeats are detected by the entry's own id, or by its normalised name when it
                // has none. An exercise with id "7" in two chosen workouts is therefore listed
                // once.
                const QString key = id.isEmpty() ? norm : id;
                if (seen.contains(key)) continue;
                seen.insert(key);
                // The library's current name is preferred over the one stored in the workout,
                // which serves as fallback when the library entry has no name. If both are empty,
                // nothing is listed.
                const QString shown = name->isEmpty() ? json::textOf(map.value(QLatin1String("name"))) : *name;
                if (!shown.isEmpty()) names.append(shown);
            }
        }
    }
    return names;
}

// Accepts a schedule stored as an object keyed by day or as an array of day objects, and reduces
// both to one list of raw values before extracting ids. Any other shape gives an empty list.
QStringList workoutIdsOfSplit(const QJsonObject& split) {
    const QJsonValue schedule = split.value(QLatin1String("schedule"));
    QList<QJsonValue> values;
    if (schedule.isObject()) {
        const QJsonObject days = schedule.toObject();
        for (auto it = days.begin(); it != days.end(); ++it) values.append(it.value());
    } else if (schedule.isArray()) {
        for (const QJsonValue& day : schedule.toArray())
            if (day.isObject()) values.append(day.toObject().value(QLatin1String("workout_id")));
    }
    QStringList ids;
    for (const QJsonValue& v : values) {
        QJsonValue raw = v;
        if (v.isObject()) {
            const QJsonObject day = v.toObject();
            // A day object may carry the id under "workout_id" or "id". The first key wins by
            // being present, even if its value is empty, in which case the day is skipped below.
            raw = day.contains(QLatin1String("workout_id")) ? day.value(QLatin1String("workout_id")) : day.value(QLatin1String("id"));
        }
        const QString id = json::textOf(raw);
        // Rest days and blank values are not workouts; the text "null" is dropped as well.
        if (id.isEmpty() || id == QLatin1String("rest") || id == QLatin1String("null")) continue;
        // Keeps the first occurrence, so a workout scheduled on Monday and Thursday appears once.
        if (!ids.contains(id)) ids.append(id);
    }
    return ids;
}

QString exerciseShareSentence(const QStringList& names, const QString& clientName) {
    QStringList quoted;
    // At most two names are quoted, which keeps the sentence short; the rest are counted.
    for (const QString& name : names.mid(0, 2)) quoted << QString::fromUtf8("«") + name + QString::fromUtf8("»");
    const QString n = quoted.join(QStringLiteral(", "));
    QString opening;
    if (names.size() <= 1) {
        opening = AppLang::tArgs(QString::fromUtf8("{n} è un tuo esercizio."), {{QStringLiteral("n"), n}});
    } else if (names.size() == 2) {
        opening = AppLang::tArgs(QStringLiteral("{n} sono tuoi."), {{QStringLiteral("n"), n}});
    } else if (names.size() == 3) {
        opening = AppLang::tArgs(QStringLiteral("{n} e un altro sono tuoi."), {{QStringLiteral("n"), n}});
    } else {
        // Reached with four names or more. For A, B, C and D the count is 4 - 2, giving "«A», «B»
        // e altri 2 sono tuoi." Three names have their own branch because the wording is singular
        // there.
        opening = AppLang::tArgs(QStringLiteral("{n} e altri {k} sono tuoi."),
                                 {{QStringLiteral("n"), n}, {QStringLiteral("k"), names.size() - 2}});
    }
    return opening + QLatin1Char(' ') +
           AppLang::tArgs(QStringLiteral("Vuoi che {c} possa salvarli nella sua lista esercizi?"), {{QStringLiteral("c"), clientName}});
}

// Yields true for sharing and false for sending without it; cancelling dismisses the route without
// either value. The checkbox is reported separately through the callback on every toggle, so the
// caller must hold its state until the dialog ends.
QCoro::Task<std::optional<bool>> showExerciseShareDialog(QWidget* view, const QString& clientName, const QStringList& names,
                                                         std::function<void(bool)> onDontAskChanged) {
    if (!view) co_return std::nullopt;
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("exerciseShareContent"));
    auto* sentence = ui::text(exerciseShareSentence(names, clientName), ui::TextStyle::of(14, 500, ClientColors::textPrimary()));
    sentence->setObjectName(QStringLiteral("exerciseShareSentence"));
    sentence->setWordWrap(true);
    auto* note = ui::text(AppLang::t(QString::fromUtf8("Il video resta tuo: segue le tue modifiche e sparisce se cancelli "
                                                       "l'esercizio. Chi l'ha salvato non può pubblicarlo né inviarlo ad altri.")),
                          ui::TextStyle::of(12.5, 400, ClientColors::textSecondary()));
    note->setWordWrap(true);
    content->setLayout(ui::vbox({sentence, ui::gap(10), note, ui::gap(12), new DontAskRow(std::move(onDontAskChanged))}));
    AppDialogOptions<bool> options;
    options.actionsBuilder = [](const DialogRoute<bool>& route) {
        auto* cancel = new AppActionButton(AppLang::t(QStringLiteral("Annulla")), [route] { route.dismiss(); });
        cancel->setObjectName(QStringLiteral("exerciseShareCancel"));
        auto* keep = new AppActionButton(AppLang::t(QStringLiteral("Senza condividere")), [route] { route.pop(false); });
        keep->setObjectName(QStringLiteral("exerciseShareNo"));
        auto* share = new AppActionButton(AppLang::t(QStringLiteral("Condividi")), [route] { route.pop(true); },
                                          AppActionVariant::primary);
        share->setObjectName(QStringLiteral("exerciseShareYes"));
        return QList<QWidget*>{cancel, keep, share};
    };
    const QString title = AppLang::t(QStringLiteral("Contiene esercizi personalizzati"));
    co_return co_await showAppDialog<bool>(view, title, content, std::move(options));
}

// Three outcomes need to be told apart. An empty object means there is no sharing choice to add,
// an object with "share_exercises" carries a choice, and none means the dialog ended without an
// answer or the view disappeared.
QCoro::Task<std::optional<QJsonObject>> exerciseShareExtras(QWidget* view, core::ProviderContainer* container,
                                                            QString clientName, QStringList workoutIds) {
    if (!container) co_return QJsonObject();
    QPointer<QWidget> self(view);
    const std::optional<TrainerProfile> profile =
        co_await shareWithin(container->future(trainerDataProvider), kExerciseShareReadTimeoutMs);
    // A failed or late profile read is treated like sharing being switched off: no question and no
    // extra field.
    if (!profile || !profile->shareCustomExercises) co_return QJsonObject();
    const std::optional<QList<QJsonObject>> library =
        co_await shareWithin(container->future(trainerExercisesProvider), kExerciseShareReadTimeoutMs);
    if (!library) co_return QJsonObject();
    // The view may have been destroyed during the two reads, and the dialog needs it, so the guard
    // is checked after them.
    if (!self) co_return std::nullopt;
    const QStringList names = personalExerciseNamesIn(*library, workoutIds, profile->workouts);
    if (names.isEmpty()) co_return QJsonObject();
    // With sharing on and asking off, the answer is yes without a dialog. This comes after the
    // names check, so workouts without personal exercises add no field.
    if (!profile->shareCustomExercisesAsk) co_return shareAnswer(true);
    // Shared ownership keeps the value valid for both the checkbox callback, which is handed to
    // the dialog's row, and this coroutine, which reads it after the dialog has ended.
    auto dontAsk = std::make_shared<bool>(false);
    // A named callback: a temporary inside the co_await expression may be destroyed twice (GCC 12).
    std::function<void(bool)> remember = [dontAsk](bool on) { *dontAsk = on; };
    const std::optional<bool> answer = co_await showExerciseShareDialog(self, clientName, names, std::move(remember));
    if (!answer) co_return std::nullopt;
    // Handled after the answer check, so ticking the box and then cancelling changes no setting.
    if (*dontAsk) {
        try {
            const std::shared_ptr<TrainerService> service = container->read(trainerServiceProvider);
            const std::optional<bool> ask = false;
            const std::optional<bool> enabled;  // unchanged
            co_await service->setShareExercises(ask, enabled);
            // Drops the cached profile after the save succeeded, so that a later call reads the
            // new setting instead of asking again from old data.
            container->invalidate(trainerDataProvider);
        } catch (...) {
            // Failing to store the preference is logged and goes no further; the choice just made
            // is still returned.
            core::logLine(QStringLiteral("[ExerciseShare] saving \"Non chiedere più\" failed: ") +
                          apiErrorText(std::current_exception()));
        }
    }
    co_return shareAnswer(*answer);
}
