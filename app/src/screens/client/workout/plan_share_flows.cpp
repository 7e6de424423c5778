/*
 * Publishes a workout, a split or a diet to the community and, for workouts and splits, exports
 * them as picture, PDF or text. Each flow prepares the options of one share sheet, waits until the
 * sheet closes and then shows a toast that depends on the scope used. Workouts and splits first
 * pass blockedForPersonalUse, which stops plans with exercises meant for this client alone. The
 * publishing callback and the flow share the last scope through a pointer, since the sheet returns
 * only whether something was published. Pictures and texts are made from data in hand, while the
 * PDF builders try to read the plan anew.
 */
#include "screens/client/workout/plan_share_flows.h"

#include "config/client_colors.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "core/task_within.h"
#include "l10n/app_lang.h"
#include "models/client_plans.h"
#include "platform/crash_reporting.h"
#include "providers/auth_notifier.h"
#include "providers/auth_provider.h"
#include "providers/auth_state.h"
#include "providers/client_data_providers.h"
#include "providers/client_service_provider.h"
#include "providers/community_providers.h"
#include "services/client_service.h"
#include "services/plan_export_service.h"
#include "utils/exercise_media.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_toast.h"
#include "widgets/community/share_to_community_sheet.h"
#include "widgets/layout.h"
#include "widgets/plan_format_sheet.h"
#include "widgets/library/plan_share.h"

#include <QLabel>
#include <QPointer>

