/*
 * Draws the wide diet screen from the weekly plan, the saved plans and the daily logs held in the
 * provider container. A provider change queues one redraw, which first recomputes the shown day
 * into members and then pushes those values into the cards. Card callbacks come back here as
 * coroutines that show the change at once, wait for the service, then invalidate providers so
 * fresh data arrives through the same path. The selected day belongs to the page, which sends it
 * in through setInputs, while the picked meal, local choices and tick overrides live here.
 */
#include "screens/client/diet/diet_desktop_view.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "core/json.h"
#include "core/log.h"
#include "core/provider_container.h"
#include "l10n/app_lang.h"
#include "models/meal_plan.h"
#include "platform/crash_reporting.h"
#include "providers/client_data_providers.h"
#include "providers/client_service_provider.h"
#include "providers/diet_notifier.h"
#include "screens/client/diet/diet_desktop_cards.h"
#include "screens/client/workout/plan_share_flows.h"
#include "services/client_service.h"
#include "widgets/after_paint.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_menu.h"
#include "widgets/app_toast.h"
#include "widgets/diet/custom_meals_sheet.h"
#include "widgets/diet/diet_day_strip.h"
#include "widgets/diet/diet_goal_card.h"
#include "widgets/diet/diet_header.h"
#include "widgets/diet/diet_surfaces.h"
#include "widgets/diet/diet_timeline.h"
#include "widgets/diet/diet_visuals.h"
#include "widgets/home_motion.h"
#include "widgets/layout.h"
#include "widgets/diet/saved_diets_sheet.h"
#include "widgets/plain_text.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace {

using diet_day::Slot;

// The slot's look in the timeline.
QColor slotTint(const QString& key) {
    // A key outside the five named here gets the last colour, so a new kind of meal still has a
    // tint.
    if (key == QLatin1String("colazione")) return ClientColors::warning();
    if (key == QLatin1String("spuntino_mattina")) return QColor(0xFF4ADE80);
    if (key == QLatin1String("pranzo")) return AppColors::primary();
    if (key == QLatin1String("spuntino_pomeriggio")) return QColor(0xFF60A5FA);
    if (key == QLatin1String("cena")) return QColor(0xFFC084FC);
    return QColor(0xFFF472B6);
}

// Upper case is applied to the label after it is looked up, so other users of dayLabel keep their
// own casing.
QString stripShortDay(int i) { return meal_plan::dayLabel(i).toUpper(); }

// Two panes side by side with flex weights, 20 apart, as tall as the taller.
QWidget* dietTwoColumns(QWidget* left, int leftFlex, QWidget* right, int rightFlex) {
    // The row starts without a parent, and its layout makes both panes its children. The caller
    // must put the row in a layout of its own, as build does, to give it an owner. Flex 6 and 4
    // share the width left after the gap about 60 to 40, as far as the panes' minimum widths
    // allow.
    auto* row = new QWidget();
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(px(20));
    box->addWidget(left, leftFlex);
    box->addWidget(right, rightFlex);
    return row;
}

}  // namespace

// The cards are built before any listener is attached, so a redraw always has widgets to fill. The
// listeners only queue work, and the first full redraw is either made here or left until after the
// first paint.
DietDesktopView::DietDesktopView(core::ProviderContainer& container, Inputs inputs, Actions actions, QWidget* parent)
    : QWidget(parent), m_container(container), m_alive(std::make_shared<bool>(true)), m_inputs(std::move(inputs)),
      m_actions(std::move(actions)) {
    setObjectName(QStringLiteral("diet-desktop-view"));
    setMaximumWidth(px(kMaxWidth));
    build();
    container.listen(weeklyMealPlanProvider, this, [this](const core::AsyncValue<QJsonObject>&) { scheduleRedraw(); });
    container.listen(savedDietsProvider, this, [this](const core::AsyncValue<QList<QJsonObject>>&) { scheduleRedraw(); });
    watchLogs();
    // Without the deferral the view is complete when the constructor returns.
    if (!m_inputs.fillAfterPaint) {
        redraw();
        return;
    }
    // Making the cards and filling them in one turn went over a frame at the
    // large gym (with an accessibility bridge, each new row is one more
    // object to announce): the values come in the turn after the first paint.
    m_header->setSubtitle(subtitle());
    // Holding the flag makes scheduleRedraw return early, so a provider that answers before the
    // first paint doesn't fill the cards too soon. The callback clears it, and from then on
    // changes queue normally.
    m_redrawQueued = true;
    ui::afterNextPaintOf(this, this, [this] {
        m_redrawQueued = false;
        redraw();
    });
}

// Coroutines hold copies of this shared flag and read it after each wait that is followed by use
// of the view. The flag outlives the view, so they can learn that it is gone without touching a
// member.
DietDesktopView::~DietDesktopView() { *m_alive = false; }

// --- the cards ------------------------------------------------------------------------

