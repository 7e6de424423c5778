/*
 * Lets a client take over a shared diet in two independent ways: copying its meals and targets
 * into the weekly plan, or opening a sheet that previews it and saves it as a plan of their own.
 * The copy reads the current week first, asks how to proceed, sets the daily targets, then adds
 * the meals one by one and keeps a tally that is finally turned into a toast. The sheet loads the
 * preview in the background and redraws its body from its own state, so a redraw keeps the typed
 * name and the chosen cover. Both are coroutines that can outlive the widget that started them, so
 * each checks that the widget still exists before touching it after a wait.
 */
#include "widgets/chat/diet_import_sheet.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/log.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "l10n/app_lang.h"
#include "models/client_profile.h"
#include "models/shared_cards.h"
#include "platform/crash_reporting.h"
#include "providers/client_data_providers.h"
#include "providers/client_service_provider.h"
#include "providers/diet_notifier.h"
#include "services/client_service.h"
#include "utils/reply_details.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_sheets.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/chat_sheet_parts.h"
#include "widgets/diet_plan_preview.h"
#include "widgets/form_field.h"
#include "widgets/layout.h"
#include "widgets/overlay_route.h"
#include "widgets/library/plan_cover_picker.h"
#include "widgets/plan_format_sheet.h"
#include "widgets/plan_widgets.h"

#include <QBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QSet>
#include <cmath>