namespace plan_share_flows {

// The literals hold accented letters, so they are decoded as UTF-8 before they serve as the key of
// the translation.
QString tf(const char* italian) { return AppLang::t(QString::fromUtf8(italian)); }

// Both limits are in milliseconds. freshPlan makes its two reads one after the other, so a PDF can
// wait 10000 + 8000 = 18000 ms before it falls back to the data in hand.
constexpr qint64 kFreshBundleMs = 10000;
constexpr qint64 kFreshDetailMs = 8000;

// An empty result tells the callers to leave the chip out, so a blank difficulty is returned
// before it gets to the formatter.
QString difficultyText(const QJsonObject& plan) {
    const QString d = client_plans::idText(plan.value(QLatin1String("difficulty"))).trimmed();
    return d.isEmpty() ? d : AppLang::t(exercise_media::formatDifficulty(d));
}

// "name — 4x8 · rec 90s" (an empty part left out).
QString exerciseLine(const QJsonObject& exercise) {
    QString name = client_plans::idText(exercise.value(QLatin1String("name")));
    if (name.isEmpty()) name = tf("Esercizio");
    const QString meta = PlanExport::exerciseMeta(exercise);
    return meta.isEmpty() ? name : name + QStringLiteral(" — ") + meta;
}

QString planTitle(const QJsonObject& plan, const char* key, const char* fallback) {
    const QString t = client_plans::idText(plan.value(QLatin1String(key)));
    return t.isEmpty() ? AppLang::t(QString::fromUtf8(fallback)) : t;
}

// Only a JSON number counts: 3 gives 3, while the text "3", null or a missing key gives no value.
// The conversion is clamped because the number may not fit an int.
std::optional<int> daysPerWeek(const QJsonObject& split) {
    const QJsonValue v = split.value(QLatin1String("days_per_week"));
    if (!v.isDouble()) return std::nullopt;
    return json::clampToInt(v.toDouble());
}

QString dayLine(const QJsonObject& day) {
    // A day without a workout object is a rest day: the label "Lun" with a null workout gives
    // "Lun: Riposo". A workout whose title is empty gets the same word.
    const QJsonValue w = day.value(QLatin1String("workout"));
    QString title = w.isObject() ? client_plans::idText(w.toObject().value(QLatin1String("title"))) : QString();
    if (title.isEmpty()) title = tf("Riposo");
    return day.value(QLatin1String("label")).toString() + QStringLiteral(": ") + title;
}

// The defaults describe a user who is not signed in: no gym, and no name for the PDF.
struct Signed {
    bool hasGym = false;
    std::optional<QString> username;
};

// Takes a snapshot. The export lambdas keep this copy, so a PDF carries the name of the user who
// opened the sheet.
Signed signedIn(core::ProviderContainer& container) {
    const AuthState state = container.read(authProvider);
    Signed s;
    if (state.user) {
        s.hasGym = !state.user->gyms.isEmpty();
        s.username = state.user->username;
    }
    return s;
}

// The workout as the backend has it now, for the PDF: the bundle's entry
// with exercises, else the detail, else the card's own map.
QCoro::Task<QJsonObject> freshPlan(std::shared_ptr<ClientService> service, QString id, QJsonObject fallback) {
    // A source is accepted only with a non-empty exercise list, because a summary without
    // exercises would give an empty PDF. The arguments are taken by value, as they have to outlive
    // the lambda that starts the reads.
    QCoro::Task<std::optional<QJsonObject>> bundleRead = core::valueWithin(service->getClientWorkouts(), kFreshBundleMs);
    const std::optional<QJsonObject> bundle = co_await std::move(bundleRead);
    if (bundle) {
        for (const QJsonObject& w : client_plans::libraryWorkouts(*bundle)) {
            const QJsonValue ex = w.value(QLatin1String("exercises"));
            if (client_plans::idText(w.value(QLatin1String("id"))) == id && ex.isArray() && !ex.toArray().isEmpty()) co_return w;
        }
    }
    // Reached when the bundle did not arrive in time, lacks this id, or has it without exercises.
    QCoro::Task<std::optional<QJsonObject>> detailRead = core::valueWithin(service->getWorkoutDetail(id), kFreshDetailMs);
    const std::optional<QJsonObject> detail = co_await std::move(detailRead);
    if (detail) {
        const QJsonValue ex = detail->value(QLatin1String("exercises"));
        if (ex.isArray() && !ex.toArray().isEmpty()) co_return *detail;
    }
    co_return fallback;
}

// The split's days after the library reloaded (at most 10 s), else from what it holds.
QCoro::Task<QList<QJsonObject>> freshSplitDays(core::ProviderContainer* container, QJsonObject split) {
    // The invalidation has to come first: without it the future could deliver the cached library
    // and nothing would be read again.
    container->invalidate(clientWorkoutsProvider);
    QCoro::Task<std::optional<QJsonObject>> reload = core::valueWithin(container->future(clientWorkoutsProvider), kFreshBundleMs);
    co_await std::move(reload);
    // The awaited result is ignored and the provider is read instead. That way a reload which ran
    // out of time still leaves whatever value the provider holds.
    const core::AsyncValue<QJsonObject> now = container->read(clientWorkoutsProvider);
    const QList<QJsonObject> workouts = now.hasValue() ? client_plans::libraryWorkouts(now.value()) : QList<QJsonObject>();
    co_return client_plans::splitDays(split, workouts, AppLang::isEnglish());
}

// Starts no request and does not wait: while the library is loading, or after it failed without a
// value, the list is empty.
QList<QJsonObject> currentWorkouts(core::ProviderContainer& container) {
    const core::AsyncValue<QJsonObject> now = container.read(clientWorkoutsProvider);
    return now.hasValue() ? client_plans::libraryWorkouts(now.value()) : QList<QJsonObject>();
}

// The download footer is added here, at the moment of sharing, so workoutShareText and
// splitShareText return the bare plan.
PlanTextSharer textSharer() {
    return [](QWidget* context, QString text) -> QCoro::Task<void> {
        QCoro::Task<std::optional<QString>> sharing = shareTextSmart(context, withAppDownloadFooter(text));
        co_await std::move(sharing);
    };
}

// The publication action of a flow: the caption (none when empty), the
// scope remembered for the toast, the feeds the post reaches reloaded.
std::function<QCoro::Task<void>(QString, QString)> publisher(core::ProviderContainer* container, QString id, bool split,
                                                             std::shared_ptr<QString> lastScope) {
    // This lambda is a coroutine that reads its captures again after the request. They live in the
    // function object and not in the coroutine's frame, so the object has to stay alive until the
    // task has ended.
    return [container, id, split, lastScope](QString caption, QString scope) -> QCoro::Task<void> {
        *lastScope = scope;
        // An empty caption is sent as no caption at all.
        const std::optional<QString> content = caption.isEmpty() ? std::nullopt : std::optional<QString>(caption);
        const std::shared_ptr<ClientService> service = container->read(clientServiceProvider);
        QCoro::Task<QJsonObject> posting = split ? service->shareSplitToCommunity(id, content, scope)
                                                 : service->shareWorkoutToCommunity(id, content, scope);
        co_await std::move(posting);
        // Reached only if the request succeeded; an exception goes to the caller and leaves the
        // feeds alone. A post to "global" also reloads the "local" feed, while a local one reloads
        // just its own.
        container->invalidate(communityFeedProvider(scope));
        if (scope == QLatin1String("global")) container->invalidate(communityFeedProvider(QStringLiteral("local")));
    };
}

// The diet's publication: the summary of the user's current targets, the
// caption when there is one, the feeds it reaches reloaded.
std::function<QCoro::Task<void>(QString, QString)> dietPublisher(core::ProviderContainer* container, std::shared_ptr<QString> lastScope) {
    // Works like publisher, except that no id is needed: the request names only the caption and
    // the scope. The same rule holds for the lifetime of the captures.
    return [container, lastScope](QString caption, QString scope) -> QCoro::Task<void> {
        *lastScope = scope;
        const std::optional<QString> content = caption.isEmpty() ? std::nullopt : std::optional<QString>(caption);
        const std::shared_ptr<ClientService> service = container->read(clientServiceProvider);
        QCoro::Task<QJsonObject> posting = service->shareDietToCommunity(content, scope);
        co_await std::move(posting);
        container->invalidate(communityFeedProvider(scope));
        if (scope == QLatin1String("global")) container->invalidate(communityFeedProvider(QStringLiteral("local")));
    };
}

}  // namespace plan_share_flows