void DietDesktopView::build() {
    // Creates the widgets with placeholder values and lays them out once. Later redraws only set
    // values on them, so the pointers stored here stay the same for the life of the view.
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);

    auto* create = new AppActionButton(AppLang::t(QStringLiteral("Crea piano dieta")), [this] {
        if (m_actions.onCreatePlan) m_actions.onCreatePlan();
    }, AppActionVariant::primary);
    create->setIcon(AppIcons::add);
    create->setObjectName(QStringLiteral("dietCreatePlan"));
    auto* dayButton = new AppActionButton(AppLang::t(QStringLiteral("Cambia giornata")));
    dayButton->setIcon(AppIcons::calendar);
    dayButton->setObjectName(QStringLiteral("dietChangeDay"));
    // The handler needs the button itself as the menu's anchor, so it is set after construction.
    // The guarded pointer turns null if the button is deleted first.
    QPointer<AppActionButton> dayAnchor(dayButton);
    dayButton->setOnPressed([this, dayAnchor] {
        if (dayAnchor) pickDay(dayAnchor);
    });
    auto* share = new AppActionButton(AppLang::t(QStringLiteral("Condividi")), [this] {
        platform::runDetached(shareDiet(this, m_container));
    });
    share->setObjectName(QStringLiteral("dietShare"));
    m_header = new DietHeader(QString(), {create, dayButton, share});
    m_header->setObjectName(QStringLiteral("diet-header"));

    m_goal = new DietGoalCard({}, DietGoalCard::Form{false, true});
    m_goal->setObjectName(QStringLiteral("diet-goal-card"));
    QPointer<DietDesktopView> self(this);
    // The callbacks follow the field order of DietPlansCard::Actions: new, edit, all, activate.
    // Swapping two of the first three would still compile, as they have the same type.
    m_plans = new DietPlansCard({[this] { newPlan(); },
                                 [this] {
                                     if (m_actions.onCreatePlan) m_actions.onCreatePlan();
                                 },
                                 [this] { openAllPlans(); },
                                 [this](const QString& id, const QString& name) { activateSaved(id, name); }});

    // Seven blank days stand in until updateStrip supplies the real ones. Passing false to
    // changeDay makes a tap on the day already shown do nothing.
    m_strip = new DietDayStrip(QList<DietStripDay>(7), m_inputs.selectedDay, [this](int day) { changeDay(day, false); });
    // The strip and the gap under it share one widget, so hiding it for a single-day plan leaves
    // no empty space between the rows.
    m_stripRow = new QWidget();
    auto* stripBox = new QVBoxLayout(m_stripRow);
    stripBox->setContentsMargins(0, 0, 0, 0);
    stripBox->setSpacing(0);
    stripBox->addWidget(new HomeEntrance(3, m_strip));
    stripBox->addSpacing(px(20));

    m_timeline = new DietTimeline({}, QString(), [this](const QString& key) { selectSlot(key); }, 0,
                                  [this](QWidget* anchor) { openAddMealMenu(anchor); });
    // The callbacks for the whole meal and for the alternatives read m_selectedKey when they run,
    // so they act on the meal shown at the time of the tap and need no update when the selection
    // changes.
    m_meal = new DietMealCard({[this] {
                                   if (m_actions.onCreatePlan) m_actions.onCreatePlan();
                               },
                               [this](const QString& mealType) {
                                   if (m_actions.onSearchFood) m_actions.onSearchFood(mealType);
                               },
                               [this](QWidget* anchor) { openAddMealMenu(anchor); },
                               [this] { toggleSlot(m_selectedKey); },
                               [this](const QJsonObject& meal) { toggleDish(meal); },
                               [this](int index) { pickAlternative(m_selectedKey, index); }});

    QWidget* banner = dietShoppingBanner([this] { showShoppingList(); });

    // The entrance numbers run from 0 to 6 in reading order, with 3 given to the strip above. A
    // card added in the middle means renumbering those after it.
    m_column->addWidget(new HomeEntrance(0, m_header));
    m_column->addSpacing(px(28));
    m_column->addWidget(dietTwoColumns(new HomeEntrance(1, m_goal), 6, new HomeEntrance(2, m_plans), 4));
    m_column->addSpacing(px(20));
    m_column->addWidget(m_stripRow);
    m_column->addWidget(dietTwoColumns(new HomeEntrance(4, m_timeline), 4, new HomeEntrance(5, m_meal), 6));
    m_column->addSpacing(px(20));
    m_column->addWidget(new HomeEntrance(6, banner));
}

// The new inputs are stored before watchLogs runs, because it works out the shown date from them.
// The redraw is immediate rather than queued, so the cards match the inputs on return.
void DietDesktopView::setInputs(const Inputs& inputs) {
    const bool dayChanged = inputs.selectedDay != m_inputs.selectedDay;
    m_inputs = inputs;
    if (dayChanged) watchLogs();
    redraw();
}

// --- days and logs -------------------------------------------------------------------------

int DietDesktopView::todayIndex() const { return diet_day::weekdayIndex(m_container.clock().now().date()); }

// The selected day is an offset from the start of the current week. With a week that starts on the
// 3rd, day 2 is the 5th.
QDate DietDesktopView::shownDate() const {
    return diet_day::weekStart(m_container.clock().now().date()).addDays(m_inputs.selectedDay);
}

// Log providers are keyed by this ISO text. The strip and watchLogs format their dates the same
// way, so they all reach the same provider for the same day.
QString DietDesktopView::shownIso() const { return shownDate().toString(Qt::ISODate); }

// Ticks are limited to today in the full view. The cards use this to disable taps, and the toggles
// check it again for themselves.
bool DietDesktopView::canTick() const { return !m_inputs.simplified && m_inputs.selectedDay == todayIndex(); }