namespace {

// A missing key and an explicit null both give an empty string, so callers need a single emptiness
// test to apply their defaults.
QString dietImportText(const QJsonObject& m, const char* key) {
    const QJsonValue v = m.value(QLatin1String(key));
    return v.isUndefined() || v.isNull() ? QString() : json::textOf(v);
}

// Cuts toward zero instead of rounding: 12.9 gives 12 and -1.5 gives -1. Only a JSON number
// counts; the text "12" yields the fallback.
int dietImportTrunc(const QJsonObject& m, const char* key, int fallback) {
    const QJsonValue v = m.value(QLatin1String(key));
    return v.isDouble() ? json::clampToInt(std::trunc(v.toDouble())) : fallback;
}

// The three ways of copying into a plan that already holds meals.
QWidget* dietCopyOptions() {
    // Each row closes the dialog with its mode string as the result. Those strings are a contract
    // with askDietCopyMode, which maps them back to the enum, and they also end the rows' object
    // names.
    auto* box = new QWidget();
    box->setObjectName(QStringLiteral("dietCopyOptions"));
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(px(6));
    struct Option {
        const char* mode;
        const char* icon;
        const char* title;
        const char* line;
    };
    static const Option options[] = {
        {"replace", "arrow-repeat", "Sostituisci", "Rimuove i pasti esistenti e copia quelli condivisi"},
        {"skip", "list-check", "Aggiungi solo i mancanti", "Salta i pasti già presenti, copia il resto"},
        {"append", "plus-circle", "Copia comunque", "Aggiunge tutto, anche se già presente"},
    };
    for (const Option& o : options) {
        const QString mode = QString::fromLatin1(o.mode);
        ChoiceRow* row = planChoiceRow(new PlanSetIcon(QString::fromLatin1(o.icon), 20, AppColors::primary()),
                                       AppLang::t(QString::fromUtf8(o.title)), AppLang::t(QString::fromUtf8(o.line)), {});
        // The row hands itself to its own callback, so it is held through a guarded pointer and a
        // press after its deletion does nothing.
        QPointer<ChoiceRow> guard(row);
        row->setOnPressed([guard, mode] {
            if (guard) OverlayRoute::pop(guard, QVariant(mode));
        });
        row->setObjectName(QStringLiteral("dietCopy_") + mode);
        col->addWidget(row);
    }
    return box;
}

// Returns no value when the user backs out, which the caller takes as "do not copy". Nothing has
// been written to the plan when this is asked.
QCoro::Task<std::optional<DietCopyMode>> askDietCopyMode(QWidget* context, int calories, int count) {
    const QString title = AppLang::t(QStringLiteral("Hai già dei pasti nel piano"));
    auto* content = new QWidget();
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(px(12));
    const QString body = AppLang::tArgs(QStringLiteral("I tuoi target verranno impostati a {k} kcal. Come vuoi copiare i {n} pasti?"),
                                        {{QStringLiteral("k"), calories}, {QStringLiteral("n"), count}});
    auto* text = ui::text(body, ui::TextStyle::of(14, 400, ClientColors::textSecondary()));
    text->setWordWrap(true);
    col->addWidget(text);
    col->addWidget(dietCopyOptions());
    AppDialogOptions<QString> options;
    options.maxWidth = 440;
    options.actionsBuilder = [](const DialogRoute<QString>& route) {
        auto* cancel = new AppActionButton(AppLang::t(QStringLiteral("Annulla")), [route] { route.dismiss(); });
        cancel->setObjectName(QStringLiteral("dietCopyCancel"));
        return QList<QWidget*>{cancel};
    };
    const std::optional<QString> mode = co_await showAppDialog<QString>(context, title, content, options);
    if (!mode) co_return std::nullopt;
    if (*mode == QLatin1String("replace")) co_return DietCopyMode::replace;
    if (*mode == QLatin1String("skip")) co_return DietCopyMode::skip;
    if (*mode == QLatin1String("append")) co_return DietCopyMode::append;
    // An unknown mode string counts as a cancel, so a row added to dietCopyOptions has no effect
    // until it gets a branch above.
    co_return std::nullopt;
}

struct DietAddition {
    int day = 0;
    QString type, name;
    std::optional<QString> description;
    int calories = 0, protein = 0, carbs = 0, fat = 0;
};

// Turns a shared meal into values ready to send. Missing numbers become 0, and a missing type or
// name gets a default, so a sparse meal is still added and not dropped.
DietAddition dietAdditionOf(const QJsonObject& meal) {
    DietAddition a;
    a.day = dietImportTrunc(meal, "day_of_week", 0);
    a.type = dietImportText(meal, "meal_type");
    if (a.type.isEmpty()) a.type = QStringLiteral("colazione");
    a.name = dietImportText(meal, "meal_name");
    if (a.name.isEmpty()) a.name = AppLang::t(QStringLiteral("Pasto"));
    const QString description = dietImportText(meal, "description");
    // An empty description stays unset, so the service receives "no description" and not an empty
    // text.
    if (!description.isEmpty()) a.description = description;
    a.calories = dietImportTrunc(meal, "calories", 0);
    a.protein = dietImportTrunc(meal, "protein", 0);
    a.carbs = dietImportTrunc(meal, "carbs", 0);
    a.fat = dietImportTrunc(meal, "fat", 0);
    return a;
}

// The daily targets a copy replaces, to put back when it is undone.
struct DietTargets {
    int calories = 0, protein = 0, carbs = 0, fat = 0;
    bool operator==(const DietTargets&) const = default;
};

// All or nothing: if one of the four values is absent or not a number the whole set is refused,
// since a partial set would write zeros over real targets when restored. Values are rounded here,
// not cut, so 1999.6 becomes 2000.
std::optional<DietTargets> dietTargetsIn(const QJsonObject& targets) {
    for (const char* key : {"calories", "protein", "carbs", "fat"})
        if (!targets.value(QLatin1String(key)).isDouble()) return std::nullopt;
    DietTargets t;
    t.calories = json::clampToInt(std::round(targets.value(QLatin1String("calories")).toDouble()), 0);
    t.protein = json::clampToInt(std::round(targets.value(QLatin1String("protein")).toDouble()), 0);
    t.carbs = json::clampToInt(std::round(targets.value(QLatin1String("carbs")).toDouble()), 0);
    t.fat = json::clampToInt(std::round(targets.value(QLatin1String("fat")).toDouble()), 0);
    if (t.calories <= 0) return std::nullopt;
    return t;
}

// The targets before the copy: the week's reply when it gives them, else the
// day's diet of the home bundle already read; none when neither is known.
std::optional<DietTargets> dietTargetsBefore(core::ProviderContainer& container, const QJsonObject& plan) {
    if (const std::optional<DietTargets> t = dietTargetsIn(plan.value(QLatin1String("targets")).toObject())) return t;
    const core::AsyncValue<ClientProfile> bundle = container.read(clientDataProvider);
    // The provider is only read, not awaited. If it holds no value at this moment the old targets
    // count as unknown.
    if (!bundle.hasValue()) return std::nullopt;
    const DietProgress& diet = bundle.value().dietProgress;
    DietTargets t;
    t.calories = json::clampToInt(std::round(diet.calories.target), 0);
    t.protein = json::clampToInt(std::round(diet.protein.target), 0);
    t.carbs = json::clampToInt(std::round(diet.carbs.target), 0);
    t.fat = json::clampToInt(std::round(diet.fat.target), 0);
    // A target of 0 kcal counts as unknown too, so a rollback never sends it to the service.
    if (t.calories <= 0) return std::nullopt;
    return t;
}

// Only a numeric id is accepted. Callers count a meal without one as left behind, because it
// cannot be deleted.
std::optional<qint64> dietMealIdOf(const QJsonObject& m) {
    const QJsonValue id = m.value(QLatin1String("id"));
    if (!id.isDouble()) return std::nullopt;
    return json::clampToInt64(std::trunc(id.toDouble()));
}

}  // namespace