using namespace plan_share_flows;

// The shortest of the flows: a diet has no exercises to check and offers neither a link nor an
// export, so those callbacks stay unset.
QCoro::Task<void> shareDiet(QWidget* context, core::ProviderContainer& container) {
    QPointer<QWidget> guard(context);
    const Signed who = signedIn(container);
    // Written by the publishing callback and read after the sheet has closed. "local" is only the
    // starting value; the toast appears after a publication, which has set it.
    auto lastScope = std::make_shared<QString>(QStringLiteral("local"));
    CommunityShareOptions options;
    options.caption = AppLang::t(QStringLiteral("Ecco come mi sto alimentando"));
    options.hasGym = who.hasGym;
    options.title = tf("Condividi la tua dieta");
    options.onShare = dietPublisher(&container, lastScope);
    QCoro::Task<bool> sharing = showShareToCommunitySheet(context, options);
    const bool published = co_await std::move(sharing);
    // No toast when the sheet was left without publishing, or when the widget that would carry it
    // is gone.
    if (!published || !guard) co_return;
    showAppToast(guard, *lastScope == QLatin1String("global") ? tf("Dieta condivisa in Globale")
                                                             : tf("Dieta condivisa nella tua palestra"));
}

// Builds the title, a line of facts and the numbered exercises. A workout "Push" with two
// exercises and neither difficulty nor duration gives "Push", "2 esercizi", "1. …" and "2. …",
// each on its own line. The count is always present, so the second line is never empty.
QString workoutShareText(const QJsonObject& workout) {
    QStringList lines{planTitle(workout, "title", "Allenamento")};
    // The exercise list is flattened first, so the count and the numbering both run over the
    // single exercises and agree with each other.
    const QList<QJsonObject> exercises = client_plans::flattenWorkoutExercises(workout.value(QLatin1String("exercises")));
    QStringList chips;
    if (const QString d = difficultyText(workout); !d.isEmpty()) chips << d;
    if (const QString m = client_plans::shareDuration(workout.value(QLatin1String("duration"))); !m.isEmpty()) chips << m;
    chips << AppLang::tArgs(QStringLiteral("{n} esercizi"), {{QStringLiteral("n"), int(exercises.size())}});
    lines << chips.join(QStringLiteral(" · "));
    for (int i = 0; i < exercises.size(); ++i) lines << QString::number(i + 1) + QStringLiteral(". ") + exerciseLine(exercises.at(i));
    return lines.join(QLatin1Char('\n'));
}