// Brings the log subscriptions in line with the dates now needed, keeping those that still apply.
// It runs at construction and when the selected day changes.
void DietDesktopView::watchLogs() {
    // The shown day, and each day of the week up to today for the strip.
    const QDate monday = diet_day::weekStart(m_container.clock().now().date());
    // The shown day is added separately because it may lie after today. If today is day 2 and day
    // 4 is shown, the set holds days 0, 1, 2 and 4; if day 1 is shown, the set merges the
    // duplicate and holds three dates.
    QSet<QString> wanted{shownIso()};
    for (int i = 0; i <= todayIndex(); ++i) wanted.insert(monday.addDays(i).toString(Qt::ISODate));
    for (auto it = m_logSubscriptions.begin(); it != m_logSubscriptions.end();) {
        if (!wanted.contains(it.key())) {
            // The map holds raw pointers, so the handle is deleted before its entry is erased.
            // Erase already returns the next entry, which is why only the other branch advances
            // the iterator.
            delete it.value();
            it = m_logSubscriptions.erase(it);
        } else {
            ++it;
        }
    }
    for (const QString& date : wanted) {
        // Dates already watched are skipped, otherwise the insert would overwrite the pointer and
        // a second listener would run for the same date.
        if (m_logSubscriptions.contains(date)) continue;
        m_logSubscriptions.insert(date, m_container.listen(dietLogForDateProvider(date), this,
                                                           [this](const core::AsyncValue<QJsonObject>&) { scheduleRedraw(); }));
    }
}

// An empty result means there is no plan value to read, which callers keep apart from a reply that
// has no plan in it.
std::optional<QJsonObject> DietDesktopView::planReply() const {
    const core::AsyncValue<QJsonObject> v = m_container.read(weeklyMealPlanProvider);
    if (!v.hasValue()) return std::nullopt;
    return v.value();
}

std::optional<QString> DietDesktopView::activePlanId() const {
    const std::optional<QJsonObject> reply = planReply();
    if (!reply) return std::nullopt;
    const QJsonValue active = reply->value(QLatin1String("active_plan"));
    if (!active.isObject()) return std::nullopt;
    const QJsonValue id = active.toObject().value(QLatin1String("id"));
    // A missing or null id counts as no active plan. The conversion below goes through textOf
    // because QJsonValue::toString would give an empty string for a numeric id.
    if (id.isUndefined() || id.isNull()) return std::nullopt;
    return json::textOf(id);
}

// --- computing the day -------------------------------------------------------------------

const Slot* DietDesktopView::slot(const QString& key) const { return diet_day::slotByKey(m_slots, key); }

// The answer depends on the log and overrides of the last compute, so a tick override must be
// stored before a redraw for the cards to show it.
diet_day::CheckState DietDesktopView::checkState(const QJsonObject& planMeal) const {
    return diet_day::checkState(planMeal, m_dayLog, m_tickOverrides);
}

// Merges all changes of one event loop turn into a single redraw. If the plan and two logs arrive
// together, the first queues the timer and the others return at once. The flag is cleared before
// drawing, so a change that comes during the redraw can queue another.
void DietDesktopView::scheduleRedraw() {
    if (m_redrawQueued) return;
    m_redrawQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_redrawQueued = false;
        redraw();
    });
}

// Refreshes the derived state in dependency order: settings, plan and log first, then the slots,
// then the current meal, the selection and the totals, which all read the slots. It replaces
// m_slots, so a Slot pointer taken earlier must not be used afterwards.
void DietDesktopView::compute() {
    const std::optional<QJsonObject> reply = planReply();
    m_settings = diet_day::planSettings(reply, m_localChoices);
    m_plan = reply ? reply->value(QLatin1String("plan")).toObject() : QJsonObject();
    const core::AsyncValue<QJsonObject> log = m_container.read(dietLogForDateProvider(shownIso()));
    // The plan or the shown day's log still on its way for the first time:
    // the meals are not known yet (a failed read shows the day without it).
    const core::AsyncValue<QJsonObject> planValue = m_container.read(weeklyMealPlanProvider);
    // Only a first load counts. During a refresh that still has a value the old meals stay on
    // screen instead of giving way to the loading state.
    m_dayLoading = (planValue.isLoading() && !planValue.hasValue()) || (log.isLoading() && !log.hasValue());
    m_dayLog = log.hasValue() ? meal_plan::objectsOf(log.value().value(QLatin1String("meals"))) : QList<QJsonObject>();
    const bool today = m_inputs.selectedDay == todayIndex() && !m_inputs.simplified;
    // What was logged beyond the plan shows in the meal it went to. A day
    // without plan meals shows today's own log by meal; any other day (or the
    // simplified view) keeps the prompt to create a plan.
    m_slots = diet_day::slotsForWeekday(m_plan, m_settings.singleDay() ? 0 : m_inputs.selectedDay, m_settings);
    if (today || !diet_day::dayEmpty(m_slots)) m_slots = diet_day::withLoggedExtras(m_slots, m_dayLog);
    // Only today in the full view has a current meal. On other days the selection has just the
    // client's pick and the slots to go by.
    m_currentKey = today ? diet_day::currentSlot(m_slots, m_dayLog, m_tickOverrides) : std::nullopt;
    m_selectedKey = diet_day::selectedSlot(m_slots, m_pickedSlot, m_currentKey);
    // Asked again after the extras are merged, since logged food can turn a day without plan meals
    // into one with something to show.
    m_dayEmpty = diet_day::dayEmpty(m_slots);
    m_totals = m_inputs.simplified ? diet_day::DayTotals{} : diet_day::consumedLive(m_dayLog, m_slots, m_tickOverrides);
}