// The preview is taken by value because it is needed across many waits, while the container is a
// reference and must outlive the whole coroutine. In the result, `ran` stays false when the user
// cancels, the week cannot be read, the view disappears before the writes, or setting the targets
// fails.
QCoro::Task<DietCopyOutcome> copyDietIntoPlan(QWidget* context, core::ProviderContainer& container, QJsonObject preview,
                                              std::function<void(bool)> onBusy) {
    DietCopyOutcome outcome;
    // The widget may be destroyed during any wait below. The guarded pointer then turns null,
    // which every later use of the view checks first.
    QPointer<QWidget> view(context);
    const QList<QJsonObject> toCopy = shared_cards::dietMealsToCopy(preview);
    const int calories = shared_cards::roundedOf(preview, "calories");
    // Without a positive calorie target there is nothing valid to assign, so the copy ends before
    // any request or dialog, and without a message.
    if (calories <= 0) co_return outcome;
    std::shared_ptr<ClientService> service = container.read(clientServiceProvider);
    std::optional<QJsonObject> plan;
    try {
        plan = co_await service->getWeeklyMealPlan();
    } catch (const std::exception& e) {
        // The error is logged and otherwise swallowed; the empty `plan` is what signals failure
        // below.
        core::logLine(QStringLiteral("[Chat] weekly plan not read for a diet copy: ") + QString::fromUtf8(e.what()));
    } catch (...) {
    }
    if (!view) co_return outcome;
    if (!plan) {
        // Without the current week a copy could neither skip nor replace safely.
        chat_sheet::showSnack(view, AppLang::t(QStringLiteral("Impossibile leggere il tuo piano: riprova")), true);
        co_return outcome;
    }
    const QList<QJsonObject> existing = shared_cards::existingPlanMeals(*plan);
    // With an empty plan there is nothing to skip or replace, so plain appending is right and a
    // yes/no confirmation is enough.
    DietCopyMode mode = DietCopyMode::append;
    if (!existing.isEmpty()) {
        const std::optional<DietCopyMode> chosen = co_await askDietCopyMode(view, calories, int(toCopy.size()));
        if (!view || !chosen) co_return outcome;
        mode = *chosen;
    } else {
        const QString title = AppLang::t(QStringLiteral("Copiare nel tuo piano?"));
        const QString body = QStringLiteral("I tuoi target verranno impostati a ") + QString::number(calories) + QStringLiteral(" kcal e ") +
                             QString::number(toCopy.size()) + QStringLiteral(" pasti verranno aggiunti al tuo piano settimanale.");
        ConfirmDialogOptions options;
        options.confirmLabel = AppLang::t(QStringLiteral("Copia"));
        const std::optional<bool> yes = co_await showConfirmDialog(view, title, body, options);
        // Closing the dialog without an answer counts as a no.
        if (!view || !yes.value_or(false)) co_return outcome;
    }
    // From here the copy runs to its end even if the view goes away, so that a replace is not
    // abandoned halfway. onBusy is called without checking the view, so the callback must stay
    // valid until its closing call with false.
    if (onBusy) onBusy(true);
    outcome.ran = true;
    const DietTargets copied{calories, shared_cards::roundedOf(preview, "protein"), shared_cards::roundedOf(preview, "carbs"),
                             shared_cards::roundedOf(preview, "fat")};
    // Has to be taken before selfAssignDiet overwrites the targets; afterwards the old values
    // could no longer be found for a rollback.
    const std::optional<DietTargets> before = dietTargetsBefore(container, *plan);
    try {
        // The service takes carbs, fat, protein, while DietTargets lists protein first. All are
        // plain ints, so a swapped argument would compile silently. Targets go first: if this call
        // fails, no meal has been touched yet.
        co_await service->selfAssignDiet(copied.calories, copied.carbs, copied.fat, copied.protein);
    } catch (...) {
        outcome.ran = false;
    }
    if (!outcome.ran) {
        if (onBusy) onBusy(false);
        if (view) chat_sheet::showSnack(view, AppLang::t(QStringLiteral("Copia fallita")), true);
        co_return outcome;
    }
    // The set is filled only in skip mode and does not grow while copying, so it compares against
    // the plan as it was at the start. If the shared diet holds the same meal twice and the plan
    // lacks it, both are added.
    QSet<QString> keys;
    if (mode == DietCopyMode::skip)
        for (const QJsonObject& m : existing) keys.insert(shared_cards::dietMealKey(m, true));
    QList<qint64> addedIds;
    int addedWithoutId = 0;
    for (const QJsonObject& meal : toCopy) {
        // Plan meals are keyed with true and shared meals with false. Both forms must give the
        // same key for the same meal, or duplicates are no longer recognised.
        if (mode == DietCopyMode::skip && keys.contains(shared_cards::dietMealKey(meal, false))) {
            ++outcome.skipped;
            continue;
        }
        const DietAddition a = dietAdditionOf(meal);
        const int mainChoice = 0;
        const std::optional<QString> noKey;
        std::optional<QJsonObject> reply;
        try {
            // The parameters are in an order of their own, with the day between carbs and fat, and
            // protein after the type. Check it against the service before changing a line, as
            // neighbouring ints can be swapped unnoticed.
            reply = co_await service->addMealToPlan(a.calories, a.carbs, a.day, a.fat, a.name, a.type, a.protein, mainChoice,
                                                    a.description, noKey);
        } catch (...) {
        }
        if (!reply) {
            // A failed meal does not stop the loop. In skip and append mode the rest is still
            // copied and kept; only replace mode undoes the copy because of it.
            ++outcome.failed;
            continue;
        }
        ++outcome.added;
        // The new meal's id: at the top of the answer, or in its "meal".
        std::optional<qint64> id = dietMealIdOf(*reply);
        if (!id) id = dietMealIdOf(reply->value(QLatin1String("meal")).toObject());
        // Ids are collected so that a failed replace can take these meals out again. A meal added
        // without a known id can only be counted.
        if (id)
            addedIds << *id;
        else
            ++addedWithoutId;
    }
    // Old meals are deleted only after every new one is in, so a failure while adding never costs
    // the user the plan they had. Deleting first would leave a gap that could not be refilled.
    if (mode == DietCopyMode::replace) {
        if (outcome.failed == 0) {
            // Every shared meal went in: the old ones go; one that cannot is counted, never hidden.
            for (const QJsonObject& m : existing) {
                // Only meals read at the start are candidates, so the freshly added ones are not
                // deleted here.
                const std::optional<qint64> id = dietMealIdOf(m);
                if (!id) {
                    ++outcome.oldLeft;
                    continue;
                }
                try {
                    co_await service->deleteMealFromPlan(*id);
                } catch (...) {
                    ++outcome.oldLeft;
                }
            }
        } else {
            // Not every shared meal went in: the ones that did are taken out
            // again; a meal whose id the answer did not give, or whose removal
            // failed, stays, and is counted.
            outcome.copiesLeft = addedWithoutId;
            // Starts from the meals that cannot be removed for lack of an id and adds each failed
            // removal. With 4 shared meals, 1 failed and 3 added, of which 1 has no id and 1
            // refuses deletion, copiesLeft ends at 2.
            for (const qint64 id : std::as_const(addedIds)) {
                try {
                    co_await service->deleteMealFromPlan(id);
                } catch (...) {
                    ++outcome.copiesLeft;
                }
            }
            outcome.rolledBack = true;
            // The targets go back too; when they cannot, the toast says which stayed.
            bool restored = before && *before == copied;
            // When the old targets equal the copied ones `restored` is already true and no request
            // is needed. When they are unknown nothing can be sent, and it stays false.
            if (before && !restored) {
                try {
                    co_await service->selfAssignDiet(before->calories, before->carbs, before->fat, before->protein);
                    restored = true;
                } catch (...) {
                }
            }
            // Holds the calories now in force, so the message can tell the user what their target
            // has become.
            if (!restored) outcome.targetsLeftAt = copied.calories;
        }
    }
    // Done after the last write, also after a partial failure or a rollback and even when the view
    // is gone, because other screens read these providers and would otherwise keep the state from
    // before the copy.
    container.invalidate(weeklyMealPlanProvider);
    container.invalidate(clientDataProvider);
    container.invalidate(dietNotifierProvider);
    if (onBusy) onBusy(false);
    if (!view) co_return outcome;
    const QString said = dietCopyOutcomeText(outcome);
    // Skipped meals alone are not shown as an error, since leaving them out is what the user
    // chose.
    chat_sheet::showSnack(view, said, outcome.rolledBack || outcome.failed > 0 || outcome.oldLeft > 0);
    co_return outcome;
}

