// The week of the diet planner on the nutritionist's page: the target (the
// selected client's draft or the open standard diet), the shown day and its
// meals, a dropped food's amount, removing, copying a day and emptying the
// week. Every change rewrites the target's stored entry at once.

#include "screens/nutritionist/nutritionist_dashboard_screen.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "icons/app_glyph.h"
#include "screens/nutritionist/nutritionist_food_planner.h"
#include "utils/emoji_text_style.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_menu.h"
#include "widgets/form_field.h"
#include "widgets/layout.h"
#include "widgets/overlay_host.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

namespace np = nutri_plan;

namespace {

// The amount typed in the dialog: a whole number, else none.
std::optional<int> typedAmount(const QString& text) {
    // Empty text, "abc", "12.5" and numbers too large for an int all give none. "0" and "-3" do
    // parse, so the caller has to check the lower bound itself.
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

// The preview under the amount field. Unreadable text counts as 0 here, so the line shows zeros
// while the field is empty instead of an error.
QString liveLine(const np::FoodItem& food, const QString& unit, const QString& text) {
    const int n = typedAmount(text).value_or(0);
    if (unit == QLatin1String("qty")) return QStringLiteral("%1 × %2").arg(n).arg(food.name);
    // Nutrients are held per 100, and "ml" is calculated just like "g". With 89 kcal and an amount
    // of 150: 89 × 150 / 100 = 133.5, rounded to 134. Each figure is rounded on its own.
    const auto r = [n](double per100) { return QString::number(std::llround(per100 * n / 100.0)); };
    return QStringLiteral("≈ %1 kcal  ·  P%2g  C%3g  G%4g").arg(r(food.kcal), r(food.protein), r(food.carbs), r(food.fat));
}

QString amountPrompt(const QString& unit) {
    if (unit == QLatin1String("qty")) return QStringLiteral("Quante unità?  (es. 1 banana, 2 arance…)");
    return QStringLiteral("Quanti %1 vuoi assegnare?").arg(unit);
}

}  // namespace

// An open standard diet wins over a selected client, so at most one of the two ids is set. With
// neither, both are empty and the planner has no target.
NutritionistDashboardScreen::PlanTarget NutritionistDashboardScreen::currentTarget() const {
    if (m_editingTemplateId) return {std::nullopt, m_editingTemplateId};
    return {m_selectedClientId, std::nullopt};
}

// The pointer leads into m_plan and is good only until its containers change. Code that waits for
// a dialog must keep the PlanTarget and call this again afterwards. Null means no target, or a
// standard diet that no longer exists.
np::WeeklyPlan* NutritionistDashboardScreen::planOf(const PlanTarget& target) {
    if (target.templateId) {
        for (np::DietTemplate& t : m_plan.dietTemplates)
            if (t.id == *target.templateId) return &t.weeklyPlan;
        return nullptr;
    }
    // Indexing creates an empty draft for a client who has none, so merely asking for the plan
    // adds an entry in memory; it is not saved here.
    if (target.clientId) return &m_plan.clientDrafts[*target.clientId];
    return nullptr;
}

// For callers that want a reference and no null check. Without a target they get a shared scratch
// plan, emptied on each call, so whatever is written to it is lost and a reference from an earlier
// call is emptied too.
np::WeeklyPlan& NutritionistDashboardScreen::weeklyFoodAssignment() {
    if (np::WeeklyPlan* plan = planOf(currentTarget())) return *plan;
    static np::WeeklyPlan throwaway;
    throwaway.clear();
    return throwaway;
}

// Client counts sit in one flat map keyed "client|day": client "c7" on day 2 is "c7|2". A day
// never set has 5 meals.
int NutritionistDashboardScreen::mealsForDay(const QString& clientId, int day) const {
    return m_plan.mealsPerDay.value(clientId + QLatin1Char('|') + QString::number(day), 5);
}

// Standard diets carry their own count per day, while clients use the flat map. A missing standard
// diet, or no target at all, also gives 5.
int NutritionistDashboardScreen::currentMealsPerDay() const {
    if (m_editingTemplateId) {
        for (const np::DietTemplate& t : m_plan.dietTemplates)
            if (t.id == *m_editingTemplateId) return t.mealsPerDay.value(m_selectedDay, 5);
        return 5;
    }
    return m_selectedClientId ? mealsForDay(*m_selectedClientId, m_selectedDay) : 5;
}

QList<np::MealSlot> NutritionistDashboardScreen::currentMealSlots() const { return np::mealSlots(currentMealsPerDay()); }

void NutritionistDashboardScreen::setSelectedDay(int day) {
    // Wraps in both directions, so stepping past an end works: 7 becomes 0, and -1 becomes 6. The
    // extra + 7 is needed because % keeps the sign of a negative number.
    m_selectedDay = ((day % 7) + 7) % 7;
    if (NutriFoodPlannerView* v = plannerView()) v->refreshDay();
}

// To be called after a change to the plan's contents, since the day view, the assign bar and the
// counts on the standard diets are all drawn from it. It saves nothing; the caller does that
// first.
void NutritionistDashboardScreen::planChanged() {
    if (NutriFoodPlannerView* v = plannerView()) v->refreshDay();
    refreshAssignBar();
    refreshTemplateCounts();
}

void NutritionistDashboardScreen::setCurrentMealsPerDay(int count) {
    // Applies to the shown day only, within 1 to 8 meals. Lowering the count removes no food:
    // entries in meals beyond it stay in the plan and appear again when the count goes back up.
    count = std::clamp(count, 1, 8);
    if (m_editingTemplateId) {
        for (np::DietTemplate& t : m_plan.dietTemplates)
            if (t.id == *m_editingTemplateId) t.mealsPerDay.insert(m_selectedDay, count);
        m_store->saveDietTemplates(m_plan);
    } else if (m_selectedClientId) {
        m_plan.mealsPerDay.insert(*m_selectedClientId + QLatin1Char('|') + QString::number(m_selectedDay), count);
        m_store->saveMealsPerDay(m_plan);
    } else {
        // Without a target nothing is stored and nothing needs redrawing.
        return;
    }
    planChanged();
}

// Picks the store entry by what is open now, so it suits changes made without a wait. Coroutines
// choose by the target they captured instead.
void NutritionistDashboardScreen::persistCurrentPlan() {
    if (m_editingTemplateId) m_store->saveDietTemplates(m_plan);
    else m_store->saveClientDrafts(m_plan);
}

// Food and slot key are taken by value because they are used after the amount dialog closes, long
// after the caller's own variables may be gone.
QCoro::Task<void> NutritionistDashboardScreen::dropFood(np::FoodPtr food, int day, QString slotKey) {
    if (!food) co_return;
    QPointer<NutritionistDashboardScreen> self(this);
    // The drop belongs to the plan shown when it landed, whatever is shown once the amount is chosen.
    const PlanTarget target = currentTarget();
    // Checked before asking, so the user is not made to type an amount that has nowhere to go.
    if (!target.clientId && !target.templateId) co_return;
    const std::optional<np::AssignedFood> entry = co_await askAmount(food);
    // The page may have been destroyed while the dialog was open, so self is tested before any
    // member is used. No entry means the dialog was cancelled.
    if (!self || !entry) co_return;
    // Looked up only now: a standard diet deleted while the dialog was open gives null, and a
    // pointer taken earlier might no longer be valid.
    np::WeeklyPlan* plan = planOf(target);
    if (!plan) co_return;
    (*plan)[day].slot(slotKey).append(*entry);
    // Saved by the captured target, not through persistCurrentPlan, which would write the wrong
    // store entry if the user had switched between a client and a standard diet.
    if (target.templateId) m_store->saveDietTemplates(m_plan);
    else m_store->saveClientDrafts(m_plan);
    planChanged();
}

QCoro::Task<void> NutritionistDashboardScreen::openFoodMenu(np::FoodPtr food, QWidget* list, QRect chip) {
    if (!food || !list) co_return;
    QPointer<NutritionistDashboardScreen> self(this);
    const PlanTarget target = currentTarget();
    // The day is fixed when the menu opens, so the food lands on the day named in the menu's title
    // even if another day is shown by the time of the choice.
    const int day = m_selectedDay;
    // The prefix keeps slot keys apart from the fixed choices "pin" and "delete" in the one string
    // the menu returns; it is cut off again before dropFood.
    const QString slotPrefix = QStringLiteral("slot:");
    QList<AppMenuEntry> entries;
    if (target.clientId || target.templateId) {
        entries << ctxMenuTitle(QStringLiteral("Aggiungi a · %1").arg(np::dayName(day)));
        for (const np::MealSlot& slot : currentMealSlots()) entries << ctxMenuRow(slot.label, slotPrefix + slot.key);
        entries << ctxMenuDivider();
    }
    const std::optional<QString> scope = pinScopeKey();
    // Pinning needs a scope to store the pin under and is not offered for foods whose isFree() is
    // true. The label tells which way the toggle will go.
    if (scope && !food->isFree()) {
        const bool pinned = m_plan.pinnedFoods.value(*scope).contains(food->id);
        CtxMenuRowOptions pin;
        pin.icon = AppIcons::pin;
        entries << ctxMenuRow(pinned ? QStringLiteral("Non fissare più in cima") : QStringLiteral("Fissa in cima"), QStringLiteral("pin"), pin);
    }
    CtxMenuRowOptions danger;
    danger.color = ClientColors::danger();
    danger.icon = AppIcons::trash;
    entries << ctxMenuRow(QStringLiteral("Elimina dalla lista"), QStringLiteral("delete"), danger);
    AppMenuConstraints limits;
    limits.minWidth = px(220);
    limits.maxWidth = px(300);
    // Beside the chip, its top on the chip's.
    OverlayHost* host = OverlayHost::of(list);
    // The menu's position must be in the coordinates of the overlay's area, or of the window when
    // there is no overlay.
    QWidget* area = host ? host->area() : list->window();
    // In a scrolling list the chip's rectangle is relative to the viewport, not to the outer
    // widget, so mapping from the list itself would be off by its frame and margins.
    QWidget* viewport = qobject_cast<QAbstractScrollArea*>(list) ? static_cast<QAbstractScrollArea*>(list)->viewport() : list;
    const QPoint at = viewport->mapTo(area, chip.topRight()) + QPoint(px(8), 0);
    const std::optional<QVariant> chosen = co_await showAppMenu(list, entries, QRect(at, QSize(px(220), 0)), limits);
    // Closing the menu without a choice gives no value.
    if (!self || !chosen) co_return;
    const QString key = chosen->toString();
    if (key.startsWith(slotPrefix)) co_await dropFood(food, day, key.mid(slotPrefix.size()));
    else if (key == QLatin1String("pin")) togglePinned(food->id);
    else if (key == QLatin1String("delete")) co_await confirmDeleteFood(food);
}

// Adds at once to the plan open now, without asking for an amount. Indexing by day creates the day
// if the plan has none yet.
void NutritionistDashboardScreen::addEntry(int day, const QString& slotKey, const np::AssignedFood& entry) {
    np::WeeklyPlan* plan = planOf(currentTarget());
    if (!plan) return;
    (*plan)[day].slot(slotKey).append(entry);
    persistCurrentPlan();
    planChanged();
}

void NutritionistDashboardScreen::removeEntry(int day, const QString& slotKey, int index) {
    np::WeeklyPlan* plan = planOf(currentTarget());
    // The contains test comes first because indexing would add an empty day to the plan just for a
    // failed removal.
    if (!plan || !plan->contains(day)) return;
    QList<np::AssignedFood>& list = (*plan)[day].slot(slotKey);
    // An index that no longer fits the list, for example after an earlier removal, is ignored
    // without saving or redrawing.
    if (index < 0 || index >= list.size()) return;
    list.removeAt(index);
    persistCurrentPlan();
    planChanged();
}

// Returns the entry, or none when the dialog is dismissed. The food must not be null, since it is
// dereferenced right away for the preview; dropFood checks it before calling.
QCoro::Task<std::optional<np::AssignedFood>> NutritionistDashboardScreen::askAmount(np::FoodPtr food) {
    auto* content = new QWidget();
    content->setObjectName(QStringLiteral("nutriAmountDialog"));
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(px(10));
    // Shared rather than local by value: the dropdown changes the unit, while the preview and the
    // add button read it through their own copies of the pointer.
    auto unit = std::make_shared<QString>(QStringLiteral("g"));
    QLabel* prompt = ui::text(amountPrompt(*unit), ui::TextStyle::of(13, 600, ClientColors::textPrimary()));
    prompt->setObjectName(QStringLiteral("nutriAmountPrompt"));
    col->addWidget(prompt);
    auto* row = new QHBoxLayout();
    row->setSpacing(px(8));
    QLineEdit* amount = formField(QString(), QStringLiteral("100"));
    amount->setObjectName(QStringLiteral("nutriAmountInput"));
    amount->setAccessibleName(QStringLiteral("Quantità"));
    amount->setInputMethodHints(Qt::ImhDigitsOnly);
    row->addWidget(amount, 1);
    QLabel* live = ui::text(liveLine(*food, *unit, amount->text()), ui::TextStyle::of(12, 600, ClientColors::textSecondary()));
    live->setObjectName(QStringLiteral("nutriAmountLive"));
    QList<AppDropdownItem> units;
    for (const char* u : {"g", "ml", "qty"}) units.append(AppDropdownItem{QString::fromLatin1(u), QString::fromLatin1(u)});
    auto* unitBox = new AppDropdown(*unit, units, [=](const QVariant& v) {
        *unit = v.toString();
        const int n = typedAmount(amount->text()).value_or(0);
        // Keeps the number sensible across units. 150 g switched to "qty" becomes 1 instead of 150
        // pieces, and 2 pieces switched to "g" become 100. Values of 5 to 20 stay as they are in
        // both directions, and 150 g to "ml" stays 150.
        if (*unit == QLatin1String("qty") && n > 20) amount->setText(QStringLiteral("1"));
        else if (*unit != QLatin1String("qty") && n < 5) amount->setText(QStringLiteral("100"));
        prompt->setText(amountPrompt(*unit));
        // Needed even though the field has its own handler: when the number is kept, textChanged
        // does not fire and the preview would still show the old unit.
        live->setText(liveLine(*food, *unit, amount->text()));
    });
    unitBox->setObjectName(QStringLiteral("nutriAmountUnit"));
    row->addWidget(unitBox);
    col->addLayout(row);
    col->addWidget(live);
    QObject::connect(amount, &QLineEdit::textChanged, live, [=](const QString& text) {
        // Puts the normal style back, because a refused amount has turned this same label into a
        // warning.
        ui::TextStyle::of(12, 600, ClientColors::textSecondary()).apply(live);
        live->setText(liveLine(*food, *unit, text));
    });
    AppDialogOptions<np::AssignedFood> options;
    auto* mark = new QLabel(food->emoji);
    mark->setFont(emojiTextStyle(22));
    options.leading = mark;
    options.actionsBuilder = [=](const DialogRoute<np::AssignedFood>& route) {
        auto* cancel = new AppActionButton(QStringLiteral("Annulla"), [route] { route.dismiss(); });
        // Used by the button and by the Enter key alike, so both go through the same check. A
        // refused amount leaves the dialog open.
        const auto tryAdd = [=] {
            const std::optional<int> n = typedAmount(amount->text());
            if (!n || *n < 1) {
                // Said under the field, and the keyboard goes back to it.
                ui::TextStyle::of(12, 700, ClientColors::warningText()).apply(live);
                live->setText(*unit == QLatin1String("qty") ? QStringLiteral("Scrivi una quantità di almeno 1")
                                                            : QStringLiteral("Scrivi una quantità di almeno 1 ") + *unit);
                amount->setFocus();
                amount->selectAll();
                return;
            }
            route.pop(np::AssignedFood{food, *n, *unit});
        };
        auto* add = new AppActionButton(QStringLiteral("Aggiungi"), tryAdd, AppActionVariant::primary);
        add->setObjectName(QStringLiteral("nutriAmountAdd"));
        QObject::connect(amount, &QLineEdit::returnPressed, add, tryAdd);
        return QList<QWidget*>{cancel, add};
    };
    // Queued so that it runs after the dialog has been put up, when the field can take the focus.
    // The field is the context object, so the call is dropped if it is destroyed first.
    QMetaObject::invokeMethod(amount, [amount] {
        amount->setFocus();
        amount->selectAll();
    }, Qt::QueuedConnection);
    const QString title = food->name;
    co_return co_await showAppDialog<np::AssignedFood>(this, title, content, options);
}

QCoro::Task<void> NutritionistDashboardScreen::copyDayToOthers() {
    QPointer<NutritionistDashboardScreen> self(this);
    const PlanTarget target = currentTarget();
    const int source = m_selectedDay;
    np::WeeklyPlan* plan = planOf(target);
    // value() reads a copy and does not create the day in the plan, unlike indexing.
    if (!plan || !plan->value(source).hasFood()) {
        toast(QStringLiteral("Nessun alimento da copiare in questo giorno."));
        co_return;
    }
    // Shared between the rows, the "Tutti" button and this coroutine, which reads it after the
    // dialog has closed.
    auto chosen = std::make_shared<QSet<int>>();
    auto* content = new QWidget();
    content->setObjectName(QStringLiteral("nutriCopyDayDialog"));
    content->setFixedWidth(px(360));
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(px(4));
    auto* all = new AppActionButton(QStringLiteral("Tutti"));
    all->setObjectName(QStringLiteral("nutriCopyDayAll"));
    col->addWidget(all, 0, Qt::AlignRight);
    QList<QPointer<NutriCheckRow>> rows;
    // An empty slot for now: the confirm button is made later, in actionsBuilder, but the rows'
    // handlers need a way to reach it. Until then relabel skips it.
    auto copyButton = std::make_shared<QPointer<AppActionButton>>();
    const auto relabel = [all, chosen, copyButton] {
        // Six is the whole week without the source day, so at that size the button offers to
        // deselect. Copying is enabled once at least one day is chosen.
        all->setLabel(chosen->size() == 6 ? QStringLiteral("Deseleziona") : QStringLiteral("Tutti"));
        if (*copyButton) (*copyButton)->setEnabledOverride(!chosen->isEmpty());
    };
    for (int d = 0; d < 7; ++d) {
        if (d == source) continue;
        auto* row = new NutriCheckRow(np::dayName(d), std::nullopt, false);
        row->setObjectName(QStringLiteral("nutriCopyDay_%1").arg(d));
        row->onToggled = [chosen, d, relabel](bool on) {
            if (on) chosen->insert(d);
            else chosen->remove(d);
            relabel();
        };
        rows.append(row);
        col->addWidget(row);
    }
    // The set is brought to its final state before the rows are ticked, so a toggle reported by a
    // row merely repeats what is already there. With all six chosen the button clears; with fewer
    // it selects the lot.
    all->setOnPressed([chosen, rows, relabel, source] {
        const bool clear = chosen->size() == 6;
        chosen->clear();
        if (!clear)
            for (int d = 0; d < 7; ++d)
                if (d != source) chosen->insert(d);
        for (const QPointer<NutriCheckRow>& r : rows)
            if (r) r->setChecked(!clear);
        relabel();
    });
    AppDialogOptions<bool> options;
    options.leading = plannerGlyphMark(AppIcons::copy, AppColors::primary());
    options.actionsBuilder = [copyButton, relabel](const DialogRoute<bool>& route) {
        auto* cancel = new AppActionButton(QStringLiteral("Annulla"), [route] { route.dismiss(); });
        auto* copy = new AppActionButton(QStringLiteral("Copia"), [route] { route.pop(true); }, AppActionVariant::primary);
        copy->setObjectName(QStringLiteral("nutriCopyDayConfirm"));
        *copyButton = copy;
        // The button exists only from here on; this call disables it at the start, as no day is
        // chosen yet.
        relabel();
        return QList<QWidget*>{cancel, copy};
    };
    const QString title = QStringLiteral("Copia \"%1\" in…").arg(np::dayName(source));
    const std::optional<bool> ok = co_await showAppDialog<bool>(this, title, content, options);
    if (!self || !ok.value_or(false) || chosen->isEmpty()) co_return;
    // The earlier pointer is not reused after the wait: the standard diet may have been deleted or
    // the storage moved.
    plan = planOf(target);
    if (!plan) co_return;
    // A real copy, taken before the loop writes: indexing a new day can move the plan's contents
    // and would leave a reference to the source day dangling.
    const np::DayPlan from = plan->value(source);
    int count = 5;
    if (target.templateId) {
        for (np::DietTemplate& t : m_plan.dietTemplates)
            if (t.id == *target.templateId) {
                count = t.mealsPerDay.value(source, 5);
                // The number of meals travels with the foods. If a day with 6 meals were copied
                // onto one set to 5, the food of the sixth would be stored but not shown among
                // that day's meals.
                for (int d : *chosen) t.mealsPerDay.insert(d, count);
            }
    } else if (target.clientId) {
        count = mealsForDay(*target.clientId, source);
        for (int d : *chosen) m_plan.mealsPerDay.insert(*target.clientId + QLatin1Char('|') + QString::number(d), count);
    }
    // Each chosen day is replaced, not merged: what it held before is gone.
    for (int d : *chosen) (*plan)[d] = from;
    // A standard diet holds its foods and meal counts together, so one save covers both. A
    // client's foods and counts are stored separately and need two.
    if (target.templateId) {
        m_store->saveDietTemplates(m_plan);
    } else {
        m_store->saveClientDrafts(m_plan);
        m_store->saveMealsPerDay(m_plan);
    }
    planChanged();
    const int n = int(chosen->size());
    toast(QStringLiteral("\"%1\" copiato in %2 %3.").arg(np::dayName(source)).arg(n).arg(n == 1 ? QStringLiteral("giorno") : QStringLiteral("giorni")));
}

QCoro::Task<void> NutritionistDashboardScreen::confirmClearAllPlan() {
    QPointer<NutritionistDashboardScreen> self(this);
    // Captured before the question, so the answer applies to the plan the user was asked about
    // even if the selection has changed by then.
    const PlanTarget target = currentTarget();
    np::WeeklyPlan* plan = planOf(target);
    if (!plan) co_return;
    const int n = np::entryCount(*plan);
    // A plan without food is not worth a question; it goes straight on to the clearing and saving
    // below.
    if (n > 0) {
        QLabel* text = ui::text(QStringLiteral("Sei sicuro di voler eliminare tutti gli alimenti (%1) da %2? Questa azione non può essere annullata.")
                                    .arg(n)
                                    .arg(target.templateId ? QStringLiteral("lo standard") : QStringLiteral("la dieta del cliente")),
                                ui::TextStyle::of(13.5, 500, ClientColors::textPrimary()));
        text->setObjectName(QStringLiteral("nutriClearAllText"));
        text->setWordWrap(true);
        AppDialogOptions<bool> options;
        options.leading = plannerGlyphMark(AppIcons::trash, AppColors::primary());
        options.actionsBuilder = [](const DialogRoute<bool>& route) {
            auto* cancel = new AppActionButton(QStringLiteral("Annulla"), [route] { route.pop(false); });
            auto* clear = new AppActionButton(QStringLiteral("Svuota"), [route] { route.pop(true); }, AppActionVariant::primary);
            clear->setIcon(AppIcons::trash);
            clear->setObjectName(QStringLiteral("nutriClearAllConfirm"));
            return QList<QWidget*>{cancel, clear};
        };
        const QString title = QStringLiteral("Svuota tutto");
        const std::optional<bool> yes = co_await showAppDialog<bool>(this, title, text, options);
        // Cancelling returns false and dismissing the dialog returns nothing; both leave the plan
        // untouched.
        if (!self || !yes.value_or(false)) co_return;
        plan = planOf(target);
        if (!plan) co_return;
    }
    // Removes the days with their foods but not the meal counts, which are kept outside the weekly
    // plan: a day set to 6 meals still has 6 afterwards.
    plan->clear();
    if (target.templateId) m_store->saveDietTemplates(m_plan);
    else m_store->saveClientDrafts(m_plan);
    planChanged();
}