// The one place where computing and drawing are paired. Code that changes the pick, the local
// choices or the overrides calls this so that no card shows older state than another.
void DietDesktopView::redraw() {
    ++m_redraws;
    compute();
    updateCards();
}

QString DietDesktopView::subtitle() const {
    QString words;
    if (m_inputs.selectedDay == todayIndex()) {
        words = AppLang::t(QStringLiteral("oggi"));
    } else {
        const QDate date = shownDate();
        // The month list counts from zero while QDate counts from one, so January reads entry 0.
        words = meal_plan::fullDayName(m_inputs.selectedDay).toLower() + QLatin1Char(' ') + QString::number(date.day()) +
                QLatin1Char(' ') + AppLang::months().value(date.month() - 1);
    }
    // The day is put in after translation, so each language can place {d} where its sentence needs
    // it.
    return AppLang::t(QStringLiteral("Ogni pasto è un piccolo passo verso il tuo obiettivo · ")) +
           AppLang::t(QStringLiteral("stai guardando {d}.")).replace(QStringLiteral("{d}"), words);
}

// Hands the state of the last compute to each card. It reads members that compute fills, so it
// must not run before it.
void DietDesktopView::updateCards() {
    m_header->setSubtitle(subtitle());

    const DietProgress& p = m_inputs.progress;
    const int target = json::clampToInt(p.calories.target);
    DietGoalCard::Values goal;
    goal.eatenKcal = m_totals.kcal;
    goal.targetKcal = target;
    goal.protein = {m_totals.protein, json::clampToInt(p.protein.target)};
    goal.carbs = {m_totals.carbs, json::clampToInt(p.carbs.target)};
    goal.fat = {m_totals.fat, json::clampToInt(p.fat.target)};
    goal.targetsOnly = m_inputs.simplified;
    // Equal values are not set again, so a redraw caused by something else leaves the goal card
    // alone.
    if (!(goal == m_goal->values())) m_goal->setValues(goal);

    const core::AsyncValue<QList<QJsonObject>> saved = m_container.read(savedDietsProvider);
    // No value and an empty list mean different things to the card: the first is plans not
    // available yet, the second a client with no saved plans.
    m_plans->setPlans(saved.hasValue() ? std::optional<QList<QJsonObject>>(saved.value()) : std::nullopt,
                      saved.isLoading(), activePlanId());

    m_stripRow->setVisible(!m_settings.singleDay());
    if (!m_settings.singleDay()) updateStrip();

    QList<DietTimelineMeal> meals;
    for (const Slot& s : m_slots) {
        DietTimelineMeal m;
        m.key = s.key;
        m.label = s.label;
        m.icon = meal_plan::slotIcon(s.key);
        m.color = slotTint(s.key);
        m.time = s.time();
        m.kcal = s.kcal();
        m.foods = int(s.chosen().size());
        // Alternatives count as options only in a flexible plan. A slot with three of them shows 3
        // there and 1 in any other plan.
        m.options = m_settings.flexible ? int(s.alternatives.size()) : 1;
        m.eaten = !m_inputs.simplified && diet_day::slotDone(s, m_dayLog, m_tickOverrides);
        m.next = m_currentKey && *m_currentKey == s.key;
        meals.append(m);
    }
    if (m_dayLoading) m_timeline->showLoading();
    else m_timeline->setMeals(meals, m_selectedKey, target);

    // Points into m_slots and may be null when no slot has the selected key. The model takes a
    // copy of the slot, so the card keeps nothing that the next compute would invalidate.
    const Slot* shown = slot(m_selectedKey);
    DietMealCard::Model model;
    if (shown) model.slot = *shown;
    model.dayEmpty = m_dayEmpty;
    model.simplified = m_inputs.simplified;
    model.canTick = canTick();
    model.flexible = m_settings.flexible;
    model.dayName = meal_plan::fullDayName(m_inputs.selectedDay);
    model.done = !m_inputs.simplified && shown && diet_day::slotDone(*shown, m_dayLog, m_tickOverrides);
    if (shown) {
        for (const QJsonObject& meal : shown->chosen()) {
            const QString key = diet_day::mealId(meal);
            DietMealCard::Food food;
            food.meal = meal;
            // In the simplified view the value stays unset, which the card reads as no tick at all
            // rather than as not eaten.
            if (!m_inputs.simplified) food.eaten = checkState(meal).eaten;
            food.busy = m_pendingTicks.contains(key);
            food.tappable = canTick();
            // One dish with a tick still under way marks the whole meal as busy.
            model.busy = model.busy || food.busy;
            model.foods.append(food);
        }
    }
    m_meal->setModel(model);
}