// A rollback is handled first and apart: `added` is not reduced when meals are taken out again, so
// the usual summary would report copies that no longer exist.
QString dietCopyOutcomeText(const DietCopyOutcome& outcome) {
    if (outcome.rolledBack) {
        // What stayed of the copy, each part said: the meals, then the targets.
        if (outcome.copiesLeft == 0) {
            if (outcome.targetsLeftAt)
                return AppLang::tArgs(
                    QStringLiteral("Copia non riuscita: i pasti del tuo piano sono rimasti com'erano, ma i tuoi target giornalieri sono ora di {k} kcal"),
                    {{QStringLiteral("k"), *outcome.targetsLeftAt}});
            return AppLang::t(QStringLiteral("Copia non riuscita: il tuo piano è rimasto com'era"));
        }
        // The two leftovers are reported independently. With copiesLeft 2 and targetsLeftAt 1800
        // the text names 2 copied meals not removed and then the 1800 kcal target; with no targets
        // left over it ends after the meals.
        const QString meals = outcome.copiesLeft == 1
                                  ? QStringLiteral("Copia non riuscita: 1 pasto copiato non è stato tolto dal tuo piano")
                                  : QStringLiteral("Copia non riuscita: ") + QString::number(outcome.copiesLeft) +
                                        QStringLiteral(" pasti copiati non sono stati tolti dal tuo piano");
        if (!outcome.targetsLeftAt) return meals;
        return meals + QStringLiteral(", e i tuoi target giornalieri sono ora di ") + QString::number(*outcome.targetsLeftAt) + QStringLiteral(" kcal");
    }
    const QString copied = shared_cards::dietCopyOutcome(outcome.added, outcome.skipped, outcome.failed);
    // oldLeft can be above zero only after a replace in which every shared meal was added, so this
    // is a note on a copy that succeeded.
    if (outcome.oldLeft == 1) return copied + QStringLiteral(", ma 1 pasto di prima non è stato tolto");
    if (outcome.oldLeft > 1)
        return copied + QStringLiteral(", ma ") + QString::number(outcome.oldLeft) + QStringLiteral(" pasti di prima non sono stati tolti");
    return copied;
}