QString splitShareText(const QJsonObject& split, const QList<QJsonObject>& days) {
    const QString name = client_plans::idText(split.value(QLatin1String("name")));
    QStringList lines{name.isEmpty() ? QStringLiteral("Split") : name};
    const std::optional<int> perWeek = daysPerWeek(split);
    // A count of 3 gives "Split · 3 allenamenti/settimana"; a missing count, 0 or a negative one
    // gives "Split settimanale".
    lines << (perWeek && *perWeek >= 1 ? QStringLiteral("Split · %1 allenamenti/settimana").arg(*perWeek)
                                       : QStringLiteral("Split settimanale"));
    for (const QJsonObject& day : days) {
        // The empty string puts a blank line before every day, which sets the days apart in plain
        // text.
        lines << QString() << dayLine(day);
        const QJsonValue w = day.value(QLatin1String("workout"));
        // A rest day consists of its heading alone.
        if (!w.isObject()) continue;
        for (const QJsonObject& e : client_plans::flattenWorkoutExercises(w.toObject().value(QLatin1String("exercises"))))
            lines << QStringLiteral("  · ") + exerciseLine(e);
    }
    return lines.join(QLatin1Char('\n'));
}

// The fallback is for a missing or null value only: a title that is present but blank stays an
// empty string. This differs from planTitle, which replaces an empty title as well.
QString planShareTitle(const QJsonObject& plan, bool split) {
    const QJsonValue v = plan.value(split ? QLatin1String("name") : QLatin1String("title"));
    if (v.isUndefined() || v.isNull()) return split ? QStringLiteral("Split") : QStringLiteral("Workout");
    return client_plans::idText(v).trimmed();
}

QStringList workoutChips(const QJsonObject& workout) {
    QStringList chips;
    if (const QString d = difficultyText(workout); !d.isEmpty()) chips << d;
    if (const QString m = client_plans::shareDuration(workout.value(QLatin1String("duration"))); !m.isEmpty()) chips << m;
    chips << AppLang::tArgs(QStringLiteral("{n} esercizi"), {{QStringLiteral("n"), PlanExport::exerciseCount(workout)}});
    return chips;
}

// Without numbers, unlike the lines of workoutShareText: these go to the picture card.
QStringList workoutLines(const QJsonObject& workout) {
    QStringList lines;
    for (const QJsonObject& e : client_plans::flattenWorkoutExercises(workout.value(QLatin1String("exercises")))) lines << exerciseLine(e);
    return lines;
}

// A split without a numeric count gets no chip at all, where the text version has a general phrase
// for that case.
QStringList splitChips(const QJsonObject& split) {
    const std::optional<int> perWeek = daysPerWeek(split);
    if (!perWeek) return {};
    return {QString::number(*perWeek) + QStringLiteral(" allenamenti/sett.")};
}

QStringList splitLines(const QList<QJsonObject>& days) {
    QStringList lines;
    for (const QJsonObject& day : days) lines << dayLine(day);
    return lines;
}