// Builds the seven days of the current week from the plan, the logs and the totals. It runs after
// compute, since the shown day takes its calories from m_totals.
void DietDesktopView::updateStrip() {
    const QDate monday = diet_day::weekStart(m_container.clock().now().date());
    const int today = todayIndex();
    const int target = json::clampToInt(m_inputs.progress.calories.target);
    QList<DietStripDay> days;
    for (int i = 0; i < 7; ++i) {
        DietStripDay d;
        const QDate date = monday.addDays(i);
        d.label = stripShortDay(i);
        d.day = date.day();
        d.today = i == today;
        // Future days get no ratio, and neither does a target below 1, which also keeps the
        // division below from dividing by zero.
        if (i <= today && !m_inputs.simplified && target >= 1) {
            std::optional<int> eaten;
            // The shown day uses the live totals, which include ticks not yet confirmed, so the
            // strip and the goal card agree. The other days count only what their log holds, and a
            // day whose log has no value gets no ratio or tooltip.
            if (i == m_inputs.selectedDay) {
                eaten = m_totals.kcal;
            } else {
                const core::AsyncValue<QJsonObject> log = m_container.read(dietLogForDateProvider(date.toString(Qt::ISODate)));
                if (log.hasValue())
                    eaten = diet_day::consumed(meal_plan::objectsOf(log.value().value(QLatin1String("meals")))).kcal;
            }
            if (eaten) {
                // The ratio is not capped here: 1500 of 2000 gives 0.75 and 2500 of 2000 gives
                // 1.25.
                d.ratio = double(*eaten) / target;
                d.tooltip = dietThousands(*eaten) + QStringLiteral(" / ") + dietThousands(target) + QStringLiteral(" kcal");
            }
        }
        // The plan is keyed by the day index as text, \"0\" to \"6\". A day holding only free_day
        // entries is not marked as planned.
        for (const QJsonObject& m : meal_plan::objectsOf(m_plan.value(QString::number(i))))
            if (m.value(QLatin1String("meal_type")).toString() != QLatin1String("free_day")) d.planned = true;
        days.append(d);
    }
    if (days != m_strip->days() || m_strip->selected() != m_inputs.selectedDay) m_strip->setDays(days, m_inputs.selectedDay);
}

// Works from the plan reply instead of m_slots, which describe the selected day and may include
// logged extras. Local choices are applied, so an alternative picked a moment ago is already on
// the list.
QString DietDesktopView::shoppingText() const {
    const QDateTime tomorrow = m_container.clock().now().addSecs(24 * 3600);
    const std::optional<QJsonObject> reply = planReply();
    const diet_day::PlanSettings settings = diet_day::planSettings(reply, m_localChoices);
    const QJsonObject plan = reply ? reply->value(QLatin1String("plan")).toObject() : QJsonObject();
    // On the last day of the week tomorrow wraps round to day 0, which is read from the same
    // weekly plan.
    const int day = settings.singleDay() ? 0 : diet_day::weekdayIndex(tomorrow.date());
    return diet_day::shoppingList(diet_day::slotsForWeekday(plan, day, settings));
}

// --- what the client does ------------------------------------------------------------------

void DietDesktopView::selectSlot(const QString& key) {
    // The pick is only a preference: compute passes it to selectedSlot with the current slots, and
    // that result is what the cards show.
    m_pickedSlot = key;
    redraw();
}

// The pick and the tick overrides belong to the day being left, so both are dropped before the
// page hears of the change. Otherwise an override could mark a dish on the new day.
void DietDesktopView::changeDay(int day, bool evenIfShown) {
    if (day == m_inputs.selectedDay && !evenIfShown) return;
    m_pickedSlot.reset();
    m_tickOverrides.clear();
    // The page answers with setInputs (the new day), which redraws.
    if (m_actions.onDayChanged) m_actions.onDayChanged(day);
    // Also draws when the page sends no new inputs, as can happen when the shown day is chosen
    // again, so the cleared pick is not left on screen.
    redraw();
}