// --- the import sheet ------------------------------------------------------------------------------

QCoro::Task<bool> showDietImportSheet(QWidget* context, core::ProviderContainer& container, bool canSave,
                                      std::optional<QString> messageId, std::optional<QString> postId) {
    if (!context) co_return false;
    // The builder keeps this pointer, so the container must live as long as the sheet is open.
    core::ProviderContainer* c = &container;
    std::function<QWidget*(const DialogRoute<bool>&)> build = [c, canSave, messageId, postId](const DialogRoute<bool>& route) -> QWidget* {
        // Only a completed save gives the route a result of true. Any other close dismisses it,
        // and the missing result is read as false by the caller.
        return new DietImportSheet(*c, canSave, messageId, postId, [route](bool saved) {
            if (saved)
                route.pop(true);
            else
                route.dismiss();
        });
    };
    AppSheetOptions options;
    options.isScrollControlled = true;
    options.shapeRadius = 20;
    options.extent = SheetExtent{0.9, 0.5, 0.95};
    options.desktopMaxWidth = 640;
    const QColor background = ClientColors::surface();
    const std::optional<bool> saved = co_await showAppBottomSheet<bool>(context, build, background, options);
    co_return saved.value_or(false);
}

// The body layout has to exist before rebuild() fills it, and load() comes last because it ends in
// another rebuild().
DietImportSheet::DietImportSheet(core::ProviderContainer& container, bool canSave, std::optional<QString> messageId,
                                 std::optional<QString> postId, std::function<void(bool)> onClose, QWidget* parent)
    : QWidget(parent), m_container(container), m_canSave(canSave), m_messageId(std::move(messageId)), m_postId(std::move(postId)),
      m_onClose(std::move(onClose)), m_alive(std::make_shared<bool>(true)) {
    setObjectName(QStringLiteral("dietImportSheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(px(18), px(8), px(18), px(16));
    column->setSpacing(px(10));
    column->addWidget(chat_sheet::sheetHandle(), 0, Qt::AlignHCenter);
    auto* head = new QHBoxLayout();
    auto* title = ui::text(AppLang::t(QStringLiteral("Dieta condivisa")), ui::TextStyle::of(18, 800, ClientColors::textPrimary()));
    title->setObjectName(QStringLiteral("dietImportTitle"));
    head->addWidget(title, 1);
    auto* close = new AppCloseButton([this] {
        if (m_onClose) m_onClose(false);
    });
    close->setObjectName(QStringLiteral("dietImportClose"));
    head->addWidget(close);
    column->addLayout(head);
    auto* body = new QWidget();
    m_body = new QVBoxLayout(body);
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(0);
    column->addWidget(body, 1);
    rebuild();
    platform::runDetached(load());
}

// Coroutines still waiting hold their own copy of this shared flag, so they can read it after the
// sheet is gone and stop before touching a member.
DietImportSheet::~DietImportSheet() { *m_alive = false; }

// An empty address is stored as "no cover", so m_cover is either unset or usable. The value lives
// in the sheet and not just in the picker, because rebuild() creates a new picker from it.
void DietImportSheet::setCover(std::optional<QString> url) {
    m_cover = url && !url->isEmpty() ? url : std::nullopt;
    if (m_coverPicker) m_coverPicker->setImageUrl(m_cover);
}

QCoro::Task<void> DietImportSheet::load() {
    // Copied into the coroutine before the first wait; reading m_alive through a destroyed sheet
    // would be undefined behaviour.
    const std::shared_ptr<bool> alive = m_alive;
    std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    const std::optional<QString> postId = m_postId && !m_postId->isEmpty() ? m_postId : std::nullopt;
    // A post id takes precedence over a message id, and empty strings count as absent. With
    // neither, no request is made and the sheet shows the diet as unavailable.
    const std::optional<QString> messageId = m_messageId && !m_messageId->isEmpty() ? m_messageId : std::nullopt;
    std::optional<QJsonObject> answer;
    try {
        if (postId)
            answer = co_await service->getCommunityAttachmentPreview(*postId);
        else if (messageId)
            answer = co_await service->getChatAttachmentPreview(*messageId);
    } catch (...) {
    }
    if (!*alive) co_return;
    m_loading = false;
    if (!answer) {
        m_failed = true;
    } else {
        m_preview = *answer;
        // The suggested name is set once, so it cannot replace what the user typed. A source of "
        // Club " is trimmed and gives "Dieta di Club"; a blank one gives the general title.
        if (!m_nameSeeded) {
            const QString source = dietImportText(*answer, "source_name").trimmed();
            m_nameText = source.isEmpty() ? AppLang::t(QStringLiteral("Dieta condivisa"))
                                          : AppLang::tArgs(QStringLiteral("Dieta di {s}"), {{QStringLiteral("s"), source}});
            m_nameSeeded = true;
        }
    }
    rebuild();
}

// Redraws the whole body from the members. The typed name is saved first, because clearing the
// layout takes the field away with its text.
void DietImportSheet::rebuild() {
    if (m_name) m_nameText = m_name->text();
    ui::clear(m_body);
    // These point at widgets that were just cleared. Resetting them lets setCover() and save()
    // test for null, also in the states below that create none of them.
    m_name = nullptr;
    m_coverPicker = nullptr;
    m_save = nullptr;
    // Must be tested before the missing preview, which is also the state during loading and would
    // otherwise show the diet as unavailable.
    if (m_loading) {
        m_body->addSpacing(px(40));
        m_body->addWidget(new KitSpinner(26, AppColors::primary(), 2.4), 0, Qt::AlignHCenter);
        m_body->addStretch(1);
        return;
    }
    if (m_failed || !m_preview) {
        auto* none = ui::text(AppLang::t(QStringLiteral("Dieta non più disponibile")), ui::TextStyle::of(14, 500, ClientColors::textSecondary()));
        none->setObjectName(QStringLiteral("dietImportUnavailable"));
        none->setAlignment(Qt::AlignHCenter);
        m_body->addSpacing(px(40));
        m_body->addWidget(none);
        m_body->addStretch(1);
        return;
    }
    auto* content = new QWidget();
    auto* list = new QVBoxLayout(content);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    // Without permission to save, the cover, name field and save button are all left out and the
    // sheet is a pure preview.
    if (m_canSave) {
        auto* row = new QHBoxLayout();
        row->setSpacing(px(14));
        PlanCoverPicker::Options cover;
        cover.imageUrl = m_cover;
        cover.fallbackIcon = AppIcons::salad;
        cover.accent = AppColors::primary();
        cover.service = m_container.read(clientServiceProvider);
        cover.side = 76;
        // The picker reports through setCover(), so the choice reaches m_cover, which is what
        // save() sends.
        cover.onChanged = [this](std::optional<QString> url) { setCover(url); };
        m_coverPicker = new PlanCoverPicker(cover);
        m_coverPicker->setObjectName(QStringLiteral("dietImportCover"));
        row->addWidget(m_coverPicker, 0, Qt::AlignTop);
        m_name = formField(AppLang::t(QStringLiteral("Nome del piano")), m_nameText);
        m_name->setObjectName(QStringLiteral("dietImportName"));
        row->addWidget(labelledField(AppLang::t(QStringLiteral("Nome del piano")), m_name), 1, Qt::AlignVCenter);
        list->addLayout(row);
        list->addSpacing(px(16));
    }
    // Entries that are not objects are dropped here, so the preview widget receives only
    // well-formed meal entries.
    QJsonArray meals;
    for (const QJsonValue& v : m_preview->value(QLatin1String("meals")).toArray())
        if (v.isObject()) meals.append(v);
    auto* preview = new DietPlanPreview(*m_preview, meals);
    preview->setObjectName(QStringLiteral("dietImportPreview"));
    list->addWidget(preview);
    list->addStretch(1);
    auto* scroll = new QScrollArea();
    scroll->setObjectName(QStringLiteral("dietImportScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    ui::clearScrollArea(scroll);
    m_body->addWidget(scroll, 1);
    // The button sits below the scroll area and not inside it, so it stays in view however long
    // the diet is.
    if (m_canSave) {
        m_body->addSpacing(px(12));
        m_save = new AppActionButton(AppLang::t(QStringLiteral("Salva nei miei piani")), [this] { platform::runDetached(save()); },
                                     AppActionVariant::primary);
        m_save->setObjectName(QStringLiteral("dietImportSave"));
        m_save->setIcon(CommunityIcons::archiveAdd);
        // Carries a save in progress over to the new button, which would otherwise look ready to
        // press.
        m_save->setBusy(m_saving);
        m_body->addWidget(m_save);
    }
}

// Does nothing while a save is running, before a preview has loaded or when saving is not allowed.
// Exceptions from the request are caught inside, which matters because the button starts this
// detached and nobody awaits the result.
QCoro::Task<void> DietImportSheet::save() {
    if (m_saving || !m_preview || !m_canSave) co_return;
    const std::shared_ptr<bool> alive = m_alive;
    // Set before the first wait, so a second press during the request returns at the guard above.
    m_saving = true;
    // The hold must be released on success and on failure alike. It is skipped only when the sheet
    // itself no longer exists.
    chat_sheet::holdWhileSaving(this, true);
    if (m_save) m_save->setBusy(true);
    const QString typed = m_name ? m_name->text().trimmed() : QString();
    // A blank name is sent as no name, whereas a missing cover is sent as an empty string, so the
    // cover argument is always present.
    const std::optional<QString> name = typed.isEmpty() ? std::nullopt : std::optional<QString>(typed);
    const std::optional<QString> cover = std::optional<QString>(m_cover.value_or(QString()));
    std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    const std::optional<QString> postId = m_postId && !m_postId->isEmpty() ? m_postId : std::nullopt;
    // Used only without a post id. A preview is then present only because load() found a non-empty
    // message id, so this is not empty when it is sent.
    const QString messageId = m_messageId.value_or(QString());
    bool done = false;
    std::exception_ptr failure;
    try {
        if (postId)
            co_await service->savePostToMyPlans(*postId, cover, name, true);
        else
            co_await service->saveChatAttachment(messageId, cover, name);
        done = true;
    } catch (...) {
        // The exception is kept and handled after the liveness check, because showing the error
        // needs the sheet.
        failure = std::current_exception();
    }
    if (!*alive) co_return;
    chat_sheet::holdWhileSaving(this, false);
    if (done) {
        // Closing may destroy the sheet, so nothing touches a member after this call. m_saving is
        // deliberately still true, which blocks another save while the sheet closes.
        if (m_onClose) m_onClose(true);
        co_return;
    }
    // After a failure the sheet stays open with its name and cover, and clearing the flag lets the
    // user try again.
    m_saving = false;
    if (m_save) m_save->setBusy(false);
    ToastOptions toast;
    toast.isError = true;
    const std::optional<QString> detail = replyDetailOf(failure);
    // The detail found in the reply is preferred; a missing or empty one falls back to the general
    // message.
    showAppToast(this, detail && !detail->isEmpty() ? *detail : AppLang::t(QStringLiteral("Errore nel salvataggio")), toast);
}