// Returns true only after the client has been told which exercises stand in the way. Callers have
// to await it before they open the share sheet, and stop on true.
QCoro::Task<bool> blockedForPersonalUse(QWidget* context, core::ProviderContainer& container, QList<QJsonObject> workouts) {
    QPointer<QWidget> guard(context);
    const QSet<QString> ids = client_plans::catalogueIdsOf(workouts);
    // Without catalogue ids there is nothing to look up, and the request for the catalogue is
    // spared.
    if (ids.isEmpty()) co_return false;
    const std::shared_ptr<ClientService> service = container.read(clientServiceProvider);
    QList<QJsonObject> catalogue;
    try {
        QCoro::Task<QList<QJsonObject>> reading = service->getExerciseLibrary();
        catalogue = co_await std::move(reading);
    } catch (...) {
        co_return false;
    }
    const QStringList names = client_plans::personalUseNames(catalogue, ids);
    if (names.isEmpty()) co_return false;
    // There is no widget left to carry the dialog. Both callers test their own guard next to this
    // result, so they stop in this case too.
    if (!guard) co_return false;
    QStringList quoted;
    // Two names become «A», «B» in the sentence, which keeps names that contain spaces or commas
    // readable.
    for (const QString& n : names) quoted << QStringLiteral("«") + n + QStringLiteral("»");
    auto* text = ui::text(AppLang::tArgs(QStringLiteral("{n}: il tuo trainer ha condiviso questi esercizi solo con te. Un piano che "
                                                        "li contiene non si può pubblicare né inviare ad altri."),
                                         {{QStringLiteral("n"), quoted.join(QStringLiteral(", "))}}),
                          ui::TextStyle::of(14, 500, ClientColors::textSecondary()));
    text->setObjectName(QStringLiteral("personalUseText"));
    text->setWordWrap(true);
    AppDialogOptions<bool> options;
    options.actionsBuilder = [](const DialogRoute<bool>& route) {
        auto* ok = new AppActionButton(QStringLiteral("Ok"), [route] { route.pop(true); }, AppActionVariant::primary);
        ok->setObjectName(QStringLiteral("personalUseOk"));
        return QList<QWidget*>{ok};
    };
    QWidget* host = guard;
    const QString title = tf("Solo per uso personale");
    QCoro::Task<std::optional<bool>> telling = showAppDialog<bool>(host, title, text, options);
    // The answer does not matter: whether the dialog is confirmed or dismissed, the plan stays
    // blocked.
    co_await std::move(telling);
    co_return true;
}

// The order is fixed: the check for personal use, then the sheet, then the toast. A workout
// without an id cannot be published or linked, so the flow ends before any of them.
QCoro::Task<void> shareWorkout(QWidget* context, core::ProviderContainer& container, QJsonObject workout) {
    QPointer<QWidget> guard(context);
    const QString id = client_plans::idText(workout.value(QLatin1String("id")));
    if (id.isEmpty()) co_return;
    const QList<QJsonObject> plans{workout};
    QCoro::Task<bool> checking = blockedForPersonalUse(context, container, plans);
    const bool blocked = co_await std::move(checking);
    if (blocked || !guard) co_return;
    const QString shareTitle = planShareTitle(workout, false);
    const Signed who = signedIn(container);
    auto lastScope = std::make_shared<QString>(QStringLiteral("local"));
    // The callbacks below store a pointer, because capturing the reference parameter itself would
    // tie them to this function's frame.
    core::ProviderContainer* c = &container;

    CommunityShareOptions options;
    options.caption = AppLang::tArgs(QStringLiteral("Ho condiviso il mio workout: {t}"), {{QStringLiteral("t"), shareTitle}});
    options.hasGym = who.hasGym;
    options.title = tf("Condividi questo workout");
    options.onShare = publisher(c, id, false, lastScope);
    // Runs detached because the sheet's callback does not wait for it. The guard is tested at the
    // moment of the click.
    options.onShareLink = [guard, c, id] {
        if (guard) platform::runDetached(sharePlanLink(guard, *c, QStringLiteral("workout"), id));
    };
    // Chips, lines and text come from the map the flow was opened with and need no request. Only
    // the PDF builder calls freshPlan, and only when it is run, so choosing another format does
    // not cost the wait.
    options.onExport = [guard, c, id, workout, shareTitle, who] {
        if (!guard) return;
        const std::shared_ptr<ClientService> service = c->read(clientServiceProvider);
        const QStringList chips = workoutChips(workout);
        const QStringList lines = workoutLines(workout);
        const QString kicker = tf("Allenamento");
        PlanBytesBuilder png = [chips, lines, kicker, shareTitle]() { return PlanExport::cardPng(chips, lines, kicker, shareTitle); };
        // The user and the old map travel with the builder: the map is freshPlan's last resort,
        // the name is printed by the PDF.
        PlanBytesBuilder pdf = [service, id, workout, who]() -> QCoro::Task<QByteArray> {
            QCoro::Task<QJsonObject> reading = freshPlan(service, id, workout);
            const QJsonObject fresh = co_await std::move(reading);
            QCoro::Task<QByteArray> writing = PlanExport::workoutPdf(fresh, who.username);
            co_return co_await std::move(writing);
        };
        PlanTextBuilder text = [workout] { return workoutShareText(workout); };
        platform::runDetached(runPlanExport(guard, planFilename(shareTitle), png, pdf, text, textSharer()));
    };
    QCoro::Task<bool> sharing = showShareToCommunitySheet(context, options);
    const bool published = co_await std::move(sharing);
    if (!published || !guard) co_return;
    showAppToast(guard, *lastScope == QLatin1String("global") ? tf("Workout condiviso in Globale")
                                                             : tf("Workout condiviso nella tua palestra"));
}