// Shows the new tick first, then logs or removes the dish and settles the override by the outcome.
// True means done or nothing to do, so toggleSlot can go on; false means it failed and the client
// has been told.
QCoro::Task<bool> DietDesktopView::toggleDish(QJsonObject planMeal) {
    if (!canTick()) co_return true;
    const QString key = diet_day::mealId(planMeal);
    // A second tap while the first is still waiting is ignored, so one dish is not logged twice.
    if (m_pendingTicks.contains(key)) co_return true;
    // Read before the override goes in, because afterwards checkState would report the new state
    // and the choice between logging and removing would flip.
    const diet_day::CheckState before = checkState(planMeal);
    const int kcal = meal_plan::amountOf(planMeal, QLatin1String("calories"));
    const int protein = meal_plan::amountOf(planMeal, QLatin1String("protein"));
    const int carbs = meal_plan::amountOf(planMeal, QLatin1String("carbs"));
    const int fat = meal_plan::amountOf(planMeal, QLatin1String("fat"));
    // Taken before the wait: the client may change day meanwhile, and the log to refresh is the
    // one of the day that was ticked.
    const QString date = shownIso();

    m_pendingTicks.insert(key);
    // An override without a value means not eaten, and -1 means eaten with the log id still to
    // come. The real id replaces -1 once the meal is logged.
    m_tickOverrides.insert(key, before.eaten ? std::nullopt : std::optional<qint64>(-1));
    redraw();

    const std::shared_ptr<bool> alive = m_alive;
    core::ProviderContainer* c = &m_container;
    DietNotifier& notifier = c->notifier(dietNotifierProvider);
    bool ok = false;
    QString failure;
    try {
        if (!before.eaten) {
            const QJsonValue typeValue = planMeal.value(QLatin1String("meal_type"));
            // A dish whose type is missing or not text is logged as a Snack.
            const QString type = typeValue.isString() ? typeValue.toString() : QStringLiteral("Snack");
            const QString name = planMeal.value(QLatin1String("meal_name")).toString();
            const std::optional<int> logId = co_await notifier.logMeal(name, type, kcal, protein, carbs, fat);
            if (*alive) {
                if (logId) m_tickOverrides.insert(key, qint64(*logId));
                else m_tickOverrides.remove(key);
            }
            ok = logId.has_value();
            failure = QStringLiteral("Pasto non registrato. Riprova.");
        } else {
            failure = QStringLiteral("Pasto non rimosso. Riprova.");
            // Removal needs a real log id, so the placeholder -1 or a missing id skips the call.
            // The result then stays false, the tick returns and the error toast is shown.
            if (before.logId && *before.logId > 0)
                ok = co_await notifier.removeMeal(*before.logId, kcal, protein, carbs, fat);
            // Still in the log: shown eaten again.
            if (*alive && !ok) m_tickOverrides.remove(key);
        }
    } catch (const std::exception& e) {
        core::logLine(QStringLiteral("[Diet] tick failed: ") + QString::fromUtf8(e.what()));
        ok = false;
        if (*alive) m_tickOverrides.remove(key);
    }
    // The log is refreshed after failures too, and even if the view has gone, since other screens
    // may read the same provider. From here on members may be used only past the alive check.
    if (!c->isDisposed()) c->invalidate(dietLogForDateProvider(date));
    if (!*alive) co_return ok;
    m_pendingTicks.remove(key);
    redraw();
    if (!ok) showAppToast(this, AppLang::t(failure), ToastOptions::errorIf(true));
    co_return ok;
}

// Ticks or unticks a whole meal by running toggleDish on each dish that needs it, one after the
// other.
QCoro::Task<void> DietDesktopView::toggleSlot(QString slotKey) {
    if (!canTick()) co_return;
    const Slot* found = slot(slotKey);
    if (!found) co_return;
    // A copy is needed because toggleDish redraws, and compute then replaces the slots that the
    // found pointer refers to. The loop would otherwise walk freed memory.
    const Slot shown = *found;
    const bool done = diet_day::slotDone(shown, m_dayLog, m_tickOverrides);
    const std::shared_ptr<bool> alive = m_alive;
    for (const QJsonObject& meal : shown.chosen()) {
        // Only dishes in the same state as the meal are toggled. When the meal is not done and one
        // of its three dishes is eaten, the other two are logged and the eaten one is left alone.
        if (checkState(meal).eaten != done) continue;
        const bool ok = co_await toggleDish(meal);
        // Stops at the first failure, so the client sees one error instead of one for each
        // remaining dish. Dishes already changed stay changed.
        if (!*alive || !ok) co_return;
    }
}

// Shows the chosen alternative at once through m_localChoices and stores it in the background. An
// index the slot doesn't have, or a plan that isn't flexible, ends here without a change.
QCoro::Task<void> DietDesktopView::pickAlternative(QString slotKey, int index) {
    const Slot* found = slot(slotKey);
    if (!found || !m_settings.flexible || !found->alternatives.contains(index)) co_return;
    const int day = m_settings.singleDay() ? 0 : m_inputs.selectedDay;
    // Copied out before the redraw below, which rebuilds the slots and leaves the found pointer
    // invalid.
    const QString rawType = found->rawType();
    // The key joins day and meal type, so the same meal on two days keeps separate choices. A
    // single-day plan always uses 0 as the day.
    const QString key = QString::number(day) + QLatin1Char(':') + rawType;
    // Remembers whether there was a local choice at all. If there was none, undoing must remove
    // the entry so that the plan's own choice applies again.
    const std::optional<int> previous =
        m_localChoices.contains(key) ? std::optional<int>(m_localChoices.value(key)) : std::nullopt;
    m_localChoices.insert(key, index);
    redraw();

    const std::shared_ptr<bool> alive = m_alive;
    core::ProviderContainer* c = &m_container;
    // Holding the shared pointer keeps the service alive while the call is waiting.
    const std::shared_ptr<ClientService> service = c->read(clientServiceProvider);
    bool ok = true;
    try {
        co_await service->setChosenAlternative(day, rawType, index);
    } catch (const std::exception& e) {
        core::logLine(QStringLiteral("[Diet] alternative not stored: ") + QString::fromUtf8(e.what()));
        ok = false;
    }
    if (!*alive) co_return;
    if (ok) {
        // The local choice stays in place during the reload, so the card doesn't jump back to the
        // old alternative before the new plan arrives.
        c->invalidate(weeklyMealPlanProvider);
        co_return;
    }
    // Taken back, unless the client has picked again meanwhile.
    if (m_localChoices.value(key, -1) == index) {
        if (previous) m_localChoices.insert(key, *previous);
        else m_localChoices.remove(key);
        redraw();
    }
    showAppToast(this, AppLang::t(QStringLiteral("Scelta non salvata. Riprova.")), ToastOptions::errorIf(true));
}