// Follows the same order as shareWorkout, with two differences: the workouts to check have to be
// found through the split, and there is no link action.
QCoro::Task<void> shareSplit(QWidget* context, core::ProviderContainer& container, QJsonObject split) {
    QPointer<QWidget> guard(context);
    const QString id = client_plans::idText(split.value(QLatin1String("id")));
    if (id.isEmpty()) co_return;
    const QList<QJsonObject> workouts = currentWorkouts(container);
    // The split's own map is matched against the loaded library, and only the workouts it uses are
    // checked for personal exercises.
    const QList<QJsonObject> used = client_plans::splitWorkouts(split, workouts);
    QCoro::Task<bool> checking = blockedForPersonalUse(context, container, used);
    const bool blocked = co_await std::move(checking);
    if (blocked || !guard) co_return;
    const QString shareTitle = planShareTitle(split, true);
    const Signed who = signedIn(container);
    auto lastScope = std::make_shared<QString>(QStringLiteral("local"));
    core::ProviderContainer* c = &container;

    CommunityShareOptions options;
    options.caption = AppLang::tArgs(QStringLiteral("Ho condiviso il mio split: {n}"), {{QStringLiteral("n"), shareTitle}});
    options.hasGym = who.hasGym;
    options.title = tf("Condividi questo split");
    options.onShare = publisher(c, id, true, lastScope);
    // The days are worked out when the export starts and not when the sheet opens, so a library
    // that changed in between is taken into account. Picture and text share these days.
    options.onExport = [guard, c, split, shareTitle, who] {
        if (!guard) return;
        const QList<QJsonObject> days = client_plans::splitDays(split, currentWorkouts(*c), AppLang::isEnglish());
        const QStringList chips = splitChips(split);
        const QStringList lines = splitLines(days);
        const QString kicker = tf("Split settimanale");
        // The builder type passes a cancel flag, which the picture does not use.
        PlanCancellableBuilder png = [chips, lines, kicker, shareTitle](core::CancelFlag) {
            return PlanExport::cardPng(chips, lines, kicker, shareTitle);
        };
        // A split of many exercises takes a while (its pictures, its pages): "Annulla" stops it at its next step.
        PlanCancellableBuilder pdf = [c, split, who](core::CancelFlag cancel) -> QCoro::Task<QByteArray> {
            // Reloads the library first, so the PDF can show newer days than the picture and the
            // text of the same export.
            QCoro::Task<QList<QJsonObject>> reading = freshSplitDays(c, split);
            const QList<QJsonObject> fresh = co_await std::move(reading);
            // freshSplitDays knows nothing of the flag, so a cancellation during the reload takes
            // effect here, before any page is written. From then on splitPdf gets the flag itself.
            cancel.throwIfCancelled();
            QCoro::Task<QByteArray> writing = PlanExport::splitPdf(split, fresh, who.username, cancel);
            co_return co_await std::move(writing);
        };
        PlanTextBuilder text = [split, days] { return splitShareText(split, days); };
        platform::runDetached(runPlanExport(guard, planFilename(shareTitle), png, pdf, text, textSharer()));
    };
    QCoro::Task<bool> sharing = showShareToCommunitySheet(context, options);
    const bool published = co_await std::move(sharing);
    if (!published || !guard) co_return;
    showAppToast(guard, *lastScope == QLatin1String("global") ? tf("Split condiviso in Globale")
                                                             : tf("Split condiviso nella tua palestra"));
}