// Asks first, then activates the plan and refreshes what depends on it. The id and name are taken
// by value because the references given to the card's callback may not last through the waits.
QCoro::Task<void> DietDesktopView::activateSaved(QString id, QString name) {
    const std::shared_ptr<bool> alive = m_alive;
    ConfirmDialogOptions options;
    options.confirmLabel = AppLang::t(QStringLiteral("Attiva"));
    options.cancelLabel = AppLang::t(QStringLiteral("Annulla"));
    const QString title = QStringLiteral("Passare a \"") + name + QStringLiteral("\"?");
    const QString message =
        AppLang::t(QStringLiteral("Il piano attuale (target e pasti della settimana) viene sostituito. I pasti già registrati restano."));
    const std::optional<bool> yes = co_await showConfirmDialog(this, title, message, options);
    // Closing the dialog without an answer counts as a no.
    if (!*alive || !yes.value_or(false)) co_return;
    core::ProviderContainer* c = &m_container;
    const std::shared_ptr<ClientService> service = c->read(clientServiceProvider);
    try {
        co_await service->activateSavedDiet(id);
    } catch (const std::exception& e) {
        core::logLine(QStringLiteral("[Diet] activation failed: ") + QString::fromUtf8(e.what()));
        if (*alive)
            showAppToast(this, AppLang::t(QStringLiteral("Attivazione non riuscita")), ToastOptions::errorIf(true));
        co_return;
    }
    // The container is checked before the view: the plan has been activated by now, so the
    // providers must be refreshed even if this view was closed during the call.
    if (c->isDisposed()) co_return;
    c->invalidate(weeklyMealPlanProvider);
    c->invalidate(clientDataProvider);
    c->invalidate(savedDietsProvider);
    if (!*alive) co_return;
    // The picked meal and the local alternatives refer to the plan just replaced, and would
    // otherwise be applied to the new one.
    m_pickedSlot.reset();
    m_localChoices.clear();
    redraw();
}

// Refreshes the providers only when the composer reports a saved plan. No redraw is called here,
// as the listeners set up in the constructor queue it.
QCoro::Task<void> DietDesktopView::newPlan() {
    const std::shared_ptr<bool> alive = m_alive;
    core::ProviderContainer* c = &m_container;
    const bool saved = co_await showDietPlanComposer(this, *c, false, AppLang::t(QStringLiteral("Nuovo piano")));
    if (!*alive || !saved) co_return;
    c->invalidate(savedDietsProvider);
    c->invalidate(weeklyMealPlanProvider);
    c->invalidate(clientDataProvider);
}

QCoro::Task<void> DietDesktopView::openAllPlans() {
    const std::shared_ptr<bool> alive = m_alive;
    core::ProviderContainer* c = &m_container;
    // The sheet gives no result to tell whether a plan was changed, so everything that depends on
    // the plans is refreshed each time it closes.
    co_await showSavedDietsSheet(this, *c);
    if (c->isDisposed()) co_return;
    c->invalidate(savedDietsProvider);
    c->invalidate(weeklyMealPlanProvider);
    c->invalidate(clientDataProvider);
}

// Shows tomorrow's list as it stands when opened; the text is fixed from then on, so what is
// copied is what was shown.
QCoro::Task<void> DietDesktopView::showShoppingList() {
    const QString text = shoppingText();
    QWidget* body;
    if (text.isEmpty()) {
        body = ui::text(AppLang::t(QStringLiteral("Nessun pasto in programma per domani.")),
                        ui::TextStyle::of(13.5, 500, diet_ink::secondary()));
        body->setObjectName(QStringLiteral("diet-shopping-empty"));
    } else {
        auto* label = new QLabel();
        label->setObjectName(QStringLiteral("diet-shopping-text"));
        label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        label->setWordWrap(true);
        label->setFont(ui::TextStyle::of(13.5, 500).font());
        // Escaping comes before the replacements, or the inserted tags and &nbsp; would be shown
        // as text. \"Pane & olio\" becomes \"Pane&nbsp;&amp;&nbsp;olio\". Both arguments go into
        // one arg call, so a %1 inside the list itself is not taken for a placeholder.
        ui::setRichText(label, QStringLiteral("<div style='line-height:160%;color:%1'>%2</div>")
                           .arg(diet_ink::primary().name(QColor::HexArgb),
                                text.toHtmlEscaped().replace(QLatin1Char(' '), QStringLiteral("&nbsp;")).replace(QLatin1Char('\n'), QStringLiteral("<br>"))));
        // Keeps the list readable without its markup, since the label's own text is now HTML.
        label->setProperty("plainText", text);
        body = label;
    }
    AppDialogOptions<bool> options;
    const bool hasText = !text.isEmpty();
    QPointer<DietDesktopView> self(this);
    // The builder and the copy button hold their own copies of the text, so neither depends on the
    // view. There is no copy button when the list is empty.
    options.actionsBuilder = [hasText, text, self](const DialogRoute<bool>& route) {
        QList<QWidget*> actions;
        auto* close = new AppActionButton(AppLang::t(QStringLiteral("Chiudi")), [route] { route.dismiss(); });
        close->setObjectName(QStringLiteral("dietShoppingClose"));
        actions << close;
        if (hasText) {
            auto* copy = new AppActionButton(AppLang::t(QStringLiteral("Copia")), [route, text] {
                QGuiApplication::clipboard()->setText(text);
                // Closing with true is what triggers the confirmation toast below; the other
                // button dismisses without that result.
                route.pop(true);
            }, AppActionVariant::primary);
            copy->setIcon(AppIcons::copy);
            copy->setObjectName(QStringLiteral("dietShoppingCopy"));
            actions << copy;
        }
        return actions;
    };
    const std::shared_ptr<bool> alive = m_alive;
    const QString title = AppLang::t(QStringLiteral("Lista della spesa · domani"));
    const std::optional<bool> copied = co_await showAppDialog<bool>(this, title, body, options);
    if (*alive && copied.value_or(false)) showAppToast(this, AppLang::t(QStringLiteral("Lista copiata")));
}

// Offers the seven days of the current week under the button. The entry value is the day index,
// which goes straight to changeDay.
QCoro::Task<void> DietDesktopView::pickDay(QWidget* anchor) {
    if (!anchor || !anchor->isVisible()) co_return;
    const QRect at = menuBelow(anchor).translated(0, px(2));
    const QDate monday = diet_day::weekStart(m_container.clock().now().date());
    const int today = todayIndex();
    QList<AppMenuEntry> entries;
    for (int i = 0; i < 7; ++i) {
        AppMenuEntry e;
        e.value = i;
        e.height = 40;
        const QString label = meal_plan::fullDayName(i) + QLatin1Char(' ') + QString::number(monday.addDays(i).day());
        const bool isToday = i == today;
        // The label, the today mark and the index are captured by value because the row is built
        // after this loop step has ended.
        e.build = [label, isToday, i] {
            auto* w = new QWidget();
            w->setObjectName(QStringLiteral("diet-day-menu-%1").arg(i));
            auto* row = new QHBoxLayout(w);
            row->setContentsMargins(0, 0, 0, 0);
            row->addWidget(ui::text(label, ui::TextStyle::of(13.5, 600, diet_ink::primary())), 1);
            if (isToday)
                row->addWidget(ui::text(AppLang::tIn("diet", QStringLiteral("Oggi")), ui::TextStyle::of(11.5, 800, AppColors::primary())));
            return w;
        };
        entries.append(e);
    }
    const std::shared_ptr<bool> alive = m_alive;
    const AppMenuConstraints width{anchor->width(), 100000};
    const std::optional<QVariant> chosen = co_await showAppMenu(this, entries, at, width);
    if (!*alive || !chosen || !chosen->isValid()) co_return;
    // Passing true lets the client choose the day already shown, which drops the picked meal and
    // tick overrides and informs the page again.
    changeDay(chosen->toInt(), true);
}

// Serves both the timeline and the meal card, each passing its own button as the anchor. The text
// values given to the rows must match the comparisons below, or a choice would do nothing.
QCoro::Task<void> DietDesktopView::openAddMealMenu(QWidget* anchor) {
    if (!anchor || !anchor->isVisible()) co_return;
    const QRect at = menuBelow(anchor).translated(0, px(2));
    QList<AppMenuEntry> entries{
        ctxMenuRow(AppLang::t(QStringLiteral("Aggiungi manualmente")), QStringLiteral("wizard"), {std::nullopt, NavIcons::pencil, {}}),
        ctxMenuRow(AppLang::t(QStringLiteral("Scansiona pasto")), QStringLiteral("scan"), {std::nullopt, AppIcons::camera, {}}),
        ctxMenuRow(AppLang::t(QStringLiteral("Cerca alimento")), QStringLiteral("search"), {std::nullopt, AppIcons::search, {}}),
        ctxMenuRow(AppLang::t(QStringLiteral("I miei pasti")), QStringLiteral("custom"), {std::nullopt, AppIcons::archiveBook, {}}),
    };
    const std::shared_ptr<bool> alive = m_alive;
    const AppMenuConstraints width{std::max(anchor->width(), px(220)), 100000};
    const std::optional<QVariant> chosen = co_await showAppMenu(this, entries, at, width);
    if (!*alive || !chosen) co_return;
    const QString value = chosen->toString();
    core::ProviderContainer* c = &m_container;
    if (value == QLatin1String("wizard")) {
        const std::optional<QColor> background = ClientColors::isLight() ? QColor(Qt::white) : QColor(0xFF121212);
        const QString wizard = QString::fromLatin1(diet_surface::addMealsWizard);
        const QString title = AppLang::t(QStringLiteral("Aggiungi manualmente"));
        const QVariantMap none;
        co_await showDietSheet(this, *c, wizard, title, none, background);
        // The sheet may have added meals, so the plan is read again. The container is used through
        // the local pointer, as the view may have closed while the sheet was open.
        if (!c->isDisposed()) c->invalidate(weeklyMealPlanProvider);
    } else if (value == QLatin1String("scan")) {
        if (m_actions.onScanMeal) m_actions.onScanMeal();
    } else if (value == QLatin1String("search")) {
        // The search goes into the meal selected when the menu closes, not the one selected when
        // it opened.
        if (m_actions.onSearchFood) m_actions.onSearchFood(m_selectedKey);
    } else if (value == QLatin1String("custom")) {
        co_await showMyCustomMealsSheet(this, *c);
    }
}
